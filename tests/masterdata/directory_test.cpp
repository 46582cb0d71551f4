// The address directory as the user meets it: the whole program is started over a fresh data
// folder and driven through the main menu's Információ / Címtár commands and the forms they open
// (add with a type made through "K", postal-code completion both ways, modify, a rename refused
// for a taken name, search with accented names, filter, print of one entry through the scratch
// table, delete answered No and then Yes); the empty-table guards of the commands; the directory's
// delete-all command.
#include "masterdata/browse_form.h"
#include "masterdata/filter_builder.h"
#include "masterdata/forms.h"
#include "masterdata/grid_editor_form.h"
#include "masterdata/key_rename_dialog.h"
#include "masterdata/record_add_form.h"
#include "masterdata/record_delete_form.h"
#include "masterdata/record_modify_form.h"

#include "dbase/error.h"
#include "dbase/table.h"
#include "masterdata/search_dialog.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "store/data_module.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/filter_rows.h"
#include "tests/support/modal_driver.h"
#include "tests/support/typing.h"
#include "ui/db_grid.h"
#include "ui/form_host.h"
#include "ui/navigator_bar.h"
#include "ui/report/preview.h"
#include "ui/table_model.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using masterdata::BrowseForm;
using Nav = ui::NavigatorBar;
using testsupport::child;
using testsupport::fakeServices;
using testsupport::q;
using testsupport::typeOver;

namespace {

const QString kEmpty = QStringLiteral("Üres a címtár adattábla !!!");
const QString kAttention = QStringLiteral("Figyelem:");

class Directory : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts the program over a fresh copy of the shipped data set.
        ASSERT_TRUE(tmp_.isValid());
        folder_ = testsupport::freshDataFolder(tmp_);
        startProgram();
        previousSink_ = ui::report::setPreviewSink([this](const ui::report::Document& doc) {
            docs.push_back(doc);
            if (duringPreview) duringPreview(doc);
        });
        fake().reset();
    }
    void TearDown() override {
        ui::report::setPreviewSink(previousSink_);
        program_.reset();
        secondCopy_.reset();
    }

    void startProgram() {
        program_ = std::make_unique<shell::Program>(
            folder_, std::vector<shell::Program::FormFactory>{&masterdata::createForms});
    }
    // Another copy of the program on the same folder, started before this one (which is started
    // again); it holds every table open, shared.
    store::TDataModule2& startSecondCopy() {
        program_.reset();
        secondCopy_ = std::make_unique<store::TDataModule2>(folder_);
        startProgram();
        return *secondCopy_;
    }

    static testsupport::FakeServices& fake() { return fakeServices(); }
    shell::TForm1& window() { return program_->mainWindow(); }
    store::TDataModule2& dm() { return program_->dataModule(); }
    dbase::Table& cimtar() { return dm().tbl_Cimtar; }

    // Chooses a menu command as the user does; it must be enabled.
    void choose(const char* handler) { ASSERT_TRUE(window().invoke(q(handler))) << handler; }

    // Runs `action` with `driver` driving the form that opens modally meanwhile (the form is closed
    // afterwards, as by its "Befejezés", if the driver left it open). How often it was shown.
    static int withForm(const char* form, const std::function<void(QWidget*)>& driver,
                        const std::function<void()>& action) {
        testsupport::ModalDriver d(q(form), driver);
        action();
        return d.runs();
    }
    // A menu command and the form it shows.
    int command(const char* handler, const char* form, const std::function<void(QWidget*)>& driver) {
        return withForm(form, driver, [&] { choose(handler); });
    }

    // Enter: the focus goes on to the next input (which leaves this one).
    static void enter(QWidget* input) {
        ASSERT_TRUE(input->isActiveWindow());
        QTest::keyClick(input, Qt::Key_Return);
        EXPECT_NE(QApplication::focusWidget(), input) << "Enter moves on";
    }
    // The form is the active window again once a form it opened has closed, as on the desktop.
    static void backTo(QWidget* form) { ASSERT_TRUE(testsupport::activate(form)); }
    static void pick(QComboBox* combo, const QString& text) {
        ASSERT_NE(combo, nullptr);
        const int i = combo->findText(text);
        ASSERT_GE(i, 0) << text.toStdString() << " is not listed";
        combo->setCurrentIndex(i);
    }
    static QString text(QWidget* w) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
        if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
        if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText();
        return {};
    }
    // Steps with a navigator from the first record until the key edit shows `name`.
    static void stepTo(Nav* nav, QWidget* key, const QString& name) {
        ASSERT_NE(nav, nullptr);
        nav->run(Nav::First);
        for (int i = 0; i < 50 && text(key) != name; ++i)
            if (!nav->run(Nav::Next)) break;
        ASSERT_EQ(text(key), name);
    }

    bool hasEntry(const char* name) {
        for (cimtar().first(); !cimtar().eof(); cimtar().next())
            if (cimtar().asString("NEV") == name) return true;
        return false;
    }
    void goTo(const char* name) { ASSERT_TRUE(hasEntry(name)) << name; }

    void addEntry(const testsupport::FieldValues& fields) { testsupport::addRecord(cimtar(), fields); }

    std::vector<ui::report::Document> docs;
    std::function<void(const ui::report::Document&)> duringPreview;

private:
    QTemporaryDir tmp_;
    std::filesystem::path folder_;
    std::unique_ptr<store::TDataModule2> secondCopy_;
    std::unique_ptr<shell::Program> program_;
    ui::report::PreviewSink previousSink_;
};

bool pagesHold(const ui::report::Document& doc, const QString& text) {
    for (const ui::report::Page& p : doc.pages)
        if (p.find(text)) return true;
    return false;
}

// --- The whole way of an entry ----------------------------------------------------------------------

TEST_F(Directory, AnEntryFromItsAddThroughSearchFilterAndPrintToItsDelete) {
    // --- Add: a type made through "K", completion from the postal code and from the town.
    const int added = command("Felvtel9Click", "Form185", [&](QWidget* w) {
        auto* f = qobject_cast<masterdata::RecordAddForm*>(w);
        ASSERT_NE(f, nullptr);
        auto* types = qobject_cast<QComboBox*>(f->input(q("DBLookupComboBox1")));
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(types->count(), 0) << "no directory types yet";

        const int typed = withForm(
            "Form186",
            [&](QWidget* g) {
                auto* editor = qobject_cast<masterdata::GridEditorForm*>(g);
                ASSERT_NE(editor, nullptr);
                ASSERT_TRUE(child<ui::NavigatorBar>(editor, "DBNavigator1")->run(Nav::Insert));
                ui::TableModel& model = *child<ui::DbGrid>(editor, "DBGrid1")->tableModel();
                ASSERT_TRUE(model.setData(model.index(model.currentRow(), 0), q("Ügyfél")));
                ASSERT_TRUE(child<ui::NavigatorBar>(editor, "DBNavigator1")->run(Nav::Post));
                EXPECT_EQ(child<QLabel>(editor, "Label2")->text(), q("1"));
            },
            [&] { child<QToolButton>(f, "SpeedButton1")->click(); });
        EXPECT_EQ(typed, 1);
        EXPECT_EQ(types->count(), 1) << "the list is read again after K";
        backTo(f);

        typeOver(f->input(q("Edit1")), q("Árvíz Kft."));
        pick(types, q("Ügyfél"));
        typeOver(f->input(q("Edit2")), q("7191"));
        enter(f->input(q("Edit2")));
        EXPECT_EQ(text(f->input(q("Edit3"))), q("Hőgyész"));
        EXPECT_EQ(text(f->input(q("Edit6"))), q("(74) - "));
        EXPECT_EQ(text(f->input(q("Edit7"))), q("(74) - "));
        auto* phone = qobject_cast<QLineEdit*>(f->input(q("Edit6")));
        phone->setFocus();
        phone->end(false);
        testsupport::typeText(phone, q("123456"));
        typeOver(f->input(q("Edit8")), q("info@arviz.hu"));
        auto* memo = qobject_cast<QPlainTextEdit*>(f->input(q("Memo1")));
        memo->setFocus();
        memo->insertPlainText(q("első sor\nmásodik sor"));
        child<QPushButton>(f, "BitBtn2")->click();
        EXPECT_TRUE(fake().messages.empty()) << fake().messageTexts().join(u'|').toStdString();
        EXPECT_EQ(text(f->input(q("Edit1"))), QString()) << "cleared for the next entry";

        typeOver(f->input(q("Edit1")), q("Őszi Bt."));
        typeOver(f->input(q("Edit3")), q("Hajmáskér"));
        enter(f->input(q("Edit3")));
        EXPECT_EQ(text(f->input(q("Edit2"))), q("8192"));
        EXPECT_EQ(text(f->input(q("Edit6"))), q("(88) - "));
        typeOver(f->input(q("Edit9")), q("www.oszi.hu"));
        child<QPushButton>(f, "BitBtn2")->click();
        EXPECT_EQ(f->countLabel()->text(), q("2"));

        // The same name again is refused.
        typeOver(f->input(q("Edit1")), q("Árvíz Kft."));
        child<QPushButton>(f, "BitBtn2")->click();
        ASSERT_EQ(fake().messages.size(), 1u);
        EXPECT_EQ(fake().messages[0].text, q("Már szerepel ilyen nevű címtár adat az adatbázisban !!!"));
        EXPECT_EQ(fake().messages[0].caption, q("Címtár adatok felvétele:"));
    });
    ASSERT_EQ(added, 1);
    ASSERT_EQ(cimtar().recordCount(), 2u);
    goTo("Árvíz Kft.");
    EXPECT_EQ(cimtar().asString("TIP"), "Ügyfél");
    EXPECT_EQ(cimtar().asString("IRSZ"), "7191");
    EXPECT_EQ(cimtar().asString("TELEP"), "Hőgyész");
    EXPECT_EQ(cimtar().asString("TEL"), "(74) - 123456");
    EXPECT_EQ(cimtar().asString("FAX"), "(74) -");
    EXPECT_EQ(cimtar().memo("LEIRAS"), "első sor\r\nmásodik sor\r\n");
    goTo("Őszi Bt.");
    EXPECT_EQ(cimtar().asString("IRSZ"), "8192");
    EXPECT_EQ(cimtar().asString("TELEP"), "Hajmáskér");
    fake().reset();

    // --- Modify: street, completion from a new postal code, the type deleted meanwhile, the name.
    const int modified = command("Mdosts9Click", "Form187", [&](QWidget* w) {
        auto* f = qobject_cast<masterdata::RecordModifyForm*>(w);
        ASSERT_NE(f, nullptr);
        stepTo(f->navigator(), f->input(q("DBEdit1")), q("Árvíz Kft."));
        typeOver(f->input(q("DBEdit5")), q("Fő utca"));
        typeOver(f->input(q("DBEdit3")), q("7192"));
        enter(f->input(q("DBEdit3")));
        EXPECT_EQ(text(f->input(q("DBEdit4"))), q("Szakály"));
        f->navigator()->button(Nav::Post)->click();
        EXPECT_FALSE(f->editing());

        // The type goes from the type list; the entry keeps the text.
        withForm(
            "Form186",
            [&](QWidget* g) {
                auto* editor = qobject_cast<masterdata::GridEditorForm*>(g);
                ASSERT_NE(editor, nullptr);
                child<ui::NavigatorBar>(editor, "DBNavigator1")->button(Nav::Delete)->click();
                EXPECT_EQ(editor->table().recordCount(), 0u);
            },
            [&] { child<QToolButton>(f, "SpeedButton2")->click(); });
        EXPECT_TRUE(fake().messages.empty()) << "directory types go without a question";
        backTo(f);

        // "N": a taken name is refused, a free one is set.
        const int renamed = withForm(
            "Form188",
            [&](QWidget* g) {
                auto* rename = qobject_cast<masterdata::KeyRenameDialog*>(g);
                ASSERT_NE(rename, nullptr);
                EXPECT_EQ(rename->input()->text(), q("Árvíz Kft."));
                typeOver(rename->input(), q("Őszi Bt."));
                child<QPushButton>(rename, "BitBtn2")->click();
                ASSERT_EQ(fake().messages.size(), 1u);
                EXPECT_EQ(fake().messages[0].text, q("Már szerepel ilyen nevű adat az adatbázisban !!!"));
                EXPECT_EQ(fake().messages[0].caption, q("Tárolási hiba:"));
                EXPECT_EQ(cimtar().asString("NEV"), "Árvíz Kft.") << "still on the entry to rename";
                typeOver(rename->input(), q("Árvíztűrő Kft."));
                child<QPushButton>(rename, "BitBtn2")->click();
                EXPECT_EQ(fake().messages.size(), 1u);
            },
            [&] { child<QToolButton>(f, "SpeedButton1")->click(); });
        EXPECT_EQ(renamed, 1);
        EXPECT_EQ(text(f->input(q("DBEdit1"))), q("Árvíztűrő Kft."));
    });
    ASSERT_EQ(modified, 1);
    EXPECT_FALSE(hasEntry("Árvíz Kft."));
    goTo("Árvíztűrő Kft.");
    EXPECT_EQ(cimtar().asString("UTCA"), "Fő utca");
    EXPECT_EQ(cimtar().asString("IRSZ"), "7192");
    EXPECT_EQ(cimtar().asString("TELEP"), "Szakály");
    EXPECT_EQ(cimtar().asString("TIP"), "Ügyfél") << "a deleted type stays as text";
    EXPECT_EQ(cimtar().recordCount(), 2u);
    cimtar().first();
    fake().reset();

    // --- Search with accents; the view opens on the entry found and prints it.
    std::size_t scratchDuringPrint = 0;
    duringPreview = [&](const ui::report::Document&) {
        scratchDuringPrint = dm().tbl_Cimtar_tmp.recordCount();
    };
    const int searched = command("Keress4Click", "Form195", [&](QWidget* w) {
        auto* f = qobject_cast<masterdata::SearchDialog*>(w);
        ASSERT_NE(f, nullptr);
        typeOver(child<QLineEdit>(f, "Edit1"), q("Ő"));
        EXPECT_EQ(cimtar().asString("NEV"), "Őszi Bt.");
        typeOver(child<QLineEdit>(f, "Edit1"), q("Árv"));
        EXPECT_EQ(cimtar().asString("NEV"), "Árvíztűrő Kft.");
        const int viewed = withForm(
            "Form192",
            [&](QWidget* g) {
                auto* view = qobject_cast<BrowseForm*>(g);
                ASSERT_NE(view, nullptr);
                EXPECT_EQ(view->countLabel()->text(), q("2"));
                EXPECT_EQ(text(view->control("NEV")), q("Árvíztűrő Kft."));
                view->printButton()->click();

                // The e-mail of this entry; the empty web field opens nothing and says nothing.
                QTest::mouseDClick(view->control("EMAIL"), Qt::LeftButton);
                QTest::mouseDClick(view->control("WWW"), Qt::LeftButton);
                // The other entry: the empty e-mail opens a new message without a recipient.
                stepTo(view->navigator(), view->control("NEV"), q("Őszi Bt."));
                QTest::mouseDClick(view->control("EMAIL"), Qt::LeftButton);
                QTest::mouseDClick(view->control("WWW"), Qt::LeftButton);
                stepTo(view->navigator(), view->control("NEV"), q("Árvíztűrő Kft."));
            },
            [&] { child<QPushButton>(f, "BitBtn2")->click(); });
        EXPECT_EQ(viewed, 1);
    });
    ASSERT_EQ(searched, 1);
    EXPECT_TRUE(fake().messages.empty()) << fake().messageTexts().join(u'|').toStdString();
    ASSERT_EQ(fake().openedUrls.size(), 3u);
    EXPECT_EQ(fake().openedUrls[0].toString(), q("mailto:info@arviz.hu"));
    EXPECT_EQ(fake().openedUrls[1].toString(), q("mailto:"));
    EXPECT_EQ(fake().openedUrls[2].toString(), q("http://www.oszi.hu"));

    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].name, "TQuickReport191");
    ASSERT_EQ(docs[0].pageCount(), 1);
    const ui::report::Page& page = docs[0].pages[0];
    EXPECT_NE(page.find(q("Tárolt címtár adat")), nullptr);
    for (const char* shown : {"Árvíztűrő Kft.", "Ügyfél", "7192", "Szakály", "Fő utca", "(74) - 123456",
                              "info@arviz.hu", "első sor", "második sor"})
        EXPECT_NE(page.find(q(shown)), nullptr) << shown;
    EXPECT_EQ(scratchDuringPrint, 1u) << "the copy is in the scratch table while it prints";
    EXPECT_EQ(dm().tbl_Cimtar_tmp.recordCount(), 0u);
    EXPECT_EQ(dm().tbl_Cimtar_tmp.rawRecordCount(), 0u) << "emptied and packed, not only marked deleted";
    EXPECT_TRUE(dm().tbl_Cimtar_tmp.active());
    EXPECT_FALSE(dm().tbl_Cimtar_tmp.exclusive());
    EXPECT_EQ(cimtar().asString("NEV"), "Árvíztűrő Kft.") << "the entry found stays current";
    docs.clear();

    // --- Filter by town, in small letters; the view, its print and the list see the filtered entry.
    auto setFilter = [&](const char* value, bool on) {
        return command("Szrs3Click", "Form193", [&](QWidget* w) {
            auto* f = qobject_cast<masterdata::FilterBuilderForm*>(w);
            ASSERT_NE(f, nullptr);
            child<QPushButton>(f, "BitBtn3")->click(); // Alaphelyzet
            const auto row = testsupport::filterRow(f, 0);
            row.field->setFocus();
            row.field->setCurrentText(q("Település"));
            row.op->setFocus();
            row.op->setCurrentText(q("="));
            typeOver(row.value, q(value));
            (on ? child<QRadioButton>(f, "RadioButton1") : child<QRadioButton>(f, "RadioButton2"))
                ->setChecked(true);
            child<QPushButton>(f, "BitBtn2")->setFocus();
            child<QPushButton>(f, "BitBtn2")->click();
            EXPECT_EQ(child<QPlainTextEdit>(f, "Memo1")->toPlainText().trimmed(),
                      q("TELEP = '%1'").arg(q(value)));
            EXPECT_EQ(child<QLabel>(f, "Label2")->text(), on ? q("Bekapcsolva") : q("Kikapcsolva"));
        });
    };
    ASSERT_EQ(setFilter("szakály", true), 1);
    EXPECT_TRUE(fake().messages.empty());
    ASSERT_EQ(cimtar().recordCount(), 1u);
    const std::string filterText = cimtar().filter();

    const int browsed = command("Norml9Click", "Form192", [&](QWidget* w) {
        auto* view = qobject_cast<BrowseForm*>(w);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->countLabel()->text(), q("1"));
        EXPECT_EQ(text(view->control("NEV")), q("Árvíztűrő Kft."));
        view->printButton()->click();
    });
    ASSERT_EQ(browsed, 1);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_TRUE(pagesHold(docs[0], q("Árvíztűrő Kft.")));
    EXPECT_TRUE(cimtar().filtered()) << "the print leaves the filter as it was";
    EXPECT_EQ(cimtar().filter(), filterText);
    EXPECT_EQ(cimtar().recordCount(), 1u);
    EXPECT_EQ(dm().tbl_Cimtar_tmp.rawRecordCount(), 0u);

    choose("Listzs12Click");
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[1].name, "TQuickReport190");
    EXPECT_TRUE(pagesHold(docs[1], q("Árvíztűrő Kft.")));
    EXPECT_FALSE(pagesHold(docs[1], q("Őszi Bt."))) << "the list shows what passes the filter";

    ASSERT_EQ(setFilter("szakály", false), 1);
    EXPECT_EQ(cimtar().recordCount(), 2u);
    fake().reset();

    // --- Delete: No keeps the entry, Yes deletes it; the form's count follows.
    const int deleted = command("rls9Click", "Form189", [&](QWidget* w) {
        auto* f = qobject_cast<masterdata::RecordDeleteForm*>(w);
        ASSERT_NE(f, nullptr);
        auto* count = child<QLabel>(f, "Label2");
        EXPECT_EQ(count->text(), q("2"));
        stepTo(f->navigator(), child<QLineEdit>(f, "DBEdit1"), q("Őszi Bt."));
        fake().answer({ui::Button::No});
        f->navigator()->button(Nav::Delete)->click();
        ASSERT_EQ(fake().messages.size(), 1u);
        EXPECT_EQ(fake().messages[0].text, q("Biztosan törölhető ?"));
        EXPECT_EQ(fake().messages[0].caption, q("Törlés jóváhagyás:"));
        EXPECT_EQ(cimtar().recordCount(), 2u);
        EXPECT_EQ(text(child<QLineEdit>(f, "DBEdit1")), q("Őszi Bt.")) << "No keeps the entry on screen";
        EXPECT_EQ(count->text(), q("2"));

        fake().answer({ui::Button::Yes});
        f->navigator()->button(Nav::Delete)->click();
        EXPECT_EQ(fake().messages.size(), 2u);
        EXPECT_EQ(cimtar().recordCount(), 1u);
        EXPECT_EQ(count->text(), q("1"));
    });
    ASSERT_EQ(deleted, 1);
    EXPECT_FALSE(hasEntry("Őszi Bt."));
    EXPECT_TRUE(hasEntry("Árvíztűrő Kft."));
}

// --- The empty-table guard of the commands ---------------------------------------------------------

struct MenuCase {
    const char* handler;
    const char* opens; // form shown; nullptr: a report or an action
    bool guarded;
};

const MenuCase kMenu[] = {
    {"Felvtel9Click", "Form185", false}, {"Mdosts9Click", "Form187", true},
    {"rls9Click", "Form189", true},      {"sszesadattrlse9Click", nullptr, true},
    {"Norml9Click", "Form192", true},    {"blzatos10Click", "Form194", true},
    {"Keress4Click", "Form195", true},   {"Listzs12Click", nullptr, true},
    {"Szrs3Click", "Form193", false},    {"Irnytszmok1Click", "Form196", false},
    {"Orszgok1Click", "Form197", false},
};

// With no entry every command that needs one says so and opens nothing; the others open their
// forms. With an entry every form opens.
TEST_F(Directory, CommandsThatNeedEntriesAreGuardedByTheirCount) {
    for (const MenuCase& c : kMenu) {
        SCOPED_TRACE(c.handler);
        fake().reset();
        docs.clear();
        const int shown = c.opens ? command(c.handler, c.opens, [](QWidget*) {}) : (choose(c.handler), 0);
        if (c.guarded) {
            EXPECT_EQ(shown, 0);
            EXPECT_EQ(fake().messageTexts(), QStringList{kEmpty});
            if (!fake().messages.empty()) {
                EXPECT_EQ(fake().messages[0].caption, kAttention);
            }
            EXPECT_TRUE(docs.empty());
        } else {
            EXPECT_EQ(shown, 1);
            EXPECT_TRUE(fake().messages.empty());
        }
    }

    addEntry({{"NEV", "Kovács Ügyvédi Iroda"}});
    for (const MenuCase& c : kMenu) {
        if (!c.opens) continue;
        SCOPED_TRACE(c.handler);
        fake().reset();
        EXPECT_EQ(command(c.handler, c.opens, [](QWidget*) {}), 1);
        EXPECT_TRUE(fake().messages.empty());
    }
    fake().reset();
    choose("Listzs12Click");
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_TRUE(pagesHold(docs[0], q("Kovács Ügyvédi Iroda")));
}

// A filter that lets nothing through makes the directory count as empty.
TEST_F(Directory, AFilterThatMatchesNothingMakesTheDirectoryEmpty) {
    addEntry({{"NEV", "Kovács"}, {"TELEP", "Pécs"}});
    cimtar().setFilter("TELEP = 'Győr'");
    cimtar().setFiltered(true);
    EXPECT_EQ(command("Norml9Click", "Form192", [](QWidget*) {}), 0);
    EXPECT_EQ(fake().messageTexts(), QStringList{kEmpty});

    // The filter command still opens, so the user can switch the filter off again.
    fake().reset();
    const int filtered = command("Szrs3Click", "Form193", [&](QWidget* w) {
        auto* f = qobject_cast<masterdata::FilterBuilderForm*>(w);
        ASSERT_NE(f, nullptr);
        child<QRadioButton>(f, "RadioButton2")->setChecked(true);
        child<QPushButton>(f, "BitBtn2")->click();
    });
    EXPECT_EQ(filtered, 1);
    EXPECT_TRUE(fake().messages.empty()) << fake().messageTexts().join(u'|').toStdString();
    EXPECT_FALSE(cimtar().filtered());
    EXPECT_EQ(command("Norml9Click", "Form192", [](QWidget*) {}), 1);
}

// The print of one entry shows that entry alone, whatever the scratch table holds: a copy left by
// a run that ended during its preview, with another copy of the program running beside it (which
// has a scratch table of its own, so it neither holds nor fills this copy's).
TEST_F(Directory, ThePrintOfAnEntryShowsThatEntryWhateverTheScratchTableHolds) {
    store::TDataModule2& second = startSecondCopy();
    for (const char* name : {"Alfa", "Béta", "Gamma"})
        addEntry({{"NEV", name}, {"TELEP", "Pécs"}});
    // Left by a run that ended during a preview.
    dm().tbl_Cimtar_tmp.insert();
    dm().tbl_Cimtar_tmp.setString("NEV", "Régi bejegyzés");
    dm().tbl_Cimtar_tmp.post();
    ASSERT_TRUE(second.tbl_Cimtar_tmp.active());

    const int viewed = command("Norml9Click", "Form192", [&](QWidget* w) {
        auto* view = qobject_cast<BrowseForm*>(w);
        ASSERT_NE(view, nullptr);
        for (const char* name : {"Alfa", "Béta", "Gamma"}) {
            SCOPED_TRACE(name);
            stepTo(view->navigator(), view->control("NEV"), q(name));
            docs.clear();
            fake().reset();
            QTest::mouseClick(view->printButton(), Qt::LeftButton);
            ASSERT_EQ(docs.size(), 1u);
            ASSERT_EQ(docs[0].pageCount(), 1);
            EXPECT_NE(docs[0].pages[0].find(q(name)), nullptr);
            for (const char* other : {"Alfa", "Béta", "Gamma", "Régi bejegyzés"})
                if (std::string(other) != name) {
                    EXPECT_EQ(docs[0].pages[0].find(q(other)), nullptr) << other;
                }
            // The other copy has a scratch table of its own: this copy's is emptied without a word.
            EXPECT_TRUE(fake().messageTexts().isEmpty()) << fake().messageTexts().join(u'\n').toStdString();
        }
    });
    EXPECT_EQ(viewed, 1);
    EXPECT_EQ(cimtar().recordCount(), 3u) << "the directory itself is not changed";
}

// A browse form closed while its preview shows opens again: the print returns once the preview is
// on the screen.
TEST_F(Directory, ABrowseFormClosedDuringItsPreviewOpensAgain) {
    addEntry({{"NEV", "Alfa"}, {"TELEP", "Pécs"}});
    const ui::report::PreviewSink sink = ui::report::setPreviewSink({}); // the real window
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg) warnings << text;
        });
    // Were the print still waiting for the preview, this closes it after a while.
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(ui::report::kPreviewObjectName)) w->close();
    });
    rescue.start(3000);

    bool returned = false;
    bool previewShowing = false;
    const int first = command("Norml9Click", "Form192", [&](QWidget* w) {
        auto* view = qobject_cast<BrowseForm*>(w);
        ASSERT_NE(view, nullptr);
        QTest::mouseClick(view->printButton(), Qt::LeftButton);
        returned = true;
        previewShowing = ui::report::isPreviewShowing("TQuickReport191");
        QTest::mouseClick(qobject_cast<QPushButton*>(view->findChild<QPushButton*>(q("BitBtn1"))),
                          Qt::LeftButton);
    });
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(returned);
    EXPECT_TRUE(previewShowing) << "the print returned before the preview closed";
    const int again = command("Norml9Click", "Form192", [&](QWidget* w) {
        EXPECT_TRUE(w->isVisible());
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_EQ(again, 1);
    qInstallMessageHandler(previous);
    for (const QString& w : warnings)
        EXPECT_FALSE(w.contains(q("Recursive call"))) << w.toStdString();
    rescue.stop();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(ui::report::kPreviewObjectName)) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ui::report::isPreviewShowing("TQuickReport191"));
    ui::report::setPreviewSink(sink);
}

// --- Delete-all -----------------------------------------------------------------------------------

TEST_F(Directory, DeleteAllStatesTheCountAndEmptiesTheWholeTableOnYes) {
    for (const char* name : {"Alfa", "Béta", "Őszi"})
        addEntry({{"NEV", name}, {"TELEP", name == std::string("Alfa") ? "Pécs" : "Szeged"}});
    cimtar().edit();
    cimtar().setMemo("LEIRAS", "leírás");
    cimtar().post();
    dm().tbl_T_Ctip.insert();
    dm().tbl_T_Ctip.setString("CIMTTIP", "Ügyfél");
    dm().tbl_T_Ctip.post();
    // The question counts every entry, whatever filter is in force: they are what Yes removes.
    cimtar().setFilter("TELEP = 'Szeged'");
    cimtar().setFiltered(true);

    fake().answer({ui::Button::No});
    choose("sszesadattrlse9Click");
    ASSERT_EQ(fake().messages.size(), 1u);
    EXPECT_EQ(fake().messages[0].text,
              q("A címtár adattáblában 3 rekord van.  Biztosan törli az összes adatot ?"));
    EXPECT_EQ(fake().messages[0].caption, q("Címtár adattábla adatainak törlése:"));
    EXPECT_EQ(fake().messages[0].buttons, ui::Buttons(ui::Button::Yes) | ui::Button::No);
    EXPECT_EQ(fake().messages[0].defaultButton, ui::Button::No) << "a stray Enter empties nothing";
    EXPECT_EQ(cimtar().rawRecordCount(), 3u) << "No changes nothing";

    fake().reset();
    fake().answer({ui::Button::Yes});
    choose("sszesadattrlse9Click");
    ASSERT_EQ(fake().messages.size(), 2u);
    EXPECT_EQ(fake().messages[1].text, q("Összes rekord törölve !!!"));
    EXPECT_EQ(fake().messages[1].caption, q("Címtár adatbázis adatainak törlése:"));
    EXPECT_EQ(fake().messages[1].buttons, ui::Buttons(ui::Button::Ok));
    EXPECT_EQ(cimtar().rawRecordCount(), 0u) << "gone for good, the filtered-out entries too";
    EXPECT_TRUE(cimtar().active());
    EXPECT_FALSE(cimtar().exclusive());
    EXPECT_EQ(cimtar().indexName(), "NEV");
    EXPECT_EQ(cimtar().filter(), "TELEP = 'Szeged'") << "the filter stays as the user set it";
    EXPECT_EQ(dm().tbl_T_Ctip.recordCount(), 1u) << "the types stay";

    // Empty now: the command says so and asks nothing.
    fake().reset();
    choose("sszesadattrlse9Click");
    EXPECT_EQ(fake().messageTexts(), QStringList{kEmpty});

    // The emptied table takes new entries.
    cimtar().setFiltered(false);
    addEntry({{"NEV", "Új"}});
    EXPECT_EQ(cimtar().recordCount(), 1u);
}

} // namespace
