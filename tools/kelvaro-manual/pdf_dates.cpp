/*
 * Chooses the manual's time, then overwrites the dates inside a finished PDF held in memory. The
 * way to the dates starts at the file's end: the last startxref gives the table's offset, the
 * trailer names the information object, its table entry gives the object's offset, and the date
 * keys are sought only between that offset and its endobj. A mismatch at any of these steps ends
 * in refuse, which throws. All reading is done before the first byte is replaced.
 */
#include "tools/kelvaro-manual/pdf_dates.h"

#include <QList>

#include <string>
#include <utility>

namespace manual {

namespace {

// The last second a PDF date's four-digit year holds: 9999-12-31 23:59:59 UTC.
constexpr qint64 kLastSecond = 253402300799;

// [[noreturn]] lets a function such as changelogDate end on a refusal without returning a value.
[[noreturn]] void refuse(const std::string& why) {
    throw Refusal(why);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool allDigits(QByteArrayView text) {
    for (char c : text)
        if (!isDigit(c)) return false;
    // Empty text is no number, though the loop finds no fault in it.
    return !text.isEmpty();
}

QDateTime fromEpoch(const QByteArray& seconds) {
    // Twelve digits is the length of kLastSecond; longer text is refused before the conversion,
    // even if it only has leading zeros.
    bool ok = allDigits(seconds) && seconds.size() <= 12;
    const qint64 value = ok ? seconds.toLongLong(&ok) : 0;
    if (!ok || value > kLastSecond)
        refuse("SOURCE_DATE_EPOCH is \"" + seconds.toStdString() +
               "\", not a number of seconds since 1970 that a PDF date can hold");
    return QDateTime::fromSecsSinceEpoch(value, Qt::UTC);
}

// The date of the changelog's first entry: its trailer line is
// " -- name <address>  Wed, 16 Dec 2026 23:40:00 +0000".
QDateTime changelogDate(const QByteArray& changelog) {
    for (const QByteArray& line : changelog.split('\n')) {
        // Only the first trailer line counts: its date is returned or refused, and later entries
        // are not tried.
        if (!line.startsWith(" -- ")) continue;
        const qsizetype gap = line.indexOf(">  ");
        const QDateTime date =
            gap < 0
                ? QDateTime()
                : QDateTime::fromString(QString::fromLatin1(line.mid(gap + 3).trimmed()), Qt::RFC2822Date);
        // A line without ">  " comes here too, with the null date.
        if (!date.isValid()) refuse("the changelog's first entry names no date: " + line.toStdString());
        return date.toUTC();
    }
    refuse("the changelog has no entry, so the manual has no date");
}

// A whole number written at `at` (after blanks), and where it ends.
std::pair<qint64, qsizetype> numberAt(const QByteArray& pdf, qsizetype at) {
    while (at < pdf.size() && (pdf[at] == ' ' || pdf[at] == '\r' || pdf[at] == '\n'))
        ++at;
    qsizetype end = at;
    // The cap of 12 digits keeps the value well within qint64; a longer run is cut there and its
    // rest left unread.
    while (end < pdf.size() && end - at < 12 && isDigit(pdf[end]))
        ++end;
    if (end == at) refuse("the PDF's cross-reference data is not as Qt writes it");
    return {pdf.mid(at, end - at).toLongLong(), end};
}

// Where the object `number` starts, as the one cross-reference table at `xref` gives it.
qsizetype objectOffset(const QByteArray& pdf, qsizetype xref, qint64 number) {
    // For a table that opens with "xref" and then "0 8", the + 4 skips the word, first is 0 and
    // count is 8, so objects 0 to 7 are listed.
    const auto [first, afterFirst] = numberAt(pdf, xref + 4);
    const auto [count, afterCount] = numberAt(pdf, afterFirst);
    qsizetype entries = afterCount;
    while (entries < pdf.size() && pdf[entries] == ' ')
        ++entries;
    while (entries < pdf.size() && (pdf[entries] == '\r' || pdf[entries] == '\n'))
        ++entries;
    // Each entry is 20 bytes: ten digits of offset, five of generation, "n" for an object in use.
    const qsizetype entry = entries + 20 * number;
    // The entry's place is computed from the object number alone, so the table must start at
    // object 0. The size test stands before pdf[entry + 17] to keep that read in bounds.
    if (first != 0 || number >= count || entry + 20 > pdf.size() || pdf[entry + 17] != 'n' ||
        !allDigits(pdf.mid(entry, 10)))
        refuse("the PDF's cross-reference table does not list its information dictionary");
    return qsizetype(pdf.mid(entry, 10).toLongLong());
}

// The bytes of the document information dictionary's object: [start, end).
std::pair<qsizetype, qsizetype> infoObject(const QByteArray& pdf) {
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0) refuse("the PDF has no cross-reference table");
    const qsizetype xref = qsizetype(numberAt(pdf, startxref + 9).first);
    const qsizetype trailer = xref < startxref ? pdf.indexOf("trailer", xref) : -1;
    if (!pdf.mid(xref).startsWith("xref") || trailer < 0 || trailer > startxref)
        refuse("the PDF's cross-reference table is not where its end says");
    const QByteArray dictionary = pdf.mid(trailer, startxref - trailer);
    if (dictionary.contains("/ID")) refuse("the PDF names a document ID, which changes with every making");
    if (dictionary.contains("/Prev")) refuse("the PDF was updated after it was written");
    const qsizetype info = dictionary.indexOf("/Info");
    if (info < 0) refuse("the PDF has no document information, so no creation date to fix");
    // "/Info 3 0 R" gives 3; the object found must then open with "3 0 obj".
    const qint64 number = numberAt(dictionary, info + 5).first;
    const qsizetype start = objectOffset(pdf, xref, number);
    const QByteArray head = QByteArray::number(number) + " 0 obj";
    const qsizetype end = pdf.indexOf("endobj", start);
    if (start >= xref || !pdf.mid(start).startsWith(head) || end < 0 || end > xref)
        refuse("the PDF's information dictionary is not where its cross-reference table says");
    return {start, end};
}

// The dates filed under `key` in pdf[start, end): where each date's text starts, and its length.
QList<std::pair<qsizetype, qsizetype>> datesOf(const QByteArray& pdf, qsizetype start, qsizetype end,
                                               const QByteArray& key) {
    QList<std::pair<qsizetype, qsizetype>> dates;
    for (qsizetype at = pdf.indexOf(key, start); at >= 0 && at < end; at = pdf.indexOf(key, at + 1)) {
        qsizetype text = at + key.size();
        while (text < end && pdf[text] == ' ')
            ++text;
        const qsizetype close = text < end && pdf[text] == '(' ? pdf.indexOf(')', text) : -1;
        const QByteArray date = close < 0 ? QByteArray() : pdf.mid(text + 1, close - text - 1);
        // "D:" and fourteen digits, then "Z" or an offset "+HH'mm'".
        const QByteArray zone = date.size() > 16 ? date.mid(16) : QByteArray();
        const bool offset = zone.size() == 7 && (zone[0] == '+' || zone[0] == '-') && zone[3] == '\'' &&
                            zone[6] == '\'' && allDigits(zone.mid(1, 2)) && allDigits(zone.mid(4, 2));
        // mid(2, 14) may hold fewer than 14 digits, but a date of 16 bytes or less has an empty
        // zone and is refused for that.
        if (close < 0 || close > end || !date.startsWith("D:") || !allDigits(date.mid(2, 14)) ||
            (zone != "Z" && !offset))
            refuse("the PDF's " + key.toStdString() + " is not a date of the form Qt writes");
        dates.append({text + 1, date.size()});
    }
    return dates;
}

} // namespace

QDateTime madeAt(const QByteArray& sourceDateEpoch, const QByteArray& changelog) {
    return sourceDateEpoch.isEmpty() ? changelogDate(changelog) : fromEpoch(sourceDateEpoch);
}

void setDocumentDates(QByteArray& pdf, const QDateTime& when) {
    const auto [start, end] = infoObject(pdf);
    const auto created = datesOf(pdf, start, end, "/CreationDate");
    const auto modified = datesOf(pdf, start, end, "/ModDate");
    if (created.size() != 1 || modified.size() > 1)
        refuse("the PDF's document information holds " + std::to_string(created.size()) +
               " creation dates and " + std::to_string(modified.size()) + " modification dates");
    const QByteArray digits = "D:" + when.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    // An invalid `when` formats to nothing, leaving just "D:", and is caught here before pdf is
    // touched.
    if (digits.size() != 16) refuse("the manual's time " + digits.toStdString() + " is no PDF date");
    // The places found stay true through the loop because each text keeps its length: 16 + 1 for
    // "Z" makes 17, 16 + 7 for the offset makes 23, the two lengths datesOf lets through.
    for (const auto& [at, size] : created + modified)
        pdf.replace(at, size, digits + (size == 17 ? QByteArray("Z") : QByteArray("+00'00'")));
}

} // namespace manual
