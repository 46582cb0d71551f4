// Number inputs read as typed; see masked_input.h.
#include "masked_input.h"

#include "conversion.h"
#include "errors.h"
#include "number_text.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <vector>

namespace ui {

namespace {

constexpr const char* kKeptAt = "kelvaroKeptAt";       // places of the characters kept, in typing order
constexpr const char* kKeptChars = "kelvaroKeptChars"; // the characters, in the same order
constexpr const char* kDecimalComma = "kelvaroDecimalComma";

// The character a mask shows its empty places with: what follows its last ';' (a blank by default).
QChar blankOf(const QLineEdit* edit) {
    const QString mask = edit->inputMask();
    const qsizetype semicolon = mask.lastIndexOf(u';');
    return semicolon >= 0 && semicolon + 1 < mask.size() ? mask.at(semicolon + 1) : QChar(u' ');
}

void forget(QLineEdit* edit) {
    if (edit->property(kKeptChars).toString().isEmpty()) return;
    edit->setProperty(kKeptAt, QVariant());
    edit->setProperty(kKeptChars, QVariant());
}

void keep(QLineEdit* edit, int at, QChar c) {
    QVariantList places = edit->property(kKeptAt).toList();
    places << at;
    edit->setProperty(kKeptAt, places);
    edit->setProperty(kKeptChars, edit->property(kKeptChars).toString() + c);
}

class TypedText : public QObject {
public:
    using QObject::QObject;
    static TypedText& instance() {
        static auto* filter = new TypedText;
        return *filter;
    }

    void watch(QLineEdit* edit) {
        if (edit->property("kelvaroTypedText").toBool()) return;
        edit->setProperty("kelvaroTypedText", true);
        edit->installEventFilter(this);
        // Any change but a typed character (deleting, cutting, pasting, a new text) lets go of the kept ones.
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            if (!typing_) forget(edit);
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* edit = qobject_cast<QLineEdit*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        if (!edit || edit->isReadOnly() || typed.size() != 1 || !typed.at(0).isPrint() ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        QChar c = typed.at(0);
        if (edit->property(kDecimalComma).toBool() && (c == u'.' || c == u',')) c = decimalSeparator().at(0);
        const bool masked = !edit->inputMask().isEmpty();
        const QChar put = masked && c == u' ' ? blankOf(edit) : c; // a blank: an empty place

        // Typing over a selection replaces what was shown: the characters kept beside it go with it.
        const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        if (edit->hasSelectedText()) forget(edit);
        typing_ = true;
        edit->insert(QString(put));
        typing_ = false;
        // Taken: the character stands somewhere between where typing began and where the cursor is now
        // (a mask moves the cursor over its separators).
        const QString after = edit->displayText();
        const int cursor = edit->cursorPosition();
        bool taken = false;
        for (int p = start; p < cursor && p < after.size(); ++p)
            taken = taken || after.at(p).toCaseFolded() == put.toCaseFolded();
        // A separator typed where the mask has just put its own (the cursor already stands past it).
        if (!taken && masked && !put.isLetterOrNumber() && put != blankOf(edit) && cursor > 0 &&
            cursor <= after.size())
            taken = after.at(cursor - 1) == put;
        if (!taken) keep(edit, cursor, c);
        return true;
    }

private:
    bool typing_ = false;
};

} // namespace

QString maskedText(const QLineEdit* edit) {
    QString text = edit->inputMask().isEmpty() ? edit->text() : edit->displayText();
    if (!edit->inputMask().isEmpty()) text.replace(blankOf(edit), u' ');
    const QVariantList places = edit->property(kKeptAt).toList();
    const QString chars = edit->property(kKeptChars).toString();
    // The kept characters at their places, the last place first so that the earlier places still hold.
    std::vector<std::pair<int, int>> order; // place, typing order
    for (int i = 0; i < int(places.size()) && i < int(chars.size()); ++i)
        order.emplace_back(places.at(i).toInt(), i);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second > b.second;
    });
    for (const auto& [at, i] : order)
        text.insert(std::clamp<qsizetype>(at, 0, text.size()), chars.at(i));
    return text.trimmed();
}

bool typedPastLastPlace(const QLineEdit* edit) {
    // The places: what a mask shows in full, or the length limit.
    const int places = edit->inputMask().isEmpty() ? edit->maxLength() : int(edit->displayText().size());
    const QVariantList at = edit->property(kKeptAt).toList();
    const QString chars = edit->property(kKeptChars).toString();
    for (int i = 0; i < int(at.size()) && i < int(chars.size()); ++i)
        if (at.at(i).toInt() >= places && !chars.at(i).isSpace()) return true;
    return false;
}

std::optional<long long> typedWholeNumber(const QLineEdit* edit) {
    const QString text = maskedText(edit);
    if (text.isEmpty()) return std::nullopt;
    auto* editor = const_cast<QLineEdit*>(edit);
    bool digits = !typedPastLastPlace(edit);
    for (QChar c : text)
        digits = digits && c >= u'0' && c <= u'9';
    if (!digits) throw ConversionError(QStringLiteral("'%1' nem érvényes egész szám !").arg(text), editor);
    return toInt(text, editor);
}

void keepTypedText(QLineEdit* edit) {
    if (edit) TypedText::instance().watch(edit);
}

void takeDecimalComma(QLineEdit* edit) {
    if (!edit) return;
    edit->setProperty(kDecimalComma, true);
    keepTypedText(edit);
}

} // namespace ui
