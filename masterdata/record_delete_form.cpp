/*
 * Shows the records of a table read-only, one at a time, and deletes the current one. The controls
 * and the navigator work on the same table, so moving the navigator changes what is shown. In the
 * Navigator variant the bar has its own delete button; in the Cascade variant BitBtn2Click()
 * checks, asks and then calls cascadeDelete(), which removes the detail rows and their master in
 * one unit of work. If that fails, the cursors are restored, the count is written again and the
 * error goes on.
 */
#include "masterdata/record_delete_form.h"

#include "masterdata/form_parts.h"
#include "masterdata/record_parts.h"

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/table.h"
#include "store/data_module.h"
#include "ui/busy_cursor.h"
#include "ui/enter_to_next.h"
#include "ui/error_handler.h"
#include "ui/errors.h"
#include "ui/field_binding.h"
#include "ui/hints.h"
#include "ui/read_only_look.h"
#include "ui/read_only_lookup.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace masterdata {

namespace {

// An Edit field leaves the switch and is made at the end, which also gives a plain read-only line
// to a value outside the enumeration.
QWidget* makeControl(const DeleteFormField& f, QWidget* parent) {
    switch (f.kind) {
    case DeleteFormField::Kind::Memo: {
        auto* memo = new QPlainTextEdit(parent);
        memo->setReadOnly(true);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return memo;
    }
    case DeleteFormField::Kind::Lookup:
        return new ui::ReadOnlyLookup(parent);
    case DeleteFormField::Kind::Edit:
        break;
    }
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    return edit;
}

// Puts the cursors back where they were before a cascade that did not complete, and lets every
// observer read them again (the rollback reloaded the files behind their backs).
void restoreAfterRollback(dbase::Table& master, std::uint32_t record,
                          const std::vector<dbase::Table*>& details) {
    try {
        // Record number 0 means there was no current record, so there is no place to go back to.
        if (master.active() && record) master.gotoRecNo(record); // the details follow their master
    } catch (const dbase::Error&) {
        // The cursor stays where it is; the error being reported is the one that matters.
    }
    // The observers are refreshed even when the move back failed, since what they show may predate
    // the rollback. The master goes first, then its details.
    ui::TableEvents::of(master).refresh();
    for (dbase::Table* d : details)
        ui::TableEvents::of(*d).refresh();
}

} // namespace

// Deletes the current record of `master` with the rows its details show for it: either all of them
// go or none. An error, including the silent abort after a refused removal, leaves through the
// catch block, which puts the cursors back and throws it again.
void cascadeDelete(dbase::Table& master, const std::vector<dbase::Table*>& details) {
    if (!master.database()) throw std::logic_error("cascade delete needs a table of a data folder");
    // Taken before anything is removed, because the deletions move the cursor and the catch block
    // needs the starting record.
    const std::uint32_t record = master.recNo();
    try {
        // Declared inside the try block on purpose: its destructor runs before the catch body, so
        // without a commit the rollback is over by the time the cursors are restored.
        dbase::UnitOfWork work(*master.database());
        for (dbase::Table* d : details) {
            // A closed detail shows no rows, but its file may hold them: deleting the master
            // would leave them without one.
            if (!d->active())
                dbase::raise(dbase::ErrorCode::InvalidHndl, d->fileName() + ": table is not open");
            if (d->recordCount() < 1) continue;
            d->first();
            ui::TableEvents& events = ui::TableEvents::of(*d);
            // Each removal takes the current row away until none is left, so three rows mean three
            // passes. A refused removal has to abort: the row would stay, isEmpty() would never
            // turn true and the loop would not end.
            while (!d->isEmpty())
                if (!events.remove()) ui::silentAbort();
        }
        // The master goes last because the details follow it: once it is gone, their cursors would
        // no longer show the rows that belong to it.
        if (!ui::TableEvents::of(master).remove()) ui::silentAbort();
        work.commit();
    } catch (...) {
        // The unit of work has been rolled back: every row is in its file again.
        restoreAfterRollback(master, record, details);
        throw;
    }
}

// `table_` is looked up through `d_`, not through the parameter, which has been moved from by
// then. Members are initialized in the order of their declaration, so `d_` has to stay declared
// ahead of `table_`.
RecordDeleteForm::RecordDeleteForm(RecordDeleteFormDef descriptor, QWidget* parent)
    : QDialog(parent), d_(std::move(descriptor)), table_(&dataModuleTable(d_.table)) {
    for (const std::string& name : d_.details)
        details_.push_back(&dataModuleTable(name));
    setWindowTitle(d_.caption);
    setProperty("formClass", formClassOf(d_.instance));

    // Top panel: record count, navigator, buttons.
    auto* countCaption = new QLabel(d_.countCaption, this);
    countCaption->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("0"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    DBNavigator1 = new ui::NavigatorBar(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setTable(table_);
    using B = ui::NavigatorBar::Button;
    const QStringList standardHints = {QStringLiteral("Első rekord|Első rekord !"),
                                       QStringLiteral("Előző rekord|Előző rekord !"),
                                       QStringLiteral("Következő rekord|Következő rekord !"),
                                       QStringLiteral("Utolsó rekord|Utolsó rekord !")};
    DBNavigator1->setHints(standardHints);
    // The Cascade variant gets no delete button on the bar, as that would remove a master without
    // going through the checks and the detail rows of BitBtn2Click().
    if (d_.variant == RecordDeleteFormDef::Variant::Navigator) {
        DBNavigator1->setVisibleButtons({B::First, B::Prior, B::Next, B::Last, B::Delete});
        ui::setHint(DBNavigator1->button(B::Delete), QStringLiteral("Rekord törlése|Rekord törlése !"));
    } else {
        DBNavigator1->setVisibleButtons({B::First, B::Prior, B::Next, B::Last});
    }
    // Applied after the standard hints, so a descriptor's own hint for a button replaces the
    // general one.
    for (const auto& [button, hint] : d_.extraHints)
        ui::setHint(DBNavigator1->button(button), hint);

    BitBtn1 = new QPushButton(QStringLiteral("Befejezés"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, ui::guarded(BitBtn1, [this](bool) { BitBtn1Click(); }));
    if (d_.variant == RecordDeleteFormDef::Variant::Cascade) {
        BitBtn2 = new QPushButton(QStringLiteral("Törlés"), this);
        BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
        ui::setHint(BitBtn2, d_.deleteHint);
        connect(BitBtn2, &QPushButton::clicked, this, ui::guarded(BitBtn2, [this](bool) { BitBtn2Click(); }));
    }

    auto* top = new QHBoxLayout;
    auto* count = new QVBoxLayout;
    count->addWidget(countCaption);
    count->addWidget(Label2);
    top->addLayout(count);
    top->addWidget(DBNavigator1);
    // The bar is hidden rather than left out, so FormShow() and the signal connection can use it
    // without a test.
    DBNavigator1->setVisible(d_.navigator);
    top->addStretch(1);
    auto* beforeButtons = new QHBoxLayout;
    top->addLayout(beforeButtons);
    if (BitBtn2) top->addWidget(BitBtn2);
    top->addWidget(BitBtn1);

    // The record, read-only.
    auto* grid = new QGridLayout;
    int row = 0;
    QWidget* previous = nullptr;
    for (const DeleteFormField& f : d_.fields) {
        QWidget* control = makeControl(f, this);
        control->setObjectName(f.control);
        auto* label = new QLabel(f.label, this);
        label->setBuddy(control);
        control->setAccessibleName(f.label);
        if (f.required) markRequired(control);
        ui::bind(control, *table_, f.field);
        grid->addWidget(label, row, 0,
                        f.kind == DeleteFormField::Kind::Memo ? Qt::AlignTop : Qt::Alignment());
        grid->addWidget(control, row, 1);
        ++row;
        if (previous) setTabOrder(previous, control);
        previous = control;
    }
    grid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    FormPages pages = addPages(this, layout, d_.fieldsTab, d_.otherTab);
    pages.top = beforeButtons;
    tabs_ = pages.tabs;
    fillPages(*this, pages, {grid}, d_.extend);

    ui::enterToNextAll(this);
    ui::readOnlyLook(this);

    // The data module's after-delete event writes the count as well; the form does not rely on
    // it being wired to see its own deletions counted.
    connect(DBNavigator1, &ui::NavigatorBar::actionDone, this, [this](ui::NavigatorBar::Button which) {
        if (which == ui::NavigatorBar::Delete) showCount();
    });
}

void RecordDeleteForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window restored by the window system also gets a show event; it is left out here so that
    // the user is not sent back to the first tab.
    if (!event->spontaneous()) ui::guard(this, [this] { FormShow(); });
}

void RecordDeleteForm::showCount() {
    // A closed table counts as 0 and is not asked for its record count.
    Label2->setText(QString::number(table_->active() ? table_->recordCount() : 0));
}

void RecordDeleteForm::FormShow() {
    showCount();
    DBNavigator1->updateButtons();
    // An earlier deletion may have disabled the button, and the form can be shown again. It is
    // enabled even over an empty table, where a click then brings up the empty message.
    if (BitBtn2 && d_.disableWhenEmpty) BitBtn2->setEnabled(true);
    if (tabs_) tabs_->setCurrentIndex(0);
    if (d_.shown) d_.shown(*this);
}

void RecordDeleteForm::BitBtn1Click() {
    accept();
}

void RecordDeleteForm::BitBtn2Click() {
    // `BitBtn2` exists only in the Cascade variant, so this return also protects its use further
    // down.
    if (d_.variant != RecordDeleteFormDef::Variant::Cascade) return;
    if (!table_->active() || table_->recordCount() < 1) {
        ui::services().message(d_.emptyMessage, d_.emptyCaption);
        return;
    }
    // A refusal comes before the question, so the user is not asked to confirm a deletion that
    // would not take place.
    if (d_.refuse && d_.refuse(*table_)) {
        ui::services().message(d_.refuseMessage, d_.refuseCaption);
        return;
    }
    if (!ui::services().askToDelete(d_.question, d_.questionCaption)) return;
    try {
        // The busy cursor lasts only for this block and is gone before any message is shown.
        ui::BusyCursor busy;
        cascadeDelete(*table_, details_);
    } catch (...) {
        // The error goes on after the count is written, so the tab change, the done message and
        // the closing below happen only after a completed deletion.
        showCount();
        throw;
    }
    showCount();
    if (d_.firstPageAfterDelete && tabs_) tabs_->setCurrentIndex(0);
    // Deleting the last record brings the count to 0 and disables the button until the next
    // FormShow().
    if (d_.disableWhenEmpty && table_->recordCount() == 0) BitBtn2->setEnabled(false);
    if (!d_.doneMessage.isEmpty()) ui::services().message(d_.doneMessage, d_.doneCaption);
    if (d_.closeAfterDelete) accept();
}

} // namespace masterdata
