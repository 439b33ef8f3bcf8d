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

} // namespace curvista_render
