#include "masterdata/key_rename_dialog.h"

#include "masterdata/check_digits.h"
#include "masterdata/form_parts.h"
#include "masterdata/name_search.h"
#include "masterdata/record_parts.h"

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/table.h"
#include "dbase/table_state.h"
#include "store/data_module.h"
#include "ui/busy_cursor.h"
#include "ui/conversion.h"
#include "ui/enter_to_next.h"
#include "ui/error_handler.h"
#include "ui/hints.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>

namespace masterdata {

namespace {

bool isCheckKind(KeyRenameDialogDef::Kind kind) {
    return kind != KeyRenameDialogDef::Kind::Name;
}

QString qtMask(KeyRenameDialogDef::Kind kind) {
    return qtInputMask(kind == KeyRenameDialogDef::Kind::TaxNumber
                           ? QStringLiteral("99999999-9-99")
                           : QStringLiteral("99999999-99999999-99999999"));
}

} // namespace

KeyRenameDialog::KeyRenameDialog(KeyRenameDialogDef descriptor, QWidget* parent)
    : KeyRenameDialog(descriptor, dataModuleTable(descriptor.table), parent) {}

KeyRenameDialog::KeyRenameDialog(KeyRenameDialogDef descriptor, dbase::Table& table, QWidget* parent)
    : QDialog(parent), d_(std::move(descriptor)), table_(&table) {
    setWindowTitle(d_.caption);
    setProperty("formClass", formClassOf(d_.instance));

    input_ = new QLineEdit(this);
    input_->setObjectName(d_.inputName);
    inputLabel_ = new QLabel(d_.inputLabel, this);
    inputLabel_->setObjectName(QStringLiteral("Label1"));
    inputLabel_->setBuddy(input_);
    input_->setAccessibleName(d_.inputLabel);
    if (isCheckKind(d_.kind)) {
        input_->setInputMask(qtMask(d_.kind));
        // The check-digit inputs have no Enter handler.
    } else {
        input_->setMaxLength(d_.maxLength);
        markRequired(input_);
        ui::enterToNext(input_);
    }

    BitBtn2 = new QPushButton(QStringLiteral("Beállít"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    ui::setHint(BitBtn2, d_.setHint);
    BitBtn3 = new QPushButton(d_.undoText, this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    ui::setHint(BitBtn3, d_.undoHint);
    BitBtn1 = new QPushButton(QStringLiteral("Befejezés"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(inputLabel_);
    row->addWidget(input_, 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BitBtn2, BitBtn3, BitBtn1}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BitBtn1, &QPushButton::clicked, this, ui::guarded(BitBtn1, [this](bool) { BitBtn1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, ui::guarded(BitBtn2, [this](bool) { BitBtn2Click(); }));
    connect(BitBtn3, &QPushButton::clicked, this, ui::guarded(BitBtn3, [this](bool) { BitBtn3Click(); }));
}

void KeyRenameDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) ui::guard(this, [this] { FormShow(); });
}

QString KeyRenameDialog::currentValue() const {
    if (!table_->active()) return QString();
    return QString::fromStdString(table_->asString(d_.field));
}

void KeyRenameDialog::FormShow() {
    remembered_ = currentValue();
    input_->setText(remembered_);
    input_->setFocus();
}

void KeyRenameDialog::BitBtn1Click() {
    accept();
}

void KeyRenameDialog::BitBtn3Click() {
    input_->setText(remembered_);
}

void KeyRenameDialog::BitBtn2Click() {
    if (isCheckKind(d_.kind))
        storeChecked();
    else
        renameKey();
}

void KeyRenameDialog::renameKey() {
    ui::Services& svc = ui::services();
    // Searched and stored as the file holds it: composed, every character storable.
    QString name = ui::storableText(input_->text(), input_);
    if (d_.trimName) name = name.trimmed();
    if (name.trimmed().isEmpty()) {
        svc.message(d_.requiredMessage, d_.requiredCaption);
        return;
    }
    if (d_.refuse && d_.refuse(*table_)) {
        svc.message(d_.refuseMessage, d_.refuseCaption);
        return;
    }
    if (d_.refuseName && d_.refuseName(name)) {
        svc.message(d_.refuseNameMessage, d_.refuseNameCaption);
        return;
    }

    // A member that keeps the index has it back on every path below; the rename itself moves
    // nothing, so the record stays current.
    std::optional<dbase::TableStateGuard> keep;
    if (d_.keepIndex)
        keep.emplace(*table_, dbase::Keep::Index, [this] { ui::TableEvents::of(*table_).refresh(); });

    ui::TableEvents& events = ui::TableEvents::of(*table_);
    bool taken = false;
    try {
        // A change still pending in the modify form goes to the file before the search.
        if (events.editing()) events.post();
        if (table_->indexName() != d_.index) {
            table_->setIndexName(d_.index);
            events.refresh();
        }
        // The name the record holds already is refused as a duplicate, as ever; only another
        // record can hold a name that differs from it in letter case alone. The search sees every
        // record, whatever filter is on the table, and leaves the record to rename current.
        QString stored = name;
        while (stored.endsWith(u' '))
            stored.chop(1); // pad blanks are not part of a name
        taken = stored.toStdString() == table_->asString(d_.field) ||
                nameTaken(*table_, d_.index, name, table_->recNo());
    } catch (const dbase::Error&) {
        // Without a search we cannot know the name is free: nothing is renamed.
        reportSearchError(d_.errorCaption);
        return;
    }

    if (taken) {
        svc.message(d_.duplicateMessage, d_.duplicateCaption);
        return;
    }

    if (d_.renameDependents) {
        renameWithDependents(name);
    } else {
        const bool started = !events.editing();
        try {
            table_->edit(); // raises when there is no current record
            table_->setString(d_.field, name.toStdString());
            events.post();
        } catch (...) {
            // A failed post leaves no half-done rename behind to be posted by the next move.
            if (started) events.cancel();
            throw;
        }
    }
    if (d_.rememberNewValue) remembered_ = name;
}

void KeyRenameDialog::renameWithDependents(const QString& name) {
    if (!table_->database())
        throw std::logic_error("a rename with dependents needs a table of a data folder");
    ui::TableEvents& events = ui::TableEvents::of(*table_);
    const std::uint32_t record = table_->recNo();
    if (record == 0) dbase::raise(dbase::ErrorCode::NoCurrRec, table_->fileName() + ": no current record");
    const QString oldName = QString::fromStdString(table_->asString(d_.field));
    try {
        ui::BusyCursor busy;
        dbase::UnitOfWork work(*table_->database());
        d_.renameDependents(*table_, oldName, name);
        table_->edit();
        table_->setString(d_.field, name.toStdString());
        events.post();
        work.commit();
    } catch (...) {
        // The unit of work has been rolled back: the record and its dependents keep the old name.
        if (events.editing()) events.cancel();
        try {
            if (table_->active()) table_->gotoRecNo(record);
        } catch (const dbase::Error&) {
            // The error being reported is the one that matters.
        }
        events.refresh();
        if (d_.dependentsChanged) d_.dependentsChanged();
        throw;
    }
    if (d_.dependentsChanged) d_.dependentsChanged();
}

void KeyRenameDialog::storeChecked() {
    const bool tax = d_.kind == KeyRenameDialogDef::Kind::TaxNumber;
    const QString masked = input_->displayText();
    const CheckResult result = tax ? checkTaxNumber(masked) : checkBankAccount(masked);
    if (!masterdata::accepted(result)) {
        ui::services().message(QString::fromUtf8(tax ? kTaxNumberInvalid : kBankAccountInvalid),
                               QString::fromUtf8(kCheckFailedCaption));
        return;
    }
    const QString stored = tax ? storedTaxNumber(masked) : storedBankAccount(masked);

    // A change pending in the modify form is posted together with the new number.
    ui::TableEvents& events = ui::TableEvents::of(*table_);
    const bool started = !events.editing();
    try {
        if (started) table_->edit();
        table_->setString(d_.field, stored.toStdString());
        events.post();
    } catch (...) {
        if (started) events.cancel();
        throw;
    }
    if (d_.rememberNewValue) remembered_ = stored;
}

} // namespace masterdata
