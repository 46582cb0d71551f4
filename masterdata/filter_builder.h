// The filter builder dialog: the user composes a condition on one register table from rows of a
// field, an operator, a value and a connector; the rows become the lines of an editable memo, and
// "Beállít" sets whatever the memo holds as the table's filter. Unlike every other form that
// filters a shared table, the dialog leaves its filter in force when it closes: that is its job.
//
// One class serves every register; a member is described by a FilterBuilderFormDef.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace dbase {
class Table;
}

namespace ui {
class FormHost;
}

namespace masterdata {

// A field the user can pick: the caption shown in the field combos and the table's field name.
struct FilterField {
    QString caption;
    std::string field;
};

struct FilterBuilderFormDef {
    QString form;      // instance name, "Form78"
    QString caption;   // window caption
    std::string table; // data-module component, "tbl_T_Gyarto"
    int rows = 3;      // condition rows: 3 or 5
    std::vector<FilterField> fields;
    std::vector<std::string> numericFields; // fields whose values are numbers
    QStringList refreshForms; // forms whose record-count label Label2 is rewritten, in this order
    // The count label of a refreshed form where it is not Label2 (form -> label object name).
    std::map<QString, QString> countLabels;
};

// What one condition row holds, as typed or picked.
struct FilterRow {
    QString field;
    QString op;
    QString value;
    QString connector;
};

// The row's text without leading and trailing blanks and control characters.
QString trimBlanks(const QString& text);

// The condition line of one row ("ORSZ = 'Japán' And"); empty when the row holds nothing. Every
// value, and a field or connector that is not one of the offered ones, enters through the
// engine's quoting, so an apostrophe in a value stays inside its text.
QString conditionLine(const FilterBuilderFormDef& member, const FilterRow& row);
// The memo lines of the rows, top to bottom; rows without content give no line.
QStringList conditionLines(const FilterBuilderFormDef& member, const std::vector<FilterRow>& rows);
// The filter text of memo lines: each line trimmed, joined by one blank, the whole trimmed.
QString filterText(const QStringList& lines);

class FilterBuilderForm : public QDialog {
    Q_OBJECT
public:
    // `host` finds the forms of the refresh list; without one no label is rewritten.
    FilterBuilderForm(FilterBuilderFormDef member, dbase::Table& table, ui::FormHost* host = nullptr,
                      QWidget* parent = nullptr);
    ~FilterBuilderForm() override;

    const FilterBuilderFormDef& member() const { return member_; }
    dbase::Table& table() const { return *table_; }

    // What the rows hold now.
    std::vector<FilterRow> rows() const;

    void FormShow();
    void BitBtn2Click(); // "Beállít"
    void BitBtn3Click(); // "Alaphelyzet"
    void BitBtn1Click(); // "Befejezés"
    void RebuildFilterMemo();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    bool isRowControl(const QObject* object) const;

    // Controls, by the names of every member (rows 4 and 5 only in the five-row members); outside
    // the form they are reached by these names. Row r (from 0) is Label<r+3>, ComboBox<3r+1> (field),
    // ComboBox<3r+2> (operator), Edit<r+1> (value) and ComboBox<3r+3> (connector).
    QFrame* Panel1;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QFrame* Panel2;
    struct Row {
        QLabel* label = nullptr;
        QComboBox* field = nullptr;
        QComboBox* op = nullptr;
        QLineEdit* value = nullptr;
        QComboBox* connector = nullptr;
    };
    std::vector<Row> rowControls;
    QGroupBox* GroupBox1;
    QPlainTextEdit* Memo1;
    QFrame* Panel3;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QCheckBox* CheckBox1;

    FilterBuilderFormDef member_;
    dbase::Table* table_;
    ui::FormHost* host_;
};

} // namespace masterdata
