// The invoice modify form over stored invoices: loading head and items, changing an item, the save
// changing the invoice in place (items on their records, removed ones soft-deleted, nothing packed,
// so an invoice deleted earlier still comes back), one number for one invoice, a supplier gone from
// the register, and a failed write that changes nothing.
#include "invoices/invoice_modify_form.h"

#include "tests/invoices/invoice_fixture.h"

#include <QTest>

#include <algorithm>

namespace {

using invoices::InvoiceModifyForm;
using invoicetest::Row;
using testsupport::addRecord;
using testsupport::child;
using testsupport::fakeServices;
using testsupport::press;
using testsupport::q;
using Strings = std::vector<std::string>;

// The tests start from three heads: B-2 already deleted, A-1 with three items and C-3 with one. A
// save is judged by comparing stored rows before and after it.
class InvoiceModify : public invoicetest::InvoiceFormsTest {
protected:
    void SetUp() override {
        // Must come first: it opens the data module whose tables store() fills.
        InvoiceFormsTest::SetUp();
        // B-2 has to be stored before the others, because the deletion below takes the first
        // record of the item table for its item.
        store("B-2", "Alfa Kft.", {"régi"});
        store("A-1", "Alfa Kft.", {"egy", "kettő", "három"});
        store("C-3", "Béta Bt.", {"más"});
        // B-2 was deleted with its item before any modification.
        dbase::Table& heads = table("tbl_Szla");
        ASSERT_TRUE(heads.findKey(dbase::KeyValue(std::string("B-2"))));
        table("tbl_Szla_Tet").first();
        table("tbl_Szla_Tet").remove();
        heads.remove();
    }

    // The tax number written here differs on purpose from the one in the supplier register, so a
    // test can tell stored data from register data. The head gets no SUMNETT or SUMBR, so any
    // totals found there later come from a save.
    void store(const char* number, const char* supplier, const std::vector<const char*>& names) {
        addRecord(table("tbl_Szla"), {{"SZLASZ", number},
                                      {"SZALL", supplier},
                                      {"FIZMOD", "Készpénz"},
                                      {"ADOSZ", "régi adószám"},
                                      {"SZLAKELET", "2026.01.02"}});
        int n = 0;
        for (const char* name : names) {
            ++n;
            // The amounts agree with each other: 1 × 100 is 100 net, 27 % of it is 27, and the
            // gross is 127.
            addRecord(table("tbl_Szla_Tet"), {{"SZLASZ", number},
                                              {"SZALL", supplier},
                                              {"TETSZ", std::to_string(n)},
                                              {"MEGNEV", name},
                                              {"MENNY", "1"},
                                              {"EGYSAR", "100"},
                                              {"NETTAR", "100"},
                                              {"AFASZ", "27"},
                                              {"AFA", "27"},
                                              {"BRAR", "127"}});
        }
    }

    // Opens the form on the given invoice by making it the current head. The index is set first
    // because findKey looks in the active one, and under another order the number would be sought
    // in the wrong field. A gtest ASSERT cannot be used in a function that returns a value, so a
    // number not found is recorded as a failure and the form still opens.
    InvoiceModifyForm& modify(const char* number) {
        dbase::Table& heads = table("tbl_Szla");
        heads.setIndexName("SZLASZ");
        EXPECT_TRUE(heads.findKey(dbase::KeyValue(std::string(number))));
        return open<InvoiceModifyForm>("Form27");
    }
    // Types the method letter by letter, unlike choosePayment(), which picks an entry from the
    // list.
    void typePayment(QWidget& f, const char* text) {
        auto* box = child<QComboBox>(f, "ComboBox1");
        box->setFocus(Qt::TabFocusReason);
        box->clearEditText();
        testsupport::typeText(box, q(text));
    }
    // Deleted rows are included, and each Row carries its record number, so comparing two results
    // also catches an item that moved to another record.
    std::vector<Row> items(const Strings& fields = {"SZLASZ", "TETSZ", "MEGNEV"}) {
        return rows("tbl_Szla_Tet", fields);
    }
    // Gives an empty string when no message was shown, so a comparison fails instead of reading
    // through a null pointer.
    QString lastMessage() {
        return fakeServices().lastMessage() ? fakeServices().lastMessage()->text : QString();
    }
};

TEST_F(InvoiceModify, ARefusalNamesTheAmountThatHoldsTheRefusedText) {
    InvoiceModifyForm& f = modify("A-1");
    // Takes an item into the inputs first, so that the shared check works on the amounts of an
    // item being changed.
    popup(f, "Mdosts1");
    refusalNamesTheInputThatHoldsIt(f);
}

TEST_F(InvoiceModify, LoadsTheCurrentInvoice) {
    InvoiceModifyForm& f = modify("A-1");
    EXPECT_EQ(child<QComboBox>(f, "DBLookupComboBox1")->currentText(), "Alfa Kft.");
    EXPECT_EQ(text(f, "Edit1"), q("régi adószám")); // as stored, not the register's current data
    EXPECT_EQ(text(f, "Edit7"), "A-1");
    EXPECT_EQ(text(f, "MaskEdit1"), "2026.01.02");
    EXPECT_EQ(live("tbl_Szla_Tet_tmp", {"TETSZ", "MEGNEV"}),
              (std::vector<Strings>{{"1", "egy"}, {"2", "kettő"}, {"3", "három"}}));
    EXPECT_EQ(label(f, "ItemCount"), "3");
    // 0 means that no item is taken up for changing; the popup entry sets it to the item's number.
    EXPECT_EQ(label(f, "CurrentItem"), "0");
    // Three items of 127 give 381. The head was stored without totals, so this is added up from
    // the items.
    EXPECT_EQ(label(f, "GrossTotal"), "381");
}

TEST_F(InvoiceModify, ChangingThePaymentMethodKeepsEveryRecordAndPacksNothing) {
    const std::vector<Row> before = items();
    InvoiceModifyForm& f = modify("A-1");
    // The record number is kept so the head can be found again by its place in the file, which
    // proves that it was changed there.
    const std::uint32_t headRec = f.headRecord();
    typePayment(f, "Átutalás");
    press(f, "BitBtn2");
    EXPECT_EQ(lastMessage(), q("A számla adatainak módosítása megtörtént !!!"));
    EXPECT_FALSE(f.isVisible());

    // The head changed in place; the items stand on their records with their numbers.
    const std::vector<Row> heads = rows("tbl_Szla", {"SZLASZ", "FIZMOD"});
    // The deleted B-2 is counted too: appending a new head would make four records, and packing
    // the table would leave two.
    ASSERT_EQ(heads.size(), 3u);
    for (const Row& h : heads)
        if (h.rec == headRec) {
            EXPECT_EQ(h.values, (Strings{"A-1", "Átutalás"}));
        }
    EXPECT_EQ(items(), before);
    // rows() also shows deleted records, so an empty result means the staging table holds none at
    // all, not even flagged ones.
    EXPECT_TRUE(rows("tbl_Szla_Tet_tmp", {}).empty());

    // B-2, deleted earlier, is still there to be brought back.
    dbase::Table& szla = table("tbl_Szla");
    // Without this the search would not reach a deleted record. It is switched back only after
    // undelete().
    szla.setShowDeleted(true);
    ASSERT_TRUE(szla.findKey(dbase::KeyValue(std::string("B-2"))));
    EXPECT_TRUE(szla.isDeleted());
    szla.undelete();
    szla.setShowDeleted(false);
    EXPECT_EQ(live("tbl_Szla", {"SZLASZ"}).size(), 3u);
}

TEST_F(InvoiceModify, ItemsAreWrittenBackAndRemovedOnesSoftDeleted) {
    InvoiceModifyForm& f = modify("A-1");
    // The first row is changed through the popup, the second removed.
    f.grid()->setFocus();
    // The popup entries act on the current row of the grid, so the cursor is put on the first row
    // before the entry is chosen.
    QTest::keyClick(f.grid(), Qt::Key_Home, Qt::ControlModifier);
    popup(f, "Mdosts1");
    EXPECT_EQ(label(f, "CurrentItem"), "1");
    enter(f, "Edit12", "egy javítva");
    enter(f, "MaskEdit5", "200"); // the calculator makes the net and the rest follow
    // This input and the next two are emptied, not filled with new amounts. The stored row still
    // gets 54 (27 % of 200) and 254, so those figures come from the calculation and not from
    // typing.
    enter(f, "MaskEdit8", "");
    enter(f, "MaskEdit9", "");
    enter(f, "Edit13", "");
    press(f, "BitBtn4");
    EXPECT_EQ(label(f, "CurrentItem"), "0");
    // Moves from the changed first row to the second, "kettő", which is then removed.
    QTest::keyClick(f.grid(), Qt::Key_Down);
    fakeServices().answer({ui::Button::Yes});
    popup(f, "rls1");
    // The number is changed in the same save, to show that the remaining items follow their head
    // to it.
    enter(f, "Edit7", "A-1/b");
    press(f, "BitBtn2");
    EXPECT_EQ(lastMessage(), q("A számla adatainak módosítása megtörtént !!!"));

    std::vector<std::vector<std::string>> stored;
    for (const Row& r : items({"SZLASZ", "TETSZ", "MEGNEV", "AFA", "BRAR"}))
        if (r.values[0] != "B-2" && r.values[0] != "C-3")
            stored.push_back({r.deleted ? "deleted" : "live", r.values[0], r.values[1], r.values[2],
                              r.values[3], r.values[4]});
    // The third item is renumbered from 3 to 2 to close the gap. The removed one keeps its old
    // invoice number and its own 2, because the save only flags it as deleted.
    EXPECT_EQ(stored, (std::vector<Strings>{{"live", "A-1/b", "1", "egy javítva", "54", "254"},
                                            {"deleted", "A-1", "2", "kettő", "27", "127"},
                                            {"live", "A-1/b", "2", "három", "27", "127"}}));
    const auto heads = live("tbl_Szla", {"SZLASZ", "SUMNETT", "SUMBR"});
    // Net 200 + 100 is 300 and gross 254 + 127 is 381. Three unchanged items would give the same
    // totals, but store() wrote none, so the save must have put them there.
    EXPECT_NE(std::find(heads.begin(), heads.end(), Strings{"A-1/b", "300", "381"}), heads.end());
}

TEST_F(InvoiceModify, ANumberOfAnotherInvoiceIsRefused) {
    const std::vector<Row> before = items();
    InvoiceModifyForm& f = modify("A-1");
    // Lower case and a trailing space do not make it a different number: it still counts as C-3.
    enter(f, "Edit7", "c-3 ");
    press(f, "BitBtn2");
    EXPECT_EQ(lastMessage(), q("Már szerepel ilyen számú számla az adatbázisban !!!"));
    EXPECT_EQ(fakeServices().lastMessage()->caption, q("Számla adatok módosítása:"));
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(items(), before);
    EXPECT_EQ(live("tbl_Szla_Tet_tmp", {"MEGNEV"}).size(), 3u);
    // Its own number, or a number deleted with its invoice, is no other invoice's.
    enter(f, "Edit7", "B-2");
    press(f, "BitBtn2");
    EXPECT_EQ(lastMessage(), q("A számla adatainak módosítása megtörtént !!!"));
}

TEST_F(InvoiceModify, ASupplierGoneFromTheRegisterMustBeChosenAgain) {
    store("D-4", "Megszűnt Kft.", {"tétel"});
    InvoiceModifyForm& f = modify("D-4");
    // The box lists suppliers of the register, so the stored name has no entry to select and the
    // choice stays empty.
    EXPECT_EQ(child<QComboBox>(f, "DBLookupComboBox1")->currentIndex(), -1);
    press(f, "BitBtn2");
    EXPECT_EQ(lastMessage(), q("Nincsenek megadva a számla szükséges adatai !!!"));
    chooseSupplier(f, "Béta Bt.");
    // Moving the focus to another input takes it off the supplier box, as it would when the user
    // goes on.
    enter(f, "Edit8", "");
    press(f, "BitBtn2");
    EXPECT_EQ(lastMessage(), q("A számla adatainak módosítása megtörtént !!!"));
    const auto heads = live("tbl_Szla", {"SZLASZ", "SZALL", "TELEP"});
    // store() wrote no TELEP, so the town "Győr" can only have come from the register record of
    // the supplier chosen.
    EXPECT_NE(std::find(heads.begin(), heads.end(), Strings{"D-4", "Béta Bt.", "Győr"}), heads.end());
}

TEST_F(InvoiceModify, AFailedWriteChangesNothingAndKeepsTheForm) {
    const std::vector<Row> beforeItems = items();
    const std::vector<Row> beforeHeads = rows("tbl_Szla", {"SZLASZ", "FIZMOD"});
    InvoiceModifyForm& f = modify("A-1");
    typePayment(f, "Átutalás");
    // Closed only after the form has loaded the invoice, so that the failure falls in the save and
    // not in the opening.
    table("tbl_Szla_Tet").close();
    press(f, "BitBtn2");
    table("tbl_Szla_Tet").open();
    // The wording of the failure is left open; what counts is that success is not reported.
    EXPECT_NE(lastMessage(), q("A számla adatainak módosítása megtörtént !!!"));
    EXPECT_TRUE(f.isVisible());
    // The new payment method must not reach the head when the items cannot be written: both are
    // saved or neither is.
    EXPECT_EQ(rows("tbl_Szla", {"SZLASZ", "FIZMOD"}), beforeHeads);
    EXPECT_EQ(items(), beforeItems);
    EXPECT_EQ(live("tbl_Szla_Tet_tmp", {"MEGNEV"}).size(), 3u);
    EXPECT_EQ(child<QComboBox>(f, "ComboBox1")->currentText(), q("Átutalás"));
}

TEST_F(InvoiceModify, ADateThatNamesNoDayIsRefused) {
    // Both date fields are in the snapshot, so a refused date that was stored all the same would
    // show.
    const std::vector<Row> beforeHeads = rows("tbl_Szla", {"SZLASZ", "SZLAKELET", "FIZHI"});
    const std::pair<const char*, const char*> cases[] = {
        {"MaskEdit1", "Hibás a számla kelte !!!"},
        {"MaskEdit3", "Hibás a fizetési határidő !!!"},
    };
    for (const auto& [input, message] : cases) {
        // February has 29 days in 2024, a leap year, so the 30th and 31st are refused, and 28 in
        // 2023, so the 29th is. Only the digits are typed, without the dots.
        for (const char* day : {"20240230", "20240231", "20230229"}) {
            InvoiceModifyForm& f = modify("A-1");
            enter(f, input, day);
            press(f, "BitBtn2");
            EXPECT_EQ(lastMessage(), q(message)) << input << " " << day;
            EXPECT_EQ(rows("tbl_Szla", {"SZLASZ", "SZLAKELET", "FIZHI"}), beforeHeads);
            f.close();
        }
    }
}

TEST_F(InvoiceModify, ResetLoadsTheStoredInvoiceAgain) {
    InvoiceModifyForm& f = modify("A-1");
    // Each Yes is queued just before the step that asks: first for removing an item, then for the
    // reset.
    fakeServices().answer({ui::Button::Yes});
    popup(f, "rls1");
    enter(f, "Edit7", "más");
    fakeServices().answer({ui::Button::Yes});
    press(f, "BitBtn3");
    EXPECT_EQ(text(f, "Edit7"), "A-1");
    // The item removed above is staged again, so the reset reloads the items as well as the head.
    EXPECT_EQ(live("tbl_Szla_Tet_tmp", {"MEGNEV"}).size(), 3u);
    // Leaving without a save also empties the staging table.
    press(f, "BitBtn1");
    EXPECT_TRUE(rows("tbl_Szla_Tet_tmp", {}).empty());
}

} // namespace
