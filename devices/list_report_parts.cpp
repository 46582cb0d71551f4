/*
 * Assembles report definitions from positioned labels, fields, memos and pictures. The helpers
 * take a y coordinate, append items to the detail band and return the y below them, so calls can
 * be stacked by passing each result to the next.
 */
#include "devices/list_report_parts.h"

namespace devices {

using namespace ui::report;

// Mind the order: addPairLines() takes the column width before the label width, the reverse of
// this signature.
double addListLines(std::vector<Item>& items, double y, ListLines lines, double labelWidth, double column) {
    return addPairLines(items, y, lines, column, labelWidth, kListPitch);
}

ReportDef listReport(std::string name, std::string table, const char* title, const char* subtitle) {
    ReportDef d;
    d.name = std::move(name);
    d.table = std::move(table);
    d.title = QString::fromUtf8(title);
    d.subtitle = QString::fromUtf8(subtitle);
    // An empty subtitle text switches the subtitle off.
    d.hasSubtitle = !d.subtitle.isEmpty();
    return d;
}

double addDescriptionAndPhoto(ReportDef& d, double y, double photoX) {
    d.detail.items.push_back(label(0, y + 4, QStringLiteral("Egyéb leírás:"), Bold));
    y += kListPitch + 4;
    d.detail.items.push_back(memo(0, y, "LEIRAS", bandWidth(d), lineHeight(13)));
    // From y = 100 the heading sits at 104 and the memo at 124; the photo starts 8 pixels below
    // the memo's 13 lines.
    y += lineHeight(13) + 8;
    d.detail.items.push_back(label(0, y, QStringLiteral("Fotó"), Bold));
    d.detail.items.push_back(picture(photoX, y, "FOTO", 350, 350));
    return y + 358;
}

ReportDef valueListReport(std::string name, std::string table, const char* title, ListLines lines) {
    ReportDef d;
    d.name = std::move(name);
    d.orientation = Orientation::Landscape;
    d.table = std::move(table);
    d.title = QString::fromUtf8(title);
    const double y = addListLines(d.detail.items, 8, lines, 130, bandWidth(d) / 3);
    // Two value columns fit under each pair column: a band 960 wide gives pairs every 320 and
    // values every 160, each 156 wide to leave a gap of 4.
    const double six = bandWidth(d) / 6;
    const char* heads[] = {"Használatba vétel dátuma",   "Tervezett élettartam /év/", "Aktuális érték",
                           "Aktuális ért. szám. dátuma", "Számviteli azonosító",      "Számviteli érték"};
    const char* fields[] = {"HVETDAT", "TERVEL", "AKTERT", "AKTERTD", "SZAZON", "SZERT"};
    for (int i = 0; i < 6; ++i) {
        d.detail.items.push_back(label(i * six, y, QString::fromUtf8(heads[i]), Bold, six - 4));
        d.detail.items.push_back(field(i * six, y + kListPitch, fields[i], six - 4));
    }
    d.detail.height = y + 2 * kListPitch + 8;
    d.detail.ruleOnTop = true;
    return d;
}

} // namespace devices
