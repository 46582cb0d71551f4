// The members of the repair distribution family, as data: the key each counts by, whether an empty
// key is left out, and the title of the key column.
#include "statistics/repair_distribution_members.h"

#include "statistics/form_names.h"
#include "ui/form_host.h"

namespace statistics {

// The list is built at the first call and lives until the program ends, so references to its
// elements stay valid however late a form is made.
const std::vector<RepairDistributionDef>& repairDistributionMembers() {
    // Only RepairKey::Text reads the skipEmpty flag. For the other kinds tallyRepairs has a fixed
    // rule, and the flags here agree with it: Device and Condition count an empty value as 0, Year
    // and Persons leave it out. The type member is the one Text entry that keeps empty keys, so
    // records without a type appear as a row. The field given for Device and Persons likewise
    // matches a choice that tallyRepairs makes by itself.
    static const std::vector<RepairDistributionDef> members = {
        {names::RepairsByDevice, "Javítás / karbantartás adatok megoszlása  /Hardver eszközök szerint/:",
         RepairKey::Device, "SORSZ", false, nullptr},
        {names::RepairsByType, "Javítás / karbantartás adatok megoszlása  /Hardver eszköz típus szerint/:",
         RepairKey::Text, "ESZKTIP", false, "Hardver eszköz típus"},
        {names::RepairsByManufacturer,
         "Javítás / karbantartás adatok megoszlása  /Hardver eszköz gyártó szerint/:", RepairKey::Text,
         "GYARTO", true, "Gyártó"},
        {names::RepairsByYear,
         "Javítás / karbantartás adatok megoszlása  /Hardver eszköz gyártás éve szerint/:", RepairKey::Year,
         "GYARTEV", true, "Gyártás éve"},
        {names::RepairsByUnit,
         "Javítás / karbantartás adatok megoszlása  /Hardver eszköz FH - Egység szerint/:", RepairKey::Text,
         "FHE", true, "Felhasználás helye - Egység"},
        {names::RepairsByOffice,
         "Javítás / karbantartás adatok megoszlása  /Hardver eszköz FH - Iroda szerint/:", RepairKey::Text,
         "FHI", true, "Felhasználás helye - Iroda"},
        {names::RepairsByPlace, "Javítás / karbantartás adatok megoszlása  /Javítás helye szerint/:",
         RepairKey::Text, "HELYSZ", true, "Helyszín"},
        {names::RepairsByCondition,
         "Javítás / karbantartás adatok megoszlása  /Javítás utáni általános állapot szerint/:",
         RepairKey::Condition, "ALLJU", false, "Javítás utáni általános állapot"},
        {names::RepairsByPerson,
         "Javítás / karbantartás adatok megoszlása  /Javítást végző személy szerint/:", RepairKey::Persons,
         "JAVVEGA", true, "Javítást végezte"},
    };
    return members;
}

// All members share one form class, so the name is what tells them apart in the host; a new entry
// in the list gets its form here without further code.
void createRepairDistributionForms(ui::FormHost& host) {
    for (const RepairDistributionDef& def : repairDistributionMembers())
        host.createLater<RepairDistributionForm>(QString::fromLatin1(def.form), def);
}

} // namespace statistics
