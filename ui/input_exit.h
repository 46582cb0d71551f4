// Leaving an input runs its exit work (a check, a completion, writing it into the record) when the
// focus really leaves it for another control: not when its window loses activation or a popup list
// opens for a moment, and not when the input held the focus only for a moment while the error
// handler handed it back to an input that refused its text (the Tab or click the refusal answered
// took it there on the way). Nor does a second exit of the same leave run once the first refused
// (a completion that writes the record, then the input's own binding): the user reads one message.
// Every exit of the program asks the one question here, so an exit hook, a bound input and a form's
// own filter behave alike.
#pragma once

#include <functional>

class QEvent;
class QObject;
class QWidget;

namespace ui {

// Whether `event`, delivered to `input`, is the focus leaving it for good.
bool leavesInput(const QObject* input, const QEvent* event);

// Runs `exit` whenever the focus leaves `input` for good (the watcher is the input's child).
void onExit(QWidget* input, std::function<void()> exit);
// The same with the exit's errors reported against the input (ui::guard); nothing without an input.
void onExitGuarded(QWidget* input, std::function<void()> exit);

} // namespace ui
