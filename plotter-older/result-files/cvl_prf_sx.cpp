// The profile files of single-crystal and pair-distribution refinements: a reflection list
// plotted in the type the user chooses, and G(r) with a tick a model distance.
#include "plotter-older/result-files/cvl_prf_sx.h"

#include <algorithm>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/math.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/result-files/cvl_prf_cif.h"

namespace curvista_result_files {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

namespace {

// The readers below start reading this unit without opening it, so the caller must have it open on
// the profile. The G(r) reader later closes it and opens its pairs file on the same number.
constexpr int Unit = 1;

// The rest of unit 1, one text a record.
std::vector<std::string> remaining_lines() {
    // Reading stops at the first non-zero status, so the end of the file and a read error both
    // just end the list. Blank records are kept and counted.
    std::vector<std::string> out;
    std::string line;
    while (rt::read_record(Unit, line) == 0)
        out.push_back(line);
    return out;
}

// The free integer after the first ":" of a line; false when there is no colon or no number.
bool integer_after_colon(std::string_view line, int &n) {
    // The split is at the first colon, so a line such as "NPOINTS: 500" gives 500, and text after
    // the colon that holds no number gives false.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return false;
    const std::string_view rest = trim(line.substr(colon + 1));
    return !rest.empty() && rt::read_list(rest, {n}) == 0;
}

// Puts a bad-value status in cp::ios before calling the handler, because the text was read without
// an I/O error and cp::ios would otherwise still hold the status of an earlier read.
bool refuse(std::string_view name, std::string_view message) {
    cp::ios = rt::IOSTAT_BAD_VALUE;
    macros::gestion_des_erreurs(name, message);
    return false;
}

} // namespace

// Turns the three plot flags into one radio number for the dialog and back again. After OK exactly
// one of the flags is true; after Cancel they all stay as they were and only cp::dialog_ok tells
// the caller.
void select_plot_type() {
    namespace seam = curvista_seam;
    // The dialog shows what was chosen last.
    static int kind = 1;
    static int sort = 0;
    // The flags win over the remembered number, since they may have been set elsewhere since the
    // last dialog. With none of them set, the last choice stays, or 1 the first time.
    if (sx_f2calc_vs_f2obs)
        kind = 1;
    else if (cp::plot_intensity_stl)
        kind = 2;
    else if (sx_flipping_ratio)
        kind = 3;
    sort = sx_sort_by_x ? 1 : 0;
    // The dialog edits these copies, so a cancelled dialog changes neither the remembered choice
    // nor the flags.
    int chosen = kind, sorted = sort;
    std::vector<seam::Dialog_Item> items = {
        {seam::Item_Kind::Bold_Text, "Select your plot type:"},
        {seam::Item_Kind::Radio, "F2calc = F2obs plot", nullptr, &chosen, 1},
        {seam::Item_Kind::Radio, "Intensity = f(sinTheta/lambda) plot", nullptr, &chosen, 2},
        {seam::Item_Kind::Radio, "Flipping ratio: I+/I-", nullptr, &chosen, 3},
        {seam::Item_Kind::Check_Box, "Sort data by increasing X values", nullptr, &sorted},
        {seam::Item_Kind::Ok, "OK"},
        {seam::Item_Kind::Cancel, "Cancel"},
    };
    cp::dialog_ok = seam::dialog_box(items, "") == seam::Dialog_Ok;
    if (!cp::dialog_ok)
        return;
    kind = chosen;
    sort = sorted;
    sx_f2calc_vs_f2obs = kind == 1;
    cp::plot_intensity_stl = kind == 2;
    sx_flipping_ratio = kind == 3;
    sx_sort_by_x = sort != 0;
}

// Copies the list into plain vectors, sorts them together on x and writes them back, so that each
// label and tick row stays with its point. It takes its length from nombre_de_points(1), which
// must be set before the call.
void sort_single_crystal_data() {
    const int n = std::min(cp::nombre_de_points(1), cp::H_ref.size());
    std::vector<float> x(cp::X.column(1).begin(), cp::X.column(1).begin() + n);
    std::vector<float> y1(cp::Y.column(1).begin(), cp::Y.column(1).begin() + n);
    std::vector<float> y2(cp::Y.column(2).begin(), cp::Y.column(2).begin() + n);
    std::vector<std::string> labels(static_cast<std::size_t>(n));
    std::vector<int> rows(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        labels[static_cast<std::size_t>(i - 1)] = cp::H_ref(i).hkl_label;
        rows[static_cast<std::size_t>(i - 1)] = cp::H_ref(i).tick_row;
    }
    // x is the key; y1, labels, y2 and rows are carried along in the same order.
    math::classement_par_ordre_croissant<std::string, float, int>(x, y1, n, labels, y2, rows);
    for (int i = 1; i <= n; ++i) {
        const std::size_t j = static_cast<std::size_t>(i - 1);
        cp::H_ref(i).hkl_label = labels[j];
        cp::H_ref(i).tick_row = rows[j];
        // The four curves share one x, so the sorted value goes into all four columns.
        for (int c = 1; c <= 4; ++c)
            cp::X(i, c) = x[j];
        cp::Y(i, 1) = y1[j];
        cp::Y(i, 2) = y2[j];
    }
}

// Stores one point and one hkl label a record. The plot type comes from the dialog, or in
// command-line mode from the flags as they stand.
void lecture_fichier_prf_cristal() {
    const std::string name(trim(cp::data_file_name));
    if (!cp::command_line_mode) {
        select_plot_type();
        if (!cp::dialog_ok) {
            cp::NPAT = 0;
            return;
        }
    } else {
        cp::dialog_ok = true;
    }
    cp::nb_phases = 1;
    const bool f2 = sx_f2calc_vs_f2obs;
    if (!f2 && !cp::plot_intensity_stl && !sx_flipping_ratio)
        return;
    // The whole list is taken, so the arrays are grown to it first.
    const std::vector<std::string> lines = remaining_lines();
    // Each record left on the unit counts as a reflection, so this is both the size to allocate
    // and the loop bound.
    const int n = static_cast<int>(lines.size());
    verif_allocate_xy(n);
    if (allocation_ok)
        verif_allocate_reflexions(n);
    if (!allocation_ok) {
        cp::success_flag = 0;
        return;
    }
    // Running record number, used as x in the flipping-ratio plot: the third record is plotted at
    // x = 3.
    long double running = 1.0L;
    for (int i = 1; i <= n; ++i) {
        const std::string &line = lines[static_cast<std::size_t>(i - 1)];
        float stl = 0, v2 = 0, v3 = 0, v4 = 0, v5 = 0;
        int h = 0, k = 0, l = 0;
        std::string comment;
        // A blank record is refused by hand, because Fortran formatted input takes blank numeric
        // fields as zeros and would give a false reflection at the origin. The fields are columns
        // 1-12 for stl, 13-60 for the four values, 61-72 for h k l and 73-136 for the comment. v4
        // and v5 are read only to reach the indices.
        cp::ios = trim(line).empty() ? rt::IOSTAT_BAD_VALUE
                                     : rt::read_fmt(line, "(f12.5,4f12.2,3i4,a64)",
                                                    {stl, v2, v3, v4, v5, h, k, l, comment});
        if (cp::ios > 0) {
            cp::success_flag = 0;
            detail::message("! Problem !", "Curvista message: " + name);
            detail::log_line("Problem to read      file for single crystal data");
            return;
        }
        // The F2 plot sets the second field against the third as a single curve. The other two
        // types draw those same fields as curves 1 and 2 over a common x.
        if (f2) {
            cp::X(i, 1) = v2;
            cp::Y(i, 1) = v3;
        } else {
            const float x = sx_flipping_ratio ? static_cast<float>(running) : stl;
            for (int c = 1; c <= 4; ++c)
                cp::X(i, c) = x;
            cp::Y(i, 1) = v2;
            cp::Y(i, 2) = v3;
        }
        running += 1.0L;
        cp::H_ref(i).tick_row = 1;
        // Indices 1, 0, -2 give "(  1  0 -2)", followed directly by the comment.
        cp::H_ref(i).hkl_label =
            "(" + rt::write_fmt("(3i3)", {h, k, l}) + ")" + std::string(trim_right(comment));
    }
    // The counts are set only once the whole list has been read, and before the sort, which
    // depends on the first of them.
    cp::nombre_de_points(1) = n;
    if (!f2)
        for (int c = 2; c <= 4; ++c)
            cp::nombre_de_points(c) = n;
    cp::success_flag = 1;
    if (sx_sort_by_x)
        sort_single_crystal_data();
}

// Reads the profile first and marks it as a success, then adds the model distances of the pairs
// file as curve 4. A pairs file that does not exist therefore still leaves a plot without ticks.
void lecture_fichier_prf_gr() {
    const std::string name(trim(cp::data_file_name));
    std::string line;
    if (!detail::read_line(line, "Error reading \"Pairs file:\" line"))
        return;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) {
        refuse(name, "Error reading Pairs file name");
        return;
    }
    // The name is kept for later, as the profile must be read to its end before unit 1 is free.
    const std::string pairs_name(trim(lkrn_text::fit(line, 256).substr(colon + 1)));
    if (!detail::read_line(line, "Error reading \"NPOINTS\" line"))
        return;
    int n = 0;
    if (!integer_after_colon(line, n) || n < 0) {
        refuse(name, "Error reading NPOINTS");
        return;
    }
    file_npts = n;
    verif_allocate_xy(n);
    if (!allocation_ok) {
        cp::success_flag = 0;
        return;
    }
    // Both legend lines are read only to step over them to the points.
    if (!detail::read_line(line, "Error reading \"Legend_X\" line") ||
        !detail::read_line(line, "Error reading \"Legend_Y\" line"))
        return;
    for (int i = 1; i <= n; ++i) {
        // The columns are r, calculated, one unused value and observed, so the second goes to
        // curve 2 and the fourth to curve 1. The variables start from the stored values because an
        // empty field in a list-directed read leaves its variable alone.
        float r = cp::X(i, 1), calc = cp::Y(i, 2), dropped = 0, obs = cp::Y(i, 1);
        // Unchecked, as the program writes them: a damaged line keeps what was there.
        if (rt::read_list_unit(Unit, {r, calc, dropped, obs}) == 0) {
            cp::X(i, 1) = r;
            cp::Y(i, 2) = calc;
            cp::Y(i, 1) = obs;
        }
    }
    for (int i = 1; i <= n; ++i) {
        // Both curves take the same factor and stay comparable: 0.025 becomes 25. Curves 2 and 3
        // get the x of curve 1.
        cp::Y(i, 1) *= 1000.0f;
        cp::Y(i, 2) *= 1000.0f;
        cp::X(i, 2) = cp::X(i, 3) = cp::X(i, 1);
    }
    rt::close_unit(Unit);
    for (int c = 1; c <= 3; ++c)
        cp::nombre_de_points(c) = n;
    // A missing pairs file leaves no ticks of this file.
    cp::nombre_de_points(4) = 0;
    cp::nb_phases = 1;
    cp::success_flag = 1;

    // The two parts are joined with no separator, so the working directory has to end with its
    // own.
    const std::string path =
        (std::string(trim_right(cp::working_directory)) + pairs_name).substr(0, 256);
    if (!rt::file_exists(path)) {
        detail::message(" ==> " + path + " does not exist in the current directory !",
                        "Curvista WARNING:");
        return;
    }
    if (rt::open_unit(Unit, path, {rt::Status::Old, rt::Action::Read}) != 0) {
        cp::ios = rt::IOSTAT_OPEN;
        macros::gestion_des_erreurs(path, "Error opening " + path + " file.");
        return;
    }
    // Reads the next record into line and reports through the handler. The end of the file is a
    // negative status and is made a failure here, because the records asked for must exist.
    const auto read_pairs_line = [&](std::string_view message) {
        cp::ios = rt::read_record(Unit, line);
        macros::gestion_des_erreurs(path, message);
        if (cp::ios < 0)
            cp::success_flag = 0;
        return cp::success_flag != 0;
    };
    int types = 0;
    if (!read_pairs_line("Error reading line #1") || !read_pairs_line("Error reading line #2"))
        return;
    // line now holds the second record, which carries the number of pair types; the first was only
    // stepped over.
    if (!integer_after_colon(line, types) || types < 0) {
        refuse(path, "Error reading Pairs file name");
        return;
    }
    if (!read_pairs_line("Error reading line #3"))
        return;
    std::vector<int> pair_n(static_cast<std::size_t>(types), 0);
    std::vector<std::string> pair_string(static_cast<std::size_t>(types));
    int distances = 0;
    // One record a pair type gives its number of distances. Negative counts are refused, as they
    // are summed into the array size and used as loop bounds below.
    for (int &count : pair_n) {
        cp::ios = rt::read_fmt_unit(Unit, "(i8)", {count});
        macros::gestion_des_erreurs(path);
        if (!cp::success_flag || cp::ios < 0 || count < 0) {
            cp::success_flag = 0;
            return;
        }
        distances += count;
    }
    file_npts = distances;
    // Curve 4 holds a point a distance, the profile points kept.
    verif_allocate_reflexions(distances, " ! Error allocating H_ref !");
    if (allocation_ok)
        verif_allocate_xy(distances);
    if (!allocation_ok)
        return;
    // m runs on across the types: with counts 2 and 3, the first type fills points 1-2 and the
    // second 3-5.
    int m = 0;
    for (int k = 1; k <= types; ++k) {
        std::string &label = pair_string[static_cast<std::size_t>(k - 1)];
        if (!read_pairs_line("Error reading line \"Label    bi ...\"") ||
            !read_pairs_line("Error reading line"))
            return;
        // The label is the first word of the second record read, cut to 12 characters; with no
        // blank found, the minimum still gives 12.
        const std::string_view words = trim_left(line);
        label = std::string(words.substr(0, std::min(words.find(' '), std::size_t{12})));
        if (!read_pairs_line("Error reading line \"Num   Rij ...\""))
            return;
        for (int j = 1; j <= pair_n[static_cast<std::size_t>(k - 1)]; ++j) {
            ++m;
            float number = 0, distance = cp::X(m, 4), value = 0;
            int mult = 0;
            rt::read_list_unit(Unit, {number, distance, value, mult});
            cp::X(m, 4) = distance;
            // The tick row is the number of the type, so the distances of one pair type line up in
            // one row.
            cp::H_ref(m).tick_row = k;
            // A distance of 2.5 with label Si-O and multiplicity 4 gives " d=  2.5000 Si-O mult=
            // 4".
            cp::H_ref(m).hkl_label =
                rt::write_fmt("(a,f8.4,a,i4)", {" d=", distance, " " + label + " mult=", mult});
        }
    }
    cp::nb_phases = 1;
    // Set last, so that a return from the loop above leaves curve 4 with its count of 0 and no
    // half-read ticks.
    cp::nombre_de_points(4) = distances;
    rt::close_unit(Unit);
}

} // namespace curvista_result_files
