// kelvaro-initdata DIR: creates a new data folder with the shipped data set (reference data
// filled, every register empty). DIR must not exist or must not hold any of the data files.
#include "dbase/signals.h"
#include "store/data_folder.h"

#include <cstdio>
#include <exception>
#include <string_view>

int main(int argc, char** argv) {
    dbase::installSignalHandlers();
    const std::string_view arg = argc == 2 ? argv[1] : "";
    if (arg == "--help" || arg == "-h") {
        std::printf("usage: %s DIR\nCreates a new data folder DIR with the shipped data set.\n", argv[0]);
        return 0;
    }
    // An option is never taken for a folder's name: "./-x" names a folder that starts with a dash.
    if (argc != 2 || arg.empty() || arg.front() == '-') {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    try {
        store::createShippedDataSet(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvaro-initdata: %s\n", e.what());
        return 1;
    }
    return 0;
}
