/*
 * Opens a refinement profile into the profile list and sends file names to the right opener by
 * their extension. Open_Prf_File reads into a fresh slot at the end of Profile_List and then
 * either keeps that slot or, when a PRF profile is already loaded, copies it over the old one if
 * the user agrees and gives the slot back. The count nperfiles and the slot contents have to
 * change together, as the count alone says which slots are in use.
 */
#include "plotter/dialogs/prf_open.h"

#include <string_view>

#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "plotter/dialogs/data_files.h"
#include "plotter/files/prf_reader.h"
#include "plotter/files/xspace.h"
#include "plotter/menus/recent_files_menu.h"
#include "plotter/menus/xspace_menus.h"
#include "plotter/state/plot_config.h"
#include "plotter/state/plot_state.h"
#include "plotter/state/profile_records.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
using lkrn_gui_messages::Error_Message;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

constexpr char CR = '\r';
constexpr char NUL = '\0';

} // namespace

void Open_Prf_File(const std::string &name, int /*length*/) {
    auto &l = Profile_List;
    const std::string_view whole = trim(name);
    std::string prf(whole.substr(0, std::min<std::size_t>(whole.size(), 250)));
    // The terminator pair a selection ends with.
    if (const auto z = prf.find(NUL); z != std::string::npos) {
        const std::string_view kept = trim_right(prf);
        if (kept.size() >= 2 && z == kept.size() - 2)
            prf.resize(z);
    }
    if (prf.find(NUL) != std::string::npos) {
        Error_Message("Trying to select more than one file!");
        return;
    }
    // A free slot is needed even when the new profile will replace the old one, because the file
    // is read into a slot of its own first.
    if (l.nperfiles >= Max_Profiles) {
        Error_Message(Max_Profiles_Message);
        return;
    }

    // k counts from 1 and the arrays from 0. The slot is claimed before the read, so a failed read
    // has to clear it and lower the count again.
    const int k = ++l.nperfiles;
    Diffraction_Pattern &p = l.Profiles[static_cast<std::size_t>(k - 1)];
    Profile_Info &info = l.ProfileInfos[static_cast<std::size_t>(k - 1)];
    int status = -1;
    std::string message;
    Read_Prf_File(prf, p, info, status, message, 200);
    if (status != 0) {
        Error_Message(std::string(trim_right(message)));
        Clear_Profile(p);
        Clear_Profile_Info(info);
        --l.nperfiles;
        return;
    }
    const std::string legend(trim(p.legend_x));
    Set_Axis_Labels(p.scattering_variable, std::string("PRF"),
                    legend.empty() ? std::nullopt : std::optional<std::string>(legend));

    if (l.PrfLoaded) {
        if (l.ProfilePRFactive < 1)
            Plot_Fault("Fault /vuviz_io_files/Open_Prf_File/37");
        // With two profiles loaded and the first active, the file is read into index 2; Yes copies
        // it to index 0, and the count goes from 3 back to 2.
        const std::size_t a = static_cast<std::size_t>(l.ProfilePRFactive - 1);
        w::WMessageBox(w::YesNo, w::ExclamationIcon, 2,
                       std::string("The main window contain a PRF profile:") + CR + CR +
                           std::string(trim_right(l.ProfileInfos[a].file_name)) + CR + CR +
                           "Do you want overwrite this profile?",
                       "Warning");
        if (w::WInfoDialog(w::ExitButtonCommon) == 1) {
            Copy_Profile(p, l.Profiles[a]);
            Copy_Profile_Info(info, l.ProfileInfos[a]);
        }
        // The slot read into is given back after either answer.
        Clear_Profile(p);
        Clear_Profile_Info(info);
        --l.nperfiles;
    }
    // Reached only after a good read, so a file that failed does not enter the recent list.
    Add_Recent_File(prf);
    Update_Recent_Files_Menu();
    l.PrfLoaded = true;
}

void Open_File_By_Extension(const std::string &name) {
    const std::string_view n = trim(name);
    if (n.empty()) {
        Error_Message("Bad name: len_trim=0");
        return;
    }
    // The last dot decides: "run.1.prf" gives ".prf". The comparison below is exact, so ".prf" and
    // ".PRF" are accepted, but ".Prf" ends as an unknown extension.
    const auto dot = n.rfind('.');
    if (dot == std::string_view::npos) {
        Error_Message("Bad name: without extension");
        return;
    }
    const std::string_view e = trim(n.substr(dot));
    const std::string ext(e.substr(0, std::min<std::size_t>(e.size(), 10)));
    const std::string file(n);
    auto any = [&ext](std::initializer_list<std::string_view> list) {
        for (std::string_view x : list)
            if (ext == x)
                return true;
        return false;
    };
    if (any({".buf", ".BUF"}))
        Load_Buffer_File(file);
    else if (any({".dat", ".DAT", ".xy", ".XY", ".xys", ".XYS", ".bac", ".BAC", ".gss", ".GSS"}))
        Open_Data_Files(file, static_cast<int>(file.size()));
    else if (any({".prf", ".PRF"}))
        Open_Prf_File(file);
    else
        Error_Message("Unknown file extension ");
}

} // namespace lkrn_plotter
