// Listing of the refinable parameters of free atoms, their relations and restraints.
#include "library/refcodes/refcodes.h"

#include <algorithm>

#include "library/refcodes/refcodes_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_refcodes {

namespace {

using lkrn_atoms::Atom_Type;
using lkrn_runtime::write_unit;

// Prints the refinement state of free atoms as up to five tables: parameters, constraints, then
// distance, angle and torsion restraints, each left out when its count is below 1. Atoms hold
// codes that are positions, counted from 1, in the global Refinable_Vector, so each atom is first
// flattened into eleven code, multiplier and name triples, and each code then leads to the value,
// limits and condition. Restraints come from the global Restraint_Lists and name their atoms by
// number, which is turned into a label and a symmetry text. Nothing is modified here, so both
// globals must be filled before the call.
struct Listed_Field {
    // Position in the vector counted from 1; the tables skip a field whose code is 0.
    int code;
    float mult;
    std::string_view code_name;
};

// Table order: x, y, z, Occ, Biso, u(1..6).
std::array<Listed_Field, 11> table_fields(const Atom_Type &a) {
    std::array<Listed_Field, 11> f{};
    for (int i = 0; i < 3; ++i)
        f[i] = {a.X_Code[i], a.X_Multiplier[i], Code_Name_Table[i]};
    f[3] = {a.Occ_Code, a.Occ_Multiplier, "Occ_"};
    f[4] = {a.Biso_Code, a.Biso_Multiplier, "B_"};
    for (int j = 0; j < 6; ++j)
        f[5 + j] = {a.U_Code[j], a.U_Multiplier[j], Code_Name_Table[5 + j]};
    return f;
}

// Relation order: x, y, z, Biso, Occ, u(1..6).
std::array<Listed_Field, 11> relation_fields(const Atom_Type &a) {
    // Only entries 3 and 4 change places, so the u terms stay at 5 to 10. The order matters
    // because it decides which follower gets the lower row number in the constraint table.
    auto f = table_fields(a);
    std::swap(f[3], f[4]);
    return f;
}

// Builds the ": operator" tail printed after an atom label. A blank code skips the lookup and
// leaves just ":", since the trailing blank is trimmed. The limit of 25 characters includes the
// colon and the blank.
std::string symmetry_text(const std::string &code, const Space_Group_Type &SpG) {
    std::string text;
    if (!lkrn_text::trim(code).empty()) {
        int n = 0;
        lkrn_vec3::Vec3 t{0, 0, 0};
        // Stored as n_abc; the symmetry reader takes the operator and the shifts as n.abc.
        std::string c = lkrn_text::fit(code, 8);
        if (const auto u = c.find('_'); u != std::string::npos)
            c[u] = '.';
        lkrn_crystallographic_symmetry::read_symtrans_code(c, n, t);
        // An operator outside the group prints as "?" instead of being read.
        if (n >= 1 && n <= static_cast<int>(SpG.SymOp.size())) {
            // Operators are numbered from 1, so number 3 is SymOp[2]. The shift t is added to the
            // operator's own translation, which makes the printed triplet describe the exact copy
            // of the atom used in the restraint.
            const auto &op = SpG.SymOp[static_cast<std::size_t>(n - 1)];
            text = lkrn_crystallographic_symmetry::get_symsymbi(op.Rot, op.Tr + t);
        } else {
            text = "?";
        }
    }
    return detail::cut_trim(": " + text, 25);
}

// Atom numbers count from 1. A number outside the list gives an empty or blank label instead of an
// access past the vector, and full keeps the text at 20 characters whatever the label.
std::string label_of(const Atom_List_Type &atoms, int n, bool full = false) {
    if (n < 1 || n > static_cast<int>(atoms.Atom.size()))
        return full ? std::string(20, ' ') : std::string();
    const std::string &l = atoms.Atom[static_cast<std::size_t>(n - 1)].Label;
    return full ? lkrn_text::fit(l, 20) : std::string(lkrn_text::trim_right(l));
}

void title(int lun, std::string_view text, int count) {
    write_unit(lun, "(a)", {" "});
    write_unit(lun, "(a,i5)", {text, count});
    write_unit(lun, "(a)", {" "});
}

} // namespace

void Write_Refinable_Params(const Atom_List_Type &atoms, const Space_Group_Type &SpG,
                            std::optional<int> unit) {
    const int lun = unit.value_or(6);
    const Refinable_Vector_Type &v = Refinable_Vector;
    // The smaller of the declared count and the real size bounds the loops, so an overstated
    // Natoms cannot run past the vector. The same holds for np, while the heading still prints
    // param_count as stored.
    const int na = std::min(atoms.Natoms, static_cast<int>(atoms.Atom.size()));
    const int np = std::min(v.param_count, static_cast<int>(v.value.size()));
    if (v.param_count >= 1) {
        title(lun, " => Refinable Parameters: ", v.param_count);
        write_unit(lun, "(a,a)",
                   {"    Name      N.Param   Code-Name       Value        L.Bound       ",
                    "U.Bound         Step    Condition   Multiplier    N.Atom"});
        write_unit(lun, "(a,a)", {" " + std::string(66, '='), std::string(57, '=')});
        for (int i = 0; i < na; ++i) {
            const Atom_Type &a = atoms.Atom[static_cast<std::size_t>(i)];
            for (const Listed_Field &f : table_fields(a)) {
                // Unrefined fields carry 0 and are skipped, as is a code beyond the vector,
                // because k indexes it directly below.
                if (f.code < 1 || f.code > np)
                    continue;
                const std::size_t k = static_cast<std::size_t>(f.code - 1);
                // Value, limits, step and condition come from the shared entry but the multiplier
                // from the atom. Two fields with code 4 thus print the same value with their own
                // multipliers, and the first column tells them apart.
                write_unit(lun, "(t5,a,t16,i3,t27,a,t33,4(tr6,f8.4),tr8,i2,tr6,f8.3,i9)",
                           {detail::param_name(f.code_name, a.Label), f.code, v.name[k], v.value[k],
                            v.limits[k][0], v.limits[k][1], v.limits[k][2], v.condition[k], f.mult,
                            v.owner[k]});
            }
        }
    }
    if (v.constraint_count >= 1) {
        title(lun, " => Constraints relations: ", v.constraint_count);
        write_unit(lun, "(a)", {"       N.Constr     Name      Father    Factor"});
        write_unit(lun, "(a)", {"    " + std::string(45, '=')});
        int r = 0;
        // A relation exists where one code is carried by several fields. The first pass counts the
        // carriers of code k; with fewer than two there is nothing to relate, and with three the
        // second pass normally prints two rows.
        for (int k = 1; k <= np; ++k) {
            int n = 0;
            for (int i = 0; i < na; ++i)
                for (const Listed_Field &f :
                     relation_fields(atoms.Atom[static_cast<std::size_t>(i)]))
                    n += f.code == k ? 1 : 0;
            if (n < 2)
                continue;
            const std::string &father = v.name[static_cast<std::size_t>(k - 1)];
            for (int i = 0; i < na; ++i) {
                const Atom_Type &a = atoms.Atom[static_cast<std::size_t>(i)];
                for (const Listed_Field &f : relation_fields(a)) {
                    if (f.code != k)
                        continue;
                    const std::string built = detail::param_name(f.code_name, a.Label);
                    // The field whose built name equals the stored parameter name is the father
                    // itself, so it gets no row. The stored name is trimmed first because trailing
                    // blanks would spoil the comparison.
                    if (built == lkrn_text::trim_right(father))
                        continue;
                    // Counts printed rows across all parameters, independently of constraint_count
                    // in the heading.
                    ++r;
                    write_unit(lun, "(t10,i3,t21,a,t31,a,t39,f8.4)", {r, built, father, f.mult});
                }
            }
        }
    }
    const Restraint_Lists_Type &rl = Restraint_Lists;
    if (rl.distance_count >= 1) {
        title(lun, " => Distance Restraints relations: ", rl.distance_count);
        write_unit(lun, "(a)", {"   N.Rest  Distance    Sigma    Atom1     Atom2: Symmetry_Op"});
        write_unit(lun, "(a)", {" " + std::string(63, '=')});
        for (int i = 1; i <= rl.distance_count; ++i) {
            const Distance_Restraint &d = rl.distances[static_cast<std::size_t>(i - 1)];
            // A distance has two atoms and one symmetry code, which belongs to the second atom;
            // the first is taken as it stands in the list.
            write_unit(lun, "(i7,tr3,f8.4,tr4,f6.3,t34,a,t43,a)",
                       {i, d.obs, d.sigma, label_of(atoms, d.atom[0]),
                        label_of(atoms, d.atom[1]) + symmetry_text(d.sym_code, SpG)});
        }
    }
    if (rl.angle_count >= 1) {
        title(lun, " => Angle Restraints relations: ", rl.angle_count);
        write_unit(lun, "(a)",
                   {"   N.Rest   Atom1        Atom2: Symmetry_Op      Atom3: Symmetry_Op        "
                    "      Angle   Sigma"});
        write_unit(lun, "(a)", {" " + std::string(94, '=')});
        for (int i = 1; i <= rl.angle_count; ++i) {
            const Angle_Restraint &a = rl.angles[static_cast<std::size_t>(i - 1)];
            // Symmetry codes are one fewer than atoms: sym_code[0] goes with atom[1] and
            // sym_code[1] with atom[2]. The torsion table shifts the indices in the same way.
            write_unit(lun, "(i7,tr5,a,t22,a,t50,a,t75,f12.4,tr3,f7.4)",
                       {i, label_of(atoms, a.atom[0], true),
                        label_of(atoms, a.atom[1]) + symmetry_text(a.sym_code[0], SpG),
                        label_of(atoms, a.atom[2]) + symmetry_text(a.sym_code[1], SpG), a.obs,
                        a.sigma});
        }
    }
    if (rl.torsion_count >= 1) {
        title(lun, " => Torsion Angle Restraints relations: ", rl.torsion_count);
        write_unit(lun, "(a)",
                   {"   N.Rest   Atom1        Atom2: Symmetry_Op      Atom3: Symmetry_Op      "
                    "Atom4: Symmetry_Op              Angle   Sigma"});
        write_unit(lun, "(a)", {" " + std::string(118, '=')});
        for (int i = 1; i <= rl.torsion_count; ++i) {
            const Torsion_Restraint &t = rl.torsions[static_cast<std::size_t>(i - 1)];
            write_unit(lun, "(i7,tr5,a,t26,a,t34,a,t52,a,t75,f12.4,tr3,f7.4)",
                       {i, label_of(atoms, t.atom[0]),
                        label_of(atoms, t.atom[1]) + symmetry_text(t.sym_code[0], SpG),
                        label_of(atoms, t.atom[2]) + symmetry_text(t.sym_code[1], SpG),
                        label_of(atoms, t.atom[3]) + symmetry_text(t.sym_code[2], SpG), t.obs,
                        t.sigma});
        }
    }
}

} // namespace lkrn_refcodes
