// The view dialogs of the map window: added layers, levels with their colours and line
// styles, the map box, the plane through three points, the reset of the view, and their
// isosurface forms.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/kit_app.h"
#include "gui-kit/winteracter.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "tools/denscope/denscope.h"
#include "tools/denscope/denscope_map.h"
#include "tools/denscope/denscope_messages.h"
#include "tools/denscope/map_view.h"
#include "tools/denscope/window/denscope_window.h"

namespace lkrn_denscope {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace rt = lkrn_runtime;
namespace tx = lkrn_text;
using K = kit::Field_Kind;

namespace {

// Tolerance below which two levels, limits or vector components count as equal. It also decides
// when a grid step is too small to use.
constexpr float Zero = 1.0e-4f;
constexpr int Ok = 1, Cancel = 2;

// Dialogs and fields.
constexpr int Add_Dialog = 108, Add_From = 1115, Add_To = 1173, Sum_All = 1098, Sum_Pos = 1099,
              Sum_Neg = 1100;
// Radio_Density and Radio_Sigma have neighbouring numbers. The handler reads the pair by naming
// its first button and gets back the number of the chosen one.
constexpr int Levels_Dlg = 114, N_Levels = 1088, Lev_Min = 1089, Lev_Max = 1090, Lev_Step = 1183,
              Radio_Density = 1179, Radio_Sigma = 1180, Btn_Colours = 1243, Btn_Style = 1244;
// The swatch of level i has the number Swatch_1 + i - 1, so the swatches must stay below Set_User.
// From 1222 up to 1241 there is room for 20 levels.
constexpr int Colours_Dlg = 112, Set_1 = 1198, Set_2 = 1221, Set_User = 1242, Swatch_1 = 1222;
// The four line types take the numbers from Type_Solid to Type_Solid + 3, and the stored type is
// worked out from that offset.
constexpr int Style_Dlg = 117, Style_Level = 1246, Style_Width = 1245, Type_Solid = 1247,
              Style_Finish = 1254;
// Map_Limits_Dialog walks all six fields from Lim_Min_X in one loop, so Lim_Max_X has to be
// Lim_Min_X + 3 and the numbers may have no gap.
constexpr int Limits_Dlg = 110, Lim_Min_X = 1071, Lim_Max_X = 1074;
constexpr int Plane_Dlg = 101, Plane_P1 = 1095, Plane_Radius = 1059;
constexpr int Iso_Level_Dlg = 120, Iso_Sigma = 1256;
constexpr int Iso_Limits_Dlg = 121, Iso_Range = 1260, Iso_X = 1261;

// Builds one dialog resource and registers it. OK and Cancel are appended here with the numbers 1
// and 2 that the handlers test for, so callers list only their own fields.
void dialog(int number, std::string caption, std::vector<kit::Field_Resource> fields) {
    kit::Dialog_Resource d;
    d.number = number;
    d.caption = std::move(caption);
    d.fields = std::move(fields);
    d.fields.push_back({Ok, K::Push_Button, "OK"});
    d.fields.push_back({Cancel, K::Push_Button, "Cancel"});
    kit::register_dialog(d);
}

// Shows the currently loaded dialog and waits until a button closes it, then returns that button's
// number. The dialog stays loaded, so the caller can still read its fields, show it again in a
// loop, and must unload it.
int show_modal() {
    w::WDialogShow(-1, -1, 0, w::Modal);
    return w::WInfoDialog(w::ExitButton);
}

// Reads a field without checking it. The caller has to clear and query WInfoError itself, as
// Map_Limits_Dialog does; typed_real does both in one call.
float get_real(int field) {
    float v = 0.0f;
    w::WDialogGetReal(field, v);
    return v;
}

// A real field of a dialog closed with OK; empty, with the field named in a box, where it
// reads as no number, so that the kit's -999 never reaches the view.
std::optional<float> typed_real(int field, const char *caption) {
    float v = 0.0f;
    // This first query discards an error left by an earlier call, so the query after the read
    // speaks for this field only.
    w::WInfoError(1);
    w::WDialogGetReal(field, v);
    if (w::WInfoError(1) == 0)
        return v;
    Error_Message(std::string(caption) + ": a number is needed");
    return std::nullopt;
}

void redraw() {
    Redraw_Map_View();
}

// Fills minimum, maximum and increment from the stored pair for the chosen unit. When called with
// sigma true, sigma_range must already hold multiples of the standard deviation. The increment is
// derived: a range of 0 to 2 with 8 levels shows 0.25, and a level count of zero is taken as 1 to
// avoid dividing by it.
void level_fields(bool sigma) {
    const Map_View_State &v = map_view();
    const std::array<float, 2> &r = sigma ? v.sigma_range : v.level_range;
    w::WDialogPutRadioButton(sigma ? Radio_Sigma : Radio_Density);
    w::WDialogPutReal(Lev_Min, r[0], "(f10.4)");
    w::WDialogPutReal(Lev_Max, r[1], "(f10.4)");
    w::WDialogPutReal(
        Lev_Step, std::fabs(r[1] - r[0]) / static_cast<float>(std::max(v.n_levels, 1)), "(f10.4)");
}

// Lets the user choose one of two fixed colour sets or a set of their own. Edits go to a local
// copy, and neither the view nor the palette changes unless OK is pressed. What is accepted here
// stays in force even if the Levels dialog beneath is then cancelled.
void Level_Colours_Dialog() {
    Map_View_State &v = map_view();
    Denscope_State &st = state();
    w::WDialogLoad(Colours_Dlg);
    w::WDialogPutRadioButton(v.colour_set == 2 ? Set_2 : v.colour_set == 3 ? Set_User : Set_1);
    std::array<int, Levels> colours = v.user_colours;
    // Without a stored user set, the copy starts from the level colours now in the palette, where
    // level 1 sits at entry 197, so a user set begins as what is on screen.
    if (!v.user_colours_set)
        for (int i = 0; i < Levels; ++i)
            colours[static_cast<std::size_t>(i)] = st.Palette[static_cast<std::size_t>(197 + i)];
    if (v.user_colours_set)
        for (int i = 0; i < Levels; ++i)
            w::WDialogColour(Swatch_1 + i, colours[static_cast<std::size_t>(i)],
                             colours[static_cast<std::size_t>(i)]);
    bool picked = false;
    int button = 0;
    // A swatch is a push button and therefore ends the modal show. The loop opens the dialog again
    // after each swatch and leaves only on another button.
    for (;;) {
        button = show_modal();
        int radio = Set_1;
        w::WDialogGetRadioButton(Set_1, radio);
        if (button >= Swatch_1 && button < Swatch_1 + Levels) {
            // Swatches react only while the user set is selected, because the fixed sets cannot be
            // edited.
            if (radio == Set_User) {
                int &c = colours[static_cast<std::size_t>(button - Swatch_1)];
                w::WSelectColour(c);
                // Only a confirmed colour choice counts as a pick and repaints the swatch.
                if (w::WInfoDialog(w::ExitButtonCommon) == 1) {
                    picked = true;
                    w::WDialogColour(button, c, c);
                }
            }
            continue;
        }
        break;
    }
    // The radio has to be read before the unload, while the dialog's fields still exist.
    int radio = Set_1;
    w::WDialogGetRadioButton(Set_1, radio);
    w::WDialogUnload(Colours_Dlg);
    if (button != Ok)
        return;
    const int set = radio == Set_2 ? 2 : radio == Set_User ? 3 : 1;
    const bool changed = set != v.colour_set;
    v.colour_set = set;
    for (int i = 0; i < Levels; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        st.Palette[197 + k] = set == 1   ? Default_Palette()[k]
                              : set == 2 ? Second_Palette()[k]
                                         : colours[k];
    }
    st.Colour_Mode = set;
    // The user set is stored only if it was newly selected or a swatch was altered. Pressing OK on
    // an unchanged user set therefore does not mark the settings as changed.
    if (set == 3 && (changed || picked)) {
        v.user_colours = colours;
        v.user_colours_set = true;
        for (int i = 0; i < Levels; ++i) {
            const int c = colours[static_cast<std::size_t>(i)];
            // Splits the packed colour into three bytes, lowest first: 0x0080FF becomes 255, 128,
            // 0.
            st.User_Colour[static_cast<std::size_t>(i)] = {c & 255, (c >> 8) & 255,
                                                           (c >> 16) & 255};
        }
        st.Settings_Changed = true;
    }
}

// Collects width and line type for several levels in one session. OK stores the level shown and
// keeps the dialog open for the next, Finish stores it and closes, and any other button closes
// without storing the fields shown. Levels already stored with OK are applied in every case.
void Level_Style_Dialog() {
    Denscope_State &st = state();
    // Zero marks a level the user has not touched. Real widths and types start at 1, so the final
    // loop can tell them apart.
    std::array<int, Levels> width{}, type{};
    w::WDialogLoad(Style_Dlg);
    w::WDialogRangeInteger(Style_Level, 1, Levels);
    w::WDialogRangeInteger(Style_Width, 1, 5);
    w::WDialogPutInteger(Style_Level, 1);
    w::WDialogPutInteger(Style_Width, std::max(1, st.Level_Width[0]));
    w::WDialogPutRadioButton(Type_Solid);
    for (;;) {
        const int button = show_modal();
        if (button == Ok || button == Style_Finish) {
            int level = 1, wd = 1, radio = Type_Solid;
            w::WDialogGetInteger(Style_Level, level);
            w::WDialogGetInteger(Style_Width, wd);
            w::WDialogGetRadioButton(Type_Solid, radio);
            // The clamp keeps level - 1 a valid index, even if the field could not be read or lies
            // out of range.
            level = std::clamp(level, 1, Levels);
            width[static_cast<std::size_t>(level - 1)] = std::clamp(wd, 1, 5);
            // Turns the button number into a type from 1 to 4; Dashes, at Type_Solid + 2, gives 3.
            type[static_cast<std::size_t>(level - 1)] = radio - Type_Solid + 1;
        }
        if (button != Ok)
            break;
    }
    w::WDialogUnload(Style_Dlg);
    // Compares before writing, so the settings are marked as changed only when a width or type
    // really differs.
    for (std::size_t i = 0; i < static_cast<std::size_t>(Levels); ++i) {
        if (width[i] > 0 && width[i] != st.Level_Width[i]) {
            st.Level_Width[i] = width[i];
            st.Settings_Changed = true;
        }
        if (type[i] > 0 && type[i] != st.Level_Type[i]) {
            st.Level_Type[i] = type[i];
            st.Settings_Changed = true;
        }
    }
}

// Asks for a new isosurface level, then recomputes and redraws. Levels_Dialog comes here when the
// plot mode is 4.
void iso_levels_dialog() {
    Map_View_State &v = map_view();
    w::WDialogLoad(Iso_Level_Dlg);
    w::WDialogPutReal(Iso_Sigma, v.iso_level, "(f4.1)");
    const int button = show_modal();
    const auto level = button == Ok ? typed_real(Iso_Sigma, "Sigma Level") : std::nullopt;
    w::WDialogUnload(Iso_Level_Dlg);
    // Cancel, unreadable text and a level within 0.0001 of the present one all end here, which
    // spares a needless recomputation.
    if (!level || std::fabs(*level - v.iso_level) < Zero)
        return;
    v.iso_level = *level;
    if (v.molecule_loaded)
        Molecule_Cartesian();
    Compute_Isosurface(false);
    Rotate_Molecule();
    Draw_Isosurface_View();
}

// Asks for a centre in fractional coordinates and a range, then rebuilds the isosurface inside
// that box. The fields start at 0, 0, 0 and 3 each time instead of showing the box in use.
void iso_limits_dialog() {
    Map_View_State &v = map_view();
    const Density_Map_Type &m = density_map();
    w::WDialogLoad(Iso_Limits_Dlg);
    for (int k = 0; k < 3; ++k)
        w::WDialogPutReal(Iso_X + k, 0.0f, "(f8.4)");
    w::WDialogPutReal(Iso_Range, 3.0f, "(f4.2)");
    const int button = show_modal();
    std::array<float, 4> typed{};
    bool read = button == Ok;
    constexpr std::array<const char *, 4> captions = {"x/a", "y/b", "z/c", "Range"};
    // Stops at the first field that holds no number, so the user gets one message and not up to
    // four.
    for (std::size_t k = 0; k < typed.size() && read; ++k) {
        const auto x = typed_real(k < 3 ? Iso_X + static_cast<int>(k) : Iso_Range, captions[k]);
        read = x.has_value();
        typed[k] = x.value_or(0.0f);
    }
    w::WDialogUnload(Iso_Limits_Dlg);
    if (!read)
        return;
    const Vec3 centre{typed[0], typed[1], typed[2]};
    const float range = typed[3];
    Set_Isosurface_Box(centre, range);
    Compute_Isosurface(true);
    // With a molecule loaded, Set_Isosurface_Box has already taken the drawing bounds from its
    // atoms. Without one they come from the surface points, and so can be found only after the
    // computation. If the surface has no points the old bounds stay, since the 1e30 start values
    // would be useless.
    if (!v.molecule_loaded) {
        std::array<float, 2> lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
        for (const auto &p : v.iso_points)
            for (std::size_t k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        if (!v.iso_points.empty())
            for (std::size_t k = 0; k < 2; ++k) {
                v.cart_min[k] = lo[k];
                v.cart_max[k] = hi[k];
            }
    }
    (void)m;
    Draw_Isosurface_View();
}

} // namespace

// Stores the box as a lower and upper fractional limit for each axis in turn, and recentres a
// loaded molecule on the box centre. It does not compute the surface; the caller does that
// afterwards.
void Set_Isosurface_Box(const Vec3 &centre, float range) {
    Map_View_State &v = map_view();
    const Density_Map_Type &m = density_map();
    for (std::size_t k = 0; k < 3; ++k) {
        // The range is the full edge length of the box, so half of it is divided by the cell edge.
        // With a range of 3, a cell edge of 10 and a centre of 0.5, the limits are 0.35 and 0.65.
        // The lower bound on the edge prevents a division by zero.
        const float half = 0.5f * range / std::max(m.cell.cell[k], 1e-6f);
        v.iso_box[2 * k] = centre[k] - half;
        v.iso_box[2 * k + 1] = centre[k] + half;
    }
    v.iso_box_set = true;
    const Vec3 c = Fract_To_Cart(centre);
    if (v.molecule_loaded) {
        // The loop below adds its shift to the stored positions, so they are recomputed first;
        // otherwise a second call would shift them twice.
        Molecule_Cartesian();
        // The molecule is centred on the chosen point, as the surface will be.
        Vec3 mean{};
        int used = 0;
        // Only entries with an atom number above zero count towards the mean; the others would
        // pull it off the real atoms.
        for (const Molecule_Entry &e : v.molecule)
            if (e.atom > 0) {
                mean += Fract_To_Cart(e.fract);
                ++used;
            }
        if (used > 0)
            mean *= 1.0f / static_cast<float>(used);
        std::array<float, 2> lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
        for (Molecule_Entry &e : v.molecule) {
            // Adding the mean and subtracting the centre moves the origin from one to the other,
            // for positions that are measured from the atoms' mean. Every entry is shifted,
            // including those left out of the bounds.
            e.cart = e.cart + mean - c;
            if (e.atom < 1)
                continue;
            for (std::size_t k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], e.cart[k]);
                hi[k] = std::max(hi[k], e.cart[k]);
            }
        }
        // With no real atom the bounds still hold their 1e30 start values and must not reach the
        // view.
        if (used > 0)
            for (std::size_t k = 0; k < 2; ++k) {
                v.cart_min[k] = lo[k];
                v.cart_max[k] = hi[k];
            }
        v.iso_centre = c;
    }
}

// Registers every dialog that the handlers here load by number, so it has to run before the first
// of them is opened. Field numbers and kinds must match what the handlers read.
void Register_Map_Dialogs() {
    dialog(Add_Dialog, "Adding Layers",
           {{Add_From, K::Real, "From"},
            {Add_To, K::Real, "To"},
            {Sum_All, K::Radio, "Sum All"},
            {Sum_Pos, K::Radio, "Sum Positive"},
            {Sum_Neg, K::Radio, "Sum Negative"}});
    dialog(Levels_Dlg, "Level Density",
           {{N_Levels, K::Integer, "N\xC2\xBA Levels"},
            {Radio_Density, K::Radio, "Density Values"},
            {Radio_Sigma, K::Radio, "Sigma Values"},
            {Lev_Min, K::Real, "Minimum"},
            {Lev_Max, K::Real, "Maximum"},
            {Lev_Step, K::Real, "Increment"},
            {Btn_Colours, K::Push_Button, "Colours"},
            {Btn_Style, K::Push_Button, "Style"}});
    std::vector<kit::Field_Resource> swatches = {{Set_1, K::Radio, "Use Set #1"},
                                                 {Set_2, K::Radio, "Use Set #2"},
                                                 {Set_User, K::Radio, "Use Set User"}};
    for (int i = 0; i < Levels; ++i)
        swatches.push_back({Swatch_1 + i, K::Push_Button, rt::int_text(i + 1)});
    dialog(Colours_Dlg, "Levels Colours", swatches);
    dialog(Style_Dlg, "Levels Type",
           {{Style_Level, K::Integer, "Level"},
            {Style_Width, K::Integer, "Width"},
            {Type_Solid, K::Radio, "Solid"},
            {Type_Solid + 1, K::Radio, "Dots"},
            {Type_Solid + 2, K::Radio, "Dashes"},
            {Type_Solid + 3, K::Radio, "Dot/Dash"},
            {Style_Finish, K::Push_Button, "Finish"}});
    dialog(Limits_Dlg, "Limits of Fourier Map",
           {{Lim_Min_X, K::Real, "Minimum X"},
            {Lim_Min_X + 1, K::Real, "Minimum Y"},
            {Lim_Min_X + 2, K::Real, "Minimum Z"},
            {Lim_Max_X, K::Real, "Maximum X"},
            {Lim_Max_X + 1, K::Real, "Maximum Y"},
            {Lim_Max_X + 2, K::Real, "Maximum Z"}});
    dialog(Plane_Dlg, "Plane defined by 3 points",
           {{Plane_P1, K::String, "P1"},
            {Plane_P1 + 1, K::String, "P2"},
            {Plane_P1 + 2, K::String, "P3"},
            {Plane_Radius, K::Real, "Visualization radius r (Angstroms)"}});
    dialog(Iso_Level_Dlg, "IsoSurface Level", {{Iso_Sigma, K::Real, "Sigma Level"}});
    dialog(Iso_Limits_Dlg, "IsoSurface Limits",
           {{Iso_X, K::Real, "x/a"},
            {Iso_X + 1, K::Real, "y/b"},
            {Iso_X + 2, K::Real, "z/c"},
            {Iso_Range, K::Real, "Range"}});
}

// Maps a typed layer interval onto one or two ranges within the unit cell, from 0 to 1. A second
// range is needed where the interval crosses a cell boundary. If the interval is refused, error
// holds the message and the ranges are not filled in.
Layer_Ranges Added_Layer_Ranges(float a, float b) {
    Layer_Ranges r;
    if (a >= 0.0f && b >= 0.0f) {
        // An interval wholly above 1 is moved back into the cell: 1.2 to 1.6 becomes 0.2 to 0.6.
        if (a > 1.0f && b > 1.0f) {
            a -= std::trunc(a);
            b -= std::trunc(b);
        }
        const float lo = std::min(a, b), hi = std::max(a, b);
        r.raw = {lo, hi};
        // An interval across the upper boundary is split there: 0.8 to 1.3 becomes 0.8 to 1 and 0
        // to 0.3.
        if (hi > 1.0f) {
            r.count = 2;
            r.from = {lo, 0.0f};
            r.to = {1.0f, hi - std::trunc(hi)};
        } else {
            r.count = 1;
            r.from = {lo, 0.0f};
            r.to = {hi, 0.0f};
        }
    } else if (a < 0.0f && b < 0.0f) {
        // Both ends are negative, so one shift by a whole cell is enough: -0.4 to -0.1 becomes 0.6
        // to 0.9.
        a += 1.0f;
        b += 1.0f;
        r.raw = {a, b};
        r.count = 1;
        r.from = {std::min(a, b), 0.0f};
        r.to = {std::max(a, b), 0.0f};
    } else {
        // The ends have different signs, so the interval crosses 0.
        const float lo = std::min(a, b), hi = std::max(a, b);
        r.raw = {a, b};
        // The order of the tests decides the message: -0.8 to 1.5 spans 2.3 and gets the first,
        // while -0.2 to 1.5 gets the second.
        if (hi - lo > 2.0f) {
            r.error = "Interval exceedes 2 units";
        } else if (hi > 1.0f) {
            r.error = "Upper conditions exceedes the unit";
        } else {
            // The negative part wraps to the top of the cell: -0.2 to 0.3 becomes 0 to 0.3 and 0.8
            // to 1.
            r.count = 2;
            r.from = {0.0f, lo + 1.0f};
            r.to = {hi, 1.0f};
        }
    }
    return r;
}

// Asks which layers to add up and with which signs. Cancel or an unreadable end switches the
// adding off.
void Add_Layers_Dialog() {
    Map_View_State &v = map_view();
    v.add_from = {};
    v.add_to = {};
    w::WDialogLoad(Add_Dialog);
    w::WDialogPutReal(Add_From, 0.0f, "(f6.4)");
    w::WDialogPutReal(Add_To, 1.0f, "(f6.4)");
    w::WDialogRangeReal(Add_From, -1.0f, 1.999f);
    w::WDialogRangeReal(Add_To, -1.0f, 1.999f);
    w::WDialogPutRadioButton(v.sum_mode[1] ? Sum_Pos : v.sum_mode[2] ? Sum_Neg : Sum_All);
    const int button = show_modal();
    const auto from = button == Ok ? typed_real(Add_From, "From") : std::nullopt;
    // The second field is read only if the first was good, so an empty value here stands for
    // Cancel or for a failure in either field.
    const auto to = from ? typed_real(Add_To, "To") : std::nullopt;
    const float a = from.value_or(0.0f), b = to.value_or(0.0f);
    int radio = Sum_All;
    w::WDialogGetRadioButton(Sum_All, radio);
    w::WDialogUnload(Add_Dialog);
    if (!to) {
        v.add_layers = false;
        v.add_count = 1;
        return;
    }
    v.sum_mode = {radio == Sum_All, radio == Sum_Pos, radio == Sum_Neg};
    v.add_layers = true;
    const Layer_Ranges r = Added_Layer_Ranges(a, b);
    v.add_raw = r.raw;
    if (!r.error.empty()) {
        Error_Message(r.error);
        return;
    }
    v.add_count = r.count;
    v.add_from = r.from;
    v.add_to = r.to;
    redraw();
}

// Sets the number and range of the contour levels, as densities or as multiples of the standard
// deviation. It runs its own message loop, because the colour and style dialogs open on top of it.
void Levels_Dialog() {
    Map_View_State &v = map_view();
    if (v.plot_mode == 4)
        return iso_levels_dialog();
    const Density_Map_Type &m = density_map();
    // This copy must be taken before the ranges are overwritten below, or Cancel could not bring
    // them back.
    const Map_View_State saved = v;
    // Until the user has accepted a range, both pairs follow the lowest and highest density in the
    // map box, or 0 and 0 if the box is empty.
    if (!v.levels_user_range) {
        float lo = 0.0f, hi = 0.0f;
        if (!m.rho_box.empty()) {
            const auto [mn, mx] = std::minmax_element(m.rho_box.begin(), m.rho_box.end());
            lo = *mn;
            hi = *mx;
        }
        v.level_range = {lo, hi};
        v.sigma_range = {lo, hi};
    }
    // The dialog shows the sigma range in multiples of the standard deviation.
    const float sigma = m.rho_sigma != 0.0f ? m.rho_sigma : 1.0f;
    const std::array<float, 2> sigma_density = v.sigma_range;
    // From here until the dialog closes, sigma_range holds multiples and not densities. With a
    // deviation of 0.25, a stored range of 0 to 2 shows as 0 to 8, and accepting 8 stores 2 again.
    v.sigma_range = {sigma_density[0] / sigma, sigma_density[1] / sigma};
    w::WDialogLoad(Levels_Dlg);
    w::WDialogRangeInteger(N_Levels, 1, Levels);
    w::WDialogPutInteger(N_Levels, v.n_levels);
    level_fields(v.levels_in_sigma);
    w::WDialogFieldState(Btn_Style, v.plot_mode == 1 ? w::Enabled : w::Disabled);
    // The dialog stays open while its buttons are handled, and a switch of the radio shows
    // the other pair of values.
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    w::WMessageEnable(w::FieldChanged, 1);
    int shown = v.levels_in_sigma ? Radio_Sigma : Radio_Density;
    int button = 0;
    while (button == 0) {
        int itype = 0;
        w::Win_Message msg;
        w::WMessage(itype, msg);
        // Messages of other windows are ignored while the dialog is open.
        if (msg.win != Levels_Dlg)
            continue;
        w::WDialogSelect(Levels_Dlg);
        if (itype == w::CloseRequest) {
            button = Cancel;
        } else if (itype == w::PushButton) {
            if (msg.value1 == Btn_Colours)
                Level_Colours_Dialog();
            else if (msg.value1 == Btn_Style)
                Level_Style_Dialog();
            else if (msg.value1 == Ok || msg.value1 == Cancel)
                button = msg.value1;
            // The colour and style dialogs make themselves current when they load, so this one has
            // to be selected again before its fields are touched.
            w::WDialogSelect(Levels_Dlg);
        } else if (itype == w::FieldChanged) {
            int radio = shown;
            w::WDialogGetRadioButton(Radio_Density, radio);
            // Typing in a field can also raise this message. Refilling only on a real switch of
            // the radio keeps the typed values from being overwritten.
            if (radio != shown) {
                shown = radio;
                level_fields(radio == Radio_Sigma);
            }
        }
    }
    w::WMessageEnable(w::FieldChanged, 0);
    const auto typed_lo = button == Ok ? typed_real(Lev_Min, "Minimum") : std::nullopt;
    const auto typed_hi = typed_lo ? typed_real(Lev_Max, "Maximum") : std::nullopt;
    if (typed_hi) {
        int n = v.n_levels, radio = Radio_Density;
        w::WDialogGetInteger(N_Levels, n);
        w::WDialogGetRadioButton(Radio_Density, radio);
        const float lo = *typed_lo, hi = *typed_hi;
        v.n_levels = std::clamp(n, 1, Levels);
        if (radio == Radio_Sigma) {
            v.sigma_range = {lo * sigma, hi * sigma};
            v.levels_in_sigma = true;
        } else {
            v.level_range = {lo, hi};
            // The density range was accepted, so the sigma pair is put back from multiples to the
            // densities held before.
            v.sigma_range = sigma_density;
            v.levels_in_sigma = false;
        }
        v.levels_user_range = true;
    } else {
        // Only the level fields are restored. Putting back the whole saved state would also undo a
        // colour set accepted in the colours dialog.
        v.n_levels = saved.n_levels;
        v.level_range = saved.level_range;
        v.sigma_range = saved.sigma_range;
        v.levels_in_sigma = saved.levels_in_sigma;
        v.levels_user_range = saved.levels_user_range;
    }
    w::WDialogUnload(Levels_Dlg);
    redraw();
}

// Takes the three minima followed by the three maxima, sets limits and grid steps for each axis,
// and rebuilds the map box once all three are in place.
void Set_Map_Limits(const std::array<float, 6> &limits) {
    Density_Map_Type &m = density_map();
    std::array<std::array<float, 2> *, 3> lims{&m.xlim, &m.ylim, &m.zlim};
    for (std::size_t k = 0; k < 3; ++k) {
        *lims[k] = {limits[k], limits[k + 3]};
        const float step =
            std::fabs(limits[k + 3] - limits[k]) / static_cast<float>(std::max(m.ngrid[k], 1));
        // A range of 0 to 1 over 50 grid intervals gives a step of 0.02. An axis with no width
        // gets a step of 1, so the step is never zero.
        m.step[k] = step <= Zero ? 1.0f : step;
    }
    Build_Map_Box();
}

// Changes the limits of the map box, or of the isosurface box when the plot mode is 4. The layer
// position and the adding of layers are reset even if the dialog is cancelled.
void Map_Limits_Dialog() {
    Map_View_State &v = map_view();
    if (v.plot_mode == 4)
        return iso_limits_dialog();
    Density_Map_Type &m = density_map();
    v.layer = {1, 1, 1};
    v.add_layers = false;
    v.add_count = 1;
    w::WDialogLoad(Limits_Dlg);
    const std::array<float, 6> now{m.xlim[0], m.ylim[0], m.zlim[0],
                                   m.xlim[1], m.ylim[1], m.zlim[1]};
    for (int k = 0; k < 6; ++k)
        w::WDialogPutReal(Lim_Min_X + k, now[static_cast<std::size_t>(k)], "(f8.3)");
    // The dialog opens again until all six fields hold numbers or the user leaves with another
    // button; limits are never applied in part.
    for (;;) {
        const int button = show_modal();
        if (button != Ok)
            break;
        std::array<float, 6> l{};
        w::WInfoError(1);
        bool valid = true;
        for (int k = 0; k < 6; ++k) {
            l[static_cast<std::size_t>(k)] = get_real(Lim_Min_X + k);
            // After a first failure the error is no longer queried, so one may remain pending; the
            // query at the top of the next pass clears it.
            valid = valid && w::WInfoError(1) == 0;
        }
        if (!valid)
            continue;
        Set_Map_Limits(l);
        break;
    }
    w::WDialogHide();
    w::WDialogUnload(Limits_Dlg);
    redraw();
}

// Sets the view onto the plane through three points given as text in fractional coordinates, with
// a square of the given radius around them. When it returns false the view angles are left at
// zero, while the normal, limits and point texts keep their former values.
bool Define_Plane(const std::array<std::string, 3> &texts, float radius) {
    Map_View_State &v = map_view();
    v.view_angles = {0.0f, 0.0f};
    std::array<Vec3, 3> f{}, c{};
    for (std::size_t k = 0; k < 3; ++k) {
        std::array<float, 10> num{};
        std::array<int, 10> inum{};
        int n = 0;
        lkrn_string_utilities::getnum(texts[k], num, inum, n);
        // A text that does not hold exactly three numbers is taken as the origin.
        f[k] = n == 3 ? Vec3{num[0], num[1], num[2]} : Vec3{};
        c[k] = Fract_To_Cart(f[k]);
    }
    const Vec3 a = c[1] - c[0], b = c[2] - c[0];
    // The cross product of two edges is perpendicular to the plane; its length is near zero if the
    // points coincide or lie on one line.
    const Vec3 n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (std::fabs(n[0]) <= Zero && std::fabs(n[1]) <= Zero && std::fabs(n[2]) >= Zero) {
        Info_Message("The points aren\xEF\xBF\xBDt defining a plane");
        return false;
    }
    if (len <= Zero) {
        Info_Message("For these points you don\xEF\xBF\xBD"
                     "t need define a plane");
        return false;
    }
    v.plane_normal = n;
    const float deg = 180.0f / 3.14159265358979f;
    // Brings an angle into the range from 0 up to 360, so -90 becomes 270.
    const auto modulo = [](float x) { return std::fmod(x + 360.0f, 360.0f); };
    // The first angle is the tilt of the normal from z, the second its direction in the xy plane;
    // a normal along x gives 90 and 0. The clamp keeps a rounding error from taking acos out of
    // its domain.
    v.view_angles = {modulo(std::acos(std::clamp(n[2] / len, -1.0f, 1.0f)) * deg),
                     modulo(std::atan2(n[1], n[0]) * deg)};
    std::array<Vec3, 3> p{};
    // Rotate_To_View is given only the point, so the new view angles have to be stored before this
    // call.
    for (std::size_t k = 0; k < 3; ++k)
        p[k] = Rotate_To_View(c[k]);
    // The square is centred on the middle of the extent, not on the mean: coordinates 0, 1 and 5
    // give 2.5.
    const float cu =
        0.5f * (std::min({p[0][0], p[1][0], p[2][0]}) + std::max({p[0][0], p[1][0], p[2][0]}));
    const float cv =
        0.5f * (std::min({p[0][1], p[1][1], p[2][1]}) + std::max({p[0][1], p[1][1], p[2][1]}));
    v.plane_limits = {cu - radius, cu + radius, cv - radius, cv + radius};
    v.plane_depth = p[2][2];
    v.general_plane = true;
    // The points are written back with four decimals, as the texts that Plane_Three_Points_Dialog
    // shows when it is next opened.
    for (std::size_t k = 0; k < 3; ++k) {
        std::string t;
        for (std::size_t q = 0; q < 3; ++q) {
            if (q > 0)
                t += "   ";
            t += tx::trimmed(rt::write_fmt("(f12.4)", {f[k][q]}));
        }
        v.plane_points[k] = t;
    }
    return true;
}

void Plane_Three_Points_Dialog() {
    Map_View_State &v = map_view();
    v.view_angles = {0.0f, 0.0f};
    w::WDialogLoad(Plane_Dlg);
    for (int k = 0; k < 3; ++k)
        w::WDialogPutString(Plane_P1 + k, v.plane_points[static_cast<std::size_t>(k)]);
    const int button = show_modal();
    std::array<std::string, 3> texts;
    for (int k = 0; k < 3; ++k)
        w::WDialogGetString(Plane_P1 + k, texts[static_cast<std::size_t>(k)]);
    const auto radius = button == Ok
                            ? typed_real(Plane_Radius, "Visualization radius r (Angstroms)")
                            : std::nullopt;
    w::WDialogUnload(Plane_Dlg);
    if (!radius)
        return;
    if (Define_Plane(texts, *radius))
        redraw();
}

// Returns the view to its starting state. Plot mode 4 drops its box, recomputes the surface and
// returns early, without touching the menu, the angles or the map limits.
void Reset_Graphics_Parameters() {
    Map_View_State &v = map_view();
    Density_Map_Type &m = density_map();
    v.add_layers = v.show_atoms = v.show_legend = v.general_plane = v.levels_user_range = false;
    v.add_count = 1;
    v.layer = {1, 1, 1};
    v.sum_mode = {true, false, false};
    if (v.plot_mode == 4) {
        v.iso_box_set = false;
        if (v.molecule_loaded)
            Molecule_Cartesian();
        Compute_Isosurface(false);
        Draw_Isosurface_View();
        return;
    }
    for (int c : {Cmd_Next_View, Cmd_Layer_Up, Cmd_Layer_Down, Cmd_Add_Layers, Cmd_Simulation,
                  Cmd_Pointer, Cmd_Show_Atoms, Cmd_Ascii_Section})
        w::WMenuSetState(c, w::ItemEnabled, 1);
    w::WMenuSetState(Cmd_Show_Atoms, w::ItemChecked, 0);
    w::WMenuSetState(Cmd_Legend, w::ItemChecked, 0);
    // Plot mode 3 keeps its mouse messages; in the other modes they are switched off.
    if (v.plot_mode != 3) {
        w::WMessageEnable(w::MouseMove, 0);
        w::WMessageEnable(w::MouseButUp, 0);
    }
    v.view_rotation = -90.0f;
    v.view_tilt = 22.5f;
    Reset_Graphics_Area();
    // The pairing of one axis's upper limit with the next one's lower limit is kept as
    // the program has it.
    const bool reset = std::fabs(m.xlim[0]) > Zero ||
                       (std::fabs(m.xlim[1] - 1.0f) > Zero && std::fabs(m.ylim[0]) > Zero) ||
                       (std::fabs(m.ylim[1] - 1.0f) > Zero && std::fabs(m.zlim[0]) > Zero) ||
                       std::fabs(m.zlim[1] - 1.0f) > Zero;
    if (reset)
        Set_Map_Limits({0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f});
    Draw_Contour_Section();
}

} // namespace lkrn_denscope
