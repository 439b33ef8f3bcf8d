// kstr on the shipped constant-wavelength examples from a start whose Gaussian FWHM^2 comes out
// below 0 at the end of the range (V too negative for U and W, or U below 0): the reflections
// are generated as far beyond the last point as the magnitude of that FWHM^2 reaches, so the
// peaks whose tails the refined widths bring into the data take part in the fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace generation_margin {

namespace {

const fs::path Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

void replace_once(std::string &text, const std::string &from, const std::string &to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// The dmin of the listing's line " =>    dmax: ... A   and      dmin: ... A".
double listed_dmin(const fs::path &out) {
    for (const std::string &line : lkrn_test::lines_of(out)) {
        const std::size_t at = line.find("dmin:");
        if (line.find("dmax:") == std::string::npos || at == std::string::npos)
            continue;
        std::istringstream s(line.substr(at + 5));
        double d = 0;
        if (s >> d)
            return d;
    }
    return 0;
}

} // namespace

// The margin is 2 Wdt times the FWHM at Thmax; a FWHM^2 below 0 there gave the FWHM 1E-10,
// so no reflection beyond the last point was generated: the neutron PbSO4 start below lost
// 13 of its 217 reflections and converged at Rwp 4.39 (Chi2 5.06) where the shipped start
// reaches 4.36 (5.03). The expected dmin is that rule by hand: lambda1 / (2 sin(theta_max +
// M/2)), theta capped at 89.5 degrees, M = 2 Wdt sqrt|U t^2 + V t + W + GauSiz/c^2| with
// t = tan(theta_max), c = cos(theta_max) (X and Y are 0: the pseudo-Voigt width is the
// Gaussian one).
TEST(Generation_Margin_Run, AFwhmSquaredBelowZeroAtTheEndGivesTheMarginByItsMagnitude) {
    struct Case {
        const char *job, *data, *uvw_from, *uvw_to;
        double u, v, w, gsize, lambda1, thmax, wdt;
        bool reaches_the_shipped_fit;
    };
    const Case cases[] = {
        // CW neutron: V far below U and W
        {"pbso4n", "PBSO4.CWN", "   0.196316  -0.421658   0.361319",
         "   0.036568  -0.674891   0.581566", 0.036568, -0.674891, 0.581566, 0.0, 1.909, 155.9,
         12.0, true},
        // X-ray doublet: U below 0, the size term kept
        {"pbso4x", "PBSO4.XRA", "   0.001109  -0.001109   0.002773",
         "  -0.000300   0.000500   0.003000", -0.0003, 0.0005, 0.003, 0.000055, 1.5405, 160.0, 12.0,
         false},
        // magnetic (Pn'ma'): the widths below 0 from 163.7 degrees on
        {"lamno3n", "LaMnO3_50k.gsas", "   0.132912  -0.165348   0.100253",
         "   0.010000  -0.200000   0.900000", 0.01, -0.2, 0.9, 0.0, 1.5403, 167.75, 12.0, false},
    };
    constexpr double deg = 3.14159265358979 / 180.0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.job);
        const double th = c.thmax / 2.0 * deg, t = std::tan(th), cc = std::cos(th);
        const double h2 = (c.u * t + c.v) * t + c.w + c.gsize / (cc * cc);
        ASSERT_LT(h2, 0.0);
        const double margin = 2.0 * c.wdt * std::sqrt(-h2);
        const double dmin =
            c.lambda1 / (2.0 * std::sin(std::min(th + margin / 2.0 * deg, 89.5 * deg)));

        lkrn_test::Scratch_Dir dir;
        const fs::path from = Examples / c.job;
        fs::copy_file(from / c.data, dir.path() / c.data);
        std::string pcr = lkrn_test::read_file(from / (std::string(c.job) + ".pcr"));
        replace_once(pcr, c.uvw_from, c.uvw_to);
        lkrn_test::write_file(dir.path() / (std::string(c.job) + ".pcr"), pcr);
        const auto r = lkrn_test::run_process(KSTR_PATH, {c.job}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const fs::path out = dir.path() / (std::string(c.job) + ".out");
        EXPECT_NEAR(listed_dmin(out), dmin, 2e-5);
        if (c.reaches_the_shipped_fit) {
            EXPECT_NE(r.out.find("Convergence reached at this CYCLE"), std::string::npos);
            EXPECT_NEAR(lkrn_test::final_rwp(out), 4.36f, 0.005f);
        }
    }
}

} // namespace generation_margin
