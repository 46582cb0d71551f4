// The record add forms of manufacturers, suppliers, users and directory entries, over a real data
// module: required inputs, check digits, duplicate refusal, a failed duplicate search, the count
// label and the reset after a save, postal-code completion and the directory type editor button.
#include "masterdata/record_members.h"

#include "dbase/table.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/modal_driver.h"
#include "tests/support/typing.h"
#include "ui/enter_to_next.h"
#include "ui/focus_chain.h"
#include "ui/form_host.h"
#include "ui/table_events.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using masterdata::RecordAddForm;
using testsupport::addRecord;
using testsupport::child;
using testsupport::fakeServices;
using testsupport::press;
using testsupport::q;

namespace {

// Runs the add forms through typing, focus moves and button presses, and checks the messages
// shown, the count label and what lands in the table. SetUp opens the tables, stores some records
// and creates the forms; a test then shows a form, fills inputs through enter and presses BitBtn2
// to store, BitBtn3 to clear or BitBtn1 to leave. The table's cursor, index and filter and the
// fake services' message list carry over from step to step, so the list has to be emptied and the
// record count read before the press that is judged. One long test walks the four forms by rows of
// expectations; the later ones take up single rules.
class RecordAddForms : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        // One stored record in each table, so that a count is not trivially zero.
        addRecord(table("tbl_T_Gyarto"), {{"GYART", "Meglévő Kft."}});
        addRecord(table("tbl_T_Szall"), {{"SZALL", "Meglévő Kft."}});
        addRecord(table("tbl_T_Felhaszn"), {{"NEV", "Meglévő Kft."}, {"BEOSZT", "igazgató"}});
        addRecord(table("tbl_Cimtar"), {{"NEV", "Meglévő Kft."}});
        // These two make up the type list that the directory form's lookup offers.
        addRecord(table("tbl_T_Ctip"), {{"CIMTTIP", "Partner"}});
        addRecord(table("tbl_T_Ctip"), {{"CIMTTIP", "Hatóság"}});
        masterdata::createRecordAddForms(openFormHost(true));
    }
    void TearDown() override {
        extra_.clear();
        DataModuleTest::TearDown();
    }

    RecordAddForm& show(const QString& name) {
        RecordAddForm& form = showForm<RecordAddForm>(name);
        // Qt gives no focus events to a window that is not active, and the postal-code completion
        // depends on an input losing the focus.
        testsupport::activate(&form);
        return form;
    }

    // Types into an input as the user does: a line edit (masked ones from their first position),
    // an editable combo, a memo; a lookup gets the listed entry chosen.
    static void enter(RecordAddForm& form, const QString& input, const QString& text) {
        QWidget* w = form.input(input);
        // A failed ASSERT ends only this helper; the calling test goes on with its next step.
        ASSERT_NE(w, nullptr) << input.toStdString();
        // Moves the focus as the Tab key would, so the input left behind gets a real focus-out and
        // does whatever it does then.
        w->setFocus(Qt::TabFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->clear();
            // A masked edit keeps its literals after clear. From position 0 the typed digits fill
            // the blanks and step over the dashes, so 12345676102 shows as 12345676-1-02.
            e->setCursorPosition(0);
            testsupport::typeText(e, text);
        } else if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable()) {
            // Only an editable combo takes keystrokes, hence the test for it ahead of the plain
            // list below.
            c->clearEditText();
            testsupport::typeText(c, text);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            // findText gives -1 for a missing entry; without the check, setCurrentIndex(-1) would
            // quietly clear the choice.
            const int i = c->findText(text);
            ASSERT_GE(i, 0) << text.toStdString() << " is not listed in " << input.toStdString();
            c->setCurrentIndex(i);
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            m->clear();
            m->insertPlainText(text);
        }
    }

    static bool isEmptyInput(QWidget* w) {
        // The dashes of a masked edit stay on show when nothing is typed, so it counts as empty
        // when it shows no digit.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->inputMask().isEmpty()
                       ? e->text().isEmpty()
                       : !e->displayText().contains(QRegularExpression(QStringLiteral("[0-9]")));
        // Both parts are needed: text typed into an editable combo can stand there while no entry
        // is chosen and the index is -1.
        if (auto* c = qobject_cast<QComboBox*>(w))
            return c->currentIndex() == -1 && c->currentText().isEmpty();
        if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText().isEmpty();
        // An unknown kind of widget counts as filled, so a new kind of input fails the emptiness
        // checks until it is handled here.
        return false;
    }

    std::vector<std::unique_ptr<QObject>> extra_;
};

// How one input is filled and what its field must hold afterwards. The two differ for masks, where
// the literals are added, and for memos, where the line ends change.
struct Typed {
    const char* input;
    const char* text;   // as typed
    const char* field;  // "" : not stored directly
    const char* stored; // the field afterwards (memo: memo text)
};

struct Required {
    const char* input;
    const char* message;
    const char* caption;
};

// One row describes a whole form, so the long test branches on these values and needs no form
// names of its own.
struct AddMember {
    const char* form;
    const char* formClass;
    const char* caption;
    const char* table;
    const char* nameField;
    const char* nameIndex; // "": no duplicate check
    // In the order in which the form asks for them, since a refusal names the first one left
    // blank.
    std::vector<Required> required;
    const char* duplicateMessage;
    const char* duplicateCaption;
    const char* resetCaption;
    // True for the forms whose button reads "Elvet", false for the one with "Alaphelyzet".
    bool resetRefreshesCount;
    // The first entry must be the name: the test types it as the name input and expects its stored
    // text in nameField.
    std::vector<Typed> inputs; // every input of the member, in tab order
};

const char* const kMemoTyped = "első sor\nmásodik sor";
// Each line comes back ended by CR LF, the last one included, though the typed text has a single
// LF between the two.
const char* const kMemoStored = "első sor\r\nmásodik sor\r\n";

// The address inputs that manufacturers and suppliers share, after their own.
std::vector<Typed> withPartnerAddress(std::vector<Typed> own) {
    // "1234" and "Sehol" match no postal-code entry, so the completion changes nothing and the
    // address inputs can be expected back as typed.
    own.insert(own.end(), {{"Edit4", "1234", "IRSZAM", "1234"},
                           {"Edit5", "Sehol", "TELEP", "Sehol"},
                           {"Edit6", "Fő utca", "UTCA", "Fő utca"},
                           {"Edit7", "12/a", "HAZSZ", "12/a"},
                           {"Edit8", "(1) - 123", "TEL", "(1) - 123"},
                           {"Edit9", "(1) - 456", "FAX", "(1) - 456"},
                           {"Edit10", "info@arvizturo.hu", "EMAIL", "info@arvizturo.hu"},
                           {"Edit11", "www.arvizturo.hu", "WWW", "www.arvizturo.hu"},
                           {"Edit12", "Kovács Éva", "UINT", "Kovács Éva"},
                           {"Edit13", "egy", "EA", "egy"},
                           {"Edit14", "kettő", "EB", "kettő"},
                           {"Edit15", "három", "EC", "három"},
                           {"Memo1", kMemoTyped, "MEGJ", kMemoStored}});
    return own;
}

// Users are the odd row out: two required inputs, no name index and so no duplicate texts. The
// directory row puts its own title on its messages, and its reset leaves the count label alone. In
// the supplier row sixteen account digits leave the third group blank, and the stored text ends
// with the dash before it.
std::vector<AddMember> addMembers() {
    return {
        {"Form15",
         "TForm15",
         "Gyártó adatok felvétele:",
         "tbl_T_Gyarto",
         "GYART",
         "GYART",
         {{"Edit1", "Gyártó nevének megadása kötelező !!!", "Figyelem:"}},
         "Már szerepel ilyen nevű gyártó az adatbázisban !!!",
         "Hiba történt:",
         "Elvet",
         true,
         withPartnerAddress({{"Edit1", "Árvíztűrő Zrt.", "GYART", "Árvíztűrő Zrt."},
                             {"ComboBox1", "HW/SW", "HWSW", "HW/SW"},
                             {"DBLookupComboBox1", "Magyarország", "ORSZ", "Magyarország"},
                             {"Edit3", "Wien, Ring 1", "KCIM", "Wien, Ring 1"}})},
        {"Form19",
         "TForm19",
         "Szállító adatok felvétele:",
         "tbl_T_Szall",
         "SZALL",
         "SZALL",
         {{"Edit1", "Szállító nevének megadása kötelező !!!", "Figyelem:"}},
         "Már szerepel ilyen nevű szállító az adatbázisban !!!",
         "Hiba történt:",
         "Elvet",
         true,
         withPartnerAddress({{"Edit1", "Árvíztűrő Zrt.", "SZALL", "Árvíztűrő Zrt."},
                             {"ComboBox1", "SW", "HWSW", "SW"},
                             {"DBLookupComboBox1", "Ausztria", "ORSZ", "Ausztria"},
                             {"MaskEdit1", "12345676102", "ADOSZ", "12345676-1-02"},
                             {"Edit2", "HU12345676", "EUADOSZ", "HU12345676"},
                             {"MaskEdit2", "1234567623456787", "BSZLA", "12345676-23456787-"},
                             {"Edit16", "Wien, Ring 1", "KCIM", "Wien, Ring 1"}})},
        {"Form12",
         "TForm12",
         "Felhasználók adatainak felvétele:",
         "tbl_T_Felhaszn",
         "NEV",
         "",
         {{"Edit1", "A felhasználó nevének megadása kötelező !!!", "Figyelem:"},
          {"Edit2", "A felhasználó beosztásának megadása kötelező !!!", "Figyelem:"}},
         "",
         "",
         "Elvet",
         true,
         {{"Edit1", "Árvíztűrő Zrt.", "NEV", "Árvíztűrő Zrt."},
          {"Edit2", "rendszergazda", "BEOSZT", "rendszergazda"},
          {"Edit3", "06-1-123", "TEL", "06-1-123"},
          {"Edit4", "eva@ceg.hu", "EMAIL", "eva@ceg.hu"},
          {"Edit5", "egy", "EA", "egy"},
          {"Edit6", "kettő", "EB", "kettő"},
          {"Edit7", "három", "EC", "három"}}},
        {"Form185",
         "TForm185",
         "Címtár adatok felvétele:",
         "tbl_Cimtar",
         "NEV",
         "NEV",
         {{"Edit1", "Név megadása kötelező !!!", "Címtár adatok felvétele:"}},
         "Már szerepel ilyen nevű címtár adat az adatbázisban !!!",
         "Címtár adatok felvétele:",
         "Alaphelyzet",
         false,
         {{"Edit1", "Árvíztűrő Zrt.", "NEV", "Árvíztűrő Zrt."},
          {"DBLookupComboBox1", "Hatóság", "TIP", "Hatóság"},
          {"Edit2", "1234", "IRSZ", "1234"},
          {"Edit3", "Sehol", "TELEP", "Sehol"},
          {"Edit4", "Fő utca", "UTCA", "Fő utca"},
          {"Edit5", "12/a", "HAZSZ", "12/a"},
          {"Edit6", "(1) - 123", "TEL", "(1) - 123"},
          {"Edit7", "(1) - 456", "FAX", "(1) - 456"},
          {"Edit8", "info@arvizturo.hu", "EMAIL", "info@arvizturo.hu"},
          {"Edit9", "www.arvizturo.hu", "WWW", "www.arvizturo.hu"},
          {"Edit10", "egy", "EA", "egy"},
          {"Edit11", "kettő", "EB", "kettő"},
          {"Edit12", "három", "EC", "három"},
          {"Memo1", kMemoTyped, "LEIRAS", kMemoStored}}},
    };
}

TEST_F(RecordAddForms, EveryMemberChecksRefusesStoresAndResets) {
    for (const AddMember& m : addMembers()) {
        SCOPED_TRACE(m.form);
        fakeServices().reset();
        dbase::Table& t = table(m.table);
        RecordAddForm& form = show(q(m.form));
        // Read right after the show, when the label must agree with the table: 1, from the record
        // that SetUp stored.
        const std::uint32_t before = t.recordCount();

        // Layout: caption, class, inputs in tab order with their labels, required colour, Enter.
        EXPECT_EQ(form.windowTitle(), q(m.caption));
        EXPECT_EQ(form.formClass(), q(m.formClass));
        EXPECT_EQ(form.countLabel()->text(), QString::number(before));
        // Stops here when the lengths differ, as the loop below uses one index for both lists.
        ASSERT_EQ(form.descriptor().inputs.size(), m.inputs.size());
        for (std::size_t i = 0; i < m.inputs.size(); ++i) {
            SCOPED_TRACE(m.inputs[i].input);
            QWidget* w = form.input(q(m.inputs[i].input));
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(form.descriptor().inputs[i].name, q(m.inputs[i].input)) << "tab order";
            // The last input has no successor in the row, so where Tab leads from it is not
            // checked.
            if (i + 1 < m.inputs.size()) {
                EXPECT_EQ(ui::nextTabStop(w), form.input(q(m.inputs[i + 1].input)));
            }
            bool required = false;
            for (const Required& r : m.required)
                required = required || q(r.input) == q(m.inputs[i].input);
            EXPECT_EQ(masterdata::isMarkedRequired(w), required);
            // A memo keeps Enter for its line breaks; the other inputs move on with it.
            EXPECT_EQ(ui::hasEnterToNext(w), qobject_cast<QPlainTextEdit*>(w) == nullptr);
            EXPECT_TRUE(isEmptyInput(w));
        }
        EXPECT_EQ(child<QPushButton>(form, QStringLiteral("BitBtn3"))->text(), q(m.resetCaption));

        // Required inputs in order: each refusal names the first one left blank (blanks only).
        for (std::size_t r = 0; r < m.required.size(); ++r) {
            // In round r the required inputs before r are filled and the rest hold three blanks.
            // For users, round 0 must name Edit1, and round 1, with "Valaki" as the name, must
            // name Edit2.
            for (std::size_t k = 0; k < m.required.size(); ++k)
                enter(form, q(m.required[k].input), k < r ? QStringLiteral("Valaki") : QStringLiteral("   "));
            press(form, "BitBtn2");
            // Messages pile up over the rounds, so the last one is looked at and not their number.
            ASSERT_NE(fakeServices().lastMessage(), nullptr);
            EXPECT_EQ(fakeServices().lastMessage()->text, q(m.required[r].message));
            EXPECT_EQ(fakeServices().lastMessage()->caption, q(m.required[r].caption));
            EXPECT_EQ(t.recordCount(), before);
            EXPECT_EQ(qobject_cast<QLineEdit*>(form.input(q(m.required[r].input)))->text(),
                      QStringLiteral("   "))
                << "the inputs keep their text";
        }

        // Every input filled: stored as typed, count label grown, inputs cleared.
        fakeServices().reset();
        for (const Typed& in : m.inputs)
            enter(form, q(in.input), q(in.text));
        press(form, "BitBtn2");
        EXPECT_TRUE(fakeServices().messages.empty())
            << fakeServices().messageTexts().join(u'|').toStdString();
        ASSERT_EQ(t.recordCount(), before + 1);
        EXPECT_EQ(form.countLabel()->text(), QString::number(before + 1));
        // The field checks below read from wherever the cursor stands, so they depend on the store
        // leaving it on the new record.
        EXPECT_EQ(t.asString(m.nameField), m.inputs.front().stored) << "the new record is current";
        if (*m.nameIndex) {
            EXPECT_EQ(t.indexName(), m.nameIndex) << "the name index stays set";
        }
        for (const Typed& in : m.inputs) {
            SCOPED_TRACE(in.input);
            const std::string stored = t.field(in.field).isMemo() ? t.memo(in.field) : t.asString(in.field);
            EXPECT_EQ(stored, in.stored);
            EXPECT_TRUE(isEmptyInput(form.input(q(in.input))));
        }

        // The same name again: refused where names are unique, stored twice for users.
        enter(form, q(m.inputs[0].input), q(m.inputs[0].text));
        // The other required inputs get text, so that a refusal can only come from the name.
        for (std::size_t k = 1; k < m.required.size(); ++k)
            enter(form, q(m.required[k].input), QStringLiteral("Valaki"));
        press(form, "BitBtn2");
        if (*m.nameIndex) {
            // The list was emptied before the first store and found empty after it, so a single
            // message belongs to this press.
            ASSERT_EQ(fakeServices().messages.size(), 1u);
            EXPECT_EQ(fakeServices().lastMessage()->text, q(m.duplicateMessage));
            EXPECT_EQ(fakeServices().lastMessage()->caption, q(m.duplicateCaption));
            EXPECT_EQ(t.recordCount(), before + 1);
            EXPECT_EQ(qobject_cast<QLineEdit*>(form.input(QStringLiteral("Edit1")))->text(),
                      q(m.inputs[0].text));
            // Leading blanks make another name: the search takes the text as typed.
            fakeServices().reset();
            enter(form, QStringLiteral("Edit1"), QStringLiteral(" ") + q(m.inputs[0].text));
            press(form, "BitBtn2");
            EXPECT_TRUE(fakeServices().messages.empty());
        } else {
            EXPECT_TRUE(fakeServices().messages.empty());
        }
        const std::uint32_t stored = t.recordCount();
        // Both branches end at the same figure: from 1 at the start the first store makes 2, and
        // the name with a leading blank, or the repeated user, makes 3.
        EXPECT_EQ(stored, before + 2);
        EXPECT_EQ(form.countLabel()->text(), QString::number(stored));

        // The reset button clears the inputs; only "Elvet" writes the count again.
        addRecord(t, {{m.nameField, "Más úton felvett"}});
        enter(form, QStringLiteral("Edit1"), QStringLiteral("félbehagyott"));
        press(form, "BitBtn3");
        EXPECT_TRUE(isEmptyInput(form.input(QStringLiteral("Edit1"))));
        EXPECT_EQ(form.countLabel()->text(), QString::number(m.resetRefreshesCount ? stored + 1 : stored));

        // "Befejezés" stores nothing; the next show starts empty.
        enter(form, QStringLiteral("Edit1"), QStringLiteral("eldobott"));
        press(form, "BitBtn1");
        EXPECT_FALSE(form.isVisible());
        // One more than stored because of the record added past the form; the abandoned text added
        // none.
        EXPECT_EQ(t.recordCount(), stored + 1);
        // The same form object comes back, so the reference taken at the top of the loop still
        // serves.
        show(q(m.form));
        EXPECT_TRUE(isEmptyInput(form.input(QStringLiteral("Edit1"))));
        // Showing writes the count anew for each form, also for the one whose reset does not.
        EXPECT_EQ(form.countLabel()->text(), QString::number(stored + 1));
        form.reject();
    }
}

// The supplier's tax number and bank account: checked in this order after the name and before the
// duplicate search; blank masks are stored empty, filled ones as the mask shows them.
TEST_F(RecordAddForms, SupplierCheckDigitsComeBeforeTheDuplicateSearch) {
    struct Case {
        const char* name;
        const char* tax; // digits typed into the mask
        const char* bank;
        const char* message; // "" : stored
        // This value and the next are compared for stored cases only; where a message is expected
        // both stay empty.
        const char* adosz;
        const char* bszla;
    };
    // The check digit of 1234567 is 6, so 12345676 passes and 12345675 fails. Eight digits of a
    // tax number or eighteen of an account leave the number incomplete and are refused, though
    // their check digits are right. In the 24-digit account the second group ends in 8, not 6, and
    // is still taken, so that group is not judged by itself.
    const Case cases[] = {
        {"Üres Bt.", "", "", "", "", ""},
        {"Rövid Bt.", "12345676102", "1234567623456787", "", "12345676-1-02", "12345676-23456787-"},
        {"Hosszú Bt.", "12345676102", "123456761234567812345674", "", "12345676-1-02",
         "12345676-12345678-12345674"},
        {"Rossz adó Bt.", "12345675102", "", "Hibás az adószám !!!", "", ""},
        {"Csonka adó Bt.", "12345676", "", "Hibás az adószám !!!", "", ""},
        {"Rossz bank Bt.", "", "1234567623456788", "Hibás a bankszámla szám !!!", "", ""},
        {"Csonka bank Bt.", "", "123456762345678712", "Hibás a bankszámla szám !!!", "", ""},
        // Both wrong: the tax number is named; a duplicate name is not even looked for.
        {"Meglévő Kft.", "12345675102", "1234567623456788", "Hibás az adószám !!!", "", ""},
    };
    dbase::Table& t = table("tbl_T_Szall");
    // One shown form serves all cases: a store clears the inputs, a refusal keeps them, and enter
    // overwrites either way. An empty text leaves its mask blank.
    RecordAddForm& form = show(QStringLiteral("Form19"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakeServices().reset();
        const std::uint32_t before = t.recordCount();
        enter(form, QStringLiteral("Edit1"), q(c.name));
        enter(form, QStringLiteral("MaskEdit1"), q(c.tax));
        enter(form, QStringLiteral("MaskEdit2"), q(c.bank));
        press(form, "BitBtn2");
        if (*c.message) {
            ASSERT_EQ(fakeServices().messages.size(), 1u);
            EXPECT_EQ(fakeServices().lastMessage()->text, q(c.message));
            EXPECT_EQ(fakeServices().lastMessage()->caption, QStringLiteral("Hiba történt:"));
            EXPECT_EQ(t.recordCount(), before);
            EXPECT_EQ(qobject_cast<QLineEdit*>(form.input(QStringLiteral("Edit1")))->text(), q(c.name));
        } else {
            EXPECT_TRUE(fakeServices().messages.empty());
            ASSERT_EQ(t.recordCount(), before + 1);
            EXPECT_EQ(t.asString("SZALL"), c.name);
            EXPECT_EQ(t.asString("ADOSZ"), c.adosz);
            EXPECT_EQ(t.asString("BSZLA"), c.bszla);
        }
    }
}

TEST_F(RecordAddForms, MasksFollowTheDigitRuleAndStartBlank) {
    RecordAddForm& form = show(QStringLiteral("Form19"));
    auto* tax = qobject_cast<QLineEdit*>(form.input(QStringLiteral("MaskEdit1")));
    auto* bank = qobject_cast<QLineEdit*>(form.input(QStringLiteral("MaskEdit2")));
    ASSERT_TRUE(tax && bank);
    // The VCL "9" (a digit that may be left blank) is Qt's "0"; the blank is a space.
    EXPECT_EQ(masterdata::qtInputMask(QStringLiteral("99999999-9-99")), QStringLiteral("00000000-0-00; "));
    EXPECT_EQ(masterdata::qtInputMask(QStringLiteral("99:99")), QStringLiteral("00:00; "));
    // Qt leaves off the part after the semicolon when it reports a mask whose blank is a space.
    EXPECT_EQ(tax->inputMask(), QStringLiteral("00000000-0-00"));
    EXPECT_EQ(bank->inputMask(), QStringLiteral("00000000-00000000-00000000"));
    EXPECT_EQ(tax->displayText(), QStringLiteral("        - -  "));
    // The dashes on show are no value: an untouched mask is stored as nothing.
    EXPECT_EQ(form.storedText(QStringLiteral("MaskEdit1")), QString());
    // Letters do not get in.
    enter(form, QStringLiteral("MaskEdit1"), QStringLiteral("1a2"));
    EXPECT_EQ(tax->displayText(), QStringLiteral("12      - -  "));
}

// Not knowing whether the name is taken must not store it: the failed search is reported under
// the member's search caption and the save stops.
TEST_F(RecordAddForms, AFailedDuplicateSearchStopsTheSave) {
    struct Case {
        const char* form;
        const char* table;
        const char* caption;
    };
    const Case cases[] = {
        {"Form15", "tbl_T_Gyarto", "Gyártó adatok keresése:"},
        {"Form19", "tbl_T_Szall", "Szállító adatok keresése:"},
        {"Form185", "tbl_Cimtar", "Címtár adatok keresése:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        fakeServices().reset();
        dbase::Table& t = table(c.table);
        RecordAddForm& form = show(q(c.form));
        // Count and index name are read while the table is still open, the one for comparison, the
        // other for setting the index again after the reopening.
        const std::uint32_t before = t.recordCount();
        const std::string index = t.indexName();
        enter(form, QStringLiteral("Edit1"), QStringLiteral("Új név"));
        t.close(); // the name index cannot be searched
        press(form, "BitBtn2");
        ASSERT_EQ(fakeServices().messages.size(), 1u)
            << fakeServices().messageTexts().join(u'|').toStdString();
        EXPECT_EQ(fakeServices().lastMessage()->text, QStringLiteral("Hiba történt !!!"));
        EXPECT_EQ(fakeServices().lastMessage()->caption, q(c.caption));
        EXPECT_EQ(qobject_cast<QLineEdit*>(form.input(QStringLiteral("Edit1")))->text(),
                  QStringLiteral("Új név"));
        t.open();
        t.setIndexName(index);
        // The table works again at this point, so the unchanged count and the missed search show
        // that nothing was stored.
        EXPECT_EQ(t.recordCount(), before);
        EXPECT_FALSE(t.findKey(dbase::KeyValue(std::string("Új név"))));
        form.reject();
    }
}

// The filter builder leaves its filter on the shared table; a name it hides is taken all the same,
// in any letter case, and the filter is still in force afterwards.
TEST_F(RecordAddForms, ANameHiddenByTheTablesFilterIsStillADuplicate) {
    struct Case {
        const char* form;
        const char* table;
        const char* field;
        const char* duplicate;
    };
    const Case cases[] = {
        {"Form15", "tbl_T_Gyarto", "GYART", "Már szerepel ilyen nevű gyártó az adatbázisban !!!"},
        {"Form19", "tbl_T_Szall", "SZALL", "Már szerepel ilyen nevű szállító az adatbázisban !!!"},
        {"Form185", "tbl_Cimtar", "NEV", "Már szerepel ilyen nevű címtár adat az adatbázisban !!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        dbase::Table& t = table(c.table);
        // Added before the filter is set. The filter lets through only "Meglévő Kft." and so hides
        // this record.
        addRecord(t, {{c.field, "Acme Kft."}});
        const std::string filter = std::string(c.field) + " = 'Meglévő Kft.'";
        t.setFilter(filter);
        t.setFiltered(true);
        // Counts past the filter: 2 here, while recordCount gives 1. A second "Acme Kft." would be
        // hidden too and would show in this count alone.
        const std::uint32_t raw = t.rawRecordCount();
        RecordAddForm& form = show(q(c.form));
        for (const char* typed : {"Acme Kft.", "ACME KFT."}) {
            SCOPED_TRACE(typed);
            fakeServices().reset();
            enter(form, QStringLiteral("Edit1"), q(typed));
            press(form, "BitBtn2");
            ASSERT_EQ(fakeServices().messages.size(), 1u)
                << fakeServices().messageTexts().join(u'|').toStdString();
            EXPECT_EQ(fakeServices().lastMessage()->text, q(c.duplicate));
            EXPECT_EQ(t.rawRecordCount(), raw) << "nothing stored";
        }
        EXPECT_TRUE(t.filtered());
        EXPECT_EQ(t.filter(), filter);
        // After the refusals the cursor must stand on the one record the filter shows, not on the
        // hidden one that the search hit.
        EXPECT_EQ(t.recordCount(), 1u);
        EXPECT_EQ(t.asString(c.field), "Meglévő Kft.");
        // A free name is stored, filter or not.
        fakeServices().reset();
        enter(form, QStringLiteral("Edit1"), QStringLiteral("Új Kft."));
        press(form, "BitBtn2");
        EXPECT_TRUE(fakeServices().messages.empty())
            << fakeServices().messageTexts().join(u'|').toStdString();
        // The new name does not pass the filter either, so it shows in the raw count, which goes
        // from 2 to 3.
        EXPECT_EQ(t.rawRecordCount(), raw + 1);
        t.setFiltered(false);
        form.reject();
    }
}

// The same with the table open and writable, where an insert would go through: only the search is
// broken (its index is missing), and still nothing is stored.
TEST_F(RecordAddForms, AMissingNameIndexStopsTheSaveOfAWritableTable) {
    // A copy of the real manufacturer definition with nothing but the index name changed. The
    // change has to come before the form is built from it.
    masterdata::RecordAddFormDef d = masterdata::manufacturerAddForm();
    d.nameIndex = "NINCS";
    // Built here without the form host; it works on the tables that SetUp opened.
    RecordAddForm form(d);
    form.show();
    dbase::Table& t = table("tbl_T_Gyarto");
    const std::uint32_t before = t.recordCount();
    enter(form, QStringLiteral("Edit1"), QStringLiteral("Új név"));
    press(form, "BitBtn2");
    ASSERT_EQ(fakeServices().messages.size(), 1u);
    EXPECT_EQ(fakeServices().lastMessage()->text, QStringLiteral("Hiba történt !!!"));
    EXPECT_EQ(fakeServices().lastMessage()->caption, QStringLiteral("Gyártó adatok keresése:"));
    EXPECT_EQ(t.recordCount(), before);
    // The stopped save must not leave an insert open on the table.
    EXPECT_EQ(t.state(), dbase::State::Browse);
}

TEST_F(RecordAddForms, PostalCodeCompletionFillsTheOtherAddressInputs) {
    struct Case {
        const char* form;
        const char* code;
        const char* settlement;
        const char* phone;
        const char* fax;
        const char* next; // an input after them to move to
    };
    // The directory form has the same address inputs under numbers lower by two.
    const Case cases[] = {
        {"Form15", "Edit4", "Edit5", "Edit8", "Edit9", "Edit12"},
        {"Form19", "Edit4", "Edit5", "Edit8", "Edit9", "Edit12"},
        {"Form185", "Edit2", "Edit3", "Edit6", "Edit7", "Edit10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        RecordAddForm& form = show(q(c.form));
        auto text = [&](const char* input) { return qobject_cast<QLineEdit*>(form.input(q(input)))->text(); };
        // The completion runs when the edited input loses the focus, so each step has to move on
        // before it looks at the other inputs.
        auto leave = [&] { form.input(q(c.next))->setFocus(Qt::TabFocusReason); };

        // The phone input gets some text first, to show that the prefix replaces what is there.
        enter(form, q(c.phone), QStringLiteral("felülíródik"));
        // This code belongs to Pécs with the area code 72, hence "(72) - " in both phone and fax.
        enter(form, q(c.code), QStringLiteral("7621"));
        leave();
        EXPECT_EQ(text(c.settlement), QStringLiteral("Pécs"));
        EXPECT_EQ(text(c.phone), QStringLiteral("(72) - "));
        EXPECT_EQ(text(c.fax), QStringLiteral("(72) - "));

        // A settlement with several codes: the first in the settlement order; typed in lower case.
        enter(form, q(c.settlement), QStringLiteral("szeged"));
        leave();
        EXPECT_EQ(text(c.code), QStringLiteral("6700"));
        EXPECT_EQ(text(c.phone), QStringLiteral("(62) - "));

        // A miss changes nothing.
        enter(form, q(c.code), QStringLiteral("0000"));
        leave();
        EXPECT_EQ(text(c.settlement), QStringLiteral("szeged"));
        EXPECT_EQ(text(c.phone), QStringLiteral("(62) - "));
        EXPECT_TRUE(fakeServices().messages.empty());
        form.reject();
    }
}

// "K" shows the directory type editor; on return the type list shows what it holds now, and the
// type already chosen stays chosen.
TEST_F(RecordAddForms, DirectoryTypeButtonOpensTheTypeEditorAndReadsTheListAgain) {
    auto* editor = new QDialog;
    // A plain dialog takes the editor's place under its form name; the host owns it from here on.
    host->add(QStringLiteral("Form186"), std::unique_ptr<QDialog>(editor));
    auto* form = host->form<RecordAddForm>(QStringLiteral("Form185"));
    ASSERT_NE(form, nullptr);
    form->show(); // shown by hand, so that the editor can be shown modally from it
    testsupport::activate(form);
    auto* types = qobject_cast<QComboBox*>(form->input(QStringLiteral("DBLookupComboBox1")));
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->count(), 2);
    // Chosen before the list is read again, so that there is a choice that could get lost.
    enter(*form, QStringLiteral("DBLookupComboBox1"), QStringLiteral("Partner"));

    auto* k = child<QToolButton>(*form, QStringLiteral("SpeedButton1"));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->text(), QStringLiteral("K"));
    EXPECT_EQ(k->toolTip(), QStringLiteral("Karbantartás"));
    EXPECT_EQ(k->statusTip(), QStringLiteral("Címtár típusok karbantartása !"));
    // The click must not return before the editor is closed, because the list is read again after
    // that and checked right below.
    host->setBlocking(true);
    // Has to exist before the click, which blocks while the editor is open. Meanwhile the driver
    // runs the callback, which adds the third type.
    testsupport::ModalDriver driver(QStringLiteral("Form186"), [&](QWidget*) {
        addRecord(table("tbl_T_Ctip"), {{"CIMTTIP", "Beszállító"}});
    });
    k->click();
    EXPECT_EQ(driver.runs(), 1);
    EXPECT_EQ(types->count(), 3);
    EXPECT_GE(types->findText(QStringLiteral("Beszállító")), 0);
    // Compared by text, because a new entry in the list can shift the position of the old one.
    EXPECT_EQ(types->currentText(), QStringLiteral("Partner"));
    form->reject();
}

TEST_F(RecordAddForms, LabelsAreTheInputsBuddiesAndButtonsCarryTheirHints) {
    RecordAddForm& form = show(QStringLiteral("Form15"));
    for (const masterdata::AddInput& in : form.descriptor().inputs) {
        bool found = false;
        // Goes by the buddy link and not by label names. An input without a label leaves found
        // false and is named in the failure.
        for (QLabel* l : form.findChildren<QLabel*>())
            if (l->buddy() == form.input(in.name)) found = l->text() == in.label;
        EXPECT_TRUE(found) << in.name.toStdString();
    }
    const std::map<QString, QString> hints = {
        {QStringLiteral("BitBtn2"), QStringLiteral("Megadott adatok tárolása !")},
        {QStringLiteral("BitBtn3"), QStringLiteral("Megadott adatok elvetése !")},
        {QStringLiteral("BitBtn1"), QStringLiteral("Befejezés !")}};
    for (const auto& [name, hint] : hints)
        EXPECT_EQ(child<QPushButton>(form, name)->toolTip(), hint) << name.toStdString();
    EXPECT_EQ(child<QLabel>(form, QStringLiteral("Label1"))->text(), QStringLiteral("Tárolt rekordok száma"));
    form.reject();
}

} // namespace
