// The distribution chart forms: the category rows of a category-distribution form as a flat bar
// chart, one bar per row in the rows' order, for one measure at a time; the measure buttons switch
// it. The form learns whose rows to read, its title stem and the bar label suffix by looking its own
// caption up in its key table, which is the part of the one chart key table (chartKeys) that names
// this form: the callers take their key captions from the same table, so no caller can miss its
// entry. One class; each member is a DistributionChartFormDef.
#pragma once

#include "ui/chart_view.h"

#include <QDialog>
#include <QString>

#include <vector>

class QPushButton;

namespace dbase {
class Table;
}

namespace ui {
class FormHost;
}

namespace statistics {

// One entry of the chart key table.
struct ChartKeyDef {
    const char* key;    // the chart key caption the caller gives the chart form, as it writes it
    const char* chart;  // the chart form, "Form217"
    const char* rowsOf; // the category-distribution form whose rows are drawn, "Form216"
    const char* stem;   // title stem of the chart form's redraw
    const char* suffix; // bar label suffix of the redraw
    // The caller's first drawing where it differs from the redraw (nullptr: the same).
    const char* callerTitle = nullptr; // the whole title line
    const char* callerSuffix = nullptr;
};

// Every chart key, in the order each chart form compares them.
const std::vector<ChartKeyDef>& chartKeys();
// The entry whose rows are those of this category-distribution form; nullptr when it has no chart.
const ChartKeyDef* chartKeyOf(const char* resultForm);

// A measure button: which column it draws and the measure name in the title.
struct ChartButtonDef {
    const char* name;    // "Button2"
    const char* caption; // "Besz.-i Ár"
    const char* hint;
    const char* column;  // "NUMB"
    const char* measure; // "Beszerzési ár"
    // Caption and hint a caller gives the button while it shows the form, and those it leaves
    // behind when the form closes (nullptr: the button keeps what it has).
    const char* callerCaption = nullptr;
    const char* callerHint = nullptr;
    const char* afterCaption = nullptr;
    const char* afterHint = nullptr;
};

struct DistributionChartFormDef {
    const char* form;                    // instance name, "Form217"
    std::vector<ChartButtonDef> buttons; // left to right; the first is the count
    bool trimCaption = false;            // blanks at either end of the caption are ignored
    ui::ChartView::BarMarks marks = ui::ChartView::BarMarks::Label;
    const char* caption = " Megoszlás:"; // at design time; every caller replaces it
};

class DistributionChartForm : public QDialog {
    Q_OBJECT
public:
    DistributionChartForm(DistributionChartFormDef def, ui::FormHost& host, QWidget* parent = nullptr);

    const DistributionChartFormDef& def() const { return def_; }

    // What a caller does before showing the form: the caption, the count chart with the caller's
    // title and suffix, the count button disabled and the others enabled.
    void openFor(const ChartKeyDef& entry);
    // Button1Click .. Button4Click: redraws with the measure of button `index`.
    void redraw(int index);

protected:
    void done(int result) override;

private:
    // The rows of the form an entry names.
    dbase::Table& rowsOf(const ChartKeyDef& entry) const;
    void draw(const ChartKeyDef& entry, const QString& title, const QString& suffix, const char* column);
    void switchButtons(int pressed);

    DistributionChartFormDef def_;
    ui::FormHost& host_;
    ui::ChartView* Chart1 = nullptr;
    std::vector<QPushButton*> buttons_;
    bool callerTexts_ = false; // the buttons carry a caller's captions
};

} // namespace statistics
