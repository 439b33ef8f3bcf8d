// Writes pictures of gorbisect's window for review by eye (scripts/screenshots): a new job,
// then the form with the job file named opened.
// Usage: gorbisect_pictures FOLDER SMB-FILE
#include <string>

#include "gui-kit/kit_app.h"
#include "gui-kit/winteracter.h"
#include "tools/gorbisect/window/gorbisect.h"

int main(int argc, char **argv) {
    if (argc < 3)
        return 2;
    return lkrn_gui_kit::kit_main(argc, argv, [argv] {
        namespace gb = lkrn_gorbisect;
        int written = 0;
        auto picture = [&](const std::string &name) {
            lkrn_gui_kit::kit_update_windows();
            written += lkrn_gui_kit::save_window_pictures(argv[1], name);
        };
        lkrn_gui_kit::answer_for_pictures({argv[2]});
        gb::Open_Irreps_Window();
        picture("gorbisect-new");
        gb::Irreps_Command(gb::Cmd_Open);
        picture("gorbisect-main");
        lkrn_winteracter::WindowClose();
        return written == 2 ? 0 : 1;
    });
}
