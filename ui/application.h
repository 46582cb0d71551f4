// The application object: the error boundary of the event loop. No exception leaves an event
// handler, an event filter or a slot; each goes to the application error handler with the
// object whose event was being handled as its sender.
#pragma once

#include <QApplication>

namespace ui {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace ui
