// The issue offer (see issue_offer.h).
#include "repairs/issue_offer.h"
#include "repairs/form_names.h"

#include "masterdata/form_parts.h"
#include "masterdata/tables.h"

#include "elements/issue_prefill.h"

#include "dbase/error.h"
#include "dbase/table.h"
#include "ui/form_host.h"
#include "ui/services.h"

#include <memory>

namespace repairs {

bool offerIssue(ui::FormHost* host, const QString& element, const QString& deviceSerial,
                const QString& repairDate) {
    if (!ui::services().ask(
            QStringLiteral("Ön adott meg felhasznált hardver elemet !   Kívánja most a raktári "
                           "kivételezést is rögzíteni ?"),
            QStringLiteral("Figyelem:")))
        return false;
    // The element on a cursor of its own: the element register's views stay where they are.
    std::unique_ptr<dbase::Table> own =
        dbase::Table::cursorOf(masterdata::dataModuleTable(masterdata::table::tbl_Hardver_elem));
    bool found = false;
    try {
        own->setMasterSource(nullptr);
        own->setFiltered(false);
        own->setIndexName("MEGNEV");
        found = own->findKey(element.trimmed().toStdString());
    } catch (const dbase::Error&) {
        ui::services().message(QStringLiteral("Hiba történt !!!"), QStringLiteral("Config állomány:"));
    }
    if (!found) {
        ui::services().message(QStringLiteral("Nem találhatók a hardver elem adatai !!!"),
                               QStringLiteral("Figyelem:"));
        return false;
    }
    // The document number is proposed only when the counter could be read: a failed lookup must not
    // hand out a number that may already be in use (the message has been shown).
    const std::optional<elements::IssuePrefill> prefill = elements::repairIssuePrefill(
        *own, masterdata::dataModuleTable(masterdata::table::tbl_Config), deviceSerial.trimmed(),
        repairDate.trimmed(), ui::services().now().date().year());
    if (!prefill || !host || !elements::prefillIssueForm(*host, *prefill)) return false;
    host->show(QString::fromLatin1(form_name::IssueForm));
    return true;
}

} // namespace repairs
