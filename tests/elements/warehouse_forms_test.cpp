// The warehouse forms driven as a user drives them: picking an element in the search panel, typing a
// receipt or an issue, the checks of the save in their order, the slip texts, stale figures at the
// save, the prefill of the issue form, the routing of the reversal chooser, reversing a chosen item and
// the software hand-over.
#include "elements/form_names.h"
#include "elements/handover_form.h"
#include "elements/issue_prefill.h"
#include "elements/movement_form.h"
#include "elements/reversal_forms.h"
#include "elements/warehouse.h"
#include "elements/warehouse_forms.h"

#include "dbase/error.h"
#include "dbase/file_writes.h"
#include "dbase/table.h"
#include "store/config.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/failing_step.h"
#include "tests/support/fake_services.h"
#include "tests/support/modal_driver.h"
#include "tests/support/typing.h"
#include "ui/db_grid.h"
#include "ui/report/document.h"
#include "ui/report/preview.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace elements;
using testsupport::child;
using testsupport::fakeServices;
using testsupport::press;
using testsupport::q;
using testsupport::typeOver;
using ui::Button;

namespace {

class WarehouseForms : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        fakeServices().reset();
        fakeServices().clock = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
        dbase::Table::emptyTables(
            {&dm->tbl_Hardver_elem, &dm->tbl_Rakt_mozg, &dm->tbl_Szoftver_elem, &dm->tbl_Szoftver_elem_tmp});
        addElement("Memória", 4, 0, 100);
        addElement("Hálókártya", 0, 0, 0);
        createWarehouseForms(openFormHost(true));
        ui::report::setPreviewSink([this](const ui::report::Document& d) { slips.push_back(d); });
    }
    void TearDown() override {
        ui::report::setPreviewSink({});
        setWriteStepHook({});
        DataModuleTest::TearDown();
    }

    void addElement(const std::string& name, long long stock, long long lastItem, long long price) {
        dbase::Table& e = dm->tbl_Hardver_elem;
        e.insert();
        e.setString("MEGNEV", name);
        e.setString("ELEMTIP", "Alkatrész");
        e.setString("GYARTO", "Kingston");
        e.setString("GYARISZ", "SN-1");
        e.setInt("GYARTEV", 2024);
        e.setFloat("AKTK", double(stock));
        if (lastItem) e.setInt("RTTSZ", lastItem);
        e.setInt("BAR", price);
        e.post();
    }
    WarehouseTables tables() { return {&dm->tbl_Config, &dm->tbl_Hardver_elem, &dm->tbl_Rakt_mozg}; }
    ElementFigures figures(const std::string& name) { return readFigures(tables(), name).value(); }
    // The receipt of 3 pieces of "Memória" at 1500 typed in, ready to store.
    void fillReceiptOfThree(QDialog& form) {
        pick(form, q("Memória"));
        typeOver(edit(form, "MaskEdit1"), q("3"));
        typeOver(edit(form, "MaskEdit2"), q("1500"));
        QTest::keyClick(edit(form, "MaskEdit2"), Qt::Key_Tab);
    }
    int itemCount() {
        std::unique_ptr<dbase::Table> t = dbase::Table::cursorOf(dm->tbl_Rakt_mozg);
        t->setMasterSource(nullptr);
        return int(t->recordCount());
    }
    QLineEdit* edit(QWidget& form, const char* name) { return child<QLineEdit>(form, name); }
    // The remarks of the item stored last, as the file holds them.
    std::string lastRemarks() {
        std::unique_ptr<dbase::Table> t = dbase::Table::cursorOf(dm->tbl_Rakt_mozg);
        t->setMasterSource(nullptr);
        t->setIndexName("");
        t->last();
        return t->memo("MEGJ");
    }
    // Two lines typed into a memo box, ended with Enter as the user does.
    static void typeTwoLines(QPlainTextEdit* memo, const QString& first, const QString& second) {
        memo->setFocus();
        testsupport::typeText(memo, first);
        QTest::keyClick(memo, Qt::Key_Return);
        testsupport::typeText(memo, second);
    }

    // Finds the element by typing its name into the search edit, then picks it.
    void pick(QWidget& form, const QString& name) {
        typeOver(edit(form, "Edit1"), name);
        press(form, "BitBtn4");
    }
    QDialog& showForm(const char* name) { return showForm<QDialog>(q(name)); }
    using DataModuleTest::showForm;

    // The value printed right of a caption on the slip's first page.
    static QString slipValue(const ui::report::Document& d, const QString& caption, int occurrence = 0) {
        const ui::report::Page& page = d.pages.at(0);
        int seen = 0;
        for (const ui::report::Placed& c : page.items) {
            if (c.text != caption) continue;
            if (seen++ < occurrence) continue;
            const ui::report::Placed* best = nullptr;
            for (const ui::report::Placed& v : page.items)
                if (v.kind == ui::report::Placed::Kind::Text && std::abs(v.rect.top() - c.rect.top()) < 1 &&
                    v.rect.left() > c.rect.left() && (!best || v.rect.left() < best->rect.left()))
                    best = &v;
            return best ? best->text : QString();
        }
        return QStringLiteral("<no caption>");
    }

    std::vector<ui::report::Document> slips;
};

TEST_F(WarehouseForms, AReceiptOfThreeIntoFourStoresAndPrintsFourAndSeven) {
    QDialog& form = showForm(form_name::Receipt);
    ASSERT_TRUE(testsupport::activate(&form));
    pick(form, q("Memória"));
    EXPECT_EQ(edit(form, "Edit12")->text(), q("4"));
    EXPECT_EQ(edit(form, "Edit10")->text(), q("1"));
    EXPECT_EQ(edit(form, "Edit13")->text(), q("HE-0000001/2026"));

    typeOver(edit(form, "MaskEdit1"), q("3"));
    typeOver(edit(form, "MaskEdit2"), q("1500"));
    QTest::keyClick(edit(form, "MaskEdit2"), Qt::Key_Tab); // leaving the unit price computes the price
    EXPECT_EQ(maskedText(edit(form, "MaskEdit3")), q("4500"));
    typeOver(edit(form, "MaskEdit1"), q("4"));
    typeOver(edit(form, "MaskEdit1"), q("3")); // changing the quantity does not recompute
    EXPECT_EQ(maskedText(edit(form, "MaskEdit3")), q("4500"));
    typeOver(edit(form, "Edit14"), q("Alfa Kft"));
    typeTwoLines(child<QPlainTextEdit>(form, "Memo1"), q("első sor"), q("második"));

    fakeServices().answer({Button::Yes});
    press(form, "BitBtn2");
    ASSERT_EQ(slips.size(), 1u);
    const ui::report::Document& slip = slips[0];
    EXPECT_EQ(slipValue(slip, q("Készlet a művelet előtt:")), q("4"));
    EXPECT_EQ(slipValue(slip, q("Bevételezendő menny.:")), q("3"));
    EXPECT_EQ(slipValue(slip, q("Készlet a művelet után:")), q("7"));
    EXPECT_EQ(slipValue(slip, q("Ár:")), q("4500"));
    EXPECT_EQ(slipValue(slip, q("Szállító:")), q("Alfa Kft"));
    EXPECT_EQ(slipValue(slip, q("Gyári szám:")), q("SN-1"));
    EXPECT_TRUE(slip.pages[0].find(q("HE-0000001/2026")));

    EXPECT_EQ(figures("Memória"), (ElementFigures{700, 1, 1500}));
    EXPECT_EQ(itemCount(), 1);
    EXPECT_EQ(lastRemarks(), "első sor\r\nmásodik"); // CR LF, as every memo is stored
    // The form is reset for the next receipt.
    EXPECT_TRUE(edit(form, "Edit6")->text().isEmpty());
    EXPECT_TRUE(maskedText(edit(form, "MaskEdit1")).isEmpty());
}

// Types into an input; a blank in the text is typed as the user makes a gap: in a mask input by moving
// the cursor one place to the right over an empty position, elsewhere with the space bar.
void typeWithGap(QLineEdit* input, const char* text) {
    typeOver(input, QString());
    input->setFocus();
    input->setCursorPosition(0);
    for (const char* c = text; *c; ++c) {
        if (*c == ' ' && !input->inputMask().isEmpty())
            QTest::keyClick(input, Qt::Key_Right);
        else
            QTest::keyClicks(input, QString(QChar(*c)));
    }
}

TEST_F(WarehouseForms, TheSaveRefusesBadInputInItsOrder) {
    struct Case {
        const char* what;
        bool pick;
        const char* quantity;
        const char* unit;
        const char* price;
        const char* message;
    };
    const Case cases[] = {
        {"no element", false, "3", "1", "3", "Hardver elem kiválasztása kötelező !!!"},
        {"no quantity", true, "", "1", "3", "A bevételezendő mennyiség megadása kötelező !!!"},
        {"no unit price", true, "3", "", "", "Az egység ár megadása kötelező !!!"},
        {"no price", true, "3", "1", "", "Az ár megadása kötelező !!!"},
        {"a gap in the quantity", true, "3 4", "1", "3",
         "Hibás formátumú a bevételezendő mennyiség adat (helyes formátum: 999999999,99) !!!"},
        {"a gap in the unit price", true, "3", "1 2", "3",
         "Hibás formátumú az egység ár adat (helyes formátum: 999999999,99) !!!"},
        {"a gap in the price", true, "3", "1", "3 3",
         "Hibás formátumú az ár adat (helyes formátum: 999999999,99) !!!"},
        {"zeros only", true, "000", "1", "3", "A bevételezendő mennyiség nem lehet nulla !!!"},
    };
    QDialog& form = showForm(form_name::Receipt);
    for (const Case& c : cases) {
        press(form, "BitBtn3");
        if (c.pick) pick(form, q("Memória"));
        typeWithGap(edit(form, "MaskEdit1"), c.quantity);
        typeWithGap(edit(form, "MaskEdit2"), c.unit);
        typeWithGap(edit(form, "MaskEdit3"), c.price);
        fakeServices().messages.clear();
        press(form, "BitBtn2");
        ASSERT_FALSE(fakeServices().messages.empty()) << c.what;
        EXPECT_EQ(fakeServices().messages[0].text, q(c.message)) << c.what;
        EXPECT_EQ(fakeServices().messages[0].caption, q("Hiba történt:")) << c.what;
        EXPECT_EQ(fakeServices().messages.size(), 1u) << c.what; // no slip question
    }
    EXPECT_EQ(itemCount(), 0);
    // The searched column is the one marked in the grid.
    auto* grid = child<ui::DbGrid>(form, "DBGrid1");
    EXPECT_TRUE(grid->itemDelegateForColumn(0));
    EXPECT_FALSE(grid->itemDelegateForColumn(2));
    QTest::mouseClick(child<QWidget>(form, "RadioButton3"), Qt::LeftButton);
    EXPECT_FALSE(grid->itemDelegateForColumn(0));
    EXPECT_TRUE(grid->itemDelegateForColumn(2));
    EXPECT_FALSE(child<QLineEdit>(form, "Edit1")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(form, "Edit2")->isEnabled());
    // A letter typed into a quantity stays in the box where it was typed, for the save to refuse.
    press(form, "BitBtn3");
    typeOver(edit(form, "MaskEdit1"), q("1a2"));
    EXPECT_EQ(edit(form, "MaskEdit1")->text(), q("1a2"));
    EXPECT_EQ(maskedText(edit(form, "MaskEdit1")), q("1a2"));
}

// The quantity and the unit price hold eight digits. What is typed into them stays in the box as typed
// (painted and read out alike), and the save refuses a digit past the eighth place, a gap, a comma,
// point, minus or letter with that input's own message: never stored as the digits left, and no price
// is proposed from such a quantity.
TEST_F(WarehouseForms, ATypedNumberShowsAsTypedAndIsRefusedByItsOwnInput) {
    const QString receiptQuantity =
        q("Hibás formátumú a bevételezendő mennyiség adat (helyes formátum: 999999999,99) !!!");
    const QString issueQuantity =
        q("Hibás formátumú a kivételezendő mennyiség adat (helyes formátum: 999999999,99) !!!");
    const QString unitPrice = q("Hibás formátumú az egység ár adat (helyes formátum: 999999999,99) !!!");
    struct Case {
        const char* form;
        const char* quantity;
        const char* unit; // receipt: typed, then left; the price is left as the form fills it
        const QString* message;
    };
    const Case cases[] = {
        {form_name::Receipt, "123456789", "1", &receiptQuantity},
        {form_name::Receipt, "1234567891", "1", &receiptQuantity},
        {form_name::Receipt, "1 5", "1", &receiptQuantity},
        {form_name::Receipt, "1,5", "1", &receiptQuantity},
        {form_name::Receipt, "1.5", "1", &receiptQuantity},
        {form_name::Receipt, "-1", "1", &receiptQuantity},
        {form_name::Receipt, "1a", "1", &receiptQuantity},
        {form_name::Receipt, "3", "1 5", &unitPrice},
        {form_name::Receipt, "3", "1a", &unitPrice},
        {form_name::Receipt, "3", "123456789", &unitPrice},
        {form_name::Issue, "123456789", nullptr, &issueQuantity},
        {form_name::Issue, "1 5", nullptr, &issueQuantity},
        {form_name::Issue, "-1", nullptr, &issueQuantity},
        {form_name::Issue, "1a", nullptr, &issueQuantity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.quantity + " / " + (c.unit ? c.unit : ""));
        QDialog& form = showForm(c.form);
        ASSERT_TRUE(testsupport::activate(&form));
        press(form, "BitBtn3");
        pick(form, q("Memória"));
        QLineEdit* quantity = edit(form, "MaskEdit1");
        typeOver(quantity, q(c.quantity));
        EXPECT_EQ(quantity->text(), q(c.quantity));
        QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(quantity);
        ASSERT_TRUE(heard);
        EXPECT_EQ(heard->text(QAccessible::Value), q(c.quantity));
        if (c.unit) {
            typeOver(edit(form, "MaskEdit2"), q(c.unit));
            EXPECT_EQ(edit(form, "MaskEdit2")->text(), q(c.unit));
            QTest::keyClick(edit(form, "MaskEdit2"), Qt::Key_Tab);
            EXPECT_EQ(edit(form, "MaskEdit3")->text(), q("")) << "no price from a refused input";
        }
        fakeServices().messages.clear();
        press(form, "BitBtn2");
        ASSERT_EQ(fakeServices().messages.size(), 1u);
        EXPECT_EQ(fakeServices().messages[0].text, *c.message);
        EXPECT_EQ(itemCount(), 0);
        EXPECT_EQ(figures("Memória").stockHundredths, 400);
        form.close();
    }
}

// A stock stored with a fraction shows as the grids show it and moves exactly: 2,5 and a receipt of 3
// make 5,5, an issue of 6 is refused and one of 5 leaves 0,5; the chooser shows the same stock.
TEST_F(WarehouseForms, AStockWithAFractionShowsAndMovesExactly) {
    dbase::Table& e = dm->tbl_Hardver_elem;
    e.setIndexName("MEGNEV");
    ASSERT_TRUE(e.findKey(std::string("Memória")));
    e.edit();
    e.setFloat("AKTK", 2.5);
    e.post();
    const auto lastItem = [this](const char* field) {
        std::unique_ptr<dbase::Table> items = dbase::Table::cursorOf(dm->tbl_Rakt_mozg);
        items->setMasterSource(nullptr);
        items->setIndexName("");
        items->last();
        return items->asString(field);
    };

    QDialog& receipt = showForm(form_name::Receipt);
    ASSERT_TRUE(testsupport::activate(&receipt));
    pick(receipt, q("Memória"));
    EXPECT_EQ(edit(receipt, "Edit12")->text(), q("2,5"));
    typeOver(edit(receipt, "MaskEdit1"), q("3"));
    typeOver(edit(receipt, "MaskEdit2"), q("100"));
    typeOver(edit(receipt, "MaskEdit3"), q("300"));
    fakeServices().answer({Button::Yes});
    press(receipt, "BitBtn2");
    ASSERT_EQ(slips.size(), 1u);
    EXPECT_EQ(slipValue(slips[0], q("Készlet a művelet előtt:")), q("2,5"));
    EXPECT_EQ(slipValue(slips[0], q("Készlet a művelet után:")), q("5,5"));
    EXPECT_EQ(lastItem("KESZLE"), "2.50");
    EXPECT_EQ(lastItem("BEVET"), "3.00");
    EXPECT_EQ(lastItem("KESZL"), "5.50");
    EXPECT_EQ(figures("Memória").stockHundredths, 550);
    receipt.close();

    QDialog& issue = showForm(form_name::Issue);
    ASSERT_TRUE(testsupport::activate(&issue));
    pick(issue, q("Memória"));
    EXPECT_EQ(edit(issue, "Edit12")->text(), q("5,5"));
    typeOver(edit(issue, "MaskEdit1"), q("6"));
    fakeServices().messages.clear();
    press(issue, "BitBtn2");
    ASSERT_EQ(fakeServices().messages.size(), 1u);
    EXPECT_EQ(fakeServices().messages[0].text,
              q("A kivételezendő mennyiség nem lehet nagyobb, mint az aktuális készlet a raktárban !!!"));
    typeOver(edit(issue, "MaskEdit1"), q("5"));
    fakeServices().answer({Button::No});
    press(issue, "BitBtn2");
    EXPECT_EQ(lastItem("KESZLE"), "5.50");
    EXPECT_EQ(lastItem("KIVET"), "5.00");
    EXPECT_EQ(lastItem("KESZL"), "0.50");
    EXPECT_EQ(figures("Memória").stockHundredths, 50);
    issue.close();

    QDialog& chooser = showForm(form_name::ReversalChooser);
    pick(chooser, q("Memória"));
    EXPECT_EQ(edit(chooser, "Edit12")->text(), q("0,5"));
    // Reversing the issue of 5 brings the stock back to 5,5.
    auto* grid = child<ui::DbGrid>(chooser, "DBGrid2");
    const QRect second = grid->visualRect(grid->model()->index(1, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_TRUE(host->isShowing(q("Form54")));
    QDialog& reversal = *host->form(q("Form54"));
    EXPECT_EQ(edit(reversal, "Edit19")->text(), q("5"));
    EXPECT_EQ(edit(reversal, "Edit16")->text(), q("5,5"));
    fakeServices().answer({Button::No});
    press(reversal, "BitBtn2");
    EXPECT_EQ(figures("Memória").stockHundredths, 550);
    EXPECT_EQ(lastItem("KESZLE"), "0.50");
    EXPECT_EQ(lastItem("KESZL"), "5.50");
    EXPECT_EQ(edit(chooser, "Edit12")->text(), q("5,5"));
}

// The unit price and the price are stored with decimals: typed with the decimal comma or a point, shown
// with the comma, stored to the hundredth. The quantity counts whole pieces: a comma, point or minus
// typed into it is refused with its message and nothing is stored, never read as more digits.
TEST_F(WarehouseForms, AReceiptTakesDecimalPricesAndRefusesADecimalQuantity) {
    QDialog& form = showForm(form_name::Receipt);
    ASSERT_TRUE(testsupport::activate(&form));
    struct Case {
        const char* unit;
        const char* price;
        const char* shownUnit;
        const char* storedUnit;
        const char* storedPrice;
        double unitValue;
        long long bar;
    };
    const Case cases[] = {
        {"1234,5", "1234,5", "1234,5", "1234.50", "1234.50", 1234.5, 1235},
        {"1234.5", "1234.5", "1234,5", "1234.50", "1234.50", 1234.5, 1235},
        {"0,25", "99.99", "0,25", "0.25", "99.99", 0.25, 0},
        {"12", "1234567890.1", "12", "12.00", "1234567890.10", 12, 12},
    };
    long long stock = 4;
    for (const Case& c : cases) {
        press(form, "BitBtn3");
        pick(form, q("Memória"));
        typeOver(edit(form, "MaskEdit1"), q("3"));
        typeOver(edit(form, "MaskEdit2"), q(c.unit));
        EXPECT_EQ(edit(form, "MaskEdit2")->text(), q(c.shownUnit)) << c.unit;
        typeOver(edit(form, "MaskEdit3"), q(c.price));
        fakeServices().messages.clear();
        fakeServices().answer({Button::No});
        press(form, "BitBtn2");
        ASSERT_EQ(fakeServices().messages.size(), 1u) << c.unit << ": only the slip question";
        stock += 3;
        std::unique_ptr<dbase::Table> items = dbase::Table::cursorOf(dm->tbl_Rakt_mozg);
        items->setMasterSource(nullptr);
        items->setIndexName("");
        items->last();
        EXPECT_EQ(items->asString("EGYSAR"), c.storedUnit) << c.unit;
        EXPECT_EQ(items->asString("AR"), c.storedPrice) << c.price;
        EXPECT_EQ(figures("Memória").unitPrice, c.bar) << "BAR holds whole numbers: " << c.unit;
        std::unique_ptr<dbase::Table> element = dbase::Table::cursorOf(dm->tbl_Hardver_elem);
        element->setIndexName("MEGNEV");
        ASSERT_TRUE(element->findKey("Memória"));
        EXPECT_EQ(element->asInt("KERT"), std::llround(double(stock) * c.unitValue)) << c.unit;
    }
    EXPECT_EQ(itemCount(), 4);

    // Leaving the unit price proposes quantity × unit price with its decimals.
    press(form, "BitBtn3");
    pick(form, q("Memória"));
    typeOver(edit(form, "MaskEdit1"), q("3"));
    typeOver(edit(form, "MaskEdit2"), q("0.35"));
    QTest::keyClick(edit(form, "MaskEdit2"), Qt::Key_Tab);
    EXPECT_EQ(edit(form, "MaskEdit3")->text(), q("1,05"));

    const struct {
        const char* quantity;
        const char* unit;
        const char* message;
    } refused[] = {
        {"12,5", "1", "Hibás formátumú a bevételezendő mennyiség adat (helyes formátum: 999999999,99) !!!"},
        {"12.5", "1", "Hibás formátumú a bevételezendő mennyiség adat (helyes formátum: 999999999,99) !!!"},
        {"-3", "1", "Hibás formátumú a bevételezendő mennyiség adat (helyes formátum: 999999999,99) !!!"},
        {"3", "1,234", "Hibás formátumú az egység ár adat (helyes formátum: 999999999,99) !!!"},
        {"3", "1,2,3", "Hibás formátumú az egység ár adat (helyes formátum: 999999999,99) !!!"},
        {"3", "-1", "Hibás formátumú az egység ár adat (helyes formátum: 999999999,99) !!!"},
        {"3", "123456789", "Hibás formátumú az egység ár adat (helyes formátum: 999999999,99) !!!"},
    };
    for (const auto& c : refused) {
        press(form, "BitBtn3");
        pick(form, q("Memória"));
        typeOver(edit(form, "MaskEdit1"), q(c.quantity));
        typeOver(edit(form, "MaskEdit2"), q(c.unit));
        typeOver(edit(form, "MaskEdit3"), q("5"));
        fakeServices().messages.clear();
        press(form, "BitBtn2");
        ASSERT_EQ(fakeServices().messages.size(), 1u) << c.quantity << " / " << c.unit;
        EXPECT_EQ(fakeServices().messages[0].text, q(c.message)) << c.quantity << " / " << c.unit;
    }
    EXPECT_EQ(itemCount(), 4);
    EXPECT_EQ(figures("Memória").stockHundredths, stock * 100);
}

TEST_F(WarehouseForms, AQuantityTypedWithTheSpaceBarKeepsItsGapAndIsRefused) {
    struct Case {
        const char* form;
        const char* message;
    };
    const Case cases[] = {
        {form_name::Receipt,
         "Hibás formátumú a bevételezendő mennyiség adat (helyes formátum: 999999999,99) !!!"},
        {form_name::Issue,
         "Hibás formátumú a kivételezendő mennyiség adat (helyes formátum: 999999999,99) !!!"},
    };
    for (const Case& c : cases) {
        QDialog& form = showForm(c.form);
        pick(form, q("Memória"));
        typeOver(edit(form, "MaskEdit1"), q("1 5")); // not 15
        EXPECT_EQ(maskedText(edit(form, "MaskEdit1")), q("1 5")) << c.form;
        if (auto* unit = form.findChild<QLineEdit*>(q("MaskEdit2"))) {
            typeOver(unit, q("1"));
            typeOver(edit(form, "MaskEdit3"), q("15"));
        }
        fakeServices().messages.clear();
        press(form, "BitBtn2");
        ASSERT_EQ(fakeServices().messages.size(), 1u) << c.form;
        EXPECT_EQ(fakeServices().messages[0].text, q(c.message)) << c.form;
        EXPECT_EQ(itemCount(), 0) << c.form;
        EXPECT_EQ(figures("Memória").stockHundredths, 400) << c.form;
        form.close();
    }
}

TEST_F(WarehouseForms, APriceThatDoesNotFitItsTenPositionsIsNotFilled) {
    QDialog& form = showForm(form_name::Receipt);
    ASSERT_TRUE(testsupport::activate(&form));
    pick(form, q("Memória"));
    struct Case {
        const char* quantity;
        const char* unit;
        const char* price; // after leaving the unit price
    };
    const Case cases[] = {
        {"99999999", "99999999", "12"},    // 64-bit product past ten digits: stays as typed
        {"99999", "100000", "9999900000"}, // ten digits exactly
        {"", "100", "12"},                 // no quantity: unchanged
    };
    for (const Case& c : cases) {
        typeOver(edit(form, "MaskEdit3"), q("12"));
        typeOver(edit(form, "MaskEdit1"), q(c.quantity));
        typeOver(edit(form, "MaskEdit2"), q(c.unit));
        QTest::keyClick(edit(form, "MaskEdit2"), Qt::Key_Tab);
        EXPECT_EQ(maskedText(edit(form, "MaskEdit3")), q(c.price)) << c.quantity << " x " << c.unit;
    }
    // A stock value past its field stops the save before the slip question.
    typeOver(edit(form, "MaskEdit1"), q("99999999"));
    typeOver(edit(form, "MaskEdit2"), q("99999999"));
    typeOver(edit(form, "MaskEdit3"), q("1"));
    fakeServices().messages.clear();
    press(form, "BitBtn2");
    ASSERT_EQ(fakeServices().messages.size(), 1u);
    EXPECT_EQ(fakeServices().messages[0].text,
              q("A készlet érték túl nagy, a művelet nem hajtható végre !!!"));
    EXPECT_EQ(fakeServices().messages[0].caption, q("Hiba történt:"));
    EXPECT_EQ(itemCount(), 0);
}

TEST_F(WarehouseForms, TabOrderRunsFromTheSearchPanelThroughTheInputs) {
    // The read-only inputs take their place in the order too; the disabled "Gyártó" search edit does not.
    const std::vector<const char*> receipt = {"RadioButton1", "Edit1",     "BitBtn4",   "Edit6",  "Edit9",
                                              "Edit7",        "Edit8",     "Edit12",    "Edit10", "Edit11",
                                              "MaskEdit1",    "MaskEdit2", "MaskEdit3", "Edit13", "Edit14",
                                              "Edit15",       "Edit16",    "Memo1"};
    const std::vector<const char*> issue = {
        "RadioButton1", "Edit1",  "BitBtn4",   "Edit6",  "Edit9",     "Edit7",  "Edit8",  "Edit12",
        "Edit10",       "Edit11", "MaskEdit1", "Edit13", "ComboBox1", "Edit15", "Edit16", "Memo1"};
    for (const auto& [name, order] :
         {std::pair{form_name::Receipt, receipt}, std::pair{form_name::Issue, issue}}) {
        QDialog& form = showForm(name);
        ASSERT_TRUE(testsupport::activate(&form));
        pick(form, q("Memória"));
        QWidget* first = child<QWidget>(form, order.front());
        first->setFocus(Qt::TabFocusReason);
        for (std::size_t i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_TRUE(QApplication::focusWidget());
            // A combo box's focus sits in its line edit.
            QWidget* f = QApplication::focusWidget();
            if (f->parentWidget() && qobject_cast<QComboBox*>(f->parentWidget())) f = f->parentWidget();
            EXPECT_EQ(f->objectName(), q(order[i])) << name << " after " << order[i - 1];
        }
        form.close();
    }
}

TEST_F(WarehouseForms, StaleFiguresAtTheSaveWriteNothingAndRefreshTheForm) {
    QDialog& form = showForm(form_name::Issue);
    pick(form, q("Memória"));
    typeOver(edit(form, "MaskEdit1"), q("4"));
    // Another copy of the program issues 3 meanwhile.
    {
        Movement other;
        other.kind = MovementType::Issue;
        other.element = "Memória";
        other.shown = figures("Memória");
        other.document = *proposeDocumentNumber(dm->tbl_Config, 2026);
        other.quantity = 3;
        ASSERT_EQ(elements::store(tables(), other, QDate(2026, 3, 2)).status, StoreStatus::Stored);
    }
    press(form, "BitBtn2");
    ASSERT_EQ(fakeServices().messages.size(), 1u);
    EXPECT_EQ(fakeServices().messages[0].text,
              q("A hardver elem adatai időközben megváltoztak, kérem ellenőrizze az adatokat !!!"));
    EXPECT_EQ(fakeServices().messages[0].caption, q("Figyelem:"));
    EXPECT_EQ(itemCount(), 1);
    EXPECT_EQ(edit(form, "Edit12")->text(), q("1"));
    EXPECT_EQ(edit(form, "Edit10")->text(), q("2"));
    EXPECT_EQ(edit(form, "Edit13")->text(), q("HE-0000002/2026"));
    // With the fresh figures the over-issue is refused by the form's own check.
    fakeServices().messages.clear();
    press(form, "BitBtn2");
    EXPECT_EQ(fakeServices().messages.at(0).text,
              q("A kivételezendő mennyiség nem lehet nagyobb, mint az aktuális készlet a raktárban !!!"));
}

TEST_F(WarehouseForms, AnEngineFailureReachesTheHandlerAndTheFormKeepsItsInputs) {
    QDialog& form = showForm(form_name::Issue);
    pick(form, q("Memória"));
    typeOver(edit(form, "MaskEdit1"), q("2"));
    typeOver(child<QComboBox>(form, "ComboBox1"), q("Selejtezés"));
    setWriteStepHook([](WriteStep s) {
        if (s == WriteStep::NewItem) dbase::raise(dbase::ErrorCode::WriteErr, "Rakt_mozg.DBF");
    });
    fakeServices().answer({Button::No});
    press(form, "BitBtn2");
    EXPECT_EQ(itemCount(), 0);
    EXPECT_EQ(figures("Memória").stockHundredths, 400);
    ASSERT_GE(fakeServices().messages.size(), 2u);
    EXPECT_TRUE(fakeServices().messages.back().text.contains(q("Rakt_mozg")))
        << fakeServices().messages.back().text.toStdString();
    EXPECT_EQ(maskedText(edit(form, "MaskEdit1")), q("2"));
    EXPECT_EQ(edit(form, "Edit6")->text(), q("Memória"));
    setWriteStepHook({});
    fakeServices().answer({Button::No});
    press(form, "BitBtn2");
    EXPECT_EQ(itemCount(), 1);
    EXPECT_EQ(figures("Memória").stockHundredths, 200);
}

// The folder cannot be synced once the movement's journal is removed (a network share's disk error):
// the movement is stored, and the user reads a warning that says so, never a failed save that would
// make them store it again. The next movement goes through once the disk works.
TEST_F(WarehouseForms, AMovementStoredBeforeTheFolderFailsIsStoredOnceWithAWarning) {
    QDialog& form = showForm(form_name::Receipt);
    ASSERT_TRUE(testsupport::activate(&form));
    fillReceiptOfThree(form);
    testsupport::FailingStep layer;
    layer.fail = testsupport::CommitStep::LastFolderSync;
    dbase::file_writes::setLayer(&layer);
    fakeServices().answer({Button::No});
    press(form, "BitBtn2");
    dbase::file_writes::setLayer(nullptr);
    EXPECT_TRUE(layer.failed);
    EXPECT_EQ(itemCount(), 1);
    EXPECT_EQ(figures("Memória"), (ElementFigures{700, 1, 1500}));
    QCoreApplication::processEvents(); // the warning opens once the save's event is over
    const auto& said = fakeServices().messages;
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back().icon, ui::Icon::Warning);
    EXPECT_TRUE(said.back().text.contains(q("mentése megtörtént"))) << said.back().text.toStdString();
    EXPECT_TRUE(said.back().text.contains(q("nem kell megismételni"))) << said.back().text.toStdString();
    EXPECT_TRUE(edit(form, "Edit6")->text().isEmpty()) << "the form is reset as after any stored movement";

    pick(form, q("Memória"));
    typeOver(edit(form, "MaskEdit1"), q("2"));
    typeOver(edit(form, "MaskEdit2"), q("1500"));
    QTest::keyClick(edit(form, "MaskEdit2"), Qt::Key_Tab);
    fakeServices().answer({Button::No});
    press(form, "BitBtn2");
    EXPECT_EQ(itemCount(), 2);
    EXPECT_EQ(figures("Memória").stockHundredths, 900);
}

// The folder cannot be synced from the movement's journal removal on, and stays so while the user
// goes on with the form and closes it: the program keeps answering, reads never ask for the folder
// sync (only a write would), and the warning is shown once.
TEST_F(WarehouseForms, AFolderThatCannotBeSyncedIsNotAskedAgainAtEveryRead) {
    QDialog& form = showForm(form_name::Receipt);
    ASSERT_TRUE(testsupport::activate(&form));
    fillReceiptOfThree(form);
    testsupport::FailingStep layer; // every folder sync fails once the first after the removal did
    layer.fail = testsupport::CommitStep::LastFolderSync;
    dbase::file_writes::setLayer(&layer);
    fakeServices().answer({Button::No});
    press(form, "BitBtn2");
    QCoreApplication::processEvents(); // the warning opens once the save's event is over
    ASSERT_TRUE(layer.failed);
    const auto syncs = [&layer] { return std::count(layer.seen.begin(), layer.seen.end(), "folder"); };
    const auto atSave = syncs();
    // The user looks at the item again, starts another movement, and closes the form.
    for (int i = 0; i < 5; ++i) {
        pick(form, q("Memória"));
        typeOver(edit(form, "MaskEdit1"), q("2"));
        QTest::keyClick(edit(form, "MaskEdit1"), Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    form.close();
    QCoreApplication::processEvents();
    dbase::file_writes::setLayer(nullptr);
    EXPECT_EQ(syncs(), atSave) << "a read asked for the folder sync";
    EXPECT_LE(atSave, 4) << "the save asked for it again and again";
    EXPECT_EQ(itemCount(), 1);
    EXPECT_EQ(figures("Memória"), (ElementFigures{700, 1, 1500}));
    const auto& said = fakeServices().messages;
    EXPECT_EQ(
        std::count_if(said.begin(), said.end(), [](const auto& m) { return m.icon == ui::Icon::Warning; }), 1)
        << fakeServices().messageTexts().join(" | ").toStdString();
}

TEST_F(WarehouseForms, ThePrefilledIssueFormKeepsWhatTheRepairSet) {
    ASSERT_TRUE(store::storeNumber(dm->tbl_Config, store::config_key::WarehouseDocument, 41));
    dbase::Table& e = dm->tbl_Hardver_elem;
    e.setIndexName("MEGNEV");
    ASSERT_TRUE(e.findKey(std::string("Memória")));
    std::optional<IssuePrefill> p = repairIssuePrefill(e, dm->tbl_Config, q(" 1234 "), q("2026.02.27"), 2026);
    ASSERT_TRUE(p);
    ASSERT_TRUE(prefillIssueForm(*host, *p));
    QDialog& form = showForm(form_name::Issue);
    EXPECT_EQ(edit(form, "Edit6")->text(), q("Memória"));
    EXPECT_EQ(edit(form, "Edit12")->text(), q("4"));
    EXPECT_EQ(edit(form, "Edit10")->text(), q("1"));
    EXPECT_EQ(edit(form, "Edit13")->text(), q("HE-0000042/2026"));
    EXPECT_EQ(child<QComboBox>(form, "ComboBox1")->currentText(), q("Beépítés sz. gépbe"));
    // "Egyéb - A" and "Egyéb - B" hold what their fields store: 20 characters.
    EXPECT_EQ(edit(form, "Edit15")->text(), q("1234. s.sz. hardver "));
    EXPECT_EQ(edit(form, "Edit16")->text(), q("Jav./Karb. dátuma: 2"));
    EXPECT_TRUE(edit(form, "Edit11")->text().isEmpty());

    typeOver(edit(form, "MaskEdit1"), q("1"));
    fakeServices().answer({Button::No});
    press(form, "BitBtn2");
    EXPECT_EQ(figures("Memória").stockHundredths, 300);
    std::unique_ptr<dbase::Table> items = dbase::Table::cursorOf(dm->tbl_Rakt_mozg);
    items->setMasterSource(nullptr);
    items->first();
    EXPECT_EQ(items->asString("KIVBIZ"), "HE-0000042/2026");
    EXPECT_EQ(items->asString("EA"), "1234. s.sz. hardver");
    EXPECT_EQ(items->asString("KIVOK"), "Beépítés sz. gépbe");

    // The next show without a prefill is a full reset.
    form.close();
    showForm(form_name::Issue);
    EXPECT_TRUE(edit(form, "Edit6")->text().isEmpty());

    // A host without the issue form takes no prefill; a failed counter lookup gives none.
    ui::FormHost empty;
    EXPECT_FALSE(prefillIssueForm(empty, *p));
    dm->tbl_Config.close();
    fakeServices().messages.clear();
    EXPECT_FALSE(repairIssuePrefill(e, dm->tbl_Config, q("1"), q("2026.02.27"), 2026));
    ASSERT_EQ(fakeServices().messages.size(), 1u);
    EXPECT_EQ(fakeServices().messages[0].caption, q("Config állomány:"));
    dm->tbl_Config.open();
}

TEST_F(WarehouseForms, AnIssueIsReversedIntoTheStockAndTheChooserShowsIt) {
    Movement out;
    out.kind = MovementType::Issue;
    out.element = "Memória";
    out.shown = figures("Memória");
    out.document = *proposeDocumentNumber(dm->tbl_Config, 2026);
    out.quantity = 4;
    out.reason = "Selejtezés";
    out.remarks = "selejtezve\r\nKovács";
    ASSERT_EQ(elements::store(tables(), out, QDate(2026, 3, 1)).status, StoreStatus::Stored); // stock 0
    QDialog& chooser = showForm(form_name::ReversalChooser);
    pick(chooser, q("Memória"));
    EXPECT_EQ(edit(chooser, "Edit12")->text(), q("0"));
    auto* grid = child<ui::DbGrid>(chooser, "DBGrid2");
    const QRect first = grid->visualRect(grid->model()->index(0, 0));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_TRUE(host->isShowing(q("Form54")));
    QDialog& reversal = *host->form(q("Form54"));
    EXPECT_EQ(edit(reversal, "Edit20")->text(), q("Selejtezés"));
    EXPECT_EQ(edit(reversal, "Edit14")->text(), q("Selejtezés"));
    EXPECT_EQ(edit(reversal, "Edit16")->text(), q("4"));
    // The reversed item's remarks show as two lines; the reversal's own are stored with CR LF.
    EXPECT_EQ(child<QPlainTextEdit>(reversal, "Memo2")->toPlainText(), q("selejtezve\nKovács"));
    typeTwoLines(child<QPlainTextEdit>(reversal, "Memo1"), q("téves"), q("kivét"));
    fakeServices().answer({Button::Yes});
    press(reversal, "BitBtn2");
    ASSERT_EQ(slips.size(), 1u);
    // The reason of the reversed issue prints under both headings.
    EXPECT_EQ(slipValue(slips[0], q("Kivételezés oka:"), 0), q("Selejtezés"));
    EXPECT_EQ(slipValue(slips[0], q("Kivételezés oka:"), 1), q("Selejtezés"));
    EXPECT_EQ(figures("Memória").stockHundredths, 400);
    EXPECT_EQ(lastRemarks(), "téves\r\nkivét");
    EXPECT_EQ(edit(chooser, "Edit12")->text(), q("4"));
    // The search panel stays fixed on the element until "Elvet".
    EXPECT_FALSE(child<QLineEdit>(chooser, "Edit1")->isEnabled());
    press(chooser, "BitBtn3");
    EXPECT_TRUE(child<QLineEdit>(chooser, "Edit1")->isEnabled());
    EXPECT_FALSE(grid->isEnabled());
}

// Items of one element for the chooser: kind, document numbers, flags.
struct ItemRow {
    const char* bevbiz;
    const char* kivbiz;
    bool storno, stornot;
    long long bevet, kivet;
};

TEST_F(WarehouseForms, TheChooserRoutesEachItem) {
    const ItemRow rows[] = {
        {"HE-0000001/2026", "", false, false, 5, 0},
        {"", "HE-0000002/2026", false, false, 0, 1},
        {"HE-0000003/2026", "", true, false, 2, 0},
        {"", "HE-0000004/2026", false, true, 0, 2},
        {"", "", false, false, 1, 0},
        {"HE-5/2026", "HE-6/2026", false, false, 1, 0},
    };
    dbase::Table& m = dm->tbl_Rakt_mozg;
    int n = 0;
    for (const ItemRow& r : rows) {
        m.insert();
        m.setString("MEGN", "Hálókártya");
        m.setInt("TTSZ", ++n);
        m.setString("BEVBIZ", r.bevbiz);
        m.setString("KIVBIZ", r.kivbiz);
        m.setBool("STORNO", r.storno);
        m.setBool("STORNOT", r.stornot);
        m.setFloat("BEVET", double(r.bevet));
        m.setFloat("KIVET", double(r.kivet));
        m.post();
    }
    struct Expect {
        const char* form;    // shown form, or nullptr
        const char* message; // or the message
    };
    const Expect expected[] = {
        {"Form52", nullptr},
        {"Form54", nullptr},
        {nullptr, "Sztornózott vagy sztornó tétel nem sztornózható !!!"},
        {nullptr, "Sztornózott vagy sztornó tétel nem sztornózható !!!"},
        {nullptr, "A bizonylatok alapján nem állapítható meg a mozgás típusa !!!"},
        {nullptr, "A bizonylatok alapján nem állapítható meg a mozgás típusa !!!"},
    };
    QDialog& chooser = showForm(form_name::ReversalChooser);
    pick(chooser, q("Hálókártya"));
    EXPECT_EQ(child<QLabel>(chooser, "Label3")->text(), q("6"));
    auto* grid = child<ui::DbGrid>(chooser, "DBGrid2");
    ASSERT_TRUE(grid->isEnabled());
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        fakeServices().messages.clear();
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        const Expect& e = expected[row];
        if (e.form) {
            EXPECT_TRUE(host->isShowing(q(e.form)));
            host->form(q(e.form))->close();
            // The stale-proof key of the chosen item.
        } else {
            ASSERT_EQ(fakeServices().messages.size(), 1u);
            EXPECT_EQ(fakeServices().messages[0].text, q(e.message));
            EXPECT_EQ(fakeServices().messages[0].caption, q("Hiba történt:"));
            EXPECT_FALSE(host->isShowing(q("Form52")) || host->isShowing(q("Form54")));
        }
    }
}

TEST_F(WarehouseForms, ReversingItemThreeOfFiveMarksItemThree) {
    // Five receipts of 1..5 pieces through the core.
    for (int k = 1; k <= 5; ++k) {
        Movement r;
        r.kind = MovementType::Receipt;
        r.element = "Hálókártya";
        r.shown = figures("Hálókártya");
        r.document = *proposeDocumentNumber(dm->tbl_Config, 2026);
        r.quantity = k;
        r.unitPrice = 10;
        r.supplier = "Béta Bt";
        ASSERT_EQ(elements::store(tables(), r, QDate(2026, 3, 1)).status, StoreStatus::Stored);
    }
    QDialog& chooser = showForm(form_name::ReversalChooser);
    pick(chooser, q("Hálókártya"));
    auto* grid = child<ui::DbGrid>(chooser, "DBGrid2");
    const QRect third = grid->visualRect(grid->model()->index(2, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, third.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, third.center());
    ASSERT_TRUE(host->isShowing(q("Form52")));
    QDialog& reversal = *host->form(q("Form52"));
    EXPECT_EQ(edit(reversal, "Edit1")->text(), q("3"));
    EXPECT_EQ(edit(reversal, "Edit19")->text(), q("3"));
    EXPECT_EQ(edit(reversal, "Edit11")->text(), q("6"));
    EXPECT_EQ(edit(reversal, "Edit16")->text(), q("12"));
    EXPECT_EQ(edit(reversal, "Edit14")->text(), q("Béta Bt"));
    EXPECT_EQ(edit(reversal, "Edit15")->text(), q("3. t. sztornózása"));
    EXPECT_EQ(edit(reversal, "Edit13")->text(), q("HE-0000006/2026"));
    // "Elvet" brings back the default text of "Egyéb - A" and empties the rest.
    typeOver(edit(reversal, "Edit15"), q("javítva"));
    typeOver(edit(reversal, "Edit17"), q("B"));
    press(reversal, "BitBtn3");
    EXPECT_EQ(edit(reversal, "Edit15")->text(), q("3. t. sztornózása"));
    EXPECT_TRUE(edit(reversal, "Edit17")->text().isEmpty());

    // The grid moves to another item meanwhile: the chosen one is still the one reversed.
    dm->tbl_Rakt_mozg.last();
    fakeServices().answer({Button::Yes});
    press(reversal, "BitBtn2");
    EXPECT_FALSE(host->isShowing(q("Form52")));
    EXPECT_EQ(fakeServices().messages.back().text, q("Sztornózás rendben megtörtént !!!"));
    ASSERT_EQ(slips.size(), 1u);
    // The reversal slip prints the supplier twice: under each heading.
    EXPECT_EQ(slipValue(slips[0], q("Szállító:"), 0), q("Béta Bt"));
    EXPECT_EQ(slipValue(slips[0], q("Szállító:"), 1), q("Béta Bt"));
    EXPECT_EQ(slipValue(slips[0], q("Rakt.-i készl. a műv. után:")), q("12"));

    std::unique_ptr<dbase::Table> items = dbase::Table::cursorOf(dm->tbl_Rakt_mozg);
    items->setMasterSource(nullptr);
    items->setIndexName("");
    std::vector<std::pair<long long, bool>> marks;
    for (items->first(); !items->eof(); items->next())
        marks.push_back({items->asInt("TTSZ"), items->asBool("STORNO")});
    const std::vector<std::pair<long long, bool>> expected = {{1, false}, {2, false}, {3, true},
                                                              {4, false}, {5, false}, {6, false}};
    EXPECT_EQ(marks, expected);
    EXPECT_EQ(edit(chooser, "Edit12")->text(), q("12"));
    EXPECT_EQ(child<QLabel>(chooser, "Label3")->text(), q("6"));
}

TEST_F(WarehouseForms, ASecondSaveWhileTheSlipIsOpenStartsNothing) {
    ui::report::setPreviewSink({}); // a real preview window
    QDialog& form = showForm(form_name::Receipt);
    pick(form, q("Memória"));
    typeOver(edit(form, "MaskEdit1"), q("2"));
    typeOver(edit(form, "MaskEdit2"), q("10"));
    typeOver(edit(form, "MaskEdit3"), q("20"));
    fakeServices().answer({Button::Yes});
    press(form, "BitBtn2");
    auto& movement = dynamic_cast<MovementForm&>(form);
    ASSERT_TRUE(movement.waitingForSlip());
    EXPECT_EQ(itemCount(), 0);
    fakeServices().messages.clear();
    press(form, "BitBtn2");
    EXPECT_TRUE(fakeServices().messages.empty());
    // Closing the preview goes on with the save, once.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == q(ui::report::kPreviewObjectName) && w->isVisible()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(movement.waitingForSlip());
    EXPECT_EQ(itemCount(), 1);
    EXPECT_EQ(figures("Memória").stockHundredths, 600);
}

TEST_F(WarehouseForms, TheHandOverListsTheElementsSoftwareAndClearsEveryMark) {
    // Three software associated with the element, one with another element, and a leftover mark.
    dbase::Table& sw = dm->tbl_Szoftver;
    std::vector<long long> serials = {9001, 9002, 9003, 9004, 9005};
    for (long long serial : serials) {
        sw.insert();
        sw.setInt("SORSZ", serial);
        sw.setString("MEGNEV", "Program " + std::to_string(serial));
        sw.post();
    }
    dbase::Table& links = dm->tbl_Szoftver_elem;
    const std::string linkFilter = links.filter();
    for (int i = 0; i < 4; ++i) {
        links.insert();
        links.setString("ELEMMEGN", i < 3 ? "Memória" : "Hálókártya");
        links.setInt("SZVSORSZ", serials[std::size_t(i)]);
        links.setString("SZVMEGN", "Program " + std::to_string(i));
        links.post();
    }
    sw.setIndexName("SORSZ");
    ASSERT_TRUE(sw.findKey(double(serials[3])));
    sw.edit();
    sw.setString("CTMP", kHandOverMark);
    sw.post();

    // A stand-in association form that records what it shows.
    auto* association = new QDialog;
    auto* toElement = new QPushButton(association);
    toElement->setObjectName(q("BitBtn5"));
    host->add(q("Form46"), std::unique_ptr<QDialog>(association));
    std::vector<long long> shownSoftware;
    bool toElementEnabled = true;

    host->setBlocking(true);
    testsupport::ModalDriver driveIssue(q("Form49"), [&](QWidget* issue) {
        pick(*issue, q("Memória"));
        typeOver(issue->findChild<QLineEdit*>(q("MaskEdit1")), q("1"));
        typeOver(issue->findChild<QComboBox*>(q("ComboBox1")), q("Beépítés sz. gépbe"));
        fakeServices().answer({Button::No});
        press(*issue, "BitBtn2");
        issue->close();
    });
    testsupport::ModalDriver driveHandOver(q("Form57"), [&](QWidget* handOver) {
        EXPECT_EQ(child<QLabel>(*handOver, "Label2")->text(), q("3"));
        EXPECT_EQ(child<QLineEdit>(*handOver, "Edit6")->text(), q("Memória"));
        press(*handOver, "BitBtn1");
        press(*handOver, "BitBtn2");
    });
    testsupport::ModalDriver driveAssociation(q("Form46"), [&](QWidget*) {
        toElementEnabled = toElement->isEnabled();
        for (sw.first(); !sw.eof(); sw.next())
            shownSoftware.push_back(sw.asInt("SORSZ"));
        association->close();
    });
    host->show(q("Form49"));
    host->setBlocking(false);

    EXPECT_EQ(shownSoftware, (std::vector<long long>{serials[0], serials[1], serials[2]}));
    EXPECT_FALSE(toElementEnabled);
    EXPECT_TRUE(toElement->isEnabled());
    // No mark is left, the staging table is empty, the association table has its filter back.
    std::unique_ptr<dbase::Table> all = dbase::Table::cursorOf(sw);
    all->setFiltered(false);
    for (all->first(); !all->eof(); all->next())
        EXPECT_EQ(all->asString("CTMP"), "") << all->asInt("SORSZ");
    EXPECT_EQ(dm->tbl_Szoftver_elem_tmp.recordCount(), 0u);
    EXPECT_EQ(links.filter(), linkFilter);
    EXPECT_EQ(links.masterSource(), &dm->tbl_Szoftver);
    EXPECT_EQ(figures("Memória").stockHundredths, 300);
}

} // namespace
