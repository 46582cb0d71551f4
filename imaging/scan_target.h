// The form that opened the scanner and receives its picture. The photo popups of the add and modify
// forms are targets: an add form sets its unbound picture; a modify form first puts its table into
// edit state, so that only its own save writes the photo. Header only, so that a form family can be a
// target without linking the scanner form.
#pragma once

#include "imaging/form_names.h"

#include "ui/form_host.h"

#include <QDialog>
#include <QImage>
#include <QVariant>

namespace imaging {

class ScanTarget {
public:
    // The picture "Tárol" hands over, already fitted to the photo box.
    virtual void receiveScan(const QImage& picture) = 0;

protected:
    ~ScanTarget() = default;
};

// The property of the scanner form that holds its target while it is showing.
inline constexpr char kScanTargetProperty[] = "scanTarget";

// Shows the scanner form with `target` as the receiver of its picture; QDialog::Rejected when the
// program has no scanner form.
inline int showScanner(ui::FormHost& host, ScanTarget& target) {
    QDialog* form = host.form(QString::fromLatin1(names::Scanner));
    if (!form) return QDialog::Rejected;
    form->setProperty(kScanTargetProperty, QVariant::fromValue(static_cast<void*>(&target)));
    return host.show(*form);
}

} // namespace imaging
