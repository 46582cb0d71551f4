#include "conversion.h"

#include "errors.h"

#include <QLineEdit>

#include <cmath>

namespace ui {

namespace {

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

QDate toDate(const QString& text, QWidget* editor) {
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy.MM.dd"));
    if (!d.isValid()) throw ConversionError(QStringLiteral("'%1' nem érvényes dátum !").arg(text), editor);
    return d;
}

std::optional<long long> toOptionalInt(const QString& text, QWidget* editor) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    return toInt(text, editor);
}

std::optional<double> toOptionalNumber(const QString& text, QWidget* editor) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    return toNumber(text, editor);
}

bool isBlankDate(const QString& text) {
    for (QChar c : text)
        if (c != u' ' && c != u'.' && c != u'-' && c != u'/') return false;
    return true;
}

} // namespace ui
