// The repair distribution forms: see repair_distribution_form.h.
#include "statistics/repair_distribution_form.h"

#include "statistics/shown_records.h"
#include "statistics/tally.h"
#include "store/data_module.h"
#include "ui/busy_cursor.h"
#include "ui/db_grid.h"
#include "ui/error_handler.h"
#include "ui/table_events.h"

#include "dbase/codepage.h"
#include "dbase/record.h"
#include "dbase/table.h"
#include "masterdata/tables.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <map>

namespace statistics {

namespace {

QString q(const char* s) {
    return QString::fromUtf8(s);
}

// The three flags are counted independently: a record with two of them set adds to two sums, and
// one with none set still gives its key a row of zeros.
struct Flags {
    std::int64_t repairs = 0, maintenance = 0, planned = 0;
};

// Looked up once before the scan, so that reading a record needs no search by name. `second` stays
// null except for Device and Persons, the only kinds that read it.
struct Fields {
    const dbase::FieldDef* key = nullptr;
    const dbase::FieldDef* second = nullptr; // JAVVEGB; MEGNEV for devices
    const dbase::FieldDef* jav = nullptr;
    const dbase::FieldDef* karb = nullptr;
    const dbase::FieldDef* tkarb = nullptr;
};

const dbase::FieldDef& fieldOf(const dbase::Table& t, const char* name) {
    return t.field(name);
}

// The view points into the record itself, so text that must outlive the callback has to be copied,
// as deviceNames does.
std::string_view textOf(const char* rec, const dbase::FieldDef& f) {
    const char* p = rec + f.offset;
    return std::string_view(p, dbase::rec::trimmedLength(p, std::size_t(f.length)));
}

// A whole number as decimal text in `buf`; an empty value reads 0.
std::string_view numberKey(const char* rec, const dbase::FieldDef& f, char (&buf)[24]) {
    double v = 0;
    dbase::rec::readNumber(rec, f, v);
    // 24 characters hold any 64-bit integer, whose longest text has 20 with its sign. The result
    // points into `buf`, so the next call with the same buffer overwrites it.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, roundHalfEven(v));
    return std::string_view(buf, std::size_t(end - buf));
}

} // namespace

// One pass gives every distinct key an index and counts its flags there; the indexes are then put
// in display order and written out as rows. The cursor's records are only read.
std::unique_ptr<dbase::Table> tallyRepairs(const RepairDistributionDef& def, dbase::Table& repairs) {
    Fields fl;
    fl.jav = &fieldOf(repairs, "JAV");
    fl.karb = &fieldOf(repairs, "KARB");
    fl.tkarb = &fieldOf(repairs, "TKARB");
    // Device and Persons have their fields fixed here and ignore def.field. The other kinds go
    // through the default branch and need a def.field that names a field of the log.
    switch (def.key) {
    case RepairKey::Device:
        fl.key = &fieldOf(repairs, "SORSZ");
        fl.second = &fieldOf(repairs, "MEGNEV");
        break;
    case RepairKey::Persons:
        fl.key = &fieldOf(repairs, "JAVVEGA");
        fl.second = &fieldOf(repairs, "JAVVEGB");
        break;
    default:
        fl.key = &fieldOf(repairs, def.field);
    }
    TextTally keys; // key -> index into counts (count = index + 1 at first sight)
    std::vector<Flags> counts;
    std::vector<std::string> deviceNames;
    std::vector<std::int64_t> serials;
    // A key seen for the first time gets the next free index, which equals counts.size(), and so
    // its Flags are appended. After "Dell" (0), a first "HP" gets index 1 while counts holds one
    // element, and counts grows to two.
    auto count = [&](std::string_view key, const char* rec) -> std::size_t {
        const std::size_t i = keys.add(key, 0);
        if (i == counts.size()) counts.emplace_back();
        Flags& c = counts[i];
        c.repairs += dbase::rec::logical(rec, *fl.jav) ? 1 : 0;
        c.maintenance += dbase::rec::logical(rec, *fl.karb) ? 1 : 0;
        c.planned += dbase::rec::logical(rec, *fl.tkarb) ? 1 : 0;
        return i;
    };
    char buf[24];
    forEachShown(repairs, [&](const char* rec) {
        switch (def.key) {
        case RepairKey::Device: {
            double v = 0;
            dbase::rec::readNumber(rec, *fl.key, v);
            const std::int64_t serial = roundHalfEven(v);
            // A grown key count is the sign of a new device. Serials and names are appended only
            // then, which keeps them on the same indexes as keys and counts, and keeps the first
            // name met for a serial.
            const std::size_t before = keys.size();
            count(numberKey(rec, *fl.key, buf), rec);
            if (keys.size() > before) {
                serials.push_back(serial);
                deviceNames.emplace_back(textOf(rec, *fl.second));
            }
            break;
        }
        case RepairKey::Text: {
            const std::string_view k = textOf(rec, *fl.key);
            // Without skipEmpty, the records that have no key are gathered in a row of their own
            // with an empty label.
            if (k.empty() && def.skipEmpty) break;
            count(k, rec);
            break;
        }
        case RepairKey::Year: {
            const std::string_view k = numberKey(rec, *fl.key, buf);
            if (k != "0") count(k, rec);
            break;
        }
        case RepairKey::Condition:
            count(numberKey(rec, *fl.key, buf), rec);
            break;
        case RepairKey::Persons: {
            const std::string_view a = textOf(rec, *fl.key);
            const std::string_view b = textOf(rec, *fl.second);
            // A record with two different names counts in full under both, so the columns can add
            // up to more than the number of records: one repair done by A and B gives each of them
            // 1.
            if (!a.empty()) count(a, rec);
            if (!b.empty() && b != a) count(b, rec);
            break;
        }
        }
    });

    std::vector<std::size_t> order;
    if (def.key == RepairKey::Device) {
        order.resize(keys.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Sorts by the serial as a number; as text, "10" would come before "9".
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return serials[a] < serials[b]; });
    } else {
        order = keys.keyOrder();
    }
    // Starts at 1 so that the column has a valid width even when no record was tallied or every
    // key is empty. The sizes are in bytes, and 254 is the widest a dBASE character field can be.
    int width = 1;
    for (std::size_t i = 0; i < keys.size(); ++i)
        width = std::max<int>(width,
                              int(def.key == RepairKey::Device ? deviceNames[i].size() : keys.key(i).size()));
    ResultTable result({{"CARA", 'C', std::min(width, 254)},
                        {"NUMA", 'N', 20},
                        {"NUMB", 'N', 20},
                        {"NUMC", 'N', 20},
                        {"NUMD", 'N', 20}});
    result.reserve(order.size());
    for (std::size_t i : order) {
        const Flags& c = counts[i];
        const bool device = def.key == RepairKey::Device;
        // For devices the key is the serial, which goes into NUMA beside the name in CARA. Other
        // kinds have the key itself in CARA and leave NUMA without a value.
        result.add({device ? std::string_view(deviceNames[i]) : keys.key(i),
                    device ? ResultValue(serials[i]) : ResultValue(), c.repairs, c.maintenance, c.planned});
    }
    return result.open();
}

RepairDistributionForm::RepairDistributionForm(RepairDistributionDef def, QWidget* parent)
    : QDialog(parent), def_(std::move(def)) {
    setWindowTitle(q(def_.caption));
    setFixedDialog(this, 745, 401);
    const StatFrame frame = statFrame(this, q("Tárolt javítás / karbantartás adatrekordok száma"), true);
    Label2 = frame.count;
    BitBtn2 = frame.collect;
    QVBoxLayout* root = frame.root;
    connect(BitBtn2, &QPushButton::clicked, this,
            ui::guarded(BitBtn2, [this](auto&&...) { BitBtn2Click(); }));
    QFrame* lower = lowerPanel(this);
    auto* lowerLayout = new QVBoxLayout(lower);
    DBGrid1 = new ui::DbGrid(lower);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    lowerLayout->addWidget(DBGrid1);
    root->addWidget(lower, 1);
    // An empty table with the same five column names as a tally, so the grid has a table to show,
    // with the same column settings, whenever there are no results.
    empty_ = ResultTable(
                 {{"CARA", 'C', 1}, {"NUMA", 'N', 1}, {"NUMB", 'N', 1}, {"NUMC", 'N', 1}, {"NUMD", 'N', 1}})
                 .open();
    showRows(*empty_);
}

// Covers a form destroyed without done() having run; after done() the call finds no rows and
// returns.
RepairDistributionForm::~RepairDistributionForm() {
    FormClose();
}

// Only the device form shows NUMA, and its titles are fixed here; keyTitle is read for the other
// kinds alone, which is why the device member can leave it null.
std::vector<StatColumn> RepairDistributionForm::columns() const {
    if (def_.key == RepairKey::Device)
        return {{"NUMA", "S. sz.", 50, true},
                {"CARA", "Hardver eszköz név", 236, false},
                {"NUMB", "Javítások száma", 135, true},
                {"NUMC", "Karbantart.-ok száma", 135, true},
                {"NUMD", "Terv. karb.-ok száma", 135, true}};
    return {{"CARA", def_.keyTitle, 288, false},
            {"NUMB", "Javítások száma", 140, true},
            {"NUMC", "Karbantart.-ok száma", 140, true},
            {"NUMD", "Terv. karb.-ok száma", 140, true}};
}

// Every change of table goes through here, so the column titles and widths are set again each
// time.
void RepairDistributionForm::showRows(dbase::Table& rows) {
    DBGrid1->setTable(rows);
    styleStatGrid(DBGrid1, columns());
}

void RepairDistributionForm::showEvent(QShowEvent* event) {
    ui::guard(this, [this] { FormShow(); });
    QDialog::showEvent(event);
}

// In Qt both accept() and reject() end here, so the tally is given up as soon as the dialog closes
// and not only when it is destroyed.
void RepairDistributionForm::done(int result) {
    FormClose();
    QDialog::done(result);
}

// Brings the form back to its starting state at each showing: no rows, the button enabled again,
// and the present number of repair records, or 0 while the table is not open.
void RepairDistributionForm::FormShow() {
    FormClose();
    BitBtn2->setEnabled(true);
    dbase::Table& repairs = masterdata::dataModuleTable(masterdata::table::tbl_Jav_karb);
    Label2->setText(QString::number(repairs.active() ? repairs.recordCount() : 0));
}

void RepairDistributionForm::BitBtn2Click() {
    ui::BusyCursor busy;
    // Only FormShow enables the button again, so the tally runs once per showing.
    BitBtn2->setEnabled(false);
    // The new rows are complete before FormClose drops the old ones; if the tally raises an error,
    // the grid keeps what it showed.
    std::unique_ptr<dbase::Table> rows =
        tallyRepairs(def_, masterdata::dataModuleTable(masterdata::table::tbl_Jav_karb));
    FormClose();
    rows_ = std::move(rows);
    showRows(*rows_);
}

// The order matters: the grid is moved to the empty table first, then the event registration of
// rows_ is released, and only then is the table destroyed. Otherwise the grid would be left with a
// table that no longer exists. Repeated calls do nothing.
void RepairDistributionForm::FormClose() {
    if (!rows_) return;
    showRows(*empty_);
    ui::TableEvents::release(*rows_);
    rows_.reset();
}

} // namespace statistics
