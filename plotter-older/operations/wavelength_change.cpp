/*
 * Recomputes the selected constant-wavelength pattern for a second wavelength and keeps the result
 * both as a new pattern slot and as a text file. change_wave_length asks for the wavelengths it
 * lacks, opens the output, then carries each point through sin(theta) and bragg_get_2theta. The
 * patterns live in curvista_params, and NPAT is raised once the questions are answered and the
 * file is open, so an early return adds no pattern.
 */
#include "plotter-older/operations/wavelength_change.h"

#include <cmath>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/operations/operation_dialogs.h"
#include "plotter-older/operations/x_space.h"

namespace curvista_operations {

namespace cp = curvista_params;
namespace seam = curvista_seam;
namespace rt = lkrn_runtime;
using lkrn_text::trim_right;

namespace {
constexpr double Pi = 3.1415926535897931;
constexpr int Nwl_Unit = 2;
} // namespace

// Trailing blanks go before the dot is looked for: "run.v2.dat" gives "run.v2.NWL" and "sample"
// gives "sample.NWL".
std::string nwl_file_name(std::string_view data_file) {
    const std::string_view name = trim_right(data_file);
    const auto dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot)) + ".NWL";
}

void change_wave_length() {
    const int cur = cp::selected_pattern;
    cp::dialog_ok = false;
    if (cur < 1 || cur > cp::NPAT)
        return;
    if (cp::longueur_d_onde(cur) < 0.1f) {
        select_longueurdonde(cur);
        if (!cp::dialog_ok)
            return;
    }
    const int n = cp::NPAT + 1;
    if (n > cp::nombre_de_points.size()) {
        cp::dialog_ok = false;
        return;
    }
    // The new wavelength is asked for slot n while NPAT still excludes that slot, so a refusal
    // needs no count undone.
    select_longueurdonde(n);
    if (!cp::dialog_ok)
        return;
    const float old_wave = cp::longueur_d_onde(cur), new_wave = cp::longueur_d_onde(n);
    const std::string data_name = std::string(trim_right(cp::data_file(cur).full_name));
    const std::string file = nwl_file_name(data_name);
    rt::Open_Options replace;
    replace.status = rt::Status::Replace;
    replace.action = rt::Action::Write;
    if (rt::open_unit(Nwl_Unit, file, replace) != 0) {
        cp::message_answer =
            seam::message_box("! Problem creating the " + file + " file !", "Curvista message:");
        cp::dialog_ok = false;
        return;
    }
    cp::NPAT = n;
    rt::write_record(Nwl_Unit, "! Powder Diffraction Pattern calculated from : " + data_name);
    rt::write_unit(Nwl_Unit, "(A,F10.5,A)", {"! Old wavelength: ", old_wave, " \xC5"});
    rt::write_unit(Nwl_Unit, "(A,F10.5,A)", {"! New wavelength: ", new_wave, " \xC5"});
    // At equal d, sin(theta) scales with the wavelength: going from 1.0 to 1.5, 2theta = 60 gives
    // 0.5 * 1.5 = 0.75, a new 2theta of about 97.2.
    const float ratio = new_wave * (1.0f / old_wave);
    // The intensities move unchanged, so do their sigmas, where each pattern has its column.
    const bool sig = cp::sigma_arrays && cur <= cp::sigma.size() && cp::sigma(cur) &&
                     n <= cp::sigma.size() && n <= cp::sigY.extent2();
    int m = 0;
    for (int i = 1; i <= cp::nombre_de_points(cur); ++i) {
        const float s = static_cast<float>(std::sin(cp::X(i, cur) * Pi * (1.0 / 360.0)) * ratio);
        // A point whose sine would reach 1 has no angle at the new wavelength and is dropped; the
        // negated test drops NaN as well. After a drop m runs behind i, which is why the kept
        // points are numbered by m and the point count is set after the loop.
        if (!(s * s < 1.0f))
            continue;
        float two_theta = 0.0f;
        bragg_get_2theta(s, two_theta);
        rt::write_unit(Nwl_Unit, "(2F15.5)", {two_theta, cp::Y(i, cur)});
        ++m;
        cp::X(m, n) = two_theta;
        cp::Y(m, n) = cp::Y(i, cur);
        if (sig)
            cp::sigY(m, n) = cp::sigY(i, cur);
    }
    cp::nombre_de_points(n) = m;
    cp::data_file(n).name = "new_wave_length";
    cp::data_file(n).format_number = 1;
    cp::trace_pattern(n) = true;
    if (n <= cp::sigma.size())
        cp::sigma(n) = sig;
    if (n <= cp::raw_sigma.size())
        cp::raw_sigma(n) = sig && cur <= cp::raw_sigma.size() && cp::raw_sigma(cur);
    // The computed curve's slot now holds a loaded pattern.
    cp::nb_extra_patterns = 0;
    const int status = rt::close_unit(Nwl_Unit);
    if (status != 0)
        cp::message_answer =
            seam::message_box("! Problem writing the " + file + " file !", "Curvista message:");
    else
        cp::message_answer = seam::message_box(file + " has been created", "Curvista message:");
}

} // namespace curvista_operations
