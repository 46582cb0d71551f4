// A report laid out into pages: what each page carries and where, in report pixels (96 to the
// inch) from the paper's top-left corner. Made before any preview opens; drawing only reads it.
#pragma once

#include "report_def.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace ui::report {

struct Placed {
    enum class Kind { Text, Line, Picture };
    Kind kind = Kind::Text;
    QRectF rect;
    QString text; // Text: one line, drawn without wrapping
    unsigned style = Plain;
    double fontPx = 13;
    Align align = Align::Left;
    LineStyle line = LineStyle::Solid;
    QImage picture; // Picture: drawn scaled into rect, aspect kept, centred
};

struct Page {
    int number = 1;
    std::vector<Placed> items;

    // The texts of the page in the order they were placed.
    QStringList texts() const;
    // The first text item with exactly this text; nullptr when there is none.
    const Placed* find(const QString& text) const;
    // Text items whose text contains `part`.
    std::vector<const Placed*> findAll(const QString& part) const;
};

struct Document {
    std::string name; // the report's name
    QString title;    // the title it was printed with (the preview window's caption)
    Orientation orientation = Orientation::Portrait;
    QSizeF paper; // report pixels
    std::vector<Page> pages;

    int pageCount() const { return int(pages.size()); }
};

} // namespace ui::report
