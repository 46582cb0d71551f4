// The rules of the hardware reports (see characteristics_report.h). Positions are 0-based and a
// separator that is missing stands at -1, so that the same two formulas give every piece: the text
// strictly between two separators, and the rest of the line after one.
#include "devices/characteristics_report.h"

#include "dbase/codepage.h"

#include <QStringDecoder>

#include <array>
#include <string>

namespace devices {

namespace {

constexpr const char* kKindNames[] = {"AIDA64 - CSV", "WinAudit - CSV", "HWiNFO32 - CSV"};
constexpr ReportKind kKinds[] = {ReportKind::Aida64, ReportKind::WinAudit, ReportKind::Hwinfo32};

// The text between the separators at `after` and `before`; empty when the piece would start past its
// end (a missing `before`, or two missing separators).
QString piece(QStringView line, qsizetype after, qsizetype before) {
    const qsizetype start = after + 1;
    const qsizetype count = before - after - 1;
    if (count <= 0) return {};
    return line.mid(start, count).toString();
}

// The rest of the line after the separator at `after` (the whole line when it is missing).
QString rest(QStringView line, qsizetype after) {
    return line.mid(after + 1).toString();
}

bool isBlank(QChar c) {
    return c.unicode() <= u' ';
}

// The length of the text with blanks and control characters removed at both ends.
qsizetype trimmedLength(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return end - begin;
}

// The characters of the 256 Windows-1250 bytes.
const std::array<char16_t, 256>& cp1250Chars() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const std::string utf8 = dbase::cp1250ToUtf8(std::string(1, char(b)));
            t[std::size_t(b)] = QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).at(0).unicode();
        }
        return t;
    }();
    return table;
}

QString decode(QByteArrayView bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.sliced(3));
    if (bytes.startsWith("\xFF\xFE")) return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.sliced(2));
    if (bytes.startsWith("\xFE\xFF")) return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.sliced(2));
    const auto& chars = cp1250Chars();
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char b : bytes)
        *out++ = QChar(chars[static_cast<unsigned char>(b)]);
    return text;
}

} // namespace

QString reportKindName(ReportKind kind) {
    return QString::fromLatin1(kKindNames[int(kind)]);
}

std::optional<ReportKind> reportKindNamed(QStringView name) {
    const QStringView trimmed = name.trimmed();
    for (ReportKind kind : kKinds)
        if (trimmed == QLatin1StringView(kKindNames[int(kind)])) return kind;
    return std::nullopt;
}

QString reportFileFilter() {
    QStringList entries;
    for (ReportKind kind : kKinds)
        entries << reportKindName(kind) + QStringLiteral(" (*.csv)");
    return entries.join(QStringLiteral(";;"));
}

std::optional<ReportKind> reportKindOfFilter(QStringView entry) {
    // "AIDA64 - CSV (*.csv)": the name before the patterns.
    const qsizetype patterns = entry.indexOf(u'(');
    return reportKindNamed(patterns < 0 ? entry : entry.left(patterns));
}

QStringList reportLines(QByteArrayView bytes) {
    QString text = decode(bytes);
    text.replace(QChar(u'\0'), QChar(u' '));
    QStringList lines;
    const QStringView all(text);
    qsizetype start = 0;
    bool ended = false; // the last character read ended a line
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QChar c = all[i];
        if (c != u'\n' && c != u'\r') {
            ended = false;
            continue;
        }
        lines << all.sliced(start, i - start).toString();
        if (c == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n') ++i;
        start = i + 1;
        ended = true;
    }
    if (!ended || lines.isEmpty()) lines << all.sliced(start).toString();
    return lines;
}

ReportEntry aida64Entry(QStringView line) {
    std::array<qsizetype, 5> comma;
    comma.fill(-1);
    std::size_t found = 0;
    for (qsizetype i = 0; i < line.size() && found < comma.size(); ++i)
        if (line[i] == u',') comma[found++] = i;
    return {piece(line, comma[3], comma[4]), rest(line, comma[4])};
}

ReportEntry winAuditEntry(QStringView line) {
    std::array<qsizetype, 5> comma;
    comma.fill(-1);
    std::size_t found = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size() && found < comma.size(); ++i) {
        if (line[i] == u'"')
            quoted = !quoted;
        else if (line[i] == u',' && !quoted)
            comma[found++] = i;
    }
    ReportEntry e;
    e.name = piece(line, comma[2], comma[3]);
    e.value = comma[4] >= 0 ? piece(line, comma[3], comma[4]) : rest(line, comma[3]);
    if (e.value.startsWith(u'"')) e.value.remove(0, 1);
    // The quote is looked for where the trimmed value would end, which is the last character only
    // when the value has no leading blanks; so a blank before the opening quote keeps both quotes.
    const qsizetype end = trimmedLength(e.value);
    if (end > 0 && e.value[end - 1] == u'"') e.value.truncate(end - 1);
    return e;
}

std::optional<ReportEntry> hwinfoEntry(QStringView line) {
    std::array<qsizetype, 4> quote;
    quote.fill(-1);
    std::size_t found = 0;
    for (qsizetype i = 0; i < line.size() && found < quote.size(); ++i)
        if (line[i] == u'"') quote[found++] = i;
    if (found == 0) return std::nullopt;
    ReportEntry e;
    e.name = piece(line, quote[0], quote[1]);
    if (e.name.endsWith(u':')) e.name.chop(1);
    e.value = piece(line, quote[2], quote[3]);
    return e;
}

std::optional<ReportEntry> reportEntry(ReportKind kind, QStringView line) {
    switch (kind) {
    case ReportKind::Aida64:
        return aida64Entry(line);
    case ReportKind::WinAudit:
        return winAuditEntry(line);
    case ReportKind::Hwinfo32:
        return hwinfoEntry(line);
    }
    return std::nullopt;
}

} // namespace devices
