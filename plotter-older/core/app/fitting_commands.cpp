/*
 * Fits peaks from a .pik file, then loads the fit's result file as the current data and draws it.
 * peak_fitting_command() prepares the state and raises fit_from_pik_file only while the procedure
 * runs.
 */
#include "plotter-older/core/app/fitting_commands.h"

#include <string>

#include "plotter-older/core/app/curvista_app.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/peak-fitting/cwl_fit.h"

namespace curvista_app {

namespace cp = curvista_params;
namespace fit = curvista_fit;

void cwl_zolta_pik_procedure() {
    int fail = 0;
    cw_diffraction_pv::ensure_profile_tables();
    fit::cwl_profile_fitting_start(fail);
    if (!cp::dialog_ok) {
        // A cancel must also leave the peak search mode, which would otherwise stay on after the
        // command.
        fit::peaks_search_mode = false;
        return;
    }
    if (fail != 0)
        return;
    // The result file of the fit: a refined file's data name already ends in "_PF".
    const std::string &data = fit::fit_data_file_name;
    const auto dot = data.rfind('.');
    // Used when the data name has no dot. Otherwise "a.dat" gives "a_PF.ZLT", and "a_PF.dat" also
    // gives "a_PF.ZLT".
    std::string result = "cvl_PF.ZLT";
    if (dot != std::string::npos) {
        const std::string stem = data.substr(0, dot);
        // The size test comes first because size() - 3 would wrap around for a shorter stem.
        result = stem.size() >= 3 && stem.compare(stem.size() - 3, 3, "_PF") == 0
                     ? stem + ".ZLT"
                     : stem + "_PF.ZLT";
    }
    // The reader takes no arguments, so the name, format and pattern count must be set before it
    // is called.
    cp::data_file_name = result;
    cp::current_format = 100;
    cp::NPAT = 0;
    if (!services().lecture_rietveld_file)
        return;
    services().lecture_rietveld_file();
    if (cp::success_flag == 1) {
        cp::zoom_active = false;
        if (services().dessin)
            services().dessin();
        else
            curvista_seam::redraw();
        curvista_seam::update_menus();
    }
}

bool peak_fitting_command(int id) {
    if (id != 614)
        return false;
    if (cp::write_log)
        curvista_log::write_log_file("> Profile fitting from a PIK file:");
    reinitialisation();
    fit::fit_from_pik_file = true;
    if (cp::data_2theta)
        cwl_zolta_pik_procedure();
    fit::fit_from_pik_file = false;
    return true;
}

} // namespace curvista_app
