/*
 * Empties the shared fit model in place, so fields not assigned here, such as lambda, job, title
 * and the background points, keep their values across a reset.
 */
#include "plotter/state/fit_model.h"

#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

void Reset_Fit_Model() {
    auto &f = Fit_Model;
    f.n_cycles = 30;
    f.x_ini = f.y_ini = f.x_fin = f.y_fin = 0;
    f.ini_set = f.fin_set = false;
    f.n_peaks = 0;
    // Goes over the whole array, not just n_peaks records, so later peaks find no leftovers.
    for (Fit_Peak &p : f.peaks) {
        p.label.clear();
        p.pos = p.intensity = 0;
        p.marked = false;
        p.shift_alpha = p.shift_beta = 0; // the half-width point while peaks are picked
        p.shift_width = p.shift_eta = 0;
        p.fwhm_estimated = false;
        p.codes = {1, 1, 1, 1, 0, 0};
        p.in_fit = 1;
    }
    f.asym = {0, 0};
    f.asym_code = {0, 0};
    f.ka2_ratio_code = 0;
    f.d_to_tof = 0;
    f.global_par.fill(0);
    f.global_code.fill(0);
    f.fit_done = false;
    Plot_State.FitRangeSearched = false;
}

} // namespace lkrn_plotter
