// A large made-up data folder for measuring: the shipped data set with its registers filled with
// plausible, repeatable records (the same sizes give the same files).
#pragma once

#include <filesystem>

namespace gendata {

struct Sizes {
    int devices = 100000;
    int software = 100000;
    int elements = 20000;
    int movements = 1000000;  // warehouse movement items, spread evenly over the elements
    int associations = 0;     // device associations of the software, spread over software and devices
    int invoices = 0;         // purchase invoices
    int repairs = 0;          // repair and maintenance records of the devices
    int repairOperations = 0; // operations of the repairs, spread evenly over them
};

// Creates `folder` with the shipped data set, fills the reference tables with a few names each and
// the registers with `sizes` records, and sets the serial counters to the numbers used. Raises
// dbase::Error or std::runtime_error (also when the folder already holds data files).
void generateDataFolder(const std::filesystem::path& folder, const Sizes& sizes = {});

} // namespace gendata
