// The million-row data folder the statistics benchmarks share: 1,000,000 devices, software, device
// associations, invoices, repairs and warehouse movements, and 100 elements of 10,000 movements each.
// It is generated at run time, once, and kept between runs (KELVARO_BENCH_DATA names its parent, else
// the system's temporary folder); nothing of it belongs in the repository.
#pragma once

#include "tools/kelvaro-gendata/gendata.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace bench {

inline constexpr int kMillionRows = 1000000;
inline constexpr int kMillionFolderElements = 100;

// The folder, written first when it is not there complete.
inline std::filesystem::path millionFolder() {
    namespace fs = std::filesystem;
    const char* env = std::getenv("KELVARO_BENCH_DATA");
    const fs::path parent =
        env && *env ? fs::path(env) : fs::temp_directory_path() / "kelvaro-statistics-bench";
    const fs::path folder = parent / "million";
    const fs::path marker = parent / "million.complete";
    if (!fs::exists(marker)) {
        fs::remove_all(folder);
        fs::create_directories(parent);
        std::fprintf(stderr, "writing the million-row data folder %s ...\n", folder.c_str());
        gendata::Sizes sizes;
        sizes.devices = sizes.software = sizes.movements = kMillionRows;
        sizes.elements = kMillionFolderElements;
        sizes.associations = sizes.invoices = sizes.repairs = kMillionRows;
        gendata::generateDataFolder(folder, sizes);
        std::ofstream(marker) << "complete\n";
    }
    return folder;
}

} // namespace bench
