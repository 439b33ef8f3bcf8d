// siftora: reduction of single-crystal integrated intensities. Reads a list of measured
// reflections in one of ten layouts, re-indexes it when asked, orders it by two-theta,
// averages the groups of equivalents (space group, propagation vector, twin laws) and writes
// the integrated-intensity file x.int for the refinement program, the listing x.out and the
// rejected reflections x.rej. Runs from a control file x.red or by a dialogue on the console.
//
// The run state is one Siftora_Run record; each step is a routine on it. A step that must end
// the run writes its message and throws lkrn_runtime::Program_Stop.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "library/crystal/crystal_metrics.h"
#include "library/foundation/vec3.h"
#include "library/magnetic_symmetry/magnetic_symmetry.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tools/siftora/twin_laws.h"

namespace lkrn_siftora {

using lkrn_crystal_metrics::Cell_Type;
using lkrn_crystallographic_symmetry::Space_Group_Type;
using lkrn_magnetic_symmetry::Kvector_Group_Type;
using lkrn_twin_laws::Twin_Law_Type;
using lkrn_vec3::Mat3;
using lkrn_vec3::Vec3;
using lkrn_vec3::Vec3i;

// Units of the run's files.
inline constexpr int Unit_Reflections = 1;
inline constexpr int Unit_Listing = 2;
inline constexpr int Unit_Int = 3;
inline constexpr int Unit_Reject = 4;
inline constexpr int Unit_Control = 10;
inline constexpr int Console = 6;
inline constexpr int Keyboard = 5;

struct Reduction_Settings {
    std::string Title;
    bool Control_Mode = false;
    std::string Control_File;
    std::string Input_File;
    std::string Output_Code;
    bool K_Given = false;
    Vec3 K{};
    bool Trans_Given = false;
    Mat3 Trans{};
    bool Scale_Given = false;
    float Scale = 1.0f;
    bool Stati = false;
    std::string Spg_Symbol;
    long Spg_Line = 0; // the control-file lines of SPGR and HKL_T, 0 when not given there
    long Data_Kind_Line = 0;
    bool Epsil_Given = false;
    float Epsil = 0.01f;
    bool Friedel = true;
    bool Cell_Given = false;
    Cell_Type Cell;
    bool Wave_Given = false;
    float Lambda = 0.0f;
    int Data_Kind = 1;
    float Warn = 0.25f;
    bool Powder = false;
    bool Twin_Given = false;
    Twin_Law_Type Twin;
    bool Domain = false;
};

// One measured reflection; the record moves as a whole when the table is ordered.
struct Observation {
    int Numor = 0;
    Vec3 H{};
    float Inten = 0.0f;
    float Sigma = 0.0f;
    float Key = 0.0f;             // two-theta, or sin(theta)/lambda for kind 7
    std::array<float, 3> Angle{}; // angles 2-4 as read
    int Arm = 0;                  // kind 7 with k
    int Code = 0;                 // kind 7
    std::array<float, 4> Laue{};  // kind 7: lambda, two-theta, absorption, mean path
};

struct Independent_Reflection {
    int Ini = 0; // 0-based observations
    int Fin = 0;
    int NEqv = 0;
    int Arm = 0;
    Vec3i Hint{};
    float Inten = 0.0f;
    float Sigma = 0.0f;
    int Dubious = 0;
};

struct Siftora_Run {
    Reduction_Settings S;
    std::vector<Observation> Obs;
    bool Real_Indices = false;
    std::string Line_Buffer;   // the last line read, for the TOO LOW report
    std::string Kind7_Format;  // the data format of a kind-7 file
    std::vector<Vec3> Kind7_K; // the propagation vectors of its header
    Space_Group_Type SpG;
    Space_Group_Type Domain_SpG;
    Kvector_Group_Type Gk;
    std::vector<int> Mark;
    std::vector<Independent_Reflection> Ind;
    int N_Absent = 0;
    int N_With_Equivalents = 0;
    double Sum_Sigma = 0.0;
    double Sum_Average = 0.0;
    double R_Internal = 0.0;
    double R_Weighted = 0.0;
    int N_Domain_Rejected = 0;
    double Domain_Rejected_Average = 0.0;
};

// The whole program: args are the command-line arguments after the program name.
void siftora_main(const std::vector<std::string> &args);

// Steps of the run, in their order.
void Read_Control_File(Siftora_Run &R);
void Read_Dialogue(Siftora_Run &R);
void Ask_Space_Group(Siftora_Run &R);
void Ask_Friedel(Siftora_Run &R);
void Read_Reflections(Siftora_Run &R);
void Order_Reflections(Siftora_Run &R);
void Write_Kind_Description(const Siftora_Run &R);
void Average_Equivalents(Siftora_Run &R);
void Write_Int_File(Siftora_Run &R);

// The file a stop names on the console after its messages, the line at fault (0 for none)
// and the reason (blank: the first message without its arrow).
struct Stop_Place {
    std::string file;
    long line = 0;
    std::string reason;
};

// Writes the message lines to the console and the line that names the file and the place's
// reason, the file named once (a message that names it gives way to that line, or stands alone
// where the place has no reason), and ends the run with status 1.
[[noreturn]] void stop(const std::vector<std::string> &lines, const Stop_Place &at = {});

} // namespace lkrn_siftora
