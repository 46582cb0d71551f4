// The invoice add form driven as a user does: the supplier lookup and the item calculator on leaving
// their inputs, items staged, changed and deleted with renumbering and totals, the staging table
// emptied at show, reset and close, and the save: checks, one number for one invoice, the items
// copied under the head's current number, all or nothing when a write fails.
#include "invoices/invoice_add_form.h"

#include "tests/invoices/invoice_fixture.h"

#include <QAccessible>
#include <QTest>

namespace {

using invoices::InvoiceAddForm;
using invoicetest::Row;
using testsupport::child;
using testsupport::fakeServices;
using testsupport::press;
using testsupport::q;
using Strings = std::vector<std::string>;

class InvoiceAdd : public invoicetest::InvoiceFormsTest {
protected:
    InvoiceAddForm& show() { return open<InvoiceAddForm>("Form25"); }

    void head(InvoiceAddForm& f, const char* supplier, const char* number) {
        chooseSupplier(f, supplier);
        enter(f, "Edit8", number);
        choosePayment(f, "Átutalás -   8 nap");
    }
    // An item typed and stored with "Tárolás"; the calculator fills VAT and gross.
    void item(InvoiceAddForm& f, const char* name, const char* net, const char* pct = "27") {
        enter(f, "Edit15", name);
        enter(f, "MaskEdit4", "1");
        enter(f, "MaskEdit5", net);
        enter(f, "MaskEdit7", pct);
        enter(f, "Edit22", "");
        press(f, "BitBtn2");
    }
    Strings totals(InvoiceAddForm& f) {
        return {label(f, "NetTotal").toStdString(), label(f, "VatTotal").toStdString(),
                label(f, "GrossTotal").toStdString()};
    }
};

TEST_F(InvoiceAdd, SupplierLookupAndCalculatorFillTheInputsOnLeaving) {
    InvoiceAddForm& f = show();
    chooseSupplier(f, "Alfa Kft.");
    enter(f, "Edit8", "A-1"); // leaving the box looks the supplier up
    EXPECT_EQ(text(f, "Edit2"), "12345678-2-41");
    EXPECT_EQ(text(f, "Edit5"), "Budapest");
    enter(f, "MaskEdit4", "3");
    enter(f, "MaskEdit5", "1000");
    enter(f, "MaskEdit6", "5");
    enter(f, "MaskEdit7", "27");
    enter(f, "Edit22", "");
    EXPECT_EQ(text(f, "MaskEdit6").trimmed(), "3000");
    EXPECT_EQ(text(f, "MaskEdit8").trimmed(), "810");
    EXPECT_EQ(text(f, "MaskEdit9").trimmed(), "3810");
}

TEST_F(InvoiceAdd, CalculatorRefusesAResultTooWideAndChangesNothing) {
    InvoiceAddForm& f = show();
    enter(f, "MaskEdit4", "999");
    enter(f, "MaskEdit5", "999999999");
    enter(f, "MaskEdit6", "12");
    enter(f, "Edit22", "");
    ASSERT_NE(fakeServices().lastMessage(), nullptr);
    EXPECT_EQ(fakeServices().lastMessage()->caption, q("Számla adatok felvétele:"));
    EXPECT_EQ(text(f, "MaskEdit6").trimmed(), "12");
}

TEST_F(InvoiceAdd, DeletingAStagedItemRenumbersTheRestAndTheTotalsDrop) {
    InvoiceAddForm& f = show();
    head(f, "Alfa Kft.", "A-1");
    item(f, "első", "1000");
    item(f, "második", "2000");
    item(f, "harmadik", "3000");
    EXPECT_EQ(totals(f), (Strings{"6000", "1620", "7620"}));
    EXPECT_EQ(label(f, "CurrentItem"), "4");

    f.grid()->setFocus();
    QTest::keyClick(f.grid(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(f.grid(), Qt::Key_Down);
    fakeServices().answer({ui::Button::Yes});
    popup(f, "rls1");
    EXPECT_EQ(fakeServices().lastMessage()->text, q("Biztosan törli a kijelölt tételt (tétel szám: 2) ?"));
    EXPECT_EQ(live("tbl_Szla_Tet_tmp", {"TETSZ", "MEGNEV"}),
              (std::vector<Strings>{{"1", "első"}, {"2", "harmadik"}}));
    EXPECT_EQ(totals(f), (Strings{"4000", "1080", "5080"}));
    EXPECT_EQ(label(f, "ItemCount"), "2");
    EXPECT_EQ(label(f, "CurrentItem"), "3");

    item(f, "negyedik", "100");
    EXPECT_EQ(live("tbl_Szla_Tet_tmp", {"TETSZ", "MEGNEV"}).back(), (Strings{"3", "negyedik"}));
}

TEST_F(InvoiceAdd, NoDeleteOnNo) {
    InvoiceAddForm& f = show();
    // With nothing staged the popup offers nothing.
    QMenu* menu = f.popupMenu();
    menu->popup(f.mapToGlobal(QPoint(10, 10)));
    EXPECT_FALSE(child<QAction>(*menu, "Mdosts1")->isEnabled());
    EXPECT_FALSE(child<QAction>(*menu, "rls1")->isEnabled());
    menu->close();
    head(f, "Alfa Kft.", "A-1");
    item(f, "első", "1000");
    fakeServices().answer({ui::Button::No});
    popup(f, "rls1");
    EXPECT_EQ(live("tbl_Szla_Tet_tmp", {"MEGNEV"}).size(), 1u);
}

TEST_F(InvoiceAdd, ChangingAStagedItemAndLeavingItThroughCloseOrReset) {
    InvoiceAddForm& f = show();
    head(f, "Alfa Kft.", "A-1");
    item(f, "első", "1000");
    item(f, "második", "2000");
    popup(f, "Mdosts1"); // the grid stands on the last stored row
    EXPECT_TRUE(f.itemEditing());
    EXPECT_FALSE(f.grid()->isEnabled());
    EXPECT_EQ(text(f, "Edit15"), "második");
    EXPECT_EQ(label(f, "CurrentItem"), "2");
    enter(f, "Edit15", "javított");
    press(f, "BitBtn2");
    EXPECT_EQ(live("tbl_Szla_Tet_tmp", {"TETSZ", "MEGNEV"}),
              (std::vector<Strings>{{"1", "első"}, {"2", "javított"}}));
    EXPECT_TRUE(f.grid()->isEnabled());

    // Chosen for a change, then the form closes: the next show starts afresh and adds.
    popup(f, "Mdosts1");
    press(f, "BitBtn1");
    EXPECT_TRUE(live("tbl_Szla_Tet_tmp", {"MEGNEV"}).empty());
    InvoiceAddForm& again = show();
    EXPECT_FALSE(again.itemEditing());
    EXPECT_TRUE(again.grid()->isEnabled());
    head(again, "Alfa Kft.", "A-1");
    item(again, "új", "10");
    EXPECT_EQ(live("tbl_Szla_Tet_tmp", {"TETSZ", "MEGNEV"}), (std::vector<Strings>{{"1", "új"}}));

    // The same after "Alaphelyzet" answered Yes.
    popup(again, "Mdosts1");
    fakeServices().answer({ui::Button::Yes});
    press(again, "BitBtn6");
    EXPECT_EQ(fakeServices().lastMessage()->caption, q("Adatok elvetése:"));
    EXPECT_TRUE(live("tbl_Szla_Tet_tmp", {"MEGNEV"}).empty());
    EXPECT_FALSE(again.itemEditing());
    EXPECT_TRUE(text(again, "Edit8").isEmpty());
    head(again, "Alfa Kft.", "A-1");
    item(again, "még egy", "10");
    EXPECT_EQ(live("tbl_Szla_Tet_tmp", {"TETSZ"}), (std::vector<Strings>{{"1"}}));
}

TEST_F(InvoiceAdd, RowsLeftInTheStagingTableAreEmptiedAtShow) {
    // What a crash left behind must not join the next invoice.
    testsupport::addRecord(table("tbl_Szla_Tet_tmp"),
                           {{"SZLASZ", "X"}, {"TETSZ", "1"}, {"MEGNEV", "maradék"}});
    InvoiceAddForm& f = show();
    EXPECT_TRUE(live("tbl_Szla_Tet_tmp", {"MEGNEV"}).empty());
    EXPECT_EQ(label(f, "ItemCount"), "0");
    EXPECT_EQ(label(f, "CurrentItem"), "1");
}

TEST_F(InvoiceAdd, ItemStoreChecksHeadThenItem) {
    InvoiceAddForm& f = show();
    chooseSupplier(f, "Alfa Kft.");
    choosePayment(f, "Készpénz");
    item(f, "első", "1000");
    EXPECT_EQ(fakeServices().lastMessage()->text,
              q("A szállító, a számla szám és a fizetés módja kötelezően megadandó !!!"));
    enter(f, "Edit8", "A-1");
    enter(f, "Edit15", "első");
    enter(f, "MaskEdit6", "");
    enter(f, "MaskEdit8", "");
    press(f, "BitBtn2");
    EXPECT_EQ(fakeServices().lastMessage()->text, q("Nincsenek megadva a számla tétel szükséges adatai !!!"));
    EXPECT_TRUE(live("tbl_Szla_Tet_tmp", {"MEGNEV"}).empty());
}

TEST_F(InvoiceAdd, AnAmountWithABlankAmongItsDigitsChangesNoRow) {
    InvoiceAddForm& f = show();
    head(f, "Alfa Kft.", "A-1");
    item(f, "első", "1000");
    popup(f, "Mdosts1");
    enter(f, "Edit15", "más név");
    enter(f, "MaskEdit5", "12 4");
    fakeServices().reset();
    press(f, "BitBtn2");
    ASSERT_FALSE(fakeServices().messages.empty());
    // Refused with the words of the amount, not a generic conversion text.
    EXPECT_EQ(fakeServices().messages[0].text, q("Hibás az egység ár adat !!!"));
    EXPECT_EQ(fakeServices().messages[0].caption, q("Hiba történt:"));
    EXPECT_EQ(live("tbl_Szla_Tet_tmp", {"MEGNEV", "EGYSAR"}), (std::vector<Strings>{{"első", "1000"}}));
}

TEST_F(InvoiceAdd, ARefusalNamesTheAmountThatHoldsTheRefusedText) {
    InvoiceAddForm& f = show();
    refusalNamesTheInputThatHoldsIt(f);
}

// One refusal, one message. "Tárolás" clicked with the mouse from an amount holding a refused text:
// the amount's message alone; the press ends there (nothing is stored) and the focus stays in the
// amount. "Tárolás" reached otherwise afterwards: the amount is named again, not counted as missing.
TEST_F(InvoiceAdd, ARefusedAmountGivesOneMessageAtTheItemStore) {
    InvoiceAddForm& f = show();
    head(f, "Alfa Kft.", "A-1");
    enter(f, "Edit15", "első");
    enter(f, "MaskEdit4", "3");
    enter(f, "MaskEdit5", "1 5");
    fakeServices().reset();
    QTest::mouseClick(child<QPushButton>(f, "BitBtn2"), Qt::LeftButton);
    QCoreApplication::processEvents();
    const QStringList once{q("Hibás az egység ár adat !!!")};
    EXPECT_EQ(fakeServices().messageTexts(), once);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(f, "MaskEdit5"));
    fakeServices().reset();
    press(f, "BitBtn2");
    EXPECT_EQ(fakeServices().messageTexts(), once);
    EXPECT_TRUE(live("tbl_Szla_Tet_tmp", {"MEGNEV"}).empty());
    // Corrected, the amount lets the next click through: the item is stored without a word.
    fakeServices().reset();
    enter(f, "MaskEdit5", "5");
    enter(f, "MaskEdit7", "27");
    QTest::mouseClick(child<QPushButton>(f, "BitBtn2"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fakeServices().messages.empty());
    EXPECT_EQ(live("tbl_Szla_Tet_tmp", {"MEGNEV", "NETTAR", "BRAR"}),
              (std::vector<Strings>{{"első", "15", "19"}}));
}

// Every amount is a whole number: a gap anywhere (also at the last of the two places of "ÁFA %"), a
// comma, point or minus its digits-only mask cannot take, or a digit past its last place, is refused
// with the amount's own message,
// on leaving the input and at "Tárolás"; nothing is stored, and no stray character is read as a digit.
TEST_F(InvoiceAdd, EveryAmountWithAGapOrAStrayCharacterIsRefusedWithItsOwnMessage) {
    const std::pair<const char*, const char*> inputs[] = {
        {"MaskEdit4", "Hibás a mennyiség adat !!!"}, {"MaskEdit5", "Hibás az egység ár adat !!!"},
        {"MaskEdit6", "Hibás a nettó ár adat !!!"},  {"MaskEdit7", "Hibás az ÁFA % adat !!!"},
        {"MaskEdit8", "Hibás az ÁFA adat !!!"},      {"MaskEdit9", "Hibás a bruttó ár adat !!!"},
    };
    InvoiceAddForm& f = show();
    head(f, "Alfa Kft.", "A-1");
    for (const char* typed : {"1 5", "12,5", "12.5", "-3", "1234567890", "1 "}) {
        for (const auto& [input, message] : inputs) {
            const bool trailingBlank = std::string(typed) == "1 "; // a blank after the last digit is no gap
            enter(f, "Edit15", "első");
            for (const char* amount :
                 {"MaskEdit4", "MaskEdit5", "MaskEdit6", "MaskEdit7", "MaskEdit8", "MaskEdit9"})
                enter(f, amount, "1");
            fakeServices().reset();
            enter(f, input, typed); // typed with the keys, the space bar for a blank
            // The box paints what was typed ("ÁFA %" too, past its two places), and is heard the same.
            auto* box = child<QLineEdit>(f, input);
            EXPECT_EQ(box->text(), q(typed)) << input;
            QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(box);
            ASSERT_TRUE(heard);
            EXPECT_EQ(heard->text(QAccessible::Value), q(typed)) << input;
            QTest::keyClick(child<QLineEdit>(f, input), Qt::Key_Tab);
            if (trailingBlank) {
                EXPECT_TRUE(fakeServices().messages.empty()) << input;
                press(f, "BitBtn4");
                continue;
            }
            ASSERT_FALSE(fakeServices().messages.empty()) << input << " \"" << typed << '"';
            EXPECT_EQ(fakeServices().messages[0].text, q(message))
                << input << " \"" << typed << "\" on leaving";
            fakeServices().reset();
            press(f, "BitBtn2");
            ASSERT_FALSE(fakeServices().messages.empty()) << input << " \"" << typed << '"';
            EXPECT_EQ(fakeServices().messages[0].text, q(message))
                << input << " \"" << typed << "\" at the store";
            EXPECT_TRUE(live("tbl_Szla_Tet_tmp", {"MEGNEV"}).empty()) << input << " \"" << typed << '"';
            press(f, "BitBtn4"); // "Elvetés"
        }
    }
}

TEST_F(InvoiceAdd, SaveWritesHeadAndItemsUnderTheCurrentNumber) {
    InvoiceAddForm& f = show();
    head(f, "Alfa Kft.", "régi");
    item(f, "első", "1000");
    item(f, "második", "150");
    // The head inputs change after the items were staged: the items follow them.
    chooseSupplier(f, "Béta Bt.");
    enter(f, "Edit8", "  Sz-2026/1 ");
    enter(f, "MaskEdit1", "20261231");
    press(f, "BitBtn5");
    EXPECT_TRUE(fakeServices().messages.empty()) << fakeServices().messageTexts().join(u'\n').toStdString();

    EXPECT_EQ(live("tbl_Szla", {"SZALL", "SZLASZ", "TELEP", "SZLAKELET", "TKELET", "FIZMOD", "SUMNETT",
                                "SUMAFA", "SUMBR"}),
              (std::vector<Strings>{{"Béta Bt.", "Sz-2026/1", "Győr", "2026.12.31", "    .  .",
                                     "Átutalás -   8 nap", "1150", "310", "1460"}}));
    EXPECT_EQ(live("tbl_Szla_Tet", {"SZALL", "SZLASZ", "TETSZ", "MEGNEV", "AFA", "BRAR"}),
              (std::vector<Strings>{{"Béta Bt.", "Sz-2026/1", "1", "első", "270", "1270"},
                                    {"Béta Bt.", "Sz-2026/1", "2", "második", "40", "190"}}));
    // Staging emptied, the form ready for the next invoice.
    EXPECT_TRUE(rows("tbl_Szla_Tet_tmp", {}).empty());
    EXPECT_TRUE(text(f, "Edit8").isEmpty());
    EXPECT_EQ(label(f, "Label2"), "1");
    EXPECT_EQ(label(f, "CurrentItem"), "1");
    EXPECT_EQ(totals(f), (Strings{"0", "0", "0"}));
}

TEST_F(InvoiceAdd, SaveChecksInOrder) {
    struct Case {
        const char* date1;
        const char* date3;
        bool staged;
        const char* message;
    };
    const Case cases[] = {
        {"2026 01.01", "", true, "Hibás a számla kelte !!!"},
        {"20260101", "2026.0", true, "Hibás a fizetési határidő !!!"},
        // A date that names no day of the calendar.
        {"20240230", "", true, "Hibás a számla kelte !!!"},
        {"20240231", "", true, "Hibás a számla kelte !!!"},
        {"20261301", "", true, "Hibás a számla kelte !!!"},
        {"20240229", "20230229", true, "Hibás a fizetési határidő !!!"},
        {"", "", false, "Nincs tétel rögzítve a számla adatokhoz !!!"},
    };
    for (const Case& c : cases) {
        InvoiceAddForm& f = show();
        head(f, "Alfa Kft.", "A-1");
        if (c.staged) item(f, "első", "1000");
        enter(f, "MaskEdit1", c.date1);
        enter(f, "MaskEdit3", c.date3);
        fakeServices().reset();
        press(f, "BitBtn5");
        ASSERT_NE(fakeServices().lastMessage(), nullptr) << c.message;
        EXPECT_EQ(fakeServices().lastMessage()->text, q(c.message));
        EXPECT_EQ(fakeServices().lastMessage()->caption, q("Számla adatok felvétele:"));
        EXPECT_TRUE(live("tbl_Szla", {"SZLASZ"}).empty());
        press(f, "BitBtn1");
    }
    InvoiceAddForm& f = show();
    enter(f, "Edit8", "A-1");
    press(f, "BitBtn5");
    EXPECT_EQ(fakeServices().lastMessage()->text, q("Nincsenek megadva a számla szükséges adatai !!!"));
}

TEST_F(InvoiceAdd, ANumberAlreadyStoredIsRefused) {
    testsupport::addRecord(table("tbl_Szla"), {{"SZLASZ", "INV-7"}, {"SZALL", "Béta Bt."}});
    InvoiceAddForm& f = show();
    head(f, "Alfa Kft.", " inv-7 "); // blanks around and letter case do not make another number
    item(f, "első", "1000");
    fakeServices().reset();
    press(f, "BitBtn5");
    ASSERT_NE(fakeServices().lastMessage(), nullptr);
    EXPECT_EQ(fakeServices().lastMessage()->text, q("Már szerepel ilyen számú számla az adatbázisban !!!"));
    EXPECT_EQ(fakeServices().lastMessage()->caption, q("Számla adatok felvétele:"));
    EXPECT_EQ(live("tbl_Szla", {"SZLASZ"}).size(), 1u);
    EXPECT_TRUE(live("tbl_Szla_Tet", {"SZLASZ"}).empty());
    EXPECT_EQ(live("tbl_Szla_Tet_tmp", {"MEGNEV"}).size(), 1u); // kept for another number
}

TEST_F(InvoiceAdd, ATotalTooLargeForItsFieldChangesNeitherFile) {
    InvoiceAddForm& f = show();
    head(f, "Alfa Kft.", "A-1");
    item(f, "első", "999999999", "0");
    // A hundred more rows of the largest net (staged earlier, the totals read again on "Elvetés").
    for (int i = 0; i < 100; ++i)
        testsupport::addRecord(table("tbl_Szla_Tet_tmp"), {{"TETSZ", std::to_string(i + 2)},
                                                           {"MEGNEV", "sok"},
                                                           {"NETTAR", "999999999"},
                                                           {"BRAR", "999999999"}});
    press(f, "BitBtn4");
    ASSERT_EQ(label(f, "NetTotal"), "100999999899");
    fakeServices().reset();
    press(f, "BitBtn5");
    ASSERT_NE(fakeServices().lastMessage(), nullptr);
    EXPECT_TRUE(fakeServices().lastMessage()->text.contains(QStringLiteral("DBIERR_NUMOVERFLOW")))
        << fakeServices().lastMessage()->text.toStdString();
    EXPECT_TRUE(rows("tbl_Szla", {}).empty());
    EXPECT_TRUE(rows("tbl_Szla_Tet", {}).empty());
    EXPECT_EQ(live("tbl_Szla_Tet_tmp", {"MEGNEV"}).size(), 101u);
    EXPECT_EQ(text(f, "Edit8"), "A-1");
}

TEST_F(InvoiceAdd, ApostrophesAndAccentsAreStoredAndFoundLiterally) {
    InvoiceAddForm& f = show();
    head(f, "Alfa Kft.", "O'Neil/ő-1");
    item(f, "Kőműves' kalapács", "1000");
    press(f, "BitBtn5");
    EXPECT_EQ(live("tbl_Szla", {"SZLASZ"}), (std::vector<Strings>{{"O'Neil/ő-1"}}));
    EXPECT_EQ(live("tbl_Szla_Tet", {"SZLASZ", "MEGNEV"}),
              (std::vector<Strings>{{"O'Neil/ő-1", "Kőműves' kalapács"}}));
    head(f, "Béta Bt.", "o'neil/Ő-1");
    item(f, "más", "10");
    fakeServices().reset();
    press(f, "BitBtn5");
    ASSERT_NE(fakeServices().lastMessage(), nullptr);
    EXPECT_EQ(fakeServices().lastMessage()->text, q("Már szerepel ilyen számú számla az adatbázisban !!!"));
}

TEST_F(InvoiceAdd, AFailedItemCopyChangesNeitherFileAndKeepsTheEntry) {
    InvoiceAddForm& f = show();
    head(f, "Alfa Kft.", "A-1");
    item(f, "első", "1000");
    item(f, "második", "2000");
    table("tbl_Szla_Tet").close(); // the item file cannot be written
    press(f, "BitBtn5");
    ASSERT_NE(fakeServices().lastMessage(), nullptr);
    table("tbl_Szla_Tet").open();
    EXPECT_TRUE(rows("tbl_Szla", {}).empty());
    EXPECT_TRUE(rows("tbl_Szla_Tet", {}).empty());
    EXPECT_EQ(live("tbl_Szla_Tet_tmp", {"MEGNEV"}), (std::vector<Strings>{{"első"}, {"második"}}));
    EXPECT_EQ(text(f, "Edit8"), "A-1");
    EXPECT_EQ(totals(f), (Strings{"3000", "810", "3810"}));
    // Once the file is back the same entry saves, its rows copied once.
    fakeServices().reset();
    press(f, "BitBtn5");
    EXPECT_TRUE(fakeServices().messages.empty()) << fakeServices().messageTexts().join(u'\n').toStdString();
    EXPECT_EQ(live("tbl_Szla_Tet", {"MEGNEV"}), (std::vector<Strings>{{"első"}, {"második"}}));
}

} // namespace
