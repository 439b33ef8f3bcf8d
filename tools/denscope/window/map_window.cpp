// The map window: the main window turned into the map view with two toolbars, its message
// loop and commands, the plot-mode switches, the exports and the isosurface picture.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/kit_app.h"
#include "gui-kit/winteracter.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "tools/denscope/denscope.h"
#include "tools/denscope/denscope_map.h"
#include "tools/denscope/denscope_messages.h"
#include "tools/denscope/map_view.h"
#include "tools/denscope/window/denscope_window.h"

namespace lkrn_denscope {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace tx = lkrn_text;

// Assigning a fresh state would also lose the bitmap's handle while the bitmap itself still
// exists, so the handle and its size are carried over. The state is overwritten in place, so
// references from map_view() stay valid.
void Reset_Map_View() {
    Map_View_State &v = map_view();
    const int bitmap = v.map_bitmap, bw = v.bitmap_width, bh = v.bitmap_height;
    v = Map_View_State{};
    v.map_bitmap = bitmap;
    v.bitmap_width = bw;
    v.bitmap_height = bh;
    density_map().oblique = {0, 0, 0};
    Reset_Graphics_Area();
}

namespace {

// Open_Map_View stores the enabled state of these commands in saved_states and Leave_Map_View puts
// it back, matched by position. The array there needs room for every entry here.
constexpr std::array<int, 5> Saved_Commands = {Cmd_Edit, Cmd_Plot, Cmd_Save, Cmd_Print_File,
                                               Cmd_Fourier_Program};

void enable(std::initializer_list<int> commands, bool on) {
    for (int c : commands)
        w::WMenuSetState(c, w::ItemEnabled, on ? 1 : 0);
}

void check(int command, bool on) {
    w::WMenuSetState(command, w::ItemChecked, on ? 1 : 0);
}

// Any mode other than 1, 2 or 3 counts as the isosurface.
int mode_command(int mode) {
    return mode == 1   ? Cmd_Contour_2D
           : mode == 2 ? Cmd_Fill_2D
           : mode == 3 ? Cmd_Contour_3D
                       : Cmd_Isosurface;
}

// Both are switched together, since a drag needs the moves and also the release that ends it.
void mouse_messages(bool on) {
    w::WMessageEnable(w::MouseMove, on ? 1 : 0);
    w::WMessageEnable(w::MouseButUp, on ? 1 : 0);
}

// Colours of the overlays and of the isosurface depths, which no setting changes.
void fixed_colours() {
    auto &p = state().Palette;
    p[16] = kit::rgb(255, 0, 0);
    p[128] = kit::rgb(0, 200, 0);
    p[192] = kit::rgb(0, 120, 255);
    p[60] = kit::rgb(160, 160, 160);
    // Near (83) bright to far (95) dark.
    for (int i = 83; i <= 95; ++i) {
        // Green falls by 15 per entry, from 255 at 83 to 75 at 95. Red equals green and blue is 0,
        // so the hue stays yellow and just the brightness tells the depth.
        const int g = 255 - (i - 83) * 15;
        p[static_cast<std::size_t>(i)] = kit::rgb(g, g, 0);
    }
}

// The size is kept at 1 or more, so a window without area still gets a bitmap. The old bitmap has
// to be freed first, because its handle is replaced here.
void new_bitmap() {
    Map_View_State &v = map_view();
    v.bitmap_width = std::max(1, w::WInfoWindowWidth(0));
    v.bitmap_height = std::max(1, w::WInfoWindowHeight(0));
    w::WBitmapCreate(v.map_bitmap, v.bitmap_width, v.bitmap_height);
}

// A handle of 0 means that there is no bitmap, so a second call does nothing.
void free_bitmap() {
    Map_View_State &v = map_view();
    if (v.map_bitmap != 0)
        w::WBitmapDestroy(v.map_bitmap);
    v.map_bitmap = 0;
}

// Draws on whatever target is selected at the time, which lets the window's bitmap and the hard
// copy share it. It uses the points as apply_rotation left them, so the picture shows the current
// turn.
void draw_isosurface_on_target() {
    Map_View_State &v = map_view();
    const int colour0 = state().Palette[0];
    w::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    // The background is painted in units of 0 to 1 to cover the whole target; the Cartesian limits
    // are set after it for the atoms and the surface.
    w::IGrUnits(0.0f, 0.0f, 1.0f, 1.0f);
    w::IGrFillPattern(w::FillSolid);
    w::IGrColourN(colour0);
    w::IGrRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    w::IGrUnits(v.cart_min[0], v.cart_min[1], v.cart_max[0], v.cart_max[1]);
    const auto &pal = state().Palette;
    if (v.molecule_loaded && !v.molecule.empty()) {
        const int n = static_cast<int>(v.molecule.size());
        // The bonds are taken in order of the atoms' z. sort_r fills order with numbers counted
        // from 1, hence the idx - 1 below.
        std::vector<float> depth(v.molecule.size());
        std::vector<int> order(v.molecule.size());
        for (std::size_t k = 0; k < v.molecule.size(); ++k)
            depth[k] = v.molecule[k].cart[2];
        lkrn_math_general::sort_r(depth, n, order);
        w::IGrColourN(pal[120]);
        for (int idx : order) {
            const Molecule_Entry &e = v.molecule[static_cast<std::size_t>(idx - 1)];
            if (e.atom < 1)
                continue;
            for (int k = 0; k < e.neighbours; ++k) {
                const int nb = e.neighbour[static_cast<std::size_t>(k)];
                // Neighbour numbers count from 1 as well; a number outside the list is passed
                // over.
                if (nb < 1 || nb > n)
                    continue;
                const Molecule_Entry &o = v.molecule[static_cast<std::size_t>(nb - 1)];
                // A bond is drawn from its end with the lower z, so a pair listed at both atoms is
                // not drawn twice. Only when both z are equal do the two ends draw the same line.
                if (o.atom >= 1 && o.cart[2] >= e.cart[2])
                    w::IGrJoin(e.cart[0], e.cart[1], o.cart[0], o.cart[1]);
            }
        }
    }
    // The smaller of the two counts keeps the indices valid should iso_count and the vector
    // disagree.
    const int count = std::min(v.iso_count, static_cast<int>(v.iso_points.size()));
    // The z range of the turned points sets the scale for the depth colours, so it has to be found
    // before the first polygon is drawn.
    float zmin = 1e30f, zmax = -1e30f;
    for (int k = 0; k < count; ++k) {
        zmin = std::min(zmin, v.iso_points[static_cast<std::size_t>(k)][2]);
        zmax = std::max(zmax, v.iso_points[static_cast<std::size_t>(k)][2]);
    }
    w::IGrFillPattern(w::FillOutline);
    // Holds at most four corners, so n must not exceed 4. The pen is left on the last corner
    // because line_to draws on from there.
    const auto poly = [&](int from, int n) {
        std::array<float, 4> x{}, y{};
        for (int q = 0; q < n; ++q) {
            x[static_cast<std::size_t>(q)] = v.iso_points[static_cast<std::size_t>(from + q)][0];
            y[static_cast<std::size_t>(q)] = v.iso_points[static_cast<std::size_t>(from + q)][1];
        }
        w::IGrPolygon(std::span<const float>(x.data(), static_cast<std::size_t>(n)),
                      std::span<const float>(y.data(), static_cast<std::size_t>(n)), n);
        w::IGrMoveTo(x[static_cast<std::size_t>(n - 1)], y[static_cast<std::size_t>(n - 1)]);
    };
    const auto line_to = [&](int at) {
        w::IGrLineTo(v.iso_points[static_cast<std::size_t>(at)][0],
                     v.iso_points[static_cast<std::size_t>(at)][1]);
    };
    for (int k = 0; k < count;) {
        // The points form groups of varying length, and the code at a group's first point tells
        // how long it is. The code is stored as a float, so it is rounded and not cut.
        const int code =
            static_cast<int>(std::lround(v.iso_points[static_cast<std::size_t>(k)][3]));
        // Points used by codes 1 to 6. A group of code 1 at point 0 takes 3 points, so the next
        // starts at 3; if that has code 3 it takes 7, and the following one starts at 10.
        static constexpr std::array<int, 7> used{0, 3, 4, 7, 10, 4, 7};
        const int n = code >= 1 && code <= 6 ? used[static_cast<std::size_t>(code)] : 0;
        // An unknown code, or a group cut off at the end of the points, ends the drawing: without
        // a valid length the start of the next group cannot be found.
        if (n == 0 || k + n > count)
            break;
        // The whole group gets one colour, chosen from the z of its first point.
        w::IGrColourN(pal[static_cast<std::size_t>(
            Depth_Colour_Index(v.iso_points[static_cast<std::size_t>(k)][2], zmin, zmax))]);
        switch (code) {
        case 1:
            poly(k, 3);
            break;
        case 2:
            poly(k, 4);
            break;
        case 3:
            poly(k, 3);
            poly(k + 3, 4);
            break;
        case 4:
            poly(k, 3);
            poly(k + 3, 3);
            poly(k + 6, 4);
            break;
        case 5:
            // A triangle and one more edge, from its third corner, where poly left the pen, to the
            // fourth point.
            poly(k, 3);
            line_to(k + 3);
            break;
        case 6:
            poly(k, 3);
            poly(k + 3, 3);
            line_to(k + 6);
            break;
        default:
            break;
        }
        k += n;
    }
    w::IGrColourN(pal[120]);
}

// The size in pixels matters to the section alone; the isosurface is drawn in units relative to
// the target.
void draw_view_on_target(int width, int height) {
    if (map_view().plot_mode == 4)
        draw_isosurface_on_target();
    else
        Draw_Section_On_Target(width, height);
}

// The picture on a hard copy, fitted to an A4 landscape page with the window's aspect.
void hard_copy(int driver, const std::string &file) {
    // An empty file name stands for the printer. A successful "S" opens the hard copy, the picture
    // is drawn into it, and "E" closes it, so a failed start has to return before anything is
    // drawn.
    const Map_View_State &v = map_view();
    w::IGrHardCopySelect(driver);
    if (!w::IGrHardCopy("S", file)) {
        // A print dialog cancelled prints nothing, and is no failure.
        if (file.empty() && w::WInfoDialog(w::ExitButtonCommon) != 1)
            return;
        Error_Message("Unable to write the picture into " +
                      (file.empty() ? std::string("the printer") : file));
        return;
    }
    // A4 landscape is 842 by 595 points. The smaller of the two scales makes both sides fit: a
    // bitmap of 1684 by 1000 gives 0.5 and 0.595, so the picture becomes 842 by 500.
    const float sx = 842.0f / static_cast<float>(std::max(v.bitmap_width, 1));
    const float sy = 595.0f / static_cast<float>(std::max(v.bitmap_height, 1));
    const float s = std::min(sx, sy);
    draw_view_on_target(static_cast<int>(static_cast<float>(v.bitmap_width) * s),
                        static_cast<int>(static_cast<float>(v.bitmap_height) * s));
    if (!w::IGrHardCopy("E"))
        Error_Message("Unable to write the picture into " +
                      (file.empty() ? std::string("the printer") : file));
}

// The export's file, asked for with the proposal code.ext; empty when cancelled.
std::string export_name(std::string_view ext) {
    const std::string code = tx::trimmed(state().Code);
    std::string name = (code.empty() ? std::string("denscope") : code) + "." + std::string(ext);
    w::WSelectFile("Fourier Graphic File|*." + std::string(ext) + "|", w::SaveDialog, name,
                   "Graphics File");
    // A blank name counts as cancelled. The callers test for the empty result before they go on.
    if (w::WInfoDialog(w::ExitButtonCommon) != 1 || tx::trim(name).empty())
        return {};
    return Export_File_Name(tx::trimmed(name), ext);
}

// Serves modes 1 to 3; the menu reaches mode 4 through Enter_Isosurface_Mode, which also has to
// build the surface.
void switch_mode(int mode) {
    Map_View_State &v = map_view();
    if (mode == v.plot_mode)
        return;
    if (v.plot_mode == 4) {
        Reset_Graphics_Area();
        // The plane command, which the isosurface disabled too, comes back with the others.
        enable({Cmd_Next_View, Cmd_Layer_Up, Cmd_Layer_Down, Cmd_Add_Layers, Cmd_Simulation,
                Cmd_Show_Atoms, Cmd_Ascii_Section, Cmd_Legend, Cmd_Foreground, Cmd_Plane},
               true);
        // With iso_ready off, opening the view in mode 4 computes the surface afresh. With the box
        // flag off, the next surface without a molecule sets its own picture limits again.
        v.iso_ready = false;
        v.iso_box_set = false;
    }
    // Mode 3 needs mouse messages for dragging; after it they are wanted only if the pointer
    // read-out is on.
    if (v.plot_mode == 3 && mode != 3)
        mouse_messages(v.pointer_mode);
    // The old mark has to be cleared before plot_mode changes, since the old mode is read from it.
    check(mode_command(v.plot_mode), false);
    check(mode_command(mode), true);
    v.plot_mode = mode;
    if (mode == 3) {
        // Pointer_Event has no read-out in mode 3, where moves turn the picture, so the pointer
        // command is disabled.
        enable({Cmd_Pointer}, false);
        mouse_messages(true);
    } else {
        enable({Cmd_Pointer}, true);
    }
    Redraw_Map_View();
}

void depth_step(int delta) {
    Map_View_State &v = map_view();
    v.add_layers = false;
    v.add_count = 1;
    if (v.general_plane) {
        v.plane_depth += 0.1f * static_cast<float>(delta);
    } else {
        const std::size_t d = static_cast<std::size_t>(v.view_axis == 1   ? 2
                                                       : v.view_axis == 2 ? 0
                                                                          : 1);
        const int n = density_map().ngrid[d];
        // Stepping stops at the ends and does not wrap round: with ngrid 48, a step up from layer
        // 49 stays at 49.
        v.layer[d] = std::clamp(v.layer[d] + delta, 1, n + 1);
    }
    Redraw_Map_View();
}

// Redraws the section at successive depths to run through the map. A general plane returns to its
// starting depth; in an axis view the last layer stays selected.
void simulation() {
    Map_View_State &v = map_view();
    v.add_layers = false;
    v.show_legend = false;
    v.add_count = 1;
    if (v.general_plane) {
        const float depth = v.plane_depth;
        // 21 pictures, from 1.0 below the current depth to 1.0 above. Each depth is worked out
        // from the starting value, so rounding errors do not add up.
        for (int i = -10; i <= 10; ++i) {
            v.plane_depth = depth + 0.1f * static_cast<float>(i);
            Redraw_Map_View();
        }
        v.plane_depth = depth;
        return;
    }
    const std::size_t d = static_cast<std::size_t>(v.view_axis == 1 ? 2 : v.view_axis == 2 ? 0 : 1);
    for (int k = 1; k <= density_map().ngrid[d] + 1; ++k) {
        v.layer[d] = k;
        Redraw_Map_View();
    }
}

// Entry 0 is the background; any other entry is stored as the foreground. The dialog works on a
// copy, so cancelling leaves the palette as it was.
void choose_colour(std::size_t entry) {
    Denscope_State &st = state();
    int colour = st.Palette[entry];
    w::WSelectColour(colour);
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    st.Palette[entry] = colour;
    (entry == 0 ? st.Background : st.Foreground) = colour;
    st.Settings_Changed = true;
    Redraw_Map_View();
}

} // namespace

// Everything from the first dot of the file name on is replaced, so "out/run.v2.svg" with "ps"
// gives "out/run.ps". Dots in folder names do not count: "a.b/run" gives "a.b/run.ps".
std::string Export_File_Name(std::string_view chosen, std::string_view ext) {
    const std::string name(chosen);
    const std::size_t sep = name.find_last_of('/');
    const std::size_t dot = name.find('.', sep == std::string::npos ? 0 : sep + 1);
    if (dot != std::string::npos)
        return name.substr(0, dot + 1) + std::string(ext);
    return name + "." + std::string(ext);
}

// Sets up the two toolbars under the numbers that Open_Map_View shows, and the dialogs of the map
// view. The buttons follow the order of the tables.
void Register_Map_Resources() {
    struct Tip {
        int command;
        const char *text;
    };
    // Entries with command 0 and no text stand between the groups of buttons.
    static constexpr Tip First[] = {
        {Cmd_Leave_Map, "Exit on Graphics part"},
        {0, ""},
        {Cmd_Contour_2D, "Contour 2D"},
        {Cmd_Fill_2D, "Fill Contour 2D"},
        {Cmd_Contour_3D, "Contour 3D"},
        {Cmd_Isosurface, "Isosurface"},
        {0, ""},
        {Cmd_Print_View, "Print the actual view"},
        {Cmd_Metafile, "Create a Windows Metafile of the actual vision"},
        {Cmd_PostScript, "Create a Postscript File of the actual vision"},
        {Cmd_Ascii_Section, "Create an ASCII File of the actual vision"},
        {0, ""},
        {Cmd_Background, "Background colours"},
        {Cmd_Foreground, "Foreground Colours"}};
    static constexpr Tip Second[] = {{Cmd_Next_View, "X, Y, Z Perspective"},
                                     {Cmd_Layer_Up, "Actual Layer +1"},
                                     {Cmd_Layer_Down, "Actual Layer -1"},
                                     {Cmd_Add_Layers, "Adding layers to one"},
                                     {Cmd_Map_Limits, "Limits of the Fourier Map"},
                                     {Cmd_Plane, "Defining a Plane"},
                                     {0, ""},
                                     {Cmd_Levels, "Defining Levels on Maps"},
                                     {Cmd_Legend, "On/OFF Legends"},
                                     {Cmd_Show_Atoms, "Active the Atoms Representation"},
                                     {Cmd_Pointer, "Active the Pointer"},
                                     {Cmd_Simulation, "Simulation Show"},
                                     {Cmd_Reset_View, "Initialize all graphics parameters"}};
    const auto bar = [](int number, std::span<const Tip> tips) {
        kit::Toolbar_Resource t;
        t.number = number;
        t.pictures = "denscope";
        for (const Tip &tip : tips)
            t.buttons.push_back({tip.command, tip.text});
        kit::register_toolbar(t);
    };
    bar(View_Toolbar_1, First);
    bar(View_Toolbar_2, Second);
    Register_Map_Dialogs();
}

// Redraws from the present state. In mode 4 the stored points are used again, so a new level or
// box needs Compute_Isosurface first.
void Redraw_Map_View() {
    if (map_view().plot_mode == 4)
        Draw_Isosurface_View();
    else
        Draw_Contour_Section();
}

// The picture is built in the bitmap and then copied to the window in one go, so a drag does not
// show it half drawn. Output goes back to the window before the copy.
void Draw_Isosurface_View() {
    Map_View_State &v = map_view();
    w::IGrSelect(w::DrawBitmap, v.map_bitmap);
    draw_isosurface_on_target();
    w::IGrSelect(w::DrawWin, 0);
    w::WBitmapPut(v.map_bitmap);
}

void Open_Map_View() {
    Map_View_State &v = map_view();
    Denscope_State &st = state();
    w::WindowSelect(0);
    // The states are read before anything is changed, so that Leave_Map_View can put back what the
    // main window had.
    for (std::size_t k = 0; k < Saved_Commands.size(); ++k)
        v.saved_states[k] = w::WMenuGetState(Saved_Commands[k], w::ItemEnabled);
    w::WMenuToolbar(0, w::ToolbarMain);
    w::WMenuRoot(0);
    w::WindowTitle("Isodens Program: " + tx::fit(density_map().title, 80));
    w::WMenuToolbar(View_Toolbar_1, 1);
    w::WMenuToolbar(View_Toolbar_2, 2);
    enable({Cmd_Open_Disabled}, false);
    for (int mode = 1; mode <= 4; ++mode)
        check(mode_command(mode), mode == v.plot_mode);
    // The view of an earlier map may have left commands off that this one's mode has on.
    const bool iso = v.plot_mode == 4;
    enable({Cmd_Next_View, Cmd_Layer_Up, Cmd_Layer_Down, Cmd_Add_Layers, Cmd_Simulation,
            Cmd_Show_Atoms, Cmd_Ascii_Section, Cmd_Legend, Cmd_Foreground, Cmd_Plane},
           !iso);
    enable({Cmd_Pointer}, v.plot_mode == 1 || v.plot_mode == 2);
    // Contour 3D is offered only while both the pointer and the atoms are off. The commands that
    // switch those two keep the same rule.
    enable({Cmd_Contour_3D}, !v.pointer_mode && !v.show_atoms);
    check(Cmd_Legend, v.show_legend);
    check(Cmd_Show_Atoms, v.show_atoms);
    check(Cmd_Pointer, v.pointer_mode);
    // Each opening starts with black for the background entry and white for the foreground entry,
    // replacing whatever those two palette entries held.
    st.Palette[0] = kit::rgb(0, 0, 0);
    st.Palette[120] = kit::rgb(255, 255, 255);
    fixed_colours();
    w::IGrSelect(w::DrawWin, 0);
    Reset_Graphics_Area();
    // Has to come before the first redraw, which draws into this bitmap.
    new_bitmap();
    v.open = true;
    if (v.plot_mode == 3 || v.pointer_mode)
        mouse_messages(true);
    // The window draws at once on showing.
    if (v.plot_mode == 4 && !v.iso_ready) {
        // Enter_Isosurface_Mode returns at once if the mode is already 4, so the mode is set to 1
        // to make it build the surface.
        v.plot_mode = 1;
        Enter_Isosurface_Mode();
    } else {
        Redraw_Map_View();
    }
}

// The counterpart of Open_Map_View: frees the bitmap and the atom list, then restores toolbars,
// menu, saved command states and title. The rest of the view state stays for the next opening.
void Leave_Map_View() {
    Map_View_State &v = map_view();
    lkrn_atoms::Deallocate_Atom_List(v.cell_atoms);
    // The list has just been released, so the flag has to go with it, or the empty list would pass
    // for a filled one.
    v.cell_atoms_ready = false;
    free_bitmap();
    w::WCursorShape(w::CurArrow);
    mouse_messages(false);
    w::WMenuToolbar(0, 2);
    w::WMenuToolbar(Main_Toolbar, w::ToolbarMain);
    w::WMenuRoot(Main_Menu);
    for (std::size_t k = 0; k < Saved_Commands.size(); ++k)
        w::WMenuSetState(Saved_Commands[k], w::ItemEnabled, v.saved_states[k]);
    w::WindowTitle("Isodens Program");
    w::WindowOutStatusBar(1, "");
    w::IGrSelect(w::DrawWin, 0);
    Reset_Graphics_Area();
    v.open = false;
}

// Runs its own message loop and returns to the caller once a message asks to leave; the main
// window is restored after that.
void Map_Window() {
    Open_Map_View();
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        w::WMessage(itype, m);
        if (Map_Window_Message(itype, m.win, m.value1, m.x, m.y))
            break;
    }
    Leave_Map_View();
}

// Returns true when the view should be left, which ends the loop in Map_Window. Messages without a
// case here are ignored.
bool Map_Window_Message(int itype, int win, int value1, int x, int y) {
    Map_View_State &v = map_view();
    switch (itype) {
    case w::MenuSelect:
        if (value1 == Cmd_Leave_Map)
            return true;
        Map_Window_Command(value1);
        break;
    case w::MouseButDown:
        // Drags are measured from the last stored position, so the press sets the starting point.
        v.mouse_x = x;
        v.mouse_y = y;
        v.mouse_button = value1;
        break;
    case w::MouseButUp:
        v.mouse_button = 0;
        break;
    case w::MouseMove:
        if (win == 0)
            Pointer_Event(x, y);
        break;
    case w::Expose:
    case w::Resize:
        if (win == 0) {
            // The bitmap has the size of the window, so it is replaced before the redraw; the old
            // one is freed first, while its handle is still known.
            free_bitmap();
            Reset_Graphics_Area();
            new_bitmap();
            Redraw_Map_View();
        }
        break;
    case w::CloseRequest:
        // Closing the main window leaves the view. Closing the child window ends just that window,
        // and -1 then marks that there is none.
        if (win == 0)
            return true;
        if (win == v.child_window) {
            w::WindowCloseChild(v.child_window);
            v.child_window = -1;
        }
        break;
    default:
        break;
    }
    return false;
}

void Map_Window_Command(int command) {
    Map_View_State &v = map_view();
    Denscope_State &st = state();
    switch (command) {
    case Cmd_Background:
        choose_colour(0);
        break;
    case Cmd_Foreground:
        choose_colour(120);
        break;
    case Cmd_Simulation:
        simulation();
        break;
    case Cmd_Pointer:
        v.pointer_mode = !v.pointer_mode;
        check(Cmd_Pointer, v.pointer_mode);
        // Mode 3 goes on needing the mouse for dragging, even with the pointer off.
        mouse_messages(v.pointer_mode || v.plot_mode == 3);
        w::WCursorShape(v.pointer_mode ? w::CurCrossHair : w::CurArrow);
        // With atoms shown, Contour 3D stays disabled whatever the pointer does; the atoms command
        // makes the matching test on the pointer.
        if (!v.show_atoms)
            enable({Cmd_Contour_3D}, !v.pointer_mode);
        break;
    case Cmd_Show_Atoms:
        if (v.show_atoms) {
            v.show_atoms = false;
            check(Cmd_Show_Atoms, false);
            if (!v.pointer_mode)
                enable({Cmd_Contour_3D}, true);
        } else {
            if (!v.pointer_mode)
                enable({Cmd_Contour_3D}, false);
            v.show_peaks = Question_Message("Do you want plot also Peaks? ");
            v.show_atoms = true;
            check(Cmd_Show_Atoms, true);
        }
        Redraw_Map_View();
        break;
    case Cmd_Next_View:
        // Also leaves a general plane and a sum of layers, so the next picture is a single layer
        // seen along an axis.
        v.general_plane = false;
        v.add_layers = false;
        v.add_count = 1;
        v.sum_mode = {true, false, false};
        // Steps through 1, 2, 3 and back to 1, as 3 % 3 + 1 = 1.
        v.view_axis = v.view_axis % 3 + 1;
        Redraw_Map_View();
        break;
    case Cmd_Map_Limits:
        Map_Limits_Dialog();
        break;
    case Cmd_Layer_Up:
        depth_step(1);
        break;
    case Cmd_Layer_Down:
        depth_step(-1);
        break;
    case Cmd_Plane:
        Plane_Three_Points_Dialog();
        break;
    case Cmd_Print_View:
        hard_copy(w::HcPrinter, {});
        break;
    case Cmd_Metafile:
        // The test matters beyond cancelling: hard_copy takes an empty name to mean the printer.
        if (const std::string file = export_name("svg"); !file.empty())
            hard_copy(w::HcSVG, file);
        break;
    case Cmd_PostScript:
        if (const std::string file = export_name("ps"); !file.empty())
            hard_copy(w::HcPostScript, file);
        break;
    case Cmd_Ascii_Section:
        if (const std::string file = export_name("asc"); !file.empty()) {
            // The section writer is called without arguments, so the file name is handed over in
            // the shared state, with the error flag cleared beforehand.
            st.Ascii_File = file;
            st.Error = false;
            Write_Section_Ascii();
        }
        break;
    case Cmd_Reset_View:
        Reset_Graphics_Parameters();
        break;
    case Cmd_Levels:
        Levels_Dialog();
        break;
    case Cmd_Add_Layers:
        Add_Layers_Dialog();
        break;
    case Cmd_Legend:
        v.show_legend = !v.show_legend;
        check(Cmd_Legend, v.show_legend);
        Redraw_Map_View();
        break;
    case Cmd_Contour_2D:
        switch_mode(1);
        break;
    case Cmd_Fill_2D:
        switch_mode(2);
        break;
    case Cmd_Contour_3D:
        switch_mode(3);
        break;
    case Cmd_Isosurface:
        Enter_Isosurface_Mode();
        break;
    default:
        break;
    }
}

} // namespace lkrn_denscope
