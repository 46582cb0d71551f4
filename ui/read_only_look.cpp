/*
 * Gives read-only inputs the window's background colour and restores their own palette once they
 * take typing again. readOnlyLook() walks a form, ties its text inputs to one shared event filter
 * and applies the look at once; from then on the filter repeats apply() at each ReadOnlyChange
 * event. What has been done is recorded in dynamic properties on the widgets themselves, so no
 * separate list is kept. Inputs added to a form later need another call.
 */
#include "read_only_look.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace ui {

namespace {

// kFollowed sits on the input, kEditablePalette on the widget that is painted; for an editable
// combo box these are two different widgets.
constexpr const char* kFollowed = "kelvaroReadOnlyFollowed";
constexpr const char* kEditablePalette = "kelvaroEditablePalette";

// The widget that draws the input's background: an editable combo box for its line edit.
QWidget* painted(QWidget* input) {
    if (auto* combo = qobject_cast<QComboBox*>(input->parentWidget()); combo && combo->lineEdit() == input)
        return combo;
    return input;
}

bool isReadOnly(const QObject* input) {
    if (auto* e = qobject_cast<const QLineEdit*>(input)) return e->isReadOnly();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(input)) return p->isReadOnly();
    if (auto* t = qobject_cast<const QTextEdit*>(input)) return t->isReadOnly();
    return false;
}

void apply(QWidget* input) {
    QWidget* w = painted(input);
    // The saved palette doubles as the sign that the look is on. Without this test a second pass
    // would save the changed palette over the original.
    const bool looks = w->property(kEditablePalette).isValid();
    if (isReadOnly(input) && !looks) {
        // A background of the input's own is its meaning (required): it stays.
        if (w->palette().isBrushSet(QPalette::Active, QPalette::Base)) return;
        QPalette p = w->palette();
        w->setProperty(kEditablePalette, QVariant::fromValue(p));
        for (auto group : {QPalette::Active, QPalette::Inactive})
            p.setColor(group, QPalette::Base, p.color(group, QPalette::Window));
        w->setPalette(p);
    } else if (!isReadOnly(input) && looks) {
        const QPalette editable = w->property(kEditablePalette).value<QPalette>();
        // Setting an invalid QVariant removes the property, so the look counts as off again.
        w->setProperty(kEditablePalette, QVariant());
        w->setPalette(editable);
    }
}

class Follower : public QObject {
public:
    static Follower& instance() {
        // Never deleted, so it outlives the widgets it watches.
        static auto* filter = new Follower;
        return *filter;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ReadOnlyChange)
            if (auto* w = qobject_cast<QWidget*>(watched)) apply(w);
        // Only observes: false lets the event go on to the input.
        return false;
    }

private:
    using QObject::QObject;
};

} // namespace

void readOnlyLook(QWidget* form) {
    if (!form) return;
    const auto children = form->findChildren<QWidget*>();
    for (QWidget* w : children) {
        // The line edit inside an editable combo box is itself among the children found, so combo
        // boxes need no case here.
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w) && !qobject_cast<QTextEdit*>(w))
            continue;
        if (!w->property(kFollowed).toBool()) {
            w->installEventFilter(&Follower::instance());
            w->setProperty(kFollowed, true);
        }
        apply(w);
    }
}

bool looksReadOnly(const QWidget* input) {
    if (!input) return false;
    if (auto* combo = qobject_cast<const QComboBox*>(input); combo && combo->lineEdit())
        input = combo->lineEdit();
    // Both are needed: a read-only input that kept its own background has no saved palette and
    // gives false.
    return isReadOnly(input) && painted(const_cast<QWidget*>(input))->property(kEditablePalette).isValid();
}

} // namespace ui
