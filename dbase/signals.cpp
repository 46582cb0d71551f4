/*
 * Installs the engine's bus and wake handlers through their own installers, keeping no state here.
 */
#include "signals.h"

#include "file_lock.h"
#include "table_file_parts.h"

namespace dbase {

void installSignalHandlers() {
    file_parts::installBusHandler();
    installWakeHandler();
}

} // namespace dbase
