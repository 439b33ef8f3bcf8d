#include "library/structure_files/structure_files.h"

#include <algorithm>
#include <unordered_map>

#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/structure_files/structure_files_detail.h"

namespace lkrn_structure_files {

namespace su = lkrn_string_utilities;
namespace cs = lkrn_crystallographic_symmetry;
using lkrn_text::lower;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

namespace {

constexpr float Eight_Pi2 = 78.95683f; // single 8*pi^2
constexpr std::size_t Cif_Label_Length = 20;
constexpr std::size_t Cif_Symbol_Length = 20;
constexpr std::size_t Cif_Op_Length = 60;
constexpr std::size_t Max_Cif_Ops = 192;
constexpr int Max_Block_Entries = 21;

enum Atom_Column { Label, Type, X, Y, Z, Occ, Uiso, Biso, Atom_Columns };
constexpr std::array<std::string_view, Atom_Columns> Atom_Names = {
    "_atom_site_label",          "_atom_site_type_symbol",   "_atom_site_fract_x",
    "_atom_site_fract_y",        "_atom_site_fract_z",       "_atom_site_occupancy",
    "_atom_site_U_iso_or_equiv", "_atom_site_B_iso_or_equiv"};
constexpr std::array<std::string_view, 2> Atom_Prefixes = {"_atom_site_", "_oxford_atom_site_"};

constexpr std::array<std::string_view, 7> Aniso_Names = {
    "_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22",
    "_atom_site_aniso_U_33",  "_atom_site_aniso_U_12", "_atom_site_aniso_U_13",
    "_atom_site_aniso_U_23"};
constexpr std::array<std::string_view, 1> Aniso_Prefixes = {"_atom_site_aniso"};

// The word of a 1-based column, blank when the column is absent.
std::string_view word_of(std::span<const std::string> w, int column) {
    if (column < 1 || column > static_cast<int>(w.size()))
        return {};
    return w[static_cast<std::size_t>(column - 1)];
}

// A value with its standard deviation in parentheses; 0 and 0 when unreadable.
void value_std(std::string_view word, float &value, float &sigma) {
    std::array<float, 1> v{};
    std::array<float, 1> s{};
    int n = 0;
    su::getnum_std(word, v, s, n);
    value = v[0];
    sigma = s[0];
}

std::string cut(std::string_view s, std::size_t n) {
    return std::string(trim_right(s.substr(0, std::min(n, s.size()))));
}

Atom_Type atom_from_row(std::span<const std::string> w, const std::vector<int> &col) {
    Atom_Type a;
    a.Label = cut(word_of(w, col[Label]), Cif_Label_Length);
    if (col[Type] > 0) {
        std::string_view t = word_of(w, col[Type]);
        a.Scatt_Symbol = cut(t, 4);
        a.Chem_Symbol = detail::chem_symbol_of(t);
    } else {
        a.Chem_Symbol = detail::chem_symbol_of(a.Label);
        a.Scatt_Symbol = a.Chem_Symbol;
    }
    value_std(word_of(w, col[X]), a.X[0], a.X_Std[0]);
    value_std(word_of(w, col[Y]), a.X[1], a.X_Std[1]);
    value_std(word_of(w, col[Z]), a.X[2], a.X_Std[2]);
    if (col[Occ] > 0) {
        value_std(word_of(w, col[Occ]), a.Occ, a.Occ_Std);
    } else {
        a.Occ = 1.0f;
        a.Occ_Std = 0.0f;
    }
    float v = 0.0f;
    float s = 0.0f;
    if (col[Uiso] > 0) {
        value_std(word_of(w, col[Uiso]), v, s);
        a.Ueq = v;
        a.Biso = Eight_Pi2 * v;
        a.Biso_Std = Eight_Pi2 * s;
    } else if (col[Biso] > 0) {
        value_std(word_of(w, col[Biso]), v, s);
        a.Ueq = v / Eight_Pi2;
        a.Biso = v;
        a.Biso_Std = s;
    }
    a.U_Kind = "u_ij";
    return a;
}

std::vector<int> cif_block_table(Lines lines, int n, int &fault_line) {
    std::vector<int> table(Max_Block_Entries, n);
    table[0] = 1;
    fault_line = 0;
    auto starts = [&](int i, std::string_view key) {
        std::string_view l = trim_left(detail::line_at(lines, i));
        return l.size() >= key.size() && lower(l.substr(0, key.size())) == key;
    };
    int start = 1;
    for (int i = 1; i <= n; ++i)
        if (starts(i, "data_") && !starts(i, "data_global")) {
            start = i;
            break;
        }
    int k = 0;
    for (int i = start; i <= n; ++i) {
        if (!starts(i, "data_"))
            continue;
        if (k == Max_Block_Entries - 1) {
            fault_line = i;
            return table;
        }
        table[static_cast<std::size_t>(k++)] = i;
    }
    return table;
}

// The group from the block's symbol, else from its Hall symbol, else from its
// operators; false, with the error pair set, when none gives one.
bool cif_space_group(Lines lines, int first, int last, Space_Group_Type &spg) {
    std::string hm, hall;
    int f = first;
    Read_Cif_HM(lines, f, last, hm, Cif_Symbol_Length);
    f = first;
    Read_Cif_Hall(lines, f, last, hall, Cif_Symbol_Length);
    std::string symm_mess;
    for (const std::string *symbol : {&hm, &hall}) {
        if (symbol->empty())
            continue;
        cs::Set_SpaceGroup(*symbol, spg);
        if (!cs::ERR_Symm)
            return true;
        if (symm_mess.empty())
            symm_mess = cs::ERR_Symm_Mess;
        spg = Space_Group_Type{};
    }
    std::vector<std::string> ops(Max_Cif_Ops);
    int nops = 0;
    f = first;
    Read_Cif_Symm(lines, f, last, nops, ops, Cif_Op_Length);
    if (nops > 0) {
        ops.resize(static_cast<std::size_t>(nops));
        cs::Set_SpaceGroup("  ", spg, &ops, nops, "GEN");
        if (!cs::ERR_Symm)
            return true;
        if (symm_mess.empty())
            symm_mess = cs::ERR_Symm_Mess;
        spg = Space_Group_Type{};
    }
    if (symm_mess.empty())
        detail::set_error(" => No Space Group/No Symmetry information in this file ", 0,
                          "_symmetry_space_group_name_H-M");
    else
        detail::set_error(symm_mess, 0, "_symmetry_space_group_name_H-M");
    return false;
}

} // namespace

void Read_Cif_Atoms(Lines lines, int &first, int last, int &natoms, Atom_List_Type &atoms) {
    atoms = Atom_List_Type{};
    natoms = 0;
    std::optional<detail::Cif_Item> start = detail::find_keyword(lines, first, last, "_atom_site_");
    if (start)
        first = start->line;
    const detail::Cif_Loop_Header h =
        start ? detail::cif_loop_header(lines, start->line, last, Atom_Names, Atom_Prefixes)
              : detail::Cif_Loop_Header{std::vector<int>(Atom_Columns, 0), 0, 0};
    if (h.column[X] == 0 || h.column[Y] == 0 || h.column[Z] == 0) {
        detail::set_error(" Error reading atoms", start ? start->line : 0, "_atom_site_fract_x");
        return;
    }
    std::vector<Atom_Type> work;
    std::unordered_map<std::string, std::size_t> by_label;
    first = detail::cif_rows(lines, h.first_row, last, h.ncolumns,
                             [&](int, std::span<const std::string> w) {
                                 work.push_back(atom_from_row(w, h.column));
                                 by_label.emplace(work.back().Label, work.size() - 1);
                             });

    if (auto an = detail::find_keyword(lines, first, last, "_atom_site_aniso_")) {
        const detail::Cif_Loop_Header ha =
            detail::cif_loop_header(lines, an->line, last, Aniso_Names, Aniso_Prefixes);
        if (std::all_of(ha.column.begin(), ha.column.end(), [](int c) { return c > 0; })) {
            first = detail::cif_rows(
                lines, ha.first_row, last, ha.ncolumns, [&](int, std::span<const std::string> w) {
                    auto it = by_label.find(cut(word_of(w, ha.column[0]), Cif_Label_Length));
                    if (it == by_label.end())
                        return;
                    Atom_Type &a = work[it->second];
                    for (std::size_t k = 0; k < 6; ++k)
                        value_std(word_of(w, ha.column[k + 1]), a.U[k], a.U_Std[k]);
                    a.Thermal_Kind = "aniso";
                    a.Biso = 0.0f;
                    a.Biso_Std = 0.0f;
                });
        }
    }
    if (work.empty())
        return;
    // The working atoms start from the reset record, so handing them over is the list
    // that allocating and copying would give, without a second array of them.
    atoms.Natoms = static_cast<int>(work.size());
    atoms.Atom = std::move(work);
    natoms = atoms.Natoms;
}

void Read_Cif_Structure(Lines lines, int n, Cell_Type &cell, Space_Group_Type &spg,
                        Atom_List_Type &atoms, std::optional<char> frame,
                        std::optional<int> block) {
    atoms = Atom_List_Type{};
    spg = Space_Group_Type{};
    n = std::min(n, static_cast<int>(lines.size()));
    n = std::max(n, 0);
    // Only the first n lines are the file's, also for the look-ahead past a range.
    lines = lines.first(static_cast<std::size_t>(n));
    int fault = 0;
    const std::vector<int> table = cif_block_table(lines, n, fault);
    if (fault > 0) {
        detail::set_error(" => Too many phases in this file ", fault, "data_");
        return;
    }
    const int b = block.value_or(1);
    if (b < 1 || b >= Max_Block_Entries) {
        detail::set_error(" => Block number out of range (1 to 20): " + lkrn_runtime::int_text(b),
                          0, "data_");
        return;
    }
    const int first = table[static_cast<std::size_t>(b - 1)];
    const int last = table[static_cast<std::size_t>(b)];

    std::array<float, 6> v{};
    std::array<float, 6> s{};
    int f = first;
    Read_Cif_Cell(lines, f, last, v, &s);
    if (ERR_Form)
        return;
    lkrn_crystal_metrics::init_err_crys();
    lkrn_crystal_metrics::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell,
                                           frame.value_or('A'), lkrn_vec3::Vec3{s[0], s[1], s[2]},
                                           lkrn_vec3::Vec3{s[3], s[4], s[5]});
    if (lkrn_crystal_metrics::ERR_Crys) {
        detail::set_error(lkrn_crystal_metrics::ERR_Crys_Mess, 0, "_cell_length_a");
        return;
    }

    int natoms = 0;
    f = first;
    Read_Cif_Atoms(lines, f, last, natoms, atoms);
    if (ERR_Form)
        return;
    if (!cif_space_group(lines, first, last, spg))
        return;

    const float general = static_cast<float>(std::max(spg.Multiplicity, 1));
    for (Atom_Type &a : atoms.Atom) {
        a.Mult = cs::get_multip_pos(a.X, spg);
        a.Occ = a.Occ * static_cast<float>(a.Mult) / general;
        if (a.Occ < 1.0e-5f)
            a.Occ = static_cast<float>(a.Mult) / general;
        if (a.Thermal_Kind == "isotr") {
            a.Biso = Eight_Pi2 * a.Ueq;
        } else if (a.Thermal_Kind == "aniso") {
            a.U = lkrn_crystal_metrics::convert_u_betas(a.U, cell);
            a.U_Kind = "beta";
        }
    }
}

} // namespace lkrn_structure_files
