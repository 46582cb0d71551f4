// The two export writers and their building blocks. Lines are built whole as Windows-1250 bytes and
// handed to the export file (export_file.h), which puts only a whole file under its name. The links cut
// for whole-table follow-ups are held by table state guards, which put them back however the writer ends.
#include "housekeeping/record_export.h"

#include "dbase/codepage.h"
#include "dbase/file_reads.h"
#include "dbase/number_text.h"
#include "dbase/record.h"
#include "dbase/table.h"
#include "dbase/table_state.h"
#include "housekeeping/backup_set.h"
#include "housekeeping/export_file.h"
#include "store/data_module.h"
#include "store/share.h"
#include "ui/application.h"
#include "ui/error_text.h"
#include "ui/services.h"

#include <QFile>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

namespace housekeeping {

namespace {

QString q(const char* s) {
    return QString::fromUtf8(s);
}

std::string cp(const char* utf8) {
    return dbase::utf8ToCp1250(utf8);
}

std::string cp(const QString& text) {
    return dbase::utf8ToCp1250(text.toStdString());
}

dbase::Table& tableOf(store::TDataModule2& dm, const char* component) {
    dbase::Table* t = dm.table(component);
    if (!t) throw std::logic_error(std::string("no table component ") + component);
    return *t;
}

// The written count and percentage of one file, handed on when the percentage changes and at the end.
class Progress {
public:
    Progress(const ExportHooks& hooks, int total) : hooks_(hooks), total_(total) {}
    void step() {
        ++written_;
        const int percent = store::sharePercent(written_, total_).value_or(100);
        if (percent != percent_) report(percent);
    }
    void finish() {
        if (written_ != reported_) report(store::sharePercent(written_, total_).value_or(100));
    }

private:
    void report(int percent) {
        percent_ = percent;
        reported_ = written_;
        if (hooks_.progress) hooks_.progress(written_, percent);
    }
    const ExportHooks& hooks_;
    int total_;
    int written_ = 0;
    int reported_ = 0;
    int percent_ = 0;
};

void startTable(const ExportHooks& hooks, const dbase::Table& table, int count) {
    if (hooks.tableStarted) hooks.tableStarted(table.filtered(), count);
}

// The text of a field of a raw record (Windows-1250 bytes), appended to `out`. Text comes straight
// from the record, so nothing is converted on the way.
void appendValue(std::string& out, const char* record, const dbase::FieldDef& f, const QString& dp) {
    if (!record || f.isMemo()) return;
    const bool binary = f.type == 'I' || f.type == '+' || f.type == 'O'; // empty when they give no number
    const std::string_view raw = binary ? std::string_view() : dbase::rec::text(record, f);
    if (!binary && raw.find_first_not_of(' ') == std::string_view::npos) return; // empty
    if (f.type == 'L') {
        out += dbase::rec::logical(record, f) ? "True" : "False";
    } else if (f.isNumeric() && f.decimals == 0) {
        if (auto whole = dbase::rec::wholeNumber(record, f)) {
            out += std::to_string(*whole);
        } else if (auto v = dbase::rec::number(record, f)) {
            out += std::to_string(static_cast<long long>(*v));
        }
    } else if (f.isNumeric()) {
        if (auto v = dbase::rec::number(record, f)) {
            const std::string text = dbase::numtext::general(*v, 15);
            const std::size_t point = text.find('.');
            if (point == std::string::npos) {
                out += text;
            } else {
                out.append(text, 0, point).append(cp(dp)).append(text, point + 1);
            }
        }
    } else if (f.type == 'D' || f.type == '@') {
        out += dbase::rec::date(record, f);
    } else {
        out += raw;
    }
}

// A column resolved once per run: its field, width and the blanks after it.
struct Column {
    const dbase::FieldDef* field;
    int width;
    int blanksAfter;
};

std::vector<Column> resolve(const dbase::Table& t, const std::vector<ExportColumn>& columns) {
    std::vector<Column> resolved;
    for (const ExportColumn& c : columns)
        resolved.push_back({&t.field(c.field), c.width, c.blanksAfter});
    return resolved;
}

std::vector<Column> resolve(const dbase::Table& t, const std::vector<const char*>& fields) {
    std::vector<Column> resolved;
    for (const char* f : fields)
        resolved.push_back({&t.field(f), 0, 0});
    return resolved;
}

// A CSV value from `start` to the end of `line` put in double quotes, its own quotes doubled, when it
// holds the separator, a quote or a line break (RFC 4180); any other value stays as it is.
void quoteCsvValue(std::string& line, std::size_t start) {
    if (line.find_first_of(";\"\r\n", start) == std::string::npos) return;
    std::string quoted = "\"";
    for (std::size_t i = start; i < line.size(); ++i) {
        if (line[i] == '"') quoted += '"';
        quoted += line[i];
    }
    quoted += '"';
    line.replace(start, std::string::npos, quoted);
}

// The current record's fields joined by ";" as one line.
void joinedLine(ExportFile& out, const dbase::Table& t, const std::vector<Column>& fields,
                const QString& dp) {
    const char* record = t.currentRecord();
    std::string& line = out.text();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) line += ';';
        const std::size_t start = line.size();
        appendValue(line, record, *fields[i].field, dp);
        quoteCsvValue(line, start);
    }
    out.end();
}

// The current record's fields, each padded to its column, as one line.
void columnsLine(ExportFile& out, const dbase::Table& t, const std::vector<Column>& columns,
                 const QString& dp) {
    const char* record = t.currentRecord();
    std::string& line = out.text();
    for (const Column& c : columns) {
        const std::size_t start = line.size();
        appendValue(line, record, *c.field, dp);
        const std::size_t length = line.size() - start;
        if (length < std::size_t(c.width)) line.append(std::size_t(c.width) - length, ' ');
        line.append(std::size_t(c.blanksAfter), ' ');
    }
    out.end();
}

bool refused(store::TDataModule2& dm, const RecordExportDialogDef& def, const QString& fileName, bool csv) {
    for (const QString& target : exportTargets(def, fileName, csv)) {
        if (isProgramFile(dm, std::filesystem::path(QFile::encodeName(target).toStdString()))) {
            ui::services().inform(q(exporttext::OwnFile), q(exporttext::ErrorCaption));
            return true;
        }
    }
    return false;
}

// False when the file exists and the user keeps it. What the export would refuse (a file or a folder
// the account may not write) is refused before the question, in the export's words: the answer would
// change nothing.
// The look at the name passes the read layer; one the disk refuses tells nothing of what stands there,
// so nothing is replaced without the question: the export is refused in the system's words.
bool mayWrite(const QString& fileName) {
    struct stat st {};
    if (dbase::file_reads::statusAt(AT_FDCWD, QFile::encodeName(fileName).constData(), &st, 0) != 0) {
        const int err = errno;
        if (err == ENOENT) return true;
        ExportFile::check(fileName); // its own look at the name refuses in the export's words
        throw ExportError(q("Az export állomány nem készíthető el: %1\n%2")
                              .arg(fileName, ui::systemErrorText(std::error_code(err, std::generic_category())))
                              .toStdString());
    }
    ExportFile::check(fileName);
    return ui::services().ask(q(exporttext::OverwriteQuestion), q(exporttext::OverwriteCaption));
}

// --- CSV ---------------------------------------------------------------------------------------------

// Rows the per-record follow-up will hold: the linked rows of every visible register record.
int linkedRowCount(dbase::Table& master, dbase::Table& detail) {
    int rows = 0;
    for (master.first(); !master.eof(); master.next())
        rows += int(detail.recordCount());
    return rows;
}

void writeFollowUp(store::TDataModule2& dm, dbase::Table& master, const ExportFollowUp& f,
                   const QString& name, const QString& dp, const ExportHooks& hooks) {
    dbase::Table& detail = tableOf(dm, f.detail);
    const auto fields = resolve(detail, f.fields);
    const int total = f.wholeTable ? int(detail.recordCount()) : linkedRowCount(master, detail);
    ExportFile out(name);
    startTable(hooks, detail, total);
    Progress progress(hooks, total);
    out.line(cp(f.header));
    auto rows = [&] {
        for (detail.first(); !detail.eof(); detail.next()) {
            joinedLine(out, detail, fields, dp);
            progress.step();
        }
    };
    if (f.wholeTable) {
        rows();
    } else {
        for (master.first(); !master.eof(); master.next())
            rows();
    }
    out.commit();
    progress.finish();
}

// --- Text --------------------------------------------------------------------------------------------

// The layout of a register's record blocks with its texts in Windows-1250 and its fields resolved,
// made once per run.
class TextBlocks {
public:
    TextBlocks(store::TDataModule2& dm, const RecordExportDialogDef& def, dbase::Table& table,
               ExportFile& out, const QString& dp)
        : def_(def), t_(table), out_(out), dp_(dp),
          rule_(def.layout == TextLayout::Plain ? std::string(99, '-') : std::string(147, '_')) {
        for (const ExportLabel& l : def.labels)
            labels_.push_back({cp(l.literal), &table.field(l.field)});
        for (const ExportLabel& m : def.memos)
            memos_.push_back({cp(m.literal), m.field});
        for (const ExportColumnBlock& b : def.blocks)
            blocks_.push_back({cp(b.header), resolve(table, b.values), b.blankLines});
        for (const ExportSection& s : def.sections) {
            dbase::Table& detail = tableOf(dm, s.detail);
            const std::string title = cp(s.title);
            sections_.push_back({&detail, title, std::string(title.size(), '-'), cp(s.header),
                                 resolve(detail, s.columns), s.closingAlways});
        }
    }

    void record() {
        switch (def_.layout) {
        case TextLayout::Plain:
            labels();
            memos();
            out_.line(rule_);
            break;
        case TextLayout::Sections:
            labels();
            out_.blank();
            memos();
            out_.blank(2);
            for (const Section& s : sections_)
                section(s);
            out_.line(rule_);
            out_.blank(2);
            break;
        case TextLayout::Invoice:
            invoice();
            break;
        }
    }

private:
    struct Labelled {
        std::string literal;
        const dbase::FieldDef* field;
    };
    struct Memo {
        std::string literal;
        const char* field;
    };
    struct Block {
        std::string header;
        std::vector<Column> values;
        int blankLines;
    };
    struct Section {
        dbase::Table* detail;
        std::string title, dashes, header;
        std::vector<Column> columns;
        bool closingAlways;
    };

    void labels() {
        const char* record = t_.currentRecord();
        for (const Labelled& l : labels_) {
            out_.text() += l.literal;
            appendValue(out_.text(), record, *l.field, dp_);
            out_.end();
        }
    }

    void memos() {
        for (std::size_t i = 0; i < memos_.size(); ++i) {
            if (i && def_.layout != TextLayout::Plain) out_.blank();
            const std::string& literal = memos_[i].literal;
            const auto lines = memoLines(QString::fromStdString(t_.memo(memos_[i].field)));
            if (lines.empty()) out_.line(literal);
            for (std::size_t n = 0; n < lines.size(); ++n) {
                if (n)
                    out_.text().append(literal.size(), ' ');
                else
                    out_.text() += literal;
                out_.line(cp(lines[n]));
            }
        }
    }

    // The rows of the record's detail; their number.
    int rows(const Section& s) {
        int n = 0;
        for (s.detail->first(); !s.detail->eof(); s.detail->next(), ++n)
            columnsLine(out_, *s.detail, s.columns, dp_);
        return n;
    }

    void title(const Section& s) {
        out_.line(s.title);
        out_.line(s.dashes);
        out_.blank();
        out_.line(s.header);
    }

    void section(const Section& s) {
        title(s);
        out_.blank();
        if (rows(s) > 0 || s.closingAlways) out_.blank(2);
    }

    void invoice() {
        for (const Block& b : blocks_) {
            out_.line(b.header);
            columnsLine(out_, t_, b.values, dp_);
            out_.blank(b.blankLines);
        }
        for (const Section& s : sections_) {
            title(s);
            rows(s);
            out_.blank(4);
        }
        out_.line(rule_);
        out_.blank(2);
    }

    const RecordExportDialogDef& def_;
    dbase::Table& t_;
    ExportFile& out_;
    const QString& dp_;
    const std::string rule_;
    std::vector<Labelled> labels_;
    std::vector<Memo> memos_;
    std::vector<Block> blocks_;
    std::vector<Section> sections_;
};

} // namespace

std::string fieldText(const dbase::Table& table, std::string_view field, const QString& decimalPoint) {
    std::string text;
    appendValue(text, table.currentRecord(), table.field(field), decimalPoint);
    return text;
}

QString exportDecimalPoint() {
    return ui::programLocale().decimalPoint();
}

std::string padRight(std::string text, int width) {
    if (text.size() < std::size_t(width)) text.resize(std::size_t(width), ' ');
    return text;
}

std::vector<QString> memoLines(const QString& memo) {
    QString text = memo;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList paragraphs = text.split(QLatin1Char('\n'));
    if (paragraphs.last().isEmpty()) paragraphs.removeLast(); // the empty last line
    std::vector<QString> lines;
    for (QString p : paragraphs) {
        while (p.size() > MemoLineWidth) {
            // The last blank that the line may end at (a blank may stand just past the edge).
            qsizetype cut = p.lastIndexOf(QLatin1Char(' '), MemoLineWidth);
            qsizetype start = cut;
            while (cut > 0 && p[cut - 1] == QLatin1Char(' '))
                --cut;
            if (cut <= 0) {
                cut = start = MemoLineWidth; // one word wider than the box
            } else {
                while (start < p.size() && p[start] == QLatin1Char(' '))
                    ++start;
            }
            lines.push_back(p.left(cut));
            p = p.mid(start);
        }
        lines.push_back(p);
    }
    return lines;
}

namespace {

// Where the file name part begins, and where its extension (from its last dot) begins.
std::pair<qsizetype, qsizetype> nameParts(const QString& file) {
    const qsizetype name = file.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    return {name, dot >= name ? dot : file.size()};
}

} // namespace

QString fileExtension(const QString& file) {
    return file.mid(nameParts(file).second);
}

QString followUpName(const QString& exportFile, const QString& suffix) {
    const qsizetype ext = nameParts(exportFile).second;
    return exportFile.left(ext) + suffix + exportFile.mid(ext);
}

QStringList exportTargets(const RecordExportDialogDef& def, const QString& exportFile, bool csv) {
    QStringList targets{exportFile};
    if (csv)
        for (const ExportFollowUp& f : def.followUps)
            targets << followUpName(exportFile, q(f.suffix));
    return targets;
}

void writeCsvExport(store::TDataModule2& dm, const RecordExportDialogDef& def, const QString& fileName,
                    const QString& decimalPoint, const ExportHooks& hooks) {
    if (refused(dm, def, fileName, true)) return;
    dbase::Table& t = tableOf(dm, def.table);
    std::vector<std::unique_ptr<dbase::TableStateGuard>> cuts; // put back when the writer ends
    for (const ExportFollowUp& f : def.followUps) {
        if (!f.wholeTable) continue;
        dbase::Table& detail = tableOf(dm, f.detail);
        cuts.push_back(std::make_unique<dbase::TableStateGuard>(detail, dbase::Keep::Master));
        detail.setMasterSource(nullptr);
        detail.setMasterFields({});
    }
    if (!mayWrite(fileName)) return;
    {
        ExportFile out(fileName);
        const int total = int(t.recordCount());
        startTable(hooks, t, total);
        Progress progress(hooks, total);
        const auto fields = resolve(t, def.csvFields);
        out.line(cp(def.csvHeader));
        for (t.first(); !t.eof(); t.next()) {
            joinedLine(out, t, fields, decimalPoint);
            progress.step();
        }
        out.commit();
        progress.finish();
    }
    for (const ExportFollowUp& f : def.followUps) {
        if (!ui::services().ask(q(f.question), q(exporttext::FollowUpCaption))) continue;
        const QString name = followUpName(fileName, q(f.suffix));
        if (hooks.fileStarted) hooks.fileStarted(name);
        if (!mayWrite(name)) continue;
        writeFollowUp(dm, t, f, name, decimalPoint, hooks);
    }
    // Links back: the last cut first, each its fields and then its master.
    while (!cuts.empty()) {
        cuts.back()->restore();
        cuts.pop_back();
    }
}

void writeTextExport(store::TDataModule2& dm, const RecordExportDialogDef& def, const QString& fileName,
                     const QString& decimalPoint, const ExportHooks& hooks) {
    if (refused(dm, def, fileName, false)) return;
    if (!mayWrite(fileName)) return;
    dbase::Table& t = tableOf(dm, def.table);
    ExportFile out(fileName);
    const int total = int(t.recordCount());
    startTable(hooks, t, total);
    Progress progress(hooks, total);
    TextBlocks blocks(dm, def, t, out, decimalPoint);
    for (t.first(); !t.eof(); t.next()) {
        blocks.record();
        progress.step();
    }
    out.commit();
    progress.finish();
}

} // namespace housekeeping
