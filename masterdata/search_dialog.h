// The incremental search dialog: with every change of the search field the register's table goes
// to the first record whose key on the search index is not less than the typed text, and a grid
// on the table shows the neighbourhood. Double-clicking the grid (or the view button) opens the
// register's record form on the found record, as both work on the data module's table.
//
// One class serves every register; a member is described by a SearchDialogDef.
#pragma once

#include "dbase/table_state.h"
#include "ui/table_model.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace dbase {
class Table;
}

namespace ui {
class DbGrid;
class FormHost;
class NavigatorBar;
} // namespace ui

namespace masterdata {

// One way of searching. Members with two ways choose between them with radio buttons. The most
// characters searched for is what the tag's key holds, read from the table's fields: a longer text
// is refused.
struct SearchChoice {
    std::string index; // index tag searched
    QString label;     // text of Label3 naming what to type; empty: no label
    QString radio;     // radio button caption (members with a choice only)
    QString radioName; // its object name, "RadioButton2"
};

struct SearchDialogDef {
    QString form;                      // instance name, "Form71"
    QString caption;                   // window caption
    std::string table;                 // data-module component, "tbl_Szla"
    std::vector<SearchChoice> choices; // the first is the one in force when shown

    // At show: the index in force is noted and put back at close.
    bool saveIndex = false;
    // At show: the filter switch is noted and the filter switched off, so that every record can
    // be found; put back at close.
    bool filterOffWhileShown = false;
    // At show: the search field is cleared (and a choice goes back to the first one).
    bool clearOnShow = false;
    // At show: the table goes to its first record.
    bool firstOnShow = false;
    // Label1 "Tárolt rekordok száma" with the record count in Label2, written at show.
    bool showCount = false;

    bool digitsOnly = false; // the search field takes digits only (an integer index)
    QString editHint = QStringLiteral("Keresési feltétel megadása !");
    std::vector<ui::GridColumn> columns; // the key column first
    QString gridHint;
    bool navigator = false; // first, prior, next and last

    QString viewForm;   // instance name of the record form opened; empty: nothing opens
    QString viewButton; // caption of BitBtn2; empty: no view button
    // When set, the record form opens only while the table holds records; otherwise this message.
    QString emptyMessage;
    QString emptyCaption;

    QString errorCaption; // caption of "Hiba történt !!!"
};

class SearchDialog : public QDialog {
    Q_OBJECT
public:
    // `host` opens the record form; without one nothing opens.
    SearchDialog(SearchDialogDef member, dbase::Table& table, ui::FormHost* host = nullptr,
                 QWidget* parent = nullptr);
    ~SearchDialog() override;

    const SearchDialogDef& member() const { return member_; }
    dbase::Table& table() const { return *table_; }
    // The way of searching in force (index into member().choices).
    int choice() const { return choice_; }
    // The characters the key of the way in force holds (the widths of the tag's fields, a date as
    // "yyyy.MM.dd"); 0 when the table does not name the tag or its fields.
    int keyWidth() const;
    // Whether the search field holds a text the key cannot hold (shown as refused, not searched).
    bool refusedText() const { return refused_; }

    void FormShow();
    void FormClose();
    void Edit1Change();
    void BitBtn2Click(); // view
    void DBGrid1DblClick();
    // Chooses a way of searching (a click on, or a key on, its checked radio button).
    void chooseSearch(int choice);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void useIndex(const std::string& name);
    // Why the way of searching in force cannot search for `text` (too long, or no digits for a
    // digits-only member); empty when it can.
    QString refusal(const QString& text) const;
    // Marks the search field as holding a refused text (`why`), or as not (an empty `why`).
    void markRefused(const QString& why);
    void openView();

    // Reached from outside by their object names.
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    ui::DbGrid* DBGrid1 = nullptr;
    ui::NavigatorBar* DBNavigator1 = nullptr;
    QPushButton* BitBtn1 = nullptr;          // "Befejezés"
    QPushButton* BitBtn2 = nullptr;          // view, when the member has one
    std::vector<QRadioButton*> radioButtons; // RadioButton1, ... (or the choices' own names)

    SearchDialogDef member_;
    dbase::Table* table_;
    ui::FormHost* host_;
    int choice_ = 0;
    bool shown_ = false;
    // The search field's text is one the key cannot hold: refused once as it became so, then shown.
    bool refused_ = false;
    // The index and filter switch put back at close, and the record found, which the table stays on.
    std::optional<dbase::TableStateGuard> kept_;
    std::uint32_t found_ = 0;
};

} // namespace masterdata
