// What a screen reader reads for a control: the caption that labels it (a label whose buddy it is),
// a colon and the control's own name ("Beolvasott import bejegyzések száma: 4"); and what it reads and
// what is painted for a cell of a grid.
#pragma once

#include <QAbstractItemView>
#include <QAccessible>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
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

// The text a grid paints in a cell: its delegate's style option, as the delegate fills it to paint.
inline QString paintedCellText(const QAbstractItemView* view, const QModelIndex& index) {
    struct Opener : QStyledItemDelegate {
        static QString text(const QStyledItemDelegate* d, const QModelIndex& i) {
            QStyleOptionViewItem option;
            (d->*(&Opener::initStyleOption))(&option, i);
            return option.text;
        }
    };
    const auto* delegate = qobject_cast<const QStyledItemDelegate*>(view->itemDelegateForIndex(index));
    return delegate ? Opener::text(delegate, index) : index.data().toString();
}

// What a screen reader reads for a cell of a grid (the accessible table's cell name).
inline QString accessibleCellText(QAbstractItemView* view, int row, int column) {
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(view);
    QAccessibleTableInterface* table = grid ? grid->tableInterface() : nullptr;
    QAccessibleInterface* cell = table ? table->cellAt(row, column) : nullptr;
    return cell ? cell->text(QAccessible::Name) : QString();
}

} // namespace testsupport
