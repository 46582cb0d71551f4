// The members of the category statistics, as data. The texts are the program's own, oddities
// included. The chart key table is the one place where a chart key caption is written: the
// category-distribution forms and the chart forms both read it.
#include "statistics/category_members.h"

#include "statistics/category_names.h"
#include "ui/form_host.h"

namespace statistics {

namespace {

namespace wording {
const CategoryWording Date{
    " Dátumkategóriák megadása:", "Megadott dátum kategóriák szerinti statisztika elkészítése !",
    "Nincs megadva dátum kategória !!!", "A dátum kategória alsó és felső értékét is meg kell adni !!!",
    "A dátum kategória alsó értéke nem lehet nagyobb mint a felső érték !!!"};
const CategoryWording Price{
    " Árkategóriák megadása:", "Megadott árkategóriák szerinti statisztika elkészítése !",
    "Nincs megadva árkategória !!!", "Az árkategória alsó és felső értékét is meg kell adni !!!",
    "Az árkategória alsó értéke nem lehet nagyobb mint a felső érték !!!"};
const CategoryWording Value{
    " Érték kategóriák megadása:", "Megadott érték kategóriák szerinti statisztika elkészítése !",
    "Nincs megadva érték kategória !!!", "Az érték kategória alsó és felső értékét is meg kell adni !!!",
    "Az érték kategória alsó értéke nem lehet nagyobb mint a felső érték !!!"};
} // namespace wording

const char* const kDateHint = "Dupla click: Dátumkategória az egészhez viszonyítva|Dupla click: "
                              "Dátumkategória az egészhez viszonyítva !";
const char* const kPriceHint =
    "Dupla click: Árkategória az egészhez viszonyítva|Dupla click: Árkategória az egészhez viszonyítva !";
const char* const kValueHint = "Dupla click: Érték kategória az egészhez viszonyítva|Dupla click: Érték "
                               "kategória az egészhez viszonyítva !";

// The grid of a device or software result: the label column, the count and the three sums.
std::vector<StatColumn> assetColumns(const char* labelTitle) {
    return {{"CARA", labelTitle, 340, false},
            {"NUMA", "Tárolva", 65, true},
            {"NUMB", "Besz.-i ár", 90, true},
            {"NUMC", "Akt. érték", 90, true},
            {"NUMD", "Számv.-i érték", 90, true}};
}

const std::vector<const char*> kAssetSums = {"BAR", "AKTERT", "SZERT"};

} // namespace

// clang-format off
const std::vector<ChartKeyDef>& chartKeys() {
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
    };
    return keys;
}

const std::vector<CategoryDefinitionFormDef>& categoryDefinitionMembers() {
    static const std::vector<CategoryDefinitionFormDef> members = {
        {names::DevicePurchaseDateRanges, names::DevicePurchaseDateResult, BoundKind::Date, &wording::Date, "Hardver", "BESZDAT", kAssetSums},
        {names::DeviceInUseDateRanges, names::DeviceInUseDateResult, BoundKind::Date, &wording::Date, "Hardver", "HVETDAT", kAssetSums},
        {names::DeviceValueDateRanges, names::DeviceValueDateResult, BoundKind::Date, &wording::Date, "Hardver", "AKTERTD", kAssetSums},
        {names::DevicePriceRanges, names::DevicePriceResult, BoundKind::Number, &wording::Price, "Hardver", "BAR", kAssetSums},
        {names::DeviceValueRanges, names::DeviceValueResult, BoundKind::Number, &wording::Value, "Hardver", "AKTERT", kAssetSums},
        {names::DeviceBookValueRanges, names::DeviceBookValueResult, BoundKind::Number, &wording::Value, "Hardver", "SZERT", kAssetSums},
    };
    return members;
}

const std::vector<CategoryDistributionFormDef>& categoryDistributionMembers() {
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
    };
    return members;
}

const std::vector<DistributionChartFormDef>& distributionChartMembers() {
    static const std::vector<DistributionChartFormDef> members = {
        {names::CategoryChart,
         {{"Button1", "Előfordulás", "Előfordulás szerint !", "NUMA", "Előfordulás"},
          {"Button2", "Besz.-i Ár", "Beszerzési ár szerint !", "NUMB", "Beszerzési ár"},
          {"Button3", "Akt. érték", "Aktuális érték szerint !", "NUMC", "Aktuális érték"},
          {"Button4", "Számv.-i érték", "Számviteli érték szerint !", "NUMD", "Számviteli érték"}},
         false, ui::ChartView::BarMarks::Label},
    };
    return members;
}
// clang-format on

void createCategoryForms(ui::FormHost& host) {
    for (const DistributionChartFormDef& def : distributionChartMembers())
        host.create<DistributionChartForm>(QString::fromLatin1(def.form), def, host);
    for (const CategoryDistributionFormDef& def : categoryDistributionMembers())
        host.create<CategoryDistributionForm>(QString::fromLatin1(def.form), def, host);
    for (const CategoryDefinitionFormDef& def : categoryDefinitionMembers())
        host.create<CategoryDefinitionForm>(QString::fromLatin1(def.form), def, host);
}

} // namespace statistics
