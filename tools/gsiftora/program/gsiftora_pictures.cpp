// Writes a picture of gsiftora's window for review by eye (scripts/screenshots): the form of a
// job on the reflection file named, as a user fills it in.
// Usage: gsiftora_pictures FOLDER REFLECTION-FILE
#include <string>

#include "gui-kit/kit_app.h"
#include "gui-kit/winteracter.h"
#include "tools/gsiftora/gsiftora.h"

int main(int argc, char **argv) {
    if (argc < 3)
        return 2;
    return lkrn_gui_kit::kit_main(argc, argv, [argv] {
        namespace gs = lkrn_gsiftora;
        namespace w = lkrn_winteracter;
        gs::Open_Siftora_Window();
        w::WDialogSelect(gs::Form_Dialog);
        w::WDialogPutString(gs::F_Title, "NaCl, Rigaku SuperNova, 296 K");
        w::WDialogPutString(gs::F_Code, "nacl");
        w::WDialogPutString(gs::F_Cell, "5.6400 5.6400 5.6400 90 90 90");
        w::WDialogPutString(gs::F_Space_Group, "F m -3 m");
        w::WDialogPutString(gs::F_Reflection_File, argv[2]);
        w::WDialogPutReal(gs::F_Wave, 0.71073f);
        lkrn_gui_kit::kit_update_windows();
        const int written = lkrn_gui_kit::save_window_pictures(argv[1], "gsiftora-main");
        w::WindowClose();
        return written > 0 ? 0 : 1;
    });
}
