// The principal menu of the calculator.
#include "tools/tabulon/tabulon.h"

#include "library/foundation/messages.h"
#include "tools/tabulon/tabulon_console.h"

namespace lkrn_tabulon {

// The menu is redrawn after each option returns. Choice 0 alone ends the loop, and the closing
// message and last screen clearing follow it.
void tabulon_main() {
    Clear_Screen_Command = "cls  ";
    for (;;) {
        clear_screen();
        put_lines({" ", "     TABULON ", " ", "     Principal Menu ",
                   " ======================", " ", " ", " [0] Exit", " ", " [1] Space Groups",
                   " [2] Reflections", " [3] Atomistics Calculations", " [4] Chemical Information",
                   " [5] Geometry calculations", " "});
        const std::optional<int> choice = read_menu_choice(5);
        // No usable choice: the menu is drawn again rather than treating the answer as an exit.
        if (!choice)
            continue;
        if (*choice == 0)
            break;
        switch (*choice) {
        case 1:
            Space_Groups_Menu();
            break;
        case 2:
            Reflections_Menu();
            break;
        case 3:
            Atomistics_Menu();
            break;
        case 4:
            Chemical_Menu();
            break;
        // Choice 5 lands here, as would any other value that the cases above do not name.
        default:
            Geometry_Menu();
            break;
        }
    }
    lkrn_console_messages::Wait_Message(" => Press <enter> to close the program ...");
    clear_screen();
}

} // namespace lkrn_tabulon
