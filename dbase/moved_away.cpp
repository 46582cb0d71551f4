// The cursors of a table file another copy or program renamed away, moved onto the file at the
// table's name once a write into the old one was refused (TableMoved): the rule that no write goes into
// a file no name reaches, seen from the cursors. The check itself is the write lock's
// (TableFile::requireAtName, shared_use.cpp); which open files are moved away, the registry's
// (Database::filesMovedAway).
#include "table.h"

#include "database.h"
#include "journal.h"
#include "table_file.h"

#include <algorithm>

namespace dbase {

// A write refused because another copy's pack, emptying or restore put a new file at the table's
// name (TableMoved): the cursors of every file of the database so moved (an emptying or a restore
// moves several together) go onto the files at the names now, so the next write goes there and the
// views show their rows. Where an open fails, those cursors stay where they are, and their next
// write is refused and tries again.
void Table::reopenIfMoved(const Error& e) {
    if (e.code() != ErrorCode::TableMoved || !db_ || memFile_) return;
    for (const std::shared_ptr<TableFile>& old : db_->filesMovedAway()) {
        const std::vector<Table*> cursors = old->cursors_;
        if (cursors.empty()) continue;
        std::shared_ptr<TableFile> now;
        try {
            now = db_->openFile(old->path().filename().string(), old->exclusive());
        } catch (const Error&) {
            continue;
        }
        for (Table* c : cursors)
            c->moveTo(now);
    }
}

// This copy's own pack, emptying or restore stopped between its renames, and finishing them failed
// too (the disk refused): its journal finishes them now, before anything is written, and the cursors
// of every file so replaced go onto the files at the names, as after another copy's. Where the disk
// still refuses, the write is refused with its error and the next one tries again.
void Table::finishStoppedRewrite() {
    if (!db_ || memFile_) return;
    db_->lockCommit();
    try {
        db_->journal().finishPending();
    } catch (...) {
        db_->unlockCommit();
        throw;
    }
    db_->unlockCommit();
    file_->clearStoppedRewrite();
    reopenIfMoved(Error(ErrorCode::TableMoved, fileName_));
}

// This cursor reads `now` from here on. An insert keeps its buffer where the record layout is the
// same; an edit is given up, as after a pack of this copy's own: its record number may name
// another record in the new file.
void Table::moveTo(const std::shared_ptr<TableFile>& now) {
    const Schema& was = file_->schema();
    const Schema& is = now->schema();
    const bool sameLayout = was.recordLength == is.recordLength && was.fields.size() == is.fields.size() &&
                            std::equal(was.fields.begin(), was.fields.end(), is.fields.begin(),
                                       [](const FieldDef& a, const FieldDef& b) {
                                           return a.name == b.name && a.type == b.type &&
                                                  a.length == b.length && a.decimals == b.decimals;
                                       });
    std::erase(file_->cursors_, this);
    file_ = now;
    now->cursors_.push_back(this);
    try {
        now->checkTags(indexes_);
        if (!indexName_.empty())
            now->deferTag(*std::find_if(indexes_.begin(), indexes_.end(),
                                        [&](const IndexDef& d) { return d.name == indexName_; }));
        if (!filterText_.empty()) compileFilter();
    } catch (const Error&) {
        // The tags and the filter are checked again when they are used, and refuse then.
    }
    if (!sameLayout && state_ == State::Insert) {
        state_ = State::Browse;
        pendingMemo_.clear();
        modified_ = false;
    }
    fileReplaced(true);
}

} // namespace dbase
