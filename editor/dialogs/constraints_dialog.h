// Dialog 129 "Constraints Definitions": one tree per page of constraint relations, a root per
// relation (the parameter and the factor of its first value) and a child per further value.
#pragma once

#include "editor/model/sections/constraints.h"
#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Constraints_Info_Dialog = 129;
inline constexpr int Con_Global_Page = 279, Con_Atom_Page = 285, Con_Profile_Page = 284,
                     Con_Kvec_Page = 281;
inline constexpr int Con_Tabs = 1443, Con_Global_Tree = 1446, Con_Atom_Tree = 1448,
                     Con_Profile_Tree = 1447, Con_Kvec_Tree = 1445;
inline constexpr int Con_New = 1449, Con_Add = 1454, Con_Delete = 1455, Con_Modify = 1453;
void Fill_Constraint_Tree(Constraint_Page &page);

void Constraints_Dialog();
// False when there is nothing to show (the message given).
bool Open_Constraints_Dialog();
bool Constraints_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
