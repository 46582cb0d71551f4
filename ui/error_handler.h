// The application error handler: every error that no form handles itself ends here. Conversion
// errors of the inputs a subsystem registered become plain field messages; every other error is shown
// in the words exceptionText gives it (error_text.h: an engine error as its Hungarian sentence with
// the engine's name, an error of the system in the system's words). A silent Abort shows nothing.
#pragma once

#include "ui/error_text.h"
#include "ui/services.h"

#include <QString>

#include <exception>
#include <span>
#include <utility>

class QObject;

namespace dbase {
class Error;
enum class Stored;
}

namespace ui {

// An input of a form whose conversion errors have a message of their own.
struct FieldMessage {
    const char* form;    // form instance name, "Form31"
    const char* control; // object name of the input, "DBEdit4"
    const char* field;   // "Hardver.GYARTEV"
    const char* message; // "Hibás a gyártás éve adat !!!"
};

// Adds a subsystem's field messages to the table (at start-up, with its forms). An input already in
// the table keeps its first message, so registering twice changes nothing.
void registerFieldMessages(std::span<const FieldMessage> messages);
// The table of field messages, in the order they were registered and are looked up.
std::span<const FieldMessage> fieldMessages();
// The field message of an input, or nullptr: `sender` is the input itself; its form is the
// nearest ancestor that carries a form name of the table.
const FieldMessage* fieldMessageFor(const QObject* sender);

// The text of any error as the user reads it: the same as exceptionText (error_text.h), which
// decides it for every exception; a conversion error's text is its own.
QString errorText(const std::exception& error);

// Shows, as a warning, a unit of work saved, or a pack, an emptying or a restore made, though the
// disk is not yet all it says (the engine's commit notice, dbase::setCommitNotice): it is not
// reported as failed, so nobody makes it a second time; the file or folder is named, and that the
// program finishes it. The box opens once the event that saved is over.
void showCommitNotice(const dbase::Error& warning, dbase::Stored what);
// Its text is commitNoticeText (error_text.h).

// Reports an error raised while `sender` (the object whose event was being handled) worked.
// A conversion error is named by the input that holds the refused text (the error's editor; the
// sender when it names none): its field message is shown, and it keeps the focus with its text
// selected (as soon as the event loop runs again). A mouse press that took the focus from the
// sender to cause the error goes no further, so one refusal gives one message.
void handleError(QObject* sender, std::exception_ptr error);

// Whether the handler is giving the focus back to an input that refused its text: the control that
// loses it now took it only on the way (by the Tab or click the refusal answered), so its exit
// handlers do not run.
bool givingFocusBack();
// Whether the focus is on its way back to `input`, which refused its text (until the event loop gives
// it back): another exit of the same leave would only refuse it again.
bool handingFocusBackTo(const QObject* input);

// Runs f; an exception it raises goes to the handler. Returns false when one did.
template <class F> bool guard(QObject* sender, F&& f) {
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        handleError(sender, std::current_exception());
        return false;
    }
}

// A slot body that keeps its exceptions on this side of Qt:
//   connect(button, &QPushButton::clicked, form, ui::guarded(button, [form] { form->BitBtn1Click(); }));
template <class F> auto guarded(QObject* sender, F f) {
    return [sender, f = std::move(f)](auto&&... args) mutable {
        guard(sender, [&] { f(std::forward<decltype(args)>(args)...); });
    };
}

} // namespace ui
