// The record export dialog: one class for the eight register exports. It shows whether the
// register's filter is on and how many records it shows, lets the user name the file and its type,
// and starts the CSV or text writer of record_export.h, following its progress.
#pragma once

#include "housekeeping/record_export.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace housekeeping {

class RecordExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit RecordExportDialog(const RecordExportDialogDef& def, QWidget* parent = nullptr);
    const RecordExportDialogDef& def() const { return def_; }

    // The filter of the save dialog, in the order of its entries.
    static const QStringList& fileFilters();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow(); // the reset; also "Alaphelyzet"
    void SpeedButton1Click();
    void BitBtn2Click();
    ExportHooks hooks();

    RecordExportDialogDef def_;
    QString filterEntry_;          // the save dialog's entry, kept from one choice to the next
    QLabel* filterLine_ = nullptr; // Label4
    QLabel* countLine_ = nullptr;  // Label3
    QLabel* nameLine_ = nullptr;   // Label7
    QLabel* typeLine_ = nullptr;   // Label8
    QLabel* written_ = nullptr;    // Label10
    QLabel* percent_ = nullptr;    // Label12
    QProgressBar* ProgressBar1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // "Befejezés"
    QPushButton* BitBtn2 = nullptr; // "Indul"
    QPushButton* BitBtn3 = nullptr; // "Alaphelyzet"
};

} // namespace housekeeping
