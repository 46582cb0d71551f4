// The invoice add form (TForm25): one purchase invoice at a time, its head typed into plain inputs
// and its items collected in the item staging table; "Tárol" writes the head and copies the items
// under its number in one unit of work, then clears the form for the next invoice. Opened by the
// main menu, its tool button, and the invoice existence prompts of the registers that name an
// invoice by its number.
#pragma once

#include "invoices/invoice_form.h"

namespace invoices {

class InvoiceAddForm : public InvoiceForm {
    Q_OBJECT
public:
    explicit InvoiceAddForm(QWidget* parent = nullptr);

    // Handlers by the names the program uses for them.
    void BitBtn2Click() { itemStoreClick(); }   // "Tárolás"
    void BitBtn4Click() { itemDiscardClick(); } // "Elvetés"
    void BitBtn5Click() { saveClick(); }        // "Tárol"
    void BitBtn6Click() { resetClick(); }       // "Alaphelyzet"

protected:
    void FormShow() override;
    void storeItem(const ItemAmounts& amounts) override;
    void saveInvoice() override;
    void resetForm() override;
    QString idleItemNumber() const override;

private:
    void clearAll();
};

using TForm25 = InvoiceAddForm;

} // namespace invoices
