/*
 * Computes where a space group's reflections fall in the plotted window and lets the user vary the
 * cell while the marks follow. The setup dialog fixes the group and the conversion constants, then
 * a modeless dialog takes the cell; its handler starts, regenerates and stops. HKLGen_State holds
 * the group, the cell and the track bars' base values, while marks and labels go to Plot_State for
 * Plot_Draw. HKLGen_Generate reads the free parameters from the dialog's fields, so code that
 * changes such a parameter must write its field before generating.
 */
#include "plotter/window/hkl_gen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/crystal/reflections_utilities.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "plotter/dialogs/dialog_messages.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/state/plot_state.h"
#include "plotter/window/plot_menus.h"
#include "plotter/window/win_root.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
using lkrn_gui_messages::Error_Message;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

constexpr int Ok_Button = 1, Cancel_Button = 2;
constexpr int Radio_2theta = 1020, Radio_Tof = 1021, Group_Field = 1424;
constexpr int Lambda_Field = 1421, Dtt1_Field = 1422, Dtt2_Field = 1435;
constexpr int Start = 1437, Stop = 1438, Change = 1441, Group_Label = 1439, System_Label = 1440;
constexpr double Pi = 3.141592653589793;

// Per cell parameter a, b, c, alpha, beta, gamma.
constexpr std::array<int, 6> Cell_Fields = {1423, 1425, 1427, 1429, 1432, 1433};
// All these tables share one index from 0 to 5 in the order a, b, c, alpha, beta, gamma. The
// numbers do not rise evenly (1510 comes before 1509), so a field has to be looked up here and
// cannot be computed from its neighbour.
constexpr std::array<int, 6> Track_Bars = {1426, 1428, 1430, 1431, 1434, 1436};
constexpr std::array<int, 6> Fine_Boxes = {1507, 1508, 1510, 1509, 1511, 1512};
constexpr std::array<int, 6> Left_Labels = {1513, 1514, 1516, 1515, 1518, 1517};
constexpr std::array<int, 6> Right_Labels = {1524, 1523, 1522, 1521, 1520, 1519};
constexpr std::array<const char *, 6> Names = {"a", "b", "c", "alpha", "beta", "gamma"};

// The systems in their order; -1 for a text that is none of them.
int system_index(std::string_view s) {
    // The order carries meaning: the index selects the row of Free, and fix_dependent compares it
    // by size. Trigonal is 4, Hexagonal 5 and Cubic 6.
    static constexpr std::array<std::string_view, 7> Systems = {
        "Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal", "Trigonal", "Hexagonal", "Cubic"};
    const auto i = std::find(Systems.begin(), Systems.end(), trim_right(s));
    return i == Systems.end() ? -1 : static_cast<int>(i - Systems.begin());
}

// The free parameters of each system, a b c alpha beta gamma.
constexpr std::array<std::array<bool, 6>, 7> Free = {{
    {true, true, true, true, true, true},
    {true, true, true, false, true, false},
    {true, true, true, false, false, false},
    {true, false, true, false, false, false},
    {true, false, true, false, false, false},
    {true, false, true, false, false, false},
    {true, false, false, false, false, false},
}};

// Gives a reference into HKLGen_State, so that loops can read and set the six parameters by index;
// k must lie from 0 to 5.
float &parameter(int k) {
    auto &h = HKLGen_State;
    std::array<float *, 6> p = {&h.a, &h.b, &h.c, &h.alpha, &h.beta, &h.gamma};
    return *p[static_cast<std::size_t>(k)];
}

// The dependent values of a system: b = a, c = a, and its fixed angles.
void fix_dependent(int sys) {
    auto &h = HKLGen_State;
    if (sys < 0)
        return;
    // The tests build on each other as the index rises. Tetragonal (3) with a = 4 passes the first
    // three and gets angles of 90 and b = 4, while c keeps its own value.
    if (sys >= 1)
        h.alpha = h.gamma = 90;
    if (sys >= 2)
        h.beta = 90;
    if (sys >= 3)
        h.b = h.a;
    // Must follow the first test, which has just set gamma to 90. Trigonal groups therefore use
    // hexagonal axes: a = b and gamma = 120.
    if (sys == 4 || sys == 5)
        h.gamma = 120;
    if (sys == 6)
        h.c = h.a;
}

// A profile has to be loaded: its constants convert between x and d, and its points give the
// heights of the marks.
const Diffraction_Pattern &first_profile() {
    return Profile_List.Profiles[0];
}

// The d of a time of flight limit; 0 where C1^2 + 4 C2 t is negative.
float tof_limit_d(float c1, float c2, float t) {
    // Solves t = C1 d + C2 d^2 for d. With C1 = 1000, C2 = 100 and t = 2400 the root of 1960000 is
    // 1400, and (1400 - 1000) / 200 gives d = 2. C2 must not be 0, which the caller tests before.
    const float disc = c1 * c1 + 4 * c2 * t;
    if (disc < 0)
        return 0;
    const float d1 = (std::sqrt(disc) - c1) / (2 * c2);
    // For a positive C1 this is the root that goes over to t / C1 when C2 becomes small, so it is
    // preferred; the other one is returned only when this one is not positive.
    if (d1 > 0)
        return d1;
    return -(c1 + std::sqrt(disc)) / (2 * c2);
}

std::string tick_label(const lkrn_vec3::Vec3i &h) {
    std::string label;
    // Each index follows one blank, so (1, 0, -2) becomes " 1 0 -2". The label is cut at 30
    // characters.
    for (int i = 0; i < 3; ++i)
        label += " " + std::string(trim(lkrn_runtime::write_fmt("(i8)", {h[i]})));
    return label.substr(0, 30);
}

} // namespace

void HKLGen_Setup_Dialog(bool &failed, std::string &message) {
    auto &h = HKLGen_State;
    auto &p = Profile_List.Profiles[0];
    // Set at the start and cleared on the last line only, so each early return counts as a failure
    // with its message. Callers show the message unless it is "Cancelled".
    failed = true;
    message.clear();
    const std::string space(trim_right(Plot_State.xspace));
    w::WDialogLoad(HklGen_Setup);
    w::WDialogPutString(Group_Field, h.spgr_symbol);
    const std::string var(trim_right(p.scattering_variable));
    if (space == "2theta") {
        w::WDialogFieldState(Radio_2theta, w::Enabled);
        w::WDialogPutRadioButton(Radio_2theta);
        w::WDialogFieldState(Lambda_Field, w::Enabled);
        w::WDialogPutReal(Lambda_Field, p.conversion[0]);
        // Only the constants that belong to the plotted x space can be typed; the others are
        // disabled.
        for (int f : {Radio_Tof, Dtt1_Field, Dtt2_Field})
            w::WDialogFieldState(f, w::Disabled);
    } else if (space == "TOF") {
        for (int f : {Radio_2theta, Lambda_Field})
            w::WDialogFieldState(f, w::Disabled);
        w::WDialogFieldState(Radio_Tof, w::Enabled);
        w::WDialogPutRadioButton(Radio_Tof);
        w::WDialogFieldState(Dtt1_Field, w::Enabled);
        w::WDialogFieldState(Dtt2_Field, w::Enabled);
        w::WDialogPutReal(Dtt1_Field, p.conversion[0]);
        w::WDialogPutReal(Dtt2_Field, p.conversion[1]);
    } else if (space == "d-space" || space == "q-space" || space == "s-space") {
        // In these spaces x converts to d without any constant, so the constants of the pattern's
        // own scattering variable are shown for information and cannot be changed.
        for (int f : {Radio_2theta, Lambda_Field, Radio_Tof, Dtt1_Field, Dtt2_Field})
            w::WDialogFieldState(f, w::Disabled);
        if (var == "2theta") {
            w::WDialogPutReal(Lambda_Field, p.conversion[0]);
        } else if (var == "TOF") {
            w::WDialogPutReal(Dtt1_Field, p.conversion[0]);
            w::WDialogPutReal(Dtt2_Field, p.conversion[1]);
        }
    } else {
        message = "xspace not permitted for this operation";
        w::WDialogUnload(HklGen_Setup);
        return;
    }
    // Modal, so the call returns only after a button has closed the dialog, and the exit button
    // can be asked for next.
    w::WDialogShow(-1, -1, 0, w::Modal);
    if (w::WInfoDialog(w::ExitButton) != Ok_Button) {
        message = "Cancelled";
        w::WDialogUnload(HklGen_Setup);
        return;
    }
    std::string symbol;
    // The fields are read while the dialog is still loaded; each way out from here unloads it
    // once.
    w::WDialogGetString(Group_Field, symbol);
    symbol = symbol.substr(0, 30);
    if (space == "2theta") {
        float lambda = 0;
        if (const auto v = detail::read_real_field(Lambda_Field)) {
            lambda = *v;
        } else {
            message = detail::unread_field_message("Wavelength");
            w::WDialogUnload(HklGen_Setup);
            return;
        }
        // Written as a negation so that a value that is not a number is refused together with zero
        // and negative ones.
        if (!(lambda > 0)) {
            message = "Bad wavelength";
            w::WDialogUnload(HklGen_Setup);
            return;
        }
        // p refers to the stored profile, so the accepted wavelength is the one that
        // HKLGen_Generate later reads as c1.
        p.conversion[0] = lambda;
    } else if (space == "TOF") {
        const auto typed1 = detail::read_real_field(Dtt1_Field);
        const auto typed2 = detail::read_real_field(Dtt2_Field);
        if (!typed1 || !typed2) {
            message = detail::unread_field_message(!typed1 ? "dtt1" : "dtt2");
            w::WDialogUnload(HklGen_Setup);
            return;
        }
        const float dtt1 = *typed1, dtt2 = *typed2;
        // Without the quadratic term t = dtt1 * d, which gives a positive d for a positive time
        // only if dtt1 is positive.
        if (std::abs(dtt2) <= 1.0E-20f && dtt1 <= 0) {
            message = "Error: if dtt2=0 then dtt1 must be > 0";
            w::WDialogUnload(HklGen_Setup);
            return;
        }
        p.conversion[0] = dtt1;
        p.conversion[1] = dtt2;
    }
    w::WDialogUnload(HklGen_Setup);
    if (trim(symbol).empty()) {
        message = "Empty SPGR field";
        return;
    }
    lkrn_crystallographic_symmetry::Space_Group_Type group;
    // The typed symbol is judged by its result: if the crystal system is none of the seven names,
    // the symbol is refused.
    lkrn_crystallographic_symmetry::Set_SpaceGroup(symbol, group);
    h.crystal_system = group.Crystal_System;
    if (system_index(h.crystal_system) < 0) {
        message = "Bad SPGR, unknow CrystalSys";
        return;
    }
    // The library's spelling of the symbol replaces the typed one, and is what the dialogs show
    // and the next generation looks up.
    h.spgr_symbol = std::string(trim(group.HM_Symbol));
    failed = false;
}

// Works in sin(theta)/lambda, which equals 1/(2d): the window's limits are turned into it, the
// reflections are found between them, and each one is turned back into the plot's x. Every refusal
// returns before the marks are touched, so a failed call leaves the earlier ones as they were.
void HKLGen_Generate(bool &failed, std::string &message) {
    auto &h = HKLGen_State;
    auto &s = Plot_State;
    failed = true;
    message.clear();
    // Needed because the cell is read from this dialog's fields below, and another dialog may be
    // the current one.
    w::WDialogSelect(HklGen_Dialog);
    const auto &p = first_profile();
    const float c1 = p.conversion[0], c2 = p.conversion[1];
    const float xmin = s.Xmin, xmax = s.Xmax;
    const std::string space(trim_right(s.xspace));
    float lo = 0, hi = 0;
    if (space == "2theta") {
        // c1 is the wavelength here. With 1.54 and an upper limit of 60 degrees hi is sin(30) /
        // 1.54, about 0.325.
        lo = lkrn_math_general::sind_sp(xmin / 2) / c1;
        hi = lkrn_math_general::sind_sp(xmax / 2) / c1;
    } else if (space == "TOF") {
        if (std::abs(c2) <= 1.0E-20f) {
            // Without C2 the time is c1 * d, so the limit is c1 / (2t). Long times mean a large d,
            // therefore xmax gives the lower limit and xmin the upper one.
            lo = c1 / (2 * xmax);
            hi = c1 / (2 * xmin);
        } else {
            // A limit past the quadratic's vertex has no d: refused below.
            const float dlo = tof_limit_d(c1, c2, xmax), dhi = tof_limit_d(c1, c2, xmin);
            if (dlo == 0 || dhi == 0) {
                message = "Bad window limits";
                return;
            }
            lo = 1 / (2 * dlo);
            hi = 1 / (2 * dhi);
        }
    } else if (space == "d-space") {
        // The limits change places, as a large d is a small sin(theta)/lambda: a window from 1 to
        // 4 gives lo = 0.125 and hi = 0.5.
        lo = 1 / (2 * xmax);
        hi = 1 / (2 * xmin);
    } else if (space == "q-space") {
        // q is 4 pi sin(theta)/lambda, so dividing by 4 pi is enough and the order of the limits
        // stays.
        lo = static_cast<float>(xmin / (4 * Pi));
        hi = static_cast<float>(xmax / (4 * Pi));
    } else if (space == "s-space") {
        lo = xmin / 2;
        hi = xmax / 2;
    } else {
        message = "xspace not permited";
        return;
    }
    if (lo <= 0 && hi <= 0) {
        message = "Bad window limits";
        return;
    }
    // A window that reaches down to zero or below gets a small positive lower limit, since d would
    // be infinite at 0.
    if (lo <= 0.0001f)
        lo = 0.0002f;
    // After the floor of 0.0002 the upper limit must be at least 0.5 to pass. A negative upper
    // limit fails here too, as lo is positive by now.
    if (lo * hi < 0.0001f) {
        message = "Error liminf*limsup < 0.0001";
        return;
    }
    const int sys = system_index(h.crystal_system);
    if (sys >= 0) {
        // All free parameters read or none is taken.
        std::array<float, 6> typed{};
        for (int k = 0; k < 6; ++k) {
            // Dependent parameters are not read; fix_dependent derives them from the free ones
            // after the loop that stores those.
            if (!Free[static_cast<std::size_t>(sys)][static_cast<std::size_t>(k)])
                continue;
            const auto v = detail::read_real_field(Cell_Fields[static_cast<std::size_t>(k)]);
            if (!v) {
                message = detail::unread_field_message(Names[static_cast<std::size_t>(k)]);
                return;
            }
            typed[static_cast<std::size_t>(k)] = *v;
        }
        for (int k = 0; k < 6; ++k)
            if (Free[static_cast<std::size_t>(sys)][static_cast<std::size_t>(k)])
                parameter(k) = typed[static_cast<std::size_t>(k)];
        fix_dependent(sys);
    }
    // Runs over all six, including the derived ones, and the negated test also stops a value that
    // is not a number.
    for (int k = 0; k < 6; ++k)
        if (!(parameter(k) > 0)) {
            message = "Wrong cell parameters";
            return;
        }
    lkrn_crystallographic_symmetry::Space_Group_Type group;
    // The state keeps only the symbol, so the full group with its symmetry is built again for each
    // generation.
    lkrn_crystallographic_symmetry::Set_SpaceGroup(h.spgr_symbol, group);
    h.crystal_system = group.Crystal_System;
    lkrn_crystal_metrics::set_crystal_cell({h.a, h.b, h.c}, {h.alpha, h.beta, h.gamma}, h.cell);
    // An upper estimate of the number of reflections, used to size the list. The limit is raised
    // by 0.2 as a margin, and a negative estimate becomes 0.
    const int room = std::max(0, lkrn_reflections_utilities::get_maxnumref(
                                     hi + 0.2f, h.cell.CellVol, std::nullopt, group.Multiplicity));
    // No machine holds the list (a wavelength in another unit, say): said before any is made.
    if (room > 10'000'000) {
        message = "Too many reflections within the window limits";
        return;
    }
    std::vector<lkrn_reflections_utilities::Hkl_Reflection_Type> work(
        static_cast<std::size_t>(room));
    int n = 0;
    lkrn_reflections_utilities::hkl_uni_reflect(h.cell, group, true, lo, hi, "s", n, work);
    // Keeps the count within the list, as the loop below uses it to index work.
    n = std::clamp(n, 0, room);
    s.HklMarks.assign(static_cast<std::size_t>(n), {});
    s.HklLabels.assign(static_cast<std::size_t>(n), {});
    // The smallest of the three sizes bounds the search, so neither x nor y is read past its end
    // if npts is larger.
    const int np = std::min(p.npts, static_cast<int>(std::min(p.x.size(), p.y.size())));
    for (int i = 0; i < n; ++i) {
        const float st = work[static_cast<std::size_t>(i)].S;
        // Reverses the conversions of the limits. In TOF space S = 0.25 means d = 2, and c1 = 1000
        // with c2 = 100 gives 2000 + 400 = 2400.
        float x = 0;
        if (space == "2theta")
            x = static_cast<float>(2 * std::asin(c1 * st) * 180 / Pi);
        else if (space == "TOF")
            x = c1 / (2 * st) + c2 / (4 * st * st);
        else if (space == "d-space")
            x = 1 / (2 * st);
        else if (space == "q-space")
            x = static_cast<float>(4 * Pi * st);
        else
            x = 2 * st;
        auto &mark = s.HklMarks[static_cast<std::size_t>(i)];
        mark.x = x;
        if (np > 0) {
            // The position counts from 1, so it is clamped to 1..np and then lowered by one for
            // the vector. A mark outside the pattern takes the height of the nearest end point;
            // without points y keeps its initial value.
            const int j = lkrn_math_general::locate_r(p.x, np, x);
            mark.y = p.y[static_cast<std::size_t>(std::clamp(j, 1, np) - 1)];
        }
        s.HklLabels[static_cast<std::size_t>(i)] = tick_label(work[static_cast<std::size_t>(i)].H);
    }
    s.HklMarkCount = n;
    failed = false;
}

// Writes all six values, the derived ones too, into the dialog that is current, so HklGen_Dialog
// has to be loaded or selected before.
void HKLGen_Put_Cell() {
    for (int k = 0; k < 6; ++k)
        w::WDialogPutReal(Cell_Fields[static_cast<std::size_t>(k)], parameter(k), "(f10.3)");
}

void HKLGen_Set_Trackbar_Labels() {
    for (int k = 0; k < 6; ++k) {
        const auto i = static_cast<std::size_t>(k);
        w::WDialogPutString(Left_Labels[i], "-50%");
        w::WDialogPutString(Right_Labels[i], "+50%");
        // The box, the labels and the divisor belong together: an unticked box means 50% labels
        // and a divisor of 200. fine_box_changed keeps the same pairing.
        w::WDialogPutCheckBox(Fine_Boxes[i], 0);
        HKLGen_State.divisor[i] = 200.0f;
    }
}

// Puts the dialog into its typing state: Start and Change can be pressed, the track bars are off
// and the free cell fields are open. Used when the dialog opens, after Stop and after Change.
void HKLGen_Set_Crystal_System() {
    const auto &h = HKLGen_State;
    w::WDialogFieldState(Start, w::Enabled);
    w::WDialogFieldState(Stop, w::Disabled);
    w::WDialogFieldState(Change, w::Enabled);
    w::WDialogPutString(Group_Label, trim(h.spgr_symbol));
    w::WDialogPutString(System_Label, trim(h.crystal_system));
    for (int k = 0; k < 6; ++k) {
        w::WDialogFieldState(Track_Bars[static_cast<std::size_t>(k)], w::Disabled);
        w::WDialogFieldState(Fine_Boxes[static_cast<std::size_t>(k)], w::ReadOnly);
    }
    const int sys = system_index(h.crystal_system);
    if (sys < 0)
        return;
    // Changes the stored values only. The callers follow with HKLGen_Put_Cell, without which the
    // fields would still show the former values.
    fix_dependent(sys);
    for (int k = 0; k < 6; ++k)
        w::WDialogFieldState(Cell_Fields[static_cast<std::size_t>(k)],
                             Free[static_cast<std::size_t>(sys)][static_cast<std::size_t>(k)]
                                 ? w::Enabled
                                 : w::ReadOnly);
}

void HKLGen_Show_Dialog() {
    auto &s = Plot_State;
    // The marks of an earlier session are dropped by their count, so turning the display on below
    // does not bring them back.
    s.HklMarkCount = 0;
    w::WDialogLoad(HklGen_Dialog);
    HKLGen_Set_Trackbar_Labels();
    HKLGen_Set_Crystal_System();
    HKLGen_Put_Cell();
    // Modeless, so the call returns at once, and the dialog's later messages are served by
    // HKLGen_Dialog_Handler.
    w::WDialogShow(-1, -1, 0, w::Modeless);
    s.HklMarksShown = true;
}

namespace {

// Changes from typing to track bars, but only after a first generation has succeeded; a refused
// cell leaves the fields open for correction.
void start_generation() {
    auto &h = HKLGen_State;
    bool failed = false;
    std::string message;
    HKLGen_Generate(failed, message);
    if (failed) {
        Error_Message(message);
        return;
    }
    // Field changes are reported only while the track bars are in use; Stop turns them off again.
    w::WMessageEnable(w::FieldChanged, 1);
    Plot_Draw();
    // Selected again because the field calls below act on the current dialog, which drawing may
    // have changed.
    w::WDialogSelect(HklGen_Dialog);
    const int sys = system_index(h.crystal_system);
    for (int k = 0; k < 6; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // The present value becomes the centre of the bar's travel, and position 0 stands for it.
        h.base[i] = parameter(k);
        w::WDialogPutTrackBar(Track_Bars[i], 0);
        const bool free = sys >= 0 && Free[static_cast<std::size_t>(sys)][i];
        w::WDialogFieldState(Track_Bars[i], free ? w::Enabled : w::ReadOnly);
        w::WDialogFieldState(Fine_Boxes[i], free ? w::Enabled : w::ReadOnly);
        // While the bars drive the cell its fields only display it, so typed text cannot disagree
        // with the bars.
        w::WDialogFieldState(Cell_Fields[i], w::ReadOnly);
    }
    w::WDialogFieldState(Start, w::Disabled);
    w::WDialogFieldState(Stop, w::Enabled);
    w::WDialogFieldState(Change, w::Disabled);
    HKLGen_Put_Cell();
}

// A track bar moved: its parameter (and the ones tied to it) from the position.
void track_bar_moved(int k) {
    auto &h = HKLGen_State;
    const int sys = system_index(h.crystal_system);
    // The length a is free in every system and is always accepted. Any other parameter is ignored
    // when the system is unknown or fixes it.
    if (k != 0 && (sys < 0 || !Free[static_cast<std::size_t>(sys)][static_cast<std::size_t>(k)]))
        return;
    int pos = 0;
    w::WDialogGetTrackBar(Track_Bars[static_cast<std::size_t>(k)], pos);
    const auto i = static_cast<std::size_t>(k);
    // With the divisor 200 and a base of 10, position 20 gives 10 * 1.1 = 11. The base stays fixed
    // during the movement, so steps do not add up and position 0 brings 10 back.
    parameter(k) = (static_cast<float>(pos) / h.divisor[i] + 1.0f) * h.base[i];
    // Must come before HKLGen_Generate, which takes the free parameters from the fields and would
    // otherwise put the former value back.
    w::WDialogPutReal(Cell_Fields[i], parameter(k), "(f10.3)");
    // From Tetragonal on b follows a, and in Cubic c does too. Their bars are moved along so that
    // the dialog shows one common position.
    if (k == 0 && sys >= 3) {
        const std::size_t tied[] = {1, 2};
        for (std::size_t t : tied) {
            if (t == 2 && sys != 6)
                continue;
            w::WDialogPutTrackBar(Track_Bars[t], pos);
            parameter(static_cast<int>(t)) = h.a;
            w::WDialogPutReal(Cell_Fields[t], h.a, "(f10.3)");
        }
    }
    bool failed = false;
    std::string message;
    // A refusal is not shown in a box during the movement; the marks of the last accepted cell
    // stay and are drawn.
    HKLGen_Generate(failed, message);
    Plot_Draw();
}

void fine_box_changed(int k) {
    auto &h = HKLGen_State;
    const auto i = static_cast<std::size_t>(k);
    // The value reached so far becomes the new base and the bar returns to 0, so changing the
    // scale does not make the parameter jump.
    h.base[i] = parameter(k);
    w::WDialogPutTrackBar(Track_Bars[i], 0);
    int ticked = 0;
    w::WDialogGetCheckBox(Fine_Boxes[i], ticked);
    const bool length = k < 3;
    const char *range = ticked == 0 ? "50%" : length ? "1%" : "5%";
    // A larger divisor makes each step smaller. At position 20 a length of 10 becomes 11 with 200,
    // but 10.02 with 10000; angles use 2000 for their fine scale.
    h.divisor[i] = ticked == 0 ? 200.0f : length ? 10000.0f : 2000.0f;
    w::WDialogPutString(Left_Labels[i], std::string("-") + range);
    w::WDialogPutString(Right_Labels[i], std::string("+") + range);
}

} // namespace

void HKLGen_Dialog_Handler() {
    auto &s = Plot_State;
    const auto &m = Kit_Message.message;
    w::WDialogSelect(HklGen_Dialog);
    if (Kit_Message.kind == w::CloseRequest ||
        (Kit_Message.kind == w::PushButton && m.value1 == Cancel_Button)) {
        w::WDialogUnload(HklGen_Dialog);
        // Both flags are cleared before Plot_Draw, so that this last drawing is made without the
        // marks.
        s.HklDialogOpen = false;
        s.HklMarksShown = false;
        Set_Menus_Mouse_Mode(0);
        Set_Menus_Single();
        Plot_Draw();
        return;
    }
    if (Kit_Message.kind == w::PushButton) {
        if (m.value1 == Start) {
            start_generation();
        } else if (m.value1 == Stop) {
            // The cell keeps the values that the bars had reached, and they become the starting
            // values for typing. The fields are written after the state is set, as the dependent
            // parameters may change in between.
            HKLGen_Set_Crystal_System();
            HKLGen_Put_Cell();
            w::WMessageEnable(w::FieldChanged, 0);
            Plot_Draw();
        } else if (m.value1 == Change) {
            bool failed = false;
            std::string message;
            HKLGen_Setup_Dialog(failed, message);
            // A cancelled or refused setup leaves this dialog's fields as they are; a cancel
            // passes without a message.
            if (failed) {
                if (message != "Cancelled")
                    Error_Message(message);
                return;
            }
            // The setup dialog was loaded and unloaded in between, so this one is made current
            // again before its fields are written.
            w::WDialogSelect(HklGen_Dialog);
            HKLGen_Set_Crystal_System();
            HKLGen_Put_Cell();
        }
        return;
    }
    if (Kit_Message.kind != w::FieldChanged)
        return;
    for (int k = 0; k < 6; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // A bar reacts only if both values of the message carry its number, whereas a fine box
        // needs just one of them. A message that pairs a bar with another field therefore moves
        // nothing.
        if (m.value1 == Track_Bars[i] && m.value2 == Track_Bars[i])
            return track_bar_moved(k);
        if (m.value2 == Fine_Boxes[i] || m.value1 == Fine_Boxes[i])
            return fine_box_changed(k);
    }
}

void Register_HklGen_Resources() {
    using K = kit::Field_Kind;
    kit::Dialog_Resource setup;
    setup.number = HklGen_Setup;
    setup.caption = "HKL Gen";
    // Each label takes its field's number plus 100, which keeps the numbers distinct within this
    // dialog.
    setup.fields = {{Radio_2theta, K::Radio, "2theta"},
                    {Radio_Tof, K::Radio, "TOF"},
                    {Group_Field + 100, K::Label, "Sp. group"},
                    {Group_Field, K::String, ""},
                    {Lambda_Field + 100, K::Label, ": Wavelength"},
                    {Lambda_Field, K::Real, ""},
                    {Dtt1_Field + 100, K::Label, ": dtt1"},
                    {Dtt1_Field, K::Real, ""},
                    {Dtt2_Field + 100, K::Label, ": dtt2"},
                    {Dtt2_Field, K::Real, ""},
                    {Ok_Button, K::Push_Button, "OK"},
                    {Cancel_Button, K::Push_Button, "Cancel"}};
    kit::register_dialog(setup);

    kit::Dialog_Resource r;
    r.number = HklGen_Dialog;
    r.caption = "HKL Gen";
    r.fields = {{1442, K::Label, "Space group :"},
                {Group_Label, K::Label, ""},
                {1443, K::Label, "Crystal system :"},
                {System_Label, K::Label, ""},
                {1444, K::Label, "Cell parameters"},
                {1445, K::Label, "0%"},
                {1446, K::Label, "Fine"}};
    // Builds one row per cell parameter from the parallel tables. The name's label has the field's
    // number plus 1000, clear of the other numbers in use.
    for (std::size_t i = 0; i < 6; ++i) {
        r.fields.push_back({Cell_Fields[i] + 1000, K::Label, Names[i]});
        r.fields.push_back({Cell_Fields[i], K::Real, ""});
        r.fields.push_back({Left_Labels[i], K::Label, "-50%"});
        r.fields.push_back({Track_Bars[i], K::Track_Bar, ""});
        r.fields.push_back({Right_Labels[i], K::Label, "+50%"});
        r.fields.push_back({Fine_Boxes[i], K::Check_Box, ""});
        r.companion.ranges.push_back({Track_Bars[i], -40, 40});
        // The first three rows are lengths, from just above 0 to 1000; the others are angles from
        // 0 to 180.
        r.companion.ranges.push_back(
            {Cell_Fields[i], i < 3 ? 0.00001 : 0.0, i < 3 ? 1000.0 : 180.0});
        r.companion.formats.push_back({Cell_Fields[i], "(f10.3)"});
        r.companion.rows.push_back({{Cell_Fields[i] + 1000, Cell_Fields[i], Left_Labels[i],
                                     Track_Bars[i], Right_Labels[i], Fine_Boxes[i]}});
    }
    r.fields.push_back({Start, K::Push_Button, "Start HKL Gen"});
    r.fields.push_back({Stop, K::Push_Button, "Stop HKL Gen"});
    r.fields.push_back({Change, K::Push_Button, "Change"});
    // The Close button carries the cancel number, so the handler treats it in the same way as a
    // close request.
    r.fields.push_back({Cancel_Button, K::Push_Button, "Close"});
    kit::register_dialog(r);
}

} // namespace lkrn_plotter
