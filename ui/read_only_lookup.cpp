/*
 * Keeps a combo box showing its value while turning away the keys and wheel turns that would pick
 * another entry.
 */
#include "ui/read_only_lookup.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace ui {

ReadOnlyLookup::ReadOnlyLookup(QWidget* parent, int minimumContentsLength) : QComboBox(parent) {
    setEditable(true);
    // Must follow setEditable(true), which creates the line edit.
    lineEdit()->setReadOnly(true);
    if (minimumContentsLength > 0) setMinimumContentsLength(minimumContentsLength);
}

void ReadOnlyLookup::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_F4:
        event->ignore(); // these would choose another entry
        return;
    default:
        QComboBox::keyPressEvent(event);
    }
}

void ReadOnlyLookup::wheelEvent(QWheelEvent* event) {
    // An ignored event passes to the parent, so a surrounding scroll area can still scroll.
    event->ignore();
}

} // namespace ui
