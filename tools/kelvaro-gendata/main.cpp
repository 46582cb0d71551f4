// kelvaro-gendata DIR [DEVICES SOFTWARE ELEMENTS MOVEMENTS [ASSOCIATIONS INVOICES REPAIRS]]: a large
// made-up data folder for measuring (by default 100,000 devices and software, 20,000 elements,
// 1,000,000 movements, no associations, invoices or repairs). Its arguments follow the rules of
// tools/tool_args.h: --help answers, an option is never a folder, a size is a whole number >= 0;
// a refusal names the argument it refuses.
#include "dbase/signals.h"
#include "gendata.h"
#include "tools/tool_args.h"

#include <climits>
#include <cstdio>
#include <exception>
#include <iterator>
#include <optional>

namespace {

// A printf format whose one %s takes the program's name; both the help and the errors print it.
constexpr const char* kUsage =
    "usage: %s DIR [DEVICES SOFTWARE ELEMENTS MOVEMENTS [ASSOCIATIONS INVOICES REPAIRS]]\n";

// Callers print their specific complaint first, so the usage line follows it on stderr, and they
// return the status given here.
int usageError(const char* program) {
    std::fprintf(stderr, kUsage, program);
    return tool_args::kUsageError;
}

} // namespace

int main(int argc, char** argv) {
    dbase::installSignalHandlers();
    // Help counts only as the sole argument. "--help 1 1 1 1" goes on to the option check below
    // and is refused there.
    if (argc == 2 && tool_args::isHelp(argv[1])) {
        std::printf(kUsage, argv[0]);
        std::printf("Creates DIR, a made-up data folder of the given sizes for measuring (by default 100000 "
                    "devices and software, 20000 elements, 1000000 movements).\n");
        return 0;
    }
    // Keeps the checks that follow from reading a missing argv[1].
    if (argc < 2) return usageError(argv[0]);
    if (argv[1][0] == '\0') {
        std::fprintf(stderr, "kelvaro-gendata: DIR is empty\n");
        return usageError(argv[0]);
    }
    if (tool_args::isOption(argv[1])) {
        std::fprintf(stderr,
                     "kelvaro-gendata: unknown option %s (./%s names a folder that starts with a dash)\n",
                     argv[1], argv[1]);
        return usageError(argv[0]);
    }
    // Starts with the defaults, which stand when only DIR is given.
    gendata::Sizes sizes;
    struct Size {
        const char* name;
        int* value;
    };
    // The order is that of the command line, since arguments are matched to entries by position.
    // The number of repair operations has no entry, so it stays 0 here.
    const Size given[] = {
        {"DEVICES", &sizes.devices},     {"SOFTWARE", &sizes.software},         {"ELEMENTS", &sizes.elements},
        {"MOVEMENTS", &sizes.movements}, {"ASSOCIATIONS", &sizes.associations}, {"INVOICES", &sizes.invoices},
        {"REPAIRS", &sizes.repairs}};
    constexpr int kSizes = int(std::size(given));
    // Values are checked before their number, so "adat 1x" is refused for the bad value and not
    // for giving a single size. Arguments beyond the seventh size are left to the check after the
    // loop.
    for (int i = 2; i < argc && i - 2 < kSizes; ++i) {
        const Size& size = given[i - 2];
        // Asked before parsing so that a number too large for an int gets its own message instead
        // of being called no whole number.
        if (tool_args::pastLargestCount(argv[i])) {
            std::fprintf(stderr, "kelvaro-gendata: %s \"%s\" is past the largest allowed, %d\n", size.name,
                         argv[i], INT_MAX);
            return usageError(argv[0]);
        }
        const std::optional<int> n = tool_args::count(argv[i]);
        if (!n) {
            std::fprintf(stderr, "kelvaro-gendata: %s must be a whole number of 0 or more, not \"%s\"\n",
                         size.name, argv[i]);
            return usageError(argv[0]);
        }
        *size.value = *n;
    }
    if (argc > 2 + kSizes) {
        std::fprintf(stderr, "kelvaro-gendata: unexpected argument \"%s\" after REPAIRS\n", argv[2 + kSizes]);
        return usageError(argv[0]);
    }
    // Stands for 0, 4 or 7 sizes. Here argc can only be 3 to 8, so given[argc - 3] is within the
    // table: argc 7 means five sizes, the last being given[4], ASSOCIATIONS.
    if (argc != 2 && argc != 6 && argc != 9) {
        std::fprintf(stderr,
                     "kelvaro-gendata: %d size%s given, the last %s \"%s\": give none, 4 (DEVICES to "
                     "MOVEMENTS) or 7 (DEVICES to REPAIRS)\n",
                     argc - 2, argc == 3 ? "" : "s", given[argc - 3].name, argv[argc - 1]);
        return usageError(argv[0]);
    }
    // A failure while generating ends with status 1, apart from the status for wrong usage.
    try {
        gendata::generateDataFolder(argv[1], sizes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvaro-gendata: %s\n", e.what());
        return 1;
    }
    return 0;
}
