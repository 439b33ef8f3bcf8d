// What the per-cycle results and the end-of-run output keep beside the
// parameter tables: the per-call marks and scratch lists, the per-phase cell
// volume and agreement tables, and the few control values and atom fields
// that no reader fills yet. Indices: parameter n at n (index 0 unused),
// slot s at s - 1, phase ph at ph - 1, pattern p at p - 1.
// Written by results/ (cycle, results); control_file/ sets its control values
// (read).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/numbered.h"

namespace lkrn_results_state {

using lkrn_numbered::Numbered;

inline constexpr int Max_Patterns = lkrn_engine_tables::Max_Patterns;
inline constexpr int Max_Phases = lkrn_engine_tables::Max_Phases;
inline constexpr int Max_Atoms = lkrn_engine_tables::Max_Atoms;
// The engine's limit on refinable parameters; the marks grow with MaxPARAM.
inline constexpr int Param_Limit = 1800;
inline constexpr int Max_Histogram_Points = 278;

// Per parameter number, cleared at the start of every call of the cycle
// results: -1 once VALX, SVALX and DVX of n were recorded in the call; 1 while only
// values of negative multiplier were met, the first of them in Negative_Record.
inline std::vector<int> Param_Stored_Mark =
    lkrn_engine_tables::detail::zeroed<int>(Param_Limit + 1);
// Per parameter number: its own standard deviation (multiplier 1) as the last cycle results
// formed it. A value carrying n with multiplier m has |m| times it, whichever value of n
// filled SVALX.
inline std::vector<float> Param_Sigma;
// Per parameter number: value and standard deviation of the first value of negative
// multiplier met in the call; the final list gives them for a parameter that has no value of
// positive multiplier, whose VALX and SVALX nothing fills.
inline std::vector<std::array<float, 2>> Negative_Record;
// Per parameter number, cleared with the marks above: set once a phase's direct cell length
// or angle has been recorded in VALX and SVALX of n in the call, so that a cell code shared
// by phases or patterns keeps the first one's, as every other value of a shared code does.
inline std::vector<int> Cell_Stored_Mark;
// Per pattern: "L.S." or "M.L.", handed to the agreement factors.
inline Numbered<std::string, Max_Patterns> Fit_Method_Label;
// Count of the list of parameters fixed at a box limit in the current call.
inline int Fixed_At_Limit_Count = 0;
// Guards that put a value back and halved its multiplier, counted through the run: a cycle
// in which one fired did not take its shifts, whatever the multiplier then reads.
inline long Guard_Resets = 0;
// A value a guard put in place of the fit's: its table (0 the phase slots, 1 the pattern
// globals) and index there, the value, the cycle whose results put it, the guard's line and
// whether the value takes the contribution away (a scale at 1.E-10), not merely bounds it.
struct Guard_Act {
    int table = 0;
    std::size_t index = 0;
    float value = 0.0f;
    int cycle = 0;
    std::string text;
    bool vanishing = false;
    // The side of the guard's limit that the fit went past: -1 below, +1 above; 0 when the
    // guard put the value back where it was, which stands at no limit. The limit it tests.
    int toward = 0;
    float limit = 0.0f;
};
inline std::vector<Guard_Act> Guard_Acts;

// Shift and standard deviation of each slot of the record being updated
// (the atom kinds, the global slots of one pattern).
inline std::array<float, lkrn_engine_tables::Pattern_Slots> Shift_Scratch{}, Sigma_Scratch{};
// The same for the slots of the phase and pattern of the profile results.
inline std::array<float, lkrn_engine_tables::Phase_Slots> Phase_Slot_Sigma{}, Phase_Slot_Shift{};
// The same for the propagation-vector components, one row per vector of the
// phase (sized by its Nvk).
inline std::vector<std::array<float, 3>> Kvec_Sigma, Kvec_Shift;

// Per phase and pattern [ph - 1][p - 1]: cell volume, its variance and the
// variance of the scale factor.
struct Phase_Volume_Entry {
    float V = 0.0f, Var_V = 0.0f, Var_Scale = 0.0f;
};
template <class T> using Phase_Pattern_Table = Numbered<Numbered<T, Max_Patterns>, Max_Phases>;
inline Phase_Pattern_Table<Phase_Volume_Entry> Phase_Volume_Table{};
// Per phase and pattern: the standard deviations of a, b, c, alpha, beta, gamma of the
// phase's own cell there (VALX and SVALX of a cell code shared by phases or patterns hold
// one of them only).
inline Phase_Pattern_Table<std::array<float, 6>> Phase_Cell_Sigma{};

// Per phase and pattern: Bragg R-factor (%), sum of ((Iobs - Icalc)/sigma)^2,
// sum of Iobs, RF-factor (%); cleared by the end-of-run output, filled by the
// reflection listings.
struct Phase_Agreement_Tables_Type {
    Phase_Pattern_Table<float> R_Bragg{}, Chi2_Sum{}, Sum_Iobs{}, RF{};
};
inline Phase_Agreement_Tables_Type Phase_Agreement_Tables{};

// Single-crystal models of a pattern (its "Laue_Sets" line) and the
// wavelengths of the incident-spectrum histogram points.
inline lkrn_engine_tables::Pattern_Ints Inc_Spect{}, Abs_Model{}, Det_Eff{};
inline Numbered<std::array<float, Max_Histogram_Points>, Max_Patterns> Hist_Wavelength{};

// Per atom (index a - 1): rigid-body angle flag, number of displacement
// waves. The multiplicity is the set-up's lkrn_phase_setup_tables::Mult.
inline Numbered<int, Max_Atoms> Rigid_Angle_Flag{}, Displacement_Waves{};
// Per phase: the amplitude bound of the further parameters (present flag, value).
inline Numbered<bool, Max_Phases> Max_Amplitude_Given{};
inline Numbered<float, Max_Phases> Max_Amplitude{};

inline void Reset_Results_State() {
    std::fill(Param_Stored_Mark.begin(), Param_Stored_Mark.end(), 0);
    Param_Sigma.clear();
    Negative_Record.clear();
    Cell_Stored_Mark.clear();
    Phase_Cell_Sigma = {};
    Fit_Method_Label.fill("L.S.");
    Fixed_At_Limit_Count = 0;
    Guard_Resets = 0;
    Guard_Acts.clear();
    Shift_Scratch.fill(0.0f);
    Sigma_Scratch.fill(0.0f);
    Phase_Slot_Sigma.fill(0.0f);
    Phase_Slot_Shift.fill(0.0f);
    Kvec_Sigma.clear();
    Kvec_Shift.clear();
    Phase_Volume_Table = {};
    Phase_Agreement_Tables = {};
    Inc_Spect.fill(0);
    Abs_Model.fill(0);
    Det_Eff.fill(0);
    for (auto &h : Hist_Wavelength)
        h.fill(0.0f);
    Rigid_Angle_Flag.fill(0);
    Displacement_Waves.fill(0);
    Max_Amplitude_Given.fill(false);
    Max_Amplitude.fill(0.0f);
}

} // namespace lkrn_results_state
