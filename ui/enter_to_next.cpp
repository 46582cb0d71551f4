#include "enter_to_next.h"

#include "focus_chain.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace ui {

namespace {

constexpr const char* kAttached = "kelvaroEnterToNext";

// Enter flips a check box.
class EnterToggle : public QObject {
public:
    using QObject::QObject;
    static EnterToggle& instance() {
        static auto* filter = new EnterToggle;
        return *filter;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && isEnterKey(static_cast<QKeyEvent*>(event)))
            if (auto* box = qobject_cast<QCheckBox*>(watched)) box->setChecked(!box->isChecked());
        return false;
    }
};

} // namespace

bool isEnterKey(const QKeyEvent* event) {
    const auto key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    return !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

EnterToNext& EnterToNext::instance() {
    // Lives as long as the program; a filter has no state of its own.
    static auto* filter = new EnterToNext;
    return *filter;
}

bool EnterToNext::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isEnterKey(static_cast<QKeyEvent*>(event)))
        if (auto* w = qobject_cast<QWidget*>(watched)) focusNextTabStop(w);
    return false; // the control still receives the key
}

void enterToNext(QWidget* control) {
    // A digits-only field moves on by itself.
    if (!control || hasEnterToNext(control) || control->property("kelvaroDigitsOnly").toBool()) return;
    control->installEventFilter(&EnterToNext::instance());
    control->setProperty(kAttached, true);
    // An editable combo box would take Enter as "add this text to the list".
    if (auto* combo = qobject_cast<QComboBox*>(control)) combo->setInsertPolicy(QComboBox::NoInsert);
}

bool hasEnterToNext(const QWidget* control) {
    return control && control->property(kAttached).toBool();
}

void enterToNextAll(QWidget* form) {
    const auto children = form->findChildren<QWidget*>();
    for (QWidget* w : children) {
        // The line edit inside a combo or spin box belongs to its owner, which gets the handler.
        if (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            continue;
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QCheckBox*>(w))
            enterToNext(w);
    }
}

void enterTogglesCheckBox(QCheckBox* box) {
    if (box) box->installEventFilter(&EnterToggle::instance());
}

} // namespace ui
