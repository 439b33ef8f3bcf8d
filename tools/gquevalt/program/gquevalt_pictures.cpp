// Writes a picture of gquevalt's window for review by eye (scripts/screenshots): the form
// after Import CIF has read the file named.
// Usage: gquevalt_pictures FOLDER CIF-FILE
#include <string>

#include "gui-kit/kit_app.h"
#include "gui-kit/winteracter.h"
#include "tools/gquevalt/gquevalt.h"

int main(int argc, char **argv) {
    if (argc < 3)
        return 2;
    return lkrn_gui_kit::kit_main(argc, argv, [argv] {
        namespace gq = lkrn_gquevalt;
        lkrn_gui_kit::answer_for_pictures({argv[2]});
        gq::Open_Quevalt_Window();
        gq::Read_Quevalt_Settings();
        gq::Quevalt_Command(gq::Cmd_Import_Cif);
        lkrn_gui_kit::kit_update_windows();
        const int written = lkrn_gui_kit::save_window_pictures(argv[1], "gquevalt-main");
        lkrn_winteracter::WindowClose();
        return written > 0 ? 0 : 1;
    });
}
