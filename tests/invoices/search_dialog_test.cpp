// The incremental search dialog family: every keystroke moves the table to the nearest key in
// Hungarian order (accents, ö/ő after o), text and integer indexes, the index (and filter switch)
// noted at show and put back at close on every path, errors reported without moving, and the record
// form opened on the found record.
#include "masterdata/search_dialog.h"

#include "dbase/table.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/modal_driver.h"
#include "tests/support/temp_database.h"
#include "tests/support/typing.h"
#include "ui/db_grid.h"
#include "ui/form_host.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using masterdata::SearchChoice;
using masterdata::SearchDialog;
using masterdata::SearchDialogDef;
using testsupport::child;
using testsupport::numberField;
using testsupport::textField;

QString q(const char* s) {
    return QString::fromUtf8(s);
}

class Search : public testing::Test {
protected:
    void SetUp() override {
        table = db.create("people.dbf", {textField("NAME", 30), textField("CODE", 4), numberField("NUM", 8)},
                          {{"NAME", {"NAME"}}, {"CODE", {"CODE"}}, {"NUM", {"NUM"}}});
        // Record order differs from every index order.
        for (auto [name, code, num] : {std::tuple{"Nagy Éva", "N01", "300"},
                                       {"Kovács Béla", "K02", "12"},
                                       {"Ördög Ottó", "O02", "7"},
                                       {"Ábel Ádám", "A01", "120"},
                                       {"Kóbor Péter", "K01", "5"},
                                       {"Oláh Gábor", "O01", "44"},
                                       {"Kozma Ödön", "K03", "60"},
                                       {"Kiss Anna", "K00", "90"},
                                       {"Zöld Zoltán", "Z01", "1000"}})
            testsupport::TempDatabase::append(*table, {name, code, num});
        table->setIndexName("NAME");
        table->first();
        host.setBlocking(false);
        view = &host.add(QStringLiteral("FormView"), std::make_unique<QDialog>());
    }

    // The owner's way: the index noted at show and put back at close, the count shown.
    SearchDialogDef owner(std::string index = "NAME") {
        SearchDialogDef m;
        m.form = QStringLiteral("FormSearch");
        m.caption = q(" Keresés /név alapján/:");
        m.table = "people";
        m.choices = {SearchChoice{std::move(index), q("Keresendő név:"), {}, {}}};
        m.saveIndex = true;
        m.clearOnShow = true;
        m.showCount = true;
        m.columns = {{"NAME", q("Név")}, {"CODE", q("Kód")}};
        m.viewForm = QStringLiteral("FormView");
        m.viewButton = q("Megtekint");
        m.errorCaption = q("Keresés:");
        return m;
    }
    SearchDialog& make(SearchDialogDef m) {
        const QString name = m.form;
        return static_cast<SearchDialog&>(host.add(name, std::make_unique<SearchDialog>(m, *table, &host)));
    }
    std::string current() const { return table->asString("NAME"); }

    testsupport::FakeServices& fake = testsupport::fakeServices();
    testsupport::TempDatabase db;
    std::unique_ptr<dbase::Table> table;
    ui::FormHost host;
    QDialog* view = nullptr;
};

// Each keystroke narrows the position; accented letters sort with their base letter.
TEST_F(Search, EveryKeystrokeMovesToTheNearestNameInHungarianOrder) {
    table->setIndexName("CODE");
    SearchDialog& d = make(owner());
    host.show(d);
    ASSERT_EQ(table->indexName(), "NAME");

    struct Step {
        const char* typed;
        const char* name;
    };
    const Step steps[] = {{"K", "Kiss Anna"},   {"o", "Kóbor Péter"}, {"v", "Kovács Béla"},
                          {"á", "Kovács Béla"}, {"c", "Kovács Béla"}, {"s", "Kovács Béla"},
                          {"z", "Kozma Ödön"}};
    QString text;
    for (const Step& s : steps) {
        testsupport::typeText(child<QLineEdit>(d, "Edit1"), q(s.typed));
        text += q(s.typed);
        EXPECT_EQ(child<QLineEdit>(d, "Edit1")->text(), text);
        EXPECT_EQ(current(), s.name) << "after " << text.toStdString();
    }
    // Deleting the whole text goes back to the first record.
    for (int i = 0; i < text.size(); ++i)
        QTest::keyClick(child<QLineEdit>(d, "Edit1"), Qt::Key_Backspace);
    EXPECT_EQ(child<QLineEdit>(d, "Edit1")->text(), QString());
    EXPECT_EQ(current(), "Ábel Ádám");
    d.reject();
}

TEST_F(Search, NearestKeysAsATable) {
    SearchDialog& d = make(owner());
    host.show(d);
    struct Case {
        const char* text;
        const char* name;
    };
    for (const Case& c : {Case{"Ková", "Kovács Béla"},
                          {"kovacs", "Kovács Béla"},
                          {"KÓ", "Kóbor Péter"},
                          {"Ko", "Kóbor Péter"},
                          {"O", "Oláh Gábor"},
                          {"Ö", "Ördög Ottó"},
                          {"ő", "Ördög Ottó"},
                          {"Ab", "Ábel Ádám"},
                          {"Zs", "Zöld Zoltán"},
                          {"Zzzz", "Zöld Zoltán"},
                          {"", "Ábel Ádám"}}) {
        child<QLineEdit>(d, "Edit1")->setText(q(c.text));
        EXPECT_EQ(current(), c.name) << c.text;
    }
    d.reject();
}

TEST_F(Search, SecondTextIndexAndTheIntegerIndex) {
    SearchDialogDef byCode = owner("CODE");
    SearchDialog& codes = make(byCode);
    host.show(codes);
    child<QLineEdit>(codes, "Edit1")->setText(q("K0"));
    EXPECT_EQ(current(), "Kiss Anna");
    child<QLineEdit>(codes, "Edit1")->setText(q("O"));
    EXPECT_EQ(current(), "Oláh Gábor");
    codes.reject();

    SearchDialogDef byNumber = owner("NUM");
    byNumber.form = QStringLiteral("FormNumbers");
    byNumber.digitsOnly = true;
    SearchDialog& numbers = make(byNumber);
    host.show(numbers);
    struct Case {
        const char* digits;
        const char* name;
    };
    // Digits are a number, not a text: "13" comes after 12, before 44.
    for (const Case& c : {Case{"1", "Kóbor Péter"},
                          {"12", "Kovács Béla"},
                          {"13", "Oláh Gábor"},
                          {"100", "Ábel Ádám"},
                          {"99999", "Zöld Zoltán"},
                          {"", "Kóbor Péter"}}) {
        child<QLineEdit>(numbers, "Edit1")->setText(q(c.digits));
        EXPECT_EQ(current(), c.name) << c.digits;
    }
    EXPECT_TRUE(fake.messages.empty());
    numbers.reject();
}

// The box has no length limit and the most it searches for is what the key holds, read from the
// table's fields (NAME 30, CODE 4, NUM 8 digits). The character that makes the text too long gives one
// message naming that width, with the focus in the box and what the key cannot hold selected; keys
// typed after it give none. While the text is too long the box shows it is refused and nothing is
// searched; keys that shorten it say nothing, and the text the key holds is searched again.
TEST_F(Search, ATextPastTheKeyIsRefusedOnceShownAsRefusedAndNotSearched) {
    struct Case {
        const char* index;
        bool digits;
        const char* within; // typed first: found, no message
        const char* past;   // typed after it: shown, refused once, not searched
        const char* found;  // the record the text within finds
        const char* message;
    };
    const Case cases[] = {
        {"CODE", false, "K000", "12", "Kóbor Péter", "A keresési feltétel legfeljebb 4 karakter lehet !!!"},
        {"NUM", true, "00000100", "09", "Ábel Ádám", "A keresési feltétel legfeljebb 8 számjegy lehet !!!"},
        // Thirty characters: "Kovács Béla" and blanks after it.
        {"NAME", false, "Kovács Béla                   ", "xyz", "Kovács Béla",
         "A keresési feltétel legfeljebb 30 karakter lehet !!!"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.index) + " " + c.within + c.past);
        SearchDialogDef m = owner(c.index);
        m.form = QStringLiteral("FormWidth%1").arg(++n);
        m.digitsOnly = c.digits;
        SearchDialog& d = make(m);
        host.show(d);
        ASSERT_TRUE(testsupport::activate(&d));
        auto* box = child<QLineEdit>(d, "Edit1");
        const QColor plain = box->palette().color(QPalette::Base);
        EXPECT_EQ(d.keyWidth(), int(q(c.within).size()));
        fake.reset();
        testsupport::typeText(box, q(c.within));
        EXPECT_TRUE(fake.messages.empty());
        EXPECT_EQ(current(), c.found);
        EXPECT_FALSE(d.refusedText());

        // The first character past the key: one message, the character selected.
        const QString first = q(c.past).left(1);
        const QString rest = q(c.past).mid(1);
        testsupport::typeText(box, first);
        EXPECT_EQ(box->text(), q(c.within) + first) << "every character typed is shown";
        ASSERT_EQ(fake.messageTexts(), QStringList{q(c.message)});
        EXPECT_EQ(fake.messages[0].caption, q("Keresés:"));
        EXPECT_TRUE(box->hasFocus());
        EXPECT_EQ(box->selectedText(), first) << "what the key cannot hold is selected";
        EXPECT_TRUE(d.refusedText());
        EXPECT_NE(box->palette().color(QPalette::Base), plain) << "the box shows the refusal";
        EXPECT_EQ(box->toolTip(), q(c.message));
        EXPECT_EQ(box->accessibleDescription(), q(c.message));

        // Typing on, past the selection: no more messages, nothing searched.
        table->last();
        QTest::keyClick(box, Qt::Key_End);
        testsupport::typeText(box, rest);
        EXPECT_EQ(box->text(), q(c.within) + q(c.past));
        EXPECT_EQ(fake.messages.size(), 1u) << "one message for the edit, not one a key";
        EXPECT_EQ(current(), "Zöld Zoltán") << "nothing is searched for the refused text";
        EXPECT_TRUE(d.refusedText());

        // Shortening keys say nothing; back within the key the text is searched and the mark goes.
        for (qsizetype i = 0; i < q(c.past).size(); ++i) {
            EXPECT_TRUE(d.refusedText());
            QTest::keyClick(box, Qt::Key_Backspace);
        }
        EXPECT_EQ(box->text(), q(c.within));
        EXPECT_EQ(fake.messages.size(), 1u) << "a key that shortens the text gave a message";
        EXPECT_EQ(current(), c.found) << "the text the key holds is searched again";
        EXPECT_FALSE(d.refusedText());
        EXPECT_EQ(box->palette().color(QPalette::Base), plain);
        EXPECT_EQ(box->toolTip(), q("Keresési feltétel megadása !"));
        EXPECT_TRUE(box->accessibleDescription().isEmpty());

        // Too long again: a new edit, a new message.
        testsupport::typeText(box, first);
        EXPECT_EQ(fake.messages.size(), 2u);
        d.reject();
    }
}

// A paste too long for the key is refused once, what the key cannot hold selected: one Backspace
// takes that away and the rest is searched. Ended one key at a time, no key on the way gives a message.
TEST_F(Search, APasteTooLongForTheKeyIsRefusedOnce) {
    SearchDialog& d = make(owner());
    host.show(d);
    auto* box = child<QLineEdit>(d, "Edit1");
    const QString kept = q("Oláh Gábor") + QString(20, u' '); // thirty characters
    const QString pasted = kept + q("és társa, Budapest");
    for (const bool wholeSelection : {true, false}) {
        SCOPED_TRACE(wholeSelection ? "one Backspace" : "key by key");
        box->clear();
        table->first();
        fake.reset();
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(box->text(), pasted);
        EXPECT_EQ(fake.messageTexts(),
                  QStringList{q("A keresési feltétel legfeljebb 30 karakter lehet !!!")});
        EXPECT_EQ(box->selectedText(), q("és társa, Budapest"));
        EXPECT_EQ(current(), "Ábel Ádám") << "nothing is searched for the pasted text";
        if (wholeSelection) {
            QTest::keyClick(box, Qt::Key_Backspace);
        } else {
            QTest::keyClick(box, Qt::Key_End);
            while (box->text().size() > kept.size())
                QTest::keyClick(box, Qt::Key_Backspace);
        }
        EXPECT_EQ(box->text(), kept);
        EXPECT_EQ(fake.messages.size(), 1u);
        EXPECT_EQ(current(), "Oláh Gábor");
        EXPECT_FALSE(d.refusedText());
    }
    d.reject();
}

TEST_F(Search, ShowClearsTheFieldAndCountsAndCloseEveryWayPutsTheIndexBack) {
    SearchDialog& d = make(owner());
    EXPECT_EQ(child<QLabel>(d, "Label3")->text(), q("Keresendő név:"));
    EXPECT_EQ(child<QLabel>(d, "Label3")->buddy(), child<QLineEdit>(d, "Edit1"));

    using Close = std::function<void(SearchDialog&)>;
    const std::pair<const char*, Close> closes[] = {
        {"Befejezés", [](SearchDialog& f) { child<QPushButton>(f, "BitBtn1")->click(); }},
        {"Escape", [](SearchDialog& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"window close", [](SearchDialog& f) { f.close(); }},
    };
    for (const auto& [how, close] : closes) {
        SCOPED_TRACE(how);
        table->setIndexName("NUM");
        host.show(d);
        EXPECT_TRUE(child<QLineEdit>(d, "Edit1")->text().isEmpty());
        EXPECT_EQ(child<QLabel>(d, "Label2")->text(), q("9"));
        EXPECT_EQ(table->indexName(), "NAME");
        child<QLineEdit>(d, "Edit1")->setText(q("Ková"));
        close(d);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(table->indexName(), "NUM");
        EXPECT_EQ(current(), "Kovács Béla") << "the found record stays current";
        child<QLineEdit>(d, "Edit1")->setText(q("Ördög")); // the field is cleared at the next show anyway
    }
}

TEST_F(Search, SearchesOnlyTheRecordsTheFilterLetsThrough) {
    table->setFilter("CODE >= 'N'");
    table->setFiltered(true);
    SearchDialog& d = make(owner());
    host.show(d);
    EXPECT_EQ(child<QLabel>(d, "Label2")->text(), q("4"));
    child<QLineEdit>(d, "Edit1")->setText(q("K"));
    EXPECT_EQ(current(), "Nagy Éva");
    d.reject();
    EXPECT_TRUE(table->filtered());
}

TEST_F(Search, FilterSwitchedOffWhileShownAndPutBack) {
    table->setFilter("CODE >= 'N'");
    table->setFiltered(true);
    SearchDialogDef m = owner();
    m.filterOffWhileShown = true;
    SearchDialog& d = make(m);
    host.show(d);
    EXPECT_FALSE(table->filtered());
    child<QLineEdit>(d, "Edit1")->setText(q("Ördög"));
    d.reject();
    EXPECT_TRUE(table->filtered());
    EXPECT_EQ(table->filter(), "CODE >= 'N'");
    EXPECT_EQ(current(), "Ördög Ottó") << "the found record passes the filter and stays current";

    host.show(d);
    child<QLineEdit>(d, "Edit1")->setText(q("Kiss"));
    d.reject();
    EXPECT_TRUE(table->filtered());
    EXPECT_EQ(current(), "Nagy Éva") << "filtered out: the first record that passes";
}

// A member without show and close handling sets its index at the first keystroke and leaves it.
TEST_F(Search, WithoutShowHandlingTheIndexStaysSet) {
    SearchDialogDef m = owner("CODE");
    m.saveIndex = m.clearOnShow = m.showCount = false;
    SearchDialog& d = make(m);
    EXPECT_EQ(d.findChild<QLabel*>("Label2"), nullptr);
    host.show(d);
    EXPECT_EQ(table->indexName(), "NAME");
    child<QLineEdit>(d, "Edit1")->setText(q("Z"));
    EXPECT_EQ(table->indexName(), "CODE");
    d.reject();
    EXPECT_EQ(table->indexName(), "CODE");
    host.show(d);
    EXPECT_EQ(child<QLineEdit>(d, "Edit1")->text(), q("Z")) << "nothing cleared at show";
    d.reject();
}

TEST_F(Search, DatabaseErrorIsReportedAndTheTableStays) {
    SearchDialogDef m = owner("NOSUCH");
    m.saveIndex = m.clearOnShow = false;
    SearchDialog& d = make(m);
    host.show(d);
    table->last();
    child<QLineEdit>(d, "Edit1")->setText(q("K"));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].text, q("Hiba történt !!!"));
    EXPECT_EQ(fake.messages[0].caption, q("Keresés:"));
    EXPECT_EQ(current(), "Zöld Zoltán");
    EXPECT_EQ(table->indexName(), "NAME");
    d.reject();
}

TEST_F(Search, ViewButtonAndDoubleClickOpenTheRecordFormOnTheFoundRecord) {
    SearchDialog& d = make(owner());
    host.show(d);
    child<QLineEdit>(d, "Edit1")->setText(q("Oláh"));
    ASSERT_NE(d.findChild<QPushButton*>("BitBtn2"), nullptr);
    EXPECT_EQ(child<QPushButton>(d, "BitBtn2")->text(), q("Megtekint"));
    child<QPushButton>(d, "BitBtn2")->click();
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(current(), "Oláh Gábor");
    view->reject();

    child<ui::DbGrid>(d, "DBGrid1")->resize(400, 300);
    QTest::qWait(0);
    const int row = child<ui::DbGrid>(d, "DBGrid1")->tableModel()->currentRow();
    const QRect cell =
        child<ui::DbGrid>(d, "DBGrid1")->visualRect(child<ui::DbGrid>(d, "DBGrid1")->model()->index(row, 0));
    QTest::mouseDClick(child<ui::DbGrid>(d, "DBGrid1")->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(current(), "Oláh Gábor");
    view->reject();
    d.reject();
}

TEST_F(Search, RecordFormOfAnEmptyTableIsRefusedWithTheMembersMessage) {
    SearchDialogDef m = owner();
    m.emptyMessage = q("Üres a számla adatbázis !!!");
    m.emptyCaption = q("Számla törlés:");
    SearchDialog& d = make(m);
    table->setFilter("CODE = 'none'");
    table->setFiltered(true);
    host.show(d);
    child<QPushButton>(d, "BitBtn2")->click();
    EXPECT_FALSE(view->isVisible());
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].text, q("Üres a számla adatbázis !!!"));
    EXPECT_EQ(fake.messages[0].caption, q("Számla törlés:"));
    d.reject();
}

// Two ways of searching chosen by radio buttons.
TEST_F(Search, RadioButtonsChooseTheIndexLabelAndWidth) {
    SearchDialogDef m = owner();
    m.firstOnShow = true;
    m.choices = {SearchChoice{"NAME", q("Keresendő név"), q("Név"), QStringLiteral("RadioButton2")},
                 SearchChoice{"CODE", q("Keresendő kód"), q("Kód"), QStringLiteral("RadioButton1")}};
    SearchDialog& d = make(m);
    const QList<QRadioButton*> radios = d.findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 2);
    EXPECT_EQ(radios[0]->objectName(), QStringLiteral("RadioButton2"));
    table->setIndexName("NUM");
    host.show(d);
    EXPECT_TRUE(child<QRadioButton>(d, "RadioButton2")->isChecked());
    EXPECT_EQ(table->indexName(), "NAME");
    child<QLineEdit>(d, "Edit1")->setText(q("Nagy"));

    QTest::mouseClick(child<QRadioButton>(d, "RadioButton1"), Qt::LeftButton);
    EXPECT_EQ(d.choice(), 1);
    EXPECT_EQ(table->indexName(), "CODE");
    EXPECT_EQ(child<QLabel>(d, "Label3")->text(), q("Keresendő kód"));
    EXPECT_TRUE(child<QLineEdit>(d, "Edit1")->text().isEmpty());
    child<QLineEdit>(d, "Edit1")->setText(q("O02"));
    EXPECT_EQ(current(), "Ördög Ottó");
    // The code's key holds four characters: a fifth is refused and not searched for.
    fake.reset();
    child<QLineEdit>(d, "Edit1")->setText(q("K000"));
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_EQ(current(), "Kóbor Péter");
    testsupport::typeText(child<QLineEdit>(d, "Edit1"), q("1"));
    EXPECT_EQ(fake.messageTexts(), QStringList{q("A keresési feltétel legfeljebb 4 karakter lehet !!!")});
    EXPECT_EQ(current(), "Kóbor Péter");

    // A key on the checked button chooses it again: the field is cleared.
    QTest::keyClick(child<QRadioButton>(d, "RadioButton1"), Qt::Key_A);
    EXPECT_TRUE(child<QLineEdit>(d, "Edit1")->text().isEmpty());

    d.reject();
    EXPECT_EQ(table->indexName(), "NUM");

    // Shown again, the first way is back.
    host.show(d);
    EXPECT_TRUE(child<QRadioButton>(d, "RadioButton2")->isChecked());
    EXPECT_EQ(child<QLabel>(d, "Label3")->text(), q("Keresendő név"));
    EXPECT_EQ(current(), "Ábel Ádám");
    fake.reset();
    child<QLineEdit>(d, "Edit1")->setText(q("Ördög Ottó"));
    EXPECT_TRUE(fake.messages.empty()) << "the name's width is back";
    EXPECT_EQ(current(), "Ördög Ottó");
    d.reject();
}

} // namespace
