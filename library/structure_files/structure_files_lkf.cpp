#include "library/structure_files/structure_files.h"

#include <algorithm>
#include <cstdlib>

#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/structure_files/structure_files_detail.h"

namespace lkrn_structure_files {

namespace su = lkrn_string_utilities;
namespace cs = lkrn_crystallographic_symmetry;
using lkrn_text::trim_right;

namespace {

constexpr std::size_t Working_Line_Length = 132;
constexpr std::size_t Lkf_Op_Length = 40;
constexpr std::size_t Max_Ops = 192;
constexpr int Max_Phase_Entries = 21;

// Operator texts of the "gen" or "symm" lines: the left-adjusted, lower-cased
// line from column `from` on, cut to 40 characters.
std::vector<std::string> op_texts(Lines lines, const std::vector<int> &at, std::size_t from) {
    std::vector<std::string> ops;
    for (int i : at) {
        if (ops.size() == Max_Ops)
            break;
        std::string l = lkrn_text::lower(
            lkrn_text::trim_left(detail::line_at(lines, i, std::string::npos)).substr(0));
        l = l.substr(0, std::min(l.size(), Working_Line_Length));
        std::string op = l.size() >= from ? l.substr(from - 1) : std::string();
        ops.emplace_back(trim_right(op.substr(0, std::min(op.size(), Lkf_Op_Length))));
    }
    return ops;
}

// The lines of first..last whose first word is key ("gen" or "symm"), outside the magnetic
// blocks (MAG_STRUCTURE to END_MAG), whose SYMM lines are the magnetic operators.
std::vector<int> operator_lines(Lines lines, int first, int last, std::string_view key) {
    std::vector<int> found;
    bool magnetic = false;
    const int n = static_cast<int>(lines.size());
    for (int i = std::max(first, 1); i <= std::min(last, n); ++i) {
        const std::string l = lkrn_text::lower(lkrn_text::trim_left(detail::line_at(lines, i)));
        if (l.starts_with("mag_structure"))
            magnetic = true;
        else if (l.starts_with("end_mag"))
            magnetic = false;
        else if (!magnetic && l.starts_with(key) &&
                 (l.size() == key.size() || l[key.size()] == ' '))
            found.push_back(i);
    }
    return found;
}

// One operator text that reads as a rotation of determinant 1 or -1 and a translation.
bool operator_reads(std::string_view text) {
    cs::init_err_symm();
    cs::Rot3 r{};
    cs::Vec3f t{};
    cs::read_xsym(lkrn_text::trim(text), 1, r, &t);
    const int det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                    r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                    r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
    const bool ok = !cs::ERR_Symm && std::abs(det) == 1;
    cs::init_err_symm();
    return ok;
}

// Copies a failure of the symmetry module into the module's pair.
bool symmetry_failed(int line, std::string_view field) {
    if (!cs::ERR_Symm)
        return false;
    detail::set_error(cs::ERR_Symm_Mess, line, field);
    return true;
}

// True when the operator lines of key ("gen" or "symm") in first..last, if any, give the group
// spg, which `than` names; else false, with the error naming the line: a text that is no
// operator, or a group of other operators.
bool listed_group_agrees(Lines lines, int first, int last, std::string_view key,
                         const Space_Group_Type &spg, const std::string &than) {
    const std::vector<int> listed = operator_lines(lines, first, last, key);
    if (listed.empty())
        return true;
    const std::vector<std::string> ops = op_texts(lines, listed, key.size() + 2);
    for (std::size_t k = 0; k < ops.size(); ++k) {
        if (operator_reads(ops[k]))
            continue;
        detail::set_error(" => " + lkrn_text::upper(key) + " " + ops[k] +
                              " is no symmetry operator x,y,z",
                          listed[k], key);
        return false;
    }
    Space_Group_Type given;
    cs::Set_SpaceGroup(" ", given, &ops, static_cast<int>(ops.size()), "gen");
    if (symmetry_failed(listed[detail::operator_named(cs::ERR_Symm_Mess, ops)], key)) {
        cs::init_err_symm();
        return false;
    }
    if (cs::same_group_operators(given, spg))
        return true;
    detail::set_error(" => The " + lkrn_text::upper(key) + " lines give another group than " + than,
                      listed.front(), key);
    return false;
}

} // namespace

void Read_LKF_Cell(Lines lines, int first, int last, Cell_Type &cell, std::optional<char> frame) {
    init_err_form();
    std::array<float, 6> v{};
    std::array<float, 6> s{};
    int n = 0;
    int i = lkf_keyword_line(lines, first, last, "cell");
    if (i > 0)
        su::read_key_valuestd(lines, i, i, "cell", v, s, n);
    if (n != 6) {
        detail::set_error(" Bad Cell Parameters...", i, "cell");
        return;
    }
    lkrn_crystal_metrics::init_err_crys();
    Cell_Type built;
    lkrn_crystal_metrics::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, built,
                                           frame.value_or('A'));
    if (lkrn_crystal_metrics::ERR_Crys) {
        detail::set_error(lkrn_crystal_metrics::ERR_Crys_Mess, i, "cell");
        return;
    }
    built.cell_std = {s[0], s[1], s[2]};
    built.ang_std = {s[3], s[4], s[5]};
    cell = built;
}

namespace detail {

// Multiplicity, occupancy of a full site when none was given, and betas.
void complete_lkf_atoms(const Cell_Type &cell, const Space_Group_Type &spg, Atom_List_Type &atoms) {
    const float general = static_cast<float>(std::max(spg.Multiplicity, 1));
    for (int k = 0; k < atoms.Natoms; ++k) {
        Atom_Type &a = atoms.Atom[static_cast<std::size_t>(k)];
        a.Mult = cs::get_multip_pos(a.X, spg);
        if (a.Occ < 1.0e-5f)
            a.Occ = static_cast<float>(a.Mult) / general;
        if (a.Thermal_Kind == "aniso") {
            // The deviations go with their terms, as every writer takes them.
            if (a.U_Kind == "u_ij") {
                a.U = lkrn_crystal_metrics::convert_u_betas(a.U, cell);
                a.U_Std = lkrn_crystal_metrics::convert_u_betas(a.U_Std, cell);
            } else if (a.U_Kind == "b_ij") {
                a.U = lkrn_crystal_metrics::convert_b_betas(a.U, cell);
                a.U_Std = lkrn_crystal_metrics::convert_b_betas(a.U_Std, cell);
            }
            a.U_Kind = "beta";
        }
    }
}

} // namespace detail

void Read_LKF_Structure(Lines lines, int n, Cell_Type &cell, Space_Group_Type &spg,
                        Atom_List_Type &atoms, std::optional<char> frame, std::optional<int> phase,
                        Job_Info_Type *info) {
    if (info)
        *info = Job_Info_Type{};
    atoms = Atom_List_Type{};
    spg = Space_Group_Type{};
    n = std::min(n, static_cast<int>(lines.size()));
    n = std::max(n, 0);
    // Only the first n lines are the file's, also for the look-ahead past a range.
    lines = lines.first(static_cast<std::size_t>(n));
    // A tab separates words as a blank does: "Cell<tab>8.48" gave no cell, and
    // "Spgr<tab>P n m a" the group "n m a".
    std::vector<std::string> untabbed;
    if (std::any_of(lines.begin(), lines.end(),
                    [](const std::string &l) { return l.find('\t') != std::string::npos; })) {
        untabbed.assign(lines.begin(), lines.end());
        for (std::string &l : untabbed)
            std::replace(l.begin(), l.end(), '\t', ' ');
        lines = untabbed;
    }

    std::array<int, Max_Phase_Entries> table;
    table.fill(n);
    table[0] = 1;
    const std::vector<int> phase_lines = detail::lkf_prefixed_lines(lines, 1, n, "phase_");
    if (phase_lines.size() > static_cast<std::size_t>(Max_Phase_Entries)) {
        detail::set_error(" => Too many phases in this file ", phase_lines[Max_Phase_Entries],
                          "phase_");
        return;
    }
    for (std::size_t k = 0; k < phase_lines.size(); ++k)
        table[k] = phase_lines[k];
    const int p = phase.value_or(1);
    if (p < 1 || p >= Max_Phase_Entries) {
        detail::set_error(" => Phase number out of range (1 to 20): " + lkrn_runtime::int_text(p),
                          0, "phase");
        return;
    }
    const int first = table[static_cast<std::size_t>(p - 1)];
    const int last = table[static_cast<std::size_t>(p)];

    if (info)
        Read_Job_Info(lines, first, last, *info);
    Read_LKF_Cell(lines, first, last, cell, frame);
    if (ERR_Form)
        return;

    init_err_form();
    std::string symbol;
    int at = 0;
    for (std::string_view key : {"spgr", "spaceg"}) {
        if (auto item = detail::find_lkf_keyword(lines, first, last, key)) {
            symbol = std::string(
                trim_right(item->value.substr(0, std::min<std::size_t>(20, item->value.size()))));
            at = item->line;
        }
        if (!symbol.empty())
            break;
    }
    if (!symbol.empty()) {
        cs::Set_SpaceGroup(symbol, spg);
        if (symmetry_failed(at, "spgr")) {
            spg = Space_Group_Type{};
            return;
        }
        // Operator lines beside the symbol must give its group: the symbol won without a
        // word over lines that named another, and the atoms were spread by the wrong one.
        for (std::string_view key : {"gen", "symm"})
            if (!listed_group_agrees(lines, first, last, key, spg, "the symbol " + symbol)) {
                spg = Space_Group_Type{};
                return;
            }
    } else {
        detail::set_error(" Problems reading the Space Group symbol/number", 0, "spgr");
        const std::vector<int> gen = detail::lkf_prefixed_lines(lines, first, last, "gen");
        const std::vector<int> symm = detail::lkf_prefixed_lines(lines, first, last, "symm");
        if (gen.empty() && symm.empty())
            return;
        const bool use_gen = !gen.empty();
        const std::vector<std::string> ops =
            use_gen ? op_texts(lines, gen, 5) : op_texts(lines, symm, 6);
        const std::string mess = ERR_Form_Mess;
        cs::Set_SpaceGroup(" ", spg, &ops, static_cast<int>(ops.size()), use_gen ? "gen" : "fix");
        const std::vector<int> &at_lines = use_gen ? gen : symm;
        if (symmetry_failed(at_lines[detail::operator_named(cs::ERR_Symm_Mess, ops)],
                            use_gen ? "gen" : "symm")) {
            spg = Space_Group_Type{};
            return;
        }
        // SYMM lines beside GEN lines must give the group of the generators, which won.
        if (use_gen && !listed_group_agrees(lines, first, last, "symm", spg, "the GEN lines")) {
            spg = Space_Group_Type{};
            return;
        }
        // The missing symbol stays reported unless atoms are read after it.
        detail::set_error(mess, 0, "spgr");
    }

    const std::vector<int> counted = detail::lkf_prefixed_lines(lines, first, last, "atom");
    if (counted.empty())
        return;
    lkrn_atoms::Allocate_Atom_List(static_cast<int>(counted.size()), atoms);
    const std::vector<detail::Lkf_Atom_Item> items = detail::lkf_atom_items(lines, first, last);
    int c = 0;
    bool failed = false;
    std::string fail_mess;
    Form_Error_Place fail_place;
    Atom_Type atom;
    for (const detail::Lkf_Atom_Item &item : items) {
        if (!detail::read_atom_item(lines, item, atom)) {
            // The first atom that fails is the one reported; the others are still read.
            if (!failed) {
                failed = true;
                fail_mess = ERR_Form_Mess;
                fail_place = ERR_Form_Place;
            }
            continue;
        }
        atoms.Atom[static_cast<std::size_t>(c++)] = atom;
    }
    atoms.Natoms = c;
    init_err_form();
    detail::complete_lkf_atoms(cell, spg, atoms);
    if (failed) {
        detail::set_error(fail_mess, fail_place.line, fail_place.field);
    }
}

namespace detail {

// The operator a message of the symmetry module ends with, as its line should be named; the
// first when it names none.
std::size_t operator_named(std::string_view mess, const std::vector<std::string> &ops) {
    const std::string_view m = lkrn_text::trim_right(mess);
    for (std::size_t k = 0; k < ops.size(); ++k) {
        const std::string_view op = lkrn_text::trim(ops[k]);
        if (!op.empty() && m.size() > op.size() && m.ends_with(op) &&
            m[m.size() - op.size() - 1] == ' ')
            return k;
    }
    return 0;
}

} // namespace detail

} // namespace lkrn_structure_files
