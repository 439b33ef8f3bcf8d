// The cycle settings of the "Refinement Information" dialog and the reduction and weighting
// of each pattern, read from the model and stored back with no window.
#pragma once

#include <optional>
#include <vector>

namespace lkrn_vosil {

// An empty number did not read: storing keeps the one held.
struct Refinement_Settings {
    std::optional<int> cycles;                        // NCY
    std::optional<float> eps, r_at, r_an, r_pr, r_gl; // convergence and relaxation factors
    bool each_cycle = false;                          // Ias 1: reflections ordered every cycle
    bool bragg_excluded = false;                      // Dum 3
    int stop = 1;                                     // entry of the stop list: Dum 0 to 2
    struct Pattern {
        std::optional<int> reduction; // Ste
        int weighting = -1;           // Iwg 0 to 2; another value keeps it
    };
    std::vector<Pattern> patterns; // 1 to NPATT
};

Refinement_Settings Load_Refinement();
void Store_Refinement(const Refinement_Settings &settings);

} // namespace lkrn_vosil
