#include "plotter-older/programs/sat_dialogs.h"

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/dialogs/curvista_dialogs.h"

namespace curvista_programs {

namespace cp = curvista_params;
namespace seam = curvista_seam;

Dialog_Items &Dialog_Items::text(std::string_view label) {
    items_.push_back({seam::Item_Kind::Text, std::string(label)});
    return *this;
}

Dialog_Items &Dialog_Items::edit(std::string &value, int width) {
    items_.push_back({seam::Item_Kind::Edit, "", &value, nullptr, 0, width});
    return *this;
}

Dialog_Items &Dialog_Items::pair(std::string_view label, std::string &value, int width) {
    return text(label).edit(value, width);
}

Dialog_Items &Dialog_Items::radio(std::string_view label, int &choice, int id) {
    items_.push_back({seam::Item_Kind::Radio, std::string(label), nullptr, &choice, id});
    return *this;
}

Dialog_Items &Dialog_Items::check(std::string_view label, int &state) {
    items_.push_back({seam::Item_Kind::Check_Box, std::string(label), nullptr, &state});
    return *this;
}

bool Dialog_Items::show(std::string_view title) {
    items_.push_back({seam::Item_Kind::Ok, "OK", nullptr, nullptr, seam::Dialog_Ok});
    items_.push_back({seam::Item_Kind::Cancel, "Cancel", nullptr, nullptr, seam::Dialog_Cancel});
    return seam::dialog_box(items_, title) == seam::Dialog_Ok;
}

float plot_wavelength(float kept) {
    float lambda = kept;
    const int held = cp::longueur_d_onde.size();
    if (curvista_dialogs::nb_selected() == 1) {
        const int k = curvista_dialogs::first_selected();
        if (k >= 1 && k <= held)
            lambda = cp::longueur_d_onde(k);
    } else {
        const int step = cp::plot_step != 0 ? cp::plot_step : 1;
        for (int k = cp::first_drawn_pattern;
             step > 0 ? k <= cp::last_drawn_pattern : k >= cp::last_drawn_pattern; k += step) {
            if (k >= 1 && k <= held && k <= cp::trace_pattern.size() && cp::trace_pattern(k)) {
                lambda = cp::longueur_d_onde(k);
                break;
            }
        }
    }
    return lambda < 0.001f ? 1.0f : lambda;
}

bool points_to_save() {
    if (cp::selected_points_count != 0 || cp::nb_peaks != 0)
        return true;
    seam::message_box("!No selected points !", "Curvista message: ", seam::MB_ICONEXCLAMATION);
    return false;
}

} // namespace curvista_programs
