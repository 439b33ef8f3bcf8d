// The driver of the symmetry constraints: the opposite propagation vectors,
// DLIM, the automatic-code keywords of each phase, the cell codewords and the
// atoms, with new numbers handed out above the highest one in use.
#include "engine/codes/symmetry_constraints.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/codes/cell_constraints.h"
#include "engine/codes/codewords.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_symmetry_constraints {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace tx = lkrn_text;
namespace cs = lkrn_crystallographic_symmetry;
namespace mg = lkrn_math_general;
using lkrn_model_slots::Atom_Slot;

constexpr int Debug_Unit = 98;
// The warnings further down spell out 48, 10 and 20 as text, so a change to one of these three
// limits needs the same change in its message.
constexpr int Max_Labels = 48;
constexpr int Max_Fix_Species = 10;
constexpr int Max_Same_Words = 20;

// Phases, patterns and atoms count from 1 here, the arrays from 0. n must be at least 1: with n =
// 0 the cast would wrap to a huge index.
std::size_t ix(int n) {
    return static_cast<std::size_t>(n - 1);
}

void set_error(const std::string &text) {
    lkrn_error::set_error_pair(ERR_SymCtr, ERR_SymCtr_Mess, text);
}

// epsg is 0.001 for the whole pass and the library default again on every way out.
struct Epsg_Guard {
    Epsg_Guard() { mg::set_epsg(0.001f); }
    ~Epsg_Guard() { mg::set_epsg_default(); }
    Epsg_Guard(const Epsg_Guard &) = delete;
    Epsg_Guard &operator=(const Epsg_Guard &) = delete;
};

// Set while the debug listing is open.
bool debug_open = false;
// open is true only when this run opened the unit, so a failed open closes nothing. Being a
// destructor, this also covers the early return for too many propagation vectors, and clearing
// debug_open stops a later run without a listing from writing to a closed unit.
struct Debug_Guard {
    bool open = false;
    ~Debug_Guard() {
        if (open)
            rt::close_unit(Debug_Unit);
        debug_open = false;
    }
};

// Reading past the end as a blank lets a keyword that ends its line count as not followed by '_'.
char char_at(const std::string &s, std::size_t i) {
    return i < s.size() ? s[i] : ' ';
}

// A codeword without a number gets the next one with multiplier 1.
void new_number(float &c, int &lcode) {
    // A codeword is 10 times the parameter number plus a multiplier: with lcode at 12 the atom
    // gets number 13 and the codeword 131. lcode must already be the highest number in use, or two
    // parameters would share one number by accident.
    ++lcode;
    c = 10.0f * static_cast<float>(lcode) + 1.0f;
}

// A bare multiplier such as 1.0 has number 0, while 131 has number 13. A nonzero codeword can
// therefore still be waiting for its number.
bool no_number(float c) {
    return lkrn_codewords::Split_Codeword(c).n == 0;
}

// The real read in free format from text, or nothing.
std::optional<float> read_real(std::string_view text) {
    float v = 0.0f;
    // A nonzero status means the text did not start with a readable number, which callers must be
    // able to tell from a value of 0.
    if (rt::read_list(text, {v}) != 0)
        return std::nullopt;
    return v;
}

// string_view::substr throws when the start lies past the end; here a keyword at the very end of a
// line simply leaves an empty text.
std::string tail(std::string_view line, std::size_t from) {
    return from < line.size() ? std::string(line.substr(from)) : std::string();
}

// Label lists of one kind, in the order xyz_, x_, y_, z_, b_.
enum Label_Kind { L_xyz, L_x, L_y, L_z, L_b, Label_Kinds };
// The z key carries a leading blank because "z_" is also the end of "xyz_": without it, xyz_Fe1
// would enter Fe1 in the z list as well. The order must match Label_Kind, which indexes this
// array.
constexpr std::array<std::string_view, Label_Kinds> Label_Keys = {"xyz_", "x_", "y_", " z_", "b_"};
// Indexed like Keyword_State::labels, with the VARY kinds at 0-4 and the FIX kinds at 5-9, so that
// FIX y_ is entry 5 + 2 = 7.
constexpr std::array<std::string_view, 2 *Label_Kinds> Label_Names = {
    "VARY xyz_", "VARY x_", "VARY y_", "VARY z_", "VARY b_",
    "FIX xyz_",  "FIX x_",  "FIX y_",  "FIX z_",  "FIX b_"};

// All requests of one phase, gathered from its name line and its command lines before any atom is
// touched. The flags act on the whole phase, the lists on single atoms or species. A multiplier
// means something only when its vary flag is set, since both are written together.
struct Keyword_State {
    bool vary_xyz = false, vary_mom = false, vary_b = false, vary_cell = false;
    bool fix_xyz = false, fix_mom = false, fix_b = false, fix_cell = false;
    float mult_xyz = 0.0f, mult_mom = 0.0f, mult_b = 0.0f;
    std::array<std::vector<std::string>, 2 * Label_Kinds> labels; // VARY kinds, then FIX
    // One flag per list, so a list that overflows is reported once and not for each further label.
    std::array<bool, 2 * Label_Kinds> labels_warned{};
    std::vector<std::string> fix_species; // 4 characters each
    // Species and value alternate: words 0 and 1 are the first pair, 2 and 3 the second. Pair q/2
    // of same_numbers belongs to the species at word q.
    std::vector<std::string> same_words;  // 12 characters each
    std::vector<int> same_numbers;
};

void warn(int phase, const std::string &what) {
    lkrn_front_end::Write_Message(" => W A R N I N G: phase " + rt::int_text(phase) + ": " + what);
}

// Position of a keyword that is a word of its own or part of one: the first
// occurrence at or after from, or npos.
std::size_t find_in(std::string_view s, std::string_view key, std::size_t from,
                    std::size_t to = std::string_view::npos) {
    const std::size_t p = s.find(key, from);
    // The key must end at or before to, so a word that belongs to the FIX part of a line is not
    // taken for VARY. Only the first occurrence is tested.
    if (p == std::string_view::npos || (to != std::string_view::npos && p + key.size() > to))
        return std::string_view::npos;
    return p;
}

// The first letter b that begins a word: a "b" inside a label (Pb1, Nb2)
// is no request to refine the B of every atom.
std::size_t find_b(std::string_view s, std::size_t from, std::size_t to) {
    for (std::size_t p = s.find('b', from); p != std::string_view::npos && p < to;
         p = s.find('b', p + 1))
        if (p == 0 || s[p - 1] == ' ')
            return p;
    return std::string_view::npos;
}

// The multiplier after a keyword at p of length n: from the second character
// after it to the end of the line; 1.0 when nothing can be read.
float multiplier_after(std::string_view line, std::size_t p, std::size_t n) {
    return read_real(tail(line, p + n + 1)).value_or(1.0f);
}

void dlim_requests(std::string_view line, int phase) {
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    // The text is read from five characters past the keyword, its four letters and one separator:
    // "DLIM 1 0.8" gives pattern 1 and limit 0.8. Several requests can stand on one line, each for
    // its own pattern.
    for (std::size_t p = line.find("DLIM"); p != std::string_view::npos;
         p = line.find("DLIM", p + 5)) {
        int n_pat = 0;
        float dlim = 0.0f;
        const int ios = rt::read_list(tail(line, p + 5), {n_pat, dlim});
        lkrn_front_end::Write_Message(tx::trim_right(
            rt::write_fmt("(a,i3,f8.3)", {" Values of n_pat and dlim: ", n_pat, dlim})));
        // A pattern outside the run has no limit to set.
        if (ios != 0 || n_pat < 1 || n_pat > npatt || n_pat > t::Max_Patterns)
            lkrn_front_end::Write_Message(" => W A R N I N G: Dlim not applied!");
        else {
            Dlim[ix(n_pat)][ix(phase)] = dlim;
            // The readers and the generators take the limit from here: it was announced
            // and then never applied.
            lkrn_reflection_tables::phase_in_pattern(phase, n_pat).Dmin_User = dlim;
        }
        if (p + 5 >= line.size())
            break;
    }
}

void name_line_keywords(const std::string &line, Keyword_State &k) {
    const std::size_t v = line.find("VARY");
    const std::size_t f = line.find("FIX");
    if (v != std::string::npos) {
        // VARY's words end where a later FIX begins: in "VARY xyz FIX b" only xyz is varied. When
        // FIX comes first the window is empty, and the words after it count for FIX.
        const std::size_t end = f == std::string::npos ? line.size() : std::max(f, v);
        if (std::size_t p = find_in(line, "xyz", v, end); p != std::string::npos) {
            k.vary_xyz = true;
            k.mult_xyz = multiplier_after(line, p, 3);
        }
        if (std::size_t p = find_in(line, "mxmymz", v, end); p != std::string::npos) {
            k.vary_mom = true;
            k.mult_mom = multiplier_after(line, p, 6);
        }
        if (std::size_t p = find_b(line, v, end); p != std::string::npos) {
            k.vary_b = true;
            k.mult_b = multiplier_after(line, p, 1);
        }
        if (find_in(line, "cell", v, end) != std::string::npos)
            k.vary_cell = true;
    }
    if (f != std::string::npos) {
        // The flags are only ever switched on here; nothing on a line can take back an earlier
        // request.
        k.fix_xyz = k.fix_xyz || line.find("xyz", f) != std::string::npos;
        k.fix_mom = k.fix_mom || line.find("mxmymz", f) != std::string::npos;
        k.fix_b = k.fix_b || find_b(line, f, line.size()) != std::string::npos;
        k.fix_cell = k.fix_cell || line.find("cell", f) != std::string::npos;
    }
}

// base is 0 for a VARY line and Label_Kinds for a FIX line, which picks the half of k.labels to
// fill. Labels add up over several lines of the same kind.
void append_labels(const std::string &L, Keyword_State &k, int base, int phase) {
    for (int kind = 0; kind < Label_Kinds; ++kind) {
        const auto key = Label_Keys[static_cast<std::size_t>(kind)];
        auto &list = k.labels[static_cast<std::size_t>(base + kind)];
        for (std::size_t p = L.find(key); p != std::string::npos;) {
            const std::size_t start = p + key.size();
            // At most six characters, cut at the first blank: in "VARY x_Fe1 y_O2" the text after
            // "x_" is "Fe1 y_", which leaves "Fe1". label_in compares over the same six
            // characters.
            std::string label = tail(L, start).substr(0, 6);
            label = label.substr(0, std::min(label.find(' '), label.size()));
            if (static_cast<int>(list.size()) < Max_Labels) {
                list.push_back(label);
            } else if (!k.labels_warned[static_cast<std::size_t>(base + kind)]) {
                k.labels_warned[static_cast<std::size_t>(base + kind)] = true;
                warn(phase, "more than 48 labels after " +
                                std::string(Label_Names[static_cast<std::size_t>(base + kind)]) +
                                ", the first 48 are kept");
            }
            // The search goes on behind the key just used, so one line can name several atoms,
            // each with its own key.
            p = L.find(key, start);
        }
    }
}

// Words of text as getword splits them, with a note when there are more than max.
std::vector<std::string> words_of(std::string_view text, int max, bool &more) {
    std::array<std::string, 132> dire;
    int n = 0;
    lkrn_string_utilities::getword(text, dire, n);
    more = n > max;
    // getword fills at most the 132 entries of dire; what goes back is the first max words, while
    // more tells the caller that some were dropped.
    return {dire.begin(), dire.begin() + std::min(n, max)};
}

// Blanks the sign of each negative value word of a SAME line (the even words
// after column 10), so that the value acts once; a "-" inside a label stays.
void blank_value_signs(std::string &stored) {
    const std::size_t lead = stored.find_first_not_of(' ');
    if (lead == std::string::npos)
        return;
    // Nine characters from the first nonblank one, the same start as L.substr(9) in command_lines,
    // where L is left-adjusted. The two must agree, or odd and even words would change places.
    std::size_t p = lead + 9;
    int word = 0;
    while (p < stored.size()) {
        p = stored.find_first_not_of(' ', p);
        if (p == std::string::npos)
            break;
        ++word;
        const std::size_t end = std::min(stored.find(' ', p), stored.size());
        // In "SAME     Fe -0.5" the second word is a value and becomes " 0.5". The digit or point
        // after the sign is required so that only something that looks like a number is changed.
        if (word % 2 == 0 && stored[p] == '-' && p + 1 < end &&
            (std::isdigit(static_cast<unsigned char>(stored[p + 1])) || stored[p + 1] == '.'))
            stored[p] = ' ';
        p = end;
    }
}

void command_lines(int phase, Keyword_State &k) {
    auto &cmd = t::Phase_Commands(phase);
    const int count = std::min<int>(cmd.Command_Count, static_cast<int>(cmd.Command_Lines.size()));
    if (count > t::Max_Command_Lines)
        warn(phase, "more than 20 command lines, the first 20 are used");
    for (int i = 0; i < std::min(count, t::Max_Command_Lines); ++i) {
        std::string &stored = cmd.Command_Lines[static_cast<std::size_t>(i)];
        // The working copy is left-adjusted and padded to 132 characters, so keywords may be
        // indented and the fixed-column substr calls below cannot start past the end of a short
        // line.
        const std::string L = tx::fit(tx::adjust_left(stored), 132);
        const std::string key = L.substr(0, 4);
        if (key == "DLIM") {
            dlim_requests(L, phase);
        } else if (key == "VARY") {
            // A '_' right after the keyword starts a label list, as in xyz_Fe1, which
            // append_labels collects below; without it the request is for every atom of the phase.
            // The multiplier replaces one read earlier, for instance from the phase name.
            if (std::size_t p = L.find("xyz"); p != std::string::npos && char_at(L, p + 3) != '_') {
                k.vary_xyz = true;
                k.mult_xyz = multiplier_after(L, p, 3);
            }
            if (std::size_t p = L.find("mxmymz");
                p != std::string::npos && char_at(L, p + 6) != '_') {
                k.vary_mom = true;
                k.mult_mom = multiplier_after(L, p, 6);
            }
            if (std::size_t p = find_b(L, 0, L.size());
                p != std::string::npos && char_at(L, p + 1) != '_') {
                k.vary_b = true;
                k.mult_b = multiplier_after(L, p, 1);
            }
            if (L.find("cell") != std::string::npos)
                k.vary_cell = true;
            append_labels(L, k, 0, phase);
        } else if (key == "FIX_") {
            bool more = false;
            // Species start at column 8. A second FIX_ line of the same phase replaces this list
            // instead of adding to it.
            k.fix_species = words_of(L.substr(7), Max_Fix_Species, more);
            for (auto &w : k.fix_species)
                w = tx::fit(w, 4);
            if (more)
                warn(phase, "more than 10 FIX_ species, the first 10 are used");
        } else if (key == "SAME") {
            bool more = false;
            k.same_words = words_of(L.substr(9), Max_Same_Words, more);
            for (auto &w : k.same_words)
                w = tx::trim_right(tx::fit(w, 12));
            if (more)
                warn(phase, "more than 20 SAME words, the first 20 are used");
            // The words were copied into k.same_words above, so atom_step still sees the minus
            // sign in this run; only the stored line loses it. Blanking before the copy would stop
            // the value from ever being applied.
            blank_value_signs(stored);
            // Numbers are reserved before any atom is treated: with Maximum_Lcode at 12, two pairs
            // take 13 and 14 and later new parameters start at 15. A last species word without a
            // value makes no pair.
            const int pairs = static_cast<int>(k.same_words.size()) / 2;
            k.same_numbers.assign(static_cast<std::size_t>(pairs), 0);
            for (int q = 0; q < pairs; ++q)
                k.same_numbers[static_cast<std::size_t>(q)] = lkrn_codewords::Maximum_Lcode + q + 1;
            lkrn_codewords::Maximum_Lcode += pairs;
        } else if (key == "FIX ") {
            if (std::size_t p = L.find("xyz"); p != std::string::npos && char_at(L, p + 3) != '_')
                k.fix_xyz = true;
            if (std::size_t p = find_b(L, 0, L.size());
                p != std::string::npos && char_at(L, p + 1) != '_')
                k.fix_b = true;
            if (L.find("cell") != std::string::npos)
                k.fix_cell = true;
            append_labels(L, k, Label_Kinds, phase);
        }
    }
}

// Both sides are cut or padded to six characters, so labels that differ only from the seventh
// character on are the same here. Upper and lower case differ.
bool label_in(const std::vector<std::string> &list, const std::string &label) {
    const std::string l6 = tx::fit(label, 6);
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string &e) { return tx::fit(e, 6) == l6; });
}

// Types -2 and -5 are not included: the answer for them is right only after step 1 of atom_step
// has made the type positive.
bool anisotropic(int nt) {
    return nt == 2 || nt == 5;
}

// Builds the codewords of one atom in a fixed order: VARY requests, then FIX_ species, SAME, FIX
// labels and FIX for the phase, and the site symmetry last. A later step wins over an earlier one,
// so FIX beats VARY. The symmetry must come last because it ties or zeroes what the requests left.
// Earlier atoms of the phase must be finished already, as step 4 copies their codewords.
void atom_step(int phase, int a, int first_atom, const Keyword_State &k) {
    auto &tab = t::Atom_Param_Table;
    int &lcode = lkrn_codewords::Maximum_Lcode;
    int &nt = t::N_t(a);
    const std::string &label = t::Atom(a);
    auto code = [&](int s) -> float & { return tab.code(a, s); };
    auto value = [&](int s) -> float & { return tab.value(a, s); };

    // 1. Anisotropic terms from Biso.
    if (nt == -2 || nt == -5) {
        std::array<float, 6> b{}, c{};
        Biso_To_Betas(phase, value(Atom_Slot::Biso), code(Atom_Slot::Biso), b, c);
        for (int i = 0; i < 6; ++i) {
            value(Atom_Slot::Beta11 + i) = b[static_cast<std::size_t>(i)];
            code(Atom_Slot::Beta11 + i) = c[static_cast<std::size_t>(i)];
        }
        // nt refers to the table entry, so the positive type is stored and the conversion is not
        // done again. Biso is cleared once its value and codeword have gone into the betas, which
        // would otherwise leave the displacement described twice.
        nt = -nt;
        value(Atom_Slot::Biso) = 0.0f;
        code(Atom_Slot::Biso) = 0.0f;
    }
    // 2-3. VARY b and VARY b_.
    auto vary_b = [&] {
        if (anisotropic(nt)) {
            for (int s = Atom_Slot::Beta11; s <= Atom_Slot::Beta23; ++s)
                if (std::fabs(code(s)) < 0.001f)
                    new_number(code(s), lcode);
        } else if (std::fabs(code(Atom_Slot::Biso)) < 0.001f) {
            new_number(code(Atom_Slot::Biso), lcode);
        }
    };
    // An atom caught by both VARY b and VARY b_ is numbered once: the second call finds nonzero
    // codewords and leaves them.
    if (k.vary_b)
        vary_b();
    if (label_in(k.labels[L_b], label))
        vary_b();
    // 4. An earlier atom on the same site with the same thermal type.
    const Vec3f pos = {value(Atom_Slot::X), value(Atom_Slot::Y), value(Atom_Slot::Z)};
    // The search runs backwards from the previous atom but never into another phase. Taking over
    // finished codewords makes both atoms move as one and share their thermal parameters, and the
    // return skips every later step, so FIX or SAME requests naming this atom have no effect on
    // it.
    for (int e = a - 1; e >= first_atom; --e) {
        const std::array<float, 3> pe = {tab.value(e, Atom_Slot::X), tab.value(e, Atom_Slot::Y),
                                         tab.value(e, Atom_Slot::Z)};
        const std::array<float, 3> pa = {pos[0], pos[1], pos[2]};
        if (t::N_t(e) != nt || !mg::equal_vector_r(pe, pa, 3))
            continue;
        for (int s = Atom_Slot::X; s <= Atom_Slot::Z; ++s) {
            value(s) = tab.value(e, s);
            code(s) = tab.code(e, s);
        }
        if (anisotropic(nt))
            for (int s = Atom_Slot::Beta11; s <= Atom_Slot::Beta23; ++s)
                code(s) = tab.code(e, s);
        else
            code(Atom_Slot::Biso) = tab.code(e, Atom_Slot::Biso);
        return;
    }
    // 5. The stabiliser, once for the three routines.
    const auto &spg = t::Phase_Symmetry(phase).Space_Group;
    const Vec3f x = mg::modulo_lat(pos);
    // The order of the stabiliser decides what the codewords may hold; steps 12 and 13 are given
    // this same result, so positions and betas follow the same set of operators.
    const Site_Stabilizer_Type stab = Find_Site_Stabilizer(x, spg);
    // 6-7. VARY labels and VARY xyz, mxmymz.
    const bool lab_xyz = label_in(k.labels[L_xyz], label);
    const std::array<bool, 3> vary_lab = {lab_xyz || label_in(k.labels[L_x], label),
                                          lab_xyz || label_in(k.labels[L_y], label),
                                          lab_xyz || label_in(k.labels[L_z], label)};
    // 1.0 is a multiplier without a number; numbering is left to step 12, which knows the ties.
    // Labels come before VARY xyz, so with "VARY xyz 0.5" a labelled coordinate keeps 1.0 and the
    // others get 0.5. Codewords that are already set are kept.
    for (int i = 0; i < 3; ++i)
        if (vary_lab[static_cast<std::size_t>(i)] && std::fabs(code(Atom_Slot::X + i)) < 0.001f)
            code(Atom_Slot::X + i) = 1.0f;
    if (k.vary_xyz)
        for (int s = Atom_Slot::X; s <= Atom_Slot::Z; ++s)
            if (std::fabs(code(s)) < 0.001f)
                code(s) = k.mult_xyz;
    const bool magnetic = nt == 1 || nt == 3;
    if (k.vary_mom && magnetic)
        for (int s = Atom_Slot::Rx; s <= Atom_Slot::Rz; ++s)
            if (std::fabs(code(s)) < 0.001f)
                code(s) = k.mult_mom;
    // 8. FIX_ species.
    const std::string typ4 = tx::fit(t::Typ(a), 4);
    // This zeroes every slot of the atom, including what VARY has just set. SAME follows, so a
    // species named in both still gets a refined Biso.
    if (std::find(k.fix_species.begin(), k.fix_species.end(), typ4) != k.fix_species.end())
        for (int s = 1; s <= t::Atom_Slots; ++s)
            code(s) = 0.0f;
    // 9. SAME pairs: the first whose species word matches.
    for (std::size_t q = 0; q + 1 < k.same_words.size(); q += 2) {
        if (tx::fit(k.same_words[q], 4) != typ4)
            continue;
        // Only a negative value is taken over: "Fe -0.5" sets Biso to 0.5, while "Fe 0.5" or an
        // unreadable word leaves the atom's own value. In each case all atoms of the species get
        // one number, 131 for number 13, and so refine a single Biso.
        if (const auto v = read_real(k.same_words[q + 1]); v && *v < 0.0f)
            value(Atom_Slot::Biso) = std::fabs(*v);
        code(Atom_Slot::Biso) = 10.0f * static_cast<float>(k.same_numbers[q / 2]) + 1.0f;
        break;
    }
    // 10. FIX labels.
    const int F = Label_Kinds;
    const bool fix_lab_xyz = label_in(k.labels[F + L_xyz], label);
    const std::array<bool, 3> fix_lab = {fix_lab_xyz || label_in(k.labels[F + L_x], label),
                                         fix_lab_xyz || label_in(k.labels[F + L_y], label),
                                         fix_lab_xyz || label_in(k.labels[F + L_z], label)};
    // FIX labels come after SAME and VARY, so a single atom can be held while the rest of its
    // species refines.
    for (int i = 0; i < 3; ++i)
        if (fix_lab[static_cast<std::size_t>(i)])
            code(Atom_Slot::X + i) = 0.0f;
    if (label_in(k.labels[F + L_b], label)) {
        if (anisotropic(nt))
            for (int s = Atom_Slot::Beta11; s <= Atom_Slot::Beta23; ++s)
                code(s) = 0.0f;
        else
            code(Atom_Slot::Biso) = 0.0f;
    }
    // 11. FIX xyz, mxmymz, b.
    if (k.fix_xyz)
        for (int s = Atom_Slot::X; s <= Atom_Slot::Z; ++s)
            code(s) = 0.0f;
    if (k.fix_mom)
        for (int s = Atom_Slot::Rx; s <= Atom_Slot::Rz; ++s)
            code(s) = 0.0f;
    if (k.fix_b) {
        code(Atom_Slot::Biso) = 0.0f;
        if (anisotropic(nt))
            for (int s = Atom_Slot::Beta11; s <= Atom_Slot::Beta23; ++s)
                code(s) = 0.0f;
    }
    const std::optional<int> dbg = debug_open ? std::optional<int>(Debug_Unit) : std::nullopt;
    // 12. Positions.
    Vec3f pc = {code(Atom_Slot::X), code(Atom_Slot::Y), code(Atom_Slot::Z)};
    // pc goes in as requested and comes back as the site allows. On x,x,0 the codewords 131, 141,
    // 151 become 131, 131, 0: y follows x and z is held. lcode is passed on so that numbers given
    // there are counted.
    Get_atompos_ctr(pos, spg, lcode, pc, stab, dbg);
    for (int i = 0; i < 3; ++i)
        code(Atom_Slot::X + i) = pc[i];
    // 13. Anisotropic terms.
    if (anisotropic(nt)) {
        std::array<float, 6> b{}, c{};
        for (int i = 0; i < 6; ++i) {
            b[static_cast<std::size_t>(i)] = value(Atom_Slot::Beta11 + i);
            c[static_cast<std::size_t>(i)] = code(Atom_Slot::Beta11 + i);
        }
        // Values as well as codewords are copied back, since the routine receives both and the
        // table must hold what it leaves in them.
        get_atombet_ctr(pos, b, spg, lcode, c, stab, dbg);
        for (int i = 0; i < 6; ++i) {
            value(Atom_Slot::Beta11 + i) = b[static_cast<std::size_t>(i)];
            code(Atom_Slot::Beta11 + i) = c[static_cast<std::size_t>(i)];
        }
    }
    // 14. Moments: the stabiliser is looked for among the magnetic operators,
    // whose order need not follow the space group's. The ties are those of
    // components along the axes: a phase of spherical moments (Jbt -10) holds
    // the modulus and two angles there, which they would zero or tie.
    const auto &h = t::Phase_Header(phase);
    if (magnetic && h.Isy == 2 && h.Jbt == 10) {
        Vec3f m = {value(Atom_Slot::Rx), value(Atom_Slot::Ry), value(Atom_Slot::Rz)};
        Vec3f c = {code(Atom_Slot::Rx), code(Atom_Slot::Ry), code(Atom_Slot::Rz)};
        Get_moment_ctr(pos, m, Phase_Magnetic_Symmetry[ix(phase)], lcode, c, std::nullopt, dbg);
        for (int i = 0; i < 3; ++i) {
            value(Atom_Slot::Rx + i) = m[i];
            code(Atom_Slot::Rx + i) = c[i];
        }
    }
}

// The opposite vectors of a phase marked 'Y'; false when they would not fit.
bool opposite_vectors(int phase) {
    auto &h = t::Phase_Header(phase);
    if (h.Nvk_Mark != 'Y' || h.Nvk <= 0)
        return true;
    // Checked before anything is written, so a phase that does not fit keeps its vectors and count
    // unchanged.
    if (2 * h.Nvk > t::Max_Kvectors) {
        set_error(
            rt::write_fmt("(a,i0,a,i0,a,i0)",
                          {" => Phase ", phase, ": ", h.Nvk,
                           " propagation vectors and their opposites exceed ", t::Max_Kvectors}));
        return false;
    }
    auto &kv = t::Kvec_Param_Table;
    for (int i = 1; i <= h.Nvk; ++i)
        for (int c = 1; c <= 3; ++c) {
            float &code = kv.code(phase, i, c);
            // The number must be given before the negated copy is made, so that both vectors share
            // it: with 13 next, a bare 1.0 becomes 131 and the opposite component -131. The sign
            // is kept apart because the number is added to the absolute value. Codewords of zero
            // stay fixed.
            if (t::Aut && no_number(code) && std::fabs(code) > 1.0E-4f) {
                const int n = ++lkrn_codewords::Maximum_Lcode;
                code = std::copysign(10.0f * static_cast<float>(n) + std::fabs(code), code);
            }
            // Vector i has its opposite at Nvk + i: with two vectors, 3 and 4 mirror 1 and 2.
            // Subtracting from 0 keeps a zero component at +0, where a plain minus sign would give
            // -0.
            kv.value(phase, h.Nvk + i, c) = 0.0f - kv.value(phase, i, c);
            kv.code(phase, h.Nvk + i, c) = 0.0f - code;
        }
    h.Nvk *= 2;
    return true;
}

void debug_phase(int p) {
    if (!debug_open)
        return;
    const auto &g = t::Phase_Symmetry(p).Space_Group;
    rt::write_record(Debug_Unit, "");
    rt::write_record(Debug_Unit, "");
    rt::write_unit(Debug_Unit, "(a,i4,4x,a)",
                   {"    Space Group        of phase: ", p, g.HM_Symbol});
    rt::write_unit(Debug_Unit, "(a,i4,a,i3)",
                   {"    Space Group number of phase: ", p, " -> ", g.Number});
    rt::write_unit(Debug_Unit, "(a,a)", {"    Hall Symbol of Space Group : ", g.Hall_Symbol});
    rt::write_unit(Debug_Unit, "(a,i4)",
                   {"    Maximum_Lcode before CELL_const: ", lkrn_codewords::Maximum_Lcode});
}

void cell_codewords(int phase, const Keyword_State &k) {
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    for (int pat = 1; pat <= npatt; ++pat) {
        // Slots 6-11 are the six cell parameters. FIX is applied after VARY and wins when both are
        // given. The constraints run for every pattern even without a request, so codewords
        // entered by hand are tied as well.
        for (int s = 6; s <= 11; ++s) {
            float &c = t::Phase_Param_Table.code(phase, s, pat);
            if (k.vary_cell && std::fabs(c) < 0.001f)
                c = 1.0f;
            if (k.fix_cell)
                c = 0.0f;
        }
        // Numbers a's codeword and, in the rhombohedral classes, alpha's.
        lkrn_cell_constraints::Set_Cell_Constraints(phase, pat, &lkrn_codewords::Maximum_Lcode);
    }
}

// For other phase types atom_step is not called, so their atoms keep the codewords they came with
// and VARY, FIX and SAME do not reach them. The cell is still treated.
bool atoms_constrained(int jbt) {
    return jbt == 0 || jbt == 6 || jbt == -6 || jbt == 10 || jbt == -10;
}

} // namespace

void init_err_symctr() {
    lkrn_error::clear_error_pair(ERR_SymCtr, ERR_SymCtr_Mess);
}

Site_Stabilizer_Type Find_Site_Stabilizer(const Vec3f &point, const Space_Group_Type &SpaceGroup) {
    int order = 1;
    std::vector<int> ops;
    std::vector<Vec3f> shifts;
    cs::get_stabilizer(point, SpaceGroup, order, ops, shifts);
    Site_Stabilizer_Type s;
    s.Order = std::min(order, Max_Stabilizer);
    // Operators count from 1 and the first is the identity; setting it beforehand leaves a valid
    // entry even when the list comes back empty. Operator and lattice shift share an index and
    // must be copied together.
    s.Ops[0] = 1;
    for (int i = 0; i < s.Order && i < static_cast<int>(ops.size()); ++i) {
        s.Ops[static_cast<std::size_t>(i)] = ops[static_cast<std::size_t>(i)];
        s.Lat_Trans[static_cast<std::size_t>(i)] = shifts[static_cast<std::size_t>(i)];
    }
    return s;
}

void Symmetry_Constraints(bool debug) {
    init_err_symctr();
    // The limits of an earlier run must go first, because dlim_requests writes only the phase and
    // pattern pairs that are named.
    for (auto &row : Dlim)
        row.fill(0.0f);
    for (auto &phase : lkrn_reflection_tables::Phase_Pattern)
        for (auto &pattern : phase)
            pattern.Dmin_User = 0.0f;
    // lcode is another name for the shared counter, so numbers given in the helpers show up here
    // at once. It must be set to the highest number in use before the phase loop, as all new
    // numbers count up from it.
    int &lcode = lkrn_codewords::Maximum_Lcode;
    lkrn_codewords::Max_Codeword_Number(lcode);
    const Epsg_Guard epsg;
    Debug_Guard dbg;
    if (debug) {
        const std::string code(tx::trim_right(lkrn_run_globals::Run_File_Names[0]));
        // When the listing cannot be opened the pass goes on without it.
        dbg.open = rt::open_unit(Debug_Unit, code + "_debug.inf") == 0;
        debug_open = dbg.open;
        if (dbg.open) {
            const std::string dashes = "    " + std::string(65, '-');
            rt::write_record(Debug_Unit, dashes);
            rt::write_record(Debug_Unit,
                             "    Debug symmetry constraints on PCR-file: " + code + ".pcr");
            rt::write_record(Debug_Unit, dashes);
        }
    }
    int first_atom = 1;
    const int nph = std::min(t::Nph, t::Max_Phases);
    for (int p = 1; p <= nph; ++p) {
        const auto &h = t::Phase_Header(p);
        const int nat = h.Nat;
        // The error text is already set and the remaining phases are left untreated; the two
        // guards still restore the tolerance and close the listing.
        if (!opposite_vectors(p))
            return;
        debug_phase(p);
        dlim_requests(tx::fit(h.Name, 164), p);
        // Without automatic codes the codewords stay as they were entered, but the opposite
        // vectors and DLIM above still apply. first_atom must move on even for a skipped phase, or
        // the next one would work on the wrong atoms.
        if (!t::Aut || t::Cry == 3) {
            first_atom += nat;
            continue;
        }
        // A new state for each phase keeps one phase's requests from acting on the next. The name
        // line is read first, so a multiplier on a command line replaces the one given there.
        Keyword_State k;
        name_line_keywords(tx::fit(h.Name, 164), k);
        command_lines(p, k);
        if (dbg.open) {
            if (k.vary_xyz)
                rt::write_unit(Debug_Unit, "(a,f8.4)", {"    Multiplier for    xyz: ", k.mult_xyz});
            if (k.vary_b)
                rt::write_unit(Debug_Unit, "(a,f8.4)", {"    Multiplier for      b: ", k.mult_b});
            if (k.vary_mom)
                rt::write_unit(Debug_Unit, "(a,f8.4)", {"    Multiplier for mxmymz: ", k.mult_mom});
        }
        cell_codewords(p, k);
        if (dbg.open)
            rt::write_unit(Debug_Unit, "(a,i4)", {"    Maximum_Lcode  after CELL_const: ", lcode});
        if (atoms_constrained(h.Jbt)) {
            const auto &g = t::Phase_Symmetry(p).Space_Group;
            // The lattice letter belongs to the phase, so this has to be repeated for each one
            // before its atoms.
            cs::latsym(std::string(1, g.Lattice_Letter));
            // Ascending order matters: atom_step looks back from a to first_atom for an atom on
            // the same site and copies codewords that must be final.
            for (int a = first_atom; a < first_atom + nat && a <= t::Max_Atoms; ++a)
                atom_step(p, a, first_atom, k);
            if (dbg.open)
                rt::write_unit(
                    Debug_Unit, "(a,i4)",
                    {"    Maximum_Lcode after Get_atompos_ctr/get_atombet_ctr: ", lcode});
        }
        first_atom += nat;
    }
}

} // namespace lkrn_symmetry_constraints
