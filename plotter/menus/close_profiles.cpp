/*
 * Clears the profile records, then what the main window still shows of them; flags in Plot_State
 * tell which dialogs are open.
 */
#include "plotter/menus/close_profiles.h"

#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;

namespace {
constexpr int View_Centred_Item = 40111; // "View target at centre"
} // namespace

void Close_All_Profiles() {
    auto &s = Plot_State;
    Clear_All_Profiles();
    w::WMenuSetState(View_Centred_Item, w::ItemChecked, 0);
    w::WindowOutStatusBar(3, " ");
    w::WindowOutStatusBar(4, " ");
    if (s.HklDialogOpen) {
        // The unload names no dialog and acts on the selected one, so the selection must come
        // first.
        w::WDialogSelect(HklGen_Dialog);
        w::WDialogUnload();
        s.HklDialogOpen = false;
    }
    if (s.ClipboardDialogOpen) {
        w::WDialogSelect(Clipboard_Dialog);
        w::WDialogUnload();
        s.ClipboardDialogOpen = false;
    }
    lkrn_gui_messages::Close_Info_Window();
}

} // namespace lkrn_plotter
