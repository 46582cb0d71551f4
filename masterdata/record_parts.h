// Building parts of the record add and record modify families, which every register's members
// share: required inputs, VCL masks, lookup lists, the window and speed buttons of a record form, its
// input rows, exit handlers and the common search-failure messages.
#pragma once

#include "masterdata/record_add_form.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QComboBox;
class QDialog;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace dbase {
class Table;
}

namespace ui {
class FormHost;
}

namespace masterdata {

struct KeyRenameDialogDef;
struct RecordDeleteFormDef;
struct RecordModifyFormDef;

// The background of required inputs: the system's tooltip colour.
QColor requiredColour();
void markRequired(QWidget* input);
bool isMarkedRequired(const QWidget* input);

// A mask written with the VCL rules ("9" an optional digit, "0" a required one) as a Qt input mask
// whose blank character is a space: "99999999-9-99" → "00000000-0-00; ".
QString qtInputMask(const QString& vclMask);
// Whether nothing was typed into a masked text: only blanks and the mask's literals.
bool maskIsBlank(const QString& text, const QString& vclMask);

// The values of one column of a table, in the order of its current index and through its filter,
// read with a cursor of our own so that the shared one does not move.
QStringList columnValues(dbase::Table& source, const std::string& field);
// Fills a lookup combo with them and puts its text back when it is still listed (else no choice).
void fillLookupList(QComboBox* combo, dbase::Table& source, const std::string& field);

// Inputs of an add form's descriptor, for members that list many: a line edit of at most
// `maxLength` characters (0: no limit), a lookup listing `column` of `table`, a masked edit with the
// VCL mask, a memo. An empty field: the input is not stored by the form itself.
AddInput addEdit(const char* name, const char* label, const char* field, int maxLength = 0);
AddInput addLookup(const char* name, const char* label, const char* field, const char* table,
                   const char* column);
AddInput addMasked(const char* name, const char* label, const char* field, const char* mask);
AddInput addMemo(const char* name, const char* label, const char* field);
// The check of a count or a year: digits only, or nothing; a blank between digits ("12 4") is refused.
CheckResult digitsOnly(QStringView text);
// A form's line edit by object name; nullptr when it has none.
QLineEdit* lineEdit(const QWidget& form, const char* name);

// Creates a member's form in the host under its instance name.
void createMember(ui::FormHost& host, RecordAddFormDef member);
void createMember(ui::FormHost& host, RecordModifyFormDef member);
void createMember(ui::FormHost& host, RecordDeleteFormDef member);
void createMember(ui::FormHost& host, KeyRenameDialogDef member);

// The window of an add or modify form: instance name, form class, title, a fixed size, no help
// button; its main layout.
QVBoxLayout* recordFormLayout(QDialog* form, const QString& formName, const QString& caption);

// The speed buttons of an add or modify form, by the input each stands beside (empty: the top
// panel); a click runs `open` with the instance name of the form the button shows.
std::map<QString, QToolButton*> createFormButtons(QWidget* form, const std::vector<FormButton>& buttons,
                                                  const std::function<void(const QString&)>& open);

// The inputs of the add and modify forms: an editable combo with fixed items (and at most
// `maxLength` characters, 0: no limit), a lookup list, a memo.
QComboBox* fixedItemsCombo(QWidget* form, const QStringList& items, int maxLength);
QComboBox* lookupCombo(QWidget* form);
QPlainTextEdit* memoInput(QWidget* form);

// Puts an input into row `row` of `fields` under its label (Label3 for the first row; a memo's
// label at the top), with the speed button that stands beside it, next in the tab order.
void addInputRow(QGridLayout* fields, int row, const QString& label, QWidget* input, bool memo,
                 const std::map<QString, QToolButton*>& beside, QWidget*& previous);

// Shows "Hiba történt !!!" under `caption`: the common report of a failed search.
void reportSearchError(const QString& caption);
// Shows the failed postal-code search's message.
void reportPostalSearchFailed();

} // namespace masterdata
