// The record modify form: the records of a table one at a time in controls bound to the shared
// table, stepped through with a navigator. The key is read-only where a rename dialog changes it.
// The form only ever changes records: while the table shows none (empty, or nothing through its
// filter) every input is read-only, so that typing cannot start a new one.
//
// Two variants:
//  - navigator-post: the navigator posts and cancels; moving with a pending change posts it;
//    closing leaves a pending change in the table's buffer;
//  - "Módosít": a button posts after its required fields were checked, and the form refuses to move
//    to another record or to close (Befejezés, Esc, the title bar) while the record is being edited.
//
// One class for the family; each member is a RecordModifyFormDef (record_members.h holds those of
// the master data).
#pragma once

#include "masterdata/record_add_form.h"

#include "ui/navigator_bar.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QTabWidget;

namespace dbase {
class Table;
}

namespace masterdata {

class RecordModifyForm;
struct FormPages;

struct ModifyInput {
    enum class Kind {
        Edit,   // QLineEdit
        Combo,  // editable QComboBox with fixed items
        Lookup, // QComboBox listing a column of another table
        Memo,   // QPlainTextEdit; no Enter-to-next
    };
    QString name;  // "DBEdit1"
    QString label; // "Név"
    std::string field;
    Kind kind = Kind::Edit;
    bool readOnly = false; // changed only through a dialog of its own
    bool required = false; // required-input background
    int places = 0;        // Edit: a whole number of at most that many digits, refused with its field message
    QStringList items;     // Combo
    LookupSource lookup;   // Lookup
    QString hint;
};

// Postal-code completion into the current record: the bound controls and their fields.
struct PostalFields {
    QString postalCode; // "DBEdit3"
    QString settlement; // "DBEdit4"
    std::string postalField;
    std::string settlementField;
};

enum class ModifyVariant { NavigatorPost, ModifyButton };

struct RecordModifyFormDef {
    QString formName; // "Form17"; the form class is "T" followed by it
    QString caption;
    std::string table; // "tbl_T_Gyarto"
    ModifyVariant variant = ModifyVariant::NavigatorPost;

    std::vector<ModifyInput> inputs; // in tab order
    std::vector<ui::NavigatorBar::Button> navigatorButtons;
    std::map<ui::NavigatorBar::Button, QString> navigatorHints;
    std::vector<FormButton> buttons; // "N" → rename dialog, "K" → type editor, ...
    std::optional<PostalFields> postal;

    // --- "Módosít" variant.
    // Fields that must not be blank (trimmed) when "Módosít" posts.
    std::vector<std::string> requiredFields;
    QString requiredMessage;
    QString savedMessage = QStringLiteral("Az adatrekord módosítása megtörtént !!!");
    QString notEditingMessage = QStringLiteral("Az adatrekord nem áll szerkesztés alatt !!!");
    QString editingMessage =
        QStringLiteral("Az adatrekord szerkesztés alatt áll (előbb fejezze be azt - Módosít vagy Elvet) !!!");
    QString messageCaption = QStringLiteral("Figyelem:");
    QString modifyHint = QStringLiteral("Megadott adatok tárolása !");

    // Before the required fields, with what the controls hold written into the record: a member's
    // own checks in its own order (each with its own message), run also when nothing is being
    // edited; false stops (the hook has said why).
    std::function<bool(RecordModifyForm&)> beforeChecks;
    // After the required fields passed, before the post; false stops (the hook has said why).
    std::function<bool(RecordModifyForm&)> beforePost;
    // Posts the record in place of the plain post: given the plain post, which it must call (a
    // member that writes more rows with the record runs both in one unit of work).
    std::function<void(RecordModifyForm&, const std::function<void()>& postRecord)> post;
    QString savedCaption; // caption of savedMessage; empty: messageCaption

    // Tabs: the inputs on the first and the memos on the second; empty: no tabs. A member with
    // more than inputs adds it through `extend`, and what it must reset at show through `shown`.
    QString fieldsTab;
    QString otherTab;
    std::function<void(RecordModifyForm&, const FormPages&)> extend;
    std::function<void(RecordModifyForm&)> shown;
};

// The navigator hints of the master-data modify forms, first to last, then post and cancel.
std::map<ui::NavigatorBar::Button, QString> standardModifyHints();

class RecordModifyForm : public QDialog {
    Q_OBJECT
public:
    // The table is taken from the data module, which must exist.
    explicit RecordModifyForm(RecordModifyFormDef descriptor, QWidget* parent = nullptr);
    RecordModifyForm(RecordModifyFormDef descriptor, dbase::Table& table, QWidget* parent = nullptr);
    ~RecordModifyForm() override;

    const RecordModifyFormDef& descriptor() const { return d_; }
    QString formClass() const;
    dbase::Table& table() const { return *table_; }

    QWidget* input(const QString& name) const;
    ui::NavigatorBar* navigator() const { return navigator_; }
    QLabel* countLabel() const { return label2_; }
    QTabWidget* tabs() const { return tabs_; }

    // Handlers, by the names the program uses for them.
    void FormShow();
    void BitBtn1Click(); // "Befejezés"
    void BitBtn2Click(); // "Módosít"
    // False cancels the navigator's action.
    bool DBNavigator1BeforeAction(ui::NavigatorBar::Button button);
    void postalCodeExit();
    void settlementExit();
    void openForm(const QString& name);

    void reloadLookups();
    // The table is editing an existing record.
    bool editing() const;
    // Inputs read-only where the member says so, and all of them while there is no record to change.
    void followRecord();

protected:
    void showEvent(QShowEvent* event) override;
    // Every way of closing passes here (Befejezés, Esc, the title bar, Alt+F4).
    void done(int result) override;

private:
    void build();
    bool refuseWhileEditing();
    void complete(bool byPostalCode);

    RecordModifyFormDef d_;
    dbase::Table* table_;
    QLabel* label2_ = nullptr;
    ui::NavigatorBar* navigator_ = nullptr;
    std::map<QString, QPointer<QWidget>> inputs_;
    QTabWidget* tabs_ = nullptr;
};

} // namespace masterdata
