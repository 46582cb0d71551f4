// The seeds of the journal and kept-tag fuzz targets run through the targets' own steps: each is what
// the engine writes (a unit the writer finishes and the reader shows, a tag the engine takes), so the
// fuzzers start past the checks, and a change that makes the engine refuse its own files shows here.
#include "dbase/folder_files.h"
#include "fuzz/journal_harness.h"
#include "fuzz/kept_tag_harness.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> seedsOf(const char* target) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(fs::path(KELVARO_SOURCE_DIR) / "fuzz" / "corpus" / target))
        out[e.path().filename().string()] = journal_fuzz::slurp(e.path());
    return out;
}

const auto* bytes(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

TEST(FuzzSeeds, JournalSeedsAreUnitsTheReaderShowsAndTheWriterFinishes) {
    testsupport::TempDir dir;
    const journal_fuzz::Pristine pristine = journal_fuzz::makePristine(dir.path() / "pristine");
    const fs::path work = dir.path() / "work";
    fs::create_directories(work);
    const std::string before = "1:sor 1:|2:sor 2:a második sor leírása|3:sor 3:|";
    const std::map<std::string, std::string> shown = {
        {"unit-append", before + "4:negyedik:|"},
        {"unit-memo", "1:elso:új leírás|2:sor 2:a második sor leírása|3:sor 3:|"},
        {"unit-header", before},
        {"rename", before},
    };
    const std::map<std::string, std::string> seeds = seedsOf("journal");
    EXPECT_EQ(seeds.size(), shown.size());
    for (const auto& [name, input] : seeds) {
        SCOPED_TRACE(name);
        const journal_fuzz::Outcome o = journal_fuzz::run(work, pristine, bytes(input), input.size());
        ASSERT_TRUE(shown.count(name));
        // A reader cannot show a rename of the table: a writer finishes it.
        EXPECT_EQ(o.reader, name == "rename" ? "error" : shown.at(name));
        EXPECT_EQ(o.writer, shown.at(name)) << "the writer finishes the unit before it appends";
        EXPECT_FALSE(o.journalLeft);
    }
    // The same unit with its appended record moved far past the table's end is refused by both.
    std::string far = seeds.at("unit-append");
    far[far.size() - 27 - 12] = '\x7f';
    const journal_fuzz::Outcome o = journal_fuzz::run(work, pristine, bytes(far), far.size());
    EXPECT_EQ(o.reader, "error");
    EXPECT_EQ(o.writer, "error");
    EXPECT_TRUE(o.journalLeft);
}

TEST(FuzzSeeds, KeptTagSeedsAreTagsTheEngineTakes) {
    testsupport::TempDir dir;
    const dbase::FolderFiles index = dbase::FolderFiles::open(dir.path());
    const std::map<std::string, long> taken = {{"three", 3}, {"shared-keys", 5}, {"empty", 0}, {"hashed", 2}};
    const std::map<std::string, std::string> seeds = seedsOf("kept_tag");
    EXPECT_EQ(seeds.size(), taken.size());
    for (const auto& [name, input] : seeds) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(taken.count(name));
        EXPECT_EQ(kept_tag_fuzz::run(index, bytes(input), input.size()), taken.at(name));
    }
    // Records out of key order are refused.
    std::string swapped = seeds.at("three");
    std::swap(swapped[swapped.size() - 8], swapped[swapped.size() - 4]);
    EXPECT_EQ(kept_tag_fuzz::run(index, bytes(swapped), swapped.size()), -1);
}

} // namespace
