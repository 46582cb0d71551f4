/*
 * Carries out every register-wide deletion from one table of definitions. runDeleteAll counts the
 * records, asks the user, empties the row's tables in a single engine call, restarts the serial
 * counter if the row has one and no listed table still needs it, and then reports the result. The
 * text functions depend only on the row and the counts passed to them. Clearing the status text
 * and refreshing the attached controls are left to destructors, so both also happen when the
 * engine throws.
 */
#include "shell/delete_all.h"

#include "shell/commands.h"
#include "store/config.h"
#include "store/data_module.h"
#include "ui/busy_cursor.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include "dbase/table.h"

#include <optional>
#include <stdexcept>

namespace shell {

namespace {

namespace a = action;

// clang-format off
const DeleteAllDef members[] = {
    {a::DeleteAllManufacturers, "Összes gyártó adatainak törlése !", "gyártó", "tbl_T_Gyarto", nullptr,
     {"tbl_T_Gyarto"}, nullptr, {}, false},
    {a::DeleteAllUsers, "Összes felhasználó adatainak törlése !", "felhasználó", "tbl_T_Felhaszn", nullptr,
     {"tbl_T_Felhaszn"}, nullptr, {}, false},
    // Repair records and software associations name devices by serial: while any is left the counter
    // runs on, so a new device never takes an old one's number.
    {a::DeleteAllDevices, "Összes hardver eszköz adat törlése !", "hardver eszköz", "tbl_Hardver", nullptr,
     {"tbl_Hardver_fh", "tbl_Hardver_tet", "tbl_Hardver"}, store::config_key::DeviceSerial,
     {"tbl_Jav_karb", "tbl_Jav_karb_muv", "tbl_Szoftver_szg"}, true},
    // The movements go with their elements: a new element of an old name would inherit them.
    {a::DeleteAllElements, "Összes hardver elem adat törlése !", "hardver elem", "tbl_Hardver_elem", nullptr,
     {"tbl_Hardver_elem_tet", "tbl_Hardver_elem", "tbl_Rakt_mozg"}, nullptr, {}, true},
    {a::DeleteAllSoftware, "Összes szoftver adat törlése !", "szoftver", "tbl_Szoftver", nullptr,
     {"tbl_Szoftver_elem", "tbl_Szoftver_szg", "tbl_Szoftver"}, store::config_key::SoftwareSerial, {}, true},
    {a::DeleteAllInvoices, "Összes számla adatainak törlése !", "számla", "tbl_Szla", "tbl_Szla_Tet",
     {"tbl_Szla", "tbl_Szla_Tet"}, nullptr, {}, false},
    {a::DeleteAllRepairs, "Összes javítás / karbantartás adat törlése !", "javítás / karbantartás", "tbl_Jav_karb",
     nullptr, {"tbl_Jav_karb_muv", "tbl_Jav_karb"}, nullptr, {}, true},
    {a::DeleteAllAddresses, nullptr, "címtár", "tbl_Cimtar", nullptr, {"tbl_Cimtar"}, nullptr, {}, false},
};
// clang-format on

bool isInvoices(const DeleteAllDef& def) {
    // A second counted table is what marks the invoice row, and every text function branches on
    // it. Setting itemsCounted in another row would switch its question, captions and closing text
    // to the invoice wording.
    return def.itemsCounted != nullptr;
}

QString word(const DeleteAllDef& def) {
    return QString::fromUtf8(def.word);
}

// Raises the first character alone, so a word written for mid-sentence can open a caption:
// "javítás / karbantartás" becomes "Javítás / karbantartás".
QString capitalised(const QString& s) {
    return s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1);
}

dbase::Table& tableOf(store::TDataModule2& dm, const char* name) {
    dbase::Table* t = dm.table(name);
    // The names come from the definition rows, so an unknown one is a programming error and
    // throws; callers use the reference without a check.
    if (!t) throw std::logic_error(std::string("no table ") + name);
    return *t;
}

// Every record of the file, whatever filter, master link or index range the cursor has: the command
// removes them all.
long long everyRecord(store::TDataModule2& dm, const char* name) {
    dbase::Table& t = tableOf(dm, name);
    // A closed table counts as 0, so runDeleteAll reports its register as empty and stops before
    // the question.
    return t.active() ? static_cast<long long>(t.rawRecordCount()) : 0;
}

// One record in any listed table is enough to keep the counter: with 2 repairs left after the
// devices are gone, the first table already gives false and numbering runs on. An empty list, as
// in the software row, gives true.
bool counterMayRestart(const DeleteAllDef& def, store::TDataModule2& dm) {
    for (const char* name : def.counterUsers)
        if (everyRecord(dm, name) != 0) return false;
    return true;
}

// Writes the status text now and clears it on the way out, whatever happens.
class StatusText {
public:
    // Holds a reference to the caller's function, not a copy, so that function must outlive this
    // object. A null text writes nothing here, yet the destructor still sends the empty text.
    StatusText(const std::function<void(const QString&)>& status, const char* text) : status_(status) {
        if (status_ && text) status_(QString::fromUtf8(text));
    }
    ~StatusText() {
        if (status_) status_(QString());
    }
    // A copy would clear the panel when it was destroyed, while the command was still running.
    StatusText(const StatusText&) = delete;
    StatusText& operator=(const StatusText&) = delete;

private:
    const std::function<void(const QString&)>& status_;
};

} // namespace

// The span views the static array and owns nothing, so callers may keep it and pointers to its
// rows.
std::span<const DeleteAllDef> deleteAllMembers() {
    return members;
}

// Only the invoice text uses `items`: 12 invoices with 40 items read "Számlák száma: 12. Számla
// tételek száma: 40." Other rows ignore it.
QString deleteAllQuestion(const DeleteAllDef& def, long long count, long long items) {
    if (isInvoices(def))
        return QStringLiteral(
                   "Számlák száma: %1. Számla tételek száma: %2.  Biztosan törli a számla adatokat "
                   "(a törlés nem visszaállítható) ?")
            .arg(count)
            .arg(items);
    return QStringLiteral("A %1 adattáblában %2 rekord van.  Biztosan törli az összes adatot ?")
        .arg(word(def))
        .arg(count);
}

QString deleteAllQuestionCaption(const DeleteAllDef& def) {
    if (isInvoices(def)) return QStringLiteral("Számla adatok törlése:");
    return capitalised(word(def)) + QStringLiteral(" adattábla adatainak törlése:");
}

QString deleteAllClosingText(const DeleteAllDef& def) {
    return isInvoices(def) ? QStringLiteral("Összes számla adat törölve !!!")
                           : QStringLiteral("Összes rekord törölve !!!");
}

QString deleteAllClosingCaption(const DeleteAllDef& def) {
    if (isInvoices(def)) return QStringLiteral("Figyelem:");
    // The address directory closes under a caption of its own.
    if (def.action == std::string_view(action::DeleteAllAddresses))
        return QStringLiteral("Címtár adatbázis adatainak törlése:");
    return deleteAllQuestionCaption(def);
}

bool runDeleteAll(const DeleteAllDef& def, store::TDataModule2& dm, ui::Services& services,
                  const std::function<void(const QString&)>& status) {
    const StatusText statusText(status, def.status);
    const long long count = everyRecord(dm, def.counted);
    if (count <= 0) {
        services.message(QStringLiteral("Üres a %1 adattábla !!!").arg(word(def)),
                         QStringLiteral("Figyelem:"));
        return false;
    }
    const long long items = def.itemsCounted ? everyRecord(dm, def.itemsCounted) : 0;
    if (!services.askToDelete(deleteAllQuestion(def, count, items), deleteAllQuestionCaption(def)))
        return false;

    // All names are resolved before any table is touched, so an unknown one throws with nothing
    // emptied. The vector stands outside the block because Refresh refers to it until the block
    // ends.
    std::vector<dbase::Table*> tables;
    for (const char* name : def.tables)
        tables.push_back(&tableOf(dm, name));
    {
        // The optional lets the wait cursor be conditional and still last to the end of the block.
        // Being built before `refresh`, it is destroyed after it, so the controls are redrawn
        // under the wait cursor and both are finished before the closing message opens.
        std::optional<ui::BusyCursor> busy;
        if (def.busy) busy.emplace();
        // Whatever happens, the grids and labels over the tables show them as they now are.
        struct Refresh {
            const std::vector<dbase::Table*>& tables;
            ~Refresh() {
                for (dbase::Table* t : tables)
                    ui::TableEvents::of(*t).refresh();
            }
        } refresh{tables};
        // An exception here skips the counter line, so serials cannot restart while the old
        // records still stand.
        dbase::Table::emptyTables(tables);
        if (def.counter && counterMayRestart(def, dm)) store::resetCounter(dm.tbl_Config, def.counter);
    }
    services.message(deleteAllClosingText(def), deleteAllClosingCaption(def), ui::Button::Ok);
    return true;
}

} // namespace shell
