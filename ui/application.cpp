#include "application.h"

#include "column_titles.h"
#include "error_handler.h"

#include "dbase/database.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTranslator>

#include <clocale>

namespace ui {

namespace {

// The platform's style with the program's few rules for every widget.
class ProgramStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // A drop-down list opens below its box and scrolls, instead of a popup as tall as its items.
        if (hint == SH_ComboBox_Popup) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
    // A column title too narrow for its text ends in "…", as a cut cell does (the platform's style
    // would clip it at both ends), or reads as its shortened form where it shares its first words with
    // another title of its grid. It is measured in the font it is drawn in: the painter's (the model's
    // font for the title, or the header's), bold where the header marks the section on (the column of
    // the current cell), as Qt draws it then.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_HeaderLabel)
            if (const auto* title = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
                QStyleOptionHeader cut = *title;
                int room = cut.rect.width();
                if (!cut.icon.isNull()) room -= pixelMetric(PM_SmallIconSize, option, widget) + 4;
                QFont font = painter->font();
                if (cut.state & State_On) font.setBold(true);
                const QFontMetrics fm(font);
                if (const auto* titles = qobject_cast<const QHeaderView*>(widget))
                    cut.text = titleInRoom(*titles, cut.section, cut.text, fm, room);
                else
                    cut.text = fm.elidedText(cut.text, Qt::ElideRight, room);
                QProxyStyle::drawControl(element, &cut, painter, widget);
                return;
            }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    void polish(QWidget* widget) override {
        QProxyStyle::polish(widget);
        // Qt's ten rows become the program's, unless a form chose its own.
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->maxVisibleItems() == 10)
            combo->setMaxVisibleItems(kComboVisibleItems);
    }
    using QProxyStyle::polish;
};

} // namespace

QLocale programLocale() {
    return QLocale(QLocale::Hungarian, QLocale::Hungary);
}

QIcon programIcon() {
    QIcon icon;
    for (const QFileInfo& size : QDir(QStringLiteral(":/kelvaro/icons")).entryInfoList(QDir::Files))
        icon.addFile(size.filePath());
    return icon;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // QApplication took the C library's locale from the environment; its number format goes back to
    // "C", so no library the program calls writes a decimal comma into a file because of the desktop.
    // The engine does not rely on this: it writes its numbers without the C library's locale.
    std::setlocale(LC_NUMERIC, "C");
    setStyle(new ProgramStyle);
    // Month and day names of the calendars, the decimal comma and the digit groups of the numbers
    // shown follow Hungarian usage whatever the system is set to. Stored values do not depend on it:
    // the data files are written with a decimal point, and dates are "yyyy.MM.dd" texts.
    QLocale::setDefault(programLocale());
    // A unit of work stored though the disk is not yet all it says is shown as a warning.
    dbase::setCommitNotice(&showCommitNotice);
    // Qt's own texts ("Copy", "Paste", the print and file dialogs) in Hungarian. Without the
    // translation files they stay as Qt has them; nothing else depends on it.
    auto* qt = new QTranslator(this);
    if (qt->load(programLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        qtTranslated_ = installTranslator(qt);
    else
        delete qt;
    // Every window shows the program's icon, from the program's resources whether it runs installed or
    // from a build folder; the desktop matches its windows to the menu entry of this name.
    setWindowIcon(programIcon());
    setDesktopFileName(QString::fromLatin1(kDesktopId));
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Caught at the innermost delivery, so the Qt code around it never unwinds.
        handleError(receiver, std::current_exception());
        return true;
    }
}

} // namespace ui
