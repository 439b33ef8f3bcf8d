#include "gui-engine/sequential_gui.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/driver/run_driver.h"
#include "engine/driver/sequential.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/pcr_labels.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_status.h"
#include "engine/model/setup_tables.h"
#include "gui-engine/gui_roles.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/file_names.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_sequential_gui {

namespace {

namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;
namespace w = lkrn_winteracter;
namespace seqd = lkrn_sequential::detail;
using lkrn_gui_roles::Write_Message;

constexpr const char *Build_Version = "Version 1.00 - Dec2026";
constexpr const char *Program_Name = "Kestrand (Version 1.00 - Dec2026)";

std::string trimmed(std::string_view s) {
    return std::string(lkrn_text::trim(s));
}
std::string adjusted(std::string_view s) {
    return std::string(lkrn_text::trim(s));
}
void log(std::string_view record) {
    rt::write_record(g::Log_Unit, record);
}

struct Series {
    std::string code, root, extension;
    int first = 0, last = 0;
    Save_Options save{};
};

[[noreturn]] void command_line_error(std::string_view rest) {
    Write_Message("  ==> Error in command line! cmd_line=" + trimmed(rest));
    lkrn_gui_roles::Stop_Warning("Kestrand stopped!", 1);
    throw rt::Program_Stop("Kestrand stopped!", 1);
}

// The part of text before its first blank, and text from there on, adjusted.
bool cut_word(std::string &text, std::string &word) {
    const std::size_t b = text.find(' ');
    if (b == std::string::npos)
        return false;
    word = text.substr(0, b);
    text = adjusted(text.substr(b));
    return true;
}

void drop_word(std::string &text) {
    const std::size_t b = text.find(' ');
    text = b == std::string::npos ? std::string() : adjusted(text.substr(b));
}

// Data code to base code and extension, split at the last point of the file's own name: a
// folder's point (../, run.1/) stays in the base code.
void split_data_code(std::string_view code, std::string &root, std::string &extension) {
    const std::size_t dot = rt::last_extension_point(code);
    if (dot == std::string_view::npos) {
        root = std::string(code);
        extension = ".dat";
        return;
    }
    root = std::string(code.substr(0, dot));
    // Whole: the files decide whether its first six characters are meant (series_width).
    extension = std::string(code.substr(dot));
}

// A copy through write-then-replace: a full disk leaves the earlier file whole. The copy that
// fails is told in the log and the pane and kept, with its reason, for the series' end.
void copy_keeping_earlier(const std::string &from, const std::string &to,
                          std::vector<std::string> &lost) {
    // No file to copy (a control file not there yet) loses nothing.
    if (!rt::file_exists(from))
        return;
    const int e = rt::copy_file_replacing(from, to);
    if (e == 0)
        return;
    const std::string line = " => Warning: the file " + from + " could not be copied to " + to +
                             ": " + rt::file_error_message(e);
    log(line);
    Write_Message(line);
    // A copy that never began (its place is a folder, say) is lost all the same.
    std::vector<std::string> lines;
    for (const auto &f : rt::take_write_failures())
        lines.push_back(" => Error writing file: " + f.file + " (" +
                        rt::file_error_message(f.iostat) + ")");
    if (lines.empty())
        lines.push_back(" => Error writing file: " + to + " (" + rt::file_error_message(e) + ")");
    for (const std::string &l : lines) {
        Write_Message(l);
        lost.push_back(l);
    }
}

bool lost_by_last_run(const std::string &file) {
    for (const std::string &l : lkrn_run_driver::Last_Run_Write_Failures)
        if (l.rfind(" => Error writing file: " + file + " (", 0) == 0)
            return true;
    return false;
}

Series parse_command_line(const std::string &line, std::vector<std::string> &lost) {
    Series s;
    std::string text = adjusted(line);
    // The temperature file is taken first, so that a series written without option
    // characters keeps it, as kstr's series does.
    if (const std::size_t t = text.find("-temp"); t != std::string::npos) {
        lkrn_setup_tables::Temperature_File = adjusted(text.substr(t + 5));
        lkrn_setup_tables::Temperature_From_File = true;
        text = adjusted(text.substr(0, t));
    }
    if (!cut_word(text, s.code))
        command_line_error(text);
    copy_keeping_earlier(s.code + ".pcr", s.code + "_init_save.pcr", lost);
    std::string data;
    if (!cut_word(text, data))
        command_line_error(text);
    if (rt::read_list(text, {s.first, s.last}) != 0)
        command_line_error(text);
    split_data_code(data, s.root, s.extension);
    drop_word(text);
    drop_word(text);
    for (bool &on : s.save) {
        on = !text.empty() && (text[0] == 'y' || text[0] == 'Y');
        text = text.empty() ? std::string() : adjusted(text.substr(1));
    }
    if (!text.empty() && rt::read_list(text, {g::Sequential_File_Counter}) != 0)
        g::Sequential_File_Counter = 0;
    return s;
}

void open_log(const Series &s) {
    // A series after another finds the last log still connected.
    rt::close_unit(g::Log_Unit);
    const rt::Open_Options opt{rt::Status::Replace, rt::Action::Write, rt::Position::Rewind};
    if (rt::open_unit(g::Log_Unit, s.code + ".log", opt) != 0)
        lkrn_gui_roles::Stop_Warning(" => Error opening file: " + s.code + ".log Unit:34", 1);
    const std::string star = "   " + std::string(58, '*');
    log("");
    log("");
    for (const std::string &line :
         {star, "   ** PROGRAM " + lkrn_text::fit(Program_Name, 44) + " **", star,
          std::string("      Rietveld, Profile Matching & Integrated Intensity"),
          std::string("           Refinement of X-ray and/or Neutron Data"),
          std::string("        (Multi_Pattern: Windows-version - Sequential mode)")})
        log("     " + line);
    log("");
    log("                     L O G   F I L E");
    log("");
    log("");
    log(" => Analysis of data files of code: " + trimmed(s.root));
    log(rt::write_fmt("(a,i4,a,i4)", {"    between  numbers ", s.first, " and ", s.last}));
    log(" => The code of the starting *.pcr file is:" + trimmed(s.code));
}

void pane_banner() {
    Write_Message(" ");
    Write_Message(lkrn_run_driver::Star_Line);
    Write_Message(lkrn_run_driver::Version_Line);
    Write_Message(lkrn_run_driver::Star_Line);
    Write_Message("                       M U L T I -- P A T T E R N                ");
    Write_Message("            Rietveld, Profile Matching & Integrated Intensity");
    Write_Message("                 Refinement of X-ray and/or Neutron Data");
    Write_Message("                           Sequential Mode  ");
    Write_Message(" ");
}

// The format "(a,iN)" with the N digits of n for n from 1 to 99999999, and "(a,i9)" for any
// other n (0 and negative numbers included).
void Int_Format(int n, std::string &format, int &digits) {
    if (n >= 1 && n <= 99999999) {
        lkrn_pcr_labels::Integer_Format(n, format, &digits);
        return;
    }
    format = "(a,i9)";
    digits = 9;
}

// The name the naming check leaves in its message when no file fits: the last candidate
// tried less its last character, or the base code and eight zeros.
std::string last_candidate(const std::string &root, int nmin, int digits) {
    if (digits >= 8 || nmin < 0)
        return trimmed(root) + "00000000";
    const std::string tried = seqd::numbered_name(trimmed(root), nmin, digits + 1);
    return tried.substr(0, tried.size() - 1);
}

void keep_files(const Series &s, const seqd::Source_Stamps &before,
                std::vector<std::string> &lost) {
    for (const char *ext : {".out", ".sum"})
        // A file the run could not write is the earlier run's: it stays.
        if (!lost_by_last_run(s.code + ext))
            rt::remove_file(s.code + ext);
    const int npatt = std::clamp(lkrn_run_dimensions::Run_Dimensions.NPATT, 1, g::Max_Patterns);
    std::vector<std::string> names;
    for (int k = 1; k <= npatt; ++k)
        names.push_back(trimmed(g::Run_File_Names[static_cast<std::size_t>(k)]));
    const int nph = std::clamp(lkrn_engine_tables::Nph, 0, lkrn_engine_tables::Max_Phases);
    for (const seqd::File_Copy &c :
         seqd::kept_files(s.save, s.code, names, nph, g::Sequential_Multi_Pattern))
        // A file the run could not write, or did not write, is an earlier one's: it is no copy
        // of this run's.
        if (!lost_by_last_run(c.from) && seqd::written_by_run(before, c.from))
            copy_keeping_earlier(c.from, c.to, lost);
}

} // namespace

namespace detail {

std::string result_line(std::string_view data_file, float chi2) {
    return rt::write_fmt("(t6,a,t60,a,g12.3)",
                         {" ## Kestrand processing " + std::string(data_file), ": Chi2 = ", chi2});
}

std::string result_line_multi(int file_number, float chi2) {
    return rt::write_fmt("(t6,a,i3,t72,a,g12.3)",
                         {" ## Kestrand processing sequential multi_pattern file number: ",
                          file_number, ": Chi2 = ", chi2});
}

} // namespace detail

void Register_Options_Dialog() {
    using lkrn_gui_kit::Field_Kind;
    lkrn_gui_kit::Dialog_Resource d;
    d.number = Options_Dialog;
    d.caption = "Kestrand Sequential Options";
    d.fields = {{1010, Field_Kind::Label, "Starting PCR File"},
                {Field_Pcr_Code, Field_Kind::String, ""},
                {Field_Browse, Field_Kind::Push_Button, "Browse"},
                {1006, Field_Kind::Label, "Data File Code"},
                {Field_Data_Code, Field_Kind::String, ""},
                {1008, Field_Kind::Label, "Extension:"},
                {Field_Extension, Field_Kind::String, ""},
                {1012, Field_Kind::Label, "First:"},
                {Field_First, Field_Kind::Spin, ""},
                {1013, Field_Kind::Label, "Last:"},
                {Field_Last, Field_Kind::Spin, ""},
                {1016, Field_Kind::Label, "Options"},
                {Field_Save_Prf, Field_Kind::Check_Box, "Save PRF files"},
                {Field_Save_Hkl, Field_Kind::Check_Box, "Save HKL files of each phase"},
                {Field_Save_Mic, Field_Kind::Check_Box, "Save MIC/STR/SIZ files of each phase"},
                {Field_Save_Dis, Field_Kind::Check_Box, "Save DIS files of each phase"},
                {Field_Save_Calc, Field_Kind::Check_Box, "Save CALC files"},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    d.companion.ranges = {{Field_First, 0, 99999999}, {Field_Last, 0, 99999999}};
    lkrn_gui_kit::register_dialog(std::move(d));
}

void Sequential_Options_Dialog(std::string &control_code, std::string &data_code,
                               std::string &extension, int &first, int &last, Save_Options &save,
                               bool &cancelled) {
    control_code.clear();
    data_code.clear();
    extension.clear();
    first = last = 0;
    save.fill(false);
    cancelled = false;
    if (!lkrn_gui_kit::find_dialog(Options_Dialog))
        Register_Options_Dialog();
    w::WDialogLoad(Options_Dialog);
    w::WDialogTitle("Kestrand Sequential Options");
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        w::WMessage(itype, m);
        // The window closed under the dialog (or the program ending) counts as Cancel.
        if (itype == w::CloseRequest || (itype == w::PushButton && m.value1 == 2)) {
            cancelled = true;
            break;
        }
        if (itype != w::PushButton)
            continue;
        if (m.value1 == Field_Browse) {
            control_code.clear();
            std::string name;
            w::WSelectFile("Starting PCR File (*.pcr)|*.pcr|", w::LoadDialog, name,
                           "Select PCR file");
            if (w::WInfoDialog(w::ExitButtonCommon) == 1) {
                const std::size_t dot = name.rfind('.');
                w::WDialogPutString(Field_Pcr_Code,
                                    trimmed(dot == std::string::npos ? name : name.substr(0, dot)));
            }
        } else if (m.value1 == 1) {
            w::WDialogGetString(Field_Pcr_Code, control_code);
            w::WDialogGetString(Field_Data_Code, data_code);
            w::WDialogGetString(Field_Extension, extension);
            w::WDialogGetInteger(Field_First, first);
            w::WDialogGetInteger(Field_Last, last);
            const int boxes[5] = {Field_Save_Prf, Field_Save_Hkl, Field_Save_Mic, Field_Save_Dis,
                                  Field_Save_Calc};
            for (std::size_t i = 0; i < 5; ++i) {
                int state = 0;
                w::WDialogGetCheckBox(boxes[i], state);
                save[i] = state != 0;
            }
            break;
        }
    }
    w::WDialogUnload(Options_Dialog);
    control_code = trimmed(control_code);
    data_code = trimmed(data_code);
    extension = trimmed(extension);
}

namespace {

// What a series asks of its runs (a temperature file, the calculated patterns kept) is its
// own: neither a later series nor a normal run of the window takes it on.
struct Series_Options_Scope {
    Series_Options_Scope() { clear(); }
    ~Series_Options_Scope() { clear(); }
    Series_Options_Scope(const Series_Options_Scope &) = delete;
    Series_Options_Scope &operator=(const Series_Options_Scope &) = delete;
    static void clear() {
        g::Save_Calc_Files = false;
        lkrn_setup_tables::Temperature_From_File = false;
        lkrn_setup_tables::Temperature_File.clear();
    }
};

} // namespace

void Run_Sequential_Gui(std::string_view text_in) {
    const Series_Options_Scope options;
    // A series is one of several patterns when it says so: a normal run's control file that
    // names its own data files does not make the next series one.
    g::Sequential_Multi_Pattern = text_in.find("multi_pattern") != std::string_view::npos;
    g::Run_File_Names[0].clear();
    g::Data_File_Extension[0].clear();
    g::Sequential_File_Counter = 0;
    g::Message_Unit = lkrn_gui_roles::Pane_Unit;
    std::string copy = trimmed(text_in);

    Series s;
    std::vector<std::string> lost;
    if (!copy.empty()) {
        s = parse_command_line(copy, lost);
    } else {
        bool cancelled = false;
        Sequential_Options_Dialog(s.code, s.root, s.extension, s.first, s.last, s.save, cancelled);
        if (cancelled) {
            Write_Message("  Sequential run of Kestrand cancelled! ");
            return;
        }
        if (s.root.find("multi_pattern") != std::string::npos)
            g::Sequential_Multi_Pattern = true;
        if (s.extension.empty())
            s.extension = ".dat";
    }
    if (s.code.empty())
        return;
    g::Run_File_Names[0] = s.code;

    open_log(s);
    g::Message_Unit = lkrn_gui_roles::Pane_Unit;
    pane_banner();

    const int nmin = std::min(s.first, s.last);
    std::string format;
    int digits = 0;
    Int_Format(nmin, format, digits);
    g::Run_File_Names[1] = rt::write_fmt(format, {trimmed(s.root), nmin});
    if (s.extension.empty() || s.extension[0] != '.')
        s.extension = "." + s.extension;
    s.extension = trimmed(s.extension);
    const std::optional<int> width =
        seqd::series_width(trimmed(s.root), s.extension, nmin, g::Sequential_Multi_Pattern);
    g::Data_File_Extension[0] = s.extension;
    if (!width) {
        Write_Message("  Command line: " + copy);
        Write_Message("  Initial file name: " + trimmed(g::Run_File_Names[1]) + s.extension);
        lkrn_gui_roles::Error_Message_Box("Abnormal end... Illegal format of data files' names!: " +
                                          last_candidate(s.root, nmin, digits));
        return;
    }

    const std::string dashes = "    " + std::string(76, '-');
    Write_Message("    ");
    Write_Message(dashes);
    Write_Message(lkrn_text::fit(std::string("    -- Running Kestrand (") + Build_Version +
                                     ") in sequential mode ... ",
                                 80));
    Write_Message(dashes);
    Write_Message("    ");
    if (!copy.empty()) {
        Write_Message("  Command line: " + copy);
        Write_Message("    ");
    }

    copy.clear();
    g::Message_Unit = g::Log_Unit;
    if (s.save[4])
        g::Save_Calc_Files = true;
    const int step = s.last >= s.first ? 1 : -1;
    const long long count = (static_cast<long long>(s.last) + step - s.first) / step;
    std::vector<std::string> left_out;
    for (long long i = 0; i < count; ++i) {
        const int m = static_cast<int>(s.first + i * step);
        g::Run_File_Names[1] = seqd::numbered_name(trimmed(s.root), m, *width);
        g::Data_File_Extension[0] = s.extension;
        if (!rt::file_exists(g::Run_File_Names[1] + s.extension) && !g::Sequential_Multi_Pattern)
            continue;
        g::Message_Unit = g::Log_Unit;
        lkrn_run_driver::Last_Run_Write_Failures.clear();
        g::Run_Abnormal_End = false;
        const seqd::Source_Stamps before =
            seqd::source_stamps(s.save, s.code, g::Sequential_Multi_Pattern);
        {
            // The log gets the stop's text too, after the lines that led to it.
            const lkrn_gui_roles::Stop_Box_Words stop_words(true);
            if (seqd::Run_Hook)
                seqd::Run_Hook();
            else
                lkrn_run_driver::Run_Refinement(0);
        }
        g::Message_Unit = lkrn_gui_roles::Pane_Unit;
        // The run named its lost files in the log only.
        for (const std::string &l : lkrn_run_driver::Last_Run_Write_Failures) {
            Write_Message(l);
            lost.push_back(l);
        }
        // Cycles that ended abnormally wrote nothing back: the file has no result, and the
        // next run starts from the last good one.
        if (g::Run_Abnormal_End) {
            const std::string files = seqd::run_data_files(
                lkrn_run_dimensions::Run_Dimensions.NPATT, g::Sequential_Multi_Pattern);
            Write_Message(g::Sequential_Multi_Pattern
                              ? seqd::left_out_line_multi(g::Sequential_File_Counter + 1)
                              : seqd::left_out_line(files));
            Write_Message(" " + seqd::abnormal_end_reason(files, trimmed(s.code)));
            left_out.push_back(files);
            for (const char *ext : {".out", ".sum"})
                if (!lost_by_last_run(trimmed(s.code) + ext))
                    rt::remove_file(trimmed(s.code) + ext);
            log(" => Data file left out of the series: " + files);
            log(std::string(80, '-'));
            // The control file names the data files of the next run: it would name these again.
            if (g::Sequential_Multi_Pattern) {
                Write_Message(
                    " => The series stops: its control file names this file for the next run");
                break;
            }
            continue;
        }
        ++g::Sequential_File_Counter;
        const float chi2 = seqd::first_pattern_chi2();
        if (g::Sequential_Multi_Pattern)
            Write_Message(detail::result_line_multi(g::Sequential_File_Counter, chi2));
        else
            Write_Message(detail::result_line(
                trimmed(g::Run_File_Names[1]) + trimmed(g::Data_File_Extension[0]), chi2));
        g::Message_Unit = lkrn_gui_roles::Pane_Unit;
        keep_files(s, before, lost);
        log(std::string(80, '-'));
    }

    g::Message_Unit = lkrn_gui_roles::Pane_Unit;
    // The log is whole on the disk when the series ends, or its earlier one stays.
    if (rt::close_unit(g::Log_Unit) != 0)
        for (const auto &f : rt::take_write_failures()) {
            lost.push_back(" => Error writing file: " + f.file + " (" +
                           rt::file_error_message(f.iostat) + ")");
            Write_Message(lost.back());
        }
    if (!left_out.empty()) {
        g::Run_Failed = true;
        Write_Message(rt::write_fmt(
            "(a,i5)", {" => Data files left out:       ", static_cast<int>(left_out.size())}));
        for (const std::string &f : left_out)
            Write_Message("    " + f);
    }
    if (!lost.empty()) {
        g::Run_Failed = true;
        Write_Message(rt::write_fmt(
            "(a,i5)", {" => Files not written:         ", static_cast<int>(lost.size())}));
        for (const std::string &l : lost)
            Write_Message("   " + l.substr(std::string_view(" => Error writing file:").size()));
    }
    if (g::Sequential_File_Counter == 0) {
        Write_Message(" WARNING!: No file processed! Check the input code for data files! ");
    } else {
        lkrn_gui_roles::Write_Message_Value(
            " Number of processed files: ", g::Sequential_File_Counter, 0.0f, 1);
        const char *end = !lost.empty()      ? " => Files not written"
                          : left_out.empty() ? " => Normal end"
                                             : " => Data files left out";
        Write_Message(std::string(end) + "...Details in " + s.code + ".log file");
    }
}

} // namespace lkrn_sequential_gui
