/*
 * Writes the text input for a McMaille run: a title, the wavelength line, then one line per
 * position. The caller builds the name with mcmaille_file_name and passes the path to
 * write_mcmaille_file.
 */
#include "plotter-older/core/mcmaille.h"

#include <cstddef>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace curvista_core {

namespace rt = lkrn_runtime;

std::string mcmaille_file_name(std::string_view data_file_name) {
    // "run1.xy" becomes "run1_mcmy.dat"; a name without "." is kept whole before the suffix.
    std::string_view name = lkrn_text::trim(data_file_name);
    if (const std::size_t dot = name.find('.'); dot != std::string_view::npos)
        name = name.substr(0, dot);
    std::string out = std::string(name) + "_mcmy.dat";
    if (out.size() > 256)
        out.resize(256);
    return out;
}

bool write_mcmaille_file(const std::string &path, const Mcmaille_Input &input) {
    const int unit = rt::free_unit();
    if (unit < 0 || rt::open_unit(unit, path, {rt::Status::Replace, rt::Action::Write}) != 0)
        return false;
    std::string_view title = lkrn_text::trim(input.title);
    if (title.empty())
        title = " McMaille input parameters: ";
    // Statuses are OR-ed, so one failed record makes the result false while the rest is still
    // attempted and the unit is closed.
    int status = rt::write_record(unit, title);
    status |= rt::write_record(unit, "! Wavelength, zeropoint and NGRID (NGRID=3: black box mode)");
    status |=
        rt::write_unit(unit, "(f10.6,2x,f6.3,2x,a)", {input.wavelength, input.zero_shift, "3"});
    status |= rt::write_record(unit, "! List of 2theta positions, intensity (min.=20)");
    for (std::size_t i = 0; i < input.positions.size(); ++i) {
        // With peak_list set, intensities must be at least as long as positions, since both are
        // read at i.
        if (input.peak_list)
            status |= rt::write_unit(unit, "(2x,f12.5,2x,f12.5)",
                                     {input.positions[i], input.intensities[i]});
        else
            status |= rt::write_unit(unit, "(f15.5,2x,a)", {input.positions[i], " 100.0"});
    }
    return (rt::close_unit(unit) | status) == 0;
}

} // namespace curvista_core
