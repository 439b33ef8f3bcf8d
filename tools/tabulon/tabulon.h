// Tabulon, the console crystallography calculator: the principal menu and its sub-menus,
// each option reading the console (unit 5) and writing its results (unit 6).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/foundation/vec3.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_tabulon {

// The program's entry: the principal menu until the user leaves it.
void tabulon_main();

// Sub-menus of the principal menu (tabulon_space_groups.cpp, tabulon_reflections.cpp,
// tabulon_atomistics.cpp, tabulon_chemistry.cpp, tabulon_geometry.cpp).
void Space_Groups_Menu();
void Reflections_Menu();
void Atomistics_Menu();
void Chemical_Menu();
void Geometry_Menu();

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

// The structure of the last successful read of the atomistics menu, kept for the run.
struct Current_Structure_Type {
    lkrn_crystal_metrics::Cell_Type cell;
    lkrn_crystallographic_symmetry::Space_Group_Type group;
    lkrn_atoms::Atom_List_Type atoms;
    bool Structure_Read = false;
    float Total_Positive_Charge = 0.0f;
    float Total_Negative_Charge = 0.0f;
};
inline Current_Structure_Type Current_Structure;

// Options of the atomistics menu.
void Position_Multiplicity();
void Read_Current_Structure();
void Show_Current_Structure();
void Ionic_Polarisation();
// Angle in degrees; a zero vector is reported on the console and gives 0.
float Angle_Between_Vectors(const lkrn_vec3::Vec3 &u, const lkrn_vec3::Vec3 &v);

// The option of the chemical-information menu.
void Chemical_Table_Lookup();

// The cell of the geometry menu, kept for the run; taken over once from a structure read
// before any cell was given.
inline lkrn_crystal_metrics::Cell_Type Current_Cell;
inline bool Current_Cell_Given = false;

// Options of the geometry menu.
void Unit_Cell_Menu();
void Zone_Axis_Two_Planes();
void Angle_Direct_Directions();
void Angle_Reciprocal_Directions();
void Angle_Reciprocal_Direct_Directions();
void Direct_To_Reciprocal_Unit_Vector();
void Reciprocal_To_Direct_Unit_Vector();
void Basis_Change_Cell();
void List_Zone_Planes();
void Index_Trapezoid_Edges();
void List_Planes_At_Zone_Axis();
void Euler_Angles_Frame();
// The edges of a face of any number of edges; no menu offers it.
void Index_Polygon_Edges();

// The primitive lattice vectors of one plane: indices, coordinates in the plane's frame
// (x along the first basis vector, z along the normal) and lengths, column m = vector m.
struct Plane_Vector_List_Type {
    int count = 0;
    std::vector<float> modulus;
    std::vector<lkrn_vec3::Vec3i> indices;
    std::vector<lkrn_vec3::Vec3> cartesian;
};

// With space present (any text) the plane is of the direct lattice and length is in
// angstroms; absent, of the reciprocal lattice and length is a minimum d-spacing.
void Get_Plane_Lattice_Vectors(const lkrn_vec3::Vec3i &a1, const lkrn_vec3::Vec3i &a2, float length,
                               const lkrn_crystal_metrics::Cell_Type &cell,
                               Plane_Vector_List_Type &list,
                               std::optional<std::string_view> space = std::nullopt);
lkrn_vec3::Mat3 Get_Plane_Frame_Matrix(const lkrn_vec3::Vec3 &a1, const lkrn_vec3::Vec3 &a2,
                                       const lkrn_crystal_metrics::Cell_Type &cell,
                                       std::optional<std::string_view> space = std::nullopt);
float Angle_From_Norms(const lkrn_vec3::Vec3 &u, float lu, const lkrn_vec3::Vec3 &v, float lv);

} // namespace lkrn_tabulon
