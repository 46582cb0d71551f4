// The element register's report designs. The element lists share one block of label and value pairs
// and the characteristic list under it; the movement printouts share the three rows of heading over
// value of one movement item.
#include "elements/reports.h"

#include "ui/report/crowding.h"

#include "devices/list_report_parts.h"
#include "elements/form_names.h"

#include "masterdata/reports.h"

#include "store/report_registry.h"

namespace elements {

namespace {

using namespace ui::report;

// Line distance for the label and value pairs, the inventory list and the item printouts. The
// movement rows keep their own, tighter step of 16 between heading and value.
constexpr double kPitch = 20;

using Cell = LineCell;

// Lines of label and value pairs from `y` down, each line's pairs spread over the band; the y under
// the last line.
double addLines(std::vector<Item>& items, double y, double width,
                std::initializer_list<std::initializer_list<Cell>> lines, double labelWidth = 170) {
    // Half the band goes in as the share of one pair, so the lines handed in here carry one or two
    // pairs; a third pair on a line would not fit the band.
    return addPairLines(items, y, lines, width / 2, labelWidth, kPitch);
}

// Element block A; `lastLabel` differs between the lists.
double addElementBlock(std::vector<Item>& items, double y, double width, const char* lastLabel) {
    // Both callers build their band height on the y returned here: movementListReport adds 8,
    // elementReport adds 4 after an optional photo part. A line added to this block therefore
    // lengthens every report that uses it.
    return addLines(items, y, width,
                    {{{"Megnev.:", "MEGNEV", Bold | Italic | Underline}, {"Elem típ.:", "ELEMTIP"}},
                     {{"Gyártó:", "GYARTO"}, {"Gyári szám:", "GYARISZ"}},
                     {{"Gyárt. éve:", "GYARTEV"}},
                     {{"Utolsó besz.-i ár:", "BAR"}, {"Akt. készl.:", "AKTK"}},
                     {{"Készl. ért. ut. besz.-i áron:", "KERT"}, {"Készl. ért. sz. dátuma:", "KERTDAT"}},
                     {{lastLabel, "RTTSZ"}}});
}

// "Egyéb jellemzők" with its dashed rule and the column heads, then one line per characteristic.
SubDetail characteristicList(double width) {
    SubDetail s;
    s.table = "tbl_Hardver_elem_tet";
    // The characteristics hang on the element's name, not on a number. A renamed element keeps its
    // list here because the rename dialog carries the new name over to the characteristics rows.
    s.masterFields = "MEGNEV";
    s.printIfEmpty = true;
    // The column heads start at 26, which leaves them 22 of the 48 before the first characteristic
    // line.
    s.header.height = 48;
    s.header.items.push_back(label(0, 4, QStringLiteral("Egyéb jellemzők"), Bold));
    s.header.items.push_back(rule(0, 22, width, LineStyle::Dashed));
    s.header.items.push_back(label(20, 26, QStringLiteral("Jellemző"), Bold));
    s.header.items.push_back(label(260, 26, QStringLiteral("Érték"), Bold));
    s.band.height = 18;
    // The x values 20 and 260 repeat those of the column heads and must move together with them.
    // The first value ends at 20 + 230 = 250, 10 short of the second column.
    s.band.items.push_back(field(20, 0, "TIP", 230));
    s.band.items.push_back(field(260, 0, "ERT", 230));
    return s;
}

// Chooses the parts of elementReport. Sheet and Full add description, photo and characteristics
// and differ just in their titles; Middle adds the characteristics and a page break; Simple stops
// after the element block.
enum class Depth { Sheet, Middle, Full, Simple };

// Starts from the shared list design and stacks the parts downwards, with `y` carrying the lower
// edge from one part to the next. The characteristics are a sub-detail with a height of their own,
// so they do not count in the detail height.
ReportDef elementReport(std::string name, const char* title, const char* subtitle, Depth depth) {
    ReportDef d = devices::listReport(std::move(name), "tbl_Hardver_elem", title, subtitle);
    const double width = bandWidth(d);
    double y = addElementBlock(d.detail.items, 8, width,
                               depth == Depth::Middle ? "Utolsó raktári tétel szám:"
                                                      : "Utolsó raktári. tétel szám:");
    // Has to come before the height is set, because it moves `y` below the description and photo.
    if (depth == Depth::Sheet || depth == Depth::Full) y = devices::addDescriptionAndPhoto(d, y, 170);
    d.detail.height = y + 4;
    d.detail.newPageBefore = depth == Depth::Middle;
    if (depth != Depth::Simple) d.subDetails.push_back(characteristicList(width));
    return d;
}

// One landscape band per element: three pairs on the first line, then five captions with their
// values right below them.
ReportDef inventoryList() {
    ReportDef d;
    d.name = "TQuickReport172";
    d.orientation = Orientation::Landscape;
    d.table = "tbl_Hardver_elem";
    d.title = QStringLiteral("Hardver Elemek Leltár Listája");
    // bandWidth works from the design, so the orientation has to be set before this call.
    const double width = bandWidth(d);
    const double third = width / 3;
    const Cell head[] = {{"Hardver elem:", "MEGNEV", Bold}, {"Típus:", "ELEMTIP"}, {"Gyártó:", "GYARTO"}};
    // Each pair gets a third of the band: 100 for the label, the rest less 4 as a gap. With a
    // third of 300 the value is 196 wide.
    for (int i = 0; i < 3; ++i)
        addPair(d.detail.items, i * third, 8,
                Pair{QString::fromUtf8(head[i].label), head[i].field, head[i].fieldStyle}, 100, third - 104);
    const char* heads[] = {"Aktuális készlet", "Készlet érték utolsó beszerzési áron",
                           "Készlet érték számítás dátuma", "Utolsó beszerzési ár",
                           "Utolsó raktári tétel szám"};
    // Runs parallel to `heads`: entry i is printed under caption i. A new column needs an entry in
    // both arrays and a higher bound in the loop below.
    const char* fields[] = {"AKTK", "KERT", "KERTDAT", "BAR", "RTTSZ"};
    QStringList captions;
    for (const char* h : heads)
        captions << QString::fromUtf8(h);
    // The widths come from the captions alone, measured in bold as they are printed; the values
    // have to fit what the captions get.
    const std::vector<double> columns = columnsByNeed(captions, Bold, 13, width);
    double x = 0;
    for (int i = 0; i < 5; ++i) {
        d.detail.items.push_back(label(x, 8 + kPitch, captions[i], Bold, columns[std::size_t(i)] - 4));
        d.detail.items.push_back(field(x, 8 + 2 * kPitch, fields[i], columns[std::size_t(i)] - 4));
        x += columns[std::size_t(i)];
    }
    // The values stand at 8 + 2 * 20 = 48 and take one line, to 68; the last 8 is space below
    // them, 76 in all.
    d.detail.height = 8 + 3 * kPitch + 8;
    d.detail.ruleOnTop = true;
    return d;
}

// The three rows of heading over value of a movement item, from `y` down; the y under them.
double addMovementRows(std::vector<Item>& items, double y, double width) {
    const std::vector<std::vector<Cell>> rows = {
        {{"Tét. sz.", "TTSZ"},
         {"Hardver elem név", "MEGN"},
         {"Dátum", "DAT"},
         {"Szállító", "SZALL"},
         {"Bizonylat szám", "BIZ"}},
        {{"Bevételezési bizonylat", "BEVBIZ"},
         {"Kivételezési bizonylat", "KIVBIZ"},
         {"Kivételezés oka", "KIVOK"},
         {"Készl. műv. előtt", "KESZLE"},
         {"Egység ár", "EGYSAR"}},
        {{"Bevét", "BEVET"},
         {"Kivét", "KIVET"},
         {"Ár", "AR"},
         {"Készlet", "KESZL"},
         {"Sztornózva", "STORNO"},
         {"Sztornó tétel", "STORNOT"},
         {"Biz. nyomtatva", "BIZNYOMT"}},
    };
    for (const auto& row : rows) {
        QStringList captions;
        for (const Cell& c : row)
            captions << QString::fromUtf8(c.label);
        // Worked out anew for each row, since the rows hold five, five and seven cells. Columns of
        // different rows therefore do not line up.
        const std::vector<double> columns = columnsByNeed(captions, Bold, 13, width);
        double x = 0;
        for (std::size_t i = 0; i < row.size(); ++i) {
            items.push_back(label(x, y, captions[qsizetype(i)], Bold, columns[i] - 4));
            items.push_back(field(x, y + 16, row[i].field, columns[i] - 4));
            x += columns[i];
        }
        // 16 for the heading, 16 for the value and 4 between rows, so 36 a row. From y = 4 the
        // rows start at 4, 40 and 76, and 112 is returned.
        y += 2 * 16 + 4;
    }
    return y;
}

ReportDef movementReport() {
    ReportDef d;
    d.name = "TQuickReport168";
    d.table = "tbl_Rakt_mozg";
    d.title = QStringLiteral("Raktári Mozgás Tételek");
    d.hasSubtitle = true; // emptied: the movement view may write a line there
    d.detail.height = addMovementRows(d.detail.items, 4, bandWidth(d)) + 4;
    d.detail.ruleOnTop = true;
    return d;
}

ReportDef movementListReport() {
    ReportDef d;
    d.name = "TQuickReport171";
    d.table = "tbl_Hardver_elem";
    d.title = QStringLiteral("Hardver Elemek Raktári Mozgásainak Listája");
    const double width = bandWidth(d);
    d.detail.height = addElementBlock(d.detail.items, 8, width, "Utolsó raktári tétel szám:") + 8;
    // Every element starts on a new page, followed by its own movement items.
    d.detail.newPageBefore = true;
    SubDetail items;
    items.table = "tbl_Rakt_mozg";
    items.masterFields = "MEGNEV";
    items.printIfEmpty = true;
    items.band.height = addMovementRows(items.band.items, 4, width) + 4;
    items.band.ruleOnTop = true;
    d.subDetails.push_back(items);
    return d;
}

// Sets no table: the design holds empty named labels, and the item views supply the texts. The
// last label is taken to be the note, so the note must stay last in the lists.
ReportDef itemReport(std::string name, const char* title, const std::vector<QString>& labels) {
    ReportDef d;
    d.name = std::move(name);
    d.title = QString::fromUtf8(title);
    double y = 8;
    const double width = bandWidth(d);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // The note's value goes under its label over the full width, not beside it at 250. With
        // the 19 receipt labels the note label is at 8 + 18 * 20 = 368 and its text at 388.
        const bool note = i + 1 == labels.size();
        // Underlining is decided by the label's text: the quantity to be moved and the stock after
        // it. Rewording either label drops its underline.
        const bool underlined = labels[i].endsWith(QStringLiteral("menny.:")) ||
                                labels[i] == QStringLiteral("Készlet a művelet után:");
        d.detail.items.push_back(label(0, y, labels[i], Bold, 240));
        d.detail.items.push_back(namedLabel(itemValueName(int(i)), note ? 0 : 250, note ? y + kPitch : y,
                                            note ? width : width - 250, QString(),
                                            underlined ? Underline : Plain));
        y += kPitch;
    }
    // After the loop `y` is already the top of the note's text, so this leaves 60 for the note.
    d.detail.height = y + 3 * kPitch;
    return d;
}

std::vector<QString> texts(std::initializer_list<const char*> list) {
    std::vector<QString> out;
    for (const char* s : list)
        out.push_back(QString::fromUtf8(s));
    return out;
}

} // namespace

std::string itemValueName(int i) {
    return std::string("V").append(std::to_string(i));
}

std::vector<QString> receiptItemLabels() {
    // The position in this list is the number in the value's name, so inserting a label renumbers
    // all that follow. Receipt and issue agree up to V9, with the moved quantity at V8, and part
    // from V10 on.
    return texts({"Hardver elem név:", "Elem típus:", "Gyártó:", "Akt. készl. a rakt.-ban::", "Dátum:",
                  "Tétel szám:", "Bizonylat szám:", "Készlet a művelet előtt:", "Bevételezendő menny.:",
                  "Készlet a művelet után:", "Egység ár:", "Ár:", "Bevételezési bizonylat:", "Szállító:",
                  "Egyéb - A:", "Egyéb - B:", "Sztornózva:", "Sztornó tétel:", "Megjegyzések a mozgáshoz:"});
}

std::vector<QString> issueItemLabels() {
    return texts({"Hardver elem név:", "Elem típus:", "Gyártó:", "Akt. készl. a rakt.-ban::", "Dátum:",
                  "Tétel szám:", "Bizonylat szám:", "Készlet a művelet előtt:", "Kivételezendő menny.:",
                  "Készlet a művelet után:", "Egyéb - A:", "Egyéb - B:", "Kivételezés oka:", "Sztornózva:",
                  "Sztornó tétel:", "Megjegyzések a mozgáshoz:"});
}

std::vector<ReportDef> reportDefs() {
    const char* list = "Hardver Elem Adatok Listája";
    return {elementReport("TQuickReport99", "Tárolt Hardver Elem Adatai", "", Depth::Sheet),
            elementReport("TQuickReport119", list, "/Közép szintű lista/", Depth::Middle),
            elementReport("TQuickReport120", list, "/Teljes lista/", Depth::Full),
            elementReport("TQuickReport121", list, "/Egyszerűsített lista/", Depth::Simple),
            inventoryList(),
            movementReport(),
            itemReport("TQuickReport169", "Tárolt Raktári Bevételezési Tétel", receiptItemLabels()),
            itemReport("TQuickReport170", "Tárolt Raktári Kivételezési Tétel", issueItemLabels()),
            movementListReport()};
}

void registerReports() {
    for (ReportDef& d : reportDefs())
        masterdata::addReport(std::move(d));
    for (const char* name :
         {form_name::ElementMiddleList, form_name::ElementFullList, form_name::ElementSimpleList}) {
        // The registered name must be the design's name without its leading T. The string is
        // captured by value because the callback runs long after this loop has ended.
        const std::string design = std::string("T") + name;
        store::registerReport(QString::fromLatin1(name), [design] { masterdata::showReport(design); });
    }
}

} // namespace elements
