// Writes a picture of gquevalt's window for review by eye (scripts/screenshots): the form
// after Import CIF has read the file named.
// Usage: gquevalt_pictures FOLDER CIF-FILE
#include <string>
#include <vector>

#include "gui-kit/kit_app.h"
#include "gui-kit/winteracter.h"
#include "tools/gquevalt/window/gquevalt.h"

int main(int argc, char **argv) {
    return lkrn_gui_kit::pictures_main(argc, argv, 2, [](const std::vector<std::string> &a) {
        namespace gq = lkrn_gquevalt;
        lkrn_gui_kit::answer_for_pictures({a[1]});
        gq::Open_Quevalt_Window();
        gq::Read_Quevalt_Settings();
        gq::Quevalt_Command(gq::Cmd_Import_Cif);
        const int written = lkrn_gui_kit::save_window_pictures(a[0], "gquevalt-main");
        lkrn_winteracter::WindowClose();
        return written > 0 ? 0 : 1;
    });
}
