// The navigator over a table component: first, prior, next, last, insert, delete, edit, post,
// cancel, refresh. Each action can be cancelled by a hook that runs before it; a cancelled action
// does nothing and shows nothing. Buttons are enabled by the table's state as the user expects
// (no moving back from the first record, post and cancel only while editing). Errors go to the
// application error handler.
#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <initializer_list>

class QToolButton;

namespace dbase {
class Table;
}

namespace ui {

class NavigatorBar : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    static constexpr int ButtonCount = 10;

    explicit NavigatorBar(QWidget* parent = nullptr);

    void setTable(dbase::Table* table);
    dbase::Table* table() const { return table_; }

    // Only these buttons are shown (all ten by default).
    void setVisibleButtons(std::initializer_list<Button> buttons);
    QToolButton* button(Button which) const { return buttons_[std::size_t(which)]; }

    // "short|long" hints of the ten buttons in the order of Button; fewer leaves the rest as they are.
    void setHints(const QStringList& hints);

    // Runs before every action; false cancels it silently.
    using BeforeAction = std::function<bool(Button)>;
    void setBeforeAction(BeforeAction hook) { beforeAction_ = std::move(hook); }

    // Does what a click on the button does. False when it was cancelled or failed.
    bool run(Button which);

    // Brings the buttons' enabled state up to date with the table.
    void updateButtons();

signals:
    // After an action has run.
    void actionDone(ui::NavigatorBar::Button which);

private:
    void perform(Button which);

    dbase::Table* table_ = nullptr;
    std::array<QToolButton*, ButtonCount> buttons_{};
    BeforeAction beforeAction_;
    QMetaObject::Connection connections_[5];
};

} // namespace ui
