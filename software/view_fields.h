// The software record as the viewing forms show it: the read-only fields of the browse forms in
// their tab order with their controls and labels, and the 27 grid columns with their titles that
// the searches, the tabular view and the two collected views share.
#pragma once

#include "masterdata/grid_browse_form.h"
#include "ui/table_model.h"

#include <string>
#include <vector>

class QWidget;

namespace masterdata {
struct BrowseField;
struct FormPages;
} // namespace masterdata

namespace software {

// The fields of the browse forms, SORSZ to EB and the description, with the controls of the modify
// form ("DBEdit19" for SORSZ, "DBLookupComboBox1" for SZTIP ...).
std::vector<masterdata::BrowseField> browseFields();

// The grid's columns in field order, SORSZ to EB, with their titles.
const std::vector<ui::GridColumn>& gridColumns();
// The columns with `first` in front, in that order, and the rest in field order.
std::vector<ui::GridColumn> columnsWithFirst(const std::vector<std::string>& first);

// The 27 columns as popup items, with a separator after "Szoftver típus", "Nyelv", "Licenc
// konstrukció" and "Számv. ért." (31 items).
std::vector<masterdata::GridItem> gridItems();

// What the browse forms show besides the fields: the device and element association grids
// (DBGrid2, DBGrid1) under the fields and the photo with its view-only popup on the second tab.
void addSoftwareDetails(QWidget* form, const masterdata::FormPages& pages);
// The photo popup's show reset ("Igazítás középre" checked, "Kitöltés" unchecked).
void resetPhoto(QWidget* form);

} // namespace software
