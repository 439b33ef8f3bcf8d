/*
 * Sets menu entries and tool-bar buttons to match the data on the plot. redefinition_menus puts
 * the data-dependent entries back to their start state, and modification_menus then raises or
 * lowers them from the flags and counts in curvista_params. Entries are found by command id and
 * submenu headers by label, through the lookups of menus.cpp. The switchable buttons are toggled
 * in groups, each with a flag in curvista_params that records whether the group is visible.
 */
#include "plotter-older/app/menu_state.h"

#include <initializer_list>

#include "library/runtime/fixed_text.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/menus.h"
#include "plotter-older/app/toolbars.h"
#include "plotter-older/core/curvista_params.h"

namespace curvista_app {

namespace cp = curvista_params;
namespace rw = lkrn_realwin;

namespace {

constexpr int Enabled = rw::MF_ENABLED, Grey = rw::MF_GRAYED, Checked = rw::MF_CHECKED;
constexpr int Profile_Fit_Position = 23;

// An id without an entry is passed over, which also makes a call harmless while the menu table has
// not been filled yet.
void put(int id, int state) {
    if (rw::Menu_Item_Type *m = menu_item(id))
        rw::update_menu_item(*m, state);
}
void put(std::initializer_list<int> ids, int state) {
    for (int id : ids)
        put(id, state);
}
void put_range(int first, int last, int state) {
    for (int id = first; id <= last; ++id)
        put(id, state);
}
// Submenu headers have no command id, so they are found by label. The text must equal the one in
// the menu table exactly, "&" and case included.
void put_header(std::string_view label, int state) {
    if (rw::Menu_Item_Type *m = menu_header(label))
        rw::update_menu_item(*m, state);
}
void enable(std::initializer_list<int> ids) {
    put(ids, Enabled);
}
void grey(std::initializer_list<int> ids) {
    put(ids, Grey);
}
void enable_if(int id, bool on) {
    put(id, on ? Enabled : Grey);
}
void profile_fit_button(int state) {
    rw::update_toolbar_item(powder_button(Profile_Fit_Position), state);
}

// Shows or hides the records at these powder positions and flips the flag that says so.
void toggle(int &flag, int first, int last) {
    // The new state comes from the old flag: a non-zero flag means the buttons are visible, so
    // they are hidden and the flag becomes 0.
    const int state = flag ? rw::TBSTATE_HIDDEN : rw::TBSTATE_ENABLED;
    for (int pos = first; pos <= last; ++pos)
        rw::update_toolbar_item(powder_button(pos), state);
    flag = flag ? 0 : 1;
}

} // namespace

// Entries that need no data, such as 212 or 312 to 315, are not touched. Entry 220 is missing too,
// because it follows the hkl button pair in modif_toolbar.
void redefinition_menus() {
    enable({110, 127, 128, 129});
    grey({113, 114, 116, 117});
    put_header("save data as ...", Grey);
    put_header("save graphics &as", Grey);
    put_range(119, 123, Grey);
    grey({125, 126, 130, 132, 133, 134});
    put_range(201, 205, Grey);
    // 219 in place of the separator next to it, so that "draw &vertical line" follows the data.
    grey({213, 216, 217, 218, 219});
    put_range(207, 211, Grey);
    put_range(306, 311, Grey);
    put(316, Grey);
    put_range(302, 305, Grey);
    put_range(401, 409, Grey);
    put_range(417, 419, Grey);
    put_range(411, 416, Grey);
    put_range(501, 512, Grey);
    put_range(601, 605, Grey);
    put_header("&Smoothing", Grey);
    put_range(608, 613, Grey);
    put_range(616, 620, Grey);
    grey({626, 606, 607, 621, 622});
    put_range(701, 709, Grey);
    put_range(800, 807, Grey);
    put(821, Grey);
    put_range(808, 819, Grey);
    put(820, Grey);
    profile_fit_button(rw::TBSTATE_HIDDEN);
}

// Many blocks act only when their condition holds and otherwise leave the entry as it was. With
// NPAT = 0, for example, 115 is not greyed here, so after data are removed redefinition_menus has
// to run first. Later blocks also override earlier ones, so their order matters.
void modification_menus() {
    const int npat = cp::NPAT, files = cp::nb_data_files;
    const bool prf = cp::kestrand_prf_read;
    // 1
    if (npat >= 1) {
        enable({115, 116, 117});
        put_header("save data as ...", Enabled);
        put_header("save graphics &as", Enabled);
        enable({127, 128, 129, 130});
        put_header("&Export graphics", Enabled);
        // 121 and 122 are enabled here for any data, then greyed again by the next block unless
        // there is exactly one 2theta file with x_space 1.
        enable({rw::Exit_Command, 119, 120, 121, 122, 125, 126, 132, 133, 134});
        enable_if(117, cp::nb_extra_patterns == 1 || files == 1);
    }
    // 2
    if (!(files == 1 && cp::data_2theta && cp::x_space == 1))
        grey({121, 122});
    // 3 to 5
    if (npat > 1)
        enable({113});
    if (cp::mode_peak_fit)
        enable({125, 126});
    if (cp::sections_present) {
        enable({114});
        // Overrides the npat > 1 rule for 113: with three patterns and detector_mode 2 the entry
        // ends grey.
        enable_if(113, cp::detector_mode == 1);
    }
    // 6: 219 stands where the separator beside it was named.
    if (npat >= 1) {
        enable({201, 202, 213});
        if (cp::x_space == 1)
            enable({216, 217, 218, 219});
        else
            grey({216, 217, 218, 219});
    }
    // 7 to 10
    if (npat >= 2) {
        enable({204, 207, 208, 209, 210});
        enable_if(211, !(prf || cp::zlt_file));
    }
    if (cp::x_space == 1 && cp::data_2theta)
        enable({203});
    enable({205});
    // Placed after the npat block so that it decides 213: with a prf file read the entry is grey
    // even though it was enabled above.
    enable_if(213, !(prf || cp::sections_present));
    enable_if(216, !prf);
    // 11
    put_range(306, 311, Enabled);
    put(316, Enabled);
    put_range(302, 305, Enabled);
    // 12
    if (!cp::microstructure_plot) {
        put_range(401, 409, Enabled);
        put_header("Save &as ...", Enabled);
        put_range(411, 416, Enabled);
        // Narrows the range just enabled: 401 stays available for a single pattern only.
        if (npat != 1)
            grey({401});
        enable_if(402, prf);
        for (int id : {417, 418, 419})
            enable_if(id, cp::peaks_present || cp::background_present);
    }
    // 13, 14
    enable_if(501, !prf);
    if (!cp::microstructure_plot) {
        if (cp::prf_on_screen && !cp::plot_intensity_stl)
            put_range(502, 507, Grey);
        else if (cp::x_space == 1)
            put_range(502, 507, Enabled);
        if (files == 1) {
            if (cp::data_2theta)
                enable({512});
        } else {
            grey({512});
        }
    }
    // 15
    if (cp::whp_plot) {
        // The two microstructural plots mirror each other: the change to the plot already shown is
        // grey and the change to the other is enabled, while saving in the format shown needs
        // exactly one file.
        grey({508});
        if (files == 1)
            enable({509});
        enable({510});
        grey({511});
    } else if (cp::ass_plot) {
        enable({508});
        grey({509, 510});
        if (files == 1)
            enable({511});
    }
    // 16: 627 stands where the separator before it was named in the grey branch.
    if (!cp::microstructure_plot) {
        enable_if(601, files >= 2);
        enable_if(603, files >= 2);
        enable_if(602, files == 2);
        enable({604, 608, 609});
        if (files == 1) {
            enable({605});
            put_header("&Smoothing", Enabled);
            enable({606, 607, 601, 602, 603, 604, 608, 609, 610, 611, 612, 616, 617, 618, 619, 620,
                    627});
            profile_fit_button(rw::TBSTATE_ENABLED);
            // The fit entry and its button change together. They remain for x_space 1, 6 and 7, or
            // for any space when convert_before_fit is set; x_space 2 without it greys the one and
            // hides the other.
            if (!(cp::convert_before_fit || cp::x_space == 1 || cp::x_space == 6 ||
                  cp::x_space == 7)) {
                grey({612});
                profile_fit_button(rw::TBSTATE_HIDDEN);
            }
            enable({621, 622});
        } else {
            grey({605});
            put_header("&Smoothing", Grey);
            grey({610, 611, 612, 616, 627});
            enable({617, 618, 619, 620});
            profile_fit_button(rw::TBSTATE_HIDDEN);
            grey({621, 622});
        }
        enable_if(613, cp::zlt_file || cp::mode_peak_fit);
        grey({626});
    } else {
        enable_if(626, npat == 1);
    }
    // 17 to 23
    if (prf || cp::jana_prf_read || cp::rietan_pat_read) {
        put_range(701, 706, Enabled);
        enable_if(707, cp::prf_on_screen && !cp::plot_intensity_stl);
        enable({708, 709});
    }
    enable_if(800, files == 1 || cp::rietveld_file_loaded);
    enable_if(801, cp::microstructure_plot || cp::rietveld_file_loaded || cp::peaks_present ||
                       cp::zlt_file || cp::reflexions_file_loaded);
    enable_if(802, cp::x_space == 1 && cp::data_2theta &&
                       (cp::rietveld_file_loaded || cp::zlt_file || cp::peaks_present));
    // Checked stands in for Enabled here, so these two on/off entries show their present setting.
    put(803, cp::write_file_names ? Checked : Enabled);
    put(804, cp::file_names_window ? Checked : Enabled);
    enable({805, 806, 807, 821});
    put_range(808, 819, Enabled);
    if (cp::reflexion_texts_from_file)
        enable({820});
}

int modif_powder_toolbar() {
    toggle(cp::powder_navigation_buttons, 10, 22);
    return 0;
}

int modif_toolbar(std::string_view pair) {
    const std::string_view name = lkrn_text::trim_right(pair);
    if (name == "hkl") {
        toggle(cp::hkl_button_state, 43, 44);
        // The entry that steps to a chosen reflexion goes with the pair.
        put(220, cp::hkl_button_state ? Enabled : Grey);
    } else if (name == "prf") {
        toggle(cp::prf_button_state, 46, 47);
    } else if (name == "dist") {
        toggle(cp::dist_button_state, 49, 50);
    }
    return 0;
}

// The flags are first forced to 1, so that each toggle takes its hiding branch whatever was
// visible before. Calling toggle on a flag of 0 would show the buttons instead. All four flags end
// at 0, and the hkl call greys 220 as well.
int effacer_ecran() {
    cp::powder_navigation_buttons = cp::hkl_button_state = cp::prf_button_state =
        cp::dist_button_state = 1;
    modif_powder_toolbar();
    modif_toolbar("hkl");
    modif_toolbar("prf");
    modif_toolbar("dist");
    if (rw::window_exists(main_window)) {
        rw::Graphics_Context gc = rw::start_autopaint(main_window);
        rw::end_autopaint(gc);
    }
    return 0;
}

} // namespace curvista_app
