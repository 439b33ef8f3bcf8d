// kstr at the low end of a constant-wavelength pattern: a peak whose centre lies just below the
// first point reaches the data with its upper side, and the calculated pattern there is the one
// of the same job over the whole range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::lines_of;
using lkrn_test::read_file;
using lkrn_test::run_process;
using lkrn_test::write_file;

namespace {

const fs::path Data = fs::path(LATKERN_TEST_DATA);
const fs::path Examples = Data / ".." / ".." / "examples";

struct Point {
    double x, yobs, ycal;
};

// The points of a tabbed profile file: x, Yobs, Ycal, ... per line. Its background column is
// offset for the plot, so the jobs keep a constant background and Ycal is compared whole.
std::vector<Point> profile_points(const fs::path &prf) {
    std::vector<Point> pts;
    const auto lines = lines_of(read_file(prf));
    std::size_t i = 0;
    while (i < lines.size() && lines[i].rfind(" 2Theta", 0) != 0)
        ++i;
    for (++i; i < lines.size(); ++i) {
        std::istringstream s(lines[i]);
        double x, yo, yc, d, bk;
        if (!(s >> x >> yo >> yc >> d >> bk))
            break;
        pts.push_back({x, yo, yc});
    }
    return pts;
}

// The job's control file with each line that begins with a `from` replaced by its `to`.
void edit_lines(const fs::path &file, const std::vector<std::pair<std::string, std::string>> &e) {
    std::string out;
    for (const std::string &l : lines_of(read_file(file))) {
        std::string line = l;
        for (const auto &[from, to] : e)
            if (line.rfind(from, 0) == 0)
                line = to;
        out += line + "\n";
    }
    write_file(file, out);
}

struct Job {
    const char *name;
    fs::path pcr, data;
    std::string data_name, ins_line, cycles; // the lines of file and format, of cycles
    double past_peak;                        // where the cut begins past the peak top
};

} // namespace

// The cut run gets the points of the whole run from the first one past the top of its first
// strong peak: its calculated intensity there must be the whole run's, for two wavelengths
// (the lower one's peak below the first point too) and for neutrons.
TEST(KstrPatternEnds, APeakJustBelowTheFirstPointIsCalculated) {
    const std::vector<Job> jobs{
        {"LaB6, Cu K-alpha 1 and 2", Data / "kstr_edges" / "lab6_lab.pcr",
         Data / "diffraction_patterns" / "NIST660CBI.gsas", "NIST660CBI.gsas",
         "   0   0   1   0   0   0   1  12   0   0   0  !-> Patt#: 1", " 40  0.10", 0.04},
        {"PbSO4, neutrons at 1.909 A", Examples / "pbso4n" / "pbso4n.pcr",
         Examples / "pbso4n" / "PBSO4.CWN", "PBSO4.CWN",
         "   0   0   1   0   0   0   1  12   0   0   0  !-> Patt#: 1", " 30  0.10", 0.1},
    };
    for (const Job &j : jobs) {
        SCOPED_TRACE(j.name);
        lkrn_test::Scratch_Dir dir;
        const fs::path whole = dir.path() / "whole", cut = dir.path() / "cut";
        fs::create_directories(whole);
        fs::create_directories(cut);
        fs::copy_file(j.pcr, whole / "job.pcr");
        fs::copy_file(j.data, whole / j.data_name);
        edit_lines(whole / "job.pcr",
                   {{j.cycles, "  0  0.10  1.00  1.00  1.00  1.00"},
                    {j.ins_line, "   0   0   1   0   0   0   3  12   0   0   0  !-> Patt#: 1"}});
        fs::copy_file(whole / "job.pcr", cut / "job.pcr");
        const auto first = run_process(KSTR_PATH, {"job"}, whole);
        ASSERT_EQ(first.status, 0) << first.out;
        const auto all = profile_points(whole / "job.prf");
        ASSERT_GT(all.size(), 100u);

        // The first peak whose top is above a fifth of the strongest.
        double top = 0.0, bottom = all[0].ycal;
        for (const Point &p : all) {
            top = std::max(top, p.ycal);
            bottom = std::min(bottom, p.ycal);
        }
        auto net = [&](std::size_t i) { return all[i].ycal - bottom; };
        std::size_t k = 1;
        while (k + 1 < all.size() &&
               !(net(k) > 0.2 * (top - bottom) && net(k) >= net(k - 1) && net(k) >= net(k + 1)))
            ++k;
        ASSERT_LT(k + 1, all.size());
        std::size_t start = k;
        while (all[start].x < all[k].x + j.past_peak)
            ++start;
        const double edge_net = net(start);
        ASSERT_GT(edge_net, 0.1 * net(k)) << "the cut must keep a good part of the peak";

        std::string xye = "XYDATA\n";
        for (int c = 0; c < 5; ++c)
            xye += "cut from the whole pattern\n";
        char line[96];
        for (std::size_t i = start; i < all.size(); ++i) {
            std::snprintf(line, sizeof line, "%12.5f %12.3f %10.3f\n", all[i].x, all[i].yobs,
                          std::sqrt(std::max(all[i].yobs, 1.0)));
            xye += line;
        }
        write_file(cut / "cut.xye", xye);
        edit_lines(cut / "job.pcr",
                   {{j.data_name, "cut.xye"},
                    {"   0   0   1   0   0   0   3  12",
                     "   0   0   1   0   0   0   3  10   0   0   0  !-> Patt#: 1"}});
        const auto second = run_process(KSTR_PATH, {"job"}, cut);
        ASSERT_EQ(second.status, 0) << second.out;
        const auto part = profile_points(cut / "job.prf");
        ASSERT_EQ(part.size(), all.size() - start);
        for (std::size_t i = 0; i < part.size() && all[start + i].x < all[k].x + 1.0; ++i) {
            SCOPED_TRACE(part[i].x);
            EXPECT_NEAR(part[i].ycal, all[start + i].ycal, 2e-3 * edge_net + 0.05);
        }
    }
}
