// The repair modify form (see record_members.h).
#include "repairs/record_members.h"

#include "repairs/device_move_dialog.h"
#include "repairs/form_names.h"
#include "repairs/issue_offer.h"
#include "repairs/repair_add_form.h"
#include "repairs/repair_parts.h"
#include "repairs/repair_rules.h"

#include "masterdata/form_names.h"
#include "masterdata/form_parts.h"
#include "masterdata/record_parts.h"
#include "masterdata/tables.h"

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/table.h"
#include "ui/busy_cursor.h"
#include "ui/db_grid.h"
#include "ui/error_handler.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/navigator_bar.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace repairs {

namespace {

// Builds the form that changes a stored repair together with its operations, and hands the record
// forms to the host. modifyMember() describes the form and plugs in the hooks: beforeModify checks
// the record, postWithOperations stores it, and an OperationEditor runs the operation inputs and
// grid. Record and operations are tied by DATSORSZ, a key made from date and device serial, so a
// changed date must reach both in the same unit of work. Until then new operations take the key
// still in the file, which storedKey() reads. checkRepairDate and keyFree also serve the device
// move dialog.
const QString kWarning = QStringLiteral("Figyelem:");
const char* kOperationBeingEdited = "Az elvégzett javítási / karbantartási művelet szerkesztés alatt áll, "
                                    "előbb fejezze be azt (vagy elvet) !!!";

dbase::Table& repairsTable() {
    return masterdata::dataModuleTable(masterdata::table::tbl_Jav_karb);
}
dbase::Table& operationsTable() {
    return masterdata::dataModuleTable(masterdata::table::tbl_Jav_karb_muv);
}

// The editor is found as a child of the form, because the extend hook keeps no pointer to it. The
// result is null while the form has no editor, so callers test it.
OperationEditor* editorOf(const masterdata::RecordModifyForm& form) {
    return form.findChild<OperationEditor*>();
}

// Reads the text on screen, not the record. An input that is no line edit gives an empty text,
// which the callers treat as a missing value.
QString inputText(const masterdata::RecordModifyForm& form, const char* name) {
    if (auto* e = qobject_cast<QLineEdit*>(form.input(QString::fromLatin1(name)))) return e->text().trimmed();
    return {};
}

QVBoxLayout* labelled(QWidget* form, const QString& caption, QWidget* input) {
    auto* label = new QLabel(caption, form);
    label->setBuddy(input);
    input->setAccessibleName(caption);
    return masterdata::labelledInput(label, input);
}

// A lookup list shows a loaded value; one no longer listed is added as an entry of its own.
void showInLookup(QComboBox* combo, const QString& value) {
    // An empty value selects nothing; without this test it would go on to the search and could be
    // added as a blank entry.
    if (value.isEmpty()) return combo->setCurrentIndex(-1);
    int i = combo->findText(value);
    if (i < 0) {
        // With three entries, numbered 0 to 2, an unlisted value becomes the fourth: count() is
        // then 4 and the index chosen is 3.
        combo->addItem(value);
        i = combo->count() - 1;
    }
    combo->setCurrentIndex(i);
}

// The checks of "Módosít" before the family's own.
bool beforeModify(masterdata::RecordModifyForm& form) {
    // While an operation is being edited its new values stand only in the input row, so storing
    // the repair now would leave them out.
    OperationEditor* editor = editorOf(form);
    if (editor && editor->operationEditMode()) {
        ui::services().message(QString::fromUtf8(kOperationBeingEdited), kWarning);
        return false;
    }
    if (inputText(form, "DBEdit1").isEmpty()) {
        ui::services().message(QStringLiteral("Nincs megadva hardver eszköz !!!"), kWarning);
        return false;
    }
    dbase::Table& t = form.table();
    if (!checkRepairDate(QString::fromStdString(t.asString("DAT")))) return false;
    if (QString::fromStdString(t.asString("HELYSZ")).trimmed().isEmpty()) {
        ui::services().message(QStringLiteral("A helyszín nincs megadva !!!"), kWarning);
        return false;
    }
    if (!form.editing()) return true; // the family says there is nothing to change
    // The record's own number is passed as the exception: a repair saved with its date unchanged
    // has the key it already had and must not be refused because of itself.
    const std::string key =
        repairKey(QString::fromStdString(t.asString("DAT")).trimmed().toStdString(), t.asInt("SORSZ"));
    return keyFree(key, t.recNo());
}

// The record and every operation of its stored key, in one unit of work.
void postWithOperations(masterdata::RecordModifyForm& form, const std::function<void()>& postRecord) {
    dbase::Table& t = form.table();
    OperationEditor* editor = editorOf(form);
    // Has to be read before DATSORSZ is overwritten below: the operations still carry the key in
    // the file, and it is the only way to find them after the date has changed.
    const std::string oldKey = editor ? editor->storedKey() : t.asString("DATSORSZ");
    const std::string date = QString::fromStdString(t.asString("DAT")).trimmed().toStdString();
    const long long serial = t.asInt("SORSZ");
    const std::string key = repairKey(date, serial);
    const std::string place = QString::fromStdString(t.asString("HELYSZ")).trimmed().toStdString();
    ui::BusyCursor busy;
    {
        dbase::UnitOfWork work(*t.database());
        // Operations first, then the record's key, then the post that writes the record, and
        // commit() last. An error thrown by any of these steps skips the commit, so the operations
        // are not left under a key the record never got.
        rekeyOperations(operationsTable(), oldKey, {key, serial, date, place, true});
        t.setString("DATSORSZ", key);
        postRecord();
        work.commit();
    }
    ui::TableEvents::of(operationsTable()).refresh();
}

} // namespace

// Shows the message itself, so a caller only has to stop on false.
bool checkRepairDate(const QString& text) {
    if (repairDateAccepted(text)) return true;
    ui::services().message(QString::fromUtf8(kDateFormatMessage), kWarning);
    return false;
}

// False means that the key is taken or that the lookup failed; either way the user has been told
// and the caller must store nothing. A failed lookup counts as a refusal because a second record
// for the same device and day could otherwise slip in. `except` is the number of the record being
// changed, whose own key does not count.
bool keyFree(const std::string& key, std::uint32_t except) {
    const QString caption = QStringLiteral("Javítás / karbantartás keresés:");
    bool taken = false;
    try {
        taken = repairKeyTaken(repairsTable(), key, except);
    } catch (const dbase::Error&) {
        ui::services().message(QStringLiteral("Hiba történt !!!"), caption);
        return false;
    }
    if (!taken) return true;
    ui::services().message(
        QStringLiteral("Ennek a hardver eszköznek erre a napra már van rögzítve javítás / karbantartás "
                       "adatrekordja (ugyanarra a hardver eszközre egy napra csak egy javítás / karbantartás "
                       "tárolható) !!!"),
        caption);
    return false;
}

// The form is the parent and so owns the editor, which lives as long as the inputs it works on.
// The operation row, the grid and the outcome fields go on the other page, the flag boxes on the
// fields page and the device button in the top panel.
OperationEditor::OperationEditor(masterdata::RecordModifyForm& form, const masterdata::FormPages& pages)
    : QObject(&form), form_(form) {
    setObjectName(QStringLiteral("OperationEditor"));
    QVBoxLayout* page = pages.otherPage;
    auto* row = new QHBoxLayout;
    DBLookupComboBox1 = masterdata::lookupCombo(&form);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    Edit17 = new QLineEdit(&form);
    Edit17->setObjectName(QStringLiteral("Edit17"));
    Edit17->setMaxLength(20);
    ComboBox1 = masterdata::fixedItemsCombo(&form, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    DBLookupComboBox2 = masterdata::lookupCombo(&form);
    DBLookupComboBox2->setObjectName(QStringLiteral("DBLookupComboBox2"));
    SpeedButton1 =
        masterdata::hintSpeedButton(&form, QStringLiteral("SpeedButton1"),
                                    QStringLiteral("Tárol|Javítási / karbantartási művelet rögzítése !"));
    row->addLayout(
        labelled(&form, QStringLiteral("Elvégzett javítási / karbantartási művelet"), DBLookupComboBox1), 3);
    row->addLayout(labelled(&form, QStringLiteral("Egyéb  leírás a művelethez"), Edit17), 2);
    row->addLayout(labelled(&form, QStringLiteral("Műv. eredm."), ComboBox1), 1);
    row->addLayout(labelled(&form, QStringLiteral("Felhasznált hardver elem"), DBLookupComboBox2), 3);
    row->addWidget(SpeedButton1, 0, Qt::AlignBottom);
    page->addLayout(row);
    QObject::connect(SpeedButton1, &QToolButton::clicked, this,
                     ui::guarded(SpeedButton1, [this](bool) { SpeedButton1Click(); }));

    // The grid shows the shared operations table itself, so its current row is that table's
    // current record; Mdosts1Click and rls1Click rely on this and ask the table, not the grid.
    DBGrid2 =
        addGrid(&form, page, QStringLiteral("DBGrid2"), QString(), operationsTable(), operationColumns(),
                QStringLiteral("Használja a jobb egérgombot !|Törléshez és módosításhoz használja a jobb "
                               "egérgombot !"));
    PopupMenu1 = new QMenu(&form);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* change = PopupMenu1->addAction(QStringLiteral("Módosítás"));
    change->setObjectName(QStringLiteral("Mdosts1"));
    ui::setHint(change, QStringLiteral("Javítási művelet módosítása !"));
    QAction* remove = PopupMenu1->addAction(QStringLiteral("Törlés"));
    remove->setObjectName(QStringLiteral("rls1"));
    ui::setHint(remove, QStringLiteral("Javítási művelet törlése !"));
    QObject::connect(change, &QAction::triggered, this,
                     ui::guarded(DBGrid2, [this](bool) { Mdosts1Click(); }));
    QObject::connect(remove, &QAction::triggered, this, ui::guarded(DBGrid2, [this](bool) { rls1Click(); }));
    DBGrid2->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the position of the request in its viewport's coordinates, so it is
    // mapped from the viewport; mapping from the grid would shift the menu by the header and
    // frame.
    QObject::connect(DBGrid2, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& p) { PopupMenu1->popup(DBGrid2->viewport()->mapToGlobal(p)); });
    addOutcomeFields(&form, page, form.table(), false);
    addFlagBoxes(&form, pages.fieldsPage, form.table(), false);

    // "E" in the top panel.
    auto* move = masterdata::hintSpeedButton(
        &form, QStringLiteral("SpeedButton3"),
        QStringLiteral(
            "Hardver eszköz|Másik hardver eszköz választása a javítási / karbantartási művelethez !"));
    move->setText(QStringLiteral("E"));
    pages.top->addWidget(move);
    QObject::connect(move, &QToolButton::clicked, this,
                     ui::guarded(move, [this](bool) { SpeedButton3Click(); }));
    // Cancelling the repair also gives up an operation that is half edited.
    QObject::connect(form.navigator(), &ui::NavigatorBar::actionDone, this,
                     [this](ui::NavigatorBar::Button b) {
                         if (b == ui::NavigatorBar::Cancel) cancelled();
                     });
}

// The key as stored, empty without a current record. Suppose a repair stored for 2024.05.17 has
// its date changed to 2024.05.18 but is not saved yet: this still returns the key of the 17th, the
// one its operations carry. postWithOperations searches by it, SpeedButton1Click gives it to the
// operation it stores, and recomputeCondition collects the results under it.
std::string OperationEditor::storedKey() const {
    dbase::Table& t = form_.table();
    if (!t.active() || t.recNo() == 0) return {};
    // A cursor of our own reads the record as it is in the file, not the edit buffer.
    std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(t);
    own->setFiltered(false);
    if (!own->gotoRecNo(t.recNo())) return t.asString("DATSORSZ");
    return own->asString("DATSORSZ");
}

// Fills both lookup lists again, so entries added to their tables since the last time can be
// chosen, and empties the inputs. It leaves editMode_ and the grid alone; callers that end an edit
// reset those themselves.
void OperationEditor::clear() {
    masterdata::fillLookupList(DBLookupComboBox1,
                               masterdata::dataModuleTable(masterdata::table::tbl_T_Jav_muv), "MUVELET");
    masterdata::fillLookupList(DBLookupComboBox2,
                               masterdata::dataModuleTable(masterdata::table::tbl_Hardver_elem), "MEGNEV");
    for (QComboBox* c : {DBLookupComboBox1, ComboBox1, DBLookupComboBox2}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    Edit17->clear();
    // Without a loaded element the next operation is compared with nothing left over from the last
    // one.
    loadedElement_.clear();
}

// The result is always false; the handlers return void and cast it away, which lets them show the
// message and leave in one statement.
bool OperationEditor::refuse(const char* message) const {
    ui::services().message(QString::fromUtf8(message), kWarning);
    return false;
}

void OperationEditor::SpeedButton1Click() {
    dbase::Table& t = form_.table();
    ui::TableEvents& events = ui::TableEvents::of(t);
    // Moves what is typed in the bound inputs into the record's buffer, so that DAT and HELYSZ
    // read below are the values on screen.
    if (events.editing()) events.updateRecord();
    const QString serial = inputText(form_, "DBEdit1");
    const QString operation = DBLookupComboBox1->currentText().trimmed();
    const QString result = ComboBox1->currentText().trimmed();
    const QString element = DBLookupComboBox2->currentText().trimmed();
    const QString date = QString::fromStdString(t.asString("DAT")).trimmed();
    const QString place = QString::fromStdString(t.asString("HELYSZ")).trimmed();
    if (serial.isEmpty()) return (void)refuse("Nincs megadva hardver eszköz !!!");
    if (!checkRepairDate(date)) return;
    if (place.isEmpty()) return (void)refuse("A helyszín nincs megadva !!!");
    if (operation.isEmpty())
        return (void)refuse("Az elvégzett javítási / karbantartási művelet megadása kötelező !!!");
    // The result may be left empty, but if given it must be one digit: "7" passes, "12" does not.
    if (!result.isEmpty() && !oneDigit(result))
        return (void)refuse("A művelet eredménye csak numerikus adatot tartalmazhat (0 - 9) !!!");

    // An operation stored again with the element it had has had its issue offered already.
    const bool sameElement = editMode_ && element.compare(loadedElement_, Qt::CaseInsensitive) == 0;
    // The answer is not used: after a No, a missing element or a failed lookup the operation is
    // stored all the same.
    if (!element.isEmpty() && !sameElement) offerIssue(ui::FormHost::current(), element, serial, date);

    dbase::Table& ops = operationsTable();
    // Writing through a separate cursor leaves the grid's table on its row, and that row's number
    // is what tells which operation is being edited. The master link is cut so that the cursor is
    // not bound to the current repair.
    std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(ops);
    own->setMasterSource(nullptr);
    own->setIndexName("");
    if (editMode_) {
        // If the operation can no longer be reached by its number, nothing is written and the
        // inputs keep their text.
        if (!own->gotoRecNo(ops.recNo())) return;
        own->edit();
    } else {
        own->insert();
    }
    own->setInt("SORSZ", serial.toLongLong());
    own->setString("DAT", date.toStdString());
    // The key in the file, not one made from the date above: the repair may still have an unsaved
    // date, and the operation must stay with its record until postWithOperations gives both the
    // new key.
    own->setString("DATSORSZ", storedKey());
    own->setString("HELYSZ", place.toStdString());
    own->setString("MUVELET", operation.toStdString());
    own->setString("EGYEB", Edit17->text().trimmed().toStdString());
    if (!result.isEmpty()) own->setInt("EREDM", result.toInt());
    own->setString("FHELEM", element.toStdString());
    own->post();
    ui::TableEvents::of(ops).refresh();

    const bool wasEditing = editMode_;
    clear();
    if (wasEditing) {
        DBGrid2->setEnabled(true);
        editMode_ = false;
    }
    // Comes after the post, because the results are read back from the table and the operation
    // just stored has to count.
    recomputeCondition();
}

void OperationEditor::Mdosts1Click() {
    dbase::Table& ops = operationsTable();
    if (!ops.active() || ops.recordCount() == 0 || ops.recNo() == 0)
        return (void)refuse("Nincs mit módosítani !!!");
    // With the grid disabled the user can neither pick another row nor open its menu, so the row
    // that SpeedButton1Click will overwrite stays the one loaded here.
    DBGrid2->setEnabled(false);
    editMode_ = true;
    ui::TableEvents& events = ui::TableEvents::of(form_.table());
    // The repair goes into edit too, so that "Módosít" finds something to store after a change
    // made only to an operation.
    if (!events.editing()) events.edit();
    showInLookup(DBLookupComboBox1, QString::fromStdString(ops.asString("MUVELET")));
    Edit17->setText(QString::fromStdString(ops.asString("EGYEB")));
    ComboBox1->setEditText(QString::number(ops.asInt("EREDM"))); // an empty result shows as 0
    // Kept for SpeedButton1Click, which offers an issue only if the element differs from this one,
    // letter case aside.
    loadedElement_ = QString::fromStdString(ops.asString("FHELEM"));
    showInLookup(DBLookupComboBox2, loadedElement_);
}

void OperationEditor::rls1Click() {
    dbase::Table& ops = operationsTable();
    if (!ops.active() || ops.recordCount() == 0 || ops.recNo() == 0)
        return (void)refuse("Nincs mit törölni !!!");
    ui::TableEvents::of(ops).remove();
    // Read again after the removal, so that the result of a deleted operation no longer counts.
    recomputeCondition();
}

// Collects the results of the repair's operations and puts the condition that proposedCondition
// derives from them into ALLJU. Only the record's buffer changes here; the value is stored when
// the user saves the repair and goes when the edit is cancelled.
void OperationEditor::recomputeCondition() {
    dbase::Table& t = form_.table();
    std::vector<std::optional<int>> results;
    std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(operationsTable());
    own->setMasterSource(nullptr);
    own->setFiltered(false);
    // findKey needs this index, and its order puts operations with equal keys next to each other,
    // so the loop can stop at the first different key. Results 3, blank and 5 are collected as 3,
    // nullopt and 5: a blank is passed on as missing, not as 0.
    own->setIndexName("DATSORSZ");
    const std::string key = storedKey();
    if (own->findKey(key))
        for (; !own->eof() && own->asString("DATSORSZ") == key; own->next())
            results.push_back(own->isBlank("EREDM") ? std::nullopt
                                                    : std::optional<int>(int(own->asInt("EREDM"))));
    const std::optional<int> proposed = proposedCondition(results);
    // No proposal leaves the condition as it is and does not put the record into edit.
    if (!proposed) return;
    ui::TableEvents& events = ui::TableEvents::of(t);
    if (!events.editing()) events.edit();
    t.setInt("ALLJU", *proposed);
    events.refresh();
}

void OperationEditor::SpeedButton3Click() {
    // A move gives the operations a new key and device serial, so an operation still open in the
    // input row has to be stored or dropped first.
    if (editMode_) return (void)refuse(kOperationBeingEdited);
    dbase::Table& devices = masterdata::dataModuleTable(masterdata::table::tbl_Hardver);
    if (!devices.active() || devices.recordCount() == 0)
        return (void)refuse("Üres a hardver eszköz adattábla !!!");
    // The move itself is the dialog's work; it reads date and place from this form's DBEdit9 and
    // DBEdit10, even if they are not saved.
    if (ui::FormHost* host = ui::FormHost::current()) host->show(QString::fromLatin1(form_name::DeviceMove));
}

// Drops the values in the input row and frees the grid. Operations already stored with
// SpeedButton1 are kept, since each was posted at once and not held back for "Módosít".
void OperationEditor::cancelled() {
    clear();
    DBGrid2->setEnabled(true);
    editMode_ = false;
    ui::TableEvents::of(operationsTable()).refresh();
}

masterdata::RecordModifyFormDef modifyMember() {
    using masterdata::ModifyInput;
    masterdata::RecordModifyFormDef d;
    d.formName = QString::fromLatin1(form_name::RepairModify);
    d.caption = QStringLiteral("Javítás és Karbantartás adatok módosítása:");
    d.table = "tbl_Jav_karb";
    d.variant = masterdata::ModifyVariant::ModifyButton;
    // The names are used as lookup keys elsewhere: DBEdit1 by the checks in this file, DBEdit9 and
    // DBEdit10 by the device move dialog, DBEdit9 and DBEdit11 by the field messages. The first
    // eight inputs are the record's copy of the device data and read-only, because they change
    // only when the repair moves to another device.
    const struct {
        const char* name;
        const char* label;
        const char* field;
        bool readOnly;
        ModifyInput::Kind kind;
        int places = 0; // a whole number, as on the add form
    } inputs[] = {
        {"DBEdit1", "Sorszám", "SORSZ", true, ModifyInput::Kind::Edit},
        {"DBEdit2", "Megnevezés", "MEGNEV", true, ModifyInput::Kind::Edit},
        {"DBEdit3", "Eszköz típus", "ESZKTIP", true, ModifyInput::Kind::Edit},
        {"DBEdit4", "Gyártó", "GYARTO", true, ModifyInput::Kind::Edit},
        {"DBEdit5", "Gyártás éve", "GYARTEV", true, ModifyInput::Kind::Edit},
        {"DBEdit6", "Gyári szám", "GYARISZ", true, ModifyInput::Kind::Edit},
        {"DBEdit7", "Felhasználás helye - Egység", "FHE", true, ModifyInput::Kind::Edit},
        {"DBEdit8", "Felhasználás helye - Iroda", "FHI", true, ModifyInput::Kind::Edit},
        {"DBEdit9", "Dátum", "DAT", false, ModifyInput::Kind::Edit},
        {"DBEdit10", "Helyszín", "HELYSZ", false, ModifyInput::Kind::Edit},
        {"DBEdit11", "Felhasznált munkaóra", "FMUNKO", false, ModifyInput::Kind::Edit, 3},
        {"DBEdit12", "Egyéb - A", "EA", false, ModifyInput::Kind::Edit},
        {"DBEdit13", "Egyéb - B", "EB", false, ModifyInput::Kind::Edit},
        {"DBEdit14", "Egyéb - C", "EC", false, ModifyInput::Kind::Edit},
        {"DBMemo1", "Hiba jelenség / Hardver eszköz javítás előtti általános állapota", "HIBAJ", false,
         ModifyInput::Kind::Memo},
    };
    for (const auto& in : inputs) {
        ModifyInput m;
        m.name = QString::fromLatin1(in.name);
        m.label = QString::fromUtf8(in.label);
        m.field = in.field;
        m.kind = in.kind;
        m.readOnly = in.readOnly;
        m.places = in.places;
        // Compared as std::string, since comparing two const char* would compare addresses and not
        // text.
        m.required = std::string(in.field) == "DAT" || std::string(in.field) == "HELYSZ";
        d.inputs.push_back(m);
    }
    using B = ui::NavigatorBar::Button;
    // The navigator has no button for posting, so saving goes through "Módosít" and with it
    // through the checks and postWithOperations.
    d.navigatorButtons = {B::First, B::Prior, B::Next, B::Last, B::Cancel};
    d.navigatorHints = {{B::First, QStringLiteral("Első rekord|Első rekord !")},
                        {B::Prior, QStringLiteral("Előző rekord|Előző rekord !")},
                        {B::Next, QStringLiteral("Következő rekord|Következő rekord !")},
                        {B::Last, QStringLiteral("Utolsó rekord|Utolsó rekord !")},
                        {B::Cancel, QStringLiteral("Elvet|Elvet !")}};
    d.buttons = {
        {QStringLiteral("SpeedButton2"), QStringLiteral("M"),
         QStringLiteral("Javítási / karbantartási művelet|Javítási / karbantartási műveletek felvétele, "
                        "módosítása és törlése !"),
         QString::fromLatin1(masterdata::form::RepairOperations), QString()}};
    d.notEditingMessage =
        QStringLiteral("Az adatrekord nem áll szerkesztés alatt (nincs mit módosítani) !!!");
    d.savedMessage = QStringLiteral("Az adatok módosítása megtörtént !!!");
    d.savedCaption = QStringLiteral("Eljárás:");
    d.modifyHint = QStringLiteral("Elvégzett módosítások rögzítése !");
    d.beforeChecks = beforeModify;
    d.post = postWithOperations;
    d.fieldsTab = generalTab();
    d.otherTab = QStringLiteral("Elvégzett javítási és karbantartási műveletek");
    d.extend = [](masterdata::RecordModifyForm& form, const masterdata::FormPages& pages) {
        // Not a leak: the constructor hands the form to QObject as parent, and the form deletes
        // the editor.
        new OperationEditor(form, pages);
    };
    d.shown = [](masterdata::RecordModifyForm& form) {
        dbase::Table& t = form.table();
        // Starts each showing on the first repair; clear() then fills the lookup lists and empties
        // the operation inputs.
        if (t.active()) t.first(); // the operations follow their record
        if (OperationEditor* editor = editorOf(form)) editor->clear();
    };
    return d;
}

void createRecordForms(ui::FormHost& host) {
    host.createLater<RepairAddForm>(QString::fromLatin1(form_name::RepairAdd), &host);
    const masterdata::RecordModifyFormDef modify = modifyMember();
    // Registered under the definition's own formName, the same constant with which the device move
    // dialog looks the form up.
    host.createLater<masterdata::RecordModifyForm>(modify.formName, modify);
    host.createLater<DeviceMoveDialog>(QString::fromLatin1(form_name::DeviceMove));
}

} // namespace repairs
