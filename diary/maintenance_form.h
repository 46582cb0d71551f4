// TForm176, the diary's day-by-day maintenance: a month calendar, the chosen day's name days and its
// entries by time. While it is shown the diary is filtered to the calendar day and the name-day
// table is unfiltered; closing it puts both filters back as they were (a period query's, or none).
// Its buttons open the entry forms on the day and mark the current entry done.
#pragma once

#include "dbase/table_state.h"

#include <QDate>
#include <QDialog>

#include <optional>

class QCalendarWidget;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace store {
class TDataModule2;
}

namespace ui {
class DbGrid;
class FormHost;
} // namespace ui

namespace diary {

class TForm176 : public QDialog {
    Q_OBJECT
public:
    TForm176(store::TDataModule2& dataModule, ui::FormHost& host, QWidget* parent = nullptr);
    ~TForm176() override;

    // The calendar's day as date text ("2026.03.05"): the day new entries get.
    QString dayText() const;

    void FormShow();
    void FormClose();
    // The calendar's day chosen (show, click, keys): its date, name days and entries.
    void selectDay();
    void BitBtn1Click(); // Új tétel
    void BitBtn2Click(); // Módosítás
    void BitBtn3Click(); // Törlés
    void BitBtn5Click(); // OK: the current entry done
    void BitBtn4Click(); // Befejezés

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool dayHasEntries();

    store::TDataModule2& dm_;
    ui::FormHost& host_;
    QCalendarWidget* MonthCalendar1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label7 = nullptr;
    ui::DbGrid* DBGrid1 = nullptr;
    QPlainTextEdit* DBMemo1 = nullptr;
    std::optional<dbase::TableStateGuard> diaryKept_;
    std::optional<dbase::TableStateGuard> nameDaysKept_;
};

} // namespace diary
