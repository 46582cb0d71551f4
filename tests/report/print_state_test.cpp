// What a print leaves behind: the table state guard, the layout's own restoring, and a preview
// request that puts filter, index, position and report texts back before its window opens.
#include "report_fixture.h"

#include "dbase/filter.h"
#include "ui/report/preview.h"
#include "ui/report/table_state_guard.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

using namespace reporttest;

namespace {

class PrintStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        table = makeManufacturers(tmp, {"Delta", "Alfa", "O'Brien", "Cézár", "Béta"});
        table->setIndexName("GYART");
    }
    void TearDown() override { setPreviewSink({}); }

    // Moves to the record with this name on the current view.
    void goTo(const std::string& name) {
        for (table->first(); !table->eof(); table->next())
            if (table->asString("GYART") == name) return;
        FAIL() << name << " not visible";
    }

    testsupport::TempDatabase tmp;
    std::unique_ptr<dbase::Table> table;
};

TEST_F(PrintStateTest, GuardPutsBackFilterIndexAndTheSameRecord) {
    table->setFilter("GYART <> 'Delta'");
    table->setFiltered(true);
    goTo("Cézár");
    const std::uint32_t rec = table->recNo();
    {
        TableStateGuard guard(*table);
        table->setIndexName("");
        table->setFilter("GYART = " + dbase::quote("O'Brien"));
        table->setFilterCaseInsensitive(true);
        table->first();
        ASSERT_EQ(table->asString("GYART"), "O'Brien");
    }
    EXPECT_EQ(table->indexName(), "GYART");
    EXPECT_EQ(table->filter(), "GYART <> 'Delta'");
    EXPECT_TRUE(table->filtered());
    EXPECT_FALSE(table->filterCaseInsensitive());
    EXPECT_EQ(table->recNo(), rec);
    EXPECT_FALSE(table->eof());
    table->next();
    EXPECT_EQ(table->asString("GYART"), "O'Brien"); // still the name order
}

TEST_F(PrintStateTest, GuardReturnsToTheRecordByNumberWhateverTheIndex) {
    goTo("Béta");
    const std::uint32_t rec = table->recNo();
    TableStateGuard guard(*table);
    table->setFiltered(true);
    table->setFilter("GYART = 'Alfa'");
    table->setIndexName("");
    table->last();
    guard.restore();
    EXPECT_EQ(table->recNo(), rec);
    EXPECT_EQ(table->indexName(), "GYART");
    EXPECT_FALSE(table->filtered());
    EXPECT_EQ(table->filter(), "");
}

TEST_F(PrintStateTest, GuardGoesToTheFirstRecordWhenTheSavedOneIsGone) {
    goTo("Delta");
    TableStateGuard guard(*table);
    table->remove();
    guard.restore();
    EXPECT_EQ(table->asString("GYART"), "Alfa");
}

TEST_F(PrintStateTest, LayoutLeavesMasterAndDetailOnTheirRecordsWithTheirLinks) {
    auto items =
        tmp.create("Tet.dbf", {testsupport::textField("GYART", 25), testsupport::textField("TIP", 20)},
                   {{"GYART", {"GYART"}}});
    for (const char* m : {"Alfa", "Béta", "Alfa", "Cézár"})
        testsupport::TempDatabase::append(*items, {m, std::string("típus ") + m});
    items->setIndexName("GYART");
    items->setMasterSource(table.get());
    items->setMasterFields("GYART");
    goTo("Alfa");
    items->next(); // the second item of Alfa
    const std::uint32_t itemRec = items->recNo();
    const std::uint32_t rec = table->recNo();

    ReportDef d = manufacturerList(60, false);
    SubDetail s;
    s.table = "Tet";
    s.band.height = 18;
    s.band.items = {field(20, 0, "TIP", 200)};
    d.subDetails.push_back(s);
    const Document doc =
        layOut(Report(d), tableMap({{d.table, table.get()}, {"Tet", items.get()}}), kPrinted);
    EXPECT_EQ(allTexts(doc).count(QStringLiteral("típus Alfa")), 2);
    EXPECT_EQ(table->recNo(), rec);
    EXPECT_EQ(items->recNo(), itemRec);
    EXPECT_EQ(items->masterSource(), table.get());
    EXPECT_EQ(items->masterFields(), "GYART");

    // A link set for the print only is cut again afterwards.
    items->setMasterSource(nullptr);
    items->setMasterFields("");
    d.subDetails[0].masterFields = "GYART";
    const Document linked =
        layOut(Report(d), tableMap({{d.table, table.get()}, {"Tet", items.get()}}), kPrinted);
    EXPECT_EQ(allTexts(linked).count(QStringLiteral("típus Alfa")), 2);
    EXPECT_EQ(items->masterSource(), nullptr);
    EXPECT_EQ(items->recordCount(), 4u);
}

TEST_F(PrintStateTest, PrintOfOneRecordPutsEverythingBackBeforeThePreviewOpens) {
    table->setFilter("GYART <> 'Delta'");
    table->setFiltered(true);
    goTo("O'Brien");
    const std::uint32_t rec = table->recNo();
    Report report(manufacturerList(944, true));

    int shown = 0;
    setPreviewSink([&](const Document& doc) {
        ++shown;
        // The window would open now: the record alone was printed, and nothing of it is left.
        ASSERT_EQ(doc.pageCount(), 1);
        EXPECT_NE(doc.pages[0].find(QStringLiteral("O'Brien")), nullptr);
        EXPECT_EQ(doc.pages[0].find(QStringLiteral("Alfa")), nullptr);
        EXPECT_NE(doc.pages[0].find(QStringLiteral("Tárolt Gyártó Adatai")), nullptr);
        EXPECT_EQ(doc.pages[0].find(QStringLiteral("/Teljes lista/")), nullptr);
        EXPECT_EQ(table->filter(), "GYART <> 'Delta'");
        EXPECT_TRUE(table->filtered());
        EXPECT_EQ(table->indexName(), "GYART");
        EXPECT_EQ(table->recNo(), rec);
        EXPECT_EQ(report.title(), QStringLiteral("Gyártó Adatok Listája"));
        EXPECT_EQ(report.subtitle(), QStringLiteral("/Teljes lista/"));
    });
    const PreviewResult result = preview(report, only(report.def().table, *table), [&](Report& r) {
        table->setFilter("GYART = " + dbase::quote(table->asString("GYART")));
        table->setFiltered(true);
        table->setIndexName("");
        r.setTitle(QStringLiteral("Tárolt Gyártó Adatai"));
        r.setSubtitle(QString());
    });
    EXPECT_EQ(result, PreviewResult::Shown);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(table->recNo(), rec);
}

TEST_F(PrintStateTest, FailedPrintStillPutsTheTableBack) {
    goTo("Cézár");
    const std::uint32_t rec = table->recNo();
    ReportDef d = manufacturerList(100, false);
    d.detail.items.push_back(field(0, 40, "NINCS", 100));
    Report report(d);
    setPreviewSink([](const Document&) { ADD_FAILURE() << "nothing to show"; });
    EXPECT_ANY_THROW(preview(report, only(d.table, *table), [&](Report&) {
        table->setFilter("GYART = 'Alfa'");
        table->setFiltered(true);
    }));
    EXPECT_FALSE(table->filtered());
    EXPECT_EQ(table->filter(), "");
    EXPECT_EQ(table->recNo(), rec);
}

TEST_F(PrintStateTest, FooterDateIsTheClocksTimeOfPrinting) {
    testsupport::fakeServices().clock = QDateTime(QDate(2025, 12, 31), QTime(23, 59, 1));
    Report report(manufacturerList(944, true));
    QStringList texts;
    setPreviewSink([&](const Document& doc) { texts = allTexts(doc); });
    preview(report, only(report.def().table, *table));
    EXPECT_TRUE(texts.contains(QStringLiteral("2025.12.31 23:59:01")));
}

// --- The preview window -------------------------------------------------------------------------

QDialog* previewWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(kPreviewObjectName) && w->isVisible())
            return qobject_cast<QDialog*>(w);
    return nullptr;
}

TEST_F(PrintStateTest, PreviewIsNotModalReturnsWhenClosedAndIsNotOpenedTwice) {
    Report report(manufacturerList(384, true));
    const TableResolver tables = only(report.def().table, *table);
    goTo("Cézár");
    const std::uint32_t rec = table->recNo();
    bool sawWindow = false;
    PreviewResult second = PreviewResult::Shown;
    QTimer::singleShot(0, [&] {
        QDialog* w = previewWindow();
        if (!w) {
            ADD_FAILURE() << "no preview window";
            return;
        }
        sawWindow = true;
        EXPECT_FALSE(w->isModal());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Tárolt Gyártó Adatai"));
        EXPECT_TRUE(isPreviewShowing(report.name()));
        // While it shows, the table is as the form left it and the same report is not opened again.
        EXPECT_FALSE(table->filtered());
        EXPECT_EQ(table->recNo(), rec);
        second = preview(report, tables, [](Report&) { ADD_FAILURE() << "prepared again"; });
        w->reject();
    });
    const PreviewResult first = preview(report, tables, [&](Report& r) {
        table->setFilter("GYART = 'Cézár'");
        table->setFiltered(true);
        r.setTitle(QStringLiteral("Tárolt Gyártó Adatai"));
    });
    EXPECT_TRUE(sawWindow);
    EXPECT_EQ(first, PreviewResult::Shown);
    EXPECT_EQ(second, PreviewResult::AlreadyShowing);
    EXPECT_FALSE(isPreviewShowing(report.name()));
    EXPECT_EQ(previewWindow(), nullptr);
}

} // namespace
