// Listings of the refinable parameters and relations of molecular crystals and molecules.
#include "library/refcodes/refcodes.h"

#include <algorithm>
#include <vector>

#include "library/refcodes/refcodes_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_refcodes {

namespace {

using lkrn_atoms::Atom_Type;
using lkrn_runtime::write_unit;

struct Entry {
    // One-based number of the parameter the field follows; 0 marks a field that is not refined,
    // and parameter_row prints nothing for it.
    int code;
    float mult;
    std::string name; // built name, the one printed
    // Names the setters give the parameter, for the father test; the built name
    // when empty. The centre and orientation entries print "Xc_entre", "Theta_Orient"
    // while the setters name them "Xc_entre_Mol2", "Xc_Mol2", "Theta_Orient_Mol2".
    std::vector<std::string> setter_names = {};
};

int listed_atoms(const Molecule_Type &m) {
    // Takes the shortest of the arrays atom_entries reads, so an index below the result stays
    // inside each of them. N_Atoms 12 with a shortest array of 10 gives 10; a negative N_Atoms
    // gives 0.
    const std::size_t n =
        std::min({m.Atom_Label.size(), m.Atom_Coord_Mult.size(), m.Atom_Coord_Code.size(),
                  m.Atom_Biso_Mult.size(), m.Atom_Biso_Code.size(), m.Atom_Occ_Mult.size(),
                  m.Atom_Occ_Code.size()});
    return std::clamp(m.N_Atoms, 0, static_cast<int>(n));
}

// Table order of a free atom: x, y, z, Occ, Biso, anisotropic terms; the relation
// order puts Biso before Occ.
std::vector<Entry> free_entries(const Atom_Type &a, bool relation) {
    std::vector<Entry> e;
    for (std::size_t i = 0; i < 3; ++i)
        e.push_back(
            {a.X_Code[i], a.X_Multiplier[i], detail::param_name(Code_Name_Table[i], a.Label)});
    Entry occ{a.Occ_Code, a.Occ_Multiplier, detail::param_name("Occ_", a.Label)};
    Entry biso{a.Biso_Code, a.Biso_Multiplier, detail::param_name("B_", a.Label)};
    // relation_rows prints and numbers its rows in scope order, so this choice decides which of
    // the two rows of an atom comes first.
    if (relation) {
        e.push_back(biso);
        e.push_back(occ);
    } else {
        e.push_back(occ);
        e.push_back(biso);
    }
    // The table counts from 0 and code-names from 1, so code-name 6 + j sits at index 5 + j;
    // U_Code[2] takes its name from index 7.
    for (std::size_t j = 0; j < 6; ++j)
        e.push_back(
            {a.U_Code[j], a.U_Multiplier[j], detail::param_name(Code_Name_Table[5 + j], a.Label)});
    return e;
}

std::vector<Entry> atom_entries(const Molecule_Type &m, int j, bool relation) {
    // j is 0-based and must be below listed_atoms(m). The result has five entries, as no
    // anisotropic codes are read for an atom of a molecule.
    const auto k = static_cast<std::size_t>(j);
    const std::string &l = m.Atom_Label[k];
    std::vector<Entry> e;
    for (std::size_t i = 0; i < 3; ++i)
        e.push_back({m.Atom_Coord_Code[k][i], m.Atom_Coord_Mult[k][i],
                     detail::param_name(Code_Name_Table[i], l)});
    Entry occ{m.Atom_Occ_Code[k], m.Atom_Occ_Mult[k], detail::param_name("Occ_", l)};
    Entry biso{m.Atom_Biso_Code[k], m.Atom_Biso_Mult[k], detail::param_name("B_", l)};
    if (relation) {
        e.push_back(biso);
        e.push_back(occ);
    } else {
        e.push_back(occ);
        e.push_back(biso);
    }
    return e;
}

// Centre, orientation, T (named "Th_L_"), L (named "Th_T_") and S, row by row.
// number: the molecule's number in a crystal, 0 for a molecule alone.
std::vector<Entry> own_entries(const Molecule_Type &m, int number) {
    // Must give the same suffix as the names the setters store: nothing for a lone molecule, the
    // number up to 99, "**" from 100 on. With another form relation_rows would not recognise the
    // father.
    const std::string num =
        number == 0 ? "" : (number > 99 ? "**" : lkrn_runtime::int_text(number));
    std::vector<Entry> e;
    for (std::size_t i = 0; i < 3; ++i) {
        // The setter picks one of the two names by its option and selector, which are not kept in
        // the vector, so both are accepted as the father's name.
        const std::string_view cn = Code_Name_Table[12 + i];
        e.push_back(
            {m.Centre_Code[i],
             m.Centre_Mult[i],
             detail::param_name(cn, "entre"),
             {detail::param_name(cn, "entre_Mol" + num), detail::param_name(cn, "Mol" + num)}});
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string_view cn = Code_Name_Table[15 + i];
        std::vector<std::string> names = {detail::param_name(cn, "Orient_Mol" + num)};
        // The angles of a lone molecule are named with "Mol" unless option 5 freed them; in a
        // crystal the setters use just the "Orient_Mol" form.
        if (number == 0)
            names.push_back(detail::param_name(cn, "Mol"));
        e.push_back({m.Orientation_Code[i], m.Orientation_Mult[i], detail::param_name(cn, "Orient"),
                     names});
    }
    // The T, L and S entries give no setter names, so the father test falls back on the printed
    // name.
    for (std::size_t i = 0; i < 6; ++i)
        e.push_back({m.T_Code[i], m.T_Mult[i], "Th_L_"});
    for (std::size_t i = 0; i < 6; ++i)
        e.push_back({m.L_Code[i], m.L_Mult[i], "Th_T_"});
    for (std::size_t i = 0; i < 9; ++i)
        e.push_back({m.S_Code(i / 3, i % 3), m.S_Mult(i / 3, i % 3), "Th_S_"});
    return e;
}

void parameter_row(int lun, const Entry &e) {
    const Refinable_Vector_Type &v = Refinable_Vector;
    // The range test uses the length of value alone; name, limits, condition and owner are read at
    // the same index and must be at least as long. With 5 parameters, codes 0 and 6 print no row.
    const int np = std::min(v.param_count, static_cast<int>(v.value.size()));
    if (e.code < 1 || e.code > np)
        return;
    const auto k = static_cast<std::size_t>(e.code - 1);
    write_unit(lun, "(t5,a,t16,i3,t27,a,t33,4(tr6,f8.4),tr8,i2,tr6,f8.3,i9)",
               {e.name, e.code, v.name[k], v.value[k], v.limits[k][0], v.limits[k][1],
                v.limits[k][2], v.condition[k], e.mult, v.owner[k]});
}

void molecule_rows(int lun, const Molecule_Type &m, int number) {
    for (int j = 0; j < listed_atoms(m); ++j)
        for (const Entry &e : atom_entries(m, j, false))
            parameter_row(lun, e);
    write_unit(lun, "(a)", {" "});
    for (const Entry &e : own_entries(m, number))
        parameter_row(lun, e);
}

void table_head(int lun, std::string_view title, int blank_lines) {
    const Refinable_Vector_Type &v = Refinable_Vector;
    write_unit(lun, "(a)", {" "});
    write_unit(lun, "(a,i5)", {title, v.param_count});
    for (int i = 0; i < blank_lines; ++i)
        write_unit(lun, "(a)", {" "});
    write_unit(lun, "(a,a)",
               {"    Name      N.Param   Code-Name       Value        L.Bound       ",
                "U.Bound         Step    Condition   Multiplier    N.Atom"});
    write_unit(lun, "(a,a)", {" " + std::string(66, '='), std::string(57, '=')});
}

void relation_head(int lun) {
    write_unit(lun, "(a)", {" "});
    // The total is the vector's running counter, which link raises once per tied field, and not a
    // count of the rows that follow.
    write_unit(lun, "(a,i5)", {" => Constraints relations: ", Refinable_Vector.constraint_count});
    write_unit(lun, "(a)", {" "});
    write_unit(lun, "(a)", {"       N.Constr     Name      Father    Factor"});
    write_unit(lun, "(a)", {"    " + std::string(45, '=')});
}

// Rows of the scope for parameter i when at least two of its fields hold i; the
// field named like the parameter is the father and is not listed.
void relation_rows(int lun, const std::vector<Entry> &scope, int i, int &running) {
    const auto holders =
        std::count_if(scope.begin(), scope.end(), [i](const Entry &e) { return e.code == i; });
    // A parameter with one holder has no relation to show. If the fields B_C1 and B_C2 both hold
    // code 4 and parameter 4 is named B_C1, one row appears: B_C2, father B_C1, with the
    // multiplier of B_C2.
    if (holders < 2)
        return;
    // The test below compares whole strings, so trailing blanks of the stored name have to go
    // first. The index needs i from 1 to parameter_top().
    const std::string father(
        lkrn_text::trim_right(Refinable_Vector.name[static_cast<std::size_t>(i - 1)]));
    for (const Entry &e : scope) {
        if (e.code != i)
            continue;
        if (e.setter_names.empty() ? e.name == father
                                   : std::find(e.setter_names.begin(), e.setter_names.end(),
                                               father) != e.setter_names.end())
            continue;
        // The caller owns the counter, so the numbering runs on across parameters and scopes.
        ++running;
        write_unit(lun, "(t10,i3,t21,a,t31,a,t39,f8.4)", {running, e.name, father, e.mult});
    }
}

int parameter_top() {
    const Refinable_Vector_Type &v = Refinable_Vector;
    // Bounded by the length of name because relation_rows reads name[i - 1] for each i up to this
    // value.
    return std::min(v.param_count, static_cast<int>(v.name.size()));
}

} // namespace

void Write_MolCrys_Refinable_Params(const Molecular_Crystal_Type &crystal,
                                    std::optional<int> unit) {
    const int lun = unit.value_or(6);
    const Refinable_Vector_Type &v = Refinable_Vector;
    const int nf = std::clamp(crystal.n_free, 0, static_cast<int>(crystal.atm.size()));
    const int nm = std::clamp(crystal.n_mol, 0, static_cast<int>(crystal.mol.size()));
    if (v.param_count >= 1) {
        table_head(lun, " =>  Refinable Parameters: ", 1);
        for (int i = 0; i < nf; ++i)
            for (const Entry &e : free_entries(crystal.atm[static_cast<std::size_t>(i)], false))
                parameter_row(lun, e);
        // Molecules are numbered from 1 here because own_entries takes 0 to mean a molecule alone.
        for (int m = 0; m < nm; ++m)
            molecule_rows(lun, crystal.mol[static_cast<std::size_t>(m)], m + 1);
    }
    if (v.constraint_count < 1)
        return;
    relation_head(lun);
    // The free atoms share one scope; with a scope per atom, a parameter tying two atoms would
    // show one holder in each and never be listed.
    std::vector<Entry> free_scope;
    for (int i = 0; i < nf; ++i) {
        const auto e = free_entries(crystal.atm[static_cast<std::size_t>(i)], true);
        free_scope.insert(free_scope.end(), e.begin(), e.end());
    }
    // The own entries of each molecule form a scope of their own, so holders are counted within
    // one molecule at a time.
    std::vector<std::vector<Entry>> own;
    for (int m = 0; m < nm; ++m)
        own.push_back(own_entries(crystal.mol[static_cast<std::size_t>(m)], m + 1));
    int running = 0;
    for (int i = 1; i <= parameter_top(); ++i)
        relation_rows(lun, free_scope, i, running);
    for (int i = 1; i <= parameter_top(); ++i)
        for (const auto &scope : own)
            relation_rows(lun, scope, i, running);
}

void Write_Molecule_Refinable_Params(const Molecule_Type &molecule, std::optional<int> unit) {
    const int lun = unit.value_or(6);
    const Refinable_Vector_Type &v = Refinable_Vector;
    if (v.param_count >= 1) {
        table_head(lun, " => Refinable Parameters: ", 2);
        molecule_rows(lun, molecule, 0);
    }
    if (v.constraint_count < 1)
        return;
    relation_head(lun);
    // Relations between different atoms of the molecule are found because their entries are
    // gathered in one scope; the molecule's own parameters are searched separately below.
    std::vector<Entry> atoms;
    for (int j = 0; j < listed_atoms(molecule); ++j) {
        const auto e = atom_entries(molecule, j, true);
        atoms.insert(atoms.end(), e.begin(), e.end());
    }
    const auto own = own_entries(molecule, 0);
    int running = 0;
    for (int i = 1; i <= parameter_top(); ++i)
        relation_rows(lun, atoms, i, running);
    for (int i = 1; i <= parameter_top(); ++i)
        relation_rows(lun, own, i, running);
}

} // namespace lkrn_refcodes
