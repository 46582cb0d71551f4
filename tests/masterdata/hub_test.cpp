// The master-data hub: which form each procedure name shows, the message for any other text, the
// 16-character limit on typing, and the return to the hub when the shown form closes.
#include "masterdata/hub_form.h"

#include "masterdata/forms.h"
#include "store/data_folder.h"
#include "store/data_module.h"

#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/modal_driver.h"
#include "tests/support/typing.h"
#include "ui/form_host.h"
#include "ui/table_events.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using testsupport::child;

namespace {

// The names carry accented letters, so the bytes are decoded as UTF-8 and then compare equal to
// the QStringLiteral texts used in the tests.
QString q(const char* s) {
    return QString::fromUtf8(s);
}

// The procedure names in list order and the form each one shows.
const char* const kProcedures[][2] = {
    {"HW eszköz típus", "Form3"},
    {"HW eszköz jellemző", "Form4"},
    {"HW elem típus", "Form5"},
    {"HW elem jellemző", "Form6"},
    {"SW típus", "Form7"},
    {"SW kiadás", "Form8"},
    {"Licenc típus", "Form9"},
    {"Licenc konstrukció", "Form10"},
    {"Licenc mértékegység", "Form11"},
    {"Gyártó - Felvétel", "Form15"},
    {"Gyártó - Módosítás", "Form17"},
    {"Gyártó - Törlés", "Form16"},
    {"Szállító - Felvétel", "Form19"},
    {"Szállító - Módosítás", "Form21"},
    {"Szállító - Törlés", "Form20"},
    {"Felhasználó - Felvétel", "Form12"},
    {"Felhasználó - Módosítás", "Form13"},
    {"Felhasználó - Törlés", "Form14"},
};

// The hub in a host of its own, with a stand-in dialog under each form name it may show.
class Hub : public testing::Test {
protected:
    // Each test gets a new host holding plain QDialogs under the names in kProcedures, plus the
    // real hub. If the hub is not found, the fatal assertion keeps the test body from running, so
    // the tests use hub without checking it.
    void SetUp() override {
        previous = ui::FormHost::current();
        ui::FormHost::setCurrent(&host);
        for (const auto& p : kProcedures)
            host.add(q(p[1]), std::make_unique<QDialog>());
        masterdata::createHubForm(host);
        hub = host.form<masterdata::TForm56>(QStringLiteral("Form56"));
        ASSERT_NE(hub, nullptr);
    }
    // The host is a member of the fixture and dies with it, so the current pointer must go back to
    // its earlier value before then or it would dangle.
    void TearDown() override { ui::FormHost::setCurrent(previous); }

    // The stand-ins on screen now.
    QStringList shown() const {
        QStringList out;
        for (const auto& p : kProcedures)
            if (host.isShowing(q(p[1]))) out << q(p[1]);
        return out;
    }
    void hideAll() {
        for (const auto& p : kProcedures)
            host.form(q(p[1]))->hide();
    }

    testsupport::FakeServices& fake = testsupport::fakeServices();
    ui::FormHost* previous = nullptr;
    ui::FormHost host;
    // Points to the form registered in host; the fixture does not delete it.
    masterdata::TForm56* hub = nullptr;
};

TEST_F(Hub, LayoutCaptionsAndHints) {
    EXPECT_EQ(hub->windowTitle(), QStringLiteral("Törszadatok karbantartása:"));
    EXPECT_EQ(child<QLabel>(hub, "Label1")->text(), QStringLiteral("Eljárás"));
    EXPECT_EQ(child<QLabel>(hub, "Label1")->buddy(), child<QComboBox>(hub, "ComboBox1"));
    EXPECT_TRUE(child<QComboBox>(hub, "ComboBox1")->isEditable());
    EXPECT_EQ(child<QComboBox>(hub, "ComboBox1")->currentText(), QStringLiteral("HW eszköz típus"));
    EXPECT_EQ(child<QComboBox>(hub, "ComboBox1")->toolTip(),
              QStringLiteral("Végrehajtandó karbantartási eljárás !"));
    EXPECT_EQ(child<QPushButton>(hub, "BitBtn2")->text(), QStringLiteral("Végrehajt"));
    EXPECT_EQ(child<QPushButton>(hub, "BitBtn2")->toolTip(),
              QStringLiteral("Kiválasztott karbantartási eljárás végrehajtása !"));
    EXPECT_EQ(child<QPushButton>(hub, "BitBtn1")->text(), QStringLiteral("Befejezés"));
    EXPECT_EQ(child<QPushButton>(hub, "BitBtn1")->toolTip(), QStringLiteral("Befejezés !"));
}

TEST_F(Hub, EachOfTheEighteenNamesShowsItsForm) {
    // With blocking off, show and the button click return while the form is still up, so the test
    // can go on and look at the screen.
    host.setBlocking(false);
    host.show(*hub);
    // Both counts are checked before the loop, because it compares by index and would not notice
    // extra entries beyond the table.
    ASSERT_EQ(child<QComboBox>(hub, "ComboBox1")->count(), int(std::size(kProcedures)));
    ASSERT_EQ(masterdata::hubProcedures().size(), std::size(kProcedures));
    for (int i = 0; i < int(std::size(kProcedures)); ++i) {
        SCOPED_TRACE(kProcedures[i][0]);
        const QString name = q(kProcedures[i][0]);
        EXPECT_EQ(child<QComboBox>(hub, "ComboBox1")->itemText(i), name);
        EXPECT_EQ(masterdata::hubFormFor(name), q(kProcedures[i][1]));

        // Chosen from the list, long names included.
        child<QComboBox>(hub, "ComboBox1")->setCurrentIndex(i);
        // The typing limit must not cut a chosen entry: "Gyártó - Felvétel" has 17 characters and
        // "Szállító - Módosítás" has 20.
        EXPECT_EQ(child<QComboBox>(hub, "ComboBox1")->currentText(), name);
        child<QPushButton>(hub, "BitBtn2")->click();
        EXPECT_EQ(shown(), QStringList{q(kProcedures[i][1])});
        EXPECT_TRUE(hub->isVisible()) << "the hub stays open";
        EXPECT_EQ(child<QComboBox>(hub, "ComboBox1")->currentText(), name) << "with its text unchanged";
        hideAll();
    }
    EXPECT_TRUE(fake.messages.empty());
}

// The lookup is exact. The texts differ from a real name by case, a trailing or leading space or
// missing accents, or are empty, a form name, or a long name cut at 16 characters. None is longer
// than 16, so the limit leaves them as given.
TEST_F(Hub, AnyOtherTextIsAnUnknownProcedure) {
    host.setBlocking(false);
    host.show(*hub);
    for (const char* text : {"hw eszköz típus", "HW eszköz típus ", " HW eszköz típus", "HW eszkoz tipus", "",
                             "Form3", "Szállító - Módos"}) {
        SCOPED_TRACE(text);
        // Clears the message of the previous text, so that the count of 1 below belongs to this
        // one alone.
        fake.reset();
        child<QComboBox>(hub, "ComboBox1")->setEditText(q(text));
        // In Qt a null and an empty QString compare equal, so this accepts either as "no form".
        EXPECT_EQ(masterdata::hubFormFor(q(text)), QString());
        child<QPushButton>(hub, "BitBtn2")->click();
        // Fatal, because the next lines read messages[0].
        ASSERT_EQ(fake.messages.size(), 1u);
        EXPECT_EQ(fake.messages[0].text, QStringLiteral("Hibás (nem létező) eljárás !!!"));
        EXPECT_EQ(fake.messages[0].caption, QStringLiteral("Hiba történt:"));
        EXPECT_TRUE(shown().isEmpty());
        EXPECT_TRUE(hub->isVisible());
        EXPECT_EQ(child<QComboBox>(hub, "ComboBox1")->currentText(), q(text));
    }
}

TEST_F(Hub, TypingStopsAtSixteenCharactersButAChosenLongNameStaysWhole) {
    host.setBlocking(false);
    host.show(*hub);
    // Key events and focus depend on an active window, so there is no point in going on without
    // one.
    ASSERT_TRUE(testsupport::activate(hub));
    child<QComboBox>(hub, "ComboBox1")->setFocus();

    // Typed by hand, the long name stays cut and is not a procedure.
    child<QComboBox>(hub, "ComboBox1")->clearEditText();
    // The field was cleared first because the hub starts with a name in it. Of the 20 characters
    // typed the first 16 stay, which gives "Szállító - Módos".
    testsupport::typeText(child<QComboBox>(hub, "ComboBox1"), QStringLiteral("Szállító - Módosítás"));
    EXPECT_EQ(child<QComboBox>(hub, "ComboBox1")->currentText(), QStringLiteral("Szállító - Módos"));
    child<QPushButton>(hub, "BitBtn2")->click();
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_TRUE(shown().isEmpty());

    // A short name typed whole runs.
    child<QComboBox>(hub, "ComboBox1")->clearEditText();
    testsupport::typeText(child<QComboBox>(hub, "ComboBox1"), QStringLiteral("SW kiadás"));
    child<QPushButton>(hub, "BitBtn2")->click();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Form8")});
    hideAll();

    // Chosen from the list the same name is whole; typing cannot make it longer, but it can be
    // shortened.
    child<QComboBox>(hub, "ComboBox1")->setCurrentIndex(13);
    // Index 13 counts from zero, so it is the fourteenth row of kProcedures.
    ASSERT_EQ(child<QComboBox>(hub, "ComboBox1")->currentText(), QStringLiteral("Szállító - Módosítás"));
    // Puts the cursor at the end with nothing selected; over a selection the X would replace text
    // instead of trying to lengthen it.
    child<QComboBox>(hub, "ComboBox1")->lineEdit()->end(false);
    QTest::keyClick(child<QComboBox>(hub, "ComboBox1"), Qt::Key_X);
    EXPECT_EQ(child<QComboBox>(hub, "ComboBox1")->currentText(), QStringLiteral("Szállító - Módosítás"));
    // Deleting takes off just one character: 19 remain, still above the limit, and the text is not
    // cut back to 16.
    QTest::keyClick(child<QComboBox>(hub, "ComboBox1"), Qt::Key_Backspace);
    EXPECT_EQ(child<QComboBox>(hub, "ComboBox1")->currentText(), QStringLiteral("Szállító - Módosítá"));
}

// Blocking is left on here, so the calls nest: showing the hub runs the outer callback, its click
// shows Form5, and the inner callback rejects that dialog. Then the click returns, the outer
// callback closes the hub, and host.show returns.
TEST_F(Hub, ClosingTheShownFormReturnsToTheHub) {
    // Both flags start false and are set inside the callbacks, so the checks at the end also fail
    // if a callback never ran.
    bool hubShownMeanwhile = false;
    bool form5Closed = false;
    // Both drivers are set up before host.show, since that call does not return until the hub is
    // closed.
    testsupport::ModalDriver inner(QStringLiteral("Form5"), [&](QWidget* w) {
        hubShownMeanwhile = hub->isVisible();
        static_cast<QDialog*>(w)->reject();
    });
    testsupport::ModalDriver outer(QStringLiteral("Form56"), [&](QWidget*) {
        child<QComboBox>(hub, "ComboBox1")->setCurrentIndex(2); // "HW elem típus"
        child<QPushButton>(hub, "BitBtn2")->click();            // returns when Form5 is closed
        form5Closed = !host.isShowing(QStringLiteral("Form5"));
        EXPECT_TRUE(hub->isVisible());
        child<QPushButton>(hub, "BitBtn1")->click();
    });
    host.show(QStringLiteral("Form56"));
    EXPECT_EQ(inner.runs(), 1);
    EXPECT_EQ(outer.runs(), 1);
    EXPECT_TRUE(hubShownMeanwhile);
    EXPECT_TRUE(form5Closed);
    EXPECT_FALSE(hub->isVisible()) << "\"Befejezés\" closes the hub";
    EXPECT_TRUE(fake.messages.empty());
}

// In the program's own set of forms every procedure finds the form it names.
TEST(HubInTheProgram, EveryProcedureNamesAFormOfTheProgram) {
    // Declared first and so destroyed last, which keeps the folder on disk for as long as dm
    // exists.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::filesystem::path folder = std::filesystem::path(tmp.path().toStdString()) / "data";
    // The data set is written before the data module is built on the same folder.
    store::createShippedDataSet(folder);
    store::TDataModule2 dm(folder);
    {
        // The inner block destroys the host and its forms while dm and its tables still exist, and
        // before the table events are released below.
        ui::FormHost host;
        masterdata::createForms(host);
        ASSERT_NE(host.form<masterdata::TForm56>(QStringLiteral("Form56")), nullptr);
        // Checks only that the host has a form under each name; none of them is shown.
        for (const masterdata::HubProcedure& p : masterdata::hubProcedures())
            EXPECT_NE(host.form(QString::fromLatin1(p.form)), nullptr) << p.name << " -> " << p.form;
    }
    // Runs while dm is still alive, as the table pointers come from it.
    for (dbase::Table* t : dm.tables())
        ui::TableEvents::release(*t);
}

} // namespace
