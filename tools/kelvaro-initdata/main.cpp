// kelvaro-initdata DIR: creates a new data folder with the shipped data set (reference data
// filled, every register empty). DIR must not exist or must not hold any of the data files.
#include "dbase/signals.h"
#include "store/data_folder.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    dbase::installSignalHandlers();
    if (argc != 2) {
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
