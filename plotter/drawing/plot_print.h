// "Print..." and "Save Graphic into file...": the picture of the present plot mode drawn
// again into the kit's hard copy (a PostScript file here, the printer on Windows; or a
// PostScript, SVG, bitmap, DXF or CGM file), with the program's caption.
#pragma once

namespace lkrn_plotter {

// Registers dialog 122, the choice of the export's format.
void Register_Print_Resources();
void Print_Plot();
void Export_Plot_Graphics();

} // namespace lkrn_plotter
