// Whether a tag held in memory may be saved in its index file (tags kept between runs, tag_file.h),
// and with what: the tag's state and every move that changes it, so the rule reads in one place.
//
// A tag is saved only as the tag of records this view read: every record it was made from read by
// this view (built, taken from the index file kept for the file as read, or compared whole with the
// records by a catch-up). Where that read, or this copy's own last write, came while a change could
// still leave the table's times as the view's stamp names them (they were under three seconds old:
// `tag_file::changedLately`, told as the read begins), the tag is saved only with the hash of those
// records, which the next open checks against the records before it believes the file. A tag is
// saved where its index file does not hold it as it is now, under the view's stamp, while the file
// still shows that stamp (TableFile::saveTags).
#pragma once

#include <cstdint>
#include <optional>

namespace dbase {

class KeptTag {
public:
    // What vouches for the records the tag was made from.
    enum class Records {
        // Not every record was read by this view: a catch-up read only the records another copy
        // appended, and a record another program rewrote in place before them may still be named
        // by its old key (the append moved the times past anything that could show it). Kept current
        // with what this copy reads and writes, never saved, until a read of every record vouches.
        Unvouched,
        // Every record read, and any change from then on must move the table's times: saved without
        // the hash.
        Settled,
        // Every record read (or written by this copy) while a change could still leave the table's
        // times as they are: saved only with the records' hash.
        Young,
    };

    // The index file holds the tag as it is now.
    bool saved() const { return saved_; }
    // The hash of the records the tag was made from, moved along with this copy's writes, where known.
    const std::optional<std::uint64_t>& hash() const { return hash_; }
    // Whether the tag is to be written to its index file (as the table closes).
    bool toSave() const {
        return !saved_ && (records_ == Records::Settled || (records_ == Records::Young && hash_));
    }
    // The hash the index file keeps: the records' where they were read young, none otherwise.
    std::optional<std::uint64_t> hashToSave() const {
        return records_ == Records::Young ? hash_ : std::nullopt;
    }
    // Whether the records' hash is to be taken before this copy's first write: the write makes the
    // times young, and the records it leaves are then saved only with their hash.
    bool wantsHash() const { return records_ == Records::Settled && !hash_; }

    // Taken from its index file; `checked` is the records' hash where the file kept one (it matched),
    // `young` whether the times were young as the read began. A hash checked where they are not is
    // paid once: the tag is saved again without it.
    void taken(std::optional<std::uint64_t> checked, bool young) {
        records_ = checked && young ? Records::Young : Records::Settled;
        hash_ = checked;
        saved_ = !checked || young;
    }
    // Built from every record; `hash` taken in the same read where it was asked for.
    void built(std::optional<std::uint64_t> hash, bool young) {
        records_ = young ? Records::Young : Records::Settled;
        hash_ = hash;
        saved_ = false;
    }
    // A catch-up compared every record with the tag (the keys that differ were written, `changed`),
    // `hash` the records' hash it took. Whether the times are young is said by the stamp it moves to.
    void comparedWhole(std::uint64_t hash) {
        records_ = Records::Settled;
        hash_ = hash;
    }
    // A catch-up indexed the records another copy appended, `added` their hash; `wholeBefore`: the
    // records before them were compared whole by the same catch-up, or there were none.
    void appended(std::uint64_t added, bool wholeBefore) {
        if (!wholeBefore) {
            records_ = Records::Unvouched;
            hash_.reset();
        } else if (hash_) {
            *hash_ += added;
        }
    }
    // The view's stamp moved (this copy's write, or a catch-up) to times that are `young` or not.
    void stampMoved(bool young) {
        if (young && records_ == Records::Settled) records_ = Records::Young;
    }
    // The records' hash taken before this copy's first write (wantsHash).
    void hashTaken(std::uint64_t hash) { hash_ = hash; }
    // This copy wrote a record: its hash was `before` (0 for an append) and is `after` now.
    void recordWritten(std::uint64_t before, std::uint64_t after) {
        if (hash_) *hash_ += after - before;
    }
    // A key of the tag changed in memory.
    void changed() { saved_ = false; }
    // The tag was written to its index file, or could not be.
    void written(bool ok) { saved_ = ok; }

private:
    Records records_ = Records::Unvouched;
    std::optional<std::uint64_t> hash_;
    bool saved_ = false;
};

} // namespace dbase
