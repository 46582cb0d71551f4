// The commands of the main window: one table holds every menu item (the statistics menu included) and
// every tool button, with what each opens and the register its empty-table guard counts. The main
// window builds its menu and tool bar from it; nothing else describes them.
#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace ui {
class Services;
}

namespace store {
class TDataModule2;
}

namespace shell {

enum class CommandPlace { Menu, ToolBar };

enum class CommandKind {
    Submenu,   // a menu that holds items
    Separator, // a line in a menu, a gap on the tool bar
    Form,      // shows a form modally
    Report,    // opens a report's preview
    Special,   // runs an action of the program (shut-down, printer set-up, ...)
    None,      // an item without a command
};

struct Command {
    CommandPlace place = CommandPlace::Menu;
    int level = 0; // depth in the menu, 0 for a top-level menu; 0 on the tool bar
    CommandKind kind = CommandKind::None;
    QString caption;
    QString name;   // object name of the menu item or tool button (also of a submenu and a separator)
    QString hint;   // a menu item's one-part hint; a tool button's "short|long"
    QString target; // form or report instance name ("Form3", "QuickReport111") or the action (below)
    QString guard;  // the register word of the empty-table guard; empty when the command has none
    bool allMovements = false; // the guard counts every warehouse movement, not the current element's

    // The handler that runs the command: its name followed by "Click"; empty when it runs nothing.
    QString handler() const;
    bool runsSomething() const {
        return kind == CommandKind::Form || kind == CommandKind::Report || kind == CommandKind::Special;
    }
};

// Every menu item in tree order, then every tool button from left to right.
const std::vector<Command>& commands();
// The command whose handler ("HWeszkztpus1Click") or object name is given; nullptr when none.
const Command* findCommand(const QString& handlerOrName);

// The name a menu item gets from its caption: the letters and digits of the caption without the
// accented ones, a leading "T" dropped, and the smallest number from 1 that no name in `taken` has.
QString menuItemName(const QString& caption, const std::vector<QString>& taken);

// The actions of the special commands. The main window runs the shut-down and the printer set-up
// itself; every other action is registered by the code that carries it out, and its commands stay
// disabled until then.
namespace action {
inline constexpr char ShutDown[] = "ShutDown";
inline constexpr char PrinterSetup[] = "PrinterSetup";
inline constexpr char Help[] = "Help";
inline constexpr char Update[] = "Update";
inline constexpr char DiaryToday[] = "DiaryToday";
inline constexpr char DiaryWeek[] = "DiaryWeek";
inline constexpr char DiaryMonth[] = "DiaryMonth";
inline constexpr char DiaryYear[] = "DiaryYear";
inline constexpr char DiaryOverdue[] = "DiaryOverdue";
inline constexpr char DeleteAllManufacturers[] = "DeleteAllManufacturers";
inline constexpr char DeleteAllUsers[] = "DeleteAllUsers";
inline constexpr char DeleteAllDevices[] = "DeleteAllDevices";
inline constexpr char DeleteAllElements[] = "DeleteAllElements";
inline constexpr char DeleteAllSoftware[] = "DeleteAllSoftware";
inline constexpr char DeleteAllInvoices[] = "DeleteAllInvoices";
inline constexpr char DeleteAllRepairs[] = "DeleteAllRepairs";
inline constexpr char DeleteAllAddresses[] = "DeleteAllAddresses";
} // namespace action

void registerAction(const QString& id, std::function<void()> run);
void unregisterAction(const QString& id);
bool hasAction(const QString& id);
// Runs a registered action; false when none is registered under the id.
bool runAction(const QString& id);

// --- Empty-table guard

// A register the guard can count: its word in the message "Üres a <word> adattábla !!!", its table
// component and file.
struct GuardRegister {
    const char* word;
    const char* table;
    const char* file;
};
// nullptr for an unknown word.
const GuardRegister* findGuardRegister(const QString& word);

// The record count the guard decides on: the register's table as it stands, through its filter and
// range. With `allMovements` the warehouse movement table's master link is cut for the count and put
// back exactly as it was found (master, fields, current record). 0 when the engine cannot count.
long long guardCount(store::TDataModule2& dataModule, const QString& word, bool allMovements);

// True when the register holds records; otherwise shows "Üres a <word> adattábla !!!" with the caption
// "Figyelem:" and gives false. Without a data module every register counts as empty.
bool passesGuard(store::TDataModule2* dataModule, const QString& word, bool allMovements,
                 ui::Services& services);

} // namespace shell
