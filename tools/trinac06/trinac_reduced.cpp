// The reduced cell of a monoclinic or triclinic solution: the three shortest non-coplanar
// lattice vectors in a form that shows a hidden higher metric symmetry.
#include "tools/trinac06/trinac06.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace lkrn_trinac {

namespace {

// Lengths closer than 0.03 and angles closer than 0.15 degrees count as equal, so 90.1 passes for
// a right angle and 90.2 does not. The choice of the final setting rests on these two values.
constexpr float tl = 0.03f, ta = 0.15f;

float acos_deg(float x) {
    // Rounding can carry a cosine just past -1 or 1, where std::acos gives NaN, so both ends are
    // answered before the call.
    if (std::fabs(x + 1) < 1.0e-4f)
        return pi_value * 57.295776f;
    if (std::fabs(x - 1) < 1.0e-4f)
        return 0;
    return std::acos(x) * 57.295776f;
}

bool eq(float a, float b, float tol) {
    return std::fabs(a - b) < tol;
}
bool right(float a) {
    return eq(a, 90, ta);
}

struct Vec {
    int u = 0, v = 0, w = 0;
};

} // namespace

// The angles are in degrees, and the outputs are written at the end from copies. The edges are
// first put in a setting that is easy to search, a box of lattice vectors is then searched three
// times, and the vectors found are reordered by their symmetry.
void Reduced_Cell(float a, float b, float c, float alpha, float beta, float gamma, float &ar,
                  float &br, float &cr, float &alr, float &ber, float &gar, float &vr) {
    // A single oblique angle is moved to gamma by exchanging two edges together with the angles
    // opposite them. C then stands upright on the plane of A and B, and the branch below can take
    // h = C.
    if (right(alpha) && right(gamma) && !right(beta)) {
        std::swap(b, c);
        std::swap(beta, gamma);
    } else if (right(beta) && right(gamma) && !right(alpha)) {
        std::swap(a, c);
        std::swap(alpha, gamma);
    }
    const float A = a, B = b, C = c;
    const float ca = std::cos(alpha * 0.017453292f), cb = std::cos(beta * 0.017453292f),
                cg = std::cos(gamma * 0.017453292f), sg = std::sin(gamma * 0.017453292f);
    const float lmax = std::max(A, std::max(B, C));
    // The height of C over the plane of A and B: the cell volume divided by the base area A * B *
    // sin(gamma).
    float h = C * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg) / sg;
    float oa = 0, ob = 0;
    if (!right(alpha) || !right(beta)) {
        const float p = std::sqrt(C * C - h * h);
        float pa = acos_deg(C * cb / p) * 0.017453292f;
        const float pb = acos_deg(C * ca / p) * 0.017453292f;
        // When the projection of C lies outside the angle between A and B on the side of A, its
        // angle to A counts as negative. Without the sign, gamma - pa would give the wrong
        // distance from B.
        if (gamma * 0.017453292f < pa + pb && pa < pb)
            pa = -pa;
        oa = p * std::sin(pa);
        ob = p * std::sin(gamma * 0.017453292f - pa);
    } else {
        h = C;
    }
    // The metric tensor: element i, j is the scalar product of edges i and j, so dot works
    // straight from lattice indices.
    const float g[3][3] = {{A * A, A * B * cg, A * C * cb},
                           {A * B * cg, B * B, B * C * ca},
                           {A * C * cb, B * C * ca, C * C}};
    auto dot = [&](Vec x, Vec y) {
        const float xv[3] = {float(x.u), float(x.v), float(x.w)};
        const float yv[3] = {float(y.u), float(y.v), float(y.w)};
        float s = 0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                s += xv[i] * g[i][j] * yv[j];
        return s;
    };
    int wmax = static_cast<int>(lmax / h) + 1;
    // With lmax 10 and h 4, wmax starts at 3. Layer 3 lies 12 high, beyond reach, so wmax drops to
    // 2. If the top layer just touches lmax instead, it stays and is tried at u = v = 0 alone.
    const bool lowered = lmax * lmax - wmax * wmax * h * h < -0.001f;
    if (lowered)
        --wmax;
    // The three searches of the box, each keeping the first shortest vector found.
    auto search = [&](auto accept) {
        Vec best;
        // The edges A, B and C lie in the box and are no longer than lmax, so a start of lmax + 1
        // lets each search find a vector.
        float best_len = lmax + 1;
        // Negative w is left out because a vector and its opposite have the same length.
        for (int w = 0; w <= wmax; ++w) {
            int u0 = 0, u1 = 0, v0 = 0, v1 = 0;
            if (w < wmax || lowered) {
                const float r = std::sqrt(std::max(0.0f, lmax * lmax - w * w * h * h));
                // The offsets of layer w move the box one way or the other by the side of
                // the plane of A and B where C stands: take both ways.
                u1 = static_cast<int>((r + w * std::fabs(ob)) / (A * sg)) + 1;
                v1 = static_cast<int>((r + w * std::fabs(oa)) / (B * sg)) + 1;
                u0 = -u1;
                v0 = -v1;
            }
            for (int u = u0; u <= u1; ++u)
                for (int v = v0; v <= v1; ++v) {
                    if (u == 0 && v == 0 && w == 0)
                        continue;
                    const Vec x{u, v, w};
                    if (!accept(x))
                        continue;
                    const float len = std::sqrt(dot(x, x));
                    if (len < best_len) {
                        best_len = len;
                        best = x;
                    }
                }
        }
        return std::pair{best, best_len};
    };
    auto cross = [](Vec x, Vec y) {
        return Vec{x.v * y.w - x.w * y.v, x.w * y.u - x.u * y.w, x.u * y.v - x.v * y.u};
    };
    const auto [v1, l1] = search([](Vec) { return true; });
    // clang before 16 cannot capture a structured binding.
    const Vec first = v1;
    const auto [v2, l2] = search([&](Vec x) {
        // The indices are integers, so the tests for parallel and, below, for coplanar vectors are
        // exact. With first = (1 0 0), the vector (2 0 0) gives a zero product and is passed over,
        // while (1 1 0) gives (0 0 1) and is taken.
        const Vec c = cross(first, x);
        return c.u != 0 || c.v != 0 || c.w != 0;
    });
    const Vec n12 = cross(v1, v2);
    const auto [v3, l3] =
        search([&](Vec x) { return n12.u * x.u + n12.v * x.v + n12.w * x.w != 0; });
    // Each search accepts a subset of what the one before accepted, so L1 <= L2 <= L3 holds here.
    float L1 = l1, L2 = l2, L3 = l3;
    float al = acos_deg(dot(v2, v3) / (l2 * l3));
    float be = acos_deg(dot(v1, v3) / (l1 * l3));
    float ga = acos_deg(dot(v1, v2) / (l1 * l2));
    const bool all90 = right(al) && right(be) && right(ga);
    int rule = 0; // 0 result as it stands, 8 or 9 the rules below
    if (eq(L1, L2, tl) && all90) {
    } else if (eq(L2, L3, tl) && all90) {
        std::swap(L1, L3);
        rule = 8;
    } else if (eq(L1, L2, tl) && right(al) && right(be) && eq(ga, 120, ta)) {
    } else if (eq(L1, L3, tl) && right(al) && right(ga) && eq(be, 120, ta)) {
        std::swap(L2, L3);
        std::swap(be, ga);
        rule = 8;
    } else if (eq(L1, L3, tl) && all90) {
        std::swap(L2, L3);
        rule = 8;
    } else {
        if (eq(L2, L3, tl) && right(be) && right(ga) && eq(al, 120, ta)) {
            std::swap(L1, L3);
            std::swap(al, ga);
        } else {
            const bool a1 = al < 90, b1 = be < 90, g1 = ga < 90;
            const bool a2 = al > 90, b2 = be > 90, g2 = ga > 90;
            // Reversing one vector turns the two angles it takes part in into their supplements.
            // Mixed angles thus become all acute or all obtuse: 80, 85, 95 turns into 100, 95, 95
            // when the third vector is reversed.
            if ((a1 && b1 && g2) || (a2 && b2 && g1)) {
                al = 180 - al;
                be = 180 - be;
            } else if ((a1 && b2 && g1) || (a2 && b1 && g2)) {
                al = 180 - al;
                ga = 180 - ga;
            } else if ((a1 && b2 && g2) || (a2 && b1 && g1)) {
                be = 180 - be;
                ga = 180 - ga;
            }
        }
        rule = right(al) ? 8 : 9;
    }
    if (rule == 8) {
        // With beta as the one oblique angle the setting is already the usual monoclinic one, and
        // only an acute beta is changed, 80 becoming 100.
        if (right(ga) && !right(be)) {
            if (be < 90)
                be = 180 - be;
            rule = 0;
        } else {
            rule = 9;
        }
    }
    if (rule == 9) {
        // A single oblique alpha or gamma is moved to beta by exchanging two edges, and is made
        // obtuse on the way.
        if (right(be) && right(ga) && !right(al)) {
            const float a2 = al < 90 ? 180 - al : al;
            const float l1s = L1;
            L1 = L2;
            L2 = l1s;
            al = be;
            be = a2;
        } else if (right(al) && right(be) && !right(ga)) {
            const float g2 = ga < 90 ? 180 - ga : ga;
            std::swap(L2, L3);
            ga = be;
            be = g2;
        }
    }
    ar = L1;
    br = L2;
    cr = L3;
    alr = al;
    ber = be;
    gar = ga;
    const float c1 = std::cos(al * 0.017453292f), c2 = std::cos(be * 0.017453292f),
                c3 = std::cos(ga * 0.017453292f);
    vr = L1 * L2 * L3 * std::sqrt(1 - c1 * c1 - c2 * c2 - c3 * c3 + 2 * c1 * c2 * c3);
}

} // namespace lkrn_trinac
