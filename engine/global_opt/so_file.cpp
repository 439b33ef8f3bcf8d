// The kept configurations as control-file phase blocks, one file per
// solution, written from the last to the first so that the tables end at
// solution 1. The codewords of the atom lines are formed in a copy: the
// multipliers in the tables are never encoded.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/global_opt/global_searches.h"
#include "engine/global_opt/search_parameters.h"
#include "engine/global_opt/so_sections.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/control_records.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_global_searches {

namespace so_detail {

// Tries the control-record writer first and, only when it flags a refusal, writes the same items
// and format again through the plain unit writer. First_Refusal is shared state: left set by an
// earlier record, it would make an accepted record go out twice here, so it is cleared before the
// attempt and again before the fallback.
void Put_Record(std::string_view fmt, const lkrn_runtime::OutList &items,
                const std::vector<int> &codewords) {
    // A refused record would leave a line out of the block: the layout's fields at least keep
    // its place, and the reader names what it cannot read.
    lkrn_pcr_records::Clear_Refusal();
    lkrn_pcr_records::Write_Record(So_Unit, fmt, items, codewords);
    if (lkrn_pcr_records::First_Refusal.refused) {
        lkrn_pcr_records::Clear_Refusal();
        lkrn_runtime::write_unit(So_Unit, fmt, items);
    }
}

} // namespace so_detail

namespace {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace rt = lkrn_runtime;
using lkrn_model_slots::Atom_Slot;

// Turns the 1-based numbers used throughout into container indices. For n = 0 the cast wraps to
// the largest size_t, so a number that may be 0 has to be tested before the result is used.
std::size_t ix(int n) {
    return static_cast<std::size_t>(n - 1);
}

using so_detail::So_Unit;

void put(std::string_view fmt, const rt::OutList &items) {
    so_detail::Put_Record(fmt, items);
}

// The atoms of the phase set to solution k (atom slots only).
void set_atoms(int ipat, int iph, int iat0, int nat, int k) {
    auto &w = wa::Work_Arrays;
    auto &sol = Phase_Solutions(iph);
    // IANA marks the parameters already met in this pass. Without the reset, a parameter met in an
    // earlier phase or solution would be taken as a follower and its stored value never fetched.
    std::fill(w.IANA.data(), w.IANA.data() + w.IANA.size(), 0);
    auto &at = t::Atom_Param_Table;
    (void)ipat;
    for (int a = iat0 + 1; a <= iat0 + nat; ++a)
        for (int s = 1; s <= t::Atom_Slots; ++s) {
            const int p = at.param_number(a, s);
            // Slots with no parameter number, a number beyond NUMPAR or a parameter not marked 1
            // there keep their table value. The p < 1 test must come first, because ix(0) is not a
            // usable index.
            if (p < 1 || ix(p) >= w.NUMPAR.size() || w.NUMPAR(ix(p)) != 1)
                continue;
            if (w.IANA(ix(p)) == 0) {
                const float v = sol.value(p, k);
                // The shift is taken before the slot is overwritten, since followers need the
                // distance from the old value. With 0.25 in the table and 0.30 stored, SHF becomes
                // 0.05.
                w.SHF(ix(p)) = v - at.value(a, s);
                w.IANA(ix(p)) = 1;
                at.value(a, s) = v;
            } else {
                // A follower moves relative to what the table holds now. With multiplier -1 and
                // the shift 0.05 above, 0.75 becomes 0.70, so its relation to the first slot
                // survives from one solution to the next.
                at.value(a, s) += at.code(a, s) * w.SHF(ix(p));
            }
        }
}

void nuclear_atoms(int iat0, int nat) {
    auto &at = t::Atom_Param_Table;
    put("(a,a)",
        {"!Atom   Typ       X        Y        Z     Biso", "      Occ     In Fin N_t  /Codes"});
    bool aniso = false;
    // N_t(a) counts from 1 and N_t[ia] further down from 0; both reach the same atom. One atom
    // with N_t 2 or -2 is enough to bring in the second heading.
    for (int a = iat0 + 1; a <= iat0 + nat; ++a)
        aniso = aniso || std::abs(t::N_t(a)) == 2;
    if (aniso)
        put("(a,a)", {"!      beta11   beta22   beta33   beta12", "   beta13   beta23  /Codes"});
    for (int a = iat0 + 1; a <= iat0 + nat; ++a) {
        const auto ia = ix(a);
        const std::string label = lkrn_text::fit(t::Atom[ia], 6),
                          type = lkrn_text::fit(t::Typ[ia], 4);
        rt::OutList l{label, type};
        for (int s = Atom_Slot::X; s <= Atom_Slot::Occ; ++s)
            l.add(at.value(a, s));
        l.add(t::In[ia]);
        l.add(t::Fin[ia]);
        l.add(t::N_t[ia]);
        for (int s = 1; s <= 5; ++s)
            l.add(so_detail::Slot_Codeword(a, s));
        // One record makes two lines. The second skips 13 columns, the width of label, type and
        // gaps (6 + 1 + 4 + 2), so each codeword stands under its value.
        put("(a,1x,a,2x,5f9.5,3i4/13x,5f9.2)", l);
        const int nt = std::abs(t::N_t[ia]);
        // Writes count slots from s0 and then as many zeros, which fill the second line of the
        // format. The call with 13 and 6 prints slots 13 to 18 above six zeros, so count must
        // agree with the repeat numbers in fmt.
        auto values = [&](int s0, int count, std::string_view fmt) {
            rt::OutList v;
            for (int s = s0; s < s0 + count; ++s)
                v.add(at.value(a, s));
            for (int s = 0; s < count; ++s)
                v.add(0.0f);
            put(fmt, v);
        };
        if (nt == 2)
            values(13, 6, "(4x,6f9.5,/,4x,6f9.2)");
        // N_t of 4 or 5, with either sign, adds fourteen values in two rows, slots 19 to 25 and 26
        // to 32. For 5 the six slots from 13 follow them, whereas for 2 they come alone.
        if (nt == 4 || nt == 5) {
            put("(a)", {"! Form-factor refinable parameters"});
            values(19, 7, "(4x,7f9.5,/,4x,7f9.2)");
            values(26, 7, "(4x,7f9.5,/,4x,7f9.2)");
            if (nt == 5)
                values(13, 6, "(4x,6f9.5,/,4x,6f9.2)");
        }
    }
}

void magnetic_atoms(int iph, int iat0, int nat) {
    auto &at = t::Atom_Param_Table;
    const auto &h = t::Phase_Header(iph);
    const std::string head = "!Atom   Typ  Mag Vek    X      Y      Z    ";
    // Jbt and Isy choose only the heading texts. The slots, their order and the format below are
    // the same in all four cases.
    if (h.Jbt == 1 && h.Isy == -2) {
        put("(a,a)", {head, "   Biso   Occ      C1      C2      C3"});
        put("(a,a)", {"!       C4     C5     C6      C7      C8    ", "  C9     MagPh"});
    } else if (h.Jbt == 1) {
        put("(a,a)", {head, "   Biso   Occ      Rx      Ry      Rz"});
        put("(a,a)", {"!       Ix     Iy     Iz    beta11  beta22  ", "beta33   MagPh"});
    } else if (h.Jbt == -1) {
        put("(a,a)", {head, "   Biso   Occ      Rm      Rphi  Rtheta"});
        put("(a,a)", {"!       Im   Iphi   Itheta  beta11  beta22  ", "beta33   MagPh"});
    } else {
        put("(a,a)", {head, "   Biso   Occ      Mom     Phic   Phase"});
        put("(a)", {"!     Phi & Theta  of Cone-axis + unused params"});
    }
    // Column order of the second half of the record: slot 13 comes last, under MagPh in the
    // headings that have it. Values and codewords both run through this list, so a change here
    // moves them together.
    const std::array<int, 7> tail{10, 11, 12, 14, 15, 16, 13};
    for (int a = iat0 + 1; a <= iat0 + nat; ++a) {
        const auto ia = ix(a);
        const std::string label = lkrn_text::fit(t::Atom[ia], 6),
                          type = lkrn_text::fit(t::Typ[ia], 4);
        rt::OutList l{label, type, t::Mag[ia], t::Vek[ia]};
        for (int s = 1; s <= 8; ++s)
            l.add(at.value(a, s));
        for (int s = 1; s <= 8; ++s)
            l.add(so_detail::Slot_Codeword(a, s));
        for (int s : tail)
            l.add(at.value(a, s));
        for (int s : tail)
            l.add(so_detail::Slot_Codeword(a, s));
        // The items must arrive as 8 values, 8 codewords, 7 values and 7 codewords to match the
        // four lines of this format. The 18 skipped columns are the width of label, type, Mag and
        // Vek with their gaps.
        put("(a,1x,a,i3,1x,i2,1x,5f8.5,3f8.3/18x,8f8.2/2x,6f8.3,f8.5/2x,7f8.2)", l);
    }
}

void phase_block(int ipat, int iph, int iat0, int nat, float rf2) {
    const auto ph = ix(iph);
    const auto ps = ix(ipat);
    const auto &h = t::Phase_Header[ph];
    auto &pp = t::Phase_Pattern[ph][ps];
    const auto &sy = t::Phase_Symmetry[ph];
    put("(a)", {"!"});
    put("(a,i3,a,f8.2)", {"!  Data for PHASE number: ", iph, "  ==> Current R_Bragg: ", rf2});
    put("(a)", {lkrn_text::fit(h.Name, 164)});
    put("(a)", {"!"});
    so_detail::Write_Command_Lines(iph);
    // A count marked Y is written as minus its half: Nvk 4 with the mark goes out as -2, without
    // it as 4.
    const int nvk = h.Nvk_Mark == 'Y' ? -(h.Nvk / 2) : h.Nvk;
    put("(a,a)", {"!Nat Dis Mom Pr1 Pr2 Pr3 Jbt", " Irf Isy Str Furth     ATZ   Nvk Npr More"});
    put("(3i4,3f4.1,5i4,f12.2,3i4)", {h.Nat, h.Dis, h.Mom, pp.Pr1, pp.Pr2, pp.Pr3, h.Jbt, 0, h.Isy,
                                      h.Str, h.Furth, h.ATZ, nvk, pp.Npr, h.More});
    // This changes the pattern table, not the block: the record above is already written, with a
    // constant 0 in its Irf column.
    if (std::abs(h.Jbt) == 2)
        pp.Irf = 2;
    put("(a)", {"!"});
    // The extra line appears only when More, the last number of the line above, is nonzero, so
    // that number announces it.
    if (h.More != 0) {
        put("(a,a)", {"!Jvi Jdi Hel Sol Mom Ter  Brind", "   RMua    RMub    RMuc   Jtyp"});
        put("(6i4,4f8.4,i4)", {h.Jvi, h.Jdi, h.Hel, h.Sol, h.More_Mom, h.Ter, pp.Brind, pp.Rmua,
                               pp.Rmub, pp.Rmuc, pp.Jtyp});
        put("(a)", {"!"});
    }
    if (sy.Mag_Flag != 0)
        put("(a20,a)", {lkrn_text::fit(sy.Spg_Symbol, 20), " Magnetic symmetry below"});
    else
        put("(a20,'     <--Space group symbol')", {lkrn_text::fit(sy.Spg_Symbol, 20)});
    if (h.Isy != 0) {
        put("(a)", {"!Nsym Cen Laue MagMat"});
        // Generator lines stand for their group: the count written is theirs.
        const int lines = sy.Generators && h.Isy != 1 && sy.MagMat == 0
                              ? static_cast<int>(sy.Symmetry_Lines.size())
                              : sy.Nsym;
        // The count has to match what follows. With generators, Isy -1, MagMat 0 and three
        // symmetry lines standing for an Nsym of 12, it is 3, the number of lines the loop below
        // writes.
        put("(4i4)", {lines, sy.Cen, sy.Laue, sy.MagMat});
    }
    if (h.Isy != 0 && h.Isy != 1) {
        for (const auto &l : sy.Symmetry_Lines)
            put("(a)", {std::string(lkrn_text::trim_right(l))});
        put("(a)", {"!"});
    }
    if (h.Isy == 1 && sy.Nsym != 0)
        so_detail::Write_Operator_Block(iph);
    if (h.Isy == 0 && std::abs(h.Jbt) == 10 && sy.Mag_Flag == 1)
        so_detail::Write_Time_Reversal(iph);
    // The atom layout goes by the size of Jbt for 4 and 10. Every value other than 0, 4 and 10 in
    // size, such as 1 or -1, ends in the magnetic layout.
    if (h.Jbt == 0)
        nuclear_atoms(iat0, nat);
    else if (std::abs(h.Jbt) == 10)
        so_detail::Write_Combined_Atoms(iph, iat0, nat);
    else if (std::abs(h.Jbt) == 4)
        so_detail::Write_Rigid_Atoms(iph, iat0, nat);
    else
        magnetic_atoms(iph, iat0, nat);
}

} // namespace

void Write_So_File(int ipat) {
    // At most nine files, so the number in the name stays a single digit even when Nsolu is 10.
    // With Nsolu 0 the loop does not run.
    const int files = std::min(t::Search_Conditions.Nsolu, 9);
    const std::string code(lkrn_text::trim_right(lkrn_run_globals::Run_File_Names[0]));
    for (int k = files; k >= 1; --k) {
        const std::string name = code + ".so" + rt::int_text(k);
        // A solution that no configuration filled has no atoms to give: a file of it would
        // offer made-up positions (and an earlier run's file of that name would pass for
        // this run's).
        bool filled = true;
        // All phases are checked before the file is opened, and one searched phase without
        // solution k drops the whole file. The annealing's empty cost, 9.9999E34, is above the
        // Monte Carlo one, so a single comparison catches both; written as a negated less-than, it
        // also catches a NaN.
        for (int ph = 1; ph <= t::Nph; ++ph) {
            const auto &sol = Phase_Solutions(ph);
            if (sol.searched && !(sol.Best_RF2_List[ix(k)] < Empty_Cost_Monte_Carlo))
                filled = false;
        }
        if (!filled) {
            std::error_code ec;
            // With the error code passed in, a file that does not exist or cannot be deleted
            // raises no exception and the loop goes on.
            std::filesystem::remove(name, ec);
            continue;
        }
        rt::open_unit(So_Unit, name);
        int iat0 = 0;
        for (int ph = 1; ph <= t::Nph; ++ph) {
            const int nat = t::Phase_Header(ph).Nat;
            auto &sol = Phase_Solutions(ph);
            // A phase that was not searched is still written, with R_Bragg 0 and its atoms as the
            // tables hold them.
            float rf2 = sol.searched ? sol.Best_RF2_List[ix(k)] : 0.0f;
            if (sol.searched) {
                set_atoms(ipat, ph, iat0, nat, k);
                // The group atoms where this solution's group parameters put them.
                Place_Rigid_Groups(ph, iat0, nat);
            }
            phase_block(ipat, ph, iat0, nat, rf2);
            // The atoms of all phases lie one after another in the same tables, so the offset
            // advances for unsearched phases too. After a first phase of 4 atoms the next one
            // starts at atom 5.
            iat0 += nat;
        }
        rt::close_unit(So_Unit);
    }
}

} // namespace lkrn_global_searches
