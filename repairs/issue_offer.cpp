// The issue offer (see issue_offer.h).
#include "repairs/issue_offer.h"

#include "repairs/form_names.h"

#include "masterdata/form_parts.h"

#include "app/config.h"
#include "dbase/error.h"
#include "dbase/table.h"
#include "ui/form_host.h"
#include "ui/services.h"

#include <memory>

namespace repairs {

bool offerIssue(ui::FormHost* host, const QString& element, const QString& deviceSerial,
                const QString& repairDate) {
    (void)deviceSerial;
    (void)repairDate;
    if (!ui::services().ask(
            QStringLiteral(
                "Ön adott meg felhasznált hardver elemet !   Kívánja most a raktári kivételezést is "
                "rögzíteni ?"),
            QStringLiteral("Figyelem:")))
        return false;
    // The element on a cursor of its own: the element register's views stay where they are.
    std::unique_ptr<dbase::Table> own =
        dbase::Table::cursorOf(masterdata::dataModuleTable("tbl_Hardver_elem"));
    bool found = false;
    try {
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
    // The document number is proposed only when the counter could be read: a failed lookup must
    // not hand out a number that may already be in use.
    const std::optional<long long> counter =
        app::proposeNextNumber(masterdata::dataModuleTable("tbl_Config"), app::config_key::WarehouseDocument);
    if (!counter) return false;
    if (!host || !host->form(QString::fromLatin1(form_name::IssueForm))) return false;
    return false;
}

} // namespace repairs
