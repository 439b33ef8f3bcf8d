// The dialogs behind the section buttons; the constraints and restraints dialogs are their
// own files'.
#include "editor/shell/section_dialogs.h"

#include "editor/dialogs/constraints_dialog.h"
#include "editor/dialogs/patterns_dialog.h"
#include "editor/dialogs/phases_dialog.h"
#include "editor/dialogs/refinement_dialog.h"
#include "editor/dialogs/restraints_dialog.h"
#include "editor/shell/general_dialog.h"
#include "editor/shell/output_dialog.h"

namespace lkrn_vosil {

void General_Dialog() {
    General_Dialog_Loop();
}
void Patterns_Dialog() {
    Patterns_Dialog_Loop();
}
void Phases_Dialog() {
    Phases_Dialog_Loop();
}
void Refinement_Dialog() {
    Refinement_Dialog_Loop();
}
void Output_Dialog() {
    Output_Dialog_Loop();
}

} // namespace lkrn_vosil
