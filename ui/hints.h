// Hints. A hint is "short|long": the short part is the tooltip, the long part goes to the first
// panel of the main window's status bar while the mouse rests on the control or the menu item is
// highlighted. A hint without a bar is both.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QLabel;
class QWidget;

namespace ui {

QString shortHint(const QString& hint);
QString longHint(const QString& hint);

void setHint(QWidget* control, const QString& hint);
void setHint(QAction* action, const QString& hint);

// The status bar panel that shows the long hints of every window of the program, modal dialogs
// included, and the text of a running operation. A hint leaves with the window it came from: a
// form that closes under the mouse gets no leave event, so its last hint would stay.
class HintPanel : public QObject {
    Q_OBJECT
public:
    // Watches the whole application; the panel is not owned.
    explicit HintPanel(QLabel* panel, QObject* parent = nullptr);
    ~HintPanel() override;

    QString text() const;
    void setText(const QString& text);
    void clear() { setText(QString()); }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void textChanged(const QString& text);

private:
    void show(const QString& text, QWidget* from);

    QPointer<QLabel> panel_;
    QPointer<QWidget> hintWindow_; // the window of the hint shown; null for the program's own text
};

} // namespace ui
