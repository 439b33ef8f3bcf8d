// Editing the peak, selected-point or background list with the mouse: clicks collect the
// points to add or mark the points to remove; the right click applies the change to the list
// and its pattern, sorted by increasing x.
#include <string>
#include <vector>

#include "library/runtime/format.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/math.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/render/mouse_modes.h"

namespace curvista_render {

namespace cp = curvista_params;
namespace rw = lkrn_realwin;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;

namespace {

// Stands in for the x of a picked point until the right click. That pass keeps only x > -1.9e20, a
// little above this value, so no exact float comparison is needed; a not-a-number x is dropped as
// well.
constexpr float Removed = -2.0e20f;

// Paints at once, without dessin. The callers therefore set first_drawn_pattern,
// last_drawn_pattern and plot_step themselves, which dessin would do through set_drawing_order.
void paint_whole() {
    const rw::Window w = rw::main_window();
    if (!rw::window_exists(w))
        return;
    rw::Graphics_Context gc = rw::start_autopaint(w);
    plot_patterns(gc);
    rw::end_autopaint(gc);
}

// Peak j (from 0) of the single-peak fit model at x with intensity y, the intensity refined.
void fit_peak(int j, float x, float y) {
    namespace cwpv = cw_diffraction_pv;
    // Each peak takes four parameters after the nbac background ones, and the first two are
    // position and intensity. With nbac = 2, peak j = 1 starts at First_Background + 6. A peak
    // that would run past the parameter vector is left out.
    const int m = cwpv::First_Background + cwpv::nbac + 4 * j;
    if (m + 1 > static_cast<int>(cwpv::cwl_param_vector.value.size()))
        return;
    cwpv::param(m) = x;
    cwpv::param(m + 1) = y;
    cwpv::code(m + 1) = 1;
}

// Borrowed pointers into the curvista_params arrays. A null x means that no list is being edited;
// a null bg means that the list has no backgrounds.
struct Lists {
    cp::Array1<float> *x = nullptr, *y = nullptr, *bg = nullptr;
};

// Peaks win over a background when both flags are set, and search_peak_list then chooses between
// the peak list and the selected points. An empty result makes the right clicks leave the lists
// alone.
Lists edited_lists() {
    if (cp::peaks_present && search_peak_list)
        return {&cp::position_pic, &cp::intensite_pic, &cp::background_pic};
    if (cp::peaks_present)
        return {&cp::select_point_X, &cp::select_point_Y, nullptr};
    if (cp::background_present)
        return {&cp::background_X, &cp::background_Y, nullptr};
    return {};
}

// The tests must stay in the order of edited_lists, or the window rewritten would show another
// list than the one just changed.
void rewrite_list_window(int n) {
    if (cp::peaks_present && search_peak_list)
        write_peaks_window(n);
    else if (cp::peaks_present)
        write_selected_points_window(n);
    else if (cp::background_present)
        write_background_window(n);
}

// The values are copied out first because free gives up the storage. A smaller n cuts the list;
// with a larger n the new slots at the end are not filled here, so the caller must do it.
void reallocate(cp::Array1<float> &a, int n) {
    std::vector<float> kept(a.all().begin(), a.all().end());
    a.free();
    a.allocate(n);
    for (int i = 1; i <= n && i <= static_cast<int>(kept.size()); ++i)
        a(i) = kept[static_cast<std::size_t>(i - 1)];
}

// The lists sorted by x, the backgrounds following their peaks.
void sort_lists(const Lists &l, int n) {
    if (l.bg)
        math::classement_par_ordre_croissant<std::string, float, float>(l.x->all(), l.y->all(), n,
                                                                        {}, l.bg->all());
    else
        math::classement_par_ordre_croissant<std::string, float, float>(l.x->all(), l.y->all(), n);
}

// Appends the points collected in slot NPAT + 1 to pattern p and to the list, sorts, and writes
// the result back. The mode ends even when nothing was collected or the points do not fit.
void add_right_click(int p) {
    const int w = nb_work_points, m = cp::NPAT + 1;
    const Lists l = edited_lists();
    // w is tested first, so the count of slot m is only added up when clicks have filled it. The
    // total may reach Max_Points but not pass it.
    if (w > 0 && l.x && p >= 1 &&
        cp::nombre_de_points(m) + cp::nombre_de_points(p) <= cp::Max_Points) {
        // With 3 old points and 2 collected ones, slots 4 and 5 of pattern p are filled and n
        // becomes 5.
        const int n_old = cp::nombre_de_points(p), n = n_old + w;
        for (int i = 1; i <= w; ++i) {
            cp::X(n_old + i, p) = cp::X(i, m);
            cp::Y(n_old + i, p) = cp::Y(i, m);
        }
        cp::nombre_de_points(p) = n;
        // The new peaks' background: the mean of the old ones (0 with none).
        float mean_bg = 0;
        if (l.bg && n_old > 0) {
            for (int i = 1; i <= n_old && i <= l.bg->size(); ++i)
                mean_bg += (*l.bg)(i);
            mean_bg /= static_cast<float>(n_old);
        }
        reallocate(*l.x, n);
        reallocate(*l.y, n);
        if (l.bg)
            reallocate(*l.bg, n);
        // Slots 1 to n_old still hold the values that reallocate carried over, so only the new
        // ones come from the pattern. This has to precede the sort, which would otherwise order
        // unfilled slots.
        for (int i = n_old + 1; i <= n; ++i) {
            (*l.x)(i) = cp::X(i, p);
            (*l.y)(i) = cp::Y(i, p);
            if (l.bg)
                (*l.bg)(i) = mean_bg;
        }
        sort_lists(l, n);
        // The sorted list goes back to the pattern that shows it, whichever slot that is.
        for (int i = 1; i <= n; ++i) {
            cp::X(i, p) = (*l.x)(i);
            cp::Y(i, p) = (*l.y)(i);
        }
        // Comes after the sort so that the rows of the window follow increasing x.
        rewrite_list_window(n);
        cp::nb_peaks = cp::nombre_de_points(p);
    }
    curvista_hooks::call("general_status_bar", mouse_hooks().general_status_bar);
    // The flag and nb_extra_patterns are cleared before dessin, which chooses the cursor and the
    // mouse mode from the flags and counts the extra patterns in the drawing order.
    mode_add_peaks = false;
    cp::selected_points_count = cp::nombre_de_points(cp::NPAT);
    cp::nb_extra_patterns = 0;
    dessin();
}

} // namespace

// A left click only collects a point in the extra slot NPAT + 1 and draws it; pattern p and its
// list stay as they are until the right click.
void add_peaks_event(int event, float px, float py) {
    const int p = cp::zlt_file ? 5 : list_on_pattern_2 ? 2 : cp::NPAT;
    if (event == rw::Mouse_Move) {
        affichage_coordonnees(px, py);
        return;
    }
    if (event == rw::Mouse_Right_Click) {
        add_right_click(p);
        return;
    }
    if (event != rw::Mouse_Left_Click)
        return;
    // The inverse of get_coord_pixel. With the frame's left edge at 0.1, a scale of 0.008 and
    // x_min_plot = 10, px = 0.5 gives 0.4 / 0.008 + 10 = 60. Window y grows downwards, hence the
    // subtraction from the bottom edge below.
    const float x = (px - cp::frame_x_left) / x_scale + x_min_plot;
    const float y = (frame_y_bottom - py) / y_scale + y_min_plot;
    if (!inside_axis_limits(x, y))
        return;
    // nb_peaks is still the count before this click, which is the index from 0 of the new peak:
    // with 3 peaks the fourth gets j = 3. The increment must stay after this call.
    if (cp::peaks_present)
        fit_peak(cp::nb_peaks, x, y);
    const int m = cp::NPAT + 1;
    if (cp::room_for_extra && p >= 1) {
        cp::nb_extra_patterns = 1;
        // w is both the slot of the new point and the new number of collected points.
        const int w = ++nb_work_points;
        cp::X(w, m) = x;
        cp::Y(w, m) = y;
        cp::data_file(m).legend = cp::data_file(m).name = "_";
        cp::trace_pattern(m) = true;
        cp::pattern_features &f = cp::pattern(m);
        if (cp::peaks_present || cp::background_present) {
            const cp::pattern_features s = cp::set_pattern(cp::NPAT);
            cp::pattern(cp::NPAT).color = s.color;
            cp::pattern(cp::NPAT).marker_type = s.marker_type;
            cp::pattern(cp::NPAT).marker_size = s.marker_size;
            cp::pattern(cp::NPAT).style = s.style;
            f.style = cp::peaks_present ? 4 : 0;
        } else {
            f.style = cp::pattern(p).style;
        }
        const cp::pattern_features &src = cp::zlt_file ? cp::ZLT_pattern(p) : cp::pattern(p);
        f.color = cp::zlt_file ? src.color : 255;
        f.marker_type = src.marker_type;
        f.marker_size = src.marker_size;
        f.pen_width = src.pen_width;
        cp::nombre_de_points(m) = w;
        // The order is ascending here whatever ascending_plot_order says, which puts the collected
        // points of slot m at the end of the range.
        cp::first_drawn_pattern = 1;
        cp::last_drawn_pattern = m;
        cp::plot_step = 1;
        paint_whole();
        if (seam::window_exists(background_points_window))
            seam::text_window_line(background_points_window,
                                   rt::write_fmt("(1X,I6,2(2X,F12.5))", {w, x, y}));
    }
    ++cp::nb_peaks;
}

// Left clicks mark points of pattern p and right click compacts it. Between the two the pattern
// keeps its count, so index k still refers to the same row of the background list and of the
// profile.
void remove_peaks_event(int event, float px, float py) {
    const int p = cp::kestrand_prf_read || cp::jana_prf_read || cp::zlt_file ? 5 : 2;
    if (event == rw::Mouse_Move) {
        affichage_coordonnees(px, py);
        return;
    }
    // Pattern p can be at most the slot after the last one. With NPAT = 3 and p = 5 the clicks do
    // nothing, while the read-out above still follows the pointer.
    if (p > cp::NPAT + 1)
        return;
    if (event == rw::Mouse_Left_Click) {
        const int m = cp::NPAT + 1;
        for (int k = 1; k <= cp::nombre_de_points(p); ++k) {
            float wx = 0;
            get_coord_pixel("X", cp::X(k, p), wx);
            // Only the horizontal distance counts, so one click can take several close points,
            // whatever their height. A point already marked converts to a position far outside the
            // window and is not picked twice.
            if (!(std::abs(px - wx) < pick_dx) || !cp::room_for_extra)
                continue;
            cp::nb_extra_patterns = 1;
            const int w = ++nb_work_points;
            cp::X(w, m) = cp::X(k, p);
            cp::Y(w, m) = cp::Y(k, p);
            // The copy is drawn in the plot's background colour, which blots out the picked point.
            // It must be taken before the x in pattern p is overwritten at the end of the loop
            // body.
            cp::pattern(m).color = cp::plot_background_colour;
            cp::data_file(m).legend = cp::data_file(m).name = "_";
            cp::trace_pattern(m) = true;
            cp::nombre_de_points(m) = w;
            cp::pattern_features &last = cp::pattern(cp::NPAT);
            if (cp::peaks_present) {
                last.color = 32768;
                last.marker_size = 0.0f;
                last.style = 4;
                cp::pattern(m).style = 4;
            } else if (cp::background_present) {
                last.color = 32768;
                last.marker_type = 5;
                last.marker_size = 3.0f;
                last.style = 1;
                cp::pattern(m).style = 0;
            } else {
                last.color = cp::pattern(p).color;
                last.style = cp::pattern(p).style;
                cp::pattern(m).style = cp::pattern(p).style;
            }
            const cp::pattern_features &src = cp::zlt_file ? cp::ZLT_pattern(p) : cp::pattern(p);
            cp::pattern(m).marker_type = src.marker_type;
            cp::pattern(m).marker_size = src.marker_size;
            cp::pattern(m).pen_width = src.pen_width;
            cp::X(k, p) = Removed;
        }
        if (nb_work_points > 0) {
            cp::first_drawn_pattern = 1;
            cp::last_drawn_pattern = cp::NPAT + cp::nb_extra_patterns;
            cp::plot_step = 1;
            paint_whole();
        }
        return;
    }
    if (event != rw::Mouse_Right_Click)
        return;
    curvista_hooks::call("general_status_bar", mouse_hooks().general_status_bar);
    const Lists l = edited_lists();
    std::vector<float> kx, ky, kb;
    auto &profile = curvista_data_files::Profile_parameter;
    for (int k = 1; k <= cp::nombre_de_points(p); ++k) {
        if (!(cp::X(k, p) > -1.9e20f))
            continue;
        kx.push_back(cp::X(k, p));
        // The patterns of a zlt_file get y = 0 when they are written back below, so the intensity
        // is read from the profile record of the same index.
        ky.push_back(cp::zlt_file && k <= static_cast<int>(profile.size())
                         ? profile[static_cast<std::size_t>(k - 1)].intensity
                         : cp::Y(k, p));
        if (l.bg)
            kb.push_back(k <= l.bg->size() ? (*l.bg)(k) : 0.0f);
    }
    // nb_work_points changes meaning here, from the points marked to the points kept: 5 points
    // with 2 marked give w = 3.
    const int w = nb_work_points = static_cast<int>(kx.size());
    if (w > 0) {
        std::vector<std::string> none;
        math::classement_par_ordre_croissant<std::string, float, float>(
            kx, ky, w, {}, l.bg ? std::span<float>(kb) : std::span<float>());
        // The peaks of the model are refilled in sorted order, so that peak j matches row j + 1 of
        // the list.
        if (cp::peaks_present)
            for (int j = 0; j < w; ++j)
                fit_peak(j, kx[static_cast<std::size_t>(j)], ky[static_cast<std::size_t>(j)]);
        for (int j = 1; j <= w; ++j) {
            cp::X(j, p) = kx[static_cast<std::size_t>(j - 1)];
            cp::Y(j, p) = cp::zlt_file ? 0.0f : ky[static_cast<std::size_t>(j - 1)];
        }
        cp::nb_peaks = w;
        cp::nombre_de_points(p) = w;
        cp::trace_pattern(p) = true;
        cp::pattern_features &f = cp::pattern(p);
        if (cp::peaks_present) {
            f.color = 255;
            f.marker_type = 1;
            f.marker_size = 0.0f;
            f.style = 4;
        } else if (cp::background_present) {
            const cp::pattern_features &last = cp::pattern(cp::NPAT);
            f.color = last.color;
            f.marker_size = last.marker_size;
            f.style = last.style;
            f.marker_type = 5;
        }
        // The arrays are not reallocated. The writes stop at their size, and the count w, not the
        // array size, tells how many rows are valid.
        if (l.x)
            for (int j = 1; j <= w && j <= l.x->size() && j <= l.y->size(); ++j) {
                (*l.x)(j) = kx[static_cast<std::size_t>(j - 1)];
                (*l.y)(j) = ky[static_cast<std::size_t>(j - 1)];
                if (l.bg && j <= l.bg->size())
                    (*l.bg)(j) = kb[static_cast<std::size_t>(j - 1)];
            }
        rewrite_list_window(w);
    }
    mode_remove_peaks = false;
    cp::nb_extra_patterns = 0;
    curvista_hooks::call("general_status_bar", mouse_hooks().general_status_bar);
    // With nothing kept, the menu entries are greyed and the pattern count drops by one. This
    // comes before dessin, whose drawing order is taken from NPAT.
    if (w == 0) {
        for (int id : {113, 417, 418, 419})
            curvista_hooks::call("menu_state", mouse_hooks().menu_state, id, 1);
        --cp::NPAT;
    }
    cp::selected_points_count = w;
    dessin();
}

} // namespace curvista_render
