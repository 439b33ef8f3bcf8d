// What the viewer's dialogs show and do, apart from their widgets: the propagation-vector
// list, the symmetry dialog's fields, colours on trackbars, and the dialog actions that
// change the scene.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tools/ks_studio/studio_scene.h"

namespace lkrn_studio_dialogs {

using lkrn_studio_draw::Colour;
using lkrn_vec3::Vec3;

// List 1113: (I2,A,3F7.3) per vector, then "-New k vector-".
std::vector<std::string> Kvector_Items();
// Insert 1120 and Delete 1112 with the selected item (1-based index and its text).
void Kvector_Insert(int index, const std::string &item, const Vec3 &k);
void Kvector_Delete(int index, const std::string &item);

// Combo 1110: its items, and the one the scene's magnetic lattice selects (0-based); none
// without a magnetic part or for a symbol not among the items, so the selection stays.
inline constexpr std::array<const char *, 7> Lattice_Items{"P", "A", "B", "C", "I", "R", "F"};
std::optional<int> Lattice_Item();

// Dialog 102 as it is filled from the scene.
struct Symmetry_Fields {
    std::string symbol;            // 1008
    std::string hm;                // 1061
    std::string hall;              // 1057
    std::string system;            // 1059
    std::vector<std::string> rows; // grid 1012
};
Symmetry_Fields Fill_Symmetry();
// OK of dialog 102: a symbol that is not blank makes the scene's group.
void Apply_Symmetry(const std::string &symbol);

// Insert 1070 and Delete 1071 of the atom dialog, with the selected item of list 1069.
struct Atom_Page {
    std::string label, symbol; // 1080, 1081
    Vec3 position{};           // 1082-1084
    float radius = 1.0f;       // 1103
    bool shown = true;         // 1101
    bool from_table = true;    // 1107
};
void Atom_Insert(int index, const std::string &item, const Atom_Page &page);
void Atom_Delete(int index);

// Insert 1142 and Delete 1140 of the bond dialog, with the selected item of list 1139.
struct Bond_Page {
    bool by_symbol = true;    // 1144, else 1145
    std::string name1, name2; // 1168, 1169
    float dmin = 0, dmax = 2; // 1149, 1150
    float radius = 1.0f;      // 1156
    bool shown = true;        // 1154
};
void Bond_Insert(const std::string &item, const Bond_Page &page);
void Bond_Delete(int index);

// Colours shown on trackbars (component x 100, truncated) and read back (/ 100).
std::array<int, 4> Colour_Trackbars(const Colour &c);
Colour Trackbar_Colour(const std::array<int, 4> &bars);

} // namespace lkrn_studio_dialogs
