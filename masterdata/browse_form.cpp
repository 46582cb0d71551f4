/*
 * Shows one record of a table at a time in read-only controls and lets the user move, filter,
 * print and follow links. The constructor builds everything from the definition: the top panel,
 * then one control per field, bound to the table and kept in the same order as the field list.
 * Clicks on link or action fields arrive through an event filter that finds the field by an index
 * stored on the control. Printing takes one of three routes, chosen by the definition; two run
 * here and the third is left to a callback. The table and the host are held by reference and must
 * outlive the form.
 */
#include "masterdata/browse_form.h"

#include "masterdata/form_parts.h"
#include "masterdata/record_parts.h"
#include "masterdata/reports.h"

#include "dbase/filter.h"
#include "dbase/table.h"
#include "store/data_module.h"
#include "store/pack.h"
#include "ui/busy_cursor.h"
#include "ui/default_buttons.h"
#include "ui/enter_to_next.h"
#include "ui/error_handler.h"
#include "ui/field_binding.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/navigator_bar.h"
#include "ui/report/preview.h"
#include "ui/table_events.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace masterdata {

namespace {

// Set only on controls whose field has a link or an action; its value is the position in
// def_.fields. On any other object the property reads as an invalid QVariant, which is how
// eventFilter tells them apart.
constexpr const char* kFieldIndexProperty = "browseFieldIndex";

} // namespace

BrowseForm::BrowseForm(BrowseFormDef def, dbase::Table& table, ui::FormHost& host, QWidget* parent)
    : QDialog(parent), def_(std::move(def)), table_(table), host_(host) {
    setProperty("formClass", QLatin1Char('T') + def_.instanceName);
    setWindowTitle(def_.caption);
    // Comes last because build() reads def_ and table_ throughout.
    build();
}

void BrowseForm::build() {
    auto* root = new QVBoxLayout(this);

    // Top panel: record count, print and filter, navigator, close.
    const CountPanel panel = addCountPanel(this, def_.countLabel);
    count_ = panel.count;
    count_->setObjectName(def_.countLabelName);
    QHBoxLayout* top = panel.layout;

    // The number in the object name follows the position on the panel, so SpeedButton1 is the left
    // one in both arrangements, in step with SpeedButton1Click and SpeedButton2Click.
    const QString printName =
        def_.filterButtonFirst ? QStringLiteral("SpeedButton2") : QStringLiteral("SpeedButton1");
    const QString filterName =
        def_.filterButtonFirst ? QStringLiteral("SpeedButton1") : QStringLiteral("SpeedButton2");
    printButton_ = hintSpeedButton(panel.frame, printName, def_.printHint);
    filterButton_ = hintSpeedButton(panel.frame, filterName, def_.filterHint);
    filterButton_->setVisible(!def_.filterForm.isEmpty());
    if (def_.filterButtonFirst) {
        top->addWidget(filterButton_);
        top->addWidget(printButton_);
    } else {
        top->addWidget(printButton_);
        top->addWidget(filterButton_);
    }
    connect(printButton_, &QToolButton::clicked, this,
            ui::guarded(printButton_, [this](auto&&...) { printRecord(); }));
    connect(filterButton_, &QToolButton::clicked, this,
            ui::guarded(filterButton_, [this](auto&&...) { showFilter(); }));

    navigator_ = addNavigator(panel, &table_, browseNavigatorButtons());
    navigator_->setHints({QStringLiteral("Első rekord|Első rekord !"),
                          QStringLiteral("Előző rekord|Előző rekord !"),
                          QStringLiteral("Következő rekord|Következő rekord !"),
                          QStringLiteral("Utolsó rekord|Utolsó rekord !")});
    top->addStretch();
    // An empty slot between the stretch and the close button. It is passed on as pages.top, so
    // that def_.extend can add its own controls there.
    auto* beforeClose = new QHBoxLayout;
    top->addLayout(beforeClose);

    close_ = addFinishButton(panel);
    connect(close_, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    root->addWidget(panel.frame);

    // With tabs the fields stand on the first and the memos on the second.
    FormPages pages = addPages(this, root, def_.fieldsTab, def_.otherTab);
    pages.top = beforeClose;
    tabs_ = pages.tabs;

    // The fields: label over its control, two columns; memos across the form at the end.
    QSet<QString> taken;
    // Every fixed name is collected before any is generated, so a generated name cannot clash with
    // one that comes later in the list. With DBEdit9 and DBEdit10 fixed, the ninth unnamed edit
    // tries 9 and 10, finds both taken and becomes DBEdit11.
    for (const BrowseField& f : def_.fields)
        if (!f.objectName.isEmpty()) taken.insert(f.objectName);
    int nextEdit = 1;
    int nextMemo = 1;
    auto nextName = [&taken](const QString& prefix, int& n) {
        QString name;
        do
            name = prefix + QString::number(n++);
        while (taken.contains(name));
        taken.insert(name);
        return name;
    };

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(10); // between one input and the next label; a label hugs its input
    auto* memos = new QVBoxLayout;
    int cell = 0;
    int labelNo = 3; // Label1 and Label2 are the count
    controls_.reserve(def_.fields.size());
    for (std::size_t i = 0; i < def_.fields.size(); ++i) {
        const BrowseField& f = def_.fields[i];
        // The field type is known only from an open table. If the table is closed while the form
        // is built, or lacks the field, the field becomes a plain one-column edit.
        const bool isMemo =
            table_.active() && table_.fieldIndex(f.field) >= 0 && table_.field(f.field).isMemo();
        auto* label = new QLabel(f.label, this);
        // Skips the number the count label already uses: with countLabelName "Label5" the field
        // labels run 3, 4, 6. The default "Label2" lies below the start and never matches.
        if (QStringLiteral("Label%1").arg(labelNo) == def_.countLabelName) ++labelNo;
        label->setObjectName(QStringLiteral("Label%1").arg(labelNo++));
        QWidget* control = nullptr;
        if (isMemo) {
            auto* memo = new QPlainTextEdit(this);
            memo->setObjectName(f.objectName.isEmpty() ? nextName(QStringLiteral("DBMemo"), nextMemo)
                                                       : f.objectName);
            memo->setReadOnly(true);
            control = memo;
            memos->addWidget(label);
            memos->addWidget(memo, 1);
        } else {
            auto* edit = new QLineEdit(this);
            edit->setObjectName(f.objectName.isEmpty() ? nextName(QStringLiteral("DBEdit"), nextEdit)
                                                       : f.objectName);
            edit->setReadOnly(true);
            control = edit;
            // Each label stands with its own input; a field as wide as a name of the directory
            // takes both columns.
            const bool wide = table_.active() && table_.fieldIndex(f.field) >= 0 &&
                              table_.field(f.field).length >= kWideFieldChars;
            // A wide field has to start in the left column, so an odd cell is left blank. At cell
            // 3 it moves to 4, fills row 2 across both columns, and the next field starts at cell
            // 6, row 3.
            if (wide && cell % 2) ++cell;
            grid->addLayout(labelledInput(label, edit), cell / 2, cell % 2, 1, wide ? 2 : 1);
            cell += wide ? 2 : 1;
        }
        label->setBuddy(control);
        ui::bind(control, table_, f.field);
        if (f.required) markRequired(control);
        if (!f.hint.isEmpty()) ui::setHint(control, f.hint);
        if (f.link || f.action) {
            control->setCursor(Qt::PointingHandCursor);
            control->setProperty(kFieldIndexProperty, int(i));
            control->installEventFilter(this);
        }
        // One entry per field, memo or edit, in field order; control() relies on equal positions
        // in both lists.
        controls_.push_back(control);
    }
    fillPages(*this, pages, {grid, memos, true}, def_.extend);

    // By now the form holds all its field controls, so both calls find the complete set.
    ui::enterToNextAll(this);
    ui::noDefaultButtons(this);
}

QWidget* BrowseForm::control(std::string_view field) const {
    // The first match wins if a field is listed twice. The lookup is valid only once build() has
    // filled controls_, since it indexes that list by the position in def_.fields.
    for (std::size_t i = 0; i < def_.fields.size(); ++i)
        if (def_.fields[i].field == field) return controls_[i];
    return nullptr;
}

void BrowseForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window. Skipping them keeps the user's current tab and does not run the shown callback
    // again.
    if (!event->spontaneous()) FormShow();
}

void BrowseForm::FormShow() {
    showRecordCount(count_, table_);
    if (tabs_) tabs_->setCurrentIndex(0);
    if (def_.shown) def_.shown(*this);
}

void BrowseForm::SpeedButton1Click() {
    def_.filterButtonFirst ? showFilter() : printRecord();
}

void BrowseForm::SpeedButton2Click() {
    def_.filterButtonFirst ? printRecord() : showFilter();
}

void BrowseForm::BitBtn1Click() {
    close();
}

void BrowseForm::showFilter() {
    // The button is hidden when filterForm is empty, so a click always has a form to open. The
    // count is read again afterwards because the filter may have changed it.
    showHostForm(host_, def_.filterForm);
    showRecordCount(count_, table_);
}

bool BrowseForm::eventFilter(QObject* watched, QEvent* event) {
    const QVariant index = watched->property(kFieldIndexProperty);
    if (index.isValid()) {
        const bool dbl = def_.linkTrigger == LinkTrigger::DoubleClick;
        // A single click counts on release, and only if the pointer is still inside the control,
        // so pressing and dragging off cancels it.
        const QEvent::Type wanted = dbl ? QEvent::MouseButtonDblClick : QEvent::MouseButtonRelease;
        if (event->type() == wanted) {
            const auto* me = static_cast<QMouseEvent*>(event);
            auto* w = static_cast<QWidget*>(watched);
            if (me->button() == Qt::LeftButton && w->rect().contains(me->position().toPoint())) {
                const BrowseField& f = def_.fields[std::size_t(index.toInt())];
                // An action takes precedence over a link when a field has both. The event is not
                // consumed here; it goes on to the base class below.
                ui::guard(w, [&] { f.action ? f.action(*this) : openFieldLink(f); });
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString BrowseForm::controlText(const BrowseField& field) const {
    // For a field without a control this is null; both casts then give null and the result is an
    // empty string.
    const QWidget* c = control(field.field);
    if (const auto* edit = qobject_cast<const QLineEdit*>(c)) return edit->text();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(c)) return memo->toPlainText();
    return {};
}

void BrowseForm::openFieldLink(const BrowseField& field) {
    if (!field.link) return;
    const QString value = controlText(field);
    // Text made only of blanks counts as empty here. With reportEmptyLinks on, an empty value goes
    // on to openLink like any other.
    if (!def_.reportEmptyLinks && value.trimmed().isEmpty()) {
        if (*field.link == LinkKind::Mail) openNewMail();
        return;
    }
    openLink(*field.link, value);
}

void BrowseForm::printRecord() {
    switch (def_.print) {
    case RecordPrint::ScratchCopy:
        return printCopy();
    case RecordPrint::Own:
        // Without a callback the print button does nothing.
        if (def_.printOwn) def_.printOwn(*this);
        return;
    case RecordPrint::KeyFilter:
        return printByKey();
    }
}

void BrowseForm::printByKey() {
    dbase::Table& t = table_;
    if (!t.active() || t.isEmpty() || t.recNo() == 0) return; // no record on screen
    // While a preview of this report is open, another print request is dropped without a message.
    if (ui::report::isPreviewShowing(def_.reportName)) return;
    // The key is read from the form's table before the report starts. Quoting lets a name that
    // itself contains quote characters still form a valid condition. If several records share the
    // key, the filter lets all of them through.
    const std::string filter = def_.keyField + " = " + dbase::quote(t.asString(def_.keyField));
    showReport(def_.reportName, [&](ui::report::Report& report, const ui::report::TableResolver& own) {
        // The report's own cursor over the table: the form's table is not touched.
        dbase::Table* printed = own(report.def().table);
        if (!printed) throw std::logic_error("no table " + report.def().table);
        // Exactly this key: the filter builder's case option must not widen it.
        printed->setFilterCaseInsensitive(false);
        printed->setFilter(filter);
        printed->setFiltered(true);
        report.setTitle(def_.printTitle);
        report.setSubtitle(QString());
    });
}

void BrowseForm::printCopy() {
    if (!table_.active() || table_.isEmpty() || table_.recNo() == 0) return; // no record on screen
    // Besides avoiding a second preview, this keeps the scratch table from being refilled and
    // emptied under the one still open.
    if (ui::report::isPreviewShowing(def_.reportName)) return;
    store::TDataModule2* dm = store::currentDataModule();
    dbase::Table* scratch = dm ? dm->table(def_.scratchTable) : nullptr;
    if (!scratch) throw std::logic_error("no scratch table " + def_.scratchTable);

    // The scratch table holds the copy only while it prints: emptied whatever happens.
    auto clear = [&] {
        // A failure between insert and post leaves a half-made record pending; it is dropped
        // before the table is emptied.
        if (scratch->state() != dbase::State::Browse) scratch->cancel();
        store::ClearTmpTable(*scratch, def_.scratchCaption);
    };
    try {
        // Lives only to the end of this block, so the busy cursor is gone before the preview
        // opens.
        ui::BusyCursor busy;
        scratch->insert();
        // The scratch table needs a field of the same name for each field of the form. The values
        // are the texts as displayed, not the raw values of the table.
        for (const BrowseField& f : def_.fields)
            ui::writeFieldText(*scratch, f.field, controlText(f), control(f.field));
        scratch->post();
    } catch (...) {
        clear();
        throw;
    }
    try {
        showReport(def_.reportName);
    } catch (...) {
        clear();
        throw;
    }
    // The copy goes as soon as showReport returns, so the report must have finished with the
    // scratch table by then.
    clear();
}

} // namespace masterdata
