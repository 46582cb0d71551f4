// The eight "Összes adat törlése" commands of the main menu: each removes every record of one register
// for good, with its detail tables, after a question that states how many records there are. A
// command is data (DeleteAllDef); one function runs them all.
//
// The register's tables are emptied as one step of the engine (Table::emptyTables): another program
// holding any of them refuses the whole command, so a register is never left half emptied. The counts
// are of every record in the files, whatever filter or master link the tables have: they are what the
// command removes.
#pragma once

#include <QString>

#include <functional>
#include <span>
#include <vector>

namespace ui {
class Services;
}

namespace store {
class TDataModule2;
}

namespace shell {

struct DeleteAllDef {
    const char* action;              // the command's action id (shell::action::DeleteAll...)
    const char* status;              // written into the first status panel while it runs; nullptr: none
    const char* word;                // the register in the messages ("hardver eszköz")
    const char* counted;             // the table whose records are counted
    const char* itemsCounted;        // a second table counted in the question (invoice items); or nullptr
    std::vector<const char*> tables; // emptied together
    const char* counter;             // serial counter set back to 0; nullptr: none
    std::vector<const char*> counterUsers; // tables that still name old serials: the counter stays
                                           // while any of them holds a record
    bool busy;                             // the wait cursor while the tables are emptied
};

std::span<const DeleteAllDef> deleteAllMembers();

// "A hardver eszköz adattáblában 3 rekord van.  Biztosan törli az összes adatot ?" and its caption
// "Hardver eszköz adattábla adatainak törlése:"; the invoices have their own texts.
QString deleteAllQuestion(const DeleteAllDef& def, long long count, long long items);
QString deleteAllQuestionCaption(const DeleteAllDef& def);
QString deleteAllClosingText(const DeleteAllDef& def);
QString deleteAllClosingCaption(const DeleteAllDef& def);

// Runs a command: an empty register is reported and left alone; on Yes every table of the command is
// emptied, the serial counter set back where no record still names an old serial, and the closing
// message shown. True when the tables were emptied. An engine error (another program holding a file)
// is raised with nothing emptied and no counter touched. `status` receives the status text and, at
// the end on every path, an empty text.
bool runDeleteAll(const DeleteAllDef& def, store::TDataModule2& dataModule, ui::Services& services,
                  const std::function<void(const QString&)>& status = {});

} // namespace shell
