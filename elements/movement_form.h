// The receipt form (TForm47, "Hardver elemek bevételezése:") and the issue form (TForm49, "Hardver
// elemek kivételezése:"): one form class, the kind deciding the few inputs that differ (unit price,
// price and supplier on the receipt; the reason on the issue). The user picks an element in the search
// panel, types the movement and stores it; the form only collects and checks the input and hands it to
// the warehouse core (warehouse.h), which checks the figures again and stores all or nothing.
//
// The slip preview does not block the form: after "Igen" the save goes on when the preview closes,
// with the input as it was at the question; a second "Tárol" meanwhile starts nothing.
#pragma once

#include "elements/warehouse.h"

#include "dbase/table_state.h"
#include "ui/masked_input.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class FormHost;
}

namespace elements {

class ElementSearchPanel;

struct SoftwareTables {
    dbase::Table* links = nullptr;    // tbl_Szoftver_elem
    dbase::Table* staging = nullptr;  // tbl_Szoftver_elem_tmp
    dbase::Table* software = nullptr; // tbl_Szoftver
};

class MovementForm : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Receipt, Issue };
    MovementForm(Kind kind, const WarehouseTables& tables, const SoftwareTables& software, ui::FormHost* host,
                 QWidget* parent = nullptr);
    ~MovementForm() override;

    Kind kind() const { return kind_; }
    // True while a save waits for its slip preview to close.
    bool waitingForSlip() const { return waiting_; }

    void FormShow();
    void BitBtn2Click(); // "Tárol"
    void BitBtn3Click(); // "Elvet"
    void BitBtn4Click(); // pick
    void MaskEdit2Exit();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    // Puts the element table's index back as it was before the show (not while a save waits).
    void restoreTableState();
    void fullReset();
    void showFigures(const ElementFigures& f);
    void proposeNumber();
    void refreshAfterStale();
    std::optional<Movement> collect();
    void finishSave(const Movement& m);
    void handOver();

    Kind kind_;
    WarehouseTables tables_;
    SoftwareTables software_;
    ui::FormHost* host_;
    std::optional<dbase::TableStateGuard> keep_;
    DocumentNumber document_;
    ElementFigures shown_;
    QString serial_;
    bool waiting_ = false;

    QLabel* Label2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    ElementSearchPanel* panel_ = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLineEdit* Edit9 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QLineEdit* Edit8 = nullptr;
    QLineEdit* Edit12 = nullptr;
    QLineEdit* Edit10 = nullptr;
    QLineEdit* Edit11 = nullptr;
    QLineEdit* MaskEdit1 = nullptr;
    QLineEdit* MaskEdit2 = nullptr; // receipt
    QLineEdit* MaskEdit3 = nullptr; // receipt
    QLineEdit* Edit13 = nullptr;
    QLineEdit* Edit14 = nullptr;    // receipt
    QComboBox* ComboBox1 = nullptr; // issue
    QLineEdit* Edit15 = nullptr;
    QLineEdit* Edit16 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
};

// The issue reasons offered.
QStringList issueReasons();

// A mask input's text as the form reads it: the blanks as spaces, trimmed.
using ui::maskedText;

} // namespace elements
