// kstr with the tripled pseudo-Voigt (Npr 4) on the PbSO4 examples, neutrons
// and Cu K-alpha X-rays (its doublet). With no side copies the shape is the
// plain pseudo-Voigt (Npr 5) of the same widths, and a Gaussian start (Shape1
// 0), whose far tails fall below the smallest float, stopped the first cycle
// with a singular matrix. With side copies the calculated profile is that of
// an independent sum of three pseudo-Voigts (scripts/fixtures/tripled_pv_check.py),
// and refining X, S_L and D_L converges.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::lines_of;

namespace {

const fs::path Tripled_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

struct Tripled_Case {
    const char *name, *code, *data;
    // Codes of the shipped file that mean something else under Npr 4 (X, Y,
    // S_L, D_L) taken out, the later parameters renumbered.
    std::vector<std::pair<std::string, std::string>> held;
    int count; // refined parameters left
};

const std::vector<Tripled_Case> Tripled_Cases = {
    {"Neutron",
     "pbso4n",
     "PBSO4.CWN",
     {{"    251.000    261.000    271.000      0.000    281.000",
       "    251.000    261.000    271.000      0.000      0.000"},
      {"  291.00000  301.00000  311.00000", "  281.00000  291.00000  301.00000"},
      {"      31    !Number", "      30    !Number"}},
     30},
    {"XrayDoublet",
     "pbso4x",
     "PBSO4.XRA",
     {{"    251.000    261.000    271.000      0.000      0.000",
       "    251.000      0.000      0.000      0.000      0.000"},
      {"  281.00000  291.00000  301.00000", "  261.00000  271.00000  281.00000"},
      {"     0.00     0.00   311.00   311.00", "     0.00     0.00     0.00     0.00"},
      {"      31    !Number", "      28    !Number"}},
     28},
};

struct Tripled_Shape {
    int npr;
    double eta, X, Y, SL, DL;
    bool refine_sides = false; // X, S_L and D_L refined
};

std::string five(double v) {
    return lkrn_kstr_run_files::fmt("%10.5f", v);
}

std::vector<std::string> tripled_fields(const std::string &line) {
    std::istringstream s(line);
    std::vector<std::string> v;
    for (std::string w; s >> w;)
        v.push_back(w);
    return v;
}

std::string tripled_joined(const std::vector<std::string> &v) {
    std::string t;
    for (const std::string &w : v)
        t += "  " + w;
    return t;
}

// The shipped control file with the profile code and shape values of s, in
// a new folder of its own.
void write_tripled_variant(const Tripled_Case &c, const Tripled_Shape &s, const fs::path &dir) {
    fs::create_directories(dir);
    fs::copy_file(Tripled_Examples / c.code / c.data, dir / c.data);
    const fs::path pcr = dir / (std::string(c.code) + ".pcr");
    fs::copy_file(Tripled_Examples / c.code / (std::string(c.code) + ".pcr"), pcr);
    std::string lacking;
    ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(pcr, c.held, lacking)) << lacking;
    auto lines = lines_of(lkrn_test::read_file(pcr));
    const std::string npr = std::to_string(s.npr);
    const int n = c.count;
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &l = lines[i];
        out.push_back(l);
        if (i + 2 >= lines.size())
            continue;
        if (l.rfind("!Job Npr", 0) == 0 || l.rfind("!Irf Npr", 0) == 0) {
            auto v = tripled_fields(lines[++i]);
            v[1] = npr;
            out.push_back(tripled_joined(v));
        } else if (l.rfind("!  Scale        Shape1", 0) == 0) {
            auto v = tripled_fields(lines[++i]);
            v[1] = five(s.eta);
            out.push_back(tripled_joined(v));
        } else if (l.rfind("!       U         V          W           X          Y", 0) == 0) {
            auto v = tripled_fields(lines[++i]);
            v[3] = five(s.X);
            v[4] = five(s.Y);
            out.push_back(tripled_joined(v));
            auto k = tripled_fields(lines[++i]);
            k[3] = s.refine_sides ? std::to_string(n + 1) + "1.0" : "0.0";
            out.push_back(tripled_joined(k));
        } else if (l.rfind("!  Pref1", 0) == 0) {
            out.back() = "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4";
            auto v = tripled_fields(lines[++i]);
            auto k = tripled_fields(lines[++i]);
            v.resize(6);
            k.resize(6);
            if (s.npr != 4) {
                out.back() += "      S_L      D_L";
                v.insert(v.end(), {"0.0", "0.0"});
                k.insert(k.end(), {"0.0", "0.0"});
            }
            out.push_back(tripled_joined(v));
            out.push_back(tripled_joined(k));
            if (s.npr == 4) {
                out.push_back("!Additional shape parameters");
                out.push_back(
                    five(s.SL) + (s.refine_sides ? "  " + std::to_string(n + 2) + "1.0" : "  0.0") +
                    five(s.DL) + (s.refine_sides ? "  " + std::to_string(n + 3) + "1.0" : "  0.0"));
            }
        } else if (l.rfind("!Ipr Ppl", 0) == 0) {
            auto v = tripled_fields(lines[++i]);
            v[6] = "3"; // Prf 3: the columns the check reads
            out.push_back(tripled_joined(v));
        } else if (l.find("!Number of refined parameters") != std::string::npos && s.refine_sides) {
            out.back() = "      " + std::to_string(n + 3) + "    !Number of refined parameters";
        }
    }
    std::string text;
    for (const std::string &l : out)
        text += l + "\n";
    lkrn_test::write_file(pcr, text);
}

struct Tripled_Run {
    std::string console, chi2_line;
    bool converged = false;
};

Tripled_Run run_tripled(const Tripled_Case &c, const fs::path &dir) {
    const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir);
    EXPECT_EQ(r.status, 0) << r.out;
    Tripled_Run run{r.out, "", false};
    for (const std::string &l :
         lines_of(lkrn_test::read_file(dir / (std::string(c.code) + ".out")))) {
        if (l.rfind(" => Conventional Rietveld Rp,Rwp,Re and Chi2:", 0) == 0)
            run.chi2_line = l;
        run.converged = run.converged || l.find("Convergence reached") != std::string::npos;
    }
    return run;
}

double tripled_chi2(const std::string &line) {
    const auto v = tripled_fields(line);
    return v.empty() ? -1.0 : std::stod(v.back());
}

class KstrTripledPv : public testing::TestWithParam<Tripled_Case> {};

// No side copies: the refinement is the plain pseudo-Voigt's, to every
// printed digit of Rp, Rwp, Re and Chi2, from a Gaussian start (Shape1 0,
// which the plain pseudo-Voigt's reader raises to 1e-5) and from a mixed one.
TEST_P(KstrTripledPv, WithoutSideCopiesRefinesAsThePlainPseudoVoigt) {
    const Tripled_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    for (double eta : {0.0, 0.3}) {
        const std::string e = eta == 0.0 ? "gaussian" : "mixed";
        write_tripled_variant(c, {4, eta, 0, 0, 0, 0}, dir.path() / ("tripled_" + e));
        write_tripled_variant(c, {5, eta, 0, 0, 0, 0}, dir.path() / ("plain_" + e));
        const Tripled_Run a = run_tripled(c, dir.path() / ("tripled_" + e)),
                          b = run_tripled(c, dir.path() / ("plain_" + e));
        EXPECT_EQ(a.console.find("Singular"), std::string::npos) << "Shape1 " << eta;
        EXPECT_TRUE(a.converged) << "Shape1 " << eta;
        EXPECT_TRUE(b.converged) << "Shape1 " << eta;
        ASSERT_FALSE(b.chi2_line.empty());
        EXPECT_EQ(a.chi2_line, b.chi2_line) << "Shape1 " << eta;
    }
}

// Side copies of their own weights below and above: the profile is the
// independent three-pseudo-Voigt sum, the two sides told apart; refining X,
// S_L and D_L converges, ending no worse than the plain pseudo-Voigt.
TEST_P(KstrTripledPv, SideCopiesGiveTheThreePseudoVoigtSumAndRefine) {
    const Tripled_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("numpy", dir.path()))
        GTEST_SKIP() << "python3-numpy is not installed";
    const fs::path held = dir.path() / "held", free = dir.path() / "free",
                   plain = dir.path() / "plain";
    write_tripled_variant(c, {4, 0.3, 0.1, 0.05, 0.02, 0.03}, held);
    const Tripled_Run fixed = run_tripled(c, held);
    EXPECT_TRUE(fixed.converged);
    const std::string code = c.code;
    const auto py = lkrn_test::run_fixture_script(
        "tripled_pv_check.py", {code + ".prf", code + ".pcr", "12", "120"}, held);
    EXPECT_EQ(py.status, 0) << py.out;

    write_tripled_variant(c, {4, 0.3, 0.1, 0.0, 0.02, 0.03, true}, free);
    write_tripled_variant(c, {5, 0.3, 0, 0, 0, 0}, plain);
    const Tripled_Run a = run_tripled(c, free), b = run_tripled(c, plain);
    EXPECT_EQ(a.console.find("Singular"), std::string::npos);
    EXPECT_TRUE(a.converged) << a.console;
    EXPECT_GT(tripled_chi2(a.chi2_line), 0.0);
    EXPECT_LE(tripled_chi2(a.chi2_line), tripled_chi2(b.chi2_line));
}

INSTANTIATE_TEST_SUITE_P(Runs, KstrTripledPv, testing::ValuesIn(Tripled_Cases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
