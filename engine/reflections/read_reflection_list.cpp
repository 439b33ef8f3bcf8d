/*
 * Reads the reflection list of one phase in one pattern from a file and turns it into rows of the
 * reflection arrays. Each record is checked, given its propagation vector, placed on the pattern's
 * axis once per wavelength, and stored with widths, intensity factor and starting F2 if it lies in
 * the accepted window. List_Pass carries the settings and the running row count through these
 * steps. Phases must be read in order, because the first row follows from the counts of the
 * earlier ones. The sort comes last, after the phase's own count is set.
 */
#include "engine/reflections/read_reflection_list.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/sort_reflections.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/hkl_peak_shift.h"
#include "engine/profiles/lorentz_follow.h"
#include "engine/profiles/lorentz_intensity_factor.h"
#include "engine/profiles/preferred_orientation.h"
#include "engine/profiles/shapes/peak_functions.h"
#include "engine/profiles/shapes/tof_profiles.h"
#include "engine/profiles/size_broadening.h"
#include "engine/profiles/strain_broadening.h"
#include "engine/reflections/generate_reflections_detail.h"
#include "engine/reflections/resolution.h"
#include "library/crystal/reflections_utilities.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/vec3.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_read_reflection_list {

namespace {

namespace t = lkrn_engine_tables;
namespace refl = lkrn_reflection_tables;
using lkrn_vec3::Vec3;
constexpr int Listing = 7;
constexpr int Unit = 15;
constexpr float Pi = 3.14159265f;
constexpr float Deg = Pi / 180.0f;
using lkrn_model_slots::Pattern_Slot;
using lkrn_model_slots::Phase_Slot;

void listing(std::string_view fmt, const lkrn_runtime::OutList &items) {
    lkrn_runtime::write_unit(Listing, fmt, items);
}

// Closes the list first, because the exception leaves Read_Reflection_List before its own close is
// reached.
[[noreturn]] void stop(std::string_view text) {
    lkrn_runtime::close_unit(Unit);
    lkrn_front_end::Stop_Warning(text, 1);
    throw lkrn_runtime::Program_Stop(std::string(text), 1); // the role never returns
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int nint(float x) {
    return static_cast<int>(x < 0.0f ? x - 0.5f : x + 0.5f);
}

// Lines of the file with their numbers, for the messages.
struct Reader {
    std::string name;
    int line_number = 0;
    // Any non-zero status counts as the end of the list, and line_number moves on only for a line
    // that was read.
    bool next(std::string &line) {
        if (lkrn_runtime::read_record(Unit, line) != 0)
            return false;
        ++line_number;
        return true;
    }
    [[noreturn]] void fail(std::string_view what) const {
        stop(" => " + std::string(what) + " in the reflection file " + name + " at line " +
             lkrn_runtime::int_text(line_number));
    }
    void need(std::string &line, std::string_view what) {
        if (!next(line)) {
            ++line_number;
            fail(what);
        }
    }
};

// Acceptance limits of the data kind: the largest accepted sin(theta)/lambda,
// the window of observed positions and the base of the reflection density.
struct Limits {
    // xlo and xhi are in the units of the pattern's axis. D stays 0 for the Q and 1/d kinds, whose
    // starting intensities use no density.
    float smax = 0, xlo = 0, xhi = 0, D = 0;
};

// Chooses the limits by data kind, reaching somewhat past the pattern for angles and times of
// flight so that peaks centred just outside, with tails inside, are kept. step feeds the density D
// only.
Limits acceptance(int pattern, int phase, float step) {
    const float dlim = refl::phase_in_pattern(phase, pattern).Dmin_User;
    const float V = refl::phase_symmetry(phase).Cell.CellVol;
    const float dtt1 = t::Dtt1_Effective(pattern);
    const float l1 = t::Lambda(pattern)[0], l2 = t::Lambda(pattern)[1];
    Limits L;
    switch (t::Uni(pattern)) {
    case 0: {
        const auto &uvw = refl::Pattern_Working(pattern).UVW[0];
        // Pi / 360 turns a two-theta in degrees into theta in radians. hm2 is the squared peak
        // width at the end of the pattern, from the U, V, W polynomial in tan(theta).
        const float thm = t::Thmax(pattern) * Pi / 360.0f, tm = std::tan(thm);
        const float hm2 = std::fabs((uvw[0] * tm + uvw[1]) * tm + uvw[2]);
        const int jbt = std::abs(t::Phase_Header(phase).Jbt);
        // The margin is the peak width times Wdt, at most 10 degrees of two-theta. With Thmax 120,
        // width 0.3 and Wdt 10 it is 3 degrees, so xhi becomes 123. Jbt 2 and -2 get no margin.
        const float e =
            jbt == 2 ? 0.0f : std::min(std::sqrt(hm2) * t::Wdt(pattern), 10.0f) * Pi / 360.0f;
        // The cap is 89.5 degrees of theta, which keeps the window below two-theta 180.
        const float thl = std::min(thm + e, 1.5620697f);
        L.smax = std::sin(thl) / l1;
        L.xhi = thl * 360.0f / Pi;
        L.xlo = t::Thmin(pattern);
        if (dlim > 0.001f)
            L.smax = std::min(L.smax, 0.5f / dlim);
        // smax was found with the first wavelength. A shorter second one reaches larger
        // sin(theta)/lambda at the same angle, so the limit grows by l1/l2.
        if (l2 > 0.0f && l2 < l1)
            L.smax *= l1 / l2;
        L.D = 0.8772982f * V * step / (l1 * l1 * l1);
        break;
    }
    case 1: {
        // Times become d through Dtt1, and a margin that grows with d is taken off. For Thmin 5000
        // and Dtt1 10000, d = 0.5 loses 0.08, giving dlow 0.42, smax about 1.19 and xlo 4200.
        const float dt = t::Thmin(pattern) / dtt1;
        float dlow = dt - (dt < 0.5f ? 0.05f : dt < 0.6f ? 0.08f : dt < 0.7f ? 0.1f : 0.15f);
        dlow = std::max(dlow, 0.1f);
        if (dlim > 0.001f)
            dlow = std::max(dlow, dlim);
        L.smax = 0.5f / dlow;
        L.xlo = dtt1 * dlow;
        L.xhi = t::Thmax(pattern);
        L.D = 4.0f * Pi * V * step / dtt1;
        break;
    }
    case 2:
        // Energy is Dtt1/d, that is Dtt1 times 2s, so the largest energy sets the largest s.
        L.smax = 0.5f * t::Thmax(pattern) / dtt1;
        L.xlo = t::Thmin(pattern);
        L.xhi = t::Thmax(pattern);
        L.D = 4.0f * Pi * V * step / dtt1;
        break;
    case 3:
    case 4:
        // Q is 4 pi s and 1/d is 2s; these are the inverses of the positions formed in
        // place_entry.
        L.smax = t::Uni(pattern) == 3 ? t::Thmax(pattern) / (4.0f * Pi) : 0.5f * t::Thmax(pattern);
        L.xlo = t::Thmin(pattern);
        L.xhi = t::Thmax(pattern);
        break;
    // An unknown kind keeps smax at 0, and read_entries then passes over every reflection with s
    // above 0.
    default:
        break;
    }
    return L;
}

// Does more than report: with a user limit on d it also narrows the window in L, so it must run
// before the entries are read.
void report_limits(int pattern, int phase, Limits &L) {
    const float dlim = refl::phase_in_pattern(phase, pattern).Dmin_User;
    const float dtt1 = t::Dtt1_Effective(pattern);
    if (dlim > 0.001f) {
        listing("(a,f14.6,a)",
                {" => Reading of reflections limited by user to d > ", dlim, " Angtroms"});
        switch (t::Uni(pattern)) {
        case 0: {
            // The sine of theta at the limiting d. For wavelength 1.54 and d = 1 it is 0.77, a
            // two-theta of about 100.7 degrees. From 1 upwards the limit is out of reach and xhi
            // stays as it is.
            const float a = 0.5f * t::Lambda(pattern)[0] / dlim;
            if (a < 1.0f)
                L.xhi = std::min(L.xhi, 2.0f * std::asin(a) / Deg);
            listing("(a,f14.6,a)",
                    {"                                2Theta(max) = ", L.xhi, " degrees "});
            break;
        }
        // Short d means short time, so the user limit raises the lower end here, while for
        // energies it lowers the upper end.
        case 1:
            L.xlo = std::max(L.xlo, dlim * dtt1);
            listing("(a,f14.6,a)",
                    {"                                T.O.F.(min) = ", L.xlo, " micro-seconds "});
            break;
        case 2:
            L.xhi = std::min(L.xhi, dtt1 / dlim);
            listing("(a,f14.6,a)",
                    {"                                Energy(max) = ", L.xhi, " KeV "});
            break;
        default:
            break;
        }
    }
    lkrn_runtime::write_record(Listing, "");
    listing("(a,a,a)", {" => Given Laue symmetry ",
                        lkrn_text::fit(refl::phase_symmetry(phase).SpG.Laue_Class, 5),
                        " Indices are read from file"});
}

// A file name given for the phase and pattern takes precedence; without one the run's own file is
// opened on the same unit. rd.name is filled in both cases because later error messages quote it.
void open_file(int pattern, int phase, Reader &rd) {
    const std::string name(lkrn_text::trim(refl::Refl_File_Name(phase, pattern)));
    if (!name.empty()) {
        lkrn_runtime::Open_Options o;
        o.status = lkrn_runtime::Status::Old;
        o.action = lkrn_runtime::Action::Read;
        if (lkrn_runtime::open_unit(Unit, name, o) != 0)
            stop(" => Error opening the file " + name);
        listing("(a,a)", {" => Reflections file name: ", name});
        rd.name = name;
        return;
    }
    lkrn_front_end::Open_Run_Files(6, pattern, phase);
    if (lkrn_run_globals::Open_Error_Flag)
        stop(lkrn_run_globals::Open_Error_Message);
    // The run opened this file under a name of its own, so the unit is asked for it.
    rd.name = lkrn_runtime::unit_file(Unit).value_or("");
}

// Header, propagation vectors and the lines skipped before the records.
void read_head(int phase, int irf, Reader &rd) {
    // The order is title, header, then for a phase with vectors their number and one line per
    // vector. Lists that need it have an extra line before the vectors and another before the
    // records.
    auto &hdr = t::Phase_Header(phase);
    const int jbt = std::abs(hdr.Jbt);
    // irf comes in as an absolute value, so lists of kind -1 have the extra lines too.
    const bool skip = irf == 1 && (jbt == 1 || jbt == 10);
    std::string line;
    rd.need(line, "Missing title");
    rd.need(line, "Missing header");
    // One line starting with an exclamation mark may stand before the real header; a second one
    // would be taken as the header.
    if (!line.empty() && line[0] == '!')
        rd.need(line, "Missing header");
    const std::string header = lkrn_text::fit(line, 132);
    // A readable number after the marker replaces the phase's ATZ; an unreadable one leaves it as
    // it was.
    const std::size_t at = header.find("ATZ:");
    if (at != std::string::npos) {
        float atz = 0.0f;
        if (lkrn_runtime::read_list(std::string_view(header).substr(at + 4), {atz}) == 0)
            hdr.ATZ = atz;
    }
    if (hdr.Nvk > 0) {
        int count = 0;
        rd.need(line, "Missing number of propagation vectors");
        // Fixed columns: the number is taken from columns 32 to 34, whatever text stands before
        // it.
        if (lkrn_runtime::read_fmt(line, "(31x,i3)", {count}) != 0)
            rd.fail("Unreadable number of propagation vectors");
        // Records refer to vectors by number, so a different number of vectors would make those
        // references meaningless. Different components only draw a warning, and the phase's own
        // vectors remain in use.
        if (count != hdr.Nvk) {
            lkrn_front_end::Write_Message(" => Header: " + header);
            stop(" Wrong number of k-vectors!! ");
        }
        if (skip)
            rd.need(line, "Missing line");
        for (int j = 1; j <= hdr.Nvk; ++j) {
            int label = 0;
            float x = 0, y = 0, z = 0;
            rd.need(line, "Missing propagation vector");
            if (lkrn_runtime::read_list(line, {label, x, y, z}) != 0)
                rd.fail("Unreadable propagation vector");
            const float kx = t::Kvec_Param_Table.value(phase, j, 1);
            const float ky = t::Kvec_Param_Table.value(phase, j, 2);
            const float kz = t::Kvec_Param_Table.value(phase, j, 3);
            // Written as a negated test so that a value that is not a number also draws the
            // warning.
            if (!(std::fabs(x - kx) < 1e-4f && std::fabs(y - ky) < 1e-4f &&
                  std::fabs(z - kz) < 1e-4f))
                lkrn_front_end::Write_Message_Value(
                    " Warning! difference between read and supplied K-vectors:", label, 0.0f, 1);
        }
    }
    if (skip)
        rd.need(line, "Missing line");
}

// One record: h k l [m] Mult, then X (Sol 1), F or A B by the list kind.
struct Record {
    int h = 0, k = 0, l = 0, m = 0, mult = 0;
    float a = 0, b = 0;
};

// False at the end of the file; blank lines are passed over.
bool read_record(Reader &rd, int irf, bool with_m, bool with_x, Record &r) {
    std::string line;
    do {
        if (!rd.next(line))
            return false;
    } while (lkrn_text::len_trim(line) == 0);
    r = Record{};
    int n_int = with_m ? 5 : 4;
    // Irf 3 reads two values, Irf 2 or a list with X reads one, and other lists none; the unread
    // ones stay 0.
    int n_real = irf == 3 ? 2 : (irf == 2 || with_x) ? 1 : 0;
    int ints[5] = {0, 0, 0, 0, 0};
    lkrn_runtime::In items[7] = {ints[0], ints[1], ints[2], ints[3], ints[4], r.a, r.b};
    std::span<const lkrn_runtime::In> all(items, 7);
    int st;
    if (n_int == 5)
        st = lkrn_runtime::read_list(line, all.first(static_cast<std::size_t>(5 + n_real)));
    else {
        // Without propagation vectors the record has no m, so the fourth integer goes straight to
        // the multiplicity. The line "1 1 0 12" gives h, k, l = 1, 1, 0, m = 0 and mult = 12.
        lkrn_runtime::In four[6] = {ints[0], ints[1], ints[2], ints[4], r.a, r.b};
        st = lkrn_runtime::read_list(
            line, std::span<const lkrn_runtime::In>(four, static_cast<std::size_t>(4 + n_real)));
    }
    if (st != 0)
        rd.fail("Unreadable reflection record");
    r.h = ints[0];
    r.k = ints[1];
    r.l = ints[2];
    r.m = ints[3];
    r.mult = ints[4];
    // The packed code written by store_entry keeps each index in a signed byte. m is checked
    // later, in real_indices, against the number of vectors.
    for (int v : {r.h, r.k, r.l})
        if (v < -128 || v > 127)
            rd.fail("Index outside -128..127");
    return true;
}

// Time-of-flight widths and exponential coefficients of entry row, as the
// cycle's reflection routine forms them (instrument plus phase terms, strain
// mixing, the layer term Dtt1 d^2 P0).
void tof_widths(int pattern, int phase, std::size_t row, float d, float ne, float DST, float SZ,
                float P0) {
    // row counts from 0. The values in GGI, CCI, ALFI and BETI of the row are added in, so they
    // must be set or cleared beforehand.
    const std::size_t q = static_cast<std::size_t>(pattern - 1);
    auto &r = lkrn_work_arrays::Reflection_Arrays;
    const auto &ip = lkrn_resolution_tables::Irf_Parameters[q];
    auto slot = [&](int sl) { return t::Phase_Param_Table.value(phase, sl, pattern); };
    const int code = refl::phase_in_pattern(phase, pattern).Npr;
    const float d2 = d * d, d4 = d2 * d2;
    const float sg2 = ip.Sig2_i + slot(Phase_Slot::Sig2), sg1 = ip.Sig1_i + slot(Phase_Slot::Sig1),
                sg0 = ip.Sig0_i + slot(Phase_Slot::Sig0);
    const float g2 = ip.Gamma2_i + slot(Phase_Slot::Gam2),
                g1 = ip.Gamma1_i + slot(Phase_Slot::Gam1),
                g0 = ip.Gamma0_i + slot(Phase_Slot::Gam0);
    const float zeta = slot(Phase_Slot::LorStr), z1 = slot(Phase_Slot::Z1),
                lstr = slot(Phase_Slot::LStr);
    const float tL = t::Dtt1_Effective[q] * d2 * P0;
    // The factor 2.35482 turns a standard deviation into a full width at half maximum, and
    // 5.5451775 is its square, which turns the squared layer width back into a variance.
    const float hss = 2.35482f * std::sqrt(std::fabs(DST));
    // The Gaussian variance, a polynomial in d squared. zeta divides the strain: at 0 all of it
    // goes here, at 1 all of it goes to the Lorentzian width below.
    const float sig2 = r.GGI(row, q) + sg0 + tL * tL / 5.5451775f +
                       (sg1 + (sg2 + z1) * d2 + (1.0f - zeta) * (1.0f - zeta) * DST) * d2;
    const float gam = g0 + (SZ + g2) * d2 + (g1 + lstr + zeta * hss) * d + r.CCI(row, q);
    // Negative results, which refined coefficients can produce, are replaced by a tiny positive
    // value so that the square root below stays defined.
    r.HALFG(row, q) = sig2 < 0.0f ? 1.0e-10f : sig2;
    r.HALFL(row, q) = gam < 0.0f ? 1.0e-10f : gam;
    const float HG = 2.35482f * std::sqrt(r.HALFG(row, q));
    float H = HG, eta = 0.0f;
    // With a negligible Lorentzian part the peak stays purely Gaussian: H is the Gaussian width
    // and eta is 0.
    if (r.HALFL(row, q) > 0.001f)
        lkrn_peak_functions::Tch_Fwhm_Eta(HG, r.HALFL(row, q), H, eta);
    // GAM takes the mixing parameter here, and REFS 0 the total width, which starting_intensity
    // uses later.
    r.GAM(row, q) = eta;
    r.REFS(row, 0, q) = H;
    float alpha = 0.0f, beta = 0.0f;
    // Coefficients are formed for profiles 9, 10 and 13; any other code stores 0 for both.
    if (code >= 8) {
        const float a0 = ip.Alpha0_i + slot(Phase_Slot::Alpha0),
                    a1 = ip.Alpha1_i + slot(Phase_Slot::Alpha1);
        const float b0 = ip.Beta0_i + slot(Phase_Slot::Beta0),
                    b1 = ip.Beta1_i + slot(Phase_Slot::Beta1);
        if (code == 9) {
            alpha = a0 + a1 / d + r.ALFI(row, q);
            beta = b0 + b1 / d4 + r.BETI(row, q);
        } else if (code == 10) {
            const float a0t = ip.Alpha0t_i + slot(Phase_Slot::Alph0t),
                        b0t = ip.Beta0t_i + slot(Phase_Slot::Beta0t);
            const float a1t = ip.Alpha1t_i + slot(Phase_Slot::Alph1t),
                        b1t = ip.Beta1t_i + slot(Phase_Slot::Beta1t);
            // ne weighs the two regimes: at 1 alpha is 1/(a0 + a1 d), at 0 it is 1/(a0t - a1t/d).
            alpha = 1.0f / (ne * (a0 + a1 * d) + (1.0f - ne) * (a0t - a1t / d));
            beta = 1.0f / (ne * (b0 + b1 * d) + (1.0f - ne) * (b0t - b1t / d));
        } else if (code == 13) {
            alpha =
                1.0f / (a0 + a1 * t::Pattern_Globals.value(pattern, Pattern_Slot::TOF_2Theta) * d) +
                r.ALFI(row, q);
            beta = 1.0f / b0 + r.BETI(row, q);
        }
    }
    r.REFS(row, 4, q) = alpha;
    r.REFS(row, 5, q) = beta;
}

// What one reading works on: the pattern, the phase, their run-wide values
// and the running row count n.
struct List_Pass {
    // n is the number of rows used so far in the pattern, and so also the 0-based row of the next
    // entry. offset is its value at the start of this phase.
    int pattern = 0, phase = 0;
    std::size_t q = 0;
    int uni = 0, npr = 0, irf = 0, jbt = 0, nvk = 0, npts = 0, maxr = 0;
    int nl = 1; // wavelengths kept
    bool with_x = false, res = false, two_regime = false;
    float zero = 0, Z0 = 0, scale = 0, step = 0;
    int n = 0, offset = 0, spec_offset = 0;
    int layer_axis = 0, layer_order = 1;
    Limits L;
    lkrn_vec3::Mat3 Qf{};
    refl::Phase_Symmetry_Type *sym = nullptr;
    refl::Phase_Pattern_Type *pp = nullptr;
    const lkrn_resolution_tables::Irf_Parameters_Type *irfp = nullptr;
};

// Sets everything except L, which needs the step found here. The starting row adds up NREF_PH of
// the earlier phases, so these must already be final.
void begin_list(List_Pass &lp, int pattern, int phase) {
    lp.pattern = pattern;
    lp.phase = phase;
    lp.q = static_cast<std::size_t>(pattern - 1);
    const std::size_t q = lp.q;
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    lp.sym = &refl::phase_symmetry(phase);
    lp.pp = &refl::phase_in_pattern(phase, pattern);
    const auto &hdr = t::Phase_Header[static_cast<std::size_t>(phase - 1)];
    lp.uni = t::Uni[q];
    lp.npr = lp.pp->Npr;
    lp.irf = std::abs(lp.pp->Irf); // the negative kinds share the layouts
    lp.jbt = hdr.Jbt;
    lp.nvk = hdr.Nvk;
    lp.npts = lkrn_run_dimensions::Run_Dimensions.NPTS[q];
    lp.maxr = lkrn_run_dimensions::Run_Dimensions.MaxREFLX;
    lp.with_x = lp.irf == 1 && hdr.Sol == 1;

    // Profiles 7 and 11 need an angle, a time or an energy for their widths.
    if ((lp.uni == 3 || lp.uni == 4) && (lp.npr == 7 || lp.npr == 11))
        stop(" => Profile function " + lkrn_runtime::int_text(lp.npr) + " of phase " +
             lkrn_runtime::int_text(phase) + " cannot be used with Q or 1/d patterns");

    float step = t::Step[q];
    // The mean spacing of the measured points replaces the nominal step when there are at least
    // two points.
    if (lp.npts >= 2)
        step = (pa.TXV(static_cast<std::size_t>(lp.npts - 1), q) - pa.TXV(0, q)) /
               static_cast<float>(lp.npts - 1);
    const float l1 = t::Lambda[q][0], l2 = t::Lambda[q][1];
    // A second wavelength that is zero or equal to the first adds nothing, so one entry per
    // reflection is enough.
    lp.nl = (std::fabs(l2) < 0.001f || std::fabs(l2 - l1) < 1e-6f) ? 1 : 2;
    lp.res = t::Res[q] != 0;
    lp.irfp = &lkrn_resolution_tables::Irf_Parameters[q];
    lp.zero = t::Pattern_Globals.value(pattern, Pattern_Slot::Zero);
    lp.Z0 = lp.zero + lp.irfp->Zero_i;
    lp.offset = 0;
    lp.spec_offset = 0;
    for (int ph = 1; ph < phase; ++ph) {
        lp.offset += refl::phase_in_pattern(ph, pattern).NREF_PH;
        // Each special reflection owns five parameter slots; those of earlier phases come first.
        lp.spec_offset +=
            5 * static_cast<int>(refl::phase_in_pattern(ph, pattern).Special_Reflections.size());
    }
    lp.n = lp.offset;
    lp.layer_axis = lp.sym->Layer_Axis;
    // At least 1, because layer_weight takes a remainder by it.
    lp.layer_order = std::max(lp.sym->Layer_Order, 1);
    lp.Qf = lkrn_generate_reflections::detail::reciprocal_form(lp.sym->Cell.GR);
    // The pattern's Npr decides this, whereas the formulas in tof_widths follow the Npr of the
    // phase in the pattern.
    lp.two_regime = lp.uni == 1 && t::Npr[q] == 10;
    lp.scale = t::Phase_Param_Table.value(phase, Phase_Slot::Scale, pattern);
    lp.step = step;
}

// A list that gives X per reflection keeps it beside the rows.
void prepare_shift_coefficients(const List_Pass &lp) {
    auto &r = lkrn_work_arrays::Reflection_Arrays;
    auto &coef = lkrn_work_arrays::HKL_SHIFT_COEF;
    // An array that already matches the shape of IREFS is kept, with the values that earlier
    // phases stored in it.
    if (lp.with_x && !(coef.allocated() && coef.extent(0) == r.IREFS.extent(0) &&
                       coef.extent(1) == r.IREFS.extent(1))) {
        coef.release();
        if (!coef.allocate({r.IREFS.extent(0), r.IREFS.extent(1), 1}))
            stop(" => No memory for the shift coefficients of the reflection list");
    }
}

// The record's real indices, its propagation vector added.
Vec3 real_indices(const List_Pass &lp, const Reader &rd, const Record &rec) {
    Vec3 hr{static_cast<float>(rec.h), static_cast<float>(rec.k), static_cast<float>(rec.l)};
    if (rec.m != 0) {
        // m = 0 is a fundamental reflection; anything outside 1 to nvk would read a vector that
        // the phase does not have.
        if (rec.m < 0 || rec.m > lp.nvk)
            rd.fail("Propagation vector number outside the phase's list");
        for (int e = 0; e < 3; ++e)
            hr[static_cast<std::size_t>(e)] += t::Kvec_Param_Table.value(lp.phase, rec.m, e + 1);
    }
    return hr;
}

void check_room(const List_Pass &lp) {
    // Two rows must be free, since one record can give two entries. With maxr 1000, n = 998 still
    // passes and fills rows 998 and 999.
    if (lp.n <= lp.maxr - 2)
        return;
    listing("(a,i4,a)", {" ", lp.maxr, "  Too many reflections"});
    lkrn_front_end::Write_Message_Value(" Too many reflections", lp.maxr, 0.0f, 1);
    lkrn_front_end::Write_Message_Value(" For pattern number: ", lp.pattern, 0.0f, 1);
    stop(" Too many reflections ");
}

// An entry's place on the axis of the data kind, for one wavelength.
struct Entry_Place {
    // tpos is the calculated position and sigma the sum of its systematic shifts; Xo adds both to
    // the zero. The other fields are set by the kinds that need them and otherwise keep these
    // defaults.
    float tpos = 0, sigma = 0, d = 0, E = 0, ne = 1.0f;
    float sin2 = 0, tan2 = 0, cth = 1, sth = 0, tth = 0, theta = 0;
    float Xo = 0; // the observed position
    // Time of flight and energy: the shifts of the peak (the hkl model; for time of flight also
    // the shift list and the reflection's own), which the stored position holds as the
    // cycle's does.
    float shift = 0;
};

// False when the wavelength gives no peak or the data kind none at all.
bool place_entry(const List_Pass &lp, const Vec3 &hr, float s, int G, Entry_Place &e) {
    // Fills e for wavelength number G, which counts from 1. Nothing is stored in the arrays yet,
    // so the caller can still refuse the entry.
    const std::size_t q = lp.q;
    const int pattern = lp.pattern;
    const float x1 = 2.0f * s, x2 = x1 * x1;
    const float lam = t::Lambda[q][static_cast<std::size_t>(G - 1)];
    // n + 1 is the 1-based number of the row that the entry would take.
    auto shift = [&](float x) {
        float S = 0.0f;
        lkrn_hkl_peak_shift::Hkl_Peak_Shift(pattern, lp.n + 1, G, hr[0], hr[1], hr[2], lp.phase, x,
                                            S, x2, lp.Qf);
        return S;
    };
    e = Entry_Place{};
    e.d = 1.0f / x1;
    const float d = e.d;
    float z0 = lp.Z0;
    switch (lp.uni) {
    case 0: {
        // Bragg's law: s = 0.3 with wavelength 1.54 gives 0.2134, a two-theta of about 55 degrees.
        // From 1 upwards no angle exists; near 0 the position would fall on the direct beam.
        e.sin2 = s * s * lam * lam;
        if (e.sin2 < 1e-10f || e.sin2 >= 1.0f)
            return false;
        e.tan2 = e.sin2 / (1.0f - e.sin2);
        e.cth = std::sqrt(1.0f - e.sin2);
        e.tth = std::sqrt(e.tan2);
        e.theta = std::atan(e.tth);
        e.sth = std::sin(e.theta);
        const float tt = 2.0f * e.theta;
        // Displacement terms with sin(2 theta) and, depending on the pattern's switch, cos(2
        // theta) or cos(theta).
        e.sigma = t::Pattern_Globals.value(pattern, Pattern_Slot::SySin) * std::sin(tt) +
                  t::Pattern_Globals.value(pattern, Pattern_Slot::SyCos) *
                      (t::COS2T_SHIFT[q] ? std::cos(tt) : e.cth);
        // For angles the hkl shift goes into tpos itself and e.shift stays 0, unlike the time and
        // energy kinds.
        e.tpos = tt / Deg + shift(e.tth);
        break;
    }
    case 1:
        if (lp.two_regime) {
            // The crossover between the two regimes: where 1/d equals xc, erfcc(0) is 1 and both
            // calibrations weigh one half.
            const float xc =
                t::Pattern_Globals.value(pattern, Pattern_Slot::Xcross) + lp.irfp->xcross_i;
            const float wc =
                t::Pattern_Globals.value(pattern, Pattern_Slot::Wcross) + lp.irfp->wcross_i;
            e.ne = 0.5f * tof_profiles::erfcc((xc - 1.0f / d) * wc);
            // The resolution file's zeros too: the whole position, as the profile places it.
            e.tpos = e.ne * (lp.Z0 + t::Dtt1_Effective[q] * d) +
                     (1.0f - e.ne) *
                         (t::Pattern_Globals.value(pattern, Pattern_Slot::Ztherm) +
                          lp.irfp->Zerot_i + t::Dtt1t_Effective[q] * d - t::Dtt2t_Effective[q] / d);
            e.shift = shift(d);
            e.sigma = e.shift;
            // The zeros are already inside tpos here; leaving z0 would count the zero twice in Xo.
            z0 = 0.0f;
        } else {
            e.shift = shift(d);
            e.sigma = t::Dtt2_Effective[q] * d * d + e.shift;
            e.tpos = t::Dtt1_Effective[q] * d;
        }
        break;
    case 2:
        // Energy in terms of 1/d: the position is linear in it, the systematic shift quadratic.
        e.E = t::Dtt1_Effective[q] * x1;
        e.shift = shift(x1);
        e.sigma = t::Dtt2_Effective[q] * x2 + e.shift;
        e.tpos = e.E;
        break;
    case 3:
        e.tpos = 2.0f * Pi * x1;
        break;
    case 4:
        e.tpos = x1;
        break;
    default:
        return false;
    }
    e.Xo = z0 + e.sigma + e.tpos;
    return true;
}

// The first parameter slot of the record in the phase's special list, 0 when it is not there
// (the last entry that names it counts).
int special_code(const List_Pass &lp, const Record &rec) {
    // Returns a number counted from 1. The third entry of the list (i = 2) with spec_offset 10 and
    // base 100 gives 10 + 10 + 100 + 1 = 121, the first of its five slots. The sum of absolute
    // differences is 0 only when h, k, l and m all match.
    const auto &spec = lp.pp->Special_Reflections;
    int code = 0;
    for (std::size_t i = 0; i < spec.size(); ++i) {
        const auto &sp = spec[i];
        if (std::abs(rec.h - sp[0]) + std::abs(rec.k - sp[1]) + std::abs(rec.l - sp[2]) +
                std::abs(rec.m - sp[3]) ==
            0)
            code = 5 * static_cast<int>(i) + lp.spec_offset + lp.sym->Special_Ref_Base + 1;
    }
    return code;
}

// A reflection the phase's special list names takes its special code.
void mark_special(const List_Pass &lp, std::size_t row, const Record &rec) {
    auto &r = lkrn_work_arrays::Reflection_Arrays;
    // Rows of other reflections keep the SPEC_REF and ICOD values they had.
    if (const int code = special_code(lp, rec); code != 0) {
        r.SPEC_REF(row, lp.q) = static_cast<char>(-1);
        r.ICOD(row, lp.q) = code;
    }
}

// A time-of-flight peak moves by the resolution file's shift list and by the reflection's own
// shift (the third of its individual terms) as well as by the hkl model: the range and the
// first ordering of the points take it where the cycle will put it.
void add_tof_shifts(const List_Pass &lp, const Record &rec, Entry_Place &e) {
    float extra = lkrn_resolution::Tof_Listed_Shift(lp.pattern, e.d);
    if (const int code = special_code(lp, rec); code != 0)
        extra += t::Phase_Param_Table.value(lp.phase, code + 2, lp.pattern);
    // Xo was formed before these terms were known, so it needs them as well as shift; tpos stays
    // unshifted. This must happen before the window test in read_entries.
    e.shift += extra;
    e.Xo += extra;
}

// Does nothing for a pattern without a resolution file. Called after n has moved on, so lp.n is
// the 1-based number of the current row.
void resolution_values(const List_Pass &lp, int G, const Entry_Place &e) {
    if (!lp.res)
        return;
    const auto &given = lkrn_resolution_tables::Irf_Given[lp.q];
    // Energies go through the same routine as angles, with E squared and E in the places of tan
    // squared and tan.
    if (lp.uni == 0)
        lkrn_resolution::Resolution_Values_CW(lp.pattern, G, lp.n, e.tpos, e.tan2, e.tth, e.cth);
    else if (lp.uni == 1 && (given.LIST_AB || given.LIST_SG || given.LIST_SHIFT))
        lkrn_resolution::Resolution_Values_TOF(lp.pattern, lp.n, e.d);
    else if (lp.uni == 2)
        lkrn_resolution::Resolution_Values_CW(lp.pattern, G, lp.n, e.tpos, e.E * e.E, e.E, 1.0f);
}

// Layer term and axial weight of the stacking axis.
float layer_weight(const List_Pass &lp, const Vec3 &hr, float x1, float &P0) {
    // Reflections along the stacking axis are weighted, the others get the layer term P0. For axis
    // 3 and order 4, 004 gets weight 4 and 002 weight 1, both with P0 = 0.
    float weight = 1.0f;
    P0 = 0.0f;
    if (lp.layer_axis >= 1 && lp.layer_axis <= 3) {
        const std::size_t a = static_cast<std::size_t>(lp.layer_axis - 1);
        // The other two axes follow cyclically: for axis 3, a is 2 and the indices tested are 0
        // and 1.
        const bool on_row = nint(hr[(a + 1) % 3]) == 0 && nint(hr[(a + 2) % 3]) == 0;
        if (on_row) {
            if (nint(hr[a]) % lp.layer_order == 0)
                weight = static_cast<float>(lp.layer_order);
        } else {
            const float ra = lp.sym->Cell.rcell[a];
            P0 = hr[a] * ra * ra / x1;
        }
    }
    return weight;
}

// The widths of the row as the cycle's reflection routines form them.
void store_widths(const List_Pass &lp, std::size_t row, const Vec3 &hr, float s, int G,
                  const Entry_Place &e, float P0) {
    // Two row numberings meet here: the strain and size routines receive lp.n, which is row + 1,
    // while Width_Input takes the 0-based row.
    const float x1 = 2.0f * s, x2 = x1 * x1, d = e.d;
    lkrn_generate_reflections::detail::Width_Input w;
    lkrn_strain_broadening::STRAIN(lp.pattern, lp.n, hr[0], hr[1], hr[2], lp.phase, w.DST, x2,
                                   lp.Qf);
    lkrn_size_broadening::Size_Broadening(lp.pattern, lp.n, G, hr[0], hr[1], hr[2], lp.phase, w.SZ,
                                          x2, lp.Qf);
    w.pattern = lp.pattern;
    w.phase = lp.phase;
    w.n = static_cast<int>(row);
    w.component = G;
    w.theta = e.theta;
    w.t = e.tth;
    w.t2 = e.tan2;
    w.cos2 = 1.0f - e.sin2;
    w.lambda = t::Lambda[lp.q][static_cast<std::size_t>(G - 1)];
    w.position = e.Xo;
    w.d = d;
    w.d2 = d * d;
    w.n_e = e.ne;
    w.P = e.E;
    w.q = x1;
    w.layer = P0;
    // Time of flight has its own width formulas above; the other kinds use the routine that
    // generated reflections use.
    if (lp.uni == 1)
        tof_widths(lp.pattern, lp.phase, row, d, e.ne, w.DST, w.SZ, P0);
    else
        lkrn_generate_reflections::detail::Store_Widths(w);
}

// The point nearest to the position, inside the pattern: the window reaches
// past the points.
int nearest_point(const List_Pass &lp, float Xo) {
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    const std::size_t q = lp.q;
    int i;
    if (t::Constant_Step[q] == 1) {
        // Adding 1.5 and cutting rounds to the nearest point, counted from 1: with Thmin 10 and
        // step 0.02, a position of 10.06 gives 4.5 and so point 4. The clamp keeps the conversion
        // to int within range.
        const float fi = std::clamp((Xo - t::Thmin[q]) / t::Step[q] + 1.5f, -1e9f, 1e9f);
        i = static_cast<int>(fi);
    } else {
        // The span is this pattern's column of TXV, which lies contiguous in memory; the search
        // covers its first npts values.
        const std::size_t rows = pa.TXV.extent(0);
        i = lkrn_math_general::locate_r(std::span<const float>(pa.TXV.data() + rows * q, rows),
                                        lp.npts, Xo);
    }
    // Positions before the first or after the last point take that end point.
    return std::clamp(i, 1, std::max(lp.npts, 1));
}

// The starting F2 of the row by phase and list kind: read, from the read
// intensity, or (profile matching) from the net count at the nearest point.
void starting_intensity(const List_Pass &lp, std::size_t row, const Record &rec, const Vec3 &hr,
                        float s, int G, const Entry_Place &e, float Vc) {
    // Runs after the widths and factors of the row are stored, since it reads REFS 0 and CORR.
    // Which array receives the value depends on Jbt and on the list kind.
    auto &r = lkrn_work_arrays::Reflection_Arrays;
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    const std::size_t q = lp.q;
    const int jbt = lp.jbt, irf = lp.irf, uni = lp.uni, n = lp.n;
    const float x1 = 2.0f * s, x2 = x1 * x1, d = e.d;
    // Density of reflections for the profile-matching estimate.
    float f = 0.0f;
    // The density rises where reflections crowd together: toward short d, high angle or high
    // energy. It divides the net count below, so that overlapping peaks do not each start with the
    // full count. Profile 7 leaves it at 0 for angles and energies.
    if (uni == 1)
        f = lp.L.D / (d * d * d * d);
    else if (lp.npr != 7 && uni == 0)
        f = lp.L.D * e.cth * e.sin2;
    else if (lp.npr != 7 && uni == 2)
        f = lp.L.D * x2;

    const float ratio = t::Lambda_Weight[q][static_cast<std::size_t>(G - 1)];
    const float mult = static_cast<float>(rec.mult);
    const float F = rec.a;
    // A zero divisor, as from a zero scale, gives 0 rather than an infinite start value.
    auto quotient = [](float num, float den) { return den == 0.0f ? 0.0f : num / den; };
    if (std::abs(jbt) == 2 || std::abs(jbt) == 3) {
        // Here the list holds a structure factor, so its square is the start value.
        if (jbt == -3 || (jbt == -2 && irf == 2))
            r.FF(row, q) = F * F;
        float factor = 1.0f;
        const float hv[3] = {hr[0], hr[1], hr[2]};
        if (uni == 0)
            lkrn_preferred_orientation::Pref_Orient_CW(lp.pattern, G, n, lp.phase, x2, s * s, hv,
                                                       lp.Qf, e.sin2, factor, 0);
        else if (uni == 1)
            lkrn_preferred_orientation::Pref_Orient_TOF(lp.pattern, n, lp.phase, x2, s * s, hv,
                                                        lp.Qf, factor, 0);
        else if (uni == 2)
            lkrn_preferred_orientation::Pref_Orient_EDS(lp.pattern, n, lp.phase, x2, s * s, hv,
                                                        lp.Qf, factor, 0);
    } else if (irf == 2) {
        // Replaces the weight times Vc that store_entry has just written there.
        r.REFS(row, 2, q) = F * Vc;
    }
    if (irf == 3) {
        // The two parts of the structure factor are kept as read.
        r.ASFA(row, q) = rec.a;
        r.BSFA(row, q) = rec.b;
    }
    if (jbt == 3) {
        // Turns the read intensity back into F2. With F 600, ratio 1, multiplicity 6, Vc 2 and
        // CORR 1 the result is 50; the branch for Jbt 2 also divides by the scale, so a scale of
        // 0.5 gives 100.
        r.FF(row, q) = quotient(F * ratio, mult * Vc * r.CORR(row, q));
    } else if (jbt == 2 && irf == 2) {
        r.FF(row, q) = quotient(F * ratio, mult * Vc * lp.scale * r.CORR(row, q));
    } else if (std::abs(jbt) == 2 && irf == 1) {
        const std::size_t ip = static_cast<std::size_t>(nearest_point(lp, e.Xo) - 1);
        // Height above background times peak width approximates the area. The density divides it
        // only when above 1, and the floor of 0.001 keeps the estimate positive at a point without
        // net counts.
        const float net = std::max(
            std::fabs(pa.Y(ip, q) - pa.BK(ip, q)) * r.REFS(row, 0, q) / std::max(1.0f, f), 0.001f);
        const float ff = quotient(net * ratio, mult * Vc * lp.scale);
        // A start value of exactly 0 is raised to 0.001.
        r.FF(row, q) = ff == 0.0f ? 0.001f : ff;
    }
}

// Entry n + 1 of the record for wavelength G.
void store_entry(List_Pass &lp, const Record &rec, const Vec3 &hr, float s, int G,
                 const Entry_Place &e) {
    auto &r = lkrn_work_arrays::Reflection_Arrays;
    const std::size_t q = lp.q;
    // row is the 0-based place of the entry. After the increment lp.n names the same row counted
    // from 1, which is the number the routines below are given.
    const std::size_t row = static_cast<std::size_t>(lp.n);
    ++lp.n;
    // Q and 1/d patterns get no Lorentz factor and keep 1.
    float Vc = 1.0f;
    if (lp.uni <= 2)
        lkrn_lorentz_intensity_factor::Lorentz_Intensity_Factor(
            lp.phase, lp.pattern, lp.uni == 0 ? e.sin2 : e.d, e.sth, e.cth, e.tpos, Vc, G);
    r.IREFS(row, q) = lkrn_packed_hkl::Pack_Hkl(rec.h, rec.k, rec.l, G, lp.phase);
    r.MLT(row, q) = rec.mult;
    r.IHKL(row, q) = rec.m;
    mark_special(lp, row, rec);
    // These are added into the widths and exponential coefficients, so they are cleared before the
    // resolution step; otherwise values from an earlier use of the row would enter.
    r.GGI(row, q) = r.CCI(row, q) = r.ALFI(row, q) = r.BETI(row, q) = 0.0f;
    r.SL_I(row, q) = r.DL_I(row, q) = 0.0f;
    resolution_values(lp, G, e);
    float P0;
    const float weight = layer_weight(lp, hr, 2.0f * s, P0);
    store_widths(lp, row, hr, s, G, e, P0);
    // The stored position leaves out the pattern zero and the Dtt2 term, both of which are part of
    // Xo.
    r.REFS(row, 1, q) = lp.uni == 1 || lp.uni == 2 ? e.tpos + e.shift : e.tpos;
    lkrn_lorentz_follow::Forget_Kept_Offset(static_cast<int>(row) + 1, lp.pattern);
    r.REFS(row, 2, q) = weight * Vc;
    r.REFS(row, 3, q) = lp.uni == 0 ? e.sin2 : e.d;
    // Comes last: it needs the stored width, and it may replace REFS 2.
    starting_intensity(lp, row, rec, hr, s, G, e, Vc);
}

// Takes records until the list ends. Those beyond smax or outside the window use up no row, while
// a faulty record stops the run.
void read_entries(List_Pass &lp, Reader &rd) {
    auto &coef = lkrn_work_arrays::HKL_SHIFT_COEF;
    Record rec;
    while (read_record(rd, lp.irf, lp.nvk > 0, lp.with_x, rec)) {
        // Outside Jbt -2 and -3 (a structure factor, squared) the value of an Irf 2 record
        // is an intensity: below 0 it drew a peak down that no cycle brings back above.
        if (lp.irf == 2 && lp.jbt != -2 && lp.jbt != -3 && !(rec.a >= 0.0f && std::isfinite(rec.a)))
            rd.fail("Intensity that is negative or no number");
        // Every intensity goes with the multiplicity: 0 took the peak away unseen, a negative
        // one drew it downwards.
        if (rec.mult < 1)
            rd.fail("Multiplicity that is not positive");
        const Vec3 hr = real_indices(lp, rd, rec);
        const float s = lkrn_reflections_utilities::hs_r(hr, lp.sym->Cell);
        // Passed over before the room check, so reflections beyond the limit never cause an
        // overflow stop.
        if (s > lp.L.smax)
            continue;
        check_room(lp);
        for (int G = 1; G <= lp.nl; ++G) {
            // Written ahead of place_entry, whose shift call refers to this same row. If the entry
            // is then refused, n does not move and the next entry overwrites the value.
            if (lp.with_x)
                coef(static_cast<std::size_t>(lp.n), lp.q) = rec.a;
            Entry_Place e;
            if (!place_entry(lp, hr, s, G, e))
                continue;
            if (lp.uni == 1)
                add_tof_shifts(lp, rec, e);
            // A phase with propagation vectors keeps its reflections wherever they lie, as
            // their generation keeps them: the list a run wrote of such a phase held the
            // satellites below the first point, and reading it again lost them.
            if (lp.nvk == 0 && !(lp.L.xlo <= e.Xo && e.Xo <= lp.L.xhi))
                continue;
            store_entry(lp, rec, hr, s, G, e);
        }
    }
}

} // namespace

// The order matters: begin_list finds the step that acceptance needs, report_limits narrows the
// window before any entry is tested, and the head must be consumed before the records.
void Read_Reflection_List(int pattern, int max_reflections, int phase) {
    List_Pass lp;
    begin_list(lp, pattern, phase);
    prepare_shift_coefficients(lp);
    lp.L = acceptance(pattern, phase, lp.step);
    report_limits(pattern, phase, lp.L);
    Reader rd;
    open_file(pattern, phase, rd);
    read_head(phase, lp.irf, rd);
    read_entries(lp, rd);

    // Counts rows, not records: with two wavelengths a reflection kept for both counts twice. The
    // sort and the starting row of the next phase rely on this number.
    lp.pp->NREF_PH = lp.n - lp.offset;
    lkrn_runtime::write_record(Listing, "");
    listing("(a,i5,a,i3,a,i3)", {" => The Number of Reflections read for phase ", phase,
                                 " and pattern# ", pattern, " is: ", lp.pp->NREF_PH});
    // Frees the unit, which is shared by all lists, for the next phase.
    lkrn_runtime::close_unit(Unit);
    lkrn_sort_reflections::Sort_Reflections(pattern, max_reflections, phase);
}

} // namespace lkrn_read_reflection_list
