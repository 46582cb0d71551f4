// The key rename dialog: a small modal dialog over the current record of a shared table that
// changes one protected field of it, either the record's name (the key of its table, refused when
// another record already holds it) or a number guarded by check digits (the supplier's tax number
// and bank account). It remembers the value the record had when the dialog was shown, so that
// "Elvet" can put it back into the input.
//
// One class for the whole family; each member is a KeyRenameDialogDef (masterdata's own members
// are in rename_delete_members.cpp, later registers add theirs).
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace dbase {
class Table;
}

namespace masterdata {

struct KeyRenameDialogDef {
    enum class Kind {
        Name,        // the key: required, refused when the table holds it already
        TaxNumber,   // "99999999-9-99", checked, no duplicate search
        BankAccount, // "99999999-99999999-99999999", checked, no duplicate search
    };

    QString instance; // "Form18"; the form class is "T" followed by it
    QString caption;
    std::string table; // data-module component, "tbl_T_Gyarto"
    Kind kind = Kind::Name;
    std::string index; // the name tag the duplicate search runs on ("" for the check-digit kinds)
    std::string field;

    QString inputName;  // "Edit1", "MaskEdit1"
    QString inputLabel; // "Név"
    int maxLength = 25; // name kind only

    QString setHint;  // "Beállít"
    QString undoText; // "Elvet" or "Alaphelyzet"
    QString undoHint;

    QString requiredMessage, requiredCaption;
    QString duplicateMessage, duplicateCaption;
    // Caption of "Hiba történt !!!" when the duplicate search fails.
    QString errorCaption;
    // After a successful rename the remembered value becomes the new name, so the undo button
    // shows it from then on.
    bool rememberNewValue = false;

    // A refusal of the member's own, checked after the required input and before the duplicate search
    // (an element with stock movements keeps its name): true refuses with the message.
    std::function<bool(dbase::Table&)> refuse;
    QString refuseMessage, refuseCaption;

    // --- Options of the registers whose key other tables carry (the element register).
    // The new name is stored and searched without its leading and trailing blanks.
    bool trimName = false;
    // The table's index at "Beállít" is put back on every path, refusals included.
    bool keepIndex = false;
    // A refusal of the new name itself, after `refuse` and before the duplicate search (a name other
    // tables still carry): true refuses with the message.
    std::function<bool(const QString& newName)> refuseName;
    QString refuseNameMessage, refuseNameCaption;
    // The rows of other tables that carry the old name, changed to the new one before the record
    // itself: with it, the whole rename is one unit of work (all of it or nothing). The hook collects
    // the rows it changes before its first write, since rows may leave a view keyed by the name.
    std::function<void(dbase::Table&, const QString& oldName, const QString& newName)> renameDependents;
    // After a rename with dependents was committed, or rolled back: views to read again.
    std::function<void()> dependentsChanged;
};

class KeyRenameDialog : public QDialog {
    Q_OBJECT
public:
    explicit KeyRenameDialog(KeyRenameDialogDef descriptor, dbase::Table& table, QWidget* parent = nullptr);
    // Over the data module's table named in the descriptor.
    explicit KeyRenameDialog(KeyRenameDialogDef descriptor, QWidget* parent = nullptr);

    const KeyRenameDialogDef& descriptor() const { return d_; }
    dbase::Table& table() const { return *table_; }
    // The value the record had when the dialog was last shown (or was last renamed to, for a
    // member that remembers the new value).
    const QString& rememberedValue() const { return remembered_; }

    QLineEdit* input() const { return input_; }

    // Handlers.
    void FormShow();
    void BitBtn1Click(); // "Befejezés"
    void BitBtn2Click(); // "Beállít"
    void BitBtn3Click(); // "Elvet" / "Alaphelyzet"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void renameKey();
    void renameWithDependents(const QString& name);
    void storeChecked();
    QString currentValue() const;

    KeyRenameDialogDef d_;
    dbase::Table* table_;
    QString remembered_;
    QLineEdit* input_ = nullptr;
    QLabel* inputLabel_ = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
};

// The class names the members go by.
using TForm18 = KeyRenameDialog;
using TForm22 = KeyRenameDialog;
using TForm23 = KeyRenameDialog;
using TForm24 = KeyRenameDialog;
using TForm188 = KeyRenameDialog;

} // namespace masterdata
