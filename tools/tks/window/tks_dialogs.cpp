/*
 * Lays out and runs two modal dialogs, the toolbar settings (108) and the script starter (103).
 * Tables tie each field number to a member of Toolbar_Settings, and the same tables serve to fill
 * the fields, to read them back and to answer the Browse buttons. Toolbar_Settings_Dialog shows
 * its dialog again after each button until OK or Cancel; store_settings copies the fields into the
 * settings. Registration must come before loading, and the dialog must be selected again after a
 * file choice, because field calls work on the current dialog.
 */
#include "tools/tks/window/tks.h"

#include <string_view>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/process.h"

namespace lkrn_tks {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;

namespace {

constexpr int Settings_Dialog = 108;
constexpr int Script_Dialog = 103;

// Blanks only are stripped; a field of blanks reads as empty, which store_settings takes as no
// program.
std::string trimmed(std::string_view s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string_view::npos)
        return {};
    const auto b = s.find_last_not_of(' ');
    return std::string(s.substr(a, b - a + 1));
}

struct Run_Box {
    int field;
    // A pointer to member, so one loop can fill or read every check box without naming the flags.
    bool Toolbar_Settings_Type::*flag;
};
// The field numbers must match those in Register_Dialogs; a new flag needs a row here and a check
// box there.
constexpr Run_Box Run_Boxes[] = {
    {1011, &Toolbar_Settings_Type::r_fourier}, {1012, &Toolbar_Settings_Type::r_c2006},
    {1028, &Toolbar_Settings_Type::r_cur},     {1029, &Toolbar_Settings_Type::r_kst},
    {1031, &Toolbar_Settings_Type::r_vesta},   {1030, &Toolbar_Settings_Type::r_kstr},
};

struct Program_Field {
    int field;
    // Number of the Browse button that fills this field.
    int browse;
    const char *title;
    std::string Toolbar_Settings_Type::*setting;
};
const Program_Field Program_Fields[] = {
    {1014, 1040, "Select editor program", &Toolbar_Settings_Type::editor},
    {1015, 1041, "Select browser program", &Toolbar_Settings_Type::browser},
    {1001, 1042, "Select PDF viewer program", &Toolbar_Settings_Type::pdf_viewer},
    {1003, 1043, "Select PostScript viewer program", &Toolbar_Settings_Type::ps_viewer},
    {1053, 1054, "Select VESTA program", &Toolbar_Settings_Type::vesta},
};

struct Tool_Row {
    int program;
    int label;
    int browse;
    const char *title;
};
// The row order matters: row i is shown from and browsed into tools[i].
constexpr Tool_Row Tool_Rows[] = {
    {1005, 1019, 1034, "Select external program #1"},
    {1020, 1023, 1035, "Select external program #2"},
    {1024, 1027, 1036, "Select external program #3"},
};

// Reads from the dialog that is current, so the right one must be selected before the call.
std::string field(int id) {
    std::string s;
    w::WDialogGetString(id, s);
    return trimmed(s);
}

void store_settings() {
    auto &s = Toolbar_Settings;
    for (const Program_Field &p : Program_Fields)
        s.*p.setting = field(p.field);
    // Counting starts again, so rows emptied by the user drop out of the defined tools.
    s.tool_count = 0;
    for (const Tool_Row &r : Tool_Rows) {
        std::string program = field(r.program);
        // Empty rows are skipped and later ones move up: with rows 1 and 3 filled, they land in
        // tools[0] and tools[1] and tool_count is 2. A label without a program is dropped.
        if (program.empty())
            continue;
        std::string label = field(r.label);
        // Cut to the lengths noted at Tool_Record, 80 and 20; min keeps resize from padding
        // shorter texts.
        program.resize(std::min<std::size_t>(program.size(), 80));
        label.resize(std::min<std::size_t>(label.size(), 20));
        s.tools[s.tool_count++] = {program, label};
    }
    // Called once the records and tool_count are complete, since the labels come from them.
    Label_Tool_Items();
    s.prefix = field(1045);
    int state = 0;
    w::WDialogGetCheckBox(1032, state);
    s.behaviour = state ? "onTop" : "Expose";
    for (const Run_Box &b : Run_Boxes) {
        w::WDialogGetCheckBox(b.field, state);
        s.*b.flag = state != 0;
    }
    // The name also steers Run_Refinement, which treats a program beginning with "w" as a window
    // program and any other as a console one.
    Toolbar_State.refinement_program = s.r_kstr ? "kstr" : "wkstr";
}

// A Browse button: the chosen program is stored at once.
void browse(int button) {
    auto &s = Toolbar_Settings;
    // Offers the present value as the starting path and changes it only when a file was chosen.
    const auto choose = [](std::string &value, const char *title) {
        std::string path = value;
        w::WSelectFile("Programs files|*.exe;*|", w::LoadDialog + 4096, path, title);
        // Makes the settings dialog current again, so that the WDialogPutString calls below reach
        // its fields.
        w::WDialogSelect(Settings_Dialog);
        if (w::WInfoDialog(w::ExitButtonCommon) != 1)
            return false;
        value = path;
        return true;
    };
    // Writes straight into Toolbar_Settings, so a later Cancel does not bring the former program
    // back. A button that is in neither table changes nothing.
    for (const Program_Field &p : Program_Fields)
        if (p.browse == button && choose(s.*p.setting, p.title))
            w::WDialogPutString(p.field, s.*p.setting);
    for (int i = 0; i < 3; ++i) {
        const Tool_Row &r = Tool_Rows[i];
        if (r.browse != button)
            continue;
        // Starts from the text now in the field, which may have been typed and not yet stored.
        std::string program = field(r.program);
        if (choose(program, r.title)) {
            program.resize(std::min<std::size_t>(program.size(), 80));
            // Only the command is set here; the label and tool_count wait for store_settings.
            s.tools[i].command = program;
            w::WDialogPutString(r.program, program);
        }
    }
}

} // namespace

void Register_Dialogs() {
    using K = kit::Field_Kind;
    kit::Dialog_Resource d;
    d.number = Settings_Dialog;
    d.caption = "Settings for Kestrand Suite Toolbar";
    d.fields = {
        {1011, K::Check_Box, "Run automatically Fourier"},
        {1012, K::Check_Box, "Run automatically Curvista-2006"},
        {1028, K::Check_Box, "Run automatically Curvista"},
        {1029, K::Check_Box, "Run automatically KS_Studio"},
        {1031, K::Check_Box, "Run automatically VESTA"},
        {1030, K::Check_Box, "Run Kestrand Console (kstr) intead of wkstr"},
        {1061, K::Label, "Editor:"},
        {1014, K::String, ""},
        {1040, K::Push_Button, "Browse"},
        {1062, K::Label, "Browser:"},
        {1015, K::String, ""},
        {1041, K::Push_Button, "Browse"},
        {1063, K::Label, "PDF Viewer:"},
        {1001, K::String, ""},
        {1042, K::Push_Button, "Browse"},
        {1064, K::Label, "PS Viewer:"},
        {1003, K::String, ""},
        {1043, K::Push_Button, "Browse"},
        {1065, K::Label, "VESTA"},
        {1053, K::String, ""},
        {1054, K::Push_Button, "Browse"},
        {1066, K::Label, "Program 1:"},
        {1005, K::String, ""},
        {1034, K::Push_Button, "Browse"},
        {1067, K::Label, "Label Program:"},
        {1019, K::String, Not_Defined},
        {1068, K::Label, "Program 2:"},
        {1020, K::String, ""},
        {1035, K::Push_Button, "Browse"},
        {1069, K::Label, "Label Program:"},
        {1023, K::String, Not_Defined},
        {1070, K::Label, "Program 3:"},
        {1024, K::String, ""},
        {1036, K::Push_Button, "Browse"},
        {1071, K::Label, "Label Program:"},
        {1027, K::String, Not_Defined},
        {1032, K::Check_Box, "Toolbar always on TOP"},
        {1072, K::Label, "Prefix for console programs"},
        {1045, K::String, ""},
        {1033, K::Push_Button, "Save settings"},
        {1, K::Push_Button, "OK"},
        {2, K::Push_Button, "Cancel"},
    };
    // Each inner list holds the numbers of fields that belong together: label, entry and, where
    // there is one, its Browse button.
    d.companion.rows = {{{1061, 1014, 1040}}, {{1062, 1015, 1041}}, {{1063, 1001, 1042}},
                        {{1064, 1003, 1043}}, {{1065, 1053, 1054}}, {{1066, 1005, 1034}},
                        {{1067, 1019}},       {{1068, 1020, 1035}}, {{1069, 1023}},
                        {{1070, 1024, 1036}}, {{1071, 1027}},       {{1072, 1045}}};
    kit::register_dialog(d);

    kit::Dialog_Resource s;
    s.number = Script_Dialog;
    s.caption = "Running a Script File or a Program";
    s.fields = {{1007, K::Label, "Name of the Program/Script:"},
                {1046, K::String, ""},
                {1047, K::Push_Button, "Browse"},
                {1, K::Push_Button, "OK"},
                {2, K::Push_Button, "Cancel"}};
    s.companion.rows = {{{1046, 1047}}};
    kit::register_dialog(s);
}

void Toolbar_Settings_Dialog() {
    // A reference, not a copy: what store_settings and browse change is seen here at once.
    const auto &s = Toolbar_Settings;
    Register_Dialogs();
    w::WDialogLoad(Settings_Dialog);
    for (const Program_Field &p : Program_Fields)
        w::WDialogPutString(p.field, s.*p.setting);
    // All three records are shown, whatever tool_count is, and their labels replace the "Not
    // Defined" texts given at registration.
    for (int i = 0; i < 3; ++i) {
        w::WDialogPutString(Tool_Rows[i].program, s.tools[i].command);
        w::WDialogPutString(Tool_Rows[i].label, s.tools[i].label);
    }
    w::WDialogPutCheckBox(1032, trimmed(s.behaviour) == "onTop" ? 1 : 0);
    for (const Run_Box &b : Run_Boxes)
        w::WDialogPutCheckBox(b.field, s.*b.flag ? 1 : 0);
    w::WDialogPutString(1045, s.prefix);
    // Save settings and Browse keep the dialog open, so it is shown again after them; only OK,
    // Cancel or a close leaves the loop.
    for (;;) {
        w::WDialogShow(-1, -1, 0, w::Modal);
        const int button = w::WInfoDialog(w::ExitButton);
        if (button == 1) {
            store_settings();
            break;
        }
        if (button == 1033) {
            store_settings();
            Write_Toolbar_Settings("dialog_box");
            // Write_Toolbar_Settings may have asked for confirmation in between, so this dialog is
            // made current again.
            w::WDialogSelect(Settings_Dialog);
        } else if (button == 2 || button == 0) {
            // 0 is handled like Cancel. The fields are not read, but what Save settings or Browse
            // stored before stays.
            break;
        } else {
            browse(button);
        }
    }
    w::WDialogUnload(Settings_Dialog);
}

void Run_Script() {
    Register_Dialogs();
    w::WDialogLoad(Script_Dialog);
    for (;;) {
        w::WDialogShow(-1, -1, 0, w::Modal);
        const int button = w::WInfoDialog(w::ExitButton);
        if (button == 1047) {
            std::string path;
            w::WSelectFile("Programs/Scripts files|*.exe;*;*.bat|", w::LoadDialog + 4096, path,
                           "Select Script/Program");
            w::WDialogSelect(Script_Dialog);
            if (w::WInfoDialog(w::ExitButtonCommon) == 1) {
                // The chosen file's folder becomes the current one, as the dialog leaves it.
                const auto sep = path.rfind('/');
                // The separator is kept in the folder, so "/run.sh" gives "/" and not an empty
                // name; a bare file name changes no folder.
                if (sep != std::string::npos)
                    w::IOsDirChange(path.substr(0, sep + 1));
                w::WDialogPutString(1046, path);
            }
            // Shows the dialog again with the chosen path, which the user can still edit before
            // OK.
            continue;
        }
        if (button == 1) {
            // Read before the unload, while the dialog's fields still exist.
            const std::string name = field(1046);
            w::WDialogUnload(Script_Dialog);
            // The Prefix's words, then the script as one word.
            std::vector<std::string> words = lkrn_runtime::command_words(Toolbar_Settings.prefix);
            // With prefix "xterm -e" and the script "/tmp/a b.sh" the words are "xterm", "-e" and
            // "/tmp/a b.sh", the blank in the path kept. With an empty prefix the script itself
            // becomes the program; with both empty nothing starts.
            if (!name.empty())
                words.push_back(name);
            if (!words.empty()) {
                // Copied before the erase, which would overwrite or destroy the first word.
                const std::string program = words.front();
                words.erase(words.begin());
                // The console argument stays false because the prefix is already part of the
                // words.
                Run_Suite_Program(program, Wait_None, words);
            }
            return;
        }
        // Any button other than Browse and OK ends the dialog without starting a program.
        break;
    }
    w::WDialogUnload(Script_Dialog);
}

} // namespace lkrn_tks
