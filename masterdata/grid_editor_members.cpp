#include "masterdata/grid_editor_members.h"

#include "ui/form_host.h"

#include <memory>

namespace masterdata {

namespace {

// Member order of referenceGridEditors(); the classes below pick theirs by position.
enum Member { F3, F4, F5, F6, F7, F8, F9, F10, F11, F145, F186, MemberCount };

const GridEditorFormDef kMembers[MemberCount] = {
    {"TForm3", "Form3", "Hardver eszköz típusok karbantartása:", "tbl_T_Eszktip", "ESZKTIP",
     "Hardver eszköz típus"},
    {"TForm4", "Form4", "Hardver eszköz jellemzők karbantartása:", "tbl_T_Heszkjtip", "HESZKJTIP",
     "Hardver eszköz jellemző"},
    {"TForm5", "Form5", "Hardver elem típusok karbantartása:", "tbl_T_Elemtip", "ELEMTIP",
     "Hardver elem típus"},
    {"TForm6", "Form6", "Hardver elem jellemzők karbantartása:", "tbl_T_Heljtip", "HELJTIP",
     "Hardver elem jellemző"},
    {"TForm7", "Form7", "Szoftver típusok karbantartása:", "tbl_T_Szoftv_tip", "SZTIP", "Szoftver típus"},
    {"TForm8", "Form8", "Szoftver kiadások karbantartása:", "tbl_T_Szoftv_kiadas", "KIADAS",
     "Szoftver kiadás"},
    {"TForm9", "Form9", "Licenc típusok karbantartása:", "tbl_T_Szoftv_lictip", "LICTIP", "Licenc típus"},
    {"TForm10", "Form10", "Licenc konstrukciók karbantartása:", "tbl_T_Szoftv_lkonstr", "LKONSTR",
     "Licenc konstrukció"},
    {"TForm11", "Form11", "Licenc mértékegységek karbantartása:", "tbl_T_Szoftv_megys", "MEGYS",
     "Licenc mértékegység"},
    {"TForm145", "Form145", "Javítási / karbantartási műveletek:", "tbl_T_Jav_muv", "MUVELET",
     "Javítási / karbantartási művelet"},
    {"TForm186", "Form186", "Címtár típusok karbantartása:", "tbl_T_Ctip", "CIMTTIP", "Címtár típus",
     /*countOnShow=*/false, /*navigatorHints=*/false},
};

template <class Form> void make(ui::FormHost& host) {
    auto form = std::make_unique<Form>();
    const QString name = QString::fromUtf8(form->descriptor().instance);
    host.add(name, std::move(form));
}

} // namespace

std::span<const GridEditorFormDef> referenceGridEditors() {
    return kMembers;
}

TForm3::TForm3(QWidget* parent) : GridEditorForm(kMembers[F3], parent) {}
TForm4::TForm4(QWidget* parent) : GridEditorForm(kMembers[F4], parent) {}
TForm5::TForm5(QWidget* parent) : GridEditorForm(kMembers[F5], parent) {}
TForm6::TForm6(QWidget* parent) : GridEditorForm(kMembers[F6], parent) {}
TForm7::TForm7(QWidget* parent) : GridEditorForm(kMembers[F7], parent) {}
TForm8::TForm8(QWidget* parent) : GridEditorForm(kMembers[F8], parent) {}
TForm9::TForm9(QWidget* parent) : GridEditorForm(kMembers[F9], parent) {}
TForm10::TForm10(QWidget* parent) : GridEditorForm(kMembers[F10], parent) {}
TForm11::TForm11(QWidget* parent) : GridEditorForm(kMembers[F11], parent) {}
TForm145::TForm145(QWidget* parent) : GridEditorForm(kMembers[F145], parent) {}
TForm186::TForm186(QWidget* parent) : GridEditorForm(kMembers[F186], parent) {}

void createGridEditors(ui::FormHost& host) {
    make<TForm3>(host);
    make<TForm4>(host);
    make<TForm5>(host);
    make<TForm6>(host);
    make<TForm7>(host);
    make<TForm8>(host);
    make<TForm9>(host);
    make<TForm10>(host);
    make<TForm11>(host);
    make<TForm145>(host);
    make<TForm186>(host);
}

} // namespace masterdata
