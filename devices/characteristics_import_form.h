// The characteristics import forms, opened from the device add form's import button: `TForm301`
// reads a hardware report file into import entries of the scratch table `Tmp.dbf`, lets the user
// search, sort, filter, correct and mark them, and takes the marked ones into the characteristics
// staging table of the device being added; `TForm302` sets the entries' filter and `TForm303` edits
// one entry.
//
// The scratch table is shared with the statistics: the import form empties it when shown (rows
// another user left would otherwise become entries, a marked one imported unasked) and when it
// closes, and puts back the index and filter it found.
#pragma once

#include "dbase/table_state.h"

#include <QDialog>
#include <QString>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace dbase {
class Table;
}

namespace ui {
class DbGrid;
class FormHost;
class NavigatorBar;
} // namespace ui

namespace devices {

// TForm301 "Hardver eszköz jellemzők importálása:".
class CharacteristicsImportForm : public QDialog {
    Q_OBJECT
public:
    // `scratch` is the data module's `tbl_tmp`, `staging` its `tbl_Hardver_tet_tmp`; the filter and
    // edit dialogs are found in `host`.
    CharacteristicsImportForm(dbase::Table& scratch, dbase::Table& staging, ui::FormHost* host,
                              QWidget* parent = nullptr);

    // The number of entries marked since the form was shown.
    int markedCount() const { return marked_; }

    void FormShow();
    void SpeedButton1Click(); // choose the file and its kind
    void BitBtn3Click();      // read
    void CheckBox1Click();    // sort by name
    void CheckBox2Click();    // sort by value
    void Edit1Change();       // search a name
    void Edit2Change();       // search a value
    void SpeedButton2Click(); // filter dialog
    void SpeedButton3Click(); // mark or unmark
    void SpeedButton4Click(); // edit dialog
    void BitBtn2Click();      // "Importál"
    void BitBtn1Click();      // "Befejezés"
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void build();
    // Sets the scratch table's index and lets its views know.
    void setOrder(const char* index);
    // Writes what the edit dialog holds into the current entry and posts it.
    void postPendingEdit();
    bool refuseWhenEmpty();
    void searchNearest(QLineEdit* edit, const char* index, const QString& caption);

    dbase::Table& scratch_;
    dbase::Table& staging_;
    ui::FormHost* host_;
    std::optional<dbase::TableStateGuard> keep_;
    int marked_ = 0;
    QString lastFilter_; // the open dialog's entry chosen last
    QLineEdit* LabeledEdit1 = nullptr;
    QLineEdit* LabeledEdit2 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    ui::DbGrid* DBGrid1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
};

// TForm302 "Beolvasott import bejegyzések szűrése:". Keeps its inputs between uses.
class CharacteristicsFilterForm : public QDialog {
    Q_OBJECT
public:
    CharacteristicsFilterForm(dbase::Table& scratch, ui::FormHost* host, QWidget* parent = nullptr);

    void BitBtn2Click(); // "Beállít"
    void BitBtn1Click(); // "Befejezés"

private:
    dbase::Table& scratch_;
    ui::FormHost* host_;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
};

// TForm303 "Beolvasott import bejegyzés szerkesztése:": the name and value of the current entry,
// posted or cancelled with the navigator.
class CharacteristicsEditForm : public QDialog {
    Q_OBJECT
public:
    explicit CharacteristicsEditForm(dbase::Table& scratch, QWidget* parent = nullptr);

    void BitBtn1Click(); // "Befejezés"

private:
    ui::NavigatorBar* DBNavigator1 = nullptr;
};

// Creates the three forms in the host, over the data module's tables.
void createCharacteristicsImportForms(ui::FormHost& host);

} // namespace devices
