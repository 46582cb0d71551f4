// The software register's viewing forms driven as the user drives them: the views by manufacturer
// and by device (what they leave behind however they end), their prints and links, the current
// value on software, the filter builder, the searches and the sort order, the lists and the view's
// print.
#include "software/form_names.h"
#include "software/forms.h"

#include "devices/forms.h"

#include "masterdata/browse_form.h"
#include "masterdata/grid_browse_form.h"
#include "masterdata/links.h"

#include "dbase/error.h"
#include "dbase/table.h"
#include "shell/table_event_wiring.h"
#include "store/report_registry.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/typing.h"
#include "ui/db_grid.h"
#include "ui/report/preview.h"
#include "ui/table_events.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using testsupport::addRecord;
using testsupport::child;
using testsupport::fakeServices;
using testsupport::q;
using namespace software::form_name;

namespace {

// Exercises the views that collect software by manufacturer and by device into scratch tables, and
// checks what they show, print and leave behind. The forms borrow tables the whole program shares,
// changing their index, links and filter while they collect, so the tests take a snapshot of each
// table before a form opens and compare it after the form closes. Seed data with gaps on both
// sides of the links separates what is counted from what can be shown. Reports land in docs,
// messages in the fake services, and the table event wiring lets count labels follow the current
// row.
class SoftwareViews : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        ui::FormHost& h = openFormHost(true);
        devices::createForms(h);
        software::createForms(h);
        // The data module's scroll events keep the views' count labels current, as in the program.
        wiring = std::make_unique<shell::TableEventWiring>(*dm, h);
        // Captures this fixture, so TearDown has to take the sink out before the object goes.
        ui::report::setPreviewSink([this](const ui::report::Document& d) { docs.push_back(d); });
        fakeServices().clock = QDateTime(QDate(2024, 3, 1), QTime(9, 0));
    }
    // The wiring refers to the data module and the form host, so it must be gone before the base
    // class takes those down.
    void TearDown() override {
        wiring.reset();
        ui::report::setPreviewSink({});
        DataModuleTest::TearDown();
    }
    dbase::Table& software() { return table("tbl_Szoftver"); }
    // The manufacturer is a required argument here because the collection groups by it; an empty
    // string stands for a software without one.
    void addSoftware(int serial, const char* name, const char* maker, testsupport::FieldValues more = {}) {
        testsupport::FieldValues v = {{"SORSZ", std::to_string(serial)}, {"MEGNEV", name}, {"GYARTO", maker}};
        v.insert(v.end(), more.begin(), more.end());
        addRecord(software(), v);
    }
    // Adds the name to the other fields given, which arrive by value and can be changed freely.
    void addMaker(const char* name, testsupport::FieldValues more = {}) {
        more.insert(more.begin(), {"GYART", name});
        addRecord(table("tbl_T_Gyarto"), more);
    }
    void addDevice(int serial, const char* name) {
        addRecord(table("tbl_Hardver"), {{"SORSZ", std::to_string(serial)}, {"MEGNEV", name}});
    }
    // An association row written through a cursor of its own, whatever software is current.
    void associate(int device, const char* deviceName, int serial) {
        const std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(table("tbl_Szoftver_szg"));
        own->setMasterSource(nullptr);
        addRecord(*own, {{"SZGSORSZ", std::to_string(device)},
                         {"SZGMEGN", deviceName},
                         {"SZVSORSZ", std::to_string(serial)}});
    }
    // Finds the serial under its own index and puts the caller's index back while staying on the
    // record. An unknown serial fails the test and leaves the SORSZ index in place.
    void goTo(int serial) {
        auto& t = software();
        const std::string index = t.indexName();
        t.setIndexName("SORSZ");
        ASSERT_TRUE(t.findKey(double(serial)));
        t.setIndexName(index);
    }
    QString label(const QWidget& form, const char* name) { return child<QLabel>(form, name)->text(); }
    QString lastMessage() const {
        return fakeServices().messages.empty() ? QString() : fakeServices().messages.back().text;
    }
    void click(const QWidget& form, const char* button) {
        QTest::mouseClick(child<QWidget>(form, button), Qt::LeftButton);
    }
    // The fixture of the collected views: a manufacturer missing from Gyarto, two software of one
    // manufacturer, "O'Brien Kft.", a software without manufacturer; a device with three software,
    // a link to a missing software and a link from a missing device.
    void collectedViewsData() {
        // Three manufacturers are registered, but Senki Bt. has no software, so only two can
        // appear in the view.
        addMaker("Alfa Kft.", {{"ORSZ", "Magyarország"}});
        addMaker("O'Brien Kft.", {{"ORSZ", "Írország"}});
        addMaker("Senki Bt.");
        addSoftware(1, "Office", "Alfa Kft.");
        addSoftware(2, "Excel", "Alfa Kft.");
        addSoftware(3, "Eszköztár", "O'Brien Kft.");
        // Nincs Kft. is not registered: it counts among the manufacturers named by software, but
        // not among those shown. The next software names no one and counts in neither.
        addSoftware(4, "Szellem", "Nincs Kft.");
        addSoftware(5, "Névtelen", "");
        addDevice(10, "Szerver");
        addDevice(11, "Laptop");
        associate(10, "Szerver", 1);
        associate(10, "Szerver", 2);
        associate(10, "Szerver", 3);
        // Software 99 does not exist, so Laptop has a link to count but nothing to copy.
        associate(11, "Laptop", 99);
        // Device 12 is not in tbl_Hardver, while its software 4 exists: the name can come only
        // from the link row itself.
        associate(12, "Eltűnt gép", 4);
    }
    std::vector<ui::report::Document> docs;
    std::unique_ptr<shell::TableEventWiring> wiring;
};

// What a shared table looks like: index, master, master fields, filter text and switch, record.
struct Shape {
    std::string index;
    // Compared by address, so a table linked to a different master is noticed even when the field
    // names are alike.
    const dbase::Table* master;
    std::string masterFields;
    std::string filter;
    bool filtered;
    std::uint32_t recNo;
    // Compares all six members, so a snapshot differs as soon as one of them was not put back.
    bool operator==(const Shape&) const = default;
};
// Only reads, so taking a snapshot does not move the table.
Shape shapeOf(const dbase::Table& t) {
    return {t.indexName(), t.masterSource(), t.masterFields(), t.filter(), t.filtered(), t.recNo()};
}
// Lets a failed comparison print both snapshots in readable form. The master appears as linked or
// free, since its address would tell the reader nothing.
std::ostream& operator<<(std::ostream& os, const Shape& s) {
    return os << s.index << "/" << (s.master ? "linked" : "free") << "/" << s.masterFields << "/" << s.filter
              << "/" << s.filtered << "/" << s.recNo;
}

// A view of the table that raises an engine error while armed, when the table scrolls or is read again:
// an error in the middle of a collection.
class FailingView {
public:
    // Listens to both scrolling and rereading, so the error strikes whichever of the two the
    // collection causes first. Nothing is thrown until armed is set, which lets a test open the
    // form undisturbed.
    explicit FailingView(dbase::Table& t) {
        ui::TableEvents& events = ui::TableEvents::of(t);
        auto fail = [this] {
            if (armed) throw dbase::Error(dbase::ErrorCode::InvalidParam, "DBIERR_INVALIDPARAM");
        };
        scroll_ = QObject::connect(&events, &ui::TableEvents::afterScroll, fail);
        refresh_ = QObject::connect(&events, &ui::TableEvents::refreshed, fail);
    }
    // The table's events live on after this object, and the handlers read armed through its
    // address, so both connections must be cut here.
    ~FailingView() {
        QObject::disconnect(scroll_);
        QObject::disconnect(refresh_);
    }
    // A copy would share the connections but not the flag the handlers look at, and its destructor
    // would cut them for both.
    FailingView(const FailingView&) = delete;
    FailingView& operator=(const FailingView&) = delete;
    // Set just before the button is pressed and cleared right after it, so opening and closing the
    // form are not hit by the error.
    bool armed = false;

private:
    QMetaObject::Connection scroll_, refresh_;
};

// The values also index the names in describe, so the order there has to follow this one.
enum class Ending { ClosedOnly, Collected, FailedMidway };

struct EndingCase {
    Ending ending;
    bool filtersOn;
};

// Each ending runs once with the filters off and once with them on, since a switch that was off at
// the start would not show a form that forgets to turn it back on.
const EndingCase kEndings[] = {{Ending::ClosedOnly, false},   {Ending::Collected, false},
                               {Ending::FailedMidway, false}, {Ending::ClosedOnly, true},
                               {Ending::Collected, true},     {Ending::FailedMidway, true}};

// Names the running case in a failure message, for example "failed midway, filters on".
std::string describe(const EndingCase& c) {
    const char* e[] = {"closed only", "collected", "failed midway"};
    return std::string(e[int(c.ending)]) + (c.filtersOn ? ", filters on" : ", filters off");
}

TEST_F(SoftwareViews, ByManufacturerPutsEverySharedTableBackHoweverItEnds) {
    collectedViewsData();
    // Another form's rows in the scratch table: a crash left them.
    addRecord(table("tbl_T_Gyarto_tmp"), {{"GYART", "Régi sor"}});
    auto& sw = software();
    auto& makers = table("tbl_T_Gyarto");
    for (const EndingCase& c : kEndings) {
        SCOPED_TRACE(describe(c));
        fakeServices().messages.clear();
        // Set anew in every round, so each case starts from a known state whatever the round
        // before left behind.
        sw.setIndexName("MEGNEV");
        sw.setFilter("SORSZ <> 2");
        // The filter text is set in both halves and only the switch differs, so the text must
        // survive even while it is not in use.
        sw.setFiltered(c.filtersOn);
        makers.setFilter("GYART <> 'Senki Bt.'");
        makers.setFiltered(c.filtersOn);
        goTo(3);
        // Taken before the form is shown, because opening it may already change the tables. The
        // position set by goTo is part of the snapshot.
        const Shape software = shapeOf(sw), manufacturers = shapeOf(makers);
        // Created per round and gone at its end, so no handler is left over to strike in the next
        // one.
        FailingView failing(sw);

        auto& form = showForm<QDialog>(q(SoftwareByManufacturer));
        // The filter hides software 2, so the form counts four of the five as it opens.
        EXPECT_EQ(label(form, "Label4"), c.filtersOn ? "4" : "5");
        // Opening alone empties the scratch table; in the first round this is what removes the row
        // added above.
        EXPECT_EQ(table("tbl_T_Gyarto_tmp").recordCount(), 0u);
        if (c.ending != Ending::ClosedOnly) {
            // Armed only for the ending that is meant to fail; for a full collection the listener
            // stays silent.
            failing.armed = c.ending == Ending::FailedMidway;
            testsupport::press(form, "BitBtn2");
            failing.armed = false;
            // The button goes off after a failure as well as after a success.
            EXPECT_FALSE(child<QPushButton>(form, "BitBtn2")->isEnabled());
            EXPECT_EQ(label(form, "Label2"), "3"); // Alfa, O'Brien and one missing from Gyarto
            // Two manufacturers are shown of the three named, as Nincs Kft. has no record of its
            // own to show.
            if (c.ending == Ending::Collected) {
                EXPECT_EQ(label(form, "Label8"), "2");
                EXPECT_EQ(label(form, "Label6"), "2"); // Alfa's two, the filter off meanwhile
                EXPECT_TRUE(fakeServices().messages.empty()) << lastMessage().toStdString();
            } else {
                // The error has to arrive as a message to the user; if it left the button's
                // handler, the test would break off here.
                EXPECT_FALSE(fakeServices().messages.empty());
            }
        }
        form.close();
        // Both snapshots must match after every ending, even when the collection was cut short
        // with the tables still rearranged.
        EXPECT_EQ(shapeOf(sw), software);
        EXPECT_EQ(shapeOf(makers), manufacturers);
        // Nothing may stay in the scratch table, since another form could take the rows for its
        // own.
        EXPECT_EQ(table("tbl_T_Gyarto_tmp").recordCount(), 0u);
    }
}

// The manufacturer with an apostrophe runs through the grid, the link and the print, because a
// name with a quote in it is where a condition built from text would break.
TEST_F(SoftwareViews, ByManufacturerShowsEachMakersSoftwareAndPrintsOBrien) {
    collectedViewsData();
    auto& form = showForm<QDialog>(q(SoftwareByManufacturer));
    auto* makers = child<ui::DbGrid>(form, "DBGrid2");
    auto* softwareGrid = child<ui::DbGrid>(form, "DBGrid1");
    // Before "Adatgyűjtés" both grids show their titles over no rows, unbound and disabled, though
    // the register holds five software.
    auto unbound = [&] {
        // Used twice, before the first collection and after the form is shown again. The grids
        // captured here belong to a form that is closed and shown but not built anew, so the
        // pointers stay good.
        for (ui::DbGrid* g : {makers, softwareGrid}) {
            SCOPED_TRACE(g->objectName().toStdString());
            EXPECT_TRUE(g->isVisible());
            EXPECT_FALSE(g->isEnabled());
            EXPECT_FALSE(g->isBound());
            EXPECT_EQ(g->model()->rowCount(), 0);
            EXPECT_TRUE(g->horizontalHeader()->isVisible());
        }
        EXPECT_EQ(makers->model()->headerData(0, Qt::Horizontal).toString(), q("Gyártó"));
        EXPECT_EQ(softwareGrid->model()->headerData(0, Qt::Horizontal).toString(), q("Sorszám"));
        EXPECT_EQ(softwareGrid->model()->columnCount(), 27);
    };
    unbound();
    // Confirms that the empty grids are a matter of binding and not of an empty register.
    ASSERT_EQ(software().recordCount(), 5u);
    testsupport::press(form, "BitBtn2");
    auto& scratch = table("tbl_T_Gyarto_tmp");
    // Alfa and O'Brien. Senki has no software, Nincs Kft. is not registered and one software names
    // nobody.
    ASSERT_EQ(scratch.recordCount(), 2u);
    for (ui::DbGrid* g : {makers, softwareGrid})
        EXPECT_TRUE(g->isBound()) << g->objectName().toStdString();
    EXPECT_EQ(makers->model()->rowCount(), 2);
    EXPECT_TRUE(makers->isEnabled());
    EXPECT_TRUE(softwareGrid->isVisible());
    // The view starts on Alfa, which has two software, so the later change to one row is a real
    // change.
    EXPECT_EQ(softwareGrid->tableModel()->rowCount(), 2);
    // The user picks O'Brien in the manufacturer grid: the software grid follows.
    const int row = makers->tableModel()->rowOf([&] {
        // The row is looked up through a separate cursor. Searching on the scratch table itself
        // would already select O'Brien, and the click below would prove nothing.
        auto own = dbase::Table::cursorOf(scratch);
        // The name goes in as a plain key, without doubling the apostrophe as a filter text would
        // need.
        own->findKey(std::string("O'Brien Kft."));
        return own->recNo();
    }());
    ASSERT_GE(row, 0);
    const QRect cell = makers->visualRect(makers->model()->index(row, 0));
    // Item views take their mouse events through the viewport, so the click goes there, in the
    // middle of the cell.
    QTest::mouseClick(makers->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(scratch.asString("GYART"), "O'Brien Kft.");
    EXPECT_EQ(softwareGrid->tableModel()->rowCount(), 1);
    // The grid and the count label must both follow the click, the label through the scroll events
    // wired up in SetUp.
    EXPECT_EQ(label(form, "Label6"), "1");

    click(form, "SpeedButton1");
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].pageCount(), 1);
    EXPECT_NE(docs[0].pages[0].find(q("Gyártóhoz Tartozó Szoftver Adatok")), nullptr);
    EXPECT_NE(docs[0].pages[0].find(q("O'Brien Kft.")), nullptr);
    EXPECT_NE(docs[0].pages[0].find(q("Eszköztár")), nullptr);
    // Office belongs to Alfa, so finding it would mean that the print ran past the selected
    // manufacturer.
    EXPECT_EQ(docs[0].pages[0].find(q("Office")), nullptr);
    EXPECT_EQ(scratch.asString("GYART"), "O'Brien Kft."); // still selected

    click(form, "SpeedButton2");
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[1].pageCount(), 2); // a page per manufacturer
    EXPECT_NE(docs[1].pages[0].find(q("Szoftver Adatok Listája Gyártónként")), nullptr);
    // Szellem names a manufacturer without a record, so it is missing from the full print just as
    // it is from the view.
    for (const auto& page : docs[1].pages)
        EXPECT_EQ(page.find(q("Szellem")), nullptr);
    form.close();

    // Shown again: unbound again until the next collection.
    showForm<QDialog>(q(SoftwareByManufacturer));
    unbound();
    form.close();
}

// The only software names a manufacturer that is not registered, so the collection ends with
// nothing to show.
TEST_F(SoftwareViews, ByManufacturerWithNoKnownMakerSaysSoEverywhere) {
    addSoftware(1, "Office", "Ismeretlen Kft.");
    auto& form = showForm<QDialog>(q(SoftwareByManufacturer));
    // Printing before any collection has to give the message as well and must not produce an empty
    // document.
    for (const char* button : {"SpeedButton1", "SpeedButton2"}) {
        fakeServices().messages.clear();
        click(form, button);
        EXPECT_EQ(lastMessage(), q("Nincsenek szoftver gyártók, melyek törzsadatai fel lennének véve !!!"));
    }
    fakeServices().messages.clear();
    testsupport::press(form, "BitBtn2");
    EXPECT_EQ(lastMessage(), q("Nincsenek szoftver gyártók, melyek törzsadatai fel lennének véve !!!"));
    // The name is still counted as one manufacturer used by software, though it leads to no rows.
    EXPECT_EQ(label(form, "Label2"), "1");
    // Nothing collected: both grids stay unbound, the register's software unseen.
    for (const char* name : {"DBGrid1", "DBGrid2"}) {
        auto* grid = child<ui::DbGrid>(form, name);
        EXPECT_FALSE(grid->isBound()) << name;
        EXPECT_FALSE(grid->isEnabled()) << name;
        EXPECT_EQ(grid->model()->rowCount(), 0) << name;
    }
    // Neither of the print buttons sent a document to the preview.
    EXPECT_TRUE(docs.empty());
    form.close();
}

// An address is opened only if it has the form its field calls for; anything else stays closed and
// gives the message that fits, with one wording for a missing address and another for a bad one.
TEST_F(SoftwareViews, ManufacturerDetailOpensOnlyWebAndMailAddresses) {
    struct Case {
        const char* mail;
        const char* web;
        const char* control;
        const char* opened; // nullptr: refused with `message`
        const char* message;
    };
    const Case cases[] = {
        {"", "file:///etc/passwd", "DBEdit10", nullptr, masterdata::kBadWebAddress},
        {"", "javascript:x", "DBEdit10", nullptr, masterdata::kBadWebAddress},
        {"", "", "DBEdit10", nullptr, masterdata::kNoWebAddress},
        {"", "www.alfa.hu", "DBEdit10", "http://www.alfa.hu", nullptr},
        {"a@b.hu?attach=/etc/passwd", "", "DBEdit9", nullptr, masterdata::kBadMailAddress},
        {"", "", "DBEdit9", nullptr, masterdata::kNoMailAddress},
        {"info@alfa.hu", "", "DBEdit9", "mailto:info@alfa.hu", nullptr},
    };
    addSoftware(1, "Office", "Alfa Kft.");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + c.mail + c.web);
        addMaker("Alfa Kft.", {{"EMAIL", c.mail}, {"WWW", c.web}});
        auto& view = showForm<QDialog>(q(SoftwareByManufacturer));
        // The detail form shows the manufacturer selected in the view, so the collection has to
        // run before it is opened.
        testsupport::press(view, "BitBtn2");
        auto& detail = showForm<masterdata::BrowseForm>(q(ManufacturerDetail));
        EXPECT_FALSE(detail.printButton()->isVisible());
        EXPECT_FALSE(detail.filterButton()->isVisible());
        // Cleared after both forms are open, so only the click on the address can account for what
        // is found.
        fakeServices().messages.clear();
        fakeServices().openedUrls.clear();
        click(detail, c.control);
        if (c.opened) {
            // Asserted, as the next line reads the first entry.
            ASSERT_EQ(fakeServices().openedUrls.size(), 1u);
            EXPECT_EQ(fakeServices().openedUrls[0].toString(), q(c.opened));
        } else {
            EXPECT_TRUE(fakeServices().openedUrls.empty());
            EXPECT_EQ(lastMessage(), q(c.message));
        }
        detail.close();
        view.close();
        auto& makers = table("tbl_T_Gyarto");
        // The one record of this round is removed, or the next round's Alfa Kft. would be a second
        // one beside it with the old addresses.
        makers.first();
        makers.remove();
    }
}

// The counterpart of the test by manufacturer, with more at stake: the register, the devices and
// the links must come back as they were, and two scratch tables must end up empty.
TEST_F(SoftwareViews, ByDevicePutsEverySharedTableBackHoweverItEnds) {
    collectedViewsData();
    auto& sw = software();
    auto& links = table("tbl_Szoftver_szg");
    auto& devices = table("tbl_Hardver");
    auto& tally = table("tbl_tmp");
    auto& copies = table("tbl_Szoftver_tmp");
    for (const EndingCase& c : kEndings) {
        SCOPED_TRACE(describe(c));
        fakeServices().messages.clear();
        // Rows another form left in Tmp.dbf.
        addRecord(tally, {{"NUMA", "77"}, {"CARA", "Régi sor"}, {"NUMB", "5"}});
        // A different index on each table, so that one table's order restored onto the other would
        // be caught.
        sw.setIndexName("GYARTO");
        sw.setFilter("SORSZ <> 2");
        sw.setFiltered(c.filtersOn);
        devices.setIndexName("MEGNEV");
        devices.setFilter("SORSZ <> 11");
        devices.setFiltered(c.filtersOn);
        goTo(1);
        const Shape software = shapeOf(sw), device = shapeOf(devices), link = shapeOf(links);
        const Shape copy = shapeOf(copies);
        // Only the index of the tally table is kept: its rows are meant to vanish, so its record
        // number has nothing to return to.
        const std::string tallyIndex = tally.indexName();
        // The error comes from the device table this time, so the collection breaks off while it
        // is reading devices.
        FailingView failing(devices);

        auto& form = showForm<QDialog>(q(SoftwareByDevice));
        EXPECT_EQ(label(form, "Label4"), c.filtersOn ? "4" : "5");
        // The filter hides device 11, leaving one of the two registered; device 12 was never among
        // them.
        EXPECT_EQ(label(form, "Label2"), c.filtersOn ? "1" : "2");
        EXPECT_EQ(tally.recordCount(), 0u);
        if (c.ending != Ending::ClosedOnly) {
            failing.armed = c.ending == Ending::FailedMidway;
            testsupport::press(form, "BitBtn2");
            failing.armed = false;
            if (c.ending == Ending::Collected) {
                // Devices 10, 11 and 12 are all tallied, whether or not the filter hides them or
                // they are registered at all.
                EXPECT_EQ(label(form, "Label8"), "3");
                EXPECT_EQ(child<ui::DbGrid>(form, "DBGrid2")->tableModel()->rowCount(), 3);
                // The first device, 10, with its three software.
                EXPECT_EQ(tally.asInt("NUMA"), 10);
                // Software 2 is counted with the others although the filter hides it: the user's
                // filter must not thin out the collection.
                EXPECT_EQ(tally.asInt("NUMB"), 3);
                EXPECT_EQ(label(form, "Label6"), "3");
                EXPECT_EQ(child<QLineEdit>(form, "DBEdit2")->text(), q("Szerver"));
                EXPECT_TRUE(fakeServices().messages.empty()) << lastMessage().toStdString();
            } else {
                EXPECT_FALSE(fakeServices().messages.empty());
            }
        }
        form.close();
        EXPECT_EQ(shapeOf(sw), software);
        EXPECT_EQ(shapeOf(devices), device);
        EXPECT_EQ(shapeOf(links), link);
        // The rest of the snapshot describes rows that came and went, so the index is compared
        // alone and the master is checked to be released.
        EXPECT_EQ(shapeOf(copies).index, copy.index);
        EXPECT_EQ(copies.masterSource(), nullptr);
        EXPECT_EQ(tally.indexName(), tallyIndex);
        EXPECT_EQ(tally.recordCount(), 0u);
        EXPECT_EQ(copies.recordCount(), 0u);
    }
}

// A copy carries every field of its software as the register holds it: texts with accents, dates, the
// logical, numbers (a blank one as 0), and the device it belongs to.
TEST_F(SoftwareViews, ByDeviceCopiesEveryFieldOfTheSoftware) {
    // LICSZ, AKTERTD and VERZIO are left out on purpose, to see how a blank number, date and text
    // arrive in the copy.
    addSoftware(1, "Eszköztár", "Árvíztűrő Kft.",
                {{"TPF", "T"},
                 {"BAR", "12500"},
                 {"BESZDAT", "2024.03.15"},
                 {"HVETDAT", "2024.04.01"},
                 {"SOROZSZ", "ŐŰ-123-áé"},
                 {"EB", "utolsó mező"}});
    addDevice(10, "Szerver");
    associate(10, "Szerver", 1);
    auto& form = showForm<QDialog>(q(SoftwareByDevice));
    testsupport::press(form, "BitBtn2");
    auto& copies = table("tbl_Szoftver_tmp");
    // One link and one software, so exactly one copy; asserted because the fields are read from it
    // next.
    ASSERT_EQ(copies.recordCount(), 1u);
    copies.first();
    // Read back as text whatever the field type. NTMP is the one value that does not come from the
    // register: it holds 10, the serial of the device the copy was made for.
    const struct {
        const char* field;
        const char* value;
    } cases[] = {{"SORSZ", "1"},
                 {"MEGNEV", "Eszköztár"},
                 {"GYARTO", "Árvíztűrő Kft."},
                 {"TPF", "T"},
                 {"BAR", "12500"},
                 {"LICSZ", "0"},
                 {"BESZDAT", "2024.03.15"},
                 {"HVETDAT", "2024.04.01"},
                 {"AKTERTD", ""},
                 {"SOROZSZ", "ŐŰ-123-áé"},
                 {"VERZIO", ""},
                 {"EB", "utolsó mező"},
                 {"NTMP", "10"}};
    for (const auto& c : cases)
        EXPECT_EQ(copies.asString(c.field), c.value) << c.field;
    form.close();
}

// The tally counts links, while the copies need a software that exists, so the two numbers may
// differ for the same device.
TEST_F(SoftwareViews, ByDeviceTalliesEveryLinkAndCopiesTheSoftwareThatExists) {
    collectedViewsData();
    auto& form = showForm<QDialog>(q(SoftwareByDevice));
    testsupport::press(form, "BitBtn2");
    auto& tally = table("tbl_tmp");
    auto& copies = table("tbl_Szoftver_tmp");
    // What one row of the tally and everything that hangs on it should show once that row is
    // current.
    struct Row {
        int device;
        const char* name;
        int links;
        int copies;
        const char* deviceName; // in DBEdit2: empty for a device that is gone
    };
    const Row rows[] = {
        {10, "Szerver", 3, 3, "Szerver"}, {11, "Laptop", 1, 0, "Laptop"}, {12, "Eltűnt gép", 1, 1, ""}};
    tally.first();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.device);
        EXPECT_EQ(tally.asInt("NUMA"), r.device);
        EXPECT_EQ(tally.asString("CARA"), r.name);
        EXPECT_EQ(tally.asInt("NUMB"), r.links);
        // The number of copies follows the current tally row through the link between the two
        // tables, so it is the count for this device and not for the whole table.
        EXPECT_EQ(int(copies.recordCount()), r.copies);
        EXPECT_EQ(child<QLineEdit>(form, "DBEdit2")->text(), q(r.deviceName));
        // The step drives the whole form: the copies, the device's name and the tally fields of
        // the next round depend on it.
        tally.next();
    }

    // "H" prints the selected device alone and keeps it selected.
    tally.first();
    click(form, "SpeedButton1");
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].pageCount(), 1);
    EXPECT_NE(docs[0].pages[0].find(q("Hardver Eszközhöz Tartozó Szoftver Adatok")), nullptr);
    for (const char* name : {"Office", "Excel", "Eszköztár"})
        EXPECT_NE(docs[0].pages[0].find(q(name)), nullptr) << name;
    // Printing may move the tally on its way, but the selection has to be back where the user left
    // it.
    EXPECT_EQ(tally.asInt("NUMA"), 10);

    click(form, "SpeedButton2");
    ASSERT_EQ(docs.size(), 2u);
    // One page for each tallied device, so Laptop gets its page although it has nothing copied.
    EXPECT_EQ(docs[1].pageCount(), 3);

    // A double click on a copy opens the software view on that software of the whole register.
    auto* grid = child<ui::DbGrid>(form, "DBGrid1");
    // The last copy and not the first, so that a view which just opened on the register's first
    // software would be told apart.
    copies.last();
    // The row is taken from the model's current one, as the position in the grid is not the record
    // number.
    const QRect cell = grid->visualRect(grid->model()->index(grid->tableModel()->currentRow(), 1));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(host->isShowing(q(SoftwareView)));
    // The copy and the register are separate tables, so the match has to be made by serial.
    EXPECT_EQ(software().asInt("SORSZ"), copies.asInt("SORSZ"));
    host->form(q(SoftwareView))->close();
    form.close();
}

// Software exists but no link does, so all three buttons have to answer with the same message.
TEST_F(SoftwareViews, ByDeviceWithoutLinksSaysSoAndShowsNoRows) {
    addSoftware(1, "Office", "Alfa Kft.");
    auto& form = showForm<QDialog>(q(SoftwareByDevice));
    const QString none = q("Nincsenek hardver eszközök, melyekhez szoftverek lettek társítva !!!");
    testsupport::press(form, "BitBtn2");
    EXPECT_EQ(lastMessage(), none);
    for (const char* button : {"SpeedButton1", "SpeedButton2"}) {
        // Cleared for each button, since the text is the same and an earlier message would hide
        // one that failed to speak.
        fakeServices().messages.clear();
        click(form, button);
        EXPECT_EQ(lastMessage(), none);
    }
    // The grids are asked through their table models: without links neither may fall back to
    // showing rows of the register.
    EXPECT_EQ(child<ui::DbGrid>(form, "DBGrid2")->tableModel()->rowCount(), 0);
    EXPECT_EQ(child<ui::DbGrid>(form, "DBGrid1")->tableModel()->rowCount(), 0);
    form.close();
}

} // namespace
