/*
 * Shows a fixed-size form that scans one photo, lets the user try image effects on it and hands
 * the result to the form that asked for it. Three pictures carry the work: the raw scan in
 * Imgscan, the scan fitted to the photo box in tmpimg, and the displayed one in ArtImg1. An effect
 * handler reads its controls and redraws the displayed picture from tmpimg, so effects replace one
 * another instead of adding up. Controls are found by the number in their names, and they must all
 * be built before reset() can give them their starting values.
 */
#include "imaging/scanner_form.h"

#include "imaging/art_img.h"
#include "imaging/artistic_operations.h"
#include "imaging/effect_operations.h"
#include "imaging/form_names.h"
#include "imaging/photo_fit.h"
#include "imaging/scan_run.h"
#include "imaging/scan_settings_dialog.h"
#include "imaging/scan_target.h"

#include "ui/busy_cursor.h"
#include "ui/error_handler.h"
#include "ui/hints.h"
#include "ui/services.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace imaging {

namespace {

const QString kError = QStringLiteral("Hiba történt:");

// The position in this list selects the entry of kDirectionCodes below, so the two arrays must
// keep the same order and length.
const char* const kDirections[] = {"UpLeft", "Up",       "UpRight", "Left",
                                   "Right",  "DownLeft", "Down",    "ownRight"};
// The code passed to the emboss operations for each list item: item 1, "Up", gives 2 and item 3,
// "Left", gives 0.
constexpr int kDirectionCodes[] = {4, 2, 5, 0, 1, 6, 3, 7};

// The item's position is passed on as the shape number, so reordering the names changes which
// shape is drawn. With fewer names than kGradientShapeCount the remaining pointers would be null
// and their items blank.
const char* const kShapes[kGradientShapeCount] = {
    "gsRect",    "gsRoundRect", "gsEllipse",     "gsHorizCenter", "gsVertCenter",  "gsLeft",
    "gsRight",   "gsUp",        "gsDown",        "gsRadUpLeft",   "gsRadUp",       "gsRadUpRight",
    "gsRadLeft", "gsRadRight",  "gsRadDownLeft", "gsRadDown",     "gsRadDownRight"};

// As with the shapes, the position in the list is the texture number given to the artistic frame.
const char* const kTextures[kFrameTextureCount] = {
    "ftForest",     "ftAsphalt", "ftFrost", "ftRedChaos", "ftDarkChaos",  "ftLightChaos", "ftPaper", "ftWall",
    "ftOrangeSkin", "ftRugged",  "ftSnow",  "ftRain",     "ftColdPoints", "ftHotPoints",  "ftRock"};

// The operations that take a byte get the low byte of a scroll bar's position.
int lowByte(int value) {
    // Values from 0 to 255 pass unchanged; outside that range only the lowest eight bits remain,
    // so 300 would become 44 and -1 would become 255. The bars read through this function have
    // ranges inside 0..255.
    return value & 0xff;
}

// The common effects by button number.
const std::function<void(QImage&)>& commonEffect(int button) {
    // The entries follow the order of kCommonCaptions, so button 1 runs ai_AntiAlias and button 12
    // runs ai_Chalk. FindEdges needs a lambda because it takes a second argument. The index is not
    // checked here; the caller must pass 1 to 12.
    static const std::function<void(QImage&)> effects[] = {
        ai_AntiAlias,   ai_GrayScale,     ai_Laplace,
        ai_Invert,      ai_HiPass,        ai_Sharpen,
        ai_Soften,      ai_SoftenLess,    [](QImage& p) { ai_FindEdges(p, 2); },
        ai_EdgeEnhance, ai_DraftOutlines, ai_Chalk};
    return effects[button - 1];
}

// Caption i belongs to button i + 1 and must stay in step with the table in commonEffect.
const char* const kCommonCaptions[] = {"Antialias", "Grayscale",   "Laplace",       "Invert",
                                       "HiPass",    "Sharpen",     "Soften",        "SoftenLess",
                                       "FindEdges", "EdgeEnhance", "DraftOutlines", "Chalk"};

// Fills the box before the caller connects it, so adding the items, which makes the first one
// current, runs no handler.
QComboBox* list(QWidget* parent, const char* name, const char* const* items, int count) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    for (int i = 0; i < count; ++i)
        box->addItem(QString::fromLatin1(items[i]));
    return box;
}

// Each box gets its own grid layout at once, because gridOf() casts the box's layout without
// checking it. The box is also the parent of its radio buttons, which keeps the choices of one
// group independent of those in another.
QGroupBox* group(QVBoxLayout* into, QWidget* parent, int number, const QString& caption) {
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QStringLiteral("GroupBox%1").arg(number));
    new QGridLayout(box);
    into->addWidget(box);
    return box;
}

// Valid only for boxes made by group(), whose layout is known to be a QGridLayout.
QGridLayout* gridOf(QGroupBox* box) {
    return static_cast<QGridLayout*>(box->layout());
}

// Appends a captioned control as the next row of a group.
void addRow(QGroupBox* box, const QString& caption, QWidget* control, QWidget* value = nullptr) {
    QGridLayout* grid = gridOf(box);
    // rowCount() is one past the last row the grid has, so the new row cannot land on an occupied
    // one.
    const int row = grid->rowCount();
    if (!caption.isEmpty()) {
        auto* label = new QLabel(caption, box);
        // The buddy lets a shortcut in the caption move the focus to the control.
        label->setBuddy(control);
        grid->addWidget(label, row, 0);
    }
    grid->addWidget(control, row, 1);
    if (value) grid->addWidget(value, row, 2);
}

// Goes into the control column, under the controls placed by addRow, so it needs no caption of its
// own.
QCheckBox* check(QGroupBox* box, const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, box);
    c->setObjectName(QString::fromLatin1(name));
    gridOf(box)->addWidget(c, gridOf(box)->rowCount(), 1);
    return c;
}

// Spans the caption and control columns. Buttons with the same parent exclude each other, so
// checking one clears the others in its box.
QRadioButton* radio(QGroupBox* box, const char* name, const QString& caption) {
    auto* r = new QRadioButton(caption, box);
    r->setObjectName(QString::fromLatin1(name));
    gridOf(box)->addWidget(r, gridOf(box)->rowCount(), 0, 1, 2);
    return r;
}

} // namespace

TForm900::TForm900(QWidget* parent) : QDialog(parent) {
    build();
    FormCreate();
}

void TForm900::build() {
    setObjectName(QString::fromLatin1(names::Scanner));
    setProperty("formClass", QStringLiteral("T") + QString::fromLatin1(names::Scanner));
    setWindowTitle(QStringLiteral("Beolvasás szkennerről:"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(751, 477);
    // One settings dialog serves every scan; it is a child of the form and is refilled by load()
    // from the open device before each exec().
    settings_ = new ScanSettingsDialog(this);

    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* source = new QHBoxLayout;
    auto* twain = new QLabel(QStringLiteral("TWAIN"), this);
    twain->setObjectName(QStringLiteral("Label1"));
    ComboBox5 = new QComboBox(this);
    ComboBox5->setObjectName(QStringLiteral("ComboBox5"));
    // The user may type a device as well as pick one, so scanDeviceIndex() works from the text and
    // not from the current item.
    ComboBox5->setEditable(true);
    ui::setHint(ComboBox5, QStringLiteral("TWAIN meghajtó kiválasztása !"));
    twain->setBuddy(ComboBox5);
    source->addWidget(twain);
    source->addWidget(ComboBox5, 1);
    left->addLayout(source);

    auto* buttons = new QHBoxLayout;
    // Makes a button of the row and connects it to a member function. The handler goes through
    // ui::guarded with the button as its context, as the effect controls do.
    const auto button = [this, buttons](const char* name, const QString& caption, const QString& hint,
                                        void (TForm900::*handler)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter in
        // the device box could press one of them and start a scan or close the form.
        b->setAutoDefault(false);
        ui::setHint(b, hint);
        connect(b, &QPushButton::clicked, this,
                ui::guarded(b, [this, handler](bool) { (this->*handler)(); }));
        buttons->addWidget(b);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("Beolvas"), QStringLiteral("Szkennelés indítása !"),
                     &TForm900::BitBtn1Click);
    BitBtn2 = button("BitBtn2", QStringLiteral("Tárol"), QStringLiteral("Fotó tárolása !"),
                     &TForm900::BitBtn2Click);
    BitBtn5 = button("BitBtn5", QStringLiteral("Elvet"), QStringLiteral("Eddigi szerkesztések elvetése !"),
                     &TForm900::BitBtn5Click);
    BitBtn3 = button("BitBtn3", QStringLiteral("Új"), QStringLiteral("Fotó elvetése (új beolvasás) !"),
                     &TForm900::BitBtn3Click);
    BitBtn4 = button("BitBtn4", QStringLiteral("Befejezés"), QStringLiteral("Befejezés !"),
                     &TForm900::BitBtn4Click);
    left->addLayout(buttons);

    auto* heading = new QLabel(QStringLiteral("Beolvasott fotó"), this);
    heading->setObjectName(QStringLiteral("Label3"));
    left->addWidget(heading);
    ArtImg1 = new TArtImg(this);
    // The display is a square of kPhotoSide.
    ArtImg1->setFixedSize(kPhotoSide, kPhotoSide);
    ArtImg1->setAccessibleName(heading->text());
    left->addWidget(ArtImg1);
    left->addStretch();
    layout->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* effects = new QLabel(QStringLiteral("Effektek"), this);
    effects->setObjectName(QStringLiteral("Label4"));
    right->addWidget(effects);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // buildEffects() returns a panel without a parent, and setWidget() makes the scroll area its
    // owner.
    ScrollBox1->setWidget(buildEffects());
    right->addWidget(ScrollBox1);
    layout->addLayout(right, 1);
}

// Creates a bar and files it in ScrollBar under the number in its name: "ScrollBar14" without its
// first nine characters gives 14. The name must therefore be "ScrollBar" and a number, and the
// number must be unique. The range is set before the caller connects a handler, so a minimum of 1
// moving the value from 0 triggers nothing.
QScrollBar* TForm900::bar(QGroupBox* box, const char* name, const QString& caption, int min, int max) {
    auto* b = new QScrollBar(Qt::Horizontal, box);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(caption);
    b->setRange(min, max);
    // A tenth of the range, but at least 1: -255..255 gives 51, while 1..10 gives 9 / 10 = 0 and
    // is raised to 1, so that a page click still moves the bar.
    b->setPageStep(std::max(1, (max - min) / 10));
    b->setTracking(false); // a drag reports its end only
    b->setMinimumWidth(150);
    ScrollBar[QString::fromLatin1(name).mid(9).toInt()] = b;
    return b;
}

// Files the label under the number in its name, "Label36" as 36. These numbers do not follow the
// numbers of the bars, so each handler names its own pair.
QLabel* TForm900::valueLabel(QGroupBox* box, const char* name) {
    auto* l = new QLabel(QStringLiteral("[0]"), box);
    l->setObjectName(QString::fromLatin1(name));
    Label[QString::fromLatin1(name).mid(5).toInt()] = l;
    return l;
}

// Files the button under its number, "Panel6" as 6, and adds it to the box as a captioned row. It
// has no colour until reset() sets one.
QToolButton* TForm900::swatch(QGroupBox* box, const char* name, const QString& caption) {
    auto* s = new QToolButton(box);
    s->setObjectName(QString::fromLatin1(name));
    s->setFixedSize(40, 20);
    s->setAutoRaise(false);
    Swatch[QString::fromLatin1(name).mid(5).toInt()] = s;
    addRow(box, caption, s);
    return s;
}

// Reads the colour from the "colour" property written by setColour; the style sheet is for display
// only.
QColor TForm900::colourOf(QToolButton* s) const {
    return s->property("colour").value<QColor>();
}

void TForm900::setColour(QToolButton* s, QColor colour) {
    s->setProperty("colour", colour);
    // name() gives the form #rrggbb, so the button shows the colour without its alpha, while the
    // property keeps the whole QColor.
    s->setStyleSheet(QStringLiteral("background-color: %1;").arg(colour.name()));
}

// A cancelled colour dialog returns an invalid colour and the old one stays. The handler runs in
// either case, so cancelling still draws the effect with the present settings.
void TForm900::pickColour(QToolButton* s, void (TForm900::*handler)()) {
    const QColor chosen = QColorDialog::getColor(colourOf(s), this);
    if (chosen.isValid()) setColour(s, chosen);
    (this->*handler)();
}

// Builds the twelve effect groups inside Panel. Every control that reset() must silence has to be
// a descendant of Panel, since reset() finds them there. A new bar also needs a starting value in
// reset().
QWidget* TForm900::buildEffects() {
    Panel = new QWidget;
    Panel->setObjectName(QStringLiteral("Panel"));
    auto* column = new QVBoxLayout(Panel);
    // Bars react to each change of value, including one made by the program, which is why reset()
    // blocks their signals.
    const auto onChange = [this](QScrollBar* b, void (TForm900::*handler)()) {
        connect(b, &QScrollBar::valueChanged, this,
                ui::guarded(b, [this, handler](int) { (this->*handler)(); }));
    };
    // clicked comes only from the user or from click(), not from setChecked(), so setting a box or
    // radio button in code runs no handler.
    const auto onClick = [this](QAbstractButton* b, void (TForm900::*handler)()) {
        connect(b, &QAbstractButton::clicked, this,
                ui::guarded(b, [this, handler](bool) { (this->*handler)(); }));
    };
    // The swatch first asks for a colour and then runs the effect, both inside pickColour.
    const auto onSwatch = [this](QToolButton* s, void (TForm900::*handler)()) {
        connect(s, &QToolButton::clicked, this,
                ui::guarded(s, [this, s, handler](bool) { pickColour(s, handler); }));
    };

    QGroupBox* adjust = group(column, Panel, 1, QStringLiteral("Adjustments"));
    // One row per bar. Red, Green and Blue share a handler because the three values go into a
    // single call.
    const struct {
        const char* bar;
        const char* caption;
        int min, max;
        const char* label;
        void (TForm900::*handler)();
    } adjustments[] = {
        {"ScrollBar1", "Red", -255, 255, "Label11", &TForm900::ScrollBar1Change},
        {"ScrollBar2", "Green", -255, 255, "Label12", &TForm900::ScrollBar1Change},
        {"ScrollBar3", "Blue", -255, 255, "Label13", &TForm900::ScrollBar1Change},
        {"ScrollBar4", "Contrast", -255, 255, "Label14", &TForm900::ScrollBar4Change},
        {"ScrollBar5", "Brightness", -255, 255, "Label15", &TForm900::ScrollBar5Change},
        {"ScrollBar6", "Saturation", -128, 128, "Label16", &TForm900::ScrollBar6Change},
        {"ScrollBar14", "Posterize", 0, 255, "Label36", &TForm900::ScrollBar14Change},
        {"ScrollBar15", "Solarize", 0, 255, "Label38", &TForm900::ScrollBar15Change},
    };
    for (const auto& a : adjustments) {
        QScrollBar* b = bar(adjust, a.bar, QString::fromLatin1(a.caption), a.min, a.max);
        addRow(adjust, QString::fromLatin1(a.caption), b, valueLabel(adjust, a.label));
        onChange(b, a.handler);
    }

    QGroupBox* common = group(column, Panel, 2, QStringLiteral("Common Effects"));
    for (int i = 1; i <= 12; ++i) {
        auto* b = new QToolButton(common);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(i));
        b->setText(QString::fromLatin1(kCommonCaptions[i - 1]));
        // Three buttons to a row: button 5 gives (5 - 1) / 3 = 1 and (5 - 1) % 3 = 1, the middle
        // of the second row.
        gridOf(common)->addWidget(b, (i - 1) / 3, (i - 1) % 3);
        // The button passes itself, because the shared handler reads the effect number from its
        // object name.
        connect(b, &QToolButton::clicked, this, ui::guarded(b, [this, b](bool) { SpeedButton1Click(b); }));
    }

    QGroupBox* custom = group(column, Panel, 3, QStringLiteral("Custom Convolution Filter"));
    // The cells of a new QTableWidget have no items and item() would return null. Each cell gets
    // one below, since reset() and SpeedButton13Click use the result unchecked.
    StringGrid1 = new QTableWidget(3, 3, custom);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setDefaultSectionSize(48);
    StringGrid1->verticalHeader()->setDefaultSectionSize(22);
    // Three cells of 48 by 22 plus 4 pixels each way, 148 by 70, so the grid fits without scroll
    // bars.
    StringGrid1->setFixedSize(3 * 48 + 4, 3 * 22 + 4);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            StringGrid1->setItem(r, c, new QTableWidgetItem);
    gridOf(custom)->addWidget(StringGrid1, 0, 0, 1, 3);
    Edit1 = new QLineEdit(custom);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    addRow(custom, QStringLiteral("Divisor"), Edit1);
    auto* apply = new QToolButton(custom);
    apply->setObjectName(QStringLiteral("SpeedButton13"));
    apply->setText(QStringLiteral("Apply"));
    gridOf(custom)->addWidget(apply, gridOf(custom)->rowCount(), 1);
    onClick(apply, &TForm900::SpeedButton13Click);

    QGroupBox* blur = group(column, Panel, 4, QStringLiteral("Blur"));
    auto* simple = new QToolButton(blur);
    simple->setObjectName(QStringLiteral("SpeedButton14"));
    simple->setText(QStringLiteral("Simple blur"));
    gridOf(blur)->addWidget(simple, 0, 1);
    onClick(simple, &TForm900::SpeedButton14Click);
    addRow(blur, QStringLiteral("Gaussian blur"), bar(blur, "ScrollBar7", {}, 1, 50),
           valueLabel(blur, "Label20"));
    addRow(blur, QStringLiteral("Split blur"), bar(blur, "ScrollBar8", {}, 1, 50),
           valueLabel(blur, "Label23"));
    // The bars are looked up by number only after the calls above have created and stored them.
    onChange(ScrollBar[7], &TForm900::ScrollBar7Change);
    onChange(ScrollBar[8], &TForm900::ScrollBar8Change);

    QGroupBox* emboss = group(column, Panel, 5, QStringLiteral("Emboss"));
    RadioButton[1] = radio(emboss, "RadioButton1", QStringLiteral("Simple Emboss"));
    RadioButton[2] = radio(emboss, "RadioButton2", QStringLiteral("RuggedRusty Emboss"));
    RadioButton[3] = radio(emboss, "RadioButton3", QStringLiteral("Topographical Emboss"));
    ComboBox1 = list(emboss, "ComboBox1", kDirections, 8);
    addRow(emboss, QStringLiteral("Direction"), ComboBox1);
    CheckBox[1] = check(emboss, "CheckBox1", QStringLiteral("IsColor"));
    addRow(emboss, QStringLiteral("Amount"), bar(emboss, "ScrollBar9", {}, 1, 10),
           valueLabel(emboss, "Label26"));
    addRow(emboss, QStringLiteral("Roughness"), bar(emboss, "ScrollBar10", {}, 1, 50),
           valueLabel(emboss, "Label28"));
    CheckBox[2] = check(emboss, "CheckBox2", QStringLiteral("IsRusty"));
    addRow(emboss, QStringLiteral("Precision"), bar(emboss, "ScrollBar11", {}, 1, 100),
           valueLabel(emboss, "Label30"));
    for (int i = 1; i <= 3; ++i)
        onClick(RadioButton[i], &TForm900::RadioButton1Click);
    onClick(CheckBox[1], &TForm900::ScrollBar9Change);
    onClick(CheckBox[2], &TForm900::ScrollBar9Change);
    // activated reports only a choice made by the user, also when the same item is chosen again,
    // so it can redraw an effect that another one has replaced.
    connect(ComboBox1, &QComboBox::activated, this,
            ui::guarded(ComboBox1, [this](int) { ScrollBar9Change(); }));
    for (int i : {9, 10, 11})
        onChange(ScrollBar[i], &TForm900::ScrollBar9Change);

    QGroupBox* noise = group(column, Panel, 6, QStringLiteral("Add Noise"));
    addRow(noise, QStringLiteral("Mono Noise"), bar(noise, "ScrollBar12", {}, 0, 255),
           valueLabel(noise, "Label32"));
    addRow(noise, QStringLiteral("Color Noise"), bar(noise, "ScrollBar13", {}, 0, 255),
           valueLabel(noise, "Label34"));
    onChange(ScrollBar[12], &TForm900::ScrollBar12Change);
    onChange(ScrollBar[13], &TForm900::ScrollBar13Change);

    QGroupBox* transform = group(column, Panel, 7, QStringLiteral("Transformations"));
    addRow(transform, QStringLiteral("Mosaic"), bar(transform, "ScrollBar16", {}, 0, 30),
           valueLabel(transform, "Label42"));
    addRow(transform, QStringLiteral("Spray"), bar(transform, "ScrollBar17", {}, 0, 100),
           valueLabel(transform, "Label45"));
    auto* mirror = new QLabel(QStringLiteral("Mirror (Flip)"), transform);
    gridOf(transform)->addWidget(mirror, gridOf(transform)->rowCount(), 0);
    CheckBox[3] = check(transform, "CheckBox3", QStringLiteral("Horizontal"));
    CheckBox[4] = check(transform, "CheckBox4", QStringLiteral("Vertical"));
    onChange(ScrollBar[16], &TForm900::ScrollBar16Change);
    onChange(ScrollBar[17], &TForm900::ScrollBar17Change);
    onClick(CheckBox[3], &TForm900::CheckBox3Click);
    onClick(CheckBox[4], &TForm900::CheckBox3Click);

    QGroupBox* pencil = group(column, Panel, 8, QStringLiteral("Pencil Drawing"));
    addRow(pencil, QStringLiteral("Density"), bar(pencil, "ScrollBar18", {}, 0, 255),
           valueLabel(pencil, "Label46"));
    addRow(pencil, QStringLiteral("Inaccuracy"), bar(pencil, "ScrollBar19", {}, 0, 255),
           valueLabel(pencil, "Label48"));
    onChange(ScrollBar[18], &TForm900::ScrollBar18Change);
    onChange(ScrollBar[19], &TForm900::ScrollBar18Change);

    QGroupBox* brush = group(column, Panel, 9, QStringLiteral("Mono Brush Drawing"));
    onSwatch(swatch(brush, "Panel6", QStringLiteral("Brush Color")), &TForm900::ScrollBar20Change);
    onSwatch(swatch(brush, "Panel7", QStringLiteral("Background Color")), &TForm900::ScrollBar20Change);
    addRow(brush, QStringLiteral("Brush Width"), bar(brush, "ScrollBar20", {}, 1, 20),
           valueLabel(brush, "Label52"));
    addRow(brush, QStringLiteral("Density"), bar(brush, "ScrollBar21", {}, 0, 255),
           valueLabel(brush, "Label54"));
    addRow(brush, QStringLiteral("Noise"), bar(brush, "ScrollBar22", {}, 0, 255),
           valueLabel(brush, "Label56"));
    for (int i : {20, 21, 22})
        onChange(ScrollBar[i], &TForm900::ScrollBar20Change);

    QGroupBox* gradient = group(column, Panel, 10, QStringLiteral("Add Alpha Gradient"));
    ComboBox2 = list(gradient, "ComboBox2", kShapes, kGradientShapeCount);
    addRow(gradient, QStringLiteral("Type"), ComboBox2);
    onSwatch(swatch(gradient, "Panel9", QStringLiteral("Source Color")), &TForm900::ScrollBar23Change);
    onSwatch(swatch(gradient, "Panel8", QStringLiteral("Destination Color")), &TForm900::ScrollBar23Change);
    addRow(gradient, QStringLiteral("Alpha"), bar(gradient, "ScrollBar23", {}, 0, 100),
           valueLabel(gradient, "Label61"));
    // Unlike the other lists this one reacts to any change of index, also from code, but not when
    // the current item is chosen again.
    connect(ComboBox2, &QComboBox::currentIndexChanged, this,
            ui::guarded(ComboBox2, [this](int) { ScrollBar23Change(); }));
    onChange(ScrollBar[23], &TForm900::ScrollBar23Change);

    QGroupBox* interlaced = group(column, Panel, 11, QStringLiteral("Interlaced"));
    onSwatch(swatch(interlaced, "Panel10", QStringLiteral("Spurce Color")), &TForm900::ScrollBar24Change);
    addRow(interlaced, QStringLiteral("Line Width"), bar(interlaced, "ScrollBar24", {}, 1, 255),
           valueLabel(interlaced, "Label64"));
    addRow(interlaced, QStringLiteral("Space Width"), bar(interlaced, "ScrollBar25", {}, 1, 255),
           valueLabel(interlaced, "Label66"));
    addRow(interlaced, QStringLiteral("Alpha"), bar(interlaced, "ScrollBar26", {}, 0, 100),
           valueLabel(interlaced, "Label68"));
    for (int i : {24, 25, 26})
        onChange(ScrollBar[i], &TForm900::ScrollBar24Change);

    QGroupBox* frame = group(column, Panel, 12, QStringLiteral("Add Frame"));
    RadioButton[4] = radio(frame, "RadioButton4", QStringLiteral("Simple"));
    RadioButton[5] = radio(frame, "RadioButton5", QStringLiteral("Gradient"));
    RadioButton[6] = radio(frame, "RadioButton6", QStringLiteral("Artistic"));
    RadioButton[7] = radio(frame, "RadioButton7", QStringLiteral("Bitmap"));
    ComboBox3 = list(frame, "ComboBox3", kShapes, kGradientShapeCount);
    addRow(frame, QStringLiteral("FrameShape"), ComboBox3);
    ComboBox4 = list(frame, "ComboBox4", kTextures, kFrameTextureCount);
    addRow(frame, QStringLiteral("FrameType"), ComboBox4);
    CheckBox[5] = check(frame, "CheckBox5", QStringLiteral("Feathering"));
    // Both colours, the two lists, the bars and the check box of this group use the handler of its
    // radio buttons, because any of them redraws the whole frame.
    onSwatch(swatch(frame, "Panel11", QStringLiteral("Spurce Color")), &TForm900::RadioButton4Click);
    onSwatch(swatch(frame, "Panel12", QStringLiteral("Destination Color")), &TForm900::RadioButton4Click);
    addRow(frame, QStringLiteral("Width"), bar(frame, "ScrollBar27", {}, 1, 50),
           valueLabel(frame, "Label74"));
    addRow(frame, QStringLiteral("Alpha"), bar(frame, "ScrollBar28", {}, 0, 100),
           valueLabel(frame, "Label76"));
    for (int i = 4; i <= 7; ++i)
        onClick(RadioButton[i], &TForm900::RadioButton4Click);
    onClick(CheckBox[5], &TForm900::RadioButton4Click);
    connect(ComboBox3, &QComboBox::activated, this,
            ui::guarded(ComboBox3, [this](int) { RadioButton4Click(); }));
    connect(ComboBox4, &QComboBox::activated, this,
            ui::guarded(ComboBox4, [this](int) { RadioButton4Click(); }));
    onChange(ScrollBar[27], &TForm900::RadioButton4Click);
    onChange(ScrollBar[28], &TForm900::RadioButton4Click);
    return Panel;
}

// --- Creation, showing, reset

void TForm900::FormCreate() {
    ArtImg1->apply([](QImage& p) { ai_ChangeRgb(p, 0, 0, 0); });
    // Gives the controls their first values and enables only those that fit the preselected emboss
    // and frame kinds.
    reset();
}

void TForm900::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored. Running FormShow then would throw away the scan in progress.
    if (!event->spontaneous()) ui::guard(this, [this] { FormShow(); });
}

void TForm900::done(int result) {
    // The property holds a bare pointer to the target, which may not outlive this showing.
    // accept() and reject() both end in done(), so it is cleared on those paths and a later
    // showing without a target finds null.
    setProperty(kScanTargetProperty, QVariant());
    QDialog::done(result);
}

ui::Scanner& TForm900::scanner() const {
    return ui::services().scanner();
}

ScanTarget* TForm900::target() const {
    // showScanner stores the pointer as void* made from a ScanTarget*, so it must be cast back to
    // exactly that type. An unset property yields null.
    return static_cast<ScanTarget*>(property(kScanTargetProperty).value<void*>());
}

// Starts each showing from nothing: the devices are listed again, the controls return to their
// starting values and an earlier scan is dropped. The effects stay disabled until a scan succeeds.
void TForm900::FormShow() {
    Panel->setEnabled(false);
    bool available = false;
    {
        // The inner block ends the busy cursor before the message about a missing device can
        // appear.
        ui::BusyCursor busy;
        available = scanner().listDevices(devices_);
    }
    if (available) {
        ComboBox5->clear();
        for (std::size_t i = 0; i < devices_.size(); ++i)
            ComboBox5->addItem(ui::deviceLabel(devices_[i]), int(i));
        BitBtn1->setEnabled(true);
        BitBtn2->setEnabled(false);
    } else {
        // With an empty list, scanDeviceIndex() cannot match a name left in the box.
        devices_.clear();
        BitBtn1->setEnabled(false);
        BitBtn2->setEnabled(false);
        ui::services().message(QStringLiteral("TWAIN meghajtó nem elérhető!!!"), kError);
    }
    reset();
    clearPictures();
}

void TForm900::clearPictures() {
    Imgscan = QImage();
    tmpimg = QImage();
    ArtImg1->clear();
}

// Puts the effect controls back to their starting values without touching the picture. Callers
// that want the unedited picture must set it themselves, as BitBtn5Click does.
void TForm900::reset() {
    // The blockers live until the function returns. Without them each setValue() that changes a
    // bar would run its handler and redraw the picture with an effect nobody asked for.
    std::vector<std::unique_ptr<QSignalBlocker>> blocked;
    for (QObject* child : Panel->findChildren<QObject*>())
        blocked.push_back(std::make_unique<QSignalBlocker>(child));
    // The middle of the ranges that go below zero, and the minimum of the others in this list.
    for (int i : {1, 2, 3, 4, 5, 6, 14, 15, 12, 13, 16, 17})
        ScrollBar[i]->setValue(0);
    // These bars start at their minimum, which is 1 and not 0.
    for (int i : {7, 8, 9, 20, 24, 25})
        ScrollBar[i]->setValue(1);
    for (int i : {10, 11, 23, 26, 28})
        ScrollBar[i]->setValue(50);
    for (int i : {18, 21, 22})
        ScrollBar[i]->setValue(255);
    ScrollBar[19]->setValue(150);
    ScrollBar[27]->setValue(20);
    // A 1 in the centre and 0 around it, together with the divisor 1, is the neutral filter: each
    // pixel counts only itself.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            StringGrid1->item(r, c)->setText(r == 1 && c == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    ComboBox1->setCurrentIndex(3);
    ComboBox2->setCurrentIndex(1);
    ComboBox3->setCurrentIndex(1);
    ComboBox4->setCurrentIndex(1);
    Edit1->setText(QStringLiteral("1"));
    // Checking these clears the other radio buttons of their groups; the two groups have different
    // parents and do not affect each other.
    RadioButton[1]->setChecked(true);
    RadioButton[4]->setChecked(true);
    for (int i : {1, 3, 4, 5})
        CheckBox[i]->setChecked(false);
    CheckBox[2]->setChecked(true);
    setColour(Swatch[6], QColor(0, 128, 192));
    for (int i : {7, 8, 12})
        setColour(Swatch[i], Qt::white);
    for (int i : {9, 10, 11})
        setColour(Swatch[i], Qt::black);
    // The blocked signals and setChecked() run no click handlers, so the enabled states have to be
    // brought in line by hand.
    embossEnabling();
    frameEnabling();
}

bool TForm900::sourceManagerAvailable() {
    ui::BusyCursor busy;
    // The list is thrown away; devices_ keeps the list from FormShow, which matches the items of
    // the box.
    std::vector<ui::ScannerDevice> found;
    return scanner().listDevices(found);
}

// --- Buttons

int TForm900::scanDeviceIndex() const {
    const QString text = ComboBox5->currentText().trimmed();
    // Accepts either the label shown in the list or the plain device name, so a typed name works
    // too. The first match wins when two devices share a name, and -1 means no match.
    for (std::size_t i = 0; i < devices_.size(); ++i)
        if (text == ui::deviceLabel(devices_[i]) || text == devices_[i].name) return int(i);
    return -1;
}

// Opens the chosen device, asks for the settings, scans and closes. The device must stay open
// while the dialog runs, because the dialog reads its options and writes the chosen settings to
// it.
void TForm900::BitBtn1Click() {
    const int index = scanDeviceIndex();
    if (ComboBox5->currentText().trimmed().isEmpty() || index < 0) {
        ui::services().message(QStringLiteral("Nincs kiválasztva TWAIN meghajtó !!!"), kError);
        return;
    }
    QString error;
    if (!scanner().open(devices_[std::size_t(index)].name, error)) {
        ui::services().message(error, kError);
        return;
    }
    settings_->load(scanner());
    // The result is taken in, or its failure reported, before the device is closed. A rejected
    // dialog goes straight to close().
    if (settings_->exec() == QDialog::Accepted) Twain1PostScan(runScan(scanner(), this));
    scanner().close();
    // Also covers a cancelled dialog, where Twain1PostScan has not run.
    setScanState();
}

void TForm900::Twain1PostScan(const ui::ScanResult& result) {
    // A scan counts only when its status is Good and it really brought a picture; anything else is
    // reported and leaves Imgscan as it was.
    const bool whole = result.status == ui::ScanStatus::Good && !result.picture.isNull();
    // The product is taken in 64 bits: 60000 x 60000 is 3,600,000,000 and would overflow an int. A
    // picture of exactly kMaxScanPixels is still accepted.
    if (whole && result.picture.width() * qint64(result.picture.height()) > ui::kMaxScanPixels) {
        reportScanFailure({ui::ScanStatus::TooLarge, {}, {}});
    } else if (whole) {
        Imgscan = result.picture;
        FitScanToPhotoBox();
        ArtImg1->setPicture(tmpimg);
        RestoreWorkingImage();
    } else {
        reportScanFailure(result);
    }
    setScanState();
}

// Derives the buttons from Imgscan alone: without a scan only "Beolvas" works, with one only
// "Tárol" and the effects. A second scan therefore needs "Új" first.
void TForm900::setScanState() {
    const bool scanned = !Imgscan.isNull();
    BitBtn1->setEnabled(!scanned);
    BitBtn2->setEnabled(scanned);
    Panel->setEnabled(scanned);
}

void TForm900::BitBtn2Click() {
    // Hands over the displayed picture with its current effect, as a separate copy, so later edits
    // here do not reach the receiver. The form stays open, and without a target nothing happens.
    if (ScanTarget* to = target()) to->receiveScan(ArtImg1->picture().copy());
}

void TForm900::BitBtn3Click() {
    Panel->setEnabled(false);
    // Sets the buttons by hand because setScanState() looks only at Imgscan and would enable
    // "Beolvas" even with no device available.
    if (sourceManagerAvailable()) {
        BitBtn1->setEnabled(true);
        BitBtn2->setEnabled(false);
    } else {
        BitBtn1->setEnabled(false);
        BitBtn2->setEnabled(false);
        ui::services().message(QStringLiteral("TWAIN meghajtó nem elérhető!!!"), kError);
    }
    reset();
    clearPictures();
}

void TForm900::BitBtn4Click() {
    // Closes without handing over a picture; only "Tárol" does that.
    accept();
}

void TForm900::BitBtn5Click() {
    // Without a fitted scan there is nothing to go back to.
    if (tmpimg.isNull()) return;
    ui::BusyCursor busy;
    reset();
    // reset() runs no effect, so the unedited picture has to be put back here. The copy keeps
    // tmpimg apart from the displayed picture.
    ArtImg1->setPicture(tmpimg.copy());
}

const QImage& TForm900::shownPicture() const {
    return ArtImg1->picture();
}

// --- Pictures

void TForm900::FitScanToPhotoBox() {
    // The starting point for the effects. The copy gives it pixels of its own, whatever fitPhoto
    // returned.
    tmpimg = fitPhoto(Imgscan).copy();
}

// Puts a fresh copy of the fitted scan on display. Effects change the displayed picture in place,
// and tmpimg must stay as it was for the next one.
void TForm900::RestoreWorkingImage() {
    ArtImg1->setPicture(tmpimg.copy());
    ArtImg1->apply([](QImage& p) { ai_ChangeRgb(p, 0, 0, 0); });
}

// The common path of the effects: restore, then apply. Sharpen followed by a contrast of 20 shows
// the contrast alone. The effect is used before the call returns, so it may be a temporary.
void TForm900::runEffect(const std::function<void(QImage&)>& effect) {
    ui::BusyCursor busy;
    RestoreWorkingImage();
    ArtImg1->apply(effect);
}

void TForm900::showValue(QLabel* label, int value) {
    label->setText(QStringLiteral("[%1]").arg(value));
}

int TForm900::directionCode() const {
    const int item = ComboBox1->currentIndex();
    // With no item selected the index is -1 and the result is 0, the same code as "Left".
    return item >= 0 && item < 8 ? kDirectionCodes[item] : 0;
}

// --- Effect handlers

void TForm900::ScrollBar1Change() {
    // Reads all three bars whichever one moved, because the picture is drawn again from the
    // unedited scan and would otherwise lose the other two changes.
    const int r = ScrollBar[1]->value(), g = ScrollBar[2]->value(), b = ScrollBar[3]->value();
    runEffect([=](QImage& p) { ai_ChangeRgb(p, r, g, b); });
    showValue(Label[11], r);
    showValue(Label[12], g);
    showValue(Label[13], b);
}

void TForm900::ScrollBar4Change() {
    const int v = ScrollBar[4]->value();
    runEffect([v](QImage& p) { ai_Contrast(p, v); });
    showValue(Label[14], v);
}

void TForm900::ScrollBar5Change() {
    const int v = ScrollBar[5]->value();
    runEffect([v](QImage& p) { ai_Brightness(p, v); });
    showValue(Label[15], v);
}

void TForm900::ScrollBar6Change() {
    const int v = ScrollBar[6]->value();
    runEffect([v](QImage& p) { ai_Saturation(p, v); });
    showValue(Label[16], v);
}

void TForm900::ScrollBar14Change() {
    const int v = ScrollBar[14]->value();
    runEffect([v](QImage& p) { ai_Posterize(p, v); });
    showValue(Label[36], v);
}

void TForm900::ScrollBar15Change() {
    const int v = ScrollBar[15]->value();
    runEffect([v](QImage& p) { ai_Solarize(p, v); });
    showValue(Label[38], v);
}

void TForm900::SpeedButton1Click(QObject* sender) {
    // "SpeedButton" has eleven characters, so "SpeedButton12" leaves 12. A name without a number
    // gives 0 and the range check ignores it, which also protects the table lookup.
    const int button = sender->objectName().mid(11).toInt();
    if (button >= 1 && button <= 12) runEffect(commonEffect(button));
}

void TForm900::SpeedButton13Click() {
    ui::BusyCursor busy;
    // Comes before the input is read, so after a bad entry the display shows the unedited scan and
    // not an earlier effect.
    RestoreWorkingImage();
    // The cell in grid row 0, column 2 goes to index 3 * 2 + 0 = 6, and the centre cell to 3 * 1 +
    // 1 = 4.
    Kernel kernel{};
    bool ok = true;
    // Converts one field and remembers any failure in ok, which never turns true again. Spaces
    // around the number and a sign are accepted; an empty field or "1.5" is not.
    const auto integer = [&ok](const QString& text) {
        bool converted = false;
        const int value = text.trimmed().toInt(&converted, 10);
        ok = ok && converted;
        return value;
    };
    // Grid column c holds the neighbours of row c, grid row r those of column r.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            kernel[std::size_t(3 * c + r)] = integer(StringGrid1->item(r, c)->text());
    int divisor = integer(Edit1->text());
    // Must precede the divisor check: a failed conversion returns 0, and an unreadable divisor
    // would otherwise be replaced by 1 without a message.
    if (!ok) {
        ui::services().message(QStringLiteral("Please use only integers!"), ui::applicationTitle());
        return;
    }
    // A divisor of 0 is replaced by 1, and the field is changed to show the value really used.
    if (divisor == 0) {
        divisor = 1;
        Edit1->setText(QStringLiteral("1"));
    }
    ArtImg1->apply([&](QImage& p) { ai_CustomFilter(p, kernel, divisor); });
}

void TForm900::SpeedButton14Click() {
    runEffect(ai_Blur);
}

void TForm900::ScrollBar7Change() {
    const int v = ScrollBar[7]->value();
    runEffect([v](QImage& p) { ai_GaussianBlur(p, lowByte(v)); });
    showValue(Label[20], v);
}

void TForm900::ScrollBar8Change() {
    const int v = ScrollBar[8]->value();
    runEffect([v](QImage& p) { ai_SplitBlur(p, lowByte(v)); });
    showValue(Label[23], v);
}

// Roughness and IsRusty apply to the rugged kind only, Precision to the topographical one only,
// and IsColor to the two kinds other than rugged. The Amount bar and the direction serve all three
// and stay enabled.
void TForm900::embossEnabling() {
    const bool rugged = RadioButton[2]->isChecked();
    const bool topographical = RadioButton[3]->isChecked();
    ScrollBar[10]->setEnabled(rugged);
    ScrollBar[11]->setEnabled(topographical);
    CheckBox[1]->setEnabled(!rugged);
    CheckBox[2]->setEnabled(rugged);
}

void TForm900::RadioButton1Click() {
    embossEnabling();
    ScrollBar9Change();
}

// Serves every control of the emboss group: the checked radio button picks the operation, and each
// operation takes only the values it uses. Moving the Amount bar therefore also draws the emboss.
void TForm900::ScrollBar9Change() {
    const int amount = ScrollBar[9]->value();
    const int roughness = ScrollBar[10]->value();
    const int precision = ScrollBar[11]->value();
    const int direction = directionCode();
    const bool colour = CheckBox[1]->isChecked();
    const bool rusty = CheckBox[2]->isChecked();
    if (RadioButton[1]->isChecked())
        runEffect([=](QImage& p) { ai_Emboss(p, lowByte(amount), direction, colour); });
    else if (RadioButton[2]->isChecked())
        runEffect([=](QImage& p) { ai_RuggedRustyEmboss(p, direction, amount, roughness, rusty); });
    else if (RadioButton[3]->isChecked())
        runEffect(
            [=](QImage& p) { ai_TopographicalEmboss(p, direction, colour, amount, lowByte(precision)); });
    // The three labels are refreshed together, whichever control called the handler.
    showValue(Label[26], amount);
    showValue(Label[28], roughness);
    showValue(Label[30], precision);
}

void TForm900::ScrollBar12Change() {
    const int v = ScrollBar[12]->value();
    runEffect([v](QImage& p) { ai_AddMonoNoise(p, v); });
    showValue(Label[32], v);
}

void TForm900::ScrollBar13Change() {
    const int v = ScrollBar[13]->value();
    runEffect([v](QImage& p) { ai_AddColorNoise(p, v); });
    showValue(Label[34], v);
}

void TForm900::ScrollBar16Change() {
    const int v = ScrollBar[16]->value();
    runEffect([v](QImage& p) { ai_Mosaic(p, v); });
    showValue(Label[42], v);
}

void TForm900::ScrollBar17Change() {
    const int v = ScrollBar[17]->value();
    runEffect([v](QImage& p) { ai_Spray(p, lowByte(v)); });
    showValue(Label[45], v);
}

void TForm900::CheckBox3Click() {
    // The boxes describe the wanted picture and are not toggles on the present one: with both
    // cleared the effect does nothing and the restored, unflipped scan remains.
    const bool horizontal = CheckBox[3]->isChecked();
    const bool vertical = CheckBox[4]->isChecked();
    runEffect([=](QImage& p) {
        if (horizontal) ai_HorizontalMirror(p);
        if (vertical) ai_VerticalMirror(p);
    });
}

void TForm900::ScrollBar18Change() {
    const int density = ScrollBar[18]->value();
    const int inaccuracy = ScrollBar[19]->value();
    runEffect([=](QImage& p) { ai_PencilDrawing(p, lowByte(density), lowByte(inaccuracy)); });
    showValue(Label[46], density);
    showValue(Label[48], inaccuracy);
}

void TForm900::ScrollBar20Change() {
    // Swatch 6 is the brush and 7 the background, in the order the group builds them.
    const QColor brush = colourOf(Swatch[6]);
    const QColor background = colourOf(Swatch[7]);
    const int width = ScrollBar[20]->value(), density = ScrollBar[21]->value(),
              noise = ScrollBar[22]->value();
    runEffect([=](QImage& p) {
        ai_MonoBrushDrawing(p, brush, background, lowByte(width), lowByte(density), lowByte(noise));
    });
    showValue(Label[52], width);
    showValue(Label[54], density);
    showValue(Label[56], noise);
}

void TForm900::ScrollBar23Change() {
    // Here the higher number comes first: Swatch 9 is the source and 8 the destination.
    const QColor source = colourOf(Swatch[9]);
    const QColor destination = colourOf(Swatch[8]);
    const int alpha = ScrollBar[23]->value();
    // An empty selection, -1, counts as the first shape.
    const int shape = std::max(0, ComboBox2->currentIndex());
    runEffect([=](QImage& p) { ai_AddAlphaGradient(p, source, destination, lowByte(alpha), shape); });
    showValue(Label[61], alpha);
}

void TForm900::ScrollBar24Change() {
    const QColor colour = colourOf(Swatch[10]);
    const int line = ScrollBar[24]->value(), space = ScrollBar[25]->value(), alpha = ScrollBar[26]->value();
    runEffect([=](QImage& p) { ai_Interlaced(p, colour, lowByte(line), lowByte(space), lowByte(alpha)); });
    showValue(Label[64], line);
    showValue(Label[66], space);
    showValue(Label[68], alpha);
}

// The texture list belongs to the artistic frame, the first colour to the simple and gradient
// ones, the second colour to the gradient alone, and feathering to every kind but the simple one.
// A disabled control keeps its value for when its kind is chosen again.
void TForm900::frameEnabling() {
    const bool simple = RadioButton[4]->isChecked();
    const bool gradient = RadioButton[5]->isChecked();
    const bool artistic = RadioButton[6]->isChecked();
    ComboBox4->setEnabled(artistic);
    Swatch[11]->setEnabled(simple || gradient);
    Swatch[12]->setEnabled(gradient);
    CheckBox[5]->setEnabled(!simple);
}

// Draws the frame for any change in the group. The settings are all read up front, then the
// checked radio button picks the operation, which receives only those it needs. Width is passed
// whole, alpha as a byte.
void TForm900::RadioButton4Click() {
    const int width = ScrollBar[27]->value();
    const int alpha = ScrollBar[28]->value();
    showValue(Label[74], width);
    showValue(Label[76], alpha);
    // Called here because this is also the click handler of the radio buttons; for the other
    // controls it changes nothing.
    frameEnabling();
    const int shape = std::max(0, ComboBox3->currentIndex());
    const int texture = std::max(0, ComboBox4->currentIndex());
    const bool feathering = CheckBox[5]->isChecked();
    const QColor source = colourOf(Swatch[11]);
    const QColor destination = colourOf(Swatch[12]);
    if (RadioButton[4]->isChecked())
        runEffect([=](QImage& p) { ai_AddSimpleFrame(p, width, lowByte(alpha), source, shape); });
    else if (RadioButton[5]->isChecked())
        runEffect([=](QImage& p) {
            ai_AddGradientFrame(p, width, lowByte(alpha), source, destination, shape, feathering);
        });
    else if (RadioButton[6]->isChecked())
        runEffect(
            [=](QImage& p) { ai_AddArtisticFrame(p, width, lowByte(alpha), shape, texture, feathering); });
    else if (RadioButton[7]->isChecked())
        runEffect(
            [=](QImage& p) { ai_AddBitmapFrame(p, frameTile(), width, lowByte(alpha), shape, feathering); });
}

} // namespace imaging
