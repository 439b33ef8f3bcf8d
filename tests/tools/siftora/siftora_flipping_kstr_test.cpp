// Measured flipping ratios merged by siftora (HKL_T 8) and refined by kstr, as a user runs the
// two: kstr takes q from the column where siftora writes it. The ratios are numpy's for the
// normal-beam q of every reflection (scripts/fixtures/flipping_ratio_cell_references.py).
#include <cmath>
#include <regex>
#include <sstream>

#include "tests/engine/driver/flipping_ratio_cell_references.h"
#include "tests/tools/siftora/siftora_test_util.h"

namespace {

using namespace siftora_test;
namespace fcr = flipping_ratio_cell_references;

#if defined(KSTR_PATH)

// Before, kstr read q from the column after it, which siftora leaves 0: every calculated
// ratio was 1 and c0 could not be refined.
TEST(SiftoraKstr, FlippingRatiosOfTheNormalBeamRefineTheFormFactor) {
    Run_Dir dir;
    dir.write("in.bpb", fcr::Reduced.int_file);
    const auto r = dir.red(red_head("in.bpb", "CELL 4 5 6 90 100 90\nWAVE 1\nSPGR P 1\nHKL_T 8\n"));
    ASSERT_EQ(r.status, 0) << r.out;
    dir.write("fr.pcr", fcr::Reduced.pcr);
    const auto k = lkrn_test::run_process(KSTR_PATH, {"fr"}, dir.path());
    ASSERT_EQ(k.status, 0) << k.out;
    const std::vector<std::string> out = dir.file("fr.out");
    double c0 = std::nan("");
    const std::regex c0_line(R"( : FF1_Fe3_ph1\s+(\S+)\()");
    std::size_t rows = 0;
    bool table = false;
    for (const std::string &l : out) {
        std::smatch m;
        if (std::regex_search(l, m, c0_line))
            c0 = std::stod(m[1].str());
        if (l.find(" => Flipping Ratios (I+/I-):") != std::string::npos) {
            table = true;
            rows = 0;
            continue;
        }
        std::istringstream in(l);
        std::vector<double> v;
        for (double x; in >> x;)
            v.push_back(x);
        if (!table || v.size() < 15)
            continue;
        // The last table, of the refined c0: R obs and cal, and q, against the references.
        for (const fcr::Row &e : fcr::Reduced.rows)
            if (e.h[0] == v[0] && e.h[1] == v[1] && e.h[2] == v[2]) {
                ++rows;
                EXPECT_NEAR(v[5], e.R, 1e-4) << l;
                EXPECT_NEAR(v[6], e.R, 2e-4 + 3e-4 * e.R) << l;
                EXPECT_NEAR(v[14], e.re, 1e-5) << l; // q
            }
    }
    EXPECT_EQ(rows, fcr::Reduced.rows.size());
    EXPECT_NEAR(c0, 2.0, 2e-3);
}

#endif

} // namespace
