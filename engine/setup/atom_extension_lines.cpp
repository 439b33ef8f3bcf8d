// Lines under an atom's row, the site information of the symmetry file and
// the symmetry-mode listing of the phase data block.
#include <cmath>
#include <string>
#include <vector>

#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/setup/atom_tables.h"
#include "engine/setup/phase_common.h"
#include "engine/setup/phase_symmetry.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_setup_phases::detail {

namespace {

namespace t = lkrn_engine_tables;
namespace pst = lkrn_phase_setup_tables;
namespace cs = lkrn_crystallographic_symmetry;
namespace tx = lkrn_text;
namespace rt = lkrn_runtime;

// The slots read through v and c in this file are 1 to 3 for the coordinates, 5 for the
// occupation, 13 to 18 for the betas, and from 19 on for the form-factor values; k is the atom's
// number in the whole run, not in its phase.
float v(int k, int s) {
    return t::Atom_Param_Table.value(k, s);
}
float c(int k, int s) {
    return t::Atom_Param_Table.code(k, s);
}

// The spherical-harmonics record of atom k: the n-th "SASH" atom of the run
// has the n-th record.
const t::Sash_Shape_Type *sash_record(int k) {
    // Counts over the run up to and including k: with "SASH" atoms at 2 and 5, k = 5 gives n = 2.
    // A k of another type would get the record of the last "SASH" atom before it, so
    // Atom_Extension_Lines tests the type before it calls Sash_Lines.
    int n = 0;
    for (int j = 1; j <= k; ++j)
        if (tx::trim(t::Typ[ix(j)]) == "SASH")
            ++n;
    // With fewer records than "SASH" atoms there is nothing to show, and Sash_Lines then prints no
    // line at all.
    if (n < 1 || n > static_cast<int>(t::Sash_Shape_Table.size()))
        return nullptr;
    return &t::Sash_Shape_Table[ix(n)];
}

// Number of atoms in the phases before iph, so that atom j of the phase is global atom n + j. With
// 4 and 7 atoms in phases 1 and 2, phase 3 gets 11 and its first atom is number 12.
int atom_offset(int iph) {
    int n = 0;
    for (int p = 1; p < iph; ++p)
        n += t::Phase_Header[ix(p)].Nat;
    return n;
}

} // namespace

// Turns the occupation into Occ M / m. With M = 8, a site of m = 4 and an occupation of 0.5, the
// factor is 0.5 / (4 / 8) = 1.
void Set_Site_Factor(int iph, int i, int k) {
    const auto &g = t::Phase_Symmetry[ix(iph)].Space_Group;
    const float M = static_cast<float>(g.Multiplicity);
    const int m = cs::get_multip_pos({v(k, 1), v(k, 2), v(k, 3)}, g);
    // The multiplicity is kept by global atom k and read again by Site_Information, while the site
    // factor is kept by the phase's own index i, so the next phase writes over it.
    pst::Mult[ix(k)] = m;
    Site_Factor[ix(i)] = v(k, 5) / (static_cast<float>(m) / M);
}

void Betas_Lines(int k) {
    out(Listing, "(17x,a,6f10.5)",
        {"Betas: ", v(k, 13), v(k, 14), v(k, 15), v(k, 16), v(k, 17), v(k, 18)});
    out(Listing, "(17x,a,6f10.5)",
        {"Codes: ", c(k, 13), c(k, 14), c(k, 15), c(k, 16), c(k, 17), c(k, 18)});
}

void Formf_Lines(int k, int count) {
    for (int l = 0; l < count; ++l) {
        // Each set takes seven consecutive slots: l = 0 covers 19 to 25 and l = 1 covers 26 to 32.
        // The values and their codes share the same slot numbers.
        const int s = 19 + 7 * l;
        out(Listing, "(17x,a,7f10.5)",
            {"Formf: ", v(k, s), v(k, s + 1), v(k, s + 2), v(k, s + 3), v(k, s + 4), v(k, s + 5),
             v(k, s + 6)});
        out(Listing, "(17x,a,7f10.5)",
            {"Codes: ", c(k, s), c(k, s + 1), c(k, s + 2), c(k, s + 3), c(k, s + 4), c(k, s + 5),
             c(k, s + 6)});
    }
}

void Sash_Lines(int k) {
    const auto *r = sash_record(k);
    if (r == nullptr)
        return;
    // The kind is compared on its text without trailing blanks ("klj " is "klj").
    const std::string kind(tx::trim(r->kind));
    out(Listing, "(2x,a,a,a,i3)",
        {"Symmetry Adapted Spherical Harmonics: ", tx::fit(r->kind, 4),
         "   Number of coefficients: ", r->nterms});
    line(Listing, "  Transformation matrix to local cartesian axes: ");
    // The nine frame elements are stored column by column, so a printed row steps by three: the
    // first row shows elements 1, 4 and 7.
    for (int i = 0; i < 3; ++i)
        out(Listing, "(15x,3f10.4)",
            {r->frame[ix(i + 1)], r->frame[ix(i + 4)], r->frame[ix(i + 7)]});
    // The loop is held to the index triples the record can store, even if nterms is larger.
    const int n = std::min(r->nterms, static_cast<int>(r->indices.size()));
    auto index_lines = [&](std::string_view title, int per_term) {
        std::string text(title);
        for (int j = 0; j < n; ++j) {
            // Breaks the list after each twelfth term and indents the next line by the title's
            // length, so the terms stay aligned. With 14 terms the first line has 12 and the
            // second 2; with none, the title is printed alone.
            if (j > 0 && j % 12 == 0) {
                line(Listing, text);
                text = std::string(title.size(), ' ');
            }
            text += " (";
            for (int q = 0; q < per_term; ++q)
                text += (q ? "," : "") + rt::int_text(r->indices[ix(j + 1)][ix(q + 1)]);
            text += ")";
        }
        line(Listing, text);
    };
    // A record of another kind gets its heading and matrix but no index list.
    if (kind == "ylmp")
        index_lines("  Indices of ylmp (l,m,p): ", 3);
    else if (kind == "klj")
        index_lines("  Indices of Klj (l,j): ", 2);
}

void Atom_Extension_Lines(int k) {
    // The sign of N_t plays no part here: -4 gives the same lines as 4.
    const int nt = std::abs(t::N_t[ix(k)]);
    if (nt == 2 || nt == 5) {
        Betas_Lines(k);
    } else if (nt == 4) {
        Formf_Lines(k, 2);
        if (tx::trim(t::Typ[ix(k)]) == "SASH")
            Sash_Lines(k);
    }
}

void Symmetry_File_Head(int iph) {
    Write_Phase_Symmetry(iph, Symmetry_File);
    cs::write_spacegroup(t::Phase_Symmetry[ix(iph)].Space_Group, Symmetry_File, true);
}

// The multiplicity in the heading comes from pst::Mult, which Set_Site_Factor fills, so that call
// has to come first for atom k.
void Site_Information(int iph, int k) {
    const auto &g = t::Phase_Symmetry[ix(iph)].Space_Group;
    const cs::Vec3f x = {v(k, 1), v(k, 2), v(k, 3)};
    // The orbit and the stabilizer are worked out for the reduced position xr, while the heading
    // shows the coordinates x as they stand in the table.
    const cs::Vec3f xr = lkrn_math_general::modulo_lat(x);
    int mult = 0;
    std::vector<cs::Vec3f> orbit;
    std::vector<int> op_ptr;
    cs::get_orbit(xr, g, mult, orbit, &op_ptr);
    int order = 1;
    std::vector<int> ops;
    std::vector<cs::Vec3f> shifts;
    cs::get_stabilizer(xr, g, order, ops, shifts);
    const std::string label = tx::fit(t::Atom[ix(k)], 6);
    const int u = Symmetry_File;
    line(u, "");
    out(u, "(a,a,a,3f10.5,a,i4)",
        {"  -> Information on Atom: ", label, " at position: ", x[0], x[1], x[2],
         "  Multiplicity: ", pst::Mult[ix(k)]});
    // An order of 1 means that just the identity keeps the point in place, which is the general
    // position of the else branch.
    if (order >= 2) {
        line(u, "     List of symmetry operators and symmetry elements of the site point group:");
        // Starts at 2 because the first element of the stabilizer is the identity, which says
        // nothing about the site.
        for (int j = 2; j <= order; ++j) {
            const auto &op = g.SymOp[ix(ops[ix(j)])];
            // The lattice shift is added to the translation so that the printed operator maps the
            // point onto itself and not onto its copy in another cell. For an inversion and a
            // point at 1/2, 0, 0 the shift is 1, 0, 0.
            const std::string xyz = cs::get_symsymbi(op.Rot, op.Tr + shifts[ix(j)]);
            out(u, "(a,i2,a,a,a)",
                {"     Operator ", j, ": ", tx::fit(xyz, 40),
                 std::string(tx::trim(cs::symmetry_symbol_xyz(xyz)))});
        }
        if (t::Aut && t::Cry != 3) {
            out(u, "(a,3f10.4)",
                {"     Codes for atom coordinates  (Automatic Constraints):", c(k, 1), c(k, 2),
                 c(k, 3)});
            out(u, "(a,6f10.4)",
                {"     Codes for anisotropic betas (Automatic Constraints):", c(k, 13), c(k, 14),
                 c(k, 15), c(k, 16), c(k, 17), c(k, 18)});
        }
    } else {
        line(u, "     The above atom is in a general position (no constraints in atom positions)");
    }
    line(u, "");
    line(u, "     --> Complete orbit of the atom: " + label);
    line(u, "");
    const std::string name(tx::trim(label));
    for (int i = 1; i <= mult; ++i) {
        const auto &p = orbit[ix(i)];
        // Number of the group operator that produced this orbit point, used to print the symbol
        // beside the coordinates.
        const int o = op_ptr[ix(i)];
        // The list of ready symbols may be shorter than the list of operators; past its end the
        // symbol is built from the rotation and translation.
        const std::string symbol = ix(o) < g.SymopSymb.size()
                                       ? std::string(tx::trim(g.SymopSymb[ix(o)]))
                                       : cs::get_symsymbi(g.SymOp[ix(o)].Rot, g.SymOp[ix(o)].Tr);
        out(u, "(9x,a,a,i3,a,3f10.5,4x,a)", {name, "(", i, ")", p[0], p[1], p[2], symbol});
    }
}

void Symmetry_Mode_Listing(int iph) {
    const int n = t::N_vector_modes[ix(iph)];
    line(Listing, "");
    line(Listing, " ==>  Polarisation Vectors of Symmetry Modes for each atom ");
    out(Listing, "(a,i5)", {"      Number of vector modes: ", n});
    line(Listing, "");
    line(Listing, " NumMode    Atom_Label    Mode_label              Vx        Vy        Vz       "
                  "Coeff");
    auto &table = t::Mode_Vector_Table;
    // Guards each access to the mode table below. When the phase or the vector count lies outside
    // it, the vector rows and the label check are left out, but the headings and the amplitudes
    // are still printed.
    const bool stored = iph <= table.phases && n <= table.rows;
    auto record_line = [&](const t::Mode_Vector_Type &r, bool coeff) {
        if (coeff)
            out(Listing, "(i5,8x,a,8x,a,4f10.6)",
                {r.Nm, tx::fit(r.Atm, 6), tx::fit(r.Irrep, 12), r.Vx, r.Vy, r.Vz, r.Coeff});
        else
            out(Listing, "(i5,8x,a,8x,a,3f10.6)",
                {r.Nm, tx::fit(r.Atm, 6), tx::fit(r.Irrep, 12), r.Vx, r.Vy, r.Vz});
    };
    if (stored)
        for (int i = 1; i <= n; ++i)
            record_line(table.at(i, iph), true);
    // Every vector must name an atom of the asymmetric unit (six characters, case kept).
    const int n0 = atom_offset(iph), nat = t::Phase_Header[ix(iph)].Nat;
    if (stored)
        for (int i = 1; i <= n; ++i) {
            const auto &r = table.at(i, iph);
            bool found = false;
            // Both labels are cut or padded to six characters, so trailing blanks do not matter
            // and a difference after the sixth character goes unseen.
            for (int j = 1; j <= nat && !found; ++j)
                found = tx::fit(t::Atom[ix(n0 + j)], 6) == tx::fit(r.Atm, 6);
            if (found)
                continue;
            const std::string label(tx::trim(r.Atm));
            line(Listing, "");
            line(Listing,
                 "  W A R N I N G! The following polarisation vector contribution not applied ");
            // Repeats the row without its coefficient. The loop then goes on, so each unmatched
            // vector gets its own warning, in the listing and as a message.
            record_line(r, false);
            line(Listing, "  The atom label " + label + " is not in the asymmetric unit! ");
            lkrn_front_end::Write_Message("  W A R N I N G! The atom label " + label +
                                          " is not in the asymmetric unit! ");
        }
    const int na = t::N_Amplitudes[ix(iph)];
    line(Listing, "");
    line(Listing, " ==>   Amplitudes of Symmetry Modes  ");
    out(Listing, "(a,i5)", {"       Number of independent modes: ", na});
    line(Listing, "");
    line(Listing, "   Amplitude_Name         Amplitude_value      Refinement_code     ");
    const auto &names = t::Amplitude_Names[ix(iph)];
    for (int i = 1; i <= na; ++i) {
        // An amplitude without a stored name is still listed, with a blank name.
        const std::string name = ix(i) < names.size() ? names[ix(i)] : std::string();
        // Amplitudes follow the fixed slots of the phase parameters: amplitude i is in slot
        // Fixed_Phase_Slots + i, read for pattern 1.
        out(Listing, "(6x,a,3x,f12.6,10x,f10.4)",
            {tx::fit(name, 14), t::Phase_Param_Table.value(iph, t::Fixed_Phase_Slots + i, 1),
             t::Phase_Param_Table.code(iph, t::Fixed_Phase_Slots + i, 1)});
    }
}

} // namespace lkrn_setup_phases::detail
