// The backup form (TForm183) and the restore form (TForm184): the archive's name and type, the
// protection, the two progress bars and the buttons, laid out alike; the runs are those of runs.h.
#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace housekeeping {

struct RunHooks;

class ArchiveForm : public QDialog {
    Q_OBJECT
public:
    void reset(); // FormShow, BitBtn3Click
    // Sets the name and type labels from a chosen file name; false when the name is blank.
    bool takeFileName(const QString& fileName);

protected:
    // The controls, by their object names (Label2 and Label4 are the name and type labels).
    QToolButton* SpeedButton1 = nullptr;
    QLabel* nameLabel = nullptr; // Label2
    QLabel* typeLabel = nullptr; // Label4
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr; // the confirmation; the backup form only
    QLabel* itemPercent = nullptr;
    QLabel* totalPercent = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QProgressBar* ProgressBar2 = nullptr;
    QPushButton* BitBtn1 = nullptr; // "Befejezés"
    QPushButton* BitBtn2 = nullptr; // "Indul"
    QPushButton* BitBtn3 = nullptr; // "Alaphelyzet"

    struct Texts {
        const char* caption;
        const char* fileBox;
        const char* fileHint;
        const char* startHint;
        const char* itemPercentName;
        const char* totalPercentName;
        bool confirmation;
    };
    ArchiveForm(const Texts& texts, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    RunHooks hooks();
    void clearPasswords();
    virtual void SpeedButton1Click() = 0;
    virtual void BitBtn2Click() = 0;

private:
    void CheckBox1Click();
};

class TForm183 : public ArchiveForm {
    Q_OBJECT
public:
    explicit TForm183(QWidget* parent = nullptr);

protected:
    void SpeedButton1Click() override;
    void BitBtn2Click() override;
};

class TForm184 : public ArchiveForm {
    Q_OBJECT
public:
    explicit TForm184(QWidget* parent = nullptr);

protected:
    void SpeedButton1Click() override;
    void BitBtn2Click() override;
};

} // namespace housekeeping
