// The per-phase tables that the phase blocks of the control file fill: the
// header and flag lines, the per-pattern phase lines, the command settings, the
// symmetry built for the phase, the atom-block extras and the cell kept beside
// the reciprocal-metric slots. Indices: phase ph (1..16) at ph - 1, pattern p
// (1..80) at p - 1.
// Written by control_file/ (read) and setup/ (set-up).
#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/numbered.h"
#include "library/crystal/crystal_metrics.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "library/symmetry/magnetic_space_group_type.h"

namespace lkrn_engine_tables {

using lkrn_numbered::Numbered;

// Header and flag lines of one phase, with the More line and the bond-valence
// lines; the size, strain and extinction models that its parameter lines set.
struct Phase_Header_Type {
    std::string Name; // 164 characters at most
    int Nat = 0, Dis = 0, Ang = 0, Mom = 0, Jbt = 0, Isy = 0, Str = 0, Furth = 0;
    float ATZ = 0.0f;
    int Nvk = 0;
    char Nvk_Mark = 'N'; // 'Y': the file gave Nvk negative
    int More = 0;
    int Jvi = 0, Jdi = 0, Hel = 0, Sol = 0, More_Mom = 0, Ter = 0, N_Domains = 0;
    int Strain_Model = 0, Size_Model = 0, Ext_Model = 0;
    // Bond-valence lines (Jdi 3 or 4).
    float Max_dst = 0.0f, Max_Angle = 0.0f, Tolerance = 0.0f;
    std::string Bv_Calc; // 3 characters, "BVS" turns the calculation on
    int N_cations = 0, N_anions = 0;
    std::array<std::string, 16> Cation_Names{}, Anion_Names{};
};

// The fields a phase has in each pattern.
struct Phase_Pattern_Type {
    int Contr = 0, Irf = 0, Npr = 0, Jtyp = 0, Nsp_Ref = 0, Ph_Shift = 0;
    float Pr1 = 0.0f, Pr2 = 0.0f, Pr3 = 0.0f, Brind = 0.0f, Rmua = 0.0f, Rmub = 0.0f, Rmuc = 0.0f;
    int Num_ScaleFact = 0, naxes = 0, N_Int_steps = 0;
};

inline Numbered<Phase_Header_Type, Max_Phases> Phase_Header;
inline Numbered<Numbered<Phase_Pattern_Type, Max_Patterns>, Max_Phases> Phase_Pattern;

// Run-wide flags the phase headers raise.
inline bool Restraints_Present = false, Domains_Present = false;
inline int Irf4_Flag = 0;
inline std::array<int, 1280> Phase_Reserved_Table; // kept for later use, zero
inline Numbered<int, Max_Phases> Phase_Mark;       // per-phase mark, zero

// The command block of a phase.
inline constexpr int Max_Command_Lines = 20;
struct Phase_Commands_Type {
    std::vector<std::string> Command_Lines; // as read, 132 characters each
    int Command_Count = 0;
    bool Content_Given = false;
    std::array<int, 3> NN_Grid{};
    int Layer_Kind = 0, Layer_Order = 0; // 1 LAYER_A, 2 LAYER_B, 3 LAYER_C
    bool Mag_Merge = false, Eff_Moment = false, Save_Mag_Strf = false;
    Numbered<std::string, Max_Patterns> File_Hkl{};
    int Domain_Set_Slot = 0; // 1..3 into Magnetic_Domain_Set, 0 none
};
inline Numbered<Phase_Commands_Type, Max_Phases> Phase_Commands;

// The run's CONTENT table: the last line read wins.
struct Content_Entry_Type {
    std::string Symbol; // 2 characters
    int Count = 0, Z = 0;
};
inline std::array<Content_Entry_Type, 16> Content;
inline int Content_Count = 0;

// Magnetic domains of the MAGDOM lines, three sets handed out in phase order.
inline constexpr int Max_Magnetic_Domains = 24;
struct Magnetic_Domain_Set_Type {
    int Num_Domains = 0;
    bool Chirality = false, Twin = false, Translations = false;
    std::array<lkrn_vec3::Mat3i, Max_Magnetic_Domains> Rot{};
    std::array<lkrn_vec3::Vec3, Max_Magnetic_Domains> Tr{};
    std::array<std::array<float, 2>, Max_Magnetic_Domains> Pop{}, Pop_Code{};
};
inline std::array<Magnetic_Domain_Set_Type, 3> Magnetic_Domain_Set;
inline int Domain_Sets_Used = 0;

// Symmetry of a phase. Operator entries are signed rows of the 36-row rotation
// table with their translations; each may carry up to 8 magnetic and 8
// displacement matrices (signed row and phase).
inline constexpr int Max_Operators = 384;
inline constexpr int Max_Symmetry_Lines = 7680;
struct Matrix_Entry_Type {
    int index = 0;
    float phase = 0.0f;
};
struct Phase_Symmetry_Type {
    std::string Spg_Symbol; // 20 characters
    int Spg_Kind = 0;       // 0 symbol or number, 1 Hall, 2 listed operators
    int Mag_Flag = 0;
    lkrn_crystallographic_symmetry::Space_Group_Type Space_Group;
    lkrn_magnetic_symmetry::Magnetic_Space_Group_Type Magnetic_Group;
    std::vector<std::string> Symmetry_Lines; // lines as read, written back verbatim
    int Nsym = 0, Cen = 0, Laue = 0, MagMat = 0, DepMat = 0, N_Bas = 0, NumOps = 0;
    std::array<int, 12> Basis_Indicator{};
    std::vector<int> Rot_Index;
    std::vector<lkrn_vec3::Vec3> Translation;
    std::vector<std::array<Matrix_Entry_Type, 8>> Mag_Matrix, Dep_Matrix;
    std::array<int, 25> TR{};
    int Sf_Factor_Int = 1;
    float Sf_Factor = 1.0f;
    bool User_Operators = false;
    bool Generators = false;
    int Basis_Place = 0; // first of the 9 representation places this phase uses
};
inline Numbered<Phase_Symmetry_Type, Max_Phases> Phase_Symmetry;
// The operators, from the group's first, that the nuclear sums of a phase built from its symbol
// run over: they multiply by (Cen x lattice points)^2, so they take the reduced set; a centre off
// the origin (Cen 1) folds nothing into a cosine, so its inversion partners, stored right after
// the reduced set, are summed too.
inline int Group_Sum_Operators(const Phase_Symmetry_Type &s) {
    const auto &g = s.Space_Group;
    return g.Centre_Kind == 0 ? 2 * g.Num_Reduced_Ops : g.Num_Reduced_Ops;
}
// The operators, of a caller's count nsym, that every structure-factor routine of a phase
// (nuclear, rigid body, symmetry modes, modulated, magnetic) sums over, whichever pass calls it:
// they count the centre and the centrings themselves, and a phase built from its symbol keeps
// its whole multiplicity in Nsym (summed whole, |F|^2 of F m -3 m is 64 times too large).
inline int Phase_Sum_Operators(const Phase_Header_Type &h, const Phase_Symmetry_Type &s, int nsym) {
    return h.Isy == 0 && s.Space_Group.Num_Reduced_Ops > 0 ? std::min(nsym, Group_Sum_Operators(s))
                                                           : nsym;
}
inline int Lattice_Points = 1;
// Sets the symmetry module's lattice (Lat_Count, Lat_Vectors) to the centring of a phase. A
// phase built from its symbol takes its group's own centring: the symbol's first character is
// no lattice letter when the group is named by its number ("227" counted F d -3 m as primitive),
// and the R of a group on rhombohedral axes names no centring. A phase of listed operators
// takes the lattice letter of its symbol line.
inline void Phase_Latsym(const Phase_Header_Type &h, const Phase_Symmetry_Type &s,
                         std::string_view symbol) {
    namespace cs = lkrn_crystallographic_symmetry;
    const auto &g = s.Space_Group;
    if (h.Isy != 0 || g.Num_Centring < 1 || g.Lattice_Letter == ' ') {
        cs::latsym(symbol);
        return;
    }
    if (g.Lattice_Letter == 'Z' || g.Lattice_Letter == 'X') {
        const std::size_t n =
            std::min<std::size_t>(static_cast<std::size_t>(g.Num_Centring), g.Latt_trans.size());
        const std::vector<cs::Vec3f> others(g.Latt_trans.begin() + (n > 0 ? 1 : 0),
                                            g.Latt_trans.begin() + n);
        cs::latsym("Z", static_cast<int>(others.size()), std::span<const cs::Vec3f>(others));
        return;
    }
    cs::latsym(std::string(1, g.Lattice_Letter));
}
// Basis functions: component (3) x function (12) x representation (9) x operator.
struct Basis_Function_Table_Type {
    static constexpr std::size_t Entries = 3 * 12 * 9 * static_cast<std::size_t>(Max_Operators);
    std::vector<float> re, im; // allocated when the first phase needs them
    static std::size_t index(int comp, int fn, int rep, int op) {
        return static_cast<std::size_t>(comp - 1) +
               3 * (static_cast<std::size_t>(fn - 1) + 12 * (static_cast<std::size_t>(rep - 1) +
                                                             9 * static_cast<std::size_t>(op - 1)));
    }
};
inline Basis_Function_Table_Type Basis_Functions;

// Spherical-harmonic shapes of atoms of Typ "SASH", in the order met.
struct Sash_Shape_Type {
    std::string kind; // "ylmp" or "klj"
    int nterms = 0;
    std::array<std::array<int, 3>, 12> indices{};
    std::array<float, 9> frame{}; // storage order, column by column
};
inline std::vector<Sash_Shape_Type> Sash_Shape_Table;
inline int Sash_Count = 0;

// After the atom list: the cell transformation (3 x 3 matrix and origin shift
// in column 4) and the extra-lines mark the codeword decoding sets (0 until then).
inline Numbered<std::array<std::array<float, 4>, 3>, Max_Phases> Cell_Transformation;
inline Numbered<int, Max_Phases> Extra_Lines_Mark;

// Cell of a phase per pattern as refined (a, b, c, alpha, beta, gamma), the
// comment of its first cell line, the orientation axes (h, k, l, 1/d^2).
inline Numbered<Numbered<std::array<float, 6>, Max_Patterns>, Max_Phases> Phase_Cell;
inline Numbered<std::string, Max_Phases> Cell_Info;
inline Numbered<Numbered<std::array<std::array<float, 4>, 5>, Max_Patterns>, Max_Phases>
    PO_Directions;
// Direction vectors of the strain, size and shift models (h, k, l, 1/d^2).
inline Numbered<std::array<float, 4>, Max_Phases> Microstrain_Axis{}, Platelet_Needle_Vector{},
    Shift_Axis;
// The x-Lambda/2 line of an integrated-intensity phase: value 1 is slot 35,
// values 2-5 are kept here (their parameters are not used yet), with codes.
inline Numbered<Numbered<std::array<float, 4>, Max_Patterns>, Max_Phases> XLambda_Values{},
    XLambda_Codes;

// The working cell of the cell constraints (a, b, c, alpha, beta, gamma, then
// G*11, G*22, G*33, 2 G*12, 2 G*13, 2 G*23) and each phase's cell record,
// built once (its flag is Cell_Constraint_Flag of engine_tables.h).
inline std::array<float, 12> Working_Cell;
inline Numbered<lkrn_crystal_metrics::Cell_Type, Max_Phases> Phase_Cell_Type;

// Bragg R-factor of a phase in a pattern, [ph - 1][p - 1], set by the run and
// written on the phase separator of the control file.
inline Numbered<Numbered<float, Max_Patterns>, Max_Phases> R_Bragg;

} // namespace lkrn_engine_tables
