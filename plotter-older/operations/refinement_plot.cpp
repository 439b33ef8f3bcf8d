/*
 * Works out the geometry of a refinement plot: angle shifts, the linear part of a time of flight,
 * and the placing of the difference curve and ticks. The zero-shift dialog stores Zero, SyCos and
 * SySin and applies decalage_angulaire to the held abscissae, while calcul_tof reads the same
 * three globals as time-of-flight constants. position_y3y4 takes its vertical range from slots 1
 * and 2, leaving out points that test_zone_exclue flags, and derives slots 3 and 4 from it.
 */
#include "plotter-older/operations/refinement_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <string>
#include <vector>

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/operations/operation_dialogs.h"

namespace curvista_operations {

namespace cp = curvista_params;

namespace {
constexpr double Pi = 3.1415926535897931;
} // namespace

float decalage_angulaire(float two_theta) {
    const long double x = two_theta;
    // The factors are 1/360 and 1/180, giving cos(theta) and sin(2 theta) from 2theta in degrees.
    // At 60 with Zero = 0.1, SyCos = 0.2 and SySin = 0 the shift is 0.1 + 0.2 * 0.866 = 0.273.
    const long double s =
        static_cast<long double>(cp::SyCos) * std::cos(x * Pi * 0.0027777777777777779L) + cp::Zero +
        static_cast<long double>(cp::SySin) * std::sin(x * Pi * 0.0055555555555555558L);
    return static_cast<float>(s);
}

// Solves a t^2 + t + c = 0 with c = Zero - tof, then d = t / dtt1. SyCos must be non-zero, as it
// divides both a and d. Times below 0.1 give zero for both results.
void calcul_tof(float tof, float &t, float &d) {
    const float dtt1 = cp::SyCos, dtt2 = cp::SySin;
    const float a = dtt2 / (dtt1 * dtt1);
    const float c = cp::Zero - tof;
    if (tof < 0.1f) {
        t = d = 0.0f;
        return;
    }
    // A nearly zero a would make the divisions by 2a unstable, so the quadratic term is dropped.
    if (std::fabs(a) <= 1.0E-4f) {
        t = tof - cp::Zero;
    } else {
        // Past the calibration's turning point there is no real root: keep the linear value.
        const float disc = 1.0f - 4.0f * a * c;
        if (!(disc >= 0.0f)) {
            t = tof - cp::Zero;
        } else {
            const float s = std::sqrt(disc);
            // With a = 0.001 and c = -1000 the square root is 2.236 and the roots are 618 and
            // -1618. The smaller is recomputed as -1000 / (0.001 * -1618) = 618, because s - 1
            // loses digits when s is close to 1.
            float x1 = (s - 1.0f) / (2.0f * a);
            float x2 = (-1.0f - s) / (2.0f * a);
            // The root of smaller size from the product of the roots, without cancellation.
            if (std::fabs(x1) > std::fabs(x2))
                x2 = c / (a * x1);
            else
                x1 = c / (a * x2);
            // When a is negative both roots can be positive; x1 is then the smaller, the one that
            // tends to the linear value as a goes to 0.
            t = x1 > 0.0f ? x1 : x2;
        }
    }
    d = t / dtt1;
}

void dialog_box_zero_shifts() {
    namespace seam = curvista_seam;
    float *values[3] = {&cp::Zero, &cp::SyCos, &cp::SySin};
    const char *labels[3] = {"Zero:", "SyCos:", "SySin:"};
    std::string fields[3];
    std::vector<seam::Dialog_Item> items;
    items.push_back({seam::Item_Kind::Bold_Text, "Enter 2theta zero shift values:"});
    for (int f = 0; f < 3; ++f) {
        macros::transf_variable_text_formate(*values[f], fields[f]);
        items.push_back({seam::Item_Kind::Text, labels[f]});
        items.push_back({seam::Item_Kind::Edit, "", &fields[f]});
    }
    items.push_back({seam::Item_Kind::Ok, "OK"});
    items.push_back({seam::Item_Kind::Cancel, "Cancel"});
    cp::dialog_ok = false;
    if (seam::dialog_box(items, "") != seam::Dialog_Ok)
        return;
    // The three fields are parsed aside first, so one unreadable entry leaves all three parameters
    // unchanged. A blank field counts as 0.
    float read[3];
    for (int f = 0; f < 3; ++f) {
        const auto v = read_field(fields[f], 0.0f);
        if (!v)
            return;
        read[f] = *v;
    }
    for (int f = 0; f < 3; ++f)
        *values[f] = read[f];
    // The shift is taken off the abscissae as they stand, so a second OK shifts values already
    // shifted.
    for (int k = 1; k <= cp::NPAT + cp::nb_extra_patterns; ++k)
        for (int i = 1; i <= cp::nombre_de_points(k); ++i)
            cp::X(i, k) -= decalage_angulaire(cp::X(i, k));
    cp::dialog_ok = true;
}

void test_zone_exclue(int i, int k, int &flag) {
    if (cp::nb_excluded_regions <= 0)
        return;
    const float x = cp::X(i, k);
    flag = 0;
    for (int r = 1; r <= cp::nb_excluded_regions; ++r)
        if (cp::ALOW(r) <= x && x <= cp::AHIGH(r)) {
            flag = 1;
            return;
        }
}

void position_y3y4() {
    // The count of slot 1 also serves slots 2 and 3, which must therefore hold matching points.
    const int n = cp::nombre_de_points(1);
    float ymax = -1.0E9f, ymin = 1.0E9f;
    bool inside = false;
    for (int k = 1; k <= 2; ++k)
        for (int i = 1; i <= n; ++i) {
            if (cp::nb_excluded_regions > 0) {
                int flag = 0;
                test_zone_exclue(i, k, flag);
                if (flag == 1)
                    continue;
            }
            const float x = cp::X(i, k);
            if (!(cp::x_min_user < x && x < cp::x_max_user))
                continue;
            ymax = std::max(ymax, cp::Y(i, k));
            ymin = std::min(ymin, cp::Y(i, k));
            inside = true;
        }
    // A window that holds no point would leave the start values and shift the curve by 1e9.
    if (!inside && n > 0)
        for (int k = 1; k <= 2; ++k)
            for (int i = 1; i <= n; ++i) {
                ymax = std::max(ymax, cp::Y(i, k));
                ymin = std::min(ymin, cp::Y(i, k));
            }
    const float r = ymax - ymin;
    // For ymin = 0, r = 1000, prf_diff_shift = 0.1 and two phases the offset is 0.2 * 1000 * 1.2 =
    // 240, so a perfect fit draws its difference at -240.
    cp::diff_offset = std::fabs(
        ymin - 0.2f * r * (1.0f + cp::prf_diff_shift * static_cast<float>(cp::nb_phases)));
    for (int i = 1; i <= n; ++i)
        cp::Y(i, 3) = cp::Y(i, 1) - cp::Y(i, 2) - cp::diff_offset;

    // The suite's own column layouts give tick heights; its old fixed-column, IGOR, G(r) and
    // single-crystal files do not.
    const bool own_heights =
        (cp::kestrand_prf_read && std::abs(cp::prf_layout) == 3) || cp::debvin_gra_read;
    const bool place = !own_heights || (cp::xnd_prf_read && cp::xnd_hkl_file);
    if (!place)
        return;
    // The smaller count keeps j valid in both slot 4 and H_ref.
    const int nrefl = std::min(cp::nombre_de_points(4), cp::H_ref.size());
    for (int j = 1; j <= nrefl; ++j) {
        // With r = 1000, tics_shift = 20 and tics_interval = 1, row 1 lies 50 below ymin and row 2
        // lies 100 below. Row 1 ignores tics_interval, and a pdf_plot puts every tick there.
        const int p = cp::H_ref(j).tick_row;
        if (p == 1 || cp::pdf_plot)
            cp::Y(j, 4) = ymin - r / cp::tics_shift;
        else
            cp::Y(j, 4) = ymin - cp::tics_interval * static_cast<float>(p) * r / cp::tics_shift;
    }
}

} // namespace curvista_operations
