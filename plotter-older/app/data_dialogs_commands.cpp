/*
 * Connects the questions asked by the file readers, savers and operations to real dialog boxes,
 * and runs menu commands 501 and 507. The boxes answer those questions only once
 * install_data_dialog_hooks has filled the hook tables. Several answers come back through shared
 * curvista_params flags such as dialog_ok, so each flag is read right after the box that sets it.
 */
#include "plotter-older/app/data_dialogs_commands.h"
#include "plotter-older/app/reading_box.h"

#include <functional>
#include <utility>

#include "plotter-older/app/curvista_app.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/operations/operation_dialogs.h"
#include "plotter-older/programs/stop_boxes.h"

namespace curvista_app {

namespace cp = curvista_params;
namespace dl = curvista_dialogs;
namespace df = curvista_data_files;
namespace op = curvista_operations;

void install_data_dialog_hooks() {
    reading_box = true;
    dl::box_owner_window = []() -> int & { return curvista_programs::box_owner_window; };

    df::dialog_hooks.limits_xy = [](bool &header, bool &with_sigma) {
        // The box works on ints while the hook's caller holds bools, so the values are copied both
        // ways. They are copied back only on OK, which leaves the caller's choices untouched after
        // a cancel.
        int h = header ? 1 : 0, e = with_sigma ? 1 : 0;
        const bool ok = dl::dialog_box_2theta_limits_xy(h, e);
        if (ok) {
            header = h != 0;
            with_sigma = e != 0;
        }
        return ok;
    };
    df::dialog_hooks.limits = [](int &layout) { return dl::dialog_box_2theta_limits(layout); };
    df::dialog_hooks.columns = dl::save_colonnes_dialog_box;
    df::dialog_hooks.columns_yy = dl::save_colonnes_yy_dialog_box;
    df::dialog_hooks.cps = [](std::string_view title) {
        int cps = cp::data_cps ? 1 : 0;
        dl::dialog_box_cps(cps, title);
        // A refusal returns 0 before data_cps is written, so the earlier setting stays in force.
        if (!cp::dialog_ok)
            return 0;
        cp::data_cps = cps != 0;
        return 1;
    };

    op::dialog_hooks.select_longueurdonde = dl::select_longueurdonde;
    op::dialog_hooks.coefficient_passage = dl::coefficient_passage;
    op::dialog_hooks.fit_all_points = dl::fit_all_points_dialog_box;
    op::dialog_hooks.fit_points = [](int) { dl::fit_points_dialog_box(); };
}

namespace {

// The wavelength of the patterns drawn: one for all, one each (a refused one goes on with the
// next), or the one chosen.
void enter_wavelength() {
    if (cp::write_log)
        curvista_log::write_log_file("> Enter wavelength (A)");
    if (cp::NPAT < 1)
        return;
    // With a single data file the question is skipped, and the cleared flags make the loop ask for
    // each drawn pattern.
    cp::same_for_all = cp::particular_file = false;
    cp::dialog_ok = true;
    if (cp::nb_data_files > 1) {
        dl::dialog_box_same_for_all("wavelength");
        if (!cp::dialog_ok)
            return;
    }
    if (cp::particular_file) {
        dl::dialog_box_enter_integer("only_one_file", cp::chosen_pattern);
        if (!cp::dialog_ok || cp::chosen_pattern < 1 || cp::chosen_pattern > cp::NPAT)
            return;
    }
    for (int k = 1; k <= cp::NPAT; ++k) {
        if (cp::particular_file ? k != cp::chosen_pattern : !cp::trace_pattern(k))
            continue;
        dl::select_longueurdonde(k);
        if (!cp::same_for_all)
            continue;
        // Only an accepted wavelength is copied. Entered for pattern 2 with 2, 3 and 5 drawn, it
        // goes to all three and the loop ends.
        if (cp::wavelength_ok)
            for (int j = 1; j <= cp::NPAT; ++j)
                if (cp::trace_pattern(j))
                    cp::longueur_d_onde(j) = cp::longueur_d_onde(k);
        break;
    }
}

} // namespace

bool data_dialogs_command(int id) {
    switch (id) {
    case 501:
        enter_wavelength();
        return true;
    case 507:
        dl::change_x_space_from_x1_to_x2();
        return true;
    default:
        return false;
    }
}

} // namespace curvista_app
