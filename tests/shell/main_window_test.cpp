// The main window: its parts by name, the hints in the status bar, the clock, and the shut-down question
// on each of its three paths.
#include "shell/main_window.h"
#include "tests/support/fake_services.h"
#include "ui/hints.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Drives a real shell::TForm1 against the shared fake services, which record message boxes and
// supply the answers and the time. The fixture resets the fakes and builds a new window before
// each test; the tests then find widgets by object name, send them events or click them, and read
// back labels, signals and recorded messages. The three exits stand in one table, so the No and
// the Yes answer run over the same paths. The last test reads icon pixels instead of behaviour.
testsupport::FakeServices& fake() {
    return testsupport::fakeServices();
}

class MainWindow : public testing::Test {
protected:
    void SetUp() override {
        // The fakes are one object shared between tests, so they are cleared before the window is
        // built and its constructor meets no leftover messages or answers.
        fake().reset();
        window = std::make_unique<shell::TForm1>();
    }
    std::unique_ptr<shell::TForm1> window;
};

TEST_F(MainWindow, HasItsPartsUnderTheirNames) {
    EXPECT_EQ(window->objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kelvaro:"));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);

    auto* menu = window->findChild<QMenuBar*>(QStringLiteral("MainMenu1"));
    ASSERT_NE(menu, nullptr);
    QStringList top;
    for (QAction* a : menu->actions())
        top << a->text();
    EXPECT_EQ(top, (QStringList{"Adatbázis karbantartás", "Keresés", "Listázás", "Beállítások",
                                "Aktuális érték", "Javítás és Karbantartás", "Határidő napló", "Statisztika",
                                "Archiválás", "Információ", "Program vége"}));

    auto* bar = window->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_NE(bar, nullptr);
    QStringList buttons;
    // Flattens the bar into one string in display order, a bar character standing for a separator.
    // A tool button without an object name would add an empty entry and show up as a double space
    // in the comparison below.
    for (QAction* a : bar->actions()) {
        if (a->isSeparator()) {
            buttons << "|";
        } else if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a))) {
            buttons << b->objectName();
            EXPECT_EQ(b->height(), 22);
            EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
        }
    }
    EXPECT_EQ(buttons.join(u' '),
              QStringLiteral("SpeedButton3 SpeedButton2 SpeedButton4 SpeedButton1 | "
                             "SpeedButton5 SpeedButton6 | SpeedButton7 | SpeedButton8 "
                             "SpeedButton9 | SpeedButton13 SpeedButton11 SpeedButton12 | "
                             "SpeedButton10 SpeedButton14 SpeedButton15 | SpeedButton16 "
                             "SpeedButton17 SpeedButton18 | SpeedButton21 | SpeedButton19 | "
                             "SpeedButton20"));
    QToolButton* help = window->toolButton(QStringLiteral("SpeedButton19"));
    EXPECT_EQ(help->toolTip(), QStringLiteral("Segítség"));
    EXPECT_EQ(help->statusTip(), QStringLiteral("Program használatának leírása !"));
    EXPECT_EQ(window->toolButton(QStringLiteral("SpeedButton16"))->text(), QStringLiteral("J"));

    ASSERT_NE(window->findChild<QStatusBar*>(QStringLiteral("StatusBar1")), nullptr);
    EXPECT_EQ(window->hintLabel()->width(), 700);
    EXPECT_GE(window->clockLabel()->width(), 100);
    EXPECT_EQ(window->clockLabel()->alignment(), Qt::AlignCenter);
    auto* timer = window->findChild<QTimer*>(QStringLiteral("Timer1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_TRUE(timer->isActive()) << "running from the window's creation";
    auto* image = window->findChild<QLabel*>(QStringLiteral("Image1"));
    ASSERT_NE(image, nullptr);
    EXPECT_GE(image->width(), 862);
    EXPECT_GE(image->height(), 498);
}

TEST_F(MainWindow, TheClockShowsDateAndTime) {
    fake().clock = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58));
    // Calling the slot directly spares the wait for the one-second timer. No event loop runs in
    // this test, so the timer cannot fire in between.
    window->Timer1Timer();
    EXPECT_EQ(window->clockLabel()->text(), QStringLiteral("2026.12.31 23:59:58"));
}

TEST_F(MainWindow, TheStatusPanelShowsTheLongHints) {
    window->show();
    QToolButton* button = window->toolButton(QStringLiteral("SpeedButton5"));
    // Qt answers an Enter event on a widget that has a status tip with a QStatusTipEvent, so
    // sending the event by hand fills the panel without moving the real pointer.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(button, &enter);
    EXPECT_EQ(window->hintLabel()->text(), QStringLiteral("Hardver elemek bevételezése !"));

    QAction* item = window->menuItem(QStringLiteral("Nyomtat1"));
    // Relies on the menu item having been created with its menu as parent; with another parent the
    // cast gives null and the test stops here.
    auto* menu = qobject_cast<QMenu*>(item->parent());
    ASSERT_NE(menu, nullptr);
    menu->popup(QPoint(10, 10));
    // The item's rectangle is asked for once the popup is on the screen, so that the mouse moves
    // land on a laid-out menu.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QRect at = menu->actionGeometry(item);
    QTest::mouseMove(menu, at.topLeft() + QPoint(2, 2)); // two moves: the pointer may already be there
    QTest::mouseMove(menu, at.center());
    // Activation may come some time after the move, so the event loop runs until the item is
    // active, and the hint is read after that.
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu->activeAction() == item; }));
    EXPECT_EQ(window->hintLabel()->text(), QStringLiteral("Nyomtatási tulajdonságok beállítása !"));
    menu->hide();
}

// The three ways out: the window's close, "Program vége" / "Befejezés" and the last tool button.
struct ExitPath {
    const char* name;
    // Takes the window as an argument because the Yes test builds a new one for each path.
    std::function<void(shell::TForm1&)> take;
};
const ExitPath exitPaths[] = {
    {"window close", [](shell::TForm1& w) { w.close(); }},
    {"menu", [](shell::TForm1& w) { w.menuItem(QStringLiteral("Befejezs1"))->trigger(); }},
    {"tool button", [](shell::TForm1& w) { w.toolButton(QStringLiteral("SpeedButton20"))->click(); }},
};

TEST_F(MainWindow, NoToTheExitQuestionKeepsTheProgramWithAnEmptyHintPanel) {
    window->show();
    // One spy covers all three paths on the same window, so a signal from an earlier path would
    // also fail the later ones.
    QSignalSpy terminated(window.get(), &shell::TForm1::programTerminated);
    for (const ExitPath& path : exitPaths) {
        SCOPED_TRACE(path.name);
        fake().reset();
        fake().answer({ui::Button::No});
        QString panelDuringQuestion;
        // Runs while the question is being asked, the one moment when the panel shows the hint for
        // leaving. It returns None rather than a button, as the answer is queued above.
        fake().onMessage = [&](const testsupport::RecordedMessage&) {
            panelDuringQuestion = window->hintLabel()->text();
            return ui::Button::None;
        };
        path.take(*window);
        // Fatal, because the checks below index the first message.
        ASSERT_EQ(fake().messages.size(), 1u);
        EXPECT_EQ(fake().messages[0].text,
                  QStringLiteral("Biztosan be kívánja fejezni a program használatát ?"));
        EXPECT_EQ(fake().messages[0].caption, QStringLiteral("Figyelem:"));
        EXPECT_EQ(fake().messages[0].buttons, ui::Button::Yes | ui::Button::No);
        EXPECT_EQ(panelDuringQuestion, QStringLiteral("Program használatának befejezése !"));
        EXPECT_EQ(window->hintLabel()->text(), QString());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(terminated.count(), 0);
        EXPECT_FALSE(window->terminating());
    }
}

TEST_F(MainWindow, YesEndsTheProgramAfterOneQuestion) {
    for (const ExitPath& path : exitPaths) {
        SCOPED_TRACE(path.name);
        // A window that has ended stays in the terminating state, so each path gets its own. The
        // new window is built before the assignment destroys the old one.
        window = std::make_unique<shell::TForm1>();
        window->show();
        QSignalSpy terminated(window.get(), &shell::TForm1::programTerminated);
        // Resetting after show() leaves just the messages of the exit itself to be counted.
        fake().reset();
        fake().answer({ui::Button::Yes});
        path.take(*window);
        EXPECT_EQ(terminated.count(), 1);
        EXPECT_TRUE(window->terminating());
        // The window closing as the program ends asks nothing more.
        window->close();
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(fake().messages.size(), 1u);
        EXPECT_EQ(terminated.count(), 1);
    }
}

TEST_F(MainWindow, TheUpdateEndsWithoutAQuestion) {
    window->show();
    QSignalSpy terminated(window.get(), &shell::TForm1::programTerminated);
    // Ends the program directly, without passing through the question; the close that follows must
    // neither ask nor signal a second time.
    window->terminateProgram();
    window->close();
    EXPECT_TRUE(fake().messages.empty());
    EXPECT_EQ(terminated.count(), 1);
    EXPECT_FALSE(window->isVisible());
}

} // namespace

namespace {

// Every colour of the opaque pixels of a pixmap.
QSet<QRgb> opaqueColours(const QPixmap& pm) {
    QSet<QRgb> colours;
    // ARGB32 is not premultiplied, so the colours compare as they are. Half-transparent edge
    // pixels are left out by the alpha test below.
    const QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) == 255) colours.insert(img.pixel(x, y) | 0xFF000000u);
    return colours;
}

TEST_F(MainWindow, DisabledToolButtonsShareOneFlatLook) {
    auto* bar = window->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_NE(bar, nullptr);
    int checked = 0;
    for (QToolButton* b : bar->findChildren<QToolButton*>()) {
        // findChildren also returns buttons that Qt itself puts into a toolbar, such as the one
        // for overflowing items; the name prefix keeps them out.
        if (b->icon().isNull() || !b->objectName().startsWith(QStringLiteral("SpeedButton"))) continue;
        SCOPED_TRACE(b->objectName().toStdString());
        const QPixmap normal = b->icon().pixmap(QSize(16, 16), QIcon::Normal);
        const QPixmap disabled = b->icon().pixmap(QSize(16, 16), QIcon::Disabled);
        // The glyph's shape in the one grey, nothing else.
        const QSet<QRgb> colours = opaqueColours(disabled);
        EXPECT_EQ(colours, QSet<QRgb>{shell::kDisabledGlyphColor.rgb()});
        // The set compared above holds one colour, so this also demands at least one opaque pixel
        // in the normal icon.
        EXPECT_EQ(opaqueColours(normal).isEmpty(), colours.isEmpty());
        ++checked;
    }
    // Keeps the test from passing on an empty loop. The order test above names 21 such buttons.
    EXPECT_GE(checked, 20);
}

} // namespace
