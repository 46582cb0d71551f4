// The program's style: a column title too narrow for its text reads its first characters and "…", as
// a cut cell does, where the platform's style would clip it at both ends; one that shares its first
// words with another title of its grid reads those words shortened and its own end.
#include "ui/application.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A grid whose first column is titled `title`, `width` pixels wide, its titles bold or not; what its
// title shows. Its other column is titled `next`.
QImage shownTitle(const QString& title, int width, bool bold, const QString& next = QStringLiteral("Kód")) {
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({title, next});
    QTableView grid;
    grid.setModel(&model);
    QHeaderView* titles = grid.horizontalHeader();
    QFont font = titles->font();
    font.setBold(bold);
    titles->setFont(font);
    grid.setColumnWidth(0, width);
    grid.resize(width + 100, 100);
    grid.show();
    QApplication::processEvents();
    return titles->viewport()->grab(QRect(0, 0, width, titles->height())).toImage();
}

TEST(ProgramStyle, ATitleTooNarrowForItsTextEndsInAnEllipsis) {
    const QString title = QStringLiteral("Méret [byte]");
    for (const bool bold : {false, true}) {
        SCOPED_TRACE(bold ? "bold" : "plain");
        QTableView grid;
        QFont font = grid.horizontalHeader()->font();
        font.setBold(bold);
        const QFontMetrics metrics(font);
        const int width = metrics.horizontalAdvance(title) * 2 / 3;
        QStyleOptionHeader option;
        option.initFrom(grid.horizontalHeader());
        option.rect = QRect(0, 0, width, 20);
        const int room = grid.style()->subElementRect(QStyle::SE_HeaderLabel, &option, &grid).width();
        const QString shown = metrics.elidedText(title, Qt::ElideRight, room);
        ASSERT_NE(shown, title);
        EXPECT_EQ(shownTitle(title, width, bold), shownTitle(shown, width, bold)) << shown.toStdString();
    }
}

// Two titles that share their first 21 letters, their column too narrow for the first: it reads
// "Felh. h. - Egység", not "Felhasználás helye…"; narrower still, that form is cut.
TEST(ProgramStyle, ATitleSharingItsFirstWordsReadsThemShortened) {
    const QString title = QStringLiteral("Felhasználás helye - Egység");
    const QString other = QStringLiteral("Felhasználás helye - Iroda");
    const QString shortened = QStringLiteral("Felh. h. - Egység");
    QTableView grid;
    const QFontMetrics metrics(grid.horizontalHeader()->font());
    const int margins =
        2 * grid.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid.horizontalHeader());
    for (const int width : {metrics.horizontalAdvance(shortened) + margins + 6,
                            metrics.horizontalAdvance(shortened) * 3 / 4 + margins}) {
        SCOPED_TRACE(width);
        ASSERT_LT(width, metrics.horizontalAdvance(title));
        EXPECT_EQ(shownTitle(title, width, false, other), shownTitle(shortened, width, false));
        EXPECT_NE(shownTitle(title, width, false, other), shownTitle(title, width, false));
    }
}

} // namespace
