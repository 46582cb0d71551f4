// The warehouse slips' designs and their filling; see slips.h.
#include "elements/slips.h"

#include "elements/issue_prefill.h"

#include "ui/number_text.h"
#include "ui/report/report_def.h"

#include <map>
#include <memory>
#include <string>

namespace elements {

namespace {

using namespace ui::report;

// Vertical step of one text row. slipDesign and addRows both advance y by it, so a change shifts
// everything below and the height of the detail band with it.
constexpr double kPitch = 20;
// Left edge of the value column; the captions start at 0. A value label gets the rest of the band,
// 718 - 215 = 503 wide, so a longer caption needs this raised.
constexpr double kValueX = 215;
constexpr double kBandWidth = 718;

// One movement row: a fixed caption and, beside it, a value label that stays empty until fillSlip.
// The underline applies to both.
struct Row {
    const char* caption;
    bool underlined = false;
};

// Picks the rows of one block of a slip. The order here is a contract: the n-th row over both
// blocks receives values[n - 1] in fillSlip, so adding or moving a row means changing the saving
// form's value list as well. The vectors are static, so the returned reference stays valid for the
// callers that loop over it.
const std::vector<Row>& rowsOf(Slip slip, bool reversedPart) {
    static const std::vector<Row> receipt = {{"Tétel szám:"},
                                             {"Bizonylat szám:"},
                                             {"Készlet a művelet előtt:"},
                                             {"Bevételezendő menny.:", true},
                                             {"Készlet a művelet után:", true},
                                             {"Egység ár:"},
                                             {"Ár:"},
                                             {"Bevételezési bizonylat:"},
                                             {"Szállító:"},
                                             {"Egyéb - A:"},
                                             {"Egyéb - B:"}};
    static const std::vector<Row> issue = {{"Tétel szám:"},
                                           {"Bizonylat szám:"},
                                           {"Készlet a művelet előtt:"},
                                           {"Kivételezendő menny.:", true},
                                           {"Készlet a művelet után:", true},
                                           {"Kivételezési bizonylat:"},
                                           {"Kivételezés oka:"},
                                           {"Egyéb - A:"},
                                           {"Egyéb - B:"}};
    static const std::vector<Row> reversedReceipt = {{"Tétel szám:"},
                                                     {"Bizonylat szám:"},
                                                     {"Bevételezendő menny.:", true},
                                                     {"Egység ár:"},
                                                     {"Ár:"},
                                                     {"Bevételezési bizonylat:"},
                                                     {"Szállító:"},
                                                     {"Egyéb - A:"},
                                                     {"Egyéb - B:"}};
    static const std::vector<Row> reversedIssue = {{"Tétel szám:"},
                                                   {"Bizonylat szám:"},
                                                   {"Kivételezendő menny.:", true},
                                                   {"Kivételezési bizonylat:"},
                                                   {"Kivételezés oka:"},
                                                   {"Egyéb - A:"},
                                                   {"Egyéb - B:"}};
    // Follows the 9 rows of the reversed receipt, so these 7 rows take the labels QRValue10 to
    // QRValue16.
    static const std::vector<Row> receiptReversal = {{"Tétel szám:"},
                                                     {"Sztornózandó menny.:", true},
                                                     {"Sztornózási bizonylat:"},
                                                     {"Rakt.-i készl. a műv. után:", true},
                                                     {"Szállító:"},
                                                     {"Egyéb - A:"},
                                                     {"Egyéb - B:"}};
    // Here the reversed issue has 7 rows, so this block takes QRValue8 to QRValue14; the same
    // caption therefore has another number than on the receipt reversal.
    static const std::vector<Row> issueReversal = {{"Tétel szám:"},
                                                   {"Sztornózandó menny.:", true},
                                                   {"Sztornózási bizonylat:"},
                                                   {"Rakt.-i készl. a műv. után:", true},
                                                   {"Kivételezés oka:"},
                                                   {"Egyéb - A:"},
                                                   {"Egyéb - B:"}};
    // Receipt and issue slips have no reversed part. Returning this empty list lets slipCaptions
    // walk both blocks of any slip without a special case.
    static const std::vector<Row> none;
    switch (slip) {
    case Slip::Receipt:
        return reversedPart ? none : receipt;
    case Slip::Issue:
        return reversedPart ? none : issue;
    case Slip::ReceiptReversal:
        return reversedPart ? reversedReceipt : receiptReversal;
    case Slip::IssueReversal:
        return reversedPart ? reversedIssue : issueReversal;
    }
    return none;
}

bool isReversalSlip(Slip slip) {
    return slip == Slip::ReceiptReversal || slip == Slip::IssueReversal;
}

// The internal name of the report. The last kind leaves the switch by break, so that the function
// ends in a return for every path.
std::string reportName(Slip slip) {
    switch (slip) {
    case Slip::Receipt:
        return "TQuickReport48";
    case Slip::Issue:
        return "TQuickReport50";
    case Slip::ReceiptReversal:
        return "TQuickReport53";
    case Slip::IssueReversal:
        break;
    }
    return "TQuickReport55";
}

// Both reversal kinds fall to the common title; the same text becomes the report's title and its
// heading.
QString title(Slip slip) {
    switch (slip) {
    case Slip::Receipt:
        return QStringLiteral("Hardver Elem Bevételezési Bizonylat");
    case Slip::Issue:
        return QStringLiteral("Hardver Elem Kivételezési Bizonylat");
    default:
        break;
    }
    return QStringLiteral("Hardver Elem Sztornózási Bizonylat");
}

QString signature(Slip slip) {
    switch (slip) {
    case Slip::Receipt:
        return QStringLiteral("Bevételezte");
    case Slip::Issue:
        return QStringLiteral("Kivételezte");
    default:
        break;
    }
    return QStringLiteral("Sztornózta");
}

// A heading followed by hyphens to the end of the line.
QString dashedHeading(const QString& heading) {
    QString text = heading;
    // The space separates heading and hyphens; an empty heading gets none and yields a plain line
    // of 110 hyphens.
    if (!text.isEmpty()) text += u' ';
    // The length counts the heading too: "- Eredeti mozgás adatok" has 23 characters, the space
    // makes 24, and 86 hyphens follow.
    while (text.size() < 110)
        text += u'-';
    return text;
}

// The one place that forms the value labels' names. addRows creates the labels with it and
// fillSlip addresses them with it, counting from 1 in both.
std::string valueName(int i) {
    return "QRValue" + std::to_string(i);
}

// Appends a caption and an empty value label for each row and returns the y just below the last
// one. `next` is a reference, so the numbering runs on when a reversal slip calls this for its
// second block.
double addRows(std::vector<Item>& items, double y, const std::vector<Row>& rows, int& next) {
    for (const Row& r : rows) {
        const unsigned extra = r.underlined ? Underline : Plain;
        items.push_back(label(0, y, QString::fromUtf8(r.caption), Bold | extra));
        items.push_back(
            namedLabel(valueName(next++), kValueX, y, kBandWidth - kValueX, {}, Bold | Italic | extra));
        y += kPitch;
    }
    return y;
}

// Lays the slip out from top to bottom with a running y, so each block starts where the one before
// ended and the band height comes out of the row count. The receipt slip: the dashed line at 94,
// 11 rows from 114 to 334, remarks at 360, signatures at 460, height 490.
ReportDef slipDesign(Slip slip) {
    ReportDef d;
    d.name = reportName(slip);
    d.title = title(slip);
    d.pageHeader.height = 40;
    d.pageHeader.items.push_back(
        namedLabel("QRLabel1", 0, 6, 460, d.title, Bold | Underline, Align::Left, 19));
    // Holds the document number. It is created empty, like the other named labels without text,
    // and fillSlip finds it by this name, so a rename has to be made in both places.
    d.pageHeader.items.push_back(
        namedLabel("QRLabel2", 300, 6, kBandWidth - 300, {}, Bold | Underline, Align::Right, 19));

    std::vector<Item>& items = d.detail.items;
    double y = 10;
    items.push_back(label(0, y, QStringLiteral("Megnevezés:")));
    items.push_back(namedLabel("QRName", 120, y, 560, {}, Bold | Italic));
    y += kPitch;
    items.push_back(label(0, y, QStringLiteral("Típus:")));
    items.push_back(namedLabel("QRType", 120, y, 560));
    y += kPitch;
    items.push_back(label(0, y, QStringLiteral("Gyártó:")));
    items.push_back(namedLabel("QRMaker", 120, y, 560));
    y += kPitch;
    items.push_back(label(0, y, QStringLiteral("Gyári szám:")));
    items.push_back(namedLabel("QRSerial", 120, y, 260));
    items.push_back(label(420, y, QStringLiteral("Gyártás éve:")));
    items.push_back(namedLabel("QRYear", 530, y, 150));
    y += kPitch + 4;

    // Shared by both addRows calls below. Starting the second block at 1 again would give two
    // labels the same name.
    int next = 1;
    if (isReversalSlip(slip)) {
        items.push_back(
            label(0, y, dashedHeading(QStringLiteral("- Eredeti mozgás adatok")), Bold, kBandWidth));
        // The reversed item's rows must be added first, because slipCaptions lists them first and
        // the values follow that order.
        y = addRows(items, y + kPitch, rowsOf(slip, true), next) + 4;
        items.push_back(label(0, y, dashedHeading(QStringLiteral("- Sztornózás adatai")), Bold, kBandWidth));
        y += kPitch;
    } else {
        items.push_back(label(0, y, dashedHeading(QString()), Bold, kBandWidth));
        y += kPitch;
    }
    y = addRows(items, y, rowsOf(slip, false), next) + 6;

    items.push_back(label(0, y, QStringLiteral("Megjegyzések a mozgáshoz:")));
    y += kPitch;
    Item remarks = namedLabel("QRRemarks", 0, y, kBandWidth, {}, Bold | Italic);
    remarks.format = Format::Memo;
    // The memo is 60 high while y moves on by 100, which leaves 40 between the remarks and the
    // signature lines.
    remarks.rect.setHeight(60);
    items.push_back(remarks);
    y += 100;

    items.push_back(rule(20, y, 220, LineStyle::Dashed));
    items.push_back(rule(kBandWidth - 240, y, 220, LineStyle::Dashed));
    // Centred over the whole band and 8 higher than the two rules, so that it stands between them
    // at their level.
    items.push_back(label(0, y - 8, QStringLiteral("P.H"), Bold, kBandWidth, Align::Center));
    items.push_back(label(20, y + 4, signature(slip), Bold | Italic, 220, Align::Center));
    items.push_back(
        label(kBandWidth - 240, y + 4, QStringLiteral("Ellenőrizte"), Bold | Italic, 220, Align::Center));
    d.detail.height = y + 30;
    d.footer.height = 40;
    d.footer.fontPx = 12;
    return d;
}

} // namespace

// Walks the reversed part first and then the movement's own rows, the same order in which
// slipDesign numbers the labels. A receipt gives 11 captions, an issue 9, a receipt reversal 9 + 7
// = 16 and an issue reversal 7 + 7 = 14.
QStringList slipCaptions(Slip slip) {
    QStringList out;
    for (bool reversedPart : {true, false})
        for (const Row& r : rowsOf(slip, reversedPart))
            out << QString::fromUtf8(r.caption);
    return out;
}

Report& slipReport(Slip slip) {
    static std::map<Slip, std::unique_ptr<Report>> reports;
    // The first request for a slip creates an empty entry, which the next line fills. The report
    // itself is held by pointer and the entry is not replaced later, so references handed out
    // earlier stay valid.
    auto& r = reports[slip];
    if (!r) r = std::make_unique<Report>(slipDesign(slip));
    return *r;
}

// Reports are reused between movements, so whatever is not set here would still show the previous
// text. The names used must match those in slipDesign.
void fillSlip(Slip slip, const SlipTexts& t) {
    Report& r = slipReport(slip);
    r.setText("QRLabel2", t.number.trimmed());
    r.setText("QRName", t.name.trimmed());
    r.setText("QRType", t.type.trimmed());
    r.setText("QRMaker", t.manufacturer.trimmed());
    r.setText("QRSerial", t.serial.trimmed());
    r.setText("QRYear", t.year.trimmed());
    const int rows = int(slipCaptions(slip).size());
    // Loops over the slip's rows and not over the given values: missing values blank their labels,
    // surplus ones are ignored. With 9 values on the 11-row receipt, QRValue10 and QRValue11
    // become empty.
    for (int i = 0; i < rows; ++i)
        r.setText(valueName(i + 1), i < t.values.size() ? t.values.at(i).trimmed() : QString());
    // The remarks go in untrimmed, unlike the other texts, so their leading blanks and line breaks
    // are kept.
    r.setText("QRRemarks", t.remarks);
}

QString slipNumber(double value) {
    return ui::shownNumber(value);
}

} // namespace elements
