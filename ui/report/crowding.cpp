// Texts of a page that are cut or touch: see crowding.h.
#include "crowding.h"

#include "layout.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace ui::report {

namespace {

// Rounded up to a whole pixel, so a width taken from here is not short by a fraction.
double measured(const QString& text, unsigned style, double fontPx) {
    return std::ceil(QFontMetricsF(reportFont(fontPx, style)).horizontalAdvance(text));
}

} // namespace

// Narrows the box to the part the text covers: a 30 wide text in a box from 0 to 100 gives 70 to
// 100 when right aligned and 35 to 65 when centred. A text wider than its box is capped at the
// box.
QRectF printedExtent(const Placed& p) {
    const double w = std::min(measured(p.text, p.style, p.fontPx), p.rect.width());
    double left = p.rect.left();
    if (p.align == Align::Right)
        left = p.rect.right() - w;
    else if (p.align == Align::Center)
        left = p.rect.center().x() - w / 2;
    return QRectF(left, p.rect.top(), w, p.rect.height());
}

QStringList crowdedTexts(const Page& page, double minGap) {
    QStringList found;
    std::vector<const Placed*> texts;
    for (const Placed& p : page.items)
        if (p.kind == Placed::Kind::Text && !p.text.trimmed().isEmpty()) texts.push_back(&p);
    // Half a pixel of tolerance absorbs the rounding up in measured(): 41 in a box of 40.6 passes.
    for (const Placed* p : texts)
        if (measured(p->text, p->style, p->fontPx) > p->rect.width() + 0.5)
            found << QStringLiteral("cut: %1").arg(p->text);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const QRectF a = printedExtent(*texts[i]);
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            const QRectF b = printedExtent(*texts[j]);
            // One line: the boxes share most of their height.
            const double shared = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
            // With boxes 12 high, tops at 0 and 5 share 7 and count as one line; tops at 0 and 8
            // share 4 and are skipped. Boxes wholly apart give a negative value.
            if (shared < 0.5 * std::min(a.height(), b.height())) continue;
            // Works in either order of the two: 0 to 30 and 32 to 50 give 32 - 30 = 2. Overlapping
            // texts give a negative gap.
            const double gap = std::max(a.left(), b.left()) - std::min(a.right(), b.right());
            if (gap < minGap)
                found << QStringLiteral("touching: %1 | %2")
                             .arg(a.left() <= b.left() ? texts[i]->text : texts[j]->text,
                                  a.left() <= b.left() ? texts[j]->text : texts[i]->text);
        }
    }
    return found;
}

double labelRoom(const QString& caption, unsigned style, double fontPx, double width) {
    // Text is measured with the screen's fonts: without a GUI application the design's width stands.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return width;
    return std::max(width, measured(caption, style, fontPx) + kMinTextGap);
}

// Shares out width by what the captions need. Needs of 30 and 50 in a width of 100 leave 20, split
// evenly into 40 and 60; in a width of 40 both shrink by half to 15 and 25. Without measurable
// needs, as when no GUI application runs, the columns are equal.
std::vector<double> columnsByNeed(const QStringList& captions, unsigned style, double fontPx, double width) {
    std::vector<double> columns;
    double total = 0;
    for (const QString& c : captions) {
        columns.push_back(labelRoom(c, style, fontPx, 0));
        total += columns.back();
    }
    // At least 1, so that an empty list does not divide by zero.
    const double n = double(std::max<qsizetype>(1, captions.size()));
    for (double& c : columns)
        c = total <= 0 ? width / n : total > width ? c * width / total : c + (width - total) / n;
    return columns;
}

} // namespace ui::report
