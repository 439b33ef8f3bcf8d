#include "editor/shell/file_commands.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "editor/control_file/editor_read.h"
#include "editor/control_file/editor_save.h"
#include "editor/model/editor_model.h"
#include "editor/shell/shell_state.h"
#include "editor/shell/vosil_main.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/environment.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/process.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_vosil {

namespace {

namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;
namespace msg = lkrn_gui_messages;

constexpr const char *Pcr_Filter = "Kestrand Input File|*.pcr|";
constexpr const char *Pcr_Title = "Kestrand Files (PCR)";
constexpr const char *Missing_File = "The required input file wasn't found";
constexpr const char *Unsaved_Question =
    "The PCR File has changes that were not saved\r\nSave them first?";
constexpr const char *Unsaved_Title = "Unsaved changes";
// The face's flag of an open dialog that offers to create a file that does not exist.
constexpr int May_Create = 8192;

Shell_State_Type &S() {
    return Shell_State;
}

std::string trimmed(std::string_view s) {
    return std::string(lkrn_text::trim(s));
}

std::string pcr_of(const std::string &code) {
    return trimmed(code) + ".pcr";
}

File_Stamp stamp_of(const std::string &file) {
    File_Stamp s;
    const long long size = w::IOsFileSize(file);
    const auto time = w::IOsFileDate(file);
    if (size < 0 || !time)
        return s;
    s.size = size;
    s.time = *time;
    return s;
}

bool yes_to(std::string_view question) {
    msg::Question_Message(question);
    return w::WInfoDialog(w::ExitButtonCommon) == 1;
}

// The folder of a chosen file becomes the working folder, as the file dialogs leave it.
void enter_folder_of(const std::string &name) {
    const std::string folder = Folder_Of(name);
    if (!folder.empty())
        w::IOsDirChange(folder);
}

// The name without its folder.
std::string bare(const std::string &name) {
    const std::size_t sep = name.rfind(Vosil_Settings.Path_Separator);
    return sep == std::string::npos ? name : name.substr(sep + 1);
}

void empty_model() {
    lkrn_editor_read::Reset_Unread_Model();
    g::Run_File_Names[1].clear();
    lkrn_run_dimensions::Run_Dimensions.NPATT = 0;
    t::Nph = 0;
    t::Pcr = 1;
    t::Aut = true;
}

// A failed read leaves a half-read model: it is emptied and its commands disabled, so that
// no Save writes it over the user's file. The box names the file refused.
void drop_failed_model(const std::string &file, const std::string &message) {
    msg::Error_Message("The file " + file + " was not loaded:\n" + message);
    empty_model();
    S().Written_Text.clear();
    Enable_Section_Buttons(false);
    Enable_File_Commands(false);
    Refresh_Status_Bar();
}

std::string joined(const std::vector<std::string> &lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += lkrn_text::trim_right(lines[i]);
        if (i + 1 < lines.size())
            text += '\n';
    }
    return text;
}

// The whole text of a file, blank when it cannot be read.
std::string file_text(const std::string &file) {
    const int unit = rt::free_unit(100, 499);
    if (unit < 0 || rt::open_unit(unit, file, {rt::Status::Old, rt::Action::Read}) != 0)
        return {};
    std::string text, record;
    while (rt::read_record(unit, record) == 0) {
        text += record;
        text += '\n';
    }
    rt::close_unit(unit);
    return text;
}

// The model as Save would write it (a refused write gives its messages), as a save into a
// file of the temporary folder writes it, the file itself left unwritten; blank for a model
// with no pattern and no phase.
std::string model_text() {
    if (Pattern_Count() < 1 && Phase_Count() < 1)
        return {};
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    const std::string file =
        (folder / ("vosil-" + rt::int_text(::getpid()) + "-model.pcr")).string();
    std::string text;
    const lkrn_editor_save::Save_Outcome out = lkrn_editor_save::Saved_Text(file, text);
    return out.error_code == 0 ? text : "\n" + joined(out.messages);
}

// The model now matches its file, or is new: later edits are told from this text.
void mark_model_written() {
    S().Written_Text = model_text();
}

// Steps 3 to 10 of a load: false when nothing was loaded (the box shown).
bool read_current_file() {
    const std::string file = pcr_of(S().Current_Code);
    if (!rt::file_exists(file)) {
        msg::Error_Message(std::string(Missing_File) + "\n" + file);
        S().Current_Code.clear();
        return false;
    }
    S().Stamp = stamp_of(file);
    lkrn_editor_read::Read_Outcome out;
    const bool allocated = lkrn_editor_model::Run_Allocating_Step(
        [&out] { out = lkrn_editor_save::Load_Control_File(trimmed(S().Current_Code)); },
        [](const std::string &report) { msg::Error_Message(report); });
    if (!allocated)
        throw rt::Program_Stop("Allocation error", 1);
    if (out.open_error) {
        drop_failed_model(file, out.open_message);
        return false;
    }
    if (out.error_code != 0) {
        drop_failed_model(file, joined(out.messages));
        return false;
    }
    if (!out.missing_data_file.empty())
        msg::Info_Message("The file " + file + " was loaded; its refinement needs a data file:\n" +
                          trimmed(out.missing_data_file));
    return true;
}

// The write sequence on a file; false (with the writer's report in a box) when the file
// was not written.
bool write_model(const std::string &target) {
    const lkrn_editor_save::Save_Outcome out = lkrn_editor_save::Save_Control_File(target);
    if (out.error_code == 0)
        return true;
    msg::Error_Message(joined(out.messages));
    return false;
}

std::string start_folder() {
    const std::string last = trimmed(Vosil_Settings.Last_Directory);
    return last.empty() ? std::string() : last + Vosil_Settings.Path_Separator;
}

// The first file of the working folder (or the code's folder) matching code*.extension.
std::string first_run_file(const std::string &extension) {
    const std::string code = trimmed(S().Current_Code);
    const std::string folder = Folder_Of(code);
    const std::vector<std::string> names =
        rt::files_matching(folder, bare(code) + "*." + extension);
    if (names.empty())
        return {};
    return folder.empty() ? names.front() : folder + Vosil_Settings.Path_Separator + names.front();
}

// The file in the text editor of the settings, or in a child window of the kit with a loop
// of its own until it is closed.
void show_text_file(const std::string &file) {
    if (file.empty())
        return;
    const std::string editor = trimmed(Vosil_Settings.Editor);
    if (editor.empty()) {
        const int handle = w::WEditFile(file, 0, "External Vosil Text Editor");
        if (handle < 0)
            return;
        while (w::WindowExists(handle)) {
            int itype = 0;
            w::Win_Message m;
            w::WMessage(itype, m);
            if (itype == w::CloseRequest && m.win == handle)
                break;
        }
        w::WindowCloseChild(handle);
        return;
    }
    std::vector<std::string> args = rt::command_words(editor);
    args.push_back(file);
    w::IOsCommandArgs(args, true);
}

// Whether a program can be started: the file named, or one found on PATH for a bare name.
bool can_start(const std::string &program) {
    auto executable = [](const std::filesystem::path &file) {
        std::error_code ec;
        return std::filesystem::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0;
    };
    if (program.find('/') != std::string::npos)
        return executable(program);
    const std::string path = rt::get_environment("PATH").value_or("");
    std::string_view rest = path;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        if (executable(std::filesystem::path(folder.empty() ? "." : folder) / program))
            return true;
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return false;
}

} // namespace

std::vector<std::string> Refinement_Command(const std::string &setting) {
    std::vector<std::string> args = rt::command_words(trimmed(setting));
    if (args.empty())
        return args;
    // The console program started from a window shows nothing of its run: an older setting
    // that names it starts the windowed one beside it, which shows the run as it goes.
    std::filesystem::path program(args[0]);
    if (program.filename() == "kstr") {
        program.replace_filename("wkstr");
        if (can_start(program.string()))
            args[0] = program.string();
    }
    return args;
}

bool Model_Modified() {
    return model_text() != S().Written_Text;
}

std::string Without_Extension(const std::string &name) {
    const std::size_t dot = name.rfind('.');
    const std::size_t sep = name.rfind(Vosil_Settings.Path_Separator);
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
        return name;
    return name.substr(0, dot);
}

std::string Folder_Of(const std::string &name) {
    const std::size_t sep = name.rfind(Vosil_Settings.Path_Separator);
    if (sep == std::string::npos)
        return {};
    return sep == 0 ? name.substr(0, 1) : name.substr(0, sep);
}

int Pattern_Count() {
    return lkrn_run_dimensions::Run_Dimensions.NPATT;
}

int Phase_Count() {
    return t::Nph;
}

void Ensure_Work_Arrays() {
    lkrn_run_dimensions::Read_Dimension_File();
    if (lkrn_work_arrays::Reuse_Work_Arrays())
        return;
    lkrn_work_arrays::Deallocate_Work_Arrays();
    const bool allocated = lkrn_editor_model::Run_Allocating_Step(
        [] { lkrn_work_arrays::Allocate_Work_Arrays(); },
        [](const std::string &report) { msg::Error_Message(report); });
    if (!allocated)
        throw rt::Program_Stop("Allocation error", 1);
}

void Load_Current_File() {
    S().Saved = false;
    S().New_File = false;
    S().Stamp = {};
    if (trimmed(S().Current_Code).empty())
        return;
    if (!read_current_file())
        return;
    mark_model_written();
    Enable_Section_Buttons(true);
    Enable_File_Commands(true);
    Update_Editor_Menu();
    Refresh_Status_Bar();
    Show_File_Picture();
}

void Check_File_Changed() {
    if (trimmed(S().Current_Code).empty())
        return;
    const File_Stamp now = stamp_of(pcr_of(S().Current_Code));
    const File_Stamp &was = S().Stamp;
    if (now.size < 1 || was.size < 1)
        return;
    const std::array<int, 6> a{now.time.year, now.time.month,  now.time.day,
                               now.time.hour, now.time.minute, now.time.second};
    const std::array<int, 6> b{was.time.year, was.time.month,  was.time.day,
                               was.time.hour, was.time.minute, was.time.second};
    bool changed = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] < b[i])
            return; // older than the stamp: a file put back from a copy
        if (a[i] > b[i]) {
            changed = true;
            break;
        }
    }
    if (!changed && now.size == was.size)
        return;
    S().Stamp = now;
    if (yes_to("The PCR File was modified by external program\r\nRe-load PCR File?"))
        Load_Current_File();
}

void New_File() {
    if (!Edits_Kept())
        return;
    S().Saved = false;
    S().New_File = true;
    S().Current_Code.clear();
    Ensure_Work_Arrays();
    empty_model();
    t::Title = "COMM ";
    t::Single_Pattern_Layout = true;
    mark_model_written();
    Enable_Section_Buttons(true);
    Enable_File_Commands(true);
    Refresh_Status_Bar();
    Clear_File_Picture();
}

bool Edits_Kept() {
    if (model_text() == S().Written_Text)
        return true;
    w::WMessageBox(w::YesNoCancel, w::QuestionIcon, 1, Unsaved_Question, Unsaved_Title);
    switch (w::WInfoDialog(w::ExitButtonCommon)) {
    case 1:
        return Save_File();
    case 2:
        return true;
    default:
        return false;
    }
}

void Open_File() {
    if (!Edits_Kept())
        return;
    std::string name = start_folder() + "*.pcr";
    w::WSelectFile(Pcr_Filter, w::LoadDialog | May_Create, name, Pcr_Title);
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    name = trimmed(name);
    enter_folder_of(name);
    Vosil_Settings.Last_Directory = Folder_Of(name);
    S().Current_Code = Without_Extension(name);
    Load_Current_File();
}

void Close_File() {
    if (!S().Saved || model_text() != S().Written_Text)
        Save_File();
    S().Saved = false;
    S().Current_Code.clear();
    empty_model();
    S().Written_Text.clear();
    Enable_Section_Buttons(false);
    Enable_File_Commands(false);
    Refresh_Status_Bar();
    Clear_File_Picture();
}

bool Save_File() {
    if (trimmed(S().Current_Code).empty()) {
        std::string name = start_folder();
        w::WSelectFile(Pcr_Filter, w::SaveDialog, name, Pcr_Title);
        if (w::WInfoDialog(w::ExitButtonCommon) != 1)
            return false;
        name = trimmed(name);
        enter_folder_of(name);
        S().Current_Code = Without_Extension(name);
    }
    const std::string file = pcr_of(S().Current_Code);
    if (!write_model(file))
        return false;
    S().Saved = true;
    S().Stamp = stamp_of(file);
    mark_model_written();
    return true;
}

void Save_File_As() {
    // A name whose file could not be written is not taken: the window stays on the file that
    // holds the model, in its folder.
    const std::string held_code = S().Current_Code, held_last = Vosil_Settings.Last_Directory;
    std::error_code ec;
    const std::filesystem::path held_folder = std::filesystem::current_path(ec);
    std::string name = start_folder();
    w::WSelectFile(Pcr_Filter, w::SaveDialog, name, Pcr_Title);
    const bool chosen = w::WInfoDialog(w::ExitButtonCommon) == 1;
    if (chosen) {
        name = trimmed(name);
        enter_folder_of(name);
        Vosil_Settings.Last_Directory = Folder_Of(name);
        S().Current_Code = Without_Extension(name);
    }
    if (!trimmed(S().Current_Code).empty()) {
        const std::string file = pcr_of(S().Current_Code);
        if (write_model(file)) {
            S().Stamp = stamp_of(file);
            mark_model_written();
        } else if (chosen) {
            S().Current_Code = held_code;
            Vosil_Settings.Last_Directory = held_last;
            if (!held_folder.empty())
                w::IOsDirChange(held_folder.string());
        }
    }
    Refresh_Status_Bar();
}

void Reload_File() {
    S().Saved = false;
    if (trimmed(S().Current_Code).empty())
        return;
    if (!read_current_file())
        return;
    mark_model_written();
    Enable_File_Commands(true);
    Update_Editor_Menu();
    Refresh_Status_Bar();
}

void Print_File() {
    std::string name;
    w::WSelectFile("Kestrand Files|*.pcr;*.out|", w::LoadDialog, name, "Print Kestrand Files");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    w::IGrHardCopyOptions(5, 2);
    w::IGrHardCopyOptions(101, 85);
    w::IGrHardCopyTextFile(trimmed(name));
}

void Start_Refinement_Run() {
    std::string control = trimmed(S().Current_Code);
    if (control.empty()) {
        std::string name = start_folder() + "*.pcr";
        w::WSelectFile(Pcr_Filter, w::LoadDialog | May_Create, name, Pcr_Title);
        if (w::WInfoDialog(w::ExitButtonCommon) != 1)
            return;
        name = trimmed(name);
        enter_folder_of(name);
        control = Without_Extension(name);
    }
    // Edits made since a save go into the file too: the run would refine the old one.
    if (!S().Saved || model_text() != S().Written_Text)
        Save_File();
    std::string data;
    if (t::Single_Pattern_Layout) {
        const bool has_data = rt::file_exists(control + ".dat") ||
                              rt::file_exists(control + ".int") ||
                              rt::file_exists(control + ".csv");
        if (!has_data && std::abs(t::Job[0]) <= 1) {
            std::string name = start_folder();
            w::WSelectFile("Kestrand Data File|*.dat;*.int;*.csv|", w::LoadDialog | May_Create,
                           name, "Kestrand Files (DAT, INT, etc)");
            if (w::WInfoDialog(w::ExitButtonCommon) == 1) {
                name = trimmed(name);
                enter_folder_of(name);
                data = Without_Extension(name);
            }
        }
    }
    // The program runs in the working folder on bare names; each name is one argument, so a
    // blank in it needs no quotes.
    std::vector<std::string> args = Refinement_Command(Vosil_Settings.Kestrand);
    args.push_back(bare(control));
    if (!trimmed(data).empty())
        args.push_back(bare(trimmed(data)));
    // Only a run that wrote the control file anew has something to reload; its own write
    // is no change of another program either way.
    const std::string file = pcr_of(control);
    const std::string before = file_text(file);
    w::IOsCommandArgs(args, true);
    if (file_text(file) == before)
        return;
    if (control == trimmed(S().Current_Code))
        S().Stamp = stamp_of(file);
    if (yes_to("Re-load PCR File?"))
        Load_Current_File();
}

void View_Run_File(const std::string &extension) {
    show_text_file(first_run_file(extension));
}

void View_Unsaved_File() {
    const lkrn_editor_save::Save_Outcome out =
        lkrn_editor_save::View_Unsaved([](const std::string &path) { show_text_file(path); });
    if (out.error_code != 0)
        msg::Error_Message(joined(out.messages));
}

} // namespace lkrn_vosil
