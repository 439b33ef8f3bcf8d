// The end of a whole run of the PbSO4 neutron round-robin pattern (1.909 A,
// the set-up fixture's control file), on a copy in a scratch folder: every
// end-of-run block of the listing and the summary is there, and the phase's
// final Bragg R-factor agrees with one recomputed here from the run's own
// profile file, the reflection table of the listing and the refined
// background of the rewritten control file. Only presence and agreement are
// checked, not numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/driver/run_driver.h"
#include "engine/driver/run_files.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

namespace g = lkrn_run_globals;
namespace fs = std::filesystem;

// The set-up fixture's copy of the neutron run: polynomial background and a
// symmetric shape, which the recomputation below assumes.
const fs::path Example = fs::path(LATKERN_TEST_DATA) / "setup";

std::vector<std::string> output_file_lines(const fs::path &file) {
    std::ifstream in(file);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}
bool has_start(const std::vector<std::string> &lines, const std::string &head) {
    for (const auto &l : lines)
        if (l.compare(0, head.size(), head) == 0)
            return true;
    return false;
}
std::vector<double> numbers(const std::string &text) {
    std::istringstream s(text);
    std::vector<double> v;
    for (double x; s >> x;)
        v.push_back(x);
    return v;
}

struct Listed_Reflection {
    double tt, H, eta, Icalc, Iobs;
};

// The rows of the last reflection table of phase 1 (pseudo-Voigt layout:
// No, code, h, k, l, Mult, Hw, 2theta, Icalc, Iobs, sigma, HwG, HwL, ETA, d, CORR).
std::vector<Listed_Reflection> reflection_table(const std::vector<std::string> &out) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i].compare(0, 39, " Pattern#  1 Phase No:   1 Phase name: ") == 0)
            from = i;
    std::vector<Listed_Reflection> r;
    for (std::size_t i = from; i < out.size(); ++i) {
        if (out[i].compare(0, 4, " => ") == 0 && !r.empty())
            break;
        const auto v = numbers(out[i]);
        if (v.size() == 16 && out[i].compare(0, 1, " ") == 0)
            r.push_back({v[7], v[6], v[13], v[8], v[9]});
    }
    return r;
}

} // namespace

TEST(Pbso4n_Final_Output, BlocksArePresentAndTheBraggRFactorIsSelfConsistent) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(Example / "neutron.pcr", dir.path() / "pbso4n.pcr");
    fs::copy_file(Example / "PBSO4.CWN", dir.path() / "PBSO4.CWN");
    auto roles = lkrn_test::capture_roles();
    roles.Open_Run_Files = lkrn_run_files::Open_Run_Files;
    lkrn_test::Captured_Messages.clear();
    lkrn_front_end::install_roles(roles);
    g::Run_File_Names = {};
    g::Run_File_Names[0] = "pbso4n";
    g::Run_File_Names[1] = "pbso4n";
    int status = 0;
    try {
        lkrn_run_driver::Run_Refinement(0);
    } catch (const lkrn_runtime::Program_Stop &s) {
        status = s.status;
    }
    for (int u : {1, 7, 8})
        lkrn_runtime::close_unit(u);
    lkrn_work_arrays::Deallocate_Work_Arrays();
    ASSERT_EQ(status, 0);

    const auto out = output_file_lines("pbso4n.out");
    const auto sum = output_file_lines("pbso4n.sum");
    // The blocks of the cycle listings and of the end of the run.
    for (const char *head :
         {" ==> PROFILE PARAMETERS FOR PATTERN#  1", " => Overall scale factor: ",
          " => Cell parameters: ", " => Further shape parameters (S_L and D_L): ",
          " Pattern#  1 Phase No:   1 Phase name: PbSO4",
          "   No.  Code     H   K   L  Mult     Hw         2theta      Icalc       Iobs",
          "     BRAGG R-Factors and weight fractions for Pattern #  1",
          " => Bragg R-factor: ", " => Rf-factor=",
          "      SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:",
          "      ->  Parameter number    1 : "})
        EXPECT_TRUE(has_start(out, head)) << head;
    for (const char *head :
         {" ==> PROFILE PARAMETERS FOR PATTERN#  1",
          " => Cell parameters      :", " => overall scale factor : ",
          "     BRAGG R-Factors and weight fractions for Pattern #  1", " => Bragg R-factor: "})
        EXPECT_TRUE(has_start(sum, head)) << head;

    // The final table: one phase makes up the whole pattern.
    std::string bragg;
    for (const auto &l : out)
        if (l.compare(0, 20, " => Bragg R-factor: ") == 0)
            bragg = l;
    ASSERT_FALSE(bragg.empty());
    EXPECT_NE(bragg.find("Fract(%):  100.00( 0.00)"), std::string::npos) << bragg;
    const double rb_listed = std::stod(bragg.substr(20, 10));

    // The profile file: zero, range, points, then Yobs and Ycal (8 a line).
    const auto prf = output_file_lines("pbso4n.prf");
    ASSERT_GT(prf.size(), 6u);
    const double zero = numbers(prf[1].substr(13))[0];
    const auto range = numbers(prf[2]);
    const int npts = static_cast<int>(numbers(prf[3])[1]);
    std::vector<double> y, yc;
    std::size_t line = 5;
    while (static_cast<int>(y.size()) < npts && line < prf.size())
        for (double v : numbers(prf[line++]))
            y.push_back(v);
    while (static_cast<int>(yc.size()) < npts && line < prf.size())
        for (double v : numbers(prf[line++]))
            yc.push_back(v);
    ASSERT_EQ(static_cast<int>(yc.size()), npts);
    const double thmin = range[1], step = range[2];

    // The refined background polynomial of the rewritten control file.
    const auto pcr = output_file_lines("pbso4n.pcr");
    std::vector<double> bc;
    double bkpos = 0.0;
    for (std::size_t i = 0; i + 1 < pcr.size(); ++i) {
        if (pcr[i].compare(0, 36, "!   Background coefficients/codes  f") == 0)
            bc = numbers(pcr[i + 1]);
        if (pcr[i].compare(0, 9, "! Lambda1") == 0)
            bkpos = numbers(pcr[i + 1])[3];
    }
    // The profile file holds no background: this recomputation reads the
    // polynomial background (Nba 0) and Bkpos of the rewritten control file.
    ASSERT_FALSE(bc.empty()) << "no polynomial background line in the rewritten pbso4n.pcr";
    ASSERT_GT(bkpos, 0.0);
    auto background = [&](double x) {
        const double u = x / bkpos - 1.0;
        double s = 0.0;
        for (std::size_t n = bc.size(); n-- > 0;)
            s = s * u + bc[n];
        return s;
    };

    // The observed intensity of each listed reflection shared out from the
    // points in proportion to its pseudo-Voigt share of the calculated profile.
    const auto refl = reflection_table(out);
    ASSERT_GT(refl.size(), 100u);
    double sum_obs = 0.0, sum_diff = 0.0, listed_obs = 0.0;
    for (const auto &r : refl) {
        const double xk = r.tt + zero;
        double iobs = 0.0, sp = 0.0;
        for (int i = 0; i < npts; ++i) {
            const double x = thmin + step * i, d = x - xk;
            const double X = d * d / (r.H * r.H);
            if (X > 100.0)
                continue;
            const double omega = r.eta * 0.63661977 / (r.H * (1.0 + 4.0 * X)) +
                                 (1.0 - r.eta) * 0.93943727 * std::exp(-2.7725887 * X) / r.H;
            const double b = background(x), calc = yc[static_cast<std::size_t>(i)] - b;
            sp += omega * step;
            iobs += omega * step *
                    (std::fabs(calc) < 1.0e-6 ? 1.0 : (y[static_cast<std::size_t>(i)] - b) / calc);
        }
        // Icalc is K times the profile integral over the points; no observed
        // intensity (a share below 1.0E-8) counts as none.
        iobs = std::max(iobs, 1.0e-8) * r.Icalc / sp;
        sum_obs += iobs;
        sum_diff += std::fabs(iobs - r.Icalc);
        listed_obs += r.Iobs;
    }
    const double rb = 100.0 * sum_diff / sum_obs;
    EXPECT_NEAR(rb, rb_listed, 0.1) << "recomputed " << rb << ", listed " << rb_listed;
    EXPECT_NEAR(sum_obs, listed_obs, 1.0e-3 * listed_obs);
}
