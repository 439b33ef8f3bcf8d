// Dialog 184: a structure imported from a CIF, LKF, control or SHELX file or typed, with the
// settings of the pair-distribution calculation, saved as the LKF file that the PDF program
// reads. The texts, values and structure are kept for the next opening.
#pragma once

#include <string>

namespace lkrn_plotter {

inline constexpr int Pdf_Lkf_Dialog = 184;

// On return name holds the written file (blank when cancelled) and run is -1 when the file
// was saved with "Run Pairon", 0 otherwise.
void Prepare_PDF_LKF_File(std::string &name, int &run);

// Writes the cell, space-group and atoms texts from the kept structure into the dialog.
void Fill_PDF_Dialog(std::string &cell, std::string &group, std::string &atoms);

// Back to the state of a new plotter (tests).
void Reset_PDF_LKF_State();

void Register_Pdf_Lkf_Resources();

} // namespace lkrn_plotter
