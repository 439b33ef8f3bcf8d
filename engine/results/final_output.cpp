#include "engine/results/final_output.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/codes/codewords.h"
#include "engine/export/domain_studio_file.h"
#include "engine/export/export_selectors.h"
#include "engine/export/magnetic_cif.h"
#include "engine/export/mode_positions.h"
#include "engine/export/run_cif_files.h"
#include "engine/export/spr_file.h"
#include "engine/export/studio_file.h"
#include "engine/form_factors/form_factors.h"
#include "engine/front_end/front_end.h"
#include "engine/model/background_at_point.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/output/anomalous_plots.h"
#include "engine/output/anomalous_simulated.h"
#include "engine/output/pattern_listings.h"
#include "engine/output/phase_contributions.h"
#include "engine/reflections/laue_rfactors.h"
#include "engine/results/final_tables.h"
#include "engine/results/micro_analysis.h"
#include "engine/results/parameter_save.h"
#include "engine/results/pattern_side_files.h"
#include "engine/results/profile_output.h"
#include "engine/results/refinement_analysis.h"
#include "engine/results/reflection_listings.h"
#include "engine/setup/phase_steps.h"
#include "engine/structure_factors/mstf_file.h"
#include "engine/structure_factors/phase_r_factors.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_final_output {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;
namespace rs = lkrn_results_state;
namespace rg = lkrn_run_globals;
namespace rt = lkrn_runtime;
using std::size_t;

size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}
int npatt() {
    return std::clamp(lkrn_run_dimensions::Run_Dimensions.NPATT, 0, t::Max_Patterns);
}
int nph() {
    return std::clamp(t::Nph, 0, t::Max_Phases);
}
bool refined(int p) {
    return t::Pattern_Flag[ix(p)] != 0;
}
bool integrated(int p) {
    return rg::Integrated_Intensity_Pattern[ix(p)];
}
bool calculation_job(int p) {
    const int job = t::Job[ix(p)];
    return std::abs(job) > 1 && job != 4;
}
int points(int p) {
    auto &pa = lkrn_work_arrays::Point_Arrays;
    const int npts = lkrn_run_dimensions::Run_Dimensions.NPTS[ix(p)];
    return std::clamp(npts, 0, static_cast<int>(pa.YC.allocated() ? pa.YC.extent(0) : 0));
}

// The background added into YC (and into Y of a calculation job).
struct Pattern_Extremes {
    float ymax = 0.0f, ymin = 1.0E20f;
};
Pattern_Extremes add_background(int p) {
    auto &pa = lkrn_work_arrays::Point_Arrays;
    Pattern_Extremes e;
    const bool calc = calculation_job(p);
    for (int i = 1; i <= points(p); ++i) {
        const float b = lkrn_profile_background::Background_At_Point(i, p);
        float &yc = pa.YC(ix(i), ix(p));
        float &y = pa.Y(ix(i), ix(p));
        const float total = yc + b;
        e.ymin = std::min(e.ymin, b);
        e.ymax = std::max({e.ymax, total, y});
        if (calc)
            y = total;
        yc = total;
    }
    return e;
}

// Opens a run file by its option code; a failure stops the run with the
// message the opening prepared.
void open_run_file(int option, int pattern, int phase) {
    rg::Open_Error_Flag = false;
    rg::Open_Error_Message.clear();
    lkrn_front_end::Open_Run_Files(option, pattern, phase);
    if (rg::Open_Error_Flag)
        lkrn_front_end::Stop_Warning(rg::Open_Error_Message, 1);
}

// Phases that get no viewer file at the end of the run: a combined phase with
// a magnetic group, a phase drawn by the drawing program, profile matching.
bool viewer_skipped(int ph) {
    const auto &h = t::Phase_Header[ix(ph)];
    const int jbt = std::abs(h.Jbt);
    return (jbt == 10 && h.Isy == 2) || h.Jvi == 1 || h.Jvi == 2 || jbt == 2 || jbt == 3;
}

} // namespace

namespace detail {
void Open_Output_File(int unit, std::string_view file, bool append) {
    // A file that grows from run to run is written whole beside the old one, its old records
    // first: a full disk or a kill leaves the old file as it was, never cut in a record.
    std::vector<std::string> kept;
    if (append && rt::file_exists(file)) {
        const int in = rt::free_unit();
        if (in > 0 && rt::open_unit(in, file, {rt::Status::Old, rt::Action::Read}) == 0) {
            for (std::string r; rt::read_record(in, r) == 0;)
                kept.push_back(r);
            rt::close_unit(in);
        }
    }
    rt::Open_Options o;
    o.status = rt::Status::Replace;
    o.action = rt::Action::Write;
    o.position = rt::Position::Rewind;
    if (rt::open_unit(unit, file, o) != 0)
        lkrn_front_end::Stop_Warning(" => Error opening the file: " + std::string(file), 1);
    for (const std::string &r : kept)
        rt::write_record(unit, r);
}
} // namespace detail

namespace {

// The Ppl side files of the refined patterns; whether the refined values may
// be saved (no calculation job among the patterns) and whether a pattern is
// the reference of anomalous differences.
struct Side_Files_Result {
    bool save_permission = true, anomalous = false;
};
Side_Files_Result write_pattern_side_files() {
    Side_Files_Result r;
    for (int p = 1; p <= npatt(); ++p) {
        if (!refined(p))
            continue;
        if (calculation_job(p))
            r.save_permission = false;
        const int ppl = t::Ppl(p);
        if (ppl >= 2 && ppl <= 4) {
            open_run_file(-12, p, 1);
            lkrn_pattern_side_files::Write_Ppl_File(p);
            rt::close_unit(12);
        }
        if (t::Anm(p) == -1)
            r.anomalous = true;
    }
    return r;
}

// The anomalous difference patterns against the first refined reference.
void write_anomalous_differences() {
    int q = 1;
    while (!(refined(q) && t::Anm(q) == -1))
        ++q;
    const auto &npts = lkrn_run_dimensions::Run_Dimensions.NPTS;
    for (int p = 1; p <= npatt(); ++p) {
        if (t::Anm(p) == 1) {
            lkrn_front_end::Write_Message(" Calculating Anomalous_Difference_Patterns ");
            lkrn_anomalous_plots::Write_Anomalous_Difference_Patterns(p, q, npts[ix(p)],
                                                                      npts[ix(q)]);
        } else if (t::Anm(p) == 2) {
            lkrn_front_end::Write_Message(" Calculating Anomalous_Simulated_Difference_Patterns ");
            lkrn_anomalous_simulated::Write_Anomalous_Simulated_Difference_Patterns(p, q,
                                                                                    npts[ix(p)]);
        }
    }
}

// The symmetry-mode positions (before every other export, which then sees
// the final positions) and the domain viewer files.
void write_mode_positions_and_domains() {
    for (int ph = 1; ph <= nph(); ++ph)
        if (std::abs(t::Phase_Header(ph).Jbt) == 6)
            lkrn_mode_positions::Write_Mode_Positions(ph, t::Phase_Header(ph).Nat);
    for (int ph = 1; ph <= nph(); ++ph)
        if (t::Phase_Header(ph).N_Domains > 0)
            lkrn_domain_studio_file::Write_Domain_Studio_File(ph);
}

using Extremes = std::array<Pattern_Extremes, t::Max_Patterns>;

// The refined patterns' profiles take their background (the spr file of a
// pattern that asks for it is written before).
Extremes add_backgrounds() {
    Extremes extremes{};
    for (int p = 1; p <= npatt(); ++p) {
        if (!refined(p))
            continue;
        if (t::Ipr(p) == -1 && t::Cry == 0)
            lkrn_spr_file::Write_Spr_File(p, lkrn_run_dimensions::Run_Dimensions.NPTS[ix(p)]);
        extremes[ix(p)] = add_background(p);
    }
    return extremes;
}

// The viewer, export and magnetic files of the phases and the reflection
// and export files of pattern p.
void write_phase_and_pattern_files(int p) {
    lkrn_studio_file::Write_Viewer_Files(rg::Run_File_Names[0], viewer_skipped);
    lkrn_export_selectors::Write_Phase_Export_Files();
    for (int ph = 1; ph <= nph(); ++ph)
        if (std::abs(t::Phase_Header(ph).Jbt) == 10 && t::Phase_Header(ph).Isy == 2)
            lkrn_magnetic_cif::Write_Magnetic_Phase_Files(ph);
    if (t::Fou(p) != 0)
        open_run_file(7, p, 1);
    if (t::Hkl(p) != 0 && t::Hkl(p) != 10)
        open_run_file(8, p, 1);
    lkrn_export_selectors::Write_Pattern_Export_Files(p);
    if (t::Rpa == 2) {
        open_run_file(9, p, 1);
        lkrn_final_tables::Write_Sav_Header(p);
    }
}

// The reflection listing of each contributing phase of pattern p: Laue
// agreement factors, integrated-intensity factors or the powder listing.
void write_phase_listings(int p) {
    for (int ph = 1; ph <= nph(); ++ph) {
        if (lkrn_codewords::Phase_Excluded[ix(ph)] || t::Phase_Pattern(ph, p).Contr == 0)
            continue;
        const bool hkl_file = std::abs(t::Phase_Header(ph).Jbt) == 2;
        if (hkl_file)
            lkrn_reflection_listings::Open_Phase_Hkl_File(p, ph);
        lkrn_reflection_listings::Write_Phase_Block_Header(p, ph);
        if (t::Uni(p) == 10) { // Laue listings and agreement factors
            lkrn_laue_rfactors::Rfactors_Integrated(p, ph, 1, 1);
            if (hkl_file)
                rt::close_unit(16);
            continue;
        }
        if (std::abs(t::Phase_Pattern(ph, p).Irf) == 4 || t::Cry == 4) {
            lkrn_phase_r_factors::Phase_R_Factors(p, ph, 1, 1);
            if (hkl_file)
                rt::close_unit(16);
            continue;
        }
        if (t::Res(p) != 0)
            lkrn_micro_analysis::Open_Mic_File(p, ph);
        lkrn_reflection_listings::Reflection_Listing(p, ph);
        if (t::Res(p) != 0)
            lkrn_micro_analysis::Close_Mic_File(p, ph);
    }
}

// The Bragg table, the simulated pattern with counting noise and, for the
// first pattern, the spin-density maps and the atom coordinate files.
void write_pattern_tables(int p) {
    if (t::Cry == 0 && !integrated(p))
        lkrn_final_tables::Write_Bragg_Table(p);
    if (t::Rpa == 2)
        lkrn_final_tables::Write_Sav_Terminator();
    if (std::abs(t::Job(p)) > 1 && t::Dum != 0) {
        open_run_file(14, p, 1);
        lkrn_pattern_side_files::Write_Simulated_Pattern(p);
        rt::close_unit(14);
    }
    if (p == 1 && t::Fou(p) == 4)
        for (int ph = 1, offset = 0; ph <= nph(); offset += t::Phase_Header(ph).Nat, ++ph)
            if (t::Itypdata(p, ph) == 2) {
                lkrn_front_end::Write_Message(
                    " => Generating binary file with calculated spin density ...");
                lkrn_form_factors::Write_Spin_Density_Map(p, ph, offset, t::Phase_Header(ph).Nat);
            }
    if (p == 1)
        lkrn_export_selectors::Write_Atom_Coordinate_Files();
}

// Ins -11: the profile file in the counts of the data file's own counting times. The
// observed counts and the background were brought to the mean time when read, so they take
// the factor of the calculated profile too (the plotters drew the observed counts and the
// background at the mean time over the calculated ones at each point's time), and the
// extremes that choose the file's decimals, tick rows and offsets are those of the values
// written. The outputs after the profile file keep the pattern as it was refined.
void write_profile_in_monitor_counts(int p, int nref, int nvk_total, const Pattern_Extremes &e) {
    auto &pa = lkrn_work_arrays::Point_Arrays;
    const std::size_t q = ix(p);
    const int n = points(p);
    std::vector<float> y, yc, bk, b;
    for (int i = 1; i <= n; ++i) {
        y.push_back(pa.Y(ix(i), q));
        yc.push_back(pa.YC(ix(i), q));
        bk.push_back(pa.BK(ix(i), q));
        b.push_back(lkrn_profile_background::Background_At_Point(i, p));
    }
    const int bkg_mode = t::BKG_MODE[q];
    const std::vector<float> factors = lkrn_final_tables::Rescale_To_Monitor(p);
    Pattern_Extremes w = e;
    if (!factors.empty()) {
        w = Pattern_Extremes{};
        // The background of each point as written, read back as it stands.
        t::BKG_MODE[q] = 0;
        for (std::size_t i = 0; i < y.size(); ++i) {
            const float f = i < factors.size() ? factors[i] : 1.0f;
            pa.Y(i, q) *= f;
            pa.BK(i, q) = b[i] * f;
            w.ymax = std::max({w.ymax, pa.Y(i, q), pa.YC(i, q)});
            w.ymin = std::min(w.ymin, pa.BK(i, q));
        }
    }
    lkrn_profile_output::Profile_Output(
        p, nref, nvk_total, t::Pattern_Globals.value(p, Pattern_Slot::Zero), w.ymin, w.ymax, n);
    t::BKG_MODE[q] = bkg_mode;
    for (std::size_t i = 0; i < y.size(); ++i) {
        pa.Y(i, q) = y[i];
        pa.YC(i, q) = yc[i];
        pa.BK(i, q) = bk[i];
    }
}

// The calculated xy file, the profile files, the point-by-point listing and
// the magnetic structure-factor files over every reflection of pattern p.
void write_profile_files(int p, int nref, int nvk_total, const Pattern_Extremes &e) {
    if (rg::Save_Calc_Files && rg::Sequential_Mode > 0)
        lkrn_pattern_listings::Write_Xy_Calc_File(p, e.ymax);
    if (t::Prf(p) != 0 && !integrated(p)) {
        if (t::Ins(p) == -11) {
            write_profile_in_monitor_counts(p, nref, nvk_total, e);
        } else {
            lkrn_profile_output::Profile_Output(p, nref, nvk_total,
                                                t::Pattern_Globals.value(p, Pattern_Slot::Zero),
                                                e.ymin, e.ymax, points(p));
        }
    }
    if (t::Ipr(p) == 1)
        lkrn_pattern_listings::Write_Profile_Listing(p);
    int nref_all = 0;
    for (int ph = 1; ph <= nph(); ++ph)
        nref_all += lkrn_reflection_tables::phase_in_pattern(ph, p).NREF_PH;
    for (int ph = 1; ph <= nph(); ++ph)
        if (lkrn_mstf_file::Mstf_Call_Condition(ph, p))
            lkrn_mstf_file::Write_Mstf_File(p, nref_all, ph);
}

// Every output of each refined pattern, in the time-of-flight resolution
// table's bank; single-crystal runs stop after the first pattern's tables.
void write_pattern_outputs(const Extremes &extremes) {
    int nvk_total = 0;
    for (int ph = 1; ph <= nph(); ++ph)
        nvk_total += std::max(t::Phase_Header(ph).Nvk, 0);
    for (int p = 1; p <= npatt(); ++p) {
        if (!refined(p))
            continue;
        lkrn_pattern_side_files::Write_Tof_Bank_Header(p);
        const int nref = lkrn_final_tables::Compute_Weight_Fractions(p);
        write_phase_and_pattern_files(p);
        write_phase_listings(p);
        write_pattern_tables(p);
        if (t::Cry != 0)
            break;
        write_profile_files(p, nref, nvk_total, extremes[ix(p)]);
        lkrn_pattern_side_files::End_Tof_Bank(p);
    }
}

void close_pattern_units() {
    lkrn_pattern_side_files::Close_Tof_Resolution_Table();
    for (int p = 1; p <= npatt(); ++p) {
        if (t::Fou(p) != 0)
            rt::close_unit(9);
        if (t::Hkl(p) != 0)
            rt::close_unit(10);
    }
}

void analyse_refinements() {
    if (t::Cry != 0)
        return;
    for (int p = 1; p <= npatt(); ++p)
        if (!integrated(p) && std::abs(t::Job(p)) < 2 && t::Ana(p) != 0 &&
            rg::Refined_Parameter_Count > 0)
            lkrn_refinement_analysis::Analyse_Refinement(p);
}

void store_final_backgrounds() {
    auto &pa = lkrn_work_arrays::Point_Arrays;
    for (int p = 1; p <= npatt(); ++p)
        for (int i = 1; i <= points(p); ++i)
            pa.BK(ix(i), ix(p)) = lkrn_profile_background::Background_At_Point(i, p);
}

// The CIF files, or the sequential summary.
void write_cif_or_summary() {
    if (t::Rpa == -1)
        lkrn_run_cif_files::Write_Run_Cif_Files();
    else if (t::Rpa <= -2)
        lkrn_final_tables::Write_Sequential_Summary();
}

// The closing line of the parameter records; units 2 and 29 close.
void close_parameter_records() {
    if (t::Rpa > 0)
        rt::write_unit(2, "(a)", {std::string(80, '-')});
    rt::close_unit(2);
    rt::close_unit(29);
}

void write_phase_contributions() {
    for (int p = 1; p <= npatt(); ++p)
        if (t::Ipr(p) > 1)
            for (int ph = 1; ph <= nph(); ++ph)
                if (t::Phase_Pattern(ph, p).Contr != 0)
                    lkrn_phase_contributions::Write_Phase_Contributions(
                        p, ph,
                        std::abs(t::Phase_Header(ph).Jbt) == 10 && t::Phase_Header(ph).Isy == 2);
}

// The ATZ that the set-up computed follows the refined occupancies into the weight
// fractions and the control file written back; a given ATZ stays, as the set-up's
// listing promised.
void recompute_computed_atz() {
    for (int ph = 1; ph <= nph(); ++ph)
        if (lkrn_phase_setup_tables::ATZ_Computed(ph))
            t::Phase_Header(ph).ATZ = lkrn_setup_phases::Write_Atom_Element_Mass(ph);
}

} // namespace

void Final_Output(int) {
    rs::Phase_Agreement_Tables = {};
    const Side_Files_Result side = write_pattern_side_files();
    if (side.anomalous)
        write_anomalous_differences();
    recompute_computed_atz();
    // Unit 1 is closed in every case.
    lkrn_parameter_save::Save_Parameters(side.save_permission);
    write_mode_positions_and_domains();
    lkrn_parameter_save::Write_Correlations();
    const Extremes extremes = add_backgrounds();
    lkrn_pattern_side_files::Open_Tof_Resolution_Table();
    write_pattern_outputs(extremes);
    close_pattern_units();
    analyse_refinements();
    lkrn_final_tables::Write_Symbolic_Names();
    store_final_backgrounds();
    write_cif_or_summary();
    close_parameter_records();
    write_phase_contributions();
    lkrn_pattern_side_files::Write_Run_Dimensions(7);
}

} // namespace lkrn_final_output
