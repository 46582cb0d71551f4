// TForm200, the data-file information: for one data file chosen from a list, its size and time and
// those of its index and memo files with the stored, deleted and available records of its table; on
// a second page the totals over all data files; "Nyomtatás" previews both (TQuickReport201).
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QTabWidget;

namespace ui::report {
struct ReportDef;
}

namespace statistics {

// The report of the form: its label names are those the form copies its texts into.
const ui::report::ReportDef& dataFileReport();

class TForm200 : public QDialog {
    Q_OBJECT
public:
    explicit TForm200(QWidget* parent = nullptr);

    void FormShow();
    void BitBtn3Click();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Steps 1 to 6 of one data file; `memoDashes` is the row shown for a file without a memo file.
    void showFile(int entry, const QString& memoDashes);
    void setText(const char* label, const QString& text);
    QString text(const char* label) const;

    QTabWidget* PageControl1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
};

} // namespace statistics
