#include "error_handler.h"

#include "error_text.h"
#include "errors.h"
#include "services.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <vector>

namespace ui {

namespace {

std::vector<FieldMessage>& registered() {
    static std::vector<FieldMessage> messages;
    return messages;
}

bool insideForm(const QObject* o, const char* form) {
    const QString name = QString::fromLatin1(form);
    for (const QObject* p = o->parent(); p; p = p->parent())
        if (p->objectName() == name) return true;
    return false;
}

// A mouse press that took the focus from an input which then refused its text goes no further:
// the button under it is not clicked, the grid row not changed, so the user reads the input's
// message alone and not a second one from what the press would have done. The press is delivered
// right after the focus change it caused (after the message, when the message box waits), and its
// release, when the button is still held, after it; the filter lets go of both, and at the latest
// when the event loop runs again.
class DropPress : public QObject {
public:
    static void install() {
        auto* filter = new DropPress;
        qApp->installEventFilter(filter);
        QTimer::singleShot(0, filter, [filter] { filter->finish(); });
    }

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (pressDropped_) return false;
            pressDropped_ = true;
            // Released while the message was shown: nothing more to drop.
            if (QGuiApplication::mouseButtons() == Qt::NoButton) finish();
            return true;
        case QEvent::MouseButtonRelease:
            if (!pressDropped_) return false;
            finish();
            return true;
        default:
            return false;
        }
    }

private:
    void finish() {
        qApp->removeEventFilter(this);
        deleteLater();
    }

    bool pressDropped_ = false;
};

// Whether the error arose while `sender` lost the focus to a mouse press: the widget that takes the
// focus is already the application's focus widget while the sender's exit runs.
bool leftByPress(const QObject* sender) {
    const QWidget* taking = QApplication::focusWidget();
    return qobject_cast<const QWidget*>(sender) && taking && taking != sender &&
           QGuiApplication::mouseButtons() != Qt::NoButton;
}

// The input keeps the focus, its text selected, so the user can correct it. Done once the event
// at hand is over: the error usually arises while the input is losing the focus, and that has
// to finish first.
bool& givingBack() {
    static bool back = false;
    return back;
}

// The input the focus is on its way back to, until it has it.
QPointer<QWidget>& handingBack() {
    static QPointer<QWidget> input;
    return input;
}

void keepFocus(QWidget* input) {
    if (!input) return;
    handingBack() = input;
    QTimer::singleShot(0, input, [input] {
        if (handingBack() == input) handingBack() = nullptr;
        if (!input->isVisible()) return;
        givingBack() = true;
        input->setFocus(Qt::OtherFocusReason);
        givingBack() = false;
        if (auto* edit = qobject_cast<QLineEdit*>(input))
            edit->selectAll();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(input))
            spin->selectAll();
    });
}

} // namespace

bool givingFocusBack() {
    return givingBack();
}

bool handingFocusBackTo(const QObject* input) {
    return input && handingBack() == input;
}

void registerFieldMessages(std::span<const FieldMessage> messages) {
    std::vector<FieldMessage>& table = registered();
    for (const FieldMessage& m : messages)
        if (std::none_of(table.begin(), table.end(), [&](const FieldMessage& t) {
                return std::strcmp(t.form, m.form) == 0 && std::strcmp(t.control, m.control) == 0;
            }))
            table.push_back(m);
}

std::span<const FieldMessage> fieldMessages() {
    return registered();
}

const FieldMessage* fieldMessageFor(const QObject* sender) {
    if (!sender) return nullptr;
    const QString name = sender->objectName();
    for (const FieldMessage& m : registered())
        if (name == QLatin1String(m.control) && insideForm(sender, m.form)) return &m;
    return nullptr;
}

QString errorText(const std::exception& error) {
    return exceptionText(error);
}

void showCommitNotice(const dbase::Error& warning, dbase::Stored what) {
    // Shown once the event that saved is over: the form that saved may still hold its tables' locks,
    // which another copy waits on while the box is open.
    QTimer::singleShot(0, qApp, [text = commitNoticeText(warning, what)] {
        services().message(text, applicationTitle(), Button::Ok, Icon::Warning);
    });
}

void handleError(QObject* sender, std::exception_ptr error) {
    if (!error) return;
    try {
        std::rethrow_exception(error);
    } catch (const Abort&) {
        // A cancelled operation ends silently.
    } catch (const ConversionError& e) {
        // The input that holds the refused text gives the message and takes the focus, whichever
        // input was being left (an exit that reads several inputs) or button pressed (a post). The
        // sender stands in only when the error names no input.
        QWidget* input = e.editor();
        if (!input && (qobject_cast<QLineEdit*>(sender) || qobject_cast<QAbstractSpinBox*>(sender)))
            input = static_cast<QWidget*>(sender);
        const FieldMessage* m = fieldMessageFor(e.editor() ? e.editor() : sender);
        const bool pressed = leftByPress(sender);
        if (m)
            services().message(QString::fromUtf8(m->message), QStringLiteral("Hiba történt:"), Button::Ok);
        else
            services().message(e.text(), applicationTitle(), Button::Ok);
        if (pressed) DropPress::install();
        keepFocus(input);
    } catch (const std::exception& e) {
        services().message(exceptionText(e), applicationTitle(), Button::Ok);
    } catch (...) {
        services().message(QStringLiteral("Ismeretlen hiba !"), applicationTitle(), Button::Ok);
    }
}

} // namespace ui
