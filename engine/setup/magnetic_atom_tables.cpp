/*
 * Writes the starting values and codewords of the atoms of a magnetic phase, and the explanatory
 * lines for conical structures. The phase header picks the column headings and the tag of the
 * third row, while the rows themselves come from the shared atom table in one fixed slot order.
 * Printing is not the only effect: the same pass over the atoms stores the multiplicity of each
 * site and marks the propagation vectors that carry a moment, so leaving out the table would also
 * leave out those entries.
 */
#include "engine/setup/magnetic_atom_tables.h"

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/setup/phase_common.h"
#include "library/runtime/fixed_text.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_setup_phases::detail {

namespace {

namespace t = lkrn_engine_tables;

// The second value line of an atom holds slots 9, 10, 11, 13, 14, 15 and 12.
constexpr std::array<int, 7> Second_Row_Slots{9, 10, 11, 13, 14, 15, 12};

struct Header {
    std::string_view title, first, second;
};

constexpr std::string_view Initial = " => Initial parameters ==>";

// The order of the tests decides the case: Jbt 1 with Isy -2 must come before plain Jbt 1, and Hel
// 2 counts only when Jbt is neither 1 nor 5 in size. The views point at string literals, so they
// stay valid after the return.
Header header_of(const t::Phase_Header_Type &h) {
    if (std::abs(h.Jbt) == 5)
        return {Initial,
                " Atom   Ntyp   R-Mag          x         y         z         B      occ.       Mom "
                "    Theta     Phase  ",
                "                            THETA       PHI       P11       P13       P14       "
                "P15       P12"};
    if (h.Jbt == 1 && h.Isy == -2)
        return {" => Initial parameters (Ci-> Coefficients of basis vectors) ==>",
                " Atom    Ntyp   R-Mag          x         y         z         B      occ.       C1 "
                "       C2        C3 ",
                "                              C4        C5        C6        C7        C8       C9 "
                "    MagPhase"};
    if (h.Jbt == 1)
        return {Initial,
                " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Mxr "
                "      Myr       Mzr",
                "                             Mxi       Myi       Mzi       b11       b22      b33 "
                "   Magnetic Phase"};
    if (h.Hel == 2)
        return {
            Initial,
            " Atom    Ntyp   R-Mag          x         y         z         B      occ.       Mr "
            "       Mi        Chi",
            "                            Phi       Theta    unused       b11       b22      b33 "
            "   Mag-Phase"};
    return {Initial,
            " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Momr   "
            "  Phir     Thetr",
            "                             Moi       Phi       Thi       b11       b22      b33    "
            "Magnetic Phase"};
}

// The tag of the third row: the kind of the phase wins over Isy and Hel.
std::string_view tag_of(const t::Phase_Header_Type &h) {
    // Each tag is 7 characters wide, the blank one too, as is "Codes: ". With the 17 blanks of the
    // format the numbers start after column 24, where those of the first row start as well
    // (1+6+1+4+3+4+2+2+1 = 24).
    if (std::abs(h.Jbt) == 5)
        return "P9-15->";
    if (h.Isy == -2 || h.Hel == 2)
        return "       ";
    return " Imm-> ";
}

} // namespace

// Depends on the Nat of the earlier phases being final, since the position in the atom table is
// counted from them. The multiplicities and vector marks are stored whether or not a heading is
// asked for.
void Magnetic_Table(int iph, bool header) {
    const auto &h = t::Phase_Header[ix(iph)];
    if (header) {
        const Header hd = header_of(h);
        line(Listing, "");
        line(Listing, hd.title);
        line(Listing, hd.first);
        line(Listing, hd.second);
    }
    const std::string_view tag = tag_of(h);
    auto &a = t::Atom_Param_Table;
    int n0 = 0;
    // Atoms of all phases stand in one run: with 3 and 5 atoms in phases 1 and 2, phase 3 has n0 =
    // 8 and its first atom is number 9.
    for (int p = 1; p < iph; ++p)
        n0 += t::Phase_Header[ix(p)].Nat;
    for (int i = 1; i <= h.Nat; ++i) {
        const int k = n0 + i;
        // The list keeps views: the texts must outlive it.
        const std::string label = lkrn_text::fit(t::Atom[ix(k)], 6);
        const std::string typ = lkrn_text::fit(t::Typ[ix(k)], 4);
        lkrn_runtime::OutList row{label, typ, t::Mag[ix(k)], t::Vek[ix(k)]};
        lkrn_runtime::OutList codes{"Codes: "};
        for (int s = 1; s <= 8; ++s) {
            row.add(a.value(k, s));
            codes.add(a.code(k, s));
        }
        out(Listing, "(1x,a,1x,a,3x,i4,2x,i2,1x,8f10.5)", row);
        out(Listing, "(17x,a,8f10.2)", codes);
        lkrn_runtime::OutList more{tag}, more_codes{"Codes: "};
        // Slot 12 is printed last because the headings end with it, as P12 or as the magnetic
        // phase. A change of this order needs the same change in the second heading line of every
        // kind.
        for (int s : Second_Row_Slots) {
            more.add(a.value(k, s));
            more_codes.add(a.code(k, s));
        }
        out(Listing, "(17x,a,7f10.5)", more);
        out(Listing, "(17x,a,7f10.5)", more_codes);
        // The summary's atom table gives every site its multiplicity, a magnetic one too.
        lkrn_phase_setup_tables::Mult[ix(k)] = lkrn_crystallographic_symmetry::get_multip_pos(
            {a.value(k, 1), a.value(k, 2), a.value(k, 3)}, t::Phase_Symmetry[ix(iph)].Space_Group);
        // Numbered as the control-file reader numbers them: 0 is the first vector.
        const int vek = t::Vek[ix(k)];
        // An atom without a moment marks nothing, nor does a vector number below 0 or above
        // Max_Kvectors. Numbers 0 and 1 both mark entry 1, and number 2 marks entry 2. Marks are
        // set here and not cleared, so atoms sharing a vector do no harm to each other.
        if (t::Mag[ix(k)] != 0 && vek >= 0 && vek <= t::Max_Kvectors)
            t::Kvec_In_Use[ix(iph)][static_cast<std::size_t>(vek == 0 ? 1 : vek)] = 1;
    }
}

// The phase number goes into the summary line and into the second listing line, since the first
// listing line does not carry it. The parameter meanings are fixed text: P6 to P8 are the last
// three values of an atom's first table row, P9 and P10 the first two of its third row.
void Conical_Model_Lines(int iph) {
    line(Listing, " => Magnetic model provided by user");
    out(Summary, "(a,i3)", {" => Magnetic model provided by user for phase:", iph});
    out(Listing, "(a,i3)", {" ==> Comments on Magnetic Refinement of phase:", iph});
    for (std::string_view l :
         {"    Magnetic structure factor calculated for a conical",
          "    structure following the reference:", " ",
          "    the moment of every atom turns on a cone about a common axis (conical spiral)", " ",
          "  -> P6 is the magnetic moment of the atom (in Bohr magnetons)",
          "  -> P7 is the half-angle cone of the atom (degrees)",
          "  -> P8 is the magnetic phase of the atom ",
          "  -> P9    of the first atom correspond to Phi",
          "  -> P10   of the first atom correspond to Theta",
          "  (Phi,Theta) are the spherical angles(degrees) of the cone axis", " ",
          "   It is recommended to generate the reflections using L-1 as ",
          "   Space group symbol and use for conical structures the value",
          "   IRF=0 (Generates satellites+ fundamentals). For a pure helix",
          "   IFR=-1 (only satellites are generated)",
          "   L=P,A,B,C,F,I,R is the lattice type -> Primitive or Centered)", "   "})
        line(Listing, l);
}

} // namespace lkrn_setup_phases::detail
