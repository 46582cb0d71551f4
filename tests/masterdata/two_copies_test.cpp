// Two running copies of the program on one data folder, each with its invoice add form open: the
// other copy's form show, its staging and its save neither empty nor take this copy's staged items,
// and its statistics' scratch tables leave this copy's rows alone. The other copy is this test
// program run again in a child process (the disabled role test below), driven through its input.
#include "invoices/invoice_add_form.h"
#include "masterdata/staging.h"

#include "store/catalogue.h"
#include "tests/invoices/invoice_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <iostream>
#include <string>
#include <vector>

namespace {

using invoices::InvoiceAddForm;
using testsupport::fakeServices;
using testsupport::press;
using Strings = std::vector<std::string>;

constexpr const char* kOtherCopy = "KELVARO_OTHER_COPY";

// The staging and scratch tables that no form of the test fills, with a text field to mark rows.
std::vector<std::pair<std::string, std::string>> scratchTables() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const store::TableDef& t : store::catalogue()) {
        if (!t.perCopy || t.component == "tbl_Szla_Tet_tmp") continue;
        for (const dbase::FieldDef& f : t.fields)
            if (f.type == 'C') {
                out.emplace_back(t.component, f.name);
                break;
            }
    }
    return out;
}

class TwoCopies : public invoicetest::InvoiceFormsTest {
protected:
    // The other copy works on the folder it is given, with the suppliers this copy stored.
    void SetUp() override {
        const QString other = qEnvironmentVariable(kOtherCopy);
        if (other.isEmpty()) return InvoiceFormsTest::SetUp();
        testsupport::DataModuleTest::SetUp();
        folder = other.toStdString();
        openDataModule();
        invoices::createForms(openFormHost(true));
        fakeServices().reset();
    }

    InvoiceAddForm& show() { return open<InvoiceAddForm>("Form25"); }
    void head(InvoiceAddForm& f, const char* supplier, const char* number) {
        chooseSupplier(f, supplier);
        enter(f, "Edit8", number);
        choosePayment(f, "Átutalás -   8 nap");
    }
    void item(InvoiceAddForm& f, const char* name, const char* net) {
        enter(f, "Edit15", name);
        enter(f, "MaskEdit4", "1");
        enter(f, "MaskEdit5", net);
        enter(f, "MaskEdit7", "27");
        enter(f, "Edit22", "");
        press(f, "BitBtn2");
    }
    void markScratch(const char* mark) {
        for (const auto& [component, field] : scratchTables()) {
            masterdata::emptyStaging(table(component)); // as a statistic starts
            testsupport::addRecord(table(component), {{field, mark}});
        }
    }

    // Starts the other copy and waits until it has shown its form and staged its item.
    void startOtherCopy(QProcess& other) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kOtherCopy), QString::fromStdString(folder.string()));
        other.setProcessEnvironment(env);
        other.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=TwoCopies.DISABLED_OtherCopy")});
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        while (!out.contains("staged\n") && other.state() != QProcess::NotRunning &&
               clock.elapsed() < 60000) {
            other.waitForReadyRead(500);
            out += other.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("staged\n")) << out.toStdString();
    }
};

// B shows its add form (emptying its staging table) and stages an item while A has two staged;
// A saves, then B saves: each invoice gets its own items, A's staging survived B's show.
TEST_F(TwoCopies, EachCopysAddFormStoresOnlyItsOwnItems) {
    InvoiceAddForm& f = show();
    head(f, "Alfa Kft.", "A-1");
    item(f, "a-első", "1000");
    item(f, "a-második", "2000");
    markScratch("A");

    QProcess other;
    startOtherCopy(other);
    EXPECT_EQ(live("tbl_Szla_Tet_tmp", {"MEGNEV"}), (std::vector<Strings>{{"a-első"}, {"a-második"}}));
    for (const auto& [component, field] : scratchTables())
        EXPECT_EQ(live(component.c_str(), {field}), std::vector<Strings>{{"A"}}) << component;

    press(f, "BitBtn5");
    EXPECT_TRUE(fakeServices().messages.empty()) << fakeServices().messageTexts().join(u'\n').toStdString();
    other.write("save\n");
    ASSERT_TRUE(other.waitForFinished(60000));
    const QByteArray out = other.readAllStandardOutput();
    EXPECT_EQ(other.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();

    EXPECT_EQ(live("tbl_Szla_Tet", {"SZLASZ", "SZALL", "MEGNEV"}),
              (std::vector<Strings>{{"A-1", "Alfa Kft.", "a-első"},
                                    {"A-1", "Alfa Kft.", "a-második"},
                                    {"B-1", "Béta Bt.", "b-első"}}));
    EXPECT_EQ(live("tbl_Szla", {"SZLASZ", "SUMNETT"}),
              (std::vector<Strings>{{"A-1", "3000"}, {"B-1", "500"}}));
    EXPECT_TRUE(rows("tbl_Szla_Tet_tmp", {}).empty());
    for (const auto& [component, field] : scratchTables())
        EXPECT_EQ(live(component.c_str(), {field}), std::vector<Strings>{{"A"}}) << component;
}

// The other copy's part, run by the test above in a process of its own.
TEST_F(TwoCopies, DISABLED_OtherCopy) {
    if (qEnvironmentVariableIsEmpty(kOtherCopy))
        GTEST_SKIP() << "run by EachCopysAddFormStoresOnlyItsOwnItems";
    InvoiceAddForm& f = show();
    EXPECT_TRUE(live("tbl_Szla_Tet_tmp", {"MEGNEV"}).empty()) << "another copy's items are not shown";
    head(f, "Béta Bt.", "B-1");
    item(f, "b-első", "500");
    markScratch("B");
    std::cout << "staged" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    fakeServices().reset();
    press(f, "BitBtn5");
    EXPECT_TRUE(fakeServices().messages.empty()) << fakeServices().messageTexts().join(u'\n').toStdString();
    EXPECT_EQ(live("tbl_Szla_Tet", {"SZLASZ", "MEGNEV"}),
              (std::vector<Strings>{{"A-1", "a-első"}, {"A-1", "a-második"}, {"B-1", "b-első"}}));
}

} // namespace
