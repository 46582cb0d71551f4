// The texts a widget draws, read off its painting rather than worked out again: the widget rendered
// onto a device that keeps each text it is given, with the font it is drawn in and where.
#pragma once

#include <QFont>
#include <QPointF>
#include <QRect>
#include <QString>

#include <map>
#include <vector>

class QWidget;

namespace ui {
class DbGrid;
}

namespace testsupport {

struct DrawnText {
    QString text;
    QFont font;
    QPointF at; // the start of its base line, in the widget's coordinates
};

// The texts `widget` draws inside `area` (the whole widget where empty), in the order drawn; a text
// drawn in several runs (of scripts or fonts) comes as one.
std::vector<DrawnText> drawnTexts(QWidget& widget, const QRect& area = {});

// What the cells of a grid's column that show draw, by the text each shows whole.
std::map<QString, QString> drawnValues(ui::DbGrid& grid, int column);

} // namespace testsupport
