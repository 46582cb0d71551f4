#include "focus_chain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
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
    // Marked as a keyboard move, as Tab marks it, so the style draws the focus frame where it lands.
    next->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    next->setFocus(Qt::TabFocusReason);
    return true;
}

bool isEditableInput(const QWidget* w) {
    if (!w || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) return false;
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return !e->isReadOnly();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) return !p->isReadOnly();
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return !t->isReadOnly();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return !c->lineEdit() || !c->lineEdit()->isReadOnly();
    return true;
}

bool focusFirstEditable(const QList<QWidget*>& inputs) {
    for (QWidget* w : inputs) {
        if (!isEditableInput(w)) continue;
        w->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

} // namespace ui
