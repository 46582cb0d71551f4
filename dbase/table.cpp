#include "table.h"

#include "codepage.h"
#include "collation.h"
#include "database.h"
#include "filter.h"
#include "journal.h"
#include "record.h"
#include "table_file.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstring>

namespace dbase {

namespace {
std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

using numtext::dropNegativeZero;
} // namespace

Table::Table(Database& db, std::string fileName, std::vector<IndexDef> indexes)
    : db_(&db), fileName_(std::move(fileName)), indexes_(std::move(indexes)) {}

Table::Table(std::shared_ptr<TableFile> file) : memFile_(std::move(file)) {
    fileName_ = "(query)";
}

std::unique_ptr<Table> Table::ofRecords(Schema schema, std::string_view records) {
    const auto length = std::size_t(schema.recordLength);
    std::shared_ptr<TableFile> file = TableFile::inMemory(std::move(schema));
    for (std::size_t r = 0; r + length <= records.size(); r += length)
        file->appendRaw(records.data() + r);
    auto table = std::make_unique<Table>(std::move(file));
    table->open();
    return table;
}

std::unique_ptr<Table> Table::cursorOf(const Table& other) {
    std::unique_ptr<Table> t = closedCursorOf(other);
    t->fileName_ = other.fileName_;
    t->exclusive_ = other.exclusive_;
    t->indexName_ = other.indexName_;
    t->filterText_ = other.filterText_;
    t->filter_ = other.filter_;
    t->filtered_ = other.filtered_;
    t->filterNoCase_ = other.filterNoCase_;
    t->showDeleted_ = other.showDeleted_;
    t->masterFieldsText_ = other.masterFieldsText_;
    t->masterFields_ = other.masterFields_;
    if (other.master_) {
        t->master_ = other.master_;
        t->master_->details_.push_back(t.get());
    }
    if (!other.file_) return t;
    t->file_ = other.file_;
    t->file_->cursors_.push_back(t.get());
    t->state_ = State::Browse;
    t->changed();
    const std::uint32_t at = other.recNo();
    if (at != 0 && t->visible(at)) {
        t->recNo_ = at;
        t->bof_ = other.bof_;
        t->eof_ = other.eof_;
        t->syncPos();
        const Range r = t->range();
        if (t->pos_ >= r.lo && t->pos_ < r.hi) return t;
    }
    t->quietFirst();
    return t;
}

Table::~Table() {
    if (file_) std::erase(file_->cursors_, this);
    if (master_) std::erase(master_->details_, this);
    for (Table* d : details_)
        d->master_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Opening

void Table::open() {
    if (file_) return;
    if (!indexName_.empty() && std::none_of(indexes_.begin(), indexes_.end(),
                                            [&](const IndexDef& d) { return d.name == indexName_; }))
        raise(ErrorCode::NoSuchIndex, fileName_ + ": " + indexName_);
    std::shared_ptr<TableFile> f;
    try {
        f = memFile_ ? memFile_ : db_->openFile(fileName_, exclusive_);
    } catch (const SaveCutError& e) {
        refusal_ = std::make_shared<SaveCutError>(e);
        throw;
    }
    refusal_.reset();
    try {
        // Every tag the component knows is checked now; the one it orders by is read when its order
        // is first used, the others when a cursor first orders by them.
        f->checkTags(indexes_);
        if (!indexName_.empty())
            f->deferTag(*std::find_if(indexes_.begin(), indexes_.end(),
                                      [&](const IndexDef& d) { return d.name == indexName_; }));
        file_ = f;
        file_->cursors_.push_back(this);
        if (!filterText_.empty()) compileFilter();
    } catch (...) {
        file_.reset();
        filter_.reset();
        throw;
    }
    state_ = State::Browse;
    recNo_ = 0;
    changed();
    firstLater();
    checkInvariants();
}

void Table::close() {
    if (!file_) return;
    if (state_ == State::Edit || state_ == State::Insert) cancel();
    std::erase(file_->cursors_, this);
    file_.reset();
    filter_.reset();
    state_ = State::Inactive;
    placePending_ = false;
    recNo_ = 0;
    bof_ = eof_ = true;
    changed();
    checkInvariants();
    for (Table* d : details_)
        d->masterScrolled();
}

void Table::setExclusive(bool on) {
    exclusive_ = on;
}

const Schema& Table::schema() const {
    requireActive();
    return file_->schema();
}

int Table::fieldIndex(std::string_view name) const {
    return file_ ? file_->schema().find(name) : -1;
}

const FieldDef& Table::field(std::string_view name) const {
    return file_->schema().fields[static_cast<std::size_t>(fieldOrThrow(name))];
}

void Table::requireActive() const {
    if (!file_ && refusal_) throw SaveCutError(*refusal_);
    if (!file_) raise(ErrorCode::InvalidHndl, fileName_ + ": table is not open");
}

void Table::checkInvariants() const {
    assert((state_ == State::Inactive) == (file_ == nullptr));
    assert((state_ != State::Edit && state_ != State::Insert) ||
           buffer_.size() == static_cast<std::size_t>(file_->schema().recordLength));
    assert(state_ != State::Edit || recNo_ >= 1);
}

void Table::requireRecord() const {
    requireActive();
    if (!currentRecord()) raise(ErrorCode::NoCurrRec, fileName_ + ": no current record");
}

void Table::requireWritable() const {
    requireActive();
    if (db_ && !memFile_ && db_->journal().renamesLeft()) const_cast<Table*>(this)->finishStoppedRewrite();
    file_->requireWritable(fileName_);
}

int Table::fieldOrThrow(std::string_view name) const {
    requireActive();
    int i = file_->schema().find(name);
    if (i < 0) raise(ErrorCode::NoSuchField, fileName_ + ": field " + std::string(name));
    return i;
}

// ---------------------------------------------------------------------------------------------
// Order, range and visibility

const Tag* Table::tag() const {
    if (!file_ || indexName_.empty()) return nullptr;
    if (const Tag* t = file_->findTag(indexName_)) return t;
    auto it = std::find_if(indexes_.begin(), indexes_.end(),
                           [&](const IndexDef& d) { return d.name == indexName_; });
    return it == indexes_.end() ? nullptr : &file_->tag(*it);
}

void Table::setIndexName(const std::string& name) {
    if (name == indexName_) return;
    if (!name.empty()) {
        auto it = std::find_if(indexes_.begin(), indexes_.end(),
                               [&](const IndexDef& d) { return upper(d.name) == upper(name); });
        if (it == indexes_.end()) raise(ErrorCode::NoSuchIndex, fileName_ + ": " + name);
        if (file_) file_->tag(*it);
        indexName_ = it->name;
    } else {
        indexName_.clear();
    }
    changed();
    if (!file_ || placePending_) return; // a first record not found yet is found in the new order
    // The current record stays current when the new order still shows it.
    std::uint32_t keep = recNo_;
    if (keep && state_ == State::Browse) {
        Range r = range();
        syncPos();
        if (pos_ >= r.lo && pos_ < r.hi && visible(keep)) return;
    }
    if (state_ == State::Browse) first();
}

bool Table::rangeKey(std::string& out) const {
    out.clear();
    const Tag* t = tag();
    if (!master_ || masterFields_.empty() || !t) return true;
    master_->place();
    if (!master_->file_ || master_->state_ == State::Insert) return false;
    master_->file_->finishLoad(); // the master's record is read from its file as stored
    const char* mrec = master_->recNo_ && master_->recNo_ <= master_->file_->recordCount()
                           ? master_->file_->record(master_->recNo_)
                           : nullptr;
    if (!mrec) return false;
    const std::size_t n = std::min(masterFields_.size(), t->fieldIdx.size());
    for (std::size_t i = 0; i < n; ++i) {
        int mi = master_->file_->schema().find(masterFields_[i]);
        if (mi < 0) raise(ErrorCode::NoSuchField, master_->fileName_ + ": master field " + masterFields_[i]);
        const FieldDef& mf = master_->file_->schema().fields[static_cast<std::size_t>(mi)];
        const FieldDef& df = file_->schema().fields[static_cast<std::size_t>(t->fieldIdx[i])];
        if (df.isNumeric()) {
            auto v = mf.isNumeric() ? rec::number(mrec, mf) : numtext::parse(rec::text(mrec, mf));
            if (v)
                appendNumberKey(out, *v);
            else
                appendBlankNumberKey(out);
        } else if (mf.isNumeric()) {
            auto v = rec::number(mrec, mf);
            appendTextKey(out, v ? numtext::shortest(*v) : std::string());
        } else {
            appendTextKey(out, rec::text(mrec, mf));
        }
    }
    return true;
}

Table::Range Table::range() const {
    Range r;
    if (!file_) return r;
    const Tag* t = tag();
    r.hi = t ? static_cast<std::int64_t>(t->entries.size()) : file_->recordCount();
    std::string k;
    if (!rangeKey(k)) return Range{};
    if (!k.empty()) {
        r.lo = static_cast<std::int64_t>(t->lowerBound(k));
        r.hi = static_cast<std::int64_t>(t->upperBoundPrefix(k));
        if (r.hi < r.lo) r.hi = r.lo;
    }
    return r;
}

std::uint32_t Table::recAt(std::int64_t pos) const {
    const Tag* t = tag();
    return t ? t->entries[static_cast<std::size_t>(pos)].recNo : static_cast<std::uint32_t>(pos + 1);
}

bool Table::visible(std::uint32_t recNo) const {
    const char* r = file_->record(recNo);
    if (!showDeleted_ && r[0] == '*') return false;
    if (filtered_ && filter_ && !filter_->matches(r)) return false;
    return true;
}

// The first visible record is enough: a count would read every record of a large table.
bool Table::isEmpty() const {
    if (!file_) return true;
    refreshView();
    const Range r = range();
    if (countKnown(r)) return count_ == 0;
    if (showDeleted_ && !(filtered_ && filter_)) return r.hi <= r.lo;
    const Tag* t = tag();
    for (std::int64_t p = r.lo; p < r.hi; ++p)
        if (visible(t ? t->entries[static_cast<std::size_t>(p)].recNo : static_cast<std::uint32_t>(p + 1)))
            return false;
    return true;
}

bool Table::countKnown(const Range& r) const {
    return file_->stamp() * 1000003ull + configStamp_ == countStamp_ && r.lo == countLo_ && r.hi == countHi_;
}

std::string Table::encodeKey(const std::vector<KeyValue>& values, bool prefix) const {
    const Tag* t = tag();
    if (!t) raise(ErrorCode::NoSuchIndex, fileName_ + ": no current index");
    std::string k;
    std::string rangePart;
    const std::size_t n = std::min(values.size(), t->fieldIdx.size());
    for (std::size_t i = 0; i < n; ++i) {
        const FieldDef& f = file_->schema().fields[static_cast<std::size_t>(t->fieldIdx[i])];
        const KeyValue& v = values[i];
        const bool lastField = i + 1 == n;
        if (f.isNumeric()) {
            std::optional<double> d;
            if (auto* s = std::get_if<std::string>(&v))
                d = numtext::parse(*s);
            else
                d = std::get<double>(v);
            if (!d) {
                if (auto* s = std::get_if<std::string>(&v);
                    s && s->find_first_not_of(' ') == std::string::npos)
                    appendBlankNumberKey(k);
                else
                    return std::string("\xFF\xFF\xFF\xFF", 4); // sorts after every key: nothing equals it
            } else {
                appendNumberKey(k, *d);
            }
        } else {
            std::string text = std::holds_alternative<std::string>(v)
                                   ? utf8ToCp1250(std::get<std::string>(v))
                                   : numtext::shortest(std::get<double>(v));
            if (prefix && lastField)
                appendTextPrefixKey(k, text);
            else
                appendTextKey(k, text);
        }
    }
    return k;
}

bool Table::findKey(const std::vector<KeyValue>& values) {
    requireActive();
    checkBrowseMode();
    refreshView();
    place(); // a key not found leaves the cursor where it was
    const Tag* t = tag();
    if (!t) raise(ErrorCode::NoSuchIndex, fileName_ + ": no current index");
    std::string k = encodeKey(values, false);
    Range r = range();
    std::int64_t lo = std::max<std::int64_t>(r.lo, static_cast<std::int64_t>(t->lowerBound(k)));
    std::int64_t hi = std::min<std::int64_t>(r.hi, static_cast<std::int64_t>(t->upperBoundPrefix(k)));
    for (std::int64_t p = lo; p < hi; ++p) {
        std::uint32_t rn = recAt(p);
        if (visible(rn)) {
            recNo_ = rn;
            pos_ = p;
            posStamp_ = file_->stamp() * 1000003ull + configStamp_;
            bof_ = eof_ = false;
            scrolled();
            return true;
        }
    }
    return false;
}

void Table::findNearest(const KeyValue& value) {
    requireActive();
    checkBrowseMode();
    refreshView();
    const Tag* t = tag();
    if (!t) raise(ErrorCode::NoSuchIndex, fileName_ + ": no current index");
    std::string k = encodeKey({value}, true);
    Range r = range();
    placePending_ = false;
    std::int64_t start = std::max<std::int64_t>(r.lo, static_cast<std::int64_t>(t->lowerBound(k)));
    if (!stepTo(start, +1) && !stepTo(r.hi - 1, -1)) recNo_ = 0;
    bof_ = false;
    eof_ = recNo_ == 0;
    scrolled();
}

std::uint32_t Table::recNo() const {
    place();
    if (!file_ || state_ == State::Insert) return 0;
    file_->finishLoad();
    return recNo_ <= file_->recordCount() ? recNo_ : 0;
}

bool Table::gotoRecNo(std::uint32_t recNo) {
    requireActive();
    checkBrowseMode();
    refreshView();
    place(); // a record not shown leaves the cursor where it was
    if (recNo < 1 || recNo > file_->recordCount() || !visible(recNo)) return false;
    const std::uint32_t old = recNo_;
    recNo_ = recNo;
    posStamp_ = 0;
    syncPos();
    Range r = range();
    if (pos_ < r.lo || pos_ >= r.hi) {
        recNo_ = old;
        posStamp_ = 0;
        return false;
    }
    bof_ = eof_ = false;
    scrolled();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Counting

std::uint32_t Table::recordCount() const {
    if (!file_) return 0;
    refreshView();
    Range r = range();
    if (countKnown(r)) return count_;
    std::uint32_t n = 0;
    if (showDeleted_ && !(filtered_ && filter_)) {
        n = static_cast<std::uint32_t>(r.hi - r.lo);
    } else {
        const Tag* t = tag();
        for (std::int64_t p = r.lo; p < r.hi; ++p)
            if (visible(t ? t->entries[static_cast<std::size_t>(p)].recNo
                          : static_cast<std::uint32_t>(p + 1)))
                ++n;
    }
    countStamp_ = file_->stamp() * 1000003ull + configStamp_;
    countLo_ = r.lo;
    countHi_ = r.hi;
    count_ = n;
    return n;
}

std::uint32_t Table::rawRecordCount() const {
    refreshView();
    return file_ ? file_->recordCount() : 0;
}

// ---------------------------------------------------------------------------------------------
// Filter, master link, deleted view

void Table::compileFilter() {
    filter_ = Filter::compile(filterText_, file_->schema(), filterNoCase_);
}

void Table::setFilter(const std::string& expression) {
    if (file_) {
        auto compiled = Filter::compile(expression, file_->schema(), filterNoCase_); // may refuse
        filter_ = std::move(compiled);
    }
    filterText_ = expression;
    changed();
    if (file_ && filtered_ && state_ == State::Browse) first();
}

void Table::setFiltered(bool on) {
    filtered_ = on;
    changed();
    if (file_ && state_ != State::Inactive) first();
}

void Table::setFilterCaseInsensitive(bool on) {
    if (on == filterNoCase_) return;
    if (file_ && !filterText_.empty()) filter_ = Filter::compile(filterText_, file_->schema(), on);
    filterNoCase_ = on;
    changed();
    if (file_ && filtered_ && state_ == State::Browse) first();
}

void Table::setMasterSource(Table* master) {
    if (master == master_) return;
    if (master_) std::erase(master_->details_, this);
    master_ = master;
    if (master_) master_->details_.push_back(this);
    changed();
    if (file_ && state_ == State::Browse) first();
}

void Table::setMasterFields(const std::string& fields) {
    masterFieldsText_ = fields;
    masterFields_.clear();
    std::size_t start = 0;
    while (start <= fields.size()) {
        std::size_t end = fields.find(';', start);
        if (end == std::string::npos) end = fields.size();
        std::string part = fields.substr(start, end - start);
        part.erase(0, part.find_first_not_of(' '));
        part.erase(part.find_last_not_of(' ') + 1);
        if (!part.empty()) masterFields_.push_back(part);
        start = end + 1;
    }
    changed();
    if (file_ && state_ == State::Browse) first();
}

void Table::setShowDeleted(bool on) {
    showDeleted_ = on;
    changed();
    if (file_ && state_ == State::Browse) first();
}

bool Table::isDeleted() const {
    const char* r = currentRecord();
    return r && r[0] == '*';
}

// ---------------------------------------------------------------------------------------------
// Editing

// The view is made whole first: a field, a memo or a flag is never read from a view owed its load.
const char* Table::currentRecord() const {
    place();
    if (!file_) return nullptr;
    file_->finishLoad();
    return heldRecord();
}

const char* Table::heldRecord() const {
    if (state_ == State::Edit || state_ == State::Insert) return buffer_.data();
    if (recNo_ == 0 || recNo_ > file_->recordCount()) return nullptr;
    return file_->record(recNo_);
}

const char* Table::readRecord() const {
    return currentRecord();
}

void Table::insert() {
    requireWritable();
    place(); // a cancel goes back to it
    checkBrowseMode();
    buffer_.assign(static_cast<std::size_t>(file_->schema().recordLength), ' ');
    pendingMemo_.clear();
    modified_ = false;
    state_ = State::Insert;
    bof_ = eof_ = false; // the new record stands apart from the order: every move leaves it
    checkInvariants();
    if (afterScroll) afterScroll(*this);
    notifyDetails(); // a master being inserted has no detail rows yet
}

void Table::edit() {
    requireWritable();
    if (state_ == State::Edit || state_ == State::Insert) return;
    refreshView(); // the edit starts from the record as the file holds it now
    requireRecord();
    editGeneration_ = file_->foreignGeneration();
    file_->watch(recNo_);
    buffer_.assign(file_->record(recNo_), static_cast<std::size_t>(file_->schema().recordLength));
    pendingMemo_.clear();
    modified_ = false;
    state_ = State::Edit;
    checkInvariants();
}

// After a write the cursor stands on its record where the current order now puts it, or next to
// the place the record left when the range, filter or link no longer shows it. Neither begin nor end
// has been run into from there (both are, when no record is left to stand on): the flags of the
// position before the write say nothing about the new one. The write stands whatever the view says:
// where the disk will not give up a record to judge by now, the cursor finds its place when it is
// next asked for, and the save is never told as refused.
void Table::repositionAfterChange() {
    posStamp_ = 0;
    try {
        if (recNo_ && recNo_ <= file_->recordCount() && (!master_ || masterFields_.empty()) &&
            visible(recNo_)) {
            // Without a key range every record of the file is in the order: the cursor stays on it, and
            // its place in the order is found when it moves (a bulk append does not sort per record).
            eof_ = bof_ = false;
            return;
        }
        syncPos();
        Range r = range();
        if (!recNo_ || pos_ < r.lo || pos_ >= r.hi || !visible(recNo_)) {
            // A record that left the master's range is looked for next to the range, not at its new place.
            std::int64_t p = pos_ < 0 ? r.lo : std::clamp(pos_, r.lo, r.hi);
            if (!stepTo(p, +1) && !stepTo(p - 1, -1)) recNo_ = 0;
        }
        eof_ = bof_ = recNo_ == 0;
    } catch (const Error&) {
        placeLater();
    }
}

void Table::post() try {
    if (state_ != State::Edit && state_ != State::Insert) return;
    // Under the file's write lock, on the file as it is now: appends go to its true end, memos to
    // its true next free block, and an edit never overwrites what another process wrote meanwhile.
    TableFile::WriteLock lock(*file_);
    if (state_ == State::Edit && file_->changedByOthersSince(recNo_, editGeneration_)) {
        // The cursor shows the record as it now is; the user decides again.
        state_ = State::Browse;
        pendingMemo_.clear();
        modified_ = false;
        repositionAfterChange();
        notifyDetails();
        raise(ErrorCode::OptRecLocked, fileName_ + ": the record was changed by another user");
    }
    if (state_ != State::Edit && state_ != State::Insert) // the file was replaced under the edit
        raise(ErrorCode::OptRecLocked, fileName_ + ": the record was changed by another user");
    for (auto& [idx, value] : pendingMemo_) {
        const FieldDef& f = file_->schema().fields[static_cast<std::size_t>(idx)];
        std::uint32_t block = 0;
        if (!value.empty()) block = file_->writeMemo(f.type == 'M' ? utf8ToCp1250(value) : value);
        char* dst = buffer_.data() + f.offset;
        std::memset(dst, ' ', static_cast<std::size_t>(f.length));
        if (block) {
            std::string digits = std::to_string(block);
            if (f.length == 4) {
                for (int i = 0; i < 4; ++i)
                    dst[i] = static_cast<char>((block >> (8 * i)) & 0xFF);
            } else {
                std::memcpy(dst + f.length - static_cast<int>(digits.size()), digits.data(), digits.size());
            }
        } else if (f.length == 4) {
            std::memset(dst, 0, 4);
        }
    }
    // A number an earlier build stored with a decimal comma is saved with a point.
    for (const FieldDef& f : file_->schema().fields)
        if (f.type == 'N' || f.type == 'F')
            numtext::commaToPoint(buffer_.data() + f.offset, static_cast<std::size_t>(f.length));
    if (state_ == State::Insert) {
        buffer_[0] = ' ';
        file_->appendRaw(buffer_.data());
        recNo_ = file_->recordCount();
    } else {
        // The deleted flag is the file's: another cursor may have deleted the record meanwhile.
        if (recNo_ >= 1 && recNo_ <= file_->recordCount()) buffer_[0] = file_->record(recNo_)[0];
        file_->updateRaw(recNo_, buffer_.data());
    }
    state_ = State::Browse;
    pendingMemo_.clear();
    modified_ = false;
    repositionAfterChange();
    checkInvariants();
    if (afterPost) afterPost(*this);
    notifyDetails();
} catch (const Error& e) {
    reopenIfMoved(e);
    throw;
}

void Table::cancel() {
    if (state_ != State::Edit && state_ != State::Insert) return;
    const bool wasInsert = state_ == State::Insert;
    state_ = State::Browse;
    pendingMemo_.clear();
    modified_ = false;
    placeAfterCancel();
    if (wasInsert) {
        if (afterScroll) afterScroll(*this);
        notifyDetails();
    }
}

void Table::remove() try {
    requireWritable();
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (state_ == State::Edit) cancel();
    requireRecord();
    if (beforeDelete && !beforeDelete(*this)) return;
    TableFile::WriteLock lock(*file_);
    requireRecord(); // another process may have taken it away meanwhile
    syncPos();
    const std::int64_t pos = pos_;
    file_->setDeleted(recNo_, true);
    if (!showDeleted_) {
        posStamp_ = file_->stamp() * 1000003ull + configStamp_;
        pos_ = pos;
        if (!stepTo(pos + 1, +1) && !stepTo(pos - 1, -1)) recNo_ = 0;
    }
    eof_ = bof_ = recNo_ == 0;
    if (afterDelete) afterDelete(*this);
    scrolled();
} catch (const Error& e) {
    reopenIfMoved(e);
    throw;
}

void Table::undelete() try {
    requireWritable();
    requireRecord();
    if (state_ != State::Browse) raise(ErrorCode::InvalidParam, fileName_ + ": undelete while editing");
    file_->setDeleted(recNo_, false);
} catch (const Error& e) {
    reopenIfMoved(e);
    throw;
}

void Table::lockTable() try {
    requireActive();
    file_->lockWrite();
} catch (const Error& e) {
    reopenIfMoved(e);
    throw;
}

void Table::unlockTable() {
    if (file_) file_->unlockWrite();
}

void Table::refreshView() const {
    if (!file_ || memFile_) return;
    file_->refresh();
}

void Table::emptyTable() try {
    requireWritable();
    if (state_ == State::Edit || state_ == State::Insert) cancel();
    file_->empty();
    firstAfterReplace();
} catch (const Error& e) {
    reopenIfMoved(e);
    throw;
}

void Table::emptyTables(const std::vector<Table*>& tables) try {
    std::vector<TableFile*> files;
    for (Table* t : tables) {
        t->requireWritable();
        if (std::find(files.begin(), files.end(), t->file_.get()) == files.end())
            files.push_back(t->file_.get());
    }
    for (Table* t : tables)
        if (t->state_ == State::Edit || t->state_ == State::Insert) t->cancel();
    TableFile::emptyAll(files);
    for (Table* t : tables)
        t->firstAfterReplace();
} catch (const Error& e) {
    for (Table* t : tables)
        t->reopenIfMoved(e);
    throw;
}

void Table::pack() try {
    requireWritable();
    if (state_ == State::Edit || state_ == State::Insert) cancel();
    if (!exclusive_ && !memFile_ && file_.use_count() > 1)
        raise(ErrorCode::NeedExclAccess, fileName_ + ": another cursor has the table open");
    file_->pack();
    firstAfterReplace();
} catch (const Error& e) {
    reopenIfMoved(e);
    throw;
}

// ---------------------------------------------------------------------------------------------
// Fields

std::string Table::asString(std::string_view name) const {
    // The record first: reading it may make the view whole, and the field is the view's. An unknown
    // name is refused all the same.
    fieldOrThrow(name);
    const char* r = readRecord();
    if (!r) return std::string();
    const FieldDef& f = field(name);
    return f.isMemo() ? memo(name) : rec::fieldText(r, f);
}

long long Table::asInt(std::string_view name) const {
    // The record first: reading it may make the view whole, and the field is the view's. An unknown
    // name is refused all the same.
    fieldOrThrow(name);
    const char* r = readRecord();
    if (!r) return 0;
    const FieldDef& f = field(name);
    if (f.type == 'L') return rec::logical(r, f) ? 1 : 0;
    // Whole numbers exactly (a double would round sums beyond 2^53); others through the double.
    if (auto w = f.isNumeric() ? rec::wholeNumber(r, f) : numtext::parseWhole(rec::text(r, f))) return *w;
    auto v = f.isNumeric() ? rec::number(r, f) : numtext::parse(rec::text(r, f));
    if (!v || !std::isfinite(*v)) return 0;
    // Beyond the range of a long long the value is clamped rather than converted undefinedly.
    if (*v >= 9.2e18) return LLONG_MAX;
    if (*v <= -9.2e18) return LLONG_MIN;
    return static_cast<long long>(*v);
}

double Table::asFloat(std::string_view name) const {
    // The record first: reading it may make the view whole, and the field is the view's. An unknown
    // name is refused all the same.
    fieldOrThrow(name);
    const char* r = readRecord();
    if (!r) return 0;
    const FieldDef& f = field(name);
    auto v = f.isNumeric() ? rec::number(r, f) : numtext::parse(rec::text(r, f));
    return v ? *v : 0;
}

bool Table::asBool(std::string_view name) const {
    // The record first: reading it may make the view whole, and the field is the view's. An unknown
    // name is refused all the same.
    fieldOrThrow(name);
    const char* r = readRecord();
    if (!r) return false;
    const FieldDef& f = field(name);
    if (f.type == 'L') return rec::logical(r, f);
    std::string_view s = rec::text(r, f);
    return s == "T" || s == "Y" || s == "true" || s == "True";
}

bool Table::isBlank(std::string_view name) const {
    // The record first: reading it may make the view whole, and the field is the view's. An unknown
    // name is refused all the same.
    fieldOrThrow(name);
    const char* r = readRecord();
    if (!r) return true;
    const FieldDef& f = field(name);
    if (f.isMemo()) {
        int idx = fieldOrThrow(name);
        for (auto& [i, v] : pendingMemo_)
            if (i == idx) return v.empty();
        return rec::memoBlock(r, f) == 0;
    }
    if (f.type == 'I' || f.type == '+' || f.type == 'O') return !rec::number(r, f).has_value();
    return rec::text(r, f).find_first_not_of(' ') == std::string_view::npos;
}

std::string Table::memo(std::string_view name) const {
    const FieldDef& f = field(name);
    if (!f.isMemo()) return asString(name);
    const int idx = fieldOrThrow(name);
    if (state_ == State::Edit || state_ == State::Insert)
        for (auto& [i, v] : pendingMemo_)
            if (i == idx) return v;
    const char* r = readRecord();
    if (!r) return std::string();
    std::string raw = file_->readMemo(rec::memoBlock(r, f));
    return f.type == 'M' ? cp1250ToUtf8(raw) : raw;
}

char* Table::editField(std::string_view name, const FieldDef*& f) {
    requireActive();
    if (state_ != State::Edit && state_ != State::Insert)
        raise(ErrorCode::NotInEditMode, fileName_ + ": not in edit or insert state");
    f = &field(name);
    modified_ = true;
    return buffer_.data() + f->offset;
}

void Table::storeNumber(char* dst, const FieldDef& f, double value, bool integral, long long ivalue) {
    if (f.type == 'I' || f.type == '+') {
        if (value < -2147483647.0 || value > 2147483647.0)
            raise(ErrorCode::NumOverflow, fileName_ + ": " + f.name + " " + numtext::shortest(value));
        std::uint32_t u =
            static_cast<std::uint32_t>(static_cast<std::int32_t>(std::llround(value))) ^ 0x80000000u;
        for (int i = 0; i < 4; ++i)
            dst[i] = static_cast<char>((u >> (24 - 8 * i)) & 0xFF);
        return;
    }
    if (f.type == 'O') {
        std::uint64_t u;
        std::memcpy(&u, &value, 8);
        u = (u & 0x8000000000000000ull) ? ~u : (u | 0x8000000000000000ull);
        for (int i = 0; i < 8; ++i)
            dst[i] = static_cast<char>((u >> (56 - 8 * i)) & 0xFF);
        return;
    }
    // A decimal point whatever the C library's locale: the bytes are the file's, not the desktop's.
    const bool fits = integral && f.decimals == 0 ? numtext::wholeToField(dst, f.length, ivalue)
                                                  : numtext::toField(dst, f.length, value, f.decimals);
    if (!fits)
        raise(ErrorCode::NumOverflow, fileName_ + ": " + f.name + " cannot hold " + numtext::shortest(value));
}

void Table::setString(std::string_view name, std::string_view utf8) {
    const FieldDef* f;
    char* dst = editField(name, f);
    switch (f->type) {
    case 'N':
    case 'F':
    case 'I':
    case '+':
    case 'O': {
        if (utf8.find_first_not_of(' ') == std::string_view::npos) {
            clear(name);
            return;
        }
        auto v = numtext::parse(utf8);
        if (!v) raise(ErrorCode::InvalidParam, "'" + std::string(utf8) + "' is not a number for " + f->name);
        // A whole number typed as digits goes in as typed: no detour through a double, so no digit of
        // a long number is lost.
        std::string_view digits = utf8;
        while (!digits.empty() && digits.front() == ' ')
            digits.remove_prefix(1);
        while (!digits.empty() && digits.back() == ' ')
            digits.remove_suffix(1);
        if ((f->type == 'N' || f->type == 'F') && f->decimals == 0 && !digits.empty() &&
            digits.find_first_not_of("0123456789", digits.front() == '-' ? 1 : 0) == std::string_view::npos &&
            digits != "-") {
            if (digits.size() > static_cast<std::size_t>(f->length))
                raise(ErrorCode::NumOverflow,
                      fileName_ + ": " + f->name + " cannot hold " + std::string(digits));
            std::memset(dst, ' ', static_cast<std::size_t>(f->length));
            std::memcpy(dst + f->length - static_cast<int>(digits.size()), digits.data(), digits.size());
            dropNegativeZero(dst, static_cast<std::size_t>(f->length));
            return;
        }
        const bool integral = *v == std::trunc(*v) && std::fabs(*v) < 1e18;
        storeNumber(dst, *f, *v, integral, integral ? static_cast<long long>(*v) : 0);
        return;
    }
    case 'L': {
        std::string u = upper(std::string(utf8));
        *dst = u.empty() ? ' ' : (u == "T" || u == "Y" || u == "TRUE" || u == "1") ? 'T' : 'F';
        return;
    }
    case 'D': {
        std::string digits;
        for (char c : utf8)
            if (c >= '0' && c <= '9') digits += c;
        if (digits.empty() && utf8.find_first_not_of(" .") == std::string_view::npos) {
            std::memset(dst, ' ', 8); // blank, or the empty date mask
            return;
        }
        if (digits.size() != 8 || utf8.find_first_not_of("0123456789 .-/") != std::string_view::npos ||
            !rec::isCalendarDate(digits))
            raise(ErrorCode::InvalidParam, "'" + std::string(utf8) + "' is not a date for " + f->name);
        std::memcpy(dst, digits.data(), 8);
        return;
    }
    case 'M':
    case 'G':
    case 'B':
        setMemo(name, utf8);
        return;
    default: {
        std::string cp = utf8ToCp1250(utf8);
        if (cp.size() > static_cast<std::size_t>(f->length)) cp.resize(static_cast<std::size_t>(f->length));
        std::memset(dst, ' ', static_cast<std::size_t>(f->length));
        std::memcpy(dst, cp.data(), cp.size());
    }
    }
}

void Table::setInt(std::string_view name, long long value) {
    const FieldDef* f;
    char* dst = editField(name, f);
    if (f->isNumeric())
        storeNumber(dst, *f, static_cast<double>(value), true, value);
    else if (f->type == 'L')
        *dst = value ? 'T' : 'F';
    else
        setString(name, std::to_string(value));
}

void Table::setFloat(std::string_view name, double value) {
    const FieldDef* f;
    char* dst = editField(name, f);
    if (f->isNumeric())
        storeNumber(dst, *f, value, false, 0);
    else
        setString(name, numtext::shortest(value));
}

void Table::setBool(std::string_view name, bool value) {
    const FieldDef* f;
    char* dst = editField(name, f);
    if (f->type == 'L')
        *dst = value ? 'T' : 'F';
    else
        setString(name, value ? "T" : "F");
}

void Table::setMemo(std::string_view name, std::string_view value) {
    const FieldDef* f;
    editField(name, f);
    if (!f->isMemo()) {
        setString(name, value);
        return;
    }
    const int idx = fieldOrThrow(name);
    for (auto& [i, v] : pendingMemo_) {
        if (i == idx) {
            v.assign(value);
            return;
        }
    }
    pendingMemo_.emplace_back(idx, std::string(value));
}

void Table::clear(std::string_view name) {
    const FieldDef* f;
    char* dst = editField(name, f);
    if (f->isMemo()) {
        setMemo(name, std::string_view());
        return;
    }
    std::memset(dst, (f->type == 'I' || f->type == '+' || f->type == 'O') ? 0 : ' ',
                static_cast<std::size_t>(f->length));
}

bool Table::copyFieldBytes(int field, const Table& from, int fromField) {
    requireActive();
    if (state_ != State::Edit && state_ != State::Insert)
        raise(ErrorCode::NotInEditMode, fileName_ + ": not in edit or insert state");
    const auto& fields = file_->schema().fields;
    if (field < 0 || static_cast<std::size_t>(field) >= fields.size())
        raise(ErrorCode::NoSuchField, fileName_ + ": field #" + std::to_string(field));
    from.requireActive();
    const auto& fromFields = from.file_->schema().fields;
    if (fromField < 0 || static_cast<std::size_t>(fromField) >= fromFields.size())
        raise(ErrorCode::NoSuchField, from.fileName_ + ": field #" + std::to_string(fromField));
    const char* src = from.currentRecord();
    if (!src) raise(ErrorCode::NoCurrRec, from.fileName_ + ": no current record");
    const FieldDef& f = fields[static_cast<std::size_t>(field)];
    const FieldDef& s = fromFields[static_cast<std::size_t>(fromField)];
    // A memo field holds a block number of its own file's memo, meaningless in another.
    if (f.isMemo() || s.isMemo() || f.type != s.type || f.length != s.length || f.decimals != s.decimals)
        return false;
    std::memmove(buffer_.data() + f.offset, src + s.offset, static_cast<std::size_t>(f.length));
    modified_ = true;
    return true;
}

} // namespace dbase
