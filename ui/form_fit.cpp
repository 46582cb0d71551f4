#include "form_fit.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace ui {

namespace {

// A column is widened to its values up to this width; a longer value is cut as before.
constexpr int kColumnValueLimit = 320;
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

// The smallest size the form's content takes.
QSize contentNeed(const QWidget& form) {
    const QLayout* l = form.layout();
    if (!l) return form.minimumSize();
    return l->sizeConstraint() == QLayout::SetFixedSize ? l->totalSizeHint() : l->totalMinimumSize();
}

// What the form's grids lack of the width their columns take and the height of a few rows.
QSize gridShortfall(QWidget& form) {
    QSize lack(0, 0);
    for (QAbstractItemView* v : visibleGrids(form)) {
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
        lack = lack.expandedTo(QSize(width - v->width(), height - v->height()));
    }
    return lack.expandedTo(QSize(0, 0));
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
        QCoreApplication::sendEvent(watched, event);
        delivering_ = false;
        fitShownForm(*static_cast<QDialog*>(watched));
        return true;
    }

private:
    bool delivering_ = false;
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

void widenGridColumns(QWidget& form) {
    for (QAbstractItemView* v : visibleGrids(form)) {
        QHeaderView* titles = titlesOf(v);
        for (int i = 0; i < titles->count(); ++i) {
            if (titles->isSectionHidden(i) || titles->sectionSize(i) == 0) continue;
            const QHeaderView::ResizeMode mode = titles->sectionResizeMode(i);
            if (mode == QHeaderView::Stretch || mode == QHeaderView::ResizeToContents) continue;
            int want = titles->isHidden() ? 0 : titles->sectionSizeHint(i);
            want = std::max(want, std::min(kColumnValueLimit, v->sizeHintForColumn(i)));
            if (titles->sectionSize(i) < want) titles->resizeSection(i, want);
        }
    }
}

bool scrollWhenTooLarge(QDialog& form, QSize room) {
    if (form.property("scrolledContent").toBool()) return false;
    const QSize need = contentNeed(form);
    if (need.width() <= room.width() && need.height() <= room.height()) return false;

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ScrolledContent"));
    std::vector<std::pair<QWidget*, bool>> children;
    for (QObject* o : form.children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
            children.emplace_back(w, !w->isHidden());
    if (QLayout* l = form.layout()) {
        content->setLayout(l); // taken from the form with what it lays out
        // The content keeps at least its own size and grows with the window (its grids take the room).
        if (l->sizeConstraint() == QLayout::SetFixedSize) {
            l->setSizeConstraint(QLayout::SetNoConstraint);
            content->setMinimumSize(need);
            content->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
    } else
        content->setFixedSize(need);
    for (auto [w, shown] : children) {
        w->setParent(content);
        w->setVisible(shown);
    }

    form.setMinimumSize(0, 0);
    form.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* area = new QScrollArea(&form);
    area->setObjectName(QStringLiteral("ScrollBox"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    auto* outer = new QVBoxLayout(&form);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);
    const int bar = form.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &form);
    form.resize(need.width() + bar, need.height() + bar);
    form.setProperty("scrolledContent", true);
    return true;
}

void fitShownForm(QDialog& form) {
    const QSize room = screenRoom(form);
    widenGridColumns(form);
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
    const QSize was = form.size();
    const QSize need = contentNeed(form).boundedTo(room);
    QSize size = was.expandedTo(need);
    if (form.layout()) size = size.expandedTo(form.sizeHint());
    auto apply = [&](QSize s) {
        s = s.boundedTo(room);
        if (!isFixed(form) || grids) {
            form.setMinimumSize(need);
            form.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            form.resize(s);
        } else {
            form.setFixedSize(s);
        }
        if (QLayout* l = form.layout()) l->activate();
    };
    apply(size);
    // Grids that lack room get it, as far as the window's growth reaches them.
    for (int pass = 0; pass < 2 && grids; ++pass) {
        const QSize lack = gridShortfall(form);
        if (lack.isNull()) break;
        const QSize before = form.size();
        const std::vector<QSize> gridsBefore = sizesOf(visibleGrids(form));
        apply(before + lack);
        if (sizesOf(visibleGrids(form)) == gridsBefore) {
            apply(before);
            break;
        }
    }
    place(form, form.size() != was);
}

void fitOnShow(QDialog& form) {
    if (form.property("fitsOnShow").toBool()) return;
    form.setProperty("fitsOnShow", true);
    form.installEventFilter(new FitOnShow(form));
}

} // namespace ui
