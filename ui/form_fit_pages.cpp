// How the form fit treats tab pages (see form_fit.h): pages too tall for the screen scroll under their
// tabs, each in a scroll area of its own; the window is sized by the page that shows and grows when a
// taller page is chosen.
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

namespace ui::fit {

namespace {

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

} // namespace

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

// Grows a shown form for the page its tabs show now and for that page's grids.
void growForShownPage(QDialog& form) {
    if (form.property("showing").toBool()) return; // the show's fit follows
    const QSize was = form.size();
    const QSize hint = shownPagesHint(form);
    if (hint.width() > was.width() || hint.height() > was.height()) resizeShown(form)(was.expandedTo(hint));
    growForGrids(form);
    if (form.size() != was) place(form, false);
}

} // namespace ui::fit
