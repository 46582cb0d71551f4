// Building parts that the master-data forms share: the data-module table a form works on and the
// top panel of the record forms and browse forms (record count, navigator, speed buttons, the
// panel's push buttons).
#pragma once

#include "ui/form_host.h"
#include "ui/navigator_bar.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QTabWidget;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace dbase {
class Table;
class TableStateGuard;
} // namespace dbase

namespace ui {
class FormHost;
}

namespace masterdata {

// A table of the data module by component name; a name it does not know is a programming error
// (std::logic_error).
dbase::Table& dataModuleTable(const std::string& name);

// Panel1 across the top of a form: Label1 (`caption`) over Label2 (the record count, "0" until the
// form writes it) on its left; the form adds the rest to `layout`.
struct CountPanel {
    QFrame* frame = nullptr;
    QHBoxLayout* layout = nullptr;
    QLabel* count = nullptr;
};
CountPanel addCountPanel(QWidget* form, const QString& caption = QStringLiteral("Tárolt rekordok száma"));

// DBNavigator1 over `table` in the panel, showing only `visible`.
ui::NavigatorBar* addNavigator(const CountPanel& panel, dbase::Table* table,
                               const std::vector<ui::NavigatorBar::Button>& visible);
// The buttons of the browse forms' navigators: first, prior, next, last.
const std::vector<ui::NavigatorBar::Button>& browseNavigatorButtons();

// A push button of the panel (object name, caption, hint), added to its layout.
QPushButton* addPanelButton(const CountPanel& panel, const char* name, const QString& caption,
                            const QString& hint);
// "Befejezés" (BitBtn1).
QPushButton* addFinishButton(const CountPanel& panel);

// A speed button that takes no focus, with the short text of its hint as caption.
QToolButton* hintSpeedButton(QWidget* parent, const QString& name, const QString& hint);

// Writes the table's record count into the count label (0 while the table is closed).
void showRecordCount(QLabel* count, dbase::Table& table);

// Shows the host's form of that instance name; nothing for an empty name or a form it lacks.
void showHostForm(ui::FormHost& host, const QString& name);

// A form's class name, derived and never stored (ui/form_host.h).
using ui::formClassOf;

// The close of a form that keeps a shared table's state while shown: puts back what `kept` noted,
// then runs `then`, both within ui::guard on `form` (a refusal reaches the error handler), and lets
// go of the guard on every path. Nothing when nothing is kept.
void restoreKept(QWidget* form, std::optional<dbase::TableStateGuard>& kept,
                 const std::function<void()>& then = {});

// The member of a form family with that instance name (its `form`); nullptr when there is none.
template <class Member> const Member* memberNamed(const std::vector<Member>& members, const QString& form) {
    for (const Member& m : members)
        if (m.form == form) return &m;
    return nullptr;
}

// Puts `next` after `previous` in the tab order, and makes it the previous one.
void chainTab(QWidget*& previous, QWidget* next);

// Where a member with more than fields (detail grids, a photo, buttons of its own) adds it.
struct FormPages {
    QHBoxLayout* top = nullptr;        // the top panel, before "Befejezés"
    QTabWidget* tabs = nullptr;        // nullptr when the member has no tabs
    QVBoxLayout* fieldsPage = nullptr; // where the fields go (the first tab, or the form)
    QVBoxLayout* otherPage = nullptr;  // the second tab (memos, a photo); the form without tabs
};
// With a first tab's title, two tabs ("PageControl1") under `root`, else both pages are `root`.
FormPages addPages(QWidget* form, QVBoxLayout* root, const QString& fieldsTab, const QString& otherTab);
// What a record form puts on its pages: the fields on the first, the memos on the second (the same
// layout as the fields when they stand together); `memosGrow` lets the memos take the page's height.
struct PageContent {
    QLayout* fields = nullptr;
    QLayout* memos = nullptr;
    bool memosGrow = false;
};
void placePageContent(const FormPages& pages, const PageContent& content);
// Ends the pages of a form with tabs once everything is on them: the tabs are as tall as the
// tallest page, and a shorter page keeps its content at the top with the spare height below it
// (without, its rows are spread over the page with empty bands between them). Nothing without tabs.
void endPages(const FormPages& pages);
// Fills the pages of a record form one way for every family (browse, add, modify, delete): the
// content, then the member's additions, then the end of the pages.
template <class Form>
void fillPages(Form& form, const FormPages& pages, const PageContent& content,
               const std::function<void(Form&, const FormPages&)>& extend) {
    placePageContent(pages, content);
    if (extend) extend(form, pages);
    endPages(pages);
}

// --- Widths and labels

// A field at least this wide takes both columns of a view form.
inline constexpr int kWideFieldChars = 40;
// Inputs show this many characters at most; a wider field scrolls inside its input.
inline constexpr int kMaxInputChars = 50;
// The characters an input must show: the length of its mask, else its text limit (an editable
// combo's too); 0 for an input without either.
int inputChars(const QWidget* input);
// The width an input needs for `chars` characters of a field in its font, frame included.
int inputWidthFor(const QWidget* input, int chars);
// Makes every input of the form at least as wide as inputChars (at most kMaxInputChars) needs.
void fitInputWidths(QWidget* form);
// A label right above its input, closer to it than to the input above (the layout holds both).
QVBoxLayout* labelledInput(QLabel* label, QWidget* input);

} // namespace masterdata
