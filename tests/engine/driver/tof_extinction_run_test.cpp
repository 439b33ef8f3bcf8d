// Sabine's extinction of time-of-flight powder patterns through kstr on the shipped LaB6
// POWGEN example: each reflection's Icalc with Extinc over its Icalc without is
// E = E_L cos^2 theta + E_B sin^2 theta of x = Extinc F^2 (lambda / V)^2 at the bank's 2theta,
// against the Laue function E_L = exp(-x) (I0(x) + I1(x)) of the standard library's Bessel
// functions and E_B = (1 + x)^(-1/2). The four-term series of E_L left out Sabine's 7 x^4 / 192
// and fell 1.1 % short of it near x = 1 in a 90-degree bank.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace tof_extinction {

const fs::path Example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "lab6tof";

using Hkl = std::tuple<int, int, int>;

// Icalc and d of each reflection of the listing's reflection list.
std::map<Hkl, std::pair<double, double>> reflections(const std::string &out) {
    std::map<Hkl, std::pair<double, double>> r;
    std::istringstream s(out);
    for (std::string line; std::getline(s, line);) {
        std::istringstream f(line);
        std::vector<std::string> t;
        for (std::string w; f >> w;)
            t.push_back(w);
        if (t.size() != 17 || t[0].find_first_not_of("0123456789") != std::string::npos)
            continue;
        r[{std::stoi(t[2]), std::stoi(t[3]), std::stoi(t[4])}] = {std::stod(t[8]),
                                                                  std::stod(t[14])};
    }
    return r;
}

// |F|^2 of LaB6 per cell: b of La 8.24 fm and of 11B 6.65 fm, B at x 0.1993, B 0.3 for both.
double lab6_f2(const Hkl &hkl, double d) {
    const auto [h, k, l] = hkl;
    const double x = 0.1993, s2 = 1.0 / (4 * d * d);
    const double p[6][3] = {{x, .5, .5},  {-x, .5, .5}, {.5, x, .5},
                            {.5, -x, .5}, {.5, .5, x},  {.5, .5, -x}};
    std::complex<double> F = 0.824 * 0.02083 * 48;
    for (const auto &q : p)
        F += 0.665 * std::polar(1.0, 2 * M_PI * (h * q[0] + k * q[1] + l * q[2]));
    return std::norm(F * std::exp(-0.3 * s2));
}

std::string without_refinement(std::string pcr) {
    const std::pair<const char *, const char *> edits[] = {
        {"       11.00       21.00       31.00       41.00       51.00       61.00",
         "        0.00        0.00        0.00        0.00        0.00        0.00"},
        {"    71.00000     0.00", "     0.00000     0.00"},
        {"      81.00       0.00", "       0.00       0.00"},
        {"      0.00     91.00", "      0.00      0.00"},
        {"  101.00000  101.00000  101.00000", "    0.00000    0.00000    0.00000"},
        {"      10    !Number of refined", "       0    !Number of refined"},
        {"\n   0   1   0   0   0   0\n!Ipr", "\n   0   0   0   0   0   0\n!Ipr"},
    };
    for (const auto &[from, to] : edits) {
        const auto at = pcr.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            pcr.replace(at, std::string(from).size(), to);
    }
    return pcr;
}

TEST(Tof_Extinction_Run, IntensitiesFollowSabinesLaueAndBraggFunctions) {
    lkrn_test::Scratch_Dir dir;
    const std::string base = without_refinement(lkrn_test::read_file(Example / "lab6tof.pcr"));
    const std::string scale_line = "   100.00000  0.0000   0.0000";
    ASSERT_NE(base.find(scale_line), std::string::npos);
    for (const char *f : {"PG3_17541.xye", "PGHR_60-2015A.prm"})
        fs::copy_file(Example / f, dir.path() / f);
    auto run = [&](const std::string &code, double extinc) {
        std::string pcr = base;
        char v[16];
        std::snprintf(v, sizeof v, "%8.3f", extinc);
        pcr.replace(pcr.find(scale_line) + 12, 8, v);
        lkrn_test::write_file(dir.path() / (code + ".pcr"), pcr);
        const auto r = lkrn_test::run_process(KSTR_PATH, {code}, dir.path());
        EXPECT_EQ(r.status, 0) << r.out;
        return reflections(lkrn_test::read_file(dir.path() / (code + ".out")));
    };
    const auto none = run("e0", 0.0);
    ASSERT_GT(none.size(), 50u);
    const double V = 4.15 * 4.15 * 4.15, S = 0.5; // sin^2 of the 90-degree bank's theta
    // Extinc 100 puts (1 1 1) and (2 0 0) at x 0.94, 400 puts (1 0 0) beyond 1.
    for (const double extinc : {40.0, 100.0, 400.0}) {
        SCOPED_TRACE(extinc);
        const auto with = run("e" + std::to_string(static_cast<int>(extinc)), extinc);
        ASSERT_EQ(with.size(), none.size());
        double x_max = 0;
        for (const auto &[hkl, v] : none) {
            const auto [i0, d] = v;
            if (i0 < 1000.0) // the printed Icalc of weak reflections has too few digits
                continue;
            const double lambda = 2 * d * std::sqrt(S);
            const double x = extinc * lab6_f2(hkl, d) * (lambda / V) * (lambda / V);
            const double EL =
                std::exp(-x) * (std::cyl_bessel_i(0.0, x) + std::cyl_bessel_i(1.0, x));
            const double E = EL * (1 - S) + S / std::sqrt(1 + x);
            x_max = std::max(x_max, x);
            // Sabine's series and its asymptotic form hold E_L within 0.7 % of the function.
            EXPECT_NEAR(with.at(hkl).first / i0, E, 0.004)
                << std::get<0>(hkl) << " " << std::get<1>(hkl) << " " << std::get<2>(hkl)
                << ", x = " << x;
        }
        EXPECT_GT(x_max, 0.5);
    }
}

} // namespace tof_extinction
