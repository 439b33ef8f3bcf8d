// kstr as a process on the shipped time-of-flight LaB6 example, each profile code with a zero
// shift (the data moved with it), a quadratic term (one the crossover code has no use for), or
// the calibration in a resolution file, the reflections generated or read from the list of the
// run before: where a peak lies and which points it reaches must be one answer for the
// calculated pattern, the reflection list, the Bragg R-factor, the phase's share (.sub), the
// reflection contributions (.spr) and the marks of the profile file. The
// references are worked by hand from what the files list: the position from the calibration,
// the reach from the listed width and exponentials, and, the peaks standing apart, each
// reflection's intensities as sums over its points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace tof_peak_span_run {

namespace fs = std::filesystem;

namespace {

const fs::path Lab6_Tof = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "lab6tof";
constexpr double Dtt1 = 22591.860, Zero = 1.2;
// The example's background before any cycle: the first Chebyshev term alone.
constexpr double Flat_Background = 40.0;

std::string text_of(const fs::path &file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool replace(std::string &text, const std::string &from, const std::string &to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        return false;
    text.replace(at, from.size(), to);
    return true;
}

std::string fixed(double v, int width, int decimals) {
    char b[64];
    std::snprintf(b, sizeof b, "%*.*f", width, decimals, v);
    return b;
}

struct Case {
    const char *code;
    double shift; // added to the zero (and the thermal zero), the data and the regions
    double dtt2;
    double wdt;
    int res = 0;             // the calibration in a resolution file of this kind (5 or 6) instead
    bool listed = false;     // a profile matching from the reflection file of the run before
    bool low_end = false;    // no excluded region below the data: peaks from its first point
    bool instrument = false; // the widths and exponentials in the resolution file, not the phase
    bool no_atoms = false;   // profile matching from the observed counts at each peak
};

const std::string Phase_Sigma = "    513.682     10.000      0.000";
const std::string Phase_Gamma = "    0.0000   10.7486    0.0000";
const std::string Phase_Alpha_Beta =
    "    0.000000    0.000000    0.000000    1.053870    0.306885    0.051006";

// The control file of the example for the case, nothing refined, so that what is listed is
// what the calculated pattern was made from.
std::string control_file(const Case &c) {
    std::string t = text_of(Lab6_Tof / "lab6tof.pcr");
    for (const auto &[from, to] : std::vector<std::pair<std::string, std::string>>{
             {"      10    !Number", "       0    !Number"},
             {"       11.00       21.00       31.00       41.00       51.00       61.00",
              "        0.00        0.00        0.00        0.00        0.00        0.00"},
             {"    71.00000     0.00", "     0.00000     0.00"},
             {"      81.00       0.00", "       0.00       0.00"},
             {"      0.00     91.00", "      0.00      0.00"},
             {"  101.00000  101.00000  101.00000", "    0.00000    0.00000    0.00000"}})
        EXPECT_TRUE(replace(t, from, to)) << from;
    const std::string code(c.code);
    const std::string pad = code.size() == 1 ? "   " : "  ";
    EXPECT_TRUE(replace(t, "  -1   9  -5   2", "  -1" + pad + code + "  -5   2"));
    EXPECT_TRUE(replace(t, "   0   9   -1      0", "   0" + pad + code + "   -1      0"));
    EXPECT_TRUE(replace(t, " 20  0.10  1.00", "  0  0.10  1.00"));
    // The phase's share of the profile without the background (the .sub file).
    EXPECT_TRUE(replace(t, "   0   0   1   0   0   0   1  10", "   2   0   1   0   0   0   1  10"));
    EXPECT_TRUE(replace(t, "   50000.000    8.00", "   50000.000" + fixed(c.wdt, 8, 2)));
    EXPECT_TRUE(replace(t, "        0.00    12000.00\n   100000.00   200000.00",
                        "        0.00" + fixed(c.low_end ? 1000.0 : 12000.0 + c.shift, 12, 2) +
                            "\n" + fixed(100000.0 + c.shift, 12, 2) +
                            fixed(200000.0 + c.shift, 12, 2)));
    const std::string zero =
        "     1.200    0.00 22591.860    0.00     0.000    0.00    90.000   0\n";
    std::string zero_line = c.res != 0
                                ? "     0.000    0.00     0.000    0.00     0.000    0.00    "
                                  "90.000   0\n"
                                : fixed(Zero + c.shift, 10, 3) + "    0.00 22591.860    0.00" +
                                      fixed(c.dtt2, 10, 3) + "    0.00    90.000   0\n";
    if (c.res != 0) {
        EXPECT_TRUE(replace(t, "-5   2   0   0   0   0   0   0   1",
                            "-5   2   0   0   0   0   " + std::to_string(c.res) + "   0   1"));
        EXPECT_TRUE(
            replace(t, "PG3_17541.xye\n!\n",
                    "PG3_17541.xye\n!\n!  Resolution file for Pattern#   1\nlab6tof.irf\n"));
    }
    if (code == "10") {
        // Thermal terms of the position equal to the epithermal ones and a crossover of width
        // 0: each regime weighs a half, and the peak lies at Zero + Dtt1 d. A resolution file
        // of the crossover's own kind gives the thermal zero.
        zero_line += "!   Zerot/Code    Dtt1t/Code    Dtt2t/Code    x-cross/Code   Width/Code\n" +
                     fixed(c.res == 6 ? 0.0 : Zero + c.shift, 14, 4) +
                     "    22591.8600        0.0000        0.0000        0.0000\n"
                     "          0.00          0.00          0.00          0.00          0.00\n";
        const std::string ab = "    0.000000    0.000000    0.000000    1.053870    0.306885    "
                               "0.051006\n        0.00        0.00        0.00        0.00       "
                               " 0.00        0.00";
        EXPECT_TRUE(replace(t, ab,
                            ab + "\n    0.000000    0.000000    0.000000    0.000000   0.000000"
                                 "   0.000000\n        0.00        0.00        0.00        0.00"
                                 "        0.00        0.00"));
    }
    if (code == "7") {
        // No exponentials: the asymmetry and axial-divergence line in their place, and no
        // further shape line.
        EXPECT_TRUE(replace(
            t,
            "!      Pref1      Pref2        alph0       beta0       alph1       beta1\n"
            "    0.000000    0.000000    0.000000    1.053870    0.306885    0.051006\n"
            "        0.00        0.00        0.00        0.00        0.00        0.00\n"
            "!Additional shape parameters\n"
            "   0.00000    0.00   0.00000    0.00            Shape: Shp1 CShp1 & Shp2 CShp2\n",
            "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
            "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
            "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"));
    }
    EXPECT_TRUE(replace(t, zero, zero_line));
    if (c.instrument) {
        EXPECT_TRUE(replace(t, Phase_Sigma, "      0.000      0.000      0.000"));
        EXPECT_TRUE(replace(t, Phase_Gamma, "    0.0000    0.0000    0.0000"));
        // The plain pseudo-Voigt has no exponentials to move.
        replace(t, Phase_Alpha_Beta,
                "    0.000000    0.000000    0.000000    0.000000    0.000000    0.000000");
    }
    if (c.listed)
        EXPECT_TRUE(replace(t, "   2   0   0   0   0   0   0       203.7650",
                            "   2   0   0   2   0   0   0       203.7650"));
    if (c.no_atoms) {
        EXPECT_TRUE(replace(t, "   2   0   0   0   0   0   0       203.7650",
                            "   0   0   0   2   0   0   0       203.7650"));
        const std::size_t from = t.find("!Atom   Typ"), to = t.find("!-------> Profile");
        EXPECT_LT(from, to);
        t.erase(from, to - from);
    }
    return t;
}

// The calibration of the case in a resolution file: kind 5 gives the quadratic term (which the
// crossover code has no use for), kind 6 has none and gives the crossover's thermal zero.
std::string resolution_file(const Case &c) {
    const std::string zero = fixed(Zero + c.shift, 0, 3);
    return "LaB6 POWGEN bank 1\nZD2TOF " + zero + " 22591.860" +
           (c.res == 6 ? "\nZD2TOT " + zero + " 0.0 0.0 0.0 0.0" : " " + fixed(c.dtt2, 0, 3)) +
           "\nTWOTH 90.0\n" +
           (c.instrument ? "SIGMA 513.682 10.0 0.0\nGAMMA 0.0 10.7486 0.0\n"
                           "ALFBE 0.0 1.05387 0.306885 0.051006\n"
                         : "SIGMA 0.0 0.0 0.0\n") +
           "END\n";
}

// The example's points, moved by the shift.
std::string data_file(double shift) {
    std::istringstream in(text_of(Lab6_Tof / "PG3_17541.xye"));
    std::string out, line;
    while (std::getline(in, line)) {
        double x = 0, y = 0, e = 0;
        if (line.empty() || line[0] == '#' ||
            std::sscanf(line.c_str(), "%lf %lf %lf", &x, &y, &e) != 3) {
            out += line + "\n";
            continue;
        }
        char b[128];
        std::snprintf(b, sizeof b, "%14.4f %12.4f %12.4f\n", x + shift, y, e);
        out += b;
    }
    return out;
}

struct Point {
    double x, yobs, ycal, back;
};
struct Profile {
    std::vector<Point> points;
    std::vector<double> marks;
};

Profile profile_of(const fs::path &prf) {
    std::istringstream in(text_of(prf));
    std::string line;
    Profile p;
    bool body = false;
    while (std::getline(in, line)) {
        if (line.rfind(" T.O.F.", 0) == 0) {
            body = true;
            continue;
        }
        if (!body)
            continue;
        std::vector<std::string> f;
        std::stringstream s(line);
        for (std::string c; std::getline(s, c, '\t');)
            f.push_back(c);
        if (f.size() == 5)
            p.points.push_back({std::atof(f[0].c_str()), std::atof(f[1].c_str()),
                                std::atof(f[2].c_str()), Flat_Background});
        else if (f.size() >= 7)
            p.marks.push_back(std::atof(f[0].c_str()));
    }
    return p;
}

// Two runs' calculated profiles (over 6000 points each) agree point for point within 0.011
// counts and rel of the reference run's value; returns the reference's highest value.
double expect_same_profiles(const std::vector<Profile> &runs, double rel, std::size_t reference) {
    if (runs.size() != 2 || runs[0].points.size() <= 6000 ||
        runs[0].points.size() != runs[1].points.size()) {
        ADD_FAILURE() << "profiles of " << runs.size() << " runs, "
                      << (runs.empty() ? 0 : runs[0].points.size()) << " points";
        return 0;
    }
    double highest = 0;
    for (std::size_t i = 0; i < runs[0].points.size(); ++i) {
        const double ref = runs[reference].points[i].ycal;
        highest = std::max(highest, ref);
        EXPECT_NEAR(runs[0].points[i].ycal, runs[1].points[i].ycal, 0.011 + rel * ref)
            << "at " << runs[0].points[i].x;
    }
    return highest;
}

struct Listed {
    double Hw, tof, Icalc, Iobs, d, alpha, beta;
};

// The reflection list of the run listing (its pages), and the last Bragg R-factor.
std::vector<Listed> listed_reflections(const std::string &out, double &rb) {
    std::istringstream in(out);
    std::string line;
    std::vector<Listed> r;
    bool in_list = false;
    while (std::getline(in, line)) {
        if (line.find("No.  Code     H   K   L  Mult     Hw     2theta/TOF      Icalc") !=
            std::string::npos) {
            in_list = true;
            continue;
        }
        if (line.rfind(" =>    Bragg R-factor:", 0) == 0)
            rb = std::atof(line.c_str() + 23);
        if (!in_list || line.empty())
            continue;
        // A field of asterisks (a sigma that does not fit) reads as 0.
        for (std::size_t a = line.find('*'); a != std::string::npos; a = line.find('*')) {
            const std::size_t b = line.find_first_not_of('*', a);
            line.replace(a, (b == std::string::npos ? line.size() : b) - a, " 0 ");
        }
        int no, code, h, k, l, mult;
        Listed e{};
        double sigma, hg, hl, eta;
        if (std::sscanf(line.c_str(),
                        "%d %d %d %d %d %d %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &no, &code,
                        &h, &k, &l, &mult, &e.Hw, &e.tof, &e.Icalc, &e.Iobs, &sigma, &hg, &hl, &eta,
                        &e.d, &e.alpha, &e.beta) == 17)
            r.push_back(e);
        else
            in_list = false;
    }
    return r;
}

} // namespace

// Each listed position is Zero + Dtt1 d (+ Dtt2 d^2 but for the crossover code, whose thermal
// terms here equal the epithermal ones); the profile file marks it there; the calculated
// pattern and the phase's share of it hold each group of equal positions over exactly the
// points of its reach, its exponential tails included; the listed Icalc and Iobs of the group
// are the sums, within Wdt FWHM of it, of the calculated and the observed counts above the
// background, and the Bragg R-factor follows from them.
TEST(Tof_Peak_Span_Run, EveryConsumerPlacesAndReachesAPeakAlike) {
    const Case cases[] = {
        {"9", 300.0, 0.0, 1.0},           {"9", 0.0, 5.0, 1.5},
        {"10", 300.0, 40.0, 1.0},         {"10", 0.0, 40.0, 1.5},
        {"13", 300.0, 0.0, 1.0},          {"13", 0.0, 5.0, 1.5},
        {"7", 300.0, 0.0, 1.0},           {"9", 300.0, 5.0, 1.0, 5},
        {"13", 300.0, 5.0, 1.0, 5},       {"10", 300.0, 5.0, 1.0, 5},
        {"10", 0.0, 0.0, 1.5, 5},         {"10", 300.0, 0.0, 1.0, 6},
        {"10", 300.0, 5.0, 1.0, 5, true}, {"10", 300.0, 0.0, 1.0, 6, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("code ") + c.code + " shift " + std::to_string(c.shift) +
                     " Dtt2 " + std::to_string(c.dtt2) + " Wdt " + std::to_string(c.wdt) +
                     " resolution file kind " + std::to_string(c.res) +
                     (c.listed ? " from the reflection file" : ""));
        lkrn_test::Scratch_Dir dir;
        std::ofstream(dir.path() / "lab6tof.pcr") << control_file(c);
        std::ofstream(dir.path() / "PG3_17541.xye") << data_file(c.shift);
        if (c.res != 0)
            std::ofstream(dir.path() / "lab6tof.irf") << resolution_file(c);
        if (c.listed) {
            // The first run writes the phase's list and turns it to be read.
            ASSERT_EQ(lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path()).status, 0);
            ASSERT_TRUE(fs::exists(dir.path() / "lab6tof1.hkl"));
        }
        const auto run = lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path());
        ASSERT_EQ(run.status, 0) << run.out;
        double rb = -1.0;
        const auto refl = listed_reflections(text_of(dir.path() / "lab6tof.out"), rb);
        const Profile prf = profile_of(dir.path() / "lab6tof.prf");
        ASSERT_GT(refl.size(), 50u);
        ASSERT_GT(prf.points.size(), 6000u);
        const bool crossover = std::string(c.code) == "10";
        const double zero = Zero + c.shift;

        // Groups of equal positions, with the hand position and reach.
        struct Group {
            double centre, left, right, H, Icalc = 0, Iobs = 0;
        };
        std::vector<Group> groups;
        for (const Listed &e : refl) {
            const double T = zero + Dtt1 * e.d + (crossover ? 0.0 : c.dtt2 * e.d * e.d);
            // The list gives the stored position: the whole of it for the crossover code.
            EXPECT_NEAR(e.tof + (crossover ? 0.0 : zero + c.dtt2 * e.d * e.d), T, 0.02 + 1e-6 * T);
            if (groups.empty() || std::abs(groups.back().centre - T) > 0.05) {
                const bool plain = std::string(c.code) == "7";
                groups.push_back({T, c.wdt * (e.Hw + (plain ? 0.0 : 1.3862944 / e.alpha)),
                                  c.wdt * (e.Hw + (plain ? 0.0 : 1.3862944 / e.beta)), e.Hw});
            }
            groups.back().Icalc += e.Icalc;
            groups.back().Iobs += e.Iobs;
        }
        // The marks: one per listed reflection at least, each at a hand position.
        std::size_t marked = 0;
        for (const Group &g : groups)
            for (double m : prf.marks)
                if (std::abs(m - g.centre) < 0.02 + 1e-6 * g.centre) {
                    ++marked;
                    break;
                }
        EXPECT_EQ(marked, groups.size());

        // Below a millionth of the highest count the calculated value stands for the observed.
        double ymax = 0;
        for (const Point &p : prf.points)
            ymax = std::max(ymax, p.yobs);
        double sum_dI = 0, sum_I = 0;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const Group &G = groups[g];
            if (g + 1 < groups.size())
                ASSERT_LT(G.centre + G.right, groups[g + 1].centre - groups[g + 1].left);
            double Ic = 0, Io = 0;
            for (std::size_t i = 0; i + 1 < prf.points.size(); ++i) {
                const Point &p = prf.points[i];
                const double dx = prf.points[i + 1].x - p.x;
                // The intensities are apportioned within Wdt FWHM of the peak: the tails
                // beyond hold next to nothing of it, and any counts there are not its own.
                if (std::abs(p.x - G.centre) <= c.wdt * G.H) {
                    Ic += dx * (p.ycal - p.back);
                    Io += dx * (p.ycal - p.back > 1e-6 * ymax ? p.yobs - p.back : p.ycal - p.back);
                }
            }
            SCOPED_TRACE(G.centre);
            EXPECT_NEAR(G.Icalc, Ic, 0.003 * std::abs(Ic) + 1.0);
            EXPECT_NEAR(G.Iobs, std::max(Io, 0.0), 0.003 * std::abs(Io) + 1.0);
            sum_dI += std::abs(G.Iobs - G.Icalc);
            sum_I += G.Iobs;
        }
        // Between the reaches (away from the regions, whose neighbours reach in), the
        // background alone.
        for (const Point &p : prf.points) {
            bool near = p.x < 12100.0 + c.shift || p.x > 99900.0 + c.shift;
            for (const Group &G : groups)
                near = near || (p.x >= G.centre - G.left && p.x <= G.centre + G.right);
            if (!near)
                EXPECT_NEAR(p.ycal, p.back, 0.02) << "a peak reaches " << p.x;
        }
        EXPECT_NEAR(rb, 100.0 * sum_dI / std::max(sum_I, 1.0), 0.15);

        // The one phase's share is the whole calculated profile above the background.
        std::istringstream sub(text_of(dir.path() / "lab6tof1.sub"));
        std::string line;
        std::getline(sub, line);
        std::size_t i = 0;
        for (double x = 0, share = 0; sub >> x >> share; ++i) {
            ASSERT_LT(i, prf.points.size());
            EXPECT_NEAR(share, prf.points[i].ycal - prf.points[i].back, 0.011)
                << "the share at " << x;
        }
        EXPECT_EQ(i, prf.points.size());
    }
}

// A zero of two thousand microseconds, in the control file or in the resolution file, with
// the data moved by it and nothing excluded below them: every reflection of LaB6 (cubic P, a
// = 4.15 A, d = a/sqrt(h^2 + k^2 + l^2)) whose peak Zero + Dtt1 d (+ Dtt2 d^2) lies in the
// data is generated, down to the first point; none lies below the reach of the first point.
TEST(Tof_Peak_Span_Run, EveryPeakOfTheDataIsGeneratedWhateverTheZero) {
    const Case cases[] = {
        {"9", 2000.0, 0.0, 1.0},     {"13", 2000.0, 5.0, 1.0},   {"7", 2000.0, 0.0, 1.0},
        {"10", 2000.0, 0.0, 1.0},    {"9", 2000.0, 5.0, 1.0, 5}, {"13", 2000.0, 0.0, 1.0, 5},
        {"10", 2000.0, 0.0, 1.0, 6},
    };
    for (Case c : cases) {
        c.low_end = true;
        SCOPED_TRACE(std::string("code ") + c.code + " shift " + std::to_string(c.shift) +
                     " Dtt2 " + std::to_string(c.dtt2) + " resolution file kind " +
                     std::to_string(c.res));
        lkrn_test::Scratch_Dir dir;
        std::ofstream(dir.path() / "lab6tof.pcr") << control_file(c);
        std::ofstream(dir.path() / "PG3_17541.xye") << data_file(c.shift);
        if (c.res != 0)
            std::ofstream(dir.path() / "lab6tof.irf") << resolution_file(c);
        const auto run = lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path());
        ASSERT_EQ(run.status, 0) << run.out;
        double rb = 0;
        const auto refl = listed_reflections(text_of(dir.path() / "lab6tof.out"), rb);
        const Profile prf = profile_of(dir.path() / "lab6tof.prf");
        ASSERT_GT(prf.points.size(), 6000u);
        const double first = prf.points.front().x;
        const bool crossover = std::string(c.code) == "10";
        const double zero = Zero + c.shift;
        int wanted = 0;
        for (int N = 1; N < 400; ++N) {
            // Sums of three squares: N is none when it is 4^a (8b + 7).
            int m = N;
            while (m % 4 == 0)
                m /= 4;
            if (m % 8 == 7)
                continue;
            const double d = 4.15 / std::sqrt(static_cast<double>(N));
            const double T = zero + Dtt1 * d + (crossover ? 0.0 : c.dtt2 * d * d);
            if (T < first || T > 100000.0 + c.shift)
                continue;
            ++wanted;
            bool found = false;
            for (const Listed &e : refl)
                found = found || std::abs(e.d - d) < 2e-5 * d + 1e-5;
            EXPECT_TRUE(found) << "no reflection at d " << d << ", TOF " << T;
        }
        EXPECT_GT(wanted, 150);
        // Nor is any generated whose peak lies below the first point by more than its reach.
        for (const Listed &e : refl) {
            const double T = zero + Dtt1 * e.d + (crossover ? 0.0 : c.dtt2 * e.d * e.d);
            EXPECT_GT(T, first - 0.25 * Dtt1) << "a reflection at d " << e.d;
        }
    }
}

// A time-of-flight pattern takes its calibration from a resolution file of kind 5 or 6 alone,
// and no table of 2theta or energy widths: another kind dropped the file's zero and Dtt1, a
// table all of the instrument, without a word. kstr stops before the first cycle, naming the
// file (and the line of the calibration) and the kind, and writes no profile. (A file of
// widths alone, without a calibration, is read as the format has it whatever the kind.)
TEST(Tof_Peak_Span_Run, AResolutionKindOfNoTimeOfFlightIsRefused) {
    for (int kind : {1, 2, 3, -1, 4, 8, 7}) {
        SCOPED_TRACE(kind);
        Case c{"9", 300.0, 0.0, 1.0, 5};
        std::string pcr = control_file(c);
        const std::string k = std::to_string(kind);
        ASSERT_TRUE(
            replace(pcr, "-5   2   0   0   0   0   5   0   1",
                    "-5   2   0   0   0   0" + std::string(4 - k.size(), ' ') + k + "   0   1"));
        lkrn_test::Scratch_Dir dir;
        std::ofstream(dir.path() / "lab6tof.pcr") << pcr;
        std::ofstream(dir.path() / "PG3_17541.xye") << data_file(c.shift);
        std::ofstream(dir.path() / "lab6tof.irf") << resolution_file(c);
        const auto run = lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path());
        EXPECT_NE(run.status, 0);
        const std::string said =
            kind == 4 || kind == 8
                ? "Instrumental Resolution File lab6tof.irf of pattern 1: Res = " + k +
                      " is a table of 2theta or energy widths, which a time-of-flight pattern "
                      "does not read; a time-of-flight pattern takes Res 5"
                : "Instrumental Resolution File lab6tof.irf, line 2: ZD2TOF with Res = " + k +
                      ", which takes no calibration; a time-of-flight pattern takes Res 5";
        EXPECT_NE(run.out.find(said), std::string::npos) << run.out;
        EXPECT_FALSE(fs::exists(dir.path() / "lab6tof.prf"));
    }
}

// The phase's widths and exponentials moved into the resolution file (SIGMA, GAMMA, ALFBE)
// give the same run: the reflections are generated with the same widths, alpha and beta, and
// reach the same points, as the cycles sum the instrument's terms with the phase's.
TEST(Tof_Peak_Span_Run, TheResolutionFilesWidthsAreThePhasesAlike) {
    const Case cases[] = {{"9", 300.0, 5.0, 1.0, 5},  {"13", 300.0, 5.0, 1.0, 5},
                          {"7", 300.0, 0.0, 1.0, 5},  {"10", 300.0, 0.0, 1.0, 5},
                          {"10", 300.0, 0.0, 1.0, 6}, {"13", 0.0, 0.0, 3.0, 5, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("code ") + c.code + " resolution file kind " +
                     std::to_string(c.res) + " Wdt " + std::to_string(c.wdt) +
                     (c.listed ? " from the reflection file" : ""));
        std::vector<Profile> profiles;
        std::vector<std::vector<Listed>> lists;
        for (bool instrument : {false, true}) {
            Case v = c;
            v.instrument = instrument;
            lkrn_test::Scratch_Dir dir;
            std::ofstream(dir.path() / "lab6tof.pcr") << control_file(v);
            std::ofstream(dir.path() / "PG3_17541.xye") << data_file(v.shift);
            std::ofstream(dir.path() / "lab6tof.irf") << resolution_file(v);
            if (v.listed)
                ASSERT_EQ(lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path()).status, 0);
            const auto run = lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path());
            ASSERT_EQ(run.status, 0) << run.out;
            double rb = 0;
            lists.push_back(listed_reflections(text_of(dir.path() / "lab6tof.out"), rb));
            profiles.push_back(profile_of(dir.path() / "lab6tof.prf"));
        }
        ASSERT_GT(lists[0].size(), 50u);
        ASSERT_EQ(lists[0].size(), lists[1].size());
        for (std::size_t k = 0; k < lists[0].size(); ++k) {
            const Listed &a = lists[0][k], &b = lists[1][k];
            EXPECT_NEAR(a.d, b.d, 1e-6);
            EXPECT_NEAR(a.Hw, b.Hw, 1e-3 * a.Hw);
            EXPECT_NEAR(a.alpha, b.alpha, 1e-5 + 1e-5 * a.alpha);
            EXPECT_NEAR(a.beta, b.beta, 1e-5 + 1e-5 * a.beta);
            EXPECT_NEAR(a.Icalc, b.Icalc, 1e-3 * a.Icalc + 0.2) << "d " << a.d;
        }
        ASSERT_EQ(profiles[0].points.size(), profiles[1].points.size());
        for (std::size_t i = 0; i < profiles[0].points.size(); ++i)
            EXPECT_NEAR(profiles[0].points[i].ycal, profiles[1].points[i].ycal,
                        0.011 + 1e-4 * profiles[0].points[i].ycal)
                << "at " << profiles[0].points[i].x;
    }
}

// A resolution file with ALFBE, ALFBT and an alpha/beta list (d, alpha, beta): the codes
// with their own exponentials (9, 13) add the list's alpha and beta, interpolated at d, to
// the phase's terms, whose instrumental part the list replaces; the crossover code takes no
// list, and its alpha and beta keep the file's terms of both regimes, each weighing a half
// (crossover width 0): 1/alpha = (a0 + a1 d + a0t - a1t/d)/2, 1/beta likewise.
TEST(Tof_Peak_Span_Run, AnAlphaBetaListGoesToTheCodesThatTakeIt) {
    const Case cases[] = {{"9", 0.0, 0.0, 1.0, 5},
                          {"13", 0.0, 0.0, 1.0, 5},
                          {"10", 0.0, 0.0, 1.0, 5},
                          {"10", 0.0, 0.0, 1.0, 6},
                          {"10", 0.0, 0.0, 1.0, 5, true}};
    // The file's terms (alpha0, beta0, alpha1, beta1, for both regimes) and its list.
    constexpr double A0 = 0.2, B0 = 0.03, A1 = 0.05, B1 = 0.01;
    const double list[3][3] = {{0.2, 1.0, 0.05}, {2.0, 0.1, 0.03}, {6.0, 0.05, 0.02}};
    // The phase's terms of the example.
    constexpr double a1 = 0.306885, b0 = 1.053870, b1 = 0.051006;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("code ") + c.code + " resolution file kind " +
                     std::to_string(c.res) + (c.listed ? " from the reflection file" : ""));
        lkrn_test::Scratch_Dir dir;
        std::ofstream(dir.path() / "lab6tof.pcr") << control_file(c);
        std::ofstream(dir.path() / "PG3_17541.xye") << data_file(c.shift);
        std::string irf = resolution_file(c);
        ASSERT_TRUE(replace(irf, "END\n",
                            "ALFBE 0.2 0.03 0.05 0.01\nALFBT 0.2 0.03 0.05 0.01\nLISTALFBET 3\n"
                            "0.2 1.0 0.05\n2.0 0.1 0.03\n6.0 0.05 0.02\nEND\n"));
        std::ofstream(dir.path() / "lab6tof.irf") << irf;
        if (c.listed)
            ASSERT_EQ(lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path()).status, 0);
        const auto run = lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path());
        ASSERT_EQ(run.status, 0) << run.out;
        double rb = 0;
        const auto refl = listed_reflections(text_of(dir.path() / "lab6tof.out"), rb);
        ASSERT_GT(refl.size(), 50u);
        const std::string code(c.code);
        for (const Listed &e : refl) {
            const double d = e.d;
            const int i = d < list[1][0] ? 0 : 1;
            const double f = (d - list[i][0]) / (list[i + 1][0] - list[i][0]);
            const double la = list[i][1] + f * (list[i + 1][1] - list[i][1]),
                         lb = list[i][2] + f * (list[i + 1][2] - list[i][2]);
            double alpha = 0, beta = 0;
            if (code == "9") {
                alpha = a1 / d + la;
                beta = b0 + b1 / (d * d * d * d) + lb;
            } else if (code == "13") {
                alpha = 1.0 / (a1 * std::sqrt(2.0) * d) + la;
                beta = 1.0 / b0 + lb;
            } else {
                alpha = 2.0 / (A0 + (A1 + a1) * d + A0 - A1 / d);
                beta = 2.0 / (B0 + b0 + (B1 + b1) * d + B0 - B1 / d);
            }
            EXPECT_NEAR(e.alpha, alpha, 2e-6 + 2e-6 * alpha) << "d " << d;
            EXPECT_NEAR(e.beta, beta, 2e-6 + 2e-6 * beta) << "d " << d;
        }
        // The listing says so for either kind of file.
        const std::string out = text_of(dir.path() / "lab6tof.out");
        EXPECT_EQ(out.find("Profile function 10 takes no alpha/beta list") != std::string::npos,
                  code == "10");
    }
}

// Profile matching without atoms starts each reflection's intensity from the observed count
// at the point where its peak lies: a zero given in the resolution file (the control file's
// 0) starts the same run as the same zero given in the control file.
TEST(Tof_Peak_Span_Run, AProfileMatchingStartsAtThePeakWhereverItsZeroIsGiven) {
    const Case cases[] = {{"9", 300.0, 5.0, 1.0},
                          {"13", 300.0, 0.0, 1.0},
                          {"7", 300.0, 0.0, 1.0},
                          {"10", 300.0, 0.0, 1.0}};
    for (Case c : cases) {
        c.no_atoms = true;
        SCOPED_TRACE(std::string("code ") + c.code);
        std::vector<Profile> profiles;
        for (int res : {0, c.code == std::string("10") ? 6 : 5}) {
            Case v = c;
            v.res = res;
            lkrn_test::Scratch_Dir dir;
            std::ofstream(dir.path() / "lab6tof.pcr") << control_file(v);
            std::ofstream(dir.path() / "PG3_17541.xye") << data_file(v.shift);
            if (res != 0)
                std::ofstream(dir.path() / "lab6tof.irf") << resolution_file(v);
            const auto run = lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path());
            ASSERT_EQ(run.status, 0) << run.out;
            profiles.push_back(profile_of(dir.path() / "lab6tof.prf"));
        }
        EXPECT_GT(expect_same_profiles(profiles, 1e-4, 0), 500.0);
    }
}

// The .spr file of a profile-matching run: each listed point lies at the calculated position
// of one of its reflections (the zero of the resolution file included), and the first and last
// reflection of a line (known by the positions the line gives) have a share there exactly
// when their reach holds the point.
TEST(Tof_Peak_Span_Run, TheSprFileListsPeaksWhereTheyLie) {
    const Case cases[] = {{"9", 0.0, 0.0, 3.0},
                          {"13", 0.0, 0.0, 3.0},
                          {"10", 300.0, 0.0, 3.0},
                          {"9", 300.0, 0.0, 1.0, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("code ") + c.code + " shift " + std::to_string(c.shift) +
                     " resolution file kind " + std::to_string(c.res));
        lkrn_test::Scratch_Dir dir;
        std::string pcr = control_file(c);
        EXPECT_TRUE(
            replace(pcr, "   2   0   1   0   0   0   1  10", "  -1   0   1   0   0   0   1  10"));
        EXPECT_TRUE(replace(pcr, "   2   0   0   0   0   0   0       203.7650",
                            "   2   0   0   2   0   0   0       203.7650"));
        std::ofstream(dir.path() / "lab6tof.pcr") << pcr;
        std::ofstream(dir.path() / "PG3_17541.xye") << data_file(c.shift);
        if (c.res != 0)
            std::ofstream(dir.path() / "lab6tof.irf") << resolution_file(c);
        const auto run = lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path());
        ASSERT_EQ(run.status, 0) << run.out;
        double rb = 0;
        const auto refl = listed_reflections(text_of(dir.path() / "lab6tof.out"), rb);
        const Profile prf = profile_of(dir.path() / "lab6tof.prf");
        ASSERT_GT(refl.size(), 50u);
        const bool crossover = std::string(c.code) == "10";
        const double zero = Zero + c.shift;
        // A listed reflection by its stored position.
        auto find = [&](double stored) -> const Listed * {
            for (const Listed &e : refl)
                if (std::abs(e.tof - stored) < 0.002)
                    return &e;
            return nullptr;
        };
        std::istringstream spr(text_of(dir.path() / "lab6tof.spr"));
        std::string line;
        for (int h = 0; h < 4; ++h)
            std::getline(spr, line);
        int lines = 0;
        while (std::getline(spr, line)) {
            int k = 0, i = 0, n1 = 0, n2 = 0;
            double f5, f6, f7, f8, x, t1, t2;
            ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d %d %lf %lf %lf %lf %lf %lf %lf", &k, &i,
                                  &n1, &n2, &f5, &f6, &f7, &f8, &x, &t1, &t2),
                      11)
                << line;
            std::vector<double> share;
            while (static_cast<int>(share.size()) < n2 - n1 + 1) {
                ASSERT_TRUE(std::getline(spr, line));
                std::istringstream row(line);
                for (double v; row >> v;)
                    share.push_back(v);
            }
            ++lines;
            const Listed *first = find(t1), *last = find(t2);
            if (first == nullptr || last == nullptr || i >= static_cast<int>(prf.points.size()))
                continue; // a reflection of the excluded regions: not listed
            ASSERT_NEAR(x, prf.points[static_cast<std::size_t>(i - 1)].x, 0.002);
            const double next = prf.points[static_cast<std::size_t>(i)].x;
            auto centre = [&](const Listed &e) { return e.tof + (crossover ? 0.0 : zero); };
            // The point at or below the peak of one of its reflections.
            bool at_peak = false;
            for (const Listed *e : {first, last})
                at_peak = at_peak || (x <= centre(*e) + 0.002 && centre(*e) < next + 0.002);
            EXPECT_TRUE(at_peak || n2 - n1 > 1) << "point " << i << " at " << x;
            for (const auto &[e, v] : {std::pair{first, share.front()}, {last, share.back()}}) {
                const double left = c.wdt * (e->Hw + 1.3862944 / e->alpha);
                const double right = c.wdt * (e->Hw + 1.3862944 / e->beta);
                const double dx = x - centre(*e);
                if (dx < -left - 0.01 || dx > right + 0.01) {
                    EXPECT_EQ(v, 0.0) << "a share beyond the reach at " << x;
                } else if (dx > -left + 0.01 && dx < right - 0.01) {
                    EXPECT_GT(v, 0.0) << "no share within the reach at " << x;
                }
            }
        }
        EXPECT_GT(lines, 30);
    }
}

// The crossover code places its peaks by its own calibration, without the quadratic term:
// a refinement with the analysis of the refinement gives the same files with Dtt2 0 and 400,
// but for the lines that give Dtt2 and the times of the run.
TEST(Tof_Peak_Span_Run, TheCrossoverCodeHasNoUseForTheQuadraticTerm) {
    lkrn_test::Scratch_Dir dir;
    auto run_with = [&](const std::string &dtt2) {
        const fs::path folder = dir.path() / ("dtt2_" + dtt2.substr(dtt2.find_first_not_of(' ')));
        fs::create_directories(folder);
        std::string t = text_of(Lab6_Tof / "lab6tof.pcr");
        const std::string zero =
            "     1.200    0.00 22591.860    0.00     0.000    0.00    90.000   0\n";
        const std::string ab = "    0.000000    0.000000    0.000000    1.053870    0.306885    "
                               "0.051006\n        0.00        0.00        0.00        0.00       "
                               " 0.00        0.00";
        for (const auto &[from, to] : std::vector<std::pair<std::string, std::string>>{
                 {"  -1   9  -5   2", "  -1  10  -5   2"},
                 {"   0   9   -1      0", "   0  10   -1      0"},
                 {zero, "     1.200    0.00 22591.860    0.00" + dtt2 +
                            "    0.00    90.000   0\n"
                            "!   Zerot/Code    Dtt1t/Code    Dtt2t/Code    x-cross/Code   "
                            "Width/Code\n"
                            "        1.2000    22591.8600        0.0000        0.0000        "
                            "0.0000\n"
                            "          0.00          0.00          0.00          0.00          "
                            "0.00\n"},
                 {ab, ab + "\n    0.000000    0.000000    0.000000    0.000000   0.000000   "
                           "0.000000\n        0.00        0.00        0.00        0.00        "
                           "0.00        0.00"},
                 // The analysis of the refinement (Ana 1).
                 {"   0   0   1   0   0   0   1  10   0   0   0",
                  "   0   0   1   0   0   0   1  10   0   0   1"}})
            EXPECT_TRUE(replace(t, from, to)) << from;
        std::ofstream(folder / "lab6tof.pcr") << t;
        fs::copy_file(Lab6_Tof / "PG3_17541.xye", folder / "PG3_17541.xye");
        const auto run = lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, folder);
        EXPECT_EQ(run.status, 0) << run.out;
        std::vector<std::vector<std::string>> files;
        for (const char *f : {"lab6tof.sum", "lab6tof.prf"}) {
            std::istringstream in(text_of(folder / f));
            std::vector<std::string> kept;
            for (std::string line; std::getline(in, line);)
                if (line.find("Date:") == std::string::npos &&
                    line.find("CPU Time:") == std::string::npos &&
                    line.find(" minutes") == std::string::npos &&
                    line.find("dtt2 (TOF=TOFo+dtt2*dsp*dsp)") == std::string::npos &&
                    line.find("22591.85938") == std::string::npos)
                    kept.push_back(line);
            files.push_back(kept);
        }
        return files;
    };
    const auto plain = run_with("     0.000");
    const auto quadratic = run_with("   400.000");
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_NE(plain[0].size(), 0u);
    EXPECT_NE(std::find_if(plain[0].begin(), plain[0].end(),
                           [](const std::string &l) {
                               return l.find("ANALYSIS OF THE REFINEMENT") != std::string::npos;
                           }),
              plain[0].end());
    ASSERT_EQ(quadratic.size(), 2u);
    for (std::size_t f = 0; f < 2; ++f) {
        EXPECT_EQ(plain[f].size(), quadratic[f].size()) << f;
        for (std::size_t i = 0; i < std::min(plain[f].size(), quadratic[f].size()); ++i)
            if (plain[f][i] != quadratic[f][i]) {
                ADD_FAILURE() << (f == 0 ? "lab6tof.sum" : "lab6tof.prf") << " line " << i + 1
                              << ":\n"
                              << plain[f][i] << "\n"
                              << quadratic[f][i];
                break;
            }
    }
}

// A shift list of the resolution file (LIST_SHIFT, d and shift) that moves every peak by the
// same S microseconds is a zero moved by S: the same profile and the same intensities, for
// every code, the reflections generated or read from the list of the run before, S above
// or below. The first ordering of the points placed the peaks without the shift, and each
// peak was summed only where its unshifted reach and its shifted one overlapped.
TEST(Tof_Peak_Span_Run, AShiftListMovesThePeaksAsAZeroDoes) {
    struct Shifted {
        Case c;
        double S;
    };
    const Shifted cases[] = {
        {{"9", 0.0, 5.0, 1.0, 5}, 500.0},        {{"13", 0.0, 0.0, 1.0, 5}, -400.0},
        {{"7", 0.0, 0.0, 1.0, 5}, 500.0},        {{"10", 0.0, 0.0, 1.0, 5}, 500.0},
        {{"10", 0.0, 0.0, 1.0, 6}, -400.0},      {{"9", 0.0, 0.0, 1.0, 5, true}, -400.0},
        {{"13", 0.0, 5.0, 1.0, 5, true}, 500.0},
    };
    for (const Shifted &sc : cases) {
        SCOPED_TRACE(std::string("code ") + sc.c.code + " resolution file kind " +
                     std::to_string(sc.c.res) + " shift " + std::to_string(sc.S) +
                     (sc.c.listed ? " from the reflection file" : ""));
        std::vector<Profile> profiles;
        std::vector<std::vector<Listed>> lists;
        for (bool by_list : {false, true}) {
            Case v = sc.c;
            v.shift = sc.S;
            lkrn_test::Scratch_Dir dir;
            std::string pcr = control_file(v);
            if (by_list && v.res == 5 && std::string(v.code) == "10")
                ASSERT_TRUE(replace(pcr, fixed(Zero + sc.S, 14, 4) + "    22591.8600",
                                    fixed(Zero, 14, 4) + "    22591.8600"));
            std::ofstream(dir.path() / "lab6tof.pcr") << pcr;
            std::ofstream(dir.path() / "PG3_17541.xye") << data_file(v.shift);
            std::string irf = resolution_file(v);
            if (by_list) {
                // The zeros (the thermal one too) as they were, the shift from the list.
                const std::string moved = fixed(Zero + sc.S, 0, 3), kept = fixed(Zero, 0, 3);
                ASSERT_TRUE(replace(irf, "ZD2TOF " + moved, "ZD2TOF " + kept));
                if (v.res == 6)
                    ASSERT_TRUE(replace(irf, "ZD2TOT " + moved, "ZD2TOT " + kept));
                ASSERT_TRUE(replace(irf, "END\n",
                                    "LIST_SHIFT 2\n0.2 " + fixed(sc.S, 0, 1) + "\n6.0 " +
                                        fixed(sc.S, 0, 1) + "\nEND\n"));
            }
            std::ofstream(dir.path() / "lab6tof.irf") << irf;
            if (v.listed)
                ASSERT_EQ(lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path()).status, 0);
            const auto run = lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path());
            ASSERT_EQ(run.status, 0) << run.out;
            double rb = 0;
            lists.push_back(listed_reflections(text_of(dir.path() / "lab6tof.out"), rb));
            profiles.push_back(profile_of(dir.path() / "lab6tof.prf"));
        }
        ASSERT_GT(lists[0].size(), 50u);
        ASSERT_EQ(lists[0].size(), lists[1].size());
        for (std::size_t k = 0; k < lists[0].size(); ++k) {
            EXPECT_NEAR(lists[0][k].d, lists[1][k].d, 1e-6);
            EXPECT_NEAR(lists[0][k].Icalc, lists[1][k].Icalc, 1e-3 * lists[0][k].Icalc + 0.2)
                << "d " << lists[0][k].d;
        }
        expect_same_profiles(profiles, 1e-4, 0);
    }
}

// The Ikeda-Carpenter code takes the moderator's kappa in the fourth place of ALFBE: an
// alpha/beta list (alone or with the widths) replaces the instrument's alpha and beta terms,
// not kappa, which it does not give. The file's kappa makes the same run as the phase's; it
// was cleared with the replaced terms, and the run stopped on a kappa of 0 (or took the
// phase's alone).
TEST(Tof_Peak_Span_Run, AnAlphaBetaListKeepsTheFilesKappa) {
    const char *lists[] = {"LISTALFBET 3\n0.2 1.0 0.05\n2.0 0.1 0.03\n6.0 0.05 0.02\n",
                           "LIST_SIG_GAM_ALF_BET 3\n0.2 0.0 0.0 1.0 0.05\n2.0 0.0 0.0 0.1 0.03\n"
                           "6.0 0.0 0.0 0.05 0.02\n"};
    for (const char *list : lists)
        for (bool listed : {false, true}) {
            SCOPED_TRACE(std::string(list).substr(0, std::string(list).find(' ')) +
                         (listed ? " from the reflection file" : ""));
            std::vector<Profile> profiles;
            std::vector<std::vector<Listed>> found;
            for (bool in_file : {false, true}) {
                Case c{"13", 0.0, 0.0, 1.0, 5};
                c.listed = listed;
                lkrn_test::Scratch_Dir dir;
                std::string pcr = control_file(c);
                std::string irf = resolution_file(c);
                std::string alfbe = "ALFBE 0.0 0.0 0.0 0.0\n";
                if (in_file) {
                    ASSERT_TRUE(replace(pcr, "0.306885    0.051006", "0.306885    0.000000"));
                    alfbe = "ALFBE 0.0 0.0 0.0 0.051006\n";
                }
                ASSERT_TRUE(replace(irf, "END\n", alfbe + list + "END\n"));
                std::ofstream(dir.path() / "lab6tof.pcr") << pcr;
                std::ofstream(dir.path() / "PG3_17541.xye") << data_file(c.shift);
                std::ofstream(dir.path() / "lab6tof.irf") << irf;
                if (listed)
                    ASSERT_EQ(lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path()).status, 0);
                const auto run = lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path());
                ASSERT_EQ(run.status, 0) << run.out;
                double rb = 0;
                found.push_back(listed_reflections(text_of(dir.path() / "lab6tof.out"), rb));
                profiles.push_back(profile_of(dir.path() / "lab6tof.prf"));
            }
            ASSERT_GT(found[0].size(), 50u);
            ASSERT_EQ(found[0].size(), found[1].size());
            for (std::size_t k = 0; k < found[0].size(); ++k) {
                EXPECT_NEAR(found[0][k].alpha, found[1][k].alpha, 1e-6 * found[0][k].alpha);
                EXPECT_NEAR(found[0][k].Icalc, found[1][k].Icalc, 1e-3 * found[0][k].Icalc + 0.2)
                    << "d " << found[0][k].d;
            }
            ASSERT_EQ(profiles[0].points.size(), profiles[1].points.size());
            for (std::size_t i = 0; i < profiles[0].points.size(); ++i)
                EXPECT_NEAR(profiles[0].points[i].ycal, profiles[1].points[i].ycal,
                            0.011 + 1e-4 * profiles[0].points[i].ycal)
                    << "at " << profiles[0].points[i].x;
        }
}

// A resolution file of kind 6 with lookup lists: the listing gives the lists and says which of
// the file's terms they replace, as it does for kind 5, since the run uses the lists in their
// place (a sigma^2 list of 300 us^2 over a SIGMA line of 100 is a phase's Sig-0 of 300). The
// listing gave the file's terms alone, as if they were used.
TEST(Tof_Peak_Span_Run, AKindSixFileListsWhatItsListsReplace) {
    struct Listed_Case {
        const char *code, *list;
        std::vector<std::string> said;
        bool like_sig0; // the same run as the phase's Sig-0 of 300 without the list
    };
    const Listed_Case cases[] = {
        {"10",
         "LISTSIGGAM 2\n0.2 300.0 0.0\n6.0 300.0 0.0\n",
         {"      Variation of Sigma and Gamma FWHM parameters with d-spacing:",
          "            0.20000      300.000000        0.000000",
          "  The instrumental coefficients: sig_i and gamma_i have been put to zero! "},
         true},
        {"10",
         "LIST_SIG_GAM_ALF_BET 2\n0.2 300.0 0.0 0.1 0.03\n6.0 300.0 0.0 0.1 0.03\n",
         {"      Variation of Sigma and Gamma FWHM parameters with d-spacing:",
          "            6.00000      300.000000        0.000000",
          "  Profile function 10 takes no alpha/beta list: Alpha0_i, Beta0_i, Alpha1_i & "
          "Beta1_i are kept"},
         true},
        {"13",
         "LISTALFBET 2\n0.2 0.1 0.03\n6.0 0.1 0.03\n",
         {"      Variation of alpha and beta decay parameters with d-spacing:",
          "            0.20000        0.100000        0.030000",
          "  The instrumental coefficients: Alfa0_i, Beta0_i, Alfa1_i & Beta1_i have been put "
          "to zero! ",
          "  The alpha/beta list gives no kappa: Kappa_i is kept:       0.01000"},
         false},
    };
    for (const Listed_Case &lc : cases) {
        SCOPED_TRACE(std::string("code ") + lc.code + " " + lc.list);
        std::vector<Profile> profiles;
        for (bool with_list : {true, false}) {
            if (!with_list && !lc.like_sig0)
                break;
            Case c{lc.code, 0.0, 0.0, 1.0, 6};
            lkrn_test::Scratch_Dir dir;
            std::string pcr = control_file(c);
            std::string irf = resolution_file(c);
            if (with_list) {
                ASSERT_TRUE(replace(irf, "SIGMA 0.0 0.0 0.0\n",
                                    "SIGMA 0.0 0.0 100.0\nALFBE 0.0 0.0 0.0 0.01\n" +
                                        std::string(lc.list)));
            } else {
                ASSERT_TRUE(replace(pcr, Phase_Sigma, "    513.682     10.000    300.000"));
                ASSERT_TRUE(replace(irf, "SIGMA 0.0 0.0 0.0\n", "ALFBE 0.0 0.0 0.0 0.01\n"));
            }
            std::ofstream(dir.path() / "lab6tof.pcr") << pcr;
            std::ofstream(dir.path() / "PG3_17541.xye") << data_file(c.shift);
            std::ofstream(dir.path() / "lab6tof.irf") << irf;
            const auto run = lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path());
            ASSERT_EQ(run.status, 0) << run.out;
            if (with_list) {
                const std::string out = text_of(dir.path() / "lab6tof.out");
                for (const std::string &s : lc.said)
                    EXPECT_NE(out.find("\n" + s + "\n"), std::string::npos) << s;
            }
            profiles.push_back(profile_of(dir.path() / "lab6tof.prf"));
        }
        if (profiles.size() < 2)
            continue;
        expect_same_profiles(profiles, 1e-4, 0);
    }
}

// The lookup lists of a pattern share one column of d-spacings, in increasing d, and hold
// numbers: a list that gives its values at other d-spacings than the list before it, out of
// order, or a value of no number, is refused, naming the file and its line (and that of the
// earlier list). The earlier list's values were taken at the later one's d, a list in
// decreasing d gave its first entry at every d, and a value of no number went to the
// reflections near its d (a shift of nan left no reflection in the range), without a word. A
// free-format list that does not read is passed over (as the format has it) and leaves the
// earlier list as it was.
TEST(Tof_Peak_Span_Run, LookupListsShareOneColumnOfIncreasingDSpacings) {
    const std::string sigma = "LISTSIGGAM 3\n0.2 100.0 0.0\n2.0 300.0 0.0\n6.0 900.0 0.0\n";
    struct Lists {
        std::string lists, said; // said: empty when the file is taken
    };
    const Lists cases[] = {
        {sigma + "LISTALFBET 2\n0.5 0.1 0.03\n5.0 0.1 0.03\n",
         "line 9: LISTALFBET gives its values at other d-spacings than the list of line 5; the "
         "lists of a pattern share one column of d-spacings"},
        {"LIST_SIG_GAM_ALF_BET 2\n0.2 100.0 0.0 0.1 0.03\n6.0 900.0 0.0 0.1 0.03\n"
         "LIST_SHIFT 3\n0.2 0.0\n2.0 0.0\n6.0 0.0\n",
         "line 8: LIST_SHIFT gives its values at other d-spacings than the list of line 5; the "
         "lists of a pattern share one column of d-spacings"},
        {sigma + "LIST_SIG_GAM_ALF_BET_SHIFT 3\n0.2 100.0 0.0 0.1 0.03 0.0\n"
                 "2.5 300.0 0.0 0.1 0.03 0.0\n6.0 900.0 0.0 0.1 0.03 0.0\n",
         "line 9: LIST_SIG_GAM_ALF_BET_SHIFT gives its values at other d-spacings than the list "
         "of line 5; the lists of a pattern share one column of d-spacings"},
        {"LISTSIGGAM 3\n6.0 900.0 0.0\n2.0 300.0 0.0\n0.2 100.0 0.0\n",
         "line 5: LISTSIGGAM entry 2 is at d = 2.00000, below the d of the entry before it"},
        {"LIST_SIG_GAM_ALF_BET 3\n0.2 100.0 0.0 0.1 0.03\n6.0 900.0 0.0 0.1 0.03\n"
         "2.0 300.0 0.0 0.1 0.03\n",
         "line 5: LIST_SIG_GAM_ALF_BET entry 3 is at d = 2.00000, below the d of the entry before "
         "it"},
        {"LIST_SHIFT 2\n0.2 300.0\n6.0 nan\n",
         "line 5: LIST_SHIFT entry 2 holds a value that is no finite number"},
        {"LIST_SIG_GAM_ALF_BET 2\n0.2 100.0 inf 0.1 0.03\n6.0 900.0 0.0 0.1 0.03\n",
         "line 5: LIST_SIG_GAM_ALF_BET entry 1 holds a value that is no finite number"},
        {sigma + "LIST_SHIFT 3\n0.2 0.0\n2.0 0.0\n6.0 0.0\n", ""},
        {sigma + "LISTALFBET 3\n0.5 0.0 0.0\n5.0 x 0.0\n", ""},
    };
    std::vector<Profile> profiles;
    for (std::size_t i = 0; i <= std::size(cases); ++i) {
        // The last run: the sigma^2 list alone, which the files taken must give.
        const Lists lc = i < std::size(cases) ? cases[i] : Lists{sigma, ""};
        SCOPED_TRACE(lc.lists);
        Case c{"9", 0.0, 0.0, 1.0, 5};
        lkrn_test::Scratch_Dir dir;
        std::string irf = resolution_file(c);
        ASSERT_TRUE(replace(irf, "END\n", lc.lists + "END\n"));
        std::ofstream(dir.path() / "lab6tof.pcr") << control_file(c);
        std::ofstream(dir.path() / "PG3_17541.xye") << data_file(c.shift);
        std::ofstream(dir.path() / "lab6tof.irf") << irf;
        const auto run = lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path());
        if (!lc.said.empty()) {
            EXPECT_NE(run.status, 0);
            EXPECT_NE(run.out.find(" => Instrumental Resolution File lab6tof.irf, " + lc.said),
                      std::string::npos)
                << run.out;
            EXPECT_FALSE(fs::exists(dir.path() / "lab6tof.prf"));
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.out;
        profiles.push_back(profile_of(dir.path() / "lab6tof.prf"));
    }
    ASSERT_EQ(profiles.size(), 3u);
    for (std::size_t k = 0; k < 2; ++k) {
        ASSERT_EQ(profiles[k].points.size(), profiles[2].points.size());
        for (std::size_t i = 0; i < profiles[2].points.size(); ++i)
            EXPECT_NEAR(profiles[k].points[i].ycal, profiles[2].points[i].ycal,
                        0.011 + 1e-4 * profiles[2].points[i].ycal)
                << "run " << k << " at " << profiles[2].points[i].x;
    }
}

// A peak whose rise is all but instant (alpha of 1e30 per us, from an alpha/beta list or from
// the phase's terms) is the peak of a rise of 1e4 per us, far faster than its width, for the
// back-to-back exponentials, the crossover and the Ikeda-Carpenter shape: the exponent of the
// Gaussian part was taken as the difference of two numbers of 1e62 that agree in all their
// digits, and the profile came out infinite (or not a number) without a word; the
// Ikeda-Carpenter shape converted a count of its factors beyond the range of an int.
TEST(Tof_Peak_Span_Run, APeakOfAnInstantRiseIsComputed) {
    struct Rise {
        const char *code, *list, *instant, *fast; // the list's alpha, or the phase's terms
    };
    const Rise cases[] = {
        {"9", "LISTALFBET 2\n0.2 A 0.0\n6.0 A 0.0\n", "1.0e30", "1.0e4"},
        {"13", "LISTALFBET 2\n0.2 A 0.0\n6.0 A 0.0\n", "1.0e30", "1.0e4"},
        {"13", nullptr, "    0.000000    0.000000    1.0e-30     1.053870    0.000000    0.051006",
         "    0.000000    0.000000    1.0e-4      1.053870    0.000000    0.051006"},
        {"10", nullptr, "    0.000000    0.000000    1.0e-30     1.053870    0.000000    0.051006",
         "    0.000000    0.000000    1.0e-4      1.053870    0.000000    0.051006"},
    };
    for (const Rise &rc : cases) {
        SCOPED_TRACE(std::string("code ") + rc.code + (rc.list != nullptr ? " list" : " phase"));
        std::vector<Profile> profiles;
        for (const char *rise : {rc.instant, rc.fast}) {
            Case c{rc.code, 0.0, 0.0, 1.0, 5};
            lkrn_test::Scratch_Dir dir;
            std::string pcr = control_file(c);
            std::string irf = resolution_file(c);
            if (rc.list != nullptr) {
                std::string list = rc.list;
                while (replace(list, " A ", std::string(" ") + rise + " ")) {
                }
                ASSERT_TRUE(replace(irf, "END\n", list + "END\n"));
            } else {
                ASSERT_TRUE(replace(pcr, Phase_Alpha_Beta, rise));
            }
            std::ofstream(dir.path() / "lab6tof.pcr") << pcr;
            std::ofstream(dir.path() / "PG3_17541.xye") << data_file(c.shift);
            std::ofstream(dir.path() / "lab6tof.irf") << irf;
            const auto run = lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path());
            ASSERT_EQ(run.status, 0) << run.out;
            profiles.push_back(profile_of(dir.path() / "lab6tof.prf"));
        }
        EXPECT_GT(expect_same_profiles(profiles, 1e-3, 1), 500.0);
    }
}

// A time-of-flight pseudo-Voigt peak (code 7) of no width, every width term 0 in the phase and
// in the resolution file (its terms or its sigma^2/gamma list), is no peak that a point holds:
// kstr stops before the first cycle naming the width terms. It listed every reflection with
// Hw 0 and Icalc 0, the calculated pattern the background alone, and a Bragg R-factor of 0.
// The exponential shapes (codes 9 and 13) of no Gaussian width are the exponentials alone: the
// same run as a Gaussian variance of 1e-8 us^2.
TEST(Tof_Peak_Span_Run, APeakOfNoWidthStopsTheRunUnlessItHasExponentials) {
    struct Widthless {
        const char *code, *irf; // the resolution file's widths
        bool stops;
    };
    const Widthless cases[] = {
        {"7", "SIGMA 0.0 0.0 0.0\n", true},
        {"7", "LISTSIGGAM 2\n0.2 0.0 0.0\n6.0 0.0 0.0\n", true},
        {"9", "SIGMA 0.0 0.0 0.0\n", false},
        {"13", "LISTSIGGAM 2\n0.2 0.0 0.0\n6.0 0.0 0.0\n", false},
    };
    for (const Widthless &w : cases) {
        SCOPED_TRACE(std::string("code ") + w.code + " " + w.irf);
        std::vector<Profile> profiles;
        for (const char *sig0 : {"      0.000", "     1.0e-8"}) {
            // Eight widths of reach, as the example: at one a point just at the end of a
            // reach is in or out by the 0.02 us of the Gaussian.
            Case c{w.code, 0.0, 0.0, 8.0, 5};
            lkrn_test::Scratch_Dir dir;
            std::string pcr = control_file(c);
            ASSERT_TRUE(replace(pcr, Phase_Sigma, "      0.000      0.000" + std::string(sig0)));
            ASSERT_TRUE(replace(pcr, Phase_Gamma, "    0.0000    0.0000    0.0000"));
            std::string irf = resolution_file(c);
            ASSERT_TRUE(replace(irf, "SIGMA 0.0 0.0 0.0\n", w.irf));
            std::ofstream(dir.path() / "lab6tof.pcr") << pcr;
            std::ofstream(dir.path() / "PG3_17541.xye") << data_file(c.shift);
            std::ofstream(dir.path() / "lab6tof.irf") << irf;
            const auto run = lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path());
            if (w.stops) {
                EXPECT_NE(run.status, 0);
                EXPECT_NE(run.out.find(": Sig-2 = 0.00000, Sig-1 = 0.00000, Sig-0 = 0.00000, "
                                       "Gam-2 = 0.00000, Gam-1 = 0.00000, Gam-0 = 0.00000; it "
                                       "must be above 0"),
                          std::string::npos)
                    << run.out;
                EXPECT_NE(run.out.find(" => Phase 1, pattern 1: the time-of-flight FWHM is 0.00000 "
                                       "at d ="),
                          std::string::npos)
                    << run.out;
                EXPECT_FALSE(fs::exists(dir.path() / "lab6tof.prf"));
                break;
            }
            ASSERT_EQ(run.status, 0) << run.out;
            profiles.push_back(profile_of(dir.path() / "lab6tof.prf"));
        }
        if (w.stops)
            continue;
        EXPECT_GT(expect_same_profiles(profiles, 1e-3, 1), 500.0);
    }
}

// An alpha or beta that an alpha/beta list brings below 0 stops the run naming the list's
// value beside the phase's terms, and that the list stands in for the resolution file's own
// terms, which it sets to zero: the terms alone (alph1 = 0.306885 for an alpha of -3.6) gave no
// reason, and a list of alpha 0 in place of a file's positive terms was not named at all.
// alpha = a0 + a1/d + list (code 9), beta = 1/b0 + list (code 13).
TEST(Tof_Peak_Span_Run, AListThatTakesAnExponentialBelowZeroIsNamed) {
    const std::string replaced = " (in place of its Alfa0_i, Beta0_i, Alfa1_i & Beta1_i, put to "
                                 "zero); it must be above 0";
    struct Below {
        const char *code, *list;
        std::vector<std::string> said;
        bool file_terms = false; // the file's alpha and beta terms, the phase's alpha ones 0
    };
    const Below cases[] = {
        {"9",
         "LISTALFBET 2\n0.2 -5.0 0.03\n6.0 -5.0 0.03\n",
         {"alph0 = 0.00000, alph1 = 0.306885, the resolution file's alpha/beta list = -5.00000" +
          replaced}},
        {"13",
         "LISTALFBET 2\n0.2 0.1 -2.0\n6.0 0.1 -2.0\n",
         {"the time-of-flight beta is -1.05112 at d =",
          ": beta0 = 1.05387, the resolution file's alpha/beta list = -2.00000" + replaced}},
        {"9",
         "LISTALFBET 2\n0.2 0.0 0.03\n6.0 0.0 0.03\n",
         {"the time-of-flight alpha is 0.00000 at d =",
          ": alph0 = 0.00000, alph1 = 0.00000, the resolution file's alpha/beta list = 0.00000" +
              replaced},
         true},
    };
    for (const Below &b : cases) {
        SCOPED_TRACE(std::string("code ") + b.code + " " + b.list);
        Case c{b.code, 0.0, 0.0, 1.0, 5};
        lkrn_test::Scratch_Dir dir;
        std::string irf = resolution_file(c);
        std::string pcr = control_file(c);
        if (b.file_terms) {
            ASSERT_TRUE(replace(irf, "END\n", "ALFBE 0.5 1.05387 0.306885 0.051006\nEND\n"));
            ASSERT_TRUE(replace(pcr, Phase_Alpha_Beta,
                                "    0.000000    0.000000    0.000000    1.053870    0.000000"
                                "    0.051006"));
        }
        ASSERT_TRUE(replace(irf, "END\n", std::string(b.list) + "END\n"));
        std::ofstream(dir.path() / "lab6tof.pcr") << pcr;
        std::ofstream(dir.path() / "PG3_17541.xye") << data_file(c.shift);
        std::ofstream(dir.path() / "lab6tof.irf") << irf;
        const auto run = lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path());
        EXPECT_NE(run.status, 0);
        for (const std::string &s : b.said)
            EXPECT_NE(run.out.find(s), std::string::npos) << s << "\n" << run.out;
    }
}

// The hkl shift of the cubic quadratic model (ModS 114), F D2 (h^2 + k^2 + l^2) with
// F = -d^3 Dtt1/100, is -d Dtt1 a^2 D2/100 for every reflection of a cubic cell: the peaks of
// D2 = -0.05 lie where Dtt1 (1 - a^2 D2/100) puts them, and the two runs are one, for the
// reflections generated or read from the list of the run before. The first ordering of the
// points placed each peak without its shift, and cut it.
TEST(Tof_Peak_Span_Run, AnHklShiftMovesThePeaksAsTheirDtt1Does) {
    constexpr double D2 = -0.05, a = 4.15;
    const Case cases[] = {
        {"9", 0.0, 0.0, 1.0}, {"13", 0.0, 5.0, 1.0}, {"9", 0.0, 0.0, 1.0, 0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("code ") + c.code + (c.listed ? " from the reflection file" : ""));
        std::vector<Profile> profiles;
        for (bool model : {true, false}) {
            lkrn_test::Scratch_Dir dir;
            std::string pcr = control_file(c);
            if (model) {
                ASSERT_TRUE(replace(pcr, "       203.7650   0   0\n",
                                    "       203.7650   0   1\n!Jvi Jdi Hel Sol Mom Ter  N_Domains\n"
                                    "   0   0   0   1   0   0   0\n"));
                const std::string shape = "   0.00000    0.00   0.00000    0.00            Shape: "
                                          "Shp1 CShp1 & Shp2 CShp2\n";
                ASSERT_TRUE(replace(pcr, shape,
                                    shape +
                                        "!   Shift1    Shift2    Shift3    ModS\n"
                                        "   0.00000   0.00000   0.00000     114\n"
                                        "      0.00      0.00      0.00\n!   D2_200\n" +
                                        fixed(D2, 12, 7) +
                                        "\n        0.00\n!   D4_400      D4_220\n"
                                        "   0.0000000   0.0000000\n        0.00        0.00\n"));
            } else {
                ASSERT_TRUE(replace(pcr, "    0.00 22591.860    0.00",
                                    "    0.00" + fixed(Dtt1 * (1.0 - a * a * D2 / 100.0), 10, 3) +
                                        "    0.00"));
            }
            std::ofstream(dir.path() / "lab6tof.pcr") << pcr;
            std::ofstream(dir.path() / "PG3_17541.xye") << data_file(c.shift);
            if (c.listed)
                ASSERT_EQ(lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path()).status, 0);
            const auto run = lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path());
            ASSERT_EQ(run.status, 0) << run.out;
            profiles.push_back(profile_of(dir.path() / "lab6tof.prf"));
        }
        expect_same_profiles(profiles, 1e-3, 1);
    }
}

} // namespace tof_peak_span_run

namespace tof_peak_span_run {

namespace {

// Peaks on the points: a = 4 A and Dtt1 = 5000 put (200) at 10000 us and (100) at 20000 us
// exactly, on a grid of 1 us from 6000 us. With a Gaussian variance sigma2 (us^2) and, when
// data is given, the scale refined from 90 against it.
Profile on_grid_run(const char *code, const char *sigma2, const std::string &data, double &scale) {
    Case c{code, 0.0, 0.0, 8.0, 5};
    lkrn_test::Scratch_Dir dir;
    std::string pcr = control_file(c);
    for (const auto &[from, to] : std::vector<std::pair<std::string, std::string>>{
             {"   6777.0815     14.2202 103815.5135", "   6000.0000      1.0000  25000.0000"},
             {"! Excluded regions (LowT  HighT) for Pattern#  1\n        0.00    12000.00\n"
              "   100000.00   200000.00\n",
              ""},
             {"  -5   2   0", "  -5   0   0"},
             {Phase_Sigma, "      0.000      0.000" + fixed(std::atof(sigma2), 11, 8)},
             {Phase_Gamma, "    0.0000    0.0000    0.0000"},
             {"   4.150000   4.150000   4.150000", "   4.000000   4.000000   4.000000"}})
        EXPECT_TRUE(replace(pcr, from, to)) << from;
    if (!data.empty()) {
        EXPECT_TRUE(replace(pcr, "       0    !Number", "       1    !Number"));
        EXPECT_TRUE(replace(pcr, "   100.00000  0.0000", "    90.00000  0.0000"));
        EXPECT_TRUE(replace(pcr, "     0.00000     0.00", "    11.00000     0.00"));
        EXPECT_TRUE(replace(pcr, "  0  0.10  1.00", " 10  0.10  1.00"));
    }
    std::ofstream(dir.path() / "lab6tof.pcr") << pcr;
    std::ofstream(dir.path() / "lab6tof.irf")
        << "On-grid bank\nZD2TOF 0.000 5000.000 0.000\nTWOTH 90.0\nSIGMA 0.0 0.0 0.0\nEND\n";
    std::ofstream points(dir.path() / "PG3_17541.xye");
    if (data.empty()) {
        for (int t = 6000; t <= 25000; ++t)
            points << fixed(t, 10, 4) << "      40.0000       6.3246\n";
    } else {
        points << data;
    }
    points.close();
    const auto run = lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.out;
    if (!data.empty()) {
        const std::string out = text_of(dir.path() / "lab6tof.out");
        const std::string head = "Scale_ph1_pat1 ";
        const std::size_t at = out.rfind(head);
        scale = at == std::string::npos ? 0.0 : std::atof(out.c_str() + at + head.size());
    }
    return profile_of(dir.path() / "lab6tof.prf");
}

} // namespace

// A back-to-back exponential peak (code 9) or an Ikeda-Carpenter one (code 13) of no Gaussian
// width is the exponentials alone, and a point on its very instant takes their meeting value
// (the top of the first, 0 for the second, which rises from there), as a Gaussian variance of
// 1e-8 us^2 does: that point was 0/0, the calculated pattern there not
// a number, every R-factor not a number, and a refinement stopped on a singular matrix. The
// scale refined against the profile of the run of 1e-8 comes back to 100 from 90.
TEST(Tof_Peak_Span_Run, AnExponentialPeakOfNoWidthHasAValueOnItsInstant) {
    for (const char *code : {"9", "13"}) {
        SCOPED_TRACE(std::string("code ") + code);
        double scale = 0.0;
        std::vector<Profile> profiles;
        for (const char *sigma2 : {"0.0", "1.0e-8"})
            profiles.push_back(on_grid_run(code, sigma2, "", scale));
        ASSERT_EQ(profiles[0].points.size(), 19001u);
        for (const double T : {10000.0, 20000.0})
            ASSERT_EQ(profiles[0].points[static_cast<std::size_t>(T - 6000.0)].x, T);
        EXPECT_GT(expect_same_profiles(profiles, 1e-3, 1), 1000.0);

        std::string data;
        for (const Point &p : profiles[1].points)
            data +=
                fixed(p.x, 10, 4) + fixed(p.ycal, 13, 4) + fixed(std::sqrt(p.ycal), 13, 4) + "\n";
        on_grid_run(code, "0.0", data, scale);
        EXPECT_NEAR(scale, 100.0, 0.05);
    }
}

} // namespace tof_peak_span_run

namespace tof_peak_span_run {

// The ticks of the .pl2 file (Prf 5) and of the IGOR text file (Prf 2) stand where the profile
// puts each peak, at Zero + Dtt1 d + Dtt2 d^2 by hand (the crossover code without the quadratic
// term), the calibration in the control file or in a resolution file: the .pl2 ticks took Dtt1
// and Dtt2 for the SyCos and SySin displacements of a 2theta scan, thousands of microseconds
// off, and the IGOR ticks had neither the quadratic term nor the resolution file's zero.
TEST(Tof_Peak_Span_Run, TheTickFilesStandAtThePeaks) {
    const Case cases[] = {
        {"9", 300.0, 5.0, 1.0}, {"13", 300.0, 5.0, 1.0, 5}, {"10", 300.0, 5.0, 1.0, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("code ") + c.code + " resolution file kind " +
                     std::to_string(c.res));
        const double dtt2 = std::string(c.code) == "10" ? 0.0 : c.dtt2;
        std::vector<double> hand;
        for (const char *prf : {"5", "2"}) {
            SCOPED_TRACE(std::string("Prf ") + prf);
            lkrn_test::Scratch_Dir dir;
            std::string pcr = control_file(c);
            ASSERT_TRUE(replace(pcr, "   2   0   1   0   0   0   1  10",
                                std::string("   2   0   1   0   0   0   ") + prf + "  10"));
            std::ofstream(dir.path() / "lab6tof.pcr") << pcr;
            std::ofstream(dir.path() / "PG3_17541.xye") << data_file(c.shift);
            if (c.res != 0)
                std::ofstream(dir.path() / "lab6tof.irf") << resolution_file(c);
            const auto run = lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path());
            ASSERT_EQ(run.status, 0) << run.out;
            if (prf[0] == '5') {
                std::istringstream in(text_of(dir.path() / "lab6tof.pl2"));
                for (std::string line; std::getline(in, line);) {
                    double x = 0;
                    int height = 0, h = 0, k = 0, l = 0;
                    if (std::sscanf(line.c_str(), "%lf %d (%d %d %d)", &x, &height, &h, &k, &l) !=
                        5)
                        continue;
                    const double d = 4.15 / std::sqrt(h * h + k * k + l * l);
                    hand.push_back(Zero + c.shift + Dtt1 * d + dtt2 * d * d);
                    EXPECT_NEAR(x, hand.back(), 0.02) << line;
                }
                EXPECT_GT(hand.size(), 50u);
                continue;
            }
            // The IGOR ticks of the one phase, reflection by reflection as in the .pl2 file.
            const std::string text = text_of(dir.path() / "lab6tof.prf");
            const std::string head = "WAVES     Phase1, tik1\nBEGIN\n";
            const std::size_t at = text.find(head);
            ASSERT_NE(at, std::string::npos);
            std::istringstream in(text.substr(at + head.size()));
            std::size_t i = 0;
            for (double x = 0, level = 0; in >> x >> level; ++i)
                if (i < hand.size())
                    EXPECT_NEAR(x, hand[i], 0.02) << i;
            EXPECT_EQ(i, hand.size());
        }
    }
}

} // namespace tof_peak_span_run
