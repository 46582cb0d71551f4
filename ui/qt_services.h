// The desktop services of the running program: Qt message boxes, file dialogs, the shell and the
// printer.
#pragma once

#include "desktop_opener.h"
#include "scanner.h"
#include "services.h"

#include <memory>

namespace ui {

class QtServices : public Services {
public:
    QtServices();
    ~QtServices() override;

    Button message(const QString& text, const QString& caption, Buttons buttons = Button::Ok,
                   Icon icon = Icon::None, Button defaultButton = Button::None) override;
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
    SystemInfo systemInfo() override;
    std::optional<CounterSpan> timeStampCounter(int ms) override;
    // The scanner installed with setScanner, else one that finds no device.
    Scanner& scanner() override;
    void setScanner(std::unique_ptr<Scanner> scanner);

private:
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<Scanner> scanner_;
    DesktopOpener opener_;
};

// Fills the memory fields from the text of /proc/meminfo (MemTotal, MemAvailable, in kB).
void parseMemInfo(const QByteArray& procMeminfo, SystemInfo& info);
// Fills the processor fields from the text of /proc/cpuinfo (its first processor).
void parseCpuInfo(const QByteArray& procCpuinfo, SystemInfo& info);

} // namespace ui
