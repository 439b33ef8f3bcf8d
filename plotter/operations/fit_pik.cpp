/*
 * Saves the single-peak fit as a .pik text file and restores it, in a constant-wavelength and a
 * time-of-flight layout. Reading goes record by record into the shared Fit_Model and
 * Fit_Conditions, while writing takes the refined values and flags from Fit_Vector and the range,
 * background positions and run settings from the other two. The vector is laid out as globals,
 * then background heights, then a fixed block per peak; the writers and the name setters both
 * count on that order. Reader and writers must also agree on the sequence of lines, since values
 * are recognised by position alone.
 */
#include "plotter/operations/fit_pik.h"

#include <cmath>

#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter/state/fit_model.h"

namespace lkrn_plotter {

namespace rt = lkrn_runtime;
using lkrn_optimization_lsq::Lsq_Parameter_Vector;
using lkrn_text::trim;

namespace {

// Applied after the "!" test, so text beyond this column is dropped from a data line without an
// error.
constexpr std::size_t Pik_Line_Length = 150;
// The peak limit follows the size of the model's peak table, so the check in Read_Pik_File moves
// with it.
constexpr int Max_Pik_Peaks = Max_Fit_Points;

// A reader failure: the file closed, the status and the message.
void pik_failure(int unit, const std::string &why, int &status, std::string &message) {
    // Expects an open unit, so the reader calls this only once open_unit has succeeded; the failed
    // open sets its message itself.
    rt::close_unit(unit);
    status = -1;
    message = why;
}

// Number padded with zeros to at least width digits, more when it needs them.
std::string zero_padded(long long n, std::size_t width) {
    // Pads the digits first and adds the sign afterwards, so the sign does not count towards the
    // width: -50 at width 4 gives "-0050", and 12345 stays whole.
    std::string digits = rt::int_text(n < 0 ? -n : n);
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return n < 0 ? "-" + digits : digits;
}

// Appends to the text being built; the newline is added here, so the formats passed in describe
// one record without its end.
void line(std::string &out, std::string_view fmt, const rt::OutList &items) {
    rt::write_fmt_append(out, fmt, items);
    out += '\n';
}

void text_line(std::string &out, std::string_view text) {
    out += text;
    out += '\n';
}

// Line 3 of both layouts: the range, the counts and the run settings.
void range_line(std::string &out, std::string_view fmt, int n_peaks) {
    // The items must stay in the order in which Read_Pik_File lists them. The three zeros fill the
    // places of inst, job and cont, so values read there are not carried into a saved file. The
    // percentage is written as a whole number, 12.5 becoming 13, because the formats have only
    // integer fields after the range.
    const auto &f = Fit_Model;
    const auto &c = Fit_Conditions;
    line(out, fmt,
         {f.x_ini, f.x_fin, f.n_bac, n_peaks, c.max_cycles, 0, 0, 0, c.weight_mode,
          c.corr_limit_pct, c.box_constrained ? 1 : 0,
          static_cast<int>(std::lround(c.max_change_pct))});
}

// Takes the 1-based parameter number used by the writers, so i must be at least 1; number 1 is
// element 0.
int vector_code(const Lsq_Parameter_Vector &vs, int i) {
    return vs.code[static_cast<std::size_t>(i - 1)];
}
float vector_value(const Lsq_Parameter_Vector &vs, int i) {
    return vs.value[static_cast<std::size_t>(i - 1)];
}

// Clears the whole name table, not just the part about to be filled, so a model with fewer peaks
// keeps no names from a larger one before it.
void blank_names(Lsq_Parameter_Vector &vs) {
    for (auto &n : vs.name)
        n.clear();
}

template <std::size_t G, std::size_t P>
void set_names(Lsq_Parameter_Vector &vs, int n_bac, int n_peaks,
               const std::array<const char *, G> &globals,
               const std::array<const char *, P> &peak) {
    // Fills names in the vector's order, with G globals, n_bac backgrounds and P names per peak.
    // Only the peak names are checked against the table size; the caller must make sure the
    // globals and backgrounds fit.
    blank_names(vs);
    for (std::size_t i = 0; i < G; ++i)
        vs.name[i] = globals[i];
    for (int j = 1; j <= n_bac; ++j)
        vs.name[G + static_cast<std::size_t>(j) - 1] = "background_" + rt::int_text(j);
    for (int k = 1; k <= n_peaks; ++k)
        for (std::size_t q = 0; q < P; ++q) {
            // Zero-based place of name q of peak k. With 9 globals, 3 backgrounds and 4 names per
            // peak, the first name of peak 2 lands at 9 + 3 + 4 = 16, which is parameter 17 in the
            // 1-based count of Write_Cwl_Pik_File.
            const std::size_t i =
                G + static_cast<std::size_t>(n_bac) + P * static_cast<std::size_t>(k - 1) + q;
            if (i < vs.name.size())
                vs.name[i] = peak[q] + rt::int_text(k);
        }
}

} // namespace

bool Read_Pik_Line(int unit, std::string &line) {
    std::string record;
    // Only a "!" in the first column marks a comment. An empty record is returned as a line, so a
    // blank title is accepted. When no record is left, the caller's string keeps its earlier
    // content.
    while (rt::read_record(unit, record) == 0) {
        if (!record.empty() && record[0] == '!')
            continue;
        line = record.substr(0, Pik_Line_Length);
        return true;
    }
    return false;
}

void Read_Pik_File(const std::string &name, int &status, std::string &message) {
    // Success is reported only by the last statement, so each early return leaves -1 behind. The
    // fields are filled in as they are read, which means a failed read can leave part of the model
    // replaced.
    status = -1;
    message.clear();
    auto &f = Fit_Model;
    auto &c = Fit_Conditions;
    rt::Open_Options read_only;
    // The file must already exist, and is opened for reading only.
    read_only.status = rt::Status::Old;
    read_only.action = rt::Action::Read;
    const int unit = rt::free_unit();
    if (unit < 0 || rt::open_unit(unit, name, read_only) != 0) {
        message = "ERROR opening the file: " + std::string(trim(name));
        return;
    }
    std::string buf;
    if (!Read_Pik_Line(unit, buf))
        return pik_failure(unit, "  => Error in pik input file at reading TITLE !", status,
                           message);
    f.title = buf;
    // The record after the title only tells the two layouts apart, whatever it holds.
    std::string kind;
    // Read directly and not through Read_Pik_Line, which would skip this record because the
    // writers begin it with "!".
    if (rt::read_record(unit, kind) != 0)
        return pik_failure(unit, " => End of pik-file at reading, title in file: " + name, status,
                           message);
    // The constant-wavelength writer puts "Ang_init" in this record; without that text the file is
    // read as time of flight. The choice decides the wavelength line, the extra globals and the
    // number of columns per peak.
    const bool cw = kind.substr(0, Pik_Line_Length).find("Ang_init") != std::string::npos;

    int constr = 0;
    // Kept before the list read overwrites them, so that rejected counts can be put back.
    const int held_bac = f.n_bac, held_peaks = f.n_peaks;
    if (!Read_Pik_Line(unit, buf) ||
        rt::read_list(buf, {f.x_ini, f.x_fin, f.n_bac, f.n_peaks, c.max_cycles, f.inst, f.job,
                            f.cont, c.weight_mode, c.corr_limit_pct, constr, c.max_change_pct}) !=
            0)
        return pik_failure(unit,
                           " => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc ! ",
                           status, message);
    // A negative count is no count: the tables would be indexed below their start, so the
    // model keeps the counts it held.
    if (f.n_bac < 0 || f.n_peaks < 0) {
        f.n_bac = held_bac;
        f.n_peaks = held_peaks;
        return pik_failure(unit,
                           " => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc ! ",
                           status, message);
    }
    // A correlation limit below 1, such as a 0 in the file, is replaced by 50 percent.
    if (c.corr_limit_pct < 1)
        c.corr_limit_pct = 50;
    c.box_constrained = constr != 0;

    // The short-circuit keeps the list read from running on an old buffer when no line is left.
    // Two wavelengths are expected in one layout, a single d-to-TOF coefficient in the other.
    const bool wave_ok =
        Read_Pik_Line(unit, buf) && (cw ? rt::read_list(buf, {f.lambda[0], f.lambda[1]})
                                        : rt::read_list(buf, {f.d_to_tof})) == 0;
    if (!wave_ok)
        return pik_failure(unit, " => Error at reading: Lambda1,Lambda2 or d2tof ! ", status,
                           message);
    // Must come before the loops below, which use both counts as table bounds. A count equal to
    // its limit is accepted, and when both are too large the message names the background.
    const bool many_bac = f.n_bac > Max_Pik_Background, many_peaks = f.n_peaks > Max_Pik_Peaks;
    if (many_bac || many_peaks) {
        // Counts beyond the tables are not kept either.
        f.n_bac = held_bac;
        f.n_peaks = held_peaks;
        return pik_failure(unit,
                           many_bac ? " => Error: too many background parameters ! "
                                    : " => Error: too many peak parameters ! ",
                           status, message);
    }

    // These three lines exist only in the constant-wavelength layout. With the six globals that
    // follow they make up the nine that Write_Cwl_Pik_File puts at the head of the vector.
    if (cw) {
        if (!Read_Pik_Line(unit, buf) || rt::read_list(buf, {f.ka2_ratio, f.ka2_ratio_code}) != 0)
            return pik_failure(unit,
                               " => Error at reading Ka2/Ka1 ratio: " + std::string(trim(buf)),
                               status, message);
        for (std::size_t i = 0; i < 2; ++i)
            if (!Read_Pik_Line(unit, buf) || rt::read_list(buf, {f.asym[i], f.asym_code[i]}) != 0)
                return pik_failure(
                    unit, " => Error at reading asymmetry parameter: " + std::string(trim(buf)),
                    status, message);
    }
    // Both layouts have six lines here, but their meaning differs: the writers label them U, V, W,
    // Z, Eta0 and X for constant wavelength, and alpha, beta, Sig-2, Sig-1, Sig-0 and Eta for time
    // of flight.
    for (std::size_t i = 0; i < 6; ++i)
        if (!Read_Pik_Line(unit, buf) ||
            rt::read_list(buf, {f.global_par[i], f.global_code[i]}) != 0)
            return pik_failure(unit,
                               " => Error at reading global parameter: " + std::string(trim(buf)),
                               status, message);
    for (int j = 0; j < f.n_bac; ++j) {
        auto &p = f.bg_points[static_cast<std::size_t>(j)];
        if (!Read_Pik_Line(unit, buf) ||
            rt::read_list(buf, {p.x, p.y, f.bg_code[static_cast<std::size_t>(j)]}) != 0)
            return pik_failure(
                unit, " => Error at reading background parameter: " + std::string(trim(buf)),
                status, message);
    }
    f.n_bg_points = f.n_bac;
    // Without background points there is nothing to widen the range with. The range ends
    // carry the levels of the end points: a start from a line of one or two points rebuilds
    // it from the ends.
    if (f.n_bac > 0) {
        // The first and last points are taken as the lowest and highest x; nothing sorts them
        // here, so the file has to list them in ascending order. With x_ini 10 and a first point
        // at 9.5 the range starts at 9.5. With a first point at 10.5 it still starts at 10, but
        // y_ini takes that point's level.
        const auto &last = f.bg_points[static_cast<std::size_t>(f.n_bac - 1)];
        f.x_ini = std::min(f.x_ini, f.bg_points[0].x);
        f.y_ini = f.bg_points[0].y;
        f.x_fin = std::max(f.x_fin, last.x);
        f.y_fin = last.y;
    }
    for (int k = 0; k < f.n_peaks; ++k) {
        auto &p = f.peaks[static_cast<std::size_t>(k)];
        auto &cd = p.codes;
        // Time-of-flight peaks carry two more shifts, alpha and beta, placed between the width and
        // eta shifts, and so six codes instead of four.
        const bool ok = Read_Pik_Line(unit, buf) &&
                        (cw ? rt::read_list(buf, {p.pos, p.intensity, p.shift_width, p.shift_eta,
                                                  cd[0], cd[1], cd[2], cd[3]})
                            : rt::read_list(buf, {p.pos, p.intensity, p.shift_width, p.shift_alpha,
                                                  p.shift_beta, p.shift_eta, cd[0], cd[1], cd[2],
                                                  cd[3], cd[4], cd[5]})) == 0;
        if (!ok)
            return pik_failure(unit,
                               " => Error at reading peak parameter: " + std::string(trim(buf)),
                               status, message);
        // Every peak in the file counts as included, matching the writers, which save only
        // included peaks.
        p.in_fit = 1;
    }
    rt::close_unit(unit);
    f.n_picked = f.n_peaks;
    f.pik_loaded = true;
    // The file's peaks are no fresh picks: the TOF start keeps their widths and Sig-1.
    f.new_peaks = false;
    status = 0;
}

bool Write_Cwl_Pik_File(float chi2, const std::string &name, const std::string &title) {
    static constexpr std::array<const char *, 9> comments{
        " <= Kalph2/Kalph1 ratio  &  Flag ", " <= Asymmetry-1(S_L)     &    '  ",
        " <= Asymmetry-2(D_L)     &    '  ", " <= Parameter  U         &    '  ",
        " <= Parameter  V         &    '  ", " <= Parameter  W         &    '  ",
        " <= Parameter  Z         &    '  ", " <= Parameter Eta0       &    '  ",
        " <= Parameter  X         &    '  "};
    const auto &f = Fit_Model;
    const auto &vs = Fit_Vector;
    // The peak count comes from the vector's length because Fit_Model may also hold excluded
    // peaks. With 20 parameters and 3 backgrounds it is (20 - 3 - 9) / 4 = 2. A vector too short
    // for the globals and backgrounds gives 0 peaks, not a negative count.
    const int npk = std::max(0, (vs.n_par - f.n_bac - 9) / 4);
    std::string out;
    text_line(out, trim(title));
    text_line(out, "! Ang_init   Ang_fin  Nbac Npeak  Ncyc   Inte  Inst  Jobt  Cont Weight Corr "
                   "Constr   Percent");
    range_line(out, "(2f10.4,13i6)", npk);
    line(out, "(2f12.6,a)", {f.lambda[0], f.lambda[1], "  <=  Lambda1 & Lambda2"});
    text_line(out, "!  Global Profile Parameters:");
    // The reader asks for two values on these lines, so the label after them serves only people
    // reading the file.
    for (int i = 1; i <= 9; ++i)
        line(out, "(f14.6,4x,i2,5x,a)",
             {vector_value(vs, i), vector_code(vs, i), comments[static_cast<std::size_t>(i - 1)]});
    text_line(out, "!  Background Parameters:");
    text_line(out, "!     2Theta        Background   Flag ");
    // The background positions are not refined, so x comes from Fit_Model; the height and its flag
    // come from the vector, after the nine globals.
    for (int j = 1; j <= f.n_bac; ++j)
        line(out, "(2f14.4,i6)",
             {f.bg_points[static_cast<std::size_t>(j - 1)].x, vector_value(vs, 9 + j),
              vector_code(vs, 9 + j)});
    text_line(out, "!  Reflection Parameters:");
    text_line(out, "!       2Theta     Intensity    Shift-FWHM     Shift-Eta    Flags ");
    for (int k = 1; k <= npk; ++k) {
        // First parameter of peak k, counted from 1: with 3 backgrounds, peak 2 starts at 3 + 10 +
        // 4 = 17.
        const int p = f.n_bac + 10 + 4 * (k - 1);
        line(out, "(f14.6,f14.3,2f14.6,4i3)",
             {vector_value(vs, p), vector_value(vs, p + 1), vector_value(vs, p + 2),
              vector_value(vs, p + 3), vector_code(vs, p), vector_code(vs, p + 1),
              vector_code(vs, p + 2), vector_code(vs, p + 3)});
    }
    line(out, "(a,f14.6)", {"!  Chi2 = ", chi2});
    // The text is completed in memory before the file is touched, so one call decides success or
    // failure.
    return rt::replace_file_text(name, out) == 0;
}

bool Write_Tof_Pik_File(float chi2, const std::string &name, const std::string &title) {
    static constexpr std::array<const char *, 6> comments{
        " <= Global-Alpha &  Flag ", " <= Global-Beta  &       ", " <= Sig-2        &       ",
        " <= Sig-1        &       ", " <= Sig-0        &       ", " <= Eta          &       "};
    const auto &f = Fit_Model;
    const auto &vs = Fit_Vector;
    // Six globals and six parameters per peak in this layout: 20 parameters with 2 backgrounds
    // give (20 - 2 - 6) / 6 = 2 peaks.
    const int npk = std::max(0, (vs.n_par - f.n_bac - 6) / 6);
    std::string out;
    text_line(out, trim(title));
    text_line(out, "!    TOF_init       TOF_fin      Nbac Npeak  Ncyc  Inst  Jobt  Cont Weight "
                   "Corr Constr Percent ");
    range_line(out, "(2f15.4,10i6)", npk);
    line(out, "(f14.6,a)", {f.d_to_tof, "  <=  d to T.O.F. coefficient"});
    text_line(out, "!  Global Profile Parameters:");
    for (int i = 1; i <= 6; ++i)
        line(out, "(f14.4,4x,i2,5x,a)",
             {vector_value(vs, i), vector_code(vs, i), comments[static_cast<std::size_t>(i - 1)]});
    text_line(out, "!  Background Parameters:");
    text_line(out, "!       TOF        Background   Flag ");
    for (int j = 1; j <= f.n_bac; ++j)
        line(out, "(2f14.4,i6)",
             {f.bg_points[static_cast<std::size_t>(j - 1)].x, vector_value(vs, 6 + j),
              vector_code(vs, 6 + j)});
    text_line(out, "!  Reflection Parameters:");
    text_line(out, "!    TOF-Bragg     Intensity   Shift-sigma   Shift-alpha    Shift-beta    "
                   "Shift-eta   Flags");
    for (int k = 1; k <= npk; ++k) {
        // With 2 backgrounds, peak 2 starts at 2 + 7 + 6 = 15, counted from 1.
        const int p = f.n_bac + 7 + 6 * (k - 1);
        // All six values are added before the six flags, since the format and the reader both
        // expect them grouped that way.
        rt::OutList items;
        for (int q = 0; q < 6; ++q)
            items.add(vector_value(vs, p + q));
        for (int q = 0; q < 6; ++q)
            items.add(vector_code(vs, p + q));
        line(out, "(6f14.4,2x,6i2)", items);
    }
    line(out, "(a,e14.6)", {"!  Chi2 = ", chi2});
    return rt::replace_file_text(name, out) == 0;
}

std::string Fit_File_Root(const std::string &name) {
    const std::string whole(trim(name));
    // Both searches run from the end. In "run.1/data" the dot lies before the slash, so the whole
    // name is the root; "dir/a.dat" gives "dir/a". A name that begins with its only dot, such as
    // ".pik", also stays whole.
    const auto dot = whole.rfind('.');
    const auto slash = whole.rfind('/');
    // A dot of a folder's name is no extension.
    if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot <= slash + 1))
        return whole;
    return whole.substr(0, dot);
}

std::string Cwl_Pik_File_Name(const std::string &name) {
    const auto &f = Fit_Model;
    // Without background points the scale is 10. A range from 10.5 to 120 then gives "-0105-1200";
    // the cast cuts off further decimals. The result is not tested for existence, so the same root
    // and range lead to the same name again.
    const float last_x = f.n_bac > 0 ? f.bg_points[static_cast<std::size_t>(f.n_bac - 1)].x : 0;
    const float scale = last_x <= 180.0f ? 10.0f : 1.0f;
    const auto part = [&](float x) { return zero_padded(static_cast<long long>(scale * x), 4); };
    return Fit_File_Root(name) + "-" + part(f.x_ini) + "-" + part(f.x_fin) + ".pik";
}

std::string Tof_Pik_File_Name(const std::string &name) {
    const std::string root = Fit_File_Root(name);
    std::string candidate = root + ".pik";
    // Tries root.pik, root_01.pik, root_02.pik and so on; the number simply grows to three digits
    // after 99.
    for (long long n = 1; rt::file_exists(candidate); ++n)
        candidate = root + "_" + zero_padded(n, 2) + ".pik";
    return candidate;
}

void Set_Cwl_Parameter_Names(Lsq_Parameter_Vector &vs, int n_bac, int n_peaks) {
    // The 9 and 4 must match the offsets in Write_Cwl_Pik_File, and the names must follow the
    // vector's order.
    set_names<9, 4>(vs, n_bac, n_peaks,
                    {"Ka2/Ka1-ratio", "Asym-1(S_L)", "Asym-2(D_L)", "U-Caglioti", "V-Caglioti",
                     "W-Caglioti", "Z-parameter", "Eta0-PV", "X-PV"},
                    {"Bragg_Pos_", "Intensity_", "Shf_Gamma_", "Shf_EtaPV_"});
}

void Set_Tof_Parameter_Names(Lsq_Parameter_Vector &vs, int n_bac, int n_peaks) {
    // Six globals and six names per peak, in the order in which Write_Tof_Pik_File writes the
    // columns.
    set_names<6, 6>(
        vs, n_bac, n_peaks,
        {"Global-alpha", "Global-beta", "Global-Sig-2", "Global-Sig-1", "Global-Sig-0",
         "Global-eta"},
        {"TOF___Pos_", "Intensity_", "Shf_Sigma_", "Shf_Alpha_", "Shf__Beta_", "Shf___Eta_"});
}

} // namespace lkrn_plotter
