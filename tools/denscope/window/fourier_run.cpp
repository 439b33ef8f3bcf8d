/*
 * Runs fourier as a separate program on the input file, judges the run by its exit status and by
 * the age of its map, and shows or prints the text files that go with a job. The run and the
 * viewer share the state record: Input_File names the job, and the listing's name, and the map's
 * unless the job names its own, comes from it with a new extension. A run starts only while
 * neither Cancel nor Error is set, and its outcome goes back into Run_Success or Error.
 */
#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "tools/denscope/denscope.h"
#include "tools/denscope/denscope_messages.h"
#include "tools/denscope/window/denscope_window.h"

namespace lkrn_denscope {

namespace w = lkrn_winteracter;
namespace tx = lkrn_text;
namespace fs = std::filesystem;

// The text after the last dot is replaced: set.2.inp gives set.2.bin. A name without a dot, such
// as job, gives job.bin.
std::string Run_Map_Name(const std::string &input_file) {
    const std::string name(tx::trim(input_file));
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos ? name.substr(0, dot + 1) + "bin" : name + ".bin";
}

std::string Job_Map_Name(const std::string &input_file) {
    const std::string named(tx::trim(input().Binary_File));
    return named.empty() ? Run_Map_Name(input_file) : named;
}

namespace {

// The map is the run's when it is newer than the run's start.
bool map_written_since(const std::string &map, fs::file_time_type start) {
    std::error_code ec;
    const auto t = fs::last_write_time(map, ec);
    // A missing map sets ec and so counts as not written.
    return !ec && t >= start;
}

} // namespace

void Run_Fourier_Program() {
    Denscope_State &st = state();
    st.Run_Success = false;
    if (st.Cancel || st.Error)
        return;
    w::WInfoError(1);
    const std::string input_name(tx::trim(st.Input_File));
    const std::string map = Job_Map_Name(input_name);
    // File times are coarser than the clock on some file systems: a map written in the
    // same tick as the start counts as new.
    std::error_code ec;
    const auto start = fs::file_time_type::clock::now() - std::chrono::seconds(1);
    const bool map_before = fs::exists(map, ec);
    // The start is set back by a second, so a map finished just before the run could pass the time
    // test; its earlier time is kept to tell the two apart.
    const auto before_time = map_before ? fs::last_write_time(map, ec) : fs::file_time_type{};

    w::WCursorShape(w::CurWait);
    w::WindowOutStatusBar(1, "Fourier Program is running...");
    w::WDialogLoad(Running_Dialog);
    w::WDialogShow(-1, -1, 0, w::Modeless);
    const std::array<std::string, 2> args = {"fourier", input_name};
    const int status = w::IOsCommandArgs(args, true);
    w::WDialogUnload(Running_Dialog);
    w::WindowOutStatusBar(1, " ");
    w::WCursorShape(w::CurArrow);

    const bool fresh = map_written_since(map, start) &&
                       (!map_before || fs::last_write_time(map, ec) != before_time);
    // An exit status of 0 is not enough: without a fresh map the run fails too, and Modified and
    // the menu items keep their state.
    if (status != 0 || !fresh) {
        Error_Message("Error executing Fourier Calculations");
        st.Error = true;
    } else {
        st.Run_Success = true;
        w::WMenuSetState(Cmd_Plot, w::ItemEnabled, 1);
        w::WMenuSetState(Cmd_Output_Fourier, w::ItemEnabled, 1);
        st.Modified = false;
        st.Cancel = false;
    }
    w::WindowOutStatusBar(2, "File: " + input_name);
}

void View_Fourier_Output() {
    Denscope_State &st = state();
    if (st.Viewer_Handle == 0)
        st.Viewer_Handle = -1;
    const std::string name(tx::trim(st.Input_File));
    const std::size_t dot = name.rfind('.');
    // The stem keeps its dot: job.inp gives "job.", so job.fout is looked for first and job.out
    // second. A negative size stands for a missing file.
    const std::string stem = dot != std::string::npos ? name.substr(0, dot + 1) : name + ".";
    std::string listing = stem + "fout";
    if (w::IOsFileSize(listing) < 0)
        listing = stem + "out";
    if (w::IOsFileSize(listing) < 0) {
        listing.clear();
        w::WSelectFile("Fourier Output |*.out;*.fout|", w::LoadDialog, listing,
                       "Load Output Fourier File");
        if (w::WInfoDialog(w::ExitButtonCommon) != 1)
            return;
    }
    st.Output_File = listing;
    // The handle is -1 before the first view; a viewer the user has closed fails WindowExists and
    // is opened anew.
    if (st.Viewer_Handle < 0 || !w::WindowExists(st.Viewer_Handle))
        w::WindowOpenChild(st.Viewer_Handle, -1, -1, 0, 0, "View of calculations");
    std::string text;
    for (const std::string &line : Read_Text_Lines(listing).value_or(std::vector<std::string>{}))
        text += line + "\n";
    // WEditString works on the selected window, so the viewer is selected for it and window 0
    // again afterwards.
    w::WindowSelect(st.Viewer_Handle);
    w::WEditString(1, text);
    w::WindowSelect(0);
}

void Print_Fourier_File() {
    std::string file;
    w::WSelectFile("Fourier files|*.inp;*.out;*.fout|", w::LoadDialog, file, "Print Fourier Files");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    // A cancelled print dialog is no failure.
    if (!w::IGrHardCopyTextFile(file) && w::WInfoDialog(w::ExitButtonCommon) == 1)
        Error_Message("Cannot print the file " + std::string(tx::trim(file)));
}

} // namespace lkrn_denscope
