#include "ui/error_text.h"

#include "dbase/database.h"
#include "dbase/error.h"

#include <QDir>
#include <QStringList>

#include <cstring>
#include <new>
#include <string>

namespace fs = std::filesystem;

namespace ui {

namespace {

// The engine's errors in the user's words. "%F" stands at the start of a sentence, "%f" inside
// one, each for the file with its article ("A Gyarto.DBF", "az Orsz.dbf"); without a file the
// article of the next word stays.
// A refusal the disk would not let the engine give up on the disk (dbase::Error::leftToNextOpen).
constexpr char kLeftToNextOpen[] = " A változás a mappa következő megnyitásakor még elkészülhet.";

struct EngineMessage {
    const char* name;
    const char* sentence;
};

constexpr EngineMessage kEngineMessages[] = {
    {"DBIERR_NOSUCHTABLE", "%F adattábla nem található."},
    {"DBIERR_UNKNOWNTBLTYPE", "%F fájl nem ismert formátumú adattábla."},
    {"DBIERR_NEEDEXCLACCESS",
     "%F adattáblát most más is használja, ezért nem nyitható meg kizárólagosan. Zárja be a program többi "
     "példányát, és próbálja újra."},
    {"DBIERR_LOCKED", "%F adattábla rekordját most egy másik felhasználó használja. Próbálja újra később."},
    {"DBIERR_FILELOCKED", "%F adattáblát most egy másik felhasználó használja. Próbálja újra később."},
    {"DBIERR_OPTRECLOCKED",
     "%F adattábla rekordját közben egy másik felhasználó megváltoztatta, ezért a módosítás nem tárolható. "
     "Nézze meg a rekordot újra, és ismételje meg a módosítást."},
    {"DBIERR_READERR", "%F fájl nem olvasható."},
    {"DBIERR_WRITEERR", "%F fájlba nem sikerült írni (megtelt a lemez, vagy nincs írási jog)."},
    {"DBIERR_TABLEREADONLY", "%F adattábla csak olvasható, nem módosítható."},
    {"DBIERR_READONLYDIR", "%F könyvtárban vagy fájlban nincs írási joga, ezért a program nem tud oda írni."},
    {"DBIERR_NOTPLAINFILE",
     "%F nem közönséges állomány vagy könyvtár, hanem hivatkozás (link) vagy más különleges bejegyzés, ezért "
     "a "
     "program nem nyitja meg és nem ír rajta keresztül. Valaki az adatkönyvtár egy nevére tette: nézze meg, "
     "és távolítsa el."},
    {"DBIERR_TABLEMOVED",
     "%F adattáblát közben egy másik felhasználó vagy program kicserélte (tömörítette, kiürítette vagy "
     "visszaállította), ezért a módosítás nem került tárolásra. A program újra megnyitotta az adattáblát: "
     "nézze meg az adatokat, és ismételje meg a mentést."},
    {"DBIERR_HEADERCORRUPT", "%F adattábla sérült: a fejléce nem egyezik a tartalmával."},
    {"DBIERR_MEMOCORRUPT", "%F adattábla megjegyzésfájlja sérült vagy hiányzik."},
    {"DBIERR_JOURNALCORRUPT", "%F naplófájl sérült: a félbeszakadt művelet nem állítható helyre."},
    {"DBIERR_NOSUCHINDEX", "%F adattáblának nincs ilyen indexe."},
    {"DBIERR_INVALIDFIELDNAME", "%F adattáblának nincs ilyen mezője."},
    {"DBIERR_NOCURRREC", "%F adattáblában nincs aktuális rekord."},
    {"DBIERR_NOTINEDITMODE", "%F adattábla nincs szerkesztés alatt."},
    {"DBIERR_INVALIDRECNO", "%F adattáblában nincs ilyen sorszámú rekord."},
    {"DBIERR_NUMOVERFLOW", "A megadott szám nem fér el %f adattábla mezőjében."},
    {"DBIERR_INVALIDFILTER", "Hibás a szűrési feltétel."},
    {"DBIERR_QRYSYNTERR", "Hibás a lekérdezés."},
    {"DBIERR_INVALIDHNDL", "%F adattábla nincs megnyitva."},
    {"DBIERR_INVALIDPARAM", "A művelet nem hajtható végre %f adattáblán."},
    {"DBIERR_SAVECUT",
     "%F adattáblán egy mentés félbeszakadt. Nyissa meg az adatkönyvtárat írási joggal, a program így "
     "befejezi a mentést."},
};

constexpr const char* kUnknownEngineError = "Adatbázis-hiba történt %f adattábla kezelése közben.";

// A folder the engine could not reach (dbase::raiseUnreachableFolder): one the account may not pass
// through for the moment (its rights, or a folder's above it, were changed), or one a disk or a network
// file system reports an error for. "%R" is the system's words for the error the engine met. Nothing was
// done in it.
constexpr const char* kUnreachableFolder =
    "%F könyvtár most nem érhető el%R. A program a műveletet nem hajtotta végre; ha a könyvtár újra "
    "elérhető, ismételje meg.";

// A new file the folder's rights kept out (DBIERR_READONLYDIR where the program made a file).
constexpr const char* kNoNewFile =
    "%F könyvtárban nincs joga új fájlt létrehozni, ezért a program nem tud oda írni.";

} // namespace

// "az" before a vowel sound, "a" otherwise.
QString article(const QString& word, bool capital) {
    static const QString vowels = QStringLiteral("aáeéiíoóöőuúüű15");
    const bool az = !word.isEmpty() && vowels.contains(word.front().toLower());
    return capital ? (az ? QStringLiteral("Az") : QStringLiteral("A"))
                   : (az ? QStringLiteral("az") : QStringLiteral("a"));
}

namespace {

QString fillSentence(QString s, const QString& file) {
    for (const QString& token : {QStringLiteral("%F"), QStringLiteral("%f")}) {
        const int at = s.indexOf(token);
        if (at < 0) continue;
        const bool capital = token == QStringLiteral("%F");
        QString replacement;
        if (!file.isEmpty()) {
            replacement = article(file, capital) + u' ' + file;
        } else {
            const QString next = s.mid(at + token.size()).trimmed();
            replacement = article(next, capital);
        }
        s.replace(at, token.size(), replacement);
    }
    return s;
}

// A save cut half way that this account may not finish or show: the table, and the journal and
// the account that owns it.
QString saveCutText(const dbase::SaveCutError& cut) {
    const QString table = QString::fromStdString(cut.table());
    const QString journal = QString::fromStdString(cut.journal());
    const QString owner = QString::fromStdString(cut.owner());
    switch (cut.why()) {
    case dbase::SaveCutError::Why::NoRight:
        return QStringLiteral(
                   "%1 %2 adattáblán %3 %4 felhasználó egyik mentése félbeszakadt. A mentés naplóját "
                   "(%5) Ön nem olvashatja vagy nem fejezheti be, ezért amíg %3 %4 felhasználó újra "
                   "el nem indítja a programot ezen az adatkönyvtáron, az adattábla nem "
                   "használható: így a mentés befejezése sem írhat felül újabb adatot.")
            .arg(article(table, true), table, article(owner, false), owner, journal);
    case dbase::SaveCutError::Why::Foreign:
        return QStringLiteral(
                   "%1 %2 naplófájl (tulajdonosa: %3) nem ennek az adatkönyvtárnak az adattábláira "
                   "hivatkozik, ezért a program nem hajtja végre és nem is törli. Amíg ott van, %4 "
                   "%5 adattábla nem módosítható. Nézze meg a fájlt, és ha nem a programé, "
                   "távolítsa el!")
            .arg(article(journal, true), journal, owner, article(table, false), table);
    case dbase::SaveCutError::Why::NotRead:
        // When it is read: a start's look at the journals reads at most 256 MB, and a writer's drops
        // the torn ones and finishes the whole ones it read, so the next start gets further.
        return QStringLiteral(
                   "A program most nem olvasta be %1 %2 naplófájlt (tulajdonosa: %3): %4. Egy félbeszakadt "
                   "mentés befejezése lehet benne, ezért meg kell maradnia. %5 Addig %6 %7 adattábla nem "
                   "módosítható, és nem is olvasható.")
            .arg(article(journal, false), journal, owner,
                 cut.sizeUnknown()
                     ? QStringLiteral("a mérete nem kérdezhető le")
                     : QStringLiteral("az adatkönyvtár naplófájljai együtt nagyobbak annál, amennyit "
                                      "egyszerre beolvas (256 MB)"),
                 cut.sizeUnknown()
                     ? QStringLiteral("A program akkor olvassa be, amikor egy későbbi indításkor a "
                                      "mérete már lekérdezhető.")
                     : QStringLiteral("A program minden indításkor, ha írhat az adatkönyvtárba, "
                                      "beolvas ennyit a naplófájlokból, a csonkákat törli, a befejezhető "
                                      "mentéseket befejezi; ezt a naplófájlt akkor olvassa be, amikor így "
                                      "sorra kerül."),
                 article(table, false), table);
    case dbase::SaveCutError::Why::OwnerFinishes:
        return QStringLiteral(
                   "%1 %2 felhasználó %3 %4 adattáblán végzett tömörítése, kiürítése vagy visszaállítása "
                   "félbeszakadt (naplója: %5). Befejezni csak %6 %2 felhasználó tudja: a program akkor "
                   "fejezi be, amikor %6 %2 felhasználó újra megnyitja ezt az adatkönyvtárat. Addig az "
                   "adattábla nem módosítható, és amíg félig cserélt lehet, nem is olvasható; a "
                   "többi adattábla használható.")
            .arg(article(owner, true), owner, article(table, false), table, journal, article(owner, false));
    case dbase::SaveCutError::Why::Unreachable:
        return QStringLiteral(
                   "%1 %2 adattábla tömörítése, ürítése vagy visszatöltése (%3 felhasználó indította) "
                   "félbeszakadt, és az általa előkészített új fájlok nem érhetők el: ideiglenes mappájukat "
                   "valaki átnevezte, törölte, vagy másikat tett a helyére. Amíg a mappa vissza nem kerül, "
                   "az "
                   "adattábla nem használható; a program semmit nem töröl, és a mappa visszakerülése után "
                   "befejezi a műveletet. (Napló: %4)")
            .arg(article(table, true), table, owner, journal);
    case dbase::SaveCutError::Why::EarlierBuild:
        return QStringLiteral(
                   "%1 %2 adattábla tömörítését, ürítését vagy visszatöltését a program egy korábbi "
                   "változata félbehagyta (napló: %3, tulajdonosa: %4). Ez a változat nem fejezi be: a napló "
                   "tulajdonosa (%4) indítsa el egyszer a korábbi változatot ezen az adatkönyvtáron (az "
                   "befejezi), vagy töltse vissza az adattáblát mentésből. Addig az adattábla nem "
                   "módosítható, és nem is olvasható. Semmit ne töröljön: a napló és az általa megnevezett "
                   "fájlok (a .new fájlok "
                   "is) őrzik az új adatokat.")
            .arg(article(table, true), table, journal, owner);
    case dbase::SaveCutError::Why::Reader:
        break;
    }
    return QStringLiteral(
               "%1 %2 adattáblán egy mentés félbeszakadt, és csak olvasási joggal nem mutatható meg "
               "befejezve. Nyissa meg az adatkönyvtárat írási joggal (a program így indítva "
               "befejezi a mentést), és próbálja újra.")
        .arg(article(table, true), table);
}

// Whether a name is one of the engine's hidden working folders (".kelvaro-index", a staging folder
// ".kelvaro-stage-...", the folder ".kelvaro-new" a first start builds the data set in): places the
// user never made and a message never names where the data folder stands for them.
bool hiddenWorkName(const std::string& name) {
    return name.rfind(".kelvaro-", 0) == 0;
}

// A path as the user knows it: cut before the first of the engine's hidden working folders in it, so
// such a folder, or anything in it, is named by the data folder it lies in.
fs::path userPath(const fs::path& path) {
    fs::path out;
    for (const fs::path& part : path) {
        if (hiddenWorkName(part.string())) break;
        out /= part;
    }
    return out;
}

// Whether `shown` is the file a message names already (`named`) or a working copy of it that the
// program writes before it takes the name ("update.nfo.<random>.tmp" for "update.nfo").
bool namedAlready(const fs::path& shown, const fs::path& named) {
    if (named.empty()) return false;
    if (shown.lexically_normal() == named.lexically_normal()) return true;
    const std::string file = shown.filename().string(), namedFile = named.filename().string();
    return !namedFile.empty() && (file == namedFile || file.rfind(namedFile + ".", 0) == 0) &&
           userPath(shown.parent_path()).lexically_normal() == named.parent_path().lexically_normal();
}

// Whether an engine error is a read error naming a folder the engine could not reach.
bool namesUnreachableFolder(const dbase::Error& e) {
    return e.code() == dbase::ErrorCode::ReadErr && e.unreachableFolder();
}

// The sentence for a folder the engine could not reach: the folder, and why in the system's words.
QString unreachableFolderText(const dbase::Error& e, const QString& folder) {
    const QString why = e.systemError() != 0
                            ? QStringLiteral(": ") +
                                  systemErrorText(std::error_code(e.systemError(), std::generic_category()))
                            : QString();
    return fillSentence(QString::fromUtf8(kUnreachableFolder).replace(QStringLiteral("%R"), why), folder);
}

// The file an engine error names, as its sentence names it: a folder, and a link, in full (the name
// alone would not say which one is meant), any other file by its name alone; nothing for a text that
// names no file, for the engine's hidden working folders and for a file the message names already.
QString fileOf(const dbase::Error& e, const fs::path& named) {
    const fs::path path = e.path();
    if (e.code() == dbase::ErrorCode::NotPlainFile)
        // The entry itself is to be looked at and removed, wherever it lies.
        return namedAlready(path, named) ? QString() : QDir::toNativeSeparators(engineErrorPath(e));
    if (e.code() == dbase::ErrorCode::ReadOnlyDir || namesUnreachableFolder(e)) {
        const fs::path folder = userPath(path);
        return folder.empty() || namedAlready(folder, named)
                   ? QString()
                   : QDir::toNativeSeparators(QString::fromStdString(folder.string()));
    }
    const std::string name = path.filename().string();
    if (hiddenWorkName(name) || namedAlready(path, named)) return {};
    const QString file = QString::fromStdString(name);
    if (file.isEmpty() || file.contains(u' ') || !file.contains(u'.') || file.startsWith(u'\'')) return {};
    return file;
}

} // namespace

QString systemErrorText(const std::error_code& code) {
    // The C library's words for the generic and system categories alike; another category (the
    // library's own, as for streams) has no text of the system and keeps its own.
    if (code.category() == std::generic_category() || code.category() == std::system_category()) {
        char buffer[256];
        return QString::fromLocal8Bit(::strerror_r(code.value(), buffer, sizeof buffer));
    }
    return QString::fromLocal8Bit(code.message());
}

QString engineErrorPath(const dbase::Error& e) {
    return QString::fromStdString(e.path());
}

QString engineErrorSentence(std::string_view name, const QString& file) {
    for (const EngineMessage& m : kEngineMessages)
        if (name == m.name) return fillSentence(m.sentence, file);
    return {};
}

QString engineErrorText(const dbase::Error& error, const fs::path& named) {
    const QString code = QStringLiteral("\n(") + QString::fromLatin1(error.name()) + u')';
    if (const auto* cut = dynamic_cast<const dbase::SaveCutError*>(&error)) return saveCutText(*cut) + code;
    const QString file = fileOf(error, named);
    QString sentence = namesUnreachableFolder(error) ? unreachableFolderText(error, file)
                                                     : engineErrorSentence(error.name(), file);
    if (sentence.isEmpty()) sentence = fillSentence(kUnknownEngineError, file);
    if (error.leftToNextOpen()) sentence += QString::fromUtf8(kLeftToNextOpen);
    return sentence + code;
}

QString newFileErrorText(const dbase::Error& error, const fs::path& named) {
    if (error.code() != dbase::ErrorCode::ReadOnlyDir) return engineErrorText(error, named);
    return fillSentence(QString::fromUtf8(kNoNewFile), fileOf(error, named)) + QStringLiteral("\n(") +
           QString::fromLatin1(error.name()) + u')';
}

QString exceptionText(const std::exception& error, const fs::path& named) {
    if (const auto* engine = dynamic_cast<const dbase::Error*>(&error))
        return engineErrorText(*engine, named);
    if (dynamic_cast<const std::bad_alloc*>(&error)) return QStringLiteral("Nincs elég memória.");
    if (const auto* files = dynamic_cast<const fs::filesystem_error*>(&error)) {
        QStringList paths;
        for (const fs::path& p : {files->path1(), files->path2()}) {
            const fs::path shown = userPath(p);
            if (!shown.empty() && !namedAlready(shown, named))
                paths.append(QDir::toNativeSeparators(QString::fromStdString(shown.string())));
        }
        paths.removeDuplicates();
        const QString text = systemErrorText(files->code());
        return paths.isEmpty() ? text : paths.join(QStringLiteral(", ")) + QStringLiteral(": ") + text;
    }
    if (const auto* system = dynamic_cast<const std::system_error*>(&error))
        return systemErrorText(system->code());
    // The program's own message (a conversion error's, a refusal it words itself).
    return QString::fromUtf8(error.what());
}

QString commitNoticeText(const dbase::Error& warning, dbase::Stored what) {
    const QString where = QDir::toNativeSeparators(engineErrorPath(warning));
    // A restore is no "mentés" (a backup, to a Hungarian reader): a replacement is "a művelet".
    const char* sentence = what == dbase::Stored::Save
                               ? "Az adatok mentése megtörtént, de %f lemezre írása nem fejeződött be. A "
                                 "program a következő írás előtt befejezi; a mentést nem kell megismételni."
                               : "A művelet megtörtént, de %f lemezre írása nem fejeződött be. A program a "
                                 "következő írás előtt befejezi; a műveletet nem kell megismételni.";
    return fillSentence(sentence, where) + QStringLiteral("\n(") + QString::fromLatin1(warning.name()) + u')';
}

} // namespace ui
