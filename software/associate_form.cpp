// The software association form.
#include "software/associate_form.h"

#include "software/form_names.h"
#include "software/licence_check.h"
#include "software/record_view.h"

#include "masterdata/form_parts.h"
#include "masterdata/tables.h"

#include "dbase/table.h"
#include "ui/default_buttons.h"
#include "ui/enter_to_next.h"
#include "ui/error_handler.h"
#include "ui/form_host.h"
#include "ui/navigator_bar.h"
#include "ui/read_only_look.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace software {

// Builds the count panel with its buttons first and the record view under it. The host may be
// null: the hub button then opens nothing, but still reloads the lookups.
AssociateForm::AssociateForm(ui::FormHost* host, QWidget* parent) : QDialog(parent), host_(host) {
    setObjectName(QString::fromLatin1(form_name::SoftwareAssociate));
    setProperty("formClass", masterdata::formClassOf(objectName()));
    setWindowTitle(QStringLiteral("Szoftver társítása hardver eszközhöz és / vagy hardver elemhez:"));

    auto* layout = new QVBoxLayout(this);
    const masterdata::CountPanel panel = masterdata::addCountPanel(this);
    Label2 = panel.count;
    auto* hub =
        masterdata::hintSpeedButton(this, QStringLiteral("SpeedButton1"),
                                    QStringLiteral("Törzsadat karbantartás|Törzsadatok karbantartása !"));
    // view_ is still null when this is connected; the handler reads the member at the click, when
    // the constructor has set it. The lookups are reloaded once showHostForm returns, whether or
    // not anything was changed there.
    connect(hub, &QToolButton::clicked, this, [this] {
        if (host_) masterdata::showHostForm(*host_, QString::fromLatin1(form_name::MasterDataHub));
        if (view_) ui::guard(this, [this] { view_->reloadLookups(); });
    });
    // Index 0 puts the button in front of what the panel already holds.
    panel.layout->insertWidget(0, hub);
    using Nav = ui::NavigatorBar;
    DBNavigator1 =
        masterdata::addNavigator(panel, &masterdata::dataModuleTable(masterdata::table::tbl_Szoftver),
                                 {Nav::First, Nav::Prior, Nav::Next, Nav::Last, Nav::Cancel});
    // The hints go by position: four for the moves, four empty places for buttons this navigator
    // does not have, and the ninth for Cancel. Leaving out an empty one would shift the Cancel
    // text to another button.
    DBNavigator1->setHints({QStringLiteral("Első rekord|Első rekord !"),
                            QStringLiteral("Előző rekord|Előző rekord !"),
                            QStringLiteral("Következő rekord|Következő rekord !"),
                            QStringLiteral("Utolsó rekord|Utolsó rekord !"), QString(), QString(), QString(),
                            QString(), QStringLiteral("Elvet|Elvet !")});
    panel.layout->addStretch();
    QPushButton* check = masterdata::addPanelButton(panel, "BitBtn2", QStringLiteral("Ellenőriz"),
                                                    QStringLiteral("Licencek számának ellenőrzése !"));
    connect(check, &QPushButton::clicked, this, ui::guarded(check, [this](bool) { BitBtn2Click(); }));
    QPushButton* finish = masterdata::addFinishButton(panel);
    connect(finish, &QPushButton::clicked, this, ui::guarded(finish, [this](bool) { BitBtn1Click(); }));
    layout->addWidget(panel.frame);

    // The dialog is the view's Qt parent and deletes it; the layout's stretch of 1 gives the view
    // the spare height.
    view_ = new RecordView(RecordView::Mode::Associating, this, host);
    layout->addWidget(view_, 1);
    ui::enterToNextAll(this);
    ui::noDefaultButtons(this);
    ui::readOnlyLook(this);
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. They are left out so that the view is not reset under the user.
void AssociateForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) ui::guard(this, [this] { FormShow(); });
}

// Runs at each showing the program asks for, so a form shown again gets a fresh count, current
// button states and a reset view.
void AssociateForm::FormShow() {
    masterdata::showRecordCount(Label2, view_->table());
    DBNavigator1->updateButtons();
    view_->reset();
}

// Only closes the dialog with the Accepted result; nothing is stored at this point.
void AssociateForm::BitBtn1Click() {
    accept();
}

void AssociateForm::BitBtn2Click() {
    // The controls are found by object name, so renaming one in the record view breaks this check
    // without a compile error. If DBEdit7 is absent or is not a line edit, the cast gives null and
    // an empty text is passed on.
    auto* licences = qobject_cast<QLineEdit*>(view_->control(QStringLiteral("DBEdit7")));
    reportLicences(currentSoftwareInput(LicenceCaller::Associate,
                                        view_->shownText(QStringLiteral("DBLookupComboBox7")),
                                        licences ? licences->text() : QString()));
}

} // namespace software
