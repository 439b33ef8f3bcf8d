// Writes pictures of gorbisect's window for review by eye (scripts/screenshots): a new job,
// then the form with the job file named opened.
// Usage: gorbisect_pictures FOLDER SMB-FILE
#include <string>
#include <vector>

#include "gui-kit/kit_app.h"
#include "gui-kit/winteracter.h"
#include "tools/gorbisect/window/gorbisect.h"

int main(int argc, char **argv) {
    return lkrn_gui_kit::pictures_main(argc, argv, 2, [](const std::vector<std::string> &a) {
        namespace gb = lkrn_gorbisect;
        lkrn_gui_kit::answer_for_pictures({a[1]});
        gb::Open_Irreps_Window();
        int written = lkrn_gui_kit::save_window_pictures(a[0], "gorbisect-new");
        gb::Irreps_Command(gb::Cmd_Open);
        written += lkrn_gui_kit::save_window_pictures(a[0], "gorbisect-main");
        lkrn_winteracter::WindowClose();
        return written == 2 ? 0 : 1;
    });
}
