/*
 * Lays a report definition and its records out into pages of placed texts, lines and pictures.
 * Each band is first evaluated against a current record into items relative to the band's corner,
 * then placed at the running height `y_`, which opens a new page when the room runs out. Because
 * evaluation reads the cursor's current record, it has to happen before the cursor moves on, even
 * for bands placed later. The tables are read through cursors of the layout's own, made on first
 * request, the master's before its details'. Fonts and measured widths are cached for the length
 * of one run.
 */
#include "layout.h"

#include "format.h"

#include "ui/value_text.h"

#include "dbase/table.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

namespace ui::report {

// The size is rounded to whole pixels, 10.4 to 10 and 10.5 to 11, and held at 1 or more because
// QFont refuses a pixel size of zero.
QFont reportFont(double px, unsigned style) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, int(std::lround(px))));
    font.setBold(style & Bold);
    font.setItalic(style & Italic);
    font.setUnderline(style & Underline);
    // Unhinted metrics scale to the printer the same as they measure here.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QStringList wrapText(const QString& text, const QFont& font, double width) {
    QStringList lines;
    QString all = text;
    all.remove(QLatin1Char('\r'));
    all.replace(QLatin1Char('\t'), QStringLiteral("    "));
    for (const QString& para : all.split(QLatin1Char('\n'))) {
        if (para.isEmpty()) {
            // An empty paragraph stays as an empty line, so blank lines inside a memo keep their
            // height.
            lines << QString();
            continue;
        }
        QTextLayout layout(para, font);
        QTextOption option;
        // Breaks between words where it can, and inside a word that is wider than the whole line.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1.0, width));
            QString part = para.mid(line.textStart(), line.textLength());
            // The blank at which a line was broken belongs to that line in the text layout; it is
            // cut so that the placed text ends with its last visible character.
            while (part.endsWith(QLatin1Char(' ')))
                part.chop(1);
            lines << part;
        }
        layout.endLayout();
    }
    return lines;
}

QString printDateText(const QDateTime& printed) {
    return ui::dateTimeText(printed);
}

QString pageNumberText(int page) {
    return QStringLiteral("%1. oldal").arg(page);
}

OwnCursors::OwnCursors(TableResolver tables) : tables_(std::move(tables)) {}

// Popping from the back is the reverse of the order of creation, an order the vector's own
// destructor does not promise.
OwnCursors::~OwnCursors() {
    // Details before their masters.
    while (!own_.empty())
        own_.pop_back();
}

// Asking twice for a table, or passing in a copy made here, gives the same copy, so all bands
// share one position in it. A detail is tied to the master's copy when that copy already exists,
// which is why the master has to be asked for first. The copies belong to this object and end with
// it.
dbase::Table* OwnCursors::of(dbase::Table* shared) {
    if (!shared) return nullptr;
    for (const auto& [from, copy] : own_)
        if (from == shared || copy.get() == shared) return copy.get();
    dbase::Table* master = shared->masterSource();
    dbase::Table* masterCopy = nullptr;
    for (const auto& [from, copy] : own_)
        if (from == master) masterCopy = copy.get();
    std::unique_ptr<dbase::Table> copy = dbase::Table::cursorOf(*shared);
    if (masterCopy) copy->setMasterSource(masterCopy);
    own_.emplace_back(shared, std::move(copy));
    return own_.back().second.get();
}

dbase::Table* OwnCursors::operator()(std::string_view name) {
    return of(tables_ ? tables_(name) : nullptr);
}

// The resolver holds `this`, so it must not be used after the cursors are gone.
TableResolver OwnCursors::resolver() {
    return [this](std::string_view name) { return (*this)(name); };
}

// The returned function keeps its own list of names but borrows the tables. Names must match
// exactly, and the first of two equal names wins.
TableResolver tableMap(std::vector<std::pair<std::string, dbase::Table*>> tables) {
    return [tables = std::move(tables)](std::string_view name) -> dbase::Table* {
        for (const auto& [n, t] : tables)
            if (n == name) return t;
        return nullptr;
    };
}

namespace {

// Tolerance in pixels for positions added up in floating point: a band ending at 1000.005 still
// fits above a limit of 1000.
constexpr double kEps = 0.01;

// Running totals of one scope (the report, a group, the rows of a sub-detail).
class Totals {
public:
    // Collects the fields the footer sums, each once, even if two items print the same sum.
    explicit Totals(const Band& footer) {
        for (const Item& item : footer.items)
            if (item.kind == ItemKind::Sum &&
                std::find(fields_.begin(), fields_.end(), item.field) == fields_.end())
                fields_.push_back(item.field);
        sums_.assign(fields_.size(), 0.0);
    }
    // A blank value adds nothing to its sum, but its record is still counted.
    void add(const dbase::Table& table) {
        ++count_;
        for (std::size_t i = 0; i < fields_.size(); ++i)
            if (!table.isBlank(fields_[i])) sums_[i] += table.asFloat(fields_[i]);
    }
    void reset() {
        count_ = 0;
        std::fill(sums_.begin(), sums_.end(), 0.0);
    }
    double sum(const std::string& field) const {
        for (std::size_t i = 0; i < fields_.size(); ++i)
            if (fields_[i] == field) return sums_[i];
        // A field the footer does not sum has no total here, so a Sum item for it in another band
        // of the scope prints 0.
        return 0;
    }
    long long count() const { return count_; }

private:
    std::vector<std::string> fields_;
    std::vector<double> sums_;
    long long count_ = 0;
};

// A band evaluated for the current record: its items relative to the band's top-left corner.
struct Instance {
    double height = 0;
    std::vector<Placed> items;
};

class Layouter {
public:
    Layouter(const Report& report, const TableResolver& tables, const QDateTime& printed,
             const LayoutProgress& progress)
        : report_(report), def_(report.def()), tables_(tables), printed_(printed), progress_(progress),
          header_(pageHeaderBand(def_)), width_(bandWidth(def_)) {}

    // Good for one run per object, since the finished document is moved out at the end.
    Document run() {
        doc_.name = def_.name;
        doc_.title = report_.title();
        doc_.orientation = def_.orientation;
        doc_.paper = QSizeF(paperWidth(def_), paperHeight(def_));

        // Resolved before the sub-details, so that the master's copy exists when theirs are made.
        dbase::Table* master = def_.table.empty() ? nullptr : resolve(def_.table);
        std::vector<dbase::Table*> subTables;
        for (const SubDetail& s : def_.subDetails)
            subTables.push_back(s.table.empty() ? nullptr : resolve(s.table));

        for (std::size_t i = 0; i < subTables.size(); ++i)
            if (subTables[i] && master && !def_.subDetails[i].masterFields.empty()) {
                // The link is set on the layout's own cursors, which makes the rows of a
                // sub-detail follow the master record being printed.
                subTables[i]->setMasterSource(master);
                subTables[i]->setMasterFields(def_.subDetails[i].masterFields);
            }

        // The first page must exist before a band is placed, because `page()` takes the last
        // element of `doc_.pages`.
        newPage(master);
        Totals reportTotals(def_.summary);
        if (master) {
            records(*master, subTables, reportTotals);
        } else {
            // Without a master table the detail prints once as a fixed band; with no totals given,
            // its sums and counts stay empty.
            place(evaluate(def_.detail, nullptr, nullptr), def_.detail.newPageBefore, nullptr);
            subDetails(nullptr, subTables);
        }
        // Evaluated after the last record, when the totals are complete. A list without records
        // still gets its summary, with a count of 0.
        place(evaluate(def_.summary, master, &reportTotals), def_.summary.newPageBefore, master);
        finishPage();
        return std::move(doc_);
    }

private:
    // The layout's own cursor over the named table.
    dbase::Table* resolve(const std::string& name) const {
        dbase::Table* t = own_(name);
        if (!t) throw ReportError("report " + def_.name + ": no table " + name);
        return t;
    }

    // --- Records ------------------------------------------------------------------------------

    void records(dbase::Table& master, const std::vector<dbase::Table*>& subTables, Totals& reportTotals) {
        // Walks the master records and opens and closes groups as their keys change; level 0 is
        // the outermost group.
        const std::size_t levels = def_.groups.size();
        std::vector<Totals> groupTotals;
        for (const Group& g : def_.groups)
            groupTotals.emplace_back(g.footer);
        std::vector<QString> keys(levels);
        std::vector<Instance> pendingFooters(levels);
        bool first = true;
        const bool one = def_.currentRecordOnly;
        // The record count is asked for just when there is a progress callback to receive it.
        const std::uint32_t total = one ? 1 : progress_ ? master.recordCount() : 0;
        std::uint32_t done = 0;
        if (!one) master.first();
        // With `currentRecordOnly` the cursor is left where it stands and the loop runs once, or
        // not at all when there is no current record.
        for (bool more = one ? master.recNo() != 0 : !master.eof(); more;
             more = !one && (master.next(), !master.eof())) {
            // Called before each record with the number already laid out: 0, 1, 2 and so on. A
            // false answer ends the layout by exception, so no partial document is returned.
            if (progress_ && !progress_(done++, total)) throw LayoutCancelled();
            // The outermost level whose key differs, or `levels` when none does. Going from keys
            // ("A", "1") to ("B", "1") gives 0, so the inner group closes and reopens too although
            // its own key is the same. Keys are compared as printed text.
            std::size_t changed = levels;
            for (std::size_t l = 0; l < levels; ++l) {
                const QString key = fieldText(master, def_.groups[l].keyField);
                if ((first || key != keys[l]) && changed == levels) changed = l;
                keys[l] = key;
            }
            // Closes the ended groups from the innermost outwards with footers evaluated on the
            // previous record, since the cursor already stands on the next one.
            if (!first)
                for (std::size_t l = levels; l-- > changed;)
                    place(std::move(pendingFooters[l]), def_.groups[l].footer.newPageBefore, &master);
            for (std::size_t l = changed; l < levels; ++l) {
                // Safe for the old group's footer, whose figures were fixed when it was evaluated;
                // the new header sees a count of 0.
                groupTotals[l].reset();
                const Band& h = def_.groups[l].header;
                place(evaluate(h, &master, &groupTotals[l]), h.newPageBefore, &master);
            }
            // Added before the detail is evaluated, so a count in the detail band numbers the
            // records from 1.
            reportTotals.add(master);
            for (Totals& t : groupTotals)
                t.add(master);
            place(evaluate(def_.detail, &master, &reportTotals), def_.detail.newPageBefore, &master);
            subDetails(&master, subTables);
            // The footer shows the group's last record, so it is made while that record is current.
            for (std::size_t l = 0; l < levels; ++l)
                pendingFooters[l] = evaluate(def_.groups[l].footer, &master, &groupTotals[l]);
            first = false;
        }
        // The last groups have no following record to close them; with no records at all there is
        // nothing to close.
        if (!first)
            for (std::size_t l = levels; l-- > 0;)
                place(std::move(pendingFooters[l]), def_.groups[l].footer.newPageBefore, &master);
    }

    void subDetails(dbase::Table* master, const std::vector<dbase::Table*>& subTables) {
        for (std::size_t i = 0; i < def_.subDetails.size(); ++i) {
            const SubDetail& s = def_.subDetails[i];
            dbase::Table* rows = subTables[i];
            // A section without a table is fixed text: its three bands print once for each master
            // record.
            if (!rows) {
                place(evaluate(s.header, master, nullptr), s.header.newPageBefore, master);
                place(evaluate(s.band, master, nullptr), s.band.newPageBefore, master);
                place(evaluate(s.footer, master, nullptr), s.footer.newPageBefore, master);
                continue;
            }
            // Goes back to the start for every master record, as the linked rows change with it.
            rows->first();
            // With `printIfEmpty` the header and footer still print around no rows, the footer
            // with totals of 0.
            if (rows->eof() && !s.printIfEmpty) continue;
            Totals totals(s.footer);
            place(evaluate(s.header, master, nullptr), s.header.newPageBefore, master);
            for (; !rows->eof(); rows->next()) {
                totals.add(*rows);
                // The row supplies the band's values, but `master` goes to `place`, because a page
                // opened here evaluates its header bands on the master record.
                place(evaluate(s.band, rows, &totals), s.band.newPageBefore, master);
            }
            place(evaluate(s.footer, master, &totals), s.footer.newPageBefore, master);
        }
    }

    // --- Bands --------------------------------------------------------------------------------

    Instance evaluate(const Band& band, dbase::Table* table, const Totals* totals) const {
        // Builds the band in two steps: each item gets its text, size and growth, then the growth
        // of long memos shifts what stands below. Items without text or picture are left out but
        // do not reduce the band's height.
        Instance out;
        if (band.empty()) return out;
        struct Entry {
            Placed placed;
            QStringList lines; // wrapped text; empty for single-line items
            bool wraps = false;
            double growth = 0;
        };
        std::vector<Entry> entries;
        entries.reserve(band.items.size() + 1);
        if (band.ruleOnTop) {
            Entry e;
            e.placed.kind = Placed::Kind::Line;
            e.placed.rect = QRectF(0, 0, width_, 1);
            entries.push_back(e);
        }
        for (const Item& item : band.items) {
            Entry e;
            Placed& p = e.placed;
            p.style = item.style;
            p.fontPx = item.fontPx;
            p.align = item.align;
            p.line = item.line;
            p.rect = item.rect;
            if (p.rect.height() <= 0) p.rect.setHeight(lineHeight(item.fontPx));
            // An item designed without a width runs to the right edge: at left 100 in a band 700
            // wide it gets 600.
            const double toEdge = std::max(0.0, width_ - p.rect.left());
            switch (item.kind) {
            case ItemKind::Line:
                p.kind = Placed::Kind::Line;
                if (p.rect.width() <= 0) p.rect.setWidth(toEdge);
                // Goes in directly, because a line has no text and the check for empty text at the
                // end of the loop would drop it.
                entries.push_back(e);
                continue;
            case ItemKind::Label:
                if (item.format == Format::Picture) {
                    p.kind = Placed::Kind::Picture;
                    p.picture = report_.picture(item.name);
                } else {
                    p.text = item.name.empty() ? item.text : report_.text(item.name);
                    e.wraps = item.format == Format::Memo;
                }
                break;
            case ItemKind::Field: {
                // An item can name a table of its own and is then read at that cursor's current
                // record; otherwise it reads the band's table.
                dbase::Table* t = item.table.empty() ? table : resolve(item.table);
                if (!t)
                    throw ReportError("report " + def_.name + ": field " + item.field + " without a table");
                const dbase::FieldDef& f = t->field(item.field);
                if (item.format == Format::Picture || f.type == 'G' || f.type == 'B') {
                    p.kind = Placed::Kind::Picture;
                    if (t->recNo() != 0 && !t->isBlank(item.field)) {
                        const std::string bytes = t->memo(item.field);
                        // The length is passed along because picture bytes can contain zeros, at
                        // which a plain C string would end.
                        p.picture = pictureFromBytes(QByteArray(bytes.data(), qsizetype(bytes.size())));
                    }
                } else {
                    p.text = fieldText(*t, item.field, item.format);
                    e.wraps = item.format == Format::Memo || f.type == 'M';
                }
                break;
            }
            case ItemKind::Sum:
                p.text = totals ? (item.format == Format::Grouped ? groupedNumber(totals->sum(item.field))
                                                                  : generalNumber(totals->sum(item.field)))
                                : QString();
                break;
            case ItemKind::Count:
                p.text = totals ? QString::number(totals->count()) : QString();
                break;
            }
            if (p.kind == Placed::Kind::Picture) {
                if (p.rect.width() <= 0) p.rect.setWidth(toEdge);
                if (!p.picture.isNull()) entries.push_back(e);
                continue;
            }
            if (e.wraps) {
                if (p.rect.width() <= 0) p.rect.setWidth(toEdge);
                e.lines = wrap(p.text, item.fontPx, item.style, p.rect.width());
                // Blank lines at the end of a memo would stretch the band for nothing.
                while (!e.lines.isEmpty() && e.lines.last().isEmpty())
                    e.lines.removeLast();
                // Five lines of height 16 in a box of 32 grow by 5 * 16 - 32 = 48; a memo that
                // fits its box does not shrink it.
                e.growth = std::max(0.0, e.lines.size() * lineHeight(item.fontPx) - p.rect.height());
            } else {
                // A single-line item keeps its line breaks as blanks: "a\r\nb" prints as "a b".
                p.text.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
                if (p.rect.width() <= 0)
                    p.rect.setWidth(item.kind == ItemKind::Label ? textWidth(p.text, item.fontPx, item.style)
                                                                 : toEdge);
            }
            if (!p.text.isEmpty()) entries.push_back(e);
        }

        // A memo that needs more room than designed pushes down what stands below it.
        double totalGrowth = 0;
        // Compared by designed positions, so the order of the items does not matter. If two memos
        // stacked one above the other grow by 48 and 16, an item below both moves by 64. The
        // tolerance counts an item that starts right at the memo's bottom as below it.
        std::vector<double> shifts(entries.size(), 0.0);
        for (const Entry& m : entries) {
            if (m.growth <= 0) continue;
            totalGrowth += m.growth;
            for (std::size_t j = 0; j < entries.size(); ++j)
                if (&entries[j] != &m && entries[j].placed.rect.top() >= m.placed.rect.bottom() - kEps)
                    shifts[j] += m.growth;
        }
        out.height = band.height + totalGrowth;
        out.items.reserve(entries.size());
        for (std::size_t j = 0; j < entries.size(); ++j) {
            Entry& e = entries[j];
            if (!e.wraps) {
                Placed p = std::move(e.placed);
                p.rect.translate(0, shifts[j]);
                out.items.push_back(std::move(p));
                continue;
            }
            const double lh = lineHeight(e.placed.fontPx);
            // Each line becomes an item of its own, which lets `place` break a long memo between
            // lines. A blank line makes no item, but its index still counts, so the gap stays.
            for (qsizetype i = 0; i < e.lines.size(); ++i) {
                if (e.lines[i].isEmpty()) continue;
                Placed p = e.placed;
                p.text = e.lines[i];
                p.rect = QRectF(e.placed.rect.left(), e.placed.rect.top() + shifts[j] + i * lh,
                                e.placed.rect.width(), lh);
                out.items.push_back(std::move(p));
            }
        }
        return out;
    }

    // Fonts and label widths are the same on every record; measured once per run.
    const QFont& font(double px, unsigned style) const {
        // The reference stays good while further fonts are added, since a map does not move its
        // elements.
        auto [it, added] = fonts_.try_emplace({px, style});
        if (added) it->second = reportFont(px, style);
        return it->second;
    }
    // wrapText, with a short cut for the usual memo: paragraphs that fit on their line as they are,
    // measured word by word (words repeat from record to record, so each is measured once).
    QStringList wrap(const QString& text, double px, unsigned style, double width) const {
        // Carriage returns and tabs must be treated as in `wrapText`, or the two paths would give
        // different lines for one memo.
        QString all = text;
        all.remove(QLatin1Char('\r'));
        all.replace(QLatin1Char('\t'), QStringLiteral("    "));
        const QStringList paras = all.split(QLatin1Char('\n'));
        QStringList lines;
        QHash<QString, double>& words = wordWidths_[{px, style}];
        const QFontMetricsF metrics(font(px, style));
        auto measure = [&](const QString& word) {
            auto it = words.constFind(word);
            if (it != words.constEnd()) return *it;
            return *words.insert(word, metrics.horizontalAdvance(word));
        };
        const double space = measure(QStringLiteral(" "));
        for (const QString& para : paras) {
            QString line = para;
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            double used = 0;
            bool first = true;
            // Splitting keeps empty parts, so a double blank is counted as two spaces.
            for (const QStringView word : QStringView(line).split(QLatin1Char(' '))) {
                used += (first ? 0 : space) + (word.isEmpty() ? 0 : measure(word.toString()));
                first = false;
                if (used > width - 2) break; // kerning across words: leave the close cases to wrapText
            }
            // Words of 60 and 50 with a space of 4 make 114, which fits a width of 200 (limit 198)
            // without a text layout.
            if (used <= width - 2)
                lines << line;
            else
                lines << wrapText(para, font(px, style), width);
        }
        return lines;
    }

    double textWidth(const QString& text, double px, unsigned style) const {
        auto [it, added] = widths_.try_emplace({text, px, style}, 0.0);
        // Rounded up, so that the box of a label is not a fraction narrower than its caption.
        if (added) it->second = std::ceil(QFontMetricsF(font(px, style)).horizontalAdvance(text));
        return it->second;
    }

    // --- Pages --------------------------------------------------------------------------------

    double bodyTop() const { return def_.margin; }
    double bodyBottom() const { return paperHeight(def_) - def_.margin - pageFooterHeight(def_); }

    // Moves items from band coordinates onto the paper. `offset` is how much of the band earlier
    // pages have taken; it is 0 for a band that starts here.
    void put(std::vector<Placed>&& items, double top, double offset) {
        std::vector<Placed>& to = page().items;
        to.reserve(to.size() + items.size());
        for (Placed& p : items) {
            p.rect.translate(def_.margin, top - offset);
            to.push_back(std::move(p));
        }
    }

    // The reference does not outlast `newPage`, which can move the pages in memory.
    Page& page() { return doc_.pages.back(); }

    void newPage(dbase::Table* master) {
        // The old page gets its footer first, while `page()` still means that page.
        if (!doc_.pages.empty()) finishPage();
        Page p;
        p.number = int(doc_.pages.size()) + 1;
        // Pages of a list are much alike: room for as many items as the last one had.
        if (!doc_.pages.empty()) p.items.reserve(doc_.pages.back().items.size());
        doc_.pages.push_back(std::move(p));
        y_ = bodyTop();
        for (const Band* b : {static_cast<const Band*>(&header_), &def_.columnHeader}) {
            Instance head = evaluate(*b, master, nullptr);
            put(std::move(head.items), y_, 0);
            y_ += head.height;
        }
        // Header bands do not count as body. A page holding nothing else is not left for another
        // one, which keeps an oversized band from opening empty pages without end.
        hasBody_ = false;
    }

    void finishPage() {
        if (!def_.footer.show) return;
        const PageFooterDef& f = def_.footer;
        // The footer starts where the body ends: a rule, the texts 4 pixels below it, and the
        // maker line one line height further down.
        const double top = bodyBottom();
        const double lh = lineHeight(f.fontPx);
        auto text = [&](const QString& s, double y, Align align, unsigned style, double px) {
            Placed p;
            p.text = s;
            p.rect = QRectF(0, y, width_, lineHeight(px));
            p.align = align;
            p.style = style;
            p.fontPx = px;
            return p;
        };
        std::vector<Placed> items;
        Placed rule;
        rule.kind = Placed::Kind::Line;
        rule.rect = QRectF(0, 0, width_, 1);
        items.push_back(rule);
        items.push_back(text(printedText_, 4, Align::Left, f.dateStyle, f.fontPx));
        items.push_back(text(QString::fromLatin1(kProductTitle), 4, Align::Center, f.productStyle, f.fontPx));
        items.push_back(text(pageNumberText(page().number), 4, Align::Right, f.pageStyle, f.fontPx));
        const QString maker = QString::fromLatin1(kMakerLine);
        items.push_back(text(f.makerDashes ? QStringLiteral("- %1 -").arg(maker) : maker, 4 + lh,
                             Align::Center, f.makerStyle, f.makerFontPx));
        put(std::move(items), top, 0);
    }

    void place(Instance&& band, bool newPageBefore, dbase::Table* master) {
        // An empty band is dropped before its `newPageBefore` is looked at, so it cannot force a
        // page break.
        if (band.height <= 0 && band.items.empty()) return;
        if (newPageBefore && hasBody_) newPage(master);
        // At `y_` 1000 a band of 60 would end at 1060; with the body ending at 1043 it moves whole
        // to a new page.
        if (y_ + band.height > bodyBottom() + kEps && hasBody_) newPage(master);
        if (y_ + band.height <= bodyBottom() + kEps) {
            put(std::move(band.items), y_, 0);
            y_ += band.height;
            hasBody_ = true;
            return;
        }
        // Taller than a whole page (a long memo): continued on the following pages.
        std::vector<Placed> rest = std::move(band.items);
        // The split below takes the front item as the topmost; items at the same height keep their
        // order.
        std::stable_sort(rest.begin(), rest.end(),
                         [](const Placed& a, const Placed& b) { return a.rect.top() < b.rect.top(); });
        double offset = 0;
        for (;;) {
            const double room = bodyBottom() - y_;
            std::vector<Placed> now, later;
            for (Placed& p : rest)
                (p.rect.bottom() - offset <= room + kEps ? now : later).push_back(std::move(p));
            // Taking one item by force guarantees progress: an item that fits no page would
            // otherwise be carried over forever.
            if (now.empty() && !later.empty()) { // an item taller than a page: clipped at its foot
                now.push_back(std::move(later.front()));
                later.erase(later.begin());
            }
            put(std::move(now), y_, offset);
            hasBody_ = true;
            if (later.empty()) {
                // What is left of the band sets the new height: from 140, a band of 1500 with 1000
                // already printed ends at 640. The cap covers an item clipped at the foot.
                y_ = std::min(bodyBottom(), y_ + band.height - offset);
                return;
            }
            // The next page starts with the topmost item left over: if a line from 896 to 912 did
            // not fit, the offset becomes 896 and the line lands right at `y_`.
            offset = later.front().rect.top();
            for (const Placed& p : later)
                offset = std::min(offset, p.rect.top());
            rest = std::move(later);
            newPage(master);
        }
    }

    const Report& report_;
    const ReportDef& def_;
    const TableResolver& tables_;
    // Mutable because `resolve` is const yet makes cursors on demand; declared after `tables_`,
    // from which it is initialised.
    mutable OwnCursors own_{tables_};
    QDateTime printed_;
    const LayoutProgress& progress_;
    Band header_;
    double width_;
    mutable std::map<std::pair<double, unsigned>, QFont> fonts_;
    mutable std::map<std::tuple<QString, double, unsigned>, double> widths_;
    mutable std::map<std::pair<double, unsigned>, QHash<QString, double>> wordWidths_;
    // Made once from `printed_`, which must be declared before it, so each page footer carries the
    // same time.
    QString printedText_ = printDateText(printed_);
    Document doc_;
    double y_ = 0;
    bool hasBody_ = false;
};

} // namespace

Document layOut(const Report& report, const TableResolver& tables, const QDateTime& printed,
                const LayoutProgress& progress) {
    return Layouter(report, tables, printed, progress).run();
}

Document layOut(const Report& report, dbase::Table& master, const QDateTime& printed) {
    const std::string name = report.def().table;
    // Answers for the report's own table alone; a band that names another table makes the layout
    // throw `ReportError`.
    TableResolver one = [&master, name](std::string_view n) { return n == name ? &master : nullptr; };
    return layOut(report, one, printed);
}

} // namespace ui::report
