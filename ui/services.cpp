/*
 * Keeps the run's one Services pointer; setServices() must install it before services() is first
 * called.
 */
#include "services.h"

#include <QtGlobal>

namespace ui {

namespace {
Services* current = nullptr;
}

Services& services() {
    Q_ASSERT_X(current, "ui::services", "no services installed");
    return *current;
}

QString applicationTitle() {
    return QStringLiteral("Kelvaro");
}

void setServices(Services* services) {
    current = services;
}

} // namespace ui
