/*
 * Sends the current plot to a printer or a graphics file by drawing it again through the kit's
 * hard-copy output. Both Print_Plot and Export_Plot_Graphics first select a driver and then hand a
 * file name to draw_hard_copy, which opens the output, redraws and closes it.
 * Register_Print_Resources has to run before an export, which loads the dialog it registers.
 */
#include "plotter/drawing/plot_print.h"

#include <string>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/state/plot_config.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
using lkrn_gui_messages::Error_Message;
using lkrn_text::trim;

namespace {

// These numbers tie the registered dialog to the calls that load and read it, so both must use the
// same ones.
constexpr int Format_Dialog = 122;
constexpr int Ok_Button = 1, Cancel_Button = 2;
constexpr int Radio_PS = 1020, Radio_SVG = 1021, Radio_Bitmap = 1022, Radio_DXF = 1023,
              Radio_CGM = 1024, Radio_Metafile = 1285;

// Everything between the start and the end goes to the hard copy, the caption last; the
// window keeps its picture.
bool draw_hard_copy(const std::string &file) {
    // Uses the driver selected last, so the caller must select one first. If the output can't be
    // opened, nothing is drawn and the flag below stays untouched.
    if (!w::IGrHardCopy("S", file))
        return false;
    Hard_Copy_Drawing = true;
    Plot_Draw();
    Draw_Plot_Caption();
    Hard_Copy_Drawing = false;
    // Closing can fail too, so its result decides whether the whole copy counts as written.
    return w::IGrHardCopy("E");
}

} // namespace

void Register_Print_Resources() {
    kit::Dialog_Resource d;
    d.number = Format_Dialog;
    d.caption = "Select Graphic Format File";
    d.fields = {{Radio_PS, kit::Field_Kind::Radio, "PostScript (PS)"},
                {Radio_SVG, kit::Field_Kind::Radio, "Scalable Vector Graphics (SVG)"},
                {Radio_Bitmap, kit::Field_Kind::Radio, "BMP, PCX or PNG"},
                {Radio_DXF, kit::Field_Kind::Radio, "Autocad (DXF)"},
                {Radio_CGM, kit::Field_Kind::Radio, "Computer Graphics Metafile (CGM)"},
                {Radio_Metafile, kit::Field_Kind::Radio, "Windows Metafile (XMF, EMF)"},
                {Ok_Button, kit::Field_Kind::Push_Button, "OK"},
                {Cancel_Button, kit::Field_Kind::Push_Button, "Cancel"}};
    kit::register_dialog(d);
}

void Print_Plot() {
    const std::string os(trim(Plot_Config.OsTag));
    if (os != "LINU" && os != "MACO" && os != "WIND") {
        Error_Message("Error detecting the Operating System");
        return;
    }
    // Every system prints through its print dialog: a printer, or a PDF file it offers.
    w::IGrHardCopySelect(w::HcPrinter);
    // The printer gets an empty file name. A failure is reported only when the common dialog was
    // left with its OK button, so cancelling the print stays silent.
    if (!draw_hard_copy({}) && w::WInfoDialog(w::ExitButtonCommon) == 1)
        Error_Message("Unable to write the plot into the printer");
}

void Export_Plot_Graphics() {
    w::WDialogLoad(Format_Dialog);
    if (trim(Plot_Config.OsTag) != "WIND")
        w::WDialogFieldState(Radio_Metafile, 0);
    w::WDialogShow(-1, -1, 0, w::Modal);
    // The choice counts whichever button closed the dialog.
    int choice = 0;
    // The group is read through its first button, and the choice is compared with the radio field
    // numbers.
    w::WDialogGetRadioButton(Radio_PS, choice);
    int driver = 0;
    switch (choice) {
    case Radio_PS:
        driver = w::HcPostScript;
        break;
    case Radio_SVG:
        driver = w::HcSVG;
        break;
    case Radio_Bitmap:
        driver = w::HcBitmap;
        break;
    case Radio_DXF:
        driver = w::HcDXF;
        break;
    case Radio_CGM:
        driver = w::HcCGM;
        break;
    default:
        // No selection, or the metafile, which only the Windows kit writes.
        w::WDialogUnload();
        return;
    }
    w::IGrHardCopySelect(driver);
    // The dialog is no longer needed once the choice has been read, and it is unloaded before the
    // file dialog opens.
    w::WDialogUnload();
    std::string file = "filename";
    w::WSelectFile("Saving Graphics", w::SaveDialog, file, "Exporting Graphics");
    // Leaving the file dialog any other way than with OK ends the export without a message or a
    // file.
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    // A name of blanks alone is refused before any output is opened.
    if (trim(file).empty()) {
        Error_Message("Incorrect Filename ");
        return;
    }
    if (!draw_hard_copy(std::string(trim(file))))
        Error_Message("Unable to write the graphics file " + std::string(trim(file)));
}

} // namespace lkrn_plotter
