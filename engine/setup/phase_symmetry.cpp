/*
 * Lists the symmetry of one phase on the unit the caller names. Write_Phase_Symmetry branches on
 * Isy, the way the symmetry was supplied: a space-group symbol, a Shubnikov group, or operators
 * read from file. Each branch writes its own header lines and settles whether the codes belong to
 * the hexagonal or the cubic name tables; write_operators then turns the signed codes into symbols
 * and triplets. The symbol branch also stores Laue and Cen in the phase's table and can end the
 * run.
 */
#include "engine/setup/phase_symmetry.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/model/phase_tables.h"
#include "engine/setup/phase_common.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_setup_phases {

namespace {

namespace t = lkrn_engine_tables;
namespace cs = lkrn_crystallographic_symmetry;
using detail::ix;
using detail::line;
using detail::out;

constexpr std::string_view Operator_Heading =
    "  No.  IT   Symmetry symbol    Rotation part     Associated Translation";

// Operator codes are signed rows of the 36-row rotation table: 1-24 the cubic
// family, 25-36 the hexagonal one. A phase's operators all come from one
// family, so its own codes say which table names them.
bool hexagonal_codes(const t::Phase_Symmetry_Type &s) {
    // One code beyond 24 settles it, whatever its sign: 25 and -30 both mean hexagonal. An empty
    // list counts as cubic, since any_of over nothing is false.
    return std::any_of(s.Rot_Index.begin(), s.Rot_Index.end(),
                       [](int h) { return std::abs(h) > 24; });
}

void write_operators(const t::Phase_Symmetry_Type &s, bool hexa, int unit) {
    const std::size_t n = s.Rot_Index.size();
    for (std::size_t g = 0; g < n; ++g) {
        const int h = s.Rot_Index[g];
        int l = 0;
        std::string_view symbol, triplet;
        if (hexa) {
            // The hexagonal names hold the 12 positive codes first and the 12 negative ones after
            // them: 25 gives 1, 36 gives 12, -25 gives 13 and -36 gives 24. Code 5 would give -19
            // and its row is skipped; later rows keep their own number g + 1, so a skip shows as a
            // gap.
            l = h > 0 ? h - 24 : std::abs(h) - 12;
            if (l <= 0 || l > 24)
                continue;
            symbol = cs::Hexa_Elements[ix(l)];
            triplet = cs::Hexa_Ops[ix(l)];
        } else {
            // Here the negative codes follow 24 positive ones: 24 gives 24, -1 gives 25 and -24
            // gives 48.
            l = h > 0 ? h : 24 + std::abs(h);
            if (l <= 0 || l > 48)
                continue;
            symbol = cs::Cubic_Elements[ix(l)];
            triplet = cs::Cubic_Ops[ix(l)];
        }
        const auto &tr = s.Translation[g];
        out(unit, "(i4,a,i2,a,a,a,a,a,3f8.4,a)",
            {static_cast<int>(g + 1), ": (", l, ") ", lkrn_text::fit(symbol, 14), " --> ",
             lkrn_text::fit(triplet, 14), " + {", tr[0], tr[1], tr[2], "}"});
    }
}

} // namespace

void Write_Phase_Symmetry(int iph, int unit) {
    const std::size_t c = ix(iph);
    auto &s = t::Phase_Symmetry[c];
    const auto &h = t::Phase_Header[c];
    const std::string symbol = lkrn_text::fit(s.Spg_Symbol, 20);
    bool hexa = false;
    if (h.Isy == 0) {
        const auto &g = s.Space_Group;
        s.Laue = cs::get_laue_num(g.Laue_Class);
        // A Centre_Kind of 0 is stored as 1, the value that the file branch below prints as
        // non-centrosymmetric.
        s.Cen = std::max(g.Centre_Kind, 1);
        const std::string structure = lkrn_text::fit(g.Centre_Text, 25);
        line(unit, "");
        out(unit, "(2a)", {" => Symmetry information on space group: ", symbol});
        if (g.Number == 0)
            detail::stop(" Space Group Symbol " + std::string(lkrn_text::trim(symbol)) +
                         " is illegal: reflections cannot be generated!");
        // A symbol gives the operators but no magnetic matrices: the moments of a purely
        // magnetic phase would reach no intensity and leave a singular matrix in cycle 1.
        if (std::abs(h.Jbt) == 1 && s.MagMat == 0)
            detail::stop(" => Magnetic phase " + lkrn_runtime::int_text(iph) +
                         " has no magnetic matrices: a space-group symbol (Isy = 0) gives none;"
                         " give its operators with magnetic matrices (Isy = 1 or -1), basis"
                         " functions (Isy = -2) or a Shubnikov group (Isy = 2)");
        // Placed after both stops, so the lattice centring is set only from a symbol that gave a
        // group number.
        t::Phase_Latsym(h, s, lkrn_text::trim(symbol));
        out(unit, "(a,i4)", {" -> The multiplicity of the general position is:", g.Multiplicity});
        out(unit, "(2a)", {" -> The space group is ", structure});
        out(unit, "(2a)", {" -> Lattice type", lkrn_text::fit(g.Bravais_Text, 51)});
        line(unit, " -> Reduced set of symmetry operators:");
        line(unit, "");
        line(unit, Operator_Heading);
        hexa = g.Hexagonal;
    } else if (h.Isy == 2) {
        line(unit, "");
        line(unit, " => Symmetry operators read from file as a Shubnikov group");
        line(unit, "");
        for (const auto &l : s.Symmetry_Lines)
            out(unit, "(2a)", {"      ", std::string(lkrn_text::trim(l))});
        line(unit, "      ");
        // The magnetic group writer replaces the operator rows for these phases, hence the return
        // before write_operators.
        if (std::abs(h.Jbt) == 10) {
            cs::Write_Magnetic_Space_Group(s.Magnetic_Group, unit);
            return;
        }
        // The table is chosen from the codes themselves; the Laue number is not consulted in this
        // branch.
        hexa = hexagonal_codes(s);
    } else {
        line(unit, "");
        line(unit, " => Symmetry operators read from file");
        line(unit, "");
        out(unit, "(a,i3,a,i3)", {"  => NUMSPG:", s.Laue, " NMAGR:", s.MagMat});
        line(unit, "");
        const std::string_view structure = s.Cen == 1 ? " non-centrosymmetric" : " centrosymmetric";
        out(unit, "(a,i4)", {" -> The multiplicity of the general position is:", s.Nsym});
        out(unit, "(2a)", {" -> The structure is treated as", lkrn_text::fit(structure, 20)});
        line(unit, "");
        line(unit, Operator_Heading);
        // With operators from file there is no group record to ask, so Laue numbers 8 to 12 select
        // the hexagonal names and the rest the cubic ones.
        hexa = s.Laue >= 8 && s.Laue <= 12;
    }
    write_operators(s, hexa, unit);
}

} // namespace lkrn_setup_phases
