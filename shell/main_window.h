// The main window: menu and tool bar built from the command table, a status bar with the hint panel and
// the clock, the first-show steps (program directory, its configuration entry, today's diary tasks) and
// the shut-down question.
#pragma once

#include "shell/commands.h"

#include <QColor>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <filesystem>
#include <vector>

class QAction;
class QLabel;
class QMenuBar;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;

namespace ui {
class FormHost;
class HintPanel;
} // namespace ui

namespace shell {

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The program directory: the data folder, without a trailing separator. Empty until the window is
    // first shown; never changes afterwards. Other forms build the paths of data files from it.
    QString ProgramDir;

    // Where ProgramDir comes from at the first show (else the data module's folder).
    void setDataFolder(const std::filesystem::path& folder);

    // The forms of the run; they are windows over this one.
    ui::FormHost& forms() { return *host_; }
    ui::HintPanel& hints() { return *hintPanel_; }
    QLabel* hintLabel() const { return hintLabel_; }
    QLabel* clockLabel() const { return clockLabel_; }

    // Enables each command whose form, report or action exists and disables the others.
    void updateCommands();
    // Whether a command can run now: its form or report exists or its action is registered.
    bool available(const Command& command) const;
    // Runs a command by its handler name ("HWeszkztpus1Click"), as its menu item or tool button does;
    // false when there is no such command or it is disabled.
    bool invoke(const QString& handler);
    QAction* menuItem(const QString& name) const;
    QToolButton* toolButton(const QString& name) const;

    // Handlers.
    void FormCreate();
    // The first-show steps. Today's diary tasks come last, once the window has been painted, so that
    // their notice or list does not stand on an empty screen.
    void FormShow();
    // True once today's diary tasks have been offered (after the first paint of the window).
    bool todayTasksOffered() const { return todayTasksOffered_; }
    void Timer1Timer();
    void Befejezs1Click();
    void SpeedButton20Click();
    void Nyomtat1Click();

    // Ends the program without a question (after a confirmed shut-down, and for the update command).
    void terminateProgram();
    bool terminating() const { return terminating_; }

signals:
    // The program is to end: main() leaves the event loop on it.
    void programTerminated();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildMenu();
    void buildToolBar();
    void run(const Command& command);
    bool confirmShutDown();
    void offerTodayTasks();

    ui::FormHost* host_ = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QTimer* Timer1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* hintLabel_ = nullptr;
    QLabel* clockLabel_ = nullptr;
    ui::HintPanel* hintPanel_ = nullptr;

    struct Control {
        const Command* command;
        QPointer<QAction> action;
        QPointer<QToolButton> button;
    };
    std::vector<Control> controls_;
    std::filesystem::path dataFolder_;
    bool shown_ = false;
    bool todayTasksPending_ = false; // waiting for the first paint
    bool todayTasksOffered_ = false;
    bool terminating_ = false;
};

// The main window of the run; nullptr while none exists.
TForm1* Form1();

// The disabled look of a tool-bar glyph: its shape in one flat grey, the same for every glyph.
inline const QColor kDisabledGlyphColor{0xa0, 0xa0, 0xa0};
QPixmap disabledLook(const QPixmap& glyph);

} // namespace shell
