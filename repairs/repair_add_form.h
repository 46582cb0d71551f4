// The repair add form (TForm144): one repair or maintenance event of one device with its
// operations, staged in their own table until the record is stored, the proposed general
// condition, the issue offer for a used element, the follow-up task in the deadline diary and the
// work sheet. The record, its operations and an accepted diary task are written in one unit of
// work after every question has been answered; the work sheet prints once they are stored.
//
// The user's repair filter is left as it is: the page of earlier repairs reads cursors of its own,
// the device's records as a key range on the "SORSZ" tag.
#pragma once

#include "repairs/repair_rules.h"

#include "dbase/table_state.h"

#include <QDialog>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace dbase {
class Table;
}

namespace ui {
class DbGrid;
class FormHost;
} // namespace ui

namespace repairs {

class DeviceSearchPanel;

class RepairAddForm : public QDialog {
    Q_OBJECT
public:
    explicit RepairAddForm(ui::FormHost* host, QWidget* parent = nullptr);
    ~RepairAddForm() override;

    DeviceSearchPanel* panel() const { return panel_; }
    // The cursors of the earlier repairs page (bound while a device is chosen).
    dbase::Table& historyRepairs() const { return *history_; }
    dbase::Table& historyOperations() const { return *historyOps_; }

    // Handlers.
    void FormShow();
    void BitBtn1Click();      // "Befejezés"
    void BitBtn2Click();      // "Tárol"
    void BitBtn3Click();      // "Elvet"
    void SpeedButton1Click(); // store an operation
    void SpeedButton2Click(); // "M"
    void rls1Click();         // delete a staged operation
    void choiceChanged(bool chosen);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void build();
    void resetInputs();
    void showCounts();
    void bindHistory(bool bound);
    void rekeyStaged();
    void proposeCondition();
    void reloadLookups();
    QString dateText() const;
    bool refuse(const char* message);
    // The save's steps: the input checks, the inputs as the record takes them, the one record per
    // device and day, the follow-up task question. The checks say why they refuse.
    bool inputsAccepted();
    NewRepair collectRepair() const;
    bool dayIsFree(const NewRepair& repair);
    void askFollowUp(NewRepair& repair);
    void printWorkSheet();

    ui::FormHost* host_;
    dbase::Table& devices_;
    dbase::Table& repairs_;
    dbase::Table& staging_;
    std::unique_ptr<dbase::Table> deviceCursor_; // the chosen device, master of the history
    std::unique_ptr<dbase::Table> history_;
    std::unique_ptr<dbase::Table> historyOps_;
    std::optional<dbase::TableStateGuard> deviceIndex_;

    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QTabWidget* tabs_ = nullptr;
    DeviceSearchPanel* panel_ = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QLineEdit* Edit12 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QLineEdit* MaskEdit2 = nullptr;
    QLineEdit* Edit14 = nullptr;
    QLineEdit* Edit15 = nullptr;
    QLineEdit* Edit16 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QComboBox* DBLookupComboBox1 = nullptr;
    QLineEdit* Edit17 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* DBLookupComboBox2 = nullptr;
    ui::DbGrid* DBGrid2 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* MaskEdit3 = nullptr;
    QLineEdit* Edit19 = nullptr;
    QLineEdit* Edit20 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    ui::DbGrid* DBGrid3 = nullptr;
    ui::DbGrid* DBGrid4 = nullptr;
};

} // namespace repairs
