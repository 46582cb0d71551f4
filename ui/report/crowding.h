// Whether the texts of a laid-out page can be read one by one: a text cut by its own box (a label
// narrower than its caption prints "Akt. ért. sz. dát." without its colon) and two texts of one line
// with no gap between them (a caption running into its value, "dát.2022.10.16", or two column
// headings read as one, "Nettó ár ÁFA %"). The designs of the program are checked with it on their
// laid-out pages, and a label is given the room its caption needs through `labelRoom`.
#pragma once

#include "document.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace ui::report {

// The least gap between two texts of a line, in report pixels.
inline constexpr double kMinTextGap = 6;

// Where a placed text is printed on its line: its box narrowed to the text's width as aligned, and
// no wider than its box (the print is cut there).
QRectF printedExtent(const Placed& text);
// The texts of the page that are cut or crowd their neighbour, one line each ("cut: ..." or
// "touching: ... | ..."); empty when every text stands clear.
QStringList crowdedTexts(const Page& page, double minGap = kMinTextGap);

// The width a label needs so that its caption prints whole with the gap after it: at least `width`.
double labelRoom(const QString& caption, unsigned style, double fontPx, double width);
// Columns side by side across `width` for these captions: each as wide as its caption needs and an
// equal share of the rest; in proportion to the needs when they do not all fit, equal when the
// captions cannot be measured.
std::vector<double> columnsByNeed(const QStringList& captions, unsigned style, double fontPx, double width);

} // namespace ui::report
