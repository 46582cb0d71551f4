// Field values as print: the texts a report shows for each kind of field.
#pragma once

#include "report_def.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <string_view>

namespace dbase {
class Table;
}

namespace ui::report {

// The general number format: whole numbers as digits, fractions with a decimal comma and no
// trailing zeros ("3", "2,5", "-1234"), at most 15 significant digits.
QString generalNumber(double value);
// The same with the digits of the whole part grouped as every figure the program shows
// ("1 234 567", "-12 345,5", ui::groupDigits).
QString groupedNumber(double value);

// The print of a field of the table's current record in the format (Picture gives "").
// Raises the engine's error for an unknown field.
QString fieldText(const dbase::Table& table, std::string_view field, Format format = Format::Auto);

// Plain text of a memo: rich text (RTF, as rich-text editors store it) becomes its plain text,
// anything else is returned unchanged.
QString memoPlainText(const QString& memo);

// A picture stored in a graphic field (BMP, JPEG, PNG ...). A null image when the bytes are not a
// picture or the picture is larger than `maxSide` pixels on a side (checked before decoding).
QImage pictureFromBytes(const QByteArray& bytes, int maxSide = 10000);

} // namespace ui::report
