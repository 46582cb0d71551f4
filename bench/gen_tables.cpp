// gen-tables DIR [--devices N] [--movements N] [--delete-every N]: writes the benchmark tables into DIR
// (created when missing). Defaults: 100,000 devices, no movements.
#include "bench/generate.h"

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/signals.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

namespace {
// The whole text has to be a decimal number that fits in 32 bits. from_chars accepts no sign or
// leading blank and reports an empty text or an overflow through ec; the end check turns down a
// value such as "12x".
bool parseCount(const char* s, std::uint32_t& out) {
    const char* end = s + std::strlen(s);
    auto [p, ec] = std::from_chars(s, end, out);
    return ec == std::errc() && p == end;
}
} // namespace

int main(int argc, char** argv) {
    dbase::installSignalHandlers();
    const char* usage = "usage: gen-tables DIR [--devices N] [--movements N] [--delete-every N]\n";
    if (argc < 2) {
        std::fputs(usage, stderr);
        return 1;
    }
    std::uint32_t devices = 100000, movements = 0, deleteEvery = 0;
    for (int i = 2; i < argc; ++i) {
        // Points at the count this flag sets, so one parse call serves every flag; null stands for
        // an unknown one. A flag given twice keeps its last value.
        std::uint32_t* target = std::strcmp(argv[i], "--devices") == 0        ? &devices
                                : std::strcmp(argv[i], "--movements") == 0    ? &movements
                                : std::strcmp(argv[i], "--delete-every") == 0 ? &deleteEvery
                                                                              : nullptr;
        if (!target || i + 1 >= argc || !parseCount(argv[i + 1], *target)) {
            std::fputs(usage, stderr);
            return 1;
        }
        // Steps over the value, so the loop goes on at the next flag.
        ++i;
    }
    try {
        std::filesystem::create_directories(argv[1]);
        dbase::Database db(argv[1]);
        // A count of 0 leaves that table out, and without movements the --delete-every value has
        // no effect.
        if (devices) bench::generateDevices(db, devices);
        if (movements) bench::generateMovements(db, movements, deleteEvery);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gen-tables: %s\n", e.what());
        return 2;
    }
    return 0;
}
