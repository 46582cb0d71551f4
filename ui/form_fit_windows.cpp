// How the form fit sizes a form's window (see form_fit.h), the rule's entry: the content of a form too
// large for the screen moved into a scroll area under its command bar, and the size a shown form takes
// from its layout, pages and grids. It calls the grids' and the pages' steps, never the other way.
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
        settleGrids(form, apply);
    }
    place(form, form.size() != was);
}

void fitOnShow(QDialog& form) {
    if (form.property("fitsOnShow").toBool()) return;
    form.setProperty("fitsOnShow", true);
    form.installEventFilter(new FitOnShow(form));
}

} // namespace ui
