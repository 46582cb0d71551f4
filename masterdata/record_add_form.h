// The record add form: one new record of a table typed into plain (unbound) inputs. Nothing touches
// the table until "Tárol": required inputs, the member's own checks, a search of the name index for
// the name, then the insert; the inputs are cleared for the next record. The form stays open until
// "Befejezés".
//
// One class for the whole family; each member is a RecordAddFormDef (record_members.h holds those
// of the master data). Registers add their own members with their own descriptors and, where they
// need more than inputs copied to fields (serial counters, staged detail rows), the hooks below.
#pragma once

#include "masterdata/check_digits.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace dbase {
class Table;
}

namespace masterdata {

class RecordAddForm;
struct FormPages;

// A column of a table whose values fill a lookup list ("tbl_Orsz", "MEGNEV").
struct LookupSource {
    std::string table;
    std::string field;
};

// A check of one input's text before the save: fails with `message` under `caption`.
struct InputCheck {
    CheckResult (*check)(QStringView text) = nullptr;
    QString message;
    QString caption;
};

// How a masked input's text goes into its field.
enum class MaskStore {
    Text,           // the text as the input shows it, blanks and literals included
    EmptyWhenBlank, // the same, or empty when nothing was typed into it
};

struct AddInput {
    enum class Kind {
        Edit,     // QLineEdit
        MaskEdit, // QLineEdit with an input mask
        Combo,    // editable QComboBox with fixed items; its text is stored
        Lookup,   // QComboBox listing a column of another table; the chosen text is stored
        Memo,     // QPlainTextEdit; no Enter-to-next
    };
    QString name;      // object name: "Edit1"
    QString label;     // "Név"
    std::string field; // target field; empty: the input is not stored by the form itself
    Kind kind = Kind::Edit;
    int maxLength = 0; // typed characters at most; 0: no limit
    QString mask;      // MaskEdit: the mask as written with the VCL digit rule ("99999999-9-99")
    MaskStore maskStore = MaskStore::Text;
    QStringList items;               // Combo
    LookupSource lookup;             // Lookup
    std::optional<InputCheck> check; // run after the required inputs, in input order
    QString hint;
};

// An input that must not be blank (trimmed), with the message shown when it is.
struct RequiredInput {
    QString input; // object name
    QString message;
    QString caption;
};

// Postal-code completion between the address inputs (object names).
struct PostalInputs {
    QString postalCode; // leaving it fills the settlement (and the prefixes)
    QString settlement; // leaving it fills the postal code (and the prefixes)
    QString phone;      // prefilled with "(area code) - "
    QString fax;
};

// A speed button that shows another form modally ("K" → "Form186"); lookup lists are read again
// when it returns, since that form may have changed them.
struct FormButton {
    QString name;    // "SpeedButton1"
    QString caption; // "K"
    QString hint;
    QString opens;  // instance name of the form shown
    QString beside; // the input it stands next to; empty: in the top panel
};

struct RecordAddFormDef {
    QString formName;  // "Form15"; the form class is "T" followed by it
    QString caption;   // window title
    std::string table; // data-module component, "tbl_T_Gyarto"

    std::vector<AddInput> inputs; // in tab order
    std::vector<RequiredInput> required;

    // Duplicate refusal: the text of `keyInput`, as typed, searched on `nameIndex`. No index: no
    // duplicate check (two users may share a name).
    std::string nameIndex;
    QString keyInput = QStringLiteral("Edit1");
    QString duplicateMessage;
    QString duplicateCaption;
    QString searchErrorCaption; // "Hiba történt !!!" is shown under it when the search fails

    std::optional<PostalInputs> postal;
    std::vector<FormButton> buttons;

    // The reset button ("Elvet"); some members call it "Alaphelyzet" and leave the count alone.
    QString resetCaption = QStringLiteral("Elvet");
    QString resetHint = QStringLiteral("Megadott adatok elvetése !");
    bool resetRefreshesCount = true;

    // --- Hooks for members that need more than inputs copied into fields.
    // After the input checks, before the duplicate search; false stops the save (the hook has said
    // why).
    std::function<bool(RecordAddForm&)> beforeSave;
    // Inside the insert, after the inputs were assigned: further fields (serial numbers).
    std::function<void(RecordAddForm&, dbase::Table&)> fillRecord;
    // After the post, before the inputs are cleared.
    std::function<void(RecordAddForm&, dbase::Table&)> afterSave;
    // Stores the record(s) itself instead of the single insert (several copies, detail rows); false
    // when nothing was stored (the hook has said why) and the inputs stay.
    std::function<bool(RecordAddForm&)> store;

    // Tabs: the inputs on the first and the memos on the second; empty: no tabs. A member with
    // more than inputs adds it through `extend`, clears it through `cleared` (after the inputs at
    // show, "Elvet" and every save) and lets go of it through `closed`.
    QString fieldsTab;
    QString otherTab;
    std::function<void(RecordAddForm&, const FormPages&)> extend;
    std::function<void(RecordAddForm&)> cleared;
    std::function<void(RecordAddForm&)> closed;
};

class RecordAddForm : public QDialog {
    Q_OBJECT
public:
    // The table is taken from the data module, which must exist.
    explicit RecordAddForm(RecordAddFormDef descriptor, QWidget* parent = nullptr);
    // Over a given table (the lookup lists still come from the data module).
    RecordAddForm(RecordAddFormDef descriptor, dbase::Table& table, QWidget* parent = nullptr);
    ~RecordAddForm() override;

    const RecordAddFormDef& descriptor() const { return d_; }
    QString formClass() const;
    dbase::Table& table() const { return *table_; }

    // An input by object name (nullptr when the member has none).
    QWidget* input(const QString& name) const;
    // The text an input holds, as it would be stored (a masked input by its MaskStore rule, a
    // memo with a line break after every line, CR LF).
    QString storedText(const QString& name) const;
    QLabel* countLabel() const { return label2_; }

    // Handlers, by the names the program uses for them.
    void FormShow();
    void BitBtn1Click(); // "Befejezés"
    void BitBtn2Click(); // "Tárol"
    void BitBtn3Click(); // "Elvet" / "Alaphelyzet"
    void postalCodeExit();
    void settlementExit();
    void openForm(const QString& name);

    // Clears the inputs (and, with `count`, writes the record count into Label2).
    void reset(bool count = true);
    // Reads every lookup list again, keeping each one's text when it is still listed.
    void reloadLookups();
    // Runs the whole save; true when a record was inserted.
    bool save();

    QTabWidget* tabs() const { return tabs_; }

protected:
    void showEvent(QShowEvent* event) override;
    // Every way of closing passes here.
    void done(int result) override;

private:
    void build();
    bool requiredInputsGiven();
    bool inputChecksPass();
    enum class Search { Found, NotFound, Failed };
    Search searchName();
    void insertRecord();
    // Postal-code completion from the postal code or from the settlement.
    void complete(bool byPostalCode);
    QString text(const QString& name) const;
    void setText(const QString& name, const QString& text);

    RecordAddFormDef d_;
    dbase::Table* table_;
    QLabel* label2_ = nullptr;
    std::map<QString, QPointer<QWidget>> inputs_;
    QTabWidget* tabs_ = nullptr;
};

} // namespace masterdata
