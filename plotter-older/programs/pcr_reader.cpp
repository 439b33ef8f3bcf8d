#include "plotter-older/programs/pcr_reader.h"

#include <string>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/programs/space_groups.h"

namespace curvista_programs {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;

namespace {

constexpr std::string_view Cell_Marker =
    "!     a          b         c        alpha      beta       gamma";
constexpr std::string_view Wave_Marker = "! lambda1";
constexpr std::string_view Group_Marker = "<--Space group symbol";

// The position of the marker in the line, case ignored.
std::size_t find_marker(std::string_view line, std::string_view marker) {
    const std::string l = lkrn_text::upper(line), m = lkrn_text::upper(marker);
    return l.find(m);
}

bool comment(std::string_view line) {
    const std::string_view t = lkrn_text::trim_left(line);
    return !t.empty() && t[0] == '!';
}

} // namespace

void read_pcr_file(std::string_view file, std::string_view item) {
    const std::string name(lkrn_text::trim_right(file));
    const int unit = rt::free_unit();
    // For reading only: a name that names no file must not leave an empty one behind.
    if (rt::open_unit(unit, name, {rt::Status::Old, rt::Action::Read}) != 0) {
        rt::close_unit(unit);
        return;
    }
    const bool cell = item == "CELL", wave = item == "WAVE", group = item == "SPACE_GROUP";
    const std::string_view marker = cell ? Cell_Marker : wave ? Wave_Marker : Group_Marker;
    std::string line;
    bool have = false;
    while ((cell || wave || group) && (have || rt::read_record(unit, line) == 0)) {
        have = false;
        const std::size_t p = find_marker(line, marker);
        if (p == std::string::npos)
            continue;
        if (group) {
            std::string symbol = lkrn_text::fit(std::string_view(line).substr(0, p), 20);
            symbol = lkrn_text::fit(lkrn_text::trim_left(symbol), 20);
            hkl_gen_module.spg_text = symbol;
            lkrn_crystallographic_symmetry::Set_SpaceGroup(lkrn_text::trim_right(symbol),
                                                           hkl_gen_module.hkl_space_group);
            hkl_gen_module.spg_number = hkl_gen_module.hkl_space_group.Number;
            break;
        }
        std::string values;
        if (rt::read_record(unit, values) != 0)
            break;
        // A comment line under the marker (a second comment above the values) is searched
        // in its turn.
        if (comment(values)) {
            line = values;
            have = true;
            continue;
        }
        if (wave) {
            float lambda = 0;
            if (rt::read_list(values, {lambda}) == 0)
                hkl_gen_module.hkl_wavelength = lambda;
            break;
        }
        float a = 0, b = 0, c = 0, al = 0, be = 0, ga = 0;
        std::string more;
        bool read = rt::read_list(values, {a, b, c, al, be, ga}) == 0;
        if (!read && rt::read_record(unit, more) == 0)
            read = rt::read_list(values + " " + more, {a, b, c, al, be, ga}) == 0;
        if (!read)
            break;
        cp::cell_a = a;
        cp::cell_b = b;
        cp::cell_c = c;
        cp::cell_alpha = al;
        cp::cell_beta = be;
        cp::cell_gamma = ga;
        break;
    }
    if (cell) {
        hkl_gen_module.cell_lengths = {cp::cell_a, cp::cell_b, cp::cell_c};
        hkl_gen_module.cell_angles = {cp::cell_alpha, cp::cell_beta, cp::cell_gamma};
    }
    rt::close_unit(unit);
}

} // namespace curvista_programs
