/*
 * Writes one powder pattern as a CIF data block, reading the engine's global tables and work
 * arrays and changing none of them. Write_Profile_Cif makes a Profile_Writer, whose run sends the
 * records in a fixed order: block heading, instrument placeholders, probe and wavelength,
 * agreement factors, processing items, scan ranges, point loop, reflection loop and a character
 * test. The free functions that write the fixed sections take the writer's open file, while the
 * loops are members because they also need the pattern index and the excluded regions. Success is
 * known only when run closes the file at the end.
 */
#include "engine/export/profile_cif.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/data_files/agreement_factors.h"
#include "engine/export/cif_detail.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/widened_field.h"

namespace lkrn_profile_cif {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;
namespace d = lkrn_cif_detail;
namespace rt = lkrn_runtime;
using std::size_t;
using std::string;
using std::string_view;

// Turns a 1-based number into an array index. The argument must be at least 1: 0 would wrap to the
// largest size_t, which is why callers raise or test pattern and phase numbers first.
size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}

// Puts the "?" placeholder in the given 1-based column, or one blank after a name too long for it.
// "_pd_spec_shape" (14 characters) at column 35 gets 20 blanks, so "?" is character 35;
// "_diffrn_measurement_device_type" (31 characters) at column 32 gets one blank and "?" lands in
// column 33.
string at_column(string_view name, size_t column) {
    string s(name);
    s += name.size() + 1 < column ? string(column - 1 - name.size(), ' ') : string(" ");
    return s + "?";
}

// The instrument and specimen placeholders, written as 92-character records.
void instrument(d::Export_File &f) {
    auto rec = [&](string_view s) { f.line(lkrn_text::fit(s, 92)); };
    // A CIF text field opens and closes with a semicolon in the first column of a line, so neither
    // record may be indented. The "?" inside stands for a value the user has yet to fill in.
    auto text_field = [&](string_view name, string_view first = "; ?") {
        rec(name);
        rec(first);
        rec(";");
    };
    rec("#" + string(78, '='));
    rec("# 9. INSTRUMENT CHARACTERIZATION");
    rec(" ");
    text_field("_exptl_special_details");
    rec(" ");
    rec("# Regions of the pattern left out of the refinement.");
    text_field("_pd_proc_info_excluded_regions");
    rec(" ");
    rec("# Where the pattern was measured, when not at the authors' home laboratory,");
    rec("# and how the instrument was calibrated.");
    text_field("_pd_instr_location");
    text_field("_pd_calibration_special_details");
    rec(" ");
    for (string_view n : {"_diffrn_ambient_temperature", "_diffrn_source", "_diffrn_source_target",
                          "_diffrn_source_type", "_diffrn_measurement_device_type",
                          "_diffrn_detector", "_diffrn_detector_type"})
        rec(at_column(n, 32));
    rec(at_column("_pd_meas_scan_method", 32) +
        "   # options are 'step', 'cont', 'tof', 'fixed' or 'disp'");
    text_field("_pd_meas_special_details", ";  ?");
    rec(" ");
    for (string_view n :
         {"_computing_data_collection", "_computing_data_reduction", "_pd_proc_info_data_reduction",
          "_diffrn_radiation_monochromator", "_pd_instr_dist_src/mono", "_pd_instr_dist_mono/spec",
          "_pd_instr_dist_src/spec", "_pd_instr_dist_spec/anal", "_pd_instr_dist_anal/detc",
          "_pd_instr_dist_spec/detc"})
        rec(at_column(n, 35));
    rec(" ");
    rec("# 10. Specimen size and mounting information");
    rec(" ");
    rec("# The specimen dimensions in mm.");
    rec(at_column("_pd_spec_size_axial", 35) + "   # perpendicular to the equatorial plane");
    rec(at_column("_pd_spec_size_equat", 35) +
        "   # parallel to the scattering vector in transmission");
    rec(at_column("_pd_spec_size_thick", 35) +
        "   # parallel to the scattering vector in reflection");
    rec(" ");
    text_field("_pd_spec_mounting");
    rec(at_column("_pd_spec_mount_mode", 35) + "   # options are 'reflection' or 'transmission'");
    rec(at_column("_pd_spec_shape", 35) +
        "   # options are 'cylinder', 'flat_sheet' or 'irregular'");
}

// Pattern 0 has no factors of its own and takes those of pattern 1. The labels carry their own
// trailing blanks, which line up the numbers, so a changed label needs its padding changed too.
void agreement(d::Export_File &f, int p) {
    const auto &a = lkrn_agreement_factors::agreement_of(std::max(p, 1));
    auto value = [&](string_view label, float v) {
        f.line(string(label) + rt::spaced_f(12, 4, v));
    };
    f.line("#  The following profile R-factors are NOT CORRECTED for background");
    f.line("#  The sum is extended to all non-excluded points.");
    f.line("#  These are the current CIF standard");
    f.line(" ");
    value("_pd_proc_ls_prof_R_factor          ", a.All.Rp);
    value("_pd_proc_ls_prof_wR_factor         ", a.All.Rwp);
    value("_pd_proc_ls_prof_wR_expected       ", a.All.Rexp);
    f.line(" ");
    f.line("#  The following profile R-factors are CORRECTED for background");
    f.line("#  The sum is extended to all non-excluded points.");
    f.line("#  These items are not in the current CIF standard, but are defined above");
    f.line(" ");
    value("_pd_proc_ls_prof_cR_factor          ", a.All.Rp_Conv);
    value("_pd_proc_ls_prof_cwR_factor         ", a.All.Rwp_Conv);
    value("_pd_proc_ls_prof_cwR_expected       ", a.All.Rexp_Conv);
    f.line(" ");
    f.line("#  The following items are not in the CIF standard, but are defined above");
    f.line(" ");
    value("_pd_proc_ls_prof_chi2           ", a.All.Chi2);
    // Unlike the values above, this one comes from the Bragg set of factors and not from the set
    // over all points.
    value("_pd_proc_ls_prof_echi2          ", a.Bragg.Chi2);
}

void processing(d::Export_File &f) {
    auto rec = [&](string_view s) { f.line(lkrn_text::fit(s, 79)); };
    f.line("  ");
    f.line("_pd_proc_ls_background_function   ");
    f.line(";   Kestrand Background function number  ");
    rec(";");
    rec("");
    rec("_exptl_absorpt_process_details");
    f.line(";   Kestrand Absorption/surface roughness correction    ");
    rec(" No correction is applied ?.");
    rec(";");
    rec("");
    rec("_pd_proc_ls_profile_function");
    rec(";");
    rec(";");
    rec("_pd_proc_ls_peak_cutoff 0.00500");
    f.line("_pd_calc_method  \"   Rietveld Refinement\" ");
    rec("");
    f.line("#---- raw/calc data loop -----   ");
}

// Keeps the pattern number in two forms: p_ as the caller gave it, where 0 means no named pattern,
// and q_ as a zero-based index that is never below 0. Tables can therefore be read through q_ even
// for pattern 0, while tests on p_ decide whether names, points and reflection rows are written.
class Profile_Writer {
public:
    Profile_Writer(string_view file, int p)
        : f_(string(file)), file_(lkrn_text::trim(file)), p_(p), q_(ix(std::max(p, 1))) {}
    bool run();

private:
    d::Export_File f_;
    string file_;
    int p_;
    size_t q_;
    // Both limits belong to the region: with a region from 20 to 22, x = 22 is left out as well.
    // The region count is clamped to the table size, so a count out of range cannot index past the
    // limits.
    bool excluded(float x) const {
        const int nex = std::clamp(t::Nex[q_], 0, t::Max_Excluded_Regions);
        for (int j = 0; j < nex; ++j)
            if (x >= t::Excluded_Low[q_][static_cast<size_t>(j)] &&
                x <= t::Excluded_High[q_][static_cast<size_t>(j)])
                return true;
        return false;
    }
    void points();
    void reflections();
};

// Names are indexed with q_ + 1, since element 0 of Run_File_Names is the run code and the
// patterns start at 1. For pattern 0 the name stays empty, which selects the unnamed block heading
// below.
bool Profile_Writer::run() {
    string D =
        p_ >= 1 ? string(lkrn_text::trim(lkrn_run_globals::Run_File_Names[q_ + 1])) : string();
    // Two patterns from data files of one name get files of their own (PBSO4_prof.cif and
    // PBSO4_2_prof.cif): each block takes its file's name, so that the blocks and their
    // _pd_block_id stay apart when the files are joined into one CIF, as journals ask.
    constexpr string_view suffix = "_prof.cif";
    // The length test is strict so that only a name with something between stem and suffix changes
    // D. For D = "PBSO4", "PBSO4_prof.cif" has 14 characters, not more than 9 + 5, and D stays;
    // "PBSO4_2_prof.cif" has 16 and D becomes "PBSO4_2".
    if (!D.empty() && file_.size() > suffix.size() + D.size() && file_.ends_with(suffix) &&
        file_.starts_with(D))
        D = file_.substr(0, file_.size() - suffix.size());
    const bool named = p_ >= 1 && !D.empty();
    const string ruler = "#" + string(46, '=');
    f_.line(" ");
    f_.line(ruler);
    f_.line("# Powder diffraction pattern number " + rt::write_fmt("(i3)", {p_}));
    f_.line(ruler);
    f_.line(" ");
    f_.line(named ? "data_" + d::block_name(D, "profile") : string("data_profile"));
    f_.line(" ");
    f_.line(named ? "_pd_block_id    " + d::block_name(D, "profile")
                  : string("_pd_block_id      ?"));
    instrument(f_);
    f_.line("     ");
    // A job code outside these cases writes no probe record at all, rather than a wrong one.
    switch (t::Job[q_]) {
    case 0:
    case 2:
        f_.line("_diffrn_radiation_probe                x-rays ");
        break;
    case 1:
    case 3:
        f_.line("_diffrn_radiation_probe                neutrons ");
        break;
    case 4:
    case -4:
        f_.line("_diffrn_radiation_probe                electrons ");
        break;
    default:
        break;
    }
    // Six decimals, as the control file: four move the d-spacings a reader forms from a
    // synchrotron wavelength (0.413909 written 0.4139) by 2e-5 of themselves.
    if (t::Uni[q_] == 0)
        f_.line("_diffrn_radiation_wavelength        " +
                rt::write_fmt("(f10.6)", {t::Lambda[q_][0]}));
    f_.line("     ");
    agreement(f_, p_);
    processing(f_);
    if (t::Uni[q_] == 0) {
        const float zero = t::Pattern_Globals.value(static_cast<int>(q_ + 1), Pattern_Slot::Zero);
        auto range = [&](string_view label, float v) {
            f_.line(string(label) + rt::write_fmt("(f14.6)", {v}));
        };
        range("_pd_meas_2theta_range_min ", t::Thmin[q_]);
        range("_pd_meas_2theta_range_max ", t::Thmax[q_]);
        range("_pd_meas_2theta_range_inc ", t::Step[q_]);
        // The processed limits are the measured ones less the zero shift: a start of 10 with a
        // zero of 0.05 gives 9.95. The increment is a difference of two positions, so the shift
        // cancels and it is written unchanged.
        range("_pd_proc_2theta_range_min ", t::Thmin[q_] - zero);
        range("_pd_proc_2theta_range_max ", t::Thmax[q_] - zero);
        range("_pd_proc_2theta_range_inc ", t::Step[q_]);
    }
    points();
    reflections();
    f_.line(" ");
    f_.line(lkrn_text::fit(
        "# The following lines are used to test the character set of files sent by", 78));
    f_.line(lkrn_text::fit("# network email or other means. They are not part of the CIF data set.",
                           78));
    f_.line(lkrn_text::fit("# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 78));
    f_.line("# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
    // No line call above is checked on its own; the one answer for the whole file comes from
    // close, so it must stay the last step.
    return f_.close();
}

// The headings must name the columns in the order the rows fill them: number, position, observed,
// calculated, background. A unit code other than 0, 1 or 2 gets neither a position heading nor a
// position value, so heading and rows still agree.
void Profile_Writer::points() {
    const int uni = t::Uni[q_];
    f_.line(" ");
    f_.line("loop_");
    f_.line("_pd_proc_point_id");
    if (uni == 0)
        f_.line("_pd_proc_2theta_corrected   ");
    else if (uni == 1)
        f_.line("_pd_proc_d_spacing ");
    else if (uni == 2)
        f_.line("_pd_proc_energy_incident  ");
    f_.line("_pd_proc_intensity_total");
    f_.line("_pd_calc_intensity_total");
    f_.line("_pd_proc_intensity_bkg_calc");
    f_.line(" ");
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    const int p = static_cast<int>(q_ + 1);
    const float zero = t::Pattern_Globals.value(p, Pattern_Slot::Zero);
    const float zero_i = lkrn_resolution_tables::Irf_Parameters[q_].Zero_i;
    const float dtt1 = t::Dtt1_Effective[q_];
    // The refinement puts a peak of d at zero + dtt1 d + dtt2 d^2 (the crossover function of
    // profile 10 has no quadratic term): a point's d is that relation's root, so that the
    // points' peaks stand at the d of their reflections.
    const double dtt2 = t::Npr[q_] == 10 ? 0.0 : t::Dtt2_Effective[q_];
    // Solves dtt2 d^2 + dtt1 d = u for d. The root is written with the square root in the
    // denominator, which avoids dividing by dtt2 and subtracting two nearly equal numbers when
    // dtt2 is small. With dtt1 = 4, dtt2 = 1 and u = 12, disc is 64 and d = 24 / (4 + 8) = 2;
    // indeed 4*2 + 1*4 = 12.
    auto d_spacing = [&](float x) {
        const double u = static_cast<double>(x) - zero - zero_i;
        const double disc = static_cast<double>(dtt1) * dtt1 + 4.0 * dtt2 * u;
        // Without a quadratic term, or where no real root exists, the linear relation alone gives
        // d; a negative disc would otherwise make the square root NaN.
        if (dtt2 == 0.0 || disc < 0.0)
            return static_cast<float>(u / dtt1);
        return static_cast<float>(2.0 * u / (dtt1 + std::sqrt(disc)));
    };
    int npts = lkrn_run_dimensions::Run_Dimensions.NPTS[q_];
    const bool have = pa.TXV.allocated() && pa.YC.allocated() && pa.Y.allocated() &&
                      pa.VAR.allocated() && pa.BK.allocated();
    if (!have || p_ < 1)
        npts = 0;
    // The extent is read only when the arrays exist, and it caps the stored point count so that
    // the loop stays inside the array.
    npts = std::min(npts, have ? static_cast<int>(pa.TXV.extent(0)) : 0);
    int written = 0;
    string row;
    for (int i = 1; i <= npts; ++i) {
        const size_t r = ix(i);
        const float x = pa.TXV(r, q_);
        // An excluded point is skipped but keeps its number: if point 3 of 5 is excluded, the rows
        // are numbered 1, 2, 4, 5 and the final count is 4.
        if (excluded(x))
            continue;
        row.assign(132, ' ');
        // Columns are 1-based, and text running past column 132 is cut. A later call overwrites an
        // earlier one where they overlap, so the fields need starting columns that leave room for
        // the width before them.
        auto put = [&](size_t column, const string &s) {
            for (size_t c = 0; c < s.size() && column - 1 + c < row.size(); ++c)
                row[column - 1 + c] = s[c];
        };
        put(1, rt::write_fmt("(i6)", {i}));
        // The zero shift is taken off here for angles and energies, but d_spacing receives the raw
        // x because it subtracts the zero itself; passing x - zero would remove it twice.
        if (uni == 0)
            put(10, rt::write_fmt("(f8.4)", {x - zero}));
        else if (uni == 1)
            put(10, rt::write_fmt("(f8.4)", {d_spacing(x)}));
        else if (uni == 2)
            put(8, rt::write_fmt("(f12.4)", {(x - zero) * 1000.0f}));
        // VAR is the variance of the observed intensity, so its square root is passed as the
        // standard deviation: 400 gives 20. The floor at 0 keeps a negative variance from
        // producing NaN.
        const float var = pa.VAR(r, q_);
        put(21, d::value_text(pa.Y(r, q_), std::sqrt(std::max(var, 0.0f))) + " " +
                    rt::write_fmt("(2f18.4)", {pa.YC(r, q_), pa.BK(r, q_)}));
        f_.line(row);
        ++written;
    }
    // Written after the rows because the number kept is known only then; the new data name also
    // ends the loop for a CIF reader.
    f_.line("_pd_proc_number_of_points" + rt::write_fmt("(i7)", {written}));
}

// The ten headings match the ten values of each row built below; adding or moving one means
// changing both places.
void Profile_Writer::reflections() {
    f_.line(" ");
    for (string_view s :
         {"loop_", "      _refln_index_h", "      _refln_index_k", "      _refln_index_l",
          "      _refln_mult", "      _pd_refln_phase_id", "      _refln_observed_status",
          "      _refln_F_squared_meas", "      _refln_F_squared_calc", "      _refln_phase_calc",
          "      _refln_d_spacing"})
        f_.line(lkrn_text::fit(s, 31));
    if (p_ < 1)
        return;
    const int p = static_cast<int>(q_ + 1);
    // The reflections of a pattern's phases share one list, so its length is the sum over the
    // phases; a negative count adds nothing. Each row's phase is recovered from its packed index.
    int n = 0;
    for (int ph = 1; ph <= t::Max_Phases; ++ph)
        n += std::max(lkrn_reflection_tables::phase_in_pattern(ph, p).NREF_PH, 0);
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    // These tests must come before the extent and the rows are read; with one array missing, the
    // loop keeps its headings and gets no rows.
    if (!ra.IREFS.allocated() || !ra.REFS.allocated() || !ra.MLT.allocated() ||
        !ra.FOBS.allocated() || !ra.FF.allocated() || !ra.PHASEN.allocated() ||
        !ra.IHKL.allocated())
        return;
    n = std::min(n, static_cast<int>(ra.IREFS.extent(0)));
    const float zero = t::Pattern_Globals.value(p, Pattern_Slot::Zero);
    // The limits are shifted like the processed range records, and both ends are kept: with a
    // start of 10 and a zero of 0.05, a reflection at 9.96 is listed.
    const float lo = t::Thmin[q_] - zero, hi = t::Thmax[q_] - zero;
    for (int r1 = 1; r1 <= n; ++r1) {
        const size_t r = ix(r1);
        const float pos = ra.REFS(r, 1, q_);
        if (excluded(pos) || pos < lo || pos > hi)
            continue;
        const auto u = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(r, q_));
        // Readers take the row's values by blanks: each keeps a blank before it, however wide.
        string row;
        const int kv = ra.IHKL(r, q_);
        const int ph = u.phase;
        // For a phase with propagation vectors, the indices written are those of the satellite:
        // the integer h, k, l plus the components of vector kv. With h = 1 and a component of 0.5
        // the row shows 1.50, hence the two decimals. The range tests on ph and kv come first
        // because both index tables; a row failing them gets plain integers.
        if (ph >= 1 && ph <= t::Max_Phases && t::Phase_Header[ix(ph)].Nvk != 0 && kv >= 1 &&
            kv <= t::Max_Kvectors) {
            auto &k = t::Kvec_Param_Table;
            row = rt::spaced_f(7, 2, static_cast<float>(u.h) + k.value(ph, kv, 1)) +
                  rt::spaced_f(7, 2, static_cast<float>(u.k) + k.value(ph, kv, 2)) +
                  rt::spaced_f(7, 2, static_cast<float>(u.l) + k.value(ph, kv, 3));
        } else {
            row = rt::spaced_i(4, u.h) + rt::spaced_i(4, u.k) + rt::spaced_i(4, u.l);
        }
        // The profile pass keeps the reflection's d-spacing in its fourth column.
        const float dsp = ra.REFS(r, 3, q_);
        // Each row is given the status "o". PHASEN is held in radians and written in degrees
        // through the factor 180/pi, so 1.5708 appears as 90.00.
        row += rt::spaced_i(3, ra.MLT(r, q_)) + rt::spaced_i(3, ph) + "  o  " +
               rt::spaced_f(14, 4, ra.FOBS(r, q_)) + rt::spaced_f(14, 4, ra.FF(r, q_)) +
               rt::spaced_f(8, 2, ra.PHASEN(r, q_) * 57.29578f) + rt::spaced_f(10, 5, dsp);
        f_.line(row);
    }
}

} // namespace

// The writer lives for one call and holds its own copies of the file name, so nothing carries over
// from one pattern to the next.
bool Write_Profile_Cif(std::string_view file, int pattern) {
    Profile_Writer w(file, pattern);
    return w.run();
}

} // namespace lkrn_profile_cif
