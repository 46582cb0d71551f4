// The invoice views and reports: the item grids follow the head the navigator moves to, a print
// fills the single-invoice report from the invoice on screen (also from a row chosen in the tabular
// view), the supplier of an invoice opens the supplier browse form, and the lists follow the filter
// set in the invoice filter dialog, each invoice with its own items.
#include "invoices/browse_members.h"
#include "invoices/reports.h"

#include "tests/invoices/invoice_fixture.h"
#include "ui/navigator_bar.h"
#include "ui/report/document.h"
#include "ui/report/preview.h"
#include "ui/table_model.h"

#include "masterdata/browse_members.h"
#include "store/report_registry.h"

#include "masterdata/reports.h"
#include "tests/support/filter_rows.h"

#include <QAbstractButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

using masterdata::BrowseForm;
using masterdata::GridBrowseForm;
using testsupport::addRecord;
using testsupport::child;
using testsupport::fakeServices;
using testsupport::press;
using testsupport::q;

// The item names are different in all three invoices, so a text found in a grid or a printout
// points to one invoice. Two invoices share a supplier, so the supplier's name would not tell them
// apart.
class InvoiceViews : public invoicetest::InvoiceFormsTest {
protected:
    void SetUp() override {
        InvoiceFormsTest::SetUp();
        // The base set-up creates only the invoice forms; the supplier browse form has to be added
        // to the same host before an invoice can open it.
        masterdata::createBrowseForms(*host); // the supplier browse form
        store("SZ-1", "Alfa Kft.", "SL-10", {{"egér", "1000"}, {"billentyűzet", "2000"}});
        store("SZ-2", "Béta Bt.", "SL-20", {{"monitor", "50000"}});
        // The totals come to 3000, 50000 and 13300, so a limit of 10000 leaves out SZ-1 alone.
        store("SZ-3", "Alfa Kft.", "SL-30", {{"kábel", "300"}, {"hub", "4000"}, {"táp", "9000"}});
        // The forms show the current head, so each test begins on SZ-1.
        table("tbl_Szla").first();
        // Printouts are collected in memory instead of being shown. The sink in force before is
        // kept for TearDown().
        previous_ =
            ui::report::setPreviewSink([this](const ui::report::Document& d) { printed.push_back(d); });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it has to be taken out before the fixture
        // is destroyed; a later print would otherwise write into a dead object.
        ui::report::setPreviewSink(previous_);
        InvoiceFormsTest::TearDown();
    }

    // Stores the items first and adds up their net prices, then writes the head with that sum.
    // Gross equals net here, without VAT, so SUMNETT and SUMBR are the same: 300 + 4000 + 9000
    // gives 13300 for SZ-3.
    void store(const char* number, const char* supplier, const char* note,
               const std::vector<std::pair<const char*, const char*>>& items) {
        long long sum = 0;
        int n = 0;
        for (const auto& [name, net] : items) {
            addRecord(table("tbl_Szla_Tet"), {{"SZLASZ", number},
                                              {"TETSZ", std::to_string(++n)},
                                              {"MEGNEV", name},
                                              {"NETTAR", net},
                                              {"BRAR", net}});
            sum += std::stoll(net);
        }
        addRecord(table("tbl_Szla"), {{"SZLASZ", number},
                                      {"SZALL", supplier},
                                      {"SZLEVSZ", note},
                                      {"IRSZ", "1111"},
                                      {"TELEP", "Budapest"},
                                      {"UTCA", "Fő utca"},
                                      {"HAZSZ", "1"},
                                      {"SUMNETT", std::to_string(sum)},
                                      {"SUMBR", std::to_string(sum)}});
    }
    // Reads the model and not the painted cells, so rows scrolled out of sight are included. The
    // column counts from 0.
    QStringList gridColumn(QWidget& form, const char* grid, int column) {
        auto* model = child<ui::DbGrid>(form, grid)->tableModel();
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, column).data().toString();
        return out;
    }
    // Keeps the order of documents, pages and texts, which the tests use to check what is printed
    // after what.
    QStringList printedTexts() const {
        QStringList all;
        for (const ui::report::Document& d : printed)
            for (const ui::report::Page& p : d.pages)
                all += p.texts();
        return all;
    }

    // Grows with every print of a test; one that looks at a second report by itself has to clear
    // it first.
    std::vector<ui::report::Document> printed;
    ui::report::PreviewSink previous_;
};

TEST_F(InvoiceViews, NavigatorSwitchesTheItems) {
    for (const char* name : {"Form72", "Form146", "Form148"}) {
        // The forms share the head table, and the round before left it on SZ-2.
        table("tbl_Szla").first();
        auto& form = open<QDialog>(name);
        // In Form148 the first grid holds the invoices themselves, so the items are in the second.
        const char* items = std::string(name) == "Form148" ? "DBGrid2" : "DBGrid1";
        EXPECT_EQ(gridColumn(form, items, 2), (QStringList{q("egér"), q("billentyűzet")})) << name;
        child<ui::NavigatorBar>(form, "DBNavigator1")->button(ui::NavigatorBar::Next)->click();
        EXPECT_EQ(gridColumn(form, items, 2), (QStringList{q("monitor")})) << name;
        // The tabular view is left out of these checks, which read the single-invoice inputs of
        // the other two forms.
        if (std::string(name) != "Form148") {
            EXPECT_EQ(child<QLineEdit>(form, "DBEdit8")->text(), "SZ-2");
            EXPECT_EQ(child<QLabel>(form, "GrossTotal")->text(), "50000");
        }
        press(form, "BitBtn1");
    }
}

TEST_F(InvoiceViews, PrintFromTheTabularViewPrintsTheChosenRow) {
    auto& form = open<GridBrowseForm>("Form148");
    ui::DbGrid* heads = form.grid();
    // Clicks the centre of a cell in the third row, which is SZ-3. The current head was SZ-1 until
    // then, so a print that ignored the click would come out with the wrong invoice.
    QTest::mouseClick(heads->viewport(), Qt::LeftButton, {},
                      heads->visualRect(heads->model()->index(2, 1)).center());
    child<QToolButton>(form, "SpeedButton2")->click();
    ASSERT_EQ(printed.size(), 1u);
    const QStringList texts = printedTexts();
    EXPECT_TRUE(texts.contains(q("Tárolt számla adatai")));
    EXPECT_TRUE(texts.contains(q("SZ-3")));
    // The address is stored in four fields and printed as one line.
    EXPECT_TRUE(texts.contains(q("1111 Budapest Fő utca 1")));
    for (const char* item : {"kábel", "hub", "táp"})
        EXPECT_TRUE(texts.contains(q(item))) << item;
    // This item and the number below belong to SZ-1, the invoice that was current before the
    // click.
    EXPECT_FALSE(texts.contains(q("egér")));
    EXPECT_FALSE(texts.contains(q("SZ-1")));
    EXPECT_TRUE(texts.contains(q("13300")));
}

TEST_F(InvoiceViews, SupplierOfTheInvoiceOpensTheSupplierBrowse) {
    auto& browse = open<BrowseForm>("Form146");
    auto* supplier = child<QLineEdit>(browse, "DBEdit1");
    QTest::mouseClick(supplier, Qt::LeftButton);
    EXPECT_TRUE(host->isShowing(q("Form79")));
    // Opening the form is not enough: the register must also stand on the supplier of the invoice,
    // since the browse form shows the current record.
    EXPECT_EQ(table("tbl_T_Szall").asString("SZALL"), "Alfa Kft.");
    // Closed here so that the later check that Form79 is not showing has a meaning.
    host->form(q("Form79"))->close();

    // A supplier gone from the register is said to be missing.
    table("tbl_Szla").next();
    // findKey looks in the active index, so the order by name is needed to find a supplier by
    // name.
    table("tbl_T_Szall").setIndexName("SZALL");
    ASSERT_TRUE(table("tbl_T_Szall").findKey(dbase::KeyValue(std::string("Béta Bt."))));
    table("tbl_T_Szall").remove();
    fakeServices().reset();
    QTest::mouseClick(supplier, Qt::LeftButton);
    ASSERT_NE(fakeServices().lastMessage(), nullptr);
    EXPECT_EQ(fakeServices().lastMessage()->text, q("Nincs ilyen szállító az adatbázisban !!!"));
    EXPECT_FALSE(host->isShowing(q("Form79")));
    press(browse, "BitBtn1");

    // The display form answers a double click the same way.
    table("tbl_Szla").first();
    auto& display = open<BrowseForm>("Form72");
    QTest::mouseDClick(child<QLineEdit>(display, "DBEdit1"), Qt::LeftButton);
    EXPECT_TRUE(host->isShowing(q("Form79")));
}

TEST_F(InvoiceViews, ListsFollowTheFilterWithEachInvoicesItems) {
    auto& filter = open<masterdata::FilterBuilderForm>("Form164");
    const auto row = testsupport::filterRow(filter, 0);
    // The condition is a gross total above 10000: SZ-2 with 50000 and SZ-3 with 13300 pass, SZ-1
    // with 3000 does not.
    row.field->setEditText(q("Bruttó összesen"));
    row.op->setEditText(q(">"));
    row.value->setText(q("10000"));
    filter.RebuildFilterMemo();
    child<QRadioButton>(filter, "RadioButton1")->setChecked(true);
    child<QPushButton>(filter, "BitBtn2")->click();
    // The dialog is closed before any report is opened, so the filter has to last beyond it.
    press(filter, "BitBtn1");

    ASSERT_TRUE(store::openReport(q("QuickReport150")));
    const QStringList texts = printedTexts();
    EXPECT_TRUE(texts.contains(q("/Teljes lista/")));
    EXPECT_TRUE(texts.contains(q("SZ-2")));
    EXPECT_TRUE(texts.contains(q("SZ-3")));
    EXPECT_FALSE(texts.contains(q("SZ-1")));
    EXPECT_FALSE(texts.contains(q("egér")));
    // Each invoice is followed by its own items; the delivery note prints under its heading.
    EXPECT_LT(texts.indexOf(q("SZ-2")), texts.indexOf(q("monitor")));
    // indexOf gives -1 for a text that is not there, so these comparisons also fail when an item
    // is missing: "monitor" in the one before, "kábel" in the one after.
    EXPECT_LT(texts.indexOf(q("monitor")), texts.indexOf(q("SZ-3")));
    EXPECT_LT(texts.indexOf(q("SZ-3")), texts.indexOf(q("kábel")));
    EXPECT_TRUE(texts.contains(q("SL-20")));
    EXPECT_EQ(texts.count(q("SZ-2")), 1);

    // Without this the texts of the full list would still be there, and the check that "monitor"
    // is absent would fail.
    printed.clear();
    ASSERT_TRUE(store::openReport(q("QuickReport149")));
    const QStringList simple = printedTexts();
    EXPECT_TRUE(simple.contains(q(" /Egyszerűsített lista/")));
    EXPECT_TRUE(simple.contains(q("SZ-3")));
    EXPECT_FALSE(simple.contains(q("SZ-1")));
    // The simplified list prints the heads alone, without their items.
    EXPECT_FALSE(simple.contains(q("monitor")));

    // The browse views show the same invoices.
    auto& grid = open<GridBrowseForm>("Form148");
    // Column 7 of the invoice grid holds the number. Comparing the whole list checks the order
    // too, and that SZ-1 is left out.
    EXPECT_EQ(gridColumn(grid, "DBGrid1", 7), (QStringList{q("SZ-2"), q("SZ-3")}));
}

TEST_F(InvoiceViews, TheReportDesignsAreSound) {
    // checkReport() returns the problems it finds, so an empty list is a pass. On a failure it is
    // run again to print them after the name of the report.
    for (const ui::report::ReportDef& d : {invoices::singleInvoiceReport(invoices::kDisplayReport),
                                           invoices::simpleList(), invoices::fullList()})
        EXPECT_TRUE(ui::report::checkReport(d, masterdata::dataModuleTables()).isEmpty())
            << d.name << ": "
            << ui::report::checkReport(d, masterdata::dataModuleTables()).join(u'\n').toStdString();
}

} // namespace

namespace {

// Adds nothing to the shared set-up, so the forms looked up below must all come from
// invoices::createForms().
class InvoiceCommands : public invoicetest::InvoiceFormsTest {};

TEST_F(InvoiceCommands, EveryFormAndListTheMenuOpensExists) {
    for (const char* name : {"Form25", "Form26", "Form27", "Form28", "Form29", "Form71", "Form72", "Form73",
                             "Form74", "Form75", "Form85", "Form137", "Form146", "Form148", "Form164"}) {
        QDialog* form = host->form(q(name));
        // A missing form ends the test here, because the next line reads a property through the
        // pointer.
        ASSERT_NE(form, nullptr) << name;
        // The class name is the form's name with a T in front, such as "TForm25".
        EXPECT_EQ(form->property("formClass").toString(), QStringLiteral("T") + q(name));
    }
    // The reports are only looked up in the registry here, not opened.
    EXPECT_TRUE(store::hasReport(q("QuickReport149")));
    EXPECT_TRUE(store::hasReport(q("QuickReport150")));
}

} // namespace
