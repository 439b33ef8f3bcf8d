// Dialog 148 "Symmetry Information": the space-group symbol of a phase, how its operators
// are given (Isy), and the listed operators with their magnetic and displacement matrices,
// basis functions and time-reversal signs. Stored on OK only, all or nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Symmetry_Info_Dialog = 148;
inline constexpr int Sym_Operators_Page = 145, Sym_Matrices_Page = 149, Sym_Irreps_Page = 150;
inline constexpr int Sym_Symbol = 1233, Sym_Source = 1236, Sym_Automatic = 1246, Sym_Tabs = 1216;
// Page 145.
inline constexpr int Sym_Laue = 1235, Sym_Count = 1234, Sym_Centric = 1238, Sym_Grid = 1237,
                     Sym_Inversion_Tr = 1248;
// Page 149.
inline constexpr int Sym_Mag_Count = 1240, Sym_Mag_Grid = 1241, Sym_Dep_Count = 1249,
                     Sym_Dep_Grid = 1242;
// Page 150.
inline constexpr int Sym_Irreps = 1250, Sym_Complex = 1252, Sym_Basis_Grid = 1243,
                     Sym_Bas_Count = 1251, Sym_Kind_Grid = 1244;

// Entry of the 14-entry Laue list for a group's Laue-class symbol.
int Symmetry_Laue_Entry(std::string_view laue_symbol);

// What the dialog holds when OK is pressed. Cells that did not read are empty.
struct Symmetry_Entries {
    std::string symbol;
    int option = 1; // 1 generated (Isy 0), 2 user defined (-1), 3 basis functions (-2)
    int laue = 0;   // entry of the Laue list
    bool centric = false;
    int nsym = 0, magmat = 0, depmat = 0, irreps = 0, n_bas = 0;
    bool complex = false;
    struct Matrix {
        std::string rotation;
        std::optional<float> phase;
    };
    std::vector<std::string> operators;         // the cell of operator i, i = 1..nsym
    std::vector<Matrix> magnetic, displacement; // the rows of grids 1241 and 1242 in order
    std::vector<std::string> basis;             // the rows of grid 1243 in order
    std::vector<int> kinds;                     // choice (1 real, 2 imaginary) of each function
    std::vector<bool> reversed;                 // TR ticked, per operator
    bool inversion_reversed = false;
};

// Stores the entries into phase p, whose |Jbt| chosen in the phases dialog is j. False, and
// nothing stored, when an operator or a matrix is undefined.
bool Store_Symmetry(int p, int j, const Symmetry_Entries &entries);

void Symmetry_Dialog(int p, int jbt);
void Open_Symmetry_Dialog(int p, int jbt);
bool Symmetry_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
