// The repair category counting over a log large enough to be read in several parts at once: the
// counts and the number of records shown must be those of the generated rows added up here, with
// deleted rows, blank and impossible dates, a category holding nothing and two that overlap; a
// filtered log is counted through its cursor, a record cache far smaller than the log changes nothing.
#include "statistics/repair_categories.h"

#include "dbase/database.h"
#include "dbase/table.h"
#include "dbase/table_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace statistics;
namespace fs = std::filesystem;

dbase::FieldDef field(const char* name, char type, int length) {
    dbase::FieldDef f;
    f.name = name;
    f.type = type;
    f.length = length;
    return f;
}

struct Row {
    std::string dat;
    bool jav, karb, tkarb, deleted;
};

class RepairCountParts : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> serial{0};
        dir_ = fs::temp_directory_path() /
               ("kelvaro_repair_parts_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        savedCache_ = dbase::TableFile::cacheBytes();
        savedBlock_ = dbase::TableFile::blockBytes();
    }
    void TearDown() override {
        db_.reset();
        dbase::TableFile::setCacheBytes(savedCache_, savedBlock_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // The log: dates over 2010-2014 (some blank, some no calendar day), every flag at random.
    void writeLog(std::size_t n) {
        std::mt19937 gen(2718);
        const auto below = [&](int k) { return int(gen() % unsigned(k)); };
        db_ = std::make_unique<dbase::Database>(dir_);
        db_->createTable("Jav_karb.dbf",
                         {field("DAT", 'C', 10), field("TVIZSGSZ", 'N', 3), field("JAV", 'L', 1),
                          field("KARB", 'L', 1), field("TKARB", 'L', 1)});
        dbase::Table t(*db_, "Jav_karb.dbf");
        t.open();
        dbase::UnitOfWork work(*db_);
        rows_.clear();
        for (std::size_t i = 0; i < n; ++i) {
            Row r;
            const int kind = below(20);
            char d[16];
            if (kind == 0)
                d[0] = '\0';
            else if (kind == 1)
                std::snprintf(d, sizeof d, "2011.02.30");
            else
                std::snprintf(d, sizeof d, "%04d.%02d.%02d", 2010 + below(5), 1 + below(12), 1 + below(28));
            r.dat = d;
            r.jav = below(2) != 0;
            r.karb = below(3) == 0;
            r.tkarb = below(4) == 0;
            r.deleted = below(9) == 0;
            t.append();
            t.setString("DAT", r.dat);
            t.setString("JAV", r.jav ? "T" : "F");
            t.setString("KARB", r.karb ? "T" : "F");
            t.setString("TKARB", r.tkarb ? "T" : "F");
            t.post();
            if (r.deleted) t.remove();
            rows_.push_back(r);
        }
        work.commit();
    }

    // The counts written out: a date as text compares like the day it names ("yyyy.MM.dd").
    std::array<RepairCount, 5> expected(const BoundTexts& bounds, bool (*shown)(const Row&)) const {
        std::array<RepairCount, 5> out{};
        for (const Row& r : rows_) {
            if (r.deleted || !shown(r) || r.dat.empty() || r.dat == "2011.02.30") continue;
            for (std::size_t k = 0; k < 5; ++k) {
                const QString lower = bounds[2 * k], upper = bounds[2 * k + 1];
                if (lower.isEmpty() || r.dat < lower.toStdString() || r.dat > upper.toStdString()) continue;
                ++out[k].records;
                out[k].repairs += r.jav;
                out[k].maintenance += r.karb;
                out[k].planned += r.tkarb;
            }
        }
        return out;
    }
    std::int64_t shownCount(bool (*shown)(const Row&)) const {
        std::int64_t n = 0;
        for (const Row& r : rows_)
            n += !r.deleted && shown(r);
        return n;
    }

    fs::path dir_;
    std::unique_ptr<dbase::Database> db_;
    std::vector<Row> rows_;
    std::size_t savedCache_ = 0, savedBlock_ = 0;
};

TEST_F(RepairCountParts, CountsOfALargeLogAreThoseOfItsRows) {
    BoundTexts bounds;
    const char* texts[] = {"2010.01.01", "2010.12.31", "2011.01.01", "2012.06.30", "2020.01.01",
                           "2020.12.31", "2012.01.01", "2013.12.31", "2013.01.01", "2014.12.31"};
    for (std::size_t i = 0; i < 10; ++i)
        bounds[i] = QString::fromLatin1(texts[i]);
    const auto all = [](const Row&) { return true; };
    const auto jav = [](const Row& r) { return r.jav; };
    struct Case {
        const char* label;
        bool smallCache;
        bool filtered;
    };
    writeLog(40000);
    for (const Case& c : {Case{"whole log, read in parts", false, false},
                          Case{"whole log, a cache far smaller than it", true, false},
                          Case{"filtered log, through its cursor", false, true}}) {
        SCOPED_TRACE(c.label);
        // The folder opened again: the cache's size holds for files opened from then on.
        db_.reset();
        if (c.smallCache) dbase::TableFile::setCacheBytes(0, 1);
        db_ = std::make_unique<dbase::Database>(dir_);
        dbase::Table log(*db_, "Jav_karb.dbf");
        log.open();
        if (c.filtered) {
            log.setFilter("JAV = 'T'");
            log.setFiltered(true);
        }
        bool (*shown)(const Row&) = c.filtered ? +jav : +all;
        std::int64_t count = -1;
        const std::array<RepairCount, 5> counts =
            countRepairCategories(log, RepairScan::Date, bounds, &count);
        EXPECT_EQ(count, shownCount(shown));
        EXPECT_EQ(count, std::int64_t(log.recordCount()));
        const std::array<RepairCount, 5> want = expected(bounds, shown);
        for (std::size_t k = 0; k < 5; ++k)
            EXPECT_EQ(counts[k], want[k]) << "category " << k + 1;
        EXPECT_EQ(counts[2], RepairCount{});
        EXPECT_GT(counts[0].records, 1000);
        dbase::TableFile::setCacheBytes(savedCache_, savedBlock_);
    }
}

} // namespace
