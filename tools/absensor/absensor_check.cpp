/*
 * Runs one space-group check from start to end: it reads the reflections, marks the good ones,
 * tests the table settings of the chosen crystal system against their systematic absences, and
 * ranks the settings that pass. Check_Space_Groups drives these steps in a fixed order and sends
 * the conditions, the summary and the ranked rows both to the info window and to the .spg file.
 * Accepted settings are held as table positions, with absences and last-column texts kept under
 * the same index. The percent threshold must become an absolute intensity before the test. Errors
 * go through the Messages table, and too few good reflections end the run with a thrown
 * Program_Stop.
 */
#include "tools/absensor/absensor_check.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "library/crystal/crystal_metrics.h"
#include "library/crystal/reflections_utilities.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/runtime/files.h"
#include "library/runtime/format.h"
#include "library/runtime/hooks.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "library/symmetry_tables/sym_table.h"

namespace lkrn_absensor {

using lkrn_crystal_metrics::Cell_Type;
using lkrn_crystallographic_symmetry::Set_SpaceGroup;
using lkrn_crystallographic_symmetry::Space_Group_Type;
using lkrn_runtime::write_fmt;

namespace {

constexpr std::string_view dashes =
    "   ----------------------------------------------------------------------- ";
// Compared with the estimate for multiplicity 1 before a list is allocated for any group, so a
// hopeless request costs no memory.
constexpr int Max_Ranked_Reflections = 1000000;
constexpr std::string_view table_rule =
    "     ---------------------------------------------------------------------";

// Strips blanks alone; tabs and carriage returns stay.
std::string trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return std::string(s);
}

// Leading blanks are kept, since they indent the lines of the info window.
std::string right_trimmed(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return std::string(s);
}

// Cuts as well as fills, so the result is exactly n characters: "Cubic" with n = 12 gains seven
// blanks, while a longer text loses its tail. The columns of the listing rely on this.
std::string padded(std::string_view s, std::size_t n) {
    std::string r(s.substr(0, std::min(s.size(), n)));
    r.resize(n, ' ');
    return r;
}

// A line of blanks reaches the window as an empty text, since right-trimming leaves nothing of it.
void info(std::string_view line, std::optional<int> mode = std::nullopt) {
    lkrn_runtime::show_message(Messages.info_window, right_trimmed(line), right_trimmed(line),
                               mode);
}

// Shows the message and returns, so the caller must close its units and leave by itself.
void show_error(std::string_view text) {
    lkrn_runtime::show_message(Messages.error, text, text);
}

// The listed form of a table symbol: its first letter kept, the rest in lower case.
std::string listed_symbol(std::string_view hm) {
    std::string s = trimmed(hm);
    // "C 2/M" becomes "C 2/m"; a text of one letter or none has no rest to change.
    if (s.size() > 1)
        s = s.substr(0, 1) + lkrn_string_utilities::l_case(s.substr(1));
    return s;
}

// Holds the number of an open unit without owning it: there is no destructor, so every way out of
// the check has to close the unit itself.
struct Run_Output {
    int unit;
    void line(std::string_view text) const { lkrn_runtime::write_record(unit, text); }
};

// The "Too few GOOD reflections" end of the program.
[[noreturn]] void too_few(const Absensor_Input &s, const Run_Output &out) {
    const std::string advice =
        s.powder ? "... diminish de value of DFW, now DFW= " + write_fmt("(f8.4)", {s.nfwhm})
                 : std::string("Humm..., re-measure your crystal! ");
    // Closed before the throw, because nothing closes this unit while the exception unwinds.
    lkrn_runtime::close_unit(out.unit);
    const std::string text = "Too few GOOD reflections! \r\n" + trimmed(advice);
    lkrn_runtime::show_message(Messages.titled, text, text, "");
    throw lkrn_runtime::Program_Stop(text);
}

// The same operators, translations taken modulo 1: the table lists some groups twice, under
// the old symbol "P m 3" and the new "P m -3".
bool same_group(const Space_Group_Type &a, const Space_Group_Type &b) {
    // With equal counts it is enough to find each operator of a in b. Without this test a group
    // would also match any larger group that contains its operators.
    if (a.Multiplicity != b.Multiplicity)
        return false;
    const auto has = [&b](const lkrn_crystallographic_symmetry::Symmetry_Operator_Type &op) {
        return std::any_of(b.SymOp.begin(), b.SymOp.begin() + b.Multiplicity, [&](const auto &o) {
            // Rotations must agree exactly; the tolerance below is for translations alone.
            if (!(o.Rot == op.Rot))
                return false;
            for (std::size_t k = 0; k < 3; ++k) {
                // The distance to the nearest whole number decides: 0.75 and -0.25 differ by 1,
                // which leaves 0 and counts as equal, while 0.5 and 0 leave 0.5 and do not.
                const float d = o.Tr[k] - op.Tr[k];
                if (std::fabs(d - std::round(d)) > 1.0e-4f)
                    return false;
            }
            return true;
        });
    };
    return std::all_of(a.SymOp.begin(), a.SymOp.begin() + a.Multiplicity, has);
}

} // namespace

// Both ends are 1-based and inclusive, so a caller subtracts one to index the table. The six
// ranges join without gaps from 15 to 612. Only capital letters match, which is why the keyword
// reader raises the letter first.
System_Range crystal_system_range(char letter) {
    switch (letter) {
    case 'M':
        return {"Monoclinic", 15, 162};
    case 'O':
        return {"Orthorhombic", 163, 409};
    case 'T':
        return {"Tetragonal", 410, 494};
    case 'R':
        return {"Trigonal", 495, 526};
    case 'H':
        return {"Hexagonal", 527, 553};
    case 'C':
        return {"Cubic", 554, 612};
    default:
        // First lies above last, so a loop over this range runs zero times and no group is tested.
        return {"Undefined", 1, 0};
    }
}

// Changes the state it is given: the file name may gain an extension, a powder title replaces the
// old one, and the threshold is left as an absolute intensity. A second call therefore needs these
// fields set afresh.
void Check_Space_Groups(Absensor_Input &s) {
    // A dot anywhere in the name counts as an extension, so "a.b" stays as it is; a CIF name is
    // never extended.
    if (!s.cif && s.hkl_file.find('.') == std::string::npos)
        s.hkl_file = trimmed(s.hkl_file) + ".hkl";
    const std::string hkl = trimmed(s.hkl_file);
    if (!lkrn_runtime::file_exists(hkl)) {
        show_error("Sorry, not found the reflection file " + hkl);
        return;
    }
    int nlines = 0;
    lkrn_string_utilities::number_lines(hkl, nlines);
    Absensor_Reflections r;
    // Sized from the line count, with at least 100 places: a file of 40 lines gets 100, one of 500
    // gets 501. The arrays do not grow later; the reader stops storing when they are full.
    r.resize(std::max(nlines + 1, 100));

    const int in = lkrn_runtime::free_unit();
    lkrn_runtime::Open_Options ro;
    ro.action = lkrn_runtime::Action::Read;
    if (lkrn_runtime::open_unit(in, hkl, ro) != 0) {
        show_error("Sorry, not found the reflection file " + hkl);
        return;
    }
    const std::string spg_name = trimmed(s.code) + ".spg";
    // Asked for while the input unit is already open, so the two units get different numbers.
    const Run_Output out{lkrn_runtime::free_unit()};
    if (lkrn_runtime::open_unit_replacing(out.unit, spg_name) != 0) {
        lkrn_runtime::close_unit(in);
        show_error("Error creating the file " + spg_name);
        return;
    }
    int nref = 0;
    float Imax = 0.0f;
    // The reader works on a copy, so the title in the state changes only after a successful
    // reading, and only for powder data, whose file carries a title.
    std::string title = s.title;
    const bool read_on = Read_Absensor_Reflections(in, hkl, s.powder, s.format, s.max_angle,
                                                   s.nfwhm, r, nref, Imax, title);
    lkrn_runtime::close_unit(in);
    // A file that stops the reading leaves the result of the last run as it was.
    if (!read_on) {
        lkrn_runtime::close_unit(out.unit, false);
        return;
    }
    // Nothing to check: the result of the last run stays as it was.
    if (nref == 0) {
        lkrn_runtime::close_unit(out.unit, false);
        show_error("No reflection could be read from the file " + hkl);
        return;
    }
    if (s.powder)
        s.title = title;
    const System_Range range = crystal_system_range(s.crystal_system);
    // The first powder line has no left neighbour to overlap with and is taken as good without a
    // test; ngood starts at 1 to count it. The single-crystal branch overwrites this mark.
    r.good[0] = 1;

    // Conditions: the info window gets them trimmed, the file with the system's 12 columns.
    std::vector<std::string> cond{"   Conditions: ", "                Input hkl-file      : " + hkl,
                                  "                Crystal System      : " + padded(range.name, 12),
                                  "                Check centred cells?: " +
                                      std::string(1, s.centring)};
    if (s.powder) {
        cond.push_back("                Maximum angle       : " +
                       write_fmt("(f8.4)", {s.max_angle}));
        cond.push_back("                Number of FWHMs     : " + write_fmt("(f8.4)", {s.nfwhm}));
    }
    cond.push_back("                Threshold in %      : " + write_fmt("(f8.2)", {s.threshold}));
    const std::array<std::string_view, 7> banner{
        dashes,
        "     PROGRAM Absensor: attempt to select the possible space groups from ",
        "                          an experimental Powder Diffraction Pattern       ",
        "                          or a single crystal list of structure factors    ",
        dashes,
        "     Space-group check of the Latkern library, version 0.01                ",
        dashes};
    info("    ", 1);
    for (std::string_view l : banner)
        info(l);
    info("    ");
    for (const std::string &l : cond)
        info(l);
    info("    ");
    info(" => Title of the hkl file: " + trimmed(s.title));
    info("    ");
    for (std::string_view l : banner)
        out.line(l);
    out.line("    ");
    for (const std::string &l : cond)
        out.line(l);
    out.line("    ");
    out.line(" => Title of the hkl file: " + trimmed(s.title));
    out.line("");
    out.line(" => List of read reflections:");
    out.line("");

    int ngood = 0;
    if (s.powder) {
        out.line("       h   k   l   Intensity       Sigma      2theta       FWHM  Good?");
        // Prints the mark too, so it must be called after r.good[i] has its final value.
        const auto row = [&](int i) {
            out.line(write_fmt("(4x,3i4,4f12.4,i4)",
                               {r.h[i][0], r.h[i][1], r.h[i][2], r.intensity[i], r.sigma[i],
                                r.tth[i], r.fwhm[i], static_cast<int>(r.good[i])}));
        };
        if (nref > 0)
            row(0);
        ngood = 1;
        // The test reads both neighbours, so it covers the inner lines only. The last line keeps
        // mark 0 and takes no part in the absence test.
        for (int i = 1; i < nref - 1; ++i) {
            // The mean width of three neighbouring lines times the number of FWHMs. With three
            // widths of 0.1 and nfwhm 1.5, w is 0.15, so a line at 20.00 is good only if its
            // neighbours lie below 19.85 and above 20.15.
            const float w = (r.fwhm[i - 1] + r.fwhm[i] + r.fwhm[i + 1]) * s.nfwhm / 3.0f;
            if (r.tth[i] - w > r.tth[i - 1] && r.tth[i + 1] - w > r.tth[i]) {
                r.good[i] = 1;
                ++ngood;
            }
            row(i);
        }
    } else {
        out.line("       h   k   l   Intensity       Sigma    Goodness(1: good) ");
        if (nref < 1)
            too_few(s, out);
        for (int i = 0; i < nref; ++i) {
            // The comparison is strict: with nsigma 3 and sigma 2, an intensity of 6.5 is good and
            // 6.0 is not.
            const bool good = r.intensity[i] > s.nsigma * r.sigma[i];
            if (good)
                ++ngood;
            r.good[i] = good ? 1 : 0;
            out.line(
                write_fmt("(4x,3i4,2f12.4,i4)", {r.h[i][0], r.h[i][1], r.h[i][2], r.intensity[i],
                                                 r.sigma[i], static_cast<int>(r.good[i])}));
        }
    }
    // Five good reflections are the least the test goes on with; four end the run here, before the
    // table is touched.
    if (ngood < 5)
        too_few(s, out);

    // From percent of the strongest intensity to an intensity: 3 percent of 5000 gives 150. The
    // conditions above print the percentage, so they have to be written before this line.
    s.threshold = s.threshold * 0.01f * Imax;
    // Fills the table that the loop below indexes.
    lkrn_symmetry_tables::set_spgr_info();
    const auto &table = lkrn_symmetry_tables::Spgr_Info;
    // Every setting of an IT number is tried: the data's axes decide between P 2 2 21 and
    // P 21 2 2, and each origin choice is a setting a refinement may take.
    std::vector<int> accepted, nabs_of;
    std::vector<Space_Group_Type> accepted_groups;
    Space_Group_Type grp;
    for (int j = range.first; j <= range.last; ++j) {
        const auto &e = table[j - 1];
        const std::string hm = trimmed(e.HM_Symbol);
        // With centred cells excluded, only symbols that begin with P go on.
        if (!(hm.starts_with('P') || s.centred_groups))
            continue;
        // Starts from an empty group so that nothing of the previous setting remains in it.
        grp = Space_Group_Type{};
        // Read as the Hall symbol it is: "P 2", P 1 1 2's, is also the short symbol of P 1 2 1.
        Set_SpaceGroup(e.Hall_Symbol, grp, nullptr, std::nullopt, "HAL");
        // Compared with accepted groups only; a twin of a rejected setting is simply tested again.
        if (std::any_of(accepted_groups.begin(), accepted_groups.end(),
                        [&](const Space_Group_Type &a) { return same_group(a, grp); }))
            continue;
        int nabs = 0;
        bool rejected = false;
        // One contradicting reflection is enough, so the loop ends as soon as the group is
        // rejected.
        for (int i = 0; i < nref && !rejected; ++i) {
            if (s.powder && r.good[i] == 0)
                continue;
            // A reflection that the group allows says nothing for or against it, so only forbidden
            // ones go further.
            if (!lkrn_reflections_utilities::hkl_absenti(r.h[i], grp))
                continue;
            if (s.powder || r.good[i] == 1) {
                // With a threshold of 150, a forbidden reflection of 151 rules the group out and
                // one of 149 counts as an absence; exactly 150 does neither.
                if (r.intensity[i] > s.threshold)
                    rejected = true;
                else if (s.threshold > r.intensity[i])
                    ++nabs;
            } else {
                // A single-crystal reflection not above nsigma times its sigma counts as absent,
                // whatever the threshold says.
                ++nabs;
            }
        }
        if (!rejected) {
            // The three vectors grow together, so one index addresses the same group in all of
            // them.
            accepted.push_back(j);
            nabs_of.push_back(nabs);
            accepted_groups.push_back(grp);
        }
    }

    const int naccept = static_cast<int>(accepted.size());
    const std::array<std::string, 4> summary{
        " => Number of good reflections  : " + write_fmt("(i5)", {ngood}),
        "    Maximum intensity           : " + write_fmt("(f12.4)", {Imax}),
        "    Minimum (for observed)      : " + write_fmt("(f12.4)", {s.threshold}),
        "    Number of Space Group tested: " + write_fmt("(i3)", {range.last - range.first + 1})};
    const std::string total = " => LIST OF POSSIBLE SPACE GROUPS, a total of " +
                              write_fmt("(i3)", {naccept}) + " groups are possible";
    info("   ");
    for (const std::string &l : summary)
        info(l);
    info("   ");
    info(total);
    out.line("");
    for (const std::string &l : summary)
        out.line(l);
    out.line("");
    out.line(total);

    // The order of the rows and the value in the last column.
    std::vector<int> order(std::max(naccept, 1));
    // Indexed by accepted group, not by printed row; the final loop reaches it through order.
    std::vector<std::string> last_col(naccept);
    if (s.powder) {
        Cell_Type cell;
        // Clears an error left by earlier work, since the flag is tested below even when no new
        // cell has been set.
        lkrn_crystal_metrics::init_err_crys();
        if (s.lambda > 0.0f)
            lkrn_crystal_metrics::set_crystal_cell(s.cell, s.angles, cell);
        // The wavelength is a divisor further down, so it must be positive. On this exit the
        // listing ends after the summary, without a ranking.
        if (s.lambda <= 0.0f || lkrn_crystal_metrics::ERR_Crys) {
            lkrn_runtime::close_unit(out.unit);
            show_error(s.lambda <= 0.0f
                           ? std::string("The wavelength must be positive to rank the groups")
                           : "Bad Cell Parameters! " + lkrn_crystal_metrics::ERR_Crys_Mess);
            return;
        }
        // The limit is sin(theta)/lambda, and max_angle is 2theta, hence the half: 40 degrees with
        // a wavelength of 1.5 gives 0.342 / 1.5 = 0.228.
        const float smax = lkrn_math_general::sind_sp(s.max_angle / 2.0f) / s.lambda;
        // Every group's list runs to the angle: past a P 1 list of a million there is no
        // room to hold one (a wavelength typed in the wrong unit).
        if (lkrn_reflections_utilities::get_maxnumref(smax + 0.1f, cell.CellVol, std::nullopt, 1) >
            Max_Ranked_Reflections) {
            lkrn_runtime::close_unit(out.unit);
            show_error("Too many reflections below the maximum angle to rank the groups");
            return;
        }
        std::vector<int> lines(naccept);
        int maxlines = 0;
        std::vector<lkrn_reflections_utilities::Hkl_Reflection_Type> refl;
        for (int g = 0; g < naccept; ++g) {
            grp = Space_Group_Type{};
            Set_SpaceGroup(table[accepted[g] - 1].Hall_Symbol, grp, nullptr, std::nullopt,
                           std::nullopt, "y");
            // Estimated for a limit 0.1 beyond the one used for the list itself, which leaves some
            // room.
            const int maxref = lkrn_reflections_utilities::get_maxnumref(
                smax + 0.1f, cell.CellVol, std::nullopt, grp.Multiplicity);
            int num = 0;
            // A list cut at its estimate would lose lines: grow it until all fit.
            for (int cap = std::max(maxref, 16);; cap *= 2) {
                // The loop ends only when this flag stays false, so it is cleared before each try;
                // from the smallest start the capacity runs 16, 32, 64 and so on.
                lkrn_reflections_utilities::ERR_Refl = false;
                refl.assign(cap, {});
                lkrn_reflections_utilities::hkl_uni_reflect(cell, grp, true, 0.01f, smax, "s", num,
                                                            refl);
                if (!lkrn_reflections_utilities::ERR_Refl)
                    break;
            }
            // Counts distinct lines by comparing neighbours, so it relies on the list rising in S:
            // 0.1000, 0.10005 and 0.1500 make two lines. Starting at 1 also keeps the divisor of
            // the merit above zero.
            int count = 1;
            for (int k = 1; k < num; ++k)
                if (refl[k].S - refl[k - 1].S >= 1.0e-4f)
                    ++count;
            lines[g] = count;
            maxlines = std::max(maxlines, count);
        }
        // Fewest lines first, which puts the highest merit at the top.
        lkrn_math_general::sort_i(lines, naccept, order);
        // The group with the most lines gets 1.00, and fewer lines give more: 40, 50 and 80 lines
        // become 2.00, 1.60 and 1.00.
        for (int g = 0; g < naccept; ++g)
            last_col[g] =
                write_fmt("(f8.2)", {static_cast<float>(maxlines) / static_cast<float>(lines[g])});
    } else {
        lkrn_math_general::sort_i(nabs_of, naccept, order);
        // Turns the rising order round so that the group with the most absences comes first. Only
        // the first naccept entries are real.
        std::reverse(order.begin(), order.begin() + naccept);
        for (int g = 0; g < naccept; ++g)
            last_col[g] = write_fmt("(i8)", {nabs_of[g]});
    }
    const std::string head =
        s.powder ? "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol         Merit "
                 : "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol       Absences";
    for (std::string_view l :
         {std::string_view(table_rule), std::string_view(head), std::string_view(table_rule)}) {
        out.line(padded(l, 74));
        info(l);
    }
    for (int k = 0; k < naccept; ++k) {
        // Two 1-based positions follow each other: order gives a place among the accepted groups,
        // and accepted gives a place in the table. Each needs its own minus one.
        const int g = order[k] - 1;
        const auto &e = table[accepted[g] - 1];
        const std::string row = write_fmt("(i10)", {e.IT_Num}) + std::string(19, ' ') +
                                padded(listed_symbol(e.HM_Symbol), 12) + std::string(10, ' ') +
                                padded(e.Hall_Symbol, 15) + last_col[g];
        out.line(row);
        info(row);
    }
    // The result of closing is checked so that a listing that could not be written does not pass
    // unnoticed.
    if (const int ios = lkrn_runtime::close_unit(out.unit); ios != 0)
        show_error("Error writing the file " + spg_name + ": " +
                   lkrn_runtime::file_error_message(ios));
}

} // namespace lkrn_absensor
