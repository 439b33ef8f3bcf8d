// The displacement term SyCos as kstr computes it: cos 2theta for neutron jobs and for Ilo 3
// and -2, cos theta otherwise (the form the listings and outputs name), and a reflection
// carried past the highest generated 2theta by the refinement, which a second run from the
// written file no longer generates.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace displacement_form_run {

const fs::path Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

std::size_t line_after(const std::vector<std::string> &lines, const std::string &head) {
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].rfind(head, 0) == 0)
            return i + 1;
    ADD_FAILURE() << "no line " << head;
    return 0;
}

std::vector<std::string> words(const std::string &line) {
    std::istringstream in(line.substr(0, line.find('!')));
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

std::string joined(const std::vector<std::string> &w) {
    std::string l;
    for (const auto &x : w)
        l += "   " + x;
    return l;
}

struct Profile {
    std::vector<double> x, y;
};

// kstr's calculated pattern (x y_obs y_calc ... of the Prf 6 file) for the pattern of the
// example with Job, Ilo and SyCos set.
Profile calculated(const std::string &example, int job, int ilo, double sycos) {
    lkrn_test::Scratch_Dir dir;
    for (const auto &e : fs::directory_iterator(Examples / example))
        fs::copy_file(e.path(), dir.path() / e.path().filename());
    const fs::path pcr = dir.path() / (example + ".pcr");
    auto lines = lines_of(lkrn_test::read_file(pcr));
    auto &flags = lines[line_after(lines, "!Job Npr")];
    auto w = words(flags);
    w[0] = std::to_string(job);
    w[7] = std::to_string(ilo);
    flags = joined(w);
    auto &out = lines[line_after(lines, "!Ipr Ppl")];
    w = words(out);
    w[6] = "6";
    out = joined(w);
    auto &zero = lines[line_after(lines, "!  Zero    Code    SyCos")];
    w = words(zero);
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(5);
    s << sycos;
    w[2] = s.str();
    w[3] = "0.0";
    zero = joined(w);
    std::ofstream f(pcr);
    for (const auto &l : lines)
        f << l << '\n';
    f.close();
    const auto r = lkrn_test::run_process(KSTR_PATH, {example}, dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    Profile p;
    std::ifstream in(dir.path() / (example + ".pl1"));
    for (std::string l; std::getline(in, l);) {
        std::istringstream ls(l);
        double x = 0, yo = 0, yc = 0;
        if (ls >> x >> yo >> yc) {
            p.x.push_back(x);
            p.y.push_back(yc);
        }
    }
    return p;
}

double interpolated(const Profile &p, double x) {
    std::size_t i = 1;
    while (i + 1 < p.x.size() && p.x[i] < x)
        ++i;
    const double t = (x - p.x[i - 1]) / (p.x[i] - p.x[i - 1]);
    return p.y[i - 1] + t * (p.y[i] - p.y[i - 1]);
}

// The shift D that best maps the unshifted peak at c onto the shifted one, within 1 degree.
double measured_shift(const Profile &a, const Profile &b, double c) {
    double best = 0, least = INFINITY;
    for (double D = -0.6; D <= 0.6; D += 0.0005) {
        double sse = 0;
        for (std::size_t i = 0; i < b.x.size(); ++i)
            if (std::fabs(b.x[i] - c) < 1.0) {
                const double d = b.y[i] - interpolated(a, b.x[i] - D);
                sse += d * d;
            }
        if (sse < least) {
            least = sse;
            best = D;
        }
    }
    return best;
}

double strongest_between(const Profile &p, double lo, double hi) {
    double c = lo, top = -INFINITY;
    for (std::size_t i = 0; i < p.x.size(); ++i)
        if (p.x[i] > lo && p.x[i] < hi && p.y[i] > top) {
            top = p.y[i];
            c = p.x[i];
        }
    return c;
}

// The calculated peaks of a simulation with SyCos 0.3 against those with SyCos 0, at a low
// and a high angle, by hand: 0.3 cos 2theta (cos theta and cos 2theta differ in sign at the
// high angle).
TEST(Displacement_Form_Run, ThePeaksMoveByTheFormTheJobSelects) {
    struct Case {
        const char *name;
        int job, ilo;
        bool cos2t;
    };
    const double s = 0.3;
    for (const Case &c :
         {Case{"neutron simulation", 3, 0, true}, Case{"neutron simulation, Ilo 3", 3, 3, true},
          Case{"X-ray simulation", 2, 0, false}, Case{"X-ray simulation, Ilo 3", 2, 3, true},
          Case{"X-ray simulation, Ilo -2", 2, -2, true}}) {
        SCOPED_TRACE(c.name);
        const Profile a = calculated("pbso4n", c.job, c.ilo, 0.0);
        const Profile b = calculated("pbso4n", c.job, c.ilo, s);
        ASSERT_GT(a.x.size(), 1000u);
        ASSERT_EQ(a.x.size(), b.x.size());
        for (const double c2 : {strongest_between(a, 20, 60), strongest_between(a, 105, 150)}) {
            const double th = c2 * M_PI / 360.0;
            const double expected = s * (c.cos2t ? std::cos(2 * th) : std::cos(th));
            EXPECT_NEAR(measured_shift(a, b, c2), expected, 0.003) << c2;
        }
    }
}

// LaMnO3 refined on its neutron data, from the shipped start, from a zero 0.1 degree
// lower and with the first cycle's point ranges: the (6 2 4) reflection, generated just below 179
// degrees, is carried past it as the cell shrinks. It stops contributing there, so the second run
// from the written file, whose generation leaves it out, starts where the first ended.
TEST(Displacement_Form_Run, AReflectionCarriedPastTheGenerationLimitAddsNothing) {
    struct Case {
        const char *zero;
        int ias; // 0: the point ranges of the first cycle, ordered anew at the crossing
    };
    for (const Case &c : {Case{" 0.00000", 1}, Case{"-0.10000", 1}, Case{" 0.00000", 0}}) {
        SCOPED_TRACE(std::string(c.zero) + " Ias " + std::to_string(c.ias));
        lkrn_test::Scratch_Dir dir;
        for (const auto &e : fs::directory_iterator(Examples / "lamno3n"))
            fs::copy_file(e.path(), dir.path() / e.path().filename());
        const fs::path pcr = dir.path() / "lamno3n.pcr";
        auto lines = lines_of(lkrn_test::read_file(pcr));
        auto &z = lines[line_after(lines, "!  Zero    Code    SyCos")];
        z = c.zero + z.substr(8);
        auto &run_flags = lines[line_after(lines, "!Nph Dum Ias")];
        auto w = words(run_flags);
        w[2] = std::to_string(c.ias);
        run_flags = joined(w);
        {
            std::ofstream f(pcr);
            for (const auto &l : lines)
                f << l << '\n';
        }
        std::vector<int> generated;
        std::vector<std::vector<float>> chi2, rwp;
        for (int run = 1; run <= 2; ++run) {
            const auto r = lkrn_test::run_process(KSTR_PATH, {"lamno3n"}, dir.path());
            ASSERT_EQ(r.status, 0) << r.out;
            const auto out = dir.path() / "lamno3n.out";
            chi2.push_back(lkrn_test::listed_chi2(out));
            ASSERT_FALSE(chi2.back().empty());
            std::vector<float> all;
            const std::string head = " => R-Factors:";
            for (const auto &l : lines_of(lkrn_test::read_file(out))) {
                if (l.rfind(head, 0) == 0)
                    all.push_back(std::stof(words(l.substr(head.size()))[1]));
                const std::string g = " => The effective number of generated reflections is:";
                if (l.rfind(g, 0) == 0)
                    generated.push_back(std::stoi(l.substr(g.size())));
            }
            ASSERT_GE(all.size(), 2u);
            rwp.push_back(all);
        }
        ASSERT_EQ(generated.size(), 2u);
        EXPECT_EQ(generated[1], generated[0] - 1);
        // All points (the first of the pair of reports) and points with Bragg contributions.
        EXPECT_FLOAT_EQ(rwp[1][0], rwp[0][rwp[0].size() - 2]);
        EXPECT_NEAR(chi2[1].front(), chi2[0].back(), 0.011f);
        EXPECT_NEAR(rwp[0][rwp[0].size() - 2], 6.15f, 0.02f);
    }
}

} // namespace displacement_form_run
