// The four commands of the constraints dialog and dialog 246 "Parameters Information", in
// which New, Add and Modify take a parameter and a factor. Add, Delete and Modify write the
// model's codewords at once. Each returns true when it changed something.
#pragma once

#include "editor/dialogs/constraints_dialog.h"
#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Parameter_Choice_Dialog = 246;
inline constexpr int Pch_Factor = 1444, Pch_Names = 1046;

bool New_Constraint_Relation(Constraint_Page &page);
bool Add_Constraint(Constraint_Page &page);
bool Delete_Constraint(Constraint_Page &page);
bool Modify_Constraint(Constraint_Page &page);

bool Parameter_Choice_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
