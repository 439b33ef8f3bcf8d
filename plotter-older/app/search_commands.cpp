/*
 * Starts the automatic searches and the resolution calculations, and gives them access to the fit,
 * the plot and the data reader. The operations reach those parts only through the function links
 * filled by install_search_links, so that must have run before a command needs them. A search
 * passes its results as a job to set_fit_job, which writes them into the fit's module data;
 * after_search then copies the search modes into the flags that the plot, the menus and the fit
 * read. end_search_result takes the same flags down again.
 */
#include "plotter-older/app/search_commands.h"
#include "plotter-older/app/reading_box.h"

#include <string_view>

#include "gui-kit/realwin.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/menu_state.h"
#include "plotter-older/app/menus.h"
#include "plotter-older/app/toolbars.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/operations/ito_input.h"
#include "plotter-older/operations/resolution.h"
#include "plotter-older/operations/searches.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "plotter-older/peak-fitting/tof_diffraction.h"
#include "plotter-older/programs/editors.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/render/mouse_modes.h"

namespace curvista_app {

namespace cp = curvista_params;
namespace op = curvista_operations;
namespace rw = lkrn_realwin;
namespace cwpv = cw_diffraction_pv;

namespace {

// This button and menu entry 612 are withdrawn together in after_search.
constexpr int Profile_Fit_Position = 23;
// Carries a message from the search to after_search: the disable_profile_fitting link raises it,
// and each new search clears it first.
bool too_many_peaks = false;

void log(std::string_view text) {
    if (cp::write_log)
        curvista_log::write_log_file(text);
}

void redraw() {
    dessin();
}

// The fit job of the search in the fit's own module data.
void set_fit_job(const op::Search_Fit_Job &job) {
    cwpv::nbac = job.nbac;
    for (int i = 0; i < job.nbac && i < cwpv::Max_Background; ++i)
        cwpv::bac_pos[static_cast<std::size_t>(i)] = job.bac_pos[static_cast<std::size_t>(i)];
    cwpv::cwl_param_vector.n_par = static_cast<int>(job.values.size());
    // One loop serves both arrays, so the job must hold at least as many codes as values. Each
    // code is narrowed to 16 bits.
    for (std::size_t i = 0; i < job.values.size(); ++i) {
        cwpv::cwl_param_vector.value[i] = job.values[i];
        cwpv::cwl_param_vector.code[i] = static_cast<std::int16_t>(job.codes[i]);
    }
    cwpv::npeak = job.npeak;
    cwpv::jobt = job.jobt;
    // The two wavelengths are copied only for job type 1; for other types the fit keeps those it
    // had.
    if (job.jobt == 1) {
        cwpv::lambda1 = job.lambda1;
        cwpv::lambda2 = job.lambda2;
    }
    cwpv::ratio_lambda = job.ratio_lambda;
    cwpv::ain = job.ain;
    cwpv::afin = job.afin;
    // Both start again from zero, so no value of an earlier fit passes into this job.
    cwpv::cont = 0;
    cwpv::inte = 0;
    cwpv::set_nampar(job.nbac, job.npeak);
}

void after_search() {
    // The fit keeps its own copy of the peak mode, which has to follow the one of the search.
    curvista_fit::peaks_search_mode = op::peaks_search_mode;
    cp::peaks_present = op::peaks_search_mode;
    cp::background_present = op::background_search_mode;
    // The plot labels the peaks found, and the list commands edit them.
    curvista_render::auto_search_shown = curvista_render::search_peak_list = op::peaks_search_mode;
    redraw();
    modification_menus();
    // Comes after modification_menus, so that its menu state does not replace the graying done
    // here. A background search leaves the entry and the button alone, even if the flag is up.
    if (too_many_peaks && op::peaks_search_mode) {
        if (rw::Menu_Item_Type *m = menu_item(612))
            rw::update_menu_item(*m, rw::MF_GRAYED);
        rw::update_toolbar_item(powder_button(Profile_Fit_Position), rw::TBSTATE_HIDDEN);
    }
}

} // namespace

void end_search_result() {
    // The modes tell which flag belongs to the search, so they are read here before they are
    // cleared below. Peaks or background that did not come from a search keep their flag.
    if (op::peaks_search_mode)
        cp::peaks_present = false;
    if (op::background_search_mode)
        cp::background_present = false;
    op::peaks_search_mode = op::background_search_mode = false;
    curvista_fit::peaks_search_mode = false;
    curvista_render::auto_search_shown = curvista_render::search_peak_list = false;
}

void install_search_links() {
    // The link is held by reference, so these assignments fill the shared one that the operations
    // use.
    op::Search_Link &s = op::search_link();
    // The limits are read at the time of the call, so a search follows the range plotted at that
    // moment.
    s.plot_x_limits = [](float &lo, float &hi) {
        lo = curvista_render::x_min_plot;
        hi = curvista_render::x_max_plot;
    };
    s.set_fit_job = set_fit_job;
    // Only notes the fact. The menu and the button change in after_search, once the menus have
    // been rebuilt.
    s.disable_profile_fitting = [] { too_many_peaks = true; };
    s.write_peaks_window = curvista_render::write_peaks_window;
    s.write_background_window = [](int n) {
        // Set before the window is written, so that the peak labels already match the kind of
        // search.
        curvista_render::auto_search_shown = op::peaks_search_mode;
        curvista_render::write_background_window(n);
    };
    // Returns a reference, so the search can store the window's handle as well as read it.
    s.peaks_window = []() -> int & { return curvista_render::peak_list_window; };

    op::Resolution_Link &r = op::resolution_link();
    // Parameters and codes are given by reference, which lets the resolution operations change the
    // fit's own values.
    r.cw_param = [](int i) -> float & { return cwpv::param(i); };
    r.cw_code = [](int i) -> std::int16_t & { return cwpv::code(i); };
    r.cw_nbac = [] { return cwpv::nbac; };
    r.dtt1 = []() -> float & { return tof_diffraction::dtt1; };
    r.calcul_hg_hl = curvista_fit::calcul_hg_hl;
    r.set_current_eta = [](float eta) { cwpv::current_eta = eta; };
    r.lecture_fichier = [] {
        // Cleared before reading, so that the success of an earlier read cannot be mistaken for
        // this one. The reader called is the one with the reading box.
        cp::success_flag = 0;
        lecture_fichier();
    };
    r.dessin = redraw;
    r.modification_menus = [] { modification_menus(); };
}

bool search_command(int id) {
    switch (id) {
    case 401:
    case 402:
    case 405:
        log(id == 401   ? "> Automatic peak search procedure:"
            : id == 402 ? "> Automatic satellite  search procedure:"
                        : "> Automatic search for background points: ");
        if (cp::NPAT < 1)
            return true;
        // The peak search works on one pattern with a free slot for its list.
        if (id == 401 && (cp::nb_data_files != 1 || !cp::room_for_extra))
            return true;
        // Without this, an earlier search with too many peaks would still withdraw the profile fit
        // after this one.
        too_many_peaks = false;
        // The argument is true for the peak and satellite searches, 401 and 402, and false for the
        // background search, 405.
        op::search_command(id != 405);
        after_search();
        return true;
    case 413:
        op::save_points_for_ito();
        // An empty name leaves the ITO input file set earlier in place.
        if (!op::ito_file_name.empty())
            curvista_programs::ito_input_file = op::ito_file_name;
        return true;
    case 623:
        log("> FWHM calculation (Caglioti formula)");
        op::fwhm_calculation();
        return true;
    case 624:
        log("> IRF calculation");
        // The calculation takes no arguments, so the kind is set before the call.
        cp::irf_kind = 1;
        op::irf_calculation();
        return true;
    case 625:
        log("> Select and read IRF file");
        op::select_irf_file("calc");
        return true;
    default:
        return false;
    }
}

} // namespace curvista_app
