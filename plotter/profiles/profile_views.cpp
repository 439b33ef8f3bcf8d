/*
 * Runs the dialogs that change how loaded profiles are shown, by editing Plot_State, the
 * visibility flags in Profile_List and the conversion constants of the first profile. The focus
 * dialog is modal; the others are semi-modeless, and each handles messages in its own loop until
 * it is closed. The player borrows the visibility flags and the curve styles, then puts both back
 * when its loop ends. Dialogs that need FieldChanged messages switch them on before their loop and
 * off after it. Profiles, grid rows and menu items are numbered from 1, vectors from 0.
 */
#include "plotter/profiles/profile_views.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/dialogs/data_files.h"
#include "plotter/dialogs/dialog_messages.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/state/plot_preferences.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace rt = lkrn_runtime;
using lkrn_gui_messages::Error_Message;
using lkrn_text::trim;

namespace {

constexpr int Ok_Button = 1, Cancel_Button = 2;
// Field numbers are repeated between dialogs: 1714 is Focus_Ymin here and a label in the spectral
// lines dialog, and 1 and 2 are buttons in several. The dialog currently selected decides which
// field a call means.
constexpr int Focus_Dlg = 193, Focus_Xmin = 1716, Focus_Xmax = 1717, Focus_Ymin = 1714,
              Focus_Ymax = 1715;
constexpr int Show_Dlg = 119, Prf_Box = 1032, Show_Ycalc = 1040, Show_Difference = 1042,
              Show_Reflections = 1044, Show_Background = 1739, Show_Grid = 1033, Apply_Button = 1,
              Return_Button = 2, Show_All = 1043, Show_None = 1408;
constexpr int Save_Buffer_Command = 40009;
constexpr int Lines_Dlg = 191, Anode_List = 1712, Lines_Grid = 1713;
constexpr int Player_Dlg = 147, Speed = 1347, Play = 1348, Pause = 1349, Stop = 1350,
              Exit_Button = 1351, Step = 1354, Auto_Repeat = 1353, Reverse = 1355, Keep = 1734,
              Profile_Text = 1315, Title_Text = 1352, Temperature_Text = 1735, Progress = 1221;
constexpr int Player_Timer = 1;

// The order must match that of show_flags(), since ShowProfile_Config pairs box k with flag k.
constexpr std::array<int, 4> Show_Boxes = {Show_Ycalc, Show_Difference, Show_Reflections,
                                           Show_Background};

// Returns pointers into Plot_State, so a write through them changes the drawing flags directly.
std::array<bool *, 4> show_flags() {
    auto &s = Plot_State;
    return {&s.ShowYcalc, &s.ShowDifference, &s.ShowReflections, &s.ShowBackground};
}

// Takes a 1-based anode number. With 0, the "User define" choice, the three K rows are blanked for
// typing; the tungsten row is written either way because it does not depend on the anode.
void fill_lines(int anode) {
    for (int r = 1; r <= 3; ++r) {
        if (anode >= 1)
            w::WGridPutCellReal(Lines_Grid, 1, r, Anode_Table[anode - 1].lines[r - 1], "(f8.5)");
        else
            w::WGridPutCellString(Lines_Grid, 1, r, "");
    }
    w::WGridPutCellReal(Lines_Grid, 1, 4, L_Alpha1_W, "(f8.5)");
}

bool box_ticked(int field) {
    int ticked = 0;
    w::WDialogGetCheckBox(field, ticked);
    return ticked != 0;
}

// The player's run: the profile shown last, whether the timer runs and its period.
struct Player {
    // Number of the current profile, from 1 to nperfiles; vectors are read at k - 1.
    int k = 1;
    // first_text is true until the first temperature line has been written, and selects the
    // slightly narrower spacing in Player_Temperature_Text.
    bool playing = false, first_text = true;
    // Milliseconds between two profiles while the timer runs.
    int period = 1000;

    // With keep, profile i is added to those already visible, so the curves pile up; without it, i
    // becomes the only one.
    void show_only(int i, bool keep) {
        auto &shown = Profile_List.ProfileVisible;
        if (!keep)
            std::fill(shown.begin(), shown.end(), false);
        shown[i - 1] = true;
    }
    void texts() {
        const auto &p = Profile_List.Profiles[k - 1];
        w::WDialogPutProgressBar(Progress, k);
        w::WDialogPutString(Profile_Text, trim(Profile_List.ProfileInfos[k - 1].file_name));
        w::WDialogPutString(Title_Text, trim(p.title));
        w::WDialogPutString(Temperature_Text,
                            Player_Temperature_Text(p.sample_temperature, first_text));
        first_text = false;
    }
    // Drawing is followed by selecting the player dialog again, because the field calls that come
    // later name no dialog and act on the selected one.
    void shown_again() {
        texts();
        Plot_Draw();
        w::WDialogSelect(Player_Dlg);
    }
    // A period of 0 stops the timer. Calling this with true while already playing sets the timer
    // anew, which is how a changed speed takes effect. Play and Step are disabled during a run,
    // leaving Pause and Stop to end it.
    void run(bool on) {
        playing = on;
        w::WDialogFieldState(Play, on ? w::Disabled : w::Enabled);
        w::WDialogFieldState(Step, on ? w::Disabled : w::Enabled);
        w::WMessageTimer(on ? period : 0, Player_Timer);
    }
    // Moves one profile on, or back with Reverse ticked. With 5 profiles and k = 5 going forward,
    // Auto repeat wraps to 1; without it a timer tick ends the run, and a press of Step just draws
    // profile 5 again. The three boxes are read at each call, so they can be changed during play.
    void advance(bool timer) {
        const int n = Profile_List.nperfiles;
        const bool repeat = box_ticked(Auto_Repeat), back = box_ticked(Reverse);
        const bool keep = box_ticked(Keep);
        const bool at_end = back ? k <= 1 : k >= n;
        if (!at_end) {
            k += back ? -1 : 1;
        } else if (repeat) {
            k = back ? n : 1;
            // A new round starts from an empty plot even with Keep ticked; otherwise the curves of
            // the previous round would remain visible.
            show_only(k, false);
        } else if (timer) {
            run(false);
        }
        show_only(k, keep);
        shown_again();
    }
};

} // namespace

// The negated comparison also gives a blank for NaN. For t = 300 the line reads 300.00 K followed
// by 26.84 C.
std::string Player_Temperature_Text(float t, bool first) {
    if (!(t > 0.0001f))
        return "";
    return rt::write_fmt("(f8.2,a)", {t, first ? " K   " : " K    "}) +
           rt::write_fmt("(f8.2,a)", {t - 273.16f, " C"});
}

void Play_Profiles() {
    auto &l = Profile_List;
    auto &pref = Plot_Preferences;
    const int n = l.nperfiles;
    if (n < 1)
        return;
    // Copies, not references: the flags and styles themselves are overwritten while playing, and
    // these are what the end of the function restores.
    const std::vector<bool> shown_before = l.ProfileVisible;
    const auto styles_before = pref.curves;
    // Every curve takes the first style, so the look does not change from one profile to the next.
    pref.curves.fill(styles_before[0]);
    w::WDialogLoad(Player_Dlg);
    w::WDialogRangeProgressBar(Progress, 1, n);
    w::WDialogRangeTrackBar(Speed, 2, 100);
    w::WDialogPutTrackBar(Speed, 10);
    w::WDialogPutCheckBox(Auto_Repeat, 1);
    w::WDialogPutCheckBox(Reverse, 0);
    w::WDialogPutCheckBox(Keep, 0);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Without this the loop would not hear of movements of the speed bar.
    w::WMessageEnable(w::FieldChanged, 1);
    Player player;
    // Matches the track bar's starting position of 10, that is one profile per second.
    player.period = 10000 / 10;
    player.show_only(1, false);
    player.shown_again();
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        w::WMessage(itype, m);
        // A tick may still arrive after Pause or Stop, so it is acted on only while playing is
        // set.
        if (itype == w::TimeExpired && m.value1 == Player_Timer) {
            if (player.playing)
                player.advance(true);
            continue;
        }
        // Window 0 is the main window; when it is uncovered the stored picture is put back without
        // drawing the profiles again.
        if (m.win == 0 && itype == w::Expose) {
            Show_Backing_Bitmap();
            continue;
        }
        if (m.win != Player_Dlg)
            continue;
        if (itype == w::CloseRequest)
            break;
        if (itype == w::FieldChanged && (m.value1 == Speed || m.value2 == Speed)) {
            int position = 10;
            w::WDialogGetTrackBar(Speed, position);
            // The bar's position is in tenths of a file per second: 2 gives 5000 ms, or 0.2
            // files/s, and 100 gives 100 ms, or 10 files/s. The lower bound of 1 keeps the
            // division from meeting zero.
            player.period = 10000 / std::max(1, position);
            if (player.playing)
                player.run(true);
            continue;
        }
        if (itype != w::PushButton)
            continue;
        if (m.value1 == Exit_Button)
            break;
        if (m.value1 == Play) {
            player.run(true);
        } else if (m.value1 == Pause) {
            player.run(false);
        } else if (m.value1 == Stop) {
            // Stop returns to profile 1 in either direction, whereas Pause leaves k where it is.
            // With Keep ticked, the curves already visible stay.
            player.run(false);
            player.k = 1;
            player.show_only(1, box_ticked(Keep));
            player.shown_again();
        } else if (m.value1 == Step) {
            player.advance(false);
        }
    }
    // Both ways out of the loop arrive here, so the timer is stopped and the borrowed state
    // restored however the player is closed.
    w::WMessageEnable(w::FieldChanged, 0);
    w::WMessageTimer(0, Player_Timer);
    w::WDialogUnload(Player_Dlg);
    l.ProfileVisible = shown_before;
    pref.curves = styles_before;
}

// The first match in table order wins. Cu is third in the table, so a wavelength near its K-alpha1
// returns 3. The negated test turns NaN away together with values that are too small.
int Anode_Of_Wavelength(float lambda) {
    if (!(lambda > 0.05f))
        return 0;
    for (std::size_t k = 0; k < Anode_Table.size(); ++k)
        if (std::abs(Anode_Table[k].lines[0] - lambda) <= 0.01f)
            return static_cast<int>(k) + 1;
    return 0;
}

void Focus_Dialog(bool &error, std::string &message) {
    auto &s = Plot_State;
    w::WDialogLoad(Focus_Dlg);
    w::WDialogPutReal(Focus_Xmin, s.Xmin);
    w::WDialogPutReal(Focus_Xmax, s.Xmax);
    w::WDialogPutReal(Focus_Ymin, s.Ymin);
    w::WDialogPutReal(Focus_Ymax, s.Ymax);
    w::WDialogShow(-1, -1, 0, w::Modal);
    error = w::WInfoDialog(w::ExitButton) != Ok_Button;
    if (error) {
        message = "Cancelled";
    } else {
        // All four read or none is taken.
        const std::array<std::pair<int, const char *>, 4> fields = {{{Focus_Xmin, "Xmin"},
                                                                     {Focus_Xmax, "Xmax"},
                                                                     {Focus_Ymin, "Ymin"},
                                                                     {Focus_Ymax, "Ymax"}}};
        // Values wait here until the four fields have been read; the first unreadable one ends the
        // loop, and its name goes into the message.
        std::array<float, 4> typed{};
        for (std::size_t k = 0; k < fields.size() && !error; ++k) {
            const auto v = detail::read_real_field(fields[k].first);
            if (v) {
                typed[k] = *v;
            } else {
                error = true;
                message = detail::unread_field_message(fields[k].second);
            }
        }
        if (!error) {
            s.Xmin = typed[0];
            s.Xmax = typed[1];
            s.Ymin = typed[2];
            s.Ymax = typed[3];
        }
    }
    // Unloaded last on every path, since the typed values are read from the dialog's fields.
    w::WDialogUnload(Focus_Dlg);
}

void ShowProfile_Config() {
    auto &l = Profile_List;
    // Nothing to show or hide.
    if (l.nperfiles < 1)
        return;
    const int n = l.nperfiles;
    w::WDialogLoad(Show_Dlg);
    // True only if a refinement profile is loaded and its 1-based number lies within the list,
    // which also makes the index used for its name valid. Without it the four part boxes are
    // disabled and their flags are left alone.
    const bool prf = l.PrfLoaded && l.ProfilePRFactive >= 1 && l.ProfilePRFactive <= n;
    w::WDialogPutString(
        Prf_Box, prf ? "File PRF loaded : " +
                           std::string(trim(l.ProfileInfos[l.ProfilePRFactive - 1].file_name)) + " "
                     : "File PRF loaded : <<< none >>> ");
    w::WDialogFieldState(Prf_Box, prf ? w::Enabled : w::Disabled);
    const auto flags = show_flags();
    for (int k = 0; k < 4; ++k) {
        w::WDialogFieldState(Show_Boxes[k], prf ? w::Enabled : w::Disabled);
        if (prf)
            w::WDialogPutCheckBox(Show_Boxes[k], *flags[k] ? 1 : 0);
    }
    w::WGridRows(Show_Grid, n);
    for (int i = 1; i <= n; ++i) {
        w::WGridLabelRow(Show_Grid, i, rt::write_fmt("(i4)", {i}));
        w::WGridPutCellString(Show_Grid, 1, i, trim(l.ProfileInfos[i - 1].file_name));
        w::WGridPutCellString(Show_Grid, 2, i, trim(l.ProfileInfos[i - 1].kind));
        w::WGridPutCellCheckBox(Show_Grid, 3, i, l.ProfileVisible[i - 1] ? 1 : 0);
        w::WGridPutCellString(Show_Grid, 4, i, trim(l.Profiles[i - 1].title));
    }
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        w::WMessage(itype, m);
        // While this dialog is open the loop also serves the main window: it repaints on Expose
        // and still obeys the command that saves the buffer. Other messages from that window are
        // dropped.
        if (m.win == 0) {
            if (itype == w::Expose)
                Plot_Refresh();
            else if (itype == w::MenuSelect && m.value1 == Save_Buffer_Command)
                Save_Buffer_File();
            continue;
        }
        if (m.win != Show_Dlg)
            continue;
        if (itype == w::CloseRequest || (itype == w::PushButton && m.value1 == Return_Button))
            break;
        if (itype != w::PushButton)
            continue;
        // Both buttons set the visibility flags along with the ticks, but the plot is not redrawn
        // until Apply.
        if (m.value1 == Show_All || m.value1 == Show_None) {
            const bool on = m.value1 == Show_All;
            for (int i = 1; i <= n; ++i) {
                l.ProfileVisible[i - 1] = on;
                w::WGridPutCellCheckBox(Show_Grid, 3, i, on ? 1 : 0);
            }
        } else if (m.value1 == Apply_Button) {
            // The boxes are read back only when they were filled at the start; otherwise their
            // unset state would overwrite the flags.
            if (prf)
                for (int k = 0; k < 4; ++k) {
                    int ticked = 0;
                    w::WDialogGetCheckBox(Show_Boxes[k], ticked);
                    *flags[k] = ticked != 0;
                }
            for (int i = 1; i <= n; ++i) {
                int ticked = 0;
                w::WGridGetCellCheckBox(Show_Grid, 3, i, ticked);
                l.ProfileVisible[i - 1] = ticked != 0;
            }
            Plot_Draw();
            // Plot_Draw works on the plot, so the dialog is selected again before the next field
            // or grid call.
            w::WDialogSelect(Show_Dlg);
        }
    }
    w::WDialogUnload(Show_Dlg);
}

void Spectral_Lines_Dialog() {
    auto &l = Profile_List;
    if (l.nperfiles < 1)
        return;
    // A reference into the vector, held while the dialog is open: the list of profiles must not be
    // resized before the function returns.
    auto &p = l.Profiles[0];
    w::WDialogLoad(Lines_Dlg);
    // "User define" takes the first place, so list item = anode number + 1. Cu, number 3, is item
    // 4, and an unrecognised wavelength, number 0, selects "User define".
    std::vector<std::string> items = {"User define"};
    for (const auto &a : Anode_Table)
        items.emplace_back(a.name);
    const int anode = Anode_Of_Wavelength(p.conversion[0]);
    w::WDialogPutMenu(Anode_List, items, static_cast<int>(items.size()), anode + 1);
    w::WGridRows(Lines_Grid, 4);
    const char *rows[] = {"K-alpha1", "K-alpha2", "K-beta", "L-alpha1 (W)"};
    for (int r = 1; r <= 4; ++r)
        w::WGridLabelRow(Lines_Grid, r, rows[r - 1]);
    fill_lines(anode);
    // The tungsten wavelength is a fixed constant shown for reference; OK reads rows 1 to 3 only.
    w::WGridStateCell(Lines_Grid, 1, 4, w::ReadOnly);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    w::WMessageEnable(w::FieldChanged, 1);
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        detail::wait_dialog_message(Lines_Dlg, itype, m);
        if (itype == w::CloseRequest || (itype == w::PushButton && m.value1 == Cancel_Button))
            break;
        // The list may be named as either field of the message, so both values are tested.
        // Choosing an anode only refills the grid; the profile's constants are not touched until
        // OK.
        if (itype == w::FieldChanged && (m.value1 == Anode_List || m.value2 == Anode_List)) {
            int choice = 1;
            w::WDialogGetMenu(Anode_List, choice);
            fill_lines(choice - 1);
            continue;
        }
        if (itype != w::PushButton || m.value1 != Ok_Button)
            continue;
        // Rows 1 to 3 go to the first, second and fourth conversion constants.
        constexpr std::array<int, 3> slots = {0, 1, 3};
        bool undefined = false;
        for (int r = 1; r <= 3; ++r) {
            std::string text;
            w::WGridGetCellString(Lines_Grid, 1, r, text);
            // A blank cell means "leave this constant as it is", not zero.
            if (trim(text).empty())
                continue;
            float v = 0;
            // Called for its side effect: it clears any earlier error, so that the call after the
            // read reports on this cell alone.
            w::WInfoError();
            w::WGridGetCellReal(Lines_Grid, 1, r, v);
            if (w::WInfoError() != 0) {
                undefined = true;
                continue;
            }
            p.conversion[slots[r - 1]] = v;
        }
        if (undefined) {
            Error_Message("Some values were undefined");
            continue;
        }
        // Looks at the stored constants rather than the cells, so a row left blank is refused too
        // if its constant was never set. Negative values fail the test as well. After either
        // message the dialog stays open for another try.
        bool zero = false;
        for (int k : slots)
            zero = zero || p.conversion[k] <= std::numeric_limits<float>::min();
        if (zero) {
            Error_Message("One or more values were zeros!");
            continue;
        }
        break;
    }
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(Lines_Dlg);
}

// Fields given by a bare number are labels that the code above never addresses. The named ones
// share their constants with the functions that fill and read them.
void Register_View_Resources() {
    using K = kit::Field_Kind;
    kit::Dialog_Resource focus;
    focus.number = Focus_Dlg;
    focus.caption = "Focus";
    focus.fields = {{1718, K::Label, "Focus 2D-plot between exact values of (x,y)"},
                    {1719, K::Label, "Xmin ="},
                    {Focus_Xmin, K::Real, ""},
                    {1720, K::Label, "Xmax ="},
                    {Focus_Xmax, K::Real, ""},
                    {1721, K::Label, "Ymin"},
                    {Focus_Ymin, K::Real, ""},
                    {1722, K::Label, "Ymax"},
                    {Focus_Ymax, K::Real, ""},
                    {Ok_Button, K::Push_Button, "OK"},
                    {Cancel_Button, K::Push_Button, "Cancel"}};
    kit::register_dialog(focus);

    kit::Dialog_Resource show;
    show.number = Show_Dlg;
    show.caption = "GRAPH SHOW";
    show.fields = {{1030, K::Label, "SHOW LOADED PROFILES"},
                   {Prf_Box, K::Label, "File PRF loaded : <<< none >>> "},
                   {Show_Ycalc, K::Check_Box, "Y calc."},
                   {Show_Difference, K::Check_Box, "Y obs. - Y calc."},
                   {Show_Reflections, K::Check_Box, "Reflexions"},
                   {Show_Background, K::Check_Box, "Background"},
                   {1031, K::Label, "Files Loaded"},
                   {Show_Grid, K::Grid, ""},
                   {Apply_Button, K::Push_Button, "Apply"},
                   {Return_Button, K::Push_Button, "Return"},
                   {Show_All, K::Push_Button, "Select all"},
                   {Show_None, K::Push_Button, "Deselect all"}};
    // ShowProfile_Config addresses these columns by position, with the tick box as the third;
    // moving a column here means changing the numbers there.
    show.companion.grids = {{Show_Grid,
                             Max_Profiles,
                             {{K::String, 30, "File name", ""},
                              {K::String, 6, "Kind", ""},
                              {K::Check_Box, 4, "Show", ""},
                              {K::String, 40, "Title", ""}},
                             4,
                             {}}};
    kit::register_dialog(show);

    kit::Dialog_Resource player;
    player.number = Player_Dlg;
    player.caption = "Playing control";
    // The two speed labels describe the ends of the track bar, whose range of 2 to 100 is set in
    // Play_Profiles, so the range and the labels must be changed together.
    player.fields = {
        {Play, K::Push_Button, "Play"},        {Pause, K::Push_Button, "Pause"},
        {Stop, K::Push_Button, "Stop"},        {Step, K::Push_Button, "Step"},
        {Exit_Button, K::Push_Button, "Exit"}, {1356, K::Label, "Speed"},
        {1357, K::Label, "0.2 files/s"},       {Speed, K::Track_Bar, ""},
        {1358, K::Label, "10 files/s"},        {Auto_Repeat, K::Check_Box, "Auto repeat"},
        {Reverse, K::Check_Box, "Reverse"},    {Keep, K::Check_Box, "Keep"},
        {1359, K::Label, "Profile :"},         {Profile_Text, K::Label, ""},
        {1360, K::Label, "Title :"},           {Title_Text, K::Label, ""},
        {1361, K::Label, "Temperature :"},     {Temperature_Text, K::Label, ""},
        {Progress, K::Progress_Bar, ""}};
    kit::register_dialog(player);

    kit::Dialog_Resource lines;
    lines.number = Lines_Dlg;
    lines.caption = "Wavelengths for Spectral Lines";
    lines.fields = {{1714, K::Label, "Wavelength:"},
                    {Anode_List, K::Combo, ""},
                    {Lines_Grid, K::Grid, ""},
                    {Ok_Button, K::Push_Button, "OK"},
                    {Cancel_Button, K::Push_Button, "Cancel"}};
    // Four fixed rows with one wavelength column; the row names are in the order in which
    // fill_lines writes the values, and the format is the one it uses.
    lines.companion.grids = {{Lines_Grid,
                              4,
                              {{K::Real, 10, "Wavelength", "(f8.5)"}},
                              12,
                              {"K-alpha1", "K-alpha2", "K-beta", "L-alpha1 (W)"}}};
    kit::register_dialog(lines);
}

} // namespace lkrn_plotter
