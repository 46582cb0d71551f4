// The licence count check as one pure rule, and its thin callers over the data module.
#include "software/licence_check.h"

#include "software/software_fields.h"

#include "masterdata/form_parts.h"
#include "masterdata/record_parts.h"
#include "masterdata/tables.h"

#include "dbase/error.h"
#include "dbase/table.h"
#include "ui/busy_cursor.h"
#include "ui/services.h"

#include <charconv>
#include <memory>

namespace software {

namespace {

const QString kWarning = QStringLiteral("Figyelem:");
const QString kInfo = QStringLiteral("Információ:");
const QString kError = QStringLiteral("Hiba történt:");
const QString kAllWell = QStringLiteral("   Nem található rendellenesség !!!");

// A whole number written with digits only (an optional sign), within 64 bits.
std::optional<long long> wholeNumber(const std::string& text) {
    // Blanks around the number are dropped, other characters are not: " 12 " gives 12, while
    // "12a", "12.5" and a text of blanks give nullopt.
    std::string t = text;
    const auto b = t.find_first_not_of(' ');
    if (b == std::string::npos) return std::nullopt;
    t = t.substr(b, t.find_last_not_of(' ') - b + 1);
    long long value = 0;
    const char* first = t.data();
    const char* last = t.data() + t.size();
    // std::from_chars accepts a minus but no plus, so a leading plus is stepped over first.
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    // The error code catches a missing number and one beyond 64 bits; comparing end with last
    // catches text left after the digits.
    if (ec != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

// Starts from a fresh result, so applies stays false and use stays 0: a count broken off midway
// never reaches the caller.
LicenceResult error(const QString& message, const QString& caption = kError) {
    LicenceResult r;
    r.outcome = LicenceResult::Outcome::Error;
    r.message = message;
    r.caption = caption;
    return r;
}

} // namespace

// Decides in steps that each may return early: is there anything to count, does a rule fit the
// unit, is the licence count readable, what is the use, and last which words the caller needs. An
// early return of the untouched result means NotChecked with an empty message.
LicenceResult checkLicences(const LicenceInput& in, const DeviceProvider& devices) {
    using Outcome = LicenceResult::Outcome;
    LicenceResult r;
    const long long d = static_cast<long long>(in.devices.size());
    const long long e = in.elements;
    // Only the association form is told that there is nothing to check. The other callers go on,
    // and with "Per device" reach a use of 0.
    if (in.caller == LicenceCaller::Associate && d == 0 && e == 0) {
        r.outcome = Outcome::NothingToCheck;
        r.message = QStringLiteral(
            "Nincs társítva hardver eszköz és hardver elem a szoftverhez (nincs mit ellenőrizni) !!!");
        r.caption = kWarning;
        return r;
    }
    const QString unit = in.unit.trimmed();
    // The unit must be in the licence-unit table and also be one of the three names below, both
    // compared in exact case.
    if (!in.listedUnits.contains(unit)) return r;
    enum { Device, User, Processor } rule;
    if (unit == QLatin1String("Per device"))
        rule = Device;
    else if (unit == QLatin1String("Per user"))
        rule = User;
    else if (unit == QLatin1String("Per processor"))
        rule = Processor;
    else
        return r;
    // Users and processors are reached only through devices, so associated elements alone leave
    // these two rules unchecked.
    if (rule != Device && d == 0) return r;

    const QString n = in.licences.trimmed();
    const std::optional<long long> licences = wholeNumber(n.toStdString());
    // Read only once a rule applies, so an unreadable count goes unreported for a unit that is not
    // checked.
    if (!licences) return error(QStringLiteral("Hibás a licencek száma adat !!!"));

    long long use = 0;
    if (rule == Device) {
        // The builtin returns true when the sum does not fit, which ends the check instead of
        // comparing a wrapped number.
        if (__builtin_add_overflow(d, e, &use))
            return error(QStringLiteral("Hibás a licencek száma adat !!!"));
    } else {
        // The list has one serial per association row, so a device associated twice is counted
        // twice.
        for (long long serial : in.devices) {
            std::optional<DeviceData> data;
            try {
                data = devices(serial);
            } catch (...) {
                return error(QStringLiteral("Hiba történt !!!"), QStringLiteral("Adatok keresése:"));
            }
            // A serial without a device record adds nothing to the use; only a failing lookup
            // stops the check.
            if (!data) continue;
            if (rule == User) {
                if (__builtin_add_overflow(use, data->users, &use))
                    return error(QStringLiteral("Hibás a licencek száma adat !!!"));
                continue;
            }
            // Every processor row of the device is added: rows "2" and "4" make 6. One unreadable
            // row ends the whole check.
            for (const std::string& text : data->processorTexts) {
                const std::optional<long long> p = wholeNumber(text);
                if (!p || __builtin_add_overflow(use, *p, &use))
                    return error(QStringLiteral("Hibás a processzorok száma adat !!!"));
            }
        }
    }
    r.applies = true;
    r.use = use;
    // Use equal to the count is allowed: 3 devices and 2 elements make a use of 5, which passes
    // with 5 licences and is over-use with 4.
    r.overUse = *licences < use;
    r.outcome = r.overUse ? Outcome::OverUse : Outcome::Passed;

    QString text = QStringLiteral("A licencek száma: ") + n;
    switch (rule) {
    case Device:
        text += QStringLiteral(", a licenc mértékegység: Per device.   Ön ") + QString::number(d) +
                QStringLiteral(" hardver eszközt és ") + QString::number(e) +
                QStringLiteral(" hardver elemet társított a szoftverhez.");
        break;
    case User:
        text += QStringLiteral(
                    ", a licenc mértékegység: Per user.    Az ön által a szoftverhez társított hardver "
                    "eszközök felhasználóinak a száma: ") +
                QString::number(use) + QStringLiteral(".");
        break;
    case Processor:
        text +=
            QStringLiteral(", a licenc mértékegység: Per processor.    Az ön által a szoftverhez társított "
                           "hardver eszközök processzorainak a száma: ") +
            QString::number(use) + QStringLiteral(".");
        break;
    }
    const bool asks = in.caller != LicenceCaller::Associate;
    // The add and modify forms stay silent when the licences suffice, so the text built so far is
    // dropped and message stays empty.
    if (asks && !r.overUse) return r;
    if (asks) {
        const QString question = in.caller == LicenceCaller::Add
                                     ? QStringLiteral("Biztosan tárólhatók az adatok ?")
                                     : QStringLiteral("Biztosan folytatja ?");
        // After the element count one blank, after a number of users or processors four.
        text += (rule == Device ? QStringLiteral(" ") : QStringLiteral("    ")) + question;
        r.caption = kWarning;
    } else if (r.overUse) {
        r.caption = kWarning;
    } else {
        text += kAllWell;
        r.caption = kInfo;
    }
    r.message = text;
    return r;
}

DeviceProvider dataModuleDevices() {
    // One set of cursors for the whole check, made on first use.
    struct Cursors {
        std::unique_ptr<dbase::Table> devices;
        std::unique_ptr<dbase::Table> users;
        std::unique_ptr<dbase::Table> characteristics;
    };
    // std::function needs a copyable callable and the cursors are held by unique_ptr, so they sit
    // behind a shared_ptr; copies of the provider share one set.
    auto cursors = std::make_shared<Cursors>();
    return [cursors](long long serial) -> std::optional<DeviceData> {
        Cursors& c = *cursors;
        if (!c.devices) {
            c.devices = dbase::Table::cursorOf(masterdata::dataModuleTable(masterdata::table::tbl_Hardver));
            // Without its master and filter the cursor can find any device by serial, whatever the
            // forms currently show. findKey below searches the SORSZ index chosen here.
            c.devices->setMasterSource(nullptr);
            c.devices->setFiltered(false);
            c.devices->setIndexName("SORSZ");
            c.users = dbase::Table::cursorOf(masterdata::dataModuleTable(masterdata::table::tbl_Hardver_fh));
            c.characteristics =
                dbase::Table::cursorOf(masterdata::dataModuleTable(masterdata::table::tbl_Hardver_tet));
            // Cut from their master as well, or they would hold only the rows of the device
            // current in the data module.
            for (dbase::Table* detail : {c.users.get(), c.characteristics.get()}) {
                detail->setFiltered(false);
                detail->setIndexName("SORSZ");
                detail->setMasterSource(nullptr);
            }
        }
        if (!c.devices->findKey(double(serial))) return std::nullopt;
        DeviceData data;
        // The SORSZ index keeps the rows of one device together, so the walk starts at the first
        // match and ends at the first other serial.
        if (c.users->findKey(double(serial)))
            for (; !c.users->eof() && c.users->asInt("SORSZ") == serial; c.users->next())
                ++data.users;
        if (c.characteristics->findKey(double(serial)))
            for (; !c.characteristics->eof() && c.characteristics->asInt("SORSZ") == serial;
                 c.characteristics->next())
                if (c.characteristics->asString("TIP") == "Processzorok száma")
                    data.processorTexts.push_back(c.characteristics->asString("ERT"));
        return data;
    };
}

QStringList listedUnits() {
    return masterdata::columnValues(masterdata::dataModuleTable(kUnitTable), kUnitField);
}

bool askLicences(const LicenceInput& input) {
    LicenceResult r;
    {
        // The inner block ends the busy cursor before a message or question is shown.
        ui::BusyCursor busy;
        r = checkLicences(input, dataModuleDevices());
    }
    using Outcome = LicenceResult::Outcome;
    switch (r.outcome) {
    case Outcome::Error:
        ui::services().message(r.message, r.caption);
        return false;
    case Outcome::OverUse:
        return ui::services().ask(r.message, r.caption);
    // Passed and NotChecked both let the caller go on without a word.
    default:
        return true;
    }
}

void reportLicences(const LicenceInput& input) {
    LicenceResult r;
    {
        ui::BusyCursor busy;
        r = checkLicences(input, dataModuleDevices());
    }
    // The message is empty only when the unit was not checked, and then nothing is shown.
    if (!r.message.isEmpty()) ui::services().message(r.message, r.caption);
}

LicenceInput currentSoftwareInput(LicenceCaller caller, const QString& unit, const QString& licences) {
    LicenceInput in;
    in.caller = caller;
    in.unit = unit;
    in.licences = licences;
    in.listedUnits = listedUnits();
    // The association tables follow the software table: their rows are the current software's.
    for (const char* name : {"tbl_Szoftver_szg", "tbl_Szoftver_elem"}) {
        // The master link is kept here, unlike in dataModuleDevices, because it is what limits the
        // rows to the current software.
        const std::unique_ptr<dbase::Table> rows = dbase::Table::cursorOf(masterdata::dataModuleTable(name));
        const bool devices = std::string(name) == "tbl_Szoftver_szg";
        for (rows->first(); !rows->eof(); rows->next()) {
            // Devices are kept by serial since their users and processors may be looked up later;
            // of the elements only the number matters.
            if (devices)
                in.devices.push_back(rows->asInt("SZGSORSZ"));
            else
                ++in.elements;
        }
    }
    return in;
}

} // namespace software
