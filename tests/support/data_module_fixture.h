// The set-up the form tests share: a fresh copy of the shipped data set in a temporary folder, the
// data module over it and a form host that shows forms without blocking; records typed into a
// table; a form's control found by object name.
#pragma once

#include "store/data_module.h"
#include "ui/form_host.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace dbase {
class Table;
}

namespace testsupport {

inline QString q(const char* s) {
    return QString::fromUtf8(s);
}

// The shipped data set, written once per test program; tests work on copies of it.
const std::filesystem::path& shippedDataSet();
// A copy of the shipped data set as the folder "data" in `dir`; its path.
std::filesystem::path freshDataFolder(const QTemporaryDir& dir);

// Field name and text of one field.
using FieldValues = std::vector<std::pair<std::string, std::string>>;
// Appends a record with these fields (the others blank) and posts it.
void addRecord(dbase::Table& t, const FieldValues& values = {});

// The control of a form by object name; a test failure (and std::runtime_error) when it has none.
template <class W> W* child(const QObject& form, const QString& name) {
    W* w = form.findChild<W*>(name);
    if (!w) {
        ADD_FAILURE() << "no control " << name.toStdString();
        throw std::runtime_error("no control " + name.toStdString());
    }
    return w;
}
template <class W> W* child(const QObject& form, const char* name) {
    return child<W>(form, q(name));
}
template <class W> W* child(const QObject* form, const char* name) {
    return child<W>(*form, q(name));
}
// Clicks the form's push button with this object name, as the user does.
void press(const QObject& form, const char* button);

// A fresh data folder for every test; the data module over it and the form host where the test's
// set-up opens them. Tear-down closes the forms, lets go of the tables' events and closes the
// tables, in that order.
class DataModuleTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The data module over the folder, every table open, as start-up makes it.
    store::TDataModule2& openDataModule();
    // A host that shows forms without blocking; with `current`, the host of the run (FormHost::current)
    // until tear-down, which leaves none.
    ui::FormHost& openFormHost(bool current = false);
    // The host's form of that instance name; a test failure (and std::runtime_error) when it has
    // none of that class.
    template <class F> F& hostForm(const QString& name) const {
        F* f = host ? host->form<F>(name) : nullptr;
        if (!f) {
            ADD_FAILURE() << "no form " << name.toStdString();
            throw std::runtime_error("no form " + name.toStdString());
        }
        return *f;
    }
    // Shows the host's form of that instance name; the host does not block, the test drives and
    // closes the form.
    template <class F> F& showForm(const QString& name) {
        F& f = hostForm<F>(name);
        host->show(f);
        return f;
    }
    // A table of the data module by component name ("tbl_T_Gyarto").
    dbase::Table& table(const std::string& name);

    QTemporaryDir tmp;
    std::filesystem::path folder;
    std::unique_ptr<store::TDataModule2> dm;
    std::unique_ptr<ui::FormHost> host;

private:
    bool hostIsCurrent_ = false;
};

} // namespace testsupport
