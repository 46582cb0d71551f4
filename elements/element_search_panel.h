// The element search panel of the receipt, issue and reversal forms: "Megnevezés" / "Gyártó" radio
// buttons, a search edit for each, a read-only grid over the element table and the pick button. One
// widget for the three forms; its controls carry the forms' object names (RadioButton1, RadioButton3,
// Edit1, Edit2, DBGrid1, BitBtn4), so tests and the forms reach them by name.
#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QStyledItemDelegate;

namespace dbase {
class Table;
}
namespace ui {
class DbGrid;
class FormHost;
} // namespace ui

namespace elements {

class ElementSearchPanel : public QWidget {
    Q_OBJECT
public:
    // `pickHint`: the pick button's hint. With `restoreIndexAfterSearch` each search puts the table's
    // index back after moving (the reversal chooser).
    ElementSearchPanel(dbase::Table& elements, ui::FormHost* host, const QString& pickHint,
                       bool restoreIndexAfterSearch, QWidget* parent);

    // The full reset: "Megnevezés" chosen, both edits cleared, index "MEGNEV" and the first element
    // current, the grid and the pick button enabled when elements exist.
    void reset();
    // Only the radio buttons and the edits: the table stays where it is and the enabled state of the
    // grid and the pick button is left alone (a show after a prefill).
    void resetSearchOnly();
    // Disables (or enables again) every control of the panel: the element stays fixed.
    void setFixed(bool fixed);

    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    ui::DbGrid* DBGrid1 = nullptr;
    QPushButton* BitBtn4 = nullptr;

signals:
    void pickRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseName(bool moveTable);
    void chooseMaker(bool moveTable);
    void search(const char* index, const QString& text);
    void enableByCount();

    dbase::Table& elements_;
    ui::FormHost* host_;
    bool restoreIndex_;
    bool resetting_ = false;
    QStyledItemDelegate* info_ = nullptr; // the searched column's look
};

// The element picked from the panel into a movement form's inputs: name (Edit6), type (Edit9), maker
// (Edit7) and year of make (Edit8, blank when the record has none).
void showElementHead(dbase::Table& elements, QLineEdit* name, QLineEdit* type, QLineEdit* maker,
                     QLineEdit* year);

} // namespace elements
