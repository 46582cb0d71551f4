// kelvaro-initdata DIR: creates a new data folder with the shipped data set (reference data
// filled, every register empty). DIR must not exist or must not hold any of the data files.
#include "dbase/signals.h"
#include "store/data_folder.h"
#include "tools/tool_args.h"

#include <cstdio>
#include <exception>
#include <string_view>

int main(int argc, char** argv) {
    dbase::installSignalHandlers();
    const std::string_view arg = argc == 2 ? argv[1] : "";
    if (tool_args::isHelp(arg)) {
        std::printf("usage: %s DIR\nCreates a new data folder DIR with the shipped data set.\n", argv[0]);
        return 0;
    }
    if (argc != 2 || arg.empty() || tool_args::isOption(arg)) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return tool_args::kUsageError;
    }
    try {
        store::createShippedDataSet(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvaro-initdata: %s\n", e.what());
        return 1;
    }
    return 0;
}
