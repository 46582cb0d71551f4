// The about box: its texts from the system facts the services give (a platform the program does not
// know, memory with its digits grouped, the clock from given counter readings) and "MS Infó" enabled
// only where the system information program is.
#include "shell/about_box.h"
#include "shell_fixture.h"

#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace shelltest;
using testsupport::q;

// The locale of a test, and the previous one back afterwards.
class LocaleFor {
public:
    explicit LocaleFor(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleFor() { QLocale::setDefault(before_); }

private:
    QLocale before_;
};

TEST(AboutBoxTexts, OperatingSystemClockAndMemory) {
    EXPECT_EQ(shell::operatingSystemText("Linux", "6.1.0-18-amd64"), "Linux  (6.1.0)");
    EXPECT_EQ(shell::operatingSystemText("Linux", "5.15"), "Linux  (5.15.0)");
    EXPECT_EQ(shell::operatingSystemText("", "6.1.0"), "  (6.1.0)");
    EXPECT_EQ(shell::operatingSystemText("Linux", ""), "Linux  (0.0.0)");

    EXPECT_DOUBLE_EQ(shell::clockMHz(1000, 1000 + 1'600'000'000ull), 3200.0);
    // A counter that wrapped between the readings: the difference is taken whole, unsigned.
    EXPECT_DOUBLE_EQ(shell::clockMHz(std::numeric_limits<std::uint64_t>::max() - 499'999, 500'000), 2.0);

    const qint64 twoGiB = qint64(2) * 1024 * 1024 * 1024;
    {
        // The digit groups are the program's own whatever the locale.
        LocaleFor english(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(shell::physicalMemoryText(twoGiB), QStringLiteral("2\u00a0097\u00a0152 KB"));
        EXPECT_EQ(shell::clockText(2101.434), "2101.43 MHz");
    }
    {
        LocaleFor hungarian(QLocale(QLocale::Hungarian, QLocale::Hungary));
        const QString sep = QLocale().groupSeparator();
        EXPECT_EQ(shell::physicalMemoryText(twoGiB), QStringList({"2", "097", "152"}).join(sep) + " KB");
        // The clock: the decimal comma, two decimals, no digit groups.
        EXPECT_EQ(shell::clockText(2101.434), "2101,43 MHz");
        EXPECT_EQ(shell::clockText(999.999), "1000,00 MHz");
    }
}

class AboutBox : public ShellCommandsTest {
protected:
    void SetUp() override {
        ShellCommandsTest::SetUp();
        box = window->forms().form<shell::TForm198>(q(shell::AboutBoxForm));
        ASSERT_TRUE(box);
    }
    void TearDown() override {
        if (box) box->close();
        ShellCommandsTest::TearDown();
    }
    QString text(const char* label) const { return testsupport::child<QLabel>(box, label)->text(); }
    shell::TForm198* box = nullptr;
    LocaleFor english{QLocale(QLocale::English, QLocale::UnitedStates)};
};

TEST_F(AboutBox, ShowsTheFactsOfTheComputer) {
    fake().system.osName.clear(); // a platform the program does not know
    fake().system.osVersion = QStringLiteral("6.1.0-18-amd64");
    fake().counterSpan = ui::CounterSpan{5'000, 5'000 + 1'200'000'000ull};
    ASSERT_TRUE(window->invoke(QStringLiteral("Nvjegy1Click")));
    EXPECT_EQ(box->windowTitle(), q(" Bemutatkozás:"));
    EXPECT_EQ(text("Label2"), "V1.0.0.0");
    EXPECT_EQ(text("Label12"), "  (6.1.0)");
    EXPECT_EQ(text("Label13"), "6  Rev. 36362");
    EXPECT_EQ(text("Label14"), "2400.00 MHz"); // no digit groups
    EXPECT_EQ(fake().counterSpans, std::vector<int>{500});
    EXPECT_EQ(text("Label15"), QStringLiteral("2\u00a0097\u00a0152 KB")); // the program's digit groups
    EXPECT_EQ(text("Label16"), "50 %");
    box->close();

    // Measured anew at every show; without a counter, the clock the system reports.
    fake().counterSpan.reset();
    fake().system.osName = QStringLiteral("Linux");
    fake().system.memoryLoad = 73;
    window->invoke(QStringLiteral("Nvjegy1Click"));
    EXPECT_EQ(text("Label12"), "Linux  (6.1.0)");
    EXPECT_EQ(text("Label14"), "1800.00 MHz");
    EXPECT_EQ(text("Label16"), "73 %");
    testsupport::press(*box, "BitBtn1");
    EXPECT_FALSE(box->isVisible());
}

TEST_F(AboutBox, SystemInformationOnlyWhereTheProgramIs) {
    box->setSystemInfoTool(QStringLiteral("/nincs/ilyen/program"));
    window->invoke(QStringLiteral("Nvjegy1Click"));
    auto* msInfo = testsupport::child<QPushButton>(box, "BitBtn2");
    EXPECT_EQ(msInfo->text(), q("MS Infó"));
    EXPECT_FALSE(msInfo->isEnabled());
    box->close();

    QTemporaryDir dir;
    const QString tool = dir.filePath(QStringLiteral("hardinfo"));
    QFile(tool).open(QIODevice::WriteOnly);
    box->setSystemInfoTool(tool);
    window->invoke(QStringLiteral("Nvjegy1Click"));
    ASSERT_TRUE(msInfo->isEnabled());
    msInfo->click();
    ASSERT_EQ(fake().startedPrograms.size(), 1u);
    EXPECT_EQ(fake().startedPrograms[0].program, tool);
    EXPECT_TRUE(fake().startedPrograms[0].arguments.isEmpty());
}

} // namespace
