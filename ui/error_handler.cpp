#include "error_handler.h"

#include "errors.h"
#include "services.h"

#include "dbase/error.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace ui {

namespace {

constexpr FieldMessage kFieldMessages[] = {
    {"Form31", "DBEdit4", "Hardver.GYARTEV", "Hibás a gyártás éve adat !!!"},
    {"Form31", "DBEdit7", "Hardver.BAR", "Hibás a beszerzési ár adat !!!"},
    {"Form31", "DBEdit10", "Hardver.TERVEL", "Hibás a tervezett élettartam adat !!!"},
    {"Form31", "DBEdit13", "Hardver.SZERT", "Hibás a számviteli érték adat !!!"},
    {"Form34", "DBEdit3", "Hardver_elem.GYARTEV", "Hibás a gyártás éve adat !!!"},
    {"Form41", "DBEdit7", "Szoftver.LICSZ", "Hibás a licencek száma adat !!!"},
    {"Form41", "DBEdit10", "Szoftver.BAR", "Hibás a beszerzési ár adat !!!"},
    {"Form41", "DBEdit13", "Szoftver.TERVEL", "Hibás a tervezett élettartam adat !!!"},
    {"Form41", "DBEdit16", "Szoftver.SZERT", "Hibás a számviteli érték adat !!!"},
};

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

std::span<const FieldMessage> fieldMessages() {
    return kFieldMessages;
}

const FieldMessage* fieldMessageFor(const QObject* sender) {
    if (!sender) return nullptr;
    const QString name = sender->objectName();
    for (const FieldMessage& m : kFieldMessages)
        if (name == QLatin1String(m.control) && insideForm(sender, m.form)) return &m;
    return nullptr;
}

QString applicationTitle() {
    return QStringLiteral("Kelvaro");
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
