// Creation of the invoice register's forms and reports at start-up.
#pragma once

namespace ui {
class FormHost;
}

namespace invoices {

// Creates every invoice-register form once in the host and registers its reports.
void createForms(ui::FormHost& host);

} // namespace invoices
