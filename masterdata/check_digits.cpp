#include "masterdata/check_digits.h"

#include "ui/masked_input.h"

namespace masterdata {

namespace {

constexpr int kWeights[] = {9, 7, 3, 1};

// The text as the mask shows it: blank-padded to the mask's length. Empty when it is longer, which
// no mask lets through.
QString padded(QStringView masked, int length) {
    if (masked.size() > length) return {};
    QString s = masked.toString();
    s.resize(length, u' ');
    return s;
}

// Nothing typed: the mask's literals alone. An entirely empty text (a field never filled) too.
bool nothingTyped(QStringView masked, QStringView literalsTrimmed) {
    const QStringView t = masked.trimmed();
    return t.isEmpty() || t == literalsTrimmed;
}

bool allBlank(QStringView s) {
    for (QChar c : s)
        if (c != u' ') return false;
    return true;
}

bool checks(QStringView digits, QChar expected) {
    return checkDigit(digits) == expected.digitValue();
}

} // namespace

int checkDigit(QStringView digits) {
    if (!ui::allDigits(digits)) return -1;
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += digits[i].digitValue() * kWeights[i % 4];
    const int r = sum % 10;
    return r == 0 ? 0 : 10 - r;
}

CheckResult checkTaxNumber(QStringView masked) {
    if (nothingTyped(masked, u"- -")) return CheckResult::Blank;
    const QString s = padded(masked, kTaxNumberLength);
    if (s.isEmpty() || s[8] != u'-' || s[10] != u'-') return CheckResult::Invalid;
    const QStringView v(s);
    if (!ui::allDigits(v.mid(0, 8)) || !ui::allDigits(v.mid(9, 1)) || !ui::allDigits(v.mid(11, 2)))
        return CheckResult::Invalid;
    return checks(v.mid(0, 7), v[7]) ? CheckResult::Valid : CheckResult::Invalid;
}

CheckResult checkBankAccount(QStringView masked) {
    if (nothingTyped(masked, u"-        -")) return CheckResult::Blank;
    const QString s = padded(masked, kBankAccountLength);
    if (s.isEmpty() || s[8] != u'-' || s[17] != u'-') return CheckResult::Invalid;
    const QStringView v(s);
    const QStringView a = v.mid(0, 8), b = v.mid(9, 8), c = v.mid(18, 8);
    // Block C is either all digits or all blank; A and B must be full.
    if (!ui::allDigits(a) || !ui::allDigits(b)) return CheckResult::Invalid;
    const bool sixteen = allBlank(c);
    if (!sixteen && !ui::allDigits(c)) return CheckResult::Invalid;

    if (!checks(a.first(7), a[7])) return CheckResult::Invalid;
    if (sixteen) return checks(b.first(7), b[7]) ? CheckResult::Valid : CheckResult::Invalid;
    const QString run = b.toString() + c.first(7).toString();
    return checks(run, c[7]) ? CheckResult::Valid : CheckResult::Invalid;
}

QString storedTaxNumber(QStringView masked) {
    return checkTaxNumber(masked) == CheckResult::Blank ? QString() : masked.toString();
}

QString storedBankAccount(QStringView masked) {
    return checkBankAccount(masked) == CheckResult::Blank ? QString() : masked.toString();
}

} // namespace masterdata
