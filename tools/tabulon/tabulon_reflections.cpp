// The reflections menu: the reciprocal asymmetric unit, absences, equivalents with their phases,
// multiplicities and a file of unique reflections.
#include "tools/tabulon/tabulon.h"

#include <algorithm>
#include <string>
#include <vector>

#include "library/crystal/crystal_metrics.h"
#include "library/crystal/reflections_utilities.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tools/tabulon/tabulon_console.h"
#include "tools/tabulon/tabulon_detail.h"

namespace lkrn_tabulon {

namespace {

namespace rt = lkrn_runtime;
namespace cs = lkrn_crystallographic_symmetry;
namespace ru = lkrn_reflections_utilities;
using cs::Space_Group_Type;
using lkrn_text::trim;
using lkrn_text::trim_left;
using lkrn_text::trim_right;
using lkrn_vec3::Vec3i;

// Starting size of the list in Unique_Reflections_File, not its limit: a list that comes back full
// is made again four times larger, up to Max_Listed.
constexpr int Max_Unique = 10000;
// Past this a list is refused rather than cut: a list that stops where the array is full
// holds the reflections of the walk's order, with gaps over the whole interval.
constexpr int Max_Listed = 1000000;

// The lines at the top of a screen. They are kept together so that the asking loops can redraw the
// same heading after an error or for the next reflection.
struct Heading {
    std::string_view title_line = "     TABULON ";
    std::string_view title;
    std::string_view underline;
};

void show_heading(const Heading &h) {
    clear_screen();
    put_lines({" ", h.title_line, " ", h.title, h.underline, " ", " "});
}

// Asks for the group until one is built; false on a blank answer.
bool ask_group(const Heading &h, Space_Group_Type &group, bool first_heading_shown,
               std::string_view question = " => Space Group (HM/Hall/Num): ") {
    // first_heading_shown tells that the caller has just drawn the heading, so the first pass does
    // not draw it twice. After a rejected symbol the flag is false, and the screen is redrawn once
    // the user has read the message.
    for (bool shown = first_heading_shown;; shown = false) {
        if (!shown)
            show_heading(h);
        prompt(question);
        const std::string answer = read_answer(20);
        if (trim(answer).empty())
            return false;
        cs::Set_SpaceGroup(trim_left(answer), group);
        if (!cs::ERR_Symm)
            return true;
        put_message(cs::ERR_Symm_Mess);
        wait_continue();
    }
}

// A reflection equivalent to the one entered, with the phase that belongs to exactly these
// indices.
struct Equivalent {
    Vec3i h;
    float phase;
};

// Each distinct h.R once, with the phase of the first operator that gave it.
void equivalent_list(const Vec3i &h, float phase, const Space_Group_Type &group,
                     std::vector<Equivalent> &list) {
    // The callers keep one vector for a whole stay in the option, so the entries of the previous
    // reflection must go first. The reflection entered is the first entry, with its phase
    // unchanged.
    list.clear();
    list.push_back({h, phase});
    // The first entry already stands for the unchanged reflection, so the loop starts at SymOp[1].
    // With a Multiplicity of 1 it does not run and the list holds the input alone.
    for (int j = 2; j <= group.Multiplicity; ++j) {
        Vec3i k;
        float ph = 0.0f;
        ru::hkl_rpi(h, phase, group.SymOp[j - 1], k, ph);
        // Only the indices are compared. When a later operator gives a known h with another phase,
        // that phase is dropped and the earlier one stays.
        bool known = false;
        for (const Equivalent &e : list)
            known = known || ru::hkl_equali(k, e.h);
        if (!known)
            list.push_back({k, ph});
    }
}

// Shared answer to indices that hkl_listable refuses. It does not wait, because the callers
// differ: reflection_frame clears the screen next and must wait, Asymmetric_Unit_Reflections does
// not.
void index_refused() {
    put(" -> An index beyond 999 in the answer");
}

// Each index gets four columns, which -999 fills completely. The callers therefore test the
// entered indices with hkl_listable before printing them.
std::string hkl_fields(const Vec3i &h) {
    return int_field(h[0], 4) + int_field(h[1], 4) + int_field(h[2], 4);
}

// The shared frame of options [2] to [6]: the group once a stay, then reflections until the
// zero reflection. work gets the reflection and its phase.
template <class Work>
void reflection_frame(const Heading &h, std::string_view question,
                      std::string_view reflection_prompt, bool with_phase, int blank_lines,
                      Work work) {
    // The group is asked for once and serves every reflection of the stay. To change it the user
    // leaves the option and enters it again.
    Space_Group_Type group;
    show_heading(h);
    if (!ask_group(h, group, true, question))
        return;
    // On the first pass the group question is still on the screen and stays there. Each later
    // pass, also one that follows a refused answer, begins with a fresh heading.
    for (bool first = true;; first = false) {
        if (!first)
            show_heading(h);
        put(" ");
        put("  Space Group: " + std::string(trim_right(group.HM_Symbol)));
        prompt(reflection_prompt);
        // Zeroed on each pass, so that nothing of the previous reflection can stay in the indices
        // or the phase.
        Vec3i hkl{};
        float phase = 0.0f;
        // When no phase is asked for, phase keeps its 0.0 and is still handed to work, whose
        // callbacks for such options ignore it.
        const Numbers read =
            with_phase ? read_numbers({hkl[0], hkl[1], hkl[2], phase}, "the indices or the phase")
                       : read_numbers({hkl[0], hkl[1], hkl[2]}, "the indices");
        if (read == Numbers::Ended)
            return;
        // An answer that is no reflection is neither the exit nor a reflection: ask again.
        if (read == Numbers::Refused) {
            wait_continue();
            continue;
        }
        for (int i = 0; i < blank_lines; ++i)
            put(" ");
        // The phase takes no part in this test: 0 0 0 90 leaves just as 0 0 0 0 does. The test
        // also keeps the zero reflection from reaching work.
        if (ru::hkl_equali(hkl, Vec3i{0, 0, 0}))
            return;
        if (!ru::hkl_listable(hkl)) {
            index_refused();
            wait_continue();
            continue;
        }
        // By now the indices are not all zero and have passed hkl_listable, so the callbacks do
        // not check them again. The frame waits after them, so they need no final pause of their
        // own.
        work(group, hkl, phase);
        put(" ");
        wait_continue();
    }
}

// The unique-reflection file, written aside and put in place only when complete.
int write_unique_file(const std::string &name, const Space_Group_Type &group,
                      const lkrn_crystal_metrics::Cell_Type &cell, float s1, float s2,
                      const std::vector<ru::Hkl_Reflection_Type> &refl, int n) {
    // A negative unit means that none is free. It is turned into an open error, so the caller
    // handles it like any other failed open.
    const int u = rt::free_unit();
    if (u < 0)
        return rt::IOSTAT_OPEN;
    if (const int st = rt::open_unit_replacing(u, name); st != 0) {
        // The session goes on; its end names the file and fails.
        rt::note_write_failure(name, st);
        return st;
    }
    rt::write_record(u, "    LIST OF UNIQUE REFLECTIONS");
    rt::write_record(u, " ================================");
    cs::write_spacegroup(group, u);
    lkrn_crystal_metrics::write_crystal_cell(cell, u);
    rt::write_record(u, "");
    // The limits are written in the order in which they were typed, four decimals each: 0 and 0.5
    // appear as 0.0000 and 0.5000.
    rt::write_unit(u, "(a,2f8.4,a)", {" => List of reflections within: ", s1, s2, " 1/Ang"});
    rt::write_record(u, "");
    rt::write_record(u, "");
    rt::write_record(u, "   h   k   l    m     1/d         #");
    rt::write_record(u, "   ================================");
    // The vector is usually longer than the list it holds. Only its first n entries were filled
    // for this interval, so the loop must not run to refl.size().
    for (int i = 0; i < n; ++i) {
        const ru::Hkl_Reflection_Type &r = refl[static_cast<std::size_t>(i)];
        // A row takes 12 + 5 + 10 + 8 = 35 columns, under the headings written above. The last
        // column is a running number that starts at 1.
        rt::write_unit(u, "(3i4,i5,f10.5,i8)", {r.H[0], r.H[1], r.H[2], r.Mult, r.S, i + 1});
    }
    // The status of the close is the result of the whole write: the file is put in place at this
    // point, so a failure here must reach the caller's message too.
    return rt::close_unit(u);
}

} // namespace

// Only choice 0 returns to the principal menu. After any other option, or an answer without a
// choice, the menu is drawn again.
void Reflections_Menu() {
    for (;;) {
        clear_screen();
        put_lines({" ", "     TABULON ", " ", "     Reflections Menu ", " ========================",
                   " ", " ", " [0] Back...", " ", " [1] Asymmetric Unit in Reciprocal Space",
                   " [2] Change an arbitrary reflection to the Asymmetric Unit",
                   " [3] Systematic Absence of Reflections", " [4] List of Equivalent Reflections",
                   " [5] List of unique reflections within a range of S or D (output to a File)",
                   " [6] Multiplicity of reflections", " "});
        const std::optional<int> choice = read_menu_choice(6);
        if (!choice)
            continue;
        switch (*choice) {
        case 0:
            return;
        case 1:
            Asymmetric_Unit_Reflections();
            break;
        case 2:
            Reflection_To_Asymmetric_Unit();
            break;
        case 3:
            Systematic_Absence();
            break;
        case 4:
            Equivalent_Reflections();
            break;
        case 5:
            Unique_Reflections_File();
            break;
        case 6:
            Reflection_Multiplicity();
            break;
        }
    }
}

// Two nested dialogues: the outer one asks for a group, the inner one takes reflections for it. A
// blank reflection goes back to the group question, and a blank group returns to the menu.
void Asymmetric_Unit_Reflections() {
    const Heading h{"     TABULON ", "     Asymmetric Unit in Reciprocal Space",
                    " ==========================================="};
    for (;;) {
        Space_Group_Type group;
        // Passing false makes ask_group draw the heading itself, which is needed here because
        // every outer pass starts a new screen.
        if (!ask_group(h, group, false))
            return;
        ru::write_asu(group);
        put(" ");
        wait_continue();
        for (;;) {
            prompt(" Enter a reflection [3 integers] <cr> -> stops: ");
            const std::string text = read_answer(20);
            if (trim(text).empty())
                break;
            Vec3i hkl{};
            // A line that does not read as three integers simply brings the prompt again. The zero
            // reflection is no exit in this option; a blank line is.
            if (rt::read_list(text, {hkl[0], hkl[1], hkl[2]}) != 0)
                continue;
            // No wait is needed after the message, since this inner loop never clears the screen
            // and the text stays visible above the next prompt.
            if (!ru::hkl_listable(hkl)) {
                index_refused();
                continue;
            }
            const Vec3i k = ru::get_hequiv_asu(hkl, group);
            put(" Input reflection: " + hkl_fields(hkl) +
                "   Equivalent reflection in A.U.: " + hkl_fields(k));
        }
    }
}

void Reflection_To_Asymmetric_Unit() {
    const Heading h{"     TABULON ", "     Put Reflections in the Asymmetric Unit",
                    " =============================================="};
    // Declared outside the callback and captured by reference, so its storage is reused from one
    // reflection to the next; equivalent_list empties it each time.
    std::vector<Equivalent> list;
    reflection_frame(
        h,
        " => Space Group (HM/Hall/Num): ", "  Reflection hkl and phase (0 0 0 0 for exit): ", true,
        2, [&](const Space_Group_Type &group, const Vec3i &hkl, float phase) {
            // Every equivalent is tried rather than the entered reflection alone, because the
            // phase to print is that of the member which itself lies in the asymmetric unit.
            equivalent_list(hkl, phase, group, list);
            for (const Equivalent &e : list) {
                const Vec3i k = ru::asu_hkl(e.h, group);
                // A zero result gives nothing to print. When asu_hkl answers with the opposite
                // indices, such as -1 -2 -3 for 1 2 3, the entry is skipped as well: e.phase
                // belongs to e.h, and under Friedel's law the opposite reflection carries the
                // negated phase.
                if (ru::hkl_equali(k, Vec3i{0, 0, 0}) ||
                    ru::hkl_equali(k, Vec3i{-e.h[0], -e.h[1], -e.h[2]}))
                    continue;
                rt::write_unit(6, "(a,3i4,f8.1)",
                               {" Reflection in asymmetric unit: ", k[0], k[1], k[2], e.phase});
            }
        });
}

void Systematic_Absence() {
    const Heading h{"     TABULON ", "     Systematic Absence of Reflections",
                    "  ======================================="};
    // The phase parameter of the callback has no name because none was asked for; reflection_frame
    // still passes it, as 0.
    reflection_frame(
        h, " => Space Group (HM/Hall/Num): ", "  Reflection hkl (0 0 0 for exit): ", false, 1,
        [](const Space_Group_Type &group, const Vec3i &hkl, float) {
            put(ru::hkl_absenti(hkl, group) ? " This reflexion IS a Systematic Absence"
                                            : " This reflexion IS NOT a Systematic Absence");
        });
}

void Equivalent_Reflections() {
    const Heading h{"     TABULON ", "     List of equivalent reflections ",
                    " ======================================"};
    std::vector<Equivalent> list;
    reflection_frame(
        h,
        " => Space Group (HM/Hall/Num): ", "  Reflection hkl and phase (0 0 0 0 for exit): ", true,
        1, [&](const Space_Group_Type &group, const Vec3i &hkl, float phase) {
            equivalent_list(hkl, phase, group, list);
            const std::size_t n = list.size();
            // Two equivalents go on each row. With n = 5 the rows m = 0 and 1 hold entries 0 to 3,
            // and m = 2 prints entry 4 alone through the else branch.
            for (std::size_t m = 0; 2 * m < n; ++m) {
                const Equivalent &a = list[2 * m];
                if (2 * m + 1 < n) {
                    const Equivalent &b = list[2 * m + 1];
                    rt::write_unit(
                        6, "(5x,3i4,f8.1,10x,3i4,f8.1)",
                        {a.h[0], a.h[1], a.h[2], a.phase, b.h[0], b.h[1], b.h[2], b.phase});
                } else {
                    rt::write_unit(6, "(5x,3i4,f8.1)", {a.h[0], a.h[1], a.h[2], a.phase});
                }
                // A pause after every 12 rows, that is 24 equivalents, keeps long lists readable.
                // A list of 48 stops after rows 12 and 24, and the frame then adds its own wait.
                if ((m + 1) % 12 == 0) {
                    put(" ");
                    wait_continue();
                    put(" ");
                }
            }
        });
}

void Reflection_Multiplicity() {
    const Heading h{"     TABULON ", "        Multiplicity of Reflections",
                    "  ======================================"};
    reflection_frame(
        h, " Space Group (HM/Hall/Num): ", "  Reflection hkl (0 0 0 for exit): ", false, 1,
        [](const Space_Group_Type &group, const Vec3i &hkl, float) {
            const int m = ru::hkl_multi(hkl, group, true);
            put("      Multiplicity of reflection: " + hkl_fields(hkl) + " : " + int_field(m, 6));
        });
}

// The group and the cell are asked for once, then intervals are taken until both limits are
// practically zero. Each accepted interval gives one list and one file.
void Unique_Reflections_File() {
    const Heading h{"         TABULON ", "     Output List of Unique Reflections to a file  ",
                    "   ==============================================="};
    Space_Group_Type group;
    lkrn_crystal_metrics::Cell_Type cell;
    std::vector<ru::Hkl_Reflection_Type> refl;
    show_heading(h);
    if (!ask_group(h, group, true))
        return;
    lkrn_vec3::Vec3 lengths{}, angles{};
    // A refused line repeats only the cell question, and the group already chosen is kept. An
    // ended answer leaves the option.
    for (;;) {
        prompt(" Unit Cell Parameters ( a b c alpha beta gamma): ");
        const Numbers read =
            read_numbers({lengths[0], lengths[1], lengths[2], angles[0], angles[1], angles[2]},
                         "the unit cell parameters");
        if (read == Numbers::Read)
            break;
        if (read == Numbers::Ended)
            return;
        wait_continue();
        show_heading(h);
    }
    // The error state is reset first, so that the ERR_Crys tested below speaks of this cell and
    // not of an earlier one.
    lkrn_crystal_metrics::init_err_crys();
    lkrn_crystal_metrics::set_crystal_cell(lengths, angles, cell);
    // No list is made from a cell that the library cannot build or that has no volume.
    if (lkrn_crystal_metrics::ERR_Crys || !detail::finite_cell(cell)) {
        put(" -> Error in the unit cell parameters");
        wait_continue();
        return;
    }
    for (bool first = true;; first = false) {
        if (!first)
            show_heading(h);
        put(" ");
        prompt(" INTERVAL in Sin_Theta/Lambda (0 0 for exit): ");
        // Both limits start at zero on every pass. An ended answer has no branch of its own: while
        // the limits are still zero, the exit test below returns.
        float s1 = 0.0f, s2 = 0.0f;
        const Numbers read = read_numbers({s1, s2}, "the interval");
        if (read == Numbers::Refused) {
            wait_continue();
            continue;
        }
        // Both limits must be below 1e-5 to leave, so an interval that starts at zero, such as 0
        // 0.5, is accepted.
        if (s1 < 1.0e-5f && s2 < 1.0e-5f)
            return;
        put(" ");
        // The volume's count is at most about four times the unique one (an acentric group
        // under Friedel's law): past eight times the list's room the walk, which would cross
        // the whole sphere to find it full, is not made.
        const bool past_room = ru::get_maxnumref(std::max(s1, s2), cell.CellVol, std::min(s1, s2),
                                                 group.Multiplicity) > 8 * Max_Listed;
        // Allocated at the first interval that gets this far. Later intervals keep the size
        // reached so far and need not grow the list from 10000 again.
        if (refl.empty())
            refl.assign(Max_Unique, ru::Hkl_Reflection_Type{});
        int n = 0;
        // A full list may have been cut, so it is thrown away and the whole walk is repeated with
        // more room: 10000, 40000, 160000, 640000, then 1000000. When past_room is set, the loop
        // is skipped and n stays 0.
        while (!past_room) {
            ru::init_err_refl();
            ru::hkl_uni_reflect(cell, group, true, s1, s2, "s", n, refl);
            if (n < static_cast<int>(refl.size()) || refl.size() >= Max_Listed)
                break;
            refl.assign(std::min<std::size_t>(4 * refl.size(), Max_Listed),
                        ru::Hkl_Reflection_Type{});
        }
        // A list that exactly fills the largest size cannot be told from a cut one and is refused
        // too, so at most 999999 reflections are written.
        if (past_room || n >= static_cast<int>(refl.size())) {
            put(" => More than " + int_field(Max_Listed, 0) +
                " unique reflections within the interval: no list is written");
            wait_continue();
            continue;
        }
        put(" ");
        prompt(" Name of the output file: ");
        // Taken whole: a cut name is another file.
        const std::string name(trim(read_answer(std::string::npos)));
        // A blank name never reaches the file system: it is given ENOENT and takes the same
        // message path as a failed write. A successful write shows no message and goes straight to
        // the next interval.
        const int st =
            name.empty() ? ENOENT : write_unique_file(name, group, cell, s1, s2, refl, n);
        if (st != 0) {
            put(" => The file \"" + name + "\" cannot be written: " + rt::file_error_message(st));
            wait_continue();
        }
    }
}

} // namespace lkrn_tabulon
