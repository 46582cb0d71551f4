// Creation of the image capture subsystem's forms at start-up. The picture loader and the photo fit
// are plain routines of the subsystem's shared part (picture_loader.h, photo_fit.h) and need none.
#pragma once

namespace ui {
class FormHost;
}

namespace imaging {

void createForms(ui::FormHost& host);

} // namespace imaging
