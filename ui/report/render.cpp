/*
 * Draws laid-out pages with a painter that works in report pixels. writePdf() sets up a PDF
 * printer and hands it to print(), which turns the printer, picks the page range, and shifts and
 * scales the painter so that paintPage() can place items without knowing the device. Painter state
 * is saved around each page, so one page's scale does not add to the next.
 */
#include "render.h"

#include "layout.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace ui::report {

namespace {

Qt::Alignment qtAlign(Align a) {
    switch (a) {
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Right:
        return Qt::AlignRight;
    case Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

void drawLine(QPainter& painter, const Placed& p) {
    QPen pen(Qt::black);
    pen.setWidthF(1.0);
    pen.setStyle(p.line == LineStyle::Dashed ? Qt::DashLine : Qt::SolidLine);
    painter.setPen(pen);
    // The half pixel centres the 1-pixel pen on the first pixel row of the rectangle: with top 10
    // the line lies at 10.5, and the second of a double line at 12.5 leaves one row clear between
    // them.
    const double y = p.rect.top() + 0.5;
    painter.drawLine(QPointF(p.rect.left(), y), QPointF(p.rect.right(), y));
    if (p.line == LineStyle::Double)
        painter.drawLine(QPointF(p.rect.left(), y + 2), QPointF(p.rect.right(), y + 2));
}

void drawPicture(QPainter& painter, const Placed& p) {
    if (p.picture.isNull() || p.rect.isEmpty()) return;
    QSizeF size = p.picture.size();
    // A 200 x 100 picture in a 100 x 100 box becomes 100 x 50 and is then set 25 down, which
    // centres it.
    size.scale(p.rect.size(), Qt::KeepAspectRatio);
    const QRectF target(p.rect.left() + (p.rect.width() - size.width()) / 2,
                        p.rect.top() + (p.rect.height() - size.height()) / 2, size.width(), size.height());
    painter.drawImage(target, p.picture);
}

} // namespace

void paintPage(QPainter& painter, const Page& page) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Placed& p : page.items) {
        switch (p.kind) {
        case Placed::Kind::Line:
            drawLine(painter, p);
            break;
        case Placed::Kind::Picture:
            drawPicture(painter, p);
            break;
        case Placed::Kind::Text:
            painter.setPen(Qt::black);
            painter.setFont(reportFont(p.fontPx, p.style));
            painter.drawText(p.rect, int(qtAlign(p.align) | Qt::AlignVCenter | Qt::TextSingleLine), p.text);
            break;
        }
    }
    painter.restore();
}

bool print(const Document& doc, QPrinter& printer) {
    // The paper and margins stay as the printer was set up; the orientation is the report's.
    printer.setFullPage(true);
    printer.setPageOrientation(doc.orientation == Orientation::Portrait ? QPageLayout::Portrait
                                                                        : QPageLayout::Landscape);
    int from = 1;
    int to = doc.pageCount();
    // A from page of 0 means that no range is set, and all pages are drawn. A start beyond the
    // last page leaves `from` greater than `to`, so the loop draws nothing.
    if (printer.fromPage() > 0) {
        from = std::max(from, printer.fromPage());
        to = std::min(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // Each page fitted into the printable area, its proportions kept, centred.
    const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
    // The smaller ratio keeps the whole page inside: paper of 800 x 1100 on an area of 4000 x 4400
    // gives min(5, 4) = 4, so the page is 3200 wide and starts 400 in.
    const double scale = std::min(area.width() / doc.paper.width(), area.height() / doc.paper.height());
    const QPointF origin(area.left() + (area.width() - doc.paper.width() * scale) / 2,
                         area.top() + (area.height() - doc.paper.height() * scale) / 2);
    bool firstPage = true;
    for (int i = from; i <= to; ++i) {
        // begin() has already opened the first page; calling newPage() before it would leave a
        // blank sheet.
        if (!firstPage) printer.newPage();
        firstPage = false;
        painter.save();
        painter.translate(origin);
        painter.scale(scale, scale);
        paintPage(painter, doc.pages[std::size_t(i - 1)]);
        painter.restore();
    }
    return painter.end();
}

bool writePdf(const Document& doc, const QString& fileName) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setDocName(doc.title);
    printer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    if (!print(doc, printer)) return false;
    const QFileInfo info(fileName);
    return info.exists() && info.size() > 0;
}

} // namespace ui::report
