// The sort-order dialog: makes one of a register table's index tags current for the rest of the
// run, so that every form, grid and list on the table follows that order. It is the one kind of
// form, with the filter builder, that leaves its change in force when it closes; the order lives
// in the table alone and is not stored between runs.
//
// One class serves every register; a member is described by a SortDialogDef.
#pragma once

#include <QDialog>
#include <QString>

#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QRadioButton;

namespace dbase {
class Table;
}

namespace masterdata {

struct SortOrder {
    QString caption;   // radio button caption
    std::string index; // index tag made current
    QString label;     // text written into Label2
};

struct SortDialogDef {
    QString form;                  // instance name, "Form137"
    QString caption;               // window caption
    std::string table;             // data-module component, "tbl_Szla"
    std::vector<SortOrder> orders; // RadioButton1, RadioButton2, ... in this order
};

class SortDialog : public QDialog {
    Q_OBJECT
public:
    SortDialog(SortDialogDef member, dbase::Table& table, QWidget* parent = nullptr);
    ~SortDialog() override;

    const SortDialogDef& member() const { return member_; }
    dbase::Table& table() const { return *table_; }

    void FormShow();
    void BitBtn2Click(); // "Beállít"
    void BitBtn1Click(); // "Befejezés"

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Reached from outside by their object names.
    std::vector<QRadioButton*> radioButtons; // RadioButton1, ...
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn1 = nullptr;

    SortDialogDef member_;
    dbase::Table* table_;
};

} // namespace masterdata
