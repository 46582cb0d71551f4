/*
 * Turns field values into the text a report prints, and stored bytes into pictures. The field's
 * type picks the path: memos go through the rich text reader, numbers through the shared number
 * format, and the remaining printable types use the text the table gives. The reader makes one
 * pass over the string with a position, a stack of skip flags for the open groups, and a buffer of
 * encoded bytes that must be decoded before other text is appended. Blank numbers and absent
 * records come back as empty text.
 */
#include "format.h"

#include "dbase/codepage.h"
#include "dbase/table.h"
#include "ui/conversion.h"
#include "ui/number_text.h"
#include "ui/value_text.h"

#include <QBuffer>
#include <QImageReader>

#include <cmath>
#include <set>
#include <vector>

namespace ui::report {

QString generalNumber(double value) {
    return shownNumber(value); // print shows numbers as the screen does
}

QString groupedNumber(double value) {
    return ui::groupDigits(generalNumber(value));
}

QString fieldText(const dbase::Table& table, std::string_view name, Format format) {
    // The lookup stands before the early returns, so an unknown field raises its error even when
    // the table has no current record.
    const dbase::FieldDef& f = table.field(name);
    if (table.recNo() == 0 || format == Format::Picture) return QString();
    if (f.type == 'G' || f.type == 'B') return QString();
    if (f.type == 'M') return memoPlainText(QString::fromStdString(table.memo(name)));
    if (f.type == 'L') {
        if (table.isBlank(name)) return QString();
        return ui::logicalText(table.asBool(name));
    }
    if (f.isNumeric()) {
        if (table.isBlank(name)) return QString();
        const double v = table.asFloat(name);
        return format == Format::Grouped ? groupedNumber(v) : generalNumber(v);
    }
    const QString text = QString::fromStdString(table.asString(name));
    if (format == Format::Date && isBlankDate(text)) return QString();
    // Character data can hold figures too: "1234567" prints grouped, while text that does not
    // parse as a number, such as "12 db" or "12,5", is returned as stored.
    if (format == Format::Grouped) {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (ok) return groupedNumber(v);
    }
    return text;
}

// --- Rich text --------------------------------------------------------------------------------------

namespace {

// Groups whose content is not text of the document.
const std::set<QString>& skippedDestinations() {
    static const std::set<QString> names{QStringLiteral("fonttbl"),
                                         QStringLiteral("colortbl"),
                                         QStringLiteral("stylesheet"),
                                         QStringLiteral("info"),
                                         QStringLiteral("pict"),
                                         QStringLiteral("object"),
                                         QStringLiteral("header"),
                                         QStringLiteral("footer"),
                                         QStringLiteral("listtable"),
                                         QStringLiteral("themedata"),
                                         QStringLiteral("listoverridetable"),
                                         QStringLiteral("rsidtbl"),
                                         QStringLiteral("generator"),
                                         QStringLiteral("latentstyles"),
                                         QStringLiteral("datastore"),
                                         QStringLiteral("xmlnstbl"),
                                         QStringLiteral("colorschememapping")};
    return names;
}

class RtfReader {
public:
    explicit RtfReader(const QString& rtf) : s_(rtf) {}

    QString run() {
        // One flag for each open group, over a bottom entry for the text outside. An opening brace
        // copies the flag of the enclosing group, so `{\fonttbl{\f0 Arial;}}` drops the inner
        // group as well.
        std::vector<bool> skip{false};
        while (i_ < s_.size()) {
            const QChar c = s_[i_];
            if (c == QLatin1Char('{')) {
                skip.push_back(skip.back());
                ++i_;
            } else if (c == QLatin1Char('}')) {
                // A surplus closing brace leaves the bottom entry in place; without it
                // `skip.back()` would read an empty vector.
                if (skip.size() > 1) skip.pop_back();
                ++i_;
            } else if (c == QLatin1Char('\\')) {
                controlSequence(skip);
            } else {
                if (c != QLatin1Char('\r') && c != QLatin1Char('\n') && !skip.back()) put(c);
                ++i_;
            }
        }
        flushBytes();
        // The `\par` that closes the last paragraph would otherwise leave an empty line at the
        // end.
        while (out_.endsWith(QLatin1Char('\n')))
            out_.chop(1);
        return out_;
    }

private:
    // Pending bytes stand before `c` in the text, so they are decoded first to keep the order.
    void put(QChar c) {
        flushBytes();
        out_ += c;
    }
    void put(const QString& text) {
        flushBytes();
        out_ += text;
    }
    void flushBytes() {
        if (bytes_.empty()) return;
        out_ += QString::fromStdString(dbase::cp1250ToUtf8(bytes_));
        bytes_.clear();
    }
    int hex(qsizetype at) const {
        if (at + 2 > s_.size()) return -1;
        bool ok = false;
        const int v = s_.mid(at, 2).toInt(&ok, 16);
        return ok ? v : -1;
    }
    // Skips the fallback character that follows a \u character.
    void skipFallback() {
        if (i_ >= s_.size()) return;
        if (s_[i_] == QLatin1Char('\\') && i_ + 1 < s_.size() && s_[i_ + 1] == QLatin1Char('\'')) {
            i_ += 4;
        } else if (s_[i_] != QLatin1Char('\\') && s_[i_] != QLatin1Char('{') && s_[i_] != QLatin1Char('}')) {
            ++i_;
        }
    }

    // Enters with `i_` on the backslash and leaves it after the sequence. Skipped groups are
    // parsed the same way with the output held back, so that an escaped brace in them is not taken
    // for the end of a group.
    void controlSequence(std::vector<bool>& skip) {
        ++i_; // the backslash
        if (i_ >= s_.size()) return;
        const QChar c = s_[i_];
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
            if (!skip.back()) put(c);
            ++i_;
            return;
        }
        if (c == QLatin1Char('\'')) {
            const int v = hex(i_ + 1);
            i_ += 3;
            // `\'e1` yields the byte 0xE1, kept until other text or the end arrives and then
            // decoded to "á".
            if (v >= 0 && !skip.back()) bytes_.push_back(char(v));
            return;
        }
        if (c == QLatin1Char('*')) {
            skip.back() = true;
            ++i_;
            return;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (!skip.back()) put(QLatin1Char('\n'));
            ++i_;
            return;
        }
        if (!c.isLetter()) {
            if (c == QLatin1Char('~') && !skip.back()) put(QLatin1Char(' '));
            if (c == QLatin1Char('_') && !skip.back()) put(QLatin1Char('-'));
            ++i_;
            return;
        }
        QString word;
        while (i_ < s_.size() && s_[i_].isLetter())
            word += s_[i_++];
        QString param;
        if (i_ < s_.size() && (s_[i_] == QLatin1Char('-') || s_[i_].isDigit())) {
            param += s_[i_++];
            while (i_ < s_.size() && s_[i_].isDigit())
                param += s_[i_++];
        }
        // One blank ends the control word and is not text: `\b  x` gives " x".
        if (i_ < s_.size() && s_[i_] == QLatin1Char(' ')) ++i_;
        if (skippedDestinations().count(word)) {
            skip.back() = true;
            return;
        }
        if (skip.back()) return;
        if (word == QLatin1String("par") || word == QLatin1String("line")) {
            put(QLatin1Char('\n'));
        } else if (word == QLatin1String("tab")) {
            put(QLatin1Char('\t'));
        } else if (word == QLatin1String("u")) {
            int code = param.toInt();
            if (code < 0) code += 65536;
            put(QChar(char16_t(code)));
            skipFallback();
        } else if (word == QLatin1String("emdash")) {
            put(QChar(0x2014));
        } else if (word == QLatin1String("endash")) {
            put(QChar(0x2013));
        } else if (word == QLatin1String("bullet")) {
            put(QChar(0x2022));
        } else if (word == QLatin1String("lquote") || word == QLatin1String("rquote")) {
            put(QLatin1Char('\''));
        } else if (word == QLatin1String("ldblquote") || word == QLatin1String("rdblquote")) {
            put(QLatin1Char('"'));
        }
    }

    const QString& s_;
    qsizetype i_ = 0;
    QString out_;
    std::string bytes_;
};

} // namespace

QString memoPlainText(const QString& memo) {
    if (!memo.startsWith(QLatin1String("{\\rtf"))) return memo;
    return RtfReader(memo).run();
}

QImage pictureFromBytes(const QByteArray& bytes, int maxSide) {
    if (bytes.isEmpty()) return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // A format that cannot tell its size before decoding gives an invalid size and is refused here
    // as well.
    if (!size.isValid() || size.width() > maxSide || size.height() > maxSide) return QImage();
    return reader.read();
}

} // namespace ui::report
