// The users and characteristics of a device as the add and modify forms collect them: a user picker
// with its store button, a characteristic picker with its value and store button, and a "Törlés"
// popup on each grid. The add form stores into its staging tables (no serial number yet); the
// modify form stores straight into the detail tables under the device's serial number.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>

class QBoxLayout;
class QComboBox;
class QLineEdit;
class QWidget;

namespace ui {
class DbGrid;
}

namespace devices {

struct DetailTargets {
    std::string users;           // data-module component the users go into
    std::string characteristics; // the same for the characteristics
    // The serial number the rows get (nullopt while no record is on screen: nothing is stored);
    // empty for staging tables, which have no SORSZ to fill.
    std::function<std::optional<long long>()> serial;
};

// The pickers and the two grids (DBGrid1 users, DBGrid2 characteristics), added to `layout`.
void addDetailPickers(QWidget* form, QBoxLayout& layout, const DetailTargets& targets);

// Reads the pickers' lists again and clears the pickers and the value.
void resetDetailPickers(QWidget* form);

// The steps behind the buttons and popup items, on the form's controls.
// (The characteristic picker's are in characteristic_picker.h.)
void storeUser(QWidget* form, const DetailTargets& targets);  // SpeedButton2
void removeUser(QWidget* form, const DetailTargets& targets); // rls1

} // namespace devices
