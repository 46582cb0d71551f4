// A control bound to a field of a table component, as the data-aware controls are. It shows the
// field of the current record and follows the table (scroll, post, delete, cancel, refresh).
// When the user changes it, the table goes into edit state (an empty table gets a new record)
// and the text is written into the record when the control is left, or when the record is
// posted through TableEvents. Text that is not the number or date its field needs raises
// ConversionError; the application error handler reports it and the control keeps the focus.
//
// Bindable: QLineEdit, QPlainTextEdit, QCheckBox, QComboBox (editable or a fixed list) and
// QLabel (display only).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>
#include <string_view>

namespace dbase {
class Table;
}

namespace ui {

class TableEvents;

class FieldBinding : public QObject {
    Q_OBJECT
public:
    // The binding belongs to the control (its QObject child).
    FieldBinding(QWidget* control, dbase::Table& table, std::string field);
    ~FieldBinding() override;

    QWidget* control() const { return control_; }
    dbase::Table& table() const { return *table_; }
    const std::string& field() const { return field_; }

    // Shows the field of the current record (blank when there is none). A control with pending
    // input keeps it while the table is being edited.
    void read();
    // Writes pending input into the record; nothing when the control is unchanged.
    void write();
    // The user changed the control since it was last read or written.
    bool modified() const { return modified_; }

    // The binding of a control, nullptr when it has none.
    static FieldBinding* of(const QWidget* control);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void userChanged();
    QString controlText() const;
    void showText(const QString& text);

    QPointer<QWidget> control_;
    dbase::Table* table_;
    std::string field_;
    // What a check box over a text field stores.
    QString checked_ = QStringLiteral("True");
    QString unchecked_ = QStringLiteral("False");
    bool modified_ = false;
    bool loading_ = false;
    int writerId_ = 0;
    QPointer<TableEvents> events_;
};

// Binds a control; returns the binding (owned by the control).
FieldBinding* bind(QWidget* control, dbase::Table& table, std::string field);

// The text an input shows for a field of the table's current record (or its edit buffer): numbers in
// the program's shown form (ui::shownNumber), which writeFieldText reads back as the same value; a
// memo's text with LF line ends; texts and dates as stored.
QString shownFieldText(const dbase::Table& table, std::string_view field);

// Converts the text of an input for a field of the table and writes it into the edit buffer:
// numbers through toInt/toNumber, dates as "yyyy.MM.dd", a blank text clears the field; texts are
// composed (NFC), and a text field the catalogue names as a date takes only a calendar date or no
// date. Raises ConversionError naming `editor` when the text does not fit the field (a character
// the file cannot hold included).
void writeFieldText(dbase::Table& table, const std::string& field, const QString& text, QWidget* editor);

// The one rule of memo texts: a memo box's text as a memo field stores it (composed, CR LF line ends,
// whatever ends the box had), and a stored memo as a box shows it (LF). A character the file cannot
// hold raises ConversionError naming `editor`. Forms that write a memo by hand use these.
QString storedMemoText(const QString& shown, QWidget* editor = nullptr);
QString shownMemoText(const QString& stored);

} // namespace ui
