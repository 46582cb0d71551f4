// Everything the program asks of the desktop goes through Services, so that tests can replace it
// with a recording fake (tests/support/fake_services.h).
#pragma once

#include <QDateTime>
#include <QFlags>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;
class QPrinter;

namespace ui {

class Scanner; // scanner.h

enum class Button { None = 0, Ok = 1, Yes = 2, No = 4, Cancel = 8 };
Q_DECLARE_FLAGS(Buttons, Button)

enum class Icon { None, Information, Warning, Critical, Question };

// What the about box tells of the computer. Zero or empty where the system does not say.
struct SystemInfo {
    QString osName;             // "Linux", "Windows", ...
    QString osVersion;          // kernel or product version, "6.1.0-18-amd64"
    QString osDescription;      // pretty product name, "Debian GNU/Linux 12 (bookworm)"
    QString cpuName;            // "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz"
    int cpuFamily = 0;          // processor type code
    int cpuRevision = 0;        // model and stepping as one number (model * 256 + stepping)
    double cpuMHz = 0;          // clock
    qint64 totalMemory = 0;     // bytes
    qint64 availableMemory = 0; // bytes
    int memoryLoad = 0;         // per cent of the physical memory in use, 0..100
};

// Two readings of the processor's time-stamp counter taken a while apart.
struct CounterSpan {
    quint64 start = 0;
    quint64 end = 0;
};

// Caption of the messages that show an error's own text (the application title).
QString applicationTitle();

class Services {
public:
    virtual ~Services() = default;

    // A modal message box; returns the button the user pressed. Enter presses `defaultButton` (None:
    // the first of the buttons, as the system's boxes do); Escape answers Cancel, else No, else OK.
    virtual Button message(const QString& text, const QString& caption, Buttons buttons = Button::Ok,
                           Icon icon = Icon::None, Button defaultButton = Button::None) = 0;
    // Yes/No question; true on Yes.
    bool ask(const QString& text, const QString& caption) {
        return message(text, caption, Buttons(Button::Yes) | Button::No, Icon::Question) == Button::Yes;
    }
    // A question whose Yes deletes data: Enter answers No like Escape, so that a stray key deletes
    // nothing. True on Yes.
    bool askToDelete(const QString& text, const QString& caption) {
        return message(text, caption, Buttons(Button::Yes) | Button::No, Icon::Question, Button::No) ==
               Button::Yes;
    }
    void inform(const QString& text, const QString& caption) {
        message(text, caption, Button::Ok, Icon::None);
    }

    // File dialogs; an empty string when the user cancels. The save dialog asks before an existing
    // file is chosen unless `askOverwrite` is false. `selectedFilter`, when given, names the filter
    // entry selected at first (empty: the first entry) and receives the entry selected when the
    // dialog closed, also after a cancel ("CSV állomány (*.csv)").
    virtual QString openFileName(const QString& caption, const QString& dir, const QString& filter,
                                 QString* selectedFilter = nullptr) = 0;
    virtual QString saveFileName(const QString& caption, const QString& dir, const QString& filter,
                                 bool askOverwrite = true, QString* selectedFilter = nullptr) = 0;

    // Opens a document or a web or mail address with the desktop's opener and returns at once.
    // `failed` runs later, from the event loop, when nothing opened it: no opener could be started, or
    // the opener ended with a failure of its own (ui/desktop_opener.h). An opener still running (the
    // viewer it opened is still open), one that ended well and one whose viewer failed after showing
    // the document run nothing. The window answers meanwhile.
    virtual void openUrl(const QUrl& url, std::function<void()> failed = {}) = 0;
    // Starts a program without a shell; false when it could not be started.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;

    virtual QDateTime now() = 0;

    // The printer set-up dialog over the program's printer; true when the user accepted it.
    virtual bool printerSetup(QWidget* parent) = 0;
    virtual QPrinter* printer() = 0;

    // Operating system and memory description for the about box.
    virtual QString systemInformation() = 0;
    // The same, field by field.
    virtual SystemInfo systemInfo() = 0;
    // The time-stamp counter read twice `ms` milliseconds apart at the program's normal priority (a
    // 10 ms sleep first starts the span at a time slice); nullopt where no counter can be read.
    virtual std::optional<CounterSpan> timeStampCounter(int ms) = 0;

    // The scanner service.
    virtual Scanner& scanner() = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Buttons)

// The services of this run: the Qt ones in the program, a fake in tests.
Services& services();
void setServices(Services* services); // not owned

} // namespace ui
