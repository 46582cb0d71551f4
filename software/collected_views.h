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
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace dbase {
class Table;
}

namespace ui {
class DbGrid;
class FormHost;
} // namespace ui

namespace software {

// What the two views share: the top panel with its two counts, "Adatgyűjtés" (BitBtn2), the two print
// buttons and "Befejezés" (BitBtn1); the count rows over the grids and the software grid below
// (DBGrid1); the collection under a busy cursor into the table the upper grid (DBGrid2) shows; and
// the close that puts the shared tables back, however the view closes.
class CollectedView : public QDialog {
    Q_OBJECT
public:
    ~CollectedView() override;

    virtual void FormShow() = 0;
    void BitBtn2Click(); // "Adatgyűjtés"
    virtual void SpeedButton1Click() = 0;
    void SpeedButton2Click();           // "L": the report of the whole collection
    virtual void DBGrid1DblClick() = 0; // software grid
    virtual void DBGrid2DblClick() = 0; // upper grid
    virtual void FormClose() = 0;

    void done(int result) override;

protected:
    // `collection` is the table the collection fills, `nothing` the message when it stays empty,
    // `report` the report that prints it.
    CollectedView(ui::FormHost& host, const char* formName, const QString& title, dbase::Table& collection,
                  QString nothing, const char* report, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    virtual void collect() = 0;

    // The top panel: the count of `counted` (Label2) beside the stored software (Label4), "Adatgyűjtés",
    // the print buttons (`letter` with `hint1`, "L" with `hint2`) and "Befejezés".
    void addTopPanel(QVBoxLayout* root, const char* counted, const char* letter, const char* hint1,
                     const char* hint2);
    // A row captioned `caption` with its count label named `name`.
    QLabel* addCountRow(QVBoxLayout* root, const QString& caption, const char* name);
    // The count row of the software (Label6) and their grid (DBGrid1) over `table`.
    void addSoftwareGrid(QVBoxLayout* root, const QString& caption, dbase::Table& table);
    // The buttons and the grids' double clicks to their handlers.
    void connectHandlers();
    // The close of a view shown, for a destructor: errors are swallowed.
    void closeIfShown();
    // When nothing was collected: says so and returns true.
    bool nothingCollected();
    // The report with only the rows of its copy of `table` that `filter` lets through (matched in
    // exact case when `exactCase`), under `title`.
    void printSelected(const char* table, const std::string& filter, bool exactCase, const QString& title);

    ui::FormHost& host_;
    dbase::Table& software_;
    dbase::Table& collection_;
    const QString nothing_;
    const char* report_;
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
    bool shown_ = false;
};

class SoftwareByManufacturerForm : public CollectedView {
    Q_OBJECT
public:
    explicit SoftwareByManufacturerForm(ui::FormHost& host, QWidget* parent = nullptr);
    ~SoftwareByManufacturerForm() override;

    void FormShow() override;
    void SpeedButton1Click() override; // "G"
    void DBGrid1DblClick() override;   // software grid
    void DBGrid2DblClick() override;   // manufacturer grid
    void FormClose() override;

protected:
    void collect() override;

private:
    void build();

    dbase::Table& makers_;
    dbase::Table& scratch_;
    std::optional<dbase::TableStateGuard> keepSoftware_;
    std::optional<dbase::TableStateGuard> keepMakers_;
};

class SoftwareByDeviceForm : public CollectedView {
    Q_OBJECT
public:
    explicit SoftwareByDeviceForm(ui::FormHost& host, QWidget* parent = nullptr);
    ~SoftwareByDeviceForm() override;

    void FormShow() override;
    void SpeedButton1Click() override; // "H"
    void DBGrid1DblClick() override;   // software copies
    void DBGrid2DblClick() override;   // devices
    void FormClose() override;

protected:
    void collect() override;

private:
    void build();
    void showDevice();

    dbase::Table& links_;
    dbase::Table& devices_;
    dbase::Table& tally_;
    dbase::Table& copies_;
    std::vector<QLineEdit*> deviceEdits_; // DBEdit1 to DBEdit7
    // Put back in reverse order of their making: the copies, the tally, then the shared tables.
    std::optional<dbase::TableStateGuard> keepSoftware_;
    std::optional<dbase::TableStateGuard> keepLinks_;
    std::optional<dbase::TableStateGuard> keepDevices_;
    std::optional<dbase::TableStateGuard> keepTally_;
    std::optional<dbase::TableStateGuard> keepCopies_;
    bool collected_ = false;
};

// Creates both views and the manufacturer detail view's link with them.
void createCollectedViews(ui::FormHost& host);

} // namespace software
