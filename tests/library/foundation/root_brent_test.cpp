// Brent's root finder on functions whose roots are known by hand, at the ends of the bracket
// and without a sign change.
#include "library/foundation/root_brent.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <string>

namespace brent = lkrn_root_brent;

namespace {

struct Root_Case {
    std::string name;
    std::function<float(float)> f;
    float a, b, tol;
    float root;
};

} // namespace

TEST(RootBrent, HandKnownRootsInsideAndAtTheEnds) {
    const float pi = std::numbers::pi_v<float>;
    const Root_Case cases[] = {
        {"x^2 - 2", [](float x) { return x * x - 2; }, 0, 2, 1e-6f, std::sqrt(2.0f)},
        {"the same, bracket turned round", [](float x) { return x * x - 2; }, 2, 0, 1e-6f,
         std::sqrt(2.0f)},
        {"(x - 1)(x - 2)(x - 3) about 2", [](float x) { return (x - 1) * (x - 2) * (x - 3); }, 1.5f,
         2.6f, 1e-6f, 2},
        {"x^3 - 2x - 5 (Wallis)", [](float x) { return x * x * x - 2 * x - 5; }, 2, 3, 1e-6f,
         2.0945515f},
        {"cos x", [](float x) { return std::cos(x); }, 0, 3, 1e-6f, pi / 2},
        {"a line", [](float x) { return 4 * x - 1; }, 0, 1, 1e-6f, 0.25f},
        {"a line in a small unit", [](float x) { return 1.0e8f * x - 0.3f; }, 0, 1.0e-8f, 1.0e-14f,
         3.0e-9f},
        {"root at the low end", [](float x) { return x * (x - 1); }, 0, 0.5f, 1e-6f, 0},
        {"root at the high end", [](float x) { return x - 1; }, 0, 1, 1e-6f, 1},
        // The two equations of a pseudo-Voigt's widths: eta 1 is all Lorentzian (q = 1),
        // eta 0 none (q = 0), in the double form of the constants.
        {"Lorentzian fraction of eta 1",
         [](float q) {
             const double d = q;
             return float(1.0 - (1.36603 * d - 0.47719 * d * d + 0.11116 * d * d * d));
         },
         0, 1, 1e-6f, 1},
        {"Lorentzian fraction of eta 0",
         [](float q) {
             const double d = q;
             return float(0.0 - (1.36603 * d - 0.47719 * d * d + 0.11116 * d * d * d));
         },
         0, 1, 1e-6f, 0},
        {"Gaussian width of a Lorentzian line",
         [](float g) {
             const float h = 0.2f, l = 0.2f;
             const float s = std::pow(g, 5.0f) + 2.69269f * std::pow(g, 4.0f) * l +
                             2.42843f * std::pow(g, 3.0f) * l * l + 4.47163f * g * g * l * l * l +
                             0.07842f * g * std::pow(l, 4.0f) + std::pow(l, 5.0f);
             return h - std::pow(s, 0.2f);
         },
         0, 0.2f, 1e-6f, 0},
    };
    for (const auto &c : cases) {
        bool bracketed = false;
        const float x = brent::Find_Root_Brent(c.f, c.a, c.b, c.tol, bracketed);
        EXPECT_TRUE(bracketed) << c.name;
        // Converged: the bracket's half within 2 eps |x| + tol / 2 of x.
        EXPECT_NEAR(x, c.root, c.tol + 4 * brent::Root_Brent_Eps * std::fabs(c.root)) << c.name;
    }
}

TEST(RootBrent, NoSignChangeIsRefusedUnlessAnEndIsARoot) {
    struct Refusal {
        std::string name;
        std::function<float(float)> f;
        float a, b;
        bool bracketed;
    };
    const Refusal cases[] = {
        {"x^2 + 1", [](float x) { return x * x + 1; }, -1, 1, false},
        {"both ends negative", [](float x) { return -1 - x; }, 0, 1, false},
        {"two roots inside, none seen", [](float x) { return x * x - 0.25f; }, -1, 1, false},
        // An end below the threshold is returned as the root, so it is no refusal.
        {"an end just above zero", [](float x) { return x + 1.0e-9f; }, 0, 1, true},
        {"an end exactly zero", [](float x) { return x * x; }, 0, 1, true},
    };
    for (const auto &c : cases) {
        bool bracketed = !c.bracketed;
        const float x = brent::Find_Root_Brent(c.f, c.a, c.b, 1e-6f, bracketed);
        EXPECT_EQ(bracketed, c.bracketed) << c.name;
        EXPECT_TRUE(std::isfinite(x)) << c.name;
        if (c.bracketed) {
            EXPECT_EQ(x, 0.0f) << c.name;
        }
    }
}
