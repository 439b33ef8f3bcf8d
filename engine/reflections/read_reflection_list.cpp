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
namespace rt = lkrn_reflection_tables;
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

[[noreturn]] void stop(std::string_view text) {
    lkrn_runtime::close_unit(Unit);
    lkrn_front_end::Stop_Warning(text, 1);
    throw lkrn_runtime::Program_Stop(std::string(text), 1); // the role never returns
}

int nint(float x) {
    return static_cast<int>(x < 0.0f ? x - 0.5f : x + 0.5f);
}

// Lines of the file with their numbers, for the messages.
struct Reader {
    std::string name;
    int line_number = 0;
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
    float smax = 0, xlo = 0, xhi = 0, D = 0;
};

Limits acceptance(int pattern, int phase, float step) {
    const float dlim = rt::phase_in_pattern(phase, pattern).Dmin_User;
    const float V = rt::phase_symmetry(phase).Cell.CellVol;
    const float dtt1 = t::Dtt1_Effective(pattern);
    const float l1 = t::Lambda(pattern)[0], l2 = t::Lambda(pattern)[1];
    Limits L;
    switch (t::Uni(pattern)) {
    case 0: {
        const auto &uvw = rt::Pattern_Working(pattern).UVW[0];
        const float thm = t::Thmax(pattern) * Pi / 360.0f, tm = std::tan(thm);
        const float hm2 = std::fabs((uvw[0] * tm + uvw[1]) * tm + uvw[2]);
        const int jbt = std::abs(t::Phase_Header(phase).Jbt);
        const float e =
            jbt == 2 ? 0.0f : std::min(std::sqrt(hm2) * t::Wdt(pattern), 10.0f) * Pi / 360.0f;
        const float thl = std::min(thm + e, 1.5620697f);
        L.smax = std::sin(thl) / l1;
        L.xhi = thl * 360.0f / Pi;
        L.xlo = t::Thmin(pattern);
        if (dlim > 0.001f)
            L.smax = std::min(L.smax, 0.5f / dlim);
        if (l2 > 0.0f && l2 < l1)
            L.smax *= l1 / l2;
        L.D = 0.8772982f * V * step / (l1 * l1 * l1);
        break;
    }
    case 1: {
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
        L.smax = 0.5f * t::Thmax(pattern) / dtt1;
        L.xlo = t::Thmin(pattern);
        L.xhi = t::Thmax(pattern);
        L.D = 4.0f * Pi * V * step / dtt1;
        break;
    case 3:
    case 4:
        L.smax = t::Uni(pattern) == 3 ? t::Thmax(pattern) / (4.0f * Pi) : 0.5f * t::Thmax(pattern);
        L.xlo = t::Thmin(pattern);
        L.xhi = t::Thmax(pattern);
        break;
    default:
        break;
    }
    return L;
}

void report_limits(int pattern, int phase, Limits &L) {
    const float dlim = rt::phase_in_pattern(phase, pattern).Dmin_User;
    const float dtt1 = t::Dtt1_Effective(pattern);
    if (dlim > 0.001f) {
        listing("(a,f14.6,a)",
                {" => Reading of reflections limited by user to d > ", dlim, " Angtroms"});
        switch (t::Uni(pattern)) {
        case 0: {
            const float a = 0.5f * t::Lambda(pattern)[0] / dlim;
            if (a < 1.0f)
                L.xhi = std::min(L.xhi, 2.0f * std::asin(a) / Deg);
            listing("(a,f14.6,a)",
                    {"                                2Theta(max) = ", L.xhi, " degrees "});
            break;
        }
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
                        lkrn_text::fit(rt::phase_symmetry(phase).SpG.Laue_Class, 5),
                        " Indices are read from file"});
}

void open_file(int pattern, int phase, Reader &rd) {
    const std::string name(lkrn_text::trim(rt::Refl_File_Name(phase, pattern)));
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
    rd.name = lkrn_runtime::unit_file(Unit).value_or("");
}

// Header, propagation vectors and the lines skipped before the records.
void read_head(int phase, int irf, Reader &rd) {
    auto &hdr = t::Phase_Header(phase);
    const int jbt = std::abs(hdr.Jbt);
    const bool skip = irf == 1 && (jbt == 1 || jbt == 10);
    std::string line;
    rd.need(line, "Missing title");
    rd.need(line, "Missing header");
    if (!line.empty() && line[0] == '!')
        rd.need(line, "Missing header");
    const std::string header = lkrn_text::fit(line, 132);
    const std::size_t at = header.find("ATZ:");
    if (at != std::string::npos) {
        float atz = 0.0f;
        if (lkrn_runtime::read_list(std::string_view(header).substr(at + 4), {atz}) == 0)
            hdr.ATZ = atz;
    }
    if (hdr.Nvk > 0) {
        int count = 0;
        rd.need(line, "Missing number of propagation vectors");
        if (lkrn_runtime::read_fmt(line, "(31x,i3)", {count}) != 0)
            rd.fail("Unreadable number of propagation vectors");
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
    int n_real = irf == 3 ? 2 : (irf == 2 || with_x) ? 1 : 0;
    int ints[5] = {0, 0, 0, 0, 0};
    lkrn_runtime::In items[7] = {ints[0], ints[1], ints[2], ints[3], ints[4], r.a, r.b};
    std::span<const lkrn_runtime::In> all(items, 7);
    int st;
    if (n_int == 5)
        st = lkrn_runtime::read_list(line, all.first(static_cast<std::size_t>(5 + n_real)));
    else {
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
    const std::size_t q = static_cast<std::size_t>(pattern - 1);
    auto &r = lkrn_work_arrays::Reflection_Arrays;
    const auto &ip = lkrn_resolution_tables::Irf_Parameters[q];
    auto slot = [&](int sl) { return t::Phase_Param_Table.value(phase, sl, pattern); };
    const int code = rt::phase_in_pattern(phase, pattern).Npr;
    const float d2 = d * d, d4 = d2 * d2;
    const float sg2 = ip.Sig2_i + slot(Phase_Slot::Sig2), sg1 = ip.Sig1_i + slot(Phase_Slot::Sig1),
                sg0 = ip.Sig0_i + slot(Phase_Slot::Sig0);
    const float g2 = ip.Gamma2_i + slot(Phase_Slot::Gam2),
                g1 = ip.Gamma1_i + slot(Phase_Slot::Gam1),
                g0 = ip.Gamma0_i + slot(Phase_Slot::Gam0);
    const float zeta = slot(Phase_Slot::LorStr), z1 = slot(Phase_Slot::Z1),
                lstr = slot(Phase_Slot::LStr);
    const float tL = t::Dtt1_Effective[q] * d2 * P0;
    const float hss = 2.35482f * std::sqrt(std::fabs(DST));
    const float sig2 = r.GGI(row, q) + sg0 + tL * tL / 5.5451775f +
                       (sg1 + (sg2 + z1) * d2 + (1.0f - zeta) * (1.0f - zeta) * DST) * d2;
    const float gam = g0 + (SZ + g2) * d2 + (g1 + lstr + zeta * hss) * d + r.CCI(row, q);
    r.HALFG(row, q) = sig2 < 0.0f ? 1.0e-10f : sig2;
    r.HALFL(row, q) = gam < 0.0f ? 1.0e-10f : gam;
    const float HG = 2.35482f * std::sqrt(r.HALFG(row, q));
    float H = HG, eta = 0.0f;
    if (r.HALFL(row, q) > 0.001f)
        lkrn_peak_functions::Tch_Fwhm_Eta(HG, r.HALFL(row, q), H, eta);
    r.GAM(row, q) = eta;
    r.REFS(row, 0, q) = H;
    float alpha = 0.0f, beta = 0.0f;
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

} // namespace

void Read_Reflection_List(int pattern, int max_reflections, int phase) {
    const std::size_t q = static_cast<std::size_t>(pattern - 1);
    const std::size_t c = static_cast<std::size_t>(phase - 1);
    auto &r = lkrn_work_arrays::Reflection_Arrays;
    auto &pa = lkrn_work_arrays::Point_Arrays;
    auto &sym = rt::phase_symmetry(phase);
    auto &pp = rt::phase_in_pattern(phase, pattern);
    const auto &hdr = t::Phase_Header[c];
    const int uni = t::Uni[q];
    const int npr = pp.Npr;
    const int irf = std::abs(pp.Irf); // the negative kinds share the layouts
    const int jbt = hdr.Jbt;
    const int nvk = hdr.Nvk;
    const int npts = lkrn_run_dimensions::Run_Dimensions.NPTS[q];
    const int maxr = lkrn_run_dimensions::Run_Dimensions.MaxREFLX;
    const bool with_x = irf == 1 && hdr.Sol == 1;

    // Profiles 7 and 11 need an angle, a time or an energy for their widths.
    if ((uni == 3 || uni == 4) && (npr == 7 || npr == 11))
        stop(" => Profile function " + lkrn_runtime::int_text(npr) + " of phase " +
             lkrn_runtime::int_text(phase) + " cannot be used with Q or 1/d patterns");

    // Preparation.
    float step = t::Step[q];
    if (npts >= 2)
        step = (pa.TXV(static_cast<std::size_t>(npts - 1), q) - pa.TXV(0, q)) /
               static_cast<float>(npts - 1);
    const float l1 = t::Lambda[q][0], l2 = t::Lambda[q][1];
    const int nl = (std::fabs(l2) < 0.001f || std::fabs(l2 - l1) < 1e-6f) ? 1 : 2;
    const bool res = t::Res[q] != 0;
    const auto &irfp = lkrn_resolution_tables::Irf_Parameters[q];
    const float zero = t::Pattern_Globals.value(pattern, Pattern_Slot::Zero);
    const float Z0 = zero + irfp.Zero_i;
    int offset = 0, spec_offset = 0;
    for (int ph = 1; ph < phase; ++ph) {
        offset += rt::phase_in_pattern(ph, pattern).NREF_PH;
        spec_offset +=
            5 * static_cast<int>(rt::phase_in_pattern(ph, pattern).Special_Reflections.size());
    }
    int n = offset;
    const int layer_axis = sym.Layer_Axis;
    const int layer_order = std::max(sym.Layer_Order, 1);
    lkrn_vec3::Mat3 Qf{};
    {
        const auto &GR = sym.Cell.GR;
        Qf(0, 0) = GR(0, 0);
        Qf(1, 1) = GR(1, 1);
        Qf(2, 2) = GR(2, 2);
        Qf(1, 2) = 2.0f * GR(1, 2);
        Qf(0, 2) = 2.0f * GR(0, 2);
        Qf(0, 1) = 2.0f * GR(0, 1);
    }
    auto &coef = lkrn_work_arrays::HKL_SHIFT_COEF;
    if (with_x && !(coef.allocated() && coef.extent(0) == r.IREFS.extent(0) &&
                    coef.extent(1) == r.IREFS.extent(1))) {
        coef.release();
        if (!coef.allocate({r.IREFS.extent(0), r.IREFS.extent(1), 1}))
            stop(" => No memory for the shift coefficients of the reflection list");
    }

    // Limits and report.
    Limits L = acceptance(pattern, phase, step);
    report_limits(pattern, phase, L);

    // The file and its head.
    Reader rd;
    open_file(pattern, phase, rd);
    read_head(phase, irf, rd);

    // Records.
    const bool two_regime = uni == 1 && t::Npr[q] == 10;
    const float scale = t::Phase_Param_Table.value(phase, Phase_Slot::Scale, pattern);
    Record rec;
    while (read_record(rd, irf, nvk > 0, with_x, rec)) {
        Vec3 hr{static_cast<float>(rec.h), static_cast<float>(rec.k), static_cast<float>(rec.l)};
        if (rec.m != 0) {
            if (rec.m < 0 || rec.m > nvk)
                rd.fail("Propagation vector number outside the phase's list");
            for (int e = 0; e < 3; ++e)
                hr[static_cast<std::size_t>(e)] += t::Kvec_Param_Table.value(phase, rec.m, e + 1);
        }
        const float s = lkrn_reflections_utilities::hs_r(hr, sym.Cell);
        if (s > L.smax)
            continue;
        if (n > maxr - 2) {
            listing("(a,i4,a)", {" ", maxr, "  Too many reflections"});
            lkrn_front_end::Write_Message_Value(" Too many reflections", maxr, 0.0f, 1);
            lkrn_front_end::Write_Message_Value(" For pattern number: ", pattern, 0.0f, 1);
            stop(" Too many reflections ");
        }
        const float x1 = 2.0f * s, x2 = x1 * x1;
        for (int G = 1; G <= nl; ++G) {
            const float lam = t::Lambda[q][static_cast<std::size_t>(G - 1)];
            const std::size_t row = static_cast<std::size_t>(n); // entry n + 1
            if (with_x)
                coef(row, q) = rec.a;
            auto shift = [&](float x) {
                float S = 0.0f;
                lkrn_hkl_peak_shift::Hkl_Peak_Shift(pattern, n + 1, G, hr[0], hr[1], hr[2], phase,
                                                    x, S, x2, Qf);
                return S;
            };
            // Position.
            float tpos = 0, sigma = 0, d = 1.0f / x1, E = 0, ne = 1.0f;
            float sin2 = 0, tan2 = 0, cth = 1, sth = 0, tth = 0, theta = 0;
            float z0 = Z0;
            switch (uni) {
            case 0: {
                sin2 = s * s * lam * lam;
                if (sin2 < 1e-10f || sin2 >= 1.0f)
                    continue;
                tan2 = sin2 / (1.0f - sin2);
                cth = std::sqrt(1.0f - sin2);
                tth = std::sqrt(tan2);
                theta = std::atan(tth);
                sth = std::sin(theta);
                const float tt = 2.0f * theta;
                sigma = t::Pattern_Globals.value(pattern, Pattern_Slot::SySin) * std::sin(tt) +
                        t::Pattern_Globals.value(pattern, Pattern_Slot::SyCos) *
                            (t::COS2T_SHIFT[q] ? std::cos(tt) : cth);
                tpos = tt / Deg + shift(tth);
                break;
            }
            case 1:
                if (two_regime) {
                    const float xc =
                        t::Pattern_Globals.value(pattern, Pattern_Slot::Xcross) + irfp.xcross_i;
                    const float wc =
                        t::Pattern_Globals.value(pattern, Pattern_Slot::Wcross) + irfp.wcross_i;
                    ne = 0.5f * tof_profiles::erfcc((xc - 1.0f / d) * wc);
                    tpos = ne * (zero + t::Dtt1_Effective[q] * d) +
                           (1.0f - ne) * (t::Pattern_Globals.value(pattern, Pattern_Slot::Ztherm) +
                                          t::Dtt1t_Effective[q] * d - t::Dtt2t_Effective[q] / d);
                    sigma = shift(d);
                    z0 = 0.0f;
                } else {
                    sigma = t::Dtt2_Effective[q] * d * d + shift(d);
                    tpos = t::Dtt1_Effective[q] * d;
                }
                break;
            case 2:
                E = t::Dtt1_Effective[q] * x1;
                sigma = t::Dtt2_Effective[q] * x2 + shift(x1);
                tpos = E;
                break;
            case 3:
                tpos = 2.0f * Pi * x1;
                break;
            case 4:
                tpos = x1;
                break;
            default:
                continue;
            }
            const float Xo = z0 + sigma + tpos;
            if (!(L.xlo <= Xo && Xo <= L.xhi))
                continue;

            // Entry n.
            ++n;
            float Vc = 1.0f;
            if (uni <= 2)
                lkrn_lorentz_intensity_factor::Lorentz_Intensity_Factor(
                    phase, pattern, uni == 0 ? sin2 : d, sth, cth, tpos, Vc, G);
            r.IREFS(row, q) = lkrn_packed_hkl::Pack_Hkl(rec.h, rec.k, rec.l, G, phase);
            r.MLT(row, q) = rec.mult;
            r.IHKL(row, q) = rec.m;
            const auto &spec = pp.Special_Reflections;
            for (std::size_t i = 0; i < spec.size(); ++i) {
                const auto &sp = spec[i];
                if (std::abs(rec.h - sp[0]) + std::abs(rec.k - sp[1]) + std::abs(rec.l - sp[2]) +
                        std::abs(rec.m - sp[3]) ==
                    0) {
                    r.SPEC_REF(row, q) = static_cast<char>(-1);
                    r.ICOD(row, q) =
                        5 * static_cast<int>(i) + spec_offset + sym.Special_Ref_Base + 1;
                }
            }
            r.GGI(row, q) = r.CCI(row, q) = r.ALFI(row, q) = r.BETI(row, q) = 0.0f;
            if (res) {
                const auto &given = lkrn_resolution_tables::Irf_Given[q];
                if (uni == 0)
                    lkrn_resolution::Resolution_Values_CW(pattern, G, n, tpos, tan2, tth, cth);
                else if (uni == 1 && (given.LIST_AB || given.LIST_SG))
                    lkrn_resolution::Resolution_Values_TOF(pattern, n, d);
                else if (uni == 2)
                    lkrn_resolution::Resolution_Values_CW(pattern, G, n, tpos, E * E, E, 1.0f);
            }
            lkrn_generate_reflections::detail::Width_Input w;
            lkrn_strain_broadening::STRAIN(pattern, n, hr[0], hr[1], hr[2], phase, w.DST, x2, Qf);
            lkrn_size_broadening::Size_Broadening(pattern, n, G, hr[0], hr[1], hr[2], phase, w.SZ,
                                                  x2, Qf);
            // Layer term and axial weight of the stacking axis.
            float P0 = 0.0f, weight = 1.0f;
            if (layer_axis >= 1 && layer_axis <= 3) {
                const std::size_t a = static_cast<std::size_t>(layer_axis - 1);
                const bool on_row = nint(hr[(a + 1) % 3]) == 0 && nint(hr[(a + 2) % 3]) == 0;
                if (on_row) {
                    if (nint(hr[a]) % layer_order == 0)
                        weight = static_cast<float>(layer_order);
                } else {
                    const float ra = sym.Cell.rcell[a];
                    P0 = hr[a] * ra * ra / x1;
                }
            }
            // The widths as the cycle's reflection routines form them.
            w.pattern = pattern;
            w.phase = phase;
            w.n = static_cast<int>(row);
            w.component = G;
            w.theta = theta;
            w.t = tth;
            w.t2 = tan2;
            w.cos2 = 1.0f - sin2;
            w.lambda = lam;
            w.position = Xo;
            w.d = d;
            w.d2 = d * d;
            w.n_e = ne;
            w.P = E;
            w.q = x1;
            w.layer = P0;
            if (uni == 1)
                tof_widths(pattern, phase, row, d, ne, w.DST, w.SZ, P0);
            else
                lkrn_generate_reflections::detail::Store_Widths(w);
            r.REFS(row, 1, q) = tpos;
            r.REFS(row, 2, q) = weight * Vc;
            r.REFS(row, 3, q) = uni == 0 ? sin2 : d;

            // Density of reflections for the profile-matching estimate.
            float f = 0.0f;
            if (uni == 1)
                f = L.D / (d * d * d * d);
            else if (npr != 7 && uni == 0)
                f = L.D * cth * sin2;
            else if (npr != 7 && uni == 2)
                f = L.D * x2;

            const float ratio = t::Lambda_Weight[q][static_cast<std::size_t>(G - 1)];
            const float mult = static_cast<float>(rec.mult);
            const float F = rec.a;
            auto quotient = [](float num, float den) { return den == 0.0f ? 0.0f : num / den; };
            if (std::abs(jbt) == 2 || std::abs(jbt) == 3) {
                if (jbt == -3 || (jbt == -2 && irf == 2))
                    r.FF(row, q) = F * F;
                float factor = 1.0f;
                const float hv[3] = {hr[0], hr[1], hr[2]};
                if (uni == 0)
                    lkrn_preferred_orientation::Pref_Orient_CW(pattern, G, n, phase, x2, s * s, hv,
                                                               Qf, sin2, factor, 0);
                else if (uni == 1)
                    lkrn_preferred_orientation::Pref_Orient_TOF(pattern, n, phase, x2, s * s, hv,
                                                                Qf, factor, 0);
                else if (uni == 2)
                    lkrn_preferred_orientation::Pref_Orient_EDS(pattern, n, phase, x2, s * s, hv,
                                                                Qf, factor, 0);
            } else if (irf == 2) {
                r.REFS(row, 2, q) = F * Vc;
            }
            if (irf == 3) {
                r.ASFA(row, q) = rec.a;
                r.BSFA(row, q) = rec.b;
            }
            if (jbt == 3) {
                r.FF(row, q) = quotient(F * ratio, mult * Vc * r.CORR(row, q));
            } else if (jbt == 2 && irf == 2) {
                r.FF(row, q) = quotient(F * ratio, mult * Vc * scale * r.CORR(row, q));
            } else if (std::abs(jbt) == 2 && irf == 1) {
                int i;
                if (t::Constant_Step[q] == 1) {
                    const float fi =
                        std::clamp((Xo - t::Thmin[q]) / t::Step[q] + 1.5f, -1e9f, 1e9f);
                    i = static_cast<int>(fi);
                } else {
                    const std::size_t rows = pa.TXV.extent(0);
                    i = lkrn_math_general::locate_r(
                        std::span<const float>(pa.TXV.data() + rows * q, rows), npts, Xo);
                }
                // The window reaches past the points: the nearest point stays inside.
                i = std::clamp(i, 1, std::max(npts, 1));
                const std::size_t ip = static_cast<std::size_t>(i - 1);
                const float net = std::max(std::fabs(pa.Y(ip, q) - pa.BK(ip, q)) *
                                               r.REFS(row, 0, q) / std::max(1.0f, f),
                                           0.001f);
                const float ff = quotient(net * ratio, mult * Vc * scale);
                r.FF(row, q) = ff == 0.0f ? 0.001f : ff;
            }
        }
    }

    // End of the list.
    pp.NREF_PH = n - offset;
    lkrn_runtime::write_record(Listing, "");
    listing("(a,i5,a,i3,a,i3)", {" => The Number of Reflections read for phase ", phase,
                                 " and pattern# ", pattern, " is: ", pp.NREF_PH});
    lkrn_runtime::close_unit(Unit);
    lkrn_sort_reflections::Sort_Reflections(pattern, max_reflections, phase);
}

} // namespace lkrn_read_reflection_list
