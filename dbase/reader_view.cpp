// What a reader that may not write shows of a table a writer would first finish: a pending unit of
// work's journal writes, or a torn single save's old record and count, laid over the files in memory
// (see single_save.cpp for what a writer's recovery finishes); nothing is written.
#include "table_file.h"
#include "table_file_parts.h"

#include "database.h"
#include "file_reads.h"
#include "error.h"
#include "journal.h"
#include "kept_copy.h"
#include "layout.h"
#include "tag_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace dbase {

using namespace file_parts;
using namespace layout;

bool TableFile::mayNotWrite() const {
    return readOnlyFile_ || pastJournal_ || (db_ && db_->readOnly());
}

void TableFile::readPastJournal() {
    pastJournal_ = true;
    reloadView();
}

void TableFile::makeReaderView(std::string& header, std::uint64_t& fileSize) {
    readerView_.reset();
    if (memoryOnly_ || !mayNotWrite() || header.size() < HeaderSize) return;
    auto* h = reinterpret_cast<unsigned char*>(header.data());
    const bool flagged = h[UnfinishedFlagAt] != 0, marked = writeMarked(h);
    // The journals first: a writer's open replays them before it finishes a single save.
    std::vector<Journal::PendingWrite> writes;
    if (db_) writes = db_->journal().pendingWrites(path_.filename().string(), flagged);
    if (writes.empty() && !flagged && !marked) return;
    auto view = std::make_unique<ReaderView>();
    std::memcpy(view->disk, h, HeaderSize);
    view->dataSize = fileSize;
    if (!writes.empty()) {
        for (Journal::PendingWrite& w : writes) {
            const std::uint64_t end = w.offset + w.bytes.size();
            if (w.memo) {
                view->memoEnd = std::max(view->memoEnd, end);
                view->memo.push_back({w.offset, std::move(w.bytes)});
            } else {
                view->dataSize = std::max(view->dataSize, end);
                view->data.push_back({w.offset, std::move(w.bytes)});
            }
        }
        for (const ReaderView::Extent& e : view->data)
            if (e.offset < header.size())
                header.replace(e.offset, std::min(e.bytes.size(), header.size() - e.offset), e.bytes, 0,
                               std::min(e.bytes.size(), header.size() - e.offset));
        h[UnfinishedFlagAt] = 0;
        if (writeMarked(h))
            throw SaveCutError(SaveCutError::Why::Reader, path_.filename().string(), {}, {},
                               path_.string() + ": a save was cut; opening the folder with write access "
                                                "finishes it; nothing read");
    } else if (marked) {
        const OnDisk d = examine(fd_, h, fileSize, schema_, Examine::Recover);
        if (d.left.kind != Leftover::Kind::Save) return; // damage, reported as such
        const std::uint32_t headerLen = le16(h + HeaderLengthAt), recLen = le16(h + RecordLengthAt);
        if (d.kept) {
            // The record stays when it reached the disk whole, else its old image is shown.
            const std::uint64_t at = std::uint64_t(headerLen) + std::uint64_t(d.kept->recNo - 1) * recLen;
            std::string rec(recLen, '\0');
            if (!readOrRefuse(fd_, rec.data(), recLen, at) || tag_file::hashBytes(rec) != d.kept->newHash)
                view->data.push_back({at, d.kept->old});
        }
        putLe32(reinterpret_cast<char*>(h + RecordCountAt), d.count);
        h[WriteMarkAt] = h[WriteMarkAt + 1] = 0;
        std::memset(h + SavedHashAt, 0, 8);
    } else {
        h[UnfinishedFlagAt] = 0; // the unit was applied whole: only its flag is left
    }
    fileSize = view->dataSize;
    readerView_ = std::move(view);
}

std::size_t TableFile::readView(FilePart part, char* dst, std::size_t len, std::uint64_t offset) const {
    const bool memo = part == FilePart::Memo;
    const int fd = memo ? memoFd_ : fd_;
    std::size_t got = 0;
    while (got < len) {
        const ssize_t n = file_reads::readAt(fd, dst + got, len - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            raise(ErrorCode::ReadErr, (memo ? memoPath_ : path_).string() + ": " + std::strerror(errno));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (!readerView_) return got;
    const std::uint64_t size = std::max(offset + got, memo ? readerView_->memoEnd : readerView_->dataSize);
    const std::size_t have = static_cast<std::size_t>(std::min<std::uint64_t>(len, size - offset));
    std::memset(dst + got, 0, have - got);
    for (const ReaderView::Extent& e : memo ? readerView_->memo : readerView_->data) {
        const std::uint64_t from = std::max(offset, e.offset);
        const std::uint64_t to = std::min<std::uint64_t>(offset + have, e.offset + e.bytes.size());
        if (from < to)
            std::memcpy(dst + (from - offset), e.bytes.data() + (from - e.offset),
                        static_cast<std::size_t>(to - from));
    }
    return have;
}

void TableFile::reloadView() {
    load();
    mapHeader();
    tellCursors(true);
}

} // namespace dbase
