// The reference-table grid editors: every member over its own table, field and titles; the count
// label on show; editing through the navigator and the grid; the directory-type member's
// differences.
#include "masterdata/grid_editor_members.h"

#include "shell/table_event_wiring.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/modal_driver.h"
#include "tests/support/typing.h"
#include "ui/db_grid.h"
#include "ui/form_host.h"
#include "ui/navigator_bar.h"
#include "ui/table_events.h"
#include "ui/table_model.h"

#include "dbase/database.h"
#include "dbase/table.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string_view>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::child;
using Nav = ui::NavigatorBar;
using testsupport::addRecord;
using testsupport::q;

void click(QToolButton* b) {
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
}

// Keys go where the keyboard is, as they do for the user.
void keyIntoFocus(Qt::Key key) {
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr) << "nothing has the keyboard";
    QTest::keyClick(w, key);
}

void typeIntoFocus(const QString& text) {
    for (QChar c : text) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr) << "nothing has the keyboard";
        testsupport::typeText(w, QString(c));
    }
}

// Every name the table holds, whatever the cursor shows.
QStringList names(dbase::Table& t, const char* field) {
    QStringList out;
    dbase::Table walker(*t.database(), t.fileName(), t.indexDefs());
    walker.open();
    for (; !walker.eof(); walker.next())
        out << QString::fromStdString(walker.asString(field));
    return out;
}

struct Member {
    const char* formClass;
    const char* instance;
    const char* caption;
    const char* table;
    const char* field;
    const char* title;
    bool countOnShow;
    bool hints;
};

void PrintTo(const Member& m, std::ostream* os) {
    *os << m.formClass;
}

const Member kMembers[] = {
    {"TForm3", "Form3", "Hardver eszköz típusok karbantartása:", "tbl_T_Eszktip", "ESZKTIP",
     "Hardver eszköz típus", true, true},
    {"TForm4", "Form4", "Hardver eszköz jellemzők karbantartása:", "tbl_T_Heszkjtip", "HESZKJTIP",
     "Hardver eszköz jellemző", true, true},
    {"TForm5", "Form5", "Hardver elem típusok karbantartása:", "tbl_T_Elemtip", "ELEMTIP",
     "Hardver elem típus", true, true},
    {"TForm6", "Form6", "Hardver elem jellemzők karbantartása:", "tbl_T_Heljtip", "HELJTIP",
     "Hardver elem jellemző", true, true},
    {"TForm7", "Form7", "Szoftver típusok karbantartása:", "tbl_T_Szoftv_tip", "SZTIP", "Szoftver típus",
     true, true},
    {"TForm8", "Form8", "Szoftver kiadások karbantartása:", "tbl_T_Szoftv_kiadas", "KIADAS",
     "Szoftver kiadás", true, true},
    {"TForm9", "Form9", "Licenc típusok karbantartása:", "tbl_T_Szoftv_lictip", "LICTIP", "Licenc típus",
     true, true},
    {"TForm10", "Form10", "Licenc konstrukciók karbantartása:", "tbl_T_Szoftv_lkonstr", "LKONSTR",
     "Licenc konstrukció", true, true},
    {"TForm11", "Form11", "Licenc mértékegységek karbantartása:", "tbl_T_Szoftv_megys", "MEGYS",
     "Licenc mértékegység", true, true},
    {"TForm145", "Form145", "Javítási / karbantartási műveletek:", "tbl_T_Jav_muv", "MUVELET",
     "Javítási / karbantartási művelet", true, true},
    {"TForm186", "Form186", "Címtár típusok karbantartása:", "tbl_T_Ctip", "CIMTTIP", "Címtár típus", false,
     false},
};

const char* const kHints[Nav::ButtonCount][2] = {
    {"Első rekord", "Első rekord !"},
    {"Előző rekord", "Előző rekord !"},
    {"Következő rekord", "Következő rekord !"},
    {"Utolsó rekord", "Utolsó rekord !"},
    {"Új rekord", "Új rekord !"},
    {"Rekord törlése", "Rekord törlése !"},
    {"Rekord szerkesztése", "Rekord szerkesztése !"},
    {"Tárol", "Tárol !"},
    {"Elvet", "Elvet !"},
    {"Frissítés", "Frissítés !"},
};

// A shipped data folder, the data module over it and the grid editors in a non-blocking host.
class GridEditors : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        masterdata::createGridEditors(openFormHost());
    }

    masterdata::GridEditorForm& form(const char* instance) {
        return hostForm<masterdata::GridEditorForm>(q(instance));
    }
    // Shows the form as the host does and closes it again.
    void showAndClose(masterdata::GridEditorForm& f) {
        host->show(f);
        f.reject();
    }

    testsupport::FakeServices& fake = testsupport::fakeServices();
};

class GridEditorMembers : public GridEditors, public testing::WithParamInterface<Member> {};

TEST_P(GridEditorMembers, LayoutFollowsTheMembersDescriptor) {
    const Member& m = GetParam();
    masterdata::GridEditorForm& f = form(m.instance);
    EXPECT_EQ(f.property("formClass").toString(), QLatin1String(m.formClass));
    EXPECT_EQ(f.windowTitle(), q(m.caption));
    EXPECT_EQ(child<QLabel>(f, "Label1")->text(), QStringLiteral("Tárolt rekordok száma"));
    EXPECT_EQ(child<QLabel>(f, "Label2")->objectName(), QStringLiteral("Label2"))
        << "the table events find the label by name";
    EXPECT_EQ(child<QLabel>(f, "Label2")->text(), QStringLiteral("0"));

    dbase::Table* table = dm->table(m.table);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(&f.table(), table);
    EXPECT_EQ(child<ui::NavigatorBar>(f, "DBNavigator1")->table(), table);
    ui::TableModel* model = child<ui::DbGrid>(f, "DBGrid1")->tableModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(&model->table(), table);
    ASSERT_EQ(model->columnCount(), 1);
    EXPECT_EQ(model->columns().at(0).field, m.field);
    EXPECT_FALSE(model->columns().at(0).readOnly);
    EXPECT_FALSE(child<ui::DbGrid>(f, "DBGrid1")->isReadOnly());
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), q(m.title));

    for (int b = 0; b < Nav::ButtonCount; ++b) {
        QToolButton* button = child<ui::NavigatorBar>(f, "DBNavigator1")->button(Nav::Button(b));
        EXPECT_FALSE(button->isHidden()) << "button " << b;
        EXPECT_EQ(button->toolTip(), m.hints ? q(kHints[b][0]) : QString()) << "button " << b;
        EXPECT_EQ(button->statusTip(), m.hints ? q(kHints[b][1]) : QString()) << "button " << b;
    }
}

TEST_P(GridEditorMembers, ShowWritesTheCountAndTheNavigatorAndGridEditTheTable) {
    const Member& m = GetParam();
    masterdata::GridEditorForm& f = form(m.instance);
    dbase::Table& t = f.table();
    // Records present before the first show, nothing scrolled since.
    addRecord(t, {{m.field, "Első"}});
    addRecord(t, {{m.field, "Második"}});
    child<QLabel>(f, "Label2")->setText(QStringLiteral("7")); // what the table events would have written
    showAndClose(f);
    EXPECT_EQ(child<QLabel>(f, "Label2")->text(), m.countOnShow ? QStringLiteral("2") : QStringLiteral("7"));

    // A name added through the navigator and typed into the grid.
    ASSERT_TRUE(child<ui::NavigatorBar>(f, "DBNavigator1")->run(Nav::Insert));
    ui::TableModel& model = *child<ui::DbGrid>(f, "DBGrid1")->tableModel();
    const int row = model.currentRow();
    ASSERT_GE(row, 0);
    ASSERT_TRUE(model.setData(model.index(row, 0), QStringLiteral("Árvíztűrő tükörfúrógép")));
    ASSERT_TRUE(child<ui::NavigatorBar>(f, "DBNavigator1")->run(Nav::Post));
    EXPECT_EQ(t.recordCount(), 3u);
    EXPECT_EQ(t.asString(m.field), "Árvíztűrő tükörfúrógép");
    showAndClose(f);
    EXPECT_EQ(child<QLabel>(f, "Label2")->text(), m.countOnShow ? QStringLiteral("3") : QStringLiteral("7"));

    // Deleted through the navigator (no table question is wired here).
    ASSERT_TRUE(child<ui::NavigatorBar>(f, "DBNavigator1")->run(Nav::Delete));
    EXPECT_EQ(t.recordCount(), 2u);
    showAndClose(f);
    EXPECT_EQ(child<QLabel>(f, "Label2")->text(), m.countOnShow ? QStringLiteral("2") : QStringLiteral("7"));
    EXPECT_TRUE(fake.messages.empty());
}

// With the data module's table events wired as in the program: the label follows every post and
// delete at once, and deleting asks the question (the directory types excepted).
TEST_P(GridEditorMembers, TableEventsKeepTheLabelAndAskBeforeDeleting) {
    const Member& m = GetParam();
    masterdata::GridEditorForm& f = form(m.instance);
    shell::TableEventWiring wiring(*dm, *host);
    const bool asks = std::string_view(m.formClass) != "TForm186";
    const bool onlyWhileShowing = std::string_view(m.formClass) == "TForm145";
    ui::TableModel& model = *child<ui::DbGrid>(f, "DBGrid1")->tableModel();
    auto add = [&](const char* name) {
        ASSERT_TRUE(child<ui::NavigatorBar>(f, "DBNavigator1")->run(Nav::Insert));
        ASSERT_TRUE(model.setData(model.index(model.currentRow(), 0), q(name)));
        ASSERT_TRUE(child<ui::NavigatorBar>(f, "DBNavigator1")->run(Nav::Post));
    };

    // Not on screen.
    add("Első");
    EXPECT_EQ(child<QLabel>(f, "Label2")->text(),
              onlyWhileShowing ? QStringLiteral("0") : QStringLiteral("1"));

    host->show(f);
    EXPECT_EQ(child<QLabel>(f, "Label2")->text(), QStringLiteral("1"));
    add("Második");
    EXPECT_EQ(child<QLabel>(f, "Label2")->text(), QStringLiteral("2"));

    fake.answer({ui::Button::No});
    const bool deleted = child<ui::NavigatorBar>(f, "DBNavigator1")->run(Nav::Delete);
    if (asks) {
        EXPECT_FALSE(deleted);
        ASSERT_EQ(fake.messages.size(), 1u);
        EXPECT_EQ(fake.messages[0].text, QStringLiteral("Biztosan törölhető ?"));
        EXPECT_EQ(fake.messages[0].caption, QStringLiteral("Törlés jóváhagyás:"));
        EXPECT_EQ(f.table().recordCount(), 2u) << "No keeps the record";
        EXPECT_EQ(child<QLabel>(f, "Label2")->text(), QStringLiteral("2"));
        fake.answer({ui::Button::Yes});
        EXPECT_TRUE(child<ui::NavigatorBar>(f, "DBNavigator1")->run(Nav::Delete));
        EXPECT_EQ(fake.messages.size(), 2u);
    } else {
        EXPECT_TRUE(deleted);
        EXPECT_TRUE(fake.messages.empty()) << "directory types are deleted without a question";
    }
    EXPECT_EQ(f.table().recordCount(), 1u);
    EXPECT_EQ(child<QLabel>(f, "Label2")->text(), QStringLiteral("1"));
    f.reject();
}

// What the user types into a cell is part of the record: the first key puts the table into edit
// state (post and cancel light up), the navigator's "Tárol" stores the open cell's text and its
// "Elvet" drops it; afterwards the grid still has the keyboard. Keys and clicks only.
TEST_P(GridEditorMembers, AnOpenCellIsPostedOrDroppedByTheNavigatorAndTheGridKeepsTheKeyboard) {
    const Member& m = GetParam();
    masterdata::GridEditorForm& f = form(m.instance);
    dbase::Table& t = f.table();
    addRecord(t, {{m.field, "Alfa"}});
    addRecord(t, {{m.field, "Béta"}});
    struct Case {
        bool newRow;
        Nav::Button finish;
    };
    for (const Case c :
         {Case{true, Nav::Post}, Case{true, Nav::Cancel}, Case{false, Nav::Post}, Case{false, Nav::Cancel}}) {
        SCOPED_TRACE(std::string(c.newRow ? "new row, " : "existing row, ") +
                     (c.finish == Nav::Post ? "Tárol" : "Elvet"));
        host->show(f);
        ASSERT_TRUE(testsupport::activate(&f));
        ASSERT_EQ(QApplication::focusWidget(), child<ui::DbGrid>(f, "DBGrid1"))
            << "the grid has the keyboard from the start";
        const std::uint32_t before = t.recordCount();
        if (c.newRow) {
            click(child<ui::NavigatorBar>(f, "DBNavigator1")->button(Nav::Insert));
        } else {
            click(child<ui::NavigatorBar>(f, "DBNavigator1")->button(Nav::First));
            ASSERT_EQ(t.asString(m.field), "Alfa");
        }

        typeIntoFocus(QStringLiteral("L"));
        ASSERT_NE(child<ui::DbGrid>(f, "DBGrid1")->openEditor(), nullptr) << "typing opens the cell";
        EXPECT_EQ(t.state(), c.newRow ? dbase::State::Insert : dbase::State::Edit) << "at the first key";
        EXPECT_TRUE(child<ui::NavigatorBar>(f, "DBNavigator1")->button(Nav::Post)->isEnabled());
        EXPECT_TRUE(child<ui::NavigatorBar>(f, "DBNavigator1")->button(Nav::Cancel)->isEnabled());
        typeIntoFocus(QStringLiteral("aptop"));

        click(child<ui::NavigatorBar>(f, "DBNavigator1")->button(c.finish));
        EXPECT_EQ(t.state(), dbase::State::Browse);
        EXPECT_EQ(child<ui::DbGrid>(f, "DBGrid1")->openEditor(), nullptr);
        const bool stored = c.finish == Nav::Post;
        EXPECT_EQ(t.recordCount(), before + (stored && c.newRow ? 1 : 0));
        EXPECT_EQ(names(t, m.field).contains(QStringLiteral("Laptop")), stored);
        EXPECT_EQ(names(t, m.field).contains(QStringLiteral("Alfa")), c.newRow || !stored);
        if (stored) {
            EXPECT_EQ(t.asString(m.field), "Laptop");
        }
        EXPECT_EQ(QApplication::focusWidget(), child<ui::DbGrid>(f, "DBGrid1"))
            << "the grid keeps the keyboard";

        // The next new row takes typing and Enter; the arrow key moves off it and stores it.
        click(child<ui::NavigatorBar>(f, "DBNavigator1")->button(Nav::Insert));
        typeIntoFocus(QStringLiteral("Egér"));
        keyIntoFocus(Qt::Key_Return);
        EXPECT_EQ(t.state(), dbase::State::Insert);
        keyIntoFocus(Qt::Key_Up);
        EXPECT_EQ(t.state(), dbase::State::Browse);
        EXPECT_TRUE(names(t, m.field).contains(QStringLiteral("Egér")));
        EXPECT_EQ(QApplication::focusWidget(), child<ui::DbGrid>(f, "DBGrid1"));

        // Put the table back for the next case.
        while (!t.isEmpty()) {
            t.first();
            t.remove();
        }
        addRecord(t, {{m.field, "Alfa"}});
        addRecord(t, {{m.field, "Béta"}});
        f.reject();
    }
    EXPECT_TRUE(fake.messages.empty()) << fake.messageTexts().join('\n').toStdString();
}

// A new row left empty does not stay pending behind the closed form, whichever way it closes;
// Escape first cancels the row, then closes the form.
TEST_P(GridEditorMembers, ClosingCancelsAnUntouchedNewRow) {
    const Member& m = GetParam();
    masterdata::GridEditorForm& f = form(m.instance);
    dbase::Table& t = f.table();
    addRecord(t, {{m.field, "Alfa"}});
    host->show(f);
    ASSERT_TRUE(testsupport::activate(&f));
    click(child<ui::NavigatorBar>(f, "DBNavigator1")->button(Nav::Insert));
    f.close(); // the title bar's close button
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(t.state(), dbase::State::Browse);
    EXPECT_EQ(t.recordCount(), 1u);

    host->show(f);
    ASSERT_TRUE(testsupport::activate(&f));
    click(child<ui::NavigatorBar>(f, "DBNavigator1")->button(Nav::Insert));
    keyIntoFocus(Qt::Key_Escape);
    EXPECT_EQ(t.state(), dbase::State::Browse);
    EXPECT_TRUE(f.isVisible());
    keyIntoFocus(Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(t.recordCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(AllMembers, GridEditorMembers, testing::ValuesIn(kMembers),
                         [](const testing::TestParamInfo<Member>& info) { return info.param.formClass; });

TEST_F(GridEditors, TheHostHoldsExactlyTheMembersUnderTheirNames) {
    QStringList expected;
    for (const Member& m : kMembers)
        expected << q(m.instance);
    EXPECT_EQ(host->names(), expected);
    ASSERT_EQ(masterdata::referenceGridEditors().size(), std::size(kMembers));
    EXPECT_EQ(host->form(QStringLiteral("Form186"))->property("formClass").toString(),
              QStringLiteral("TForm186"));
    EXPECT_EQ(host->form(QStringLiteral("Form3"))->property("formClass").toString(),
              QStringLiteral("TForm3"));
}

TEST_F(GridEditors, NamesAreStoredAsTypedDuplicatesAndBlanksIncluded) {
    masterdata::GridEditorForm& f = form("Form3");
    ui::TableModel& model = *child<ui::DbGrid>(f, "DBGrid1")->tableModel();
    for (const char* name : {"Nyomtató", "Nyomtató", ""}) {
        ASSERT_TRUE(child<ui::NavigatorBar>(f, "DBNavigator1")->run(Nav::Insert));
        if (*name) {
            ASSERT_TRUE(model.setData(model.index(model.currentRow(), 0), q(name)));
        }
        ASSERT_TRUE(child<ui::NavigatorBar>(f, "DBNavigator1")->run(Nav::Post));
    }
    EXPECT_EQ(dm->tbl_T_Eszktip.recordCount(), 3u);
    EXPECT_TRUE(fake.messages.empty());
}

TEST_F(GridEditors, ClosingLeavesTheTableWhereItIs) {
    masterdata::GridEditorForm& f = form("Form7");
    dbase::Table& t = dm->tbl_T_Szoftv_tip;
    for (const char* n : {"Irodai", "Grafikai", "Vírusirtó"})
        addRecord(t, {{"SZTIP", n}});
    host->show(f);
    ASSERT_TRUE(child<ui::NavigatorBar>(f, "DBNavigator1")->run(Nav::First));
    ASSERT_TRUE(child<ui::NavigatorBar>(f, "DBNavigator1")->run(Nav::Next));
    const std::string index = t.indexName();
    f.reject();
    EXPECT_EQ(t.asString("SZTIP"), "Irodai");
    EXPECT_EQ(t.indexName(), index);
    showAndClose(f);
    EXPECT_EQ(t.asString("SZTIP"), "Irodai") << "showing again does not move the table";
}

// Another copy of the program on the same data folder: a child process opens the table through
// the engine, runs `body` on it and ends.
void inAnotherProcess(const std::filesystem::path& folder, const char* file, const char* index,
                      const std::function<void(dbase::Table&)>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(30);
        try {
            dbase::Database db(folder);
            dbase::Table t(db, file, {{index, {index}}});
            t.open();
            t.setIndexName(index);
            body(t);
            _exit(0);
        } catch (...) {
            _exit(1);
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Another copy of the program restores the table while a new name is being typed into the grid: a
// new file takes the table's name (with one more row the other copy then saves into it), and the
// program's file is renamed away. Posting is refused in the program's words, the typed row stays as
// typed, and posting it again stores it in the file at the table's name, beside the other's row.
TEST_F(GridEditors, ATableAnotherCopyReplacedRefusesThePostKeepsTheTypedRowAndTakesItAgain) {
    masterdata::GridEditorForm& f = form("Form3");
    dbase::Table& t = f.table();
    addRecord(t, {{"ESZKTIP", "Monitor"}});
    host->show(f);
    ASSERT_TRUE(testsupport::activate(&f));
    click(child<ui::NavigatorBar>(f, "DBNavigator1")->button(Nav::Insert));
    typeIntoFocus(QStringLiteral("Laptop"));
    ASSERT_EQ(t.state(), dbase::State::Insert);

    const pid_t pid = fork();
    if (pid == 0) {
        alarm(30);
        try {
            namespace fs = std::filesystem;
            fs::copy_file(folder / "T_Eszktip.dbf", folder / "T_Eszktip.visszatolt");
            fs::rename(folder / "T_Eszktip.visszatolt", folder / "T_Eszktip.dbf");
            dbase::Database db(folder);
            dbase::Table o(db, "T_Eszktip.dbf");
            o.open();
            o.insert();
            o.setString("ESZKTIP", "Szkenner");
            o.post();
            _exit(0);
        } catch (...) {
            _exit(1);
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    click(child<ui::NavigatorBar>(f, "DBNavigator1")->button(Nav::Post));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_TRUE(fake.messages[0].text.startsWith(QStringLiteral(
        "A T_Eszktip.dbf adattáblát közben egy másik felhasználó vagy program kicserélte")))
        << fake.messages[0].text.toStdString();
    EXPECT_TRUE(fake.messages[0].text.contains(QStringLiteral("DBIERR_TABLEMOVED")));
    EXPECT_EQ(t.state(), dbase::State::Insert) << "the typed row stays";
    EXPECT_EQ(t.asString("ESZKTIP"), "Laptop");

    click(child<ui::NavigatorBar>(f, "DBNavigator1")->button(Nav::Post));
    EXPECT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(t.state(), dbase::State::Browse);
    dbase::Database fresh(folder, /*readOnly=*/true);
    dbase::Table onDisk(fresh, "T_Eszktip.dbf");
    onDisk.open();
    QStringList stored;
    for (; !onDisk.eof(); onDisk.next())
        stored << QString::fromStdString(onDisk.asString("ESZKTIP"));
    stored.sort();
    EXPECT_EQ(stored, (QStringList{QStringLiteral("Laptop"), QStringLiteral("Monitor"), QStringLiteral("Szkenner")}));
    QStringList shown = names(t, "ESZKTIP");
    shown.sort();
    EXPECT_EQ(shown, stored) << "the form reads the file at the table's name";
    f.reject();
}

// A name typed into the grid while another copy of the program renamed the same row: posting it
// is refused with the message that another user changed the record, the grid shows the row as
// the other left it, and the other's name is kept. The refresh button shows the other's writes.
TEST_F(GridEditors, AnotherCopyChangingTheSameRowRefusesThePost) {
    masterdata::GridEditorForm& f = form("Form3");
    dbase::Table& t = f.table();
    addRecord(t, {{"ESZKTIP", "Monitor"}});
    addRecord(t, {{"ESZKTIP", "Nyomtató"}});
    host->show(f);
    ASSERT_TRUE(child<ui::NavigatorBar>(f, "DBNavigator1")->run(Nav::First));
    ui::TableModel& model = *child<ui::DbGrid>(f, "DBGrid1")->tableModel();
    ASSERT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Monitor"));

    // The user puts the first row into edit and types a new name into its cell.
    QTest::mouseClick(child<ui::NavigatorBar>(f, "DBNavigator1")->button(Nav::Edit), Qt::LeftButton);
    ASSERT_EQ(t.state(), dbase::State::Edit);
    const QPoint cell = child<ui::DbGrid>(f, "DBGrid1")->visualRect(model.index(0, 0)).center();
    QTest::mouseClick(child<ui::DbGrid>(f, "DBGrid1")->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(child<ui::DbGrid>(f, "DBGrid1")->viewport(), Qt::LeftButton, {}, cell);
    auto* editor = child<ui::DbGrid>(f, "DBGrid1")->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "no cell editor opened";
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Kijelzo"));

    inAnotherProcess(folder, "T_Eszktip.dbf", "ESZKTIP", [](dbase::Table& o) {
        if (!o.findKey(std::string("Monitor"))) _exit(2);
        o.edit();
        o.setString("ESZKTIP", "Monitor LCD");
        o.post();
    });

    QTest::mouseClick(child<ui::NavigatorBar>(f, "DBNavigator1")->button(Nav::Post), Qt::LeftButton);
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_TRUE(fake.messages[0].text.startsWith(
        QStringLiteral("A T_Eszktip.dbf adattábla rekordját közben egy másik felhasználó megváltoztatta")))
        << fake.messages[0].text.toStdString();
    EXPECT_TRUE(fake.messages[0].text.contains(QStringLiteral("DBIERR_OPTRECLOCKED")));
    EXPECT_EQ(t.state(), dbase::State::Browse);
    EXPECT_EQ(t.asString("ESZKTIP"), "Monitor LCD");
    QStringList shown;
    for (int r = 0; r < model.rowCount(); ++r)
        shown << model.data(model.index(r, 0)).toString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Monitor LCD"), QStringLiteral("Nyomtató")}));

    // The other copy adds a name; the refresh button brings it into the grid.
    inAnotherProcess(folder, "T_Eszktip.dbf", "ESZKTIP", [](dbase::Table& o) {
        o.insert();
        o.setString("ESZKTIP", "Lapolvasó");
        o.post();
    });
    QTest::mouseClick(child<ui::NavigatorBar>(f, "DBNavigator1")->button(Nav::Refresh), Qt::LeftButton);
    shown.clear();
    for (int r = 0; r < model.rowCount(); ++r)
        shown << model.data(model.index(r, 0)).toString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Lapolvasó"), QStringLiteral("Monitor LCD"),
                                  QStringLiteral("Nyomtató")}));
    EXPECT_EQ(fake.messages.size(), 1u);
    f.reject();
}

} // namespace
