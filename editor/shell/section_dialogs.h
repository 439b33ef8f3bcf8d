// The dialogs behind the seven section buttons of the main dialog, one routine a section.
// Each edits the model in place and returns when it is closed (section_dialogs.cpp).
#pragma once

namespace lkrn_vosil {

void General_Dialog();
void Patterns_Dialog();
void Phases_Dialog();
void Refinement_Dialog();
void Constraints_Dialog();
void Restraints_Dialog();
void Output_Dialog();

} // namespace lkrn_vosil
