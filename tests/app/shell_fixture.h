// A fresh data folder with the data module over it and a main window whose form host shows forms
// without blocking, for the tests of the application shell. Forms are stand-ins: a dialog under the
// instance name, with the labels a test names.
#pragma once

#include "app/data_folder.h"
#include "app/data_module.h"
#include "app/main_window.h"
#include "tests/support/fake_services.h"
#include "ui/form_host.h"
#include "ui/table_events.h"

#include <QDialog>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>

namespace shelltest {

inline testsupport::FakeServices& fake() {
    return testsupport::fakeServices();
}

// A stand-in form with record-count style labels, each reading "0" as designed.
inline std::unique_ptr<QDialog> standIn(std::initializer_list<const char*> labels = {}) {
    auto form = std::make_unique<QDialog>();
    for (const char* name : labels) {
        auto* l = new QLabel(QStringLiteral("0"), form.get());
        l->setObjectName(QString::fromLatin1(name));
    }
    return form;
}

// Appends a record with the given text fields and posts it.
inline void addRecord(dbase::Table& t,
                      std::initializer_list<std::pair<const char*, const char*>> fields = {}) {
    t.insert();
    for (const auto& [name, value] : fields)
        t.setString(name, value);
    t.post();
}

class ShellTest : public testing::Test {
protected:
    void SetUp() override {
        fake().reset();
        ASSERT_TRUE(tmp.isValid());
        folder = std::filesystem::path(tmp.path().toStdString()) / "data";
        app::createShippedDataSet(folder);
    }
    void TearDown() override {
        window.reset();
        if (dm)
            for (dbase::Table* t : dm->tables())
                ui::TableEvents::release(*t);
        dm.reset();
    }
    // The data module and the main window, as start-up makes them (without the first show).
    void openShell() {
        dm = std::make_unique<app::TDataModule2>(folder);
        window = std::make_unique<app::TForm1>();
        window->forms().setBlocking(false);
    }
    QDialog& addForm(const char* name, std::initializer_list<const char*> labels = {}) {
        return window->forms().add(QString::fromLatin1(name), standIn(labels));
    }

    QTemporaryDir tmp;
    std::filesystem::path folder;
    std::unique_ptr<app::TDataModule2> dm;
    std::unique_ptr<app::TForm1> window;
};

} // namespace shelltest
