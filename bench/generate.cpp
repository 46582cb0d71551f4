/*
 * Writes two tables of invented inventory data, devices and stock movements, and supplies the tag
 * lists to open them with. Both generators work alike: they create the table, switch write syncing
 * off, insert, fill and post row by row, then put the caller's sync setting back. The random
 * content of a table comes from one engine, passed by reference through small helpers that pick
 * words, names and numbers. Each draw moves that engine on, so adding, removing or reordering a
 * draw changes the data that follows it.
 */
#include "bench/generate.h"

#include "dbase/database.h"
#include "dbase/table.h"

#include <array>
#include <cstdio>
#include <random>
#include <string>

namespace bench {

namespace {

// The default of no decimals fits the text, memo and whole-number columns; movement quantities and
// prices pass 2.
dbase::FieldDef field(const char* name, char type, int length, int decimals = 0) {
    dbase::FieldDef f;
    f.name = name;
    f.type = type;
    f.length = length;
    f.decimals = decimals;
    return f;
}

// A fixed generator start so that every run writes the same files.
using Rng = std::mt19937_64;
// The movement table starts from this value plus one, so the two tables do not run through the
// same sequence of draws.
constexpr std::uint64_t kRngStart = 0x4B454C5641524FULL;

// The result lies in 0 to n - 1, so callers add the lowest value they want: 1 + below(rng, 6)
// gives 1 to 6. n must not be 0, since the remainder would be undefined.
std::uint32_t below(Rng& rng, std::uint32_t n) {
    return static_cast<std::uint32_t>(rng() % n);
}

// Skewed pick: the first entries of a list come up far more often than the last ones.
template <std::size_t N> const char* skewed(Rng& rng, const std::array<const char*, N>& list) {
    // Squaring u crowds the picks towards index 0. With 20 entries the first is taken when u * u
    // is below 1/20, about 22% of the time, and the last only from 19/20 up, about 2.5%.
    const double u = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
    // The remainder keeps the index in range should rounding bring the product up to N.
    return list[static_cast<std::size_t>(u * u * N) % N];
}
template <std::size_t N> const char* any(Rng& rng, const std::array<const char*, N>& list) {
    return list[below(rng, N)];
}

// "yyyy.MM.dd" of the day `days` after 1 January 2015.
std::string dateText(int days) {
    // Civil date from a day count (proleptic Gregorian calendar).
    long z = days + 16436 + 719468; // 16436: days from 1970-01-01 to 2015-01-01
    // An era is 400 years, or 146097 days, counted from 1 March so that a leap day comes last in
    // its year. A negative z is shifted first because integer division rounds towards zero. For
    // days = 0, z is 735904, era 5 and doe 5419.
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    // Leap days are taken out before the division by 365: (5419 - 3) / 365 gives year 14 of the
    // era, and doy is then 306.
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, and 153 is the length of the five months March to July. For
    // doy 306, mp is 1532 / 153 = 10 and d is 306 - 306 + 1 = 1.
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the next calendar year: 14 + 2000 + 1 = 2015, so days = 0
    // comes out as 2015.01.01.
    const long y = yoe + era * 400 + (m <= 2);
    char buf[40];
    // Year first and zero padding make text order the same as date order, so a text column can be
    // sorted and compared by date.
    std::snprintf(buf, sizeof buf, "%04ld.%02ld.%02ld", y, m, d);
    return buf;
}
// The years 2015 to 2024 hold three leap days, hence 3653 days; the last offset, 3652, is
// 2024.12.31.
constexpr int kTenYears = 3653;

// The order carries weight, since skewed() favours the front: moving an entry changes how often it
// occurs.
const std::array<const char*, 20> kDeviceTypes = {"Asztali számítógép",
                                                  "Monitor",
                                                  "Hordozható számítógép",
                                                  "Lézernyomtató",
                                                  "Billentyűzet",
                                                  "Egér",
                                                  "Multifunkciós készülék",
                                                  "Szünetmentes táp",
                                                  "Hálózati kapcsoló",
                                                  "Tintasugaras nyomtató",
                                                  "Szkenner",
                                                  "Projektor",
                                                  "Táblagép",
                                                  "Okostelefon",
                                                  "Külső merevlemez",
                                                  "Webkamera",
                                                  "Dokkoló egység",
                                                  "Útválasztó",
                                                  "Szerver",
                                                  "Fejhallgató"};

// Picked with skewed() too. Second place gives Dell about 8% of the devices, which sets how many
// rows the benchmark filters on that maker let through.
const std::array<const char*, 24> kMakers = {"Hewlett-Packard",
                                             "Dell",
                                             "Lenovo",
                                             "Fujitsu",
                                             "Canon",
                                             "Samsung",
                                             "Acer",
                                             "Epson",
                                             "Logitech",
                                             "Brother",
                                             "APC",
                                             "Philips",
                                             "ASUS",
                                             "LG",
                                             "Cisco",
                                             "TP-Link",
                                             "Kyocera",
                                             "Xerox",
                                             "Apple",
                                             "Microsoft",
                                             "Toshiba",
                                             "Eaton",
                                             "Genius",
                                             "Videoton Elektronika"};

const std::array<const char*, 16> kModelWords = {
    "ProDesk", "EliteBook", "ThinkCentre", "OptiPlex", "Latitude",  "i-SENSYS", "LaserJet", "WorkForce",
    "Esprimo", "Aspire",    "ThinkPad",    "Vostro",   "Smart-UPS", "Catalyst", "ProBook",  "Precision"};

const std::array<const char*, 12> kCities = {"Budapesti",  "Debreceni", "Szegedi",         "Pécsi",
                                             "Győri",      "Miskolci",  "Székesfehérvári", "Nyíregyházi",
                                             "Kecskeméti", "Egri",      "Szombathelyi",    "Zalaegerszegi"};
const std::array<const char*, 7> kTrades = {"Számítástechnikai", "Irodagép", "Informatikai", "Hálózati",
                                            "Elektronikai",      "Szerviz",  "Rendszerház"};
const std::array<const char*, 3> kForms = {"Kft.", "Bt.", "Zrt."};

const std::array<const char*, 25> kFamilyNames = {
    "Nagy",   "Kovács", "Tóth",  "Szabó",  "Horváth", "Varga",   "Kiss",     "Molnár", "Németh",
    "Farkas", "Balogh", "Papp",  "Takács", "Juhász",  "Lakatos", "Mészáros", "Oláh",   "Simon",
    "Rácz",   "Fekete", "Szűcs", "Török",  "Fehér",   "Győri",   "Vörös"};
const std::array<const char*, 22> kGivenNames = {"Éva",     "Ágnes",    "Zoltán", "László", "István", "Gábor",
                                                 "Katalin", "Erzsébet", "Péter",  "Tünde",  "Ödön",   "Árpád",
                                                 "Ildikó",  "Júlia",    "Bence",  "Dóra",   "Réka",   "Csaba",
                                                 "Gyula",   "Zsófia",   "Ünige",  "Őrs"};
// The sixth note contains all nine accented Hungarian vowels.
const std::array<const char*, 8> kNotes = {"Garanciális javítás után visszakapva.",
                                           "Tűzfal mögött üzemel, távoli elérés tiltva.",
                                           "Éjszakai mentés ütemezve.",
                                           "A képernyő bal alsó sarkában egy képponthiba látható.",
                                           "Selejtezésre javasolva, pótlása a következő évi keretből.",
                                           "Árvíztűrő tükörfúrógép",
                                           "Leltárkor a címke cserére szorult.",
                                           "Tartozékok: hálózati kábel, USB-kábel, kezelési útmutató."};

const std::array<const char*, 15> kElementKinds = {
    "Memória DDR4", "SSD",        "Merevlemez",  "Tápegység",   "Hálózati kártya", "Videókártya",
    "Processzor",   "Alaplap",    "Toner",       "Tintapatron", "Festékhenger",    "Kábel UTP Cat6",
    "Akkumulátor",  "Ventilátor", "Billentyűzet"};
const std::array<const char*, 12> kElementMakers = {
    "Kingston", "Samsung", "Seagate", "Chieftec", "Intel",           "Gigabyte",
    "HP",       "Canon",   "Brother", "Crucial",  "Western Digital", "Noctua"};
const std::array<const char*, 8> kIssueReasons = {"Beépítés sz. gépbe", "Csere",       "Javításhoz",
                                                  "Kölcsönadás",        "Selejtezés",  "Bővítés",
                                                  "Áthelyezés",         "Karbantartás"};

// Each part is drawn in a statement of its own, which fixes the order of the draws. The result can
// reach 38 characters, more than the SZALL column of either table holds.
std::string supplierName(Rng& rng) {
    // A few suppliers get most of the orders.
    std::string s = skewed(rng, kCities);
    s += ' ';
    s += any(rng, kTrades);
    s += ' ';
    // The bound has to follow the size of kForms.
    s += kForms[below(rng, 3)];
    return s;
}

std::string personName(Rng& rng) {
    return std::string(any(rng, kFamilyNames)) + " " + any(rng, kGivenNames);
}

std::string serialNumber(Rng& rng) {
    static const char kChars[] = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
    std::string s;
    // 8 to 14 characters, within the 20 of GYARISZ.
    const int len = 8 + static_cast<int>(below(rng, 7));
    for (int i = 0; i < len; ++i)
        s += kChars[below(rng, sizeof kChars - 1)];
    return s;
}

// Splits i like a number with mixed digits, so different values give different names: 200 is kind
// 5, maker 13 % 12 = 1 and model 1, thus "Videókártya Samsung 107". Up to i = 2999 the model
// number has three digits and the longest name is 35 characters, just the width of MEGN.
std::string elementName(std::uint32_t i) {
    // About 3,000 distinct names.
    const std::uint32_t kind = i % kElementKinds.size();
    const std::uint32_t maker = (i / kElementKinds.size()) % kElementMakers.size();
    const std::uint32_t model = i / (kElementKinds.size() * kElementMakers.size());
    return std::string(kElementKinds[kind]) + " " + kElementMakers[maker] + " " +
           std::to_string(100 + model * 7);
}

} // namespace

// Each tag bears the name of the single column it orders by. The benchmarks select tags by these
// names, so a rename has to be made there as well.
std::vector<dbase::IndexDef> deviceIndexes() {
    return {{"SORSZ", {"SORSZ"}},     {"MEGNEV", {"MEGNEV"}}, {"GYARTO", {"GYARTO"}},
            {"BESZDAT", {"BESZDAT"}}, {"SZLASZ", {"SZLASZ"}}, {"SZALL", {"SZALL"}}};
}

std::vector<dbase::IndexDef> movementIndexes() {
    return {{"MEGN", {"MEGN"}}};
}

void generateDevices(dbase::Database& db, std::uint32_t rows) {
    // BESZDAT is a text column, which lets it hold the blank date ".  ." too.
    db.createTable(kDeviceFile, {field("SORSZ", 'N', 11), field("MEGNEV", 'C', 35), field("ESZKTIP", 'C', 25),
                                 field("GYARTO", 'C', 25), field("GYARISZ", 'C', 20),
                                 field("BESZDAT", 'C', 10), field("SZLASZ", 'C', 25), field("SZALL", 'C', 25),
                                 field("BAR", 'N', 11), field("LEIRAS", 'M', 10)});
    // Remembers the caller's setting, which is put back after the table is closed.
    const bool sync = db.syncWrites();
    db.setSyncWrites(false); // a bulk load: one sync at the end is enough
    Rng rng(kRngStart);
    dbase::Table t(db, kDeviceFile);
    t.open();
    // Devices come in purchases: one invoice and supplier for a run of devices.
    std::string invoice, supplier, date;
    std::uint32_t runLeft = 0, invoiceNo = 0;
    for (std::uint32_t i = 0; i < rows; ++i) {
        // A new purchase starts when the last one is used up. It covers 1 to 6 devices, which
        // share date, invoice and supplier.
        if (runLeft == 0) {
            runLeft = 1 + below(rng, 6);
            ++invoiceNo;
            const int day = static_cast<int>(below(rng, kTenYears));
            // One purchase in 50 has a blank date. The day is drawn beforehand in any case,
            // because the invoice number needs it for its year.
            date = below(rng, 50) == 0 ? ".  ." : dateText(day);
            char buf[32];
            // Dividing by 366 keeps the year within 2015 to 2024: 3652 / 366 is 9, while 365 would
            // give 10. The remainder holds the running number to five digits, so it starts over
            // after 99999.
            std::snprintf(buf, sizeof buf, "SZ-%d/%05u", 2015 + day / 366, invoiceNo % 100000);
            invoice = buf;
            supplier = supplierName(rng);
        }
        --runLeft;
        const char* type = skewed(rng, kDeviceTypes);
        const char* maker = skewed(rng, kMakers);
        // The name repeats the type and maker stored in their own columns, so a search by name and
        // a filter on maker or type agree. The result can exceed the 35 characters of MEGNEV.
        std::string name = std::string(type) + " " + maker + " " + any(rng, kModelWords) + " " +
                           std::to_string(100 + below(rng, 900));
        t.insert();
        // Serial numbers run from 1 to rows without a gap; the key search benchmark counts on
        // finding each number in that range.
        t.setInt("SORSZ", i + 1);
        t.setString("MEGNEV", name);
        t.setString("ESZKTIP", type);
        t.setString("GYARTO", maker);
        t.setString("GYARISZ", serialNumber(rng));
        t.setString("BESZDAT", date);
        t.setString("SZLASZ", invoice);
        t.setString("SZALL", supplier);
        // One device in 40 gets no price. The product of two draws makes low prices more common,
        // within 5000 to 2,398,601.
        if (below(rng, 40) != 0) t.setInt("BAR", 5000 + below(rng, 400) * below(rng, 6000));
        // Six devices in ten get a memo, and a third of those have a note as an extra line.
        if (below(rng, 10) < 6) {
            std::string memo = "Elhelyezés: " + std::to_string(1 + below(rng, 4)) + ". emelet, " +
                               std::to_string(100 + below(rng, 300)) +
                               ". iroda\r\nFelhasználó: " + personName(rng);
            if (below(rng, 3) == 0) memo += "\r\nMegjegyzés: " + std::string(any(rng, kNotes));
            t.setMemo("LEIRAS", memo);
        }
        t.post();
    }
    t.close();
    db.setSyncWrites(sync);
}

void generateMovements(dbase::Database& db, std::uint32_t rows, std::uint32_t deleteEvery) {
    // DAT is text, as BESZDAT is in the device table. KESZLE is the stock before a movement and
    // KESZL the stock after it.
    db.createTable(kMovementFile,
                   {field("MEGN", 'C', 35), field("TTSZ", 'N', 11), field("DAT", 'C', 10),
                    field("SZALL", 'C', 20), field("BIZ", 'C', 15), field("KESZLE", 'N', 15, 2),
                    field("BEVET", 'N', 15, 2), field("KIVET", 'N', 15, 2), field("KESZL", 'N', 15, 2),
                    field("EGYSAR", 'N', 15, 2), field("STORNO", 'L', 1), field("KIVOK", 'C', 20),
                    field("MEGJ", 'M', 10)});
    const bool sync = db.syncWrites();
    db.setSyncWrites(false);
    Rng rng(kRngStart + 1);
    constexpr std::uint32_t kElements = 3000;
    // Both lists are indexed by element and carry over from row to row: the count of movements so
    // far, and the quantity on hand.
    std::vector<std::uint32_t> items(kElements, 0);
    std::vector<double> stock(kElements, 0);
    dbase::Table t(db, kMovementFile);
    t.open();
    for (std::uint32_t i = 0; i < rows; ++i) {
        // Popular elements move far more often.
        const double u = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
        // The same squaring as in skewed(): the first 30 of the 3000 elements get about a tenth of
        // all movements.
        const std::uint32_t e = static_cast<std::uint32_t>(u * u * kElements) % kElements;
        // Stock below 5 forces a receipt; otherwise four movements in ten are receipts.
        const bool receipt = stock[e] < 5 || below(rng, 10) < 4;
        // An issue takes from 1 up to the whole stock, so stock never goes negative. It also needs
        // stock of at least 1, or below() would divide by zero; the receipt rule above guarantees
        // 5.
        const double qty =
            receipt ? 1 + below(rng, 50) : 1 + below(rng, static_cast<std::uint32_t>(stock[e]));
        t.insert();
        t.setString("MEGN", elementName(e));
        t.setInt("TTSZ", ++items[e]);
        // Spreads the rows evenly over the ten years, so dates never go back from one record to
        // the next. The product is formed in 64 bits because i * 3653 passes the 32-bit range at
        // about 1.18 million rows.
        t.setString("DAT", dateText(static_cast<int>(std::uint64_t(i) * kTenYears / rows)));
        t.setFloat("KESZLE", stock[e]);
        // Updated between the two stock fields, so that in each row KESZLE + BEVET - KIVET equals
        // KESZL.
        stock[e] += receipt ? qty : -qty;
        if (receipt) {
            t.setString("SZALL", supplierName(rng)); // the engine cuts it to the width
            char biz[16];
            // The number is that of the row, so it skips the issues. Even ten digits fit: 3 + 10
            // characters and the closing zero take 14 of the 16 bytes.
            std::snprintf(biz, sizeof biz, "BE-%07u", i + 1);
            t.setString("BIZ", biz);
            t.setFloat("BEVET", qty);
            t.setFloat("KIVET", 0);
            t.setFloat("EGYSAR", 500 + below(rng, 2000) * 25);
        } else {
            t.setFloat("BEVET", 0);
            t.setFloat("KIVET", qty);
            t.setString("KIVOK", any(rng, kIssueReasons));
        }
        t.setFloat("KESZL", stock[e]);
        // One row in 100 is marked, receipt or issue alike; its quantity still counts in the
        // running stock.
        t.setBool("STORNO", below(rng, 100) == 0);
        if (below(rng, 50) == 0) t.setMemo("MEGJ", "Átvette: " + personName(rng) + "\r\n" + any(rng, kNotes));
        t.post();
        // Testing deleteEvery first avoids a remainder by zero. With 10, rows 10, 20, 30 and so on
        // are removed right after their post; their quantities stay in the running stock. The pack
        // benchmark expects exactly rows / deleteEvery removals.
        if (deleteEvery && (i + 1) % deleteEvery == 0) t.remove();
    }
    t.close();
    db.setSyncWrites(sync);
}

} // namespace bench
