// Cross-checks with dBASE readers written by others, run with the system Python (/usr/bin/python3,
// which has the Debian modules python3-dbfread and python3-dbf): what the engine writes they read back
// value for value, and the dBASE III tables python-dbf writes open in the engine with every value
// intact. The expected values go into the Python scripts as literals; each script prints what differs.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/number_text.h"
#include "dbase/table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;

namespace {

// An absolute path keeps PATH out of the choice: the probe in pythonHas and the run in runPython
// use the same interpreter, so a module found by the one is there for the other.
constexpr const char* kPython = "/usr/bin/python3";

// ---- Running Python -------------------------------------------------------------------------------

bool pythonHas(const char* module) {
    // No interpreter counts as no module, so the tests skip on such a machine instead of failing.
    if (!fs::exists(kPython)) return false;
    // The module name goes into the shell command as it stands, so it has to be a plain literal
    // such as "dbf". Both output streams are dropped: a failed import is an expected answer here,
    // not something to print.
    const std::string cmd = std::string(kPython) + " -c 'import " + module + "' >/dev/null 2>&1";
    // Only an exit status of 0 means the import worked; a shell that could not be started or an
    // import error gives another value and so false.
    return std::system(cmd.c_str()) == 0;
}

// The status is the script's exit code, or stays -1 when the command could not be started or did
// not end by a normal exit. The output holds standard output and standard error together, so a
// Python traceback shows up in the test's failure message.
struct RunResult {
    int status = -1;
    std::string output;
};

// Runs the script with one argument and waits for its end. The single quotes carry blanks in the
// paths through the shell, but not a single quote within a path; the callers pass names under the
// fixture's folder, which have none.
RunResult runPython(const fs::path& script, const fs::path& arg) {
    RunResult r;
    const std::string cmd = std::string(kPython) + " '" + script.string() + "' '" + arg.string() + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    // Reads to the end of the pipe before pclose waits for the child: a script with more output
    // than the pipe holds would otherwise never finish writing. Appending by count keeps zero
    // bytes too.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.output.append(buf, n);
    const int st = pclose(p);
    // pclose gives a wait status, not the exit code: on Linux sys.exit(1) arrives as 256, and
    // WEXITSTATUS makes it 1 again.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Python literals of the expected values (the script file is UTF-8).
std::string py(const std::string& s) {
    // Backslash, quote and line ends are escaped because a raw line end would break off a one-line
    // Python literal, and a raw backslash would start an escape. For example it's becomes 'it\'s'.
    // Other bytes pass through, so UTF-8 letters stay whole.
    std::string out = "'";
    for (char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\'':
            out += "\\'";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out + "'";
}
// Writes each byte as a decimal number, so no escaping or encoding can change it. The cast matters
// where char is signed: 0x89 has to come out as 137, since Python's bytes() refuses a negative
// number. An empty string gives bytes([]), equal to b''.
std::string pyBytes(const std::string& s) {
    std::string out = "bytes([";
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(static_cast<unsigned char>(s[i]));
    }
    return out + "])";
}
// The three overloads below take optionals, and the rows hold exactly those types. A plain number
// would convert to each of them and not compile as ambiguous. 17 significant digits are enough to
// give the same double back in Python.
std::string py(const std::optional<double>& v) {
    if (!v) return "None";
    std::string out = numtext::general(*v, 17); // a Python literal: a point whatever the locale
    // A whole value such as 10 would be an int in Python without the ".0", and the scripts choose
    // the tolerant float comparison by the type of the expected value. The 'n' in the set leaves
    // "inf" and "nan" without a suffix.
    if (out.find_first_of(".en") == std::string::npos) out += ".0"; // a float literal, as readers return
    return out;
}
std::string py(const std::optional<long long>& v) {
    return v ? std::to_string(*v) : "None";
}
std::string py(const std::optional<bool>& v) {
    return !v ? "None" : *v ? "True" : "False";
}
// "yyyymmdd" or "" as a datetime.date or None.
std::string pyDate(const std::string& ymd) {
    if (ymd.empty()) return "None";
    // stoi drops the leading zeros, which Python does not allow in a decimal integer: "20240501"
    // becomes datetime.date(2024, 5, 1). The text has to be eight digits when it is not empty.
    return "datetime.date(" + std::to_string(std::stoi(ymd.substr(0, 4))) + ", " +
           std::to_string(std::stoi(ymd.substr(4, 2))) + ", " + std::to_string(std::stoi(ymd.substr(6, 2))) +
           ")";
}

// Gives each test a new folder of its own for the table, its memo file and the script, so the
// fixed names "Proba.dbf" and "Idegen.dbf" never collide between tests or parallel runs.
class CrossCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, not a pointer to a literal, because mkdtemp puts the name it chose
        // over the X's in place.
        char tmpl[] = "/tmp/kelvaro-crosscheck-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // With an error code a failed removal raises nothing, so cleaning up cannot turn a passed
        // test into a failed one.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path writeScript(const std::string& name, const std::string& text) {
        const fs::path p = dir_ / name;
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // Python opens the script. Binary mode keeps the bytes as composed.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    fs::path dir_;
};

// ---- The engine writes, dbfread and python-dbf read ------------------------------------------------

struct Row {
    std::string name;               // NEV C(30), as set
    std::string storedName;         // what the field holds (cut to 30 characters); empty: the same
    std::string city;               // VAROS C(20)
    // No value here means the setter is not called at all, and the readers are expected to return
    // None, which is different from a stored 0 or false.
    std::optional<double> price;    // AR N(12,2)
    std::optional<long long> count; // DB N(6,0)
    std::optional<bool> ok;         // OK L
    std::string dateText;           // DATUM C(10), a date text
    std::string date;               // SZULDAT D, "yyyymmdd" or blank
    std::string memo;               // LEIRAS M
    std::string picture;            // KEP G, bytes
    // The record is posted with its values first and then removed, so the readers still have to
    // find every value in it.
    bool deleted = false;

    // The last row's name has 44 characters and the field 30, so its storedName ends at "mint a
    // m"; the other rows fit and leave storedName empty.
    const std::string& expectedName() const { return storedName.empty() ? name : storedName; }
};

// Bytes no text reader would like: every byte value, the memo end marks included.
std::string pictureBytes(int salt) {
    std::string s = "\x89PNG\r\n";
    // 7 and 256 have no common factor, so any 256 steps in a row give every byte value once, and
    // 700 steps cover them all. The salt shifts the sequence so that pictures differ between rows.
    // With salt 1, step 114 gives 799 & 0xFF = 0x1F, so a reader that cuts there returns the first
    // 6 + 114 = 120 bytes.
    for (int i = 0; i < 700; ++i)
        s += static_cast<char>((i * 7 + salt) & 0xFF);
    s += "\x1A\x1F\x1F";
    return s;
}

const std::vector<Row>& engineRows() {
    // The order is the record order, which the comparisons rely on. The rows cover blanks in each
    // optional field, a deleted record between live ones, leading blanks that must survive, a
    // count that fills all six digits (999999), and a ".  ." that is plain text in DATUM.
    static const std::vector<Row> rows = {
        {"Árvíztűrő tükörfúrógép", "", "Győr", -1234.56, 42, true, "2024.05.01", "20240501",
         "Első sor\r\nMásodik sor: őŐűŰ\r\nHarmadik; \"idézet\"", pictureBytes(1)},
        {"ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP", "", "Kőszeg", 0.5, -7, false, ".  .", "", "", ""},
        {"Kovács Éva", "", "", std::nullopt, std::nullopt, std::nullopt, "", "19991231", "egy sor", ""},
        {"Törölt Ödön", "", "Pécs", 10, 1, true, "2015.01.02", "20150102", "törölt", pictureBytes(2), true},
        {"  behúzott név", "", "Eger", 9999999.99, 999999, false, "2020.02.29", "20200229", "",
         pictureBytes(3)},
        {"Ez a szöveg hosszabb, mint a mező szélessége", "Ez a szöveg hosszabb, mint a m", "Szeged", -0.01, 0,
         true, "2010.10.10", "20101010", std::string(1500, 'x') + "\r\nvége ű", ""},
    };
    return rows;
}

// Without memos both the 'M' and the 'G' field are left out. expectedRows has to be called with
// the same withMemo, or the expected fields do not match the table's.
void writeEngineTable(Database& db, const std::string& file, bool withMemo) {
    std::vector<FieldDef> fields = {{"NEV", 'C', 30, 0},   {"VAROS", 'C', 20, 0}, {"AR", 'N', 12, 2},
                                    {"DB", 'N', 6, 0},     {"OK", 'L', 1, 0},     {"DATUM", 'C', 10, 0},
                                    {"SZULDAT", 'D', 8, 0}};
    if (withMemo) {
        fields.push_back({"LEIRAS", 'M', 10, 0});
        fields.push_back({"KEP", 'G', 10, 0});
    }
    db.createTable(file, fields);
    Table t(db, file);
    t.open();
    for (const Row& r : engineRows()) {
        t.insert();
        t.setString("NEV", r.name);
        t.setString("VAROS", r.city);
        if (r.price) t.setFloat("AR", *r.price);
        if (r.count) t.setInt("DB", *r.count);
        if (r.ok) t.setBool("OK", *r.ok);
        t.setString("DATUM", r.dateText);
        // The date goes in as "yyyymmdd", and an empty string leaves it blank, which pyDate turns
        // into None.
        t.setString("SZULDAT", r.date);
        if (withMemo) {
            t.setMemo("LEIRAS", r.memo);
            t.setMemo("KEP", r.picture);
        }
        t.post();
        if (r.deleted) t.remove();
    }
    // The engine reads its own pictures back byte for byte.
    if (withMemo) {
        // Deleted records have to be in view here, since i counts through all of engineRows; with
        // them hidden, each row after the deleted one would be compared with its neighbour's
        // picture.
        t.setShowDeleted(true);
        std::size_t i = 0;
        for (t.first(); !t.eof(); t.next(), ++i)
            EXPECT_EQ(t.memo("KEP"), engineRows()[i].picture) << "record " << i;
    }
}

// The expected live and deleted rows as Python lists of dicts.
std::string expectedRows(bool withMemo, bool deleted) {
    // Called once for the live rows and once for the deleted ones, as the scripts compare the two
    // groups apart. The keys are written in the order of the table's fields, because the dbfread
    // script compares the lists of names too.
    std::string out = "[\n";
    for (const Row& r : engineRows()) {
        if (r.deleted != deleted) continue;
        out += "  {'NEV': " + py(r.expectedName()) + ", 'VAROS': " + py(r.city) + ", 'AR': " + py(r.price) +
               ", 'DB': " + py(r.count) + ", 'OK': " + py(r.ok) + ", 'DATUM': " + py(r.dateText) +
               ", 'SZULDAT': " + pyDate(r.date);
        if (withMemo) out += ", 'LEIRAS': " + py(r.memo) + ", 'KEP': " + pyBytes(r.picture);
        out += "},\n";
    }
    return out + "]\n";
}

TEST_F(CrossCheckTest, DbfreadReadsEveryValueTheEngineWrote) {
    if (!pythonHas("dbfread")) GTEST_SKIP() << "python3-dbfread is not installed for " << kPython;
    {
        // The block closes the table and the database before Python opens the file.
        Database db(dir_);
        writeEngineTable(db, "Proba.dbf", true);
    }
    // The script compares types as well as values, since in Python 1 == True would let a number
    // pass for a logical value. It collects every difference before it exits with 1; an uncaught
    // exception, such as a byte that strict cp1250 decoding refuses, also gives a nonzero status.
    // In the raw string '\n' reaches Python as an escape, while the first lines carry real line
    // ends.
    const std::string script = "import datetime, sys\nimport dbfread\n"
                               "live = " +
                               expectedRows(true, false) + "deleted = " + expectedRows(true, true) + R"(
problems = []

def same(field, got, want):
    if field == 'KEP':
        # dbfread cuts dBASE IV memos at the first 0x1F: a picture reads as a leading part of it.
        if not want:
            return got in (None, b'')
        return isinstance(got, bytes) and len(got) > 0 and want.startswith(got)
    if field == 'LEIRAS' and want == '':
        return got in (None, '')  # no memo block at all
    if isinstance(want, float):
        return isinstance(got, float) and abs(got - want) < 1e-9
    return type(got) == type(want) and got == want

def compare(kind, records, expected):
    if len(records) != len(expected):
        problems.append('%s: %d records, expected %d' % (kind, len(records), len(expected)))
    for i, (got, want) in enumerate(zip(records, expected)):
        if list(got.keys()) != list(want.keys()):
            problems.append('%s %d: fields %r' % (kind, i, list(got.keys())))
        for field, value in want.items():
            if not same(field, got.get(field), value):
                problems.append('%s %d %s: got %r, expected %r' % (kind, i, field, got.get(field), value))

table = dbfread.DBF(sys.argv[1], encoding='cp1250', char_decode_errors='strict', load=True)
compare('record', table.records, live)
compare('deleted record', table.deleted, deleted)
print('\n'.join(problems))
sys.exit(1 if problems else 0)
)";
    const RunResult r = runPython(writeScript("check_dbfread.py", script), dir_ / "Proba.dbf");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(CrossCheckTest, PythonDbfReadsEveryValueOfATableWithoutMemo) {
    if (!pythonHas("dbf")) GTEST_SKIP() << "python3-dbf is not installed for " << kPython;
    {
        Database db(dir_);
        writeEngineTable(db, "Proba.dbf", false);
    }
    // Iterating the table yields deleted records too, so the script sorts them by is_deleted
    // before comparing. Trailing blanks are stripped from what was read, so no expected text may
    // end in a blank. Numbers may come as int or float, and the code page named in the header is
    // checked as well.
    const std::string script = "import datetime, sys\nimport dbf\n"
                               "live = " +
                               expectedRows(false, false) + "deleted = " + expectedRows(false, true) + R"(
problems = []

def same(got, want):
    if isinstance(want, float):
        return isinstance(got, (int, float)) and abs(got - want) < 1e-9
    return type(got) == type(want) and got == want

table = dbf.Table(sys.argv[1])
table.open(dbf.READ_ONLY)
if table.codepage.name != 'cp1250':
    problems.append('code page %s' % table.codepage.name)
records = {False: [], True: []}
for record in table:
    records[dbf.is_deleted(record)].append(record)
for kind, got_rows, want_rows in (('record', records[False], live), ('deleted record', records[True], deleted)):
    if len(got_rows) != len(want_rows):
        problems.append('%s: %d records, expected %d' % (kind, len(got_rows), len(want_rows)))
    for i, (got, want) in enumerate(zip(got_rows, want_rows)):
        for field, value in want.items():
            g = got[field.lower()]
            if isinstance(g, str):
                g = g.rstrip(' ')  # python-dbf hands texts out padded to the width
            if not same(g, value):
                problems.append('%s %d %s: got %r, expected %r' % (kind, i, field, g, value))
table.close()
print('\n'.join(problems))
sys.exit(1 if problems else 0)
)";
    const RunResult r = runPython(writeScript("check_dbf.py", script), dir_ / "Proba.dbf");
    EXPECT_EQ(r.status, 0) << r.output;
}

// ---- python-dbf writes, the engine reads -------------------------------------------------------------

struct ForeignRow {
    std::string name;               // NEV C(30)
    // No value is written as None, and the engine then has to report the field as blank.
    std::optional<double> price;    // AR N(10,2)
    std::optional<long long> count; // DB N(5,0)
    std::optional<bool> ok;         // OK L
    std::string date;               // DAT D, "yyyymmdd" or blank
    std::string dateText;           // BESZDAT C(10)
    std::string memo;               // MEGJ M
    // Goes last in the Python tuple: the script appends row[:-1] as the record's fields and uses
    // row[-1] only to decide on deletion.
    bool deleted = false;
};

const std::vector<ForeignRow>& foreignRows() {
    // Two of the six rows are deleted, each between live ones, so the live view has to step over a
    // gap twice. The values include -9999, which fills all five places of DB, and zeros that must
    // not be taken for blanks.
    static const std::vector<ForeignRow> rows = {
        {"Árvíztűrő tükörfúrógép", -12.5, 7, true, "20240501", "2024.05.01", "első sor\r\nmásodik sor"},
        {"Kovács Éva", std::nullopt, std::nullopt, std::nullopt, "", "", ""},
        {"Törölt sor", 1, 1, false, "19991231", "1999.12.31", "x", true},
        {"ŐRSÉGI ÜDÜLŐ", 99999.99, -9999, false, "20000229", ".  .", std::string(1300, 'm') + "\r\nvége: ű"},
        {"Második törölt", 0, 0, true, "", "", "nem látszik", true},
        {"pontosvessző; \"idézet\"", 0.01, 0, true, "20151231", "2015.12.31", "egy; két \"három\""},
    };
    return rows;
}

TEST_F(CrossCheckTest, EngineReadsEveryValueOfADbase3TablePythonDbfWrote) {
    if (!pythonHas("dbf")) GTEST_SKIP() << "python3-dbf is not installed for " << kPython;
    std::string rows = "[\n";
    // The order of the values has to follow the field list in the script below, as the tuple is
    // appended by position.
    for (const ForeignRow& r : foreignRows())
        rows += "  (" + py(r.name) + ", " + py(r.price) + ", " + py(r.count) + ", " + py(r.ok) + ", " +
                pyDate(r.date) + ", " + py(r.dateText) + ", " + py(r.memo) + ", " +
                (r.deleted ? "True" : "False") + "),\n";
    rows += "]\n";
    // Records are marked deleted in a second pass, after all are appended, by pairing the table's
    // records with the rows in order.
    const std::string script = "import datetime, os, sys\nimport dbf\nrows = " + rows + R"(
table = dbf.Table(sys.argv[1], 'NEV C(30); AR N(10,2); DB N(5,0); OK L; DAT D; BESZDAT C(10); MEGJ M',
                  dbf_type='db3', codepage='cp1250')
table.open(dbf.READ_WRITE)
for row in rows:
    table.append(row[:-1])
for record, row in zip(table, rows):
    if row[-1]:
        dbf.delete(record)
table.close()
)";
    const RunResult r = runPython(writeScript("write_dbf.py", script), dir_ / "Idegen.dbf");
    // Stops here on failure, with Python's message, as there would be no sound table to open.
    ASSERT_EQ(r.status, 0) << r.output;

    Database db(dir_);
    Table t(db, "idegen.DBF"); // python-dbf names the memo file itself; the case must not matter
    ASSERT_NO_THROW(t.open());
    EXPECT_EQ(t.schema().fields.size(), 7u);
    // Compares the record t stands on with one expected row; the caller moves t and keeps the
    // index in step. The trace adds the record's number and name to each failure.
    auto check = [&](const ForeignRow& want, std::size_t i) {
        SCOPED_TRACE("record " + std::to_string(i) + " " + want.name);
        EXPECT_EQ(t.isDeleted(), want.deleted);
        EXPECT_EQ(t.asString("NEV"), want.name);
        // Blankness is checked apart from the value, so a blank read as 0, or a stored 0 read as
        // blank, is caught.
        EXPECT_EQ(t.isBlank("AR"), !want.price);
        if (want.price) {
            EXPECT_DOUBLE_EQ(t.asFloat("AR"), *want.price);
        }
        EXPECT_EQ(t.isBlank("DB"), !want.count);
        if (want.count) {
            EXPECT_EQ(t.asInt("DB"), *want.count);
        }
        EXPECT_EQ(t.asString("OK"), !want.ok ? "" : *want.ok ? "T" : "F");
        // The engine gives dates with points, so "20240501" is expected as "2024.05.01" and a
        // blank date as an empty text.
        EXPECT_EQ(t.asString("DAT"),
                  want.date.empty()
                      ? ""
                      : want.date.substr(0, 4) + "." + want.date.substr(4, 2) + "." + want.date.substr(6));
        EXPECT_EQ(t.asString("BESZDAT"), want.dateText);
        EXPECT_EQ(t.memo("MEGJ"), want.memo);
    };
    const auto& rowsWanted = foreignRows();
    std::size_t live = 0;
    for (const auto& w : rowsWanted)
        live += !w.deleted;
    // recordCount follows the view and leaves out deleted records, 4 here, while rawRecordCount
    // gives all 6 in the file.
    EXPECT_EQ(t.recordCount(), live);
    EXPECT_EQ(t.rawRecordCount(), rowsWanted.size());
    std::size_t i = 0;
    for (t.first(); !t.eof(); t.next()) {
        // Moves past expected rows that are deleted: after rows 0 and 1 the third live record is
        // matched with row 3, and the fourth with row 5.
        while (i < rowsWanted.size() && rowsWanted[i].deleted)
            ++i;
        // Guards the index after the skip: one live record too many fails the test here instead of
        // reading past the end of the rows.
        ASSERT_LT(i, rowsWanted.size());
        check(rowsWanted[i], i);
        ++i;
    }

    // Deleted records come back in the show-deleted view.
    t.setShowDeleted(true);
    EXPECT_EQ(t.recordCount(), rowsWanted.size());
    i = 0;
    for (t.first(); !t.eof(); t.next(), ++i) {
        ASSERT_LT(i, rowsWanted.size());
        check(rowsWanted[i], i);
    }
    // Catches a walk that ends early, which the checks inside the loop would not notice.
    EXPECT_EQ(i, rowsWanted.size());
}

} // namespace
