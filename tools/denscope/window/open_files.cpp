/*
 * Turns a file name from the command line or the load dialog into the file names, source kind and
 * working folder held in the shared Denscope_State, then brings the map into memory.
 * Split_Input_Name sorts the name by extension, and Open_Input_File goes on from there to read a
 * Fourier input or load a map. Load_Binary_Map settles which binary file belongs to the source
 * kind and reads it part by part. Failures travel through st.Error, which must be tested before
 * the next step, because Split_Input_Name and Load_Binary_Map both reset it.
 */
#include <string>

#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"
#include "tools/denscope/denscope.h"
#include "tools/denscope/denscope_map.h"
#include "tools/denscope/denscope_messages.h"
#include "tools/denscope/map_view.h"
#include "tools/denscope/window/denscope_window.h"

namespace lkrn_denscope {

namespace rt = lkrn_runtime;
namespace tx = lkrn_text;
namespace w = lkrn_winteracter;

namespace {

std::string current_folder() {
    std::string folder;
    w::IOsDirName(folder);
    return folder;
}

// The name up to its first "." followed by "bin".
std::string first_dot_map_name(const std::string &name) {
    const std::size_t dot = name.find('.');
    return dot == std::string::npos ? name + ".bin" : name.substr(0, dot + 1) + "bin";
}

} // namespace

bool Split_Input_Name() {
    Denscope_State &st = state();
    st.Error = false;
    std::string name = tx::trimmed(st.Code);
    // With '/' as separator, maps/run.bin gives Working_Directory maps, Input_File run.bin and
    // Code run. A name without a separator leaves Working_Directory as it was.
    const std::size_t sep = name.rfind(st.Separator);
    if (sep != std::string::npos) {
        st.Working_Directory = name.substr(0, sep);
        name = name.substr(sep + 1);
    }
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos) {
        st.Input_File = name;
        st.Code = name.substr(0, dot);
    } else {
        st.Input_File = name + ".inp";
        st.Code = name;
    }
    const std::string wd = tx::trimmed(st.Working_Directory);
    const std::string full = wd.empty() ? st.Input_File : wd + st.Separator + st.Input_File;
    if (!rt::file_exists(full)) {
        Error_Message("Input Control File Not Found");
        st.Input_File.clear();
        st.Code.clear();
        st.Working_Directory = current_folder();
        st.Error = true;
        return false;
    }
    // The file's names are relative to its folder, which the kit's dialog does not enter.
    if (!wd.empty())
        w::IOsDirChange(wd);
    st.Working_Directory = current_folder();
    // A dot is certain here, since a bare name was given .inp above. The three characters after
    // the first dot, in lower case, choose the kind.
    const std::size_t d = st.Input_File.find('.');
    const std::string ext = tx::lower(st.Input_File.substr(d + 1, 3));
    if (ext == "inp") {
        st.Source_Kind = 0;
    } else if (ext == "bin") {
        st.Source_Kind = 1;
        // The name moves to the field of its kind, so Input_File stays filled for Fourier inputs
        // alone.
        st.Binary_File = st.Input_File;
        st.Input_File.clear();
    } else if (ext == "asc" || ext == "map") {
        st.Source_Kind = ext == "asc" ? 2 : 3;
        st.Ascii_File = st.Input_File;
        st.Input_File.clear();
    } else {
        Error_Message("Input file type is unknown");
        st.Input_File.clear();
        st.Error = true;
        return false;
    }
    return true;
}

void Open_Command_Line_File() {
    Split_Input_Name();
}

void Open_Input_File() {
    Denscope_State &st = state();
    st.Cancel = false;
    std::string name = tx::trimmed(st.Working_Directory) + st.Separator;
    // name goes in as the starting folder and comes back as the chosen path.
    w::WSelectFile("Fourier Input File|*.inp;*.bin;*.asc;*.map|", w::LoadDialog, name,
                   "Load Input File");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1) {
        st.Working_Directory.clear();
        st.Cancel = true;
        Draw_Main_Banner();
        return;
    }
    Init_Denscope_Globals(true);
    // The map view is reset by the loader.
    st.Code = tx::trimmed(name);
    Split_Input_Name();
    Draw_Main_Banner();
    if (st.Error)
        return;
    std::string shown;
    switch (st.Source_Kind) {
    case 0:
        // The bare name resolves because Split_Input_Name has already entered the file's folder.
        if (!rt::file_exists(st.Input_File)) {
            Error_Message("Error opening the input file");
            st.Error = true;
            return;
        }
        Read_Fourier_Input_File(st.Input_File);
        // A Fourier input brings no map with it yet, so it can be run but not plotted.
        w::WMenuSetState(Cmd_Fourier_Program, w::ItemEnabled, 1);
        w::WMenuSetState(Cmd_Plot, w::ItemEnabled, 0);
        shown = st.Input_File;
        break;
    case 1:
        Load_Binary_Map(false);
        shown = st.Binary_File;
        break;
    default:
        // A filled name tells Load_Binary_Map that a .map has been converted, so it is not read
        // twice; for an .asc, Load_Binary_Map puts the result of Run_Map_Name in its place.
        st.Binary_File = first_dot_map_name(tx::trimmed(st.Ascii_File));
        if (st.Source_Kind == 3)
            Read_Ascii_Map();
        // Load_Binary_Map clears st.Error on entry, so a failed conversion has to be caught before
        // the call.
        if (!st.Error)
            Load_Binary_Map(false);
        shown = st.Ascii_File;
        break;
    }
    if (st.Error)
        return;
    if (st.Source_Kind > 0)
        w::WMenuSetState(Cmd_Fourier_Program, w::ItemEnabled, 0);
    w::WindowOutStatusBar(2, "File: " + shown);
    w::WMenuSetState(Cmd_Edit, w::ItemEnabled, 1);
    w::WMenuSetState(Cmd_Calculations, w::ItemEnabled, 1);
}

void Load_Binary_Map(bool run_first) {
    Denscope_State &st = state();
    st.Error = false;
    // Each case leaves Binary_File naming the map to open; kind 1 already has it from
    // Split_Input_Name.
    switch (st.Source_Kind) {
    case 0:
        if (run_first) {
            // A run that did not end with a new map leaves the previous one.
            Run_Fourier_Program();
            if (st.Error || !st.Run_Success)
                return;
        }
        st.Binary_File = Job_Map_Name(tx::trimmed(st.Input_File));
        break;
    case 2:
        st.Binary_File = Run_Map_Name(tx::trimmed(st.Ascii_File));
        break;
    case 3:
        // A .map named on the command line has not been converted yet.
        if (tx::trim(st.Binary_File).empty()) {
            st.Binary_File = Run_Map_Name(tx::trimmed(st.Ascii_File));
            Read_Ascii_Map();
            if (st.Error)
                return;
        }
        break;
    default:
        break;
    }
    if (rt::open_unit(Map_Unit, tx::trimmed(st.Binary_File),
                      {rt::Status::Old, rt::Action::Read, rt::Position::Rewind,
                       rt::Form::UnformattedStream}) != 0) {
        Error_Message("Error opening the binary file");
        st.Error = true;
        rt::close_unit(Map_Unit);
        return;
    }
    // The parts come from one stream in this order: the header is known before the arrays are
    // allocated, and the arrays exist before the density is read into them. The first failure
    // stops the rest.
    Reset_Map_View();
    Read_Binary_Map_Header();
    if (!st.Error)
        Allocate_Map_Arrays();
    if (!st.Error)
        Read_Binary_Map_Density();
    if (!st.Error)
        Read_Binary_Map_Peaks();
    if (st.Error) {
        // A map that stops part way holds the new file's grid over the old arrays: drawn, it
        // was read past their end.
        w::WMenuSetState(Cmd_Plot, w::ItemEnabled, 0);
        return;
    }
    rt::close_unit(Map_Unit);
    for (int c : {Cmd_Plot, Cmd_Calculations, Cmd_Edit, Cmd_Save, Cmd_Print_File})
        w::WMenuSetState(c, w::ItemEnabled, 1);
    w::WMenuSetState(Cmd_Fourier_Program, w::ItemEnabled, st.Source_Kind != 0 ? 1 : 0);
}

} // namespace lkrn_denscope
