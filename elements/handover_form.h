// The software hand-over of an issue: when an element is issued to be built into a computer or to be
// associated with one, the software associated with the element is staged and listed in TForm57
// ("Kivételezett hardver elemhez társított szoftverek:"), whose "Igen" opens the software association
// form (Form46) on exactly that software, marked "XSA" for the while.
//
// Every change to the shared tables is put back on every path: the association table's index, master
// link and filter; the software table's index and filter; the staging table is emptied and the marks
// are cleared by the record numbers collected when they were set. Leftover marks of an interrupted
// hand-over are cleared first.
#pragma once

#include "elements/movement_form.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class DbGrid;
class FormHost;
} // namespace ui

namespace elements {

// The issued element as the issue form shows it.
struct HandOverElement {
    QString name, type, manufacturer, year;
};

// The mark of a software being handed over.
inline constexpr char kHandOverMark[] = "XSA";

// Step 13 of the save: stages the element's software and shows TForm57 when there is any.
void handOverSoftware(ui::FormHost* host, const SoftwareTables& tables, const QString& element,
                      const HandOverElement& shown);

class HandOverForm : public QDialog {
    Q_OBJECT
public:
    HandOverForm(const SoftwareTables& tables, ui::FormHost* host, QWidget* parent = nullptr);

    void setElement(const HandOverElement& e) { element_ = e; }
    void FormShow();
    void BitBtn1Click(); // "Igen"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void emptyStaging();
    SoftwareTables tables_;
    ui::FormHost* host_;
    HandOverElement element_;
    QLineEdit* Edit6 = nullptr;
    QLineEdit* Edit9 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QLineEdit* Edit8 = nullptr;
    QLabel* Label2 = nullptr;
    ui::DbGrid* DBGrid1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
};

// Clears the mark on the given software records (and on any other record that still carries it).
void clearHandOverMarks(dbase::Table& software, const std::vector<std::uint32_t>& marked);

} // namespace elements
