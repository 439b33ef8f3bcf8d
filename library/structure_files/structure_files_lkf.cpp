#include "library/structure_files/structure_files.h"

#include <algorithm>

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

// Copies a failure of the symmetry module into the module's pair.
bool symmetry_failed(int line, std::string_view field) {
    if (!cs::ERR_Symm)
        return false;
    detail::set_error(cs::ERR_Symm_Mess, line, field);
    return true;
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
