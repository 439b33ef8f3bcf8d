#include "engine/profiles/shapes/tof_profiles.h"

#include <cmath>

namespace tof_profiles {

namespace {
template <class T> T erfc_fit(T x) {
    T z = std::fabs(x);
    T t = T(1) / (T(1) + T(0.5) * z);
    T r =
        t *
        std::exp(-z * z - T(1.26551223) +
                 t * (T(1.00002368) +
                      t * (T(0.37409196) +
                           t * (T(0.09678418) +
                                t * (T(-0.18628806) +
                                     t * (T(0.27886807) +
                                          t * (T(-1.13520398) +
                                               t * (T(1.48851587) + t * (T(-0.82215223) +
                                                                         t * T(0.17087277))))))))));
    return x < T(0) ? T(2) - r : r;
}
} // namespace

double derfcc(double x) {
    return erfc_fit(x);
}
float erfcc(float x) {
    return erfc_fit(x);
}
double derfccp(double x) {
    return -1.128379167096 * std::exp(-x * x);
}
float erfccp(float x) {
    return -1.1283792f * std::exp(-x * x);
}

} // namespace tof_profiles
