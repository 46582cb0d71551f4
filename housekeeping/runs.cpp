#include "housekeeping/runs.h"

#include "dbase/error.h"
#include "dbase/journal.h"
#include "housekeeping/backup_set.h"
#include "store/data_module.h"
#include "ui/error_handler.h"
#include "ui/services.h"

#include <QDir>
#include <QFileInfo>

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
    // The run's hold is handed over: the restore holds the files it replaces through it.
    const RestoreResult restored = restoreArchive(dm.database(), archive.toStdString(), restoreTables(), pw,
                                                  hooks.progress, hold->files());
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
