// The share-of-whole forms and the typed calls that fill them: see share_forms.h.
#include "statistics/share_forms.h"

#include "statistics/stat_parts.h"
#include "store/share.h"
#include "ui/chart_view.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/services.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace statistics {

namespace {

QString q(const char* s) {
    return QString::fromUtf8(s);
}

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

// The one message for a share that cannot be given, used by both show functions and by the measure
// buttons.
void refuseShare() {
    ui::services().message(q(store::ShareRefusedText), q(store::ShareRefusedCaption), ui::Button::Ok);
}

// The pie of a share p: the value's slice in blue, "Egyéb" in red, both always added.
void drawShare(ui::ChartView* chart, const QString& title, const QString& slice, int percent) {
    // Title and points are cleared first because the same chart is reused for each share. The two
    // slices always add up to 100: a share of 37 draws 37 and 63.
    chart->clearTitle();
    chart->addTitleLine(title);
    chart->clearSeries(0);
    chart->addPoint(0, percent, slice, kBlue);
    chart->addPoint(0, 100 - percent, q("Egyéb"), kRed);
    chart->refresh();
}

// The buttons have two sets of texts. The constructor writes the design texts, fill() the invoice
// texts, and leaveInvoiceMode() returns to the design captions with `afterHint`. That hint differs
// from `designHint` only for the second measure, where the wording is written out in full.
struct MeasureText {
    const char* designCaption;
    const char* designHint;
    const char* invoiceCaption;
    const char* invoiceHint;
    const char* afterHint; // the hint the caller writes back when the form closes
};

// The index is shared: entry i belongs to buttons_[i] and to share_.measures[i], so the order here
// must follow the order of the measures.
const std::array<MeasureText, 4>& measureTexts() {
    static const std::array<MeasureText, 4> texts = {{
        {"Előfordulás", "Diagram előfordulás szerint !", "Előfordulás", "Diagram előfordulás szerint !",
         "Diagram előfordulás szerint !"},
        {"Besz.-i Ár", "Diagram besz.-i ár szerint !", "Nettó összesen", "Diagram nettó végösszeg szerint !",
         "Diagram beszerzési ár szerint !"},
        {"Ár", "Diagram ár szerint !", "Áfa összesen", "Diagram Áfa végösszeg szerint !",
         "Diagram ár szerint !"},
        {"Érték", "Diagram érték szerint !", "Bruttó összesen", "Diagram bruttó végösszeg szerint !",
         "Diagram érték szerint !"},
    }};
    return texts;
}

// The height of a form whose caption panel was designed `designed` pixels high in a form of
// `formHeight`: the panel gets what its rows of captions need in their font (accents above the
// capitals and the tails below the line included), and the pie under it keeps its designed room.
int heightForCaptions(QWidget* panel, int designed, int formHeight) {
    // A row is as high as its font's glyphs reach, above the capitals' accents and below the line,
    // before its caller writes its text too: a row as high as the font's line cuts them off.
    for (QLabel* l : panel->findChildren<QLabel*>()) {
        const QFontMetrics fm = l->fontMetrics();
        // The rectangle is relative to the baseline, so its top is negative above it. QRect's
        // bottom is the last row inside, hence the + 1 below.
        const QRect ink = fm.boundingRect(QStringLiteral("ÖŐÚÁÉgjpqy"));
        const int above = std::max(0, -ink.top() - fm.ascent());
        const int below = std::max(0, ink.bottom() + 1 - fm.descent());
        // The text is centred vertically, so the larger overshoot is added on both sides. With a
        // height of 17, 2 pixels too many above and 1 below, the row gets 17 + 2 * 2 = 21.
        l->setMinimumHeight(fm.height() + 2 * std::max(above, below));
    }
    // The size hint is read after the rows have their minimum heights. For a panel designed 81
    // high in a form of 314, a hint of 95 gives 314 - 81 + 95 = 328, while a hint of 70 leaves
    // 314.
    return formHeight - designed + std::max(designed, panel->sizeHint().height());
}

} // namespace

// Cuts the text to the label's maximum width if one is set, because width() says little before the
// first layout. Both forms here set such a limit. At least 20 pixels are assumed for a label that
// has no useful width yet.
void setElidedText(QLabel* label, const QString& text) {
    const int width = label->maximumWidth() < QWIDGETSIZE_MAX ? label->maximumWidth() : label->width();
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, std::max(width, 20));
    label->setText(shown);
    // Only a shortened text gets a tooltip; otherwise the tooltip of an earlier, longer text is
    // cleared.
    label->setToolTip(shown == text ? QString() : text);
    // The uncut text stays available here, since text() may return the shortened one.
    label->setProperty("fullText", text);
}

// showShare and showFourMeasures ask the host for the forms by these same names, so this has to
// run before either of them can succeed.
void createShareForms(ui::FormHost& host) {
    host.createLater<ShareForm>(q(ShareFormName));
    host.createLater<FourMeasureForm>(q(FourMeasureFormName));
}

// The percentage is worked out before the form is touched, so a refused share leaves its old
// contents alone. False means either a refusal, which the user has been told about, or no such
// form in the host, which passes without a message.
bool showShare(ui::FormHost& host, const ShareOfWhole& share) {
    const std::optional<int> percent = store::sharePercent(share.part, share.whole);
    if (!percent) {
        refuseShare();
        return false;
    }
    auto* form = host.form<ShareForm>(q(ShareFormName));
    if (!form) return false;
    // Filled before it is shown, so the dialog never appears with the previous share's figures.
    form->fill(share, *percent);
    host.show(*form);
    return true;
}

bool showFourMeasures(ui::FormHost& host, const FourMeasureShare& share) {
    // Only the first measure decides whether the form opens, as it is the one drawn at first; the
    // other three are checked when their buttons are pressed.
    const std::optional<int> percent = store::sharePercent(share.measures[0].part, share.measures[0].whole);
    if (!percent) {
        refuseShare();
        return false;
    }
    auto* form = host.form<FourMeasureForm>(q(FourMeasureFormName));
    if (!form) return false;
    form->fill(share, *percent);
    host.show(*form);
    return true;
}

// ---- TForm203 ---------------------------------------------------------------------------------------

ShareForm::ShareForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(q(" Egészhez viszonyítás:"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(panel);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(2);
    // The names are what fill() finds the labels by, so they must stay in step with it. The empty
    // texts, and that of Label14, are replaced at each fill.
    const char* captions[][2] = {{"Label1", ""},
                                 {"Label2", "Előfordulás:"},
                                 {"Label3", "Egészhez viszonyítva [%]:"},
                                 {"Label14", "Összes típus (egész):"}};
    const char* values[][2] = {{"Label4", ""}, {"Label5", ""}, {"Label6", ""}, {"Label11", "0"}};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(navyLabel(panel, captions[i][0], q(captions[i][1])), i, 0);
        QLabel* value = blueLabel(panel, values[i][0], q(values[i][1]));
        // This limit is also the width to which setElidedText cuts the value, and it keeps a long
        // one from widening the fixed dialog.
        value->setMaximumWidth(200);
        grid->addWidget(value, i, 1);
    }
    row->addLayout(grid, 1);
    auto* divider = new QFrame(panel);
    divider->setObjectName(QStringLiteral("Panel3"));
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedWidth(3);
    row->addWidget(divider);
    QPushButton* finish = finishButton(panel);
    row->addWidget(finish);
    connect(finish, &QPushButton::clicked, this, &QDialog::reject);
    root->addWidget(panel);
    Chart1 = new ui::ChartView(ui::ChartView::Kind::Pie, 1, this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    root->addWidget(Chart1, 1);
    // Has to come after the panel is filled, because its height is measured from the labels and
    // the button in it. 81 is the designed height of the panel and 314 that of the form.
    setFixedDialog(this, 465, heightForCaptions(panel, 81, 314));
}

// Gives null for an unknown name, and fill() uses the result unchecked, so each name asked for
// must be one the constructor has set.
QLabel* ShareForm::label(const char* name) const {
    return findChild<QLabel*>(QString::fromLatin1(name));
}

// Expects a percentage already worked out by the caller, and writes every label that depends on
// the share, so that nothing is left over from the previous one. Only the value may be of any
// length and is shortened to fit.
void ShareForm::fill(const ShareOfWhole& share, int percent) {
    label("Label1")->setText(share.heading);
    setElidedText(label("Label4"), share.value);
    label("Label5")->setText(QString::number(share.part));
    label("Label6")->setText(QString::number(percent));
    label("Label11")->setText(QString::number(share.whole));
    label("Label14")->setText(share.wholeCaption);
    drawShare(Chart1, share.chartTitle, share.sliceLabel, percent);
}

// ---- TForm266 ---------------------------------------------------------------------------------------

FourMeasureForm::FourMeasureForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(q(" Egészhez viszonyítás:"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("Panel1"));
    top->setFrameShape(QFrame::StyledPanel);
    top->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* grid = new QGridLayout(top);
    grid->setVerticalSpacing(2);
    const char* captions[][2] = {
        {"Label1", ""}, {"Label2", "Előfordulás:"}, {"Label3", "Egészhez viszonyítva [%]:"}};
    // Row i pairs Label1 to Label3 with Label4 to Label6. These describe the share as a whole and
    // stay as they are when another measure is drawn.
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(navyLabel(top, captions[i][0], q(captions[i][1])), i, 0);
        QLabel* value = blueLabel(top, i == 0 ? "Label4" : i == 1 ? "Label5" : "Label6", QString());
        value->setMaximumWidth(260);
        grid->addWidget(value, i, 1);
    }
    grid->setColumnStretch(1, 1);
    root->addWidget(top);

    auto* body = new QHBoxLayout;
    Chart1 = new ui::ChartView(ui::ChartView::Kind::Pie, 1, this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    body->addWidget(Chart1, 1);
    auto* side = new QVBoxLayout;
    auto* figures = new QFrame(this);
    figures->setObjectName(QStringLiteral("Panel2"));
    figures->setFrameShape(QFrame::StyledPanel);
    // The side panels are as wide as their widest figure or caption, at least 117 pixels: a total
    // of ten digits or a bold "Bruttó összesen" is shown whole, the pie takes the rest.
    figures->setMinimumWidth(117);
    auto* fg = new QGridLayout(figures);
    QLabel* name = navyLabel(figures, "Label7", q("Előfordulás"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    name->setAlignment(Qt::AlignCenter);
    fg->addWidget(name, 0, 0, 1, 2);
    // Each entry is a caption's name, its text and the name of the figure beside it. They go to
    // rows 1 to 3, below the measure's name, which spans both columns of row 0.
    const char* rows[][3] = {{"Label8", "Össz.:", "Label11"},
                             {"Label9", "Akt.:", "Label12"},
                             {"Label10", "Eg. v. [%]:", "Label13"}};
    for (int i = 0; i < 3; ++i) {
        fg->addWidget(navyLabel(figures, rows[i][0], q(rows[i][1])), i + 1, 0);
        fg->addWidget(blueLabel(figures, rows[i][2], QStringLiteral("0")), i + 1, 1);
    }
    side->addWidget(figures);
    auto* buttonPanel = new QFrame(this);
    buttonPanel->setObjectName(QStringLiteral("Panel3"));
    buttonPanel->setFrameShape(QFrame::StyledPanel);
    buttonPanel->setMinimumWidth(117);
    auto* bl = new QVBoxLayout(buttonPanel);
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(q(measureTexts()[std::size_t(i)].designCaption), buttonPanel);
        b->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        b->setMinimumSize(100, 25);
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
        // a measure button.
        b->setAutoDefault(false);
        ui::setHint(b, q(measureTexts()[std::size_t(i)].designHint));
        bl->addWidget(b);
        buttons_[std::size_t(i)] = b;
        // `i` is captured by value, so each button keeps its own measure after the loop has ended.
        connect(b, &QPushButton::clicked, this, [this, i] { drawMeasure(i); });
    }
    side->addWidget(buttonPanel);
    auto* finishPanel = new QFrame(this);
    finishPanel->setObjectName(QStringLiteral("Panel4"));
    finishPanel->setFrameShape(QFrame::StyledPanel);
    finishPanel->setMinimumWidth(117);
    auto* fl = new QVBoxLayout(finishPanel);
    QPushButton* finish = finishButton(finishPanel);
    fl->addWidget(finish);
    connect(finish, &QPushButton::clicked, this, &QDialog::reject);
    side->addWidget(finishPanel);
    side->addStretch();
    body->addLayout(side);
    root->addLayout(body, 1);
    // QDialog emits finished() however the dialog is ended, by the button, by Escape or by the
    // window frame, so the invoice texts are taken back in each case.
    connect(this, &QDialog::finished, this, &FourMeasureForm::leaveInvoiceMode);
    setFixedDialog(this, 502, heightForCaptions(top, 64, 314));
}

QLabel* FourMeasureForm::label(const char* name) const {
    return findChild<QLabel*>(QString::fromLatin1(name));
}

// The name follows the mode: measure 1 is "Nettó összesen" between fill() and closing, and
// "Besz.-i Ár" otherwise.
QString FourMeasureForm::measureName(int measure) const {
    const MeasureText& t = measureTexts()[std::size_t(measure)];
    return q(invoiceMode_ ? t.invoiceCaption : t.designCaption);
}

// Takes the slice label from share_, so a fill() must have come first.
void FourMeasureForm::drawPie(const QString& title, int percent) {
    drawShare(Chart1, title, share_.sliceLabel, percent);
}

// Starts the form on the first measure and switches it to invoice mode. `percent` has to be the
// share of measures[0], as it is written beside that measure's figures and drawn without being
// worked out again.
void FourMeasureForm::fill(const FourMeasureShare& share, int percent) {
    // A copy is kept because the buttons draw the other measures later, when the caller's share
    // may be gone.
    share_ = share;
    label("Label1")->setText(share.heading);
    setElidedText(label("Label4"), share.value);
    label("Label5")->setText(QString::number(share.measures[0].part));
    label("Label6")->setText(QString::number(percent));
    label("Label7")->setText(q("Előfordulás"));
    label("Label11")->setText(QString::number(share.measures[0].whole));
    label("Label12")->setText(QString::number(share.measures[0].part));
    label("Label13")->setText(QString::number(percent));
    invoiceMode_ = true;
    for (int i = 0; i < 4; ++i) {
        const MeasureText& t = measureTexts()[std::size_t(i)];
        // The first measure is the one being shown, so its button is the disabled one.
        buttons_[std::size_t(i)]->setEnabled(i != 0);
        buttons_[std::size_t(i)]->setText(q(t.invoiceCaption));
        ui::setHint(buttons_[std::size_t(i)], q(t.invoiceHint));
    }
    drawPie(share.measures[0].title, percent);
}

void FourMeasureForm::leaveInvoiceMode() {
    invoiceMode_ = false;
    // Starts at 1 because the first measure has the same caption and hint in both modes. The
    // enabled state is left alone; the next fill() sets it.
    for (int i = 1; i < 4; ++i) {
        const MeasureText& t = measureTexts()[std::size_t(i)];
        buttons_[std::size_t(i)]->setText(q(t.designCaption));
        ui::setHint(buttons_[std::size_t(i)], q(t.afterHint));
    }
}

// Shows one measure of the stored share. Only the side figures and the pie change; the upper panel
// keeps the occurrence and percentage of the first measure.
void FourMeasureForm::drawMeasure(int measure) {
    const Measure& m = share_.measures[std::size_t(measure)];
    const std::optional<int> percent = store::sharePercent(m.part, m.whole);
    // Refused before anything is written: figures, pie and buttons go on showing the previous
    // measure together.
    if (!percent) {
        refuseShare();
        return;
    }
    label("Label7")->setText(measureName(measure));
    label("Label11")->setText(QString::number(m.whole));
    label("Label12")->setText(QString::number(m.part));
    label("Label13")->setText(QString::number(*percent));
    // The figures panel takes the width its new texts need before the pie is drawn beside it.
    for (QWidget* w : {findChild<QWidget*>(QStringLiteral("Panel2")), static_cast<QWidget*>(this)})
        if (w && w->layout()) w->layout()->activate();
    drawPie(m.title, *percent);
    // Disables just the button of the measure now drawn and enables the one disabled before.
    for (int i = 0; i < 4; ++i)
        buttons_[std::size_t(i)]->setEnabled(i != measure);
}

} // namespace statistics
