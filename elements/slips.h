// The warehouse slips: the printed document of one receipt, issue or reversal, offered before the
// movement is stored. Each slip reads no table: the saving form writes every value into the slip's
// labels (fillSlip) and shows it in the report preview; every filling sets every value label, so no
// text of an earlier movement is printed.
#pragma once

#include "ui/report/report.h"

#include <QString>
#include <QStringList>

namespace elements {

enum class Slip { Receipt, Issue, ReceiptReversal, IssueReversal };

// What a slip prints, as the form shows it. `values` follow slipCaptions(slip) in order; for the
// reversal slips the reversed item's values come first, then the reversal's.
struct SlipTexts {
    QString number; // the warehouse document number (page header, right)
    QString name, type, manufacturer, serial, year;
    QStringList values;
    QString remarks;
};

// The captions of a slip's movement rows, top to bottom (the reversal slips: the reversed item's rows,
// then the reversal's).
QStringList slipCaptions(Slip slip);

// The report of a slip ("TQuickReport48", 50, 53, 55), made on first use and kept for the run.
ui::report::Report& slipReport(Slip slip);

// Sets every value label of the slip; texts are trimmed.
void fillSlip(Slip slip, const SlipTexts& texts);

// Numbers as the slips print them: the general format, no thousands separator, a decimal comma only
// with a fraction.
QString slipNumber(double value);

} // namespace elements
