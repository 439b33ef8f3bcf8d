// The profile files of four other refinement programs, read into the same curves as the
// suite's own: JANA2000/2006 (.prf), RIETAN-2000 (.pat), DEBVIN (.gra) and XND (.PLG with its
// .hkl). Each file is taken whole first, so that the store can be grown to it and a file that
// ends early ends its lists instead of repeating its last line.
#include "plotter-older/result-files/cvl_prf_others.h"

#include <algorithm>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/operations/refinement_plot.h"
#include "plotter-older/result-files/cvl_prf_cif.h"

namespace curvista_result_files {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
namespace ops = curvista_operations;
using lkrn_text::trim;
using lkrn_text::trim_left;

namespace {

// Reads four foreign profile layouts into the common curves: x in curves 1-3, observed and
// calculated intensities in Y of curves 1 and 2, and Bragg ticks or a fourth data column in curve
// 4. The JANA and RIETAN readers go on from where unit 1 stands, while the DEBVIN and XND readers
// reopen the file themselves. Each one grows the arrays through grown_to before it stores
// anything. Read statuses pass through cp::ios to the error handler, and success_flag carries the
// verdict back. A reader that gets to its end sets the plot window last, once the point counts are
// known.
constexpr int Unit = 1;

bool starts(std::string_view s, std::string_view head) {
    return s.substr(0, head.size()) == head;
}

std::string name_of_file() {
    return std::string(trim(cp::data_file_name));
}

// The rest of unit 1, a text a record (128 or 256 characters as the reader takes them).
std::vector<std::string> rest_of_file(std::size_t width) {
    std::vector<std::string> out;
    // Each record is cut to the width. The status that ends the loop stays in cp::ios, where the
    // JANA and RIETAN readers look for a real error.
    for (std::string line; (cp::ios = rt::read_record(Unit, line)) == 0;)
        out.push_back(line.substr(0, width));
    return out;
}

// A failure that the error handler reports with its message.
void fail(std::string_view message) {
    // There is no read status behind these failures, so a positive one is set for the handler. The
    // caller still has to return by itself.
    cp::ios = 1;
    macros::gestion_des_erreurs(name_of_file(), message);
}

// For a read that has a status of its own: false means that the handler has cleared success_flag
// and the caller must stop.
bool judged(int status, std::string_view message) {
    cp::ios = status;
    macros::gestion_des_erreurs(name_of_file(), message);
    return cp::success_flag != 0;
}

// Each index takes three characters, so 1, 0, -2 gives "(  1  0 -2)".
std::string label_of(std::span<const int> indices) {
    std::string s = "(";
    for (int v : indices)
        s += rt::write_fmt("(i3)", {v});
    return s + ")";
}

// n must cover both the points and the ticks, since the readers then store up to it. The second
// growth is skipped after a failed first one, so that allocation_ok still tells of the failure.
bool grown_to(int n) {
    verif_allocate_xy(n);
    if (allocation_ok)
        verif_allocate_reflexions(n);
    if (!allocation_ok)
        cp::success_flag = 0;
    return allocation_ok;
}

void finish_angles() {
    cp::data_2theta = true;
    cp::data_tof = cp::data_energy = false;
}

// The window runs from the first point to the last, not from the smallest x to the largest, so it
// relies on the order of the file. Without points the old limits stay, but the rows are still
// placed.
void plot_window_and_rows() {
    if (cp::nombre_de_points(1) >= 1) {
        cp::x_min_user = cp::X(1, 1);
        cp::x_max_user = cp::X(cp::nombre_de_points(1), 1);
    }
    ops::position_y3y4();
}

} // namespace

// The file is an optional "Block" line, a header of integers, the reflections up to " 999" and the
// profile up to "999.". A header that begins with 2 gives the kind of x, the phases and their
// dimensions; with another first value the first two reflection lines are looked at instead.
void lecture_fichier_jana2000_2006_prf() {
    const std::string name = name_of_file();
    const char *First = "Error reading first line of Jana      file !";
    std::vector<std::string> lines = rest_of_file(128);
    // Only a positive status is an error; a negative one is the normal end of the file.
    if (!judged(cp::ios > 0 ? cp::ios : 0, First))
        return;
    // A reflection line gives two ticks when there are two wavelengths, hence twice the lines: 500
    // lines make room for 1001.
    if (!grown_to(static_cast<int>(lines.size()) * 2 + 1))
        return;
    cp::code.fill(1);
    // 2theta is the default, which a header beginning with 2 may change below.
    finish_angles();
    std::size_t at = 0;
    const auto next = [&](std::string &line) {
        if (at >= lines.size())
            return false;
        line = lines[at++];
        return true;
    };
    std::string line;
    if (!next(line)) {
        fail(First);
        return;
    }
    if (starts(trim_left(line), "Block")) {
        if (!next(line)) {
            fail(First);
            return;
        }
        detail::message(" ! Only the first data block of the Jana      file will be displayed  !",
                        "Curvista message: " + name);
    }
    int items = 0;
    macros::nombre_de_colonnes(line, items);
    cp::success_flag = 1;
    if (items < 2 || items > 19) {
        fail(First);
        return;
    }
    // Sized to the counted columns, so that the list read asks for exactly as many integers as the
    // line holds.
    std::vector<int> h(static_cast<std::size_t>(items), 0);
    if (!judged(rt::read_list(line, {std::span<int>(h)}), First))
        return;
    const bool two_waves = h[1] == 1;
    cp::x_space = 1;
    int d = 3;
    bool three_f = true;
    // For example "2 0 0 2 3 4" means one wavelength, 2theta, and two phases of dimensions 3 and
    // 4, which makes d 4.
    if (h[0] == 2) {
        const int kind = items > 2 ? h[2] : 0;
        cp::data_2theta = kind == 0;
        cp::data_tof = kind == 1 || kind == 2;
        cp::data_energy = kind == 3;
        if (kind == 2)
            cp::x_space = 3;
        const int phases = items > 3 ? h[3] : 0;
        if (phases == 0) {
            fail(First);
            return;
        }
        if (phases > 15) {
            fail("Max. number of phases > " + rt::int_text(15) + " !");
            return;
        }
        d = 0;
        for (int p = 0; p < phases; ++p) {
            // The dimensions start at h[4]. Fifteen phases end at h[18], which agrees with the
            // limit of 19 items. One that the line does not hold counts as 0 and is refused.
            const std::size_t k = static_cast<std::size_t>(4 + p);
            const int n = k < h.size() ? h[k] : 0;
            if (n < 1) {
                fail(First);
                return;
            }
            // All reflection lines are read with one format, so the largest dimension sets the
            // number of index fields.
            d = std::max(d, n);
        }
        // idx below has room for six indices.
        if (d > 6) {
            fail("Dimension limited to 6 !");
            return;
        }
        cp::nb_phases = phases;
    } else {
        std::string first, second;
        if (!next(first) || !next(second)) {
            fail("Error reading Jana      file !");
            return;
        }
        const std::size_t dot = first.rfind('.');
        const int p = dot == std::string::npos ? 0 : static_cast<int>(dot) + 1;
        if (p < 17 || (p - 17) % 4 != 0) {
            fail(First);
            return;
        }
        d = 3 + (p - 17) / 4;
        if (d > 6) {
            fail("Dimension limited to 6 !");
            return;
        }
        int c = 0;
        macros::nombre_de_colonnes(second, c);
        cp::success_flag = 1;
        // Besides the d indices and two more fields, a line holds one or two groups of values.
        // Groups of four give d + 6 or d + 10 columns, groups of three d + 5 or d + 8.
        if (c == d + 6 || c == d + 10)
            three_f = true;
        else if (c == d + 5 || c == d + 8)
            three_f = false;
        else {
            fail("Unknown Jana      file format !");
            return;
        }
        // The two lines were only looked at; the reflection loop must still read them.
        at -= 2;
    }
    // With d = 3 and one wavelength this is "(3i4,f5.0,i4,2f10.4)". The targets collected in the
    // loop must follow the same order and number of fields.
    const std::string fmt = "(" + rt::int_text(d) + "i4,f5.0,i4," +
                            (!two_waves ? std::string("2f10.4)")
                             : three_f  ? std::string("2(3f10.4,e15.6))")
                                        : std::string("2(2f10.4,e15.6))"));
    int t = 0;
    while (next(line) && !starts(line, " 999")) {
        int idx[6] = {};
        float unused = 0, p1 = 0, s1 = 0, u1 = 0, e1 = 0, p2 = 0, s2 = 0, u2 = 0, e2 = 0;
        int phase = 0;
        std::vector<rt::In> targets;
        for (int k = 0; k < d; ++k)
            targets.emplace_back(idx[k]);
        targets.emplace_back(unused);
        targets.emplace_back(phase);
        targets.emplace_back(p1);
        targets.emplace_back(s1);
        if (two_waves) {
            if (three_f)
                targets.emplace_back(u1);
            targets.emplace_back(e1);
            targets.emplace_back(p2);
            targets.emplace_back(s2);
            if (three_f)
                targets.emplace_back(u2);
            targets.emplace_back(e2);
        }
        if (!judged(rt::read_fmt(line, fmt, targets), "Error reading h, k, l indices!"))
            return;
        const std::string label = label_of(std::span<const int>(idx, static_cast<std::size_t>(d)));
        const auto tick = [&](float x, int wave) {
            ++t;
            cp::X(t, 4) = x;
            cp::reflexion_record &r = cp::H_ref(t);
            r.tick_row = phase;
            r.wave_index = wave;
            r.hkl_label = label;
        };
        // The tick stands at the first value less the second: 25.13 and 0.02 put it at 25.11.
        tick(p1 - s1, 1);
        // The second wavelength has its own position but shares the label and the phase row.
        if (two_waves)
            tick(p2 - s2, 2);
    }
    cp::nombre_de_points(4) = t;
    // The rows of the ticks read (stale slots past them are another file's).
    int rows = 0;
    for (int k = 1; k <= t; ++k)
        rows = std::max(rows, cp::H_ref(k).tick_row);
    // Replaces the number of phases taken from the header, so the plot has rows only up to the
    // highest one used.
    cp::nb_phases = rows;

    bool six = false;
    // Looks at the first profile row without moving on. Six columns mean that each row ends with
    // its own code.
    if (at < lines.size()) {
        int c = 0;
        macros::nombre_de_colonnes(lines[at], c);
        cp::success_flag = 1;
        six = c == 6;
    }
    int i = 0;
    cp::nb_excluded_regions = 0;
    bool open = false, any_used = false;
    while (next(line) && !starts(trim_left(line), "999.")) {
        float x = 0, yo = 0, yc = 0, s = 0, unused = 0;
        int code = 1;
        const int status = six ? rt::read_list(line, {x, yo, yc, s, unused, code})
                               : rt::read_list(line, {x, yo, yc, s, unused});
        if (!judged(status, "Error reading \"X Yobs Ycalc\" line !"))
            return;
        ++i;
        cp::X(i, 1) = cp::X(i, 2) = cp::X(i, 3) = x;
        cp::Y(i, 1) = yo;
        cp::Y(i, 2) = yc;
        if (cp::sigY.allocated())
            cp::sigY(i, 1) = s;
        // Without a code column, a sigma of practically zero marks the point as left out.
        if (!six && s < 1.0E-6f)
            code = 0;
        cp::code(i) = code;
        any_used = any_used || code != 0;
        // A run of points with code 0 becomes one region. Codes 1, 0, 0, 1 at x = 10, 11, 12, 13
        // open it at 11 and close it at 12, the point before the first used one. When the table is
        // full nothing is opened, so nothing is closed either.
        if (code == 0 && !open && cp::nb_excluded_regions < cp::ALOW.size()) {
            ++cp::nb_excluded_regions;
            cp::ALOW(cp::nb_excluded_regions) = x;
            open = true;
        } else if (code != 0 && open) {
            cp::AHIGH(cp::nb_excluded_regions) = cp::X(i - 1, 1);
            open = false;
        }
    }
    // A run that lasts to the end of the profile closes at its last point.
    if (open)
        cp::AHIGH(cp::nb_excluded_regions) = cp::X(i, 1);
    for (int k = 1; k <= 3; ++k)
        cp::nombre_de_points(k) = i;
    // If no point is marked as used, the codes would exclude the whole profile, so the regions are
    // dropped.
    if (!any_used) {
        cp::nb_excluded_regions = 0;
        cp::ALOW.fill(0.0f);
        cp::AHIGH.fill(0.0f);
    }
    cp::success_flag = 1;
    plot_window_and_rows();
}

// Walks the named sections of the file. Positions and indices come in separate sections, so a tick
// gets its label by order alone. A section that the file ends inside fails the whole reading.
void lecture_fichier_rietan2000_pat() {
    std::vector<std::string> lines = rest_of_file(128);
    if (!judged(cp::ios > 0 ? cp::ios : 0, "Error reading line !"))
        return;
    if (!grown_to(static_cast<int>(lines.size())))
        return;
    cp::nb_phases = 0;
    cp::nombre_de_points(4) = 0;
    cp::nb_excluded_regions = 0;
    std::size_t at = 0;
    const auto next = [&](std::string &line) {
        if (at >= lines.size())
            return false;
        line = lines[at++];
        return true;
    };
    const auto begin = [&] {
        std::string line;
        if (!next(line))
            return false;
        // A line other than BEGIN is reported and used up, then the flag is set back so that the
        // reading goes on.
        if (!starts(line, "BEGIN"))
            info_erroneous_format();
        cp::success_flag = 1;
        return true;
    };
    // The section's lines up to its END; false when the file ends first.
    const auto section = [&](auto &&each) {
        std::string line;
        while (next(line)) {
            if (starts(line, "END"))
                return true;
            // The callback returns false only after judged has cleared success_flag, so both ways
            // of failing leave it at 0.
            if (!each(line))
                return false;
        }
        cp::success_flag = 0;
        return false;
    };
    // Both counters run on over the phases, so the nth index line labels the nth position read.
    int ticks = 0, labels = 0;
    std::string line;
    while (next(line)) {
        if (starts(line, "WAVES/O twoth, yobs, ycal, delta, bg")) {
            if (!begin())
                break;
            int i = 0;
            if (!section([&](const std::string &l) {
                    // A row of NaN is passed over without counting, which keeps the stored points
                    // contiguous.
                    if (starts(l, "NaN NaN NaN NaN NaN"))
                        return true;
                    float x = 0, yo = 0, yc = 0, dl = 0, bg = 0;
                    if (!judged(rt::read_list(l, {x, yo, yc, dl, bg}),
                                "Error readind X, Y, background values"))
                        return false;
                    ++i;
                    cp::X(i, 1) = cp::X(i, 2) = cp::X(i, 3) = x;
                    cp::Y(i, 1) = yo;
                    cp::Y(i, 2) = yc;
                    return true;
                }))
                return;
            for (int k = 1; k <= 3; ++k)
                cp::nombre_de_points(k) = i;
        } else if (starts(line, "WAVES/O xrefl, yrefl") || starts(line, "WAVES/O xppp")) {
            // Nothing is kept from these sections, but their rows must be read past: left to the
            // outer loop, they would be refused as unknown lines.
            if (!begin() || !section([](const std::string &) { return true; }))
                return;
        } else if (starts(line, "WAVES/O xphase_")) {
            ++cp::nb_phases;
            // The digit right after "xphase_" is the tick row; anything else there gives row 0.
            const int k =
                line.size() > 15 && line[15] >= '0' && line[15] <= '9' ? line[15] - '0' : 0;
            if (!begin() || !section([&](const std::string &l) {
                    float x = 0;
                    if (!judged(rt::read_list(l, {x}), "Error reading \"X_ref Ydiff\" line !"))
                        return false;
                    ++ticks;
                    cp::X(ticks, 4) = x;
                    cp::H_ref(ticks).tick_row = k;
                    return true;
                }))
                return;
            cp::nombre_de_points(4) = ticks;
        } else if (starts(line, "WAVES/B/O h_")) {
            if (!begin() || !section([&](const std::string &l) {
                    int hh = 0, kk = 0, ll = 0;
                    // Fixed columns keep indices apart that touch: "  1-100-100" gives 1, -100,
                    // -100.
                    if (!judged(rt::read_fmt(l, "(i3,i4,i4)", {hh, kk, ll}),
                                "Error reading \"h k l\" line !"))
                        return false;
                    ++labels;
                    if (labels <= cp::H_ref.size()) {
                        const int hkl[3] = {hh, kk, ll};
                        cp::H_ref(labels).hkl_label = label_of(hkl);
                    }
                    return true;
                }))
                return;
        } else if (starts(line, "WAVES Excrg")) {
            const int k =
                line.size() > 11 && line[11] >= '0' && line[11] <= '9' ? line[11] - '0' : 0;
            std::string low, high;
            if (!begin() || !next(low) || !next(high)) {
                cp::success_flag = 0;
                return;
            }
            float lo = 0, hi = 0;
            if (!judged(rt::read_list(low, {lo}), "Error reading \"ALOW Ydiff\" line !") ||
                !judged(rt::read_list(high, {hi}), "Error reading \"AHIGH Ydiff\" line !"))
                return;
            // A digit the region table cannot hold is no region.
            if (k >= 1 && k <= cp::ALOW.size()) {
                cp::ALOW(k) = std::min(lo, hi);
                cp::AHIGH(k) = std::max(lo, hi);
                // The highest region number seen, not a count of the sections.
                cp::nb_excluded_regions = std::max(cp::nb_excluded_regions, k);
            }
            // The two limits were taken directly, so what is left up to END is read past here.
            if (!section([](const std::string &) { return true; }))
                return;
        } else if (starts(line, "X") || starts(line, "END")) {
            break;
        } else if (!starts(line, "IGOR")) {
            // Apart from an "IGOR" line, a line that opens no known section refuses the file.
            cp::success_flag = 0;
            return;
        }
    }
    finish_angles();
    cp::success_flag = 1;
    plot_window_and_rows();
}

namespace {

// Points of four values, a point possibly over several lines: counted in a first pass.
int debvin_points(bool store) {
    int i = 0;
    for (;;) {
        float x = 0, yo = 0, yc = 0, y4 = 0;
        // The list read goes on to further records until it has four values, so the lines cannot
        // tell the number of points and the file is gone through twice.
        cp::ios = rt::read_list_unit(Unit, {x, yo, yc, y4});
        if (cp::ios < 0)
            break;
        macros::gestion_des_erreurs(name_of_file(), "Error reading \"X Yobs Ycalc ...\" line !");
        if (!cp::success_flag)
            return -1;
        ++i;
        // The counting pass must not store, because the arrays have not been grown yet.
        if (store) {
            for (int c = 1; c <= 4; ++c)
                cp::X(i, c) = x;
            cp::Y(i, 1) = yo;
            cp::Y(i, 2) = yc;
            cp::Y(i, 4) = y4;
        }
    }
    return i;
}

// Puts the unit back at the start of the file; each pass over the points needs this first.
bool reopen() {
    rt::close_unit(Unit);
    if (rt::open_unit(Unit, name_of_file(), {rt::Status::Old, rt::Action::Read}) == 0)
        return true;
    fail("Error reading \"X Yobs Ycalc ...\" line !");
    return false;
}

// Runs after the profile is stored, and reuses unit 1 for the second file. It returns nothing: the
// caller looks at success_flag.
void read_xnd_hkl(const std::string &file) {
    rt::close_unit(Unit);
    if (rt::open_unit(Unit, file, {rt::Status::Old, rt::Action::Read}) != 0) {
        fail("Error reading header of XND hkl file !");
        return;
    }
    std::vector<std::string> lines = rest_of_file(256);
    rt::close_unit(Unit);
    if (lines.size() < 2) {
        fail("Error reading header of XND hkl file !");
        return;
    }
    // The first two lines are the header, so 42 lines give at most 40 reflections. Blank lines
    // make it fewer, which is why r is counted separately.
    const int n = static_cast<int>(lines.size()) - 2;
    if (!grown_to(n))
        return;
    int rows = 0, r = 0;
    for (std::size_t j = 2; j < lines.size(); ++j) {
        const std::string &l = lines[j];
        if (trim(l).empty())
            continue;
        int phase = 0, hh = 0, kk = 0, ll = 0, wave = 0;
        float position = 0;
        // The same line is read four times by position: the phase in column 7, the indices in
        // 9-17, the wavelength index in 20 and the position in 22-29.
        if (!judged(rt::read_fmt(l, "(6x,i1)", {phase}), "Error reading phase index!") ||
            !judged(rt::read_fmt(l, "(8x,3i3)", {hh, kk, ll}), "Error reading h, k, l indices!") ||
            !judged(rt::read_fmt(l, "(19x,i1)", {wave}), "Error reading wavelength index!") ||
            !judged(rt::read_fmt(l, "(21x,f8.0)", {position}), "Error reading Bragg position !"))
            return;
        ++r;
        cp::reflexion_record &h = cp::H_ref(r);
        // Phase index 0 goes to tick row 1.
        h.tick_row = phase + 1;
        h.wave_index = wave;
        const int hkl[3] = {hh, kk, ll};
        h.hkl_label = label_of(hkl);
        cp::X(r, 4) = position;
        rows = std::max(rows, phase + 1);
    }
    cp::nombre_de_points(4) = r;
    cp::nb_phases = rows;
}

} // namespace

void lecture_fichier_debvin_gra() {
    // Its fourth column is kept as curve 4 from the first placement of the rows on.
    cp::debvin_gra_read = true;
    cp::nb_phases = 1;
    if (!reopen())
        return;
    const int n = debvin_points(false);
    if (n < 0 || !reopen())
        return;
    if (!grown_to(n))
        return;
    const int read = debvin_points(true);
    if (read < 0)
        return;
    // The counts are set only after the second pass has gone through, and they use the number it
    // stored.
    for (int c = 1; c <= 4; ++c)
        cp::nombre_de_points(c) = read;
    finish_angles();
    cp::success_flag = 1;
    plot_window_and_rows();
}

// Works in two forms. With an .hkl file beside the profile, the rows need three values and curve 4
// holds that file's ticks; without one, a fourth value is required and becomes curve 4.
void lecture_fichier_xnd() {
    const std::string name = name_of_file();
    cp::xnd_prf_read = true;
    cp::nb_phases = 1;
    const std::string upper = lkrn_text::upper(name);
    // Searched in upper case but cut from the name as written, so "scan.plg" leads to "scan.hkl".
    // A name without the extension leaves the text empty, and no file is looked for.
    const std::size_t plg = upper.rfind(".PLG");
    const std::string hkl = plg == std::string::npos ? std::string() : name.substr(0, plg) + ".hkl";
    cp::xnd_hkl_file = !hkl.empty() && rt::file_exists(hkl);
    if (!reopen())
        return;
    std::vector<std::string> lines = rest_of_file(256);
    if (!grown_to(static_cast<int>(lines.size())))
        return;
    int i = 0;
    for (std::size_t j = 0; j < lines.size(); ++j) {
        const std::string l(trim_left(lines[j]));
        if (starts(l, "#")) {
            // Only a "#" on the very first line gives the title; later ones are skipped as
            // comments.
            if (j == 0)
                cp::title_text = std::string(trim(l.substr(1)));
            continue;
        }
        if (trim(l).empty())
            continue;
        float x = 0, yo = 0, yc = 0, y4 = 0;
        const int status =
            cp::xnd_hkl_file ? rt::read_list(l, {x, yo, yc}) : rt::read_list(l, {x, yo, yc, y4});
        if (!judged(status, "Error reading \"X Yobs Ycalc ...\" line !"))
            return;
        ++i;
        cp::X(i, 1) = cp::X(i, 2) = cp::X(i, 3) = x;
        cp::Y(i, 1) = yo;
        cp::Y(i, 2) = yc;
        if (!cp::xnd_hkl_file) {
            cp::X(i, 4) = x;
            cp::Y(i, 4) = y4;
        }
    }
    for (int c = 1; c <= 3; ++c)
        cp::nombre_de_points(c) = i;
    // Here nb_phases keeps the 1 set at the start; the .hkl reader replaces it with the highest
    // row it meets.
    if (!cp::xnd_hkl_file) {
        cp::nombre_de_points(4) = i;
    } else {
        read_xnd_hkl(hkl);
        if (!cp::success_flag)
            return;
    }
    finish_angles();
    cp::success_flag = 1;
    plot_window_and_rows();
}

} // namespace curvista_result_files
