/*
 * Hands the host each housekeeping form class together with the instance name it is found by, then
 * leaves the export dialogs to createRecordExportDialogs. Class and name must stay paired: TForm65
 * goes with form::Reindex, which is "Form65".
 */
#include "housekeeping/forms.h"

#include "housekeeping/archive_forms.h"
#include "housekeeping/backup_log_form.h"
#include "housekeeping/form_names.h"
#include "housekeeping/record_export_members.h"
#include "housekeeping/table_care_forms.h"

#include "ui/form_host.h"

namespace housekeeping {

void createForms(ui::FormHost& host) {
    host.createLater<TForm65>(QString::fromLatin1(form::Reindex));
    host.createLater<TForm66>(QString::fromLatin1(form::Purge));
    host.createLater<TForm67>(QString::fromLatin1(form::Undelete));
    host.createLater<TForm182>(QString::fromLatin1(form::BackupLog));
    host.createLater<TForm183>(QString::fromLatin1(form::Backup));
    host.createLater<TForm184>(QString::fromLatin1(form::Restore));
    createRecordExportDialogs(host);
}

} // namespace housekeeping
