// How the form fit sizes and places a form's window (see form_fit.h): the room the screen gives, the
// content of a form too large for it moved into a scroll area under its command bar, the size a shown
// form takes from its layout, pages and grids, and its place over the main window.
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

// The window frame assumed while a window has none yet (title bar and borders).
const QMargins kAssumedFrame(4, 30, 4, 4);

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

namespace fit {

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

QSize screenRoom(const QWidget& window) {
    QScreen* screen = window.parentWidget() ? window.parentWidget()->screen() : window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    QMargins frame = window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
    if (frame.isNull() && !(window.windowFlags() & Qt::FramelessWindowHint)) frame = kAssumedFrame;
    const QSize avail = screen->availableGeometry().size();
    return {avail.width() - frame.left() - frame.right(), avail.height() - frame.top() - frame.bottom()};
}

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
    if (auto* box = qobject_cast<QBoxLayout*>(l); box && box->direction() == QBoxLayout::TopToBottom &&
                                                  box->count() > 1 && isCommandBar(box->itemAt(0)))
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
    form.resize(std::max(rest.width() + scrollBar, barNeed.width()),
                barNeed.height() + rest.height() + scrollBar);
    form.setProperty("scrolledContent", true);
    return true;
}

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

void fitOnShow(QDialog& form) {
    if (form.property("fitsOnShow").toBool()) return;
    form.setProperty("fitsOnShow", true);
    form.installEventFilter(new FitOnShow(form));
}

} // namespace ui
