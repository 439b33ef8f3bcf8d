/*
 * Draws a small substitute picture for a toolbar button: a short text sign centred on a light
 * background. draw_tool_picture() looks the name up in a fixed table that gives the size, sign and
 * colour, and returns a new bitmap at each call.
 */
#include "plotter-older/core/app/toolbars.h"

#include <string>

namespace curvista_app {

namespace rw = lkrn_realwin;

namespace {

// The stored size of each picture, a short sign and its colour (r + 256 g + 65536 b).
struct Picture {
    // Matched exactly, including case, with the image names used in the button tables of
    // toolbars.cpp. A button added there needs an entry here to get a drawn picture.
    std::string_view name;
    int width, height;
    std::string_view sign;
    int colour;
};

// Red is the low byte, so the hex digits read as blue, green, red: 0x2020C0 is red 192, green 32,
// blue 32.
constexpr int Blue = 0xB04010, Green = 0x208020, Red = 0x2020C0, Dark = 0x404040, Violet = 0x902070;

constexpr Picture Pictures[] = {
    {"frame_increase", 15, 16, "[+]", Dark}, {"frame_decrease", 15, 16, "[-]", Dark},
    {"left_stop", 16, 15, "|<", Blue},       {"left_arrow", 16, 15, "<", Blue},
    {"right_arrow", 16, 15, ">", Blue},      {"right_stop", 16, 15, ">|", Blue},
    {"right_left", 16, 15, "><", Blue},      {"left_right", 16, 15, "<>", Blue},
    {"xmin_xmax", 16, 15, "X", Blue},        {"bas_haut", 15, 16, "Y-", Green},
    {"haut_bas", 15, 16, "Y+", Green},       {"ymin_ymax", 15, 16, "Y", Green},
    {"up_arrow", 15, 16, "^", Green},        {"down_arrow", 15, 16, "v", Green},
    {"profile_fit", 16, 15, "fit", Red},     {"edit_pcr", 16, 15, "pcr", Dark},
    {"vosil", 16, 15, "Vo", Violet},         {"gqvalt", 16, 15, "GQ", Violet},
    {"denscope", 24, 24, "Ds", Violet},      {"kestrand", 16, 15, "K", Red},
    {"open_PRF", 16, 15, "prf", Red},        {"ks_studio", 16, 15, "3D", Violet},
    {"ks_toolbar", 16, 16, "tb", Violet},    {"absensor", 16, 16, "Ab", Violet},
    {"view_cif", 16, 15, "cif", Dark},       {"ks_seq", 16, 15, "sq", Red},
    {"ks_plot_seq", 16, 15, "S", Red},       {"ks_plot_seq_hkl", 16, 15, "Sh", Red},
    {"ks_plot_seq_dis", 16, 15, "Sd", Red},  {"ks_plot_seq_mic", 16, 15, "Sm", Red},
    {"trinac", 16, 15, "Tr", Violet},        {"hkl_moins", 16, 15, "h-", Blue},
    {"hkl_plus", 16, 15, "h+", Blue},        {"PRF_moins", 16, 15, "p-", Red},
    {"PRF_plus", 16, 15, "p+", Red},         {"DIST_moins", 16, 15, "d-", Green},
    {"DIST_plus", 16, 15, "d+", Green},      {"redo", 16, 15, "Re", Red},
    {"link_exe_1", 16, 15, "L1", Dark},      {"link_exe_2", 16, 15, "L2", Dark},
    {"link_exe_3", 16, 15, "L3", Dark},      {"link_exe_4", 16, 15, "L4", Dark},
    {"link_exe_5", 16, 15, "L5", Dark},      {"DOS", 16, 15, ">_", Dark},
    {"run_explorer", 16, 16, "Ex", Dark},    {"RESET", 16, 15, "R", Red},
};

} // namespace

rw::Window draw_tool_picture(std::string_view name) {
    for (const Picture &p : Pictures) {
        if (p.name != name)
            continue;
        const rw::Window bitmap = rw::create_bitmap(p.width, p.height);
        rw::Graphics_Context gc = rw::bitmap_context(bitmap);
        rw::select_brush(gc, rw::create_brush(0xF0F0F0));
        // Coordinates run from 0 to 1 across the bitmap, whatever its pixel size, so this covers
        // it all.
        rw::fill_rectangle(gc, 0, 0, 1, 1);
        // Signs of three characters, such as "pcr", take the smaller size 5 so that they fit;
        // shorter ones take 7.
        rw::select_font(gc, rw::create_font("DejaVu Sans", p.sign.size() > 2 ? 5 : 7, false, false,
                                            false, true));
        float w = 0, h = 0;
        rw::text_extent(gc, p.sign, w, h);
        // Subtracting half the measured extent centres the sign: a width of 0.6 starts at 0.2 and
        // leaves 0.2 on the right.
        rw::draw_text(gc, p.sign, 0.5f - w / 2, 0.5f - h / 2, p.colour);
        // Drawing is ended before the bitmap is handed to the caller.
        rw::end_direct_draw(gc);
        return bitmap;
    }
    // Zero tells the caller that no picture has this name.
    return 0;
}

} // namespace curvista_app
