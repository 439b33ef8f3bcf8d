#include "tools/gquevalt/quevalt_input.h"

#include <algorithm>
#include <span>
#include <utility>

#include "library/foundation/string_util.h"
#include "library/runtime/file_names.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/format_kept.h"
#include "library/runtime/units.h"

namespace lkrn_gquevalt {

namespace sf = lkrn_structure_files;
namespace rt = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

namespace {

// Columns are 1-based in the left-adjusted line.
std::string from_column(std::string_view line, std::size_t column) {
    if (line.size() < column)
        return {};
    return std::string(trim(line.substr(column - 1)));
}

std::string after_first_blank(std::string_view line) {
    const auto b = line.find(' ');
    return b == std::string_view::npos ? std::string() : std::string(trim(line.substr(b)));
}

// A number of a limits or tolerance text in its fixed layout (an Fw.d field) when that layout
// gives quevalt the same value back, with the further digits it needs when not, so that a save
// never runs the job on a rounded value.
std::string kept_number(float v, int width, int decimals) {
    return rt::write_values_kept({&v, 1}, "f" + rt::int_text(width) + "." + rt::int_text(decimals));
}

// The two numbers of a limits text, or the fallback pair.
std::string two_numbers(std::string_view text, float a, float b, int width, int decimals) {
    float x = 0, y = 0;
    if (rt::read_list(text, {x, y}) != 0) {
        x = a;
        y = b;
    }
    return kept_number(x, width, decimals) + kept_number(y, width, decimals);
}

constexpr std::string_view Zero_Atoms = "The number of atoms is zero!, Check the CIF file ";

} // namespace

void Reset_Quevalt_Record(Quevalt_Input &in) {
    in.title.clear();
    in.space_group.clear();
    in.operators.clear();
    in.generators.clear();
    in.cell.clear();
    in.atom_count = 0;
    in.atoms.clear();
    in.atom_aniso.clear();
    in.distances = 0;
    in.restraints = 0;
    in.restraints_file = "LKRN_Restraints.tpcr";
    in.restraint_limits = "  2.500  95.00";
    in.distance_limits = "  3.200  0.000";
    in.tolerance = "   30.00";
    in.soft_bvs = 0;
    in.map_text.clear();
    in.parameter_count = 0;
    in.parameters.clear();
    in.command_count = 0;
    in.commands.clear();
    in.kept_lines.clear();
    in.file_lines = {};
}

int Read_Quevalt_LKF(std::string_view file, Quevalt_Input &record, Quevalt_Structure &st,
                     std::string &message) {
    message.clear();
    // The file's job alone: what it does not say is what quevalt does without the line (no
    // map, no ASCII map, the New values), never what an earlier job left; a file that cannot
    // be read leaves the record as it was.
    Quevalt_Input in = record;
    Reset_Quevalt_Record(in);
    in.map_kind = 3;
    in.output_kind = 1;
    st = {};
    sf::init_err_form();
    sf::Read_Structure_File(file, st.cell, st.spg, st.atoms, "LKF", std::nullopt, nullptr,
                            &in.file_lines);
    if (sf::ERR_Form || st.atoms.Natoms <= 0) {
        const std::string_view m = sf::ERR_Form ? trim(sf::ERR_Form_Mess) : std::string_view();
        message = m.empty() ? std::string(Zero_Atoms) : std::string(m);
        return 0;
    }
    in.atom_count = st.atoms.Natoms;
    in.atoms.assign(static_cast<std::size_t>(in.atom_count), std::string());

    int np = 0, nc = 0;
    const auto lines = std::span(in.file_lines.line)
                           .first(std::min<std::size_t>(
                               in.file_lines.line.size(),
                               static_cast<std::size_t>(std::max(in.file_lines.nlines, 0))));
    for (const std::string &raw : lines) {
        const std::string u = lkrn_string_utilities::u_case(trim_left(raw));
        if (u.starts_with("BVPA"))
            ++np;
        if (u.starts_with("KST_"))
            ++nc;
    }
    if (np > 0) {
        in.parameter_count = np;
        in.parameters.assign(static_cast<std::size_t>(np), std::string());
    }
    if (nc > 0) {
        in.command_count = nc;
        in.commands.assign(static_cast<std::size_t>(nc), std::string());
    }

    in.atom_aniso.assign(in.atoms.size(), std::string());
    std::string spaceg;
    std::size_t ia = 0, ip = 0, ic = 0;
    // The row of the atom whose line came last, while the next line may be its tensor.
    std::size_t last_atom = in.atoms.size();
    for (std::string &raw : lines) {
        const std::size_t atom_before = std::exchange(last_atom, in.atoms.size());
        raw = lkrn_text::adjust_left(raw);
        // The reader sees 132 columns of a line.
        const std::string_view line = trim_right(std::string_view(raw).substr(0, 132));
        const std::string up = lkrn_string_utilities::u_case(line);
        const std::string key = up.substr(0, up.find(' '));
        // quevalt takes these two requests by their first letters, RESTR_FILE among them:
        // the boxes show what it will do, so that a save neither drops nor adds one.
        if (up.starts_with("DISTAN"))
            in.distances = 1;
        if (up.starts_with("RESTR"))
            in.restraints = 1;
        // quevalt takes the title from a line beginning TITL, as SHELX writes it.
        if (up.starts_with("TITL")) {
            in.title = from_column(line, 6);
        } else if (key == "CELL") {
            in.cell = from_column(up, 5);
        } else if (key == "SPGR") {
            in.space_group = from_column(line, 6);
        } else if (key == "SPACEG") {
            // A SPGR line's symbol comes first, as the structure reader takes it.
            spaceg = from_column(line, 8);
        } else if (key == "SYMM") {
            in.operators.push_back(after_first_blank(line));
        } else if (key == "GEN") {
            in.generators.push_back(after_first_blank(line));
        } else if (key == "ATOM") {
            // Lines past the reader's atoms have no row to go to.
            if (ia < in.atoms.size()) {
                last_atom = ia;
                in.atoms[ia++] = from_column(line, 5);
            }
        } else if (key == "BVPARM") {
            if (ip < in.parameters.size())
                in.parameters[ip++] = after_first_blank(up);
        } else if (key == "KST_CMD") {
            if (ic < in.commands.size())
                in.commands[ic++] = after_first_blank(line);
        } else if (key == "DMAX") {
            // As quevalt reads it: one number is the distance limit, the angle limit then 0.
            const std::string_view rest = up.size() > 4 ? std::string_view(up).substr(4) : "";
            float d = 0;
            if (rt::read_list(rest, {d, d}) != 0 && rt::read_list(rest, {d}) == 0)
                in.distance_limits = kept_number(d, 6, 2) + kept_number(0.0f, 6, 2);
            else
                in.distance_limits = two_numbers(rest, 3.2f, 0.0f, 6, 2);
        } else if (key == "TOL") {
            float t = 0;
            if (rt::read_list(up.size() > 3 ? std::string_view(up).substr(3) : "", {t}) != 0)
                t = 30.0f; // what quevalt takes from a TOL line without a number
            in.tolerance = kept_number(t, 8, 1);
        } else if (key == "RESTR_FILE") {
            in.restraints_file = from_column(line, 11);
        } else if (key == "RESTDA") {
            in.restraint_limits =
                two_numbers(up.size() > 6 ? std::string_view(up).substr(6) : "", 2.5f, 45.0f, 8, 2);
        } else if (key == "SOFTBVS") {
            in.soft_bvs = 1;
        } else if (key == "MAP") {
            in.map_kind = 1;
            in.map_text = from_column(line, 4);
        } else if (key == "OUTMAP") {
            // The console program's word for the Denscope layout.
            in.output_kind = up.find("DSCP") != std::string::npos ? 3 : 2;
        } else if (key == "BVEL") {
            in.map_kind = 2;
            in.map_text = from_column(line, 6);
        } else if (atom_before < in.atoms.size() &&
                   (up.starts_with("U_IJ") || up.starts_with("B_IJ") || up.starts_with("BETA"))) {
            in.atom_aniso[atom_before] = std::string(line);
        } else if (up.starts_with("BVELPAR") || up.starts_with("VDIST")) {
            in.kept_lines.emplace_back(line);
        }
    }
    if (trim(in.space_group).empty())
        in.space_group = spaceg;
    if (in.parameter_count > 0)
        in.parameters_present = -1;
    if (in.command_count > 0)
        in.commands_present = -1;
    record = std::move(in);
    return record.atom_count;
}

std::vector<std::string> Quevalt_LKF_Lines(const Quevalt_Input &in) {
    std::vector<std::string> out;
    auto t = [](const std::string &s) { return std::string(trim_right(s)); };
    out.push_back("Title " + std::string(trim(in.title)));
    out.push_back("!   Unit cell parameters:  a, b, c, Alpha, Beta, Gamma");
    out.push_back("Cell  " + std::string(trim(in.cell)));
    out.push_back("!     Space Group");
    if (trim(in.space_group).empty() && (!in.operators.empty() || !in.generators.empty())) {
        for (const std::string &op : in.generators)
            out.push_back("GEN " + op);
        for (const std::string &op : in.operators)
            out.push_back("SYMM " + op);
    } else
        out.push_back("Spgr  " + std::string(trim(in.space_group)));
    if (in.atom_count >= 1) {
        out.push_back("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, "
                      "charge]");
        for (int i = 0; i < in.atom_count; ++i) {
            out.push_back("Atom " +
                          (i < static_cast<int>(in.atoms.size()) ? t(in.atoms[i]) : std::string()));
            if (i < static_cast<int>(in.atom_aniso.size()) && !in.atom_aniso[i].empty())
                out.push_back(in.atom_aniso[i]);
        }
    }
    out.push_back("!   QueVALT instructions ");
    // quevalt lists the distances and writes the restraints beside a map as well: a ticked
    // box is written whatever the map, with the limits it takes.
    if (in.distances == 1)
        out.push_back("DISTANCE ");
    if (in.restraints == 1) {
        out.push_back("RESTRAINTS ");
        out.push_back("RESTR_FILE   " + std::string(trim(in.restraints_file)));
        out.push_back("RESTDA   " + std::string(trim(in.restraint_limits)));
    }
    if (in.map_kind == 1) {
        out.push_back("SOFTBVS");
        out.push_back("!   Nx, Ny, Nz, Species, Dmax, Delta(v.u.): Nominal+/-Delta values are "
                      "output in the map and used for fractional volume estimation");
        out.push_back("MAP " + std::string(trim(in.map_text)));
    } else if (in.map_kind == 2) {
        if (in.soft_bvs == 1)
            out.push_back("SOFTBVS");
        out.push_back("!   Nx, Ny, Nz, Species, Dmax, Delta(eV): Values within Emin+delta are "
                      "counted for fractional volume estimation");
        out.push_back("BVEL " + std::string(trim(in.map_text)));
    }
    if (in.output_kind == 2)
        out.push_back("OUTMAP");
    else if (in.output_kind == 3)
        out.push_back("OUTMAP DSCP");
    if (in.parameters_present != 0)
        for (int i = 0; i < in.parameter_count && i < static_cast<int>(in.parameters.size()); ++i)
            out.push_back("BVPARM " + std::string(trim(in.parameters[i])));
    if (in.map_kind == 3 || in.distances == 1 || in.restraints == 1) {
        out.push_back("DMAX " + lkrn_text::fit(in.distance_limits, 130));
        out.push_back("TOL  " + lkrn_text::fit(in.tolerance, 130));
    }
    if (in.commands_present != 0)
        for (int i = 0; i < in.command_count && i < static_cast<int>(in.commands.size()); ++i)
            out.push_back("KST_CMD " + std::string(trim(in.commands[i])));
    out.insert(out.end(), in.kept_lines.begin(), in.kept_lines.end());
    return out;
}

bool Write_Quevalt_LKF(std::string_view file, const Quevalt_Input &in, std::string &message) {
    std::string text;
    for (const std::string &l : Quevalt_LKF_Lines(in))
        text += l + "\n";
    const int err = rt::replace_file_text(file, text);
    if (err == 0)
        return true;
    message =
        "Error writing the file " + std::string(trim(file)) + ": " + rt::file_error_message(err);
    return false;
}

std::vector<std::string> Check_Quevalt_Record(std::string_view code, const Quevalt_Input &in) {
    std::vector<std::string> m;
    auto blank = [](std::string_view s) { return trim(s).empty(); };
    if (blank(code))
        m.emplace_back("Codefil is not defined");
    if (blank(in.space_group) && in.operators.empty() && in.generators.empty())
        m.emplace_back("Space Group is not defined");
    auto rows = [&](const std::vector<std::string> &v, int n) {
        for (int i = 0; i < n; ++i)
            if (i >= static_cast<int>(v.size()) || blank(v[i]))
                return false;
        return true;
    };
    if (!rows(in.atoms, in.atom_count))
        m.emplace_back("Maybe some cells of the Atom information lines are not defined");
    if (in.parameter_count > 0 && !rows(in.parameters, in.parameter_count))
        m.emplace_back("Maybe some cells of the BVS parameters grids are not defined");
    if (in.command_count > 0 && !rows(in.commands, in.command_count))
        m.emplace_back("Maybe some cells of the KST commands grids are not defined");
    return m;
}

bool Import_CIF_File(std::string_view code, std::string &message) {
    message.clear();
    Quevalt_Structure st;
    sf::init_err_form();
    const std::string c(trim(code));
    // The file chosen, also as NaCl.CIF: the code is its name before the extension.
    sf::Read_Structure_File(rt::file_of_extension_any_case(c, ".cif").value_or(c + ".cif"), st.cell,
                            st.spg, st.atoms, "CIF");
    if (sf::ERR_Form || st.atoms.Natoms <= 0) {
        const std::string_view m = sf::ERR_Form ? trim(sf::ERR_Form_Mess) : std::string_view();
        message = m.empty() ? std::string(Zero_Atoms) : std::string(m);
        return false;
    }
    const std::string out = c + "_lkf.lkf";
    const int unit = rt::free_unit(10, 99);
    int err = rt::open_unit_replacing(unit, out);
    if (err == 0) {
        rt::write_record(unit, "Title   LKF-file imported from CIF-file:" + c + ".cif");
        sf::Write_LKF(unit, st.cell, st.spg, st.atoms);
        rt::write_record(unit, "DISTANCE");
        rt::write_record(unit, "DMAX   3.200  0.000");
        err = rt::close_unit(unit);
    }
    if (err != 0) {
        message = "Error writing the file " + out + ": " + rt::file_error_message(err);
        return false;
    }
    return true;
}

} // namespace lkrn_gquevalt
