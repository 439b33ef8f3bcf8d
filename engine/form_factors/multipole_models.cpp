// The multipole expansion of a spin density ("MULT") and the entry through
// which the engine evaluates every multipolar or orbital model.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "engine/form_factors/form_factors.h"
#include "engine/form_factors/form_factors_detail.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "library/foundation/spher_harm.h"

namespace lkrn_form_factors {

namespace {

namespace t = lkrn_engine_tables;
namespace sh = lkrn_spherical_harmonics;

// Adds d at atom position pos of a present array that holds it.
void add(std::span<float> D, int pos, double d) {
    // Positions count from 1, and an empty span has size 0, so a caller without derivative arrays
    // can call this freely and nothing is written.
    if (static_cast<std::size_t>(pos) <= D.size())
        D[static_cast<std::size_t>(pos - 1)] += static_cast<float>(d);
}

// 0 and 1 give 1, since the loop does not run. A double holds factorials far beyond the range of
// an int.
double factorial(int n) {
    double f = 1.0;
    for (int i = 2; i <= n; ++i)
        f *= i;
    return f;
}

// Radial integral of the normalised shell zeta^(n+3)/(n+2)! r^n e^(-zeta r)
// and its derivative by zeta (A^-1).
void shell(int n, int l, double zeta, double k, bool deriv, double &R, double &dR) {
    // The constant makes the shell integrate to 1 with the volume weight r^2: for n = 0 and zeta =
    // 2 it is 8/2 = 4, and the integral of 4 r^2 e^(-2r) is 4 * 2/8 = 1.
    const double c = std::pow(zeta, n + 3) / factorial(n + 2);
    R = c * sh::Slater_Bessel_Integral(n, l, zeta, k);
    // The product rule: the constant brings (n + 3)/zeta, and the exponential brings down -r,
    // which raises the radial power to n + 1 under the same constant.
    dR = deriv ? R * (n + 3) / zeta - c * sh::Slater_Bessel_Integral(n + 1, l, zeta, k) : 0.0;
}

} // namespace

// Adds the aspherical shells and then the two spherical ones. Even orders go to the real part and
// odd orders to the imaginary part; the common factor 4 pi is applied once at the end, to values
// and derivatives alike.
void Multipole_Expansion_Form_Factor(int n, float s2, const Vec3 &u, float &re, float &im,
                                     std::span<float> dre, std::span<float> dim) {
    auto &at = t::Atom_Param_Table;
    auto p = [&](int pos) { return static_cast<double>(at.value(n, pos)); };
    std::array<int, 6> pw{};
    // Record numbers count from 1. An atom without a valid record keeps all radial powers at 0.
    const int rec = t::Spc(n);
    const auto &recs = t::Multipole_Atom_Table.records;
    if (rec >= 1 && static_cast<std::size_t>(rec) <= recs.size())
        pw = recs[static_cast<std::size_t>(rec - 1)].exponents;
    re = 0.0f;
    im = 0.0f;
    // add() accumulates, so the slots this model uses must start at zero.
    for (auto D : {dre, dim})
        for (int k = 19; k <= 50 && static_cast<std::size_t>(k) <= D.size(); ++k)
            D[static_cast<std::size_t>(k - 1)] = 0.0f;
    const double k = detail::Four_Pi * std::sqrt(static_cast<double>(s2));
    // The exponents are held per Bohr radius and divided by B to get A^-1; a derivative by the
    // stored exponent therefore needs the extra 1/B seen below.
    const double B = Bohr_Radius;
    double vre = 0.0, vim = 0.0;
    // Aspherical shells: order, position of m = 0, exponent position, radial
    // power, sign, real (true) or imaginary part.
    struct Shell {
        int l, centre, zpos, power;
        double sign;
        bool real;
    };
    // The signs follow i^l: 1 for l = 4, -i for 3, -1 for 2 and i for 1. A shell takes the
    // positions centre - l to centre + l, followed by its exponent: l = 2 takes 27 to 31, with the
    // exponent at 32.
    const Shell shells[] = {{4, 45, 50, pw[5], 1.0, true},
                            {3, 36, 40, pw[4], -1.0, false},
                            {2, 29, 32, pw[3], -1.0, true},
                            {1, 24, 26, pw[2], 1.0, false}};
    for (const Shell &s : shells) {
        const double zeta = p(s.zpos) / B;
        // A shell without a positive exponent is left out. This also keeps shell() from dividing
        // by zero, and the derivatives of the shell stay 0.
        if (zeta <= 0.0)
            continue;
        std::span<float> D = s.real ? dre : dim;
        double R, dR;
        shell(s.power, s.l, zeta, k, !D.empty(), R, dR);
        double sum = 0.0;
        for (int m = -s.l; m <= s.l; ++m) {
            const double y = sh::Density_Ylm(s.l, std::abs(m), m < 0 ? -1 : 1, u);
            sum += p(s.centre + m) * y;
            add(D, s.centre + m, s.sign * y * R);
        }
        // The exponent acts on the whole shell through R alone, so its derivative needs the
        // complete sum over m and must come after the loop.
        add(D, s.zpos, s.sign * sum * dR / B);
        (s.real ? vre : vim) += s.sign * R * sum;
    }
    // The two spherical shells.
    const double y00 = sh::Density_Ylm(0, 0, 1, u);
    struct Sphere {
        int ppos, zpos, power;
    };
    // Population and exponent sit in neighbouring positions, 21 with 22 and 19 with 20; both
    // shells are purely real.
    for (const Sphere &s : {Sphere{21, 22, pw[1]}, Sphere{19, 20, pw[0]}}) {
        const double zeta = p(s.zpos) / B;
        if (zeta <= 0.0)
            continue;
        double R, dR;
        shell(s.power, 0, zeta, k, !dre.empty(), R, dR);
        vre += R * p(s.ppos) * y00;
        add(dre, s.ppos, y00 * R);
        add(dre, s.zpos, p(s.ppos) * y00 * dR / B);
    }
    re = static_cast<float>(detail::Four_Pi * vre);
    im = static_cast<float>(detail::Four_Pi * vim);
    for (auto D : {dre, dim})
        for (int j = 19; j <= 50 && static_cast<std::size_t>(j) <= D.size(); ++j)
            D[static_cast<std::size_t>(j - 1)] =
                static_cast<float>(detail::Four_Pi * D[static_cast<std::size_t>(j - 1)]);
}

// Chooses the model by the atom's type keyword, clears the derivatives that have no parameter, and
// scales the rest together with the values.
void Multipole_Form_Factor_Model(int P, int n, float s2, const Vec3 &u, float &re, float &im,
                                 std::span<float> dre, std::span<float> dim) {
    std::fill(dre.begin(), dre.end(), 0.0f);
    std::fill(dim.begin(), dim.end(), 0.0f);
    // The models receive either both derivative arrays or none. If just one is present it stays at
    // the zeros written above.
    const bool both = !dre.empty() && !dim.empty();
    const std::span<float> dr = both ? dre : std::span<float>();
    const std::span<float> di = both ? dim : std::span<float>();
    const std::string_view key = t::Typ(n);
    bool matched = true;
    if (key == "DIPO")
        P_Orbital_Form_Factor(P, n, s2, u, re, im, dr, di);
    else if (key == "QUAD")
        D_Orbital_Form_Factor(P, n, s2, u, re, im, dr, di);
    else if (key == "HXAP")
        F_Orbital_Form_Factor(P, n, s2, u, re, im, dr, di);
    else if (key == "DISP")
        Sp_Hybrid_Form_Factor(n, s2, u, re, im, dr, di);
    else if (key == "MULT")
        Multipole_Expansion_Form_Factor(n, s2, u, re, im, dr, di);
    else
        matched = false;
    // The models fill their derivatives without looking at parameter numbers; here a position with
    // number 0 loses its derivative again.
    if (matched)
        for (int k = 19; k <= 32; ++k) {
            if (t::Atom_Param_Table.param_number(n, k) != 0)
                continue;
            for (auto D : {dre, dim})
                if (static_cast<std::size_t>(k) <= D.size())
                    D[static_cast<std::size_t>(k - 1)] = 0.0f;
        }
    re *= Magnetic_Scattering_Factor;
    im *= Magnetic_Scattering_Factor;
    // The derivatives take the same factor as the values, so both stay on one scale.
    for (auto D : {dre, dim})
        for (float &d : D)
            d *= Magnetic_Scattering_Factor;
}

} // namespace lkrn_form_factors
