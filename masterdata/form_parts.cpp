/*
 * Supplies the building blocks the forms are assembled from: the count panel with its navigator
 * and buttons, labelled inputs, optional tab pages, tab order and input widths, besides table
 * lookup and state restoring. A form makes the count panel first, since the navigator and buttons
 * are added to it. Pages run in the order addPages, placePageContent, endPages, and widths are
 * fitted once the inputs have their masks and length limits.
 */
#include "masterdata/form_parts.h"

#include "dbase/table.h"
#include "dbase/table_state.h"
#include "store/data_module.h"
#include "ui/db_grid.h"
#include "ui/error_handler.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/masked_input.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace masterdata {

// Never returns a null table: an unknown name throws, so callers can bind the result to a
// reference unchecked.
dbase::Table& dataModuleTable(const std::string& name) {
    dbase::Table* t = store::DataModule2().table(name);
    if (!t) throw std::logic_error("no table named " + name);
    return *t;
}

// The frame belongs to the form but is put in no layout here; the caller places it. The object
// names matter, as the count label is looked up from outside as Label2.
CountPanel addCountPanel(QWidget* form, const QString& caption) {
    CountPanel p;
    p.frame = new QFrame(form);
    p.frame->setObjectName(QStringLiteral("Panel1"));
    p.frame->setFrameShape(QFrame::StyledPanel);
    p.layout = new QHBoxLayout(p.frame);
    auto* countBox = new QVBoxLayout;
    auto* label1 = new QLabel(caption, p.frame);
    label1->setObjectName(QStringLiteral("Label1"));
    p.count = new QLabel(QStringLiteral("0"), p.frame);
    p.count->setObjectName(QStringLiteral("Label2"));
    label1->setBuddy(p.count); // a screen reader reads the count with its caption
    countBox->addWidget(label1);
    countBox->addWidget(p.count);
    p.layout->addLayout(countBox);
    return p;
}

ui::NavigatorBar* addNavigator(const CountPanel& panel, dbase::Table* table,
                               const std::vector<ui::NavigatorBar::Button>& visible) {
    auto* navigator = new ui::NavigatorBar(panel.frame);
    navigator->setObjectName(QStringLiteral("DBNavigator1"));
    // All buttons are hidden first because the loop below only switches buttons on.
    navigator->setVisibleButtons({});
    for (ui::NavigatorBar::Button b : visible)
        navigator->button(b)->setVisible(true);
    navigator->setTable(table);
    panel.layout->addWidget(navigator);
    return navigator;
}

const std::vector<ui::NavigatorBar::Button>& browseNavigatorButtons() {
    using Nav = ui::NavigatorBar;
    static const std::vector<Nav::Button> buttons = {Nav::First, Nav::Prior, Nav::Next, Nav::Last};
    return buttons;
}

// Each call appends to the panel's row, so the order of calls is the order of the buttons.
QPushButton* addPanelButton(const CountPanel& panel, const char* name, const QString& caption,
                            const QString& hint) {
    auto* b = new QPushButton(caption, panel.frame);
    b->setObjectName(QString::fromLatin1(name));
    ui::setHint(b, hint);
    panel.layout->addWidget(b);
    return b;
}

QPushButton* addFinishButton(const CountPanel& panel) {
    return addPanelButton(panel, "BitBtn1", QStringLiteral("Befejezés"), QStringLiteral("Befejezés !"));
}

QToolButton* hintSpeedButton(QWidget* parent, const QString& name, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(ui::shortHint(hint));
    b->setAccessibleName(ui::shortHint(hint));
    ui::setHint(b, hint);
    b->setFocusPolicy(Qt::NoFocus); // speed buttons take no focus
    return b;
}

void showRecordCount(QLabel* count, dbase::Table& table) {
    // A closed table shows 0 and is not asked for its count.
    count->setText(QString::number(table.active() ? table.recordCount() : 0));
}

// An empty name, or one for which the host returns no form, does nothing.
void showHostForm(ui::FormHost& host, const QString& name) {
    if (name.isEmpty()) return;
    if (QDialog* f = host.form(name)) host.show(*f);
}

// Restores the kept table state at most once: the guard is emptied afterwards, so a second call
// finds nothing and skips `then` as well.
void restoreKept(QWidget* form, std::optional<dbase::TableStateGuard>& kept,
                 const std::function<void()>& then) {
    ui::guard(form, [&kept, &then] {
        if (!kept) return;
        // The destructor empties `kept` even when restore() or `then` throws, so a failed restore
        // is not tried again.
        struct Drop {
            std::optional<dbase::TableStateGuard>& k;
            ~Drop() { k.reset(); }
        } drop{kept};
        kept->restore();
        if (then) then();
    });
}

// The caller keeps `previous`, null at the start. For inputs A, B, C the first call only remembers
// A, and the next two link A to B and B to C.
void chainTab(QWidget*& previous, QWidget* next) {
    if (previous) QWidget::setTabOrder(previous, next);
    previous = next;
}

// Gives the number of characters the input should have room for, or 0 when nothing limits it. A
// combo box without a line edit also gives 0.
int inputChars(const QWidget* input) {
    const QLineEdit* edit = qobject_cast<const QLineEdit*>(input);
    if (auto* combo = qobject_cast<const QComboBox*>(input)) edit = combo->lineEdit();
    if (!edit) return 0;
    // A number input is as wide as its places, though it shows whatever is typed.
    if (const int places = ui::numberPlaces(edit); places > 0) return places;
    // An empty masked input shows the whole mask, its blanks included.
    if (!edit->inputMask().isEmpty()) {
        // A separate empty edit is measured so that text already typed does not count: the mask
        // "99-99" gives 5.
        QLineEdit probe;
        probe.setInputMask(edit->inputMask());
        return int(probe.displayText().size());
    }
    // 32767 is the QLineEdit default and means that no limit was set.
    return edit->maxLength() < 32767 ? edit->maxLength() : 0;
}

int inputWidthFor(const QWidget* input, int chars) {
    const int frame = input->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, input);
    int extra = 2 * frame + 8; // the frame and the line edit's text margins
    if (auto* combo = qobject_cast<const QComboBox*>(input)) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        // The style is asked how much of a 1000-pixel box is left for text; the rest is arrow and
        // border. If the edit field gets 970, 30 pixels are added.
        const QRect box(0, 0, 1000, 20);
        opt.rect = box;
        extra +=
            box.width() - combo->style()
                              ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo)
                              .width();
    }
    return chars * ui::fieldCharWidth(input->fontMetrics()) + extra;
}

void fitInputWidths(QWidget* form) {
    QList<QWidget*> inputs;
    // The line edit inside an editable combo is left out, as the combo is measured as a whole.
    for (QLineEdit* e : form->findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(e->parentWidget())) inputs << e;
    for (QComboBox* c : form->findChildren<QComboBox*>())
        inputs << c;
    for (QWidget* input : inputs) {
        const int chars = qMin(inputChars(input), kMaxInputChars);
        if (chars <= 0) continue;
        const int need = inputWidthFor(input, chars);
        // Widths only grow. With a need of 102, limits of 60 and 80 both become 102, while a
        // minimum of 150 stays.
        if (input->minimumWidth() < need) input->setMinimumWidth(need);
        if (input->maximumWidth() < need) input->setMaximumWidth(need);
    }
}

// The returned layout has no parent yet; the caller must add it to one.
QVBoxLayout* labelledInput(QLabel* label, QWidget* input) {
    auto* box = new QVBoxLayout;
    box->setSpacing(1);
    box->addWidget(label);
    box->addWidget(input);
    label->setBuddy(input);
    return box;
}

FormPages addPages(QWidget* form, QVBoxLayout* root, const QString& fieldsTab, const QString& otherTab) {
    FormPages pages;
    pages.fieldsPage = root;
    pages.otherPage = root;
    // Without a tab caption both pages are the root layout, so fields and memos end up one below
    // the other.
    if (fieldsTab.isEmpty()) return pages;
    pages.tabs = new QTabWidget(form);
    pages.tabs->setObjectName(QStringLiteral("PageControl1"));
    auto* first = new QWidget(pages.tabs);
    auto* second = new QWidget(pages.tabs);
    pages.fieldsPage = new QVBoxLayout(first);
    pages.otherPage = new QVBoxLayout(second);
    pages.tabs->addTab(first, fieldsTab);
    pages.tabs->addTab(second, otherTab);
    root->addWidget(pages.tabs, 1);
    return pages;
}

void placePageContent(const FormPages& pages, const PageContent& content) {
    if (content.fields) pages.fieldsPage->addLayout(content.fields);
    // A form may pass one layout as both parts; it is added once, since a layout can have only one
    // parent.
    if (content.memos && content.memos != content.fields)
        pages.otherPage->addLayout(content.memos, content.memosGrow ? 1 : 0);
}

// Must come after all content: the stretch at the end keeps it at the top of each tab. Without
// tabs the layout is the form's own and gets none.
void endPages(const FormPages& pages) {
    if (!pages.tabs) return;
    pages.fieldsPage->addStretch();
    pages.otherPage->addStretch();
}

} // namespace masterdata
