// The fault matrices' list of cells that fail today, each for an engine fault named by the rule it
// breaks, and the verdict that holds a matrix's cells against it. The list shrinks as the engine is
// mended: a listed entry whose cells ran and none of which fails any more fails its test (where the
// test ran all its cells, not a developer's choice of them), so it cannot outlive its fault.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fnmatch.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

// An entry: the operation ("" for a matrix of one), the test that meets it, its cells (a pattern, '*'
// any text), what the judge says of them (a pattern too), and the rule it breaks.
struct KnownFailure {
    const char* operation; // the operation's name, as the matrix names it
    const char* test;      // the test's name within its suite (a pattern)
    const char* cells;     // the cells' names, as the test prints them (a pattern)
    const char* wrong;     // what the judge says of them (a pattern)
    const char* rule;      // the rule it breaks
};

// A problem's judgement without the rows and words it quotes.
inline std::string gist(const std::string& problem) {
    const std::size_t cut = problem.find_first_of(":\"");
    return problem.substr(0, cut == std::string::npos ? problem.size() : cut);
}

class Verdict {
public:
    // `words`: how the operation's own words begin among a cell's problems ("(the operation "): shown
    // beside each problem, never a problem of their own.
    Verdict(const std::vector<KnownFailure>& known, std::string operation, std::string words)
        : known_(known), operation_(std::move(operation)), words_(std::move(words)),
          test_(::testing::UnitTest::GetInstance()->current_test_info()
                    ? ::testing::UnitTest::GetInstance()->current_test_info()->name()
                    : "") {}
    long cells = 0;
    // The test ran a developer's choice of its cells (KELVARO_MATRIX_CALL): a listed cell that passes
    // may be one left out.
    bool sampled = std::getenv("KELVARO_MATRIX_CALL") || std::getenv("KELVARO_MATRIX_THEN");

    void add(const std::string& cell, const std::vector<std::string>& problems) {
        ++cells;
        ran_.insert(cell);
        if (!problems.empty()) problems_[cell] = problems;
    }
    // Every problem no listed entry accounts for, and every listed entry whose cells ran and pass.
    // KELVARO_MATRIX_LIST prints an entry for each problem not listed.
    std::string report() const {
        std::string s;
        const bool listing = std::getenv("KELVARO_MATRIX_LIST") != nullptr;
        for (const auto& [cell, problems] : problems_)
            for (const std::string& p : problems) {
                if (p.rfind(words_, 0) == 0) continue;
                if (listed(cell, p)) continue;
                s += "\n  " + cell + ": " + p + " " + problems.back();
                if (listing)
                    std::fprintf(stderr, "    {\"%s\", \"%s\", \"%s\", \"%s\", \"\"},\n", operation_.c_str(),
                                 test_.c_str(), cell.c_str(), gist(p).c_str());
            }
        for (const KnownFailure& k : known_) {
            if (sampled || !applies(k)) continue;
            bool ran = false, still = false;
            for (const std::string& cell : ran_) {
                if (::fnmatch(k.cells, cell.c_str(), 0) != 0) continue;
                ran = true;
                const auto it = problems_.find(cell);
                still = still || (it != problems_.end() &&
                                  std::any_of(it->second.begin(), it->second.end(),
                                              [&](const std::string& p) { return matches(k, p); }));
            }
            if (ran && !still)
                s += "\n  listed as failing (" + std::string(k.rule) + "), now passes: " + k.cells + ": " + k.wrong;
        }
        return s;
    }

private:
    const std::vector<KnownFailure>& known_;
    std::string operation_, words_, test_;
    std::set<std::string> ran_;
    std::map<std::string, std::vector<std::string>> problems_;

    bool applies(const KnownFailure& k) const {
        return operation_ == k.operation && ::fnmatch(k.test, test_.c_str(), 0) == 0;
    }
    static bool matches(const KnownFailure& k, const std::string& problem) {
        return ::fnmatch(("*" + std::string(k.wrong) + "*").c_str(), problem.c_str(), 0) == 0;
    }
    bool listed(const std::string& cell, const std::string& problem) const {
        return std::any_of(known_.begin(), known_.end(), [&](const KnownFailure& k) {
            return applies(k) && ::fnmatch(k.cells, cell.c_str(), 0) == 0 && matches(k, problem);
        });
    }
};

} // namespace testsupport
