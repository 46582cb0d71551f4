/*
 * Saves one add form as several register records with consecutive serial numbers, and supplies the
 * form-side helpers for the copy count and the field values. saveCopies() opens a unit of work,
 * claims the first number, moves the counter to the last one and calls writeCopy() for each copy.
 * Until the commit nothing is final, so an early return or an exception leaves the register as it
 * was. The form is expected to pass copyCountAccepted() before copyCount() is used.
 */
#include "devices/multi_copy_save.h"

#include "masterdata/form_parts.h"
#include "masterdata/record_add_form.h"
#include "masterdata/record_parts.h"
#include "masterdata/staging.h"

#include "dbase/database.h"
#include "dbase/table.h"
#include "dbase/table_state.h"
#include "store/config.h"
#include "ui/field_binding.h"
#include "ui/masked_input.h"
#include "ui/table_events.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace devices {

namespace {

// The highest serial number the register holds, deleted records and records outside any filter
// included; 0 for an empty register.
long long highestSerial(dbase::Table& head, const std::string& serialField) {
    const std::unique_ptr<dbase::Table> all = dbase::Table::cursorOf(head);
    // A new cursor is opened up to the whole table here, since a number hidden by a master link, a
    // filter or a deletion mark must still count as used.
    all->setMasterSource(nullptr);
    all->setFiltered(false);
    all->setShowDeleted(true);
    const bool indexed = std::any_of(head.indexDefs().begin(), head.indexDefs().end(),
                                     [&](const dbase::IndexDef& i) { return i.name == serialField; });
    // With an index named after the serial field the last record holds the highest number;
    // otherwise every record is read.
    if (indexed) {
        all->setIndexName(serialField);
        all->last();
        // Both ends being reached at once means the table is empty.
        return all->eof() && all->bof() ? 0 : all->asInt(serialField);
    }
    long long highest = 0;
    for (all->first(); !all->eof(); all->next())
        highest = std::max(highest, all->asInt(serialField));
    return highest;
}

// Copies the staged rows into the detail under `serial`, leaving them staged (the copies before the
// last one need them again).
// The field of a detail row that takes the head's serial number.
const std::string& linkField(const StagedDetail& d, const std::string& headField) {
    return d.serialField.empty() ? headField : d.serialField;
}

// Used for every copy but the last one that takes the rows. The guard puts back the detail's
// master link, filter and position, which are switched off so that they cannot interfere with the
// inserts.
void copyKeepingStaged(const StagedDetail& d, const std::string& serialField, long long serial) {
    dbase::TableStateGuard keep(*d.detail, dbase::Keep::Master | dbase::Keep::Filter | dbase::Keep::Position);
    d.detail->setMasterSource(nullptr);
    d.detail->setFiltered(false);
    for (std::uint32_t rec : masterdata::stagedRows(*d.staging)) {
        // A row that can no longer be reached is passed over.
        if (!d.staging->gotoRecNo(rec)) continue;
        d.detail->insert();
        try {
            masterdata::copySharedFields(*d.staging, *d.detail);
            d.detail->setInt(serialField, serial);
            // Runs after the staged fields and the serial number, so it can overwrite either.
            if (d.fill) d.fill(*d.detail);
            d.detail->post();
        } catch (...) {
            // Ends the half-filled insert before the exception travels on; if the post already
            // left insert state there is nothing to cancel.
            if (d.detail->state() == dbase::State::Insert) d.detail->cancel();
            throw;
        }
    }
}

void writeCopy(const MultiCopySave& save, int index, int copies, long long serial) {
    // With three copies, an ordinary detail is copied for indexes 0 and 1 and moved out of staging
    // for index 2. A firstCopyOnly detail is moved at index 0 and skipped afterwards.
    for (const StagedDetail& d : save.details) {
        if (d.firstCopyOnly && index > 0) continue;
        // The last copy that takes the rows moves them out of the staging table.
        const bool last = d.firstCopyOnly || index == copies - 1;
        const std::string& field = linkField(d, save.serialField);
        if (last)
            masterdata::copyStagedRows(*d.staging, *d.detail, [&](dbase::Table& row) {
                row.setInt(field, serial);
                if (d.fill) d.fill(row);
            });
        else
            copyKeepingStaged(d, field, serial);
    }
    // The head record follows its detail rows and carries the same serial number.
    dbase::Table& head = *save.head;
    head.insert();
    try {
        head.setInt(save.serialField, serial);
        if (save.fill) save.fill(head, index);
        head.post();
    } catch (...) {
        if (head.state() == dbase::State::Insert) head.cancel();
        throw;
    }
}

} // namespace

// Only proposes: the result is not reserved, which is why saveCopies() works out the lower bound
// again. If the counter suggests 8 and the register's highest number is 11, the proposal is 12.
std::optional<long long> proposeSerial(dbase::Table& config, const std::string& key, dbase::Table& head,
                                       const std::string& serialField) {
    const std::optional<long long> next = store::proposeNextNumber(config, key);
    if (!next) return std::nullopt;
    return std::max(*next, highestSerial(head, serialField) + 1);
}

std::optional<long long> saveCopies(const MultiCopySave& save, long long proposed, int copies) {
    copies = std::max(copies, 1);
    dbase::Table& head = *save.head;
    dbase::UnitOfWork work(*head.database());
    // With a proposal of 12 and a highest stored number of 14, the claim asks for at least 15. If
    // 15 is granted for three copies, they get 15, 16 and 17 and the counter is stored as 17.
    const long long atLeast = std::max(proposed, highestSerial(head, save.serialField) + 1);
    const std::optional<long long> first = store::claimNumber(*save.config, save.counterKey, atLeast);
    if (!first) return std::nullopt;
    const long long lastSerial = *first + copies - 1;
    if (!store::storeNumber(*save.config, save.counterKey, lastSerial)) return std::nullopt;
    {
        // This inner block ends before the commit, so the head's position is restored first and
        // the refresh below comes last.
        dbase::TableStateGuard keep(head, dbase::Keep::Position);
        for (int i = 0; i < copies; ++i)
            writeCopy(save, i, copies, *first + i);
    }
    work.commit();
    ui::TableEvents::of(head).refresh();
    return first;
}

QHBoxLayout* addCopiesTab(const masterdata::FormPages& pages, const char* input, const QString& label,
                          const std::vector<const char*>& notes) {
    auto* copies = new QWidget(pages.tabs);
    auto* layout = new QVBoxLayout(copies);
    auto* count = new QLineEdit(copies);
    count->setObjectName(QString::fromLatin1(input));
    count->setInputMask(masterdata::qtInputMask(QStringLiteral("999")));
    ui::keepTypedText(count); // "1 5", "12 5" or "1,5" reach the count's check as typed
    auto* countLabel = new QLabel(label, copies);
    countLabel->setBuddy(count);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(count);
    countRow->addStretch();
    layout->addWidget(countLabel);
    layout->addLayout(countRow);
    for (const char* text : notes) {
        auto* l = new QLabel(QString::fromUtf8(text), copies);
        l->setWordWrap(true);
        layout->addWidget(l);
    }
    layout->addStretch();
    pages.tabs->addTab(copies, QStringLiteral("Tárolás példányszáma"));
    return countRow;
}

// An empty input passes, because copyCount() reads it as one copy.
bool copyCountAccepted(const QWidget& form, const char* input) {
    const QLineEdit* count = masterdata::lineEdit(form, input);
    return masterdata::digitsOnly(ui::maskedText(count)) != masterdata::CheckResult::Invalid &&
           !ui::typedPastLastPlace(count);
}

int copyCount(const QWidget& form, const char* input) {
    const QString text = ui::maskedText(masterdata::lineEdit(form, input));
    // The lower bound of 1 also covers 0 and any text toInt() cannot convert, since that yields 0.
    return std::max(1, text.isEmpty() ? 1 : text.toInt());
}

// A numeric field with a masked input takes the last branch, so its text goes through the field
// conversion rather than being stored as a string.
void writeCopyField(masterdata::RecordAddForm& form, dbase::Table& copy, const masterdata::AddInput& in) {
    using Kind = masterdata::AddInput::Kind;
    QWidget* editor = form.input(in.name);
    if (in.kind == Kind::Memo) {
        ui::writeFieldText(copy, in.field, form.storedText(in.name), editor);
    } else if (in.kind == Kind::MaskEdit && !copy.field(in.field).isNumeric()) {
        copy.setString(in.field, form.storedText(in.name).trimmed().toStdString());
    } else {
        ui::writeFieldText(copy, in.field, form.storedText(in.name).trimmed(), editor);
    }
}

} // namespace devices
