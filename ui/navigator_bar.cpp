/*
 * Shows a row of tool buttons that move, insert, delete, edit, post, cancel and refresh on a
 * table, and runs the same actions when called from code. A click goes to run(), which asks the
 * hook, calls perform() under guard() and then brings the enabled states up to date. perform()
 * works through the table's TableEvents, except that the four moves step the table itself. Signals
 * connected in setTable() also lead to updateButtons(), so the row follows changes announced
 * there. The table is held by plain pointer and is not owned.
 */
#include "navigator_bar.h"

#include "error_handler.h"
#include "errors.h"
#include "hints.h"
#include "table_events.h"

#include "dbase/table.h"
#include "dbase/file_view.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace ui {

namespace {

struct ButtonLook {
    const char* name;
    const char* glyph;
    const char* hint;
};

// Indexed by the value of Button, so the rows must keep the order of that enum: row 3 is Last.
constexpr ButtonLook kLooks[NavigatorBar::ButtonCount] = {
    {"NavFirst", "|\u25C0", "Első rekord|Első rekord !"},
    {"NavPrior", "\u25C0", "Előző rekord|Előző rekord !"},
    {"NavNext", "\u25B6", "Következő rekord|Következő rekord !"},
    {"NavLast", "\u25B6|", "Utolsó rekord|Utolsó rekord !"},
    {"NavInsert", "+", "Új rekord|Új rekord !"},
    {"NavDelete", "\u2212", "Rekord törlése|Rekord törlése !"},
    {"NavEdit", "\u25B2", "Rekord szerkesztése|Rekord szerkesztése !"},
    {"NavPost", "\u2714", "Tárol|Tárol !"},
    {"NavCancel", "\u2716", "Elvet|Elvet !"},
    {"NavRefresh", "\u21BB", "Frissítés|Frissítés !"},
};

} // namespace

NavigatorBar::NavigatorBar(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(kLooks[i].name));
        b->setText(QString::fromUtf8(kLooks[i].glyph));
        // A glyph such as "+" tells a screen reader little, so the hint supplies the name.
        b->setAccessibleName(shortHint(QString::fromUtf8(kLooks[i].hint)));
        b->setFocusPolicy(Qt::NoFocus); // as the navigator: not a tab stop
        layout->addWidget(b);
        buttons_[std::size_t(i)] = b;
        // i is captured by value: the loop variable no longer exists when the click comes.
        connect(b, &QToolButton::clicked, this, [this, i] { run(Button(i)); });
    }
    // No table is set yet, so this disables the whole row.
    updateButtons();
}

void NavigatorBar::setTable(dbase::Table* table) {
    // The old connections go first, or the former table would still drive the buttons.
    // Disconnecting an empty or already broken connection only returns false, so the first call
    // needs no special case.
    for (auto& c : connections_)
        disconnect(c);
    table_ = table;
    if (table_) {
        TableEvents& ev = TableEvents::of(*table_);
        int i = 0;
        // These five signals fill connections_ exactly; a sixth needs a larger array.
        for (auto signal : {&TableEvents::afterScroll, &TableEvents::afterPost, &TableEvents::afterDelete,
                            &TableEvents::stateChanged, &TableEvents::refreshed})
            connections_[i++] = connect(&ev, signal, this, &NavigatorBar::updateButtons);
    }
    updateButtons();
}

void NavigatorBar::setVisibleButtons(std::initializer_list<Button> visible) {
    // Hiding all first makes the list the complete choice. Positions come from the layout, so the
    // order of the list has no effect, and an empty list hides every button.
    for (QToolButton* b : buttons_)
        b->setVisible(false);
    for (Button v : visible)
        buttons_[std::size_t(v)]->setVisible(true);
}

void NavigatorBar::setHints(const QStringList& hints) {
    for (int i = 0; i < ButtonCount && i < hints.size(); ++i)
        setHint(buttons_[std::size_t(i)], hints[i]);
}

void NavigatorBar::updateButtons() {
    const bool active = table_ && table_->active();
    const bool editing =
        active && (table_->state() == dbase::State::Edit || table_->state() == dbase::State::Insert);
    // An inactive table counts as empty; the state, the record count and the file view are asked
    // only of an active one.
    const bool empty = !active || table_->isEmpty();
    const bool readOnly = active && table_->fileView().readOnly();
    const bool browse = active && !editing;
    button(First)->setEnabled(active && !empty && !table_->bof());
    button(Prior)->setEnabled(active && !empty && !table_->bof());
    button(Next)->setEnabled(active && !empty && !table_->eof());
    button(Last)->setEnabled(active && !empty && !table_->eof());
    // Insert stays enabled during an edit, while Delete and Edit need the browse state.
    button(Insert)->setEnabled(active && !readOnly);
    button(Delete)->setEnabled(browse && !empty && !readOnly);
    button(Edit)->setEnabled(browse && !empty && !readOnly);
    button(Post)->setEnabled(editing);
    button(Cancel)->setEnabled(editing);
    button(Refresh)->setEnabled(active);
}

bool NavigatorBar::run(Button which) {
    if (!table_) return false;
    // A refusal leaves before guard() and before the signal, so actionDone is not emitted for it.
    if (beforeAction_ && !beforeAction_(which)) return false;
    const bool ok = guard(button(which), [&] { perform(which); });
    // Runs after a failure too, since a failed action may still have changed the table's state.
    updateButtons();
    if (ok) emit actionDone(which);
    return ok;
}

void NavigatorBar::perform(Button which) {
    TableEvents& ev = TableEvents::of(*table_);
    // A move takes pending input along (the cursor then posts or drops the edit).
    auto move = [&](auto step) {
        // Must come before the step: afterwards the cursor may stand on another record than the
        // one the input belongs to.
        if (ev.editing()) ev.updateRecord();
        step();
    };
    switch (which) {
    case First:
        move([&] { table_->first(); });
        break;
    case Prior:
        move([&] { table_->prior(); });
        break;
    case Next:
        move([&] { table_->next(); });
        break;
    case Last:
        move([&] { table_->last(); });
        break;
    case Insert:
        ev.insert();
        break;
    case Delete:
        if (!ev.remove()) silentAbort(); // refused by a before-delete handler
        break;
    case Edit:
        ev.edit();
        break;
    case Post:
        ev.post();
        break;
    case Cancel:
        ev.cancel();
        break;
    case Refresh:
        ev.refresh();
        break;
    }
}

} // namespace ui
