#include "error_handler.h"

#include "errors.h"
#include "services.h"
#include "system_errors.h"

#include "dbase/database.h"
#include "dbase/error.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <vector>

namespace ui {

namespace {

std::vector<FieldMessage>& registered() {
    static std::vector<FieldMessage> messages;
    return messages;
}

// The engine's errors in the user's words. "%F" stands at the start of a sentence, "%f" inside
// one, each for the file with its article ("A Gyarto.DBF", "az Orsz.dbf"); without a file the
// article of the next word stays.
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
    {"DBIERR_READONLYDIR", "%F könyvtárban vagy fájlban nincs írási joga, ezért a program nem tud menteni."},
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

// A read error naming a folder: one the account may not look into for the moment (its rights were
// changed), or one a disk or a network file system reports an error for. Nothing was done in it.
constexpr const char* kUnreachableFolder =
    "%F könyvtár most nem érhető el (nincs hozzá joga, vagy a lemez, illetve a hálózat hibát jelzett), ezért "
    "a "
    "program a műveletet nem hajtotta végre. Ha a könyvtár újra elérhető, ismételje meg.";

// "az" before a vowel sound, "a" otherwise.
QString article(const QString& word, bool capital) {
    static const QString vowels = QStringLiteral("aáeéiíoóöőuúüű15");
    const bool az = !word.isEmpty() && vowels.contains(word.front().toLower());
    return capital ? (az ? QStringLiteral("Az") : QStringLiteral("A"))
                   : (az ? QStringLiteral("az") : QStringLiteral("a"));
}

QString fillSentence(const char* sentence, const QString& file) {
    QString s = QString::fromUtf8(sentence);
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

} // namespace

QString engineErrorPath(const dbase::Error& e) {
    return QString::fromStdString(e.path());
}

namespace {

// The file an engine error names, without its folder.
QString fileOf(const dbase::Error& e) {
    QString file = engineErrorPath(e);
    file = file.mid(file.lastIndexOf(u'/') + 1);
    if (file.isEmpty() || file.contains(u' ') || !file.contains(u'.') || file.startsWith(u'\'')) return {};
    return file;
}

// Whether an engine error names a folder: the entry at its path is one, or its last name has no
// extension, as every file the engine reads has (a folder that cannot be reached may not be looked at).
bool namesFolder(const dbase::Error& e) {
    const QString path = engineErrorPath(e);
    if (!QDir::isAbsolutePath(path)) return false;
    const QFileInfo entry(path);
    return entry.isDir() || !entry.fileName().contains(u'.');
}

bool insideForm(const QObject* o, const char* form) {
    const QString name = QString::fromLatin1(form);
    for (const QObject* p = o->parent(); p; p = p->parent())
        if (p->objectName() == name) return true;
    return false;
}

// A mouse press that took the focus from an input which then refused its text goes no further:
// the button under it is not clicked, the grid row not changed, so the user reads the input's
// message alone and not a second one from what the press would have done. The press is delivered
// right after the focus change it caused (after the message, when the message box waits), and its
// release, when the button is still held, after it; the filter lets go of both, and at the latest
// when the event loop runs again.
class DropPress : public QObject {
public:
    static void install() {
        auto* filter = new DropPress;
        qApp->installEventFilter(filter);
        QTimer::singleShot(0, filter, [filter] { filter->finish(); });
    }

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (pressDropped_) return false;
            pressDropped_ = true;
            // Released while the message was shown: nothing more to drop.
            if (QGuiApplication::mouseButtons() == Qt::NoButton) finish();
            return true;
        case QEvent::MouseButtonRelease:
            if (!pressDropped_) return false;
            finish();
            return true;
        default:
            return false;
        }
    }

private:
    void finish() {
        qApp->removeEventFilter(this);
        deleteLater();
    }

    bool pressDropped_ = false;
};

// Whether the error arose while `sender` lost the focus to a mouse press: the widget that takes the
// focus is already the application's focus widget while the sender's exit runs.
bool leftByPress(const QObject* sender) {
    const QWidget* taking = QApplication::focusWidget();
    return qobject_cast<const QWidget*>(sender) && taking && taking != sender &&
           QGuiApplication::mouseButtons() != Qt::NoButton;
}

// The input keeps the focus, its text selected, so the user can correct it. Done once the event
// at hand is over: the error usually arises while the input is losing the focus, and that has
// to finish first.
bool& givingBack() {
    static bool back = false;
    return back;
}

// The input the focus is on its way back to, until it has it.
QPointer<QWidget>& handingBack() {
    static QPointer<QWidget> input;
    return input;
}

void keepFocus(QWidget* input) {
    if (!input) return;
    handingBack() = input;
    QTimer::singleShot(0, input, [input] {
        if (handingBack() == input) handingBack() = nullptr;
        if (!input->isVisible()) return;
        givingBack() = true;
        input->setFocus(Qt::OtherFocusReason);
        givingBack() = false;
        if (auto* edit = qobject_cast<QLineEdit*>(input))
            edit->selectAll();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(input))
            spin->selectAll();
    });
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
                   "valaki átnevezte, törölte, vagy másikat tett a helyére. Amíg a mappa vissza nem kerül, az "
                   "adattábla nem használható; a program semmit nem töröl, és a mappa visszakerülése után "
                   "befejezi a műveletet. (Napló: %4)")
            .arg(article(table, true), table, owner, journal);
    case dbase::SaveCutError::Why::EarlierBuild:
        return QStringLiteral(
                   "%1 %2 adattábla tömörítését, ürítését vagy visszatöltését a program egy korábbi "
                   "változata félbehagyta (napló: %3, tulajdonosa: %4). Ez a változat nem fejezi be: a napló "
                   "tulajdonosa (%4) indítsa el egyszer a korábbi változatot ezen az adatkönyvtáron (az "
                   "befejezi), vagy töltse vissza az adattáblát mentésből. Addig az adattábla nem "
                   "módosítható, és nem is olvasható. Semmit ne töröljön: a napló és az általa megnevezett fájlok (a .new fájlok "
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

} // namespace

bool givingFocusBack() {
    return givingBack();
}

bool handingFocusBackTo(const QObject* input) {
    return input && handingBack() == input;
}

void registerFieldMessages(std::span<const FieldMessage> messages) {
    std::vector<FieldMessage>& table = registered();
    for (const FieldMessage& m : messages)
        if (std::none_of(table.begin(), table.end(), [&](const FieldMessage& t) {
                return std::strcmp(t.form, m.form) == 0 && std::strcmp(t.control, m.control) == 0;
            }))
            table.push_back(m);
}

std::span<const FieldMessage> fieldMessages() {
    return registered();
}

const FieldMessage* fieldMessageFor(const QObject* sender) {
    if (!sender) return nullptr;
    const QString name = sender->objectName();
    for (const FieldMessage& m : registered())
        if (name == QLatin1String(m.control) && insideForm(sender, m.form)) return &m;
    return nullptr;
}

QString engineErrorSentence(std::string_view name, const QString& file) {
    for (const EngineMessage& m : kEngineMessages)
        if (name == m.name) return fillSentence(m.sentence, file);
    return {};
}

QString engineErrorText(const dbase::Error& error) {
    if (const auto* cut = dynamic_cast<const dbase::SaveCutError*>(&error))
        return saveCutText(*cut) + QStringLiteral("\n(") + QString::fromLatin1(error.name()) + u')';
    // A folder, and a link, are named in full: the name alone would not say which one is meant.
    const bool folderUnread = error.code() == dbase::ErrorCode::ReadErr && namesFolder(error);
    const bool wholePath = folderUnread || error.code() == dbase::ErrorCode::ReadOnlyDir ||
                           error.code() == dbase::ErrorCode::NotPlainFile;
    const QString file = wholePath ? QDir::toNativeSeparators(engineErrorPath(error)) : fileOf(error);
    QString sentence =
        folderUnread ? fillSentence(kUnreachableFolder, file) : engineErrorSentence(error.name(), file);
    if (sentence.isEmpty()) sentence = fillSentence(kUnknownEngineError, file);
    return sentence + QStringLiteral("\n(") + QString::fromLatin1(error.name()) + u')';
}

QString errorText(const std::exception& error) {
    if (const auto* e = dynamic_cast<const dbase::Error*>(&error)) return engineErrorText(*e);
    if (const auto* e = dynamic_cast<const ConversionError*>(&error)) return e->text();
    return exceptionText(error);
}

QString commitNoticeText(const dbase::Error& warning, dbase::Stored what) {
    const QString where = QDir::toNativeSeparators(engineErrorPath(warning));
    // A restore is no "mentés" (a backup, to a Hungarian reader): a replacement is "a művelet".
    const char* sentence = what == dbase::Stored::Save
                               ? "Az adatok mentése megtörtént, de %f lemezre írása nem fejeződött be. A "
                                 "program a következő írás előtt befejezi; a mentést nem kell megismételni."
                               : "A művelet megtörtént, de %f lemezre írása nem fejeződött be. A program a "
                                 "következő írás előtt befejezi; a műveletet nem kell megismételni.";
    return fillSentence(sentence, where) +
           QStringLiteral("\n(") + QString::fromLatin1(warning.name()) + u')';
}

void showCommitNotice(const dbase::Error& warning, dbase::Stored what) {
    // Shown once the event that saved is over: the form that saved may still hold its tables' locks,
    // which another copy waits on while the box is open.
    QTimer::singleShot(0, qApp, [text = commitNoticeText(warning, what)] {
        services().message(text, applicationTitle(), Button::Ok, Icon::Warning);
    });
}

void handleError(QObject* sender, std::exception_ptr error) {
    if (!error) return;
    try {
        std::rethrow_exception(error);
    } catch (const Abort&) {
        // A cancelled operation ends silently.
    } catch (const ConversionError& e) {
        // The input that holds the refused text gives the message and takes the focus, whichever
        // input was being left (an exit that reads several inputs) or button pressed (a post). The
        // sender stands in only when the error names no input.
        QWidget* input = e.editor();
        if (!input && (qobject_cast<QLineEdit*>(sender) || qobject_cast<QAbstractSpinBox*>(sender)))
            input = static_cast<QWidget*>(sender);
        const FieldMessage* m = fieldMessageFor(e.editor() ? e.editor() : sender);
        const bool pressed = leftByPress(sender);
        if (m)
            services().message(QString::fromUtf8(m->message), QStringLiteral("Hiba történt:"), Button::Ok);
        else
            services().message(e.text(), applicationTitle(), Button::Ok);
        if (pressed) DropPress::install();
        keepFocus(input);
    } catch (const dbase::Error& e) {
        services().message(engineErrorText(e), applicationTitle(), Button::Ok);
    } catch (const std::exception& e) {
        services().message(exceptionText(e), applicationTitle(), Button::Ok);
    } catch (...) {
        services().message(QStringLiteral("Ismeretlen hiba !"), applicationTitle(), Button::Ok);
    }
}

} // namespace ui
