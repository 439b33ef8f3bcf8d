#include "library/structure_files/structure_files.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/structure_files/structure_files_detail.h"

namespace lkrn_structure_files {

namespace su = lkrn_string_utilities;
namespace cm = lkrn_crystal_metrics;
namespace mo = lkrn_molecules;
using lkrn_runtime::write_fmt;
using lkrn_text::fit;
using lkrn_text::fit_right;
using lkrn_text::trim_right;

namespace {

constexpr std::size_t Atom_Field = 14;
constexpr std::size_t Cell_Field = 16;

const std::string Atom_Heading =
    "Atom  Type     x/a           y/b           z/c           Biso      "
    "    Occ           Spin    Charge    Info";
static_assert(sizeof("Atom  Type     x/a           y/b           z/c           Biso      "
                     "    Occ           Spin    Charge    Info") -
                  1 ==
              107);

} // namespace

namespace detail {

namespace {
// The reader takes the values digit by digit, which may miss the C library's nearest float:
// digits checked against the C library alone moved a term by a float step at each save.
float read_back(const std::string &number) {
    std::array<float, 1> v{};
    std::array<int, 1> iv{};
    int count = 0;
    su::getnum(number, v, iv, count);
    return v[0];
}
} // namespace

// A value without a deviation keeps the digits that give it back: five decimals left the
// betas of a 20 A cell (about 5e-4) two figures, their U a few per cent off, and a position
// held to six decimals lost its last.
std::string value_field(float value, float sigma, std::size_t width) {
    const std::string t = su::value_text_kept(value, sigma, read_back);
    // A text as wide as its field keeps it whole and one blank after it, so that
    // the free-format reader still sees the ")" and the next value.
    if (t.size() >= width)
        return t + " ";
    return fit(t, width);
}

void Lkf_Writer::header(const Cell_Type &cell, const Space_Group_Type &spg,
                        std::optional<std::string_view> title) {
    if (title)
        put("TITLE " + std::string(trim_right(*title)));
    put("!  Automatically generated LKF file (Write_LKF)");
    put("!         a               b               c            alpha           beta      "
        "      gamma");
    std::string l = "Cell ";
    for (int k = 0; k < 3; ++k)
        l += value_field(cell.cell[k], cell.cell_std[k], Cell_Field);
    for (int k = 0; k < 3; ++k)
        l += value_field(cell.ang[k], cell.ang_std[k], Cell_Field);
    put(l);
    put("!     Space Group # " + write_fmt("(i3)", {spg.Number}));
    const std::string hm(lkrn_text::trim(spg.HM_Symbol));
    // The symbol only when it builds the group's operators again (a group read from a CIF's
    // operators may carry the symbol of its type in another origin).
    const std::optional<lkrn_crystallographic_symmetry::Group_Text> text =
        spg.SymOp.empty() ? std::nullopt : lkrn_crystallographic_symmetry::group_text_of(spg);
    if (!hm.empty() && lkrn_text::lower(hm) != "unknown" &&
        (spg.SymOp.empty() || (text && !text->hall))) {
        put("Spgr  " + fit(text ? text->text : spg.HM_Symbol, 20));
        return;
    }
    // A group without a symbol the reader knows goes by its operators.
    const std::size_t n =
        std::min(spg.SymopSymb.size(), static_cast<std::size_t>(std::max(spg.Multiplicity, 0)));
    for (std::size_t k = 0; k < n; ++k)
        put("SYMM " + std::string(lkrn_text::trim(spg.SymopSymb[k])));
}

void Lkf_Writer::atoms(std::span<const Atom_Type> list, const Cell_Type *cell, bool no_atoms_line) {
    if (list.empty()) {
        if (no_atoms_line)
            put("!  No atoms ...");
        return;
    }
    std::size_t w = 4;
    for (const Atom_Type &a : list)
        w = std::max(w, lkrn_text::len_trim(a.Label));
    put("!     " + std::string(w - 3, ' ') + Atom_Heading);
    for (const Atom_Type &a : list) {
        std::string l = "Atom   " + fit_right(trim_right(a.Label), w + 1) + "  ";
        // The scattering symbol, when set, is what the reader must get back.
        const std::string scatt(lkrn_text::trim(a.Scatt_Symbol));
        l += scatt.empty() ? fit(a.Chem_Symbol, 2) + "   " : fit(scatt, 4) + " ";
        for (int k = 0; k < 3; ++k)
            l += value_field(a.X[k], a.X_Std[k], Atom_Field);
        l += value_field(a.Biso, a.Biso_Std, Atom_Field);
        l += value_field(a.Occ, a.Occ_Std, Atom_Field);
        l += write_fmt("(2f8.2)", {a.Moment, a.Charge});
        // The reader takes all that follows the "#": an info it read begins with the blank
        // written after it, which is not written twice (each save added one, and the cut to
        // 40 characters then lost the info's end).
        l += a.Info.starts_with(' ') ? "   #" + fit(a.Info, 41) : "   # " + fit(a.Info, 40);
        put(l);
        if (a.Thermal_Kind != "aniso")
            continue;
        auto terms = [&](const lkrn_atoms::Tensor6 &u, const lkrn_atoms::Tensor6 &s) {
            std::string t;
            for (int k = 0; k < 6; ++k)
                t += value_field(u[k], s[k], Atom_Field);
            return t;
        };
        if (a.U_Kind == "beta") {
            put("Beta   " + terms(a.U, a.U_Std));
            if (cell)
                put("!U_ij  " +
                    terms(cm::convert_betas_u(a.U, *cell), cm::convert_betas_u(a.U_Std, *cell)));
        } else if (a.U_Kind == "u_ij") {
            put("U_ij  " + terms(a.U, a.U_Std));
            if (cell)
                put("!Beta  " +
                    terms(cm::convert_u_betas(a.U, *cell), cm::convert_u_betas(a.U_Std, *cell)));
        }
    }
}

} // namespace detail

namespace {

std::span<const Atom_Type> listed(const Atom_List_Type &atoms) {
    const std::size_t n =
        std::min(atoms.Atom.size(), static_cast<std::size_t>(std::max(atoms.Natoms, 0)));
    return std::span<const Atom_Type>(atoms.Atom.data(), n);
}

std::span<const Atom_Type> free_atoms(const Molecular_Crystal_Type &m) {
    const std::size_t n = std::min(m.atm.size(), static_cast<std::size_t>(std::max(m.n_free, 0)));
    return std::span<const Atom_Type>(m.atm.data(), n);
}

std::string molecule_header(char type) {
    switch (type) {
    case 'C':
    case 'c':
        return "!Atom   Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ";
    case 'F':
    case 'f':
        return "!Atom   Type        X           Y           Z     N1  N2  N3      Biso        Occ ";
    case 'S':
    case 's':
        return "!Atom   Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ ";
    case 'Z':
    case 'z':
        return "!Atom   Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ ";
    default:
        return "!Atom   Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ ";
    }
}

// A type letter never set is written as a blank.
std::string letter(char c) {
    return std::string(1, c == '\0' ? ' ' : c);
}

// The block carries no tensors and the reader needs two words after the angles:
// a rotation type never set is polar ("P"), and a thermal-type position that is
// blank or announces a tensor (T, L, S) is written as ".".
std::string rotation_word(char c) {
    return std::string(1, c == '\0' || c == ' ' ? 'P' : c);
}

std::string thermal_word(std::string_view t) {
    std::string w = fit(t, 3);
    const char tensors[3] = {'T', 'L', 'S'};
    for (std::size_t i = 0; i < 3; ++i)
        if (w[i] == ' ' || lkrn_text::upper(w.substr(i, 1))[0] == tensors[i])
            w[i] = '.';
    return w;
}

template <class T> T at_or(const std::vector<T> &v, std::size_t i, T fallback = T{}) {
    return i < v.size() ? v[i] : fallback;
}

void molecule_block(detail::Lkf_Writer &out, const mo::Molecule_Type &m) {
    out.put("");
    // A name with blanks goes in quotes so that the reader takes it as one word; a
    // count of 1000 or more is written in full.
    std::string name(trim_right(m.Molecule_Name));
    if (name.find(' ') != std::string::npos)
        name = "\"" + name + "\"";
    const std::string count =
        m.N_Atoms >= 1000 ? lkrn_runtime::int_text(m.N_Atoms) : write_fmt("(i3)", {m.N_Atoms});
    out.put("MOLEX  " + count + "  " + name + "  " + letter(m.Coordinates_Type));
    out.put("!    Xc         Yc          Zc        Phi        Theta      Chi     TypeAngles "
            "TypeThermal");
    out.put(write_fmt("(6f11.5,6x,a1,10x,a3)",
                      {m.Centre[0], m.Centre[1], m.Centre[2], m.Orientation[0], m.Orientation[1],
                       m.Orientation[2], rotation_word(m.Rotation_Type),
                       thermal_word(m.Thermal_Type)}));
    out.put(write_fmt("(6i10,2x,a)",
                      {m.Centre_Code[0], m.Centre_Code[1], m.Centre_Code[2], m.Orientation_Code[0],
                       m.Orientation_Code[1], m.Orientation_Code[2], " ! Refinemencodes"}));
    out.put(molecule_header(m.Coordinates_Type));
    for (int i = 0; i < m.N_Atoms; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const lkrn_vec3::Vec3 x = at_or(m.Atom_Coord, k);
        const std::array<int, 3> c = at_or(m.Atom_Connect, k);
        out.put(
            write_fmt("(a20,2x,a4,3f12.5,3i4,2f12.5)",
                      {fit(at_or(m.Atom_Label, k), 20), fit(at_or(m.Atom_Symbol, k), 4), x[0], x[1],
                       x[2], c[0], c[1], c[2], at_or(m.Atom_Biso, k), at_or(m.Atom_Occ, k)}));
    }
}

} // namespace

void Write_LKF(int unit, const Cell_Type &cell, const Space_Group_Type &spg,
               const Atom_List_Type &atoms, std::optional<std::string_view> title) {
    init_err_form();
    detail::Lkf_Writer out;
    out.unit = unit;
    out.header(cell, spg, title);
    out.atoms(listed(atoms), &cell, true);
}

void Write_LKF_Atoms(const Atom_List_Type &atoms, std::optional<int> unit, const Cell_Type *cell) {
    init_err_form();
    detail::Lkf_Writer out;
    out.unit = unit.value_or(6);
    out.atoms(listed(atoms), cell, true);
}

void Write_LKF_Atoms_2(const Molecular_Crystal_Type &crystal, std::optional<int> unit) {
    init_err_form();
    detail::Lkf_Writer out;
    out.unit = unit.value_or(6);
    out.atoms(free_atoms(crystal), &crystal.cell, true);
}

void Write_LKF_Molecules(const Molecular_Crystal_Type &crystal, std::optional<int> unit) {
    init_err_form();
    detail::Lkf_Writer out;
    out.unit = unit.value_or(6);
    out.atoms(free_atoms(crystal), &crystal.cell, false);
    const std::size_t n =
        std::min(crystal.mol.size(), static_cast<std::size_t>(std::max(crystal.n_mol, 0)));
    for (std::size_t k = 0; k < n; ++k)
        molecule_block(out, crystal.mol[k]);
}

void Write_LKF_Molecular_Crystal(int unit, const Molecular_Crystal_Type &crystal,
                                 std::optional<std::string_view> title) {
    init_err_form();
    detail::Lkf_Writer out;
    out.unit = unit;
    out.header(crystal.cell, crystal.spg, title);
    if (out.failed)
        return;
    Write_LKF_Molecules(crystal, unit);
}

} // namespace lkrn_structure_files
