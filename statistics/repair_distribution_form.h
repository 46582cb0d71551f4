// The repair distribution forms: for every value of one field of the repair log, how many records
// are marked as repair, maintenance and planned maintenance, gathered when the user presses
// "Adatgyűjtés". The tally is kept in memory by exact text (a case-insensitive index would merge
// "Dell" and "DELL") and shown as a read-only table in the order the scratch table's index gave:
// key text in Hungarian order, or the device serial. One class; each member is a
// RepairDistributionDef.
#pragma once

#include "statistics/stat_parts.h"

#include <QDialog>

#include <memory>
#include <vector>

class QLabel;
class QPushButton;

namespace dbase {
class Table;
}

namespace ui {
class DbGrid;
}

namespace statistics {

enum class RepairKey {
    Device,    // SORSZ, named by the MEGNEV of the first record met
    Text,      // the field's text; the member says whether an empty key is skipped
    Year,      // GYARTEV as decimal text; an empty year or 0 ("0") is skipped
    Condition, // ALLJU as decimal text; an empty value reads 0
    Persons,   // JAVVEGA and JAVVEGB, each a key; the same name twice counts once
};

struct RepairDistributionDef {
    const char* form;
    const char* caption;
    RepairKey key;
    const char* field = nullptr;
    bool skipEmpty = true;
    const char* keyTitle = nullptr;
};

// Tallies the records the cursor shows (its filter and range) into rows CARA, NUMA, NUMB, NUMC,
// NUMD, in the member's order.
std::unique_ptr<dbase::Table> tallyRepairs(const RepairDistributionDef& def, dbase::Table& repairs);

class RepairDistributionForm : public QDialog {
    Q_OBJECT
public:
    explicit RepairDistributionForm(RepairDistributionDef def, QWidget* parent = nullptr);
    ~RepairDistributionForm() override;

    const RepairDistributionDef& def() const { return def_; }

    void FormShow();
    void BitBtn2Click();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    std::vector<StatColumn> columns() const;
    void showRows(dbase::Table& rows);

    RepairDistributionDef def_;
    QLabel* Label2 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    ui::DbGrid* DBGrid1 = nullptr;
    std::unique_ptr<dbase::Table> empty_;
    std::unique_ptr<dbase::Table> rows_;
};

} // namespace statistics
