// The invoice reports (see reports.h).
#include "invoices/reports.h"

#include "masterdata/reports.h"

#include "store/report_registry.h"

#include "dbase/table.h"

#include <map>
#include <memory>
#include <stdexcept>

namespace invoices {

namespace {

using namespace ui::report;

// The step from one text line to the next. The block builders below take the y where they start
// and return the y where the next block may begin, so blocks are stacked by passing that value on.
constexpr double kPitch = 18;
constexpr double kColumn = 180; // the four heading columns of the invoice block

// A head value: a field of the band's record in the lists, a value label in the single-invoice
// reports (filled from the record on screen).
Item value(bool labels, double x, double y, const std::string& f, double width, Align align = Align::Left) {
    // The label starts with an empty text. Its name comes from valueLabel(), the same function
    // fillInvoiceLabels() uses to find it, so the two can't drift apart.
    return labels ? namedLabel(valueLabel(f), x, y, width, {}, Plain, align)
                  : field(x, y, f, width, Plain, align);
}

// "Szállító:" ... "Ház szám:" one under the other (the lists).
double supplierLines(std::vector<Item>& items, double y) {
    const std::pair<const char*, const char*> lines[] = {
        {"Szállító:", "SZALL"}, {"Adószám:", "ADOSZ"},   {"Bankszámla szám:", "BANKSZLA"},
        {"Ir. szám:", "IRSZ"},  {"Település:", "TELEP"}, {"Utca:", "UTCA"},
        {"Ház szám:", "HAZSZ"}};
    // f is a plain character pointer, so the comparison goes through std::string to compare the
    // letters and not the addresses. Only the supplier's name is bold. Seven lines of 18 move y on
    // by 126.
    for (const auto& [caption, f] : lines) {
        addPair(items, 0, y, {QString::fromUtf8(caption), f, f == std::string("SZALL") ? Bold : Plain}, 140,
                400);
        y += kPitch;
    }
    return y;
}

// The supplier of a single-invoice report: name, tax number and bank account, address line.
double supplierBlock(std::vector<Item>& items, double y) {
    items.push_back(label(0, y, QStringLiteral("Szállító:")));
    items.push_back(namedLabel(valueLabel("SZALL"), 140, y, 500, {}, Bold));
    y += kPitch;
    items.push_back(label(0, y, QStringLiteral("Adószám:")));
    items.push_back(namedLabel(valueLabel("ADOSZ"), 140, y, 180));
    items.push_back(label(340, y, QStringLiteral("Bankszámla szám:")));
    items.push_back(namedLabel(valueLabel("BANKSZLA"), 470, y, 240));
    y += kPitch;
    items.push_back(label(0, y, QStringLiteral("Cím:")));
    // CIM is no field read from the head: fillInvoiceLabels() joins it from IRSZ, TELEP, UTCA and
    // HAZSZ.
    items.push_back(namedLabel(valueLabel("CIM"), 140, y, 570));
    return y + kPitch;
}

// The two rows of headings over values: number and dates, payment method and references.
double invoiceBlock(std::vector<Item>& items, double y, bool labels) {
    const std::pair<const char*, const char*> rows[2][4] = {{{"Számla száma", "SZLASZ"},
                                                             {"Számla kelte", "SZLAKELET"},
                                                             {"Teljesítés kelte", "TKELET"},
                                                             {"Fizetési határidő", "FIZHI"}},
                                                            {{"Fizetés módja", "FIZMOD"},
                                                             {"Rendelés szám", "RENDSZAM"},
                                                             {"Szállítólevél szám", "SZLEVSZ"},
                                                             {"Kereskedő azonosító", "KERESKAZ"}}};
    // Each row prints its four captions and, one line lower, the four values in the same columns
    // at x 0, 180, 360 and 540. A row takes 18 + 18 + 4 = 40, so the block is 80 high.
    for (const auto& row : rows) {
        for (int i = 0; i < 4; ++i)
            items.push_back(label(i * kColumn, y, QString::fromUtf8(row[i].first)));
        y += kPitch;
        for (int i = 0; i < 4; ++i)
            items.push_back(value(labels, i * kColumn, y, row[i].second, kColumn - 8));
        y += kPitch + 4;
    }
    return y;
}

// One column of the item table. itemHeadings() and itemBand() both read the same array, which
// keeps each heading over its values. When changing a width, check the next x: Megnevezés ends at
// 142 + 186 = 328 and Menny. begins at 334.
struct ItemColumn {
    const char* heading;
    const char* field;
    double x;
    double width;
    Align align;
};
// Right-aligned headings stand clear of the one before: "ÁFA %" has its whole width.
const ItemColumn kItemColumns[] = {
    {"T. sz.", "TETSZ", 0, 40, Align::Right},        {"Cikkszám", "CIKKSZ", 48, 86, Align::Left},
    {"Megnevezés", "MEGNEV", 142, 186, Align::Left}, {"Menny.", "MENNY", 334, 50, Align::Right},
    {"Egys. ár", "EGYSAR", 392, 64, Align::Right},   {"Nettó ár", "NETTAR", 462, 66, Align::Right},
    {"ÁFA %", "AFASZ", 536, 52, Align::Right},       {"ÁFA", "AFA", 594, 52, Align::Right},
    {"Bruttó ár", "BRAR", 652, 66, Align::Right},
};

// "Számla tételek" with its rule and the column headings.
double itemHeadings(std::vector<Item>& items, double y, double width) {
    // Takes 18 + 4 + 18 + 2 = 42 in height, wherever it is placed: at the end of the head's band
    // in the single-invoice reports, in the header of the items in the full list.
    items.push_back(label(0, y, QStringLiteral("Számla tételek")));
    y += kPitch;
    items.push_back(rule(0, y, width));
    y += 4;
    for (const ItemColumn& c : kItemColumns)
        items.push_back(label(c.x, y, QString::fromUtf8(c.heading), Bold, c.width, c.align));
    return y + kPitch + 2;
}

// The band for one item record, a single text line high.
Band itemBand() {
    Band b;
    b.height = kPitch;
    for (const ItemColumn& c : kItemColumns)
        b.items.push_back(field(c.x, 0, c.field, c.width, Plain, c.align));
    return b;
}

// "Nettó össz.:", "ÁFA össz.:", "Bruttó össz.:" with the head's totals, right-aligned.
double totalLines(std::vector<Item>& items, double y, bool labels) {
    const std::pair<const char*, const char*> totals[] = {
        {"Nettó össz.:", "SUMNETT"}, {"ÁFA össz.:", "SUMAFA"}, {"Bruttó össz.:", "SUMBR"}};
    // The totals come ready from the head record, nothing is added up here. The values end at 580
    // + 134 = 714, near the right edge of the item columns at 718.
    for (const auto& [caption, f] : totals) {
        items.push_back(label(466, y, QString::fromUtf8(caption)));
        items.push_back(value(labels, 580, y, f, 134, Align::Right));
        y += kPitch;
    }
    return y;
}

// "Számla végösszege" with its rule and the totals.
double closingBlock(std::vector<Item>& items, double y, double width, bool labels) {
    // The heading, the rule and three total lines take 18 + 4 + 54 = 76, so a block begun at 8
    // ends at 84.
    items.push_back(label(0, y, QStringLiteral("Számla végösszege")));
    y += kPitch;
    items.push_back(rule(0, y, width));
    return totalLines(items, y + 4, labels);
}

// A list over the heads, its detail band begun with the supplier and invoice blocks; `y` is where
// the band goes on.
ReportDef listBase(const char* name, const char* subtitle, double& y) {
    // The supplier lines end at 126, the rule lies at 128 and the invoice block runs from 134 to
    // 214, which is the y handed back. The height of the detail band is not set here: each caller
    // has to do it once its own items are in.
    ReportDef d;
    d.name = name;
    d.table = "tbl_Szla";
    d.title = QStringLiteral("Számla adatok listája");
    d.subtitle = QString::fromUtf8(subtitle);
    d.hasSubtitle = true;
    y = supplierLines(d.detail.items, 0);
    d.detail.items.push_back(rule(0, y + 2, bandWidth(d)));
    y = invoiceBlock(d.detail.items, y + 8, false);
    return d;
}

// Where two invoices of a list part: a double rule.
double closingRule(std::vector<Item>& items, double y, double width) {
    items.push_back(rule(0, y + 4, width, LineStyle::Double));
    return y + 12;
}

} // namespace

// SZALL gives lblSZALL.
std::string valueLabel(std::string_view field) {
    return "lbl" + std::string(field);
}

// The head's values are named labels, empty until fillInvoiceLabels() has run, while the items are
// fields read from their table. The detail band holds the head and the item headings, the
// sub-detail prints the items, and its footer closes with the totals.
ReportDef singleInvoiceReport(std::string name) {
    ReportDef d;
    d.name = std::move(name);
    d.table = "tbl_Szla";
    d.currentRecordOnly = true;
    d.title = QStringLiteral("Tárolt számla adatai");
    const double width = bandWidth(d);
    double y = supplierBlock(d.detail.items, 0);
    d.detail.items.push_back(rule(0, y + 2, width));
    y = invoiceBlock(d.detail.items, y + 8, true);
    // The headings are the last thing in the band, so the y they return is also its height: 54 for
    // the supplier, the invoice block from 62 to 142, the headings down to 184.
    d.detail.height = itemHeadings(d.detail.items, y, width);

    SubDetail items;
    items.table = "tbl_Szla_Tet";
    // The invoice number ties the items to their head.
    items.masterFields = "SZLASZ";
    items.band = itemBand();
    items.footer.height = closingBlock(items.footer.items, 8, width, true);
    // The sub-detail is copied into the report, so it must be complete by now.
    d.subDetails.push_back(items);
    return d;
}

// Heads only, without items. The totals go straight into the detail band: rule at 214, totals from
// 218 to 272, and the double rule brings the height to 284.
ReportDef simpleList() {
    double y = 0;
    ReportDef d = listBase(kSimpleList, " /Egyszerűsített lista/", y);
    const double width = bandWidth(d);
    d.detail.items.push_back(rule(0, y, width));
    y = totalLines(d.detail.items, y + 4, false);
    d.detail.height = closingRule(d.detail.items, y, width);
    return d;
}

// The detail band ends after the invoice block at 214. The item headings, items and totals follow
// in the sub-detail, and the double rule is in its footer, so that it comes after the items of the
// invoice.
ReportDef fullList() {
    double y = 0;
    ReportDef d = listBase(kFullList, "/Teljes lista/", y);
    const double width = bandWidth(d);
    d.detail.height = y;

    SubDetail items;
    items.table = "tbl_Szla_Tet";
    items.masterFields = "SZLASZ";
    items.header.height = itemHeadings(items.header.items, 0, width);
    items.band = itemBand();
    y = closingBlock(items.footer.items, 8, width, false);
    items.footer.height = closingRule(items.footer.items, y, width);
    d.subDetails.push_back(items);
    return d;
}

// All four reports are built on the first call and stay for the life of the program. The map isn't
// changed afterwards, so the returned reference stays valid, and callers asking for the same name
// share one Report.
Report& report(std::string_view name) {
    static std::map<std::string, std::unique_ptr<Report>, std::less<>> reports = [] {
        std::map<std::string, std::unique_ptr<Report>, std::less<>> made;
        for (ReportDef d : {singleInvoiceReport(kDisplayReport), singleInvoiceReport(kBrowseReport),
                            simpleList(), fullList()}) {
            // Copied before the definition is moved away, as d.name can't be relied on after that.
            const std::string key = d.name;
            made.emplace(key, std::make_unique<Report>(std::move(d)));
        }
        return made;
    }();
    const auto it = reports.find(name);
    // An unknown name is an error of the caller and throws instead of giving an empty report.
    if (it == reports.end()) throw std::out_of_range("no report named " + std::string(name));
    return *it->second;
}

void fillInvoiceLabels(Report& report, const dbase::Table& head) {
    auto text = [&head](const char* f) { return QString::fromStdString(head.asString(f)); };
    // These names must cover the labels that supplierBlock(), invoiceBlock() and totalLines()
    // create. A field added there but not here would print blank. The four address fields are
    // absent because they appear only within CIM.
    for (const char* f : {"SZALL", "ADOSZ", "BANKSZLA", "SZLASZ", "SZLAKELET", "TKELET", "FIZHI", "FIZMOD",
                          "RENDSZAM", "SZLEVSZ", "KERESKAZ", "SUMNETT", "SUMAFA", "SUMBR"})
        report.setText(valueLabel(f), text(f));
    report.setText(valueLabel("CIM"),
                   text("IRSZ") + u' ' + text("TELEP") + u' ' + text("UTCA") + u' ' + text("HAZSZ"));
}

void printInvoice(std::string_view reportName, const dbase::Table& heads) {
    if (!heads.active() || heads.isEmpty() || heads.recNo() == 0) return; // no invoice on screen
    // Left before the labels are filled, since the open preview uses the same Report object and
    // its texts would change underneath it.
    if (isPreviewShowing(std::string(reportName))) return;
    Report& r = report(reportName);
    // The labels keep the invoice's texts until the next print.
    fillInvoiceLabels(r, heads);
    preview(r, masterdata::dataModuleTables());
}

// Offers only the two lists by name. The single-invoice reports need their labels filled first and
// go through printInvoice().
void registerReports() {
    for (const char* name : {kSimpleList, kFullList}) {
        // The callback runs long after this loop, so it keeps its own copy of the name. The list
        // is registered without the first character of that name, but report() is asked for the
        // full one.
        const std::string design(name);
        store::registerReport(QString::fromLatin1(name + 1),
                              [design] { preview(report(design), masterdata::dataModuleTables()); });
    }
}

} // namespace invoices
