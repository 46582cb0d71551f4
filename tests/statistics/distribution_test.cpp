// The distribution forms and the share-of-whole forms driven as a user drives them: the form is
// shown, a grid row is double-clicked, the share form's labels and pie are read, its buttons pressed.

#include "statistics/distribution_members.h"
#include "statistics/forms.h"
#include "statistics/share_forms.h"

#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "ui/chart_view.h"
#include "ui/db_grid.h"

#include "dbase/table.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace statistics;
using testsupport::child;
using testsupport::fakeServices;
using testsupport::q;

// Finds the label by its object name and returns what it displays, so the tests compare the
// figures as the user sees them rather than the form's inner state.
QString text(const QObject& form, const char* label) {
    return child<QLabel>(form, label)->text();
}

// The part of a chart point that the tests compare. The defaulted equality lets whole vectors go
// into EXPECT_EQ; the values are compared exactly as doubles, which works because the expected
// percentages are whole numbers.
struct Point {
    double value;
    QString label;
    QColor colour;
    bool operator==(const Point&) const = default;
};

// Copies series 0 in the chart's own order, so a comparison with the result also fixes which slice
// comes first.
std::vector<Point> pie(const QObject& form) {
    std::vector<Point> out;
    for (const ui::ChartPoint& p : child<ui::ChartView>(form, "Chart1")->points(0))
        out.push_back({p.value, p.label, p.colour});
    return out;
}

// Runs the distribution forms over a fresh data module and form host. A test adds its rows first
// and shows the form afterwards, because the figures are read from the form as it stands once
// shown.
class Distributions : public testsupport::DataModuleTest {
protected:
    // The order matters: createForms dereferences the host, so openFormHost has to come before it,
    // and the data module is opened ahead of both.
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        openFormHost(true);
        createForms(*host);
    }
    // Forms are hidden while the host can still be asked for them, hence before the base class
    // tears down. names() also yields forms that were never made, for which made() gives null.
    void TearDown() override {
        for (const QString& n : host->names())
            if (QDialog* f = host->made(n)) f->hide(); // a form never made has nothing to hide
        DataModuleTest::TearDown();
    }
    // Appends rows through a cursor of its own (the data module's detail tables keep their links).
    void add(const char* file, const std::vector<testsupport::FieldValues>& rows) {
        // The argument is a file name such as "Hardver.dbf", not a component name. An empty entry
        // in rows adds a record with no field set, which is how the tests produce blank values.
        dbase::Table t(dm->database(), file);
        t.open();
        for (const auto& r : rows)
            testsupport::addRecord(t, r);
    }
    DistributionForm& show(const char* name) { return showForm<DistributionForm>(q(name)); }
    ui::DbGrid* grid(DistributionForm& f) { return child<ui::DbGrid>(f, "DBGrid1"); }
    // Reads the display text of one column from top to bottom, so comparing the list also checks
    // the order of the rows.
    QStringList column(DistributionForm& f, int c) {
        QStringList out;
        auto* m = grid(f)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, c).data().toString();
        return out;
    }
    // Sends a plain click and then a double click to the middle of the row's first cell.
    // visualRect gives viewport coordinates, so the events have to go to the viewport and not to
    // the grid itself.
    void doubleClick(DistributionForm& f, int row) {
        ui::DbGrid* g = grid(f);
        const QRect r = g->visualRect(g->model()->index(row, 0));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Both accessors fetch the form without showing it. That lets a test check that a form stayed
    // hidden, as well as read it after a double click has opened it.
    QDialog& shareForm() { return hostForm<ShareForm>(q(ShareFormName)); }
    FourMeasureForm& fourMeasures() { return hostForm<FourMeasureForm>(q(FourMeasureFormName)); }
};

TEST_F(Distributions, BlanksStayOutOfTheRowsAndTheWhole) {
    // Six records, of which three hold A, one holds B and two are blank. The whole is therefore 4
    // and not 6, which makes A 3 / 4 = 75 % and B 1 / 4 = 25 %.
    add("Hardver.dbf",
        {{{"ESZKTIP", "A"}}, {{"ESZKTIP", "B"}}, {{"ESZKTIP", "A"}}, {}, {{"ESZKTIP", "A"}}, {}});
    auto& f = show("Form208");
    EXPECT_EQ(f.windowTitle(), q("Hardver adatok megoszlása /Eszköz típus szerint/:"));
    EXPECT_EQ(text(f, "Label1"), q("Hardver adatokban tárolt eszköz típusok száma"));
    // Label2 counts the distinct values, A and B, not the records behind them.
    EXPECT_EQ(text(f, "Label2"), "2");
    EXPECT_EQ(column(f, 0), (QStringList{"A", "B"}));
    EXPECT_EQ(column(f, 1), (QStringList{"3", "1"}));
    EXPECT_EQ(grid(f)->model()->headerData(1, Qt::Horizontal).toString(), q("Tárolva"));
    EXPECT_EQ(grid(f)->statusTip(), q("Dupla click: Eszköz típus az egészhez viszonyítva !"));

    doubleClick(f, 0);
    QDialog& s = shareForm();
    ASSERT_TRUE(s.isVisible());
    EXPECT_EQ(text(s, "Label1"), q("Eszköz típus:"));
    EXPECT_EQ(text(s, "Label4"), "A");
    EXPECT_EQ(text(s, "Label5"), "3");
    EXPECT_EQ(text(s, "Label6"), "75");
    // The whole is the sum of the grid's counts, 3 + 1; with the blanks included it would read 6
    // and the share would drop to 50.
    EXPECT_EQ(text(s, "Label11"), "4");
    EXPECT_EQ(text(s, "Label14"), q("Összes eszk. típ. (egész):"));
    EXPECT_EQ(child<ui::ChartView>(s, "Chart1")->titleLines(),
              QStringList{q("Eszköz típus szerinti megoszlás")});
    // The second slice is what remains of the hundred: 100 - 75 = 25.
    EXPECT_EQ(pie(s), (std::vector<Point>{{75, q("Eszk. típ."), QColor(0, 0, 255)},
                                          {25, q("Egyéb"), QColor(255, 0, 0)}}));
    s.hide();

    // A second caller replaces every text and slice.
    doubleClick(f, 1);
    EXPECT_EQ(text(s, "Label4"), "B");
    EXPECT_EQ(text(s, "Label6"), "25");
    // Two points, not four: the slices of the first call are gone instead of being added to.
    EXPECT_EQ(pie(s).size(), 2u);
    // The row that was clicked has become the grid's current row, so the share is that of B and
    // not of the row used before.
    EXPECT_EQ(grid(f)->currentIndex().row(), 1);
}

TEST_F(Distributions, ValuesDifferingInCaseAreTwoRowsAndDeletedRowsDoNotCount) {
    // The HP record is the one deleted below. Three records remain: "Dell" twice and "DELL" once.
    add("Hardver.dbf",
        {{{"GYARTO", "Dell"}}, {{"GYARTO", "DELL"}}, {{"GYARTO", "Dell"}}, {{"GYARTO", "HP"}}});
    dbase::Table& hw = table("tbl_Hardver");
    hw.last();
    hw.remove();
    auto& f = show("Form209");
    EXPECT_EQ(text(f, "Label2"), "2");
    QStringList values = column(f, 0);
    // Sorting makes the check independent of the order in which the grid lists the two spellings;
    // a capital E sorts before a small one, so "DELL" comes first.
    values.sort();
    EXPECT_EQ(values, (QStringList{"DELL", "Dell"}));
    // The total is 2 + 1. A deleted record that still counted would make it 4, and Label2 above
    // would read 3.
    EXPECT_EQ(f.totals().totals[0], 3);
}

TEST_F(Distributions, ALongValueIsElidedWithTheWholeTextAsTooltip) {
    // W is among the widest letters, so thirty of them cannot fit the label whatever the desktop's
    // font is.
    const std::string longType(30, 'W'); // the whole width of the field
    add("Hardver.dbf", {{{"ESZKTIP", longType}}});
    auto& f = show("Form208");
    doubleClick(f, 0);
    auto* value = child<QLabel>(shareForm(), "Label4");
    EXPECT_NE(value->text(), QString::fromStdString(longType));
    // U+2026 is the single ellipsis character, not three full stops.
    EXPECT_TRUE(value->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(value->toolTip(), QString::fromStdString(longType));
    // The only value present is the whole: 1 of 1. The remainder is 0, yet its point is kept, so
    // index 1 of the pie exists.
    EXPECT_EQ(text(shareForm(), "Label6"), "100");
    EXPECT_EQ(pie(shareForm())[1].value, 0); // the "Egyéb" point is there at 0
}

TEST_F(Distributions, AnEmptyResultRefusesTheShare) {
    // Neither record has a device type; the second carries only another field. The grouping yields
    // no row at all rather than one row for blanks.
    add("Hardver.dbf", {{}, {{"MEGNEV", "x"}}});
    auto& f = show("Form208");
    EXPECT_EQ(text(f, "Label2"), "0");
    EXPECT_EQ(grid(f)->model()->rowCount(), 0);
    // There is no row to double-click, so the grid's signal is raised by name with an invalid
    // index. The handler must cope with that index and answer with the message.
    QMetaObject::invokeMethod(grid(f), "doubleClicked", Q_ARG(QModelIndex, QModelIndex()));
    ASSERT_EQ(fakeServices().messages.size(), 1u);
    EXPECT_EQ(fakeServices().messages[0].text, q("Az eljárás nem hajtható végre !!!"));
    EXPECT_EQ(fakeServices().messages[0].caption, q("Egészhez viszonyítás:"));
    EXPECT_FALSE(shareForm().isVisible());
}

TEST_F(Distributions, AssociationsCountRowsPerSoftware) {
    std::vector<testsupport::FieldValues> rows;
    // Two records for the first program and six for the second, eight in all. Column 3 holds these
    // counts, and the shares are 6 / 8 = 75 % and 2 / 8 = 25 %.
    for (int i = 0; i < 2; ++i)
        rows.push_back({{"SZVSORSZ", "1"}, {"SZVMEGN", "Office"}, {"SZVVERZIO", "2019"}});
    for (int i = 0; i < 6; ++i)
        rows.push_back({{"SZVSORSZ", "2"}, {"SZVMEGN", "Win's"}, {"SZVVERZIO", "11"}});
    add("Szoftver_szg.dbf", rows);
    auto& f = show("Form262");
    // The member's size, wider where a column title needs it.
    EXPECT_GE(f.width(), 617);
    EXPECT_EQ(f.height(), 316);
    EXPECT_EQ(text(f, "Label2"), "2");
    EXPECT_EQ(column(f, 3), (QStringList{"2", "6"}));
    doubleClick(f, 1);
    // The apostrophe in the name has to reach the label unchanged.
    EXPECT_EQ(text(shareForm(), "Label4"), q("Win's"));
    EXPECT_EQ(text(shareForm(), "Label6"), "75");
    EXPECT_EQ(text(shareForm(), "Label11"), "8");
    shareForm().hide();
    doubleClick(f, 0);
    EXPECT_EQ(text(shareForm(), "Label6"), "25");
}

TEST_F(Distributions, TheFullVersionFlagReadsTrueOrFalse) {
    // Two true and one false. False is listed first, so row 1 is the true one, and 2 / 3 = 66.67 %
    // is shown rounded to 67.
    add("Szoftver.dbf", {{{"TPF", "T"}}, {{"TPF", "F"}}, {{"TPF", "T"}}});
    auto& f = show("Form247");
    EXPECT_EQ(text(f, "Label2"), "2");
    doubleClick(f, 1);
    EXPECT_EQ(text(shareForm(), "Label4"), "True");
    EXPECT_EQ(text(shareForm(), "Label6"), "67");
}

TEST_F(Distributions, InvoicesShowFourMeasures) {
    // The figures are chosen so that the measures disagree: Alfa has 3 of 4 invoices, 75 %, but
    // 100000 of the 400000 net total, 25 %.
    add("Szamla.DBF", {{{"SZALL", "Alfa"}, {"SUMNETT", "40000"}, {"SUMAFA", "0"}, {"SUMBR", "40000"}},
                       {{"SZALL", "Alfa"}, {"SUMNETT", "30000"}, {"SUMAFA", "0"}, {"SUMBR", "30000"}},
                       {{"SZALL", "Alfa"}, {"SUMNETT", "30000"}, {"SUMAFA", "0"}, {"SUMBR", "30000"}},
                       {{"SZALL", "Beta"}, {"SUMNETT", "300000"}, {"SUMAFA", "0"}, {"SUMBR", "300000"}}});
    auto& f = show("Form265");
    EXPECT_EQ(f.windowTitle(), q(" Számla adatok megoszlása /Szállító szerint/:"));
    EXPECT_EQ(column(f, 2), (QStringList{"100000", "300000"}));
    doubleClick(f, 0);
    FourMeasureForm& m = fourMeasures();
    ASSERT_TRUE(m.isVisible());
    // Label6 holds the share by number of invoices and keeps it when another measure is chosen;
    // Label13 follows the chosen measure. On opening the two agree because the count is the first
    // measure.
    EXPECT_EQ(text(m, "Label6"), "75");
    EXPECT_EQ(text(m, "Label7"), q("Előfordulás"));
    EXPECT_EQ(text(m, "Label13"), "75");
    auto* b1 = child<QPushButton>(m, "Button1");
    auto* b2 = child<QPushButton>(m, "Button2");
    auto* b3 = child<QPushButton>(m, "Button3");
    // The button of the measure on display is disabled, so the disabled button tells which measure
    // is active.
    EXPECT_FALSE(b1->isEnabled());
    EXPECT_EQ(b2->text(), q("Nettó összesen"));
    EXPECT_EQ(child<ui::ChartView>(m, "Chart1")->titleLines(),
              QStringList{q("Szállító szerinti megoszlás /Előfordulás/")});

    QTest::mouseClick(b2, Qt::LeftButton);
    EXPECT_EQ(text(m, "Label7"), q("Nettó összesen"));
    EXPECT_EQ(text(m, "Label11"), "400000");
    EXPECT_EQ(text(m, "Label12"), "100000");
    EXPECT_EQ(text(m, "Label13"), "25");
    EXPECT_EQ(text(m, "Label6"), "75");
    EXPECT_TRUE(b1->isEnabled());
    EXPECT_FALSE(b2->isEnabled());

    // No VAT at all: the measure refuses and nothing changes.
    QTest::mouseClick(b3, Qt::LeftButton);
    ASSERT_EQ(fakeServices().messages.size(), 1u);
    EXPECT_EQ(fakeServices().messages[0].text, q("Az eljárás nem hajtható végre !!!"));
    // The VAT amounts add up to 0, so there is no whole to take a share of. The net figures stay
    // and Button2 is still the disabled one.
    EXPECT_EQ(text(m, "Label13"), "25");
    EXPECT_FALSE(b2->isEnabled());

    QTest::mouseClick(child<QPushButton>(m, "BitBtn1"), Qt::LeftButton);
    // BitBtn1 also ends the invoice mode: the measure buttons go back from the invoice amounts to
    // purchase price, price and value, along with their status tips.
    EXPECT_FALSE(m.invoiceMode());
    EXPECT_EQ(b2->text(), q("Besz.-i Ár"));
    EXPECT_EQ(b3->text(), q("Ár"));
    EXPECT_EQ(child<QPushButton>(m, "Button4")->text(), q("Érték"));
    EXPECT_EQ(b2->statusTip(), q("Diagram beszerzési ár szerint !"));
}

// Large totals and long names: every column of an invoice distribution is as wide as its title and
// its amounts and the window shows them side by side; the pie form's figures panel shows the whole
// of a seven-digit total and of its bold measure name.
TEST_F(Distributions, InvoiceAmountsAndThePieFiguresAreShownWhole) {
    // In both records net and VAT add up to gross: 551181 + 148819 = 700000 and 296062 + 79937 =
    // 375999. The gross total, 1075999, has the seven digits the test needs.
    add("Szamla.DBF", {{{"SZALL", "Hosszabb nevű szállító és társa Kft."},
                        {"SUMNETT", "551181"},
                        {"SUMAFA", "148819"},
                        {"SUMBR", "700000"}},
                       {{"SZALL", "Beta"}, {"SUMNETT", "296062"}, {"SUMAFA", "79937"}, {"SUMBR", "375999"}}});
    auto& f = show("Form265");
    // Pending layout and resize events must be handled first, or the widths measured below would
    // not be the final ones.
    QCoreApplication::processEvents();
    ui::DbGrid* g = grid(f);
    ASSERT_EQ(g->model()->rowCount(), 2);
    // sizeHintForColumn is public in QAbstractItemView but protected in QTableView, so it is
    // called through a pointer to the base class.
    const QAbstractItemView* view = g;
    int columns = 0;
    for (int c = 0; c < g->model()->columnCount(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_GE(g->columnWidth(c), view->sizeHintForColumn(c));
        EXPECT_GE(g->columnWidth(c), g->horizontalHeader()->sectionSizeHint(c));
        columns += g->columnWidth(c);
    }
    EXPECT_LE(columns, g->viewport()->width()); // no column beyond the window's edge
    EXPECT_EQ(column(f, 4), (QStringList{"375999", "700000"}));

    doubleClick(f, 0);
    FourMeasureForm& m = fourMeasures();
    ASSERT_TRUE(m.isVisible());
    QTest::mouseClick(child<QPushButton>(m, "Button4"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(text(m, "Label7"), q("Bruttó összesen"));
    EXPECT_EQ(text(m, "Label11"), "1075999");
    // Each text must fit the width inside its label, and the label's bottom right corner must lie
    // within the form; the name streamed after the check tells which label failed.
    for (const char* name : {"Label7", "Label8", "Label9", "Label10", "Label11", "Label12", "Label13"}) {
        auto* l = child<QLabel>(m, name);
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width()) << name;
        EXPECT_TRUE(m.rect().contains(l->mapTo(&m, l->rect().bottomRight()))) << name;
    }
    for (int b = 1; b <= 4; ++b) {
        // The byte array behind constData() lives until the end of the full expression, long
        // enough for the lookup by name.
        auto* button = child<QPushButton>(m, QStringLiteral("Button%1").arg(b).toLatin1().constData());
        // The 8 pixels leave room for the button's frame beside its text.
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + 8, button->width()) << b;
    }
}

// No records are added, so each statement runs over empty tables and must give 0 rather than fail.
TEST_F(Distributions, EveryMemberRunsItsStatementAndCarriesItsTexts) {
    EXPECT_EQ(distributionMembers().size(), 30u);
    for (const DistributionFormDef& d : distributionMembers()) {
        auto& f = show(d.form);
        EXPECT_EQ(text(f, "Label2"), "0") << d.form;
        EXPECT_EQ(f.windowTitle(), q(d.caption));
        f.hide();
    }
    // The statement is compared character by character, double blank and line breaks included. The
    // index ties the check to the order of the members, so inserting one ahead of it means
    // changing the index here.
    EXPECT_EQ(distributionSql(distributionMembers()[5]),
              "SELECT ESZKTIP,  COUNT(ESZKTIP)\nFROM Hardver\nGROUP BY ESZKTIP");
    EXPECT_EQ(hostForm<DistributionForm>("Form268").property("formClass").toString(), "Tform268");
}

// The caption rows of both pie forms get the height their font needs, accents above the capitals
// ("Összes") and tails below the line ("g") included, in the desktop's font and in a larger one.
TEST(PieForms, CaptionRowsHaveTheHeightTheirFontNeeds) {
    // The application font is global to the process. The destructor puts it back however the test
    // ends, so later tests do not measure with the larger one.
    const struct KeepFont {
        QFont desktop = QApplication::font();
        ~KeepFont() { QApplication::setFont(desktop); }
    } kept;
    // 0 stands for the desktop's own font. It has to come first, since the font set in the second
    // pass stays until the end of the test.
    for (const int points : {0, 14}) {
        SCOPED_TRACE(points);
        if (points) {
            QFont larger = kept.desktop;
            larger.setPointSize(points);
            QApplication::setFont(larger);
        }
        // The forms are built inside the loop, after the font is set, so that they size their rows
        // by it. They are filled directly, without a form host or a data module.
        ShareForm share;
        share.fill(ShareOfWhole{q("Eszköz típus:"), q("Nyomtató"), 3, 12, q("Összes eszk. típ. (egész):"),
                                q("Nyomtató"), q("Megoszlás")},
                   25);
        FourMeasureForm four;
        FourMeasureShare figures{q("Szállító:"), q("Alfa Kft."), q("Alfa"), {}};
        // Only the first measure is given, 1 of 4, which matches the 25 passed to fill.
        figures.measures[0] = Measure{1, 4, q("Megoszlás")};
        four.fill(figures, 25);
        for (QDialog* form : {static_cast<QDialog*>(&share), static_cast<QDialog*>(&four)}) {
            form->show();
            QCoreApplication::processEvents();
            auto* panel = child<QWidget>(*form, "Panel1");
            const QRect room = panel->contentsRect();
            int rows = 0;
            for (QLabel* l : panel->findChildren<QLabel*>()) {
                SCOPED_TRACE(l->objectName().toStdString() + " " + l->text().toStdString());
                const QFontMetrics fm = l->fontMetrics();
                // Every pixel the glyphs reach, the accents above the capitals and the tails below
                // the line, lies inside the label as it draws its line, centred in its height.
                const QRect ink = fm.boundingRect(l->text() + q("ÖŐÁgjy"));
                const QRect r = l->contentsRect();
                // With a label 20 high, a font height of 16 and an ascent of 13, the baseline lies
                // at 2 + 13 = 15 below the top.
                const int baseline = r.top() + (r.height() - fm.height()) / 2 + fm.ascent();
                EXPECT_GE(baseline + ink.top(), r.top());
                EXPECT_LE(baseline + ink.bottom(), r.bottom());
                EXPECT_TRUE(room.contains(QRect(l->mapTo(panel, QPoint(0, 0)), l->size())));
                ++rows;
            }
            // Without this, a panel in which no labels were found would pass, the loop having
            // checked nothing.
            EXPECT_GE(rows, 6);
            // The pie keeps a sensible share of the window.
            EXPECT_GE(child<ui::ChartView>(*form, "Chart1")->height(), 180);
            form->hide();
        }
    }
}

} // namespace
