// A fresh data folder with the data module over it and a main window whose form host shows forms
// without blocking, for the tests of the application shell. Forms are stand-ins: a dialog under the
// instance name, with the labels a test names.
#pragma once

#include "shell/main_window.h"
#include "shell/shell.h"
#include "store/data_module.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "ui/form_host.h"

#include <QDialog>
#include <QLabel>

#include <gtest/gtest.h>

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

using testsupport::addRecord;

class ShellTest : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        fake().reset();
        DataModuleTest::SetUp();
    }
    void TearDown() override {
        window.reset();
        DataModuleTest::TearDown();
    }
    // The data module and the main window, as start-up makes them (without the first show).
    void openShell() {
        openDataModule();
        window = std::make_unique<shell::TForm1>();
        window->forms().setBlocking(false);
    }
    QDialog& addForm(const char* name, std::initializer_list<const char*> labels = {}) {
        return window->forms().add(QString::fromLatin1(name), standIn(labels));
    }

    std::unique_ptr<shell::TForm1> window;
};

// The shell with its own forms and commands (delete-all, diary queries, help, update, the about box)
// as start-up makes them; the commands are taken back at the end.
class ShellCommandsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        openShell();
        shell::createShellForms(window->forms());
        window->updateCommands();
    }
    void TearDown() override {
        shell::removeShellCommands();
        ShellTest::TearDown();
    }
};

} // namespace shelltest
