// The parts the warehouse movement forms share (see movement_parts.h).
#include "elements/movement_parts.h"

#include "masterdata/form_parts.h"

#include "ui/busy_cursor.h"
#include "ui/number_text.h"
#include "ui/report/preview.h"
#include "ui/services.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>
#include <string_view>

namespace elements {

// Builds the widgets the movement dialogs have in common and supplies the steps around a store:
// reporting a refusal, writing the movement under a busy cursor, and holding a continuation back
// until the slip preview has closed. The frame comes first, because the store and discard buttons
// are added to the panel it returns, behind the stretch. A slip's texts are copied out of the
// inputs by slipTexts before previewSlip receives them, so what is typed while the preview shows
// does not reach the slip.
MovementFrame startMovementForm(QDialog* form, const QString& name, const QString& title,
                                const QString& counted) {
    form->setObjectName(name);
    form->setProperty("formClass", masterdata::formClassOf(name));
    form->setWindowTitle(title);
    form->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    MovementFrame f;
    f.root = new QVBoxLayout(form);
    f.top = masterdata::addCountPanel(form, counted);
    f.top.layout->addStretch(1);
    return f;
}

QPushButton* addStoreButton(const masterdata::CountPanel& top) {
    return masterdata::addPanelButton(top, "BitBtn2", QStringLiteral("Tárol"),
                                      QStringLiteral("Megadott adatok tárolása !"));
}

QPushButton* addDiscardButton(const masterdata::CountPanel& top) {
    return masterdata::addPanelButton(top, "BitBtn3", QStringLiteral("Elvet"),
                                      QStringLiteral("Megadott adatok elvetése !"));
}

QLineEdit* addLabelledEdit(QWidget* parent, QGridLayout* grid, int row, int column, const char* name,
                           const QString& label, bool readOnly, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    // With the default of 0 the input keeps Qt's own length limit; calling setMaxLength(0) would
    // let nothing be entered.
    if (maxLength > 0) e->setMaxLength(maxLength);
    auto* l = new QLabel(label, parent);
    l->setBuddy(e);
    grid->addLayout(masterdata::labelledInput(l, e), row, column);
    return e;
}

std::tuple<QLineEdit*, QLineEdit*, QLineEdit*, QLineEdit*, QLineEdit*>
addElementHead(QWidget* parent, QGridLayout* grid, int columns) {
    // The counter fills the grid row by row, so with three columns the fifth input (i = 4) lands
    // in row 1, column 1. `columns` must not be zero.
    int i = 0;
    auto next = [&](const char* name, const QString& label) {
        QLineEdit* e = addLabelledEdit(parent, grid, i / columns, i % columns, name, label);
        ++i;
        return e;
    };
    QLineEdit* name = next("Edit6", QStringLiteral("Megnevezés"));
    QLineEdit* type = next("Edit9", QStringLiteral("Elem típusa"));
    QLineEdit* maker = next("Edit7", QStringLiteral("Gyártó"));
    QLineEdit* year = next("Edit8", QStringLiteral("Gyárt.éve"));
    QLineEdit* stock = next("Edit12", QStringLiteral("Akt. készlet a raktárban"));
    return {name, type, maker, year, stock};
}

QString shownHundredths(long long hundredths) {
    // The size is taken in unsigned arithmetic because negating the smallest long long would
    // overflow.
    const unsigned long long size = hundredths < 0 ? 0ULL - static_cast<unsigned long long>(hundredths)
                                                   : static_cast<unsigned long long>(hundredths);
    const unsigned long long cents = size % kHundredths;
    // The sign comes from the original value, as the whole part cannot carry it: -5 has the whole
    // part 0 and is written "-0.05" before shownNumber gives it the form for display.
    std::string text = hundredths < 0 ? "-" : "";
    text.append(std::to_string(size / kHundredths)).append(1, '.');
    text.append(1, char('0' + cents / 10)).append(1, char('0' + cents % 10));
    return ui::shownNumber(std::string_view(text));
}

bool passed(const StoreResult& r, const std::function<void()>& reread) {
    if (r.status == StoreStatus::Stored) return true;
    if (!r.message.isEmpty()) ui::services().message(r.message, r.caption);
    if (r.status == StoreStatus::Stale) reread();
    return false;
}

StoreResult storeBusy(const WarehouseTables& tables, const Movement& m) {
    // The cursor object lives until the function returns, so it covers the store itself.
    ui::BusyCursor busy;
    return store(tables, m, ui::services().now().date());
}

void whenPreviewClosed(const std::string& reportName, std::function<void()> then) {
    if (ui::report::isPreviewShowing(reportName)) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String(ui::report::kPreviewObjectName) || !w->isVisible()) continue;
            // The continuation hangs on the preview's destruction, so merely hiding the window
            // does not run it. When no visible preview window is found, control falls through to
            // the direct call below.
            QObject::connect(w, &QObject::destroyed, [then] { then(); });
            return;
        }
    }
    then();
}

SlipTexts slipTexts(const SlipInputs& inputs, const QString& serial, QStringList values) {
    SlipTexts t;
    t.number = inputs.number->text();
    t.name = inputs.name->text();
    t.type = inputs.type->text();
    t.manufacturer = inputs.maker->text();
    t.serial = serial;
    t.year = inputs.year->text();
    t.values = std::move(values);
    t.remarks = inputs.remarks->toPlainText();
    return t;
}

void previewSlip(Slip slip, const SlipTexts& texts, QWidget* parent, bool& waiting,
                 std::function<void()> then) {
    fillSlip(slip, texts);
    ui::report::Report& report = slipReport(slip);
    ui::report::preview(
        report, [](std::string_view) -> dbase::Table* { return nullptr; }, {}, parent);
    // Set before whenPreviewClosed, which may run the continuation at once; set afterwards, the
    // flag would then stay true with no preview left to clear it.
    waiting = true;
    whenPreviewClosed(report.name(), [&waiting, then = std::move(then)] {
        // Cleared before the continuation, so that code already sees the wait as over.
        waiting = false;
        then();
    });
}

} // namespace elements
