#include "masked_input.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace ui {

namespace {

// The character a mask shows its empty places with: what follows its last ';' (a blank by default).
QChar blankOf(const QLineEdit* edit) {
    const QString mask = edit->inputMask();
    const qsizetype semicolon = mask.lastIndexOf(u';');
    return semicolon >= 0 && semicolon + 1 < mask.size() ? mask.at(semicolon + 1) : QChar(u' ');
}

class TypedBlanks : public QObject {
public:
    using QObject::QObject;
    static TypedBlanks& instance() {
        static auto* filter = new TypedBlanks;
        return *filter;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* edit = qobject_cast<QLineEdit*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (!edit || edit->isReadOnly() || edit->inputMask().isEmpty() || key->text() != QStringLiteral(" "))
            return false;
        const QChar blank = blankOf(edit);
        if (blank == u' ') return false; // the mask takes the blank itself
        edit->insert(QString(blank));
        return true;
    }
};

} // namespace

QString maskedText(const QLineEdit* edit) {
    QString text = edit->inputMask().isEmpty() ? edit->text() : edit->displayText();
    if (!edit->inputMask().isEmpty()) text.replace(blankOf(edit), u' ');
    return text.trimmed();
}

void keepTypedBlanks(QLineEdit* edit) {
    if (edit) edit->installEventFilter(&TypedBlanks::instance());
}

} // namespace ui
