// Creation of the software register's forms and reports at start-up.
#pragma once

#include "ui/error_handler.h"

#include <span>

namespace ui {
class FormHost;
}

namespace software {

// The messages of the software modify form's inputs whose conversion errors have a text of their own.
std::span<const ui::FieldMessage> fieldMessages();

// Creates every form of the software register once in the host and registers its field messages and reports.
void createForms(ui::FormHost& host);

} // namespace software
