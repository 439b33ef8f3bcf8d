#include "editor/model/sections/profile_parameters.h"

#include <algorithm>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace t = lkrn_engine_tables;

std::string Profile_Parameters_Title(int ph, int p) {
    std::string phase_block = "Phase " + lkrn_runtime::write_fmt("(i2)", {ph}) + "  ";
    std::string pattern_block = "Pattern " + lkrn_runtime::write_fmt("(i1)", {p}) + " ";
    phase_block.resize(10, ' ');
    pattern_block.resize(10, ' ');
    std::string title = "Profile Parameters: " + phase_block + " " + pattern_block;
    title.erase(title.find_last_not_of(' ') + 1);
    return title;
}

void Store_Profile_Options(int phase, int pattern, const Profile_Options &o) {
    auto &pp = t::Phase_Pattern(phase, pattern);
    t::Second_Wavelength_Flag(pattern) = o.second_wavelength ? 1 : 0;
    if (t::Nor(pattern) >= 2) {
        pp.naxes = std::clamp(o.axes, 0, Max_Orientation_Axes);
        if (t::Nor(pattern) == 3)
            pp.N_Int_steps = o.steps;
    } else {
        auto &axis = t::PO_Directions(phase, pattern)[0];
        axis[0] = pp.Pr1;
        axis[1] = pp.Pr2;
        axis[2] = pp.Pr3;
    }
}

} // namespace lkrn_vosil
