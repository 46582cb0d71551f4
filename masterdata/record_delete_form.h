// The record delete form: the records of one table one at a time in read-only data-aware
// controls, and a way to delete the record the user has stepped to.
//
//  - Navigator variant: the navigator's delete button deletes the current record. The question
//    "Biztosan törölhető ?" is the table's own before-delete handler (wired with the data module's
//    events), so the form asks nothing itself; the navigator has no confirmation of its own either.
//  - Cascade variant: a "Törlés" button asks the form's own question and deletes the record's
//    detail rows and then the record, all in one unit of work (cascadeDelete below).
//
// One class for the family; each member is a RecordDeleteFormDef (masterdata's own members are
// in rename_delete_members.cpp, later registers add theirs).
#pragma once

#include "ui/navigator_bar.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QTabWidget;
class QPushButton;
class QVBoxLayout;

namespace dbase {
class Table;
}

namespace masterdata {

class RecordDeleteForm;
struct FormPages;

// One read-only control of the form, in tab order.
struct DeleteFormField {
    enum class Kind { Edit, Memo, Lookup };
    QString control; // object name, "DBEdit1"
    QString label;
    std::string field;
    Kind kind = Kind::Edit;
    bool required = false; // shown with the required-input background, as in the modify form
};

struct RecordDeleteFormDef {
    enum class Variant { Navigator, Cascade };

    QString instance; // "Form16"; the form class is "T" followed by it
    QString caption;
    std::string table; // data-module component, "tbl_T_Gyarto"
    Variant variant = Variant::Navigator;
    std::vector<DeleteFormField> fields;
    // Navigator hints beyond the standard ones of the visible buttons.
    std::vector<std::pair<ui::NavigatorBar::Button, QString>> extraHints;

    // Cascade variant.
    std::vector<std::string> details; // detail components, deleted in this order
    QString emptyMessage, emptyCaption;
    QString question, questionCaption;
    QString deleteHint;
    // A refusal of the member's own, checked after the empty table and before the question (an
    // element with stock movements stays): true refuses with the message, and nothing is asked.
    std::function<bool(dbase::Table&)> refuse;
    QString refuseMessage, refuseCaption;

    // Tabs: the fields on the first; empty: no tabs. A member with more than fields adds it
    // through `extend`, and what it must reset at show through `shown`.
    QString fieldsTab;
    QString otherTab;
    std::function<void(RecordDeleteForm&, const FormPages&)> extend;
    std::function<void(RecordDeleteForm&)> shown;

    // A found-record member (the record chosen in a search dialog) shows no navigator.
    bool navigator = true;
    QString countCaption = QStringLiteral("Tárolt rekordok száma");
    // Shown after a cascade delete (empty: nothing); the form then closes when told to.
    QString doneMessage, doneCaption;
    bool closeAfterDelete = false;
    // After a cascade delete the first page is shown again (the next record is seen from its top).
    bool firstPageAfterDelete = false;
    // "Törlés" is enabled at every show and disabled once the table shows no record.
    bool disableWhenEmpty = false;
};

// Deletes every row the detail tables show (each restricted to the master's current record by its
// master link), then the master's current record: all of it or nothing. On any failure, or when a
// before-delete handler refuses a row, the unit of work is rolled back, the master is put back on
// its record and the error is raised again (a refusal as a silent ui::Abort). A detail table that
// is not open is an error: its rows could not be deleted.
void cascadeDelete(dbase::Table& master, const std::vector<dbase::Table*>& details);

class RecordDeleteForm : public QDialog {
    Q_OBJECT
public:
    explicit RecordDeleteForm(RecordDeleteFormDef descriptor, QWidget* parent = nullptr);

    const RecordDeleteFormDef& descriptor() const { return d_; }
    dbase::Table& table() const { return *table_; }
    ui::NavigatorBar* navigator() const { return DBNavigator1; }
    QTabWidget* tabs() const { return tabs_; }

    // Handlers.
    void FormShow();
    void BitBtn1Click(); // "Befejezés"
    void BitBtn2Click(); // "Törlés" (cascade variant)

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showCount();

    RecordDeleteFormDef d_;
    dbase::Table* table_;
    std::vector<dbase::Table*> details_;
    QLabel* Label2 = nullptr;
    ui::NavigatorBar* DBNavigator1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QTabWidget* tabs_ = nullptr;
};

// The class names the members go by.
using TForm14 = RecordDeleteForm;
using TForm16 = RecordDeleteForm;
using TForm20 = RecordDeleteForm;
using TForm189 = RecordDeleteForm;

} // namespace masterdata
