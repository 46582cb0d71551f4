// The licence count check: does the software's use, counted in its licence unit, exceed its number
// of licences? "Per device" counts the associated devices and elements, "Per user" the users of the
// associated devices, "Per processor" their "Processzorok száma" characteristics.
//
// checkLicences is the whole rule as one pure function: what it is given (unit, licence count text,
// the associated devices' serials, the number of associated elements, a provider of one device's
// data) decides whether the check applies, whether the licences are over-used, and the exact words
// and caption the caller shows. The callers (the add, modify and association forms) only ask or
// report what it returns.
//
// Unlike the forms this check grew from, it never stops half way with a raw conversion text: a
// processor count that is no whole number, a sum beyond 64 bits, an empty licence count and a
// device that could not be looked up each end the check with their own message, and nothing is
// counted on past them (a count that went on could clear an over-used licence).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dbase {
class Table;
}

namespace software {

enum class LicenceCaller {
    Add,       // the add form: asks whether to store anyway
    Modify,    // the modify form: asks whether to go on
    Associate, // the association form's "Ellenőriz": reports, also that all is well
};

// What the check reads of one device: its users and the values of its "Processzorok száma" rows.
struct DeviceData {
    long long users = 0;
    std::vector<std::string> processorTexts;
};

// The data of a device by serial; nullopt when there is no such device. Throws when the lookup
// fails (the check then stops with "Hiba történt !!!" under "Adatok keresése:").
using DeviceProvider = std::function<std::optional<DeviceData>(long long serial)>;

struct LicenceInput {
    QString unit;                   // the licence unit as stored or shown (trimmed here)
    QStringList listedUnits;        // the units the licence-unit table lists; another unit counts as none
    QString licences;               // the number of licences as text
    std::vector<long long> devices; // serials of the associated devices, one per association row
    long long elements = 0;         // number of associated elements
    LicenceCaller caller = LicenceCaller::Add;
};

struct LicenceResult {
    enum class Outcome {
        NotChecked,     // unit not checked, or nothing to count for it: no message
        NothingToCheck, // the association form with no association: its message
        Passed,         // within the licences (the association form reports it)
        OverUse,        // more use than licences: a question (add, modify) or a warning
        Error,          // a value could not be read: its message, and the caller stops
    };
    Outcome outcome = Outcome::NotChecked;
    bool applies = false; // a unit rule was counted
    bool overUse = false;
    long long use = 0;
    QString message; // empty when nothing is shown
    QString caption;
};

LicenceResult checkLicences(const LicenceInput& input, const DeviceProvider& devices);

// The provider over the data module's device tables, read through cursors of its own: neither
// "tbl_Hardver" nor its detail tables move, change index or see a filter change.
DeviceProvider dataModuleDevices();

// The units the licence-unit table lists.
QStringList listedUnits();

// Runs the check for the add or modify form: shows an error or the over-use question; true when
// the caller goes on (no over-use, not checked, or Yes).
bool askLicences(const LicenceInput& input);

// Runs the association form's check and shows what it found.
void reportLicences(const LicenceInput& input);

// The input for the current software of "tbl_Szoftver" as stored, with its association rows.
LicenceInput currentSoftwareInput(LicenceCaller caller, const QString& unit, const QString& licences);

} // namespace software
