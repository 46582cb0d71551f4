// The device add form: serial numbers that never come back, several copies in one unit of work,
// the input checks, and the invoice existence prompt.
#include "devices/form_names.h"
#include "devices/forms.h"
#include "devices/invoice_prompt.h"

#include "masterdata/record_add_form.h"

#include "dbase/table.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/typing.h"
#include "ui/masked_input.h"
#include "ui/table_events.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using testsupport::addRecord;
using testsupport::fakeServices;
using testsupport::q;

namespace {

// Drives the device add form against real tables: it proposes a serial number, takes the input,
// and stores one or more copies of a device. Users and characteristics entered on the form wait in
// staging tables until the store button writes the devices, their details and the counter in
// tbl_Config as one unit. The fixture fills the lookup tables before creating the forms, and its
// helpers type, choose and press on the form, then read the result back through cursors of their
// own. A test that needs a given counter sets it before the form is opened, because opening
// already proposes the next number. The last tests cover the question asked when an invoice number
// is not on record.
class DeviceAdd : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        addRecord(table("tbl_T_Eszktip"), {{"ESZKTIP", "Számítógép"}});
        addRecord(table("tbl_T_Felhaszn"), {{"NEV", "Kiss Anna"}, {"TEL", "123"}});
        addRecord(table("tbl_T_Heszkjtip"), {{"HESZKJTIP", "Processzor"}});
        devices::createForms(openFormHost(true));
    }
    // Holds the last serial number given, not the next one: with 41 here the form proposes 42.
    void setCounter(long long c) {
        addRecord(table("tbl_Config"), {{"A", "HVESZKSSZ"}, {"C", std::to_string(c)}});
    }
    // Returns -1 when the counter row does not exist, so a test can tell a counter never written
    // from one that holds 0.
    long long counter() {
        auto& c = table("tbl_Config");
        c.setIndexName("A");
        return c.findKey(std::string("HVESZKSSZ")) ? c.asInt("C") : -1;
    }
    masterdata::RecordAddForm& open() {
        return showForm<masterdata::RecordAddForm>(q(devices::form_name::DeviceAdd));
    }
    QString text(QWidget& form, const char* name) {
        return testsupport::child<QLineEdit>(form, name)->text();
    }
    void type(QWidget& form, const char* name, const QString& text) {
        testsupport::typeOver(testsupport::child<QWidget>(form, name), text);
    }
    // findText gives -1 for an unknown item, which clears the selection and trips the check.
    // ASSERT leaves just this helper, so the calling test still runs on after the failure.
    void choose(QWidget& form, const char* name, const QString& item) {
        auto* c = testsupport::child<QComboBox>(form, name);
        c->setCurrentIndex(c->findText(item));
        ASSERT_GE(c->currentIndex(), 0) << item.toStdString();
    }
    // Fills the name, the type and the three fields that end up in SZAZON, FHE and FHI. The copy
    // count and the details are not touched; tests set them separately.
    void fillDevice(QWidget& form) {
        type(form, "Edit2", q("Asztali gép"));
        choose(form, "DBLookupComboBox1", q("Számítógép"));
        type(form, "Edit5", q("L-1"));
        type(form, "Edit7", q("Pénzügy"));
        type(form, "Edit8", q("12"));
    }
    // Each small button moves what was just chosen or typed into a staging table. Nothing reaches
    // the device's own detail tables before store.
    void stageDetails(QWidget& form) {
        choose(form, "DBLookupComboBox4", q("Kiss Anna"));
        QTest::mouseClick(testsupport::child<QWidget>(form, "SpeedButton2"), Qt::LeftButton);
        choose(form, "DBLookupComboBox5", q("Processzor"));
        type(form, "Edit9", q("i5"));
        QTest::mouseClick(testsupport::child<QWidget>(form, "SpeedButton3"), Qt::LeftButton);
    }
    void store(QWidget& form) { testsupport::press(form, "BitBtn2"); }
    // Every row of a table, soft-deleted ones left out, whatever link or filter it has.
    int rows(const char* component, int serial = -1) {
        // Counts on a separate cursor, so the link and filter of the shared table neither limit
        // the count nor get changed by it. A serial below zero counts the whole table.
        const std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(table(component));
        own->setMasterSource(nullptr);
        own->setFiltered(false);
        int n = 0;
        for (own->first(); !own->eof(); own->next())
            n += serial < 0 || own->asInt("SORSZ") == serial;
        return n;
    }
    // The marker for a missing device differs from an empty string, so a test expecting an empty
    // field cannot pass because the device was not stored at all.
    std::string deviceField(int serial, const char* field) {
        const std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(table("tbl_Hardver"));
        own->setFiltered(false);
        own->setIndexName("SORSZ");
        return own->findKey(double(serial)) ? own->asString(field) : "<none>";
    }
};

// Both buttons show the same tooltip, so the accessible name has to say which of the two things is
// stored, and it must not just repeat the description.
TEST_F(DeviceAdd, TheSmallStoreButtonsSayWhatTheyStore) {
    auto& form = open();
    QStringList names;
    for (const char* button : {"SpeedButton2", "SpeedButton3"}) {
        auto* b = testsupport::child<QWidget>(form, button);
        names << b->accessibleName();
        EXPECT_EQ(b->toolTip(), q("Tárol")) << button; // what the eye reads stays as it was
        EXPECT_NE(b->accessibleName(), b->accessibleDescription()) << button;
    }
    EXPECT_EQ(names, (QStringList{q("Felhasználó tárolása"), q("Jellemző tárolása")}));
    EXPECT_EQ(testsupport::child<QWidget>(form, "SpeedButton3")->accessibleDescription(),
              q("Jellemző tárolása a hardver eszközhöz !"));
}

// There is no counter row at first. The form proposes 1, storing creates the row with 1, and the
// form then clears itself and proposes 2.
TEST_F(DeviceAdd, AnEmptyCounterProposesOneThenTwo) {
    auto& form = open();
    EXPECT_EQ(text(form, "Edit1"), "1");
    fillDevice(form);
    store(form);
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(deviceField(1, "MEGNEV"), "Asztali gép");
    EXPECT_EQ(text(form, "Edit1"), "2");
    EXPECT_TRUE(text(form, "Edit2").isEmpty());
    form.reject();
}

// From a counter of 41, three copies take 42, 43 and 44, the counter ends at 44 and the next
// proposal is 45. A characteristic describes the model and goes to each copy; the user, SZAZON and
// the place belong to one physical device and go to 42 alone.
TEST_F(DeviceAdd, CopiesTakeConsecutiveNumbersAndOnlyTheFirstGetsUsersAndPlace) {
    setCounter(41);
    auto& form = open();
    EXPECT_EQ(text(form, "Edit1"), "42");
    fillDevice(form);
    stageDetails(form);
    type(form, "MaskEdit8", q("3"));
    store(form);
    EXPECT_EQ(counter(), 44);
    EXPECT_EQ(text(form, "Edit1"), "45");
    for (int serial : {42, 43, 44}) {
        EXPECT_EQ(deviceField(serial, "MEGNEV"), "Asztali gép") << serial;
        EXPECT_EQ(deviceField(serial, "AKTERT"), "0") << serial;
        // The purchase date was never typed, and the field still receives the dots of its empty
        // mask. Code reading these dates has to treat that text as no date.
        EXPECT_EQ(deviceField(serial, "BESZDAT"), ".  .") << serial;
        EXPECT_EQ(deviceField(serial, "GYARTEV"), "") << serial;
        EXPECT_EQ(rows("tbl_Hardver_tet", serial), 1) << serial;
        const bool first = serial == 42;
        EXPECT_EQ(rows("tbl_Hardver_fh", serial), first ? 1 : 0) << serial;
        EXPECT_EQ(deviceField(serial, "SZAZON"), first ? "L-1" : "") << serial;
        EXPECT_EQ(deviceField(serial, "FHE"), first ? "Pénzügy" : "") << serial;
        EXPECT_EQ(deviceField(serial, "FHI"), first ? "12" : "") << serial;
    }
    // A successful store empties the staging tables, or the next device would inherit these
    // details.
    EXPECT_EQ(rows("tbl_Hardver_tet_tmp"), 0);
    EXPECT_EQ(rows("tbl_Hardver_fh_tmp"), 0);
    form.reject();
}

// The counter says 5, but number 9 was used by a device since deleted. The proposal has to pass
// both, which gives 10, and storing brings the counter up to 10 as well.
TEST_F(DeviceAdd, ASoftDeletedNumberIsNeverGivenAgain) {
    setCounter(5);
    addRecord(table("tbl_Hardver"), {{"SORSZ", "9"}, {"MEGNEV", "Régi"}});
    auto& h = table("tbl_Hardver");
    h.setIndexName("SORSZ");
    ASSERT_TRUE(h.findKey(9.0));
    h.remove();
    auto& form = open();
    EXPECT_EQ(text(form, "Edit1"), "10");
    fillDevice(form);
    store(form);
    EXPECT_EQ(counter(), 10);
    EXPECT_EQ(deviceField(10, "MEGNEV"), "Asztali gép");
    form.reject();
}

// The table is closed after the form opened, so it is the second proposal that fails. The number
// box is left empty, and storing without a number must write no device while keeping what the user
// typed.
TEST_F(DeviceAdd, ACounterThatCannotBeReadProposesAndWritesNothing) {
    auto& form = open();
    table("tbl_Config").close();
    testsupport::press(form, "BitBtn3"); // "Elvet" proposes again
    EXPECT_TRUE(text(form, "Edit1").isEmpty());
    EXPECT_EQ(fakeServices().messages.back().caption, q("Config állomány:"));
    fillDevice(form);
    store(form);
    EXPECT_EQ(rows("tbl_Hardver"), 0);
    EXPECT_EQ(text(form, "Edit2"), q("Asztali gép"));
    // The table has to be open again before counter() can search it. The -1 shows that the failed
    // attempts created no counter row.
    table("tbl_Config").open();
    EXPECT_EQ(counter(), -1);
    form.reject();
}

TEST_F(DeviceAdd, AFailureInTheSecondCopyStoresNothingAndKeepsEverything) {
    setCounter(41);
    auto& form = open();
    fillDevice(form);
    stageDetails(form);
    type(form, "MaskEdit8", q("3"));
    // The first copy's post closes the characteristics table: the second copy cannot write its rows.
    auto& characteristics = table("tbl_Hardver_tet");
    bool closed = false;
    // The handler runs inside the store, right after a device record is posted. The flag limits
    // the closing to the first post.
    QObject::connect(&ui::TableEvents::of(table("tbl_Hardver")), &ui::TableEvents::afterPost, &form, [&] {
        if (!closed) characteristics.close();
        closed = true;
    });
    store(form);
    ASSERT_TRUE(closed);
    EXPECT_FALSE(fakeServices().messages.empty());
    // rows() reads through this table, so it must be open again before the counting starts.
    characteristics.open();
    // The first copy had already been posted when the failure came, so zero rows here mean that it
    // was taken back as well.
    EXPECT_EQ(rows("tbl_Hardver"), 0);
    EXPECT_EQ(rows("tbl_Hardver_tet"), 0);
    EXPECT_EQ(rows("tbl_Hardver_fh"), 0);
    EXPECT_EQ(counter(), 41);
    // The staged details, the typed name and the proposed number 42 survive the failure, so the
    // user can press store again without retyping.
    EXPECT_EQ(rows("tbl_Hardver_tet_tmp"), 1);
    EXPECT_EQ(rows("tbl_Hardver_fh_tmp"), 1);
    EXPECT_EQ(text(form, "Edit1"), "42");
    EXPECT_EQ(text(form, "Edit2"), q("Asztali gép"));
    form.reject();
    EXPECT_EQ(rows("tbl_Hardver_tet_tmp"), 0) << "closing empties the staging tables";
}

TEST_F(DeviceAdd, BadInputsAreRefusedWithTheirMessages) {
    struct Case {
        const char* input;
        const char* text;
        const char* message;
    };
    // A gap inside the digits, a sign, a comma or a point makes a number bad, and so does one
    // digit too many: the copy count has three places, so 1000 is refused. The last two rows look
    // like dates but name a day and a month that do not exist, since February 2024 ends on the
    // 29th.
    const Case cases[] = {
        {"MaskEdit1", "12 4", "Hibás a gyártás éve adat !!!"},
        {"MaskEdit3", "1 5", "Hibás a beszerzési ár adat !!!"},
        {"MaskEdit5", "1 1", "Hibás a tervezett élettartam adat !!!"},
        {"MaskEdit7", "9 9", "Hibás a számviteli érték adat !!!"},
        {"MaskEdit8", "1 2", "Hibás a létrehozandó hardver eszköz adatrekordok száma adat !!!"},
        // A number keeps what its places have no room for and what is no digit: refused, not dropped.
        {"MaskEdit1", "2024 1", "Hibás a gyártás éve adat !!!"},
        {"MaskEdit1", "202,4", "Hibás a gyártás éve adat !!!"},
        {"MaskEdit3", "1500,5", "Hibás a beszerzési ár adat !!!"},
        {"MaskEdit3", "1500.5", "Hibás a beszerzési ár adat !!!"},
        {"MaskEdit5", "-5", "Hibás a tervezett élettartam adat !!!"},
        {"MaskEdit7", "123456789 1", "Hibás a számviteli érték adat !!!"},
        {"MaskEdit8", "10 5", "Hibás a létrehozandó hardver eszköz adatrekordok száma adat !!!"},
        {"MaskEdit8", "2,", "Hibás a létrehozandó hardver eszköz adatrekordok száma adat !!!"},
        {"MaskEdit8", "1000", "Hibás a létrehozandó hardver eszköz adatrekordok száma adat !!!"},
        {"MaskEdit2", "2024.02.30", "Hibás a beszerzés dátuma adat !!!"},
        {"MaskEdit4", "2023.13.01", "Hibás a használatba vétel dátuma adat !!!"},
    };
    auto& form = open();
    for (const Case& c : cases) {
        fakeServices().messages.clear();
        // Discarding first clears the bad input of the previous case, so the message that comes up
        // belongs to this one.
        testsupport::press(form, "BitBtn3");
        fillDevice(form);
        type(form, c.input, q(c.text));
        // The date masks report no number places and skip this part.
        if (ui::numberPlaces(testsupport::child<QLineEdit>(form, c.input)) > 0) {
            // A number input paints what was typed, and a screen reader hears the same.
            auto* box = testsupport::child<QLineEdit>(form, c.input);
            EXPECT_EQ(box->text(), q(c.text)) << c.input;
            QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(box);
            ASSERT_TRUE(heard);
            EXPECT_EQ(heard->text(QAccessible::Value), q(c.text)) << c.input;
        }
        store(form);
        ASSERT_FALSE(fakeServices().messages.empty()) << c.input;
        EXPECT_EQ(fakeServices().messages.back().text, q(c.message)) << c.input;
        EXPECT_EQ(fakeServices().messages.back().caption, q("Hiba történt:")) << c.input;
        EXPECT_EQ(rows("tbl_Hardver"), 0) << c.input;
    }
    form.reject();
}

// A count of 000 is read as one copy. The second store adds 999, the largest count that fits, so
// the rows and the counter both reach 1000.
TEST_F(DeviceAdd, CopyCountsOfZerosStoreOneAndNineHundredNinetyNineStoreThatMany) {
    auto& form = open();
    fillDevice(form);
    type(form, "MaskEdit8", q("000"));
    store(form);
    EXPECT_EQ(rows("tbl_Hardver"), 1);
    fillDevice(form);
    type(form, "MaskEdit8", q("999"));
    store(form);
    EXPECT_EQ(rows("tbl_Hardver"), 1000);
    EXPECT_EQ(counter(), 1000);
    form.reject();
}

// --- Invoice existence prompt -------------------------------------------------------------------------

TEST_F(DeviceAdd, PromptAsksOnlyForANumberNotRecordedAndAgainAfterNo) {
    addRecord(table("tbl_Szla"), {{"SZLASZ", "SZ-2024/1"}});
    auto& invoices = table("tbl_Szla");
    // Choosing an order other than the one for invoice numbers lets the test see whether the
    // lookup puts back the order it found.
    invoices.setIndexName("SZALL");
    // Blank input asks nothing, and spaces around a recorded number are ignored. The space inside
    // the number further down is kept, so that text counts as a different, unrecorded invoice.
    devices::invoiceExistencePrompt(q("   "));
    devices::invoiceExistencePrompt(q("  SZ-2024/1  "));
    EXPECT_TRUE(fakeServices().messages.empty());
    // Two answers are queued because a No is not remembered: the same number asks again the next
    // time.
    fakeServices().answer({ui::Button::No, ui::Button::No});
    devices::invoiceExistencePrompt(q("SZ-2024/ 1"));
    devices::invoiceExistencePrompt(q("SZ-2024/ 1"));
    ASSERT_EQ(fakeServices().messages.size(), 2u);
    EXPECT_EQ(
        fakeServices().messages[0].text,
        q("Még nincs ilyen számú beszerzési számla rögzítve !   Kívánja most rögzíteni a számla adatait ?"));
    EXPECT_EQ(fakeServices().messages[0].caption, q("Figyelem:"));
    EXPECT_EQ(invoices.indexName(), "SZALL") << "the order chosen for the invoices stays";
    // Yes with no invoice form yet opens nothing and does no harm.
    fakeServices().answer({ui::Button::Yes});
    devices::invoiceExistencePrompt(q("SZ-9"));
    EXPECT_EQ(fakeServices().messages.size(), 3u);
}

// Leaving the field only schedules the question; it appears when the event loop next runs. The
// comparison ignores the outer spaces, but the text in the field keeps them.
TEST_F(DeviceAdd, PromptRunsOnceTheFieldIsLeft) {
    auto& form = open();
    auto* field = testsupport::child<QLineEdit>(form, "Edit4");
    testsupport::typeOver(field, q(" X-1 "));
    fakeServices().answer({ui::Button::No});
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &leave);
    EXPECT_TRUE(fakeServices().messages.empty()) << "asked once the focus has moved on";
    QApplication::processEvents();
    ASSERT_EQ(fakeServices().messages.size(), 1u);
    EXPECT_EQ(fakeServices().messages[0].caption, q("Figyelem:"));
    EXPECT_EQ(field->text(), q(" X-1 "));
    form.reject();
}

} // namespace
