// Writes a picture of gsiftora's window for review by eye (scripts/screenshots): the form of a
// job on the reflection file named, as a user fills it in.
// Usage: gsiftora_pictures FOLDER REFLECTION-FILE
#include <string>
#include <vector>

#include "gui-kit/kit_app.h"
#include "gui-kit/winteracter.h"
#include "tools/gsiftora/window/gsiftora.h"

int main(int argc, char **argv) {
    return lkrn_gui_kit::pictures_main(argc, argv, 2, [](const std::vector<std::string> &a) {
        namespace gsif = lkrn_gsiftora;
        namespace w = lkrn_winteracter;
        gsif::Open_Siftora_Window();
        w::WDialogSelect(gsif::Form_Dialog);
        w::WDialogPutString(gsif::F_Title, "NaCl, Rigaku SuperNova, 296 K");
        w::WDialogPutString(gsif::F_Code, "nacl");
        w::WDialogPutString(gsif::F_Cell, "5.6400 5.6400 5.6400 90 90 90");
        w::WDialogPutString(gsif::F_Space_Group, "F m -3 m");
        w::WDialogPutString(gsif::F_Reflection_File, a[1]);
        w::WDialogPutReal(gsif::F_Wave, 0.71073f);
        const int written = lkrn_gui_kit::save_window_pictures(a[0], "gsiftora-main");
        w::WindowClose();
        return written > 0 ? 0 : 1;
    });
}
