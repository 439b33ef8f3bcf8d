// The codewords of refinable values as the editor's grids show them: the status of a
// codeword (fixed, refined, or refined under a number shared with another value) counted over
// the whole model, the number and multiplier of a codeword, and the refined-parameter names,
// with no window. A ticked box leaves 1.0 (refine, no number yet); the writer numbers it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lkrn_vosil {

// "fixed", "refin" or "refco".
std::string Code_Status(float code);
// The codeword a box leaves: unticked 0.0, ticked 1.0 unless code holds a number.
float Ticked_Code(bool ticked, float code);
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

} // namespace lkrn_vosil
