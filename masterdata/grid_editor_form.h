// The reference-table grid editor: a record-count label, a navigator and a one-column grid, all
// working directly on a table of the data module. Editing goes through the navigator and the grid
// only; the form keeps no state of its own and leaves the table where it is when closed, except that
// a new record nothing was typed into is not left pending behind it. The grid keeps the keyboard
// through every navigator action. The
// record-count label is also rewritten by the data module's table events (by form and label name),
// so the label must stay `Label2`.
//
// One class serves every member; a member is a descriptor (registers of other subsystems add their
// own reference tables the same way).
#pragma once

#include <QDialog>

class QLabel;
class QShowEvent;

namespace dbase {
class Table;
}

namespace ui {
class DbGrid;
class NavigatorBar;
} // namespace ui

namespace masterdata {

struct GridEditorFormDef {
    const char* instance;    // form host name, "Form3"; the form's class name is "T" followed by it
    const char* caption;     // window title
    const char* table;       // data module component, "tbl_T_Eszktip"
    const char* field;       // the name field, "ESZKTIP"
    const char* columnTitle; // title of the grid's one column
    // Writes the record count into Label2 whenever the form is shown. Off for a member whose label
    // only the table events write.
    bool countOnShow = true;
    // The navigator's buttons carry their "short|long" hints.
    bool navigatorHints = true;
};

class GridEditorForm : public QDialog {
    Q_OBJECT
public:
    // Over the data module's table named by the descriptor (std::logic_error when it has none).
    explicit GridEditorForm(const GridEditorFormDef& descriptor, QWidget* parent = nullptr);
    // Over a given table (same layout rules).
    GridEditorForm(const GridEditorFormDef& descriptor, dbase::Table& table, QWidget* parent = nullptr);

    const GridEditorFormDef& descriptor() const { return descriptor_; }
    dbase::Table& table() const { return *table_; }

    // Show handler: Label2 := the table's record count.
    void FormShow();

    // Every way of closing passes here (Esc, the title bar).
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Reached from outside by their object names.
    QLabel* Label1; // "Tárolt rekordok száma"
    QLabel* Label2; // the record count
    ui::NavigatorBar* DBNavigator1;
    ui::DbGrid* DBGrid1;

    GridEditorFormDef descriptor_;
    dbase::Table* table_;
    bool placed_ = false;
};

} // namespace masterdata
