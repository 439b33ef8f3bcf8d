// Tabulated curves y(x) of the older plotter: clamped cubic splines, the first derivative, a
// fixed-weight smoothing and an exchange sort that carries companion arrays (math.cpp).
// Single precision; n counts the points used from the start of each array.
#pragma once

#include <span>
#include <string>
#include <utility>

namespace math {

// Second derivatives of the spline whose end slopes are those of the end intervals. Fewer
// than two points or two equal abscissae give y2 = 0.
void derivee_seconde(std::span<const float> x, std::span<const float> y, int n,
                     std::span<float> y2);
// The spline at x; y unchanged when the bracketing interval is empty (|h| <= 1e-6).
void splint(std::span<const float> xa, std::span<const float> ya, int n, std::span<const float> y2a,
            float x, float &y);
// dy(i) = (S(x(i) + h/2) - S(x(i) - h/2)) / h, h the step to the next point (the last
// point keeps the one before); one point, or equal abscissae, give 0.
void derivee_premiere(std::span<const float> x, std::span<const float> y, int n,
                      std::span<float> dy, std::span<const float> y2);
// nb_passes of the weights 1, 5, 10, 0, 10, 5, 1 in place; fewer than 6 points are left.
void smoothing_proc(std::span<float> y, int n, int nb_passes);
// The spline of the table at xval, in one call.
void interpolation_cubic_spline(std::span<const float> x, std::span<const float> y, int n,
                                float xval, float &yval);

// Exchange sort by ascending x, carrying y and, when given (not empty), the labels and two
// companion arrays.
template <class L = std::string, class E1 = float, class E2 = float>
void classement_par_ordre_croissant(std::span<float> x, std::span<float> y, int n,
                                    std::span<L> labels = {}, std::span<E1> extra1 = {},
                                    std::span<E2> extra2 = {}) {
    for (int i = 0; i < n - 1; ++i)
        for (int j = i + 1; j < n; ++j) {
            if (!(x[j] < x[i]))
                continue;
            std::swap(x[i], x[j]);
            std::swap(y[i], y[j]);
            if (!labels.empty())
                std::swap(labels[i], labels[j]);
            if (!extra1.empty())
                std::swap(extra1[i], extra1[j]);
            if (!extra2.empty())
                std::swap(extra2[i], extra2[j]);
        }
}

} // namespace math
