// Field changes of the mode's panel: the instrument list, the numor range, the view list
// and the instrument-settings check box; the frame arrays of the detector size, and the
// scan of the data directory for numor files.
#include "plotter/detector/detector_mode.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <filesystem>
#include <system_error>

#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/fixed_text.h"
#include "plotter/detector/detector_panel_ids.h"

namespace lkrn_plotter::detector {

namespace w = lkrn_winteracter;
namespace raw = lkrn_raw_data;
namespace fs = std::filesystem;

namespace {

// WDialogFieldState acts on the dialog selected at the moment, so the caller must have selected
// the panel first; Panel_Field_Changed does so before its first call.
void set_states(std::initializer_list<int> fields, int state) {
    for (int f : fields)
        w::WDialogFieldState(f, state);
}

// A file name read as a numor number: digits only, in range; -1 otherwise.
int name_numor(std::string_view name) {
    // Blanks around the name would make the whole-text test below fail, so they go first.
    const std::string_view t = lkrn_text::trim(name);
    int n = 0;
    // from_chars stops at the first character that is no digit, and the end test then refuses the
    // name: "012345" gives 12345, "012345.txt" gives -1. A number too large for an int sets ec and
    // gives -1 as well.
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        return -1;
    return n;
}

// The redraw of a view change is the mode's redraw of everything open.
void redraw_after_view_change() {
    Redraw_Detector_View();
}

} // namespace

// Sets up frame size, axes and image for Nx_Pixels by Ny_Pixels. The caller sets these two
// beforehand; with Load_Instr_Settings on they are replaced by those of the current instrument
// record, along with the name.
void Allocate_Frame_Arrays() {
    auto &v = Detector_View;
    if (v.Load_Instr_Settings) {
        v.Nx_Pixels = raw::Current_Instrm.horiz_pxel;
        v.Ny_Pixels = raw::Current_Instrm.vert_pxel;
        v.Instr_Name = std::string(lkrn_text::trim(raw::Current_Instrm.name.substr(
            0, std::min<std::size_t>(12, raw::Current_Instrm.name.size()))));
        v.Instr_Known = true;
    }
    // For example 640 x 256 gives 163840 pixels.
    v.Pixels_Per_Frame = v.Nx_Pixels * v.Ny_Pixels;
    v.Pixel_Range = {1.0f, static_cast<float>(v.Nx_Pixels), 1.0f, static_cast<float>(v.Ny_Pixels)};
    // A size of zero, as for list entries 1, 7 and 8, leaves the axes and the image as they were.
    if (v.Pixels_Per_Frame > 0) {
        v.X_Pixels.resize(static_cast<std::size_t>(v.Nx_Pixels));
        v.Y_Pixels.resize(static_cast<std::size_t>(v.Ny_Pixels));
        // The axes hold pixel numbers counted from 1, so element 0 is 1.0 and the last element
        // equals the upper limit in Pixel_Range.
        for (int i = 1; i <= v.Nx_Pixels; ++i)
            v.X_Pixels[static_cast<std::size_t>(i - 1)] = static_cast<float>(i);
        for (int j = 1; j <= v.Ny_Pixels; ++j)
            v.Y_Pixels[static_cast<std::size_t>(j - 1)] = static_cast<float>(j);
        // The image is filled with zeros on each such call, so counts of an earlier frame do not
        // survive a change of detector.
        v.Detector_Image.assign(static_cast<std::size_t>(v.Nx_Pixels),
                                static_cast<std::size_t>(v.Ny_Pixels), 0.0f);
    }
}

// Lists the data directory, reads each name as a numor and offers the smallest and largest in the
// panel. With keep_range the two read fields keep their values; only their permitted range is
// renewed. The panel must be the selected dialog.
void Scan_Data_Directory(bool keep_range) {
    auto &v = Detector_View;
    const std::string dir(lkrn_text::trim(raw::Instrm_Dir));
    if (dir.empty())
        return;
    // The error code takes the place of an exception here: a directory that cannot be opened gives
    // an empty listing, which ends in the branch for no files.
    std::error_code ec;
    fs::current_path(dir, ec);
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir, ec))
        names.push_back(e.path().filename().string());
    // The listing in name order, as a directory dialog shows it.
    std::sort(names.begin(), names.end());
    v.N_Dir_Files = static_cast<int>(names.size());
    // The name and numor lists are not cleared on this path, so N_Dir_Files, now 0, is what tells
    // that the directory gave nothing.
    if (v.N_Dir_Files < 1) {
        w::WDialogPutInteger(ID_Numor_Initial, 0);
        w::WDialogPutInteger(ID_Numor_Final, 0);
        return;
    }
    v.Dir_File_Names.clear();
    v.Dir_File_Numors.clear();
    // INT_MAX stands for no numor found yet. Names that are no number count as -1 and change
    // neither limit: "000118", "000120" and "readme" give 118 and 120.
    int smallest = INT_MAX, largest = 0;
    for (const std::string &n : names) {
        // Both lists get one entry for each file, so the same index gives a name and its numor.
        v.Dir_File_Names.push_back(lkrn_text::fit(n, 60));
        const int numor = name_numor(v.Dir_File_Names.back());
        v.Dir_File_Numors.push_back(numor);
        if (numor > 0)
            smallest = std::min(smallest, numor);
        largest = std::max(largest, numor);
    }
    v.Dir_Listed = true;
    const bool any = smallest != INT_MAX;
    w::WDialogPutInteger(ID_Numor_Initial, any ? smallest : 0);
    w::WDialogPutInteger(ID_Numor_Final, any ? largest : 0);
    if (!any)
        return;
    // Reading is offered only once at least one positive numor has been found.
    set_states({ID_Read_From, ID_Read_To, ID_Read}, w::Enabled);
    w::WDialogRangeInteger(ID_Read_From, smallest, largest);
    w::WDialogRangeInteger(ID_Read_To, smallest, largest);
    if (keep_range)
        return;
    w::WDialogPutInteger(ID_Read_From, smallest);
    // Entry N/2 of the listing; a single entry has no entry 0, so it offers itself.
    const int half = std::max(1, v.N_Dir_Files / 2);
    // With 10 files half is 5, and the numor of element 4, the fifth name, is offered.
    w::WDialogPutInteger(ID_Read_To, v.Dir_File_Numors[static_cast<std::size_t>(half - 1)]);
}

void Panel_Field_Changed() {
    auto &v = Detector_View;
    const auto &m = Detector_Message;
    // Winteracter reports a move between fields with two different numbers; equal numbers mean
    // that the content of the field itself changed, and only that is handled here.
    if (m.value1 != m.value2)
        return;
    // The field calls below, and those in Scan_Data_Directory, work on the selected dialog.
    w::WDialogSelect(Panel_Dialog);
    switch (m.value1) {
    case ID_Instrument: {
        int entry = 1;
        w::WDialogGetMenu(ID_Instrument, entry);
        // The menu is filled from Instrument_List in the same order, so option n is element n - 1;
        // the clamp keeps the index within 0 to 7.
        const Instrument_Entry &e =
            Instrument_List[static_cast<std::size_t>(std::clamp(entry, 1, 8) - 1)];
        v.Instr_Name = e.name;
        // The size has to be in place before Allocate_Frame_Arrays computes from it. Entries 3 and
        // 4 share the name "Q2" and differ only in this size.
        v.Nx_Pixels = e.columns;
        v.Ny_Pixels = e.rows;
        v.Instr_Known = e.known;
        Allocate_Frame_Arrays();
        // Entries 1, 7 and 8 end here, unless loaded instrument settings have just set the flag in
        // Allocate_Frame_Arrays.
        if (!v.Instr_Known)
            return;
        set_states({ID_Search_Numor, ID_Year, ID_Cycle, ID_Search, ID_Data_Dir, ID_Data_Dir_Button},
                   w::Enabled);
        raw::Set_Instrm_Directory(std::nullopt, v.Instr_Name);
        if (raw::ERR_Numor) {
            lkrn_gui_messages::Error_Message(std::string(lkrn_text::trim(raw::ERR_Numor_Mess)) +
                                             " An instrument file should be given!");
            // Cleared once shown, so that a later test of the flag does not report this failure
            // again.
            raw::ERR_Numor = false;
        }
        w::WDialogPutString(ID_Data_Dir, lkrn_text::trim(raw::Instrm_Dir));
        Scan_Data_Directory(false);
        return;
    }
    case ID_Read_From:
    case ID_Read_To:
        w::WDialogColour(ID_Read_Mark, 0, 255);
        w::WDialogFieldState(ID_Read, w::Enabled);
        // The directory is listed anew, but the number the user has just entered must not be
        // overwritten, hence keep_range.
        Scan_Data_Directory(true);
        Enable_Numor_Controls(false);
        return;
    case ID_View_List: {
        int entry = 1;
        w::WDialogGetMenu(ID_View_List, entry);
        if (entry == 1) {
            v.Recip_View = false;
            v.Show_Projection = false;
            // Frame size, axes and image are set for the detector again before anything is drawn.
            Allocate_Frame_Arrays();
            set_states({ID_First_Numor, ID_Previous_Numor, ID_Next_Numor, ID_Last_Numor, ID_Highest,
                        ID_First_Frame, ID_Next_Frame, ID_Last_Frame},
                       w::Enabled);
            set_states({ID_H_View, ID_K_View, ID_L_View, ID_Accept_View}, w::Disabled);
            w::WDialogFieldState(ID_Projection, w::Enabled);
            redraw_after_view_change();
        } else if (entry == 2) {
            // A numor without a step along some axis gives no grid: the view stays as it
            // was, and so does the list.
            if (v.UB_Ready && !Set_Reciprocal_Grid()) {
                w::WDialogPutOption(ID_View_List, v.Recip_View ? 2 : 1);
                return;
            }
            // Without a UB matrix the view still switches, but there is no grid yet, so the frame
            // count stays.
            v.Recip_View = true;
            v.Show_Projection = false;
            if (v.UB_Ready) {
                // In this view the frame number counts sections of the grid, so it starts again at
                // 1.
                v.Cur_Frame = 1;
                // The number of sections is the grid size along the viewing axis; L goes before K,
                // and H is the default. With NH 40, NK 30 and NL 20, a view along K has 30
                // sections.
                v.N_Frames = v.View_Along_L ? v.NL : v.View_Along_K ? v.NK : v.NH;
                w::WDialogPutInteger(ID_N_Frames, v.N_Frames);
            }
            set_states({ID_H_View, ID_K_View, ID_L_View, ID_Accept_View, ID_Projection},
                       w::Enabled);
            // Stepping through numors is off in the reciprocal view; choosing entry 1 turns it on
            // again.
            set_states({ID_First_Numor, ID_Previous_Numor, ID_Next_Numor, ID_Last_Numor},
                       w::Disabled);
            set_states({ID_Data_Dir, ID_Data_Dir_Button}, w::Enabled);
            w::WDialogPutInteger(ID_Frame, v.Cur_Frame);
            redraw_after_view_change();
        } else {
            v.Recip_View = false;
        }
        return;
    }
    case ID_Load_Settings: {
        int state = 0;
        w::WDialogGetCheckBox(ID_Load_Settings, state);
        // Only the flag changes here. The settings themselves are taken up at the next call of
        // Allocate_Frame_Arrays.
        v.Load_Instr_Settings = state != 0;
        set_states({ID_Instrument_File, ID_Instrument_File_Button},
                   v.Load_Instr_Settings ? w::Enabled : w::Disabled);
        return;
    }
    default:
        return;
    }
}

} // namespace lkrn_plotter::detector
