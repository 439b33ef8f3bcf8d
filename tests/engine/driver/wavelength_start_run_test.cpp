// kstr run as a process on the shipped constant-wavelength PbSO4 examples with the
// wavelength refined in place of the cell length a, from the file's own wavelength and from
// starts that are no wavelength. A refined wavelength reaches the profiles only from a value
// above 0.01; from any other the run stops before the first cycle, names the parameter and
// its value, and leaves the control file as it was. A refined wavelength on a pattern with
// two wavelengths keeps their ratio as read: both lines move, in the fit and in the file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Wavelength_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

struct Wavelength_Example {
    const char *name;
    std::string zero_line; // up to the wavelength and its code
    std::string wavelength;
    std::string cell_codes; // the a code first
    std::string a_code_fixed;
    std::string code; // the wavelength takes a's number
};

const Wavelength_Example Xray = {"pbso4x",
                                 "  0.00000   11.0  0.00000    0.0  0.00000    0.0",
                                 " 1.540500    0.00",
                                 "  281.00000  291.00000",
                                 "    0.00000  291.00000",
                                 "  281.00"};
const Wavelength_Example Neutron = {"pbso4n",
                                    " -0.00100   11.0  0.00000    0.0  0.00000    0.0",
                                    " 1.909000    0.00",
                                    "  291.00000  301.00000",
                                    "    0.00000  301.00000",
                                    "  291.00"};

struct Wavelength_Run {
    lkrn_test::Process_Result r;
    std::string pcr_before, pcr_after;
};

// The example with its wavelength refined from start (nine columns) and a fixed.
Wavelength_Run wavelength_run(const lkrn_test::Scratch_Dir &dir, const Wavelength_Example &e,
                              const std::string &start) {
    for (const auto &f : fs::directory_iterator(Wavelength_Examples / e.name))
        fs::copy_file(f.path(), dir.path() / f.path().filename(),
                      fs::copy_options::overwrite_existing);
    const fs::path pcr = dir.path() / (std::string(e.name) + ".pcr");
    std::string text = lkrn_test::read_file(pcr);
    for (const auto &[from, to] :
         {std::pair{e.zero_line + e.wavelength, e.zero_line + start + e.code},
          std::pair{e.cell_codes, e.a_code_fixed}}) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    }
    std::ofstream(pcr) << text;
    Wavelength_Run run;
    run.pcr_before = text;
    run.r = lkrn_test::run_process(KSTR_PATH, {e.name}, dir.path());
    run.pcr_after = lkrn_test::read_file(pcr);
    return run;
}

} // namespace

TEST(Wavelength_Start_Run, ARefinedWavelengthStartsAboveAHundredth) {
    struct Case {
        const char *name;
        const Wavelength_Example *example;
        std::string start;
        const char *value; // as said; null: the run refines
    };
    const std::vector<Case> cases = {
        {"X-ray, 0", &Xray, " 0.000000", "0.00000"},
        {"X-ray, minus the wavelength", &Xray, "-1.540500", "-1.54050"},
        {"X-ray, 0.005", &Xray, " 0.005000", "0.500000E-02"},
        {"neutron, 0", &Neutron, " 0.000000", "0.00000"},
        {"neutron, minus the wavelength", &Neutron, "-1.909000", "-1.90900"},
        {"X-ray, the file's", &Xray, " 1.540500", nullptr},
        {"neutron, the file's", &Neutron, " 1.909000", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const Wavelength_Run run = wavelength_run(dir, *c.example, c.start);
        const std::string said = std::string(" => Pattern  1: the refined wavelength Lambda_pat1 "
                                             "starts from ") +
                                 (c.value ? c.value : "") + ": it must be above 0.01";
        if (c.value) {
            EXPECT_EQ(run.r.status, 1) << run.r.out;
            EXPECT_NE(run.r.out.find(said), std::string::npos) << run.r.out;
            EXPECT_NE(run.r.out.find("The refinement stops; the control file is not rewritten"),
                      std::string::npos);
            EXPECT_EQ(run.pcr_after, run.pcr_before);
        } else {
            EXPECT_EQ(run.r.out.find("the refined wavelength"), std::string::npos);
            EXPECT_NE(run.r.out.find("CYCLE:"), std::string::npos);
            EXPECT_NE(run.pcr_after, run.pcr_before);
        }
    }
}

namespace {

// The Lambda1, Lambda2 and Ratio of the wavelength line of pattern p in a control file.
struct Wavelength_Line {
    float l1 = 0, l2 = 0, ratio = 0;
};
std::optional<Wavelength_Line> wavelength_line(const std::string &pcr, int p) {
    const std::string head = "! Lambda1  Lambda2    Ratio";
    std::istringstream in(pcr);
    std::string line;
    for (int seen = 0; std::getline(in, line);)
        if (line.compare(0, head.size(), head) == 0 && ++seen == p && std::getline(in, line)) {
            std::istringstream v(line);
            Wavelength_Line w;
            if (v >> w.l1 >> w.l2 >> w.ratio)
                return w;
        }
    return std::nullopt;
}

struct Doublet_Case {
    const char *name;
    const char *example, *pcr;
    std::vector<std::pair<std::string, std::string>> edits;
    int pattern;                // the pattern whose wavelength is refined
    double ratio;               // Lambda2/Lambda1 the file must keep; 0: Lambda2 follows Lambda1
    float rwp, rwp_tol;         // the last pattern's Rwp at the minimum
    float fixed_lambda;         // 0, or the Lambda1 a fixed wavelength of pattern 1 must keep
    const char *line = nullptr; // a line of the written file, when one is asked for
};

// Lambda refined in place of the cell length a of the X-ray example.
std::vector<std::pair<std::string, std::string>> xray_lambda(const char *start) {
    return {{"  0.00000   11.0  0.00000    0.0  0.00000    0.0 1.540500    0.00",
             std::string("  0.00000   11.0  0.00000    0.0  0.00000    0.0 ") + start + "  281.00"},
            {"  281.00000  291.00000", "    0.00000  291.00000"}};
}
const std::string Xray_Wavelengths =
    " 1.540500 1.544300  0.50000   80.000 12.0000  0.4286  0.0000  180.00    0.0000  0.0000";

} // namespace

// Rule: where Lambda2 differs from Lambda1 and Ratio is above 0, a refined wavelength is
// Lambda1 and Lambda2 stays at Lambda1 times the ratio read; a single wavelength is set
// to the refined value as before. The Kalpha2/Kalpha1 intensity ratio and the separate
// Lambda2 widths refine beside it. Each case runs twice, the second from the written
// file, and must start where the first ended.
TEST(Wavelength_Start_Run, ARefinedWavelengthKeepsTheDoubletsRatio) {
    const double cu = 1.5443 / 1.5405; // INST_XRY.PRM's two wavelengths
    auto with = [](std::vector<std::pair<std::string, std::string>> a,
                   const std::vector<std::pair<std::string, std::string>> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Lambda_rat refined: VARY ratio gives it codeword 1.0, numbered by Aut 1.
    const std::vector<std::pair<std::string, std::string>> ratio_from_0_3 = {
        {Xray_Wavelengths,
         " 1.540500 1.544300  0.30000" + Xray_Wavelengths.substr(27) + "\nVARY ratio"},
        {"   1   0   1   0   0   0   0\n", "   1   0   1   0   0   0   1\n"}};
    const std::vector<std::pair<std::string, std::string>> ratio_from_0_5 = {
        {Xray_Wavelengths, Xray_Wavelengths + "\nVARY ratio"},
        {"   1   0   1   0   0   0   0\n", "   1   0   1   0   0   0   1\n"}};
    // Ratio given negative: a U, V, W line of Lambda2's own, its W refined as parameter 32.
    auto own_widths = [](const char *w2) {
        const std::string asym =
            "     0.00     0.00     0.00     0.00     0.00     0.00   311.00   311.00\n";
        return std::vector<std::pair<std::string, std::string>>{
            {Xray_Wavelengths, " 1.540500 1.544300 -0.50000" + Xray_Wavelengths.substr(27)},
            {"      31    !Number", "      32    !Number"},
            {asym, asym + "!Additional U,V,W parameters for Lambda2\n   0.001109  -0.001109   " +
                       w2 +
                       "   <--  U2,V2,W2 for lambda(2) \n   0.000000   0.000000 321.000000\n"}};
    };
    const std::vector<Doublet_Case> cases = {
        {"X-ray doublet, the file's wavelength", "pbso4x", "pbso4x", xray_lambda("1.540500"), 1, cu,
         8.61f, 0.02f, 0},
        {"X-ray doublet from 1.5420", "pbso4x", "pbso4x", xray_lambda("1.542000"), 1, cu, 8.61f,
         0.02f, 0},
        {"X-ray doublet from 1.5385", "pbso4x", "pbso4x", xray_lambda("1.538500"), 1, cu, 8.61f,
         0.02f, 0},
        {"joint file, the X-ray pattern's wavelength",
         "pbso4nx",
         "pbso4nx",
         {{"0.00000   81.0  0.00000    0.0  0.00000    0.0 1.540500    0.00",
           "0.00000   81.0  0.00000    0.0  0.00000    0.0 1.541500  441.00"},
          {"0.00000    0.0 1.909000  441.00", "0.00000    0.0 1.909000    0.00"}},
         2,
         cu,
         8.86f,
         0.02f,
         1.909f},
        {"neutron, one wavelength",
         "pbso4n",
         "pbso4n",
         {{" -0.00100   11.0  0.00000    0.0  0.00000    0.0 1.909000    0.00",
           " -0.00100   11.0  0.00000    0.0  0.00000    0.0 1.909000  291.00"},
          {"  291.00000  301.00000", "    0.00000  301.00000"}},
         1,
         0,
         4.36f,
         0.02f,
         0},
        {"LaMnO3 neutron, one wavelength",
         "lamno3n",
         "lamno3n",
         {{"0.00000    0.0 1.540300    0.00", "0.00000    0.0 1.540300  251.00"},
          {"  251.00000  261.00000", "    0.00000  261.00000"}},
         1,
         0,
         6.14f,
         0.02f,
         0},
        {"X-ray doublet, Lambda_rat refined from 0.5", "pbso4x", "pbso4x",
         with(xray_lambda("1.540500"), ratio_from_0_5), 1, cu, 8.56f, 0.02f, 0},
        {"X-ray doublet, Lambda_rat refined from 0.3", "pbso4x", "pbso4x",
         with(xray_lambda("1.540500"), ratio_from_0_3), 1, cu, 8.56f, 0.02f, 0},
        {"X-ray doublet, Lambda2's own W refined from the first's", "pbso4x", "pbso4x",
         with(xray_lambda("1.540500"), own_widths(" 0.002773")), 1, cu, 8.60f, 0.02f, 0,
         "   0.001109  -0.001109   0.0016"},
        {"X-ray doublet, Lambda2's own W refined from 0.006", "pbso4x", "pbso4x",
         with(xray_lambda("1.542000"), own_widths(" 0.006000")), 1, cu, 8.60f, 0.02f, 0,
         "   0.001109  -0.001109   0.0016"},
    };
    for (const Doublet_Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        for (const auto &f : fs::directory_iterator(Wavelength_Examples / c.example))
            fs::copy_file(f.path(), dir.path() / f.path().filename(),
                          fs::copy_options::overwrite_existing);
        const fs::path pcr = dir.path() / (std::string(c.pcr) + ".pcr");
        std::string text = lkrn_test::read_file(pcr);
        const std::optional<Wavelength_Line> shipped = wavelength_line(text, c.pattern);
        ASSERT_TRUE(shipped);
        for (const auto &[from, to] : c.edits) {
            const std::size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        std::ofstream(pcr) << text;
        std::optional<Wavelength_Line> first;
        std::vector<float> chi2_first;
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run == 1 ? "first run" : "second run, from the written file");
            const lkrn_test::Process_Result r =
                lkrn_test::run_process(KSTR_PATH, {c.pcr}, dir.path());
            ASSERT_EQ(r.status, 0) << r.out;
            const std::string written = lkrn_test::read_file(pcr);
            const std::optional<Wavelength_Line> w = wavelength_line(written, c.pattern);
            ASSERT_TRUE(w);
            if (c.ratio > 0) {
                // Both written with six decimals.
                EXPECT_NEAR(w->l2, w->l1 * c.ratio, 1.5e-6) << w->l1 << " " << w->l2;
            } else {
                EXPECT_EQ(w->l2, w->l1);
            }
            if (c.fixed_lambda > 0) {
                const std::optional<Wavelength_Line> other = wavelength_line(written, 1);
                ASSERT_TRUE(other);
                EXPECT_EQ(other->l1, c.fixed_lambda);
                EXPECT_EQ(other->l2, c.fixed_lambda);
            }
            if (c.line) {
                EXPECT_NE(written.find(c.line), std::string::npos) << written;
            }
            const float rwp = lkrn_test::final_rwp(dir.path() / (std::string(c.pcr) + ".out"));
            if (c.rwp > 0) {
                EXPECT_NEAR(rwp, c.rwp, c.rwp_tol);
            }
            const std::vector<float> chi2 =
                lkrn_test::listed_chi2(dir.path() / (std::string(c.pcr) + ".out"));
            ASSERT_FALSE(chi2.empty());
            if (run == 1) {
                first = w;
                chi2_first = chi2;
                // The intensity ratio a refined Lambda_rat reaches from either start.
                if (text.find("VARY ratio") != std::string::npos) {
                    EXPECT_NEAR(w->ratio, 0.5356f, 0.002f);
                }
            } else {
                EXPECT_NEAR(w->l1, first->l1, 2e-6f);
                EXPECT_NEAR(w->ratio, first->ratio, 2e-4f);
                EXPECT_NEAR(chi2.front(), chi2_first.back(), 0.01f * chi2_first.back());
            }
        }
    }
}
