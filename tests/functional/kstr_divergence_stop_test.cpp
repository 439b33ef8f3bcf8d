// kstr as a process on starts whose Chi2 rises during the cycles, with Dum 2: the run asked
// to stop at the first Chi2 that does not fall.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::lines_of;
using lkrn_test::read_file;

namespace {

const fs::path Stop_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

// The Chi2 of pattern 1 in each cycle, from the console's R-factor lines.
std::vector<double> cycle_chi2(const std::string &out) {
    std::vector<double> v;
    for (const std::string &l : lines_of(out))
        if (l.rfind(" => R-Factors:", 0) == 0 && l.find("Patt#:  1") != std::string::npos)
            v.push_back(std::stod(l.substr(l.find("Chi2:") + 5)));
    return v;
}

// The cycle of the first " => Chi2 rose at cycle" line, or 0.
int first_rise(const std::string &out) {
    const std::string key = " => Chi2 rose at cycle";
    const std::size_t at = out.find(key);
    return at == std::string::npos ? 0 : std::stoi(out.substr(at + key.size()));
}

} // namespace

// With Dum 2 the run stops, with status 1 and the control file as it was, at the first cycle
// whose Chi2 is not below the cycle's before: the rise that the cycles would otherwise halve
// back (Dum 0 goes on past it) is not taken back first.
TEST(Kstr_Divergence_Stop, DumTwoStopsAtTheFirstRiseOfChi2) {
    struct Case {
        const char *example, *code;
        std::vector<std::pair<std::string, std::string>> edits;
        std::string shipped, header; // the line after "!Nph Dum Ias Nre Cry Opt Aut": as
                                     // shipped, and as run with Dum in it as %d
        bool one_pattern;
    };
    const std::vector<Case> cases = {
        // Time of flight from a negative Lorentzian gamma-1.
        {"lab6tof",
         "lab6tof",
         {{"    0.0000   10.7486    0.0000", "    0.0000  -10.7486    0.0000"}},
         "   1   0   0   0   0   0   0",
         "   1   %d   0   0   0   0   0",
         true},
        // Cu K-alpha X-ray with a box that holds a and b away from their values.
        {"pbso4x",
         "pbso4x",
         {{"!  2Th1/TOF1", "! Limits for selected parameters :\n"
                           "  28      8.4000      8.4500      0.0000   0  a\n"
                           "  29      5.3000      5.4100      0.0000   0  b\n"
                           "!  2Th1/TOF1"}},
         "   1   0   1   0   0   0   0",
         "   1   %d   1   2   0   0   0",
         true},
        // Neutron and X-ray patterns of one phase, from a wavelength 2.6 % long.
        {"pbso4nx",
         "pbso4nx",
         {{" -0.00100   11.0  0.00000    0.0  0.00000    0.0 1.909000",
           " -0.00100   11.0  0.00000    0.0  0.00000    0.0 1.959000"}},
         "   1   0   1   0   0   0   0",
         "   1   %d   1   0   0   0   0",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        int rise = 0;
        for (const int dum : {0, 2}) {
            SCOPED_TRACE(dum);
            lkrn_test::Scratch_Dir dir;
            const fs::path d = dir.path();
            lkrn_kstr_run_files::copy_into(d, {Stop_Examples / c.example});
            const fs::path pcr = d / (std::string(c.code) + ".pcr");
            char header[64];
            std::snprintf(header, sizeof header, c.header.c_str(), dum);
            auto edits = c.edits;
            edits.emplace_back("Opt Aut\n" + c.shipped, "Opt Aut\n" + std::string(header));
            std::string lacking;
            ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(pcr, edits, lacking)) << lacking;
            const std::string start = read_file(pcr);
            const auto r = lkrn_kstr_run_files::kstr(d, c.code);
            const std::string stop = " => STOP at cycle";
            if (dum == 0) {
                rise = first_rise(r.out);
                ASSERT_GT(rise, 1) << r.out;
                EXPECT_EQ(r.out.find(stop), std::string::npos) << r.out;
                continue;
            }
            EXPECT_NE(r.status, 0);
            EXPECT_EQ(read_file(pcr), start);
            const std::size_t at = r.out.find(stop);
            ASSERT_NE(at, std::string::npos) << r.out;
            EXPECT_EQ(std::stoi(r.out.substr(at + stop.size())), rise);
            EXPECT_NE(r.out.find(" STOP because of divergence"), std::string::npos);
            if (!c.one_pattern)
                continue;
            // Read from the Chi2 each cycle printed: every cycle before fell, the last did not.
            const auto chi2 = cycle_chi2(r.out);
            ASSERT_EQ(chi2.size(), static_cast<std::size_t>(rise)) << r.out;
            for (int k = 1; k + 1 < rise; ++k)
                EXPECT_LT(chi2[k], chi2[k - 1]) << k + 1;
            EXPECT_GE(chi2[rise - 1], chi2[rise - 2]);
        }
    }
}
