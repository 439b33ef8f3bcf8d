// The panel's push buttons: instrument file, numor search, data directory, reading a range
// of numors, stepping through numors and frames, the frame of highest intensity, the
// section axis, the projection, the preferences and the UB-matrix dialog.
#include "plotter/detector/detector_mode.h"

#include <algorithm>
#include <limits>

#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/detector/detector_panel_ids.h"
#include "plotter/detector/view3d_zone.h"
#include "plotter/state/plot_state.h"
#include "plotter/window/preferences_dialog.h"

namespace lkrn_plotter::detector {

namespace w = lkrn_winteracter;
namespace raw = lkrn_raw_data;
using lkrn_gui_messages::Error_Message;
using lkrn_gui_messages::Info_Message;

namespace {

void set_states(std::initializer_list<int> fields, int state) {
    for (int f : fields)
        w::WDialogFieldState(f, state);
}

// The cross-section and 3D windows go whenever another numor or frame is chosen. Cut_Window is set
// to -1 so that the next line drawn with the mouse opens a new window.
void close_extra_windows() {
    auto &v = Detector_View;
    if (v.Cut_Window > 0) {
        w::WindowCloseChild(v.Cut_Window);
        v.Cut_Window = -1;
    }
    Close_View3D_Window();
}

// The numor numbers of the valid part of Numor_List.
std::vector<int> listed_numors() {
    const auto &v = Detector_View;
    std::vector<int> n;
    // N_Numors can differ from the length of the list, for instance after a read that stopped
    // early, so the smaller of the two bounds the loop.
    const int count = std::min(v.N_Numors, static_cast<int>(v.Numor_List.size()));
    for (int i = 0; i < count; ++i)
        n.push_back(v.Numor_List[static_cast<std::size_t>(i)].numor);
    return n;
}

// The listed numor nearest to target in a direction (+1 upwards, -1 downwards, target
// itself included); 0 when none lies that way.
int nearest_listed(int target, int direction) {
    // The list need not be sorted, as every entry is compared. With 100, 103 and 107 listed,
    // target 104 gives 107 upwards and 103 downwards. Zero doubles as the mark for nothing found,
    // so a numor 0 could not be returned as a hit.
    int best = 0;
    for (int n : listed_numors())
        if ((direction > 0 && n >= target && (best == 0 || n < best)) ||
            (direction < 0 && n <= target && (best == 0 || n > best)))
            best = n;
    return best;
}

// Enables the numor buttons by the shown numor's place among the listed ones.
void numor_button_states() {
    const auto &v = Detector_View;
    const std::vector<int> n = listed_numors();
    // The emptiness test comes first because min_element and max_element return end() for an empty
    // list, which must not be dereferenced. An empty list disables all four buttons.
    const bool first = n.empty() || v.Cur_Numor <= *std::min_element(n.begin(), n.end());
    const bool last = n.empty() || v.Cur_Numor >= *std::max_element(n.begin(), n.end());
    set_states({ID_First_Numor, ID_Previous_Numor}, first ? w::Disabled : w::Enabled);
    set_states({ID_Next_Numor, ID_Last_Numor}, last ? w::Disabled : w::Enabled);
}

// Find_Highest_Count moves Cur_Frame to the frame with the highest count, so it must run before
// the frame information is shown and the view redrawn. A newly chosen numor therefore opens at its
// strongest frame, not at frame 1.
void numor_tail() {
    auto &v = Detector_View;
    w::WDialogPutInteger(ID_Numor, v.Cur_Numor);
    Find_Highest_Count();
    Show_Frame_Info();
    Show_Numor_Info();
    close_extra_windows();
    Redraw_Detector_View();
}

void show_numor(int numor) {
    auto &v = Detector_View;
    // Zero is the answer of nearest_listed when no numor lies that way; the present numor then
    // stays shown.
    if (numor == 0)
        return;
    v.Cur_Numor = numor;
    Find_Numor_Index(v.Cur_Numor, v.Cur_Numor_Index);
    numor_button_states();
    numor_tail();
}

// The common end of the frame buttons; the caller has already set Cur_Frame.
void frame_tail() {
    Show_Frame_Info();
    close_extra_windows();
    Redraw_Detector_View();
}

// In the reciprocal view a frame is one section across the viewing axis, so the number of grid
// points along that axis takes the place of the frame count. H is the fallback when neither L nor
// K is set.
int section_count() {
    const auto &v = Detector_View;
    return v.View_Along_L ? v.NL : v.View_Along_K ? v.NK : v.NH;
}

void read_view_radio() {
    auto &v = Detector_View;
    int field = 0;
    w::WDialogGetRadioButton(ID_H_View, field);
    // The kit names the button that is on by its field number: 1 H, 2 K, 3 L.
    const int which = field - ID_H_View + 1;
    // Exactly one of the three flags is set afterwards. A field of ID_H_View + 2 gives 3 and so L;
    // a value outside 1 to 3 leaves the earlier choice standing.
    if (which >= 1 && which <= 3) {
        v.View_Along_H = which == 1;
        v.View_Along_K = which == 2;
        v.View_Along_L = which == 3;
    }
}

void instrument_file() {
    std::string name;
    w::WSelectFile("all files|*.*|", w::LoadDialog, name, "Open instrument file");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    raw::Read_Current_Instrm(name);
    if (!raw::ERR_Numor) {
        w::WDialogPutString(ID_Instrument_File, lkrn_text::trim(name));
    } else {
        Error_Message(raw::ERR_Numor_Mess);
        // The error flag is shared by all the numor readers, so it is cleared once reported;
        // otherwise a later test would see this failure again. The panel keeps the former file
        // name.
        raw::ERR_Numor = false;
        raw::ERR_Numor_Mess.clear();
    }
}

void numor_search() {
    const auto &v = Detector_View;
    int numor = 0, year_entry = 1, cycle_entry = 8;
    std::string year_text;
    w::WDialogGetInteger(ID_Search_Numor, numor);
    w::WDialogGetMenu(ID_Year, year_entry, year_text);
    w::WDialogGetMenu(ID_Cycle, cycle_entry);
    // -1 stands for not chosen. The first year entry is the dashes, and a cycle entry outside 1 to
    // 7 leaves the cycle unset.
    int year = -1, cycle = -1;
    if (year_entry != 1) {
        // The last two digits of the year ("1987" gives 87, "2000" gives 0).
        const std::string t(lkrn_text::trim(year_text));
        year = 0;
        if (t.size() >= 2 && lkrn_runtime::read_fmt(t.substr(t.size() - 2), "(i2)", {year}) != 0)
            year = 0;
    }
    if (cycle_entry >= 1 && cycle_entry <= 7)
        cycle = cycle_entry;
    // The search takes year and cycle together or neither. Year 1987 with cycle 3 searches with 87
    // and 3; the dashes with entry 8 search without them; a year with no cycle only brings the
    // message.
    const bool with = year > 0 && cycle > 0, without = year < 0 && cycle < 0;
    if (!with && !without) {
        Info_Message("Please, Select a Year and the Reactor cycle on the respective list!!");
        return;
    }
    raw::Set_Default_Data_Dirs();
    std::string path;
    w::WCursorShape(w::CurWait);
    if (with)
        raw::Locate_Numor_File(numor, v.Instr_Name, path, year, cycle);
    else
        raw::Locate_Numor_File(numor, v.Instr_Name, path);
    w::WCursorShape(w::CurArrow);
    if (lkrn_text::trim(path).empty()) {
        Error_Message("Given Numor not found! Please check it!");
        // Puts the search fields back to their neutral choices, the entries that mean no year and
        // no cycle.
        w::WDialogPutInteger(ID_Search_Numor, 1);
        w::WDialogPutOption(ID_Year, 1);
        w::WDialogPutOption(ID_Cycle, 8);
        return;
    }
    // The folder is what stands before the last separator of either kind, without the separator
    // itself. A path with no separator gives an empty folder.
    const std::size_t k = path.find_last_of("/\\");
    raw::Set_Instrm_Directory(path.substr(0, k == std::string::npos ? 0 : k));
    w::WDialogPutString(ID_Data_Dir, lkrn_text::trim(raw::Instrm_Dir));
    w::WCursorShape(w::CurWait);
    Scan_Data_Directory(true);
    w::WCursorShape(w::CurArrow);
    // Written after the scan, so the range holds just the numor found, whatever the scan has done
    // to these fields. The user still has to press the read button to load it.
    w::WDialogPutInteger(ID_Read_From, numor);
    w::WDialogPutInteger(ID_Read_To, numor);
}

void data_directory() {
    std::string dir;
    w::WDialogGetString(ID_Data_Dir, dir);
    // The text in the panel becomes the current directory before the dialog opens. Only a
    // confirmed choice goes through Set_Instrm_Directory and starts a scan.
    raw::Instrm_Dir = dir;
    w::WSelectDir(0, dir, "Select Data Directory");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    raw::Set_Instrm_Directory(lkrn_text::trim(dir));
    w::WDialogPutString(ID_Data_Dir, lkrn_text::trim(raw::Instrm_Dir));
    Scan_Data_Directory(false);
}

// Nothing is shown unless the whole range was read without error. Read_Numor_Range has then set
// Cur_Numor to the first numor read, or to 0 if no file matched; Find_Numor_Index turns that 0
// into index 0, and the work stops before the toolbar and the drawing.
void read_button() {
    auto &v = Detector_View;
    w::WCursorShape(w::CurWait);
    Read_Numor_Range();
    w::WCursorShape(w::CurArrow);
    if (raw::ERR_Numor || !Plot_State.DetectorModeUsed)
        return;
    w::WDialogColour(ID_Read_Mark, 0, 65280);
    // Enables the whole group first; numor_button_states and the lines after it then switch off
    // single buttons, so this order has to be kept.
    Enable_Numor_Controls(true);
    Find_Numor_Index(v.Cur_Numor, v.Cur_Numor_Index);
    if (v.Cur_Numor_Index == 0)
        return;
    w::WindowSelect(v.Mode_Window);
    // The toolbar is attached to the window selected at the time, hence the selection of the mode
    // window just before.
    w::WMenuToolbar(Mode_Toolbar);
    w::WindowSelect(v.Draw_Pane);
    Find_Highest_Count();
    // The field calls act on the dialog selected at the time, so the panel is selected again
    // before its fields are written.
    w::WDialogSelect(Panel_Dialog);
    w::WDialogPutInteger(ID_Numor, v.Cur_Numor);
    numor_button_states();
    w::WDialogPutInteger(ID_Frame, v.Cur_Frame);
    set_states({ID_First_Frame, ID_Previous_Frame}, w::Disabled);
    set_states({ID_View_List, ID_Projection, ID_Read_UB}, w::Enabled);
    // Only the first entry names its type: the list's element type is deduced from it, and the
    // braced entries after it are converted to that type. The first must stay an explicit pair.
    for (auto [cmd, on] : {std::pair{Cmd_Contour_Plot, 1},
                           {Cmd_Omega_Scan, 0},
                           {Cmd_Cross_Section, 0},
                           {Cmd_3D_Plot, 0},
                           {Cmd_Linear_Scale, 1},
                           {Cmd_Log_Scale, 0},
                           {Cmd_Root_Scale, 0},
                           {Cmd_Rectangle, 1},
                           {Cmd_Line, 0}})
        w::WMenuSetState(cmd, w::ItemChecked, on);
    Show_Numor_Info();
    Redraw_Detector_View();
}

// Both searches leave their result in Cur_Frame, as a section number in the reciprocal view and a
// frame number otherwise, so the same ending serves for both.
void highest_button() {
    if (Detector_View.Recip_View)
        Find_Grid_Maximum();
    else
        Find_Highest_Count();
    frame_tail();
}

void accept_view() {
    auto &v = Detector_View;
    read_view_radio();
    // Has to follow read_view_radio, because section_count goes by the viewing flags just read.
    v.N_Frames = section_count();
    v.Cur_Frame = 1;
    w::WDialogPutInteger(ID_Frame, v.Cur_Frame);
    w::WDialogPutInteger(ID_N_Frames, v.N_Frames);
    if (v.Show_Projection) {
        set_states({ID_First_Frame, ID_Previous_Frame, ID_Next_Frame, ID_Last_Frame, ID_Highest},
                   w::Disabled);
    } else {
        set_states({ID_First_Frame, ID_Next_Frame, ID_Last_Frame, ID_Highest}, w::Enabled);
        // The view restarts at section 1, where there is nothing before it to step back to.
        w::WDialogFieldState(ID_Previous_Frame, w::Disabled);
    }
    Redraw_Detector_View();
}

// Switches between the projection, which counts as a single frame, and stepping through the
// frames. On the way back the number of frames is worked out again: sections along the viewing
// axis in the reciprocal view, otherwise the frames of the current numor, or 0 if there is none.
void projection() {
    auto &v = Detector_View;
    v.Show_Projection = !v.Show_Projection;
    if (v.Recip_View)
        read_view_radio();
    v.Cur_Frame = 1;
    if (v.Show_Projection) {
        v.N_Frames = 1;
        set_states({ID_First_Frame, ID_Previous_Frame, ID_Next_Frame, ID_Last_Frame}, w::Disabled);
    } else {
        const auto *num = v.current_numor();
        v.N_Frames = v.Recip_View ? section_count() : num ? num->frame_count : 0;
        set_states({ID_First_Frame, ID_Next_Frame, ID_Last_Frame, ID_Highest}, w::Enabled);
        w::WDialogFieldState(ID_Previous_Frame, w::Disabled);
    }
    w::WDialogPutInteger(ID_Frame, v.Cur_Frame);
    w::WDialogPutInteger(ID_N_Frames, v.N_Frames);
    Redraw_Detector_View();
}

} // namespace

void Enable_Numor_Controls(bool flag) {
    set_states({ID_First_Numor, ID_Previous_Numor, ID_Next_Numor, ID_Last_Numor, ID_Numor,
                ID_First_Frame, ID_Previous_Frame, ID_Next_Frame, ID_Last_Frame, ID_Highest,
                ID_Frame, ID_Header, ID_Title, ID_Reflection, ID_Angles, ID_N_Frames, ID_Wavelength,
                ID_Scan_Type},
               flag ? w::Enabled : w::Disabled);
}

// More than a search: a hit also sets the allowed range of the frame field, moves to frame 1 and
// takes over the frame count. The index counts from 1, and the first of several equal numors wins.
// Without a hit only the index changes, to 0, so callers must test it before relying on the frame
// values.
void Find_Numor_Index(int numor, int &index) {
    auto &v = Detector_View;
    index = 0;
    const int count = std::min(v.N_Numors, static_cast<int>(v.Numor_List.size()));
    for (int i = 1; i <= count; ++i) {
        const auto &rec = v.Numor_List[static_cast<std::size_t>(i - 1)];
        if (rec.numor != numor)
            continue;
        index = i;
        // Acts on the dialog selected at the time, so the panel must be selected when this is
        // called.
        w::WDialogRangeInteger(ID_Frame, 1, rec.frame_count);
        v.Cur_Frame = 1;
        v.N_Frames = rec.frame_count;
        return;
    }
}

void Find_Highest_Count() {
    auto &v = Detector_View;
    // Set before the early return, so that without a current numor, or with no counts, pixel and
    // frame are still 1.
    v.Max_Pixel = v.Max_Frame = v.Cur_Frame = 1;
    const auto *num = v.current_numor();
    if (!num)
        return;
    double best = -std::numeric_limits<double>::infinity();
    // Each column of counts is one frame. The smaller of the stated frame count and the columns
    // present keeps the loop within the array.
    const int frames = std::min(num->frame_count, static_cast<int>(num->counts.cols()));
    for (int f = 1; f <= frames; ++f) {
        const auto c = num->counts.col(static_cast<std::size_t>(f - 1));
        for (std::size_t p = 0; p < c.size(); ++p)
            if (static_cast<double>(c[p]) > best) {
                best = c[p];
                v.Max_Pixel = static_cast<int>(p) + 1;
                v.Max_Frame = f;
            }
    }
    v.Cur_Frame = v.Max_Frame;
}

void Find_Grid_Maximum() {
    auto &v = Detector_View;
    v.Max_Grid_Index = {1, 1, 1};
    float best = -std::numeric_limits<float>::infinity();
    // The grid is searched only if its size matches the three dimensions. The product is formed in
    // long long, since it could overflow an int. Without a match the indices stay at 1, and so
    // does Cur_Frame.
    if (static_cast<long long>(v.Recip_Grid.size()) == static_cast<long long>(v.NH) * v.NK * v.NL)
        for (int l = 1; l <= v.NL; ++l)
            for (int k = 1; k <= v.NK; ++k)
                for (int h = 1; h <= v.NH; ++h)
                    if (v.grid(h, k, l) > best) {
                        best = v.grid(h, k, l);
                        v.Max_Grid_Index = {h, k, l};
                    }
    // The section to show is the component of the maximum along the viewing axis: a maximum at (4,
    // 7, 2) gives section 2 along L, 7 along K and 4 along H.
    v.Cur_Frame = v.View_Along_L   ? v.Max_Grid_Index[2]
                  : v.View_Along_K ? v.Max_Grid_Index[1]
                                   : v.Max_Grid_Index[0];
}

// Loads the files of the chosen range into Numor_List. N_Numors first holds the size of the range,
// which sizes the list, and at the end the number actually read. DetectorModeUsed is false from
// the start and becomes true only if no file failed, which is what read_button tests.
void Read_Numor_Range() {
    auto &v = Detector_View;
    Plot_State.DetectorModeUsed = false;
    w::WDialogSelect(Panel_Dialog);
    w::WDialogGetInteger(ID_Read_From, v.First_Numor);
    w::WDialogGetInteger(ID_Read_To, v.Last_Numor);
    // Both ends count: 100 to 104 makes 5. A reversed range gives less than 1 and is refused
    // below.
    v.N_Numors = v.Last_Numor - v.First_Numor + 1;
    // Run on every way out from here on, also the refusals. It drops the directory listing, which
    // is why a later read may have to scan the folder again.
    auto finish = [&] {
        v.Dir_File_Names.clear();
        v.Dir_File_Numors.clear();
        v.Dir_Listed = false;
    };
    if (v.N_Numors < 1) {
        Info_Message("No Numors for allocating are present!!!");
        return finish();
    }
    if (v.Pixels_Per_Frame < 1) {
        Info_Message("Pixels by Frame is zero!!!");
        return finish();
    }
    // The list of the previous read was freed: look through the folder again.
    if (!v.Dir_Listed)
        Scan_Data_Directory(true);
    // The single-crystal list always, so that the reader rejects the powder instrument with
    // its own message instead of filling a list that does not exist.
    if (lkrn_text::trim(v.Instr_Name) == Powder_Instrument)
        raw::Allocate_Powder_Numors(v.N_Numors, 0, 0, 0, v.Powder_Numor_List);
    raw::Allocate_SXTAL_Numors(v.N_Numors, 0, 0, 0, v.Numor_List);
    w::WDialogLoad(Progress_Dialog);
    w::WDialogShow(-1, -1, 0, w::Modeless);
    w::WDialogRangeProgressBar(ID_Progress, 1, v.N_Numors);
    // Cleared so that the tests below see only failures of this read.
    raw::ERR_Numor = false;
    int counter = 0;
    for (int i = 0; i < v.N_Dir_Files && i < static_cast<int>(v.Dir_File_Numors.size()); ++i) {
        const int n = v.Dir_File_Numors[static_cast<std::size_t>(i)];
        // Skips files outside the range. The test on counter protects the list: it has one place
        // for each number of the range, and several files with the same numor could otherwise run
        // past its end.
        if (n <= 0 || n < v.First_Numor || n > v.Last_Numor || counter >= v.N_Numors)
            continue;
        // Directory and name are joined with nothing between them, so the separator must already
        // be part of one of them.
        const std::string path =
            std::string(lkrn_text::trim(raw::Instrm_Dir)) +
            std::string(lkrn_text::trim(v.Dir_File_Names[static_cast<std::size_t>(i)]));
        raw::Read_SXTAL_Numor(path, lkrn_text::trim(v.Instr_Name),
                              v.Numor_List[static_cast<std::size_t>(counter)]);
        w::WDialogPutProgressBar(ID_Progress, counter + 1);
        // The first failure ends the reading. Since counter is not raised, the place of the failed
        // file is not counted, while the numors read before it stay in the list.
        if (raw::ERR_Numor) {
            Info_Message(lkrn_text::trim(raw::ERR_Numor_Mess));
            break;
        }
        ++counter;
    }
    if (!raw::ERR_Numor)
        v.UB_Ready = true;
    w::WDialogUnload(Progress_Dialog);
    // The progress dialog was the selected one; the range of the numor field below has to go to
    // the panel.
    w::WDialogSelect(Panel_Dialog);
    // Only the numors read without error count.
    v.N_Numors = counter;
    // The first numor in the order of the directory listing, which need not be the lowest. Zero
    // says that nothing was read.
    v.Cur_Numor = counter > 0 ? v.Numor_List[0].numor : 0;
    w::WDialogRangeInteger(ID_Numor, v.First_Numor, v.Last_Numor);
    if (!raw::ERR_Numor)
        Plot_State.DetectorModeUsed = true;
    finish();
}

void Ihand_Numor_Panel() {
    auto &v = Detector_View;
    w::WDialogSelect(Panel_Dialog);
    switch (Detector_Message.value1) {
    case ID_Instrument_File_Button:
        return instrument_file();
    case ID_Search:
        return numor_search();
    case ID_Data_Dir_Button:
        return data_directory();
    case ID_Read:
        return read_button();
    case ID_First_Numor:
        // The ends of the range need not have been loaded, so the search runs inwards from them.
        // With a range of 100 to 110 and 102 the lowest numor loaded, this button shows 102.
        return show_numor(nearest_listed(v.First_Numor, +1));
    case ID_Last_Numor:
        return show_numor(nearest_listed(v.Last_Numor, -1));
    case ID_Next_Numor:
        // Starting one further on keeps the shown numor out of the search, which includes its
        // target.
        return show_numor(nearest_listed(v.Cur_Numor + 1, +1));
    case ID_Previous_Numor: {
        int n = nearest_listed(v.Cur_Numor - 1, -1);
        // A gap of more than 11 is treated like a numor that is not loaded. From 120, a nearest
        // lower numor of 109 is shown, but 108 brings the message and the view goes to the lowest
        // numor listed within the range.
        if (n == 0 || v.Cur_Numor - n > 11) {
            Error_Message("Searched Numor is not loaded in the list, change the range and "
                          "re-start reading!");
            n = nearest_listed(v.First_Numor, +1);
        }
        return show_numor(n);
    }
    case ID_First_Frame:
        v.Cur_Frame = 1;
        return frame_tail();
    case ID_Previous_Frame:
        // Held at 1 here, and at N_Frames in the next button, so stepping at either end only
        // redraws the same frame.
        v.Cur_Frame = std::max(v.Cur_Frame - 1, 1);
        return frame_tail();
    case ID_Next_Frame:
        v.Cur_Frame = std::min(v.Cur_Frame + 1, v.N_Frames);
        return frame_tail();
    case ID_Last_Frame:
        v.Cur_Frame = v.N_Frames;
        return frame_tail();
    case ID_Highest:
        return highest_button();
    case ID_Preferences:
        Plot_State.PlotMode = lkrn_text::fit("graph_2dcontour", 20);
        Preferences_Dialog(v.Mode_Window);
        // The dialog switches field changes off as it closes; the panel lives on them.
        w::WMessageEnable(w::FieldChanged, 1);
        if (v.Image_Shown)
            Redraw_Detector_View();
        return;
    case ID_Accept_View:
        return accept_view();
    case ID_Projection:
        return projection();
    case ID_Read_UB:
        return Read_UB_Matrix_Dialog();
    default:
        return;
    }
}

} // namespace lkrn_plotter::detector
