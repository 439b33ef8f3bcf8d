// The peak shapes of the engine by profile code: the record through which the
// profile routines hand the reflection and point in hand to Peak_Shape and
// prof_val, the per (pattern, phase) shape values, the Pearson VII
// normalisation and the numerical profile of "GLOBAL.SHP".
#pragma once

#include <array>

#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"

namespace lkrn_peak_shape {

inline constexpr int Max_Patterns = 80;
inline constexpr int Max_Phases = 16;

struct Current_Peak_Type {
    int IPH = 0;
    bool ASYM_ON = false;
    bool ASYM_PAIRED = false;
    float DELTA = 0;
    float FWHM = 0;
    float FWHM_R = 0;
    float DPRDT = 0;
    float FRAC_LOW = 0;
    float FRAC_HIGH = 0;
    float SEP_D = 0;
    float AX_A1 = 0, AX_A2 = 0;
    float X_POINT = 0, X_PEAK = 0;
    float DP_DX0 = 0, DP_DH = 0, DP_DETA = 0, DP_DA1 = 0, DP_DA2 = 0;
    float TOF_ALPHA = 0, TOF_BETA = 0, TOF_WIDTH = 0, TOF_ETA = 0, TOF_KAPPA = 0, TOF_D = 0;
};
inline Current_Peak_Type Current_Peak;

// The Pearson VII exponent that stopped a run (below 0.6): its pattern, phase and value;
// pattern 0 when none did. Cleared by the caller of a profile pass.
struct Exponent_Fault {
    int pattern = 0, phase = 0;
    float m = 0.0f;
};
inline Exponent_Fault Pearson_Fault;

// Shape values of one (pattern, phase): eta or the Pearson VII m, the
// right-hand eta, and the Pearson VII values derived from m.
struct Shape_Values {
    float SHAPE_PAR = 0, SHAPE_PAR_R = 0;
    float P7_W = 0, P7_CP = 0, P7_MCP = 0, P7_NORM = 0, P7_A = 0, P7_B = 0, P7_DLNN = 0;
};
// [pattern - 1][phase - 1]
inline std::array<std::array<Shape_Values, Max_Phases>, Max_Patterns> Shape_Table{};
inline Shape_Values &shape_of(int pattern, int phase) {
    return Shape_Table[static_cast<std::size_t>(pattern - 1)][static_cast<std::size_t>(phase - 1)];
}

// The numerical profile (code 8): abscissae in FWHM units (ascending), the
// reference peak positions (ascending) and an ordinate column per position.
inline constexpr int Max_Shape_Abscissae = 150;
inline constexpr int Max_Shape_Positions = 25;
struct Numerical_Profile_Type {
    int NSHP_ABS = 0, NSHP_POS = 0;
    std::array<float, Max_Shape_Abscissae> t{};
    std::array<float, Max_Shape_Positions> p{};
    std::array<std::array<float, Max_Shape_Abscissae>, Max_Shape_Positions> S{}; // [b][j]
    // The second value the file gives with each ordinate, kept with the table.
    std::array<std::array<float, Max_Shape_Abscissae>, Max_Shape_Positions> S2{}; // [b][j]
};
inline Numerical_Profile_Type Numerical_Profile;

// While one lives, Peak_Shape works out values alone (the axial-divergence
// codes leave their derivatives at 0): for the passes that build no normal
// matrix, the R-factors and the listings.
using Values_Only_Scope = lkrn_powderprofiles_finger::Values_Only_Scope;

// Value per unit of x of the profile code for X = (DELTA/H)^2 of the side in
// question; sets DPRDT = -d ln S/dX. Codes above 13 stop the run.
float Peak_Shape(int pattern, int code, float X, float x_peak);

// The Pearson VII values of (pattern, IPH) from m = SHAPE_PAR; m below 0.6
// stops the run.
void Pearson_VII_Norm(int pattern);

// The tripled pseudo-Voigt's derivatives per unit-width profile by case: 1 eta,
// 2 the low fraction, 3 the high fraction, 4 the displacement.
void Tripled_Pv_Derivative(int pattern, int which, float &result);

} // namespace lkrn_peak_shape
