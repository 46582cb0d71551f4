// The data folder: where it is, what a new one holds, and the start-up check that a folder is whole.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ui {
class Services;
}

namespace store {

// KELVARO_DATA when set and not empty, else $XDG_DATA_HOME/kelvaro, else (XDG_DATA_HOME unset, empty or
// not an absolute path) ~/.local/share/kelvaro. Where ~/.local/share/kelvaro holds tables of a data set
// and $XDG_DATA_HOME/kelvaro none, the former stays the data folder; nothing is moved.
std::filesystem::path dataFolderPath();

// The catalogue's file names that the folder does not hold (names compared case-insensitively),
// in catalogue order. All of them when the folder does not exist.
std::vector<std::string> missingDataFiles(const std::filesystem::path& folder);

// Writes every table of the catalogue into `folder` (created when missing): the read-only postal
// code, country and name-day tables filled from the data built into the program, all others
// empty. Raises dbase::Error or std::runtime_error; refuses a folder that holds any of the files.
void createShippedDataSet(const std::filesystem::path& folder);

// Start-up check. A folder that does not exist or is empty is created with the shipped data set;
// a folder with all files is used as it is. A first start that stopped part way is finished, or
// cleaned up and run again. A folder lacking some files (or one holding other things but none of
// the tables) gets one message listing the missing files (and the leftovers of a first start that
// could not be finished), and nothing is written; a folder that cannot be read is reported as such, and
// so is a folder in which this account may make no file (or the commit lock it may not write): the
// message names the folder or file and the missing right. Tables it may only read are no obstacle.
// False when the program must stop (after the message). A failure no step foresees (an engine error
// opening the folder's database, a lack of memory) is raised for the caller to report.
bool prepareDataFolder(const std::filesystem::path& folder, ui::Services& services);

} // namespace store
