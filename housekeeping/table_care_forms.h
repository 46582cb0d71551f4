// The reindex form (TForm65), and the purge (TForm66) and undelete (TForm67) forms, which share the
// list of 29 tables with a check box and a result label each; the work is that of table_care.h.
#pragma once

#include <QDialog>

#include <cstdint>
#include <vector>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace dbase {
class Table;
}

namespace housekeeping {

class TForm65 : public QDialog {
    Q_OBJECT
public:
    explicit TForm65(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reset(); // FormShow, BitBtn3Click
    void BitBtn2Click();
    void log(const QString& line);

    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
};

// The purge and undelete forms: the check boxes of the 29 tables in their arrangement, the result
// panel repeating it, and the buttons.
class DeletedRecordsForm : public QDialog {
    Q_OBJECT
protected:
    struct Texts {
        const char* caption;   // of the form
        const char* operation; // caption of the run's messages
        const char* startHint;
        const char* question; // asked with the number of marked records
        bool progressBar;
    };
    DeletedRecordsForm(const Texts& texts, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    virtual void reset(); // FormShow, BitBtn3Click
    virtual void BitBtn2Click() = 0;

    struct Ticked {
        int row; // into deletedRecordsRows()
        dbase::Table* table;
    };
    // The tables whose boxes are ticked, in the order of a run.
    std::vector<Ticked> ticked() const;
    // Counts the marked records of those tables and asks before any is touched; true to go on (also
    // when none is marked: nothing is asked then).
    bool confirmed(const std::vector<Ticked>& tables) const;
    void showResult(int row, std::int64_t count);
    QString operation() const;

    QProgressBar* ProgressBar1 = nullptr; // the undelete form only

private:
    const Texts texts_;
    std::vector<QCheckBox*> boxes_;
    std::vector<QLabel*> results_;
};

class TForm66 : public DeletedRecordsForm {
    Q_OBJECT
public:
    explicit TForm66(QWidget* parent = nullptr);

protected:
    void BitBtn2Click() override;
};

class TForm67 : public DeletedRecordsForm {
    Q_OBJECT
public:
    explicit TForm67(QWidget* parent = nullptr);

protected:
    void reset() override;
    void BitBtn2Click() override;

private:
    void setProgress(int percent);
};

} // namespace housekeeping
