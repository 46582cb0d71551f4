/*
 * Keeps record-count labels in step with their tables and asks before a record is deleted from
 * certain tables. Two constant arrays drive it, and row i of labels belongs to targets_[i], which
 * caches the widgets found and remembers whether a write was due. Table events lead to write(i),
 * which gets its label through target(i) and sets the current count. Forms are made late, so
 * formMade and rebind drop the cached lookups and write the counts that are already known to be
 * wanted.
 */
#include "shell/table_event_wiring.h"

#include "elements/form_names.h"
#include "masterdata/form_names.h"
#include "software/form_names.h"
#include "store/data_module.h"
#include "ui/form_host.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QDialog>
#include <QLabel>

namespace shell {

namespace {

namespace md = masterdata::form;
namespace sw = software::form_name;

// clang-format off
const CountLabel labels[] = {
    // table                 post   delete scroll form                            label     while showing
    {"tbl_T_Eszktip",        true,  true,  true,  md::DeviceTypes,                "Label2", false},
    {"tbl_T_Heszkjtip",      true,  true,  true,  md::DeviceCharacteristicTypes,  "Label2", false},
    {"tbl_T_Elemtip",        true,  true,  true,  md::ElementTypes,               "Label2", false},
    {"tbl_T_Heljtip",        true,  true,  true,  md::ElementCharacteristicTypes, "Label2", false},
    {"tbl_T_Szoftv_tip",     true,  true,  true,  md::SoftwareTypes,              "Label2", false},
    {"tbl_T_Szoftv_kiadas",  true,  true,  true,  md::SoftwareReleases,           "Label2", false},
    {"tbl_T_Szoftv_lictip",  true,  true,  true,  md::LicenceTypes,               "Label2", false},
    {"tbl_T_Szoftv_lkonstr", true,  true,  true,  md::LicenceConstructions,       "Label2", false},
    {"tbl_T_Szoftv_megys",   true,  true,  true,  md::LicenceUnits,               "Label2", false},
    {"tbl_T_Ctip",           true,  true,  true,  md::DirectoryTypes,             "Label2", false},
    {"tbl_T_Jav_muv",        true,  true,  true,  md::RepairOperations,           "Label2", true},
    {"tbl_T_Felhaszn",       false, true,  false, md::UserDelete,                 "Label2", false},
    {"tbl_T_Gyarto",         false, true,  false, md::ManufacturerDelete,         "Label2", false},
    {"tbl_T_Szall",          false, true,  false, md::SupplierDelete,             "Label2", false},
    {"tbl_Cimtar",           false, true,  false, md::DirectoryDelete,            "Label2", true},
    {"tbl_Szoftver",         false, false, true,  sw::SoftwareByManufacturer,     "Label6", true},
    {"tbl_Szoftver_tmp",     false, false, true,  sw::SoftwareByDevice,           "Label6", true},
    {"tbl_Rakt_mozg",        false, false, true,  elements::form_name::MovementView, "Label5", true},
};
// clang-format on

// The nine one-column reference tables, the repair operations, users, manufacturers, suppliers and the
// address directory. Directory entry types are deleted without a question.
const char* const deleteQuestion[] = {
    "tbl_T_Eszktip",      "tbl_T_Heszkjtip",     "tbl_T_Elemtip",       "tbl_T_Heljtip",
    "tbl_T_Szoftv_tip",   "tbl_T_Szoftv_kiadas", "tbl_T_Szoftv_lictip", "tbl_T_Szoftv_lkonstr",
    "tbl_T_Szoftv_megys", "tbl_T_Jav_muv",       "tbl_T_Felhaszn",      "tbl_T_Gyarto",
    "tbl_T_Szall",        "tbl_Cimtar",
};

} // namespace

std::span<const CountLabel> countLabels() {
    return labels;
}

std::span<const char* const> deleteQuestionTables() {
    return deleteQuestion;
}

// targets_ gets one entry per row of labels and keeps that size, as the handlers address it by row
// number. The data module and the host are held by reference and must be there whenever a handler
// runs.
TableEventWiring::TableEventWiring(store::TDataModule2& dataModule, ui::FormHost& host, QObject* parent)
    : QObject(parent), dataModule_(dataModule), host_(host), targets_(std::size(labels)) {
    for (std::size_t i = 0; i < std::size(labels); ++i) {
        const CountLabel& l = labels[i];
        dbase::Table* table = dataModule_.table(l.table);
        // A name the data module does not know leaves its row without handlers; the other rows are
        // still wired.
        if (!table) continue;
        ui::TableEvents& events = ui::TableEvents::of(*table);
        // The row number is captured by value, because the loop variable is gone when an event
        // arrives. One handler serves up to three signals, as the flags of the row choose.
        auto write = [this, i] { this->write(i); };
        if (l.afterPost) connect(&events, &ui::TableEvents::afterPost, this, write);
        if (l.afterDelete) connect(&events, &ui::TableEvents::afterDelete, this, write);
        if (l.afterScroll) connect(&events, &ui::TableEvents::afterScroll, this, write);
    }
    connect(&host_, &ui::FormHost::formMade, this, &TableEventWiring::formMade);
    for (const char* name : deleteQuestion) {
        dbase::Table* table = dataModule_.table(name);
        if (!table) continue;
        // The answer to the question is the handler's result. The services are fetched at each
        // delete, so the question goes to those in force then.
        ui::TableEvents::of(*table).addBeforeDelete(
            [](dbase::Table&) {
                return ui::services().askToDelete(QStringLiteral("Biztosan törölhető ?"),
                                                  QStringLiteral("Törlés jóváhagyás:"));
            },
            this);
    }
}

TableEventWiring::~TableEventWiring() = default;

void TableEventWiring::formMade(QDialog* form) {
    // A form made on its first use shows what it would show had it been there from the start: the
    // labels its table's opening writes, and those an event has written since.
    for (std::size_t i = 0; i < std::size(labels); ++i) {
        if (form->objectName() != QLatin1String(labels[i].form)) continue;
        Target& t = targets_[i];
        // An event before the form was made has cached "no form" with looked set; without this
        // line the new form's label would not be found.
        t.looked = false;
        // Such a label is not written here, even when due: it waits for the next event that comes
        // while its form is visible.
        if (labels[i].whileShowing) continue;
        dbase::Table* table = dataModule_.table(labels[i].table);
        // Example: a delete in tbl_T_Felhaszn before its form exists sets due, so the count is
        // written as soon as the form is made. With due unset that row writes nothing here, as it
        // does not follow scrolling.
        if (t.due || (labels[i].afterScroll && table && table->active())) write(i);
    }
}

// Returns the cached widgets of row i, searching at most once until looked is cleared. A failed
// search is cached as well. The pointers are QPointers, so they turn null when a form is
// destroyed, and stay null until formMade or rebind clears looked.
TableEventWiring::Target& TableEventWiring::target(std::size_t i) {
    Target& t = targets_[i];
    if (!t.looked) {
        // Looked up once: the events of a scrolling table must not search the host every time.
        t.looked = true;
        t.form = host_.made(QString::fromLatin1(labels[i].form)); // a form not made yet has nothing to write
        t.label = t.form ? t.form->findChild<QLabel*>(QString::fromLatin1(labels[i].label)) : nullptr;
    }
    return t;
}

void TableEventWiring::write(std::size_t i) {
    // Set before the early returns, so that an event without a form to write to is remembered for
    // formMade. It is not cleared again.
    targets_[i].due = true;
    Target& t = target(i);
    if (!t.label) return;
    // A hidden form keeps its old number, and showing it does not by itself bring a write from
    // here.
    if (labels[i].whileShowing && !(t.form && t.form->isVisible())) return;
    dbase::Table* table = dataModule_.table(labels[i].table);
    if (!table) return;
    t.label->setText(QString::number(table->recordCount()));
}

// Needs the tables open, since a row whose table is inactive is passed over.
void TableEventWiring::rebind() {
    for (Target& t : targets_)
        t.looked = false;
    // The condition picks the first ten rows. tbl_T_Jav_muv drops out because it is written only
    // while showing, tbl_T_Felhaszn because it does not follow scrolling. write also marks the row
    // due, so a form made later gets its count from formMade.
    for (std::size_t i = 0; i < std::size(labels); ++i)
        if (labels[i].afterScroll && !labels[i].whileShowing) {
            dbase::Table* table = dataModule_.table(labels[i].table);
            if (table && table->active()) write(i);
        }
}

} // namespace shell
