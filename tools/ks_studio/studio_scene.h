// The structure viewer's scene: cell, display box, scene space group, the atom, bond-set
// and magnetic-atom lists, the magnetic symmetry and the view state, with the geometry,
// symmetry images, bond search and moments computed from them. One scene per program:
// the state is the module's, as the drawing and the dialogs share it.
#pragma once

#include <array>
#include <complex>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/foundation/vec3.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tools/ks_studio/studio_draw.h"

namespace lkrn_studio_scene {

using lkrn_crystallographic_symmetry::Space_Group_Type;
using lkrn_studio_draw::Colour;
using lkrn_vec3::Mat3;
using lkrn_vec3::Vec3;
using Quaternion = std::array<float, 4>; // (w, x, y, z)
using Complex3 = std::array<std::complex<float>, 3>;

// ------------------------------------------------------------------ records

struct Scene_Cell_Type {
    Vec3 cell{};   // a, b, c
    Vec3 angles{}; // alpha, beta, gamma
    float volume = 0;
    Mat3 M{}; // fractional to Cartesian, column j = axis j
    Mat3 N{}; // the same with unit axes
    Colour colour{0.5f, 0.5f, 0.5f, 1.0f};
    float line_width = 1.45f;
    bool nodisplay = false;
    bool multiple = false;
    unsigned display_list = 0;
};

struct Scene_Axes_Type {
    Vec3 origin{-0.3f, -0.3f, -0.3f};
    float length = 2.0f;
    bool hide = false;
    unsigned display_list = 0;
};

struct Scene_Box_Type {
    float xmin = -0.15f, xmax = 1.15f, ymin = -0.15f, ymax = 1.15f, zmin = -0.15f, zmax = 1.15f;
};

// Labels are kept as 10 characters and symbols as 2, blank-padded: "C " is carbon and "H "
// hydrogen only in that form.
struct Scene_Atom {
    std::string label;
    std::string symbol;
    float radius = 1.0f;
    float size_factor = 0.5f;
    Colour colour{};
    Vec3 position{};
    int count = 0;
    bool colour_from_table = false;
    std::vector<Vec3> positions;
    bool nodisplay = false;
    unsigned display_list = 0;
};

struct Bond_Group {
    Colour colour1{};
    Colour colour2{};
    std::vector<std::array<float, 6>> pairs; // x1 y1 z1 x2 y2 z2, fractional
};

struct Scene_Bond_Set {
    std::string name1, name2; // 10 characters each
    float dmin = 0, dmax = 0;
    bool is_conn = false;
    bool own_colour = false;
    float radius = 1.0f;
    std::vector<Bond_Group> groups;
    bool nodisplay = false;
    unsigned display_list = 0;
};

struct Skp_Entry {
    int ik = 0;
    int nsk = 0;
    Complex3 coefficient{};
    float phase = 0; // units of 2 pi
    std::vector<Complex3> site_coefficients;
    Colour colour{};
};

struct Scene_Magnetic_Atom {
    std::string label;  // 10 characters
    std::string symbol; // 2 characters
    Vec3 position{};
    std::vector<Vec3> sites;
    std::vector<Skp_Entry> components;
    bool nodisplay = false;
    bool sum_components = false;
    bool envelope = false;
    Colour envelope_colour{};
    bool edge = false;
    Colour edge_colour{};
    float edge_width = 1.0f;
    float scale = 1.0f;
    unsigned display_list = 0;
    int list_count = 1; // consecutive names from display_list
};

struct Magnetic_Symmetry_Type {
    std::optional<char> Magnetic_Lattice;
    std::optional<std::vector<Vec3>> Magnetic_KVectors;
    std::optional<std::vector<std::string>> Magnetic_Symm_Texts;
    // [operator][magnetic-part set]
    std::optional<std::vector<std::vector<std::string>>> Magnetic_Msym_Texts;
};

// Compilation of atoms, moments and polyhedra and the shared primitive lists belong to the
// window; it installs them here. They are optional drawing: without a GL view (a console
// run, a test of the scene) there is nothing to compile into, so an unset hook does nothing.
struct Scene_Hooks {
    std::function<void(Scene_Atom &)> compile_scene_atom;
    std::function<void()> compile_atom_master_list;
    std::function<void(Scene_Magnetic_Atom &)> compile_magnetic_atom;
    std::function<void()> compile_moment_master_list;
    std::function<void()> build_sphere_list;
    std::function<void()> build_cylinder_list;
    std::function<void()> build_arrow_list;
    std::function<void()> build_axis_arrow_list;
    // POLY line: central label, hidden, colour (when the line has one), edge, edge colour,
    // edge width.
    std::function<void(const std::string &, bool, const std::optional<Colour> &, bool,
                       const Colour &, float)>
        add_scene_polyhedron;
    std::function<void()> clear_polyhedra;
    std::function<void(int unit)> write_scene_polyhedra;
};

struct Studio_State {
    std::optional<Scene_Cell_Type> Scene_Cell;
    std::optional<Scene_Axes_Type> Scene_Axes;
    std::optional<Scene_Box_Type> Scene_Box;
    Vec3 Scene_Centre{};
    double Scene_Size = 0;
    std::optional<Space_Group_Type> Scene_Space_Group;
    // The texts the scene group was built from (generators or the full operator list),
    // written back as GENR lines for a group without a symbol.
    std::vector<std::string> Scene_Generators;
    bool Box_Changed = false;
    bool Cell_Changed = false;
    bool Symmetry_Changed = false;

    std::vector<Scene_Atom> Atoms;
    std::vector<Scene_Bond_Set> Bond_Sets;
    std::optional<unsigned> All_Bonds_List;
    std::vector<Scene_Magnetic_Atom> Magnetic_Atoms;
    Magnetic_Symmetry_Type Magnetic;

    Quaternion View_Quaternion{1, 0, 0, 0};
    Colour Background_Colour{0.9f, 0.9f, 0.9f, 1.0f};
    float Arrow_Offset = -0.5f;
    float Max_Conn_Distance = 1.9f;
    bool Molecule_Mode = false;
    std::array<float, 6> Atom_Extent{2, -2, 2, -2, 2, -2}; // min, max per axis

    Colour Colour_Register{0, 0, 0, 1};
    // The names of the shared primitive lists (sphere, bond cylinder, moment arrow, axis
    // arrow), given out once, when the first object that needs one is made; the window's
    // build hooks fill them.
    std::optional<unsigned> Sphere_List, Cylinder_List, Arrow_List, Axis_Arrow_List;

    // The file held by the viewer's editor window; saving onto it is refused.
    std::string Edited_File;
    bool Save_Error = false;
    std::string Save_Message;

    Scene_Hooks Hooks;
};

inline Studio_State Studio;

// ------------------------------------------------- cell, box and axes geometry

void Set_Scene_Box(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax);
void Reset_Scene_Box();
void Set_Scene_Cell(const Vec3 &lengths, const Vec3 &angles);
void Set_Scene_Space_Group(std::string_view symbol, const std::vector<std::string> *texts = nullptr,
                           std::optional<int> count = std::nullopt, bool fixed = false);
void Reset_Scene_Space_Group();
Vec3 Frac_To_Cart(const Vec3 &p);
std::vector<Vec3> Frac_To_Cart_Array(const std::vector<Vec3> &points);
bool Inside_Box(const Vec3 &p);
void Draw_Cell();
void Draw_Axes();

// ------------------------------------------------------------ view rotation

Quaternion Quaternion_Product(const Quaternion &a, const Quaternion &b);
Quaternion Quaternion_From_Axis_Angle(float angle, const Vec3 &axis);
void Quaternion_To_Axis_Angle(const Quaternion &q, float &angle, Vec3 &axis);
std::array<float, 16> Quaternion_To_Matrix(const Quaternion &q);

// ------------------------------------------------ atom positions, element table

void Set_Scene_Atom(const std::string &label, const std::string &symbol, const Vec3 &position,
                    float size_factor, float radius, const Colour &colour,
                    const Space_Group_Type &group, Scene_Atom &atom);
void Set_Atom_Positions(Scene_Atom &atom, const Space_Group_Type &group);
// (length, azimuth, elevation), degrees
Vec3 Direction_Angles(const Vec3 &v);

Colour Element_Colour(std::string_view symbol);
float Element_Radius(std::string_view symbol);

// ------------------------------------------------------------- atom list

void Add_Scene_Atom(const std::string &label, const std::string &symbol, const Vec3 &position,
                    float size_factor, float radius, bool nodisplay,
                    const std::optional<Colour> &colour = std::nullopt);
void Delete_Scene_Atom(int n);
struct Scene_Atom_Fields {
    std::string label;
    std::string symbol;
    Vec3 position{};
    float size_factor = 0;
    float radius = 1.0f;
    bool nodisplay = false;
    Colour colour{};
    int count = 0;
    bool colour_from_table = true;
};
Scene_Atom_Fields Get_Scene_Atom(int n);
struct Scene_Atom_Changes {
    std::optional<std::string> label;
    std::optional<std::string> symbol;
    std::optional<Vec3> position;
    std::optional<float> size_factor;
    std::optional<float> radius;
    std::optional<bool> nodisplay;
    std::optional<Colour> colour;
    bool from_table = false;
};
void Modify_Scene_Atom(int n, const Scene_Atom_Changes &changes);
void Set_Atoms_Nodisplay(bool flag);
void Set_H_Atoms_Nodisplay(bool flag);
// Copies; found is false when nothing matched.
std::vector<Scene_Atom> Find_Atoms_By_Label(const std::string &name, bool &found);
std::vector<Scene_Atom> Find_Atoms_By_Symbol(const std::string &name, bool &found);
std::vector<std::string> Atom_Names(int &count);
void Clear_Scene_Atoms();
Vec3 Unit_Vector(const Vec3 &v);
float Vector_Length(const Vec3 &v);
float Scalar_Product(const Vec3 &a, const Vec3 &b);

// --------------------------------------------------------- bonds

std::vector<Bond_Group> Search_Bonds(const std::vector<Scene_Atom> &first,
                                     const std::vector<Scene_Atom> &second, float dmin, float dmax,
                                     bool by_symbol,
                                     const std::optional<Colour> &colour = std::nullopt);
void Add_Bond_Set(const std::string &name1, const std::string &name2, float dmin, float dmax,
                  float radius, bool nodisplay, const std::optional<Colour> &colour = std::nullopt);
void Add_Conn_Set(const std::string &sym1, const std::string &sym2, float dmin, float dmax,
                  float radius, bool nodisplay, const std::optional<Colour> &colour = std::nullopt);
void Build_Bond_Set_List(Scene_Bond_Set &set);
void Draw_Bond_Sets();
void Delete_Bond_Set(int n);
void Set_Bonds_Nodisplay(bool flag);
void Clear_Bond_Sets();
std::vector<std::string> Bond_Set_Names(int &count);
struct Bond_Set_Fields {
    std::string name1 = "???", name2 = "???";
    float dmin = 0, dmax = 2.0f, radius = 1.0f;
    bool is_conn = true, own_colour = true, nodisplay = false;
    Colour colour{1, 1, 1, 1};
};
Bond_Set_Fields Get_Bond_Set(int n);
std::vector<Bond_Group> Collect_Conn_Bonds(const std::string &name, bool &found);
void Write_Bond_Sets(int unit);

// -------------------------------------------- magnetic symmetry and atoms

void Set_Magnetic_Symmetry(std::string_view lattice, const std::vector<Vec3> &kvectors,
                           const std::vector<std::string> &symm_texts,
                           const std::vector<std::vector<std::string>> &msym_texts, int nk,
                           int nsym, int nmsym);
void Clear_Magnetic_Symmetry();
void Add_Kvector(const Vec3 &k);
void Delete_Kvector(int n);
void Replace_Kvector(int n, const Vec3 &k);
struct Magnetic_Envelope {
    bool envelope = false;
    std::optional<Colour> envelope_colour;
    std::optional<bool> edge;
    std::optional<Colour> edge_colour;
    std::optional<float> edge_width;
};
void Add_Magnetic_Atom(const std::string &label, const std::string &symbol,
                       const Vec3 &given_position, const std::vector<int> &ik,
                       const std::vector<int> &nsk, const std::vector<Complex3> &coefficients,
                       const std::vector<float> &phases, const std::vector<Colour> &colours,
                       float scale, bool nodisplay, bool sum_components, int nc,
                       const Magnetic_Envelope &envelope = {});
void Set_Moments_Nodisplay(bool flag);
void Clear_Magnetic_Atoms();
// The term of each component at site i (1-based) and translation t, along the cell axes.
std::vector<Vec3> Site_Moment_Terms(const Scene_Magnetic_Atom &m, int i,
                                    const std::array<int, 3> &t);
Vec3 Site_Moment(const Scene_Magnetic_Atom &m, int i, const std::array<int, 3> &t);
// The rotation of a magnetic part (u,v,w or mx,my,mz) and its trailing phase in units of
// 2 pi (0 when absent).
void Read_Magnetic_Part(std::string_view text, lkrn_crystallographic_symmetry::Rot3 &rot,
                        float &phase);

// Fitting texts to the widths the files and lists use.
std::string Fit_Text(std::string_view s, std::size_t width);
// A fitted word as a saved line holds it: a label that fills its width gets a blank after it,
// or the reader would take it and the next word for one.
std::string Saved_Word(std::string_view fitted);

} // namespace lkrn_studio_scene
