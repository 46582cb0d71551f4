// The summary forms: a column (or two) of figures describing one whole register, computed when the
// user presses "Adatgyűjtés", once per showing. One class; each member is a SummaryDef
// (summary_figures.h), the repair log's member with figures of its own kinds.
#pragma once

#include "statistics/summary_figures.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace statistics {

class SummaryForm : public QDialog {
    Q_OBJECT
public:
    explicit SummaryForm(SummaryDef def, QWidget* parent = nullptr);

    const SummaryDef& def() const { return def_; }

    void FormShow();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* valueLabel(const char* name) const;

    SummaryDef def_;
    QLabel* Label2 = nullptr;
    QPushButton* BitBtn2 = nullptr;
};

} // namespace statistics
