// kstr as a process on time-of-flight starts whose Gaussian variance comes out below zero:
// the listing tells each held reflection with the variance it had.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::lines_of;
using lkrn_test::read_file;

namespace {

const fs::path Widths_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

} // namespace

// sigma^2 = Sig-2 d^4 + Sig-1 d^2 + Sig-0 by hand, with d = a / sqrt(h^2 + k^2 + l^2) of the
// cubic LaB6 cell (a = 4.15 A) for the reflection at the listed time of flight. A variance
// past the eight columns of F8.3 (-152193 at d = 4.15 A) printed as asterisks.
TEST(Kstr_Negative_Widths, HeldTofVariancesAreListedWithTheirValue) {
    struct Case {
        const char *name, *sig_line;
        double sig2, sig1;
        bool past_columns; // some variance is beyond -999.999
    };
    const Case cases[] = {
        {"large", "   -513.682     10.000      0.000", -513.682, 10.0, true},
        {"small", "     -0.500      0.000      0.000", -0.5, 0.0, false},
    };
    const double a = 4.15, zero = 1.2, difc = 22591.86;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const fs::path d = dir.path();
        lkrn_kstr_run_files::copy_into(d, {Widths_Examples / "lab6tof"});
        std::string lacking;
        ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(
            d / "lab6tof.pcr", {{"    513.682     10.000      0.000", c.sig_line}}, lacking))
            << lacking;
        const auto r = lkrn_kstr_run_files::kstr(d, "lab6tof");
        int listed = 0;
        bool past = false;
        const std::string head = " => Square of Gaussian-FWHM <0 :";
        for (const std::string &l : lines_of(r.listing)) {
            if (l.rfind(head, 0) != 0)
                continue;
            ++listed;
            EXPECT_EQ(l.find('*'), std::string::npos) << l;
            std::istringstream s(l.substr(head.size()));
            double var = 0;
            s >> var;
            ASSERT_FALSE(s.fail()) << l;
            const std::size_t at = l.find(" at TOF:");
            ASSERT_NE(at, std::string::npos) << l;
            const double tof = std::stod(l.substr(at + 8));
            const double n = std::round(std::pow(a * difc / (tof - zero), 2));
            const double dd = a / std::sqrt(n);
            const double hand = c.sig2 * std::pow(dd, 4) + c.sig1 * dd * dd;
            EXPECT_NEAR(var, hand, std::max(0.0015, 2e-5 * std::fabs(hand))) << l;
            past = past || var < -999.999;
        }
        EXPECT_GT(listed, 0) << r.out;
        EXPECT_EQ(past, c.past_columns);
    }
}
