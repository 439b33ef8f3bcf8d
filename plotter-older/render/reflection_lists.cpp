// The reflection lists of a refinement, fit or microstructure plot: bragg.hkl of the visible
// range, the positions list in d, Q, sin(theta)/lambda and 1/d, the two information windows
// the picking appends to, and the stepping of the selection from one reflection to the next.
#include <cmath>
#include <string>
#include <vector>

#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/operations/refinement_plot.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/render/mouse_modes.h"

namespace curvista_render {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;

namespace {

// The one unit for both writing and reading the lists, so a list must be closed before show_file
// opens it again.
constexpr int List_Unit = 31;

// Strips blanks at both ends; a string of blanks gives an empty one.
std::string trimmed(std::string_view s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string_view::npos)
        return {};
    return std::string(s.substr(a, s.find_last_not_of(' ') - a + 1));
}

std::string trimmed_right(std::string s) {
    // For a string of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
    // string is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Gives exactly n characters, cut or padded with blanks, so that the columns after a label line up
// from one line to the next.
std::string cut(std::string_view s, std::size_t n) {
    std::string t(s.substr(0, std::min(n, s.size())));
    t.resize(n, ' ');
    return t;
}

const cp::reflexion_record &ref(int i) {
    // An index outside H_ref gets this default record. It is static because callers keep the
    // returned reference.
    static const cp::reflexion_record none;
    return i >= 1 && i <= cp::H_ref.size() ? cp::H_ref(i) : none;
}

// The propagation vector is looked up by phase row and kvec_index. Reflections without one, or
// with numbers outside the table, get 32 blanks, the same width as a real entry.
std::string k_text(const cp::reflexion_record &r) {
    const cp::Array2<std::string> &v = cp::vecteur_k;
    if (r.kvec_index == 0 || r.tick_row < 1 || r.tick_row > v.extent1() || r.kvec_index < 1 ||
        r.kvec_index > v.extent2())
        return std::string(32, ' ');
    return cut(v(r.tick_row, r.kvec_index), 32);
}

bool excluded(int j, int p) {
    int flag = 0;
    curvista_operations::test_zone_exclue(j, p, flag);
    return flag != 0;
}

// Both ends of the plotted range count as inside. The zone test is called only when there are
// excluded regions.
bool in_range(int j, int p) {
    const float x = cp::X(j, p);
    return x >= x_min_plot && x <= x_max_plot && !(cp::nb_excluded_regions > 0 && excluded(j, p));
}

bool open_for_writing(std::string_view name) {
    rt::Open_Options o;
    o.status = rt::Status::Replace;
    // Replace discards an earlier list of the same name, so each listing starts from an empty
    // file.
    o.action = rt::Action::Write;
    return rt::open_unit(List_Unit, name, o) == 0;
}

// Each line of a list goes through here, so the log gets the same text as the file while write_log
// is on. Trailing blanks, such as those of an empty vector column, are dropped from both.
void put(std::string_view line) {
    const std::string l = trimmed_right(std::string(line));
    rt::write_record(List_Unit, l);
    if (cp::write_log)
        curvista_log::write_log_file(l);
}

// A window showing the lines of a file just written.
void show_file(int &window, std::string_view title, std::string_view file, float x, float y,
               float w, float h) {
    // An open window is destroyed and made anew, since its title depends on the plot shown and its
    // old lines must not mix with the new list.
    if (seam::window_exists(window))
        seam::destroy_window(window);
    window = seam::create_text_window(title, x, y, w, h);
    rt::Open_Options o;
    o.status = rt::Status::Old;
    o.action = rt::Action::Read;
    // A file that can't be opened leaves the new window empty.
    if (rt::open_unit(List_Unit, file, o) != 0)
        return;
    // Reads until read_record returns a nonzero status, which also ends the loop at the end of the
    // file.
    for (std::string l; rt::read_record(List_Unit, l) == 0;)
        seam::text_window_line(window, l);
    rt::close_unit(List_Unit);
}

// x_space 1 to 5 picks texts[0] to texts[4], and another value falls back to the first. The
// parameter is a reference to an array of exactly five, so a table with a different count doesn't
// compile.
std::string by_x_space(const char *const (&texts)[5]) {
    return cp::x_space >= 1 && cp::x_space <= 5 ? texts[cp::x_space - 1] : texts[0];
}

} // namespace

std::string hkl_list_heading() {
    // These cases are tested in the same order as the line formats in liste_hkl; a change to one
    // order or column layout needs the same change in the other.
    if (cp::prf_on_screen) {
        if (plot_f2calc_f2obs)
            return " number   F2obs        F2calc    ( h k l)       phase    kx  ky  kz";
        if (cp::plot_intensity_stl)
            return " number   sinTheta/lambda       F2obs        F2calc    ( h k l)       phase    "
                   "kx  ky  kz";
        if (plot_flipping_ratio)
            return " number   R+/-_obs     R+/-_calc ( h k l)       phase    kx  ky  kz";
    }
    // \xC5 is the angstrom letter as a single Latin-1 byte. A hex escape takes in all hex digits
    // that follow it, so the next character in the literal must not be one.
    static const char *const h[5] = {
        " number  Bragg position     ( h k l)             phase    kx  ky  kz",
        " number  Q (\xC5-1)            ( h k l)             phase    kx  ky  kz",
        " number  d (\xC5)              ( h k l)             phase    kx  ky  kz",
        " number  sinTheta/lambda    ( h k l)             phase    kx  ky  kz",
        " number  1/d (\xC5-1)          ( h k l)             phase    kx  ky  kz"};
    return by_x_space(h);
}

// Writes the visible reflections to bragg.hkl, then shows that file in its window. A file that
// can't be opened ends the call before the old window is touched.
void liste_hkl() {
    if (!open_for_writing("bragg.hkl"))
        return;
    // On-screen single crystal plots keep their points in curve 1, the others have their
    // reflections in curve 4.
    const int p = cp::prf_on_screen ? 1 : 4;
    for (int j = 1; p <= cp::nombre_de_points.size() && j <= cp::nombre_de_points(p); ++j) {
        // Skipped reflections still count, so the printed number is the index in the curve and the
        // list can have gaps.
        if (!in_range(j, p))
            continue;
        const cp::reflexion_record &r = ref(j);
        const std::string l24 = cut(r.hkl_label, 24), k = k_text(r);
        std::string line;
        if (cp::prf_on_screen && plot_f2calc_f2obs)
            line = rt::write_fmt("(1x,i6,2(1x,f12.4),3x,a24,1x,i2,4x,a)",
                                 {j, cp::X(j, 1), cp::Y(j, 1), l24, r.tick_row, k});
        else if (cp::prf_on_screen && cp::plot_intensity_stl)
            line = rt::write_fmt("(1x,i6,3(1x,f12.4),3x,a24,1x,i2,4x,a)",
                                 {j, cp::X(j, 1), cp::Y(j, 1), cp::Y(j, 2), l24, r.tick_row, k});
        else if (cp::prf_on_screen && plot_flipping_ratio)
            line = rt::write_fmt("(1x,3(1x,f12.4),3x,a24,1x,i2,4x,a)",
                                 {cp::X(j, 1), cp::Y(j, 1), cp::Y(j, 2), l24, r.tick_row, k});
        else if (cp::powder_cif_read)
            line = rt::write_fmt(
                "(1x,i6,1x,f12.4,3x,a24,1x,i2,4x,a,3f10.5)",
                {j, cp::X(j, p), l24, r.tick_row, k, r.f2_meas, r.f2_calc, r.phase_calc});
        else if (cp::pdf_plot)
            line = rt::write_fmt("(1x,i6,1x,f12.4,3x,a24)", {j, cp::X(j, p), l24});
        else
            line = rt::write_fmt("(1x,i6,1x,f12.4,3x,a24,1x,i2,4x,a)",
                                 {j, cp::X(j, p), l24, r.tick_row, k});
        put(line);
    }
    // The close must come first: show_file opens the same unit to read the lines back.
    rt::close_unit(List_Unit);
    show_file(hkl_list_window, hkl_list_heading(), "bragg.hkl", 0.4f, 0.05f, 0.57f, 0.35f);
}

void display_liste_reflexions() {
    // 0 stands for an unknown wavelength. With several data files, the first drawn pattern
    // supplies it.
    float lambda = 0.0f;
    if (cp::nb_data_files == 1 && cp::selected_pattern >= 1)
        lambda = cp::longueur_d_onde(cp::selected_pattern);
    else
        for (int k = 1; k <= cp::NPAT; ++k)
            if (cp::trace_pattern(k)) {
                lambda = cp::longueur_d_onde(k);
                break;
            }
    if (!open_for_writing("reflections_positions.lst"))
        return;
    // The heading follows the columns written below: without a wavelength only position and
    // intensity can be given; otherwise the last column is the reflection's wavelength for a
    // kestrand_prf_read plot and the intensity for the rest.
    if (lambda < 1.0e-6f)
        put(" number  2Theta(deg.)        intensity");
    else if (cp::kestrand_prf_read)
        put(" number  2Theta(deg.)             d(\xC5)           Q(\xC5-1)   sin_Th/l (A-1)        "
            "1/d (A-1)        wave");
    else
        put(" number  2Theta(deg.)             d(\xC5)           Q(\xC5-1)   sin_Th/l (A-1)        "
            "i/d (A-1)        intensity");
    put(std::string(110, '-'));
    const char *refusal = cp::prf_on_screen ? "! Option not available with single crystal data !"
                          : cp::rietan_pat_read ? "! Option not available with Rietan2000 data !"
                          : cp::jana_prf_read
                              ? "! Option not available with Jana2000/Jana2006 data !"
                              : nullptr;
    // The test comes after the file was opened, so the unit must be closed on this way out too.
    // The file on disk then holds just the heading and the rule, in place of any earlier list.
    if (refusal) {
        rt::close_unit(List_Unit);
        seam::message_box(refusal, "Curvista message:");
        return;
    }
    // 0 means that no curve holds reflections for this plot; the loop below then writes no lines.
    const int p = cp::kestrand_prf_read ? 4 : cp::zlt_file ? 5 : auto_search_shown ? 2 : 0;
    const auto &profile = curvista_data_files::Profile_parameter;
    for (int j = 1; p >= 1 && p <= cp::nombre_de_points.size() && j <= cp::nombre_de_points(p);
         ++j) {
        if (!in_range(j, p))
            continue;
        const float x = cp::X(j, p);
        // A fitted peak takes its intensity from the fit's own table, which counts from 0 while j
        // counts from 1. Peaks beyond the table fall back to the curve's Y.
        const float intensity = cp::zlt_file && j <= static_cast<int>(profile.size())
                                    ? profile[static_cast<std::size_t>(j - 1)].intensity
                                    : cp::Y(j, p);
        // Reflections of a kestrand_prf_read plot each carry their own wavelength, so lines of one
        // list may use different values.
        const float w = cp::kestrand_prf_read ? ref(j).wave_value : lambda;
        if (w < 1.0e-6f) {
            put(rt::write_fmt("(1x,i3,2(1x,f16.5))", {j, x, intensity}));
            continue;
        }
        // x is 2theta in degrees. With w 2 and x 60, theta is 30 degrees, which gives d = 2, s =
        // 0.25, q = 3.1416 and 1/d = 0.5.
        const float theta = x * 3.14159265f / 360.0f;
        const float d = w / (2.0f * std::sin(theta));
        const float s = std::sin(theta) / w;
        const float q = 4.0f * 3.14159265f * s;
        put(rt::write_fmt("(1x,i3,6(1x,f16.5))",
                          {j, x, d, q, s, 1.0f / d, cp::kestrand_prf_read ? w : intensity}));
    }
    rt::close_unit(List_Unit);
    show_file(positions_window, "Reflections positions list:", "reflections_positions.lst", 0.3f,
              0.05f, 0.65f, 0.45f);
    seam::message_box("! Position list is stored in the \"reflections_positions.lst\" file",
                      "Curvista message:");
}

namespace {

// The kind of file read is tested first, then the kind of plot. The heading is empty when none
// applies.
std::string info_heading() {
    if (cp::kestrand_prf_read) {
        static const char *const h[5] = {
            " number  Bragg position     (h k l)       phase    kx  ky  kz     wave_id",
            " number  Q (\xC5-1)            (h k l)       phase    kx  ky  kz",
            " number  d (\xC5)              (h k l)       phase    kx  ky  kz",
            " number  sinTheta/lambda    (h k l)       phase    kx  ky  kz",
            " number  1/d (\xC5-1)          (h k l)       phase    kx  ky  kz"};
        std::string t = by_x_space(h);
        // The heading chosen by x_space is only the default: a single crystal plot replaces it,
        // and a PDF plot, tested last, replaces either.
        if (cp::prf_on_screen && plot_f2calc_f2obs)
            t = " number   F2obs        F2calc    (h k l)       phase    kx  ky  kz";
        else if (cp::prf_on_screen && cp::plot_intensity_stl)
            t = " number   sinTheta/lambda       F2obs        F2calc    (h k l)       phase    kx  "
                "ky  kz";
        else if (cp::prf_on_screen && plot_flipping_ratio)
            t = " number   R+/-_obs     R+/-_calc ( h k l)       phase    kx  ky  kz";
        if (cp::pdf_plot)
            t = " number  distance r(A)";
        return t;
    }
    if (cp::rietan_pat_read || cp::jana_prf_read || cp::powder_cif_read) {
        static const char *const h[5] = {" number  Bragg position     (h k l)       phase",
                                         " number  Q (\xC5-1)            (h k l)       phase",
                                         " number  d (\xC5)              (h k l)       phase",
                                         " number  sinTheta/lambda    (h k l)       phase",
                                         " number  1/d (\xC5-1)          (h k l)       phase"};
        std::string t = by_x_space(h);
        // These columns are added to the end of the common heading; the CIF ones only when curve 4
        // has reflections.
        if (cp::jana_prf_read)
            t += "     wave_id";
        if (cp::powder_cif_read && cp::nombre_de_points(4) != 0)
            t += "     F2_obs     F2_calc     F_phase";
        return t;
    }
    if (cp::xnd_prf_read && prf_kind_5_reflexions) {
        static const char *const h[5] = {
            " number  Bragg position     (h k l)       phase      wave_id",
            " number  Q (\xC5-1)            (h k l)       phase      wave_id",
            " number  d (\xC5)              (h k l)       phase      wave_id",
            " number  sinTheta/lambda    (h k l)       phase      wave_id",
            " number  1/d (\xC5-1)          (h k l)       phase      wave_id"};
        return by_x_space(h);
    }
    if (cp::whp_plot)
        return " number  1/d (\xC5-1)          beta_star x1000      (h k l)";
    if (cp::ass_plot)
        return " number  beta*/d*2 (\xC5-1)    (beta*/d*)**2        (h k l)";
    if (cgf_reflections)
        return " number    Bragg_position   comment";
    return {};
}

void append(int &window, const std::string &heading, std::string_view text, int length) {
    // The heading is used only when the window is created. While it stays open, later lines are
    // added under the old heading, even if the plot has changed since.
    if (!seam::window_exists(window))
        window = seam::create_text_window(heading, 0.4f, 0.0f, 0.57f, 0.15f, "courier", 8);
    // length only tells whether there is a line to add: with 0 the window is just opened and
    // brought to the front. The text is cut at 128 characters whatever the length given.
    if (length > 0)
        seam::text_window_line(window, text.substr(0, std::min<std::size_t>(text.size(), 128)));
    seam::set_foreground(window);
}

} // namespace

void affichage_info_reflexions(std::string_view text, int length) {
    append(reflexions_window, info_heading(), text, length);
}

// Fitted peaks have their own window, because their columns differ from those of the reflections.
// \xB0 is the degree sign in Latin-1.
void affichage_info_reflexions_zlt(std::string_view text, int length) {
    append(reflexions_zlt_window,
           " number  Bragg position     Integr_int.     FWHM(\xB0)        Eta         HG(\xB0)"
           "        HL(\xB0)     betaG(\xB0)     betaL(\xB0)      beta(\xB0)",
           text, length);
}

namespace {

// Chooses the curve whose points the selection moves along; 0 means the plot has none and the step
// does nothing. Curve 4 counts only while it is drawn and no single crystal plot is on screen.
int stepping_curve() {
    const bool refinement =
        cp::kestrand_prf_read || cp::rietan_pat_read || cp::jana_prf_read || cp::powder_cif_read;
    if (refinement && cp::NPAT >= 4 && cp::trace_pattern(4) && !cp::prf_on_screen)
        return 4;
    if (cp::zlt_file && cp::trace_pattern.size() >= 5 && cp::trace_pattern(5))
        return 5;
    if (cp::kestrand_prf_read && cp::prf_on_screen)
        return 1;
    if (cp::microstructure_plot)
        return 1;
    return 0;
}

void information_line(int j, int p) {
    const cp::reflexion_record &r = ref(j);
    const auto &profile = curvista_data_files::Profile_parameter;
    if (cp::zlt_file && p == 5) {
        // A peak beyond the fit's table is still listed, with the values of a default record.
        curvista_data_files::profile_parameter_record pp;
        if (j <= static_cast<int>(profile.size()))
            pp = profile[static_cast<std::size_t>(j - 1)];
        affichage_info_reflexions_zlt(
            rt::write_fmt("(1x,i6,1x,f10.4,3x,f10.2,2f8.4)",
                          {j, cp::X(j, 5), pp.intensity, pp.fwhm, pp.eta}),
            128);
        return;
    }
    std::string line;
    if (cp::microstructure_plot)
        line = rt::write_fmt("(1x,i6,2(1x,f12.4),5x,a)",
                             {j, cp::X(j, 1), cp::Y(j, 1), trimmed(r.hkl_label)});
    else if (cp::prf_on_screen && cp::plot_intensity_stl)
        line = rt::write_fmt("(1x,i6,3(1x,f12.4),3x,a,1x,i2,4x,a)",
                             {j, cp::X(j, p), cp::Y(j, p), cp::Y(j, p + 1), trimmed(r.hkl_label),
                              r.tick_row, trimmed(k_text(r))});
    else if (cp::prf_on_screen)
        line = rt::write_fmt(
            "(1x,i6,2(1x,f12.4),3x,a,1x,i2,4x,a)",
            {j, cp::X(j, p), cp::Y(j, p), trimmed(r.hkl_label), r.tick_row, trimmed(k_text(r))});
    else if (cp::powder_cif_read)
        line = rt::write_fmt("(1x,i6,1x,f12.4,3x,a,1x,i2,4x,a,3f10.5)",
                             {j, cp::X(j, p), trimmed(r.hkl_label), r.tick_row, trimmed(k_text(r)),
                              r.f2_meas, r.f2_calc, r.phase_calc});
    else
        line =
            rt::write_fmt("(1x,i6,1x,f12.4,3x,a,1x,i2,4x,a)",
                          {j, cp::X(j, p), trimmed(r.hkl_label), r.tick_row, trimmed(k_text(r))});
    affichage_info_reflexions(line, 128);
}

// Moves the selection one reflection along the axis and lists it in the information window. The
// selection is itself a curve of one point in the slot after the last pattern, so its position
// serves as the memory between calls.
void step(int direction) {
    selection_marker_shown = true;
    const int p = stepping_curve();
    // Without room for an extra curve there is nowhere to store the selection, so the step stops
    // before slot m is read.
    if (p == 0 || !cp::room_for_extra)
        return;
    const int m = cp::NPAT + 1, n = cp::nombre_de_points(p);
    // Read before the slot is overwritten below. With no selection yet, the value lies below any
    // real position, so a step towards larger x begins at the first visible point.
    const float xs = cp::nombre_de_points(m) >= 1 ? cp::X(cp::nombre_de_points(m), m) : -1.0e30f;
    const bool d_axis = cp::x_space == 3;
    // True for points the user can't see: outside the plotted range, or in an excluded region
    // while excluded points are hidden.
    const auto passed = [&](int j) {
        const float x = cp::X(j, p);
        return x < x_min_plot || x > x_max_plot ||
               (cp::nb_excluded_regions > 0 && !show_excluded_points && excluded(j, p));
    };
    // Towards larger x (larger d on the d axis, which is drawn the other way).
    const bool up = (direction > 0) != d_axis;
    int j = 0;
    for (int t = 0; t < n; ++t) {
        // Visits the points in the direction of the step: with five points, 1 to 5 going forward
        // and 5 down to 1 going back.
        const int c = direction > 0 ? t + 1 : n - t;
        if (passed(c))
            continue;
        const float x = cp::X(c, p);
        if (up ? x >= xs + 1.0e-6f : x <= xs - 1.0e-6f) {
            j = c;
            information_line(j, p);
            break;
        }
    }
    if (j == 0)
        j = direction > 0 ? n : 1;
    else if (p == 4)
        // Reflections at one position are listed together; the selection rests on the last.
        for (;;) {
            const int next = j + direction;
            if (next < 1 || next > n)
                break;
            // For 25.1, 25.1 and 25.3, a forward step that reaches the first 25.1 also lists the
            // second and stops there, since 25.3 lies apart.
            const bool apart = up ? cp::X(next, p) > cp::X(j, p) : cp::X(next, p) < cp::X(j, p);
            if (apart)
                break;
            j = next;
            information_line(j, p);
        }
    if (j < 1)
        return;
    // The count is set, not raised, so the new selection takes the place of the previous one.
    cp::nb_extra_patterns = 1;
    cp::X(1, m) = cp::X(j, p);
    cp::Y(1, m) = cp::Y(j, p);
    cp::longueur_d_onde(m) = cp::longueur_d_onde(1);
    const bool refinement = p == 4 || (p == 1 && cp::prf_on_screen);
    // The marker copies its shape and size from the settings of the plot kind on screen, so it
    // matches the points it lies on.
    const cp::pattern_features &src = cp::zlt_file && p == 5    ? cp::ZLT_pattern(p)
                                      : cp::microstructure_plot ? cp::MIC_pattern(p)
                                                                : cp::PRF_pattern(p);
    cp::pattern_features &f = cp::pattern(m);
    f.marker_type = src.marker_type;
    f.marker_size = src.marker_size;
    if (refinement && cp::prf_on_screen && !cp::plot_intensity_stl) {
        cp::PRF_pattern(m).marker_type = 5;
        cp::PRF_pattern(m).marker_size = cp::PRF_pattern(p).marker_size;
    }
    // A curve that already uses colour 255 leaves the marker's colour as it was.
    if (src.color != 255)
        f.color = 255;
    f.style = 0;
    // With one point in the slot, the next step starts from X(1, m).
    cp::nombre_de_points(m) = 1;
    cp::trace_pattern(m) = true;
    cp::data_file(m).legend = cp::data_file(m).name = "selected_(hkl)";
    seam::redraw();
}

} // namespace

// Back along the list: smaller x, or larger d on the d axis.
void affichage_reflexion_precedente() {
    step(-1);
}

// Forward along the list: larger x, or smaller d on the d axis.
void affichage_reflexion_suivante() {
    step(+1);
}

} // namespace curvista_render
