/*
 * Checks a typed invoice number against the invoice table and, if it is missing, offers to open
 * the invoice add form. attachInvoicePrompt() hooks a field's exit and defers the check to the
 * event loop; invoiceExistencePrompt() then trims the number, looks it up and asks.
 */
#include "devices/invoice_prompt.h"
#include "devices/form_names.h"

#include "masterdata/form_parts.h"
#include "masterdata/record_parts.h"
#include "masterdata/tables.h"

#include "dbase/error.h"
#include "dbase/table.h"
#include "ui/error_handler.h"
#include "ui/form_host.h"
#include "ui/input_exit.h"
#include "ui/services.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace devices {

namespace {

enum class Lookup { Found, NotFound };

Lookup lookUpInvoice(const QString& number) {
    try {
        const std::unique_ptr<dbase::Table> invoices =
            dbase::Table::cursorOf(masterdata::dataModuleTable(masterdata::table::tbl_Szla));
        invoices->setIndexName("SZLASZ");
        // The search runs on the index selected just above, so the order of these two calls
        // matters.
        return invoices->findKey(number.toStdString()) ? Lookup::Found : Lookup::NotFound;
    } catch (const dbase::Error&) {
        masterdata::reportSearchError(QStringLiteral("Számla adatok keresése:"));
        // After a database error has been reported the number counts as not recorded, so the
        // question still follows.
        return Lookup::NotFound;
    }
}

} // namespace

void invoiceExistencePrompt(const QString& number) {
    const QString key = number.trimmed();
    if (key.isEmpty()) return;
    if (lookUpInvoice(key) == Lookup::Found) return;
    if (!ui::services().ask(
            QStringLiteral("Még nincs ilyen számú beszerzési számla rögzítve !   Kívánja most "
                           "rögzíteni a számla adatait ?"),
            QStringLiteral("Figyelem:")))
        return;
    ui::FormHost* host = ui::FormHost::current();
    if (host && host->form(QString::fromLatin1(form_name::InvoiceAdd)))
        host->show(QString::fromLatin1(form_name::InvoiceAdd));
}

void attachInvoicePrompt(QWidget* field) {
    ui::onExit(field, [field = QPointer<QWidget>(field)] {
        // Asked once the focus has settled on the control the user went to.
        QTimer::singleShot(0, field, [field] {
            // The QPointer turns null if the field is destroyed before the timer fires, and the
            // cast then yields null and nothing runs; the same happens for a widget that is not a
            // QLineEdit.
            if (auto* edit = qobject_cast<QLineEdit*>(field.data()))
                ui::guard(edit, [edit] { invoiceExistencePrompt(edit->text()); });
        });
    });
}

} // namespace devices
