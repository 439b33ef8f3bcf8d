// The anisotropic size and strain broadening as its dialog edits it: the parameter names of
// each Laue class of the quartic strain and of the spherical-harmonic size models, their list
// entries, the dialog's title, and the values of its nine pages, with no window.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace lkrn_vosil {

// The codes of the Laue-class lists' entries (1392 strain, 1393 size), from entry 1.
inline constexpr std::array<int, 15> Strain_Code_Of_Entry = {1, 2, -2, 3,  4,  5,  6, 7,
                                                             8, 9, 10, 11, 12, 13, 14};
inline constexpr std::array<int, 11> Size_Code_Of_Entry = {22, 15, 16, 17, 17, 18,
                                                           19, 19, 20, 21, 21};

// Names of the quartic-form strain parameters of a Strain-Model (none outside the classes)
// and the list 1392 entry of that class (0: none).
const std::vector<std::string> &Strain_Class_Names(int strain_model);
int Strain_Class_Entry(int strain_model);
// The spherical-harmonic size coefficients of a Size-Model 15..22 and its list 1393 entry.
const std::vector<std::string> &Size_Class_Names(int size_model);
int Size_Class_Entry(int size_model);

// The Str of list 1413's entries from entry 1; a Str outside them has no entry (0).
inline constexpr std::array<int, 5> Str_Of_Entry = {0, 1, 2, -1, 3};
int Str_Entry(int str);
// A Size-Model the size list can show (none, platelets, 2 to 9 rules, a harmonic class).
bool Size_Model_Listed(int size_model);

inline constexpr int Max_Size_Rules = 9;

struct Micro_Entry {
    float value = 0, code = 0;
};
// The values of one phase in one pattern the pages show. Several pages show the same slots:
// Str1-3 and the quartic form from slot 18, the additional parameters from 21, the rules'
// sizes, the harmonics and the generalized size from 51.
struct Microstructure {
    int str = 0, strain_model = 0, size_model = 0;
    std::array<Micro_Entry, 3> str_coefficients{}; // 18..20
    Micro_Entry lorentz;                           // 33
    std::array<float, 3> axial{};
    std::array<Micro_Entry, 12> additional{}; // 21..32
    std::array<Micro_Entry, 15> quartic{};    // 18..32
    std::array<float, 3> platelet{};
    std::array<std::array<float, 5>, Max_Size_Rules> rules{};
    std::array<Micro_Entry, Max_Size_Rules> rule_sizes{}; // 51..59
    std::array<Micro_Entry, 9> harmonics{};               // 51..59
    std::array<Micro_Entry, 6> general_size{};            // 51..56
};
Microstructure Load_Microstructure(int phase, int pattern);
// What the models hold is stored, in order, a later write of a slot winning: the Lorentzian
// mixing; with a listed Str, the strain model's page (axial vector at model 7, a quartic
// class's values, 5 additional parameters at model 9 with Str 0, 12 at model 0 with another
// Str) and then Str1-3 where Str 0 or 3, or 1 with no strain model, uses them; with a listed
// Size-Model, its page (platelets vector, its rules and their sizes, a class's harmonics);
// last the generalized size where Str is -1, 2 or 3. A Str or Size-Model the lists cannot show
// keeps its pages as they are.
void Store_Microstructure(int phase, int pattern, const Microstructure &m);

// "Phase  1   Pattern  1": the two 10-character fields of the titles of dialogs 198 and 199.
std::string Phase_Pattern_Fields(int phase, int pattern);
// "Size / Strain Information: Phase  1   Pattern  1".
std::string Microstructure_Title(int phase, int pattern);
} // namespace lkrn_vosil
