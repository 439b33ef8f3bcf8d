// Quellmark: a crystal structure optimised by simulated annealing against a weighted sum of
// cost terms C0..C11 (intensities, profile, restraints, bond valence, repulsion,
// coordination), all read from one xx.lkf; writes xx.out, the best structures, a CIF and a
// VESTA file. All state is module data that lives for the run.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/bond_valence/bond_valence.h"
#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/crystal/reflections_utilities.h"
#include "library/simulated_annealing/simulated_annealing.h"
#include "library/structure_files/structure_files.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_quellmark {

using lkrn_atoms::Atom_List_Type;
using lkrn_bond_valence::BV_Atom_List_Type;
using lkrn_crystal_metrics::Cell_Type;
using lkrn_crystallographic_symmetry::Space_Group_Type;
using lkrn_structure_files::File_List_Type;

inline constexpr int Console = 6;
inline constexpr int Keyboard = 5;
inline constexpr int N_Cost_Terms = 12;

// Slots of the atom records' free array used here: the bond-valence restraint value (the
// exclusion value of the bond-valence sums) and the expected coordination number.
inline constexpr std::size_t Free_BVS_Restraint = 4;
inline constexpr std::size_t Free_Expected_Coord = 3;

// ------------------------------------------------------------ run data

struct Optimiser_Run {
    std::string File_Code;
    int Out_Unit = 1;
    File_List_Type Input_Lines;
    File_List_Type Restraint_Lines;
    Cell_Type Opt_Cell;
    Space_Group_Type Opt_SpG;
    Atom_List_Type Opt_Atoms;
    Atom_List_Type Best_Atoms;
    std::string Kst_Command = " ";
    std::string Cif_Title;
    bool Profile_Weighting = false;
    int Profile_Weight_Scheme = 0;
    lkrn_simulated_annealing::SimAnn_Conditions_Type SA_Conditions;
    lkrn_simulated_annealing::SimAnn_State_Vector SA_State;
    lkrn_simulated_annealing::SimAnn_Multistate_Vector SA_Multistate;
};

inline Optimiser_Run Run_Data;

// ------------------------------------------------------------ cost settings

struct Cost_Function_Settings_Type {
    std::array<int, N_Cost_Terms> Cost_Selected{};
    std::array<float, N_Cost_Terms> Cost_Weight{};
    std::array<float, N_Cost_Terms> Cost_Value{};
    float Coord_Dmax = 3.2f;
    float Settings_Wavelength = 0.0f;
    float Coord_Scale = 0.0f;
    int Max_Coord = 0;
    std::string Radiation = "NUC";
    int N_Antibump = 0;
    std::vector<std::string> Bump_Species1, Bump_Species2;
    std::vector<float> Bump_Dmin;
    std::vector<int> Bump_Power;
    BV_Atom_List_Type BV_Atoms;
    bool Err_Cost = false;
    std::string Err_Cost_Mess;
};

inline Cost_Function_Settings_Type Cost_Function_Settings;

// The words of the OPTI line, by term.
inline constexpr std::array<std::string_view, N_Cost_Terms> Cost_Words = {
    "f2obs-f2cal", "fobs-fcal",   "dis-restr",    "ang-restr", "tor-restr",      "bond-valence",
    "bvs_coulomb", "fofc-powder", "coordination", "anti_bump", "powder_profile", "powder_wprofile"};

void Readn_Set_CostFunctPars(const File_List_Type &Lines);
void Write_CostFunctPars(int Unit);
void Write_FinalCost(int Unit);

// ------------------------------------------------------------ observations

struct Optimiser_Observations_Type {
    lkrn_reflections_utilities::Reflection_List_Type Opt_Reflections;
    float Obs_Wavelength = 0.0f;
    float Obs_Sum = 0.0f;
    float Obs_Scale = 1.0f;
    std::vector<float> Obs_Two_Theta;
    int Profile_Max_Ref = 0;
    bool Err_Obs = false;
    std::string Err_Obs_Mess;
};

inline Optimiser_Observations_Type Optimiser_Observations;

// Single-crystal observations: a .int file (three header lines, 2theta ninth) in file order,
// any other name a plain list (h k l F sigma) in ascending sin(theta)/lambda.
void Read_SX_Observations(std::string_view file, const Cell_Type &cell, const Space_Group_Type &spg,
                          bool friedel,
                          lkrn_reflections_utilities::Reflection_List_Type &reflections);

// ------------------------------------------------------------ cost function

// The annealer's callback: v holds the refinable parameters in the parser's order.
void General_Cost_Function(std::span<const float> v, float &cost);

// The terms; moved is the one atom moved since the last call, 0 to recompute everything.
float Cost_Dis_Restraints(int moved = 0);
float Cost_Ang_Restraints(int moved = 0);
float Cost_Tor_Restraints(int moved = 0);
float Cost_F2obs_F2cal();
float Cost_Fobs_Fcal();
float Cost_Coordination();
float Cost_Anti_Bump();

// ------------------------------------------------------------ viewer file

// code.vesta: imports code_gen.cif, with the box, bonds and polyhedra of the KST_CMD items.
void Write_Optimiser_Vesta();

// ------------------------------------------------------------ program

// The code of a command-line argument or prompt answer: cut before the first ".lkf".
std::string Quellmark_Code(std::string_view argument);

// The whole run; args is the command line without the program name. Every ending throws
// lkrn_runtime::Program_Stop.
void quellmark_main(const std::vector<std::string> &args);

} // namespace lkrn_quellmark
