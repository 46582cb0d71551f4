// Drives a modal window from a test: when a window with the given object name is shown, the
// driver runs (from the window's own event loop) and the window is closed afterwards if the
// driver left it open. Lets a test run code that shows a form with exec() and returns only when
// the form is closed.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace testsupport {

class ModalDriver : public QObject {
public:
    using Driver = std::function<void(QWidget*)>;
    // Handles the next showing of the window only.
    ModalDriver(QString objectName, Driver driver);
    ~ModalDriver() override;

    // How often the driver ran.
    int runs() const { return runs_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString name_;
    Driver driver_;
    int runs_ = 0;
    bool armed_ = true;
};

// Activates a window and waits until the platform says it is active (offscreen too), so focus
// changes inside it behave as for a user.
bool activate(QWidget* window);

} // namespace testsupport
