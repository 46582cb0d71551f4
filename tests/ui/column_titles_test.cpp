// The least a column title reads apart from its grid's other shown titles in: its first letters and
// "…", as many as tell it apart, at least three; where it shares its first words with another title,
// those words shortened ("Felh. h.") and its own end whole, where that is no longer.
#include "ui/column_titles.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

TEST(ColumnTitles, ATitleReadsApartByWhatDiffersInAFewLetters) {
    struct Case {
        const char* name;
        QStringList titles;
        QStringList readable;
        int hidden = -1; // a column the grid hides
    };
    const std::vector<Case> cases{
        {"first words shared",
         {"Felhasználás helye - Egység", "Felhasználás helye - Iroda", "Megnevezés"},
         {"Felh. h. - Egység", "Felh. h. - Iroda", "Meg…"}},
        {"a start shared within a word",
         {"Gyári szám", "Gyártás éve", "Gyártó", "Aktuális készlet"},
         {"Gyári…", "Gyártá…", "Gyártó", "Akt…"}},
        {"no shorter than the title", {"Egyéb - A", "Egyéb - B", "Kód"}, {"Egyéb - A", "Egyéb - B", "Kód"}},
        {"as long as its first letters",
         {"Beszerzés dátuma", "Beszerzés ára", "Használatba v. dátuma"},
         {"Besz. dátuma", "Besz. ára", "Has…"}},
        {"a word already short and a sign stay, a vowel starts a word",
         {"Tervezett élett. óra - Nappal", "Tervezett élett. óra - Éjjel"},
         {"Terv. élett. ó. - Nappal", "Terv. élett. ó. - Éjjel"}},
        {"a shared start with a hidden title counts not",
         {"Felhasználás helye - Egység", "Felhasználás helye - Iroda", "Felhasználó"},
         {"Felhasználá…", "", "Felhasználó"},
         1},
        {"letters in any case",
         {"Felhasználás helye - Egység", "FELHASZNÁLÁS HELYE - IRODA"},
         {"Felh. h. - Egység", "FELH. H. - IRODA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStandardItemModel model(1, int(c.titles.size()));
        model.setHorizontalHeaderLabels(c.titles);
        QTableView grid;
        grid.setModel(&model);
        if (c.hidden >= 0) grid.setColumnHidden(c.hidden, true);
        for (int i = 0; i < int(c.titles.size()); ++i) {
            if (i == c.hidden) continue;
            const ui::ReadableTitle r = ui::readableTitle(*grid.horizontalHeader(), i, c.titles[i]);
            EXPECT_EQ(r.text.toStdString(), c.readable[i].toStdString());
            EXPECT_EQ(r.shortened, !r.text.endsWith(u'…') && r.text != c.titles[i])
                << c.titles[i].toStdString();
        }
    }
}

} // namespace
