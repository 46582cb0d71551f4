// A recording stand-in for the desktop services: every message box with its text, caption,
// buttons and icon; answers from a script; file dialog answers; opened addresses and started
// programs; a clock that stands where it is set; a printer that prints nowhere.
#pragma once

#include "tests/support/fake_scanner.h"
#include "ui/desktop_opener.h"
#include "ui/services.h"

#include <QDateTime>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;

namespace testsupport {

struct RecordedMessage {
    QString text;
    QString caption;
    ui::Buttons buttons;
    ui::Icon icon;
    ui::Button answer; // what the fake answered
    // The button Enter would press: the one asked for, else the first offered (Yes, No, OK, Cancel).
    ui::Button defaultButton = ui::Button::None;
};

struct RecordedFileDialog {
    bool save;
    QString caption;
    QString dir;
    QString filter;
    bool askOverwrite = true; // save dialogs
    QString selectedFilter;   // the entry selected when the dialog opened (when the caller asked)
};

struct RecordedProgram {
    QString program;
    QStringList arguments;
};

class FakeServices : public ui::Services {
public:
    FakeServices();
    ~FakeServices() override;

    // --- Message boxes
    std::vector<RecordedMessage> messages;
    // Answers given in turn; when none is left, defaultAnswer when it is one of the buttons
    // offered, else the first offered button (Yes, No, OK, Cancel in that order).
    std::deque<ui::Button> answers;
    ui::Button defaultAnswer = ui::Button::Ok;
    // Called for each message before it is answered (it sees the state while the box would be
    // up); an answer it returns other than None overrides the script.
    std::function<ui::Button(const RecordedMessage&)> onMessage;

    void answer(std::initializer_list<ui::Button> buttons) { answers.insert(answers.end(), buttons); }
    QStringList messageTexts() const;
    const RecordedMessage* lastMessage() const { return messages.empty() ? nullptr : &messages.back(); }

    // --- File dialogs: answers in turn, an empty name (cancel) when none is left.
    std::deque<QString> openFileAnswers;
    std::deque<QString> saveFileAnswers;
    // Filter entries the save dialog closes with, in turn (also on a cancel); when none is left, the
    // entry it opened with stays (the first entry when it was given none).
    std::deque<QString> saveFilterAnswers;
    // The same for the open dialog.
    std::deque<QString> openFilterAnswers;
    std::vector<RecordedFileDialog> fileDialogs;

    // --- Shell and programs
    std::vector<QUrl> openedUrls;
    // false: nothing opens an address, and its failure is told at once.
    bool openUrlResult = true;
    // Where set, the addresses go on to this opener, which runs `xdg-open` found on PATH (a test's
    // stand-in), and openUrlResult is not asked. Not owned.
    ui::DesktopOpener* desktop = nullptr;
    std::vector<RecordedProgram> startedPrograms;
    bool startProgramResult = true;

    // --- Clock: the current time unless set.
    std::optional<QDateTime> clock;

    // --- Printer
    int printerSetupCalls = 0;
    bool printerSetupResult = true;

    // --- System information
    ui::SystemInfo system;
    std::optional<ui::CounterSpan> counterSpan; // none: no counter, so nothing sleeps in tests
    std::vector<int> counterSpans;              // the spans asked for, in ms

    // --- Scanner: the recording fake, unless a test puts another scanner in its place.
    FakeScanner fakeScanner;
    ui::Scanner* scannerInUse = nullptr;

    // Forgets everything recorded and scripted (run before every test).
    void reset();

    ui::Button message(const QString& text, const QString& caption, ui::Buttons buttons = ui::Button::Ok,
                       ui::Icon icon = ui::Icon::None, ui::Button defaultButton = ui::Button::None) override;
    QString openFileName(const QString& caption, const QString& dir, const QString& filter,
                         QString* selectedFilter = nullptr) override;
    QString saveFileName(const QString& caption, const QString& dir, const QString& filter,
                         bool askOverwrite = true, QString* selectedFilter = nullptr) override;
    void openUrl(const QUrl& url, std::function<void()> failed = {}) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    QDateTime now() override;
    bool printerSetup(QWidget* parent) override;
    QPrinter* printer() override;
    QString systemInformation() override;
    ui::SystemInfo systemInfo() override;
    std::optional<ui::CounterSpan> timeStampCounter(int ms) override;
    ui::Scanner& scanner() override;

private:
    std::unique_ptr<QPrinter> printer_;
};

// The fake that the test program installed as the services of the run.
FakeServices& fakeServices();
void setFakeServices(FakeServices* fake);

} // namespace testsupport
