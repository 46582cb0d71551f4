// Number inputs read as typed; see masked_input.h.
#include "masked_input.h"

#include "conversion.h"
#include "errors.h"
#include "number_text.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace ui {

namespace {

constexpr const char* kPlaces = "kelvaroNumberPlaces";
constexpr const char* kWhole = "kelvaroWholeNumber";
constexpr const char* kRefusal = "kelvaroRefusalMessage";
constexpr int kNoLimit = 32767; // QLineEdit's own default length limit

// The character a mask shows its empty places with: what follows its last ';' (a blank by default).
QChar blankOf(const QLineEdit* edit) {
    // "000;_" gives '_'; a mask without a semicolon, or ending in one, gives a blank.
    const QString mask = edit->inputMask();
    const qsizetype semicolon = mask.lastIndexOf(u';');
    return semicolon >= 0 && semicolon + 1 < mask.size() ? mask.at(semicolon + 1) : QChar(u' ');
}

// The digit places of a mask of digits only ("99999999", "000;_", "99;1; "); 0 for any other mask.
int digitPlaces(const QString& mask) {
    const qsizetype semicolon = mask.indexOf(u';');
    const QString places = semicolon < 0 ? mask : mask.left(semicolon);
    for (QChar c : places)
        if (c != u'9' && c != u'0') return 0;
    return int(places.size());
}

// A point or comma typed into an amount shows as the program's decimal comma.
class DecimalComma : public QObject {
public:
    using QObject::QObject;
    // One filter serves every amount input. Installing it again on the same input only moves it in
    // the filter order, so a key is not handled twice.
    static DecimalComma& instance() {
        static auto* filter = new DecimalComma;
        return *filter;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* edit = qobject_cast<QLineEdit*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys with Ctrl, Alt or Meta pass through, so shortcuts on these keys keep working.
        if (!edit || edit->isReadOnly() || (key->text() != u"." && key->text() != u",") ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        // insert() replaces the selection as typing would; returning true keeps the typed
        // character itself out.
        edit->insert(decimalSeparator());
        return true;
    }
};

// Shows what is typed: the mask and the length limit go, the places stay with the input.
void showTyped(QLineEdit* edit, int places, bool whole) {
    // Read while the mask is still there, as maskedText() needs it to tell the empty places.
    const QString text = edit->inputMask().isEmpty() ? edit->text() : maskedText(edit);
    if (!edit->inputMask().isEmpty()) {
        edit->setInputMask(QString());
        edit->setText(text);
    }
    edit->setMaxLength(kNoLimit);
    edit->setProperty(kPlaces, places);
    edit->setProperty(kWhole, whole);
}

} // namespace

bool allDigits(QStringView text) {
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

void wholeNumberInput(QLineEdit* edit, int places) {
    if (edit) showTyped(edit, places, true);
}

void keepTypedText(QLineEdit* edit) {
    if (!edit) return;
    if (numberPlaces(edit) > 0) return; // already one
    // A mask counts before a length limit: without a mask, a limit of 8 gives 8 places. An input
    // with neither, or with a mask of other characters, gives 0 and is left alone.
    const int places = edit->inputMask().isEmpty() ? (edit->maxLength() < kNoLimit ? edit->maxLength() : 0)
                                                   : digitPlaces(edit->inputMask());
    if (places > 0) wholeNumberInput(edit, places);
}

void decimalInput(QLineEdit* edit, int places) {
    if (!edit) return;
    showTyped(edit, places, false);
    edit->installEventFilter(&DecimalComma::instance());
}

void takeDecimalComma(QLineEdit* edit) {
    if (!edit) return;
    // The limit is read before showTyped() lifts it. A limit of 11 gives 11 places; a second call
    // finds the default limit and takes the 11 remembered with the input.
    decimalInput(edit, edit->maxLength() < kNoLimit ? edit->maxLength() : numberPlaces(edit));
}

int numberPlaces(const QLineEdit* edit) {
    return edit ? edit->property(kPlaces).toInt() : 0;
}

bool isWholeNumberInput(const QLineEdit* edit) {
    return edit && numberPlaces(edit) > 0 && edit->property(kWhole).toBool();
}

void setRefusalMessage(QLineEdit* edit, const QString& message) {
    if (edit) edit->setProperty(kRefusal, message);
}

QString maskedText(const QLineEdit* edit) {
    if (edit->inputMask().isEmpty()) return edit->text().trimmed();
    // displayText() keeps the empty places that text() leaves out: under "000;_" a 1 and a 5 with
    // a gap between them show as "1_5" and are returned as "1 5", not "15".
    QString text = edit->displayText();
    text.replace(blankOf(edit), u' ');
    return text.trimmed();
}

bool typedPastLastPlace(const QLineEdit* edit) {
    const int places = numberPlaces(edit);
    return places > 0 && maskedText(edit).size() > places;
}

// Zero places means no limit on the length. Empty text passes too, so typedWholeNumber() sorts it
// out beforehand.
bool acceptsWholeNumber(const QLineEdit* edit, const QString& text) {
    const QString t = text.trimmed();
    const int places = numberPlaces(edit);
    return allDigits(t) && (places == 0 || t.size() <= places);
}

std::optional<long long> typedWholeNumber(const QLineEdit* edit) {
    const QString text = maskedText(edit);
    if (text.isEmpty()) return std::nullopt;
    auto* editor = const_cast<QLineEdit*>(edit);
    // With two places "07" goes on to toInt(), "1 5" is refused for its blank and "123" for its
    // length.
    if (!acceptsWholeNumber(edit, text)) {
        const QString own = edit->property(kRefusal).toString();
        throw ConversionError(
            own.isEmpty() ? QStringLiteral("'%1' nem érvényes egész szám !").arg(text) : own, editor);
    }
    return toInt(text, editor);
}

} // namespace ui
