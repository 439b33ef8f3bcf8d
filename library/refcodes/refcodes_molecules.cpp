// FIX, VARY and EQUAL on molecular crystals (free atoms and molecules) and on single
// molecules, and the copy of the vector back into them.
#include "library/refcodes/refcodes.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "library/foundation/string_util.h"
#include "library/refcodes/refcodes_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_refcodes {

namespace {

using lkrn_atoms::Atom_Type;
namespace su = lkrn_string_utilities;

// The declared count may exceed the array, so loops over free atoms use this bound. The numbering
// of atoms still starts the molecules after n_free itself, as locate and crystal_number do.
int free_count(const Molecular_Crystal_Type &c) {
    return std::clamp(c.n_free, 0, static_cast<int>(c.atm.size()));
}

int mol_count(const Molecular_Crystal_Type &c) {
    return std::clamp(c.n_mol, 0, static_cast<int>(c.mol.size()));
}

// Atoms of a molecule whose per-atom code arrays all exist.
int atom_count(const Molecule_Type &m) {
    // The minimum takes in the value arrays as well as codes and multipliers, because the setters
    // read the values and the copy-back writes them at the same index.
    const std::size_t n =
        std::min({m.Atom_Label.size(), m.Atom_Coord.size(), m.Atom_Coord_Mult.size(),
                  m.Atom_Coord_Code.size(), m.Atom_Biso.size(), m.Atom_Biso_Mult.size(),
                  m.Atom_Biso_Code.size(), m.Atom_Occ.size(), m.Atom_Occ_Mult.size(),
                  m.Atom_Occ_Code.size()});
    return std::clamp(m.N_Atoms, 0, static_cast<int>(n));
}

// Points at the code and multiplier of one field inside the caller's structure, so the arrays must
// not be resized while it is in use. A null code means that the name asked for has no such field.
struct Code_Ref {
    int *code = nullptr;
    float *mult = nullptr;
};

// The 27 own parameters of a molecule in the order centre, orientation, T, L, S.
std::array<Code_Ref, 27> own_fields(Molecule_Type &m) {
    std::array<Code_Ref, 27> f;
    for (std::size_t i = 0; i < 3; ++i) {
        f[i] = {&m.Centre_Code[i], &m.Centre_Mult[i]};
        f[3 + i] = {&m.Orientation_Code[i], &m.Orientation_Mult[i]};
    }
    for (std::size_t i = 0; i < 6; ++i) {
        f[6 + i] = {&m.T_Code[i], &m.T_Mult[i]};
        f[12 + i] = {&m.L_Code[i], &m.L_Mult[i]};
    }
    // S is taken row by row: i = 4 is element (1,1) and lands at position 22.
    for (std::size_t i = 0; i < 9; ++i)
        f[18 + i] = {&m.S_Code(i / 3, i % 3), &m.S_Mult(i / 3, i % 3)};
    return f;
}

// Removes k from one molecule's codes; true when some code held it.
bool drop_from_molecule(int k, Molecule_Type &m) {
    bool found = false;
    // A field holding k becomes unrefined, and codes above k go down by one to follow the vector
    // once entry k is taken out of it. With k = 3 the codes 2, 3, 5 become 2, 0, 4. Fields that
    // share k are released together.
    auto visit = [&](int &code, float &mult) {
        if (code == k) {
            code = 0;
            mult = 0.0f;
            found = true;
        } else if (code > k) {
            --code;
        }
    };
    // The references handed to visit lead into the molecule itself, so the own parameters are
    // changed in place through the temporary array.
    for (const Code_Ref &f : own_fields(m))
        visit(*f.code, *f.mult);
    const int n = atom_count(m);
    for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
        for (std::size_t i = 0; i < 3; ++i)
            visit(m.Atom_Coord_Code[j][i], m.Atom_Coord_Mult[j][i]);
        visit(m.Atom_Biso_Code[j], m.Atom_Biso_Mult[j]);
        visit(m.Atom_Occ_Code[j], m.Atom_Occ_Mult[j]);
    }
    return found;
}

// Applies the rule of drop_from_molecule to the codes of a free atom, the six anisotropic ones
// included. The result tells the caller whether the vector entry has to go.
bool drop_from_atom(int k, Atom_Type &a) {
    bool found = false;
    auto visit = [&](int &code, float &mult) {
        if (code == k) {
            code = 0;
            mult = 0.0f;
            found = true;
        } else if (code > k) {
            --code;
        }
    };
    for (std::size_t i = 0; i < 3; ++i)
        visit(a.X_Code[i], a.X_Multiplier[i]);
    visit(a.Occ_Code, a.Occ_Multiplier);
    visit(a.Biso_Code, a.Biso_Multiplier);
    for (std::size_t j = 0; j < 6; ++j)
        visit(a.U_Code[j], a.U_Multiplier[j]);
    return found;
}

// The atom a setter works on: a free atom of a crystal or an atom of a molecule.
struct Atom_View {
    // Stays false when the atom number fits no atom; the pointers below are then null, and the
    // field helpers return before using them.
    bool present = false;
    // Null for an atom of a molecule. free_coordinate chooses its method by this pointer, and the
    // anisotropic terms are reached through it.
    Atom_Type *free = nullptr; // free atoms only
    std::string label;
    lkrn_vec3::Vec3 *x = nullptr;
    std::array<int, 3> *x_code = nullptr;
    lkrn_vec3::Vec3 *x_mult = nullptr;
    float *occ = nullptr;
    int *occ_code = nullptr;
    float *occ_mult = nullptr;
    float *biso = nullptr;
    int *biso_code = nullptr;
    float *biso_mult = nullptr;
    // Number stored as the parameter's owner: the crystal-wide atom number in a crystal, the
    // 1-based atom number in a lone molecule.
    int owner = 0;
};

// The initialiser is positional, so its order has to follow the members of Atom_View exactly;
// several neighbours share a type, and swapping them would still compile.
Atom_View view_free(Atom_Type &a, int owner) {
    return {true,   &a,          a.Label,           &a.X,    &a.X_Code,    &a.X_Multiplier,
            &a.Occ, &a.Occ_Code, &a.Occ_Multiplier, &a.Biso, &a.Biso_Code, &a.Biso_Multiplier,
            owner};
}

Atom_View view_mol(Molecule_Type &m, int j, int owner) { // j 0-based
    // j must be below atom_count(m), which covers each array indexed here. The view holds pointers
    // into those arrays and copies only the label.
    const auto i = static_cast<std::size_t>(j);
    return {true,
            nullptr,
            m.Atom_Label[i],
            &m.Atom_Coord[i],
            &m.Atom_Coord_Code[i],
            &m.Atom_Coord_Mult[i],
            &m.Atom_Occ[i],
            &m.Atom_Occ_Code[i],
            &m.Atom_Occ_Mult[i],
            &m.Atom_Biso[i],
            &m.Atom_Biso_Code[i],
            &m.Atom_Biso_Mult[i],
            owner};
}

// Crystal-wide atom number n: free atom (mol = 0, index 0-based) or atom index of
// molecule mol (1-based); mol = -1 when nothing holds it.
struct Crystal_Atom {
    int mol = -1;
    int index = 0;
};

Crystal_Atom locate(const Molecular_Crystal_Type &c, int n) {
    // Numbers start at 1, so 0, which the label searches return for no match, comes out as mol =
    // -1.
    if (n < 1)
        return {};
    if (n <= free_count(c))
        return {0, n - 1};
    if (n <= c.n_free)
        return {}; // a free atom the array does not hold
    // r is the number left after the free atoms, and each molecule passed takes its atoms off it.
    // With n_free = 4 and molecules of 3 and 5 atoms, n = 9 gives r = 5, then 2, hence molecule 2,
    // index 1.
    int r = n - c.n_free;
    for (int m = 1; m <= mol_count(c); ++m) {
        const int na = atom_count(c.mol[static_cast<std::size_t>(m - 1)]);
        if (na >= r)
            return {m, r - 1};
        r -= na;
    }
    return {};
}

int crystal_number(const Molecular_Crystal_Type &c, int mol, int index) {
    // Reverses locate and must count the same way: with n_free = 4 and 3 atoms in the first
    // molecule, index 1 of molecule 2 gives 4 + 3 + 1 + 1 = 9.
    int n = c.n_free;
    for (int m = 1; m < mol; ++m)
        n += atom_count(c.mol[static_cast<std::size_t>(m - 1)]);
    return n + index + 1;
}

// Keeps the number within two characters. The listing builds its father names with the same "**"
// above 99, so the two have to agree.
std::string number_text(int m) {
    if (m < 0 || m > 99)
        return "**";
    return lkrn_runtime::int_text(m);
}

// Limits, step and condition that go unchanged into the vector entry of each parameter a call
// creates, except where free_angle clears the condition.
struct Bounds {
    float low, high, step;
    int condition;
};

// What a setter works on, so that one body serves the crystal and the molecule.
struct Setter {
    bool crystal = true;
    const Space_Group_Type *spg = nullptr;
    // Removes one parameter from the whole crystal or molecule. It has to reach the entire
    // structure, because other fields may share the code and higher codes must be renumbered
    // everywhere.
    std::function<void(int)> remove;
    Atom_View atom;
    // Set just for an atom of a molecule inside a crystal; betas refuses such an atom.
    bool molecule_atom = false;
    std::vector<std::pair<Molecule_Type *, int>> mols; // molecule and its number
    std::string mol_error;                             // why no molecule is selected
    // 0 works on the one parameter named by the code-name; 1 is coordinates, 2 occupancy, 3 Biso,
    // 4 anisotropic terms, 5 all of these with centre and orientation, 6 centre, 7 orientation.
    int option = 0;
    // -1 selects no molecule, 0 every molecule, and a positive number that one molecule.
    int selector = -1;
};

void fix_code(const Setter &s, const int *code) {
    // The removal itself sets this code to 0, along with any other field tied to the same
    // parameter, so fixing one field of a relation fixes them all. A field with code 0 is left
    // alone.
    if (*code != 0)
        s.remove(*code);
}

void free_plain(int &code, float &mult, float value, const std::string &name, const Bounds &b,
                int owner) {
    // A field already refined keeps its parameter, limits and multiplier, so repeating a VARY does
    // not create a second entry.
    if (code != 0 || Codes_Error_Flag)
        return;
    const int n = detail::append_entry(value, name, b.low, b.high, b.step, b.condition, owner);
    // 0 means that no entry was made; the field then stays unrefined with its old multiplier.
    if (n == 0)
        return;
    // The new entry starts from the field's present value, so a multiplier of 1 makes the field
    // equal to its parameter.
    code = n;
    mult = 1.0f;
}

// Site-symmetry step of coordinate i of an atom.
void free_coordinate(const Setter &s, int i, const Bounds &b) {
    const Atom_View &a = s.atom;
    if (Codes_Error_Flag)
        return;
    // Free atoms go through the shared routine for single atoms; the rest of this method does the
    // same step for an atom of a molecule, whose data lie in separate arrays.
    if (a.free) {
        detail::free_atom_coordinate(*a.free, a.owner, i, *s.spg, b.low, b.high, b.step,
                                     b.condition);
        return;
    }
    const auto ii = static_cast<std::size_t>(i);
    if ((*a.x_code)[ii] != 0)
        return;
    (*a.x_mult)[ii] = 1.0f;
    Refinable_Vector_Type &v = Refinable_Vector;
    // The call gets the parameter count, the three codes and the multipliers to work on. What
    // follows reads the outcome from them: whether coordinate i now carries the latest number or
    // not.
    Site_Position_Constraints(*a.x, *s.spg, v.param_count, *a.x_code, *a.x_mult);
    const std::string name = detail::param_name(Code_Name_Table[ii], a.label);
    if ((*a.x_code)[ii] == v.param_count) {
        // The count is checked before anything is written. With a capacity of 50 a count of 51
        // goes back to 50, and each of the three codes holding 51 is cleared, since symmetry can
        // give one number to several coordinates.
        if (v.param_count > v.capacity) {
            --v.param_count;
            for (int &c : *a.x_code)
                if (c > v.param_count)
                    c = 0;
            detail::set_error("No room in the refinable vector (capacity " +
                              lkrn_runtime::int_text(v.capacity) + ") for " + name);
            return;
        }
        // Parameter n occupies index n - 1, and the value, name, limits, condition and owner must
        // be filled together because they describe one entry.
        const int n = v.param_count;
        v.value[static_cast<std::size_t>(n - 1)] = (*a.x)[ii];
        v.name[static_cast<std::size_t>(n - 1)] = name;
        v.limits[static_cast<std::size_t>(n - 1)] = {b.low, b.high, b.step};
        v.condition[static_cast<std::size_t>(n - 1)] = b.condition;
        v.owner[static_cast<std::size_t>(n - 1)] = a.owner;
    } else {
        // Coordinate i did not receive the number, so it is given back; otherwise the vector would
        // count a parameter without value or name.
        --v.param_count;
    }
}

void undefined(const Setter &s) {
    detail::set_error(s.crystal ? "Option Not defined" : "Option not defined");
}

bool mols_ok(const Setter &s) {
    // The reason is stored while the setter is prepared and raised only here, when a centre or
    // orientation is really asked for. A call that works just on atoms is thus not refused for its
    // selector.
    if (s.mol_error.empty())
        return true;
    detail::set_error(s.mol_error);
    return false;
}

std::string centre_name(const Setter &s, int i, int m) {
    // The forms must match those own_entries accepts. For molecule 2 of a crystal the group is
    // "Mol2" with option 0 and selector 0, otherwise "entre_Mol2"; a lone molecule gets
    // "entre_Mol" under option 5 and "Mol" otherwise.
    std::string group;
    if (s.crystal)
        group = (s.option == 0 && s.selector == 0 ? "Mol" : "entre_Mol") + number_text(m);
    else
        group = s.option == 5 ? "entre_Mol" : "Mol";
    return detail::param_name(Code_Name_Table[static_cast<std::size_t>(12 + i)], group);
}

std::string orient_name(const Setter &s, int i, int m) {
    // Unlike the centre, the orientation in a crystal has one form whatever the option and
    // selector are.
    std::string group;
    if (s.crystal)
        group = "Orient_Mol" + number_text(m);
    else
        group = s.option == 5 ? "Orient_Mol" : "Mol";
    return detail::param_name(Code_Name_Table[static_cast<std::size_t>(15 + i)], group);
}

void free_centre(const Setter &s, Molecule_Type &m, int number, int i, const Bounds &b) {
    const auto ii = static_cast<std::size_t>(i);
    // Inside a crystal the owner is the molecule number made negative, so it cannot be confused
    // with an atom number: molecule 2 is stored as -2. A lone molecule uses 0.
    free_plain(m.Centre_Code[ii], m.Centre_Mult[ii], m.Centre[ii], centre_name(s, i, number), b,
               s.crystal ? -number : 0);
}

void free_angle(const Setter &s, Molecule_Type &m, int number, int i, const Bounds &b) {
    const auto ii = static_cast<std::size_t>(i);
    Bounds bb = b;
    // For a lone molecule the condition given by the caller is kept just under option 7; with the
    // other options the angles are entered with condition 0.
    if (!s.crystal && s.option != 7)
        bb.condition = 0;
    free_plain(m.Orientation_Code[ii], m.Orientation_Mult[ii], m.Orientation[ii],
               orient_name(s, i, number), bb, s.crystal ? -number : 0);
}

void fix_atom_field(const Setter &s, int cn) { // cn 1..5
    const Atom_View &a = s.atom;
    // An atom number that fits no atom is passed over without an error at this level.
    if (!a.present)
        return;
    if (cn <= 3)
        fix_code(s, &(*a.x_code)[static_cast<std::size_t>(cn - 1)]);
    else if (cn == 4)
        fix_code(s, a.biso_code);
    else
        fix_code(s, a.occ_code);
}

void var_atom_field(const Setter &s, int cn, const Bounds &b) {
    const Atom_View &a = s.atom;
    if (!a.present)
        return;
    // Coordinates need the site symmetry, which may tie or hold them, while Biso and occupancy are
    // plain fields that always get a parameter of their own. Code-name 4 is Biso and 5 occupancy,
    // as in fix_atom_field.
    if (cn <= 3)
        free_coordinate(s, cn - 1, b);
    else if (cn == 4)
        free_plain(*a.biso_code, *a.biso_mult, *a.biso, detail::param_name("B_", a.label), b,
                   a.owner);
    else
        free_plain(*a.occ_code, *a.occ_mult, *a.occ, detail::param_name("Occ_", a.label), b,
                   a.owner);
}

// Betas j0..j1 (0-based, inclusive); false when refused.
bool betas(const Setter &s, bool fix, int j0, int j1, const Bounds &b, bool block) {
    // Anisotropic terms exist here for free atoms alone, so a lone molecule and a molecule's atom
    // are refused before s.atom.free, null for both, is used.
    if (!s.crystal || s.molecule_atom) {
        if (!s.crystal || s.atom.present)
            undefined(s);
        return false;
    }
    if (!s.atom.present)
        return true;
    Atom_Type &a = *s.atom.free;
    // With block set and fix unset the loop changes nothing, since the six terms are then freed by
    // the single call after it.
    for (int j = j0; j <= j1 && !Codes_Error_Flag; ++j) {
        if (fix)
            fix_code(s, &a.U_Code[static_cast<std::size_t>(j)]);
        else if (!block)
            detail::free_atom_term(a, s.atom.owner, j, *s.spg, b.low, b.high, b.step, b.condition);
    }
    // The six terms go to one routine together, in place of six separate calls for single terms.
    if (!fix && block && !Codes_Error_Flag)
        detail::free_atom_block(a, s.atom.owner, *s.spg, b.low, b.high, b.step, b.condition);
    return true;
}

void set_code(Setter &s, std::string_view mode, int param, const Bounds &b) {
    // Modes are compared in lower case after trailing blanks are cut; a word other than "fix" or
    // "var" leaves everything unchanged and sets no error.
    const std::string_view md = lkrn_text::trim_right(mode);
    const bool fix = md == "fix";
    if (!fix && md != "var")
        return;
    // Works on coordinates i0 to i1, 0-based and inclusive, of each selected molecule. An error
    // stops the inner loop at once, and the test then keeps the remaining molecules untouched.
    auto centres = [&](int i0, int i1) {
        for (auto &[m, num] : s.mols)
            for (int i = i0; i <= i1 && !Codes_Error_Flag; ++i) {
                if (fix)
                    fix_code(s, &m->Centre_Code[static_cast<std::size_t>(i)]);
                else
                    free_centre(s, *m, num, i, b);
            }
    };
    auto angles = [&](int i0, int i1) {
        for (auto &[m, num] : s.mols)
            for (int i = i0; i <= i1 && !Codes_Error_Flag; ++i) {
                if (fix)
                    fix_code(s, &m->Orientation_Code[static_cast<std::size_t>(i)]);
                else
                    free_angle(s, *m, num, i, b);
            }
    };
    auto field = [&](int cn) {
        if (fix)
            fix_atom_field(s, cn);
        else
            var_atom_field(s, cn, b);
    };
    switch (s.option) {
    case 0:
        // Option 0 needs a code-name to say what to change, so a bare label or bare numbers
        // without a directive word end in this error.
        if (param == 0) {
            undefined(s);
        } else if (param >= 1 && param <= 5) {
            field(param);
        } else if (param >= 6 && param <= 12) {
            // Code-names 6 to 11 are single terms and 12 is all six: param 8 gives the range 2 to
            // 2, param 12 the range 0 to 5 treated as a block.
            betas(s, fix, param == 12 ? 0 : param - 6, param == 12 ? 5 : param - 6, b, param == 12);
        } else if (param >= 13 && param <= 18) {
            if (!mols_ok(s))
                return;
            // Code-names 13 to 15 are centre components 0 to 2 and 16 to 18 orientation angles 0
            // to 2, so param 17 works on angle 1.
            if (param <= 15)
                centres(param - 13, param - 13);
            else
                angles(param - 16, param - 16);
        }
        return;
    case 1:
        for (int cn = 1; cn <= 3 && !Codes_Error_Flag; ++cn)
            field(cn);
        return;
    case 2:
        field(5);
        return;
    case 3:
        field(4);
        return;
    case 4:
        betas(s, fix, 0, 5, b, true);
        return;
    case 5:
        // While varying, this order decides the parameter numbers: coordinates, occupancy, Biso,
        // anisotropic terms, then centre and orientation. Each step runs only if the ones before
        // it left no error.
        for (int cn = 1; cn <= 3 && !Codes_Error_Flag; ++cn)
            field(cn);
        if (!Codes_Error_Flag)
            field(5);
        if (!Codes_Error_Flag)
            field(4);
        // The test on free keeps betas from raising its error for an atom of a molecule, which
        // would stop the option before the centre and orientation are reached.
        if (!Codes_Error_Flag && s.crystal && s.atom.free)
            betas(s, fix, 0, 5, b, true);
        if (Codes_Error_Flag || !mols_ok(s))
            return;
        // Fixing goes through fix_code directly; each removal renumbers the codes, and the next
        // one is read afresh through its pointer.
        if (fix) {
            for (auto &[m, num] : s.mols)
                for (int i = 0; i < 3; ++i) {
                    fix_code(s, &m->Centre_Code[static_cast<std::size_t>(i)]);
                    fix_code(s, &m->Orientation_Code[static_cast<std::size_t>(i)]);
                }
        } else {
            centres(0, 2);
            angles(0, 2);
        }
        return;
    case 6:
        if (mols_ok(s))
            centres(0, 2);
        return;
    case 7:
        if (mols_ok(s))
            angles(0, 2);
        return;
    default:
        return;
    }
}

bool touches_atom(int option, int param) {
    // Tells whether a call needs an existing atom. Options 6 and 7, and option 0 with code-names
    // 13 to 18, work on the molecule as a whole, so Set_Molecule_Code lets them pass with an atom
    // number beyond the last atom.
    return (option >= 1 && option <= 5) || (option == 0 && param >= 1 && param <= 12);
}

} // namespace

// ------------------------------------------------------ removal and setting

void Remove_MolCrys_Code(int k, Molecular_Crystal_Type &crystal) {
    bool found = false;
    // The call stands to the left of || on purpose: with found first, the search would stop at the
    // first holder and leave codes in later atoms and molecules neither cleared nor renumbered.
    for (int i = 0; i < free_count(crystal); ++i)
        found = drop_from_atom(k, crystal.atm[static_cast<std::size_t>(i)]) || found;
    for (int m = 0; m < mol_count(crystal); ++m)
        found = drop_from_molecule(k, crystal.mol[static_cast<std::size_t>(m)]) || found;
    // The codes are brought in line first and the entry is taken out of the vector after that,
    // once, however many fields held it.
    if (found)
        Remove_Refinable_Param(k);
}

void Remove_Molecule_Code(int k, Molecule_Type &molecule) {
    // One call visits all fields of the molecule, so its result alone decides whether the vector
    // entry goes.
    if (drop_from_molecule(k, molecule))
        Remove_Refinable_Param(k);
}

void Set_MolCrys_Code(int option, std::string_view mode, int atom, int param, float low, float high,
                      float step, int condition, Molecular_Crystal_Type &crystal, int selector) {
    Reset_Codes_Error();
    // An atom number of at least 1 is required for each option, even for those that change just
    // the centre or orientation.
    if (atom < 1) {
        detail::set_error("Number of atom no defined");
        return;
    }
    Setter s;
    s.crystal = true;
    s.spg = &crystal.spg;
    // Captures the crystal by reference, which holds because the setter lives no longer than this
    // call.
    s.remove = [&crystal](int k) { Remove_MolCrys_Code(k, crystal); };
    s.option = option;
    s.selector = selector;
    // When no atom has this number, the view stays absent and the atom steps do nothing, while
    // centre and orientation steps can still run.
    const Crystal_Atom ca = locate(crystal, atom);
    if (ca.mol == 0) {
        s.atom = view_free(crystal.atm[static_cast<std::size_t>(ca.index)], atom);
    } else if (ca.mol > 0) {
        s.atom = view_mol(crystal.mol[static_cast<std::size_t>(ca.mol - 1)], ca.index, atom);
        s.molecule_atom = true;
    }
    const int nm = mol_count(crystal);
    if (selector == -1) {
        // The two messages set in this chain are only stored; mols_ok raises them if the option
        // turns out to need a molecule.
        s.mol_error = "Option Not defined";
    } else if (selector == 0) {
        // Pointers to the crystal's own molecules are kept with their 1-based numbers, which go
        // into the parameter names and, made negative, into the owners.
        for (int m = 1; m <= nm; ++m)
            s.mols.emplace_back(&crystal.mol[static_cast<std::size_t>(m - 1)], m);
    } else if (selector > nm) {
        s.mol_error = "Molecule number " + lkrn_runtime::int_text(selector) +
                      " outside the molecules 1.." + lkrn_runtime::int_text(nm);
    } else if (selector >= 1) {
        s.mols.emplace_back(&crystal.mol[static_cast<std::size_t>(selector - 1)], selector);
    }
    set_code(s, mode, param, {low, high, step, condition});
}

void Set_Molecule_Code(int option, std::string_view mode, int atom, int param, float low,
                       float high, float step, int condition, Molecule_Type &molecule,
                       const Space_Group_Type &SpG) {
    Reset_Codes_Error();
    if (atom < 1) {
        detail::set_error("Number of atom no defined");
        return;
    }
    Setter s;
    s.crystal = false;
    s.spg = &SpG;
    s.remove = [&molecule](int k) { Remove_Molecule_Code(k, molecule); };
    s.option = option;
    if (atom <= atom_count(molecule)) {
        // The atom number is 1-based and view_mol takes an index, hence atom - 1. The number
        // itself is kept as the owner.
        s.atom = view_mol(molecule, atom - 1, atom);
    } else if (touches_atom(option, param)) {
        detail::set_error("Atom number " + lkrn_runtime::int_text(atom) +
                          " outside the atoms of the molecule");
        return;
    }
    // Number 0 stands for a molecule outside a crystal; names and owners of a lone molecule do not
    // use it.
    s.mols.emplace_back(&molecule, 0);
    set_code(s, mode, param, {low, high, step, condition});
}

// ------------------------------------------------------ directive groups

namespace {

using Set_Fn = std::function<void(int atom, int cn, float, float, float, int)>;

// The grammar of a group shared by crystals and molecules: labels and code-names
// with up to four numbers each, or numbers alone for every selected atom.
void read_group(std::string_view group, const std::vector<int> &selected,
                const std::function<int(const std::string &)> &find, const Set_Fn &set) {
    const std::string gtrim(lkrn_text::trim(group));
    detail::parse_directive(
        group, "the group", "Only numbers in " + gtrim,
        [&](const detail::Directive_Values &v) {
            // Numbers without labels apply to each selected atom. The code-name is 0, so it is the
            // directive that says which parameters are meant.
            for (int a : selected)
                set(a, 0, v.low, v.high, v.step, v.cond);
        },
        [&](const std::string &word, const detail::Directive_Values &v) {
            int cn = 0;
            // A word without an underscore is taken as a plain atom label and keeps code-name 0;
            // one with an underscore has to carry a known code-name.
            if (word.find('_') != std::string::npos) {
                cn = Code_Name_Number(word);
                if (cn == 0) {
                    detail::set_error("Code-name not found for " + word);
                    return false;
                }
            }
            const int atom = find(word);
            if (atom == 0) {
                detail::set_error(" Atom label not found for " + gtrim);
                return false;
            }
            set(atom, cn, v.low, v.high, v.step, v.cond);
            // Passes a failure of the setter back to the parser as false, the same answer as for
            // an unknown name.
            return !Codes_Error_Flag;
        });
}

// First atom of a molecule whose label matches; 0-based index, -1 when none.
int find_in_molecule(const Molecule_Type &m, const std::string &key) {
    // key has to come from detail::label_key, as the callers do it; the word from the line is not
    // prepared here.
    const int n = atom_count(m);
    for (int j = 0; j < n; ++j)
        if (detail::label_is(m.Atom_Label[static_cast<std::size_t>(j)], key))
            return j;
    return -1;
}

int directive_number(const std::string &group) {
    // Four characters in lower case decide, so "OCC" becomes "occ " and gives 2, and "BISO" gives
    // 3. Results 1 to 7 are the option numbers set_code uses, so the order of the table is fixed;
    // 0 means that the group starts with a label, a code-name or a number.
    const std::string d = su::l_case(lkrn_text::fit(group, 4));
    static constexpr std::array<std::string_view, 8> words = {"xyz ", "occ ", "biso", "bani",
                                                              "all ", "cent", "orie", "ther"};
    for (std::size_t i = 0; i < words.size(); ++i)
        if (d == words[i])
            return static_cast<int>(i) + 1;
    return 0;
}

// Walks FIX/VARY/EQUAL lines; group(directive, keyword, group, selector) and
// equal(text) do the work; selector_word tells whether a MOL word follows the keyword.
// A group callback returning false ends the reading without a message.
void read_lines(
    const File_List_Type &lines, int first, int last, bool selector_word,
    const std::function<bool(int, const std::string &, const std::string &, int)> &group,
    const std::function<void(const std::string &)> &equal) {
    Reset_Codes_Error();
    detail::Kept_Failure kept;
    const int lo = std::max(first, 1);
    const int hi = std::min({last, lines.nlines, static_cast<int>(lines.line.size())});
    for (int i = lo; i <= hi; ++i) {
        std::string line = detail::first132(lines.line[static_cast<std::size_t>(i - 1)]);
        // A keyword has to start in the first column; a line that begins with a blank or with an
        // exclamation mark is passed over.
        if (line.empty() || line[0] == ' ' || line[0] == '!')
            continue;
        // Text from an exclamation mark on is a remark and is cut before the words are split.
        if (const auto bang = line.find('!'); bang != std::string::npos)
            line = std::string(lkrn_text::trim_right(line.substr(0, bang)));
        const std::string key = su::l_case(lkrn_text::fit(line, 4));
        std::string rest = line;
        if (key == "fix " || key == "fixe" || key == "vary") {
            // The setters compare against "fix" and "var", so the keyword is brought to these
            // short forms.
            const std::string kw = key == "vary" ? "var" : "fix";
            su::cutst(rest);
            // Stays -1, the free atoms, unless a MOL word follows.
            int selector = -1;
            if (selector_word) {
                if (su::u_case(lkrn_text::fit(rest, 3)) == "MOL") {
                    // The digits run from the fourth character to the next blank: "MOL2" gives
                    // selector 2. A bare "MOL", or digits that do not read as exactly one number,
                    // give 0, which means all molecules.
                    const std::size_t blank = std::min(rest.find(' '), rest.size());
                    std::array<float, 5> v{};
                    std::array<int, 5> iv{};
                    const std::string digits = blank > 3 ? rest.substr(3, blank - 3) : "";
                    selector = detail::read_numbers(digits, v, iv) == 1 ? iv[0] : 0;
                }
                su::cutst(rest);
            }
            std::array<std::string, 5> groups;
            int ng = 0;
            // Clears an error left by an earlier EQUAL line, so that the test after the split sees
            // just the split's own result.
            Reset_Codes_Error();
            Split_Directive_Groups(rest, ng, groups);
            if (Codes_Error_Flag)
                return;
            for (int g = 0; g < ng; ++g) {
                std::string grp = groups[static_cast<std::size_t>(g)];
                const int dir = directive_number(grp);
                // The first word is cut only when it is a directive; otherwise it is already a
                // label, code-name or number and must stay in the group.
                if (dir != 0)
                    su::cutst(grp);
                if (!group(dir, kw, lkrn_text::fit(grp, 132), selector)) {
                    kept.finish();
                    return;
                }
                // An error in a FIX or VARY group ends the reading at once; groups and lines
                // handled before it keep their effect.
                if (Codes_Error_Flag)
                    return;
            }
        } else if (key == "equa") {
            su::cutst(rest);
            equal(lkrn_text::fit(rest, 132));
            // A failing EQUAL line does not stop the reading. It is noted here because later lines
            // reset the error, and finish is called when the loop is done.
            kept.note();
        }
    }
    kept.finish();
}

} // namespace

void Read_MolCrys_Code_Group(int directive, std::string_view keyword, std::string_view group,
                             Molecular_Crystal_Type &crystal, int selector) {
    Reset_Codes_Error();
    const int nm = mol_count(crystal);
    // Tested before the selection below, which uses the selector as an index into the molecules.
    if (selector > nm) {
        detail::set_error("Molecule number " + lkrn_runtime::int_text(selector) +
                          " outside the molecules 1.." + lkrn_runtime::int_text(nm));
        return;
    }
    // Crystal-wide numbers of the atoms that a group of bare numbers applies to: the free atoms
    // for -1, the atoms of all molecules for 0, those of one molecule otherwise.
    std::vector<int> selected;
    if (selector == -1) {
        for (int i = 1; i <= free_count(crystal); ++i)
            selected.push_back(i);
    } else if (selector >= 0) {
        for (int m = selector == 0 ? 1 : selector; m <= (selector == 0 ? nm : selector); ++m)
            for (int j = 0; j < atom_count(crystal.mol[static_cast<std::size_t>(m - 1)]); ++j)
                selected.push_back(crystal_number(crystal, m, j));
    }
    // Searches the same atoms that the selector picks, so a label of a free atom is not found in a
    // group with a MOL word, nor the reverse.
    auto find = [&](const std::string &word) {
        const std::string key = detail::label_key(word);
        if (selector == -1) {
            for (int i = 0; i < free_count(crystal); ++i)
                if (detail::label_is(crystal.atm[static_cast<std::size_t>(i)].Label, key))
                    return i + 1;
            return 0;
        }
        // The loop does not stop at a match: with selector 0 and the same label in molecules 1 and
        // 3, the atom of molecule 3 is returned.
        int found = 0;
        // The test m >= 1 keeps a selector below -1 from being used as an index.
        for (int m = selector == 0 ? 1 : selector; m >= 1 && m <= (selector == 0 ? nm : selector);
             ++m) {
            const int j = find_in_molecule(crystal.mol[static_cast<std::size_t>(m - 1)], key);
            if (j >= 0)
                found = crystal_number(crystal, m, j);
        }
        return found;
    };
    read_group(
        group, selected, find, [&](int atom, int cn, float lo, float hi, float st, int cond) {
            Set_MolCrys_Code(directive, keyword, atom, cn, lo, hi, st, cond, crystal, selector);
        });
}

void Read_Molecule_Code_Group(int directive, std::string_view keyword, std::string_view group,
                              Molecule_Type &molecule, const Space_Group_Type &SpG) {
    Reset_Codes_Error();
    std::vector<int> selected;
    for (int j = 1; j <= atom_count(molecule); ++j)
        selected.push_back(j);
    read_group(
        group, selected,
        [&](const std::string &word) {
            // Adding 1 turns the index into an atom number and the -1 for no match into the 0 that
            // read_group takes as not found.
            return find_in_molecule(molecule, detail::label_key(word)) + 1;
        },
        [&](int atom, int cn, float lo, float hi, float st, int cond) {
            Set_Molecule_Code(directive, keyword, atom, cn, lo, hi, st, cond, molecule, SpG);
        });
}

void Read_MolCrys_Refinement_Codes(const File_List_Type &lines, int first, int last,
                                   Molecular_Crystal_Type &crystal) {
    // The true argument makes read_lines look for a MOL word after the keyword and pass its number
    // on as the selector.
    read_lines(
        lines, first, last, true,
        [&](int dir, const std::string &kw, const std::string &grp, int selector) {
            Read_MolCrys_Code_Group(dir, kw, grp, crystal, selector);
            return true;
        },
        [&](const std::string &text) { Equal_MolCrys_Codes(text, crystal); });
}

void Read_Molecule_Refinement_Codes(const File_List_Type &lines, int first, int last,
                                    Molecule_Type &molecule, const Space_Group_Type &SpG) {
    // A molecule alone has nothing to select, so no MOL word is looked for and the selector
    // argument is ignored.
    read_lines(
        lines, first, last, false,
        [&](int dir, const std::string &kw, const std::string &grp, int) {
            if (dir == 4)
                return false; // anisotropic terms end a molecule's instructions
            Read_Molecule_Code_Group(dir, kw, grp, molecule, SpG);
            return true;
        },
        [&](const std::string &text) { Equal_Molecule_Codes(text, molecule); });
}

// ------------------------------------------------------ EQUAL

namespace {

// Molecule number of an EQUAL word: -1 without MOL, 0 for two blanks after it,
// otherwise the two-character integer; -2 when those do not read as one.
int equal_molecule_number(const std::string &word) {
    // The word is fitted to 20 characters and padded by 5 blanks, so the two characters after
    // "MOL" can be read even when it ends the word.
    const std::string u = lkrn_text::fit(su::u_case(word), 20) + std::string(5, ' ');
    const auto p = u.find("MOL");
    if (p == std::string::npos)
        return -1;
    const std::string two = u.substr(p + 3, 2);
    if (two == "  ")
        return 0;
    const std::string t(lkrn_text::trim(two));
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -2;
    // Just one or two digits can arrive here: "Xc_Mol2" gives 2 and "Xc_Mol12" gives 1 * 10 + 2 =
    // 12.
    return t.size() == 1 ? t[0] - '0' : (t[0] - '0') * 10 + (t[1] - '0');
}

// Crystal-wide number of the atom an EQUAL word names: free atoms first, then the
// last molecule holding a match.
int equal_atom(const Molecular_Crystal_Type &c, const std::string &word) {
    // A free atom wins over an atom of a molecule with the same label, and its first match is
    // returned at once; the molecules are searched only if there is none.
    const std::string key = detail::label_key(word);
    for (int i = 0; i < free_count(c); ++i)
        if (detail::label_is(c.atm[static_cast<std::size_t>(i)].Label, key))
            return i + 1;
    int found = 0;
    for (int m = 1; m <= mol_count(c); ++m) {
        const int j = find_in_molecule(c.mol[static_cast<std::size_t>(m - 1)], key);
        if (j >= 0)
            found = crystal_number(c, m, j);
    }
    return found;
}

// Field of code-name 1..11 of a crystal atom; null when the atom cannot hold it.
Code_Ref crystal_atom_field(Molecular_Crystal_Type &c, int atom, int cn) {
    // An atom number of 0 or beyond the last atom matches neither branch and ends in the empty
    // result.
    const Crystal_Atom ca = locate(c, atom);
    if (ca.mol == 0) {
        Atom_Type &a = c.atm[static_cast<std::size_t>(ca.index)];
        if (cn <= 3)
            return {&a.X_Code[static_cast<std::size_t>(cn - 1)],
                    &a.X_Multiplier[static_cast<std::size_t>(cn - 1)]};
        if (cn == 4)
            return {&a.Biso_Code, &a.Biso_Multiplier};
        if (cn == 5)
            return {&a.Occ_Code, &a.Occ_Multiplier};
        // Code-names 6 to 11 map to terms 0 to 5, so cn = 8 is U_Code[2]. Code-name 12, the whole
        // block, must not be passed here.
        return {&a.U_Code[static_cast<std::size_t>(cn - 6)],
                &a.U_Multiplier[static_cast<std::size_t>(cn - 6)]};
    }
    if (ca.mol > 0 && cn <= 5) {
        Molecule_Type &m = c.mol[static_cast<std::size_t>(ca.mol - 1)];
        const auto j = static_cast<std::size_t>(ca.index);
        if (cn <= 3)
            return {&m.Atom_Coord_Code[j][static_cast<std::size_t>(cn - 1)],
                    &m.Atom_Coord_Mult[j][static_cast<std::size_t>(cn - 1)]};
        if (cn == 4)
            return {&m.Atom_Biso_Code[j], &m.Atom_Biso_Mult[j]};
        return {&m.Atom_Occ_Code[j], &m.Atom_Occ_Mult[j]};
    }
    return {};
}

Code_Ref molecule_field(Molecule_Type &m, int cn) { // cn 13..18
    if (cn <= 15)
        return {&m.Centre_Code[static_cast<std::size_t>(cn - 13)],
                &m.Centre_Mult[static_cast<std::size_t>(cn - 13)]};
    return {&m.Orientation_Code[static_cast<std::size_t>(cn - 16)],
            &m.Orientation_Mult[static_cast<std::size_t>(cn - 16)]};
}

// Ties a field to the reference, whose code is read afresh after the removal.
void link(const Code_Ref &target, const int *ref_code, float mult,
          const std::function<void(int)> &remove) {
    // If the target already shares the reference's code, a removal would clear the reference too,
    // so it is skipped.
    if (*target.code != 0 && *target.code != *ref_code)
        remove(*target.code);
    *target.mult = mult;
    *target.code = *ref_code;
    // Counts one relation for each call, also when the target held the code before.
    ++Refinable_Vector.constraint_count;
}

} // namespace

void Equal_MolCrys_Codes(std::string_view text, Molecular_Crystal_Type &crystal) {
    Reset_Codes_Error();
    std::array<std::string, 30> w;
    int nw = 0;
    if (!detail::split_words(text, w, nw, "the EQUAL line"))
        return;
    if (nw < 2) {
        detail::set_error("EQUAL keyword needs two labels: " + std::string(lkrn_text::trim(text)));
        return;
    }
    // The first word names the reference; the words after it are targets, each with an optional
    // number behind it.
    const std::string &ref = w[0];
    if (ref.find('_') == std::string::npos) {
        detail::set_error("The name " + ref + " does not fit any known code-name of Latkern ");
        return;
    }
    const int nm = mol_count(crystal);
    auto molecule_ok = [&](int n) {
        if (n <= nm)
            return true;
        detail::set_error("Molecule number " + lkrn_runtime::int_text(n) +
                          " outside the molecules 1.." + lkrn_runtime::int_text(nm));
        return false;
    };
    const int rmol = equal_molecule_number(ref);
    const int ratom = equal_atom(crystal, ref);
    const int rc = Code_Name_Number(ref);
    if (rc == 0) {
        detail::set_error("Code-name not found for parameter name: " + ref);
        return;
    }
    // Code-names below 13 belong to an atom, so the word has to name one; from 13 on they belong
    // to a molecule and no atom is needed.
    if (rc < 13 && ratom == 0) {
        detail::set_error("Incompatible option for parameter name: " + ref);
        return;
    }
    const Crystal_Atom rloc = locate(crystal, ratom);
    Code_Ref rf;
    if (rc <= 5) {
        rf = crystal_atom_field(crystal, ratom, rc);
    } else if (rc <= 12) {
        // Anisotropic terms need a free atom, which locate marks with mol = 0.
        if (rloc.mol != 0) {
            detail::set_error("Option no valid");
            return;
        }
        if (rc <= 11)
            rf = crystal_atom_field(crystal, ratom, rc);
    } else if (rc <= 18) {
        if (rmol == -1) {
            detail::set_error("Option no valid");
            return;
        }
        // For the reference, "Mol" without a number means molecule 1. For a target the same form
        // means all molecules.
        const int m = rmol == 0 ? 1 : rmol;
        if (rmol >= 0 && !molecule_ok(m))
            return;
        if (rmol >= 0)
            rf = molecule_field(crystal.mol[static_cast<std::size_t>(m - 1)], rc);
    }
    // Catches both a reference without a field and one that is not refined; linking to code 0
    // would switch the targets off.
    if (!rf.code || *rf.code == 0) {
        detail::set_error("No refinable parameter was selected for " + ref);
        return;
    }
    // A copy taken before the links: it is the factor for targets without a number of their own
    // and does not change if the reference's multiplier does.
    const float m = *rf.mult;
    const std::function<void(int)> remove = [&crystal](int k) { Remove_MolCrys_Code(k, crystal); };
    int p = 1;
    while (p < nw) {
        const std::string &tw = w[static_cast<std::size_t>(p)];
        if (tw.find('_') == std::string::npos) {
            detail::set_error("No Latkern code-name was found for " + tw);
            return;
        }
        const int tmol = equal_molecule_number(tw);
        const int tatom = equal_atom(crystal, tw);
        const int tc = Code_Name_Number(tw);
        if (tc == 0) {
            detail::set_error("Code-name not found for " + tw);
            return;
        }
        if (tc < 13 && tatom == 0) {
            detail::set_error("Incompatible option for parameter name: " + tw);
            return;
        }
        float f = m;
        // A number behind a name is its factor and is consumed with it. In "B_C1 B_C2 0.5 B_C3"
        // the target B_C2 gets 0.5 and B_C3 the multiplier of B_C1.
        if (p + 1 < nw && detail::is_number_word(w[static_cast<std::size_t>(p + 1)], &f))
            p += 2;
        else
            p += 1;
        const Crystal_Atom tloc = locate(crystal, tatom);
        if (tc <= 5) {
            link(crystal_atom_field(crystal, tatom, tc), rf.code, f, remove);
        } else if (tc <= 12) {
            // For code-name 12 the reference atom is read from the free atoms as well, so both
            // atoms have to be free ones.
            if (tloc.mol != 0 || (tc == 12 && rloc.mol != 0)) {
                detail::set_error("Option no valid");
                return;
            }
            if (tc <= 11) {
                link(crystal_atom_field(crystal, tatom, tc), rf.code, f, remove);
                continue;
            }
            Atom_Type &ra = crystal.atm[static_cast<std::size_t>(rloc.index)];
            Atom_Type &ta = crystal.atm[static_cast<std::size_t>(tloc.index)];
            // Terms are tied pairwise, target j to reference j, with the reference's own
            // multipliers; the factor f plays no part. Where the reference term is not refined,
            // the target term is released and ends with code 0.
            for (std::size_t j = 0; j < 6; ++j)
                link({&ta.U_Code[j], &ta.U_Multiplier[j]}, &ra.U_Code[j], ra.U_Multiplier[j],
                     remove);
        } else if (tc <= 18) {
            if (tmol < 0) {
                detail::set_error("Option no valid");
                return;
            }
            // Targets are linked as they are read, so a refusal here leaves the links of earlier
            // words in place.
            if (!molecule_ok(tmol))
                return;
            // Target 0 runs over molecules 1 to nm, target 2 over molecule 2 alone. Each link
            // reads the reference's code again, since the one before may have renumbered it.
            for (int mm = tmol == 0 ? 1 : tmol; mm <= (tmol == 0 ? nm : tmol); ++mm)
                link(molecule_field(crystal.mol[static_cast<std::size_t>(mm - 1)], tc), rf.code, f,
                     remove);
        }
    }
}

void Equal_Molecule_Codes(std::string_view text, Molecule_Type &molecule) {
    Reset_Codes_Error();
    std::array<std::string, 30> w;
    int nw = 0;
    if (!detail::split_words(text, w, nw, "the EQUAL line"))
        return;
    if (nw < 2) {
        detail::set_error("EQUAL keyword needs two labels: " + std::string(lkrn_text::trim(text)));
        return;
    }
    const std::string &ref = w[0];
    if (ref.find('_') == std::string::npos) {
        detail::set_error("The name " + ref + " does not fit any known code-name of Latkern ");
        return;
    }
    auto field = [&](int atom, int cn) -> Code_Ref { // atom 1-based, cn 1..5 or 13..18
        if (cn >= 13)
            return molecule_field(molecule, cn);
        // Callers must have found the atom before asking for code-names 1 to 5: with atom 0 the
        // index would wrap to a huge number.
        const auto j = static_cast<std::size_t>(atom - 1);
        if (cn <= 3)
            return {&molecule.Atom_Coord_Code[j][static_cast<std::size_t>(cn - 1)],
                    &molecule.Atom_Coord_Mult[j][static_cast<std::size_t>(cn - 1)]};
        if (cn == 4)
            return {&molecule.Atom_Biso_Code[j], &molecule.Atom_Biso_Mult[j]};
        return {&molecule.Atom_Occ_Code[j], &molecule.Atom_Occ_Mult[j]};
    };
    const int ratom = find_in_molecule(molecule, detail::label_key(ref)) + 1;
    const int rc = Code_Name_Number(ref);
    if (rc == 0) {
        detail::set_error("Code-name not found for parameter name: " + ref);
        return;
    }
    // Atom fields need a matching label; centre and orientation names, 13 to 18, are accepted
    // without one.
    if (rc < 6 && ratom == 0) {
        detail::set_error("Incompatible relation: " + ref);
        return;
    }
    // Code-names 6 to 12 are the anisotropic terms, for which the atoms of a molecule have no
    // field.
    if (rc >= 6 && rc <= 12) {
        detail::set_error("Incompatible Code-name for parameter name: " + ref);
        return;
    }
    // A reference above 18 gets an empty field and ends in the error below.
    const Code_Ref rf = rc <= 18 ? field(ratom, rc) : Code_Ref{};
    if (!rf.code || *rf.code == 0) {
        detail::set_error("No refinable parameter was selected for " + ref);
        return;
    }
    const float m = *rf.mult;
    const std::function<void(int)> remove = [&molecule](int k) {
        Remove_Molecule_Code(k, molecule);
    };
    int p = 1;
    while (p < nw) {
        const std::string &tw = w[static_cast<std::size_t>(p)];
        if (tw.find('_') == std::string::npos) {
            detail::set_error("No Latkern code-name was found for " + tw);
            return;
        }
        const int tatom = find_in_molecule(molecule, detail::label_key(tw)) + 1;
        const int tc = Code_Name_Number(tw);
        if (tc == 0) {
            detail::set_error("Code-name not found for " + tw);
            return;
        }
        // Without a number the target takes the reference's multiplier; with one, both words are
        // passed over.
        float f = m;
        if (p + 1 < nw && detail::is_number_word(w[static_cast<std::size_t>(p + 1)], &f))
            p += 2;
        else
            p += 1;
        if (tc < 6 && tatom == 0) {
            detail::set_error("Incompatible relation: " + tw);
            return;
        }
        if (tc >= 6 && tc <= 12) {
            detail::set_error("Incompatible Code-name for " + tw);
            return;
        }
        // Such a target is skipped without an error; p has already moved on, so the loop still
        // ends.
        if (tc > 18)
            continue;
        link(field(tatom, tc), rf.code, f, remove);
    }
}

// ------------------------------------------------------ copy-back

namespace {

// False (with the error set) at a code above the parameters in use.
bool copy_field(float &value, float mult, int code, char mode) {
    // A field that is not refined keeps its value.
    if (code == 0)
        return true;
    const Refinable_Vector_Type &v = Refinable_Vector;
    // Bounded by both arrays, so one test serves either mode before value or shift is read at code
    // - 1.
    const int top = std::min(
        {v.param_count, static_cast<int>(v.value.size()), static_cast<int>(v.shift.size())});
    if (code < 0 || code > top) {
        detail::set_error("Number of Refinable parameters is wrong");
        return false;
    }
    const auto k = static_cast<std::size_t>(code - 1);
    // With multiplier 0.5, parameter value 0.3 and shift 0.02, mode v sets the field to 0.15 and
    // mode s adds 0.01 to it. Repeating v changes nothing, while repeating s adds the shift again.
    // With another letter only the code is checked.
    if (mode == 'v' || mode == 'V')
        value = mult * v.value[k];
    else if (mode == 's' || mode == 'S')
        value += mult * v.shift[k];
    return true;
}

// Stops at the first code out of range and returns false; fields copied before that keep their new
// values.
bool molecule_block(Molecule_Type &m, char mode) {
    const int n = atom_count(m);
    for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
        for (std::size_t i = 0; i < 3; ++i)
            if (!copy_field(m.Atom_Coord[j][i], m.Atom_Coord_Mult[j][i], m.Atom_Coord_Code[j][i],
                            mode))
                return false;
        if (!copy_field(m.Atom_Biso[j], m.Atom_Biso_Mult[j], m.Atom_Biso_Code[j], mode) ||
            !copy_field(m.Atom_Occ[j], m.Atom_Occ_Mult[j], m.Atom_Occ_Code[j], mode))
            return false;
    }
    // Pairs each value with the code and multiplier at the same position in own_fields, so the
    // layout must be identical.
    std::array<float *, 27> values{};
    for (std::size_t i = 0; i < 3; ++i) {
        values[i] = &m.Centre[i];
        values[3 + i] = &m.Orientation[i];
    }
    for (std::size_t i = 0; i < 6; ++i) {
        values[6 + i] = &m.T_Tensor[i];
        values[12 + i] = &m.L_Tensor[i];
    }
    for (std::size_t i = 0; i < 9; ++i)
        values[18 + i] = &m.S_Tensor(i / 3, i % 3);
    const auto own = own_fields(m);
    for (std::size_t i = 0; i < 27; ++i)
        if (!copy_field(*values[i], *own[i].mult, *own[i].code, mode))
            return false;
    return true;
}

} // namespace

void MolCrys_Params_From_Vector(Molecular_Crystal_Type &crystal,
                                std::optional<std::string_view> mode) {
    // The error flag is the only sign of failure the caller gets, so it is cleared before copying
    // starts.
    Reset_Codes_Error();
    const char mc = detail::mode_letter(mode);
    // Free atoms are copied before the molecules, and a bad code ends the whole copy, leaving the
    // crystal partly updated.
    for (int i = 0; i < free_count(crystal); ++i) {
        Atom_Type &a = crystal.atm[static_cast<std::size_t>(i)];
        for (std::size_t k = 0; k < 3; ++k)
            if (!copy_field(a.X[k], a.X_Multiplier[k], a.X_Code[k], mc))
                return;
        if (!copy_field(a.Biso, a.Biso_Multiplier, a.Biso_Code, mc) ||
            !copy_field(a.Occ, a.Occ_Multiplier, a.Occ_Code, mc))
            return;
        for (std::size_t j = 0; j < 6; ++j)
            if (!copy_field(a.U[j], a.U_Multiplier[j], a.U_Code[j], mc))
                return;
    }
    for (int m = 0; m < mol_count(crystal); ++m)
        if (!molecule_block(crystal.mol[static_cast<std::size_t>(m)], mc))
            return;
}

void Molecule_Params_From_Vector(Molecule_Type &molecule, std::optional<std::string_view> mode) {
    Reset_Codes_Error();
    // The returned bool can be dropped because copy_field has set the error already.
    molecule_block(molecule, detail::mode_letter(mode));
}

} // namespace lkrn_refcodes
