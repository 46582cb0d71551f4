// The building parts the warehouse movement forms share: the receipt and issue form (MovementForm)
// and the reversal forms with their chooser (ReversalForm, ReversalChooserForm). The labelled inputs
// and the element's head of inputs, the store of a movement under a busy cursor with the report of a
// refused one, and the slip preview the save waits for.
#pragma once

#include "elements/slips.h"
#include "elements/warehouse.h"

#include "masterdata/form_parts.h"

#include <QString>

#include <functional>
#include <string>
#include <tuple>

class QDialog;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace elements {

// The start of a movement form: its name (its class "T" + name) and title, no help button, and a
// vertical layout whose first row is the top panel counting `counted`, its count label in `count`.
// The panel's buttons follow its stretch; the result is the panel and the layout.
struct MovementFrame {
    QVBoxLayout* root = nullptr;
    masterdata::CountPanel top;
};
MovementFrame startMovementForm(QDialog* form, const QString& name, const QString& title,
                                const QString& counted);

// The panel's "Tárol" (BitBtn2) and "Elvet" (BitBtn3) buttons.
QPushButton* addStoreButton(const masterdata::CountPanel& top);
QPushButton* addDiscardButton(const masterdata::CountPanel& top);

// A line input named `name` with its label above it, at `row`, `column` of `grid`.
QLineEdit* addLabelledEdit(QWidget* parent, QGridLayout* grid, int row, int column, const char* name,
                           const QString& label, bool readOnly = true, int maxLength = 0);

// The read-only inputs of the element a movement is about, filled row by row into `columns` columns of
// `grid`: name (Edit6), type (Edit9), maker (Edit7), year of make (Edit8) and stock (Edit12).
std::tuple<QLineEdit*, QLineEdit*, QLineEdit*, QLineEdit*, QLineEdit*>
addElementHead(QWidget* parent, QGridLayout* grid, int columns);

// A stock or quantity in hundredths as the grids show it ("2,5", "3"), written from its digits.
QString shownHundredths(long long hundredths);

// Whether the check or the store of a movement passed; otherwise its message (if any) is shown and,
// where the figures shown had gone stale, `reread` runs.
bool passed(const StoreResult& r, const std::function<void()>& reread);

// Stores the movement, dated today, under a busy cursor.
StoreResult storeBusy(const WarehouseTables& tables, const Movement& m);

// Runs `then` when the preview of the report closes; at once when none is showing.
void whenPreviewClosed(const std::string& reportName, std::function<void()> then);

// The inputs a movement form shows the slip's head in: the document number (Edit13) and the element's
// name (Edit6), type (Edit9), maker (Edit7) and year of make (Edit8); the remarks (Memo1).
struct SlipInputs {
    const QLineEdit* number = nullptr;
    const QLineEdit* name = nullptr;
    const QLineEdit* type = nullptr;
    const QLineEdit* maker = nullptr;
    const QLineEdit* year = nullptr;
    const QPlainTextEdit* remarks = nullptr;
};
// A slip's texts as the form shows them: the head and remarks from `inputs`, the element's serial
// number and the movement rows' `values` (in the order of slipCaptions).
SlipTexts slipTexts(const SlipInputs& inputs, const QString& serial, QStringList values);

// Fills the slip and shows its preview; `waiting` holds while the preview shows, and `then` runs when
// it closes.
void previewSlip(Slip slip, const SlipTexts& texts, QWidget* parent, bool& waiting,
                 std::function<void()> then);

} // namespace elements
