// Another copy of the program on the same data folder, for tests of what a table held elsewhere does:
// a child process that opens the given tables through the engine (a shared open lock on each) and,
// when asked, also holds their write locks, until the object goes.
#pragma once

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/table.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <linux/close_range.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class OtherProcessHolds {
public:
    enum class Hold { Open, OpenAndWriteLock };

    explicit OtherProcessHolds(const std::filesystem::path& file, Hold hold = Hold::Open)
        : OtherProcessHolds(std::vector<std::filesystem::path>{file}, hold) {}
    explicit OtherProcessHolds(const std::vector<std::filesystem::path>& files, Hold hold = Hold::Open) {
        if (files.empty()) return;
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            alarm(60); // never outlives a test that went wrong
            letGoOfInherited(files.front().parent_path(), ready[1]);
            char ok = '1';
            try {
                static dbase::Database other(files.front().parent_path());
                static std::vector<std::unique_ptr<dbase::Table>> holders;
                for (const auto& f : files) {
                    holders.push_back(std::make_unique<dbase::Table>(other, f.filename().string()));
                    holders.back()->open();
                    if (hold == Hold::OpenAndWriteLock) holders.back()->lockTable();
                }
            } catch (const dbase::Error&) {
                ok = '0';
            }
            (void)!write(ready[1], &ok, 1);
            for (;;)
                pause();
        }
        close(ready[1]);
        char ok = '0';
        if (pid_ > 0 && read(ready[0], &ok, 1) == 1) holding_ = ok == '1';
        close(ready[0]);
    }
    ~OtherProcessHolds() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    OtherProcessHolds(const OtherProcessHolds&) = delete;
    OtherProcessHolds& operator=(const OtherProcessHolds&) = delete;

    // Whether the child holds every table it was given.
    bool holding() const { return holding_; }

private:
    // The descriptors and file mappings inherited from the test share its open file descriptions,
    // and with them the test's own locks: the child lets go of them, so it holds only what it opens.
    static void letGoOfInherited(const std::filesystem::path& folder, int keep) {
        std::ifstream maps("/proc/self/maps");
        std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ranges;
        for (std::string line; std::getline(maps, line);) {
            const auto slash = line.find(" /");
            if (slash == std::string::npos ||
                line.compare(slash + 1, folder.native().size(), folder.native()) != 0)
                continue;
            std::uintptr_t from = 0, to = 0;
            if (std::sscanf(line.c_str(), "%lx-%lx", &from, &to) == 2) ranges.emplace_back(from, to);
        }
        for (const auto& [from, to] : ranges)
            munmap(reinterpret_cast<void*>(from), to - from);
        close_range(3, static_cast<unsigned>(keep) - 1, 0);
        close_range(static_cast<unsigned>(keep) + 1, ~0u, 0);
    }

    pid_t pid_ = -1;
    bool holding_ = false;
};

} // namespace testsupport
