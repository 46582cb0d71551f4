/*
 * An event filter on the whole application catches the first matching Show event, and a zero timer
 * puts off the driver until an event loop runs again.
 */
#include "modal_driver.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace testsupport {

ModalDriver::ModalDriver(QString objectName, Driver driver)
    : name_(std::move(objectName)), driver_(std::move(driver)) {
    qApp->installEventFilter(this);
}

ModalDriver::~ModalDriver() {
    if (qApp) qApp->removeEventFilter(this);
}

bool ModalDriver::eventFilter(QObject* watched, QEvent* event) {
    if (!armed_ || event->type() != QEvent::Show || watched->objectName() != name_) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !w->isWindow()) return false;
    // Disarmed before the timer is queued, so showing the window again cannot start a second run.
    armed_ = false;
    // Becomes null if the window is deleted before the timer fires or by the driver itself.
    QPointer<QWidget> window = w;
    QTimer::singleShot(0, this, [this, window] {
        if (!window) return;
        activate(window);
        ++runs_;
        driver_(window);
        if (window && window->isVisible()) {
            // reject() ends a dialog's exec() with Rejected.
            if (auto* d = qobject_cast<QDialog*>(window.data()))
                d->reject();
            else
                window->close();
        }
    });
    return false;
}

bool activate(QWidget* window) {
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

} // namespace testsupport
