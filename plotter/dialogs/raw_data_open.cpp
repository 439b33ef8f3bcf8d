/*
 * Opens one raw file that yields a profile for each detector, after asking whether to correct for
 * efficiency. The answer goes into Profile_List before the read, the detector count is taken from
 * the file name, and the new profiles are then checked one by one. The file is taken whole or not
 * at all: any failure sets the profile count back to its value at entry.
 */
#include "plotter/dialogs/raw_data_open.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "plotter/dialogs/xspace_dialogs.h"
#include "plotter/files/raw_data_files.h"
#include "plotter/state/profile_records.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
using lkrn_gui_messages::Error_Message;

namespace {

constexpr int Ok_Button = 1, Correct_Button = 1525, Plain_Button = 1526;

// Strips blanks but not NULs, so the terminator pair of a selection is still there for the test in
// Open_Raw_Data_File.
std::string trim_right(std::string_view s) {
    const auto e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

} // namespace

void Open_Raw_Data_File(const std::string &given) {
    std::string name = trim_right(given.substr(0, std::min<std::size_t>(given.size(), 250)));
    if (const auto z = name.find('\0'); z != std::string::npos && z + 2 == name.size())
        name.resize(name.size() - 2);
    if (name.find('\0') != std::string::npos) {
        Error_Message("Trying to select more than one file!");
        return;
    }
    w::WDialogLoad(Raw_Efficiency_Dialog);
    w::WDialogPutRadioButton(Plain_Button);
    w::WDialogShow(-1, -1, 0, w::Modal);
    int chosen = Plain_Button;
    w::WDialogGetRadioButton(Correct_Button, chosen);
    if (chosen == Correct_Button)
        Profile_List.CorrectEfficiency = true;
    w::WDialogUnload(Raw_Efficiency_Dialog);

    // The text is looked for anywhere in the name, and a name with neither of the two gets 50.
    const int detectors = name.find(".tq2o") != std::string::npos  ? 20
                          : name.find(".hq4") != std::string::npos ? 70
                                                                   : 50;
    auto &l = Profile_List;
    const int at_entry = l.nperfiles;
    int flag = -1;
    std::string message;
    Read_Raw_Data_File(name, detectors, l.nperfiles, flag, message);
    // An odd flag means failure. -1 % 2 is -1 in C++, so the test has to be against 0 and not
    // against 1.
    if (flag % 2 != 0) {
        Error_Message(trim_right(message));
        l.nperfiles = at_entry;
        return;
    }
    // With 2 profiles loaded and 50 read, k runs from 2 to 51. If the one at 10 fails its check,
    // the count returns to 2 and those that passed are given up as well.
    for (int k = at_entry; k < l.nperfiles; ++k) {
        int check = -1;
        std::string why;
        Check_Profile_Xspace(l.Profiles[k], l.ProfileInfos[k], check, why, 200);
        if (check % 2 != 0) {
            Error_Message(trim_right(why));
            l.nperfiles = at_entry;
            return;
        }
    }
}

void Register_Raw_Data_Resources() {
    using K = kit::Field_Kind;
    kit::Dialog_Resource r;
    r.number = Raw_Efficiency_Dialog;
    r.caption = "Raw Data (Efficiency Correction)";
    r.fields = {{Correct_Button, K::Radio, "Correct for Efficiency"},
                {Plain_Button, K::Radio, "DO NOT correct for Efficiency"},
                {Ok_Button, K::Push_Button, "OK"}};
    kit::register_dialog(r);
}

} // namespace lkrn_plotter
