/*
 * Splits hints into tooltip and status tip, and shows the status tips of the application's widgets
 * in one label. Tip events and setText() both end in show(), which remembers the window a text
 * came from so that hiding that window clears it.
 */
#include "hints.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QStatusTipEvent>
#include <QWidget>

namespace ui {

QString shortHint(const QString& hint) {
    // The first bar splits: "Save|Write|now" gives "Save" and "Write|now".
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
    show(text, nullptr);
}

void HintPanel::show(const QString& text, QWidget* from) {
    // Set before the early return: the same text coming from another window must now leave with
    // that one.
    hintWindow_ = text.isEmpty() ? nullptr : from;
    if (!panel_ || panel_->text() == text) return;
    panel_->setText(text);
    emit textChanged(text);
}

bool HintPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide) {
        if (hintWindow_ && watched == hintWindow_.data()) show(QString(), nullptr);
        return false;
    }
    // Status tips travel up to their window only; taking them here serves every window, so the
    // hints of a modal dialog's controls reach the main window's panel too.
    if (event->type() != QEvent::StatusTip) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    show(static_cast<QStatusTipEvent*>(event)->tip(), widget ? widget->window() : nullptr);
    // Ends the delivery, so a QMainWindow does not also put the tip on its own status bar.
    return true;
}

} // namespace ui
