// The desktop services a benchmark runs under: every message is answered at once with one fixed
// button, file dialogs are cancelled, nothing is started or printed, and no scanner is there.
#pragma once

#include "ui/scanner.h"
#include "ui/services.h"

#include <QDateTime>

namespace bench {

class QuietServices : public ui::Services {
public:
    explicit QuietServices(ui::Button answer = ui::Button::Ok, QDateTime now = {}) : answer_(answer), now_(now) {}

    ui::Button message(const QString&, const QString&, ui::Buttons, ui::Icon, ui::Button) override { return answer_; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&, bool, QString*) override { return {}; }
    bool openUrl(const QUrl&) override { return false; }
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
