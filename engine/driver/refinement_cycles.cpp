#include "engine/driver/refinement_cycles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/codes/param_names.h"
#include "engine/data_files/agreement_factors.h"
#include "engine/data_files/extinction_correction.h"
#include "engine/driver/cycle_background.h"
#include "engine/driver/cycle_normal_equations.h"
#include "engine/driver/integrated_cycle.h"
#include "engine/driver/parameter_check.h"
#include "engine/driver/width_shift_limit.h"
#include "engine/export/studio_file.h"
#include "engine/front_end/front_end.h"
#include "engine/model/cycle_state.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/point_weight.h"
#include "engine/model/printed_units.h"
#include "engine/model/profile_tables.h"
#include "engine/model/propagation_vectors.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/bragg_r_factors.h"
#include "engine/profiles/intensity_corrections.h"
#include "engine/profiles/least_squares/general_linear_restraints.h"
#include "engine/profiles/least_squares/normal_matrix_inversion.h"
#include "engine/profiles/least_squares/soft_restraints.h"
#include "engine/profiles/order_reflections.h"
#include "engine/profiles/peak_shape.h"
#include "engine/profiles/profile_pass.h"
#include "engine/profiles/reflection_context.h"
#include "engine/profiles/size_broadening.h"
#include "engine/profiles/tof_peaks.h"
#include "engine/reflections/laue_run.h"
#include "engine/results/cycle_results.h"
#include "engine/results/cycle_totals.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "engine/setup/propagation_vector_listing.h"
#include "engine/structure_factors/integrated_simulation.h"
#include "engine/structure_factors/structure_factors.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_refinement_cycles {

namespace {

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace cstate = lkrn_cycle_state;
namespace fe = lkrn_front_end;
namespace rt = lkrn_runtime;

constexpr int Converged = 123;
constexpr float Chi2_Start = 1.0E38f;

std::size_t idx(int n) {
    return static_cast<std::size_t>(n - 1);
}
int npatt() {
    return lkrn_run_dimensions::Run_Dimensions.NPATT;
}
bool refined(int p) {
    return t::Pattern_Flag[idx(p)] != 0;
}
bool integrated(int p) {
    return g::Integrated_Intensity_Pattern[idx(p)];
}
bool powder(int p) {
    return refined(p) && !integrated(p);
}
void listing(std::string_view fmt, const rt::OutList &items) {
    rt::write_unit(g::Listing_Unit, fmt, items);
}

constexpr std::array<const char *, 19> Mode_Names{
    "CM_GENERAL",      "CM_NEUTRONS_N", "CM_NEUTRONS_NM", "CM_NEUTRONS_MIC", "CM_NEUTRONS_RB",
    "CM_XRAYS",        "CM_XRAYS_MIC",  "CM_XRAYS_RB",    "CM_PROFILEMATCH", "CM_GENERAL",
    "CM_PSEUDO_VOIGT", "PV_NEUTRONS_N", "PV_NEUTRONS_NM", "PV_NEUTRONS_MIC", "PV_NEUTRONS_RB",
    "PV_XRAYS",        "PV_XRAYS_MIC",  "PV_XRAYS_RB",    "PV_PROFILEMATCH"};

// The profile pair of a powder pattern by its data kind and calculation mode.
const lkrn_profile_pass::Profile_Routines *pair_of(const Cycle_Routines &r, int p) {
    switch (t::Uni[idx(p)]) {
    case 0: {
        const int mode = lkrn_phase_setup_tables::Calculation_Mode[idx(p)];
        if (mode == 1 || mode == 5)
            return &r.CW_PV;
        return mode >= 10 ? &r.CW_Asym : &r.CW_General;
    }
    case 1:
        return &r.TOF;
    case 2:
        return &r.EDS;
    default:
        return nullptr;
    }
}

bool built(const lkrn_profile_pass::Profile_Routines *pr) {
    return pr != nullptr && pr->Calc_Peaks != nullptr && pr->Calc_Yi != nullptr;
}

std::string pattern_text(int p) {
    return rt::int_text(p);
}

// What no routine can compute, or what the run needs and a routine table given
// in place of the engine's own lacks: one line naming it, before any cycle.
void check_routines(const Cycle_Routines &r) {
    auto stop = [](const std::string &text) { fe::Stop_Warning(text, 1); };
    if (t::Cry == 4)
        return; // calculation only: each cycle simulates the integrated-intensity patterns
    for (int p = 1; p <= npatt(); ++p) {
        if (!refined(p))
            continue;
        // Single-crystal and Laue patterns go through their own steps.
        if (integrated(p))
            continue;
        const int uni = t::Uni[idx(p)];
        if (uni != 0 && uni != 1 && uni != 2)
            stop(" => Pattern " + pattern_text(p) + " has data kind Uni = " + rt::int_text(uni) +
                 ", for which no profile is calculated");
        if (!built(pair_of(r, p))) {
            if (uni == 1)
                stop(" => The cycle routines given have no time-of-flight profiles (pattern " +
                     pattern_text(p) + ")");
            if (uni == 2)
                stop(" => The cycle routines given have no energy-dispersive profiles (pattern " +
                     pattern_text(p) + ")");
            const int mode = lkrn_phase_setup_tables::Calculation_Mode[idx(p)];
            const std::string name = mode >= 0 && mode < static_cast<int>(Mode_Names.size())
                                         ? std::string(Mode_Names[static_cast<std::size_t>(mode)])
                                         : "?";
            stop(" => The cycle routines given have no profiles of calculation mode " +
                 rt::int_text(mode) + " (" + name + ") of pattern " + pattern_text(p));
        }
    }
    if (t::Ls2[0] == 5 && (r.Write_Studio_File == nullptr || r.Open_Viewer_File == nullptr))
        stop(" => The cycle routines given have no 3-D viewer writer (Ls2 = 5)");
    if (r.Write_Cycle_Results == nullptr)
        stop(" => The cycle routines given have no cycle results");
}

// Number as two characters below 10 as one: "magph" links and file names.
std::string phase_digits(int ph) {
    return rt::int_text(ph);
}

void write_viewer_files(const Cycle_Routines &r) {
    const int nph = t::Nph;
    std::array<bool, t::Max_Phases> opened{};
    const std::string code(lkrn_text::trim(g::Run_File_Names[0]));
    int atoms_before = 0;
    for (int ph = 1; ph <= nph && ph <= t::Max_Phases; ++ph) {
        const auto &head = t::Phase_Header[idx(ph)];
        const int channel = 130 + ph;
        const int jbt = std::abs(head.Jbt);
        int link = 0;
        bool written = false;
        if (jbt == 1 || jbt == 5) {
            // Seven characters: a blank completes a one-digit number.
            const std::string key = lkrn_text::fit("magph" + phase_digits(ph), 7);
            link = -1;
            // A marked phase whose file did not open cannot take the block:
            // it goes to the magnetic phase's own file.
            for (int j = 1; j < ph; ++j)
                if (t::Phase_Header[idx(j)].Name.find(key) != std::string::npos) {
                    if (opened[idx(j)]) {
                        r.Write_Studio_File(ph, atoms_before, 130 + j, j);
                        written = true;
                    }
                    break;
                }
        } else {
            link = jbt == 10 ? -10 : 0;
        }
        if (!written) {
            if (r.Open_Viewer_File(channel, code + phase_digits(ph) + ".kst")) {
                opened[idx(ph)] = true;
                r.Write_Studio_File(ph, atoms_before, channel, link);
            }
        }
        atoms_before += head.Nat;
    }
    for (int ph = 1; ph <= nph && ph <= t::Max_Phases; ++ph)
        if (opened[idx(ph)] && rt::unit_opened(130 + ph)) {
            rt::flush_unit(130 + ph);
            rt::close_unit(130 + ph);
        }
}

// The listing of the normal matrix and vector, one row a line: P values then VX.
void matrix_listing(std::string_view heading, int cycle, int n) {
    listing("(a,i4)", {heading, cycle});
    lkrn_front_end::Write_Screen_Record(rt::write_fmt("(a,i4)", {heading, cycle}));
    const std::string fmt = "(" + rt::int_text(std::max(n, 1)) + "g10.3,g14.3)";
    auto &w = lkrn_work_arrays::Work_Arrays;
    for (int i = 0; i < n; ++i) {
        rt::OutList row;
        for (int j = 0; j < n; ++j)
            row.add(static_cast<float>(
                w.RJAC(static_cast<std::size_t>(i), static_cast<std::size_t>(j))));
        row.add(static_cast<float>(w.VX(static_cast<std::size_t>(i))));
        listing(fmt, row);
    }
}

void diagonal_listing(int cycle, int n) {
    listing("(a,i4)", {" => Diagonal of LSQ matrix before inversion at cycle:", cycle});
    auto &w = lkrn_work_arrays::Work_Arrays;
    for (int i0 = 0; i0 < n; i0 += 8) {
        std::string line;
        for (int i = i0; i < std::min(n, i0 + 8); ++i)
            rt::write_fmt_append(line, "(i3,a,g12.4)",
                                 {i + 1, ":",
                                  static_cast<float>(w.RJAC(static_cast<std::size_t>(i),
                                                            static_cast<std::size_t>(i)))});
        rt::write_record(g::Listing_Unit, line);
    }
}

// The refined values of the model, their multipliers (which the guards halve) and the
// cells and working wavelengths derived from them (the profiles see a refined wavelength
// only through those, set when shifts are written), as one copy: the point a step started
// from, the best point of a run. The first copy sizes the storage; the later ones allocate
// nothing.
struct Model_Values {
    std::vector<float> globals, global_codes, phases, phase_codes, phase_third, atoms, atom_codes,
        atom_multipliers, vectors, vector_codes;
    decltype(t::Phase_Cell) cell{};
    decltype(t::Phase_Cell_Volume) volume{};
    // The metrics of each phase's cell, as the results of the cycle before left them: the rigid
    // groups place their atoms, and the magnetic moments take their axes, by them.
    decltype(t::Phase_Cell_Type) metrics{};
    std::array<lkrn_crystal_metrics::Cell_Type, lkrn_reflection_tables::Max_Phases>
        reflection_metrics{};
    decltype(t::XLambda_Values) xlambda{}, xlambda_codes{};
    decltype(t::Lambda) lambda{}, lambda_weight{};
    decltype(t::Magnetic_Domain_Set) domains{};
    std::array<float, 12> working_cell{};

    void take() {
        auto in = [](std::vector<float> &to, const std::vector<float> &from) {
            to.assign(from.begin(), from.end());
        };
        in(globals, t::Pattern_Globals.values);
        in(global_codes, t::Pattern_Globals.codes);
        in(phases, t::Phase_Param_Table.values);
        in(phase_codes, t::Phase_Param_Table.codes);
        in(phase_third, t::Phase_Param_Table.third);
        in(atoms, t::Atom_Param_Table.values);
        in(atom_codes, t::Atom_Param_Table.codes);
        in(atom_multipliers, t::Atom_Param_Multipliers);
        in(vectors, t::Kvec_Param_Table.values);
        in(vector_codes, t::Kvec_Param_Table.codes);
        cell = t::Phase_Cell;
        volume = t::Phase_Cell_Volume;
        metrics = t::Phase_Cell_Type;
        for (std::size_t ph = 0; ph < reflection_metrics.size(); ++ph)
            reflection_metrics[ph] = lkrn_reflection_tables::Phase_Symmetry[ph].Cell;
        xlambda = t::XLambda_Values;
        xlambda_codes = t::XLambda_Codes;
        lambda = t::Lambda;
        lambda_weight = t::Lambda_Weight;
        domains = t::Magnetic_Domain_Set;
        working_cell = t::Working_Cell;
    }
    void give_back() const {
        auto out = [](std::vector<float> &to, const std::vector<float> &from) {
            to.assign(from.begin(), from.end());
        };
        out(t::Pattern_Globals.values, globals);
        out(t::Pattern_Globals.codes, global_codes);
        out(t::Phase_Param_Table.values, phases);
        out(t::Phase_Param_Table.codes, phase_codes);
        out(t::Phase_Param_Table.third, phase_third);
        out(t::Atom_Param_Table.values, atoms);
        out(t::Atom_Param_Table.codes, atom_codes);
        out(t::Atom_Param_Multipliers, atom_multipliers);
        out(t::Kvec_Param_Table.values, vectors);
        out(t::Kvec_Param_Table.codes, vector_codes);
        t::Phase_Cell = cell;
        t::Phase_Cell_Volume = volume;
        t::Phase_Cell_Type = metrics;
        for (std::size_t ph = 0; ph < reflection_metrics.size(); ++ph)
            lkrn_reflection_tables::Phase_Symmetry[ph].Cell = reflection_metrics[ph];
        t::XLambda_Values = xlambda;
        t::XLambda_Codes = xlambda_codes;
        t::Lambda = lambda;
        t::Lambda_Weight = lambda_weight;
        t::Magnetic_Domain_Set = domains;
        t::Working_Cell = working_cell;
    }
};

// A scale that its guard fixed to 1.E-10 while a named dependent set holds it: a value the
// data never gave, which no control file written back may keep. Its name, or empty.
std::string unphysical_scale() {
    auto &w = lkrn_work_arrays::Work_Arrays;
    for (int p = 1; p <= npatt(); ++p) {
        if (!powder(p))
            continue;
        for (int ph = 1; ph <= std::min(t::Nph, t::Max_Phases); ++ph) {
            const std::size_t i =
                t::Phase_Param_Table_Type::index(ph, lkrn_model_slots::Phase_Slot::Scale, p);
            const int n = t::Phase_Param_Numbers[i];
            if (n > 0 && t::Phase_Param_Table.values[i] == 1.E-10f &&
                lkrn_cycle_normal_equations::In_Dependent_Set(n) &&
                static_cast<std::size_t>(n) <= w.NAMPAR.size())
                return std::string(lkrn_text::trim(w.NAMPAR(static_cast<std::size_t>(n - 1))));
        }
    }
    return {};
}

// A refined Gaussian width whose terms, as the control file keeps them (six decimals, three
// for time of flight), are all 0, with no strain to widen the peaks: the next run would start
// with every peak of the phase at no Gaussian width, where its refined terms have no
// derivative, and stop on a singular matrix. The line that names the phase and its refined
// Gaussian terms; empty when every phase keeps a width.
std::string vanished_gaussian() {
    using lkrn_model_slots::Phase_Slot;
    auto &w = lkrn_work_arrays::Work_Arrays;
    for (int p = 1; p <= npatt(); ++p) {
        if (!powder(p) || (t::Uni[idx(p)] != 0 && t::Uni[idx(p)] != 1))
            continue;
        const float kept_below = t::Uni[idx(p)] == 1 ? 5.0e-4f : 5.0e-7f;
        for (int ph = 1; ph <= std::min(t::Nph, t::Max_Phases); ++ph) {
            if (t::Phase_Pattern(ph, p).Contr == 0)
                continue;
            std::string refined;
            bool width = false;
            for (const int s : {Phase_Slot::U, Phase_Slot::V, Phase_Slot::W, Phase_Slot::GSize}) {
                const std::size_t i = t::Phase_Param_Table_Type::index(ph, s, p);
                width = width || !(std::fabs(t::Phase_Param_Table.values[i]) < kept_below);
                const int n = t::Phase_Param_Numbers[i];
                if (n > 0 && static_cast<std::size_t>(n) <= w.NAMPAR.size())
                    refined +=
                        " " +
                        std::string(lkrn_text::trim(w.NAMPAR(static_cast<std::size_t>(n - 1))));
            }
            for (int s = Phase_Slot::Strain1; s < Phase_Slot::Strain1 + 15; ++s)
                width = width || t::Phase_Param_Table.value(ph, s, p) != 0.0f;
            if (width || refined.empty())
                continue;
            return " => Phase " + rt::int_text(ph) + ", pattern " + rt::int_text(p) +
                   ": the Gaussian width terms came out 0 to the decimals the control file "
                   "keeps, refined:" +
                   refined +
                   "; the next run would start with no Gaussian width, where they have no "
                   "derivative";
        }
    }
    return {};
}

// A refined cell that, as the control file keeps it (six decimals), spans no volume: a length
// that shifts the data do not fix (a preferred orientation that leaves only the reflections
// perpendicular to an axis) drove to nothing. The next run could not read it back. The line
// that names the phase, the cell and its refined terms at fault; empty when every cell reads.
std::string collapsed_cell() {
    auto &w = lkrn_work_arrays::Work_Arrays;
    for (int p = 1; p <= npatt(); ++p) {
        if (!powder(p))
            continue;
        for (int ph = 1; ph <= std::min(t::Nph, t::Max_Phases); ++ph) {
            const auto &cell = t::Phase_Cell(ph, p);
            std::array<float, 6> kept{};
            for (std::size_t k = 0; k < 6; ++k)
                kept[k] = std::isfinite(cell[k]) ? std::round(cell[k] * 1.0e6f) / 1.0e6f : cell[k];
            if (lkrn_crystal_metrics::cell_spans_volume({kept[0], kept[1], kept[2]},
                                                        {kept[3], kept[4], kept[5]}))
                continue;
            // The refined terms named: the lengths kept as nothing, else every refined one.
            std::string names, refined;
            for (int k = 0; k < 6; ++k) {
                const int n = t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(
                    ph, lkrn_model_slots::Phase_Slot::Cell_A + k, p)];
                if (n <= 0 || static_cast<std::size_t>(n) > w.NAMPAR.size())
                    continue;
                const std::string name(lkrn_text::trim(w.NAMPAR(static_cast<std::size_t>(n - 1))));
                if (refined.find(name) == std::string::npos)
                    refined += " " + name;
                if (k < 3 && !(kept[static_cast<std::size_t>(k)] > 0.0f) &&
                    names.find(name) == std::string::npos)
                    names += " " + name;
            }
            if (refined.empty())
                continue;
            return rt::write_fmt("(a,i2,a,i2,a,3f10.5,3f9.3,a)",
                                 {" => Phase", ph, ", pattern", p,
                                  ": the refined cell spans no volume:", kept[0], kept[1], kept[2],
                                  kept[3], kept[4], kept[5], ", driven there by"}) +
                   (names.empty() ? refined : names);
        }
    }
    return {};
}

// A point taken back is that of cycle c: what the guards did from then on is undone.
void forget_guards_from(int c) {
    auto &acts = lkrn_results_state::Guard_Acts;
    std::erase_if(acts, [c](const lkrn_results_state::Guard_Act &a) { return a.cycle >= c; });
}

class Cycles {
public:
    Cycles(int &abnormal_end, int n, const Cycle_Routines &r)
        : abnormal_(abnormal_end), P_(n), r_(r) {}
    void run();

private:
    int &abnormal_;
    int P_;
    const Cycle_Routines &r_;
    float chi2_first_ = Chi2_Start, chi2_previous_ = Chi2_Start;
    std::vector<std::string> headings_;
    std::array<bool, t::Max_Patterns> dof_warned_{};
    std::string message_;
    // Per phase, whether each refined vector was last seen equivalent to -K.
    std::array<std::vector<int>, t::Max_Phases> k_equivalent_{};
    // The step control: the shifts applied by the last cycle that solved (as
    // VX held them), the Chi2 of the point they started from, how often they
    // were halved since, and the parameter that moved most against its sigma,
    // with its value before and after.
    std::vector<double> step_, covariance_;
    // The normal vector of the cycle, and the step's own chi-square against it: the fall of the
    // weighted sum the solved shifts promise, over Chi2.
    std::vector<double> normal_;
    double step_chi2_ = 0.0;
    bool has_step_ = false;
    float chi2_start_ = Chi2_Start;
    // Per pattern, the weighted residual and the degrees of freedom of the last Chi2 formed,
    // and the degrees of freedom of the start of the step and of the best point.
    using Pattern_Values = std::array<float, t::Max_Patterns>;
    Pattern_Values residual_{}, dof_{}, start_dof_{}, best_dof_{};
    // The powder part of the last Chi2 formed with the weights the normal equations took:
    // the Chi2 that scales their inverse and that the tests of the cycles weigh.
    float fit_chi2_ = 0.0f;
    int halvings_ = 0;
    int mover_ = 0;
    float moved_from_ = 0.0f, moved_to_ = 0.0f;
    // The values the last shifts started from and the sigma of each, to weigh what the
    // shifts changed once the guards had acted.
    std::vector<float> step_from_;
    std::vector<double> step_sigma_;
    // The diagonal of the normal matrix the last shifts were solved from.
    std::vector<double> diagonal_;
    // Its diagonal from the data alone, before the restraints of the cycle are added.
    std::vector<double> data_diagonal_;
    // Per parameter, the shift that takes it to the limit of the guard that put it where it
    // stands (see mark_at_bound).
    std::vector<double> to_limit_;
    // The point the last step started from, and the best point met, with its cycle and
    // Chi2 (none before the first cycle).
    Model_Values start_, best_;
    // The point the last cycle stands at, while the best one is weighed against it.
    Model_Values end_;
    int best_cycle_ = 0;
    float best_chi2_ = Chi2_Start;
    // The Chi2 of the best point taken back, with the weights the normal equations take.
    float kept_chi2_ = 0.0f;
    // The cycle of the point the last step started from; whether the cycles ran out unconverged.
    int start_cycle_ = 0;
    bool ran_out_ = false;
    // Per phase, the first pass of the run that held widths at the floor, and its cycle.
    std::vector<lkrn_profile_pass::Held_Widths> held_;
    std::vector<int> held_cycle_;
    // Their refined width terms as that pass had them, Gaussian and Lorentzian.
    std::vector<std::array<std::string, 2>> held_terms_;

    bool step_control() const;
    float over(float chi2, const Pattern_Values &dof) const;
    bool chi2_rose(int c, float chi2);
    void say_diverged(int c);
    std::string moved_text(float v) const;
    void say_held_widths();
    void mark_at_bound();
    void say_exponent_fault();
    void run_cycles();
    bool shape_fault(int c);
    void retract();
    void keep_step();
    void weigh_applied_step();
    int noise_mover() const;
    bool strong_divergence(float fit_chi2) const;
    void note_best(int c, float chi2);
    enum class Back { None, Kept, Stands };
    Back back_to_best(int c, float chi2);
    void weigh_last_step(int c);
    float sums_at_point(int c, int sums_cycle);
    bool guard_values_stand(std::string_view closing, bool vanishing_only,
                            const Model_Values *where = nullptr);
    void say_singular_after_step(int c);
    bool extinction_fault(int c);
    bool absorption_fault(int c);
    void name_position_mover(int p);

    void headings();
    void watch_k_equivalence(bool start);
    void profiles(int c);
    void extract_from_atoms(int c);
    float form_chi2(int c, int code);
    bool diverged(int c, float chi2, float fit_chi2);
    void converged(int c);
    void not_converged(int ncy);
    bool shifts_converged();
    void end_step();
};

void Cycles::headings() {
    headings_.push_back(" Control file *.pcr: " +
                        std::string(lkrn_text::trim(g::Run_File_Names[0])));
    for (int p = 1; p <= npatt(); ++p)
        if (refined(p))
            headings_.push_back(rt::write_fmt(
                "(a,i3,a)",
                {" Pattern: ", p, std::string(lkrn_text::trim(g::Run_File_Names[idx(p) + 1]))}));
}

// Whether the strain model of phase ph adds its term to the Gaussian width: a model that
// gives one, not wholly handed to the Lorentzian width by a mixing of 1.
bool strain_in_gaussian(int ph, int pattern) {
    const auto &h = t::Phase_Header(ph);
    const bool quartic_sm = h.Strain_Model == -2 || (h.Strain_Model >= 1 && h.Strain_Model <= 14);
    if (h.Str == 0 && !(h.Strain_Model >= 1 && h.Strain_Model <= 11))
        return false;
    if (h.Str == 4 && !quartic_sm)
        return false;
    return t::Phase_Param_Table.value(ph, lkrn_model_slots::Phase_Slot::LorStr, pattern) != 1.0f;
}

// Whether the size model of phase ph adds its term to the Lorentzian width.
bool size_in_lorentzian(int ph) {
    return lkrn_size_broadening::Quadratic_Size_Form(ph) || t::Phase_Header(ph).Size_Model != 0;
}

// The terms of phase ph that make its Gaussian (or Lorentzian) width, each with its value:
// the refined ones by their parameter names, the fixed ones that are not 0 by their labels of
// the control file. The strain coefficients add to the Gaussian width as U does, the size
// coefficients to the Lorentzian width as Y does: a sum of them below 0 takes the width below
// 0 as a U or a Y below 0 does, and is named with the others.
std::string width_terms(int ph, bool lorentzian, bool tof, int n_params) {
    using lkrn_model_slots::Phase_Slot;
    struct Term {
        int slot;
        const char *label;
    };
    auto &w = lkrn_work_arrays::Work_Arrays;
    auto g = [](float v) { return std::string(lkrn_text::trim(rt::write_fmt("(g12.5)", {v}))); };
    std::vector<Term> slots;
    if (!lorentzian && tof)
        slots = {{Phase_Slot::Sig2, "Sig-2"},
                 {Phase_Slot::Sig1, "Sig-1"},
                 {Phase_Slot::Sig0, "Sig-0"},
                 {Phase_Slot::Z1, "Z1"}};
    else if (!lorentzian)
        slots = {{Phase_Slot::U, "U"},
                 {Phase_Slot::V, "V"},
                 {Phase_Slot::W, "W"},
                 {Phase_Slot::GSize, "GauSiz"}};
    else if (tof)
        slots = {{Phase_Slot::Gam2, "Gam-2"},
                 {Phase_Slot::Gam1, "Gam-1"},
                 {Phase_Slot::Gam0, "Gam-0"},
                 {Phase_Slot::LStr, "LStr"},
                 {Phase_Slot::LSiz, "LSiz"}};
    else {
        // The profile line's LorSiz holds slot 51 only where no size block of its own (the
        // harmonics, the hkl conditions) holds it; there the slot is named as its block's others.
        const int sm = t::Phase_Header(ph).Size_Model;
        const bool lorsiz_column = !(sm >= 15 || (sm >= -9 && sm <= -2));
        slots = {{Phase_Slot::X, "X"},
                 {Phase_Slot::Y, "Y"},
                 {Phase_Slot::L_Size, lorsiz_column ? "LorSiz" : ""}};
    }
    std::string terms;
    std::vector<int> named;
    // The term of slot s in pattern p; a fixed one by label, or by its parameter's name when
    // label is empty.
    auto add = [&](int s, int p, const char *label) {
        const int n = t::Phase_Param_Table.number(ph, s, p);
        const float v = t::Phase_Param_Table.value(ph, s, p);
        std::string name;
        if (n >= 1 && n <= n_params) {
            if (std::find(named.begin(), named.end(), n) != named.end())
                return;
            named.push_back(n);
            name = lkrn_text::trim(w.NAMPAR(static_cast<std::size_t>(n - 1)));
        } else if (v != 0.0f && *label != '\0' && p == 1) {
            name = std::string(label) + " (fixed)";
        } else if (v != 0.0f && *label == '\0') {
            lkrn_param_names::Phase_Param_Name(ph, s, p, name);
            name = std::string(lkrn_text::trim(name)) + " (fixed)";
        } else {
            return;
        }
        terms += (terms.empty() ? " " : ", ") + name + " = " + g(v);
    };
    for (int p = 1; p <= npatt(); ++p)
        for (const Term &term : slots)
            add(term.slot, p, term.label);
    for (int p = 1; p <= npatt(); ++p) {
        if (!powder(p) || t::Phase_Pattern(ph, p).Contr == 0 ||
            std::abs(t::Phase_Pattern(ph, p).Irf) == 4)
            continue;
        if (!lorentzian && strain_in_gaussian(ph, p))
            for (int s = Phase_Slot::Strain1; s < Phase_Slot::Strain1 + 15; ++s)
                add(s, p, "");
        // The first size slot is LorSiz of a constant-wavelength phase, named above.
        if (lorentzian && size_in_lorentzian(ph))
            for (int s = tof ? Phase_Slot::L_Size : Phase_Slot::L_Size + 1;
                 s < Phase_Slot::L_Size + 9; ++s)
                add(s, p, "");
    }
    return terms;
}

// Whether the ordering of pattern p left no point with a reflection (the points of the
// excluded regions aside).
bool no_reflection_in_range(int p) {
    const auto &dims = lkrn_run_dimensions::Run_Dimensions;
    const auto &kr = lkrn_work_arrays::Point_Arrays.KR;
    const std::size_t q = idx(p);
    if (q >= kr.extent(1))
        return false;
    for (std::size_t i = 0; i < static_cast<std::size_t>(dims.NPTS[q]) && i < kr.extent(0); ++i)
        if (kr(i, q) != 0 && kr(i, q) != dims.MaxREFLX)
            return false;
    return true;
}

// Shifts that leave no reflection in a pattern's range have carried its peaks out of it: of the
// refined terms that place them (the pattern's zero, displacement or d-spacing terms and
// wavelength, the cells and zeros of its phases), the one whose move took the peaks farthest,
// at the middle of the pattern's range, is the divergence, not the largest mover against its
// sigma, which may be a background or a width that followed, or a zero whose sigma grew with it.
void Cycles::name_position_mover(int p) {
    using lkrn_model_slots::Pattern_Slot;
    using lkrn_model_slots::Phase_Slot;
    auto &w = lkrn_work_arrays::Work_Arrays;
    const auto &txv = lkrn_work_arrays::Point_Arrays.TXV;
    const std::size_t q = idx(p);
    const int npts = lkrn_run_dimensions::Run_Dimensions.NPTS[q];
    if (npts < 1 || q >= txv.extent(1))
        return;
    const double x = 0.5 * (static_cast<double>(txv(0, q)) +
                            static_cast<double>(txv(static_cast<std::size_t>(npts - 1), q)));
    const int uni = t::Uni[q];
    const bool cw = uni != 1 && uni != 2;
    const double rad = 180.0 / std::numbers::pi, theta = 0.5 * x / rad;
    // A relative change of the d-spacings moves a peak by this much, and a d-spacing by d.
    const double relative = cw ? 2.0 * std::tan(theta) * rad : x;
    const double dtt1 = t::Pattern_Globals.value(p, Pattern_Slot::Dtt1);
    const double d = uni == 1 && dtt1 != 0.0 ? x / dtt1 : 0.0;
    // The shift of the peaks at x per unit of a term's move; by its value for the cells.
    struct Term {
        int n;
        double per_unit;
        bool by_value;
    };
    std::vector<Term> terms;
    auto pattern_term = [&](int s, double per_unit, bool by_value = false) {
        terms.push_back({t::Pattern_Globals.number(p, s), per_unit, by_value});
    };
    pattern_term(Pattern_Slot::Zero, 1.0);
    if (cw) {
        pattern_term(Pattern_Slot::SyCos, std::cos(theta));
        pattern_term(Pattern_Slot::SySin, std::sin(2.0 * theta));
        pattern_term(Pattern_Slot::Lambda, relative, true);
    } else if (uni == 1) {
        pattern_term(Pattern_Slot::Dtt1, d);
        pattern_term(Pattern_Slot::Dtt2, d * d);
    }
    for (int ph = 1; ph <= std::min(t::Nph, t::Max_Phases); ++ph) {
        if (t::Phase_Pattern(ph, p).Contr == 0)
            continue;
        auto phase_term = [&](int s, double per_unit, bool by_value) {
            terms.push_back({t::Phase_Param_Table.number(ph, s, p), per_unit, by_value});
        };
        for (int s = Phase_Slot::Cell_A; s <= Phase_Slot::Cell_C; ++s)
            phase_term(s, relative, true);
        // An angle moves the d-spacings by about its change in radians.
        for (int s = Phase_Slot::Cell_C + 1; s <= Phase_Slot::Cell_F; ++s)
            phase_term(s, relative / rad, false);
        if (cw) {
            phase_term(Phase_Slot::Zero_ph, 1.0, false);
            phase_term(Phase_Slot::SyCos_ph, std::cos(theta), false);
            phase_term(Phase_Slot::SySin_ph, std::sin(2.0 * theta), false);
        }
    }
    double farthest = 0.0;
    int moved = 0;
    for (const Term &term : terms) {
        const std::size_t i = static_cast<std::size_t>(term.n - 1);
        if (term.n <= 0 || i >= step_from_.size() || i + 1 >= w.VALX.size())
            continue;
        const double from = step_from_[i], to = w.VALX(i + 1);
        double move = std::fabs(to - from) * std::fabs(term.per_unit);
        if (term.by_value)
            move = from != 0.0 ? move / std::fabs(from) : 0.0;
        if (!std::isfinite(move))
            move = std::numeric_limits<double>::max();
        if (move > farthest) {
            farthest = move;
            moved = term.n;
        }
    }
    if (moved == 0)
        return;
    mover_ = moved;
    moved_from_ = step_from_[static_cast<std::size_t>(moved - 1)];
    moved_to_ = w.VALX(static_cast<std::size_t>(moved));
}

void Cycles::profiles(int c) {
    const auto &dims = lkrn_run_dimensions::Run_Dimensions;
    lkrn_profile_pass::First_Reflection_Fault = {};
    lkrn_profile_pass::Held_Width_Tally.clear();
    if (t::Ias == 1 || c == 1)
        for (int p = 1; p <= npatt(); ++p)
            if (powder(p)) {
                // The ordering reads where the last pass put each reflection.
                if (const auto *pr = pair_of(r_, p); t::Ias == 1 && built(pr))
                    lkrn_profile_pass::Prepare_Past_Range(*pr, p);
                // The ordering passed at the start: a stop of it after shifts (no reflection
                // left in the range, peaks wider than the room) is their divergence.
                try {
                    r_.Order_Reflections(p, dims.NPTS[idx(p)]);
                } catch (const rt::Program_Stop &) {
                    if (has_step_) {
                        if (no_reflection_in_range(p))
                            name_position_mover(p);
                        say_diverged(c);
                    }
                    throw;
                }
            }
    for (int p = 1; p <= npatt(); ++p) {
        if (!powder(p))
            continue;
        cstate::Points_Used[idx(p)] = 0;
        cstate::Points_Bragg[idx(p)] = 0;
        if (cstate::Bkg_Recalc[idx(p)])
            lkrn_cycle_background::Evaluate_Background(p);
    }
    fe::Write_Message(" Calculation of Yi for all points + Normal Matrix & Vector...");
    for (int p = 1; p <= npatt(); ++p) {
        if (!powder(p))
            continue;
        fe::Write_Message_Value(" Calculation for pattern:", p, 0.0f, 1);
        int negative_gaussian = 0, negative_lorentzian = 0;
        if (const auto *pr = pair_of(r_, p); built(pr)) {
            // The pass leaves the atoms as they are: the kept structure factors need not
            // compare them at every reflection.
            const lkrn_structure_factors::Nuclear_Sweep sweep;
            lkrn_profile_pass::Profile_Pass(*pr, p, negative_gaussian, negative_lorentzian);
        }
        auto &agr = lkrn_agreement_factors::agreement_of(p);
        agr.All.N = cstate::Points_Used[idx(p)];
        agr.Bragg.N = cstate::Points_Bragg[idx(p)];
        if (negative_gaussian != 0) {
            fe::Write_Message_Value(
                " W A R N I N G: negative GAUSSIAN FWHM somewhere in pattern:", p, 0.0f, 1);
            fe::Write_Message(" The program continue ... but check FWHM parameters next run!");
            cstate::Negative_Fwhm_Seen = true;
        }
        if (negative_lorentzian != 0) {
            fe::Write_Message_Value(
                " W A R N I N G: negative LORENTZIAN FWHM somewhere in pattern:", p, 0.0f, 1);
            fe::Write_Message(" The program continue ... but check FWHM parameters next run!");
            cstate::Negative_Fwhm_Seen = true;
        }
    }
    const auto &tally = lkrn_profile_pass::Held_Width_Tally;
    if (held_.size() < tally.size()) {
        held_.resize(tally.size());
        held_cycle_.resize(tally.size(), 0);
    }
    for (std::size_t i = 0; i < tally.size(); ++i)
        if (held_cycle_[i] == 0 && tally[i].gaussian + tally[i].lorentzian > 0) {
            held_[i] = tally[i];
            held_cycle_[i] = c;
            const int ph = static_cast<int>(i) + 1;
            held_terms_.resize(held_.size());
            for (const bool lorentzian : {false, true})
                held_terms_[i][lorentzian ? 1 : 0] = width_terms(ph, lorentzian, tally[i].tof, P_);
        }
}

bool extraction_from_atoms() {
    for (int p = 1; p <= npatt(); ++p)
        if (powder(p) && lkrn_reflection_context::Extraction_From_Atoms(p))
            return true;
    return false;
}

// Profile matching that starts from the atoms: one pass with their F^2, whose
// apportioned intensities are those of the first cycle (an unrefined scale
// then costs nothing); the pass's sums are cleared for the cycle's own.
void Cycles::extract_from_atoms(int c) {
    profiles(c);
    for (int p = 1; p <= npatt(); ++p) {
        if (!powder(p))
            continue;
        for (int ph = 1; ph <= t::Nph && ph <= t::Max_Phases; ++ph) {
            const auto &pp = t::Phase_Pattern(ph, p);
            if (pp.Contr != 0 && std::abs(pp.Irf) != 4 && std::abs(t::Phase_Header(ph).Jbt) == 2)
                lkrn_bragg_r_factors::Phase_Bragg_Sums(p, ph);
        }
    }
    auto &w = lkrn_work_arrays::Work_Arrays;
    const std::size_t n = static_cast<std::size_t>(std::max(P_, 0));
    std::fill(w.VX.data(), w.VX.data() + n, 0.0f);
    for (std::size_t j = 0; j < n; ++j)
        std::fill(&w.RJAC(0, j), &w.RJAC(0, j) + n, 0.0f);
}

// The user-weighted Chi2 of the powder patterns; every residual sum is
// recomputed for the cycle and the code. Beside it, fit_chi2_ and residual_ hold
// the same figures with the weights of the normal equations.
float Cycles::form_chi2(int c, int code) {
    float chi2 = 0.0f;
    fit_chi2_ = 0.0f;
    cstate::Weighted_Residual_Total = 0.0f;
    const int share = lkrn_agreement_factors::Parameter_Share(P_);
    for (int p = 1; p <= npatt(); ++p) {
        if (!powder(p))
            continue;
        r_.Scor_Factor(p, c, code);
        const float s = t::W_PAT[idx(p)] * cstate::Weighted_Residual_Sum[idx(p)];
        cstate::Weighted_Residual_Total += s;
        float dof = static_cast<float>(cstate::Points_Bragg[idx(p)] - share);
        if (dof <= 0.0f) {
            // No degree of freedom left: the term stays finite and positive.
            if (!dof_warned_[idx(p)])
                fe::Write_Message_Value(" W A R N I N G: no more points with reflections than "
                                        "refined parameters (Chi2 divided by 1) in pattern:",
                                        p, 0.0f, 1);
            dof_warned_[idx(p)] = true;
            dof = 1.0f;
        }
        chi2 += s / dof;
        const float fit =
            lkrn_point_weight::Weight_Differs_From_Variance(t::Iwg[idx(p)])
                ? t::W_PAT[idx(p)] * lkrn_agreement_factors::agreement_of(p).Fit_Residual
                : s;
        fit_chi2_ += fit / dof;
        residual_[idx(p)] = fit;
        dof_[idx(p)] = dof;
    }
    return chi2;
}

bool Cycles::strong_divergence(float fit_chi2) const {
    return fit_chi2 > 5000.0f * chi2_first_;
}

// chi2 the Chi2 reported, fit_chi2 that of the weights the normal equations took.
bool Cycles::diverged(int c, float chi2, float fit_chi2) {
    if (c == 1) {
        chi2_first_ = fit_chi2;
        if (t::Initial_Chi2 < 0.0001f)
            t::Initial_Chi2 = chi2;
        return false;
    }
    chi2 = fit_chi2;
    if (!strong_divergence(chi2))
        return false;
    // The advice to fix some parameters names none: the one that moved most says where to look.
    if (has_step_)
        say_diverged(c);
    else
        say_held_widths();
    listing("(a,i3)", {" ==> Strong DIVERGENCE!!, at cycle no.:", c});
    listing("(a)",
            {"  -> Please, fix some parameters in order to determine the origin of divergence"});
    listing("(a)", {"  -> Check wrong box constraints, 0-initial values, etc"});
    listing("(a,g14.6)", {" => Chi2_Previous:", chi2_first_});
    listing("(a,g14.6)", {" => Chi2__Current:", chi2});
    fe::Write_Message_Value("==> Strong DIVERGENCE!!, at cycle no.:", c, 0.0f, 1);
    fe::Write_Message(
        "==> Please, fix some parameters in order to determine the origin of divergence");
    fe::Write_Message("==> Check wrong box constraints, 0-initial values, etc");
    fe::Stop_Warning(" Unrecoverable divergence!!", 0);
    fe::Write_Message(" WARNING: Abnormal end, final calculations and writing...");
    abnormal_ = 1;
    return true;
}

// Profile matching moves the extracted intensities with every cycle, which no
// halving of the shifts takes back: its Chi2 may rise on its own.
bool profile_matching() {
    for (int ph = 1; ph <= std::min(t::Nph, t::Max_Phases); ++ph)
        if (std::abs(t::Phase_Header(ph).Jbt) == 2)
            return true;
    return false;
}

// Restraints trade Chi2 for their own sum, which a rise of Chi2 alone does not weigh;
// profile matching holds extracted intensities that no copy of the values takes back.
// Integrated intensities weigh the same observations whether the file holds them as a
// pattern or in the one-pattern layout (Cry 1); a simulation (Cry 4) has none to weigh.
bool Cycles::step_control() const {
    return std::abs(t::Cry) <= 1 && !profile_matching() && !t::Restraints_Present && t::NLI <= 0;
}

// The Chi2 of the cycle with its powder terms over the degrees of freedom of another point.
// The points with reflections, which the degrees of freedom count, follow the peak windows
// of the cycle before: a step that narrows the peaks lowers their count and raises Chi2
// while the sum the least squares minimise falls. Two points are weighed over one count.
float Cycles::over(float chi2, const Pattern_Values &dof) const {
    for (int p = 1; p <= npatt(); ++p)
        if (powder(p) && dof[idx(p)] > 0.0f && dof_[idx(p)] > 0.0f)
            chi2 += residual_[idx(p)] / dof[idx(p)] - residual_[idx(p)] / dof_[idx(p)];
    return chi2;
}

// Chi2 more than 0.1 % above that of the point the last shifts started from:
// those shifts are to be halved back (retract), up to three times, and the
// refinement then goes on from where it stands. A Chi2 that is no longer a
// number says the cycle diverged, and the run ends without writing the control
// file back. True when this cycle's shifts are a retraction; abnormal_ is set
// on divergence.
bool Cycles::chi2_rose(int c, float chi2) {
    constexpr int Max_Halvings = 3;
    // Over the points of the start, where the rise is weighed and said.
    const float now = std::isfinite(chi2) ? over(chi2, start_dof_) : chi2;
    // Dum 2 asks the run to stop at the first Chi2 that does not fall: the rise is not
    // halved back, and the convergence test stops the run on it.
    const bool stop_asked =
        t::Dum == 2 && lkrn_phase_setup_tables::Shift_Convergence && std::isfinite(chi2);
    // Widths held below 0 (a term fixed there) leave a strong rise that no smaller step
    // mends: the run ends on it, naming them.
    const bool widths_held =
        std::any_of(held_cycle_.begin(), held_cycle_.end(), [](int h) { return h != 0; });
    const bool strong_held = std::isfinite(chi2) && widths_held && strong_divergence(chi2);
    if (!has_step_ || !step_control() || stop_asked || strong_held ||
        !(now > chi2_start_ * (1.0f + 1.0e-3f))) {
        chi2_start_ = chi2;
        start_dof_ = dof_;
        halvings_ = 0;
        return false;
    }
    // Halving takes the shifts back only as far as the guards that acted on
    // them let it: the refinement goes on from where it stands.
    if (halvings_ == Max_Halvings && std::isfinite(chi2)) {
        // Still a strong divergence: the run ends on it, and does not go on.
        if (strong_divergence(chi2))
            return false;
        const std::string line = rt::write_fmt(
            "(a,i4,a,i2,a)", {" => Chi2 still above its start at cycle", c, " after", Max_Halvings,
                              " halvings: the refinement goes on from here"});
        fe::Write_Message(line);
        listing("(/,a)", {line});
        chi2_start_ = chi2;
        start_dof_ = dof_;
        halvings_ = 0;
        // No shift was accepted since the record was made: the step from here is weighed
        // against none, not damped where it turns back from the step that failed.
        std::fill(cstate::Previous_Shift.begin(), cstate::Previous_Shift.end(), 0.0);
        return false;
    }
    // A Chi2 that is no longer a number has nothing to halve towards: its
    // figures would only print as Infinity.
    if (!std::isfinite(chi2)) {
        say_diverged(c);
        abnormal_ = 1;
        return true;
    }
    ++halvings_;
    const std::string line = rt::write_fmt("(a,i4,a,g12.5,a,g12.5,a)",
                                           {" => Chi2 rose at cycle", c, ": ", chi2_start_, " ->",
                                            now, ", the shifts of the cycle before halved"});
    fe::Write_Message(line);
    listing("(/,a)", {line});
    return true;
}

// A value of the largest mover as the control file gives it (a rigid group's angles in
// degrees, held in radians through the run).
std::string Cycles::moved_text(float v) const {
    const float f = lkrn_printed_units::Printed_Factor(mover_);
    return std::string(lkrn_text::trim(rt::write_fmt("(g14.6)", {v * f})));
}

// The divergence met at cycle c, with the parameter that moved most in the last shifts.
void Cycles::say_diverged(int c) {
    auto &w = lkrn_work_arrays::Work_Arrays;
    std::string line = " => The refinement diverged at cycle " + rt::int_text(c);
    if (mover_ > 0)
        line += ": " +
                std::string(lkrn_text::trim(w.NAMPAR(static_cast<std::size_t>(mover_ - 1)))) +
                " moved from " + moved_text(moved_from_) + " to " + moved_text(moved_to_);
    fe::Write_Message(line);
    listing("(/,a)", {line});
    rt::write_unit(8, "(/,a)", {line});
    say_held_widths();
    // A value a guard put in place of the fit's (a scale at 1.E-10) where the last shifts
    // were solved may be what left the mover without the intensity that holds it.
    if (has_step_)
        guard_values_stand(" => The last shifts were solved with values put by a guard in "
                           "place of the fit's",
                           false, &start_);
    fe::Write_Message(" => The control file is left as it was");
}

// A matrix that only the shifts made singular: the parameter it names may only be the one
// whose derivatives the largest mover took away (a B thrown to 10^4 leaves no intensity for
// the scale to act on), so that mover is named as well.
void Cycles::say_singular_after_step(int c) {
    auto &w = lkrn_work_arrays::Work_Arrays;
    std::string line =
        " => The matrix became singular after the shifts of cycle " + rt::int_text(c - 1);
    if (mover_ > 0)
        line += ": " +
                std::string(lkrn_text::trim(w.NAMPAR(static_cast<std::size_t>(mover_ - 1)))) +
                " moved most, from " + moved_text(moved_from_) + " to " + moved_text(moved_to_);
    fe::Write_Message(line);
    listing("(/,a)", {line});
    rt::write_unit(8, "(/,a)", {line});
    fe::Write_Message(" => The control file is left as it was");
}

// An extinction factor that is no number (a negative 1 + Q o under its root, a Becker-Coppens
// b of 0) made every sum of its pattern NaN, and the run ended on a singular scale. At the
// start the run stops naming the reflection and the phase's coefficients; after shifts it
// diverged. True when the cycles end.
bool Cycles::extinction_fault(int c) {
    const auto &f = lkrn_extinction::First_Extinction_Fault;
    if (f.pattern == 0)
        return false;
    auto g14 = [](float v) { return std::string(lkrn_text::trim(rt::write_fmt("(g14.6)", {v}))); };
    std::string line = " => Phase " + rt::int_text(f.phase) + ", pattern " +
                       rt::int_text(f.pattern) + ": the extinction factor of reflection" +
                       rt::write_fmt("(3f6.1)", {f.hkl[0], f.hkl[1], f.hkl[2]}) +
                       " is no number with model " + rt::int_text(f.model) + ":";
    const int used = f.model == 4 ? 6 : 2;
    for (int k = 0; k < used; ++k)
        line += std::string(k == 0 ? " " : ", ") + "Ext" + rt::int_text(k + 1) + " = " +
                g14(t::Phase_Param_Table.value(f.phase, lkrn_model_slots::Phase_Slot::Ext1 + k,
                                               f.pattern));
    fe::Write_Message(line);
    listing("(/,a)", {line});
    rt::write_unit(8, "(/,a)", {line});
    if (!has_step_)
        fe::Stop_Warning(" The refinement stops; the control file is not rewritten", 1);
    say_diverged(c);
    abnormal_ = 1;
    return true;
}

// A Hewat cylinder absorption above 1 (ABSCOR1 past the range of the formula at the longest
// wavelengths) amplifies those reflections without bound: the scale, the Chi2 and the sigmas
// follow it to Infinity. At the start the run stops; after shifts it diverged through ABSCOR1.
// True when the cycles end.
bool Cycles::absorption_fault(int c) {
    const auto &f = lkrn_intensity_corrections::First_Absorption_Fault;
    if (f.pattern == 0)
        return false;
    auto g14 = [](float v) { return std::string(lkrn_text::trim(rt::write_fmt("(g14.6)", {v}))); };
    const auto &k = lkrn_intensity_corrections::Cylinder_Abs_Coeffs[static_cast<std::size_t>(
        std::clamp(f.pattern, 1, lkrn_intensity_corrections::Max_Patterns) - 1)];
    // Past the largest float the factor is said by its exponent.
    const float u = f.abscor1 * f.lambda;
    const std::string factor =
        std::isfinite(f.factor) ? g14(f.factor) : "exp(" + g14(-(k[0] + k[1] * u) * u) + ")";
    const std::string line =
        " => Pattern " + rt::int_text(f.pattern) + ", phase " + rt::int_text(f.phase) +
        ": ABSCOR1 = " + g14(f.abscor1) +
        " is beyond the range of the cylinder absorption formula (Hewat): its absorption " +
        "factor comes out " + factor + ", above 1, at wavelength " + g14(f.lambda) +
        "; up to that wavelength it holds for ABSCOR1 up to " + g14(k[0] / -k[1] / f.lambda);
    fe::Write_Message(line);
    listing("(/,a)", {line});
    rt::write_unit(8, "(/,a)", {line});
    if (!has_step_)
        fe::Stop_Warning(" The refinement stops; the control file is not rewritten", 1);
    // A refined ABSCOR1 that the shifts raised is the divergence, whichever moved most.
    const std::size_t i =
        t::Phase_Param_Table_Type::index(f.phase, lkrn_model_slots::Phase_Slot::Shp1, f.pattern);
    if (const int n = t::Phase_Param_Numbers[i];
        n > 0 && i < start_.phases.size() && f.abscor1 > start_.phases[i]) {
        mover_ = n;
        moved_from_ = start_.phases[i];
        moved_to_ = f.abscor1;
    }
    say_diverged(c);
    abnormal_ = 1;
    return true;
}

// The parameters whose value stands where a guard put it by its limit, the guard having acted
// on it before, with the shift of the parameter (the value's over its multiplier) that takes
// the value to the limit; one at the limit itself takes the least shift past it. A guard that
// acts once may have met the overshoot of a step from far off; acting again, from by the
// limit, it says the data pull the parameter past it.
void Cycles::mark_at_bound() {
    std::fill(to_limit_.begin(), to_limit_.end(), 0.0);
    const auto &acts = lkrn_results_state::Guard_Acts;
    auto same = [](const lkrn_results_state::Guard_Act &x, const lkrn_results_state::Guard_Act &y) {
        return x.table == y.table && x.index == y.index;
    };
    for (auto a = acts.rbegin(); a != acts.rend(); ++a) {
        // The latest act on a value decides; one the fit has moved off holds nothing.
        if (std::any_of(acts.rbegin(), a, [&](const auto &later) { return same(later, *a); }))
            continue;
        if (std::none_of(a + 1, acts.rend(),
                         [&](const auto &earlier) { return same(earlier, *a); }))
            continue;
        const bool phase = a->table == 0;
        const auto &values = phase ? t::Phase_Param_Table.values : t::Pattern_Globals.values;
        const auto &codes = phase ? t::Phase_Param_Table.codes : t::Pattern_Globals.codes;
        const auto &numbers = phase ? t::Phase_Param_Numbers : t::Pattern_Param_Numbers;
        if (a->index >= values.size() || a->index >= numbers.size() || a->index >= codes.size())
            continue;
        const int n = numbers[a->index];
        if (n <= 0 || static_cast<std::size_t>(n) > to_limit_.size())
            continue;
        double &shift = to_limit_[static_cast<std::size_t>(n - 1)];
        if (shift != 0.0 || a->vanishing || a->toward == 0 || values[a->index] != a->value ||
            codes[a->index] == 0.0f)
            continue;
        const double room = std::max(static_cast<double>(std::fabs(a->value - a->limit)), 1.0e-30);
        shift = a->toward * room / static_cast<double>(codes[a->index]);
    }
}

// The phases whose peaks a pass of the run gave no width (a width below 0, held at the
// floor): a singular matrix or a divergence met after it comes from those peaks and the
// shifts solved with them, whichever parameter it names, and the width terms, as they
// stand, are where to look.
void Cycles::say_held_widths() {
    auto g = [](float v) { return std::string(lkrn_text::trim(rt::write_fmt("(g12.5)", {v}))); };
    for (std::size_t i = 0; i < held_.size(); ++i) {
        if (held_cycle_[i] == 0)
            continue;
        const auto &h = held_[i];
        const int ph = static_cast<int>(i) + 1;
        for (const bool lorentzian : {false, true}) {
            const int count = lorentzian ? h.lorentzian : h.gaussian;
            if (count == 0)
                continue;
            const std::string &terms = held_terms_[i][lorentzian ? 1 : 0];
            std::string line =
                " => Phase " + rt::int_text(ph) + ": at cycle " + rt::int_text(held_cycle_[i]) +
                " the " + (lorentzian ? "Lorentzian FWHM" : "Gaussian FWHM^2") +
                " came out below 0 at " + rt::int_text(count) + " reflections (" + h.unit + " " +
                g(h.low) + " to " + g(h.high) + "), held there at 1.0E-10, from";
            line += terms.empty() ? " its width terms are all 0" : terms;
            fe::Write_Message(line);
            listing("(/,a)", {line});
            rt::write_unit(8, "(/,a)", {line});
        }
    }
}

// A reflection of the pass without a finite peak (its 1/d^2, or a time-of-flight alpha, beta
// or kappa, not above 0): the model is no longer finite, and no Chi2 of it, nor a shift
// solved from it, means anything. At the start the run stops, naming the quantity and the
// values of its terms; after shifts it diverged, through the refined term whose shift pushed
// the quantity down the most (else the largest mover). True when the cycles end.
bool Cycles::shape_fault(int c) {
    const auto &f = lkrn_profile_pass::First_Reflection_Fault;
    if (f.pattern == 0)
        return false;
    auto g14 = [](float v) { return std::string(lkrn_text::trim(rt::write_fmt("(g14.6)", {v}))); };
    std::string line =
        " => Phase " + rt::int_text(f.phase) + ", pattern " + rt::int_text(f.pattern) + ": ";
    if (f.what[0] == '1')
        line += "1/d^2 of reflection" + rt::write_fmt("(3f6.1)", {f.hkl[0], f.hkl[1], f.hkl[2]}) +
                " is " + g14(f.value) + ":";
    else if (t::Uni[idx(f.pattern)] == 2)
        line += std::string("the energy-dispersive ") + f.what + " is " + g14(f.value) +
                " at d =" + rt::write_fmt("(f9.5)", {f.d}) + " (energy " + g14(f.tof) + " keV):";
    else
        line += std::string("the time-of-flight ") + f.what + " is " + g14(f.value) +
                " at d =" + rt::write_fmt("(f9.5)", {f.d}) + " (TOF " + g14(f.tof) + "):";
    int pushed = 0;
    float most = 0.0f;
    for (int j = 0; j < f.n_terms; ++j) {
        const auto &term = f.terms[static_cast<std::size_t>(j)];
        const std::size_t i = t::Phase_Param_Table_Type::index(f.phase, term.slot, f.pattern);
        const float v = t::Phase_Param_Table.values[i];
        line += std::string(j == 0 ? " " : ", ") + term.name + " = " + g14(v);
        const int n = t::Phase_Param_Numbers[i];
        if (!has_step_ || n <= 0 || i >= start_.phases.size())
            continue;
        const float push = term.weight * (v - start_.phases[i]);
        if (push < most) {
            most = push;
            pushed = n;
        }
    }
    if (f.from_file)
        line += ", the resolution file's FWHM(G)^2 = " + g14(f.file_gauss) +
                ", FWHM(L) = " + g14(f.file_lorentz);
    if (f.from_list)
        line += ", the resolution file's alpha/beta list = " + g14(f.listed) +
                " (in place of its Alfa0_i, Beta0_i, Alfa1_i & Beta1_i, put to zero)";
    line += "; it must be above 0";
    fe::Write_Message(line);
    listing("(/,a)", {line});
    rt::write_unit(8, "(/,a)", {line});
    if (!has_step_)
        fe::Stop_Warning(" The refinement stops; the control file is not rewritten", 1);
    // The mover is named with its values as the cycles list them: a cell's a, b, c and
    // angles, not the metric terms of the line above, which no listing shows.
    if (pushed > 0 && static_cast<std::size_t>(pushed) <= step_from_.size()) {
        mover_ = pushed;
        moved_from_ = step_from_[static_cast<std::size_t>(pushed - 1)];
        moved_to_ = lkrn_work_arrays::Work_Arrays.VALX(static_cast<std::size_t>(pushed));
    }
    say_diverged(c);
    abnormal_ = 1;
    return true;
}

// The halved step is taken again from the point it started from, its multipliers and cells
// as they were there: a guard that put a value back, or halved a multiplier, on the way
// out would otherwise bend the way back.
void Cycles::retract() {
    auto &w = lkrn_work_arrays::Work_Arrays;
    const std::size_t n = step_.size();
    start_.give_back();
    forget_guards_from(start_cycle_);
    for (std::size_t i = 0; i < n; ++i) {
        step_[i] *= 0.5;
        w.VX(i) = step_[i];
        std::copy(&covariance_[i * n], &covariance_[i * n] + n, &w.RJAC(0, i));
    }
}

// The shifts about to be applied, and the parameter that moves most against
// its sigma, for the step control of the next cycle.
void Cycles::keep_step() {
    auto &w = lkrn_work_arrays::Work_Arrays;
    const std::size_t n = static_cast<std::size_t>(std::max(P_, 0));
    step_.assign(w.VX.data(), w.VX.data() + n);
    start_.take();
    start_cycle_ = g::Cycle_Number;
    covariance_.resize(n * n);
    for (std::size_t j = 0; j < n; ++j)
        std::copy(&w.RJAC(0, j), &w.RJAC(0, j) + n, &covariance_[j * n]);
    has_step_ = true;
    double big = -1.0;
    mover_ = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double sigma = std::sqrt(std::fabs(w.RJAC(i, i)));
        const double r = sigma > 0.0 ? std::fabs(step_[i]) / sigma : std::fabs(step_[i]);
        if (r > big) {
            big = r;
            mover_ = static_cast<int>(i) + 1;
        }
    }
    if (const int noise = noise_mover(); noise > 0)
        mover_ = noise;
    if (mover_ > 0 && static_cast<std::size_t>(mover_) < w.VALX.size())
        moved_from_ = w.VALX(static_cast<std::size_t>(mover_));
    step_from_.assign(n, 0.0f);
    step_sigma_.assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 1 < w.VALX.size())
            step_from_[i] = w.VALX(i + 1);
        step_sigma_[i] = std::sqrt(std::fabs(w.RJAC(i, i)));
    }
}

// A shift a guard took back (a microabsorption term below 0) moved nothing: when the
// parameter of the largest shift kept its value, the one named is that whose value changed
// most against its sigma once the guards had acted. A term only symmetry fixes keeps its name.
void Cycles::weigh_applied_step() {
    auto &w = lkrn_work_arrays::Work_Arrays;
    if (mover_ > 0 && static_cast<std::size_t>(mover_) < w.VALX.size())
        moved_to_ = w.VALX(static_cast<std::size_t>(mover_));
    const bool kept = std::fabs(moved_to_ - moved_from_) <= 1.0e-6f * std::fabs(moved_from_);
    if (mover_ <= 0 || !kept || noise_mover() == mover_)
        return;
    double big = 0.0;
    int moved = 0;
    for (std::size_t i = 0; i < step_from_.size() && i + 1 < w.VALX.size(); ++i) {
        const double change = std::fabs(static_cast<double>(w.VALX(i + 1)) - step_from_[i]);
        const double r = step_sigma_[i] > 0.0 ? change / step_sigma_[i] : change;
        if (change > 1.0e-6 * std::fabs(step_from_[i]) && r > big) {
            big = r;
            moved = static_cast<int>(i) + 1;
        }
    }
    mover_ = moved;
    if (moved > 0) {
        moved_from_ = step_from_[static_cast<std::size_t>(moved - 1)];
        moved_to_ = w.VALX(static_cast<std::size_t>(moved));
    }
}

// A refined coordinate or anisotropic term that the symmetry of its site fixes (y on a
// mirror at 1/4, beta12 and beta23 there) has a derivative of rounding noise: its diagonal
// is some 1E-13 of its atom's other terms of the kind, its shift noise over noise, and its
// sigma as large, so that no shift-to-sigma ratio shows it. Of such terms, the one with the
// largest shift; 0 when none.
int Cycles::noise_mover() const {
    constexpr double Noise_Ratio = 1.0e-10;
    const auto &at = t::Atom_Param_Table;
    const std::size_t n = diagonal_.size();
    int atoms = 0;
    for (int ph = 1; ph <= std::min(t::Nph, t::Max_Phases); ++ph)
        atoms += t::Phase_Header(ph).Nat;
    atoms = std::min(atoms, t::Max_Atoms);
    int found = 0;
    double largest = 0.0;
    for (int a = 1; a <= atoms; ++a)
        for (const auto &[first, last] : {std::pair{1, 3}, std::pair{13, 18}}) {
            double peak = 0.0;
            for (int s = first; s <= last; ++s)
                if (const int k = at.number(a, s); k > 0 && static_cast<std::size_t>(k) <= n)
                    peak = std::max(peak, diagonal_[static_cast<std::size_t>(k - 1)]);
            for (int s = first; s <= last; ++s) {
                const int k = at.number(a, s);
                if (k <= 0 || static_cast<std::size_t>(k) > n)
                    continue;
                const std::size_t kk = static_cast<std::size_t>(k - 1);
                if (diagonal_[kk] < Noise_Ratio * peak && std::fabs(step_[kk]) > largest) {
                    largest = std::fabs(step_[kk]);
                    found = k;
                }
            }
        }
    return found;
}

// The point of cycle c is kept when its Chi2 is the lowest met and no value of it is one
// that no control file may keep.
void Cycles::note_best(int c, float chi2) {
    if (!step_control() || !std::isfinite(chi2) ||
        (best_cycle_ > 0 && !(over(chi2, best_dof_) < best_chi2_)) || !unphysical_scale().empty())
        return;
    best_.take();
    best_cycle_ = c;
    best_chi2_ = chi2;
    best_dof_ = dof_;
}

// The sums of the point the values stand at, formed anew in cycle c and counted as those of
// cycle sums_cycle: its Chi2 goes to the run's, the kept part (the fit's, with the
// single-crystal data) is returned.
float Cycles::sums_at_point(int c, int sums_cycle) {
    // What a cycle prepares once from the values (moment components, mode and modulation
    // tables, propagation vectors) still holds those of the point left, as at a cycle's start.
    for (auto &row : t::Phase_Preparation_Marks)
        row.fill(0);
    lkrn_propagation_vectors::Refresh_All_Propagation_Vectors();
    // So do the rigid groups, set up once a cycle: their atoms stand where the values the
    // cycle began with put them, not where those of this point do.
    lkrn_rigid_bodies::Setup_Flag.fill(0);
    auto &w = lkrn_work_arrays::Work_Arrays;
    const std::size_t n = static_cast<std::size_t>(std::max(P_, 0));
    // The peak windows follow the widths of the pass before, here those of the point left:
    // a first pass forms the point's own, so that its sums are those a run started from the
    // file written back would find. Integrated intensities, in either layout, and Laue
    // patterns form theirs as the cycle does.
    for (int pass = 0; pass < 2; ++pass) {
        std::fill(w.VX.data(), w.VX.data() + n, 0.0);
        for (std::size_t j = 0; j < n; ++j)
            std::fill(&w.RJAC(0, j), &w.RJAC(0, j) + n, 0.0);
        if (t::Cry == 0)
            profiles(c);
        lkrn_integrated_cycle::Integrated_Passes(P_);
        lkrn_laue_run::Laue_Cycle(P_);
    }
    const float powder_chi2 = t::Cry == 0 ? form_chi2(sums_cycle, 0) : 0.0f;
    const float single_crystal_chi2 =
        lkrn_integrated_cycle::Integrated_Chi2(sums_cycle, true) + lkrn_laue_run::Laue_Chi2();
    g::Global_Chi2 = powder_chi2 + single_crystal_chi2;
    return (t::Cry == 0 ? fit_chi2_ : 0.0f) + single_crystal_chi2;
}

// The last cycle stands at a point worse than the best one met (a step still being halved
// back): the best point is taken back and its sums formed again, so that the listings and
// the control file written back are those of it. The figures each cycle printed were summed
// on the peak windows of the point before (Ias 1), which after a step that moved the widths
// far may lie well below the point's own: the choice is made again with both points summed
// on their own windows, and the last point stands, summed so, when the best one is not the
// lower there. Kept when the best point was taken back, Stands when the last one stood so.
Cycles::Back Cycles::back_to_best(int c, float chi2) {
    // Over the points of the best one, where the comparison is made and said.
    const float now = over(chi2, best_dof_);
    if (best_cycle_ == 0 || best_cycle_ == c || !(now > best_chi2_ * (1.0f + 1.0e-3f)))
        return Back::None;
    end_.take();
    const float end_own = over(sums_at_point(c, 0), best_dof_);
    best_.give_back();
    kept_chi2_ = sums_at_point(c, c);
    const float best_own = over(kept_chi2_, best_dof_);
    if (std::isfinite(end_own) && !(end_own > best_own * (1.0f + 1.0e-3f))) {
        const std::string line = rt::write_fmt(
            "(a,i4,a,g12.5,a,i4,a,g12.5,a,i4,a)",
            {" => Summed on their own peak windows, Chi2 of cycle", c, ": ", end_own, ", of cycle",
             best_cycle_, ": ", best_own, ", the model of cycle", c, " stands"});
        fe::Write_Message(line);
        listing("(/,a)", {line});
        rt::write_unit(8, "(/,a)", {line});
        // What the best point weighs from now on is its own figure.
        best_chi2_ = best_own;
        best_dof_ = dof_;
        end_.give_back();
        kept_chi2_ = sums_at_point(c, c);
        return Back::Stands;
    }
    forget_guards_from(best_cycle_);
    // The line says what was compared: the best point's Chi2 as its cycle printed it, not as
    // summed again on its own windows, which may come out above the figure it is said to lie
    // below.
    const std::string line =
        rt::write_fmt("(a,i4,a,g12.5,a,i4,a,g12.5,a,i4,a)",
                      {" => Chi2 of cycle", c, ": ", now, " above that of cycle", best_cycle_, ": ",
                       best_chi2_, ", the model of cycle", best_cycle_, " is kept"});
    fe::Write_Message(line);
    listing("(/,a)", {line});
    rt::write_unit(8, "(/,a)", {line});
    return Back::Kept;
}

// The shifts of a run's last cycle go into the control file unweighed: the step of an
// oscillating refinement that overshot was written back as its result, and a rerun started
// far above the lowest Chi2 the run had printed. The point the step leads to is weighed once;
// more than 0.1 % above the best point met, or one the profiles cannot take, it gives the best
// point back, listed and written without shifts. Otherwise the step stands, and what the
// weighing overwrote (the points, the reflections, the sums) is put back: the run reports the
// figures and the profile of the point the step started from, as it did.
void Cycles::weigh_last_step(int c) {
    auto &w = lkrn_work_arrays::Work_Arrays;
    const std::size_t n = static_cast<std::size_t>(std::max(P_, 0));
    // A run of one cycle is a step taken by hand: taking its start back would leave every such
    // run where it began, and the next one halves the step when its Chi2 rose.
    if (c < 2 || n == 0 || !step_control() || best_cycle_ == 0 || !has_step_ || start_cycle_ != c ||
        covariance_.size() != n * n ||
        std::all_of(w.VX.data(), w.VX.data() + n, [](float v) { return v == 0.0f; }))
        return;
    const std::vector<float> shifts(w.VX.data(), w.VX.data() + n);
    const float printed_chi2 = g::Global_Chi2;
    // The sums of the weighing are no cycle's: only those of the point kept report the
    // correlation factor of the last cycle.
    auto passes = [&](int sums_cycle) {
        lkrn_intensity_corrections::First_Absorption_Fault = {};
        return sums_at_point(c, sums_cycle);
    };
    // What the weighing overwrites, kept whole: taken once, at the end of a run.
    std::vector<std::function<void()>> put_back;
    auto keep = [&put_back](auto &a) {
        using T = std::remove_cvref_t<decltype(*a.data())>;
        auto copy = std::make_shared<std::vector<T>>(a.data(), a.data() + a.size());
        put_back.push_back([&a, copy] {
            std::copy(copy->begin(),
                      copy->begin() + static_cast<std::ptrdiff_t>(std::min(copy->size(), a.size())),
                      a.data());
        });
    };
    auto &pa = lkrn_work_arrays::Point_Arrays;
    for (auto *a : {&pa.TXV, &pa.Y, &pa.VAR, &pa.YC, &pa.BK})
        keep(*a);
    keep(pa.KR);
    keep(pa.IWW);
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    keep(ra.SPEC_REF);
    keep(ra.WGHT);
    keep(ra.Code_ph);
    keep(ra.Mhv);
    for (auto *a : {&ra.IREFS, &ra.MLT, &ra.ICOD, &ra.IHKL})
        keep(*a);
    for (auto *a :
         {&ra.FF, &ra.PHASEN, &ra.HALFL, &ra.HALFG, &ra.GAM, &ra.GGI, &ra.CCI, &ra.ALFI, &ra.BETI,
          &ra.SL_I, &ra.DL_I, &ra.ASFA, &ra.BSFA, &ra.FOBS, &ra.SIGM, &ra.CORR, &ra.REFS})
        keep(*a);
    auto &pv = lkrn_work_arrays::Peak_Values;
    keep(pv.Start);
    keep(pv.Code);
    const auto peak_values = pv.Values;
    const auto peak_ready = pv.Ready;
    const int peak_filling = pv.Filling, peak_point = pv.Point;
    const std::ptrdiff_t peak_base = pv.Base;
    const auto agreement = lkrn_agreement_factors::Pattern_Agreement_Factors;
    const auto used = cstate::Points_Used, bragg = cstate::Points_Bragg;
    const auto residual_sums = cstate::Weighted_Residual_Sum;
    const float residual_total = cstate::Weighted_Residual_Total, fit = fit_chi2_;
    const auto residual = residual_, dof = dof_;
    const bool negative_fwhm = cstate::Negative_Fwhm_Seen;
    const float now = passes(0);
    const bool fault = lkrn_profile_pass::First_Reflection_Fault.pattern != 0 ||
                       lkrn_intensity_corrections::First_Absorption_Fault.pattern != 0 ||
                       !std::isfinite(now);
    lkrn_profile_pass::First_Reflection_Fault = {};
    lkrn_intensity_corrections::First_Absorption_Fault = {};
    const float weighed = fault ? now : over(now, best_dof_);
    if (fault || weighed > best_chi2_ * (1.0f + 1.0e-3f)) {
        const std::string line =
            fault ? rt::write_fmt("(a,i4,a,i4,a)",
                                  {" => The shifts of cycle", c,
                                   " lead where the profiles cannot be calculated, the model of "
                                   "cycle",
                                   best_cycle_, " is kept"})
                  : rt::write_fmt("(a,i4,a,g12.5,a,i4,a,g12.5,a,i4,a)",
                                  {" => Chi2 after the shifts of cycle", c, ": ", weighed,
                                   " above that of cycle", best_cycle_, ": ", best_chi2_,
                                   ", the model of cycle", best_cycle_, " is kept"});
        fe::Write_Message(line);
        listing("(/,a)", {line});
        rt::write_unit(8, "(/,a)", {line});
        best_.give_back();
        forget_guards_from(best_cycle_);
        passes(c);
        // The standard deviations stay those the last cycle solved.
        for (std::size_t j = 0; j < n; ++j)
            std::copy(&covariance_[j * n], &covariance_[j * n] + n, &w.RJAC(0, j));
        std::fill(w.VX.data(), w.VX.data() + n, 0.0);
        fe::Write_Message_Value(" Writing results for cycle", c, 0.0f, 1);
        r_.Write_Cycle_Results(c, 0);
        lkrn_parameter_check::Stop_If_Not_Finite(P_, c);
        return;
    }
    for (const auto &back : put_back)
        back();
    pv.Values = peak_values;
    pv.Ready = peak_ready;
    pv.Filling = peak_filling;
    pv.Point = peak_point;
    pv.Base = peak_base;
    lkrn_agreement_factors::Pattern_Agreement_Factors = agreement;
    cstate::Points_Used = used;
    cstate::Points_Bragg = bragg;
    cstate::Weighted_Residual_Sum = residual_sums;
    cstate::Weighted_Residual_Total = residual_total;
    fit_chi2_ = fit;
    residual_ = residual;
    dof_ = dof;
    cstate::Negative_Fwhm_Seen = negative_fwhm;
    g::Global_Chi2 = printed_chi2;
    for (std::size_t j = 0; j < n; ++j)
        std::copy(&covariance_[j * n], &covariance_[j * n] + n, &w.RJAC(0, j));
    std::copy(shifts.begin(), shifts.end(), w.VX.data());
}

// Refined values standing where a guard put them, not where the fit took them (with
// vanishing_only, those that take a contribution away: a scale at 1.E-10, from which the
// next run finds no derivative for anything of its phase; a width held at its bound refines
// on from the file). Each is named with its guard, then the closing line. True when one
// stands.
bool Cycles::guard_values_stand(std::string_view closing, bool vanishing_only,
                                const Model_Values *where) {
    const auto &acts = lkrn_results_state::Guard_Acts;
    auto &w = lkrn_work_arrays::Work_Arrays;
    std::vector<std::pair<int, std::string>> standing;
    std::vector<std::pair<int, std::size_t>> seen;
    for (auto a = acts.rbegin(); a != acts.rend(); ++a) {
        const std::pair<int, std::size_t> at{a->table, a->index};
        if (std::find(seen.begin(), seen.end(), at) != seen.end())
            continue;
        seen.push_back(at);
        if (vanishing_only && !a->vanishing)
            continue;
        const bool phase = a->table == 0;
        const auto &values = where != nullptr ? (phase ? where->phases : where->globals)
                             : phase          ? t::Phase_Param_Table.values
                                              : t::Pattern_Globals.values;
        const auto &numbers = phase ? t::Phase_Param_Numbers : t::Pattern_Param_Numbers;
        if (a->index >= values.size() || a->index >= numbers.size() || values[a->index] != a->value)
            continue;
        const int n = numbers[a->index];
        if (n <= 0 || n > P_ || static_cast<std::size_t>(n) > w.NAMPAR.size())
            continue;
        std::string what(lkrn_text::trim(a->text));
        for (const std::string_view head : {"WARNING, ", "Warning! "})
            if (what.starts_with(head))
                what.erase(0, head.size());
        if (const std::size_t cut = what.find(": Multiplier divided by 2");
            cut != std::string::npos)
            what.erase(cut);
        standing.emplace_back(
            n, " => " + std::string(lkrn_text::trim(w.NAMPAR(static_cast<std::size_t>(n - 1)))) +
                   ": " + what + " by its guard");
    }
    if (standing.empty())
        return false;
    std::sort(standing.begin(), standing.end());
    standing.emplace_back(0, std::string(closing));
    bool first = true;
    for (const auto &[n, line] : standing) {
        fe::Write_Message(line);
        listing(first ? "(/,a)" : "(a)", {line});
        rt::write_unit(8, first ? "(/,a)" : "(a)", {line});
        first = false;
    }
    return true;
}

// The largest shift against its standard deviation; above 1 the run goes on.
bool Cycles::shifts_converged() {
    auto &w = lkrn_work_arrays::Work_Arrays;
    float big = 0.0f, signed_r = 0.0f;
    int which = 0;
    for (int i = 0; i < P_; ++i) {
        const std::size_t ii = static_cast<std::size_t>(i);
        const float sigma = std::sqrt(std::fabs(w.RJAC(ii, ii)));
        const float d = std::max(sigma * t::Eps, 1.0E-7f);
        const float r = static_cast<float>(w.VX(ii) / d);
        if (std::fabs(r) > big) {
            big = std::fabs(r);
            signed_r = r;
            which = i;
        }
    }
    // Each shift small beside its own sigma says nothing of a set of correlated ones: their
    // sigmas are large, while the direction they move along together is one the data fix
    // and the step along it lowers Chi2 still. The step is weighed in its own metric too,
    // as the root mean square of the ratios above would weigh it were nothing correlated.
    const float all =
        P_ > 0 ? static_cast<float>(std::sqrt(std::max(step_chi2_, 0.0) / P_) / t::Eps) : 0.0f;
    if (!(big > 1.0f) && !(all > 1.0f))
        return true;
    // Built in a buffer reserved at entry: the cycles allocate nothing.
    std::string &m = message_;
    if (!(big > 1.0f)) {
        m.assign(" Conv. not yet reached -> [All] Shifts/(eps*Sigma)=");
        m += rt::write_fmt("(f8.2)", {all});
        m += " abs> 1";
        fe::Write_Message(m);
        return false;
    }
    m.assign(" Conv. not yet reached -> [Max] Shift(");
    m += lkrn_text::trim(w.NAMPAR(static_cast<std::size_t>(which)));
    m += ")/(eps*Sigma)=";
    m += rt::write_fmt("(f8.2)", {signed_r});
    m += " abs> 1";
    fe::Write_Message(m);
    return false;
}

// The cycles ran out with the test still failing: said where the convergence
// would have been.
void Cycles::not_converged(int ncy) {
    ran_out_ = true;
    const std::string text = " => Convergence not reached after " + rt::int_text(ncy) + " cycles";
    fe::Write_Message(" ");
    fe::Write_Message(text);
    listing("(/,a)", {text});
    rt::write_unit(8, "(/,a)", {text});
}

void Cycles::converged(int c) {
    auto &w = lkrn_work_arrays::Work_Arrays;
    for (int i = 0; i < P_; ++i)
        w.VX(static_cast<std::size_t>(i)) = 0.0f;
    g::Cycle_Number = t::NCY;
    if (t::Cry == 0)
        g::Global_Chi2 = form_chi2(c, Converged) +
                         lkrn_integrated_cycle::Integrated_Chi2(c, false) +
                         lkrn_laue_run::Laue_Chi2();
    r_.Write_Cycle_Results(c, Converged);
    lkrn_parameter_check::Stop_If_Not_Finite(P_, c);
}

// The weights of the magnetic intensities and the satellites were set at set-up by
// whether each K is equivalent to -K; a refined K that crosses such a point changes
// that without the run following it, so the change is said once, when it happens.
void Cycles::watch_k_equivalence(bool start) {
    auto &kv = t::Kvec_Param_Table;
    for (int iph = 1; iph <= std::min(t::Nph, t::Max_Phases); ++iph) {
        const int nvk = std::clamp(t::Phase_Header(iph).Nvk, 0, t::Max_Kvectors);
        auto &seen = k_equivalent_[static_cast<std::size_t>(iph - 1)];
        if (start) {
            const auto &mke = t::Minus_K_Equivalent(iph);
            seen.assign(static_cast<std::size_t>(nvk), 0);
            for (int j = 1; j <= nvk && static_cast<std::size_t>(j) <= mke.size(); ++j)
                seen[static_cast<std::size_t>(j - 1)] = mke[static_cast<std::size_t>(j - 1)];
            continue;
        }
        for (int j = 1; j <= nvk && static_cast<std::size_t>(j) <= seen.size(); ++j) {
            if (kv.code(iph, j, 1) == 0.0f && kv.code(iph, j, 2) == 0.0f &&
                kv.code(iph, j, 3) == 0.0f)
                continue;
            const int now = lkrn_setup_phases::Minus_K_Equivalent_Now(iph, j) ? 1 : 0;
            int &was = seen[static_cast<std::size_t>(j - 1)];
            if (now == was)
                continue;
            was = now;
            std::string text;
            rt::write_fmt_append(
                text, "(a,i2,a,i2,a,3f8.4,a)",
                {" => Phase", iph, ", vector [K]", j, ":", kv.value(iph, j, 1), kv.value(iph, j, 2),
                 kv.value(iph, j, 3),
                 now ? " is now equivalent to -K" : " is no longer equivalent to -K"});
            text += ": the intensities keep the weight of the start; restart from this vector";
            listing("(a)", {text});
            fe::Write_Message(text);
        }
    }
}

void Cycles::end_step() {
    // The final calculations see the vectors of the last shifts.
    lkrn_propagation_vectors::Refresh_All_Propagation_Vectors();
    if (std::abs(t::Ls2[0]) == 4 && std::abs(t::Job[0]) >= 2 && t::Cry != 4) {
        auto &pa = lkrn_work_arrays::Point_Arrays;
        const int n = lkrn_run_dimensions::Run_Dimensions.NPTS[0];
        for (int i = 0; i < n; ++i) {
            const std::size_t ii = static_cast<std::size_t>(i);
            pa.Y(ii, 0) = pa.YC(ii, 0) + pa.BK(ii, 0);
        }
        fe::Plot_Cycle(1);
    }
    if (cstate::Negative_Fwhm_Seen) {
        fe::Write_Message(" Negative GAUSSIAN and/or LORENTZIAN FWHM detected ...");
        fe::Write_Message(" Check the FWHM in the list of reflections given in the OUT file ...");
        fe::Write_Message(" Restart, eventually, with new values of half-width parameters ...");
    }
    fe::Write_Message(" Normal end, final calculations and writing...");
}

// A stop met inside the cycles on a Pearson VII exponent below 0.6 names the terms of
// the exponent; after shifts the run diverged through them.
void Cycles::run() {
    lkrn_peak_shape::Pearson_Fault = {};
    try {
        run_cycles();
    } catch (const rt::Program_Stop &) {
        say_exponent_fault();
        throw;
    }
}

void Cycles::say_exponent_fault() {
    using lkrn_model_slots::Phase_Slot;
    const auto f = lkrn_peak_shape::Pearson_Fault;
    if (f.pattern == 0)
        return;
    auto &w = lkrn_work_arrays::Work_Arrays;
    auto g = [](float v) { return std::string(lkrn_text::trim(rt::write_fmt("(g12.5)", {v}))); };
    struct Term {
        int slot;
        const char *label;
    };
    std::string terms;
    for (const Term term :
         {Term{Phase_Slot::Eta, "Shape1"}, Term{Phase_Slot::X, "X"}, Term{Phase_Slot::Y, "Y"}}) {
        const std::size_t i = t::Phase_Param_Table_Type::index(f.phase, term.slot, f.pattern);
        const float v = t::Phase_Param_Table.values[i];
        const int n = t::Phase_Param_Numbers[i];
        std::string one;
        if (n >= 1 && n <= P_) {
            one = std::string(lkrn_text::trim(w.NAMPAR(static_cast<std::size_t>(n - 1)))) + " = " +
                  g(v);
            if (has_step_ && i < start_.phases.size() && start_.phases[i] != v)
                one += " (from " + g(start_.phases[i]) + ")";
        } else if (v != 0.0f) {
            one = std::string(term.label) + " (fixed) = " + g(v);
        } else {
            continue;
        }
        terms += (terms.empty() ? " " : ", ") + one;
    }
    const std::string line = " => Phase " + rt::int_text(f.phase) + ", pattern " +
                             rt::int_text(f.pattern) + ": the Pearson VII exponent came out " +
                             g(f.m) + ", below 0.6, from" + terms;
    fe::Write_Message(line);
    listing("(/,a)", {line});
    rt::write_unit(8, "(/,a)", {line});
    // The terms above name what moved; the largest mover of the step is not yet weighed here.
    if (has_step_) {
        const std::string end =
            " => The refinement diverged at cycle " + rt::int_text(g::Cycle_Number);
        fe::Write_Message(end);
        listing("(/,a)", {end});
        rt::write_unit(8, "(/,a)", {end});
        fe::Write_Message(" => The control file is left as it was");
    }
}

void Cycles::run_cycles() {
    auto &prev = cstate::Previous_Shift;
    prev.assign(static_cast<std::size_t>(std::max(P_, 0)), 0.0);
    lkrn_results_state::Guard_Acts.clear();
    // The shifts as solved, before the damping: the width limit lets the
    // other shifts follow its cut from them.
    std::vector<double> solution(prev.size(), 0.0);
    step_.reserve(prev.size());
    normal_.reserve(prev.size());
    start_.take();
    best_.take();
    covariance_.reserve(prev.size() * prev.size());
    diagonal_.assign(prev.size(), 0.0);
    to_limit_.assign(prev.size(), 0.0);
    cstate::Negative_Fwhm_Seen = false;
    held_.clear();
    held_cycle_.clear();
    held_terms_.clear();
    // No drift of extracted intensities is known before this run's first R-factors.
    lkrn_bragg_r_factors::Extracted_Change = 0.0f;
    message_.reserve(256);
    headings();
    lkrn_cycle_background::Set_Background_Flags();
    check_routines(r_);
    lkrn_integrated_cycle::Install_Report_Routine();
    if (t::NCY <= 0) {
        end_step();
        return;
    }
    lkrn_normal_matrix_inversion::Reserve_Inversion_Work(
        std::max(P_, lkrn_run_dimensions::Run_Dimensions.MaxPARAM));
    auto &w = lkrn_work_arrays::Work_Arrays;
    const std::size_t n = static_cast<std::size_t>(std::max(P_, 0));
    const int ncy = t::NCY;
    const bool calculation = std::abs(t::Job[0]) >= 2 && t::Job[0] != 4;
    lkrn_parameter_check::Stop_If_Not_Finite(P_, 0);
    watch_k_equivalence(true);
    g::Last_Cycle_Asked = false;
    for (int c = 1; c <= ncy; ++c) {
        for (auto &row : t::Phase_Preparation_Marks)
            row.fill(0);
        lkrn_propagation_vectors::Refresh_All_Propagation_Vectors();
        watch_k_equivalence(false);
        g::Cycle_Number = c;
        fe::Write_Message("   ");
        fe::Write_Message_Value(" ===================>>> CYCLE:", c, 0.0f, 1);
        fe::Write_Message("   ");
        for (const auto &h : headings_)
            fe::Write_Message(h);
        std::fill(w.VX.data(), w.VX.data() + n, 0.0f);
        for (std::size_t j = 0; j < n; ++j)
            std::fill(&w.RJAC(0, j), &w.RJAC(0, j) + n, 0.0f);
        if (t::Cry == 0 && c == 1 && extraction_from_atoms())
            extract_from_atoms(c);
        lkrn_intensity_corrections::First_Absorption_Fault = {};
        if (t::Cry == 0) {
            profiles(c);
            if (shape_fault(c) || absorption_fault(c))
                return;
        }
        lkrn_extinction::First_Extinction_Fault = {};
        if (t::Cry == 4)
            lkrn_integrated_simulation::Simulate_Integrated_Patterns();
        lkrn_integrated_cycle::Integrated_Passes(P_);
        lkrn_laue_run::Laue_Cycle(P_);
        if (extinction_fault(c))
            return;
        if (calculation)
            break;
        if (P_ > 0)
            fe::Write_Message(" Solving L.S. equations...");
        // Whatever the plot flag, a front end can end the cycles: a user's stop must not
        // depend on a setting of the control file (the console's check does nothing). It is
        // asked before the cycle's sums, so that they and its results are the run's last.
        int asked = g::Cycle_Number;
        fe::Check_Stop_Request(asked);
        g::Last_Cycle_Asked = t::NCY < asked;
        const float powder_chi2 = t::Cry == 0 ? form_chi2(c, 0) : 0.0f;
        const float fit_powder = t::Cry == 0 ? fit_chi2_ : 0.0f;
        const float integrated_chi2 = lkrn_integrated_cycle::Integrated_Chi2(c, true);
        const float laue_chi2 = lkrn_laue_run::Laue_Chi2();
        const float chi2 = powder_chi2 + integrated_chi2 + laue_chi2;
        g::Global_Chi2 = chi2;
        // What the cycles weigh and scale is the Chi2 of the weights the normal equations
        // took (under Iwg 2 and 3 not those of the reported one): against another its
        // sigmas would come out too large, and every shift small beside them.
        const float fit_chi2 = fit_powder + integrated_chi2 + laue_chi2;
        // A rise is met by halving the last shifts back, however far Chi2 rose: a step
        // from a poor start that throws Chi2 5000 times above the first cycle's is one a
        // smaller step may take downhill. The divergence is strong when the halvings are
        // spent, or not the run's to make; a Chi2 that is no longer a number is halved
        // back too, before the test could print it.
        const bool finite = std::isfinite(fit_chi2);
        // The last cycle's shifts are never weighed: they start from the best point met. A
        // cycle the user made the last is one too: its model is the one written back.
        const bool last = c == ncy || g::Last_Cycle_Asked;
        const Back back = last && P_ > 0 && finite ? back_to_best(c, fit_chi2) : Back::None;
        const bool at_best = back == Back::Kept;
        // From here, the Chi2 of the point the cycle stands at. A last point that stood
        // against the best one on their own windows is not halved back: its step is weighed.
        const float point_chi2 = back != Back::None ? kept_chi2_ : fit_chi2;
        const bool retracting = P_ > 0 && back == Back::None && chi2_rose(c, point_chi2);
        if (abnormal_ != 0)
            return;
        if (!retracting && !at_best && diverged(c, finite ? chi2 : g::Global_Chi2, point_chi2))
            return;
        if (!retracting)
            note_best(c, point_chi2);
        if (t::Mat == 3)
            matrix_listing(" => LSQ matrix and vector before applying restraints and inversion at "
                           "cycle:",
                           c, P_);
        data_diagonal_.clear();
        if (t::Restraints_Present || t::NLI > 0)
            for (std::size_t i = 0; i < n; ++i)
                data_diagonal_.push_back(w.RJAC(i, i));
        if (t::Restraints_Present)
            lkrn_soft_restraints::Soft_Constraints(point_chi2, P_);
        if (t::NLI > 0)
            lkrn_linear_restraints::Linear_Restraints(point_chi2, P_);
        if (t::Mat == 2)
            diagonal_listing(c, P_);
        else if (t::Mat == 3)
            matrix_listing(" => LSQ matrix and vector before inversion at cycle:", c, P_);
        if (retracting) {
            // The sums of a point that made Chi2 rise may not even be finite: the
            // covariance shown is that of the point the shifts started from.
            retract();
        } else {
            for (std::size_t i = 0; i < diagonal_.size(); ++i)
                diagonal_[i] = w.RJAC(i, i);
            normal_.assign(w.VX.data(), w.VX.data() + n);
            step_chi2_ = 0.0;
            mark_at_bound();
            if (P_ > 0 && !lkrn_cycle_normal_equations::Solve_Normal_Equations(
                              P_, point_chi2, std::span<double>(prev.data(), n),
                              std::span<double>(solution.data(), n), data_diagonal_,
                              std::span<const double>(to_limit_.data(), n))) {
                // A value a guard put in place of the fit's (a scale at 1.E-10) may be what
                // took the derivatives of others away; so may peaks held without a width.
                say_held_widths();
                if (!guard_values_stand(" => The matrix is singular with values put by a guard "
                                        "in place of the fit's: the control file is left as it "
                                        "was",
                                        false) &&
                    has_step_)
                    say_singular_after_step(c);
                abnormal_ = 1;
                return;
            }
            for (std::size_t i = 0; i < n; ++i)
                step_chi2_ += normal_[i] * solution[i];
            step_chi2_ /= std::max(1.0f, point_chi2);
            if (P_ > 0 && t::Cry == 0)
                lkrn_width_shift_limit::Limit_Width_Shifts(
                    P_, std::span<double>(prev.data(), n),
                    std::span<const double>(solution.data(), n),
                    std::span<const double>(to_limit_.data(), n));
            if (P_ > 0)
                keep_step();
            // Taken back to the best point for want of cycles: no shift it took before.
            if (at_best)
                std::fill(w.VX.data(), w.VX.data() + n, 0.0);
        }
        fe::Write_Message_Value(" Writing results for cycle", c, 0.0f, 1);
        const long guards = lkrn_results_state::Guard_Resets;
        r_.Write_Cycle_Results(c, 0);
        const bool guard_fired = lkrn_results_state::Guard_Resets != guards;
        if (P_ > 0 && !retracting)
            weigh_applied_step();
        lkrn_parameter_check::Stop_If_Not_Finite(P_, c);
        const int ls2 = t::Ls2[0];
        if (ls2 == 4 || ls2 == -4)
            fe::Plot_Cycle(g::Cycle_Number);
        if (ls2 == 5)
            write_viewer_files(r_);
        if (g::Last_Cycle_Asked) {
            fe::Write_Message_Value(" Termination forced by user at cycle", c, 0.0f, 1);
            fe::Write_Message(" The program proceeds with final calculations");
            // Its step is weighed as that of a run whose cycles ran out: an overshoot is
            // not written back as the result.
            weigh_last_step(c);
            if (abnormal_ != 0)
                return;
            g::Cycle_Number = t::NCY + 1;
            break;
        }
        bool done;
        if (retracting) {
            done = false;
        } else if (!lkrn_phase_setup_tables::Shift_Convergence) {
            done = !(std::fabs(chi2_previous_ - point_chi2) > 0.001f);
            if (!done)
                chi2_previous_ = point_chi2;
            // Intensities still being extracted: the Chi2 of a cycle may
            // barely move while they drift on.
            namespace brf = lkrn_bragg_r_factors;
            if (done && brf::Extracted_Change > brf::Extraction_Precision)
                done = false;
        } else {
            if (t::Dum == 2) {
                if (chi2_previous_ - point_chi2 <= 0.0f) {
                    fe::Write_Message_Value(" STOP at cycle", c, 0.0f, 1);
                    fe::Write_Message(" because of divergence");
                    fe::Stop_Warning(" STOP because of divergence", 1);
                }
                chi2_previous_ = point_chi2;
            }
            done = shifts_converged();
        }
        // Neither test means anything while a set of parameters moves freely
        // along a direction the data do not fix.
        if (done && P_ > 0 && lkrn_cycle_normal_equations::Dependent_Set_Named())
            done = false;
        // A cycle in which a guard put a parameter back (a width below zero
        // reset, its multiplier halved) did not take its shifts: a Chi2 that
        // stands still then is a stall, not a minimum.
        if (done && guard_fired)
            done = false;
        if (at_best)
            done = false;
        if (done) {
            converged(c);
            break;
        }
        if (c == ncy) {
            not_converged(ncy);
            weigh_last_step(c);
            if (abnormal_ != 0)
                return;
        }
    }
    if (const std::string name = P_ > 0 ? unphysical_scale() : std::string(); !name.empty()) {
        const std::string line = " => " + name +
                                 ", of a linearly dependent set, was fixed to 1.E-10 by its "
                                 "guard: the control file is left as it was";
        fe::Write_Message(line);
        listing("(/,a)", {line});
        rt::write_unit(8, "(/,a)", {line});
        abnormal_ = 1;
        return;
    }
    for (const std::string &line : {P_ > 0 ? collapsed_cell() : std::string(),
                                    P_ > 0 ? vanished_gaussian() : std::string()}) {
        if (line.empty())
            continue;
        fe::Write_Message(line);
        listing("(/,a)", {line});
        rt::write_unit(8, "(/,a)", {line});
        const char *left = " => The control file is left as it was";
        fe::Write_Message(left);
        listing("(a)", {left});
        rt::write_unit(8, "(a)", {left});
        abnormal_ = 1;
        return;
    }
    if (ran_out_ && P_ > 0 &&
        guard_values_stand(" => Values put by a guard in place of the fit's are not written back: "
                           "the control file is left as it was",
                           true)) {
        abnormal_ = 1;
        return;
    }
    end_step();
}

bool open_viewer_file(int channel, std::string_view file) {
    rt::Open_Options opt;
    opt.status = rt::Status::Replace;
    opt.action = rt::Action::Write;
    const int st = rt::open_unit(channel, file, opt);
    // Not written, the run goes on; its end names the file and fails.
    if (st != 0)
        rt::note_write_failure(file, st);
    return st == 0;
}

void scor_factor(int pattern, int cycle, int code) {
    lkrn_agreement_factors::Pattern_Agreement_Sums(pattern, cycle, code);
    lkrn_agreement_factors::Rexp_DW_Indicators(pattern);
    cstate::Weighted_Residual_Sum[idx(pattern)] =
        lkrn_agreement_factors::agreement_of(pattern).All.Residual;
}

} // namespace

Cycle_Routines Default_Cycle_Routines() {
    Cycle_Routines r;
    r.Order_Reflections = lkrn_order_reflections::Order_Reflections;
    r.Scor_Factor = scor_factor;
    r.Write_Cycle_Results = lkrn_cycle_results::Write_Cycle_Results;
    r.CW_General = lkrn_profile_pass::General_CW_Routines();
    r.CW_PV = lkrn_profile_pass::CW_Routines(1);
    r.CW_Asym = lkrn_profile_pass::CW_Routines(10);
    r.EDS = lkrn_profile_pass::EDS_Routines();
    r.TOF = {lkrn_tof_peaks::Calc_Peaks_TOF, lkrn_tof_peaks::Calc_Yi_TOF};
    r.Write_Studio_File = lkrn_studio_file::Write_Studio_File;
    r.Open_Viewer_File = open_viewer_file;
    return r;
}

void Refinement_Cycles(int &abnormal_end, int n_params) {
    const Cycle_Routines r = Default_Cycle_Routines();
    Refinement_Cycles(abnormal_end, n_params, &r);
}

void Refinement_Cycles(int &abnormal_end, int n_params, const Cycle_Routines *routines) {
    Cycles(abnormal_end, n_params, *routines).run();
}

} // namespace lkrn_refinement_cycles
