// The invoice existence prompt: when the user leaves a purchase-document field of an add form with a
// number the invoice register does not hold, it offers to record that invoice at once in the invoice
// add form, then lets the user carry on. The device add form owns it; the warehouse receipt form and
// the software forms use it too.
//
// The number is looked up through a cursor of the prompt's own on the invoice number index, so the
// order a sort dialog chose for the invoices stays as it was. The question comes once the focus has
// moved on, so the field the user went to has it when the invoice form closes.
#pragma once

#include <QString>

class QWidget;

namespace devices {

// Runs the prompt for a purchase-document number (surrounding blanks are not looked up; a blank
// number asks nothing): the question when the number is not recorded, the invoice add form of the
// current host on Yes.
void invoiceExistencePrompt(const QString& number);

// Attaches the prompt to the exit of a field.
void attachInvoicePrompt(QWidget* field);

} // namespace devices
