/*
 * Turns the keyword lines of a settings list into the selection flags, weights and tables of the
 * cost function, and prints them before and after a minimization. Readn_Set_CostFunctPars collects
 * the anti-bump relations first, then goes through the keywords in order, scales the weights to a
 * sum of 1 and, for terms that need them, builds the bond-valence tables. The results go into the
 * shared Cost_Function_Settings, while expected coordinations are stored in Run_Data.Opt_Atoms,
 * which must already hold the atoms. The two writers only read those settings, so they come after
 * the reader. Errors are left in Err_Cost and Err_Cost_Mess for the caller to test.
 */
#include <cstddef>
#include <string>
#include <string_view>

#include "library/bond_valence/bond_valence.h"
#include "library/geometry/geometry.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tools/quellmark/quellmark.h"

namespace lkrn_quellmark {

namespace rt = lkrn_runtime;
namespace bv = lkrn_bond_valence;
using lkrn_text::adjust_left;
using lkrn_text::lower;

namespace {

// Columns count from 1, so col must be at least 1. A line shorter than col gives an empty string,
// where substr alone could throw.
std::string from_column(std::string_view s, std::size_t col) {
    return col <= s.size() ? std::string(s.substr(col - 1)) : std::string();
}

// The blank after the word is part of the match, so a longer word that begins with damin is not
// taken.
bool is_damin(std::string_view line) {
    return lower(adjust_left(line)).rfind("damin ", 0) == 0;
}

// C0..C11 in the order of the listings; k = 6 has two lines.
constexpr std::array<std::string_view, N_Cost_Terms> Cost_Texts = {
    "  => Cost(F2obs-F2cal): Optimization of C0=Sum|F2obs-F2cal|/Sum|F2obs|, with weight: ",
    "  => Cost(Fobs-Fcal): Optimization of C1=Sum|Fobs-Fcal|/Sum|Fobs|, with weight: ",
    "  => Cost(dis-restr): Optimization of C2=Sum{w(dobs-dcal)^2}, w=1/var(d),with weight: ",
    "  => Cost(Ang-restr): Optimization of C3=Sum{w(Ang_obs-Ang_cal)^2}, w=1/var(Ang),with "
    "weight: ",
    "  => Cost(Tor-restr): Optimization of C4=Sum{w(Tor_obs-Tor_cal)^2}, w=1/var(Tor),with "
    "weight: ",
    "  => Cost(bond-valence): Optimization of C5=Sum{|q-BVS|/tot_Atoms}, with weight: ",
    "  => Cost(Coulomb): Optimization of C6=Sum{qi qj/dij},          with weight: ",
    "  => Cost(FoFc-Powder): Optimization of C7=Sum|Gobs-Sum(Fcal)|/Sum|Gobs|, with weight: ",
    "  => Cost(Coordination): Optimization of C8=Sum|Coord-Efcn|/Sum|Coord|, with weight: ",
    "  => Cost(Anti_Bump): Optimization of C9=Sum{(dmin/d)**power}, with weight: ",
    "  => Cost(Powder_Profile): Optimization of C10=Sum{|yiobs-yicalc|/|yiobs|}, with weight: ",
    "  => Cost(Powder_WProfile): Optimization of C11=Sum{w(yiobs-yicalc)^2/(N-P)}=Chi2, with "
    "weight: "};
// Term 6 carries two weights: this line reports the one kept in slot 5, and Cost_Texts[6] the one
// in slot 6.
constexpr std::string_view Bvs_Coulomb_Text =
    "  => Cost(bond-valence): Optimization of C5=Sum{|q-BVS|/tot_Atoms}}, with weight: ";
// Replaces Cost_Texts[11] in the final listing, without the "=Chi2" ending.
constexpr std::string_view Final_C11_Text =
    "  => Cost(Powder_WProfile): Optimization of C11=Sum{w(yiobs-yicalc)^2/(N-P)}, with weight: ";

// The width is passed by hand and should equal the title's length, so that the rules line up with
// it.
void write_header(int u, std::string_view title, std::size_t width) {
    const std::string rule(width, '=');
    rt::write_record(u, "");
    rt::write_record(u, rule);
    rt::write_record(u, title);
    rt::write_record(u, rule);
    rt::write_record(u, "");
}

// Works in two passes: the first counts the damin lines to size the four parallel arrays, the
// second fills them.
void read_antibump(const File_List_Type &Lines) {
    auto &S = Cost_Function_Settings;
    int count = 0;
    for (int i = 0; i < Lines.nlines; ++i)
        if (is_damin(Lines.line[static_cast<std::size_t>(i)]))
            ++count;
    if (count < 1)
        return;
    S.N_Antibump = count;
    S.Bump_Species1.assign(static_cast<std::size_t>(count), "  ");
    S.Bump_Species2.assign(static_cast<std::size_t>(count), "  ");
    S.Bump_Dmin.assign(static_cast<std::size_t>(count), 0.0f);
    S.Bump_Power.assign(static_cast<std::size_t>(count), 0);
    int n = 0;
    for (int i = 0; i < Lines.nlines; ++i) {
        const std::string &line = Lines.line[static_cast<std::size_t>(i)];
        if (!is_damin(line))
            continue;
        std::string s1, s2;
        float dmin = 0.0f;
        int power = 0;
        // The items start at column 7, just past "damin ": two species, the distance and the
        // power. A line that does not read is skipped without advancing n, so the good entries
        // stay packed from index 0.
        if (rt::read_list(from_column(line, 7).substr(0, 250), {s1, s2, dmin, power}) != 0)
            continue;
        const auto e = static_cast<std::size_t>(n);
        S.Bump_Species1[e] = lkrn_text::fit(s1, 2);
        S.Bump_Species2[e] = lkrn_text::fit(s2, 2);
        S.Bump_Dmin[e] = dmin;
        S.Bump_Power[e] = power;
        ++n;
    }
    // Only N_Antibump shrinks here. The arrays keep their full length with filler at the end, so
    // loops must run to N_Antibump and not to the array size: with 5 lines and 1 unreadable,
    // entries 0 to 3 count.
    if (n < count) {
        rt::write_record(Console, " => Warning: some anti-bump relations are badly written! ");
        S.N_Antibump = n;
    }
}

// The items that follow a term's word on the OPTI line, up to the next term's word: its
// weights as written (blank when none is given).
std::string weight_items(const std::string &line, std::size_t from) {
    // Goes item by item, with blanks, tabs and commas as separators. An item ends the range only
    // when it equals a cost word as a whole; numbers and unknown words stay in the returned text,
    // so the caller's read can reject them.
    std::size_t at = from;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t,", at);
        if (start == std::string::npos)
            return line.substr(from);
        // The last item has no separator after it; the minimum turns npos into the end of the
        // line.
        const std::size_t end = std::min(line.find_first_of(" \t,", start), line.size());
        const std::string_view item(line.data() + start, end - start);
        for (std::string_view word : Cost_Words)
            if (item == word)
                return line.substr(from, start - from);
        at = end;
    }
    return line.substr(from);
}

// Declared ahead because read_opti reports through it.
void fail(const std::string &message);

// Returns false, with the error set, when weights are written after the word but do not read:
// taken as 1.0 they would weight the terms otherwise than asked.
bool read_opti(const std::string &line, const std::string &as_written, bool coord_given) {
    auto &S = Cost_Function_Settings;
    const float keep5 = S.Cost_Weight[5];
    // The offsets come from the lowered, cut line but index the original text, so the message
    // shows the weights in the user's own case. This holds as long as both strings are
    // left-adjusted alike and lowering keeps the length.
    const auto refuse = [&](std::string_view what, std::size_t at, std::size_t size) {
        const std::string given(
            lkrn_text::trim(as_written.substr(at, std::min(size, as_written.size() - at))));
        fail(" => OPTI: " + std::string(what) + ": " + given);
        return false;
    };
    // Goes through every term, named or not, and clears those that are absent. A later OPTI line
    // therefore replaces the selection of an earlier one instead of adding to it.
    for (int k = 0; k < N_Cost_Terms; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        const std::size_t at = line.find(Cost_Words[kk]);
        const std::size_t from = at == std::string::npos ? 0 : at + Cost_Words[kk].size();
        const std::string after =
            at == std::string::npos ? std::string() : weight_items(line, from);
        // Tells a missing weight, which defaults to 1, from one that is present but unreadable,
        // which is refused.
        const bool written = !lkrn_text::trim(after).empty();
        if (k == 6) {
            if (at == std::string::npos) {
                S.Cost_Selected[6] = 0;
                S.Cost_Weight[6] = 0.0f;
                continue;
            }
            S.Cost_Selected[6] = 1;
            float w5 = 0.0f, w6 = 0.0f;
            // This also overwrites the weight of term 5, so it has to run after k = 5 has been
            // handled. Cost_Selected[5] is not touched: slot 5 can hold a weight while its flag is
            // 0, and code that needs bond valences must test both flags.
            if (rt::read_list(after, {w5, w6}) == 0) {
                S.Cost_Weight[5] = w5;
                S.Cost_Weight[6] = w6;
            } else if (written) {
                return refuse("the two weights of bvs_coulomb do not read", from, after.size());
            } else {
                S.Cost_Weight[5] = S.Cost_Weight[6] = 1.0f;
            }
            continue;
        }
        // Term 8 needs the expected coordinations, so it is dropped, even when named, unless a
        // COOR line was accepted earlier in the list.
        if (at == std::string::npos || (k == 8 && !coord_given)) {
            S.Cost_Selected[kk] = 0;
            S.Cost_Weight[kk] = 0.0f;
            continue;
        }
        S.Cost_Selected[kk] = 1;
        float w = 0.0f;
        if (rt::read_list(after, {w}) == 0)
            S.Cost_Weight[kk] = w;
        else if (written)
            return refuse("the weight of " + std::string(Cost_Words[kk]) + " does not read", from,
                          after.size());
        else
            S.Cost_Weight[kk] = 1.0f;
        if (k == 8) {
            float sum = 0.0f;
            for (const auto &a : Run_Data.Opt_Atoms.Atom)
                sum += a.Free[Free_Expected_Coord];
            // Scales by the sum of the expected coordinations as a percentage: values 4 and 6 sum
            // to 10 and give 10. A zero sum gives 0 and avoids the division.
            S.Coord_Scale = sum != 0.0f ? 100.0f / sum : 0.0f;
        }
    }
    (void)keep5;
    return true;
}

// Keeps at most 132 characters of the message.
void fail(const std::string &message) {
    auto &S = Cost_Function_Settings;
    S.Err_Cost = true;
    S.Err_Cost_Mess = message.substr(0, 132);
}

} // namespace

// COOR must precede OPTI for term 8 to be selected. DMAX and TOL may stand anywhere, since their
// values are used only after the loop. Err_Cost_Line is the 1-based number of a refused OPTI line
// and stays 0 for other errors.
void Readn_Set_CostFunctPars(const File_List_Type &Lines) {
    auto &S = Cost_Function_Settings;
    S.Cost_Selected.fill(0);
    S.Cost_Weight.fill(0.0f);
    S.Err_Cost_Line = 0;
    S.Coord_Dmax = 3.2f;
    read_antibump(Lines);

    bool coord_given = false;
    std::optional<float> tol;
    const int natoms = Run_Data.Opt_Atoms.Natoms;
    for (int i = 0; i < Lines.nlines; ++i) {
        // Left-adjusted first, so the column numbers below count from the first non-blank
        // character.
        std::string line = lower(adjust_left(Lines.line[static_cast<std::size_t>(i)]));
        if (line.size() > 132)
            line.resize(132);
        if (lkrn_text::trim(line).empty() || line[0] == '!' || line[0] == '#')
            continue;
        // Cuts a trailing comment, so that its words cannot be taken for keywords or cost terms.
        if (const std::size_t bang = line.find('!'); bang != std::string::npos)
            line.resize(bang);
        const std::string key = line.substr(0, 4);
        float x = 0.0f;
        if (key == "coor") {
            std::vector<float> c(static_cast<std::size_t>(natoms), 0.0f);
            // One value per atom, read from column 13 up to the 132-character limit. If the read
            // fails, all atoms get 0 and coord_given keeps its earlier state.
            const bool ok = natoms == 0 || rt::read_list(from_column(line, 13), {c}) == 0;
            for (int a = 0; a < natoms; ++a)
                Run_Data.Opt_Atoms.Atom[static_cast<std::size_t>(a)].Free[Free_Expected_Coord] =
                    ok ? c[static_cast<std::size_t>(a)] : 0.0f;
            if (ok)
                coord_given = true;
        } else if (key == "opti") {
            if (!read_opti(line, adjust_left(Lines.line[static_cast<std::size_t>(i)]),
                           coord_given)) {
                S.Err_Cost_Line = i + 1;
                // Leaves before the scaling and the tables, so after a refusal the settings are
                // only partly filled and must not be used.
                return;
            }
        } else if (key == "dmax") {
            if (rt::read_list(from_column(line, 5), {x}) == 0)
                S.Coord_Dmax = x;
        } else if (key == "tol ") {
            if (rt::read_list(from_column(line, 5), {x}) == 0)
                tol = x;
        } else if (key == "radi") {
            // If both kinds are named the electron test wins, being second; if neither is,
            // Radiation keeps its value.
            if (line.find("xra") != std::string::npos || line.find("x-ra") != std::string::npos)
                S.Radiation = "XRA";
            if (line.find("elect") != std::string::npos)
                S.Radiation = "ELE";
        } else if (key == "wave") {
            if (rt::read_list(from_column(line, 5), {x}) == 0)
                S.Settings_Wavelength = x;
        }
    }

    // Sums all slots, including slot 5 when it was filled through term 6. Weights 1 and 3 become
    // 0.25 and 0.75.
    float s = 0.0f;
    for (float w : S.Cost_Weight)
        s += w;
    // With nothing selected the weights stay 0.
    if (s != 0.0f)
        for (float &w : S.Cost_Weight)
            w /= s;

    // The atom list and coordination storage below are built only for terms 5, 6 and 9, so other
    // selections are finished here and may run with no atoms.
    if (S.Cost_Selected[5] == 0 && S.Cost_Selected[6] == 0 && S.Cost_Selected[9] == 0)
        return;
    if (natoms == 0) {
        fail(" Fatal Error: 0 atoms! => Atom-list must be allocated before calling "
             "Readn_Set_CostFunctPars");
        return;
    }
    // Comes before the bond-valence calls, because their outcome is read from ERR_BVS afterwards.
    bv::init_err_bvs();
    bv::Init_BV_Atom_List(natoms, S.BV_Atoms);
    // The species are derived from this list, so the atoms must be copied in before
    // Set_Species_From_Atoms.
    for (int a = 0; a < natoms; ++a)
        S.BV_Atoms.Atom[static_cast<std::size_t>(a)] =
            Run_Data.Opt_Atoms.Atom[static_cast<std::size_t>(a)];
    const int multip = Run_Data.Opt_SpG.Multiplicity;
    // Without a readable TOL line the library's own default tolerance applies.
    if (tol)
        bv::Set_Species_From_Atoms(S.BV_Atoms, multip, *tol);
    else
        bv::Set_Species_From_Atoms(S.BV_Atoms, multip);
    if (bv::ERR_BVS) {
        fail(bv::ERR_BVS_Mess);
        return;
    }
    lkrn_geometry::Allocate_Coordination_Info(natoms, multip, S.Coord_Dmax, S.Max_Coord);
    // Term 9 needs the atoms and species but not the bond-valence tables.
    if (S.Cost_Selected[5] != 0 || S.Cost_Selected[6] != 0) {
        bv::Set_Species_Tables_BVS(S.BV_Atoms);
        if (bv::ERR_BVS)
            fail(bv::ERR_BVS_Mess);
    }
}

// After a successful read, the weights shown are the scaled ones, not those typed on the OPTI
// line.
void Write_CostFunctPars(int Unit) {
    const auto &S = Cost_Function_Settings;
    write_header(Unit, "= Cost functions to be minimized =", 34);
    for (int k = 0; k < N_Cost_Terms; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        if (S.Cost_Selected[kk] == 0)
            continue;
        if (k == 6) {
            rt::write_record(Unit, rt::write_fmt("(a,f8.4)", {Bvs_Coulomb_Text, S.Cost_Weight[5]}));
            rt::write_record(Unit, rt::write_fmt("(a,f8.4)", {Cost_Texts[6], S.Cost_Weight[6]}));
        } else {
            rt::write_record(Unit, rt::write_fmt("(a,f8.4)", {Cost_Texts[kk], S.Cost_Weight[kk]}));
        }
    }
}

// Cost_Value is only read here, so it must be filled before the call.
void Write_FinalCost(int Unit) {
    const auto &S = Cost_Function_Settings;
    write_header(Unit, "= Final Cost of minimized functions =", 37);
    auto line = [&](std::string_view text, std::size_t k) {
        rt::write_record(
            Unit, rt::write_fmt("(a,f8.4,a,f12.4)",
                                {text, S.Cost_Weight[k], "  Final Cost: ", S.Cost_Value[k]}));
    };
    for (int k = 0; k < N_Cost_Terms; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        if (S.Cost_Selected[kk] == 0)
            continue;
        // Prints both parts of term 6, each with its own weight and cost value, from slots 5 and
        // 6.
        if (k == 6) {
            line(Bvs_Coulomb_Text, 5);
            line(Cost_Texts[6], 6);
            continue;
        }
        line(k == 11 ? Final_C11_Text : Cost_Texts[kk], kk);
        if (k >= 8)
            rt::write_record(Unit, "");
        if (k == 8)
            for (int a = 0; a < S.BV_Atoms.natoms; ++a) {
                const auto &at = S.BV_Atoms.Atom[static_cast<std::size_t>(a)];
                // Atoms with no expected coordination, stored as 0, are left out of the
                // comparison.
                if (at.Free[Free_Expected_Coord] < 0.001f)
                    continue;
                rt::write_record(Unit, rt::write_fmt("(a,a20,2f8.4)",
                                                     {"  Obs-Calc Coordination for Atom ", at.Label,
                                                      at.Free[Free_Expected_Coord], at.Free[2]}));
            }
    }
}

} // namespace lkrn_quellmark
