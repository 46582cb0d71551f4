// How a grid's column title reads where its column is narrower than the title: by its first letters
// and "…", as many as tell it apart from the grid's other titles, at least three ("Gyári…",
// "Gyártá…"); a title that shares its first words with another title of its grid ("Felhasználás
// helye - Egység", "Felhasználás helye - Iroda") by what differs instead, its shared words shortened
// ("Felh. h. - Egység", "Felh. h. - Iroda"), where that is no longer. The form fit gives a column
// down to that form, the program's style draws it, and the whole title shows as the title's tool tip.
#pragma once

#include <QFont>
#include <QString>

class QFontMetrics;
class QHeaderView;

namespace ui {

// The least text a column title reads apart from its grid's other shown titles in: the title itself
// where nothing shorter does; `shortened` where it is the title's shared words shortened and its own
// end, not its first letters and "…".
struct ReadableTitle {
    QString text;
    bool shortened = false;
};
ReadableTitle readableTitle(const QHeaderView& titles, int section, const QString& title);

// The font the title of `section` is drawn in, the one it is measured in: its model's font for it, or
// the titles' own; bold where Qt's header draws it bold, over a column that holds the grid's selection
// (the current cell's column).
QFont titleFont(const QHeaderView& titles, int section);

// What the title of `section` is drawn as in `room` pixels: whole where it fits, else its shortened
// form (itself cut with "…" where that does not fit either), else its first letters and "…".
QString titleInRoom(const QHeaderView& titles, int section, const QString& title, const QFontMetrics& fm,
                    int room);

} // namespace ui
