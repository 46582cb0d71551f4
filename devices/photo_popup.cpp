/*
 * Gives a photo box its right-click menu: loading, scanning and clearing on the full kind,
 * centring and stretching on every kind. The three content actions pass through startEditing(),
 * which puts a bound record into edit state, before they change the box; the two view switches
 * touch only how the picture is drawn. The popup and its menu are children of the box and are
 * destroyed with it. The host may be null, in which case scanning stays disabled.
 */
#include "devices/photo_popup.h"

#include "devices/photo_box.h"

#include "imaging/photo_fit.h"
#include "imaging/picture_loader.h"

#include "dbase/table.h"
#include "ui/error_handler.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QAction>
#include <QMenu>

namespace devices {

QString pictureFileFilter() {
    // Captions and patterns alternate, separated by bars, and several patterns under one caption
    // are separated by semicolons.
    return QStringLiteral("Minden ismert grafikus fájl|*.jpg;*.jpeg;*.bmp;*.tif|JPEG Fájlok|*.jpg;*.jpeg|"
                          "Bitmap Fájlok|*.bmp|Tagged Image Fájlok|*.tif");
}

PhotoPopup::PhotoPopup(PhotoBox* box, Kind kind, ui::FormHost* host)
    : QObject(box), box_(box), host_(host), menu_(new QMenu(box)) {
    menu_->setObjectName(QStringLiteral("PopupMenu3"));
    if (kind == Kind::Full) {
        QAction* load = addItem("Betltsfjlbl1", QStringLiteral("Betöltés fájlból"),
                                QStringLiteral("Fotó betöltése fájlból !"));
        QAction* scan = addItem("Beolvassszkennerrl1", QStringLiteral("Beolvasás szkennerről"),
                                QStringLiteral("Fotó beolvasása szkennerről !"));
        menu_->addSeparator()->setObjectName(QStringLiteral("N1"));
        QAction* clear = addItem("rls3", QStringLiteral("Törlés"), QStringLiteral("Fotó törlése !"));
        menu_->addSeparator()->setObjectName(QStringLiteral("N2"));
        // The content actions run through ui::guarded because they can touch files and the table;
        // the view switches below are connected directly.
        connect(load, &QAction::triggered, this, ui::guarded(box_, [this](bool) { Betltsfjlbl1Click(); }));
        connect(scan, &QAction::triggered, this,
                ui::guarded(box_, [this](bool) { Beolvassszkennerrl1Click(); }));
        connect(clear, &QAction::triggered, this, ui::guarded(box_, [this](bool) { rls3Click(); }));
        // The scanner form comes with the image capture subsystem; until it exists the item is off.
        connect(menu_, &QMenu::aboutToShow, this,
                [this, scan] { scan->setEnabled(host_ && host_->has(QString::fromLatin1(kScannerForm))); });
        // Sets the state right away as well, since the check above runs only when the menu is
        // about to show.
        scan->setEnabled(host_ && host_->has(QString::fromLatin1(kScannerForm)));
    }
    QAction* center = addItem("Igaztskzpre1", QStringLiteral("Igazítás középre"),
                              QStringLiteral("Fotó igazítása a mező közepére !"), true);
    QAction* stretch = addItem("Kitlts1", QStringLiteral("Kitöltés"),
                               QStringLiteral("Fotó kitöltése az egész mezőre !"), true);
    connect(center, &QAction::triggered, this, [this](bool) { Igaztskzpre1Click(); });
    connect(stretch, &QAction::triggered, this, [this](bool) { Kitlts1Click(); });

    box_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_->popup(box_->mapToGlobal(at)); });
    ui::setHint(box_, QStringLiteral("Használja a jobb egérgombot|Használja a jobb egérgombot !"));
    // Has to come after both view items are added, because reset() looks them up by name and uses
    // the result without a null check.
    reset();
}

QAction* PhotoPopup::addItem(const char* name, const QString& caption, const QString& hint, bool checkable) {
    QAction* a = menu_->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(checkable);
    ui::setHint(a, hint);
    return a;
}

QAction* PhotoPopup::item(const char* objectName) const {
    // Works because QMenu makes the actions it creates from a caption its own children. An item
    // the menu's kind lacks, such as "rls3" outside the full kind, gives null.
    return menu_->findChild<QAction*>(QString::fromLatin1(objectName));
}

// Returns the box and the check marks to centred and unstretched together. setChecked() does not
// emit triggered, so the click handlers do not run and the box has to be set here itself.
void PhotoPopup::reset() {
    box_->setCenter(true);
    box_->setStretch(false);
    item("Igaztskzpre1")->setChecked(true);
    item("Kitlts1")->setChecked(false);
}

// Tells the caller whether the box may be changed. An unbound box always may; a bound one may if
// its table is already being edited or has a current record that can be put into edit state.
bool PhotoPopup::startEditing() {
    dbase::Table* table = box_->table();
    if (!table) return true;
    ui::TableEvents& events = ui::TableEvents::of(*table);
    if (events.editing()) return true;
    // Only a record on screen is changed: editing an empty view would start a new record.
    if (!table->active() || table->recNo() == 0) return false;
    events.edit();
    return true;
}

void PhotoPopup::Betltsfjlbl1Click() {
    const QString name = ui::services().openFileName(QString(), QString(), pictureFileFilter());
    if (name.isEmpty()) return;
    const imaging::LoadedPicture loaded = imaging::loadPictureFile(name);
    switch (loaded.outcome) {
    case imaging::LoadedPicture::Outcome::Ignored:
        // An ignored file ends the action silently, while a failed one gets a message.
        return;
    case imaging::LoadedPicture::Outcome::Failed:
        ui::services().message(QStringLiteral("A kép nem tölthető be !!!"), QStringLiteral("Hiba történt:"));
        return;
    case imaging::LoadedPicture::Outcome::Loaded:
        break;
    }
    // Fitting is finished before startEditing(), so a cancelled dialog or a file that does not
    // load never puts the record into edit state.
    const QImage fitted = imaging::fitPhoto(loaded.image);
    if (startEditing()) box_->setPicture(fitted);
}

void PhotoPopup::Beolvassszkennerrl1Click() {
    if (host_) imaging::showScanner(*host_, *this);
}

// Takes the finished scan from the scanner form that was given this popup. The picture goes in as
// received, without the fitting that a loaded file gets here.
void PhotoPopup::receiveScan(const QImage& picture) {
    if (startEditing()) box_->setPicture(picture);
}

void PhotoPopup::rls3Click() {
    // Clearing passes an empty picture to the box, which on a bound one also empties the field of
    // the edited record.
    if (startEditing()) box_->clear();
}

void PhotoPopup::Igaztskzpre1Click() {
    // Qt flips a checkable action before it emits triggered, so isChecked() already gives the new
    // state.
    box_->setCenter(item("Igaztskzpre1")->isChecked());
}

void PhotoPopup::Kitlts1Click() {
    // While this is on, the centring switch keeps its value but has no visible effect.
    box_->setStretch(item("Kitlts1")->isChecked());
}

} // namespace devices
