// Reading a table on several threads at once: copyRecords and a MemoReader per thread give the bytes
// the cursor's own reads give, including records and memos written in a unit of work that has not
// reached the file yet, and a memo reader told which memos come next reads the same texts.
#include "dbase/database.h"
#include "dbase/record.h"
#include "dbase/table.h"
#include "dbase/table_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

using namespace dbase;

namespace {

using testsupport::TempDir;

constexpr int kRecords = 600;

// Memos of every size that matters: none, within a block, across blocks, larger than a read window.
std::string memoFor(int i) {
    switch (i % 5) {
    case 0:
        return "";
    case 1:
        return "rövid " + std::to_string(i);
    case 2:
        return std::string(700 + i, static_cast<char>('a' + i % 26));
    case 3:
        return i % 100 == 3 ? std::string(600000, 'x') + std::to_string(i)
                            : "két\r\nsor " + std::to_string(i);
    default:
        return std::string(3000, 'z') + std::to_string(i);
    }
}

class ParallelRead : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = std::make_unique<Database>(dir_.path());
        db_->setSyncWrites(false);
        db_->createTable("Tetel.dbf", {{"SOR", 'N', 6, 0}, {"NEV", 'C', 12, 0}, {"LEIRAS", 'M', 10, 0}});
        t_ = std::make_unique<Table>(*db_, "Tetel.dbf");
        t_->open();
        UnitOfWork unit(*db_);
        for (int i = 1; i <= kRecords; ++i) {
            t_->insert();
            t_->setInt("SOR", i);
            t_->setString("NEV", "név " + std::to_string(i));
            t_->setMemo("LEIRAS", memoFor(i));
            t_->post();
        }
        unit.commit();
    }

    // What the file holds now, read through the cursor's cache.
    std::string recordsByCursor(std::uint32_t first, std::uint32_t last) const {
        const TableFile& f = *t_->fileData();
        std::string out;
        for (std::uint32_t r = first; r <= last; ++r)
            out.append(f.record(r), static_cast<std::size_t>(f.schema().recordLength));
        return out;
    }

    // Every range of records and every memo, read on four threads at once, against the cursor's reads.
    void expectThreadsReadAsTheCursor(bool prefetch) {
        const TableFile& f = *t_->fileData();
        const FieldDef& memoField = f.schema().fields[2];
        const auto recLen = static_cast<std::size_t>(f.schema().recordLength);
        const std::uint32_t count = f.recordCount();
        const std::string whole = recordsByCursor(1, count);
        std::vector<std::string> memos(count + 1);
        for (std::uint32_t r = 1; r <= count; ++r)
            memos[r] = f.readMemo(rec::memoBlock(f.record(r), memoField));

        constexpr unsigned kThreads = 4;
        std::vector<std::string> copied(kThreads), failures(kThreads);
        std::vector<std::thread> threads;
        for (unsigned k = 0; k < kThreads; ++k)
            threads.emplace_back([&, k] {
                // Thread k reads pieces k, k + 4, ... of 37 records, each piece's memos after it.
                MemoReader memo(f);
                std::string bytes;
                for (std::uint32_t first = 1 + 37 * k; first <= count; first += 37 * kThreads) {
                    const std::uint32_t last = std::min(count, first + 36);
                    std::string piece((last - first + 1) * recLen, '\0');
                    f.copyRecords(first, last, piece.data());
                    if (piece != whole.substr((first - 1) * recLen, piece.size()))
                        failures[k] += "records " + std::to_string(first) + "-" + std::to_string(last) + "; ";
                    std::uint32_t lo = ~0u, hi = 0;
                    for (std::uint32_t r = first; r <= last; ++r)
                        if (const std::uint32_t b =
                                rec::memoBlock(piece.data() + (r - first) * recLen, memoField)) {
                            lo = std::min(lo, b);
                            hi = std::max(hi, b);
                        }
                    if (prefetch) memo.prefetch(lo, hi);
                    for (std::uint32_t r = first; r <= last; ++r)
                        if (memo.read(rec::memoBlock(piece.data() + (r - first) * recLen, memoField)) !=
                            memos[r])
                            failures[k] += "memo of " + std::to_string(r) + "; ";
                }
            });
        for (auto& th : threads)
            th.join();
        for (unsigned k = 0; k < kThreads; ++k)
            EXPECT_EQ(failures[k], "") << "thread " << k;
    }

    TempDir dir_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<Table> t_;
};

TEST_F(ParallelRead, ThreadsReadWhatTheCursorReads) {
    for (bool prefetch : {false, true}) {
        SCOPED_TRACE(prefetch ? "memos of a piece read at once" : "memos read one by one");
        expectThreadsReadAsTheCursor(prefetch);
    }
}

// Inside a unit of work the written records and memos are not in the file yet: the threads read
// them from memory as the cursor does. Edited memos get new blocks at the end of the memo file, so
// a piece's memos lie far apart.
TEST_F(ParallelRead, AnOpenUnitOfWorkIsReadAsWritten) {
    UnitOfWork unit(*db_);
    for (std::uint32_t r = 5; r <= kRecords; r += 9) {
        t_->gotoRecNo(r);
        t_->edit();
        t_->setString("NEV", "átírt " + std::to_string(r));
        t_->setMemo("LEIRAS", r % 2 ? std::string(2000, 'q') : "új");
        t_->post();
    }
    for (int i = 0; i < 20; ++i) {
        t_->insert();
        t_->setInt("SOR", kRecords + 1 + i);
        t_->setMemo("LEIRAS", memoFor(i + 2));
        t_->post();
    }
    for (bool prefetch : {false, true}) {
        SCOPED_TRACE(prefetch ? "memos of a piece read at once" : "memos read one by one");
        expectThreadsReadAsTheCursor(prefetch);
    }
    // A range inside one block and one past the last record.
    const TableFile& f = *t_->fileData();
    std::string one(static_cast<std::size_t>(f.schema().recordLength), '\0');
    f.copyRecords(14, 14, one.data());
    EXPECT_EQ(one, recordsByCursor(14, 14));
    unit.commit();
    expectThreadsReadAsTheCursor(true);
}

} // namespace
