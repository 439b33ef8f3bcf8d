/*
 * Loads diffraction patterns from disk into the slots of Profile_List and saves or reloads lists
 * of such files. A load settles one format first, then for each pattern claims the next slot by
 * raising nperfiles, reads into it and has its x-space checked. A pattern that fails gives its
 * slot back by lowering nperfiles, which works because the claimed slot is the last one. Slot
 * numbers are 1-based, so the arrays are indexed with k - 1. The library reports read errors
 * through the ERR_Patterns flag, which is tested right after each read.
 */
#include "plotter/dialogs/data_files.h"

#include <filesystem>
#include <span>
#include <vector>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/files.h"
#include "library/runtime/units.h"
#include "plotter/dialogs/xspace_dialogs.h"
#include "plotter/files/buffer_files.h"
#include "plotter/files/xspace.h"
#include "plotter/menus/recent_files_menu.h"
#include "plotter/state/plot_config.h"
#include "plotter/state/plot_preferences.h"
#include "plotter/state/profile_records.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace pat = lkrn_patterns;
using lkrn_gui_messages::Error_Message;

namespace {

// Separates the lines of a message box text.
constexpr char CR = '\r';
// Separates the names of a selection, as a file name cannot contain it.
constexpr char NUL = '\0';
constexpr int Ok_Button = 1;
constexpr int Format_Group = 1001;
// The radio buttons of dialog 104 in the dialog's order.
constexpr std::array<int, 14> Format_Buttons = {1002, 1003, 1004, 1005, 1006, 1007, 1008,
                                                1009, 1010, 1011, 1599, 1601, 1600, 1602};
// Runs parallel to Format_Buttons and to Data_Formats in the header: one position means the same
// format in all three, so an insertion or a move must be made in each. The instrument number in a
// label is not that position; "GSAS (TOF)  (Inst. 12)" is the eleventh.
constexpr std::array<const char *, 14> Format_Labels = {"Free Format (Inst. 0)",
                                                        "D1B, D20 (Inst. 3)",
                                                        "NLS (Inst. 4)",
                                                        "G4.1, G4.2 (Inst. 5)",
                                                        "D1A, D2B, 3T2 (Inst. 6)",
                                                        "Old: D1A (Inst. 1)",
                                                        "DMC, HRPT PSI (Inst.8)",
                                                        "SOCABIM (Inst. 9)",
                                                        "XYSIGMA (Inst. 10)",
                                                        "GSAS (CW)",
                                                        "GSAS (TOF)  (Inst. 12)",
                                                        "PANALYTICAL (Inst. 13)",
                                                        "Variable Time (Inst. 11)",
                                                        "ISIS (Inst. 14)"};

// Changes only the letters a to z, independent of the locale; other bytes pass unchanged.
std::string upper(std::string s) {
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Only blanks are cut, not tabs or line ends. A text of blanks gives an empty string, which is how
// the callers below recognise a missing name.
std::string trim_right(std::string_view s) {
    const auto e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

// Cuts the blanks at both ends, as the result also goes through trim_right.
std::string left_adjust(std::string_view s) {
    const auto b = s.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string() : trim_right(s.substr(b));
}

// The format index an extension chooses, 0 for none.
int format_of_extension(const std::string &ext) {
    // Expects the dot and capitals. The result is a 1-based position in Data_Formats, so 12 is
    // PANALYTICAL, 9 is XYSIGMA and 8 is SOCABIM. An extension not listed, such as .DAT, gives 0
    // and leads to the format dialog.
    if (ext == ".CSV" || ext == ".UDF" || ext == ".JCP" || ext == ".XRDML")
        return 12;
    if (ext == ".XY" || ext == ".XYS" || ext == ".XYE")
        return 9;
    if (ext == ".UXD")
        return 8;
    if (ext == ".SIM")
        return 1;
    return 0;
}

// The first failed check of a freshly read pattern: its second message line, or empty.
std::string failed_check(const Diffraction_Pattern &p) {
    if (p.x_min >= p.x_max)
        return "xmin value >= xmax value";
    // Must come before the next test, which reads the first and the last point and would index an
    // empty array.
    if (p.npts < 1)
        return "npts<1";
    if (p.x[0] >= p.x[static_cast<std::size_t>(p.npts) - 1])
        return "x(1)>=x(npts)";
    return {};
}

void new_data_info(Profile_Info &info, const std::string &folder, const std::string &name,
                   std::string_view kind, std::string_view format) {
    // Cleared first, so that nothing remains of a profile that used this slot before.
    Clear_Profile_Info(info);
    info.file_name = name;
    info.file_folder = folder;
    info.kind = std::string(kind);
    info.format_name = std::string(format);
}

// True when the x-space check lets the profile in slot k (1-based) stay; else its message.
bool xspace_kept(int k) {
    auto &l = Profile_List;
    // An odd flag rejects the profile and an even one keeps it. The starting -1 counts as odd, so
    // a flag left unset also rejects.
    int flag = -1;
    std::string message;
    Check_Profile_Xspace(l.Profiles[k - 1], l.ProfileInfos[k - 1], flag, message, 200);
    if (flag % 2 != 0) {
        Error_Message(trim_right(message));
        return false;
    }
    return true;
}

void remember(const std::string &path) {
    Add_Recent_File(path);
    Update_Recent_Files_Menu();
}

// Reads the patterns of a multi-pattern file; false when the call is to end.
void open_multi(const std::string &path, const std::string &folder, const std::string &name) {
    auto &l = Profile_List;
    // count starts as the size of work and afterwards bounds the loop over the patterns, so the
    // two numbers must agree.
    std::vector<Diffraction_Pattern> work(7);
    int count = 7;
    pat::Read_Multi_Patterns(path, work, count, "ISIS");
    if (pat::ERR_Patterns) {
        Error_Message("ERROR in file: " + name + CR + trim_right(pat::ERR_Patterns_Mess));
        return;
    }
    for (int i = 0; i < count; ++i) {
        // The limit before every pattern: a file of several banks may not overfill the list.
        if (l.nperfiles + 1 > Max_Profiles) {
            Error_Message(Max_Profiles_Message);
            return;
        }
        // The slot is claimed before the checks, because they work on the profile in place. Each
        // rejection below lowers nperfiles again, and the next pattern then reuses the slot.
        const int k = ++l.nperfiles;
        Diffraction_Pattern &p = l.Profiles[k - 1];
        Copy_Profile(work[i], p);
        p.file_name = name;
        std::string why = failed_check(p);
        if (!why.empty()) {
            Error_Message((why == "npts<1" ? "ERROR in file: " : "ERROR Opening file: ") + name +
                          CR + why);
            --l.nperfiles;
            // A bad pattern costs only itself; the other patterns of the file are still tried.
            continue;
        }
        if (static_cast<int>(p.x.size()) != p.npts)
            Resize_Profile_Arrays(p);
        new_data_info(l.ProfileInfos[k - 1], folder, name, "DATA", Data_Formats[13]);
        if (!xspace_kept(k)) {
            --l.nperfiles;
            continue;
        }
        remember(path);
    }
}

} // namespace

int Choose_Data_Format() {
    w::WDialogLoad(Format_Dialog);
    w::WDialogPutRadioButton(Format_Buttons[0]);
    w::WDialogShow(-1, -1, 0, w::Modal);
    int chosen = 0;
    if (w::WInfoDialog(w::ExitButton) == Ok_Button) {
        int id = 0;
        // Gives the identifier of the button that is set, not its position. The identifiers are
        // neither consecutive nor in order, so the position is searched for: 1601 is found at i =
        // 11 and gives 12, PANALYTICAL.
        w::WDialogGetRadioButton(Format_Buttons[0], id);
        for (std::size_t i = 0; i < Format_Buttons.size(); ++i)
            if (Format_Buttons[i] == id)
                chosen = static_cast<int>(i) + 1;
    }
    // Reached after Cancel too, so the dialog is unloaded on both ways out; the button has to be
    // read before this.
    w::WDialogUnload(Format_Dialog);
    return chosen;
}

// Settles the names, then one format for all of them, then reads file by file. Nothing in
// Profile_List changes until the format is known, so cancelling either dialog leaves the loaded
// profiles as they were.
void Open_Data_Files(const std::string &name, int /*length*/) {
    auto &l = Profile_List;
    const char sep = Plot_Config.PathSeparator;
    std::string folder;
    std::vector<std::string> names;
    if (trim_right(name).empty()) {
        w::WSelectFiles("Input Data File |*.dat;*.xy;*.xys;*.xye;*.gr;*.uxd;*.sub;*.udf;*.csv;"
                        "*.xrdml;*.bac;*.gsa;*.gss;*.sim|",
                        folder, names, "Select data files to open");
        if (w::WInfoDialog(w::ExitButtonCommon) != 1 || names.empty())
            return;
        // As the profile dialog does: the folder of the chosen files becomes the working one.
        if (!trim_right(folder).empty())
            w::IOsDirChange(folder);
    } else {
        const std::string whole = trim_right(name);
        const auto p = whole.rfind(sep);
        // With '/' as separator, /data/a.dat splits into /data and a.dat. A name without a
        // separator is looked for in the current directory. For /a.dat the folder is empty, and
        // the join below still gives /a.dat.
        if (p == std::string::npos) {
            folder = std::filesystem::current_path().string();
            names.push_back(whole);
        } else {
            folder = whole.substr(0, p);
            names.push_back(whole.substr(p + 1));
        }
    }

    // Every name after a NUL, as the selection is taken apart from its end.
    std::string selection(1, sep);
    // For a.dat and b.dat this builds the separator, NUL, a.dat, NUL, b.dat. The loop below cuts
    // from the end, so b.dat gets the first free slot.
    for (const std::string &n : names)
        selection += NUL + trim_right(n);

    // The extension of the last listed name (or of an earlier one when it has none).
    std::string ext;
    // Takes at most 10 characters from the last dot on, which may run into the next name. With
    // a.xye followed by b, the piece is .XYE, NUL, B, and the cut at the NUL leaves .XYE.
    if (const auto dot = selection.rfind('.'); dot != std::string::npos) {
        ext = upper(selection.substr(dot, 10));
        if (const auto z = ext.find(NUL); z != std::string::npos)
            ext.resize(z);
    }
    if (const int k = format_of_extension(ext); k != 0) {
        Data_Format_Index = k;
    } else {
        const int chosen = Choose_Data_Format();
        if (chosen == 0)
            return;
        // Set only after a choice, so Cancel keeps the format of the last load.
        Data_Format_Index = chosen;
    }
    const std::string_view format = Data_Formats[static_cast<std::size_t>(Data_Format_Index) - 1];

    const int at_entry = l.nperfiles;
    for (;;) {
        const auto z = selection.rfind(NUL);
        if (z == std::string::npos)
            break;
        const std::string file = selection.substr(z + 1);
        // Drops the NUL together with the name, so each pass shortens the text. The loop ends when
        // only the leading separator is left.
        selection.resize(z);
        if (l.nperfiles + 1 > Max_Profiles) {
            Error_Message(Max_Profiles_Message);
            break;
        }
        const std::string path = trim_right(folder) + sep + file;
        // One file of this format can fill several slots, so open_multi claims them itself and
        // shows its own messages. Whatever happens there, the batch goes on with the next file.
        if (Data_Format_Index == 14) {
            open_multi(path, folder, file);
            continue;
        }
        const int k = ++l.nperfiles;
        Diffraction_Pattern &p = l.Profiles[k - 1];
        // The slot can still hold the arrays and values of an earlier profile, so it is emptied
        // before the library reads into it.
        Clear_Profile(p);
        p = Diffraction_Pattern{};
        pat::Read_Pattern(path, p, format);
        std::string why;
        if (pat::ERR_Patterns) {
            Error_Message("ERROR in file: " + file + CR + trim_right(pat::ERR_Patterns_Mess));
            --l.nperfiles;
            // Unlike a failed x-space check, which skips one file, a read error or a failed check
            // ends the whole batch. Profiles loaded before it keep their slots.
            return;
        }
        why = failed_check(p);
        if (!why.empty()) {
            Error_Message("ERROR Opening file: " + file + CR + why);
            --l.nperfiles;
            return;
        }
        if (static_cast<int>(p.x.size()) != p.npts)
            Resize_Profile_Arrays(p);
        // A refined pattern carries a calculated profile: its points 2 to 10 are not all 0.
        float calc = 0;
        // Both bounds are needed, as a short pattern or one without calculated values has fewer
        // than 10 entries. With none the sum stays 0 and the pattern counts as plain data.
        for (int i = 1; i < 10 && i < p.npts && i < static_cast<int>(p.calculated.size()); ++i)
            calc += p.calculated[static_cast<std::size_t>(i)];
        // Only the first 20 slots can be marked as refined; from slot 21 on a pattern is entered
        // as DATA even with a calculated profile. The kind matters later, since Save_Buffer_File
        // writes only DATA profiles.
        const bool rietveld = k <= 20 && calc > 1.0e-4f;
        l.ProfileIsRietveld[static_cast<std::size_t>(k) - 1] = rietveld;
        new_data_info(l.ProfileInfos[k - 1], folder, file, rietveld ? "RIETV" : "DATA", format);
        if (!xspace_kept(k)) {
            --l.nperfiles;
            continue;
        }
        remember(path);
    }

    // Only the last slot is trimmed, whatever the batch held.
    if (l.nperfiles > 0)
        pat::Deallocate_Diffraction_Pattern(l.Profiles[l.nperfiles - 1],
                                            l.nperfiles <= 20 ? "RIETV" : "DATA");
    // True only when the list was empty before and now holds at least two profiles. Two files
    // added to three loaded ones give false.
    l.ProfilesUniform = at_entry == 0 && l.nperfiles > 1;
}

// ---- Buffer files ------------------------------------------------------------------------

void Save_Buffer_File() {
    std::string name;
    w::WSelectFile("Buffer Data File (*.buf)|*.buf|", w::SaveDialog, name, "Save Buffer Data File");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1 || trim_right(name).empty())
        return;
    name = trim_right(name);
    if (std::filesystem::exists(name)) {
        w::WMessageBox(w::YesNo, w::QuestionIcon, 2,
                       std::string("The file exist,") + CR + "Do you want overwrite it?",
                       "Over Write BUF file?");
        // Any answer but the first button keeps the existing file.
        if (w::WInfoDialog(w::ExitButtonCommon) != 1)
            return;
    }
    const auto &l = Profile_List;
    std::string text;
    for (int k = 0; k < l.nperfiles; ++k) {
        const Profile_Info &info = l.ProfileInfos[k];
        // Refined profiles are left out. If no DATA profile is loaded, the text is empty and an
        // empty file is written.
        if (trim_right(info.kind) != "DATA")
            continue;
        // One full path per line, for example /data/run1/a.dat.
        text += trim_right(info.file_folder) + Plot_Config.PathSeparator +
                trim_right(info.file_name) + "\n";
    }
    // Written whole and then put in place, so that a failed write leaves the old list.
    if (lkrn_runtime::replace_file_text(name, text) != 0)
        Error_Message("Unable to write buffer file!");
}

// Reads a list of files and loads them all in the one format chosen in the dialog; the extensions
// are not looked at here. A blank argument asks for the list first.
void Load_Buffer_File(const std::string &given) {
    auto &l = Profile_List;
    const char sep = Plot_Config.PathSeparator;
    std::string name = trim_right(given);
    if (name.empty()) {
        w::WSelectFile("Buffer Data File (*.buf)|*.buf|", w::LoadDialog, name,
                       "Load Buffer Data File");
        if (w::WInfoDialog(w::ExitButtonCommon) != 1)
            return;
        name = trim_right(name);
    }
    if (!std::filesystem::exists(name)) {
        w::WMessageBox(w::OKCancel, w::ExclamationIcon, 2, "File doesn't exist...",
                       "File doesn't exist");
        if (w::WInfoDialog(w::ExitButtonCommon) != 1)
            return;
    }
    // Entered before the list is read, so it appears among the recent files even if the format
    // dialog is then cancelled.
    remember(name);
    const int chosen = Choose_Data_Format();
    if (chosen == 0)
        return;
    Data_Format_Index = chosen;
    const std::string_view format = Data_Formats[static_cast<std::size_t>(chosen) - 1];
    Buffer_File_Type buffer;
    // Starts as a failure, so only a status set to 0 lets the load go on.
    int status = -1;
    std::string message;
    Read_Buffer_File(name, sep, buffer, status, message);
    if (status != 0) {
        Error_Message(message);
        return;
    }
    // A list without a title leaves the current plot title alone.
    if (buffer.titled)
        Plot_Preferences.multi_title = buffer.title;

    const int at_entry = l.nperfiles;
    for (const Buffer_Entry &e : buffer.entries) {
        if (l.nperfiles + 1 > Max_Profiles) {
            Error_Message(Max_Profiles_Message);
            return;
        }
        const std::string &folder = e.folder, &file = e.file, &path = e.path;
        lkrn_runtime::write_record(6, " Reading file: " + path);
        const int k = ++l.nperfiles;
        Diffraction_Pattern &p = l.Profiles[k - 1];
        Clear_Profile(p);
        p = Diffraction_Pattern{};
        pat::Read_Pattern(path, p, format);
        if (pat::ERR_Patterns) {
            // Only this file's slot goes; the profiles loaded before it stay.
            Error_Message("ERROR Opening file: " + file + CR + trim_right(pat::ERR_Patterns_Mess));
            --l.nperfiles;
            // The entries after a file that cannot be read are not tried, but the uniform flag
            // below is still brought up to date.
            break;
        }
        // Keeps only what follows the word, 4 being its length: "COMM  Sample A " becomes "Sample
        // A". A title without it is left as read.
        if (const auto c = p.title.find("COMM"); c != std::string::npos)
            p.title = left_adjust(p.title.substr(c + 4));
        // Done for each profile as it is loaded, whereas Open_Data_Files does it once for the last
        // slot.
        pat::Deallocate_Diffraction_Pattern(p, "DATA");
        new_data_info(l.ProfileInfos[k - 1], trim_right(folder), file, "DATA", format);
        if (!xspace_kept(k))
            --l.nperfiles;
    }
    l.ProfilesUniform = at_entry == 0 && l.nperfiles > 1;
}

// ---- Dialog resources --------------------------------------------------------------------

void Register_Data_File_Resources() {
    using K = kit::Field_Kind;
    // Describes the dialog that Choose_Data_Format loads by number. The identifiers must be the
    // ones used there: Ok_Button is the exit it accepts, and leaving by button 2 gives 0.
    kit::Dialog_Resource r;
    r.number = Format_Dialog;
    r.caption = "Format of the data file";
    r.fields.push_back({Format_Group, K::Label, "Format of data file:"});
    // The label at a position belongs to the button at the same position, so both tables need the
    // same order and length.
    for (std::size_t i = 0; i < Format_Buttons.size(); ++i)
        r.fields.push_back({Format_Buttons[i], K::Radio, Format_Labels[i]});
    r.fields.push_back({Ok_Button, K::Push_Button, "OK"});
    r.fields.push_back({2, K::Push_Button, "Cancel"});
    kit::register_dialog(r);
}

} // namespace lkrn_plotter
