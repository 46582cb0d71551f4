// The two export writers and their building blocks. Lines are built whole as Windows-1250 bytes and
// written with one write each; a file goes through QSaveFile, so only a whole file ever lands under
// its name. The links cut for whole-table follow-ups are held by table state guards, which put them
// back however the writer ends.
#include "housekeeping/record_export.h"

#include "app/data_module.h"
#include "app/share.h"
#include "dbase/codepage.h"
#include "dbase/table.h"
#include "dbase/table_state.h"
#include "housekeeping/backup_set.h"
#include "ui/services.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <filesystem>
#include <memory>
#include <optional>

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

dbase::Table& tableOf(app::TDataModule2& dm, const char* component) {
    dbase::Table* t = dm.table(component);
    if (!t) throw std::logic_error(std::string("no table component ") + component);
    return *t;
}

// One export file: a temporary file beside the name, renamed over it by commit().
class ExportFile {
public:
    explicit ExportFile(const QString& name) : file_(name) {
        if (!file_.open(QIODevice::WriteOnly)) fail();
    }
    void line(std::string text) {
        text += "\r\n";
        if (file_.write(text.data(), qint64(text.size())) != qint64(text.size())) fail();
    }
    void blank(int count = 1) {
        for (int i = 0; i < count; ++i)
            line({});
    }
    void commit() {
        // The last buffered lines are written here; a short write must not pass unnoticed.
        if (!file_.flush() || file_.error() != QFileDevice::NoError || !file_.commit()) fail();
    }

private:
    [[noreturn]] void fail() {
        const QString text =
            q("Az export állomány nem írható: %1\n%2").arg(file_.fileName(), file_.errorString());
        file_.cancelWriting();
        throw ExportError(text.toStdString());
    }
    QSaveFile file_;
};

// The written count and percentage of one file, handed on when the percentage changes and at the end.
class Progress {
public:
    Progress(const ExportHooks& hooks, int total) : hooks_(hooks), total_(total) {}
    void step() {
        ++written_;
        const int percent = app::sharePercent(written_, total_).value_or(100);
        if (percent != percent_) report(percent);
    }
    void finish() {
        if (written_ != reported_) report(app::sharePercent(written_, total_).value_or(100));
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

std::string joinedFields(const dbase::Table& t, const std::vector<const char*>& fields, const QString& dp) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) line += ';';
        line += fieldText(t, fields[i], dp);
    }
    return line;
}

std::string columnsLine(const dbase::Table& t, const std::vector<ExportColumn>& columns, const QString& dp) {
    std::string line;
    for (const ExportColumn& c : columns) {
        line += padRight(fieldText(t, c.field, dp), c.width);
        line.append(std::size_t(c.blanksAfter), ' ');
    }
    return line;
}

bool refused(app::TDataModule2& dm, const RecordExportDialogDef& def, const QString& fileName, bool csv) {
    for (const QString& target : exportTargets(def, fileName, csv)) {
        if (isProgramFile(dm, std::filesystem::path(QFile::encodeName(target).toStdString()))) {
            ui::services().inform(q(exporttext::OwnFile), q(exporttext::ErrorCaption));
            return true;
        }
    }
    return false;
}

// False when the file exists and the user keeps it.
bool mayWrite(const QString& fileName) {
    return !QFileInfo::exists(fileName) ||
           ui::services().ask(q(exporttext::OverwriteQuestion), q(exporttext::OverwriteCaption));
}

// --- CSV ---------------------------------------------------------------------------------------------

// Rows the per-record follow-up will hold: the linked rows of every visible register record.
int linkedRowCount(dbase::Table& master, dbase::Table& detail) {
    int rows = 0;
    for (master.first(); !master.eof(); master.next())
        rows += int(detail.recordCount());
    return rows;
}

void writeFollowUp(app::TDataModule2& dm, dbase::Table& master, const ExportFollowUp& f, const QString& name,
                   const QString& dp, const ExportHooks& hooks) {
    dbase::Table& detail = tableOf(dm, f.detail);
    const int total = f.wholeTable ? int(detail.recordCount()) : linkedRowCount(master, detail);
    ExportFile out(name);
    startTable(hooks, detail, total);
    Progress progress(hooks, total);
    out.line(cp(f.header));
    auto rows = [&] {
        for (detail.first(); !detail.eof(); detail.next()) {
            out.line(joinedFields(detail, f.fields, dp));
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

class TextBlocks {
public:
    TextBlocks(app::TDataModule2& dm, const RecordExportDialogDef& def, dbase::Table& table, ExportFile& out,
               const QString& dp)
        : dm_(dm), def_(def), t_(table), out_(out), dp_(dp),
          rule_(def.layout == TextLayout::Plain ? std::string(99, '-') : std::string(147, '_')) {}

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
            for (const ExportSection& s : def_.sections)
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
    void labels() {
        for (const ExportLabel& l : def_.labels)
            out_.line(cp(l.literal) + fieldText(t_, l.field, dp_));
    }

    void memos() {
        for (std::size_t i = 0; i < def_.memos.size(); ++i) {
            if (i && def_.layout != TextLayout::Plain) out_.blank();
            const std::string literal = cp(def_.memos[i].literal);
            const auto lines = memoLines(QString::fromStdString(t_.memo(def_.memos[i].field)));
            if (lines.empty()) out_.line(literal);
            for (std::size_t n = 0; n < lines.size(); ++n)
                out_.line((n ? std::string(literal.size(), ' ') : literal) + cp(lines[n]));
        }
    }

    // The rows of the record's detail; their number.
    int rows(const ExportSection& s) {
        dbase::Table& detail = tableOf(dm_, s.detail);
        int n = 0;
        for (detail.first(); !detail.eof(); detail.next(), ++n)
            out_.line(columnsLine(detail, s.columns, dp_));
        return n;
    }

    void title(const ExportSection& s) {
        const std::string title = cp(s.title);
        out_.line(title);
        out_.line(std::string(title.size(), '-'));
        out_.blank();
        out_.line(cp(s.header));
    }

    void section(const ExportSection& s) {
        title(s);
        out_.blank();
        if (rows(s) > 0 || s.closingAlways) out_.blank(2);
    }

    void invoice() {
        for (const ExportColumnBlock& b : def_.blocks) {
            out_.line(cp(b.header));
            out_.line(columnsLine(t_, b.values, dp_));
            out_.blank(b.blankLines);
        }
        for (const ExportSection& s : def_.sections) {
            title(s);
            rows(s);
            out_.blank(4);
        }
        out_.line(rule_);
        out_.blank(2);
    }

    app::TDataModule2& dm_;
    const RecordExportDialogDef& def_;
    dbase::Table& t_;
    ExportFile& out_;
    const QString& dp_;
    const std::string rule_;
};

} // namespace

std::string fieldText(const dbase::Table& table, std::string_view field, const QString& decimalPoint) {
    const dbase::FieldDef& f = table.field(field);
    if (table.isBlank(field)) return {};
    if (f.type == 'L') return table.asBool(field) ? "True" : "False";
    if (f.isNumeric()) {
        if (f.decimals == 0) return std::to_string(table.asInt(field));
        QString text = QString::number(table.asFloat(field), 'g', 15);
        text.replace(QLatin1Char('.'), decimalPoint);
        return cp(text);
    }
    return dbase::utf8ToCp1250(table.asString(field));
}

QString systemDecimalPoint() {
    return QLocale::system().decimalPoint();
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

void writeCsvExport(app::TDataModule2& dm, const RecordExportDialogDef& def, const QString& fileName,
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
        out.line(cp(def.csvHeader));
        for (t.first(); !t.eof(); t.next()) {
            out.line(joinedFields(t, def.csvFields, decimalPoint));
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

void writeTextExport(app::TDataModule2& dm, const RecordExportDialogDef& def, const QString& fileName,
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
