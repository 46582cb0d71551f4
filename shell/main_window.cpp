/*
 * Builds the program's main window from the command table and drives its life from start-up to
 * shutdown. Menu items and tool buttons come from the same commands(), and each one that can run
 * is kept in controls_ with its command, so enabling, lookup by name and invoke() work on one
 * list. A click goes through ui::guard into run(), which checks availability and the command's
 * guard, then opens a form or a report, or runs an action. The first show sizes and centres the
 * window, sets ProgramDir and arms today's diary query, which waits for the first paint. Every way
 * out ends in terminateProgram(), where terminating_ keeps the question and the signal from coming
 * twice.
 */
#include "shell/main_window.h"

#include "shell/diary_queries.h"
#include "shell/startup.h"
#include "store/config.h"
#include "store/data_module.h"
#include "store/report_registry.h"
#include "dbase/file_view.h"
#include "ui/error_handler.h"
#include "ui/value_text.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/report/preview.h"
#include "ui/services.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace shell {

namespace {

// The window Form1() hands out. The constructor sets it and the destructor clears it, so callers
// must expect null before the window is made and after it is gone.
TForm1* current = nullptr;

// Size of the drawn background and also the minimum size of the label that shows it, so these two
// numbers set the smallest size of the window's central area.
constexpr int imageWidth = 862;
constexpr int imageHeight = 498;

// The clock of the status bar. Dates are written the same way everywhere in the program.
QString clockText(const QDateTime& t) {
    return ui::dateTimeText(t);
}

// --- Tool button glyphs, drawn rather than shipped as pictures. Disabled, every glyph is the same
// flat grey: the style's own greying keeps some colours darker than others.

enum class Glyph { Add, Receive, Issue, MasterData, Undelete, Purge, Search, Browse, Diary, Help, Exit };

// Picks the picture by the button's object name, which is the command's name in the table. A name
// missing here still gets an icon, the Browse one, so a new tool button needs an entry only if it
// should look different.
Glyph glyphOf(const QString& button) {
    static const QHash<QString, Glyph> glyphs = {
        {QStringLiteral("SpeedButton3"), Glyph::Add},
        {QStringLiteral("SpeedButton2"), Glyph::Add},
        {QStringLiteral("SpeedButton4"), Glyph::Add},
        {QStringLiteral("SpeedButton1"), Glyph::Add},
        {QStringLiteral("SpeedButton5"), Glyph::Receive},
        {QStringLiteral("SpeedButton6"), Glyph::Issue},
        {QStringLiteral("SpeedButton7"), Glyph::MasterData},
        {QStringLiteral("SpeedButton8"), Glyph::Undelete},
        {QStringLiteral("SpeedButton9"), Glyph::Purge},
        {QStringLiteral("SpeedButton13"), Glyph::Search},
        {QStringLiteral("SpeedButton11"), Glyph::Search},
        {QStringLiteral("SpeedButton12"), Glyph::Search},
        {QStringLiteral("SpeedButton10"), Glyph::Browse},
        {QStringLiteral("SpeedButton14"), Glyph::Browse},
        {QStringLiteral("SpeedButton15"), Glyph::Browse},
        {QStringLiteral("SpeedButton16"), Glyph::Add},
        {QStringLiteral("SpeedButton17"), Glyph::Search},
        {QStringLiteral("SpeedButton18"), Glyph::Browse},
        {QStringLiteral("SpeedButton21"), Glyph::Diary},
        {QStringLiteral("SpeedButton19"), Glyph::Help},
        {QStringLiteral("SpeedButton20"), Glyph::Exit},
    };
    return glyphs.value(button, Glyph::Browse);
}

} // namespace

// Draws the glyph, then paints the grey over it with SourceIn, which takes the colour from the
// fill and the coverage from what is already there. Transparent pixels stay transparent and soft
// edges stay soft, so the shape survives in one flat colour.
QPixmap disabledLook(const QPixmap& glyph) {
    QPixmap out(glyph.size());
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawPixmap(0, 0, glyph);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn); // keeps the shape, not the colours
    p.fillRect(out.rect(), kDisabledGlyphColor);
    return out;
}

namespace {

// Draws one glyph on a transparent 16 by 16 pixmap, the tool bar's icon size, and returns an icon
// with a normal and a disabled picture. Each case sets the pen and brush it needs, since the blue
// pen set beforehand is only the default.
QIcon drawGlyph(Glyph glyph) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x20, 0x40, 0x80);
    p.setPen(QPen(ink, 1.5));
    switch (glyph) {
    case Glyph::Add:
        p.setPen(QPen(QColor(0x20, 0x90, 0x30), 3));
        p.drawLine(8, 2, 8, 14);
        p.drawLine(2, 8, 14, 8);
        break;
    case Glyph::Receive:
    case Glyph::Issue: {
        p.setBrush(glyph == Glyph::Receive ? QColor(0x20, 0x90, 0x30) : QColor(0xc0, 0x50, 0x20));
        p.setPen(Qt::NoPen);
        QPainterPath arrow;
        if (glyph == Glyph::Receive) {
            arrow.addPolygon(QPolygonF({{5, 1}, {11, 1}, {11, 7}, {15, 7}, {8, 15}, {1, 7}, {5, 7}}));
        } else {
            arrow.addPolygon(QPolygonF({{5, 15}, {11, 15}, {11, 9}, {15, 9}, {8, 1}, {1, 9}, {5, 9}}));
        }
        p.drawPath(arrow);
        break;
    }
    case Glyph::MasterData:
        p.setBrush(QColor(0xf0, 0xc8, 0x50));
        p.drawRect(QRectF(1.5, 4.5, 13, 10));
        p.drawRect(QRectF(1.5, 2.5, 6, 2));
        break;
    case Glyph::Undelete:
        p.setPen(QPen(QColor(0x20, 0x90, 0x30), 2));
        // Qt counts arc angles in sixteenths of a degree, and a negative span runs clockwise: from
        // 90 degrees (the top) through 270 degrees to the left side. The arc therefore starts at
        // (8, 3), where the two lines below meet as the arrow's tip.
        p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, -270 * 16);
        p.drawLine(QPointF(8, 3), QPointF(5, 1));
        p.drawLine(QPointF(8, 3), QPointF(5, 6));
        break;
    case Glyph::Purge:
        p.setPen(QPen(QColor(0xc0, 0x20, 0x20), 2.5));
        p.drawLine(3, 3, 13, 13);
        p.drawLine(13, 3, 3, 13);
        break;
    case Glyph::Search:
        p.setPen(QPen(ink, 2));
        p.drawEllipse(QRectF(2, 2, 8, 8));
        p.setPen(QPen(ink, 3));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
        break;
    case Glyph::Browse:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        // Rules the sheet with three lines, at y = 5, 8 and 11.
        for (int y = 5; y <= 11; y += 3)
            p.drawLine(5, y, 11, y);
        break;
    case Glyph::Diary:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2.5, 13, 12));
        p.fillRect(QRectF(1.5, 2.5, 13, 3), QColor(0xc0, 0x20, 0x20));
        p.drawLine(5, 9, 11, 9);
        p.drawLine(5, 12, 9, 12);
        break;
    case Glyph::Help: {
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(14);
        p.setFont(f);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case Glyph::Exit:
        p.setBrush(QColor(0xc0, 0x20, 0x20));
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        p.setPen(QPen(Qt::white, 2));
        p.drawPoint(QPointF(10, 8));
        break;
    }
    // The painter has to be finished before the pixmap is copied into the icon and read again by
    // disabledLook().
    p.end();
    QIcon icon(pm);
    icon.addPixmap(disabledLook(pm), QIcon::Disabled);
    return icon;
}

// A vertical gradient with the program's name across the middle, in white at alpha 200 of 255 so
// that the gradient shows through a little.
QPixmap backgroundPicture() {
    QPixmap pm(imageWidth, imageHeight);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, imageHeight);
    g.setColorAt(0, QColor(0x1c, 0x3f, 0x6e));
    g.setColorAt(1, QColor(0x9c, 0xb8, 0xd8));
    p.fillRect(pm.rect(), g);
    QFont f = p.font();
    f.setPixelSize(72);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 200));
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("Kelvaro"));
    return pm;
}

} // namespace

TForm1* Form1() {
    return current;
}

// The order of the steps matters. The form host comes first because available() asks it about
// forms, the status bar labels exist before the hint panel and the timer that write to them, and
// updateCommands() runs once both the menu and the tool bar have filled controls_.
TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kelvaro:"));
    setContextMenuPolicy(Qt::PreventContextMenu); // no tool bar hiding
    QFont small = font();
    small.setPointSize(8); // the menu bar and the tool bar fit the picture's width
    setFont(small);
    current = this;

    host_ = new ui::FormHost(this, this);
    ui::FormHost::setCurrent(host_);

    buildMenu();
    buildToolBar();

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setMinimumSize(imageWidth, imageHeight);
    Image1->setScaledContents(true); // a wider menu bar than the picture widens the window
    Image1->setPixmap(backgroundPicture());
    setCentralWidget(Image1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    hintLabel_ = new QLabel(StatusBar1);
    hintLabel_->setObjectName(QStringLiteral("StatusPanel1"));
    hintLabel_->setFixedWidth(700);
    clockLabel_ = new QLabel(StatusBar1);
    clockLabel_->setObjectName(QStringLiteral("StatusPanel2"));
    // Wide enough for the clock in whatever font the system gives.
    clockLabel_->setFixedWidth(std::max(
        100, clockLabel_->fontMetrics().horizontalAdvance(QStringLiteral("0000.00.00 00:00:00")) + 8));
    clockLabel_->setAlignment(Qt::AlignCenter);
    StatusBar1->addWidget(hintLabel_);
    StatusBar1->addWidget(clockLabel_);
    setStatusBar(StatusBar1);
    hintPanel_ = new ui::HintPanel(hintLabel_, this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    // Timer1Timer() runs inside ui::guard, like the command slots, so an exception is dealt with
    // there and does not escape into Qt's event loop.
    connect(Timer1, &QTimer::timeout, this, [this] { ui::guard(this, [this] { Timer1Timer(); }); });
    Timer1->start();

    updateCommands(); // nothing exists yet: only the program's own commands can run
    FormCreate();
}

// Both globals are cleared only if they still point to this window and its host, so a window made
// later keeps its own registration.
TForm1::~TForm1() {
    if (current == this) current = nullptr;
    if (ui::FormHost::current() == host_) ui::FormHost::setCurrent(nullptr);
    delete hintPanel_; // stops watching the application before the panel goes
    hintPanel_ = nullptr;
}

void TForm1::FormCreate() {
    // The application error handler is the application object itself (ui::Application), in place
    // before any window exists.
}

// Has to be called before the first show, because FormShow() reads the folder once. Left empty,
// the data module's folder is used, and without a data module the current directory.
void TForm1::setDataFolder(const std::filesystem::path& folder) {
    dataFolder_ = folder;
}

// Turns the flat table into nested menus by each command's level. After a submenu at level 0, open
// holds one menu, so a level 1 item finds its parent at open[0]; a submenu at level 1 becomes
// open[1], the parent for level 2. The next level 0 entry empties the list again. A submenu must
// therefore stand directly before its contents in the table.
void TForm1::buildMenu() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);
    std::vector<QMenu*> open; // the submenu of each level above the current item
    for (const Command& c : commands()) {
        if (c.place != CommandPlace::Menu) continue;
        // Drops the menus deeper than this item. If the table skipped a level, the gap would be
        // filled with null and the item would land on the menu bar itself.
        open.resize(c.level);
        QMenu* parentMenu = c.level > 0 ? open[c.level - 1] : nullptr;
        switch (c.kind) {
        case CommandKind::Submenu: {
            QMenu* m = parentMenu ? parentMenu->addMenu(c.caption) : MainMenu1->addMenu(c.caption);
            m->setObjectName(c.name);
            m->menuAction()->setObjectName(c.name);
            ui::setHint(m->menuAction(), c.hint);
            // What is available shows when a menu opens: a form or action registered late lights up.
            if (!parentMenu) connect(m, &QMenu::aboutToShow, this, &TForm1::updateCommands);
            open.push_back(m);
            break;
        }
        case CommandKind::Separator:
            // A separator at level 0 has no menu to go into and is left out.
            if (parentMenu) parentMenu->addSeparator()->setObjectName(c.name);
            break;
        default: {
            QAction* a = parentMenu ? parentMenu->addAction(c.caption) : MainMenu1->addAction(c.caption);
            a->setObjectName(c.name);
            ui::setHint(a, c.hint);
            // The slot and controls_ both keep the address of the table entry, not a copy, so the
            // entries of commands() must stay in place as long as the window lives.
            connect(a, &QAction::triggered, this, [this, &c] { ui::guard(this, [&] { run(c); }); });
            controls_.push_back({&c, a, nullptr});
            break;
        }
        }
    }
}

// Makes the tool bar's buttons in table order. They join the same controls_ list as the menu
// items, with the button set and the action null, which is how later code tells the two apart.
void TForm1::buildToolBar() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(16, 16));
    addToolBar(Qt::TopToolBarArea, ToolBar1);
    for (const Command& c : commands()) {
        if (c.place != CommandPlace::ToolBar) continue;
        if (c.kind == CommandKind::Separator) {
            ToolBar1->addSeparator()->setObjectName(c.name);
            continue;
        }
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(c.name);
        b->setText(c.caption);
        b->setIcon(drawGlyph(glyphOf(c.name)));
        b->setToolButtonStyle(c.caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setFixedHeight(22);
        b->setMinimumWidth(23);
        b->setFocusPolicy(Qt::NoFocus); // speed buttons never take the focus
        ui::setHint(b, c.hint);
        connect(b, &QToolButton::clicked, this, [this, &c] { ui::guard(this, [&] { run(c); }); });
        ToolBar1->addWidget(b);
        controls_.push_back({&c, nullptr, b});
    }
}

// Says whether a command could run right now: its form is known to the host, its report is
// registered, or its action is. Shutdown and printer setup need no registration because run()
// handles them itself. Submenus and separators give false.
bool TForm1::available(const Command& c) const {
    switch (c.kind) {
    case CommandKind::Form:
        return host_->has(c.target);
    case CommandKind::Report:
        return store::hasReport(c.target);
    case CommandKind::Special:
        return c.target == QLatin1String(action::ShutDown) ||
               c.target == QLatin1String(action::PrinterSetup) || hasAction(c.target);
    default:
        return false;
    }
}

// Brings every menu item and tool button in line with available(). It runs in the constructor, at
// the first show and whenever a top level menu opens, so between those moments a control may show
// an older state.
void TForm1::updateCommands() {
    for (const Control& k : controls_) {
        const bool on = available(*k.command);
        if (k.action) k.action->setEnabled(on);
        if (k.button) k.button->setEnabled(on);
    }
}

// Submenus are not in controls_, so they are found by the object name buildMenu() put on their
// menu action. Null if nothing has the name.
QAction* TForm1::menuItem(const QString& name) const {
    for (const Control& k : controls_)
        if (k.action && k.command->name == name) return k.action;
    return findChild<QAction*>(name); // submenus and separators
}

QToolButton* TForm1::toolButton(const QString& name) const {
    for (const Control& k : controls_)
        if (k.button && k.command->name == name) return k.button;
    return nullptr;
}

// Runs a command by its handler name as a click would. The first control with that handler
// decides: if it is disabled or unavailable the answer is false and no other control is tried.
// True means the command was handed to run(), where its guard may still have stopped it.
bool TForm1::invoke(const QString& handler) {
    for (const Control& k : controls_) {
        if (k.command->handler() != handler) continue;
        const bool enabled = k.action ? k.action->isEnabled() : k.button && k.button->isEnabled();
        if (!enabled || !available(*k.command)) return false;
        run(*k.command);
        return true;
    }
    return false;
}

// The single place where commands start. Availability is checked again here, since an enabled
// control may be out of date. For forms and reports a non-empty guard must pass before anything
// opens.
void TForm1::run(const Command& c) {
    if (!available(c)) return;
    switch (c.kind) {
    case CommandKind::Form:
        if (!c.guard.isEmpty() &&
            !passesGuard(store::currentDataModule(), c.guard, c.allMovements, ui::services()))
            return;
        host_->show(c.target); // nothing is passed to the form or read back; its result is ignored
        break;
    case CommandKind::Report:
        if (!c.guard.isEmpty() &&
            !passesGuard(store::currentDataModule(), c.guard, c.allMovements, ui::services()))
            return;
        store::openReport(c.target);
        break;
    case CommandKind::Special:
        // The two built-in targets are tested before runAction(), so an action registered under
        // either name would not be reached from here.
        if (c.target == QLatin1String(action::ShutDown)) {
            if (c.place == CommandPlace::ToolBar)
                SpeedButton20Click();
            else
                Befejezs1Click();
        } else if (c.target == QLatin1String(action::PrinterSetup)) {
            Nyomtat1Click();
        } else {
            runAction(c.target);
        }
        break;
    default:
        break;
    }
}

// Qt sends a show event each time the window appears again, for instance after being hidden, so
// shown_ limits sizing, centring and FormShow() to the first one.
void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // The whole menu bar in view: its items never fold into an overflow button.
    setFixedSize(std::max(sizeHint().width(), MainMenu1->sizeHint().width()), sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The frame, title bar included, is centred in the screen area left free by panels. move()
        // also takes the frame's corner for a top level window, so the two agree.
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    updateCommands();
    FormShow();
}

void TForm1::FormShow() {
    // 1. The clock at once, not a second later.
    Timer1Timer();
    // 2. The program directory is the data folder, whatever the current directory is.
    std::filesystem::path folder = dataFolder_;
    // A folder given through setDataFolder() wins, then the database's own, then the current
    // directory. ProgramDir ends up absolute and cleaned, so a later change of the current
    // directory does not affect it.
    store::TDataModule2* dm = store::currentDataModule();
    if (folder.empty() && dm) folder = dm->database().folder();
    const QString dir = folder.empty() ? QDir::currentPath() : QString::fromStdString(folder.string());
    ProgramDir = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    // Without a data module there is no configuration to write and no diary to ask, so today's
    // tasks are not armed either.
    if (!dm) return;
    // 3. Its configuration entry. A failure is reported and start-up goes on; a configuration the
    // user may only read was named at the start, and keeps the entry it has.
    const dbase::FileView config = dm->tbl_Config.fileView();
    // The write is skipped only when there is a file view and it is read only; with no view it is
    // still attempted, under the guard. The update command later requires this entry before it
    // writes into ProgramDir.
    if (!config || !config.readOnly())
        ui::guard(this, [&] {
            store::storeText(dm->tbl_Config, store::config_key::ProgramDir, ProgramDir.toStdString());
        });
    // 4. Today's open diary tasks, once the window is on the screen (see event()).
    todayTasksPending_ = true;
}

// Qt handles the event first, so the window has been painted when the flag is looked at. The flag
// is cleared before the timer is set, so further paints do not start the query again. With this as
// the timer's context, the call is dropped if the window is destroyed first.
bool TForm1::event(QEvent* event) {
    const bool done = QMainWindow::event(event);
    if (event->type() == QEvent::Paint && todayTasksPending_) {
        todayTasksPending_ = false;
        // After the paint has reached the screen, not from inside it.
        QTimer::singleShot(0, this, [this] { offerTodayTasks(); });
    }
    return done;
}

// The data module and terminating_ are checked here again because the event loop has run since
// FormShow() armed the query. todayTasksOffered_ is set before those checks, so it tells that this
// step was reached, not that anything was shown.
void TForm1::offerTodayTasks() {
    todayTasksOffered_ = true;
    store::TDataModule2* dm = store::currentDataModule();
    if (!dm || terminating_) return;
    ui::Services& services = ui::services();
    ui::guard(this, [&] { runDiaryQuery(DiaryPeriod::Today, *dm, *host_, services, services.now().date()); });
}

// Runs every second from Timer1 and once directly from FormShow().
void TForm1::Timer1Timer() {
    clockLabel_->setText(clockText(ui::services().now()));
}

// The hint stays in the status bar when the user agrees and is cleared only on a refusal.
bool TForm1::confirmShutDown() {
    hintPanel_->setText(QStringLiteral("Program használatának befejezése !"));
    if (ui::services().ask(QStringLiteral("Biztosan be kívánja fejezni a program használatát ?"),
                           QStringLiteral("Figyelem:")))
        return true;
    hintPanel_->clear();
    return false;
}

// Returns before asking if the program is already ending, so a second click brings no second
// question.
void TForm1::Befejezs1Click() {
    if (terminating_) return;
    if (confirmShutDown()) terminateProgram();
}

void TForm1::SpeedButton20Click() {
    Befejezs1Click();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Ends after the question, or at once when the program is already ending (the question was asked).
    if (terminating_ || confirmShutDown()) {
        event->accept();
        terminateProgram();
    } else {
        event->ignore();
    }
}

// Sets the flag before emitting, so a call made while the signal is being handled returns at once
// and the signal goes out a single time. Nothing is closed here; ending the run is left to whoever
// receives programTerminated. The update command calls this directly, without the question, and
// closeEvent() then lets the window close unasked.
void TForm1::terminateProgram() {
    if (terminating_) return;
    terminating_ = true;
    emit programTerminated();
}

void TForm1::Nyomtat1Click() {
    // The dialog starts from the reports' paper and margins; what it chooses stays for the run.
    ui::report::programPrinter();
    ui::services().printerSetup(this);
}

} // namespace shell
