/*
 * Puts a main window with a text pane and a plot pane on the screen, then serves its menu until
 * Exit or a close request. The dialog command runs a nested message loop over a small grid, and OK
 * stores row 1 in the shared Probe record, from which the text line and the marker bitmap are
 * made. The menu and the dialog must be registered before the window opens, because later calls
 * find them by number. The screenshot run takes the same drawing path with fixed values and ends
 * without entering the menu loop.
 */
#include "gui-kit/probe/probe.h"

#include <string>

#include "gui-kit/kit_app.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/format.h"

namespace lkrn_kit_probe {

using namespace lkrn_winteracter;
namespace kit = lkrn_gui_kit;

namespace {

void Write_Pane_Line(const std::string &text) {
    WindowSelect(Text_Pane);
    // Positions in the editor count from 1, so length + 1 is the place just after the last
    // character and the text is appended.
    WEditPutTextPart(text + "\r\n", WEditTextLength() + 1);
}

void Draw_Marker() {
    const int w = WInfoWindowWidth(Plot_Pane), h = WInfoWindowHeight(Plot_Pane);
    // The handle outlives the call, so the bitmap of the previous OK is released before a new one
    // is made at the pane's present size.
    if (Probe.bitmap != 0)
        WBitmapDestroy(Probe.bitmap);
    WBitmapCreate(Probe.bitmap, w, h);
    IGrSelect(DrawBitmap, Probe.bitmap);
    IGrArea(0, 0, 1, 1);
    IGrUnits(0, 0, 1, 1);
    IGrColourN(kit::rgb(255, 0, 0));
    IGrMarkerSize(0.05f);
    IGrMarker(0.5f, 0.5f, 5);
    // Drawing went to the bitmap until here; the plot pane has to be current before the finished
    // picture is copied to it.
    WindowSelect(Plot_Pane);
    WBitmapPut(Probe.bitmap);
}

void Run_Dialog_1() {
    WDialogLoad(Probe_Dialog);
    WGridRows(Grid_Field, 3);
    for (int row = 1; row <= 3; ++row) {
        WGridPutCellReal(Grid_Field, 1, row, 0.5f * row);
        WGridPutCellCheckBox(Grid_Field, 2, row, 0);
    }
    WDialogShow(-1, -1, 0, SemiModeless);
    for (;;) {
        int itype = 0;
        Win_Message m;
        WMessage(itype, m);
        if (itype == CloseRequest || (itype == PushButton && m.value1 == Cancel_Button))
            break;
        if (itype != PushButton || m.value1 != Ok_Button)
            continue;
        // Reading the error state here drops whatever an earlier call left, so the test after the
        // two cell reads sees their errors alone.
        WInfoError(1);
        float value = 0;
        int check = 0;
        WGridGetCellReal(Grid_Field, 1, 1, value);
        WGridGetCellCheckBox(Grid_Field, 2, 1, check);
        if (WInfoError(1) != 0) {
            WMessageBox(OKOnly, ExclamationIcon, 1, "Some cells are undefined", "Error Message");
            // The dialog stays open with its contents, so the user can fill the empty cell and
            // press OK again.
            continue;
        }
        Probe.value = value;
        Probe.check = check;
        Probe.read = true;
        break;
    }
    WDialogUnload();
    if (Probe.read) {
        Write_Pane_Line(" Row 1:" +
                        lkrn_runtime::write_fmt("(f10.5,i3)", {Probe.value, Probe.check}));
        Draw_Marker();
    }
}

} // namespace

void Register_Probe_Resources() {
    kit::register_menu({Probe_Menu,
                        {{0,
                          "File",
                          "",
                          false,
                          true,
                          {{Cmd_Dialog, "Dialog", "Open dialog 1", false, true, {}},
                           {0, "", "", false, true, {}},
                           {Cmd_Exit, "Exit", "End the probe", false, true, {}}}}}});
    kit::Dialog_Resource d;
    d.number = Probe_Dialog;
    d.caption = "Probe Dialog";
    d.fields = {{Grid_Field, Field_Kind::Grid, ""},
                {Ok_Button, Field_Kind::Push_Button, "OK"},
                {Cancel_Button, Field_Kind::Push_Button, "Cancel"}};
    // The two columns must keep this order: the cell calls above address the real number as column
    // 1 and the check box as column 2.
    d.companion.grids = {
        {Grid_Field,
         10,
         {{Field_Kind::Real, 10, "Value", "(f10.5)"}, {Field_Kind::Check_Box, 4, "Refine", ""}},
         4,
         {"1", "2", "3"}}};
    kit::register_dialog(d);
}

void Open_Probe_Window() {
    Register_Probe_Resources();
    WindowOpen(-1, -1, WInfoScreen(ScreenWidth) / 2, WInfoScreen(ScreenHeight) / 2, Probe_Menu,
               "Kit Probe");
    const int sizes[2] = {1024, 1024};
    WindowSplit(sizes);
    WindowSelect(Text_Pane);
    WEditString(1, "");
    Write_Pane_Line(" Kit probe ready");
    WindowSelect(Plot_Pane);
    IGrSelect(DrawWin, Plot_Pane);
    IGrArea(0, 0, 1, 1);
    IGrUnits(0, 0, 1, 1);
    IGrAreaClear();
}

void Probe_Event_Loop() {
    for (;;) {
        // While dialog 1 is open its own loop takes the messages, so this one resumes after that
        // dialog has been unloaded.
        int itype = 0;
        Win_Message m;
        WMessage(itype, m);
        if (itype == CloseRequest || (itype == MenuSelect && m.value1 == Cmd_Exit))
            break;
        if (itype == MenuSelect && m.value1 == Cmd_Dialog)
            Run_Dialog_1();
    }
    WindowClose();
}

int Probe_Main(int argc, char **argv) {
    return kit::kit_main(argc, argv, [argc, argv] {
        Open_Probe_Window();
        // "--screenshots FOLDER": the window with its marker, then with dialog 1 open.
        if (argc == 3 && std::string(argv[1]) == "--screenshots") {
            const std::string folder = argv[2];
            Probe.value = 1.5f;
            Probe.check = 1;
            Write_Pane_Line(" Row 1:" +
                            lkrn_runtime::write_fmt("(f10.5,i3)", {Probe.value, Probe.check}));
            Draw_Marker();
            int written = kit::save_window_pictures(folder, "kit_probe-main");
            WDialogLoad(Probe_Dialog);
            WGridRows(Grid_Field, 3);
            for (int row = 1; row <= 3; ++row) {
                WGridPutCellReal(Grid_Field, 1, row, 0.5f * row);
                WGridPutCellCheckBox(Grid_Field, 2, row, row == 1 ? 1 : 0);
            }
            WDialogShow(-1, -1, 0, SemiModeless);
            written += kit::save_window_pictures(folder, "kit_probe-dialog");
            WDialogUnload();
            WindowClose();
            // The exit status is 0 when the two calls together wrote at least one picture, and 1
            // when they wrote none.
            return written > 0 ? 0 : 1;
        }
        Probe_Event_Loop();
        return 0;
    });
}

} // namespace lkrn_kit_probe
