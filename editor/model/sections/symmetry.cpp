/*
 * Turns the symmetry dialog's entries into a phase's stored operators and flags, and reads them
 * back as grid rows. Store_Symmetry first builds everything in local variables, taking one of
 * three routes by Isy: generated from the symbol, listed operators with matrices, or operators
 * with basis functions. It writes to the model only once no check can fail any more. Stored lines
 * are tagged text (SYMM, MSYM, DSYM, BASR, BASI) whose order carries meaning: a matrix or basis
 * line belongs to the last SYMM before it, and Load_Symmetry_Lines relies on that.
 */
#include "editor/model/sections/symmetry.h"

#include <algorithm>
#include <cstdlib>

#include "editor/model/editor_model.h"
#include "engine/model/phase_tables.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_vosil {

namespace {

namespace t = lkrn_engine_tables;
namespace cs = lkrn_crystallographic_symmetry;

std::string upper_trimmed(std::string_view s) {
    return lkrn_string_utilities::u_case(lkrn_text::trim(s));
}

// The text of a stored line after its first blank.
std::string line_text(std::string_view line) {
    // A line with no blank has a tag and no text, so it gives an empty string.
    const auto blank = line.find(' ');
    return blank == std::string_view::npos ? std::string() : std::string(line.substr(blank + 1));
}

std::string line_key(std::string_view line) {
    return lkrn_string_utilities::u_case(line.substr(0, std::min<std::size_t>(4, line.size())));
}

} // namespace

int Symmetry_Laue_Entry(std::string_view laue_symbol) {
    const int n = cs::get_laue_num(laue_symbol);
    // Numbers past the list fold back by two: 15 becomes entry 13 and 16 becomes 14.
    return n > Laue_Entries ? n - 2 : n;
}

Generated_Symmetry Generate_Symmetry(std::string_view symbol) {
    cs::Space_Group_Type g;
    cs::Set_SpaceGroup(lkrn_text::trim(symbol), g);
    Generated_Symmetry out;
    out.laue = Symmetry_Laue_Entry(g.Laue_Class);
    out.centring = g.Centre_Kind > 0 ? g.Centre_Kind : 1;
    out.multiplicity = g.Multiplicity;
    out.reduced = g.Num_Reduced_Ops;
    // The count is held to the range from 0 to the size of the symbol array, so the copy cannot
    // run past its end.
    const auto listed = static_cast<std::size_t>(std::max(g.Num_Reduced_Ops, 0));
    out.operators.assign(g.SymopSymb.begin(),
                         g.SymopSymb.begin() +
                             static_cast<std::ptrdiff_t>(std::min(listed, g.SymopSymb.size())));
    return out;
}

bool Carries_Time_Reversal(int p, int j) {
    return (j == 10 || j == 15) && t::Phase_Symmetry(p).Mag_Flag == 1;
}

Time_Reversal Load_Time_Reversal(int p, int n) {
    const auto &s = t::Phase_Symmetry(p);
    Time_Reversal out;
    for (int k = 1; k <= std::min(n, Max_Tr_Signs); ++k)
        out.reversed.push_back(s.TR[static_cast<std::size_t>(k - 1)] == -1);
    // The inversion's sign follows the operators' signs: with 8 operators it is element 8, the
    // ninth. From 25 operators on, the index stops at 24, the last element.
    const int inversion = std::clamp(n, 0, Max_Tr_Signs - 1);
    out.inversion = s.Cen != 1 && s.TR[static_cast<std::size_t>(inversion)] == -1;
    return out;
}

bool Store_Symmetry(int p, int j, const Symmetry_Entries &e) {
    auto &h = t::Phase_Header(p);
    auto &s = t::Phase_Symmetry(p);
    // An option other than 1 to 3 keeps the phase's present Isy.
    const int isy = e.option == 1 ? 0 : e.option == 2 ? -1 : e.option == 3 ? -2 : h.Isy;
    int nsym = 0, cen = s.Cen, laue = s.Laue, magmat = 0, depmat = 0;
    // Starts from the stored lines, so a route that does not rebuild them (Isy 0, or basis
    // functions when j is not 1) stores them back unchanged.
    std::vector<std::string> lines = s.Symmetry_Lines;
    auto symm = [&](int i) -> bool {
        const std::string &op = e.operators[static_cast<std::size_t>(i - 1)];
        if (lkrn_text::trim(op).empty())
            return false;
        lines.push_back("SYMM " + lkrn_text::trimmed(op));
        return true;
    };
    if (isy == 0) {
        const Generated_Symmetry g = Generate_Symmetry(e.symbol);
        nsym = g.reduced;
        cen = g.centring;
        laue = std::max(g.laue, 0);
    } else {
        // Capped by the operator cells given, so symm never indexes past them.
        nsym = std::min(e.nsym, static_cast<int>(e.operators.size()));
        cen = e.centric ? 2 : 1;
        // With no list entry chosen, the Laue class already held stays.
        if (e.laue >= 1)
            laue = e.laue;
    }
    if (std::abs(isy) == 1) {
        magmat = e.magmat;
        depmat = j == 15 ? e.depmat : 0;
        // A matrix given again with the rotation and phase it was read with keeps its line as
        // read: the phase's digits past the three the dialog shows, and the file's spacing.
        const Symmetry_Lines held = h.Isy == -1 ? Load_Symmetry_Lines(p, -1) : Symmetry_Lines{};
        // These run parallel to held.magnetic and held.displacement: both come from the same lines
        // in the same order, so index k means the same matrix in each. They stay empty unless the
        // phase already had Isy -1.
        std::vector<std::string> held_magnetic, held_displacement;
        for (const auto &line : s.Symmetry_Lines) {
            const std::string key = line_key(line);
            if (h.Isy == -1 && key == "MSYM")
                held_magnetic.push_back(line);
            else if (h.Isy == -1 && key == "DSYM")
                held_displacement.push_back(line);
        }
        lines.clear();
        // Each cursor runs through its whole grid and is not reset per operator: with magmat 2,
        // operator 1 takes rows 0 and 1, operator 2 takes rows 2 and 3.
        std::size_t mag = 0, dep = 0;
        auto matrix = [&](const char *key, const std::vector<Symmetry_Entries::Matrix> &rows,
                          const std::vector<Symmetry_Line> &was,
                          const std::vector<std::string> &was_lines, std::size_t &next) -> bool {
            if (next >= rows.size())
                return false;
            const std::size_t k = next++;
            const auto &m = rows[k];
            const std::string rotation = lkrn_text::trimmed(m.rotation);
            if (rotation.empty() || !m.phase)
                return false;
            // The match is by position as well as content, so a matrix moved to another row is
            // written afresh, its phase rounded to three decimals.
            if (k < was.size() && k < was_lines.size() &&
                lkrn_text::trimmed(was[k].text) == rotation && was[k].phase == *m.phase)
                lines.push_back(was_lines[k]);
            else
                lines.push_back(key + rotation + "," +
                                lkrn_runtime::write_fmt("(f6.3)", {*m.phase}));
            return true;
        };
        for (int i = 1; i <= nsym; ++i) {
            if (!symm(i))
                return false;
            for (int k = 0; k < magmat; ++k)
                if (!matrix("MSYM ", e.magnetic, held.magnetic, held_magnetic, mag))
                    return false;
            for (int k = 0; k < depmat; ++k)
                if (!matrix("DSYM ", e.displacement, held.displacement, held_displacement, dep))
                    return false;
        }
    } else if (std::abs(isy) == 2) {
        // The sign of MagMat records whether the basis functions are complex; its size is the
        // number of representations.
        magmat = e.complex ? -e.irreps : e.irreps;
        if (j == 1) {
            lines.clear();
            // Each representation has a Real and an Imag row, whether or not it is complex.
            std::size_t row = 0;
            for (int i = 1; i <= nsym; ++i) {
                if (!symm(i))
                    return false;
                // The row advances by two even when no Imag line is written. With 2
                // representations, operator 1 uses rows 0 to 3 and operator 2 starts at row 4.
                for (int r = 0; r < e.irreps; ++r, row += 2) {
                    if (row + 1 >= e.basis.size())
                        return false;
                    lines.push_back("BASR " + lkrn_text::trimmed(e.basis[row]));
                    if (magmat < 0)
                        lines.push_back("BASI " + lkrn_text::trimmed(e.basis[row + 1]));
                }
            }
        }
    }
    // Must run before the new symbol replaces the held one below. Case and outer blanks do not
    // count as a change. Writing to the model starts here, after the last return of false.
    if (upper_trimmed(e.symbol) != upper_trimmed(s.Spg_Symbol) && j == 2)
        for (int pat = 1; pat <= lkrn_editor_model::Editor_Pattern_Limit; ++pat)
            t::Phase_Pattern(p, pat).Irf = 0;
    // Trimmed again after the cut, which can leave a blank at the end.
    s.Spg_Symbol = lkrn_text::trimmed(lkrn_text::trim(e.symbol).substr(0, 20));
    h.Isy = isy;
    s.Nsym = nsym;
    s.NumOps = nsym;
    s.Cen = cen;
    s.Laue = laue;
    s.MagMat = magmat;
    s.DepMat = depmat;
    s.Symmetry_Lines = lines;
    if (std::abs(isy) == 2) {
        s.N_Bas = e.n_bas;
        // Choice 1 is stored as 0 and choice 2 as 1; no choice (0) also gives 0. Indicators past
        // the given functions are left alone.
        for (int k = 1; k <= std::min<int>(e.n_bas, static_cast<int>(e.kinds.size())); ++k)
            s.Basis_Indicator[static_cast<std::size_t>(k - 1)] =
                std::max(e.kinds[static_cast<std::size_t>(k - 1)] - 1, 0);
    }
    if (Carries_Time_Reversal(p, j)) {
        const int n = std::min({nsym, Max_Tr_Signs, static_cast<int>(e.reversed.size())});
        for (int i = 1; i <= n; ++i)
            s.TR[static_cast<std::size_t>(i - 1)] =
                e.reversed[static_cast<std::size_t>(i - 1)] ? -1 : 1;
        // Uses the element that Load_Time_Reversal reads. With 25 operators none is left after
        // them, so the inversion's sign is not written.
        if (cen != 1 && nsym < Max_Tr_Signs)
            s.TR[static_cast<std::size_t>(nsym)] = e.inversion_reversed ? -1 : 1;
    }
    return true;
}

Symmetry_Lines Load_Symmetry_Lines(int p, int isy) {
    Symmetry_Lines out;
    // Stepping by two from -1 and 0 puts Real lines at 1, 3, 5 and Imag lines at 2, 4, 6. The Real
    // rows keep their places when there are no Imag lines.
    int op = 0, real_row = -1, imag_row = 0;
    for (const auto &line : t::Phase_Symmetry(p).Symmetry_Lines) {
        const std::string key = line_key(line);
        const std::string text = line_text(line);
        if (key == "SYMM") {
            ++op;
            out.operators.push_back(text);
        } else if (isy == -1 && (key == "MSYM" || key == "DSYM")) {
            auto &rows = key == "MSYM" ? out.magnetic : out.displacement;
            // The rotation has commas of its own, so the last one marks the phase: "u,v,w,0.250"
            // splits into "u,v,w" and 0.25.
            const auto comma = text.rfind(',');
            float phase = 0.0f;
            const std::string after = comma == std::string::npos ? "" : text.substr(comma + 1);
            if (lkrn_runtime::read_list(after, {phase}) != 0)
                phase = 0.0f;
            // The row counts within its own kind across all operators, while op ties it to the
            // latest SYMM line.
            rows.push_back({op, static_cast<int>(rows.size()) + 1,
                            comma == std::string::npos ? text : text.substr(0, comma), phase});
        } else if (isy == -2 && (key == "BASR" || key == "BASI")) {
            const int row = key == "BASR" ? (real_row += 2) : (imag_row += 2);
            out.basis.push_back({op, row, text.substr(0, 120), 0.0f});
        }
    }
    return out;
}

} // namespace lkrn_vosil
