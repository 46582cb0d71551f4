// What the invoice add form and the invoice modify form share: the supplier box with the supplier's
// data beside it, the head inputs, the item inputs with their calculator, the grid of the item
// staging table with its popup, the item count and the totals. The two forms differ in their control
// names, captions and what their buttons do; each is a class of its own over this one
// (InvoiceAddForm, InvoiceModifyForm) and says what differs through an InvoiceFormDef and the
// virtual steps below.
//
// Nothing reaches the invoice tables before the save, which runs in one unit of work: the head and
// its items are written whole or not at all, and a refused save keeps the inputs and the staged
// items as they were. An invoice number names one invoice: it is stored without surrounding blanks
// and a save that would give a second head the same number is refused.
#pragma once

#include "invoices/item_calculator.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace dbase {
class Table;
}

namespace ui {
class DbGrid;
}

namespace invoices {

// A push button of the form: object name, caption, hint.
struct InvoiceButton {
    QString name;
    QString caption;
    QString hint;
};

// The numbers N of the inputs named "EditN": the first of the six supplier fields, the invoice
// number, the first of the three references, the article, the item name and the remark.
struct InvoiceEditNumbers {
    int supplierData, number, references, article, itemName, remark;
};

struct InvoiceFormDef {
    QString form;           // instance name, "Form25"
    QString caption;        // window title
    QString messageCaption; // caption of the form's messages, "Számla adatok felvétele:"

    // Object names of the inputs.
    QStringList supplierData; // the six read-only supplier fields
    QString number;           // invoice number
    QStringList references;   // order, delivery-note and merchant references
    QString article, itemName, remark;

    QString itemGroup; // caption of the group of the item inputs

    InvoiceButton itemStore;
    InvoiceButton itemDiscard;
    InvoiceButton save;
    InvoiceButton reset;
    QString resetQuestion;

    // The window title: the messages' caption after a blank.
    void setCaptions(const QString& message);
    // The object names of the inputs from their numbers.
    void nameEdits(const InvoiceEditNumbers& n);
};

// The three head-input messages of the save.
inline constexpr char kDuplicateNumber[] = "Már szerepel ilyen számú számla az adatbázisban !!!";

class InvoiceForm : public QDialog {
    Q_OBJECT
public:
    ~InvoiceForm() override;

    const InvoiceFormDef& def() const { return d_; }

    // --- Handlers shared by both forms.
    void DBLookupComboBox1Exit(); // supplier lookup, on entering and on leaving the box
    // The item calculator, on leaving the name or an amount (`left`, checked first).
    void itemExit(const QLineEdit* left = nullptr);
    void PopupMenu1Popup();
    void Mdosts1Click(); // popup "Módosítás": the row into the item inputs
    void rls1Click();    // popup "Törlés"
    void itemStoreClick();
    void itemDiscardClick();
    void saveClick();
    void resetClick();
    void BitBtn1Click(); // "Befejezés"
    void SpeedButton1Click();

    // Whether a staged row is being changed (the grid is disabled meanwhile).
    bool itemEditing() const { return editRow_.has_value(); }
    ui::DbGrid* grid() const { return grid_; }
    QMenu* popupMenu() const { return popup_; }
    QLabel* countLabel() const { return count_; }

protected:
    InvoiceForm(InvoiceFormDef def, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    void done(int result) override;

    virtual void FormShow() = 0;
    // The item store after the checks, with the amounts read: change or add the staged row.
    virtual void storeItem(const ItemAmounts& amounts) = 0;
    // The save after the head checks and the staged-row check; raises on failure.
    virtual void saveInvoice() = 0;
    // The reset after its question was answered Yes.
    virtual void resetForm() = 0;
    // The "Aktuális tétel szám" shown when no row is being changed.
    virtual QString idleItemNumber() const = 0;

    // --- Steps the two forms build from.
    dbase::Table& heads() const;
    dbase::Table& items() const;
    dbase::Table& staging() const;
    QLineEdit* edit(const QString& name) const;
    QComboBox* supplierBox() const { return supplier_; }

    void message(const QString& text) const;
    void showRecordCount();
    void reloadSuppliers();
    // The texts of the head and item inputs cleared (the supplier box to no supplier).
    void clearHead();
    void clearItemInputs();
    // Recounts the staged rows and sums their amounts into the displays.
    void showItemSummary();
    // Item-edit mode off: the grid enabled again.
    void endItemEdit();

    QString numberText() const; // trimmed
    // The checks of the head before an item is stored and before the save.
    bool headGiven() const;
    bool datesValid() const;
    // The amounts of the item inputs as numbers (ConversionError naming the input for a bad one);
    // `first`, one of them, is read before the others.
    ItemAmounts readAmounts(const QLineEdit* first = nullptr) const;
    // Every required item input given.
    bool itemGiven() const;
    // Writes the item inputs, with the head's supplier and number when `link`, into the current
    // staged row (in edit or insert state) and posts it; on failure the row is cancelled, so no
    // half-filled row stays behind.
    void writeItem(const ItemAmounts& amounts, bool link);
    // Fills the head inputs from a stored head (a supplier gone from the register: no supplier).
    void showHead(const dbase::Table& head);
    // Writes the head inputs and the totals into the current record of `heads()` (in edit or insert).
    void writeHead();
    // The supplier and the number of the head inputs into a row of items.
    void linkItem(dbase::Table& row) const;
    // Whether another head than `self` (a record number; 0: none) holds the invoice number. Shows
    // nothing: the save asks inside its unit of work and reports after it.
    enum class NumberCheck { Free, Taken, Failed };
    NumberCheck checkNumber(std::uint32_t self) const;
    void reportNumber(NumberCheck check) const;
    // After a save that was rolled back: the head table back on `headRec` and every view told.
    void afterRollback(std::uint32_t headRec);
    // The save's frame: in one unit of work, `write` runs when the invoice number is free of heads
    // other than `self`. A failure rolls back, puts the head table on `headRec` and raises; a taken
    // number (or one that could not be looked up) is reported after the unit of work let the folder
    // go. True when `write` was committed.
    bool saveInUnitOfWork(std::uint32_t self, std::uint32_t headRec, const std::function<void()>& write);
    // After a committed save: the staging table emptied (its rows went with the save already).
    void emptyAfterSave();
    // Runs the save's checks; false when one refused (its message shown).
    bool saveChecksPass() const;

    std::optional<std::uint32_t> editRow_; // staging record being changed

private:
    void build();
    void buildHead(QVBoxLayout* main);
    void buildItems(QVBoxLayout* main);

    InvoiceFormDef d_;
    QLabel* count_ = nullptr;
    QComboBox* supplier_ = nullptr;
    QComboBox* payment_ = nullptr;
    QLineEdit* dates_[3] = {};
    QLineEdit* amounts_[6] = {}; // MaskEdit4 .. MaskEdit9
    QLabel* currentItem_ = nullptr;
    QLabel* itemCount_ = nullptr;
    QLabel* totals_[3] = {};
    ui::DbGrid* grid_ = nullptr;
    QMenu* popup_ = nullptr;
    QAction* modifyAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
    std::map<QString, QPointer<QLineEdit>> edits_;
};

} // namespace invoices
