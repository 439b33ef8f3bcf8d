// Runs of the indexing and supercell programs on an existing input file, the check of
// McMaille's reflection files, and reflections files drawn over the patterns (indexing.cpp).
#pragma once

#include <string_view>

namespace curvista_programs {

void calcul_trinac();
void calcul_treor();
// Copies the chosen file to ito_inp.dat and starts ITO without a file.
void calcul_ito();
// The supercell program asks its input itself.
void calcul_supercell();

// io_ok 1 when the seven reflection files are in the working folder, else 0 after the
// message of the first one missing.
void test_mcmaille_files();
void mcmaille_hkl_exist(std::string_view path, bool exists);
// The program's io_ok.
inline bool io_ok = false;

// The menu command; read_reflections_file reads data_file_name into the slot after the last
// pattern (positions and labels) and sets io_ok.
void open_reflections_file();
void read_reflections_file();

} // namespace curvista_programs
