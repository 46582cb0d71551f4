#include "column_titles.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStringList>

#include <algorithm>

namespace ui {

namespace {

// A title cut for a grid's lack keeps at least this many letters before its "…".
constexpr qsizetype kReadableLetters = 3;

bool isVowel(QChar c) {
    static const QString vowels = QStringLiteral("aáeéiíoóöőuúüű");
    return vowels.contains(c.toLower());
}

// A word of a shared start shortened as the program's own short titles have it: the first word to
// its letters up to the vowel after its first one ("Felhasználás" "Felh.", "Beszerzés" "Besz."), the
// others to the letters before their first vowel, or their first letter ("helye" "h.", "szám" "sz.",
// "óra" "ó."). A word that would be no shorter, or that is not all letters ("sz.", "-", "12"), stays.
QString shortWord(const QString& word, bool first) {
    if (word.isEmpty() || !std::all_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); }))
        return word;
    qsizetype n = 0;
    auto consonants = [&] {
        while (n < word.size() && !isVowel(word.at(n)))
            ++n;
    };
    consonants();
    if (first) {
        while (n < word.size() && isVowel(word.at(n)))
            ++n;
        consonants();
    } else if (n == 0) {
        n = 1;
    }
    if (n + 1 >= word.size()) return word;
    return word.left(n) + u'.';
}

} // namespace

ReadableTitle readableTitle(const QHeaderView& titles, int section, const QString& title) {
    // The longest start the title shares with another shown title of the grid.
    qsizetype same = 0;
    if (const QAbstractItemModel* model = titles.model())
        for (int j = 0; j < titles.count(); ++j) {
            if (j == section || titles.isSectionHidden(j)) continue;
            const QString other = model->headerData(j, titles.orientation()).toString();
            qsizetype n = 0;
            while (n < title.size() && n < other.size() && title.at(n).toLower() == other.at(n).toLower())
                ++n;
            same = std::max(same, n);
        }
    const qsizetype letters = std::max(kReadableLetters, same + 1);
    if (letters >= title.size()) return {title};
    const QString cut = title.left(letters) + u'…';
    // The whole words of the shared start, shortened, and the title's own end.
    const qsizetype words = title.left(same).lastIndexOf(u' ') + 1;
    if (words > 0) {
        QStringList shortened;
        for (const QString& word : title.left(words).split(u' ', Qt::SkipEmptyParts))
            shortened << shortWord(word, shortened.isEmpty());
        const QString form = shortened.join(u' ') + u' ' + title.mid(words);
        if (form.size() <= cut.size()) return {form, true};
    }
    return {cut};
}

QFont titleFont(const QHeaderView& titles, int section) {
    QFont font = titles.font();
    const QAbstractItemModel* model = titles.model();
    if (!model) return font;
    if (const QVariant f = model->headerData(section, titles.orientation(), Qt::FontRole);
        f.canConvert<QFont>())
        font = f.value<QFont>();
    // As the header decides it: a section that can be clicked and highlights the selection, not pressed.
    const QItemSelectionModel* selection = titles.selectionModel();
    if (selection && titles.sectionsClickable() && titles.highlightSections()) {
        const bool on = titles.orientation() == Qt::Horizontal
                            ? selection->columnIntersectsSelection(section, titles.rootIndex())
                            : selection->rowIntersectsSelection(section, titles.rootIndex());
        if (on) font.setBold(true);
    }
    return font;
}

QString titleInRoom(const QHeaderView& titles, int section, const QString& title, const QFontMetrics& fm,
                    int room) {
    const QString whole = fm.elidedText(title, Qt::ElideRight, room);
    if (whole == title) return title;
    const ReadableTitle readable = readableTitle(titles, section, title);
    return readable.shortened ? fm.elidedText(readable.text, Qt::ElideRight, room) : whole;
}

} // namespace ui
