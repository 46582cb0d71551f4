// A filter builder form's condition rows as the tests drive them, found by the controls' object
// names: row r (from 0) is Label<r+3>, ComboBox<3r+1> (field), ComboBox<3r+2> (operator),
// Edit<r+1> (value) and ComboBox<3r+3> (connector).
#pragma once

#include "tests/support/data_module_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace testsupport {

struct FilterRowControls {
    QLabel* label = nullptr;
    QComboBox* field = nullptr;
    QComboBox* op = nullptr;
    QLineEdit* value = nullptr;
    QComboBox* connector = nullptr;
};

// The controls of row `r`; a test failure (and std::runtime_error) when the form has no such row.
inline FilterRowControls filterRow(const QObject& form, int r) {
    auto name = [](const char* kind, int number) {
        return QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(number);
    };
    return {child<QLabel>(form, name("Label", r + 3)), child<QComboBox>(form, name("ComboBox", 3 * r + 1)),
            child<QComboBox>(form, name("ComboBox", 3 * r + 2)), child<QLineEdit>(form, name("Edit", r + 1)),
            child<QComboBox>(form, name("ComboBox", 3 * r + 3))};
}
inline FilterRowControls filterRow(const QObject* form, int r) {
    return filterRow(*form, r);
}

// How many condition rows the form has: its value inputs Edit1, Edit2, ... in a row.
inline int filterRowCount(const QObject& form) {
    int rows = 0;
    while (form.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(rows + 1)))
        ++rows;
    return rows;
}

} // namespace testsupport
