// Help and update: the two commands that hand work to programs outside this one. Help opens the
// manual "Leírás.pdf" from the installation's share folder or from beside the program with the
// desktop's viewer; update writes the update information file "update.nfo" into the program directory
// (the data folder, through the folder's one file layer) and starts the updater "kelvaro-update",
// which then replaces the program, so a started updater ends this run.
//
// The updater is looked up beside the program's own executable only and started without a shell,
// with the full path of update.nfo as its one argument; nothing here changes the current directory.
// The file's twelve lines are each one uuencoded text line ("`" for zero), so the encoder is a pure
// function tested against a standard decoder.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace ui {
class Services;
}

namespace dbase {
class Table;
}

namespace shell {

// The settings the update server expects (recorded in docs/architecture.md).
inline constexpr char UpdateProgramType[] = "DESKTOP";
inline constexpr char UpdateServerFile[] = "100KLV-UPD"; // three digits, three letters, '-', three letters
inline constexpr char UpdateFileName[] = "update.nfo";
inline constexpr char UpdaterProgram[] = "kelvaro-update";
inline constexpr char ManualFileName[] = "Leírás.pdf";
// Where an installation keeps what the program reads, relative to the executable's folder.
inline constexpr char InstalledShareDir[] = "../share/kelvaro";

// One uuencoded line of a text of 0 to 63 bytes: its length character, then four characters for each
// three bytes (the last group filled with zero bytes), zero written as "`"; 1 + 4 * ceil(n / 3) bytes.
QByteArray uuLine(QByteArrayView text);

// The twelve text lines of update.nfo before encoding; `ownFileName` is the program's executable name.
QList<QByteArray> updateInfoLines(const QString& ownFileName);
// The whole file: each line encoded and followed by CR LF, nothing after the last.
QByteArray updateInfoFile(const QString& ownFileName);

// The manual: in the share folder of an installation (`InstalledShareDir` from the executable's
// folder, bin/), else beside the executable (a build folder, where the build makes it); empty when it
// is in neither. Never the data folder: another account of the group may write there.
QString findManual(const QString& executableDir);

// Help: opens the manual with the desktop's opener and returns while it works; a missing manual, or an
// opener that ends without a viewer, shows the message under "Hiba történt:", which names the manual's
// path (no viewer, told from the event loop when the opener ends) or the places it is looked for
// (missing, at once). `services` must outlive the opener's end.
void openManual(ui::Services& services, const QString& executableDir);

enum class UpdateResult { NoProgramDir, NotStarted, Started };

// Update: needs the configuration entry "PRDIR" (else its message, nothing written); writes
// update.nfo into `programDir`, replacing whatever is at its name whole (a link there is replaced, never
// followed; a write error is raised with a text naming the file and why, in the words
// ui::exceptionText gives, and no updater is started); starts the updater
// at `updaterPath` with the file's full path.
// An updater that cannot be started is reported and the program goes on; Started means the caller
// ends the program, without a question.
UpdateResult runUpdate(dbase::Table& config, ui::Services& services, const QString& programDir,
                       const QString& updaterPath, const QString& ownFileName);

// Registers the help and update commands (the menu items and the tool button).
void registerHelpAndUpdate();

} // namespace shell
