// Agreement factors of a powder pattern after each cycle: the profile factors,
// their background-subtracted (conventional) forms, the deviance, the
// Durbin-Watson statistic and the correlated-residuals factor, over all
// non-excluded points and over the points with Bragg contribution.
#pragma once

#include <array>
#include <span>
#include <string>

namespace lkrn_agreement_factors {

inline constexpr int Max_Patterns = 80;

// One point set's factors; the record holds two, all points and Bragg points.
struct Agreement_Set {
    int N = 0; // N_All or N_Bragg, counted by the cycle's profile pass
    float SumYdif = 0, SumYobs = 0, SumYcal = 0, SumwYobsSQ = 0, Residual = 0, SumYnet = 0,
          SumwYnetSQ = 0, Deviance = 0, Deviance_Correction = 0, DW_Stat = 0;
    float Rp = 0, Rwp = 0, Rp_Conv = 0, Rwp_Conv = 0, Dof = 0, Rexp = 0, Rexp_Conv = 0, Chi2 = 0,
          DW_Exp = 0, Dev_Star = 0, N_Sigma_GoF = 0;
};

struct Pattern_Agreement_Factors_Type {
    Agreement_Set All, Bragg;
    float Scor = 0;
    // Residual of all points with the weights the normal equations take; under
    // Iwg 2 and 3 these are not 1/variance, whose Residual the factors report.
    float Fit_Residual = 0;
};

// Pattern p at index p - 1.
inline std::array<Pattern_Agreement_Factors_Type, Max_Patterns> Pattern_Agreement_Factors{};

inline Pattern_Agreement_Factors_Type &agreement_of(int pattern) {
    return Pattern_Agreement_Factors[static_cast<std::size_t>(pattern - 1)];
}

// The refined parameters charged to each pattern: their number divided (integer
// division) by the number of refined patterns, so that a pattern switched off
// takes no share.
int Parameter_Share(int refined_parameters);

// Sums, Rp, Rwp and their conventional forms, deviance and Durbin-Watson of
// both point sets; at cycle NCY or status 123 also Scor, with its report.
void Pattern_Agreement_Sums(int pattern, int cycle, int status);
// Degrees of freedom, Rexp, Chi2, the expected Durbin-Watson bound, Dev* and
// the N-sigma value of both point sets.
void Rexp_DW_Indicators(int pattern);
// Writes the factors: .out under the listing flag, .sum and .rpa under the
// summary flag, the console always. labels[p - 1] is the refinement label.
void Rietveld_R_Factors(int pattern, bool listing, bool summary, int cycle,
                        std::span<const std::string> labels);

} // namespace lkrn_agreement_factors
