// The software register's add, modify and delete forms as members of the record families.
#include "software/record_members.h"

#include "software/associate_form.h"
#include "software/form_names.h"
#include "software/record_view.h"

#include "masterdata/form_parts.h"

#include "ui/form_host.h"

#include <QBoxLayout>

#include <memory>

namespace software {

masterdata::RecordDeleteFormDef deleteMember(ui::FormHost* host) {
    masterdata::RecordDeleteFormDef d;
    d.formClass = QStringLiteral("TForm45");
    d.instance = QString::fromLatin1(form_name::SoftwareDelete);
    d.caption = QStringLiteral("Szoftver adatok törlése:");
    d.table = "tbl_Szoftver";
    d.variant = masterdata::RecordDeleteFormDef::Variant::Cascade;
    d.details = {"tbl_Szoftver_szg", "tbl_Szoftver_elem"};
    d.emptyMessage = QStringLiteral("Üres a szoftver adattábla !!!");
    d.emptyCaption = QStringLiteral("Figyelem:");
    d.question = QStringLiteral("Biztosan törli az adatokat ?");
    d.questionCaption = QStringLiteral("Figyelem");
    d.deleteHint = QStringLiteral("Adatrekord törlése !");
    d.extend = [host](masterdata::RecordDeleteForm& form, const masterdata::FormPages& pages) {
        pages.fieldsPage->addWidget(new RecordView(RecordView::Mode::Sheet, &form, host), 1);
    };
    d.shown = [](masterdata::RecordDeleteForm& form) {
        if (auto* view = form.findChild<RecordView*>()) view->reset();
    };
    return d;
}

void createRecordForms(ui::FormHost& host) {
    masterdata::RecordDeleteFormDef remove = deleteMember(&host);
    const QString deleteName = remove.instance;
    host.add(deleteName, std::make_unique<masterdata::RecordDeleteForm>(std::move(remove)));
    host.add(QString::fromLatin1(form_name::SoftwareAssociate), std::make_unique<AssociateForm>(&host));
}

} // namespace software
