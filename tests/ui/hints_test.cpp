// Hints: short part as tooltip, long part in the status panel, from every window.
#include "tests/support/modal_driver.h"

#include "ui/hints.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Sends the enter event straight to the widget, so a test needs no real pointer movement.
// sendEvent delivers before it returns and does not take the event over, so the event can live on
// the stack and the panel can be checked on the next line.
void hover(QWidget* w) {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(w, &enter);
}

// Counterpart of hover(): a plain QEvent is enough, as a leave carries no position.
void leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

// The window declared first outlives the hint panel: members are destroyed in reverse order, so
// hints goes while the label it was given still exists.
class Hints : public testing::Test {
protected:
    void SetUp() override {
        panel = new QLabel;
        // The status bar becomes the label's parent and deletes it, which is why the fixture keeps
        // a bare pointer.
        window.statusBar()->addWidget(panel, 1);
        hints = std::make_unique<ui::HintPanel>(panel);
        toolBar = window.addToolBar(QStringLiteral("ToolBar1"));
        window.show();
        testsupport::activate(&window);
    }

    QMainWindow window;
    QLabel* panel = nullptr;
    QToolBar* toolBar = nullptr;
    std::unique_ptr<ui::HintPanel> hints;
};

TEST(HintParts, ShortAndLong) {
    EXPECT_EQ(ui::shortHint(QStringLiteral("Program vége|Program használatának befejezése !")),
              QStringLiteral("Program vége"));
    EXPECT_EQ(ui::longHint(QStringLiteral("Program vége|Program használatának befejezése !")),
              QStringLiteral("Program használatának befejezése !"));
    // Without a bar the whole text serves as both parts.
    EXPECT_EQ(ui::shortHint(QStringLiteral("Befejezés !")), QStringLiteral("Befejezés !"));
    EXPECT_EQ(ui::longHint(QStringLiteral("Befejezés !")), QStringLiteral("Befejezés !"));
    // Only the first bar splits: "a|b|c" gives "b|c" as the long part, the second bar staying in
    // the text.
    EXPECT_EQ(ui::longHint(QStringLiteral("a|b|c")), QStringLiteral("b|c"));
}

TEST_F(Hints, AToolButtonShowsItsShortPartAsTooltipAndItsLongPartInThePanel) {
    auto* action = toolBar->addAction(QStringLiteral("Vége"));
    ui::setHint(action, QStringLiteral("Program vége|Program használatának befejezése !"));
    // The hint is set on the action, but the mouse meets the button the tool bar made for it, so
    // the test follows the hint to that button.
    auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Program vége"));
    hover(button);
    EXPECT_EQ(panel->text(), QStringLiteral("Program használatának befejezése !"));
    leave(button);
    EXPECT_EQ(panel->text(), QString());
}

TEST_F(Hints, AHighlightedMenuItemShowsItsHint) {
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("Adatbázis karbantartás"));
    ui::setHint(menu->menuAction(), QStringLiteral("Adatok karbantartásának műveletei !"));
    QAction* item = menu->addAction(QStringLiteral("HW eszköz típus"));
    ui::setHint(item, QStringLiteral("Hardver eszköz típusok karbantartása !"));
    // Making the menu's title active also pops the menu up, which the item's highlight below
    // relies on.
    window.menuBar()->setActiveAction(menu->menuAction());
    EXPECT_EQ(panel->text(), QStringLiteral("Adatok karbantartásának műveletei !"));
    ASSERT_TRUE(menu->isVisible());
    menu->setActiveAction(item);
    EXPECT_EQ(panel->text(), QStringLiteral("Hardver eszköz típusok karbantartása !"));
    menu->close();
}

TEST_F(Hints, AModalDialogsControlsReachTheMainWindowsPanel) {
    // Declared in the test body, the dialog is destroyed before the fixture's window, so its
    // parent never deletes it.
    QDialog dialog(&window);
    dialog.setModal(true);
    auto* close = new QPushButton(QStringLiteral("Befejezés"), &dialog);
    ui::setHint(close, QStringLiteral("Befejezés !"));
    dialog.show();
    testsupport::activate(&dialog);
    hover(close);
    EXPECT_EQ(panel->text(), QStringLiteral("Befejezés !"));
    leave(close);
    EXPECT_EQ(panel->text(), QString());
}

// The mouse rests on a control of a form that then closes: no leave reaches the control, and the
// hint of a form that is gone must not stay in the panel. Text of other origin stays.
TEST_F(Hints, AClosedFormTakesItsHintAlong) {
    QDialog dialog(&window);
    dialog.setModal(true);
    auto* close = new QPushButton(QStringLiteral("Befejezés"), &dialog);
    ui::setHint(close, QStringLiteral("Befejezés !"));
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.show();
    testsupport::activate(&dialog);
    hover(close);
    // The hint must be there first, or the empty panel expected after closing would prove nothing.
    ASSERT_EQ(panel->text(), QStringLiteral("Befejezés !"));
    // The click runs accept(), which hides the dialog; the test sends no leave, so the closing
    // itself has to empty the panel.
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(panel->text(), QString());

    // Esc closes it the same way.
    dialog.show();
    testsupport::activate(&dialog);
    hover(close);
    ASSERT_EQ(panel->text(), QStringLiteral("Befejezés !"));
    // The key goes to the dialog, where QDialog turns Esc into reject().
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(panel->text(), QString());

    // A running operation's text is the program's, not the form's: another window closing keeps it.
    dialog.show();
    testsupport::activate(&dialog);
    hints->setText(QStringLiteral("Program használatának befejezése !"));
    // The Esc above already emptied the panel and nothing was hovered since, so the text that
    // stays is the one from setText().
    dialog.reject();
    EXPECT_EQ(panel->text(), QStringLiteral("Program használatának befejezése !"));
}

TEST_F(Hints, ThePanelCarriesTheTextOfARunningOperation) {
    QString seen;
    // The lambda runs inside setText(), so seen is filled by the time the call returns.
    QObject::connect(hints.get(), &ui::HintPanel::textChanged, [&](const QString& t) { seen = t; });
    hints->setText(QStringLiteral("Program használatának befejezése !"));
    EXPECT_EQ(panel->text(), QStringLiteral("Program használatának befejezése !"));
    EXPECT_EQ(seen, panel->text());
    hints->clear();
    EXPECT_TRUE(panel->text().isEmpty());
}

} // namespace
