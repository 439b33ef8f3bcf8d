// The line-broadening plots: the refinement program's microstructure file, the saved
// Williamson-Hall and size-strain files and the fitting's intrinsic-profile file, one pattern
// each, with the WHP <-> ASS transforms and the writer of the plot shown.
#include "plotter-older/data-files/cvl_mic.h"

#include <cmath>
#include <string>
#include <vector>

#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/data-files/cvl_file_detail.h"
#include "plotter-older/result-files/cvl_prf_cif.h"

namespace curvista_data_files {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::trim;

namespace {

constexpr int Unit = 1;
constexpr int Out = 2;

// The indices take three columns each between parentheses: 1, 1, 0 gives "(  1  1  0)".
// save_as_mic_file cuts off the first and last characters, so the parentheses must stay at the
// ends.
std::string hkl_label(int h, int k, int l) {
    return rt::write_fmt("(a,3i3,a)", {"(", h, k, l, ")"});
}

// The ASS point of a WHP point (s, beta).
void to_ass(float &x, float &y) {
    // Both inputs are copied first because x is overwritten before y is worked out. For s = 0.5
    // and b = 0.01 the point becomes x = 0.04, y = 0.0004. s divides both results and must not be
    // zero.
    const float s = x, b = y;
    x = b / (s * s);
    y = (b / s) * (b / s);
}

void whp_legends() {
    cp::x_legend_text = cp::legend_d_star;
    cp::y_legend_text = cp::legend_beta_star;
}
void ass_legends() {
    cp::x_legend_text = cp::legend_beta_over_d_star2;
    cp::y_legend_text = cp::legend_beta_over_d_star_squared;
}

// The points of a file stop at the store's capacity; H_ref takes a label a point.
bool room_for(int i) {
    if (i <= cp::Max_Points)
        return true;
    increase_maxpoints(i);
    // Set after the call so that a full store counts as a successful read: the caller leaves its
    // loop and keeps the points already stored.
    cp::success_flag = 1;
    return false;
}

// Counts the columns of the next line and steps back over it; false at the end of the file.
bool columns_of_next_line(int &count) {
    std::string line;
    if (rt::read_record(Unit, line) != 0)
        return false;
    // The line is only looked at, so the reader that follows still gets it as its first data line.
    // At the end of the file count keeps the caller's value.
    rt::backspace_unit(Unit);
    // The flag is put back after the count, so counting columns cannot change the outcome of the
    // read.
    const int kept = cp::success_flag;
    macros::nombre_de_colonnes(line, count);
    cp::success_flag = kept;
    return true;
}

} // namespace

// Reads fixed columns, one reflection a line, until the end of the file, a first field below
// 1.0E-6 or a full store. Skipped lines take no point number, so points and labels stay in step.
void lecture_fichier_kstrmic() {
    const int p = cp::NPAT;
    const std::string name(trim(cp::data_file_name));
    int i = 0;
    std::string line;
    for (;;) {
        cp::ios = rt::read_record(Unit, line);
        if (cp::ios < 0)
            break;
        // A reflection without sample broadening has no breadth to plot.
        if (cp::ios == 0 && line.find("<- Resolution limited") != std::string::npos)
            continue;
        float v[20] = {};
        // Satellites have fractional indices (h + k, written 3f6.2): the indices are read
        // as reals, which takes the integers of the main reflections as well.
        float h = 0, k = 0, l = 0;
        // Eleven reals come before the three indices and six after, filling v[0] to v[16]. Only
        // v[0], the abscissa, and v[7], the breadth, are plotted.
        if (cp::ios == 0)
            cp::ios =
                rt::read_fmt(line, "(9f10.4,f10.2,f10.4,3f6.0,2x,3f8.4,2f10.2,f10.4)",
                             {v[0],  v[1], v[2], v[3], v[4],  v[5],  v[6],  v[7],  v[8],  v[9],
                              v[10], h,    k,    l,    v[11], v[12], v[13], v[14], v[15], v[16]});
        macros::gestion_des_erreurs(name, "!! Erroneous KSTRMIC format !!");
        if (!cp::success_flag)
            return;
        const float s = v[0];
        // Ends the reading at a zero or negative abscissa, which also keeps to_ass from dividing
        // by zero.
        if (s < 1.0E-6f)
            break;
        if (!room_for(i + 1))
            break;
        ++i;
        float x = s, y = v[7];
        // The store holds the coordinates of the plot shown, so the conversion is done here,
        // before the point is stored.
        if (cp::ass_plot)
            to_ass(x, y);
        cp::X(i, p) = x;
        cp::Y(i, p) = y;
        cp::reflexion_record &r = cp::H_ref(i);
        // The record keeps rounded indices, while the label keeps the fractions when an index is
        // 1.0E-4 or more from a whole number: 1.25, 0, 0 is stored as 1, 0, 0 but labelled "(
        // 1.25  0.00  0.00)".
        r.h = static_cast<int>(std::lround(h));
        r.k = static_cast<int>(std::lround(k));
        r.l = static_cast<int>(std::lround(l));
        const bool integral = std::fabs(h - static_cast<float>(r.h)) < 1.0E-4f &&
                              std::fabs(k - static_cast<float>(r.k)) < 1.0E-4f &&
                              std::fabs(l - static_cast<float>(r.l)) < 1.0E-4f;
        r.hkl_label =
            integral ? hkl_label(r.h, r.k, r.l) : rt::write_fmt("(a,3f6.2,a)", {"(", h, k, l, ")"});
    }
    cp::nombre_de_points(p) = i;
    mic_indices = true;
    cp::success_flag = 1;
}

// The first data line settles the layout for the whole file: two columns for x and y, five when h,
// k, l follow. A file with no data line is refused as well. The values are stored as read, without
// to_ass, since the file already holds the coordinates of its own plot.
void lecture_fichier_whp_ass() {
    const int p = cp::NPAT;
    int columns = 0;
    if (!columns_of_next_line(columns) || (columns != 2 && columns != 5)) {
        detail::message("!! Erroneous format !!", "Curvista message:");
        cp::success_flag = 0;
        return;
    }
    const bool indices = columns == 5;
    int i = 0;
    for (;;) {
        float x = 0, y = 0;
        int h = 0, k = 0, l = 0;
        cp::ios =
            indices ? rt::read_list_unit(Unit, {x, y, h, k, l}) : rt::read_list_unit(Unit, {x, y});
        // A negative status is the end of the file and a normal finish; a positive one goes on to
        // the error handling below.
        if (cp::ios < 0)
            break;
        macros::gestion_des_erreurs(cp::data_file_name);
        if (!cp::success_flag)
            return;
        if (!room_for(i + 1))
            break;
        ++i;
        cp::X(i, p) = x;
        cp::Y(i, p) = y;
        if (indices) {
            cp::reflexion_record &r = cp::H_ref(i);
            r.h = h;
            r.k = k;
            r.l = l;
            r.hkl_label = hkl_label(h, k, l);
        }
    }
    cp::nombre_de_points(p) = i;
    // The writer goes by this flag, so a file without indices must clear it or labels left in
    // H_ref by an earlier file would be written with its points.
    mic_indices = indices;
    cp::success_flag = 1;
}

void lecture_fichier_ipc() {
    const int p = cp::NPAT;
    int columns = 0;
    // The result is not needed: at the end of the file columns stays 0, the loop below does not
    // run and the pattern gets zero points.
    columns_of_next_line(columns);
    const bool indices = columns == 22;
    int i = 0;
    std::string line;
    // A blank line ends the table, as does a record that cannot be read.
    while (rt::read_record(Unit, line) == 0 && !trim(line).empty()) {
        // The fit marks a peak it could not split ("<<< problem: ..."): no breadth to plot.
        if (line.find("<<<") != std::string::npos)
            continue;
        // Nineteen reals and three integers make the 22 columns tested above; with another count
        // only the reals are read. The abscissa is the first real and the breadth the fifteenth,
        // v[14].
        std::vector<float> v(19, 0.0f);
        int h = 0, k = 0, l = 0;
        cp::ios = indices ? rt::read_list(line, {std::span<float>(v), h, k, l})
                          : rt::read_list(line, {std::span<float>(v)});
        if (cp::ios != 0) {
            detail::message("!! Erroneous IPC format !!", "Curvista message:");
            cp::success_flag = 0;
            return;
        }
        if (v[0] < 1.0E-6f)
            break;
        if (!room_for(i + 1))
            break;
        ++i;
        float x = v[0], y = v[14];
        if (cp::ass_plot)
            to_ass(x, y);
        cp::X(i, p) = x;
        cp::Y(i, p) = y;
        if (indices) {
            cp::reflexion_record &r = cp::H_ref(i);
            r.h = h;
            r.k = k;
            r.l = l;
            r.hkl_label = hkl_label(h, k, l);
        }
    }
    cp::nombre_de_points(p) = i;
    mic_indices = indices;
    cp::success_flag = 1;
}

// Opens the file, claims a pattern number, makes room for labels, passes the comment lines and
// hands the open unit to the reader for the format. The readers store into pattern cp::NPAT, so
// the count has to be raised before they run. Each failure after that goes through undo, which
// puts the counts back.
void lecture_mic_file() {
    const std::string name(trim(cp::data_file_name));
    if (!detail::open_read(Unit, name)) {
        detail::message("! ERROR OPENING THE " + name + " FILE !", "Curvista message:");
        cp::success_flag = 0;
        return;
    }
    const int npat = cp::NPAT, screen = cp::nb_data_files;
    // In buffer mode the current pattern is read over and the counts stay; undo then writes back
    // the same numbers.
    if (!cp::buffer_file_mode) {
        ++cp::NPAT;
        ++cp::nb_data_files;
        if (cp::nb_data_files == 1)
            cp::selected_pattern = 1;
        cp::room_for_extra = cp::NPAT + 2 != cp::Max_Patterns;
    }
    const auto undo = [&] {
        cp::NPAT = npat;
        cp::nb_data_files = screen;
        rt::close_unit(Unit);
    };
    // Tested before cp::NPAT is used as an index, against the size the array really has.
    if (cp::NPAT < 1 || cp::NPAT > cp::data_file.size()) {
        undo();
        detail::message("!! Max_Patterns = " + detail::int_text(cp::Max_Patterns) +
                            " in Curvista.set !!",
                        "Curvista warning!");
        cp::success_flag = 0;
        return;
    }
    cp::data_file(cp::NPAT).format_number = cp::current_format;
    cp::data_file(cp::NPAT).name = cp::data_file(cp::NPAT).full_name = name;
    cp::nb_extra_patterns = 0;
    // A label a point.
    curvista_result_files::verif_allocate_reflexions(cp::Max_Points);
    if (!curvista_result_files::allocation_ok) {
        undo();
        cp::success_flag = 0;
        return;
    }
    // Must come before the readers, because two of them count columns on the next line of the
    // unit.
    lecture_lignes_commentaires(Unit, name);
    if (cp::success_flag) {
        switch (cp::current_format) {
        case 201:
            lecture_fichier_kstrmic();
            break;
        case 204:
            lecture_fichier_ipc();
            break;
        default:
            lecture_fichier_whp_ass();
            break;
        }
    }
    // These files bring no sigma column, so a flag left by an earlier pattern in this place is
    // cleared.
    if (cp::NPAT >= 1 && cp::NPAT <= cp::sigma.size())
        cp::sigma(cp::NPAT) = false;
    cp::x_space = 0;
    rt::close_unit(Unit);
    if (!cp::success_flag) {
        undo();
        return;
    }
    std::string dir;
    macros::get_name_directory(name, cp::data_file_short_name, dir);
    if (!legends_fixed) {
        // Formats 202 and 203 have a fixed kind of plot, as their values are not converted on
        // reading; the others follow cp::ass_plot, just as their readers do.
        if (cp::current_format == 202 || (cp::current_format != 203 && !cp::ass_plot))
            whp_legends();
        else
            ass_legends();
    }
}

// Converts the points of every pattern in place, so it must run once on WHP coordinates; a second
// run would transform them again. cp::ass_plot is left to the caller.
void change_from_whp_to_ass() {
    for (int p = 1; p <= cp::NPAT; ++p)
        for (int i = 1; i <= cp::nombre_de_points(p); ++i)
            to_ass(cp::X(i, p), cp::Y(i, p));
    ass_legends();
}

// Undoes to_ass for positive s and beta: sqrt(y) / x gives s and y / x gives beta. The point 0.04,
// 0.0004 returns to 0.02 / 0.04 = 0.5 and 0.0004 / 0.04 = 0.01.
void change_from_ass_to_whp() {
    for (int p = 1; p <= cp::NPAT; ++p)
        for (int i = 1; i <= cp::nombre_de_points(p); ++i) {
            // Both values are copied first, since X is overwritten before Y is computed from it.
            const float x = cp::X(i, p), y = cp::Y(i, p);
            cp::X(i, p) = std::sqrt(y) / x;
            cp::Y(i, p) = y / x;
        }
    whp_legends();
}

void save_as_mic_file() {
    namespace seam = curvista_seam;
    // With no pattern selected the first one is saved; with no pattern at all the test below
    // returns before the dialog.
    const int p = cp::selected_pattern >= 1 ? cp::selected_pattern : 1;
    if (p > cp::NPAT)
        return;
    // Chooses the filter, title and heading only. The points are written as they stand in the
    // store, which already holds the coordinates of this plot.
    const bool ass = cp::ass_plot;
    const seam::File_Filter filters[1] = {
        ass ? seam::File_Filter{"Average Size-Strain plot file", "*.ASS"}
            : seam::File_Filter{"Williamson Hall plot file", "*.WHP"}};
    std::string name;
    if (seam::save_file_name(name,
                             ass ? "Save data as a file for a Average Size-Strain plot"
                                 : "Save data as a file for a Williamson Hall plot",
                             cp::working_directory, filters) == 0)
        return;
    // A file that cannot be written whole leaves the one before.
    if (rt::open_unit_replacing(Out, name) != 0) {
        detail::message("! Problem creating the " + name + " file !", "Curvista message:");
        return;
    }
    std::string short_name, dir;
    macros::get_name_directory(trim(cp::data_file(p).name), short_name, dir);
    rt::write_unit(Out, "(2a)", {"! data file: ", short_name});
    rt::write_unit(Out, "(a)",
                   {ass ? "! (beta_star / d_star)**2) = f[beta_star / (d_star**2)]"
                        : "! beta_star (A-1) = f[d_star(A-1)]"});
    rt::write_unit(Out, "(a)", {"!" + std::string(64, '-')});
    // Points go out from last to first, so reading the saved file back gives them in reverse
    // order.
    for (int i = cp::nombre_de_points(p); i >= 1; --i) {
        if (mic_indices && i <= cp::H_ref.size()) {
            const std::string &label = cp::H_ref(i).hkl_label;
            // Drops the parentheses, so "(  1  1  0)" becomes three plain numbers and the line has
            // the five columns lecture_fichier_whp_ass accepts. A label shorter than two
            // characters gives an empty text.
            const std::string inner =
                label.size() >= 2 ? label.substr(1, label.size() - 2) : std::string();
            rt::write_unit(Out, "(2(2x,f12.5),5x,a)", {cp::X(i, p), cp::Y(i, p), inner});
        } else {
            rt::write_unit(Out, "(2(2x,f12.5))", {cp::X(i, p), cp::Y(i, p)});
        }
    }
    // The results of the single writes are not looked at; a failure is reported from the close.
    if (rt::close_unit(Out) != 0)
        detail::message("! Problem writing the " + name + " file !", "Curvista message:");
}

} // namespace curvista_data_files
