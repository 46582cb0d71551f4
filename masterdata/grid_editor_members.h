// The editors of the one-column reference tables: device and element types and characteristics,
// software types and releases, licence types, constructions and units, repair operations and
// directory entry types. Each is the grid editor over its table under its own form name.
#pragma once

#include "masterdata/grid_editor_form.h"

#include <span>

namespace ui {
class FormHost;
}

namespace masterdata {

// The members in form order (Form3 .. Form11, Form145, Form186).
std::span<const GridEditorFormDef> referenceGridEditors();

// Creates Form3 .. Form11, Form145 and Form186 in the host. Needs the data module.
void createGridEditors(ui::FormHost& host);

} // namespace masterdata
