// The characteristics import forms driven as the user drives them, on a fresh data folder: files
// chosen through the open dialog and read, entries marked, sorted, searched, filtered and edited,
// the marked ones taken into the device add form, and the scratch table left as it was found.
#include "devices/characteristics_import_form.h"
#include "devices/form_names.h"
#include "devices/forms.h"

#include "dbase/table.h"
#include "tests/support/accessibility.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/typing.h"
#include "ui/db_grid.h"
#include "ui/navigator_bar.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using testsupport::addRecord;
using testsupport::child;
using testsupport::fakeServices;
using testsupport::q;

namespace {

using Entry = std::pair<std::string, std::string>;

// These texts must match the entries of the form's dialog filter letter for letter, because a test
// compares the dialog's selected entry with kHwinfo. The form shows the kind without the pattern:
// choosing kAida puts "AIDA64 - CSV" into LabeledEdit2.
const char* const kAida = "AIDA64 - CSV (*.csv)";
const char* const kWinAudit = "WinAudit - CSV (*.csv)";
const char* const kHwinfo = "HWiNFO32 - CSV (*.csv)";

// The helpers share two pieces of state with the form under test. One is the scratch table, whose
// cursor is the user's current row. The other is the fake services, which supply the dialog
// answers and collect the messages. Messages pile up until a test clears them, so a test that
// expects a single message after earlier ones clears the list first.
class CharacteristicsImport : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        // The order matters: the base fixture comes first, then the data module with the tables,
        // and last the forms, which are created on the form host.
        DataModuleTest::SetUp();
        openDataModule();
        devices::createForms(openFormHost(true));
    }

    dbase::Table& scratch() { return table("tbl_tmp"); }
    dbase::Table& staging() { return table("tbl_Hardver_tet_tmp"); }

    QDialog& open() { return showForm<QDialog>(q(devices::form_name::CharacteristicsImport)); }

    // The bytes go out without text translation, so the line endings a test writes are those the
    // reader meets. `f` closes when the function returns, which flushes the content before the
    // path is used.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(tmp.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    void click(QWidget& form, const char* button) {
        QTest::mouseClick(child<QAbstractButton>(form, button), Qt::LeftButton);
    }
    // The space key is used because a mouse click lands on the widget's centre, and in a check box
    // wider than its caption that point is outside the part that reacts. This flips the box, so
    // callers must know its present state.
    void toggle(QWidget& form, const char* box) {
        QTest::keyClick(child<QCheckBox>(form, box), Qt::Key_Space);
    }
    // The open dialog answers with this file and this filter entry.
    void choose(QWidget& form, const QString& path, const char* entry) {
        // Both answers are queued before the click, because the dialog is asked while the click is
        // being handled. Each dialog needs one path and one filter entry; pushing just one of them
        // would shift the answers of later dialogs.
        fakeServices().openFileAnswers.push_back(path);
        fakeServices().openFilterAnswers.push_back(q(entry));
        click(form, "SpeedButton1");
    }
    // If the choice is refused, the form keeps its earlier one, and the second click then reads
    // that earlier file.
    void read(QWidget& form, const QString& path, const char* entry) {
        choose(form, path, entry);
        click(form, "BitBtn3");
    }
    QString text(QWidget& form, const char* name) {
        // Labels are tried first, so one helper serves both the count labels and the edit fields.
        // A name that is no label is taken to be a line edit.
        if (auto* l = form.findChild<QLabel*>(q(name))) return l->text();
        return child<QLineEdit>(form, name)->text();
    }

    // Every entry the cursor shows, in its order.
    static std::vector<Entry> rows(dbase::Table& t, const char* name = "CARA", const char* value = "CARB") {
        std::vector<Entry> out;
        // The walk steps a separate cursor, so `t` itself is not stepped. The new cursor follows
        // the filter of `t`: the filter test relies on this to see just the rows let through.
        const std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(t);
        for (own->first(); !own->eof(); own->next())
            out.emplace_back(own->asString(name), own->asString(value));
        return out;
    }
    // The staging table keeps the same pair under other field names: TIP receives the entry's name
    // and ERT its value.
    std::vector<Entry> stagedRows() { return rows(staging(), "TIP", "ERT"); }
    // Moves the user's cursor (the grid's current row) to the entry of that name.
    void goTo(const std::string& name) {
        // This steps the shared table itself, so the next button click acts on the row found. With
        // duplicate names it stops at the first in the current order, and an entry hidden by a
        // filter is not found. The failure at the end does not stop the test, which goes on with
        // the cursor past the last row.
        dbase::Table& t = scratch();
        for (t.first(); !t.eof(); t.next())
            if (t.asString("CARA") == name) return;
        ADD_FAILURE() << "no entry " << name;
    }
    QStringList texts() const { return fakeServices().messageTexts(); }
};

// A small AIDA64 report: a header, three characteristics.
QByteArray aidaReport() {
    // Reading this gives four entries, not three, because the header line is an entry too: its
    // fifth field is "Field" and the rest is "Value". In record order the names are Field, CPU
    // Type, Memory, Disk, so Memory is at position 2 counted from 0. The CPU value keeps its
    // quotes and its comma.
    return "Page,Device,Group,Item,Field,Value\r\n"
           "Summary,Computer,,,CPU Type,\"Intel, 2 cores\"\r\n"
           "Summary,Computer,,,Memory,8 GB\r\n"
           "Summary,Computer,,,Disk,500 GB\r\n";
}

TEST_F(CharacteristicsImport, TheDeviceAddFormsButtonOpensItAndTheMarkedEntriesReachTheStagingGrid) {
    // The add form stays open behind the import form, since its own grid is what must show the
    // imported rows at the end.
    auto& add = showForm<QDialog>(q(devices::form_name::DeviceAdd));
    auto* button = child<QToolButton>(add, "SpeedButton4");
    ASSERT_TRUE(button->isEnabled());
    click(add, "SpeedButton4");
    ASSERT_TRUE(host->isShowing(q(devices::form_name::CharacteristicsImport)));
    auto& form = hostForm<QDialog>(q(devices::form_name::CharacteristicsImport));
    EXPECT_EQ(form.windowTitle(), q("Hardver eszköz jellemzők importálása:"));

    read(form, writeFile("pc.csv", aidaReport()), kAida);
    // This has to be an ASSERT, because the next line takes element 0, which does not exist if no
    // dialog was opened.
    ASSERT_EQ(fakeServices().fileDialogs.size(), 1u);
    EXPECT_EQ(fakeServices().fileDialogs[0].caption, q("Importálandó fájl kiválasztása:"));
    EXPECT_EQ(text(form, "LabeledEdit2"), q("AIDA64 - CSV"));
    EXPECT_EQ(text(form, "Label2"), q("4"));
    // A screen reader reads each count with its caption.
    EXPECT_EQ(testsupport::accessibleReading(child<QLabel>(form, "Label2")),
              q("Beolvasott import bejegyzések száma: 4"));
    EXPECT_EQ(testsupport::accessibleReading(child<QLabel>(form, "Label4")),
              q("Importálásra kijelölt bejegyzések száma: ") + child<QLabel>(form, "Label4")->text());
    goTo("CPU Type");
    click(form, "SpeedButton3");
    goTo("Disk");
    click(form, "SpeedButton3");
    EXPECT_EQ(text(form, "Label4"), q("2"));
    testsupport::press(form, "BitBtn2");
    // The list holds exactly one text, so nothing was reported as shortened: the longest value
    // here, the quoted CPU text, has 16 characters and the device takes 20.
    EXPECT_EQ(texts(), QStringList{q("Importálás rendben megtörtént !!!")});
    EXPECT_EQ(fakeServices().lastMessage()->caption, q("Információ:"));
    testsupport::press(form, "BitBtn1");
    EXPECT_FALSE(form.isVisible());

    // The rows arrive in record order with the quotes kept. Field and Memory were not marked and
    // so are missing.
    const std::vector<Entry> want = {{"CPU Type", "\"Intel, 2 cores\""}, {"Disk", "500 GB"}};
    EXPECT_EQ(stagedRows(), want);
    auto* grid = child<ui::DbGrid>(add, "DBGrid2");
    EXPECT_EQ(grid->model()->rowCount(), 2);
    // Closing the import form has emptied the scratch table, while the staged rows remain for the
    // add form.
    EXPECT_EQ(scratch().recordCount(), 0u);
    add.reject();
}

// One file for the reader: `entry` is the dialog entry that sets the kind, and `entries` are the
// pairs expected in record order. Their number is also the count the form must show.
struct ReaderCase {
    const char* what;
    const char* entry;
    QByteArray bytes;
    std::vector<Entry> entries;
};

TEST_F(CharacteristicsImport, EachKindReadsItsFilesWhateverTheirEndingsAndEncoding) {
    // An empty file counts as one empty line. The AIDA64 and WinAudit rules make an entry of any
    // line, so they give one blank pair; the HWiNFO32 rule skips a line without quotes and gives
    // none. In the accented texts the character after a hex escape must not itself be a hex digit,
    // or the compiler would take it into the escape.
    const std::vector<ReaderCase> cases = {
        {"AIDA64, CR LF",
         kAida,
         "a,b,c,d,CPU,Intel\r\na,b,c,d,RAM,8 GB\r\n",
         {{"CPU", "Intel"}, {"RAM", "8 GB"}}},
        {"AIDA64, LF, no last ending",
         kAida,
         "a,b,c,d,CPU,Intel\na,b,c,d,RAM,8 GB",
         {{"CPU", "Intel"}, {"RAM", "8 GB"}}},
        {"AIDA64, empty file", kAida, "", {{"", ""}}},
        {"WinAudit, LF",
         kWinAudit,
         "1,2,3,\"Name, long\",\"Value\"\n1,2,3,N2,V2\n",
         {{"\"Name, long\"", "Value"}, {"N2", "V2"}}},
        {"WinAudit, empty file", kWinAudit, "", {{"", ""}}},
        {"HWiNFO32, Windows-1250",
         kHwinfo,
         "\"Processzor t\xEDpus:\",\"K\xE9tmagos\"\r\nno quotes\r\n",
         {{"Processzor típus", "Kétmagos"}}},
        {"HWiNFO32, UTF-8 mark", kHwinfo, "\xEF\xBB\xBF\"Mem\xC3\xB3ria:\",\"8 GB\"", {{"Memória", "8 GB"}}},
        {"HWiNFO32, empty file", kHwinfo, "", {}},
    };
    auto& form = open();
    int n = 0;
    for (const ReaderCase& c : cases) {
        // The counter gives each case a file of its own, r1.csv, r2.csv and so on.
        read(form, writeFile(QStringLiteral("r%1.csv").arg(++n), c.bytes), c.entry);
        EXPECT_EQ(rows(scratch()), c.entries) << c.what;
        EXPECT_EQ(text(form, "Label2"), QString::number(c.entries.size())) << c.what;
        // Reopened for the next case, so each case sees only its own entries.
        form.reject();
        // The returned reference is not needed: `form`, taken before the loop, is still used for
        // the next case, which relies on the form object outliving its closing.
        open();
    }
    // No case may raise a message, not even the empty files.
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'\n').toStdString();
    form.reject();
}

TEST_F(CharacteristicsImport, EntriesAccumulateWhileTheCountShowsTheLastReadOnly) {
    auto& form = open();
    read(form, writeFile("a.csv", aidaReport()), kAida);
    read(form, writeFile("b.csv", "\"X:\",\"1\"\n\"Y:\",\"2\"\n"), kHwinfo);
    // Four entries from the AIDA64 report, its header included, and two from the second file make
    // 6, while the label shows the 2 of the last read.
    EXPECT_EQ(scratch().recordCount(), 6u);
    EXPECT_EQ(text(form, "Label2"), q("2"));
    EXPECT_EQ(text(form, "LabeledEdit2"), q("HWiNFO32 - CSV"));
    form.reject();
}

TEST_F(CharacteristicsImport, TheFileChoiceKeepsNameAndKindTogether) {
    auto& form = open();
    const QString report = writeFile("pc.csv", aidaReport());
    choose(form, report, kWinAudit);
    EXPECT_EQ(text(form, "LabeledEdit1"), report);
    EXPECT_EQ(text(form, "LabeledEdit2"), q("WinAudit - CSV"));

    // A cancel, a file that is not there and a folder: the message, the earlier choice stays.
    for (const QString& answer : {QString(), QDir(tmp.path()).filePath(q("gone.csv")), tmp.path()}) {
        // Without this the second and third rounds would also find the message of the round
        // before.
        fakeServices().messages.clear();
        choose(form, answer, kHwinfo);
        EXPECT_EQ(texts(), QStringList{q("A megadott állomány nem található !!!")});
        EXPECT_EQ(fakeServices().lastMessage()->caption, q("Hiba történt:"));
        EXPECT_EQ(text(form, "LabeledEdit1"), report);
        EXPECT_EQ(text(form, "LabeledEdit2"), q("WinAudit - CSV"));
    }
    // A file without an extension changes neither, so the next read is not parsed by another rule.
    fakeServices().messages.clear();
    choose(form, writeFile("report", "\"N:\",\"V\"\n"), kHwinfo);
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(text(form, "LabeledEdit1"), report);
    EXPECT_EQ(text(form, "LabeledEdit2"), q("WinAudit - CSV"));
    // The dialog opens on the entry chosen last.
    EXPECT_EQ(fakeServices().fileDialogs.back().selectedFilter, q(kHwinfo));
    EXPECT_EQ(fakeServices().fileDialogs.back().filter,
              q("AIDA64 - CSV (*.csv);;WinAudit - CSV (*.csv);;HWiNFO32 - CSV (*.csv)"));
    form.reject();
}

TEST_F(CharacteristicsImport, AReadNeedsNameAndKindAndAVanishedFileLeavesTheTableAsItWas) {
    auto& form = open();
    testsupport::press(form, "BitBtn3");
    EXPECT_EQ(texts(), QStringList{q("A beolvasandó fájl nevének és típusának megadása kötelező !!!")});
    EXPECT_EQ(fakeServices().lastMessage()->caption, q("Figyelem:"));
    // The import button stays disabled as long as nothing has been read.
    EXPECT_FALSE(child<QPushButton>(form, "BitBtn2")->isEnabled());

    read(form, writeFile("a.csv", aidaReport()), kAida);
    const QString second = writeFile("b.csv", aidaReport());
    choose(form, second, kAida);
    // The file goes after it was chosen, so the check made at the choice has already passed and
    // the read has to notice the loss itself.
    QFile::remove(second);
    fakeServices().messages.clear();
    testsupport::press(form, "BitBtn3");
    EXPECT_EQ(texts(), QStringList{q("A megadott állomány nem található !!!")});
    // The 4 are the rows of the first read: the failed one neither added its own four nor cleared
    // the table.
    EXPECT_EQ(scratch().recordCount(), 4u);
    EXPECT_EQ(text(form, "Label2"), q("4"));
    form.reject();
}

TEST_F(CharacteristicsImport, LeftoverRowsAreNeitherShownNorImported) {
    // One leftover row carries the mark "X" and the other does not. The marked one is the telling
    // case, as it would be imported if it outlived the opening of the form.
    addRecord(scratch(), {{"CARA", "Statisztika"}, {"CARB", "12"}, {"CARC", "X"}});
    addRecord(scratch(), {{"CARA", "Másik"}, {"CARB", "3"}});
    auto& form = open();
    EXPECT_EQ(scratch().recordCount(), 0u);
    EXPECT_EQ(child<ui::DbGrid>(form, "DBGrid1")->model()->rowCount(), 0);
    // One unmarked entry is read so that the import button becomes enabled. The refusal that
    // follows then shows that no mark is left anywhere in the table.
    read(form, writeFile("a.csv", "a,b,c,d,CPU,Intel\n"), kAida);
    testsupport::press(form, "BitBtn2");
    EXPECT_EQ(texts(), QStringList{q("Nincs importálásra megjelölt beolvasott bejegyzés !!!")});
    EXPECT_TRUE(stagedRows().empty());
    form.reject();
}

TEST_F(CharacteristicsImport, MarkingTwiceUnmarksAndAnEmptyTableRefusesMarkAndEdit) {
    auto& form = open();
    // Both buttons act on the current entry, one marking it and the other editing it, so with no
    // rows both must refuse with the same message.
    for (const char* button : {"SpeedButton3", "SpeedButton4"}) {
        fakeServices().messages.clear();
        click(form, button);
        EXPECT_EQ(texts(), QStringList{q("Nincsenek beolvasott bejegyzések !!!")}) << button;
        EXPECT_EQ(fakeServices().lastMessage()->caption, q("figyelem")) << button;
    }
    EXPECT_FALSE(host->isShowing(q(devices::form_name::CharacteristicsImportEdit)));

    read(form, writeFile("a.csv", aidaReport()), kAida);
    goTo("Memory");
    click(form, "SpeedButton3");
    // The field is read at the shared cursor, so this also shows that marking leaves the cursor on
    // Memory.
    EXPECT_EQ(scratch().asString("CARC"), "X");
    EXPECT_EQ(text(form, "Label4"), q("1"));
    click(form, "SpeedButton3");
    EXPECT_EQ(scratch().asString("CARC"), "");
    EXPECT_EQ(text(form, "Label4"), q("0"));
    // Row 2 is Memory, since the header line's entry is row 0. A null QString equals an empty one,
    // so either counts as no mark.
    EXPECT_EQ(child<ui::DbGrid>(form, "DBGrid1")->model()->index(2, 0).data().toString(), QString());
    form.reject();
}

TEST_F(CharacteristicsImport, ImportTakesEveryMarkedEntryUnderAFilterAndPutsTheFilterBack) {
    auto& form = open();
    read(form, writeFile("a.csv", aidaReport()), kAida);
    goTo("CPU Type");
    click(form, "SpeedButton3");
    goTo("Memory");
    click(form, "SpeedButton3");
    // The filter shows Disk only.
    click(form, "SpeedButton2");
    auto& filter = hostForm<QDialog>(q(devices::form_name::CharacteristicsImportFilter));
    testsupport::typeOver(child<QLineEdit>(filter, "Edit1"), q("Disk"));
    // CheckBox1 is the switch that puts the condition in force. It is flipped without a look at
    // its state, which relies on the dialog starting with it off.
    toggle(filter, "CheckBox1");
    testsupport::press(filter, "BitBtn2");
    testsupport::press(filter, "BitBtn1");
    ASSERT_EQ(scratch().recordCount(), 1u);
    // The condition is noted before the import, so the checks below compare with what the dialog
    // built and not with a text written here.
    const std::string condition = scratch().filter();

    testsupport::press(form, "BitBtn2");
    // Both marked entries are hidden by the filter, and Disk, the one visible row, is not marked.
    // An import that kept to the visible rows would find nothing to take.
    const std::vector<Entry> want = {{"CPU Type", "\"Intel, 2 cores\""}, {"Memory", "8 GB"}};
    EXPECT_EQ(stagedRows(), want);
    EXPECT_EQ(scratch().filter(), condition);
    EXPECT_TRUE(scratch().filtered());
    EXPECT_EQ(scratch().recordCount(), 1u);
    // The marks stay: importing again appends the same rows again.
    testsupport::press(form, "BitBtn2");
    EXPECT_EQ(stagedRows().size(), 4u);
    form.reject();
}

TEST_F(CharacteristicsImport, TextsTooLongForTheDeviceAreCountedAfterTheImport) {
    auto& form = open();
    // Names are cut to 30 characters and values to 20, so 35 and 25 are both too long. Each is
    // paired with a short partner, which must arrive whole.
    const QByteArray name(35, 'N');
    const QByteArray value(25, 'v');
    read(form,
         writeFile("a.csv", "a,b,c,d," + name + ",short\na,b,c,d,Short," + value + "\na,b,c,d,Fits,ok\n"),
         kAida);
    // The click marks the row this loop stands on, because the form and the loop share one cursor.
    // It works as long as marking does not move the cursor and no sort reorders the rows.
    for (scratch().first(); !scratch().eof(); scratch().next())
        click(form, "SpeedButton3");
    testsupport::press(form, "BitBtn2");
    // The success message comes first, then the count: the long name and the long value make 2
    // entries, and "Fits" is not counted. The extra parentheses keep the macro from splitting the
    // list at its comma.
    EXPECT_EQ(texts(), (QStringList{q("Importálás rendben megtörtént !!!"),
                                    q("Rövidítve átvett bejegyzések száma: 2 !!!")}));
    EXPECT_EQ(fakeServices().lastMessage()->caption, q("Információ:"));
    const std::vector<Entry> want = {
        {std::string(30, 'N'), "short"}, {"Short", std::string(20, 'v')}, {"Fits", "ok"}};
    EXPECT_EQ(stagedRows(), want);
    form.reject();
}

TEST_F(CharacteristicsImport, ClosingEmptiesTheScratchTableAndPutsItsIndexBack) {
    // The index is set before the form opens, so that there is something to put back. The form
    // works in record order at first, hence the empty name below.
    scratch().setIndexName("NUMA");
    auto& form = open();
    EXPECT_EQ(scratch().indexName(), "");
    read(form, writeFile("a.csv", aidaReport()), kAida);
    // The value sort changes the index once more, so closing has to restore NUMA and not merely
    // leave the index alone.
    toggle(form, "CheckBox2");
    click(form, "SpeedButton2");
    auto& filter = hostForm<QDialog>(q(devices::form_name::CharacteristicsImportFilter));
    testsupport::typeOver(child<QLineEdit>(filter, "Edit2"), q("8 GB"));
    toggle(filter, "CheckBox1");
    testsupport::press(filter, "BitBtn2");
    filter.reject();
    // The filter must really be on here, or the checks after closing would prove nothing.
    ASSERT_TRUE(scratch().filtered());
    testsupport::press(form, "BitBtn1");
    EXPECT_EQ(scratch().indexName(), "NUMA");
    EXPECT_EQ(scratch().filter(), "");
    EXPECT_FALSE(scratch().filtered());
    // The filter let one row of four through, so the three hidden ones had to be removed as well.
    EXPECT_EQ(scratch().rawRecordCount(), 0u);
}

TEST_F(CharacteristicsImport, SortBoxesExcludeEachOtherAndTheSearchFindsTheNearestEntry) {
    auto& form = open();
    auto* byName = child<QCheckBox>(form, "CheckBox1");
    // The sort boxes wait for a first read, as there is nothing to sort before it.
    EXPECT_FALSE(byName->isEnabled());
    read(form, writeFile("a.csv", aidaReport()), kAida);
    ASSERT_TRUE(byName->isEnabled());

    toggle(form, "CheckBox1");
    EXPECT_EQ(scratch().indexName(), "CARA");
    EXPECT_TRUE(child<QLineEdit>(form, "Edit1")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(form, "Edit2")->isEnabled());
    // In name order the entries are CPU Type, Disk, Field, Memory. A text beyond all of them, like
    // "Zz" below, stops at the last one.
    testsupport::typeOver(child<QLineEdit>(form, "Edit1"), q("me"));
    EXPECT_EQ(scratch().asString("CARA"), "Memory");
    testsupport::typeOver(child<QLineEdit>(form, "Edit1"), q("Zz"));
    EXPECT_EQ(scratch().asString("CARA"), "Memory") << "past every name: the last one";

    toggle(form, "CheckBox2");
    // Ticking one box unticks the other, empties the other's search text and disables its field,
    // so a search text never stands beside a sort it does not belong to.
    EXPECT_FALSE(byName->isChecked());
    EXPECT_EQ(scratch().indexName(), "CARB");
    EXPECT_TRUE(child<QLineEdit>(form, "Edit1")->text().isEmpty());
    EXPECT_FALSE(child<QLineEdit>(form, "Edit1")->isEnabled());
    // Values sort as text, so "500 GB" comes before "8 GB" and "5" finds Disk. By number, 8 would
    // be the nearest and Memory would be found.
    testsupport::typeOver(child<QLineEdit>(form, "Edit2"), q("5"));
    EXPECT_EQ(scratch().asString("CARA"), "Disk");

    // With neither box ticked the table goes back to record order.
    toggle(form, "CheckBox2");
    EXPECT_EQ(scratch().indexName(), "");
    EXPECT_FALSE(child<QLineEdit>(form, "Edit2")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(form, "Edit2")->text().isEmpty());
    EXPECT_TRUE(texts().isEmpty());
    form.reject();
}

// `name` and `value` are typed into Edit1 and Edit2. `both` and `either` are the and/or boxes,
// CheckBox2 and CheckBox3, and `on` is the switch, CheckBox1. When `message` is set,
// `visibleNames` is not looked at.
struct FilterCase {
    const char* what;
    const char* name;
    const char* value;
    bool both, either, on;
    std::optional<const char*> message;    // the refusal, when refused
    std::vector<std::string> visibleNames; // in record order
};

TEST_F(CharacteristicsImport, TheFilterDialogBuildsQuotedConditions) {
    // The conditions compare whole texts. Of the two CPU rows "and" with AMD keeps one, and "or"
    // of RAM and AMD gives the AMD row and the RAM row in record order. The apostrophe case
    // matters because the text goes into a condition that is itself quoted with apostrophes. A
    // connector needs both sides, and both sides need a connector.
    const std::vector<FilterCase> cases = {
        {"name only", "CPU", "", false, false, true, std::nullopt, {"CPU", "CPU"}},
        {"value only", "", "8 GB", false, false, true, std::nullopt, {"RAM"}},
        {"and", "CPU", "AMD", true, false, true, std::nullopt, {"CPU"}},
        {"or", "RAM", "AMD", false, true, true, std::nullopt, {"CPU", "RAM"}},
        {"an apostrophe", "O'Brien Kft.", "", false, false, true, std::nullopt, {"O'Brien Kft."}},
        {"case counts", "cpu", "", false, false, true, std::nullopt, {}},
        {"nothing given", "", "", false, false, true, "Nincs megadva szűrési feltétel !!!", {}},
        {"a connector alone", "", "", true, false, true, "Hibás a szűrési feltétel !!!", {}},
        {"a connector without a side", "CPU", "", false, true, true, "Hibás a szűrési feltétel !!!", {}},
        {"both sides without a connector",
         "CPU",
         "AMD",
         false,
         false,
         true,
         "Hibás a szűrési feltétel !!!",
         {}},
        {"switched off: stored, not applied",
         "RAM",
         "",
         false,
         false,
         false,
         std::nullopt,
         {"CPU", "CPU", "RAM", "O'Brien Kft."}},
    };
    auto& form = open();
    read(form, writeFile("w.csv", "1,2,3,CPU,Intel\n1,2,3,CPU,AMD\n1,2,3,RAM,8 GB\n1,2,3,O'Brien Kft.,x\n"),
         kWinAudit);
    click(form, "SpeedButton2");
    auto& filter = hostForm<QDialog>(q(devices::form_name::CharacteristicsImportFilter));
    EXPECT_EQ(filter.windowTitle(), q("Beolvasott import bejegyzések szűrése:"));
    // The dialog stays open through all the cases and its boxes keep their state, so a box is
    // flipped just when it differs from what the case wants.
    const auto setBox = [&](const char* box, bool on) {
        if (child<QCheckBox>(filter, box)->isChecked() != on) toggle(filter, box);
    };
    for (const FilterCase& c : cases) {
        // A working filter first, so that a refusal can be seen to leave it in force.
        scratch().setFilter("CARB = 'x'");
        scratch().setFiltered(false);
        fakeServices().messages.clear();
        testsupport::typeOver(child<QLineEdit>(filter, "Edit1"), q(c.name));
        testsupport::typeOver(child<QLineEdit>(filter, "Edit2"), q(c.value));
        setBox("CheckBox2", c.both);
        setBox("CheckBox3", c.either);
        setBox("CheckBox1", c.on);
        testsupport::press(filter, "BitBtn2");
        if (c.message) {
            EXPECT_EQ(texts(), QStringList{q(*c.message)}) << c.what;
            // A refused condition must not replace the stored one, not even by an empty text.
            EXPECT_EQ(scratch().filter(), "CARB = 'x'") << c.what;
            continue;
        }
        EXPECT_TRUE(texts().isEmpty()) << c.what;
        std::vector<std::string> names;
        for (const Entry& e : rows(scratch()))
            names.push_back(e.first);
        EXPECT_EQ(names, c.visibleNames) << c.what;
        // The count label follows the filter: 2 for "name only", but 4 for the switched-off case,
        // where nothing is hidden.
        EXPECT_EQ(text(form, "Label2"), QString::number(names.size())) << c.what;
    }
    // The switched-off condition was stored; ticking the switch applies it.
    EXPECT_EQ(scratch().filter(), "CARA = 'RAM'");
    // Edit1 still holds "RAM" from the last case, so the switch is the one thing that changes
    // before the condition is applied again.
    setBox("CheckBox1", true);
    testsupport::press(filter, "BitBtn2");
    EXPECT_EQ(scratch().recordCount(), 1u);
    filter.reject();
    form.reject();
}

TEST_F(CharacteristicsImport, TheEditDialogCorrectsTheCurrentEntry) {
    auto& form = open();
    read(form, writeFile("a.csv", aidaReport()), kAida);
    goTo("Memory");
    click(form, "SpeedButton4");
    ASSERT_TRUE(host->isShowing(q(devices::form_name::CharacteristicsImportEdit)));
    auto& edit = hostForm<QDialog>(q(devices::form_name::CharacteristicsImportEdit));
    EXPECT_EQ(edit.windowTitle(), q("Beolvasott import bejegyzés szerkesztése:"));
    EXPECT_EQ(child<QLineEdit>(edit, "DBEdit1")->text(), q("Memory"));
    testsupport::typeOver(child<QLineEdit>(edit, "DBEdit2"), q("16 GB"));
    auto* navigator = child<ui::NavigatorBar>(edit, "DBNavigator1");
    // The typed value is posted through the navigator before the dialog is closed, so the check
    // below sees a saved record.
    QTest::mouseClick(navigator->button(ui::NavigatorBar::Post), Qt::LeftButton);
    testsupport::press(edit, "BitBtn1");
    EXPECT_EQ(scratch().asString("CARB"), "16 GB");
    const std::vector<Entry> all = rows(scratch());
    // The corrected entry keeps its place, third after Field and CPU Type. The parentheses keep
    // the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(all[2], (Entry{"Memory", "16 GB"}));
    form.reject();
}

} // namespace
