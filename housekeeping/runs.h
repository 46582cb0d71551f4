// The backup and restore runs as the forms start them, without a window: the tables closed for
// the run, the archive work, the messages (through ui::services()) and the backup log row.
#pragma once

#include "housekeeping/archive.h"

#include <QString>

#include <functional>

namespace store {
class TDataModule2;
}

namespace housekeeping {

// Captions and texts the runs show.
namespace text {
inline const char* const ErrorCaption = "Hiba történt:";
inline const char* const DoneCaption = "Eljárás végrehajtása:";
inline const char* const PasswordMissing = "A jelszó és a jelszó megerősítése kötelezően megadandó !!!";
inline const char* const PasswordMismatch = "A jelszó és a megerősítés nem egyezik meg !!!";
inline const char* const ZipFailed = "Hiba lépett fel tömörítés közben !!!";
inline const char* const OwnFile = "A mentés nem írhatja felül a program adatállományait !!!";
inline const char* const NoEntries = "Nincsenek kicsomagolható állományok a tömörítvényben !!!";
inline const char* const WrongPassword = "Nincs megadva, vagy hibás a jelszó !!!";
inline const char* const Refused =
    "A tömörítvény sérült, vagy nem a program mentése: az adatállományok nem változtak !!!";
inline const char* const NothingRestored =
    "Nem történt visszaállítás: egyetlen állomány sem került vissza, az adatkönyvtár változatlan !!!";
inline const char* const BadEntry = "Hibás bejegyzés: ";
inline const char* const BadFile = "Hibás állomány: ";
inline const char* const BackupOperation = "Mentés készítése";
inline const char* const RestoreOperation = "Mentés visszaállítása";
} // namespace text

// A password as the runs take it: spaces and control characters removed at both ends.
QString trimmedPassword(const QString& typed);

// How far a run got: `finished` when it reached its result message (the bars then go to 100).
struct RunResult {
    bool finished = false;
    int count = 0;
};

// What a form follows of a run: the percents, the moment before the result message is shown (the
// bars then go to 100), and a run refused before it changed anything (the bars go back to 0).
struct RunHooks {
    ArchiveProgress progress;
    std::function<void()> reachedEnd;
    std::function<void()> backToStart;
};

// The backup run: `archive` is the name label's text; `protect` the "Védelem" box; `password` and
// `confirmation` the edits as typed.
RunResult runBackup(store::TDataModule2& dm, const QString& archive, bool protect, const QString& password,
                    const QString& confirmation, const RunHooks& hooks = {});

// The restore run over the archive named by the name label's text.
RunResult runRestore(store::TDataModule2& dm, const QString& archive, bool protect, const QString& password,
                     const RunHooks& hooks = {});

} // namespace housekeeping
