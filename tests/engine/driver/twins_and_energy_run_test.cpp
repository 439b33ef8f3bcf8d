// kstr on two kinds of data that other runs leave aside: single-crystal F^2 of twinned crystals
// (the twin fractions refined beside the scale, the last fraction 1 minus the others) and an
// energy-dispersive powder pattern. The data were made with cctbx's structure factors
// (scripts/fixtures/make_twin_and_energy_fixtures.py) from known values, which the runs must
// give back from a start away from them; the positions and intensity factors of the
// energy-dispersive reflections are checked against E = hc / (2 d sin theta) and d^2 by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

// Every observation of the .int file (its closing row, F^2 >= 0) is one line of the last
// reflection list, "F2obs F2cal Dif/sig"; the data are exact sums over the domains, so F2cal
// gives F2obs back, and the listing's count, RF2 and Chi2 are those of all the observations the
// least squares fitted (n parameters).
void check_observations(const std::string &code, std::size_t n) {
    std::vector<double> sigma, obs;
    const auto data = lkrn_test::lines_of(lkrn_test::read_file(code + ".int"));
    for (std::size_t i = 3; i < data.size(); ++i) {
        std::istringstream in(data[i]);
        int h = 0, k = 0, l = 0;
        double f2 = 0, s = 0;
        if (in >> h >> k >> l >> f2 >> s && f2 >= 0) {
            obs.push_back(f2);
            sigma.push_back(s);
        }
    }
    const std::string listing = lkrn_test::read_file(code + ".out");
    const std::size_t from = listing.rfind("=> F2cal= scale*Corr*F2");
    const std::size_t to = listing.find("R-Factors and Chi2 for Integrated", from);
    ASSERT_NE(from, std::string::npos);
    std::vector<double> cal;
    for (const std::string &l : lkrn_test::lines_of(listing.substr(from, to - from))) {
        std::istringstream in(l);
        std::vector<std::string> w;
        for (std::string x; in >> x;)
            w.push_back(x);
        if (w.size() == 3 && w[0].find('.') != std::string::npos)
            cal.push_back(std::stod(w[1]));
    }
    ASSERT_EQ(cal.size(), obs.size());
    double sum_d = 0, sum_o = 0, chi = 0;
    for (std::size_t i = 0; i < obs.size(); ++i) {
        EXPECT_NEAR(cal[i], obs[i], 0.006 + 2e-5 * obs[i]) << i;
        sum_d += std::fabs(obs[i] - cal[i]);
        sum_o += obs[i];
        chi += std::pow((obs[i] - cal[i]) / sigma[i], 2);
    }
    chi /= static_cast<double>(obs.size() - n);
    auto listed = [&](const std::string &head) {
        const std::size_t at = listing.rfind(head);
        return at == std::string::npos ? -1.0 : std::stod(listing.substr(at + head.size()));
    };
    EXPECT_EQ(listed(" -> Nobserv (I>n*sigma): "), static_cast<double>(obs.size()));
    EXPECT_NEAR(listed(" =>    RF2 -factor : "), 100.0 * sum_d / sum_o,
                0.03 * 100.0 * sum_d / sum_o);
    EXPECT_NEAR(listed(" =>    Chi2(Intens): "), chi, 0.05 * chi);
}

} // namespace

TEST(Twins_Run, FractionsAndScaleComeBackWithTheirStandardDeviations) {
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "single_crystal";
    struct Case {
        std::string code;
        std::vector<double> fractions; // refined ones: all but the last
        // The fit's standard deviations (the script's least squares), scale first.
        std::vector<double> sigmas;
    };
    const std::vector<Case> cases{
        {"twin_p4", {0.7}, {0.43543146, 0.00152036}},
        {"twin_p1", {0.5, 0.3}, {0.34638907, 0.00157854, 0.00145812}},
        // scripts/fixtures/make_pseudo_twin_fixtures.py: a pseudo-merohedral twin and an
        // obverse/reverse twin, whose reverse-only observations have forbidden indices.
        {"twin_orth", {0.6}, {0.384541, 0.00130981}},
        {"twin_rev", {0.8}, {0.45927122, 0.00058051}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        lkrn_test::Scratch_Dir dir;
        for (const char *ext : {".pcr", ".int"})
            fs::copy_file(data / (c.code + ext), c.code + ext);
        const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const auto v = lkrn_test::final_values(lkrn_test::read_file(c.code + ".out"));
        ASSERT_EQ(v.size(), c.fractions.size() + 1);
        ASSERT_EQ(v.count("Scale_ph1_pat1"), 1u);
        EXPECT_NEAR(v.at("Scale_ph1_pat1").value, 250.0, 0.01);
        EXPECT_NEAR(v.at("Scale_ph1_pat1").sigma, c.sigmas[0], 1e-3 * c.sigmas[0]);
        for (std::size_t i = 0; i < c.fractions.size(); ++i) {
            const std::string name = "Dom_x" + std::to_string(i + 1) + "_ph1_pat1";
            ASSERT_EQ(v.count(name), 1u) << name;
            EXPECT_NEAR(v.at(name).value, c.fractions[i], 1e-5) << name;
            EXPECT_NEAR(v.at(name).sigma, c.sigmas[i + 1], 1e-3 * c.sigmas[i + 1]) << name;
        }
        check_observations(c.code, c.fractions.size() + 1);
    }
}

TEST(Energy_Dispersive_Run, PositionsIntensityFactorsAndRefinedValues) {
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "energy_dispersive";
    lkrn_test::Scratch_Dir dir;
    for (const char *f : {"nacl_eds.pcr", "nacl_eds.dat"})
        fs::copy_file(data / f, f);
    const auto r = lkrn_test::run_process(KSTR_PATH, {"nacl_eds"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string listing = lkrn_test::read_file("nacl_eds.out");
    const auto v = lkrn_test::final_values(listing);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v.at("Zero_pat1").value, 0.05, 1e-4);
    EXPECT_NEAR(v.at("Cell_A_ph1_pat1").value, 5.64, 1e-5);
    EXPECT_NEAR(v.at("Scale_ph1_pat1").value, 0.01, 1e-5);
    EXPECT_NEAR(v.at("Bck_0_pat1").value, 10.0, 1e-3);

    // The reflection table of the last cycle: the position column is hc/(2 d sin theta), the
    // energy before Zero and the StE2 term, and CORR the multiplicity times d^2.
    const double hc = 12.398419843, sin_theta = std::sin(5.0 * std::acos(-1.0) / 180.0);
    std::vector<std::string> rows;
    for (const std::string &l : lkrn_test::lines_of(listing)) {
        if (l.find("   No.  Code     H   K   L  Mult") == 0)
            rows.clear();
        else
            rows.push_back(l);
    }
    int checked = 0;
    for (const std::string &l : rows) {
        if (checked == 0 && l.find_first_not_of(' ') == std::string::npos)
            continue;
        std::istringstream in(l);
        int no = 0, code = 0, h = 0, k = 0, m = 0, mult = 0;
        double hw = 0, x = 0, icalc = 0, iobs = 0, sig = 0, hg = 0, hl = 0, eta = 0, d = 0,
               corr = 0;
        if (!(in >> no >> code >> h >> k >> m >> mult >> hw >> x >> icalc >> iobs >> sig >> hg >>
              hl >> eta >> d >> corr))
            break;
        SCOPED_TRACE(l);
        EXPECT_NEAR(d, 5.64 / std::sqrt(h * h + k * k + m * m), 2e-6);
        EXPECT_NEAR(x, hc / (2.0 * d * sin_theta), 1.5e-3);
        EXPECT_NEAR(corr, mult * d * d, 1e-5 * corr);
        ++checked;
    }
    EXPECT_EQ(checked, 8); // 111 to 420 between 10 and 60 keV
}
