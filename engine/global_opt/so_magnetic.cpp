// Command lines, operators, time reversal and the combined nuclear and
// magnetic atoms of a best-configuration phase block. The domain codes are
// codewords: a negative multiplier keeps its parameter when read back.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/global_opt/search_parameters.h"
#include "engine/global_opt/so_sections.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_global_searches::so_detail {
namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace cs = lkrn_crystallographic_symmetry;
using lkrn_model_slots::Atom_Slot;

std::size_t ix(int n) {
    return static_cast<std::size_t>(n - 1);
}

void put(std::string_view fmt, const rt::OutList &items) {
    Put_Record(fmt, items);
}

// Gives null when the phase's slot lies outside 1 to the table size. The slot number comes back in
// both cases, but is fit for indexing only when the pointer is not null.
const t::Magnetic_Domain_Set_Type *domain_set(int iph, int &slot) {
    slot = t::Phase_Commands(iph).Domain_Set_Slot;
    if (slot < 1 || slot > static_cast<int>(t::Magnetic_Domain_Set.size()))
        return nullptr;
    return &t::Magnetic_Domain_Set[ix(slot)];
}

} // namespace

// The size of the index picks the table entry, counted from 1, and its sign the sense: -3 gives
// the third matrix with all its elements negated. For 0 or an index beyond the table the
// value-initialised matrix comes back, and the table is not read.
cs::Rot3 Signed_Rotation(int index) {
    cs::Rot3 r{};
    if (index == 0 || std::abs(index) > static_cast<int>(cs::Rot_Table.size()))
        return r;
    r = cs::Rot_Table[ix(std::abs(index))];
    if (index < 0)
        for (auto &row : r.e)
            for (auto &v : row)
                v = -v;
    return r;
}

float Slot_Codeword(int a, int s) {
    auto &at = t::Atom_Param_Table;
    return Encode_Codeword(at.param_number(a, s), at.code(a, s));
}

// Keeps the line up to its colon and replaces the rest by the current populations and their
// codewords. Without a domain set, a colon or a domain d within the set, the line is copied as
// text.
void Write_Magdom_Line(const std::string &line, int iph, int d) {
    int slot = 0;
    const auto *set = domain_set(iph, slot);
    const auto colon = line.find(':');
    if (set == nullptr || colon == std::string::npos || d < 1 || d > set->Num_Domains) {
        put("(a)", {lkrn_text::fit(line, 132)});
        return;
    }
    const auto &pop = set->Pop[ix(d)];
    const auto &m = set->Pop_Code[ix(d)];
    const auto &n = t::Domain_Population_Numbers[ix(slot)][ix(d)];
    auto code = [&](std::size_t k) {
        // The population numbers are held as reals, so they are rounded: a plain cast would turn
        // 11.9999 into 11, another parameter.
        return Encode_Codeword(static_cast<int>(std::lround(n[k])), m[k]);
    };
    // The list refers to its texts: they must outlive it.
    const std::string head = line.substr(0, colon + 1);
    rt::OutList items{head};
    std::string fmt;
    std::vector<int> codes;
    // The entries of codes are positions in the item list, counted from 0. With chirality the head
    // is 0, the populations 1 and 2, the codewords 3 and 4; without it the one codeword is at 2.
    // TWIN is added after them, so these positions hold.
    if (set->Chirality) {
        items.add(pop[0]).add(pop[1]).add(code(0)).add(code(1));
        fmt = "(a,2f10.5,2f8.2";
        codes = {3, 4};
    } else {
        items.add(pop[0]).add(code(0));
        fmt = "(a,f10.5,f8.2";
        codes = {2};
    }
    // The reader raises the twin flag from the word anywhere on the line:
    // blanking it would lose the flag when the block is read back.
    if (set->Twin) {
        items.add("TWIN");
        fmt += ",4x,a";
    }
    Put_Record(fmt + ")", items, codes);
}

void Write_Command_Lines(int iph) {
    const auto &cmd = t::Phase_Commands(iph);
    if (cmd.Command_Lines.empty())
        return;
    int slot = 0;
    const auto *set = domain_set(iph, slot);
    put("(a)", {"COMMANDS"});
    // Counts the MAGDOM lines met so far, which ties the n-th of them to domain n. In a set of two
    // domains, a third such line is copied unchanged.
    int d = 0;
    for (const auto &l : cmd.Command_Lines) {
        const bool magdom = set != nullptr &&
                            lkrn_text::upper(l).find("MAGDOM") != std::string::npos &&
                            l.find(':') != std::string::npos && d < set->Num_Domains;
        if (magdom)
            Write_Magdom_Line(l, iph, ++d);
        else
            put("(a)", {lkrn_text::fit(l, 132)});
    }
    put("(a)", {"END COMMANDS"});
}

void Write_Operator_Block(int iph) {
    const auto &h = t::Phase_Header(iph);
    const auto &sy = t::Phase_Symmetry(iph);
    put("(a,a)", {"!S11 S12 S13     T1        S21 S22 S23     T2", "    S31 S32 S33       T3"});
    if (sy.MagMat != 0)
        put("(a)", {"!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph"});
    const int jbt = std::abs(h.Jbt);
    const bool magnetic = jbt == 1 || jbt == 5 || jbt == 10;
    // The smallest of the three counts limits the loop, so an Nsym larger than either list does
    // not lead past its end.
    const int n = std::min(
        {sy.Nsym, static_cast<int>(sy.Rot_Index.size()), static_cast<int>(sy.Translation.size())});
    for (int i = 1; i <= n; ++i) {
        const cs::Rot3 r = Signed_Rotation(sy.Rot_Index[ix(i)]);
        const auto &tr = sy.Translation[ix(i)];
        rt::OutList l;
        // Each row gives three integers and its translation, twelve items in all for the three
        // groups of the format.
        for (std::size_t row = 0; row < 3; ++row)
            l.add(r[row][0]).add(r[row][1]).add(r[row][2]).add(tr[row]);
        put("(3(3i4,f12.6))", l);
        if (!magnetic || ix(i) >= sy.Mag_Matrix.size())
            continue;
        // The magnetic matrices come directly after their own operator, at most 8 for each. They
        // use the same signed index as the rotations, and each line ends with the phase.
        for (int k = 0; k < std::min(sy.MagMat, 8); ++k) {
            const auto &e = sy.Mag_Matrix[ix(i)][static_cast<std::size_t>(k)];
            const cs::Rot3 m = Signed_Rotation(e.index);
            rt::OutList ml;
            for (std::size_t row = 0; row < 3; ++row)
                ml.add(m[row][0]).add(m[row][1]).add(m[row][2]);
            ml.add(e.phase);
            put("(9i4,f12.6)", ml);
        }
    }
}

void Write_Time_Reversal(int iph) {
    const auto &sy = t::Phase_Symmetry(iph);
    put("(a)", {"! Time Reversal Operations on Crystal Space Group"});
    // The operators the reader counts for these signs, and all of them on
    // one line: it reads one line of up to 25 signs.
    const int n = std::clamp(sy.NumOps + (sy.Cen != 1 ? 1 : 0), 0, static_cast<int>(sy.TR.size()));
    rt::OutList l;
    // The count is NumOps, plus one when Cen is not 1: for NumOps 8, eight signs or nine. It is
    // held between 0 and the size of TR, so the loop stays inside the array.
    for (int k = 0; k < n; ++k)
        l.add(sy.TR[static_cast<std::size_t>(k)]);
    put("(25i3)", l);
}

void Write_Combined_Atoms(int iph, int iat0, int nat) {
    auto &at = t::Atom_Param_Table;
    put("(a,a,/,a)", {"!Atom   Typ    Mag Vek      X         Y    ",
                      "     Z       Biso      Occ    N_type", "!Line below:Codes"});
    // The sign of Jbt changes only this heading; the slots written below are the same for both
    // signs.
    if (t::Phase_Header(iph).Jbt < 0)
        put("(a,a,/,a)", {"!       Rm      Rphi   Rtheta        Im   ",
                          "    Rphi     Rtheta      MagPh", "!Line below:Codes or..."});
    else
        put("(a,a,/,a)", {"!       Rx       Ry        Rz        Ix   ",
                          "     Iy        Iz      MagPh", "!Line below:Codes or..."});
    put("(a,a)",
        {"!    beta11   beta22   beta33   beta12", "   beta13   beta23  /Line below:Codes"});
    // Writes a run of slots as a line of values and a line of codewords, with the repeat count
    // taken from the range. Slots 6 to 12 give 7, hence the formats (7f10.5,a) and (7f10.2); the
    // mark ends the value line only.
    auto slots = [&](int a, int from, int to, const char *mark) {
        rt::OutList v, c;
        for (int s = from; s <= to; ++s) {
            v.add(at.value(a, s));
            c.add(Slot_Codeword(a, s));
        }
        v.add(mark);
        const std::string k = rt::int_text(to - from + 1);
        put("(" + k + "f10.5,a)", v);
        put("(" + k + "f10.2)", c);
    };
    for (int a = iat0 + 1; a <= iat0 + nat; ++a) {
        const auto ia = ix(a);
        // The list refers to its texts: they must outlive it.
        const std::string label = lkrn_text::fit(t::Atom[ia], 6),
                          type = lkrn_text::fit(t::Typ[ia], 4);
        rt::OutList l{label, type, t::Mag[ia], t::Vek[ia]};
        rt::OutList c;
        for (int s = Atom_Slot::X; s <= Atom_Slot::Occ; ++s) {
            l.add(at.value(a, s));
            c.add(Slot_Codeword(a, s));
        }
        l.add(t::N_t[ia]);
        put("(a,1x,a,3x,i4,1x,i2,1x,5f10.5,i5)", l);
        // The 22 skipped columns equal the width before the first value above (6 + 1 + 4 + 3 + 4 +
        // 1 + 2 + 1), which puts the codewords under their values.
        put("(22x,5f10.2)", c);
        // N_t announces the extra lines: 1 the magnetic slots, 2 the betas, 3 both with the
        // magnetic ones first.
        const int nt = t::N_t[ia];
        if (nt == 1 || nt == 3)
            slots(a, 6, 12, " <-MagPar");
        if (nt == 2 || nt == 3)
            slots(a, 13, 18, " <-Betas");
    }
}

} // namespace lkrn_global_searches::so_detail
