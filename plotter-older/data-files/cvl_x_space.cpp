// The x-space switch: every pattern's abscissae through Q, d, sin(theta)/lambda or s = 1/d.
#include <cmath>
#include <numbers>
#include <string>

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/data-files/cvl_file.h"

namespace curvista_data_files {

namespace cp = curvista_params;

namespace {

enum Space { None, Two_Theta, Tof, Energy, Q, D, Stl, S };

Space space_of(std::string_view w) {
    if (w == "2theta")
        return Two_Theta;
    if (w == "tof")
        return Tof;
    if (w == "energy")
        return Energy;
    if (w == "q")
        return Q;
    if (w == "d")
        return D;
    if (w == "stl")
        return Stl;
    if (w == "1sd")
        return S;
    return None;
}

constexpr double Pi = std::numbers::pi;
constexpr double Deg = Pi / 180.0;

// One abscissa to sin(theta)/lambda, and back; the wavelength serves 2theta alone.
double to_stl(Space from, double x, double lambda) {
    switch (from) {
    case Two_Theta:
        return std::sin(0.5 * x * Deg) / lambda;
    case Q:
        return x / (4.0 * Pi);
    case D:
        return 0.5 / x;
    case Stl:
        return x;
    case S:
        return 0.5 * x;
    default:
        return x;
    }
}

double from_stl(Space to, double stl, double lambda) {
    switch (to) {
    case Two_Theta:
        return 2.0 * std::asin(stl * lambda) / Deg;
    case Q:
        return 4.0 * Pi * stl;
    case D:
        return 0.5 / stl;
    case Stl:
        return stl;
    case S:
        return 2.0 * stl;
    default:
        return stl;
    }
}

} // namespace

void transf_x_space(std::string_view from_word, std::string_view to_word) {
    const Space from = space_of(from_word), to = space_of(to_word);
    if (from == None || to == None || from == to)
        return;
    // The raw spaces: 2theta only, until the instrument coefficients exist.
    const bool raw_from = from == Two_Theta || from == Tof || from == Energy;
    const bool raw_to = to == Two_Theta || to == Tof || to == Energy;
    if (raw_from && raw_to)
        return;
    if (from == Tof || from == Energy || to == Tof || to == Energy)
        return;
    for (int k = 1; k <= cp::NPAT; ++k) {
        const float w = cp::longueur_d_onde(k);
        const double lambda = w >= 1.0E-6f ? w : cp::wave[0];
        for (int i = 1; i <= cp::nombre_de_points(k); ++i) {
            float &x = cp::X(i, k);
            x = static_cast<float>(from_stl(to, to_stl(from, x, lambda), lambda));
        }
    }
    switch (to) {
    case Two_Theta:
        cp::x_legend_text = cp::legend_2theta;
        break;
    case Q:
        cp::x_legend_text = cp::legend_q;
        break;
    case D:
        cp::x_legend_text = cp::legend_d;
        break;
    case Stl:
        cp::x_legend_text = cp::legend_stl;
        break;
    case S:
        cp::x_legend_text = cp::legend_s;
        break;
    default:
        break;
    }
}

} // namespace curvista_data_files
