// The instrumental resolution record of every pattern: what its resolution
// file supplied (widths, decay and calibration constants, lookup tables in
// d or in 2theta/energy) and which kinds of value it gave. The resolution
// reader fills it while the control file is read; the per-reflection values,
// the resolution report and the profile routines read it. Index p - 1 for a
// pattern.
// Written by control_file/ (read) and reflections/ (set-up: the report).
#pragma once

#include <array>
#include <string>

#include "engine/model/numbered.h"

namespace lkrn_resolution_tables {

inline constexpr int Max_Irf_Patterns = 80;
inline constexpr int Max_Irf_Entries = 400;

// One flag per kind of value the file gave for the pattern.
struct Irf_Given_Type {
    bool WAVE = false, RPOLARZ = false, RANGE = false, CTHM = false, ASYM = false, LIST_AB = false,
         LIST_SG = false, LIST_SHIFT = false;
};

// Instrumental constants of a pattern; 0 without a resolution file. For an
// energy-dispersive pattern Dtt1_i, Dtt2_i and Zero_i hold the channel-to-energy
// calibration (En = Zero_i + Dtt1_i S + Dtt2_i S^2).
struct Irf_Parameters_Type {
    float Tof_min_i = 0, Tof_max_i = 0, TwoThetaBank = 0, Dtt1_i = 0, Dtt2_i = 0, Zero_i = 0,
          Zerot_i = 0, Dtt1t_i = 0, Dtt2t_i = 0, xcross_i = 0, wcross_i = 0, Sig2_i = 0, Sig1_i = 0,
          Sig0_i = 0, Gamma2_i = 0, Gamma1_i = 0, Gamma0_i = 0, Alpha0_i = 0, Beta0_i = 0,
          Alpha1_i = 0, Beta1_i = 0, Alpha0t_i = 0, Beta0t_i = 0, Alpha1t_i = 0, Beta1t_i = 0;
};

// Lookup table of a pattern, entries 0..N-1. x is 2theta (degrees) or energy
// for the constant-wavelength tables and d for the time-of-flight lists; there
// HG holds sigma^2 and HL gamma. All lists of a pattern share N and x.
struct Irf_Table_Type {
    int N = 0;
    std::array<float, Max_Irf_Entries> x{}, HG{}, HL{}, S_L{}, D_L{}, shift{}, alpha{}, beta{};
};

inline lkrn_numbered::Numbered<Irf_Parameters_Type, Max_Irf_Patterns> Irf_Parameters{};
// [p - 1][i - 1]: column i is wavelength component i.
using Irf_Columns = std::array<std::array<float, 2>, Max_Irf_Patterns>;
inline Irf_Columns U_inst{}, V_inst{}, W_inst{}, X_inst{}, Y_inst{}, Z_inst{};
inline lkrn_numbered::Numbered<Irf_Table_Type, Max_Irf_Patterns> Irf_Table{};
inline lkrn_numbered::Numbered<Irf_Given_Type, Max_Irf_Patterns> Irf_Given{};
// First line of the (last opened) file; one for a file shared by patterns.
inline std::string Irf_Title;
// The file stays open for the next pattern's section.
inline bool Irf_Unit_Open = false;
// The line of its file that pattern p's section ended on (0 before it is read): a later
// pattern that opens that file again goes on after it.
inline lkrn_numbered::Numbered<int, Max_Irf_Patterns> Irf_Section_End{};
// Unit of the control-file debug listing while the reader echoes into it
// (0 otherwise); the reader sets it before it asks for a pattern's section.
inline int Irf_Debug_Unit = 0;

// Everything above back to its start value.
void Reset_Resolution_Tables();

} // namespace lkrn_resolution_tables
