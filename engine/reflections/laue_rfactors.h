// Agreement factors of one phase of a Laue integrated-intensity pattern
// (RF2, RF2w, RF, Chi2), split into fundamental and satellite reflections
// when the phase has propagation vectors; mode 1 adds the final listings.
#pragma once

#include <string>

namespace lkrn_laue_rfactors {

struct Laue_Agreement_Type {
    float RF2 = 0, RF2w = 0, RF = 0, Chi2 = 0;
    float RF2_Fund = 0, RF2w_Fund = 0, RF_Fund = 0;
    float RF2_Sat = 0, RF2w_Sat = 0, RF_Sat = 0;
    float Max_Dif_Sig = 0;
    int Observed = 0; // closing observations that count
};

// mode 1: final listings, 2: sums only. plot_arg goes to Plot_Cycle.
void Rfactors_Integrated(int pattern, int phase, int mode, int plot_arg);

// "correction_file.inf", with "_" and the pattern number when the run has
// more than one Laue pattern.
std::string Correction_File_Name(int pattern);

// The factors of the last call.
const Laue_Agreement_Type &Last_Laue_Agreement();

} // namespace lkrn_laue_rfactors
