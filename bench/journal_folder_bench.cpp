// A folder full of journals: three tables, a unit of work over the first two left whole in its
// journal by a copy that died before it wrote a table, and twenty sparse journals of 255 MB under dead
// copies' names (they cost no disk): ten with another file's header, ten with a journal's magic and
// no trailer, or, with `trailers`, six of them with a trailer whose hash the body does not have.
// Timed as whole processes from outside (docs/performance.md):
//
//   journal_folder_bench make DIR [trailers]   writes DIR/base (the tables, the unit's journal, the
//                                              twenty planted ones) once
//   journal_folder_bench read DIR              a reader that may not write opens the three tables and
//                                              reads every row (the unit shown finished)
//   journal_folder_bench start DIR [trailers]  copies DIR/base's tables and the unit's journal to
//                                              DIR/run, plants the twenty again, and a writer starts
//                                              there (it finishes the unit) and opens the three tables
//
// Prints the rows read, the unit's two edited rows as a million each, so a run that did not show the
// unit finished shows: 2,004,200 rows (4,198 others and the two rows it appends).
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/journal.h"
#include "dbase/signals.h"
#include "dbase/table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const kTables[] = {"Eszkoz.dbf", "Mozgas.dbf", "Egyeb.dbf"};
constexpr int kRows = 2000;
constexpr off_t kPlantedSize = off_t(255) << 20;

void fill(dbase::Database& db, const char* name, int rows) {
    db.createTable(name, {{"SORSZ", 'N', 11, 0}, {"MEGNEV", 'C', 40, 0}, {"LEIRAS", 'M', 10, 0}});
    dbase::Table t(db, name);
    t.open();
    for (int n = 1; n <= rows; ++n) {
        t.insert();
        t.setInt("SORSZ", n);
        t.setString("MEGNEV", "sor " + std::to_string(n) + " – ötödik emelet");
        if (n % 5 == 0) t.setMemo("LEIRAS", std::string(600, char('a' + n % 26)));
        t.post();
    }
}

// A unit over the first two tables, in a child that dies once its journal and folder are synced.
void leaveUnit(const fs::path& dir) {
    const pid_t child = fork();
    if (child == 0) {
        dbase::Database db(dir);
        dbase::Table a(db, kTables[0]), b(db, kTables[1]);
        a.open();
        b.open();
        dbase::journal_hooks::afterJournalSync = [](int step) {
            if (step == 2) _exit(0);
        };
        dbase::UnitOfWork unit(db);
        for (dbase::Table* t : {&a, &b}) {
            t->gotoRecNo(7);
            t->edit();
            t->setString("MEGNEV", "a halott egysége");
            t->post();
            t->insert();
            t->setInt("SORSZ", kRows + 1);
            t->setMemo("LEIRAS", "a halott egységének sora");
            t->post();
        }
        unit.commit();
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the unit was not left half-way\n");
        std::exit(2);
    }
}

void plantTwenty(const fs::path& dir, bool trailers) {
    for (int i = 0; i < 20; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "kelvaro-1%02d-00000000000000%02x.jnl", i, i);
        const int fd = ::open((dir / name).c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        if (fd < 0 || ::ftruncate(fd, kPlantedSize) != 0) std::exit(2);
        bool ok = true;
        if (i >= 10) ok = ::pwrite(fd, "KVJNL001", 8, 0) == 8;
        if (trailers && i >= 14) {
            const std::string end = std::string("END!\x01\0\0\0\0\0\0\0", 12) + "notahash";
            ok = ok && ::pwrite(fd, end.data(), end.size(), kPlantedSize - off_t(end.size())) == off_t(end.size());
        }
        ::close(fd);
        if (!ok) std::exit(2);
    }
}

long readAll(dbase::Database& db) {
    long rows = 0;
    for (const char* name : kTables) {
        dbase::Table t(db, name);
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            rows += t.asString("MEGNEV") == "a halott egysége" ? 1000000 : 1; // the unit's edits counted apart
            (void)t.memo("LEIRAS");
        }
    }
    return rows;
}

int usage() {
    std::fprintf(stderr, "usage: journal_folder_bench make|read|start DIR [trailers]\n");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    dbase::installSignalHandlers();
    if (argc < 3) return usage();
    const std::string what = argv[1];
    const fs::path dir = argv[2];
    const bool trailers = argc > 3 && std::strcmp(argv[3], "trailers") == 0;
    const fs::path base = dir / "base", run = dir / "run";
    try {
        if (what == "make") {
            fs::remove_all(dir);
            fs::create_directories(base);
            {
                dbase::Database db(base);
                fill(db, kTables[0], kRows);
                fill(db, kTables[1], kRows);
                fill(db, kTables[2], kRows / 10);
            }
            leaveUnit(base);
            plantTwenty(base, trailers);
            return 0;
        }
        if (what == "read") {
            dbase::Database db(base, /*readOnly=*/true);
            std::printf("%ld rows\n", readAll(db));
            return 0;
        }
        if (what == "start") {
            fs::remove_all(run);
            fs::create_directories(run);
            for (const auto& e : fs::directory_iterator(base))
                if (e.is_regular_file() && fs::file_size(e.path()) < (1u << 20))
                    fs::copy_file(e.path(), run / e.path().filename());
            plantTwenty(run, trailers);
            dbase::Database db(run);
            std::printf("%ld rows\n", readAll(db));
            return 0;
        }
    } catch (const dbase::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return usage();
}
