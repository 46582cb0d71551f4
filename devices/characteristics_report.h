// The hardware reports the characteristics import reads: the CSV files that three hardware
// information tools write about a computer. Pure functions, no table and no widget: the bytes of a
// file become lines, and each line becomes a name–value entry (or nothing) by the rule of the
// report's kind. The kind is what the user chose in the open dialog, never guessed from the content,
// so a file read under the wrong kind is parsed by that kind's rule.
//
// Separators are found by one scan over the whole line as it was read (leading blanks included);
// pieces are the text between two separators, a separator that is missing counting as "before the
// line", so a piece whose start is past its end is empty. Nothing is trimmed unless a rule says so.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace devices {

enum class ReportKind { Aida64, WinAudit, Hwinfo32 };

// The kind's entry of the open dialog and of the kind field: "AIDA64 - CSV", "WinAudit - CSV",
// "HWiNFO32 - CSV".
QString reportKindName(ReportKind kind);
// The kind a name of reportKindName stands for, blanks around it allowed; nullopt for any other text.
std::optional<ReportKind> reportKindNamed(QStringView name);
// The open dialog's filter: the three kinds in order, each over "*.csv".
QString reportFileFilter();
// The kind of a filter entry the open dialog closed with ("WinAudit - CSV (*.csv)"); nullopt for
// an entry that is not one of the three.
std::optional<ReportKind> reportKindOfFilter(QStringView entry);

// The lines of a report file. Windows-1250, unless the bytes start with a UTF-8 byte-order mark
// (dropped, UTF-8; invalid sequences become U+FFFD) or a UTF-16 one (either byte order). LF, CR LF
// and a lone CR end a line; a last line without an ending counts, an ending at the very end starts
// no further line, and an empty file is one empty line. NUL characters are read as blanks.
QStringList reportLines(QByteArrayView bytes);

struct ReportEntry {
    QString name;  // CARA
    QString value; // CARB
    friend bool operator==(const ReportEntry&, const ReportEntry&) = default;
};

// AIDA64: the first five commas, quotes not regarded; the name is the text between the fourth and the
// fifth, the value the rest of the line after the fifth. Fewer than five commas: no name, the whole
// line as the value. Every line is an entry.
ReportEntry aida64Entry(QStringView line);
// WinAudit: the first five commas outside quotes (a quote opens, the next one closes, so a doubled
// quote closes and reopens). The name is the fourth field with its quotes; the value the fifth field,
// or everything after the fourth comma when there is no fifth, less one leading quote and one quote
// at the end of its trimmed length. Every line is an entry.
ReportEntry winAuditEntry(QStringView line);
// HWiNFO32: the first four quotes; the name is the text between the first two less one trailing
// ":", the value the text between the third and the fourth. A line without a quote is no entry.
std::optional<ReportEntry> hwinfoEntry(QStringView line);
// The entry of a line by its kind's rule; nullopt when the kind skips the line.
std::optional<ReportEntry> reportEntry(ReportKind kind, QStringView line);

} // namespace devices
