/*
 * Builds a VESTA input file as text from the settings and their viewer commands. The command list
 * is scanned twice, first for the plot limits and then for bonds and polyhedra, and the results
 * are kept in local lists until the output unit is open. The sections are then written in a fixed
 * order, so the bond rows can already tell which atoms carry polyhedra. If the file cannot be
 * opened, a console message is written and nothing else happens.
 */
#include "tools/quevalt/quevalt.h"

#include <string>
#include <string_view>

#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_quevalt {

namespace rt = lkrn_runtime;
using lkrn_text::fit;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

namespace {

// Commands are kept at 80 characters, as the viewer lines of the structure file.
std::string command80(const std::string &c) {
    return fit(c, 80);
}

// A position at or past the end, including npos from a failed find, gives an empty view, where
// substr alone would throw.
std::string_view from(std::string_view s, std::size_t pos) {
    return pos < s.size() ? s.substr(pos) : std::string_view();
}

// "A  B  distances" of a CONN command whose text after the keyword is rest.
std::string bond_entry(std::string_view rest) {
    // For " Fe O 0 2.3" the first word gives a = "Fe", the remainder starts at "O", j is 2, and
    // the result begins "Fe  O   0 2.3".
    const std::string r = fit(trim_left(rest), 80);
    const std::size_t b = r.find(' ');
    const std::string a = fit(std::string_view(r).substr(0, b), 2);
    const std::string rem = fit(trim_left(from(r, b)), 80);
    const std::size_t j = rem.find(' ') + 1; // 1-based; the text is blank-padded
    return a + "  " + rem.substr(0, j) + "  " + std::string(from(rem, j));
}

} // namespace

void Write_Quevalt_Vesta(const Quevalt_Settings &S, int natoms) {
    // The stated count may exceed the stored commands; the smaller one bounds both loops.
    const int ncmd = std::min<int>(S.n_viewer_cmd, static_cast<int>(S.viewer_cmd.size()));
    std::string bound;
    for (int k = 0; k < ncmd; ++k) {
        const std::string c = command80(S.viewer_cmd[static_cast<std::size_t>(k)]);
        // The search runs on the capitals but the text is cut from c, so both must keep the same
        // positions. The first BOX found wins.
        const std::size_t i = lkrn_string_utilities::u_case(c).find("BOX");
        if (i != std::string::npos) {
            bound = c.substr(i + 3);
            break;
        }
    }
    // One entry an atom at least; more commands than atoms add entries.
    std::vector<std::string> bonds, polys;
    bonds.reserve(static_cast<std::size_t>(std::max(natoms, 0)));
    polys.reserve(static_cast<std::size_t>(std::max(natoms, 0)));
    int poly_flag = 0;
    for (int k = 0; k < ncmd; ++k) {
        const std::string c = command80(S.viewer_cmd[static_cast<std::size_t>(k)]);
        const std::string up = lkrn_string_utilities::u_case(c);
        // CONN is tested first, so a line holding both words counts as a bond only.
        if (const std::size_t i = up.find("CONN"); i != std::string::npos) {
            bonds.push_back(bond_entry(from(c, i + 4)));
        } else if (const std::size_t i = up.find("POLY"); i != std::string::npos) {
            polys.push_back(fit(trim_left(from(c, i + 4)), 2));
            poly_flag = 1;
        }
    }

    const std::string code(trim_right(S.code));
    const std::string file = code + "_str.vesta";
    const int u = rt::free_unit();
    if (u < 0 ||
        rt::open_unit(u, file, {.status = rt::Status::Replace, .action = rt::Action::Write}) != 0) {
        rt::write_record(Console, " => Error opening the file: " + file);
        return;
    }
    auto put = [u](std::string_view s) { rt::write_record(u, s); };
    put("#VESTA_FORMAT_VERSION 3.1.9");
    put(" ");
    put(" ");
    put("CRYSTAL");
    put("TITLE");
    put("  " + std::string(trim_right(S.title)));
    put(" ");
    put("IMPORT_STRUCTURE");
    put(code + "_gen.cif");
    put(" ");
    put("IMPORT_DENSITY 1");
    // The bvs map takes precedence when both flags are set.
    if (S.bvs_map)
        put("+1.000000E+000 " + code + "_bvs.pgrid");
    else if (S.bvel_map)
        put("+1.000000E+000 " + code + "_bvel.pgrid");
    put(" ");
    put("BOUND");
    // Covers both a missing BOX command and one with nothing but blanks after it.
    if (!trim_right(bound).empty())
        put(trim_right(bound));
    else
        put("    -0.1      1.1      -0.1      1.1      -0.1     1.1 ");
    put("  0   0   0   0  0");
    put("SBOND");
    for (std::size_t k = 0; k < bonds.size(); ++k) {
        const std::string &e = bonds[k];
        // The first word of the entry is the central atom; p becomes 1 when a POLY command named
        // it. With Fe in polys, the first row reads "  1  Fe  O   0 2.3  0  1  1  0  1".
        const std::string_view a = trim_right(std::string_view(e).substr(0, e.find(' ')));
        int p = 0;
        for (const std::string &q : polys)
            if (trim_right(q) == a)
                p = 1;
        put(rt::write_fmt("(i3,a,a,5i3)", {static_cast<int>(k + 1), "  ",
                                           std::string(trim_right(e)), 0, 1, p, 0, 1}));
    }
    put("  0 0 0 0");
    put(" ");
    put("STYLE");
    put("MODEL   2  1  0");
    put("SURFS   0  1  1");
    put("SECTS  96  0");
    put("POLYS  " + rt::int_text(poly_flag));
    rt::flush_unit(u);
    rt::close_unit(u);
}

} // namespace lkrn_quevalt
