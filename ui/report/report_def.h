// The design of a report as plain data: page set-up and bands of printable items, the way each
// report of the program is drawn once and kept. A report of a register is a ReportDef value built
// in that register's folder; nothing here reads a table (see layout.h).
//
// Units: every position and size is in report pixels, 96 to the inch, measured from the top-left
// corner of the band (x from the left margin). fromMm() converts millimetres.
#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace dbase {
class Table;
}

namespace ui::report {

inline constexpr double kPixelsPerInch = 96.0;
constexpr double fromMm(double mm) {
    return mm * kPixelsPerInch / 25.4;
}

// A4 in report pixels.
inline constexpr double kA4ShortSide = fromMm(210.0);
inline constexpr double kA4LongSide = fromMm(297.0);

enum class Orientation { Portrait, Landscape };

// Font style flags of an item.
enum Style : unsigned { Plain = 0, Bold = 1, Italic = 2, Underline = 4 };

enum class Align { Left, Center, Right };

// How a value becomes print.
enum class Format {
    Auto,    // a field's own text: text as stored, numbers in the general format ("3", "2,5"),
             // logical "True"/"False", blank fields empty; memo fields wrap, graphic fields draw
    Grouped, // a number with its digits grouped as the program groups them: "1 234 567"
    Date,    // date text as stored; an empty date mask prints nothing
    Memo,    // text wrapped across the item's width; the band grows to hold every line
    Picture, // a picture, scaled into the item's rectangle with its aspect kept, centred
};

enum class ItemKind {
    Label, // fixed text (a named label's text may be replaced at run time, Report::setText)
    Field, // a field of the band's table (or of `table`) in the current record
    Sum,   // total of a numeric field over the records of the band's scope (footers, summary)
    Count, // number of records of the band's scope
    Line,  // a horizontal rule across the item's width at the item's top
};

enum class LineStyle { Solid, Dashed, Double };

struct Item {
    ItemKind kind = ItemKind::Label;
    QString text;      // Label: its design text
    std::string field; // Field, Sum: the field name
    std::string table; // Field: another table than the band's own (data-module name)
    std::string name;  // Label: the name code addresses it by ("QRLabel5"); may be empty
    QRectF rect;       // within the band; width 0 = as wide as the text (Label) or to the band's
                       // right edge (others); height 0 = one line of the font
    unsigned style = Plain;
    double fontPx = 13;
    Align align = Align::Left;
    Format format = Format::Auto;
    LineStyle line = LineStyle::Solid;
};

struct Band {
    double height = 0; // designed height; 0 with no items = no band
    std::vector<Item> items;
    bool newPageBefore = false; // starts on a fresh page unless it would be the first on its page
    bool ruleOnTop = false;     // a rule along the band's top edge

    bool empty() const { return height <= 0 && items.empty(); }
};

// A list under each master record: the rows of a detail table (which follows the master through
// its master link), or a band printed once per master record when `table` is empty.
struct SubDetail {
    std::string table;        // data-module name of the detail table; "" = once per master record
    std::string masterFields; // when set, the detail is linked to the master by these fields (';'
                              // separated) for the print only; otherwise its own link is used
    Band header;              // before the rows (its Field items read the master)
    Band band;                // once per row
    Band footer;              // after the rows; Sum and Count items total the rows, Field items
                              // read the master
    bool printIfEmpty = true; // header and footer print also when there are no rows
};

// Records of the master table with the same text in `keyField` make a group.
struct Group {
    std::string keyField;
    Band header; // before the group's first record
    Band footer; // after its last record; Sum and Count items total the group
};

struct PageFooterDef {
    bool show = true;
    double height = 40;
    double fontPx = 13;
    unsigned dateStyle = Plain;   // the date and time of printing, on the left
    unsigned pageStyle = Plain;   // "N. oldal", on the right
    unsigned productStyle = Bold; // "Kelvaro", centred
    unsigned makerStyle = Bold | Italic;
    double makerFontPx = 13;
    bool makerDashes = false; // the maker line as "- Dravenko -"
};

struct ReportDef {
    std::string name; // "TQuickReport77"; also what keeps a second preview from opening
    Orientation orientation = Orientation::Portrait;
    double margin = fromMm(10);     // all four sides
    std::string table;              // data-module name of the master table; "" = the detail prints once
    bool currentRecordOnly = false; // the master table's current record alone (a one-record print
                                    // through a scratch copy: other records it holds are not shown)

    // Page header. With `pageHeader` empty the standard one is used: the title centred, 19 pixels
    // bold underlined, and under it the subtitle, centred, bold italic, when the design has one.
    QString title;
    QString subtitle;
    bool hasSubtitle = false;
    std::string titleName = "QRLabel1";
    std::string subtitleName = "QRLabel8";
    Band pageHeader;

    Band columnHeader;         // under the page header on every page
    std::vector<Group> groups; // outermost first
    Band detail;               // once per master record
    std::vector<SubDetail> subDetails;
    Band summary; // after the last record; Sum and Count items total the report
    PageFooterDef footer;
};

// Paper size in report pixels for the orientation.
double paperWidth(const ReportDef& def);
double paperHeight(const ReportDef& def);
// Width between the margins, the width of every band.
double bandWidth(const ReportDef& def);
// Height between the margins.
double usableHeight(const ReportDef& def);

// The page header actually printed (the custom one, or the standard one built from the title).
Band pageHeaderBand(const ReportDef& def);
// Height of the page footer band (0 when the report has none).
double pageFooterHeight(const ReportDef& def);
// Records per page of a report whose records take only the detail band.
int recordsPerPage(const ReportDef& def);

// --- Building items ------------------------------------------------------------------------------

// One line of the font (the default height of an item).
double lineHeight(double fontPx);

Item label(double x, double y, const QString& text, unsigned style = Bold, double width = 0,
           Align align = Align::Left, double fontPx = 13);
Item namedLabel(std::string name, double x, double y, double width, const QString& text = {},
                unsigned style = Plain, Align align = Align::Left, double fontPx = 13);
Item field(double x, double y, std::string name, double width = 0, unsigned style = Plain,
           Align align = Align::Left, Format format = Format::Auto, double fontPx = 13);
// A memo field wrapped across `width`, starting `height` high; the band grows as the text needs.
Item memo(double x, double y, std::string name, double width, double height);
Item picture(double x, double y, std::string name, double width, double height);
Item sum(double x, double y, std::string name, double width, Align align = Align::Right,
         Format format = Format::Auto, unsigned style = Bold);
Item count(double x, double y, double width, Align align = Align::Right, unsigned style = Bold);
Item rule(double x, double y, double width, LineStyle style = LineStyle::Solid);

// A label and its field on one line: the label at x (bold), the field at x + labelWidth.
struct Pair {
    QString label;
    std::string field;
    unsigned fieldStyle = Plain;
    Format format = Format::Auto;
};
void addPair(std::vector<Item>& items, double x, double y, const Pair& pair, double labelWidth,
             double fieldWidth);
// One pair of a line of `addPairLines`.
struct LineCell {
    const char* label;
    const char* field;
    unsigned fieldStyle = Plain;
};
// Lines of pairs from `y` down, `pitch` apart; the pairs of a line stand `column` apart, each value
// reaching to the next pair. The y under the last line.
double addPairLines(std::vector<Item>& items, double y,
                    std::initializer_list<std::initializer_list<LineCell>> lines, double column,
                    double labelWidth, double pitch);
// Pairs stacked top to bottom `pitch` apart.
void addPairs(std::vector<Item>& items, double x, double y, const std::vector<Pair>& pairs, double labelWidth,
              double fieldWidth, double pitch = 18);

// --- Checking a design ---------------------------------------------------------------------------

using TableResolver = std::function<dbase::Table*(std::string_view name)>;

// What is wrong with a design over these tables: unknown tables and fields, sums of fields that are
// not numbers, items outside their band. Empty when the design is sound.
QStringList checkReport(const ReportDef& def, const TableResolver& tables);

} // namespace ui::report
