// Writes a picture of Powdraw's window for review by eye (scripts/screenshots): the form after
// Open has read the file named.
// Usage: powdraw_pictures FOLDER LKF-OR-CIF-FILE
#include <string>
#include <vector>

#include "gui-kit/kit_app.h"
#include "gui-kit/winteracter.h"
#include "tools/powdraw/window/powdraw_window.h"

int main(int argc, char **argv) {
    return lkrn_gui_kit::pictures_main(argc, argv, 2, [](const std::vector<std::string> &a) {
        namespace pw = lkrn_powdraw_window;
        namespace w = lkrn_winteracter;
        lkrn_gui_kit::answer_for_pictures({a[1]});
        pw::Powdraw_Open_Window();
        w::Win_Message m;
        m.value1 = pw::Cmd_Open;
        pw::Powdraw_Handle(w::MenuSelect, m);
        const int written = lkrn_gui_kit::save_window_pictures(a[0], "powdraw-main");
        w::WindowClose();
        return written > 0 ? 0 : 1;
    });
}
