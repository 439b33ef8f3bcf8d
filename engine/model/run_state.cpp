// The six groups of the reset, in their fixed order, after the registered
// tables that start empty (table_registry.cpp marks them). Each reader that
// declares a table registers it or adds its clearing and defaults to the group
// that owns it.
#include "engine/model/run_state.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/model/atom_kind_tables.h"
#include "engine/model/cycle_state.h"
#include "engine/model/engine_tables.h"
#include "engine/model/laue_tables.h"
#include "engine/model/linear_restraints.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/profile_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/restraint_sums.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/setup_tables.h"
#include "engine/model/table_registry.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/memory.h"

namespace lkrn_run_state {

using lkrn_model_slots::Phase_Slot;

namespace {

template <class C> void clear_all(C &c) {
    std::fill(c.begin(), c.end(), typename C::value_type{});
}

// 1. Run-level items, output codes of every pattern, first run tables and texts.
void reset_run_level() {
    namespace g = lkrn_run_globals;
    namespace t = lkrn_engine_tables;
    t::Cry = 0;
    t::Nre = 0;
    t::Nph = 0;
    t::Dum = 0;
    t::Ias = 0;
    t::Mat = t::Pcr = t::NLI = t::Rpa = t::Sym = t::Sho = 0;
    t::Rigid_Angles_In_Radians = false;
    g::Refined_Parameter_Count = 0;
    g::Cycle_Number = 0;
    // The figures of the last cycle: a run without cycles has none, whatever ran before.
    g::Global_Chi2 = 0.0f;
    g::Condition_Value = 0.0f;
    g::Last_Cycle_Asked = false;
    g::Open_Error_Flag = false;
    g::Open_Error_Message.clear();
}

// 2. Per-pattern control items with their ranges, background and wavelengths.
void reset_pattern_items() {
    namespace t = lkrn_engine_tables;
    t::Job.fill(2);
    t::Npr.fill(7);
    // Pattern 1 starts with Cu K-alpha; every pattern with a working peak window.
    t::Lambda[0] = {1.54056f, 1.54439f};
    t::Lambda_Weight[0] = {1.0f, 0.5f};
    t::Bkpos.fill(40.0f);
    t::Wdt.fill(8.0f);
    t::Cthm.fill(0.91f);
    // Iwg 1 takes the calculated counts as the variance; 0 would give every point the
    // variance 1 of the guard, unit weights in place of maximum likelihood.
    t::VAR_FACTOR.fill(1.0f);
    t::NCY = 0;
    t::Eps = t::R_at = t::R_an = t::R_pr = t::R_gl = 0.0f;
    t::Thmin.fill(1.0f);
    t::Step.fill(0.02f);
    t::Thmax.fill(150.0f);
    t::Background_Sign.fill(1);
}

// 3. Per-phase items.
void reset_phase_items() {
    namespace t = lkrn_engine_tables;
    t::Phase_Slot_Count.fill(t::Fixed_Phase_Slots);
}

// 4. Per-phase and per-phase-per-pattern tables with the correction tables;
// the atom table and the per-atom arrays.
void reset_phase_pattern_tables() {
    namespace t = lkrn_engine_tables;
    for (auto &set : t::Domain_Population_Numbers)
        clear_all(set);
}

// 5. The phase parameter tables, the work arrays and the text tables.
void reset_parameter_tables() {
    namespace t = lkrn_engine_tables;
    auto &ph = t::Phase_Param_Table;
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    // The tables hold this run's patterns, as in a process that read nothing before: blocks
    // an earlier, larger run or an edit grew would otherwise keep their values and be walked
    // by every pass over the tables.
    ph.patterns_used = std::clamp(npatt, 1, t::Max_Patterns);
    t::Hold_Phase_Patterns(ph.patterns_used);
    const auto n = static_cast<std::ptrdiff_t>(ph.Entries_Per_Pattern * ph.patterns_used);
    for (auto *table : {&ph.values, &ph.codes, &ph.third})
        table->resize(static_cast<std::size_t>(n));
    t::Phase_Param_Numbers.resize(static_cast<std::size_t>(n));
    // Zero bytes are zeros of both kinds; large tables keep their untouched pages so.
    for (auto *table : {&ph.values, &ph.codes, &ph.third})
        lkrn_runtime::zero_bytes(table->data(), static_cast<std::size_t>(n) * sizeof(float));
    lkrn_runtime::zero_bytes(t::Phase_Param_Numbers.data(),
                             static_cast<std::size_t>(n) * sizeof(int));
    // Phase 1 of pattern 1 starts as a working profile: scale and Caglioti widths.
    ph.value(1, Phase_Slot::Scale, 1) = 0.001f;
    ph.value(1, Phase_Slot::U, 1) = 0.004133f;
    ph.value(1, Phase_Slot::V, 1) = -0.007618f;
    ph.value(1, Phase_Slot::W, 1) = 0.006255f;
    ph.value(1, Phase_Slot::X, 1) = 0.018961f;
}

template <class T> void zero(lkrn_work_arrays::Work_Array<T> &a) {
    if (a.allocated())
        a.fill(T{});
}

// Every numeric work array to 0, the texts blank, Code_ph to 1. The overlap
// scratch, DERSTO, SOLUC and SPEC_REF are left as the allocation made them and
// WGHT keeps its allocation defaults.
void reset_work_arrays() {
    using namespace lkrn_work_arrays;
    auto &w = Work_Arrays;
    if (w.NAMPAR.allocated())
        w.NAMPAR.blank();
    for (auto *a : {&w.ILI, &w.NUMPAR, &w.JPOUT, &w.IANA})
        zero(*a);
    for (auto *a : {&w.SHF, &w.VLIM1, &w.VLIM2, &w.DERIV, &w.DVX, &w.VALX, &w.SVALX})
        zero(*a);
    zero(w.VX);
    zero(w.VL_Ch);
    if (w.RJAC_allocated)
        w.RJAC.fill(0.0);
    auto &r = Reflection_Arrays;
    for (auto *a : {&r.IREFS, &r.MLT, &r.ICOD, &r.IHKL})
        zero(*a);
    if (r.extraSXinfo.allocated())
        r.extraSXinfo.blank();
    if (r.Code_ph.allocated())
        r.Code_ph.fill(1);
    for (auto *a : {&r.FF, &r.PHASEN, &r.HALFL, &r.HALFG, &r.GAM, &r.GGI, &r.CCI, &r.ALFI, &r.BETI,
                    &r.SL_I, &r.DL_I, &r.ASFA, &r.BSFA, &r.FOBS, &r.SIGM, &r.CORR, &r.REFS})
        zero(*a);
    zero(r.Mhv);
    auto &p = Point_Arrays;
    for (auto *a : {&p.TXV, &p.Y, &p.VAR, &p.YC, &p.BK})
        zero(*a);
    zero(p.KR);
    zero(p.IWW);
}

// 6. The remaining per-pattern tables.
void reset_remaining_pattern_tables() {
    lkrn_engine_tables::Plot_Pattern = 1;
}

// 7. The phase blocks: headers, per-pattern phase lines, commands, symmetry,
// atom-block extras and the cells kept beside the metric slots.
void reset_phase_blocks() {
    namespace t = lkrn_engine_tables;
    t::Restraints_Present = t::Domains_Present = false;
    t::Irf4_Flag = 0;
    clear_all(t::Phase_Reserved_Table);
    t::Content.fill(t::Content_Entry_Type{});
    t::Content_Count = 0;
    t::Magnetic_Domain_Set.fill(t::Magnetic_Domain_Set_Type{});
    t::Domain_Sets_Used = 0;
    t::Lattice_Points = 1;
    t::Basis_Functions.re.clear();
    t::Basis_Functions.im.clear();
    t::Sash_Shape_Table.clear();
    t::Sash_Count = 0;
    for (auto &m : t::Cell_Transformation)
        m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    clear_all(t::Working_Cell);
}

// The tables the structure factors read beside the phase records: factors,
// vectors, magnetic matrices, marks, species, multipliers and parameter
// numbers, integrated-intensity values.
void reset_structure_factor_tables() {
    namespace t = lkrn_engine_tables;
    for (auto &r : t::Time_Reversal_Symbols)
        r.fill(1);
    for (auto &s : t::Magnetic_Domain_Par)
        s = {};
}

// Built on first use: the registering objects are initialised in any order.
std::vector<void (*)()> &registered_resets() {
    static std::vector<void (*)()> resets;
    return resets;
}

} // namespace

bool Register_Run_Reset(void (*reset)()) {
    registered_resets().push_back(reset);
    return true;
}

void Reset_Run_State() {
    // Every registered table that starts empty, before the groups give their
    // defaults.
    lkrn_table_registry::Clear_Reset_Tables();
    reset_run_level();
    reset_pattern_items();
    reset_phase_items();
    reset_phase_pattern_tables();
    reset_parameter_tables();
    reset_work_arrays();
    reset_remaining_pattern_tables();
    reset_phase_blocks();
    reset_structure_factor_tables();
    lkrn_cycle_state::Reset_Cycle_State();
    lkrn_results_state::Reset_Results_State();
    lkrn_setup_tables::Reset_Setup_Tables();
    lkrn_phase_setup_tables::Reset_Phase_Setup_Tables();
    // The closing sections of the phases and of the file.
    lkrn_engine_tables::Reset_Restraint_Tables();
    lkrn_linear_restraints::Reset_Linear_Restraints();
    lkrn_restraint_sums::Reset_Restraint_Sums();
    lkrn_resolution_tables::Reset_Resolution_Tables();
    // The atom blocks of the magnetic, modulated and symmetry-mode phases.
    lkrn_engine_tables::Reset_Atom_Kind_Tables();
    lkrn_laue_tables::Reset_Laue_Tables();
    for (auto *reset : registered_resets())
        reset();
}

} // namespace lkrn_run_state
