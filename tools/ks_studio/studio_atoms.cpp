// Scene atoms: their symmetry images in the cell, the element defaults, and the atom list.
#include "tools/ks_studio/studio_scene.h"

#include <algorithm>
#include <cmath>

#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_studio_scene {

using lkrn_studio_draw::Draw;
namespace cs = lkrn_crystallographic_symmetry;

namespace {

// Each symbol is a view of a string literal in the table below, so a row owns no memory and the
// table can be constexpr. The three colour parts run from 0 to 1; alpha is added by
// Element_Colour.
struct Element_Row {
    std::string_view symbol;
    float red, green, blue, radius;
};

// Default colours (alpha 1) and sphere radii of the elements H to Rn, in order of atomic
// number. Ne and Ar carry the default grey as their own colour.
constexpr std::array<Element_Row, 86> Element_Table = {{
    {"H", 0.8f, 0.8f, 0.8f, 0.37f},     // 1
    {"He", 0.8f, 0.8f, 0.8f, 0.32f},    // 2
    {"Li", 0.8f, 0.2f, 0.45f, 0.9f},    // 3
    {"Be", 0.1f, 0.5f, 0.65f, 0.5f},    // 4
    {"B", 0.4f, 0.9f, 0.25f, 0.32f},    // 5
    {"C", 0.6f, 0.6f, 0.6f, 0.77f},     // 6
    {"N", 0.2f, 0.7f, 0.2f, 0.75f},     // 7
    {"O", 0.8f, 0.1f, 0.1f, 1.26f},     // 8
    {"F", 0.23f, 0.23f, 0.89f, 1.18f},  // 9
    {"Ne", 0.5f, 0.5f, 0.5f, 0.38f},    // 10
    {"Na", 0.7f, 0.7f, 0.15f, 1.21f},   // 11
    {"Mg", 0.7f, 0.0f, 0.74f, 0.86f},   // 12
    {"Al", 0.0f, 0.4f, 0.94f, 0.6f},    // 13
    {"Si", 0.5f, 0.5f, 0.24f, 1.11f},   // 14
    {"P", 0.0f, 0.56f, 0.14f, 1.06f},   // 15
    {"S", 0.9f, 0.9f, 0.05f, 1.84f},    // 16
    {"Cl", 0.05f, 0.9f, 0.1f, 1.67f},   // 17
    {"Ar", 0.5f, 0.5f, 0.5f, 0.71f},    // 18
    {"K", 0.1f, 0.7f, 0.23f, 1.52f},    // 19
    {"Ca", 0.75f, 0.1f, 0.74f, 1.2f},   // 20
    {"Sc", 0.78f, 0.98f, 0.24f, 0.95f}, // 21
    {"Ti", 0.28f, 0.38f, 0.48f, 0.74f}, // 22
    {"V", 0.68f, 0.22f, 0.11f, 0.81f},  // 23
    {"Cr", 0.18f, 0.45f, 0.87f, 0.75f}, // 24
    {"Mn", 0.68f, 0.07f, 0.68f, 0.81f}, // 25
    {"Fe", 0.62f, 0.31f, 0.01f, 0.75f}, // 26
    {"Co", 0.78f, 0.18f, 0.28f, 0.78f}, // 27
    {"Ni", 0.28f, 0.68f, 0.81f, 0.7f},  // 28
    {"Cu", 0.05f, 0.05f, 0.59f, 0.7f},  // 29
    {"Zn", 0.85f, 0.15f, 0.59f, 0.88f}, // 30
    {"Ga", 0.05f, 0.15f, 0.49f, 0.69f}, // 31
    {"Ge", 0.45f, 0.45f, 0.49f, 1.22f}, // 32
    {"As", 0.75f, 0.75f, 0.79f, 1.19f}, // 33
    {"Se", 0.95f, 0.15f, 0.59f, 1.98f}, // 34
    {"Br", 0.45f, 0.75f, 0.19f, 1.95f}, // 35
    {"Kr", 0.95f, 0.65f, 0.89f, 0.88f}, // 36
    {"Rb", 0.55f, 0.05f, 0.59f, 1.7f},  // 37
    {"Sr", 0.75f, 0.65f, 0.29f, 1.35f}, // 38
    {"Y", 0.85f, 0.65f, 0.59f, 1.09f},  // 39
    {"Zr", 0.95f, 0.15f, 0.89f, 0.86f}, // 40
    {"Nb", 0.15f, 0.35f, 0.59f, 0.82f}, // 41
    {"Mo", 0.45f, 0.55f, 0.39f, 0.78f}, // 42
    {"Tc", 0.45f, 0.15f, 0.69f, 0.72f}, // 43
    {"Ru", 0.35f, 0.95f, 0.19f, 0.76f}, // 44
    {"Rh", 0.75f, 0.15f, 0.19f, 0.74f}, // 45
    {"Pd", 0.85f, 0.15f, 0.39f, 0.9f},  // 46
    {"Ag", 0.95f, 0.15f, 0.79f, 1.08f}, // 47
    {"Cd", 0.05f, 0.15f, 0.89f, 1.09f}, // 48
    {"In", 0.05f, 0.65f, 0.79f, 0.94f}, // 49
    {"Sn", 0.05f, 0.85f, 0.49f, 1.41f}, // 50
    {"Sb", 0.25f, 0.85f, 0.79f, 1.38f}, // 51
    {"Te", 0.15f, 0.45f, 0.39f, 2.21f}, // 52
    {"I", 0.75f, 0.85f, 0.19f, 2.06f},  // 53
    {"Xe", 0.05f, 0.45f, 0.59f, 1.08f}, // 54
    {"Cs", 0.15f, 0.35f, 0.59f, 1.85f}, // 55
    {"Ba", 0.65f, 0.65f, 0.59f, 1.52f}, // 56
    {"La", 0.85f, 0.05f, 0.89f, 1.4f},  // 57
    {"Ce", 0.95f, 0.05f, 0.29f, 1.3f},  // 58
    {"Pr", 0.05f, 0.95f, 0.59f, 1.2f},  // 59
    {"Nd", 0.15f, 0.15f, 0.89f, 1.18f}, // 60
    {"Pm", 0.45f, 0.45f, 0.59f, 1.17f}, // 61
    {"Sm", 0.25f, 0.85f, 0.09f, 1.15f}, // 62
    {"Eu", 0.85f, 0.15f, 0.59f, 1.25f}, // 63
    {"Gd", 0.15f, 0.75f, 0.19f, 1.13f}, // 64
    {"Tb", 0.55f, 0.55f, 0.59f, 1.12f}, // 65
    {"Dy", 0.85f, 0.85f, 0.06f, 1.1f},  // 66
    {"Ho", 0.35f, 0.45f, 0.59f, 1.1f},  // 67
    {"Er", 0.45f, 0.75f, 0.59f, 1.08f}, // 68
    {"Tm", 0.75f, 0.15f, 0.09f, 1.07f}, // 69
    {"Yb", 0.12f, 0.65f, 0.49f, 1.15f}, // 70
    {"Lu", 0.85f, 0.85f, 0.59f, 1.05f}, // 71
    {"Hf", 0.95f, 0.35f, 0.69f, 0.85f}, // 72
    {"Ta", 0.55f, 0.15f, 0.59f, 0.83f}, // 73
    {"W", 0.75f, 0.95f, 0.79f, 0.76f},  // 74
    {"Re", 0.55f, 0.45f, 0.59f, 0.72f}, // 75
    {"Os", 0.85f, 0.95f, 0.59f, 0.7f},  // 76
    {"Ir", 0.05f, 0.05f, 0.59f, 0.76f}, // 77
    {"Pt", 0.55f, 0.05f, 0.59f, 0.82f}, // 78
    {"Au", 0.55f, 0.45f, 0.59f, 1.16f}, // 79
    {"Hg", 0.45f, 0.45f, 0.59f, 1.16f}, // 80
    {"Tl", 0.15f, 0.05f, 0.59f, 1.48f}, // 81
    {"Pb", 0.05f, 0.75f, 0.59f, 1.33f}, // 82
    {"Bi", 0.85f, 0.65f, 0.59f, 1.46f}, // 83
    {"Po", 0.35f, 0.35f, 0.59f, 1.08f}, // 84
    {"At", 0.15f, 0.65f, 0.89f, 0.76f}, // 85
    {"Rn", 0.35f, 0.35f, 0.59f, 1.2f},  // 86
}};
static_assert(Element_Table.size() == 86);

// Used for a symbol with no row in the table, such as "D " for deuterium.
constexpr Colour Default_Colour{0.5f, 0.5f, 0.5f, 1.0f};

// A two-letter element matches as "Fe" and "FE", a one-letter one only as "C ".
const Element_Row *find_element(std::string_view symbol) {
    // Fit_Text brings the symbol to two characters, so s[0] and s[1] can be read even when the
    // caller passes one letter or an empty text. An empty symbol becomes two blanks and matches no
    // row.
    const std::string s = Fit_Text(symbol, 2);
    for (const Element_Row &row : Element_Table) {
        // The blank is required because C stands before Cl in the table: without this test "Cl"
        // would stop at the carbon row and never reach its own.
        if (row.symbol.size() == 1) {
            if (s[0] == row.symbol[0] && s[1] == ' ')
                return &row;
        } else if (s[0] == row.symbol[0] &&
                   (s[1] == row.symbol[1] || s[1] == row.symbol[1] - 'a' + 'A')) {
            // The capital form of the second letter is computed from the row: for Fe, 'e' - 'a' +
            // 'A' gives 'E', so "FE" matches. The first letter has no such alternative, so "fe"
            // finds nothing.
            return &row;
        }
    }
    // Callers must test for null; Element_Colour and Element_Radius turn it into their defaults.
    return nullptr;
}

// A limit on the sum of the differences along the three axes, in fractions of the cell edges. It
// is not a length, so the same value covers a longer real distance in a larger cell.
constexpr float Same_Site = 0.003f;

// The distinct images of the position in the unit cell, the position first.
void generate_positions(Scene_Atom &atom, const Space_Group_Type &group) {
    // The list is built anew on each call, so the function can be run again on an atom whose
    // position or group has changed.
    atom.positions.clear();
    // A molecule has no cell to repeat in: the position is kept as given, neither reduced nor
    // raised, and the group is not used.
    if (Studio.Molecule_Mode) {
        atom.positions.push_back(atom.position);
        atom.count = 1;
        return;
    }
    // This unraised copy stays unchanged through the function, because the symmetry operators
    // below are applied to it.
    const Vec3 reduced = lkrn_math_general::modulo_lat(atom.position);
    Vec3 first = reduced;
    if (first[0] + first[1] + first[2] < 0.0001f)
        first = {0.0001f, 0.0001f, 0.0001f};
    // The lower bound of 1 keeps a negative multiplicity from turning into a huge unsigned size.
    // It is only a reservation; the number of entries is settled by the duplicate test.
    atom.positions.reserve(static_cast<std::size_t>(std::max(group.Multiplicity, 1)));
    atom.positions.push_back(first);
    // The first entry keeps a 0 on an axis (unless all three are), its images are raised:
    // compared raised, an atom on a cell edge, (0.5, 0, 0), finds its image (0.5, 0.0001,
    // 0.0001) the same site.
    Vec3 first_raised = first;
    for (auto &x : first_raised)
        if (x < 0.0001f)
            x = 0.0001f;
    // The smaller of the two numbers bounds the loop, so an operator is not read past the end of
    // SymOp when the multiplicity is larger than the list. With a multiplicity of 0 or 1 the loop
    // does not run and the atom has one position.
    const int multip = std::min<int>(group.Multiplicity, static_cast<int>(group.SymOp.size()));
    // Operator 0 is skipped because the position itself already stands as the first entry.
    for (int k = 1; k < multip; ++k) {
        // From the reduced position, not the raised one: an image of a raised origin under
        // -x would land at 0.9999 and count as a second site.
        Vec3 img = lkrn_math_general::modulo_lat(cs::applyso(group.SymOp[k], reduced));
        for (auto &x : img)
            if (x < 0.0001f)
                x = 0.0001f;
        // One site: images apart by less than the rounding of coordinates written with three
        // decimals (0.333 for 1/3 puts the images of a hexagonal 2c site up to 0.002 apart),
        // measured across the cell's faces (0.9999 and 0.0001 are neighbours).
        bool duplicate = false;
        // An image is compared with each site kept so far, not just with the first, since two
        // operators can lead to the same site away from the starting position.
        for (std::size_t j = 0; j < atom.positions.size(); ++j) {
            const Vec3 &p = j == 0 ? first_raised : atom.positions[j];
            float apart = 0;
            for (int a = 0; a < 3; ++a) {
                const float d = std::abs(img[a] - p[a]);
                // The shorter way round the cell is taken on each axis: 0.9999 and 0.0001 differ
                // by 0.9998 directly, but by 0.0002 across the face. The three results are added,
                // so 0.001 in x and 0.001 in y give 0.002, still under Same_Site.
                apart += std::min(d, std::abs(1.0f - d));
            }
            if (apart < Same_Site) {
                duplicate = true;
                break;
            }
        }
        if (!duplicate)
            atom.positions.push_back(img);
    }
    // count repeats the length of positions and must be set again whenever that list is rebuilt.
    atom.count = static_cast<int>(atom.positions.size());
}

// Atoms are numbered from 1, and a number outside the list gives null. The pointer leads into
// Studio.Atoms, so it must not be kept across an insertion or a deletion there.
Scene_Atom *atom_at(int n) {
    if (n < 1 || n > static_cast<int>(Studio.Atoms.size()))
        return nullptr;
    return &Studio.Atoms[static_cast<std::size_t>(n - 1)];
}

// The drawing code is reached through a hook; while none is set the atom's data still change, but
// nothing is compiled.
void compile_atom(Scene_Atom &atom) {
    if (Studio.Hooks.compile_scene_atom)
        Studio.Hooks.compile_scene_atom(atom);
}

// Called after a change of the nodisplay flags or a new atom, so that the master list can follow
// the atoms. Without a hook it does nothing.
void compile_master() {
    if (Studio.Hooks.compile_atom_master_list)
        Studio.Hooks.compile_atom_master_list();
}

} // namespace

Colour Element_Colour(std::string_view symbol) {
    const Element_Row *row = find_element(symbol);
    return row ? Colour{row->red, row->green, row->blue, 1.0f} : Default_Colour;
}

// The fallback radius is 1, so an unknown element still has a size.
float Element_Radius(std::string_view symbol) {
    const Element_Row *row = find_element(symbol);
    return row ? row->radius : 1.0f;
}

// Fills the descriptive fields and the symmetry images. It leaves nodisplay, display_list and
// colour_from_table alone, so a caller making a new atom must set these itself, as Add_Scene_Atom
// does.
void Set_Scene_Atom(const std::string &label, const std::string &symbol, const Vec3 &position,
                    float size_factor, float radius, const Colour &colour,
                    const Space_Group_Type &group, Scene_Atom &atom) {
    atom.label = Fit_Text(label, 10);
    atom.symbol = Fit_Text(symbol, 2);
    atom.radius = radius;
    atom.size_factor = size_factor;
    atom.colour = colour;
    // Must come before the images are generated, since generate_positions starts from
    // atom.position.
    atom.position = Studio.Molecule_Mode ? position : lkrn_math_general::modulo_lat(position);
    generate_positions(atom, group);
}

// Gives code outside the unnamed namespace a way to renew the images after a change of position or
// group. The stored position is read but not altered.
void Set_Atom_Positions(Scene_Atom &atom, const Space_Group_Type &group) {
    generate_positions(atom, group);
}

// Returns the length, the azimuth from x in the xy plane and the elevation above that plane,
// angles in degrees. For (1, 1, 0) this is 1.414, 45 and 0; for (0, 0, 2) it is 2, 0 and 90. The
// zero vector gives 0, 0 and 90, because its polar angle is set to 0.
Vec3 Direction_Angles(const Vec3 &v) {
    const float r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const float azimuth = (v[0] == 0 && v[1] == 0) ? 0.0f : std::atan2(v[1], v[0]) * 57.29578f;
    // Rounding can push the quotient slightly past 1, where acos would return NaN; the clamp
    // prevents that. The test for r == 0 avoids the division by zero.
    const float polar = r == 0 ? 0.0f : std::acos(std::clamp(v[2] / r, -1.0f, 1.0f)) * 57.29578f;
    return {r, azimuth, 90.0f - polar};
}

void Add_Scene_Atom(const std::string &label, const std::string &symbol, const Vec3 &position,
                    float size_factor, float radius, bool nodisplay,
                    const std::optional<Colour> &colour) {
    // The sphere's list is made once, with the first atom, and before any atom is compiled.
    // Clear_Scene_Atoms leaves it in place, so a later first atom uses it again.
    if (Studio.Atoms.empty() && !Studio.Sphere_List) {
        Studio.Sphere_List = Draw().gen_lists(1);
        if (Studio.Hooks.build_sphere_list)
            Studio.Hooks.build_sphere_list();
    }
    // The group is dereferenced below, so one has to be present before the atom is filled in.
    if (!Studio.Scene_Space_Group)
        Reset_Scene_Space_Group();
    Scene_Atom atom;
    const Colour c = colour ? *colour : Element_Colour(symbol);
    // Records that no colour was given, so the choice of the element's colour can be told apart
    // from an own colour that happens to be equal.
    atom.colour_from_table = !colour;
    Set_Scene_Atom(label, symbol, position, size_factor, radius, c, *Studio.Scene_Space_Group,
                   atom);
    atom.nodisplay = nodisplay;
    // Each atom has a list number of its own, which must be given back when the atom is removed.
    atom.display_list = Draw().gen_lists(1);
    Studio.Atoms.push_back(std::move(atom));
    // The local atom has been moved from, so the stored one is compiled. Its own list is filled
    // before the master list is compiled.
    compile_atom(Studio.Atoms.back());
    compile_master();
}

// The later atoms move down by one: after deleting atom 2 of four, the former atoms 3 and 4 are 2
// and 3. A number outside the list is ignored.
void Delete_Scene_Atom(int n) {
    Scene_Atom *atom = atom_at(n);
    if (!atom)
        return;
    // The list is released first, while the record that holds its number still exists.
    Draw().delete_lists(atom->display_list, 1);
    Studio.Atoms.erase(Studio.Atoms.begin() + (n - 1));
}

// Returns copies, so changing the result does not touch the scene. For a number outside the list
// the label and symbol are question marks and the colour is all zero, alpha included.
Scene_Atom_Fields Get_Scene_Atom(int n) {
    Scene_Atom_Fields f;
    const Scene_Atom *atom = atom_at(n);
    if (!atom) {
        f.label = Fit_Text("???", 10);
        f.symbol = "??";
        f.colour = {0, 0, 0, 0};
        return f;
    }
    f.label = atom->label;
    f.symbol = atom->symbol;
    f.position = atom->position;
    f.size_factor = atom->size_factor;
    f.radius = atom->radius;
    f.nodisplay = atom->nodisplay;
    f.colour = atom->colour;
    f.count = atom->count;
    f.colour_from_table = atom->colour_from_table;
    return f;
}

// Only the fields present in the changes are applied; the others keep their values. A number
// outside the list is ignored.
void Modify_Scene_Atom(int n, const Scene_Atom_Changes &ch) {
    Scene_Atom *atom = atom_at(n);
    if (!atom)
        return;
    if (ch.label)
        atom->label = Fit_Text(*ch.label, 10);
    if (ch.symbol)
        atom->symbol = Fit_Text(*ch.symbol, 2);
    if (ch.size_factor)
        atom->size_factor = *ch.size_factor;
    // The flag is the master list's concern, so that list is compiled here, whether or not the
    // atom's own list is compiled further down.
    if (ch.nodisplay) {
        atom->nodisplay = *ch.nodisplay;
        compile_master();
    }
    if (!ch.position && !ch.radius && !ch.colour && !ch.from_table)
        return;
    if (ch.radius)
        atom->radius = *ch.radius;
    if (ch.position) {
        atom->position = *ch.position;
        if (!Studio.Scene_Space_Group)
            Reset_Scene_Space_Group();
        // The images depend on the position, so they are generated again before the atom is
        // compiled.
        Set_Atom_Positions(*atom, *Studio.Scene_Space_Group);
    }
    if (ch.colour) {
        atom->colour = *ch.colour;
        atom->colour_from_table = false;
    }
    // Comes after the symbol and the explicit colour have been stored. A new symbol in the same
    // call therefore gives the new element's colour, and the table wins when a colour is given
    // too.
    if (ch.from_table) {
        atom->colour = Element_Colour(atom->symbol);
        atom->colour_from_table = true;
    }
    compile_atom(*atom);
}

// The flags are all set before the master list is compiled, so it is compiled once instead of once
// an atom.
void Set_Atoms_Nodisplay(bool flag) {
    if (Studio.Atoms.empty())
        return;
    for (Scene_Atom &a : Studio.Atoms)
        a.nodisplay = flag;
    compile_master();
}

// Stored symbols are two characters wide, hence the blanks in the comparison: "H " does not match
// "He" or "Hg". Deuterium counts as hydrogen; the flags of other atoms are kept.
void Set_H_Atoms_Nodisplay(bool flag) {
    if (Studio.Atoms.empty())
        return;
    for (Scene_Atom &a : Studio.Atoms)
        if (a.symbol == "H " || a.symbol == "D ")
            a.nodisplay = flag;
    compile_master();
}

// Labels need not be unique, so every match is returned, in list order. The name is brought to the
// stored width of 10 first; "C1" then equals a stored "C1" padded with blanks. The results are
// copies, with their symmetry images.
std::vector<Scene_Atom> Find_Atoms_By_Label(const std::string &name, bool &found) {
    std::vector<Scene_Atom> out;
    const std::string key = Fit_Text(name, 10);
    for (const Scene_Atom &a : Studio.Atoms)
        if (a.label == key)
            out.push_back(a);
    found = !out.empty();
    return out;
}

// Works like the search by label, with the width of a symbol. Letter case counts here, unlike in
// find_element.
std::vector<Scene_Atom> Find_Atoms_By_Symbol(const std::string &name, bool &found) {
    std::vector<Scene_Atom> out;
    const std::string key = Fit_Text(name, 2);
    for (const Scene_Atom &a : Studio.Atoms)
        if (a.symbol == key)
            out.push_back(a);
    found = !out.empty();
    return out;
}

// The items follow the order of the atoms, so item i, counted from 0, is atom i + 1. The last item
// stands for a new atom and is included in count. The width of 13 holds a symbol of 2, a blank and
// a label of 10.
std::vector<std::string> Atom_Names(int &count) {
    std::vector<std::string> items;
    items.reserve(Studio.Atoms.size() + 1);
    for (const Scene_Atom &a : Studio.Atoms)
        items.push_back(Fit_Text(std::string(lkrn_text::trim(a.symbol)) + " " +
                                     std::string(lkrn_text::trim(a.label)),
                                 13));
    items.push_back(Fit_Text("-New atom-", 13));
    count = static_cast<int>(items.size());
    return items;
}

// The list numbers are read from the atoms, so the lists are released before the vector is
// cleared.
void Clear_Scene_Atoms() {
    for (const Scene_Atom &a : Studio.Atoms)
        Draw().delete_lists(a.display_list, 1);
    Studio.Atoms.clear();
}

// The zero vector has no direction and comes back as zero, which avoids a division by zero.
Vec3 Unit_Vector(const Vec3 &v) {
    const float n = Vector_Length(v);
    if (n == 0)
        return {0, 0, 0};
    return {v[0] / n, v[1] / n, v[2] / n};
}

float Vector_Length(const Vec3 &v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

float Scalar_Product(const Vec3 &a, const Vec3 &b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace lkrn_studio_scene
