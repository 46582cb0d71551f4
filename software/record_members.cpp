// The software register's add, modify and delete forms as members of the record families.
#include "software/record_members.h"

#include "software/associate_form.h"
#include "software/form_names.h"
#include "software/licence_check.h"
#include "software/record_layout.h"
#include "software/record_view.h"
#include "software/software_fields.h"

#include "devices/device_parts.h"
#include "devices/invoice_prompt.h"
#include "devices/multi_copy_save.h"
#include "devices/photo_box.h"
#include "devices/photo_popup.h"

#include "masterdata/form_parts.h"
#include "masterdata/record_parts.h"
#include "masterdata/staging.h"
#include "masterdata/tables.h"

#include "dbase/table.h"
#include "store/config.h"
#include "ui/busy_cursor.h"
#include "ui/db_grid.h"
#include "ui/error_handler.h"
#include "ui/errors.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/input_exit.h"
#include "ui/masked_input.h"
#include "ui/navigator_bar.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <utility>

namespace software {

namespace {

const QString kWarning = QStringLiteral("Figyelem:");
const QString kError = QStringLiteral("Hiba történt:");
// The date-order checks of both the add and the modify form use this message and the next. The
// character tests in addChecks repeat the two texts as literals, so a change of wording has to be
// made there too.
const QString kPurchaseDateMessage = QStringLiteral("Hibás a beszerzés dátuma adat !!!");
// Spelled as the program has always shown it.
const QString kInUseDateMessage = QStringLiteral("Hibás a haználatba vétel dátuma adat !!!");

} // namespace

// --- Add form --------------------------------------------------------------------------------------------

namespace {

using masterdata::addEdit;
using masterdata::AddInput;
using masterdata::addLookup;
using masterdata::addMasked;
using masterdata::lineEdit;

// The input for the number of copies is not in addInputs: extendAddForm creates it with its own
// tab. The character test, the save and the clearing all find it by this name.
constexpr char kCopies[] = "MaskEdit8";
// What an input with the mask "9999.99.99" displays while nothing is typed: four, two and two
// blanks around the two points. addChecks compares against it to let an empty date through, so it
// must keep the shape of that mask.
const QString kEmptyDateMask = QStringLiteral("    .  .  ");

// The order here is the order of the cells on screen and of the writes in fillSoftware. An input
// with an empty field name (Edit1, Edit11, Edit9, MaskEdit6, MaskEdit7) is shown but not copied to
// the record by the general loop; the serial number and the update source reach it by ways of
// their own. extendAddForm also relies on the names Edit10 and Edit9 to place the version choice
// and the source buttons.
std::vector<AddInput> addInputs() {
    return {
        addEdit("Edit1", "Sorszám", "", 0),
        addEdit("Edit2", "Megnevezés", "MEGNEV", 35),
        addLookup("DBLookupComboBox1", "Szoftver típus", "SZTIP", "tbl_T_Szoftv_tip", "SZTIP"),
        addLookup("DBLookupComboBox2", "Gyártó", "GYARTO", "tbl_T_Gyarto", "GYART"),
        addEdit("Edit3", "Verzió", "VERZIO", 25),
        addLookup("DBLookupComboBox6", "Kiadás", "KIADAS", "tbl_T_Szoftv_kiadas", "KIADAS"),
        addEdit("Edit4", "Nyelv", "NYELV", 25),
        addEdit("Edit10", "Sorozatszám", "SOROZSZ", 45),
        addEdit("Edit11", "Frissítés esetén frissítés erről", "", 0),
        addEdit("Edit9", "", "", 0),
        addLookup("DBLookupComboBox9", "Licenc típus", "LICTIP", "tbl_T_Szoftv_lictip", "LICTIP"),
        addMasked("MaskEdit5", "Licencek száma", "LICSZ", "9999"),
        addLookup("DBLookupComboBox7", "Mérték egység", "MEGYS", kUnitTable, kUnitField),
        addLookup("DBLookupComboBox8", "Licenc konstrukció", "LKONSTR", "tbl_T_Szoftv_lkonstr", "LKONSTR"),
        addEdit("Edit8", "Beszerzési bizonylat száma", "SZLASZ", 25),
        addMasked("MaskEdit1", "Besz. dátuma", "BESZDAT", "9999.99.99"),
        addLookup("DBLookupComboBox10", "Szállító", "SZALL", "tbl_T_Szall", "SZALL"),
        addMasked("MaskEdit2", "Besz.-i ár", "BAR", "999999999"),
        addEdit("Edit5", "Számviteli azonosító (pl. leltári szám)", "SZAZON", 25),
        addMasked("MaskEdit3", "Haszn.-ba vétel dátuma", "HVETDAT", "9999.99.99"),
        addMasked("MaskEdit4", "Tervezett élettartam", "TERVEL", "9999"),
        addMasked("MaskEdit6", "Aktuális érték", "", "999999999"),
        addMasked("MaskEdit7", "Aktuális érték számítás dátuma", "", "9999.99.99"),
        addMasked("MaskEdit9", "Számviteli érték", "SZERT", "999999999"),
        addEdit("Edit6", "Egyéb - A", "EA", 25),
        addEdit("Edit7", "Egyéb - B", "EB", 25),
        masterdata::addMemo("Memo1", "Egyéb leírás", "LEIRAS")};
}

QRadioButton* radio(const QWidget& form, const char* name) {
    return form.findChild<QRadioButton*>(QString::fromLatin1(name));
}

// Looks at one button only, because the two radio buttons exclude each other and the first starts
// checked. The button comes from addVersionChoice, so this may be called only once the form has
// been extended.
bool fullChosen(const QWidget& form) {
    return radio(form, "RadioButton1")->isChecked();
}

// The staged rows live in tables of the data module, not in the form, so they would outlast it.
// Emptying them both on clearing and on closing keeps one software's associations from being
// stored with the next.
void emptySoftwareStaging() {
    masterdata::emptyStaging(masterdata::dataModuleTable(masterdata::table::tbl_Szoftver_szg_tmp));
    masterdata::emptyStaging(masterdata::dataModuleTable(masterdata::table::tbl_Szoftver_elem_tmp));
}

// Digits (and in a date points) only, or nothing.
bool charactersPass(const QString& text, bool date) {
    // Trimming removes outer blanks only: " 12 " passes, while "1 2" fails on the blank inside.
    // The limit of 128 is needed because QChar::isDigit also accepts the digits of other scripts.
    // Empty text never enters the loop and passes.
    for (QChar c : text.trimmed())
        if (!(c.isDigit() && c.unicode() < 128) && !(date && c == u'.')) return false;
    return true;
}

// The licence check's input from the inputs and the staged associations.
LicenceInput stagedInput(masterdata::RecordAddForm& form) {
    LicenceInput in;
    in.caller = LicenceCaller::Add;
    in.unit = form.storedText(QStringLiteral("DBLookupComboBox7"));
    in.listedUnits = listedUnits();
    in.licences = form.storedText(QStringLiteral("MaskEdit5")).trimmed();
    {
        // The rows are walked on a table object of their own rather than on the one the grid
        // DBGrid2 is attached to. The inner block ends the life of that cursor before the element
        // table is counted.
        const std::unique_ptr<dbase::Table> staged =
            dbase::Table::cursorOf(masterdata::dataModuleTable(masterdata::table::tbl_Szoftver_szg_tmp));
        for (staged->first(); !staged->eof(); staged->next())
            in.devices.push_back(staged->asInt("SZGSORSZ"));
    }
    // For elements only the number of rows goes into the check, whereas for devices each serial
    // number is handed over.
    in.elements = masterdata::dataModuleTable(masterdata::table::tbl_Szoftver_elem_tmp).recordCount();
    return in;
}

// The checks of "Tárol" after the required inputs, in their order.
bool addChecks(masterdata::RecordAddForm& form) {
    // Either half of the source is enough to refuse, the serial number or the name. The user gets
    // past this by choosing "Frissítés" or by emptying the source with SpeedButton3. The checks
    // below likewise stop at the first failure, so one attempt shows one of these messages.
    if (fullChosen(form) && (!lineEdit(form, "Edit11")->text().trimmed().isEmpty() ||
                             !lineEdit(form, "Edit9")->text().trimmed().isEmpty())) {
        ui::services().message(
            QStringLiteral("Teljes szoftver verziót választott, így a frissítés forrása nem adható meg !!!"),
            kWarning);
        return false;
    }
    struct CharTest {
        const char* input;
        bool date;
        const char* message;
    };
    // The tests run in this order. MaskEdit6 and MaskEdit7 have no entry; extendAddForm makes both
    // read-only.
    static const CharTest tests[] = {
        {"MaskEdit5", false, "Hibás a licencek száma adat !!!"},
        {"MaskEdit1", true, "Hibás a beszerzés dátuma adat !!!"},
        {"MaskEdit2", false, "Hibás a beszerzési ár adat !!!"},
        {"MaskEdit3", true, "Hibás a haználatba vétel dátuma adat !!!"},
        {"MaskEdit4", false, "Hibás a tervezett élettartam adat !!!"},
        {"MaskEdit9", false, "Hibás a számviteli érték adat !!!"},
        {kCopies, false, "Hibás a létrehozandó szoftver adatrekordok száma adat !!!"},
    };
    for (const CharTest& test : tests) {
        // A number as typed, a gap or a character its mask had no place for kept.
        QLineEdit* input = lineEdit(form, test.input);
        // A date is taken as displayed, with the points and blanks of its mask, so that it can be
        // compared with the empty mask. A half-typed "2024.  .  " differs from it, keeps blanks
        // inside after trimming and is refused by the character test.
        const QString text = test.date ? input->displayText() : ui::maskedText(input);
        if (test.date && text == kEmptyDateMask) continue;
        if (!charactersPass(text, test.date) || ui::typedPastLastPlace(input)) {
            ui::services().message(QString::fromUtf8(test.message), kError);
            return false;
        }
    }
    // Comes after the character tests, so at this point each date is either empty or made of
    // digits and points.
    if (!devices::datesInOrder(form.storedText(QStringLiteral("MaskEdit1")),
                               form.storedText(QStringLiteral("MaskEdit3")), kPurchaseDateMessage,
                               kInUseDateMessage))
        return false;
    // The licence check stands last, so it is asked only about inputs that passed everything
    // above, and its answer decides whether the save goes on.
    return askLicences(stagedInput(form));
}

// One copy of the software from the inputs; the accounting identifier and the update source only
// on the first.
void fillSoftware(masterdata::RecordAddForm& form, dbase::Table& t, int index) {
    // Runs once for each copy, with index 0 for the first. With three copies of an update, copy 0
    // gets SZAZON and the update source, while copies 1 and 2 get neither but are still marked as
    // updates through TPF.
    for (const AddInput& in : form.descriptor().inputs) {
        if (in.field.empty()) continue;
        if (index > 0 && in.field == "SZAZON") continue;
        devices::writeCopyField(form, t, in);
    }
    // No input in addInputs has this field, so the loop above leaves it alone and each copy gets
    // the same fixed text here.
    t.setString("AKTERTD", ".  .");
    const bool full = fullChosen(form);
    t.setBool("TPF", full);
    // The source is written only for an update and only to the first copy. Each half is written on
    // its own, so a source with a name but no serial number leaves FERROLSSZ untouched instead of
    // storing 0.
    if (!full && index == 0) {
        const QString serial = lineEdit(form, "Edit11")->text().trimmed();
        const QString name = lineEdit(form, "Edit9")->text().trimmed();
        if (!serial.isEmpty()) t.setInt("FERROLSSZ", serial.toLongLong());
        if (!name.isEmpty()) t.setString("FERROLMEGN", name.toStdString());
    }
    devices::writeAddFormPhoto(form, t);
}

// The software's own fields on its association rows.
void fillAssociation(masterdata::RecordAddForm& form, dbase::Table& row) {
    // The values are read from the form when the row is filled during the save, not when it was
    // staged. A name or version corrected after a device was picked therefore still reaches the
    // association row.
    row.setString("SZVGYARTO", form.storedText(QStringLiteral("DBLookupComboBox2")).trimmed().toStdString());
    row.setString("SZVMEGN", form.storedText(QStringLiteral("Edit2")).trimmed().toStdString());
    row.setString("SZVVERZIO", form.storedText(QStringLiteral("Edit3")).trimmed().toStdString());
}

// Hands the whole save to devices::saveCopies: the head table, the counter in the configuration
// table, the two staging tables paired with their final tables, and callbacks that fill the rows.
// The callbacks hold the form by reference, which is enough because the save object does not
// outlive this call. The result is true only if saveCopies returns a value; an empty result counts
// as not stored.
bool storeSoftware(masterdata::RecordAddForm& form) {
    ui::BusyCursor busy;
    devices::MultiCopySave save;
    save.head = &form.table();
    save.config = &masterdata::dataModuleTable(masterdata::table::tbl_Config);
    save.counterKey = store::config_key::SoftwareSerial;
    auto fill = [&form](dbase::Table& row) { fillAssociation(form, row); };
    save.details = {
        {&masterdata::dataModuleTable(masterdata::table::tbl_Szoftver_szg_tmp),
         &masterdata::dataModuleTable(masterdata::table::tbl_Szoftver_szg), true, "SZVSORSZ", fill},
        {&masterdata::dataModuleTable(masterdata::table::tbl_Szoftver_elem_tmp),
         &masterdata::dataModuleTable(masterdata::table::tbl_Szoftver_elem), true, "SZVSORSZ", fill}};
    save.fill = [&form](dbase::Table& t, int index) { fillSoftware(form, t, index); };
    // An empty or non-numeric Edit1 becomes 0 here, since toLongLong returns 0 when it cannot
    // convert. Edit1 is empty when proposeSoftwareSerial found no number to offer.
    const long long proposed = lineEdit(form, "Edit1")->text().trimmed().toLongLong();
    try {
        return devices::saveCopies(save, proposed, devices::copyCount(form, kCopies)).has_value();
    } catch (const ui::ConversionError&) {
        // Handlers are tried from the top, so a conversion error goes on to the caller before the
        // general handler below can turn it into the message and a false result.
        throw;
    } catch (const std::exception&) {
        // Everything has been rolled back: the inputs and the staged rows stay for another try.
        ui::services().message(QStringLiteral("Hiba történt !!!"), QStringLiteral("Szoftver állomány:"));
        return false;
    }
}

// The number is only a proposal shown in a read-only input. storeSoftware reads it back from there
// and passes it to saveCopies together with the counter key, so both functions must name the same
// counter.
void proposeSoftwareSerial(masterdata::RecordAddForm& form) {
    const std::optional<long long> next =
        devices::proposeSerial(masterdata::dataModuleTable(masterdata::table::tbl_Config),
                               store::config_key::SoftwareSerial, form.table());
    lineEdit(form, "Edit1")->setText(next ? QString::number(*next) : QString());
}

// Adds one association block: a button that opens a picker, and under it a grid over a staging
// table. The click handler keeps `opens` as a bare pointer, so the text must live as long as the
// form; both calls pass form_name constants. The table name and the empty message are copied
// instead, for use when the popup's remove entry runs later. Without a host the button does
// nothing.
void addGrid(masterdata::RecordAddForm& form, QBoxLayout& layout, const char* buttonName,
             const char* buttonText, const char* buttonHint, const char* gridName, const char* table,
             std::vector<ui::GridColumn> columns, const char* itemName, const char* emptyMessage,
             const char* opens, ui::FormHost* host) {
    auto* button = new QPushButton(QString::fromUtf8(buttonText), &form);
    button->setObjectName(QString::fromLatin1(buttonName));
    ui::setHint(button, QString::fromUtf8(buttonHint));
    QObject::connect(button, &QPushButton::clicked, &form, ui::guarded(button, [host, opens](bool) {
                         if (host) masterdata::showHostForm(*host, QString::fromLatin1(opens));
                     }));
    auto* grid = new ui::DbGrid(&form);
    grid->setObjectName(QString::fromLatin1(gridName));
    grid->setTable(masterdata::dataModuleTable(table)).setColumns(std::move(columns));
    grid->setReadOnly(true);
    // The grid takes no keyboard focus and is read-only, so tabbing passes it by and rows leave it
    // through the right-click entry added below.
    grid->setFocusPolicy(Qt::NoFocus);
    ui::setHint(grid, QStringLiteral("Jobb klikk: Törlés|Jobb klikk: Jellemző törlése !"));
    const std::string tableName = table;
    const QString message = QString::fromUtf8(emptyMessage);
    devices::addRemovePopup(grid, itemName, QStringLiteral("Társítás törlése !"),
                            [tableName, message] { devices::removeCurrentRow(tableName, message); });
    layout.addWidget(button, 0, Qt::AlignLeft);
    layout.addWidget(grid, 1);
}

// The grid the add form laid its fields out in, one under the other.
QGridLayout* fieldsGridOf(masterdata::RecordAddForm& form) {
    // Edit2 serves as the marker: the grid that holds it is the grid of fields. The search goes
    // depth first through the layouts of the first tab only. Items that are not layouts yield a
    // null pointer, which both the cast and the loop condition accept. extendAddForm dereferences
    // the result, so Edit2 has to stand in a grid on that tab.
    QWidget* first = form.input(QStringLiteral("Edit2"));
    const std::function<QGridLayout*(QLayout*)> holding = [&](QLayout* l) -> QGridLayout* {
        if (auto* g = qobject_cast<QGridLayout*>(l); g && g->indexOf(first) >= 0) return g;
        for (int i = 0; l && i < l->count(); ++i)
            if (QGridLayout* g = holding(l->itemAt(i)->layout())) return g;
        return nullptr;
    };
    QTabWidget* tabs = form.tabs();
    return holding(tabs->widget(0)->layout());
}

// The label beside `input` in the add form's grid of fields, taken out of it.
QLabel* takeLabelOf(QGridLayout& fields, QWidget* input) {
    int row = 0, column = 0, rows = 0, columns = 0;
    // The row is looked up through the input, so this must run while the input is still in the
    // grid. The label is expected in column 0 of that row; if nothing or something other than a
    // label stands there, the result is null and the new cell gets no label. Taking the label out
    // of the layout does not delete it.
    fields.getItemPosition(fields.indexOf(input), &row, &column, &rows, &columns);
    QLayoutItem* item = fields.itemAtPosition(row, 0);
    auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    if (label) fields.removeWidget(label);
    return label;
}

// "Teljes" or "Frissítés", full version first; the first button.
QRadioButton* addVersionChoice(masterdata::RecordAddForm& form, FieldColumns& columns) {
    auto* choice = new QHBoxLayout;
    auto* full = new QRadioButton(QStringLiteral("Teljes"), &form);
    full->setObjectName(QStringLiteral("RadioButton1"));
    auto* update = new QRadioButton(QStringLiteral("Frissítés"), &form);
    update->setObjectName(QStringLiteral("RadioButton2"));
    // Radio buttons with a common parent exclude each other, so checking this one at the start
    // ensures that one of the two is chosen from then on.
    full->setChecked(true);
    choice->addWidget(full);
    choice->addWidget(update);
    choice->addStretch();
    columns.add(nullptr, choice);
    return full;
}

// The update source's speed buttons: "…" opens the picker for an update, "✕" empties the source.
void connectUpdateSource(masterdata::RecordAddForm& form, ui::FormHost* host) {
    // Finds the buttons by name, so updateSourceRow must already have made them; extendAddForm
    // calls this after its loop over the inputs.
    auto* choose = form.findChild<QToolButton*>(QStringLiteral("SpeedButton2"));
    QObject::connect(
        choose, &QToolButton::clicked, &form, ui::guarded(choose, [&form, host](bool) {
            if (fullChosen(form)) {
                ui::services().message(QStringLiteral("Teljes szoftver verziót választott, így a "
                                                      "frissítés forrása nem adható meg !!!"),
                                       kWarning);
                return;
            }
            if (host) masterdata::showHostForm(*host, QString::fromLatin1(form_name::SourcePickerForAdd));
        }));
    auto* remove = form.findChild<QToolButton*>(QStringLiteral("SpeedButton3"));
    // Unlike choosing, removing is allowed while "Teljes" is chosen: that is how a source left
    // over from "Frissítés" can be emptied before saving. The warning comes only when both halves
    // are already empty.
    QObject::connect(remove, &QToolButton::clicked, &form, ui::guarded(remove, [&form](bool) {
                         QLineEdit* serial = lineEdit(form, "Edit11");
                         QLineEdit* name = lineEdit(form, "Edit9");
                         if (serial->text().trimmed().isEmpty() && name->text().trimmed().isEmpty()) {
                             ui::services().message(QStringLiteral("Nincs megadva a frissítés forrása !!!"),
                                                    kWarning);
                             return;
                         }
                         serial->clear();
                         name->clear();
                     }));
}

void extendAddForm(masterdata::RecordAddForm& form, const masterdata::FormPages& pages, ui::FormHost* host) {
    // Read-only, not disabled: code still sets these texts, such as the proposed serial number and
    // the emptied source, and their contents stay selectable.
    for (const char* readOnly : {"Edit1", "Edit11", "Edit9", "MaskEdit6", "MaskEdit7"})
        lineEdit(form, readOnly)->setReadOnly(true);
    devices::attachInvoicePrompt(form.input(QStringLiteral("Edit8")));

    // The fields stand as on the modify form: in columns of label-over-input cells, the choice of a
    // full version or an update after the serial number, the update source's name with its speed
    // buttons beside it, the association grids in a column of their own.
    QGridLayout* single = fieldsGridOf(form);
    auto* grid = new QGridLayout;
    FieldColumns columns(grid);
    QRadioButton* full = nullptr;
    // Moves each input except the memo from the one-column grid into the new columns. The 26
    // inputs and the version choice make 27 cells: 14 in the first column and 13 in the second.
    // The choice becomes cell 8, right after Edit10 as cell 7, and DBLookupComboBox8 is cell 14
    // and opens the second column. A new input in addInputs shifts all cells after it.
    for (const AddInput& in : form.descriptor().inputs) {
        if (in.kind == masterdata::AddInput::Kind::Memo) continue;
        QWidget* w = form.input(in.name);
        // The label has to be taken first, because its row is found through the input, which the
        // next step removes from the grid.
        QLabel* label = takeLabelOf(*single, w);
        single->removeWidget(w);
        if (in.name == QLatin1String("Edit9"))
            columns.add(label, updateSourceRow(&form, w));
        else
            columns.add(label, w);
        if (in.name == QLatin1String("Edit10")) full = addVersionChoice(form, columns);
    }
    // removeItem only detaches the old grid and leaves its ownership to the caller, hence the
    // delete. The inputs are unaffected, since a layout does not own the widgets it arranges.
    pages.fieldsPage->removeItem(single);
    delete single;
    // The radio buttons were created after the inputs and would come late in the tab chain. The
    // two calls put them right behind Edit10 and must keep this order, as the second one builds on
    // the place the first has given.
    QWidget::setTabOrder(lineEdit(form, "Edit10"), full);
    QWidget::setTabOrder(full, radio(form, "RadioButton2"));
    connectUpdateSource(form, host);

    auto* associations = new QVBoxLayout;
    addGrid(form, *associations, "BitBtn4", "Társítás hardver eszközhöz",
            "Szoftver társítása hardver eszközhöz !", "DBGrid2", "tbl_Szoftver_szg_tmp",
            {{"SZGSORSZ", QStringLiteral("Sorszám")}, {"SZGMEGN", QStringLiteral("Eszk. megnevezése")}},
            "rls2", "Nincs társított hardver eszköz !!!", form_name::DevicePickerForAdd, host);
    addGrid(form, *associations, "BitBtn5", "Társítás hardver elemhez",
            "Szoftver társítása hardver elemhez !", "DBGrid1", "tbl_Szoftver_elem_tmp",
            {{"ELEMMEGN", QStringLiteral("Elem megnevezése")}}, "rls1", "Nincs társított hardver elem !!!",
            form_name::ElementPickerForAdd, host);
    auto* general = new QHBoxLayout;
    // Fields and associations share the width 3 to 2. The new grid has had no parent widget until
    // now; adding the row to the page below gives its widgets their place there.
    general->addLayout(grid, 3);
    general->addLayout(associations, 2);
    pages.fieldsPage->addLayout(general, 1);

    auto* hidden = new QLabel(&form);
    hidden->setObjectName(QStringLiteral("Image1"));
    hidden->setFixedSize(105, 105);
    hidden->hide();
    auto* photo = new devices::PhotoBox(&form);
    photo->setObjectName(QStringLiteral("DBImage1"));
    ui::setHint(photo, QStringLiteral("Használja a jobb egérgombot|Használja a jobb egérgombot !"));
    // No pointer is kept: the clearing handler in addMember finds the popup again among the form's
    // descendants to reset it, as it does with the photo box.
    new devices::PhotoPopup(photo, devices::PhotoPopup::Kind::Full, host);
    auto* photoLabel = new QLabel(QStringLiteral("Fotó"), &form);
    photoLabel->setBuddy(photo);
    pages.otherPage->addWidget(photoLabel);
    pages.otherPage->addWidget(photo, 2);

    QHBoxLayout* countRow = devices::addCopiesTab(
        pages, kCopies, QStringLiteral("Létrehozandó szoftver adatrekordok száma (ezekkel az adatokkal):"),
        {"Az itt megadott adatokkal ennyi példányban kerül rögzítésre az adatrekord.",
         "A számviteli azonosító, a frissítés erről adat, a társított hardver eszközök "
         "és elemek adatok csak az első "
         "rekord esetében kerülnek tárolásra, a többi rekord esetében azokat a "
         "későbbeikben a módosítás menüpont alatt "
         "kell berögzíteni.",
         "A sorszám minden tárolt adatrekord esetében  egyel növekszik."});
    // The star is created on the last tab, which must be the copies tab just added; a tab appended
    // in between would break this. It is then inserted at position 1 of the count row, behind the
    // first item, at three times the normal point size.
    auto* star = new QLabel(QStringLiteral("*"), pages.tabs->widget(pages.tabs->count() - 1));
    QFont big = star->font();
    big.setPointSize(big.pointSize() * 3);
    star->setFont(big);
    countRow->insertWidget(1, star);
}

} // namespace

// Describes the add form to the record family, which calls back into this file: extend builds the
// layout, beforeSave and store handle "Tárol", cleared and closed tidy up. The host pointer is
// kept inside the extend callback and passed on to click handlers, so it must outlive the form.
masterdata::RecordAddFormDef addMember(ui::FormHost* host) {
    masterdata::RecordAddFormDef d;
    d.formName = QString::fromLatin1(form_name::SoftwareAdd);
    d.caption = QStringLiteral("Szoftver adatok felvétele:");
    d.table = "tbl_Szoftver";
    d.inputs = addInputs();
    auto required = [](const char* input, const char* message) {
        return masterdata::RequiredInput{QString::fromLatin1(input), QString::fromUtf8(message), kWarning};
    };
    // LICSZ and MEGYS are required here, so the licence check in addChecks, which runs afterwards,
    // finds both the count and the unit given.
    d.required = {required("Edit2", "A szoftver megnevezésének megadása kötelező !!!"),
                  required("DBLookupComboBox1", "A szoftver típusának megadása kötelező !!!"),
                  required("DBLookupComboBox9", "A licenc típusának megadása kötelező !!!"),
                  required("MaskEdit5", "A licencek számának megadása kötelező !!!"),
                  required("DBLookupComboBox7", "A licenc mértékegység megadása kötelező !!!"),
                  required("DBLookupComboBox8", "A licenc konstrukció megadása kötelező !!!")};
    d.buttons = {{QStringLiteral("SpeedButton1"), QStringLiteral("T"),
                  QStringLiteral("Törzsadat karbantartás|Törzsadatok karbantartása !"),
                  QString::fromLatin1(form_name::MasterDataHub), QString()}};
    d.beforeSave = addChecks;
    d.store = storeSoftware;
    d.fieldsTab = QStringLiteral("Általános adatok");
    d.otherTab = QStringLiteral("Egyéb adatok");
    d.extend = [host](masterdata::RecordAddForm& form, const masterdata::FormPages& pages) {
        extendAddForm(form, pages, host);
    };
    // Resets what extendAddForm added beyond the described inputs: the copy count, the version
    // choice, the photo and its popup, the current tab and the staged rows. It looks up the copy
    // count and the radio button without a test, so it needs the form already extended.
    d.cleared = [](masterdata::RecordAddForm& form) {
        proposeSoftwareSerial(form);
        lineEdit(form, kCopies)->clear();
        radio(form, "RadioButton1")->setChecked(true);
        if (auto* photo = form.findChild<devices::PhotoBox*>()) photo->clear();
        if (auto* popup = form.findChild<devices::PhotoPopup*>()) popup->reset();
        if (form.tabs()) form.tabs()->setCurrentIndex(0);
        emptySoftwareStaging();
    };
    d.closed = [](masterdata::RecordAddForm&) { emptySoftwareStaging(); };
    return d;
}

// --- Modify form -----------------------------------------------------------------------------------------

namespace {

RecordView* viewOf(const QWidget& form) {
    return form.findChild<RecordView*>();
}

// Trimmed, so a field holding only blanks counts as empty in the checks below.
QString fieldText(const dbase::Table& t, const char* field) {
    return QString::fromStdString(t.asString(field)).trimmed();
}

// "Módosít"'s own checks, before the family's edit-state test and post: the required fields one by
// one, the dates, the licence count check.
bool modifyChecks(masterdata::RecordModifyForm& form) {
    dbase::Table& t = form.table();
    static const std::pair<const char*, const char*> required[] = {
        {"MEGNEV", "A szoftver nevének megadása kötelező !!!"},
        {"SZTIP", "A szoftver típusának megadása kötelező !!!"},
        {"LICTIP", "A licenc típusának megadása kötelező !!!"},
        {"LICSZ", "A licencek számának megadása kötelező !!!"},
        {"MEGYS", "A licenc mértékegység megadása kötelező !!!"},
        {"LKONSTR", "A licenc konstrukció megadása kötelező !!!"},
    };
    for (const auto& [field, message] : required) {
        if (fieldText(t, field).isEmpty()) {
            ui::services().message(QString::fromUtf8(message), kWarning);
            return false;
        }
    }
    if (!devices::datesInOrder(fieldText(t, "BESZDAT"), fieldText(t, "HVETDAT"), kPurchaseDateMessage,
                               kInUseDateMessage))
        return false;
    RecordView* view = viewOf(form);
    return askLicences(currentSoftwareInput(
        LicenceCaller::Modify, view->shownText(QStringLiteral("DBLookupComboBox7")), fieldText(t, "LICSZ")));
}

bool isFullVersion(const QWidget& form) {
    // A form without the check box counts as not full, so callers need no test of their own.
    auto* box = form.findChild<QCheckBox*>(QStringLiteral("DBCheckBox1"));
    return box && box->isChecked();
}

// Leaving "Teljes / Frissítés" checked with an update source: empty it on Yes.
void DBCheckBox1Exit(masterdata::RecordModifyForm& form) {
    // Asks only if the box is checked and at least one half of the source is filled, so leaving
    // the box is otherwise silent. On No the record stays as it is.
    if (!isFullVersion(form)) return;
    dbase::Table& t = form.table();
    if (fieldText(t, "FERROLSSZ").isEmpty() && fieldText(t, "FERROLMEGN").isEmpty()) return;
    if (!ui::services().ask(
            QStringLiteral(
                "Teljes szoftver verzió van megjelölve, így a frissítés erről adatmezőknek üresnek kell "
                "lenniük !!! Töröljük a frissítés erről mezők tartalmát ?"),
            QString()))
        return;
    ui::TableEvents& events = ui::TableEvents::of(t);
    // The record must be in edit state before its fields are cleared, and the refresh follows the
    // clears so that the controls show them. Nothing is posted here; the change stays in the
    // record being edited.
    events.edit();
    t.clear("FERROLSSZ");
    t.clear("FERROLMEGN");
    events.refresh();
}

void SpeedButton2Click(masterdata::RecordModifyForm& form, ui::FormHost* host) {
    // The full version is tested before the edit state, so a record that is both gets the first
    // message. Choosing a source needs a record not under edit, whereas removing one, in
    // SpeedButton3Click, puts the record into edit state itself.
    if (isFullVersion(form)) {
        ui::services().message(
            QStringLiteral("Teljes szoftver verziót választott, így a frissítés forrása nem adható meg !!!"),
            kWarning);
        return;
    }
    if (form.editing()) {
        ui::services().message(QStringLiteral("Az adatrekord szerkesztés alatt áll (szerkesztési mód alatt a "
                                              "frissítés forrása nem adható meg - Módosít vagy Elvet) !!!"),
                               kWarning);
        return;
    }
    if (host) masterdata::showHostForm(*host, QString::fromLatin1(form_name::SourcePicker));
}

void SpeedButton3Click(masterdata::RecordModifyForm& form) {
    dbase::Table& t = form.table();
    // Does nothing on a closed table, or when there is no current record (number 0). A record
    // number of 0 is let through if the table is in edit state.
    if (!t.active() || (t.recNo() == 0 && t.state() != dbase::State::Edit)) return;
    if (fieldText(t, "FERROLSSZ").isEmpty() && fieldText(t, "FERROLMEGN").isEmpty()) {
        ui::services().message(QStringLiteral("Nincs megadva a frissítés forrása !!!"), kWarning);
        return;
    }
    ui::TableEvents& events = ui::TableEvents::of(t);
    events.edit();
    t.clear("FERROLSSZ");
    t.clear("FERROLMEGN");
    events.refresh();
}

void extendModifyForm(masterdata::RecordModifyForm& form, const masterdata::FormPages& pages,
                      ui::FormHost* host) {
    // The view has to be created first, since the controls fetched from it below exist only then,
    // and the speed buttons are looked up by name right after. The view is a child of the form,
    // which therefore deletes it and lets viewOf find it later.
    auto* view = new RecordView(RecordView::Mode::Editing, &form, host);
    pages.fieldsPage->addWidget(view, 1);
    devices::attachInvoicePrompt(view->control(QStringLiteral("DBEdit8")));
    // The question about the update source comes on leaving the check box, not on each click, so
    // the user can toggle it back without being asked.
    ui::onExitGuarded(view->control(QStringLiteral("DBCheckBox1")), [&form] { DBCheckBox1Exit(form); });
    auto* choose = form.findChild<QToolButton*>(QStringLiteral("SpeedButton2"));
    auto* remove = form.findChild<QToolButton*>(QStringLiteral("SpeedButton3"));
    QObject::connect(choose, &QToolButton::clicked, &form,
                     ui::guarded(choose, [&form, host](bool) { SpeedButton2Click(form, host); }));
    QObject::connect(remove, &QToolButton::clicked, &form,
                     ui::guarded(remove, [&form](bool) { SpeedButton3Click(form); }));
    // The hub may have changed the reference tables: the lookups read them again when it closes.
    if (auto* hub = form.findChild<QToolButton*>(QStringLiteral("SpeedButton1")))
        QObject::connect(hub, &QToolButton::clicked, view,
                         [view] { ui::guard(view, [view] { view->reloadLookups(); }); });
}

} // namespace

masterdata::RecordModifyFormDef modifyMember(ui::FormHost* host) {
    using Nav = ui::NavigatorBar;
    masterdata::RecordModifyFormDef d;
    d.formName = QString::fromLatin1(form_name::SoftwareModify);
    d.caption = QStringLiteral("Szoftver adatok módosítása:");
    d.table = "tbl_Szoftver";
    d.variant = masterdata::ModifyVariant::ModifyButton;
    // Only movement and Cancel are offered: inserting and deleting have forms of their own, and
    // saving goes through the modify button with modifyChecks in front of it.
    d.navigatorButtons = {Nav::First, Nav::Prior, Nav::Next, Nav::Last, Nav::Cancel};
    d.navigatorHints = {{Nav::First, QStringLiteral("Első rekord|Első rekord !")},
                        {Nav::Prior, QStringLiteral("Előző rekord|Előző rekord !")},
                        {Nav::Next, QStringLiteral("Következő rekord|Következő rekord !")},
                        {Nav::Last, QStringLiteral("Utolsó rekord|Utolsó rekord !")},
                        {Nav::Cancel, QStringLiteral("Elvet|Elvet !")}};
    d.buttons = {{QStringLiteral("SpeedButton1"), QStringLiteral("T"),
                  QStringLiteral("Törzsadat karbantartás|Törzsadatok karbantartása !"),
                  QString::fromLatin1(form_name::MasterDataHub), QString()}};
    d.beforeChecks = modifyChecks;
    d.extend = [host](masterdata::RecordModifyForm& form, const masterdata::FormPages& pages) {
        extendModifyForm(form, pages, host);
    };
    // The view is made once in extend but reset whenever the form reports being shown; the test
    // covers a form that has no view.
    d.shown = [](masterdata::RecordModifyForm& form) {
        if (RecordView* view = viewOf(form)) view->reset();
    };
    return d;
}

// --- Delete form -----------------------------------------------------------------------------------------

masterdata::RecordDeleteFormDef deleteMember(ui::FormHost* host) {
    masterdata::RecordDeleteFormDef d;
    d.instance = QString::fromLatin1(form_name::SoftwareDelete);
    d.caption = QStringLiteral("Szoftver adatok törlése:");
    d.table = "tbl_Szoftver";
    d.variant = masterdata::RecordDeleteFormDef::Variant::Cascade;
    // The two association tables are named as details for the cascade variant, the same tables
    // storeSoftware fills from staging. A further detail table of the software would have to be
    // listed in both places.
    d.details = {"tbl_Szoftver_szg", "tbl_Szoftver_elem"};
    d.emptyMessage = QStringLiteral("Üres a szoftver adattábla !!!");
    d.emptyCaption = QStringLiteral("Figyelem:");
    d.question = QStringLiteral("Biztosan törli az adatokat ?");
    d.questionCaption = QStringLiteral("Figyelem");
    d.deleteHint = QStringLiteral("Adatrekord törlése !");
    d.extend = [host](masterdata::RecordDeleteForm& form, const masterdata::FormPages& pages) {
        // The same view class as on the modify form, in its Sheet mode. Here no checks or source
        // buttons are connected to it.
        pages.fieldsPage->addWidget(new RecordView(RecordView::Mode::Sheet, &form, host), 1);
    };
    d.shown = [](masterdata::RecordDeleteForm& form) {
        if (auto* view = form.findChild<RecordView*>()) view->reset();
    };
    return d;
}

// Each definition keeps the address of the host in its callbacks, so the host must outlive the
// forms. The association form is registered through createLater and gets the host as its
// constructor argument instead of a definition.
void createRecordForms(ui::FormHost& host) {
    masterdata::createMember(host, addMember(&host));
    masterdata::createMember(host, modifyMember(&host));
    masterdata::createMember(host, deleteMember(&host));
    host.createLater<AssociateForm>(QString::fromLatin1(form_name::SoftwareAssociate), &host);
}

} // namespace software
