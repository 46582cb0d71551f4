// The issue offer of the repair forms: the element found fills the warehouse issue form through the
// element register's prefill call with the next document number, and shows it; a missing element,
// an element lookup error or a counter lookup error shows its message and opens nothing, and the
// operation is staged all the same. The issue form here is a stand-in with the inputs the prefill
// call fills.
#include "repair_fixture.h"

#include "repairs/repair_add_form.h"

#include "tests/support/typing.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace repairtest;
using namespace repairs::form_name;

namespace {

// Runs the repair add form from choosing a device to storing an operation with a hardware element,
// then checks what reaches the issue form and the staging table. SetUp writes the device,
// operation and element that the form's lookups offer and registers a plain dialog under the issue
// form's name. The tests set the counter or close a table, call storeWithElement, and read the
// results through issueForm, addForm and the recorded messages. Both pointers refer to forms
// reused between rounds, so each round rejects the add form and clears the messages before the
// next.
class IssueOffer : public RepairTest {
protected:
    void SetUp() override {
        RepairTest::SetUp();
        addDevice(17, "Szerver");
        addRecord(table("tbl_T_Jav_muv"), {{"MUVELET", "Memória csere"}});
        // These values come back in the issue form's inputs: MEGNEV in Edit6 and AKTK in Edit12.
        // Changing them means changing the expected texts too.
        addRecord(table("tbl_Hardver_elem"), {{"MEGNEV", "RAM 8GB"},
                                              {"ELEMTIP", "Memória"},
                                              {"GYARTO", "Kingston"},
                                              {"GYARTEV", "2021"},
                                              {"AKTK", "4"},
                                              {"RTTSZ", "41"}});
        auto issue = std::make_unique<QDialog>();
        // The names must match the inputs the prefill call fills, because the tests read them back
        // by object name.
        for (const char* name : {"Edit6", "Edit7", "Edit8", "Edit9", "Edit10", "Edit12", "Edit13", "Edit15",
                                 "Edit16", "MaskEdit1"})
            (new QLineEdit(issue.get()))->setObjectName(q(name));
        auto* reason = new QComboBox(issue.get());
        reason->setEditable(true);
        reason->setObjectName(q("ComboBox1"));
        (new QPlainTextEdit(issue.get()))->setObjectName(q("Memo1"));
        // Ownership goes to the host with the move, so issueForm only points at the dialog and
        // must not be deleted here.
        issueForm = &host->add(q(IssueForm), std::move(issue));
    }
    QString issueText(const char* name) { return testsupport::child<QLineEdit>(*issueForm, name)->text(); }
    // Updates the "HERTTSZ" entry if there is one and inserts it otherwise, so it works after
    // removeCounter as well as on a second call. The index must be "A" before findKey, which
    // searches by that key.
    void setCounter(long long c) {
        dbase::Table& config = table("tbl_Config");
        config.setIndexName("A");
        if (config.findKey(std::string("HERTTSZ"))) {
            config.edit();
        } else {
            config.insert();
            config.setString("A", "HERTTSZ");
        }
        config.setInt("C", c);
        config.post();
    }
    // Looks the key up again after each removal, so duplicates go too and a missing entry is no
    // error. The next number then has to be found without any counter.
    void removeCounter() {
        dbase::Table& config = table("tbl_Config");
        config.setIndexName("A");
        while (config.findKey(std::string("HERTTSZ")))
            config.remove();
    }
    // Chooses device 17, types the place and stores "Memória csere" with the element, answering Yes.
    void storeWithElement(const std::function<void()>& beforeStore = {}) {
        auto& form = showForm<repairs::RepairAddForm>(q(RepairAdd));
        auto* box = testsupport::child<QLineEdit>(form, "MaskEdit1");
        box->setFocus();
        // Typed keys go in at the cursor, so it is put at the start of the box first.
        box->setCursorPosition(0);
        QTest::keyClicks(box, q("17"));
        QTest::mouseClick(testsupport::child<QPushButton>(form, "BitBtn4"), Qt::LeftButton);
        testsupport::typeOver(testsupport::child<QLineEdit>(form, "Edit12"), q("Iroda"));
        auto* op = testsupport::child<QComboBox>(form, "DBLookupComboBox1");
        op->setCurrentIndex(op->findText(q("Memória csere")));
        auto* element = testsupport::child<QComboBox>(form, "DBLookupComboBox2");
        element->setCurrentIndex(element->findText(q("RAM 8GB")));
        if (beforeStore) beforeStore();
        // The answer is queued before the click because the question is asked while the click is
        // being handled.
        fakeServices().answer({ui::Button::Yes});
        QTest::mouseClick(testsupport::child<QToolButton>(form, "SpeedButton1"), Qt::LeftButton);
        addForm = &form;
    }

    QDialog* issueForm = nullptr;
    repairs::RepairAddForm* addForm = nullptr;
};

TEST_F(IssueOffer, FoundElementFillsTheIssueFormWithTheNextDocumentNumber) {
    // The number is the counter plus one, padded to seven digits, with the year of the fixture's
    // clock. No entry gives 0000001, 41 gives 0000042, and 12345678 gives 12345679, which keeps
    // all eight digits.
    const struct {
        long long counter; // -1: no "HERTTSZ" entry
        const char* number;
    } cases[] = {{-1, "HE-0000001/2024"}, {41, "HE-0000042/2024"}, {12345678, "HE-12345679/2024"}};
    for (const auto& c : cases) {
        if (c.counter < 0)
            removeCounter();
        else
            setCounter(c.counter);
        storeWithElement();
        // The issue question must be the first message of the round, which is why the list is
        // cleared at the end of each one.
        EXPECT_EQ(fakeServices().messages.front().text,
                  q("Ön adott meg felhasznált hardver elemet !   Kívánja most a raktári kivételezést is "
                    "rögzíteni ?"));
        EXPECT_TRUE(issueForm->isVisible()) << c.number;
        EXPECT_EQ(issueText("Edit13"), q(c.number));
        EXPECT_EQ(issueText("Edit6"), q("RAM 8GB"));
        // This stays 42 in all three rounds whatever the counter holds; it is one above the
        // element's RTTSZ of 41.
        EXPECT_EQ(issueText("Edit10"), q("42"));
        EXPECT_EQ(issueText("Edit12"), q("4"));
        EXPECT_EQ(issueText("Edit15"), q("17. s.sz. hardver eszköz"));
        // The date is the fixture clock's day, 1 March 2024.
        EXPECT_EQ(issueText("Edit16"), q("Jav./Karb. dátuma: 2024.03.01"));
        EXPECT_EQ(testsupport::child<QComboBox>(*issueForm, "ComboBox1")->currentText(),
                  q("Beépítés sz. gépbe"));
        // Exactly one row is expected in every round, so nothing staged in the round before may
        // still be there.
        EXPECT_EQ(rows("tbl_Jav_karb_muv_tmp"), 1) << "the operation is staged too";
        issueForm->reject();
        addForm->reject();
        fakeServices().messages.clear();
    }
}

TEST_F(IssueOffer, LookupFailuresOpenNothingAndTheOperationIsStaged) {
    // Closing tbl_Config breaks the counter lookup, and closing tbl_Hardver_elem breaks the
    // element lookup. Each has its own text and caption.
    const struct {
        const char* broken; // the table closed before the store
        const char* message;
        const char* caption;
    } cases[] = {
        {"tbl_Config", "Hiba történt !!!", "Config állomány:"},
        {"tbl_Hardver_elem", "Nem találhatók a hardver elem adatai !!!", "Figyelem:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.broken);
        storeWithElement([&] { table(c.broken).close(); });
        // Reopened at once, since the next round fills the add form from the same tables.
        table(c.broken).open();
        bool shown = false;
        // The whole list is searched because the issue question is recorded as well. Text and
        // caption must match on the same message.
        for (const auto& m : fakeServices().messages)
            shown = shown || (m.text == q(c.message) && m.caption == q(c.caption));
        EXPECT_TRUE(shown);
        EXPECT_FALSE(issueForm->isVisible());
        EXPECT_EQ(rows("tbl_Jav_karb_muv_tmp"), 1);
        addForm->reject();
        fakeServices().messages.clear();
    }
}

// A repair-key lookup that fails cannot tell whether the device has a record that day: the save
// is refused and nothing is written.
TEST_F(IssueOffer, FailedKeyLookupRefusesTheSave) {
    storeWithElement();
    // The Yes answer in storeWithElement opened the issue form, so it is closed before work goes
    // on in the add form.
    issueForm->reject();
    auto* condition = testsupport::child<QComboBox>(*addForm, "ComboBox2");
    condition->setEditText(q("5"));
    // Closed only after the form is filled in, so that the failure falls on the key lookup of the
    // save.
    table("tbl_Jav_karb").close();
    fakeServices().messages.clear();
    QTest::mouseClick(testsupport::child<QPushButton>(*addForm, "BitBtn2"), Qt::LeftButton);
    table("tbl_Jav_karb").open();
    // An assertion rather than an expectation, because front() on an empty list is undefined.
    ASSERT_FALSE(fakeServices().messages.empty());
    EXPECT_EQ(fakeServices().messages.front().text, q("Hiba történt !!!"));
    EXPECT_EQ(fakeServices().messages.front().caption, q("Javítás / karbantartás keresés:"));
    EXPECT_EQ(rows("tbl_Jav_karb"), 0);
    EXPECT_EQ(rows("tbl_Jav_karb_muv"), 0);
    // The staged operation outlives the refused save, so the user's entry is not lost.
    EXPECT_EQ(rows("tbl_Jav_karb_muv_tmp"), 1);
    addForm->reject();
}

} // namespace
