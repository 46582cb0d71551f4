// The association and update-source pickers: a browsable list of devices, elements or software
// with a name search, and "Társítás", which acts on the record the list stands on and leaves the
// picker open for the next one. One class; each picker is a PickerFormDef saying what it browses
// and what "Társítás" does:
//
//  - StageDevice, StageElement: a row for the software being added, in its staging table;
//  - StoreDevice, StoreElement: an association row of the current software, stored at once;
//  - SourceForAdd: the chosen software becomes the add form's update source;
//  - SourceForModify: the chosen software is stored as the update source of the software being
//    modified, which is stored and out of edit state afterwards.
//
// A duplicate search that fails is reported and adds nothing (a row added blindly could be a
// duplicate). The staging tables are searched through cursors of their own, so their index stays.
#pragma once

#include <QDialog>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "dbase/table_state.h"
#include "ui/table_model.h"

class QLineEdit;

namespace dbase {
class Table;
}

namespace ui {
class DbGrid;
class FormHost;
class NavigatorBar;
} // namespace ui

namespace software {

struct PickerFormDef {
    enum class Kind { StageDevice, StageElement, SourceForAdd, StoreDevice, StoreElement, SourceForModify };
    QString formName; // "Form38"
    QString caption;
    Kind kind = Kind::StageDevice;
    std::string table; // the browsed data-module table
    QString label;     // Label1
    std::vector<ui::GridColumn> columns;
};

class PickerForm : public QDialog {
    Q_OBJECT
public:
    PickerForm(PickerFormDef def, ui::FormHost* host, QWidget* parent = nullptr);

    const PickerFormDef& def() const { return def_; }
    dbase::Table& table() const { return *table_; }

    void FormShow();
    void Edit1Change();
    void BitBtn2Click(); // "Társítás"
    void BitBtn1Click(); // "Befejezés"

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void stage(dbase::Table& staging, const std::string& keyField, bool byName);
    void store(dbase::Table& associations, bool device);
    void chooseForAdd();
    void chooseForModify();

    PickerFormDef def_;
    ui::FormHost* host_;
    dbase::Table* table_;
    QLineEdit* Edit1 = nullptr;
    ui::DbGrid* DBGrid1 = nullptr;
    ui::NavigatorBar* DBNavigator1 = nullptr;
    // SourceForModify: the index of the software table at show (put back at close; none when the
    // table was in its natural order) and the software being modified.
    std::optional<dbase::TableStateGuard> shownIndex_;
    std::optional<long long> modified_;
};

} // namespace software
