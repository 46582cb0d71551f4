// The record modify forms of manufacturers, suppliers, directory entries (the navigator posts) and
// users ("Módosít" posts and guards the record being edited), over a real data module.
#include "masterdata/record_members.h"

#include "dbase/table.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/modal_driver.h"
#include "tests/support/typing.h"
#include "ui/enter_to_next.h"
#include "ui/focus_chain.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/navigator_bar.h"
#include "ui/read_only_look.h"
#include "ui/table_events.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using masterdata::RecordModifyForm;
using Nav = ui::NavigatorBar;
using testsupport::addRecord;
using testsupport::fakeServices;
using testsupport::q;

namespace {

// Moving and closing are both held to this one text, so the two refusals cannot drift apart in
// wording.
const QString kEditing =
    QStringLiteral("Az adatrekord szerkesztés alatt áll (előbb fejezze be azt - Módosít vagy Elvet) !!!");

// Gives each test its own opened data module with three records per master table, where first()
// lands on "Alfa" and last() on "Gamma". The tests name these records and the old street
// literally, so changing the seed data changes what they expect.
class RecordModifyForms : public testsupport::DataModuleTest {
protected:
    // The order matters: the tables are opened before records go in, the forms are made over
    // filled tables, and the signal is connected once the host exists.
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        // Three records give the middle one, "Béta", a neighbour on both sides, so every navigator
        // move from it would change the record. All share the street "régi utca", which lets a
        // test tell a changed record from an untouched one.
        for (const char* name : {"Alfa", "Béta", "Gamma"}) {
            addRecord(table("tbl_T_Gyarto"), {{"GYART", name}, {"ORSZ", "Ausztria"}, {"UTCA", "régi utca"}});
            addRecord(table("tbl_T_Szall"),
                      {{"SZALL", name}, {"ADOSZ", "12345676-1-02"}, {"UTCA", "régi utca"}});
            addRecord(table("tbl_Cimtar"), {{"NEV", name}, {"TIP", "Partner"}, {"UTCA", "régi utca"}});
            addRecord(table("tbl_T_Felhaszn"), {{"NEV", name}, {"BEOSZT", "mérnök"}, {"TEL", "111"}});
        }
        // The directory's type list starts with exactly these two entries; the lookup test counts
        // 2, adds one and then counts 3.
        addRecord(table("tbl_T_Ctip"), {{"CIMTTIP", "Partner"}});
        addRecord(table("tbl_T_Ctip"), {{"CIMTTIP", "Hatóság"}});
        // Puts every open table back on its first record, whatever position the additions left, so
        // that a form opened without further steps shows "Alfa".
        for (dbase::Table* t : dm->tables())
            if (t->active()) t->first();
        masterdata::createRecordModifyForms(openFormHost(true));
        // Stand-ins for the dialogs the speed buttons open.
        for (const char* name : {"Form18", "Form22", "Form23", "Form24", "Form188", "Form186"})
            host->add(QString::fromLatin1(name), std::make_unique<QDialog>());
        // Logs the name of each dialog the host is about to show. A speed button test can then
        // check which dialog was opened without looking into the dialog itself.
        QObject::connect(host.get(), &ui::FormHost::aboutToShow, host.get(),
                         [this](QDialog* d) { shown_ << d->objectName(); });
    }

    // Clears the log before showing, so names from an earlier form do not remain in it. The
    // activation is needed because Qt reports a focus widget only for the active window, and many
    // checks here depend on focus arriving or leaving.
    RecordModifyForm& show(const QString& name) {
        shown_.clear();
        RecordModifyForm& form = showForm<RecordModifyForm>(name);
        testsupport::activate(&form);
        return form;
    }

    // Finds a bound input by name and expects a line edit; a combo box or memo under that name
    // fails the test. ASSERT_NE cannot be used here, since it needs a function returning void, so
    // the failure is recorded and the null pointer is still returned.
    static QLineEdit* edit(RecordModifyForm& form, const char* name) {
        auto* e = qobject_cast<QLineEdit*>(form.input(q(name)));
        EXPECT_NE(e, nullptr) << name;
        return e;
    }

    // Types over the text of a bound edit as the user does.
    static void type(RecordModifyForm& form, const char* name, const QString& text) {
        testsupport::typeOver(edit(form, name), text);
    }

    // Object names in the order the dialogs were announced since the last clear.
    QStringList shown_;
};

// What a speed button must look like and do. The hint holds a short and a long text around a bar:
// the tool tip is compared with the short part and the status tip with the long one, while opens
// is the object name of the dialog expected after a click.
struct Button {
    const char* name;
    const char* caption;
    const char* hint;
    const char* opens;
};

// The expected look and behaviour of one form, written out by hand so that the form's own
// descriptor is checked against something independent of it. The pointers refer to string
// literals, so nothing here owns or frees text.
struct ModifyMember {
    const char* form;
    const char* formClass;
    const char* caption;
    const char* table;
    masterdata::ModifyVariant variant;
    // Compared index by index with the descriptor, so a swapped pair fails even if both controls
    // exist. The first entry must be the name field, because the test over tables without records
    // builds its filter from it.
    std::vector<std::pair<const char*, const char*>> controls; // control, field: every one in tab order
    // Inputs that refuse typing even when there is a record to edit. A control may also be listed
    // as required, as DBEdit1 is on three forms; it then keeps the required colour instead of the
    // read-only look.
    std::vector<const char*> readOnly;
    std::vector<const char*> required;
    // Exactly the buttons that must be visible; each one left out is checked to be hidden.
    std::vector<Nav::Button> navigator;
    const char* postHint; // "" : no post button
    const char* cancelHint;
    std::vector<Button> buttons;
};

// Builds the whole table anew on each call and returns it by value. Looping directly over the
// result is fine, as the temporary vector lives until the range-for ends.
std::vector<ModifyMember> modifyMembers() {
    using V = masterdata::ModifyVariant;
    const std::vector<Nav::Button> navPost = {Nav::First, Nav::Prior, Nav::Next,
                                              Nav::Last,  Nav::Post,  Nav::Cancel};
    // These fourteen controls end both the manufacturer and the supplier form. The directory form
    // spells out its own list because its fields differ, for example IRSZ in place of IRSZAM and
    // LEIRAS in place of MEGJ.
    const std::vector<std::pair<const char*, const char*>> address = {
        {"DBEdit2", "KCIM"},  {"DBEdit3", "IRSZAM"}, {"DBEdit4", "TELEP"}, {"DBEdit5", "UTCA"},
        {"DBEdit6", "HAZSZ"}, {"DBEdit7", "TEL"},    {"DBEdit8", "FAX"},   {"DBEdit9", "EMAIL"},
        {"DBEdit10", "WWW"},  {"DBEdit11", "UINT"},  {"DBEdit12", "EA"},   {"DBEdit13", "EB"},
        {"DBEdit14", "EC"},   {"DBMemo1", "MEGJ"}};
    // Takes the head by value and grows that copy, leaving the shared tail untouched for the next
    // form. Form17 gets 3 + 14 = 17 controls and Form21 gets 6 + 14 = 20, with the form's own
    // inputs first in tab order.
    auto with = [](std::vector<std::pair<const char*, const char*>> head,
                   const std::vector<std::pair<const char*, const char*>>& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // The first three members store through the navigator's post button. The last stores through
    // its own button, so it has no Post in its navigator list, an empty post hint and no speed
    // buttons.
    return {
        {"Form17",
         "TForm17",
         "Gyártó adatok módosítása:",
         "tbl_T_Gyarto",
         V::NavigatorPost,
         with({{"DBEdit1", "GYART"}, {"DBEdit15", "HWSW"}, {"DBLookupComboBox1", "ORSZ"}}, address),
         {"DBEdit1"},
         {"DBEdit1"},
         navPost,
         "Tárolás|Tárolás !",
         "Elvetés|Elvetés !",
         {{"SpeedButton1", "N", "Név módosítása|Gyártó nevének módosítása !", "Form18"}}},
        {"Form21",
         "TForm21",
         "Szállító adatok módosítása:",
         "tbl_T_Szall",
         V::NavigatorPost,
         with({{"DBEdit1", "SZALL"},
               {"DBEdit15", "HWSW"},
               {"DBLookupComboBox1", "ORSZ"},
               {"DBEdit16", "ADOSZ"},
               {"DBEdit17", "EUADOSZ"},
               {"DBEdit18", "BSZLA"}},
              address),
         {"DBEdit1", "DBEdit16", "DBEdit18"},
         {"DBEdit1"},
         navPost,
         "Tárolás|Tárolás !",
         "Elvetés|Elvetés !",
         {{"SpeedButton1", "N", "Név módosítása|Szállító nevének módosítása !", "Form22"},
          {"SpeedButton2", "A", "Adószám módosítása|Szállító adószámának módosítása !", "Form23"},
          {"SpeedButton3", "B", "Bankszámla szám módosítása|Szállító bankszámla számának módosítása !",
           "Form24"}}},
        {"Form187",
         "TForm187",
         "Címtár adatok módosítása:",
         "tbl_Cimtar",
         V::NavigatorPost,
         {{"DBEdit1", "NEV"},
          {"DBLookupComboBox1", "TIP"},
          {"DBEdit3", "IRSZ"},
          {"DBEdit4", "TELEP"},
          {"DBEdit5", "UTCA"},
          {"DBEdit6", "HAZSZ"},
          {"DBEdit7", "TEL"},
          {"DBEdit8", "FAX"},
          {"DBEdit9", "EMAIL"},
          {"DBEdit10", "WWW"},
          {"DBEdit11", "EA"},
          {"DBEdit12", "EB"},
          {"DBEdit13", "EC"},
          {"DBMemo1", "LEIRAS"}},
         {"DBEdit1"},
         {"DBEdit1"},
         navPost,
         "Rekord tárolása|Rekord tárolása !",
         "Elvetés|Elvetés !",
         {{"SpeedButton1", "N", "Név módosítása|Név módosítása !", "Form188"},
          {"SpeedButton2", "K", "Karbantartás|Címtár típusok karbantartása !", "Form186"}}},
        {"Form13",
         "TForm13",
         "Felhasználók adatainak módosítása:",
         "tbl_T_Felhaszn",
         V::ModifyButton,
         {{"DBEdit1", "NEV"},
          {"DBEdit2", "BEOSZT"},
          {"DBEdit3", "TEL"},
          {"DBEdit4", "EMAIL"},
          {"DBEdit5", "EA"},
          {"DBEdit6", "EB"},
          {"DBEdit7", "EC"}},
         {},
         {"DBEdit1", "DBEdit2"},
         {Nav::First, Nav::Prior, Nav::Next, Nav::Last, Nav::Cancel},
         "",
         "Elvet|Elvet !",
         {}},
    };
}

// Compares the text, not the pointers, since equal literals need not share an address. An empty
// list gives false, so a form without read-only inputs expects all of them to be editable.
bool listed(const std::vector<const char*>& names, const QString& name) {
    for (const char* n : names)
        if (q(n) == name) return true;
    return false;
}

// Typing starts in the first input that takes it, past a read-only key.
TEST_F(RecordModifyForms, TheFocusStartsInTheFirstEditableInput) {
    // Form17 and Form21 start with the read-only DBEdit1, so the focus must skip to DBEdit15, the
    // second in tab order in spite of its number. On Form187 the second input is a combo box, and
    // Form13 has no read-only input to skip.
    const std::pair<const char*, const char*> expected[] = {{"Form17", "DBEdit15"},
                                                            {"Form21", "DBEdit15"},
                                                            {"Form187", "DBLookupComboBox1"},
                                                            {"Form13", "DBEdit1"}};
    for (const auto& [formName, first] : expected) {
        SCOPED_TRACE(formName);
        RecordModifyForm& form = show(q(formName));
        EXPECT_EQ(QApplication::focusWidget(), form.input(q(first)));
        form.reject();
    }
}

// A modify form never makes a record: over a table that shows none (empty, or nothing through its
// filter) nothing can be typed or chosen, and keys change nothing; with a record again it edits.
TEST_F(RecordModifyForms, OverATableWithoutRecordsNothingCanBeTypedAndNothingIsInserted) {
    for (const ModifyMember& m : modifyMembers()) {
        // The emptied pass runs first and ends with one "Alfa" record in the table. The filtered
        // pass adds a second and then hides both, as neither name equals "Senki", so the table has
        // records but shows none.
        for (const bool emptied : {true, false}) {
            SCOPED_TRACE(std::string(m.form) + (emptied ? " empty" : " filtered to nothing"));
            dbase::Table& t = table(m.table);
            const std::string nameField = m.controls.front().second;
            if (emptied) {
                t.emptyTable();
            } else {
                addRecord(t, {{nameField, "Alfa"}});
                t.setFilter(nameField + " = 'Senki'");
                t.setFiltered(true);
            }
            // Taken before the form is shown, so a record inserted merely by opening the form
            // would be noticed as well as one inserted by a key.
            const std::uint32_t raw = t.rawRecordCount();
            RecordModifyForm& form = show(q(m.form));
            for (const auto& [name, field] : m.controls) {
                SCOPED_TRACE(name);
                QWidget* w = form.input(q(name));
                EXPECT_FALSE(ui::isEditableInput(w));
                w->setFocus(Qt::TabFocusReason);
                testsupport::typeText(w, QStringLiteral("x"));
                QTest::keyClick(w, Qt::Key_Down); // a list would choose its next entry
            }
            // A key that got through to a bound input would have left the table editing or
            // inserting; Browse shows that none did.
            EXPECT_EQ(t.state(), dbase::State::Browse);
            EXPECT_EQ(t.rawRecordCount(), raw) << "nothing inserted";
            EXPECT_FALSE(form.navigator()->button(Nav::Cancel)->isEnabled());

            // A record to change: the inputs take typing again, the key as the member says.
            if (emptied) {
                // The form stays open while the record appears, so its inputs must follow the
                // table's change rather than a state fixed when the form was shown.
                addRecord(t, {{nameField, "Alfa"}});
                t.first();
            } else {
                t.setFiltered(false);
            }
            for (const auto& [name, field] : m.controls)
                EXPECT_EQ(ui::isEditableInput(form.input(q(name))), !listed(m.readOnly, q(name))) << name;
            form.reject();
        }
    }
}

TEST_F(RecordModifyForms, EveryMemberShowsTheCurrentRecordWithItsControlsAndButtons) {
    for (const ModifyMember& m : modifyMembers()) {
        SCOPED_TRACE(m.form);
        dbase::Table& t = table(m.table);
        t.last(); // not the first, so that showing it is not the cursor's default
        RecordModifyForm& form = show(q(m.form));
        EXPECT_EQ(form.windowTitle(), q(m.caption));
        EXPECT_EQ(form.formClass(), q(m.formClass));
        EXPECT_EQ(form.descriptor().variant, m.variant);
        EXPECT_EQ(form.countLabel()->text(), QString::number(t.recordCount()));
        EXPECT_EQ(edit(form, "DBEdit1")->text(), QStringLiteral("Gamma"));

        // Must stop the test on a mismatch, since the loop below indexes the descriptor's inputs
        // by the expected list's positions.
        ASSERT_EQ(form.descriptor().inputs.size(), m.controls.size());
        for (std::size_t i = 0; i < m.controls.size(); ++i) {
            const auto& [name, field] = m.controls[i];
            SCOPED_TRACE(name);
            const masterdata::ModifyInput& in = form.descriptor().inputs[i];
            EXPECT_EQ(in.name, q(name)) << "tab order";
            EXPECT_EQ(in.field, field);
            QWidget* w = form.input(q(name));
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(masterdata::isMarkedRequired(w), listed(m.required, q(name)));
            // Enter moves on from every input except the memo, where the key has to remain free
            // for line breaks.
            EXPECT_EQ(ui::hasEnterToNext(w), qobject_cast<QPlainTextEdit*>(w) == nullptr);
            // Only line edits have a read-only flag and a text to compare with the field; combo
            // boxes and the memo pass over this block.
            if (auto* e = qobject_cast<QLineEdit*>(w)) {
                EXPECT_EQ(e->isReadOnly(), listed(m.readOnly, q(name)));
                EXPECT_EQ(e->text().toStdString(), t.asString(field));
                // Read-only shows; a required key keeps its colour.
                EXPECT_EQ(ui::looksReadOnly(e), e->isReadOnly() && !listed(m.required, q(name)));
            }
            // A label counts only if it is the input's buddy and carries the descriptor's
            // non-empty text, so a neighbouring label with the right words is not enough.
            bool labelled = false;
            for (QLabel* l : form.findChildren<QLabel*>())
                labelled = labelled || (l->buddy() == w && l->text() == in.label && !in.label.isEmpty());
            EXPECT_TRUE(labelled);
        }

        // Walks through all navigator buttons, not just the expected ones, so an extra visible
        // button fails too.
        for (int b = 0; b < Nav::ButtonCount; ++b) {
            bool wanted = false;
            for (Nav::Button v : m.navigator)
                wanted = wanted || v == Nav::Button(b);
            EXPECT_EQ(form.navigator()->button(Nav::Button(b))->isVisibleTo(&form), wanted) << b;
        }
        // The text is empty for the form without a post button, and its first character is then
        // the terminator, which skips the check.
        if (*m.postHint) {
            EXPECT_EQ(form.navigator()->button(Nav::Post)->statusTip(), ui::longHint(q(m.postHint)));
        }
        EXPECT_EQ(form.navigator()->button(Nav::Cancel)->toolTip(), ui::shortHint(q(m.cancelHint)));
        EXPECT_EQ(form.navigator()->button(Nav::Next)->toolTip(), QStringLiteral("Következő rekord"));
        EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("BitBtn2")) != nullptr,
                  m.variant == masterdata::ModifyVariant::ModifyButton);

        for (const Button& b : m.buttons) {
            SCOPED_TRACE(b.name);
            auto* button = form.findChild<QToolButton*>(q(b.name));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), q(b.caption));
            EXPECT_EQ(button->toolTip(), ui::shortHint(q(b.hint)));
            EXPECT_EQ(button->statusTip(), ui::longHint(q(b.hint)));
            // Showing the form may itself have been logged, so the log is emptied to leave only
            // what the click opens. The comparison with a one-element list then also rules out a
            // second dialog.
            shown_.clear();
            button->click();
            EXPECT_EQ(shown_, QStringList{q(b.opens)});
            host->form(q(b.opens))->reject();
        }
        form.reject();
        EXPECT_FALSE(form.isVisible());
    }
}

// Navigator-post forms: a change goes with the move to the next record, and closing leaves a
// pending change where it is.
TEST_F(RecordModifyForms, NavigatorPostFormsStoreAChangeWhenMovingOn) {
    for (const char* name : {"Form17", "Form21", "Form187"}) {
        SCOPED_TRACE(name);
        // Drops messages left from the previous form, so the later checks for an empty list speak
        // only about this one.
        fakeServices().reset();
        RecordModifyForm& form = show(q(name));
        dbase::Table& t = form.table();
        t.first();
        type(form, "DBEdit5", QStringLiteral("Új utca 5"));
        EXPECT_EQ(t.state(), dbase::State::Edit);
        // The move has to store the pending change first; success is seen in the Browse state, the
        // arrival at "Béta" and the silence of the message log.
        EXPECT_TRUE(form.navigator()->run(Nav::Next));
        EXPECT_TRUE(fakeServices().messages.empty());
        EXPECT_EQ(t.state(), dbase::State::Browse);
        EXPECT_EQ(edit(form, "DBEdit1")->text(), QStringLiteral("Béta"));
        // The neighbour still has its old street, so the new text went to the record that was left
        // and not to the one arrived at.
        EXPECT_EQ(edit(form, "DBEdit5")->text(), QStringLiteral("régi utca"));
        t.first();
        EXPECT_EQ(t.asString("UTCA"), "Új utca 5");
        EXPECT_EQ(edit(form, "DBEdit5")->text(), QStringLiteral("Új utca 5"));

        // The key cannot be typed into.
        QLineEdit* key = edit(form, "DBEdit1");
        key->setFocus();
        testsupport::typeText(key, QStringLiteral("x"));
        EXPECT_EQ(key->text(), QStringLiteral("Alfa"));
        EXPECT_EQ(t.state(), dbase::State::Browse);

        // Closing while editing is allowed and takes no action on the table.
        type(form, "DBEdit6", QStringLiteral("7"));
        form.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(t.state(), dbase::State::Edit);
        EXPECT_TRUE(fakeServices().messages.empty());
        // Closing the form left the table in edit state, so the test itself drops the pending
        // house number.
        ui::TableEvents::of(t).cancel();
    }
}

// The "Módosít" form: it posts only through its button, after its required fields, and refuses to
// move or to close (Befejezés, Esc, the title bar) while the record is being edited.
TEST_F(RecordModifyForms, ModifyButtonFormGuardsTheRecordBeingEdited) {
    RecordModifyForm& form = show(QStringLiteral("Form13"));
    dbase::Table& t = form.table();
    t.first();
    t.next(); // "Béta", with records on both sides
    auto* modify = form.findChild<QPushButton*>(QStringLiteral("BitBtn2"));
    auto* finish = form.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    ASSERT_TRUE(modify && finish);
    EXPECT_EQ(modify->text(), QStringLiteral("Módosít"));
    EXPECT_EQ(modify->toolTip(), QStringLiteral("Megadott adatok tárolása !"));
    // Reads the log afresh at each call and gives an empty text when no message has been shown, so
    // a missing message fails as a plain comparison instead of through a null pointer.
    auto last = [] { return fakeServices().lastMessage() ? fakeServices().lastMessage()->text : QString(); };

    // Nothing typed.
    modify->click();
    EXPECT_EQ(last(), QStringLiteral("Az adatrekord nem áll szerkesztés alatt !!!"));
    EXPECT_EQ(fakeServices().lastMessage()->caption, QStringLiteral("Figyelem:"));

    type(form, "DBEdit3", QStringLiteral("222"));
    ASSERT_EQ(t.state(), dbase::State::Edit);
    // From "Béta", First and Prior would lead to "Alfa", Next and Last to "Gamma". Keeping the
    // record number is therefore enough to show that each of the four moves was refused.
    const std::uint32_t rec = t.recNo();
    for (Nav::Button b : {Nav::First, Nav::Prior, Nav::Next, Nav::Last}) {
        SCOPED_TRACE(int(b));
        fakeServices().reset();
        EXPECT_FALSE(form.navigator()->run(b));
        EXPECT_EQ(last(), kEditing);
        EXPECT_EQ(fakeServices().lastMessage()->caption, QStringLiteral("Figyelem:"));
        EXPECT_EQ(t.recNo(), rec);
        EXPECT_EQ(t.state(), dbase::State::Edit);
    }

    struct Close {
        const char* how;
        std::function<void()> close;
    };
    // The three ways out reach the form by different routes: a button click, a key in the focused
    // input and a window close. The lambdas capture locals by reference and are run only inside
    // this test.
    const Close closes[] = {
        {"Befejezés", [&] { finish->click(); }},
        {"Esc", [&] { QTest::keyClick(edit(form, "DBEdit3"), Qt::Key_Escape); }},
        {"title bar", [&] { form.close(); }},
    };
    for (const Close& c : closes) {
        SCOPED_TRACE(c.how);
        fakeServices().reset();
        c.close();
        EXPECT_TRUE(form.isVisible());
        // Exactly one message per attempt, so a route that passed through the guard twice would
        // fail here.
        ASSERT_EQ(fakeServices().messages.size(), 1u);
        EXPECT_EQ(last(), kEditing);
        EXPECT_EQ(t.state(), dbase::State::Edit);
    }

    // Required fields: the change stays pending and nothing is stored.
    fakeServices().reset();
    // Empties one of the two required fields while the name stays filled; the expected message
    // names both all the same. The phone number typed earlier must survive the refusal in the
    // record buffer.
    type(form, "DBEdit2", QString());
    modify->click();
    EXPECT_EQ(last(), QStringLiteral("A Név és a Beosztás megadása kötelező !!!"));
    EXPECT_EQ(t.state(), dbase::State::Edit);
    EXPECT_EQ(t.asString("TEL"), "222") << "the typed values are in the buffer";

    type(form, "DBEdit2", QStringLiteral("főmérnök"));
    modify->click();
    EXPECT_EQ(last(), QStringLiteral("Az adatrekord módosítása megtörtént !!!"));
    // Back in Browse, the values read next are the stored record's and no longer those of a
    // pending edit.
    EXPECT_EQ(t.state(), dbase::State::Browse);
    EXPECT_EQ(t.asString("BEOSZT"), "főmérnök");
    EXPECT_EQ(t.asString("TEL"), "222");

    // Moving is free again; the navigator's "Elvet" drops a change, after which the form closes.
    EXPECT_TRUE(form.navigator()->run(Nav::Next));
    EXPECT_EQ(edit(form, "DBEdit1")->text(), QStringLiteral("Gamma"));
    // Unlike on the other forms, the name can be typed over here, so a cancelled change of it must
    // bring "Gamma" back.
    type(form, "DBEdit1", QStringLiteral("Delta"));
    fakeServices().reset();
    EXPECT_TRUE(form.navigator()->run(Nav::Cancel));
    EXPECT_TRUE(fakeServices().messages.empty());
    EXPECT_EQ(edit(form, "DBEdit1")->text(), QStringLiteral("Gamma"));
    finish->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(fakeServices().messages.empty());
    EXPECT_EQ(t.asString("NEV"), "Gamma");
}

// Leaving the postal code or the settlement writes both address fields of the current record (in
// the letters of the postal-code table); the supplier form has no completion.
TEST_F(RecordModifyForms, PostalCodeCompletionWritesTheCurrentRecord) {
    struct Case {
        const char* form;
        const char* postalField;
        bool completes;
    };
    // The same control, DBEdit3, is bound to a differently named code field on the directory form.
    // The supplier form has the same inputs but must leave the other field alone, which makes it
    // the counterexample.
    const Case cases[] = {{"Form17", "IRSZAM", true}, {"Form187", "IRSZ", true}, {"Form21", "IRSZAM", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        RecordModifyForm& form = show(q(c.form));
        dbase::Table& t = form.table();
        t.first();
        // Completion runs when an input loses the focus, so the test moves on to DBEdit9, which
        // plays no part in the address pair.
        auto leave = [&] { edit(form, "DBEdit9")->setFocus(Qt::TabFocusReason); };

        type(form, "DBEdit3", QStringLiteral("7621"));
        leave();
        EXPECT_EQ(t.state(), dbase::State::Edit);
        EXPECT_EQ(t.asString(c.postalField), "7621");
        // The seeded records have no settlement, so without completion the field stays empty after
        // a code is typed.
        EXPECT_EQ(t.asString("TELEP"), c.completes ? "Pécs" : "");
        EXPECT_EQ(edit(form, "DBEdit4")->text(), c.completes ? QStringLiteral("Pécs") : QString());

        // Now the other direction: "szeged" replaces the code 7621 with 6700 and is itself
        // rewritten as "Szeged". On the supplier form the lower-case text and the old code both
        // stay as typed.
        type(form, "DBEdit4", QStringLiteral("szeged"));
        leave();
        EXPECT_EQ(t.asString(c.postalField), c.completes ? "6700" : "7621");
        EXPECT_EQ(t.asString("TELEP"), c.completes ? "Szeged" : "szeged");
        EXPECT_EQ(edit(form, "DBEdit3")->text(),
                  c.completes ? QStringLiteral("6700") : QStringLiteral("7621"));

        EXPECT_TRUE(form.navigator()->run(Nav::Post));
        t.first();
        EXPECT_EQ(t.asString("TELEP"), c.completes ? "Szeged" : "szeged");
        EXPECT_TRUE(fakeServices().messages.empty());
        form.reject();
    }
}

// A found code puts the record into edit state even when nothing else changed.
TEST_F(RecordModifyForms, AFoundPostalCodeEditsEvenAMatchingRecord) {
    dbase::Table& t = table("tbl_T_Gyarto");
    // Stores a pair that already agrees, so that leaving the code later finds "Pécs" for 7621 and
    // has no value to change.
    t.first();
    t.edit();
    t.setString("IRSZAM", "7621");
    t.setString("TELEP", "Pécs");
    t.post();
    RecordModifyForm& form = show(QStringLiteral("Form17"));
    // Entering and leaving without a key press is enough; the edit state can then come only from
    // the completion.
    edit(form, "DBEdit3")->setFocus(Qt::TabFocusReason);
    edit(form, "DBEdit9")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(t.state(), dbase::State::Edit);
    form.reject();
}

// The bound country list: choosing a country writes it; a type added through "K" is listed on return.
TEST_F(RecordModifyForms, LookupCombosWriteTheChoiceAndFollowTheTypeEditor) {
    RecordModifyForm& form = show(QStringLiteral("Form17"));
    dbase::Table& t = form.table();
    auto* countries = qobject_cast<QComboBox*>(form.input(QStringLiteral("DBLookupComboBox1")));
    ASSERT_NE(countries, nullptr);
    // The list offers one entry for each record of the country table.
    EXPECT_EQ(countries->count(), int(table("tbl_Orsz").recordCount()));
    EXPECT_EQ(countries->currentText(), QStringLiteral("Ausztria"));
    const int hu = countries->findText(QStringLiteral("Magyarország"));
    ASSERT_GE(hu, 0);
    countries->setFocus();
    countries->setCurrentIndex(hu);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it by hand to stand for the user's pick.
    emit countries->activated(hu);
    EXPECT_EQ(t.state(), dbase::State::Edit);
    EXPECT_TRUE(form.navigator()->run(Nav::Post));
    EXPECT_EQ(t.asString("ORSZ"), "Magyarország");
    form.reject();

    RecordModifyForm& directory = show(QStringLiteral("Form187"));
    auto* types = qobject_cast<QComboBox*>(directory.input(QStringLiteral("DBLookupComboBox1")));
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->count(), 2);
    EXPECT_EQ(types->currentText(), QStringLiteral("Partner"));
    // With blocking on, the click is to return only when the type editor has closed, as it would
    // for a user. The driver must be set up before the click, because its callback adds the new
    // type while that dialog is open.
    host->setBlocking(true);
    testsupport::ModalDriver driver(QStringLiteral("Form186"), [&](QWidget*) {
        addRecord(table("tbl_T_Ctip"), {{"CIMTTIP", "Beszállító"}});
    });
    directory.findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->click();
    EXPECT_EQ(driver.runs(), 1);
    EXPECT_EQ(types->count(), 3);
    EXPECT_EQ(types->currentText(), QStringLiteral("Partner"));
    // Refilling the list must neither lose the current choice nor count as a change to the
    // directory record.
    EXPECT_EQ(table("tbl_Cimtar").state(), dbase::State::Browse);
    directory.reject();
}

// The postal code has two exits, its completion (which writes the record) and its own binding: a text
// the table cannot hold is refused once for the leave, the focus back on the code with its text
// selected, and the record stays being edited.
TEST_F(RecordModifyForms, APostalCodeTheTableCannotHoldIsRefusedOnceForItsTwoExits) {
    for (const char* name : {"Form17", "Form187"}) {
        SCOPED_TRACE(name);
        RecordModifyForm& form = show(q(name));
        // The postal part of the descriptor is optional; a form without it yields an empty name
        // and stops at the assertion.
        const QString code = form.descriptor().postal ? form.descriptor().postal->postalCode : QString();
        ASSERT_FALSE(code.isEmpty());
        // The temporary byte array lives until the end of this full expression, so the pointer is
        // valid for the whole call.
        QLineEdit* box = edit(form, code.toLatin1().constData());
        testsupport::typeOver(box, QStringLiteral("1中"));
        fakeServices().reset();
        QTest::keyClick(box, Qt::Key_Tab);
        // Lets queued events run before the focus and the selection are checked.
        QApplication::processEvents();
        // Comparing the whole list catches a second refusal from the other exit as well as a wrong
        // text.
        EXPECT_EQ(
            fakeServices().messageTexts(),
            QStringList{QStringLiteral("A(z) „中” karakter (U+4E2D) nem tárolható az adattáblában !!!")});
        EXPECT_TRUE(box->hasFocus());
        EXPECT_EQ(box->selectedText(), QStringLiteral("1中"));
        EXPECT_EQ(form.table().state(), dbase::State::Edit);
        // Drops the text that cannot be stored before the form is closed.
        ui::TableEvents::of(form.table()).cancel();
        form.reject();
    }
}

} // namespace
