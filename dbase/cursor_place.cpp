// Where a cursor stands: after a move, after its master moved, after a load of the view (the file
// read again, emptied, packed, or a unit given up), and after an edit or an insert is given up. The
// rule: a cursor on a record shows that record; bof() and eof() are both true only where the view
// shows no record. Where its place cannot be found now (the view owed its load, the disk refusing a
// read), the cursor finds it when it is next asked for, through place(): never a record 0 at both
// ends of a view that has rows.
#include "table.h"

#include "table_file.h"

namespace dbase {

void Table::syncPos() const {
    place();
    if (!file_) {
        pos_ = -1;
        return;
    }
    const std::uint64_t stamp = file_->stamp() * 1000003ull + configStamp_;
    if (posStamp_ == stamp && pos_ >= 0) return;
    posStamp_ = stamp;
    if (recNo_ == 0 || recNo_ > file_->recordCount()) {
        pos_ = -1;
        return;
    }
    const Tag* t = tag();
    pos_ = t ? static_cast<std::int64_t>(t->find(recNo_)) : static_cast<std::int64_t>(recNo_) - 1;
}

bool Table::stepTo(std::int64_t pos, int dir) {
    Range r = range();
    for (; pos >= r.lo && pos < r.hi; pos += dir) {
        std::uint32_t rn = recAt(pos);
        if (visible(rn)) {
            recNo_ = rn;
            pos_ = pos;
            posStamp_ = file_->stamp() * 1000003ull + configStamp_;
            return true;
        }
    }
    return false;
}

void Table::scrolled() {
    if (afterScroll) afterScroll(*this);
    notifyDetails();
}

// The master moved: for the detail that is navigation too, so a pending change is posted, not lost.
// The detail's first record is found when it is asked for: a master moved through many records
// reads none of a detail nobody looks at.
void Table::masterScrolled() {
    if (!file_) return;
    checkBrowseMode();
    changed();
    firstLater();
}

void Table::notifyDetails() {
    for (Table* d : std::vector<Table*>(details_))
        d->masterScrolled();
}

// Goes to the first visible record without events: runs while a unit of work is rolled back,
// possibly from a destructor, where no handler may run or throw. Where the view cannot be read now,
// the first record is found when the place is next asked for.
void Table::quietFirst() {
    placePending_ = false;
    recNo_ = 0;
    changed();
    try {
        Range r = range();
        stepTo(r.lo, +1);
        bof_ = true;
        eof_ = recNo_ == 0;
    } catch (const Error&) {
        placeLater();
    }
    for (Table* d : details_)
        if (d->file_ && d->state_ == State::Browse) d->quietFirst();
}

void Table::fileReplaced(bool renumbered) {
    const bool gone = renumbered || recNo_ > file_->recordCount();
    changed();
    // An edit buffer belongs to a record number that no longer names its record; an insert buffer
    // names none and survives.
    if (gone && state_ == State::Edit) {
        state_ = State::Browse;
        pendingMemo_.clear();
        modified_ = false;
    }
    if (!gone || placePending_) return;
    if (state_ == State::Browse) {
        quietFirst();
    } else {
        recNo_ = 0;
        bof_ = eof_ = true;
    }
}

// The files were replaced (emptied, packed): the operation stands, and the cursor goes to the first
// record; where the view cannot be read now, it finds it when its place is next asked for.
void Table::firstAfterReplace() {
    recNo_ = 0;
    changed();
    try {
        refreshView();
        placeFirst();
    } catch (const Error&) {
        placeLater();
    }
    scrolled();
}

// Back on the record the edit or insert started from; at both ends in a view without records. A
// view owed its load holds no record to judge by (nor may its damage be raised: a cancel never
// refuses): the cursor stays on its record, which the load, as it makes the view whole, keeps or
// moves (fileReplaced).
void Table::placeAfterCancel() {
    if (recNo_ == 0) {
        bof_ = eof_ = true;
        return;
    }
    if (file_->owed_ != TableFile::Owed::None) {
        bof_ = eof_ = false;
        return;
    }
    // A record within the count is there, whether or not the disk gives its bytes now (it may have
    // left the record cache): the cursor stays on it, and the next read of it meets the disk's answer.
    bof_ = eof_ = recNo_ > file_->recordCount();
}

void Table::checkBrowseMode() {
    if (state_ == State::Edit || state_ == State::Insert) {
        if (modified_)
            post();
        else
            cancel();
    }
}

void Table::first() {
    requireActive();
    refreshView();
    checkBrowseMode();
    placeFirst();
    scrolled();
}

void Table::placeFirst() {
    Range r = range();
    if (!stepTo(r.lo, +1)) recNo_ = 0;
    bof_ = true;
    eof_ = recNo_ == 0;
    placePending_ = false;
}

void Table::placeLater() {
    recNo_ = 0;
    bof_ = eof_ = true;
    placePending_ = true;
}

void Table::firstLater() {
    placeLater();
    scrolled();
}

void Table::place() const {
    if (!placePending_) return;
    refreshView();
    // Finding the first record changes nothing but the cursor's place, which the caller asks for.
    const_cast<Table*>(this)->placeFirst();
}

bool Table::bof() const {
    place();
    return bof_;
}

bool Table::eof() const {
    place();
    return eof_;
}

void Table::last() {
    requireActive();
    refreshView();
    checkBrowseMode();
    placePending_ = false;
    Range r = range();
    if (!stepTo(r.hi - 1, -1)) recNo_ = 0;
    eof_ = true;
    bof_ = recNo_ == 0;
    scrolled();
}

void Table::next() {
    requireActive();
    refreshView();
    checkBrowseMode();
    syncPos();
    if (recNo_ == 0 || pos_ < 0) {
        eof_ = true;
        return;
    }
    if (stepTo(pos_ + 1, +1)) {
        bof_ = eof_ = false;
        scrolled();
    } else {
        eof_ = true;
    }
}

void Table::prior() {
    requireActive();
    refreshView();
    checkBrowseMode();
    syncPos();
    if (recNo_ == 0 || pos_ < 0) {
        bof_ = true;
        return;
    }
    if (stepTo(pos_ - 1, -1)) {
        bof_ = eof_ = false;
        scrolled();
    } else {
        bof_ = true;
    }
}

void Table::moveBy(int distance) {
    for (; distance > 0 && !eof(); --distance)
        next();
    for (; distance < 0 && !bof(); ++distance)
        prior();
}

} // namespace dbase
