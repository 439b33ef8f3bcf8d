// The plot graphics file writer: the look of the plot, then one block per pattern with its
// points, written through a write-then-replace unit so that a failed save leaves the old file.
#include "plotter-older/result-files/cvl_cgf.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/runtime/clock.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/format_kept.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/result-files/fonts.h"
#include "plotter-older/result-files/plot_features.h"

namespace curvista_result_files {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

// Opening, writing and closing share this one unit, so a second save must not start before the
// first has closed it.
constexpr int Unit = 33;

// Backing store for the pointers in cgf_links(). Its zero and false values let the writer follow a
// link that has not been pointed elsewhere.
struct Own_Values {
    float grad[8] = {};
    float plot[4] = {};
    bool minor[2] = {};
    bool positions = false, reflections = false;
    int reflection_curve = 0;
    bool f2 = false, flipping = false, single_crystal = false;
} own;

// Used for the header colours and for the curves, so both are written in the same RGB form.
std::string colour_text(int colour) {
    std::string t;
    macros::get_rgb_color(colour, t);
    return t;
}

int flag(bool b) {
    return b ? 1 : 0;
}

// True when one of the four kinds of refinement file has been read. write_data then treats
// patterns from 4 on as reflections, not as measured points.
bool refinement_plot() {
    return cp::kestrand_prf_read || cp::jana_prf_read || cp::rietan_pat_read || cp::debvin_gra_read;
}

// The hkl text, phase and vector text of reflection i in (a,1x,i2,4x,a); the vector text
// trimmed or kept at its 32 columns.
std::string hkl_comment(int i, bool trim_vector) {
    // i must be a valid index of H_ref; the callers limit their loops to its size. The vector is
    // looked up by phase and vector number, and an index outside the table leaves it empty.
    const cp::reflexion_record &r = cp::H_ref(i);
    std::string vector;
    if (r.kvec_index != 0 && r.tick_row >= 1 && r.tick_row <= cp::vecteur_k.extent1() &&
        r.kvec_index <= cp::vecteur_k.extent2()) {
        vector = cp::vecteur_k(r.tick_row, r.kvec_index);
        vector = trim_vector ? std::string(trim_right(vector)) : lkrn_text::fit(vector, 32);
    }
    // For the label "1 0 0" in phase 2 without a vector this gives "1 0 0  2" and four blanks. The
    // blanks stay even when no vector follows.
    return std::string(trim_right(r.hkl_label)) + rt::write_fmt("(1x,i2)", {r.tick_row}) + "    " +
           vector;
}

// The label of reflection i on the label pattern: its indices, its position and d.
std::string reflection_label(int i, float lambda) {
    // one holds the indices and two the position part. Either may be empty, depending on whether
    // texts came from a file and positions are switched on.
    std::string one, two;
    if (cp::reflexion_texts_from_file)
        one = hkl_comment(i, true);
    if (*cgf_links().write_positions) {
        const float x = cp::X(i, 4);
        const int ph = cp::H_ref(i).tick_row;
        const std::string pos = rt::write_fmt("(f12.4)", {x});
        // d needs a wavelength and an x axis with x_space 1. reference_wavelength returns 0 when
        // it finds none, and this test then keeps d out.
        if (lambda >= 0.000001f && cp::x_space == 1) {
            // Bragg's law with x as 2 theta in degrees: x * pi / 360 is theta in radians. For
            // lambda 1.54 and x = 60 the sine is 0.5, so d is 1.54.
            const float d = lambda / (2.0f * std::sin(x * 3.14159265f / 360.0f));
            const std::string dt =
                " [d = " + std::string(trim(rt::write_fmt("(f12.4)", {d}))) + " A]";
            // A phase outside the flag array counts as not shown, which avoids a read past its
            // end.
            auto shown = [ph](const cp::Array1<bool> &a) {
                return ph >= 1 && ph <= a.size() && a(ph);
            };
            const bool p = shown(cp::write_position_reflexion), dd = shown(cp::write_d_reflexion);
            // The two flags of the phase choose position, d, both or nothing. When d cannot be
            // worked out, the branch below writes the position without asking them.
            two = p && dd ? pos + dt : p ? pos : dd ? dt : std::string();
        } else {
            two = pos;
        }
    }
    return std::string(trim_right(one)) + "  " + std::string(trim_right(two));
}

// With a single data file the selected pattern gives the wavelength; otherwise the first drawn
// pattern among 1..n does. The result is 0 when neither is found, or when the drawn pattern has no
// entry.
float reference_wavelength(int n) {
    if (cp::nb_data_files == 1 && cp::selected_pattern >= 1 &&
        cp::selected_pattern <= cp::longueur_d_onde.size())
        return cp::longueur_d_onde(cp::selected_pattern);
    for (int p = 1; p <= n && p <= cp::trace_pattern.size(); ++p)
        if (cp::trace_pattern(p))
            return p <= cp::longueur_d_onde.size() ? cp::longueur_d_onde(p) : 0.0f;
    return 0.0f;
}

// The F edit of a column of point values lo..hi: the layout's 15 columns and 7 decimals
// while every value leaves a blank before it there, else the narrowest field that does. The
// reader takes the numbers by blanks: a count of a million filled the field and ran into the
// x before it, one of ten million was asterisks, and the saved plot no longer opened. A
// column whose largest value is below 1 has a decimal more for each power of ten it lies
// below: counts normalised to a monitor (1E-4, their sigmas 1E-6) kept two figures.
std::string column_edit(float lo, float hi) {
    // Callers pass lo <= 0 <= hi, so the larger of -lo and hi is the largest magnitude in the
    // column.
    const std::string decimals = rt::int_text(7 + rt::count_decimals(std::max(-lo, hi), 1.0f));
    int width = 15;
    // Testing the two extremes is enough, as no value between them needs more characters. With 7
    // decimals 1000000 takes 15 characters, so the blank in front makes the field f16.7.
    // Infinities and NaN are passed over.
    for (const float v : {lo, hi})
        if (std::isfinite(v))
            width = std::max(
                width, static_cast<int>(rt::write_fmt("(f0." + decimals + ")", {v}).size()) + 1);
    return "f" + rt::int_text(width) + "." + decimals;
}

// The edit of the values at(1..n).
template <class At> std::string column_edit(int n, At at) {
    // Both ends start at 0, so the range includes 0 even when the values all have one sign. That
    // is what lets the other column_edit use -lo as a magnitude.
    float lo = 0.0f, hi = 0.0f;
    for (int i = 1; i <= n; ++i) {
        const float v = at(i);
        if (std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    return column_edit(lo, hi);
}

// Holds no state of its own: its output goes to Unit, which must be open before a method that
// writes is called.
class Writer {
public:
    void line(std::string_view text) { rt::write_record(Unit, text); }
    void fmt(std::string_view f, const rt::OutList &items) { rt::write_unit(Unit, f, items); }

    // Point lines of x, y and maybe sigma, in blocks so that a long pattern is not one call
    // per point.
    void points(int p, int n, int sigma_column) {
        // The layout comes from the whole column before the first block, so the fields line up
        // across blocks. It describes one point and is run through again for the next. 1000 points
        // go out as 512 and then 488.
        constexpr int Block = 512;
        std::string layout = "(" + column_edit(n, [p](int i) { return cp::X(i, p); }) + "," +
                             column_edit(n, [p](int i) { return cp::Y(i, p); });
        // A sigma_column of 0 leaves the third column out, here and in the items below. The two
        // tests must agree, or the values would slip out of step with the layout.
        if (sigma_column > 0)
            layout +=
                "," + column_edit(n, [sigma_column](int i) { return cp::sigY(i, sigma_column); });
        layout += ")";
        for (int a = 1; a <= n; a += Block) {
            rt::OutList items;
            for (int i = a; i < a + Block && i <= n; ++i) {
                items.add(cp::X(i, p));
                items.add(cp::Y(i, p));
                if (sigma_column > 0)
                    items.add(cp::sigY(i, sigma_column));
            }
            fmt(layout, items);
        }
    }
    // The layout of the x and y of the comment lines of points 1..n.
    static std::string pair_layout(int n, int xp, int yp) {
        return "(" + column_edit(n, [xp](int i) { return cp::X(i, xp); }) + "," +
               column_edit(n, [yp](int i) { return cp::Y(i, yp); }) + ")";
    }
    void comment_line(const std::string &layout, float x, float y, std::string_view text) {
        // The blanks separate the text from the numbers, and its trailing blanks are cut off.
        line(rt::write_fmt(layout, {x, y}) + "     " + std::string(trim_right(text)));
    }
};

// Asks for the file name and returns false, leaving file unchanged, when the dialog is cancelled
// or the name is blank.
bool choose_file(bool tpl, std::string &file) {
    const curvista_seam::File_Filter filter =
        tpl ? curvista_seam::File_Filter{"PRF template file (*.TPL)", "*.TPL"}
            : curvista_seam::File_Filter{"Curvista file (*.CGF)", "*.CGF"};
    std::string name;
    const int ok = curvista_seam::save_file_name(
        name,
        tpl ? "Select a file name to create a PRF template file:"
            : "Select a file name to save the plot as Tavix graphic file:",
        cp::working_directory, {&filter, 1});
    if (!ok || trim(name).empty())
        return false;
    file = std::string(trim(name));
    macros::test_extension(file, tpl ? ".TPL" : ".CGF");
    // Recorded for a template as well as for a plot; a template also sets tpl_file_name. The
    // "last" save does not come through here, so it leaves these names and the working directory
    // alone.
    cp::cgf_file_name = file;
    std::string short_name;
    macros::get_name_directory(file, short_name, cp::working_directory);
    if (tpl)
        tpl_file_name = file;
    return true;
}

// Writes the settings that hold for the whole plot, as lines starting with "#". The clock is read
// once, so date and time belong to the same moment.
void write_header(Writer &w, bool tpl) {
    const rt::Date_Time d = rt::date_and_time();
    w.line(tpl ? "# PRF template file created by Curvista:"
               : "# .CGF (Curvista Graphics file) created by Curvista:");
    w.fmt("(a,i2.2,a,i2.2,a,i4.4,a,i2.2,a,i2.2,a,i2.2)",
          {"# ", d.day, "-", d.month, "-", d.year, "  at ", d.hour, ":", d.minute, ":", d.second});
    w.line("#");
    int sub = 0;
    if (cp::microstructure_plot) {
        // This changes the shared setting, not just the number written, so code that reads x_space
        // after the save sees 0.
        cp::x_space = 0;
        // For a microstructure plot the second number is -1 or -2 for the two special plots;
        // otherwise it is 0, 1 or 2 for 2 theta, TOF or energy. The first condition that holds
        // wins.
        sub = cp::whp_plot ? -1 : cp::ass_plot ? -2 : 0;
    } else {
        sub = cp::data_2theta ? 0 : cp::data_tof ? 1 : cp::data_energy ? 2 : 0;
    }
    w.fmt("(a,2i3)", {"# X SPACE:         ", cp::x_space, sub});
    w.line(std::string("# Y SCALE:         ") + (cp::y_scale_linear ? "LINEAR"
                                                 : cp::y_scale_log  ? "LOG"
                                                 : cp::y_scale_sqrt ? "SQRT"
                                                                    : ""));
    w.line("# MAIN LEGEND TEXT: " + std::string(trim_right(cp::title_text)));
    std::string x_legend(trim_right(cp::x_legend_text));
    // Works on a copy, so the legend in memory keeps its wording. The degree sign is the single
    // Latin-1 byte B0, not UTF-8.
    if (x_legend == "2 Theta (deg.)")
        x_legend = "2q (\xB0)";
    w.line("# X LEGEND TEXT   : " + x_legend);
    w.line("# Y LEGEND TEXT   : " + std::string(trim_right(cp::y_legend_text)));
    w.line(curvista_fonts::legend_line("#      X LEGEND POSITION AND ROTATION:     ",
                                       cp::x_legend_position));
    w.line(curvista_fonts::legend_line("#      Y LEGEND POSITION AND ROTATION:     ",
                                       cp::y_legend_position));
    w.line(curvista_fonts::legend_line("#   MAIN LEGEND POSITION AND ROTATION:     ",
                                       cp::main_legend_position));
    w.line(curvista_fonts::legend_line("#      FILENAME POSITION AND ROTATION:     ",
                                       cp::file_names_position));
    const Cgf_Links &l = cgf_links();
    // Four numbers, the user limits and then the start and end of the graduations, are followed by
    // three 0/1 flags. The y line below has the same order.
    w.line("# XMIN XMAX:           " +
           kept_numbers({cp::x_min_user, cp::x_max_user, *l.x_grad_start, *l.x_grad_end}, "  ") +
           rt::write_fmt("(3(2x,i2))", {flag(cp::x_grad_min_auto), flag(cp::x_grad_max_auto),
                                        flag(*l.x_extra_minor)}));
    w.line("# YMIN YMAX:           " +
           kept_numbers({cp::y_min_user, cp::y_max_user, *l.y_grad_start, *l.y_grad_end}, "  ") +
           rt::write_fmt("(3(2x,i2))", {flag(cp::y_grad_min_auto), flag(cp::y_grad_max_auto),
                                        flag(*l.y_extra_minor)}));
    if (cp::nb_excluded_regions > 0) {
        w.fmt("(a,i3)", {"# NUMBER OF EXCLUDED REGIONS: ", cp::nb_excluded_regions});
        for (int i = 1; i <= cp::nb_excluded_regions && i <= cp::ALOW.size(); ++i)
            w.line(rt::write_fmt("(a,i2,a)", {"#        EXCLUDED REGION ", i, ": "}) +
                   kept_numbers({cp::ALOW(i), cp::AHIGH(i)}, ""));
    }
    // Automatic graduations are written as 0, the same meaning that read_frame gives to 0 in the
    // settings.
    w.fmt("(a,4i3)", {"# X AND Y GRADUATIONS: ", cp::x_grad_auto ? 0 : cp::nb_x_grad,
                      cp::y_grad_auto ? 0 : cp::nb_y_grad, cp::nb_minor_x_intervals,
                      cp::nb_minor_y_intervals});
    w.fmt("(a,4i3)", {"# WRITE TEXT (X grad., Y grad. , Yneg. grad. , file_name): ",
                      flag(cp::write_x_grad), flag(cp::write_y_grad),
                      flag(cp::write_y_negative_graduations), flag(cp::write_file_names)});
    w.fmt("(a,2i3)", {"# GRID (X and Y):          ", flag(cp::grid_x), flag(cp::grid_y)});
    // The frame width comes first, then the nine thicknesses and lengths in the order read_frame
    // uses for them.
    w.fmt("(a,f5.2,9(2x,i3))",
          {"# FRAME FEATURES:          ", cp::frame_width_setting, cp::frame_line_thickness,
           cp::major_x_tics_thickness, cp::major_y_tics_thickness, cp::minor_x_tics_thickness,
           cp::minor_y_tics_thickness, cp::major_x_tics_length, cp::major_y_tics_length,
           cp::minor_x_tics_length, cp::minor_y_tics_length});
    w.line(std::string("# DRAW ERROR BARRS       :  ") + (cp::error_bars_on ? "Y" : "N"));
    const std::pair<const char *, int> colours[] = {
        {"# MAIN TITLE COLOR       :  ", cp::title_colour},
        {"# X LEGEND COLOR         :  ", cp::x_legend_color},
        {"# Y LEGEND COLOR         :  ", cp::y_legend_color},
        {"# X GRADUATIONS COLOR    :  ", cp::x_graduations_color},
        {"# Y GRADUATIONS COLOR    :  ", cp::y_graduations_color},
        {"# BACKGROUND SCREEN COLOR:  ", cp::background_colour},
        {"# BACKGROUND TEXT COLOR  :  ", cp::intro_text_colour},
        {"# BACKGROUND PLOT COLOR  :  ", cp::plot_background_colour},
        {"# PLOT FRAME COLOR       :  ", cp::plot_frame_colour},
    };
    for (const auto &[label, colour] : colours)
        w.line(label + colour_text(colour));
    std::vector<std::string> fonts;
    curvista_fonts::write_text_fonts("cgf", fonts);
    for (const std::string &f : fonts)
        w.line(f);
}

// The data heading and point lines of pattern p, by the first rule that fits it.
void write_data(Writer &w, int p, int label_pattern, float lambda) {
    const Cgf_Links &l = cgf_links();
    const int n = cp::nombre_de_points(p >= 1 && p <= cp::nombre_de_points.size() ? p : 1);
    // Limits the count to the rows that X has, and gives 0 for a pattern outside the table, so the
    // loops below then write no lines.
    auto points_of = [](int q) {
        return q >= 1 && q <= cp::nombre_de_points.size()
                   ? std::clamp(cp::nombre_de_points(q), 0, cp::X.extent1())
                   : 0;
    };
    const int refl = cp::H_ref.size();
    // In a refinement plot with pattern 4 drawn, patterns from 4 on are reflections. The loops are
    // held to the smaller of the point count and the H_ref size, since each line looks up a
    // reflection.
    if (refinement_plot() && p >= 4 && cp::trace_pattern(4) && !*l.single_crystal_data) {
        if (p == label_pattern) {
            w.line("#   DATA: X Y TEXT");
            // The label pattern has no points of its own here: x comes from column 4 and y from
            // column 5, or from column 4 if Y has no fifth.
            const int m = std::min(points_of(4), refl), yp = 5 <= cp::Y.extent2() ? 5 : 4;
            const std::string layout = Writer::pair_layout(m, 4, yp);
            for (int i = 1; i <= m; ++i)
                w.comment_line(layout, cp::X(i, 4), cp::Y(i, yp), reflection_label(i, lambda));
        } else {
            w.line("#   DATA: X Y COMMENT");
            const int m = std::min(points_of(p), refl);
            const std::string layout = Writer::pair_layout(m, p, p);
            for (int i = 1; i <= m; ++i)
                w.comment_line(layout, cp::X(i, p), cp::Y(i, p), hkl_comment(i, true));
        }
        return;
    }
    // The vector text keeps its 32 columns here, where the refinement plot trims it.
    if (*l.single_crystal_data && p == 1 && *l.plot_f2calc_f2obs) {
        w.line("#   DATA: X Y COMMENT");
        const int m = std::min(points_of(1), refl);
        const std::string layout = Writer::pair_layout(m, 1, 1);
        for (int i = 1; i <= m; ++i)
            w.comment_line(layout, cp::X(i, 1), cp::Y(i, 1), hkl_comment(i, false));
        return;
    }
    // Like the case above, but the value in column 3 of Y is put before the hkl text.
    if (*l.single_crystal_data && p == 1 && (cp::plot_intensity_stl || *l.plot_flipping_ratio)) {
        w.line("#   DATA: X Y COMMENT");
        const int m = std::min(points_of(1), refl);
        const std::string layout = Writer::pair_layout(m, 1, 1);
        for (int i = 1; i <= m; ++i)
            w.comment_line(layout, cp::X(i, 1), cp::Y(i, 1),
                           rt::write_fmt("(1x,f12.4)", {cp::Y(i, 3)}) + "     " +
                               hkl_comment(i, false));
        return;
    }
    if (p == 5 && cp::zlt_file_read) {
        w.line("#   DATA: X Y COMMENT");
        const int m = points_of(5);
        const std::string layout = Writer::pair_layout(m, 5, 5);
        for (int i = 1; i <= m; ++i) {
            // The three peak tables may be shorter than the point list. Points beyond them are
            // still written, with an empty comment, so the number of lines stays that of the
            // points.
            const bool peak = i <= cp::position_pic.size() && i <= cp::intensite_pic.size() &&
                              i <= cp::background_pic.size();
            w.comment_line(layout, cp::X(i, 5), cp::Y(i, 5),
                           peak ? rt::write_fmt("(1x,f10.4,3x,f10.2,2f8.4)",
                                                {cp::X(i, 5), cp::position_pic(i),
                                                 cp::intensite_pic(i), cp::background_pic(i)})
                                : std::string());
        }
        return;
    }
    // The label pattern is kept out so that it reaches its own rule below even when its number
    // equals the reflection curve's.
    if (*l.cgf_reflections && p == *l.cgf_reflection_curve && p != label_pattern) {
        w.line("#   DATA: X Y COMMENT");
        const int m = std::min(points_of(p), refl);
        const std::string layout = Writer::pair_layout(m, p, p);
        for (int i = 1; i <= m; ++i)
            w.comment_line(layout, cp::X(i, p), cp::Y(i, p), cp::H_ref(i).hkl_label);
        return;
    }
    if (p == label_pattern && *l.write_positions) {
        // The labels are taken from the column after the data files, limited to the columns X has.
        // The text is the x value itself, so it is written a second time with the same edit.
        const int m = std::min(cp::nb_data_files + 1, cp::X.extent2());
        w.line("#   DATA: X Y TEXT");
        const int k = points_of(m);
        const std::string x = column_edit(k, [m](int i) { return cp::X(i, m); });
        const std::string layout =
            "(" + x + "," + column_edit(k, [m](int i) { return cp::Y(i, m); }) + "," + x + ")";
        for (int i = 1; i <= k; ++i)
            w.fmt(layout, {cp::X(i, m), cp::Y(i, m), cp::X(i, m)});
        return;
    }
    // With sigma_arrays each pattern has its own sigma column; without them column 1 serves.
    const int column = cp::sigma_arrays ? p : 1;
    // Checks that sigY is allocated and that the column, the pattern and the rows exist before
    // points() reads them.
    const bool sig_ok = cp::sigY.allocated() && column <= cp::sigY.extent2() &&
                        p <= cp::sigma.size() && cp::sigY.extent1() >= points_of(p);
    // Sigmas are written for a pattern marked as having them in its own column, or for the one
    // loaded pattern while error bars are on. The rest fall through to plain x and y.
    if (sig_ok && ((cp::sigma(p) && cp::sigma_arrays) || (cp::NPAT == 1 && cp::error_bars_on))) {
        w.line("#   DATA: X Y SIGY");
        w.points(p, points_of(p), column);
        return;
    }
    (void)n;
    w.line("#   DATA: X Y ");
    w.points(p, points_of(p), 0);
}

} // namespace

// The gap goes in front of each number, the first included, so the result can be added straight to
// a label.
std::string kept_numbers(std::initializer_list<float> values, std::string_view gap) {
    std::string out;
    for (const float v : values)
        out += std::string(gap) + rt::write_values_kept({&v, 1}, "f15.5");
    return out;
}

// Returns a reference to one lasting object, so a link that is pointed elsewhere stays so for
// later saves.
Cgf_Links &cgf_links() {
    // The values are matched to the members of Cgf_Links by position, so a member added or moved
    // there needs the same change here.
    static Cgf_Links l{&own.grad[0],
                       &own.grad[1],
                       &own.grad[2],
                       &own.grad[3],
                       &own.plot[0],
                       &own.plot[1],
                       &own.plot[2],
                       &own.plot[3],
                       &own.grad[4],
                       &own.grad[5],
                       &own.grad[6],
                       &own.grad[7],
                       &own.minor[0],
                       &own.minor[1],
                       &own.positions,
                       &own.reflections,
                       &own.reflection_curve,
                       &own.f2,
                       &own.flipping,
                       &own.single_crystal,
                       {},
                       {}};
    return l;
}

void save_as_cgf(std::string_view mode) {
    // The modes are compared by their first characters, and a mode shorter than that is simply
    // unequal. Any other mode is an ordinary save through the dialog.
    const bool last = mode.substr(0, 4) == "last";
    const bool tpl = mode.substr(0, 12) == "PRF_template";
    std::string file;
    if (last) {
        // No plotter folder: a last.cgf at the file system's root helps nobody.
        if (trim(cp::curvista_directory).empty())
            return;
        std::string folder(trim_right(cp::curvista_directory));
        // back() needs a folder that is not empty, which the blank test above ensures.
        if (folder.back() != '/')
            folder += '/';
        file = folder + "last.cgf";
    } else if (!choose_file(tpl, file)) {
        return;
    }
    const bool indices = cp::reflexion_texts_from_file, positions = *cgf_links().write_positions;
    const int loaded = cp::NPAT;
    // Indices or positions need one extra pattern for the labels, if X has a column for it. With 3
    // loaded and positions on, n and label_pattern are both 4. A label_pattern of 0 matches no
    // pattern, as they count from 1.
    const int n = loaded + ((indices || positions) && loaded + 1 <= cp::X.extent2() ? 1 : 0);
    const int label_pattern = n > loaded ? n : 0;
    const float lambda = reference_wavelength(n);

    cp::ios = rt::open_unit_replacing(Unit, file);
    // A failed open is reported and ends the save before anything is written.
    if (cp::ios != 0) {
        macros::gestion_des_erreurs(file);
        return;
    }
    Writer w;
    write_header(w, tpl);
    w.fmt("(a,i6)", {"# NUMBER OF PATTERNS:       ", n});
    for (int k = 0; k < n; ++k) {
        // In descending order n = 4 gives patterns 4, 3, 2, 1, so the label pattern comes first;
        // in ascending order it comes last.
        const int p = cp::ascending_plot_order ? k + 1 : n - k;
        // Hidden patterns are left out of a plot but kept in a template. A written pattern keeps
        // its own number, so the numbers in the file can have gaps.
        if (!tpl && p <= cp::trace_pattern.size() && !cp::trace_pattern(p) && p != label_pattern)
            continue;
        // Loads the current_ values of pattern p, so it must run before the name, marker, size,
        // colour, style and pen are written below.
        curvista_features::get_plot_features(p);
        w.line("#" + std::string(128, '-'));
        w.fmt("(a,i6)", {"# >>>>>>>> PATTERN #: ", p});
        if (!tpl && !trim(cp::current_name).empty())
            w.line("#        FILE_NAME  : " + std::string(trim_right(cp::data_file(p).full_name)));
        if (!trim(cp::data_file(p).legend).empty())
            w.line("#            TITLE  : " + std::string(trim_right(cp::data_file(p).legend)));
        // A template carries no point count and no data. The label pattern reports the count of
        // the last loaded pattern.
        if (!tpl)
            w.fmt("(a,i10)", {"#  NUMBER OF POINTS : ",
                              cp::nombre_de_points(p == label_pattern ? loaded : p)});
        // The label pattern is written with no marker, size, style or pen and in black, whatever
        // get_plot_features left. The fixed text is 16 characters long, the width to which the
        // other colours are fitted.
        const bool lp = p == label_pattern;
        w.fmt("(a,i6)", {"#            MARKER : ", lp ? 0 : cp::current_marker});
        w.fmt("(a,f6.1)", {"#              SIZE : ", lp ? 0.0f : cp::current_size});
        w.line("#          RGBCOLOR : " +
               (lp ? std::string("RGB(  0,  0,  0)")
                   : lkrn_text::fit(colour_text(cp::current_color), 16)));
        w.fmt("(a,i6)", {"#             STYLE : ", lp ? 0 : cp::current_style});
        w.fmt("(a,i6)", {"#         PEN WIDTH : ", lp ? 0 : cp::current_pen_width});
        if (!tpl)
            write_data(w, p, label_pattern, lambda);
    }
    w.line("# END OF FILE");
    // The result of closing is checked too, since the save is not complete until then, and a
    // failure must not be followed by the success message.
    cp::ios = rt::close_unit(Unit);
    if (cp::ios != 0) {
        macros::gestion_des_erreurs(file);
        return;
    }
    // The automatic "last" save stays silent when it succeeds; its errors are still reported
    // above.
    if (!last)
        cp::message_answer = curvista_seam::message_box(
            std::string(trim_right(file)) + " file has been created", "Curvista message:");
}

} // namespace curvista_result_files
