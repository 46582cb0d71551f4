// The application object: the error boundary of the event loop. No exception leaves an event
// handler, an event filter or a slot; each goes to the application error handler with the
// object whose event was being handled as its sender. It also speaks Hungarian in Qt's own
// dialogs and menus (file and print dialogs, the inputs' context menus) and makes Hungarian the
// default locale (calendar names, decimal comma, digit groups), and its style opens every
// drop-down list below its box, kComboVisibleItems rows high, scrolling. Every window carries the
// program's icon.
#pragma once

#include <QApplication>
#include <QIcon>
#include <QLocale>

namespace ui {

inline constexpr int kComboVisibleItems = 15;
// The name of the program's menu entry (hu.kelvaro.Kelvaro.desktop) and of its icon in the icon theme.
inline constexpr char kDesktopId[] = "hu.kelvaro.Kelvaro";

// The locale of everything the program shows: Hungarian in Hungary.
QLocale programLocale();

// The program's icon from its resources, in every size packaging/ renders (16 to 256 pixels).
QIcon programIcon();

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Whether Qt's Hungarian translation was found and installed.
    bool qtTranslated() const { return qtTranslated_; }

private:
    bool qtTranslated_ = false;
};

} // namespace ui
