// When an input's exit runs (see input_exit.h).
#include "input_exit.h"

#include "error_handler.h"

#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

namespace ui {

namespace {

class ExitWatcher : public QObject {
public:
    ExitWatcher(QWidget* input, std::function<void()> exit) : QObject(input), exit_(std::move(exit)) {
        input->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Runs before the input handles its own focus loss; the false returned below lets that
        // handling follow.
        if (leavesInput(watched, event)) exit_();
        return false;
    }

private:
    std::function<void()> exit_;
};

} // namespace

bool leavesInput(const QObject* input, const QEvent* event) {
    if (!event || event->type() != QEvent::FocusOut) return false;
    // The cast holds only because the type was checked above.
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !givingFocusBack() &&
           !handingFocusBackTo(input);
}

void onExit(QWidget* input, std::function<void()> exit) {
    if (input) new ExitWatcher(input, std::move(exit));
}

void onExitGuarded(QWidget* input, std::function<void()> exit) {
    if (!input) return;
    // The plain pointer is enough: the watcher that keeps this function is the input's child and
    // is destroyed with it, so the exit cannot run for a deleted input.
    onExit(input, [input, exit = std::move(exit)] { guard(input, exit); });
}

} // namespace ui
