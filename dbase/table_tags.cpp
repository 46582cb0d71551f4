// The index tags of a table file: keys made from the records, tags found, loaded from their index files
// or built (on several threads for a large file), kept current as records are written, and saved.
#include "table_file.h"
#include "table_file_parts.h"

#include "collation.h"
#include "database.h"
#include "file_lock.h"
#include "file_reads.h"
#include "layout.h"
#include "record.h"
#include "tag_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace dbase {

using namespace file_parts;
using namespace layout;

namespace {

std::uint64_t prefixOf(std::string_view k) {
    std::uint64_t p = 0;
    for (std::size_t i = 0; i < 8; ++i)
        p = (p << 8) | (i < k.size() ? static_cast<unsigned char>(k[i]) : 0u);
    return p;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Tag

namespace {
int compareKeys(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c != 0) return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}
} // namespace

std::size_t Tag::lowerBound(std::string_view k) const {
    const std::uint64_t kp = prefixOf(k);
    auto it = std::partition_point(entries.begin(), entries.end(), [&](const Entry& e) {
        if (e.prefix != kp) return e.prefix < kp;
        return compareKeys(std::string_view(arena).substr(e.keyOff, e.keyLen), k) < 0;
    });
    return static_cast<std::size_t>(it - entries.begin());
}

std::size_t Tag::upperBoundPrefix(std::string_view k) const {
    auto it = std::partition_point(entries.begin(), entries.end(), [&](const Entry& e) {
        std::string_view key = std::string_view(arena).substr(e.keyOff, e.keyLen);
        std::string_view head = key.substr(0, std::min(key.size(), k.size()));
        return compareKeys(head, k) <= 0;
    });
    return static_cast<std::size_t>(it - entries.begin());
}

std::size_t Tag::find(std::uint32_t recNo) const {
    return position(Entry{prefixOf(key(recNo)), recNo, keyOff[recNo - 1], keyLen[recNo - 1]});
}

namespace {
bool entryLess(std::string_view arena, const Tag::Entry& a, const Tag::Entry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int c = compareKeys(arena.substr(a.keyOff, a.keyLen), arena.substr(b.keyOff, b.keyLen));
    if (c != 0) return c < 0;
    return a.recNo < b.recNo;
}
} // namespace

std::size_t Tag::position(const Entry& k) const {
    const std::string_view a(arena);
    auto it = std::partition_point(entries.begin(), entries.end(),
                                   [&](const Entry& e) { return entryLess(a, e, k); });
    return static_cast<std::size_t>(it - entries.begin());
}

void Tag::clear() {
    entries.clear();
    unplaced.clear();
    displaced.clear();
    arena.clear();
    keyOff.clear();
    keyLen.clear();
}

void Tag::settle() {
    if (unplaced.empty() && displaced.empty()) return;
    constexpr std::size_t kOneByOne = 8;
    const std::string_view a(arena);
    if (unplaced.size() + displaced.size() <= kOneByOne) {
        for (const Entry& d : displaced) {
            const std::size_t p = position(d);
            if (p < entries.size() && entries[p].recNo == d.recNo && entries[p].keyOff == d.keyOff)
                entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(p));
        }
        for (const Entry& u : unplaced)
            if (current(u)) entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(position(u)), u);
    } else {
        std::vector<Entry> add;
        add.reserve(unplaced.size());
        for (const Entry& u : unplaced)
            if (current(u)) add.push_back(u);
        std::sort(add.begin(), add.end(), [&](const Entry& x, const Entry& y) { return entryLess(a, x, y); });
        LargeVector<Entry> merged;
        merged.reserve(entries.size() + add.size());
        auto next = add.begin();
        for (const Entry& e : entries) {
            if (!current(e)) continue; // its record has another key now
            while (next != add.end() && entryLess(a, *next, e))
                merged.push_back(*next++);
            merged.push_back(e);
        }
        merged.insert(merged.end(), next, add.end());
        entries.swap(merged);
    }
    std::vector<Entry>().swap(unplaced);
    std::vector<Entry>().swap(displaced);
}

// ---------------------------------------------------------------------------------------------
// Keys and tags

void TableFile::makeKey(const Tag& t, const char* record, std::string& out) const {
    out.clear();
    for (int idx : t.fieldIdx) {
        const FieldDef& f = schema_.fields[static_cast<std::size_t>(idx)];
        if (f.isNumeric()) {
            auto v = rec::number(record, f);
            if (v)
                appendNumberKey(out, *v);
            else
                appendBlankNumberKey(out);
        } else {
            appendTextKey(out, rec::text(record, f));
        }
    }
}

std::unique_ptr<Tag> TableFile::newTag(const IndexDef& def) const {
    auto t = std::make_unique<Tag>();
    t->def = def;
    for (const auto& fn : def.fields) {
        int i = schema_.find(fn);
        if (i < 0)
            raise(ErrorCode::NoSuchField,
                  path_.string() + ": index " + def.name + " names unknown field " + fn);
        if (schema_.fields[static_cast<std::size_t>(i)].isMemo())
            raise(ErrorCode::InvalidParam, path_.string() + ": index " + def.name + " on a memo field");
        t->fieldIdx.push_back(i);
    }
    return t;
}

void TableFile::checkTags(const std::vector<IndexDef>& defs) const {
    for (const auto& def : defs)
        newTag(def);
}

const Tag& TableFile::tag(const IndexDef& def) const {
    for (auto& t : tags_)
        if (t->def.name == def.name) {
            t->settle(); // whoever reads a tag reads it whole
            return *t;
        }
    auto t = newTag(def);
    loadOrBuild(*t);
    std::erase_if(deferred_, [&](const IndexDef& d) { return d.name == def.name; });
    tags_.push_back(std::move(t));
    return *tags_.back();
}

const Tag* TableFile::findTag(std::string_view name) const {
    const auto named = [name](const IndexDef& d) { return d.name == name; };
    for (auto& t : tags_)
        if (named(t->def)) return &tag(t->def);
    const auto deferred = std::find_if(deferred_.begin(), deferred_.end(), named);
    return deferred == deferred_.end() ? nullptr : &tag(IndexDef(*deferred));
}

void TableFile::deferTag(const IndexDef& def) {
    const auto named = [&def](const IndexDef& d) { return d.name == def.name; };
    if (std::any_of(tags_.begin(), tags_.end(), [&](const auto& t) { return named(t->def); }) ||
        std::any_of(deferred_.begin(), deferred_.end(), named))
        return;
    newTag(def); // refused now, as an open refuses it
    deferred_.push_back(def);
}

void TableFile::takeDeferredTags() {
    while (!deferred_.empty())
        tag(IndexDef(deferred_.front()));
}

std::string TableFile::keyLayout(const Tag& t) const {
    std::string out = "K1"; // the key encoding
    for (int idx : t.fieldIdx) {
        const FieldDef& f = schema_.fields[static_cast<std::size_t>(idx)];
        out += ';' + f.name + ':' + f.type + std::to_string(f.length) + '.' + std::to_string(f.decimals) +
               '@' + std::to_string(f.offset);
    }
    return out + ";" + std::to_string(recLen_);
}

bool TableFile::keepsTagsHere() const {
    return !memoryOnly_ && db_ && db_->keepsTags() && damage_.empty() && count_ >= db_->keptTagMinimum();
}

bool TableFile::viewIsFile() const {
    struct stat st {};
    return file_reads::status(fd_, &st) == 0 && stampOf(st, count_, changes_) == diskStamp_;
}

// A tag is taken from its index file only while this view is the file it was kept for: the view
// unchanged since the file was last read (or caught up), and the file as that read found it now, so a
// tag first read long after the open still names the table as it is then.
bool TableFile::loadSaved(Tag& t) const {
    if (!keepsTagsHere() || stamp_ != stampAtRead_ || !viewIsFile()) return false;
    const FolderFiles* index = nullptr;
    try {
        index = db_->indexFolder(false);
    } catch (const Error&) {
        return false; // a link at the hidden folder's name: the tag is built
    }
    // Young or not is told before the read: a change made while it runs, in the tick it began in,
    // may have left the times as they are however long the read takes.
    const bool young = tag_file::changedLately(diskStamp_);
    std::optional<std::uint64_t> checked;
    const bool taken = index && tag_file::load(*index, tag_file::pathFor(path_, t.def.name), diskStamp_,
                                               keyLayout(t), [&] {
                                                   checked = recordsHash();
                                                   return *checked;
                                               }, t);
    if (!taken) return false;
    // A file without the hash was saved where its saver found that a change from then on must move
    // the times: so it is still. The records' hash is paid once: where a change made from now on
    // must move the table's times, the tag is saved again without it as the table closes.
    t.kept.taken(checked, young);
    return true;
}

// A tag built while a change could still leave the times as the view's stamp names them takes the
// records' hash in the same read.
void TableFile::loadOrBuild(Tag& t) const {
    if (loadSaved(t)) return;
    const bool young = keepsTagsHere() && tag_file::changedLately(diskStamp_);
    t.kept.built(buildTag(t, usableCores(), young), young);
}

// Called as the file closes. A tag is saved only as the tag of the file this view read, caught up
// with or wrote itself: under the view's stamp, and only while the file still shows that stamp and
// this view's header (under the shared write lock, so no writer is half-way); where the file moved
// since in a way this copy did not make, nothing is saved. A tag whose records were read while a
// change could still leave the times as they were is saved with the hash of those records, or not at
// all where it has none.
void TableFile::saveTags() noexcept {
    if (!keepsTagsHere() || fd_ < 0 || owed_ != Owed::None) return; // a view not made whole
    if (std::all_of(tags_.begin(), tags_.end(), [](const auto& t) { return t->kept.saved(); })) return;
    if (db_->inWork() || writeDepth_ > 0) return;
    // Held by a writer, or refused by the disk: the tag is built again at the next start.
    if (!lockWithin(fd_, lock_byte::Write, LockKind::Shared, 0)) return;
    try {
        unsigned char scratch[HeaderSize];
        // Never for a file another copy renamed away: its tags name no file at the table's name.
        if (sameAsDisk(diskHeader(scratch)) && viewIsFile() && !replacedOnDisk()) {
            const FolderFiles* index = db_->indexFolder(true);
            for (auto& t : tags_) {
                if (!index || !t->kept.toSave()) continue;
                t->settle();
                t->kept.written(tag_file::save(*index, tag_file::pathFor(path_, t->def.name), diskStamp_,
                                               keyLayout(*t), t->kept.hashToSave(), *t));
            }
        }
    } catch (...) {
        // Saving is a shortcut for the next start; a failure only means the tag is built then.
    }
    letGoWrite();
}

void TableFile::noteViewAtLock() {
    unsigned char scratch[HeaderSize];
    viewHeldAtLock_ = keepsTagsHere() && sameAsDisk(diskHeader(scratch)) && viewIsFile();
}

void TableFile::moveViewStamp() {
    const bool held = std::exchange(viewHeldAtLock_, false);
    unsigned char scratch[HeaderSize];
    struct stat st {};
    if (!held || !sameAsDisk(diskHeader(scratch)) || file_reads::status(fd_, &st) != 0) return;
    const FileStamp now = stampOf(st, count_, changes_);
    if (now == diskStamp_) return;
    diskStamp_ = now;
    // Written just now: a change right after may leave the times as they are.
    const bool young = tag_file::changedLately(now);
    for (auto& t : tags_)
        t->kept.stampMoved(young);
}

std::optional<std::uint64_t> TableFile::hashBefore(std::uint32_t recNo, bool existed) {
    if (memoryOnly_ || !viewHeldAtLock_) return std::nullopt;
    // A tag made where any later change must move the times was made from the file as it is now
    // (the view's stamp held at the lock): the hash of those records is taken before the first write.
    std::optional<std::uint64_t> all;
    bool hashed = false;
    for (auto& t : tags_) {
        if (t->kept.wantsHash() && keepsTagsHere()) {
            if (!all) all = recordsHash();
            t->kept.hashTaken(*all);
        }
        hashed = hashed || t->kept.hash();
    }
    if (!hashed) return std::nullopt;
    return existed ? recordHash(recNo, record(recNo)) : 0;
}

void TableFile::moveTagHashes(const std::optional<std::uint64_t>& before, std::uint32_t recNo, const char* rec) {
    if (!before) return;
    const std::uint64_t after = recordHash(recNo, rec);
    for (auto& t : tags_)
        t->kept.recordWritten(*before, after);
}

namespace {

std::uint64_t hashValue(const char* p, std::size_t n) {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = n * kMul;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * kMul;
        h ^= h >> 29;
    }
    if (n) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        h = (h ^ w) * kMul;
        h ^= h >> 29;
    }
    return h ^ (h >> 32);
}

// The distinct values of a record's key fields as they are stored, each with the id of its key:
// equal bytes give equal keys, so the key (the costly part: Hungarian order for every text) is made
// once per distinct value instead of once per record. Open addressing over values of one length.
class StoredValues {
public:
    explicit StoredValues(std::size_t len) : len_(len), slots_(1024, 0), hashes_(1024, 0) {}
    // The key id of the value at p, or -1 when it is new.
    std::int64_t find(const char* p, std::uint64_t h) const {
        for (std::size_t i = h & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            const std::uint32_t s = slots_[i];
            if (s == 0) return -1;
            if (hashes_[i] == h && std::memcmp(bytes_.data() + std::size_t(s - 1) * len_, p, len_) == 0)
                return keyId_[s - 1];
        }
    }
    void add(const char* p, std::uint64_t h, std::uint32_t keyId) {
        if ((keyId_.size() + 1) * 2 > slots_.size()) grow();
        bytes_.append(p, len_);
        keyId_.push_back(keyId);
        place(static_cast<std::uint32_t>(keyId_.size()), h);
    }

private:
    void place(std::uint32_t s, std::uint64_t h) {
        std::size_t i = h & (slots_.size() - 1);
        while (slots_[i] != 0)
            i = (i + 1) & (slots_.size() - 1);
        slots_[i] = s;
        hashes_[i] = h;
    }
    void grow() {
        std::vector<std::uint32_t> slots(slots_.size() * 2, 0);
        std::vector<std::uint64_t> hashes(hashes_.size() * 2, 0);
        std::swap(slots, slots_);
        std::swap(hashes, hashes_);
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (slots[i]) place(slots[i], hashes[i]);
    }

    std::size_t len_;
    std::string bytes_;
    std::vector<std::uint32_t> keyId_;
    std::vector<std::uint32_t> slots_; // value number + 1; 0 is free
    std::vector<std::uint64_t> hashes_;
};

} // namespace

// Keys are made once per distinct value of the key fields and kept once per distinct key; only the
// distinct keys are sorted, then the records are placed by the rank of their key in record-number
// order (equal keys stay in record order).
std::optional<std::uint64_t> TableFile::buildTag(Tag& t, unsigned threads, bool hashed) const {
    t.clear();
    struct Distinct {
        std::uint64_t prefix;
        std::uint32_t off, len;
    };
    // The key fields' bytes in the record, taken as one value.
    struct Slice {
        std::size_t off, len;
    };
    std::vector<Slice> slices;
    std::size_t valueLen = 0, maxKey = 0;
    for (int idx : t.fieldIdx) {
        const FieldDef& f = schema_.fields[static_cast<std::size_t>(idx)];
        slices.push_back({static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.length)});
        valueLen += static_cast<std::size_t>(f.length);
        maxKey += f.isNumeric() ? 9 : 2 * static_cast<std::size_t>(f.length) + 2;
    }
    // The records are cut into parts. Each part's keys are made on a thread of its own, each distinct
    // key kept once per part; then the parts' distinct keys are made one sorted list, and each part
    // places its records on its own thread.
    struct Part {
        std::uint32_t first = 0, last = 0;
        std::string arena;
        std::vector<Distinct> distinct;
        std::vector<std::uint32_t> rank;  // part's key id -> rank of the key in the whole list
        std::vector<std::uint32_t> place; // part's key id -> where its next record goes
        std::uint64_t hash = 0;           // its records' share of the records' hash
    };
    const std::uint32_t minPart = 8192;
    const unsigned parts = std::max(1u, std::min<unsigned>(threads, count_ / minPart));
    std::vector<Part> part(parts);
    for (unsigned i = 0; i < parts; ++i) {
        part[i].first = static_cast<std::uint32_t>(std::uint64_t(count_) * i / parts) + 1;
        part[i].last = static_cast<std::uint32_t>(std::uint64_t(count_) * (i + 1) / parts);
    }
    auto onEveryPart = [&](const auto& work) {
        if (parts == 1) return work(part[0]);
        std::vector<std::thread> workers;
        for (unsigned i = 1; i < parts; ++i)
            workers.emplace_back([&, i] { work(part[i]); });
        std::exception_ptr failed;
        try {
            work(part[0]);
        } catch (...) {
            failed = std::current_exception();
        }
        for (auto& w : workers)
            w.join();
        if (failed) std::rethrow_exception(failed);
    };
    // Each record's key id in its part, kept where its key's place in the arena goes later (the
    // array is written whole twice, never zeroed).
    t.keyOff.resize(count_);
    t.keyLen.resize(count_);
    std::uint32_t* const idOf = t.keyOff.data();
    onEveryPart([&](Part& p) {
        std::unordered_map<std::string_view, std::uint32_t> ids;
        // The arena never grows past this, so views into it stay valid while the map holds them.
        p.arena.reserve(std::size_t(p.last - p.first + 1) * maxKey);
        StoredValues values(valueLen);
        std::string k, joined(valueLen, '\0');
        scan(p.first, p.last, [&](std::uint32_t r, const char* rec) {
            if (hashed) p.hash += recordHash(r, rec);
            const char* v = slices.empty() ? rec : rec + slices[0].off;
            if (slices.size() > 1) {
                char* to = joined.data();
                for (const Slice& s : slices) {
                    std::memcpy(to, rec + s.off, s.len);
                    to += s.len;
                }
                v = joined.data();
            }
            const std::uint64_t h = hashValue(v, valueLen);
            std::int64_t id = values.find(v, h);
            if (id < 0) {
                makeKey(t, rec, k);
                auto it = ids.find(std::string_view(k));
                if (it == ids.end()) {
                    const auto fresh = static_cast<std::uint32_t>(p.distinct.size());
                    const auto off = static_cast<std::uint32_t>(p.arena.size());
                    p.arena += k;
                    p.distinct.push_back({prefixOf(k), off, static_cast<std::uint32_t>(k.size())});
                    it = ids.emplace(std::string_view(p.arena.data() + off, k.size()), fresh).first;
                }
                id = it->second;
                values.add(v, h, static_cast<std::uint32_t>(id));
            }
            idOf[r - 1] = static_cast<std::uint32_t>(id);
        });
    });
    std::optional<std::uint64_t> hash;
    if (hashed) {
        hash = 0;
        for (const Part& p : part)
            *hash += p.hash;
    }
    // One list of the parts' distinct keys; each part learns the whole list's id of its keys.
    std::vector<Distinct> distinct;
    std::vector<std::vector<std::uint32_t>> global(parts); // part's key id -> id in the whole list
    if (parts == 1) {
        t.arena = std::move(part[0].arena);
        distinct = std::move(part[0].distinct);
        global[0].resize(distinct.size());
        for (std::uint32_t i = 0; i < global[0].size(); ++i)
            global[0][i] = i;
    } else {
        std::size_t total = 0;
        for (const Part& p : part)
            total += p.arena.size();
        t.arena.reserve(total); // views into it stay valid while the map holds them
        std::unordered_map<std::string_view, std::uint32_t> ids;
        for (unsigned i = 0; i < parts; ++i) {
            Part& p = part[i];
            global[i].resize(p.distinct.size());
            for (std::size_t d = 0; d < p.distinct.size(); ++d) {
                const std::string_view k(p.arena.data() + p.distinct[d].off, p.distinct[d].len);
                auto it = ids.find(k);
                if (it == ids.end()) {
                    const auto id = static_cast<std::uint32_t>(distinct.size());
                    const auto off = static_cast<std::uint32_t>(t.arena.size());
                    t.arena += k;
                    distinct.push_back({p.distinct[d].prefix, off, p.distinct[d].len});
                    it = ids.emplace(std::string_view(t.arena.data() + off, k.size()), id).first;
                }
                global[i][d] = it->second;
            }
            std::string().swap(p.arena);
        }
    }
    t.arena.shrink_to_fit();
    std::vector<std::uint32_t> order(distinct.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const std::string_view arena(t.arena);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const Distinct& x = distinct[a];
        const Distinct& y = distinct[b];
        if (x.prefix != y.prefix) return x.prefix < y.prefix;
        return compareKeys(arena.substr(x.off, x.len), arena.substr(y.off, y.len)) < 0;
    });
    std::vector<std::uint32_t> rank(distinct.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        rank[order[i]] = i;
    // How many records each part has of each key, then where each part's records of a key start:
    // after every record of a smaller key, and after the earlier parts' records of the same key.
    std::vector<std::uint32_t> start(distinct.size() + 1, 0); // by rank
    onEveryPart([&](Part& p) {
        const std::size_t i = static_cast<std::size_t>(&p - part.data());
        p.rank.resize(global[i].size());
        for (std::size_t d = 0; d < p.rank.size(); ++d)
            p.rank[d] = rank[global[i][d]];
        p.place.assign(p.rank.size(), 0);
        for (std::uint32_t r = p.first; r <= p.last; ++r)
            ++p.place[idOf[r - 1]];
    });
    std::vector<std::uint32_t> perRank(distinct.size(), 0);
    for (const Part& p : part)
        for (std::size_t d = 0; d < p.rank.size(); ++d)
            perRank[p.rank[d]] += p.place[d];
    for (std::size_t k = 0; k < perRank.size(); ++k)
        start[k + 1] = start[k] + perRank[k];
    std::fill(perRank.begin(), perRank.end(), 0); // records of each rank placed by earlier parts
    for (Part& p : part)
        for (std::size_t d = 0; d < p.rank.size(); ++d) {
            const std::uint32_t n = p.place[d];
            p.place[d] = start[p.rank[d]] + perRank[p.rank[d]];
            perRank[p.rank[d]] += n;
        }
    t.entries.resize(count_); // written whole below
    onEveryPart([&](Part& p) {
        const std::size_t i = static_cast<std::size_t>(&p - part.data());
        for (std::uint32_t r = p.first; r <= p.last; ++r) {
            const std::uint32_t id = idOf[r - 1];
            const Distinct& d = distinct[global[i][id]];
            t.keyOff[r - 1] = d.off;
            t.keyLen[r - 1] = d.len;
            t.entries[p.place[id]++] = Tag::Entry{d.prefix, r, d.off, d.len};
        }
    });
    return hash;
}

// The new key is noted, not placed: the tag is put in order when it is next read (Tag::settle), so a
// unit of work that appends many records sorts their keys once instead of moving the array for each.
void TableFile::reindexRecord(std::uint32_t recNo, const char* rec, bool existed) {
    std::string k;
    for (auto& tp : tags_) {
        Tag& t = *tp;
        makeKey(t, rec, k);
        if (existed && k == t.key(recNo)) continue;
        noteKey(t, recNo, k, existed);
    }
}

void TableFile::noteKey(Tag& t, std::uint32_t recNo, const std::string& k, bool existed) {
    if (t.arena.size() + k.size() > 0xFFFFFFF0u)
        raise(ErrorCode::WriteErr, path_.string() + ": index too large");
    if (existed) {
        t.displaced.push_back(
            Tag::Entry{prefixOf(t.key(recNo)), recNo, t.keyOff[recNo - 1], t.keyLen[recNo - 1]});
    } else {
        t.keyOff.push_back(0);
        t.keyLen.push_back(0);
    }
    t.keyOff[recNo - 1] = static_cast<std::uint32_t>(t.arena.size());
    t.keyLen[recNo - 1] = static_cast<std::uint32_t>(k.size());
    t.arena += k;
    t.unplaced.push_back(Tag::Entry{prefixOf(k), recNo, t.keyOff[recNo - 1], t.keyLen[recNo - 1]});
    t.kept.changed();
}

} // namespace dbase
