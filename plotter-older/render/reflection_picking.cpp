// A left click in zoom mode lists what lies under the pointer: Bragg ticks, single-crystal
// reflections, fitted peaks with their widths, microstructure points with their orders, or
// labelled points; each item becomes a line of the reflection window, a menu entry and a
// marker of the temporary pattern. Moving over the ticks of a profile file highlights them.
#include <cmath>
#include <string>
#include <vector>

#include "library/runtime/format.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/operations/refinement_plot.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/render/mouse_modes.h"

namespace curvista_render {

namespace cp = curvista_params;
namespace rw = lkrn_realwin;
namespace rt = lkrn_runtime;

namespace {

std::string fmt(std::string_view f, const rt::OutList &items) {
    return rt::write_fmt(f, items);
}

// Only the blank character is cut, so tabs stay. A string made of blanks gives an empty string,
// which also keeps the substr below from starting at npos.
std::string trimmed(std::string_view s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string_view::npos)
        return {};
    return std::string(s.substr(a, s.find_last_not_of(' ') - a + 1));
}

// Gives a marker colour that always differs from the curve's own: 255 becomes 16711680, and
// anything else, 16711680 included, becomes 255.
int contrast_of(int colour) {
    return colour == 255 ? 255 * 65536 : 255;
}

// test_zone_exclue answers through its third argument, so the flag starts at 0 and a nonzero value
// means that point i of curve k is skipped.
bool excluded(int i, int k) {
    int flag = 0;
    curvista_operations::test_zone_exclue(i, k, flag);
    return flag != 0;
}

// The propagation vector text is looked up by tick row, then by vector index. Index 0 or a
// position outside the table gives 32 blanks, which the callers trim to nothing.
std::string k_text(const cp::reflexion_record &r) {
    const cp::Array2<std::string> &v = cp::vecteur_k;
    if (r.kvec_index == 0 || r.tick_row < 1 || r.tick_row > v.extent1() || r.kvec_index < 1 ||
        r.kvec_index > v.extent2())
        return std::string(32, ' ');
    return v(r.tick_row, r.kvec_index);
}

// Bounds-checked access with 1-based indices. An index past the end of H_ref yields one shared
// default record, so callers can read its fields even when a curve has more points than there are
// reflections.
const cp::reflexion_record &ref(int i) {
    static const cp::reflexion_record none;
    return i >= 1 && i <= cp::H_ref.size() ? cp::H_ref(i) : none;
}

// Menu entry n: the line without its blanks at either end; past the room the last entry says
// that more were found.
void menu_entry(int n, std::string_view line) {
    // Entries count from 1 while the array counts from 0, hence n - 1 below.
    if (n < 1)
        return;
    if (n <= Reflexion_Menu_Room) {
        rw::Menu_Item_Type &e = reflexion_menu[static_cast<std::size_t>(n - 1)];
        e.label = trimmed(line);
        e.command_id = 0;
        e.flags = 0;
    } else {
        // Only the label of the last slot changes; its command and flags were set when that slot
        // was filled. With room for 20 entries, item 21 turns the label of entry 20 into the dots.
        reflexion_menu[Reflexion_Menu_Room - 1].label = "...";
    }
}

void to_window(std::string_view line) {
    affichage_info_reflexions(line, 128);
}

// The menu at the click, shifted by (dx, dy) pixels.
void show_menu(float px, float py, int dx, int dy) {
    // Reads the shared nb_reflexion_items rather than an argument, so a pick must store its count
    // there before it asks for the menu.
    if (nb_reflexion_items <= 0)
        return;
    const rw::Window w = rw::main_window();
    // The pointer comes as a fraction of the window: 0.5 on a window 800 pixels wide with dx = 10
    // gives 410.
    const int ix = static_cast<int>(px * static_cast<float>(rw::window_width(w))) + dx;
    const int iy = static_cast<int>(py * static_cast<float>(rw::window_height(w))) + dy;
    // The count includes hits past the menu's room, so the span is cut to the entries that really
    // exist in the array.
    const int n = std::min(nb_reflexion_items, Reflexion_Menu_Room);
    curvista_hooks::call("pop_up_menu", mouse_hooks().pop_up_menu,
                         std::span(reflexion_menu.data(), static_cast<std::size_t>(n)), ix, iy);
}

// Draws straight on the window, without a repaint, at the positions held in tmp_X and tmp_Y.
// affichage_hkl uses it both to remove old highlights and to draw new ones.
void draw_markers_at_tmp(int n, int kind, float size, int colour) {
    const rw::Window w = rw::main_window();
    if (!rw::window_exists(w))
        return;
    rw::Graphics_Context gc = rw::start_direct_draw(w);
    rw::select_pen(gc, pen(colour, 1));
    for (int i = 1; i <= n && i <= cp::tmp_X.size(); ++i) {
        // trace_symbole takes no position: it works with the shared pen_x and pen_y, so both must
        // be set before each call.
        get_coord_pixel("X", cp::tmp_X(i), pen_x);
        get_coord_pixel("Y", cp::tmp_Y(i), pen_y);
        trace_symbole(gc, kind, size, colour);
    }
    rw::end_direct_draw(gc);
}

// Adds the curves and then the points to the window between the start and the end of an autopaint,
// for the picks that need no full dessin.
void paint_over() {
    const rw::Window w = rw::main_window();
    if (!rw::window_exists(w))
        return;
    rw::Graphics_Context gc = rw::start_autopaint(w);
    plot_patterns(gc);
    trace_des_points(gc);
    rw::end_autopaint(gc);
}

// Rule 9: the temporary pattern titled and drawn, the "hkl" button pressed, the menu shown.
void common_ending(const char *title, int n, bool draw_over, bool redraw, float px, float py) {
    // Without room for an extra pattern nothing below happens, the menu included; the text lines
    // have already gone to the window by then.
    if (!cp::room_for_extra)
        return;
    // The temporary pattern takes the slot just after the loaded ones: with NPAT = 5 it is curve
    // 6.
    const int m = cp::NPAT + 1;
    // Written even when n is 0, so a click that finds nothing empties the temporary pattern
    // instead of leaving the previous selection in it.
    cp::nombre_de_points(m) = n;
    cp::trace_pattern(m) = true;
    cp::data_file(m).legend = cp::data_file(m).name = title;
    if (n > 0) {
        // The extra pattern must be counted before the drawing order is set and the curves are
        // drawn, since each_point and other loops over the curves rely on this count.
        cp::nb_extra_patterns = 1;
        cp::hkl_button_state = 0;
        curvista_hooks::call("hkl_button_pressed", mouse_hooks().hkl_button_pressed);
        set_drawing_order();
        if (draw_over)
            paint_over();
        if (redraw)
            dessin();
    }
    show_menu(px, py, 10, 0);
}

// Compares point i of curve k with the pointer in window fractions. The zone is a rectangle with
// strict limits; with both false only the X distance counts, so a point at any height matches.
bool within(float px, float py, int i, int k, bool both) {
    float x = 0, y = 0;
    get_coord_pixel("X", cp::X(i, k), x);
    get_coord_pixel("Y", cp::Y(i, k), y);
    return std::abs(px - x) < pick_dx && (!both || std::abs(py - y) < pick_dy);
}

// Copies the coordinates of point i of curve k to place n of the temporary pattern. Callers count
// n from 1 without gaps, and check room_for_extra first because the slot past NPAT may not exist.
void copy_to_temporary(int n, int i, int k) {
    const int m = cp::NPAT + 1;
    cp::X(n, m) = cp::X(i, k);
    cp::Y(n, m) = cp::Y(i, k);
}

// Works on curve 1, whose point i goes with reflection i. An F2 plot needs the pointer near the
// point in X and Y; the other plots need X only and list the Y values of curves 1 and 2 side by
// side.
void single_crystal_pick(float px, float py, bool f2_plot) {
    nb_reflexion_items = 0;
    int n = 0;
    const int m = cp::NPAT + 1;
    for (int i = 1; i <= cp::nombre_de_points(1); ++i) {
        if (!within(px, py, i, 1, f2_plot))
            continue;
        ++n;
        const cp::reflexion_record &r = ref(i);
        const std::string line = f2_plot
                                     ? fmt("(1X,I6,1X,F12.4,1X,F12.4,3X,A,1X,I2,4X,A)",
                                           {i, cp::X(i, 1), cp::Y(i, 1), trimmed(r.hkl_label),
                                            r.tick_row, trimmed(k_text(r))})
                                     : fmt("(1X,I6,3(1X,F12.4),3X,A,1X,I2,4X,A)",
                                           {i, cp::X(i, 1), cp::Y(i, 1), cp::Y(i, 2),
                                            trimmed(r.hkl_label), r.tick_row, trimmed(k_text(r))});
        to_window(line);
        menu_entry(n, line);
        if (cp::room_for_extra) {
            copy_to_temporary(n, i, 1);
            cp::longueur_d_onde(m) = cp::longueur_d_onde(1);
            // Colour 255 and marker 5 make the selection stand out at the size used by curve 1;
            // the pen width of the slot is kept.
            cp::PRF_pattern(m) = {255, 5, cp::PRF_pattern(1).marker_size, 0,
                                  cp::PRF_pattern(m).pen_width};
        }
    }
    // Stored before common_ending, because show_menu takes its number of entries from here and not
    // from n.
    nb_reflexion_items = n;
    if (cp::room_for_extra)
        selected_curve = m;
    common_ending("selected_(hkl)", n, f2_plot, true, px, py);
}

// Works on curve 5, whose points stand for the fitted peaks. The intensity, width and eta come
// from Profile_parameter at the same rank, and split_widths derives the Gaussian and Lorentzian
// parts from them.
void fit_peak_pick(float px, float py) {
    nb_reflexion_items = 0;
    int n = 0;
    const int m = cp::NPAT + 1;
    const auto &profile = curvista_data_files::Profile_parameter;
    for (int i = 1; i <= cp::nombre_de_points(5); ++i) {
        if (!within(px, py, i, 5, true))
            continue;
        curvista_data_files::profile_parameter_record pp;
        // The profile vector counts from 0 and may be shorter than the curve; a peak without an
        // entry keeps the default record.
        if (i <= static_cast<int>(profile.size()))
            pp = profile[static_cast<std::size_t>(i - 1)];
        std::string line;
        curvista_fit::Widths w;
        // split_widths runs only for a usable width and an eta of at most 1, and w is read only
        // when it succeeds. Otherwise two fields of asterisks, 8 characters each like an F8.4
        // number, keep the columns aligned.
        if (pp.fwhm < 1e-6f || pp.eta > 1.0f ||
            !curvista_fit::split_widths(pp.fwhm, pp.eta, w, true))
            line = fmt("(1X,I6,1X,F10.4,3X,F10.2,2F8.4,2A)",
                       {i, cp::X(i, 5), pp.intensity, pp.fwhm, pp.eta, "  ******", "  ******"});
        else
            line = fmt("(1X,I6,1X,F10.4,3X,F10.2,7F8.4)",
                       {i, cp::X(i, 5), pp.intensity, pp.fwhm, pp.eta, w.hg, w.hl, w.beta_g,
                        w.beta_l, w.beta});
        affichage_info_reflexions_zlt(line, 128);
        menu_entry(++n, line);
        if (cp::room_for_extra) {
            copy_to_temporary(n, i, 5);
            cp::pattern(m).marker_type = cp::ZLT_pattern(5).marker_type;
            cp::pattern(m).marker_size = cp::ZLT_pattern(5).marker_size;
            // Marker type and size follow the fitted peaks, so only the contrasting colour tells a
            // selected peak from its neighbours.
            cp::pattern(m).color = contrast_of(cp::ZLT_pattern(5).color);
            cp::pattern(m).style = 0;
        }
    }
    nb_reflexion_items = n;
    common_ending("selected_(hkl)", n, true, false, px, py);
}

// The smallest m in [lo, hi] with a = m b (indices), 0 when none.
int order_of(const cp::reflexion_record &a, const cp::reflexion_record &b, int lo, int hi,
             int step = 1) {
    // A negative step walks down from lo to hi, so lo is then the larger bound. For a = (4 0 0)
    // and b = (2 0 0) the result is 2 in both directions, since a nonzero index of b admits one
    // multiple at most.
    for (int m = lo; step > 0 ? m <= hi : m >= hi; m += step)
        if (a.h == m * b.h && a.k == m * b.k && a.l == m * b.l)
            return m;
    return 0;
}

// For each point near the pointer in X, lists the point itself, then its higher orders, then the
// other orders of a common fundamental. With (1 0 0), (2 0 0) and (3 0 0) on the plot, a click on
// (2 0 0) finds the fundamental (1 0 0) and lists it as 1/2 and (3 0 0) as 3/2.
void microstructure_pick(float px, float py) {
    const int p = cp::selected_pattern;
    cp::linear_fit_curve = false;
    nb_reflexion_items = 0;
    // The three kinds of lines share one running number, nb_reflexion_items, so window lines,
    // temporary points and menu entries stay in step. It must be 0 before the first call.
    const auto list = [&](int j, const std::string &line) {
        to_window(line);
        const int n = nb_reflexion_items + 1;
        nb_reflexion_items = n;
        if (cp::room_for_extra)
            copy_to_temporary(n, j, p);
        menu_entry(n, line);
    };
    for (int i = 1; i <= cp::nombre_de_points(p); ++i) {
        if (!within(px, py, i, p, false))
            continue;
        const cp::reflexion_record &ri = ref(i);
        list(i,
             fmt("(1X,I6,2(1X,F12.4),5X,A)", {i, cp::X(i, p), cp::Y(i, p), trimmed(ri.hkl_label)}));
        // Here the clicked reflection is the base: any point whose indices are 2 to 8 times its
        // own is listed with that factor.
        for (int j = 1; j <= cp::nombre_de_points(p); ++j)
            if (const int m = order_of(ref(j), ri, 2, 8))
                list(j,
                     fmt("(1X,I6,2(1X,F12.4),5X,A,5X,A,I1)",
                         {j, cp::X(j, p), cp::Y(j, p), trimmed(ref(j).hkl_label), " << n = ", m}));
        int fundamental = 0, m = 0;
        // The roles are now reversed: the search is for a point of which the clicked one is a
        // multiple. It stops at the first match in point order, so for (4 0 0) a (2 0 0) stored
        // before (1 0 0) becomes the fundamental, with m = 2.
        for (int j = 1; j <= cp::nombre_de_points(p) && fundamental == 0; ++j)
            if ((m = order_of(ri, ref(j), 8, 2, -1)) != 0)
                fundamental = j;
        // The clicked reflection is no multiple of another point, so its higher orders above
        // complete its list.
        if (fundamental == 0)
            continue;
        for (int q = 1; q <= cp::nombre_de_points(p); ++q) {
            // The range starts at 1 so that the fundamental itself is listed too; the label test
            // then leaves out the clicked reflection, which already has its line.
            const int o = order_of(ref(q), ref(fundamental), 1, 8);
            if (o != 0 && trimmed(ref(q).hkl_label) != trimmed(ri.hkl_label))
                list(q, fmt("(1X,I6,2(1X,F12.4),5X,A,5X,A,I1,A,I1)",
                            {q, cp::X(q, p), cp::Y(q, p), trimmed(ref(q).hkl_label), " << n = ", o,
                             "/", m}));
        }
    }
    affichage_info_reflexions("", 0);
    if (cp::room_for_extra) {
        const int t = cp::NPAT + 1;
        cp::pattern(t) = {255, cp::MIC_pattern(p).marker_type, cp::MIC_pattern(p).marker_size, 0,
                          cp::pattern(t).pen_width};
    }
    common_ending("selected_(hkl)", nb_reflexion_items, true, false, px, py);
}

// Curve q holds the labelled points, and both distances count. The line is trimmed before it goes
// to the window, unlike in the other picks.
void text_points_pick(float px, float py, int q) {
    nb_reflexion_items = 0;
    int n = 0;
    const int m = cp::NPAT + 1;
    for (int i = 1; i <= cp::nombre_de_points(q); ++i) {
        if (!within(px, py, i, q, true))
            continue;
        const std::string line =
            trimmed(fmt("(1X,I6,1X,F12.4,3X,A)", {i, cp::X(i, q), trimmed(ref(i).hkl_label)}));
        to_window(line);
        menu_entry(++n, line);
        if (cp::room_for_extra) {
            copy_to_temporary(n, i, q);
            const cp::pattern_features &f = cp::pattern(q);
            // Over a profile the selection gets the fixed colour 255 and marker 5; otherwise it
            // copies the look of curve q in a contrasting colour.
            if (cp::prf_on_screen)
                cp::pattern(m) = {255, 5, f.marker_size, 0, cp::pattern(m).pen_width};
            else
                cp::pattern(m) = {contrast_of(f.color), f.marker_type, f.marker_size, f.style,
                                  cp::pattern(m).pen_width};
        }
    }
    nb_reflexion_items = n;
    common_ending("selected_point", n, true, false, px, py);
}

} // namespace

// Handles the ticks of curve 4 for both uses: a move only collects and highlights them, while a
// click also writes their lines, menu entries and temporary points. The caller shows the menu.
void affichage_hkl(std::string_view mode, int &count, float px, float py) {
    // Reset before any return, so the caller reads 0 when there is no tick curve or no hit.
    count = 0;
    const bool click = mode == "click";
    // The phase of the first tick taken, which colours the highlight.
    static int first_phase = 0;
    std::vector<int> found;
    const int m = cp::NPAT + 1;
    if (cp::NPAT < 4)
        return;
    for (int i = 1; i <= cp::nombre_de_points(4); ++i) {
        if (excluded(i, 4))
            continue;
        float x = 0, y = 0;
        get_coord_pixel("X", cp::X(i, 4), x);
        get_coord_pixel("Y", cp::Y(i, 4), y);
        // The limits are inclusive here, unlike in within: a tick exactly pick_dx away is taken.
        if (!(std::abs(px - x) <= pick_dx && std::abs(py - y) <= pick_dy))
            continue;
        ++count;
        found.push_back(i);
        const cp::reflexion_record &r = ref(i);
        if (count == 1)
            first_phase = r.tick_row;
        if (!click)
            continue;
        std::string line;
        // The first matching case decides the columns: a powder CIF adds measured and calculated
        // F2 and the phase, so reflexion_label_only has no effect on it or on an xnd profile.
        if (cp::powder_cif_read)
            line = fmt("(1X,I6,1X,F12.4,3X,A,1X,I2,4X,A,3F10.5)",
                       {i, cp::X(i, 4), trimmed(r.hkl_label), r.tick_row, trimmed(k_text(r)),
                        r.f2_meas, r.f2_calc, r.phase_calc});
        else if (cp::xnd_prf_read)
            line = fmt("(1X,I6,1X,F12.4,3X,A,2X,I3,2X,I3)",
                       {i, cp::X(i, 4), trimmed(r.hkl_label), r.tick_row, r.wave_index});
        else if (reflexion_label_only)
            line = fmt("(1X,I6,1X,F12.4,3X,A)", {i, cp::X(i, 4), trimmed(r.hkl_label)});
        else
            line = fmt("(1X,I6,1X,F12.4,3X,A,1X,I2,4X,A,I3)",
                       {i, cp::X(i, 4), trimmed(r.hkl_label), r.tick_row, trimmed(k_text(r)),
                        r.wave_index});
        to_window(line);
        menu_entry(count, line);
        if (cp::room_for_extra) {
            copy_to_temporary(count, i, 4);
            // The tick row is kept beside the point, as far as tmp_int has room.
            if (count <= cp::tmp_int.size())
                cp::tmp_int(count) = r.tick_row;
            cp::longueur_d_onde(m) = cp::longueur_d_onde(1);
            const cp::pattern_features &t = cp::PRF_pattern(4);
            cp::pattern(m) = {contrast_of(t.color), t.marker_type, t.marker_size, 0,
                              cp::pattern(m).pen_width};
            // The selection must convert its X values as the data do. For 2theta the wavelength of
            // the last loaded pattern replaces that of curve 1 set above; for time of flight or
            // energy p1 and p2 are copied instead.
            if (cp::data_2theta) {
                cp::longueur_d_onde(m) = cp::longueur_d_onde(cp::NPAT);
                cp::wavelength_ok = true;
            } else if (cp::data_tof || cp::data_energy) {
                cp::p1(m) = cp::p1(cp::NPAT);
                cp::p2(m) = cp::p2(cp::NPAT);
                cp::p1_ok = true;
            }
        }
    }
    // The ticks under the pointer highlighted, the earlier highlight put back first; a
    // move over no tick leaves the markers on screen.
    if (count == 0 || !cp::room_for_extra)
        return;
    const cp::pattern_features &t = cp::PRF_pattern(4);
    const auto phase_colour = [](int phase) {
        return phase >= 1 && phase <= cp::pattern.size() ? cp::pattern(phase).color
                                                         : cp::PRF_pattern(4).color;
    };
    // tmp_X and tmp_Y still hold the positions of the previous call here, so this must come before
    // the loop that overwrites them. Each old marker is painted over in the background colour,
    // then drawn again as a tick.
    if (nb_marked_points > 0) {
        const int tick = colour_ticks_by_phase ? phase_colour(first_phase) : t.color;
        for (int colour : {cp::plot_background_colour, tick})
            draw_markers_at_tmp(nb_marked_points, t.marker_type, t.marker_size, colour);
    }
    for (std::size_t j = 0; j < found.size() && int(j) < cp::tmp_X.size(); ++j) {
        cp::tmp_X(int(j) + 1) = cp::X(found[j], 4);
        cp::tmp_Y(int(j) + 1) = cp::Y(found[j], 4);
    }
    // Capped like the loop above, since the next call reads this many positions back from tmp_X
    // and tmp_Y.
    nb_marked_points = std::min(count, cp::tmp_X.size());
    // By phase, the highlight borrows the colour of the following phase: ticks of phase 2 take the
    // colour of pattern 3. Past the last pattern phase_colour falls back to the tick colour.
    highlight_colour = colour_ticks_by_phase ? phase_colour(first_phase + 1) : contrast_of(t.color);
    draw_markers_at_tmp(nb_marked_points, t.marker_type, t.marker_size, highlight_colour);
    if (click) {
        // The selection the stepping goes on from.
        cp::nombre_de_points(m) = count;
        cp::data_file(m).legend = cp::data_file(m).name = "selected_(hkl)";
    }
}

// Chooses one pick from the kind of file and plot on display. The tests run in order and the first
// match wins, so a click never triggers two picks; when none matches, only single_curve_display
// changes.
void zoom_left_click(float px, float py) {
    single_curve_display = true;
    // An xnd profile counts only with prf_kind_5_reflexions set; the other formats count as soon
    // as they are read.
    const bool ticks = cp::kestrand_prf_read || cp::rietan_pat_read || cp::jana_prf_read ||
                       cp::powder_cif_read || (cp::xnd_prf_read && prf_kind_5_reflexions);
    // NPAT is tested before trace_pattern(4) is read, and the ticks must be visible for a click to
    // reach them.
    if (ticks && cp::NPAT >= 4 && cp::trace_pattern(4) && !cp::prf_on_screen) {
        affichage_hkl("click", nb_reflexion_items, px, py);
        // The other picks show their menu through common_ending; affichage_hkl does not use it, so
        // the menu is opened here, 60 pixels below the pointer.
        if (nb_reflexion_items > 0 && cp::room_for_extra)
            show_menu(px, py, 0, 60);
    } else if (cp::prf_on_screen && plot_f2calc_f2obs) {
        single_crystal_pick(px, py, true);
    } else if (cp::prf_on_screen && (cp::plot_intensity_stl || plot_flipping_ratio)) {
        single_crystal_pick(px, py, false);
    } else if (cp::zlt_file && cp::trace_pattern.size() >= 5 && cp::trace_pattern(5)) {
        fit_peak_pick(px, py);
    } else if (cp::nb_data_files == 1 && cp::microstructure_plot &&
               curvista_data_files::mic_indices) {
        microstructure_pick(px, py);
    } else if (cp::text_points_loaded && text_points_pattern >= 1) {
        text_points_pick(px, py, text_points_pattern);
    }
}

} // namespace curvista_render
