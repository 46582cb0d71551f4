/*
 * Turns one form class into eleven editors by means of a static table of descriptors. Registration
 * walks the table and gives the host each descriptor under its instance name, so a further editor
 * of this kind is a further row. Other code reads the same table through a span.
 */
#include "masterdata/grid_editor_members.h"

#include "masterdata/form_names.h"

#include "ui/form_host.h"

#include <memory>

namespace masterdata {

namespace {

// In form order.
const GridEditorFormDef kMembers[] = {
    {form::DeviceTypes, "Hardver eszköz típusok karbantartása:", "tbl_T_Eszktip", "ESZKTIP",
     "Hardver eszköz típus"},
    {form::DeviceCharacteristicTypes, "Hardver eszköz jellemzők karbantartása:", "tbl_T_Heszkjtip",
     "HESZKJTIP", "Hardver eszköz jellemző"},
    {form::ElementTypes, "Hardver elem típusok karbantartása:", "tbl_T_Elemtip", "ELEMTIP",
     "Hardver elem típus"},
    {form::ElementCharacteristicTypes, "Hardver elem jellemzők karbantartása:", "tbl_T_Heljtip", "HELJTIP",
     "Hardver elem jellemző"},
    {form::SoftwareTypes, "Szoftver típusok karbantartása:", "tbl_T_Szoftv_tip", "SZTIP", "Szoftver típus"},
    {form::SoftwareReleases, "Szoftver kiadások karbantartása:", "tbl_T_Szoftv_kiadas", "KIADAS",
     "Szoftver kiadás"},
    {form::LicenceTypes, "Licenc típusok karbantartása:", "tbl_T_Szoftv_lictip", "LICTIP", "Licenc típus"},
    {form::LicenceConstructions, "Licenc konstrukciók karbantartása:", "tbl_T_Szoftv_lkonstr", "LKONSTR",
     "Licenc konstrukció"},
    {form::LicenceUnits, "Licenc mértékegységek karbantartása:", "tbl_T_Szoftv_megys", "MEGYS",
     "Licenc mértékegység"},
    {form::RepairOperations, "Javítási / karbantartási műveletek:", "tbl_T_Jav_muv", "MUVELET",
     "Javítási / karbantartási művelet"},
    {form::DirectoryTypes, "Címtár típusok karbantartása:", "tbl_T_Ctip", "CIMTTIP", "Címtár típus",
     /*countOnShow=*/false, /*navigatorHints=*/false},
};

} // namespace

// The span points straight at the static table, so it stays valid while the program runs and the
// caller frees nothing.
std::span<const GridEditorFormDef> referenceGridEditors() {
    return kMembers;
}

void createGridEditors(ui::FormHost& host) {
    // The whole descriptor goes along with the name: the directory types row switches off
    // countOnShow and navigatorHints, the other rows keep the defaults.
    for (const GridEditorFormDef& member : kMembers)
        host.createLater<GridEditorForm>(QString::fromLatin1(member.instance), member);
}

} // namespace masterdata
