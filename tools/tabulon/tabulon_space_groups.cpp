// The space-group menu: information on a group, its operators, groups from generators and their
// Hall symbols, the comparison of two groups, Laue classes, operator symbols and settings.
#include "tools/tabulon/tabulon.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "library/foundation/string_util.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "library/symmetry_tables/sym_table.h"
#include "tools/tabulon/tabulon_console.h"

namespace lkrn_tabulon {

namespace {

namespace rt = lkrn_runtime;
namespace cs = lkrn_crystallographic_symmetry;
namespace tab = lkrn_symmetry_tables;
namespace su = lkrn_string_utilities;
using cs::Space_Group_Type;
using lkrn_text::fit;
using lkrn_text::trim;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

// Limits the generators typed one by one and the pieces of the option 9 line. The prompts state
// this 10 as text and must change with it; the generators of a table entry are not limited by it.
constexpr int Max_Generators = 10;

// The texts of one use of the generator dialogue.
struct Dialogue_Texts {
    // The defaults serve operator_symbols_steps, which passes {}. The other users fill the fields
    // by position, so reordering them would silently exchange the prompts.
    std::string_view table_question = " Generators from International Tables ?(Y/[N]): ";
    std::string_view symbol_prompt = " Give the space group symbol : ";
    std::size_t symbol_width = 12;
    std::string_view count_prompt = " Give the number of generators (max 10): ";
};

// How a generator dialogue ended. Ok: the Generators are filled. Leave: the option returns to its
// menu. Restart: the problem was already shown and waited for, so the caller only has to begin
// again.
enum class Dialogue { Ok, Leave, Restart };

// The input for one group, handed to Set_SpaceGroup by build_from_generators. A fresh object
// stands for typed generators with none entered yet.
struct Generators {
    std::string symbol; // the table symbol, blank when typed
    std::vector<std::string> texts;
    int count() const { return static_cast<int>(texts.size()); }
};

void show_message_and_wait(std::string_view message) {
    put_message(message);
    wait_continue();
}

// Builds a group from its text alone; false (after the message and the wait) on an error.
bool build_group(std::string_view text, Space_Group_Type &group) {
    // ERR_Symm is state shared with the library, so it is read straight after the call, before
    // another library call can change it.
    cs::Set_SpaceGroup(text, group);
    if (cs::ERR_Symm) {
        show_message_and_wait(cs::ERR_Symm_Mess);
        return false;
    }
    return true;
}

// Asks for a group (blank: leave). Returns false to leave; true with ok telling whether the
// group was built.
bool ask_group(Space_Group_Type &group, bool &ok, std::size_t width = 20,
               std::string_view question = " Space Group (HM/Hall/Num): ") {
    prompt(question);
    // A blank answer returns before ok is assigned, so callers must test the return value first
    // and look at ok only when it is true.
    const std::string answer = read_answer(width);
    if (trim(answer).empty())
        return false;
    // A failed build has already shown its message and waited. The callers then just start their
    // loop again.
    ok = build_group(trim_left(answer), group);
    return true;
}

// Splits the table's generator string at ";", each piece cut to 30 characters.
std::vector<std::string> split_table_generators(std::string_view gen) {
    std::vector<std::string> out;
    // Each pass takes the text before the next semicolon and removes it together with the
    // semicolon. Thus x,y,z;-x,-y,z gives one piece here and leaves the second for the test below
    // the loop.
    for (std::size_t at; (at = gen.find(';')) != std::string_view::npos;) {
        out.push_back(fit(gen.substr(0, at), 30));
        gen.remove_prefix(at + 1);
    }
    // The remainder after the last semicolon counts only when it is not blank, so a string that
    // ends in a semicolon yields no extra empty generator.
    if (!trim(gen).empty())
        out.push_back(fit(gen, 30));
    return out;
}

// The generator dialogue: the generators of a table entry, or a count and the texts typed.
// negative_count_leaves: a negative count leaves like 0 (otherwise it gives no generator).
Dialogue generator_dialogue(const Dialogue_Texts &t, Generators &g, bool negative_count_leaves) {
    // Cleared first because Compare_Space_Groups passes the same object for both sets; the symbol
    // and texts of set 1 would otherwise remain in set 2.
    g = {};
    if (ask_yes(t.table_question)) {
        prompt(t.symbol_prompt);
        g.symbol = read_answer(t.symbol_width);
        std::string gen;
        tab::get_generators(g.symbol, gen);
        // An unknown table entry ends in Restart after the message, so no group is ever built from
        // its generators.
        if (tab::ERR_SymTables) {
            put(" => " + fit(tab::ERR_SymTables_Mess, 150));
            free_line();
            wait_continue();
            return Dialogue::Restart;
        }
        g.texts = split_table_generators(gen);
        for (int i = 0; i < g.count(); ++i)
            put("  => Generator #" + int_field(i + 1, 3) + ": " + g.texts[i]);
        return Dialogue::Ok;
    }
    free_line();
    prompt(t.count_prompt);
    // Starts at 0, so an ended answer that leaves it untouched takes the Leave path below. A
    // refused answer restarts the dialogue instead.
    int n = 0;
    const Numbers read = read_numbers({n}, "the number of generators");
    if (read == Numbers::Refused) {
        wait_continue();
        return Dialogue::Restart;
    }
    // With negative_count_leaves false, an answer of -3 gets past this test. The loop below then
    // does not run, and the dialogue ends as Ok with no texts.
    if (n == 0 || (n < 0 && negative_count_leaves))
        return Dialogue::Leave;
    // A larger count is lowered without a message: 12 asks for ten generators.
    n = std::min(n, Max_Generators);
    for (int i = 1; i <= n; ++i) {
        prompt(" -> Give the generator number " + rt::int_text(i) + ": ");
        // Every text is stored, a blank one too, so the number of texts agrees with the count
        // asked for. Each is padded or cut to 30 characters.
        g.texts.push_back(fit(read_answer(30), 30));
    }
    return Dialogue::Ok;
}

// Builds a group from generators; false (after the message and the wait) on an error.
bool build_from_generators(const Generators &g, std::string_view mode, Space_Group_Type &group) {
    // The symbol is the table symbol, or blank for typed generators. The texts and their count are
    // passed on in either case, and mode tells the library how to use them.
    cs::Set_SpaceGroup(g.symbol, group, &g.texts, g.count(), mode);
    if (cs::ERR_Symm) {
        show_message_and_wait(cs::ERR_Symm_Mess);
        return false;
    }
    return true;
}

// The steps of option 7; returns when the user gives 0 generators.
void operator_symbols_steps() {
    for (;;) {
        clear_screen();
        put_lines({" ", "     TABULON ", " ", "     Derivation symbols for symmetry operations",
                   " ==================================================", " ", " "});
        Generators g;
        // The empty braces select the default texts. The false means that a negative count does
        // not leave here, unlike in the other generator options.
        const Dialogue d = generator_dialogue({}, g, false);
        if (d == Dialogue::Leave)
            return;
        if (d == Dialogue::Restart)
            continue;
        // Every generator is parsed before anything is shown: a rejected one is reported
        // instead of being listed with what the reader left.
        std::vector<std::string> jones;
        bool rejected = false;
        // One entry is added to jones for each text accepted, and the loop stops at the first
        // rejected one. The listing below runs only when all were accepted, so jones[i] always
        // belongs to g.texts[i].
        for (const std::string &text : g.texts) {
            cs::Rot3 rot{};
            cs::Vec3f tr{};
            // The error state is cleared before each text, so that the test after read_xsym
            // concerns this generator alone.
            cs::init_err_symm();
            cs::read_xsym(text, 1, rot, &tr);
            if (cs::ERR_Symm) {
                show_message_and_wait(cs::ERR_Symm_Mess);
                // The flag carries the rejection out of the inner loop: a continue placed here
                // would only move on to the next generator instead of restarting the dialogue.
                rejected = true;
                break;
            }
            jones.push_back(cs::get_symsymbi(rot, tr));
        }
        if (rejected)
            continue;
        for (int i = 0; i < g.count(); ++i) {
            free_line();
            put(" Generator: " + rt::int_text(i + 1) + "     : " + g.texts[i]);
            // The two results come by different ways: jones[i] was written back from the parsed
            // rotation and translation, while this symbol is derived from the generator text
            // itself.
            const std::string symbol = cs::symmetry_symbol_xyz(g.texts[i]);
            put("    Symbol:       " + std::string(trim(jones[i])) + "   " +
                std::string(trim(symbol)));
        }
        free_line();
        wait_continue();
    }
}

// The output of the operator listing: the console, the error stream or symoper.dat.
struct Listing_Sink {
    // Unit 6 is the console, as in the other write calls of this menu. A file listing replaces it
    // with its own unit; to_error_stream takes precedence over either.
    int unit = 6;
    bool to_error_stream = false;
    void line(std::string_view text) const {
        if (to_error_stream) {
            // Written with an explicit length because a string_view need not end in a null
            // character; the line end is then added separately.
            std::fwrite(text.data(), 1, text.size(), stderr);
            std::fputc('\n', stderr);
        } else {
            rt::write_record(unit, text);
        }
    }
};

// The two 35-character texts of a convention change keep their trailing blanks.
void write_conversion(const Space_Group_Type &group, std::string_view code) {
    free_line();
    free_line(" IT -> " + std::string(code));
    // The conversion works on a copy, so the caller's group stays in its IT setting and every code
    // starts from the same group instead of from the result of the previous conversion.
    Space_Group_Type work = group;
    std::string applied, inverse;
    cs::setting_change_conv("IT", code, work, applied, inverse);
    free_line("            Applied Transformation: " + fit(applied, 35));
    free_line(" Inverse of Applied Transformation: " + fit(inverse, 35));
    cs::write_spacegroup(work);
    free_line();
    wait_continue();
}

// Splits the generator line of option 9 at ";": pieces of 60 characters, ten at most.
std::vector<std::string> split_generator_line(std::string_view line) {
    std::vector<std::string> out;
    for (std::size_t at; (at = line.find(';')) != std::string_view::npos;) {
        out.push_back(std::string(trim_right(fit(line.substr(0, at), 60))));
        line.remove_prefix(at + 1);
        // With ten or more semicolons the function ends at the tenth piece and drops the rest of
        // the line. With nine, the text after the last one becomes the tenth piece below.
        if (out.size() == Max_Generators)
            return out;
    }
    // A blank remainder is ignored, so a closing semicolon adds no generator.
    if (!trim(line).empty())
        out.push_back(std::string(trim(line)));
    return out;
}

// The three numbers of a line, missing ones zero.
lkrn_vec3::Vec3 three_numbers(std::string_view line) {
    // Zeroed before the line is read, so the line "1" gives 1 0 0. The count n is not passed on,
    // and callers cannot tell a missing number from a typed zero.
    std::array<float, 3> v{};
    std::array<int, 3> iv{};
    int n = 0;
    su::getnum(line, v, iv, n);
    return {v[0], v[1], v[2]};
}

// Set 2 of way B from the settings table: by number, HM symbol or Hall symbol.
bool table_group(std::string_view answer, Space_Group_Type &group) {
    std::array<float, 1> v{};
    std::array<int, 1> iv{};
    int n = 0;
    // A single number in the answer selects the look-up by group number; anything else is taken as
    // a symbol, first Hermann-Mauguin, then Hall.
    su::getnum(answer, v, iv, n);
    const tab::Spgr_Info_Type *row = nullptr;
    std::string mode = "hm";
    if (n == 1) {
        // The number as typed: getnum's integer of 1E1 is 1, another group.
        row = tab::find_spgr_info_num(su::first_integer_part(answer, iv, n));
    } else {
        row = tab::find_spgr_info_hm(answer);
        // A table symbol that contains a colon carries a setting after it. Such a row is built
        // from its Hall symbol, although it was found by its HM symbol.
        if (row && row->HM_Symbol.find(':') != std::string_view::npos)
            mode = "hall";
        // Reached only when the HM search failed. The mode changes with the search, so a row found
        // by its Hall symbol is also built from it.
        if (!row) {
            row = tab::find_spgr_info_hall(answer);
            mode = "hall";
        }
    }
    // False means only that no table row was found. No message is shown, and group has not been
    // touched.
    if (!row)
        return false;
    // The library's own look-up of a table HM symbol gives the group of that symbol.
    if (mode == "hm")
        cs::Set_SpaceGroup(row->HM_Symbol, group);
    else
        cs::Set_SpaceGroup(row->Hall_Symbol, group, nullptr, std::nullopt, "hall");
    // True says that a row was found, not that the group was built: the caller must still test
    // cs::ERR_Symm.
    return true;
}

} // namespace

// Only choice 0 returns. Each option comes back to this loop, whether it ended normally or by a
// blank answer, and the menu is drawn again.
void Space_Groups_Menu() {
    for (;;) {
        clear_screen();
        put_lines({"     TABULON ", " ", "     Space Groups Menu ",
                   " =========================", " ", " ", " [0] Back...", " ",
                   " [ 1] Space Group Information (Complete information on the Screen)",
                   " [ 2] List of the full list of Symmetry Operators (File/Screen)",
                   " [ 3] Construct a Space Group from a set of Generators",
                   " [ 4] Hall Symbol from a set of Generators",
                   " [ 5] Comparison of Two Space Groups",
                   " [ 6] Determination of the Laue class and Point Group",
                   " [ 7] Determination of the Symbol for Symmetry Operators",
                   " [ 8] Conversions: IT -> Kovalev, Miller&Love, Zack, etc...",
                   " [ 9] Non-conventional space groups",
                   " [10] Space Group in a new base and origin", " "});
        const std::optional<int> choice = read_menu_choice(10);
        if (!choice)
            continue;
        switch (*choice) {
        case 0:
            return;
        case 1:
            Space_Group_Information();
            break;
        case 2:
            List_Symmetry_Operators();
            break;
        case 3:
            Space_Group_From_Generators();
            break;
        case 4:
            Hall_Symbol_From_Generators();
            break;
        case 5:
            Compare_Space_Groups();
            break;
        case 6:
            Laue_Class_Point_Group();
            break;
        case 7:
            // The menu's own run of the steps: 0 generators shows the menu again.
            operator_symbols_steps();
            break;
        case 8:
            Convert_Symmetry_Operators();
            break;
        case 9:
            Non_Conventional_Space_Group();
            break;
        case 10:
            Space_Group_New_Basis();
            break;
        }
    }
}

// Gives callers outside this menu the same steps as choice 7, including the return on 0
// generators.
void Symmetry_Operator_Symbols() {
    operator_symbols_steps();
}

void Space_Group_Information() {
    for (;;) {
        clear_screen();
        put_lines({" ", "                   TABULON ", " ",
                   "     Space Groups Information (Complete information on the Screen)",
                   "   ==================================================================", " ",
                   " "});
        // Declared inside the loop, so every pass starts from a fresh record and nothing of an
        // earlier group can appear in the next display.
        Space_Group_Type group;
        bool ok = false;
        if (!ask_group(group, ok))
            return;
        if (!ok)
            continue;
        cs::write_spacegroup(group, 6, true);
        free_line();
        wait_continue();
    }
}

void Laue_Class_Point_Group() {
    for (;;) {
        clear_screen();
        put_lines({" ", "     TABULON ", " ",
                   "     Determination of the Laue class and Point Group ",
                   " =======================================================", " ", " "});
        Space_Group_Type group;
        bool ok = false;
        if (!ask_group(group, ok))
            return;
        if (!ok)
            continue;
        // The table columns are the values stored in the group, the calculated ones come from
        // get_laue_pg. They are printed side by side so that a difference is visible.
        std::string laue, pg;
        cs::get_laue_pg(group, laue, pg);
        put_lines({" ", " ", "             Table                       Calculated",
                   "    Laue Group   Point Group       Laue Group   Point Group",
                   "   ========================================================="});
        // Every value is fitted to five characters, which keeps the columns fixed: the four fields
        // start at columns 7, 22, 40 and 55 whatever the symbols' lengths.
        put("      " + fit(group.Laue_Class, 5) + std::string(10, ' ') + fit(group.Point_Group, 5) +
            std::string(13, ' ') + fit(laue, 5) + std::string(10, ' ') + fit(pg, 5));
        free_line();
        wait_continue();
    }
}

void Convert_Symmetry_Operators() {
    // The settings table is prepared once, before any group is asked for, because the conversions
    // come later in this option.
    tab::set_spgr_info();
    // Declared outside the loop, since the group accepted there is used after it. This option
    // handles one group and then returns to the menu.
    Space_Group_Type group;
    for (;;) {
        clear_screen();
        put_lines({" ", "     TABULON ", " ",
                   "     Conversion of Symmetry Operators of Space Groups",
                   "          ONLY CALCULATIONS ON SYMMETRY OPERATORS",
                   " ========================================================", " ", " "});
        bool ok = false;
        if (!ask_group(group, ok))
            return;
        if (ok)
            break;
    }
    cs::write_spacegroup(group);
    free_line();
    wait_continue();
    // Each conversion ends with its own wait, so the four results can be read one at a time.
    for (std::string_view code : {"ML", "KO", "ZA", "BC"})
        write_conversion(group, code);
}

void List_Symmetry_Operators() {
    Space_Group_Type group;
    for (;;) {
        clear_screen();
        put_lines({" ", "              TABULON ", " ",
                   "     List of the full list of Symmetry Operators (File/Screen) ",
                   " ==================================================================", " ",
                   " "});
        bool ok = false;
        if (!ask_group(group, ok))
            return;
        if (!ok)
            continue;
        free_line();
        prompt(" Output on Screen or File ([S]/F)? ");
        std::string answer = read_answer(20);
        // Folding to upper case makes f and F the same answer.
        su::ucase(answer);
        // A blank answer means the screen. Otherwise the first character alone decides: F selects
        // the file, S the console, and anything else the error stream.
        const char kind = trim(answer).empty() ? 'S' : answer[0];

        Listing_Sink sink;
        const bool to_file = kind == 'F';
        if (to_file) {
            sink.unit = rt::free_unit();
            // Written aside and put in place on a clean close: never half a listing.
            const int st_open =
                sink.unit < 0 ? rt::IOSTAT_OPEN : rt::open_unit_replacing(sink.unit, "symoper.dat");
            // Nothing has been listed yet when the open fails, so the option starts again with the
            // group question.
            if (st_open != 0) {
                put(" => The file symoper.dat cannot be created: " +
                    rt::file_error_message(st_open));
                // The session goes on; its end names the file and fails.
                rt::note_write_failure("symoper.dat", st_open);
                wait_continue();
                continue;
            }
        } else {
            sink.to_error_stream = kind != 'S';
        }

        sink.line(" Full list of Symmetry Operators for space group: " +
                  std::string(trim_right(group.HM_Symbol)));
        sink.line(" ============================================================");
        sink.line(" General Multiplicity: " + int_field(group.Multiplicity, 4));
        sink.line("");
        // 96 lines with two operators each hold 192, the largest general multiplicity of a space
        // group. The lines start as 80 blanks, so a missing second operator leaves its half blank.
        std::vector<std::string> buffer(96, std::string(80, ' '));
        // The cap keeps the index below within the 96 lines whatever Multiplicity holds.
        const int n = std::min(group.Multiplicity, 192);
        for (int i = 1; i <= n; ++i) {
            const std::string jones =
                cs::get_symsymbi(group.SymOp[i - 1].Rot, group.SymOp[i - 1].Tr);
            const std::string entry =
                " => SYMM(" + int_field(i, 3) + "): " + std::string(trim(jones));
            std::string &line = buffer[(i - 1) / 2];
            if (i % 2 == 1)
                line.replace(0, 39, fit(entry, 39));
            else
                line.replace(39, 41, fit(entry, 41));
        }
        // Rounded up so that an odd count keeps its last line: 5 operators need 3 lines.
        for (int k = 0; k < (n + 1) / 2; ++k)
            sink.line(buffer[k]);

        if (to_file) {
            // The file takes its place only on a clean close, so this status decides whether there
            // is a listing at all. After a failure the option starts again.
            const int st_close = rt::close_unit(sink.unit);
            if (st_close != 0) {
                put(" => The file symoper.dat could not be written: " +
                    rt::file_error_message(st_close));
                wait_continue();
                continue;
            }
            return;
        }
        // A screen listing must wait before the menu clears it; the file branch has nothing to
        // keep on the screen and returns at once.
        wait_continue();
        return;
    }
}

void Space_Group_From_Generators() {
    const Dialogue_Texts texts{
        " Generators from International Tables ?(Y/[N]): ", " Give the space group symbol: ", 30,
        " Give the number of generators (max 10): "};
    for (;;) {
        clear_screen();
        put_lines({" ", "     TABULON ", " ",
                   "     Space Group from Generators (Jones Faithful representation)",
                   " ===================================================================", " ",
                   " "});
        Generators g;
        // The true makes a negative count leave like 0, so no group is built here from an empty
        // set of typed generators.
        const Dialogue d = generator_dialogue(texts, g, true);
        if (d == Dialogue::Leave)
            return;
        if (d == Dialogue::Restart)
            continue;
        Space_Group_Type group;
        // The message was already shown, so the dialogue simply starts again. Only a group that
        // was built and displayed, or Leave, ends the option.
        if (!build_from_generators(g, "gen", group))
            continue;
        cs::write_spacegroup(group, 6, true);
        free_line();
        wait_continue();
        return;
    }
}

void Hall_Symbol_From_Generators() {
    const Dialogue_Texts texts{" Generators from International Tables ?(Y/[N]): ",
                               " Give the number or the space group symbol : ", 30,
                               " Give the number of generators (max 10): "};
    for (;;) {
        clear_screen();
        put_lines({" ", "     TABULON ", " ", "     Hall Symbol from a set of Generators",
                   " ============================================", " ", " "});
        Generators g;
        const Dialogue d = generator_dialogue(texts, g, true);
        if (d == Dialogue::Leave)
            return;
        if (d == Dialogue::Restart)
            continue;
        Space_Group_Type group;
        if (!build_from_generators(g, "gen", group))
            continue;
        std::string hall;
        // Cleared here so that the test after the call reports on the Hall symbol and not on an
        // earlier step.
        cs::init_err_symm();
        cs::get_hallsymb_from_gener(group, &hall);
        if (cs::ERR_Symm) {
            show_message_and_wait(cs::ERR_Symm_Mess);
            continue;
        }
        // The symbol is padded to at least 16 characters but never cut: one of 9 characters is
        // filled up with blanks, one of 17 is printed whole.
        free_line();
        // The 16 characters of the symbol, and the leading blank of an acentric one.
        free_line("  Calculated Hall Symbol : " +
                  fit(hall, std::max<std::size_t>(16, trim_right(hall).size())));
        free_line();
        wait_continue();
        return;
    }
}

void Compare_Space_Groups() {
    const Dialogue_Texts set1{" Generators from International Tables SET1 ?(Y/[N]): ",
                              " Give the space group symbol (SET1)  : ", 20,
                              " Give the number of generators SET 1 (max 10): "};
    const Dialogue_Texts set2{" Generators from International Tables SET2 ?(Y/[N]): ",
                              " Give the space group symbol (SET2)  : ", 20,
                              " Give the number of generators SET 2 (max 10): "};
    for (;;) {
        clear_screen();
        put_lines({" ", "     TABULON ", " ", "       Comparison of Two Space Groups",
                   "   ======================================", " ", " ",
                   " [1] Generators <-> Generators", " [2] Generators <-> International Tables",
                   " "});
        prompt(" OPTION: ");
        // fit pads an empty answer to one blank, so a bare enter and a typed blank are both caught
        // by the single comparison below.
        const std::string answer = fit(read_answer(1), 1);
        if (answer == " ")
            return;
        if (answer != "1" && answer != "2") {
            free_line(" Wrong Option");
            continue;
        }
        free_line();
        // Shared by both sets. That is possible because group1 is built before the second dialogue
        // clears and refills it.
        Generators g;
        Dialogue d = generator_dialogue(set1, g, true);
        if (d == Dialogue::Leave)
            return;
        if (d == Dialogue::Restart)
            continue;
        Space_Group_Type group1, group2;
        // Set 1 always comes from generators; the option chosen affects only set 2. Any error from
        // here on starts the whole comparison again, set 1 included.
        if (!build_from_generators(g, "gen ", group1))
            continue;
        if (answer == "1") {
            free_line();
            d = generator_dialogue(set2, g, true);
            if (d == Dialogue::Leave)
                return;
            if (d == Dialogue::Restart)
                continue;
            if (!build_from_generators(g, "gen ", group2))
                continue;
        } else {
            // The table must be ready before table_group searches it. The generator branch does
            // not use table_group and does without this call.
            tab::set_spgr_info();
            free_line();
            prompt(" Space Group SET2 (HM/Hall/Num): ");
            const std::string text = read_answer(80);
            if (trim(text).empty())
                return;
            // An answer that matches no table row brings the option menu back, and set 1 has to be
            // given again.
            if (!table_group(trim_left(text), group2))
                continue;
            // table_group returns true as soon as it has found a row, so an error in building the
            // group from that row is caught here.
            if (cs::ERR_Symm) {
                show_message_and_wait(cs::ERR_Symm_Mess);
                continue;
            }
        }
        free_line();
        free_line(cs::spgr_equal(group1, group2) ? "  These Space Groups are EQUAL"
                                                 : "  These Space Groups are NOT EQUAL");
        free_line();
        wait_continue();
    }
}

void Non_Conventional_Space_Group() {
    for (;;) {
        clear_screen();
        put_lines({" ", "                  TABULON ", " ",
                   "                Generation of Non-standard Space Groups     ",
                   "     Provided generators should be in string form separated by ';' and",
                   " Tranformations in form: m1a+m2b+m3c, m4a+m5b+m6c, m7a+m8b+m9c ; t1,t2,t3",
                   " ==========================================================================",
                   " ", " "});
        prompt(" Give the string with generators: ");
        const std::string line = read_answer(200);
        if (trim(line).empty())
            return;
        Generators g;
        // Blank, as for typed generators: the group is to come from the texts alone.
        g.symbol = " ";
        g.texts = split_generator_line(trim_left(line));
        Space_Group_Type group;
        if (!build_from_generators(g, "gen", group))
            continue;
        cs::write_spacegroup(group, 6, true);
        wait_continue();

        prompt(" Give the string with setting transformation: ");
        std::string setting = read_answer(90);
        // A blank answer stands for the identity setting: the same axes and no shift of origin.
        if (trim(setting).empty())
            setting = "a,b,c;0,0,0";
        setting = su::pack_string(setting);
        // Compared after packing, so a typed identity is recognised by its packed form. There is
        // nothing to convert then, and the group shown above is already the result.
        if (setting == "a,b,c;0,0,0") {
            wait_continue();
            return;
        }
        std::array<std::array<float, 3>, 3> m{};
        std::array<float, 3> o{};
        su::get_transf(setting, m, o);
        // The setting is parsed by the string library, which reports through ERR_String rather
        // than ERR_Symm. A faulty setting goes back to the generator question.
        if (su::ERR_String) {
            show_message_and_wait(su::ERR_String_Mess);
            continue;
        }
        cs::Mat3f mat;
        mat.e = m;
        cs::NS_Space_Group_Type ns;
        // Reset so that the test after the conversion does not see an error left by an earlier
        // call.
        cs::init_err_symm();
        cs::Setting_Change_NonConv(mat, {o[0], o[1], o[2]}, group, ns);
        if (cs::ERR_Symm) {
            show_message_and_wait(cs::ERR_Symm_Mess);
            continue;
        }
        put(" => Setting: " + std::string(trim(ns.Setting_Type)));
        // Starts at index 1, so the first entry of Latt_trans is not listed: a Num_Centring of 4
        // prints vectors 1 to 3. The second condition keeps the index within the vector.
        for (int i = 1; i < ns.Num_Centring && i < static_cast<int>(ns.Latt_trans.size()); ++i)
            put("   Lattice centring vector # " + int_field(i, 3) + "   " +
                std::string(trim(su::frac_trans_2dig(ns.Latt_trans[i]))));
        for (int i = 1; i <= ns.Multiplicity && i <= static_cast<int>(ns.SymopSymb.size()); ++i) {
            const std::string &op = ns.SymopSymb[i - 1];
            bool valid = false;
            std::string work;
            // Each operator text is checked before a symbol is derived from it. For a text that is
            // not valid, the symbol column shows what check_generator left in work.
            cs::check_generator(op, valid, &work);
            if (valid)
                work = cs::symmetry_symbol_xyz(op);
            // The label, number and colon take 6 + 4 + 1 = 11 characters, and t14 starts the
            // operator at the same column in every row.
            rt::write_unit(6, "(a,i4,a,t14,a,t62,a,a)",
                           {"SymmOp", i, ":", fit(op, 50), "Symbol: ", trim(work)});
        }
        wait_continue();
        return;
    }
}

void Space_Group_New_Basis() {
    for (;;) {
        clear_screen();
        put_lines({" ", "                   TABULON ", " ",
                   "     Space Group in a new base and origin",
                   "   ==========================================", " ", " "});
        Space_Group_Type group;
        bool ok = false;
        // Reads up to 80 characters instead of the default 20, which leaves room for long symbols.
        if (!ask_group(group, ok, 80))
            return;
        if (!ok)
            continue;
        put_lines({" ", " Write the P Matrix (3x3)"});
        // One line is read per row of the matrix, so the identity is typed as 1 0 0, then 0 1 0,
        // then 0 0 1. A number missing from a line counts as zero.
        cs::Mat3f p;
        for (int r = 0; r < 3; ++r)
            p.set_row(r, three_numbers(read_answer(80)));
        put_lines({" ", " Write the new Origin"});
        const cs::Vec3f origin = three_numbers(read_answer(80));
        cs::NS_Space_Group_Type ns;
        cs::init_err_symm();
        // The changed setting goes to ns, and group itself is only the source. The error test must
        // come before ns is copied below.
        cs::Setting_Change_NonConv(p, origin, group, ns, "IT");
        if (cs::ERR_Symm) {
            show_message_and_wait(cs::ERR_Symm_Mess);
            continue;
        }
        // A fresh record each pass: a failed copy never shows an earlier group.
        Space_Group_Type changed;
        cs::copy_ns_spg_to_spg(ns, changed);
        // The copy reports through the same flag, so it is tested a second time. The group is
        // displayed only when both steps succeeded.
        if (cs::ERR_Symm) {
            show_message_and_wait(cs::ERR_Symm_Mess);
            continue;
        }
        cs::write_spacegroup(changed, 6, true);
        free_line();
        wait_continue();
    }
}

} // namespace lkrn_tabulon
