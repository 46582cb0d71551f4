#include "application.h"

#include "error_handler.h"

namespace ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Caught at the innermost delivery, so the Qt code around it never unwinds.
        handleError(receiver, std::current_exception());
        return true;
    }
}

} // namespace ui
