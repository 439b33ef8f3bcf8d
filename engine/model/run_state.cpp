// The six groups of the reset, in their fixed order. Each reader that declares
// a table adds its clearing and defaults to the group that owns it.
#include "engine/model/run_state.h"

#include <algorithm>
#include <cstdint>

#include "engine/model/atom_kind_tables.h"
#include "engine/model/cycle_state.h"
#include "engine/model/engine_tables.h"
#include "engine/model/linear_restraints.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/profile_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/setup_tables.h"
#include "engine/model/work_arrays.h"

namespace lkrn_run_state {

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
    for (auto *a : {&t::Ipr, &t::Ppl, &t::Ioc, &t::Ls1, &t::Ls2, &t::Ls3, &t::Prf, &t::Ins, &t::Hkl,
                    &t::Fou, &t::Ana})
        clear_all(*a);
    t::Mat = t::Pcr = t::NLI = t::Rpa = t::Sym = t::Sho = 0;
    for (auto &s : t::Spr_File_Name)
        s.clear();
    g::Refined_Parameter_Count = 0;
    g::Cycle_Number = 0;
    g::Open_Error_Flag = false;
    g::Open_Error_Message.clear();
}

// 2. Per-pattern control items with their ranges, background and wavelengths.
void reset_pattern_items() {
    namespace t = lkrn_engine_tables;
    clear_all(lkrn_run_globals::Integrated_Intensity_Pattern);
    for (auto *a : {&t::Nba, &t::Nex, &t::Nsc, &t::Nor, &t::Iwg, &t::Ilo, &t::Res, &t::Ste, &t::Uni,
                    &t::Cor, &t::Anm})
        clear_all(*a);
    t::Job.fill(2);
    t::Npr.fill(7);
    clear_all(t::Job_Ilo_Flag);
    clear_all(t::Vary_Fix_Lines);
    for (auto *a : {&t::Lambda, &t::Lambda_Weight, &t::MuR})
        clear_all(*a);
    for (auto *a : {&t::AsyLim, &t::Rpolarz})
        clear_all(*a);
    for (auto *a : {&t::Iabscor, &t::Second_Wavelength_Flag})
        clear_all(*a);
    // Pattern 1 starts with Cu K-alpha; every pattern with a working peak window.
    t::Lambda[0] = {1.54056f, 1.54439f};
    t::Lambda_Weight[0] = {1.0f, 0.5f};
    t::Bkpos.fill(40.0f);
    t::Wdt.fill(8.0f);
    t::Cthm.fill(0.91f);
    t::NCY = 0;
    t::Eps = t::R_at = t::R_an = t::R_pr = t::R_gl = 0.0f;
    t::Thmin.fill(1.0f);
    t::Step.fill(0.02f);
    t::Thmax.fill(150.0f);
    clear_all(t::PSD);
    clear_all(t::Sent0);
    clear_all(t::MORE);
    clear_all(t::Fourier_Window);
    clear_all(t::Background_Profile_Count);
    for (auto &codes : t::Background_Profile_Codes)
        for (auto &c : codes)
            c.clear();
    for (auto *a : {&t::Bank_Two_Theta, &t::Dtt1_Effective, &t::Dtt2_Effective, &t::Dtt1t_Effective,
                    &t::Dtt2t_Effective})
        clear_all(*a);
    t::Background_Sign.fill(1);
    for (auto &a : t::Background_Position)
        clear_all(a);
    clear_all(t::Background_Refined);
    for (auto *a : {&t::Excluded_Low, &t::Excluded_High})
        for (auto &r : *a)
            clear_all(r);
    for (auto &s : lkrn_run_globals::Irf_File_Name)
        s.clear();
    // What the pattern readers set.
    for (auto *a : {&t::Constant_Step, &t::Numor})
        clear_all(*a);
    for (auto *a : {&t::Variance_Ratio, &t::Sample_Temperature, &t::Ymax_Observed})
        clear_all(*a);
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
    auto &at = t::Atom_Param_Table;
    clear_all(at.values);
    clear_all(at.codes);
    clear_all(at.param_numbers);
    for (auto *texts : {&t::Atom, &t::Typ, &t::Atom_Comment})
        for (auto &s : *texts)
            s.clear();
    for (auto *ints : {&t::N_t, &t::Spc, &t::In, &t::Fin, &t::DEG, &t::KIND})
        clear_all(*ints);
    auto &kv = t::Kvec_Param_Table;
    clear_all(kv.values);
    clear_all(kv.codes);
    clear_all(kv.param_numbers);
    for (auto &set : t::Domain_Population_Numbers)
        clear_all(set);
}

// 5. The phase parameter tables, the work arrays and the text tables.
void reset_parameter_tables() {
    namespace t = lkrn_engine_tables;
    auto &ph = t::Phase_Param_Table;
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    ph.patterns_used = std::clamp(std::max(ph.patterns_used, npatt), 1, t::Max_Patterns);
    const auto n = static_cast<std::ptrdiff_t>(ph.Entries_Per_Pattern * ph.patterns_used);
    for (auto *table : {&ph.values, &ph.codes, &ph.third})
        std::fill(table->begin(), table->begin() + n, 0.0f);
    std::fill(t::Phase_Param_Numbers.begin(), t::Phase_Param_Numbers.begin() + n, 0);
    // Phase 1 of pattern 1 starts as a working profile: scale and Caglioti widths.
    ph.value(1, 1, 1) = 0.001f;
    ph.value(1, 3, 1) = 0.004133f;
    ph.value(1, 4, 1) = -0.007618f;
    ph.value(1, 5, 1) = 0.006255f;
    ph.value(1, 15, 1) = 0.018961f;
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
    for (auto *a : {&w.SHF, &w.VLIM1, &w.VLIM2, &w.DERIV, &w.VX, &w.DVX, &w.VALX, &w.SVALX})
        zero(*a);
    zero(w.VL_Ch);
    if (w.RJAC_allocated)
        w.RJAC.fill(0.0f);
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
    clear_all(lkrn_engine_tables::Pattern_Globals.values);
    clear_all(lkrn_engine_tables::Pattern_Globals.codes);
    clear_all(lkrn_engine_tables::Pattern_Param_Numbers);
    for (auto &p : lkrn_engine_tables::Form_Factor_Tables)
        p.fill(lkrn_engine_tables::Scattering_Entry_Type{});
    lkrn_engine_tables::Plot_Pattern = 1;
    clear_all(lkrn_engine_tables::Plot_Range);
}

// 7. The phase blocks: headers, per-pattern phase lines, commands, symmetry,
// atom-block extras and the cells kept beside the metric slots.
void reset_phase_blocks() {
    namespace t = lkrn_engine_tables;
    t::Phase_Header.fill(t::Phase_Header_Type{});
    for (auto &row : t::Phase_Pattern)
        row.fill(t::Phase_Pattern_Type{});
    t::Restraints_Present = t::Domains_Present = false;
    t::Irf4_Flag = 0;
    clear_all(t::Phase_Reserved_Table);
    clear_all(t::Phase_Mark);
    for (auto &c : t::Phase_Commands)
        c = t::Phase_Commands_Type{};
    t::Content.fill(t::Content_Entry_Type{});
    t::Content_Count = 0;
    t::Magnetic_Domain_Set.fill(t::Magnetic_Domain_Set_Type{});
    t::Domain_Sets_Used = 0;
    for (auto &s : t::Phase_Symmetry)
        s = t::Phase_Symmetry_Type{};
    t::Lattice_Points = 1;
    t::Basis_Functions.re.clear();
    t::Basis_Functions.im.clear();
    t::Sash_Shape_Table.clear();
    t::Sash_Count = 0;
    for (auto &m : t::Cell_Transformation)
        m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    clear_all(t::Extra_Lines_Mark);
    for (auto &c : t::Phase_Cell)
        clear_all(c);
    for (auto &c : t::Cell_Info)
        c.clear();
    for (auto &d : t::PO_Directions)
        for (auto &p : d)
            for (auto &a : p)
                clear_all(a);
    for (auto *v : {&t::Microstrain_Axis, &t::Platelet_Needle_Vector, &t::Shift_Axis})
        for (auto &a : *v)
            clear_all(a);
    for (auto *v : {&t::XLambda_Values, &t::XLambda_Codes})
        for (auto &ph : *v)
            for (auto &p : ph)
                clear_all(p);
    clear_all(t::Working_Cell);
    t::Phase_Cell_Type.fill(lkrn_crystal_metrics::Cell_Type{});
    clear_all(t::Cell_Constraint_Flag);
}

// The tables the structure factors read beside the phase records: factors,
// vectors, magnetic matrices, marks, species, multipliers and parameter
// numbers, integrated-intensity values.
void reset_structure_factor_tables() {
    namespace t = lkrn_engine_tables;
    t::Nfact.fill(0);
    t::Afact.fill(0.0f);
    t::No_Refined_Atom_Params.fill(false);
    for (auto &v : t::Propagation_Vectors)
        v = {};
    for (auto &v : t::Minus_K_Equivalent)
        v.clear();
    for (auto &m : t::Magnetic_Matrices)
        m = {};
    for (auto &r : t::Time_Reversal_Symbols)
        r.fill(1);
    for (auto &r : t::Phase_Preparation_Marks)
        r.fill(0);
    for (auto &p : t::Int_Data_Type)
        p.fill(0);
    t::Mag.fill(0);
    t::Vek.fill(0);
    for (auto &p : t::Species_Index)
        for (auto &a : p)
            a = {0, 0};
    std::fill(t::Atom_Param_Multipliers.begin(), t::Atom_Param_Multipliers.end(), 0.0f);
    std::fill(t::Phase_Param_Numbers.begin(), t::Phase_Param_Numbers.end(), 0);
    for (auto *d : {&t::Dfp, &t::Dfpp})
        for (auto &p : *d)
            p.fill(0.0f);
    t::Chiral_Fraction_Switch.fill(false);
    t::Time_Reversal_Flag.fill(false);
    for (auto *w : {&t::Structural_Wave_Flag, &t::Magnetic_Wave_Flag})
        for (auto &v : *w)
            v.clear();
    for (auto &s : t::Magnetic_Domain_Par)
        s = {};
    for (auto *ip : {&t::Nref_Int, &t::Itypdata})
        for (auto &p : *ip)
            p.fill(0);
    for (auto *fp : {&t::Lambda_Int, &t::N_Sigma, &t::Sigma_Scaling, &t::Weight_Factor,
                     &t::Mean_Variance, &t::Chi2_Intens})
        for (auto &p : *fp)
            p.fill(0.0f);
}

// The sample-line tables of the phases (shift model and conditions, size
// conditions) and the phases' Bragg R-factors that the writer prints.
void reset_sample_line_tables() {
    namespace t = lkrn_engine_tables;
    t::Ishif.fill(0);
    t::Shift_Null_Conditions.fill(0);
    for (auto &c : t::Shift_Conditions)
        for (auto &n : c)
            n.fill(0);
    t::Size_Null_Conditions.fill(0);
    for (auto &c : t::Size_Conditions)
        c.fill(t::Size_Condition_Type{});
    for (auto &r : t::R_Bragg)
        r.fill(0.0f);
}

// The profile routines' tables: the reduced-operator flags and the cell
// volumes.
void reset_profile_tables() {
    namespace t = lkrn_engine_tables;
    t::Reduced_Ops_Flag.fill(false);
    for (auto &ph : t::Phase_Cell_Volume)
        for (auto &v : ph)
            v = {0.0f, 0.0f};
}

} // namespace

void Reset_Run_State() {
    reset_run_level();
    reset_pattern_items();
    reset_phase_items();
    reset_phase_pattern_tables();
    reset_parameter_tables();
    reset_work_arrays();
    reset_remaining_pattern_tables();
    reset_phase_blocks();
    reset_structure_factor_tables();
    reset_sample_line_tables();
    reset_profile_tables();
    lkrn_cycle_state::Reset_Cycle_State();
    lkrn_results_state::Reset_Results_State();
    lkrn_setup_tables::Reset_Setup_Tables();
    lkrn_phase_setup_tables::Reset_Phase_Setup_Tables();
    // The closing sections of the phases and of the file.
    lkrn_engine_tables::Reset_Restraint_Tables();
    lkrn_linear_restraints::Reset_Linear_Restraints();
    lkrn_resolution_tables::Reset_Resolution_Tables();
    // The atom blocks of the magnetic, modulated and symmetry-mode phases.
    lkrn_engine_tables::Reset_Atom_Kind_Tables();
}

} // namespace lkrn_run_state
