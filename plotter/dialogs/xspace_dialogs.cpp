/*
 * Changes the x-space of the loaded profiles and asks for the constants this needs.
 * Check_Profile_Xspace handles one new profile, with ask_constants as the question put to the
 * user; Convert_Xspace handles all loaded profiles at once. It looks up one or two steps in a
 * table, has the constants checked through a grid of all profiles when it starts from 2theta or
 * TOF, and then converts in place. All this works on Profile_List and Plot_State, whose one xspace
 * applies to every profile, so refusals must come before the first conversion.
 */
#include "plotter/dialogs/xspace_dialogs.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/dialogs/dialog_messages.h"
#include "plotter/files/xspace.h"
#include "plotter/menus/xspace_menus.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
using lkrn_gui_messages::Error_Message;
using lkrn_text::trim_right;

namespace {

constexpr char CR = '\r';
constexpr int Ok_Button = 1, Cancel_Button = 2;
constexpr int File_Field = 1315, Lambda_Field = 1314, Dtt1_Field = 1316, Dtt2_Field = 1317;

void show(const std::vector<std::string> &notices) {
    for (const std::string &n : notices)
        Error_Message(n);
}

// Loads dialog 124 or 134 with the file name and the constants, shows it modal and reads
// the constants back, also after Cancel; true when OK closed it.
bool ask_constants(Diffraction_Pattern &p, const Profile_Info &info, bool tof) {
    // conversion[0] holds the wavelength or dtt1, and conversion[1] is dtt2 for time of flight,
    // which is why one function can serve both dialogs.
    const int dialog = tof ? Dtt_Dialog : Lambda_Dialog;
    w::WDialogLoad(dialog);
    w::WDialogPutString(File_Field, trim_right(info.file_name));
    w::WDialogFieldState(File_Field, w::ReadOnly);
    if (tof) {
        w::WDialogPutReal(Dtt1_Field, p.conversion[0]);
        w::WDialogPutReal(Dtt2_Field, p.conversion[1]);
    } else {
        w::WDialogPutReal(Lambda_Field, p.conversion[0]);
    }
    w::WDialogShow(-1, -1, 0, w::Modal);
    const int button = w::WInfoDialog(w::ExitButton);
    // A constant that reads as no number leaves the profile's own and ends as Cancel does.
    std::string unread;
    // Stores a field that reads as a number and leaves the constant alone otherwise. Only the
    // first caption that failed is kept, so the user gets one message even when both fields are
    // bad.
    const auto take = [&unread](int field, const char *caption, float &constant) {
        if (const auto v = detail::read_real_field(field))
            constant = *v;
        else if (unread.empty())
            unread = caption;
    };
    if (tof) {
        take(Dtt1_Field, "dtt1", p.conversion[0]);
        take(Dtt2_Field, "dtt2", p.conversion[1]);
    } else {
        take(Lambda_Field, "Lambda", p.conversion[0]);
    }
    w::WDialogUnload(dialog);
    // The complaint is for OK only; after Cancel an unreadable field passes without a box.
    if (button == Ok_Button && !unread.empty())
        Error_Message(detail::unread_field_message(unread));
    return button == Ok_Button && unread.empty();
}

} // namespace

// ---- The check of a new profile ------------------------------------------------------

void Check_Profile_Xspace(Diffraction_Pattern &p, const Profile_Info &info, int &flag,
                          std::string &message, std::size_t length) {
    // Copied before the check, which may change the x-space; the menus are then set again only if
    // it did.
    const std::string before = Plot_State.xspace;
    std::vector<std::string> notices;
    Check_Xspace_Records(p, info, ask_constants, flag, message, notices, length);
    show(notices);
    if (Plot_State.xspace != before)
        Set_Xspace_Menus(Plot_State.xspace);
}

// ---- The conversion of all profiles ----------------------------------------------------

namespace {

// Describes one of the two grid dialogs, so that run_grid and the registration share their code.
// Index k of fields, labels, formats and initial belongs to grid column k + 2 and to headings[k +
// 1], since column 1 holds the file names.
struct Constant_Grid {
    int dialog;
    const char *caption;
    int grid;
    std::array<const char *, 3> headings;
    std::array<int, 2> fields; // 0: none
    std::array<const char *, 2> labels;
    std::array<const char *, 2> formats;
    std::array<float, 2> initial;
    const char *failure;
};

constexpr int Set_All = 1328;

// The second field is 0: there is no entry for a second wavelength, and run_grid makes that column
// read-only.
constexpr Constant_Grid Lambda_Grid = {Lambda_Grid_Dialog,
                                       "Convert Xspace",
                                       1305,
                                       {"Filename", "Lambda 1", "Lambda 2"},
                                       {1327, 0},
                                       {"Set wavelength", ""},
                                       {"(f12.4)", ""},
                                       {0.0f, 0.0f},
                                       "Invalid value of wavelength found in:"};
constexpr Constant_Grid Dtt_Grid = {Dtt_Grid_Dialog,
                                    "Convert Xspace from TOF",
                                    1318,
                                    {"Filename", "dtt1", "dtt2"},
                                    {1306, 1307},
                                    {"dtt1", "dtt2"},
                                    {"(f8.2)", "(f8.4)"},
                                    {0.0f, 0.0f},
                                    "Invalid values of ddt1/dtt2 found for:"};

// Only the first constant is judged: zero or below is invalid, whatever the second one holds.
bool invalid_constant(const Diffraction_Pattern &p) {
    return p.conversion[0] <= 0;
}

// The grid of every profile's constants until OK (stored, true) or Cancel (false).
bool run_grid(const Constant_Grid &g) {
    auto &l = Profile_List;
    const int n = l.nperfiles;
    w::WDialogLoad(g.dialog);
    w::WGridRows(g.grid, n);
    w::WGridState(g.grid, 1, w::ReadOnly);
    if (g.fields[1] == 0)
        w::WGridState(g.grid, 3, w::ReadOnly); // the second wavelength converts nothing
    for (int k = 0; k < 2; ++k)
        if (g.fields[k] != 0)
            w::WDialogPutReal(g.fields[k], g.initial[k], g.formats[k]);
    // Rows and columns of the grid count from 1, the profile arrays from 0: row i shows Profiles[i
    // - 1].
    for (int i = 1; i <= n; ++i) {
        const auto &p = l.Profiles[i - 1];
        w::WGridLabelRow(g.grid, i, lkrn_runtime::write_fmt("(i4)", {i}));
        w::WGridPutCellString(g.grid, 1, i, trim_right(l.ProfileInfos[i - 1].file_name));
        w::WGridPutCellReal(g.grid, 2, i, p.conversion[0]);
        w::WGridPutCellReal(g.grid, 3, i, p.conversion[1]);
    }
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    bool ok = false;
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        detail::wait_dialog_message(g.dialog, itype, m);
        if (itype == w::CloseRequest)
            break;
        if (itype != w::PushButton)
            continue;
        if (m.value1 == Set_All) {
            w::WDialogSelect(g.dialog);
            // Copies an entry field down its whole column, in the grid alone. A field that cannot
            // be read is reported and its column left as it was, while the other field is still
            // applied.
            for (int k = 0; k < 2; ++k) {
                if (g.fields[k] == 0)
                    continue;
                const auto v = detail::read_real_field(g.fields[k]);
                if (!v) {
                    Error_Message(detail::unread_field_message(g.labels[k]));
                    w::WDialogSelect(g.dialog);
                    continue;
                }
                for (int i = 1; i <= n; ++i)
                    w::WGridPutCellReal(g.grid, k + 2, i, *v);
            }
            continue;
        }
        if (m.value1 == Ok_Button) {
            // Every cell read before any is stored; one that reads as no number is named and
            // the grid stays for the correction.
            std::vector<std::array<float, 2>> typed(static_cast<std::size_t>(n));
            std::string unread;
            for (int i = 1; i <= n && unread.empty(); ++i)
                for (int k = 0; k < 2 && unread.empty(); ++k) {
                    // Called for its effect: it takes away an error left from earlier, so that the
                    // second call tells of this cell only.
                    w::WInfoError();
                    w::WGridGetCellReal(g.grid, k + 2, i, typed[i - 1][k]);
                    if (w::WInfoError() != 0)
                        unread = std::string(g.headings[k + 1]) + " of " +
                                 std::string(trim_right(l.ProfileInfos[i - 1].file_name));
                }
            if (!unread.empty()) {
                Error_Message(detail::unread_field_message(unread));
                w::WDialogSelect(g.dialog);
                continue;
            }
            for (int i = 1; i <= n; ++i) {
                auto &p = l.Profiles[i - 1];
                p.conversion[0] = typed[i - 1][0];
                p.conversion[1] = typed[i - 1][1];
            }
            ok = true;
            break;
        }
        if (m.value1 == Cancel_Button)
            break;
    }
    w::WDialogUnload(g.dialog);
    return ok;
}

// Shows the grid only if some profile has an invalid constant; with none, or with no profile
// loaded, status is 0 at once. After OK the profiles are tested again, since the grid accepts zero
// and negative numbers. status, not message, tells the outcome.
void check_all(const Constant_Grid &g, int &status, std::string &message) {
    const auto &l = Profile_List;
    status = 0;
    const auto first = l.Profiles.begin(), last = first + l.nperfiles;
    if (std::none_of(first, last, invalid_constant))
        return;
    if (!run_grid(g)) {
        status = -1;
        message = "Conversion of xspace cancelled";
        return;
    }
    // Starts with the heading and gets one line for each file that still fails, so the user sees
    // all of them together.
    message = std::string(g.failure) + CR;
    for (int i = 0; i < l.nperfiles; ++i) {
        if (!invalid_constant(l.Profiles[i]))
            continue;
        status = -1;
        message += std::string(trim_right(l.ProfileInfos[i].file_name)) + CR;
    }
}

using Step = void (*)(Diffraction_Pattern &, Profile_Info &);

// The steps that may delete excluded regions, with a box for each.
void two_theta_d(Diffraction_Pattern &p, Profile_Info &info) {
    // Convert_2Theta_D wants a list for its notices and so does not fit the Step type; this
    // wrapper takes the list, shows it and gives the table a function of the right form.
    std::vector<std::string> notices;
    Convert_2Theta_D(p, info, notices);
    show(notices);
}
void tof_d(Diffraction_Pattern &p, Profile_Info &info) {
    std::vector<std::string> notices;
    Convert_TOF_D(p, info, notices);
    show(notices);
}

} // namespace

void Check_All_Lambdas(int &status, std::string &message) {
    check_all(Lambda_Grid, status, message);
}
void Check_All_Dtt1(int &status, std::string &message) {
    check_all(Dtt_Grid, status, message);
}
// The grid opened on request: here it appears even when all constants are valid, and error means
// that it was cancelled or closed.
void Xspace_Wavelength_Grid(bool &error) {
    error = !run_grid(Lambda_Grid);
}
void Xspace_Dtt_Grid(bool &error) {
    error = !run_grid(Dtt_Grid);
}

// Either converts all profiles or, on a refusal, none, with the reason in message. The checks run
// from the names to the table and then to the constants, so the user is not asked for constants in
// a conversion that would be refused anyway.
void Convert_Xspace(const std::string &target_text, bool &error, std::string &message) {
    static constexpr std::array<std::string_view, 5> Targets = {"2theta", "TOF", "d-space",
                                                                "q-space", "s-space"};
    // Steps of each cell, current x-space by target; the empty cells are refusals.
    static constexpr std::array<std::array<std::array<Step, 2>, 5>, 5> Steps = {{
        {{{}, {}, {two_theta_d, nullptr}, {two_theta_d, Convert_D_Q}, {two_theta_d, Convert_D_S}}},
        {{{}, {}, {tof_d, nullptr}, {tof_d, Convert_D_Q}, {tof_d, Convert_D_S}}},
        {{{Convert_D_2Theta, nullptr},
          {Convert_D_TOF, nullptr},
          {},
          {Convert_D_Q, nullptr},
          {Convert_D_S, nullptr}}},
        {{{Convert_Q_D, Convert_D_2Theta},
          {Convert_Q_D, Convert_D_TOF},
          {Convert_Q_D, nullptr},
          {},
          {Convert_Q_S, nullptr}}},
        {{{Convert_S_D, Convert_D_2Theta},
          {Convert_S_D, Convert_D_TOF},
          {Convert_S_D, nullptr},
          {Convert_S_Q, nullptr},
          {}}},
    }};
    auto &l = Profile_List;
    // Set first, so that each early return below reports a refusal without saying so again; it is
    // cleared at the very end.
    error = true;
    const std::string target(trim_right(target_text));
    const std::string current(trim_right(Plot_State.xspace));
    if (target == current) {
        message = "Same xspace...";
        return;
    }
    const auto t = std::find(Targets.begin(), Targets.end(), target);
    if (t == Targets.end()) {
        message = "Unknown Xspace target";
        return;
    }
    const int col = static_cast<int>(t - Targets.begin());
    // Columns 0 and 1 are 2theta and TOF. When profiles of different scattering variables are
    // loaded together, no single one of these two suits them all.
    if (col <= 1 && Plot_State.MixedScatVar) {
        message = std::string("Profiles with diferent scat_var were loaded.") + CR +
                  "Unable to converter xspace to scar_var of origin.";
        return;
    }
    const auto c = std::find(Targets.begin(), Targets.end(), current);
    if (c == Targets.end()) {
        if (current == "mono")
            message = col == 4 ? "Conversion not posible" : "Conversion not possible";
        else
            message =
                (col == 3 ? "Curvista in unknown xspace  : " : "Curvista in unknown xspace : ") +
                current;
        return;
    }
    const int row = static_cast<int>(c - Targets.begin());
    const auto &cell = Steps[row][col];
    // Equal names have already returned, so of the empty cells only 2theta to TOF and TOF to
    // 2theta can get here.
    if (cell[0] == nullptr) {
        message = row == 0 ? "Fault in Curvista: Impossible to convert 2theta -> TOF"
                           : "Fault in Curvista: Impossible to convert TOF -> 2theta";
        return;
    }
    // From 2theta or TOF the constants are checked for all profiles before the first step. A bad
    // one found halfway would leave some profiles converted and others not.
    if (row <= 1) {
        int status = 0;
        (row == 0 ? Check_All_Lambdas : Check_All_Dtt1)(status, message);
        // Failure is odd, and -1 & 1 is 1. message was already filled by the check.
        if (status & 1)
            return;
    }
    // Each profile passes through its one or two steps in order before the next begins; the second
    // step takes the d values left by the first.
    for (int i = 0; i < l.nperfiles; ++i)
        for (Step step : cell)
            if (step)
                step(l.Profiles[i], l.ProfileInfos[i]);
    Set_Axis_Labels(target);
    error = false;
}

// ---- Dialog resources ------------------------------------------------------------------

void Register_Xspace_Resources() {
    using K = kit::Field_Kind;
    // Labels here take the field's number plus 100: Lambda_Field 1314 has label 1414. The button
    // numbers are the ones ask_constants and run_grid compare with.
    kit::Dialog_Resource lambda;
    lambda.number = Lambda_Dialog;
    lambda.caption = "Set lambda to...";
    lambda.fields = {{File_Field, K::String, ""},
                     {Lambda_Field + 100, K::Label, "Lambda :"},
                     {Lambda_Field, K::Real, ""},
                     {Ok_Button, K::Push_Button, "OK"},
                     {Cancel_Button, K::Push_Button, "Cancel"}};
    kit::register_dialog(lambda);

    kit::Dialog_Resource dtt;
    dtt.number = Dtt_Dialog;
    dtt.caption = "Set dtt1/dtt2 to...";
    dtt.fields = {{File_Field, K::String, ""},
                  {Dtt1_Field + 100, K::Label, "dtt1 :"},
                  {Dtt1_Field, K::Real, ""},
                  {Dtt2_Field + 100, K::Label, "dtt2 :"},
                  {Dtt2_Field, K::Real, ""},
                  {Ok_Button, K::Push_Button, "OK"},
                  {Cancel_Button, K::Push_Button, "Cancel"}};
    kit::register_dialog(dtt);

    // Both grid dialogs are built from their descriptions, so a change to a Constant_Grid reaches
    // the resource and run_grid together. An entry field numbered 0 is left out, with its label
    // and format.
    for (const Constant_Grid *g : {&Lambda_Grid, &Dtt_Grid}) {
        kit::Dialog_Resource r;
        r.number = g->dialog;
        r.caption = g->caption;
        r.fields = {{g->grid, K::Grid, ""}};
        for (int k = 0; k < 2; ++k) {
            if (g->fields[k] == 0)
                continue;
            r.fields.push_back({g->fields[k] + 100, K::Label, g->labels[k]});
            r.fields.push_back({g->fields[k], K::Real, ""});
            r.companion.formats.push_back({g->fields[k], g->formats[k]});
        }
        r.fields.push_back({Set_All, K::Push_Button, "Set all"});
        r.fields.push_back({Ok_Button, K::Push_Button, "OK"});
        r.fields.push_back({Cancel_Button, K::Push_Button, "Cancel"});
        const bool lambda_grid = g == &Lambda_Grid;
        const char *format = lambda_grid ? "(f10.4)" : "";
        // Declared with room for Max_Profiles rows; run_grid sets the number of rows to the
        // profiles loaded when it opens the dialog.
        r.companion.grids = {{g->grid,
                              Max_Profiles,
                              {{K::String, 30, g->headings[0], ""},
                               {K::Real, 12, g->headings[1], format},
                               {K::Real, 12, g->headings[2], format}},
                              4,
                              {}}};
        kit::register_dialog(r);
    }
}

} // namespace lkrn_plotter
