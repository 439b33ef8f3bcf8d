#include "tools/powdraw/powdraw.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>
#include <span>
#include <vector>

#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/format_kept.h"
#include "library/runtime/hooks.h"
#include "library/runtime/units.h"
#include "library/structure_files/structure_files.h"

namespace lkrn_powdraw {

namespace {

using lkrn_runtime::In;
using lkrn_runtime::write_fmt;

std::string left_adjusted(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r'))
        s.remove_suffix(1);
    return std::string(s);
}

// Columns n to 80 (1-based) of a line.
std::string columns(std::string_view line, std::size_t n, std::size_t last = 80) {
    if (line.size() < n)
        return {};
    return std::string(line.substr(n - 1, last - n + 1));
}

void fail(std::string_view text) {
    lkrn_runtime::show_message(Messages.error, text, text);
    State.state = 1;
}

std::string lower(std::string s) {
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Reads the reals of a text; all or nothing.
template <std::size_t N> bool read_reals(const std::string &text, std::array<float, N> &v) {
    std::array<float, N> r{};
    std::vector<In> targets;
    for (std::size_t i = 0; i < N; ++i)
        targets.emplace_back(r[i]);
    if (lkrn_runtime::read_list(text, std::span<const In>(targets)) != 0)
        return false;
    v = r;
    return true;
}

// Values that are not written take their defaults; values written that do not read refuse
// the file at their line: a default in their place would be a pattern of another wavelength
// or range than the file asks for.
bool keyword_values(Powdraw_State &s, const lkrn_structure_files::File_List_Type &list,
                    std::string_view file) {
    for (std::size_t n = 0; n < list.line.size(); ++n) {
        const std::string &stored = list.line[n];
        const std::string up = left_adjusted(lkrn_string_utilities::u_case(left_adjusted(stored)));
        // False, with the file refused, when the values from column `from` are written.
        const auto refused = [&](std::size_t from) {
            const std::string written = left_adjusted(columns(left_adjusted(stored), from));
            std::string_view v(written);
            while (!v.empty() && v.back() == ' ')
                v.remove_suffix(1);
            if (v.empty())
                return false;
            std::string key = left_adjusted(stored).substr(0, from - 1);
            while (!key.empty() && key.back() == ' ')
                key.pop_back();
            fail(std::string(file) + ", line " + lkrn_runtime::int_text(static_cast<int>(n + 1)) +
                 ": " + key + ": the values do not read: " + std::string(v));
            return true;
        };
        if (up.starts_with("ATOM"))
            break;
        std::string key = up.substr(0, std::min<std::size_t>(up.size(), 7));
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        const std::string as_stored = left_adjusted(stored);
        Powder_Conditions &c = s.cond;
        if (key == "TITLE") {
            c.title = left_adjusted(columns(as_stored, 6, 1000)).substr(0, 140);
        } else if (key == "SUPCEL") {
            int n1 = 0, n2 = 0, n3 = 0;
            std::string flag;
            if (lkrn_runtime::read_list(columns(up, 7), {In(n1), In(n2), In(n3), In(flag)}) != 0) {
                if (refused(7))
                    return false;
            } else {
                s.supercell = true;
                s.N1 = n1;
                s.N2 = n2;
                s.N3 = n3;
                if (!flag.empty() && flag[0] == 'Y')
                    s.save_atoms = true;
            }
        } else if (key == "UVWX") {
            std::array<float, 4> v{0.02f, -0.02f, 0.12f, 0.0015f};
            if (!read_reals(columns(up, 7), v)) {
                if (refused(7))
                    return false;
                v = {0.02f, -0.02f, 0.12f, 0.0015f};
            }
            c.U = v[0];
            c.V = v[1];
            c.W = v[2];
            c.X = v[3];
        } else if (key == "REFLIST") {
            s.save_reflections = true;
        } else if (key == "RANDOMB") {
            std::array<float, 1> v{};
            if (!read_reals(columns(up, 8), v) && refused(8))
                return false;
            s.distortion = read_reals(columns(up, 8), v) ? v[0] : 0.5f;
        } else if (key == "LAMBDA") {
            std::array<float, 1> v{};
            if (!read_reals(columns(up, 7), v) && refused(7))
                return false;
            c.lambda = read_reals(columns(up, 7), v) ? v[0] : 1.56f;
        } else if (key == "BACKGD") {
            std::array<float, 1> v{};
            if (!read_reals(columns(up, 7), v) && refused(7))
                return false;
            c.bkg = read_reals(columns(up, 7), v) ? v[0] : 20.0f;
        } else if (key == "JOBTYPE") {
            const std::string v = left_adjusted(columns(as_stored, 8, 1000));
            c.job = !v.empty() && (v[0] == 'N' || v[0] == 'n') ? 1 : 0;
        } else if (key == "PATTERN") {
            std::array<float, 3> v{};
            if (!read_reals(columns(up, 8), v)) {
                if (refused(8))
                    return false;
                v = {1.0f, 0.05f, 140.0f};
            }
            c.Thmin = v[0];
            c.step = v[1];
            c.Thmax = v[2];
        } else if (key == "SIZE_LG") {
            std::array<float, 2> v{};
            if (!read_reals(columns(up, 8), v)) {
                if (refused(8))
                    return false;
                v = {4900.0f, 4900.0f};
            }
            c.Ls = v[0];
            c.Gs = v[1];
        } else if (key == "POWFILE") {
            s.output_file = left_adjusted(columns(as_stored, 8, 1000)).substr(0, 80);
            s.output_named = !s.output_file.empty();
            if (s.output_file.empty())
                s.output_file = left_adjusted(s.code) + "_powdraw.dat";
        }
    }
    return true;
}

// A tensor line of the atom line before it, as the structure reader takes one.
bool is_tensor_line(std::string_view up) {
    return up.starts_with("U_IJ") || up.starts_with("B_IJ") || up.starts_with("BETA");
}

// The lines of the file the form does not show: each atom's tensor line by the atom's row,
// and every line of a key that is neither the program's nor the structure's.
void lines_not_shown(Powdraw_State &s, const lkrn_structure_files::File_List_Type &list) {
    static constexpr std::array<std::string_view, 17> written{
        "TITLE",   "CELL",    "SPGR",   "SPACEG",  "GEN",     "SYMM",
        "HALL",    "JOBTYPE", "LAMBDA", "UVWX",    "PATTERN", "BACKGD",
        "SIZE_LG", "REFLIST", "SUPCEL", "RANDOMB", "POWFILE"};
    s.atom_tensor.clear();
    s.kept_lines.clear();
    bool after_atom = false;
    for (const std::string &stored : list.line) {
        std::string line = left_adjusted(stored);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        const std::string up = lkrn_string_utilities::u_case(line);
        const bool tensor = after_atom && is_tensor_line(up);
        after_atom = false;
        if (line.empty())
            continue;
        if (tensor) {
            s.atom_tensor.back() = line;
            continue;
        }
        if (up.starts_with("ATOM")) {
            s.atom_tensor.emplace_back();
            after_atom = true;
            continue;
        }
        const std::string key = up.substr(0, up.find(' '));
        // A tensor line that follows no atom belongs to none: written elsewhere it would
        // become another atom's.
        if (is_tensor_line(up) || std::find(written.begin(), written.end(), key) != written.end())
            continue;
        s.kept_lines.push_back(line);
    }
}

std::string base_name(std::string_view path, char sep) {
    const auto p = path.rfind(sep);
    return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

} // namespace

void Set_Powder_Defaults(Powdraw_State &s) {
    s.input_file.clear();
    s.code.clear();
    s.output_file.clear();
    s.output_named = false;
    s.work_dir.clear();
    s.cond = Powder_Conditions{};
    s.atom_tensor.clear();
    s.kept_lines.clear();
    s.cond.title = "Default Powder Pattern (neutrons)";
    s.cond.Smax = lkrn_math_general::sind_sp(75.0f) / 1.56f;
}

float max_sin_theta_over_lambda(const Powder_Conditions &c) {
    return lkrn_math_general::sind_sp(std::min(0.5f * (c.Thmax + 10.0f), 90.0f)) / c.lambda;
}

std::string output_data_name(std::string_view field, std::string_view code) {
    std::string name = left_adjusted(field);
    if (name.empty())
        name = left_adjusted(code) + "_powdraw";
    if (name.find(".dat") == std::string::npos)
        name += ".dat";
    return name;
}

std::string code_of(std::string_view name) {
    const auto dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

void Read_Powder_LKF() {
    Powdraw_State &s = State;
    s.state = 0;
    std::string name = left_adjusted(s.input_file);
    if (name.empty())
        return;
    std::string kind;
    if (const auto dot = name.rfind('.'); dot != std::string::npos) {
        const std::string ext = lower(name.substr(dot + 1, 3));
        if (ext == "cif" || ext == "lkf")
            kind = ext;
    } else if (lkrn_runtime::file_exists(name + ".cif")) {
        kind = "cif";
        name += ".cif";
    } else if (lkrn_runtime::file_exists(name + ".lkf")) {
        kind = "lkf";
        name += ".lkf";
    }
    if (kind.empty()) {
        fail("Extention file unknown!");
        return;
    }
    s.input_file = name;
    namespace sfl = lkrn_structure_files;
    sfl::ERR_Form = false;
    sfl::ERR_Form_Mess.clear();
    sfl::File_List_Type list;
    Cell_Type cell;
    Space_Group_Type spg;
    Atom_List_Type atoms;
    sfl::Read_Structure_File(name, cell, spg, atoms, kind == "cif" ? "CIF" : "LKF", std::nullopt,
                             nullptr, kind == "lkf" ? &list : nullptr);
    if (sfl::ERR_Form) {
        fail(sfl::ERR_Form_Mess.substr(0, 150));
        return;
    }
    // The pattern takes isotropic terms: an anisotropic atom gets the Biso of its
    // tensor's Ueq (a CIF with only anisotropic terms would otherwise give 0).
    for (lkrn_atoms::Atom_Type &a : atoms.Atom)
        if (a.Thermal_Kind == "aniso" && a.Biso == 0.0f) {
            const std::string kind(lkrn_text::trim(a.U_Kind));
            const lkrn_crystal_metrics::Tensor6 u =
                kind == "beta"   ? lkrn_crystal_metrics::convert_betas_u(a.U, cell)
                : kind == "b_ij" ? lkrn_crystal_metrics::convert_b_u(a.U)
                                 : a.U;
            a.Biso = 78.95683f * lkrn_crystal_metrics::u_equiv(cell, u);
        }
    // A refused file leaves no structure of its own behind.
    if (kind == "lkf" && !keyword_values(s, list, name))
        return;
    if (kind == "lkf") {
        lines_not_shown(s, list);
    } else {
        s.atom_tensor.clear();
        s.kept_lines.clear();
    }
    s.cell = cell;
    s.spg = spg;
    s.spg_text = spg.HM_Symbol;
    s.spg_bad = spg.Multiplicity < 1;
    s.atoms = atoms;
    s.cond.Smax = max_sin_theta_over_lambda(s.cond);
}

// The structure reader takes the cell and the atoms digit by digit, which may miss the C
// library's nearest float: their numbers are checked against that reader, or each save would
// move them by a step of the float (5.535441 saved as 5.5354404, read back as 5.5354414).
float structure_read_back(const std::string &number) {
    float v = 0.0f;
    structure_number(number, v);
    return v;
}

bool structure_number(const std::string &text, float &value) {
    namespace su = lkrn_string_utilities;
    const bool held_error = su::ERR_String;
    const std::string held_message = su::ERR_String_Mess;
    std::array<float, 2> v{};
    std::array<int, 2> iv{};
    int count = 0;
    su::getnum(text, v, iv, count);
    const bool read = count == 1 && !su::ERR_String;
    su::ERR_String = held_error;
    su::ERR_String_Mess = held_message;
    if (read)
        value = v[0];
    return read;
}

namespace {
// Numbers in their layouts where those hold them, else with the digits they need, so that
// a saved job reads back as the job.
std::string kept(std::initializer_list<float> v, std::string_view edit) {
    return lkrn_runtime::write_values_kept(std::span<const float>(v.begin(), v.size()), edit);
}

std::string structure_kept(std::initializer_list<float> v, std::string_view edit) {
    return lkrn_runtime::write_values_kept(std::span<const float>(v.begin(), v.size()), edit,
                                           structure_read_back);
}
} // namespace

bool Write_Powder_LKF_File(std::string_view file) {
    Powdraw_State &s = State;
    s.input_file = base_name(file, s.separator);
    if (left_adjusted(s.code).empty())
        s.code = code_of(s.input_file);
    const Powder_Conditions &c = s.cond;
    std::string text;
    const auto line = [&](const std::string &l) {
        text += l;
        text += '\n';
    };
    line("Title  " + left_adjusted(c.title));
    line("Cell " + structure_kept({s.cell.cell[0], s.cell.cell[1], s.cell.cell[2]}, "f10.4") +
         structure_kept({s.cell.ang[0], s.cell.ang[1], s.cell.ang[2]}, "f10.2"));
    // The symbol only when it builds the group's operators again; else the operators, so
    // that a group read from a CIF's operators is read back as it was.
    const std::optional<lkrn_crystallographic_symmetry::Group_Text> group =
        s.spg.SymOp.empty() ? std::nullopt : lkrn_crystallographic_symmetry::group_text_of(s.spg);
    if (s.spg.SymOp.empty() || (group && !group->hall)) {
        line("Spgr " + (group ? group->text : left_adjusted(s.spg.HM_Symbol)));
    } else {
        const int n = std::min(s.spg.Multiplicity, static_cast<int>(s.spg.SymopSymb.size()));
        for (int k = 0; k < n; ++k)
            line("Symm " + left_adjusted(s.spg.SymopSymb[static_cast<std::size_t>(k)]));
    }
    line(c.job == 1 ? "Jobtype   Neutrons" : "Jobtype   X-rays");
    line("Lambda " + kept({c.lambda}, "f12.5"));
    line("UVWX " + kept({c.U, c.V, c.W, c.X}, "f15.5"));
    line("Pattern " + kept({c.Thmin, c.step, c.Thmax}, "f12.2"));
    line("Backgd " + kept({c.bkg}, "f12.3"));
    // A size too large for its ten columns (10^7 A: no broadening) takes an exponent, so
    // that the file is read back as it was.
    const auto sized = [](float v) {
        const std::string f = write_fmt("(f10.2)", {v});
        return f.find('*') == std::string::npos ? kept({v}, "f10.2") : write_fmt("(e10.3)", {v});
    };
    line("Size_LG " + sized(c.Ls) + sized(c.Gs));
    if (s.save_reflections)
        line("Reflist ");
    if (s.supercell) {
        line("SupCel " + write_fmt("(3i4)", {s.N1, s.N2, s.N3}) +
             (s.save_atoms ? "    Y" : "    N"));
        line("RandomB " + write_fmt("(f12.3)", {s.distortion}));
    }
    // The pattern's name when the file gave one or it is not the one the saved file's name
    // gives, so that the saved file opened again names the pattern as the job did. Before the
    // atoms: the reader takes no keyword after the first one.
    if (const std::string out = left_adjusted(s.output_file);
        !out.empty() && (s.output_named || out != output_data_name("", s.code)))
        line("POWfile " + out);
    for (const std::string &l : s.kept_lines)
        line(l);
    for (int i = 0; i < s.atoms.Natoms; ++i) {
        const auto &a = s.atoms.Atom[i];
        std::string label = a.Label.substr(0, std::min<std::size_t>(a.Label.size(), 8));
        label.resize(8, ' ');
        line("Atom " + label +
             std::string(4 - std::min<std::size_t>(left_adjusted(a.Chem_Symbol).size(), 4), ' ') +
             left_adjusted(a.Chem_Symbol).substr(0, 4) +
             structure_kept({a.X[0], a.X[1], a.X[2]}, "f14.4") +
             structure_kept({a.Biso, a.Occ}, "f12.4"));
        if (const auto row = static_cast<std::size_t>(i);
            row < s.atom_tensor.size() && !s.atom_tensor[row].empty())
            line(s.atom_tensor[row]);
    }
    if (const int ios = lkrn_runtime::replace_file_text(std::string(file), text); ios != 0) {
        fail("Error writing the file " + std::string(file) + ": " +
             lkrn_runtime::file_error_message(ios));
        return false;
    }
    return true;
}

bool Write_Template_LKF_File(std::string_view file) {
    Powdraw_State &s = State;
    s.input_file = base_name(file, s.separator);
    const auto dot = s.input_file.find('.');
    s.code = dot == std::string::npos ? std::string() : s.input_file.substr(0, dot);
    s.output_file = left_adjusted(s.code) + "_powdraw.dat";
    const Powder_Conditions &c = s.cond;
    const std::string text =
        "Title  Powder diffraction pattern calculation for SrTiO3\n"
        "Cell     3.900   3.900  3.900   90.0  90.0  90.0\n"
        "Spgr  P m -3 m\n"
        "Jobtype   neutrons\n"
        "Lambda " +
        kept({c.lambda}, "f12.5") + "\n" + "UVWX " + kept({c.U, c.V, c.W, c.X}, "f15.5") + "\n" +
        "Pattern " + kept({c.Thmin, c.step, c.Thmax}, "f12.2") + "\n" + "Backgd " +
        kept({c.bkg}, "f12.3") + "\n" + "Size_LG " + write_fmt("(2f10.2)", {c.Ls, c.Gs}) + "\n" +
        "POWfile " + left_adjusted(s.output_file) + "\n" +
        "Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000\n"
        "Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   1.000\n"
        "Atom   O    O    0.5000  0.0000  0.0000  0.5300   3.000\n";
    if (const int ios = lkrn_runtime::replace_file_text(std::string(file), text); ios != 0) {
        fail("Error writing the file " + std::string(file) + ": " +
             lkrn_runtime::file_error_message(ios));
        return false;
    }
    return true;
}

} // namespace lkrn_powdraw
