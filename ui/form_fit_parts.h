// The pieces of the form fit that its files share, a stack each file calls only down:
// form_fit_measure (measures and the shared steps), form_fit_grids and form_fit_pages, then
// form_fit_windows (the rule's entry); the rule itself and what other code calls are in form_fit.h.
#pragma once

#include <QMargins>
#include <QSize>

#include <functional>
#include <vector>

class QAbstractItemView;
class QDialog;
class QHeaderView;
class QLayout;
class QLayoutItem;
class QModelIndex;
class QString;
class QTableView;
class QWidget;

namespace ui::fit {

// --- Measures (form_fit_measure.cpp) -----------------------------------------------------------
// The column titles of a table or tree view; nullptr for any other view.
QHeaderView* titlesOf(QAbstractItemView* view);
// Whether a widget's least and largest sizes are one.
bool isFixed(const QWidget& w);
// The grids a form shows; one of a fixed size (a small matrix of inputs) is a control like any other.
std::vector<QAbstractItemView*> visibleGrids(QWidget& form);
std::vector<QSize> sizesOf(const std::vector<QAbstractItemView*>& grids);
// The smallest size a layout's content takes, and a form's content.
QSize layoutNeed(const QLayout& l);
QSize contentNeed(const QWidget& form);
// What a grid lacks of the width its columns take and the height of a few rows (none: zero).
QSize gridLack(QAbstractItemView* v);
// The width a column's values take, over the rows it shows first (0 without rows).
int valuesWidth(QAbstractItemView* v, int column);
// The widths of a column's values that are not blank, over the rows it is fitted to, narrowest first
// (its middle value, a typical one, the middle one of them).
std::vector<int> neededWidths(QAbstractItemView* v, int column);
// The text a view's cell shows for its value (before it is cut).
QString shownText(const QAbstractItemView& v, const QModelIndex& index);
// The least width from `least` up to `most` at which a column draws its different values (over the rows
// it is fitted to) as different texts as they are at `most`: no two more of them cut with "…" after the
// same letters.
int readApartWidth(QAbstractItemView* v, int column, int least, int most);
// The narrowest a column is: a few digits wide, with the margins of its title.
int digitsWidth(QAbstractItemView* v, QHeaderView* titles);
// The width a column takes short of its values: its title, at least a few digits.
int leastColumnWidth(QAbstractItemView* v, QHeaderView* titles, int column);
// The width a column can take on the screen beside the grid's other columns.
int columnRoom(QAbstractItemView* v, QHeaderView* titles, int column);
// The height of a grid's rows (its first row's), 0 without rows.
int rowHeightOf(QAbstractItemView* v);
// The number of the grids that cut a row at their bottom.
int gridsCuttingARow(const std::vector<QAbstractItemView*>& grids);

// --- Steps the grids, the pages and the windows share (form_fit_measure.cpp) ---------------------
// The widgets a layout item lays out (directly, or through its layouts).
std::vector<QWidget*> widgetsOf(QLayoutItem* item);
// Moves what `from` holds (but `keep`) into `to`.
void moveContent(QWidget& from, QWidget& to, const std::vector<QWidget*>& keep);
// Places the form on its screen, centred over the main window when `recentre`.
void place(QDialog& form, bool recentre);
// Resizes a shown form within the room and its least size, its layout following at once.
std::function<void(QSize)> resizeShown(QDialog& form);

// --- Grids (form_fit_grids.cpp) ----------------------------------------------------------------
// Grows `form` through `apply` until its grids show their columns and a few rows.
void growWith(QDialog& form, const std::function<void(QSize)>& apply);
// Then the grids lacking width get it from their columns' room that cuts nothing, their titles down to
// the letters that tell them apart and their text columns down to their middle values, and `form` is
// sized through `apply` so that its grids show whole rows.
void settleGrids(QDialog& form, const std::function<void(QSize)>& apply);
// Sizes `form` through `apply` so that its grids show whole rows.
void showWholeRows(QDialog& form, const std::function<void(QSize)>& apply);
// The same for a shown form whose grids read their rows anew.
void keepWholeRows(QDialog& form);

// --- Tab pages (form_fit_pages.cpp) ------------------------------------------------------------
// Puts the content of tab pages too tall for `room` into scroll areas of their own; true when it did.
bool scrollPages(QDialog& form, QSize room);
// The size the form's layout asks for with the pages its tabs show.
QSize shownPagesHint(QDialog& form);
// Grows a shown form for the page its tabs show now and for that page's grids.
void growForShownPage(QDialog& form);

} // namespace ui::fit
