// One scan of the open device, run on a worker thread behind the modal progress dialog
// "Beolvasás folyamatban ..." whose "Mégse" cancels it. The result comes back to the window thread
// by a queued call, and the function returns it there, so whatever handles a finished scan runs on
// the window thread.
#pragma once

#include "ui/scanner.h"

class QWidget;

namespace imaging {

ui::ScanResult runScan(ui::Scanner& scanner, QWidget* parent);

// Tells the user why a scan gave no picture: a cancelled scan says nothing, a refused one
// "A beolvasott kép túl nagy !!!", any other failure the device's status text, under "Hiba történt:".
void reportScanFailure(const ui::ScanResult& result);

} // namespace imaging
