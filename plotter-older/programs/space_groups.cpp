/*
 * Fills the table of the 230 space group symbols, and writes, shows and prompts for the details of
 * one group. The group held in hkl_gen_module is the shared state: the prompt loop replaces it
 * with each accepted symbol, and the "PCR" mode only reads it. Both routes write sg.out in the
 * current folder through write_sg_out, then hand its path to show_file for the one result window.
 */
#include "plotter-older/programs/space_groups.h"

#include <string>

#include "library/crystal/reflections_utilities.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/programs/launching.h"
#include "plotter-older/programs/text_windows.h"

namespace curvista_programs {

namespace rt = lkrn_runtime;
namespace seam = curvista_seam;
using namespace lkrn_crystallographic_symmetry;
using lkrn_reflections_utilities::search_extinctions_iunit;

// The position carries the group number: entry n is group n + 1, so symbols[0] is "P 1" (1) and
// symbols[61] is "P N M A" (62). Keep the order when editing, since a swapped or dropped string
// shifts numbers without any compile error; a missing one also leaves a null pointer at the end of
// the array.
void definition_space_groups() {
    static constexpr const char *symbols[230] = {
        "P 1",        "P -1",       "P 2",        "P 21",       "C 2",        "P M",
        "P C",        "C M",        "C C",        "P 2/M",      "P 21/M",     "C 2/M",
        "P 2/C",      "P 21/C",     "C 2/C",      "P 2 2 2",    "P 2 2 21",   "P 21 21 2",
        "P 21 21 21", "C 2 2 21",   "C 2 2 2",    "F 2 2 2",    "I 2 2 2",    "I 21 21 21",
        "P M M 2",    "P M C 21",   "P C C 2",    "P M A 2",    "P C A 21",   "P N C 2",
        "P M N 21",   "P B A 2",    "P N A 21",   "P N N 2",    "C M M 2",    "C M C 21",
        "C C C 2",    "A M M 2",    "A B M 2",    "A M A 2",    "A B A 2",    "F M M 2",
        "F D D 2",    "I M M 2",    "I B A 2",    "I M A 2",    "P M M M",    "P N N N",
        "P C C M",    "P B A N",    "P M M A",    "P N N A",    "P M N A",    "P C C A",
        "P B A M",    "P C C N",    "P B C M",    "P N N M",    "P M M N",    "P B C N",
        "P B C A",    "P N M A",    "C M C M",    "C M C A",    "C M M M",    "C C C M",
        "C M M A",    "C C C A",    "F M M M",    "F D D D",    "I M M M",    "I B A M",
        "I B C A",    "I M M A",    "P 4",        "P 41",       "P 42",       "P 43",
        "I 4",        "I 41",       "P -4",       "I -4",       "P 4/M",      "P 42/M",
        "P 4/N",      "P 42/N",     "I 4/M",      "I 41/A",     "P 4 2 2",    "P 4 21 2",
        "P 41 2 2",   "P 41 21 2",  "P 42 2 2",   "P 42 21 2",  "P 43 2 2",   "P 43 21 2",
        "I 4 2 2",    "I 41 2 2",   "P 4 M M",    "P 4 B M",    "P 42 C M",   "P 42 N M",
        "P 4 C C",    "P 4 N C",    "P 42 M C",   "P 42 B C",   "I 4 M M",    "I 4 C M",
        "I 41 M D",   "I 41 C D",   "P -4 2 M",   "P -4 2 C",   "P -4 21 M",  "P -4 21 C",
        "P -4 M 2",   "P -4 C 2",   "P -4 B 2",   "P -4 N 2",   "I -4 M 2",   "I -4 C 2",
        "I -4 2 M",   "I -4 2 D",   "P 4/M M M",  "P 4/M C C",  "P 4/N B M",  "P 4/N N C",
        "P 4/M B M",  "P 4/M N C",  "P 4/N M M",  "P 4/N C C",  "P 42/M M C", "P 42/M C M",
        "P 42/N B C", "P 42/N N M", "P 42/M B C", "P 42/M N M", "P 42/N M C", "P 42/N C M",
        "I 4/M M M",  "I 4/M C M",  "I 41/A M D", "I 41/A C D", "P 3",        "P 31",
        "P 32",       "R 3",        "P -3",       "R -3",       "P 3 1 2",    "P 3 2 1",
        "P 31 1 2",   "P 31 2 1",   "P 32 1 2",   "P 32 2 1",   "R 3 2",      "P 3 M 1",
        "P 3 1 M",    "P 3 C 1",    "P 3 1 C",    "R 3 M",      "R 3 C",      "P -3 1 M",
        "P -3 1 C",   "P -3 M 1",   "P -3 C 1",   "R -3 M",     "R -3 C",     "P 6",
        "P 61",       "P 65",       "P 62",       "P 64",       "P 63",       "P -6",
        "P 6/M",      "P 63/M",     "P 6 2 2",    "P 61 2 2",   "P 65 2 2",   "P 62 2 2",
        "P 64 2 2",   "P 63 2 2",   "P 6 M M",    "P 6 C C",    "P 63 C M",   "P 63 M C",
        "P -6 M 2",   "P -6 C 2",   "P -6 2 M",   "P -6 2 C",   "P 6/M M M",  "P 6/M C C",
        "P 63/M C M", "P 63/M M C", "P 2 3",      "F 2 3",      "I 2 3",      "P 21 3",
        "I 21 3",     "P M 3",      "P N 3",      "F M 3",      "F D 3",      "I M 3",
        "P A 3",      "I A 3",      "P 4 3 2",    "P 42 3 2",   "F 4 3 2",    "F 41 3 2",
        "I 4 3 2",    "P 43 3 2",   "P 41 3 2",   "I 41 3 2",   "P -4 3 M",   "F -4 3 M",
        "I -4 3 M",   "P -4 3 N",   "F -4 3 C",   "I -4 3 D",   "P M 3 M",    "P N 3 N",
        "P M 3 N",    "P N 3 M",    "F M 3 M",    "F M 3 C",    "F D 3 M",    "F D 3 C",
        "I M 3 M",    "I A 3 D",
    };
    for (int n = 0; n < 230; ++n)
        list_space_groups[n] = lkrn_text::fit(symbols[n], 32);
}

namespace {

// The description and the reflection conditions of the group in sg.out; false when the
// file cannot be written.
bool write_sg_out(const std::string &path, const Space_Group_Type &group) {
    // Success is judged by the open and the close alone. When the open fails, nothing has been
    // written and there is no unit to close.
    const int unit = rt::free_unit();
    if (rt::open_unit(unit, path, {rt::Status::Replace, rt::Action::Write}) != 0)
        return false;
    write_spacegroup(group, unit, true);
    search_extinctions_iunit(group, unit);
    return rt::close_unit(unit) == 0;
}

} // namespace

// Mode is matched on its first three characters, in capitals: "PCR" and "PCR file" both show the
// held group, while "PC" or an empty mode starts the prompt loop.
void get_spg_info(std::string_view mode) {
    const std::string sg_out = in_current_folder("sg.out");
    if (mode.substr(0, 3) == "PCR") {
        // Number 0 stands for no group held; the call then ends silently, before sg.out is
        // touched.
        if (hkl_gen_module.hkl_space_group.Number == 0)
            return;
        if (!write_sg_out(sg_out, hkl_gen_module.hkl_space_group)) {
            seam::message_box("The file " + sg_out + " cannot be written",
                              "Curvista message: ", seam::MB_ICONEXCLAMATION);
            return;
        }
        // This route returns with sg.out still on disk; the removal at the end belongs to the
        // prompt loop.
        show_file(spg_result_window, "PCR space group infos:", {0.15f, 0.05f, 0.7f, 0.6f}, sg_out);
        return;
    }
    // The window of an earlier call is closed before its id is overwritten. The copy in "in" stays
    // fixed for this call, even if spg_input_window changes during the loop.
    close_window(spg_input_window);
    const int in = spg_input_window =
        seam::create_text_window("Space group infos (sg.out):", 0.15f, 0.01f, 0.7f, 0.24f);
    for (std::string_view l :
         {"     -----------------------------------------------", "            Space group program",
          "     Latkern crystallographic library (2003)",
          "     -----------------------------------------------", ""})
        seam::text_window_line(in, l);
    for (;;) {
        seam::text_window_line(in, "");
        seam::text_window_line(in, "   > Please enter space group (H-M, Hall, number): [exit=CR]");
        // No value ends the loop without closing a window here, whereas a blank line closes both
        // the input and the result window.
        const std::optional<std::string> read = read_typed_line(in);
        if (!read)
            break;
        const std::string &typed = *read;
        if (lkrn_text::trim(typed).empty()) {
            close_window(spg_input_window);
            close_window(spg_result_window);
            break;
        }
        // The cut to 20 characters comes before the trim, so leading blanks count towards the 20:
        // two blanks and "P 21/C" still give "P 21/C".
        const std::string symbol(
            lkrn_text::trim(typed.substr(0, std::min<std::size_t>(typed.size(), 20))));
        // A fresh group for each pass keeps a refused symbol away from the held one. The error
        // state is reset first so that ERR_Symm, tested below, speaks of this symbol and not of an
        // earlier refusal.
        Space_Group_Type group;
        init_err_symm();
        Set_SpaceGroup(symbol, group);
        // A refused symbol is said in the input window; the group held stays.
        if (ERR_Symm || group.Number == 0) {
            // Number can be 0 without ERR_Symm being set; the fixed text covers that case.
            seam::text_window_line(
                in, " => " + std::string(lkrn_text::trim_right(
                                 ERR_Symm ? ERR_Symm_Mess : "Space group not recognised")));
            continue;
        }
        // The three fields change together, before the file is written, so the group stays held
        // even if sg.out fails. The text is what was typed, not the table's symbol: typing 62
        // stores "62".
        hkl_gen_module.hkl_space_group = group;
        hkl_gen_module.spg_text = lkrn_text::fit(symbol, 20);
        hkl_gen_module.spg_number = group.Number;
        if (!write_sg_out(sg_out, group)) {
            seam::text_window_line(in, " => The file " + sg_out + " cannot be written");
            continue;
        }
        // Each accepted symbol reuses the same result window variable. Its top, 0.25, is where the
        // input window ends (0.01 + 0.24).
        show_file(spg_result_window, "Space group infos (sg.out):", {0.15f, 0.25f, 0.7f, 0.6f},
                  sg_out);
    }
    // Drops the id of a window that no longer exists, so the next call does not start by closing a
    // stale one.
    if (spg_input_window != 0 && !seam::window_exists(spg_input_window))
        spg_input_window = 0;
    // Both exits of the loop arrive here, so sg.out is removed even when no symbol was accepted.
    rt::remove_file(sg_out);
}

} // namespace curvista_programs
