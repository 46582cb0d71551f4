// The about box TForm198: the program's title and version, and five lines about the computer it runs
// on, measured anew at every show: the operating system, the processor, its clock (the time-stamp
// counter over 500 ms at the program's normal priority), the physical memory and its load. Every fact
// comes through ui::Services (bounded reads of /proc, no command run), so tests give their own.
#pragma once

#include "shell/form_names.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QLabel;
class QPushButton;

namespace ui {
struct SystemInfo;
}

namespace shell {

// The system information program "MS Infó" starts, from a fixed path (no shell, no search path).
inline constexpr char SystemInfoTool[] = "/usr/bin/hardinfo";

// "Linux  (6.1.0)": the platform word, two blanks and the first three numbers of the release (missing
// ones 0); an unknown platform leaves the word empty.
QString operatingSystemText(const QString& platform, const QString& release);
// The clock from two counter readings 500 ms apart: (end - start) / 500000, the difference unsigned.
double clockMHz(std::uint64_t start, std::uint64_t end);
// "2101,43 MHz": two decimals with the locale's decimal separator, no digit groups.
QString clockText(double mhz);
// "2 097 152 KB": bytes / 1024, its digits grouped as every figure the program shows.
QString physicalMemoryText(qint64 bytes);

class TForm198 : public QDialog {
    Q_OBJECT
public:
    explicit TForm198(QWidget* parent = nullptr);

    // Tests point "MS Infó" elsewhere.
    void setSystemInfoTool(const QString& path) { tool_ = path; }

    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QString tool_ = QString::fromLatin1(SystemInfoTool);
};

} // namespace shell
