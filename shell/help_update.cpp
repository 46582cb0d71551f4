#include "shell/help_update.h"

#include "shell/commands.h"
#include "shell/main_window.h"
#include "shell/version.h"
#include "store/config.h"
#include "store/data_module.h"
#include "ui/error_text.h"
#include "ui/services.h"

#include "dbase/error.h"
#include "dbase/file_writes.h"
#include "dbase/folder_files.h"
#include "dbase/temp_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace shell {

namespace {

char uuChar(unsigned v) {
    v &= 0x3F;
    return v == 0 ? '`' : static_cast<char>(32 + v);
}

QByteArray labelled(const char* label, const QByteArray& value) {
    return QByteArray(label).leftJustified(16, ' ') + ": " + value;
}

// Writes update.nfo into the folder `dir` as every file of the data folder is written: under a fresh
// name it holds a lock on while it writes (dbase/temp_files.h: so a later update removes what a run
// killed meanwhile left, as an export does), then renamed over whatever is at its name (a link there is
// replaced, never followed), and
// checked to be the file written once it is in place, its folder synced. Never extended, never half
// written; its writes, syncs and names go through dbase::file_writes. Raises
// std::runtime_error with the text the user reads: the file, and why in the words ui::exceptionText
// gives (an engine error as its Hungarian sentence with the engine's name, a system error in the
// system's text).
void writeUpdateInfo(const QString& dir, const QByteArray& bytes) {
    const QString info = QDir(dir).absoluteFilePath(QString::fromLatin1(UpdateFileName));
    auto fail = [&](const QString& why) {
        throw std::runtime_error(QStringLiteral("%1 %2 állomány nem írható: %3")
                                     .arg(ui::article(info, true), info, why)
                                     .toStdString());
    };
    const auto reason = [](int err) {
        return ui::systemErrorText(std::error_code(err, std::generic_category()));
    };
    bool making = true; // a refusal while the file is made is the folder's
    try {
        const dbase::FolderFiles folder = dbase::FolderFiles::open(QFile::encodeName(dir).toStdString());
        // What a run killed while it wrote the file left; this run's file is locked while it is written.
        dbase::temp_files::removeDead(folder.fd(), UpdateFileName);
        const dbase::temp_files::Made made =
            dbase::temp_files::makeLocked(folder.fd(), UpdateFileName, [&folder](const char* name) {
                return folder.makeExact(name, O_WRONLY);
            });
        if (made.fd < 0) folder.refuseMake(made.name, errno);
        making = false;
        // Written and synced through the engine's write layer, as every file of the folder is: a
        // sync that fails is a write that fails.
        int err = dbase::file_writes::writeWhole(made.fd, bytes.constData(), std::size_t(bytes.size()), 0);
        if (!err && dbase::file_writes::sync(made.fd) != 0) err = errno;
        if (!err) err = folder.rename(made.name, UpdateFileName);
        // A name that cannot be looked at for the moment is no other file: that is told as the
        // folder unreachable (the engine's read error), not as a file put in its place.
        bool same = false;
        try {
            same = !err && folder.stillAt(UpdateFileName, made.fd);
        } catch (...) {
            ::close(made.fd);
            throw;
        }
        ::close(made.fd);
        if (err) {
            folder.remove(made.name);
            fail(reason(err));
        }
        if (!same) fail(QStringLiteral("más állomány került a helyére"));
        folder.sync();
    } catch (const dbase::Error& e) {
        const std::filesystem::path named = QFile::encodeName(info).toStdString();
        fail(making ? ui::newFileErrorText(e, named) : ui::exceptionText(e, named));
    }
}

} // namespace

QByteArray uuLine(QByteArrayView text) {
    const auto n = static_cast<unsigned>(text.size());
    if (n > 63) throw std::invalid_argument("a uuencoded line holds at most 63 bytes");
    QByteArray out;
    out.reserve(1 + 4 * ((n + 2) / 3));
    out += uuChar(n);
    for (unsigned i = 0; i < n; i += 3) {
        const unsigned b1 = static_cast<unsigned char>(text[i]);
        const unsigned b2 = i + 1 < n ? static_cast<unsigned char>(text[i + 1]) : 0;
        const unsigned b3 = i + 2 < n ? static_cast<unsigned char>(text[i + 2]) : 0;
        out += uuChar(b1 >> 2);
        out += uuChar((b1 << 4) | (b2 >> 4));
        out += uuChar((b2 << 2) | (b3 >> 6));
        out += uuChar(b3);
    }
    return out;
}

QList<QByteArray> updateInfoLines(const QString& ownFileName) {
    return {
        labelled("PROGRAM NAME", "Kelvaro"),
        labelled("PROGRAM VERSION", ProgramVersion),
        labelled("PROGRAM TYPE", UpdateProgramType),
        labelled("SERVER DIR", "anon_ftp/updates"),
        labelled("SERVER INF FILE", QByteArray(UpdateServerFile) + ".cfg"),
        labelled("AFTER RUN", ownFileName.toUtf8()),
        labelled("PROXY USING", "0"),
        labelled("PROXY HOST", "Nil"),
        labelled("PROXY USER", "Nil"),
        labelled("PROXY PASSWORD", "Nil"),
        labelled("PROXY PORT", "Nil"),
        labelled("PROXY TYPE", "Nil"),
    };
}

QByteArray updateInfoFile(const QString& ownFileName) {
    QByteArray out;
    for (const QByteArray& line : updateInfoLines(ownFileName))
        out += uuLine(line) + "\r\n";
    return out;
}

namespace {

// Where the manual may be, in the order it is looked for: an installation's share folder, then beside
// the executable. None without the executable's folder.
QList<QFileInfo> manualPlaces(const QString& executableDir) {
    if (executableDir.isEmpty()) return {};
    const QDir exe(executableDir);
    QList<QFileInfo> places;
    for (const QString& folder : {exe.filePath(QString::fromLatin1(InstalledShareDir)), exe.path()})
        places.append(QFileInfo(QDir(folder), QString::fromUtf8(ManualFileName)));
    return places;
}

} // namespace

QString findManual(const QString& executableDir) {
    for (const QFileInfo& manual : manualPlaces(executableDir))
        if (manual.isFile()) return manual.absoluteFilePath();
    return {};
}

namespace {

const char* const NoManualText =
    "Leírás.pdf állomány nem található vagy nincs telepítve Acrobat olvasó program !!!";

// The manual is there but no viewer opened it: the message names where it is.
void sayNoViewer(ui::Services& services, const QString& manual) {
    services.message(QString::fromUtf8(NoManualText) +
                         QStringLiteral("\n\nA leírás helye: %1\nEgy PDF olvasó programmal ez megnyitható.")
                             .arg(QDir::toNativeSeparators(manual)),
                     QStringLiteral("Hiba történt:"));
}

// The manual is nowhere: the message names the places it is looked for.
void sayMissing(ui::Services& services, const QString& executableDir) {
    QString text = QString::fromUtf8(NoManualText);
    QStringList places;
    for (const QFileInfo& place : manualPlaces(executableDir))
        places.append(QDir::toNativeSeparators(place.absoluteFilePath()));
    if (!places.isEmpty())
        text += QStringLiteral("\n\nA leírást a program itt keresi:\n%1").arg(places.join(u'\n'));
    services.message(text, QStringLiteral("Hiba történt:"));
}

} // namespace

void openManual(ui::Services& services, const QString& executableDir) {
    const QString manual = findManual(executableDir);
    if (manual.isEmpty()) return sayMissing(services, executableDir);
    services.openUrl(QUrl::fromLocalFile(manual), [&services, manual] { sayNoViewer(services, manual); });
}

UpdateResult runUpdate(dbase::Table& config, ui::Services& services, const QString& programDir,
                       const QString& updaterPath, const QString& ownFileName) {
    // A failed lookup has shown its own message and counts as a missing entry.
    if (store::lookupConfig(config, store::config_key::ProgramDir) != store::ConfigLookup::Found ||
        programDir.isEmpty()) {
        services.message(QStringLiteral("Program könyvtár nem állítható be !!!"),
                         QStringLiteral("Hiba történt:"));
        return UpdateResult::NoProgramDir;
    }
    const QString info = QDir(programDir).absoluteFilePath(QString::fromLatin1(UpdateFileName));
    writeUpdateInfo(programDir, updateInfoFile(ownFileName));
    if (updaterPath.isEmpty() || !services.startProgram(updaterPath, {info})) {
        services.message(QStringLiteral("A frissítő program nem indítható el !!!"),
                         QStringLiteral("Hiba történt:"));
        return UpdateResult::NotStarted;
    }
    return UpdateResult::Started;
}

void registerHelpAndUpdate() {
    registerAction(QString::fromLatin1(action::Help),
                   [] { openManual(ui::services(), QCoreApplication::applicationDirPath()); });
    registerAction(QString::fromLatin1(action::Update), [] {
        TForm1* window = Form1();
        store::TDataModule2* dm = store::currentDataModule();
        if (!window || !dm) return;
        const QString updater = QDir(QCoreApplication::applicationDirPath())
                                    .absoluteFilePath(QString::fromLatin1(UpdaterProgram));
        const QString ownName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        if (runUpdate(dm->tbl_Config, ui::services(), window->ProgramDir, updater, ownName) ==
            UpdateResult::Started)
            window->terminateProgram();
    });
}

} // namespace shell
