// quevalt: distances, angles, restraints, bond-valence sums and bond-valence-sum or
// energy-landscape maps of a test ion, for one structure read from a library structure
// file (xx.lkf, steered by its keyword lines) or a CIF (xx.cif); besides the library's
// work, a distortion analysis of the coordination polyhedra, bond-length distributions
// and a viewer file for VESTA. The listing is xx.bvs.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "library/bond_valence/bond_valence.h"
#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/structure_files/structure_files.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_quevalt {

using lkrn_atoms::Atom_List_Type;
using lkrn_bond_valence::BV_Atom_List_Type;
using lkrn_crystal_metrics::Cell_Type;
using lkrn_crystallographic_symmetry::Space_Group_Type;
using lkrn_structure_files::File_List_Type;

// Units of the run's files; the restraints file is opened by the library on its unit.
inline constexpr int Console = 6;
inline constexpr int Unit_Listing = 1;
inline constexpr int Unit_Lkf = 2;
inline constexpr int Unit_Restraints = 3;

// The run state. The user lists grow with the file: any number of BVPAR, BVELPAR and
// KST_CMD lines is kept.
struct Quevalt_Settings {
    std::string code;
    bool input_is_cif = false;
    bool write_gen_cif = false;
    std::string title = " ";
    float dmax = 3.2f;
    float dangl = 0.0f;
    float rdmax = 2.5f;
    float ramin = 45.0f;
    float tol = 30.0f;
    std::vector<std::string> bvpar_lines;
    int n_bvpar = 0;
    std::vector<std::string> bvelpar_lines;
    int n_bvelpar = 0;
    std::vector<std::string> viewer_cmd;
    int n_viewer_cmd = 0;
    std::string restraints_file;
    bool list_distances = false;
    bool restraints = false;
    bool restraints_file_given = false;
    bool soft_bvs = false;
    bool out_map = false;
    bool denscope_format = false;
    bool vdist = false;
    bool bvpar_given = false;
    bool bvelpar_given = false;
    bool bvs_map = false;
    bool bvel_map = false;
    bool charges_given = true;
    std::array<int, 3> map_div{32, 32, 32};
    std::string test_ion = "    ";
    std::string test_ion_element;
    float test_ion_charge = 0.0f;
    float drmax = 4.0f;
    float delta = 0.0f;
};

// A keyword line that cannot be taken: its number in the file (1-based) and why.
struct Keyword_Refusal {
    int line = 0;
    std::string reason;
};

// The longest distance or angle limit of a DMAX line, in angstroms: the neighbour search grows
// with the cube of the limit.
inline constexpr float Max_Distance_Limit = 20.0f;

// The keyword lines of the structure file; values that cannot be read fall back to
// their defaults without a message, except a DMAX line, which is refused (false, the scan
// stops there and refusal says where and why) when it holds no number or a limit that is not
// positive or above Max_Distance_Limit.
bool Scan_Quevalt_Keywords(const File_List_Type &list, Quevalt_Settings &S,
                           Keyword_Refusal *refusal = nullptr);

// Whether a word of a number field reads whole as a number as it is written: a sign, digits
// with one point at most (a digit at least), an exponent letter (E or D) with its digits, and
// a standard deviation in brackets after it; one comma may end it. "e5", ".", "1.2.3" and
// "1,5" are none.
bool Number_As_Written(std::string_view word);

// The first number field of a structure file's lines (cell, atoms and their anisotropic
// lines, the numbers of DMAX, RESTDA, TOL, MAP and BVEL) that is not a number as written:
// false, refusal saying where and which. Comments ("!", "#") end a line.
bool Check_Number_Fields(const File_List_Type &list, Keyword_Refusal &refusal);

// The code of a command-line argument or prompt answer: everything from the first
// ".lkf", then from the first ".cif", removed.
std::string Quevalt_Code(std::string_view argument);

// The whole run; args is the command line without the program name. A run that ends in
// error throws lkrn_runtime::Program_Stop after its messages.
void quevalt_main(const std::vector<std::string> &args);

// xx_str.vesta for the map of the run; natoms is the structure's atom count.
void Write_Quevalt_Vesta(const Quevalt_Settings &S, int natoms);

// Distortion of the coordination polyhedron of every atom with at least three
// neighbours in the geometry module's coordination information.
void Polyhedra_Distortion(const BV_Atom_List_Type &A, const Space_Group_Type &SpG,
                          const Cell_Type &Cell, int lun = Console);

// Bond-length distributions per ordered pair of species, from the coordination
// information of the same atom list.
void Bond_Distributions(const Atom_List_Type &A, float dmax, int lun);

} // namespace lkrn_quevalt
