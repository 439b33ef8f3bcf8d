#include "tools/absensor/window/absensor_dialog.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/program_stop.h"
#include "library/symmetry_tables/sym_table.h"
#include "tools/absensor/absensor_check.h"

namespace lkrn_absensor_window {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace msg = lkrn_gui_messages;
using lkrn_gui_kit::Field_Kind;

namespace {

lkrn_absensor::Absensor_Input S;

constexpr std::string_view systems = "MOTRHC";

void register_dialog() {
    kit::Dialog_Resource d;
    d.number = Dialog_Main;
    d.caption = "Absensor Program";
    d.fields = {{1007, Field_Kind::Label, "General Information"},
                {1016, Field_Kind::Label, "CodeFile:"},
                {F_Code, Field_Kind::String, ""},
                {1017, Field_Kind::Label, "Title:"},
                {F_Title, Field_Kind::String, ""},
                {1019, Field_Kind::Label, "Cell Parameters:"},
                {F_Cell, Field_Kind::String, ""},
                {1021, Field_Kind::Label, "Lambda:"},
                {F_Lambda, Field_Kind::Real, ""},
                {1004, Field_Kind::Label, "Crystallographic System:"},
                {F_System, Field_Kind::List, ""},
                {F_Centred, Field_Kind::Check_Box, "Check centred lattices"},
                {1001, Field_Kind::Label, "Reflection File"},
                {1025, Field_Kind::Label, "File:"},
                {F_File, Field_Kind::String, ""},
                {F_Browse, Field_Kind::Push_Button, "Browse..."},
                {1023, Field_Kind::Label, "Format:"},
                {F_Format, Field_Kind::List, ""},
                {1014, Field_Kind::Label, "Setting Parameters"},
                {1013, Field_Kind::Label, "Intensity observed Def. (% Max. Intensity):"},
                {F_Threshold, Field_Kind::Real, ""},
                {1026, Field_Kind::Label, "Intensities > n * Sigma (Intensities) :"},
                {F_Nsigma, Field_Kind::Real, ""},
                {1009, Field_Kind::Label, "Max. Scattering Variable:"},
                {F_Max_Angle, Field_Kind::Real, ""},
                {1011, Field_Kind::Label, "Min. FWHM distance between 2 adjacent reflections:"},
                {F_Nfwhm, Field_Kind::Real, ""},
                {F_Run, Field_Kind::Push_Button, "Run"},
                {F_Exit, Field_Kind::Push_Button, "Exit"}};
    d.companion.menus = {{F_System,
                          {"Monoclinic", "Orthorhombic", "Tetragonal", "Trigonal/Rombohedral",
                           "Hexagonal", "Cubic", " "}},
                         {F_Format,
                          {"Single Crystal (Shelx Format)", "Single Crystal (Free Format)",
                           "Single Crystal (CIF format)", "Integrated Intensities (Powder data)"}}};
    d.companion.checks = {{F_Centred, 1}};
    d.companion.formats = {{F_Threshold, "(f8.2)"}, {F_Nsigma, "(f4.2)"}};
    d.companion.ranges = {{F_Threshold, 0, 3.4028e38}, {F_Nsigma, 0, 3.4028e38}};
    // The cell on a line of its own: beside the longest label the field showed two of its six
    // numbers.
    d.companion.rows = {{{1019, F_Cell}}, {{F_File, F_Browse}}};
    kit::register_dialog(d);
}

void states(bool powder) {
    for (int f : {1026, static_cast<int>(F_Nsigma)})
        w::WDialogFieldState(f, powder ? w::Disabled : w::Enabled);
    for (int f : {1009, static_cast<int>(F_Max_Angle), 1011, static_cast<int>(F_Nfwhm)})
        w::WDialogFieldState(f, powder ? w::Enabled : w::Disabled);
}

void browse() {
    std::string path;
    w::WSelectFile("Reflections File|*.hkl;*.cif|", w::LoadDialog, path, "Load Reflections File");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    path = path.substr(0, std::min<std::size_t>(path.size(), 150));
    const auto p = path.rfind(S.separator);
    S.work_dir = p == std::string::npos ? std::string() : path.substr(0, p + 1);
    w::WDialogPutString(F_File, path);
    std::string name = p == std::string::npos ? path : path.substr(p + 1);
    S.hkl_file = name;
    std::string low = path;
    for (char &c : low)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto dot = low.rfind('.');
    S.cif = dot != std::string::npos && low.substr(dot + 1) == "cif";
    std::string code;
    w::WDialogGetString(F_Code, code);
    if (code.find_first_not_of(' ') == std::string::npos) {
        std::string lname = name;
        for (char &c : lname)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto d = lname.find('.');
        S.code = d == std::string::npos ? std::string() : lname.substr(0, d);
        w::WDialogPutString(F_Code, S.code);
    }
    const auto head = lkrn_absensor::Read_Reflection_Header(path, S.cif, S);
    if (head.cell_text)
        w::WDialogPutString(F_Cell, *head.cell_text);
    if (head.lambda)
        w::WDialogPutString(F_Lambda, head.lambda_text);
    if (head.system_entry != 0)
        w::WDialogPutOption(F_System, head.system_entry);
    if (head.format_entry != 0)
        w::WDialogPutOption(F_Format, head.format_entry);
    if (!S.cif) {
        states(S.powder);
        w::WDialogPutReal(F_Threshold, S.threshold, "(f8.2)");
        if (S.powder) {
            w::WDialogPutReal(F_Max_Angle, S.max_angle);
            w::WDialogPutReal(F_Nfwhm, S.nfwhm);
        } else {
            w::WDialogPutReal(F_Nsigma, S.nsigma, "(f4.2)");
        }
    }
}

// False when the check ended the program.
bool run() {
    Get_Absensor_Fields();
    if (S.input_error)
        return true;
    try {
        lkrn_absensor::Check_Space_Groups(S);
    } catch (const lkrn_runtime::Program_Stop &) {
        return false;
    }
    return true;
}

} // namespace

void Put_Absensor_Fields() {
    w::WDialogPutString(F_Code, S.code);
    w::WDialogPutString(F_Title, S.title);
    if (S.cell[0] > 0.1f || S.cell[1] > 0.1f || S.cell[2] > 0.1f)
        w::WDialogPutString(
            F_Cell,
            w::IRealToString(S.cell[0], "(f8.4)") + w::IRealToString(S.cell[1], "(f8.4)") +
                w::IRealToString(S.cell[2], "(f8.4)") + w::IRealToString(S.angles[0], "(f8.3)") +
                w::IRealToString(S.angles[1], "(f8.3)") + w::IRealToString(S.angles[2], "(f8.3)"));
    if (S.lambda > 0.05f)
        w::WDialogPutReal(F_Lambda, S.lambda, "(f12.4)");
    const auto e = systems.find(S.crystal_system);
    if (e != std::string_view::npos)
        w::WDialogPutOption(F_System, static_cast<int>(e) + 1);
    w::WDialogPutCheckBox(F_Centred, S.centring == 'Y' || S.centring == 'y' ? 1 : 0);
    w::WDialogPutString(F_File, S.hkl_file);
    if (S.format >= 0 && S.format <= 2) {
        w::WDialogPutOption(F_Format, S.format + 1);
        S.powder = false;
        states(false);
        w::WDialogPutReal(F_Nsigma, S.nsigma, "(f4.2)");
    }
    if (S.powder) {
        w::WDialogPutOption(F_Format, 4);
        states(true);
        w::WDialogPutReal(F_Max_Angle, S.max_angle);
        w::WDialogPutReal(F_Nfwhm, S.nfwhm);
    }
    w::WDialogPutReal(F_Threshold, S.threshold, "(f8.2)");
    w::WMessageEnable(w::FieldChanged, 1);
}

void Get_Absensor_Fields() {
    S.input_error = false;
    w::WInfoError();
    w::WDialogGetString(F_Code, S.code);
    w::WDialogGetString(F_Title, S.title);
    std::string cell;
    w::WDialogGetString(F_Cell, cell);
    if (!lkrn_absensor::Read_Cell_Text(cell, S))
        return;
    w::WDialogGetReal(F_Lambda, S.lambda);
    int on = 0;
    w::WDialogGetCheckBox(F_Centred, on);
    S.centring = on ? 'Y' : 'N';
    S.centred_groups = on != 0;
    int entry = 0;
    w::WDialogGetMenu(F_System, entry);
    S.crystal_system = entry >= 1 && entry <= 6 ? systems[entry - 1] : ' ';
    w::WDialogGetString(F_File, S.hkl_file);
    w::WDialogGetReal(F_Threshold, S.threshold);
    w::WDialogGetMenu(F_Format, entry);
    if (entry >= 1 && entry <= 3) {
        S.format = entry - 1;
        S.powder = false;
        w::WDialogGetReal(F_Nsigma, S.nsigma);
    } else {
        S.powder = true;
        w::WDialogGetReal(F_Max_Angle, S.max_angle);
        w::WDialogGetReal(F_Nfwhm, S.nfwhm);
    }
    if (w::WInfoError() != 0 || S.hkl_file.find_first_not_of(' ') == std::string::npos) {
        msg::Warning_Message("Please, Check your Input Information. Try again!");
        S.input_error = true;
    }
}

bool Absensor_Start(const std::vector<std::string> &args) {
    lkrn_absensor::Messages.error = [](std::string_view t) { msg::Error_Message(t); };
    lkrn_absensor::Messages.titled = [](std::string_view t, std::string_view title) {
        msg::Titled_Message(t, title);
    };
    lkrn_absensor::Messages.info_window = [](std::string_view t, std::optional<int> mode) {
        msg::Write_Info_Window(t, mode);
    };
    S = {};
    S.system_kind = w::IOsOpSystem() == w::OsWindows ? "WIND" : "UNIX";
    S.separator = w::IOsPathSeparator();
    w::IOsVariable("KESTRAND", S.suite_folder);
    w::IOsDirName(S.work_dir);
    if (S.work_dir.empty() || S.work_dir.back() != S.separator)
        S.work_dir += S.separator;
    lkrn_symmetry_tables::set_spgr_info();
    if (!args.empty())
        lkrn_absensor::Read_Absensor_Command_Line(args[0], S);
    register_dialog();
    if (!S.cmdline_file.empty()) {
        lkrn_absensor::Read_Absensor_Input(S);
        if (S.input_error)
            return false;
    }
    w::WDialogLoad(Dialog_Main);
    w::WDialogShow(-1, -1, 0, w::Modeless);
    Put_Absensor_Fields();
    return true;
}

bool Absensor_Handle(int itype, const w::Win_Message &m) {
    if (itype == w::CloseRequest)
        return false;
    if (itype == w::FieldChanged && m.value1 == F_Format && m.value2 == F_Format) {
        int entry = 0;
        w::WDialogGetMenu(F_Format, entry);
        S.powder = entry == 4;
        if (!S.powder)
            S.format = entry - 1;
        states(S.powder);
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case Help_Button:
        if (S.suite_folder.find_first_not_of(' ') != std::string::npos)
            w::WHelpFile(S.suite_folder + S.separator + "Html" + S.separator + "absensor.html");
        break;
    case F_Browse:
        browse();
        break;
    case F_Run:
        return run();
    case F_Exit:
        if (lkrn_gui_messages::Info_Window_State.open) {
            msg::Write_Info_Window("   ");
            msg::Write_Info_Window(" Program finished OK!");
            msg::Write_Info_Window("   ");
        }
        w::WDialogUnload(Dialog_Main);
        return false;
    default:
        break;
    }
    return true;
}

int absensor_main(const std::vector<std::string> &args) {
    if (!Absensor_Start(args)) {
        lkrn_symmetry_tables::remove_spgr_info();
        return 1;
    }
    int itype = 0;
    w::Win_Message m;
    do
        w::WMessage(itype, m);
    while (Absensor_Handle(itype, m));
    lkrn_symmetry_tables::remove_spgr_info();
    return 0;
}

} // namespace lkrn_absensor_window
