// The licence count check as one rule: which unit applies, how use is counted, when it is over-use,
// and the exact words and caption for each caller; values that cannot be read stop it with their
// own message. Then the thin callers over the data module: the device table is left as it was.
#include "tests/software/software_fixture.h"

#include "software/licence_check.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace {

using software::DeviceData;
using software::LicenceCaller;
using software::LicenceInput;
using software::LicenceResult;
using Outcome = LicenceResult::Outcome;
using softwaretest::q;

// Feeds a table of cases to checkLicences and compares outcome, message and caption, with no form
// or database behind it. Each case becomes a LicenceInput, and the check asks the provider
// function for the devices it needs, so a missing device, a failing lookup and unreadable values
// are all set up in plain data. The units listed here are the ones the check may recognise. "Per
// site" is among them although no counting rule belongs to it, which separates a listed unit
// without a rule from one that is not listed.
const QStringList kUnits = {QStringLiteral("Per device"), QStringLiteral("Per user"),
                            QStringLiteral("Per processor"), QStringLiteral("Per site")};

// Devices 1 to 3 with users and processor rows; 99 fails to be looked up; others do not exist.
std::optional<DeviceData> provider(long long serial) {
    // Each entry is the serial, then the number of users and the processor texts. Device 3 holds a
    // text that is not a number. Device 4 holds the largest signed 64-bit value and a 1, each
    // readable alone but too large when added.
    static const std::map<long long, DeviceData> devices = {
        {1, {2, {"2"}}},      {2, {0, {"4"}}}, {3, {1, {"2 db"}}}, {4, {1, {"9223372036854775807", "1"}}},
        {5, {3, {"1", "3"}}},
    };
    // A failing lookup is kept apart from a missing device: this one must end the check with an
    // error, while the empty result below lets the count go on.
    if (serial == 99) throw std::runtime_error("lookup failed");
    auto it = devices.find(serial);
    if (it == devices.end()) return std::nullopt;
    return it->second;
}

struct Case {
    const char* name;
    // Compared with letter case: "per device" is not checked even with 0 licences and associations
    // present. "Per seat" is not checked either, as the list does not hold it.
    const char* unit;
    // Text as it would come from an input. Spaces around it are dropped, so " 2 " is reported as
    // 2, while an empty text is an error and does not count as 0.
    const char* licences;
    // A serial the provider does not know, such as 7, still counts as one device under "Per
    // device" but adds no users under "Per user": devices 1, 2 and 7 give 2 + 0 and nothing, so 2.
    std::vector<long long> devices;
    // Added to the devices under "Per device". Under "Per user" elements have no users to count,
    // so three elements without a device give NotChecked, while no device and no element give
    // NothingToCheck for the association form.
    long long elements;
    // Chooses the ending of the text: a question about storing for Add, one about going on for
    // Modify, and a plain report for Associate. A passed check is silent for Add but is reported
    // to Associate.
    LicenceCaller caller;
    Outcome outcome;
    const char* message; // "" when none
    const char* caption;
};

const QString kDeviceQ =
    q("A licencek száma: 2, a licenc mértékegység: Per device.   Ön 2 hardver eszközt és 1 hardver "
      "elemet társított a szoftverhez. Biztosan tárólhatók az adatok ?");

// Over-use begins above the licence count, not at it. Two devices and one element make 3, which is
// over 2 but passes with 3. Device 5 has processor rows 1 and 3, so 4 fits a count of 4. With 0
// licences, a device without users passes. Any error stops the count with its own text, even when
// another device in the list could be read, as with devices 1 and 3.
const Case kCases[] = {
    {"device over-use asks the add question",
     "Per device",
     "2",
     {1, 2},
     1,
     LicenceCaller::Add,
     Outcome::OverUse,
     "A licencek száma: 2, a licenc mértékegység: Per device.   Ön 2 hardver eszközt és 1 hardver elemet "
     "társított a "
     "szoftverhez. Biztosan tárólhatók az adatok ?",
     "Figyelem:"},
    {"device over-use asks the modify question",
     "Per device",
     " 2 ",
     {1, 2},
     1,
     LicenceCaller::Modify,
     Outcome::OverUse,
     "A licencek száma: 2, a licenc mértékegység: Per device.   Ön 2 hardver eszközt és 1 hardver elemet "
     "társított a "
     "szoftverhez. Biztosan folytatja ?",
     "Figyelem:"},
    {"equal numbers are no over-use",
     "Per device",
     "3",
     {1, 2},
     1,
     LicenceCaller::Add,
     Outcome::Passed,
     "",
     ""},
    {"the association form reports all is well",
     "Per device",
     "3",
     {1, 2},
     1,
     LicenceCaller::Associate,
     Outcome::Passed,
     "A licencek száma: 3, a licenc mértékegység: Per device.   Ön 2 hardver eszközt és 1 hardver elemet "
     "társított a "
     "szoftverhez.   Nem található rendellenesség !!!",
     "Információ:"},
    {"the association form warns of over-use",
     "Per device",
     "0",
     {},
     1,
     LicenceCaller::Associate,
     Outcome::OverUse,
     "A licencek száma: 0, a licenc mértékegység: Per device.   Ön 0 hardver eszközt és 1 hardver elemet "
     "társított a "
     "szoftverhez.",
     "Figyelem:"},
    {"per device applies with no association at all",
     "Per device",
     "0",
     {},
     0,
     LicenceCaller::Add,
     Outcome::Passed,
     "",
     ""},
    {"a missing device still counts per device",
     "Per device",
     "1",
     {1, 7},
     0,
     LicenceCaller::Add,
     Outcome::OverUse,
     "A licencek száma: 1, a licenc mértékegység: Per device.   Ön 2 hardver eszközt és 0 hardver elemet "
     "társított a "
     "szoftverhez. Biztosan tárólhatók az adatok ?",
     "Figyelem:"},
    {"users of the devices, a missing one adds none",
     "Per user",
     "1",
     {1, 2, 7},
     0,
     LicenceCaller::Add,
     Outcome::OverUse,
     "A licencek száma: 1, a licenc mértékegység: Per user.    Az ön által a szoftverhez társított hardver "
     "eszközök "
     "felhasználóinak a száma: 2.    Biztosan tárólhatók az adatok ?",
     "Figyelem:"},
    {"devices without users use nothing",
     "Per user",
     "0",
     {2},
     0,
     LicenceCaller::Add,
     Outcome::Passed,
     "",
     ""},
    {"per user reported with its ending",
     "Per user",
     "5",
     {1},
     0,
     LicenceCaller::Associate,
     Outcome::Passed,
     "A licencek száma: 5, a licenc mértékegység: Per user.    Az ön által a szoftverhez társított hardver "
     "eszközök "
     "felhasználóinak a száma: 2.   Nem található rendellenesség !!!",
     "Információ:"},
    {"processors 2 and 4 make 6",
     "Per processor",
     "5",
     {1, 2},
     0,
     LicenceCaller::Modify,
     Outcome::OverUse,
     "A licencek száma: 5, a licenc mértékegység: Per processor.    Az ön által a szoftverhez társított "
     "hardver "
     "eszközök processzorainak a száma: 6.    Biztosan folytatja ?",
     "Figyelem:"},
    {"several processor rows of one device add up",
     "Per processor",
     "4",
     {5},
     0,
     LicenceCaller::Associate,
     Outcome::Passed,
     "A licencek száma: 4, a licenc mértékegység: Per processor.    Az ön által a szoftverhez társított "
     "hardver "
     "eszközök processzorainak a száma: 4.   Nem található rendellenesség !!!",
     "Információ:"},
    {"per user with elements only says nothing",
     "Per user",
     "0",
     {},
     3,
     LicenceCaller::Associate,
     Outcome::NotChecked,
     "",
     ""},
    {"nothing associated: nothing to check",
     "Per user",
     "1",
     {},
     0,
     LicenceCaller::Associate,
     Outcome::NothingToCheck,
     "Nincs társítva hardver eszköz és hardver elem a szoftverhez (nincs mit ellenőrizni) !!!",
     "Figyelem:"},
    {"letter case makes another unit",
     "per device",
     "0",
     {1},
     1,
     LicenceCaller::Add,
     Outcome::NotChecked,
     "",
     ""},
    {"a listed unit of no rule",
     "Per site",
     "0",
     {1},
     1,
     LicenceCaller::Associate,
     Outcome::NotChecked,
     "",
     ""},
    {"a unit the table does not list counts as none",
     "Per seat",
     "0",
     {1},
     1,
     LicenceCaller::Add,
     Outcome::NotChecked,
     "",
     ""},
    {"a processor count in words",
     "Per processor",
     "9",
     {1, 3},
     0,
     LicenceCaller::Add,
     Outcome::Error,
     "Hibás a processzorok száma adat !!!",
     "Hiba történt:"},
    {"a processor sum beyond 64 bits",
     "Per processor",
     "9",
     {4},
     0,
     LicenceCaller::Associate,
     Outcome::Error,
     "Hibás a processzorok száma adat !!!",
     "Hiba történt:"},
    {"an empty licence count",
     "Per device",
     "",
     {1},
     0,
     LicenceCaller::Associate,
     Outcome::Error,
     "Hibás a licencek száma adat !!!",
     "Hiba történt:"},
    {"a failed lookup stops the count",
     "Per user",
     "9",
     {1, 99, 2},
     0,
     LicenceCaller::Associate,
     Outcome::Error,
     "Hiba történt !!!",
     "Adatok keresése:"},
};

TEST(LicenceCheck, Cases) {
    // The checks in the loop are expectations, not asserts, so one wrong case does not hide the
    // rest, and the name printed with each tells them apart.
    for (const Case& c : kCases) {
        LicenceInput in;
        in.unit = q(c.unit);
        in.listedUnits = kUnits;
        in.licences = q(c.licences);
        in.devices = c.devices;
        in.elements = c.elements;
        in.caller = c.caller;
        const LicenceResult r = software::checkLicences(in, provider);
        // Compared as plain integers, so a failure prints the numbers of the two outcomes.
        EXPECT_EQ(int(r.outcome), int(c.outcome)) << c.name;
        EXPECT_EQ(r.message, q(c.message)) << c.name;
        EXPECT_EQ(r.caption, q(c.caption)) << c.name;
    }
}

} // namespace
