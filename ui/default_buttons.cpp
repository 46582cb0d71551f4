#include "default_buttons.h"

#include <QPushButton>

namespace ui {

void noDefaultButtons(QWidget* form) {
    if (!form) return;
    const auto buttons = form->findChildren<QPushButton*>();
    for (QPushButton* b : buttons) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

} // namespace ui
