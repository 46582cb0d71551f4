// Building parts of the repair forms (see repair_parts.h).
#include "repairs/repair_parts.h"

#include "dbase/table.h"
#include "ui/db_grid.h"
#include "ui/field_binding.h"
#include "ui/hints.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace repairs {

// Supplies the column lists and the bound widgets from which repair forms are put together. The
// column functions return plain data, field names with their captions in display order, ready to
// be handed to addGrid. The add functions create widgets with the form as parent and append them
// to the caller's vertical layout, so the order of the calls is the order on screen. No state is
// kept between calls. The object names of the bound inputs are fixed, so a second call on the same
// form would repeat them.
std::vector<ui::GridColumn> operationColumns() {
    return {{"MUVELET", QStringLiteral("Elvégzett javítási / karbantartási művelet"), true, true},
            {"EGYEB", QStringLiteral("Egyéb leírás a művelethez"), true, true},
            {"EREDM", QStringLiteral("M. eredm."), true, true},
            {"FHELEM", QStringLiteral("Felhasznált hardver elem"), true, true}};
}

std::vector<ui::GridColumn> deviceColumns() {
    // Each pair is a field name and its caption. The order of the pairs is the order of the
    // returned columns, so moving a pair moves its column.
    const char* columns[][2] = {{"SORSZ", "Sorszám"},
                                {"MEGNEV", "Megnevezés"},
                                {"ESZKTIP", "Eszköz típus"},
                                {"GYARTO", "Gyártó"},
                                {"GYARISZ", "Gyári szám"},
                                {"GYARTEV", "Gyártás éve"},
                                {"BESZDAT", "Beszerzés dátuma"},
                                {"SZLASZ", "Beszerzési-i bizonylat száma"},
                                {"SZALL", "Szállító"},
                                {"BAR", "Beszerzési ár"},
                                {"SZAZON", "Leltári szám"},
                                {"HVETDAT", "Haszn. vét. dát."},
                                {"TERVEL", "Terv. élett."},
                                {"AKTERT", "Akt. ért."},
                                {"AKTERTD", "Akt. érték sz. dát."},
                                {"SZERT", "Számv.-i ért."},
                                {"FHE", "Felhasználás helye - Egység"},
                                {"FHI", "Felhasználás helye - Iroda"}};
    std::vector<ui::GridColumn> out;
    // The captions hold accented letters as UTF-8 bytes, hence fromUtf8; the field names are
    // passed on unconverted.
    for (const auto& c : columns)
        out.push_back({c[0], QString::fromUtf8(c[1]), true, true});
    return out;
}

// Uses the same pair table as deviceColumns, here over the fields of a repair record; a further
// field gets a history column only through a pair of its own.
std::vector<ui::GridColumn> historyColumns() {
    const char* columns[][2] = {{"DAT", "Dátum"},
                                {"HELYSZ", "Helyszín"},
                                {"JAV", "Javítás"},
                                {"KARB", "Karbantartás"},
                                {"TKARB", "Terv. karbantartás"},
                                {"FMUNKO", "Felh. munkaóra"},
                                {"EA", "Egyéb - A"},
                                {"EB", "Egyéb - B"},
                                {"EC", "Egyéb - C"},
                                {"ALLJU", "Ált. áll. a jav. után"},
                                {"TVIZSGSZ", "Tov. vizsg. szüks."},
                                {"JAVVEGA", "Javítást végezte - A"},
                                {"JAVVEGB", "Javítást végezte - B"}};
    std::vector<ui::GridColumn> out;
    for (const auto& c : columns)
        out.push_back({c[0], QString::fromUtf8(c[1]), true, true});
    return out;
}

// The grid is created before its label because the label needs it as buddy, yet the label enters
// the layout first and so stands above it. The columns come by value and are moved on, so the
// result of operationColumns() can be passed directly.
ui::DbGrid* addGrid(QWidget* form, QVBoxLayout* layout, const QString& name, const QString& caption,
                    dbase::Table& table, std::vector<ui::GridColumn> columns, const QString& hint) {
    auto* grid = new ui::DbGrid(form);
    grid->setObjectName(name);
    grid->setReadOnly(true);
    grid->setTable(table).setColumns(std::move(columns));
    if (!hint.isEmpty()) ui::setHint(grid, hint);
    // Without a caption no label is made, so the layout gets no blank line above the grid.
    if (!caption.isEmpty()) {
        auto* label = new QLabel(caption, form);
        label->setBuddy(grid);
        layout->addWidget(label);
    }
    grid->setAccessibleName(caption);
    layout->addWidget(grid, 1);
    return grid;
}

void addFlagBoxes(QWidget* form, QVBoxLayout* layout, dbase::Table& repairs, bool readOnly) {
    auto* row = new QHBoxLayout;
    const char* boxes[][2] = {
        {"Javítás", "JAV"}, {"Karbantartás", "KARB"}, {"Tervezett karbantartás", "TKARB"}};
    int n = 1;
    for (const auto& b : boxes) {
        auto* box = new QCheckBox(QString::fromUtf8(b[0]), form);
        // The number follows the position in the table above: JAV gets DBCheckBox1, KARB
        // DBCheckBox2, TKARB DBCheckBox3. Reordering the pairs therefore also changes which field
        // a name stands for.
        box->setObjectName(QStringLiteral("DBCheckBox%1").arg(n++));
        ui::bind(box, repairs, b[1]);
        // QCheckBox has no read-only property. Ignoring the mouse and refusing focus keeps the
        // user from toggling the box, while disabling it would also grey it out.
        if (readOnly) {
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            box->setFocusPolicy(Qt::NoFocus);
        }
        row->addWidget(box);
    }
    row->addStretch();
    layout->addLayout(row);
}

void addOutcomeFields(QWidget* form, QVBoxLayout* layout, dbase::Table& repairs, bool readOnly) {
    auto* grid = new QGridLayout;
    const struct {
        const char* name;
        const char* label;
        const char* field;
        int length;
    } edits[] = {
        {"DBEdit15", "Hardver eszköz általános állapota a javítás / karbantartás után:", "ALLJU", 1},
        {"DBEdit16", "További vizsgálat / karbantartás szükséges ennyi napon belül:", "TVIZSGSZ", 3},
        {"DBEdit17", "Javítást / karbatartást végezte", "JAVVEGA", 25},
        {"DBEdit18", "", "JAVVEGB", 25},
    };
    int row = 0;
    for (const auto& e : edits) {
        auto* edit = new QLineEdit(form);
        edit->setObjectName(QString::fromLatin1(e.name));
        // QLineEdit cuts text set by code to this limit, not just typed text: with 3, "1200" would
        // show as "120". A limit must therefore not be shorter than the values its field can hold.
        edit->setMaxLength(e.length);
        edit->setReadOnly(readOnly);
        ui::bind(edit, repairs, e.field);
        // DBEdit18 has an empty caption. Its label is still created and fills column 0, so the
        // input lines up under DBEdit17.
        auto* label = new QLabel(QString::fromUtf8(e.label), form);
        label->setBuddy(edit);
        edit->setAccessibleName(label->text());
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    }
    layout->addLayout(grid);
    auto* memoLabel =
        new QLabel(QStringLiteral("Egyéb leírás a javítási / karbantartási műveletekhez"), form);
    auto* memo = new QPlainTextEdit(form);
    memo->setObjectName(QStringLiteral("DBMemo2"));
    memo->setReadOnly(readOnly);
    memoLabel->setBuddy(memo);
    ui::bind(memo, repairs, "LEIRAS");
    layout->addWidget(memoLabel);
    layout->addWidget(memo, 1);
}

QString generalTab() {
    return QStringLiteral("Általános adatok");
}

} // namespace repairs
