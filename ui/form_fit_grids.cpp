// How the form fit treats a form's grids (see form_fit.h): every column fitted to its title and
// values (and again when the rows are read anew or the grid gets a new model), the long text columns
// given the room the screen leaves and giving a grid the few pixels it lacks, the window grown only as
// far as its grids use the growth, and grids that show whole rows.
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
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <vector>

namespace ui {

using namespace fit;

namespace {

// A column is as wide as its values up to this width; a longer value is cut. A long text column
// (values wider than this) may take what the screen gives beyond it.
constexpr int kColumnValueLimit = 320;
// A text column cut for a grid that lacks room keeps at least this many digits' width, and its
// typical value (up to the second width) readable, short of at most the last few characters: a grid
// that lacks more scrolls sideways instead.
constexpr int kGivingDigits = 12;
constexpr int kTypicalValueLimit = kColumnValueLimit / 2;
constexpr int kTypicalCutChars = 3;

// Keeps a grid's columns fitted to their content while its form shows: at the show and whenever its
// rows are read anew (the window then keeps its grids' rows whole). A column the user (or the form) gave
// another width since keeps it.
class ColumnFit : public QObject {
public:
    static ColumnFit& of(QAbstractItemView* v) {
        for (QObject* o : v->children())
            if (auto* fit = dynamic_cast<ColumnFit*>(o)) return *fit;
        return *new ColumnFit(v);
    }

    // Every column to its title and its values cut at the limit; then the long text columns, in the
    // order they stand, each as wide as its values up to what the screen leaves beside the others.
    void fit() {
        follow();
        QHeaderView* titles = titlesOf(view_);
        if (!titles || !view_->model()) return;
        if (titles->count() != int(set_.size())) set_.assign(std::size_t(titles->count()), -1);
        std::vector<std::pair<int, int>> longColumns; // column, its values' width
        for (int visual = 0; visual < titles->count(); ++visual) {
            const int i = titles->logicalIndex(visual);
            if (!fitted(titles, i)) continue;
            const int values = valuesWidth(view_, i);
            resize(titles, i,
                   std::max(leastColumnWidth(view_, titles, i), std::min(kColumnValueLimit, values)));
            if (values > kColumnValueLimit) longColumns.emplace_back(i, values);
        }
        for (const auto& [i, values] : longColumns)
            resize(titles, i,
                   std::max(leastColumnWidth(view_, titles, i),
                            std::min(values, std::max(kColumnValueLimit, columnRoom(view_, titles, i)))));
    }

    // Where the window is as wide as the screen and the grid's columns are wider than its cells by no
    // more than its text columns can give, they give it: the widest are cut first, down to one width,
    // none below its title, a dozen digits or its typical value (up to half the value limit) short of
    // three characters, so no column is cut so far that its usual values cannot be read. The grid then
    // shows every column without scrolling sideways; one that lacks more scrolls.
    void giveLack() {
        QHeaderView* titles = titlesOf(view_);
        if (!titles || !view_->model() || int(set_.size()) != titles->count()) return;
        if (view_->window()->width() < screenRoom(*view_->window()).width()) return;
        const int lack = titles->length() - cellsWidth();
        if (lack <= 0) return;
        struct Giver {
            int column;
            int width;
            int floor;
        };
        std::vector<Giver> givers;
        int canGive = 0;
        int widest = 0;
        for (int i = 0; i < titles->count(); ++i) {
            if (!fitted(titles, i) || !isText(i)) continue;
            const int floor =
                std::max({leastColumnWidth(view_, titles, i), leastGivingWidth(), typicalReadable(i)});
            if (titles->sectionSize(i) <= floor) continue;
            givers.push_back({i, titles->sectionSize(i), floor});
            canGive += titles->sectionSize(i) - floor;
            widest = std::max(widest, titles->sectionSize(i));
        }
        if (lack > canGive) return;
        // The one width the widest columns are cut to: the largest that gives the lack.
        auto given = [&givers](int level) {
            int sum = 0;
            for (const Giver& g : givers)
                sum += std::max(0, g.width - std::max(level, g.floor));
            return sum;
        };
        int level = widest;
        while (given(level) < lack)
            --level;
        int over = given(level) - lack; // given back a pixel a column
        for (const Giver& g : givers) {
            int width = std::min(g.width, std::max(level, g.floor));
            if (over > 0 && width < g.width) {
                ++width;
                --over;
            }
            resize(titles, g.column, width);
        }
    }

protected:
    // A view makes a selection model, its child, for every model it is given; the child is not yet
    // made when it is added, so any child added has the model looked at once the event loop runs.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == view_ && event->type() == QEvent::ChildAdded && !checkQueued_) {
            checkQueued_ = true;
            QMetaObject::invokeMethod(
                this, [this] { modelChanged(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    explicit ColumnFit(QAbstractItemView* v) : QObject(v), view_(v) { v->installEventFilter(this); }

    // Whether the column is fitted here: shown, not stretched or sized by the view itself, and not
    // given another width (by the user or the form) since it was last fitted.
    bool fitted(QHeaderView* titles, int i) const {
        if (titles->isSectionHidden(i) || titles->sectionSize(i) == 0) return false;
        const QHeaderView::ResizeMode mode = titles->sectionResizeMode(i);
        if (mode == QHeaderView::Stretch || mode == QHeaderView::ResizeToContents) return false;
        const int mine = set_[std::size_t(i)];
        return mine < 0 || titles->sectionSize(i) == mine;
    }

    // Whether the column shows text: its values are not aligned to the right, as numbers are.
    bool isText(int column) const {
        QAbstractItemModel* model = view_->model();
        const QModelIndex first = model->index(0, column, view_->rootIndex());
        if (!first.isValid()) return false;
        const QVariant a = first.data(Qt::TextAlignmentRole);
        const Qt::Alignment alignment =
            a.userType() == QMetaType::Int ? Qt::Alignment(a.toInt()) : a.value<Qt::Alignment>();
        return !(alignment & Qt::AlignRight);
    }

    // The narrowest a text column is cut to for a grid's lack that keeps its typical value readable.
    int typicalReadable(int column) const {
        const int typical = std::min(typicalValueWidth(view_, column), kTypicalValueLimit);
        return typical - kTypicalCutChars * view_->fontMetrics().averageCharWidth();
    }

    // The narrowest a long text column is cut to for a grid's lack.
    int leastGivingWidth() const {
        return view_->fontMetrics().horizontalAdvance(QString(kGivingDigits, QLatin1Char('0')));
    }

    void resize(QHeaderView* titles, int i, int width) {
        if (titles->sectionSize(i) != width) titles->resizeSection(i, width);
        set_[std::size_t(i)] = titles->sectionSize(i);
    }

    // The width the grid's cells have for its columns: its frame, its row titles and a vertical
    // scroll bar (where its rows are taller than its cells) taken off. Worked out rather than read
    // off the cells, which follow a resize only once the event loop runs.
    int cellsWidth() const {
        int width = view_->width() - 2 * view_->frameWidth();
        int rows = 0;
        if (auto* t = qobject_cast<QTableView*>(view_)) {
            if (!t->verticalHeader()->isHidden()) width -= t->verticalHeader()->width();
            rows = t->verticalHeader()->length();
        }
        QHeaderView* titles = titlesOf(view_);
        const int height = view_->height() - 2 * view_->frameWidth() -
                           (titles->isHidden() ? 0 : titles->sizeHint().height());
        const Qt::ScrollBarPolicy policy = view_->verticalScrollBarPolicy();
        if (policy == Qt::ScrollBarAlwaysOn || (policy == Qt::ScrollBarAsNeeded && rows > height))
            width -= view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_);
        return width;
    }

    bool shown() const { return view_->isVisible() && view_->window()->property("fitsOnShow").toBool(); }

    // A new model while the form shows: its columns are fitted, and the window grows for them.
    void modelChanged() {
        checkQueued_ = false;
        if (view_->model() == model_ || !shown()) return;
        if (auto* form = qobject_cast<QDialog*>(view_->window())) {
            growForGrids(*form);
            if (view_->model() == model_) return; // fitted with the window's other grids
        }
        fit();
    }

    // Refits when the grid's rows are read anew; a new model starts from its own widths.
    void follow() {
        QAbstractItemModel* model = view_->model();
        if (model == model_) return;
        for (const QMetaObject::Connection& c : connections_)
            disconnect(c);
        connections_.clear();
        set_.clear();
        model_ = model;
        if (!model) return;
        auto refit = [this] {
            if (!shown()) return;
            fit();
            giveLack();
            if (auto* form = qobject_cast<QDialog*>(view_->window())) keepWholeRows(*form);
        };
        // Queued: the grid's own handlers (its column widths, its current row) run first.
        connections_ << connect(model, &QAbstractItemModel::modelReset, this, refit, Qt::QueuedConnection)
                     << connect(model, &QAbstractItemModel::rowsInserted, this, refit, Qt::QueuedConnection)
                     << connect(model, &QAbstractItemModel::rowsRemoved, this, refit, Qt::QueuedConnection);
    }

    QAbstractItemView* view_;
    QPointer<QAbstractItemModel> model_;
    QList<QMetaObject::Connection> connections_;
    std::vector<int> set_; // the width last given to each section, -1 before the first
    bool checkQueued_ = false;
};

// Where the last search for whole rows after a reading of rows ended with some grid still cutting a
// row: the window's size and how many cut one. Rows read again at that size, with as many grids
// cutting a row, would only repeat the search (each step a resize of the shown window).
constexpr const char* kSettledSize = "kelvaroRowsSettledSize";
constexpr const char* kSettledCuts = "kelvaroRowsSettledCuts";

// Keeps a grid of a fixed number of rows as tall as its rows, titles and, while it shows, its
// sideways scroll bar.
class RowsHeight : public QObject {
public:
    RowsHeight(QTableView& grid, int rows) : QObject(&grid), grid_(grid), rows_(rows) {
        grid.horizontalScrollBar()->installEventFilter(this);
        apply();
    }
    int withBar() const { return height(true); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide) apply();
        return false;
    }

private:
    int height(bool bar) const {
        return grid_.horizontalHeader()->sizeHint().height() +
               rows_ * grid_.verticalHeader()->defaultSectionSize() + 2 * grid_.frameWidth() +
               (bar ? grid_.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid_) : 0);
    }
    void apply() { grid_.setFixedHeight(height(grid_.horizontalScrollBar()->isVisible())); }

    QTableView& grid_;
    int rows_;
};

} // namespace

namespace fit {

void giveGridsTheirLack(QWidget& form) {
    for (QAbstractItemView* v : visibleGrids(form))
        ColumnFit::of(v).giveLack();
}

// Grows `form` until its grids show their columns and a few rows, as far as the room reaches and only
// by what the grids receive of the growth: a first step by the largest lack shows the share of the
// window's growth each grid gets, the next grows by what gives every grid its lack at that share.
void growWith(QDialog& form, const std::function<void(QSize)>& apply) {
    for (int pass = 0; pass < 3; ++pass) {
        const std::vector<QAbstractItemView*> grids = visibleGrids(form);
        std::vector<QSize> lacks;
        QSize largest(0, 0);
        for (QAbstractItemView* v : grids) {
            lacks.push_back(gridLack(v));
            largest = largest.expandedTo(lacks.back());
        }
        if (largest.isNull()) return;
        const QSize before = form.size();
        const std::vector<QSize> gridsBefore = sizesOf(grids);
        apply(before + largest);
        const QSize grown = form.size() - before;
        const std::vector<QSize> gridsAfter = sizesOf(grids);
        // Per direction, the growth that gives each lacking grid its lack at the share it received.
        int wantW = 0;
        int wantH = 0;
        for (std::size_t i = 0; i < grids.size(); ++i) {
            const QSize got = gridsAfter[i] - gridsBefore[i];
            if (lacks[i].width() > 0 && got.width() > 0)
                wantW = std::max(wantW, (lacks[i].width() * grown.width() + got.width() - 1) / got.width());
            if (lacks[i].height() > 0 && got.height() > 0)
                wantH =
                    std::max(wantH, (lacks[i].height() * grown.height() + got.height() - 1) / got.height());
        }
        apply(before + QSize(wantW, wantH));
        if (form.size() == before) return;
    }
}

// Makes the form's grids show whole rows: of the heights within two rows of the present one, the
// window takes the one at which the fewest grids cut a row at their bottom, the nearest of those (a
// window with one grid, or grids that share its height in step, ends with none cut).
void showWholeRows(QDialog& form, const std::function<void(QSize)>& apply) {
    const std::vector<QAbstractItemView*> grids = visibleGrids(form);
    auto cuts = [&] { return gridsCuttingARow(grids); };
    int reach = 0;
    for (QAbstractItemView* v : grids)
        reach = std::max(reach, 2 * rowHeightOf(v));
    int best = cuts();
    if (best == 0) return;
    const QSize before = form.size();
    int bestChange = 0;
    for (int distance = 1; distance <= reach && best > 0; ++distance)
        for (const int change : {distance, -distance}) {
            apply(before + QSize(0, change));
            if (form.height() != before.height() + change) continue; // beyond the room or the least size
            if (const int n = cuts(); n < best) {
                best = n;
                bestChange = change;
                if (n == 0) break;
            }
        }
    apply(before + QSize(0, bestChange));
}

void keepWholeRows(QDialog& form) {
    if (form.property("showing").toBool()) return; // the show's fit follows
    const QSize was = form.size();
    const int cuts = gridsCuttingARow(visibleGrids(form));
    const bool settled =
        form.property(kSettledSize).toSize() == was && form.property(kSettledCuts).toInt() == cuts;
    if (cuts == 0 || settled) return;
    showWholeRows(form, resizeShown(form));
    form.setProperty(kSettledSize, form.size());
    form.setProperty(kSettledCuts, gridsCuttingARow(visibleGrids(form)));
    if (form.size() != was) place(form, false);
}

} // namespace fit

void fitGridColumns(QWidget& form) {
    for (QAbstractItemView* v : visibleGrids(form))
        ColumnFit::of(v).fit();
}

void growForGrids(QDialog& form) {
    if (form.property("showing").toBool()) return; // the show's fit follows
    fitGridColumns(form);
    const QSize was = form.size();
    const std::function<void(QSize)> apply = resizeShown(form);
    growWith(form, apply);
    giveGridsTheirLack(form);
    showWholeRows(form, apply);
    if (form.size() != was) place(form, false);
}

int fixGridRows(QTableView& grid, int rows) {
    return (new RowsHeight(grid, rows))->withBar();
}

} // namespace ui
