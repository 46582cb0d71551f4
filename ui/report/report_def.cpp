/*
 * Holds the arithmetic and the building blocks of report designs, and checks a finished design.
 * The size functions derive the usable page from orientation and margin; the item functions fill
 * in rectangles and styles for the bands, and the pair functions use them to stack captions with
 * their values. checkReport() walks the bands of a design, with the page header as
 * pageHeaderBand() gives it, and returns its findings as texts.
 */
#include "report_def.h"

#include "crowding.h"

#include "dbase/table.h"

#include <cmath>
#include <set>

namespace ui::report {

double paperWidth(const ReportDef& def) {
    return def.orientation == Orientation::Portrait ? kA4ShortSide : kA4LongSide;
}

double paperHeight(const ReportDef& def) {
    return def.orientation == Orientation::Portrait ? kA4LongSide : kA4ShortSide;
}

double bandWidth(const ReportDef& def) {
    return paperWidth(def) - 2 * def.margin;
}

double usableHeight(const ReportDef& def) {
    return paperHeight(def) - 2 * def.margin;
}

// Rounded up to whole pixels: 13 px gives 16.25, so 17, and the 19 px title gives 23.75, so 24.
double lineHeight(double fontPx) {
    return std::ceil(fontPx * 1.25);
}

namespace {

constexpr double kTitlePx = 19;
constexpr double kTitleHeight = 24; // one line of the title
constexpr double kSubtitleTop = 26;
constexpr double kHeaderNoSubtitle = 32;
constexpr double kHeaderWithSubtitle = 48;

} // namespace

Band pageHeaderBand(const ReportDef& def) {
    // A header drawn in the design is taken whole; the title and subtitle below are then not
    // added.
    if (!def.pageHeader.empty()) return def.pageHeader;
    const double w = bandWidth(def);
    Band band;
    Item title = namedLabel(def.titleName, 0, 0, w, def.title, Bold | Underline, Align::Center, kTitlePx);
    title.rect.setHeight(kTitleHeight);
    band.items.push_back(title);
    // hasSubtitle reserves the line even where the design's subtitle is empty, leaving a named
    // label for a text set later.
    if (def.hasSubtitle || !def.subtitle.isEmpty()) {
        band.items.push_back(
            namedLabel(def.subtitleName, 0, kSubtitleTop, w, def.subtitle, Bold | Italic, Align::Center));
        band.height = kHeaderWithSubtitle;
    } else {
        band.height = kHeaderNoSubtitle;
    }
    return band;
}

double pageFooterHeight(const ReportDef& def) {
    return def.footer.show ? def.footer.height : 0;
}

int recordsPerPage(const ReportDef& def) {
    if (def.detail.height <= 0) return 0;
    const double body =
        usableHeight(def) - pageHeaderBand(def).height - def.columnHeader.height - pageFooterHeight(def);
    // A body of 1010 with records of 20 holds 50. The small addend keeps a quotient that rounding
    // left just under a whole number from losing a record, and at least 1 is returned even when a
    // record is taller than the body. Group bands, sub-details and the summary are not taken into
    // account.
    return std::max(1, int(std::floor(body / def.detail.height + 1e-9)));
}

Item label(double x, double y, const QString& text, unsigned style, double width, Align align,
           double fontPx) {
    Item item;
    item.kind = ItemKind::Label;
    item.text = text;
    item.rect = QRectF(x, y, width, lineHeight(fontPx));
    item.style = style;
    item.align = align;
    item.fontPx = fontPx;
    return item;
}

Item namedLabel(std::string name, double x, double y, double width, const QString& text, unsigned style,
                Align align, double fontPx) {
    Item item = label(x, y, text, style, width, align, fontPx);
    item.name = std::move(name);
    return item;
}

Item field(double x, double y, std::string name, double width, unsigned style, Align align, Format format,
           double fontPx) {
    Item item;
    item.kind = ItemKind::Field;
    item.field = std::move(name);
    item.rect = QRectF(x, y, width, lineHeight(fontPx));
    item.style = style;
    item.align = align;
    item.format = format;
    item.fontPx = fontPx;
    return item;
}

Item memo(double x, double y, std::string name, double width, double height) {
    Item item = field(x, y, std::move(name), width, Plain, Align::Left, Format::Memo);
    // field() gives the height of one line, which the caller's height replaces.
    item.rect.setHeight(height);
    return item;
}

Item picture(double x, double y, std::string name, double width, double height) {
    Item item = field(x, y, std::move(name), width, Plain, Align::Left, Format::Picture);
    item.rect.setHeight(height);
    return item;
}

Item sum(double x, double y, std::string name, double width, Align align, Format format, unsigned style) {
    Item item = field(x, y, std::move(name), width, style, align, format);
    item.kind = ItemKind::Sum;
    return item;
}

Item count(double x, double y, double width, Align align, unsigned style) {
    // A count reads no field, so the name stays empty.
    Item item = field(x, y, std::string(), width, style, align);
    item.kind = ItemKind::Count;
    return item;
}

Item rule(double x, double y, double width, LineStyle style) {
    Item item;
    item.kind = ItemKind::Line;
    item.rect = QRectF(x, y, width, 1);
    item.line = style;
    return item;
}

void addPair(std::vector<Item>& items, double x, double y, const Pair& pair, double labelWidth,
             double fieldWidth) {
    // A caption longer than the design's width pushes its value on rather than print cut into it.
    const double room = labelRoom(pair.label, Bold, 13, labelWidth);
    items.push_back(label(x, y, pair.label, Bold, room));
    // The value's right edge stays where the design put it: with labelWidth 100, fieldWidth 200
    // and room 130, the value starts 130 in and is 170 wide, ending at 300 as before. The floor of
    // 1 keeps the width positive when the caption uses up the whole pair.
    items.push_back(field(x + room, y, pair.field, std::max(1.0, fieldWidth - (room - labelWidth)),
                          pair.fieldStyle, Align::Left, pair.format));
}

double addPairLines(std::vector<Item>& items, double y,
                    std::initializer_list<std::initializer_list<LineCell>> lines, double column,
                    double labelWidth, double pitch) {
    // Each line starts again at x 0, and an empty line still takes its pitch. The returned y is
    // the first free one: three lines from y 10 at pitch 20 give 70.
    for (const auto& line : lines) {
        double x = 0;
        for (const LineCell& c : line) {
            // The value stops clear of the next pair's caption.
            addPair(items, x, y, Pair{QString::fromUtf8(c.label), c.field, c.fieldStyle}, labelWidth,
                    column - labelWidth - kMinTextGap - 2);
            x += column;
        }
        y += pitch;
    }
    return y;
}

void addPairs(std::vector<Item>& items, double x, double y, const std::vector<Pair>& pairs, double labelWidth,
              double fieldWidth, double pitch) {
    for (const Pair& p : pairs) {
        addPair(items, x, y, p, labelWidth, fieldWidth);
        y += pitch;
    }
}

// --- Checking --------------------------------------------------------------------------------------

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Holds references to the design and the resolver, so it must not outlive them. One checker serves
// one run, as nothing clears problems or missing.
struct Checker {
    const ReportDef& def;
    const TableResolver& tables;
    QStringList problems;
    std::set<std::string> missing; // each unknown table reported once

    dbase::Table* resolve(const std::string& name, const QString& where) {
        // An empty resolver switches off the table and field checks, which leaves the placement
        // checks alone.
        if (name.empty() || !tables) return nullptr;
        dbase::Table* t = tables(name);
        if (!t && missing.insert(name).second)
            problems << QStringLiteral("%1: no table %2").arg(where, qs(name));
        return t;
    }

    void checkField(dbase::Table* t, const std::string& tableName, const Item& item, const QString& where) {
        // A null table that has a name was already reported by resolve(), so a message is added
        // just for an empty name.
        if (!t) {
            if (tables && tableName.empty())
                problems << QStringLiteral("%1: field %2 without a table").arg(where, qs(item.field));
            return;
        }
        const int idx = t->fieldIndex(item.field);
        if (idx < 0) {
            problems << QStringLiteral("%1: no field %2 in %3").arg(where, qs(item.field), qs(tableName));
            return;
        }
        const dbase::FieldDef& f = t->schema().fields[std::size_t(idx)];
        if (item.kind == ItemKind::Sum && !f.isNumeric())
            problems << QStringLiteral("%1: sum of %2, which is not a number").arg(where, qs(item.field));
        if (item.format == Format::Picture && !f.isMemo())
            problems << QStringLiteral("%1: picture from %2, which is not a memo").arg(where, qs(item.field));
    }

    // `fieldTable` serves Field items, `rowTable` Sum items.
    void band(const Band& b, const QString& where, const std::string& fieldTable,
              const std::string& rowTable) {
        const double width = bandWidth(def);
        for (const Item& item : b.items) {
            const QString what = item.kind == ItemKind::Label ? item.text : qs(item.field);
            const QString at = QStringLiteral("%1 (%2)").arg(where, what);
            // An item without a height is taken as one line of its font. Right and bottom edges
            // may overrun by half a pixel, left and top not at all: in a band 700 wide, a right
            // edge of 700.4 passes and 700.6 is reported.
            const double h = item.rect.height() > 0 ? item.rect.height() : lineHeight(item.fontPx);
            if (item.rect.left() < 0 || item.rect.right() > width + 0.5 || item.rect.top() < 0 ||
                item.rect.top() + h > b.height + 0.5)
                problems << QStringLiteral("%1: outside its band").arg(at);
            if (item.kind == ItemKind::Field) {
                // A field may name a table of its own in place of the band's; a sum is checked
                // against the band's row table whatever the item names.
                const std::string& tn = item.table.empty() ? fieldTable : item.table;
                checkField(resolve(tn, at), tn, item, at);
            } else if (item.kind == ItemKind::Sum) {
                checkField(resolve(rowTable, at), rowTable, item, at);
            }
        }
    }

    void run() {
        const std::string& master = def.table;
        if (!master.empty()) resolve(master, QStringLiteral("report"));
        band(pageHeaderBand(def), QStringLiteral("page header"), master, master);
        band(def.columnHeader, QStringLiteral("column header"), master, master);
        for (const Group& g : def.groups) {
            if (dbase::Table* t = resolve(master, QStringLiteral("group"));
                t && t->fieldIndex(g.keyField) < 0)
                problems << QStringLiteral("group: no field %1 in %2").arg(qs(g.keyField), qs(master));
            band(g.header, QStringLiteral("group header"), master, master);
            band(g.footer, QStringLiteral("group footer"), master, master);
        }
        band(def.detail, QStringLiteral("detail"), master, master);
        for (const SubDetail& s : def.subDetails) {
            // The result is dropped: the call is there to report a missing table even when the
            // bands have no field or sum to check.
            resolve(s.table, QStringLiteral("sub-detail"));
            // Without a table the rows are the master's. Header and footer take their fields from
            // the master but sum over the rows, while the band itself uses the rows for both.
            const std::string& rows = s.table.empty() ? master : s.table;
            band(s.header, QStringLiteral("sub-detail header"), master, rows);
            band(s.band, QStringLiteral("sub-detail"), rows, rows);
            band(s.footer, QStringLiteral("sub-detail footer"), master, rows);
        }
        band(def.summary, QStringLiteral("summary"), master, master);
    }
};

} // namespace

QStringList checkReport(const ReportDef& def, const TableResolver& tables) {
    Checker c{def, tables, {}, {}};
    c.run();
    return c.problems;
}

} // namespace ui::report
