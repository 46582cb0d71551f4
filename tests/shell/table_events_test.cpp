// The data module's table events: record-count labels that follow their tables, and the delete
// question of the master-data tables.
#include "shell/table_event_wiring.h"
#include "shell_fixture.h"
#include "store/catalogue.h"

#include "dbase/table.h"
#include "ui/table_events.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace shelltest;

// The labels as described: the table, the events that write ("P" after post, "D" after delete,
// "S" after scroll), the form and label, and whether only while the form is showing.
struct LabelRow {
    // Component name of the table, as `dm->table()` looks it up; the tests dereference the result
    // unchecked.
    const char* table;
    // Keep the letters in the order P, D, S: `AsDescribed` rebuilds the string from three flags in
    // that order and compares it whole, while the event test just searches for single letters.
    const char* events;
    const char* form;
    const char* label;
    // True for a label that an event leaves alone while its form is hidden.
    bool whileShowing;
};

// clang-format off
const LabelRow expectedLabels[] = {
    {"tbl_T_Eszktip",        "PDS", "Form3",   "Label2", false},
    {"tbl_T_Heszkjtip",      "PDS", "Form4",   "Label2", false},
    {"tbl_T_Elemtip",        "PDS", "Form5",   "Label2", false},
    {"tbl_T_Heljtip",        "PDS", "Form6",   "Label2", false},
    {"tbl_T_Szoftv_tip",     "PDS", "Form7",   "Label2", false},
    {"tbl_T_Szoftv_kiadas",  "PDS", "Form8",   "Label2", false},
    {"tbl_T_Szoftv_lictip",  "PDS", "Form9",   "Label2", false},
    {"tbl_T_Szoftv_lkonstr", "PDS", "Form10",  "Label2", false},
    {"tbl_T_Szoftv_megys",   "PDS", "Form11",  "Label2", false},
    {"tbl_T_Ctip",           "PDS", "Form186", "Label2", false},
    {"tbl_T_Jav_muv",        "PDS", "Form145", "Label2", true},
    {"tbl_T_Felhaszn",       "D",   "Form14",  "Label2", false},
    {"tbl_T_Gyarto",         "D",   "Form16",  "Label2", false},
    {"tbl_T_Szall",          "D",   "Form20",  "Label2", false},
    {"tbl_Cimtar",           "D",   "Form189", "Label2", true},
    {"tbl_Szoftver",         "S",   "Form127", "Label6", true},
    {"tbl_Szoftver_tmp",     "S",   "Form130", "Label6", true},
    {"tbl_Rakt_mozg",        "S",   "Form165", "Label5", true},
};
// clang-format on

const std::set<std::string> expectedQuestion = {
    "tbl_T_Eszktip",      "tbl_T_Heszkjtip",     "tbl_T_Elemtip",       "tbl_T_Heljtip",
    "tbl_T_Szoftv_tip",   "tbl_T_Szoftv_kiadas", "tbl_T_Szoftv_lictip", "tbl_T_Szoftv_lkonstr",
    "tbl_T_Szoftv_megys", "tbl_T_Jav_muv",       "tbl_T_Felhaszn",      "tbl_T_Gyarto",
    "tbl_T_Szall",        "tbl_Cimtar",
};

class TableEventsWiring : public ShellTest {
protected:
    // The data module, every label's form, and the wiring, as start-up makes them.
    void wire(bool withForms = true) {
        // The module is made with `false` and opened by `openAll()` further down, after the wiring
        // exists, so the wiring can hear the events of the opening itself.
        dm = std::make_unique<store::TDataModule2>(folder, false);
        openFormHost();
        wiring = std::make_unique<shell::TableEventWiring>(*dm, *host);
        dm->openAll();
        // With `withForms` false no form is added here, and the test brings in its own and calls
        // `rebind()` again.
        if (withForms)
            for (const LabelRow& r : expectedLabels)
                if (!host->form(QString::fromLatin1(r.form)))
                    host->add(QString::fromLatin1(r.form), standIn({r.label}));
        // The forms came after the wiring and after the opening, so the wiring has to look for
        // them again and bring their labels up to date.
        wiring->rebind();
    }
    // The wiring was built on references to the data module and the host, so it goes before either
    // of them.
    void TearDown() override {
        wiring.reset();
        host.reset();
        ShellTest::TearDown();
    }
    // The form must be known to the host, as the pointer is used unchecked. Asking through
    // `host->form()` also makes a form that was registered with `later()`, which the first-use
    // test relies on.
    QLabel* label(const LabelRow& r) {
        return host->form(QString::fromLatin1(r.form))->findChild<QLabel*>(QString::fromLatin1(r.label));
    }
    std::unique_ptr<shell::TableEventWiring> wiring;
};

// Takes every row through post, scroll and delete, once with the form hidden and once showing. For
// `tbl_T_Gyarto`, marked "D", the label must stay "-" after the post and the scroll and show the
// record count after the delete.
TEST_F(TableEventsWiring, EachLabelFollowsItsTableOnItsEventsOnly) {
    wire();
    for (const LabelRow& r : expectedLabels) {
        SCOPED_TRACE(r.table);
        dbase::Table& t = *dm->table(r.table);
        QLabel* l = label(r);
        QDialog* form = host->form(QString::fromLatin1(r.form));
        const std::string events = r.events;
        // Hidden first, then on screen: a while-showing label is written only then.
        for (bool showing : {false, true}) {
            if (showing) form->show();
            // A label without the while-showing mark is written in both rounds; a marked one just
            // in the second.
            const bool writes = showing || !r.whileShowing;
            // A record count is never "-", so finding this text afterwards proves that the event
            // did not write.
            const std::string sentinel = "-";
            // Reads the record count at the moment of the check, so the records added in earlier
            // rounds need no bookkeeping.
            auto expectWritten = [&](char event, const char* what) {
                const bool expected = writes && events.find(event) != std::string::npos;
                EXPECT_EQ(l->text().toStdString(), expected ? std::to_string(t.recordCount()) : sentinel)
                    << what << (showing ? " while showing" : " while hidden");
            };
            // The insert comes before the marker text is set, so whatever it writes to the label
            // is wiped and the check sees the post alone.
            t.insert();
            l->setText(QString::fromStdString(sentinel));
            t.post();
            // For a row marked "S" alone the label must still read "-" here, so a post may not
            // pass for a scroll.
            expectWritten('P', "post");
            l->setText(QString::fromStdString(sentinel));
            t.first();
            expectWritten('S', "scroll");
            l->setText(QString::fromStdString(sentinel));
            // Sends the signal by hand: no record goes and no question is asked, so the expected
            // text is the unchanged count.
            emit ui::TableEvents::of(t).afterDelete();
            expectWritten('D', "delete");
            form->hide();
        }
    }
}

TEST_F(TableEventsWiring, OpeningFillsTheAlwaysWrittenScrollLabelsAtOnce) {
    // Records in the files before the program starts.
    {
        // A data module of its own writes the records; the block ends its life before `wire()`
        // opens the same folder with another one.
        store::TDataModule2 before(folder);
        for (const char* type : {"Asztali gép", "Nyomtató", "Szkenner"})
            addRecord(before.tbl_T_Eszktip, {{"ESZKTIP", type}});
        addRecord(before.tbl_T_Gyarto, {{"GYART", "Acer"}});
        addRecord(before.tbl_T_Jav_muv);
        // The event objects are released while their tables still exist, ahead of the module's end
        // at the closing brace.
        for (dbase::Table* t : before.tables())
            ui::TableEvents::release(*t);
    }
    wire();
    EXPECT_EQ(label(expectedLabels[0])->text(), QStringLiteral("3")) << "before any form is shown";
    EXPECT_EQ(label(expectedLabels[1])->text(), QStringLiteral("0")) << "an empty table leaves 0";
    EXPECT_EQ(label(expectedLabels[12])->text(), QStringLiteral("0")) << "manufacturers: only deletes write";
    EXPECT_EQ(label(expectedLabels[10])->text(), QStringLiteral("0"))
        << "repair operations: only while showing";
}

TEST_F(TableEventsWiring, AFormThatDoesNotExistIsSkipped) {
    wire(false);
    dbase::Table& t = dm->tbl_T_Eszktip;
    addRecord(t, {{"ESZKTIP", "Monitor"}}); // no form: nothing to write, nothing breaks
    QDialog& form = host->add(QStringLiteral("Form3"), standIn({"Label2"}));
    // Binding again writes the label at once: the record posted while there was no form already
    // counts, giving 1 before any further event.
    wiring->rebind();
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("1"));
    addRecord(t, {{"ESZKTIP", "Nyomtató"}});
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("2"));
}

TEST_F(TableEventsWiring, AFormMadeOnItsFirstUseShowsWhatItWouldHaveShownFromTheStart) {
    wire(false);
    // `has()` is asked instead of `form()`, which would make the form.
    for (const LabelRow& r : expectedLabels)
        if (!host->has(QString::fromLatin1(r.form)))
            host->later(QString::fromLatin1(r.form), [label = r.label] {
                auto form = standIn({label});
                // Marks the label before the host hands the form out, so any other text found
                // later was put there by the wiring.
                form->findChild<QLabel*>(QString::fromLatin1(label))->setText(QStringLiteral("-"));
                return form;
            });
    wiring->rebind();
    addRecord(dm->tbl_T_Eszktip, {{"ESZKTIP", "Monitor"}});
    addRecord(dm->tbl_T_Eszktip, {{"ESZKTIP", "Nyomtató"}});
    addRecord(dm->tbl_T_Gyarto, {{"GYART", "Acer"}});
    // Gives the manufacturers their delete event with the one record still in the table, hence the
    // "1" expected below.
    emit ui::TableEvents::of(dm->tbl_T_Gyarto).afterDelete();
    addRecord(dm->tbl_T_Felhaszn);
    addRecord(dm->tbl_T_Jav_muv);
    for (const LabelRow& r : expectedLabels)
        EXPECT_EQ(host->made(QString::fromLatin1(r.form)), nullptr) << r.form << ": no event makes a form";

    struct Case {
        // Index into `expectedLabels`.
        std::size_t row;
        const char* shown;
        const char* why;
    };
    const Case cases[] = {
        {0, "2", "written on every post and scroll"},
        {1, "0", "written by the opening of its table"},
        {12, "1", "written by the delete that came before the form"},
        {11, "-", "users: no delete yet, so never written"},
        {10, "-", "repair operations: written only while on screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // `label()` makes the form at this point, and the text must already be what the earlier
        // events would have left on it.
        EXPECT_EQ(label(expectedLabels[c.row])->text(), QString::fromLatin1(c.shown));
    }
    addRecord(dm->tbl_T_Eszktip, {{"ESZKTIP", "Szkenner"}});
    EXPECT_EQ(label(expectedLabels[0])->text(), QStringLiteral("3")) << "and follows its table from then on";
}

TEST_F(TableEventsWiring, ScrollingMovementsWhileTheirViewIsHiddenLeavesItsLabel) {
    wire();
    // The element stays the current record and the movements carry its name in `MEGN`, so the
    // three of them also count when the table follows that element.
    addRecord(dm->tbl_Hardver_elem, {{"MEGNEV", "Alaplap"}});
    dm->tbl_Hardver_elem.first();
    for (int i = 0; i < 3; ++i)
        addRecord(dm->tbl_Rakt_mozg, {{"MEGN", "Alaplap"}});
    QLabel* l = label(expectedLabels[17]);
    dm->tbl_Rakt_mozg.first();
    dm->tbl_Rakt_mozg.next();
    // Two scrolls with the form hidden leave the starting text, although three movements are
    // stored.
    EXPECT_EQ(l->text(), QStringLiteral("0"));
    host->show(QStringLiteral("Form165"));
    // Moves from the second record to the third, a real scroll, and this time the form is on
    // screen.
    dm->tbl_Rakt_mozg.next();
    EXPECT_EQ(l->text(), QStringLiteral("3"));
}

TEST_F(TableEventsWiring, DeletingAsksOnTheFourteenTablesOnceAndNoCancelsSilently) {
    wire();
    int asking = 0;
    // The data module's tables and the catalogue are walked with one index, so the two must list
    // the tables in the same order.
    for (std::size_t i = 0; i < dm->tables().size(); ++i) {
        dbase::Table* t = dm->tables()[i];
        const std::string name = store::catalogue()[i].component;
        // Read-only tables and those with a master table are left out.
        if (store::findTable(name)->readOnly || !store::findTable(name)->masterComponent.empty()) continue;
        SCOPED_TRACE(name);
        // Two records, so that a single successful delete ends at 1 and a refused one stays at 2.
        addRecord(*t);
        addRecord(*t);
        t->first();
        const std::uint32_t recNo = t->recNo();
        const bool asks = expectedQuestion.count(name) > 0;
        asking += asks;

        fake().reset();
        fake().answer({ui::Button::No});
        // `remove()` tells whether the record went: false after No, true at once on a table that
        // does not ask, even though a No stands ready.
        EXPECT_EQ(ui::TableEvents::of(*t).remove(), !asks);
        if (asks) {
            ASSERT_EQ(fake().messages.size(), 1u);
            EXPECT_EQ(fake().messages[0].text, QStringLiteral("Biztosan törölhető ?"));
            EXPECT_EQ(fake().messages[0].caption, QStringLiteral("Törlés jóváhagyás:"));
            EXPECT_EQ(fake().messages[0].buttons, ui::Button::Yes | ui::Button::No);
            EXPECT_EQ(fake().messages[0].defaultButton, ui::Button::No) << "a stray Enter deletes nothing";
            EXPECT_EQ(t->recordCount(), 2u) << "No keeps the record";
            EXPECT_EQ(t->recNo(), recNo);
            EXPECT_EQ(t->state(), dbase::State::Browse);

            // Clears the first question, so the count of 1 below belongs to the second attempt
            // alone.
            fake().reset();
            fake().answer({ui::Button::Yes});
            EXPECT_TRUE(ui::TableEvents::of(*t).remove());
            EXPECT_EQ(fake().messages.size(), 1u) << "asked once";
        } else {
            EXPECT_TRUE(fake().messages.empty());
        }
        // Both ways end with one delete: after the Yes on an asking table, at the first attempt on
        // the others.
        EXPECT_EQ(t->recordCount(), 1u);
    }
    // Catches a name in `expectedQuestion` that the loop never met, for instance a misspelt one,
    // which would otherwise go untested.
    EXPECT_EQ(asking, 14);
}

TEST_F(TableEventsWiring, DeletingTheLastDeviceTypeEmptiesItsLabel) {
    wire();
    dbase::Table& t = dm->tbl_T_Eszktip;
    addRecord(t, {{"ESZKTIP", "Monitor"}});
    QLabel* l = label(expectedLabels[0]);
    ASSERT_EQ(l->text(), QStringLiteral("1"));
    fake().answer({ui::Button::No});
    // Deletes through the table itself, not through `TableEvents::remove()`, and must be asked
    // about just the same.
    t.remove();
    EXPECT_EQ(t.recordCount(), 1u);
    EXPECT_EQ(l->text(), QStringLiteral("1"));
    fake().answer({ui::Button::Yes});
    t.remove();
    EXPECT_EQ(t.recordCount(), 0u);
    EXPECT_EQ(l->text(), QStringLiteral("0"));
    // The messages are not reset in between: one question for the No and one for the Yes.
    EXPECT_EQ(fake().messages.size(), 2u);
}

TEST(TableEventTables, AsDescribed) {
    // An assertion, as the loop below indexes both lists with the same number and must not run
    // past the shorter one.
    ASSERT_EQ(shell::countLabels().size(), std::size(expectedLabels));
    for (std::size_t i = 0; i < std::size(expectedLabels); ++i) {
        const shell::CountLabel& a = shell::countLabels()[i];
        const LabelRow& e = expectedLabels[i];
        SCOPED_TRACE(e.table);
        EXPECT_STREQ(a.table, e.table);
        EXPECT_EQ(std::string(a.afterPost ? "P" : "") + (a.afterDelete ? "D" : "") +
                      (a.afterScroll ? "S" : ""),
                  e.events);
        EXPECT_STREQ(a.form, e.form);
        EXPECT_STREQ(a.label, e.label);
        EXPECT_EQ(a.whileShowing, e.whileShowing);
    }
    // Compared as sets, so the order in which the wiring lists the tables does not matter.
    std::set<std::string> question;
    for (const char* t : shell::deleteQuestionTables())
        question.insert(t);
    EXPECT_EQ(question, expectedQuestion);
}

} // namespace
