/*
 * Turns a report into a print preview. preview() lays the report out while a progress dialog lets
 * the user stop it, puts the label texts back and passes the finished document to showPreview(),
 * which gives it to the sink if one is set and otherwise opens a dialog on a printer of its own.
 * The dialog draws through print() whenever it asks for painting. The names of open previews, the
 * sink and the progress delay are state shared by all calls.
 */
#include "preview.h"

#include "layout.h"
#include "render.h"

#include "ui/busy_cursor.h"
#include "ui/services.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace ui::report {

namespace {

std::set<std::string>& showing() {
    static std::set<std::string> names;
    return names;
}

PreviewSink& sink() {
    static PreviewSink s;
    return s;
}

QPageLayout::Orientation pageOrientation(Orientation o) {
    return o == Orientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
}

// A printer of the preview's own with the program printer's choices and the report's orientation,
// so that neither the preview nor its print dialog changes what the printer set-up chose, and two
// previews of different orientations do not share one page layout.
std::unique_ptr<QPrinter> previewPrinter(const Document& doc) {
    QPrinter& chosen = programPrinter();
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // A native printer with a name is taken over by that name. In the other cases, a PDF choice or
    // no printer name, the copy writes PDF to the same output file name.
    if (chosen.outputFormat() == QPrinter::NativeFormat && !chosen.printerName().isEmpty()) {
        p->setPrinterName(chosen.printerName());
    } else {
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(chosen.outputFileName());
    }
    p->setFullPage(true);
    QPageLayout layout = chosen.pageLayout();
    layout.setOrientation(pageOrientation(doc.orientation));
    p->setPageLayout(layout);
    p->setColorMode(chosen.colorMode());
    p->setDuplex(chosen.duplex());
    p->setCopyCount(chosen.copyCount());
    p->setDocName(doc.title);
    return p;
}

// The preview's action with Qt's own (translated) text, nullptr when it has none such.
QAction* previewAction(QPrintPreviewDialog& dialog, const char* text) {
    // The text has to be Qt's own source string: it is translated in Qt's context and then
    // compared with the action's label, so the lookup also works with a translation loaded.
    // Callers must handle nullptr.
    const QString wanted = QCoreApplication::translate("QPrintPreviewDialog", text);
    for (QAction* a : dialog.findChildren<QAction*>())
        if (a->text() == wanted) return a;
    return nullptr;
}

constexpr int kDefaultProgressDelayMs = 400;
int progressDelayMs = kDefaultProgressDelayMs;

// Asks for the progress of a long layout: nothing for the first moment, then a dialog that the
// user may cancel.
class LayoutProgressDialog {
public:
    explicit LayoutProgressDialog(QWidget* parent) : parent_(parent) { clock_.start(); }

    // False when the user has cancelled.
    bool update(std::uint32_t done, std::uint32_t total) {
        // 63 of 64 calls return at once without reading the clock, which keeps the cost per record
        // low. A layout with fewer than 64 calls shows no dialog.
        if (++calls_ % 64 != 0) return true;
        const qint64 now = clock_.elapsed();
        if (!dialog_) {
            if (now < progressDelayMs) return true;
            dialog_.emplace(QStringLiteral("Lista készítése ..."), QStringLiteral("Mégsem"), 0, 100, parent_);
            dialog_->setObjectName(QString::fromLatin1(kLayoutProgressObjectName));
            dialog_->setWindowTitle(QStringLiteral("Nyomtatás:"));
            dialog_->setWindowModality(Qt::ApplicationModal);
            dialog_->setMinimumDuration(0);
            dialog_->setAutoReset(false);
            dialog_->setAutoClose(false);
        } else if (now - lastShown_ < kStepMs) {
            return true;
        }
        lastShown_ = now;
        // The product is taken in 64 bits because done * 100 overflows 32 bits from 42,949,673
        // records on. 500 of 2000 gives 25, 2000 of 2000 is capped at 99, below the dialog's
        // maximum, and a total of 0 gives 0.
        const int percent = total ? int(std::min<std::uint64_t>(99, std::uint64_t(done) * 100 / total)) : 0;
        dialog_->setValue(percent); // processes events: the dialog paints and hears its button
        QCoreApplication::processEvents();
        return !dialog_->wasCanceled();
    }

private:
    static constexpr qint64 kStepMs = 50;
    QWidget* parent_;
    QElapsedTimer clock_;
    qint64 lastShown_ = 0;
    std::uint64_t calls_ = 0;
    std::optional<QProgressDialog> dialog_;
};

} // namespace

QPrinter& programPrinter() {
    static QPrinter own(QPrinter::HighResolution);
    QPrinter* p = services().printer();
    if (!p) p = &own;
    static QPrinter* prepared = nullptr;
    // The defaults are applied when the printer differs from the one prepared last. Applying them
    // on every call would wipe out the paper and margins chosen in the printer set-up.
    if (p != prepared) {
        prepared = p;
        p->setFullPage(true);
        p->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    }
    return *p;
}

void setLayoutProgressDelay(int milliseconds) {
    progressDelayMs = milliseconds < 0 ? kDefaultProgressDelayMs : milliseconds;
}

bool isPreviewShowing(const std::string& reportName) {
    return showing().count(reportName) > 0;
}

PreviewSink setPreviewSink(PreviewSink s) {
    PreviewSink old = std::move(sink());
    sink() = std::move(s);
    return old;
}

PreviewResult showPreview(const Document& doc, QWidget* parent) {
    if (!doc.name.empty() && isPreviewShowing(doc.name)) return PreviewResult::AlreadyShowing;
    if (sink()) {
        sink()(doc);
        return PreviewResult::Shown;
    }
    if (!parent) parent = QApplication::activeModalWidget();

    // The window outlives this call and can ask for painting more than once, so it holds a copy of
    // the document, not the caller's reference.
    auto shared = std::make_shared<const Document>(doc);
    std::shared_ptr<QPrinter> printer = previewPrinter(doc);
    auto* dialog = new QPrintPreviewDialog(printer.get(), parent);
    dialog->setObjectName(QString::fromLatin1(kPreviewObjectName));
    dialog->setWindowTitle(doc.title);
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The reports fix their own page layout: the preview's orientation and page set-up would only be
    // undone at the next drawing.
    for (const char* text : {"Portrait", "Landscape", "Page setup"})
        if (QAction* a = previewAction(*dialog, text)) a->setVisible(false);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [shared](QPrinter* p) { print(*shared, *p); });
    if (!doc.name.empty()) {
        // The name is released when the dialog is destroyed, which WA_DeleteOnClose brings about
        // on closing. The slot also holds the printer: the dialog has a bare pointer to it, and
        // destroyed is emitted from the QObject destructor, after the dialog's own destructor has
        // run.
        showing().insert(doc.name);
        QObject::connect(dialog, &QObject::destroyed, [name = doc.name, printer] { showing().erase(name); });
    } else {
        QObject::connect(dialog, &QObject::destroyed, [printer] {});
    }

    // Large, centred on the screen of the form that asked, the page as wide as the window.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect avail = screen->availableGeometry();
        QRect r(0, 0, avail.width() * 9 / 10, avail.height() * 9 / 10);
        r.moveCenter(avail.center());
        dialog->setGeometry(r);
    }
    dialog->show();
    if (QAction* fitWidth = previewAction(*dialog, "Fit width")) fitWidth->trigger();
    if (auto* view = dialog->findChild<QPrintPreviewWidget*>())
        view->setZoomMode(QPrintPreviewWidget::FitToWidth);
    return PreviewResult::Shown;
}

PreviewResult preview(Report& report, const TableResolver& tables, const Prepare& prepare, QWidget* parent) {
    // Checked before the layout so that a refused request costs no work; showPreview() checks
    // again for callers that come with a finished document.
    if (!report.name().empty() && isPreviewShowing(report.name())) return PreviewResult::AlreadyShowing;
    if (!parent) parent = QApplication::activeModalWidget();
    Document doc;
    try {
        BusyCursor busy;
        const Report::Texts texts = report.saveTexts();
        // The order of these locals matters. They are destroyed in reverse, so the progress dialog
        // and the cursors go first, then the label texts are put back from `texts`, which putBack
        // refers to. This happens on success, on cancelling and on other exceptions, before
        // showPreview() runs below.
        struct PutBack {
            Report& report;
            const Report::Texts& texts;
            ~PutBack() { report.restoreTexts(texts); }
        } putBack{report, texts};
        OwnCursors own(tables);
        if (prepare) prepare(report, own.resolver());
        LayoutProgressDialog progress(parent);
        doc = layOut(report, own.resolver(), services().now(),
                     [&](std::uint32_t done, std::uint32_t total) { return progress.update(done, total); });
    } catch (const LayoutCancelled&) {
        return PreviewResult::Cancelled;
    }
    return showPreview(doc, parent);
}

} // namespace ui::report
