// The members of the stock chart family, as data: captions, chart titles, what is plotted, the grid
// columns and the message when no movement matches.
#include "statistics/stock_chart_members.h"

#include "statistics/form_names.h"
#include "ui/form_host.h"

namespace statistics {

// clang-format off
const std::vector<StockChartDef>& stockChartMembers() {
    // The static list is built on the first call and shared by all later ones. Each entry is
    // filled by position, in the field order of StockChartDef, so a field moved there must be
    // moved in all four entries. The column lists differ with the kind: Receipts has BEVET but no
    // KIVET, Issues the reverse, and Stock has both but leaves out KESZLE.
    static const std::vector<StockChartDef> members = {
        {names::ReceiptChart, "Raktári bevételezési grafikon:", "Bevételezési Grafikon", Movements::Receipts,
         {{"MEGN", "Megnevezés"}, {"TTSZ", "Tétel szám", 0, true}, {"DAT", "Dátum", 0, true},
          {"BEVET", "Bevételezett menny."}, {"KESZLE", "Készl. műv. előtt"}, {"KESZL", "Készl. műv. után"}},
         "Nem találhatók bevételezési mozgásai a hardver elemnek !!!"},
        {names::IssueChart, "Raktári kivételezési grafikon:", "Kivételezési Grafikon", Movements::Issues,
         {{"MEGN", "Megnevezés"}, {"TTSZ", "Tétel szám", 0, true}, {"DAT", "Dátum", 0, true},
          {"KIVET", "Kivételezett menny."}, {"KESZLE", "Készl. műv. előtt"}, {"KESZL", "Készl. műv. után"}},
         "Nem találhatók kivételezési mozgásai a hardver elemnek !!!"},
        {names::MovementChart, "Raktári be és kivételezési grafikon:", "Be és kivételezési Grafikon", Movements::Both,
         {{"MEGN", "Megnevezés"}, {"TTSZ", "Tétel szám", 0, true}, {"DAT", "Dátum", 0, true}, {"KIVET", "Kivét"},
          {"BEVET", "Bevét"}, {"KESZLE", "Készl. m. előtt"}, {"KESZL", "Készl. m. után"}},
         "Nem találhatók be / kivételezési mozgásai a hardver elemnek !!!"},
        {names::StockChart, "Raktári készlet grafikon:", "Készlet Grafikon", Movements::Stock,
         {{"MEGN", "Megnevezés"}, {"TTSZ", "Tétel szám", 0, true}, {"DAT", "Dátum", 0, true},
          {"KIVET", "Kivételezett menny."}, {"BEVET", "Bevételezett menny."}, {"KESZL", "Készl. műv. után"}},
         "Nem találhatók raktári mozgásai a hardver elemnek !!!"},
    };
    // The reference stays valid until the program ends, so callers may keep pointers into the
    // list.
    return members;
}
// clang-format on

void createStockChartForms(ui::FormHost& host) {
    // All four forms share one class, so the name tells them apart at the host and the definition
    // makes them differ. The form's constructor takes its definition by value and keeps its own.
    for (const StockChartDef& def : stockChartMembers())
        host.createLater<StockChartForm>(QString::fromLatin1(def.form), def);
}

} // namespace statistics
