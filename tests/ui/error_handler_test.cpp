// The application error handler: the nine field messages the device, element and software registers
// give it, the error's own text elsewhere, the focus and the edit state kept after a conversion error.
#include "tests/support/c_locale.h"
#include "tests/support/fake_services.h"
#include "tests/support/modal_driver.h"
#include "tests/support/needs_root.h"
#include "tests/support/other_account.h"
#include "tests/support/temp_database.h"
#include "tests/support/temp_dir.h"

#include "devices/forms.h"
#include "elements/forms.h"
#include "software/forms.h"

#include "dbase/error.h"
#include "dbase/folder_files.h"
#include "ui/application.h"
#include "ui/enter_to_next.h"
#include "ui/error_handler.h"
#include "ui/errors.h"
#include "ui/field_binding.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

using testsupport::numberField;
using testsupport::textField;

struct Mapped {
    const char* form;
    const char* control;
    const char* message;
};

// What the handler must say for "19-5" left in each of these inputs.
const Mapped kMapped[] = {
    {"Form31", "DBEdit4", "Hibás a gyártás éve adat !!!"},
    {"Form31", "DBEdit7", "Hibás a beszerzési ár adat !!!"},
    {"Form31", "DBEdit10", "Hibás a tervezett élettartam adat !!!"},
    {"Form31", "DBEdit13", "Hibás a számviteli érték adat !!!"},
    {"Form34", "DBEdit3", "Hibás a gyártás éve adat !!!"},
    {"Form41", "DBEdit7", "Hibás a licencek száma adat !!!"},
    {"Form41", "DBEdit10", "Hibás a beszerzési ár adat !!!"},
    {"Form41", "DBEdit13", "Hibás a tervezett élettartam adat !!!"},
    {"Form41", "DBEdit16", "Hibás a számviteli érték adat !!!"},
};

// A modify form with a bound numeric input under test and a bound text input after it.
class ModifyForm {
public:
    ModifyForm(dbase::Table& table, const char* form, const char* control) {
        dialog.setObjectName(QString::fromLatin1(form));
        auto* l = new QVBoxLayout(&dialog);
        number = new QLineEdit;
        number->setObjectName(QString::fromLatin1(control));
        name = new QLineEdit;
        name->setObjectName(QStringLiteral("DBEdit1"));
        l->addWidget(number);
        l->addWidget(name);
        ui::bind(number, table, "GYARTEV");
        ui::bind(name, table, "MEGNEV");
        ui::enterToNext(number);
        dialog.show();
        testsupport::activate(&dialog);
    }

    // Types the text over the input's content and leaves it with Enter.
    void typeAndLeave(const QString& text) {
        number->setFocus();
        number->selectAll();
        QTest::keyClicks(number, text);
        QTest::keyClick(number, Qt::Key_Return);
        QCoreApplication::processEvents(); // the handler gives the focus back from the event loop
    }

    QDialog dialog;
    QLineEdit* number;
    QLineEdit* name;
};

class ErrorHandler : public testing::Test {
protected:
    void SetUp() override {
        // As start-up does (every test registers again: the table keeps one entry per input).
        for (auto messages : {devices::fieldMessages(), elements::fieldMessages(), software::fieldMessages()})
            ui::registerFieldMessages(messages);
        table = db.create("Hardver.dbf", {textField("MEGNEV", 20), numberField("GYARTEV", 4)});
        testsupport::TempDatabase::append(*table, {"Laptop", "1995"});
        table->first();
    }

    testsupport::FakeServices& fake = testsupport::fakeServices();
    testsupport::TempDatabase db;
    std::unique_ptr<dbase::Table> table;
};

TEST_F(ErrorHandler, EachMappedInputGivesItsFieldMessageAndKeepsFocusAndEditState) {
    for (const Mapped& m : kMapped) {
        SCOPED_TRACE(std::string(m.form) + "." + m.control);
        fake.reset();
        {
            ModifyForm form(*table, m.form, m.control);
            form.typeAndLeave(QStringLiteral("19-5"));

            ASSERT_EQ(fake.messages.size(), 1u);
            EXPECT_EQ(fake.messages[0].text, QString::fromUtf8(m.message));
            EXPECT_EQ(fake.messages[0].caption, QStringLiteral("Hiba történt:"));
            EXPECT_EQ(fake.messages[0].buttons, ui::Buttons(ui::Button::Ok));
            EXPECT_EQ(QApplication::focusWidget(), form.number);
            EXPECT_EQ(form.number->selectedText(), QStringLiteral("19-5"));
            EXPECT_EQ(table->state(), dbase::State::Edit);
            EXPECT_EQ(table->asString("GYARTEV"), "1995") << "nothing is written";
        }
        table->cancel();
        EXPECT_EQ(table->asString("GYARTEV"), "1995");
    }
}

TEST_F(ErrorHandler, TheFieldMessageTableHasTheNineInputs) {
    const auto table = ui::fieldMessages();
    ASSERT_EQ(table.size(), std::size(kMapped));
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_STREQ(table[i].form, kMapped[i].form);
        EXPECT_STREQ(table[i].control, kMapped[i].control);
        EXPECT_STREQ(table[i].message, kMapped[i].message);
    }
}

TEST_F(ErrorHandler, AnInputOutsideTheTableShowsTheErrorsOwnTextAndKeepsFocus) {
    // The same control name on another form, and a mapped form with an unmapped control.
    for (auto [form, control] : {std::pair{"Form99", "DBEdit4"}, std::pair{"Form34", "DBEdit4"}}) {
        fake.reset();
        {
            ModifyForm f(*table, form, control);
            f.typeAndLeave(QStringLiteral("19-5"));
            ASSERT_EQ(fake.messages.size(), 1u) << form << "." << control;
            EXPECT_EQ(fake.messages[0].text, QStringLiteral("'19-5' nem érvényes egész szám !"));
            EXPECT_EQ(fake.messages[0].caption, QStringLiteral("Kelvaro"));
            EXPECT_EQ(QApplication::focusWidget(), f.number);
        }
        table->cancel();
    }
}

TEST_F(ErrorHandler, AValidTextIsWrittenAndTheFocusMovesOn) {
    ModifyForm form(*table, "Form31", "DBEdit4");
    form.typeAndLeave(QStringLiteral("2001"));
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_EQ(QApplication::focusWidget(), form.name);
    EXPECT_EQ(table->asString("GYARTEV"), "2001");
}

TEST_F(ErrorHandler, AnEngineErrorInASlotIsShownInHungarianUnderTheApplicationTitle) {
    QDialog d;
    auto* filter = new QPushButton(QStringLiteral("Szűrés"), &d);
    QObject::connect(filter, &QPushButton::clicked,
                     [&] { table->setFilter("MEGNEV = 'a' xor MEGNEV = 'b'"); });
    auto* post = new QPushButton(QStringLiteral("Tárol"), &d);
    QObject::connect(post, &QPushButton::clicked, [&] {
        table->setFilter("MEGNEV = 'nincs ilyen'");
        table->setFiltered(true);
        table->edit(); // no current record
    });
    d.show();

    struct Case {
        QPushButton* button;
        const char* text;
    };
    for (const Case& c :
         {Case{filter, "Hibás a szűrési feltétel.\n(DBIERR_INVALIDFILTER)"},
          Case{post, "A Hardver.dbf adattáblában nincs aktuális rekord.\n(DBIERR_NOCURRREC)"}}) {
        fake.reset();
        QTest::mouseClick(c.button, Qt::LeftButton); // the exception reaches the application object
        ASSERT_EQ(fake.messages.size(), 1u);
        EXPECT_EQ(fake.messages[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(fake.messages[0].caption, QStringLiteral("Kelvaro"));
        EXPECT_TRUE(d.isVisible());
    }
}

TEST(EngineErrorText, EveryEngineErrorHasAHungarianSentenceNamingItsFile) {
    // Every name the engine can raise, and those of the locking of records and tables.
    std::vector<std::string> names{"DBIERR_OPTRECLOCKED", "DBIERR_LOCKED", "DBIERR_FILELOCKED"};
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        const std::string name = dbase::errorName(static_cast<dbase::ErrorCode>(code));
        if (name != "DBIERR_UNKNOWN") names.push_back(name);
    }
    ASSERT_GT(names.size(), 20u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const QString withFile = ui::engineErrorSentence(name, QStringLiteral("Gyarto.DBF"));
        ASSERT_FALSE(withFile.isEmpty());
        if (name != "DBIERR_INVALIDFILTER" && name != "DBIERR_QRYSYNTERR") {
            EXPECT_TRUE(withFile.contains(QStringLiteral(" Gyarto.DBF "))) << withFile.toStdString();
        }
        const QString without = ui::engineErrorSentence(name, QString());
        EXPECT_FALSE(without.contains(u'%')) << without.toStdString();
        EXPECT_FALSE(without.contains(QStringLiteral("  "))) << without.toStdString();
        EXPECT_TRUE(without.front().isUpper()) << without.toStdString();
    }
}

TEST(EngineErrorText, TheUserReadsASentenceWithTheRightArticleAndTheEngineName) {
    struct Case {
        dbase::ErrorCode code;
        const char* what;
        const char* shown;
    };
    const Case cases[] = {
        {dbase::ErrorCode::NoCurrRec, "Gyarto.DBF: no current record",
         "A Gyarto.DBF adattáblában nincs aktuális rekord.\n(DBIERR_NOCURRREC)"},
        {dbase::ErrorCode::NoSuchTable, "/home/x/adat/Orsz.dbf",
         "Az Orsz.dbf adattábla nem található.\n(DBIERR_NOSUCHTABLE)"},
        {dbase::ErrorCode::WriteErr, "/tmp/d/Hardver.dbf: No space left on device",
         "A Hardver.dbf fájlba nem sikerült írni (megtelt a lemez, vagy nincs írási "
         "jog).\n(DBIERR_WRITEERR)"},
        {dbase::ErrorCode::ReadOnlyDir, "/home/x/adat: no right to make a file in the folder (Permission denied)",
         "A /home/x/adat könyvtárban vagy fájlban nincs írási joga, ezért a program nem tud oda írni."
         "\n(DBIERR_READONLYDIR)"},
        {dbase::ErrorCode::ReadErr, "/tmp/d/Hardver.dbf: Input/output error",
         "A Hardver.dbf fájl nem olvasható.\n(DBIERR_READERR)"},
        // A read error is a file's unless the engine says it is a folder's, whatever the name looks like.
        {dbase::ErrorCode::ReadErr, "/home/x/adat/Kelvaro.adat: Input/output error",
         "A Kelvaro.adat fájl nem olvasható.\n(DBIERR_READERR)"},
        {dbase::ErrorCode::NotPlainFile,
         "/home/x/adat/.kelvaro-index: a symbolic link, not a plain folder; refused, nothing is written through it",
         "A /home/x/adat/.kelvaro-index nem közönséges állomány vagy könyvtár, hanem hivatkozás (link) vagy más "
         "különleges bejegyzés, ezért a program nem nyitja meg és nem ír rajta keresztül. Valaki az adatkönyvtár "
         "egy nevére tette: nézze meg, és távolítsa el.\n(DBIERR_NOTPLAINFILE)"},
        {dbase::ErrorCode::NumOverflow, "Szamla.DBF: SUMBR cannot hold 1e+20",
         "A megadott szám nem fér el a Szamla.DBF adattábla mezőjében.\n(DBIERR_NUMOVERFLOW)"},
        {dbase::ErrorCode::InvalidParam, "'abc' is not a number for BAR",
         "A művelet nem hajtható végre az adattáblán.\n(DBIERR_INVALIDPARAM)"},
        {dbase::ErrorCode::InvalidParam, "commit without a unit of work",
         "A művelet nem hajtható végre az adattáblán.\n(DBIERR_INVALIDPARAM)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            dbase::raise(c.code, c.what);
        } catch (const dbase::Error& e) {
            EXPECT_EQ(ui::engineErrorText(e), QString::fromUtf8(c.shown));
            EXPECT_EQ(ui::exceptionText(e), QString::fromUtf8(c.shown));
            EXPECT_EQ(ui::errorText(e), QString::fromUtf8(c.shown));
        }
    }
    EXPECT_EQ(ui::errorText(std::runtime_error("negatív")), QStringLiteral("negatív"));
}

// The engine builds new files in hidden folders of its own (a first start's ".kelvaro-new", a pack's
// or a restore's staging folder) and writes update.nfo under a working name first: a message names
// the file by the name the user knows, or the data folder for such a folder, and never again a file
// or folder the message names already. A planted link is named where it lies: that is what to remove.
TEST(EngineErrorText, NamesWhatTheUserKnowsAndNothingTheMessageNamesAlready) {
    const char* const full =
        "fájlba nem sikerült írni (megtelt a lemez, vagy nincs írási jog).\n(DBIERR_WRITEERR)";
    const char* const noRight =
        "könyvtárban vagy fájlban nincs írási joga, ezért a program nem tud oda írni.\n(DBIERR_READONLYDIR)";
    struct Case {
        dbase::ErrorCode code;
        const char* what;
        const char* named;
        std::string shown;
    } const cases[] = {
        {dbase::ErrorCode::WriteErr, "/d/kelvaro/.kelvaro-new/Config.DBF: No space left on device",
         "/d/kelvaro", std::string("A Config.DBF ") + full},
        {dbase::ErrorCode::WriteErr, "/d/.kelvaro-stage-0123456789abcdef/Cimtar.DBF: File too large", "",
         std::string("A Cimtar.DBF ") + full},
        {dbase::ErrorCode::WriteErr, "/d/.kelvaro-stage-0123456789abcdef: the folder cannot be synced (EIO)",
         "", std::string("A ") + full},
        {dbase::ErrorCode::WriteErr, "/p/update.nfo.Ab12Cd34.tmp: No space left on device", "/p/update.nfo",
         std::string("A ") + full},
        {dbase::ErrorCode::WriteErr, "/p/update.nfo: No space left on device", "/p/update.nfo",
         std::string("A ") + full},
        // Another folder's file of the same name is another file.
        {dbase::ErrorCode::WriteErr, "/q/update.nfo: No space left on device", "/p/update.nfo",
         std::string("Az update.nfo ") + full},
        {dbase::ErrorCode::ReadOnlyDir,
         "/d/kelvaro/.kelvaro-new: no right to make a file in the folder (Permission denied)", "",
         std::string("A /d/kelvaro ") + noRight},
        {dbase::ErrorCode::ReadOnlyDir,
         "/d/kelvaro/.kelvaro-new: no right to make a file in the folder (Permission denied)", "/d/kelvaro",
         std::string("A ") + noRight},
        {dbase::ErrorCode::ReadOnlyDir, "/p: no right to make a file in the folder (Read-only file system)",
         "/p/update.nfo", std::string("A /p ") + noRight},
        {dbase::ErrorCode::NotPlainFile, "/d/kelvaro/.kelvaro-new: a symbolic link, not a plain folder",
         "/d/kelvaro",
         "A /d/kelvaro/.kelvaro-new nem közönséges állomány vagy könyvtár, hanem hivatkozás (link) vagy más "
         "különleges bejegyzés, ezért a program nem nyitja meg és nem ír rajta keresztül. Valaki az "
         "adatkönyvtár egy nevére tette: nézze meg, és távolítsa el.\n(DBIERR_NOTPLAINFILE)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " | " << c.named);
        try {
            dbase::raise(c.code, c.what);
        } catch (const dbase::Error& e) {
            EXPECT_EQ(ui::exceptionText(e, c.named), QString::fromStdString(c.shown));
        }
    }
    // A system error's paths go the same way: the file moved out of the hidden folder is named where
    // it was going; the folder the message names is not named again.
    const testsupport::CLocale c("C");
    const std::filesystem::filesystem_error moved(
        "cannot move the new data file", "/d/kelvaro/.kelvaro-new/Config.DBF", "/d/kelvaro/Config.DBF",
        std::make_error_code(std::errc::no_space_on_device));
    EXPECT_EQ(ui::exceptionText(moved, "/d/kelvaro"),
              QStringLiteral("/d/kelvaro/Config.DBF: No space left on device"));
    const std::filesystem::filesystem_error staging("cannot make the staging folder",
                                                    "/d/kelvaro/.kelvaro-new",
                                                    std::make_error_code(std::errc::no_space_on_device));
    EXPECT_EQ(ui::exceptionText(staging, "/d/kelvaro"), QStringLiteral("No space left on device"));
}

// A folder the engine could not reach is named in full as a folder, whatever its name (one with a dot
// in it as well), with the system's words for what the engine met, in the user's language, and that
// nothing was done; one of the engine's hidden folders by the data folder it lies in.
TEST(EngineErrorText, AFolderThatCannotBeReachedIsNamedInFullWithTheSystemsWordsForWhy) {
    const char* const rest = " A program a műveletet nem hajtotta végre; ha a könyvtár újra elérhető, "
                             "ismételje meg.\n(DBIERR_READERR)";
    struct Case {
        const char* folder;
        int err;
        const char* named;
        const char* c;
        const char* hungarian;
    } const cases[] = {
        {"/srv/Kelvaro.adat", EACCES, "", "A /srv/Kelvaro.adat könyvtár most nem érhető el: Permission denied.",
         "A /srv/Kelvaro.adat könyvtár most nem érhető el: Engedély megtagadva."},
        {"/home/x/adat", EIO, "", "A /home/x/adat könyvtár most nem érhető el: Input/output error.",
         "A /home/x/adat könyvtár most nem érhető el: Kimeneti/bemeneti hiba."},
        {"/mnt/nfs/adat/.kelvaro-index", ESTALE, "",
         "A /mnt/nfs/adat könyvtár most nem érhető el: Stale file handle.",
         "A /mnt/nfs/adat könyvtár most nem érhető el: Stale file handle."},
        {"/home/x/adat", EACCES, "/home/x/adat", "A könyvtár most nem érhető el: Permission denied.",
         "A könyvtár most nem érhető el: Engedély megtagadva."},
        {"/home/x/adat", 0, "", "A /home/x/adat könyvtár most nem érhető el.",
         "A /home/x/adat könyvtár most nem érhető el."},
    };
    for (const char* locale : testsupport::kTestLocales) {
        const testsupport::CLocale inLocale(locale);
        if (!inLocale.ok()) continue;
        for (const Case& c : cases) {
            const std::string expected = std::string(std::string_view(locale) == "C" ? c.c : c.hungarian) + rest;
            SCOPED_TRACE(testing::Message() << locale << ": " << c.folder << " " << c.err);
            try {
                dbase::raiseUnreachableFolder(c.folder, c.err, "Hardver.dbf cannot be looked at now");
            } catch (const dbase::Error& e) {
                EXPECT_EQ(e.path(), c.folder);
                EXPECT_EQ(ui::exceptionText(e, c.named), QString::fromStdString(expected));
                // A copy of the error (a warning kept for later) says the same.
                const dbase::Error kept = e;
                EXPECT_EQ(ui::exceptionText(kept, c.named), QString::fromStdString(expected));
            }
        }
    }
}

// A data folder whose name has a dot in it, which this account cannot reach because the folder above
// it lets nobody else pass: the engine's open of the folder is told as that folder's, not as a file's.
TEST(EngineErrorText, ADataFolderBehindAClosedFolderIsToldAsAFolderThatCannotBeReached) {
    KELVARO_SKIP_UNLESS_ROOT("to take on another account");
    const testsupport::TempDir root;
    ::chmod(root.path().c_str(), 0700);
    const std::filesystem::path data = root.path() / "Kelvaro.adat";
    std::filesystem::create_directory(data);
    ::chmod(data.c_str(), 0777);
    const testsupport::CLocale c("C");
    const std::string said = testsupport::asAccount(testsupport::nobody(), [&]() -> std::string {
        try {
            (void)dbase::FolderFiles::open(data);
            return "opened";
        } catch (const dbase::Error& e) {
            return ui::exceptionText(e).toStdString();
        }
    });
    EXPECT_EQ(said, "A " + data.string() +
                        " könyvtár most nem érhető el: Permission denied. A program a műveletet nem hajtotta "
                        "végre; ha a könyvtár újra elérhető, ismételje meg.\n(DBIERR_READERR)");
}

// A save cut half way that this account may not finish or show: the table, the journal and the
// account that owns it are named, with what to do.
TEST(EngineErrorText, ACutSaveNamesTheTableTheJournalAndItsOwner) {
    using Why = dbase::SaveCutError::Why;
    const struct {
        Why why;
        const char* shown;
    } cases[] = {
        {Why::NoRight,
         "A Hardver.dbf adattáblán az ildiko felhasználó egyik mentése félbeszakadt. A mentés naplóját "
         "(kelvaro-12-ab.jnl) Ön nem olvashatja vagy nem fejezheti be, ezért amíg az ildiko felhasználó újra "
         "el "
         "nem indítja a programot ezen az adatkönyvtáron, az adattábla nem használható: így a mentés "
         "befejezése "
         "sem írhat felül újabb adatot.\n(DBIERR_SAVECUT)"},
        {Why::Foreign,
         "A kelvaro-12-ab.jnl naplófájl (tulajdonosa: ildiko) nem ennek az adatkönyvtárnak az adattábláira "
         "hivatkozik, ezért a program nem hajtja végre és nem is törli. Amíg ott van, a Hardver.dbf "
         "adattábla "
         "nem módosítható. Nézze meg a fájlt, és ha nem a programé, távolítsa el!\n(DBIERR_SAVECUT)"},
        {Why::Reader,
         "A Hardver.dbf adattáblán egy mentés félbeszakadt, és csak olvasási joggal nem mutatható meg "
         "befejezve. Nyissa meg az adatkönyvtárat írási joggal (a program így indítva befejezi a mentést), "
         "és "
         "próbálja újra.\n(DBIERR_SAVECUT)"},
        // A journal one look left unread may be the user's own cut save: it must stay. A later start
        // reads it only as it gets through the journals before it; the flagged table is neither read
        // nor written meanwhile.
        {Why::NotRead,
         "A program most nem olvasta be a kelvaro-12-ab.jnl naplófájlt (tulajdonosa: ildiko): az "
         "adatkönyvtár naplófájljai együtt nagyobbak annál, amennyit egyszerre beolvas (256 MB). Egy "
         "félbeszakadt mentés befejezése lehet benne, ezért meg kell maradnia. A program minden "
         "indításkor, ha írhat az adatkönyvtárba, beolvas ennyit a naplófájlokból, a csonkákat törli, a "
         "befejezhető mentéseket befejezi; ezt a naplófájlt akkor olvassa be, amikor így sorra kerül. "
         "Addig a Hardver.dbf adattábla nem módosítható, és nem is olvasható.\n(DBIERR_SAVECUT)"},
        // Another account's pack, emptying or restore cut between its renames: its owner finishes it.
        {Why::OwnerFinishes,
         "Az ildiko felhasználó a Hardver.dbf adattáblán végzett tömörítése, kiürítése vagy visszaállítása "
         "félbeszakadt (naplója: kelvaro-12-ab.jnl). Befejezni csak az ildiko felhasználó tudja: a program "
         "akkor fejezi be, amikor az ildiko felhasználó újra megnyitja ezt az adatkönyvtárat. Addig az "
         "adattábla nem módosítható, és amíg félig cserélt lehet, nem is olvasható; a többi "
         "adattábla használható.\n(DBIERR_SAVECUT)"},
        {Why::Unreachable,
         "A Hardver.dbf adattábla tömörítése, ürítése vagy visszatöltése (ildiko felhasználó indította) "
         "félbeszakadt, és az általa előkészített új fájlok nem érhetők el: ideiglenes mappájukat valaki "
         "átnevezte, törölte, vagy másikat tett a helyére. Amíg a mappa vissza nem kerül, az adattábla nem "
         "használható; a program semmit nem töröl, és a mappa visszakerülése után befejezi a műveletet. "
         "(Napló: kelvaro-12-ab.jnl)\n(DBIERR_SAVECUT)"},
        {Why::EarlierBuild,
         "A Hardver.dbf adattábla tömörítését, ürítését vagy visszatöltését a program egy korábbi változata "
         "félbehagyta (napló: kelvaro-12-ab.jnl, tulajdonosa: ildiko). Ez a változat nem fejezi be: a napló "
         "tulajdonosa (ildiko) indítsa el egyszer a korábbi változatot ezen az adatkönyvtáron (az befejezi), "
         "vagy töltse vissza az adattáblát mentésből. Addig az adattábla nem módosítható, és nem is "
         "olvasható. Semmit ne "
         "töröljön: "
         "a napló és az általa megnevezett fájlok (a .new fájlok is) őrzik az új "
         "adatokat.\n(DBIERR_SAVECUT)"},
    };
    for (const auto& c : cases) {
        const dbase::SaveCutError e(c.why, "Hardver.dbf", "kelvaro-12-ab.jnl", "ildiko",
                                    "/d/Hardver.dbf: cut");
        EXPECT_EQ(ui::errorText(e), QString::fromUtf8(c.shown));
        // Only a journal taken for none of the program's is one the user is told to remove ("ne
        // törölje" is the opposite advice).
        if (c.why != Why::Foreign) {
            QString text = ui::errorText(e);
            text.remove(QString::fromUtf8("ne törölje"));
            for (const char* removal : {"távolítsa el", "törölje"})
                EXPECT_FALSE(text.contains(QString::fromUtf8(removal))) << int(c.why);
        }
    }
    // A journal left unread because its size cannot be had is told so, not the bound of one look.
    const dbase::SaveCutError unsized(Why::NotRead, "Hardver.dbf", "kelvaro-12-ab.jnl", "ildiko",
                                      "/d/Hardver.dbf: cut",
                                      /*sizeUnknown=*/true);
    EXPECT_EQ(ui::errorText(unsized),
              QString::fromUtf8(
                  "A program most nem olvasta be a kelvaro-12-ab.jnl naplófájlt (tulajdonosa: ildiko): "
                  "a mérete nem kérdezhető le. Egy félbeszakadt mentés befejezése lehet benne, ezért meg "
                  "kell maradnia. A program akkor olvassa be, amikor egy későbbi indításkor a mérete már "
                  "lekérdezhető. Addig a Hardver.dbf adattábla nem módosítható, és nem is "
                  "olvasható.\n(DBIERR_SAVECUT)"));
}

TEST(QtTranslation, QtsOwnTextsAreHungarian) {
    auto* app = qobject_cast<ui::Application*>(QCoreApplication::instance());
    ASSERT_TRUE(app);
    ASSERT_TRUE(app->qtTranslated()) << "qt6-translations-l10n is installed by scripts/setup";
    // The context menu of every input.
    QLineEdit edit(QStringLiteral("szöveg"));
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) texts << a->text();
    EXPECT_FALSE(texts.filter(QStringLiteral("Másolás")).isEmpty()) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.filter(QStringLiteral("Copy")).isEmpty()) << texts.join(u'|').toStdString();
}

TEST_F(ErrorHandler, ASilentAbortShowsNothing) {
    QDialog d;
    auto* button = new QPushButton(&d);
    bool after = false;
    QObject::connect(button, &QPushButton::clicked, [&] {
        ui::silentAbort();
        after = true;
    });
    d.show();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(after);
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_FALSE(ui::guard(button, [] { throw ui::Abort(); }));
    EXPECT_TRUE(fake.messages.empty());
}

TEST_F(ErrorHandler, GuardedSlotsReportAndGoOn) {
    int calls = 0;
    auto slot = ui::guarded(nullptr, [&](int n) {
        ++calls;
        if (n < 0) throw std::runtime_error("negatív");
    });
    slot(1);
    slot(-1);
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].text, QStringLiteral("negatív"));
}

// An error of the system or the C++ library reaching the handler (a slot that made a folder, copied
// a file) is shown in the system's words for its code, in the user's language, with the paths it
// names: never the library's English what(). The start's message takes the same text.
TEST_F(ErrorHandler, ASystemErrorIsShownInTheSystemsWordsOfTheUsersLanguage) {
    using std::filesystem::filesystem_error;
    const std::error_code denied(EACCES, std::generic_category()), full(ENOSPC, std::generic_category()),
        busy(EAGAIN, std::system_category());
    struct Case {
        std::function<void()> raise;
        const char* c;
        const char* hungarian;
    } const cases[] = {
        {[&] { throw filesystem_error("cannot create directories", "/adat/kelvaro", denied); },
         "/adat/kelvaro: Permission denied", "/adat/kelvaro: Engedély megtagadva"},
        {[&] { throw filesystem_error("cannot copy file", "/adat/a.dbf", "/mentés/a.dbf", full); },
         "/adat/a.dbf, /mentés/a.dbf: No space left on device",
         "/adat/a.dbf, /mentés/a.dbf: Nincs több hely a lemezen"},
        {[&] { throw std::system_error(busy, "thread"); }, "Resource temporarily unavailable",
         "Erőforrás átmenetileg nem érhető el"},
        {[] { throw std::bad_alloc(); }, "Nincs elég memória.", "Nincs elég memória."},
    };
    for (const char* locale : testsupport::kTestLocales) {
        const testsupport::CLocale inLocale(locale);
        if (!inLocale.ok()) continue;
        for (const Case& c : cases) {
            const QString expected = QString::fromUtf8(std::string_view(locale) == "C" ? c.c : c.hungarian);
            SCOPED_TRACE(testing::Message() << locale << ": " << expected.toStdString());
            fake.reset();
            EXPECT_FALSE(ui::guard(nullptr, c.raise));
            EXPECT_EQ(fake.messageTexts(), QStringList{expected});
            try {
                c.raise();
            } catch (const std::exception& e) {
                EXPECT_EQ(ui::errorText(e), expected);
            }
        }
    }
}

} // namespace
