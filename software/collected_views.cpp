/*
 * Two dialogs that gather their rows only when the user asks, one grouping the software register
 * by manufacturer, the other by hardware device. Showing a form saves the state of the tables it
 * will change, lifts filters and empties its scratch tables. The collect button then fills the
 * scratch tables through separate cursors and links tables as master and detail, so the software
 * grid follows the row selected in the upper grid. Printing and double clicks work from that
 * selection. Closing, or destroying a form still shown, empties the scratch tables and puts the
 * saved state back, so the guards must be taken before any table is touched.
 */
#include "software/collected_views.h"

#include "software/form_names.h"
#include "software/view_fields.h"

#include "masterdata/form_parts.h"
#include "masterdata/grid_browse_form.h"
#include "masterdata/reports.h"
#include "masterdata/tables.h"

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/filter.h"
#include "dbase/query.h"
#include "dbase/record.h"
#include "dbase/table.h"
#include "ui/busy_cursor.h"
#include "ui/db_grid.h"
#include "ui/default_buttons.h"
#include "ui/enter_to_next.h"
#include "ui/error_handler.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/report/report.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace software {

namespace {

const QString kAttention = QStringLiteral("Figyelem:");
// Shown both after a collection that found no rows and when printing is asked for while the
// collected table is empty.
const QString kNoManufacturers =
    QStringLiteral("Nincsenek szoftver gyártók, melyek törzsadatai fel lennének véve !!!");
const QString kNoDevices =
    QStringLiteral("Nincsenek hardver eszközök, melyekhez szoftverek lettek társítva !!!");

// Scratch rows written per unit of work.
constexpr int kRowsPerUnit = 5000;

// Repaints a count label at most every 100 ms while a collection runs.
class LabelTicker {
public:
    explicit LabelTicker(QLabel* label) : label_(label) { clock_.start(); }
    // repaint() draws at once; setText() alone would only schedule painting, which waits for the
    // event loop that a running collection does not return to. The clock starts in the
    // constructor, so counts in the first 100 ms are skipped unless `now` is set.
    void show(long long count, bool now = false) {
        if (!now && clock_.elapsed() < 100) return;
        label_->setText(QString::number(count));
        label_->repaint();
        clock_.restart();
    }

private:
    QLabel* label_;
    QElapsedTimer clock_;
};

// Appends rows through a cursor of its own, a unit of work per kRowsPerUnit rows.
class ScratchWriter {
public:
    // Master, filter and index are dropped on the separate cursor only, so the table the grids
    // show keeps its own settings.
    explicit ScratchWriter(dbase::Table& scratch) : cursor_(dbase::Table::cursorOf(scratch)) {
        cursor_->setMasterSource(nullptr);
        cursor_->setFiltered(false);
        // In record order no tag is read between appends, so the engine places the new keys in one
        // merge when a tag is next read instead of one by one.
        cursor_->setIndexName(std::string());
    }
    // Opens a unit of work only when a row is really coming, so a collection without rows opens
    // none. The caller fills the returned record and must call post() before the next begin().
    dbase::Table& begin() {
        if (!work_) work_.emplace(*cursor_->database());
        cursor_->append();
        return *cursor_;
    }
    void post() {
        cursor_->post();
        // Row 5000 closes the first unit, and begin() opens the second for row 5001.
        if (++rows_ % kRowsPerUnit == 0) {
            work_->commit();
            work_.reset();
        }
    }
    // Commits the last, partly filled unit. With 12000 rows, post() commits after 5000 and 10000,
    // and the remaining 2000 are committed here. After exactly 5000 rows no unit is open and
    // nothing is left to do.
    void finish() {
        if (work_) work_->commit();
        work_.reset();
    }
    long long rows() const { return rows_; }

private:
    std::unique_ptr<dbase::Table> cursor_;
    // Declared after the cursor so that it is destroyed before it: the unit was made from the
    // cursor's database.
    std::optional<dbase::UnitOfWork> work_;
    long long rows_ = 0;
};

// The fields a copy takes: those `to` has that `from` has too, found once per collection rather than
// looked up by name for every record.
struct CopiedField {
    std::string name;
    int to;                      // index in the schema of `to`
    int fromIndex;               // index in the schema of `from`
    const dbase::FieldDef* from; // in the schema of `from`
    char kind;                   // 'M' memo, 'N' number, 'L' logical, 'C' text or date
};

// Walks the target's fields and keeps those whose name the source also has. The result holds
// pointers into the source's schema, so the source table must outlive the list.
std::vector<CopiedField> copiedFields(const dbase::Table& from, const dbase::Table& to) {
    std::vector<CopiedField> out;
    const auto& fields = to.schema().fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const dbase::FieldDef& f = fields[i];
        const int at = from.fieldIndex(f.name);
        if (at < 0) continue;
        // The kind comes from the target field and decides how copyRecord reads the source.
        // Anything that is not memo, numeric or logical is handled as text, dates included.
        const char kind = f.isMemo() ? 'M' : f.isNumeric() ? 'N' : f.type == 'L' ? 'L' : 'C';
        out.push_back({f.name, int(i), at, &from.schema().fields[std::size_t(at)], kind});
    }
    return out;
}

// Copies `fields` from the current record of `from` into the new record `to` (NTMP and fields `from`
// lacks are left alone). Numbers are copied as whole numbers, so a blank one becomes 0; blank texts,
// memos and logicals stay blank. Where both tables give a field the same layout its bytes are copied
// as they stand; otherwise the value is read from the record's bytes as the cursor would give it.
void copyRecord(const dbase::Table& from, dbase::Table& to, const std::vector<CopiedField>& fields) {
    const char* record = from.currentRecord();
    // Without a current record the new row is left as the append made it.
    if (!record) return;
    for (const CopiedField& f : fields) {
        switch (f.kind) {
        case 'M': {
            const std::string m = from.memo(f.name);
            if (!m.empty()) to.setMemo(f.name, m);
            break;
        }
        case 'N': {
            // Bytes are copied only for a readable whole number from a field without decimals, so
            // a blank never passes through as a blank. A value of 12 is copied as bytes, or set as
            // 12 if the layouts differ; an empty field is set to 0; text that is present but gives
            // no whole number goes through asInt().
            const std::optional<std::int64_t> whole = dbase::rec::wholeNumber(record, *f.from);
            if (whole && f.from->decimals == 0 && to.copyFieldBytes(f.to, from, f.fromIndex)) break;
            const bool blank = !whole && dbase::rec::text(record, *f.from).empty();
            to.setInt(f.name, whole ? *whole : blank ? 0 : from.asInt(f.name));
            break;
        }
        case 'L':
            if (to.copyFieldBytes(f.to, from, f.fromIndex)) break;
            // A blank logical is skipped, since setting it from asBool() would turn "not filled
            // in" into a definite value.
            if (!from.isBlank(f.name)) to.setBool(f.name, from.asBool(f.name));
            break;
        default: {
            if (to.copyFieldBytes(f.to, from, f.fromIndex)) break;
            const std::string text = dbase::rec::fieldText(record, *f.from);
            if (!text.empty()) to.setString(f.name, text);
        }
        }
    }
}

// Empties a scratch table; whoever shows it reads it again.
void emptyScratch(dbase::Table& t) {
    if (!t.active()) return;
    // A record still being edited or appended is cancelled first, so no pending change is left
    // when the rows go.
    if (t.state() != dbase::State::Browse) t.cancel();
    t.emptyTable();
    ui::TableEvents::of(t).refresh();
}

// Detaches a table from its master. Index and filter are untouched; a closed table is skipped.
void cutLink(dbase::Table& t) {
    if (!t.active()) return;
    t.setMasterSource(nullptr);
    t.setMasterFields(std::string());
}

// Runs `change` with the views of `t` (grids, bound fields, labels) deaf, then has them read the table
// once. Relinking or putting a table back sets its index, master fields and master one by one, and
// every step would otherwise have each grid on the table read all of its records again.
void quietly(dbase::Table& t, const std::function<void()>& change) {
    ui::TableEvents& events = ui::TableEvents::of(t);
    try {
        // The blocker lives only inside the try block. It is gone before either refresh below
        // runs, which matters because a refresh sent while signals are blocked would reach no
        // view.
        const QSignalBlocker deaf(&events);
        change();
    } catch (...) {
        // The change may have been half made when it failed, and the views heard nothing of it, so
        // they read the table again before the error goes on.
        events.refresh();
        throw;
    }
    events.refresh();
}

// Makes `detail` follow `master` on `fields`, with `index` as its key.
void linkTo(dbase::Table& detail, const std::string& index, dbase::Table& master, const std::string& fields) {
    // The old link is cut first and the new master set last, so the table never follows a master
    // on an index or fields that belong to another link.
    quietly(detail, [&] {
        cutLink(detail);
        detail.setIndexName(index);
        detail.setMasterFields(fields);
        detail.setMasterSource(&master);
    });
}

// A guard that tells the views of its table when it puts something back.
void keep(std::optional<dbase::TableStateGuard>& slot, dbase::Table& t, dbase::Keep what) {
    slot.reset();
    // The callback refers to the table itself, so the table has to outlive the guard in the slot.
    slot.emplace(t, what, [&t] { ui::TableEvents::of(t).refresh(); });
}

// Runs every step, also after one has failed; the first error is raised at the end.
void runAll(std::initializer_list<std::function<void()>> steps) {
    // Used when closing a form: one table that cannot be put back must not keep the others from
    // being restored. Errors after the first are dropped.
    std::exception_ptr first;
    for (const auto& step : steps) {
        try {
            step();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

void restore(std::optional<dbase::TableStateGuard>& slot) {
    if (!slot) return;
    // Empties the slot on the way out even if restore() throws, so a saved state is applied at
    // most once and a second call finds an empty slot and returns.
    struct Reset {
        std::optional<dbase::TableStateGuard>& s;
        ~Reset() { s.reset(); }
    } reset{slot};
    slot->restore();
}

// Puts back what the guard of `t` kept, first cutting the link this form gave it when `linked`; the
// views read the table once.
void putBack(dbase::Table& t, std::optional<dbase::TableStateGuard>& slot, bool linked = true) {
    // The link goes before the saved state comes back, so restoring does not run while the table
    // still follows this form's master. With an empty slot the link is still cut.
    quietly(t, [&] {
        if (linked) cutLink(t);
        restore(slot);
    });
}

QLabel* countLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(QStringLiteral("0"), parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QToolButton* letterButton(QWidget* parent, const char* name, const char* letter, const char* hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(letter));
    // Clicking the button leaves the keyboard focus where it was, for instance in a grid.
    b->setFocusPolicy(Qt::NoFocus);
    ui::setHint(b, QString::fromUtf8(hint));
    return b;
}

QPushButton* pushButton(QWidget* parent, const char* name, const char* caption, const char* hint) {
    // Captions and hints carry accented Hungarian letters and are read as UTF-8; object names are
    // plain ASCII, for which Latin-1 is enough.
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // them.
    b->setAutoDefault(false);
    ui::setHint(b, QString::fromUtf8(hint));
    return b;
}

// Shows a browse form of the host with its filter button off meanwhile: it works on a detail set.
void showWithoutFilter(ui::FormHost& host, const char* name) {
    QDialog* form = host.form(QString::fromLatin1(name));
    if (!form) return;
    auto* filter = form->findChild<QToolButton*>(QStringLiteral("SpeedButton2"));
    if (filter) filter->setEnabled(false);
    // The destructor turns the button on again when show() returns and also when it throws. A form
    // without such a button gives a null pointer, which both places check.
    struct Enable {
        QToolButton* b;
        ~Enable() {
            if (b) b->setEnabled(true);
        }
    } enable{filter};
    host.show(*form);
}

const QString kGridHint = QStringLiteral(
    "Jobb klikk: Oszlopok elrejtése és felfedése|Jobb klikk: Oszlopok elrejtése és felfedése !");

// Columns of the manufacturer grid in display order, with separators that group the entries of its
// popup menu. A third argument gives the menu its own text: GYART is titled "Gyártó" in the grid
// but "SW Gyártó" in the menu.
std::vector<masterdata::GridItem> makerItems() {
    using masterdata::gridColumn;
    using masterdata::popupSeparator;
    auto col = [](const char* field, const char* title, const char* popup = nullptr) {
        return gridColumn(field, QString::fromUtf8(title), popup ? QString::fromUtf8(popup) : QString());
    };
    return {col("GYART", "Gyártó", "SW Gyártó"),
            col("HWSW", "HW/SW gyártó"),
            popupSeparator(),
            col("ORSZ", "Ország"),
            col("KCIM", "Külföldi cím"),
            popupSeparator(),
            col("IRSZAM", "Ir. szám"),
            col("TELEP", "Település"),
            col("UTCA", "Utca"),
            col("HAZSZ", "Ház szám"),
            popupSeparator(),
            col("TEL", "Telefon"),
            col("FAX", "Fax"),
            col("EMAIL", "E-mail"),
            col("WWW", "Internet cím"),
            col("UINT", "Ügyintéző"),
            popupSeparator(),
            col("EA", "Egyéb - A", "Egyéb -A"),
            col("EB", "Egyéb - B", "Egyéb -B"),
            col("EC", "Egyéb - C", "Egyéb -C")};
}

// A captioned count ("Tárolt szoftverek száma" over Label4) for a top or middle row.
void addCount(QBoxLayout* row, QWidget* parent, const char* caption, QLabel* count) {
    auto* box = new QVBoxLayout;
    box->addWidget(new QLabel(QString::fromUtf8(caption), parent));
    box->addWidget(count);
    row->addLayout(box);
}

// A double click anywhere on a grid's rows runs the handler (also where a press has just moved the
// table and the grid has read its rows again).
class DoubleClick : public QObject {
public:
    // The filter sits on the viewport because that is the widget of a scroll area that receives
    // mouse events. The grid is the parent, so the filter object is deleted with it.
    DoubleClick(ui::DbGrid* grid, std::function<void()> handler)
        : QObject(grid), grid_(grid), handler_(std::move(handler)) {
        grid->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick && watched == grid_->viewport())
            ui::guard(grid_, handler_);
        // The base version returns false, so the grid still gets the double click after the
        // handler has run.
        return QObject::eventFilter(watched, event);
    }

private:
    ui::DbGrid* grid_;
    std::function<void()> handler_;
};

void connectDoubleClick(ui::DbGrid* grid, QObject*, std::function<void()> handler) {
    new DoubleClick(grid, std::move(handler));
}

} // namespace

// --- Both views ---------------------------------------------------------------------------------

CollectedView::CollectedView(ui::FormHost& host, const char* formName, const QString& title,
                             dbase::Table& collection, QString nothing, const char* report, QWidget* parent)
    : QDialog(parent), host_(host), software_(masterdata::dataModuleTable(masterdata::table::tbl_Szoftver)),
      collection_(collection), nothing_(std::move(nothing)), report_(report) {
    setProperty("formClass", QStringLiteral("T") + QString::fromLatin1(formName));
    setWindowTitle(title);
}

CollectedView::~CollectedView() = default;

// Called from the destructors of the derived forms, not from the base one: by then the derived
// part with its guards would be gone and its FormClose() out of reach. Errors are swallowed
// because an exception must not leave a destructor. Clearing the flag first keeps the closing work
// from running twice.
void CollectedView::closeIfShown() {
    if (shown_) {
        shown_ = false;
        try {
            FormClose();
        } catch (...) {
        }
    }
}

void CollectedView::addTopPanel(QVBoxLayout* root, const char* counted, const char* letter, const char* hint1,
                                const char* hint2) {
    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("Panel1"));
    top->setFrameShape(QFrame::StyledPanel);
    auto* topRow = new QHBoxLayout(top);
    Label2 = countLabel(top, "Label2");
    Label4 = countLabel(top, "Label4");
    addCount(topRow, top, counted, Label2);
    addCount(topRow, top, "Tárolt szoftverek száma", Label4);
    BitBtn2 = pushButton(top, "BitBtn2", "Adatgyűjtés", "Adatok összegyűjtése !");
    SpeedButton1 = letterButton(top, "SpeedButton1", letter, hint1);
    SpeedButton2 = letterButton(top, "SpeedButton2", "L", hint2);
    BitBtn1 = pushButton(top, "BitBtn1", "Befejezés", "Befejezés !");
    topRow->addWidget(BitBtn2);
    topRow->addWidget(SpeedButton1);
    topRow->addWidget(SpeedButton2);
    topRow->addStretch();
    topRow->addWidget(BitBtn1);
    root->addWidget(top);
}

QLabel* CollectedView::addCountRow(QVBoxLayout* root, const QString& caption, const char* name) {
    QLabel* count = countLabel(this, name);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, this));
    row->addWidget(count);
    row->addStretch();
    root->addLayout(row);
    return count;
}

// The table differs by form: by manufacturer the grid reads the register itself, by device it
// reads scratch copies. The stretch of 2 gives it twice the share of extra height that the upper
// part gets.
void CollectedView::addSoftwareGrid(QVBoxLayout* root, const QString& caption, dbase::Table& table) {
    Label6 = addCountRow(root, caption, "Label6");
    const masterdata::BrowseGrid software = masterdata::addBrowseGrid(
        this, table, gridItems(), QStringLiteral("DBGrid1"), QStringLiteral("PopupMenu1"), kGridHint, false);
    DBGrid1 = software.grid;
    root->addWidget(DBGrid1, 2);
}

// Must come after the top panel and both grids exist, because it uses their pointers directly;
// both build() methods therefore call it near the end.
void CollectedView::connectHandlers() {
    connect(BitBtn2, &QPushButton::clicked, this, ui::guarded(BitBtn2, [this](bool) { BitBtn2Click(); }));
    connect(SpeedButton1, &QToolButton::clicked, this,
            ui::guarded(SpeedButton1, [this](bool) { SpeedButton1Click(); }));
    connect(SpeedButton2, &QToolButton::clicked, this,
            ui::guarded(SpeedButton2, [this](bool) { SpeedButton2Click(); }));
    // close() on a visible dialog goes through reject() to done(), where the tables are put back.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { close(); });
    connectDoubleClick(DBGrid1, this, [this] { DBGrid1DblClick(); });
    connectDoubleClick(DBGrid2, this, [this] { DBGrid2DblClick(); });
}

void CollectedView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window
    // returns. Running FormShow() for those would throw away the collected rows.
    if (!event->spontaneous()) ui::guard(this, [this] { FormShow(); });
}

void CollectedView::BitBtn2Click() {
    // Only FormShow() switches the button on again, so there is at most one collection per
    // showing.
    BitBtn2->setEnabled(false);
    {
        // The inner block ends the busy cursor before the message below can wait for the user.
        ui::BusyCursor busy;
        collect();
    }
    if (collection_.isEmpty()) ui::services().message(nothing_, kAttention);
}

// Guards the print buttons. FormShow() empties the collection, so this also catches a press before
// anything was collected. When it returns true the user has already been told and the caller just
// leaves.
bool CollectedView::nothingCollected() {
    if (collection_.active() && !collection_.isEmpty()) return false;
    ui::services().message(nothing_, kAttention);
    return true;
}

void CollectedView::SpeedButton2Click() {
    if (nothingCollected()) return;
    masterdata::showReport(report_);
}

// Prints the same report as the full list, but narrowed to one master row and under another title.
void CollectedView::printSelected(const char* table, const std::string& filter, bool exactCase,
                                  const QString& title) {
    masterdata::showReport(report_, [&](ui::report::Report& report, const ui::report::TableResolver& own) {
        // The filter is set on the table the resolver gives for this name, not on the form's own
        // member.
        dbase::Table* printed = own(table);
        // Set before the filter. Manufacturer names that differ only in case are separate rows, so
        // their comparison has to be exact; the device filter compares a number and does not need
        // it.
        if (exactCase) printed->setFilterCaseInsensitive(false);
        printed->setFilter(filter);
        printed->setFiltered(true);
        report.setTitle(title);
    });
}

// The button, Escape and the window's close box all end here. The flag is cleared first, so the
// destructor does not repeat FormClose(), and the tables are put back before the dialog finishes.
void CollectedView::done(int result) {
    if (shown_) {
        shown_ = false;
        ui::guard(this, [this] { FormClose(); });
    }
    QDialog::done(result);
}

// --- Software by manufacturer -------------------------------------------------------------------

SoftwareByManufacturerForm::SoftwareByManufacturerForm(ui::FormHost& host, QWidget* parent)
    : CollectedView(host, form_name::SoftwareByManufacturer,
                    QStringLiteral("Szoftver adatok áttekintése gyártónként:"),
                    masterdata::dataModuleTable(masterdata::table::tbl_T_Gyarto_tmp), kNoManufacturers,
                    "TQuickReport128", parent),
      makers_(masterdata::dataModuleTable(masterdata::table::tbl_T_Gyarto)),
      scratch_(masterdata::dataModuleTable(masterdata::table::tbl_T_Gyarto_tmp)) {
    // Runs here and not in the base constructor because it needs the table references set just
    // above. The base's collection and the scratch table here are the same table, so the base's
    // checks for emptiness see what collect() writes.
    build();
}

SoftwareByManufacturerForm::~SoftwareByManufacturerForm() {
    closeIfShown();
}

void SoftwareByManufacturerForm::build() {
    auto* root = new QVBoxLayout(this);
    addTopPanel(root, "Szoftver adatokban tárolt gyártók száma", "G",
                "Nyomtatás|Gyártóhoz tartozó szoftver adatok nyomtatása !",
                "Nyomtatás|Szoftver adatok listája gyártónként !");
    Label8 =
        addCountRow(root, QStringLiteral("Szoftver gyártók, melyek törzsadatai fel vannak véve:"), "Label8");
    const masterdata::BrowseGrid makers =
        masterdata::addBrowseGrid(this, scratch_, makerItems(), QStringLiteral("DBGrid2"),
                                  QStringLiteral("PopupMenu2"), kGridHint, false);
    DBGrid2 = makers.grid;
    root->addWidget(DBGrid2, 1);
    addSoftwareGrid(root, QStringLiteral("Gyártóhoz tartozó szoftverek:"), software_);
    connectHandlers();
    ui::noDefaultButtons(this);
    resize(1000, 640);
}

void SoftwareByManufacturerForm::FormShow() {
    // Counts under the filters the user set, then the whole register.
    masterdata::showRecordCount(Label4, software_);
    for (QLabel* l : {Label2, Label8, Label6})
        l->setText(QStringLiteral("0"));
    // Set before the first table is changed, so that closing still cleans up if a later step here
    // fails.
    shown_ = true;
    // The guards are taken while the user's filters are still on, so closing brings those back.
    // The software table keeps everything because it will be relinked, reindexed and moved; the
    // manufacturers are only read.
    keep(keepMakers_, makers_, dbase::Keep::Filter | dbase::Keep::Index | dbase::Keep::Position);
    keep(keepSoftware_, software_, dbase::Keep::All);
    makers_.setFiltered(false);
    software_.setFiltered(false);
    // Rows a crash left behind never show.
    emptyScratch(scratch_);
    // Shown with their titles over no rows, disabled, until "Adatgyűjtés" collects the manufacturers:
    // the software grid would show the whole register before it follows a manufacturer.
    for (ui::DbGrid* g : {DBGrid1, DBGrid2}) {
        g->unbind();
        g->setEnabled(false);
    }
    BitBtn2->setEnabled(true);
}

// Takes the distinct names from the register, copies the matching manufacturer records to the
// scratch table, then links the register to that table. The grids are bound only once their rows
// are ready.
void SoftwareByManufacturerForm::collect() {
    // The manufacturers named in the register, blank names left out by the count.
    std::vector<std::string> names;
    {
        dbase::Query query(*software_.database());
        query.setSql("SELECT GYARTO,  COUNT(GYARTO)\nFROM SZOFTVER\nGROUP BY GYARTO");
        query.open();
        dbase::Table& groups = query.result();
        groups.setFilter("[COUNT OF GYARTO] > 0");
        groups.setFiltered(true);
        // Counts every distinct name in use, with or without a manufacturer record, while Label8
        // counts only those found. Ten names of which seven have a record show 10 and 7.
        Label2->setText(QString::number(groups.recordCount()));
        for (groups.first(); !groups.eof(); groups.next())
            names.push_back(groups.asString("GYARTO"));
        query.close();
    }

    // Those with a record among the manufacturers, each copied once.
    emptyScratch(scratch_);
    // A separate cursor, so the searches neither move the shared manufacturer table nor change its
    // index.
    const std::unique_ptr<dbase::Table> lookup = dbase::Table::cursorOf(makers_);
    lookup->setMasterSource(nullptr);
    lookup->setFiltered(false);
    // findKey() searches by the active index, so the name index has to be chosen before the loop.
    lookup->setIndexName("GYART");
    ScratchWriter writer(scratch_);
    const std::vector<CopiedField> fields = copiedFields(*lookup, scratch_);
    LabelTicker ticker(Label8);
    for (const std::string& name : names) {
        // If the search fails, the message is shown, the name counts as not found and the loop
        // goes on with the next one.
        bool found = false;
        try {
            found = lookup->findKey(name);
        } catch (const dbase::Error&) {
            ui::services().message(QStringLiteral("Hiba történt !!!"),
                                   QStringLiteral("Gyártó adatok keresése:"));
        }
        if (!found) continue;
        copyRecord(*lookup, writer.begin(), fields);
        writer.post();
        ticker.show(writer.rows());
    }
    writer.finish();
    // The rows were written through another cursor, so the views of this table have to be told to
    // read it again.
    ui::TableEvents::of(scratch_).refresh();
    scratch_.first();
    // Forces the final count past the 100 ms limit, which may have skipped the last rows.
    ticker.show(scratch_.recordCount(), true);

    const bool any = !scratch_.isEmpty();
    if (any) DBGrid2->bind();
    DBGrid2->setEnabled(any);
    // The software of the manufacturer selected above.
    linkTo(software_, "GYARTO", scratch_, "GYART");
    ui::TableEvents::of(software_).refresh();
    // Bound only after the link is in place, so the grid never loads the whole register. Without a
    // manufacturer both grids stay unbound and disabled.
    if (any) DBGrid1->bind();
    DBGrid1->setEnabled(any);
    // Counted after linking, so the number is that of the selected manufacturer's software and not
    // of the whole register.
    masterdata::showRecordCount(Label6, software_);
}

void SoftwareByManufacturerForm::SpeedButton1Click() {
    if (nothingCollected()) return;
    // The quoted name limits the report to the manufacturer row selected in the upper grid.
    const std::string filter = "GYART = " + dbase::quote(scratch_.asString("GYART"));
    printSelected("tbl_T_Gyarto_tmp", filter, true, QStringLiteral("Gyártóhoz Tartozó Szoftver Adatok"));
}

// The grid shows the register itself, so the table already stands on the chosen record and the
// software view needs no search.
void SoftwareByManufacturerForm::DBGrid1DblClick() {
    if (software_.isEmpty()) return;
    showWithoutFilter(host_, form_name::SoftwareView);
}

void SoftwareByManufacturerForm::DBGrid2DblClick() {
    // The register follows the selected manufacturer here, so an empty table means that there is
    // no software to show for it.
    if (software_.isEmpty()) return;
    host_.show(QString::fromLatin1(form_name::ManufacturerDetail));
}

void SoftwareByManufacturerForm::FormClose() {
    ui::BusyCursor busy;
    // Each step runs even if an earlier one failed. The manufacturers are put back without cutting
    // a link, because this form never gave them one.
    runAll({[this] { emptyScratch(scratch_); }, [this] { putBack(software_, keepSoftware_); },
            [this] { putBack(makers_, keepMakers_, false); }});
}

// --- Software by device -------------------------------------------------------------------------

SoftwareByDeviceForm::SoftwareByDeviceForm(ui::FormHost& host, QWidget* parent)
    : CollectedView(host, form_name::SoftwareByDevice,
                    QStringLiteral("Szoftver adatok áttekintése hardver eszközönként:"),
                    masterdata::dataModuleTable(masterdata::table::tbl_tmp), kNoDevices, "TQuickReport131",
                    parent),
      links_(masterdata::dataModuleTable(masterdata::table::tbl_Szoftver_szg)),
      devices_(masterdata::dataModuleTable(masterdata::table::tbl_Hardver)),
      tally_(masterdata::dataModuleTable(masterdata::table::tbl_tmp)),
      copies_(masterdata::dataModuleTable(masterdata::table::tbl_Szoftver_tmp)) {
    build();
}

SoftwareByDeviceForm::~SoftwareByDeviceForm() {
    closeIfShown();
}

void SoftwareByDeviceForm::build() {
    auto* root = new QVBoxLayout(this);
    addTopPanel(root, "Tárolt hardver eszközök száma száma", "H",
                "Nyomtatás|Hardver eszközhöz társított szoftver adatok nyomtatása !",
                "Nyomtatás|Szoftver adatok listája hardver eszközönként !");
    Label8 = addCountRow(root, QStringLiteral("Hardver eszközök, melyekhez szoftverek lettek társítva:"),
                         "Label8");

    auto* middle = new QHBoxLayout;
    DBGrid2 = new ui::DbGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setTable(tally_).setColumns({{"NUMA", QStringLiteral("S. sz."), true, true},
                                          {"CARA", QStringLiteral("Hardver eszköz neve"), true, true},
                                          {"NUMB", QStringLiteral("Társítv."), true, true}});
    DBGrid2->setReadOnly(true);
    ui::setHint(DBGrid2,
                QStringLiteral("Dupla klikk: Hardver eszköz adatainak megjelenítése|Dupla klikk: Hardver "
                               "eszköz adatainak megjelenítése !"));
    middle->addWidget(DBGrid2, 1);
    auto* edits = new QGridLayout;
    const char* captions[] = {"Sorszám",    "Megnevezés", "Eszköz típus",    "Gyártó",
                              "Gyári szám", "Gyárt. éve", "Beszerzés dátuma"};
    // The order of the captions must match the field list in showDevice(), which fills the edits
    // by position: the fourth, "Gyártó", takes GYARTO.
    for (int i = 0; i < 7; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("DBEdit%1").arg(i + 1));
        edit->setReadOnly(true);
        auto* label = new QLabel(QString::fromUtf8(captions[i]), this);
        label->setBuddy(edit);
        edits->addWidget(label, i, 0);
        edits->addWidget(edit, i, 1);
        deviceEdits_.push_back(edit);
    }
    middle->addLayout(edits, 1);
    root->addLayout(middle, 1);
    addSoftwareGrid(root, QStringLiteral("Hardver eszközhöz társított szoftverek:"), copies_);
    connectHandlers();
    // The edits are plain line edits, not bound to the table, so they are filled again whenever
    // the device table moves or is refreshed. With the form as context, the connections end when
    // it is destroyed.
    ui::TableEvents& deviceEvents = ui::TableEvents::of(devices_);
    connect(&deviceEvents, &ui::TableEvents::afterScroll, this, [this] { showDevice(); });
    connect(&deviceEvents, &ui::TableEvents::refreshed, this, [this] { showDevice(); });
    ui::enterToNextAll(this);
    ui::noDefaultButtons(this);
    resize(1000, 640);
}

// The device edits show the device of the selected tally row once a collection found devices.
void SoftwareByDeviceForm::showDevice() {
    const char* fields[] = {"SORSZ", "MEGNEV", "ESZKTIP", "GYARTO", "GYARISZ", "GYARTEV", "BESZDAT"};
    // Blank before a collection, after one that found no associations, and when the device table
    // has no current record for the selected row.
    const bool show = collected_ && devices_.active() && devices_.recNo() != 0;
    for (int i = 0; i < 7; ++i)
        deviceEdits_[std::size_t(i)]->setText(show ? QString::fromStdString(devices_.asString(fields[i]))
                                                   : QString());
}

void SoftwareByDeviceForm::FormShow() {
    masterdata::showRecordCount(Label4, software_);
    masterdata::showRecordCount(Label2, devices_);
    Label8->setText(QStringLiteral("0"));
    Label6->setText(QStringLiteral("0"));
    shown_ = true;
    collected_ = false;
    // Each guard covers what this form changes in its table. The tally only gets another index,
    // the copies an index and a master; the register is also moved and reindexed by a double click
    // on the software grid.
    keep(keepSoftware_, software_, dbase::Keep::All);
    keep(keepLinks_, links_, dbase::Keep::Index | dbase::Keep::Master | dbase::Keep::Position);
    keep(keepDevices_, devices_, dbase::Keep::All);
    keep(keepTally_, tally_, dbase::Keep::Index);
    keep(keepCopies_, copies_, dbase::Keep::Index | dbase::Keep::Master);
    devices_.setFiltered(false);
    software_.setFiltered(false);
    // Rows another form left in the scratch tables never show.
    emptyScratch(tally_);
    emptyScratch(copies_);
    DBGrid1->setEnabled(false);
    DBGrid2->setEnabled(false);
    showDevice();
    BitBtn2->setEnabled(true);
}

// Reads the associations into memory, writes one tally row per device, links the device data to
// the tally, then writes one software copy per association and links those too.
void SoftwareByDeviceForm::collect() {
    emptyScratch(tally_);
    emptyScratch(copies_);

    // Every association row, whatever software is current: the tally per device, in device order,
    // with each device's software serials in the order of its rows.
    struct Device {
        std::string name;
        std::vector<long long> software;
    };
    // The map sorts by device serial and joins rows of one device wherever they stand. Rows (7, A,
    // 101), (7, B, 102) and (3, C, 101) give device 3 named C with software 101, then device 7
    // named A with 101 and 102.
    std::map<long long, Device> tally;
    {
        const std::unique_ptr<dbase::Table> rows = dbase::Table::cursorOf(links_);
        rows->setMasterSource(nullptr);
        rows->setFiltered(false);
        for (rows->first(); !rows->eof(); rows->next()) {
            Device& d = tally[rows->asInt("SZGSORSZ")];
            // The list is empty only at the device's first row, so that row supplies the name and
            // later spellings are ignored.
            if (d.software.empty()) d.name = rows->asString("SZGMEGN");
            d.software.push_back(rows->asInt("SZVSORSZ"));
        }
    }
    LabelTicker ticker(Label8);
    {
        ScratchWriter writer(tally_);
        for (const auto& [serial, d] : tally) {
            dbase::Table& row = writer.begin();
            row.setInt("NUMA", serial);
            row.setString("CARA", d.name);
            // Counts association rows, not software found. A device with two associations, one to
            // software no longer in the register, shows 2 here but gets one copy below.
            row.setInt("NUMB", (long long)d.software.size());
            writer.post();
            ticker.show(writer.rows());
        }
        writer.finish();
    }
    tally_.setIndexName("NUMA");
    ui::TableEvents::of(tally_).refresh();
    ticker.show(tally_.recordCount(), true);
    DBGrid2->setEnabled(true);

    // The device and its association rows follow the selected tally row.
    linkTo(devices_, "SORSZ", tally_, "NUMA");
    tally_.first();
    linkTo(links_, "SZGSORSZ", tally_, "NUMA");

    // A copy of each associated software that still exists, marked with its device.
    if (!tally.empty()) {
        // Lets showDevice() fill the edits; with no associations it stays false and they remain
        // blank.
        collected_ = true;
        // Searching through a separate cursor leaves the register's own position and index alone.
        const std::unique_ptr<dbase::Table> lookup = dbase::Table::cursorOf(software_);
        lookup->setMasterSource(nullptr);
        lookup->setFiltered(false);
        lookup->setIndexName("SORSZ");
        ScratchWriter writer(copies_);
        const std::vector<CopiedField> fields = copiedFields(*lookup, copies_);
        for (const auto& [serial, d] : tally) {
            for (long long sw : d.software) {
                bool found = false;
                try {
                    found = lookup->findKey(double(sw));
                } catch (const dbase::Error&) {
                    ui::services().message(QStringLiteral("Hiba történt !!!"),
                                           QStringLiteral("Társított szoftver adatok keresése:"));
                }
                if (!found) continue;
                dbase::Table& copy = writer.begin();
                copyRecord(*lookup, copy, fields);
                // The device serial is the key the copies are linked on below. Software used by
                // several devices needs a copy for each: in the example above 101 is copied twice,
                // marked 3 and 7.
                copy.setInt("NTMP", serial);
                writer.post();
            }
        }
        writer.finish();
    }
    tally_.first();
    // From here the software grid shows only copies whose NTMP equals the selected NUMA; choosing
    // device 7 in the example lists 101 and 102.
    linkTo(copies_, "NTMP", tally_, "NUMA");
    // Done after all links are set, so the views read the final rows, including copies written
    // through another cursor.
    for (dbase::Table* t : {&tally_, &devices_, &links_, &copies_})
        ui::TableEvents::of(*t).refresh();
    DBGrid1->setEnabled(true);
    masterdata::showRecordCount(Label6, copies_);
    showDevice();
}

void SoftwareByDeviceForm::SpeedButton1Click() {
    if (nothingCollected()) return;
    // The tally row's serial picks the device for the report; being a number, it needs no exact
    // case.
    const std::string filter = "NUMA = " + dbase::quote(std::to_string(tally_.asInt("NUMA")));
    printSelected("tbl_tmp", filter, false, QStringLiteral("Hardver Eszközhöz Tartozó Szoftver Adatok"));
}

void SoftwareByDeviceForm::DBGrid1DblClick() {
    if (software_.isEmpty() || !copies_.active() || copies_.recNo() == 0) return;
    bool found = false;
    try {
        // The grid shows copies, so the register itself must be moved to the same serial before
        // the software view opens on it. findKey() uses the active index, hence the change, which
        // the guard undoes on closing.
        software_.setIndexName("SORSZ");
        found = software_.findKey(double(copies_.asInt("SORSZ")));
    } catch (const dbase::Error&) {
        ui::services().message(QStringLiteral("Hiba történt !!!"),
                               QStringLiteral("Szoftver adatok keresése:"));
    }
    // Also reached after a failed search. Leaving here keeps the software view from opening on
    // some other record.
    if (!found) {
        ui::services().message(QStringLiteral("Nem találhatók a szoftver adatai !!!"), kAttention);
        return;
    }
    showWithoutFilter(host_, form_name::SoftwareView);
}

void SoftwareByDeviceForm::DBGrid2DblClick() {
    if (!devices_.active() || devices_.isEmpty()) return;
    // The device table follows the selected tally row, so the view opens on that device without a
    // search.
    showWithoutFilter(host_, form_name::DeviceView);
}

void SoftwareByDeviceForm::FormClose() {
    ui::BusyCursor busy;
    // Cleared first, because restoring the device table triggers showDevice(), which would
    // otherwise fill the edits from whatever record comes back.
    collected_ = false;
    // The tables that follow the tally are detached before it is emptied, so none of them reacts
    // to its master losing its rows. The tally itself was never linked, so restoring its index is
    // enough.
    runAll({[this] { putBack(software_, keepSoftware_); }, [this] { putBack(links_, keepLinks_); },
            [this] { putBack(devices_, keepDevices_); }, [this] { putBack(copies_, keepCopies_); },
            [this] { emptyScratch(tally_); }, [this] { emptyScratch(copies_); },
            [this] { restore(keepTally_); }});
    showDevice();
}

// Registers both forms under their names. std::ref passes the host on as a reference, which the
// constructors take and keep, so the host must outlive the forms.
void createCollectedViews(ui::FormHost& host) {
    host.createLater<SoftwareByManufacturerForm>(QString::fromLatin1(form_name::SoftwareByManufacturer),
                                                 std::ref(host));
    host.createLater<SoftwareByDeviceForm>(QString::fromLatin1(form_name::SoftwareByDevice), std::ref(host));
}

} // namespace software
