// The export writers without a window: the text of a value, PadRight, memo lines and follow-up
// names; byte-exact CSV and text files of a small fixture per register; the questions and their
// answers; filter and order; refused targets; a failing disk; a read-back by Python's csv module.

#include "housekeeping/record_export.h"
#include "housekeeping/record_export_members.h"

#include "dbase/codepage.h"
#include "dbase/file_writes.h"
#include "dbase/table.h"
#include "store/data_module.h"
#include "tests/support/c_locale.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/faults.h"
#include "tests/support/needs_root.h"
#include "tests/support/other_account.h"
#include "tests/support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace housekeeping;
using testsupport::fakeServices;
using testsupport::q;
using ui::Button;

// A record: its fields as text (numbers and logical fields too) and its memos.
struct Row {
    // Field names with their values as text, in the form add() hands them to the table. Memos are
    // kept apart because they are stored through a different call, and they default to none so
    // that most rows can leave them out.
    testsupport::FieldValues fields;
    testsupport::FieldValues memos = {};
};

// Inserts one record: fields first, then memos, then post(), which closes the insert. Fields that
// are not listed stay empty, and many expected files below rely on that. The table keeps its
// filter, index and links, so a test that needs these sets them after its inserts.
void add(dbase::Table& t, const Row& row) {
    t.insert();
    for (const auto& [f, v] : row.fields)
        t.setString(f, v);
    for (const auto& [f, v] : row.memos)
        t.setMemo(f, v);
    t.post();
}

// `text` (UTF-8) followed by blanks up to `width` characters, never cut: the layout the files must show.
std::string pad(const std::string& text, int width) {
    // The length is taken from a QString, in characters and not in UTF-8 bytes. "Szín" has four
    // characters but five bytes, so pad("Szín", 22) must add 18 blanks; the std::string's own size
    // would give 17 and shift the column.
    const int length = int(QString::fromStdString(text).size());
    return length >= width ? text : text + std::string(std::size_t(width - length), ' ');
}

// A run of blanks, for empty columns and for the indentation of memo lines. Parentheses matter in
// the constructor: with braces the two values would be read as a list of characters.
std::string blanks(int n) {
    return std::string(std::size_t(n), ' ');
}

// The expected bytes of a file: the lines in Windows-1250, each ending in CR LF.
QByteArray fileOf(const std::vector<std::string>& lines) {
    // The lines are joined first and converted in one go. CR LF follows every line, the last one
    // included, and an empty list gives an empty file. A value that itself contains CR LF can
    // therefore be written as two neighbouring entries.
    std::string all;
    for (const auto& l : lines)
        all += l + "\r\n";
    const std::string bytes = dbase::utf8ToCp1250(all);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// A file that cannot be opened gives the text "<missing>", which no export writes. An empty array
// would look the same as an empty file. AnswersToTheQuestions depends on the exact text to tell
// files that were not written from those that were.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Turns file bytes back into UTF-8, so that a failed comparison prints legible text instead of raw
// Windows-1250 bytes.
std::string readable(const QByteArray& bytes) {
    return dbase::cp1250ToUtf8(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

// A macro, so that a failure is reported at the line of the test that used it. A braced list has
// to stand in parentheses of its own, because the preprocessor would split it at its commas.
// `path` appears twice in the expansion, so the argument must have no side effects.
#define EXPECT_FILE(path, lines)                                                                             \
    EXPECT_EQ(readable(contents(path)), readable(fileOf(lines))) << (path).toStdString()

// The rule that closes a record's block in registers whose text has sections of detail rows. 147
// is also the full width of an invoice item line.
const std::string Rule147(147, '_');
// The rule after each record of the plain registers, which list fields and at most a memo.
const std::string Rule99(99, '-');

// Runs the writers directly on the data module, without a host or a dialog. The helpers csv() and
// text() take the member's form name and the target file, and the tests then compare the files,
// the recorded messages and the state of the tables.
class RecordExport : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        fakeServices().reset();
        // Every question is agreed to unless a test queues other answers, so csv() writes all
        // follow-up files by default and overwrites existing ones.
        fakeServices().defaultAnswer = Button::Yes;
        dir = out.path();
    }
    // Dereferences the result of the lookup, so `name` has to be one of the known export members.
    const RecordExportDialogDef& member(const char* name) { return *recordExportMember(name); }
    // Passes the decimal sign explicitly, a comma unless told otherwise, so the expected files do
    // not depend on any locale. No hooks are given; the test that needs them calls writeCsvExport
    // itself.
    void csv(const char* form, const QString& file, const QString& dp = QStringLiteral(",")) {
        writeCsvExport(*dm, member(form), file, dp);
    }
    void text(const char* form, const QString& file, const QString& dp = QStringLiteral(",")) {
        writeTextExport(*dm, member(form), file, dp);
    }
    QString path(const char* name) const { return dir + QLatin1Char('/') + q(name); }

    // Two devices: the first with an empty memo, characteristics as long as and longer than their
    // column, and no users; the second with a memo of three paragraphs and one user.
    void devices() {
        // The first device fills all 18 exported fields, so a value in the wrong column shows up
        // at once. Its negative SZERT also covers the minus sign.
        add(dm->tbl_Hardver, {{{"SORSZ", "1"},
                               {"MEGNEV", "Asztali gép"},
                               {"ESZKTIP", "Számítógép"},
                               {"GYARTO", "Dell"},
                               {"GYARISZ", "SN-1"},
                               {"GYARTEV", "2020"},
                               {"BESZDAT", "2020.03.15"},
                               {"SZLASZ", "SZ-1"},
                               {"SZALL", "Győri Kft."},
                               {"BAR", "250000"},
                               {"SZAZON", "A-1"},
                               {"HVETDAT", "2020.03.20"},
                               {"TERVEL", "5"},
                               {"AKTERT", "100000"},
                               {"AKTERTD", "2024.12.31"},
                               {"SZERT", "-90000"},
                               {"FHE", "Pénzügy"},
                               {"FHI", "101"}}});
        // Only three fields are set, so most columns of this row are empty. The middle paragraph
        // of the memo has 51 characters, more than the 36 of a memo line, and must wrap. The line
        // break at the very end must not produce another line.
        add(dm->tbl_Hardver, {{{"SORSZ", "2"}, {"MEGNEV", "Nyomtató"}, {"GYARTEV", "2021"}},
                              {{"LEIRAS", "Első bekezdés.\r\nA második bekezdés hosszabb, ezért két sorba "
                                          "törik.\r\nHarmadik.\r\n"}}});
        // Both values fill their columns exactly: the name has 22 characters and the value 20, so
        // the text file shows them with no gap between.
        add(dm->tbl_Hardver_tet,
            {{{"SORSZ", "1"}, {"TIP", "Hálózati kártya típusa"}, {"ERT", "12345678901234567890"}}});
        // At 25 characters this name is three longer than its column, which proves that a long
        // value is written whole and pushes the next one to the right. The comma in the name and
        // in "3,2" must not lead to quotes in the CSV file.
        add(dm->tbl_Hardver_tet, {{{"SORSZ", "1"}, {"TIP", "Processzor órajele, (GHz)"}, {"ERT", "3,2"}}});
        add(dm->tbl_Hardver_tet, {{{"SORSZ", "2"}, {"TIP", "Szín"}, {"ERT", "fekete"}}});
        add(dm->tbl_Hardver_fh, {{{"SORSZ", "2"},
                                  {"NEV", "Kiss Anna"},
                                  {"BEOSZT", "Titkár"},
                                  {"TEL", "06-1-234"},
                                  {"EMAIL", "kiss@pelda.hu"}}});
        // Leaves the register on device 1, so each test starts its export from the same place.
        dm->tbl_Hardver.first();
    }

    // Users whose values hold the separator, quotes, CR LF, LF and CR, and one user without any.
    void quotingFixture() {
        // Each field holds a different reason for quoting: the separator, CR LF, inner quotes, a
        // lone LF, quotes at both ends, and a lone CR. EB is the counterexample, since a comma and
        // apostrophes need no quoting.
        add(dm->tbl_T_Felhaszn, {{{"NEV", "Kiss; Anna"},
                                  {"BEOSZT", "két\r\nsor"},
                                  {"TEL", "06 \"1\""},
                                  {"EMAIL", "a\nb"},
                                  {"EA", "\"idéz\""},
                                  {"EB", "sima, de 'vesszős'"},
                                  {"EC", "c\rd"}}});
        // A user with only a name shows that empty values stay bare and are not written as a pair
        // of quotes.
        add(dm->tbl_T_Felhaszn, {{{"NEV", "Nagy Béla"}}});
    }

    QTemporaryDir out;
    QString dir;
};

// What Python's csv module reads from a file of ours (Windows-1250, ";" between values): `script` gets
// the rows as `rows` and prints what the test compares.
QString readByPython(const QString& file, const char* script) {
    // The fixed part reads the file into `rows`, and the caller's script is appended after it.
    // newline='' hands line breaks inside values to the csv module untouched; without it Python
    // would turn CR LF into LF before the comparison.
    const std::string program = std::string(R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='cp1250') as f:
    rows = list(csv.reader(f, delimiter=';'))
)") + script;
    QProcess p;
    // The program text and the file name are separate arguments and no shell is involved, so
    // quotes and accents in them need no escaping. With -c the first argument after the program is
    // sys.argv[1].
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromStdString(program), file});
    // A python3 that does not start, runs longer than 30 seconds or ends with an error gives a
    // text holding its error output. The caller's comparison then fails and shows the reason.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<python3 failed: ") + QString::fromUtf8(p.readAllStandardError()) + u'>';
    return QString::fromUtf8(p.readAllStandardOutput());
}

// --- Building blocks ---------------------------------------------------------------------------------

TEST(ExportBlocks, PadRightCountsWindows1250BytesAndNeverCuts) {
    // The width is a minimum: "ab" gets two blanks, "abcd" fits exactly, and "abcdef" comes back
    // unchanged although it is longer than 4.
    EXPECT_EQ(padRight("ab", 4), "ab  ");
    EXPECT_EQ(padRight("abcd", 4), "abcd");
    EXPECT_EQ(padRight("abcdef", 4), "abcdef");
    // "ő" takes two bytes in UTF-8 but one in Windows-1250, so the text has to be converted before
    // it is padded. Padding the UTF-8 form to 3 would add just one blank.
    EXPECT_EQ(padRight(dbase::utf8ToCp1250("ő"), 3), "\xF5  "); // one byte, two blanks
}

TEST(ExportBlocks, MemoLinesBreakAtLineBreaksAndWrapAtTheBoxWidth) {
    // The cases below are built around 36 characters. If the width changes, the test stops here
    // instead of failing in several of them.
    ASSERT_EQ(MemoLineWidth, 36);
    const QString w36 = QString(36, QLatin1Char('x'));
    // In the wrapping case "ezért" ends at character 34, and "két" would end at 38, past the edge,
    // so the line breaks at the blank between them. That blank belongs to neither line. With 36
    // x's and " vége" the blank is the 37th character and is dropped as well. A word without a
    // blank is cut hard: 38 characters give 36 and 2. "a\r\n\r\n" gives "a" and one empty line,
    // not two.
    struct Case {
        const char* why;
        QString memo;
        std::vector<QString> lines;
    } cases[] = {
        {"empty", QString(), {}},
        {"a lone line break is one empty line", QStringLiteral("\r\n"), {QString()}},
        {"line breaks of three kinds", QStringLiteral("a\r\nb\nc\rd"), {"a", "b", "c", "d"}},
        {"the empty last line is not counted", QStringLiteral("a\r\n\r\n"), {"a", QString()}},
        {"exactly as wide as the box", w36, {w36}},
        {"a blank may stand past the edge", w36 + QStringLiteral(" vége"), {w36, QStringLiteral("vége")}},
        {"wrapped at the last blank that fits",
         QStringLiteral("A második bekezdés hosszabb, ezért két sorba törik."),
         {QStringLiteral("A második bekezdés hosszabb, ezért"), QStringLiteral("két sorba törik.")}},
        {"a word wider than the box is cut", w36 + QStringLiteral("yy"), {w36, QStringLiteral("yy")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(memoLines(c.memo), c.lines) << c.why;
}

TEST(ExportBlocks, FollowUpNamesComeFromTheExportFile) {
    // The suffix goes before the last dot of the file name. "jav.v2.csv" therefore becomes
    // "jav.v2_műv.csv", and in "/x/a.b/eszk" the folder's dot does not count, so "_Tet" lands at
    // the end. The extension keeps its capitals.
    const struct {
        const char* file;
        const char* suffix;
        const char* name;
    } cases[] = {
        {"/x/eszk.csv", "_Jell", "/x/eszk_Jell.csv"},       {"/x/eszk.CSV", "_Felh", "/x/eszk_Felh.CSV"},
        {"/x/lista.dat", "_Jell", "/x/lista_Jell.dat"},     {"/x/a.b/eszk", "_Tet", "/x/a.b/eszk_Tet"},
        {"/x/a.b/eszk.csv", "_műv", "/x/a.b/eszk_műv.csv"}, {"/x/jav.v2.csv", "_műv", "/x/jav.v2_műv.csv"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(followUpName(q(c.file), q(c.suffix)), q(c.name)) << c.file;
    // A dot in a folder name is no extension; where there is one, it comes back with its dot and
    // in its original case.
    EXPECT_EQ(fileExtension(QStringLiteral("/x/a.b/eszk")), QString());
    EXPECT_EQ(fileExtension(QStringLiteral("/x/eszk.CSV")), QStringLiteral(".CSV"));
}

TEST_F(RecordExport, ValuesAsTheFilesWriteThem) {
    auto& e = dm->tbl_Hardver_elem;
    // "2.50" is stored in a numeric field, so its text comes from the number and not from the
    // typed digits: it is expected as "2,5" without the closing zero. BAR is left out so that an
    // empty number can be checked as well.
    add(e, {{{"MEGNEV", "  Kábel"}, {"GYARTEV", "-12"}, {"AKTK", "2.50"}}});
    e.first();
    const QString hu = QLocale(QLocale::Hungarian, QLocale::Hungary).decimalPoint();
    const QString c = QLocale::c().decimalPoint();
    EXPECT_EQ(exportDecimalPoint(), hu); // the program's own, whatever the desktop's
    EXPECT_EQ(fieldText(e, "MEGNEV", hu), dbase::utf8ToCp1250("  Kábel")); // leading blanks stay
    EXPECT_EQ(fieldText(e, "GYARTEV", hu), "-12");
    EXPECT_EQ(fieldText(e, "AKTK", hu), "2,5");
    EXPECT_EQ(fieldText(e, "AKTK", c), "2.5");
    EXPECT_EQ(fieldText(e, "BAR", hu), ""); // empty
    // A whole number in a field that allows decimals is written without a decimal sign, so 3 gives
    // "3" and not "3,0".
    e.edit();
    e.setFloat("AKTK", 3);
    e.post();
    EXPECT_EQ(fieldText(e, "AKTK", hu), "3");

    auto& r = dm->tbl_Jav_karb;
    // Logical values are written as the English words "True" and "False". TVIZSGSZ is not set, and
    // an unset logical field must stay empty instead of turning into "False".
    add(r, {{{"DAT", "2024.01.02"}, {"JAV", "T"}, {"KARB", "F"}}});
    r.first();
    EXPECT_EQ(fieldText(r, "JAV", hu), "True");
    EXPECT_EQ(fieldText(r, "KARB", hu), "False");
    EXPECT_EQ(fieldText(r, "TVIZSGSZ", hu), "");
}

// --- CSV files ---------------------------------------------------------------------------------------

TEST_F(RecordExport, DeviceCsvWithBothFollowUps) {
    devices();
    const QString file = path("eszk.csv");
    csv("Form62", file);
    // The header and both rows have 18 columns. The second device fills three of them, and the 17
    // semicolons of its row have to be there all the same, or readers would lose the columns at
    // the end.
    EXPECT_FILE(
        file,
        (std::vector<std::string>{
            "Sorszám;Megnevezés;Eszköz típus;Gyártó;Gyári szám;Gyártás éve;Beszerzés dátuma;"
            "Besz.-i biz. száma;Szállító;Beszerzési ár;Számviteli azonosító;Haszn.-ba vét. dátuma;"
            "Tervezett élettartam;Akt. érték;Akt. ért. sz. dátuma;Számvit.-i érték;FH - Egység;FH - Iroda",
            "1;Asztali gép;Számítógép;Dell;SN-1;2020;2020.03.15;SZ-1;Győri Kft.;250000;A-1;2020.03.20;5;"
            "100000;2024.12.31;-90000;Pénzügy;101",
            "2;Nyomtató;;;;2021;;;;;;;;;;;;"}));
    // The characteristics of both devices go into one file, each row led by the number of its
    // device. "3,2" stays unquoted because the separator is a semicolon.
    EXPECT_FILE(path("eszk_Jell.csv"),
                (std::vector<std::string>{"Sorszám;Jellemző;Jellemző értéke",
                                          "1;Hálózati kártya típusa;12345678901234567890",
                                          "1;Processzor órajele, (GHz);3,2", "2;Szín;fekete"}));
    // The first device has no users and leaves no trace in this file; the rows come from the users
    // table alone.
    EXPECT_FILE(path("eszk_Felh.csv"),
                (std::vector<std::string>{"Sorszám;Név;Beosztás;Telefon;E-mail;Egyéb - A;Egyéb - B;Egyéb - C",
                                          "2;Kiss Anna;Titkár;06-1-234;kiss@pelda.hu;;;"}));
    // Each question follows the file it reports as finished, so the order is characteristics, then
    // users. After the last file there is no question.
    const QStringList questions = fakeServices().messageTexts();
    EXPECT_EQ(questions,
              (QStringList{
                  q("Hardver adatok exportálása elkészült ! Kívánja exportálni a hardver jellemzőket is ?"),
                  q("Hardver jellemzők exportálása elkészült ! Kívánja exportálni a hardver felhasználók "
                    "adatait is ?")}));
    for (const auto& m : fakeServices().messages)
        EXPECT_EQ(m.caption, q("Folytatás:"));

    // Bytes as other programs read them: Windows-1250, no byte-order mark, CR LF after the last line.
    const QByteArray bytes = contents(file);
    // "á" is the single byte E1 here; in UTF-8 it would be two bytes, and a byte-order mark would
    // come before the S. Either would fail this line.
    EXPECT_TRUE(bytes.startsWith("Sorsz\xE1m;"));
    EXPECT_TRUE(bytes.endsWith(";101\r\n2;Nyomtat\xF3;;;;2021;;;;;;;;;;;;\r\n"));
}

TEST_F(RecordExport, EveryRegisterCsvWithItsFollowUps) {
    // One record in each register is enough. Few fields are filled, with values that can be told
    // apart, so the semicolons around them show whether each stands under its own heading.
    add(dm->tbl_Szla, {{{"SZLASZ", "SZ-1"},
                        {"SZALL", "Győri Kft."},
                        {"SUMNETT", "1000"},
                        {"SUMAFA", "270"},
                        {"SUMBR", "1270"},
                        {"SZLAKELET", "2024.05.01"}}});
    // The item repeats the number and the supplier of the invoice above, and both appear in the
    // item's row of the follow-up file.
    add(dm->tbl_Szla_Tet, {{{"SZLASZ", "SZ-1"},
                            {"SZALL", "Győri Kft."},
                            {"TETSZ", "1"},
                            {"MEGNEV", "Egér"},
                            {"MENNY", "2"},
                            {"AFASZ", "27"}}});
    add(dm->tbl_T_Gyarto, {{{"GYART", "Dell"}, {"HWSW", "HW"}, {"ORSZ", "USA"}, {"EC", "c"}}});
    add(dm->tbl_T_Szall, {{{"SZALL", "Győri Kft."}, {"ADOSZ", "12345678-2-08"}, {"HAZSZ", "3/b"}}});
    add(dm->tbl_T_Felhaszn, {{{"NEV", "Kiss Anna"}, {"EMAIL", "kiss@pelda.hu"}}});
    add(dm->tbl_Hardver_elem,
        {{{"MEGNEV", "Kábel"}, {"BAR", "300"}, {"AKTK", "2.5"}, {"KERT", "750"}, {"RTTSZ", "4"}}});
    add(dm->tbl_Hardver_elem_tet, {{{"MEGNEV", "Kábel"}, {"TIP", "Hossz"}, {"ERT", "2 m"}}});
    // DATSORSZ is the date followed directly by the number: "2024.01.02" and "7" give
    // "2024.01.027". The operation added next carries the same value, which ties it to this
    // repair.
    add(dm->tbl_Jav_karb, {{{"DAT", "2024.01.02"},
                            {"SORSZ", "7"},
                            {"DATSORSZ", "2024.01.027"},
                            {"JAV", "T"},
                            {"KARB", "F"},
                            {"TKARB", "F"},
                            {"FMUNKO", "3"}}});
    add(dm->tbl_Jav_karb_muv, {{{"DATSORSZ", "2024.01.027"},
                                {"DAT", "2024.01.02"},
                                {"SORSZ", "7"},
                                {"MUVELET", "Tisztítás"},
                                {"EREDM", "1"}}});

    // Each case names a form, the file to export to and every file that must exist afterwards with
    // its lines. Form59, Form60 and Form61 list one file because these registers have no
    // follow-ups. In Form163's main file "True;False;False" covers three logical columns in a row.
    const struct {
        const char* form;
        const char* file;
        std::vector<std::pair<const char*, std::vector<std::string>>> files;
    } cases[] = {
        {"Form58",
         "szla.csv",
         {{"szla.csv",
           {"Szállító;Adószám;Bankszámla szám;Ir. sz.;Település;Utca;Ház szám;Számla szám;Számla "
            "kelte;Teljesítés "
            "kelte;Fizetési határidő;Fizetési mód;Rendelés szám;Szállítólevél szám;Kereskedő azonosító;Nettó "
            "összesen;ÁFA összesen;Bruttó összesen",
            "Győri Kft.;;;;;;;SZ-1;2024.05.01;;;;;;;1000;270;1270"}},
          {"szla_Tet.csv",
           {"Szállító;Számla szám;Tétel szám;Cikkszám;Megnevezés;Mennyiség;Egységár;Nettó ár;Áfa "
            "%;Áfa;Bruttó ár;"
            "Megjegyzés",
            "Győri Kft.;SZ-1;1;;Egér;2;;;27;;;"}}}},
        {"Form59",
         "gy.csv",
         {{"gy.csv",
           {"Gyártó;HW/SW;Ország;Külföldi cím;Ir. szám;Település;Utca; Ház szám;Telefon;Fax;E-mail;Internet "
            "cím;"
            "Ügyintéző;Egyéb-A;Egyéb-B;Egyéb-C",
            "Dell;HW;USA;;;;;;;;;;;;;c"}}}},
        {"Form60",
         "sz.csv",
         {{"sz.csv",
           {"Szállító;HW/SW;Ország;Adószám;EU Adószám;Bankszámla szám;Külföldi cím;Ir. szám;Település;Utca; "
            "Ház "
            "szám;Telefon;Fax;E-mail;Internet cím;Ügyintéző;Egyéb-A;Egyéb-B;Egyéb-C",
            "Győri Kft.;;;12345678-2-08;;;;;;;3/b;;;;;;;;"}}}},
        {"Form61",
         "f.csv",
         {{"f.csv",
           {"Név;Beosztás;Telefon;E-mail;Egyéb-A;Egyéb-B;Egyéb-C", "Kiss Anna;;;kiss@pelda.hu;;;"}}}},
        {"Form63",
         "e.csv",
         {{"e.csv",
           {"Megnevezés;Elem típus;Gyártó;Gyári szám;Gyártás éve;Utolsó besz.-i ár;Akt. készlet;Készl. ért. "
            "ut. "
            "besz.-i áron;Készl. ért. sz. dátuma;Utolsó rakt.-i tét. sz.",
            "Kábel;;;;;300;2,5;750;;4"}},
          {"e_Jell.csv", {"Megnevezés;Jellemző;Jellemző értéke", "Kábel;Hossz;2 m"}}}},
        {"Form163",
         "jav.csv",
         {{"jav.csv",
           {"Sorszám;Megnevezés;Eszköz típus;Gyártó;Gyártás éve;Gyári szám;Felhasználás helye - Egység;"
            "Felhasználás helye - Iroda;Dátum;Helyszín;Javítás;Karbantartás;Tervezett "
            "karbantartás;Felhasznált "
            "munkaóra;Egyéb - A;Egyéb - B;Egyéb - C;Állapot a javítás után;További vizsgálat "
            "szükséges;Javítást "
            "végezte - A;Javítást végezte - B",
            "7;;;;;;;;2024.01.02;;True;False;False;3;;;;;;;"}},
          {"jav_műv.csv",
           {"Sorszám;Dátum;Helyszín;Elvégzett művelet;Egyéb leírás a művelethez;Eredmény;Felhasznált hardver "
            "elem",
            "7;2024.01.02;;Tisztítás;;1;"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        // Every follow-up question is answered with Yes by the fixture's default, so one call
        // writes all files of the case.
        csv(c.form, path(c.file));
        for (const auto& [name, lines] : c.files)
            EXPECT_FILE(path(name), lines);
    }
    // The follow-up name is UTF-8 on disk like every other name.
    EXPECT_TRUE(QDir(dir).entryList().contains(q("jav_műv.csv")));
}

TEST_F(RecordExport, SoftwareFollowUpsHoldTheRowsOfTheExportedRecordsOnly) {
    auto& s = dm->tbl_Szoftver;
    // Records 1 and 3 belong to "MS" and record 2 does not. The filter set below lets just the
    // first two of these through. Record 3 has no TPF, so its column for a full or update version
    // must be empty.
    add(s, {{{"SORSZ", "1"}, {"MEGNEV", "Office"}, {"TPF", "T"}, {"GYARTO", "MS"}}});
    add(s, {{{"SORSZ", "2"}, {"MEGNEV", "Irodai"}, {"TPF", "F"}, {"GYARTO", "Más"}}});
    add(s, {{{"SORSZ", "3"}, {"MEGNEV", "Üres"}, {"GYARTO", "MS"}}});
    // Two associations for software 1; the next insert adds one for software 2. Only the former
    // belong to an exported record.
    for (const char* hw : {"11", "12"})
        add(dm->tbl_Szoftver_szg,
            {{{"SZVSORSZ", "1"}, {"SZVMEGN", "Office"}, {"SZGSORSZ", hw}, {"SZGMEGN", "Gép"}}});
    add(dm->tbl_Szoftver_szg,
        {{{"SZVSORSZ", "2"}, {"SZVMEGN", "Irodai"}, {"SZGSORSZ", "13"}, {"SZGMEGN", "Gép"}}});
    // The only element association belongs to software 2, which the filter hides. The elements
    // file must therefore come out with nothing but its header.
    add(dm->tbl_Szoftver_elem, {{{"SZVSORSZ", "2"}, {"SZVMEGN", "Irodai"}, {"ELEMMEGN", "Kulcs"}}});
    s.setFilter("GYARTO = 'MS'");
    s.setFiltered(true);

    std::vector<std::pair<int, int>> progress;
    // The hooks store into local vectors captured by reference, which is sound because
    // writeCsvExport calls them before it returns. `totals` gets one entry per file, while
    // `progress` runs on across all of them.
    ExportHooks hooks;
    std::vector<int> totals;
    hooks.tableStarted = [&](bool, int count) { totals.push_back(count); };
    hooks.progress = [&](int written, int percent) { progress.emplace_back(written, percent); };
    // Called without the csv() helper, since that one passes no hooks.
    writeCsvExport(*dm, *recordExportMember("Form64"), path("szv.csv"), QStringLiteral(","), hooks);

    EXPECT_FILE(
        path("szv.csv"),
        (std::vector<std::string>{
            "Sorszám;Gyártó;Megnevezés;Típus;Verzió;Kiadás;Nyelv;Sorozatszám;Teljes / Frissítés;Frissítés "
            "erről - Sorszám;Frissítés erről - Megnevezés;Licenc típus;Licencek száma;Mértékegység;Licenc "
            "konstrukció;Besz.-i biz. száma;Beszerzés dátuma;Szállító;Besz.-i ár;Számviteli az.;Haszn.-ba "
            "vétel dátuma;Terv. élettartam;Akt. érték;Akt. ért. sz. dátuma;Számviteli érték;Egyéb - A;Egyéb "
            "- B",
            "1;MS;Office;;;;;;True;;;;;;;;;;;;;;;;;;", "3;MS;Üres;;;;;;;;;;;;;;;;;;;;;;;;"}));
    // The rows are those of the exported software, 1 and 3, and record 3 has none. The association
    // of software 2 with device 13 is left out, unlike in the device export, where the follow-up
    // files hold the whole table.
    EXPECT_FILE(path("szv_Teszk.csv"),
                (std::vector<std::string>{"Szoftver sorsz.;Szoftver megn.;HW Eszköz sorsz.;HW Eszköz megn.",
                                          "1;Office;11;Gép", "1;Office;12;Gép"}));
    EXPECT_FILE(path("szv_Telem.csv"),
                (std::vector<std::string>{"Szoftver sorsz.;Szoftver megn.;HW Eelem megn."}));
    // The percentage runs against the rows each file holds: 2 records, 2 associations, none.
    EXPECT_EQ(totals, (std::vector<int>{2, 2, 0}));
    // The total starts anew with each file. Measured against the wrong file's count, the
    // percentage could pass 100.
    for (const auto& [written, percent] : progress)
        EXPECT_LE(percent, 100);
    // Progress is reported once a row. Entries 0 and 1 belong to the two software records and
    // entries 2 and 3 to the two associations, so 1 and 3 are the last rows of their files. The
    // third file has no rows and reports none.
    EXPECT_EQ(progress.at(1), std::make_pair(2, 100));
    EXPECT_EQ(progress.at(3), std::make_pair(2, 100));
}

TEST_F(RecordExport, RegisterFilterAndIndexDecideTheRecordsButNotTheWholeTableFollowUps) {
    devices();
    // The third device is added last but comes before "Nyomtató" by name, so the order of the rows
    // shows whether the index was followed.
    add(dm->tbl_Hardver, {{{"SORSZ", "3"}, {"MEGNEV", "Billentyűzet"}}});
    auto& h = dm->tbl_Hardver;
    // By MEGNEV the order is Asztali gép, Billentyűzet, Nyomtató, and the filter takes away the
    // first, which is device 1. What remains is device 3 and then device 2.
    h.setIndexName("MEGNEV");
    h.setFilter("SORSZ > 1");
    h.setFiltered(true);
    // The detail table gets a filter of its own, which removes the row of device 2. The two rows
    // left belong to device 1, which the register's filter hides, so they can appear only if the
    // devices' filter is not applied to them.
    dm->tbl_Hardver_tet.setFilter("ERT <> 'fekete'");
    dm->tbl_Hardver_tet.setFiltered(true);
    csv("Form62", path("eszk.csv"));
    const QByteArray main = contents(path("eszk.csv"));
    EXPECT_EQ(main.count("\r\n"), 3); // header, Billentyűzet, Nyomtató
    // The search texts end before the first accented letter, or leave it out, so plain ASCII
    // literals match the Windows-1250 bytes.
    EXPECT_LT(main.indexOf("3;Billenty"), main.indexOf("2;Nyomtat"));
    // Every characteristic that passes the characteristics' own filter, whatever the devices' filter.
    EXPECT_FILE(path("eszk_Jell.csv"),
                (std::vector<std::string>{"Sorszám;Jellemző;Jellemző értéke",
                                          "1;Hálózati kártya típusa;12345678901234567890",
                                          "1;Processzor órajele, (GHz);3,2"}));
    // The links are back and follow the device the register was left on.
    EXPECT_EQ(dm->tbl_Hardver_tet.masterSource(), &h);
    EXPECT_EQ(dm->tbl_Hardver_fh.masterSource(), &h);
    EXPECT_EQ(dm->tbl_Hardver_fh.masterFields(), "SORSZ");
    // The register is left on the last record it exported, Nyomtató. Through the restored link the
    // users table then shows that device's one user.
    EXPECT_EQ(h.asInt("SORSZ"), 2); // the last record in MEGNEV order
    EXPECT_EQ(dm->tbl_Hardver_fh.recordCount(), 1u);
}

TEST_F(RecordExport, AnswersToTheQuestions) {
    devices();
    const QString file = path("eszk.csv");
    const QString jell = path("eszk_Jell.csv"), felh = path("eszk_Felh.csv");
    // Puts a file with known content in place, to be recognised later as not overwritten. An
    // ASSERT inside a lambda leaves only the lambda, which is allowed here because it returns
    // nothing.
    auto old = [](const QString& p) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    };
    // `answers` are used in the order of the questions. In the fourth case Yes asks for the
    // characteristics, No keeps the existing _Jell file, and Yes still asks for the users, which
    // makes three questions. In the fifth, Yes overwrites the export file, the next two ask for
    // the follow-ups, and No keeps _Felh, which makes four. A file listed as existing but not as
    // written must keep its content.
    const struct {
        const char* why;
        bool existing[3]; // export file, _Jell, _Felh exist before
        std::vector<Button> answers;
        int questions;
        bool written[3];
    } cases[] = {
        {"an existing file kept: nothing written, no further question",
         {true, false, false},
         {Button::No},
         1,
         {false, false, false}},
        {"no follow-up wanted", {false, false, false}, {Button::No, Button::No}, 2, {true, false, false}},
        {"No to the first, Yes to the second",
         {false, false, false},
         {Button::No, Button::Yes},
         2,
         {true, false, true}},
        {"No to overwriting _Jell leads to the _Felh question",
         {false, true, false},
         {Button::Yes, Button::No, Button::Yes},
         3,
         {true, false, true}},
        {"No to overwriting _Felh ends the export",
         {true, false, true},
         {Button::Yes, Button::Yes, Button::Yes, Button::No},
         4,
         {true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const QString files[] = {file, jell, felh};
        // Files from the previous case are removed first, so what exists is exactly what this case
        // asks for.
        for (int i = 0; i < 3; ++i) {
            QFile::remove(files[i]);
            if (c.existing[i]) old(files[i]);
        }
        fakeServices().reset();
        fakeServices().answers.assign(c.answers.begin(), c.answers.end());
        fakeServices().defaultAnswer = Button::Cancel; // a question too many shows as a failure below
        csv("Form62", file);
        EXPECT_EQ(int(fakeServices().messages.size()), c.questions);
        for (int i = 0; i < 3; ++i) {
            const QByteArray now = contents(files[i]);
            // A file counts as written when it holds neither the old content nor the marker that
            // contents() returns for one that does not exist.
            const bool written = now != "old" && now != "<missing>";
            EXPECT_EQ(written, c.written[i]) << files[i].toStdString();
        }
        // Only the first case gets here. Its single message must be the question about
        // overwriting, not a question about a follow-up.
        if (c.existing[0] && !c.written[0]) {
            EXPECT_EQ(fakeServices().messages[0].text,
                      q("A megadott állománynév már létezik !  Felülírható?"));
            EXPECT_EQ(fakeServices().messages[0].caption, q("Felülírás:"));
        }
        // The links are back on every path.
        EXPECT_EQ(dm->tbl_Hardver_tet.masterSource(), &dm->tbl_Hardver);
        EXPECT_EQ(dm->tbl_Hardver_fh.masterFields(), "SORSZ");
    }
}

// What the export would refuse is refused before "Felülírható?", in the export's own words: as an
// ordinary account of the group, a file there it may not write, its own file of a group it is no member
// of whose members may write it (in a folder without set-group-ID), a folder it may not write. No question is asked, and the file
// stays as it was; under a Hungarian desktop as under C (the folder's refusal holds the system's words).
TEST_F(RecordExport, ARefusalKnownBeforeTheQuestionComesWithoutIt) {
    // Giving files to other owners and taking on another account both need root. Root itself would
    // pass the permission checks, so the export has to run as someone else.
    KELVARO_SKIP_UNLESS_ROOT("to take on an ordinary account, for whom a file's rights count");
    // The account is made a member of group 60000 and not of 60002. The second number also appears
    // in the expected text, because the group is named there by its number.
    constexpr gid_t shared = 60000, others = 60002;
    testsupport::TempDir tmp;
    // The first folder can be written by its group, so there only the file can be the reason for a
    // refusal. The second has no write right for anyone.
    const std::filesystem::path open = testsupport::groupFolder(tmp.path(), shared, 0775, "nyitott"),
                                closed = testsupport::groupFolder(tmp.path(), shared, 0555, "zart");
    // In the first case root owns the file and the group may only read it. In the second the
    // rights would allow writing, but a replacement file could not be given group 60002. In the
    // third anyone may write the file, yet no new file can be made in its folder. The folder's
    // message has both placeholders, the others none.
    struct Case {
        std::filesystem::path file;
        uid_t owner;
        gid_t group;
        mode_t mode;
        const char* why; // after the file's name; %1 the system's words for EACCES
    } const cases[] = {
        {open / "masik.csv", 0, shared, 0644,
         "\nAz állomány a root felhasználó tulajdona, és Ön nem írhatja, ezért a program nem írja felül."},
        {open / "idegen.csv", 65534, others, 0664,
         "\nAz állomány a 60002 azonosítójú csoporté, amelynek Ön nem tagja: az új állomány nem kaphatná meg "
         "ezt a csoportot, ezért a program nem írja felül. Adjon meg más nevet, vagy kérje meg a 60002 "
         "azonosítójú csoport egyik tagját, hogy ő készítse el az exportot."},
        {closed / "gyarto.csv", 0, shared, 0666, "\nA %2 könyvtárba nem írhat a program: %1"},
    };
    for (const char* locale : testsupport::kTestLocales)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << locale << ", " << c.file);
            {
                // The inner block closes the file, so its content is on record before the owner
                // changes.
                QFile f(QString::fromStdString(c.file.string()));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("previous");
            }
            ASSERT_EQ(::chown(c.file.c_str(), c.owner, c.group), 0);
            // The mode is set explicitly, because the mode a file is created with depends on the
            // umask of the process running the test.
            ASSERT_EQ(::chmod(c.file.c_str(), c.mode), 0);
            const QString file = QString::fromStdString(c.file.string());
            // The export runs under the other account with the locale set inside it. Everything
            // the test needs comes back in a single string: the message of the refusal, or
            // nothing, followed by the number of questions asked. A missing locale is reported the
            // same way.
            const std::string said = testsupport::asAccount(testsupport::nobody(022, {shared}), [&] {
                const testsupport::CLocale inLocale(locale);
                if (!inLocale.ok()) return std::string("no locale ") + locale;
                fakeServices().reset();
                std::string told;
                try {
                    text("Form62", file);
                } catch (const ExportError& e) {
                    told = e.what();
                }
                return told + "\nquestions: " + std::to_string(fakeServices().messages.size());
            });
            // rfind with position 0 tests whether the text starts so. A locale that is not
            // installed skips the case instead of failing it.
            if (said.rfind("no locale ", 0) == 0) continue;
            const bool folder = c.file.parent_path() == closed;
            QString why = q(c.why);
            // The system's words depend on the locale, and the folder is a temporary one, so both
            // are filled in here. arg with two values replaces %1 and %2 in one pass, so a percent
            // sign in the inserted words is not taken for a placeholder.
            if (folder)
                why =
                    why.arg(q(std::string_view(locale) == "C" ? "Permission denied" : "Engedély megtagadva"),
                            QString::fromStdString(closed.string()));
            // The opening words differ by what refused: the file "nem készíthető el" when its
            // folder does, and "nem írható" when the file does. Zero questions proves that the
            // refusal came first.
            const QString expected = (folder ? q("Az export állomány nem készíthető el: ")
                                             : q("Az export állomány nem írható: ")) +
                                     file + why + q("\nquestions: 0");
            EXPECT_EQ(said, expected.toStdString());
            EXPECT_EQ(contents(file), QByteArray("previous"));
        }
}

TEST_F(RecordExport, TargetsThatAreTheProgramsOwnFilesAreRefused) {
    devices();
    const QString data = QString::fromStdString(folder.string());
    // Each name must be refused for the CSV or the text writer, as csvFile says. Capitals make no
    // difference, memo files and the .jnl name count as the program's own, and so does a table
    // that is not the exported register's. The ones that do not exist under that spelling must not
    // be created either.
    const struct {
        const char* form;
        QString file;
        bool csvFile;
    } cases[] = {
        {"Form62", data + QStringLiteral("/Hardver.dbf"), true},
        {"Form62", data + QStringLiteral("/HARDVER.DBF"), false},
        {"Form62", data + QStringLiteral("/hardver.dbt"), true},
        {"Form163", data + QStringLiteral("/Jav_karb.DBT"), false},
        {"Form58", data + QStringLiteral("/kelvaro-1-2.jnl"), true},
        {"Form63", data + QStringLiteral("/Hardver_elem.dbf"), true},
        // a follow-up that would land on a table: "Hardver" + "_tet" is none, but the invoices' is
        {"Form58", data + QStringLiteral("/Szamla.dbf"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // For a name that does not exist both readings give "<missing>", so the comparison below
        // also proves that no file was made.
        const QByteArray before = contents(c.file);
        fakeServices().reset();
        if (c.csvFile)
            csv(c.form, c.file);
        else
            text(c.form, c.file);
        // One message means the refusal alone: neither a question about overwriting before it nor
        // one about a follow-up after it.
        ASSERT_EQ(fakeServices().messages.size(), 1u);
        EXPECT_EQ(fakeServices().messages[0].text,
                  q("Az export állomány nem lehet a program adatállománya !!!"));
        EXPECT_EQ(fakeServices().messages[0].caption, q("Hiba történt:"));
        EXPECT_EQ(contents(c.file), before);
    }
    EXPECT_EQ(dm->tbl_Hardver.recordCount(), 2u);
    // The same name in another folder is an ordinary file.
    fakeServices().reset();
    // Only the place decides: in the output folder the same name is accepted and its extension
    // kept, so the follow-up becomes Hardver_Jell.dbf.
    csv("Form62", path("Hardver.dbf"));
    EXPECT_TRUE(QFile::exists(path("Hardver.dbf")));
    EXPECT_TRUE(QFile::exists(path("Hardver_Jell.dbf")));
}

TEST_F(RecordExport, AWriteFailureLeavesTheTargetAsItWasAndTheLinksBack) {
    devices();
    // Each of these rows takes nine bytes in the file, "2;Sok;x" and CR LF. 300 of them make 2700
    // and pass the limit of 2000 set below, while the register file with its header and two
    // devices stays under it.
    for (int i = 0; i < 300; ++i)
        add(dm->tbl_Hardver_tet, {{{"SORSZ", "2"}, {"TIP", "Sok"}, {"ERT", "x"}}});
    const QString file = path("eszk.csv");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous");
    }
    {
        // The limit holds for this block only, so the checks after it run without it. The
        // overwrite question is answered with Yes, the register file is finished, and the failure
        // comes in the characteristics.
        testsupport::FileSizeLimit full(2000);
        EXPECT_THROW(csv("Form62", file), ExportError); // the characteristics file outgrows the disk
    }
    // "Sorszám;" takes eight bytes in Windows-1250. The text "previous" is gone, because a
    // finished file is kept even when a later one fails.
    EXPECT_EQ(contents(file).left(8), QByteArray("Sorsz\xE1m;")); // the register file was whole
    EXPECT_FALSE(QFile::exists(path("eszk_Jell.csv")));
    // The register file is the only one in the folder, so the half-written characteristics file
    // has been removed under whatever name it was being built.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 1); // no temporary file left
    EXPECT_EQ(dm->tbl_Hardver_tet.masterSource(), &dm->tbl_Hardver);
    EXPECT_EQ(dm->tbl_Hardver_fh.masterSource(), &dm->tbl_Hardver);

    {
        // 100 bytes are too few for even the first device's block, so this time the export file
        // itself fails. It goes to the same name, and the CSV content from before must still be
        // there.
        testsupport::FileSizeLimit full(100);
        EXPECT_THROW(text("Form62", file), ExportError);
    }
    EXPECT_EQ(contents(file).left(8), QByteArray("Sorsz\xE1m;"));     // the previous file stays
    EXPECT_THROW(csv("Form62", path("nincs/eszk.csv")), ExportError); // a folder that is not there
    // A missing folder is an error; the export does not create it.
    EXPECT_FALSE(QFile::exists(path("nincs")));
}

// An export that cannot be written says why in the system's words for the error met, in the user's
// language, as every other message of the program does (the C library's, never Qt's own wording of
// it), names the file (or the folder, where the folder refused the file made beside the name), and
// leaves the file under the name as it was and no temporary file. A write that writes nothing is an
// input or output error, and so is a sync of the file that fails: the file is synced before it takes
// the name. A folder sync that fails once the new file stands is told too; one the folder's file system
// cannot make (EINVAL) counts as made.
TEST_F(RecordExport, AFailedExportSaysWhyInTheSystemsWordsAndLeavesTheTargetAsItWas) {
    devices();
    const QString file = path("eszk.csv");
    // Stands in for the system calls the export writes through. Each override fails with the
    // chosen error number when one is set and otherwise passes the call on, so a case breaks one
    // step and the rest really happens on disk.
    struct Refusing : testsupport::SystemCalls {
        int makeErr = 0, writeErr = 0, syncErr = 0, renameErr = 0, folderSyncErr = 0;
        // Counted down by write(), so the calls after the first few work again. The export must
        // give up on a write that stores nothing and not go on as if it had worked.
        int writesNothing = 0; // so many writes write no byte, and say no error
        // Behaves as a failed system call does: errno set, -1 returned. errno is set immediately
        // before the return so that nothing can change it in between.
        static int failed(int err) {
            errno = err;
            return -1;
        }
        // Creating a file has two ways, with a name and without one, and both obey makeErr. The
        // case then fails whichever of them the export uses.
        int make(int dirFd, const char* name, int flags, mode_t mode) override {
            return makeErr ? failed(makeErr) : SystemCalls::make(dirFd, name, flags, mode);
        }
        int makeUnnamed(int dirFd, int flags, mode_t mode) override {
            return makeErr ? failed(makeErr) : SystemCalls::makeUnnamed(dirFd, flags, mode);
        }
        ssize_t write(int fd, const void* data, std::size_t len, off_t offset) override {
            // The comma operator counts down and then returns 0. errno is left alone, so the
            // expected "Input/output error" cannot come from it; the writing code has to supply
            // that reason itself.
            if (writesNothing > 0) return --writesNothing, 0;
            return writeErr ? failed(writeErr) : SystemCalls::write(fd, data, len, offset);
        }
        // The file's sync and the folder's are separate calls with separate errors, because they
        // fail at different times: the first before the new file takes its name, the second after.
        int sync(int fd) override { return syncErr ? failed(syncErr) : SystemCalls::sync(fd); }
        int rename(int fromDir, const char* from, int toDir, const char* to) override {
            return renameErr ? failed(renameErr) : SystemCalls::rename(fromDir, from, toDir, to);
        }
        int syncFolder(int fd) override {
            return folderSyncErr ? failed(folderSyncErr) : SystemCalls::syncFolder(fd);
        }
    };
    // What the user must be told and what then lies under the name. For Folder and File the old
    // content stays. For Stands the new file is in place and an error is still reported. For
    // Nothing the export succeeds without a word.
    enum class Told { Folder, File, Stands, Nothing };
    // `fault` sets one field of a fresh Refusing, `told` picks the form of the message, and the
    // last two are the system's words in each locale. EIO gives the same words in four cases but
    // leads to two outcomes, depending on the step it hits. The last case has no words because
    // EINVAL from the folder's sync is not reported.
    struct Case {
        const char* what;
        std::function<void(Refusing&)> fault;
        Told told;
        const char* c;
        const char* hungarian;
    } const cases[] = {
        {"no right in the folder", [](Refusing& r) { r.makeErr = EACCES; }, Told::Folder, "Permission denied",
         "Engedély megtagadva"},
        {"a full disk", [](Refusing& r) { r.writeErr = ENOSPC; }, Told::File, "No space left on device",
         "Nincs több hely a lemezen"},
        {"a write that writes nothing", [](Refusing& r) { r.writesNothing = 3; }, Told::File,
         "Input/output error", "Kimeneti/bemeneti hiba"},
        {"a sync of the file that fails", [](Refusing& r) { r.syncErr = EIO; }, Told::File,
         "Input/output error", "Kimeneti/bemeneti hiba"},
        {"a name that cannot be taken", [](Refusing& r) { r.renameErr = EIO; }, Told::File,
         "Input/output error", "Kimeneti/bemeneti hiba"},
        {"a folder sync that fails", [](Refusing& r) { r.folderSyncErr = EIO; }, Told::Stands,
         "Input/output error", "Kimeneti/bemeneti hiba"},
        {"a folder that cannot be synced", [](Refusing& r) { r.folderSyncErr = EINVAL; }, Told::Nothing, "",
         ""},
    };
    for (const char* locale : testsupport::kTestLocales) {
        // Lives for one pass of the loop, so each pass sets its own locale. A locale that is not
        // installed is passed over.
        const testsupport::CLocale inLocale(locale);
        if (!inLocale.ok()) continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << locale << ": " << c.what);
            // Clears the folder for each case, so that its listing at the end shows what this
            // export left. entryList returns a finished list, so files can be removed while it is
            // walked.
            for (const QString& name : QDir(dir).entryList(QDir::Files))
                QFile::remove(path(name.toUtf8().constData()));
            {
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("previous");
            }
            // A new object for every case, so no fault or count is carried over.
            Refusing layer;
            c.fault(layer);
            // The layer is set for the whole process and points to a local object. It must be
            // taken out again before `layer` goes out of scope, and before the checks below.
            dbase::file_writes::setLayer(&layer);
            std::string said;
            try {
                // The existing file brings the overwrite question, which the default answers with
                // Yes. In all cases but the last the register file ends in an error, so no
                // follow-up is begun.
                csv("Form62", file);
            } catch (const ExportError& e) {
                said = e.what();
            }
            // Stands after the try block, so it runs whether or not the export threw an
            // ExportError.
            dbase::file_writes::setLayer(nullptr);
            const QString why = q(std::string_view(locale) == "C" ? c.c : c.hungarian);
            QString told;
            // Builds the message from its parts. Folder names both the file and the folder, and
            // File names the file alone. Stands adds that after a power cut the file may be
            // missing or the earlier one may be in its place. For Nothing the text stays empty, as
            // does `said` when no exception came.
            switch (c.told) {
            case Told::Folder:
                told = q("Az export állomány nem készíthető el: ") + file + q("\nA ") + dir +
                       q(" könyvtárba nem írhat a program: ") + why;
                break;
            case Told::File:
                told = q("Az export állomány nem írható: ") + file + u'\n' + why;
                break;
            case Told::Stands:
                told = q("Az export állomány elkészült, de a nevét a rendszer nem tudta véglegesen a lemezre írni: ") +
                       file + u'\n' + why +
                       q("\nEgy áramkimaradás után az állomány hiányozhat, vagy a korábbi állhat a helyén.");
                break;
            case Told::Nothing:
                break;
            }
            EXPECT_EQ(said, told.toStdString());
            // Where the new file did not take the name, the old content must be whole. Otherwise
            // the first eight bytes must be those of the new header.
            if (c.told == Told::Folder || c.told == Told::File) {
                EXPECT_EQ(contents(file), QByteArray("previous"));
            } else {
                EXPECT_EQ(contents(file).left(8), QByteArray("Sorsz\xE1m;"));
            }
            const QStringList names = QDir(dir).entryList(QDir::Files);
            // After an error only the export file may be in the folder. The successful case is
            // left out because its follow-up files are there too.
            if (c.told != Told::Nothing) {
                EXPECT_EQ(names.join(u' ').toStdString(), "eszk.csv");
            }
            EXPECT_TRUE(names.filter(q(".tmp")).isEmpty()) << names.join(u' ').toStdString();
        }
    }
    // A folder that is not there.
    const testsupport::CLocale c("C");
    try {
        // Here the folder does not refuse, it is not there. The message takes the form used for
        // the file, with the words for that error.
        csv("Form62", path("nincs/eszk.csv"));
        ADD_FAILURE() << "written";
    } catch (const ExportError& e) {
        EXPECT_EQ(QString::fromStdString(e.what()),
                  q("Az export állomány nem írható: ") + path("nincs/eszk.csv") + q("\nNo such file or directory"));
    }
}

// A value holding ";", a quote or a line break (CR LF, LF or CR) in double quotes with its quotes doubled;
// every other value, empty ones included, as it is.
TEST_F(RecordExport, ValuesWithSeparatorsQuotesAndLineBreaksAreQuoted) {
    quotingFixture();
    csv("Form61", path("f.csv"));
    // The value "két", CR LF, "sor" is spread over two entries of the list, since fileOf puts CR
    // LF between them. The lone LF and CR stand inside their entries. Inner quotes are doubled: 06
    // "1" becomes 06 ""1"" within the outer pair, and a value that begins with a quote starts with
    // three.
    EXPECT_FILE(path("f.csv"),
                (std::vector<std::string>{"Név;Beosztás;Telefon;E-mail;Egyéb-A;Egyéb-B;Egyéb-C",
                                          "\"Kiss; Anna\";\"két",
                                          "sor\";\"06 \"\"1\"\"\";\"a\nb\";"
                                          "\"\"\"idéz\"\"\";sima, de \'vesszős\';\"c\rd\"",
                                          "Nagy Béla;;;;;;"}));
}

// --- Text files --------------------------------------------------------------------------------------

TEST_F(RecordExport, DeviceTextBlocks) {
    devices();
    text("Form62", path("eszk.txt"));
    // Values start at column 24, so the further lines of a memo are indented by 24 blanks. An
    // empty field keeps its label, colon and blank. Sections keep their title and column heads
    // without rows, as the users of device 1 show. The 22-character name touches its value, and
    // the longer one pushes "3,2" to the right, where it is still padded to 20. The rule and two
    // empty lines close each device, the last one too.
    std::vector<std::string> lines = {
        "Sorszám               : 1",
        "Megnevezés            : Asztali gép",
        "Eszköz típus          : Számítógép",
        "Gyártó                : Dell",
        "Gyári szám            : SN-1",
        "Gyártás éve           : 2020",
        "Beszerzés dátuma      : 2020.03.15",
        "Beszerzési biz. száma : SZ-1",
        "Szállító              : Győri Kft.",
        "Beszerzési ár         : 250000",
        "Számviteli azonosító  : A-1",
        "Haszn.-ba vét. dátuma : 2020.03.20",
        "Tervezett életteratam : 5",
        "Aktuális érték        : 100000",
        "Akt. ért. sz. dátuma  : 2024.12.31",
        "Számviteli érték      : -90000",
        "Felh. helye - Egység  : Pénzügy",
        "Felh. helye - Iroda   : 101",
        "",
        "Egyéb leírás          : ",
        "",
        "",
        "Hardver eszköz jellemzők",
        "------------------------",
        "",
        "Jellemző              Jellemző értéke     ",
        "",
        "Hálózati kártya típusa12345678901234567890",
        "Processzor órajele, (GHz)3,2" + blanks(17),
        "",
        "",
        "Hardver eszköz felhasználók",
        "---------------------------",
        "",
        "Név                        Beosztás                   Telefon        ",
        "",
        Rule147,
        "",
        "",
        "Sorszám               : 2",
        "Megnevezés            : Nyomtató",
        "Eszköz típus          : ",
        "Gyártó                : ",
        "Gyári szám            : ",
        "Gyártás éve           : 2021",
        "Beszerzés dátuma      : ",
        "Beszerzési biz. száma : ",
        "Szállító              : ",
        "Beszerzési ár         : ",
        "Számviteli azonosító  : ",
        "Haszn.-ba vét. dátuma : ",
        "Tervezett életteratam : ",
        "Aktuális érték        : ",
        "Akt. ért. sz. dátuma  : ",
        "Számviteli érték      : ",
        "Felh. helye - Egység  : ",
        "Felh. helye - Iroda   : ",
        "",
        "Egyéb leírás          : Első bekezdés.",
        blanks(24) + "A második bekezdés hosszabb, ezért",
        blanks(24) + "két sorba törik.",
        blanks(24) + "Harmadik.",
        "",
        "",
        "Hardver eszköz jellemzők",
        "------------------------",
        "",
        "Jellemző              Jellemző értéke     ",
        "",
        pad("Szín", 22) + pad("fekete", 20),
        "",
        "",
        "Hardver eszköz felhasználók",
        "---------------------------",
        "",
        "Név                        Beosztás                   Telefon        ",
        "",
        pad("Kiss Anna", 27) + pad("Titkár", 27) + pad("06-1-234", 15),
        "",
        "",
        Rule147,
        "",
        "",
    };
    EXPECT_FILE(path("eszk.txt"), lines);
    EXPECT_TRUE(fakeServices().messages.empty()); // no follow-up question after a text file
    // The characteristics are part of the device's block, so a text export makes one file only.
    EXPECT_FALSE(QFile::exists(path("eszk_Jell.txt")));
}

TEST_F(RecordExport, PlainRegisterTextHasNoBlankLine) {
    // The memo has two lines, and the second must be indented to where the values start. The next
    // manufacturer has no memo at all.
    add(dm->tbl_T_Gyarto, {{{"GYART", "Dell"}, {"HWSW", "HW"}}, {{"MEGJ", "Első sor\r\nMásodik"}}});
    add(dm->tbl_T_Gyarto, {{{"GYART", "HP"}}});
    add(dm->tbl_T_Felhaszn, {{{"NEV", "Kiss Anna"}, {"TEL", "1234"}}});
    text("Form59", path("gy.txt"));
    text("Form61", path("f.txt"));
    // Builds the sixteen field lines of a manufacturer. The two arguments are the only fields this
    // test fills, and the other lines end after the colon and a blank.
    auto manufacturer = [](const std::string& name, const std::string& hwsw) {
        return std::vector<std::string>{
            "Gyártó           : " + name, "HW / SW gyártó   : " + hwsw, "Ország           : ",
            "Külföldi cím cím : ",        "Irányító szám    : ",        "Település        : ",
            "Utca             : ",        "Ház szám         : ",        "Telefon          : ",
            "FAX              : ",        "E-mail           : ",        "Internet cím     : ",
            "Ügyintéző        : ",        "Egyéb - A        : ",        "Egyéb - B        : ",
            "Egyéb - C        : "};
    };
    // The second memo line is indented by 19, the width of a label with its colon and blank. HP's
    // empty memo still gets its label line. Rule99 closes each record, and the next one follows at
    // once without an empty line.
    std::vector<std::string> expected = manufacturer("Dell", "HW");
    expected.insert(expected.end(), {"Megjegyzések     : Első sor", blanks(19) + "Második", Rule99});
    const auto hp = manufacturer("HP", "");
    expected.insert(expected.end(), hp.begin(), hp.end());
    expected.insert(expected.end(), {"Megjegyzések     : ", Rule99});
    EXPECT_FILE(path("gy.txt"), expected);
    // The users register prints no memo: seven fields and the rule.
    EXPECT_FILE(path("f.txt"), (std::vector<std::string>{
                                   "Név       : Kiss Anna", "Beosztás  : ", "Telefon   : 1234",
                                   "Email     : ", "Egyéb - A : ", "Egyéb - B : ", "Egyéb - C : ", Rule99}));
}

TEST_F(RecordExport, InvoiceTextWithAndWithoutItems) {
    add(dm->tbl_Szla, {{{"SZLASZ", "A-1"},
                        {"SZALL", "Győri Kft."},
                        {"ADOSZ", "12345678-2-08"},
                        {"IRSZ", "9021"},
                        {"TELEP", "Győr"},
                        {"SZLAKELET", "2024.05.01"},
                        {"SUMNETT", "1000"},
                        {"SUMAFA", "270"},
                        {"SUMBR", "1270"}}});
    add(dm->tbl_Szla, {{{"SZLASZ", "B-2"}, {"SZALL", "Más"}}});
    // SZALL is left empty in this item. The number A-1 alone is enough to bring it under its
    // invoice, and nothing may appear under B-2.
    add(dm->tbl_Szla_Tet, {{{"SZLASZ", "A-1"},
                            {"TETSZ", "1"},
                            {"CIKKSZ", "C1"},
                            {"MEGNEV", "Egér"},
                            {"MENNY", "2"},
                            {"EGYSAR", "500"},
                            {"NETTAR", "1000"},
                            {"AFASZ", "27"},
                            {"AFA", "270"},
                            {"BRAR", "1270"},
                            {"MEGJ", "vezeték nélküli"}}});
    text("Form58", path("szla.txt"));
    // Builds an invoice's block down to the column heads of its items: pairs of a heading line and
    // a value line with an empty line after each. The arguments are the fields this test fills,
    // and fields that it leaves empty stand as blanks of their full width, so the trailing blanks
    // of a line count as well.
    auto head = [](const std::string& szall, const std::string& adosz, const std::string& irsz,
                   const std::string& telep, const std::string& szlasz, const std::string& kelet,
                   const std::string& net, const std::string& afa, const std::string& br) {
        return std::vector<std::string>{
            "Szállító                                  Adószám        Bankszámla szám           ",
            pad(szall, 40) + "  " + pad(adosz, 13) + "  " + blanks(26),
            "",
            "Ir. sz.  Település                                 Utca                       Ház szám ",
            pad(irsz, 4) + blanks(5) + pad(telep, 40) + "  " + blanks(25) + "  " + blanks(10),
            "",
            "Számla szám           Számla kelte  Teljesítés kelte  Fizetési határidő",
            pad(szlasz, 20) + "  " + pad(kelet, 10) + blanks(4) + blanks(10) + blanks(8) + blanks(10),
            "",
            "Fizetés módja         Rendelés szám         Szállítólevél szám    Kereskedő azonosító",
            blanks(20) + "  " + blanks(20) + "  " + blanks(20) + "  " + blanks(10),
            "",
            "Nettó össesen  ÁFA összesn  Bruttó összesen",
            pad(net, 15) + pad(afa, 13) + pad(br, 20),
            "",
            "",
            "Számla tételek",
            "--------------",
            "",
            "Tét. sz.  Cikkszám         Megnevezés                                Menny.  Egység ár  Nettó "
            "ár   ÁFA%  "
            "ÁFA        Bruttó ár  Megjegyzés"};
    };
    std::vector<std::string> expected =
        head("Győri Kft.", "12345678-2-08", "9021", "Győr", "A-1", "2024.05.01", "1000", "270", "1270");
    // The ten columns add up to 147 characters, the length of the rule below: 10, 17, 42, 8, 11,
    // 11, 6, 11, 11 and 20. The remark has 15 characters and is padded too.
    expected.push_back(pad("1", 10) + pad("C1", 17) + pad("Egér", 42) + pad("2", 8) + pad("500", 11) +
                       pad("1000", 11) + pad("27", 6) + pad("270", 11) + pad("1270", 11) +
                       pad("vezeték nélküli", 20));
    // Four empty lines come before the rule and two after it.
    expected.insert(expected.end(), {"", "", "", "", Rule147, "", ""});
    // The invoice without items has the same block, with the title and heads of the item table and
    // the same four empty lines. Only the item line is missing.
    const auto second = head("Más", "", "", "", "B-2", "", "", "", "");
    expected.insert(expected.end(), second.begin(), second.end());
    expected.insert(expected.end(), {"", "", "", "", Rule147, "", ""});
    EXPECT_FILE(path("szla.txt"), expected);
}

TEST_F(RecordExport, ElementSoftwareAndRepairTextBlocks) {
    // RTTSZ is set, yet the expected text has no line for it: the stock item number is a column of
    // the CSV file only. 2.5 is written with a comma here as well.
    add(dm->tbl_Hardver_elem, {{{"MEGNEV", "Kábel"}, {"AKTK", "2.5"}, {"RTTSZ", "9"}}});
    add(dm->tbl_Szoftver, {{{"SORSZ", "1"}, {"MEGNEV", "Office"}, {"TPF", "T"}}});
    add(dm->tbl_Szoftver_szg, {{{"SZVSORSZ", "1"}, {"SZGSORSZ", "11"}, {"SZGMEGN", "Asztali gép"}}});
    // A repair with both of its memos. HIBAJ has one line, and LEIRAS has two, so the second must
    // be indented.
    add(dm->tbl_Jav_karb, {{{"DAT", "2024.01.02"},
                            {"SORSZ", "7"},
                            {"DATSORSZ", "2024.01.027"},
                            {"JAV", "T"},
                            {"KARB", "F"},
                            {"TKARB", "F"}},
                           {{"HIBAJ", "Nem indul."}, {"LEIRAS", "Tápegység csere\r\nután jó."}}});
    add(dm->tbl_Jav_karb_muv, {{{"DATSORSZ", "2024.01.027"},
                                {"DAT", "2024.01.02"},
                                {"SORSZ", "7"},
                                {"HELYSZ", "Műhely"},
                                {"MUVELET", "Csere"},
                                {"EREDM", "1"},
                                {"FHELEM", "Táp"}}});
    // All three exports run before the comparisons. They go to different names, and text files
    // bring no follow-up questions.
    text("Form63", path("e.txt"));
    text("Form64", path("s.txt"));
    text("Form163", path("j.txt"));

    // An element without characteristics keeps the title and heads of that section, with empty
    // lines where the rows would be.
    EXPECT_FILE(path("e.txt"), (std::vector<std::string>{"Megnevezés                    : Kábel",
                                                         "Elem típus                    : ",
                                                         "Gyártó                        : ",
                                                         "Gyári szám                    : ",
                                                         "Gyártás éve                   : ",
                                                         "Utolsó beszerzési ár          : ",
                                                         "Aktuális készlet              : 2,5",
                                                         "Készl. ért. ut. besz.-i áron  : ",
                                                         "Készlet érték számítás dátuma : ",
                                                         "",
                                                         "Egyéb leírás                  : ",
                                                         "",
                                                         "",
                                                         "Hardver eszköz jellemzők",
                                                         "------------------------",
                                                         "",
                                                         "Jellemző              Jellemző értéke     ",
                                                         "",
                                                         "",
                                                         "",
                                                         Rule147,
                                                         "",
                                                         ""}));

    // The 27 field lines, two to a source line and to be read from left to right. Record 1 fills
    // three of them, and its logical TPF appears as "True".
    std::vector<std::string> software;
    for (const char* l : {"Sorszám                    : 1",      "Gyártó                     : ",
                          "Megnevezés                 : Office", "Típus                      : ",
                          "Verzió                     : ",       "Kiadás                     : ",
                          "Nyelv                      : ",       "Sorozatszám                : ",
                          "Teljes / Frissítés         : True",   "Frissítés erről s. sz.     : ",
                          "Frissítés erről megnevezés : ",       "Licenc típus               : ",
                          "Licencek száma             : ",       "Licenc mértékegység        : ",
                          "Licenc konstrukció         : ",       "Beszerzési bizonylat száma : ",
                          "Beszerzés dátuma           : ",       "Szállító                   : ",
                          "Beszerzési ár              : ",       "Számviteli azonosító       : ",
                          "Használatba vétel dátuma   : ",       "Tervezett élettartam       : ",
                          "Aktuális érték             : ",       "Aktuális érték sz. dátuma  : ",
                          "Számviteli érték           : ",       "Egyéb - A                  : ",
                          "Egyéb - B                  : "})
        software.push_back(l);
    // Two sections follow the memo. The device association has one row, its number padded to 11
    // and its name to 35. The element association is empty, so the rule follows its head after a
    // single empty line.
    software.insert(software.end(), {"",
                                     "Egyéb leírás               : ",
                                     "",
                                     "",
                                     "Társított Hardver Eszközök",
                                     "--------------------------",
                                     "",
                                     "Sorszám    Megnevezés",
                                     "",
                                     pad("11", 11) + pad("Asztali gép", 35),
                                     "",
                                     "",
                                     "Társított Hardver Elemek",
                                     "------------------------",
                                     "",
                                     "Megnevezés",
                                     "",
                                     Rule147,
                                     "",
                                     ""});
    EXPECT_FILE(path("s.txt"), software);

    // The labels take 30 characters with colon and blank, the same width by which the second memo
    // line is indented below.
    std::vector<std::string> repair;
    for (const char* l : {"Sorszám                     : 7",
                          "Megnevezés                  : ",
                          "Eszköz típus                : ",
                          "Gyártó                      : ",
                          "Gyártás éve                 : ",
                          "Gyári szám                  : ",
                          "Felhasználás helye - Egység : ",
                          "Felhasználás helye - Iroda  : ",
                          "Dátum                       : 2024.01.02",
                          "Helyszín                    : ",
                          "Javítás                     : True",
                          "Karbantartás                : False",
                          "Tervezett karbantartás      : False",
                          "Felhasznált munkaóra        : ",
                          "Egyéb - A                   : ",
                          "Egyéb - B                   : ",
                          "Egyéb - C                   : ",
                          "Állapot a javítás után      : ",
                          "További vizsgálat szükséges : ",
                          "Javítást végezte - A        : ",
                          "Javítást végezte - B        : "})
        repair.push_back(l);
    // The underline has 44 dashes, the number of characters in the title above it. The operation's
    // number and date come from its own record and are printed again in each row. The description
    // was not set, so its column is 21 blanks.
    repair.insert(
        repair.end(),
        {"", "Hiba jelenség               : Nem indul.", "", "Egyéb leírás                : Tápegység csere",
         blanks(30) + "után jó.", "", "", "Elvégzett javítási / karbantartási műveletek",
         std::string(44, '-'), "",
         "Sorszám Dátum      Helyszín             Elvégzett művelet         Egyéb leírás         Eredmény "
         "Felhasznált Hardver elem           ",
         "",
         pad("7", 8) + pad("2024.01.02", 11) + pad("Műhely", 21) + pad("Csere", 26) + blanks(21) +
             pad("1", 9) + pad("Táp", 35),
         "", "", Rule147, "", ""});
    EXPECT_FILE(path("j.txt"), repair);
}

// --- Read back by another program ----------------------------------------------------------------------

TEST_F(RecordExport, PythonsCsvModuleReadsTheFixtureBack) {
    devices();
    csv("Form62", path("eszk.csv"));
    // Joins the values of each row with "|", a character that does not occur in this fixture, so
    // the columns can be seen in plain text.
    const char* rowsJoined = "for row in rows: print('|'.join(row))\n";
    EXPECT_EQ(readByPython(path("eszk_Jell.csv"), rowsJoined),
              q("Sorszám|Jellemző|Jellemző értéke\n1|Hálózati kártya típusa|12345678901234567890\n"
                "1|Processzor órajele, (GHz)|3,2\n2|Szín|fekete\n"));
    // print ends the last row with a line break too, so the split gives one empty element after
    // the header and the two devices.
    const QStringList rows = readByPython(path("eszk.csv"), rowsJoined).split(QLatin1Char('\n'));
    ASSERT_GE(rows.size(), 3);
    EXPECT_EQ(rows[1],
              q("1|Asztali gép|Számítógép|Dell|SN-1|2020|2020.03.15|SZ-1|Győri Kft.|250000|A-1|2020.03.20|5|"
                "100000|2024.12.31|-90000|Pénzügy|101"));
    // 17 bars mean 18 columns: the reader gets the empty values at the end of the second device's
    // row as well.
    EXPECT_EQ(rows[2].count(QLatin1Char('|')), 17);
}

// Every value comes back whole, in its own column, line breaks and quotes as stored.
TEST_F(RecordExport, PythonsCsvModuleReadsQuotedValuesBack) {
    quotingFixture();
    csv("Form61", path("f.csv"));
    // JSON writes the line breaks inside values as \r and \n, so they stay visible and can be
    // compared exactly. The raw literals hold these backslashes as they are, and the ordinary "\n"
    // at the end is the line break added by print. rows[1:] leaves out the header.
    EXPECT_EQ(
        readByPython(path("f.csv"), "print(json.dumps(rows[1:], ensure_ascii=False))\n"),
        q(R"([["Kiss; Anna", "két\r\nsor", "06 \"1\"", "a\nb", "\"idéz\"", "sima, de 'vesszős'", "c\rd"], )"
          R"(["Nagy Béla", "", "", "", "", "", ""]])"
          "\n"));
}

} // namespace
