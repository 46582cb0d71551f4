// kelvaro-dbf: looks into a data file from the command line, through the table engine.
//
//   kelvaro-dbf dump FILE [--index TAG] [--filter EXPR] [--deleted] [--threads N]
//   kelvaro-dbf count FILE [--filter EXPR] [--deleted]
//
// dump prints the field names and then one line per record, the values separated by ';', as UTF-8
// text: memo text in full, pictures ('G', 'B') as their size in bytes. A value holding ';', '"' or a
// line break is put in double quotes with every '"' doubled, so a multi-line memo stays one value.
// --index orders by a tag the tool defines on one field or on fields joined by '+' (SZALL+SZLAKELET);
// --filter takes an engine filter expression; --deleted shows soft-deleted records too. A large table
// is encoded in pieces on several threads (--threads N: at most N, default one per usable core), the
// pieces written in order, so the output is the same however many threads make it.
//
// Nothing is written: the file is opened shared and read whole under its shared lock (no write of
// another process is seen half-way), then closed; another running copy of the program may go on
// using the folder meanwhile. A save another process left unfinished (a unit of work's journal, a
// single save cut by a power loss) is shown as the program finishes it, from the journal and the
// kept old record, in memory; where that cannot be shown (a journal it may not read, a pack's
// renames) it says a save was cut and that opening the folder with write access finishes it, and
// reads nothing; a journal's owner is named as /etc/passwd names it, or by number (the tool is linked
// statically: no name-service module is loaded into it). Exit status: 0 done, 1 wrong use,
// 2 a file it cannot read, a bad expression or a failed write of the output, 3 a damaged file (the
// engine reads it read-only, e.g. records past its header's count): what it could read is printed
// and the damage is named on stderr.
#include "dbase/codepage.h"
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/file_view.h"
#include "dbase/filter.h"
#include "dbase/folder_files.h"
#include "dbase/number_text.h"
#include "dbase/record.h"
#include "dbase/signals.h"
#include "dbase/table.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <sched.h>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage = "usage: kelvaro-dbf dump FILE [--index FIELDS] [--filter EXPR] [--deleted] "
                               "[--threads N]\n"
                               "       kelvaro-dbf count FILE [--filter EXPR] [--deleted]\n";

// What --help adds to the usage lines.
constexpr const char* kOptions =
    "\n"
    "  --index FIELDS  dump in the order of these fields of the table: one field name, or several\n"
    "                  joined by '+' (the first decides, the next breaks ties), e.g.\n"
    "                  --index TELEP+IRSZ; the order is built from the records, no dBASE index\n"
    "                  file is needed (a data folder keeps none)\n"
    "  --filter EXPR   only the records for which the dBASE filter expression is true\n"
    "  --deleted       records marked deleted as well\n"
    "  --threads N     encode on N threads (1 to 256; default: one per usable core)\n";

struct Options {
    std::string command;
    std::string file;
    std::string index;
    std::string filter;
    bool hasIndex = false;
    bool hasFilter = false;
    bool deleted = false;
    unsigned threads = 0; // 0: one per usable core
};

int usageError(const std::string& message) {
    std::fprintf(stderr, "kelvaro-dbf: %s\n%s", message.c_str(), kUsage);
    return 1;
}

// One line on stderr, whatever the message holds.
int failure(std::string message) {
    for (char& c : message)
        if (c == '\n' || c == '\r') c = ' ';
    std::fprintf(stderr, "kelvaro-dbf: %s\n", message.c_str());
    return 2;
}

// ---- Output ---------------------------------------------------------------------------------------

// Values are encoded straight into a large buffer. Given a file, the buffer is written out with
// few fwrite calls as it fills; without one it grows and holds a piece of the output.
class Output {
public:
    explicit Output(std::FILE* f = nullptr) : f_(f) {
        if (f) buf_.resize(kChunk + kChunk / 2);
    }

    // Room for n more bytes; the pointer is valid until the next call.
    char* room(std::size_t n) {
        if (len_ + n > buf_.size()) {
            if (f_) {
                flush();
                if (n > buf_.size()) buf_.resize(n);
            } else {
                buf_.resize(std::max(len_ + n, std::max(buf_.size() * 2, std::size_t(64) << 10)));
            }
        }
        return buf_.data() + len_;
    }
    void done(const char* end) { len_ = static_cast<std::size_t>(end - buf_.data()); }
    void endLine() {
        char* p = room(1);
        *p++ = '\n';
        done(p);
        if (f_ && len_ >= kChunk) flush();
    }
    // Writes bytes made elsewhere after what is here.
    void write(const Output& piece) {
        flush();
        if (piece.len_ && std::fwrite(piece.buf_.data(), 1, piece.len_, f_) != piece.len_) failed_ = true;
    }
    void clear() { len_ = 0; }
    void flush() {
        if (len_ && std::fwrite(buf_.data(), 1, len_, f_) != len_) failed_ = true;
        len_ = 0;
    }
    bool finish() {
        flush();
        return std::fflush(f_) == 0 && !failed_;
    }

private:
    static constexpr std::size_t kChunk = 1 << 20;
    std::FILE* f_;
    dbase::RecordBuffer buf_; // not zeroed as it grows: every byte kept is written first
    std::size_t len_ = 0;
    bool failed_ = false;
};

// UTF-8 form of every Windows-1250 byte, taken once from the engine's converter.
struct Utf8Byte {
    char bytes[4];
    unsigned char len;
};

class Encoder {
public:
    Encoder() {
        for (int c = 0; c < 256; ++c) {
            std::string u = dbase::cp1250ToUtf8(std::string(1, static_cast<char>(c)));
            Utf8Byte& e = table_[c];
            e.len = static_cast<unsigned char>(std::min<std::size_t>(u.size(), 4));
            std::memcpy(e.bytes, u.data(), e.len);
        }
        special_[static_cast<unsigned char>(';')] = special_[static_cast<unsigned char>('"')] = true;
        special_[static_cast<unsigned char>('\n')] = special_[static_cast<unsigned char>('\r')] = true;
    }

    // Room for the output of n input bytes: 3 bytes per character (a doubled quote takes 2) and 2
    // quotes, with slack for the word stores that run past what is kept.
    static std::size_t bound(std::size_t n) { return 4 * n + 2; }

    // Writes Windows-1250 text as UTF-8 at p, quoted when it must be; returns the end.
    char* put(char* p, std::string_view s) const {
        char* const start = p;
        bool quote = false;
        const char* in = s.data();
        const char* const end = in + s.size();
        // Eight bytes at a time: the plain ASCII bytes before the first one that needs care are
        // copied as they are, that one goes through the table.
        while (end - in >= 8) {
            std::uint64_t w;
            std::memcpy(&w, in, 8);
            const std::uint64_t care = marks(w);
            std::memcpy(p, &w, 8);
            if (care == 0) {
                p += 8;
                in += 8;
                continue;
            }
            const int plain = std::countr_zero(care) / 8;
            p += plain;
            in += plain;
            p = putByte(p, static_cast<unsigned char>(*in++), quote);
        }
        while (in != end)
            p = putByte(p, static_cast<unsigned char>(*in++), quote);
        if (!quote) return p;
        if (!hasQuoteChar(s)) {
            // A line break or ';' only (multi-line memos): put the value between quotes.
            std::memmove(start + 1, start, static_cast<std::size_t>(p - start));
            *start = '"';
            p[1] = '"';
            return p + 2;
        }
        // Rare: write it again with every '"' doubled.
        p = start;
        *p++ = '"';
        for (unsigned char c : s) {
            if (c == '"') {
                *p++ = '"';
                *p++ = '"';
            } else if (c < 0x80) {
                *p++ = static_cast<char>(c);
            } else {
                const Utf8Byte& e = table_[c];
                std::memcpy(p, e.bytes, 4);
                p += e.len;
            }
        }
        *p++ = '"';
        return p;
    }

private:
    static bool hasQuoteChar(std::string_view s) { return s.find('"') != std::string_view::npos; }

    static constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    static constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    // The high bit of each byte of w that is not plain ASCII or is ';', '"', CR or LF. Exact up to
    // the first such byte (a borrow may mark the bytes after it), which is all the caller uses.
    static std::uint64_t marks(std::uint64_t w) {
        auto equal = [w](unsigned char b) {
            const std::uint64_t x = w ^ (kOnes * b);
            return (x - kOnes) & ~x & kHigh;
        };
        return (w & kHigh) | equal(';') | equal('"') | equal('\n') | equal('\r');
    }
    char* putByte(char* p, unsigned char c, bool& quote) const {
        const Utf8Byte& e = table_[c];
        std::memcpy(p, e.bytes, 4);
        quote |= special_[c];
        return p + e.len;
    }

    Utf8Byte table_[256]{};
    bool special_[256]{};
};

// Integers as integers, other numbers with ten significant digits (as the cursor shows them).
char* putNumber(char* p, double v) {
    char* end = dbase::numtext::shortest(p, p + 32, v);
    return end ? end : p;
}

// ---- Commands -------------------------------------------------------------------------------------

std::vector<std::string> splitTagFields(const std::string& tag) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = tag.find('+', start);
        fields.push_back(tag.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return fields;
}

// How a field is written, decided once per column.
enum class Kind { Text, Number, Binary, Logical, Date, Memo, Picture };

struct Column {
    const dbase::FieldDef* field;
    std::size_t offset;
    std::size_t length;
    Kind kind;
};

Kind kindOf(char type) {
    switch (type) {
    case 'N':
    case 'F':
        return Kind::Number;
    case 'I':
    case '+':
    case 'O':
        return Kind::Binary;
    case 'L':
        return Kind::Logical;
    case 'D':
    case '@':
        return Kind::Date;
    case 'M':
        return Kind::Memo;
    case 'G':
    case 'B':
        return Kind::Picture;
    default:
        return Kind::Text; // 'C' and the types shown as their raw text
    }
}

constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;

// The field's bytes without trailing pad blanks and NULs (rec::text, a word at a time).
std::string_view trimmedRight(const char* p, std::size_t n) {
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p + n - 8, 8);
        if (w != kBlanks) break;
        n -= 8;
    }
    while (n && (p[n - 1] == ' ' || p[n - 1] == '\0'))
        --n;
    return std::string_view(p, n);
}

// Writes one field at p (room for Encoder::bound(length) + 32 bytes); memo fields go through out.
char* putField(char* p, Output& out, const Encoder& enc, dbase::MemoReader& memo, const char* r,
               const Column& c) {
    namespace rec = dbase::rec;
    const char* const at = r + c.offset;
    switch (c.kind) {
    case Kind::Text:
        return enc.put(p, trimmedRight(at, c.length));
    case Kind::Number: {
        std::string_view s = trimmedRight(at, c.length);
        while (!s.empty() && s.front() == ' ')
            s.remove_prefix(1);
        std::string scratch; // a decimal comma of an earlier build's table shows as a point
        return enc.put(p, dbase::numtext::withPoint(s, scratch));
    }
    case Kind::Binary:
        if (auto v = rec::number(r, *c.field)) p = putNumber(p, *v);
        return p;
    case Kind::Logical:
        if (*at != ' ' && *at != '?' && *at != '\0') *p++ = rec::logical(r, *c.field) ? 'T' : 'F';
        return p;
    case Kind::Date:
        return enc.put(p, rec::date(r, *c.field));
    case Kind::Memo: { // the caller asks for room again after it
        const std::string_view text = memo.read(rec::memoBlock(r, *c.field));
        out.done(p);
        return enc.put(out.room(Encoder::bound(text.size())), text);
    }
    case Kind::Picture: {
        const std::size_t size = memo.read(rec::memoBlock(r, *c.field)).size();
        return std::to_chars(p, p + 24, size).ptr;
    }
    }
    return p;
}

// A thread's memory for the records of its pieces.
struct Scratch {
    dbase::RecordBuffer records;
};

unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

// Encodes the records at positions [0, n) as pieces of consecutive positions on `threads` threads,
// each with its own buffer and memo reader, and writes the pieces to `out` in order. A thread starts
// a piece only while at most two pieces more than there are threads wait to be written, so memory
// stays bounded.
// `encode(from, to, piece, memo, scratch)` must be safe to run on several threads at once.
template <typename Encode>
void encodeInPieces(std::size_t n, unsigned threads, std::size_t perPiece, Output& out,
                    const dbase::FileView& file, const Encode& encode) {
    const std::size_t pieces = (n + perPiece - 1) / perPiece;
    if (threads == 1) { // the same pieces, one after another
        dbase::MemoReader memo = file.memoReader();
        Scratch scratch;
        Output piece;
        for (std::size_t i = 0; i < pieces; ++i) {
            piece.clear();
            encode(i * perPiece, std::min(n, (i + 1) * perPiece), piece, memo, scratch);
            out.write(piece);
        }
        return;
    }
    const std::size_t ring = std::size_t(threads) + 2;
    struct Slot {
        Output bytes;
        bool ready = false;
    };
    std::vector<Slot> slot(ring);
    std::mutex m;
    std::condition_variable changed;
    std::size_t next = 0, written = 0;
    bool failed = false;
    std::exception_ptr error;
    auto worker = [&] {
        dbase::MemoReader memo = file.memoReader();
        Scratch scratch; // kept from piece to piece
        for (;;) {
            std::size_t i;
            {
                std::unique_lock lock(m);
                changed.wait(lock, [&] { return failed || next >= pieces || next < written + ring; });
                if (failed || next >= pieces) return;
                i = next++;
            }
            Slot& s = slot[i % ring];
            try {
                s.bytes.clear();
                encode(i * perPiece, std::min(n, (i + 1) * perPiece), s.bytes, memo, scratch);
            } catch (...) {
                std::lock_guard lock(m);
                if (!error) error = std::current_exception();
                failed = true;
                changed.notify_all();
                return;
            }
            std::lock_guard lock(m);
            s.ready = true;
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (unsigned k = 0; k < threads; ++k)
        workers.emplace_back(worker);
    for (std::size_t w = 0; w < pieces; ++w) {
        Slot& s = slot[w % ring];
        {
            std::unique_lock lock(m);
            changed.wait(lock, [&] { return failed || s.ready; });
            if (failed) break;
        }
        out.write(s.bytes);
        std::lock_guard lock(m);
        s.ready = false;
        ++written;
        changed.notify_all();
    }
    for (std::thread& t : workers)
        t.join();
    if (error) std::rethrow_exception(error);
}

int dump(dbase::Table& table, const Options& opt) {
    const dbase::FileView file = table.fileView();
    const dbase::Schema& schema = file.schema();
    // The cursor has refused a bad expression already; this is the same predicate for the raw loop.
    std::shared_ptr<const dbase::Filter> filter;
    if (opt.hasFilter) filter = dbase::Filter::compile(opt.filter, schema, false);
    // The records in the index order asked for; empty in record order.
    const std::vector<std::uint32_t> order =
        opt.hasIndex ? file.indexOrder(opt.index) : std::vector<std::uint32_t>();

    std::vector<Column> columns;
    std::size_t recordBound = 1; // the line end
    for (const dbase::FieldDef& f : schema.fields) {
        columns.push_back(
            {&f, static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.length), kindOf(f.type)});
        recordBound += Encoder::bound(static_cast<std::size_t>(f.length)) + 32 + 1;
    }

    std::vector<const Column*> memoColumns; // the fields that point into the memo file
    for (const Column& c : columns)
        if (c.kind == Kind::Memo || c.kind == Kind::Picture) memoColumns.push_back(&c);

    Output out(stdout);
    const Encoder enc;
    for (std::size_t i = 0; i < schema.fields.size(); ++i) {
        const std::string& name = schema.fields[i].name;
        char* p = out.room(Encoder::bound(name.size()) + 1);
        if (i) *p++ = ';';
        out.done(enc.put(p, name));
    }
    out.endLine();

    // One record's line into `o`.
    auto put = [&](Output& o, dbase::MemoReader& memo, const char* r) {
        if (!opt.deleted && r[0] == '*') return;
        if (filter && !filter->matches(r)) return;
        // Room for the whole record but its memo texts, which ask for their own.
        char* p = o.room(recordBound);
        for (std::size_t k = 0; k < columns.size(); ++k) {
            if (k) *p++ = ';';
            p = putField(p, o, enc, memo, r, columns[k]);
            if (columns[k].kind == Kind::Memo) { // a memo asked for its own room: ask again
                o.done(p);
                p = o.room(recordBound);
            }
        }
        o.done(p);
        o.endLine();
    };
    const std::uint32_t count = file.recordCount();
    const auto recLen = static_cast<std::size_t>(schema.recordLength);
    const std::size_t recordBytes = std::size_t(count) * recLen;
    // Pieces of about 128 KB of records: enough of them to share out evenly, each large enough that
    // handing it over costs little beside its encoding, small enough that the memory the threads
    // touch stays small (fresh memory costs a page fault per 4 KB, and more when it is cleared).
    const unsigned threads =
        std::min(opt.threads ? opt.threads : std::min(usableCores(), 4u), std::max(1u, count / 2048));
    const std::size_t perPiece = std::clamp<std::size_t>(
        std::min<std::size_t>(count / (std::size_t(threads) * 4), (std::size_t(128) << 10) / recLen), 64,
        8192);
    if (order.empty()) {
        // In record order each piece reads its records in one piece past the record cache, which a
        // single pass would only fill, and the memos they point to in another.
        encodeInPieces(
            count, threads, perPiece, out, file,
            [&](std::size_t from, std::size_t to, Output& o, dbase::MemoReader& memo, Scratch& scratch) {
                // The piece's records first, to read the memo file they point into at once.
                dbase::RecordBuffer& piece = scratch.records;
                piece.resize((to - from) * recLen);
                file.copyRecords(static_cast<std::uint32_t>(from + 1), static_cast<std::uint32_t>(to),
                                 piece.data());
                std::uint32_t firstMemo = ~0u, lastMemo = 0;
                for (std::size_t i = 0; i < to - from; ++i)
                    for (const Column* c : memoColumns)
                        if (const std::uint32_t b =
                                dbase::rec::memoBlock(piece.data() + i * recLen, *c->field)) {
                            firstMemo = std::min(firstMemo, b);
                            lastMemo = std::max(lastMemo, b);
                        }
                memo.prefetch(firstMemo, lastMemo);
                for (std::size_t i = 0; i < to - from; ++i)
                    put(o, memo, piece.data() + i * recLen);
            });
    } else if (threads > 1 && recordBytes <= dbase::FileView::cacheBytes()) {
        // In an index order the records are wanted all over the file: read it whole first, in
        // ranges on the threads, then encode pieces of the tag's order.
        dbase::RecordBuffer records(recordBytes);
        std::vector<std::thread> readers;
        std::vector<std::exception_ptr> errors(threads);
        for (unsigned k = 0; k < threads; ++k)
            readers.emplace_back([&, k] {
                try {
                    const auto first = static_cast<std::uint32_t>(std::uint64_t(count) * k / threads) + 1;
                    const auto last = static_cast<std::uint32_t>(std::uint64_t(count) * (k + 1) / threads);
                    file.copyRecords(first, last, records.data() + std::size_t(first - 1) * recLen);
                } catch (...) {
                    errors[k] = std::current_exception();
                }
            });
        for (std::thread& t : readers)
            t.join();
        for (const std::exception_ptr& e : errors)
            if (e) std::rethrow_exception(e);
        encodeInPieces(count, threads, perPiece, out, file,
                       [&](std::size_t from, std::size_t to, Output& o, dbase::MemoReader& memo, Scratch&) {
                           for (std::size_t i = from; i < to; ++i)
                               put(o, memo, records.data() + std::size_t(order[i] - 1) * recLen);
                       });
    } else {
        dbase::MemoReader memo = file.memoReader();
        for (std::uint32_t i = 0; i < count; ++i)
            put(out, memo, file.record(order[i]));
    }
    if (!out.finish()) return failure(std::string("cannot write the output: ") + std::strerror(errno));
    return 0;
}

int run(const Options& opt) {
    const fs::path path(opt.file);
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    // A save another process left unfinished is the program's to finish (a write): the engine shows
    // it as the program would finish it, or refuses (a save was cut) where it cannot.
    dbase::Database db(folder, /*readOnly=*/true);
    std::vector<dbase::IndexDef> indexes;
    if (opt.hasIndex) indexes.push_back(dbase::IndexDef{opt.index, splitTagFields(opt.index)});
    dbase::Table table(db, path.filename().string(), indexes);
    // The view is set before the table opens, so that the cursor finds its first record once, in
    // the view asked for (with a filter that may mean reading far into the file).
    if (opt.hasIndex) table.setIndexName(opt.index);
    if (opt.deleted) table.setShowDeleted(true);
    if (opt.hasFilter) {
        table.setFilter(opt.filter);
        table.setFiltered(true);
    }
    table.open();
    int status = 0;
    if (opt.command == "count") {
        std::printf("%u\n", table.recordCount());
        if (std::fflush(stdout) != 0)
            return failure(std::string("cannot write the output: ") + std::strerror(errno));
    } else {
        status = dump(table, opt);
    }
    // The engine reads a damaged file read-only and shows what its header counts: the output may
    // lack records, which nobody must take for the whole table.
    const dbase::FileView file = table.fileView();
    if (status == 0 && file && !file.damage().empty()) {
        failure(opt.file + ": damaged, the output may lack records: " + file.damage());
        return 3;
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    dbase::installSignalHandlers();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        std::fputs(kOptions, stdout);
        return 0;
    }
    if (args.size() < 2) return usageError("a command and a file are needed");
    Options opt;
    opt.command = args[0];
    if (opt.command != "dump" && opt.command != "count")
        return usageError("unknown command '" + opt.command + "'");
    opt.file = args[1];
    if (opt.file.empty()) return usageError("empty file name");
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into, bool& seen) {
            if (seen) return usageError(a + " given twice");
            if (i + 1 >= args.size()) return usageError(a + " needs a value");
            into = args[++i];
            seen = true;
            return 0;
        };
        int rc = 0;
        if (a == "--filter") {
            rc = value(opt.filter, opt.hasFilter);
        } else if (a == "--index" && opt.command == "dump") {
            rc = value(opt.index, opt.hasIndex);
            if (rc == 0)
                for (const std::string& f : splitTagFields(opt.index))
                    if (f.empty()) return usageError("--index needs field names joined by '+'");
        } else if (a == "--deleted") {
            opt.deleted = true;
        } else if (a == "--threads" && opt.command == "dump") {
            std::string n;
            bool seen = opt.threads != 0;
            rc = value(n, seen);
            if (rc == 0) {
                unsigned v = 0;
                const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), v);
                if (ec != std::errc() || end != n.data() + n.size() || v < 1 || v > 256)
                    return usageError("--threads needs a number from 1 to 256");
                opt.threads = v;
            }
        } else {
            return usageError("unknown option '" + a + "' for " + opt.command);
        }
        if (rc != 0) return rc;
    }

    try {
        return run(opt);
    } catch (const dbase::Error& e) {
        return failure(e.what());
    } catch (const std::exception& e) {
        return failure(opt.file + ": " + e.what());
    }
}
