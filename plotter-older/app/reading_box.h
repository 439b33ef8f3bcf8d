// The pattern readers as the commands call them: the reading box says the data are being read,
// then that they are being prepared; drawing the plot closes it.
#pragma once

namespace curvista_app {

// Whether the readers show the reading box; the window's start-up turns it on with the
// dialogs' other links (install_data_dialog_hooks).
inline bool reading_box = false;

// The plot drawn (curvista_render::dessin), the reading box closed.
void dessin();
// The readers of the data-file, microstructure and refinement-output folders, with the box.
void lecture_fichier();
void lecture_mic_file();
void lecture_rietveld_file();

} // namespace curvista_app
