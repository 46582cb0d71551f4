#include "masterdata/forms.h"
#include "masterdata/browse_forms.h"
#include "masterdata/directory_commands.h"
#include "masterdata/filter_forms.h"
#include "masterdata/form_parts.h"
#include "masterdata/grid_editors.h"
#include "masterdata/hub_form.h"
#include "masterdata/record_forms.h"
#include "masterdata/rename_delete_forms.h"
#include "masterdata/search_sort_forms.h"

#include "ui/form_host.h"

#include <QDialog>

namespace masterdata {

// Each form family adds its creation function here.

void createForms(ui::FormHost& host) {
    (void)host;
    createGridEditors(host);
    createHubForm(host);
    createRecordAddForms(host);
    createRecordModifyForms(host);
    createRenameDialogs(host);
    createDeleteForms(host);
    createBrowseForms(host);
    createFilterForms(host);
    createSearchSortForms(host);
    createDirectoryCommands(host);
    // Every input at least as wide as what it may hold.
    for (const QString& name : host.names())
        if (QDialog* form = host.form(name)) fitInputWidths(form);
}

} // namespace masterdata
