// Help and update: the uuencoded lines against a standard decoder, the update information file, the
// updater started without a shell (or reported when it cannot be), the file written through the data
// folder's file layer (locked while it is written, and what a killed run left removed by the next), and
// the manual looked up relative to the executable only (an installation's
// share folder, a build folder's executable folder).
#include "shell/help_update.h"
#include "shell/version.h"
#include "shell_fixture.h"
#include "store/config.h"
#include "tests/support/c_locale.h"
#include "tests/support/failing_step.h"

#include "dbase/file_writes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace shelltest;
using testsupport::q;

TEST(UuLine, EncodesTextLinesAsUuencodeWithBackquoteForZero) {
    struct Case {
        QByteArray text;
        QByteArray line;
    } cases[] = {
        {"abc", "#86)C"},
        {"", "`"},
        {"a", "!80``"},
        {"ab", "\"86(`"},
        {QByteArray("\0\0\0", 3), "#````"},
        {"PROGRAM NAME    : Kelvaro", "94%)/1U)!32!.04U%(\"`@(#H@2V5L=F%R;P``"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell::uuLine(c.text), c.line) << c.text.toStdString();
    for (int n = 0; n <= 63; ++n)
        EXPECT_EQ(shell::uuLine(QByteArray(n, 'x')).size(), 1 + 4 * ((n + 2) / 3)) << n;
    EXPECT_THROW(shell::uuLine(QByteArray(64, 'x')), std::invalid_argument);
}

const char* const kGoldenLines[] = {
    "PROGRAM NAME    : Kelvaro",
    "PROGRAM VERSION : 1.0.0.0",
    "PROGRAM TYPE    : DESKTOP",
    "SERVER DIR      : anon_ftp/updates",
    "SERVER INF FILE : 100KLV-UPD.cfg",
    "AFTER RUN       : kelvaro",
    "PROXY USING     : 0",
    "PROXY HOST      : Nil",
    "PROXY USER      : Nil",
    "PROXY PASSWORD  : Nil",
    "PROXY PORT      : Nil",
    "PROXY TYPE      : Nil",
};

// Decodes each CR LF line of a file with python3's binascii.a2b_uu; one decoded line per output line.
QStringList decodedByPython(const QString& file) {
    QProcess python;
    python.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import binascii,sys\n"
                        "data=open(sys.argv[1],'rb').read()\n"
                        "assert data.endswith(b'\\r\\n')\n"
                        "for l in data[:-2].split(b'\\r\\n'): print(binascii.a2b_uu(l).decode('latin-1'))\n"),
         file});
    if (!python.waitForFinished(20000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromLatin1(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

class Update : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        openDataModule();
        ASSERT_TRUE(target.isValid());
        info = QDir(target.path()).filePath(QStringLiteral("update.nfo"));
    }
    shell::UpdateResult run(const QString& dir) {
        return shell::runUpdate(dm->tbl_Config, fake(), dir, QStringLiteral("/opt/kelvaro/kelvaro-update"),
                                QStringLiteral("kelvaro"));
    }
    QByteArray written() const {
        QFile f(info);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir target;
    QString info;
};

TEST_F(Update, WritesTheTwelveEncodedLinesAndStartsTheUpdaterWithTheFilesPath) {
    ASSERT_TRUE(store::storeText(dm->tbl_Config, store::config_key::ProgramDir, target.path().toStdString()));
    // A longer file from before is replaced whole.
    {
        QFile old(info);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));
    }
    EXPECT_EQ(run(target.path()), shell::UpdateResult::Started);
    const QByteArray bytes = written();
    EXPECT_EQ(bytes, shell::updateInfoFile(QStringLiteral("kelvaro")));
    EXPECT_EQ(bytes.count("\r\n"), 12);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QStringList expected;
    for (const char* line : kGoldenLines)
        expected << QString::fromLatin1(line);
    EXPECT_EQ(decodedByPython(info), expected);
    ASSERT_EQ(fake().startedPrograms.size(), 1u);
    EXPECT_EQ(fake().startedPrograms[0].program, QStringLiteral("/opt/kelvaro/kelvaro-update"));
    EXPECT_EQ(fake().startedPrograms[0].arguments, QStringList{info});
    EXPECT_TRUE(fake().messages.empty());
    EXPECT_EQ(QString::fromLatin1(shell::ProgramVersion), QStringLiteral("1.0.0.0"));
}

// Another member of the group puts a link at update.nfo in the shared folder, pointing at a private
// file of the user, or a pipe: the entry is replaced by the file written, never followed or waited on.
TEST_F(Update, AnEntryAtTheFilesNameIsReplacedNeverFollowed) {
    ASSERT_TRUE(store::storeText(dm->tbl_Config, store::config_key::ProgramDir, target.path().toStdString()));
    QTemporaryDir home;
    const QString secret = QDir(home.path()).filePath(QStringLiteral("private.txt"));
    {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own bytes");
    }
    const std::function<bool()> plants[] = {
        [&] { return QFile::link(secret, info); },
        [&] { return ::mkfifo(QFile::encodeName(info).constData(), 0666) == 0; },
    };
    for (const auto& plant : plants) {
        QFile::remove(info);
        ASSERT_TRUE(plant());
        fake().reset();
        EXPECT_EQ(run(target.path()), shell::UpdateResult::Started);
        EXPECT_FALSE(QFileInfo(info).isSymLink());
        EXPECT_EQ(written(), shell::updateInfoFile(QStringLiteral("kelvaro")));
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("the user's own bytes"));
    }
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("update.nfo")});
}

// A run killed while it wrote update.nfo left its file under the working name: the next update removes
// it, and leaves what is no dead run's: a live run's (its lock held), a link to a file of the user's.
// Its own file is locked while it is written, so that a run beside it leaves it alone.
TEST_F(Update, WhatAKilledRunLeftIsRemovedAndTheFileIsLockedWhileWritten) {
    ASSERT_TRUE(store::storeText(dm->tbl_Config, store::config_key::ProgramDir, target.path().toStdString()));
    const QDir folder(target.path());
    const QString dead = q("update.nfo.0123456789abcdef.tmp"), live = q("update.nfo.1111111111111111.tmp"),
                  link = q("update.nfo.2222222222222222.tmp");
    for (const QString& name : {dead, live}) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half");
    }
    QTemporaryDir home;
    const QString secret = QDir(home.path()).filePath(q("private.txt"));
    {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(secret, folder.filePath(link)));
    const int held = ::open(QFile::encodeName(folder.filePath(live)).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    // Another open of the file being written meets its lock.
    struct Watching : testsupport::SystemCalls {
        bool locked = false;
        ssize_t write(int fd, const void* data, std::size_t len, off_t offset) override {
            const int other =
                ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            locked = other >= 0 && ::flock(other, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            if (other >= 0) ::close(other);
            return SystemCalls::write(fd, data, len, offset);
        }
    } layer;
    dbase::file_writes::setLayer(&layer);
    const shell::UpdateResult result = run(target.path());
    dbase::file_writes::setLayer(nullptr);
    ::close(held);
    EXPECT_EQ(result, shell::UpdateResult::Started);
    EXPECT_TRUE(layer.locked) << "the file was written without its lock";
    EXPECT_EQ(written(), shell::updateInfoFile(QStringLiteral("kelvaro")));
    EXPECT_EQ(
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
        (QStringList{q("update.nfo"), live, link}));
    EXPECT_TRUE(QFileInfo::exists(secret));
}

TEST_F(Update, WithoutTheProgramDirectoryEntryNothingIsWritten) {
    EXPECT_EQ(run(target.path()), shell::UpdateResult::NoProgramDir);
    EXPECT_EQ(fake().messageTexts(), QStringList{q("Program könyvtár nem állítható be !!!")});
    EXPECT_EQ(fake().messages[0].caption, q("Hiba történt:"));
    EXPECT_FALSE(QFile::exists(info));
    EXPECT_TRUE(fake().startedPrograms.empty());
}

TEST_F(Update, AnUpdaterThatCannotStartIsReported) {
    ASSERT_TRUE(store::storeText(dm->tbl_Config, store::config_key::ProgramDir, target.path().toStdString()));
    fake().startProgramResult = false;
    EXPECT_EQ(run(target.path()), shell::UpdateResult::NotStarted);
    EXPECT_EQ(fake().messageTexts(), QStringList{q("A frissítő program nem indítható el !!!")});
    EXPECT_EQ(fake().messages[0].caption, q("Hiba történt:"));
    EXPECT_TRUE(QFile::exists(info));
}

// The file's write, its sync or its folder's sync fails (a full disk, a network share's error): the
// update stops with the file named, no update.nfo and no temporary file left, no updater started.
TEST_F(Update, AFailedWriteOrSyncOfTheFileStopsTheUpdate) {
    ASSERT_TRUE(store::storeText(dm->tbl_Config, store::config_key::ProgramDir, target.path().toStdString()));
    struct Failing : testsupport::SystemCalls {
        enum class Call { Write, Sync, FolderSync } call = Call::Write;
        ssize_t write(int fd, const void* data, std::size_t len, off_t offset) override {
            return call == Call::Write ? ioError() : SystemCalls::write(fd, data, len, offset);
        }
        int sync(int fd) override { return call == Call::Sync ? ioError() : SystemCalls::sync(fd); }
        int syncFolder(int fd) override {
            return call == Call::FolderSync ? ioError() : SystemCalls::syncFolder(fd);
        }
    } layer;
    for (const auto call : {Failing::Call::Write, Failing::Call::Sync, Failing::Call::FolderSync}) {
        SCOPED_TRACE(int(call));
        QFile::remove(info);
        fake().reset();
        layer.call = call;
        dbase::file_writes::setLayer(&layer);
        try {
            run(target.path());
            ADD_FAILURE() << "written";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(QString::fromStdString(e.what()).indexOf(q("A ") + info + q(" állomány nem írható: ")), 0)
                << e.what();
        }
        dbase::file_writes::setLayer(nullptr);
        EXPECT_TRUE(fake().startedPrograms.empty());
        // A folder sync comes last: the file is in place, the update not taken for done.
        const QStringList left =
            QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        EXPECT_EQ(left, call == Failing::Call::FolderSync ? QStringList{q("update.nfo")} : QStringList{});
    }
}

class UpdateCommand : public ShellCommandsTest {
protected:
    void SetUp() override {
        ShellCommandsTest::SetUp();
        ASSERT_TRUE(target.isValid());
        window->ProgramDir = target.path();
        ASSERT_TRUE(
            store::storeText(dm->tbl_Config, store::config_key::ProgramDir, target.path().toStdString()));
    }
    QTemporaryDir target;
};

TEST_F(UpdateCommand, AStartedUpdaterEndsTheProgramWithoutAQuestion) {
    ASSERT_TRUE(window->invoke(QStringLiteral("Frissts1Click")));
    EXPECT_TRUE(window->terminating());
    EXPECT_TRUE(fake().messages.empty());
    ASSERT_EQ(fake().startedPrograms.size(), 1u);
    EXPECT_EQ(fake().startedPrograms[0].program,
              QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kelvaro-update")));
    EXPECT_EQ(fake().startedPrograms[0].arguments, QStringList{QDir(target.path()).filePath("update.nfo")});
}

TEST_F(UpdateCommand, NoUpdaterOrAFileThatCannotBeWrittenKeepsTheProgram) {
    fake().startProgramResult = false;
    window->menuItem(QStringLiteral("Frissts1"))->trigger();
    EXPECT_FALSE(window->terminating());
    EXPECT_EQ(fake().messageTexts(), QStringList{q("A frissítő program nem indítható el !!!")});

    fake().reset();
    window->ProgramDir = QDir(target.path()).filePath(QStringLiteral("nincs/ilyen"));
    window->menuItem(QStringLiteral("Frissts1"))->trigger();
    EXPECT_FALSE(window->terminating());
    EXPECT_TRUE(fake().startedPrograms.empty());
    ASSERT_EQ(fake().messages.size(), 1u);
    EXPECT_TRUE(fake().messages[0].text.contains(QStringLiteral("update.nfo")))
        << fake().messages[0].text.toStdString();
}

// update.nfo cannot be made where the program directory lies (a full disk, a folder the account may
// not write): the user reads the file named once and why in the program's words, the engine's
// Hungarian sentence with its name in parentheses, as the error handler tells an engine error, under a
// Hungarian desktop as under C; never the engine's own text or the file's working name. A right the
// folder lacks is told as the folder's (a new file is made there), not as "a folder or a file". The
// program goes on, no updater is started.
TEST_F(UpdateCommand, AnUpdateFileThatCannotBeMadeIsToldInTheProgramsWords) {
    struct Refusing : testsupport::SystemCalls {
        int err = 0;
        int make(int dirFd, const char* name, int flags, mode_t mode) override {
            if (QByteArray(name).startsWith(shell::UpdateFileName)) {
                errno = err;
                return -1;
            }
            return SystemCalls::make(dirFd, name, flags, mode);
        }
    } layer;
    const QString info = QDir(target.path()).absoluteFilePath(QStringLiteral("update.nfo"));
    const struct {
        int err;
        QString why;
    } cases[] = {
        {ENOSPC, q("A fájlba nem sikerült írni (megtelt a lemez, vagy nincs írási jog).\n(DBIERR_WRITEERR)")},
        {EACCES, q("A ") + target.path() +
                     q(" könyvtárban nincs joga új fájlt létrehozni, ezért a program nem tud oda írni.\n"
                       "(DBIERR_READONLYDIR)")},
    };
    for (const char* locale : testsupport::kTestLocales)
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << locale << ", " << std::strerror(c.err));
            const testsupport::CLocale inLocale(locale);
            if (!inLocale.ok()) continue;
            fake().reset();
            layer.err = c.err;
            dbase::file_writes::setLayer(&layer);
            window->menuItem(QStringLiteral("Frissts1"))->trigger();
            dbase::file_writes::setLayer(nullptr);
            EXPECT_FALSE(window->terminating());
            EXPECT_TRUE(fake().startedPrograms.empty());
            EXPECT_EQ(fake().messageTexts(),
                      QStringList{q("A ") + info + q(" állomány nem írható: ") + c.why});
            EXPECT_FALSE(QFile::exists(info));
        }
}

// The message of a manual that does not open, before what it says of the manual's place.
const char* const kNoManual = "Leírás.pdf állomány nem található vagy nincs telepítve Acrobat olvasó program !!!";

// The manual is taken relative to the program only: a PDF in the data folder (which other accounts of
// the group may write) or in the current directory is never opened as the manual.
TEST(Manual, IsTakenOnlyFromBesideTheProgram) {
    QTemporaryDir exe, data, current;
    const QString name = QString::fromUtf8(shell::ManualFileName);
    auto touch = [&](const QTemporaryDir& d) {
        QFile f(QDir(d.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch(current);
    touch(data);
    const QString before = QDir::currentPath();
    QDir::setCurrent(current.path());
    EXPECT_EQ(shell::findManual(exe.path()), QString()) << "never the current directory";
    touch(exe);
    EXPECT_EQ(shell::findManual(exe.path()), QDir(exe.path()).filePath(name));
    QDir::setCurrent(before);

    testsupport::FakeServices& services = fake();
    services.reset();
    shell::openManual(services, exe.path());
    ASSERT_EQ(services.openedUrls.size(), 1u);
    EXPECT_EQ(services.openedUrls[0], QUrl::fromLocalFile(QDir(exe.path()).filePath(name)));
    EXPECT_TRUE(services.messages.empty());

    services.reset();
    services.openUrlResult = false; // no viewer: the message says where the manual is
    shell::openManual(services, exe.path());
    services.openUrlResult = true;
    shell::openManual(services, QString());
    shell::openManual(services, QStringLiteral("/nincs/ilyen"));
    const QString missing = q(kNoManual);
    EXPECT_EQ(services.messageTexts(),
              (QStringList{missing + q("\n\nA leírás helye: ") + QDir(exe.path()).filePath(name) +
                               q("\nEgy PDF olvasó programmal ez megnyitható."),
                           missing,
                           missing + q("\n\nA leírást a program itt keresi:\n/nincs/share/kelvaro/") + name +
                               q("\n/nincs/ilyen/") + name}));
    EXPECT_EQ(services.messages[0].caption, q("Hiba történt:"));
}

// Where the manual is found from the executable's folder <p>/bin: an installation's <p>/share/kelvaro
// first, then beside the executable (a build folder). A folder of the manual's name, or the manual in
// another share folder, is no manual.
TEST(Manual, IsFoundInTheInstallationsShareFolderOrBesideTheProgram) {
    const QString name = QString::fromUtf8(shell::ManualFileName);
    const QString installed = q("share/kelvaro/") + name, beside = q("bin/") + name;
    struct Case {
        const char* layout;
        QStringList files, folders;
        QString found; // relative to the prefix; empty: none
    };
    const Case cases[] = {
        {"installed", {installed}, {}, installed},
        {"build folder", {beside}, {}, beside},
        {"both: the installation's", {installed, beside}, {}, installed},
        {"none", {}, {}, {}},
        {"a folder of its name", {}, {installed, beside}, {}},
        {"another share folder",
         {q("share/") + name, q("share/Kelvaro/") + name, q("share/doc/kelvaro/") + name},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        QTemporaryDir prefix;
        const QDir root(prefix.path());
        ASSERT_TRUE(root.mkpath(q("bin")));
        for (const QString& folder : c.folders)
            ASSERT_TRUE(root.mkpath(folder));
        for (const QString& file : c.files) {
            ASSERT_TRUE(root.mkpath(QFileInfo(root.filePath(file)).path()));
            QFile f(root.filePath(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(shell::findManual(root.filePath(q("bin"))),
                  c.found.isEmpty() ? QString() : root.filePath(c.found));
    }
}

// Help in an installation: the manual of <p>/share/kelvaro opened; without one, the message under its
// caption naming where it is looked for, nothing opened; with no viewer to open it, the message naming
// the manual's path.
TEST(Manual, HelpInAnInstallationOpensItsManualOrSaysItIsMissing) {
    QTemporaryDir prefix;
    const QDir root(prefix.path());
    const QString bin = root.filePath(q("bin")),
                  manual = root.filePath(q("share/kelvaro/") + QString::fromUtf8(shell::ManualFileName));
    ASSERT_TRUE(root.mkpath(q("bin")) && root.mkpath(q("share/kelvaro")));
    testsupport::FakeServices& services = fake();
    services.reset();
    shell::openManual(services, bin);
    EXPECT_TRUE(services.openedUrls.empty());
    EXPECT_EQ(services.messageTexts(),
              QStringList{q(kNoManual) + q("\n\nA leírást a program itt keresi:\n") + manual + q("\n") +
                          QDir(bin).filePath(QString::fromUtf8(shell::ManualFileName))});
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].caption, q("Hiba történt:"));

    QFile f(manual);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    services.reset();
    shell::openManual(services, bin);
    EXPECT_EQ(services.openedUrls, std::vector<QUrl>{QUrl::fromLocalFile(manual)});
    EXPECT_TRUE(services.messages.empty());

    services.reset();
    services.openUrlResult = false; // no viewer
    shell::openManual(services, bin);
    EXPECT_EQ(services.openedUrls, std::vector<QUrl>{QUrl::fromLocalFile(manual)});
    EXPECT_EQ(services.messageTexts(),
              QStringList{q(kNoManual) + q("\n\nA leírás helye: ") + manual +
                          q("\nEgy PDF olvasó programmal ez megnyitható.")});
}

// Help from the menu, with the manual in the program directory (the data folder) and none beside the
// program: the manual is reported missing; the PDF found there is not opened.
TEST_F(UpdateCommand, HelpNeverOpensAManualFromTheDataFolder) {
    if (!shell::findManual(QCoreApplication::applicationDirPath()).isEmpty())
        GTEST_SKIP() << "a manual lies where the test program would find it; remove it to include the test";
    QFile planted(QDir(window->ProgramDir).filePath(QString::fromUtf8(shell::ManualFileName)));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.close();
    fake().reset();
    window->menuItem(QStringLiteral("Segtsg1"))->trigger();
    EXPECT_TRUE(fake().openedUrls.empty());
    ASSERT_EQ(fake().messages.size(), 1u);
    const QString text = fake().messages[0].text;
    EXPECT_TRUE(text.startsWith(q(kNoManual))) << text.toStdString();
    // The places it names are the program's, never the data folder.
    EXPECT_TRUE(text.contains(QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QString::fromUtf8(shell::ManualFileName))))
        << text.toStdString();
    EXPECT_FALSE(text.contains(window->ProgramDir)) << text.toStdString();
}

} // namespace
