// Refinable values in the editor's grids: a value cell coloured by the status of its codeword
// (fixed, refined, or refined under a number shared with another value) and a "refine" box in
// the next column. A ticked box leaves 1.0 (refine, no number yet); the writer numbers it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Refco_Colour = 255;      // red
inline constexpr int Refin_Colour = 16711680; // blue
inline constexpr int Fixed_Colour = 0;        // black

// "fixed", "refin" or "refco".
std::string Code_Status(float code);
void Put_Code_Cell(int grid, int column, int row, float value, std::string_view status,
                   std::string_view format);
// The box at (column, row) into code: unticked 0.0, ticked 1.0 unless code holds a number.
void Get_Code_Check(int grid, int column, int row, float &code);
// A field-changed event of the open dialog: a toggled box recolours its value cell.
void Code_Check_Changed(const lkrn_winteracter::Win_Message &message, int period,
                        std::string_view format);
float Compose_Code(int n, float m);
void Split_Code(float code, int &n, float &m);
// The other codewords of the model with the parameter number of code; -1 for none.
int Count_Code_Sharers(float code);

// While one lives, the statuses come from one count of the model's parameter numbers made
// when it was built: a dialog fill shows hundreds of values of an unchanging model.
class Code_Count_Scope {
public:
    Code_Count_Scope();
    ~Code_Count_Scope();
    Code_Count_Scope(const Code_Count_Scope &) = delete;
    Code_Count_Scope &operator=(const Code_Count_Scope &) = delete;
};

// Refined-parameter names by kind: "gl" pattern, "xl" atom, "pa" phase, "nv" vector.
struct Refined_Name_List {
    int count = 0;
    std::vector<std::string> names;
};
inline Refined_Name_List Refined_Pattern_Names, Refined_Atom_Names, Refined_Phase_Names,
    Refined_Kvec_Names;
void Build_Refined_Name_List(std::string_view kind);
void Free_Refined_Name_Lists();

// The codeword of the value a printable parameter name designates; nullptr when the name
// does not resolve or lies beyond the model's tables.
float *Named_Code(std::string_view name);

// A value cell of a grid as a number; false when it holds none (the kit's error cleared).
bool Read_Grid_Real(int grid, int column, int row, float &value);
// The value a cell read gives, or held when the cell still shows held in format: a value
// given with more digits than the cell shows keeps them unless it was edited.
float Unedited_Value(float read, float held, std::string_view format);

} // namespace lkrn_vosil
