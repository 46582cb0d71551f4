// What a print leaves behind: the table state guard, the layout's own cursors (the shared ones are
// neither moved nor told), a preview request that puts filter, index, position and report texts back
// before its window opens, and the preview window: large, at page width, on the chosen paper.
#include "report_fixture.h"

#include "dbase/filter.h"
#include "dbase/table_state.h"
#include "ui/report/preview.h"

#include <QAction>
#include <QApplication>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace reporttest;

namespace {

// Gives each test a table of five names stored out of alphabetical order but viewed through the
// GYART index. Record order and name order differ, so a lost index shows up as a wrong neighbour.
class PrintStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        table = makeManufacturers(tmp, {"Delta", "Alfa", "O'Brien", "Cézár", "Béta"});
        table->setIndexName("GYART");
    }
    // The sink outlives a single test, while the lambdas set here capture locals of the test by
    // reference. Emptying it keeps a later preview from calling into a finished test, and lets the
    // window tests below get a real window.
    void TearDown() override { setPreviewSink({}); }

    // Moves to the record with this name on the current view.
    void goTo(const std::string& name) {
        // Walks the view as it stands, so a record hidden by the filter is not found. FAIL leaves
        // only this helper; the calling test carries on. The walk moves the shared cursor, so
        // tests that count scroll events call it before they attach their handlers.
        for (table->first(); !table->eof(); table->next())
            if (table->asString("GYART") == name) return;
        FAIL() << name << " not visible";
    }

    // Declared before the table so that it is destroyed after it: the table goes away while its
    // database still exists.
    testsupport::TempDatabase tmp;
    std::unique_ptr<dbase::Table> table;
};

TEST_F(PrintStateTest, GuardPutsBackFilterIndexAndTheSameRecord) {
    table->setFilter("GYART <> 'Delta'");
    table->setFiltered(true);
    goTo("Cézár");
    const std::uint32_t rec = table->recNo();
    {
        // The inner block sets the guard's lifetime. Nothing calls restore() here, so the checks
        // after the block rely on the destructor putting the state back.
        dbase::TableStateGuard guard(*table);
        table->setIndexName("");
        // The name holds an apostrophe, which would end a plainly quoted literal early;
        // dbase::quote builds the literal for the filter instead.
        table->setFilter("GYART = " + dbase::quote("O'Brien"));
        table->setFilterCaseInsensitive(true);
        table->first();
        // Shows that the changes really took hold; without this the checks after the block could
        // pass on a table that was never altered.
        ASSERT_EQ(table->asString("GYART"), "O'Brien");
    }
    EXPECT_EQ(table->indexName(), "GYART");
    EXPECT_EQ(table->filter(), "GYART <> 'Delta'");
    EXPECT_TRUE(table->filtered());
    EXPECT_FALSE(table->filterCaseInsensitive());
    EXPECT_EQ(table->recNo(), rec);
    EXPECT_FALSE(table->eof());
    // The step tells the two orders apart. By name, Cézár is followed by Delta, which the filter
    // hides, and then by O'Brien; by record number the next one would be Béta.
    table->next();
    EXPECT_EQ(table->asString("GYART"), "O'Brien"); // still the name order
}

TEST_F(PrintStateTest, GuardReturnsToTheRecordByNumberWhateverTheIndex) {
    goTo("Béta");
    const std::uint32_t rec = table->recNo();
    // Here the guard is asked to restore while it is still alive. Béta is outside the temporary
    // filter and the index is off, so the way back cannot depend on the view that the changes left
    // behind.
    dbase::TableStateGuard guard(*table);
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
    dbase::TableStateGuard guard(*table);
    // Delta is the saved record, so there is nothing to return to. In name order the record after
    // it is O'Brien; landing on Alfa shows that the fallback is the first record of the view, not
    // the next one.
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
    // The handlers are attached only after the test has placed both cursors, so its own moves are
    // not counted and any count above zero comes from the layout.
    int moves = 0;
    table->afterScroll = [&](dbase::Table&) { ++moves; };
    items->afterScroll = [&](dbase::Table&) { ++moves; };
    const Document doc =
        layOut(Report(d), tableMap({{d.table, table.get()}, {"Tet", items.get()}}), kPrinted);
    EXPECT_EQ(moves, 0) << "the layout walks cursors of its own";
    // Each manufacturer with its own items: the detail's copy follows the master's copy.
    EXPECT_EQ(allTexts(doc).count(QStringLiteral("típus Béta")), 1);
    // All five manufacturers are printed, each with only its own items: Alfa owns two of the four,
    // Béta and Cézár one each, Delta and O'Brien none. A detail that ignored its master would
    // repeat the same texts under every manufacturer.
    EXPECT_EQ(allTexts(doc).count(QStringLiteral("típus Cézár")), 1);
    EXPECT_EQ(allTexts(doc).count(QStringLiteral("típus Alfa")), 2);
    EXPECT_EQ(table->recNo(), rec);
    EXPECT_EQ(items->recNo(), itemRec);
    EXPECT_EQ(items->masterSource(), table.get());
    EXPECT_EQ(items->masterFields(), "GYART");

    // A link set for the print only is cut again afterwards.
    items->setMasterSource(nullptr);
    items->setMasterFields("");
    // In the first layout the link came from the items table itself. Now the table has none and
    // the design names the field, so the same two Alfa items must come out while the shared table
    // stays unlinked.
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
    // The sink receives the finished document in place of a window and runs inside preview(). The
    // checks in it therefore see the table and the report as they are at that moment, before the
    // request returns.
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
    int moves = 0;
    table->afterScroll = [&](dbase::Table&) { ++moves; };
    // The callback prepares the print through the resolver it is handed, not through the shared
    // table. That cursor starts on the user's current record, which is why the filter can be built
    // from its GYART value to print O'Brien alone.
    const PreviewResult result =
        preview(report, only(report.def().table, *table), [&](Report& r, const TableResolver& own) {
            dbase::Table* printed = own(report.def().table);
            ASSERT_NE(printed, nullptr);
            ASSERT_NE(printed, table.get()) << "a cursor of the print's own";
            EXPECT_EQ(printed->recNo(), rec);
            printed->setFilter("GYART = " + dbase::quote(printed->asString("GYART")));
            printed->setFiltered(true);
            printed->setIndexName("");
            r.setTitle(QStringLiteral("Tárolt Gyártó Adatai"));
            r.setSubtitle(QString());
        });
    EXPECT_EQ(result, PreviewResult::Shown);
    // The checks inside the sink count for nothing if it never runs, so the number of calls is
    // verified as well.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(table->recNo(), rec);
    EXPECT_EQ(moves, 0) << "nothing bound to the table was told of the print";
}

TEST_F(PrintStateTest, FailedPrintLeavesTheTableAndTheTextsAsTheyWere) {
    goTo("Cézár");
    const std::uint32_t rec = table->recNo();
    ReportDef d = manufacturerList(100, false);
    // The table has no field of this name, which makes the request throw. The sink reports a
    // failure if a document reaches it all the same.
    d.detail.items.push_back(field(0, 40, "NINCS", 100));
    Report report(d);
    setPreviewSink([](const Document&) { ADD_FAILURE() << "nothing to show"; });
    EXPECT_ANY_THROW(preview(report, only(d.table, *table), [&](Report& r, const TableResolver& own) {
        // The filter goes on the print's own cursor and the new title on the report itself, so the
        // title has to be put back even when the request ends in an exception.
        own(d.table)->setFilter("GYART = 'Alfa'");
        own(d.table)->setFiltered(true);
        r.setTitle(QStringLiteral("Más cím"));
    }));
    EXPECT_EQ(report.title(), QStringLiteral("Gyártó Adatok Listája"));
    EXPECT_FALSE(table->filtered());
    EXPECT_EQ(table->filter(), "");
    EXPECT_EQ(table->recNo(), rec);
}

TEST_F(PrintStateTest, FooterDateIsTheClocksTimeOfPrinting) {
    testsupport::fakeServices().clock = QDateTime(QDate(2025, 12, 31), QTime(23, 59, 1));
    Report report(manufacturerList(944, true));
    QStringList texts;
    // The document arrives by reference, so its texts are copied out for the check after the call.
    // The seconds value of 1 also shows that the printed time is padded to two digits.
    setPreviewSink([&](const Document& doc) { texts = allTexts(doc); });
    preview(report, only(report.def().table, *table));
    EXPECT_TRUE(texts.contains(QStringLiteral("2025.12.31 23:59:01")));
}

// --- The preview window -------------------------------------------------------------------------

QPrintPreviewDialog* previewWindow() {
    // Only a visible window counts, so one that is closed but not yet deleted is passed over. The
    // result is null when no preview is showing.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(kPreviewObjectName) && w->isVisible())
            return qobject_cast<QPrintPreviewDialog*>(w);
    return nullptr;
}

void closePreviews() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(kPreviewObjectName)) w->close();
    // Closing may only schedule a window's deletion. Delivering the deferred deletes here removes
    // such windows at once, with no event loop needed, so the next step does not meet leftovers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QAction* previewAction(QPrintPreviewDialog& dialog, const char* text) {
    // The dialog's button texts are translated by Qt, so the English source text is looked up in
    // the same context. The match then holds whether or not a translation is loaded.
    const QString wanted = QCoreApplication::translate("QPrintPreviewDialog", text);
    for (QAction* a : dialog.findChildren<QAction*>())
        if (a->text() == wanted) return a;
    return nullptr;
}

// The request returns once the window shows (the form that asked may close meanwhile); the window
// is not modal, large, at page width, without the orientation and page set-up the reports fix.
TEST_F(PrintStateTest, PreviewReturnsOnceShownLargeAtPageWidthAndIsNotOpenedTwice) {
    Report report(manufacturerList(384, true));
    const TableResolver tables = only(report.def().table, *table);
    goTo("Cézár");
    const std::uint32_t rec = table->recNo();
    const PreviewResult first = preview(report, tables, [&](Report& r, const TableResolver& own) {
        own(report.def().table)->setFilter("GYART = 'Cézár'");
        own(report.def().table)->setFiltered(true);
        r.setTitle(QStringLiteral("Tárolt Gyártó Adatai"));
    });
    EXPECT_EQ(first, PreviewResult::Shown);
    QPrintPreviewDialog* w = previewWindow();
    ASSERT_NE(w, nullptr) << "showing when the request returns";
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The window keeps the title set for the print, while the filter on the shared table was never
    // touched.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tárolt Gyártó Adatai"));
    EXPECT_TRUE(isPreviewShowing(report.name()));
    EXPECT_FALSE(table->filtered());
    EXPECT_EQ(table->recNo(), rec);

    // Most of the screen, the page as wide as the view.
    const QRect screen = w->screen()->availableGeometry();
    // The multiplication comes first to keep the integer arithmetic exact enough: a screen 1920
    // wide asks for at least 1920 * 8 / 10 = 1536.
    EXPECT_GE(w->width(), screen.width() * 8 / 10);
    EXPECT_GE(w->height(), screen.height() * 8 / 10);
    EXPECT_TRUE(screen.contains(w->geometry()));
    auto* view = w->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(view, nullptr);
    // The view's zoom mode and the check mark on the toolbar action are separate states, so both
    // are tested; otherwise the page could fit the width while the button looked unpressed.
    EXPECT_EQ(view->zoomMode(), QPrintPreviewWidget::FitToWidth);
    QAction* fitWidth = previewAction(*w, "Fit width");
    ASSERT_NE(fitWidth, nullptr);
    EXPECT_TRUE(fitWidth->isChecked());
    for (const char* text : {"Portrait", "Landscape", "Page setup"}) {
        QAction* a = previewAction(*w, text);
        ASSERT_NE(a, nullptr) << text;
        EXPECT_FALSE(a->isVisible()) << text;
    }

    // While the window is up, a second request for the same report must return without running its
    // callback, which would fail the test. Closing the window ends that state.
    const PreviewResult second =
        preview(report, tables, [](Report&, const TableResolver&) { ADD_FAILURE() << "prepared again"; });
    EXPECT_EQ(second, PreviewResult::AlreadyShowing);
    closePreviews();
    EXPECT_FALSE(isPreviewShowing(report.name()));
    EXPECT_EQ(previewWindow(), nullptr);
}

// The printer set-up's paper and margins serve every report; each preview turns only its own copy
// to the orientation its report is designed for.
TEST_F(PrintStateTest, PreviewsKeepTheChosenPaperAndMarginsInTheReportsOrientation) {
    QPrinter& chosen = programPrinter();
    EXPECT_EQ(chosen.pageLayout().pageSize().id(), QPageSize::A4) << "the reports' paper before any choice";
    // The printer is shared by the whole program, so its layout is saved here and set again at the
    // end of the test.
    const QPageLayout before = chosen.pageLayout();
    // Four different margins make any swap or rotation visible, and A5 differs from the A4 that is
    // there before a choice is made.
    const QPageLayout picked(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(7, 8, 9, 10),
                             QPageLayout::Millimeter);
    chosen.setPageLayout(picked);
    // Portrait comes round again after landscape to show that each preview starts from the chosen
    // settings and not from what the previous one turned.
    for (const Orientation o : {Orientation::Portrait, Orientation::Landscape, Orientation::Portrait}) {
        SCOPED_TRACE(o == Orientation::Portrait ? "portrait" : "landscape");
        ReportDef d = manufacturerList(384, true);
        d.orientation = o;
        Report report(d);
        ASSERT_EQ(preview(report, only(d.table, *table)), PreviewResult::Shown);
        QPrintPreviewDialog* w = previewWindow();
        ASSERT_NE(w, nullptr);
        const QPageLayout used = w->printer()->pageLayout();
        EXPECT_EQ(used.pageSize().id(), QPageSize::A5);
        EXPECT_EQ(used.margins(QPageLayout::Millimeter), QMarginsF(7, 8, 9, 10));
        EXPECT_EQ(used.orientation(),
                  o == Orientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
        // The reports in this loop share one name, so a window left open would make the next
        // request answer AlreadyShowing instead of Shown.
        closePreviews();
        EXPECT_EQ(chosen.pageLayout().pageSize().id(), QPageSize::A5);
        EXPECT_EQ(chosen.pageLayout().orientation(), QPageLayout::Landscape) << "the choice is untouched";
    }
    chosen.setPageLayout(before);
}

// A long layout shows its progress; cancelling it shows nothing and leaves everything as it was.
TEST_F(PrintStateTest, ALongLayoutCanBeCancelled) {
    testsupport::TempDatabase many;
    auto big = makeManufacturers(many, numberedNames(400));
    big->setIndexName("GYART");
    // Starting on the last record makes a cursor moved by the layout easy to notice, since a walk
    // over the table begins elsewhere.
    big->last();
    const std::uint32_t rec = big->recNo();
    Report report(manufacturerList(60, true));
    // With no delay the progress window appears however fast the 400 records are laid out, so
    // there is something to cancel.
    setLayoutProgressDelay(0);
    bool clicked = false;
    QTimer watcher;
    // The zero-interval timer fires whenever events are processed, which has to happen inside
    // preview() for the click to arrive while the layout is still running.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(kLayoutProgressObjectName) && w->isVisible() && !clicked) {
                auto* cancel = w->findChild<QPushButton*>();
                ASSERT_NE(cancel, nullptr);
                EXPECT_EQ(cancel->text(), QStringLiteral("Mégsem"));
                // Set before the click, so that if handling the click processes events, a nested
                // timeout does not press the button again.
                clicked = true;
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
    });
    watcher.start(0);
    int shown = 0;
    setPreviewSink([&](const Document&) { ++shown; });
    const PreviewResult result =
        preview(report, only(report.def().table, *big),
                [](Report& r, const TableResolver&) { r.setTitle(QStringLiteral("Más cím")); });
    watcher.stop();
    setLayoutProgressDelay(-1);
    // Without a click the other results would say nothing about cancelling, so this is checked
    // first.
    EXPECT_TRUE(clicked);
    EXPECT_EQ(result, PreviewResult::Cancelled);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(report.title(), QStringLiteral("Gyártó Adatok Listája"));
    EXPECT_EQ(big->recNo(), rec);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == QLatin1String(kLayoutProgressObjectName) && w->isVisible());
}

} // namespace
