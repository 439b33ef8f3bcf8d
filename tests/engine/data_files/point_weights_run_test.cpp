// kstr on the PbSO4 neutron example read from its x, y, sigma twin (the points one by
// one) and from the GSAS file (a constant step): the points a run counts and weighs are
// those its profile file shows, recomputed here from the .prf columns and the data file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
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

constexpr int Refined = 31; // the example's refined parameters

struct Region {
    float low, high;
};

struct Point {
    double x, y, sigma;
};

std::vector<Point> read_xye(const fs::path &file) {
    std::vector<Point> v;
    for (const std::string &line : lkrn_test::lines_of(file)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        Point p{};
        if (s >> p.x >> p.y >> p.sigma)
            v.push_back(p);
    }
    return v;
}

void replace_once(std::string &text, const std::string &from, const std::string &to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// The example's control file on data file `data` (instrument code `ins`), one cycle, the
// profile file in columns, and the excluded regions given.
std::string control_file(const std::string &data, int ins, const std::vector<Region> &regions) {
    const fs::path example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n";
    std::string pcr = lkrn_test::read_file(example / "pbso4n.pcr");
    replace_once(pcr, "\nPBSO4.CWN\n", "\n" + data + "\n");
    replace_once(pcr, "   0   0   1   0   0   0   1  12   0   0   0  !-> Patt#: 1",
                 "   0   0   1   0   0   0   3  " + std::to_string(ins) +
                     "   0   0   0  !-> Patt#: 1");
    replace_once(pcr, "   1   7  -5   1   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1",
                 "   1   7  -5   " + std::to_string(regions.size()) +
                     "   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1");
    replace_once(pcr, "\n 30  0.10  1.00", "\n  1  0.10  1.00");
    std::ostringstream lines;
    for (const Region &r : regions)
        lines << "  " << r.low << "  " << r.high << "\n";
    replace_once(pcr, "      155.88      180.00\n", lines.str());
    return pcr;
}

// x, Yobs and Ycal (background in) of the tabbed profile file.
std::vector<std::array<double, 3>> prf_columns(const fs::path &prf) {
    std::vector<std::array<double, 3>> v;
    bool body = false;
    for (const std::string &line : lkrn_test::lines_of(prf)) {
        if (!body) {
            body = line.find("Yobs\tYcal") != std::string::npos;
            continue;
        }
        std::istringstream s(line);
        std::array<double, 3> r{};
        if (!(s >> r[0] >> r[1] >> r[2]))
            break;
        v.push_back(r);
    }
    return v;
}

struct Summary {
    int npc = -99999;
    float rp = -1, rwp = -1, rexp = -1, chi2 = -1;
    float bragg = -1, rf = -1; // of the end of the run (.sum) and of the last cycle (.out)
    float cycle_bragg = -1, cycle_rf = -1;
};

// The all-points figures of the summary file.
Summary summary_of(const fs::path &sum) {
    Summary s;
    const auto lines = lkrn_test::lines_of(sum);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].rfind(" => N-P+C:", 0) == 0 && s.npc == -99999)
            s.npc = std::stoi(lines[i].substr(10));
        if (lines[i].rfind(" =>  R-factors (not corrected for background)", 0) == 0 && s.rp < 0) {
            std::string t = lines[i + 1];
            for (const char *key : {"=> Rp:", "Rwp:", "Rexp:", "Chi2:"})
                t.replace(t.find(key), std::string(key).size(), " ");
            std::istringstream in(t);
            in >> s.rp >> s.rwp >> s.rexp >> s.chi2;
        }
        if (lines[i].rfind(" => Bragg R-factor:", 0) == 0 && s.bragg < 0)
            s.bragg = std::stof(lines[i].substr(19));
        if (lines[i].rfind(" => Rf-factor=", 0) == 0 && s.rf < 0)
            s.rf = std::stof(lines[i].substr(14));
    }
    fs::path out = sum;
    out.replace_extension(".out");
    for (const std::string &l : lkrn_test::lines_of(out)) {
        if (l.rfind(" =>    Bragg R-factor:", 0) == 0)
            s.cycle_bragg = std::stof(l.substr(22));
        if (l.rfind(" =>    RF-factor     :", 0) == 0)
            s.cycle_rf = std::stof(l.substr(22));
    }
    return s;
}

bool inside(double x, const std::vector<Region> &regions) {
    for (const Region &r : regions)
        if (r.low <= x && x <= r.high)
            return true;
    return false;
}

} // namespace

// A point is left out exactly when its x lies in a region, low <= x <= high: a region past
// the last point or before the first leaves out none, limits on points take them in, and
// every region counts whatever the order of the list. The data's 2918 points end at 155.85;
// the GSAS file adds one at 155.9, which the last region of every case leaves out.
TEST(Point_Weights_Run, ExcludedRegionsLeaveOutThePointsWithinTheirLimits) {
    const Region tail{155.88f, 180.0f};
    struct Case {
        const char *name;
        std::vector<Region> regions;
        int left_out;   // points of the x, y, sigma file
        bool on_points; // every limit on a point or past the ends: both reads agree
    };
    const Case cases[] = {
        {"past the end", {tail}, 0, true},
        {"limits on points", {{20.0f, 30.0f}, tail}, 201, true},
        {"limits between points", {{20.02f, 29.98f}, tail}, 199, false},
        {"regions out of order", {tail, {40.0f, 41.0f}, {10.0f, 11.0f}}, 42, true},
        {"before the first point", {{0.0f, 9.99f}, tail}, 0, true},
        {"over the first points", {{0.0f, 10.5f}, tail}, 11, true},
    };
    lkrn_test::Scratch_Dir dir;
    const std::vector<Point> data =
        read_xye(lkrn_test::data_path("diffraction_patterns/PBSO4_CWN.xye"));
    ASSERT_EQ(data.size(), 2918u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path run = fs::path(c.name);
        fs::create_directories(run);
        fs::copy_file(lkrn_test::data_path("diffraction_patterns/PBSO4_CWN.xye"),
                      run / "PBSO4_CWN.xye");
        lkrn_test::write_file(run / "xy.pcr", control_file("PBSO4_CWN.xye", 10, c.regions));
        const auto r = lkrn_test::run_process(KSTR_PATH, {"xy"}, fs::current_path() / run);
        ASSERT_EQ(r.status, 0) << r.out;
        int n = 0;
        for (const Point &p : data)
            n += inside(p.x, c.regions) ? 0 : 1;
        ASSERT_EQ(static_cast<int>(data.size()) - n, c.left_out);
        const Summary s = summary_of(run / "xy.sum");
        EXPECT_EQ(s.npc, n - Refined);

        // The agreement factors over the points the profile file shows outside the regions,
        // weighted by the file's sigmas.
        const auto prf = prf_columns(run / "xy.prf");
        ASSERT_EQ(prf.size(), data.size());
        double ydif = 0, yobs = 0, wyobs2 = 0, resid = 0;
        for (std::size_t i = 0; i < prf.size(); ++i) {
            ASSERT_NEAR(prf[i][0], data[i].x, 1e-3);
            if (inside(prf[i][0], c.regions))
                continue;
            const double w = 1.0 / (data[i].sigma * data[i].sigma), d = prf[i][1] - prf[i][2];
            ydif += std::fabs(d);
            yobs += prf[i][1];
            wyobs2 += w * prf[i][1] * prf[i][1];
            resid += w * d * d;
        }
        const double rwp = 100 * std::sqrt(resid / wyobs2);
        const double rexp = 100 * std::sqrt((n - Refined) / wyobs2);
        // Rp, Rwp and Chi2 are printed to three digits, Rexp to two decimals.
        EXPECT_NEAR(s.rp, 100 * ydif / yobs, 0.006 * s.rp);
        EXPECT_NEAR(s.rwp, rwp, 0.006 * s.rwp);
        EXPECT_NEAR(s.rexp, rexp, 0.0051);
        EXPECT_NEAR(s.chi2, rwp * rwp / (rexp * rexp), 0.006 * s.chi2);

        if (!c.on_points)
            continue;
        // The GSAS file's constant step leaves out the same points, and its extra one.
        fs::copy_file(lkrn_test::data_path("diffraction_patterns/PBSO4.CWN"), run / "PBSO4.CWN");
        lkrn_test::write_file(run / "gs.pcr", control_file("PBSO4.CWN", 12, c.regions));
        const auto g = lkrn_test::run_process(KSTR_PATH, {"gs"}, fs::current_path() / run);
        ASSERT_EQ(g.status, 0) << g.out;
        EXPECT_EQ(summary_of(run / "gs.sum").npc, n - Refined);
    }
}

// Data normalised to a monitor: the same pattern times f, its sigmas with it, refined from
// the scale and background times f, as x, y, sigma lines and as a GSAS ESD bank. Every weight
// is the pattern's own times 1/f^2, so the agreement factors are those of the counts whatever
// f, from sigmas of 1E-4 (variances far below 1E-5, which took the stand-in variance of 1 and
// gave a Chi2 of 1E-5) to counts of 1E7.
TEST(Point_Weights_Run, NormalisedDataKeepTheirOwnSigmas) {
    lkrn_test::Scratch_Dir dir;
    const std::vector<Point> data =
        read_xye(lkrn_test::data_path("diffraction_patterns/PBSO4_CWN.xye"));
    ASSERT_EQ(data.size(), 2918u);
    std::vector<Summary> runs;
    struct Case {
        double f;
        bool gsas;
    };
    for (const Case &c : {Case{1.0, false}, Case{1.0e-5, false}, Case{1.0e-3, false},
                          Case{1.0e4, false}, Case{1.0e-4, true}}) {
        const double f = c.f;
        SCOPED_TRACE(std::to_string(f) + (c.gsas ? " GSAS" : " xye"));
        const fs::path run = fs::path("f" + std::to_string(runs.size()));
        fs::create_directories(run);
        char line[96];
        std::string text;
        if (c.gsas) {
            // Five pairs of 8 columns a record, as the GSAS ESD layout holds them.
            const std::size_t records = (data.size() + 4) / 5;
            std::snprintf(line, sizeof line, "BANK 1 %zu %zu CONST 1000 5 0 0 ESD\n", data.size(),
                          records);
            text = "PbSO4 neutron pattern normalised\n" + std::string(line);
            for (std::size_t r = 0; r < records; ++r) {
                for (std::size_t i = 5 * r; i < std::min(5 * r + 5, data.size()); ++i) {
                    std::snprintf(line, sizeof line, "%8.6f%8.6f", data[i].y * f,
                                  data[i].sigma * f);
                    text += line;
                }
                text += "\n";
            }
        } else {
            text = "# PbSO4 neutron pattern normalised\n";
            for (const Point &p : data) {
                std::snprintf(line, sizeof line, "%.5f %.7g %.7g\n", p.x, p.y * f, p.sigma * f);
                text += line;
            }
        }
        const std::string file = c.gsas ? "norm.gsa" : "norm.xye";
        lkrn_test::write_file(run / file, text);
        std::string pcr = control_file(file, c.gsas ? 12 : 10, {{155.88f, 180.0f}});
        std::snprintf(line, sizeof line, "%11.5g     0.00000   0.00000", 1.0 * f);
        replace_once(pcr, "     1.0000     0.00000   0.00000", line);
        std::snprintf(line, sizeof line, "%12.5g       0.000       0.000", 200.0 * f);
        replace_once(pcr, "     200.000       0.000       0.000", line);
        lkrn_test::write_file(run / "norm.pcr", pcr);
        const auto r = lkrn_test::run_process(KSTR_PATH, {"norm"}, fs::current_path() / run);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out.find("zero sigma"), std::string::npos) << r.out;
        runs.push_back(summary_of(run / "norm.sum"));
    }
    const Summary &counts = runs[0];
    ASSERT_GT(counts.chi2, 1.0f);
    ASSERT_GT(counts.bragg, 0.0f);
    ASSERT_GT(counts.cycle_bragg, 0.0f);
    for (std::size_t i = 1; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[i].npc, counts.npc);
        EXPECT_NEAR(runs[i].rp, counts.rp, 0.006 * counts.rp);
        EXPECT_NEAR(runs[i].rwp, counts.rwp, 0.006 * counts.rwp);
        EXPECT_NEAR(runs[i].rexp, counts.rexp, 0.0101);
        EXPECT_NEAR(runs[i].chi2, counts.chi2, 0.006 * counts.chi2);
        // The phase's factors are ratios too, at the end of the run and in its last cycle.
        EXPECT_NEAR(runs[i].bragg, counts.bragg, 0.006 * counts.bragg);
        EXPECT_NEAR(runs[i].rf, counts.rf, 0.006 * counts.rf);
        EXPECT_NEAR(runs[i].cycle_bragg, counts.cycle_bragg, 0.006 * counts.cycle_bragg);
        EXPECT_NEAR(runs[i].cycle_rf, counts.cycle_rf, 0.006 * counts.cycle_rf);
    }
}

// The pattern with 250 taken off every point, its sigmas kept (background-subtracted data,
// a third of its points below 0), and the pattern with its sigmas left out and zero counts
// put in. A point with its own sigma keeps its intensity and weight, below 0 too (they became
// 1E-5 of weight 1, up to 300 times their own); without sigmas the variances are the
// counts, and a zero count takes the variance 1.
TEST(Point_Weights_Run, PointsBelowZeroKeepTheirSigmasZeroCountsWithoutOneTakeOne) {
    lkrn_test::Scratch_Dir dir;
    const std::vector<Point> data =
        read_xye(lkrn_test::data_path("diffraction_patterns/PBSO4_CWN.xye"));
    ASSERT_EQ(data.size(), 2918u);
    struct Case {
        const char *name;
        bool with_sigmas;
        double shift;
    };
    for (const Case &c : {Case{"background subtracted", true, -250.0},
                          Case{"zero counts, no sigmas", false, 0.0}}) {
        SCOPED_TRACE(c.name);
        const fs::path run = fs::path(c.with_sigmas ? "net" : "counts");
        fs::create_directories(run);
        std::vector<Point> points = data;
        std::string xye = "# PbSO4 neutron pattern\n";
        char line[96];
        int below = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            Point &p = points[i];
            p.y += c.shift;
            if (!c.with_sigmas && i % 97 == 5)
                p.y = 0; // a dead counter now and then
            below += p.y < 0 ? 1 : 0;
            if (c.with_sigmas)
                std::snprintf(line, sizeof line, "%.5f %.4f %.4f\n", p.x, p.y, p.sigma);
            else
                std::snprintf(line, sizeof line, "%.5f %.4f\n", p.x, p.y);
            xye += line;
        }
        if (c.with_sigmas) {
            ASSERT_GT(below, 900);
        }
        lkrn_test::write_file(run / "w.xye", xye);
        std::string pcr = control_file("w.xye", 10, {{155.88f, 180.0f}});
        if (c.with_sigmas)
            replace_once(pcr, "     200.000       0.000       0.000",
                         "       0.000       0.000       0.000");
        lkrn_test::write_file(run / "w.pcr", pcr);
        const auto r = lkrn_test::run_process(KSTR_PATH, {"w"}, fs::current_path() / run);
        ASSERT_EQ(r.status, 0) << r.out;
        const Summary s = summary_of(run / "w.sum");
        const auto prf = prf_columns(run / "w.prf");
        ASSERT_EQ(prf.size(), points.size());
        double ydif = 0, yobs = 0, wyobs2 = 0, resid = 0;
        for (std::size_t i = 0; i < prf.size(); ++i) {
            const Point &p = points[i];
            const double var = c.with_sigmas ? p.sigma * p.sigma : (p.y > 0 ? p.y : 1.0);
            const double d = p.y - prf[i][2];
            ydif += std::fabs(d);
            yobs += p.y;
            wyobs2 += p.y * p.y / var;
            resid += d * d / var;
        }
        const int n = static_cast<int>(points.size());
        EXPECT_EQ(s.npc, n - Refined);
        const double rwp = 100 * std::sqrt(resid / wyobs2);
        const double rexp = 100 * std::sqrt((n - Refined) / wyobs2);
        EXPECT_NEAR(s.rp, 100 * ydif / yobs, 0.006 * s.rp);
        EXPECT_NEAR(s.rwp, rwp, 0.006 * s.rwp);
        EXPECT_NEAR(s.rexp, rexp, 0.0051);
        EXPECT_NEAR(s.chi2, rwp * rwp / (rexp * rexp), 0.006 * s.chi2);
    }
}

namespace {

// The all-points figures recomputed from the profile file's Yobs and Ycal over the points
// outside the regions, weighted by the data file's sigmas, against those of the summary.
void expect_factors_of_profile(const fs::path &prf_file, const fs::path &sum_file,
                               const std::vector<Point> &data, const std::vector<Region> &regions,
                               int refined) {
    const auto prf = prf_columns(prf_file);
    ASSERT_GE(prf.size(), data.size());
    double ydif = 0, yobs = 0, wyobs2 = 0, resid = 0;
    int n = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
        ASSERT_NEAR(prf[i][0], data[i].x, 1e-3);
        if (inside(data[i].x, regions))
            continue;
        ++n;
        const double w = 1.0 / (data[i].sigma * data[i].sigma), d = prf[i][1] - prf[i][2];
        ydif += std::fabs(d);
        yobs += prf[i][1];
        wyobs2 += w * prf[i][1] * prf[i][1];
        resid += w * d * d;
    }
    const Summary s = summary_of(sum_file);
    EXPECT_EQ(s.npc, n - refined);
    const double rwp = 100 * std::sqrt(resid / wyobs2);
    const double rexp = 100 * std::sqrt((n - refined) / wyobs2);
    EXPECT_NEAR(s.rp, 100 * ydif / yobs, 0.006 * s.rp);
    EXPECT_NEAR(s.rwp, rwp, 0.006 * s.rwp);
    EXPECT_NEAR(s.rexp, rexp, 0.0051);
    EXPECT_NEAR(s.chi2, rwp * rwp / (rexp * rexp), 0.006 * s.chi2);
}

// The energy-dispersive NaCl control file on `data`, one cycle, the profile file in columns,
// with the regions given.
std::string energy_control_file(const std::string &data, const std::vector<Region> &regions) {
    std::string pcr = lkrn_test::read_file(lkrn_test::data_path("energy_dispersive/nacl_eds.pcr"));
    replace_once(pcr, "\nnacl_eds.dat\n", "\n" + data + "\n");
    replace_once(pcr, "   0   7   0   0   0   0   0   0   0   0   2",
                 "   0   7   0   " + std::to_string(regions.size()) +
                     "   0   0   0   0   0   0   2");
    replace_once(pcr, "   0   0   1   0   0   0   1  10", "   0   0   1   0   0   0   3  10");
    replace_once(pcr, "\n 20  0.05", "\n  1  0.05");
    std::ostringstream lines;
    for (const Region &r : regions)
        lines << "  " << r.low << "  " << r.high << "\n";
    replace_once(pcr, "    10.0000   0.010000    60.0000   0.000   0.000\n!\n",
                 "    10.0000   0.010000    60.0000   0.000   0.000\n" + lines.str() + "!\n");
    return pcr;
}

} // namespace

// Points on a constant step are left out by the rule of points read one by one: exactly those
// whose x lies within a region. A limit between two points took the point nearest it, so a
// GSAS file, or an x, y, sigma file that declares its constant step, left out a point outside
// the region (30.00 of 20.01-29.99, 41.025 of 40.0125-41.0125) that the profile files and the
// exports show as fitted, and the agreement factors were not those of the points shown.
// Neutron (GSAS against its x, y, sigma twin) and energy-dispersive data (the same file with
// and without its declared step); regions between points, overlapping, touching, out of order
// and reaching past either end.
TEST(Point_Weights_Run, ConstantStepLeavesOutThePointsWithinTheLimitsAsPointsReadOneByOne) {
    struct Case {
        const char *name;
        bool energy;
        std::vector<Region> regions;
    };
    const Region tail{155.88f, 180.0f};
    const Case cases[] = {
        {"between points", false, {{20.01f, 29.99f}, tail}},
        {"overlapping", false, {{30.02f, 35.03f}, {33.04f, 36.97f}, tail}},
        {"touching, out of order", false, {tail, {52.49f, 53.99f}, {50.01f, 52.49f}}},
        {"below the start", false, {{0.0f, 10.52f}, {40.0125f, 41.0125f}, tail}},
        {"energy between points", true, {{20.004f, 24.996f}}},
        {"energy overlapping, past the end",
         true,
         {{59.987f, 70.0f}, {30.003f, 31.006f}, {30.5f, 30.996f}}},
        {"energy below the start, touching", true, {{0.0f, 10.015f}, {10.015f, 10.0349f}}},
    };
    lkrn_test::Scratch_Dir dir;
    const std::vector<Point> neutron =
        read_xye(lkrn_test::data_path("diffraction_patterns/PBSO4_CWN.xye"));
    const std::vector<Point> energy =
        read_xye(lkrn_test::data_path("energy_dispersive/nacl_eds.dat"));
    ASSERT_EQ(neutron.size(), 2918u);
    ASSERT_EQ(energy.size(), 5001u);
    const std::string eds_text =
        lkrn_test::read_file(lkrn_test::data_path("energy_dispersive/nacl_eds.dat"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path run = fs::path(c.name);
        fs::create_directories(run);
        // Points one by one, then on the constant step.
        for (const bool constant : {false, true}) {
            SCOPED_TRACE(constant ? "constant step" : "points one by one");
            std::string pcr;
            if (c.energy) {
                const std::string file = constant ? "step.dat" : "points.dat";
                lkrn_test::write_file(
                    run / file, (constant ? "XYDATA\nINTER  1.0  1.0  2  0.01\n! NaCl\n! energy\n"
                                            "! dispersive\n! pattern\n"
                                          : "") +
                                    eds_text);
                pcr = energy_control_file(file, c.regions);
            } else {
                const std::string file = constant ? "PBSO4.CWN" : "PBSO4_CWN.xye";
                fs::copy_file(lkrn_test::data_path("diffraction_patterns/" + file), run / file);
                pcr = control_file(file, constant ? 12 : 10, c.regions);
            }
            const std::string code = constant ? "step" : "points";
            lkrn_test::write_file(run / (code + ".pcr"), pcr);
            const auto r = lkrn_test::run_process(KSTR_PATH, {code}, fs::current_path() / run);
            ASSERT_EQ(r.status, 0) << r.out;
            expect_factors_of_profile(run / (code + ".prf"), run / (code + ".sum"),
                                      c.energy ? energy : neutron, c.regions,
                                      c.energy ? 4 : Refined);
        }
    }
}
