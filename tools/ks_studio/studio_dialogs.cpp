/*
 * Turns the scene into the texts and numbers the dialogs show, and the dialogs' entries into calls
 * on the scene. Each list ends in a "-New ...-" item, and the text of the chosen item, not its
 * index, decides between adding and changing. The functions keep no state of their own: they read
 * Studio and leave changes to the scene's functions. Indices passed to the scene count from 1.
 */
#include "tools/ks_studio/studio_dialogs.h"

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_studio_dialogs {

namespace ss = lkrn_studio_scene;
using ss::Studio;

namespace {

// The items are padded to a fixed width, so the blanks are trimmed before the comparison.
bool is_new_vector(const std::string &item) {
    return lkrn_text::trim(item) == "-New k vector-";
}

} // namespace

std::vector<std::string> Kvector_Items() {
    std::vector<std::string> items;
    if (const auto &k = Studio.Magnetic.Magnetic_KVectors)
        for (std::size_t i = 0; i < k->size(); ++i) {
            // The number shown is i + 1, matching the index that the insert and delete functions
            // take. The first vector (0.5, 0, 0) reads " 1-   0.500  0.000  0.000" before padding.
            const Vec3 &v = (*k)[i];
            items.push_back(
                ss::Fit_Text(lkrn_runtime::write_fmt(
                                 "(i2,a,3f7.3)", {static_cast<int>(i) + 1, "- ", v[0], v[1], v[2]}),
                             80));
        }
    items.push_back(ss::Fit_Text("-New k vector-", 80));
    return items;
}

// The result counts from 0, unlike the indices of vectors, atoms and bonds. It is empty both when
// no lattice is set and when the lattice is not among the items.
std::optional<int> Lattice_Item() {
    const auto &lattice = Studio.Magnetic.Magnetic_Lattice;
    if (!lattice)
        return std::nullopt;
    for (std::size_t i = 0; i < Lattice_Items.size(); ++i)
        if (Lattice_Items[i][0] == *lattice)
            return static_cast<int>(i);
    return std::nullopt;
}

void Kvector_Insert(int index, const std::string &item, const Vec3 &k) {
    if (is_new_vector(item))
        ss::Add_Kvector(k);
    else
        ss::Replace_Kvector(index, k);
}

// The last item is not a stored vector, so choosing it deletes nothing.
void Kvector_Delete(int index, const std::string &item) {
    if (index >= 1 && !is_new_vector(item))
        ss::Delete_Kvector(index);
}

void Atom_Insert(int index, const std::string &item, const Atom_Page &p) {
    if (lkrn_text::trim(item) == "-New atom-") {
        // No colour is passed, so a new atom takes the colour of its element. The page says
        // whether the atom is shown and the scene whether it is hidden, hence the negation.
        ss::Add_Scene_Atom(p.label, p.symbol, p.position, 0.5f, p.radius, !p.shown);
        return;
    }
    // The size factor and an explicit colour are not set here, so Modify_Scene_Atom does not take
    // them from the page.
    ss::Scene_Atom_Changes c;
    c.label = p.label;
    c.symbol = p.symbol;
    c.position = p.position;
    c.radius = p.radius;
    c.from_table = p.from_table;
    ss::Modify_Scene_Atom(index, c);
}

void Atom_Delete(int index) {
    if (index >= 1)
        ss::Delete_Scene_Atom(index);
}

// Acts only on the item for a new bond; with an existing set chosen, nothing happens.
void Bond_Insert(const std::string &item, const Bond_Page &p) {
    if (lkrn_text::trim(item) != "-New bond-")
        return;
    if (p.by_symbol)
        ss::Add_Conn_Set(p.name1, p.name2, p.dmin, p.dmax, p.radius, !p.shown);
    else
        ss::Add_Bond_Set(ss::Fit_Text(p.name1, 10), ss::Fit_Text(p.name2, 10), p.dmin, p.dmax,
                         p.radius, !p.shown);
}

void Bond_Delete(int index) {
    if (index >= 1)
        ss::Delete_Bond_Set(index);
}

Symmetry_Fields Fill_Symmetry() {
    Symmetry_Fields f;
    if (!Studio.Scene_Space_Group)
        return f;
    const auto &g = *Studio.Scene_Space_Group;
    // A multiplicity of 0 is treated as a group that is not valid, and fixed texts with a single
    // identity row are shown.
    if (g.Multiplicity == 0) {
        f.symbol = "--Non valid--";
        f.hm = f.hall = f.system = "-NA-";
        f.rows = {"X,Y,Z"};
        return f;
    }
    // Bounded by both numbers, so a list of symbols shorter than the multiplicity is not read past
    // its end.
    for (int i = 0; i < g.Multiplicity && i < static_cast<int>(g.SymopSymb.size()); ++i)
        f.rows.emplace_back(
            lkrn_text::trim(ss::Fit_Text(g.SymopSymb[static_cast<std::size_t>(i)], 50)));
    const std::string hm(lkrn_text::trim(ss::Fit_Text(g.HM_Symbol, 20)));
    // The Hall symbol stands in when the Hermann-Mauguin symbol is blank. The trimming comes first
    // so that a text of blanks counts as empty.
    f.symbol = hm.empty() ? std::string(lkrn_text::trim(ss::Fit_Text(g.Hall_Symbol, 16))) : hm;
    f.hm = g.HM_Symbol;
    f.hall = g.Hall_Symbol;
    f.system = ss::Fit_Text(g.Crystal_System, 12);
    return f;
}

// An empty or blank entry leaves the current group in place.
void Apply_Symmetry(const std::string &symbol) {
    const std::string s(lkrn_text::trim(symbol));
    if (!s.empty())
        ss::Set_Scene_Space_Group(s);
}

// The cast drops the fraction: 0.555 becomes 55, which Trackbar_Colour turns back into 0.55.
std::array<int, 4> Colour_Trackbars(const Colour &c) {
    return {static_cast<int>(c[0] * 100), static_cast<int>(c[1] * 100),
            static_cast<int>(c[2] * 100), static_cast<int>(c[3] * 100)};
}

Colour Trackbar_Colour(const std::array<int, 4> &b) {
    return {b[0] / 100.0f, b[1] / 100.0f, b[2] / 100.0f, b[3] / 100.0f};
}

} // namespace lkrn_studio_dialogs
