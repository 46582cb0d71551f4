#include "focus_chain.h"

#include <QWidget>

namespace ui {

namespace {

bool takesTabFocus(const QWidget* w) {
    return w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

} // namespace

QWidget* nextTabStop(QWidget* from) {
    if (!from) return nullptr;
    QWidget* window = from->window();
    // A control inside a compound one (the line edit of a combo box) stands for its owner.
    QWidget* start = from;
    while (start->focusProxy())
        start = start->focusProxy();
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if (w->window() != window) continue;
        if (w->focusProxy()) continue; // reached through its proxy
        if (!takesTabFocus(w) || !w->isVisibleTo(window)) continue;
        if (w == from || w->isAncestorOf(start)) continue;
        return w;
    }
    return nullptr;
}

bool focusNextTabStop(QWidget* from) {
    QWidget* next = nextTabStop(from);
    if (!next) return false;
    next->setFocus(Qt::TabFocusReason);
    return true;
}

} // namespace ui
