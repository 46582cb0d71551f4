// The diary's lists: TForm173 shows the entries a period query found (its heading written by the
// query), TForm174 steps through the entries whoever opened it left in force, one at a time, and
// prints the one shown (TQuickReport175, a one-record report whose labels the form fills).
#pragma once

#include "ui/report/report.h"

#include <QDialog>

class QLabel;

namespace store {
class TDataModule2;
}

namespace ui {
class DbGrid;
class FormHost;
} // namespace ui

namespace diary {

inline constexpr char EntryReport[] = "TQuickReport175";

// The printed entry: page header "Tárolt határidő napló bejegyzés", a detail of captions and the
// labels QRLabel5 (date), QRLabel6 (time), QRLabel8 (done flag), QRLabel14 (text), QRMemo1
// (description), and the family's page footer.
ui::report::ReportDef entryReportDef();
ui::report::Report& entryReport();

class TForm173 : public QDialog {
    Q_OBJECT
public:
    TForm173(store::TDataModule2& dataModule, ui::FormHost& host, QWidget* parent = nullptr);

    void FormShow();
    void DBGrid1DblClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    store::TDataModule2& dm_;
    ui::FormHost& host_;
    QLabel* Label2 = nullptr;
    ui::DbGrid* DBGrid1 = nullptr;
};

class TForm174 : public QDialog {
    Q_OBJECT
public:
    TForm174(store::TDataModule2& dataModule, QWidget* parent = nullptr);

    void FormShow();
    void SpeedButton1Click(); // print

protected:
    void showEvent(QShowEvent* event) override;

private:
    store::TDataModule2& dm_;
    QLabel* Label7 = nullptr;
};

} // namespace diary
