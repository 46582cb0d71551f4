// The whole program on a fresh data folder: every subsystem's forms and reports created as start-up
// creates them, so every menu command and tool button finds what it opens, and every form command
// runs from its menu item without an error.
#include "program/subsystems.h"
#include "shell/commands.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "store/data_module.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "ui/application.h"
#include "ui/form_host.h"

#include "dbase/table.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class WholeProgram : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::fakeServices().reset();
        ASSERT_TRUE(dir.isValid());
        program = std::make_unique<shell::Program>(testsupport::freshDataFolder(dir),
                                                   program::subsystemFormFactories());
        program->mainWindow().forms().setBlocking(false);
    }
    void TearDown() override { program.reset(); }

    QTemporaryDir dir;
    std::unique_ptr<shell::Program> program;
};

TEST_F(WholeProgram, EveryCommandFindsWhatItOpens) {
    int lit = 0;
    for (const shell::Command& c : shell::commands()) {
        if (!c.runsSomething()) continue;
        SCOPED_TRACE(c.name.toStdString() + " -> " + c.target.toStdString());
        EXPECT_TRUE(program->mainWindow().available(c));
        ++lit;
    }
    EXPECT_GT(lit, 250); // the table is whole, not cut short
}

// What start-up leaves each table at, as a line of text.
std::vector<std::string> tableStates(store::TDataModule2& dm) {
    std::vector<std::string> out;
    for (dbase::Table* t : dm.tables())
        out.push_back(t->fileName() + " active " + std::to_string(t->active()) + " index '" + t->indexName() +
                      "' filter '" + t->filter() + "' " + std::to_string(t->filtered()) + " master " +
                      (t->masterSource() ? t->masterSource()->fileName() : std::string("-")) + " at " +
                      (t->active() ? std::to_string(t->recNo()) : std::string("-")));
    return out;
}

TEST_F(WholeProgram, FormsAreMadeOnTheirFirstUseAndMakingThemLeavesTheTablesAsStartUpLeftThem) {
    ui::FormHost& host = program->mainWindow().forms();
    const QStringList names = host.names();
    ASSERT_GT(names.size(), 250);
    int made = 0;
    for (const QString& name : names)
        made += host.made(name) != nullptr;
    EXPECT_LT(made, 5) << "start-up makes only what it shows";

    const std::vector<std::string> before = tableStates(program->dataModule());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QDialog* form = host.form(name);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->objectName(), name);
        EXPECT_EQ(host.form(name), form) << "made once";
    }
    EXPECT_EQ(tableStates(program->dataModule()), before);
    EXPECT_EQ(host.names(), names);
}

// The task bar and the window switcher show the program's icon for the main window and every form:
// the icon of the program's resources, in the sizes from a menu's 16 pixels to a launcher's 256.
TEST_F(WholeProgram, TheMainWindowAndEveryFormCarryTheProgramsIcon) {
    const QIcon icon = ui::programIcon();
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
    }
    const QImage look = icon.pixmap(32).toImage();
    ASSERT_FALSE(look.isNull());
    auto carries = [&](QWidget& window) {
        SCOPED_TRACE(window.objectName().toStdString());
        EXPECT_EQ(window.windowIcon().pixmap(32).toImage(), look);
    };
    carries(program->mainWindow());
    ui::FormHost& host = program->mainWindow().forms();
    for (const QString& name : host.names())
        carries(*host.form(name));
}

// A form is made whenever it is first asked for, so its making must not move a table the user has
// moved meanwhile. Each table of its own (no master) gets three records and stands on the second;
// making each form in turn leaves every table where it stood.
TEST_F(WholeProgram, MakingAFormLeavesEveryTableOnTheRecordItStoodOn) {
    store::TDataModule2& dm = program->dataModule();
    for (dbase::Table* t : dm.tables()) {
        if (!t->active() || t->masterSource()) continue;
        for (int i = 0; i < 3; ++i) {
            t->insert();
            t->post();
        }
        t->first();
        t->next();
    }
    ui::FormHost& host = program->mainWindow().forms();
    std::vector<std::string> before = tableStates(dm);
    for (const QString& name : host.names()) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_NE(host.form(name), nullptr);
        const std::vector<std::string> after = tableStates(dm);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(after[i], before[i]);
        before = after; // a form that moved one is named once, not with every form after it
    }
}

TEST_F(WholeProgram, EveryFormCommandRunsOnAnEmptyRegister) {
    shell::TForm1& window = program->mainWindow();
    window.updateCommands();
    for (const shell::Command& c : shell::commands()) {
        if (c.kind != shell::CommandKind::Form || c.place != shell::CommandPlace::Menu) continue;
        SCOPED_TRACE(c.name.toStdString() + " -> " + c.target.toStdString());
        testsupport::fakeServices().reset();
        EXPECT_TRUE(window.invoke(c.handler()));
        QApplication::processEvents();
        // A guarded command on an empty register answers with its notice; an unguarded one shows its
        // form. Neither may reach the error handler.
        for (const testsupport::RecordedMessage& m : testsupport::fakeServices().messages)
            EXPECT_FALSE(m.caption.startsWith(QStringLiteral("Hiba")) ||
                         m.text.startsWith(QStringLiteral("Hiba")))
                << m.caption.toStdString() << " " << m.text.toStdString();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &window && w->isVisible()) w->close();
        QApplication::processEvents();
    }
}

} // namespace
