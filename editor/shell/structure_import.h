// A new control file from a crystal structure: a SHELX file, a CIF or a small keyword text
// file (title, cell, spgr, atom) becomes a model of one pattern and one phase with the file's
// cell, space group and atoms; and the file choosers of the conversion commands
// (structure_import.cpp).
#pragma once

#include <string>

namespace lkrn_vosil {

// <current code>.ins, else <current code>.res.
void Import_Shelx_File();
// <current code>.cif.
void Import_Cif_File();
void Import_Text_File(const std::string &file);

// A file dialog; on a choice the last directory and the current code follow the chosen file,
// its import runs and the status bar is rewritten.
void Choose_Cif_File();
void Choose_Shelx_File();
void Choose_Ascii_File();

} // namespace lkrn_vosil
