/*
 * Brings the menu's ticks and enabled items into line with an x-space name: everything is cleared
 * first, then the one matching table row is applied, so nothing of the previous x-space remains.
 */
#include "plotter/menus/xspace_menus.h"

#include <array>
#include <string_view>

#include "gui-kit/winteracter.h"
#include "plotter/files/xspace.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;

void Set_Xspace_Menus(const std::string &xspace) {
    struct Row {
        std::string_view space;
        int ticked;
        std::array<int, 4> enabled;
    };
    // A 0 in the enabled list pads the rows that offer three conversions and is skipped below.
    static constexpr std::array<Row, 5> Rows = {{
        {"2theta", 40042, {40087, 40017, 40089, 40081}},
        {"TOF", 40043, {40088, 40017, 40089, 40081}},
        {"d-space", 40017, {40017, 40089, 40081, 0}},
        {"q-space", 40089, {40017, 40089, 40081, 0}},
        {"s-space", 40081, {40017, 40089, 40081, 0}},
    }};
    for (int item : {40042, 40043})
        w::WMenuSetState(item, w::ItemChecked, 0);
    for (int item : {40017, 40089, 40081}) {
        w::WMenuSetState(item, w::ItemEnabled, 0);
        w::WMenuSetState(item, w::ItemChecked, 0);
    }
    // These two items are enabled or disabled but carry no tick, the reverse of 40042 and 40043.
    for (int item : {40087, 40088})
        w::WMenuSetState(item, w::ItemEnabled, 0);
    // An unknown name matches no row and leaves the menu fully cleared.
    for (const Row &r : Rows) {
        if (r.space != xspace)
            continue;
        w::WMenuSetState(r.ticked, w::ItemChecked, 1);
        for (int item : r.enabled)
            if (item != 0)
                w::WMenuSetState(item, w::ItemEnabled, 1);
        return;
    }
}

void Set_Axis_Labels(const std::string &xspace, std::optional<std::string> marker,
                     std::optional<std::string> legend) {
    Set_Axis_Legends(xspace, std::move(marker), std::move(legend));
    Set_Xspace_Menus(Plot_State.xspace);
}

} // namespace lkrn_plotter
