// The key rename dialogs of manufacturers, suppliers and directory entries and the supplier's
// tax-number and bank-account dialogs, over a real data module.
#include "masterdata/check_digits.h"
#include "masterdata/record_members.h"
#include "masterdata/rename_delete_members.h"

#include "dbase/error.h"
#include "dbase/table.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/typing.h"
#include "ui/enter_to_next.h"
#include "ui/error_handler.h"
#include "ui/field_binding.h"
#include "ui/form_host.h"
#include "ui/table_events.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using masterdata::KeyRenameDialog;
using testsupport::addRecord;
using testsupport::fakeServices;
using testsupport::press;

namespace {

// Drives the rename and check-number dialogs as a user would and compares the message shown, the
// dialog's input and the table's current record. A test adds records, moves the table to the one
// to change and shows the dialog, which reads its text from that record; BitBtn2 stores, BitBtn3
// puts the remembered text back and BitBtn1 closes. The table cursor and the fake services'
// message list are shared by all steps, so the cursor must stand right before the show, and the
// list must be empty before a press whose messages are counted. Texts and per-form differences sit
// in rows that one test body loops over.
class KeyRename : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        masterdata::createRenameDialogs(openFormHost());
    }
    void TearDown() override {
        // Goes before the base class takes the fixture down: the edits are bound to tables, and
        // left to the destructor they would outlive that step.
        extra_.clear();
        DataModuleTest::TearDown();
    }

    // Showing a form again hands back the same dialog, so widget pointers taken at the first show
    // stay usable after the second; the check-digit test relies on it.
    KeyRenameDialog& show(const char* form) { return showForm<KeyRenameDialog>(QString::fromLatin1(form)); }

    static QPushButton* button(KeyRenameDialog& d, const char* name) {
        return testsupport::child<QPushButton>(d, name);
    }

    // A control of the modify form beneath the dialog, bound to the same table.
    QLineEdit* modifyFormEdit(dbase::Table& t, const char* field) {
        // Each edit is held by pointer, so its address stays good for the binding and the caller
        // when the vector grows.
        extra_.push_back(std::make_unique<QLineEdit>());
        ui::bind(extra_.back().get(), t, field);
        return extra_.back().get();
    }

    // Reads from the record the cursor stands on, so a comparison fails also when a dialog leaves
    // the table on another record.
    static std::string current(dbase::Table& t, const char* field) { return t.asString(field); }

    static QString text(const char* s) { return QString::fromUtf8(s); }

    std::vector<std::unique_ptr<QLineEdit>> extra_;
};

// One row per name dialog. The rows name different tables, so each turn of a loop starts with an
// empty table and can expect exact record counts.
struct NameMember {
    const char* form;
    const char* caption;
    const char* table;
    // Also the name of the index the tests set: each of the three tables has an index called like
    // its name field.
    const char* field;
    int maxLength;
    const char* required;
    const char* requiredCaption;
    const char* duplicate;
    const char* duplicateCaption;
    const char* undoText;
    const char* setHint;
    const char* errorCaption; // of "Hiba történt !!!" when the search fails
    bool remembersNewName;    // the undo button shows the new name after a rename
};

// The third row allows 40 characters instead of 25, has its own captions and undo text, and is the
// only one whose undo follows a rename.
const NameMember kNameMembers[] = {
    {"Form18", "Gyártó nevének módosítása:", "tbl_T_Gyarto", "GYART", 25,
     "Gyártó nevének megadása kötelező !!!",
     "Figyelem:", "Már szerepel ilyen nevű gyártó az adatállományban !!!", "Hiba történt:", "Elvet",
     "Kiadói név módosításának végrehajtása !", "Gyártó adat módosítás:", false},
    {"Form22", "Szállító nevének módosítása:", "tbl_T_Szall", "SZALL", 25,
     "Szállító nevének megadása kötelező !!!",
     "Figyelem:", "Már szerepel ilyen nevű szállító az adatállományban !!!", "Hiba történt:", "Elvet",
     "Kiadói név módosításának végrehajtása !", "Szállító adat módosítás:", false},
    {"Form188", " Név módosítása:", "tbl_Cimtar", "NEV", 40, "Név megadása kötelező !!!",
     "Tárolási hiba:", "Már szerepel ilyen nevű adat az adatbázisban !!!", "Tárolási hiba:", "Alaphelyzet",
     "Név módosítása a megadottra !", "Címtár adat módosítás:", true},
};

TEST_F(KeyRename, NameMembersRefuseBlankAndTakenNamesAndRenameTheCurrentRecord) {
    auto& fake = fakeServices();
    for (const NameMember& m : kNameMembers) {
        SCOPED_TRACE(m.form);
        fake.reset();
        dbase::Table& t = table(m.table);
        addRecord(t, {{m.field, "Alfa"}});
        addRecord(t, {{m.field, "Béta"}});
        addRecord(t, {{m.field, "Cézár"}});
        t.setIndexName(m.field);
        ASSERT_TRUE(t.findKey(std::string("Alfa")));

        KeyRenameDialog& d = show(m.form);
        EXPECT_EQ(d.windowTitle(), text(m.caption));
        QLineEdit* edit = d.findChild<QLineEdit*>(QStringLiteral("Edit1"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "Alfa");
        EXPECT_EQ(edit->maxLength(), m.maxLength);
        EXPECT_EQ(edit->accessibleName(), "Név");
        EXPECT_TRUE(ui::hasEnterToNext(edit));
        EXPECT_TRUE(masterdata::isMarkedRequired(edit));
        EXPECT_EQ(button(d, "BitBtn2")->text(), "Beállít");
        EXPECT_EQ(button(d, "BitBtn2")->toolTip(), text(m.setHint));
        EXPECT_EQ(button(d, "BitBtn3")->text(), text(m.undoText));
        EXPECT_EQ(button(d, "BitBtn1")->text(), "Befejezés");

        // Blank, unchanged, and held by another record: refused, the record stays as it was.
        for (const char* refused : {"   ", "Alfa", "Béta"}) {
            SCOPED_TRACE(refused);
            fake.reset();
            edit->setText(text(refused));
            press(d, "BitBtn2");
            ASSERT_EQ(fake.messages.size(), 1u);
            // Three blanks trim to nothing and call for the required message. "Alfa" and "Béta"
            // both count as taken, the first although it is the record's own name: an unchanged
            // name is refused, too.
            const bool blank = QString::fromUtf8(refused).trimmed().isEmpty();
            EXPECT_EQ(fake.messages[0].text, text(blank ? m.required : m.duplicate));
            EXPECT_EQ(fake.messages[0].caption, text(blank ? m.requiredCaption : m.duplicateCaption));
            EXPECT_EQ(current(t, m.field), "Alfa"); // the modify form still shows the record to rename
            EXPECT_EQ(edit->text(), text(refused));
            EXPECT_EQ(t.recordCount(), 3u);
        }

        // A change typed into the modify form and not yet posted goes along.
        fake.reset();
        QLineEdit* phone = modifyFormEdit(t, "TEL");
        testsupport::typeText(phone, QStringLiteral("06-1-234"));
        // Makes sure that typing opened an edit on the table; otherwise the rename would have no
        // pending change to carry along.
        ASSERT_TRUE(ui::TableEvents::of(t).editing());
        edit->setText(QStringLiteral("Gamma"));
        press(d, "BitBtn2");
        EXPECT_TRUE(fake.messages.empty()) << fake.messageTexts().join('\n').toStdString();
        EXPECT_EQ(t.state(), dbase::State::Browse);
        // By name the order was Alfa, Béta, Cézár and becomes Béta, Cézár, Gamma, so the record
        // moves from first to last and the cursor has to move with it.
        EXPECT_EQ(current(t, m.field), "Gamma"); // stays current at its new place
        EXPECT_EQ(current(t, "TEL"), "06-1-234");
        EXPECT_EQ(t.indexName(), m.field);
        EXPECT_EQ(t.recordCount(), 3u);
        // The old key must be gone from the index. The search for the new one then puts the cursor
        // on the renamed record for the next step.
        EXPECT_FALSE(t.findKey(std::string("Alfa")));
        ASSERT_TRUE(t.findKey(std::string("Gamma")));

        // Renaming the renamed record onto a taken name keeps it current, whatever the dialog
        // remembers.
        edit->setText(QStringLiteral("Cézár"));
        press(d, "BitBtn2");
        ASSERT_EQ(fake.messages.size(), 1u);
        EXPECT_EQ(fake.messages[0].text, text(m.duplicate));
        EXPECT_EQ(current(t, m.field), "Gamma");

        // Undo works on the input alone, which reads "Cézár" now. Two dialogs go back to "Alfa"
        // from the time of the show, Form188 to "Gamma", while the record stays "Gamma" in each
        // case.
        press(d, "BitBtn3");
        EXPECT_EQ(edit->text(), m.remembersNewName ? "Gamma" : "Alfa");
        EXPECT_EQ(current(t, m.field), "Gamma");
        EXPECT_EQ(t.state(), dbase::State::Browse);

        press(d, "BitBtn1");
        EXPECT_FALSE(d.isVisible());
    }
}

// A name hidden by the filter the filter builder left on the table is taken all the same; a name
// that differs from the record's own in letter case only is no duplicate of it, but is one of
// another record that holds it.
TEST_F(KeyRename, DuplicatesAreFoundThroughFiltersAndCaseOnlyRenamesGoThrough) {
    auto& fake = fakeServices();
    for (const NameMember& m : kNameMembers) {
        SCOPED_TRACE(m.form);
        dbase::Table& t = table(m.table);
        // Each record has its part: the first is hidden by the filter, the second is the one to
        // rename, the third is another visible record.
        addRecord(t, {{m.field, "Acme Kft."}});
        addRecord(t, {{m.field, "béta bt."}});
        addRecord(t, {{m.field, "Cézár"}});
        const std::string filter = std::string(m.field) + " <> 'Acme Kft.'";
        t.setFilter(filter);
        t.setFiltered(true);
        t.setIndexName(m.field);
        ASSERT_TRUE(t.findKey(std::string("béta bt.")));
        KeyRenameDialog& d = show(m.form);

        for (const char* refused : {"Acme Kft.", "ACME KFT.", "cézár"}) {
            SCOPED_TRACE(refused);
            fake.reset();
            d.input()->setText(text(refused));
            press(d, "BitBtn2");
            ASSERT_EQ(fake.messages.size(), 1u) << fake.messageTexts().join('\n').toStdString();
            EXPECT_EQ(fake.messages[0].text, text(m.duplicate));
            EXPECT_EQ(current(t, m.field), "béta bt.");
        }

        fake.reset();
        // Apart from letter case this is the record's own name "béta bt." and no other record
        // holds it, so the rename goes through. An exactly equal name is refused instead, as the
        // test above shows.
        d.input()->setText(QStringLiteral("Béta Bt."));
        press(d, "BitBtn2");
        EXPECT_TRUE(fake.messages.empty()) << fake.messageTexts().join('\n').toStdString();
        EXPECT_EQ(current(t, m.field), "Béta Bt.");
        // Two records through the filter and three without it: the rename has neither added nor
        // lost one.
        EXPECT_EQ(t.recordCount(), 2u);
        EXPECT_TRUE(t.filtered());
        EXPECT_EQ(t.filter(), filter);
        t.setFiltered(false);
        EXPECT_EQ(t.recordCount(), 3u);
        press(d, "BitBtn1");
    }
}

TEST_F(KeyRename, ANameIsSearchedAndStoredComposedAndAnUnstorableCharacterIsRefused) {
    auto& fake = fakeServices();
    for (const NameMember& m : kNameMembers) {
        SCOPED_TRACE(m.form);
        dbase::Table& t = table(m.table);
        addRecord(t, {{m.field, "Alfa"}});
        addRecord(t, {{m.field, "Café"}});
        t.setIndexName(m.field);
        ASSERT_TRUE(t.findKey(std::string("Alfa")));
        KeyRenameDialog& d = show(m.form);
        QLineEdit* edit = d.findChild<QLineEdit*>(QStringLiteral("Edit1"));
        ASSERT_NE(edit, nullptr);

        // "Cafe" + combining acute is the "Café" already there.
        fake.reset();
        // Five code points that read as the four letters "Café". Searched as typed they would miss
        // the stored key, and a second name looking the same would get in.
        edit->setText(QStringLiteral("Cafe\u0301"));
        press(d, "BitBtn2");
        ASSERT_EQ(fake.messages.size(), 1u);
        EXPECT_EQ(fake.messages[0].text, text(m.duplicate));

        // A letter the file cannot hold: named, nothing renamed, nothing replaced by "?".
        fake.reset();
        edit->setText(QStringLiteral("Ærø"));
        press(d, "BitBtn2");
        ASSERT_EQ(fake.messages.size(), 1u);
        EXPECT_TRUE(fake.messages[0].text.contains(QStringLiteral("„Æ”")))
            << fake.messages[0].text.toStdString();
        EXPECT_EQ(current(t, m.field), "Alfa");
        EXPECT_FALSE(t.findKey(std::string("?r?")));

        fake.reset();
        edit->setText(QStringLiteral("O\u030Brs"));
        press(d, "BitBtn2");
        EXPECT_TRUE(fake.messages.empty()) << fake.messageTexts().join('\n').toStdString();
        EXPECT_EQ(current(t, m.field), "Őrs");
        press(d, "BitBtn1");
    }
}

TEST_F(KeyRename, RenameOfADeviceManufacturerLeavesTheDevicesAlone) {
    dbase::Table& gyarto = table("tbl_T_Gyarto");
    addRecord(gyarto, {{"GYART", "Alfa"}});
    // The device record keeps the manufacturer's name as text of its own, and the rename does not
    // follow it there.
    addRecord(table("tbl_Hardver"), {{"SORSZ", "1"}, {"GYARTO", "Alfa"}});
    ASSERT_TRUE(gyarto.findKey(std::string("Alfa")));
    KeyRenameDialog& d = show("Form18");
    d.input()->setText(QStringLiteral("Omega"));
    press(d, "BitBtn2");
    EXPECT_EQ(gyarto.asString("GYART"), "Omega");
    table("tbl_Hardver").first();
    EXPECT_EQ(table("tbl_Hardver").asString("GYARTO"), "Alfa");
}

// A number of the mask whose check digit is right or wrong.
QString taxNumber(const QString& first7, bool valid) {
    // The eighth digit is worked out from the first seven: 1234567 gives 6, so the valid number is
    // 12345676-2-41.
    int cd = masterdata::checkDigit(first7);
    // One step on, with 9 wrapping to 0, gives a single digit that is certain to be wrong: 6
    // becomes 7, and the number 12345677-2-41.
    if (!valid) cd = (cd + 1) % 10;
    return first7 + QString::number(cd) + QStringLiteral("-2-41");
}

QString bankAccount(bool valid) {
    const QString a = QStringLiteral("1177300");
    const QString b = QStringLiteral("1234567");
    int cdb = masterdata::checkDigit(b);
    // Only the second group is spoiled. The first keeps its right digit, so a refusal shows that
    // the second is checked, too.
    if (!valid) cdb = (cdb + 1) % 10;
    return a + QString::number(masterdata::checkDigit(a)) + '-' + b + QString::number(cdb) +
           QStringLiteral("-        ");
}

struct CheckMember {
    const char* form;
    const char* caption;
    const char* control;
    const char* label;
    const char* field;
    QString good, bad;
    const char* invalid;
    QString blank; // what the empty mask shows
};

TEST_F(KeyRename, CheckDigitMembersStoreCheckedNumbersWithoutDuplicateSearch) {
    const CheckMember members[] = {
        {"Form23", "Szállító adószámának módosítása:", "MaskEdit1", "Adószám", "ADOSZ",
         taxNumber(QStringLiteral("1234567"), true), taxNumber(QStringLiteral("1234567"), false),
         "Hibás az adószám !!!", QStringLiteral("        - -  ")},
        {"Form24", "Szállító bankszámla számának módosítása:", "MaskEdit2", "Bankszámla szám", "BSZLA",
         bankAccount(true), bankAccount(false), "Hibás a bankszámla szám !!!",
         QStringLiteral("        -        -        ")},
    };
    // Guards the helpers: if they built numbers the checker does not take, the test stops here and
    // does not blame the dialogs.
    ASSERT_EQ(masterdata::checkTaxNumber(members[0].good), masterdata::CheckResult::Valid);
    ASSERT_EQ(masterdata::checkBankAccount(members[1].good), masterdata::CheckResult::Valid);
    auto& fake = fakeServices();
    dbase::Table& t = table("tbl_T_Szall");
    for (const CheckMember& m : members) {
        SCOPED_TRACE(m.form);
        fake.reset();
        // Both rows use the supplier table, so the form name goes into the supplier's name to keep
        // the two records apart for findKey.
        const std::string name = std::string("Szállító ") + m.form;
        addRecord(t, {{"SZALL", name}});
        addRecord(t,
                  {{"SZALL", "Másik"}, {m.field, m.good.toStdString()}}); // the same number elsewhere is fine
        ASSERT_TRUE(t.findKey(name));

        KeyRenameDialog& d = show(m.form);
        EXPECT_EQ(d.windowTitle(), text(m.caption));
        QLineEdit* edit = d.findChild<QLineEdit*>(QString::fromLatin1(m.control));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->accessibleName(), text(m.label));
        EXPECT_FALSE(ui::hasEnterToNext(edit));
        EXPECT_EQ(edit->displayText(), m.blank);

        edit->setText(m.bad);
        press(d, "BitBtn2");
        ASSERT_EQ(fake.messages.size(), 1u);
        EXPECT_EQ(fake.messages[0].text, text(m.invalid));
        EXPECT_EQ(fake.messages[0].caption, "Hiba történt:");
        EXPECT_EQ(current(t, m.field), "");

        // Stored with its literals, together with a change pending in the modify form.
        fake.reset();
        testsupport::typeText(modifyFormEdit(t, "TEL"), QStringLiteral("555"));
        edit->setText(m.good);
        press(d, "BitBtn2");
        EXPECT_TRUE(fake.messages.empty()) << fake.messageTexts().join('\n').toStdString();
        EXPECT_EQ(t.state(), dbase::State::Browse);
        // Trailing blanks go, literals stay: the bank number, whose third group is eight blanks,
        // is stored with its second dash as the last character.
        EXPECT_EQ(QString::fromStdString(current(t, m.field)), m.good.trimmed());
        EXPECT_EQ(current(t, "TEL"), "555");
        EXPECT_EQ(current(t, "SZALL"), name);

        // "Elvet" puts back what the record held at show: nothing.
        press(d, "BitBtn3");
        EXPECT_EQ(edit->displayText(), m.blank);
        EXPECT_EQ(QString::fromStdString(current(t, m.field)), m.good.trimmed());

        // A blank mask stores an empty value without any check.
        press(d, "BitBtn2");
        EXPECT_TRUE(fake.messages.empty());
        EXPECT_EQ(current(t, m.field), "");
        // Tells a blank field from one holding the mask's bare dashes. The number stored a moment
        // ago is erased this way.
        EXPECT_TRUE(t.isBlank(m.field));

        // Shown again over a stored number, the mask shows it.
        t.edit();
        t.setString(m.field, m.good.toStdString());
        t.post();
        press(d, "BitBtn1");
        show(m.form);
        EXPECT_EQ(edit->displayText(), m.good);
        press(d, "BitBtn1");
    }
}

// A search that fails must not count as "not found": the name might be taken.
TEST_F(KeyRename, DatabaseErrorDuringTheDuplicateSearchIsReportedAndStopsTheRename) {
    struct Case {
        const char* what;
        std::function<void(dbase::Table&)> breakSearch;
        std::function<void(dbase::Table&)> repair;
    };
    // Lives outside the cases because one lambda writes it and another reads it, both by
    // reference.
    int writerId = 0;
    const Case cases[] = {
        {"the pending change cannot be posted once (a locked record)",
         [&](dbase::Table& t) {
             ui::TableEvents& ev = ui::TableEvents::of(t);
             ev.edit();
             // Shared because std::function copies the lambda. It starts at 1: the first call
             // throws and takes it to 0, later calls pass.
             auto failures = std::make_shared<int>(1);
             writerId = ev.addWriter([failures] {
                 if ((*failures)-- > 0) throw dbase::Error(dbase::ErrorCode::Locked, "record locked");
             });
         },
         [&](dbase::Table& t) {
             // The writer is taken off first, then the cancel drops the edit opened above, so that
             // the next case starts with nothing pending.
             ui::TableEvents::of(t).removeWriter(writerId);
             ui::TableEvents::of(t).cancel();
         }},
        {"the table is closed", [](dbase::Table& t) { t.close(); }, [](dbase::Table& t) { t.open(); }},
    };
    auto& fake = fakeServices();
    for (const NameMember& m : kNameMembers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(m.form) + ": " + c.what);
            dbase::Table& t = table(m.table);
            // Both cases of a form run on the same table; the second finds the two records of the
            // first and must not add more.
            if (t.recordCount() == 0) {
                addRecord(t, {{m.field, "Alfa"}});
                addRecord(t, {{m.field, "Béta"}});
            }
            t.setIndexName(m.field);
            ASSERT_TRUE(t.findKey(std::string("Alfa")));
            KeyRenameDialog& d = show(m.form);
            fake.reset();
            c.breakSearch(t);
            // "Béta" is taken, so a working search would give the duplicate message; the error
            // text shows that the failure was not read as an answer.
            d.input()->setText(QStringLiteral("Béta"));
            press(d, "BitBtn2");
            ASSERT_EQ(fake.messages.size(), 1u) << fake.messageTexts().join('\n').toStdString();
            EXPECT_EQ(fake.messages[0].text, "Hiba történt !!!");
            EXPECT_EQ(fake.messages[0].caption, text(m.errorCaption));
            c.repair(t);
            t.setIndexName(m.field);
            // That the old name is still found shows the rename did not happen; renaming changes
            // no count.
            EXPECT_TRUE(t.findKey(std::string("Alfa")));
            EXPECT_EQ(t.recordCount(), 2u); // no second "Béta"
            press(d, "BitBtn1");
        }
    }
}

} // namespace
