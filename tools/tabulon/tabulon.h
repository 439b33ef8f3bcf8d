// Tabulon, the console crystallography calculator: the principal menu and its sub-menus,
// each option reading the console (unit 5) and writing its results (unit 6).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "library/foundation/vec3.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_tabulon {

// The program's entry: the principal menu until the user leaves it.
void tabulon_main();

// Sub-menus of the principal menu (tabulon_space_groups.cpp, tabulon_reflections.cpp).
void Space_Groups_Menu();
void Reflections_Menu();

// Options of the space-group menu.
void Space_Group_Information();
void List_Symmetry_Operators();
void Space_Group_From_Generators();
void Hall_Symbol_From_Generators();
void Compare_Space_Groups();
void Laue_Class_Point_Group();
void Symmetry_Operator_Symbols();
void Convert_Symmetry_Operators();
void Non_Conventional_Space_Group();
void Space_Group_New_Basis();

// Options of the reflections menu.
void Asymmetric_Unit_Reflections();
void Reflection_To_Asymmetric_Unit();
void Systematic_Absence();
void Equivalent_Reflections();
void Unique_Reflections_File();
void Reflection_Multiplicity();

// Wyckoff positions derived from the operators alone and compared with the group's own
// table (tabulon_wyckoff.cpp); no menu offers them.
void Write_Wyckoff_Positions(const lkrn_crystallographic_symmetry::Space_Group_Type &SpG);
void Parse_Position_Text(std::string_view Text, lkrn_vec3::Vec3 &T, lkrn_vec3::Vec3 &Coef,
                         std::array<int, 3> &Var);
int Mark_Free_Coordinates(std::array<int, 3> &Var, lkrn_vec3::Vec3 &Coef, lkrn_vec3::Vec3 &Ts);
void Wyckoff_Information();
void Wyckoff_Information_File();

} // namespace lkrn_tabulon
