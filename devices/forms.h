// Creation of the device register's forms and reports at start-up.
#pragma once

#include "ui/error_handler.h"

#include <span>

namespace ui {
class FormHost;
}

namespace devices {

// The messages of the device modify form's inputs whose conversion errors have a text of their own.
std::span<const ui::FieldMessage> fieldMessages();
// The modify form's date inputs, refused when they hold no calendar date.
std::span<const ui::FieldMessage> dateFieldMessages();

// Creates every form of the device register once in the host and registers its field messages and reports.
void createForms(ui::FormHost& host);

} // namespace devices
