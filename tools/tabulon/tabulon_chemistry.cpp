// The chemical-information menu: an element of the table by its symbol or atomic number.
#include "tools/tabulon/tabulon.h"

#include <array>
#include <string>

#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/scattering_tables/scattering_tables.h"
#include "tools/tabulon/tabulon_console.h"

namespace lkrn_tabulon {

namespace {

namespace rt = lkrn_runtime;
namespace st = lkrn_scattering_tables;

// Looks up a chemical element and prints its data on the console, over and over until a blank
// answer. Chemical_Menu leads to Chemical_Table_Lookup, which calls Set_Chem_Info before the first
// scan, decides whether the answer is one number or a symbol, and takes the first entry of
// Chem_Info that fits. show_element then prints that entry, with oxidation_text for its list of
// states.
std::string oxidation_text(const st::Chemical_Element_Type &e) {
    std::string text;
    for (int state : e.Oxidation) {
        // A zero ends the list, so a state stored after one is not shown: 2, 3, 0, 0 gives 2 and
        // 3, each in three columns.
        if (state == 0)
            break;
        text += int_field(state, 3);
    }
    return lkrn_text::fit(text, 20);
}

void show_element(const st::Chemical_Element_Type &e, bool by_number) {
    // By symbol the weight takes 8 columns and the 6-column radii get two blanks, so these values
    // end in the same column. By number the weight takes 10 columns and the radii stay unpadded.
    const std::string pad = by_number ? "" : "  ";
    const std::string weight = by_number ? rt::write_fmt("(f10.5)", {e.Atomic_Weight})
                                         : rt::write_fmt("(f8.4)", {e.Atomic_Weight});
    put_lines({" ", " "});
    put("                 Name: " + std::string(e.Name.begin(), e.Name.end()));
    put("               Symbol: " + std::string(e.Symbol.begin(), e.Symbol.end()));
    put("        Atomic Number: " + int_field(e.Z, 3));
    put("        Atomic Weight: " + weight);
    put("      Covalent Radius: " + pad + rt::write_fmt("(f6.3)", {e.Covalent_Radius}));
    put("         Waals Radius: " + pad + rt::write_fmt("(f6.3)", {e.Waals_Radius}));
    put("     Oxidation States: " + oxidation_text(e));
    put_lines({" ", " "});
}

} // namespace

void Chemical_Table_Lookup() {
    st::Set_Chem_Info();
    for (;;) {
        clear_screen();
        put_lines({" ", "     TABULON ", " ", "     International Chemical Table ",
                   " ====================================", " ", " "});
        prompt(" => Enter chemical symbol or atomic number of the Element: ");
        const std::string answer = lkrn_text::fit(read_answer(20), 20);
        if (lkrn_text::trim(answer).empty())
            return;
        const std::string text = lkrn_text::fit(lkrn_text::trim_left(answer), 20);
        // Room for a second number, so that two numbers are told from one.
        std::array<float, 2> value{};
        std::array<int, 2> integer{};
        int count = 0;
        lkrn_string_utilities::getnum(text, value, integer, count);
        const st::Chemical_Element_Type *found = nullptr;
        if (count == 1) {
            // The number as typed: getnum's integer of 1E1 is 1, not ten.
            const int z = lkrn_string_utilities::first_integer_part(text, integer, count);
            for (const st::Chemical_Element_Type &e : st::Chem_Info)
                if (e.Z == z) {
                    found = &e;
                    break;
                }
        } else {
            // The text is 20 characters wide here, so a one-letter symbol keeps a blank as its
            // second character: "h" is looked up as "H " and "fe" as "FE". Of a longer word only
            // the first two characters count.
            const std::string key = lkrn_string_utilities::u_case(text.substr(0, 2));
            for (const st::Chemical_Element_Type &e : st::Chem_Info)
                if (key == std::string_view(e.Symbol.data(), 2)) {
                    found = &e;
                    break;
                }
        }
        // found stays null when no entry fits; the loop then asks again after the wait.
        if (found)
            show_element(*found, count == 1);
        wait_continue();
    }
}

void Chemical_Menu() {
    for (;;) {
        clear_screen();
        put_lines({" ", "     TABULON ", " ", "            Chemical Information ",
                   "        ============================", " ", " ", " [0] Back...", " ",
                   " [1] International Table", " "});
        const std::optional<int> choice = read_menu_choice(1);
        if (!choice)
            continue;
        if (*choice == 0)
            return;
        Chemical_Table_Lookup();
    }
}

} // namespace lkrn_tabulon
