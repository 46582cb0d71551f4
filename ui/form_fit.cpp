#include "form_fit.h"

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
#include <QTabWidget>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <vector>

namespace ui {

namespace {

// A column is as wide as its values up to this width; a longer value is cut. A long text column
// (values wider than this) may take what the screen gives beyond it.
constexpr int kColumnValueLimit = 320;
// A column is never narrower than this many digits (with the cell's margins).
constexpr int kColumnMinDigits = 4;
// A text column cut for a grid that lacks room keeps at least this many digits' width.
constexpr int kGivingDigits = 12;
// The rows whose values a column is fitted to: from the first the grid shows, at most this many.
constexpr int kFittedRows = 60;
// The rows a grid shows at least when it holds that many.
constexpr int kGridRows = 8;
// The window frame assumed while a window has none yet (title bar and borders).
const QMargins kAssumedFrame(4, 30, 4, 4);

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
    QAbstractItemModel* model = v->model();
    const QModelIndex root = v->rootIndex();
    const int rows = model->rowCount(root);
    int first = 0;
    if (auto* t = qobject_cast<QTableView*>(v)) first = std::max(0, t->rowAt(0));
    first = std::max(0, std::min(first, rows - kFittedRows));
    int widest = 0;
    for (int r = first; r < std::min(rows, first + kFittedRows); ++r)
        widest = std::max(widest, v->sizeHintForIndex(model->index(r, column, root)).width());
    if (auto* t = qobject_cast<QTableView*>(v); t && t->showGrid()) ++widest;
    return widest;
}

// The width a column takes short of its values: its title, at least a few digits.
int leastColumnWidth(QAbstractItemView* v, QHeaderView* titles, int column) {
    const int margin = v->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
    const int least = v->fontMetrics().horizontalAdvance(QString(kColumnMinDigits, QLatin1Char('0'))) + 2 * margin;
    return std::max(least, titles->isHidden() ? 0 : titles->sectionSizeHint(column));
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

void keepWholeRows(QDialog& form);
void giveGridsTheirLack(QWidget& form);
void growForShownPage(QDialog& form);
QSize shownPagesHint(QDialog& form);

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
    // more than its long text columns can give, they give it: the widest are cut first, down to one
    // width, none below its title or a dozen digits. The grid then shows every column without
    // scrolling sideways.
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
            const int floor = std::max(leastColumnWidth(view_, titles, i), leastGivingWidth());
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
            QMetaObject::invokeMethod(this, [this] { modelChanged(); }, Qt::QueuedConnection);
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

// Whether a layout item holds a button and nothing that scrolls or pages: a row of commands.
bool isCommandBar(QLayoutItem* item) {
    bool button = false;
    for (QWidget* laidOut : widgetsOf(item)) {
        QList<QWidget*> widgets = laidOut->findChildren<QWidget*>();
        widgets.prepend(laidOut);
        for (QWidget* w : widgets) {
            if (qobject_cast<QAbstractScrollArea*>(w) || qobject_cast<QTabWidget*>(w)) return false;
            if (qobject_cast<QPushButton*>(w) && !w->isHidden()) button = true;
        }
    }
    return button;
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

// The least height of a tab page whose content scrolls, in lines of its font.
constexpr int kLeastPageLines = 8;

// The scroll area of a tab page: it asks for its content's size, and for at least its content's
// width beside its vertical scroll bar, so the page scrolls down, never sideways.
class PageScroller : public QScrollArea {
public:
    explicit PageScroller(QWidget* page) : QScrollArea(page) {
        setObjectName(QStringLiteral("PageScrollBox"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        viewport()->setAutoFillBackground(false); // the page's own background shows
    }
    QSize sizeHint() const override {
        return widget() ? widget()->sizeHint() + QSize(bar(), 0) : QScrollArea::sizeHint();
    }
    QSize minimumSizeHint() const override {
        if (!widget()) return QScrollArea::minimumSizeHint();
        const QSize least = widget()->minimumSizeHint().expandedTo(widget()->minimumSize());
        return {least.width() + bar(), std::min(least.height(), leastHeight())};
    }
    int leastHeight() const { return kLeastPageLines * fontMetrics().height(); }

private:
    int bar() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this); }
};

// The tab widgets of the form that no other tab widget or scroll area holds.
std::vector<QTabWidget*> outerTabs(QWidget& form) {
    std::vector<QTabWidget*> out;
    for (QTabWidget* tabs : form.findChildren<QTabWidget*>()) {
        bool inner = false;
        for (QWidget* p = tabs->parentWidget(); p && p != &form; p = p->parentWidget())
            inner = inner || qobject_cast<QTabWidget*>(p) || qobject_cast<QAbstractScrollArea*>(p);
        if (!inner && tabs->isVisibleTo(&form)) out.push_back(tabs);
    }
    return out;
}

// Where the form's content is taller than `room` for its tab pages, and would fit with pages that
// scroll, puts each page's content in a scroll area of its own on the page: the tabs stay in view
// and the window is sized by the page that shows. True when it did.
bool scrollPages(QDialog& form, QSize room) {
    const std::vector<QTabWidget*> tabs = outerTabs(form);
    const QSize need = form.layout() ? form.layout()->totalMinimumSize() : form.minimumSize();
    int spared = 0; // the height the pages give up when they scroll
    for (QTabWidget* t : tabs) {
        int tallest = 0;
        for (int i = 0; i < t->count(); ++i)
            if (QLayout* l = t->widget(i)->layout()) tallest = std::max(tallest, layoutNeed(*l).height());
        spared += std::max(0, tallest - kLeastPageLines * t->fontMetrics().height());
    }
    if (need.width() > room.width() || need.height() - spared > room.height()) return false;
    for (QTabWidget* t : tabs)
        for (int i = 0; i < t->count(); ++i) {
            QWidget* page = t->widget(i);
            if (!page->layout()) continue;
            auto* content = new QWidget;
            content->setObjectName(QStringLiteral("PageContent"));
            moveContent(*page, *content, {});
            content->setAutoFillBackground(false);
            auto* area = new PageScroller(page);
            area->setWidget(content);
            auto* box = new QVBoxLayout(page);
            box->setContentsMargins(0, 0, 0, 0);
            box->addWidget(area);
            page->updateGeometry();
        }
    // The tabs and what holds them ask anew for their pages' sizes (a hidden page does not tell them).
    for (QTabWidget* t : tabs)
        for (QWidget* w = t; w && w != &form; w = w->parentWidget()) {
            w->updateGeometry();
            if (QLayout* l = w->parentWidget() ? w->parentWidget()->layout() : nullptr) l->invalidate();
        }
    return !tabs.empty();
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

class FitOnShow : public QObject {
public:
    explicit FitOnShow(QDialog& form) : QObject(&form) {}
    // The show is delivered first, the whole way (the other filters, the layout, the form's own show
    // handler, which may fill its grids or set a size of its own), then the form is fitted; the event
    // is not delivered a second time.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || watched != parent() || delivering_) return false;
        delivering_ = true;
        watched->setProperty("showing", true);
        QCoreApplication::sendEvent(watched, event);
        watched->setProperty("showing", false);
        delivering_ = false;
        auto& form = *static_cast<QDialog*>(watched);
        fitShownForm(form);
        followPages(form);
        return true;
    }

private:
    // A page that shows (its tab chosen) has the window grow for it and for its grids.
    void followPages(QDialog& form) {
        for (QTabWidget* tabs : form.findChildren<QTabWidget*>())
            if (!followed_.contains(tabs)) {
                followed_ << tabs;
                connect(tabs, &QTabWidget::currentChanged, this, [&form] {
                    if (form.isVisible()) growForShownPage(form);
                });
            }
    }

    bool delivering_ = false;
    QList<QPointer<QTabWidget>> followed_;
};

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

void fitGridColumns(QWidget& form) {
    for (QAbstractItemView* v : visibleGrids(form))
        ColumnFit::of(v).fit();
}

namespace {

void giveGridsTheirLack(QWidget& form) {
    for (QAbstractItemView* v : visibleGrids(form))
        ColumnFit::of(v).giveLack();
}

} // namespace

bool scrollWhenTooLarge(QDialog& form, QSize room) {
    if (form.property("scrolledContent").toBool()) return false;
    QSize need = contentNeed(form);
    if (need.width() <= room.width() && need.height() <= room.height()) return false;
    // Tab pages too tall for the room scroll on their pages, under their tabs; the form then fits.
    if (scrollPages(form, room)) {
        // The form is sized by the page that shows: a layout of a fixed size takes its pages' wishes
        // for its least size.
        if (QLayout* l = form.layout(); l && l->sizeConstraint() == QLayout::SetFixedSize) {
            l->setSizeConstraint(QLayout::SetMinimumSize);
            form.setMinimumSize(0, 0);
            form.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        if (QLayout* l = form.layout()) l->activate();
        form.setProperty("scrolledContent", true);
        need = contentNeed(form);
        if (need.width() <= room.width() && need.height() <= room.height()) {
            form.resize(shownPagesHint(form).expandedTo(need).boundedTo(room));
            return true;
        }
        form.setProperty("scrolledContent", false);
    }

    // A command bar at the top of the form stays in view above the content that scrolls.
    QLayout* l = form.layout();
    QLayoutItem* bar = nullptr;
    if (auto* box = qobject_cast<QBoxLayout*>(l);
        box && box->direction() == QBoxLayout::TopToBottom && box->count() > 1 && isCommandBar(box->itemAt(0)))
        bar = box->takeAt(0);
    std::vector<QWidget*> barWidgets = bar ? widgetsOf(bar) : std::vector<QWidget*>();
    const QSize restNeed = l ? layoutNeed(*l) : need;
    QSize barNeed(0, 0);
    if (bar) {
        barNeed = bar->minimumSize();
        if (QLayout* barLayout = bar->layout()) barNeed = barLayout->totalMinimumSize();
    }

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ScrolledContent"));
    moveContent(form, *content, barWidgets);
    if (l) {
        // The content keeps at least its own size and grows with the window (its grids take the room).
        if (l->sizeConstraint() == QLayout::SetFixedSize) {
            l->setSizeConstraint(QLayout::SetNoConstraint);
            content->setMinimumSize(restNeed);
            content->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
    } else
        content->setFixedSize(need);

    form.setMinimumSize(0, 0);
    form.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* area = new QScrollArea(&form);
    area->setObjectName(QStringLiteral("ScrollBox"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    auto* outer = new QVBoxLayout(&form);
    if (bar) {
        // The bar keeps the margins it had around it; the scrolled content its own.
        const QMargins m = l ? l->contentsMargins() : QMargins();
        outer->setContentsMargins(m.left(), m.top(), m.right(), 0);
        outer->setSpacing(0);
        if (QWidget* w = bar->widget()) {
            outer->addWidget(w);
            delete bar;
        } else {
            outer->addItem(bar);
        }
        if (l) l->setContentsMargins(0, l->spacing() >= 0 ? l->spacing() : m.top(), 0, m.bottom());
    } else {
        outer->setContentsMargins(0, 0, 0, 0);
    }
    outer->addWidget(area, 1);
    const int scrollBar = form.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &form);
    const QSize rest = content->minimumSizeHint().expandedTo(content->minimumSize());
    // The area keeps room for the content beside its vertical scroll bar, so it never scrolls sideways
    // for the bar's sake.
    area->setMinimumWidth(std::min(room.width(), rest.width() + scrollBar));
    form.resize(std::max(rest.width() + scrollBar, barNeed.width()), barNeed.height() + rest.height() + scrollBar);
    form.setProperty("scrolledContent", true);
    return true;
}

namespace {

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
                wantH = std::max(wantH, (lacks[i].height() * grown.height() + got.height() - 1) / got.height());
        }
        apply(before + QSize(wantW, wantH));
        if (form.size() == before) return;
    }
}

// The height of a grid's rows (its first row's), 0 without rows.
int rowHeightOf(QAbstractItemView* v) {
    const QModelIndex first = v->model()->index(0, 0, v->rootIndex());
    if (!first.isValid()) return 0;
    if (auto* t = qobject_cast<QTableView*>(v)) return t->rowHeight(0);
    return v->visualRect(first).height();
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

// Makes the form's grids show whole rows: of the heights within two rows of the present one, the
// window takes the one at which the fewest grids cut a row at their bottom, the nearest of those (a
// window with one grid, or grids that share its height in step, ends with none cut).
// The number of the grids that cut a row at their bottom.
int gridsCuttingARow(const std::vector<QAbstractItemView*>& grids) {
    int n = 0;
    for (QAbstractItemView* v : grids)
        n += cutRow(v) != 0 ? 1 : 0;
    return n;
}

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

// The size the form's layout asks for with the pages its tabs show: a hidden page's wish (a grid's
// room) waits until the page shows; every page's least size still counts (the form's need).
QSize shownPagesHint(QDialog& form) {
    QSize hint = form.sizeHint();
    for (QTabWidget* tabs : form.findChildren<QTabWidget*>()) {
        const QWidget* shown = tabs->currentWidget();
        if (!tabs->isVisibleTo(&form) || !shown) continue;
        QSize largest = shown->sizeHint();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i)) largest = largest.expandedTo(tabs->widget(i)->sizeHint());
        hint -= largest - largest.boundedTo(shown->sizeHint().expandedTo(shown->minimumSizeHint()));
    }
    return hint;
}

} // namespace

void fitShownForm(QDialog& form) {
    const QSize room = screenRoom(form);
    fitGridColumns(form);
    const bool grids = !visibleGrids(form).empty();
    if (form.layout() && form.layout()->sizeConstraint() == QLayout::SetFixedSize) {
        if (!grids) {
            place(form, false);
            return; // its layout keeps it at its content's size
        }
        // A grid takes the room the user gives the window.
        form.layout()->setSizeConstraint(QLayout::SetMinimumSize);
        form.layout()->activate();
    }
    // A form with a grid, or not fixed and with a memo, a picture or another view that scrolls, can be
    // made larger; any other keeps its size.
    bool scrolling = false;
    for (QAbstractScrollArea* a : form.findChildren<QAbstractScrollArea*>())
        scrolling = scrolling || a->isVisibleTo(&form);
    const bool resizable = grids || (scrolling && !isFixed(form));
    const QSize was = form.size();
    const QSize need = contentNeed(form).boundedTo(room);
    QSize size = was.expandedTo(need);
    if (form.layout()) size = size.expandedTo(shownPagesHint(form));
    auto apply = [&](QSize s) {
        s = s.boundedTo(room);
        if (resizable) {
            form.setMinimumSize(need);
            form.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            form.resize(s);
        } else {
            form.setFixedSize(s);
        }
        if (QLayout* l = form.layout()) l->activate();
    };
    apply(size);
    if (grids) {
        growWith(form, apply);
        giveGridsTheirLack(form);
        showWholeRows(form, apply);
    }
    place(form, form.size() != was);
}

namespace {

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

// Where the last search for whole rows after a reading of rows ended with some grid still cutting a
// row: the window's size and how many cut one. Rows read again at that size, with as many grids
// cutting a row, would only repeat the search (each step a resize of the shown window).
constexpr const char* kSettledSize = "kelvaroRowsSettledSize";
constexpr const char* kSettledCuts = "kelvaroRowsSettledCuts";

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

} // namespace

namespace {

// Grows a shown form for the page its tabs show now and for that page's grids.
void growForShownPage(QDialog& form) {
    if (form.property("showing").toBool()) return; // the show's fit follows
    const QSize was = form.size();
    const QSize hint = shownPagesHint(form);
    if (hint.width() > was.width() || hint.height() > was.height()) resizeShown(form)(was.expandedTo(hint));
    growForGrids(form);
    if (form.size() != was) place(form, false);
}

} // namespace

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

namespace {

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

int fixGridRows(QTableView& grid, int rows) {
    return (new RowsHeight(grid, rows))->withBar();
}

void fitOnShow(QDialog& form) {
    if (form.property("fitsOnShow").toBool()) return;
    form.setProperty("fitsOnShow", true);
    form.installEventFilter(new FitOnShow(form));
}

} // namespace ui
