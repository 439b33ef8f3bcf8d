/*
 * Connects the plot state to the result-file code and carries out two PRF template commands.
 * link_plot_files() stores the addresses of the renderer's own variables, and two functions, in
 * one shared links object, so it must run before anything follows those pointers.
 * template_command() returns true for an id it handles, even when the user cancels, and false for
 * the rest, so a caller can try another handler. Applying a template runs in a fixed order: choose
 * the file, read it, set the scale, redraw.
 */
#include "library/runtime/fixed_text.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/result-files/cvl_cgf.h"

namespace curvista_render {

void link_plot_files() {
    curvista_result_files::Cgf_Links &l = curvista_result_files::cgf_links();
    l.x_grad_start = &x_grad_start;
    l.x_grad_end = &x_grad_end;
    l.y_grad_start = &y_grad_start;
    l.y_grad_end = &y_grad_end;
    l.x_min_plot = &x_min_plot;
    l.x_max_plot = &x_max_plot;
    l.y_min_plot = &y_min_plot;
    l.y_max_plot = &y_max_plot;
    l.x_grad_min_user = &x_grad_min_user;
    l.x_grad_max_user = &x_grad_max_user;
    l.y_grad_min_user = &y_grad_min_user;
    l.y_grad_max_user = &y_grad_max_user;
    l.x_extra_minor = &x_extra_minor;
    l.y_extra_minor = &y_extra_minor;
    l.write_positions = &write_positions;
    l.cgf_reflections = &cgf_reflections;
    l.cgf_reflection_curve = &cgf_reflection_curve;
    l.plot_f2calc_f2obs = &plot_f2calc_f2obs;
    l.plot_flipping_ratio = &plot_flipping_ratio;
    l.single_crystal_data = &single_crystal_data;
    l.check_pat_number = check_pat_number;
    l.increase_maxpoints = curvista_data_files::increase_maxpoints;
}

bool template_command(int id) {
    namespace cp = curvista_params;
    auto log = [](std::string_view line) {
        if (cp::write_log)
            curvista_log::write_log_file(line);
    };
    if (id == 708) {
        log("> Save as PRF template");
        curvista_result_files::save_as_cgf("PRF_template");
        return true;
    }
    if (id != 709)
        return false;
    log("> Open and apply PRF template");
    const curvista_seam::File_Filter filter{"PRF template", "*.TPL"};
    // A reference, not a copy: the name chosen in the dialog lands directly in tpl_file_name.
    std::string &file = curvista_result_files::tpl_file_name;
    if (curvista_seam::open_file_name(file, "Select a PRF template file (.TPL)",
                                      cp::working_directory, {&filter, 1}) == 0)
        return true;
    std::string name;
    macros::get_name_directory(file, name, cp::working_directory);
    cp::current_file_name = name;
    log("");
    log(" PRF template file: " + std::string(lkrn_text::trim(name)));
    // Cleared before the read, so a 1 left by an earlier operation cannot trigger the redraw
    // below.
    cp::success_flag = 0;
    curvista_result_files::lecture_fichier_cgf("TPL");
    // The scale changes come before dessin(), so a successful read is drawn once, already in the
    // right scale.
    if (cp::y_scale_sqrt)
        sqrt_y_scale("plot");
    if (cp::y_scale_log)
        log_y_scale("plot");
    if (cp::success_flag == 1)
        dessin();
    return true;
}

} // namespace curvista_render
