#include "library/foundation/root_brent.h"

#include <algorithm>
#include <cmath>

namespace lkrn_root_brent {

float Find_Root_Brent(const std::function<float(float)> &f, float a, float b, float tol,
                      bool &bracketed) {
    constexpr float Eps = Root_Brent_Eps;
    constexpr int Max_Iter = 100;
    float fa = f(a), fb = f(b);
    // An end below the threshold is what the search returns at once, so it is a root
    // whatever its sign.
    bracketed =
        std::fabs(fa) < Eps || std::fabs(fb) < Eps || (fa > 0 && fb < 0) || (fa < 0 && fb > 0);
    float c = b, fc = fb, d = 0, e = 0;
    for (int iter = 0; iter < Max_Iter; ++iter) {
        if ((fb > 0 && fc > 0) || (fb < 0 && fc < 0)) {
            c = a;
            fc = fa;
            e = d = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const float tol1 = 2 * Eps * std::fabs(b) + 0.5f * tol;
        const float xm = 0.5f * (c - b);
        if (std::fabs(xm) <= tol1 || std::fabs(fb) < Eps)
            return b;
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            const float s = fb / fa;
            float p = 0, q = 0;
            // a is c exactly when the bracket was just reset: two points, so the secant;
            // a nearness test in x would depend on the unit of x.
            if (a == c) {
                p = 2 * xm * s;
                q = 1 - s;
            } else {
                const float qq = fa / fc, r = fb / fc;
                p = s * (2 * xm * qq * (qq - r) - (b - a) * (r - 1));
                q = (qq - 1) * (r - 1) * (s - 1);
            }
            if (p > 0)
                q = -q;
            p = std::fabs(p);
            if (2 * p < std::min(3 * xm * q - std::fabs(tol1 * q), std::fabs(e * q))) {
                e = d;
                d = p / q;
            } else {
                d = xm;
                e = d;
            }
        } else {
            d = xm;
            e = d;
        }
        a = b;
        fa = fb;
        b += std::fabs(d) > tol1 ? d : (xm >= 0 ? tol1 : -tol1);
        fb = f(b);
    }
    return b;
}

} // namespace lkrn_root_brent
