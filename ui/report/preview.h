// The preview window of a report, from which the user pages, zooms and prints.
//
// A request lays the report out first, through cursors of its own over the report's tables (a key
// filter for the print of one record is set on those), and puts the report's label texts back;
// only then does it open the window. The tables the forms show are neither moved nor told. The window is not
// modal: the main window and the form that asked stay usable, and the request returns as soon as the window
// shows (the form that asked may close and open again meanwhile). Several previews of different reports may
// be open at once; a request for a report whose preview is already showing does nothing.
//
// Each preview prints on the program's printer as the printer set-up left it (printer, paper,
// margins), in the orientation its report is designed for; the pages are fitted to the paper.
#pragma once

#include "document.h"
#include "report.h"

#include <functional>
#include <string>

class QPrinter;
class QWidget;

namespace ui::report {

enum class PreviewResult { Shown, AlreadyShowing, Cancelled };

// Lays the report out over `tables` and shows it. `prepare`, when given, runs first with the
// layout's own cursors over the report's tables (`own`, by name): it may set a filter, an index or
// a position on them and change the report's texts (a key filter and the title "Tárolt Gyártó
// Adatai" for the print of one record). The shared tables are never touched; the texts are put
// back before the window opens. The print date is the services' clock. A layout that takes more than a moment
// shows a progress dialog; cancelling it shows nothing (Cancelled). Errors of the layout (and of
// `prepare`) propagate after the tables and texts are back. `parent` defaults to the active modal
// form.
using Prepare = std::function<void(Report& report, const TableResolver& own)>;
PreviewResult preview(Report& report, const TableResolver& tables, const Prepare& prepare = {},
                      QWidget* parent = nullptr);

// Shows a document already laid out, as above.
PreviewResult showPreview(const Document& doc, QWidget* parent = nullptr);

// The program's printer (the services' one), given the reports' defaults the first time it is
// seen: A4, no margins (the reports draw their own), full page. What the printer set-up chooses
// afterwards is kept for every report; a preview changes only its own copy.
QPrinter& programPrinter();

// How long a layout runs before its progress dialog shows, in milliseconds (tests shorten it; a
// negative value brings back the usual moment, 400 ms).
void setLayoutProgressDelay(int milliseconds);

// True while the preview of the report with this name is showing.
bool isPreviewShowing(const std::string& reportName);

// Object names of the preview window and of the progress dialog of a long layout (tests find them
// among the top-level widgets).
inline constexpr const char* kPreviewObjectName = "ReportPreview";
inline constexpr const char* kLayoutProgressObjectName = "ReportProgress";

// Receives the documents instead of the preview window, synchronously (tests; an empty function
// brings the window back). Returns the previous sink.
using PreviewSink = std::function<void(const Document&)>;
PreviewSink setPreviewSink(PreviewSink sink);

} // namespace ui::report
