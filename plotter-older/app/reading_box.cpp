/*
 * Shows a box while a pattern is read and prepared, by wrapping the readers and the drawing. After
 * a successful read the box stays open until dessin closes it, so the caller has to draw through
 * this dessin.
 */
#include "plotter-older/app/reading_box.h"

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/result-files/cvl_prf_cif.h"

namespace curvista_app {

namespace cp = curvista_params;
namespace dl = curvista_dialogs;
namespace df = curvista_data_files;

namespace {

// The box goes when the plot has been drawn, or at once when the read failed.
void with_reading_box(void (&reader)()) {
    // With the box turned off the reader runs alone, and columns_mode is not updated here.
    if (!reading_box) {
        reader();
        return;
    }
    // A command-line run shows no box, but still takes over the column layout found by the reader.
    if (cp::command_line_mode) {
        reader();
        cp::columns_mode = df::is_multi_column_file;
        return;
    }
    dl::create_reading_data_box("read");
    reader();
    cp::columns_mode = df::is_multi_column_file;
    if (cp::success_flag)
        dl::create_reading_data_box("process");
    else
        dl::close_reading_data_box();
}

} // namespace

void dessin() {
    // The box is closed after the drawing, so it stays up while the plot is prepared.
    curvista_render::dessin();
    if (reading_box)
        dl::close_reading_data_box();
}
void lecture_fichier() {
    with_reading_box(df::lecture_fichier);
}
void lecture_mic_file() {
    with_reading_box(df::lecture_mic_file);
}
void lecture_rietveld_file() {
    with_reading_box(curvista_result_files::lecture_rietveld_file);
}

} // namespace curvista_app
