#include "engine/profiles/shapes/tof_profiles.h"

#include <cmath>

namespace tof_profiles {

namespace {
// The fit's exponent less -x^2: erfc(|x|) = t e^(-x^2 + fit_exponent(t)).
template <class T> T fit_exponent(T t) {
    return -T(1.26551223) +
           t * (T(1.00002368) +
                t * (T(0.37409196) +
                     t * (T(0.09678418) +
                          t * (T(-0.18628806) +
                               t * (T(0.27886807) +
                                    t * (T(-1.13520398) +
                                         t * (T(1.48851587) +
                                              t * (T(-0.82215223) + t * T(0.17087277)))))))));
}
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

namespace {

// e^z E1(z) for Im z >= 0 (the upper side of the cut included), in plain
// doubles: std::complex arithmetic checks for infinities on every product.
// Three regions, each accurate to a few 1e-15 of |w|:
//  - |z| >= 40: the asymptotic series sum (-1)^k k!/z^(k+1), cut before its
//    smallest term; the Stokes term -i pi e^z left out is below 1e-16 of |w|;
//  - near the origin and the negative axis (|z| + Re z <= 4, where the power
//    series loses at most e^4 to cancellation), except where the continued
//    fraction is the shorter way (|z| >= 20 and Im z >= 0.3 |Re z|): the
//    power series of E1;
//  - elsewhere: the continued fraction 1/(z+1- 1/(z+3- 4/(z+5- ...))) by the
//    modified Lentz method (at most about 50 steps there).
std::complex<double> expi_e1_upper(double x, double y) {
    const double a2 = x * x + y * y;
    const double a = std::sqrt(a2);
    if (std::isinf(a2))
        return {0.0, 0.0}; // w ~ 1/z
    if (a >= 40.0) {
        // 1/z, then t_k = -k t_(k-1)/z.
        const double ur = x / a2, ui = -y / a2;
        double tr = ur, ti = ui, sr = ur, si = ui;
        for (int k = 1; k < 60 && k < a; ++k) {
            const double f = -static_cast<double>(k);
            const double nr = f * (tr * ur - ti * ui), ni = f * (tr * ui + ti * ur);
            tr = nr;
            ti = ni;
            sr += tr;
            si += ti;
            if (tr * tr + ti * ti < 1.0e-34 * (sr * sr + si * si))
                break;
        }
        return {sr, si};
    }
    if (a + x <= 4.0 && !(a >= 20.0 && y >= 0.3 * std::fabs(x))) {
        // E1 = -gamma - ln z - sum_k (-z)^k/(k k!), r_k = (-z)^k/k!.
        double rr = 1.0, ri = 0.0, sr = 0.0, si = 0.0;
        for (int k = 1; k < 200; ++k) {
            const double inv = 1.0 / static_cast<double>(k);
            const double nr = -(rr * x - ri * y) * inv, ni = -(rr * y + ri * x) * inv;
            rr = nr;
            ri = ni;
            const double er = rr * inv, ei = ri * inv;
            sr += er;
            si += ei;
            if (er * er + ei * ei < 1.0e-34 * (sr * sr + si * si))
                break;
        }
        const double e1r = -0.5772156649015329 - 0.5 * std::log(a2) - sr;
        const double e1i = -std::atan2(y, x) - si;
        const double ex = std::exp(x), c = ex * std::cos(y), s = ex * std::sin(y);
        return {c * e1r - s * e1i, c * e1i + s * e1r};
    }
    // f = b1 + K(a_j/b_j), a_j = -(j-1)^2, b_j = z + 2j - 1; w = 1/f.
    double br = x + 1.0;
    const double bi = y;
    double fr = br, fi = bi, cr = br, ci = bi, dr = 0.0, di = 0.0;
    for (int j = 2; j < 400; ++j) {
        const double aj = -static_cast<double>((j - 1) * (j - 1));
        br += 2.0;
        // D = 1/(b + a D)
        double tr = br + aj * dr, ti = bi + aj * di;
        double n = tr * tr + ti * ti;
        if (n == 0.0)
            n = 1.0e-300;
        dr = tr / n;
        di = -ti / n;
        // C = b + a/C
        n = cr * cr + ci * ci;
        if (n == 0.0)
            n = 1.0e-300;
        cr = br + aj * cr / n;
        ci = bi - aj * ci / n;
        const double er = cr * dr - ci * di, ei = cr * di + ci * dr;
        const double nr = fr * er - fi * ei;
        fi = fr * ei + fi * er;
        fr = nr;
        const double gr = er - 1.0;
        if (gr * gr + ei * ei < 1.0e-30)
            break;
    }
    const double n = fr * fr + fi * fi;
    return {fr / n, -fi / n};
}

} // namespace

std::complex<double> expi_e1(std::complex<double> z) {
    const double x = z.real(), y = z.imag();
    if (!(x * x + y * y > 0.0))
        return {1.0e300, 0.0};
    // w(conj z) = conj w(z); a zero imaginary part keeps its sign's side.
    if (std::signbit(y))
        return std::conj(expi_e1_upper(x, -y));
    return expi_e1_upper(x, y);
}

int tof_split_count(double u) {
    double t = 0.003 * u;
    // A count beyond the int range (a very fast rise or a very broad peak, where the
    // Ikeda-Carpenter asymptotic term takes it) would not convert: the largest count stands for
    // it, and a count of no number is 1.
    if (!(t < 2.0e9))
        return t > 0.0 ? 2000000000 : 1;
    if (!(t > -2.0e9))
        return 1;
    int n = static_cast<int>(t < 0 ? std::ceil(t - 0.5) : std::floor(t + 0.5));
    return n < 2 ? 1 : n;
}

namespace {

// e^u f(y) as n factors e^(u/n), f the erfc fit or its derivative.
double split_product(double u, double fy) {
    // An erfc that underflowed leaves nothing to scale; the split of a huge u
    // would otherwise take hundreds of millions of factors for each point.
    if (fy == 0.0)
        return 0.0;
    int n = tof_split_count(u);
    double f = std::exp(u / n);
    double p = fy * f;
    for (int i = 1; i < n; ++i)
        p *= f;
    return p;
}

// e^u erfc(y) and e^u erfc'(y). Past y = 26.5 e^(-y^2) leaves the normal
// doubles and is 0 past 27.3, while the product stays of order 1: for y >= 0
// e^(-y^2) is joined to e^u before either is evaluated, through q = u - y^2,
// which for the exponentials here is -dt^2 / 2 sigma^2 exactly. The caller gives
// it so: for a very fast rise or decay u and y^2 agree in all their digits, and
// their difference as computed was any number, the peak infinite or 0.
double exp_erfc(double u, double y, double q) {
    if (y < 0.0)
        return split_product(u, derfcc(y));
    const double t = 1.0 / (1.0 + 0.5 * y);
    return t * std::exp(q + fit_exponent(t));
}
double exp_erfcp(double u, double y, double q) {
    if (y < 0.0)
        return split_product(u, derfccp(y));
    return -1.128379167096 * std::exp(q);
}

constexpr double Sig_Per_H2 = 0.18033688011112042;
constexpr double Two_Over_Pi = 0.6366197723675814;

// The Gaussian part N (e^u erfc(y) + e^v erfc(z)) and its exact partials.
struct Gauss_Part {
    double value = 0, d_alpha = 0, d_beta = 0, d_dt = 0, d_sigma2 = 0;
};
// Without a Gaussian width (sigma 0) the argument (k sigma^2 + dt)/sqrt(2 sigma^2) of an
// erfc is its limit: -inf before the instant dt = 0, +inf after it, and 0 at it, where each
// erfc is 1 and the two decays meet; the exponent q = -dt^2/2 sigma^2 is 0 there.
double sharp_argument(double dt) {
    return dt > 0.0 ? HUGE_VAL : dt < 0.0 ? -HUGE_VAL : 0.0;
}
double sharp_exponent(double dt) {
    return dt == 0.0 ? 0.0 : -HUGE_VAL;
}

Gauss_Part gauss_part(double dt, double alpha, double beta, double sigma2) {
    Gauss_Part g;
    const double s = std::sqrt(2.0 * sigma2);
    const bool sharp = !(s > 0.0);
    const double u = alpha / 2.0 * (alpha * sigma2 + 2.0 * dt);
    const double v = beta / 2.0 * (beta * sigma2 - 2.0 * dt);
    const double y = sharp ? sharp_argument(dt) : (alpha * sigma2 + dt) / s;
    const double z = sharp ? sharp_argument(-dt) : (beta * sigma2 - dt) / s;
    const double N = alpha * beta / (2.0 * (alpha + beta));
    // u - y^2 = v - z^2 = -dt^2 / 2 sigma^2.
    const double q = sharp ? sharp_exponent(dt) : -(dt / s) * (dt / s);
    const double eu = exp_erfc(u, y, q), ev = exp_erfc(v, z, q);
    g.value = N * (eu + ev);
    const double dNa = 2.0 * N * N / (alpha * alpha), dNb = 2.0 * N * N / (beta * beta);
    if (sharp) {
        // The exponentials alone: the Gaussian kernel's own terms vanish with its width.
        g.d_alpha = dNa * (eu + ev) + N * eu * dt;
        g.d_beta = dNb * (eu + ev) - N * ev * dt;
        g.d_dt = N * (eu * alpha - ev * beta);
        g.d_sigma2 = N * (eu * alpha * alpha / 2.0 + ev * beta * beta / 2.0);
        return g;
    }
    const double du = exp_erfcp(u, y, q), dv = exp_erfcp(v, z, q);
    g.d_alpha = dNa * (eu + ev) + N * (eu * (alpha * sigma2 + dt) + du * sigma2 / s);
    g.d_beta = dNb * (eu + ev) + N * (ev * (beta * sigma2 - dt) + dv * sigma2 / s);
    g.d_dt = N * (eu * alpha + du / s - ev * beta - dv / s);
    g.d_sigma2 = N * (eu * alpha * alpha / 2.0 + du * (alpha / s - y / (s * s)) +
                      ev * beta * beta / 2.0 + dv * (beta / s - z / (s * s)));
    return g;
}

// The Lorentzian part at p: l = -(2/pi) Im w, with w = e^p E1(p) evaluated
// once; slope(dp) = dl/d(parameter) for dp/d(parameter) = dp, as
// dw/dp = w - 1/p.
struct Lorentz_At {
    std::complex<double> w, g;
    explicit Lorentz_At(std::complex<double> p) : w(expi_e1(p)) {
        const double n = std::norm(p);
        g = {w.real() - p.real() / n, w.imag() + p.imag() / n};
    }
    double value() const { return -Two_Over_Pi * w.imag(); }
    double slope(std::complex<double> dp) const {
        return -Two_Over_Pi * (g.real() * dp.imag() + g.imag() * dp.real());
    }
};

} // namespace

float tof_jorgensen(float dt, float alpha, float beta, float sigma2, tof_shape_derivatives *deriv) {
    Gauss_Part g = gauss_part(dt, alpha, beta, sigma2);
    if (deriv) {
        if (g.value > 1.0e-30) {
            deriv->d_alpha = static_cast<float>(g.d_alpha);
            deriv->d_beta = static_cast<float>(g.d_beta);
            deriv->d_dt = static_cast<float>(g.d_dt);
            deriv->d_sigma2 = static_cast<float>(g.d_sigma2);
            deriv->d_fwhm = static_cast<float>(2.0 * std::sqrt(Sig_Per_H2 * sigma2) * g.d_sigma2);
        } else {
            deriv->d_alpha = deriv->d_beta = deriv->d_dt = deriv->d_sigma2 = 0.0f;
        }
    }
    return static_cast<float>(g.value);
}

float tof_jorgensen_vondreele(float dt, float alpha, float beta, float H, float eta,
                              tof_shape_derivatives *deriv) {
    const double Hd = H, a = alpha, b = beta, t = dt;
    const double sigma2 = Sig_Per_H2 * Hd * Hd;
    Gauss_Part g = gauss_part(t, a, b, sigma2);
    if (g.value <= 1.0e-30)
        g.d_alpha = g.d_beta = g.d_dt = g.d_sigma2 = 0.0;
    const double gH = g.d_sigma2 * 2.0 * Sig_Per_H2 * Hd;
    double value = g.value;
    double da = g.d_alpha, db = g.d_beta, ddt = g.d_dt, dH = gH, de = 0.0;
    if (tof_lorentzian_on) {
        const double N = a * b / (2.0 * (a + b));
        const Lorentz_At p({a * t, a * Hd / 2.0}), q({-b * t, b * Hd / 2.0});
        const double lp = p.value(), lq = q.value();
        const double L = N * (lp + lq);
        const double dNa = 2.0 * N * N / (a * a), dNb = 2.0 * N * N / (b * b);
        const double La = dNa * (lp + lq) + N * p.slope({t, Hd / 2.0});
        const double Lb = dNb * (lp + lq) + N * q.slope({-t, Hd / 2.0});
        const double Lt = N * (p.slope({a, 0.0}) + q.slope({-b, 0.0}));
        const double LH = N * (p.slope({0.0, a / 2.0}) + q.slope({0.0, b / 2.0}));
        const double e = eta;
        value = (1.0 - e) * g.value + e * L;
        da = (1.0 - e) * da + e * La;
        db = (1.0 - e) * db + e * Lb;
        ddt = (1.0 - e) * ddt + e * Lt;
        dH = (1.0 - e) * dH + e * LH;
        de = L - g.value;
    }
    if (deriv) {
        deriv->d_alpha = static_cast<float>(da);
        deriv->d_beta = static_cast<float>(db);
        deriv->d_dt = static_cast<float>(ddt);
        deriv->d_fwhm = static_cast<float>(dH);
        deriv->d_eta = static_cast<float>(de);
        // Of no width the chain through H has no slope to give: the Gaussian part's own.
        deriv->d_sigma2 =
            H > 0.0f ? deriv->d_fwhm / (0.36067376022224085f * H) : static_cast<float>(g.d_sigma2);
    }
    return static_cast<float>(value);
}

float tof_Ikeda_Carpenter(float dt, float d, float alpha, float beta, float H, float eta,
                          float kappa, float s, tof_shape_derivatives *deriv) {
    const double t = dt, a = alpha, b = beta, Hd = H, e = eta, kap = kappa;
    const double sigma2 = Sig_Per_H2 * Hd * Hd;
    const double g = std::sqrt(2.0 * sigma2);
    const double lam = static_cast<double>(d) * s;
    const double R = std::exp(-81.799 / (kap * lam * lam));
    const double dR_dk = R * 81.799 / (kap * kap * lam * lam);
    const double x = 0.05;
    const double am = a * (1.0 - x), ap = a * (1.0 + x);
    const double N = a * 0.25 * 0.9975 / 0.05 / 0.05;
    const double k[4] = {am, ap, a, b};
    const double dk_da[4] = {0.95, 1.05, 1.0, 0.0};
    const double dk_db[4] = {0.0, 0.0, 0.0, 1.0};
    const double c[4] = {1.0 - R * am / (am - b), 1.0 - R * ap / (ap - b),
                         -2.0 * (1.0 - R * a / (a - b)),
                         2.0 * R * a * a * b * x * x / ((am - b) * (a - b) * (ap - b))};
    const double dc_da[4] = {0.95 * R * b / ((am - b) * (am - b)),
                             1.05 * R * b / ((ap - b) * (ap - b)),
                             -2.0 * R * b / ((a - b) * (a - b)),
                             c[3] * (2.0 / a - 0.95 / (am - b) - 1.0 / (a - b) - 1.05 / (ap - b))};
    const double dc_db[4] = {-R * am / ((am - b) * (am - b)), -R * ap / ((ap - b) * (ap - b)),
                             2.0 * R * a / ((a - b) * (a - b)),
                             c[3] * (1.0 / b + 1.0 / (am - b) + 1.0 / (a - b) + 1.0 / (ap - b))};
    const double dc_dR[4] = {-am / (am - b), -ap / (ap - b), 2.0 * a / (a - b), c[3] / R};
    double G = 0, Gt = 0, Ga = 0, Gb = 0, Gs = 0, Gk = 0;
    const bool sharp = !(g > 0.0);
    // u - y^2 of every term: -t^2 / 2 sigma^2.
    const double q = sharp ? sharp_exponent(t) : -(t / g) * (t / g);
    for (int j = 0; j < 4; ++j) {
        const double kk = k[j];
        const double y = sharp ? sharp_argument(-t) : (kk * sigma2 - t) / g;
        const double u = kk / 2.0 * (kk * sigma2 - 2.0 * t);
        const double ek = exp_erfc(u, y, q);
        double ev = ek;
        if (!(y < 27.0)) {
            const double v = 2.0 * y * y;
            ev = std::exp(q) / (1.7724538509055159 * y) *
                 (1.0 - 1.0 / v + 3.0 / (v * v) - 15.0 / (v * v * v));
        }
        G += c[j] * ev;
        // Without a width the Gaussian kernel's own terms vanish.
        const double dk = sharp ? 0.0 : exp_erfcp(u, y, q);
        const double de_dk = sharp ? ek * -t : ek * (kk * sigma2 - t) + dk * sigma2 / g;
        Gt += sharp ? c[j] * ek * -kk : c[j] * (ek * -kk + dk * (-1.0 / g));
        Gs += sharp ? c[j] * ek * kk * kk / 2.0
                    : c[j] * (ek * kk * kk / 2.0 + dk * (kk / g - y / (g * g)));
        Ga += dc_da[j] * ek + c[j] * de_dk * dk_da[j];
        Gb += dc_db[j] * ek + c[j] * de_dk * dk_db[j];
        Gk += dc_dR[j] * dR_dk * ek;
    }
    double GH = Gs * 2.0 * Sig_Per_H2 * Hd;
    if (!(G > 1.0e-35))
        Gt = Ga = Gb = GH = Gk = 0.0;
    double value = N * G;
    double dt_ = N * Gt, da = N * Ga, db = N * Gb, dH = N * GH, dkap = N * Gk, de = 0.0;
    if (tof_lorentzian_on) {
        double L = 0, Lt = 0, La = 0, Lb = 0, LH = 0, Lk = 0;
        for (int j = 0; j < 4; ++j) {
            const double kk = k[j];
            const Lorentz_At pk({-kk * t, kk * Hd / 2.0});
            const double lk = pk.value();
            L += c[j] * lk;
            const double l_k = pk.slope({-t, Hd / 2.0});
            Lt += c[j] * pk.slope({-kk, 0.0});
            LH += c[j] * pk.slope({0.0, kk / 2.0});
            La += dc_da[j] * lk + c[j] * l_k * dk_da[j];
            Lb += dc_db[j] * lk + c[j] * l_k * dk_db[j];
            Lk += dc_dR[j] * dR_dk * lk;
        }
        value = N * ((1.0 - e) * G + e * L);
        dt_ = (1.0 - e) * dt_ + e * N * Lt;
        da = (1.0 - e) * da + e * N * La;
        db = (1.0 - e) * db + e * N * Lb;
        dH = (1.0 - e) * dH + e * N * LH;
        dkap = (1.0 - e) * dkap + e * N * Lk;
        de = N * (L - G);
    }
    // The factor N is proportional to alpha.
    da += value / a;
    if (deriv) {
        deriv->d_alpha = static_cast<float>(da);
        deriv->d_beta = static_cast<float>(db);
        deriv->d_dt = static_cast<float>(dt_);
        deriv->d_fwhm = static_cast<float>(dH);
        deriv->d_eta = static_cast<float>(de);
        deriv->d_kappa = static_cast<float>(dkap);
        // Of no width the chain through H has no slope to give: the Gaussian part's own.
        deriv->d_sigma2 =
            H > 0.0f ? deriv->d_fwhm / (0.36067376022224085f * H) : static_cast<float>(N * Gs);
    }
    return static_cast<float>(value);
}

} // namespace tof_profiles
