// The views of the warehouse movement items, none of which writes a record: the movement view TForm165
// (one element's items at a time, optionally within a date range, printed by TQuickReport168), the item
// views TForm166 (a receipt item) and TForm167 (an issue item) with their printouts, the movement list
// dialog TForm132 (every element's items, TQuickReport171) and the inventory form TForm133.
//
// The movement table is a detail of the element table in the data module, so it always shows the
// current element's items. Whatever a view changes on it (index, filter) is noted at show and put back
// at close, on every path.
#pragma once

#include "dbase/table_state.h"

#include <QDialog>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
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

namespace elements {

// Which item view an item opens, by its document numbers (blank: empty after trimming).
enum class MovementKind { Receipt, Issue, Unknown };
MovementKind movementKind(const QString& receiptDocument, const QString& issueDocument);

// The date range filter of the movement views, or nullopt with the message shown when either date is
// empty. The dates enter as typed, without their blanks, through the engine's quoting.
std::optional<std::string> dateRangeFilter(const QString& start, const QString& end);

class MovementView : public QDialog {
    Q_OBJECT
public:
    MovementView(dbase::Table& elements, dbase::Table& movements, ui::FormHost& host,
                 QWidget* parent = nullptr);
    ~MovementView() override;

    // Handlers.
    void FormShow();
    void CheckBox1Click();
    void SpeedButton1Click(); // print
    void SpeedButton2Click(); // set the date range
    void BitBtn2Click();      // "Akt. tétel megjelenítése", and a double click on the grid
    void BitBtn1Click();      // "Befejezés"

    // Label5: the current element's items under the filter in force.
    void showItemCount();

    ui::NavigatorBar* navigator() const { return navigator_; }
    ui::DbGrid* grid() const { return grid_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    dbase::Table& elements_;
    dbase::Table& movements_;
    ui::FormHost& host_;
    std::optional<dbase::TableStateGuard> kept_;
    QLabel* label2_ = nullptr;
    QLabel* label5_ = nullptr;
    ui::NavigatorBar* navigator_ = nullptr;
    QCheckBox* checkBox_ = nullptr;
    QLineEdit* start_ = nullptr;
    QLineEdit* end_ = nullptr;
    QToolButton* setRange_ = nullptr;
    ui::DbGrid* grid_ = nullptr;
};

// TForm166 and TForm167: one item, read-only, filled at show from the movement view and the item.
class MovementItemView : public QDialog {
    Q_OBJECT
public:
    MovementItemView(MovementKind kind, dbase::Table& movements, ui::FormHost& host,
                     QWidget* parent = nullptr);

    void FormShow();
    void BitBtn2Click(); // " Nyomtat"

    // The edit of a field ("MEGNEV" and the other element fields, then the item's), nullptr when none.
    QLineEdit* edit(const std::string& field) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Line {
        const char* label;
        std::string field;
        bool element;
        QLineEdit* edit;
    };
    MovementKind kind_;
    dbase::Table& movements_;
    ui::FormHost& host_;
    std::vector<Line> lines_;
    QPlainTextEdit* note_ = nullptr;
};

class MovementListDialog : public QDialog {
    Q_OBJECT
public:
    explicit MovementListDialog(dbase::Table& movements, QWidget* parent = nullptr);
    ~MovementListDialog() override;

    void FormShow();
    void CheckBox1Click();
    void BitBtn2Click(); // "Listáz"

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    dbase::Table& movements_;
    std::optional<dbase::TableStateGuard> kept_;
    QCheckBox* checkBox_ = nullptr;
    QLineEdit* start_ = nullptr;
    QLineEdit* end_ = nullptr;
};

class InventoryForm : public QDialog {
    Q_OBJECT
public:
    InventoryForm(dbase::Table& elements, dbase::Table& movements, ui::FormHost& host,
                  QWidget* parent = nullptr);

    void FormShow();
    void BitBtn2Click(); // "Nyomtatás"
    void BitBtn3Click(); // "Hardver elem", and a double click on the grid
    void BitBtn4Click(); // "Raktári mozgások"

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    dbase::Table& elements_;
    dbase::Table& movements_;
    ui::FormHost& host_;
    QLabel* label2_ = nullptr;
    ui::DbGrid* grid_ = nullptr;
};

void createMovementViews(ui::FormHost& host);

} // namespace elements
