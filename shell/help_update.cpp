#include "shell/help_update.h"

#include "shell/commands.h"
#include "shell/main_window.h"
#include "shell/version.h"
#include "store/config.h"
#include "store/data_module.h"
#include "ui/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <stdexcept>

namespace shell {

namespace {

char uuChar(unsigned v) {
    v &= 0x3F;
    return v == 0 ? '`' : static_cast<char>(32 + v);
}

QByteArray labelled(const char* label, const QByteArray& value) {
    return QByteArray(label).leftJustified(16, ' ') + ": " + value;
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

QString findManual(const QString& executableDir, const QString& programDir) {
    for (const QString& dir : {executableDir, programDir}) {
        if (dir.isEmpty()) continue;
        const QFileInfo manual(QDir(dir), QString::fromUtf8(ManualFileName));
        if (manual.isFile()) return manual.absoluteFilePath();
    }
    return {};
}

void openManual(ui::Services& services, const QString& executableDir, const QString& programDir) {
    const QString manual = findManual(executableDir, programDir);
    if (!manual.isEmpty() && services.openUrl(QUrl::fromLocalFile(manual))) return;
    services.message(
        QStringLiteral("Leírás.pdf állomány nem található vagy nincs telepítve Acrobat olvasó program !!!"),
        QStringLiteral("Hiba történt:"));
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
    // Written beside and renamed over any earlier file: never extended, never half written.
    QSaveFile file(info);
    const QByteArray bytes = updateInfoFile(ownFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(
            QStringLiteral("Az %1 állomány nem írható: %2").arg(info, file.errorString()).toStdString());
    if (updaterPath.isEmpty() || !services.startProgram(updaterPath, {info})) {
        services.message(QStringLiteral("A frissítő program nem indítható el !!!"),
                         QStringLiteral("Hiba történt:"));
        return UpdateResult::NotStarted;
    }
    return UpdateResult::Started;
}

void registerHelpAndUpdate() {
    registerAction(QString::fromLatin1(action::Help), [] {
        const TForm1* window = Form1();
        openManual(ui::services(), QCoreApplication::applicationDirPath(),
                   window ? window->ProgramDir : QString());
    });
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
