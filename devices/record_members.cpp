#include "devices/record_members.h"

#include "devices/detail_pickers.h"
#include "devices/device_fields.h"
#include "devices/form_names.h"

#include "masterdata/form_parts.h"

#include "dbase/table.h"
#include "ui/conversion.h"
#include "ui/form_host.h"
#include "ui/services.h"

#include <memory>

namespace devices {

namespace {

using Nav = ui::NavigatorBar;

const QString kError = QStringLiteral("Hiba történt:");

QDate dateOrInvalid(const QString& text) {
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy.MM.dd"));
}

DetailTargets modifyTargets() {
    DetailTargets t;
    t.users = "tbl_Hardver_fh";
    t.characteristics = "tbl_Hardver_tet";
    t.serial = []() -> std::optional<long long> {
        return masterdata::dataModuleTable("tbl_Hardver").asInt("SORSZ");
    };
    return t;
}

} // namespace

bool datesPass(const QString& purchase, const QString& inUse) {
    const bool hasPurchase = !ui::isBlankDate(purchase);
    const bool hasInUse = !ui::isBlankDate(inUse);
    const QDate bought = dateOrInvalid(purchase);
    const QDate used = dateOrInvalid(inUse);
    if (hasPurchase && !bought.isValid()) {
        ui::services().message(QStringLiteral("Hibás a beszerzés dátuma adat !!!"), kError);
        return false;
    }
    if (hasInUse && !used.isValid()) {
        ui::services().message(QStringLiteral("Hibás a használatba vétel dátuma adat !!!"), kError);
        return false;
    }
    if (hasPurchase && hasInUse && bought > used) {
        ui::services().message(
            QStringLiteral("A használatba vétel dátuma nem lehet kisebb, mint a beszerzés dátuma !!!"),
            QStringLiteral("Figyelem:"));
        return false;
    }
    return true;
}

masterdata::RecordModifyFormDef modifyMember(ui::FormHost* host) {
    masterdata::RecordModifyFormDef d;
    d.formClass = QStringLiteral("TForm31");
    d.formName = QString::fromLatin1(form_name::DeviceModify);
    d.caption = QStringLiteral("Hardver eszköz adatok módosítása:");
    d.table = "tbl_Hardver";
    d.variant = masterdata::ModifyVariant::ModifyButton;
    d.inputs = modifyInputs();
    d.navigatorButtons = {Nav::First, Nav::Prior, Nav::Next, Nav::Last, Nav::Cancel};
    d.navigatorHints = {{Nav::First, QStringLiteral("Első rekord|Első rekord !")},
                        {Nav::Prior, QStringLiteral("Előző rekord|Előző rekord !")},
                        {Nav::Next, QStringLiteral("Következő rekord|Következő rekord !")},
                        {Nav::Last, QStringLiteral("Utolsó rekord|Utolsó rekord !")},
                        {Nav::Cancel, QStringLiteral("Elvet|Elvet !")}};
    d.requiredFields = {"MEGNEV", "ESZKTIP"};
    d.requiredMessage = QStringLiteral("A megnevezés és az eszköz típus megadása kötelező !!!");
    d.beforePost = [](masterdata::RecordModifyForm& form) {
        dbase::Table& t = form.table();
        if (!datesPass(QString::fromStdString(t.asString("BESZDAT")),
                       QString::fromStdString(t.asString("HVETDAT"))))
            return false;
        resetDetailPickers(&form);
        return true;
    };
    d.fieldsTab = generalTab();
    d.otherTab = otherTab();
    d.extend = [host](masterdata::RecordModifyForm& form, const masterdata::FormPages& pages) {
        const DetailTargets targets = modifyTargets();
        addDeviceDetails(&form, pages, true, host, &targets);
    };
    d.shown = [](masterdata::RecordModifyForm& form) {
        resetDetailPickers(&form);
        resetPhoto(&form);
    };
    return d;
}

masterdata::RecordDeleteFormDef deleteMember() {
    masterdata::RecordDeleteFormDef d;
    d.formClass = QStringLiteral("TForm32");
    d.instance = QString::fromLatin1(form_name::DeviceDelete);
    d.caption = QStringLiteral("Hardver eszköz adatok törlése:");
    d.table = "tbl_Hardver";
    d.variant = masterdata::RecordDeleteFormDef::Variant::Cascade;
    d.fields = deleteFields();
    d.details = {"tbl_Hardver_fh", "tbl_Hardver_tet"};
    d.emptyMessage = QStringLiteral("Üres a hardver eszköz adattábla !!!");
    d.emptyCaption = QStringLiteral("Figyelem:");
    d.question = QStringLiteral("Biztosan törli az adatokat ?");
    d.questionCaption = QStringLiteral("Figyelem");
    d.deleteHint = QStringLiteral("Adatrekord törlése !");
    d.fieldsTab = generalTab();
    d.otherTab = otherTab();
    d.extend = [](masterdata::RecordDeleteForm& form, const masterdata::FormPages& pages) {
        addDeviceDetails(&form, pages, false, nullptr);
    };
    d.shown = [](masterdata::RecordDeleteForm& form) { resetPhoto(&form); };
    return d;
}

void createRecordForms(ui::FormHost& host) {
    masterdata::RecordModifyFormDef modify = modifyMember(&host);
    const QString modifyName = modify.formName;
    host.add(modifyName, std::make_unique<masterdata::RecordModifyForm>(std::move(modify)));
    masterdata::RecordDeleteFormDef remove = deleteMember();
    const QString deleteName = remove.instance;
    host.add(deleteName, std::make_unique<masterdata::RecordDeleteForm>(std::move(remove)));
}

} // namespace devices
