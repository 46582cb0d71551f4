// The issue form's prefill call: fills the form's inputs by object name and marks the form so that its
// next show keeps them.
#include "elements/issue_prefill.h"
#include "elements/form_names.h"

#include "dbase/error.h"
#include "dbase/table.h"
#include "store/config.h"
#include "ui/form_host.h"
#include "ui/number_text.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cmath>

namespace elements {

namespace {

// An edit that is not found is skipped silently, so a renamed control simply stays unfilled.
void setEdit(QDialog& form, const char* name, const QString& text) {
    if (auto* e = form.findChild<QLineEdit*>(QString::fromLatin1(name))) e->setText(text);
}

} // namespace

std::optional<IssuePrefill> repairIssuePrefill(dbase::Table& element, dbase::Table& config,
                                               const QString& deviceSerial, const QString& repairDate,
                                               int year) {
    // An inactive table or one without a current record ends the call before the configuration is
    // consulted.
    if (!element.active() || element.recNo() == 0) return std::nullopt;
    IssuePrefill p;
    p.name = QString::fromStdString(element.asString("MEGNEV"));
    p.type = QString::fromStdString(element.asString("ELEMTIP"));
    p.manufacturer = QString::fromStdString(element.asString("GYARTO"));
    // A blank year becomes empty text, so it is not shown as a number.
    p.year = element.isBlank("GYARTEV") ? QString() : QString::number(element.asInt("GYARTEV"));
    p.stock = ui::shownNumber(element.asFloat("AKTK"));
    // With 7 as the stored item number the form offers 8; MovementForm::FormShow subtracts the 1
    // again.
    p.itemNumber = element.asInt("RTTSZ") + 1;
    p.reason = QString::fromUtf8(kBuildInReason);
    p.otherA = deviceSerial.trimmed() + QStringLiteral(". s.sz. hardver eszköz");
    p.otherB = QStringLiteral("Jav./Karb. dátuma: ") + repairDate;
    const std::optional<long long> counter =
        store::proposeNextNumber(config, store::config_key::WarehouseDocument);
    // Without a counter the whole prefill is dropped, including the texts gathered above.
    if (!counter) return std::nullopt;
    p.documentCounter = *counter;
    p.documentYear = year;
    return p;
}

// Fills the form but does not show it; the caller does that afterwards, as FormShow picks up the
// properties set here.
bool prefillIssueForm(ui::FormHost& host, const IssuePrefill& p) {
    QDialog* form = host.form(QString::fromLatin1(form_name::Issue));
    if (!form) return false;
    setEdit(*form, "Edit6", p.name);
    setEdit(*form, "Edit9", p.type);
    setEdit(*form, "Edit7", p.manufacturer);
    setEdit(*form, "Edit8", p.year);
    setEdit(*form, "Edit12", p.stock);
    setEdit(*form, "Edit10", QString::number(p.itemNumber));
    setEdit(*form, "Edit13",
            QString::fromStdString(store::warehouseDocumentNumber(p.documentCounter, p.documentYear)));
    setEdit(*form, "Edit15", p.otherA);
    setEdit(*form, "Edit16", p.otherB);
    setEdit(*form, "MaskEdit1", QString());
    if (auto* c = form->findChild<QComboBox*>(QStringLiteral("ComboBox1"))) c->setEditText(p.reason);
    if (auto* m = form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))) m->clear();
    // FormShow copies counter and year into the document that the save stores, so they must belong
    // to the number written to Edit13.
    form->setProperty(kIssueDocumentCounterProperty, p.documentCounter);
    form->setProperty("IssueDocumentYear", p.documentYear);
    // Good for one show: FormShow switches it off, and the show after that resets everything.
    form->setProperty(kIssuePrefilledProperty, true);
    return true;
}

} // namespace elements
