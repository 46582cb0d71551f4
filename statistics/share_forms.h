// The share-of-whole forms: TForm203 shows one value's share of a whole as a pie against the rest
// ("Egyéb"); TForm266 does the same in four measures (invoice count, net, VAT and gross totals), one
// at a time, switched by its buttons. Neither reads a table: a caller fills every figure and shows
// the form through the typed calls below, which every distribution uses (the category distributions
// of the devices, elements, software and invoices too), so the labels and the pie always come from
// one share computed once (store::sharePercent).
#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>

class QLabel;
class QPushButton;

namespace ui {
class ChartView;
class FormHost;
} // namespace ui

namespace statistics {

// What a caller shows on TForm203.
struct ShareOfWhole {
    QString heading;        // Label1, naming the grouping ("Eszköz típus:")
    QString value;          // Label4, the chosen value
    std::int64_t part = 0;  // Label5, its count
    std::int64_t whole = 0; // Label11
    QString wholeCaption;   // Label14 ("Összes eszk. típ. (egész):")
    QString sliceLabel;     // the value's slice
    QString chartTitle;     // the only title line
};

// One measure of TForm266: the row's part, the whole and the chart title.
struct Measure {
    std::int64_t part = 0;
    std::int64_t whole = 0;
    QString title;
};

// What a caller shows on TForm266. Measures: count, net, VAT, gross (invoice mode).
struct FourMeasureShare {
    QString heading; // Label1
    QString value;   // Label4
    QString sliceLabel;
    std::array<Measure, 4> measures;
};

class ShareForm;
class FourMeasureForm;

// Instance names of the two forms.
inline constexpr char ShareFormName[] = "Form203";
inline constexpr char FourMeasureFormName[] = "Form266";

// Creates both forms in the host (once).
void createShareForms(ui::FormHost& host);

// Fills TForm203 by its contract and shows it modally. When there is no share to give (a whole of 0
// or below, a part outside 0…whole) it refuses with "Az eljárás nem hajtható végre !!!" and shows
// and changes nothing; false then.
bool showShare(ui::FormHost& host, const ShareOfWhole& share);
// Fills TForm266 in invoice mode with the count measure drawn and shows it modally; refuses like
// showShare when the count share cannot be given. Invoice mode ends when the form closes.
bool showFourMeasures(ui::FormHost& host, const FourMeasureShare& share);

// Writes a value into a label of limited width: elided when too long, the whole text as tooltip.
void setElidedText(QLabel* label, const QString& text);

class ShareForm : public QDialog {
    Q_OBJECT
public:
    explicit ShareForm(QWidget* parent = nullptr);
    // Writes every label and the pie; the caller has the share already.
    void fill(const ShareOfWhole& share, int percent);

private:
    QLabel* label(const char* name) const;
    ui::ChartView* Chart1 = nullptr;
};

class FourMeasureForm : public QDialog {
    Q_OBJECT
public:
    explicit FourMeasureForm(QWidget* parent = nullptr);

    // The caller's filling (steps 1 to 7 of its contract); percent is the count share.
    void fill(const FourMeasureShare& share, int percent);
    // After the modal showing: the design captions and hints come back.
    void leaveInvoiceMode();
    bool invoiceMode() const { return invoiceMode_; }
    const FourMeasureShare& figures() const { return share_; }

    // Draws measure 0..3 (Button1Click .. Button4Click); refuses when its whole is 0.
    void drawMeasure(int measure);

private:
    QLabel* label(const char* name) const;
    QString measureName(int measure) const;
    void drawPie(const QString& title, int percent);

    ui::ChartView* Chart1 = nullptr;
    std::array<QPushButton*, 4> buttons_{};
    FourMeasureShare share_;
    bool invoiceMode_ = false;
};

} // namespace statistics
