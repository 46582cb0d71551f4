// What a benchmark's window side runs under: the application object, and desktop services that
// show nothing. QuietServices answers every message with one fixed button, cancels file dialogs,
// starts and prints nothing and has no scanner; QuietQtServices is the program's own services with
// only the messages answered at once (Ok where offered, else No).
#pragma once

#include "ui/qt_services.h"
#include "ui/scanner.h"
#include "ui/services.h"

#include <QApplication>
#include <QDateTime>

#include <cstdlib>

namespace bench {

// Creates the application object once, for the whole run, on the offscreen platform unless one is set.
inline void ensureApplication(const char* programName) {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(programName), nullptr};
    if (!qApp) {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        new QApplication(argc, argv);
    }
}

class QuietQtServices : public ui::QtServices {
public:
    ui::Button message(const QString&, const QString&, ui::Buttons buttons, ui::Icon, ui::Button) override {
        return buttons & ui::Button::Ok ? ui::Button::Ok : ui::Button::No;
    }
};

class QuietServices : public ui::Services {
public:
    explicit QuietServices(ui::Button answer = ui::Button::Ok, QDateTime now = {})
        : answer_(answer), now_(now) {}

    ui::Button message(const QString&, const QString&, ui::Buttons, ui::Icon, ui::Button) override {
        return answer_;
    }
    QString openFileName(const QString&, const QString&, const QString&, QString*) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&, bool, QString*) override {
        return {};
    }
    void openUrl(const QUrl&, std::function<void()>) override {}
    bool startProgram(const QString&, const QStringList&) override { return false; }
    QDateTime now() override { return now_.isValid() ? now_ : QDateTime::currentDateTime(); }
    bool printerSetup(QWidget*) override { return false; }
    QPrinter* printer() override { return nullptr; }
    QString systemInformation() override { return {}; }
    ui::SystemInfo systemInfo() override { return {}; }
    std::optional<ui::CounterSpan> timeStampCounter(int) override { return std::nullopt; }
    ui::Scanner& scanner() override { return scanner_; }

private:
    ui::Button answer_;
    QDateTime now_;
    ui::NoScanner scanner_;
};

} // namespace bench
