// Drawing laid-out pages with QPainter: onto a printer (the preview and the real print) or into a
// PDF file.
#pragma once

#include "document.h"

#include <QString>

class QPainter;
class QPrinter;

namespace ui::report {

// Draws one page with the painter's coordinates in report pixels (the caller scales).
void paintPage(QPainter& painter, const Page& page);
// Turns the printer to the document's orientation, keeping its paper and margins, and draws the
// pages the printer's page range asks for (all when it asks for none), each fitted into the
// printable area. False when the printer could not be painted on.
bool print(const Document& doc, QPrinter& printer);
// Writes the document as a PDF file; false when the file could not be written.
bool writePdf(const Document& doc, const QString& fileName);

} // namespace ui::report
