/*
 * Builds a data folder in one pass: the shipped data set is created first, a database is opened on
 * it, and each table is then filled through one batching routine that calls a small function per
 * record. Those functions share a single pseudo-random generator with a fixed start, so the order
 * of the tables, and of the draws within a record, decides the values written. Some parts depend
 * on earlier ones: repair operations read back the stored repairs, and the serial counters go last
 * because one of them is counted while the movements are written.
 */
#include "gendata.h"

#include "store/config.h"
#include "store/data_folder.h"

#include "dbase/database.h"
#include "dbase/table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace gendata {

namespace {

// Repeatable pseudo-random numbers (no dependence on the library's engines).
class Random {
public:
    explicit Random(std::uint64_t start) : state_(start) {}
    // Advances a 64-bit linear congruential state; the unsigned multiplication wraps modulo 2^64,
    // which is part of the method. The shift by 33 keeps the upper 31 bits, since the low bits of
    // such a generator repeat after short cycles. The result therefore lies in 0 to 2147483647.
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    // Gives 0 to n - 1. The caller must pass n above 0: the remainder by 0 is undefined, and a
    // negative n would turn into a huge unsigned divisor.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
    template <class T, std::size_t N> const T& pick(const std::array<T, N>& a) { return a[below(int(N))]; }

private:
    std::uint64_t state_;
};

const std::array<const char*, 8> deviceTypes = {
    "Asztali számítógép", "Notebook",        "Monitor", "Nyomtató",
    "Szkenner",           "Hálózati eszköz", "Szerver", "Projektor"};
const std::array<const char*, 8> elementTypes = {"Processzor",   "Memória",     "Merevlemez",
                                                 "Tápegység",    "Videókártya", "Hálózati kártya",
                                                 "Billentyűzet", "Egér"};
const std::array<const char*, 6> softwareTypes = {"Operációs rendszer", "Irodai csomag",   "Víruskereső",
                                                  "Grafikai program",   "Fejlesztőeszköz", "Könyvelés"};
const std::array<const char*, 10> manufacturers = {"Ábel Kft.", "Dell",       "Hewlett-Packard", "Lenovo",
                                                   "Őrség Bt.", "Microsoft",  "Canon",           "Epson",
                                                   "Zöld Rt.",  "Úttörő Kft."};
const std::array<const char*, 6> suppliers = {"Alfa Számítástechnika", "Béta Kft.",       "Észak Bt.",
                                              "Irodatechnika Zrt.",    "Öveges és Társa", "Zénó Kereskedés"};
const std::array<const char*, 5> offices = {"Pénzügy", "Igazgatóság", "Műszak", "Raktár", "Ügyfélszolgálat"};
const std::array<const char*, 3> releases = {"Dobozos", "OEM", "Letölthető"};
const std::array<const char*, 3> licenceTypes = {"Egyedi", "Mennyiségi", "Bérelt"};
const std::array<const char*, 2> licenceUnits = {"Gép", "Felhasználó"};
const std::array<const char*, 2> licenceConstructions = {"Örökös", "Éves előfizetés"};
const std::array<const char*, 4> payments = {"Átutalás", "Készpénz", "Bankkártya", "Utánvét"};
const std::array<const char*, 6> towns = {"Budapest", "Győr", "Pécs", "Szeged", "Debrecen", "Érd"};
const std::array<const char*, 5> places = {"Helyszínen", "Szervizben", "Műhelyben", "Garanciális", "Távoli"};
const std::array<const char*, 12> people = {"Kovács Ádám", "Szabó Éva",   "Tóth Péter",  "Nagy Ödön",
                                            "Kiss Zsófia", "Horváth Ede", "Varga Irén",  "Molnár Béla",
                                            "Balogh Ági",  "Farkas Ottó", "Lakatos Úna", "Papp Gergő"};

// Years run from 2005 to 2024. Days stop at 28 so that a drawn day exists in whichever month is
// drawn, February included.
std::string date(Random& r) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", 2005 + r.below(20), 1 + r.below(12), 1 + r.below(28));
    return buf;
}

// Pads with zeros to at least `digits` places, so numbered("SZ-", 1, 7) gives "SZ-0000001". The
// width is a minimum: a longer number is written out in full, as 1234567 is with 6 digits.
std::string numbered(const char* prefix, long long n, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%0*lld", prefix, digits, n);
    return buf;
}

// Appends `count` records, each filled by `fill(i)`, in units of work of a few thousand records so
// that a large folder is written quickly but never held whole in memory.
template <class Fill> void append(dbase::Database& db, const char* file, long long count, Fill fill) {
    dbase::Table t(db, file);
    t.open();
    constexpr long long batch = 10000;
    // With a count of 25000 the batches start at 0, 10000 and 20000, and the last holds 5000
    // records. A count of 0 opens and closes the table without starting a unit of work.
    for (long long start = 0; start < count; start += batch) {
        dbase::UnitOfWork work(db);
        for (long long i = start; i < std::min(count, start + batch); ++i) {
            t.insert();
            fill(t, i);
            t.post();
        }
        // Reached only once the whole batch is posted; an exception from `fill` or `post` leaves
        // before this commit, while the batches before it are already committed.
        work.commit();
    }
    t.close();
}

// N comes from the array itself, so a name added to a list adds a record without any count to keep
// in step.
template <std::size_t N>
void names(dbase::Database& db, const char* file, const char* field,
           const std::array<const char*, N>& values) {
    append(db, file, N, [&](dbase::Table& t, long long i) { t.setString(field, values[i]); });
}

} // namespace

void generateDataFolder(const std::filesystem::path& folder, const Sizes& sizes) {
    // Has to come before the database is opened, because the tables filled below are opened by
    // name and nothing else here creates them.
    store::createShippedDataSet(folder);
    dbase::Database db(folder);
    // The lambdas capture this generator by reference and carry its state from table to table.
    // Adding, removing or moving a draw changes the values drawn after it, in later tables too.
    Random r(20240501);

    names(db, "T_Eszktip.dbf", "ESZKTIP", deviceTypes);
    names(db, "T_Elemtip.dbf", "ELEMTIP", elementTypes);
    names(db, "Szoftv_tip.dbf", "SZTIP", softwareTypes);
    names(db, "Szoftv_kiadas.dbf", "KIADAS", releases);
    names(db, "Szoftv_lictip.dbf", "LICTIP", licenceTypes);
    names(db, "Szoftv_megys.dbf", "MEGYS", licenceUnits);
    names(db, "Szoftv_lkonstr.dbf", "LKONSTR", licenceConstructions);
    names(db, "Gyarto.DBF", "GYART", manufacturers);
    append(db, "Szall.DBF", int(suppliers.size()), [&](dbase::Table& t, long long i) {
        t.setString("SZALL", suppliers[i]);
        t.setString("TELEP", "Budapest");
        t.setString("ORSZ", "Magyarország");
    });

    append(db, "Hardver.dbf", sizes.devices, [&](dbase::Table& t, long long i) {
        // Drawn once and kept, because the year of manufacture, the purchase date and a further
        // date field below must agree. The type is kept likewise for the name and the type field.
        const std::string bought = date(r);
        const char* type = r.pick(deviceTypes);
        t.setInt("SORSZ", i + 1);
        t.setString("MEGNEV", std::string(type) + " " + numbered("", i + 1, 6));
        t.setString("ESZKTIP", type);
        t.setString("GYARTO", r.pick(manufacturers));
        // The remainder holds the number to at most eight digits, so it fits the padded width
        // exactly.
        t.setString("GYARISZ", numbered("GY", r.next() % 100000000, 8));
        // The date starts with its four-digit year, so "2012.05.07" gives 2012.
        t.setInt("GYARTEV", std::stoi(bought.substr(0, 4)));
        t.setString("BESZDAT", bought);
        // Integer division lets five records in a row share a number: i from 0 to 4 gives
        // SZ-0000001, and i = 5 starts SZ-0000002.
        t.setString("SZLASZ", numbered("SZ-", i / 5 + 1, 7));
        t.setString("SZALL", r.pick(suppliers));
        t.setInt("BAR", 20000 + r.below(980000));
        t.setString("SZAZON", numbered("L", i + 1, 8));
        t.setString("HVETDAT", bought);
        t.setInt("TERVEL", 3 + r.below(5));
        t.setInt("SZERT", 10000 + r.below(500000));
        t.setString("FHE", r.pick(offices));
        t.setString("FHI", numbered("", 100 + r.below(400), 3));
    });

    append(db, "Szoftver.dbf", sizes.software, [&](dbase::Table& t, long long i) {
        const std::string bought = date(r);
        const char* type = r.pick(softwareTypes);
        t.setInt("SORSZ", i + 1);
        t.setString("MEGNEV", std::string(type) + " " + numbered("", i + 1, 6));
        t.setString("SZTIP", type);
        t.setString("GYARTO", r.pick(manufacturers));
        t.setString("VERZIO", std::to_string(1 + r.below(12)) + "." + std::to_string(r.below(10)));
        t.setString("KIADAS", r.pick(releases));
        t.setString("NYELV", "magyar");
        // True for the draws 1, 2 and 3, so for about three records in four.
        t.setBool("TPF", r.below(4) != 0);
        t.setString("LICTIP", r.pick(licenceTypes));
        t.setInt("LICSZ", 1 + r.below(50));
        t.setString("MEGYS", r.pick(licenceUnits));
        t.setString("LKONSTR", r.pick(licenceConstructions));
        t.setString("SZLASZ", numbered("SZ-", i / 5 + 1, 7));
        t.setString("BESZDAT", bought);
        t.setString("SZALL", r.pick(suppliers));
        t.setInt("BAR", 5000 + r.below(300000));
        t.setString("HVETDAT", bought);
        t.setInt("TERVEL", 2 + r.below(4));
    });

    // Movements: element e gets items 1..k in date order; receipts and issues alternate so that
    // the stock stays positive.
    const long long perElement = sizes.elements > 0 ? sizes.movements / sizes.elements : 0;
    // The remainder goes to the first elements, one item each. Ten movements over three elements
    // give 3 each with 1 left over, so the elements get 4, 3 and 3.
    const long long extra = sizes.elements > 0 ? sizes.movements % sizes.elements : 0;
    auto itemsOf = [&](long long e) { return perElement + (e < extra ? 1 : 0); };
    // Used for both the element table and its movements, so that the name stored in a movement
    // matches the element's own.
    auto elementName = [&](long long e) { return numbered("Elem ", e + 1, 6); };

    append(db, "Hardver_elem.dbf", sizes.elements, [&](dbase::Table& t, long long e) {
        const long long items = itemsOf(e);
        t.setString("MEGNEV", elementName(e));
        t.setString("ELEMTIP", r.pick(elementTypes));
        t.setString("GYARTO", r.pick(manufacturers));
        t.setInt("GYARTEV", 2005 + r.below(20));
        t.setInt("BAR", 1000);
        // The closing stock is computed without the movements: odd items bring in 10, even items
        // take out 3. Five items give 3 * 10 - 2 * 3 = 24, which is what the running stock below
        // reaches (10, 7, 17, 14, 24). The quantities here and there must change together.
        t.setFloat("AKTK", double((items + 1) / 2 * 10 - items / 2 * 3));
        // The closing stock valued at the unit price of 1000, the same price the movements carry.
        t.setInt("KERT", ((items + 1) / 2 * 10 - items / 2 * 3) * 1000);
        t.setString("KERTDAT", "2024.12.31");
        t.setInt("RTTSZ", items);
    });

    // Runs on across the elements without a reset, so after the movements it holds how many
    // documents were numbered, which the counter at the end stores.
    long long document = 0;
    // These live outside the lambda because they must survive from one record, and one batch, to
    // the next. The item number and stock start again at 0 with each new element.
    long long element = 0, item = 0, stock = 0;
    append(db, "Rakt_mozg.DBF", sizes.movements, [&](dbase::Table& t, long long) {
        while (item >= itemsOf(element)) {
            ++element;
            item = 0;
            stock = 0;
        }
        ++item;
        ++document;
        // Odd items are receipts, so an element's first movement brings in stock before anything
        // is issued.
        const bool receipt = item % 2 == 1;
        const long long qty = receipt ? 10 : 3;
        char day[40];
        // Counts in months of 28 days and years of 336 items: item 1 falls on 2000.01.02, item 28
        // on 2000.02.01 and item 336 on 2001.01.01. The year wraps after 25 years, so dates ascend
        // within an element up to item 8399.
        std::snprintf(day, sizeof day, "%04lld.%02lld.%02lld", 2000 + (item / 336) % 25, 1 + (item / 28) % 12,
                      1 + item % 28);
        t.setString("MEGN", elementName(element));
        t.setInt("TTSZ", item);
        t.setString("DAT", day);
        // The document's year repeats the year expression of the date above; the two must stay
        // alike.
        t.setString(receipt ? "BEVBIZ" : "KIVBIZ",
                    store::warehouseDocumentNumber(document, 2000 + int((item / 336) % 25)));
        if (receipt) {
            t.setString("SZALL", "Béta Kft.");
            t.setString("BIZ", numbered("B", document, 8));
        } else {
            t.setString("KIVOK", "Beépítés sz. gépbe");
        }
        // The stock before the movement is stored here and the stock after it further down, so the
        // update has to stay between the two.
        t.setFloat("KESZLE", double(stock));
        t.setFloat(receipt ? "BEVET" : "KIVET", double(qty));
        stock += receipt ? qty : -qty;
        t.setFloat("KESZL", double(stock));
        t.setFloat("EGYSAR", 1000);
        t.setFloat("AR", double(qty * 1000));
    });

    // Device associations: software s gets devices s, s+1, ... in turn, so counts vary per software.
    append(db, "Szoftver_szg.dbf", sizes.associations, [&](dbase::Table& t, long long i) {
        // Steps through the software by sevens: with ten software records the rows go to 1, 8, 5,
        // 2 and so on, while the device number goes up by one per row. The tests for 0 avoid a
        // remainder by zero.
        const long long software = sizes.software > 0 ? (i * 7) % sizes.software + 1 : 1;
        const long long device = sizes.devices > 0 ? i % sizes.devices + 1 : 1;
        t.setInt("SZGSORSZ", device);
        t.setString("SZGMEGN", numbered("Eszköz ", device, 6));
        t.setInt("SZVSORSZ", software);
        t.setString("SZVGYARTO", r.pick(manufacturers));
        t.setString("SZVMEGN", numbered("Szoftver ", software, 6));
        // Derived from the software's number, so the rows of one software agree on its version.
        t.setString("SZVVERZIO", std::to_string(1 + software % 12) + ".0");
    });

    append(db, "Szamla.DBF", sizes.invoices, [&](dbase::Table& t, long long i) {
        const long long net = 1000 + r.below(5000000);
        t.setString("SZLASZ", numbered("SZ-", i + 1, 8));
        t.setString("SZALL", r.pick(suppliers));
        t.setString("TELEP", r.pick(towns));
        t.setString("FIZMOD", r.pick(payments));
        t.setString("KERESKAZ", numbered("K", r.below(2000), 5));
        t.setString("SZLAKELET", date(r));
        t.setInt("SUMNETT", net);
        // Multiplies before dividing and drops the fraction: a net of 1010 gives 272. The gross
        // below repeats the expression, so it is exactly net plus tax, here 1282.
        t.setInt("SUMAFA", net * 27 / 100);
        t.setInt("SUMBR", net + net * 27 / 100);
    });

    append(db, "Jav_karb.dbf", sizes.repairs, [&](dbase::Table& t, long long i) {
        // Wraps round when there are more repairs than devices, so a repair names a device number
        // in use. Without devices the repair's own number stands in.
        const long long device = sizes.devices > 0 ? i % sizes.devices + 1 : i + 1;
        const std::string day = date(r);
        t.setString("DAT", day);
        t.setInt("SORSZ", device);
        // The key is the date followed directly by the device number: "2012.05.07" and 42 give
        // "2012.05.0742".
        t.setString("DATSORSZ", day + std::to_string(device));
        t.setString("MEGNEV", numbered("Eszköz ", device, 6));
        t.setString("ESZKTIP", r.pick(deviceTypes));
        t.setString("GYARTO", r.pick(manufacturers));
        t.setInt("GYARTEV", 2005 + r.below(20));
        t.setString("FHE", r.pick(offices));
        t.setString("FHI", numbered("", 100 + r.below(400), 3));
        t.setString("HELYSZ", r.pick(places));
        // One draw sets all three flags, which keeps them consistent: 0 sets JAV alone, 1 sets
        // KARB alone, 2 sets KARB and TKARB.
        const int kind = r.below(3);
        t.setBool("JAV", kind == 0);
        t.setBool("KARB", kind != 0);
        t.setBool("TKARB", kind == 2);
        t.setInt("FMUNKO", 1 + r.below(16));
        t.setInt("ALLJU", r.below(10));
        // The field stays unset in about half of the records. The second draw happens only when
        // the first allows it, so records use up different numbers of draws.
        if (r.below(2) == 0) t.setInt("TVIZSGSZ", 10 + r.below(80));
        t.setString("JAVVEGA", r.pick(people));
        if (r.below(3) == 0) t.setString("JAVVEGB", r.pick(people));
    });

    // Each operation belongs to a stored repair: its key, serial, date and place are the repair's.
    if (sizes.repairs > 0 && sizes.repairOperations > 0) {
        // Opened after the repairs have been written and committed, and read here while the
        // operations are appended to another table.
        dbase::Table repairs(db, "Jav_karb.dbf");
        repairs.open();
        const std::array<const char*, 6> operations = {"Tisztítás",        "Memória csere", "Tápegység csere",
                                                       "Ventilátor csere", "Újratelepítés", "Diagnosztika"};
        append(db, "Jav_karb_muv.dbf", sizes.repairOperations, [&](dbase::Table& t, long long i) {
            // Record numbers start at 1, hence the + 1. With three repairs the operations go to
            // records 1, 2, 3, 1 and so on; the check above keeps the divisor from being 0.
            repairs.gotoRecNo(static_cast<std::uint32_t>(i % sizes.repairs + 1));
            t.setString("DATSORSZ", repairs.asString("DATSORSZ"));
            t.setString("DAT", repairs.asString("DAT"));
            t.setInt("SORSZ", repairs.asInt("SORSZ"));
            t.setString("HELYSZ", repairs.asString("HELYSZ"));
            t.setString("MUVELET", r.pick(operations));
            if (r.below(4) != 0) t.setInt("EREDM", r.below(10));
            // Set in about one record in five. The lower bound of 1 keeps the draw valid when
            // there are no elements.
            if (r.below(5) == 0)
                t.setString("FHELEM", numbered("Elem ", 1 + r.below(std::max(1, sizes.elements)), 5));
        });
        repairs.close();
    }

    // Must come after the movements are written, since `document` is still 0 before that.
    const std::pair<const char*, long long> counters[] = {{store::config_key::DeviceSerial, sizes.devices},
                                                          {store::config_key::SoftwareSerial, sizes.software},
                                                          {store::config_key::WarehouseDocument, document}};
    // The count 3 is the length of `counters`; a new entry there needs it raised too.
    append(db, "Config.DBF", 3, [&](dbase::Table& t, long long i) {
        t.setString("A", counters[i].first);
        t.setInt("C", counters[i].second);
    });
}

} // namespace gendata
