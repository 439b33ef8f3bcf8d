// One line per header of the model, every mutable item it declares, in the header's order; a
// test reads the headers and this file and finds each item here. Copies are plain copies of
// the items' own types: an element that owns no storage comes back as it was taken.
#include "engine/model/model_copy.h"

#include <cassert>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "engine/model/atom_kind_tables.h"
#include "engine/model/cycle_state.h"
#include "engine/model/end_of_run_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/laue_tables.h"
#include "engine/model/linear_restraints.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/profile_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/restraint_sums.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_status.h"
#include "engine/model/setup_tables.h"
#include "engine/model/table_registry.h"
#include "engine/model/work_arrays.h"

namespace lkrn_model_copy {

namespace {

namespace t = lkrn_engine_tables;
namespace cyc = lkrn_cycle_state;
namespace er = lkrn_end_of_run_tables;
namespace it = lkrn_integrated_tables;
namespace lt = lkrn_laue_tables;
namespace lr = lkrn_linear_restraints;
namespace pst = lkrn_phase_setup_tables;
namespace refl = lkrn_reflection_tables;
namespace rz = lkrn_resolution_tables;
namespace rsum = lkrn_restraint_sums;
namespace rs = lkrn_results_state;
namespace rd = lkrn_run_dimensions;
namespace g = lkrn_run_globals;
namespace sutab = lkrn_setup_tables;
namespace wa = lkrn_work_arrays;

// The work arrays change hands whole with a second set, kept for the next hold: nothing is
// copied, and the other use finds arrays of its own (of the same extents when it reads a model
// of the same size, which it then reuses).
template <class T> struct Moved final : Held_Model::Item {
    explicit Moved(T &x) : live(x) {}
    void hold() override { std::swap(live, other); }
    void give_back() override { std::swap(live, other); }
    static std::unique_ptr<Held_Model::Item> make(void *x) {
        return std::make_unique<Moved>(*static_cast<T *>(x));
    }
    T &live;
    T other{};
};

// Every mutable item of the model's headers, header by header in their order: v.copied for
// the items copied, v.moved for the work arrays.
template <class V> void each_item(V &v) {
    // atom_kind_tables.h
    v.copied(t::Kvec_In_Use, t::Kvec_Component_In_Use, t::Dep, t::Dvek, t::Multipole_Atom_Table,
             t::Mode_Vector_Table, t::N_vector_modes, t::N_Amplitudes, t::Mode_Selection,
             t::Symmetry_Modes_Present);
    // cycle_state.h
    v.copied(cyc::Bkg_Recalc, cyc::Debye_Bkg, cyc::Points_Used, cyc::Points_Bragg,
             cyc::Weighted_Residual_Sum, cyc::Weighted_Residual_Total, cyc::Negative_Fwhm_Seen,
             cyc::Previous_Shift);
    // end_of_run_tables.h
    v.copied(er::Excluded_Margin, er::Sav_Range);
    // engine_tables.h
    v.copied(
        t::Pattern_Limit, t::Pattern_Globals, t::Phase_Param_Table, t::Atom_Param_Table, t::Atom,
        t::Typ, t::Atom_Comment, t::N_t, t::Spc, t::In, t::Fin, t::DEG, t::KIND, t::Rigid_Role,
        t::Phase_Slot_Count, t::Nfact, t::Afact, t::No_Refined_Atom_Params, t::Propagation_Vectors,
        t::Minus_K_Equivalent, t::Magnetic_Matrices, t::Time_Reversal_Symbols,
        t::Phase_Preparation_Marks, t::Int_Data_Type, t::Mag, t::Vek, t::Species_Index, t::Dfp,
        t::Dfpp, t::Chiral_Fraction_Switch, t::Time_Reversal_Flag, t::Structural_Wave_Flag,
        t::Magnetic_Wave_Flag, t::Magnetic_Domain_Par, t::Nref_Int, t::Itypdata, t::Lambda_Int,
        t::N_Sigma, t::Sigma_Scaling, t::Weight_Factor, t::Mean_Variance, t::Chi2_Intens, t::Cry,
        t::Nre, t::Nph, t::Dum, t::Ias, t::Opt, t::Aut, t::Job, t::Npr, t::Nba, t::Nex, t::Nsc,
        t::Nor, t::Iwg, t::Ilo, t::Res, t::Ste, t::Uni, t::Cor, t::Anm, t::Job_Ilo_Flag,
        t::Pattern_Flag, t::W_PAT, t::Anneal_Pattern_Factor, t::Setup_Pattern_Marker,
        t::Cycle_Run_Flag, t::Ipr, t::Ppl, t::Ioc, t::Ls1, t::Ls2, t::Ls2_As_Read,
        t::Ls2_After_Read, t::Ls3, t::Prf, t::Ins, t::Hkl, t::Fou, t::Ana, t::Mat, t::Pcr, t::NLI,
        t::Rpa, t::Sym, t::Sho, t::Spr_File_Name, t::Lambda, t::Lambda_Weight, t::MuR, t::Bkpos,
        t::Wdt, t::Cthm, t::AsyLim, t::Rpolarz, t::Iabscor, t::Second_Wavelength_Flag,
        t::Lambda_Doublet_Ratio, t::NCY, t::Eps, t::R_at, t::R_an, t::R_pr, t::R_gl, t::Thmin,
        t::Step, t::Thmax, t::PSD, t::Sent0, t::Background_Sign, t::Background_Position,
        t::Background_Refined, t::Excluded_Low, t::Excluded_High, t::BKG_MODE, t::COS2T_SHIFT,
        t::Lambda2_Widths, t::BKG_POINTS, t::BKG_FILE_TRANSFORM, t::VAR_FACTOR, t::Layer_Axis,
        t::Layer_Reciprocal, t::Phase_Own_Zero, t::Size_Null_Conditions, t::Size_Conditions,
        t::Ishif, t::Shift_Null_Conditions, t::Shift_Conditions, t::MORE, t::Bank_Two_Theta,
        t::Dtt1_Effective, t::Dtt2_Effective, t::Dtt1t_Effective, t::Dtt2t_Effective,
        t::Fourier_Window, t::Background_Profile_Count, t::Background_Profile_Codes, t::Num_Ref,
        t::Profile_Point_Data, t::Vary_Fix_Lines, t::Title, t::Single_Pattern_Layout,
        t::Rigid_Angles_In_Radians, t::Initial_Chi2, t::Cell_Constraint_Flag, t::Kvec_Param_Table,
        t::Domain_Population_Numbers, t::Constant_Step, t::Numor, t::Variance_Ratio,
        t::Sample_Temperature, t::Ymax_Observed, t::Form_Factor_Tables, t::Plot_Pattern,
        t::Plot_Range, t::Pattern_Param_Numbers, t::Phase_Param_Numbers, t::Atom_Param_Multipliers);
    // integrated_intensity_tables.h
    v.copied(it::Int_File, it::Hist_Lambda, it::Hist_Points);
    // laue_tables.h
    v.copied(lt::Laue_Phase_Flag, lt::Laue_Ordinal, lt::NUNIQ_LAUE, lt::N_Laue_Phases,
             lt::Laue_Unique, lt::NCORR, lt::CORR_LAMBDA, lt::CORR_FLUX, lt::CORR_EFF, lt::CORR_EXT,
             lt::CORR_ABS, lt::CORR_HKL, lt::Lambda_Grid, lt::Lambda_Histogram,
             lt::Laue_Files_Read);
    // linear_restraints.h
    v.copied(lr::Restraint_Sum_LR);
    // phase_setup_tables.h
    v.copied(pst::Mult, pst::Covalent_Radius, pst::First_Site_Occupancy, pst::ATZ_Computed,
             pst::Shift_Convergence, pst::Saved_Cell_Limits, pst::Npar_Phase,
             pst::Calculation_Mode);
    // phase_tables.h
    v.copied(t::Phase_Header, t::Phase_Pattern, t::Restraints_Present, t::Domains_Present,
             t::Irf4_Flag, t::Phase_Reserved_Table, t::Phase_Mark, t::Phase_Commands, t::Content,
             t::Content_Count, t::Magnetic_Domain_Set, t::Domain_Sets_Used, t::Phase_Symmetry,
             t::Lattice_Points, t::Basis_Functions, t::Sash_Shape_Table, t::Sash_Count,
             t::Cell_Transformation, t::Extra_Lines_Mark, t::Phase_Cell, t::Cell_Info,
             t::PO_Directions, t::Microstrain_Axis, t::Platelet_Needle_Vector, t::Shift_Axis,
             t::XLambda_Values, t::XLambda_Codes, t::Working_Cell, t::Phase_Cell_Type, t::R_Bragg);
    // profile_tables.h
    v.copied(t::Reduced_Ops_Flag, t::Phase_Cell_Volume);
    // reflection_tables.h
    v.copied(refl::Phase_Symmetry, refl::Phase_Pattern, refl::Pattern_Working,
             refl::Refl_File_Name);
    // resolution_tables.h
    v.copied(rz::Irf_Parameters, rz::U_inst, rz::V_inst, rz::W_inst, rz::X_inst, rz::Y_inst,
             rz::Z_inst, rz::Irf_Table, rz::Irf_Given, rz::Irf_Title, rz::Irf_Unit_Open,
             rz::Irf_Section_End, rz::Irf_Debug_Unit);
    // restraint_sums.h
    v.copied(rsum::Phase_Restraint_Sums);
    // restraint_tables.h
    v.copied(t::Soft_Restraint_Table, t::Linear_Restraint_Table, t::Amplitude_Names,
             t::Special_Reflections, t::Search_Conditions, t::Ipow, t::Polarp, t::Polarm,
             t::UB_Given, t::UB_Matrix, t::Laue_Sets, t::SinTL_Step, t::Lambda_min, t::Lambda_max,
             t::Lambda_norm, t::Flux_Histogram_File, t::Multiphase_Flag, t::Intensity_File_Names);
    // results_state.h
    v.copied(rs::Fit_Method_Label, rs::Fixed_At_Limit_Count, rs::Guard_Resets, rs::Guard_Acts,
             rs::Shift_Scratch, rs::Sigma_Scratch, rs::Phase_Slot_Sigma, rs::Phase_Slot_Shift,
             rs::Kvec_Sigma, rs::Kvec_Shift, rs::Phase_Volume_Table, rs::Phase_Cell_Sigma,
             rs::Phase_Agreement_Tables, rs::Inc_Spect, rs::Abs_Model, rs::Det_Eff,
             rs::Hist_Wavelength, rs::Rigid_Angle_Flag, rs::Displacement_Waves,
             rs::Max_Amplitude_Given, rs::Max_Amplitude, rs::Param_Stored_Mark, rs::Param_Sigma,
             rs::Cell_Stored_Mark, rs::Negative_Record);
    // run_dimensions.h
    v.copied(rd::Run_Dimensions, rd::Dimension_File_Folder);
    // run_globals.h
    v.copied(g::Message_Unit, g::Os_Tag, g::Sequential_Mode, g::Sequential_Multi_Pattern,
             g::Sequential_File_Counter, g::Save_Calc_Files, g::Run_File_Names,
             g::Data_File_Extension, g::Integrated_Intensity_Pattern, g::Irf_File_Name,
             g::Open_Error_Flag, g::Open_Error_Message, g::Extinction_Warning_Flag,
             g::Extinction_Warning_Text, g::Refined_Parameter_Count, g::Cycle_Number,
             g::Last_Cycle_Asked, g::Global_Chi2, g::Condition_Value, g::Run_Abnormal_End);
    // run_status.h
    v.copied(g::Run_Failed);
    // setup_tables.h
    v.copied(sutab::Xray_Pattern, sutab::Background_File, sutab::Corr_Form, sutab::Anomalous_Index,
             sutab::Background_Profiles, sutab::Temperature_From_File, sutab::Temperature_File);
    // work_arrays.h
    v.copied(wa::Allocated_Bytes);
    v.moved(wa::HKL_SHIFT_COEF, wa::Work_Arrays, wa::Reflection_Arrays, wa::Point_Arrays,
            wa::Peak_Values);
}

struct Taker {
    Held_Model &held;
    template <class... T> void copied(T &...x) { held.also(x...); }
    template <class... T> void moved(T &...x);
};

// Whether a and b hold the same values, bit for bit: containers element by element, texts and
// numbers by value (a real by its bits), records of plain values by their bytes. A record
// that owns storage and has no comparison of its own is counted in unchecked.
template <class T> bool same(const T &a, const T &b, int &unchecked);
template <class T> bool same_elements(const T &a, const T &b, int &unchecked) {
    if (a.size() != b.size())
        return false;
    bool all = true;
    for (std::size_t i = 0; i < a.size(); ++i)
        all = same(a[i], b[i], unchecked) && all;
    return all;
}
template <class T> bool same(const T &a, const T &b, int &unchecked) {
    if constexpr (
        requires {
            std::tuple_size<T>::value;
            a[0];
        } ||
        requires {
            a.size();
            a[0];
            typename T::allocator_type;
        }) {
        if constexpr (std::is_same_v<T, std::string>)
            return a == b;
        else
            return same_elements(a, b, unchecked);
    } else if constexpr (std::is_floating_point_v<T>) {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        return a == b;
    } else if constexpr (std::is_trivially_copyable_v<T>) {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    } else {
        ++unchecked;
        return true;
    }
}

struct Image_Taker {
    std::vector<std::function<bool(int &)>> &checks;
    template <class... T> void copied(T &...x) {
        (checks.push_back([&x, copy = std::make_shared<const T>(x)](int &unchecked) {
            return same(x, *copy, unchecked);
        }),
         ...);
    }
    template <class... T> void moved(T &...) {}
};

bool holding = false;

} // namespace

// Keyed by the object's address: the items are objects of static storage.
Held_Model::Item &Held_Model::kept(const void *address, std::unique_ptr<Item> (*make)(void *)) {
    static std::unordered_map<const void *, std::unique_ptr<Item>> items;
    auto &item = items[address];
    if (!item)
        item = make(const_cast<void *>(address));
    return *item;
}

void Held_Model::hold(Item &item) {
    item.hold();
    held_.push_back(&item);
}

namespace {
template <class... T> void Taker::moved(T &...x) {
    (held.hold(Held_Model::kept(&x, &Moved<T>::make)), ...);
}
} // namespace

Held_Model::Held_Model() {
    assert(!holding);
    holding = true;
    Taker taker{*this};
    try {
        each_item(taker);
    } catch (...) {
        // A copy that cannot be had (no memory): what was held goes back before the failure
        // goes on, as no destructor runs for a hold that was never made.
        give_back();
        throw;
    }
}

Held_Model::~Held_Model() {
    give_back();
}

void Held_Model::give_back() {
    for (Item *item : held_)
        item->give_back();
    held_.clear();
    holding = false;
}

Model_Image::Model_Image() {
    Image_Taker taker{checks_};
    each_item(taker);
    // The registered tables again through the fields their stamps write, which reach the
    // texts and vectors of records that the comparison above leaves unchecked.
    for (const auto list :
         {lkrn_table_registry::Phase_Tables(), lkrn_table_registry::Pattern_Tables()})
        for (const auto &table : list)
            checks_.push_back(
                [&table, image = table.image()](int &) { return table.image() == image; });
}

std::vector<int> Model_Image::differing(int &unchecked) const {
    std::vector<int> out;
    unchecked = 0;
    for (std::size_t i = 0; i < checks_.size(); ++i)
        if (!checks_[i](unchecked))
            out.push_back(static_cast<int>(i));
    return out;
}

} // namespace lkrn_model_copy
