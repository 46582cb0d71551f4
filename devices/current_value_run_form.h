// The whole-register current value calculation: one press of "Számolás" values every record the
// register's table shows (under its filter), logs the records it cannot value and counts both.
//
// The records to visit and their count are taken before anything is written, so a filter on the
// written fields neither skips nor repeats a record; the values are written through a cursor of
// the form's own, in units of work of a few thousand records (a synced post per record would take
// minutes on a large register); the labels and the bar are repainted at most every 100 ms.
//
// One class for the family; the device register owns it and the software register is a member,
// each described by a CurrentValueRunFormDef.
#pragma once

#include <QDialog>
#include <QString>

#include <string>

class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace dbase {
class Table;
}

namespace ui {
class FormHost;
}

namespace devices {

struct CurrentValueRunFormDef {
    QString formName; // "Form140"
    QString caption;
    std::string table;  // data-module component, "tbl_Hardver"
    QString filterForm; // instance name of the register's filter builder
    QString filterHint = QStringLiteral("Szűrés|Hardver eszköz adatsorok szűrése !");
    QString computedLabel; // "Aktuális érték számítása megtörtént ennyi hardver eszközre:"
    QString skippedLabel;  // "Aktuális érték számításból kimaradt hardver eszközök:"
};

// Records written per unit of work.
inline constexpr int kValuesPerUnit = 5000;

class CurrentValueRunForm : public QDialog {
    Q_OBJECT
public:
    CurrentValueRunForm(CurrentValueRunFormDef def, dbase::Table& table, ui::FormHost* host,
                        QWidget* parent = nullptr);

    const CurrentValueRunFormDef& def() const { return def_; }

    void FormShow();
    void BitBtn2Click();      // "Számolás"
    void SpeedButton2Click(); // filter builder
    void BitBtn1Click();      // "Befejezés"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void run();
    void showProgress(long long visited, long long total);

    CurrentValueRunFormDef def_;
    dbase::Table& table_;
    ui::FormHost* host_;
    QLabel* Label2 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    long long computed_ = 0;
    long long skipped_ = 0;
    long long total_ = 0;
};

} // namespace devices
