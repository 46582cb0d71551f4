#include "digits_only.h"

#include "enter_to_next.h"
#include "focus_chain.h"
#include "masked_input.h"
#include "services.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

namespace ui {

namespace {

void refuse() {
    services().message(digitsOnlyMessage(), QStringLiteral("Figyelem:"), Button::Ok);
}

// Text inserted other than by a typed key (the context menu's paste, drag and drop) is refused
// whole unless it is all digits.
class DigitsValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override { return allDigits(input) ? Acceptable : Invalid; }
};

class DigitsOnlyKeys : public QObject {
public:
    using QObject::QObject;
    static DigitsOnlyKeys& instance() {
        static auto* filter = new DigitsOnlyKeys;
        return *filter;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit) return false;
        if (isEnterKey(key)) {
            focusNextTabStop(edit);
            return false; // the field still gets its Enter
        }
        if (!isCharacter(key)) return false;
        const QString text = key->text();
        if (key->key() == Qt::Key_Backspace ||
            (!text.isEmpty() && allDigits(text) && !(key->modifiers() & Qt::ControlModifier)))
            return false;
        refuse();
        return true; // the character never reaches the field
    }

private:
    // Keys that type a character, control characters (Ctrl+letter) included; moving, deleting
    // and the dialog keys (Tab, Escape) type none.
    static bool isCharacter(const QKeyEvent* key) {
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
        case Qt::Key_Delete:
            return false;
        default:
            break;
        }
        if (key->key() == Qt::Key_Backspace) return true;
        const auto mods = key->modifiers();
        if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
            // Ctrl with a letter or one of @ [ \ ] ^ _ gives a control character.
            const int k = key->key();
            return (k >= Qt::Key_At && k <= Qt::Key_Underscore);
        }
        if (mods & (Qt::AltModifier | Qt::MetaModifier)) return false;
        const QString t = key->text();
        return !t.isEmpty();
    }
};

} // namespace

QString digitsOnlyMessage() {
    return QStringLiteral("Hibás a karakter (csak numerikus karakter adható meg) !!!");
}

void digitsOnly(QLineEdit* edit) {
    if (!edit) return;
    // Its own Enter handling replaces the plain Enter-to-next, which would move on a second time.
    edit->removeEventFilter(&EnterToNext::instance());
    edit->setProperty("kelvaroEnterToNext", false);
    edit->setProperty("kelvaroDigitsOnly", true);
    edit->installEventFilter(&DigitsOnlyKeys::instance());
    edit->setValidator(new DigitsValidator(edit));
    // The message waits until the field has finished undoing the refused change.
    QObject::connect(
        edit, &QLineEdit::inputRejected, edit, [] { refuse(); }, Qt::QueuedConnection);
}

} // namespace ui
