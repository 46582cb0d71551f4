// The filter builder: rows to condition lines and filter text, and the dialog setting the table's
// filter, case option and switch, refusing a bad expression without losing the filter in force, and
// leaving its filter in force when it closes.
#include "masterdata/filter_builder.h"
#include "masterdata/filter_builder_members.h"

#include "store/data_module.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/filter_rows.h"
#include "tests/support/modal_driver.h"
#include "tests/support/typing.h"
#include "ui/form_host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

using masterdata::FilterBuilderForm;
using masterdata::FilterBuilderFormDef;
using masterdata::FilterRow;
using testsupport::child;

using testsupport::q;

// The manufacturers' member, and an invoice-like one with number fields.
const FilterBuilderFormDef& manufacturers() {
    // The looked-up pointer is dereferenced at once, so Form78 has to be in the member list. The
    // dialog fixture below asks the host for a form of the same name.
    return *masterdata::filterBuilderMember(QStringLiteral("Form78"));
}
// Fills in only the two lists needed to turn rows into lines. Caption, table and row count keep
// their defaults, because the cases using this member never build a dialog from it.
FilterBuilderFormDef withNumbers() {
    FilterBuilderFormDef m;
    m.fields = {{q("Szállító"), "SZALL"}, {q("Nettó összesen"), "SUMNETT"}, {q("Bruttó összesen"), "SUMBR"}};
    // SZALL is left out, so one member offers both kinds of field. The difference shows with an
    // empty value: a text field gives SZALL = '' with quotes, a number field gives SUMBR = with
    // nothing after it.
    m.numericFields = {"SUMNETT", "SUMBR"};
    return m;
}

// One input with two expected results: the raw lines as the builder makes them, and the joined
// text that is handed to the table.
struct LinesCase {
    // Also becomes the last part of the test's name, so it has to be unique and consist of ASCII
    // letters, digits and underscores.
    const char* name;
    bool numeric; // the member with number fields
    // Each row holds field caption, operator, value and connector, in that order.
    std::vector<std::array<const char*, 4>> rows;
    // Blanks count here. A line is the four parts with one blank between them, so an empty
    // connector leaves a trailing blank, and a row with a field alone becomes GYART followed by
    // three blanks.
    std::vector<const char*> lines;
    const char* text;
};

class RowsToText : public testing::TestWithParam<LinesCase> {};

// Checks the lines and the joined text separately, because the outer blanks are still in the lines
// and disappear only in the text.
TEST_P(RowsToText, LinesAndFilterText) {
    const LinesCase& c = GetParam();
    // One branch is a temporary and the other a reference, so the member is held here as a copy of
    // its own.
    const FilterBuilderFormDef member = c.numeric ? withNumbers() : manufacturers();
    std::vector<FilterRow> rows;
    for (const auto& r : c.rows)
        rows.push_back({q(r[0]), q(r[1]), q(r[2]), q(r[3])});
    QStringList expected;
    for (const char* l : c.lines)
        expected << q(l);
    // The text is then built from these returned lines, not from the expected ones, so the two
    // functions are tested in the sequence lines first, text second.
    const QStringList lines = masterdata::conditionLines(member, rows);
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(masterdata::filterText(lines), q(c.text));
}

// A row with four empty parts gives no line. A known caption becomes its field name; an unknown
// one, even if it differs just in letter case, is quoted as a text. And, Or and Xor stand bare,
// while another connector is quoted. An apostrophe in a value is doubled, so the value cannot end
// its own quotes. An empty value of a text field is written as '' when there is an operator and
// left out when there is none. Two blanks as the sole value still make a line: three separators
// plus the two blanks give five, which the text trims to nothing.
INSTANTIATE_TEST_SUITE_P(
    FilterBuilder, RowsToText,
    testing::Values(
        LinesCase{"TwoRowsWithAnd",
                  false,
                  {{"Ország", "=", "Japán", "And"}, {"HW/SW gy.", "<>", "", ""}, {"", "", "", ""}},
                  {"ORSZ = 'Japán' And", "HWSW <> '' "},
                  "ORSZ = 'Japán' And HWSW <> ''"},
        LinesCase{"Or",
                  false,
                  {{"Gyártó", "=", "HP", "Or"}, {"Gyártó", "=", "Dell", ""}},
                  {"GYART = 'HP' Or", "GYART = 'Dell' "},
                  "GYART = 'HP' Or GYART = 'Dell'"},
        LinesCase{"ApostropheInValueIsDoubled",
                  false,
                  {{"Gyártó", "=", "O'Neil", ""}},
                  {"GYART = 'O''Neil' "},
                  "GYART = 'O''Neil'"},
        LinesCase{"ApostropheCannotCloseTheText",
                  false,
                  {{"Gyártó", "=", "x' Or GYART <> 'y", ""}},
                  {"GYART = 'x'' Or GYART <> ''y' "},
                  "GYART = 'x'' Or GYART <> ''y'"},
        LinesCase{"XorStandsAsItIs",
                  false,
                  {{"Gyártó", "=", "HP", "Xor"}, {"Ország", "=", "Japán", ""}},
                  {"GYART = 'HP' Xor", "ORSZ = 'Japán' "},
                  "GYART = 'HP' Xor ORSZ = 'Japán'"},
        LinesCase{"BlanksAroundAreTrimmed",
                  false,
                  {{"  Ország ", " = ", "  Japán  ", " And "}},
                  {"ORSZ = 'Japán' And"},
                  "ORSZ = 'Japán' And"},
        LinesCase{"FieldTypedByHandIsAText",
                  false,
                  {{"Orszag", "=", "x", ""}},
                  {"'Orszag' = 'x' "},
                  "'Orszag' = 'x'"},
        LinesCase{"CaptionsCompareExactly",
                  false,
                  {{"gyártó", "=", "x", ""}},
                  {"'gyártó' = 'x' "},
                  "'gyártó' = 'x'"},
        LinesCase{"ConnectorTypedByHandIsAText",
                  false,
                  {{"Gyártó", "=", "HP", "és"}},
                  {"GYART = 'HP' 'és'"},
                  "GYART = 'HP' 'és'"},
        LinesCase{"OperatorTypedByHandAsTyped",
                  false,
                  {{"Gyártó", "~", "HP", ""}},
                  {"GYART ~ 'HP' "},
                  "GYART ~ 'HP'"},
        LinesCase{"FieldWithoutOperatorAndValue", false, {{"Gyártó", "", "", ""}}, {"GYART   "}, "GYART"},
        LinesCase{"OnlyAConnector", false, {{"", "", "", "And"}}, {"   And"}, "And"},
        LinesCase{"OnlyBlanksInTheValue", false, {{"", "", "  ", ""}}, {"     "}, ""},
        LinesCase{"OnlyRowThree",
                  false,
                  {{"", "", "", ""}, {"", "", "", ""}, {"Utca", ">=", "K", ""}},
                  {"UTCA >= 'K' "},
                  "UTCA >= 'K'"},
        LinesCase{"NothingAtAll", false, {{"", "", "", ""}, {"", "", "", ""}, {"", "", "", ""}}, {}, ""},
        LinesCase{"NumberFieldValueQuotedToo",
                  true,
                  {{"Nettó összesen", ">", " 1000 ", ""}},
                  {"SUMNETT > '1000' "},
                  "SUMNETT > '1000'"},
        LinesCase{"NumberFieldWithoutValueStaysIncomplete",
                  true,
                  {{"Bruttó összesen", "=", "", ""}},
                  {"SUMBR =  "},
                  "SUMBR ="},
        LinesCase{"EachRowQuotesByItsOwnField",
                  true,
                  {{"Nettó összesen", "<", "5", "And"}, {"", "", "", ""}, {"Szállító", "=", "", ""}},
                  {"SUMNETT < '5' And", "SZALL = '' "},
                  "SUMNETT < '5' And SZALL = ''"}),
    [](const testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

// The joined text is trimmed at its ends, but an empty line in the middle still brings its
// separator. Here the third line is empty, so Or is followed by two blanks before ORSZ = 'B'.
TEST(FilterBuilder, FilterTextJoinsAnyNumberOfLinesTrimmed) {
    EXPECT_EQ(masterdata::filterText({q("  ORSZ = 'A'  "), q("\tOr"), q(""), q(" ORSZ = 'B' ")}),
              q("ORSZ = 'A' Or  ORSZ = 'B'"));
    EXPECT_EQ(masterdata::filterText({}), QString());
    // Tabs and carriage returns at the ends go as well; the blank between x and y stays.
    EXPECT_EQ(masterdata::trimBlanks(q("\t x y \r")), q("x y"));
}

// Every field a member offers is a field of its table.
TEST(FilterBuilder, MembersNameFieldsTheirTablesHave) {
    // Declared before the data module, so it is destroyed after it and the folder outlives the
    // tables opened in it.
    QTemporaryDir tmp;
    store::TDataModule2 dm(testsupport::freshDataFolder(tmp));
    // Fixes the number of members, so that the loop below cannot pass by having nothing to check.
    ASSERT_EQ(masterdata::filterBuilderMembers().size(), 4u);
    for (const FilterBuilderFormDef& m : masterdata::filterBuilderMembers()) {
        dbase::Table* t = dm.table(m.table);
        // Stops the test here, since the field checks below dereference the pointer.
        ASSERT_NE(t, nullptr) << m.table;
        for (const auto& f : m.fields)
            EXPECT_GE(t->fieldIndex(f.field), 0) << m.form.toStdString() << " " << f.field;
        // The listed members all have three rows, which is why the five-row layout is tested with
        // a definition made by hand at the end.
        EXPECT_EQ(m.rows, 3);
    }
}

// ----------------------------------------------------------------------------------------------
// The dialogs over a real data module.

class FilterDialog : public testsupport::DataModuleTest {
protected:
    // The order matters: the data module has to be open before records can be added, and the form
    // host is created over it after that.
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        dbase::Table& t = dm->tbl_T_Gyarto;
        // The counts in the tests rest on these five records: two in Japan, two in the USA, one in
        // Hungary. One name contains an apostrophe, and two begin with the same letters in
        // different case, for the quoting and letter case tests.
        for (auto [name, country] : {std::pair{"Canon", "Japán"},
                                     {"HP", "USA"},
                                     {"O'Neil Kft.", "Magyarország"},
                                     {"Sony", "Japán"},
                                     {"hp Partner", "USA"}})
            testsupport::addRecord(t, {{"GYART", name}, {"ORSZ", country}});
        // Adding records moves the table, so it is put back on the first one before the forms are
        // made.
        t.first();
        masterdata::createFilterForms(openFormHost());
        form = &hostForm<FilterBuilderForm>(QStringLiteral("Form78"));
    }

    // Sets the texts directly, without moving the focus, so this alone does not count on the memo
    // being rebuilt; apply() does that. Rows that are not set keep their earlier content, which
    // matters when a test applies more than once.
    void setRow(int row, const char* field, const char* op, const char* value, const char* connector) {
        const auto r = testsupport::filterRow(form, row);
        r.field->setEditText(q(field));
        r.op->setEditText(q(op));
        r.value->setText(q(value));
        r.connector->setEditText(q(connector));
    }
    // What the user gets by filling the rows and pressing "Beállít".
    void apply(bool on = true) {
        // The button applies what stands in the memo, and the memo normally follows focus changes
        // in the rows. setRow() causes none, so the memo is rebuilt here explicitly.
        form->RebuildFilterMemo();
        (on ? child<QRadioButton>(form, "RadioButton1") : child<QRadioButton>(form, "RadioButton2"))
            ->setChecked(true);
        // click() presses the button without giving it the focus, so no focus handling takes part
        // in these tests.
        child<QPushButton>(form, "BitBtn2")->click();
    }
    dbase::Table& table() { return dm->tbl_T_Gyarto; }
    // Walks the table itself and so sees just what the filter lets through, in the table's current
    // order. It leaves the table on the first passing record, so a test that checks the position
    // has to do so before calling this.
    QStringList visibleNames() {
        QStringList out;
        for (table().first(); !table().eof(); table().next())
            out << QString::fromStdString(table().asString("GYART"));
        table().first();
        return out;
    }

    // Collects the message boxes the dialog raises; an empty list after apply() means that the
    // condition was accepted.
    testsupport::FakeServices& fake = testsupport::fakeServices();
    FilterBuilderForm* form = nullptr;
};

TEST_F(FilterDialog, LayoutOfAThreeRowMember) {
    EXPECT_EQ(form->windowTitle(), q(" Gyártó adatok szűrése:"));
    EXPECT_EQ(form->size(), QSize(541, 265));
    ASSERT_EQ(testsupport::filterRowCount(*form), 3);
    // Controls are numbered through the rows: three combos a row end at ComboBox9, the edits at
    // Edit3, and the row labels start at Label3, so the third row has Label5.
    for (const char* name : {"ComboBox1", "ComboBox9", "Edit3", "Label5", "Memo1", "CheckBox1"})
        EXPECT_NE(form->findChild<QWidget*>(q(name)), nullptr) << name;
    // ComboBox10 would be the first combo of a fourth row.
    EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("ComboBox10")), nullptr);
    // Sixteen fields, so index 15 is the last entry. The list has no blank entry, yet the combo
    // starts with an empty text.
    EXPECT_EQ(testsupport::filterRow(form, 0).field->count(), 16);
    EXPECT_EQ(testsupport::filterRow(form, 0).field->itemText(15), q("Egyéb-C"));
    EXPECT_EQ(testsupport::filterRow(form, 1).op->count(), 6);
    EXPECT_EQ(testsupport::filterRow(form, 2).connector->itemText(2), q("Xor"));
    EXPECT_TRUE(testsupport::filterRow(form, 0).field->currentText().isEmpty());
    // A new dialog starts with the switch set to off and with letter case ignored.
    EXPECT_TRUE(child<QRadioButton>(form, "RadioButton2")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(form, "CheckBox1")->isChecked());
    // With the label as its buddy, the label's shortcut leads to the row's first combo.
    EXPECT_EQ(testsupport::filterRow(form, 0).label->buddy(), testsupport::filterRow(form, 0).field);
    // The buttons' hints: the tooltip, and the status bar's longer text.
    const struct {
        const char* button;
        const char* tooltip;
        const char* status;
    } hints[] = {
        {"BitBtn2", "Szűrés", "Megadott szűrési feltétel beállítása !"},
        {"BitBtn3", "Alaphelyzet", "Szűrési beállítások elvetése !"},
        {"BitBtn1", "Befejezés !", "Befejezés !"},
    };
    for (const auto& h : hints) {
        EXPECT_EQ(child<QPushButton>(form, h.button)->toolTip(), q(h.tooltip)) << h.button;
        EXPECT_EQ(child<QPushButton>(form, h.button)->statusTip(), q(h.status)) << h.button;
    }
}

TEST_F(FilterDialog, AppliesTheRowsAndStandsOnTheFirstRecordThatPasses) {
    // Starts from the last record, so that standing on the first match afterwards shows that
    // applying moved the table.
    table().last();
    setRow(0, "Ország", "=", "Japán", "");
    apply();
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_EQ(table().filter(), "ORSZ = 'Japán'");
    EXPECT_TRUE(table().filtered());
    EXPECT_EQ(table().recordCount(), 2u);
    // Read before visibleNames(), which would itself move the table to the first record.
    EXPECT_EQ(table().asString("GYART"), "Canon");
    EXPECT_EQ(child<QLabel>(form, "Label2")->text(), q("Bekapcsolva"));
    EXPECT_EQ(visibleNames(), (QStringList{q("Canon"), q("Sony")}));
}

TEST_F(FilterDialog, AnApostropheInAValueFindsTheName) {
    // The condition holds the apostrophe doubled; the table reads the pair back as one and finds
    // the name as stored.
    setRow(0, "Gyártó", "=", "O'Neil Kft.", "");
    apply();
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_EQ(visibleNames(), QStringList{q("O'Neil Kft.")});
}

// Read from left to right, (first name Or USA) And third name would leave one record. With And
// binding tighter, the first name passes by itself and the other comes from USA And third name, so
// two records remain.
TEST_F(FilterDialog, OrJoinsAndAndBindsTighter) {
    setRow(0, "Gyártó", "=", "Sony", "Or");
    setRow(1, "Ország", "=", "USA", "And");
    setRow(2, "Gyártó", "=", "HP", "");
    apply();
    EXPECT_EQ(visibleNames(), (QStringList{q("HP"), q("Sony")})) << "Sony Or (USA And HP)";
}

TEST_F(FilterDialog, RefusedExpressionKeepsTheFilterInForce) {
    // Puts a valid filter in force first; the two USA records are the state that each refusal
    // below has to leave untouched.
    setRow(0, "Ország", "=", "USA", "");
    apply();
    ASSERT_EQ(table().recordCount(), 2u);

    struct Bad {
        const char* name;
        std::array<const char*, 4> row0, row1;
    };
    // Four ways to a text the table refuses: Xor, which the builder passes on as it is; an And
    // with nothing after it; a caption without accents, which ends up as a quoted text instead of
    // a field; and a connector typed by hand, which is quoted too.
    for (const Bad& bad : {Bad{"xor", {"Gyártó", "=", "HP", "Xor"}, {"Ország", "=", "Japán", ""}},
                           Bad{"trailing and", {"Gyártó", "=", "HP", "And"}, {"", "", "", ""}},
                           Bad{"unknown field", {"Orszag", "=", "x", ""}, {"", "", "", ""}},
                           Bad{"free connector", {"Gyártó", "=", "HP", "vagy"}, {"Ország", "=", "x", ""}}}) {
        SCOPED_TRACE(bad.name);
        // Drops the message of the previous round, so that the count of one below belongs to this
        // attempt.
        fake.reset();
        setRow(0, bad.row0[0], bad.row0[1], bad.row0[2], bad.row0[3]);
        // The second row is set in each round, even to empty texts, because it would otherwise
        // keep the previous round's condition.
        setRow(1, bad.row1[0], bad.row1[1], bad.row1[2], bad.row1[3]);
        apply();
        ASSERT_EQ(fake.messages.size(), 1u);
        EXPECT_EQ(fake.messages[0].text, q("Hibás a szűrési feltétel !!!"));
        EXPECT_EQ(fake.messages[0].caption, q("Szűrő beállítása:"));
        EXPECT_EQ(table().filter(), "ORSZ = 'USA'");
        EXPECT_TRUE(table().filtered());
        EXPECT_EQ(table().recordCount(), 2u);
        EXPECT_EQ(child<QLabel>(form, "Label2")->text(), q("Bekapcsolva"));
    }
}

TEST_F(FilterDialog, RefusedFirstExpressionLeavesEveryRecordVisible) {
    // No filter was set before this one, so there is no earlier expression to fall back on: the
    // text stays empty and the switch stays off.
    setRow(0, "Gyártó", "=", "HP", "Xor");
    apply();
    EXPECT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(table().filter(), "");
    // Nothing was switched on, and the label does not claim otherwise.
    EXPECT_FALSE(table().filtered());
    EXPECT_EQ(child<QLabel>(form, "Label2")->text(), q("Kikapcsolva"));
    EXPECT_EQ(table().recordCount(), 5u);
}

TEST_F(FilterDialog, LabelShowsTheStateInForceAfterARefusal) {
    // (filter on before, radio button chosen) -> switch and label after a refused condition.
    struct Case {
        bool onBefore, chooseOn, onAfter;
    };
    // After a refusal the switch is on only if it was on before and on was chosen. Choosing on
    // cannot switch on a filter whose new condition was refused, while choosing off still switches
    // off.
    for (const Case& c : {Case{false, true, false}, Case{true, true, true}, Case{true, false, false},
                          Case{false, false, false}}) {
        SCOPED_TRACE(testing::Message() << "before " << c.onBefore << ", chosen " << c.chooseOn);
        // The switch goes off before the expression is set, so each round starts from the same
        // state whatever the round before left.
        table().setFiltered(false);
        table().setFilter("ORSZ = 'USA'");
        table().setFiltered(c.onBefore);
        fake.reset();
        setRow(0, "Gyártó", "=", "HP", "Xor");
        setRow(1, "Ország", "=", "Japán", "");
        apply(c.chooseOn);
        // The condition is checked whichever button is chosen, so choosing off brings the message
        // too.
        ASSERT_EQ(fake.messages.size(), 1u);
        EXPECT_EQ(table().filter(), "ORSZ = 'USA'");
        EXPECT_EQ(table().filtered(), c.onAfter);
        EXPECT_EQ(child<QLabel>(form, "Label2")->text(), c.onAfter ? q("Bekapcsolva") : q("Kikapcsolva"));
        // Two USA records with the switch on, all five with it off; the expression is the same in
        // both cases.
        EXPECT_EQ(table().recordCount(), c.onAfter ? 2u : 5u);
    }
}

TEST_F(FilterDialog, LetterCaseOption) {
    // Written in capitals, unlike the stored name. The shorter name with the same beginning does
    // not pass, because the whole value is compared.
    setRow(0, "Gyártó", "=", "HP PARTNER", "");
    apply();
    EXPECT_TRUE(table().filterCaseInsensitive());
    EXPECT_EQ(visibleNames(), QStringList{q("hp Partner")});

    child<QCheckBox>(form, "CheckBox1")->setChecked(true); // comparisons respect letter case
    apply();
    EXPECT_FALSE(table().filterCaseInsensitive());
    EXPECT_EQ(table().recordCount(), 0u);
}

// The switch and the condition are separate: with an empty expression the table counts as filtered
// and the label says so, though all five records pass.
TEST_F(FilterDialog, EmptyMemoLetsEveryRecordPassEitherWay) {
    apply(true);
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_TRUE(table().filtered());
    EXPECT_EQ(table().recordCount(), 5u);
    EXPECT_EQ(child<QLabel>(form, "Label2")->text(), q("Bekapcsolva"));
    apply(false);
    EXPECT_FALSE(table().filtered());
    EXPECT_EQ(table().recordCount(), 5u);
    EXPECT_EQ(child<QLabel>(form, "Label2")->text(), q("Kikapcsolva"));
}

TEST_F(FilterDialog, SwitchingOffKeepsTheExpressionForLater) {
    setRow(0, "Ország", "=", "Japán", "");
    apply(true);
    // Only the switch changes: the rows still hold the condition, so the same expression is set
    // again and then left without effect.
    apply(false);
    EXPECT_FALSE(table().filtered());
    EXPECT_EQ(table().filter(), "ORSZ = 'Japán'");
    EXPECT_EQ(table().recordCount(), 5u);
}

TEST_F(FilterDialog, RewritesTheCountLabelsOfTheShowingFormsOnly) {
    auto makeForm = [&](const char* name) {
        auto d = std::make_unique<QDialog>();
        auto* label = new QLabel(QStringLiteral("x"), d.get());
        label->setObjectName(QStringLiteral("Label2"));
        host->add(q(name), std::move(d));
        return label;
    };
    QLabel* search = makeForm("Form68");
    QLabel* browse = makeForm("Form76");
    // Only this one is shown; the other is registered too, but its label has to keep its x.
    host->show(QStringLiteral("Form68"));
    setRow(0, "Ország", "=", "Japán", "");
    apply();
    EXPECT_EQ(search->text(), q("2"));
    EXPECT_EQ(browse->text(), q("x")) << "not showing";
    host->form(QStringLiteral("Form68"))->reject();
}

TEST_F(FilterDialog, ResetClearsTheDialogButNotTheFilter) {
    setRow(0, "Ország", "=", "Japán", "And");
    // Two records are in Japan and this row removes one of them, so the count of one at the end
    // shows that the whole condition is still in force after the reset.
    setRow(1, "Gyártó", "<>", "Sony", "");
    apply();
    // Ticked after applying, so that the reset has a changed box to put back.
    child<QCheckBox>(form, "CheckBox1")->setChecked(true);
    child<QPushButton>(form, "BitBtn3")->click();
    for (int row = 0; row < testsupport::filterRowCount(*form); ++row) {
        const auto r = testsupport::filterRow(form, row);
        EXPECT_TRUE(r.field->currentText().isEmpty());
        EXPECT_TRUE(r.op->currentText().isEmpty());
        EXPECT_TRUE(r.value->text().isEmpty());
        EXPECT_TRUE(r.connector->currentText().isEmpty());
    }
    EXPECT_TRUE(child<QPlainTextEdit>(form, "Memo1")->toPlainText().isEmpty());
    EXPECT_TRUE(child<QRadioButton>(form, "RadioButton2")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(form, "CheckBox1")->isChecked());
    // The label tells the state of the table's switch and the radio button the choice in the
    // dialog, so after a reset the two may differ.
    EXPECT_EQ(child<QLabel>(form, "Label2")->text(), q("Bekapcsolva"));
    EXPECT_TRUE(table().filtered());
    EXPECT_EQ(table().recordCount(), 1u);
}

// The filter stays in force after the dialog closes; shown again, the label tells the table's
// switch while the dialog keeps what the user left in it.
TEST_F(FilterDialog, FilterOutlivesTheDialog) {
    host->show(QStringLiteral("Form78"));
    setRow(0, "Ország", "=", "Japán", "");
    apply();
    // Reset before closing, so that the dialog says off while the table is still filtered. Showing
    // it again can then tell which of the two the label follows.
    child<QPushButton>(form, "BitBtn3")->click();
    child<QPushButton>(form, "BitBtn1")->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(table().filtered());
    EXPECT_EQ(table().recordCount(), 2u);

    host->show(QStringLiteral("Form78"));
    EXPECT_EQ(child<QLabel>(form, "Label2")->text(), q("Bekapcsolva"));
    EXPECT_TRUE(child<QRadioButton>(form, "RadioButton2")->isChecked());
    form->reject();

    // Another dialog's table has its own switch.
    auto* users = host->form<FilterBuilderForm>(QStringLiteral("Form83"));
    host->show(QStringLiteral("Form83"));
    EXPECT_EQ(child<QLabel>(users, "Label2")->text(), q("Kikapcsolva"));
    users->reject();
}

// Leaving a row control rebuilds the memo from the rows (and, in the three-row members, so does
// entering one); text typed into the memo by hand counts only until then.
TEST_F(FilterDialog, FocusRebuildsTheMemo) {
    host->show(QStringLiteral("Form78"));
    // Focus changes reach the controls only in an active window, so the rest of the test would
    // mean nothing without this.
    ASSERT_TRUE(testsupport::activate(form));
    const auto r = testsupport::filterRow(form, 0);
    r.field->setFocus();
    QTest::keyClicks(r.field, QStringLiteral("Fax"));
    r.op->setFocus();
    EXPECT_EQ(child<QPlainTextEdit>(form, "Memo1")->toPlainText(), q("FAX   "))
        << "rebuilt on leaving the field combo";

    // The focus goes to the memo before the text does: leaving the operator combo rebuilds the
    // memo and would overwrite text set earlier.
    child<QPlainTextEdit>(form, "Memo1")->setFocus();
    child<QPlainTextEdit>(form, "Memo1")->setPlainText(QStringLiteral("GYART = 'Sony'"));
    // Moving from the memo to the button touches no row control, so the typed text survives until
    // it is applied.
    child<QPushButton>(form, "BitBtn2")->setFocus();
    child<QRadioButton>(form, "RadioButton1")->setChecked(true);
    child<QPushButton>(form, "BitBtn2")->click();
    EXPECT_EQ(table().filter(), "GYART = 'Sony'") << "typed by hand and applied straight from the memo";

    child<QPlainTextEdit>(form, "Memo1")->setPlainText(QStringLiteral("GYART = 'HP'"));
    r.value->setFocus(); // entering a row control replaces the hand-typed text
    EXPECT_EQ(child<QPlainTextEdit>(form, "Memo1")->toPlainText(), q("FAX   "));
    form->reject();
}

// Pressing "Beállít" while a row control holds the focus applies the rows as they stand.
TEST_F(FilterDialog, ApplyFromARowControlTakesItsLatestText) {
    host->show(QStringLiteral("Form78"));
    ASSERT_TRUE(testsupport::activate(form));
    const auto r = testsupport::filterRow(form, 0);
    r.field->setFocus();
    r.field->setEditText(q("Ország"));
    r.op->setEditText(q("="));
    r.value->setFocus();
    testsupport::typeText(r.value, q("Japán"));
    child<QRadioButton>(form, "RadioButton1")->setChecked(true);
    // A real mouse click, unlike click(), can take the focus from the value edit, as it does for
    // the user.
    QTest::mouseClick(child<QPushButton>(form, "BitBtn2"), Qt::LeftButton);
    EXPECT_EQ(table().filter(), "ORSZ = 'Japán'");

    r.value->setFocus();
    r.value->setText(q("USA"));
    // The focus stays in the value edit, so no leave event rebuilds the memo. The new value gets
    // into the filter because pressing the button takes over the rows while one of their controls
    // has the focus.
    child<QPushButton>(form, "BitBtn2")->click(); // no focus change
    EXPECT_EQ(table().filter(), "ORSZ = 'USA'");
    form->reject();
}

TEST(FilterBuilder, FiveRowMemberLayout) {
    QTemporaryDir tmp;
    store::TDataModule2 dm(testsupport::freshDataFolder(tmp));
    // Built by hand with five rows. The definition and the data module are declared before the
    // form, so both outlive it.
    FilterBuilderFormDef m;
    m.caption = q("Hardver eszköz adatok szűrése:");
    m.rows = 5;
    m.fields = {{q("Sorszám"), "SORSZ"}, {q("Megnevezés"), "MEGNEV"}};
    m.numericFields = {"SORSZ"};
    FilterBuilderForm f(m, dm.tbl_Hardver);
    // The width is that of a three-row dialog; the height is 62 more than its 265, which is 31 for
    // each of the two extra rows.
    EXPECT_EQ(f.size(), QSize(541, 327));
    ASSERT_EQ(testsupport::filterRowCount(f), 5);
    // Rows are counted from 0 here but from 1 on screen, so row 4 carries the label 5.
    const auto last = testsupport::filterRow(f, 4); // ComboBox15, Edit5, Label7
    EXPECT_EQ(last.connector->itemText(2), q("Xor"));
    EXPECT_EQ(last.label->buddy(), last.field);
    EXPECT_EQ(last.label->text(), QStringLiteral("5."));
}

} // namespace
