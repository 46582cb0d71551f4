#include "default_buttons.h"

#include "enter_to_next.h"

#include <QKeyEvent>
#include <QPushButton>

namespace ui {

namespace {

constexpr const char* kEnterPresses = "kelvaroEnterPresses";

// Enter on a focused push button clicks it. The button only ever sees an Enter that was typed
// while it had the focus: Enter-to-next moves the focus on the key of the input it leaves.
class EnterPresses : public QObject {
public:
    static EnterPresses& instance() {
        static auto* filter = new EnterPresses;
        return *filter;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isEnterKey(key)) return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !button->isEnabled() || !button->isVisible()) return false;
        if (!key->isAutoRepeat()) button->click();
        return true;
    }

private:
    using QObject::QObject;
};

} // namespace

void noDefaultButtons(QWidget* form) {
    if (!form) return;
    const auto buttons = form->findChildren<QPushButton*>();
    for (QPushButton* b : buttons) {
        b->setAutoDefault(false);
        b->setDefault(false);
        if (b->property(kEnterPresses).toBool()) continue;
        b->installEventFilter(&EnterPresses::instance());
        b->setProperty(kEnterPresses, true);
    }
}

} // namespace ui
