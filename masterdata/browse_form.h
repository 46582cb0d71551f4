// The record browse form: the records of one register table one at a time in read-only bound
// controls, with the record count, a navigator (first, prior, next, last), a filter button that
// opens the register's filter builder, a print button for the record on screen and the e-mail and
// web addresses as links. One class for every register; each register is a BrowseFormDef.
//
// Print of the record on screen, two ways:
// - KeyFilter: the register's list report with the print's own cursor over the table filtered to
//   the record's key (the key quoted by the engine's helper) and the print title in place of the
//   list title. The form's table is not touched: it stays on its record, under the filter builder's
//   filter, and nothing bound to it hears of the print.
// - Own: the member prints the record itself (a single-record report whose labels it fills from the
//   record on screen); the register's table is not touched.
// - ScratchCopy: the texts on screen are copied into a one-record scratch table, printed by a
//   single-record report; the scratch table is emptied afterwards on every path. The register's
//   table is not touched.
#pragma once

#include "masterdata/links.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QTabWidget;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QPushButton;
class QVBoxLayout;

namespace dbase {
class Table;
}

namespace ui {
class FormHost;
class NavigatorBar;
} // namespace ui

namespace masterdata {

class BrowseForm;

struct BrowseField {
    std::string field;
    QString label;
    QString objectName;    // "DBEdit9"; empty: the lowest DBEditN (DBMemoN for a memo) not named otherwise
    bool required = false; // the required-input background
    std::optional<LinkKind> link; // a click (or double click) opens the value
    QString hint;
    // What a click (or double click) on the control does, for a field that is no link.
    std::function<void(BrowseForm&)> action;
};

enum class RecordPrint { KeyFilter, ScratchCopy, Own };
enum class LinkTrigger { Click, DoubleClick };

class BrowseForm;
struct FormPages;

struct BrowseFormDef {
    QString instanceName; // "Form76"; the form class is "T" followed by it ("TForm76")
    QString caption;
    std::string table;               // data-module table the controls are bound to
    std::vector<BrowseField> fields; // in tab order; memo fields become memos
    QString countLabel = QStringLiteral("Tárolt rekordok száma");
    QString countLabelName = QStringLiteral("Label2"); // object name of the record-count label
    QString printHint;
    QString filterHint;
    QString filterForm;             // instance name of the filter builder ("Form78"); empty: none
    bool filterButtonFirst = false; // SpeedButton1 filters and SpeedButton2 prints (else the reverse)
    LinkTrigger linkTrigger = LinkTrigger::Click;
    // An empty link field is reported ("Nincs megadva ..."). Off: an empty e-mail field opens a new
    // message without a recipient and an empty web field does nothing, without a word.
    bool reportEmptyLinks = true;

    RecordPrint print = RecordPrint::KeyFilter;
    std::string reportName; // design name of the report ("TQuickReport77")
    // KeyFilter
    std::string keyField;
    QString printTitle; // "Tárolt Gyártó Adatai"
    // ScratchCopy
    std::string scratchTable;
    QString scratchCaption; // caption of the scratch table's pack messages
    // Own
    std::function<void(BrowseForm&)> printOwn;

    // Tabs: the fields on the first, the memos on the second; empty: no tabs.
    QString fieldsTab;
    QString otherTab;
    std::function<void(BrowseForm&, const FormPages&)> extend; // after the fields
    std::function<void(BrowseForm&)> shown;                    // after the form's own show handling
};

class BrowseForm : public QDialog {
    Q_OBJECT
public:
    BrowseForm(BrowseFormDef def, dbase::Table& table, ui::FormHost& host, QWidget* parent = nullptr);

    const BrowseFormDef& def() const { return def_; }
    dbase::Table& table() const { return table_; }

    // The handlers.
    void FormShow();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void BitBtn1Click();
    // Prints the record on screen (the print button). Nothing when the table shows no record.
    void printRecord();
    // Shows the filter builder (the filter button).
    void showFilter();
    // Opens the value of a link field (its click or double click).
    void openFieldLink(const BrowseField& field);

    // The control of a field, nullptr when the form does not show it.
    QWidget* control(std::string_view field) const;
    QLabel* countLabel() const { return count_; }
    QToolButton* printButton() const { return printButton_; }
    QToolButton* filterButton() const { return filterButton_; }
    ui::NavigatorBar* navigator() const { return navigator_; }
    QTabWidget* tabs() const { return tabs_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void printByKey();
    void printCopy();
    QString controlText(const BrowseField& field) const;

    BrowseFormDef def_;
    dbase::Table& table_;
    ui::FormHost& host_;
    std::vector<QWidget*> controls_; // parallel to def_.fields
    QLabel* count_ = nullptr;
    QToolButton* printButton_ = nullptr;
    QToolButton* filterButton_ = nullptr;
    ui::NavigatorBar* navigator_ = nullptr;
    QPushButton* close_ = nullptr;
    QTabWidget* tabs_ = nullptr;
};

} // namespace masterdata
