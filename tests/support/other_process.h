// Another copy of the program on the same data folder, for tests of what a table held elsewhere does:
// a child process that opens the given tables through the engine (a shared open lock on each) and,
// when asked, also holds their write locks, until the object goes; on cue it saves rows under that
// hold, as a copy holding a table under its write lock for a serial counter saves. It may wait for a
// cue before it opens them, so a test puts its open at a chosen step of another process.
#pragma once

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/table.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <linux/close_range.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class OtherProcessHolds {
public:
    enum class Hold { Open, OpenAndWriteLock };
    // AtOnce: the tables are opened before the constructor returns. OnCue: once takeHold() asks.
    enum class When { AtOnce, OnCue };

    explicit OtherProcessHolds(const std::filesystem::path& file, Hold hold = Hold::Open,
                               When when = When::AtOnce)
        : OtherProcessHolds(std::vector<std::filesystem::path>{file}, hold, when) {}
    explicit OtherProcessHolds(const std::vector<std::filesystem::path>& files, Hold hold = Hold::Open,
                               When when = When::AtOnce) {
        if (files.empty()) return;
        int ready[2], ask[2];
        if (pipe(ready) != 0) return;
        if (pipe(ask) != 0) {
            close(ready[0]);
            close(ready[1]);
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            alarm(60); // never outlives a test that went wrong
            letGoOfInherited(files.front().parent_path(), {ready[1], ask[0]});
            static std::vector<std::unique_ptr<dbase::Table>> holders;
            char ok = '0';
            bool opened = false;
            const auto openAll = [&] {
                if (std::exchange(opened, true)) return;
                ok = '1';
                try {
                    static dbase::Database other(files.front().parent_path());
                    for (const auto& f : files) {
                        holders.push_back(std::make_unique<dbase::Table>(other, f.filename().string()));
                        holders.back()->open();
                        if (hold == Hold::OpenAndWriteLock) holders.back()->lockTable();
                    }
                } catch (const dbase::Error&) {
                    ok = '0';
                }
            };
            if (when == When::AtOnce) {
                openAll();
                (void)!write(ready[1], &ok, 1);
            }
            for (int rows = 0; read(ask[0], &rows, sizeof rows) == sizeof rows;) {
                if (rows == kCue) {
                    openAll();
                    (void)!write(ready[1], &ok, 1);
                    continue;
                }
                const std::string said = ok == '1' ? appendRows(*holders.front(), rows) : std::string();
                const auto size = static_cast<std::uint32_t>(said.size());
                (void)!write(ready[1], &size, sizeof size);
                (void)!write(ready[1], said.data(), said.size());
            }
            _exit(0);
        }
        close(ready[1]);
        close(ask[0]);
        answers_ = ready[0];
        ask_ = ask[1];
        char ok = '0';
        if (pid_ > 0 && when == When::AtOnce && read(answers_, &ok, 1) == 1) holding_ = ok == '1';
    }
    ~OtherProcessHolds() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (const int fd : {answers_, ask_})
            if (fd >= 0) close(fd);
    }
    OtherProcessHolds(const OtherProcessHolds&) = delete;
    OtherProcessHolds& operator=(const OtherProcessHolds&) = delete;

    // Whether the child holds every table it was given.
    bool holding() const { return holding_; }

    // Has the child open and hold its tables now, where it waits for its cue (once it holds them it
    // only says so again); true when it holds every one. Asked by the test, or by a process the test
    // forked after this object was made (the pipes are its too), one at a time: that process's
    // answer is its own, so the test asks again to know.
    bool takeHold() {
        const int cue = kCue;
        char ok = '0';
        if (pid_ <= 0 || write(ask_, &cue, sizeof cue) != sizeof cue || read(answers_, &ok, 1) != 1)
            return false;
        holding_ = ok == '1';
        return holding_;
    }

    // Has the child append `rows` blank records to the first table it holds, each saved on its own
    // under the hold it keeps; returns what the child was told of each, a line apiece: "stored", or
    // the engine's name of the refusal.
    std::string append(int rows) {
        std::uint32_t size = 0;
        if (!holding_ || write(ask_, &rows, sizeof rows) != sizeof rows ||
            read(answers_, &size, sizeof size) != sizeof size)
            return "no answer";
        std::string said(size, '\0');
        for (std::size_t got = 0; got < said.size();) {
            const ssize_t n = read(answers_, said.data() + got, said.size() - got);
            if (n <= 0) return "no answer";
            got += static_cast<std::size_t>(n);
        }
        return said;
    }

private:
    static constexpr int kCue = -1; // asked in place of a number of rows: open and hold now

    static std::string appendRows(dbase::Table& table, int rows) {
        std::string said;
        for (int i = 0; i < rows; ++i) {
            try {
                table.insert();
                table.post();
                said += "stored\n";
            } catch (const dbase::Error& e) {
                table.cancel();
                said += std::string(e.name()) + "\n";
            }
        }
        return said;
    }

    // The descriptors and file mappings inherited from the test share its open file descriptions,
    // and with them the test's own locks: the child lets go of them, so it holds only what it opens.
    static void letGoOfInherited(const std::filesystem::path& folder, std::vector<int> keep) {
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
        std::sort(keep.begin(), keep.end());
        unsigned from = 3;
        for (const int fd : keep) {
            if (static_cast<unsigned>(fd) > from) close_range(from, static_cast<unsigned>(fd) - 1, 0);
            from = static_cast<unsigned>(fd) + 1;
        }
        close_range(from, ~0u, 0);
    }

    pid_t pid_ = -1;
    int answers_ = -1, ask_ = -1;
    bool holding_ = false;
};

} // namespace testsupport
