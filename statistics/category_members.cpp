// The members of the category statistics, as data. The texts are the program's own, oddities
// included. The chart key table is the one place where a chart key caption is written: the
// category-distribution forms and the chart forms both read it.
#include "statistics/category_members.h"

#include "statistics/category_names.h"
#include "ui/form_host.h"

namespace statistics {

namespace {

namespace wording {
// The texts fill CategoryWording by position: caption, hint, nothing entered, bound missing, lower
// above upper. All are plain char pointers, so two swapped texts still compile and only show the
// wrong message. The sixth text is left out and stays nullptr. Device, software and invoice date
// members all point to this one object, so a change here shows on each of them.
const CategoryWording Date{
    " Dátumkategóriák megadása:", "Megadott dátum kategóriák szerinti statisztika elkészítése !",
    "Nincs megadva dátum kategória !!!", "A dátum kategória alsó és felső értékét is meg kell adni !!!",
    "A dátum kategória alsó értéke nem lehet nagyobb mint a felső érték !!!"};
// Shared by the three members whose category field is BAR, one each over Hardver, Szoftver and
// Hardver_elem, so the texts must suit a device, a software and an element alike.
const CategoryWording Price{
    " Árkategóriák megadása:", "Megadott árkategóriák szerinti statisztika elkészítése !",
    "Nincs megadva árkategória !!!", "Az árkategória alsó és felső értékét is meg kell adni !!!",
    "Az árkategória alsó értéke nem lehet nagyobb mint a felső érték !!!"};
// Serves both AKTERT and SZERT, for devices and for software. The texts therefore say only "érték"
// and leave it to the result form's caption to tell which value is meant.
const CategoryWording Value{
    " Érték kategóriák megadása:", "Megadott érték kategóriák szerinti statisztika elkészítése !",
    "Nincs megadva érték kategória !!!", "Az érték kategória alsó és felső értékét is meg kell adni !!!",
    "Az érték kategória alsó értéke nem lehet nagyobb mint a felső érték !!!"};
const CategoryWording Stock{
    " Készlet kategóriák megadása:", "Megadott készlet kategóriák szerinti statisztika elkészítése !",
    "Nincs megadva készlet kategória !!!", "A készlet kategória alsó és felső értékét is meg kell adni !!!",
    "A készlet kategória alsó értéke nem lehet nagyobb mint a felső érték !!!"};
// Only the caption differs from Value; the other four texts are the same. A message reworded in
// one has to be reworded in the other if the two are to stay alike.
const CategoryWording StockValue{
    " Készlet érték kategóriák megadása:", "Megadott érték kategóriák szerinti statisztika elkészítése !",
    "Nincs megadva érték kategória !!!", "Az érték kategória alsó és felső értékét is meg kell adni !!!",
    "Az érték kategória alsó értéke nem lehet nagyobb mint a felső érték !!!"};
// Used with BoundKind::Number, so the "lower above upper" message follows the numeric order: 9 to
// 10 is accepted, although as text "9" would come after "10".
const CategoryWording ItemNumber{
    " Rakt.-i tét. sz. kategóriák megadása:",
    "Megadott tételszám kategóriák szerinti statisztika elkészítése !",
    "Nincs megadva tétel szám kategória !!!",
    "A tétel szám kategória alsó és felső értékét is meg kell adni !!!",
    "A tétel szám kategória alsó értéke nem lehet nagyobb mint a felső érték !!!"};
// The first five texts equal those of Date. The object is separate because of the sixth,
// digitsOnly, which the repair kinds need for a bound with a blank between its digits; Date leaves
// it null.
const CategoryWording RepairDate{" Dátumkategóriák megadása:",
                                 "Megadott dátum kategóriák szerinti statisztika elkészítése !",
                                 "Nincs megadva dátum kategória !!!",
                                 "A dátum kategória alsó és felső értékét is meg kell adni !!!",
                                 "A dátum kategória alsó értéke nem lehet nagyobb mint a felső érték !!!",
                                 "A dátum kategória csak numerikus karaktereket tartalmazhat (0 - 9) !!!"};
// The second wording with a digitsOnly text. A repair member must point to one that has it: any of
// the other wordings would leave a null pointer where the message for a gap between the digits is
// expected.
const CategoryWording Days{" Kategóriák megadása:",
                           "Megadott kategóriák szerinti statisztika elkészítése !",
                           "Nincs megadva kategória !!!",
                           "A kategória alsó és felső értékét is meg kell adni !!!",
                           "A kategória alsó értéke nem lehet nagyobb mint a felső érték !!!",
                           "A kategória csak numerikus karaktereket tartalmazhat (0 - 9) !!!"};
// One wording for the net, VAT and gross amounts (SUMNETT, SUMAFA, SUMBR); the texts do not say
// which amount is being categorised.
const CategoryWording Amount{
    " Összegkategóriák megadása:", "Megadott összegkategóriák szerinti statisztika elkészítése !",
    "Nincs megadva összeg kategória !!!", "Az összeg kategória alsó és felso értékét is meg kell adni !!!",
    "Az összeg kategória alsó értéke nem lehet nagyobb mint a felso érték !!!"};
} // namespace wording

// A grid hint is one string with the short text before the "|" and the long one behind it.
// Neighbouring literals are joined without anything between them, so the blank that ends a piece
// is part of the sentence: without it "click:" and "Dátumkategória" would run together.
const char* const kDateHint = "Dupla click: Dátumkategória az egészhez viszonyítva|Dupla click: "
                              "Dátumkategória az egészhez viszonyítva !";
const char* const kPriceHint =
    "Dupla click: Árkategória az egészhez viszonyítva|Dupla click: Árkategória az egészhez viszonyítva !";
const char* const kValueHint = "Dupla click: Érték kategória az egészhez viszonyítva|Dupla click: Érték "
                               "kategória az egészhez viszonyítva !";
const char* const kStockHint = "Dupla click: Készlet kategória az egészhez viszonyítva|Dupla click: Készlet "
                               "kategória az egészhez viszonyítva !";
// Three pieces make one string here, and the "|" stands inside the first. When the text is
// rewrapped, the blank after the second "Készlet" must survive.
const char* const kStockValueHint =
    "Dupla click: Készlet érték kategória az egészhez viszonyítva|Dupla click: Készlet "
    "érték kategória az egészhez viszonyítva !";
const char* const kItemHint = "Dupla click: Tételszám kategória az egészhez viszonyítva|Dupla click: "
                              "Tételszám kategória az egészhez viszonyítva !";

// The grid of a device or software result: the label column, the count and the three sums.
std::vector<StatColumn> assetColumns(const char* labelTitle) {
    // The order is a contract. CategoryDistributionForm takes column 0 as the label and adds
    // column i + 1 into totals_[i], so the count must come second, and NUMB, NUMC and NUMD must
    // follow the order of kAssetSums. A title moved without its field would head the wrong sums.
    // The widths add up to 340 + 65 + 3 * 90 = 675, within the default form width of 700.
    return {{"CARA", labelTitle, 340, false},
            {"NUMA", "Tárolva", 65, true},
            {"NUMB", "Besz.-i ár", 90, true},
            {"NUMC", "Akt. érték", 90, true},
            {"NUMD", "Számv.-i érték", 90, true}};
}

// These are field names of the register, not of the scratch table: BAR ends up under NUMB, AKTERT
// under NUMC, SZERT under NUMD. CategoryRow holds three sums, so a list may not grow past three
// without widening that array. The vector is built at program start and copied into the members on
// their first use, so categoryDefinitionMembers must not be called from the initialisation of
// another file's globals.
const std::vector<const char*> kAssetSums = {"BAR", "AKTERT", "SZERT"};

// The grid of an element result: the label column, the count, the stock and the stock value.
std::vector<StatColumn> elementColumns(const char* labelTitle) {
    // One measure fewer than for devices, so there is no NUMD column. FormShow stops at the number
    // of columns less one, here 3, and the fourth total stays 0. The widths come to 327 + 65 + 2 *
    // 90 = 572.
    return {{"CARA", labelTitle, 327, false},
            {"NUMA", "Tárolva", 65, true},
            {"NUMB", "Akt. készl.", 90, true},
            {"NUMC", "Készl. érték", 90, true}};
}

// AKTK belongs to NUMB and KERT to NUMC. With two measures the third sum of a CategoryRow has no
// meaning, and appendCategoryRow leaves its column blank when it is told that there are two.
const std::vector<const char*> kElementSums = {"AKTK", "KERT"};

// The grid of an invoice result: the label column, the count, the net, VAT and gross sums.
std::vector<StatColumn> invoiceColumns(const char* labelTitle) {
    // These fields belong to the other scratch table, so a member with these columns must also
    // name Scratch::StatTmp; with Tmp the form would look for SZOV in a table whose label column
    // is CARA. BAR here is a column of the scratch table holding the net sum, and has nothing to
    // do with the BAR field of the device, software and element registers.
    return {{"SZOV", labelTitle, 250, false},
            {"TAR", "Tárolva", 70, true},
            {"BAR", "Nettó összesen", 95, true},
            {"AR", "ÁFA összesen", 95, true},
            {"ERT", "Bruttó összesen", 95, true}};
}

// The order decides the column: SUMNETT goes to BAR, SUMAFA to AR and SUMBR to ERT. The grid
// titles, the pie titles of invoiceResult and the buttons of the invoice chart rely on the same
// assignment, so a change of order has to be made in all of them.
const std::vector<const char*> kInvoiceSums = {"SUMNETT", "SUMAFA", "SUMBR"};

// A repair result form: the label column and the three counts; no share, no chart.
CategoryDistributionFormDef repairResult(const char* form, const char* caption, const char* labelTitle,
                                         RepairScan scan) {
    // The null pointers are deliberate. A null gridHint is tested before it is used, and the share
    // texts are not read, because a repair member's double click is not connected and
    // DBGrid1DblClick returns at once. The counts start at NUMB, and these four fields are also
    // the ones the constructor gives the empty table; a column added here has to be added there as
    // well.
    CategoryDistributionFormDef d{form,
                                  caption,
                                  "Tárolt javítás / karbantartás adatrekordok száma",
                                  {{"CARA", labelTitle, 300, false},
                                   {"NUMB", "Javítások száma", 110, true},
                                   {"NUMC", "Karbantart.-ok száma", 130, true},
                                   {"NUMD", "Terv. karb.-ok száma", 130, true}},
                                  nullptr,
                                  Scratch::Tmp,
                                  nullptr,
                                  nullptr,
                                  nullptr};
    d.size = QSize(700, 300);
    // This is what makes the member a repair member. With None left in place, FormShow would only
    // add up the zero rows of the definition form instead of counting the log, and the double
    // click would be connected although the share texts are null.
    d.repairScan = scan;
    return d;
}
// Narrower than the default 700, and still enough for the invoice columns: 250 + 70 + 3 * 95 =
// 605.
const QSize kInvoiceSize(640, 300);

// An invoice result form of a kind: date or amount.
CategoryDistributionFormDef invoiceResult(const char* form, const char* caption, bool date) {
    // The flag chooses texts only; which field the categories are made of is set in the definition
    // member that opens the form. wholeCaption is null because only the single share reads it, and
    // the true behind the titles sends the double click to the four-measure form instead. The
    // empty braces hold the place of titles so that the two fields behind it can be given by
    // position.
    CategoryDistributionFormDef d{form,
                                  caption,
                                  date ? "Dátumkategóriák szerint tárolt számlák száma"
                                       : "Összegkategóriák szerint tárolt számlák száma",
                                  invoiceColumns(date ? "Dátumkategória" : "Összegkategória"),
                                  date ? "Dupla click: Dátumkategória az egészhez viszonyítva|Dupla click: "
                                         "Dátumkategória az egészhez viszonyítva !"
                                       : "Dupla click: Összegkategória az egészhez viszonyítva|Dupla click: "
                                         "Összegkategória az egészhez viszonyítva !",
                                  Scratch::StatTmp,
                                  date ? "Dátum kategória:" : "Összeg kategória:",
                                  date ? "Dátum kat." : "Összeg kat.",
                                  nullptr,
                                  {},
                                  true,
                                  kInvoiceSize};
    // The titles are assigned afterwards because a conditional expression cannot choose between
    // two braced lists. titles[i] goes with totals_[i] and column i + 1: 0 is the count, 1 the net
    // sum, 2 the VAT and 3 the gross. The four-measure form is given all four, so none may be left
    // out.
    if (date)
        d.titles = {"Dátum kategória szerinti megoszlás /Előfordulás/",
                    "Dátum kategória szerinti megoszlás /Nettó összesen/",
                    "Dátum kategória szerinti megoszlás /Áfa összesen/",
                    "Dátum kategória szerinti megoszlás /Bruttó összesen/"};
    else
        d.titles = {"Összeg kategória szerinti megoszlás /Előfordulás/",
                    "Összeg kategória szerinti megoszlás /Nettó összesen/",
                    "Összeg kategória szerinti megoszlás /Áfa összesen/",
                    "Összeg kategória szerinti megoszlás /Bruttó összesen/"};
    return d;
}

} // namespace

// clang-format off
const std::vector<ChartKeyDef>& chartKeys() {
    // Each row ties one result form to the chart it opens. A result form finds its row by its own
    // name, through chartKeyOf, and gets a "Diagram" button only if there is one; the repair
    // results have none. Titles and suffixes cannot identify a row, as the three device date rows
    // share both. Nor can the key be derived from the result form's caption: one says
    // "értékkategóriák" where the other says "érték kategóriák".
    static const std::vector<ChartKeyDef> keys = {
        {"Hardver adatok megoszlása /Beszerzés dátuma szerint/ - Diagram:", names::CategoryChart,
         names::DevicePurchaseDateResult, "Dátum kategória szerinti megoszlás", ". Dát. kat."},
        {"Hardver adatok megoszlása /Haszn. vétel dátuma szerint/ - Diagram:", names::CategoryChart,
         names::DeviceInUseDateResult, "Dátum kategória szerinti megoszlás", ". Dát. kat."},
        {"Hardver adatok megoszlása /Akt. ért. számítás dátuma szerint/ - Diagram:", names::CategoryChart,
         names::DeviceValueDateResult, "Dátum kategória szerinti megoszlás", ". Dát. kat."},
        {"Hardver adatok megoszlása /Beszerzési árkategóriák szerint/ - Diagram:", names::CategoryChart,
         names::DevicePriceResult, "Beszerzési ár árkategória szerinti megoszlás", ". b.-i árkat."},
        {"Hardver adatok megoszlása /Aktuális érték értékkategóriák szerint/ - Diagram:", names::CategoryChart,
         names::DeviceValueResult, "Aktuális érték értékkategória szerinti megoszlás", ". Akt. ért. kat."},
        {"Hardver adatok megoszlása /Számviteli érték értékkategóriák szerint/ - Diagram:", names::CategoryChart,
         names::DeviceBookValueResult, "Számviteli érték értékkategória szerinti megoszlás", ". Számv. ért. kat."},
        {"Szoftver adatok megoszlása /Beszerzés dátuma szerint/ - Diagram:", names::CategoryChart,
         names::SoftwarePurchaseDateResult, "Dátum kategória szerinti megoszlás", ". Dát. kat."},
        {"Szoftver adatok megoszlása /Beszerzési árkategóriák szerint/ - Diagram:", names::CategoryChart,
         names::SoftwarePriceResult, "Beszerzési ár árkategória szerinti megoszlás", ". b.-i árkat."},
        {"Szoftver adatok megoszlása /Haszn. vétel dátuma szerint/ - Diagram:", names::CategoryChart,
         names::SoftwareInUseDateResult, "Dátum kategória szerinti megoszlás", ". Dát. kat."},
        {"Szoftver adatok megoszlása /Aktuális érték értékkategóriák szerint/ - Diagram:", names::CategoryChart,
         names::SoftwareValueResult, "Aktuális érték értékkategória szerinti megoszlás", ". Akt. ért. kat."},
        {"Szoftver adatok megoszlása /Számviteli érték értékkategóriák szerint/ - Diagram:", names::CategoryChart,
         names::SoftwareBookValueResult, "Számviteli érték értékkategória szerinti megoszlás", ". Számv. ért. kat."},
        {"Hardver elem adatok megoszlása /Beszerzési árkategóriák szerint/ - Diagram:", names::ElementCategoryChart,
         names::ElementPriceResult, "Beszerzési ár árkategória szerinti megoszlás", ". b.-i árkat."},
        {"Hardver elem adatok megoszlása /Aktuális készlet kategóriák szerint/ - Diagram:", names::ElementCategoryChart,
         names::ElementStockResult, "Aktuális készlet kategória szerinti megoszlás", ". akt. k. kat."},
        {"Hardver elem adatok megoszlása /Készlet érték kategóriák szerint/ - Diagram:", names::ElementCategoryChart,
         names::ElementStockValueResult, "Készlet érték kategória szerinti megoszlás", ". k. é. kat."},
        {"Hardver elem adatok megoszlása /Ut. rakt.-i tét. sz. kategóriák szerint/ - Diagram:", names::ElementCategoryChart,
         names::ElementItemResult, "Utolsó raktári tételszám kategória szerinti megoszlás", ". R.-i t. sz. k."},
        // The invoice-date caller writes its key with a blank behind it; the invoice chart trims.
        {"Számla adatok megoszlása /dátum kategóriák szerint/ - Diagram: ", names::InvoiceCategoryChart,
         names::InvoiceDateResult, "Számla kelte dátum kategória szerinti megoszlás", ". dátum kat."},
        {"Számla adatok megoszlása /dátum kategóriák szerint-TK/ - Diagram:", names::InvoiceCategoryChart,
         names::InvoiceFulfilmentResult, "Teljesítés kelte dátum kategória szerinti megoszlás", ". dátum kat."},
        {"Számla adatok megoszlása /dátum kategóriák szerint-FHI/ - Diagram:", names::InvoiceCategoryChart,
         names::InvoiceDeadlineResult, "Fizetési határido dátum kategória szerinti megoszlás", ". dátum kat.",
         "Fizetési határidő dátum kategória szerinti megoszlás /Előfordulás/"},
        {"Számla adatok megoszlása /összeg kategóriák szerint-NVÖ/ - Diagram:", names::InvoiceCategoryChart,
         names::InvoiceNetResult, "Nettó végösszeg kategória szerinti megoszlás", ". össz. kat.",
         "Nettó végösszeg összegkategória szerinti megoszlás /Előfordulás/", ". összeg kat."},
        {"Számla adatok megoszlása /összeg kategóriák szerint-ÁVÖ/ - Diagram:", names::InvoiceCategoryChart,
         names::InvoiceVatResult, "Áfa végösszeg kategória szerinti megoszlás", ". össz. kat.",
         "Áfa végösszeg összegkategória szerinti megoszlás /Előfordulás/", ". összeg kat."},
        {"Számla adatok megoszlása /összeg kategóriák szerint-BVÖ/ - Diagram:", names::InvoiceCategoryChart,
         names::InvoiceGrossResult, "Bruttó végösszeg kategória szerinti megoszlás", ". össz. kat.",
         "Bruttó végösszeg összegkategória szerinti megoszlás /Előfordulás/", ". összeg kat."},
    };
    // The table is built on the first call and kept until the program ends. It is const and does
    // not grow, so a pointer to one of its rows stays valid after the call.
    return keys;
}

const std::vector<CategoryDefinitionFormDef>& categoryDefinitionMembers() {
    // Fields go by position: definition form, result form, kind, wording, register file, category
    // field, sums, scratch table. The kind must fit the field. Date bounds are compared as text,
    // which works because year, month and day stand in that order at a fixed width: "2020.01.31"
    // comes before "2020.02.01". Amounts need a numeric kind, as text would put "1000" before
    // "999". The category field need not be among the sums: RTTSZ only selects the records, while
    // AKTK and KERT are added up.
    static const std::vector<CategoryDefinitionFormDef> members = {
        {names::DevicePurchaseDateRanges, names::DevicePurchaseDateResult, BoundKind::Date, &wording::Date, "Hardver", "BESZDAT", kAssetSums},
        {names::DeviceInUseDateRanges, names::DeviceInUseDateResult, BoundKind::Date, &wording::Date, "Hardver", "HVETDAT", kAssetSums},
        {names::DeviceValueDateRanges, names::DeviceValueDateResult, BoundKind::Date, &wording::Date, "Hardver", "AKTERTD", kAssetSums},
        {names::DevicePriceRanges, names::DevicePriceResult, BoundKind::Number, &wording::Price, "Hardver", "BAR", kAssetSums},
        {names::DeviceValueRanges, names::DeviceValueResult, BoundKind::Number, &wording::Value, "Hardver", "AKTERT", kAssetSums},
        {names::DeviceBookValueRanges, names::DeviceBookValueResult, BoundKind::Number, &wording::Value, "Hardver", "SZERT", kAssetSums},
        {names::SoftwarePurchaseDateRanges, names::SoftwarePurchaseDateResult, BoundKind::Date, &wording::Date, "Szoftver", "BESZDAT", kAssetSums},
        {names::SoftwarePriceRanges, names::SoftwarePriceResult, BoundKind::Number, &wording::Price, "Szoftver", "BAR", kAssetSums},
        {names::SoftwareInUseDateRanges, names::SoftwareInUseDateResult, BoundKind::Date, &wording::Date, "Szoftver", "HVETDAT", kAssetSums},
        {names::SoftwareValueRanges, names::SoftwareValueResult, BoundKind::Number, &wording::Value, "Szoftver", "AKTERT", kAssetSums},
        {names::SoftwareBookValueRanges, names::SoftwareBookValueResult, BoundKind::Number, &wording::Value, "Szoftver", "SZERT", kAssetSums},
        {names::ElementPriceRanges, names::ElementPriceResult, BoundKind::Number, &wording::Price, "Hardver_elem", "BAR", kElementSums},
        {names::ElementStockRanges, names::ElementStockResult, BoundKind::Number, &wording::Stock, "Hardver_elem", "AKTK", kElementSums},
        {names::ElementStockValueRanges, names::ElementStockValueResult, BoundKind::Number, &wording::StockValue, "Hardver_elem", "KERT", kElementSums},
        {names::ElementItemRanges, names::ElementItemResult, BoundKind::Number, &wording::ItemNumber, "Hardver_elem", "RTTSZ", kElementSums},
        {names::InvoiceDateRanges, names::InvoiceDateResult, BoundKind::Date, &wording::Date, "Szamla", "SZLAKELET", kInvoiceSums, Scratch::StatTmp},
        {names::InvoiceFulfilmentRanges, names::InvoiceFulfilmentResult, BoundKind::Date, &wording::Date, "Szamla", "TKELET", kInvoiceSums, Scratch::StatTmp},
        {names::InvoiceDeadlineRanges, names::InvoiceDeadlineResult, BoundKind::Date, &wording::Date, "Szamla", "FIZHI", kInvoiceSums, Scratch::StatTmp},
        {names::InvoiceNetRanges, names::InvoiceNetResult, BoundKind::Amount, &wording::Amount, "Szamla", "SUMNETT", kInvoiceSums, Scratch::StatTmp},
        {names::InvoiceVatRanges, names::InvoiceVatResult, BoundKind::Amount, &wording::Amount, "Szamla", "SUMAFA", kInvoiceSums, Scratch::StatTmp},
        {names::InvoiceGrossRanges, names::InvoiceGrossResult, BoundKind::Amount, &wording::Amount, "Szamla", "SUMBR", kInvoiceSums, Scratch::StatTmp},
        // The repair chains run no query: the result form counts.
        {names::RepairDateRanges, names::RepairDateResult, BoundKind::RepairDate, &wording::RepairDate, nullptr, "DAT", {}},
        {names::RepairDaysRanges, names::RepairDaysResult, BoundKind::Days, &wording::Days, nullptr, "TVIZSGSZ", {}},
    };
    // A member and its result form each name their scratch table, and the two must agree: the
    // definition form writes into its own and the result form reads its own. A member that leaves
    // the last field out gets Tmp, which is why each invoice row names StatTmp. The repair rows
    // have no file and no sums because no statement is run for them.
    return members;
}

const std::vector<CategoryDistributionFormDef>& categoryDistributionMembers() {
    // A device, software or element row gives one pie title. It fills titles[0] and leaves the
    // other three null, which is enough because the single share reads only the first. The fields
    // left out take their defaults: no four measures, 700 by 300, no repair scan. For a category
    // with 12 of 48 records, the share form gets the heading, the category's label, 12 and 48,
    // then the caption of the whole, the slice label and the title.
    static const std::vector<CategoryDistributionFormDef> members = {
        {names::DevicePurchaseDateResult, "Hardver adatok megoszlása /Beszerzés dátuma szerint/:",
         "Dátumkategóriák sz. tárolt HW eszközök száma", assetColumns("Beszerzés dátuma - dátumkategória"), kDateHint,
         Scratch::Tmp, "Beszerzés dátuma:", "Besz. dátuma", "Össz. b.-i dátum (egész):",
         {"Beszerzés dátuma szerinti megoszlás"}},
        {names::DeviceInUseDateResult, "Hardver adatok megoszlása /Haszn. vétel dátuma szerint/:",
         "Dátumkategóriák sz. tárolt HW eszközök száma", assetColumns("Használatba vétel dátuma - dátumkategória"), kDateHint,
         Scratch::Tmp, "H.-ba vétel dátuma:", "H. vét. dát.", "Össz. h. v. dát. (egész):",
         {"Használatba vétel dátuma szerinti megoszlás"}},
        {names::DeviceValueDateResult, "Hardver adatok megoszlása /Aktuális érték számítás dátuma szerint/:",
         "Dátumkategóriák sz. tárolt HW eszközök száma", assetColumns("Aktuális érték számítás dátuma - dátumkategória"), kDateHint,
         Scratch::Tmp, "Akt. ért. sz. dátuma:", "Akt. ért. sz. d.", "Össz. a. ért. sz. d. (egész):",
         {"Aktuális érték számítás dátuma szerinti megoszlás"}},
        {names::DevicePriceResult, "Hardver adatok megoszlása /Beszerzési árkategóriák szerint/:",
         "Árkategóriák sz. tárolt HW eszközök száma", assetColumns("Beszerzési ár - árkategória"), kPriceHint,
         Scratch::Tmp, "Besz.-i ár kat.:", "Besz.-i ár árkat.", "Össz. besz.-i ár (egész):",
         {"Beszerzési ár árkategória szerinti megoszlás"}},
        {names::DeviceValueResult, "Hardver adatok megoszlása /Aktuális érték kategóriák szerint/:",
         "Érték kategóriák sz. tárolt HW eszközök száma", assetColumns("Aktuális érték - érték kategória"), kValueHint,
         Scratch::Tmp, "Akt. ért. kat.:", "Akt. ért. kat.", "Össz. akt. ért. (egész):",
         {"Aktuális érték értékkategória szerinti megoszlás"}},
        {names::DeviceBookValueResult, "Hardver adatok megoszlása /Számviteli érték kategóriák szerint/:",
         "Érték kategóriák sz. tárolt HW eszközök száma", assetColumns("Számviteli érték - érték kategória"), kValueHint,
         Scratch::Tmp, "Számv. ért. kat.:", "Számv. ért. kat.", "Össz. számv. ért. (egész):",
         {"Számviteli érték értékkategória szerinti megoszlás"}},
        {names::SoftwarePurchaseDateResult, "Szoftver adatok megoszlása /Beszerzés dátuma szerint/:",
         "Dátumkategóriák sz. tárolt szoftverek száma", assetColumns("Beszerzés dátuma - dátumkategória"), kDateHint,
         Scratch::Tmp, "Beszerzés dátuma:", "Besz. dátuma", "Össz. b.-i dátum (egész):",
         {"Beszerzés dátuma szerinti megoszlás"}},
        {names::SoftwarePriceResult, "Szoftver adatok megoszlása /Beszerzési árkategóriák szerint/:",
         "Árkategóriák sz. tárolt szoftverek száma", assetColumns("Beszerzési ár - árkategória"), kPriceHint,
         Scratch::Tmp, "Besz.-i ár kat.:", "Besz.-i ár árkat.", "Össz. besz.-i ár (egész):",
         {"Beszerzési ár árkategória szerinti megoszlás"}},
        {names::SoftwareInUseDateResult, "Szoftver adatok megoszlása /Haszn. vétel dátuma szerint/:",
         "Dátumkategóriák sz. tárolt szoftverek száma", assetColumns("Használatba vétel dátuma - dátumkategória"), kDateHint,
         Scratch::Tmp, "H.-ba vétel dátuma:", "H. vét. dát.", "Össz. h. v. dát. (egész):",
         {"Használatba vétel dátuma szerinti megoszlás"}},
        {names::SoftwareValueResult, "Szoftver adatok megoszlása /Aktuális érték kategóriák szerint/:",
         "Érték kategóriák sz. tárolt szoftverek száma", assetColumns("Aktuális érték - érték kategória"), kValueHint,
         Scratch::Tmp, "Akt. ért. kat.:", "Akt. ért. kat.", "Össz. akt. ért. (egész):",
         {"Aktuális érték értékkategória szerinti megoszlás"}},
        {names::SoftwareBookValueResult, "Szoftver adatok megoszlása /Számviteli érték kategóriák szerint/:",
         "Érték kategóriák sz. tárolt szoftverek száma", assetColumns("Számviteli érték - érték kategória"), kValueHint,
         Scratch::Tmp, "Számv. ért. kat.:", "Számv. ért. kat.", "Össz. számv. ért. (egész):",
         {"Számviteli érték értékkategória szerinti megoszlás"}},
        {names::ElementPriceResult, "Hardver elem adatok megoszlása /Beszerzési árkategóriák szerint/:",
         "Árkategóriák sz. tárolt HW elemek száma", elementColumns("Beszerzési ár - árkategória"), kPriceHint,
         Scratch::Tmp, "Besz.-i ár kat.:", "Besz.-i ár árkat.", "Össz. besz.-i ár (egész):",
         {"Beszerzési ár árkategória szerinti megoszlás"}},
        {names::ElementStockResult, "Hardver elem adatok megoszlása /Aktuális készlet kategóriák szerint/:",
         "Aktuális készlet kategóriák sz. tárolt HW elemek száma", elementColumns("Aktuális készlet - készlet kategória"),
         kStockHint, Scratch::Tmp, "Akt. készl. kat.:", "Akt. készl. kat.", "Össz. A. k. kat. (egész):",
         {"Aktuális készlet kategória szerinti megoszlás"}},
        {names::ElementStockValueResult, "Hardver elem adatok megoszlása /Készlet érték kategóriák szerint/:",
         "Készlet érték kategóriák sz. tárolt HW elemek száma", elementColumns("Készlet érték - érték kategória"),
         kStockValueHint, Scratch::Tmp, "Készl. ért. kat.:", "Készl. ért. kat.", "Össz. k. é. kat. (egész):",
         {"Készlet érték kategória szerinti megoszlás"}},
        {names::ElementItemResult, "Hardver elem adatok megoszlása /Utolsó raktári tételszám kategóriák szerint/:",
         "Utolsó rakt.-i tétel sz. kategóriák sz. tárolt HW elemek száma", elementColumns("Utolsó raktári tételszám kategória"),
         kItemHint, Scratch::Tmp, "Rakt.-i tét. sz. kat.:", "R.-i t. sz. k.", "Össz. r.-i t. sz. k. (egész):",
         {"Utolsó raktári tételszám kategória szerinti megoszlás"}},
        invoiceResult(names::InvoiceDateResult, " Számla adatok megoszlása /Számla kelte dátumkategóriák szerint/:", true),
        invoiceResult(names::InvoiceFulfilmentResult, " Számla adatok megoszlása /Teljesítés kelte dátumkategóriák szerint/:", true),
        invoiceResult(names::InvoiceDeadlineResult, " Számla adatok megoszlása /Fizetési határidő dátumkategóriák szerint/:", true),
        invoiceResult(names::InvoiceNetResult, " Számla adatok megoszlása /Nettó végösszegkategóriák szerint/:", false),
        invoiceResult(names::InvoiceVatResult, " Számla adatok megoszlása /Áfa végösszegkategóriák szerint/:", false),
        invoiceResult(names::InvoiceGrossResult, " Számla adatok megoszlása /Bruttó végösszegkategóriák szerint/:", false),
        repairResult(names::RepairDateResult,
                     "Javítás / karbantartás adatok megoszlása  /Javítás dátuma kategóriák szerint szerint/:",
                     "Javítás dátuma - dátumkategória", RepairScan::Date),
        repairResult(names::RepairDaysResult,
                     "Javítás / karbantartás adatok megoszlása  /További vizsgálat szükségessége szerint szerint/:",
                     "További vizsgálat szükséges [nap]", RepairScan::Days),
    };
    // The form name links the tables: it must equal the result name of a definition member and,
    // for a form with a chart, the result name in chartKeys. A name changed in one place only
    // leaves a definition form without its result or a result form without its button.
    return members;
}

const std::vector<DistributionChartFormDef>& distributionChartMembers() {
    // The fourth text of a button is a column of the scratch table that the calling result forms
    // show, so the button sets follow the column lists above: NUMA to NUMD for devices and
    // software, which share one chart form, NUMA to NUMC for elements, and the StatTmp columns for
    // invoices. A result form with other columns needs a chart form of its own.
    static const std::vector<DistributionChartFormDef> members = {
        {names::CategoryChart,
         {{"Button1", "Előfordulás", "Előfordulás szerint !", "NUMA", "Előfordulás"},
          {"Button2", "Besz.-i Ár", "Beszerzési ár szerint !", "NUMB", "Beszerzési ár"},
          {"Button3", "Akt. érték", "Aktuális érték szerint !", "NUMC", "Aktuális érték"},
          {"Button4", "Számv.-i érték", "Számviteli érték szerint !", "NUMD", "Számviteli érték"}},
         false, ui::ChartView::BarMarks::Label},
        {names::ElementCategoryChart,
         {{"Button1", "Előfordulás", "Előfordulás szerint !", "NUMA", "Előfordulás"},
          {"Button2", "Akt. készlet", "Aktuális készlet szerint !", "NUMB", "Aktuális készlet"},
          {"Button3", "Készl. érték", "Készlet érték szerint !", "NUMC", "Készlet érték"}},
         false, ui::ChartView::BarMarks::Label},
        // Left to right: the second button draws the net sums, the third the VAT sums.
        {names::InvoiceCategoryChart,
         {{"Button1", "Előfordulás", "Tárolt mennyiség szerint !", "TAR", "Előfordulás"},
          {"Button3", "Besz.-i ár", "Besz.-i ár szerint !", "BAR", "Nettó végösszeg", "Nettó összesen",
           "Nettó végösszeg szerint !", "Besz.-i Ár", "Besz.-i Ár szerint !"},
          {"Button2", "Ár", "Ár szerint !", "AR", "Áfa végösszeg", "Áfa összesen", "Áfa végösszeg szerint !", "Ár",
           "Ár szerint !"},
          {"Button4", "Érték", "Érték szerint !", "ERT", "Bruttó végösszeg", "Bruttó összesen",
           "Bruttó végösszeg szerint !", "Érték", "Érték szerint !"}},
         true, ui::ChartView::BarMarks::Value, " Számla adatok megoszlása /Dátumkategóriák szerint/ - Diagram:"},
    };
    // Every chart form named in chartKeys must have an entry here. Otherwise the "Diagram" button
    // still appears, since it depends on the key table alone, but BitBtn2Click finds no form and
    // returns without a word.
    return members;
}
// clang-format on

void createCategoryForms(ui::FormHost& host) {
    // The host is passed through std::ref because the forms keep a reference to it; it must
    // outlive them. Names are registered as Latin-1 here but looked up as UTF-8 in BitBtn2Click,
    // and the two agree only for plain ASCII, so a form name may not contain an accented letter.
    for (const DistributionChartFormDef& def : distributionChartMembers())
        host.createLater<DistributionChartForm>(QString::fromLatin1(def.form), def, std::ref(host));
    // A result form does not need its chart form while it is being built: the constructor asks the
    // key table only, and the chart is fetched from the host on the click.
    for (const CategoryDistributionFormDef& def : categoryDistributionMembers())
        host.createLater<CategoryDistributionForm>(QString::fromLatin1(def.form), def, std::ref(host));
    // The members of this list and of the one before pair up one to one, 23 each: 11 for devices
    // and software, 4 for elements, 6 for invoices and 2 for repairs. A new kind of category needs
    // a row in both, and one in chartKeys if it is to have a chart.
    for (const CategoryDefinitionFormDef& def : categoryDefinitionMembers())
        host.createLater<CategoryDefinitionForm>(QString::fromLatin1(def.form), def, std::ref(host));
}

} // namespace statistics
