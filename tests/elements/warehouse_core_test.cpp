// The warehouse core: document numbers, the checks of each store in their order, the four stores, and a
// property test of random sequences of movements on three elements (refusals, stale figures and engine
// failures mixed in) that checks the stock rules after every step and that a refused or failed step
// leaves every table as it was.
#include "elements/issue_prefill.h"
#include "elements/stock_rules.h"
#include "elements/warehouse.h"

#include "dbase/error.h"
#include "dbase/table.h"
#include "store/config.h"
#include "tests/support/c_locale.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/records_on_disk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace elements;
using testsupport::fakeServices;
using testsupport::q;

namespace {

// Fixed, so the year in the expected numbers ("/2026") does not depend on the day the tests run.
// movement() proposes its numbers for this year, and most stores are dated with it.
const QDate kToday(2026, 5, 4);

// The property test uses this to flag a stored item as a reversal in its model and to decide
// whether an older item must now count as reversed.
bool isReversal(MovementType k) {
    return k == MovementType::ReceiptReversal || k == MovementType::IssueReversal;
}

// Every record of a table, every field as text, deleted ones included: what "unchanged" compares.
std::string dump(const dbase::Table& shared) {
    // The scan works on a cursor of its own, so the settings below are made there and not on the
    // table passed in, which is const. Master link, filter and index are switched off because each
    // could hide records or change their order, and two dumps are compared as plain text.
    std::unique_ptr<dbase::Table> t = dbase::Table::cursorOf(shared);
    t->setMasterSource(nullptr);
    t->setFiltered(false);
    t->setIndexName("");
    t->setShowDeleted(true);
    std::ostringstream out;
    for (t->first(); !t->eof(); t->next()) {
        // The record number and the deletion mark are part of the text, so a record that was
        // appended or deleted shows up as a difference even when its fields look like another's.
        out << t->recNo() << (t->isDeleted() ? "*" : " ");
        for (const dbase::FieldDef& f : t->schema().fields)
            out << '|' << (f.isMemo() ? t->memo(f.name) : t->asString(f.name));
        out << '\n';
    }
    return out.str();
}

// The fixture opens the data module and empties the warehouse before each test. A test then builds
// a Movement with movement(), hands it to store(), and reads the outcome back with items(),
// figures(), stockValueOf() and counter(). Where nothing may be written, it compares snapshot()
// before and after.
class WarehouseCore : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        fakeServices().reset();
        // These are addresses of members of the data module, so the module has to be open before
        // they are taken. clearWarehouse() comes last because it works on the same tables.
        tables = {&dm->tbl_Config, &dm->tbl_Hardver_elem, &dm->tbl_Rakt_mozg};
        dm->tbl_Rakt_mozg.setMasterSource(nullptr); // the tests look at every item
        clearWarehouse();
    }
    void TearDown() override {
        // The hook is set through a free function and not on the fixture, so a test that ended
        // before clearing it would otherwise pass its forced failure on to the next test.
        setWriteStepHook({});
        DataModuleTest::TearDown();
    }

    // No elements, no items, no counter: a known start.
    void clearWarehouse() {
        // The two warehouse tables are emptied whole, but in the configuration table just the one
        // counter entry goes and the other settings stay. Without that entry the next proposal is
        // number 1.
        dbase::Table::emptyTables({&dm->tbl_Hardver_elem, &dm->tbl_Rakt_mozg});
        dbase::Table& c = dm->tbl_Config;
        c.setIndexName("A");
        if (c.findKey(std::string(store::config_key::WarehouseDocument))) c.remove();
    }

    // The stock is given in whole pieces, so a fraction has to be edited in afterwards. A last
    // item of 0 leaves RTTSZ unwritten, and the first movement then gets item number 1. KERT is
    // not written here either; a stored movement fills it.
    void addElement(const std::string& name, long long stock = 0, long long lastItem = 0,
                    long long price = 0) {
        dbase::Table& e = dm->tbl_Hardver_elem;
        e.insert();
        e.setString("MEGNEV", name);
        e.setString("ELEMTIP", "Memória");
        e.setString("GYARTO", "Kingston");
        e.setFloat("AKTK", double(stock));
        if (lastItem) e.setInt("RTTSZ", lastItem);
        e.setInt("BAR", price);
        e.post();
    }

    void setCounter(long long c) {
        // A fatal assertion needs a function returning void and leaves just this helper, so the
        // calling test goes on after a failure here. The value is the last number used: 41 makes
        // the next proposal 42.
        ASSERT_TRUE(store::storeNumber(dm->tbl_Config, store::config_key::WarehouseDocument, c));
    }
    long long counter() {
        // The counter is read back through the proposal, which is one ahead of it: a missing entry
        // proposes 1 and gives 0 here. The result is -1 when no number can be proposed.
        auto next = store::proposeNextNumber(dm->tbl_Config, store::config_key::WarehouseDocument);
        return next ? *next - 1 : -1;
    }

    // A movement as a form would hand it over: figures and number read just before.
    Movement movement(MovementType kind, const std::string& element, long long quantity = 0) {
        Movement m;
        m.kind = kind;
        m.element = element;
        // An unknown element gets empty figures instead of ending the test, because the cases for
        // a missing element need a movement for a name that is not in the table.
        m.shown = readFigures(tables, element).value_or(ElementFigures{});
        // Proposing does not reserve the number. Two movements built without a store between them
        // hold the same one, and once the first is stored the second is stale. Build each movement
        // just before it is stored.
        m.document = proposeDocumentNumber(dm->tbl_Config, kToday.year()).value();
        // Reversals leave this at 0; the quantity they write comes from the reversed item. The
        // price below is worked out here at 100 a piece and does not follow when a test changes
        // unitPrice later.
        m.quantity = quantity;
        m.unitPrice = 100;
        m.price = quantity * 100;
        return m;
    }

    // The items of an element in item-number order.
    struct Item {
        std::uint32_t recNo;
        // ttsz is the item number, keszle the stock before the movement, bevet the pieces in,
        // kivet the pieces out and keszl the stock after: 1, 2, 5, 0 and 7 for a receipt of 5 into
        // a stock of 2. items() rounds the stock figures to whole pieces, so a test about
        // fractions has to read hundredths or the bytes on disk.
        long long ttsz, keszle, bevet, kivet, keszl;
        // The document number stands in bevbiz when pieces come in and in kivbiz when they go out,
        // and the other one is empty. A reversal follows the direction of its own movement, not
        // that of the item it reverses.
        std::string bevbiz, kivbiz, szall, kivok, ea;
        // storno marks an item that has been reversed, stornot the item that does the reversing.
        // The two belong to different items and are not set together on one.
        bool storno, stornot, printed;
    };
    std::vector<Item> items(const std::string& element) {
        std::unique_ptr<dbase::Table> t = dbase::Table::cursorOf(dm->tbl_Rakt_mozg);
        t->setMasterSource(nullptr);
        t->setFiltered(false);
        t->setIndexName("");
        std::map<long long, Item> byNumber;
        std::vector<Item> out;
        for (t->first(); !t->eof(); t->next()) {
            // With no index chosen the scan meets the items of all elements in record order, so
            // they are picked by name here and sorted by item number at the end. Callers rely on
            // it[0] being the lowest number and back() the newest.
            if (t->asString("MEGN") != element) continue;
            Item i{t->recNo(),
                   t->asInt("TTSZ"),
                   std::llround(t->asFloat("KESZLE")),
                   std::llround(t->asFloat("BEVET")),
                   std::llround(t->asFloat("KIVET")),
                   std::llround(t->asFloat("KESZL")),
                   t->asString("BEVBIZ"),
                   t->asString("KIVBIZ"),
                   t->asString("SZALL"),
                   t->asString("KIVOK"),
                   t->asString("EA"),
                   t->asBool("STORNO"),
                   t->asBool("STORNOT"),
                   t->asBool("BIZNYOMT")};
            out.push_back(i);
        }
        std::sort(out.begin(), out.end(), [](const Item& a, const Item& b) { return a.ttsz < b.ttsz; });
        return out;
    }
    // Throws when the element does not exist, which fails the test; a movement for an unknown name
    // has to go through movement() instead.
    ElementFigures figures(const std::string& element) { return readFigures(tables, element).value(); }
    long long stockValueOf(const std::string& element) {
        std::unique_ptr<dbase::Table> t = dbase::Table::cursorOf(dm->tbl_Hardver_elem);
        t->setIndexName("MEGNEV");
        // A non-fatal check, because a fatal one cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(t->findKey(element));
        return t->asInt("KERT");
    }
    std::string snapshot() {
        // These three tables hold everything a store writes: the counter, the element's figures,
        // the mark on a reversed item and the new item.
        return dump(dm->tbl_Config) + dump(dm->tbl_Hardver_elem) + dump(dm->tbl_Rakt_mozg);
    }

    WarehouseTables tables;
};

TEST_F(WarehouseCore, DocumentNumbersFollowTheCounterAndKeepTheirYear) {
    struct Case {
        std::optional<long long> stored;
        int year;
        const char* expected;
    };
    // The proposal is the stored counter plus one, padded with zeros to seven digits. Past 9999999
    // the number grows to eight digits instead of being cut or starting again.
    const Case cases[] = {
        {std::nullopt, 2026, "HE-0000001/2026"},
        {41, 2026, "HE-0000042/2026"},
        {9999999, 2027, "HE-10000000/2027"},
    };
    for (const Case& c : cases) {
        clearWarehouse();
        if (c.stored) setCounter(*c.stored);
        EXPECT_EQ(proposeDocumentNumber(dm->tbl_Config, c.year)->text(), c.expected);
    }

    // Proposed on 31 December, saved after midnight: the item keeps the year of the proposal and the
    // first save creates the entry with the number held.
    clearWarehouse();
    addElement("Egér");
    Movement m = movement(MovementType::Receipt, "Egér", 2);
    m.document = *proposeDocumentNumber(dm->tbl_Config, 2025);
    ASSERT_EQ(elements::store(tables, m, QDate(2026, 1, 1)).status, StoreStatus::Stored);
    EXPECT_EQ(items("Egér").at(0).bevbiz, "HE-0000001/2025");
    EXPECT_EQ(counter(), 1);
}

// One element goes through a receipt, a receipt at another price, an issue and both reversals.
// Every step builds on the stock the step before it left: 2, 7, 10, 6, 1 and 5 pieces.
TEST_F(WarehouseCore, FourKindsWriteTheirItemsAndStock) {
    addElement("Memória", 2, 0, 100);
    // Receiving 5 at 100 into a stock of 2.
    Movement r = movement(MovementType::Receipt, "Memória", 5);
    r.supplier = "  Szállító Kft ";
    r.document2 = "SZ-1";
    r.slipPrinted = true;
    StoreResult res = elements::store(tables, r, kToday);
    ASSERT_EQ(res.status, StoreStatus::Stored) << res.message.toStdString();
    // The figures are stock in hundredths, last item number and unit price: 2 + 5 = 7 pieces are
    // 700. The 700 expected for the stock value below is another quantity, 7 pieces at 100 each.
    EXPECT_EQ(figures("Memória"), (ElementFigures{700, 1, 100}));
    EXPECT_EQ(stockValueOf("Memória"), 700);
    auto it = items("Memória");
    ASSERT_EQ(it.size(), 1u);
    EXPECT_EQ(it[0].keszle, 2);
    EXPECT_EQ(it[0].keszl, 7);
    EXPECT_EQ(it[0].bevbiz, "HE-0000001/2026");
    EXPECT_EQ(it[0].kivbiz, "");
    // The blanks around the supplier's name are gone, though those inside it stay. The reason of
    // the issue further down is trimmed in the same way.
    EXPECT_EQ(it[0].szall, "Szállító Kft");
    EXPECT_TRUE(it[0].printed);

    // A receipt at a new unit price changes BAR; an issue values the rest at that price.
    Movement r2 = movement(MovementType::Receipt, "Memória", 3);
    r2.unitPrice = 150;
    ASSERT_EQ(elements::store(tables, r2, kToday).status, StoreStatus::Stored);
    Movement i = movement(MovementType::Issue, "Memória", 4);
    i.reason = " Selejtezés ";
    ASSERT_EQ(elements::store(tables, i, kToday).status, StoreStatus::Stored);
    // 7 + 3 - 4 leaves 6 pieces. movement() gave the issue a unit price of 100, yet the element
    // keeps the 150 of the last receipt, so the rest is worth 6 * 150 = 900.
    EXPECT_EQ(figures("Memória"), (ElementFigures{600, 3, 150}));
    EXPECT_EQ(stockValueOf("Memória"), 900);
    it = items("Memória");
    EXPECT_EQ(it[2].kivok, "Selejtezés");
    EXPECT_EQ(it[2].kivbiz, "HE-0000003/2026");

    // Reversing the receipt of 5 while the stock is 6: stock 1, the receipt marked.
    Movement rr = movement(MovementType::ReceiptReversal, "Memória");
    // The target is named by record number, element and item number together, so that store() can
    // tell when the record no longer holds the item that was chosen.
    rr.reversed = {it[0].recNo, "Memória", 1};
    rr.otherA = "1. t. sztornózása";
    res = elements::store(tables, rr, kToday);
    ASSERT_EQ(res.status, StoreStatus::Stored) << res.message.toStdString();
    // items() returns copies, so the list has to be read again after each store to show the new
    // marks.
    it = items("Memória");
    ASSERT_EQ(it.size(), 4u);
    EXPECT_TRUE(it[0].storno);
    EXPECT_TRUE(it[3].stornot);
    // Undoing a receipt is written as pieces going out. The 5 and the supplier come from the
    // reversed item, since the movement itself was built with quantity 0 and no supplier.
    EXPECT_EQ(it[3].kivet, 5);
    EXPECT_EQ(it[3].keszle, 6);
    EXPECT_EQ(it[3].keszl, 1);
    EXPECT_EQ(it[3].szall, "Szállító Kft");
    EXPECT_EQ(it[3].kivbiz, "HE-0000004/2026");
    EXPECT_EQ(it[3].ea, "1. t. sztornózása");
    EXPECT_EQ(stockValueOf("Memória"), 150);

    // Reversing the issue of 4: stock 5, the reversal's number in BEVBIZ.
    Movement ir = movement(MovementType::IssueReversal, "Memória");
    ir.reversed = {it[2].recNo, "Memória", 3};
    ASSERT_EQ(elements::store(tables, ir, kToday).status, StoreStatus::Stored);
    it = items("Memória");
    EXPECT_TRUE(it[2].storno);
    EXPECT_EQ(it[4].bevet, 4);
    EXPECT_EQ(it[4].bevbiz, "HE-0000005/2026");
    EXPECT_EQ(it[4].kivbiz, "");
    EXPECT_EQ(figures("Memória").stockHundredths, 500);
    // Five stores used five numbers: reversals draw on the same counter as receipts and issues.
    EXPECT_EQ(counter(), 5);
}

// A receipt of 3 at 100 stores its numbers with a decimal point whatever the desktop's locale: the bytes
// other readers of the files get, the same under C and under hu_HU.
TEST_F(WarehouseCore, AReceiptStoresItsNumbersWithAPointOnEveryDesktop) {
    // Numbers stand at the right of their field with blanks before them, so "3.00" in a field of
    // ten bytes has six blanks in front. The text must not be longer than the field, because the
    // subtraction is unsigned.
    const auto right = [](const dbase::FieldDef& f, const std::string& text) {
        return std::string(std::size_t(f.length) - text.size(), ' ') + text;
    };
    std::vector<std::string> files;
    for (const char* locale : testsupport::kTestLocales) {
        SCOPED_TRACE(locale);
        // The locale is switched before the element and the receipt are written, so that both are
        // stored under it.
        testsupport::CLocale desktop(locale);
        ASSERT_TRUE(desktop.ok()) << locale << " is missing: scripts/setup generates it";
        clearWarehouse();
        addElement("Memória");
        Movement r = movement(MovementType::Receipt, "Memória", 3);
        ASSERT_EQ(elements::store(tables, r, kToday).status, StoreStatus::Stored);

        // The file itself is read here, because a value fetched through the table would not show
        // which bytes were written for it.
        const std::vector<std::string> items = testsupport::recordsOnDisk(folder / "Rakt_mozg.DBF");
        ASSERT_EQ(items.size(), 1u);
        const dbase::Table& m = dm->tbl_Rakt_mozg;
        const std::pair<const char*, const char*> itemFields[] = {
            {"KESZLE", "0.00"}, {"BEVET", "3.00"},   {"KIVET", "0.00"},
            {"KESZL", "3.00"},  {"EGYSAR", "100.00"}, {"AR", "300.00"},
        };
        for (const auto& [field, text] : itemFields)
            EXPECT_EQ(testsupport::fieldBytes(items[0], m.field(field)), right(m.field(field), text)) << field;

        const std::vector<std::string> elements = testsupport::recordsOnDisk(folder / "Hardver_elem.dbf");
        ASSERT_EQ(elements.size(), 1u);
        const dbase::Table& e = dm->tbl_Hardver_elem;
        EXPECT_EQ(testsupport::fieldBytes(elements[0], e.field("AKTK")), right(e.field("AKTK"), "3.00"));
        EXPECT_EQ(testsupport::fieldBytes(elements[0], e.field("KERT")), right(e.field("KERT"), "300"));
        // The whole records are kept, not just the number fields checked above, so the comparison
        // at the end covers their other bytes too.
        files.push_back(items[0] + elements[0]);
    }
    // One entry for each locale of kTestLocales, so a third locale there needs this count and the
    // comparison below extended.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], files[1]);
}

// A stock stored with a fraction (by another program or an earlier build) is carried at its two places
// through a receipt, an issue and the reversal of each: 2.50 and a receipt of 3 make 5.50, never 6.
TEST_F(WarehouseCore, AStockWithAFractionMovesExactly) {
    const auto right = [](const dbase::FieldDef& f, const std::string& text) {
        return std::string(std::size_t(f.length) - text.size(), ' ') + text;
    };
    const dbase::Table& m = dm->tbl_Rakt_mozg;
    const dbase::Table& e = dm->tbl_Hardver_elem;
    // The figures of the last item and the element, as the bytes on the disk hold them.
    const auto lastItem = [&] {
        // Each store appends its item at the end of the file, so the last record belongs to the
        // latest movement.
        const std::vector<std::string> items = testsupport::recordsOnDisk(folder / "Rakt_mozg.DBF");
        std::string out;
        for (const char* field : {"KESZLE", "BEVET", "KIVET", "KESZL"})
            out += testsupport::fieldBytes(items.back(), m.field(field)) + '|';
        return out;
    };
    const auto element = [&](const char* field) {
        return testsupport::fieldBytes(testsupport::recordsOnDisk(folder / "Hardver_elem.dbf").at(0),
                                       e.field(field));
    };
    // Builds the expected text in the same field order and with the same separators as lastItem(),
    // so the two strings can be compared directly.
    const auto row = [&](const char* before, const char* in, const char* out, const char* after) {
        std::string s;
        for (const auto& [field, text] :
             {std::pair{"KESZLE", before}, {"BEVET", in}, {"KIVET", out}, {"KESZL", after}})
            s += right(m.field(field), text) + '|';
        return s;
    };
    for (const char* locale : testsupport::kTestLocales) {
        SCOPED_TRACE(locale);
        testsupport::CLocale desktop(locale);
        ASSERT_TRUE(desktop.ok()) << locale << " is missing: scripts/setup generates it";
        clearWarehouse();
        addElement("Memória", 0, 0, 100);
        dbase::Table& shared = dm->tbl_Hardver_elem;
        // addElement() takes whole pieces, so the fraction is put in by an edit. The element just
        // added is the only one, which makes the first record the right one.
        shared.first();
        shared.edit();
        shared.setFloat("AKTK", 2.5); // a stock another program stored with a fraction
        shared.post();
        EXPECT_EQ(figures("Memória").stockHundredths, 250);

        Movement r = movement(MovementType::Receipt, "Memória", 3);
        StoreResult res = elements::store(tables, r, kToday);
        ASSERT_EQ(res.status, StoreStatus::Stored) << res.message.toStdString();
        EXPECT_EQ(lastItem(), row("2.50", "3.00", "0.00", "5.50"));
        EXPECT_EQ(element("AKTK"), right(e.field("AKTK"), "5.50"));
        EXPECT_EQ(element("KERT"), right(e.field("KERT"), "550")); // 5.50 at 100
        EXPECT_EQ(figures("Memória").stockHundredths, 550);

        // An issue takes whole pieces from it, and no more than is there.
        Movement i = movement(MovementType::Issue, "Memória", 5);
        ASSERT_EQ(elements::store(tables, i, kToday).status, StoreStatus::Stored);
        EXPECT_EQ(lastItem(), row("5.50", "0.00", "5.00", "0.50"));
        EXPECT_EQ(element("AKTK"), right(e.field("AKTK"), "0.50"));
        EXPECT_EQ(element("KERT"), right(e.field("KERT"), "50"));
        // Half a piece is left, and an issue of 1 is compared with 0.50. Rounding the stock up to
        // 1 before the check would let it through.
        Movement tooMuch = movement(MovementType::Issue, "Memória", 1);
        EXPECT_EQ(elements::store(tables, tooMuch, kToday).status, StoreStatus::Refused);

        // Reversing the receipt of 3 would leave -2.50: refused; reversing the issue of 5 gives 5.50, and
        // then the receipt's reversal leaves the 2.50 the element started with.
        const auto it = items("Memória");
        Movement rr = movement(MovementType::ReceiptReversal, "Memória");
        rr.reversed = {it[0].recNo, "Memória", 1};
        EXPECT_EQ(elements::store(tables, rr, kToday).status, StoreStatus::Refused);
        Movement ir = movement(MovementType::IssueReversal, "Memória");
        ir.reversed = {it[1].recNo, "Memória", 2};
        ASSERT_EQ(elements::store(tables, ir, kToday).status, StoreStatus::Stored);
        EXPECT_EQ(lastItem(), row("0.50", "5.00", "0.00", "5.50"));
        // Built anew because the reversal in between changed the stock and used a number. The
        // movement refused above still holds the old ones and would now come back as stale.
        rr = movement(MovementType::ReceiptReversal, "Memória");
        rr.reversed = {it[0].recNo, "Memória", 1};
        res = elements::store(tables, rr, kToday);
        ASSERT_EQ(res.status, StoreStatus::Stored) << res.message.toStdString();
        EXPECT_EQ(lastItem(), row("5.50", "0.00", "3.00", "2.50"));
        EXPECT_EQ(element("AKTK"), right(e.field("AKTK"), "2.50"));
        EXPECT_EQ(figures("Memória").stockHundredths, 250);
    }
}

TEST(StoredHundredths, ReadsAStoredNumberAtItsTwoPlaces) {
    // Point and comma both serve as the decimal mark, and a half is rounded away from zero: 0.125
    // becomes 13 and -0.125 becomes -13. A blank field gives no value rather than 0. A second
    // separator, an exponent or a number past 64 bits is turned down as well.
    const std::pair<const char*, std::optional<long long>> cases[] = {
        {"      2.50", 250},
        {"2,50", 250},
        {" 3", 300},
        {"3.", 300},
        {"-1.5", -150},
        {".05", 5},
        {"0.125", 13},
        {"-0.125", -13},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"2,5,0", std::nullopt},
        {"1e3", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, hundredths] : cases)
        EXPECT_EQ(storedHundredths(text), hundredths) << "'" << text << "'";
}

TEST_F(WarehouseCore, ChecksRefuseInTheirOrderAndWriteNothing) {
    addElement("Tápegység", 3, 4, 1000);
    addElement("Hűtő", 0, 0, 0);
    // The two stores below take numbers 11 and 12 and, as the element starts at item 4, write
    // items 5 and 6. The stock goes 3 + 5 - 2 = 6. The cases that follow depend on these figures.
    setCounter(10);
    // One receipt and one issue to reverse.
    Movement base = movement(MovementType::Receipt, "Tápegység", 5);
    ASSERT_EQ(elements::store(tables, base, kToday).status, StoreStatus::Stored); // stock 8, item 5
    Movement out = movement(MovementType::Issue, "Tápegység", 2);
    ASSERT_EQ(elements::store(tables, out, kToday).status, StoreStatus::Stored); // stock 6, item 6
    const auto it = items("Tápegység");

    const QString stale = staleMessage();
    struct Case {
        const char* what;
        // A function rather than a ready movement, so that figures and number are read when the
        // case runs. One of the cases stores an issue first, and movements built before that would
        // all be stale afterwards.
        std::function<Movement()> make;
        StoreStatus status;
        QString message;
    };
    // The order matters: the stock is 6 until the case that issues 3 more, so a new case that
    // counts on 6 has to stand before it.
    const std::vector<Case> cases = {
        {"missing element", [&] { return movement(MovementType::Receipt, "Nincs ilyen", 1); },
         StoreStatus::Refused, q("Nem találhatók a kiválasztott hardver elem adatai !!!")},
        {"missing element of a reversal",
         [&] {
             Movement m = movement(MovementType::ReceiptReversal, "Nincs ilyen");
             m.reversed = {it[0].recNo, "Nincs ilyen", 5};
             return m;
         },
         StoreStatus::Refused,
         q("Nem találhatók a hardver elem adatai, ezért a sztornózás nem hajtható végre !!!")},
        {"stock changed meanwhile",
         [&] {
             Movement m = movement(MovementType::Issue, "Tápegység", 1);
             // One piece more than the table holds, as the stock is in hundredths.
             m.shown.stockHundredths += 100;
             return m;
         },
         StoreStatus::Stale, stale},
        {"item number changed meanwhile",
         [&] {
             Movement m = movement(MovementType::Receipt, "Tápegység", 1);
             m.shown.lastItem -= 1;
             return m;
         },
         StoreStatus::Stale, stale},
        {"unit price changed meanwhile",
         [&] {
             Movement m = movement(MovementType::Issue, "Tápegység", 1);
             m.shown.unitPrice = 7;
             return m;
         },
         StoreStatus::Stale, stale},
        {"counter reached the held number",
         [&] {
             Movement m = movement(MovementType::Receipt, "Tápegység", 1);
             // 12 is the number the second store took, so the counter has already reached it; the
             // number proposed at this point would be 13.
             m.document.counter = 12;
             return m;
         },
         StoreStatus::Stale, stale},
        {"over-issue on stale figures reports stale",
         [&] {
             Movement m = movement(MovementType::Issue, "Tápegység", 50);
             // The form believed in 60 pieces while there are 6. Issuing 50 would also fail the
             // quantity check, so the stale answer shows that the figures are compared first.
             m.shown.stockHundredths = 6000;
             return m;
         },
         StoreStatus::Stale, stale},
        {"over-issue", [&] { return movement(MovementType::Issue, "Tápegység", 7); }, StoreStatus::Refused,
         q("A kivételezendő mennyiség nem lehet nagyobb, mint az aktuális készlet a raktárban !!!")},
        {"zero receipt", [&] { return movement(MovementType::Receipt, "Tápegység", 0); },
         StoreStatus::Refused, q("A bevételezendő mennyiség nem lehet nulla !!!")},
        {"reversed item moved away",
         [&] {
             Movement m = movement(MovementType::ReceiptReversal, "Tápegység");
             // The record still holds item 5, so asking for item 4 means that the record is not
             // the one that was chosen.
             m.reversed = {it[0].recNo, "Tápegység", 4};
             return m;
         },
         StoreStatus::Stale, stale},
        {"reversing a receipt as an issue",
         [&] {
             Movement m = movement(MovementType::IssueReversal, "Tápegység");
             m.reversed = {it[0].recNo, "Tápegység", 5};
             return m;
         },
         StoreStatus::Refused, q("A bizonylatok alapján nem állapítható meg a mozgás típusa !!!")},
        {"a receipt of 5 reversed while the stock is 3",
         [&] {
             // Issue 3 more first: stock 3.
             Movement m = movement(MovementType::Issue, "Tápegység", 3);
             // This has to succeed for the case to mean anything: 6 - 3 leaves 3, and taking back
             // the receipt of 5 would then end at -2.
             EXPECT_EQ(elements::store(tables, m, kToday).status, StoreStatus::Stored);
             Movement r = movement(MovementType::ReceiptReversal, "Tápegység");
             r.reversed = {it[0].recNo, "Tápegység", 5};
             return r;
         },
         StoreStatus::Refused,
         q("Sztornózás nem hajtható végre, mert a művelet utáni készlet negatív előjelű lenne !!!")},
        {"a stock value past its field",
         [&] {
             // The unit price is nearly as large as the quantity, so the product is close to 10 to
             // the power of 16, too large to store.
             Movement m = movement(MovementType::Receipt, "Hűtő", 99'999'999);
             m.unitPrice = 99'999'999;
             return m;
         },
         StoreStatus::Refused, tooLargeMessage()},
    };
    for (const Case& c : cases) {
        const Movement m = c.make();
        // Taken after make(), because one case stores an issue while building its movement, and
        // that change must not count as one made by the refused step.
        const std::string before = snapshot();
        // check() alone and store() must give the same status and message. The snapshot compared
        // below spans both calls, so it also shows that check() writes nothing.
        const StoreResult checked = check(tables, m);
        EXPECT_EQ(checked.status, c.status) << c.what;
        EXPECT_EQ(checked.message, c.message) << c.what;
        const StoreResult stored = elements::store(tables, m, kToday);
        EXPECT_EQ(stored.status, c.status) << c.what;
        EXPECT_EQ(stored.message, c.message) << c.what;
        EXPECT_EQ(snapshot(), before) << c.what;
        // A stale answer brings the current figures along. They are compared with those of one
        // fixed element, so a stale case for another element would need its name here.
        if (c.status == StoreStatus::Stale) {
            EXPECT_EQ(stored.fresh, figures("Tápegység")) << c.what;
        }
    }

    // A reversed item and a reversal item are never reversed.
    Movement rev = movement(MovementType::IssueReversal, "Tápegység");
    rev.reversed = {it[1].recNo, "Tápegység", 6};
    ASSERT_EQ(elements::store(tables, rev, kToday).status, StoreStatus::Stored);
    const auto after = items("Tápegység");
    // after[1] is the issue that has just been reversed, and the last item is the reversal that
    // did it, so both marks are tried.
    for (const Item& target : {after[1], after.back()}) {
        Movement again = movement(MovementType::IssueReversal, "Tápegység");
        if (target.stornot) again.kind = MovementType::IssueReversal;
        again.reversed = {target.recNo, "Tápegység", target.ttsz};
        const std::string before = snapshot();
        EXPECT_EQ(elements::store(tables, again, kToday).message,
                  q("Sztornózott vagy sztornó tétel nem sztornózható !!!"));
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(WarehouseCore, AnEngineFailureAfterAnyWriteStepLeavesEveryTableAsItWas) {
    addElement("Kábel", 9, 0, 10);
    Movement first = movement(MovementType::Receipt, "Kábel", 1);
    ASSERT_EQ(elements::store(tables, first, kToday).status, StoreStatus::Stored);
    const std::uint32_t receipt = items("Kábel").at(0).recNo;
    // A reversal is used because it also marks the reversed item, so each of the four steps comes
    // up and the forced error is raised at each of them.
    for (WriteStep failAt :
         {WriteStep::Counter, WriteStep::Element, WriteStep::ReversedItem, WriteStep::NewItem}) {
        Movement m = movement(MovementType::ReceiptReversal, "Kábel");
        m.reversed = {receipt, "Kábel", 1};
        const std::string before = snapshot();
        setWriteStepHook([failAt](WriteStep s) {
            if (s == failAt) dbase::raise(dbase::ErrorCode::WriteErr, "forced");
        });
        EXPECT_THROW(elements::store(tables, m, kToday), dbase::Error) << int(failAt);
        setWriteStepHook({});
        EXPECT_EQ(snapshot(), before) << int(failAt);
    }
    // The unit was rolled back, not left half open: the next store goes through.
    Movement m = movement(MovementType::ReceiptReversal, "Kábel");
    // The same receipt as in the failed rounds: had one of them left its mark on the item, this
    // would be refused.
    m.reversed = {receipt, "Kábel", 1};
    EXPECT_EQ(elements::store(tables, m, kToday).status, StoreStatus::Stored);
}

TEST(StockRules, DirectionRouteAndProducts) {
    struct Case {
        const char* in;
        const char* out;
        bool reversed, reversal;
        ReversalRoute route;
        std::optional<MovementType> kind;
    };
    // The kind follows from which of the two document numbers is filled, with blanks counting as
    // empty, and the reversal flag turns it round: a number on the incoming side of a reversal
    // means that an issue was undone. Both or neither filled gives no kind. Being reversed does
    // not change the kind, it just closes the route.
    const Case cases[] = {
        {"HE-1/2026", "", false, false, ReversalRoute::ReverseReceipt, MovementType::Receipt},
        {"", "  HE-2/2026 ", false, false, ReversalRoute::ReverseIssue, MovementType::Issue},
        {"HE-3/2026", "", false, true, ReversalRoute::AlreadyReversed, MovementType::IssueReversal},
        {"", "HE-4/2026", false, true, ReversalRoute::AlreadyReversed, MovementType::ReceiptReversal},
        {"HE-5/2026", "", true, false, ReversalRoute::AlreadyReversed, MovementType::Receipt},
        {"", "", false, false, ReversalRoute::UnknownKind, std::nullopt},
        {"   ", " ", false, false, ReversalRoute::UnknownKind, std::nullopt},
        {"HE-6/2026", "HE-7/2026", false, false, ReversalRoute::UnknownKind, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reversalRoute(c.in, c.out, c.reversed, c.reversal), c.route) << c.in << "/" << c.out;
        EXPECT_EQ(movementType(c.in, c.out, c.reversal), c.kind) << c.in << "/" << c.out;
    }
    EXPECT_EQ(receiptPrice(3, 1500), 4500);
    EXPECT_EQ(receiptPrice(99'999'999, 99'999'999), std::nullopt);
    EXPECT_EQ(receiptPrice(99'999, 100'000), 9'999'900'000);
    // Both arguments are in hundredths here, unlike those of receiptPrice(): 999,999.00 pieces at
    // 99,999.00 make 99,998,900,001. Two lines down, 1,000,000 pieces at 100,000 reach
    // 100,000,000,000, one digit more, and give no value.
    EXPECT_EQ(stockValue(99'999'900, 9'999'900), 99'998'900'001);
    EXPECT_EQ(stockValue(250, 150), 4); // 2.50 pieces at 1.50: 3.75, rounded
    EXPECT_EQ(stockValue(100'000'000, 10'000'000), std::nullopt);
    // The product is 2 to the power of 80, which wraps to 0 in 64 bits and would then pass the
    // limit, so the overflow has to be caught before multiplying.
    EXPECT_EQ(checkedProduct(1LL << 40, 1LL << 40, 1LL << 62), std::nullopt); // past 64 bits
}

// ---------------------------------------------------------------------------------------------------
// Property test.

struct ModelItem {
    std::uint32_t recNo;
    long long ttsz;
    // The direction of the item itself, so the reversal of an issue is incoming too. Together with
    // the two flags below it decides whether reversing the item should succeed.
    bool incoming;
    long long quantity;
    bool reversed = false, reversal = false;
};

TEST_F(WarehouseCore, RandomSequencesKeepTheStockRules) {
    const std::vector<std::string> names = {"Alaplap", "Memória 'DDR4'", "Ház"};
    // Each number seeds one run. Setting the environment variable below to a seed repeats that run
    // alone; text that is not a number gives seed 0. The counts checked at the end are summed over
    // all runs.
    std::vector<unsigned> runs = {1, 2, 3, 4};
    int refusedOps = 0, failedOps = 0, storedTotal = 0;
    if (const char* fixed = std::getenv("KELVARO_WAREHOUSE_RUN"))
        runs = {unsigned(std::strtoul(fixed, nullptr, 10))};
    for (unsigned run : runs) {
        clearWarehouse();
        for (const std::string& n : names)
            addElement(n);
        std::mt19937 random(run);
        std::map<std::string, std::vector<ModelItem>> model;
        long long storedOps = 0;
        // Returns 0 to n - 1, so n must be at least 1. The sequence of a seed repeats with the
        // same standard library, but the distribution may differ in another one.
        auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
        for (int step = 0; step < 45; ++step) {
            SCOPED_TRACE("run number " + std::to_string(run) + ", step " + std::to_string(step));
            const std::string& name = names[pick(int(names.size()))];
            auto& mine = model[name];
            const ElementFigures shown = figures(name);
            // 0 to 2 is a receipt, 3 to 5 an issue, 6 and 7 a reversal, 8 a stale movement and 9 a
            // forced failure. A 6 or 7 for an element without items falls through to the forced
            // failure.
            const int what = pick(10);
            Movement m;
            bool expectStored = true;
            bool failure = false;
            if (what <= 2) {
                m = movement(MovementType::Receipt, name, 1 + pick(5));
                m.unitPrice = 1 + pick(300);
            } else if (what <= 5) {
                m = movement(MovementType::Issue, name, 1 + pick(6));
                expectStored = m.quantity <= shown.stockHundredths / 100;
            } else if (what <= 7 && !mine.empty()) {
                // The target may already be reversed or be a reversal itself, so this branch also
                // produces refusals.
                ModelItem& target = mine[pick(int(mine.size()))];
                m = movement(target.incoming ? MovementType::ReceiptReversal : MovementType::IssueReversal,
                             name);
                m.reversed = {target.recNo, name, target.ttsz};
                // An issue can be taken back at any stock, as that adds pieces. A receipt of 5
                // with 3 pieces left would end at -2, so a refusal is expected.
                expectStored = !target.reversed && !target.reversal &&
                               (!target.incoming || shown.stockHundredths / 100 - target.quantity >= 0);
            } else if (what == 8) {
                m = movement(MovementType::Receipt, name, 1 + pick(3));
                if (pick(2))
                    m.shown.stockHundredths += 100;
                else
                    m.document.counter -= 1 + pick(2);
                expectStored = false;
            } else {
                m = movement(MovementType::Receipt, name, 1 + pick(3));
                // The numbers are cast to WriteStep and so depend on the order of its declaration.
                // Each must be a step that a receipt reaches, or nothing would be thrown; a
                // receipt has no reversed item to mark, hence the gap.
                const WriteStep at = WriteStep(std::array<int, 3>{0, 1, 3}[pick(3)]);
                setWriteStepHook([at](WriteStep s) {
                    if (s == at) dbase::raise(dbase::ErrorCode::WriteErr, "forced");
                });
                failure = true;
                expectStored = false;
            }
            const std::string before = snapshot();
            StoreResult r;
            if (failure) {
                // When store() throws, r keeps its default value, and the check below relies on
                // that not being Stored.
                EXPECT_THROW(r = elements::store(tables, m, kToday), dbase::Error);
                setWriteStepHook({});
            } else {
                r = elements::store(tables, m, kToday);
            }
            ASSERT_EQ(r.status == StoreStatus::Stored, expectStored) << r.message.toStdString();
            if (!expectStored) {
                ++(failure ? failedOps : refusedOps);
                ASSERT_EQ(snapshot(), before);
            } else {
                ++storedOps;
                ++storedTotal;
                const auto stored = items(name);
                const Item& last = stored.back();
                // One of bevet and kivet is 0, so their sum is the quantity whatever the
                // direction.
                mine.push_back({last.recNo, last.ttsz, !last.bevbiz.empty(), last.bevet + last.kivet, false,
                                isReversal(m.kind)});
                // The target is marked in the model as well, so a later attempt to reverse it is
                // expected to be refused.
                if (isReversal(m.kind))
                    for (ModelItem& i : mine)
                        if (i.recNo == m.reversed.recNo) i.reversed = true;
            }

            // The rules, read back from the tables.
            std::map<std::string, int> documentUses;
            for (const std::string& n : names) {
                const auto it = items(n);
                long long in = 0, out = 0, previous = 0;
                int reversals = 0, reversed = 0;
                for (std::size_t k = 0; k < it.size(); ++k) {
                    const Item& i = it[k];
                    ASSERT_EQ(i.keszl - i.keszle, i.bevet - i.kivet) << n << " item " << i.ttsz;
                    // The two sides must differ in being empty, so exactly one document number is
                    // filled.
                    ASSERT_NE(i.bevbiz.empty(), i.kivbiz.empty()) << n << " item " << i.ttsz;
                    // Item numbers run from 1 without gaps, which also shows that refused and
                    // failed steps use none up.
                    ASSERT_EQ(i.ttsz, static_cast<long long>(k + 1)) << n;
                    // The items form a chain: each starts from the stock the one before it left,
                    // and the first from 0, because the elements were added without stock.
                    ASSERT_EQ(i.keszle, previous) << n << " item " << i.ttsz;
                    ASSERT_FALSE(i.storno && i.stornot) << n << " item " << i.ttsz;
                    previous = i.keszl;
                    in += i.bevet;
                    out += i.kivet;
                    reversals += i.stornot;
                    reversed += i.storno;
                    // One of the two numbers is empty, so joining them gives the number itself.
                    ++documentUses[i.bevbiz + i.kivbiz];
                }
                const ElementFigures f = figures(n);
                // Dividing by 100 loses nothing here, as this test moves whole pieces only. The
                // stock has to agree both with the end of the chain and with the sum of all
                // movements.
                ASSERT_EQ(f.stockHundredths / 100, previous) << n;
                ASSERT_EQ(f.stockHundredths / 100, in - out) << n;
                ASSERT_GE(f.stockHundredths / 100, 0) << n;
                ASSERT_EQ(f.lastItem, static_cast<long long>(it.size())) << n;
                ASSERT_EQ(stockValueOf(n), f.stockHundredths / 100 * f.unitPrice) << n;
                // Every reversal must have marked one item of the same element, so the two counts
                // stay equal.
                ASSERT_EQ(reversals, reversed) << n;
            }
            // The counter was cleared at the start of the run and moves by one for each store, so
            // it equals their number; refused and rolled back steps leave no gap.
            ASSERT_EQ(counter(), storedOps == 0 ? 0 : storedOps);
            for (const auto& [number, uses] : documentUses)
                ASSERT_EQ(uses, 1) << number;
        }
    }
    // The runs reach every path: stores, refusals and forced failures.
    EXPECT_GT(storedTotal, 40);
    EXPECT_GT(refusedOps, 10);
    EXPECT_GT(failedOps, 3);
}

} // namespace
