// How the form fit treats a form's grids (see form_fit.h): every column fitted to its title and
// values (and again when the rows are read anew, the grid gets a new model or is resized with its
// window), the long text columns given the room the screen leaves, a grid that lacks width given it by
// its columns' room that cuts nothing, its titles down to what tells them apart and its text columns
// down to their middle values, the window grown only as far as its grids use the growth, and grids
// that show whole rows.
#include "column_titles.h"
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
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

namespace ui {

using namespace fit;

namespace {

// A column is as wide as its values up to this width; a longer value is cut. A long text column
// (values wider than this) may take what the screen gives beyond it.
constexpr int kColumnValueLimit = 320;
// A long text column whose middle value cannot show whole on the screen gives a grid that lacks room
// down to this many digits' width and its middle value up to the second width.
constexpr int kGivingDigits = 12;
constexpr int kTypicalValueLimit = kColumnValueLimit / 2;

// Keeps a grid's columns fitted to their content while its form shows: at the show, whenever its
// rows are read anew and whenever the grid is resized with its window. A column the user dragged to
// another width keeps it; a width the field or the form declared is only where the fit starts.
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
        watchDrags(titles);
        if (titles->count() != columns_) {
            columns_ = titles->count();
            dragged_.clear();
        }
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
        followWidths();
    }

    // Where the grid's columns are wider than its cells, they give the width it lacks, in steps, each
    // step only when the ones before it cannot give enough: first the room that cuts nothing (beyond a
    // column's values and its whole title), then the titles down to their readable part (their first
    // letters and "…"; a number column so gives down to its widest value), then the text columns down
    // to their middle value and no further than their values read apart. In the first two steps the
    // widest give first, down to one width, and the pixels left over go back first to the columns they
    // make whole; in the last a pixel fewer values need goes before one more of them need. A grid that
    // lacks more than all the steps give keeps its columns whole and scrolls sideways.
    // The same at every size the window takes: at the show, after rows read anew, after a resize.
    // True when a column's width changed.
    bool giveLack() {
        QHeaderView* titles = titlesOf(view_);
        if (!titles || !view_->model() || columns_ != titles->count()) return false;
        if (view_->model()->rowCount(view_->rootIndex()) == 0) return false; // its titles are all it shows
        const int cells = cellsWidth();
        if (cells <= 0) return false;
        int fixed = 0; // the columns not fitted here keep their widths
        const std::vector<Share> shares = sharesOf(titles, cells, fixed);
        std::vector<int> widths;
        int want = fixed;
        for (const Share& c : shares) {
            widths.push_back(c.want);
            want += c.want;
        }
        int lack = want - cells;
        const int least = titles->minimumSectionSize(); // the header's own least width
        for (int Share::*floor : {&Share::whole, &Share::readable, &Share::middle}) {
            if (lack <= 0) break;
            const bool values = floor == &Share::middle; // the step that cuts values
            std::vector<int> floors;
            int gives = 0;
            for (std::size_t k = 0; k < shares.size(); ++k) {
                int f = std::min(widths[k], std::max(least, shares[k].*floor));
                if (values && shares[k].text) f = readApartWidth(view_, shares[k].column, f, widths[k]);
                floors.push_back(f);
                gives += widths[k] - floors.back();
            }
            if (lack <= gives) {
                widths =
                    values ? cutLeastNeeded(widths, floors, shares, lack) : cutWidest(widths, floors, lack);
                lack = 0;
            } else {
                widths = floors;
                lack -= gives;
            }
        }
        if (lack > 0) { // beyond what they give: whole, and the grid scrolls
            widths.clear();
            for (const Share& c : shares)
                widths.push_back(c.want);
        }
        bool changed = false;
        for (std::size_t k = 0; k < shares.size(); ++k)
            changed = resize(titles, shares[k].column, widths[k]) || changed;
        if (changed) followWidths();
        return changed;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A view makes a selection model, its child, for every model it is given; the child is not yet
        // made when it is added, so any child added has the model looked at once the event loop runs.
        if (watched == view_ && event->type() == QEvent::ChildAdded && !checkQueued_) {
            checkQueued_ = true;
            QMetaObject::invokeMethod(
                this, [this] { modelChanged(); }, Qt::QueuedConnection);
        }
        // The grid resized with its window: its columns follow once the window has its new size.
        if (watched == view_ && event->type() == QEvent::Resize && shown()) queueRefit();
        return false;
    }

private:
    explicit ColumnFit(QAbstractItemView* v) : QObject(v), view_(v) { v->installEventFilter(this); }

    // Follows the sections resized on the grid's titles once it is fitted: a width the grid declares
    // for its fields (kDeclaringWidths) has the columns fitted again, any other is the user's.
    void watchDrags(QHeaderView* titles) {
        if (titles == titles_) return;
        if (titles_) disconnect(dragConnection_);
        titles_ = titles;
        dragged_.clear();
        dragConnection_ = connect(titles, &QHeaderView::sectionResized, this, [this](int section, int, int) {
            if (fitting_) return;
            if (!view_->property(kDeclaringWidths).toBool())
                dragged_.insert(section);
            else
                queueRefit();
        });
    }

    // The columns fitted again once the event loop runs (once for any number of asks).
    void queueRefit() {
        if (refitQueued_) return;
        refitQueued_ = true;
        QMetaObject::invokeMethod(
            this, [this] { resized(); }, Qt::QueuedConnection);
    }

    // Whether the column is fitted here: shown, not stretched or sized by the view itself, and not
    // dragged to another width by the user.
    bool fitted(QHeaderView* titles, int i) const {
        if (titles->isSectionHidden(i) || titles->sectionSize(i) == 0) return false;
        const QHeaderView::ResizeMode mode = titles->sectionResizeMode(i);
        if (mode == QHeaderView::Stretch || mode == QHeaderView::ResizeToContents) return false;
        return !dragged_.contains(i);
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

    // The width a column's title is drawn whole in, and the least it stays readable in: its first
    // letters and "…", as many as tell it apart from every other title of the grid, at least a few, or
    // the words it shares with another title shortened and its own end (column_titles.h; a title no
    // longer than that whole).
    std::pair<int, int> titleWidths(QHeaderView* titles, int i) const {
        if (titles->isHidden()) return {0, 0};
        QAbstractItemModel* model = view_->model();
        const QString title = model->headerData(i, Qt::Horizontal).toString();
        // Measured as the title is drawn, bold over the current cell's column: to the fraction of a
        // pixel, rounded up.
        const QFontMetricsF fm(titleFont(*titles, i));
        auto width = [&fm](const QString& text) { return int(std::ceil(fm.horizontalAdvance(text))); };
        const int margins = titleMargins(*titles, i);
        const int whole = width(title) + margins;
        const ReadableTitle readable = readableTitle(*titles, i, title);
        if (readable.text == title) return {whole, whole};
        // A title cut with "…" keeps a letter only where it and the "…" are narrower than the room, as
        // the style cuts it: a cut form of a whole number of pixels takes a pixel more.
        const int cut = readable.shortened ? width(readable.text)
                                           : int(std::floor(fm.horizontalAdvance(readable.text))) + 1;
        return {whole, std::min(whole, cut + margins)};
    }

    // A column's part in the grid's width: what it takes as fitted, and the least it takes at each
    // step of the giving: with its values and its title whole, with its values whole and its title
    // readable, with its middle value whole and its title readable (a text column's; a number's is
    // the one before).
    struct Share {
        int column;
        int want;
        int whole;
        int readable;
        int middle;
        bool text = false;
        std::vector<int> needs = {}; // the widths of its values that are not blank, narrowest first
    };

    // The shares of the fitted columns, in the order they stand; `fixed` is given the width of the
    // others. A long text column takes, of the cells' width, what the other columns leave it, at least
    // the value limit (as it was fitted) and its middle value where that fits beside the others'
    // middle values, and gives down to its middle value; where its middle value cannot show whole, it
    // gives down to part of it.
    std::vector<Share> sharesOf(QHeaderView* titles, int cells, int& fixed) const {
        const int digits = digitsWidth(view_, titles);
        std::vector<Share> shares;
        struct Long {
            std::size_t share;
            int values;
            int middle;
        };
        std::vector<Long> longColumns;
        for (int visual = 0; visual < titles->count(); ++visual) {
            const int i = titles->logicalIndex(visual);
            if (titles->isSectionHidden(i) || titles->sectionSize(i) == 0) continue;
            if (!fitted(titles, i)) {
                fixed += titles->sectionSize(i);
                continue;
            }
            const auto [titleWhole, titleReadable] = titleWidths(titles, i);
            const int values = valuesWidth(view_, i);
            const bool text = isText(i);
            std::vector<int> needs = text ? neededWidths(view_, i) : std::vector<int>();
            const int typical = needs.empty() ? 0 : needs[needs.size() / 2]; // the middle value
            const int middle = text ? std::max(digits, typical) : values;
            if (values > kColumnValueLimit) {
                // Until it is worked out below: as fitted, giving down to part of its middle value.
                const int part = std::max({digits, leastGivingWidth(), std::min(middle, kTypicalValueLimit)});
                const int width = titles->sectionSize(i);
                longColumns.push_back({shares.size(), values, middle});
                shares.push_back({i, width, width, width, std::min(width, part), true, std::move(needs)});
                continue;
            }
            const int want = std::max(leastColumnWidth(view_, titles, i), std::max(digits, values));
            const int whole = std::max(values, titleWhole);
            const int readable = std::max(values, titleReadable);
            shares.push_back({i, want, whole, readable, std::min(readable, std::max(middle, titleReadable)),
                              text, std::move(needs)});
        }
        auto beside = [&](std::size_t k, int Share::*part) {
            int width = fixed;
            for (std::size_t j = 0; j < shares.size(); ++j)
                if (j != k) width += shares[j].*part;
            return width;
        };
        for (const auto& [k, values, middle] : longColumns) {
            Share& c = shares[k];
            const int least = leastColumnWidth(view_, titles, c.column);
            const int left = cells - beside(k, &Share::want);
            if (middle <= cells - beside(k, &Share::middle)) {
                c.want = std::max(least, std::min(values, std::max({middle, kColumnValueLimit, left})));
                c.middle = std::max(least, middle);
            } else {
                c.want = std::max(least, std::min(values, std::max(kColumnValueLimit, left)));
                c.middle = std::min(c.middle, c.want);
            }
            c.whole = c.readable = c.want;
        }
        return shares;
    }

    // `widths` cut by `amount` in all: the widest first, down to one width, none below its floor; the
    // pixels the level leaves over go back first to the columns they make whole again.
    static std::vector<int> cutWidest(const std::vector<int>& widths, const std::vector<int>& floors,
                                      int amount) {
        auto given = [&](int level) {
            int total = 0;
            for (std::size_t k = 0; k < widths.size(); ++k)
                total += std::max(0, widths[k] - std::max(level, floors[k]));
            return total;
        };
        int level = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
        while (level > 0 && given(level) < amount)
            --level;
        int over = given(level) - amount;
        std::vector<int> out;
        for (std::size_t k = 0; k < widths.size(); ++k)
            out.push_back(std::min(widths[k], std::max(level, floors[k])));
        std::vector<std::size_t> order(widths.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return widths[a] - out[a] < widths[b] - out[b];
        });
        for (std::size_t k : order) {
            const int back = std::min(over, widths[k] - out[k]);
            out[k] += back;
            over -= back;
        }
        return out;
    }

    // `widths` cut by `amount` in all, a pixel at a time, none below its floor: each time the pixel the
    // fewest values need (those as wide as the column or wider), of two such the wider column's. So a
    // column that one long value widens gives down to its next widest values before values that many
    // rows show are cut.
    static std::vector<int> cutLeastNeeded(std::vector<int> widths, const std::vector<int>& floors,
                                           const std::vector<Share>& shares, int amount) {
        auto needing = [&](std::size_t k) {
            const std::vector<int>& needs = shares[k].needs;
            return needs.end() - std::lower_bound(needs.begin(), needs.end(), widths[k]);
        };
        for (; amount > 0; --amount) {
            std::size_t best = widths.size();
            for (std::size_t k = 0; k < widths.size(); ++k) {
                if (widths[k] <= floors[k]) continue;
                if (best == widths.size() || needing(k) < needing(best) ||
                    (needing(k) == needing(best) && widths[k] > widths[best]))
                    best = k;
            }
            if (best == widths.size()) break;
            --widths[best];
        }
        return widths;
    }

    // The scroll bars follow the columns' widths now, not when the view's delayed layout runs: a bar
    // left from wider widths (a hidden grid's fields declared as its rows were read) would take the
    // room of a row the whole rows were counted without.
    void followWidths() { view_->doItemsLayout(); }

    // The narrowest a long text column is cut to for a grid's lack.
    int leastGivingWidth() const {
        return view_->fontMetrics().horizontalAdvance(QString(kGivingDigits, QLatin1Char('0')));
    }

    // True when the column's width changed.
    bool resize(QHeaderView* titles, int i, int width) {
        const int was = titles->sectionSize(i);
        if (was != width) {
            fitting_ = true;
            view_->setProperty(kFittingWidths, true);
            titles->resizeSection(i, width);
            view_->setProperty(kFittingWidths, false);
            fitting_ = false;
        }
        return titles->sectionSize(i) != was;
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

    // The grid resized, or a width declared for its fields: the same rule at its width.
    void resized() {
        refitQueued_ = false;
        if (!shown() || view_->window()->property("showing").toBool()) return;
        fit();
        giveLack();
    }

    // Refits when the grid's rows are read anew; a new model starts from its own widths.
    void follow() {
        QAbstractItemModel* model = view_->model();
        if (model == model_) return;
        for (const QMetaObject::Connection& c : connections_)
            disconnect(c);
        connections_.clear();
        columns_ = -1;
        dragged_.clear();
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
    int columns_ = -1;  // the sections the grid had when last fitted
    QSet<int> dragged_; // the sections the user dragged to a width of their own
    QPointer<QHeaderView> titles_;
    QMetaObject::Connection dragConnection_;
    bool fitting_ = false;
    bool checkQueued_ = false;
    bool refitQueued_ = false;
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

// Gives the grids of `form` the width they lack from their columns; true when a width changed.
bool giveGridsTheirLack(QWidget& form) {
    bool changed = false;
    for (QAbstractItemView* v : visibleGrids(form))
        changed = ColumnFit::of(v).giveLack() || changed;
    return changed;
}

} // namespace

namespace fit {

// The grids given the width they lack, then whole rows. A window made taller for whole rows may take
// a grid's vertical scroll bar away, leaving its columns more width: they are given the width again,
// and the rows made whole again where that changed a column.
void settleGrids(QDialog& form, const std::function<void(QSize)>& apply) {
    giveGridsTheirLack(form);
    showWholeRows(form, apply);
    if (giveGridsTheirLack(form)) showWholeRows(form, apply);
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
    settleGrids(form, apply);
    if (form.size() != was) place(form, false);
}

int fixGridRows(QTableView& grid, int rows) {
    return (new RowsHeight(grid, rows))->withBar();
}

} // namespace ui
