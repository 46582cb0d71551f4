// The two views that collect the whole software register into scratch tables before showing it:
// software by manufacturer (Form127, the manufacturers in Gyarto_tmp.DBF with the software of the
// selected one under them) and software by device (Form130, a tally row per device in Tmp.dbf with
// copies of its software in Szoftver_tmp.DBF under it).
//
// Both change shared tables of the data module for as long as they show (the filter switches are
// off, the software table or the device table becomes a detail of a scratch table) and put every
// one back when they close, however they close and whatever stopped a collection midway: a
// dbase::TableStateGuard per table, emplaced at show. The scratch tables are emptied when the view
// is shown, before a collection and when it closes, so rows left by a crash or by another form never
// show. The collections read through cursors of their own and write the scratch rows through cursors
// of their own in units of work; the grids and labels are told once at the end, and the count label
// of a long collection is repainted at most every 100 ms.
#pragma once

#include "dbase/table_state.h"

#include <QDialog>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace dbase {
class Table;
}

namespace ui {
class DbGrid;
class FormHost;
} // namespace ui

namespace software {

class SoftwareByManufacturerForm : public QDialog {
    Q_OBJECT
public:
    explicit SoftwareByManufacturerForm(ui::FormHost& host, QWidget* parent = nullptr);
    ~SoftwareByManufacturerForm() override;

    void FormShow();
    void BitBtn2Click();      // "Adatgyűjtés"
    void SpeedButton1Click(); // "G"
    void SpeedButton2Click(); // "L"
    void DBGrid1DblClick();   // software grid
    void DBGrid2DblClick();   // manufacturer grid
    void FormClose();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void collect();
    bool noManufacturers();

    ui::FormHost& host_;
    dbase::Table& software_;
    dbase::Table& makers_;
    dbase::Table& scratch_;
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label8 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    ui::DbGrid* DBGrid1 = nullptr;
    ui::DbGrid* DBGrid2 = nullptr;
    std::optional<dbase::TableStateGuard> keepSoftware_;
    std::optional<dbase::TableStateGuard> keepMakers_;
    bool shown_ = false;
};

class SoftwareByDeviceForm : public QDialog {
    Q_OBJECT
public:
    explicit SoftwareByDeviceForm(ui::FormHost& host, QWidget* parent = nullptr);
    ~SoftwareByDeviceForm() override;

    void FormShow();
    void BitBtn2Click();      // "Adatgyűjtés"
    void SpeedButton1Click(); // "H"
    void SpeedButton2Click(); // "L"
    void DBGrid1DblClick();   // software copies
    void DBGrid2DblClick();   // devices
    void FormClose();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void collect();
    bool noDevices();
    void showDevice();

    ui::FormHost& host_;
    dbase::Table& software_;
    dbase::Table& links_;
    dbase::Table& devices_;
    dbase::Table& tally_;
    dbase::Table& copies_;
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label8 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    ui::DbGrid* DBGrid1 = nullptr;
    ui::DbGrid* DBGrid2 = nullptr;
    std::vector<QLineEdit*> deviceEdits_; // DBEdit1 to DBEdit7
    // Put back in reverse order of their making: the copies, the tally, then the shared tables.
    std::optional<dbase::TableStateGuard> keepSoftware_;
    std::optional<dbase::TableStateGuard> keepLinks_;
    std::optional<dbase::TableStateGuard> keepDevices_;
    std::optional<dbase::TableStateGuard> keepTally_;
    std::optional<dbase::TableStateGuard> keepCopies_;
    bool collected_ = false;
    bool shown_ = false;
};

// Creates both views and the manufacturer detail view's link with them.
void createCollectedViews(ui::FormHost& host);

} // namespace software
