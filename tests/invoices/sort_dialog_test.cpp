// The sort-order dialog family: the order chosen stays the table's order for the rest of the run,
// through closing and reopening the dialog and through a search dialog that borrows the index; a
// new run starts with the default order again.
#include "masterdata/search_dialog.h"
#include "masterdata/sort_dialog.h"

#include "store/data_module.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "ui/form_host.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using masterdata::SortDialog;
using masterdata::SortDialogDef;
using testsupport::child;

using testsupport::q;

// The invoice register's orders, as its dialog offers them.
SortDialogDef invoiceOrders() {
    // Each choice holds the radio button's text, the index it selects and the text Label2 shows
    // for it. Position numbers the buttons, so the fourth entry becomes RadioButton4; moving an
    // entry changes which button the tests below click.
    return {QStringLiteral("Form137"),
            q("Számla adatok rendezettségének beállítása:"),
            "tbl_Szla",
            {{q("Számla szám"), "SZLASZ", q("Számla szám")},
             {q("Rendelés szám"), "RENDSZAM", q("Rendelés szám")},
             {q("Szállító"), "SZALL", q("Szállító")},
             {q("Száálítólevél szám"), "SZLEVSZ", q("Szállítólevél szám")},
             {q("Szálító + számla kelte"), "SZSZK", q("Szálító + számla kelte")},
             {q("Szállító + számla szám"), "SZSZSZ", q("Szállító + számla szám")}}};
}

// Holds three invoices whose suppliers sort differently from their numbers: SZLASZ gives 001, 002,
// 003, while SZALL gives Alfa, Béta, Zeta, that is 002, 003, 001. RENDSZAM happens to give that
// same second sequence, so a test has to check the index name as well as the row order.
class SortOrder : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        for (auto [number, supplier, order] : {std::tuple{"2024/001", "Zeta Kft.", "R-3"},
                                               {"2024/002", "Alfa Bt.", "R-1"},
                                               {"2024/003", "Béta Zrt.", "R-2"}})
            testsupport::addRecord(szla(), {{"SZLASZ", number}, {"SZALL", supplier}, {"RENDSZAM", order}});
        szla().first();
        openFormHost();
        // The host takes ownership through the unique_ptr, and the fixture keeps only a plain
        // pointer, which is valid as long as the host holds the form.
        dialog = &static_cast<SortDialog&>(
            host->add(QStringLiteral("Form137"), std::make_unique<SortDialog>(invoiceOrders(), szla())));
    }
    dbase::Table& szla() { return dm->tbl_Szla; }
    // Reads the invoice numbers by walking the table under whatever index is in force, so the
    // result shows the effect of the index and not just its name. The walk moves the table's
    // cursor and leaves it on the first row.
    QStringList order() {
        QStringList out;
        for (szla().first(); !szla().eof(); szla().next())
            out << QString::fromStdString(szla().asString("SZLASZ"));
        szla().first();
        return out;
    }

    SortDialog* dialog = nullptr;
};

TEST_F(SortOrder, ShowsTheTablesCurrentOrder) {
    const QList<QRadioButton*> radios = dialog->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 6);
    EXPECT_EQ(radios[3]->objectName(), QStringLiteral("RadioButton4"));
    EXPECT_EQ(child<QRadioButton>(dialog, "RadioButton4")->text(), q("Száálítólevél szám"));
    // Label2 carries a placeholder until the first show, so the later check proves that showing
    // the dialog filled it in.
    EXPECT_EQ(child<QLabel>(dialog, "Label2")->text(), q("aaa"));
    host->show(*dialog);
    EXPECT_EQ(dialog->windowTitle(), q("Számla adatok rendezettségének beállítása:"));
    EXPECT_TRUE(child<QRadioButton>(dialog, "RadioButton1")->isChecked());
    EXPECT_EQ(child<QLabel>(dialog, "Label2")->text(), q("Számla szám"));
    dialog->reject();

    // The index is changed on the table while the dialog is hidden, so the right button can only
    // come from reading the table again on show.
    szla().setIndexName("SZLEVSZ");
    host->show(*dialog);
    EXPECT_TRUE(child<QRadioButton>(dialog, "RadioButton4")->isChecked());
    EXPECT_EQ(child<QLabel>(dialog, "Label2")->text(), q("Szállítólevél szám")) << "the label's own spelling";
    dialog->reject();
}

TEST_F(SortOrder, TheButtonsCarryTheirHints) {
    for (const auto& [button, hint] :
         {std::pair{"BitBtn2", "Kívánt rendezettség beállítása !"}, std::pair{"BitBtn1", "Befejezés !"}}) {
        EXPECT_EQ(child<QPushButton>(dialog, button)->toolTip(), q(hint)) << button;
        EXPECT_EQ(child<QPushButton>(dialog, button)->statusTip(), q(hint)) << button;
    }
}

TEST_F(SortOrder, ChosenOrderStaysForTheRestOfTheRun) {
    host->show(*dialog);
    child<QRadioButton>(dialog, "RadioButton3")->setChecked(true);
    // Marking a radio button applies nothing by itself; the index changes with BitBtn2, and
    // BitBtn1 merely closes.
    child<QPushButton>(dialog, "BitBtn2")->click();
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
    EXPECT_EQ(szla().indexName(), "SZALL");
    EXPECT_EQ(child<QLabel>(dialog, "Label2")->text(), q("Szállító"));
    EXPECT_EQ(order(), (QStringList{q("2024/002"), q("2024/003"), q("2024/001")}));
    child<QPushButton>(dialog, "BitBtn1")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(szla().indexName(), "SZALL");

    // Reopened, it shows the order in force.
    child<QRadioButton>(dialog, "RadioButton1")->setChecked(true);
    // RadioButton1 was marked while the dialog was closed and never applied, so showing has to
    // replace that mark with the button of the table's own index, SZALL.
    host->show(*dialog);
    EXPECT_TRUE(child<QRadioButton>(dialog, "RadioButton3")->isChecked());
    EXPECT_EQ(child<QLabel>(dialog, "Label2")->text(), q("Szállító"));
    dialog->reject();
    EXPECT_EQ(szla().indexName(), "SZALL");

    // A search dialog borrows its own index and gives the chosen order back.
    masterdata::SearchDialogDef byNumber;
    byNumber.caption = q(" Számla keresés /számla szám alapján/:");
    byNumber.table = "tbl_Szla";
    byNumber.choices = {masterdata::SearchChoice{"SZLASZ", {}, {}, {}}};
    byNumber.saveIndex = byNumber.clearOnShow = byNumber.showCount = true;
    byNumber.errorCaption = q("Számla keresés:");
    auto& search = static_cast<masterdata::SearchDialog&>(host->add(
        QStringLiteral("Form73"), std::make_unique<masterdata::SearchDialog>(byNumber, szla(), host.get())));
    host->show(search);
    // The search runs under SZLASZ while its dialog is open, because saveIndex remembers SZALL on
    // show and puts it back on closing. Typing 2024/003 moves the shared table to that invoice,
    // whose supplier is Béta Zrt.
    EXPECT_EQ(szla().indexName(), "SZLASZ");
    child<QLineEdit>(search, "Edit1")->setText(QStringLiteral("2024/003"));
    EXPECT_EQ(szla().asString("SZALL"), q("Béta Zrt.").toStdString());
    search.reject();
    EXPECT_EQ(szla().indexName(), "SZALL");
    EXPECT_EQ(order(), (QStringList{q("2024/002"), q("2024/003"), q("2024/001")}));

    // Nothing of it is stored: the next run opens the files in invoice-number order.
    store::TDataModule2 next(folder);
    // The second data module opens the same folder while the first still runs under SZALL, so the
    // order belongs to the open table object and not to the files.
    EXPECT_EQ(next.tbl_Szla.indexName(), "SZLASZ");
}

TEST_F(SortOrder, AnOrderTheDialogDoesNotOfferLeavesItsDisplayAlone) {
    host->show(*dialog);
    // The second button is applied first so that the display kept later cannot be mistaken for the
    // default, which would be RadioButton1.
    child<QRadioButton>(dialog, "RadioButton2")->setChecked(true);
    child<QPushButton>(dialog, "BitBtn2")->click();
    dialog->reject();
    EXPECT_EQ(szla().indexName(), "RENDSZAM");

    // An empty index name means record order, which matches none of the six choices. The dialog
    // then keeps the button and label of its last known order.
    szla().setIndexName("");
    host->show(*dialog);
    EXPECT_TRUE(child<QRadioButton>(dialog, "RadioButton2")->isChecked());
    EXPECT_EQ(child<QLabel>(dialog, "Label2")->text(), q("Rendelés szám"));
    dialog->reject();
}

} // namespace
