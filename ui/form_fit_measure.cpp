// What the form fit measures (see form_fit.h): the room the screen gives a window, the grids a form
// shows and what they lack, the widths of a column's title and values, the room a column has on the
// screen, the heights of a grid's rows and cells, and the least size of a form's content; and the few
// steps the grids, the pages and the windows share: a shown form resized and placed, a layout's widgets
// read and moved. The file calls nothing of the other form fit files.
#include "form_fit.h"
#include "form_fit_parts.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <vector>

namespace ui {

namespace {

// The window frame assumed while a window has none yet (title bar and borders).
const QMargins kAssumedFrame(4, 30, 4, 4);

} // namespace

QSize screenRoom(const QWidget& window) {
    QScreen* screen = window.parentWidget() ? window.parentWidget()->screen() : window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    QMargins frame = window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
    if (frame.isNull() && !(window.windowFlags() & Qt::FramelessWindowHint)) frame = kAssumedFrame;
    const QSize avail = screen->availableGeometry().size();
    return {avail.width() - frame.left() - frame.right(), avail.height() - frame.top() - frame.bottom()};
}

int titleMargins(const QHeaderView& titles, int section) {
    const int margin = titles.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &titles);
    int room = 2 * margin;
    if (titles.isSortIndicatorShown() && titles.sortIndicatorSection() == section)
        room += titles.height() / 2 + 2 * margin;
    return room;
}

namespace fit {

namespace {

// A column is never narrower than this many digits (with the cell's margins).
constexpr int kColumnMinDigits = 4;
// The rows whose values a column is fitted to: from the first the grid shows, at most this many.
constexpr int kFittedRows = 60;
// The rows a grid shows at least when it holds that many.
constexpr int kGridRows = 8;

// The rows a grid's columns are fitted to: from the first it shows, at most kFittedRows of them.
std::pair<int, int> fittedRows(QAbstractItemView* v) {
    const int rows = v->model()->rowCount(v->rootIndex());
    auto* table = qobject_cast<QTableView*>(v);
    const int first = std::max(0, std::min(table ? std::max(0, table->rowAt(0)) : 0, rows - kFittedRows));
    return {first, std::min(rows, first + kFittedRows)};
}

// The grid line a table view draws at a cell's right, taken off the cell's width.
int gridLine(QAbstractItemView* v) {
    auto* table = qobject_cast<QTableView*>(v);
    return table && table->showGrid() ? 1 : 0;
}

// The widths of a column's values (blank ones left out when `blanks` is false), over the rows it is
// fitted to.
std::vector<int> valueWidths(QAbstractItemView* v, int column, bool blanks) {
    QAbstractItemModel* model = v->model();
    const auto [first, end] = fittedRows(v);
    const int line = gridLine(v);
    std::vector<int> widths;
    for (int r = first; r < end; ++r) {
        const QModelIndex index = model->index(r, column, v->rootIndex());
        if (!blanks && index.data().toString().trimmed().isEmpty()) continue;
        widths.push_back(v->sizeHintForIndex(index).width() + line);
    }
    return widths;
}

// The height a grid's cells get at its present size: what its frame, its title row and a sideways
// scroll bar (where its columns are wider than it) leave. Worked out rather than read off the cells,
// which follow a change of the columns' widths only once the event loop runs.
int cellsHeight(QAbstractItemView* v, int rowsHeight) {
    QHeaderView* titles = titlesOf(v);
    const int frame = 2 * v->frameWidth();
    const int bar = v->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, v);
    int width = v->width() - frame;
    if (auto* t = qobject_cast<QTableView*>(v); t && !t->verticalHeader()->isHidden())
        width -= t->verticalHeader()->width();
    const int height =
        v->height() - frame -
        (titles->isHidden() ? 0 : std::max(titles->minimumHeight(), titles->sizeHint().height()));
    auto shows = [](Qt::ScrollBarPolicy policy, bool needed) {
        return policy == Qt::ScrollBarAlwaysOn || (policy == Qt::ScrollBarAsNeeded && needed);
    };
    bool down = shows(v->verticalScrollBarPolicy(), rowsHeight > height);
    const bool sideways = shows(v->horizontalScrollBarPolicy(), titles->length() > width - (down ? bar : 0));
    return height - (sideways ? bar : 0);
}

// The part of a row a grid shows below its last whole one: 0 when it shows whole rows, or all its rows.
int cutRow(QAbstractItemView* v) {
    const int height = rowHeightOf(v);
    if (height <= 0) return 0;
    const int rows = v->model()->rowCount(v->rootIndex()) * height;
    const int shown = cellsHeight(v, rows);
    return rows <= shown ? 0 : shown % height;
}

} // namespace

QHeaderView* titlesOf(QAbstractItemView* view) {
    if (auto* t = qobject_cast<QTableView*>(view)) return t->horizontalHeader();
    if (auto* t = qobject_cast<QTreeView*>(view)) return t->header();
    return nullptr;
}

bool isFixed(const QWidget& w) {
    return w.minimumSize() == w.maximumSize();
}

// The grids a form shows; one of a fixed size (a small matrix of inputs) is a control like any other.
std::vector<QAbstractItemView*> visibleGrids(QWidget& form) {
    std::vector<QAbstractItemView*> out;
    for (QAbstractItemView* v : form.findChildren<QAbstractItemView*>())
        if (titlesOf(v) && v->model() && v->isVisibleTo(&form) && !isFixed(*v)) out.push_back(v);
    return out;
}

std::vector<QSize> sizesOf(const std::vector<QAbstractItemView*>& grids) {
    std::vector<QSize> out;
    for (const QAbstractItemView* v : grids)
        out.push_back(v->size());
    return out;
}

// The smallest size a layout's content takes.
QSize layoutNeed(const QLayout& l) {
    return l.sizeConstraint() == QLayout::SetFixedSize ? l.totalSizeHint() : l.totalMinimumSize();
}

// The smallest size the form's content takes.
QSize contentNeed(const QWidget& form) {
    const QLayout* l = form.layout();
    return l ? layoutNeed(*l) : form.minimumSize();
}

// What a grid lacks of the width its columns take and the height of a few rows (none: zero).
QSize gridLack(QAbstractItemView* v) {
    QHeaderView* titles = titlesOf(v);
    const int frame = 2 * v->frameWidth();
    const int bar = v->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, v);
    int width = frame + titles->length() + bar;
    int rowHeight = v->fontMetrics().height() + 6;
    if (auto* t = qobject_cast<QTableView*>(v)) {
        if (t->verticalHeader()->isVisible()) width += t->verticalHeader()->width();
        rowHeight = t->verticalHeader()->defaultSectionSize();
    }
    const int rows = std::min(kGridRows, std::max(1, v->model()->rowCount(v->rootIndex())));
    const int height = frame + (titles->isHidden() ? 0 : titles->height()) + rows * rowHeight + bar;
    return QSize(width - v->width(), height - v->height()).expandedTo(QSize(0, 0));
}

// The width a column's values take, over the rows it shows first (0 without rows).
int valuesWidth(QAbstractItemView* v, int column) {
    const std::vector<int> widths = valueWidths(v, column, true);
    return widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
}

std::vector<int> neededWidths(QAbstractItemView* v, int column) {
    std::vector<int> widths = valueWidths(v, column, false);
    std::sort(widths.begin(), widths.end());
    return widths;
}

QString shownText(const QAbstractItemView& v, const QModelIndex& index) {
    const QVariant value = index.data(Qt::DisplayRole);
    if (auto* d = qobject_cast<QStyledItemDelegate*>(v.itemDelegateForIndex(index)))
        return d->displayText(value, v.locale());
    return value.toString();
}

// Two different values read alike where the cell draws both as the same text: both cut with "…" after
// the same letters. Narrower, they only lose more of the letters they share, so values that read apart
// at a width read apart at every wider one: the least width at which as many texts are drawn as at
// `most` is searched for (values a column already cuts alike at `most`, a long text column's past the
// width it is fitted to, do not keep it from giving).
int readApartWidth(QAbstractItemView* v, int column, int least, int most) {
    if (least >= most) return most;
    QAbstractItemModel* model = v->model();
    const auto [first, end] = fittedRows(v);
    QStringList values;
    QFont font = v->font();
    for (int r = first; r < end; ++r) {
        const QModelIndex index = model->index(r, column, v->rootIndex());
        const QString text = shownText(*v, index);
        if (text.trimmed().isEmpty()) continue;
        values << text;
        if (const QVariant f = index.data(Qt::FontRole); f.canConvert<QFont>()) font = f.value<QFont>();
    }
    values.removeDuplicates();
    if (values.size() < 2) return least;
    // The room the cell's text has in a column of that width: its margins and the grid line off.
    const int margins =
        gridLine(v) + 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1);
    const QFontMetrics fm(font);
    const Qt::TextElideMode mode = v->textElideMode() == Qt::ElideNone ? Qt::ElideRight : v->textElideMode();
    auto drawnTexts = [&](int width) {
        QSet<QString> drawn;
        for (const QString& value : values)
            drawn.insert(fm.elidedText(value, mode, width - margins));
        return drawn.size();
    };
    const qsizetype texts = drawnTexts(most);
    auto apart = [&](int width) { return drawnTexts(width) == texts; };
    if (apart(least)) return least;
    int alike = least; // the widest width known to draw two more of them alike
    int reads = most;  // the narrowest known to draw them as at `most`
    while (reads - alike > 1) {
        const int mid = alike + (reads - alike) / 2;
        (apart(mid) ? reads : alike) = mid;
    }
    return reads;
}

// The narrowest a column is: a few digits wide, with the margins of its title.
int digitsWidth(QAbstractItemView* v, QHeaderView* titles) {
    const int margin = v->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
    return v->fontMetrics().horizontalAdvance(QString(kColumnMinDigits, QLatin1Char('0'))) + 2 * margin;
}

// The width a column takes short of its values: its title, at least a few digits.
int leastColumnWidth(QAbstractItemView* v, QHeaderView* titles, int column) {
    return std::max(digitsWidth(v, titles), titles->isHidden() ? 0 : titles->sectionSizeHint(column));
}

// The width the grid's column can take on the screen: the window as wide as the screen allows, less
// what stands beside the grid's cells and the grid's other columns.
int columnRoom(QAbstractItemView* v, QHeaderView* titles, int column) {
    const QWidget* window = v->window();
    const int beside = window->width() - v->viewport()->width() +
                       (v->verticalScrollBar()->isVisible()
                            ? 0
                            : v->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, v));
    int others = 0;
    for (int i = 0; i < titles->count(); ++i)
        if (i != column && !titles->isSectionHidden(i)) others += titles->sectionSize(i);
    return screenRoom(*window).width() - beside - others;
}

// The height of a grid's rows (its first row's), 0 without rows.
int rowHeightOf(QAbstractItemView* v) {
    const QModelIndex first = v->model()->index(0, 0, v->rootIndex());
    if (!first.isValid()) return 0;
    if (auto* t = qobject_cast<QTableView*>(v)) return t->rowHeight(0);
    return v->visualRect(first).height();
}

// The number of the grids that cut a row at their bottom.
int gridsCuttingARow(const std::vector<QAbstractItemView*>& grids) {
    int n = 0;
    for (QAbstractItemView* v : grids)
        n += cutRow(v) != 0 ? 1 : 0;
    return n;
}

// --- The steps the other files share --------------------------------------------------------

// The widgets a layout item lays out (directly, or through its layouts).
std::vector<QWidget*> widgetsOf(QLayoutItem* item) {
    std::vector<QWidget*> out;
    if (QWidget* w = item->widget()) out.push_back(w);
    if (QLayout* l = item->layout())
        for (int i = 0; i < l->count(); ++i)
            for (QWidget* w : widgetsOf(l->itemAt(i)))
                out.push_back(w);
    return out;
}

// Moves what `from` holds (but `keep`) into `to`: its layout with what it lays out, and its other
// widgets, each shown or hidden as it was.
void moveContent(QWidget& from, QWidget& to, const std::vector<QWidget*>& keep) {
    std::vector<std::pair<QWidget*, bool>> children;
    for (QObject* o : from.children())
        if (auto* w = qobject_cast<QWidget*>(o);
            w && !w->isWindow() && std::find(keep.begin(), keep.end(), w) == keep.end())
            children.emplace_back(w, !w->isHidden());
    if (QLayout* l = from.layout()) to.setLayout(l); // taken from `from` with what it lays out
    for (auto [w, shown] : children) {
        w->setParent(&to);
        w->setVisible(shown);
    }
}

void place(QDialog& form, bool recentre) {
    QScreen* screen = form.parentWidget() ? form.parentWidget()->screen() : form.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    QRect frame = form.frameGeometry();
    if (recentre) {
        const QPoint centre = form.parentWidget() && form.parentWidget()->isVisible()
                                  ? form.parentWidget()->window()->frameGeometry().center()
                                  : avail.center();
        frame.moveCenter(centre);
    }
    if (!recentre && avail.contains(frame)) return;
    frame.moveLeft(std::max(avail.left(), std::min(frame.left(), avail.right() + 1 - frame.width())));
    frame.moveTop(std::max(avail.top(), std::min(frame.top(), avail.bottom() + 1 - frame.height())));
    form.move(frame.topLeft());
}

// Resizes a shown form within the room and its least size. Its layout is given the new size at once
// (a shown window hears of its new size from the window system only later), so the grids' sizes can
// be read off.
std::function<void(QSize)> resizeShown(QDialog& form) {
    return [&form, room = screenRoom(form)](QSize s) {
        s = s.boundedTo(room).expandedTo(form.minimumSize());
        if (isFixed(form))
            form.setFixedSize(s);
        else
            form.resize(s);
        if (QLayout* l = form.layout()) {
            l->activate();
            l->setGeometry(form.rect());
        }
    };
}

} // namespace fit

} // namespace ui
