// The issue offer of the repair add and modify forms: an operation that used a hardware element
// may record the element's issue from the warehouse at once. The offer asks, looks the element up
// and fills the warehouse issue form through the element register's prefill call before showing
// it; whatever happens there, the repair form goes on and the operation is stored.
#pragma once

#include <QString>

namespace ui {
class FormHost;
}

namespace repairs {

// Asks "Ön adott meg felhasznált hardver elemet ! ..." and on Yes looks `element` up. A lookup
// error ("Hiba történt !!!" / "Config állomány:") or a missing element ("Nem találhatók a hardver
// elem adatai !!!") opens nothing, nor does a failed lookup of the document counter, nor a host
// without the issue form. True when the issue form was shown.
bool offerIssue(ui::FormHost* host, const QString& element, const QString& deviceSerial,
                const QString& repairDate);

} // namespace repairs
