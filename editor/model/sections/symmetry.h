// The space group and operators of a phase as the "Symmetry Information" dialog edits them,
// stored with no window.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lkrn_vosil {

inline constexpr int Laue_Entries = 14;
// Time-reversal signs the model holds, the inversion's included.
inline constexpr int Max_Tr_Signs = 25;

// Entry of the 14-entry Laue list for a group's Laue-class symbol.
int Symmetry_Laue_Entry(std::string_view laue_symbol);

// What a symbol generates, as the dialog lists it and Isy 0 stores it: the Laue entry (0 or
// less: none of the list), the centring (2 centric), the multiplicity, the number of reduced
// operators and their symbols.
struct Generated_Symmetry {
    int laue = 0, centring = 1, multiplicity = 0, reduced = 0;
    std::vector<std::string> operators;
};
Generated_Symmetry Generate_Symmetry(std::string_view symbol);

// Whether phase p, of |Jbt| j, carries a time-reversal sign per operator (and the
// inversion's after them): a magnetic phase of |Jbt| 10 or 15.
bool Carries_Time_Reversal(int p, int j);
// The signs as ticked boxes: -1 for each of the first n operators, and the inversion's (the
// sign after them, the last the model holds at most) when the group is not centric.
struct Time_Reversal {
    std::vector<bool> reversed;
    bool inversion = false;
};
Time_Reversal Load_Time_Reversal(int p, int n);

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

// The listed lines of a phase as the dialog's grids show them: each operator, and the matrices
// (Isy -1) or basis functions (Isy -2) after it with the number of their operator; a basis
// function sits at its grid row, the Real ones at 1, 3, 5, ... and the Imag ones at 2, 4, ...
struct Symmetry_Line {
    int op = 0, row = 0;
    std::string text;
    float phase = 0; // of a matrix: after its last comma; 0 when none reads
};
struct Symmetry_Lines {
    std::vector<std::string> operators;
    std::vector<Symmetry_Line> magnetic, displacement, basis;
};
Symmetry_Lines Load_Symmetry_Lines(int p, int isy);

} // namespace lkrn_vosil
