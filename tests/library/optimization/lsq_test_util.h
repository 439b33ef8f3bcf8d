// Shared pieces of the least-squares tests: the scipy references, the LaB6 (100) peak and
// the pseudo-Voigt on a linear background in the forms the fits take.
#pragma once

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/optimization/optimization_lsq.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"

namespace lsq_test {

namespace lsq = lkrn_optimization_lsq;
using lkrn_dense_matrix::Dense_Matrix;

inline std::string data_path(const std::string &name) {
    return std::string(LATKERN_TEST_DATA) + "/optimization/" + name;
}

// The "key value..." lines of lsq_references.txt.
inline const std::map<std::string, std::vector<double>> &references() {
    static const std::map<std::string, std::vector<double>> refs = [] {
        std::map<std::string, std::vector<double>> r;
        std::ifstream in(data_path("lsq_references.txt"));
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream s(line);
            std::string key;
            s >> key;
            double v;
            while (s >> v)
                r[key].push_back(v);
        }
        return r;
    }();
    return refs;
}

inline const std::vector<double> &reference(const std::string &key) {
    const auto it = references().find(key);
    EXPECT_NE(it, references().end()) << key;
    static const std::vector<double> none;
    return it == references().end() ? none : it->second;
}

// The 91 points of the LaB6 (100) peak, 20.8-22.0 degrees.
struct Peak {
    std::vector<float> x, y, s;
};

inline const Peak &lab6_peak() {
    static const Peak p = [] {
        Peak q;
        std::ifstream in(data_path("NIST660CBI_100.xye"));
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream s(line);
            double x, y, e;
            s >> x >> y >> e;
            q.x.push_back(float(x));
            q.y.push_back(float(y));
            q.s.push_back(float(e));
        }
        return q;
    }();
    return p;
}

// Position, FWHM, eta, area, b0, b1; background b0 + b1 (x - 21.4).
inline constexpr int pv_params = 6;
inline const std::vector<float> pv_start = {21.27f, 0.1f, 0.5f, 1000.0f, 1700.0f, 0.0f};
inline const char *const pv_names[pv_params] = {"Position", "FWHM",   "Eta",
                                                "Area",     "Bkg_b0", "Bkg_b1"};

// The value at x and its derivatives by the six parameters (der may be null). Evaluated
// in double: near the top of the peak (22000 counts) single-precision rounding of yc alone
// would move the residuals by 1e-5 and hide the minimum from any single-precision fit.
inline double pseudo_voigt(float x, const float *p, float *der) {
    const double ln2 = std::log(2.0), pi = std::acos(-1.0);
    const double x0 = p[0], h = p[1], eta = p[2], area = p[3];
    const double t = (x - x0) / h;
    const double g = 2.0 / h * std::sqrt(ln2 / pi) * std::exp(-4.0 * ln2 * t * t);
    const double q = 1.0 + 4.0 * t * t;
    const double l = 2.0 / (pi * h) / q;
    const double f = area * (eta * l + (1.0 - eta) * g) + p[4] + p[5] * (double(x) - 21.4);
    if (der) {
        const double dg0 = g * 8.0 * ln2 * t / h, dgh = g * (-1.0 + 8.0 * ln2 * t * t) / h;
        const double dl0 = l * 8.0 * t / q / h, dlh = l * (-1.0 + 8.0 * t * t / q) / h;
        der[0] = float(area * (eta * dl0 + (1.0 - eta) * dg0));
        der[1] = float(area * (eta * dlh + (1.0 - eta) * dgh));
        der[2] = float(area * (l - g));
        der[3] = float(eta * l + (1.0 - eta) * g);
        der[4] = 1.0f;
        der[5] = float(double(x) - 21.4);
    }
    return f;
}

// The residual model of the Levenberg-Marquardt drivers, (y - yc)/sigma, counting its
// calls by iflag.
struct Pv_Residuals {
    int calls[3] = {0, 0, 0};
    std::vector<float> first_x; // x of every call with iflag 1, in order
    // fjac null: a model without derivatives, whose iflag 2 asks for residuals too.
    void operator()(int m, int n, std::span<const float> x, std::span<float> fvec,
                    Dense_Matrix<float> *fjac, int iflag) {
        const Peak &pk = lab6_peak();
        if (iflag >= 0 && iflag <= 2)
            ++calls[iflag];
        if (iflag == 1 && first_x.size() < 4)
            first_x.push_back(x[0]);
        float der[pv_params];
        for (int i = 0; i < m; ++i) {
            const auto ui = std::size_t(i);
            const double f = pseudo_voigt(pk.x[ui], x.data(), der);
            if (iflag == 1 || (iflag == 2 && !fjac))
                fvec[ui] = float((pk.y[ui] - f) / pk.s[ui]);
            else if (iflag == 2)
                for (int j = 0; j < n; ++j)
                    (*fjac)(ui, std::size_t(j)) = -der[j] / pk.s[ui];
        }
    }
    lsq::Lm_Der_Model der_model() {
        return [this](int m, int n, std::span<const float> x, std::span<float> f,
                      Dense_Matrix<float> &j, int &iflag) { (*this)(m, n, x, f, &j, iflag); };
    }
    lsq::Lm_Dif_Model dif_model() {
        return [this](int m, int n, std::span<const float> x, std::span<float> f, int &iflag) {
            (*this)(m, n, x, f, nullptr, iflag);
        };
    }
};

// A parameter vector of the six peak parameters, all free.
inline lsq::Lsq_Parameter_Vector pv_vector() {
    lsq::Lsq_Parameter_Vector v;
    v.n_par = pv_params;
    for (int i = 0; i < pv_params; ++i) {
        v.value[std::size_t(i)] = pv_start[std::size_t(i)];
        v.code[std::size_t(i)] = 1;
        v.name[std::size_t(i)] = pv_names[i];
    }
    return v;
}

inline void expect_relative(double got, double want, double tol, const std::string &what) {
    EXPECT_LE(std::abs(got - want), tol * std::abs(want)) << what << ": " << got << " vs " << want;
}

// Lines of a text, without their line ends.
inline std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream s(text);
    std::string l;
    while (std::getline(s, l))
        out.push_back(l);
    return out;
}

// What f writes to a text unit, as lines.
template <class F> std::vector<std::string> listing(F &&f, int unit = 61) {
    EXPECT_EQ(lkrn_runtime::open_text_unit(unit), 0);
    f(unit);
    const std::string text = lkrn_runtime::unit_text(unit).value_or("");
    lkrn_runtime::close_unit(unit);
    return lines_of(text);
}

} // namespace lsq_test
