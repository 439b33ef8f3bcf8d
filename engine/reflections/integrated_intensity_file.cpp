#include "engine/reflections/integrated_intensity_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/data_files/powder_data.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/crystal/reflections_utilities.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_integrated_intensity_file {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;
using lkrn_model_slots::Phase_Slot;
namespace refl = lkrn_reflection_tables;
namespace it = lkrn_integrated_tables;
namespace ru = lkrn_reflections_utilities;
namespace wa = lkrn_work_arrays;
using lkrn_runtime::OutList;
using lkrn_vec3::Vec3;
using lkrn_vec3::Vec3i;

constexpr int Unit = 15;
constexpr int Listing = 7;
constexpr float Deg = 3.14159265358979f / 180.0f;

void listing(std::string_view fmt, const OutList &items) {
    lkrn_runtime::write_unit(Listing, fmt, items);
}
void listing(std::string_view text) {
    lkrn_runtime::write_record(Listing, text);
}

// The file being read, from its opening to the end of its reading.
std::string file_in_hand;

// A stop while a file is read is that file's: the sequential mode leaves it out by it.
[[noreturn]] void stop(std::string_view text) {
    auto &fault = lkrn_powder_data::Data_File_Fault;
    if (!file_in_hand.empty() && fault.reason.empty())
        fault = {file_in_hand, std::string(lkrn_text::trim(text))};
    lkrn_front_end::Stop_Warning(text, 1);
    throw lkrn_runtime::Program_Stop(std::string(text), 1); // the role never returns
}

std::string file_name() {
    return lkrn_runtime::unit_file(Unit).value_or("");
}

// The next line of the file, comments ("!" or "#" first) skipped when asked.
// Counts every line read.
struct Reader {
    int line_number = 0;
    bool next(std::string &line, bool skip_comments) {
        for (;;) {
            if (lkrn_runtime::read_record(Unit, line) != 0)
                return false;
            ++line_number;
            if (!skip_comments)
                return true;
            const std::string_view v = lkrn_text::trim_left(line);
            if (!v.empty() && (v[0] == '!' || v[0] == '#'))
                continue;
            return true;
        }
    }
};

// Extinction coefficients A and B of the Becker-Coppens approximations at
// x = cos 2theta with its sign: beyond 2theta = 90 degrees they fall (Gaussian A to 0.34 in
// back scattering) and the Lorentzian B takes its branch for negative x (Becker & Coppens,
// Acta Cryst. A30, 129, 1974); gaussian: the phase's model 2, else its model 3.
void becker_coppens(bool gaussian, float x, float &A, float &B) {
    if (gaussian) {
        A = 0.58f + 0.48f * x + 0.24f * x * x;
        B = 0.02f - 0.025f * x;
    } else {
        A = 0.025f + 0.285f * x;
        B = x > 0.0f ? 0.15f - 0.2f * (0.75f - x) * (0.75f - x) : -0.45f * x;
    }
}

struct Line_Values {
    int h = 0, k = 0, l = 0, nv = 0, icod = 0;
    float F2 = 0, sF2 = 0;
    std::array<float, 6> a{};
};

void add_sums(it::Int_Data_Sums_Type &s, float f2, float sig, bool unit_variance) {
    s.Nobs += 1;
    s.SumF += std::sqrt(std::max(f2, 0.0f)); // as the factor's numerator takes it
    s.SumF2 += f2;
    const float w = unit_variance ? f2 : f2 / sig;
    s.SumF2w += w * w;
    s.SumSig2 += sig * sig;
}

} // namespace

void Becker_Coppens_Coefficients(bool gaussian, float x, float &A, float &B) {
    becker_coppens(gaussian, x, A, B);
}

bool Double_Forbidden(const Vec3 &v, const ru::Space_Group_Type &G) {
    Vec3i h2{};
    for (int i = 0; i < 3; ++i) {
        const float x = 2.0f * v[static_cast<std::size_t>(i)];
        h2[i] = static_cast<int>(std::lround(x));
        if (std::fabs(x - static_cast<float>(h2[i])) > 1.0E-3f)
            return false;
    }
    return ru::hkl_absenti(h2, G);
}

bool Double_Forbidden(const Vec3 &v, int phase) {
    const auto &sym = refl::phase_symmetry(phase);
    const auto &G = sym.SpG;
    if (!Double_Forbidden(v, G))
        return false;
    const auto &hdr = t::Phase_Header(phase);
    // A purely magnetic phase takes its symbol for the generation alone.
    const int jbt = std::abs(hdr.Jbt);
    const bool magnetic =
        hdr.Nvk == 0 && (jbt == 1 || (jbt == 10 && hdr.Isy != 2 &&
                                      (sym.Magnetic_Only || t::Phase_Symmetry(phase).MagMat != 0)));
    if (!magnetic)
        return true;
    const Vec3i h2{static_cast<int>(std::lround(2.0f * v[0])),
                   static_cast<int>(std::lround(2.0f * v[1])),
                   static_cast<int>(std::lround(2.0f * v[2]))};
    return hdr.Isy == 0 && G.Num_Centring > 1 &&
           ru::hkl_lat_absent(h2, G.Latt_trans, G.Num_Centring);
}

float Cluster_Correction(int jtyp, int mult, float u, float mur, float cthm, float pol_const) {
    const float cth = std::sqrt(1.0f - u);
    float T =
        std::exp(((0.375f * u + 0.0927f) * mur - (1.7133f - 0.0368f * u)) * mur) / (2.0f * u * cth);
    const float c2 = 1.0f - 2.0f * u; // cos(2 theta)
    if (jtyp == 0 || jtyp == 2)
        T *= pol_const > 0.0f ? 1.0f - pol_const + pol_const * c2 * c2 : 1.0f + c2 * c2 * cthm;
    return static_cast<float>(mult) * T;
}

bool Becker_Coppens_Terms(int model, float lambda, float s, float volume, float &k, float &A,
                          float &B) {
    const float sth = s * lambda;
    if ((model != 2 && model != 3) || !(sth > 0.0f && sth < 1.0f) || !(volume > 0.0f))
        return false;
    const float th = std::asin(sth);
    k = 2000.0f * lambda * lambda * lambda / (std::sin(2.0f * th) * volume * volume);
    becker_coppens(model == 2, std::cos(2.0f * th), A, B);
    return true;
}

int Real_Fields_Of_Format(std::string_view fmt) {
    const std::size_t open = fmt.find('(');
    const std::size_t close = fmt.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return 0;
    const std::string_view body = fmt.substr(open + 1, close - open - 1);
    int count = 0;
    std::size_t item_start = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == ',') {
            item_start = i + 1;
            continue;
        }
        if (c != 'f' && c != 'F')
            continue;
        if (i > 0 && body[i - 1] == ',') {
            count += 1;
            continue;
        }
        const std::string_view rep = lkrn_text::trim(body.substr(item_start, i - item_start));
        int n = 0;
        bool digits = !rep.empty();
        for (char d : rep) {
            if (d < '0' || d > '9') {
                digits = false;
                break;
            }
            n = 10 * n + (d - '0');
        }
        count += digits && n > 0 ? n : 1;
    }
    return count;
}

namespace {

// One reading of a phase's file: the records it fills and what the steps
// pass on to each other.
struct Int_Reading {
    int pattern, phase;
    std::size_t ps, ph;
    it::Int_File_Type &F;
    decltype(t::Phase_Header(1)) hdr;
    decltype(t::Phase_Pattern(1, 1)) pp;
    decltype(refl::phase_symmetry(1)) sym;
    decltype(refl::phase_in_pattern(1, 1)) rpp;
    int maxr, jtyp, nvk;
    std::string name, fmt;
    Reader rd;
    bool flipping = false, clusters = false;
    float dmin = 0;
    int m0 = 0, m = 0; // reflections before the phase's, and after the last read
    int zero_sigmas = 0, first_zero_sigma = 0; // lines whose sigma is taken as 0.001
    int bad_codes = 0, first_bad_code = 0;     // lines whose code excludes them
};

// Every call is an end of the file inside the header: the file and its last line are named
// first (a reflection list without its title and format line ends there).
[[noreturn]] void stop_format_item(const Int_Reading &r) {
    lkrn_front_end::Write_Message(
        " Integrated intensity file " + r.name + ": the file ends after line " +
        lkrn_runtime::int_text(r.rd.line_number) +
        ", before its title, its format line in parentheses and its header values");
    stop("Error reading the format item in the integrated intensity file");
}

// The reflections of the earlier phases come first; the file opens on unit 15.
void open_int_file(Int_Reading &r) {
    for (int c = 1; c < r.phase; ++c)
        r.m += t::Nref_Int(r.pattern, c);
    r.F = it::Int_File_Type{};
    file_in_hand.clear();
    lkrn_front_end::Open_Run_Files(6, r.pattern, r.phase);
    if (lkrn_run_globals::Open_Error_Flag)
        stop(lkrn_run_globals::Open_Error_Message);
    r.name = file_name();
    file_in_hand = r.name;
}

// Title, the format line (the first in parentheses) and the header values.
void read_header(Int_Reading &r) {
    auto &F = r.F;
    std::string line;
    if (!r.rd.next(line, false))
        stop_format_item(r);
    F.Title =
        std::string(lkrn_text::trim_right(line.substr(0, std::min<std::size_t>(line.size(), 120))));
    for (;;) {
        if (!r.rd.next(line, false))
            stop_format_item(r);
        const std::string head(
            lkrn_text::trim(line.substr(0, std::min<std::size_t>(line.size(), 60))));
        if (!head.empty() && head.front() == '(' && head.back() == ')') {
            r.fmt = head;
            break;
        }
    }
    F.Format = r.fmt;
    if (!r.rd.next(line, true))
        stop_format_item(r);
    float lambda = 0, pp_ = 0, pm = 1;
    int ityp = 0, ipow = 0, ub = 0, ext = 0, nuc = 0;
    lkrn_runtime::read_list(line, {lambda, ityp, ipow, pp_, pm, ub, ext, nuc});
    // A constant wavelength of 0 or below is no measurement's: the extinction of every
    // reflection became NaN and the run ended on a singular scale, the file unnamed. Time of
    // flight carries its wavelengths per reflection.
    if (r.jtyp != -1 && !(lambda > 0.0f))
        stop(" The wavelength " +
             std::string(lkrn_text::trim(lkrn_runtime::write_fmt("(g14.6)", {lambda}))) +
             " is not above 0 in line " + lkrn_runtime::int_text(r.rd.line_number) + " of file " +
             r.name);
    F.Lambda = lambda;
    F.Itypdata = ityp;
    F.iPow = ipow;
    F.polarp = std::fabs(pp_) < 1.0E-5f ? 1.0f : pp_;
    // The fourth value of peak clusters is their absorption muR, which 0 leaves out: the
    // default of a polarisation would correct them for an absorption they never had.
    F.MuR = pp_;
    F.polarm = std::fabs(pm) < 1.0E-5f ? 1.0f : pm;
    F.UB_mat = ub;
    F.Ext_Model = ext >= 0 && ext <= 4 ? ext : 0;
    F.Nuclear_Flag = nuc;
    if (std::abs(F.iPow) > 1)
        F.Itypdata = 0;
    r.flipping = F.Itypdata == 2;
    if (r.flipping)
        F.iPow = 0;
    r.clusters = std::abs(F.iPow) > 1;
    listing(r.flipping ? " => Header of the Flipping Ratios file:"
                       : " => Header of the Integrated Intensity file:");
    listing(" -> Title: " + F.Title);
    listing(" -> Format of data: " + r.fmt);
}

// A closing A descriptor (the label that the data reduction writes after the numbers) reads
// the text after the columns, which the reader keeps as the line's extra information anyway:
// it is left out, so that the reals a format lacks are read before that text, not after it.
void drop_closing_text(std::string &fmt) {
    std::size_t end = fmt.rfind(')');
    if (end == std::string::npos)
        return;
    std::size_t i = end;
    while (i > 0 && std::isdigit(static_cast<unsigned char>(fmt[i - 1])))
        --i;
    if (i == 0 || (fmt[i - 1] != 'a' && fmt[i - 1] != 'A'))
        return;
    std::size_t j = i - 1;
    while (j > 0 && fmt[j - 1] == ' ')
        --j;
    if (j == 0 || fmt[j - 1] != ',')
        return;
    fmt.erase(j - 1, end - (j - 1));
}

// A format with too few real fields for the items of a line gets the rest.
void widen_format(Int_Reading &r) {
    drop_closing_text(r.fmt);
    const int D = Real_Fields_Of_Format(r.fmt);
    const int need = r.flipping ? (r.F.Nuclear_Flag != 0 ? 8 : 7) : 5;
    if (D >= need)
        return;
    r.fmt = r.fmt.substr(0, r.fmt.rfind(')')) + "," + lkrn_runtime::int_text(need - D) + "f8.0)";
    lkrn_front_end::Write_Message(
        r.flipping ? (r.F.Nuclear_Flag != 0
                          ? " WARNING: For flipping ratio data the program expect to read 6 "
                            "final real numbers"
                          : " WARNING: For flipping ratio data the program expect to read 5 "
                            "final real numbers")
                   : " WARNING: For integrated intensity data the program expect to read 3 "
                     "final real numbers");
    lkrn_front_end::Write_Message(" WARNING: The format has been changed accordingly to: " + r.fmt);
}

// The data kind, with the X-ray powder line of peak clusters.
void read_data_kind(Int_Reading &r) {
    auto &F = r.F;
    if (r.jtyp == -1) {
        if (F.iPow == -2) {
            listing("(a,f10.5)", {" -> T.O.F. Powder data, Sin(Theta_BANK) : ", F.Lambda});
        } else {
            listing(" -> T.O.F. Single Xtal data ");
            const int model = r.hdr.Ext_Model >= 0 && r.hdr.Ext_Model <= 4 ? r.hdr.Ext_Model : 0;
            static constexpr std::array<const char *, 5> names{
                "No correction", "Shelx-like Isotropic", "Becker-Coppens Gaussian",
                "Becker-Coppens Lorentzian", "Shelx-like Anisotropic"};
            listing(std::string(" -> Extinction correction of type: ") +
                    names[static_cast<std::size_t>(model)]);
        }
    } else if (r.jtyp == 4) {
        listing("(a,f10.5)",
                {" -> Electron diffraction single crystal data, wavelength (Angstr.): ", F.Lambda});
    } else {
        listing("(a,f10.5)", {" -> Wavelength (Angstr.): ", F.Lambda});
        if (F.iPow == 2)
            listing("(a,f10.5)", {" -> Absorption ( muR   ): ", F.MuR});
    }
    if (r.clusters && r.jtyp == 0) {
        std::string line;
        if (!r.rd.next(line, true))
            stop_format_item(r);
        lkrn_runtime::read_list(line, {F.Cthm, F.Pol_Const, F.MuR});
        listing(" -> X-ray Powder data:");
        listing("(a,f10.5)", {"                     cos2(2theta_monok)=", F.Cthm});
        listing("(a,f10.5)", {"                  Polarization constant=", F.Pol_Const});
        listing("(a,f10.5)", {"             Absorption correction(muR)=", F.MuR});
    } else if (r.clusters && F.iPow != 2 && r.jtyp == -1) {
        t::Bank_Two_Theta(r.pattern) = F.Lambda;
        float &v = t::Pattern_Globals.value(r.pattern, Pattern_Slot::Lambda);
        v = 2.0f * std::sin(0.5f * v * Deg);
    }
}

// The type of data, the beam polarisation, the orientation matrix and the
// d-spacing limit.
void read_type_and_orientation(Int_Reading &r) {
    auto &F = r.F;
    std::string kind;
    if (F.iPow == 2)
        kind = " Powder integrated intensities of peak-clusters (C.W.)";
    else if (F.iPow == -2)
        kind = " Powder F^2 of peak-clusters (T.O.F.)";
    else if (F.Itypdata == 0)
        kind = F.iPow == 1 ? " F2 and Sig(F2) have been input (from powder or twinned crystal)"
                           : " F2 and Sig(F2) have been input";
    else if (F.Itypdata == 1)
        kind = " F and Sig(F) have been converted to F2, Sig(F2)";
    else
        kind = " Flipping Ratios  R= I+/I- have been input";
    listing(" -> Type of data: " + kind);
    if (r.flipping) {
        listing("(a,f8.4)", {"   Polarization degree of beam +: ", F.polarp});
        listing("(a,f8.4)", {"   Polarization degree of beam -: ", F.polarm});
        if (F.Nuclear_Flag != 0)
            listing("   Nuclear structure factors read from input flipping-ratios file ");
    }
    if (F.UB_mat == 1) {
        std::string line;
        for (int i = 0; i < 3; ++i) {
            if (!r.rd.next(line, true))
                stop_format_item(r);
            float a = 0, b = 0, c = 0;
            lkrn_runtime::read_list(line, {a, b, c});
            F.UB(i, 0) = a;
            F.UB(i, 1) = b;
            F.UB(i, 2) = c;
        }
        F.Has_UB = true;
        listing(" -> Orientation Matrix (UB): ");
        for (int i = 0; i < 3; ++i)
            listing("(3f12.6)", {F.UB(i, 0), F.UB(i, 1), F.UB(i, 2)});
    }
    r.dmin = r.rpp.Dmin_User;
    if (r.dmin > 0.001f)
        listing("(a,f8.4,a)",
                {" => Only reflections with d > dmin: ", r.dmin, " Angstroms are considered"});
}

Vec3 kvector(const Int_Reading &r, int j) {
    return Vec3{t::Kvec_Param_Table.value(r.phase, j, 1), t::Kvec_Param_Table.value(r.phase, j, 2),
                t::Kvec_Param_Table.value(r.phase, j, 3)};
}

// The file's propagation vectors: their count must agree with the control
// file's; a vector that differs is said.
// The file and the line of the vector block come first: a run of several phases or patterns
// reads several such files.
[[noreturn]] void stop_at_vectors(const Int_Reading &r, const std::string &text,
                                  const std::string &detail = {}) {
    lkrn_front_end::Write_Message(" Integrated intensity file " + r.name + ", line " +
                                  lkrn_runtime::int_text(r.rd.line_number) + ":" + text + detail);
    stop(text);
}

void check_propagation_vectors(Int_Reading &r) {
    if (r.nvk == 0)
        return;
    std::string line;
    int count = 0;
    if (!r.rd.next(line, true) || lkrn_runtime::read_list(line, {count}) != 0)
        stop_at_vectors(r, " Error reading the k-vectors!! ");
    if (count != r.nvk)
        stop_at_vectors(r, " Wrong number of k-vectors!! ",
                        "(" + lkrn_runtime::int_text(count) + " in the file, " +
                            lkrn_runtime::int_text(r.nvk) + " in the control file)");
    for (int j = 1; j <= count; ++j) {
        if (!r.rd.next(line, true))
            stop_at_vectors(r, " Error reading the k-vectors!! ");
        int num = j;
        float x = 0, y = 0, z = 0;
        if (lkrn_runtime::read_list(line, {num, x, y, z}) != 0) {
            num = j;
            if (lkrn_runtime::read_list(line, {x, y, z}) != 0)
                stop_at_vectors(r, " Error reading the k-vectors!! ");
        }
        const Vec3 k = kvector(r, j);
        if (std::fabs(k[0] - x) >= 1.0E-4f || std::fabs(k[1] - y) >= 1.0E-4f ||
            std::fabs(k[2] - z) >= 1.0E-4f)
            lkrn_front_end::Write_Message_Value(
                " Difference between read and supplied K-vectors: ", j, 0.0f, 1);
    }
}

// The coefficients follow the phase's model; a header naming another
// Becker-Coppens model (1 Gaussian, 2 Lorentzian) is overruled, once.
void warn_extinction_model(const Int_Reading &r) {
    const int model = r.hdr.Ext_Model;
    const int from_header = r.F.Ext_Model == 1 ? 2 : (r.F.Ext_Model == 2 ? 3 : 0);
    const int of_phase = (model == 2 || model == 3) ? model : 0;
    if (r.jtyp != -1 && !r.clusters && !r.flipping && from_header != of_phase)
        lkrn_front_end::Write_Message(
            " WARNING: extinction model " + lkrn_runtime::int_text(r.F.Ext_Model) +
            " of the header of " + r.name + " differs from the phase's model " +
            lkrn_runtime::int_text(model) + ": the phase's model is used");
}

// Indices 0 0 0 end the list; lines after them were read by nobody, so a file edited
// by hand (a record set to 0 0 0, a list pasted behind another) lost them unsaid.
void warn_lines_after_end(Int_Reading &r) {
    const int end_line = r.rd.line_number;
    int after = 0;
    std::string line;
    while (r.rd.next(line, true))
        if (!lkrn_text::trim(line).empty())
            ++after;
    if (after > 0)
        lkrn_front_end::Write_Message(
            " WARNING: line " + lkrn_runtime::int_text(end_line) + " of " + r.name +
            " gives the indices 0 0 0, which end the list of reflections: the " +
            lkrn_runtime::int_text(after) + " lines after it are not read");
}

// A sigma below zero, or a value that is no number, is no measurement: squared into
// its weight it passed for a good one. A zero sigma (stored as 0.001) weighs its
// reflection a million times any other; it is counted and said after the list.
void check_observation(Int_Reading &r, const Line_Values &v) {
    const auto where = [&] {
        return " in line " + lkrn_runtime::int_text(r.rd.line_number) + " of file " + r.name;
    };
    if (!std::isfinite(v.F2) || !std::isfinite(v.sF2))
        stop(" An observation or its sigma that is NaN or infinite" + where());
    if (v.sF2 < 0.0f)
        stop(" Negative sigma " +
             std::string(lkrn_text::trim(lkrn_runtime::write_fmt("(g14.6)", {v.sF2}))) + where());
    if (v.sF2 < 1.0E-8f && r.zero_sigmas++ == 0)
        r.first_zero_sigma = r.rd.line_number;
}

// The items of one reflection line by the format; false at the end of the
// list (end of file, a line the format does not read, or 0 0 0 0).
bool read_reflection_line(Int_Reading &r, std::string &line, Line_Values &v) {
    if (!r.rd.next(line, true))
        return false;
    if (line.size() > 200)
        line.resize(200);
    v = Line_Values{};
    std::array<lkrn_runtime::In, 13> in{v.h,    v.k,    v.l,    v.nv,   v.F2,   v.sF2, v.icod,
                                        v.a[0], v.a[1], v.a[2], v.a[3], v.a[4], v.a[5]};
    std::array<lkrn_runtime::In, 12> in_plain{v.h,    v.k,    v.l,    v.F2,   v.sF2,  v.icod,
                                              v.a[0], v.a[1], v.a[2], v.a[3], v.a[4], v.a[5]};
    int ios = 0;
    if (r.nvk != 0) {
        const std::size_t n_items = r.jtyp == -1 ? 11 : 10;
        ios = lkrn_runtime::read_fmt(line, r.fmt,
                                     std::span<const lkrn_runtime::In>(in.data(), n_items));
    } else {
        const std::size_t n_items =
            r.flipping ? (r.F.Nuclear_Flag != 0 ? 12 : 11) : (r.jtyp == -1 ? 10 : 9);
        ios = lkrn_runtime::read_fmt(line, r.fmt,
                                     std::span<const lkrn_runtime::In>(in_plain.data(), n_items));
    }
    if (ios != 0) {
        // The list ends here, as it always has; the reflections after the line are lost, so
        // the line is named.
        if (!lkrn_text::trim(line).empty())
            lkrn_front_end::Write_Message(" WARNING: line " +
                                          lkrn_runtime::int_text(r.rd.line_number) + " of " +
                                          r.name + " cannot be read with the format " + r.fmt +
                                          ": the list of reflections ends there");
        return false;
    }
    if (v.h == 0 && v.k == 0 && v.l == 0 && v.nv == 0) {
        warn_lines_after_end(r);
        return false;
    }
    // The packed code holds indices of -128..127: one beyond them spilt into its neighbour's
    // bits (and near the end of int wrapped round).
    for (int h : {v.h, v.k, v.l})
        if (h < -128 || h > 127)
            stop(" Index " + lkrn_runtime::int_text(h) + " outside -128..127 in line " +
                 lkrn_runtime::int_text(r.rd.line_number) + " of file " + r.name);
    if (v.nv < 0 || v.nv > r.nvk)
        stop(" Propagation vector number " + lkrn_runtime::int_text(v.nv) + " outside 0.." +
             lkrn_runtime::int_text(r.nvk) + " in line " +
             lkrn_runtime::int_text(r.rd.line_number) + " of file " + r.name);
    check_observation(r, v);
    return true;
}

// The next reflection's place: the list fills from the end of the arrays.
std::size_t reflection_room(Int_Reading &r) {
    ++r.m;
    if (r.m > r.maxr) {
        listing("(a,i8)", {" -> Too many reflections!!! More than :", r.maxr});
        lkrn_front_end::Write_Message_Value(" Too many reflections, more than :", r.maxr, 0.0f, 1);
        stop(" Too many reflections ");
    }
    return static_cast<std::size_t>(r.maxr - r.m);
}

// The reflection's code: its domain, or 0 for one that the group forbids,
// negated for one that only magnetic scattering reaches.
void classify_reflection(Int_Reading &r, std::size_t n, const Line_Values &v, int icod) {
    auto &ra = wa::Reflection_Arrays;
    const std::size_t ps = r.ps;
    const Vec3i H{v.h, v.k, v.l};
    auto forbidden = [&] {
        listing("(a,3i4,a,i3,a)", {" -> Reflection: (", v.h, v.k, v.l, ")  of domain ", icod,
                                   " is forbidden (excluded)"});
        ra.ICOD(n, ps) = 0;
    };
    ra.ICOD(n, ps) = icod;
    if (r.clusters) {
        ra.MLT(n, ps) = ru::hkl_multi(H, r.sym.SpG, true);
    } else if (std::abs(r.hdr.Jbt) == 10 && r.hdr.Isy == 2) {
        ra.IHKL(n, ps) = 2;
        const auto &mg = r.sym.MagSpG;
        const int nlat = std::min<int>(mg.Num_Lat, static_cast<int>(mg.Latt_trans.size()));
        if (nlat > 1 && ru::hkl_lat_absent(H, mg.Latt_trans, nlat)) {
            forbidden();
        } else {
            const bool absent = ru::Hkl_Absent_Mag(H, mg);
            const bool status = ru::Hkl_Mag_Status(H, mg);
            if (absent && !status) {
                ra.IHKL(n, ps) = 1;
                ra.ICOD(n, ps) = -icod;
            } else if (!absent && status) {
                ra.IHKL(n, ps) = 0;
            }
        }
    } else {
        const int jbt = std::abs(r.hdr.Jbt);
        // The time reversals of a group from its symbol are its operators', never its
        // centrings': what a centring forbids no moment reaches either. With propagation
        // vectors that holds for a fundamental, which takes the nuclear part alone, and for a
        // satellite G + k of such a G: the sites the centring relates differ by the phase of k,
        // which cancels the rest.
        const auto &g = r.sym.SpG;
        const bool centring_forbids = r.hdr.Isy == 0 && g.Num_Centring > 1 &&
                                      ru::hkl_lat_absent(H, g.Latt_trans, g.Num_Centring);
        if (v.nv != 0 && centring_forbids) {
            forbidden();
        } else if ((jbt == 0 || jbt == 4 || jbt == 10) && ru::hkl_absenti(H, g)) {
            if ((r.sym.Magnetic_Only || t::Phase_Symmetry(r.phase).MagMat != 0) &&
                !centring_forbids)
                ra.ICOD(n, ps) = -icod;
            else
                forbidden();
        }
    }
}

// Indices, vector, observation, the line's first reals and what follows the
// format's columns.
void store_reflection(Int_Reading &r, std::size_t n, const Line_Values &v, const Vec3 &q, float s,
                      int icod, int columns, std::string_view line, bool lambda2) {
    auto &ra = wa::Reflection_Arrays;
    auto &pa = wa::Point_Arrays;
    const std::size_t ps = r.ps;
    ra.IREFS(n, ps) = lkrn_packed_hkl::Pack_Hkl(v.h, v.k, v.l, 1, r.phase);
    ra.IHKL(n, ps) = v.nv;
    ra.FOBS(n, ps) = v.F2;
    ra.SIGM(n, ps) = v.sF2 < 1.0E-8f ? 0.001f : v.sF2;
    ra.REFS(n, 3, ps) = s;
    for (int c : {0, 1, 2})
        ra.REFS(n, static_cast<std::size_t>(c), ps) = v.a[static_cast<std::size_t>(c)];
    ra.REFS(n, 4, ps) = 0.0f;
    ra.REFS(n, 5, ps) = 0.0f;
    ra.GAM(n, ps) = 1.0f;
    ra.MLT(n, ps) = r.nvk != 0 ? icod : 1;
    if (n < pa.IWW.extent(0))
        pa.IWW(n, ps) = 0;
    ra.extraSXinfo.set(n, ps,
                       columns < static_cast<int>(line.size())
                           ? line.substr(static_cast<std::size_t>(columns))
                           : std::string_view());
    classify_reflection(r, n, v, icod);
    if (lambda2 && n < pa.IWW.extent(0))
        pa.IWW(n, ps) = Double_Forbidden(q, r.phase) ? 0 : icod;
    if (r.pp.Irf == -4) {
        ra.ASFA(n, ps) = v.a[0];
        ra.BSFA(n, ps) = v.a[1];
    }
}

// The terms of the data kind: the geometric factor of peak clusters, the
// flipping ratio's polarisation terms, the time-of-flight and Becker-Coppens
// factors of single crystals.
void kind_terms(Int_Reading &r, std::size_t n, const Line_Values &v, const Vec3 &q, float s) {
    auto &ra = wa::Reflection_Arrays;
    const auto &F = r.F;
    const std::size_t ps = r.ps;
    const int model = r.hdr.Ext_Model;
    const float volume = r.sym.Cell.CellVol;
    if (F.iPow == 2) {
        const float u = F.Lambda * F.Lambda * s * s;
        if (u > 1.0f) {
            listing(" Error in the list of reflections (sin^2(Theta) > 1, Check unit cell!)  "
                    "Reflection:");
            listing("(a,3i4)", {" -> ", v.h, v.k, v.l});
            stop(" Error in the list of reflections ");
        }
        ra.REFS(n, 0, ps) =
            Cluster_Correction(r.jtyp, ra.MLT(n, ps), u, F.MuR, F.Cthm, F.Pol_Const);
    } else if (F.iPow == -2) {
        ra.REFS(n, 0, ps) = 1.0f;
    } else if (r.flipping) {
        ra.REFS(n, 4, ps) = v.a[3];
        ra.REFS(n, 5, ps) = v.a[4];
        if (F.Has_UB) {
            const lkrn_vec3::Mat3 &U = F.UB;
            Vec3 z{};
            for (int i = 0; i < 3; ++i)
                z[static_cast<std::size_t>(i)] = U(i, 0) * q[0] + U(i, 1) * q[1] + U(i, 2) * q[2];
            const float zz = z[0] * z[0] + z[1] * z[1] + z[2] * z[2];
            ra.GAM(n, ps) = zz > 0.0f ? 1.0f - z[2] * z[2] / zz : 1.0f;
        }
    } else if (r.jtyp == -1) {
        const float lam = v.a[0];
        const float th = 0.5f * v.a[1] * Deg;
        const float st = std::sin(th);
        ra.REFS(n, 4, ps) = lam;
        if (volume > 0.0f && st != 0.0f)
            ra.REFS(n, 0, ps) =
                1000.0f * v.a[3] * lam * lam * lam * lam / (volume * volume * st * st);
        if (model == 2 || model == 3) {
            float A = 0, B = 0;
            becker_coppens(model == 2, std::cos(2.0f * th), A, B);
            ra.REFS(n, 1, ps) = A;
            ra.REFS(n, 2, ps) = B;
        }
    } else {
        float k = 0, A = 0, B = 0;
        if (Becker_Coppens_Terms(model, F.Lambda, s, volume, k, A, B)) {
            ra.REFS(n, 0, ps) = k;
            ra.REFS(n, 1, ps) = A;
            ra.REFS(n, 2, ps) = B;
        }
    }
}

// The reflection lines up to the end of the list; those beyond the d-spacing
// limit are passed over.
void read_reflections(Int_Reading &r) {
    warn_extinction_model(r);
    int columns = 0;
    lkrn_string_utilities::NumCol_from_NumFmt(r.fmt, columns);
    const bool lambda2 =
        std::fabs(t::Phase_Param_Table.code(r.phase, Phase_Slot::Lambda_Half, r.pattern)) > 0.0f ||
        t::Phase_Param_Table.value(r.phase, Phase_Slot::Lambda_Half, r.pattern) > 1.0E-4f;
    r.m0 = r.m;
    std::string line;
    Line_Values v;
    while (read_reflection_line(r, line, v)) {
        Vec3 q{static_cast<float>(v.h), static_cast<float>(v.k), static_cast<float>(v.l)};
        if (v.nv != 0) {
            const Vec3 k = kvector(r, v.nv);
            q = Vec3{q[0] + k[0], q[1] + k[1], q[2] + k[2]};
        }
        const float s = ru::hs_r(q, r.sym.Cell);
        if (r.dmin > 0.001f && s > 0.0f && 0.5f / s < r.dmin)
            continue;
        const std::size_t n = reflection_room(r);
        int icod = v.icod;
        if (r.clusters)
            icod = icod == 0 ? 1 : icod;
        else if (icod < 0 || icod > 24) {
            icod = 0;
            if (r.bad_codes++ == 0)
                r.first_bad_code = r.rd.line_number;
        }
        store_reflection(r, n, v, q, s, icod, columns, line, lambda2);
        kind_terms(r, n, v, q, s);
    }
    lkrn_runtime::close_unit(Unit);
    if (r.zero_sigmas > 0)
        lkrn_front_end::Write_Message(
            " WARNING: " + lkrn_runtime::int_text(r.zero_sigmas) + " reflections of " + r.name +
            " have zero sigma (the first on line " + lkrn_runtime::int_text(r.first_zero_sigma) +
            "): their sigma is taken as 0.001");
    // A batch number of a data reduction read as the scale code: those records were dropped
    // unsaid.
    if (r.bad_codes > 0)
        lkrn_front_end::Write_Message(
            " WARNING: " + lkrn_runtime::int_text(r.bad_codes) + " reflections of " + r.name +
            " have a code outside 0..24 (the first on line " +
            lkrn_runtime::int_text(r.first_bad_code) + "): they are excluded");
}

// The phase's count and data kind in the tables; none read stops the run.
void count_reflections(Int_Reading &r) {
    const int count = r.m - r.m0;
    r.F.Nref_Read = count;
    t::Nref_Int(r.pattern, r.phase) = count;
    r.rpp.NREF_PH = count;
    t::Itypdata(r.pattern, r.phase) = r.F.Itypdata;
    // The structure factors read the data type: exact |F|^2 below 2.
    t::Int_Data_Type(r.pattern, r.phase) = r.F.iPow;
    t::Lambda_Int(r.pattern, r.phase) = r.F.Lambda;
    if (count != 0)
        return;
    lkrn_front_end::Write_Message(
        " No reflection read: Probably the format given in the INT file is wrong");
    lkrn_front_end::Write_Message(" The used format is: " + r.fmt);
    lkrn_front_end::Write_Message(" Remember that, even if not given, the program expect to "
                                  "read four real numbers after  F^2  & Sigma(F^2)");
    lkrn_front_end::Write_Message(" In the case of flipping ratio data, the program expect to "
                                  "read five/six real numbers after  F^2  & Sigma(F^2)");
    stop(" Zero reflections!! ");
}

// F to F^2 (every value, negative ones too), then the sums of the observed
// reflections, fundamental and satellite apart.
void square_and_sum(Int_Reading &r) {
    auto &ra = wa::Reflection_Arrays;
    auto &F = r.F;
    const std::size_t ps = r.ps;
    const float nsig = t::N_Sigma(r.pattern, r.phase);
    const bool unit_variance = F.Itypdata == 1 && t::Iwg(r.pattern) == 1;
    bool allowed = false;
    for (int j = r.m0 + 1; j <= r.m; ++j) {
        const auto n = static_cast<std::size_t>(r.maxr - j);
        if (F.Itypdata == 1) {
            const float f = ra.FOBS(n, ps);
            // 2 F sigma(F) vanishes with F: an unobserved F of 0 weighed a million times a
            // strong one. Below sigma(F) the modulus is taken as sigma(F), as SHELXL does.
            const float sf = ra.SIGM(n, ps);
            ra.SIGM(n, ps) = std::max(2.0f * sf * std::max(std::fabs(f), sf), 0.001f);
            ra.FOBS(n, ps) = f * std::fabs(f);
        }
        // A twin observation counts when some row of its group is allowed, as the least
        // squares and the agreement factors take it.
        const bool member = ra.FOBS(n, ps) < 0.0f && F.iPow != 0;
        allowed = allowed || ra.ICOD(n, ps) != 0;
        if (member)
            continue;
        const bool counts = allowed;
        allowed = false;
        if (!counts)
            continue;
        const float o = ra.FOBS(n, ps), sg = ra.SIGM(n, ps);
        const float val = r.flipping ? std::fabs(o - 1.0f) : o;
        if (val < nsig * sg)
            continue;
        auto &part = ra.IHKL(n, ps) != 0 && r.nvk != 0 ? F.Sat : F.Fund;
        add_sums(part, val, sg, unit_variance);
        add_sums(F.All, val, sg, unit_variance);
    }
    F.Mean_Variance = F.All.Nobs > 0 ? F.All.SumSig2 / static_cast<float>(F.All.Nobs) : 0.0f;
    t::Mean_Variance(r.pattern, r.phase) = F.Mean_Variance;
}

void list_statistics(const Int_Reading &r) {
    const auto &F = r.F;
    listing("(a,f6.2,a)",
            {" -> Reflections included only when F2>", t::N_Sigma(r.pattern, r.phase), "* sF2"});
    listing("(a,i8)", {" -> Nobserv (I>n*sigma): ", F.All.Nobs});
    listing("(a,i8)", {" -> Total Number of reflections: ", F.Nref_Read});
    listing("(a,g14.6,a,g14.6,a,g14.6)",
            {" -> SumF:", F.All.SumF, " SumF2:", F.All.SumF2, " SumF2w:", F.All.SumF2w});
    listing(" => Weighting Scheme:");
    if (t::Iwg(r.pattern) == 1) {
        listing(" => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance");
        listing("(a,g14.6)", {"    Mean Variance for unit Weighting:", F.Mean_Variance});
    } else if (t::Iwg(r.pattern) == 2) {
        listing(" => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)");
    } else {
        listing(" => Conventional weight: w(H)=1.0/Variance(GobsH)");
    }
}

} // namespace

void Read_Integrated_Intensities(int pattern, int phase) {
    Int_Reading r{pattern,
                  phase,
                  static_cast<std::size_t>(pattern - 1),
                  static_cast<std::size_t>(phase - 1),
                  it::int_file(pattern, phase),
                  t::Phase_Header(phase),
                  t::Phase_Pattern(phase, pattern),
                  refl::phase_symmetry(phase),
                  refl::phase_in_pattern(phase, pattern),
                  lkrn_run_dimensions::Run_Dimensions.MaxREFLX,
                  t::Phase_Pattern(phase, pattern).Jtyp,
                  t::Phase_Header(phase).Nvk,
                  {},
                  {},
                  {}};
    open_int_file(r);
    read_header(r);
    widen_format(r);
    read_data_kind(r);
    read_type_and_orientation(r);
    check_propagation_vectors(r);
    read_reflections(r);
    count_reflections(r);
    square_and_sum(r);
    list_statistics(r);
    file_in_hand.clear();
}

} // namespace lkrn_integrated_intensity_file
