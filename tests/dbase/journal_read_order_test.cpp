// The order in which one look reads the folder's journals within its bound (journal_format.h,
// ReadBudget): this account's own journals first, then the preferred accounts' (the owners' of flagged
// tables), then the others, each smallest first within what the ones before left. In this account's
// own tier the first size that does not fit whole is read in part (as many as fit, in the order
// asked); in the others equal sizes are read all or none. This account's own found foreign before come
// last of all.
// And a journal whose size cannot be had is one not read for the disk's error, never one too large to
// be the program's, nor a torn one.
#include "dbase/journal_format.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace dbase::journal_format;

constexpr std::uint64_t kMB = std::uint64_t(1) << 20;
constexpr uid_t kMine = 1000, kOwner = 1002, kOther = 1001;
// The same accounts' journals marked as found foreign before (foundForeign).
constexpr uid_t kMineFoundForeign = 2000, kOtherFoundForeign = 2001;

TEST(JournalReadOrder, PreferredJournalsAreReadFirstWithinTheBound) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint64_t, uid_t>> planned; // MB (bytes where at least kMB), owner
        std::vector<bool> admitted;                           // of each, asked in this order
    };
    const std::vector<Case> cases = {
        {"this account's journal before smaller ones of another account that fill the bound",
         {{200, kMine}, {100, kOther}, {100, kOther}},
         {true, false, false}},
        {"a flood of equal size of another account: none of it, the own one all the same",
         {{5, kMine}, {100, kOther}, {100, kOther}, {100, kOther}},
         {true, false, false, false}},
        {"all within the bound: all of them", {{10, kMine}, {20, kOther}, {30, kOther}}, {true, true, true}},
        {"the others after the preferred ones, smallest first, within what is left",
         {{100, kMine}, {100, kOther}, {60, kOther}},
         {true, false, true}},
        {"the others not before a preferred one the bound leaves unread",
         {{200, kMine}, {100, kMine}, {1, kOther}},
         {false, true, false}},
        {"this account's own before a flood of the flagged tables' owner a byte smaller",
         {{100 * kMB, kMine}, {100 * kMB - 1, kOwner}, {100 * kMB - 1, kOwner}, {100 * kMB - 1, kOwner}},
         {true, false, false, false}},
        {"the flagged tables' owner's before the others, once this account's are all read",
         {{10, kMine}, {200, kOwner}, {100, kOther}},
         {true, true, false}},
        {"this account's own flood of one size: as many as fit, in the order asked",
         {{100, kMine}, {100, kMine}, {100, kMine}},
         {true, true, false}},
        {"this account's size read in part leaves room for a smaller one asked after it",
         {{100, kMine}, {100, kMine}, {100, kMine}, {60, kMine}},
         {true, false, false, true}},
        {"this account's flood a byte smaller than its cut unit: the flood in part, the unit at a later look",
         {{64 * kMB, kMine}, {64 * kMB - 1, kMine}, {64 * kMB - 1, kMine}, {64 * kMB - 1, kMine},
          {64 * kMB - 1, kMine}, {64 * kMB - 1, kMine}},
         {false, true, true, true, true, false}},
        {"no other tier while this account's is read in part",
         {{200, kMine}, {200, kMine}, {1, kOwner}, {1, kOther}},
         {true, false, false, false}},
        {"this account's own found foreign before: after every journal not yet read, another account's too",
         {{10, kMineFoundForeign}, {200, kMine}, {100, kOther}},
         {false, true, false}},
        {"this account's own found foreign before, once every other is read",
         {{10, kMineFoundForeign}, {200, kMine}, {40, kOther}},
         {true, true, true}},
        {"another account's journal with the mark keeps its tier: only its owner's look marks",
         {{10, kOtherFoundForeign}, {250, kOther}},
         {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadBudget budget(kMine);
        budget.prefer(kOwner);
        // Sizes in MB below kMB, in bytes from it.
        auto bytes = [](std::uint64_t n) { return n >= kMB ? n : n * kMB; };
        auto account = [](uid_t owner) { return owner >= 2000 ? owner - 1000 : owner; };
        for (const auto& [n, owner] : c.planned)
            budget.plan(bytes(n), account(owner), owner >= 2000);
        std::vector<bool> admitted;
        for (const auto& [n, owner] : c.planned) {
            admitted.push_back(budget.admits(bytes(n), account(owner), owner >= 2000));
            if (admitted.back()) budget.take(bytes(n));
        }
        EXPECT_EQ(admitted, c.admitted);
    }
}

// A journal whose size fstat cannot give is not read, for that reason: the disk's error, with its
// errno, neither too large nor torn nor anything a user should remove.
TEST(JournalReadOrder, AJournalWithoutASizeIsNotReadForThatReason) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    ::close(fds[1]);
    ReadBudget budget;
    std::string buf;
    errno = 0;
    const Got got = readWithin(fds[0], budget, buf); // closed: fstat fails
    EXPECT_EQ(got, Got::Unreadable);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(std::string(unreadReason(Got::TooLarge)), "it is larger than any journal this program writes");
    EXPECT_TRUE(buf.empty());
}

} // namespace
