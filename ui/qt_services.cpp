/*
 * Carries out the program's desktop requests with Qt: message boxes, file and print dialogs,
 * starting programs, and reading facts about the machine. Dialogs run modally, so their methods
 * return only after the user has answered. The printer and the default scanner are created on
 * first use and then kept, so later callers share the same object. System facts come from uname,
 * QSysInfo and two /proc files, whose text is handed to free parsing functions that work on any
 * text given to them.
 */
#include "qt_services.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSysInfo>
#include <QThread>

#include <algorithm>

#include <sys/utsname.h>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace ui {

namespace {

// The window a dialog belongs to: the open modal dialog, else the active window.
QWidget* dialogParent() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

QMessageBox::Icon toQt(Icon icon) {
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// A file that cannot be opened gives an empty array, which the parsers turn into empty names and
// zeros.
QByteArray readProcFile(const char* path) {
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// "key<blanks>: value" lines; the value of the first line with this key.
QByteArray procValue(const QByteArray& text, const QByteArray& key) {
    for (const QByteArray& line : text.split('\n')) {
        // Only the first colon splits the line, so a value may contain colons itself.
        const int colon = line.indexOf(':');
        if (colon < 0) continue;
        // The whole key is compared, not its beginning: "model" must not find the "model name"
        // line.
        if (line.left(colon).trimmed() == key) return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

QtServices::QtServices() = default;
QtServices::~QtServices() = default;

// Builds the box from the requested buttons, remembers which widget stands for which answer, and
// after exec() looks the clicked widget up in that list.
Button QtServices::message(const QString& text, const QString& caption, Buttons buttons, Icon icon,
                           Button defaultButton) {
    QMessageBox box(dialogParent());
    box.setWindowTitle(caption);
    box.setText(text);
    box.setIcon(toQt(icon));
    // With no button asked for, the loop below would add nothing and no click could be matched to
    // an answer.
    if (buttons == Buttons(Button::None)) buttons = Button::Ok;

    struct Choice {
        Button button;
        const char* caption;
        QMessageBox::ButtonRole role;
    };
    // Own captions keep the answers Hungarian whatever translation Qt has loaded. The order of the
    // rows also decides the default when none is asked for: Yes with No gives Yes.
    static const Choice choices[] = {
        {Button::Yes, "Igen", QMessageBox::YesRole},
        {Button::No, "Nem", QMessageBox::NoRole},
        {Button::Ok, "OK", QMessageBox::AcceptRole},
        {Button::Cancel, "Mégse", QMessageBox::RejectRole},
    };
    // A default that is not among the buttons shown counts as none, so the first button added
    // takes its place.
    if (!buttons.testFlag(defaultButton)) defaultButton = Button::None;
    QList<std::pair<QAbstractButton*, Button>> added;
    for (const Choice& c : choices) {
        if (!buttons.testFlag(c.button)) continue;
        QPushButton* b = box.addButton(QString::fromUtf8(c.caption), c.role);
        // The one asked for, else the first button, as the system box does.
        if (defaultButton == c.button || (defaultButton == Button::None && added.isEmpty()))
            box.setDefaultButton(b);
        added.append({b, c.button});
    }
    // Escape and the close button answer Cancel, else No, else OK.
    for (Button escape : {Button::Cancel, Button::No, Button::Ok}) {
        // Yes with No makes Escape answer No; OK alone makes it answer OK.
        auto it = std::find_if(added.begin(), added.end(), [&](const auto& a) { return a.second == escape; });
        if (it != added.end()) {
            box.setEscapeButton(it->first);
            break;
        }
    }
    box.exec();
    for (const auto& [b, button] : added)
        if (box.clickedButton() == b) return button;
    // Reached when the clicked button is none of those added; the answer follows the same order as
    // Escape.
    return buttons.testFlag(Button::Cancel) ? Button::Cancel
           : buttons.testFlag(Button::No)   ? Button::No
                                            : Button::Ok;
}

QString QtServices::openFileName(const QString& caption, const QString& dir, const QString& filter,
                                 QString* selectedFilter) {
    QFileDialog dialog(dialogParent(), caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // selectedFilter works both ways: a non-empty entry is preselected here, and the entry in
    // force is written back below even after a cancel.
    if (selectedFilter && !selectedFilter->isEmpty()) dialog.selectNameFilter(*selectedFilter);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    if (selectedFilter) *selectedFilter = dialog.selectedNameFilter();
    // value(0) gives an empty string should the list of files be empty.
    return chosen ? dialog.selectedFiles().value(0) : QString();
}

QString QtServices::saveFileName(const QString& caption, const QString& dir, const QString& filter,
                                 bool askOverwrite, QString* selectedFilter) {
    // The dialog object rather than getSaveFileName: the filter entry chosen is wanted after a cancel
    // too. An empty caption leaves the platform's own title.
    QFileDialog dialog(dialogParent(), caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt's option is the negative of the parameter, hence the "!".
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !askOverwrite);
    if (selectedFilter && !selectedFilter->isEmpty()) dialog.selectNameFilter(*selectedFilter);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    if (selectedFilter) *selectedFilter = dialog.selectedNameFilter();
    return chosen ? dialog.selectedFiles().value(0) : QString();
}

void QtServices::openUrl(const QUrl& url, std::function<void()> failed) {
    opener_.open(url, std::move(failed));
}

// True means only that the program was started: it runs detached, and neither its end nor its exit
// code is reported.
bool QtServices::startProgram(const QString& program, const QStringList& arguments) {
    // QProcess runs the program itself: no shell ever sees the arguments.
    return !program.isEmpty() && QProcess::startDetached(program, arguments);
}

QDateTime QtServices::now() {
    return QDateTime::currentDateTime();
}

bool QtServices::printerSetup(QWidget* parent) {
    // The system's print dialog chooses the printer and its settings (paper, orientation through
    // its properties); what is chosen stays with the program's printer for the rest of the run.
    QPrintDialog dialog(printer(), parent ? parent : dialogParent());
    dialog.setWindowTitle(QStringLiteral("Nyomtató beállítása"));
    return dialog.exec() == QDialog::Accepted;
}

QPrinter* QtServices::printer() {
    // Created on first use, because a QPrinter needs the application object to exist. printer_
    // keeps ownership; callers must not delete what they get.
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return printer_.get();
}

void parseMemInfo(const QByteArray& procMeminfo, SystemInfo& info) {
    // Turns a "16 kB" value into bytes, here 16384. A key that is absent, not a number or negative
    // gives 0.
    auto kb = [&](const char* key) -> qint64 {
        QByteArray v = procValue(procMeminfo, key);
        if (v.endsWith(" kB")) v.chop(3);
        bool ok = false;
        const qint64 n = v.trimmed().toLongLong(&ok);
        return ok && n >= 0 ? n * 1024 : 0;
    };
    info.totalMemory = kb("MemTotal");
    info.availableMemory = kb("MemAvailable");
    if (info.availableMemory == 0) info.availableMemory = kb("MemFree"); // kernels before 3.14
    info.memoryLoad = 0;
    // Multiplies before dividing, as the integer quotient alone would be 0: 1000 in total with 250
    // available gives 750 * 100 / 1000 = 75. The load stays 0 when the total is unknown or smaller
    // than the available amount.
    if (info.totalMemory > 0 && info.availableMemory <= info.totalMemory)
        info.memoryLoad = int((info.totalMemory - info.availableMemory) * 100 / info.totalMemory);
}

void parseCpuInfo(const QByteArray& procCpuinfo, SystemInfo& info) {
    // Only the first processor's block.
    QByteArray first = procCpuinfo;
    // Blocks are separated by an empty line; a text without one is used whole.
    const int end = first.indexOf("\n\n");
    if (end >= 0) first.truncate(end);
    info.cpuName = QString::fromUtf8(procValue(first, "model name"));
    info.cpuFamily = procValue(first, "cpu family").toInt();
    // Packs both numbers into one: model 158 with stepping 10 gives 158 * 256 + 10 = 40458. An
    // absent key counts as 0.
    info.cpuRevision = procValue(first, "model").toInt() * 256 + procValue(first, "stepping").toInt();
    info.cpuMHz = procValue(first, "cpu MHz").toDouble();
}

// Blocks the calling thread for at least ms + 10 milliseconds. The ticks between the two readings
// divided by ms give a rate in kHz, somewhat high when the sleep overruns. Processors other than
// x86 give no value, which callers must expect.
std::optional<CounterSpan> QtServices::timeStampCounter(int ms) {
#if defined(__x86_64__) || defined(__i386__)
    QThread::msleep(10);
    CounterSpan span;
    span.start = __rdtsc();
    QThread::msleep(static_cast<unsigned long>(ms));
    span.end = __rdtsc();
    return span;
#else
    (void)ms;
    return std::nullopt;
#endif
}

Scanner& QtServices::scanner() {
    // Also covers a null pointer passed to setScanner(): the next call installs a NoScanner again.
    if (!scanner_) scanner_ = std::make_unique<NoScanner>();
    return *scanner_;
}

// Destroys the scanner held so far, so a reference obtained from scanner() must not be used after
// this call.
void QtServices::setScanner(std::unique_ptr<Scanner> scanner) {
    scanner_ = std::move(scanner);
}

SystemInfo QtServices::systemInfo() {
    SystemInfo info;
    // The kernel's own name ("Linux"), as uname gives it.
    struct utsname names {};
    info.osName = uname(&names) == 0 ? QString::fromLocal8Bit(names.sysname) : QSysInfo::kernelType();
    info.osVersion = QSysInfo::kernelVersion();
    info.osDescription = QSysInfo::prettyProductName();
    parseCpuInfo(readProcFile("/proc/cpuinfo"), info);
    // Stands in when cpuinfo could not be read or has no "model name" line.
    if (info.cpuName.isEmpty()) info.cpuName = QSysInfo::currentCpuArchitecture();
    parseMemInfo(readProcFile("/proc/meminfo"), info);
    return info;
}

QString QtServices::systemInformation() {
    const SystemInfo i = systemInfo();
    // Each later arg() fills the lowest marker left, so the calls must keep the order of %5, %6
    // and %7. The final "%" has no digit after it and is printed as it is.
    return QStringLiteral("%1 %2 (%3)\n%4, %5 MHz\n%6 KB, %7 %")
        .arg(i.osName, i.osVersion, i.osDescription, i.cpuName)
        .arg(i.cpuMHz, 0, 'f', 2)
        .arg(i.totalMemory / 1024)
        .arg(i.memoryLoad);
}

} // namespace ui
