// The preview window of a report, from which the user pages, zooms and prints.
//
// A request lays the report out first and puts back everything the request changed for the print
// (filters, index, position of the tables, the report's label texts), and only then opens the
// window, so no form sees the temporary state while the preview shows. The window is not modal:
// the main window and the form that asked stay usable. The call still returns only when the
// window is closed, because a local event loop runs meanwhile; callers that go on after the preview
// (a save after its slip) rely on that. Two previews of different reports may be open at once;
// since their loops nest, the first call returns only after the later window has closed too.
// A request for a report whose preview is already showing does nothing.
#pragma once

#include "document.h"
#include "report.h"

#include <functional>
#include <string>

class QWidget;

namespace ui::report {

enum class PreviewResult { Shown, AlreadyShowing };

// Lays the report out over `tables` and shows it. `prepare`, when given, runs first and may set a
// filter, an index or a position on the report's tables and change the report's texts (a key filter
// and the title "Tárolt Gyártó Adatai" for the print of one record); all of it is put back before
// the window opens. The print date is the services' clock. Errors of the layout (and of `prepare`)
// propagate after the tables and texts are back. `parent` defaults to the active modal form.
PreviewResult preview(Report& report, const TableResolver& tables,
                      const std::function<void(Report&)>& prepare = {}, QWidget* parent = nullptr);

// Shows a document already laid out, as above.
PreviewResult showPreview(const Document& doc, QWidget* parent = nullptr);

// True while the preview of the report with this name is showing.
bool isPreviewShowing(const std::string& reportName);

// Object name of the preview window (tests find it among the top-level widgets).
inline constexpr const char* kPreviewObjectName = "ReportPreview";

// Receives the documents instead of the preview window, synchronously (tests; an empty function
// brings the window back). Returns the previous sink.
using PreviewSink = std::function<void(const Document&)>;
PreviewSink setPreviewSink(PreviewSink sink);

} // namespace ui::report
