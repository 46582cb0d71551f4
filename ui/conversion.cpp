/*
 * Turns the text of inputs into numbers, dates and storable strings, raising ConversionError with
 * the original text or offending character and the editor handed in. The scans check each
 * character before Qt parses, so only the plain forms accepted here get through. The optional
 * variants and the date check let blank text pass before the strict rules apply. The date lookup
 * is shared state, empty until it is set.
 */
#include "conversion.h"

#include "errors.h"

#include "dbase/codepage.h"

#include <QLineEdit>

#include <array>
#include <cmath>
#include <string>
#include <unordered_set>

namespace ui {

namespace {

// The overloads take a const input, but the error carries a plain QWidget pointer, hence the cast;
// the conversion itself only reads the text.
QWidget* editorOf(const QLineEdit* edit) {
    return const_cast<QLineEdit*>(edit);
}

} // namespace

long long toInt(const QString& text, QWidget* editor) {
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
    bool digits = i < t.size();
    for (int j = i; j < t.size(); ++j)
        if (t[j] < u'0' || t[j] > u'9') digits = false;
    // Stays false when the scan found no digits or a stray character, and toLongLong leaves it
    // false on overflow, so one throw covers all three.
    bool ok = false;
    const long long v = digits ? t.toLongLong(&ok) : 0;
    if (!ok) throw ConversionError(QStringLiteral("'%1' nem érvényes egész szám !").arg(text), editor);
    return v;
}

long long toInt(const QLineEdit* edit) {
    return toInt(edit->text(), editorOf(edit));
}

double toNumber(const QString& text, QWidget* editor) {
    QString t = text.trimmed();
    // Comma and point become one sign before counting: "2,25" parses as 2.25, while "1.234,5" has
    // two points and fails.
    t.replace(u',', u'.');
    int i = 0, digits = 0, points = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
    bool ok = true;
    for (; i < t.size(); ++i) {
        if (t[i] >= u'0' && t[i] <= u'9')
            ++digits;
        else if (t[i] == u'.')
            ++points;
        else
            ok = false;
    }
    double v = 0;
    if (ok && digits > 0 && points <= 1)
        v = t.toDouble(&ok);
    else
        ok = false;
    if (!ok || !std::isfinite(v))
        throw ConversionError(QStringLiteral("'%1' nem érvényes szám !").arg(text), editor);
    return v;
}

double toNumber(const QLineEdit* edit) {
    return toNumber(edit->text(), editorOf(edit));
}

// The day a "yyyy.MM.dd" text names (digits in every place), an invalid date otherwise.
QDate parseDateText(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() != 10 || t[4] != u'.' || t[7] != u'.') return {};
    // Checked by hand because toInt accepts a sign: "+202.01.01" has the right length and points
    // but must fail.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (t[i] < u'0' || t[i] > u'9') return {};
    const int y = t.left(4).toInt(), m = t.mid(5, 2).toInt(), d = t.mid(8, 2).toInt();
    // QDate refuses days the calendar lacks, such as 2023.02.30; year 0000 is refused here.
    return y >= 1 ? QDate(y, m, d) : QDate();
}

// Unlike checkDateText, a blank text raises here, since there is no day to return.
QDate toDate(const QString& text, QWidget* editor) {
    const QDate d = parseDateText(text);
    if (!d.isValid()) throw ConversionError(QStringLiteral("'%1' nem érvényes dátum !").arg(text), editor);
    return d;
}

bool isValidDateText(const QString& text) {
    return isBlankDate(text) || parseDateText(text).isValid();
}

void checkDateText(const QString& text, QWidget* editor) {
    if (!isValidDateText(text))
        throw ConversionError(QStringLiteral("'%1' nem érvényes dátum !").arg(text), editor);
}

namespace {
// While null, isDateTextField answers false for every field.
DateTextLookup dateTextLookup = nullptr;

// The characters Windows-1250 holds, as Unicode code points.
const std::unordered_set<char32_t>& storableCharacters() {
    // Built once, on first use. Byte 0 is skipped, and bytes that don't decode to exactly one real
    // character are left out.
    static const std::unordered_set<char32_t> set = [] {
        std::unordered_set<char32_t> s;
        for (int b = 1; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const QString c = QString::fromStdString(dbase::cp1250ToUtf8(std::string_view(&byte, 1)));
            const QList<uint> cp = c.toUcs4();
            if (cp.size() == 1 && cp[0] != 0xFFFD) s.insert(cp[0]);
        }
        return s;
    }();
    return set;
}
} // namespace

void setDateTextLookup(DateTextLookup lookup) {
    dateTextLookup = lookup;
}

bool isDateTextField(std::string_view fileName, std::string_view field) {
    return dateTextLookup && dateTextLookup(fileName, field);
}

QString storableText(const QString& text, QWidget* editor) {
    const QString composed = text.normalized(QString::NormalizationForm_C);
    const auto& storable = storableCharacters();
    // Goes by code points, not QChars, so a surrogate pair is tested and reported as one
    // character.
    for (const uint cp : composed.toUcs4()) {
        if (storable.count(cp)) continue;
        // Control characters are left blank in the message; their code still names them, padded to
        // four digits (0x9 gives U+0009).
        const QString shown = cp < 0x20 || (cp >= 0x7F && cp < 0xA0)
                                  ? QString()
                                  : QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
        throw ConversionError(
            QStringLiteral("A(z) „%1” karakter (U+%2) nem tárolható az adattáblában !!!")
                .arg(shown, QStringLiteral("%1").arg(cp, 4, 16, QLatin1Char('0')).toUpper()),
            editor);
    }
    return composed;
}

std::optional<long long> toOptionalInt(const QString& text, QWidget* editor) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    return toInt(text, editor);
}

std::optional<double> toOptionalNumber(const QString& text, QWidget* editor) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    return toNumber(text, editor);
}

// An empty text passes, as the loop finds nothing to refuse; a single digit makes it a date to be
// parsed.
bool isBlankDate(const QString& text) {
    for (QChar c : text)
        if (c != u' ' && c != u'.' && c != u'-' && c != u'/') return false;
    return true;
}

} // namespace ui
