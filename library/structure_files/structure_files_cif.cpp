#include "library/structure_files/structure_files.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>

#include "library/foundation/string_util.h"
#include "library/runtime/finite_check.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/scattering_tables/scattering_tables.h"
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
// The same terms as B = 8 pi^2 U, or as the betas of exp(-(beta_11 h^2 + ... + 2 beta_12 hk
// + ...)): an anisotropic loop of either left its atoms isotropic without a word.
constexpr std::array<std::string_view, 7> Aniso_B_Names = {
    "_atom_site_aniso_label", "_atom_site_aniso_B_11", "_atom_site_aniso_B_22",
    "_atom_site_aniso_B_33",  "_atom_site_aniso_B_12", "_atom_site_aniso_B_13",
    "_atom_site_aniso_B_23"};
constexpr std::array<std::string_view, 7> Aniso_Beta_Names = {
    "_atom_site_aniso_label",   "_atom_site_aniso_beta_11", "_atom_site_aniso_beta_22",
    "_atom_site_aniso_beta_33", "_atom_site_aniso_beta_12", "_atom_site_aniso_beta_13",
    "_atom_site_aniso_beta_23"};
struct Aniso_Kind {
    const std::array<std::string_view, 7> *names;
    std::string_view u_kind;
};
constexpr std::array<Aniso_Kind, 3> Aniso_Kinds = {
    {{&Aniso_Names, "u_ij"}, {&Aniso_B_Names, "b_ij"}, {&Aniso_Beta_Names, "beta"}}};
constexpr std::array<std::string_view, 1> Aniso_Prefixes = {"_atom_site_aniso"};

// The word of a 1-based column, blank when the column is absent.
std::string_view word_of(std::span<const std::string> w, int column) {
    if (column < 1 || column > static_cast<int>(w.size()))
        return {};
    return w[static_cast<std::size_t>(column - 1)];
}

bool value_std(std::string_view word, float &value, float &sigma) {
    return cif_number_std(word, value, sigma);
}

std::string cut(std::string_view s, std::size_t n) {
    return std::string(trim_right(s.substr(0, std::min(n, s.size()))));
}

// An atom's label as the suite's files hold it: one word, a quoted label's blanks turned to
// underscores ('O3 b' is O3_b), since every file that takes it back reads words.
std::string label_of(std::string_view word) {
    std::string l = cut(word, Cif_Label_Length);
    for (char &c : l)
        if (c == ' ' || c == '\t')
            c = '_';
    return l;
}

// The element a label names: its first two letters where they name an element ("CL3" Cl,
// "Fe1" Fe), else its first letter ("HN1" H, "OW1" O, "Ob" O, "C(11)" C).
std::string element_of_label(std::string_view label) {
    std::string e = detail::chem_symbol_of(label);
    if (e.size() == 2 && (!std::isalpha(static_cast<unsigned char>(e[1])) ||
                          lkrn_scattering_tables::find_element_row(lkrn_text::upper(e)) == 0))
        e.resize(1);
    return e;
}

Atom_Type atom_from_row(std::span<const std::string> w, const std::vector<int> &col) {
    Atom_Type a;
    a.Label = label_of(word_of(w, col[Label]));
    // An unknown type symbol ("?", ".") leaves the element to the label, as no column does.
    const std::string_view type = word_of(w, col[Type]);
    if (col[Type] > 0 && type != "?" && type != ".") {
        std::string_view t = type;
        a.Scatt_Symbol = cut(t, 4);
        a.Chem_Symbol = detail::chem_symbol_of(t);
    } else {
        a.Chem_Symbol = element_of_label(a.Label);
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

// a = b = c and alpha = beta = gamma, not 90 degrees: a cell in rhombohedral axes.
bool rhombohedral_axes(const Cell_Type &cell) {
    const auto same = [](float x, float y, float tol) { return std::abs(x - y) <= tol; };
    const float a = cell.cell[0], al = cell.ang[0];
    return same(a, cell.cell[1], 1e-4f * a) && same(a, cell.cell[2], 1e-4f * a) &&
           same(al, cell.ang[1], 0.01f) && same(al, cell.ang[2], 0.01f) && !same(al, 90.0f, 0.01f);
}

// "R -3", "R 3 c", "R-3": an R symbol with no setting after it (":H", ":R", " H", " R").
bool plain_r_symbol(std::string_view hm) {
    hm = lkrn_text::trim(hm);
    if (hm.empty() || (hm[0] != 'R' && hm[0] != 'r') || hm.find(':') != std::string_view::npos)
        return false;
    const std::string last = lower(
        hm.substr(hm.find_last_of(' ') == std::string_view::npos ? 0 : hm.find_last_of(' ') + 1));
    return hm.size() == 1 || (last != "h" && last != "r");
}

// A Hall symbol whose change of basis is an operator, as cctbx writes a setting other than
// the reference one ("-P 2ybc (z,x,y)", "-F 4vw 2vw 3 (x+1/8,y+1/8,z+1/8)"): the group of
// the symbol before it, each operator S becoming C S C^-1. False when it is no such symbol.
bool hall_with_basis(std::string_view hall, Space_Group_Type &g) {
    const std::size_t open = hall.find('(');
    const std::size_t close = hall.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open ||
        hall.substr(open, close - open).find(',') == std::string_view::npos ||
        !lkrn_text::trim(hall.substr(close + 1)).empty())
        return false;
    Space_Group_Type base;
    cs::Set_SpaceGroup(std::string(lkrn_text::trim(hall.substr(0, open))), base, nullptr,
                       std::nullopt, "HAL");
    if (cs::ERR_Symm)
        return false;
    cs::Rot3 rc{};
    cs::Vec3f tc{};
    cs::read_xsym(hall.substr(open + 1, close - open - 1), 1, rc, &tc, false);
    const auto m = [&](std::size_t i, std::size_t j) { return static_cast<double>(rc[i][j]); };
    const double det = m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
                       m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
                       m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
    if (cs::ERR_Symm || std::abs(det) < 0.5) {
        cs::init_err_symm();
        return false;
    }
    std::array<std::array<double, 3>, 3> inv{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            const std::size_t r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3,
                              c1 = (i + 2) % 3;
            inv[i][j] = (m(r0, c0) * m(r1, c1) - m(r0, c1) * m(r1, c0)) / det;
        }
    std::vector<std::string> ops;
    const std::size_t n =
        std::min(base.SymOp.size(), static_cast<std::size_t>(std::max(base.Multiplicity, 0)));
    for (std::size_t k = 0; k < n; ++k) {
        const cs::Symmetry_Operator_Type &op = base.SymOp[k];
        std::array<std::array<double, 3>, 3> rw{}; // C W
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                for (std::size_t l = 0; l < 3; ++l)
                    rw[i][j] += m(i, l) * op.Rot[l][j];
        cs::Rot3 r{};
        cs::Vec3f t{};
        for (std::size_t i = 0; i < 3; ++i) {
            double ti = static_cast<double>(tc[i]);
            for (std::size_t l = 0; l < 3; ++l)
                ti += m(i, l) * static_cast<double>(op.Tr[l]);
            for (std::size_t j = 0; j < 3; ++j) {
                double rij = 0.0;
                for (std::size_t l = 0; l < 3; ++l)
                    rij += rw[i][l] * inv[l][j];
                r[i][j] = static_cast<int>(std::lround(rij));
                // - C W C^-1 t_c
                ti -= rij * static_cast<double>(tc[j]);
            }
            ti -= std::floor(ti + 1e-6);
            t[i] = static_cast<float>(ti);
        }
        ops.push_back(cs::get_symsymbi(r, t));
    }
    const int nops = static_cast<int>(ops.size());
    cs::Set_SpaceGroup("  ", g, &ops, nops, "GEN");
    if (cs::ERR_Symm) {
        cs::init_err_symm();
        return false;
    }
    return true;
}

// The block's symbols, Hermann-Mauguin first, each that builds a group; the message of the
// first that does not when none does.
std::vector<Space_Group_Type> symbol_groups(Lines lines, int first, int last,
                                            bool rhombohedral_cell,
                                            std::vector<std::string> &symbols,
                                            std::vector<bool> &by_basis, std::string &symm_mess,
                                            std::vector<Space_Group_Type> &types) {
    std::string hm, hall;
    int f = first;
    Read_Cif_HM(lines, f, last, hm, Cif_Symbol_Length);
    f = first;
    // A Hall symbol with its change of basis runs past the room of a symbol.
    Read_Cif_Hall(lines, f, last, hall, Cif_Op_Length);
    // A plain R symbol over a cell in rhombohedral axes names the group in those axes.
    if (rhombohedral_cell && plain_r_symbol(hm))
        hm = std::string(lkrn_text::trim(hm)) + ":R";
    std::vector<Space_Group_Type> groups;
    for (const std::string *symbol : {&hm, &hall}) {
        if (symbol->empty())
            continue;
        Space_Group_Type g;
        // The Hall item is read as a Hall symbol: "P 2" there is P 1 1 2, not the HM P 1 2 1.
        if (symbol == &hall)
            cs::Set_SpaceGroup(*symbol, g, nullptr, std::nullopt, "HAL");
        else
            cs::Set_SpaceGroup(*symbol, g);
        bool basis = false;
        if (cs::ERR_Symm && symbol == &hall) {
            const std::string mess = cs::ERR_Symm_Mess;
            cs::init_err_symm();
            basis = hall_with_basis(hall, g);
            if (!basis) {
                cs::ERR_Symm = true;
                cs::ERR_Symm_Mess = mess;
            }
        }
        if (!cs::ERR_Symm) {
            groups.push_back(std::move(g));
            symbols.push_back(*symbol);
            by_basis.push_back(basis);
        } else if (symm_mess.empty()) {
            symm_mess = cs::ERR_Symm_Mess;
        }
    }
    // A Hermann-Mauguin symbol with its change of basis, as cctbx writes it ("P 32 2 1
    // (a,b,c-1/3)", past the room of a symbol), names no group but the type of one: the
    // symbol before the parenthesis.
    std::string hm_basis;
    f = first;
    Read_Cif_HM(lines, f, last, hm_basis, Cif_Op_Length);
    if (const std::size_t at = hm_basis.find('('); at != std::string::npos && at > 0) {
        const bool err = cs::ERR_Symm;
        const std::string mess = cs::ERR_Symm_Mess;
        cs::init_err_symm();
        Space_Group_Type type;
        cs::Set_SpaceGroup(lkrn_text::trim(hm_basis.substr(0, at)), type);
        if (!cs::ERR_Symm)
            types.push_back(std::move(type));
        cs::ERR_Symm = err;
        cs::ERR_Symm_Mess = mess;
    }
    return groups;
}

// The values of a CIF line: words, or texts between quotes (a quote closes before a blank
// or the end of the line); nothing after a "#" that starts a word.
std::vector<std::string> cif_values(std::string_view l) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < l.size()) {
        while (i < l.size() && (l[i] == ' ' || l[i] == '\t'))
            ++i;
        if (i >= l.size() || l[i] == '#')
            break;
        const char q = l[i];
        if (q == '\'' || q == '"') {
            std::size_t j = i + 1;
            while (j < l.size() &&
                   !(l[j] == q && (j + 1 == l.size() || l[j + 1] == ' ' || l[j + 1] == '\t')))
                ++j;
            out.emplace_back(l.substr(i + 1, j - i - 1));
            i = j + 1;
        } else {
            std::size_t j = i;
            while (j < l.size() && l[j] != ' ' && l[j] != '\t')
                ++j;
            out.emplace_back(l.substr(i, j - i));
            i = j;
        }
    }
    return out;
}

// The values of the first of the named items in first..last: its loop's column, whatever
// its other columns (an id before the operators, as cctbx writes it) and whether they are
// quoted or not, or the one value of a single item. Empty when the block has none.
std::vector<std::string> item_values(Lines lines, int first, int last,
                                     std::span<const std::string_view> names) {
    const int n = std::min(last, static_cast<int>(lines.size()));
    auto low = [&](int i) { return lower(trim_right(trim_left(detail::line_at(lines, i)))); };
    auto names_item = [names](const std::string &l) {
        return std::any_of(names.begin(), names.end(), [&](std::string_view k) {
            return l.compare(0, k.size(), k) == 0 &&
                   (l.size() == k.size() || l[k.size()] == ' ' || l[k.size()] == '\t');
        });
    };
    for (int i = std::max(first, 1); i <= n; ++i) {
        const std::string l = low(i);
        if (!names_item(l))
            continue;
        int head = i;
        while (head > first && !low(head - 1).empty() && low(head - 1)[0] == '_')
            --head;
        if (low(head - 1) != "loop_") {
            const std::vector<std::string> v = cif_values(trim_left(detail::line_at(lines, i)));
            return v.size() >= 2 ? std::vector<std::string>{cut(v[1], Cif_Op_Length)}
                                 : std::vector<std::string>{};
        }
        int columns = 0;
        int column = -1;
        int row = head;
        for (; row <= n && !low(row).empty() && low(row)[0] == '_'; ++row, ++columns)
            if (names_item(low(row)))
                column = columns;
        std::vector<std::string> ops;
        std::vector<std::string> values;
        for (; row <= n; ++row) {
            const std::string lr = low(row);
            // A blank line inside the loop separates rows as a blank does.
            if (lr.empty())
                continue;
            if (lr[0] == '_' || lr.starts_with("loop_") || lr.starts_with("data_"))
                break;
            for (std::string &v : cif_values(trim_left(detail::line_at(lines, row))))
                values.push_back(std::move(v));
            while (static_cast<int>(values.size()) >= columns) {
                if (ops.size() < Max_Cif_Ops)
                    ops.push_back(cut(values[static_cast<std::size_t>(column)], Cif_Op_Length));
                values.erase(values.begin(), values.begin() + columns);
            }
        }
        return ops;
    }
    return {};
}

// The operators of the block: its operator loop, or those of an mCIF, each of its
// operators with each of its centrings, the time reversal (",+1", ",-1") left out: the group
// of the nuclear structure. Empty when the block lists none.
std::vector<std::string> cif_operators(Lines lines, int first, int last) {
    static constexpr std::array<std::string_view, 2> names = {"_symmetry_equiv_pos_as_xyz",
                                                              "_space_group_symop_operation_xyz"};
    static constexpr std::array<std::string_view, 1> magnetic = {
        "_space_group_symop_magn_operation_xyz"};
    static constexpr std::array<std::string_view, 1> centrings = {
        "_space_group_symop_magn_centering_xyz"};
    std::vector<std::string> ops = item_values(lines, first, last, names);
    if (!ops.empty())
        return ops;
    const std::vector<std::string> m = item_values(lines, first, last, magnetic);
    if (m.empty())
        return {};
    std::vector<std::string> c = item_values(lines, first, last, centrings);
    if (c.empty())
        c.emplace_back("x,y,z");
    const auto space_part = [](const std::string &text) {
        std::size_t comma = 0;
        for (int k = 0; k < 3 && comma != std::string::npos; ++k)
            comma = text.find(',', k == 0 ? 0 : comma + 1);
        return comma == std::string::npos ? text : text.substr(0, comma);
    };
    for (const std::string &mo : m) {
        cs::Rot3 r{};
        cs::Vec3f t{};
        cs::read_xsym(space_part(mo), 1, r, &t);
        for (const std::string &co : c) {
            cs::Rot3 rc{};
            cs::Vec3f tc{};
            cs::read_xsym(space_part(co), 1, rc, &tc);
            cs::Rot3 rr{};
            cs::Vec3f tt{};
            for (std::size_t i = 0; i < 3; ++i) {
                tt[i] = t[i];
                for (std::size_t j = 0; j < 3; ++j) {
                    tt[i] += static_cast<float>(r[i][j]) * tc[j];
                    for (std::size_t k = 0; k < 3; ++k)
                        rr[i][j] += r[i][k] * rc[k][j];
                }
                tt[i] -= std::floor(tt[i] + 1e-4f);
            }
            if (ops.size() < Max_Cif_Ops)
                ops.push_back(cs::get_symsymbi(rr, tt));
        }
    }
    cs::init_err_symm();
    return ops;
}

// The group of the block. Its operators, when it lists them, decide: a symbol names the
// group only when it gives the same operators (a symbol in its default setting over a loop
// in another origin would put the atoms on other sites). A symbol that differs leaves a
// remark; operators that make no group leave the symbol's group, with a remark. False,
// with the error pair set, when nothing gives a group.
bool cif_space_group(Lines lines, int first, int last, const Cell_Type &cell, Space_Group_Type &spg,
                     std::string_view file) {
    std::string symm_mess;
    std::vector<std::string> symbols;
    std::vector<bool> by_basis;
    std::vector<Space_Group_Type> types;
    std::vector<Space_Group_Type> named = symbol_groups(lines, first, last, rhombohedral_axes(cell),
                                                        symbols, by_basis, symm_mess, types);
    std::vector<std::string> ops = cif_operators(lines, first, last);
    int nops = static_cast<int>(ops.size());
    std::string ops_mess;
    if (nops > 0) {
        ops.resize(static_cast<std::size_t>(nops));
        cs::Set_SpaceGroup("  ", spg, &ops, nops, "GEN");
        if (!cs::ERR_Symm) {
            for (std::size_t k = 0; k < named.size(); ++k)
                if (cs::same_group_operators(named[k], spg)) {
                    // A group built from a Hall symbol's change of basis has no more to give
                    // than the operators' own, which keep the file's order.
                    if (!by_basis[k])
                        spg = std::move(named[k]);
                    return true;
                }
            // An origin no table names keeps the number of the symbol's type.
            if (spg.Number == 0)
                for (const auto *list : {&named, &types})
                    for (const Space_Group_Type &g : *list)
                        if (spg.Number == 0 && cs::same_group_but_origin(spg, g))
                            spg.Number = g.Number;
            if (!symbols.empty())
                Form_Remark = " => The symmetry operators of the file are not those of \"" +
                              symbols.front() + "\": the group of the operators is used";
            return true;
        }
        ops_mess = cs::ERR_Symm_Mess;
        spg = Space_Group_Type{};
    }
    if (!named.empty()) {
        spg = std::move(named.front());
        if (!ops_mess.empty())
            Form_Remark = " => The symmetry operators of the file make no group (" +
                          std::string(lkrn_text::trim(ops_mess)) + "): the group of \"" +
                          symbols.front() + "\" is used";
        return true;
    }
    if (symm_mess.empty())
        symm_mess = ops_mess;
    // A number alone names no setting (axes, origin, cell choice).
    std::optional<detail::Cif_Item> number;
    for (std::string_view item : {"_space_group_it_number", "_symmetry_int_tables_number"})
        if (!number)
            number = detail::find_keyword(lines, first, last, item);
    if (symm_mess.empty() && number)
        detail::set_error((file.empty() ? std::string() : std::string(file) + ": ") +
                              "the file gives only the space-group number " +
                              std::string(lkrn_text::trim(number->value)) +
                              ", no symbol, Hall symbol or symmetry operators",
                          number->line, "_space_group_IT_number");
    else if (symm_mess.empty())
        detail::set_error(" => No Space Group/No Symmetry information in this file ", 0,
                          "_symmetry_space_group_name_H-M");
    else
        detail::set_error(symm_mess, 0, "_symmetry_space_group_name_H-M");
    return false;
}

// The file's values laid out as the line readers take them, whatever layout the CIF syntax
// allows: each data name on a line of its own with its value after it, wherever the file put
// that value (the next line, after a text field), loop_ and each of its names on lines of
// their own, each row of a loop on one line. A cell value on the line after its name was
// refused, and loop_ sharing a line with its names, or several items or rows on one line, lost
// the loop or the item. Data names written the DDLm way (_cell.length_a) become the
// underscore names the IUCr dictionary aliases them to (_cell_length_a); tabs and carriage
// returns separate as blanks do; a text field is one value "."; comments are dropped (a
// commented-out item was found as the item). origin holds the file line of each line.
struct Cif_Layout {
    std::vector<std::string> lines;
    std::vector<int> origin;
    int open_text = 0; // the line of a text field that no line closes
};

// The tokens of a CIF line with their quotes; nothing from a "#" that starts a token on.
void cif_tokens(std::string_view l, std::vector<std::string> &out) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::size_t i = 0;
    while (i < l.size()) {
        while (i < l.size() && blank(l[i]))
            ++i;
        if (i >= l.size() || l[i] == '#')
            return;
        std::size_t j = i + 1;
        const char q = l[i];
        if (q == '\'' || q == '"') {
            while (j < l.size() && !(l[j] == q && (j + 1 == l.size() || blank(l[j + 1]))))
                ++j;
            j = std::min(j + 1, l.size());
        } else {
            while (j < l.size() && !blank(l[j]))
                ++j;
        }
        std::string t(l.substr(i, j - i));
        std::replace(t.begin(), t.end(), '\t', ' ');
        out.push_back(std::move(t));
        i = j;
    }
}

Cif_Layout cif_layout(Lines lines) {
    Cif_Layout out;
    std::string cur;
    int cur_origin = 0;
    const auto flush = [&] {
        if (!cur.empty()) {
            out.lines.push_back(std::move(cur));
            out.origin.push_back(cur_origin);
        }
        cur.clear();
    };
    const auto start = [&](std::string_view t, int at) {
        flush();
        cur.assign(t);
        cur_origin = at;
    };
    enum class In { items, loop_names, loop_values };
    In state = In::items;
    bool waiting = false; // a data name outside a loop waits for its value
    int names = 0;        // of the loop
    int in_row = 0;       // values of the loop's current row
    const auto take = [&](std::string t, int at, bool value) {
        const std::string low = lower(t);
        const bool reserved = !value && (low.starts_with("data_") || low.starts_with("save_") ||
                                         low == "global_" || low == "stop_");
        if (reserved || (!value && low == "loop_")) {
            start(t, at);
            flush();
            state = reserved ? In::items : In::loop_names;
            waiting = false;
            names = 0;
            return;
        }
        if (!value && t[0] == '_') {
            for (std::size_t i = 0; i < t.size(); ++i)
                if (t[i] == '.')
                    t[i] = '_';
            if (state == In::loop_names) {
                start(t, at);
                flush();
                ++names;
                return;
            }
            start(t, at);
            state = In::items;
            waiting = true;
            return;
        }
        if (state == In::loop_names && names > 0) {
            state = In::loop_values;
            in_row = 0;
        }
        if (state == In::loop_values) {
            if (in_row == 0)
                start(t, at);
            else
                cur += " " + t;
            if (++in_row == names) {
                flush();
                in_row = 0;
            }
            return;
        }
        // A value of no name stays a line of its own, as the file wrote it.
        if (waiting || (!cur.empty() && cur_origin == at))
            cur += " " + t;
        else
            start(t, at);
        if (waiting)
            flush();
        waiting = false;
    };
    std::vector<std::string> tokens;
    const int n = static_cast<int>(lines.size());
    const auto line = [&](int i) {
        return std::string_view(lines[static_cast<std::size_t>(i - 1)]);
    };
    for (int i = 1; i <= n; ++i) {
        std::string_view l = line(i);
        if (l.starts_with(";")) {
            int close = i + 1;
            while (close <= n && !line(close).starts_with(";"))
                ++close;
            take(".", i, true);
            if (close > n) {
                out.open_text = i;
                break;
            }
            // Tokens may follow the closing semicolon.
            i = close;
            l = line(i).substr(1);
        }
        tokens.clear();
        cif_tokens(l, tokens);
        for (std::string &t : tokens) {
            const bool quoted = t[0] == '\'' || t[0] == '"';
            take(std::move(t), i, quoted);
        }
    }
    flush();
    return out;
}

// The block's cell items, each present, a number, finite and positive, into cell and its
// deviations (an angle left out is 90 degrees); false, with the error pair naming the file and
// the item, when one is not.
bool cell_items_valid(Lines lines, int first, int last, std::string_view file,
                      std::array<float, 6> &cell, std::array<float, 6> &cell_std,
                      std::array<int, 6> &item_line) {
    static constexpr std::array<std::string_view, 6> names = {
        "_cell_length_a",    "_cell_length_b",   "_cell_length_c",
        "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
    const std::string where = file.empty() ? std::string() : std::string(file) + ": ";
    // The item is the line's first word whole: "_cell_length_a_su" (a DDLm uncertainty) or a
    // longer name that holds the one sought is another item.
    const auto named = [&](const detail::Cif_Item &item, std::string_view name) {
        const std::string l = lower(trim_left(detail::line_at(lines, item.line)));
        return l.compare(0, name.size(), lower(name)) == 0 &&
               (l.size() == name.size() || l[name.size()] == ' ');
    };
    for (std::size_t k = 0; k < names.size(); ++k) {
        std::optional<detail::Cif_Item> item = detail::find_keyword(lines, first, last, names[k]);
        while (item && !named(*item, names[k]))
            item = detail::find_keyword(lines, item->line + 1, last, names[k]);
        cell[k] = 90.0f;
        cell_std[k] = 0.0f;
        item_line[k] = 0;
        // The angles of a cell may be left out for 90 degrees, its lengths never.
        if (!item) {
            if (k >= 3)
                continue;
            detail::set_error(where + std::string(names[k]) + " is missing", 0, names[k]);
            return false;
        }
        const std::string word(lkrn_text::trim(item->value));
        float v = 0.0f;
        float s = 0.0f;
        std::string why;
        if (!value_std(word, v, s))
            why = " is not a number: " + (word.empty() ? std::string("(blank)") : word);
        else if (!std::isfinite(v))
            why = " is not a finite number: " + word;
        else if (v <= 0.0f)
            why = " is not positive: " + word;
        if (!why.empty()) {
            detail::set_error(where + std::string(names[k]) + why, item->line, names[k]);
            return false;
        }
        cell[k] = v;
        cell_std[k] = s;
        item_line[k] = item->line;
    }
    return true;
}

// The first loop of first..last whose header starts with one of starts (lines beginning
// so, caseless, none beginning with an excluded prefix) and holds every needed column.
std::optional<detail::Cif_Loop_Header>
find_loop(Lines lines, int first, int last, std::span<const std::string_view> starts,
          std::string_view excluded, std::span<const std::string_view> names,
          std::span<const std::string_view> prefixes, std::span<const int> needed, int &at) {
    const int n = std::min(last, static_cast<int>(lines.size()));
    for (int i = std::max(first, 1); i <= n; ++i) {
        const std::string l = lower(trim_left(detail::line_at(lines, i)));
        const bool start = std::any_of(starts.begin(), starts.end(), [&](std::string_view p) {
            return l.compare(0, p.size(), p) == 0;
        });
        if (!start || (!excluded.empty() && l.compare(0, excluded.size(), excluded) == 0))
            continue;
        detail::Cif_Loop_Header h = detail::cif_loop_header(lines, i, last, names, prefixes);
        if (std::all_of(needed.begin(), needed.end(), [&](int c) { return h.column[c] > 0; })) {
            at = i;
            return h;
        }
        i = std::max(i, h.first_row - 1);
    }
    return std::nullopt;
}

// A loop whose last row lacks values (a file cut short) would lose that atom without a
// word: refused with the row as it stands.
void cut_loop(Lines lines, int row, int last, const std::string &where, std::string_view loop) {
    std::string text;
    const int n = std::min(last, static_cast<int>(lines.size()));
    for (int i = row; i <= n; ++i) {
        const std::string_view l = lkrn_text::trim(detail::line_at(lines, i));
        if (l.empty() || l[0] == '_' ||
            lower(l.substr(0, std::min<std::size_t>(5, l.size()))) == "loop_")
            break;
        if (l[0] != '#')
            text += (text.empty() ? "" : " ") + std::string(l);
    }
    detail::set_error(where + "the " + std::string(loop) +
                          " loop ends in the middle of a row (a file cut short?): " + text,
                      row, "_atom_site_label");
}

// The atom loop and the anisotropic loop, in either order, anywhere in first..last. A
// coordinate that is not a finite number stops the reading, naming the file (when known),
// the item, the atom and the line.
void read_atoms(Lines lines, int &first, int last, int &natoms, Atom_List_Type &atoms,
                std::string_view file) {
    atoms = Atom_List_Type{};
    natoms = 0;
    static constexpr std::array<std::string_view, 2> atom_starts = {"_atom_site_",
                                                                    "_oxford_atom_site_"};
    static constexpr std::array<int, 3> xyz = {X, Y, Z};
    int at = 0;
    const std::optional<detail::Cif_Loop_Header> h = find_loop(
        lines, first, last, atom_starts, "_atom_site_aniso", Atom_Names, Atom_Prefixes, xyz, at);
    if (!h) {
        const std::optional<detail::Cif_Item> start =
            detail::find_keyword(lines, first, last, "_atom_site_");
        detail::set_error(" Error reading atoms", start ? start->line : 0, "_atom_site_fract_x");
        return;
    }
    const std::string where = file.empty() ? std::string() : std::string(file) + ": ";
    std::vector<Atom_Type> work;
    // The atoms of each label in their order: a structure expanded to P 1 repeats its labels,
    // and its k-th anisotropic row of a label is that of the k-th atom so labelled.
    std::unordered_map<std::string, std::vector<std::size_t>> by_label;
    bool bad = false;
    int cut_row = 0;
    int end = detail::cif_rows(
        lines, h->first_row, last, h->ncolumns,
        [&](int row, std::span<const std::string> w) {
            if (bad)
                return;
            if (Atom_Room > 0 && static_cast<int>(work.size()) == Atom_Room) {
                detail::set_error(where + "the atom " +
                                      cut(word_of(w, h->column[Label]), Cif_Label_Length) +
                                      " is one more than the " + lkrn_runtime::int_text(Atom_Room) +
                                      " atoms that can be taken",
                                  row, std::string(Atom_Room_Field));
                bad = true;
                return;
            }
            work.push_back(atom_from_row(w, h->column));
            for (int c : xyz) {
                float v = 0.0f;
                float sd = 0.0f;
                const std::string_view word = word_of(w, h->column[c]);
                if (value_std(word, v, sd) && std::isfinite(v))
                    continue;
                detail::set_error(where + std::string(Atom_Names[c]) + " of atom " +
                                      work.back().Label +
                                      " is not a finite number: " + std::string(word),
                                  row, Atom_Names[c]);
                bad = true;
                return;
            }
            // An occupancy or displacement written but not read would take the place of the
            // value meant (a full site, no motion); CIF's unknown and inapplicable stay.
            for (int c : {Occ, Uiso, Biso}) {
                if (h->column[c] <= 0)
                    continue;
                float v = 0.0f;
                float sd = 0.0f;
                const std::string_view word = word_of(w, h->column[c]);
                // A value past the range of a real is refused with the whole file's values.
                if (word.empty() || word == "?" || word == "." || value_std(word, v, sd) ||
                    !lkrn_runtime::non_finite_item(word).empty())
                    continue;
                detail::set_error(where + std::string(Atom_Names[c]) + " of atom " +
                                      work.back().Label + " is not a number: " + std::string(word),
                                  row, Atom_Names[c]);
                bad = true;
                return;
            }
            by_label[work.back().Label].push_back(work.size() - 1);
        },
        &cut_row);
    if (bad)
        return;
    if (cut_row > 0) {
        cut_loop(lines, cut_row, last, where, "atom");
        return;
    }

    static constexpr std::array<std::string_view, 1> aniso_starts = {"_atom_site_aniso_"};
    static constexpr std::array<int, 7> all_u = {0, 1, 2, 3, 4, 5, 6};
    int aniso_at = 0;
    std::unordered_map<std::string, std::size_t> rows_of_label;
    for (const Aniso_Kind &kind : Aniso_Kinds) {
        const std::optional<detail::Cif_Loop_Header> ha = find_loop(
            lines, first, last, aniso_starts, {}, *kind.names, Aniso_Prefixes, all_u, aniso_at);
        if (!ha)
            continue;
        const int aniso_end = detail::cif_rows(
            lines, ha->first_row, last, ha->ncolumns,
            [&](int row, std::span<const std::string> w) {
                if (bad)
                    return;
                const std::string label = label_of(word_of(w, ha->column[0]));
                auto it = by_label.find(label);
                if (it == by_label.end())
                    return;
                // Rows beyond the atoms of their label fall to the last of them.
                const std::size_t k = std::min(rows_of_label[label]++, it->second.size() - 1);
                Atom_Type &a = work[it->second[k]];
                lkrn_atoms::Tensor6 u = a.U, su = a.U_Std;
                int known = 0;
                for (std::size_t k = 0; k < 6; ++k) {
                    const std::string_view word = word_of(w, ha->column[k + 1]);
                    if (value_std(word, u[k], su[k])) {
                        ++known;
                        continue;
                    }
                    if (word.empty() || word == "?" || word == "." ||
                        !lkrn_runtime::non_finite_item(word).empty())
                        continue;
                    // As in the atom loop: a term written but not read is no term of zero.
                    const std::string_view item = (*kind.names)[k + 1];
                    detail::set_error(where + std::string(item) + " of atom " + a.Label +
                                          " is not a number: " + std::string(word),
                                      row, std::string(item));
                    bad = true;
                    return;
                }
                // A row of unknown terms (an isotropic atom listed with "?") leaves the atom as
                // its site row gives it: it became anisotropic with a zero tensor, its U lost.
                if (known == 0)
                    return;
                a.U = u;
                a.U_Std = su;
                a.Thermal_Kind = "aniso";
                a.U_Kind = kind.u_kind;
                a.Biso = 0.0f;
                a.Biso_Std = 0.0f;
            },
            &cut_row);
        if (bad)
            return;
        if (cut_row > 0) {
            cut_loop(lines, cut_row, last, where, "anisotropic");
            return;
        }
        end = std::max(end, aniso_end);
        break;
    }
    first = end;
    if (work.empty())
        return;
    // The working atoms start from the reset record, so handing them over is the list
    // that allocating and copying would give, without a second array of them.
    atoms.Natoms = static_cast<int>(work.size());
    atoms.Atom = std::move(work);
    natoms = atoms.Natoms;
}

} // namespace

namespace {

// CIF's numbers: a sign, digits with one point at most and one digit at least, an exponent
// (e or E, a sign, digits), and the su as digits in parentheses, after the exponent as CIF
// has it or before it as some programs write it. getnum takes more ("1.2e" as 1.2, "1.2.3"
// as 1.23, "-" as 0), which read a damaged value as another without a word.
bool cif_numeric_form(std::string_view w) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i])))
            ++i;
        return i - from;
    };
    const auto su = [&] {
        if (i >= w.size() || w[i] != '(')
            return false;
        ++i;
        if (digits() == 0 || i >= w.size() || w[i] != ')')
            return false;
        ++i;
        return true;
    };
    if (i < w.size() && (w[i] == '+' || w[i] == '-'))
        ++i;
    std::size_t mantissa = digits();
    if (i < w.size() && w[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    const std::size_t open = w.find('(', i);
    bool with_su = i < w.size() && w[i] == '(';
    if (with_su && !su())
        return false;
    if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
        ++i;
        if (i < w.size() && (w[i] == '+' || w[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
        if (!with_su && open != std::string_view::npos && !su())
            return false;
    }
    return i == w.size();
}

} // namespace

bool cif_number_std(std::string_view word, float &value, float &sigma) {
    value = 0.0f;
    sigma = 0.0f;
    if (!cif_numeric_form(word))
        return false;
    // A CIF number may carry its sign, "+" too (+0.25, as some programs write it).
    if (word.size() > 1 && word[0] == '+' &&
        (std::isdigit(static_cast<unsigned char>(word[1])) || word[1] == '.'))
        word.remove_prefix(1);
    std::array<float, 1> v{};
    std::array<float, 1> s{};
    std::array<int, 1> iv{};
    int n = 0;
    // CIF's unknown and inapplicable are no numbers (a coordinate "." was read as 0).
    if (word == "?" || word == ".")
        return false;
    const std::size_t open = word.find('(');
    if (open == std::string_view::npos) {
        // getnum takes no "+" in an exponent (1.0E+02, as CIF writes it).
        std::string plain(word);
        if (const std::size_t e = plain.find_first_of("eE");
            e != std::string::npos && e + 1 < plain.size() && plain[e + 1] == '+')
            plain.erase(e + 1, 1);
        su::getnum_std(plain, v, s, n);
        value = v[0];
        return n == 1;
    }
    const std::size_t close = word.find(')', open);
    if (close == std::string_view::npos)
        return false;
    const auto digits_only = [](std::string_view t) {
        return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        });
    };
    std::string_view mantissa = word.substr(0, open);
    const std::string_view su_digits = word.substr(open + 1, close - open - 1);
    const std::string_view tail = word.substr(close + 1);
    // The exponent belongs to the value and its su alike, written before the parenthesis as
    // CIF has it or after it: 1.2(1)e-3 was read as 1.2(1), a thousand times too large.
    std::string_view exponent;
    if (const std::size_t e = mantissa.find_first_of("eE"); e != std::string_view::npos) {
        exponent = mantissa.substr(e + 1);
        mantissa = mantissa.substr(0, e);
        if (!tail.empty())
            return false;
    } else if (!tail.empty()) {
        if (tail[0] != 'e' && tail[0] != 'E')
            return false;
        exponent = tail.substr(1);
    }
    int power = 0;
    if (!exponent.empty() || word.find_first_of("eE") != std::string_view::npos) {
        const std::string_view mag = !exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')
                                         ? exponent.substr(1)
                                         : exponent;
        if (!digits_only(mag) || mag.size() > 3 ||
            lkrn_runtime::read_list(exponent[0] == '+' ? exponent.substr(1) : exponent, {power}) !=
                0)
            return false;
    }
    const std::size_t point = mantissa.find('.');
    const int decimals =
        point == std::string_view::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    const std::string number =
        std::string(mantissa) +
        (exponent.empty() ? std::string() : "e" + lkrn_runtime::int_text(power));
    su::getnum(number, v, iv, n);
    if (n != 1 || su::ERR_String || !digits_only(su_digits))
        return false;
    std::array<float, 1> d{};
    su::getnum(su_digits, d, iv, n);
    if (n != 1 || su::ERR_String)
        return false;
    value = v[0];
    sigma = static_cast<float>(static_cast<double>(d[0]) * std::pow(10.0, power - decimals));
    return true;
}

void Read_Cif_Atoms(Lines lines, int &first, int last, int &natoms, Atom_List_Type &atoms) {
    read_atoms(lines, first, last, natoms, atoms, {});
}

namespace {

// The block of laid-out lines 1..n.
void read_cif_structure(Lines lines, int n, Cell_Type &cell, Space_Group_Type &spg,
                        Atom_List_Type &atoms, std::optional<char> frame, std::optional<int> block,
                        std::string_view file) {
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

    // The cell as its items were checked (a number that the item search reads otherwise, such
    // as +8.48, gave a cell of 1 A).
    std::array<float, 6> v{};
    std::array<float, 6> s{};
    std::array<int, 6> item_line{};
    if (!cell_items_valid(lines, first, last, file, v, s, item_line))
        return;
    int f = first;
    lkrn_crystal_metrics::init_err_crys();
    lkrn_crystal_metrics::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell,
                                           frame.value_or('A'), lkrn_vec3::Vec3{s[0], s[1], s[2]},
                                           lkrn_vec3::Vec3{s[3], s[4], s[5]});
    if (lkrn_crystal_metrics::ERR_Crys) {
        // Lengths that passed their items close a cell with any three angles that do: when the
        // angles alone close none, the first angle out of range, or else the first angle
        // given, is where the cell fails.
        int line = 0;
        std::string_view item = "_cell_length_a";
        if (!lkrn_crystal_metrics::cell_spans_volume({1.0f, 1.0f, 1.0f}, {v[3], v[4], v[5]})) {
            static constexpr std::array<std::string_view, 3> angles = {
                "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
            for (std::size_t k = 3; k < 6; ++k)
                if (item_line[k] > 0 && v[k] >= 180.0f) {
                    line = item_line[k];
                    item = angles[k - 3];
                    break;
                }
            for (std::size_t k = 3; k < 6 && line == 0; ++k)
                if (item_line[k] > 0) {
                    line = item_line[k];
                    item = angles[k - 3];
                }
        }
        detail::set_error(lkrn_crystal_metrics::ERR_Crys_Mess, line, item);
        return;
    }

    int natoms = 0;
    f = first;
    read_atoms(lines, f, last, natoms, atoms, file);
    if (ERR_Form)
        return;
    if (!cif_space_group(lines, first, last, cell, spg, file))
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
            namespace cm = lkrn_crystal_metrics;
            const bool b = a.U_Kind == "b_ij", beta = a.U_Kind == "beta";
            const cm::Tensor6 u = b      ? cm::convert_b_u(a.U)
                                  : beta ? cm::convert_betas_u(a.U, cell)
                                         : a.U;
            // Without an isotropic column the equivalent value is the tensor's.
            if (a.Ueq <= 0.0f)
                a.Ueq = cm::u_equiv(cell, u);
            // The deviations go with their terms: every writer takes a "beta" atom's
            // deviations as betas (U deviations there came out up to c^2/2pi^2 times too large).
            if (!beta) {
                a.U = b ? cm::convert_b_betas(a.U, cell) : cm::convert_u_betas(a.U, cell);
                a.U_Std =
                    b ? cm::convert_b_betas(a.U_Std, cell) : cm::convert_u_betas(a.U_Std, cell);
            }
            a.U_Kind = "beta";
        }
    }
}

} // namespace

void Read_Cif_Structure(Lines file_lines, int n, Cell_Type &cell, Space_Group_Type &spg,
                        Atom_List_Type &atoms, std::optional<char> frame, std::optional<int> block,
                        std::string_view file) {
    atoms = Atom_List_Type{};
    spg = Space_Group_Type{};
    Form_Remark.clear();
    n = std::clamp(n, 0, static_cast<int>(file_lines.size()));
    // Only the first n lines are the file's, also for the look-ahead past a range.
    const Cif_Layout laid = cif_layout(file_lines.first(static_cast<std::size_t>(n)));
    // A text field that runs to the end of the file took every item after it (a file cut
    // short, or a ";" lost): the cell was then said to be missing.
    if (laid.open_text > 0) {
        detail::set_error((file.empty() ? std::string() : std::string(file) + ": ") +
                              "the text field that starts at this line is not closed (no line "
                              "starting with \";\" after it): a file cut short?",
                          laid.open_text, ";");
        return;
    }
    read_cif_structure(laid.lines, static_cast<int>(laid.lines.size()), cell, spg, atoms, frame,
                       block, file);
    // A fault is placed on the file's line, not on the laid-out one.
    int &line = ERR_Form_Place.line;
    if (ERR_Form && line >= 1 && line <= static_cast<int>(laid.origin.size()))
        line = laid.origin[static_cast<std::size_t>(line - 1)];
}

} // namespace lkrn_structure_files
