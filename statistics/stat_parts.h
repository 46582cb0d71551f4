// Building parts the statistics forms share: the fixed dialog frame, the navy caption and blue value
// labels, "Befejezés" and "Adatgyűjtés", the look of their read-only grids (bold navy titles, blue
// cells, centred columns).
#pragma once

#include <QString>

#include <vector>

class QDialog;
class QFrame;
class QVBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace ui {
class DbGrid;
}

namespace statistics {

// A fixed-size dialog with system menu and minimise button only, of this client size.
void setFixedDialog(QDialog* form, int width, int height);
QLabel* navyLabel(QWidget* parent, const char* name, const QString& text);
QLabel* blueLabel(QWidget* parent, const char* name, const QString& text);
// "Befejezés" (BitBtn1, hint "Befejezés !").
QPushButton* finishButton(QWidget* parent);
// "Adatgyűjtés" (BitBtn2, hint "Adatok összegyűjtése és elemzése !").
QPushButton* collectButton(QWidget* parent);

// The frame of a statistics form: a root layout without margins; Panel1 (41 pixels) with
// "Adatgyűjtés" at the left when `collect`, the heading (navy when `navyHeading`) over the blue count
// label in the middle and "Befejezés" at the right, which closes the form; below it the caller's
// part, for which `lowerPanel` makes Panel2, sunken.
struct StatFrame {
    QVBoxLayout* root = nullptr;
    QLabel* count = nullptr;
    QPushButton* collect = nullptr; // nullptr without "Adatgyűjtés"
};
StatFrame statFrame(QDialog* form, const QString& heading, bool collect, bool navyHeading = false,
                    const char* headingName = "Label1", const char* countName = "Label2");
QFrame* lowerPanel(QWidget* parent);

// A grid column of a statistics form.
struct StatColumn {
    const char* field;
    const char* title;
    int width = 0; // 0: the grid's own
    bool centred = false;
};
// The look of a statistics grid over its current model: read-only, titles bold navy, cells blue,
// centred columns and titles centred, the given widths (a logical field reads "True"/"False" as in
// every grid).
// Every column is at least as wide as its title and its values need (fitStatColumns).
void styleStatGrid(ui::DbGrid* grid, const std::vector<StatColumn>& columns);
// Widens each column of the grid that would cut its title or a value; a shown form then widens,
// within the screen, until the grid shows every column side by side.
void fitStatColumns(ui::DbGrid* grid);
// The columns of the grid's model as these.
void setStatColumns(ui::DbGrid* grid, const std::vector<StatColumn>& columns);

} // namespace statistics
