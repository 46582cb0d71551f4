// Creation of the small warehouse's forms; see warehouse_forms.h.
#include "elements/warehouse_forms.h"

#include "elements/form_names.h"
#include "elements/handover_form.h"
#include "elements/movement_form.h"
#include "elements/reversal_forms.h"

#include "store/data_module.h"
#include "ui/form_host.h"

#include <memory>

namespace elements {

// Gathers the addresses of the data module's shared tables into two bundles and hands them to the
// host with six forms, each under its form_name constant.
void createWarehouseForms(ui::FormHost& host) {
    store::TDataModule2& dm = store::DataModule2();
    // Filled by position in the order config, elements, movements. All three members are
    // dbase::Table pointers, so a swapped pair would still compile.
    const WarehouseTables tables{&dm.tbl_Config, &dm.tbl_Hardver_elem, &dm.tbl_Rakt_mozg};
    const SoftwareTables software{&dm.tbl_Szoftver_elem, &dm.tbl_Szoftver_elem_tmp, &dm.tbl_Szoftver};
    using namespace form_name;
    // One class serves both receipt and issue; only the Kind argument tells them apart.
    host.createLater<MovementForm>(Receipt, MovementForm::Kind::Receipt, tables, software, &host);
    host.createLater<MovementForm>(Issue, MovementForm::Kind::Issue, tables, software, &host);
    host.createLater<HandOverForm>(SoftwareHandOver, software, &host);
    host.createLater<ReversalChooserForm>(ReversalChooser, tables, &host);
    host.createLater<ReversalForm>(ReceiptReversal, ReversalForm::Kind::Receipt, tables);
    host.createLater<ReversalForm>(IssueReversal, ReversalForm::Kind::Issue, tables);
}

} // namespace elements
