#include "hints.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QStatusTipEvent>
#include <QWidget>

namespace ui {

QString shortHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.left(bar);
}

QString longHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void setHint(QWidget* control, const QString& hint) {
    control->setToolTip(shortHint(hint));
    control->setStatusTip(longHint(hint));
}

void setHint(QAction* action, const QString& hint) {
    action->setToolTip(shortHint(hint));
    action->setStatusTip(longHint(hint));
}

HintPanel::HintPanel(QLabel* panel, QObject* parent) : QObject(parent), panel_(panel) {
    qApp->installEventFilter(this);
}

HintPanel::~HintPanel() {
    if (qApp) qApp->removeEventFilter(this);
}

QString HintPanel::text() const {
    return panel_ ? panel_->text() : QString();
}

void HintPanel::setText(const QString& text) {
    if (!panel_ || panel_->text() == text) return;
    panel_->setText(text);
    emit textChanged(text);
}

bool HintPanel::eventFilter(QObject*, QEvent* event) {
    // Status tips travel up to their window only; taking them here serves every window, so the
    // hints of a modal dialog's controls reach the main window's panel too.
    if (event->type() != QEvent::StatusTip) return false;
    setText(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
}

} // namespace ui
