// The set-up the invoice form tests share: a data module with two suppliers and the invoice forms in
// a non-blocking host; typing into a form's inputs as the user does, the staged and stored rows read
// back with cursors of the test's own.
#pragma once

#include "invoices/forms.h"
#include "invoices/invoice_form.h"

#include "dbase/table.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/modal_driver.h"
#include "tests/support/typing.h"
#include "ui/db_grid.h"
#include "ui/form_host.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace invoicetest {

using testsupport::child;
using testsupport::q;

// One stored or staged row: its record number, whether it is deleted, and the fields asked for.
struct Row {
    std::uint32_t rec = 0;
    bool deleted = false;
    std::vector<std::string> values;
    bool operator==(const Row&) const = default;
};

class InvoiceFormsTest : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        testsupport::addRecord(table("tbl_T_Szall"), {{"SZALL", "Alfa Kft."},
                                                      {"ADOSZ", "12345678-2-41"},
                                                      {"BSZLA", "11111111-22222222"},
                                                      {"IRSZAM", "1111"},
                                                      {"TELEP", "Budapest"},
                                                      {"UTCA", "Fő utca"},
                                                      {"HAZSZ", "1"}});
        testsupport::addRecord(table("tbl_T_Szall"), {{"SZALL", "Béta Bt."}, {"TELEP", "Győr"}});
        invoices::createForms(openFormHost(true));
        testsupport::fakeServices().reset();
    }

    template <class F> F& open(const char* name) {
        F& f = showForm<F>(q(name));
        testsupport::activate(&f);
        return f;
    }

    // Types over an input's text as the user does (a masked input from its first position).
    static void enter(QWidget& form, const char* input, const QString& text) {
        auto* e = child<QLineEdit>(form, input);
        e->setFocus(Qt::TabFocusReason);
        e->clear();
        e->setCursorPosition(0);
        testsupport::typeText(e, text);
    }
    static void enter(QWidget& form, const char* input, const char* text) { enter(form, input, q(text)); }
    static QString text(QWidget& form, const char* input) {
        auto* e = child<QLineEdit>(form, input);
        return e->inputMask().isEmpty() ? e->text() : e->displayText();
    }
    // Picks a supplier from the box's list and leaves it.
    static void chooseSupplier(QWidget& form, const char* name) {
        auto* box = child<QComboBox>(form, "DBLookupComboBox1");
        box->setFocus(Qt::TabFocusReason);
        box->setCurrentIndex(box->findText(q(name)));
    }
    static void choosePayment(QWidget& form, const char* method) {
        auto* box = child<QComboBox>(form, "ComboBox1");
        box->setFocus(Qt::TabFocusReason);
        box->setCurrentIndex(box->findText(q(method)));
    }
    static QString label(QWidget& form, const char* name) { return child<QLabel>(form, name)->text(); }

    // A unit price of thirteen digits pasted and refused; then the net price and the VAT % typed with
    // values they take and left with Tab. Each time the one message names the unit price, the input
    // that holds the refused text, and the focus goes back to it with its text selected; the good
    // values stay as typed.
    static void refusalNamesTheInputThatHoldsIt(QWidget& form) {
        const QString pasted = QStringLiteral("1234567890123");
        testsupport::activate(&form); // back from a popup menu
        auto* unit = child<QLineEdit>(form, "MaskEdit5");
        unit->setFocus(Qt::TabFocusReason);
        unit->clear();
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(unit, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(unit->text(), pasted);
        testsupport::fakeServices().reset();
        QTest::keyClick(unit, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(testsupport::fakeServices().messageTexts(), QStringList{q("Hibás az egység ár adat !!!")});
        for (const auto& [input, typed] : {std::pair{"MaskEdit6", "123456789"}, {"MaskEdit7", "12"}}) {
            SCOPED_TRACE(input);
            auto* e = child<QLineEdit>(form, input);
            e->setFocus(Qt::TabFocusReason);
            e->clear();
            testsupport::fakeServices().reset();
            testsupport::typeText(e, q(typed));
            QTest::keyClick(e, Qt::Key_Tab);
            QCoreApplication::processEvents();
            ASSERT_EQ(testsupport::fakeServices().messageTexts(),
                      QStringList{q("Hibás az egység ár adat !!!")});
            EXPECT_EQ(testsupport::fakeServices().messages[0].caption, q("Hiba történt:"));
            EXPECT_EQ(QApplication::focusWidget(), unit);
            EXPECT_EQ(unit->selectedText(), pasted);
            EXPECT_EQ(e->text(), q(typed));
        }
    }

    // Runs a popup entry of the staging grid as the user does: the popup opens, the entry is chosen.
    static void popup(invoices::InvoiceForm& form, const char* entry) {
        QMenu* menu = form.popupMenu();
        menu->popup(form.mapToGlobal(QPoint(10, 10)));
        QAction* action = child<QAction>(*menu, entry);
        ASSERT_TRUE(action->isEnabled()) << entry;
        action->trigger();
        menu->close();
    }

    // The rows a table file holds (deleted ones too), read with a cursor of the test's own.
    std::vector<Row> rows(const char* component, const std::vector<std::string>& fields) {
        dbase::Table& shared = table(component);
        dbase::Table own(*shared.database(), shared.fileName());
        own.setShowDeleted(true);
        own.open();
        std::vector<Row> out;
        for (own.first(); !own.eof(); own.next()) {
            Row r{own.recNo(), own.isDeleted(), {}};
            for (const std::string& f : fields)
                r.values.push_back(own.asString(f));
            out.push_back(r);
        }
        return out;
    }
    std::vector<std::vector<std::string>> live(const char* component,
                                               const std::vector<std::string>& fields) {
        std::vector<std::vector<std::string>> out;
        for (const Row& r : rows(component, fields))
            if (!r.deleted) out.push_back(r.values);
        return out;
    }
};

} // namespace invoicetest
