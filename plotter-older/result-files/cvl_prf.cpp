// The refinement program's powder profile files: the tab-separated layouts +3 and -3 and the
// old fixed-column one, and the choice between them from the first two lines.
#include "plotter-older/result-files/cvl_prf.h"

#include <algorithm>
#include <cmath>
#include <span>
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
using lkrn_text::len_trim;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

// The unit is already open when lecture_fichier_prf starts, at the first line. Readers that go on
// from there depend on how many lines have been taken; lecture_fichier_prf_3 opens the file again
// instead.
constexpr int Unit = 1;
constexpr int Max_Phases = cp::Nb_Phases_Max;

// A formatted read of unit 1 judged by the error handler with the step's message.
// A file that ends before its counts are read is refused, not shown half read.
bool ended_well() {
    // A negative status is the end of the file. It is tested here so that a short file is refused
    // whatever the handler made of it.
    if (cp::ios < 0)
        cp::success_flag = 0;
    return cp::success_flag != 0;
}

// An empty message gives the handler's own.
bool read_fmt(std::string_view fmt, std::span<const rt::In> targets, std::string_view message) {
    // The handler is not passed the status, so it has to be in cp::ios before the call.
    cp::ios = rt::read_fmt_unit(Unit, fmt, targets);
    if (message.empty())
        macros::gestion_des_erreurs(cp::data_file_name);
    else
        macros::gestion_des_erreurs(cp::data_file_name, message);
    return ended_well();
}
bool read_fmt(std::string_view fmt, rt::InList targets, std::string_view message) {
    return read_fmt(fmt, std::span<const rt::In>(targets.begin(), targets.size()), message);
}
bool read_list(std::span<const rt::In> targets, std::string_view message) {
    cp::ios = rt::read_list_unit(Unit, targets);
    macros::gestion_des_erreurs(cp::data_file_name, message);
    return ended_well();
}

// A failure the error handler would not see, reported with its message.
bool refuse(std::string_view message) {
    // No read has failed at this point, so a bad-value status is put in cp::ios for the handler to
    // report. The result is false each time, which lets callers return it directly.
    cp::ios = rt::IOSTAT_BAD_VALUE;
    macros::gestion_des_erreurs(cp::data_file_name, message);
    return false;
}

std::string vector_text(std::string_view line) {
    std::string t = lkrn_text::fit(line, 30);
    return "[" + t + "]";
}

// Three columns an index: 1, 0, -2 gives "(  1  0 -2)".
std::string hkl_text(int h, int k, int l) {
    return "(" + rt::write_fmt("(3i3)", {h, k, l}) + ")";
}

// Brings a position from the file to the plotted axis, by the kind of data. The data_ flags and
// the constants Zero, SyCos and SySin must be set before the first call, so the readers decode the
// header first. For energy data a value of 10.5 with Zero 0.5 gives 10.0.
float corrected(float x) {
    if (cp::data_tof) {
        float t = 0, d = 0;
        ops::calcul_tof(x, t, d);
        return t;
    }
    if (cp::data_energy)
        return x - cp::Zero;
    return x - ops::decalage_angulaire(x);
}

// Reflection counts N(p) and vector counts K(p) of the phases, and the excluded-region count
// on the second record when there are more than eight phases (layout 1: I5 fields).
struct Counts {
    // All counts start at 0, so phases the file does not have add nothing to the sums.
    int n[Max_Phases] = {}, k[Max_Phases] = {};
    int excluded = 0;
    int reflections() const {
        int r = 0;
        for (int v : n)
            r += v;
        return r;
    }
    int vectors() const {
        int r = 0;
        for (int v : k)
            r += v;
        return r;
    }
};

// Has to pass before the counts are read, because the arrays of Counts hold Max_Phases entries and
// the loops that fill them run up to the phase count. Zero phases are accepted.
bool phases_fit(int p) {
    cp::nb_phases = p;
    return p >= 0 && p <= Max_Phases;
}

bool read_vectors(const Counts &c, int phases) {
    std::string line;
    for (int p = 1; p <= phases; ++p) {
        // The table width is checked for each phase before its first vector is stored. The file
        // gives one vector a line, all those of phase 1 first, then phase 2.
        if (c.k[p - 1] > cp::vecteur_k.extent2())
            return refuse("Error reading propagation vectors");
        for (int j = 1; j <= c.k[p - 1]; ++j) {
            if (!detail::read_line(line, "Error reading propagation vectors"))
                return false;
            cp::vecteur_k(p, j) = vector_text(line);
        }
    }
    return true;
}

bool read_excluded(int count, std::string_view fmt) {
    if (count < 0 || count > cp::ALOW.size())
        return refuse("Error reading excluded regions");
    // The number grows with each region stored, so after a failed read it covers just the regions
    // that are complete. The limits get the same correction as the points, or they would mark the
    // wrong part of the curve.
    cp::nb_excluded_regions = 0;
    for (int r = 1; r <= count; ++r) {
        float lo = 0, hi = 0;
        if (!read_fmt(fmt, {lo, hi}, "Error reading excluded regions"))
            return false;
        cp::ALOW(r) = corrected(lo);
        cp::AHIGH(r) = corrected(hi);
        cp::nb_excluded_regions = r;
    }
    return true;
}

// Up to four patterns get the same values: the first wavelength for 2-theta data, SyCos and SySin
// as p1 and p2 for the other kinds. The data flags must be settled before this call.
void wavelengths_or_constants(float lambda1) {
    for (int c = 1; c <= std::min(4, cp::longueur_d_onde.size()); ++c) {
        if (cp::data_2theta) {
            cp::longueur_d_onde(c) = lambda1;
        } else {
            cp::p1(c) = cp::SyCos;
            cp::p2(c) = cp::SySin;
        }
    }
    if (cp::data_2theta)
        cp::wavelength_ok = true;
    else
        cp::p1_ok = true;
}

// Rows from the heights the program writes, one height a phase: the distinct heights in
// order of appearance, the largest unused of the first P for each row from the top.
void tick_rows(int reflections, int phases) {
    if (reflections <= 0 || phases <= 0)
        return;
    std::vector<float> heights{cp::Y(1, 4)};
    for (int k = 1; k <= reflections; ++k) {
        const float y = cp::Y(k, 4);
        const bool known = std::any_of(heights.begin(), heights.end(),
                                       [&](float h) { return std::fabs(y - h) <= cp::epsilon; });
        if (!known)
            heights.push_back(y);
    }
    // No more rows than phases, and no more than there are distinct heights; the heights that
    // count are the first ones met.
    const std::size_t usable = std::min<std::size_t>(heights.size(), phases);
    std::vector<bool> taken(usable, false);
    std::vector<float> row;
    // Picks the largest height not yet taken, once for each row. Heights -40, -20, -60 with three
    // phases give rows 1 for -20, 2 for -40 and 3 for -60.
    for (int j = 1; j <= phases; ++j) {
        int best = -1;
        for (std::size_t h = 0; h < usable; ++h)
            if (!taken[h] && (best < 0 || heights[h] > heights[static_cast<std::size_t>(best)]))
                best = static_cast<int>(h);
        // Rows past the listed heights have none: no reflection goes there.
        if (best < 0)
            break;
        taken[static_cast<std::size_t>(best)] = true;
        row.push_back(heights[static_cast<std::size_t>(best)]);
    }
    // The match allows 0.1 either way and does not stop at the first hit, so of two rows this
    // close the lower one is kept. A reflection that matches no row keeps the tick_row it had.
    for (int k = 1; k <= reflections; ++k)
        for (std::size_t j = 0; j < row.size(); ++j)
            if (std::fabs(cp::Y(k, 4) - row[j]) < 0.1f)
                cp::H_ref(k).tick_row = static_cast<int>(j) + 1;
}

// The reader of the layout that the second line names; false when it failed, its warning
// shown.
bool read_layout(const std::string &line2) {
    const std::string name(trim(cp::data_file_name));
    const auto warn = [&](std::string_view suffix) {
        detail::message("Error reading the " + name + std::string(suffix), "Curvista warning!");
    };
    // The tests look at column 1, and one of the keys begins with a blank, so the line must come
    // here untrimmed. This layout goes on from the third line of the open unit.
    if (line2.rfind("3111", 0) == 0) {
        cp::prf_layout = 1;
        lecture_fichier_prf_1();
        if (!cp::success_flag) {
            warn("      file (IPL2 = 1)");
            return false;
        }
    } else if (line2.rfind(" Sinthet/lamb", 0) == 0) {
        cp::prf_on_screen = true;
        lecture_fichier_prf_cristal();
        // A cancelled dialog is checked before the read result, so that it ends quietly with no
        // warning shown.
        if (!cp::dialog_ok) {
            cp::success_flag = 0;
            cp::NPAT = 0;
            return false;
        }
        if (!cp::success_flag) {
            warn("      file (crystal DATA)");
            return false;
        }
    } else if (line2.rfind("# R", 0) == 0) {
        cp::pdf_plot = true;
        lecture_fichier_prf_gr();
    } else {
        // Any other second line is tried as the tab-separated form. That reader sets prf_layout
        // itself, from the width of the comment line.
        lecture_fichier_prf_3();
        if (!cp::success_flag) {
            warn("      file (IPL2=+/- 3)");
            return false;
        }
    }
    return true;
}

} // namespace

void lecture_fichier_prf() {
    cp::success_flag = 1;
    // A profile fills curves 1 to 4, so the tables need at least four patterns.
    if (cp::Max_Patterns < 4) {
        cp::success_flag = 0;
        detail::message("!! Max_Patterns has to be greater than 4 in Curvista.set !!",
                        "Curvista warning!");
        detail::log_line("!! Max_Patterns has to be greater than 4 in Curvista.set !!");
        return;
    }
    // The suite's own profile file is on screen: its tick heights are the file's. The kind
    // of profile is this file's.
    cp::kestrand_prf_read = true;
    // Cleared on each call, because the readers only raise these flags and an earlier file may
    // have left them set.
    cp::prf_on_screen = cp::pdf_plot = false;
    cp::prf_layout = 0;
    std::string line1, line2;
    if (!detail::read_line(line1, "Error reading first line !"))
        return;
    line1 = lkrn_text::fit(line1, 256);
    // Emptied first, so a file without these keywords does not show the cell and space group of
    // the one before.
    profile_cell_text.clear();
    profile_spgr_text.clear();
    const std::size_t cell = line1.find("CELL:");
    const std::size_t spgr = line1.find("SPGR:");
    // Without "CELL:" the position is the largest size value and the minimum gives 128, so the
    // title is then the first 128 characters.
    profile_title = line1.substr(0, std::min<std::size_t>(cell, 128));
    if (cell != std::string::npos && spgr != std::string::npos && cell < spgr) {
        profile_cell_text = line1.substr(cell + 5, spgr - cell - 5).substr(0, 64);
        profile_spgr_text = line1.substr(spgr + 5).substr(0, 64);
    }
    // Done after the cell and space group were taken out, since the cut removes both from the
    // line.
    if (cp::exclude_cell_from_title && cell != std::string::npos)
        line1 = line1.substr(0, cell);
    line1 = std::string(trim_right(line1));

    // Known from the first line alone. The second line is left unread for this reader, whereas the
    // other layouts are told apart by it.
    if (line1.rfind("IGOR", 0) == 0) {
        lecture_fichier_prf2();
        if (!cp::success_flag)
            return;
    } else {
        cp::title_text = line1;
        if (!detail::read_line(line2, "Error reading second line !") || !read_layout(line2))
            return;
    }

    if (!cp::keep_plot_window && !cp::buffer_file_mode) {
        bool set = true;
        // When several patterns or files are stepped through, the window is set while the index is
        // within the count. The browsing test comes second and replaces the answer of the first.
        if (cp::multi_pattern_profile)
            set = prf_file_index <= cif_block_count || cp::x_space != 1;
        if (prf_browsing)
            set = prf_file_index <= prf_file_count;
        if (set && cp::nombre_de_points(1) >= 1) {
            // The limits are the first and last points of curve 1, with no search for extremes, so
            // they rely on the points being in rising order.
            cp::x_min_user = cp::X(1, 1);
            cp::x_max_user = cp::X(cp::nombre_de_points(1), 1);
        }
    }
    // Runs last because it needs the points and reflections of the file just read; a failed read
    // returns before it.
    ops::position_y3y4();
}

void lecture_fichier_prf_3() {
    const std::string name(trim(cp::data_file_name));
    cp::success_flag = 0;
    rt::close_unit(Unit);
    if (rt::open_unit(Unit, name, {rt::Status::Old, rt::Action::Read}) != 0) {
        cp::ios = rt::IOSTAT_OPEN;
        macros::gestion_des_erreurs(name, "Error reading Title");
        return;
    }
    std::string line;
    if (!detail::read_line(line, "Error reading Title"))
        return;
    // The whole first line, as the other profile layouts keep it: a title cut at 128 lost
    // the space group and the temperature at its end.
    line = lkrn_text::fit(line, 256);
    if (cp::exclude_cell_from_title) {
        const std::size_t cell = line.find("CELL");
        if (cell != std::string::npos)
            line = line.substr(0, cell);
    }
    cp::title_text = std::string(trim_right(line));

    if (!detail::read_line(line, "Error reading second line !"))
        return;
    // The number of items tells the two forms of this line apart: eight when the code of the x
    // space is given at the end, seven when it is not. Other counts are refused.
    int items = 0;
    macros::nombre_de_colonnes(line, items);
    int phases = 0, code = -1;
    float lambda1 = 0, lambda2 = 0;
    file_npts = 0;
    if (items == 7) {
        cp::ios =
            rt::read_fmt(line, "(i3,i7,5f12.5)",
                         {phases, file_npts, lambda1, lambda2, cp::Zero, cp::SyCos, cp::SySin});
        macros::gestion_des_erreurs(name,
                                    "Error reading NPHASE,NPTS,LAMDA1,LAMDA2, GLB1,GLB8,GLB9");
    } else if (items == 8) {
        cp::ios = rt::read_fmt(
            line, "(i3,i7,5f12.5,i5)",
            {phases, file_npts, lambda1, lambda2, cp::Zero, cp::SyCos, cp::SySin, code});
        macros::gestion_des_erreurs(
            name, "Error reading NPHASE,NPTS,LAMDA1,LAMDA2, GLB1,GLB8,GLB9, space code");
    } else {
        cp::success_flag = 0;
    }
    if (!cp::success_flag)
        return;
    if (items == 7) {
        // Without the code the kind is judged from SyCos: a value over 10, such as 7000, is taken
        // as time of flight, and 0.02 as 2-theta. Energy data cannot be recognised in this form.
        cp::data_tof = cp::SyCos > 10.0f;
        cp::data_2theta = !cp::data_tof;
        cp::data_energy = false;
    } else if (code >= 0 && code <= 2) {
        cp::data_2theta = code == 0;
        cp::data_tof = code == 1;
        cp::data_energy = code == 2;
    }
    // More phases than the tables hold are not in this layout.
    if (!phases_fit(phases) || file_npts < 0) {
        cp::success_flag = 0;
        return;
    }

    Counts c;
    {
        std::vector<rt::In> t;
        // The first record holds at most eight phases: all N, then all K, and the excluded-region
        // count when there is no second record. With ten phases it has 16 numbers, and the second
        // record has N and K of phases 9 and 10 and then the count.
        const int first = std::min(phases, 8);
        for (int p = 0; p < first; ++p)
            t.emplace_back(c.n[p]);
        for (int p = 0; p < first; ++p)
            t.emplace_back(c.k[p]);
        if (phases <= 8)
            t.emplace_back(c.excluded);
        if (!read_list(t, "Error reading num. of reflections & Propagation vectors"))
            return;
        if (phases > 8) {
            // The targets of the first record are dropped, or the second record would be stored
            // over the first eight phases.
            t.clear();
            for (int p = 8; p < phases; ++p)
                t.emplace_back(c.n[p]);
            for (int p = 8; p < phases; ++p)
                t.emplace_back(c.k[p]);
            t.emplace_back(c.excluded);
            if (!read_list(t, "Error reading num. of reflections & Propagation vectors"))
                return;
        }
    }
    const int reflections = c.reflections();
    // Checked before the sum is used as a size for the tables.
    if (reflections < 0) {
        cp::success_flag = 0;
        return;
    }
    // Curve 4 holds a point a reflection.
    verif_allocate_xy(std::max(file_npts, reflections));
    if (!allocation_ok) {
        cp::success_flag = 0;
        return;
    }
    // After the table allocation and before any position is corrected; the kind of data was
    // settled above.
    wavelengths_or_constants(lambda1);
    verif_allocate_reflexions(reflections);
    if (!allocation_ok) {
        cp::success_flag = 0;
        return;
    }
    if (!read_vectors(c, phases) || !read_excluded(c.excluded, "(2f14.5)"))
        return;
    if (!detail::read_line(line, "Error reading comment line !"))
        return;
    // The width of the comment line without its trailing blanks is the mark of the layout: 46 for
    // reflections listed after the points, 52 for reflections beside them.
    const std::size_t header = len_trim(lkrn_text::fit(line, 128));
    if (header == 46) {
        cp::prf_layout = 3;
    } else if (header == 52) {
        cp::prf_layout = -3;
    } else {
        // Neither layout: nothing would be read, and the counts must not show stale points.
        cp::success_flag = 0;
        return;
    }

    const int npts = file_npts;
    // In layout -3 the first rows carry a point and a reflection together. With 3000 points and
    // 120 reflections, rows 1 to 120 are read in the long format and the others in the short one.
    const int paired = cp::prf_layout == -3 ? std::min(npts, reflections) : 0;
    for (int i = 1; i <= npts; ++i) {
        float x = 0, yo = 0, yc = 0, d = 0, b = 0;
        if (i <= paired) {
            float pos = 0, height = 0;
            int h = 0, k = 0, l = 0, kv = 0;
            cp::ios = rt::read_fmt_unit(Unit, "(f12.4,4(1x,f8.0),1x,f12.4,1x,f8.0,2x,3i3,2x,i3)",
                                        {x, yo, yc, d, b, pos, height, h, k, l, kv});
            macros::gestion_des_erreurs(name);
            if (!ended_well())
                return;
            cp::X(i, 4) = corrected(pos);
            cp::Y(i, 4) = height;
            cp::H_ref(i).hkl_label = hkl_text(h, k, l);
            cp::H_ref(i).kvec_index = kv;
        } else {
            cp::ios = rt::read_fmt_unit(Unit, "(f12.4,4(1x,f8.0))", {x, yo, yc, d, b});
            macros::gestion_des_erreurs(name);
            if (!ended_well())
                return;
        }
        // The observed, calculated and third curves share one corrected x. The fourth and fifth
        // numbers of the row are read to check it and are not stored.
        cp::X(i, 1) = cp::X(i, 2) = cp::X(i, 3) = corrected(x);
        cp::Y(i, 1) = yo;
        cp::Y(i, 2) = yc;
    }
    int read_reflections = paired;
    if (cp::prf_layout == 3) {
        for (int k = 1; k <= reflections; ++k) {
            float pos = 0, height = 0;
            int h = 0, kk = 0, l = 0, kv = 0, w = 0;
            // The 37 skipped columns are the 36 that four values fill in a point row and one blank
            // more.
            cp::ios = rt::read_fmt_unit(Unit, "(f12.4,37x,f8.0,2x,3i3,2x,2i3)",
                                        {pos, height, h, kk, l, kv, w});
            macros::gestion_des_erreurs(name);
            if (!ended_well())
                return;
            cp::X(k, 4) = corrected(pos);
            cp::Y(k, 4) = height;
            cp::reflexion_record &r = cp::H_ref(k);
            r.hkl_label = hkl_text(h, kk, l);
            r.kvec_index = kv;
            r.wave_index = w;
            // Index 0 counts as the first wavelength. An index above 2 leaves wave_value as it
            // was.
            if (w <= 1)
                r.wave_value = lambda1;
            else if (w == 2)
                r.wave_value = lambda2;
            read_reflections = k;
        }
    }
    for (int k = 1; k <= 3; ++k)
        cp::nombre_de_points(k) = npts;
    cp::nombre_de_points(4) = read_reflections;
    // Needs the heights of curve 4 in place, since the rows are worked out from them.
    tick_rows(read_reflections, phases);
    cp::success_flag = 1;
}

void lecture_fichier_prf_1() {
    int version = 0, unit = 0;
    if (!read_fmt("(f8.3,f8.3,f8.6,i8,i8)", {scan_end, scan_start, scan_step, version, unit},
                  "Error reading: THMAX,THMIN,STEP,IVERS"))
        return;
    int phases = 0;
    float lambda1 = 0, lambda2 = 0;
    if (!read_fmt("(i3,i7,5f10.5)",
                  {phases, file_npts, lambda1, lambda2, cp::Zero, cp::SyCos, cp::SySin},
                  "Error reading: Nphase, NPTS, Lambda1, ...."))
        return;
    // The engine's x-unit code: the second and third constants of a time-of-flight or an
    // energy-dispersive pattern are its own, no 2-theta shift terms.
    cp::data_tof = unit == 1;
    cp::data_energy = unit == 2;
    // Any unit code other than 1 and 2 is read as 2-theta.
    cp::data_2theta = !cp::data_tof && !cp::data_energy;
    if (!phases_fit(phases) || file_npts < 0) {
        cp::success_flag = 0;
        return;
    }
    Counts c;
    {
        std::vector<rt::In> t;
        const int first = std::min(phases, 8);
        for (int p = 0; p < first; ++p)
            t.emplace_back(c.n[p]);
        for (int p = 0; p < first; ++p)
            t.emplace_back(c.k[p]);
        // Unlike the tab-separated form, the first record here has no excluded-region count: the
        // one used comes later, on a record of its own.
        if (!read_fmt("(16i5)", t, "Error reading reflexions and K numbers for each phase"))
            return;
        if (phases > 8) {
            t.clear();
            for (int p = 8; p < phases; ++p)
                t.emplace_back(c.n[p]);
            for (int p = 8; p < phases; ++p)
                t.emplace_back(c.k[p]);
            t.emplace_back(c.excluded);
            if (!read_fmt("(17i5)", t, "Error reading reflexions and K numbers for each phase"))
                return;
        }
    }
    const int reflections = c.reflections();
    if (reflections < 0) {
        cp::success_flag = 0;
        return;
    }
    verif_allocate_xy(std::max(file_npts, reflections));
    if (!allocation_ok) {
        cp::success_flag = 0;
        return;
    }
    wavelengths_or_constants(lambda1);
    verif_allocate_reflexions(reflections);
    if (!allocation_ok) {
        cp::success_flag = 0;
        return;
    }
    const int n = file_npts;
    // The span is cut to the number of points because the column may be longer, and the read takes
    // as many values as the span holds, eight a record. The tables must be allocated by now.
    if (!read_fmt("(8(f7.0,1x))", {std::span<float>(cp::Y.column(1).first(n))},
                  "Error reading observed pattern: scale factor problem ?") ||
        !read_fmt("(8(f7.0,1x))", {std::span<float>(cp::Y.column(2).first(n))},
                  "Error reading calculated pattern: scale factor problem ?"))
        return;
    std::vector<int> codes(static_cast<std::size_t>(reflections), 0);
    if (!read_fmt("(8i10)", {std::span<int>(codes)}, "") ||
        !read_fmt("(10f8.3)", {std::span<float>(cp::X.column(4).first(reflections))}, ""))
        return;
    int excluded = 0;
    if (!read_fmt("(i8)", {excluded}, "Error reading number of excluded regions") ||
        !read_excluded(excluded, "(2f8.2)"))
        return;
    // Stays at 0 when no phase has a propagation vector; the file then has neither the vectors nor
    // these indicators, and reading them would take the wrong records.
    std::vector<int> kvec(static_cast<std::size_t>(reflections), 0);
    if (c.vectors() > 0) {
        if (!read_vectors(c, phases) ||
            !read_fmt("(24i3)", {std::span<int>(kvec)},
                      "Error reading indicators of propagation vectors"))
            return;
    }
    for (int k = 1; k <= reflections; ++k) {
        cp::reflexion_record &r = cp::H_ref(k);
        const int code = codes[static_cast<std::size_t>(k - 1)];
        const int a = std::abs(code);
        // The code packs a reflection in one integer: l, k and h plus 128 in eight bits each, then
        // three bits of wavelength index, then the row. 159482499 gives h 1, k 2, l 3, wavelength
        // 1 and row 1.
        const int q = code / 134217728;
        r.packed_code = code;
        // A negative code marks rows from 9 on: a quotient of -1 gives 9 and -2 gives 10. The
        // other fields are taken from the absolute value for this reason.
        r.tick_row = q < 0 ? 8 - q : q;
        r.hkl_label = hkl_text(((a / 65536) % 256) - 128, ((a / 256) % 256) - 128, (a % 256) - 128);
        r.wave_index = (a / 16777216) % 8;
        if (r.wave_index == 1)
            r.wave_value = lambda1;
        else if (r.wave_index == 2)
            r.wave_value = lambda2;
        r.kvec_index = kvec[static_cast<std::size_t>(k - 1)];
    }
    long double count = 0.0L;
    for (int i = 1; i <= n; ++i) {
        // Each x is worked out from the start and the point number, not by adding steps, so
        // rounding does not build up along the scan. From 10 in steps of 0.02, point 51 is at
        // 11.0.
        const float x = static_cast<float>(scan_start + count * scan_step);
        cp::X(i, 1) = cp::X(i, 2) = cp::X(i, 3) = corrected(x);
        count += 1.0L;
    }
    for (int k = 1; k <= 3; ++k)
        cp::nombre_de_points(k) = n;
    cp::nombre_de_points(4) = reflections;
    cp::success_flag = 1;
}

} // namespace curvista_result_files
