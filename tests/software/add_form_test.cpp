// The software add form: serials that never come back, several copies with the associations and
// the first-copy data on the first one only, all of a save or nothing of it, the checks of "Tárol"
// with their messages, and the pickers that stage the associations.
#include "tests/software/software_fixture.h"

#include "software/form_names.h"
#include "software/picker_form.h"

#include "masterdata/record_add_form.h"

#include "tests/support/typing.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace softwaretest;

// Drives the add form the way a user does, through named child widgets, and then reads the tables
// directly. A test usually opens the form, fills it, optionally stages associations or a source,
// presses store and closes with `reject()`, which also empties the staging tables.
class SoftwareAdd : public SoftwareTest {
protected:
    // Two devices and one element are the stock for the pickers. Their names matter: "Alfa gép"
    // sorts first and "Bét" leads to the other one.
    void SetUp() override {
        SoftwareTest::SetUp();
        addDevice(10, "Alfa gép");
        addDevice(11, "Béta gép");
        addRecord(table("tbl_Hardver_elem"), {{"MEGNEV", "Hálókártya"}});
    }
    masterdata::RecordAddForm& open() {
        return showForm<masterdata::RecordAddForm>(q(software::form_name::SoftwareAdd));
    }
    // Adds a row instead of changing one, so call it at most once in a test, before the form
    // opens.
    void setCounter(long long c) {
        addRecord(table("tbl_Config"), {{"A", "SZVSSZ"}, {"C", std::to_string(c)}});
    }
    // Gives -1 when there is no counter row, which tells "never saved" from any stored serial. It
    // leaves the shared table on index `A`.
    long long counter() {
        auto& c = table("tbl_Config");
        c.setIndexName("A");
        return c.findKey(std::string("SZVSSZ")) ? c.asInt("C") : -1;
    }
    QString text(QWidget& form, const char* name) {
        return testsupport::child<QLineEdit>(form, name)->text();
    }
    // Looks the field up as a plain `QWidget`, so the same helper serves the edit and the mask
    // fields.
    void type(QWidget& form, const char* name, const QString& text) {
        testsupport::typeOver(testsupport::child<QWidget>(form, name), text);
    }
    void choose(QWidget& form, const char* name, const QString& item) {
        auto* c = testsupport::child<QComboBox>(form, name);
        // `findText()` gives -1 for an unknown item, which clears the selection and fails the
        // assertion below. That assertion leaves this helper but not the calling test.
        c->setCurrentIndex(c->findText(item));
        ASSERT_GE(c->currentIndex(), 0) << item.toStdString();
    }
    // Fills in enough for a save to succeed. The unit "Per site" with 9 licences lets a save with
    // associations pass without the licence question; "Per device" is for the test that wants it.
    void fillSoftware(QWidget& form, const char* unit = "Per site") {
        type(form, "Edit2", q("Irodai csomag"));
        choose(form, "DBLookupComboBox1", q("Irodai"));
        choose(form, "DBLookupComboBox2", q("Alfa Kft."));
        type(form, "Edit3", q("2.1"));
        choose(form, "DBLookupComboBox9", q("OEM"));
        type(form, "MaskEdit5", q("9"));
        choose(form, "DBLookupComboBox7", q(unit));
        choose(form, "DBLookupComboBox8", q("Örök"));
    }
    // Stages devices 10 and 11 and the element through the add form's pickers.
    void stageAssociations(QWidget& form) {
        // Leaves two rows in the device staging table and one in the element staging table, the
        // numbers that the tests count on.
        testsupport::press(form, "BitBtn4");
        auto& devicePicker = hostForm<software::PickerForm>(q(software::form_name::DevicePickerForAdd));
        testsupport::press(devicePicker, "BitBtn2"); // "Alfa gép", the first by name
        // Typing the start of the name moves the picker to "Béta gép", so the next press adds a
        // second device and not the first one again.
        testsupport::typeOver(testsupport::child<QLineEdit>(devicePicker, "Edit1"), q("Bét"));
        testsupport::press(devicePicker, "BitBtn2");
        testsupport::press(devicePicker, "BitBtn1");
        testsupport::press(form, "BitBtn5");
        auto& elementPicker = hostForm<software::PickerForm>(q(software::form_name::ElementPickerForAdd));
        testsupport::press(elementPicker, "BitBtn2");
        testsupport::press(elementPicker, "BitBtn1");
    }
    // Presses "Tárol"; a question that the save may raise takes its answer from the fake, so set
    // the answer beforehand.
    void store(QWidget& form) { testsupport::press(form, "BitBtn2"); }
    // "Frissítés", then the first software of the source picker through "…".
    void chooseUpdateSource(QWidget& form) {
        // The update option has to be chosen first: with a full version "…" refuses and the picker
        // stays hidden.
        QTest::mouseClick(testsupport::child<QRadioButton>(form, "RadioButton2"), Qt::LeftButton);
        QTest::mouseClick(testsupport::child<QToolButton>(form, "SpeedButton2"), Qt::LeftButton);
        auto& sourcePicker = hostForm<software::PickerForm>(q(software::form_name::SourcePickerForAdd));
        testsupport::press(sourcePicker, "BitBtn2");
        testsupport::press(sourcePicker, "BitBtn1");
    }
    std::string field(int serial, const char* name) {
        const std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(table("tbl_Szoftver"));
        own->setFiltered(false);
        own->setIndexName("SORSZ");
        return own->findKey(double(serial)) ? own->asString(name) : "<none>";
    }
};

struct CopyCase {
    // The text typed into the copies field, which may be empty.
    const char* copies;
    // How many records the save must make from it.
    int stored;
};

// Runs the same save once for each copy count listed at `INSTANTIATE_TEST_SUITE_P`.
class SoftwareAddCopies : public SoftwareAdd, public testing::WithParamInterface<CopyCase> {};

TEST_P(SoftwareAddCopies, ConsecutiveSerialsAndOnlyTheFirstGetsItsOwnData) {
    const CopyCase c = GetParam();
    {
        // The counter says 4 but serial 7 is taken, so the form must offer 8, one above the higher
        // of the two, and not 5.
        setCounter(4);
        addSoftware(7, "Forrás"); // the counter lags behind a stored serial
        auto& form = open();
        EXPECT_EQ(text(form, "Edit1"), "8");
        fillSoftware(form);
        type(form, "Edit5", q("L-1"));
        stageAssociations(form);
        chooseUpdateSource(form);
        EXPECT_EQ(text(form, "Edit11"), "7");
        EXPECT_EQ(text(form, "Edit9"), "Forrás");
        type(form, "MaskEdit8", q(c.copies));
        store(form);

        // With three copies `last` is 8 + 3 - 1 = 10: the counter must end at 10 and the form
        // offer 11. With one copy the numbers are 8 and 9.
        const int last = 8 + c.stored - 1;
        EXPECT_EQ(counter(), last);
        EXPECT_EQ(text(form, "Edit1"), QString::number(last + 1));
        // Proves that no copy too many was stored.
        EXPECT_EQ(field(last + 1, "MEGNEV"), "<none>");
        for (int serial = 8; serial <= last; ++serial) {
            const bool first = serial == 8;
            EXPECT_EQ(field(serial, "MEGNEV"), "Irodai csomag") << serial;
            // Stored as an update on every copy, even though the source itself goes to the first
            // one alone.
            EXPECT_EQ(field(serial, "TPF"), "F") << serial;
            // A purchase date left blank is stored as the bare separators of its mask, not as an
            // empty text.
            EXPECT_EQ(field(serial, "BESZDAT"), ".  .") << serial;
            EXPECT_EQ(field(serial, "SZAZON"), first ? "L-1" : "") << serial;
            EXPECT_EQ(field(serial, "FERROLSSZ"), first ? "7" : "") << serial;
            EXPECT_EQ(field(serial, "FERROLMEGN"), first ? "Forrás" : "") << serial;
            EXPECT_EQ(rows("tbl_Szoftver_szg", serial), first ? 2 : 0) << serial;
            EXPECT_EQ(rows("tbl_Szoftver_elem", serial), first ? 1 : 0) << serial;
        }
        // A successful save uses the staged rows up, so the next software starts without
        // associations.
        EXPECT_EQ(rows("tbl_Szoftver_szg_tmp"), 0);
        EXPECT_EQ(rows("tbl_Szoftver_elem_tmp"), 0);
        // The association rows carry the software's own fields.
        const std::unique_ptr<dbase::Table> szg = dbase::Table::cursorOf(table("tbl_Szoftver_szg"));
        // Without this the cursor could follow the master's current record; the check needs the
        // first association row whatever software is current.
        szg->setMasterSource(nullptr);
        szg->first();
        EXPECT_EQ(szg->asString("SZVMEGN"), "Irodai csomag");
        EXPECT_EQ(szg->asString("SZVGYARTO"), "Alfa Kft.");
        EXPECT_EQ(szg->asString("SZVVERZIO"), "2.1");
        form.reject();
    }
}

// An empty field and "0" both mean one record, the same as "1".
INSTANTIATE_TEST_SUITE_P(CopyCounts, SoftwareAddCopies,
                         testing::Values(CopyCase{"", 1}, CopyCase{"0", 1}, CopyCase{"1", 1},
                                         CopyCase{"3", 3}));

TEST_F(SoftwareAdd, AFailureAtTheElementRowStoresNothingAndKeepsTheStagedRows) {
    setCounter(4);
    auto& form = open();
    fillSoftware(form);
    stageAssociations(form);
    // With its table closed the element row cannot be written, so the save breaks off partway. The
    // software and device rows must then be absent as well.
    table("tbl_Szoftver_elem").close();
    store(form);
    // Opened again before the counts below, which read this table too.
    table("tbl_Szoftver_elem").open();
    ASSERT_NE(fake().lastMessage(), nullptr);
    EXPECT_EQ(fake().lastMessage()->text, q("Hiba történt !!!"));
    EXPECT_EQ(fake().lastMessage()->caption, q("Szoftver állomány:"));
    EXPECT_EQ(rows("tbl_Szoftver"), 0);
    EXPECT_EQ(rows("tbl_Szoftver_szg"), 0);
    EXPECT_EQ(rows("tbl_Szoftver_elem"), 0);
    // The counter is part of the same save: it stays at 4, and the form goes on offering 5.
    EXPECT_EQ(counter(), 4);
    // The staged rows and the typed text survive the failure, so the user can try again without
    // entering them anew.
    EXPECT_EQ(rows("tbl_Szoftver_szg_tmp"), 2);
    EXPECT_EQ(rows("tbl_Szoftver_elem_tmp"), 1);
    EXPECT_EQ(text(form, "Edit2"), "Irodai csomag");
    EXPECT_EQ(text(form, "Edit1"), "5");
    form.reject();
    // Leaving the form is what empties the staging table here, as the save did not.
    EXPECT_EQ(rows("tbl_Szoftver_szg_tmp"), 0);
}

TEST_F(SoftwareAdd, EachFailingCheckGivesItsMessageAndStoresNothing) {
    struct Case {
        // Name of the field that gets the bad text; the others keep the good values of
        // `fillSoftware()`.
        const char* input;
        const char* text;
        const char* message;
        const char* caption;
    };
    // Refused values include gaps inside a number, signs, decimals, too many digits, a day that
    // does not exist (2024.02.30), an unfinished date, and a use date one day before the purchase
    // date.
    const Case cases[] = {
        {"Edit2", "", "A szoftver megnevezésének megadása kötelező !!!", "Figyelem:"},
        {"MaskEdit5", "", "A licencek számának megadása kötelező !!!", "Figyelem:"},
        {"MaskEdit5", "1 2", "Hibás a licencek száma adat !!!", "Hiba történt:"},
        // A number keeps what its places have no room for and what is no digit: refused, not dropped.
        {"MaskEdit5", "9999 1", "Hibás a licencek száma adat !!!", "Hiba történt:"},
        {"MaskEdit5", "12,5", "Hibás a licencek száma adat !!!", "Hiba történt:"},
        {"MaskEdit2", "1500.5", "Hibás a beszerzési ár adat !!!", "Hiba történt:"},
        {"MaskEdit4", "-5", "Hibás a tervezett élettartam adat !!!", "Hiba történt:"},
        {"MaskEdit9", "123456789 1", "Hibás a számviteli érték adat !!!", "Hiba történt:"},
        {"MaskEdit8", "1 5", "Hibás a létrehozandó szoftver adatrekordok száma adat !!!", "Hiba történt:"},
        {"MaskEdit8", "10 5", "Hibás a létrehozandó szoftver adatrekordok száma adat !!!", "Hiba történt:"},
        {"MaskEdit8", "2,", "Hibás a létrehozandó szoftver adatrekordok száma adat !!!", "Hiba történt:"},
        {"MaskEdit8", "1000", "Hibás a létrehozandó szoftver adatrekordok száma adat !!!", "Hiba történt:"},
        {"MaskEdit5", "12345", "Hibás a licencek száma adat !!!", "Hiba történt:"},
        {"MaskEdit5", "12345678", "Hibás a licencek száma adat !!!", "Hiba történt:"},
        {"MaskEdit1", "2024.02.30", "Hibás a beszerzés dátuma adat !!!", "Hiba történt:"},
        {"MaskEdit3", "2024.1", "Hibás a haználatba vétel dátuma adat !!!", "Hiba történt:"},
        {"MaskEdit3", "2024.04.30",
         "A használatba vétel dátuma nem lehet kisebb, mint a beszerzés dátuma !!!", "Figyelem:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " '" + c.text + "'");
        fake().reset();
        auto& form = open();
        fillSoftware(form);
        // The order check needs a purchase date to compare with: 2024.04.30 lies before
        // 2024.05.01. For the unfinished "2024.1" it makes sure that the message is about the use
        // date alone.
        if (QLatin1String(c.input) == QLatin1String("MaskEdit3")) type(form, "MaskEdit1", q("2024.05.01"));
        type(form, c.input, q(c.text));
        store(form);
        ASSERT_NE(fake().lastMessage(), nullptr);
        EXPECT_EQ(fake().lastMessage()->text, q(c.message));
        EXPECT_EQ(fake().lastMessage()->caption, q(c.caption));
        EXPECT_EQ(rows("tbl_Szoftver"), 0);
        // No counter row existed, and a refused save must not create one.
        EXPECT_EQ(counter(), -1);
        // Closed in every round, so the next case starts from a freshly opened form and not from
        // the bad value.
        form.reject();
    }
}

// The licence count takes the field's four digits, as on the modify form.
TEST_F(SoftwareAdd, AFourDigitLicenceCountIsStored) {
    auto& form = open();
    fillSoftware(form);
    type(form, "MaskEdit5", q("9999"));
    store(form);
    // With no counter and no software stored, the first serial is 1.
    EXPECT_EQ(field(1, "LICSZ"), "9999");
    form.reject();
}

TEST_F(SoftwareAdd, EqualDatesPassAndAFullVersionWithASourceIsRefused) {
    auto& form = open();
    fillSoftware(form);
    type(form, "MaskEdit1", q("2024.05.01"));
    type(form, "MaskEdit3", q("2024.05.01"));
    // No radio button was clicked, so the form still stands at full version and "…" must answer
    // with a message instead of the picker.
    QTest::mouseClick(testsupport::child<QToolButton>(form, "SpeedButton2"), Qt::LeftButton);
    EXPECT_EQ(fake().lastMessage()->text,
              q("Teljes szoftver verziót választott, így a frissítés forrása nem adható meg !!!"));
    EXPECT_FALSE(hostForm<software::PickerForm>(q(software::form_name::SourcePickerForAdd)).isVisible());
    store(form);
    // Use on the day of purchase is allowed; just an earlier date is refused.
    EXPECT_EQ(field(1, "HVETDAT"), "2024.05.01");
    // "T" marks the full version, where an update is stored with "F".
    EXPECT_EQ(field(1, "TPF"), "T");
    // There was no counter row before, so the save also has to create it, with the serial just
    // given out.
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(text(form, "Edit1"), "2");
    form.reject();
}

// "✕" beside the update source's name empties the source chosen through "…", as on the modify form;
// with no source it says so. A software stored after it has no update source.
TEST_F(SoftwareAdd, TheRemoveButtonEmptiesTheUpdateSource) {
    // Serial 7 without a counter row makes the new software number 8, the serial read back below.
    addSoftware(7, "Forrás");
    auto& form = open();
    fillSoftware(form);
    chooseUpdateSource(form);
    ASSERT_EQ(text(form, "Edit9"), "Forrás");

    auto* remove = testsupport::child<QToolButton>(form, "SpeedButton3");
    EXPECT_EQ(remove->text(), QStringLiteral("\u2715"));
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(text(form, "Edit11"), "");
    EXPECT_EQ(text(form, "Edit9"), "");
    // Counted between the two clicks: the first one empties the source, and the second must add
    // exactly one message.
    const std::size_t messages = fake().messages.size();
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_EQ(fake().messages.size(), messages + 1);
    EXPECT_EQ(fake().lastMessage()->text, q("Nincs megadva a frissítés forrása !!!"));

    store(form);
    EXPECT_EQ(field(8, "MEGNEV"), "Irodai csomag");
    EXPECT_EQ(field(8, "FERROLSSZ"), "");
    EXPECT_EQ(field(8, "FERROLMEGN"), "");
    form.reject();
}

TEST_F(SoftwareAdd, NoToTheLicenceQuestionStoresNothing) {
    auto& form = open();
    fillSoftware(form, "Per device");
    // Two licences per device stand against two devices and one element, three associated items in
    // all, and the form asks before it stores.
    type(form, "MaskEdit5", q("2"));
    stageAssociations(form);
    fake().answer({ui::Button::No});
    store(form);
    ASSERT_NE(fake().lastMessage(), nullptr);
    EXPECT_EQ(fake().lastMessage()->text, q("A licencek száma: 2, a licenc mértékegység: Per device.   Ön 2 "
                                            "hardver eszközt és 1 hardver elemet "
                                            "társított a szoftverhez. Biztosan tárólhatók az adatok ?"));
    EXPECT_EQ(rows("tbl_Szoftver"), 0);
    // No leaves the staged rows in place, so the Yes below stores the software without choosing
    // them again.
    EXPECT_EQ(rows("tbl_Szoftver_szg_tmp"), 2);
    fake().answer({ui::Button::Yes});
    store(form);
    EXPECT_EQ(rows("tbl_Szoftver"), 1);
    form.reject();
}

TEST_F(SoftwareAdd, PickersRefuseDuplicatesAndAnEmptyTable) {
    auto& form = open();
    stageAssociations(form);
    // Opens the device picker a second time; the first device by name, "Alfa gép", is already
    // staged and must be refused.
    testsupport::press(form, "BitBtn4");
    auto& devicePicker = hostForm<software::PickerForm>(q(software::form_name::DevicePickerForAdd));
    testsupport::press(devicePicker, "BitBtn2");
    EXPECT_EQ(fake().lastMessage()->text,
              q("Ezt a sorszámú hardver eszközt már társítottuk a felveendő szoftverhez !!!"));
    EXPECT_EQ(fake().lastMessage()->caption, q("Hiba történt:"));
    testsupport::press(devicePicker, "BitBtn1");
    testsupport::press(form, "BitBtn5");
    auto& elementPicker = hostForm<software::PickerForm>(q(software::form_name::ElementPickerForAdd));
    testsupport::press(elementPicker, "BitBtn2");
    EXPECT_EQ(fake().lastMessage()->text,
              q("Ezt a megnevezésű hardver elemet már társítottuk a felveendő szoftverhez !!!"));
    testsupport::press(elementPicker, "BitBtn1");
    // The counts are still those of `stageAssociations()`, so the refused rows were not added.
    EXPECT_EQ(rows("tbl_Szoftver_szg_tmp"), 2);
    EXPECT_EQ(rows("tbl_Szoftver_elem_tmp"), 1);

    // "Törlés" on the grids removes rows at once; an empty grid says so.
    testsupport::child<QAction>(form, "rls1")->trigger();
    // The single element row goes without a question; the second trigger then finds the grid empty
    // and reports it.
    EXPECT_EQ(rows("tbl_Szoftver_elem_tmp"), 0);
    testsupport::child<QAction>(form, "rls1")->trigger();
    EXPECT_EQ(fake().lastMessage()->text, q("Nincs társított hardver elem !!!"));

    // An empty device table: reported, and the staging table keeps its index.
    auto& staging = table("tbl_Szoftver_szg_tmp");
    // Puts the index in a known state, so the check after the refused add can tell whether the
    // picker changed it.
    staging.setIndexName("");
    // The devices have serials 10 and 11, so this filter matches none and the table looks empty
    // without deleting anything.
    table("tbl_Hardver").setFilter("SORSZ = 0");
    table("tbl_Hardver").setFiltered(true);
    testsupport::press(form, "BitBtn4");
    // The picker found earlier in the test is used again: the host shows the same object, so the
    // reference still holds.
    testsupport::press(devicePicker, "BitBtn2");
    EXPECT_EQ(fake().lastMessage()->text, q("Üres a hardver eszköz adattábla !!!"));
    EXPECT_EQ(staging.indexName(), "");
    EXPECT_EQ(rows("tbl_Szoftver_szg_tmp"), 2);
    testsupport::press(devicePicker, "BitBtn1");
    form.reject();
}

TEST_F(SoftwareAdd, StagedRowsLeftBehindNeverReachANewSoftware) {
    // Stands for a row that an earlier session left in the staging table; no form has been opened
    // yet.
    addRecord(table("tbl_Szoftver_szg_tmp"), {{"SZGSORSZ", "10"}, {"SZGMEGN", "Maradék"}});
    auto& form = open();
    // Opening the form clears the staging table, before anything can be stored from it.
    EXPECT_EQ(rows("tbl_Szoftver_szg_tmp"), 0);
    fillSoftware(form);
    store(form);
    // The software saved without choosing a device must have no association row, least of all the
    // leftover one.
    EXPECT_EQ(rows("tbl_Szoftver_szg"), 0);
    form.reject();
}

} // namespace
