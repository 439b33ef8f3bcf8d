// kstr at the ends of a pattern: a peak whose centre lies just beyond the first or the last
// point reaches the data with one side, and the calculated pattern there is the one of the same
// job over the whole range.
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

const fs::path Ends_Data = fs::path(LATKERN_TEST_DATA);
const fs::path Ends_Examples = Ends_Data / ".." / ".." / "examples";

struct Point {
    double x, yobs, ycal;
};

// The points of a tabbed profile file: x, Yobs, Ycal, ... per line. Its background column is
// offset for the plot, so the jobs keep a constant background and Ycal is compared whole.
std::vector<Point> profile_points(const fs::path &prf) {
    std::vector<Point> pts;
    const auto lines = lines_of(read_file(prf));
    std::size_t i = 0;
    while (i < lines.size() && lines[i].rfind(" 2Theta", 0) != 0 &&
           lines[i].rfind(" T.O.F.", 0) != 0 && lines[i].rfind(" Energy", 0) != 0)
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

// The job's control file with each line that begins with a `from` replaced by its `to`; false
// when a `from` begins no line.
bool ends_edit(const fs::path &file, const std::vector<std::pair<std::string, std::string>> &e) {
    std::string out;
    std::vector<bool> used(e.size(), false);
    for (const std::string &l : lines_of(read_file(file))) {
        std::string line = l;
        for (std::size_t k = 0; k < e.size(); ++k)
            if (line.rfind(e[k].first, 0) == 0) {
                line = e[k].second;
                used[k] = true;
            }
        out += line + "\n";
    }
    write_file(file, out);
    return std::find(used.begin(), used.end(), false) == used.end();
}

struct Job {
    const char *name;
    fs::path pcr, data;
    std::string data_name, ins_line, cycles; // the lines of file and format, of cycles
    std::vector<std::pair<std::string, std::string>> edits; // more changes of the job
    bool last;   // the cut is at the last point, else at the first
    double past; // how far (x units) the cut lies past the peak top, into the peak
};

const std::string Ins_12 = "   0   0   1   0   0   0   1  12   0   0   0  !-> Patt#: 1";
const std::string Ins_10 = "   0   0   1   0   0   0   1  10   0   0   0  !-> Patt#: 1";
const std::string Prf_3_Ins_10 = "   0   0   1   0   0   0   3  10   0   0   0  !-> Patt#: 1";

} // namespace

// The cut run gets the points of the whole run up to the one before the top of the strong peak
// nearest to the end cut: its calculated intensity there must be the whole run's. Low ends of
// two wavelengths (the lower one's peak below the first point too) and of neutrons; the long-d
// end of a time-of-flight pattern; both ends of an energy-dispersive one.
TEST(KstrPatternEnds, APeakJustBeyondAnEndIsCalculated) {
    const std::vector<Job> jobs{
        {"LaB6, Cu K-alpha 1 and 2",
         Ends_Data / "kstr_edges" / "lab6_lab.pcr",
         Ends_Data / "diffraction_patterns" / "NIST660CBI.gsas",
         "NIST660CBI.gsas",
         Ins_12,
         " 40  0.10",
         {},
         false,
         0.04},
        {"PbSO4, neutrons at 1.909 A",
         Ends_Examples / "pbso4n" / "pbso4n.pcr",
         Ends_Examples / "pbso4n" / "PBSO4.CWN",
         "PBSO4.CWN",
         Ins_12,
         " 30  0.10",
         {},
         false,
         0.1},
        {"LaB6, time of flight",
         Ends_Examples / "lab6tof" / "lab6tof.pcr",
         Ends_Examples / "lab6tof" / "PG3_17541.xye",
         "PG3_17541.xye",
         Ins_10,
         " 20  0.10",
         {},
         true,
         60.0},
        {"NaCl, energy dispersive, low end",
         Ends_Data / "energy_dispersive" / "nacl_eds.pcr",
         Ends_Data / "energy_dispersive" / "nacl_eds.dat",
         "nacl_eds.dat",
         Ins_10,
         " 20  0.05",
         {},
         false,
         0.03},
        {"NaCl, energy dispersive, high end",
         Ends_Data / "energy_dispersive" / "nacl_eds.pcr",
         Ends_Data / "energy_dispersive" / "nacl_eds.dat",
         "nacl_eds.dat",
         Ins_10,
         " 20  0.05",
         {},
         true,
         0.03},
    };
    for (const Job &j : jobs) {
        SCOPED_TRACE(j.name);
        lkrn_test::Scratch_Dir dir;
        const fs::path whole = dir.path() / "whole", cut = dir.path() / "cut";
        fs::create_directories(whole);
        fs::create_directories(cut);
        fs::copy_file(j.pcr, whole / "job.pcr");
        fs::copy_file(j.data, whole / j.data_name);
        auto edits = j.edits;
        edits.push_back({j.cycles, "  0  0.10  1.00  1.00  1.00  1.00"});
        edits.push_back({j.ins_line, j.ins_line.substr(0, 24) + "   3" + j.ins_line.substr(28)});
        ASSERT_TRUE(ends_edit(whole / "job.pcr", edits));
        fs::copy_file(whole / "job.pcr", cut / "job.pcr");
        const auto first = run_process(KSTR_PATH, {"job"}, whole);
        ASSERT_EQ(first.status, 0) << first.out;
        auto all = profile_points(whole / "job.prf");
        ASSERT_GT(all.size(), 100u);
        // From the cut end inwards: the last end is the first one of the reversed points.
        if (j.last)
            std::reverse(all.begin(), all.end());
        const double sense = j.last ? -1.0 : 1.0;

        // The peak nearest to the end whose top is above a fifth of the strongest.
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
        while (sense * (all[start].x - all[k].x) < j.past)
            ++start;
        const double edge_net = net(start);
        ASSERT_GT(edge_net, 0.1 * net(k)) << "the cut must keep a good part of the peak";

        std::string xye = "XYDATA\n";
        for (int c = 0; c < 5; ++c)
            xye += "cut from the whole pattern\n";
        char line[96];
        std::vector<Point> kept(all.begin() + static_cast<std::ptrdiff_t>(start), all.end());
        if (j.last)
            std::reverse(kept.begin(), kept.end());
        for (const Point &p : kept) {
            std::snprintf(line, sizeof line, "%14.5f %12.3f %10.3f\n", p.x, p.yobs,
                          std::sqrt(std::max(p.yobs, 1.0)));
            xye += line;
        }
        write_file(cut / "cut.xye", xye);
        ASSERT_TRUE(ends_edit(
            cut / "job.pcr",
            {{j.data_name, "cut.xye"},
             {j.ins_line.substr(0, 24) + "   3" + j.ins_line.substr(28, 4), Prf_3_Ins_10}}));
        const auto second = run_process(KSTR_PATH, {"job"}, cut);
        ASSERT_EQ(second.status, 0) << second.out;
        auto part = profile_points(cut / "job.prf");
        ASSERT_EQ(part.size(), kept.size());
        if (j.last)
            std::reverse(part.begin(), part.end());
        for (std::size_t i = 0; i < part.size() && i < 40; ++i) {
            SCOPED_TRACE(part[i].x);
            EXPECT_NEAR(part[i].ycal, all[start + i].ycal, 2e-3 * edge_net + 0.05);
        }
    }
}

// A point sums exactly the peaks whose range holds it, whatever points lie around it: with x
// per point, the points of a peak's range taken out of the data leave the calculated pattern of
// every point kept as it was, the point below the gap carrying no tail of the peaks inside it.
// Narrow ranges (Wdt 2) around peaks from short to long time of flight.
TEST(KstrPatternEnds, APeakInsideAGapReachesNoPoint) {
    lkrn_test::Scratch_Dir dir;
    const fs::path whole = dir.path() / "whole";
    fs::create_directories(whole);
    fs::copy_file(Ends_Examples / "lab6tof" / "lab6tof.pcr", whole / "job.pcr");
    fs::copy_file(Ends_Examples / "lab6tof" / "PG3_17541.xye", whole / "PG3_17541.xye");
    ASSERT_TRUE(
        ends_edit(whole / "job.pcr", {{" 20  0.10", "  0  0.10  1.00  1.00  1.00  1.00"},
                                      {Ins_10.substr(0, 28), Prf_3_Ins_10},
                                      {"   50000.000    8.00", "   50000.000    2.00     0"}}));
    fs::copy_file(whole / "job.pcr", dir.path() / "job.pcr");
    const auto run = run_process(KSTR_PATH, {"job"}, whole);
    ASSERT_EQ(run.status, 0) << run.out;
    const auto all = profile_points(whole / "job.prf");
    ASSERT_GT(all.size(), 1000u);
    // The flat background of the job: the lowest calculated value.
    double bottom = all[0].ycal;
    for (const Point &p : all)
        bottom = std::min(bottom, p.ycal);
    auto net = [&](std::size_t i) { return all[i].ycal - bottom; };

    for (const double near : {16000.0, 31000.0, 42000.0, 66000.0}) {
        SCOPED_TRACE(near);
        // The strongest peak top within 4000 us of `near`, and the points its net reaches.
        std::size_t k = 0;
        for (std::size_t i = 1; i + 1 < all.size(); ++i)
            if (std::abs(all[i].x - near) < 4000.0 && (k == 0 || net(i) > net(k)))
                k = i;
        ASSERT_GT(net(k), 50.0);
        std::size_t f = k, h = k;
        while (f > 3 && net(f - 1) > 0.0)
            --f;
        while (h + 3 < all.size() && net(h + 1) > 0.0)
            ++h;
        ASSERT_LT(all[h].x - all[f].x, 2000.0) << "the peak must stand apart";
        // The gap: the peak's points and one more on each side.
        // The data file's own six comment lines, as in the whole run.
        std::string xye;
        for (int c = 0; c < 6; ++c)
            xye += "# the whole pattern with a gap\n";
        char line[96];
        std::vector<double> kept;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (i + 1 >= f && i <= h + 1)
                continue;
            std::snprintf(line, sizeof line, "%14.5f %12.3f %10.3f\n", all[i].x, all[i].yobs,
                          std::sqrt(std::max(all[i].yobs, 1.0)));
            xye += line;
            kept.push_back(all[i].ycal);
        }
        const fs::path cut = dir.path() / ("gap" + std::to_string(static_cast<int>(near)));
        fs::create_directories(cut);
        fs::copy_file(dir.path() / "job.pcr", cut / "job.pcr");
        write_file(cut / "gap.xye", xye);
        ASSERT_TRUE(ends_edit(cut / "job.pcr", {{"PG3_17541.xye", "gap.xye"}}));
        const auto second = run_process(KSTR_PATH, {"job"}, cut);
        ASSERT_EQ(second.status, 0) << second.out;
        const auto part = profile_points(cut / "job.prf");
        ASSERT_EQ(part.size(), kept.size());
        // Within the rounding of the files: two decimals for the whole run, three for the gap.
        for (std::size_t i = 0; i < part.size(); ++i) {
            SCOPED_TRACE(part[i].x);
            EXPECT_NEAR(part[i].ycal, kept[i], 1e-4 * std::abs(kept[i]) + 6e-3);
        }
        // Below and above the gap: the background alone.
        EXPECT_NEAR(part[f - 2].ycal, bottom, 6e-3);
        EXPECT_NEAR(part[f - 1].ycal, bottom, 6e-3);
    }
}
