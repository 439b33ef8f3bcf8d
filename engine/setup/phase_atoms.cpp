// The phase data block with its symmetry and initial atom table, and the
// unit-cell content, occupancies and density that follow it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "engine/codes/codewords.h"
#include "engine/codes/param_names.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/first_site.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "engine/setup/atom_tables.h"
#include "engine/setup/magnetic_atom_tables.h"
#include "engine/setup/phase_common.h"
#include "engine/setup/phase_steps.h"
#include "engine/setup/phase_symmetry.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/scattering_tables/scattering_tables.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_setup_phases {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Atom_Slot;
namespace pst = lkrn_phase_setup_tables;
namespace cs = lkrn_crystallographic_symmetry;
using detail::ix;
using detail::Listing;
using detail::out;

using detail::Site_Factor;

int atom_offset(int iph) {
    int n = 0;
    for (int p = 1; p < iph; ++p)
        n += t::Phase_Header[ix(p)].Nat;
    return n;
}

cs::Vec3f position(int k) {
    auto &a = t::Atom_Param_Table;
    return {a.value(k, Atom_Slot::X), a.value(k, Atom_Slot::Y), a.value(k, Atom_Slot::Z)};
}

// " NAME" of the atom's parameter in slot s, added to a list of names.
void add_param_name(std::string &names, int iph, int k, int s) {
    std::string name;
    lkrn_param_names::Atom_Param_Name(k, s, iph, name);
    names += " " + std::string(lkrn_text::trim(name));
}

// The parameter number a term's codeword carries (the codes are not decoded here); 0: fixed.
int number(int k, int s) {
    const float code = t::Atom_Param_Table.code(k, s);
    return std::fabs(code) < 1.0e-7f ? 0 : lkrn_codewords::Split_Codeword(code).n;
}

// The line that names the atom and what is wrong with it, on the listing and the console, then
// the stop.
void stop_naming_atom(int iph, int k, const std::string &what) {
    const std::string line = lkrn_runtime::write_fmt("(a,i3,a)", {" => Phase", iph, ": atom "}) +
                             std::string(lkrn_text::trim(t::Atom[ix(k)])) + what;
    lkrn_runtime::write_record(Listing, line);
    lkrn_front_end::Write_Message(line);
    lkrn_front_end::Stop_Warning(" The refinement stops; the control file is not rewritten", 1);
}

// An atom whose occupancy starts at 0 scatters nothing: every refined term the occupancy
// multiplies (coordinates, B, anisotropic terms, moments, form-factor terms) has no
// derivative, the matrix is singular, and its stop named the first of them as if it were the
// fault.
void refined_atom_without_occupancy(int iph, int k) {
    auto &a = t::Atom_Param_Table;
    if (a.value(k, Atom_Slot::Occ) != 0.0f || std::abs(t::Phase_Header[ix(iph)].Jbt) == 2)
        return;
    std::string terms;
    for (int s = 1; s <= t::Atom_Slots; ++s)
        if (s != Atom_Slot::Occ && number(k, s) != 0)
            add_param_name(terms, iph, k, s);
    if (!terms.empty())
        stop_naming_atom(iph, k,
                         " starts with occupancy 0, where its refined" + terms +
                             " have no derivative: start it from a value other than 0");
}

// A shift of a coordinate (or of an anisotropic term) that the site symmetry of an atom without
// moment averages to nothing changes no intensity to first order: every operator that fixes the
// site maps the pattern's slope onto itself, so only the shift's mean over them counts, here 0. Its
// normal-matrix diagonal is rounding noise that passes the diagonal test; its shifts are noise
// over noise (y of an atom on a mirror went from 1/4 to 249, written back after a normal end).
// The line that names the atom and those parameters, then the stop; nothing when a term
// outside the site's shares the parameter, or when the atom's own terms break its symmetry.
void refined_term_fixed_by_site(int iph, int k) {
    using Mat = std::array<std::array<double, 3>, 3>;
    const auto &h = t::Phase_Header[ix(iph)];
    const bool aniso = t::N_t(k) == 2;
    // The global searches move their coded values without derivatives.
    // A crystal and magnetic phase (Jbt 10) holds the argument for its atoms without moments,
    // which only the nuclear structure factors see.
    if ((h.Jbt != 0 && h.Jbt != 10) || (t::N_t(k) != 0 && !aniso) || std::abs(t::Cry) == 2 ||
        std::abs(t::Cry) == 3)
        return;
    auto &a = t::Atom_Param_Table;
    const auto &g = t::Phase_Symmetry[ix(iph)].Space_Group;
    int order = 1;
    std::vector<int> ops;
    std::vector<cs::Vec3f> shifts;
    cs::get_stabilizer(lkrn_math_general::modulo_lat(position(k)), g, order, ops, shifts);
    if (order <= 1)
        return;
    std::vector<Mat> rot;
    for (int o = 0; o < order && o < static_cast<int>(ops.size()); ++o) {
        const auto &r = g.SymOp[static_cast<std::size_t>(ops[static_cast<std::size_t>(o)] - 1)].Rot;
        Mat m{};
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                m[i][j] = r(i, j);
        rot.push_back(m);
    }
    // Slot to tensor element, beta11 .. beta23.
    constexpr std::array<std::array<std::size_t, 2>, 6> pair = {
        {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}}};
    auto tensor = [&](const std::array<double, 6> &b) {
        Mat t{};
        for (std::size_t q = 0; q < 6; ++q)
            t[pair[q][0]][pair[q][1]] = t[pair[q][1]][pair[q][0]] = b[q];
        return t;
    };
    // The largest element of the site mean of a shift (d of the position, b of the betas).
    auto mean_size = [&](const std::array<double, 3> &d, const Mat &b) {
        double big = 0.0;
        for (std::size_t i = 0; i < 3; ++i) {
            double v = 0.0;
            for (const Mat &r : rot)
                for (std::size_t j = 0; j < 3; ++j)
                    v += r[i][j] * d[j];
            big = std::max(big, std::fabs(v) / static_cast<double>(rot.size()));
            for (std::size_t j = 0; j < 3; ++j) {
                double w = 0.0;
                for (const Mat &r : rot)
                    for (std::size_t p = 0; p < 3; ++p)
                        for (std::size_t q = 0; q < 3; ++q)
                            w += r[i][p] * b[p][q] * r[j][q];
                big = std::max(big, std::fabs(w) / static_cast<double>(rot.size()));
            }
        }
        return big;
    };
    if (aniso) {
        std::array<double, 6> b{};
        double size = 0.0;
        for (std::size_t q = 0; q < 6; ++q) {
            b[q] = a.value(k, Atom_Slot::Beta11 + static_cast<int>(q));
            size = std::max(size, std::fabs(b[q]));
        }
        // Betas the site does not keep: the slopes need not vanish.
        const Mat beta = tensor(b);
        Mat mean{};
        for (const Mat &r : rot)
            for (std::size_t i = 0; i < 3; ++i)
                for (std::size_t j = 0; j < 3; ++j)
                    for (std::size_t p = 0; p < 3; ++p)
                        for (std::size_t q = 0; q < 3; ++q)
                            mean[i][j] +=
                                r[i][p] * beta[p][q] * r[j][q] / static_cast<double>(rot.size());
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                if (std::fabs(mean[i][j] - beta[i][j]) > 1.0e-5 * size + 1.0e-9)
                    return;
    }
    std::vector<int> slots = {Atom_Slot::X, Atom_Slot::Y, Atom_Slot::Z};
    if (aniso)
        for (int q = 0; q < 6; ++q)
            slots.push_back(Atom_Slot::Beta11 + q);
    auto in_site = [&](int s) { return std::find(slots.begin(), slots.end(), s) != slots.end(); };
    const int atoms = atom_offset(t::Nph + 1);
    auto shared_elsewhere = [&](int n) {
        for (int e = 1; e <= atoms; ++e)
            for (int s = 1; s <= t::Atom_Slots; ++s)
                if (!(e == k && in_site(s)) && number(e, s) == n)
                    return true;
        return false;
    };
    std::vector<int> seen, fixed;
    for (const int s : slots) {
        const int n = number(k, s);
        if (n <= 0 || std::find(seen.begin(), seen.end(), n) != seen.end())
            continue;
        seen.push_back(n);
        std::array<double, 3> d{};
        std::array<double, 6> b{};
        double size = 0.0;
        for (const int u : slots) {
            if (number(k, u) != n)
                continue;
            const float m = lkrn_codewords::Split_Codeword(a.code(k, u)).m;
            if (u <= Atom_Slot::Z)
                d[static_cast<std::size_t>(u - Atom_Slot::X)] = m;
            else
                b[static_cast<std::size_t>(u - Atom_Slot::Beta11)] = m;
            size = std::max(size, static_cast<double>(std::fabs(m)));
        }
        if (size > 0.0 && mean_size(d, tensor(b)) <= 1.0e-6 * size && !shared_elsewhere(n))
            fixed.push_back(n);
    }
    std::string terms;
    for (const int s : slots) {
        if (std::find(fixed.begin(), fixed.end(), number(k, s)) != fixed.end() && number(k, s) != 0)
            add_param_name(terms, iph, k, s);
    }
    if (!terms.empty())
        stop_naming_atom(iph, k,
                         " sits on a special position whose symmetry fixes its refined" + terms +
                             ", with no derivative there: give their codes 0 or start the atom "
                             "off that position");
}

void nuclear_table(int iph) {
    const auto &h = t::Phase_Header[ix(iph)];
    auto &a = t::Atom_Param_Table;
    detail::line(Listing, "");
    detail::line(Listing, " => Initial parameters ==>");
    detail::line(Listing, " Atom    Ntyp                  X         Y         Z         B         "
                          "occ.         in  fin  Spc  Mult");
    detail::line(
        Listing,
        "                             B11       B22       B33       B12       B13       B23");
    const int n0 = atom_offset(iph);
    for (int i = 1; i <= h.Nat; ++i) {
        const int k = n0 + i;
        detail::Set_Site_Factor(iph, i, k);
        const int m = pst::Mult[ix(k)];
        if (t::Sym == 1)
            detail::Site_Information(iph, k);
        out(Listing, "(1x,a,1x,a,12x,5f10.5,7x,4i5)",
            {lkrn_text::fit(t::Atom[ix(k)], 6), lkrn_text::fit(t::Typ[ix(k)], 4),
             a.value(k, Atom_Slot::X), a.value(k, Atom_Slot::Y), a.value(k, Atom_Slot::Z),
             a.value(k, Atom_Slot::Biso), a.value(k, Atom_Slot::Occ), t::In[ix(k)], t::Fin[ix(k)],
             t::Spc[ix(k)], m});
        out(Listing, "(17x,a,5f10.5)",
            {"Codes: ", a.code(k, Atom_Slot::X), a.code(k, Atom_Slot::Y), a.code(k, Atom_Slot::Z),
             a.code(k, Atom_Slot::Biso), a.code(k, Atom_Slot::Occ)});
        detail::Atom_Extension_Lines(k);
    }
    if (std::abs(h.Jbt) == 6)
        detail::Symmetry_Mode_Listing(iph);
}

// The table of the phase's kind, first match wins.
void atom_table(int iph) {
    const auto &h = t::Phase_Header[ix(iph)];
    const int kind = std::abs(h.Jbt);
    if (h.Jbt == 0 || kind == 2 || kind == 6 || h.Isy == 2)
        nuclear_table(iph);
    else if (kind == 4)
        detail::Rigid_Body_Table(iph);
    else if (kind == 10)
        detail::Crystal_Magnetic_Table(iph);
    else if (kind == 15)
        detail::Modulated_Table(iph);
    else
        detail::Magnetic_Table(iph, kind == 1 || kind == 5);
    if (kind != 4 && kind != 15)
        for (int i = 1; i <= h.Nat; ++i) {
            refined_atom_without_occupancy(iph, atom_offset(iph) + i);
            refined_term_fixed_by_site(iph, atom_offset(iph) + i);
        }
}

// Kinds that get an atom table: all but |Jbt| 3 and |Jbt| 2 without atoms.
bool has_atom_table(int iph) {
    const auto &h = t::Phase_Header[ix(iph)];
    const int kind = std::abs(h.Jbt);
    return !(kind == 3 || (kind == 2 && h.Nat == 0));
}

bool has_cell_content(int iph) {
    const int jbt = t::Phase_Header[ix(iph)].Jbt, kind = std::abs(jbt);
    return jbt == 0 || kind == 4 || kind == 6 || kind == 10;
}

// Two-character element symbol of an atom, upper case; a second character
// that is not a letter becomes a blank. The element is the one the atom scatters as: a
// magnetic form factor (MFE3) names it in characters 2-3 only for the magnetic atoms of a
// crystal-and-magnetic phase, with or without betas (a nuclear atom with N_t 1 weighed
// "Pb" as boron, a magnetic one with N_t 3 weighed "MMN3" as nothing); an atom with
// form-factor lines, betas or not, takes it from its label ("MULT" with N_t 5 weighed
// nothing).
std::string element_symbol(int k, int jbt, float &weight, int &mass_number) {
    const std::string typ = lkrn_text::fit(t::Typ[ix(k)], 4);
    const std::string label = lkrn_text::fit(t::Atom[ix(k)], 6);
    weight = 1.0f;
    mass_number = 0;
    std::string s;
    const int nt = t::N_t[ix(k)];
    if (std::abs(nt) == 4 || std::abs(nt) == 5) {
        s = label.substr(0, 2);
        // Position 20 is the number of atoms a shell, sphere or harmonic scatterer
        // stands for; for the other kinds it is f'', a radius, a coefficient or a
        // moment weight, and multiplied the atom's mass by it.
        const std::string_view kind = lkrn_text::trim(typ);
        if (kind == "SPHS" || kind == "SPHE" || kind == "SASH")
            weight = t::Atom_Param_Table.value(k, Atom_Slot::FF2);
    } else if (std::abs(jbt) == 10 && (nt == 1 || nt == 3)) {
        s = typ.substr(1, 2);
    } else {
        // An isotope ("7Li", "62Ni") took the element of its first two characters, "7L" or
        // "62", of mass 0: the cell content, ATZ and density lost the atom.
        if (std::string e = lkrn_scattering_tables::Isotope_Element(typ, mass_number); !e.empty())
            return e;
        s = typ.substr(0, 2);
    }
    s = lkrn_text::upper(s);
    if (s[1] < 'A' || s[1] > 'Z')
        s[1] = ' ';
    return s;
}

// The list of "20(5X,10(F8.4,A,A,A),/)" and "20(10(5X,F8.4,A,A,A),/)".
void entry_list(bool blanks_per_entry, int n, auto value, auto text, std::string_view sep) {
    lkrn_runtime::OutList items;
    std::vector<std::string> keep; // the texts the list points into
    keep.reserve(static_cast<std::size_t>(2 * n));
    for (int i = 1; i <= n; ++i) {
        items.add(value(i));
        items.add(" ");
        keep.push_back(text(i));
        items.add(keep.back());
        items.add(i < n ? sep : std::string_view("   "));
    }
    out(Listing, blanks_per_entry ? "(20(10(5x,f8.4,a,a,a),/))" : "(20(5x,10(f8.4,a,a,a),/))",
        items);
}

// Steps 5 to 7 on the atoms as they stand: the occupancy S of the first site and the
// mass W of the cell content normalised to it, so that S^2 W is the phase's ATZ. With
// `listing` the multiplicities, the site factors and the first site are kept and each
// atom's line is written.
struct Cell_Mass {
    float S = 1.0f, W = 0.0f;
};
Cell_Mass cell_mass(int iph, bool listing) {
    const std::size_t c = ix(iph);
    const int nat = t::Phase_Header[c].Nat;
    const auto &g = t::Phase_Symmetry[c].Space_Group;
    const float M = static_cast<float>(g.Multiplicity);
    auto &a = t::Atom_Param_Table;
    const int n0 = atom_offset(iph);
    const float s = lkrn_first_site::Occupancy_Sum(n0, nat);
    const int m1 = cs::get_multip_pos(position(n0 + 1), g);
    Cell_Mass r;
    r.S = s * M / static_cast<float>(m1);
    if (r.S == 0.0f) {
        // Nothing to normalise by: the occupations are used as given.
        if (listing)
            detail::line(Listing, " => Warning: the occupancy of the first site is zero, the "
                                  "site occupations are not normalised");
        r.S = 1.0f;
    }
    if (listing)
        pst::First_Site_Occupancy[c] = r.S;
    for (int i = 1; i <= nat; ++i) {
        const int k = n0 + i;
        const int m = cs::get_multip_pos(position(k), g);
        float w = 1.0f;
        int mass_number = 0;
        const std::string symbol = element_symbol(k, t::Phase_Header[c].Jbt, w, mass_number);
        const float f = a.value(k, Atom_Slot::Occ) / (static_cast<float>(m) / M) / r.S;
        // An isotope weighs its mass number (within 1 % of its mass), not the element's mean.
        const float mass = w * (mass_number > 0 ? static_cast<float>(mass_number)
                                                : lkrn_scattering_tables::Get_Atomic_Mass(symbol));
        r.W += static_cast<float>(m) * f * mass;
        if (!listing)
            continue;
        pst::Mult[ix(k)] = m;
        Site_Factor[ix(i)] = f;
        out(Listing, "(5a,f10.4)",
            {"      -> Atom: ", lkrn_text::fit(t::Typ[ix(k)], 4), ",  Chemical element: ", symbol,
             "  Atomic Mass: ", mass});
    }
    return r;
}

void cell_content(int iph) {
    const std::size_t c = ix(iph);
    auto &h = t::Phase_Header[c];
    const int nat = h.Nat;
    auto &a = t::Atom_Param_Table;
    const int n0 = atom_offset(iph);
    // 1. First site before the layer conversion.
    float S0 = Site_Factor[0];
    for (int i = 2; i <= nat; ++i)
        if (lkrn_first_site::Same_Site(n0 + 1, n0 + i))
            S0 += Site_Factor[ix(i)];
    pst::First_Site_Occupancy[c] = S0;
    // 2. Assumption lines.
    detail::line(Listing, "");
    detail::line(Listing, " => IT IS ASSUMED THAT THE FIRST GIVEN SITE IS FULLY OCCUPIED ");
    detail::line(Listing, "    OR THE FIRST AND SECOND ATOMS ARE IN THE SAME SITE WITH TOTAL "
                          "FULL OCCUPATION");
    detail::line(Listing, "  (If this is not the case, change the order of atoms to obtain "
                          "correct values for the content of the unit cell)");
    // 3. Mean occupancy.
    float F = 0.0f;
    for (int i = 1; i <= nat; ++i)
        F += Site_Factor[ix(i)];
    F /= static_cast<float>(nat);
    if (F < 0.9999999f)
        detail::line(Listing, "    The phase contains sites partially occupied");
    else if (F >= 1.0f)
        out(Listing, "(a,f8.4)",
            {"    The given occupation factors have been obtained mutiplying m/M by ", S0});
    // 4. Layered structures: the stacking coordinate was given in angstroms.
    const int layer = t::Phase_Commands[c].Layer_Kind;
    if (layer >= 1 && layer <= 3) {
        const float len = t::Phase_Cell[c][0][ix(layer)];
        for (int i = 1; i <= nat; ++i)
            a.value(n0 + i, layer) /= len;
    }
    // The atoms of a rigid body have no position until the body is placed: their x, y, z as
    // read gave the first site of a phase that starts with a body the multiplicity of a
    // point that is none (PbSO4 with its SO4 group first: 0.958 g/cm3 where 7.68).
    if (std::abs(h.Jbt) == 4) {
        lkrn_rigid_bodies::Rigid_Body_Setup_Fast(iph, nat, n0);
        if (lkrn_rigid_bodies::Zmatrix_Groups_Per_Phase[ix(iph)] != 0)
            lkrn_rigid_bodies::Build_Group_Molecules(iph);
    }
    // 5-6. First site after the conversion, atoms.
    const Cell_Mass cm = cell_mass(iph, true);
    const float S = cm.S, W = cm.W;
    // 7-9. ATZ and density.
    const float atz = S * S * W;
    const float V = t::Phase_Cell_Type[c].CellVol;
    const float D = V > 0.0f ? W * 1.66058f / V : 0.0f;
    if (h.ATZ >= 2.0f && lkrn_run_globals::Sequential_Mode == 0) {
        out(Listing, "(a,f14.2,a,f14.2)",
            {" => The given value of ATZ is", h.ATZ, " the program has calculated: ", atz});
        detail::line(Listing, "    The value of ATZ given in the input PCR file will be used for "
                              "quantitative analysis");
    } else {
        h.ATZ = atz;
        pst::ATZ_Computed[c] = true;
        out(Listing, "(a,f10.2)", {" => The suggested value of ATZ is", atz});
        detail::line(Listing, "    This value will be used for quantitative analysis and ouput to "
                              "the PCR/NEW file");
    }
    // 10. Content, occupation numbers, density.
    detail::line(Listing, " => The chemical content of the unit cell is: ");
    entry_list(
        false, nat,
        [&](int i) { return static_cast<float>(pst::Mult[ix(n0 + i)]) * Site_Factor[ix(i)]; },
        [&](int i) { return lkrn_text::fit(t::Typ[ix(n0 + i)], 4); }, " + ");
    detail::line(Listing, " => The normalized site occupation numbers in % are: ");
    entry_list(
        true, nat, [&](int i) { return 100.0f * Site_Factor[ix(i)]; },
        [&](int i) { return lkrn_text::fit(t::Atom[ix(n0 + i)], 6); }, " : ");
    out(Listing, "(a,f8.3,a)",
        {" => The density (volumic mass) of the compound is: ", D, " g/cm3"});
    out(detail::Summary, "(a,i2,a,f8.3,a)",
        {" => The density (volumic mass) of phase", iph, " is: ", D, " g/cm3"});
}

} // namespace

void Phase_Data_Block(int iph) {
    const std::size_t c = ix(iph);
    const auto &h = t::Phase_Header[c];
    detail::line(Listing, "");
    out(Listing, "(a,i2)", {" =>-------> Data for PHASE:", iph});
    out(Listing, "(a,i4)", {" => Number of atoms: ", h.Nat});
    out(Listing, "(a,i4)", {" => Number of distance  constraints: ", h.Dis});
    // Magnetic phases carry moment constraints where the others carry angles.
    if (std::abs(h.Jbt) == 1 || std::abs(h.Jbt) == 5)
        out(Listing, "(a,i4)", {" => Number of moment    constraints: ", h.Mom});
    else
        out(Listing, "(a,i4)", {" => Number of angle     constraints: ", h.Ang});
    Write_Phase_Symmetry(iph, Listing);
    // The short form: the full operator list and the special positions belong to the
    // symmetry file, not to the listing.
    cs::write_spacegroup(t::Phase_Symmetry[c].Space_Group, Listing);
    if (t::Sym == 1)
        detail::Symmetry_File_Head(iph);
    if (!has_atom_table(iph))
        return;
    const int kind = std::abs(h.Jbt);
    const int n0 = atom_offset(iph);
    if (h.Jbt == 0 || kind == 4 || kind == 10 || (kind == 6 && (h.Jdi == 3 || h.Jdi == 4)))
        for (int i = 1; i <= h.Nat; ++i) {
            const int k = n0 + i;
            const int nt = t::N_t[ix(k)];
            const std::string key = (nt == 1 || nt == 4 || nt == 5)
                                        ? lkrn_text::fit(t::Atom[ix(k)], 6)
                                        : lkrn_text::fit(t::Typ[ix(k)], 4);
            pst::Covalent_Radius[ix(k)] = lkrn_scattering_tables::Get_Covalent_Radius(key);
        }
    lkrn_math_general::set_epsg(0.001f);
    try {
        atom_table(iph);
    } catch (...) {
        lkrn_math_general::set_epsg_default();
        throw;
    }
    // The cell content (or, for kinds without it, its end) resets the tolerance.
}

float Write_Atom_Element_Mass(int iph) {
    const auto &h = t::Phase_Header[ix(iph)];
    if (!has_atom_table(iph) || !has_cell_content(iph) || h.Nat <= 0)
        return h.ATZ;
    const Cell_Mass cm = cell_mass(iph, false);
    return cm.S * cm.S * cm.W;
}

void Phase_Cell_Content(int iph) {
    if (!has_atom_table(iph))
        return;
    try {
        if (has_cell_content(iph) && t::Phase_Header[ix(iph)].Nat > 0)
            cell_content(iph);
    } catch (...) {
        lkrn_math_general::set_epsg_default();
        throw;
    }
    lkrn_math_general::set_epsg_default();
}

} // namespace lkrn_setup_phases
