// The three forms of one diary entry, one layout: TForm177 adds an entry on the maintenance form's
// calendar day, TForm178 modifies the current entry, TForm179 shows it read-only and deletes it. The
// checks of the time and text are a pure function, so every bad input is tested without a form.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace store {
class TDataModule2;
}

namespace ui {
class FormHost;
}

namespace diary {

enum class EntryKind { Add, Modify, Delete };

// The first problem of a time text (as the mask "99:99" shows it, "  :  " when empty) and a short
// text, in the order they are checked; empty when both may be stored.
QString entryProblem(const QString& time, const QString& text);

class DiaryEntryForm : public QDialog {
    Q_OBJECT
public:
    DiaryEntryForm(EntryKind kind, store::TDataModule2& dataModule, ui::FormHost& host,
                   QWidget* parent = nullptr);

    EntryKind kind() const { return kind_; }

    void FormShow();
    void BitBtn2Click(); // Tárol, or Töröl
    void BitBtn3Click(); // Elvet
    void BitBtn1Click(); // Befejezés

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillFromEntry();
    void resetForDay();
    void clearInputs();
    void writeEntry();

    EntryKind kind_;
    store::TDataModule2& dm_;
    ui::FormHost& host_;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* MaskEdit1 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
};

} // namespace diary
