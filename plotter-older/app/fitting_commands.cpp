#include "plotter-older/app/fitting_commands.h"
#include "plotter-older/app/reading_box.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "gui-kit/realwin.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/help_windows.h"
#include "plotter-older/app/menu_state.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/operations/resolution.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "plotter-older/peak-fitting/tof_diffraction.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/render/mouse_modes.h"

namespace curvista_app {

namespace cp = curvista_params;
namespace fit = curvista_fit;
namespace op = curvista_operations;
namespace tofd = tof_diffraction;

void cwl_zolta_pik_procedure() {
    fit::cwl_zolta_procedure("");
}

namespace {

namespace rw = lkrn_realwin;
namespace render = curvista_render;

void status_text(std::string_view text) {
    if (status_field_count == 0)
        return;
    rw::set_status_item(status_fields[0], status_field_count == 3 ? 0.5f : 0.1f, rw::Status_Text,
                        text);
    rw::set_status_bar(std::span(status_fields, std::size_t(status_field_count)));
}

// A drawing in data units on the main window, shown at once.
template <class F> void draw_on_plot(F &&f) {
    if (!rw::window_exists(main_window))
        return;
    rw::Graphics_Context gc = rw::start_direct_draw(main_window);
    rw::select_pen(gc, render::pen(0, 1));
    f(gc);
    rw::end_direct_draw(gc);
}

} // namespace

void install_fit_hooks() {
    fit::Fit_Hooks &h = fit::fit_hooks();
    h.dessin = dessin;
    h.calcul_extrema = curvista_render::calcul_extrema;
    h.select_irf_file = [](std::string_view mode, int) {
        if (!op::select_irf_file(mode))
            return false;
        // A time-of-flight file's SIGMA line is the fit's Gaussian law; its ALFBE and GAMMA
        // lines are what the fit dialog proposes alpha, beta and eta from.
        if (cp::irf_kind == 5) {
            for (int i = 0; i < 3; ++i)
                tofd::param(3 + i) = op::irf_sigma[i];
            std::copy(std::begin(op::irf_alpha_beta), std::end(op::irf_alpha_beta),
                      tofd::irf_alfbe.begin());
            std::copy(std::begin(op::irf_gamma), std::end(op::irf_gamma), tofd::irf_gamma.begin());
        }
        return true;
    };
    h.general_status_bar = [] {
        if (rw::window_exists(main_window))
            general_status_bar();
    };
    h.new_status = [] {
        if (rw::window_exists(main_window))
            new_status();
    };
    h.status_text = status_text;
    h.update_fit_menu = [] { modification_menus(); };
    h.lecture_rietveld_file = [] { lecture_rietveld_file(); };
    h.mark = [](float x, float y) {
        draw_on_plot([&](rw::Graphics_Context &gc) {
            rw::draw_circle(gc, render::window_x(x), render::window_y(y), render::pick_dx);
        });
    };
    h.line = [](float x1, float y1, float x2, float y2) {
        draw_on_plot([&](rw::Graphics_Context &gc) {
            rw::draw_line(gc, render::window_x(x1), render::window_y(y1), render::window_x(x2),
                          render::window_y(y2));
        });
    };
}

int fit_mouse_proc(int event, int ix, int iy) {
    float fx = 0, fy = 0;
    rw::point_to_portion(main_window, ix, iy, fx, fy);
    const float x = render::x_min_plot + (fx - cp::frame_x_left) / render::x_scale;
    const float y = render::y_min_plot + (render::frame_y_bottom - fy) / render::y_scale;
    // Clicks outside the plot window are not points of the fit.
    const bool inside = x >= render::x_min_plot && x <= render::x_max_plot &&
                        y >= render::y_min_plot && y <= render::y_max_plot;
    if (event == fit::Left_Click && !inside)
        return 0;
    if (cp::data_tof)
        fit::tof_zolta_proc(event, x, y);
    else
        fit::cwl_zolta_proc(event, x, y);
    return 0;
}

void install_mouse_mode(int window, int mask) {
    if (cp::mode_peak_fit && (cp::data_2theta || cp::data_tof)) {
        rw::capture_mouse_events(
            window,
            [](int event, int x1, int y1, int, int, rw::Window, const rw::Box &, int) {
                return fit_mouse_proc(event, x1, y1);
            },
            mask);
    } else {
        rw::capture_mouse_events(window, render::mouse_routine(), mask);
    }
}

bool peak_fitting_command(int id) {
    if (id == 612) {
        if (cp::help_files) {
            curvista_ins_text("6.9 Profile fitting", "6.10 Reload");
            if (rw::window_exists(main_window))
                rw::set_foreground(main_window);
        }
        if (cp::write_log)
            curvista_log::write_log_file("> Fit calculation");
        cp::error_bars_on = false;
        if (cp::current_format != 100 && cp::selected_pattern >= 1)
            cp::reload_file_name =
                cp::data_file(cp::multi_scan_flag ? 1 : cp::selected_pattern).full_name;
        // The fit works on the measured axis only.
        if (cp::x_space != 1 && cp::x_space != 6 && cp::x_space != 7) {
            curvista_seam::message_box("=> Plot in 2Theta space !",
                                       "Curvista message: Zolta not available");
            if (cp::write_log) {
                curvista_log::write_log_file(" => Zolta not available: Plot in 2Theta space !");
                curvista_log::write_log_file(" ");
            }
            return true;
        }
        if (fit::fit_done || fit::peaks_search_mode) {
            cp::mode_peak_fit = true;
            if (cp::data_tof)
                fit::tof_zolta_procedure();
            else
                fit::cwl_zolta_procedure("");
            return true;
        }
        cp::nb_peaks = 0;
        fit::fit_click_count = 0;
        fit::added_from = 0;
        cp::mode_peak_fit = true;
        new_status();
        status_text("Mouse: Left: select left background / Right: Valid & exit");
        fit::fit_hooks().dessin();
        return true;
    }
    if (id >= 616 && id <= 620) {
        static const char *const logs[5] = {
            "> Automatic fit of a single peak:", "> Automatic fit of a cupper Kalpha doublet:",
            "> Automatic fit of a molybenum Kalpha doublet:",
            "> Automatic fit of a cobalt Kalpha doublet:",
            "> Automatic fit of a iron Kalpha doublet:"};
        static const char *const modes[5] = {"", "CU", "MO", "CO", "FE"};
        if (cp::write_log)
            curvista_log::write_log_file(logs[id - 616]);
        curvista_fit::fit_single_peak_procedure(modes[id - 616]);
        return true;
    }
    if (id == 615) {
        if (cp::write_log)
            curvista_log::write_log_file("> Profile fitting from a PIK file:");
        reinitialisation();
        fit::fit_from_pik_file = true;
        fit::tof_zolta_procedure();
        fit::fit_from_pik_file = false;
        return true;
    }
    if (id != 614)
        return false;
    if (cp::write_log)
        curvista_log::write_log_file("> Profile fitting from a PIK file:");
    reinitialisation();
    fit::fit_from_pik_file = true;
    if (cp::data_2theta)
        cwl_zolta_pik_procedure();
    fit::fit_from_pik_file = false;
    return true;
}

} // namespace curvista_app
