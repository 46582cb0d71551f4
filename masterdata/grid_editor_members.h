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

// The members in form order (TForm3 .. TForm11, TForm145, TForm186).
std::span<const GridEditorFormDef> referenceGridEditors();

class TForm3 : public GridEditorForm {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
};

class TForm4 : public GridEditorForm {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
};

class TForm5 : public GridEditorForm {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);
};

class TForm6 : public GridEditorForm {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);
};

class TForm7 : public GridEditorForm {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);
};

class TForm8 : public GridEditorForm {
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);
};

class TForm9 : public GridEditorForm {
    Q_OBJECT
public:
    explicit TForm9(QWidget* parent = nullptr);
};

class TForm10 : public GridEditorForm {
    Q_OBJECT
public:
    explicit TForm10(QWidget* parent = nullptr);
};

class TForm11 : public GridEditorForm {
    Q_OBJECT
public:
    explicit TForm11(QWidget* parent = nullptr);
};

// Repair operations; opened from the repair forms.
class TForm145 : public GridEditorForm {
    Q_OBJECT
public:
    explicit TForm145(QWidget* parent = nullptr);
};

// Directory entry types; opened by the directory forms. No show handler (its label is written by
// the table events only) and no navigator hints.
class TForm186 : public GridEditorForm {
    Q_OBJECT
public:
    explicit TForm186(QWidget* parent = nullptr);
};

// Creates Form3 .. Form11, Form145 and Form186 in the host. Needs the data module.
void createGridEditors(ui::FormHost& host);

} // namespace masterdata
