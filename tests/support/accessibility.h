// What a screen reader reads for a control: the caption that labels it (a label whose buddy it is),
// a colon and the control's own name ("Beolvasott import bejegyzések száma: 4").
#pragma once

#include <QAccessible>
#include <QString>
#include <QWidget>

namespace testsupport {

inline QString accessibleReading(QWidget* control) {
    QAccessibleInterface* self = QAccessible::queryAccessibleInterface(control);
    if (!self) return {};
    const auto labels = self->relations(QAccessible::Label);
    QString caption = labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
    if (caption.endsWith(u':')) caption.chop(1); // a caption's own colon is read once
    return caption + QStringLiteral(": ") + self->text(QAccessible::Name);
}

} // namespace testsupport
