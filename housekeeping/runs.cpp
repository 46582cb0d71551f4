#include "housekeeping/runs.h"

#include "dbase/account_names.h"
#include "dbase/error.h"
#include "dbase/journal.h"
#include "housekeeping/backup_set.h"
#include "store/data_module.h"
#include "ui/error_handler.h"
#include "ui/error_text.h"
#include "ui/services.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace housekeeping {

namespace {

QString q(const char* s) {
    return QString::fromUtf8(s);
}

void error(const QString& message) {
    ui::services().inform(message, q(text::ErrorCaption));
}

qint64 fileSize(const QString& path) {
    QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

// Exclusive use of the set's files; false (the engine's message shown) when another holder refuses.
std::unique_ptr<ExclusiveFiles> holdExclusively(store::TDataModule2& dm) {
    try {
        dm.database().journal().finishPending();
        return std::make_unique<ExclusiveFiles>(dm);
    } catch (const dbase::Error& e) {
        QString message = QStringLiteral("Hiba: %1 !!!").arg(QString::fromLatin1(e.name()));
        // An entry that is no file of the set is named, so the user can look at it and remove it.
        if (e.code() == dbase::ErrorCode::NotPlainFile)
            message += u'\n' + ui::engineErrorSentence(e.name(), QDir::toNativeSeparators(ui::engineErrorPath(e)));
        error(message);
        return nullptr;
    }
}

// Why this account may only read `file`, in the user's words: a read-only disk, another account's
// file (named) or its own write-protected one, with the file's rights ("rw-r--r--").
QString readOnlyReason(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    if (::access(file.c_str(), W_OK) != 0 && errno == EROFS)
        return q("A fájl csak olvasható lemezen vagy megosztáson van.");
    QString rights;
    for (const mode_t bit : {S_IRUSR, S_IWUSR, S_IXUSR, S_IRGRP, S_IWGRP, S_IXGRP, S_IROTH, S_IWOTH, S_IXOTH})
        rights += (st.st_mode & bit) ? QLatin1Char("rwx"[rights.size() % 3]) : QLatin1Char('-');
    if (st.st_uid != ::geteuid())
        return q("Más felhasználó (%1) fájlja, Ön csak olvashatja (jogai: %2).")
            .arg(QString::fromStdString(dbase::accountName(st.st_uid)), rights);
    return q("Az Ön fájlja, de írásvédett (jogai: %1).").arg(rights);
}

// Whether the restore was refused reading the archive `archive` itself, or reaching its folder: the
// first thing it does, so nothing was replaced.
bool archiveUnread(const dbase::Error& e, const std::filesystem::path& archive) {
    if (e.code() != dbase::ErrorCode::ReadErr) return false;
    const std::filesystem::path named = e.path();
    const std::filesystem::path folder = archive.has_parent_path() ? archive.parent_path() : ".";
    return e.unreachableFolder() ? named == folder : named == archive;
}

} // namespace

QString trimmedPassword(const QString& typed) {
    qsizetype b = 0, e = typed.size();
    auto blank = [](QChar c) { return c.unicode() <= 0x20; };
    while (b < e && blank(typed[b]))
        ++b;
    while (e > b && blank(typed[e - 1]))
        --e;
    return typed.mid(b, e - b);
}

RunResult runBackup(store::TDataModule2& dm, const QString& archive, bool protect, const QString& password,
                    const QString& confirmation, const RunHooks& hooks) {
    const std::filesystem::path target = archive.toStdString();
    if (isProgramFile(dm, target)) {
        error(q(text::OwnFile));
        return {};
    }
    ClosedDataTables closed(dm);
    QString pw;
    if (protect) {
        if (trimmedPassword(password).isEmpty() || trimmedPassword(confirmation).isEmpty()) {
            error(q(text::PasswordMissing));
            return {};
        }
        if (password != confirmation) {
            error(q(text::PasswordMismatch));
            return {};
        }
        pw = trimmedPassword(password);
    }
    auto hold = holdExclusively(dm);
    if (!hold) return {};

    RunResult r;
    try {
        // The very files the run holds and locks are read, not whatever their names meet meanwhile.
        const auto& files = hold->files();
        writeArchive(target, files, pw.toStdString(), hooks.progress);
        r.count = static_cast<int>(files.size());
    } catch (const ArchiveError& e) {
        QString message = q(text::ZipFailed);
        if (!e.file().empty())
            message += u'\n' + q(text::BadFile) + QDir::toNativeSeparators(QString::fromStdString(e.file().string()));
        error(message);
        r.count = 0;
    } catch (const std::exception&) {
        error(q(text::ZipFailed));
        r.count = 0;
    }
    hold.reset();
    pw.fill(QChar(0));
    r.finished = true;
    if (hooks.reachedEnd) hooks.reachedEnd();
    const QString result = QString::number(r.count) + q(" állomány tömörítve !");
    ui::services().inform(result, q(text::DoneCaption));
    appendLogRow(dm,
                 {q(text::BackupOperation), archive, r.count > 0 ? fileSize(archive) : 0, protect, result});
    closed.reopen();
    return r;
}

RunResult runRestore(store::TDataModule2& dm, const QString& archive, bool protect, const QString& password,
                     const RunHooks& hooks) {
    ClosedDataTables closed(dm);
    auto hold = holdExclusively(dm);
    if (!hold) return {};

    std::string pw = protect ? trimmedPassword(password).toStdString() : std::string();
    // An error raised here (nothing replaced) goes to the error handler after the tables are open
    // again. Once the journal of renames is durable the restore is done: what the disk still owes is
    // the engine's warning (its commit notice), and the restore is logged as done.
    // The run's hold is handed over: the restore holds the files it replaces through it. Refused, it
    // replaced nothing: the bars go back to the start, so none reads as done.
    RestoreResult restored;
    try {
        restored = restoreArchive(dm.database(), archive.toStdString(), restoreTables(), pw, hooks.progress,
                                  hold->files());
    } catch (const dbase::Error& e) {
        std::fill(pw.begin(), pw.end(), '\0');
        hold.reset();
        if (hooks.backToStart) hooks.backToStart();
        const bool readOnly = e.code() == dbase::ErrorCode::TableReadOnly;
        if (!readOnly && !archiveUnread(e, archive.toStdString())) throw;
        closed.reopen();
        QString said = ui::exceptionText(e); // its sentence, then the engine's name on a line
        // A file it may only read, so it cannot hold it alone: said with whose it is and its rights.
        if (readOnly) {
            const qsizetype code = said.lastIndexOf(QStringLiteral("\n("));
            said.insert(code < 0 ? said.size() : code,
                        u'\n' + readOnlyReason(ui::engineErrorPath(e).toStdString()));
        }
        error(q(text::NothingRestored) + u'\n' + said);
        return {};
    }
    std::fill(pw.begin(), pw.end(), '\0');
    hold.reset();
    switch (restored.status) {
    case RestoreStatus::NotAnArchive:
        error(q(text::NoEntries));
        return {};
    case RestoreStatus::WrongPassword:
        error(q(text::WrongPassword));
        break;
    case RestoreStatus::Refused: {
        QString message = q(text::Refused);
        if (!restored.badEntry.empty())
            message += "\n" + q(text::BadEntry) + QString::fromStdString(restored.badEntry);
        error(message);
        break;
    }
    case RestoreStatus::Restored:
        break;
    }
    RunResult r;
    r.finished = true;
    r.count = restored.status == RestoreStatus::Restored ? restored.count : 0;
    if (hooks.reachedEnd) hooks.reachedEnd();
    const QString result = q("Visszaállítva ") + QString::number(r.count) + q(" állomány !");
    ui::services().inform(result, q(text::DoneCaption));
    appendLogRow(dm, {q(text::RestoreOperation), archive, fileSize(archive), protect, result});
    closed.reopen();
    return r;
}

} // namespace housekeeping
