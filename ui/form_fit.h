// How a form is sized when it opens, one rule for every form the host shows: at least as large as
// its content needs (the layout's sizes honoured, every grid column as wide as its title and, within
// reason, its values), never larger than the screen it opens on (content that cannot fit scrolls),
// and a form that shows a grid can be made larger, its grid growing with it. Forms lay themselves out;
// this only decides the window's size and place, so a form is written for its content, not a screen.
#pragma once

#include <QMargins>
#include <QSize>

class QDialog;
class QHeaderView;
class QTableView;
class QWidget;

namespace ui {

// Keeps `form` fitted: before every show its content is put in a scroll area when it cannot fit the
// screen at all, and as it shows it is sized and placed by the rule above. The host fits every form.
void fitOnShow(QDialog& form);

// The rule's steps, for a form that is not the host's.
// The room a window has on the screen `near` is on (the window frame taken off).
QSize screenRoom(const QWidget& window);
// Fits every visible grid column of `form` to its title and its values (at least a few digits wide,
// values cut past a limit), now and whenever the grid's rows are read anew or the grid is resized
// while the form shows; a column the user dragged to a width keeps it, a width the field or the form
// declared does not.
void fitGridColumns(QWidget& form);
// Puts the content of `form` in a scroll area when its smallest size exceeds `room`, a command bar at
// its top staying in view above it; true when it did.
bool scrollWhenTooLarge(QDialog& form, QSize room);
// Sizes and places a shown form.
void fitShownForm(QDialog& form);
// Grows a shown form until its grids show their columns (fitted first) and a few rows, within the
// screen, only as far as its grids receive the growth (a form whose grids filled after it opened).
void growForGrids(QDialog& form);

// A grid that sets its columns' widths of its own (a field's width, again as its rows are read anew)
// holds this property true while it does: those widths are only where the fit starts, not the user's.
inline constexpr char kDeclaringWidths[] = "kelvaroDeclaringWidths";
// The fit holds this property true on a grid while it sets the grid's column widths: a grid that keeps
// the widths the user gives its columns does not take these for the user's.
inline constexpr char kFittingWidths[] = "kelvaroFittingWidths";

// The room a column title's margins take (and its sort mark, where the title shows one): the title is
// drawn whole in a section as wide as its text and this, and cut ("…") in a narrower one.
int titleMargins(const QHeaderView& titles, int section);

// Fixes the height of `grid` to show `rows` whole rows under its titles, with room for its sideways
// scroll bar only while the bar shows; returns the height with the bar.
int fixGridRows(QTableView& grid, int rows);

} // namespace ui
