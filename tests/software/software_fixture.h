// What the software form tests share: the data module with the software register's forms, software
// records with their device and element associations, and counts of rows read past every link.
#pragma once

#include "software/forms.h"

#include "dbase/table.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/typing.h"

#include <memory>
#include <string>

namespace softwaretest {

using testsupport::addRecord;
using testsupport::q;

class SoftwareTest : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        for (const char* unit : {"Per device", "Per user", "Per processor", "Per site"})
            addRecord(table("tbl_T_Szoftv_megys"), {{"MEGYS", unit}});
        addRecord(table("tbl_T_Szoftv_tip"), {{"SZTIP", "Irodai"}});
        addRecord(table("tbl_T_Szoftv_lictip"), {{"LICTIP", "OEM"}});
        addRecord(table("tbl_T_Szoftv_lkonstr"), {{"LKONSTR", "Örök"}});
        addRecord(table("tbl_T_Gyarto"), {{"GYART", "Alfa Kft."}});
        software::createForms(openFormHost(true));
    }

    // A software record; its associations with the devices and elements named.
    void addSoftware(int serial, const std::string& name, const std::string& unit = "Per device",
                     const std::string& licences = "5") {
        addRecord(table("tbl_Szoftver"), {{"SORSZ", std::to_string(serial)},
                                          {"MEGNEV", name},
                                          {"SZTIP", "Irodai"},
                                          {"LICTIP", "OEM"},
                                          {"LICSZ", licences},
                                          {"MEGYS", unit},
                                          {"LKONSTR", "Örök"},
                                          {"TPF", "T"}});
    }
    void linkDevice(int software, int device, const std::string& name = "Gép") {
        addRecord(table("tbl_Szoftver_szg"), {{"SZVSORSZ", std::to_string(software)},
                                              {"SZGSORSZ", std::to_string(device)},
                                              {"SZGMEGN", name}});
    }
    void linkElement(int software, const std::string& element) {
        addRecord(table("tbl_Szoftver_elem"),
                  {{"SZVSORSZ", std::to_string(software)}, {"ELEMMEGN", element}});
    }
    void addDevice(int serial, const std::string& name = "Gép") {
        addRecord(table("tbl_Hardver"), {{"SORSZ", std::to_string(serial)}, {"MEGNEV", name}});
    }
    // Rows of a table that are not deleted, past link and filter; with `serial`, those whose
    // `field` holds it.
    int rows(const char* component, int serial = -1, const char* field = "SZVSORSZ") {
        const std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(table(component));
        own->setMasterSource(nullptr);
        own->setFiltered(false);
        int n = 0;
        for (own->first(); !own->eof(); own->next())
            n += serial < 0 || own->asInt(field) == serial;
        return n;
    }
    // Positions the software table on a serial.
    void goToSoftware(int serial) {
        dbase::Table& t = table("tbl_Szoftver");
        t.setIndexName("SORSZ");
        ASSERT_TRUE(t.findKey(double(serial)));
    }
    testsupport::FakeServices& fake() { return testsupport::fakeServices(); }
};

} // namespace softwaretest
