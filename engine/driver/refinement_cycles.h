// The least-squares cycle loop of a run.
#pragma once

#include <string_view>

#include "engine/profiles/profile_pass.h"

namespace lkrn_refinement_cycles {

// What the loop calls besides its own steps and the front-end roles. The
// engine's own table fills every entry; a test may give one of its own, and a
// null entry that its run needs stops the run before its first cycle, naming it.
struct Cycle_Routines {
    void (*Order_Reflections)(int pattern, int npts) = nullptr;
    // Agreement sums of the pattern; fills its Weighted_Residual_Sum.
    void (*Scor_Factor)(int pattern, int cycle, int code) = nullptr;
    void (*Write_Cycle_Results)(int cycle, int code) = nullptr;
    // Constant wavelength: general, pseudo-Voigt (modes 1, 5), asymmetric
    // (modes 10 and more); time of flight; energy dispersive.
    lkrn_profile_pass::Profile_Routines CW_General, CW_PV, CW_Asym, TOF, EDS;
    // The 3-D viewer file of a phase on its open channel, and its opening.
    void (*Write_Studio_File)(int phase, int atoms_before, int channel, int link) = nullptr;
    bool (*Open_Viewer_File)(int channel, std::string_view file) = nullptr;
};

// The engine's own routines.
Cycle_Routines Default_Cycle_Routines();

// abnormal_end is set to 1 when the cycles end on divergence or a singular
// matrix (left unchanged otherwise); n_params is the size of the normal
// equations.
void Refinement_Cycles(int &abnormal_end, int n_params);
void Refinement_Cycles(int &abnormal_end, int n_params, const Cycle_Routines *routines);

} // namespace lkrn_refinement_cycles
