// The category-definition forms: the user types up to five lower/upper bound pairs over one field of
// a register and presses "Elkészít"; the bounds are checked, the scratch table is emptied and one
// category row per used pair is written (the count and the sums of the register's measures over the
// records inside the pair, each pair queried on its own), then the member's result form opens.
// Counts and sums are exact in 64 bits. When the scratch table cannot be emptied the run stops
// there: appending to an earlier run's rows would show them as this run's. One class; each member
// is a CategoryDefinitionFormDef.
#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QFrame;
class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

namespace dbase {
class Database;
class Table;
} // namespace dbase

namespace ui {
class FormHost;
} // namespace ui

namespace statistics {

// How bounds are typed, compared and passed to the query.
enum class BoundKind {
    Date,   // "####.##.##": compared as text, passed as text
    Number, // nine optional digits: compared and passed as whole numbers; unfilled shown as "_"
    Amount, // the same, unfilled positions shown as blanks
    // The repair chains, which write a zero row per category and leave the counting to the result
    // form: a repair date "9999.99.99" (digits only, compared as text, then checked for blanks and
    // for naming a day of the calendar) and a number of days "999" (compared as whole numbers).
    RepairDate,
    Days,
};

// The texts of a kind of category: form caption, hint of "Elkészít" and the three messages.
struct CategoryWording {
    const char* caption;
    const char* hint;
    const char* nothingEntered;
    const char* boundMissing;
    const char* lowerAboveUpper;
    const char* digitsOnly = nullptr; // the repair kinds: a bound with a blank between its digits
};

// The scratch table a member writes its rows into, with its column names.
enum class Scratch { Tmp, StatTmp };

struct CategoryDefinitionFormDef {
    const char* form;   // instance name, "Form215"
    const char* result; // the result form it opens, "Form216"
    BoundKind kind;
    const CategoryWording* wording;
    const char* file;              // the register's table file in the query, "Hardver"; none: no query
    const char* field;             // the category field, "BESZDAT"
    std::vector<const char*> sums; // the summed measures, in column order
    Scratch scratch = Scratch::Tmp;
};

// The grouped statement of a member, its four lines joined by "\n".
std::string categorySql(const CategoryDefinitionFormDef& def);

// One category: its label and the count and sums of the records inside it.
struct CategoryRow {
    QString label;
    std::int64_t count = 0;
    std::array<std::int64_t, 3> sums{};
};

// Runs the member's statement for one pair of trimmed bounds and adds its groups up.
CategoryRow countCategory(dbase::Database& db, const CategoryDefinitionFormDef& def, const QString& lower,
                          const QString& upper);

// The scratch table a member writes, of the current data module.
dbase::Table& scratchTable(Scratch scratch);
// Appends one category row to the scratch table; a member with fewer measures leaves the rest blank.
void appendCategoryRow(dbase::Table& scratch, Scratch kind, const CategoryRow& row, std::size_t sums);

// The frame of the category forms: a root layout without margins, and Panel1 (41 pixels) along the
// top whose row of buttons the caller fills.
struct ButtonPanel {
    QVBoxLayout* root = nullptr;
    QFrame* panel = nullptr;
    QHBoxLayout* row = nullptr;
};
ButtonPanel buttonPanel(QDialog* form);

class CategoryDefinitionForm : public QDialog {
    Q_OBJECT
public:
    CategoryDefinitionForm(CategoryDefinitionFormDef def, ui::FormHost& host, QWidget* parent = nullptr);

    const CategoryDefinitionFormDef& def() const { return def_; }
    // The pairs of the last run that passed the checks (CategoryUsed).
    const std::array<bool, 5>& categoryUsed() const { return used_; }

    void FormShow();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A date bound's text with the mask's literals, unfilled positions as blanks; a number bound's as
    // typed, trimmed, with its gaps and the characters its mask had no place for.
    QString rawBound(int edit) const;
    QString bound(int edit) const;
    // Date bounds: empty when four characters are left, compared as text.
    bool isDateKind() const;
    bool isEmptyBound(const QString& text) const;
    // The checks of the run; false when a message stopped it.
    bool checkBounds();
    // "Elkészít" of the repair chains: the checks in their own order, zero rows, the bounds handed
    // to the result form.
    void repairRun();
    bool refuse(const char* text);

    CategoryDefinitionFormDef def_;
    ui::FormHost& host_;
    std::array<QLineEdit*, 10> edits_{};
    std::array<bool, 5> used_{};
};

} // namespace statistics
