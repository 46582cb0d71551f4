// The members of the summary family, as data: devices, elements, software, invoices and the repair
// log. Each row is a caption, its value label and the figure it shows; the presence rule of a
// member's numbers is given per row. The texts are the program's own, oddities included.
#include "statistics/summary_members.h"

#include "statistics/form_names.h"
#include "ui/form_host.h"

namespace statistics {

// clang-format off
const std::vector<SummaryDef>& summaryMembers() {
    using F = Figure;
    using P = Presence;
    // Built on the first call and kept for the rest of the run. Table and field names must match
    // the store catalogue: GYARTEV is an integer there and takes Smallest and Largest, while
    // BESZDAT, a text field marked as a date, takes Oldest and Newest. The fourth value of a row
    // is normally a field of the member's table, but RecordCount, AssocSmallest and AssocLargest
    // name another table there and Performer has nullptr. Label names must differ only within one
    // member: Label28 occurs in four of them. The software rows run out of label order (Label41,
    // Label64, Label37), so a row can't be found by counting.
    static const std::vector<SummaryDef> members = {
        {names::SummaryDevices, "Hardver eszközök összesített információi:", "tbl_Hardver", "Hardver eszközök száma összesen", {
            {"Eszközök típusainak száma:", "Label28", F::Distinct, "ESZKTIP", P::NonZero},
            {"Eszközök gyártóinak a száma:", "Label29", F::Distinct, "GYARTO", P::NonZero},
            {"Legrégebbi gyártási év:", "Label30", F::Smallest, "GYARTEV", P::NonZero},
            {"Legújabb gyártási év:", "Label31", F::Largest, "GYARTEV", P::NonZero},
            {"Legkorábbi beszerzési dátum:", "Label32", F::Oldest, "BESZDAT", P::NonZero},
            {"Legutolsó beszerzési dátum:", "Label33", F::Newest, "BESZDAT", P::NonZero},
            {"Eszközök szállítóinak száma:", "Label34", F::Distinct, "SZALL", P::NonZero},
            {"Legkisebb beszerzési ár:", "Label35", F::Smallest, "BAR", P::NonZero},
            {"Beszerzési ár átlaga:", "Label36", F::Average, "BAR", P::NonZero},
            {"Legnagyobb beszerzési ár:", "Label37", F::Largest, "BAR", P::NonZero},
            {"Legrégebbi használatba vételi dátum:", "Label38", F::Oldest, "HVETDAT", P::NonZero},
            {"Legújabb használatba vételi dátum:", "Label39", F::Newest, "HVETDAT", P::NonZero},
            {"Legkisebb tervezett használati élettartam:", "Label40", F::Smallest, "TERVEL", P::NonZero},
            {"Átlagos tervezett használati élettartam:", "Label41", F::Average, "TERVEL", P::NonZero},
            {"Legnagyobb tervezett használati élettartam:", "Label42", F::Largest, "TERVEL", P::NonZero},
            {"Legkisebb aktuális érték:", "Label43", F::Smallest, "AKTERT", P::NonZero},
            {"Átlagos aktuális érték:", "Label44", F::Average, "AKTERT", P::NonZero},
            {"Legnagyobb aktuális érték:", "Label45", F::Largest, "AKTERT", P::NonZero},
            {"Legkisebb számviteli érték:", "Label46", F::Smallest, "SZERT", P::NonZero},
            {"Átlagos számviteli érték:", "Label47", F::Average, "SZERT", P::NonZero},
            {"Legnagyobb számviteli érték:", "Label48", F::Largest, "SZERT", P::NonZero},
            {"Felhasználási helyek száma - Egység:", "Label49", F::Distinct, "FHE", P::NonZero},
            {"Felhasználási helyek száma - Iroda:", "Label50", F::Distinct, "FHI", P::NonZero},
            {"Eszközök száma, melyekhez fotó is lett tárolva:", "Label51", F::Photos, "FOTO", P::NonZero},
            {"Eszközök felhasználóinak a száma:", "Label52", F::RecordCount, "tbl_T_Felhaszn", P::NonZero},
         }, false, 0, "0"},
        {names::SummaryElements, "Hardver elemek összesített információi:", "tbl_Hardver_elem", "Hardver elemek száma összesen", {
            {"Elemek típusainak száma:", "Label28", F::Distinct, "ELEMTIP", P::NonZero},
            {"Elemek gyártóinak a száma:", "Label29", F::Distinct, "GYARTO", P::NonZero},
            {"Legrégebbi gyártási év:", "Label30", F::Smallest, "GYARTEV", P::NonZero},
            {"Legújabb gyártási év:", "Label31", F::Largest, "GYARTEV", P::NonZero},
            {"Legkisebb utolsó beszerzési ár:", "Label32", F::Smallest, "BAR", P::NonZero},
            {"Átlagos utolsó beszerzési ár:", "Label33", F::Average, "BAR", P::NonZero},
            {"Legnagyobb utolsó beszerzési ár:", "Label34", F::Largest, "BAR", P::NonZero},
            {"Legkisebb aktuális készlet:", "Label35", F::Smallest, "AKTK", P::NonZero},
            {"Átlagos aktuális készlet:", "Label36", F::Average, "AKTK", P::NonZero},
            {"Legnagyobb aktuális készlet:", "Label37", F::Largest, "AKTK", P::NonZero},
            {"Legkisebb aktuális készlet érték:", "Label38", F::Smallest, "KERT", P::NonZero},
            {"Átlagos aktuális készlet érték:", "Label39", F::Average, "KERT", P::NonZero},
            {"Legnagyobb aktuális készlet érték:", "Label40", F::Largest, "KERT", P::NonZero},
            {"Legkisebb utolsó raktári tétel szám:", "Label41", F::Smallest, "RTTSZ", P::NonZero},
            {"Átlagos utolsó raktári tétel szám::", "Label42", F::Average, "RTTSZ", P::NonZero},
            {"Legnagyobb utolsó raktári tétel szám:", "Label43", F::Largest, "RTTSZ", P::NonZero},
            {"Elemek száma, melyekhez fotó is lett tárolva:", "Label44", F::Photos, "FOTO", P::NonZero},
         }, false, 0, "0"},
        {names::SummarySoftware, "Szoftverek összesített információi:", "tbl_Szoftver", "Szoftverek száma összesen", {
            {"Szoftverek gyártóinak a száma:", "Label28", F::Distinct, "GYARTO", P::NonEmptyNonZero},
            {"Szoftverek típusainak a száma:", "Label29", F::Distinct, "SZTIP", P::NonEmptyNonZero},
            {"Szoftverek kiadásainak a száma:", "Label30", F::Distinct, "KIADAS", P::NonEmptyNonZero},
            {"Szoftver nyelvek száma:", "Label31", F::Distinct, "NYELV", P::NonEmptyNonZero},
            {"Teljes szoftverek száma:", "Label32", F::FlagTrue, "TPF", P::NonEmptyNonZero},
            {"Frissítés szoftverek száma:", "Label33", F::FlagNotTrue, "TPF", P::NonEmptyNonZero},
            {"Szoftverek licenctípusainak száma száma:", "Label34", F::Distinct, "LICTIP", P::NonEmptyNonZero},
            {"Szoftver licencek száma összesen:", "Label35", F::Total, "LICSZ", P::NonEmptyNonZero},
            {"Szoftverek licenc mértékegységeinek száma:", "Label36", F::Distinct, "MEGYS", P::NonEmptyNonZero},
            {"Szoftverek licenc konstrukcióinak száma:", "Label38", F::Distinct, "LKONSTR", P::NonEmptyNonZero},
            {"Legrégebbi beszerzési dátum:", "Label39", F::Oldest, "BESZDAT", P::NonEmptyNonZero},
            {"Legújabb beszerzési dátum:", "Label40", F::Newest, "BESZDAT", P::NonEmptyNonZero},
            {"Szoftverek szállítóinak száma:", "Label41", F::Distinct, "SZALL", P::NonEmptyNonZero},
            {"Szoftver adatok száma, melyekhez fotó is lett társítva:", "Label64", F::Photos, "FOTO", P::NonEmptyNonZero},
            {"Legkisebb beszerzési ár:", "Label37", F::Smallest, "BAR", P::Positive},
            {"Legnagyobb beszerzési ár:", "Label66", F::Largest, "BAR", P::Positive},
            {"Legkisebb tervezett használati élettartam:", "Label45", F::Smallest, "TERVEL", P::NonEmptyNonZero},
            {"Átlagos tervezett használati élettartam:", "Label46", F::Average, "TERVEL", P::NonEmptyNonZero},
            {"Legnagyobb tervezett használati élettartam:", "Label47", F::Largest, "TERVEL", P::NonEmptyNonZero},
            {"Legkiesebb aktuális érték:", "Label48", F::Smallest, "AKTERT", P::NonEmptyNonZero},
            {"Átlagos aktuális érték:", "Label49", F::Average, "AKTERT", P::NonEmptyNonZero},
            {"Legnagyobb aktuális érték:", "Label50", F::Largest, "AKTERT", P::NonEmptyNonZero},
            {"Legkisebb számviteli érték:", "Label51", F::Smallest, "SZERT", P::NonEmptyNonZero},
            {"Átlagos számviteli érték:", "Label52", F::Average, "SZERT", P::NonEmptyNonZero},
            {"Legnagyobb számviteli érték:", "Label59", F::Largest, "SZERT", P::NonEmptyNonZero},
            {"Legkisebb társított HW eszköz szám:", "Label60", F::AssocSmallest, "tbl_Szoftver_szg", P::NonEmptyNonZero},
            {"Legnagyobb társított HW eszköz szám:", "Label61", F::AssocLargest, "tbl_Szoftver_szg", P::NonEmptyNonZero},
            {"Legkisebb társított HW elem szám:", "Label62", F::AssocSmallest, "tbl_Szoftver_elem", P::NonEmptyNonZero},
            {"Legnagyobb társított HW elem szám:", "Label63", F::AssocLargest, "tbl_Szoftver_elem", P::NonEmptyNonZero},
         }, false, 14, "0"},
        {names::SummaryInvoices, "Számla adatok összesített információi:", "tbl_Szla", "Tárolt számla adatrekordok száma", {
            {"Számlákban szereplő szállítók száma összesen:", "Label11", F::Distinct, "SZALL", P::NonEmpty},
            {"Számlák szállítóinak címadataiban a települések száma:", "Label12", F::Distinct, "TELEP", P::NonEmpty},
            {"Legrégebbi számla kelte dátum:", "Label13", F::Oldest, "SZLAKELET", P::NonEmpty},
            {"Legújabb számla kelte dátum:", "Label14", F::Newest, "SZLAKELET", P::NonEmpty},
            {"Fizetési módok száma:", "Label15", F::Distinct, "FIZMOD", P::NonEmpty},
            {"Legkisebb nettó végösszeg:", "Label16", F::Smallest, "SUMNETT", P::NonEmpty},
            {"Átlagos nettó végösszeg:", "Label17", F::Average, "SUMNETT", P::NonEmpty},
            {"Legnagyobb nettó végösszeg:", "Label18", F::Largest, "SUMNETT", P::NonEmpty},
            {"Összes nettó végösszeg:", "Label19", F::Total, "SUMNETT", P::NonEmpty},
         }, true, 0, "0"},
        {names::SummaryRepairs, "Javítás / karbantartás adatok összesített információi:", "tbl_Jav_karb", "Tárolt javítás / karbantartás adatrekordok száma", {
            {"Leggyakoribb hardver eszköz típus:", "Label11", F::MostFrequent, "ESZKTIP", P::NonEmpty},
            {"Leggyakoribb gyártó:", "Label12", F::MostFrequent, "GYARTO", P::NonEmpty},
            {"Legrégebbi gyártás éve:", "Label13", F::Smallest, "GYARTEV", P::NonEmpty},
            {"Legújabb gyártás éve:", "Label14", F::Largest, "GYARTEV", P::NonEmpty},
            {"Legrégebbi dátum:", "Label15", F::Oldest, "DAT", P::NonEmpty},
            {"Legújabb dátum:", "Label16", F::Newest, "DAT", P::NonEmpty},
            {"Javítások száma:", "Label17", F::FlagTrue, "JAV", P::NonEmpty},
            {"Karbantartások száma:", "Label18", F::FlagTrue, "KARB", P::NonEmpty},
            {"Tervezett karbantartások száma", "Label19", F::FlagTrue, "TKARB", P::NonEmpty},
            {"Legkisebb felhasznált munkaóra:", "Label27", F::Smallest, "FMUNKO", P::NonEmpty},
            {"Legnagyobb felhasznált munkaóra:", "Label28", F::Largest, "FMUNKO", P::NonEmpty},
            {"Átlagos felhasznált munkaóra:", "Label29", F::Average, "FMUNKO", P::NonEmpty},
            {"Átlagos javítás utáni általános állapot:", "Label30", F::Average, "ALLJU", P::NonEmpty},
            {"További vizsgálat átlagos szükségessége:", "Label31", F::Average, "TVIZSGSZ", P::NonEmpty},
            {"Jav.-t / karb.-t leggyakrabban végezte:", "Label32", F::Performer, nullptr, P::NonEmpty},
         }, false, 0, "-"},
    };
    // The reference points at the one static list, so each call yields the same objects and a
    // reference to a member stays valid after the caller returns. The list is const: a different
    // row, caption or presence rule has to be written into the table above, as no caller can
    // change it at run time.
    return members;
}
// clang-format on

void createSummaryForms(ui::FormHost& host) {
    // Registers one form per member under the member's own form name, so a new entry in
    // summaryMembers() gets its form without a change here. The loop variable refers to an element
    // of the static list and not to a temporary, so the definition still exists if the host builds
    // the form long after this loop has ended. SummaryForm takes the definition by value and keeps
    // its own in def_. The form names go through fromLatin1, so they must stay within Latin-1,
    // unlike the Hungarian captions.
    for (const SummaryDef& def : summaryMembers())
        host.createLater<SummaryForm>(QString::fromLatin1(def.form), def);
}

} // namespace statistics
