#include "preview.h"

#include "layout.h"
#include "render.h"
#include "table_state_guard.h"

#include "ui/busy_cursor.h"
#include "ui/services.h"

#include <QApplication>
#include <QEventLoop>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <memory>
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

QPrinter& previewPrinter() {
    if (QPrinter* p = services().printer()) return *p;
    static QPrinter own(QPrinter::HighResolution);
    return own;
}

// Takes the report out of the showing set on every path out.
class ShowingMark {
public:
    explicit ShowingMark(std::string name) : name_(std::move(name)) {
        if (!name_.empty()) showing().insert(name_);
    }
    ~ShowingMark() {
        if (!name_.empty()) showing().erase(name_);
    }
    ShowingMark(const ShowingMark&) = delete;
    ShowingMark& operator=(const ShowingMark&) = delete;

private:
    std::string name_;
};

} // namespace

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
    ShowingMark mark(doc.name);
    if (!parent) parent = QApplication::activeModalWidget();

    QPrinter& printer = previewPrinter();
    printer.setFullPage(true);
    printer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4),
                    doc.orientation == Orientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape,
                    QMarginsF(0, 0, 0, 0)));
    printer.setDocName(doc.title);

    auto shared = std::make_shared<const Document>(doc);
    QPointer<QPrintPreviewDialog> dialog = new QPrintPreviewDialog(&printer, parent);
    dialog->setObjectName(QString::fromLatin1(kPreviewObjectName));
    dialog->setWindowTitle(doc.title);
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [shared](QPrinter* p) { print(*shared, *p); });

    QEventLoop loop;
    QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    dialog->show();
    loop.exec();
    if (dialog) dialog->deleteLater();
    return PreviewResult::Shown;
}

PreviewResult preview(Report& report, const TableResolver& tables,
                      const std::function<void(Report&)>& prepare, QWidget* parent) {
    if (!report.name().empty() && isPreviewShowing(report.name())) return PreviewResult::AlreadyShowing;
    Document doc;
    {
        BusyCursor busy;
        const ReportDef& def = report.def();
        std::vector<std::unique_ptr<TableStateGuard>> guards;
        auto guard = [&](const std::string& name) {
            if (name.empty() || !tables) return;
            dbase::Table* t = tables(name);
            if (!t) return;
            for (const auto& g : guards)
                if (&g->table() == t) return;
            guards.push_back(std::make_unique<TableStateGuard>(*t));
        };
        guard(def.table);
        for (const SubDetail& s : def.subDetails)
            guard(s.table);
        const Report::Texts texts = report.saveTexts();
        struct PutBack {
            Report& report;
            const Report::Texts& texts;
            std::vector<std::unique_ptr<TableStateGuard>>& guards;
            ~PutBack() {
                report.restoreTexts(texts);
                for (auto& g : guards)
                    g.reset(); // the master first, then its details
            }
        } putBack{report, texts, guards};
        if (prepare) prepare(report);
        doc = layOut(report, tables, services().now());
    }
    return showPreview(doc, parent);
}

} // namespace ui::report
