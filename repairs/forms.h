// Creation of the repair and maintenance log's forms and reports at start-up.
#pragma once

namespace ui {
class FormHost;
}

namespace repairs {

// Creates every form of the repair log once in the host and registers its reports.
void createForms(ui::FormHost& host);

} // namespace repairs
