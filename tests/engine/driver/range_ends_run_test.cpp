// kstr on the shipped LaB6 time-of-flight example over the whole range of its data file: the
// reflections generated below the first point (the margin down to Dtt1 times the lowest d)
// and those of a larger cell reach the points their peak ranges cover, and no other.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/data_files/powder_test_support.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Tof_Example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "lab6tof";

void replace_once(std::string &text, const std::string &from, const std::string &to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

struct Listed_Reflection {
    float hw = 0, tof = 0, alpha = 0, beta = 0;
};

// The final reflection list of the listing, by reflection number.
std::vector<Listed_Reflection> listed_reflections(const fs::path &out) {
    std::vector<Listed_Reflection> v;
    bool body = false;
    for (const std::string &line : lkrn_test::lines_of(out)) {
        if (line.find("No.  Code     H   K   L  Mult     Hw     2theta/TOF") != std::string::npos) {
            body = true;
            continue;
        }
        if (!body || line.empty())
            continue;
        std::istringstream s(line);
        int no = 0, code = 0, h = 0, k = 0, l = 0, mult = 0;
        float icalc, iobs, sigma, hwg, hwl, eta, d;
        Listed_Reflection r;
        if (!(s >> no >> code >> h >> k >> l >> mult >> r.hw >> r.tof >> icalc >> iobs >> sigma >>
              hwg >> hwl >> eta >> d >> r.alpha >> r.beta)) {
            body = false;
            continue;
        }
        if (no == static_cast<int>(v.size()) + 1)
            v.push_back(r);
    }
    return v;
}

} // namespace

// A peak range wholly below the first point reaches no point. The points read one by one
// located such a range at the first point, so the first point took every reflection of the
// margin below the data: with the LaB6 cell 189 reflections whose ranges end 1000
// microseconds short of it, and with a cell of 10.25 A (NAC's) 3088, which stopped the run as
// an excessive peak overlap. Each reflection that the point listing gives the first point
// must reach it: its position, plus the zero of 1.2, within Wdt times its width and tail
// (the list of the larger cell is not written: its one cycle ends on the scale's guard).
TEST(Range_Ends_Run, ReflectionsBelowTheFirstPointReachNoPoint) {
    const std::string pcr0 = lkrn_test::read_file(Tof_Example / "lab6tof.pcr");
    const char *const cells[] = {"   4.150000   4.150000   4.150000",
                                 "  10.250000  10.250000  10.250000"};
    for (const char *cell : cells) {
        SCOPED_TRACE(cell);
        lkrn_test::Scratch_Dir dir;
        for (const char *f : {"PG3_17541.xye", "PGHR_60-2015A.prm"})
            fs::copy_file(Tof_Example / f, dir.path() / f);
        std::string pcr = pcr0;
        // The whole range of the file, one cycle, the point listing.
        replace_once(pcr, "  -1   9  -5   2   0", "  -1   9  -5   1   0");
        replace_once(pcr, "        0.00    12000.00\n", "");
        replace_once(pcr, "\n 20  0.10", "\n  1  0.10");
        replace_once(pcr, "   0   0   1   0   0   0   1  10", "   0   0   1   0   1   0   1  10");
        replace_once(pcr, "   4.150000   4.150000   4.150000", cell);
        lkrn_test::write_file(dir.path() / "r.pcr", pcr);
        const auto r = lkrn_test::run_process(KSTR_PATH, {"r"}, dir.path());
        ASSERT_EQ(r.out.find("Excessive peak overlap"), std::string::npos) << r.out;
        // One cycle of the larger cell ends on the scale's guard (the LaB6 atoms do not fit
        // it): the run need only reach its agreement factors.
        ASSERT_NE(lkrn_test::read_file(dir.path() / "r.sum").find(" => N-P+C:"), std::string::npos)
            << r.out;

        // The first point of the point listing: its x and its first and last reflection.
        const auto lines = lkrn_test::lines_of(dir.path() / "r.out");
        float x1 = 0;
        int first = 0, last = 0;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].find("T.O.F. us       Ytotal") != std::string::npos) {
                std::istringstream s(lines[i + 1]);
                float y, b, net, var;
                ASSERT_TRUE(s >> x1 >> y >> b >> net >> var >> first >> last) << lines[i + 1];
                break;
            }
        ASSERT_GT(x1, 6700.0f);
        ASSERT_GE(first, 1);
        if (cell != cells[0])
            continue;
        const auto refl = listed_reflections(dir.path() / "r.out");
        ASSERT_GE(static_cast<int>(refl.size()), last);
        // The widths of the list are those after the cycle: a margin of a few steps.
        const float wdt = 8.0f, zero = 1.2f, margin = 20.0f;
        for (int k = first; k <= last; ++k) {
            const Listed_Reflection &f = refl[static_cast<std::size_t>(k - 1)];
            const float lo = f.tof + zero - wdt * (f.hw + 1.3862944f / f.alpha);
            const float hi = f.tof + zero + wdt * (f.hw + 1.3862944f / f.beta);
            EXPECT_TRUE(lo <= x1 + margin && hi >= x1 - margin)
                << "reflection " << k << " at " << f.tof << " reaches " << lo << " to " << hi;
        }
    }
}
