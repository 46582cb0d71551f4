// The element record as the element forms show it (control, label, field, lookup list), written once;
// each family's descriptor is made from this table. Beside it the parts every element form shares:
// the characteristic picker with its grid and "Törlés" popup, the read-only characteristic grid and
// the photo with its popup, and the lookups of the element's rows in other tables (characteristics,
// warehouse movement items, software) that the rename and delete rules need.
#pragma once

#include "masterdata/record_fields.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QBoxLayout;
class QWidget;

namespace dbase {
class Table;
}

namespace masterdata {
struct BrowseField;
struct DeleteFormField;
struct FormPages;
struct ModifyInput;
} // namespace masterdata

namespace ui {
class FormHost;
}

namespace elements {

// Read-only: the name (renamed through its dialog) and the stock figures.
using ElementField = masterdata::RecordField;

const std::vector<ElementField>& elementFields();

// The browse form writes the label of RTTSZ its own way.
std::vector<masterdata::BrowseField> browseFields();
std::vector<masterdata::DeleteFormField> deleteFields();
std::vector<masterdata::ModifyInput> modifyInputs();

QString generalTab(); // "Általános adatok"
QString photoTab();   // "Fotó"

// Where a characteristic picker stores its rows.
enum class CharacteristicTarget {
    Staging, // the add form: Hardver_elem_tet_tmp, no element yet
    Element, // the modify form: Hardver_elem_tet under the current element's name
};

// "Egyéb jellemzők" (DBLookupComboBox5), "Egyéb jellemzők értéke" (Edit9), "Tárol" (SpeedButton3) and the
// characteristic grid DBGrid1 with its "Törlés" popup (rls1), added to `layout`.
void addCharacteristicPicker(QWidget* form, QBoxLayout& layout, CharacteristicTarget target);
// Reads the picker's list again and empties the picker and the value.
void resetCharacteristicPicker(QWidget* form);

// The read-only grid of the current element's characteristics under "Egyéb jellemzők".
void addCharacteristicGrid(QWidget* form, QBoxLayout& layout, const char* objectName = "DBGrid1");

// The photo control DBImage1 on the photo page: unbound (the add form) or bound to the element's FOTO;
// with the full popup or the two switches only.
void addPhoto(QWidget* form, QBoxLayout& layout, bool bound, bool fullPopup, ui::FormHost* host);
// Centred, not stretched, the popup ticks to match.
void resetPhoto(QWidget* form);

// --- The element's rows in other tables, read through cursors of their own (the shared cursors
// neither move nor tell their views).

// The number of warehouse movement items that carry `name` in MEGN, deleted ones left out.
std::uint32_t movementItemsOf(dbase::Table& movements, const QString& name);
// Whether the element on `elements`' current record has a movement item or a stock other than 0.
bool hasMovementsOrStock(dbase::Table& elements, dbase::Table& movements);

// Record numbers of the rows of `table` whose `field` holds `name` exactly, collected before anyone
// writes (rows leave a view keyed by the name as they change).
std::vector<std::uint32_t> rowsNaming(dbase::Table& table, const std::string& field, const QString& name);
// Writes `name` into `field` of each of those rows of `table` (a cursor of its own), each row posted.
void renameRows(dbase::Table& table, const std::string& field, const std::vector<std::uint32_t>& rows,
                const QString& name);

} // namespace elements
