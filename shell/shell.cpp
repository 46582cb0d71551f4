/*
 * Joins the shell's own parts to a run and takes its commands back at the end. createShellForms
 * puts the about box into the host, to be made later, and registers the delete-all, diary, help
 * and update actions under their ids. removeShellCommands unregisters by the same ids, so the two
 * sides have to name the same set.
 */
#include "shell/shell.h"

#include "shell/about_box.h"
#include "shell/commands.h"
#include "shell/delete_all.h"
#include "shell/diary_queries.h"
#include "shell/help_update.h"
#include "shell/main_window.h"
#include "store/data_module.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/services.h"

namespace shell {

namespace {

void registerDeleteAll() {
    // The action captures def by reference, so the elements that deleteAllMembers() yields must
    // live as long as the action is registered.
    for (const DeleteAllDef& def : deleteAllMembers()) {
        // Run at the time of the command: the data module, window and services of that moment.
        registerAction(QString::fromLatin1(def.action), [&def] {
            ui::Services& services = ui::services();
            store::TDataModule2* dm = store::currentDataModule();
            if (!dm) {
                services.message(QStringLiteral("Üres a %1 adattábla !!!").arg(QString::fromUtf8(def.word)),
                                 QStringLiteral("Figyelem:"));
                return;
            }
            runDeleteAll(def, *dm, services, [](const QString& text) {
                // The window is asked for at each text; while none exists the text is dropped.
                if (TForm1* window = Form1()) window->hints().setText(text);
            });
        });
    }
}

} // namespace

void createShellForms(ui::FormHost& host) {
    host.createLater<TForm198>(QString::fromLatin1(AboutBoxForm));
    registerDeleteAll();
    registerDiaryQueries();
    registerHelpAndUpdate();
}

// Also runs when opening the tables failed before createShellForms was reached, so it can meet ids
// that were never registered.
void removeShellCommands() {
    for (const DeleteAllDef& def : deleteAllMembers())
        unregisterAction(QString::fromLatin1(def.action));
    // Listed by hand: a new diary, help or update action needs its id here too, or it stays
    // registered after the run.
    for (const char* id : {action::DiaryToday, action::DiaryWeek, action::DiaryMonth, action::DiaryYear,
                           action::DiaryOverdue, action::Help, action::Update})
        unregisterAction(QString::fromLatin1(id));
}

} // namespace shell
