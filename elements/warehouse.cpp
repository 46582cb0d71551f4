// The small warehouse's core; see warehouse.h.
#include "elements/warehouse.h"

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/table.h"
#include "store/config.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <cmath>
#include <memory>

namespace elements {

namespace {

// Holds the hook in a function-local static, so it exists from the first use on, whichever of
// setWriteStepHook and afterStep comes first.
WriteStepHook& stepHook() {
    static WriteStepHook hook;
    return hook;
}

// Called by store() after each write and before the commit, so a hook sees the movement half
// written. Without a hook it does nothing.
void afterStep(WriteStep step) {
    if (stepHook()) stepHook()(step);
}

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// A stock or quantity field at its two stored places, in hundredths (a blank or no number: 0).
long long hundredths(const dbase::Table& t, const char* field) {
    return storedHundredths(t.asString(field)).value_or(0);
}

// Writes hundredths at the field's two places; the engine writes the point whatever the locale.
void setHundredths(dbase::Table& t, const char* field, long long value) {
    t.setFloat(field, double(value) / double(kHundredths));
}

// A cursor of its own over a shared table: no master link, no filter, the given index.
std::unique_ptr<dbase::Table> ownCursor(const dbase::Table& shared, const std::string& index) {
    // A separate cursor lets the core search and move without disturbing the position, filter or
    // index of the shared table that the forms show.
    std::unique_ptr<dbase::Table> c = dbase::Table::cursorOf(shared);
    c->setMasterSource(nullptr);
    c->setFiltered(false);
    c->setIndexName(index);
    return c;
}

// The table's write lock for a span (see dbase::Table::lockTable).
class TableLock {
public:
    // Locks on construction and unlocks on every way out of the scope, an early return or an
    // exception included.
    explicit TableLock(dbase::Table& t) : t_(t) { t_.lockTable(); }
    ~TableLock() {
        // An exception leaving a destructor would end the program, so a failing unlock is
        // swallowed here.
        try {
            t_.unlockTable();
        } catch (...) {
        }
    }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

private:
    dbase::Table& t_;
};

// Cursors of the core over the three tables.
struct Cursors {
    // Opened anew for each check or store. The element cursor uses the index MEGNEV because
    // findElement looks the element up by key; the items are reached by record number and get no
    // index.
    std::unique_ptr<dbase::Table> config, element, items;
    explicit Cursors(const WarehouseTables& t)
        : config(ownCursor(*t.config, "A")), element(ownCursor(*t.elements, "MEGNEV")),
          items(ownCursor(*t.movements, "")) {}
};

// Builds a new result, so a refusal carries only status, message and caption, not the figures
// evaluate had read by then.
StoreResult refused(QString message, QString caption = QStringLiteral("Hiba történt:")) {
    StoreResult r;
    r.status = StoreStatus::Refused;
    r.message = std::move(message);
    r.caption = std::move(caption);
    return r;
}

bool isReversal(MovementType k) {
    return k == MovementType::ReceiptReversal || k == MovementType::IssueReversal;
}

// Finds the element on the core's cursor; a lookup error shows its message and counts as not found.
bool findElement(dbase::Table& element, const Movement& m) {
    try {
        element.first();
        return element.findKey(trimmed(m.element));
    } catch (const dbase::Error&) {
        ui::services().message(QStringLiteral("Hiba történt !!!"),
                               isReversal(m.kind) ? QStringLiteral("Hardver elem adat keresés:")
                                                  : QStringLiteral("Hardver elem keresés:"));
        return false;
    }
}

// Every check, on the core's cursors; leaves the element cursor on the element and the item cursor on
// the reversed item when it passes.
StoreResult evaluate(Cursors& c, const Movement& m) {
    // The checks run from finding the element, through stale data, to the movement's own rules, so
    // a rule is judged only on figures the user has seen. check() runs this alone; store() repeats
    // it under its locks.
    if (!findElement(*c.element, m))
        return refused(
            isReversal(m.kind)
                ? QStringLiteral(
                      "Nem találhatók a hardver elem adatai, ezért a sztornózás nem hajtható végre !!!")
                : QStringLiteral("Nem találhatók a kiválasztott hardver elem adatai !!!"));
    StoreResult r;
    r.fresh = figuresOf(*c.element);

    long long stored = 0;
    switch (store::lookupConfig(*c.config, store::config_key::WarehouseDocument)) {
    case store::ConfigLookup::Found:
        stored = c.config->asInt("C");
        break;
    case store::ConfigLookup::NotFound:
        // No stored counter counts as 0, so any proposed number from 1 up passes the comparison
        // below.
        break;
    case store::ConfigLookup::Failed:
        r.status = StoreStatus::LookupFailed;
        return r;
    }
    const QString stale = staleMessage();
    // The stored counter must still be below the proposed number. With 42 proposed, 41 passes; 42
    // means another movement has taken the number. The result keeps the fresh figures along with
    // the message.
    if (!(r.fresh == m.shown) || stored >= m.document.counter) {
        r.status = StoreStatus::Stale;
        r.message = stale;
        r.caption = QStringLiteral("Figyelem:");
        return r;
    }

    // A typed quantity is whole pieces: 3 becomes 300. For a reversal this value is replaced below
    // by the quantity stored in the item.
    long long quantity = m.quantity * kHundredths;
    if (isReversal(m.kind)) {
        dbase::Table& items = *c.items;
        // The record number alone is not enough, as the record there may no longer be the chosen
        // item. Element and item number must agree with the choice too, otherwise the data count
        // as stale.
        if (!items.gotoRecNo(m.reversed.recNo) || trimmed(items.asString("MEGN")) != trimmed(m.element) ||
            trimmed(m.reversed.element) != trimmed(m.element) ||
            items.asInt("TTSZ") != m.reversed.itemNumber) {
            StoreResult s = r;
            s.status = StoreStatus::Stale;
            s.message = stale;
            s.caption = QStringLiteral("Figyelem:");
            return s;
        }
        if (items.asBool("STORNO") || items.asBool("STORNOT"))
            return refused(QStringLiteral("Sztornózott vagy sztornó tétel nem sztornózható !!!"));
        const ReversalRoute route =
            reversalRoute(items.asString("BEVBIZ"), items.asString("KIVBIZ"), false, false);
        const ReversalRoute wanted = m.kind == MovementType::ReceiptReversal ? ReversalRoute::ReverseReceipt
                                                                             : ReversalRoute::ReverseIssue;
        if (route != wanted)
            return refused(QStringLiteral("A bizonylatok alapján nem állapítható meg a mozgás típusa !!!"));
        // A reversal always takes back the full stored amount, fractions included; m.quantity
        // plays no part.
        quantity = hundredths(items, m.kind == MovementType::ReceiptReversal ? "BEVET" : "KIVET");
        r.reversedSupplier = items.asString("SZALL");
        r.reversedReason = items.asString("KIVOK");
    }
    r.quantityHundredths = quantity;

    if (m.kind == MovementType::Receipt && quantity <= 0)
        return refused(QStringLiteral("A bevételezendő mennyiség nem lehet nulla !!!"));
    if (m.kind == MovementType::Issue && quantity <= 0)
        return refused(QStringLiteral("A kivételezendő mennyiség nem lehet nulla !!!"));
    if (m.kind == MovementType::Issue && quantity > r.fresh.stockHundredths)
        return refused(QStringLiteral(
            "A kivételezendő mennyiség nem lehet nagyobb, mint az aktuális készlet a raktárban !!!"));
    // Example: a stock of 10.00 and the reversal of a receipt of 12.00 give 1000 - 1200 = -200,
    // which is refused below.
    const long long after = r.fresh.stockHundredths + stockChange(m.kind, quantity);
    if (m.kind == MovementType::ReceiptReversal && after < 0)
        return refused(QStringLiteral(
            "Sztornózás nem hajtható végre, mert a művelet utáni készlet negatív előjelű lenne !!!"));
    // A receipt values the whole stock at its own new price, taken to hundredths; the other kinds
    // use the element's stored whole price, scaled to match.
    const std::optional<long long> value =
        stockValue(after, m.kind == MovementType::Receipt ? std::llround(m.unitPrice * kHundredths)
                                                          : r.fresh.unitPrice * kHundredths);
    if (after > kMaxStock || after < -kMaxStock || !value) return refused(tooLargeMessage());
    r.stockAfterHundredths = after;
    r.stockValue = *value;
    // Stored means here that every check passed; nothing has been written yet. store() goes on
    // only with this status.
    r.status = StoreStatus::Stored;
    return r;
}

// Runs fill between insert or edit and post. When either throws, the open edit is cancelled and
// the exception passed on; the state is tested first because the failure may have ended the edit
// already.
template <class Fill> void writeRecord(dbase::Table& t, bool insert, Fill fill) {
    if (insert)
        t.insert();
    else
        t.edit();
    try {
        fill();
        t.post();
    } catch (...) {
        if (t.state() == dbase::State::Edit || t.state() == dbase::State::Insert) t.cancel();
        throw;
    }
}

void writeItem(dbase::Table& items, const Movement& m, const StoreResult& r, const std::string& day) {
    // The sign of one piece tells the direction. It selects the document field and the quantity
    // field together, which is what movementType relies on when it reads the item back.
    const bool incoming = stockChange(m.kind, 1) > 0;
    writeRecord(items, true, [&] {
        items.setString("MEGN", trimmed(m.element));
        // The same number goes into the element's RTTSZ in store(). The figures shown equal the
        // fresh ones by now, so lastItem is the current last number.
        items.setInt("TTSZ", m.shown.lastItem + 1);
        items.setString("DAT", day);
        if (m.kind == MovementType::Receipt) items.setString("SZALL", trimmed(m.supplier));
        if (m.kind == MovementType::ReceiptReversal) items.setString("SZALL", trimmed(r.reversedSupplier));
        if (!isReversal(m.kind)) items.setString("BIZ", trimmed(m.document2));
        items.setString(incoming ? "BEVBIZ" : "KIVBIZ", m.document.text());
        if (m.kind == MovementType::Issue) items.setString("KIVOK", trimmed(m.reason));
        // Stock before, the two quantities and stock after form one sum. Reversing a receipt of 3
        // at stock 10 writes KESZLE 10, BEVET 0, KIVET 3, KESZL 7.
        setHundredths(items, "KESZLE", r.fresh.stockHundredths);
        setHundredths(items, "BEVET", incoming ? r.quantityHundredths : 0);
        setHundredths(items, "KIVET", incoming ? 0 : r.quantityHundredths);
        setHundredths(items, "KESZL", r.stockAfterHundredths);
        if (m.kind == MovementType::Receipt) {
            items.setFloat("EGYSAR", m.unitPrice);
            items.setFloat("AR", m.price);
        } else if (isReversal(m.kind)) {
            items.setFloat("EGYSAR", 0);
            items.setFloat("AR", 0);
        }
        items.setBool("BIZNYOMT", m.slipPrinted);
        // Together with KIVBIZ this marks a receipt reversal, with BEVBIZ an issue reversal. It
        // also keeps evaluate from accepting the item for another reversal.
        if (isReversal(m.kind)) items.setBool("STORNOT", true);
        if (!m.remarks.empty()) items.setMemo("MEGJ", m.remarks);
        items.setString("EA", trimmed(m.otherA));
        items.setString("EB", trimmed(m.otherB));
    });
}

} // namespace

std::string DocumentNumber::text() const {
    return store::warehouseDocumentNumber(counter, year);
}

// Only a proposal: another movement may use the number before this one is saved, which evaluate
// detects by comparing the counters.
std::optional<DocumentNumber> proposeDocumentNumber(dbase::Table& config, int year) {
    const std::unique_ptr<dbase::Table> own = ownCursor(config, "A");
    const std::optional<long long> next =
        store::proposeNextNumber(*own, store::config_key::WarehouseDocument);
    if (!next) return std::nullopt;
    return DocumentNumber{*next, year};
}

// The values are given by position, so their order must follow the members of ElementFigures.
// Blank stock reads as 0.
ElementFigures figuresOf(const dbase::Table& element) {
    return ElementFigures{hundredths(element, "AKTK"), element.asInt("RTTSZ"), element.asInt("BAR")};
}

std::optional<ElementFigures> readFigures(const WarehouseTables& t, const std::string& element) {
    const std::unique_ptr<dbase::Table> c = ownCursor(*t.elements, "MEGNEV");
    if (!c->findKey(trimmed(element))) return std::nullopt;
    return figuresOf(*c);
}

StoreResult check(const WarehouseTables& t, const Movement& m) {
    Cursors c(t);
    return evaluate(c, m);
}

// Checks and writes under one set of locks, so that the figures cannot change between the two. The
// order is counter, element, reversed item, new item, then the commit; a return or exception
// before that skips the commit.
StoreResult store(const WarehouseTables& t, const Movement& m, const QDate& today) {
    Cursors c(t);
    StoreResult r;
    {
        TableLock lockConfig(*c.config);
        TableLock lockElement(*c.element);
        TableLock lockItems(*c.items);
        // Declared after the locks and therefore destroyed before them: the unit of work has ended
        // by the time the tables are unlocked.
        dbase::UnitOfWork work(*t.movements->database());
        r = evaluate(c, m);
        if (r.status != StoreStatus::Stored) return r;
        // A name before :: is looked up only among namespaces and types, so this reaches the
        // namespace store although the enclosing function is also called store.
        if (!store::storeNumber(*c.config, store::config_key::WarehouseDocument, m.document.counter)) {
            r.status = StoreStatus::LookupFailed;
            r.message.clear();
            return r;
        }
        afterStep(WriteStep::Counter);
        const std::string day = dateText(today);
        // The new stock and its value are written in one edit, with the date and the last item
        // number. BAR changes only on a receipt and holds the price rounded to a whole number.
        writeRecord(*c.element, false, [&] {
            setHundredths(*c.element, "AKTK", r.stockAfterHundredths);
            if (m.kind == MovementType::Receipt) c.element->setInt("BAR", std::llround(m.unitPrice));
            c.element->setInt("KERT", r.stockValue);
            c.element->setString("KERTDAT", day);
            c.element->setInt("RTTSZ", m.shown.lastItem + 1);
        });
        afterStep(WriteStep::Element);
        if (isReversal(m.kind)) {
            // Positions explicitly on the reversed item before the edit, so that STORNO cannot
            // land on another record; a failure raises an error ahead of the commit.
            if (!c.items->gotoRecNo(m.reversed.recNo)) dbase::raise(dbase::ErrorCode::NoCurrRec, "Rakt_mozg");
            writeRecord(*c.items, false, [&] { c.items->setBool("STORNO", true); });
            afterStep(WriteStep::ReversedItem);
        }
        writeItem(*c.items, m, r, day);
        afterStep(WriteStep::NewItem);
        work.commit();
    }
    // The writes went through the core's own cursors, so the shared tables are told to refresh.
    // This waits until the block above has released its locks, and is not reached when the
    // movement was not stored.
    for (dbase::Table* shared : {t.config, t.elements, t.movements})
        ui::TableEvents::of(*shared).refresh();
    return r;
}

void setWriteStepHook(WriteStepHook hook) {
    stepHook() = std::move(hook);
}

QString staleMessage() {
    return QStringLiteral("A hardver elem adatai időközben megváltoztak, kérem ellenőrizze az adatokat !!!");
}

QString tooLargeMessage() {
    return QStringLiteral("A készlet érték túl nagy, a művelet nem hajtható végre !!!");
}

// Year first and zero-padded, for example 2024.03.05, so the stored texts sort in date order.
std::string dateText(const QDate& day) {
    return day.toString(QStringLiteral("yyyy.MM.dd")).toStdString();
}

} // namespace elements
