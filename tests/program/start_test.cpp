// The start of a run stopped by an error of any kind, where the data folder is made or where the
// program's objects are: the user reads one Hungarian message naming the folder, the start gives no
// program (the run ends with a non-zero code), and nothing reaches std::terminate.
#include "program/start.h"
#include "program/subsystems.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"

#include "dbase/error.h"
#include "dbase/fault.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

struct NotAStandardError {};

struct Case {
    const char* name;
    std::function<void()> fail;
    const char* says; // a part of the message
};

const Case kCases[] = {
    {"a lack of memory", [] { throw std::bad_alloc(); }, "Nincs elég memória"},
    {"an error of no known kind", [] { throw NotAStandardError{}; }, "Ismeretlen hiba"},
    {"another error", [] { throw std::runtime_error("disk gone"); }, "disk gone"},
};

class Start : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::fakeServices().reset();
        ASSERT_TRUE(tmp.isValid());
    }
    void TearDown() override { dbase::fault::setHook({}); }
    testsupport::FakeServices& fake() { return testsupport::fakeServices(); }
    // The one message of a failed start.
    void expectOneMessage(const Case& c, const fs::path& folder) {
        ASSERT_EQ(fake().messages.size(), 1u) << fake().messageTexts().join('|').toStdString();
        const QString text = fake().messages[0].text;
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString(folder.string()))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("!!!"))) << text.toStdString();
        EXPECT_EQ(fake().messages[0].icon, ui::Icon::Critical);
    }
    QTemporaryDir tmp;
};

// The first start fills a new folder; a step of it fails. The folder is left empty for the next start.
TEST_F(Start, AFailureWhileTheFolderIsFilledIsToldAndLeavesTheFolderEmpty) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        fake().reset();
        const fs::path folder = fs::path(tmp.path().toStdString()) / c.name;
        dbase::fault::setHook([&](dbase::fault::Step, const fs::path&) -> std::error_code {
            c.fail();
            return {};
        });
        EXPECT_EQ(program::start(folder, fake(), program::subsystemFormFactories()), nullptr);
        dbase::fault::setHook({});
        expectOneMessage(c, folder);
        EXPECT_TRUE(fs::is_empty(folder));
    }
}

// The folder is whole; making the program's objects fails.
TEST_F(Start, AFailureWhileTheProgramIsMadeIsTold) {
    const fs::path folder = testsupport::freshDataFolder(tmp);
    std::vector<Case> cases(std::begin(kCases), std::end(kCases));
    cases.push_back({"an engine error",
                     [] { dbase::raise(dbase::ErrorCode::ReadErr, "Hardver.dbf: the disk is gone"); },
                     "Hardver.dbf"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake().reset();
        std::vector<shell::Program::FormFactory> factories = program::subsystemFormFactories();
        factories.push_back([&](ui::FormHost&) { c.fail(); });
        EXPECT_EQ(program::start(folder, fake(), factories), nullptr);
        expectOneMessage(c, folder);
    }
    // The same folder starts when nothing fails.
    fake().reset();
    EXPECT_NE(program::start(folder, fake(), program::subsystemFormFactories()), nullptr);
    EXPECT_TRUE(fake().messages.empty()) << fake().messageTexts().join('|').toStdString();
}

} // namespace
