#include "masterdata/forms.h"
#include "masterdata/browse_members.h"
#include "masterdata/filter_builder_members.h"
#include "masterdata/form_parts.h"
#include "masterdata/grid_editor_members.h"
#include "masterdata/hub_form.h"
#include "masterdata/record_members.h"
#include "masterdata/rename_delete_members.h"
#include "masterdata/search_dialog_members.h"

#include "ui/form_host.h"

#include <QDialog>

namespace masterdata {

// Each form family adds its creation function here.

void createForms(ui::FormHost& host) {
    createGridEditors(host);
    createHubForm(host);
    createRecordAddForms(host);
    createRecordModifyForms(host);
    createRenameDialogs(host);
    createDeleteForms(host);
    createBrowseForms(host);
    createFilterForms(host);
    createSearchSortForms(host);
    // Every input at least as wide as what it may hold, from the moment its form is made.
    for (const QString& name : host.names())
        host.whenMade(name, [](QDialog& form) { fitInputWidths(&form); });
}

} // namespace masterdata
