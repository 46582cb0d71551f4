// How the software record forms lay out their fields, one way for the add form and the modify form:
// label-over-input cells down columns of a fixed height, in tab order, and the update source's name
// with its remove and choose speed buttons beside it.
#pragma once

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLayout;
class QWidget;

namespace software {

// Places field cells down the columns of `grid`, `perColumn` cells each; the rows below the last
// cell take the spare height, so the cells stand at the top.
class FieldColumns {
public:
    static constexpr int kPerColumn = 14;
    explicit FieldColumns(QGridLayout* grid, int perColumn = kPerColumn);

    // A cell: `label` (none: a check box or radio buttons that name themselves) over `input`.
    void add(QLabel* label, QWidget* input);
    void add(QLabel* label, QLayout* input);

private:
    QGridLayout* grid_;
    int perColumn_;
    int placed_ = 0;
};

// The update source's name with "SpeedButton3" (✕, empties the source) and "SpeedButton2" (…,
// chooses it) beside it: a symbol each, their hints as tooltip and accessible name; the name keeps
// room to be read. The caller connects the buttons.
QHBoxLayout* updateSourceRow(QWidget* form, QWidget* name);

} // namespace software
