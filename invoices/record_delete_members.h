// The invoice delete form (Form29): the invoice the delete search found, read-only with its items
// and totals, deleted with its items in one unit of work after a question.
#pragma once

#include "masterdata/record_delete_form.h"

namespace ui {
class FormHost;
}

namespace invoices {

masterdata::RecordDeleteFormDef invoiceDeleteDef();
void createDeleteForm(ui::FormHost& host);

} // namespace invoices
