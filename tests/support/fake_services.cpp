/*
 * Answers the program's requests to the desktop from scripts and records each request, so that
 * tests run without dialogs. Scripted answers are queues taken from the front, with a fallback
 * once they are empty. One instance is installed through setFakeServices() and reached through
 * fakeServices(); reset() returns its script and record to the starting state between tests.
 */
#include "fake_services.h"

#include <QPrinter>

namespace testsupport {

namespace {
// Not owned: whoever installs a fake keeps it alive while it is installed, or sets another pointer
// first.
FakeServices* installed = nullptr;

ui::SystemInfo sampleSystem() {
    ui::SystemInfo s;
    s.osName = QStringLiteral("Linux");
    s.osVersion = QStringLiteral("6.1.0");
    s.osDescription = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    s.cpuName = QStringLiteral("Test CPU");
    s.cpuFamily = 6;
    s.cpuRevision = 142 * 256 + 10;
    s.cpuMHz = 1800.0;
    s.totalMemory = qint64(2) * 1024 * 1024 * 1024;
    s.availableMemory = qint64(1) * 1024 * 1024 * 1024;
    s.memoryLoad = 50;
    return s;
}
} // namespace

FakeServices::FakeServices() : system(sampleSystem()) {}
FakeServices::~FakeServices() = default;

// The printer made by printer() is kept, as is the installed pointer; the rest of the script and
// record starts afresh.
void FakeServices::reset() {
    messages.clear();
    answers.clear();
    defaultAnswer = ui::Button::Ok;
    onMessage = nullptr;
    openFileAnswers.clear();
    saveFileAnswers.clear();
    saveFilterAnswers.clear();
    openFilterAnswers.clear();
    fileDialogs.clear();
    openedUrls.clear();
    openUrlResult = true;
    desktop = nullptr;
    startedPrograms.clear();
    startProgramResult = true;
    clock.reset();
    printerSetupCalls = 0;
    printerSetupResult = true;
    system = sampleSystem();
    counterSpan.reset();
    counterSpans.clear();
    fakeScanner.reset();
    scannerInUse = nullptr;
}

QStringList FakeServices::messageTexts() const {
    QStringList out;
    for (const auto& m : messages)
        out << m.text;
    return out;
}

// The answer is sought in order: the script, then the hook, then defaultAnswer, then the first
// button offered. For Yes and No with nothing scripted, the default Ok is not offered, so Yes is
// given. A scripted or hooked answer is not checked against the buttons offered.
ui::Button FakeServices::message(const QString& text, const QString& caption, ui::Buttons buttons,
                                 ui::Icon icon, ui::Button defaultButton) {
    if (buttons == ui::Buttons(ui::Button::None)) buttons = ui::Button::Ok;
    RecordedMessage m{text, caption, buttons, icon, ui::Button::None, ui::Button::None};
    if (defaultButton != ui::Button::None && buttons.testFlag(defaultButton)) {
        m.defaultButton = defaultButton;
    } else {
        for (ui::Button b : {ui::Button::Yes, ui::Button::No, ui::Button::Ok, ui::Button::Cancel})
            if (buttons.testFlag(b)) {
                m.defaultButton = b;
                break;
            }
    }
    ui::Button answer = ui::Button::None;
    // The scripted answer is taken before the hook runs, so it is used up even when the hook
    // overrides it, and answers the hook adds serve later messages unless it was None.
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    if (onMessage) {
        const ui::Button hooked = onMessage(m);
        if (hooked != ui::Button::None) answer = hooked;
    }
    if (answer == ui::Button::None) {
        if (buttons.testFlag(defaultAnswer)) {
            answer = defaultAnswer;
        } else {
            for (ui::Button b : {ui::Button::Yes, ui::Button::No, ui::Button::Ok, ui::Button::Cancel})
                if (buttons.testFlag(b)) {
                    answer = b;
                    break;
                }
        }
    }
    m.answer = answer;
    // Recorded only once answered: while the hook runs, lastMessage() still gives the previous
    // message, and a box raised from inside the hook is recorded before this one.
    messages.push_back(m);
    return answer;
}

QString FakeServices::openFileName(const QString& caption, const QString& dir, const QString& filter,
                                   QString* selectedFilter) {
    // Noted before the filter is changed below, so the record holds the entry the caller passed
    // in.
    fileDialogs.push_back({false, caption, dir, filter, true, selectedFilter ? *selectedFilter : QString()});
    // A scripted filter is used up only when the caller asks for the selected one. Without a
    // script, an empty selection becomes the first entry: "A;;B" gives "A". This comes before the
    // name is looked up, so a cancelled dialog changes the filter too.
    if (selectedFilter) {
        if (!openFilterAnswers.empty()) {
            *selectedFilter = openFilterAnswers.front();
            openFilterAnswers.pop_front();
        } else if (selectedFilter->isEmpty()) {
            *selectedFilter = filter.section(QStringLiteral(";;"), 0, 0);
        }
    }
    if (openFileAnswers.empty()) return {};
    QString a = openFileAnswers.front();
    openFileAnswers.pop_front();
    return a;
}

QString FakeServices::saveFileName(const QString& caption, const QString& dir, const QString& filter,
                                   bool askOverwrite, QString* selectedFilter) {
    fileDialogs.push_back(
        {true, caption, dir, filter, askOverwrite, selectedFilter ? *selectedFilter : QString()});
    if (selectedFilter) {
        if (!saveFilterAnswers.empty()) {
            *selectedFilter = saveFilterAnswers.front();
            saveFilterAnswers.pop_front();
        } else if (selectedFilter->isEmpty()) {
            *selectedFilter = filter.section(QStringLiteral(";;"), 0, 0);
        }
    }
    if (saveFileAnswers.empty()) return {};
    QString a = saveFileAnswers.front();
    saveFileAnswers.pop_front();
    return a;
}

void FakeServices::openUrl(const QUrl& url, std::function<void()> failed) {
    openedUrls.push_back(url);
    // The opener takes over the failure callback here, so it is not also called below.
    if (desktop) return desktop->open(url, std::move(failed));
    if (!openUrlResult && failed) failed();
}

bool FakeServices::startProgram(const QString& program, const QStringList& arguments) {
    startedPrograms.push_back({program, arguments});
    return startProgramResult;
}

QDateTime FakeServices::now() {
    return clock ? *clock : QDateTime::currentDateTime();
}

bool FakeServices::printerSetup(QWidget*) {
    ++printerSetupCalls;
    return printerSetupResult;
}

QPrinter* FakeServices::printer() {
    // Made at first use and kept, so settings a caller changes on it last into later calls. The
    // fake owns it; callers must not delete it.
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setOutputFormat(QPrinter::PdfFormat);
    }
    return printer_.get();
}

ui::Scanner& FakeServices::scanner() {
    return scannerInUse ? *scannerInUse : fakeScanner;
}

QString FakeServices::systemInformation() {
    return QStringLiteral("%1 %2, %3").arg(system.osName, system.osVersion, system.cpuName);
}

ui::SystemInfo FakeServices::systemInfo() {
    return system;
}

std::optional<ui::CounterSpan> FakeServices::timeStampCounter(int ms) {
    counterSpans.push_back(ms);
    return counterSpan;
}

FakeServices& fakeServices() {
    // The check is compiled out where Qt's asserts are off, so a fake must be installed before the
    // first call.
    Q_ASSERT_X(installed, "testsupport::fakeServices", "the test main installs the fake");
    return *installed;
}

void setFakeServices(FakeServices* fake) {
    installed = fake;
}

} // namespace testsupport
