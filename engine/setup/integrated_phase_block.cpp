/*
 * Writes the listing lines of one integrated-intensity phase: its values in a pattern, the
 * matching codewords and the multiple-cell matrix. N_Domains picks the layout in both per-pattern
 * functions: zero gives groups of scale factors, any other number one scale factor followed by
 * domain fractions. Both hand list positions to entries, which turns them into parameter slots
 * through Scale_Slots and reads either values or codes. Their grouping has to stay the same for a
 * codeword to line up with its value. Nothing here changes the model tables.
 */
#include "engine/setup/integrated_phase_block.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/setup/phase_common.h"

namespace lkrn_setup_phases {

namespace {

namespace t = lkrn_engine_tables;
using detail::ix;
using detail::Listing;
using lkrn_model_slots::Phase_Slot;

// Slots of scale factor k = 1..24 (with domains: slot 1 the scale, the
// fractions f = 1..23 the entries k = f + 1).
constexpr std::array<int, 24> Scale_Slots{1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                          26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

void blank() {
    detail::line(Listing, "");
}

// label, then the values of list entries k = from..to in the given edit.
void entries(int iph, int ipat, std::string_view label, int from, int to, std::string_view edit,
             bool codes = false) {
    lkrn_runtime::OutList l{label};
    int n = 0;
    for (int k = from; k <= to; ++k, ++n) {
        // List positions run without gaps but the slots do not: position 5 is slot 5, position 6
        // is slot 12 and position 12 is slot 25.
        const int slot = Scale_Slots[ix(k)];
        l.add(codes ? t::Phase_Param_Table.code(iph, slot, ipat)
                    : t::Phase_Param_Table.value(iph, slot, ipat));
    }
    // The repeat count follows the number of values: positions 2 to 4 with f8.3 give (a,3f8.3). An
    // empty range, as with a single domain, writes the label alone, because a repeat count of 0 is
    // not a valid edit.
    const std::string fmt =
        n > 0 ? "(a," + lkrn_runtime::int_text(n) + std::string(edit) + ")" : std::string("(a)");
    detail::out(Listing, fmt, l);
}

} // namespace

void Integrated_Phase_Block(int iph, int ipat) {
    const std::size_t c = ix(iph), q = ix(ipat);
    const int ndom = t::Phase_Header[c].N_Domains;
    if (ndom == 0) {
        const int nsf = t::Phase_Pattern[c][q].Num_ScaleFact;
        static constexpr std::array<const char *, 4> labels{
            " => Scale factors ( 1: 6) : ", " => Scale factors ( 7:12) :",
            " => Scale factors (13:18) :", " => Scale factors (19:24) :"};
        for (int g = 0; g < 4; ++g) {
            // The first group is printed whatever nsf is, a later one only when nsf reaches into
            // it. With nsf 6 one group appears; with nsf 7 there are two, and the second still
            // shows all of positions 7 to 12.
            if (g > 0 && nsf <= 6 * g)
                break;
            blank();
            entries(iph, ipat, labels[static_cast<std::size_t>(g)], 6 * g + 1, 6 * g + 6, "e12.4");
        }
    } else {
        blank();
        detail::line(Listing, " ==> Scale and Domain Fractions:");
        blank();
        detail::out(
            Listing, "(a,e12.4)",
            {" => Scale factor : ", t::Phase_Param_Table.value(iph, Phase_Slot::Scale, ipat)});
        // Above 24 domains only the scale factor is listed. Scale_Slots ends at position 24, which
        // is fraction 23, the last one that 24 domains need.
        if (ndom <= 24) {
            // Fraction f is list entry f + 1; the last fraction is not listed.
            const int last = ndom - 1;
            if (ndom <= 6) {
                blank();
                // At most five fractions reach this line: ndom 4 lists fractions 1 to 3 from
                // positions 2 to 4.
                entries(iph, ipat, " => Domain Fractions ( 1: 5): ", 2, last + 1, "f8.3");
            } else {
                static constexpr std::array<const char *, 4> labels{
                    " => Domain Fractions ( 1: 6): ", "                     ( 7:12): ",
                    "                     (13:18): ", "                     (19:24): "};
                // With ndom 9, last is 8: the first row takes positions 2 to 7 (fractions 1 to 6)
                // and the second positions 8 and 9 (fractions 7 and 8). The minimum works on
                // fraction numbers, and the 1 added after it turns the result into a position.
                for (int g = 0; 6 * g + 1 <= last; ++g) {
                    blank();
                    entries(iph, ipat, labels[static_cast<std::size_t>(g)], 6 * g + 2,
                            std::min(6 * g + 6, last) + 1, "f8.3");
                }
            }
        }
    }
    blank();
    lkrn_runtime::OutList ext{" => Extinction  parameters: "};
    // Seven consecutive slots from Ext1, matching the seven fields of the format below.
    for (int s = Phase_Slot::Ext1; s < Phase_Slot::Ext1 + 7; ++s)
        ext.add(t::Phase_Param_Table.value(iph, s, ipat));
    detail::out(Listing, "(a,7f10.4)", ext);
    const auto &cell = t::Phase_Cell[c][q];
    detail::out(
        Listing, "(a,6f10.4)",
        {" => Direct cell parameters: ", cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]});
    detail::out(Listing, "(a,f10.4)",
                {" => Lambda/2    parameters: ",
                 t::Phase_Param_Table.value(iph, Phase_Slot::Lambda_Half, ipat)});
    blank();
}

// Mirrors Integrated_Phase_Block with codes in place of values; the cell and lambda/2 lines have
// no counterpart here. Codes use f8.3 throughout, whereas scale factor values use e12.4.
void Integrated_Codeword_Lines(int iph, int ipat) {
    const std::size_t c = ix(iph), q = ix(ipat);
    const int ndom = t::Phase_Header[c].N_Domains;
    if (ndom == 0) {
        blank();
        detail::out(Listing, "(a,i2)",
                    {" ==> CODEWORDS FOR Scale and Extinction PARAMETERS for Pattern ", ipat});
        const int nsf = t::Phase_Pattern[c][q].Num_ScaleFact;
        static constexpr std::array<const char *, 4> labels{
            " => Scale factors ( 1: 6): ", " => Scale factors ( 7:12): ",
            " => Scale factors (13:18): ", " => Scale factors (19:24): "};
        for (int g = 0; g < 4; ++g) {
            // Same test as for the values, so a group of codewords appears exactly when its group
            // of values does.
            if (g > 0 && nsf <= 6 * g)
                break;
            blank();
            entries(iph, ipat, labels[static_cast<std::size_t>(g)], 6 * g + 1, 6 * g + 6, "f8.3",
                    true);
        }
    } else {
        blank();
        detail::line(Listing,
                     " ==> CODEWORDS FOR Scale, Domain Fractons and Extinction PARAMETERS:");
        blank();
        detail::out(
            Listing, "(a,f8.3)",
            {" => Scale factor : ", t::Phase_Param_Table.code(iph, Phase_Slot::Scale, ipat)});
        if (ndom <= 24) {
            // The count and the split into rows repeat those of the values; a change to one needs
            // the same change in the other.
            const int last = ndom - 1;
            if (ndom <= 6) {
                blank();
                entries(iph, ipat, " => Domain Fractions ( 1: 5): ", 2, last + 1, "f8.3", true);
            } else {
                static constexpr std::array<const char *, 4> labels{
                    " => Domain Fractions ( 1: 6): ", "                     ( 7:12): ",
                    "                     (13:18): ", "                     (19:24): "};
                for (int g = 0; 6 * g + 1 <= last; ++g) {
                    blank();
                    entries(iph, ipat, labels[static_cast<std::size_t>(g)], 6 * g + 2,
                            std::min(6 * g + 6, last) + 1, "f8.3", true);
                }
            }
        }
    }
    blank();
    lkrn_runtime::OutList ext{" => Extinction parameters: "};
    for (int s = Phase_Slot::Ext1; s < Phase_Slot::Ext1 + 7; ++s)
        ext.add(t::Phase_Param_Table.code(iph, s, ipat));
    detail::out(Listing, "(a,7f8.3)", ext);
    blank();
}

void Transformation_Matrix_Lines(int iph) {
    const int jdi = t::Phase_Header[ix(iph)].Jdi;
    if (std::abs(jdi) != 2)
        return;
    detail::line(Listing, " => Transformation Matrix for Multiple Cell coordinate calculations: ");
    detail::line(Listing,
                 jdi == 2
                     ? "    International Tables convention :   (a',b',c') = (a, b, c) . M "
                     : "    Transpose of International Tables convention :   (a',b',c')t = M . "
                       "(a, b, c)t  ");
    // The rows are printed as stored for either sign of jdi, which changes only the convention
    // line above; no transposition happens here.
    for (const auto &row : t::Cell_Transformation[ix(iph)])
        detail::out(Listing, "(3f8.1,f12.5)", {row[0], row[1], row[2], row[3]});
}

} // namespace lkrn_setup_phases
