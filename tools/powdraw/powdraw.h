// Powdraw's state and work without a window: the input file (.lkf keywords or a CIF), the
// template, the powder pattern of a structure or of a randomly displaced supercell with
// Thompson-Cox-Hastings pseudo-Voigt peaks, and the pattern file and listing it writes
// (powdraw_input.cpp, powdraw_calc.cpp, powdraw_output.cpp). Messages go through a table that
// the program fills.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/crystal/reflections_utilities.h"
#include "library/diffraction_patterns/diffraction_patterns.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_powdraw {

using lkrn_atoms::Atom_List_Type;
using lkrn_crystal_metrics::Cell_Type;
using lkrn_crystallographic_symmetry::Space_Group_Type;
using lkrn_patterns::Diffraction_Pattern;
using lkrn_reflections_utilities::Reflection_List_Type;

struct Powder_Conditions {
    std::string title; // 140
    int job = 1;       // 0 X-rays, 1 neutrons
    float lambda = 1.56f;
    float U = 0.02f, V = -0.02f, W = 0.12f, X = 0.0015f;
    float Ls = 4900.0f, Gs = 4900.0f;
    float Thmin = 1.0f, Thmax = 140.0f, step = 0.05f;
    float Scalef = 0.0f;
    float bkg = 20.0f;
    float Smax = 0.0f;
};

// The program state, one per process.
struct Powdraw_State {
    std::string input_file;
    std::string code;
    std::string output_file;
    // The output data file was named by the file's POWfile line: a save keeps the line.
    bool output_named = false;
    std::string work_dir;
    Powder_Conditions cond;
    Cell_Type cell;
    Space_Group_Type spg;
    bool spg_bad = false; // the symbol of the last read could not be built
    std::string spg_text;
    Atom_List_Type atoms;
    bool supercell = false;
    bool save_atoms = false;
    bool save_reflections = false;
    int N1 = 0, N2 = 0, N3 = 0;
    float distortion = 0.0f;
    // What no field shows, written back on save as the .lkf file gave it: the U_IJ, B_IJ or
    // BETA line that followed the atom of each row (empty: none), and every line of other
    // keys (comments, other programs' instructions).
    std::vector<std::string> atom_tensor;
    std::vector<std::string> kept_lines;
    char separator = '/';
    int state = 0; // 0 success, 1 error reported, -1 end the program
};
inline Powdraw_State State;

// The results of the last calculation.
struct Powdraw_Work {
    Atom_List_Type atoms;
    Cell_Type super_cell;
    Space_Group_Type p1;
    Reflection_List_Type reflections;
    Diffraction_Pattern pattern;
};
inline Powdraw_Work Work;

struct Powdraw_Messages {
    std::function<void(std::string_view)> error;
    std::function<void(std::string_view)> info;
};
inline Powdraw_Messages Messages;

// The start-up and New values of the conditions and names.
void Set_Powder_Defaults(Powdraw_State &s);
// sin(min((Thmax + 10)/2, 90))/lambda.
float max_sin_theta_over_lambda(const Powder_Conditions &c);
// The pattern file name of the output field: blank gives code + "_powdraw", and ".dat" is
// added unless the name holds it.
std::string output_data_name(std::string_view field, std::string_view code);
// The code of a chosen file name: the name cut before its last ".".
std::string code_of(std::string_view name);

// A number of the cell or of an atom as the structure reader takes it from a file (digit by
// digit, not always the C library's nearest float): the number of a text of one word, and
// true, or false with value as it was.
bool structure_number(const std::string &text, float &value);
float structure_read_back(const std::string &number);

void Read_Powder_LKF();
// Writes the state to the named .lkf file (write-then-replace); false after a message.
bool Write_Powder_LKF_File(std::string_view file);
// Writes the template into the named file and makes it the input file.
bool Write_Template_LKF_File(std::string_view file);

void Calculate_Powder_Pattern();
void Compute_Powder_Profile(Powder_Conditions &cond, const Reflection_List_Type &reflections,
                            Diffraction_Pattern &pattern);
float Pseudo_Voigt(float x, const std::array<float, 2> &par);
// The pattern file and the listing of the last calculation; false after a message.
bool Write_Powder_Outputs();

} // namespace lkrn_powdraw
