// The tables of the closing lines of each phase and of the control file: soft
// restraints, the further parameters and special reflections of a phase,
// the global-search and single-crystal conditions, the linear restraints, and
// the data-set block of single-crystal and Laue patterns. The control-file
// reader fills them once per run; the least-squares, search and
// single-crystal code read them. Indices: phase ph at ph - 1, pattern p at
// p - 1, restraint, set or term j at j - 1.
// Written by control_file/ (read) and setup/ (set-up).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/numbered.h"

namespace lkrn_engine_tables {

using lkrn_numbered::Numbered;

// ---- Soft restraints of a phase (counts Dis, Ang, Mom of Phase_Header) ----
inline constexpr int Max_Soft_Restraints = 500;

// Target distance between atom 1 and atom 2 placed by operator Dis_Symop
// (its sign multiplies the rotation) and the lattice translation Dis_Trans.
struct Distance_Restraint_Type {
    std::array<std::string, 2> Dis_Labels{}; // 4 characters each
    int Dis_Symop = 0;
    std::array<float, 3> Dis_Trans{};
    float Dis_Value = 0.0f, Dis_Sigma = 0.0f;
    std::array<int, 2> Dis_Atoms{}; // atom numbers over all phases, 0 not found
};

// Target angle at atom 2 between atom 1 and atom 3; the first operator and
// translation place atom 2, the second ones atom 3.
struct Angle_Restraint_Type {
    std::array<std::string, 3> Ang_Labels{}; // 4 characters each
    std::array<int, 2> Ang_Symop{};
    std::array<std::array<float, 3>, 2> Ang_Trans{};
    float Ang_Value = 0.0f, Ang_Sigma = 0.0f;
    std::array<int, 3> Ang_Atoms{};
};

// Target moment of the atoms whose label begins with Mom_Label.
struct Moment_Restraint_Type {
    std::string Mom_Label; // 2 characters
    float Mom_Value = 0.0f, Mom_Sigma = 0.0f;
};

// One entry per restraint read (at most Max_Soft_Restraints of each kind).
struct Soft_Restraint_Set_Type {
    std::vector<Distance_Restraint_Type> Distances;
    std::vector<Angle_Restraint_Type> Angles;
    std::vector<Moment_Restraint_Type> Moments;
};
inline Numbered<Soft_Restraint_Set_Type, Max_Phases> Soft_Restraint_Table;

// ---- Linear restraints between refinable parameters (count NLI) ----
inline constexpr int Max_Linear_Restraints = 30;
inline constexpr int Max_Linear_Terms = 10;
struct Linear_Restraint_Type {
    std::string LR_Identifier; // 8 characters
    int LR_N_Coeff = 0;
    float LR_Value = 0.0f, LR_Sigma = 0.0f;
    std::array<float, Max_Linear_Terms> LR_Coeff{};
    std::array<int, Max_Linear_Terms> LR_Param{};
    float LR_Calc_Value = 0.0f; // set by the least-squares code, only written
};
inline std::array<Linear_Restraint_Type, Max_Linear_Restraints> Linear_Restraint_Table;

// ---- Further parameters and special reflections of a phase ----
// Name of further parameter i (slot 97 + i), 14 characters; Furth entries.
inline Numbered<std::vector<std::string>, Max_Phases> Amplitude_Names;
// Per phase and pattern, [ph - 1][p - 1]: h, k, l and the vector number of
// each special reflection (Nsp_Ref entries). Its five parameters are slots
// Phase_Slot_Count + 5 (S + j - 1) + m, S the reflections of the earlier
// phases in the same pattern.
using Special_Reflection_Entry = std::array<int, 4>;
inline Numbered<Numbered<std::vector<Special_Reflection_Entry>, Max_Patterns>, Max_Phases>
    Special_Reflections;
// The chiral fraction of a magnetic phase is slot 39; its flag is
// Chiral_Fraction_Switch, the vectors and their codes Kvec_Param_Table
// (engine_tables.h).

// ---- Simulated-annealing (Cry 3) and Monte Carlo (Cry 2) conditions ----
inline constexpr int Max_Switch_Coefficients = 12;
struct Search_Conditions_Type {
    float T_ini = 0.0f, Anneal = 0.0f;
    float Accept = 0.0f;       // its absolute value
    bool SA_Chi2_Cost = false; // Accept was given negative
    int NumTemps = 0, NumThCyc = 0, InitConf = 0, Seed_Random = 0;
    std::array<int, 8> Seeds{}; // every entry Seed_Random
    int NCyclM = 0;             // also Nconfg of the Monte Carlo search
    int Nsolu = 0, Nscalef = 0, NAlgor = 0, ISwap = 0;
    int Var_Real_Imag = 0; // Var-Real/Imag
    std::array<int, Max_Switch_Coefficients> RealImag_Switch_List{};
};
inline Search_Conditions_Type Search_Conditions;
// Num_Ref (observations used) is Num_Ref of engine_tables.h.

// ---- Single-crystal calculation conditions (Cry 4) ----
// Lambda and itypd go to Lambda_Int and Itypdata of phase 1 and pattern 1
// (engine_tables.h); ipow per pattern and phase, [p - 1][ph - 1].
inline Phase_Pattern_Values<int> Ipow{};
inline float Polarp = 0.0f, Polarm = 0.0f;
inline Phase_Flags UB_Given{};
// Per phase, element (i, j) at [ph - 1][i - 1][j - 1].
inline Numbered<std::array<std::array<float, 3>, 3>, Max_Phases> UB_Matrix{};

// ---- Data sets of single-crystal and Laue patterns (Uni 10) ----
// Laue_Sets per pattern; the model switches Inc_Spect, Abs_Model, Det_Eff and
// the spectrum wavelengths are those of results_state.h. SinTL_Min and
// SinTL_Max are Thmin and Thmax; the coefficients are Pattern_Globals slots.
inline Pattern_Ints Laue_Sets{};
inline Pattern_Reals SinTL_Step{}, Lambda_min{}, Lambda_max{}, Lambda_norm{};
inline Numbered<std::string, Max_Patterns> Flux_Histogram_File{}; // 80 characters
inline Numbered<bool, Max_Patterns> Multiphase_Flag{};
// Intensity files of each pattern, Laue_Sets names of 80 characters.
inline Numbered<std::vector<std::string>, Max_Patterns> Intensity_File_Names;

// Empties every table of this header (Reset_Run_State calls it).
inline void Reset_Restraint_Tables() {
    for (auto &s : Soft_Restraint_Table)
        s = {};
    for (auto &r : Linear_Restraint_Table)
        r = {};
    for (auto &n : Amplitude_Names)
        n.clear();
    for (auto &ph : Special_Reflections)
        for (auto &p : ph)
            p.clear();
    Search_Conditions = {};
    for (auto &p : Ipow)
        p.fill(0);
    Polarp = Polarm = 0.0f;
    UB_Given.fill(false);
    for (auto &m : UB_Matrix)
        m = {};
    Laue_Sets.fill(0);
    for (auto *a : {&SinTL_Step, &Lambda_min, &Lambda_max, &Lambda_norm})
        a->fill(0.0f);
    for (auto &f : Flux_Histogram_File)
        f.clear();
    Multiphase_Flag.fill(false);
    for (auto &n : Intensity_File_Names)
        n.clear();
}

} // namespace lkrn_engine_tables
