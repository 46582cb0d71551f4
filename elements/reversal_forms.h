// Reversal of receipts and issues: the chooser TForm51 ("Raktári mozgás sztornózása:") lists the items
// of a picked element; a double click routes the chosen item to the receipt reversal form TForm52
// ("Hardver elem bevételezés sztornózása:") or the issue reversal form TForm54 ("Hardver elem
// kivételezés sztornózása:"), one form class for both. The reversal form keeps the chosen item's record
// number, element and item number from the double click and the core checks them at the save, so the
// item reversed is the one chosen even when the item list moved meanwhile.
#pragma once

#include "elements/warehouse.h"

#include "dbase/table_state.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class DbGrid;
class FormHost;
} // namespace ui

namespace elements {

class ElementSearchPanel;

// What the chooser hands the reversal form: the element as shown and the chosen item.
struct ChooserElement {
    QString name, type, manufacturer, year, stock, serial;
};

class ReversalForm : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Receipt, Issue }; // what is reversed
    ReversalForm(Kind kind, const WarehouseTables& tables, QWidget* parent = nullptr);
    ~ReversalForm() override;

    // Set by the chooser before the show.
    void prepare(const ChooserElement& element, const ChosenItem& item);
    bool waitingForSlip() const { return waiting_; }
    // The stock after the last stored reversal, in hundredths (the chooser shows it).
    std::optional<long long> storedStock() const { return storedStock_; }

    void FormShow();
    void BitBtn2Click(); // "Tárol"
    void BitBtn3Click(); // "Elvet"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void finishSave(const Movement& m);
    QString defaultOtherA() const;

    Kind kind_;
    WarehouseTables tables_;
    ChooserElement element_;
    ChosenItem item_;
    ElementFigures shown_;
    DocumentNumber document_;
    bool waiting_ = false;
    std::optional<long long> storedStock_;
    long long stockAfterShown_ = 0; // hundredths, as "Készlet a sztornó után" shows it

    QLabel* Label2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QLineEdit *Edit6 = nullptr, *Edit9 = nullptr, *Edit7 = nullptr, *Edit8 = nullptr, *Edit12 = nullptr;
    // The reversed item (read-only).
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit18 = nullptr, *MaskEdit5 = nullptr,
              *MaskEdit6 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr, *Edit20 = nullptr, *Edit5 = nullptr,
              *Edit10 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    // The reversal.
    QLineEdit *Edit11 = nullptr, *Edit19 = nullptr, *Edit13 = nullptr, *Edit16 = nullptr, *Edit14 = nullptr,
              *Edit15 = nullptr, *Edit17 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
};

class ReversalChooserForm : public QDialog {
    Q_OBJECT
public:
    ReversalChooserForm(const WarehouseTables& tables, ui::FormHost* host, QWidget* parent = nullptr);
    ~ReversalChooserForm() override;

    void FormShow();
    void BitBtn3Click(); // "Elvet"
    void BitBtn4Click(); // pick
    void DBGrid2DblClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restoreTableState();
    void reset();
    void showItems();

    WarehouseTables tables_;
    ui::FormHost* host_;
    std::optional<dbase::TableStateGuard> keep_;
    QString serial_;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    ElementSearchPanel* panel_ = nullptr;
    QLineEdit *Edit6 = nullptr, *Edit9 = nullptr, *Edit7 = nullptr, *Edit8 = nullptr, *Edit12 = nullptr;
    ui::DbGrid* DBGrid2 = nullptr;
};

} // namespace elements
