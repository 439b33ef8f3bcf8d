// The section dialogs are not built yet: each button does nothing until its dialog lands.
#include "editor/shell/section_dialogs.h"

namespace lkrn_vosil {

void General_Dialog() {}
void Patterns_Dialog() {}
void Phases_Dialog() {}
void Refinement_Dialog() {}
void Constraints_Dialog() {}
void Restraints_Dialog() {}
void Output_Dialog() {}

} // namespace lkrn_vosil
