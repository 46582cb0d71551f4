// The address directory's own command of the main menu: Információ / Címtár / Karbantartás /
// "Összes adat törlése" empties Cimtar.DBF for good after a question that states how many entries
// there are. The directory's forms are members of the master-data families (record_members,
// rename_delete_members, browse_members, filter_builder_members, search_dialog_members,
// grid_editor_members, reports).
//
// The command is described by data, in the shape every register's delete-all command shares, so
// that the other registers' members can be run by the same function.
#pragma once

#include <QString>

#include <string>
#include <vector>

namespace app {
class TDataModule2;
}

namespace ui {
class FormHost;
class Services;
} // namespace ui

namespace masterdata {

struct DeleteAllCommand {
    // The register's word of the empty-table guard ("címtár"): its table is the one counted,
    // through its current filter, and the word stands in the messages.
    QString word;
    std::vector<std::string> tables; // emptied in this order
    QString questionCaption;         // "Címtár adattábla adatainak törlése:"
    QString closingCaption;          // "Címtár adatbázis adatainak törlése:"
};

// The directory's member.
DeleteAllCommand directoryDeleteAll();

// The question: "A címtár adattáblában 3 rekord van.  Biztosan törli az összes adatot ?".
QString deleteAllQuestion(const DeleteAllCommand& command, long long count);

// Runs the command: an empty register (through its filter) is reported and left alone; otherwise
// the question, and on Yes every table of the command is emptied for good (records, index entries,
// memo data) and the closing message "Összes rekord törölve !!!" is shown. True when the tables
// were emptied. An engine error while emptying a table is raised after the table is open and
// shared again; the tables before it stay emptied, those after it untouched.
bool runDeleteAll(const DeleteAllCommand& command, app::TDataModule2& dataModule, ui::Services& services);

// Registers the directory's delete-all action with the main window's commands (the menu item is
// enabled by it). Call once the data module exists.
void createDirectoryCommands(ui::FormHost& host);

} // namespace masterdata
