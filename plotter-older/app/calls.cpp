/*
 * Passes the commands' calls on to routines of other folders, or to the std::function held in the
 * shared Stand_Ins object when one is set there. Most forwarders only hand over their arguments.
 * The three pattern readers go through with_reading_box instead, and other_command carries out the
 * zoom itself. Reading and drawing are linked by the reading box: a successful read leaves it
 * open, and the dessin call that follows closes it.
 */
#include "plotter-older/app/calls.h"

#include <utility>

#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/help_windows.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/operations/arithmetic.h"
#include "plotter-older/operations/shifts.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/result-files/cvl_cgf.h"
#include "plotter-older/result-files/cvl_prf_cif.h"

namespace curvista_app {

// One object serves the whole program. It is built on the first call and lives until exit, so a
// member set through this reference is seen by every later call here.
Stand_Ins &stand_ins() {
    static Stand_Ins s;
    return s;
}

namespace calls {

namespace cp = curvista_params;
namespace dl = curvista_dialogs;
namespace df = curvista_data_files;

namespace {

// The test's stand-in when it has put one, else the routine itself.
template <class F, class R, class... A>
decltype(auto) run(const std::function<F> &stand_in, R &&routine, A &&...args) {
    // An empty std::function converts to false. That is how an unset member, or the {} that
    // lecture_mic_file passes, selects the routine itself; calling an empty one would throw.
    if (stand_in)
        return stand_in(std::forward<A>(args)...);
    return routine(std::forward<A>(args)...);
}

// The box says the data are being read, then that they are being prepared; it goes when the
// plot has been drawn (or at once when the read failed).
template <class R> void with_reading_box(const std::function<void()> &stand_in, R &&reader) {
    // With the box turned off the reader runs alone and columns_mode keeps its value; the two
    // paths below set it from is_multi_column_file.
    if (!reading_box) {
        run(stand_in, reader);
        return;
    }
    // No box is shown in command line mode, but columns_mode must still follow the file just read.
    if (cp::command_line_mode) {
        run(stand_in, reader);
        cp::columns_mode = df::is_multi_column_file;
        return;
    }
    dl::create_reading_data_box("read");
    run(stand_in, reader);
    // Taken only once the reader has returned, and after a failed read as well.
    cp::columns_mode = df::is_multi_column_file;
    // On success the box changes its text and stays up until dessin. After a failure there may be
    // no drawing to close it, so it is closed here.
    if (cp::success_flag)
        dl::create_reading_data_box("process");
    else
        dl::close_reading_data_box();
}

} // namespace

void dessin() {
    run(stand_ins().dessin, curvista_render::dessin);
    // Depends on reading_box alone, so a redraw with no read before it makes this call too.
    if (reading_box)
        dl::close_reading_data_box();
}
void lecture_fichier() {
    with_reading_box(stand_ins().lecture_fichier, df::lecture_fichier);
}
void lecture_mic_file() {
    with_reading_box({}, df::lecture_mic_file);
}
void lecture_rietveld_file() {
    with_reading_box(stand_ins().lecture_rietveld_file,
                     curvista_result_files::lecture_rietveld_file);
}
void lecture_fichier_tampon() {
    run(stand_ins().lecture_fichier_tampon, df::lecture_fichier_tampon);
}
void lecture_fichier_cvl() {
    run(stand_ins().lecture_fichier_cvl, curvista_result_files::lecture_fichier_cvl);
}
void lecture_fichier_cgf(std::string_view kind) {
    run(stand_ins().lecture_fichier_cgf, curvista_result_files::lecture_fichier_cgf, kind);
}
void transf_x_space(std::string_view from, std::string_view to) {
    run(stand_ins().transf_x_space, df::transf_x_space, from, to);
}
void save_as_sup_file(int pattern) {
    run(stand_ins().save_as_sup_file, df::save_as_sup_file, pattern);
}
void save_as_xy_file(std::string_view origin, std::string_view label, float factor) {
    run(stand_ins().save_as_xy_file, df::save_as_xy_file, origin, label, factor);
}
void save_as_cgf(std::string_view mode) {
    run(stand_ins().save_as_cgf, curvista_result_files::save_as_cgf, mode);
}
void shift_calc(std::string_view axis, float value) {
    run(stand_ins().shift_calc, curvista_operations::shift_calc, axis, value);
}
void offset_calc(std::string_view axis, float value, int pattern) {
    run(stand_ins().offset_calc, curvista_operations::offset_calc, axis, value, pattern);
}
void log_y_scale(std::string_view mode) {
    run(stand_ins().log_y_scale, curvista_render::log_y_scale, mode);
}
void y_q2_scale(std::string_view mode) {
    run(stand_ins().y_q2_scale, curvista_render::y_q2_scale, mode);
}
void orientation_box() {
    run(stand_ins().orientation_box, dl::orientation_box);
}
void calcul_yextrema_range() {
    run(stand_ins().calcul_yextrema_range, curvista_render::calcul_yextrema_range);
}
void dialog_box_format(curvista_seam::File_Filter &filter) {
    run(stand_ins().dialog_box_format, dl::dialog_box_format, filter);
}
void dialog_box_format_raw_data(curvista_seam::File_Filter &filter) {
    run(stand_ins().dialog_box_format_raw_data, dl::dialog_box_format_raw_data, filter);
}
void select_rietveld_format(curvista_seam::File_Filter &filter) {
    run(stand_ins().select_rietveld_format, dl::select_rietveld_format, filter);
}
void soustraction(std::string_view origin) {
    run(stand_ins().soustraction, curvista_operations::soustraction, origin);
}
void fit_single_peak_procedure(std::string_view origin) {
    run(stand_ins().fit_single_peak_procedure, curvista_fit::fit_single_peak_procedure, origin);
}

bool other_command(int command_id) {
    // When set, this function decides for every command number, 202 included, and its answer is
    // returned unchanged.
    if (stand_ins().other_command)
        return stand_ins().other_command(command_id);
    if (command_id != 202)
        return false;
    if (cp::write_log)
        curvista_log::write_log_file("> Zoom on plot:");
    // With no pattern loaded the user gets a warning instead of the zoom dialog, yet the command
    // still counts as handled and the result is true.
    if (cp::NPAT == 0)
        warning_no_file();
    else
        curvista_render::new_dialog_box_zoom();
    return true;
}

} // namespace calls
} // namespace curvista_app
