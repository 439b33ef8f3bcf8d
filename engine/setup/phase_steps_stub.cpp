// Placeholders for the phase side of the set-up until it is built: each writes
// nothing and changes nothing.
#include "engine/setup/phase_steps.h"

namespace lkrn_setup_phases {

void Phase_Header_Block(int /*iph*/) {}
void Phase_Data_Block(int /*iph*/) {}
void Phase_Cell_Content(int /*iph*/) {}
void Phase_Profile_Block(int /*iph*/, int /*ipat*/) {}
void Phase_Constraint_Listings(int /*iph*/) {}
void Phase_Reflections_And_Scattering(int /*iph*/, int /*ipat*/) {}
void Limits_Settings_And_Names() {}
void End_Of_Setup_Checks() {}
void Set_Calculation_Modes() {}

} // namespace lkrn_setup_phases
