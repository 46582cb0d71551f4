// The current value: the pure rule over the stored texts, and the whole-register calculation form
// driven as the user drives it.
#include "devices/current_value.h"
#include "devices/current_value_members.h"
#include "devices/form_names.h"

#include "dbase/table.h"
#include "tests/support/accessibility.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "ui/form_host.h"

#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

using devices::ValueRefusal;
using testsupport::addRecord;
using testsupport::fakeServices;
using testsupport::q;

namespace {

// Checks the write-down of a device's value, first as a pure function over text fields and then
// through the dialog that values the devices the register's filter lets through. The table tests
// call the rule with a price, a date in use, a life in years and kDay as the valuation day. The
// fixture sets the service clock to the same kDay, so an age built by inUseDaysBefore means the
// same number of days in both halves. In the dialog tests devices are added and the filter set
// first, then the form is shown and its button pressed, and labels, log and stored fields are
// compared.
const QDate kDay(2024, 3, 1);

// Gives the text form the register stores. A negative count lands after kDay: -1 gives 2024.03.02.
// A count of 365 gives 2023.03.02, not 03.01, because 29 February 2024 lies in between.
std::string inUseDaysBefore(int days) {
    return kDay.addDays(-days).toString(QStringLiteral("yyyy.MM.dd")).toStdString();
}

// The value is the price less price / (life * 365) for each day in use, rounded at the end and
// held at zero. 7300 over 2 years loses 10 a day, so 100 days leave 6300; 1000 over 1 year is used
// up after 365 days, so day 400 gives 0 and not a negative value.
TEST(CurrentValue, WritesDownRateFirstAndRoundsHalvesToEven) {
    struct Case {
        const char* price;
        const char* life;
        int days;
        long long value;
    };
    // 5 and 7 leave 2.5 and 3.5 and go to the even 2 and 4. 53 and 63 leave 26.5 and 31.5 on
    // paper, yet 27 and 31 are expected, so these two rows pin the order of the arithmetic:
    // rearranging the formula can break them.
    const Case cases[] = {
        {"730", "2", 365, 365}, {"5", "2", 365, 2},   {"7", "2", 365, 4},          {"800", "5", 1, 800},
        {"53", "2", 365, 27},   {"63", "2", 365, 31}, {"7300", "2", 100, 6300},    {"1000", "1", 0, 1000},
        {"1000", "1", 400, 0},  {"0", "3", 10, 0},    {"  1000", " 2 ", 365, 500},
    };
    for (const Case& c : cases) {
        const devices::ValueResult r = devices::currentValue(c.price, inUseDaysBefore(c.days), c.life, kDay);
        EXPECT_EQ(r.refusal, ValueRefusal::None) << c.price << "/" << c.life << "/" << c.days;
        EXPECT_EQ(r.value, c.value) << c.price << "/" << c.life << "/" << c.days;
    }
}

// Rows with several faults fix which reason wins: a missing price comes before a missing date, and
// a missing date before a missing life. A date mask holding just its dots counts as no date, while
// a filled one that is no calendar date is a bad date.
TEST(CurrentValue, RefusesInTheOrderOfItsTests) {
    struct Case {
        const char* price;
        std::string inUse;
        const char* life;
        ValueRefusal refusal;
    };
    const Case cases[] = {
        {"", "", "", ValueRefusal::NoPrice},
        {"  ", inUseDaysBefore(1), "2", ValueRefusal::NoPrice},
        {"1000", "", "", ValueRefusal::NoDateInUse},
        {"1000", ".  .", "2", ValueRefusal::NoDateInUse},
        {"1000", inUseDaysBefore(1), "", ValueRefusal::NoLife},
        {"1000", inUseDaysBefore(1), "0", ValueRefusal::NoLife},
        {"1000", inUseDaysBefore(1), "-1", ValueRefusal::NoLife},
        {"1000", "2023.02.30", "2", ValueRefusal::BadDateInUse},
        {"1000", "2023.13.01", "2", ValueRefusal::BadDateInUse},
        {"1000", "20230101", "2", ValueRefusal::BadDateInUse},
        {"1000", inUseDaysBefore(-1), "2", ValueRefusal::BeforeDateInUse},
    };
    for (const Case& c : cases)
        EXPECT_EQ(devices::currentValue(c.price, c.inUse, c.life, kDay).refusal, c.refusal)
            << c.price << "|" << c.inUse << "|" << c.life;
}

// 1 of 8 is 12.5 and shows 12%, 3 of 8 is 37.5 and shows 38%. With no records the total is zero,
// and the answer must still be 0%.
TEST(CurrentValue, PercentagesOfEightRecordsHalveToEven) {
    const char* expected[] = {"12%", "25%", "38%", "50%", "62%", "75%", "88%", "100%"};
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(devices::percentDone(i, 8), QString::fromLatin1(expected[i - 1]));
    EXPECT_EQ(devices::percentDone(0, 0), QStringLiteral("0%"));
}

class CurrentValueRun : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        devices::createCurrentValueForms(openFormHost());
        fakeServices().clock = QDateTime(kDay, QTime(10, 0));
    }
    dbase::Table& devicesTable() { return table("tbl_Hardver"); }
    // AKTERT starts at 0 and AKTERTD is left unset, so a test can tell a device the run has
    // written from one it passed over.
    void addDevice(int serial, const std::string& price, const std::string& inUse, const std::string& life) {
        addRecord(devicesTable(), {{"SORSZ", std::to_string(serial)},
                                   {"MEGNEV", "Gép " + std::to_string(serial)},
                                   {"BAR", price},
                                   {"HVETDAT", inUse},
                                   {"TERVEL", life},
                                   {"AKTERT", "0"}});
    }
    QWidget& runForm() { return showForm<QDialog>(q(devices::form_name::DeviceValueAll)); }
    QString label(QWidget& form, const char* name) { return testsupport::child<QLabel>(form, name)->text(); }
    // Leaves the shared table ordered by SORSZ and standing on the device found, which lets
    // callers read further fields of the same record right after it.
    long long valueOf(int serial) {
        auto& t = devicesTable();
        t.setIndexName("SORSZ");
        EXPECT_TRUE(t.findKey(double(serial)));
        return t.asInt("AKTERT");
    }
};

// Writing 6300 into AKTERT takes a record out of the filter AKTERT = 0 while the run is still
// walking it. The run must still reach the four devices, for a total of 4 * 6300 = 25200.
TEST_F(CurrentValueRun, AFilterOnTheWrittenFieldSkipsNothing) {
    for (int i = 1; i <= 4; ++i)
        addDevice(i, "7300", inUseDaysBefore(100), "2");
    auto& t = devicesTable();
    t.setFilter("AKTERT = 0");
    t.setFiltered(true);
    QWidget& form = runForm();
    testsupport::press(form, "BitBtn2");
    EXPECT_EQ(label(form, "Label7"), "4");
    EXPECT_EQ(label(form, "Label11"), "0");
    EXPECT_EQ(label(form, "Label10"), "25200");
    EXPECT_EQ(label(form, "Label5"), "100%");
    // A screen reader reads each figure with its caption.
    EXPECT_EQ(testsupport::accessibleReading(testsupport::child<QLabel>(form, "Label7")),
              q("Aktuális érték számítása megtörtént ennyi hardver eszközre: 4"));
    EXPECT_EQ(testsupport::accessibleReading(testsupport::child<QLabel>(form, "Label10")),
              q("Számított összes aktuális érték: 25200"));
    EXPECT_EQ(testsupport::accessibleReading(testsupport::child<QLabel>(form, "Label5")), q("Eljárás: 100%"));
    EXPECT_EQ(testsupport::accessibleReading(testsupport::child<QLabel>(form, "Label2")),
              q("Tárolt rekordok száma: ") + label(form, "Label2"));
    EXPECT_FALSE(testsupport::child<QPushButton>(form, "BitBtn2")->isEnabled());
    ASSERT_FALSE(fakeServices().messages.empty());
    EXPECT_EQ(fakeServices().messages.back().text, q("Aktuális érték számítása és rögzítése megtörtént !!!"));
    EXPECT_EQ(fakeServices().messages.back().caption, q("Eljárás:"));
    // With the filter on, the devices just valued no longer match it and findKey could not reach
    // them.
    t.setFiltered(false);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(valueOf(i), 6300);
        EXPECT_EQ(t.asString("AKTERTD"), "2024.03.01");
    }
}

// Device 1 has no days in use and keeps 1000, device 5 loses half of 730, hence the total of 1365.
// The three between them fail for different reasons and must not stop the run.
TEST_F(CurrentValueRun, LogsTheRecordsItCannotValueAndGoesOn) {
    addDevice(1, "1000", inUseDaysBefore(0), "1");
    addDevice(2, "1000", "2023.02.30", "1");
    addDevice(3, "1000", inUseDaysBefore(1), "0");
    addDevice(4, "", inUseDaysBefore(1), "1");
    addDevice(5, "730", inUseDaysBefore(365), "2");
    QWidget& form = runForm();
    testsupport::press(form, "BitBtn2");
    EXPECT_EQ(label(form, "Label7"), "2");
    EXPECT_EQ(label(form, "Label11"), "3");
    EXPECT_EQ(label(form, "Label10"), "1365");
    const QStringList log = testsupport::child<QPlainTextEdit>(form, "Memo1")->toPlainText().split(u'\n');
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0], q("Sorszám: 2   Megnevezés: Gép 2   --->   Hibás a használatba vétel dátuma adat !!!"));
    EXPECT_EQ(
        log[1],
        q("Sorszám: 3   Megnevezés: Gép 3   --->   A tervezett használati élettartam nincs megadva !!!"));
    EXPECT_EQ(log[2], q("Sorszám: 4   Megnevezés: Gép 4   --->   A beszerzési ár nincs megadva !!!"));
    EXPECT_EQ(valueOf(1), 1000);
    EXPECT_EQ(valueOf(5), 365);
    // A refused device keeps its old value and gets no valuation date.
    for (int skipped : {2, 3, 4}) {
        EXPECT_EQ(valueOf(skipped), 0);
        EXPECT_EQ(devicesTable().asString("AKTERTD"), "");
    }
}

// The filter matches no device, so the run has nothing to divide by or to log, yet it still ends
// with the usual closing message.
TEST_F(CurrentValueRun, ShowResetsTheCountersAndAnEmptySelectionLogsNothing) {
    addDevice(1, "1000", inUseDaysBefore(1), "1");
    auto& t = devicesTable();
    t.setFilter("SORSZ = 99");
    t.setFiltered(true);
    QWidget& form = runForm();
    EXPECT_EQ(label(form, "Label2"), "0");
    EXPECT_EQ(testsupport::child<QDateEdit>(form, "DateTimePicker1")->date(), kDay);
    testsupport::press(form, "BitBtn2");
    EXPECT_EQ(label(form, "Label7"), "0");
    EXPECT_EQ(label(form, "Label5"), "0%");
    EXPECT_TRUE(testsupport::child<QPlainTextEdit>(form, "Memo1")->toPlainText().isEmpty());
    EXPECT_EQ(fakeServices().messages.back().text, q("Aktuális érték számítása és rögzítése megtörtént !!!"));
}

} // namespace
