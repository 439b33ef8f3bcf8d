// Agreement factors of an integrated-intensity phase: RF2, RF2w, RF and Chi2
// over its observations (fundamental and satellite apart, flipping ratios with
// their own factors), the report block, and in calculation-only runs the
// calculated values in FOBS and the rewrite of the calculated-intensity file.
#pragma once

namespace lkrn_phase_r_factors {

// Output_Mode: 0 the per-cycle report (sets Max_Dif_Sigma), 1 the final
// report, 2 compute and store only. plot is handed to Plot_Cycle.
void Phase_R_Factors(int ipat, int iph, int Output_Mode, int plot = 0);

// Results of the last call per pattern and phase. A factor whose denominator
// is 0 is not defined (its flag false) and is listed as asterisks.
struct Phase_R_Values {
    float RF2 = 0, RF2w = 0, RF = 0, Chi2 = 0;
    bool RF2_ok = false, RF2w_ok = false, RF_ok = false, Chi2_ok = false;
    float RFlip = 0, RFlipW = 0;
    float RF2_Fund = 0, RF2w_Fund = 0, RF_Fund = 0;
    float RF2_Sat = 0, RF2w_Sat = 0, RF_Sat = 0;
    float SumF2w = 0, SumF2w_Fund = 0, SumF2w_Sat = 0;
};
const Phase_R_Values &Phase_R(int ipat, int iph);

// The largest |delta/sigma| of the most recent reporting call.
inline float Max_Dif_Sigma = 0.0f;

} // namespace lkrn_phase_r_factors
