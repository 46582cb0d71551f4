// The invoice modify form (TForm27): the invoice the modify search made current, its head in plain
// inputs and its items copied into the item staging table, each staged row remembering the stored
// item it came from. Its item button only changes staged rows; the form adds no item.
//
// The save changes the invoice in place, in one unit of work: the head record is updated, each
// staged row is written back into its stored item, and the stored items the user deleted from the
// staging grid are soft-deleted. Nothing is packed, so invoices deleted earlier can still be brought
// back, and an undelete never revives an old copy of a changed invoice.
#pragma once

#include "invoices/invoice_form.h"

#include <cstdint>
#include <map>

namespace invoices {

class InvoiceModifyForm : public InvoiceForm {
    Q_OBJECT
public:
    explicit InvoiceModifyForm(QWidget* parent = nullptr);

    // Handlers by the names the program uses for them.
    void BitBtn4Click() { itemStoreClick(); }   // item "Módosítás"
    void BitBtn5Click() { itemDiscardClick(); } // "Elvetés"
    void BitBtn2Click() { saveClick(); }        // "Módosítás"
    void BitBtn3Click() { resetClick(); }       // "Alaphelyzet"

    // The head record being changed (0 before the first show).
    std::uint32_t headRecord() const { return headRec_; }

protected:
    void FormShow() override;
    void storeItem(const ItemAmounts& amounts) override;
    void saveInvoice() override;
    void resetForm() override;
    QString idleItemNumber() const override;

private:
    void load();
    void writeBackItems();

    std::uint32_t headRec_ = 0;
    std::map<std::uint32_t, std::uint32_t> storedItem_; // staging record -> item record it came from
};

using TForm27 = InvoiceModifyForm;

} // namespace invoices
