// Quellmark: a crystal structure optimised by simulated annealing against a weighted sum of
// cost terms C0..C11 (intensities, profile, restraints, bond valence, repulsion,
// coordination), all read from one xx.lkf; writes xx.out, the best structures, a CIF and a
// VESTA file. All state is module data that lives for the run.
#pragma once

#include <array>
#include <optional>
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
    int Err_Cost_Line = 0; // the input line that failed, 0 for none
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

// One observed powder group: a run of reflection lines closed by the first with F > 0.
struct Powder_Obs_Type {
    int NRef = 0;
    std::vector<lkrn_reflections_utilities::Vec3i> Hkl;
    std::vector<int> Code;
    std::vector<int> Ref; // entry of each reflection in Opt_Reflections, 1-based
    float Gobs = 0.0f;
    float SGobs = 0.0f;
};

struct Powder_Obs_List_Type {
    int NObs = 0;
    std::vector<Powder_Obs_Type> Obs;
};

// One point of a profile-intensity file; Cont(j) belongs to reflection NRef1 + j - 1.
struct Profile_Point_Type {
    float Yobs = 0.0f;
    float Ycal = 0.0f;
    float Bckg = 0.0f;
    float Var = 0.0f;
    float X = 0.0f;
    int NCont = 0;
    int NRef1 = 0;
    int NRef2 = 0;
    std::vector<float> Cont;
};

struct Optimiser_Observations_Type {
    lkrn_reflections_utilities::Reflection_List_Type Opt_Reflections;
    Powder_Obs_List_Type Powder_Observations;
    float Obs_Wavelength = 0.0f;
    float Obs_Sum = 0.0f;
    float Obs_Scale = 1.0f;
    std::vector<float> Obs_Two_Theta;
    bool Err_Obs = false;
    std::string Err_Obs_Mess;
    int Err_Obs_Line = 0; // the line of the file that failed, 0 for the file as a whole
    std::string Profile_File;
    int Profile_NPoints = 0;
    std::vector<Profile_Point_Type> Profile_Points;
    float Profile_Sum_Yobs = 0.0f;
    float Profile_Mean_Var = 0.0f;
    int Profile_Max_Ref = 0;
};

inline Optimiser_Observations_Type Optimiser_Observations;

// Single-crystal observations: a .int file (three header lines, 2theta ninth) in file order,
// any other name a plain list (h k l F sigma) in ascending sin(theta)/lambda.
void Read_SX_Observations(std::string_view file, const Cell_Type &cell, const Space_Group_Type &spg,
                          bool friedel,
                          lkrn_reflections_utilities::Reflection_List_Type &reflections);

// Powder integrated intensities (.int/.INT with a three-line header, else no header):
// groups of reflection lines, their equivalent reflections merged into one list in
// ascending sin(theta)/lambda.
void Read_Powder_Observations(std::string_view file, const Cell_Type &cell,
                              const Space_Group_Type &spg, bool friedel,
                              Powder_Obs_List_Type &groups,
                              lkrn_reflections_utilities::Reflection_List_Type &reflections);

// The profile points of a .spr file (".spr" added to a name whose own part has no point). Points
// that name a reflection beyond Profile_Max_Ref end the reading; Profile_Max_Ref never exceeds the
// reflections held.
void Read_Profile_Intensities(std::string_view file);

// code.prf: observed and calculated profiles and the reflection positions, for the plotters.
void Write_Optimiser_Prf(std::string_view code);

// The end-of-run lists of observations beside the final structure factors. `squared`: the
// observations are F2 (the term C0), compared with the scale times Fc2.
void Write_SX_Reflection_List(int unit,
                              const lkrn_reflections_utilities::Reflection_List_Type &reflections,
                              std::string_view radiation, bool squared = false);
void Write_Powder_Observation_List(
    int unit, const Powder_Obs_List_Type &groups,
    const lkrn_reflections_utilities::Reflection_List_Type &reflections,
    std::string_view radiation);

// ------------------------------------------------------------ cost function

// The annealer's callback: v holds the refinable parameters in the parser's order.
// The wavelength of the structure factors: none when no positive one was given, so that no
// tube line's anomalous terms are taken for a wavelength of 0.
std::optional<float> Structure_Factor_Wavelength();

void General_Cost_Function(std::span<const float> v, float &cost);

// The terms; moved is the one atom moved since the last call, 0 to recompute everything.
float Cost_Dis_Restraints(int moved = 0);
float Cost_Ang_Restraints(int moved = 0);
float Cost_Tor_Restraints(int moved = 0);
float Cost_F2obs_F2cal();
float Cost_Fobs_Fcal();
// The calculated value of a powder group, the sum of its reflections' Fc, and the sum over the
// groups of its modulus: the calculated side of the C7 scale.
float Powder_Group_Fc(const Powder_Obs_Type &group,
                      const lkrn_reflections_utilities::Reflection_List_Type &reflections);
float Powder_Scale_Sum(const Powder_Obs_List_Type &groups,
                       const lkrn_reflections_utilities::Reflection_List_Type &reflections);
float Cost_FoFc_Powder();
float Cost_Powder_Profile();
float Cost_Coordination();
float Cost_Anti_Bump();

// ------------------------------------------------------------ viewer file

// code.vesta: imports code_gen.cif, with the box, bonds and polyhedra of the KST_CMD items.
void Write_Optimiser_Vesta();

// ------------------------------------------------------------ program

// Writes " => Press <Enter> to finish ...", waits for a line and ends the run.
[[noreturn]] void Stop_After_Enter(int status = 1);

// An unplanned read or write failure: names the unit, the file and the error, then stops.
[[noreturn]] void Io_Stop(int unit, std::string_view file, int iostat);

// The code of a command-line argument or prompt answer: cut before the first ".lkf".
std::string Quellmark_Code(std::string_view argument);

// The whole run; args is the command line without the program name. Every ending throws
// lkrn_runtime::Program_Stop.
void quellmark_main(const std::vector<std::string> &args);

} // namespace lkrn_quellmark
