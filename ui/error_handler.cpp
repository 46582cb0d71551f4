#include "error_handler.h"

#include "errors.h"
#include "services.h"

#include "dbase/error.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QObject>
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

// The input keeps the focus, its text selected, so the user can correct it. Done once the event
// at hand is over: the error usually arises while the input is losing the focus, and that has
// to finish first.
void keepFocus(QWidget* input) {
    if (!input) return;
    QTimer::singleShot(0, input, [input] {
        if (!input->isVisible()) return;
        input->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(input))
            edit->selectAll();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(input))
            spin->selectAll();
    });
}

} // namespace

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

void handleError(QObject* sender, std::exception_ptr error) {
    if (!error) return;
    try {
        std::rethrow_exception(error);
    } catch (const Abort&) {
        // A cancelled operation ends silently.
    } catch (const ConversionError& e) {
        // The sender is the input whose exit raised it.
        if (const FieldMessage* m = fieldMessageFor(sender))
            services().message(QString::fromUtf8(m->message), QStringLiteral("Hiba történt:"), Button::Ok);
        else
            services().message(e.text(), applicationTitle(), Button::Ok);
        QWidget* input = e.editor();
        if (!input && (qobject_cast<QLineEdit*>(sender) || qobject_cast<QAbstractSpinBox*>(sender)))
            input = static_cast<QWidget*>(sender);
        keepFocus(input);
    } catch (const dbase::Error& e) {
        services().message(QString::fromUtf8(e.what()), applicationTitle(), Button::Ok);
    } catch (const std::exception& e) {
        services().message(QString::fromUtf8(e.what()), applicationTitle(), Button::Ok);
    } catch (...) {
        services().message(QStringLiteral("Ismeretlen hiba !"), applicationTitle(), Button::Ok);
    }
}

} // namespace ui
