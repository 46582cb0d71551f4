// The element add, rename and delete forms driven as the user drives them: the add form's checks in
// their order with the trimmed name, the staged characteristics stored with the element in one go;
// the rename's refusals (each leaving the index as it was) and the name carried over to the
// characteristics and the software rows; the delete refused while the element has stock or items.
#include "elements/form_names.h"
#include "elements/forms.h"

#include "masterdata/key_rename_dialog.h"
#include "masterdata/record_add_form.h"
#include "masterdata/record_delete_form.h"

#include "dbase/table.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/typing.h"
#include "ui/table_events.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using testsupport::addRecord;
using testsupport::fakeServices;
using testsupport::q;
using namespace elements::form_name;

namespace {

// Every test begins with one element type and one characteristic type stored, the two texts the
// tests pick in the combo boxes. The helpers fall into two groups. addElement and goToElement work
// on the shared element table and so move its cursor or change its index. addRow and rows open a
// cursor of their own and leave the shared one where it is.
class ElementRecords : public testsupport::DataModuleTest {
protected:
    // The data module has to be open before table() can hand out a table, and both lookup rows are
    // stored before the forms are created. The tests select them later by their text.
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        addRecord(table("tbl_T_Elemtip"), {{"ELEMTIP", "Memória"}});
        addRecord(table("tbl_T_Heljtip"), {{"HELJTIP", "Méret"}});
        elements::createForms(openFormHost(true));
    }
    dbase::Table& elementsTable() { return table("tbl_Hardver_elem"); }
    // The fields in `more` are appended to the name and the fixed type, so a case states just what
    // makes it differ, such as a stock in AKTK.
    void addElement(const char* name, testsupport::FieldValues more = {}) {
        testsupport::FieldValues v = {{"MEGNEV", name}, {"ELEMTIP", "Memória"}};
        v.insert(v.end(), more.begin(), more.end());
        addRecord(elementsTable(), v);
    }
    // Rows written through a cursor of their own: the shared detail cursors follow the current element.
    void addRow(const char* component, testsupport::FieldValues values) {
        const std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(table(component));
        // Without the link to the current element the row can carry any name, even one with no
        // element record, like "Régi elem".
        own->setMasterSource(nullptr);
        addRecord(*own, values);
    }
    // Rows of a table whose `field` holds `value`, deleted ones left out, whatever link or filter.
    int rows(const char* component, const char* field, const std::string& value) {
        // The count walks the whole table on a separate cursor, so it can be taken between two
        // checks without moving the element or detail the form works on.
        const std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(table(component));
        own->setMasterSource(nullptr);
        own->setFiltered(false);
        int n = 0;
        // The comparison gives 0 or 1, which is added to n. It is an exact text match, so a name
        // stored in other letter case is not counted.
        for (own->first(); !own->eof(); own->next())
            n += own->asString(field) == value;
        return n;
    }
    // The key search runs on the MEGNEV index, and the table is left on it. A test that checks
    // whether the index is put back must therefore set its own index after this call. A failed
    // ASSERT here ends just the helper, not the test.
    void goToElement(const char* name) {
        auto& t = elementsTable();
        t.setIndexName("MEGNEV");
        ASSERT_TRUE(t.findKey(std::string(name)));
    }
    void type(QWidget& form, const char* name, const QString& text) {
        testsupport::typeOver(testsupport::child<QWidget>(form, name), text);
    }
    void choose(QWidget& form, const char* name, const QString& item) {
        auto* c = testsupport::child<QComboBox>(form, name);
        // findText gives -1 for a missing item, and setting -1 clears the selection. The assertion
        // below then fails and prints the text that was looked for.
        c->setCurrentIndex(c->findText(item));
        ASSERT_GE(c->currentIndex(), 0) << item.toStdString();
    }
    void click(QWidget& form, const char* name) {
        QTest::mouseClick(testsupport::child<QWidget>(form, name), Qt::LeftButton);
    }
    // Questions are recorded as messages too, so this also returns the text of a confirmation. The
    // empty check is needed because back() on an empty container is undefined.
    QString lastMessage() const {
        return fakeServices().messages.empty() ? QString() : fakeServices().messages.back().text;
    }
};

TEST_F(ElementRecords, EveryFormOfTheRegisterIsInTheHost) {
    // EXPECT lets the loop go on after a failure, so one run names every form that is absent.
    for (const char* form : {ElementAdd, ElementModify, ElementRename, ElementDelete})
        EXPECT_NE(host->form(q(form)), nullptr) << form;
}

// --- Add ----------------------------------------------------------------------------------------------

struct AddRefusal {
    const char* what;
    // Typed exactly as written, outer blanks included, since the form is expected to do the
    // trimming.
    const char* name;
    // When false, the type combo box is left untouched, which is how the "no type" case comes
    // about.
    bool chooseType;
    const char* year;
    const char* message;
};

// Each of the eight cases is a full attempt: a characteristic is staged, the fields are filled,
// the save is refused. The staged count is 1 every time and does not grow to 8, so each showing of
// the form must start with an empty staging table.
TEST_F(ElementRecords, AddRefusalsComeInOrderAndKeepTheStagedCharacteristics) {
    addElement("Alaplap");
    // "Régi elem" exists just as the name on a movement item, with no element record. The
    // duplicate check cannot catch it, so the last case can be refused by the movement check
    // alone.
    addRow("tbl_Rakt_mozg", {{"MEGN", "Régi elem"}, {"TTSZ", "1"}, {"BEVBIZ", "B-1"}, {"BEVET", "2"}});
    const AddRefusal cases[] = {
        {"empty name", "   ", true, "", "Az elem megnevezésének megadása kötelező !!!"},
        {"no type", "Új", false, "", "Az elem típusának megadása kötelező !!!"},
        {"blank inside the year", "Új", true, "12 4", "Hibás a gyártás éve adat !!!"},
        {"blank at the year's last place", "Új", true, "200 1", "Hibás a gyártás éve adat !!!"},
        {"comma in the year", "Új", true, "20,01", "Hibás a gyártás éve adat !!!"},
        {"digit past the year's four places", "Új", true, "20011", "Hibás a gyártás éve adat !!!"},
        {"stored name with blanks around", "  alaplap ", true, "",
         "Már szerepel ilyen nevű hardver elem az adatállományban !!!"},
        {"name movement items carry", " Régi elem", true, "2001",
         "A név nem használható, mert ilyen nevű hardver elemnek raktári mozgás tételei vannak !!!"},
    };
    // An index other than MEGNEV is chosen so that a duplicate search which switched the index and
    // left it there would show up in the check after the save.
    elementsTable().setIndexName("GYARTO");
    for (const AddRefusal& c : cases) {
        SCOPED_TRACE(c.what);
        auto& form = showForm<masterdata::RecordAddForm>(q(ElementAdd));
        choose(form, "DBLookupComboBox5", q("Méret"));
        type(form, "Edit9", q("4 GB"));
        click(form, "SpeedButton3");
        // "  alaplap " has to match the stored "Alaplap", so the duplicate check must ignore outer
        // blanks and letter case. " Régi elem" must likewise match the movement item's name.
        type(form, "Edit2", q(c.name));
        if (c.chooseType) choose(form, "DBLookupComboBox1", q("Memória"));
        type(form, "MaskEdit1", q(c.year));
        testsupport::press(form, "BitBtn2");
        EXPECT_EQ(lastMessage(), q(c.message));
        // The one record is the "Alaplap" stored at the start; an add that slipped through would
        // make it 2.
        EXPECT_EQ(elementsTable().recordCount(), 1u);
        EXPECT_EQ(table("tbl_Hardver_elem_tet_tmp").recordCount(), 1u)
            << "the staged row waits for the next try";
        EXPECT_EQ(elementsTable().indexName(), "GYARTO");
        form.reject();
    }
}

// Two characteristics are staged first, one with blanks around its value and one without a value,
// and the element itself is saved afterwards. The save has to move both rows into the stored table
// under the trimmed name.
TEST_F(ElementRecords, AddStoresTheTrimmedElementWithItsStagedCharacteristicsAndZeroStock) {
    elementsTable().setIndexName("GYARTO");
    auto& form = showForm<masterdata::RecordAddForm>(q(ElementAdd));
    for (const char* stock : {"Edit4", "Edit5", "Edit6", "Edit8"})
        EXPECT_EQ(testsupport::child<QLineEdit>(form, stock)->text(), "0") << stock;
    choose(form, "DBLookupComboBox5", q("Méret"));
    type(form, "Edit9", q(" 8 GB "));
    click(form, "SpeedButton3");
    // Edit9 is not touched again before the second click. The question that follows shows that
    // staging the first row emptied it.
    choose(form, "DBLookupComboBox5", q("Méret"));
    // The answer is queued before the click because the question is raised and answered while the
    // click is being handled.
    fakeServices().answer({ui::Button::Yes});
    click(form, "SpeedButton3"); // no value: stored after the question
    EXPECT_EQ(lastMessage(), q("A jellemzőhöz nincs érték megadva ! Biztosan tároljuk ?"));
    type(form, "Edit2", q("  DDR4 modul  "));
    choose(form, "DBLookupComboBox1", q("Memória"));
    testsupport::press(form, "BitBtn2");

    ASSERT_EQ(elementsTable().recordCount(), 1u);
    EXPECT_EQ(elementsTable().indexName(), "GYARTO");
    elementsTable().first();
    EXPECT_EQ(elementsTable().asString("MEGNEV"), "DDR4 modul");
    EXPECT_TRUE(elementsTable().isBlank("GYARTEV")) << "no year typed, none stored";
    for (const char* zero : {"BAR", "AKTK", "KERT", "RTTSZ"})
        EXPECT_EQ(elementsTable().asFloat(zero), 0) << zero;
    // Unlike the four number fields above, which are stored as 0, this one gets no default.
    EXPECT_TRUE(elementsTable().isBlank("KERTDAT"));
    // Both staged rows count, including the one stored without a value. The next check finds one
    // row because " 8 GB " was trimmed to "8 GB".
    EXPECT_EQ(rows("tbl_Hardver_elem_tet", "MEGNEV", "DDR4 modul"), 2);
    EXPECT_EQ(rows("tbl_Hardver_elem_tet", "ERT", "8 GB"), 1);
    // Success empties the staging table, whereas the refusals above leave the row in it.
    EXPECT_EQ(table("tbl_Hardver_elem_tet_tmp").recordCount(), 0u);
    EXPECT_TRUE(testsupport::child<QLineEdit>(form, "Edit2")->text().isEmpty());
    form.reject();
}

// --- Rename -------------------------------------------------------------------------------------------

struct RenameRefusal {
    const char* what;
    const char* element;
    // Typed untrimmed, so the cases also show which comparisons are made on the trimmed text.
    const char* typed;
    const char* message;
};

TEST_F(ElementRecords, RenameRefusalsChangeNothingAndPutTheIndexBack) {
    addElement("Alaplap");
    addElement("Processzor");
    addElement("Tápegység");
    // The item is marked as reversed, yet it still blocks the rename of its element.
    addRow("tbl_Rakt_mozg", {{"MEGN", "Processzor"}, {"TTSZ", "1"}, {"BEVBIZ", "B-1"}, {"STORNO", "T"}});
    addRow("tbl_Rakt_mozg", {{"MEGN", "Régi elem"}, {"TTSZ", "1"}, {"KIVBIZ", "K-1"}});
    const RenameRefusal cases[] = {
        {"blank name", "Alaplap", "   ", "Hardver elem nevének megadása kötelező !!!"},
        {"element with a reversed item", "Processzor", "CPU",
         "A név módosítása nem hajtható végre, mert a hardver elemnek van raktári mozgás tétele !!!"},
        {"name movement items carry", "Alaplap", " Régi elem ",
         "A név nem használható, mert ilyen nevű hardver elemnek raktári mozgás tételei vannak !!!"},
        {"unchanged name", "Alaplap", "Alaplap ",
         "Már szerepel ilyen megnevezésű hardver elem az adatállományban !!!"},
        {"another element's name", "Alaplap", " tápegység",
         "Már szerepel ilyen megnevezésű hardver elem az adatállományban !!!"},
    };
    for (const RenameRefusal& c : cases) {
        SCOPED_TRACE(c.what);
        // The order matters: goToElement switches to MEGNEV, so GYARTO is set after it. Swapped,
        // the index check below would compare against the wrong starting point.
        goToElement(c.element);
        elementsTable().setIndexName("GYARTO");
        auto& dialog = showForm<masterdata::KeyRenameDialog>(q(ElementRename));
        // "Alaplap " is trimmed to the element's own name and is refused as already stored, so a
        // rename to the same name is not passed over silently. " tápegység" meets "Tápegység"
        // despite the blank and the small letter.
        type(dialog, "Edit1", q(c.typed));
        testsupport::press(dialog, "BitBtn2");
        EXPECT_EQ(lastMessage(), q(c.message));
        EXPECT_EQ(elementsTable().indexName(), "GYARTO");
        // However the duplicate is looked for, the shared cursor must end on the element it
        // started from.
        EXPECT_EQ(elementsTable().asString("MEGNEV"), c.element) << "the element stays current";
        dialog.reject();
    }
    // Four of the cases tried to rename "Alaplap" and one "Processzor", and each name is still
    // there exactly once.
    EXPECT_EQ(rows("tbl_Hardver_elem", "MEGNEV", "Alaplap"), 1);
    EXPECT_EQ(rows("tbl_Hardver_elem", "MEGNEV", "Processzor"), 1);
}

TEST_F(ElementRecords, RenameCarriesTheTrimmedNameToCharacteristicsAndSoftware) {
    addElement("Alaplap");
    addElement("Hálókártya");
    // Three rows share the old name, because changing the field a table is linked or ordered by
    // can move a row away from the cursor. An update that stops after its first row would leave
    // some of them behind.
    for (const char* v : {"ATX", "4 slot", "2 port"})
        addRow("tbl_Hardver_elem_tet", {{"MEGNEV", "Alaplap"}, {"TIP", "Méret"}, {"ERT", v}});
    // The second element's characteristic and software row serve as a control: the rename must not
    // touch them.
    addRow("tbl_Hardver_elem_tet", {{"MEGNEV", "Hálókártya"}, {"TIP", "Méret"}, {"ERT", "PCI"}});
    addRow("tbl_Szoftver_elem", {{"SZVSORSZ", "7"}, {"ELEMMEGN", "Alaplap"}});
    addRow("tbl_Szoftver_elem", {{"SZVSORSZ", "8"}, {"ELEMMEGN", "Hálókártya"}});
    goToElement("Alaplap");
    elementsTable().setIndexName("");

    auto& dialog = showForm<masterdata::KeyRenameDialog>(q(ElementRename));
    EXPECT_EQ(testsupport::child<QLineEdit>(dialog, "Edit1")->text(), "Alaplap");
    type(dialog, "Edit1", q("  Főalaplap "));
    testsupport::press(dialog, "BitBtn2");

    EXPECT_EQ(elementsTable().asString("MEGNEV"), "Főalaplap") << "the element stays current";
    EXPECT_EQ(elementsTable().indexName(), "");
    EXPECT_EQ(rows("tbl_Hardver_elem_tet", "MEGNEV", "Főalaplap"), 3);
    EXPECT_EQ(rows("tbl_Hardver_elem_tet", "MEGNEV", "Alaplap"), 0);
    EXPECT_EQ(rows("tbl_Hardver_elem_tet", "MEGNEV", "Hálókártya"), 1);
    // The table holds four rows in all, three of the renamed element and one of the other. The
    // shared detail cursor counts 3 because it is limited to the current element, now under its
    // new name.
    EXPECT_EQ(table("tbl_Hardver_elem_tet").recordCount(), 3u) << "the detail follows the renamed element";
    EXPECT_EQ(rows("tbl_Szoftver_elem", "ELEMMEGN", "Főalaplap"), 1);
    EXPECT_EQ(rows("tbl_Szoftver_elem", "ELEMMEGN", "Hálókártya"), 1);

    // The dialog stays open after a successful rename. The button puts back the text the dialog
    // opened with, not the name just stored.
    testsupport::press(dialog, "BitBtn3");
    EXPECT_EQ(testsupport::child<QLineEdit>(dialog, "Edit1")->text(), "Alaplap")
        << "Elvet brings the opening name";
    dialog.reject();
}

// --- Delete -------------------------------------------------------------------------------------------

struct DeleteCase {
    const char* what;
    // Extra fields appended to the element's name and type; empty when the case needs no stock.
    testsupport::FieldValues element;
    bool movementItem;
    bool refused;
};

// The stock values 2.5 and -1 are both refused, so what counts is that the stock differs from
// zero, not that it is positive. A movement item alone is enough as well.
TEST_F(ElementRecords, DeleteIsRefusedBeforeItsQuestionWhileTheElementHasStockOrItems) {
    const DeleteCase cases[] = {
        {"stock, no item", {{"AKTK", "2.5"}}, false, true},
        {"an item, no stock", {}, true, true},
        {"negative stock", {{"AKTK", "-1"}}, false, true},
        {"neither", {}, false, false},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::FieldValues v = {{"MEGNEV", "Elem"}, {"ELEMTIP", "Memória"}};
        v.insert(v.end(), c.element.begin(), c.element.end());
        addRecord(elementsTable(), v);
        // Every case has one characteristic, which shows whether the delete carried over to the
        // detail rows: 1 is left after a refusal, 0 after a delete.
        addRow("tbl_Hardver_elem_tet", {{"MEGNEV", "Elem"}, {"TIP", "Méret"}, {"ERT", "1"}});
        if (c.movementItem) addRow("tbl_Rakt_mozg", {{"MEGN", "Elem"}, {"TTSZ", "1"}, {"BEVBIZ", "B-1"}});
        goToElement("Elem");
        fakeServices().messages.clear();
        // Yes is queued for the refused cases too. If a question were asked there by mistake, the
        // delete would go ahead and the row counts would reveal it.
        fakeServices().answer({ui::Button::Yes});

        auto& form = showForm<masterdata::RecordDeleteForm>(q(ElementDelete));
        // The form is moved off its first page so that the return to page 0 after the delete can
        // be seen.
        form.tabs()->setCurrentIndex(1); // the photo
        testsupport::press(form, "BitBtn2");
        if (c.refused) {
            ASSERT_EQ(fakeServices().messages.size(), 1u) << "no question is asked";
            EXPECT_EQ(lastMessage(),
                      q("A törlés nem hajtható végre, mert a hardver elemnek van raktári mozgás "
                        "tétele vagy készlete !!!"));
            EXPECT_EQ(rows("tbl_Hardver_elem", "MEGNEV", "Elem"), 1);
            EXPECT_EQ(rows("tbl_Hardver_elem_tet", "MEGNEV", "Elem"), 1);
        } else {
            EXPECT_EQ(lastMessage(), q("Biztosan törürljük a hardver elem adatait ?"));
            EXPECT_EQ(rows("tbl_Hardver_elem", "MEGNEV", "Elem"), 0);
            EXPECT_EQ(rows("tbl_Hardver_elem_tet", "MEGNEV", "Elem"), 0);
            EXPECT_EQ(form.tabs()->currentIndex(), 0) << "the first page again";
        }
        form.reject();
        // A refused case leaves its Yes unused, and it must not answer a question in the next
        // case.
        fakeServices().answers.clear();
        // A clean slate for the next case.
        for (const char* t : {"tbl_Hardver_elem", "tbl_Hardver_elem_tet", "tbl_Rakt_mozg"}) {
            const std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(table(t));
            own->setMasterSource(nullptr);
            own->setFiltered(false);
            // The first row is removed until none is left, so the loop does not depend on where
            // the cursor stands after a removal.
            while (!own->isEmpty()) {
                own->first();
                own->remove();
            }
        }
        // The rows were removed through other cursors, so the shared element table's listeners are
        // told to refresh before the next case.
        ui::TableEvents::of(elementsTable()).refresh();
    }
}

} // namespace
