// The software hand-over of an issue and its dialog TForm57; see handover_form.h.
#include "elements/handover_form.h"
#include "elements/form_names.h"

#include "masterdata/staging.h"

#include "dbase/filter.h"
#include "dbase/table.h"
#include "dbase/table_state.h"
#include "ui/busy_cursor.h"
#include "ui/db_grid.h"
#include "ui/enter_to_next.h"
#include "ui/error_handler.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/read_only_look.h"
#include "ui/services.h"
#include "ui/table_events.h"
#include "ui/table_model.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace elements {

namespace {

const QString kHandOverForm = QString::fromLatin1(form_name::SoftwareHandOver);
const QString kAssociationForm = QString::fromLatin1(form_name::SoftwareAssociate);

// Posts the pending edit or insert. If that fails, the record is cancelled so that the table does
// not stay in an edit state, and the error goes on to the caller.
void post(dbase::Table& t) {
    try {
        t.post();
    } catch (...) {
        if (t.state() != dbase::State::Browse) t.cancel();
        throw;
    }
}

// The records of the software table that carry the mark, found by a cursor of its own.
std::vector<std::uint32_t> markedRecords(const dbase::Table& software) {
    // A separate cursor leaves the shared table's current record where it is. The master link and
    // the filter are switched off on the cursor, so marks outside the rows shown at the moment are
    // found too.
    std::unique_ptr<dbase::Table> c = dbase::Table::cursorOf(software);
    c->setMasterSource(nullptr);
    c->setFiltered(false);
    c->setIndexName("");
    std::vector<std::uint32_t> out;
    for (c->first(); !c->eof(); c->next())
        if (c->asString("CTMP") == kHandOverMark) out.push_back(c->recNo());
    return out;
}

} // namespace

// Clears the union of the given record numbers and those a fresh scan finds: with {4, 9} given and
// {9, 12} found, records 4, 9 and 12 are visited. An empty list is valid and leaves the work to
// the scan.
void clearHandOverMarks(dbase::Table& software, const std::vector<std::uint32_t>& marked) {
    std::unique_ptr<dbase::Table> c = dbase::Table::cursorOf(software);
    c->setMasterSource(nullptr);
    c->setFiltered(false);
    c->setIndexName("");
    // The numbers are collected before the first edit, so the scan is over by the time records
    // change.
    std::vector<std::uint32_t> all = marked;
    for (std::uint32_t r : markedRecords(software))
        if (std::find(all.begin(), all.end(), r) == all.end()) all.push_back(r);
    for (std::uint32_t r : all) {
        // A number that can no longer be reached, or a record whose CTMP is already empty, is
        // passed over without a write.
        if (!c->gotoRecNo(r) || c->asString("CTMP").empty()) continue;
        c->edit();
        c->setString("CTMP", "");
        post(*c);
    }
    // The edits went through a separate cursor, so whatever displays the shared table has to be
    // told to reread it.
    ui::TableEvents::of(software).refresh();
}

// Copies the element's association rows into the staging table, shows the dialog on them and
// empties the staging table again. Without such rows it returns before touching the staging table.
void handOverSoftware(ui::FormHost* host, const SoftwareTables& t, const QString& element,
                      const HandOverElement& shown) {
    dbase::Table& links = *t.links;
    // This outer guard lives until the function returns, so the filter set below stays on the
    // association table while the dialog is open.
    dbase::TableStateGuard keepFilter(links, dbase::Keep::Filter,
                                      [&] { ui::TableEvents::of(links).refresh(); });
    bool any = false;
    {
        // The inner block ends before the dialog opens: the busy cursor goes away, and the index,
        // master link and position are restored by then.
        ui::BusyCursor busy;
        dbase::TableStateGuard keepLink(links,
                                        dbase::Keep::Index | dbase::Keep::Master | dbase::Keep::Position);
        // The master link has to go first, otherwise the rows would be limited to the current
        // master record as well as to the element.
        links.setMasterSource(nullptr);
        links.setMasterFields("");
        links.setFilter("ELEMMEGN = " + dbase::quote(element.trimmed().toStdString()));
        links.setFiltered(true);
        if (links.recordCount() > 0) {
            any = true;
            links.setIndexName("SZVSORSZ");
            struct Row {
                std::string elem, maker, name, version;
                long long serial;
            };
            // The rows are copied to memory first, so the walk over the association table is
            // finished before the staging table receives its first insert.
            std::vector<Row> rows;
            for (links.first(); !links.eof(); links.next())
                rows.push_back({links.asString("ELEMMEGN"), links.asString("SZVGYARTO"),
                                links.asString("SZVMEGN"), links.asString("SZVVERZIO"),
                                links.asInt("SZVSORSZ")});
            dbase::Table& staging = *t.staging;
            for (const Row& r : rows) {
                staging.insert();
                staging.setString("ELEMMEGN", r.elem);
                staging.setInt("SZVSORSZ", r.serial);
                staging.setString("SZVGYARTO", r.maker);
                staging.setString("SZVMEGN", r.name);
                staging.setString("SZVVERZIO", r.version);
                post(staging);
            }
            ui::TableEvents::of(staging).refresh();
        }
    }
    ui::TableEvents::of(links).refresh();
    // The guard still restores the filter on this early return.
    if (!any) return;
    if (host) {
        if (auto* form = host->form<HandOverForm>(kHandOverForm)) {
            // The element must be set before show(), because FormShow copies it into the edits.
            // The lines after show() count on it returning once the dialog has closed.
            form->setElement(shown);
            host->show(*form);
        }
    }
    ui::BusyCursor busy;
    // The dialog empties the staging table itself when it finishes; this second call covers a
    // missing host or form, where the staged rows would otherwise remain.
    masterdata::emptyStaging(*t.staging);
    ui::TableEvents::of(*t.staging).refresh();
}

HandOverForm::HandOverForm(const SoftwareTables& tables, ui::FormHost* host, QWidget* parent)
    : QDialog(parent), tables_(tables), host_(host) {
    setObjectName(kHandOverForm);
    setProperty("formClass", QStringLiteral("T") + kHandOverForm);
    setWindowTitle(QStringLiteral("Kivételezett hardver elemhez társított szoftverek:"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Each input takes two grid rows, the label above its edit: logical row 1 becomes grid rows 2
    // and 3.
    auto edit = [&](const char* name, const QString& label, int row, int column) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        auto* l = new QLabel(label, this);
        l->setBuddy(e);
        grid->addWidget(l, row * 2, column);
        grid->addWidget(e, row * 2 + 1, column);
        return e;
    };
    Edit6 = edit("Edit6", QStringLiteral("Hardver elem megnevezése"), 0, 0);
    Edit9 = edit("Edit9", QStringLiteral("Elem típusa"), 0, 1);
    Edit7 = edit("Edit7", QStringLiteral("Gyártó"), 1, 0);
    Edit8 = edit("Edit8", QStringLiteral("Gyárt.éve"), 1, 1);
    root->addLayout(grid);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("Hardver elemhez társított szoftverek:"), this));
    Label2 = new QLabel(QStringLiteral("0"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    countRow->addWidget(Label2);
    countRow->addStretch(1);
    root->addLayout(countRow);
    DBGrid1 = new ui::DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    // The grid is bound to the shared staging table, so it lists what handOverSoftware has put
    // there and needs no filling of its own.
    DBGrid1->setTable(*tables_.staging)
        .setColumns({{"SZVSORSZ", QStringLiteral("Sorsz.")},
                     {"SZVMEGN", QStringLiteral("Megnevezés")},
                     {"SZVGYARTO", QStringLiteral("Gyártó")},
                     {"SZVVERZIO", QStringLiteral("Verzió")}});
    root->addWidget(DBGrid1, 1);
    auto* question = new QLabel(
        QStringLiteral(
            "A hardver elemhez a fenti szoftverek vannak társítva. Kívánja ezeket a szoftvereket most "
            "(a kivételezéssel egyidőben) ahhoz a számítógéphez (hardver eszközhöz) társítani, melyhez a "
            "kívételezett hardver elemeket fel kívánja használni (beépíteni) ?"),
        this);
    question->setObjectName(QStringLiteral("Label3"));
    question->setWordWrap(true);
    root->addWidget(question);
    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("Igen"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    ui::setHint(BitBtn1, QStringLiteral("Társítás hardver eszközhöz !"));
    BitBtn2 = new QPushButton(QStringLiteral("Nem"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    ui::setHint(BitBtn2, QStringLiteral("Befejezés !"));
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    root->addLayout(buttons);
    ui::enterToNextAll(this);
    ui::readOnlyLook(this);
    connect(BitBtn1, &QPushButton::clicked, this, ui::guarded(BitBtn1, [this](bool) { BitBtn1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, [this] { close(); });
    // QDialog emits finished for "Nem", Esc and the window's close button alike, so the staged
    // rows go whichever way the dialog ends. "Igen" does not close the dialog, and the rows stay
    // until it is closed.
    connect(this, &QDialog::finished, this, [this] { emptyStaging(); });
}

// FormShow runs under ui::guard because Qt does not support exceptions that escape an event
// handler.
void HandOverForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui::guard(this, [this] { FormShow(); });
}

// Reads the staged count and element_ anew at each show, so both must be ready beforehand.
void HandOverForm::FormShow() {
    Label2->setText(QString::number(tables_.staging->recordCount()));
    Edit6->setText(element_.name);
    Edit9->setText(element_.type);
    Edit7->setText(element_.manufacturer);
    Edit8->setText(element_.year);
    // "Igen" is offered only while the software register's association form exists.
    BitBtn1->setEnabled(host_ && host_->has(kAssociationForm));
}

void HandOverForm::emptyStaging() {
    ui::guard(this, [this] {
        ui::BusyCursor busy;
        masterdata::emptyStaging(*tables_.staging);
        ui::TableEvents::of(*tables_.staging).refresh();
    });
}

// Marks the staged software in the software table, filters the table to the marked records and
// opens the association form on them. The marks are removed and the index and filter restored when
// the block is left, also by an exception.
void HandOverForm::BitBtn1Click() {
    dbase::Table& software = *tables_.software;
    std::vector<std::uint32_t> marked;
    {
        dbase::TableStateGuard keep(software, dbase::Keep::Index | dbase::Keep::Filter,
                                    [&] { ui::TableEvents::of(software).refresh(); });
        // Marks an earlier hand-over left behind (a crash, a killed program) would show foreign software.
        clearHandOverMarks(software, {});
        std::vector<long long> serials;
        {
            // A cursor of its own keeps the current row of the dialog's grid in place while the
            // serial numbers are read.
            std::unique_ptr<dbase::Table> staged = dbase::Table::cursorOf(*tables_.staging);
            for (staged->first(); !staged->eof(); staged->next())
                serials.push_back(staged->asInt("SZVSORSZ"));
        }
        // Declared after the table guard and therefore destroyed before it: the marks are cleared
        // first, then index and filter return. It holds a reference to the vector, so it sees the
        // numbers added later in the loop. Errors are swallowed because an exception leaving a
        // destructor ends the program.
        struct ClearMarks {
            dbase::Table& software;
            std::vector<std::uint32_t>& marked;
            ~ClearMarks() {
                try {
                    clearHandOverMarks(software, marked);
                } catch (...) {
                }
            }
        } clearAtEnd{software, marked};
        for (long long serial : serials) {
            bool found = false;
            try {
                software.first();
                // findKey looks the serial up through the current index, so SORSZ has to be
                // selected before the call.
                software.setIndexName("SORSZ");
                found = software.findKey(double(serial));
            } catch (const dbase::Error&) {
                ui::services().message(QStringLiteral("Hiba történt !!!"),
                                       QStringLiteral("Szoftver keresés:"));
            }
            // A lookup error leaves found false, so the user gets the error message and then this
            // one. The remaining serials are still tried.
            if (!found) {
                ui::services().message(QStringLiteral("Nem találhatók a szoftver adatai !!!"),
                                       QStringLiteral("Hiba történt:"));
                continue;
            }
            software.edit();
            software.setString("CTMP", kHandOverMark);
            post(software);
            // The number is recorded after a successful post. Should the post throw, the scan in
            // clearHandOverMarks still catches a mark that reached the table.
            marked.push_back(software.recNo());
        }
        // The filter goes on after the loop, since records still waiting for their mark would not
        // match it.
        software.setFilter("CTMP = " + dbase::quote(kHandOverMark));
        software.setFiltered(true);
        ui::TableEvents::of(software).refresh();
        // Zero here means that none of the staged serials could be marked.
        if (software.recordCount() == 0) {
            ui::services().message(QStringLiteral("Üres a szoftver adattábla !!!"),
                                   QStringLiteral("Figyelem:"));
        } else if (host_ && host_->form(kAssociationForm)) {
            QDialog* association = host_->form(kAssociationForm);
            // The button is looked up by object name and switched off just while the form is
            // opened from here; a form without it is shown all the same.
            QWidget* toElement = association->findChild<QWidget*>(QStringLiteral("BitBtn5"));
            if (toElement) toElement->setEnabled(false);
            host_->show(*association);
            if (toElement) toElement->setEnabled(true);
        }
    }
}

} // namespace elements
