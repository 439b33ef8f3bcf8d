// The single-peak fit result (.ZLT) read back for the plot: observed, calculated, difference
// and background profiles in curves 1-4, the fitted peaks in curve 5.
#include "plotter-older/data-files/cvl_file_zlt.h"

#include <algorithm>
#include <string>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/memory_check.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/data-files/cvl_file_detail.h"
#include "plotter-older/result-files/cvl_prf_cif.h"

namespace curvista_data_files {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;

namespace {

constexpr int Unit = 1;

// The free integer after the line's first colon; false when the line holds none.
bool count_after_colon(const std::string &line, int &n) {
    const std::size_t colon = line.find(':');
    const std::string rest = colon == std::string::npos ? line : line.substr(colon + 1);
    n = 0;
    cp::ios = rt::read_list(lkrn_text::trim_right(rest), {n});
    return colon != std::string::npos;
}

} // namespace

void lecture_fichier_zlt() {
    const std::string name(lkrn_text::trim(cp::data_file_name));
    const char *messages[7] = {"Error reading line 1",
                               "Error reading line 2: filename",
                               "Error reading line 3: format",
                               "Error reading line 4: wavelength",
                               "Error reading line 5: number of points",
                               "Error reading line 6: number of peaks",
                               "Error reading line 7"};
    std::string lines[7];
    for (int l = 0; l < 7; ++l) {
        cp::ios = rt::read_record(Unit, lines[l]);
        macros::gestion_des_erreurs(name, messages[l]);
        if (!cp::success_flag)
            return;
        if (cp::ios < 0) {
            cp::success_flag = 0;
            return;
        }
    }
    cp::title_text = std::string(lkrn_text::trim_right(lines[0])).substr(0, 256);
    int n = 0, m = 0;
    if (!count_after_colon(lines[4], n)) {
        detail::message("! Erroneous format !", "Curvista message: ");
        cp::success_flag = 0;
        return;
    }
    macros::gestion_des_erreurs(name, messages[4]);
    if (!cp::success_flag)
        return;
    count_after_colon(lines[5], m);
    // The peaks' records are sized from line 6: a count the memory cannot hold is no count.
    if (cp::ios == 0 &&
        !rt::memory_allows(rt::array_bytes({std::max(m, 0)}, sizeof(profile_parameter_record))))
        cp::ios = 1;
    macros::gestion_des_erreurs(name, messages[5]);
    if (!cp::success_flag)
        return;
    if (n < 0 || m < 0) {
        detail::message("! Erroneous format !", "Curvista message: ");
        cp::success_flag = 0;
        return;
    }
    // Curve 5 holds the peaks.
    if (cp::Max_Patterns < 5) {
        detail::message("!! Max_Patterns has to be greater than 4 in Curvista.set !!",
                        "Curvista warning!");
        cp::success_flag = 0;
        return;
    }
    curvista_result_files::verif_allocate_xy(n);
    if (!curvista_result_files::allocation_ok) {
        cp::success_flag = 0;
        return;
    }
    curvista_result_files::file_npts = n;
    Profile_parameter.assign(static_cast<std::size_t>(m), {});
    // Only the first N lines carry peaks.
    const int k = std::min(n, m);
    for (int i = 1; i <= n; ++i) {
        float x = 0, yo = 0, yc = 0, d = 0, b = 0;
        detail::skip_blank_lines(Unit);
        if (i <= k) {
            profile_parameter_record &p = Profile_parameter[static_cast<std::size_t>(i - 1)];
            cp::ios = rt::read_fmt_unit(
                Unit, "(f10.4,4f10.2,f10.4,f10.2,1x,f10.2,2f8.4)",
                {x, yo, yc, d, b, cp::X(i, 5), cp::Y(i, 5), p.intensity, p.fwhm, p.eta});
        } else {
            cp::ios = rt::read_fmt_unit(Unit, "(f10.4,4f10.2)", {x, yo, yc, d, b});
        }
        // A damaged line keeps its zeros; a file that ends early is no fit result.
        if (cp::ios < 0) {
            cp::success_flag = 0;
            return;
        }
        for (int c = 1; c <= 4; ++c)
            cp::X(i, c) = x;
        cp::Y(i, 1) = yo;
        cp::Y(i, 2) = yc;
        cp::Y(i, 3) = d;
        cp::Y(i, 4) = b;
    }
    for (int c = 1; c <= 4; ++c)
        cp::nombre_de_points(c) = n;
    cp::nombre_de_points(5) = k;
    cp::success_flag = 1;
}

} // namespace curvista_data_files
