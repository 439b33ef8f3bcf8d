// The run dimensions: the four capacities of the dimension file kestrand.dim,
// the pattern count and the points of each pattern, which size every dynamic
// array of the engine; and the fixed capacities of the static tables.
// Written by model/ and control_file/ (read: the dimension file, NPATT, NPTS).
#pragma once

#include <array>
#include <string_view>

namespace lkrn_run_dimensions {

inline constexpr int Default_MaxPOINT = 70000;
inline constexpr int Default_MaxREFLX = 20000;
inline constexpr int Default_MaxPARAM = 500;
inline constexpr int Default_MaxOVERL = 2024;
// Beyond it the reflection-range code first + MaxREFLX * last of a point
// leaves 32 bits.
inline constexpr int Largest_MaxREFLX = 46340;

struct Run_Dimensions_Type {
    std::array<int, 80> NPTS{}; // points of pattern p at index p - 1
    int NPATT = 1;
    int MaxPOINT = Default_MaxPOINT;
    int MaxREFLX = Default_MaxREFLX;
    int MaxPARAM = Default_MaxPARAM;
    int MaxOVERL = Default_MaxOVERL;
};

inline Run_Dimensions_Type Run_Dimensions;

// Fixed capacities of the static tables, as the dimension report lists them.
struct Fixed_Capacity {
    std::string_view name;
    int value;
    std::string_view bounds;
};

// clang-format off
inline constexpr std::array<Fixed_Capacity, 20> Fixed_Capacities{{
    {"NPATT",   80, "powder diffraction patterns"},                             //  1
    {"NATS",   830, "atoms of all kinds in the asymmetric units"},              //  2
    {"MPAR",  1800, "non-atomic parameter slots per phase"},                    //  3
    {"IEXCL",   30, "excluded regions"},                                        //  4
    {"IBACP",  277, "background points for interpolation"},                     //  5
    {"NPHT",    16, "phases"},                                                  //  6
    {"NMAGM",    8, "rotation-matrix sets of a magnetic structure"},            //  7
    {"NBASIS",  12, "basis functions of one atom"},                             //  8
    {"NIREPS",   9, "irreducible representations combined"},                    //  9
    {"N_EQ",   384, "user-supplied symmetry operators or propagation vectors"}, // 10
    {"NGL",    300, "global parameters per pattern"},                           // 11
    {"N_LINC",  30, "global linear restraints"},                                // 12
    {"NAT_P",   64, "atomic parameters per atom"},                              // 13
    {"NCONST", 500, "slack constraints per phase"},                             // 14
    {"N_SPE",   16, "chemical species"},                                        // 15
    {"N_FORM",  60, "values of one tabulated scattering factor"},               // 16
    {"NPR",    150, "points defining a numerical profile"},                     // 17
    {"INPR",    25, "numerical peak shapes"},                                   // 18
    {"NPRC",   150, "terms of the intensity-correction table"},                 // 19
    {"NSOL",    10, "solutions kept by a Monte Carlo search"},                  // 20
}};
// clang-format on

// Where the dimension file is looked for when the working directory has none:
// the folder named by KESTRAND (kstr), or the windowed programs' suite folder
// (KESTRAND, else HOME/.kss), which a windowed program's main chooses.
enum class Dimension_Folder { Kestrand, Suite_Folder };
inline Dimension_Folder Dimension_File_Folder = Dimension_Folder::Kestrand;

// Sets MaxPOINT, MaxREFLX, MaxPARAM and MaxOVERL from the dimension file of the
// working directory, else of Dimension_File_Folder, else the defaults.
// Warnings go through Write_Message; unit 99 is used and closed.
void Read_Dimension_File();

} // namespace lkrn_run_dimensions
