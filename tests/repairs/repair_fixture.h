// The set-up of the repair log's tests: the data module with the repair forms, devices, repair
// records and their operations written through cursors of their own, and row counts that see
// every row whatever filter or link the shared tables have.
#pragma once

#include "repairs/form_names.h"
#include "repairs/forms.h"
#include "repairs/repair_rules.h"

#include "dbase/table.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "ui/report/document.h"
#include "ui/report/preview.h"

#include <memory>
#include <string>
#include <vector>

namespace repairtest {

using testsupport::addRecord;
using testsupport::fakeServices;
using testsupport::q;

// Prepares the data module, the form host and the repair forms for each test, and offers helpers
// that write and count rows. Writing repairs and counting go through new cursors with filter or
// master link switched off, so the results do not depend on what an open form has set on the
// shared tables. Previewed report documents are collected in docs, and the clock is fixed so that
// dates can be compared as text. A derived fixture must call this SetUp before it adds records.
class RepairTest : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        // The host must exist before createForms, which registers the repair forms with it.
        openFormHost(true);
        repairs::createForms(*host);
        ui::report::setPreviewSink([this](const ui::report::Document& d) { docs.push_back(d); });
        // Fixed at 1 March 2024, 9:00; texts and document numbers built from the current date rely
        // on it.
        fakeServices().clock = QDateTime(QDate(2024, 3, 1), QTime(9, 0));
    }
    void TearDown() override {
        // The sink captures this fixture, so it is removed before the fixture goes away.
        ui::report::setPreviewSink({});
        DataModuleTest::TearDown();
    }

    dbase::Table& repairsTable() { return table("tbl_Jav_karb"); }
    dbase::Table& operationsTable() { return table("tbl_Jav_karb_muv"); }

    void addDevice(int serial, const std::string& name, testsupport::FieldValues more = {}) {
        testsupport::FieldValues v = {{"SORSZ", std::to_string(serial)},
                                      {"MEGNEV", name},
                                      {"ESZKTIP", "PC"},
                                      {"GYARTO", "HP"},
                                      {"GYARTEV", "2019"},
                                      {"FHE", "Pénzügy"},
                                      {"FHI", "12"}};
        // Extra values are appended after the defaults, so a field named again, such as GYARTEV
        // for a device without a year, comes later in the list than its default.
        v.insert(v.end(), more.begin(), more.end());
        addRecord(table("tbl_Hardver"), v);
    }
    // A repair record of a device on a date, with operations of these results (-1: empty).
    void addRepair(const std::string& date, int serial, const std::vector<int>& results = {},
                   const std::string& place = "Iroda", testsupport::FieldValues more = {}) {
        // The key comes from the program's own rule, so records and operations match what the
        // forms look up: "2024.03.01" with serial 5 gives "2024.03.015".
        const std::string key = repairs::repairKey(date, serial);
        std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(repairsTable());
        own->setFiltered(false);
        // The condition ALLJU starts at 5 whatever results are passed; it is not calculated from
        // them.
        testsupport::FieldValues v = {{"DAT", date},     {"SORSZ", std::to_string(serial)},
                                      {"DATSORSZ", key}, {"MEGNEV", "Gép " + std::to_string(serial)},
                                      {"HELYSZ", place}, {"ALLJU", "5"}};
        v.insert(v.end(), more.begin(), more.end());
        addRecord(*own, v);
        int n = 0;
        for (int r : results) {
            std::unique_ptr<dbase::Table> ops = dbase::Table::cursorOf(operationsTable());
            // Without its master link the cursor is not tied to the repair record the shared table
            // stands on.
            ops->setMasterSource(nullptr);
            testsupport::FieldValues o = {{"DATSORSZ", key},
                                          {"DAT", date},
                                          {"SORSZ", std::to_string(serial)},
                                          {"HELYSZ", place},
                                          {"MUVELET", "Művelet " + std::to_string(++n)}};
            // A negative result leaves the field out altogether, which differs from storing 0.
            if (r >= 0) o.push_back({"EREDM", std::to_string(r)});
            addRecord(*ops, o);
        }
    }
    // Rows of a table that pass `keep`, whatever its filter, index or master link.
    template <class F> int countRows(const std::string& component, F keep) {
        std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(table(component));
        own->setMasterSource(nullptr);
        own->setFiltered(false);
        int n = 0;
        for (own->first(); !own->eof(); own->next())
            n += keep(*own) ? 1 : 0;
        return n;
    }
    int rows(const std::string& component) {
        return countRows(component, [](dbase::Table&) { return true; });
    }
    int operationsOfKey(const std::string& key) {
        return countRows("tbl_Jav_karb_muv", [&](dbase::Table& t) { return t.asString("DATSORSZ") == key; });
    }
    // Leaves the shared table on the DATSORSZ index and on the record found. A failed assertion
    // ends only this helper, and the calling test runs on.
    void goToRepair(const std::string& key) {
        dbase::Table& t = repairsTable();
        t.setIndexName("DATSORSZ");
        ASSERT_TRUE(t.findKey(key));
    }
    // Gives an empty text when there is no message, so a comparison fails normally instead of
    // calling back() on an empty list.
    QString lastMessage() const {
        return fakeServices().messages.empty() ? QString() : fakeServices().messages.back().text;
    }
    QString lastCaption() const {
        return fakeServices().messages.empty() ? QString() : fakeServices().messages.back().caption;
    }

    // Holds the documents in the order they were previewed, starting empty for each test.
    std::vector<ui::report::Document> docs;
};

} // namespace repairtest
