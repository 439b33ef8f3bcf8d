// The general linear restraints of a run and the sums of the cycle they
// enter: what the control-file reader fills, the restraint routine of the
// cycle computes and the cycle results list. Restraint w at index w - 1.
#pragma once

#include <array>
#include <string>

namespace lkrn_linear_restraints {

inline constexpr int Max_Linear_Restraints = 30;
inline constexpr int Max_Restraint_Terms = 10;

struct Linear_Restraint_Type {
    std::string Identifier; // 8 characters
    int Terms = 0;
    std::array<float, Max_Restraint_Terms> Coefficients{};
    std::array<int, Max_Restraint_Terms> Param_Numbers{};
    float Vobs = 0.0f, Sigma = 0.0f;
    // Sum of coefficient x VALX over the terms, formed in the cycle before the
    // results update VALX.
    float Vcalc = 0.0f;
};
inline std::array<Linear_Restraint_Type, Max_Linear_Restraints> Linear_Restraint_Table{};

// Sums of the last cycle: the weighted restraint sum LR
// (Chi2 x Sum{W(Vobs - Vcal)^2}) and the profile sum S2 (Sum{w(yobs - ycal)^2}).
inline float Restraint_Sum_LR = 0.0f, Profile_Sum_S2 = 0.0f;

inline void Reset_Linear_Restraints() {
    Linear_Restraint_Table = {};
    Restraint_Sum_LR = 0.0f;
    Profile_Sum_S2 = 0.0f;
}

} // namespace lkrn_linear_restraints
