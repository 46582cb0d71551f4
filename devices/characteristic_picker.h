// The characteristic picker the device and element forms share: "Egyéb jellemzők" (DBLookupComboBox5),
// "Egyéb jellemzők értéke" (Edit9) and "Tárol" (SpeedButton3) above the grid of the record's
// characteristics with its "Törlés" popup. What differs between the forms is told by a
// CharacteristicPicker: the grid's names, the table the rows go into, the list of types offered and
// the key that ties a new row to the record on screen.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>

class QBoxLayout;
class QWidget;

namespace dbase {
class Table;
}

namespace devices {

// Writes the key of the record on screen into a new characteristic row.
using RowOwner = std::function<void(dbase::Table&)>;

struct CharacteristicPicker {
    const char* grid = "DBGrid2";    // the grid's object name
    const char* removeItem = "rls2"; // its "Törlés" item's object name
    QString gridHint;                // hints of the grid and of the item, when they have one
    QString removeHint;
    std::string table;     // data-module component the rows go into
    std::string typeTable; // data-module component of the types offered, and its field
    std::string typeField;
    // Asked before a row is stored: the key writer for the record on screen, nullopt while none is
    // there (nothing is stored then). Not set for staging rows, which have no key yet.
    std::function<std::optional<RowOwner>()> owner;
};

// The picker and its grid, added to `layout`.
void addCharacteristicPicker(QWidget* form, QBoxLayout& layout, const CharacteristicPicker& picker);
// Reads the list of types again and empties the picker and the value.
void resetCharacteristicPicker(QWidget* form, const CharacteristicPicker& picker);

// The steps behind "Tárol" and "Törlés".
void storeCharacteristic(QWidget* form, const CharacteristicPicker& picker);
void removeCharacteristic(const CharacteristicPicker& picker);

} // namespace devices
