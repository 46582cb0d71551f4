// The software record view: controls, association grids and photo, built once for every mode.
#include "software/record_view.h"

#include "software/form_names.h"
#include "software/record_layout.h"
#include "software/software_fields.h"

#include "devices/device_parts.h"
#include "devices/photo_box.h"
#include "devices/photo_popup.h"

#include "masterdata/form_parts.h"
#include "masterdata/record_parts.h"
#include "masterdata/tables.h"

#include "dbase/table.h"
#include "store/data_module.h"
#include "ui/db_grid.h"
#include "ui/error_handler.h"
#include "ui/field_binding.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/masked_input.h"
#include "ui/read_only_lookup.h"
#include "ui/table_events.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace software {

namespace {

const QString kGridHint = QStringLiteral("Jobb klikk: Törlés|Jobb klikk: Jellemző törlése !");
const QString kRemoveHint = QStringLiteral("Társítás törlése !");

// A field is a lookup exactly when its entry names a list table, so code behind this test may pass
// f.lookupTable on without a null check.
bool isLookup(const SoftwareField& f) {
    return f.lookupTable != nullptr;
}

// The kind of widget is read from the prefix of the control name: "DBMemo1" gives a memo,
// "DBCheckBox1" a check box. Renaming a control in softwareFields() can therefore change what gets
// built.
bool isMemo(const SoftwareField& f) {
    return QLatin1String(f.control).startsWith(QLatin1String("DBMemo"));
}

bool isCheck(const SoftwareField& f) {
    return QLatin1String(f.control).startsWith(QLatin1String("DBCheckBox"));
}

} // namespace

// The table belongs to the data module and is only pointed to here. Controls are created with the
// form as parent, and the page layouts later move them onto the tab pages.
RecordView::RecordView(Mode mode, QWidget* form, ui::FormHost* host)
    : QWidget(form), mode_(mode), host_(host),
      table_(&masterdata::dataModuleTable(masterdata::table::tbl_Szoftver)), form_(form) {
    setObjectName(QStringLiteral("RecordView"));
    build();
}

// Tests run from memo to check box to lookup, and whatever is left becomes a line edit.
// Associating counts as not editing here, so it gets the same read-only controls as Sheet.
QWidget* RecordView::makeControl(const SoftwareField& f) {
    const bool editing = mode_ == Mode::Editing;
    QWidget* w = nullptr;
    if (isMemo(f)) {
        auto* m = masterdata::memoInput(form_);
        m->setFixedHeight(140);
        m->setReadOnly(!editing);
        w = m;
    } else if (isCheck(f)) {
        auto* c = new QCheckBox(QString::fromUtf8(f.label), form_);
        // QCheckBox has no read-only state, so it is disabled instead.
        c->setEnabled(editing);
        w = c;
    } else if (isLookup(f)) {
        w = editing ? masterdata::lookupCombo(form_) : new ui::ReadOnlyLookup(form_, 20);
    } else {
        auto* e = new QLineEdit(form_);
        e->setReadOnly(!editing || f.readOnly);
        // A number shows what is typed; the binding refuses more digits than its places, or anything but
        // digits, with its field message.
        if (editing && f.places > 0) ui::wholeNumberInput(e, f.places);
        w = e;
    }
    // followRecord() and reloadLookups() find the control again by this name, so it has to be
    // unique on the form.
    w->setObjectName(QString::fromLatin1(f.control));
    // A check box already carries the label as its own text; the other controls have theirs in a
    // separate QLabel.
    if (!isCheck(f)) w->setAccessibleName(QString::fromUtf8(f.label));
    if (editing && f.required) masterdata::markRequired(w);
    return w;
}

// Works through softwareFields() once, making, placing and binding each control, then adds the
// association grids and the photo. In Editing it finally ties the controls to the table's events.
void RecordView::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(tabs_);

    auto* general = new QWidget(tabs_);
    auto* generalLayout = new QHBoxLayout(general);
    auto* other = new QWidget(tabs_);
    auto* otherLayout = new QVBoxLayout(other);
    tabs_->addTab(general, QStringLiteral("Általános adatok"));
    tabs_->addTab(other, QStringLiteral("Egyéb adatok"));

    // The fields in two columns of label-over-input pairs, in tab order down the first column; the
    // memo on the second page with its label beside it, as the record forms place a memo.
    auto* grid = new QGridLayout;
    auto* memos = new QGridLayout;
    otherLayout->addLayout(memos);
    const std::vector<SoftwareField>& fields = softwareFields();
    FieldColumns columns(grid);
    // Carries the last placed control along, so that the tab order follows the order of
    // softwareFields().
    QWidget* previous = nullptr;
    for (const SoftwareField& f : fields) {
        QWidget* w = makeControl(f);
        if (isMemo(f)) {
            masterdata::addInputRow(memos, 0, QString::fromUtf8(f.label), w, true, {}, previous);
        } else {
            QLabel* label = isCheck(f) ? nullptr : new QLabel(QString::fromUtf8(f.label), general);
            // In Editing this field sits in a row together with other widgets. The column helper
            // then receives the row and not the input, so the label's buddy is set to the input
            // here.
            if (mode_ == Mode::Editing && QLatin1String(f.field) == QLatin1String("FERROLMEGN")) {
                if (label) label->setBuddy(w);
                columns.add(label, updateSourceRow(form_, w));
            } else {
                columns.add(label, w);
            }
            masterdata::chainTab(previous, w);
        }
        // The list is filled before the field is bound below; reloadLookups() keeps the same
        // order. If the data module returns no table for the name, the list simply stays unfilled.
        if (isLookup(f)) {
            if (mode_ == Mode::Editing) {
                if (dbase::Table* source = store::DataModule2().table(f.lookupTable))
                    ui::guard(w, [&] {
                        masterdata::fillLookupList(qobject_cast<QComboBox*>(w), *source, f.lookupField);
                    });
            }
        }
        ui::bind(w, *table_, f.field);
    }
    // Stretch factors 3 and 2 share the page width between the fields and the associations.
    generalLayout->addLayout(grid, 3);
    auto* associations = new QVBoxLayout;
    buildAssociations(*associations);
    generalLayout->addLayout(associations, 2);

    photo_ = new devices::PhotoBox(form_);
    photo_->setObjectName(QStringLiteral("DBImage1"));
    photo_->bind(*table_, "FOTO");
    ui::setHint(photo_, QStringLiteral("Használja a jobb egérgombot|Használja a jobb egérgombot !"));
    // Only Editing gets the full popup; Sheet and Associating are limited to the switches.
    popup_ = new devices::PhotoPopup(photo_,
                                     mode_ == Mode::Editing ? devices::PhotoPopup::Kind::Full
                                                            : devices::PhotoPopup::Kind::SwitchesOnly,
                                     host_);
    auto* photoLabel = new QLabel(QStringLiteral("Fotó"), other);
    photoLabel->setBuddy(photo_);
    otherLayout->addWidget(photoLabel);
    otherLayout->addWidget(photo_, 1);

    // Other modes must not be connected: followRecord() would open their line edits for typing
    // whenever the table stands on a record.
    if (mode_ == Mode::Editing) {
        ui::TableEvents& events = ui::TableEvents::of(*table_);
        for (auto signal :
             {&ui::TableEvents::afterScroll, &ui::TableEvents::afterPost, &ui::TableEvents::afterDelete,
              &ui::TableEvents::stateChanged, &ui::TableEvents::refreshed})
            connect(&events, signal, this, &RecordView::followRecord);
        // No signal has arrived yet, so the starting state is set by hand.
        followRecord();
    }
}

// Builds the device block and then the element block with one lambda. Button and grid pointers go
// in by reference and are filled there, so in Sheet both button members stay null.
void RecordView::buildAssociations(QBoxLayout& layout) {
    const bool sheet = mode_ == Mode::Sheet;
    auto part = [&](const char* buttonName, const char* buttonText, const char* buttonHint,
                    const char* caption, const char* gridName, const char* table,
                    std::vector<ui::GridColumn> columns, const char* itemName, QPushButton*& button,
                    ui::DbGrid*& grid, void (RecordView::*remove)()) {
        if (sheet) {
            layout.addWidget(new QLabel(QString::fromUtf8(caption), form_));
        } else {
            button = new QPushButton(QString::fromUtf8(buttonText), form_);
            button->setObjectName(QString::fromLatin1(buttonName));
            ui::setHint(button, QString::fromUtf8(buttonHint));
            layout.addWidget(button, 0, Qt::AlignLeft);
        }
        grid = new ui::DbGrid(form_);
        grid->setObjectName(QString::fromLatin1(gridName));
        grid->setTable(masterdata::dataModuleTable(table)).setColumns(std::move(columns));
        grid->setReadOnly(true);
        // Without a focus policy the grids stay out of the tab order and do not take the keyboard
        // from the inputs.
        grid->setFocusPolicy(Qt::NoFocus);
        layout.addWidget(grid, 1);
        if (!sheet) {
            ui::setHint(grid, kGridHint);
            // The popup's action runs long after this call, so it captures the view and the
            // handler pointer by value; a reference to the lambda's parameter would dangle.
            devices::addRemovePopup(grid, itemName, kRemoveHint, [this, remove] { (this->*remove)(); });
        }
    };
    // Numbering runs crosswise: BitBtn4 goes with DBGrid2 and rls2, while BitBtn5 goes with
    // DBGrid1 and rls1. Table, popup name and handler have to change together.
    part("BitBtn4", "Társítás hardver eszközhöz", "Szoftver társítása hardver eszközhöz !",
         "Társított hardver eszközök", "DBGrid2", "tbl_Szoftver_szg",
         {{"SZGSORSZ", QStringLiteral("Sorszám")}, {"SZGMEGN", QStringLiteral("Eszk. megnevezése")}}, "rls2",
         deviceButton_, deviceGrid_, &RecordView::rls2Click);
    part("BitBtn5", "Társítás hardver elemhez", "Szoftver társítása hardver elemhez !",
         "Társított hardver elemek", "DBGrid1", "tbl_Szoftver_elem",
         {{"ELEMMEGN", QStringLiteral("Elem megnevezése")}}, "rls1", elementButton_, elementGrid_,
         &RecordView::rls1Click);
    // Null in Sheet, where no button was made.
    if (deviceButton_)
        connect(deviceButton_, &QPushButton::clicked, this,
                ui::guarded(deviceButton_, [this](bool) { BitBtn4Click(); }));
    if (elementButton_)
        connect(elementButton_, &QPushButton::clicked, this,
                ui::guarded(elementButton_, [this](bool) { BitBtn5Click(); }));
}

// findChild() searches the form recursively, which is why it reaches controls that the layouts
// have moved onto the tab pages.
QWidget* RecordView::control(const QString& name) const {
    return form_->findChild<QWidget*>(name);
}

// Opens or locks every field for the table's present state. On an active table at record 5,
// DBEdit1 opens while DBEdit19 stays locked by its readOnly flag; at record 0 outside Edit state
// both are locked.
void RecordView::followRecord() {
    const bool record = table_->active() && (table_->state() == dbase::State::Edit || table_->recNo() != 0);
    for (const SoftwareField& f : softwareFields()) {
        QWidget* w = control(QString::fromLatin1(f.control));
        const bool readOnly = f.readOnly || !record;
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setReadOnly(readOnly);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            m->setReadOnly(readOnly);
        else if (w)
            w->setEnabled(!readOnly);
    }
}

// Lists are refilled in Editing only; in the other modes a lookup that is a combo box just has its
// binding read again.
void RecordView::reloadLookups() {
    for (const SoftwareField& f : softwareFields()) {
        if (!isLookup(f)) continue;
        auto* combo = qobject_cast<QComboBox*>(control(QString::fromLatin1(f.control)));
        if (!combo) continue;
        if (mode_ == Mode::Editing) {
            if (dbase::Table* source = store::DataModule2().table(f.lookupTable))
                masterdata::fillLookupList(combo, *source, f.lookupField);
        }
        // Reading comes after the refill, so the combo shows the record's value against the new
        // list.
        if (ui::FieldBinding* binding = ui::FieldBinding::of(combo)) binding->read();
    }
}

// A name that matches nothing, or a control that is no combo box, gives an empty string.
QString RecordView::shownText(const QString& name) const {
    auto* combo = qobject_cast<QComboBox*>(control(name));
    return combo ? combo->currentText().trimmed() : QString();
}

void RecordView::reset() {
    reloadLookups();
    // Limited to Editing because followRecord() unlocks controls, which would undo the read-only
    // state of the other modes.
    if (mode_ == Mode::Editing) followRecord();
    tabs_->setCurrentIndex(0);
    popup_->reset();
}

// Without a host, or when the host has no form of that name, the click does nothing.
void RecordView::BitBtn4Click() {
    if (host_ && host_->form(QString::fromLatin1(form_name::DevicePicker)))
        host_->show(QString::fromLatin1(form_name::DevicePicker));
}

void RecordView::BitBtn5Click() {
    if (host_ && host_->form(QString::fromLatin1(form_name::ElementPicker)))
        host_->show(QString::fromLatin1(form_name::ElementPicker));
}

// The table named here has to be the one buildAssociations() shows in DBGrid2; the text is for the
// case that no device is associated.
void RecordView::rls2Click() {
    devices::removeCurrentRow("tbl_Szoftver_szg", QStringLiteral("Nincs társított hardver eszköz !!!"));
}

void RecordView::rls1Click() {
    devices::removeCurrentRow("tbl_Szoftver_elem", QStringLiteral("Nincs társított hardver elem !!!"));
}

} // namespace software
