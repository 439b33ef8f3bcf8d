// kstr run as a process under each weighting code of a pattern (Iwg 0 to 3) on the
// shipped examples: the standard deviations are those of the weights the fit takes,
// so that the shift test compares the shifts with the right sigmas.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Weighting_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";
const fs::path Sigma_Check =
    fs::path(LATKERN_TEST_DATA) / ".." / ".." / "scripts" / "fixtures" / "weighted_sigmas_check.py";
constexpr const char *Python = "/usr/bin/python3";

std::string text_of(const fs::path &file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The shipped example copied into dir.
void copy_example(const std::string &example, const fs::path &dir) {
    for (const auto &e : fs::directory_iterator(Weighting_Examples / example))
        fs::copy_file(e.path(), dir / e.path().filename());
}

// Field k (from 0) of every line after the comment line that begins with head, up to the
// next comment line, set to value: the pattern lines of the job and output flags.
void set_field(const fs::path &pcr, const std::string &head, std::size_t k, int value) {
    std::vector<std::string> lines;
    {
        std::ifstream in(pcr);
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
    }
    bool inside = false, done = false;
    for (std::string &l : lines) {
        if (l.rfind(head, 0) == 0) {
            inside = true;
            continue;
        }
        if (!inside || l.empty() || l[0] == '!') {
            inside = false;
            continue;
        }
        const std::size_t bang = l.find('!');
        std::istringstream f(l.substr(0, bang));
        std::vector<std::string> words;
        for (std::string w; f >> w;)
            words.push_back(w);
        ASSERT_GT(words.size(), k) << l;
        words[k] = std::to_string(value);
        std::string line;
        for (const std::string &w : words)
            line += std::string(w.size() < 4 ? 4 - w.size() : 1, ' ') + w;
        l = line + (bang == std::string::npos ? "" : "  " + l.substr(bang));
        done = true;
    }
    ASSERT_TRUE(done) << head;
    std::ofstream out(pcr);
    for (const std::string &l : lines)
        out << l << '\n';
}

void set_weighting(const fs::path &pcr, int iwg) {
    set_field(pcr, "!Job Npr Nba Nex Nsc Nor Iwg", 6, iwg);
}

// The convergence cycle the console names, 0 when it names none.
int converged_at(const std::string &console) {
    const std::string head = "Convergence reached at this CYCLE !!!!: CYCLE No.";
    const std::size_t at = console.rfind(head);
    if (at == std::string::npos)
        return 0;
    return std::stoi(console.substr(at + head.size()));
}

// Rp of the last all-points block of the listing.
float final_rp(const fs::path &out) {
    const std::string block = " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS";
    float rp = -1.0f;
    std::istringstream in(text_of(out));
    bool after = false;
    for (std::string l; std::getline(in, l);) {
        if (l.rfind(block, 0) == 0)
            after = true;
        else if (after && l.rfind(" => R-Factors:", 0) == 0) {
            rp = std::stof(l.substr(14));
            after = false;
        }
    }
    return rp;
}

bool numpy_present() {
    return fs::exists(Python) &&
           lkrn_test::run_process(Python, {"-c", "import numpy"}, fs::current_path()).status == 0;
}

} // namespace

// A refinement of the scale and the Chebyshev background alone is linear: numpy's weighted
// least squares on the run's final profile (Prf 6), with each code's weights, gives the
// sigmas exactly. kstr's agree under every code, for X-ray and neutron constant-wavelength
// data and for time of flight; under Iwg 2 and 3 they came out 1.3 to 60 times too large,
// under Iwg 1 the weights were unit ones.
TEST(Weighting_Run, SigmasAreThoseOfTheWeightsTheFitTakes) {
    if (!numpy_present())
        GTEST_SKIP() << "python3-numpy is not installed";
    struct Case {
        const char *example;
        std::vector<int> codes;
    };
    for (const Case &c :
         {Case{"pbso4x", {0, 1, 2, 3}}, Case{"pbso4n", {0, 1, 2, 3}}, Case{"lab6tof", {2}}}) {
        lkrn_test::Scratch_Dir dir;
        copy_example(c.example, dir.path());
        // The model of the shipped refinement, as kstr writes it back.
        const lkrn_test::Process_Result full =
            lkrn_test::run_process(KSTR_PATH, {c.example}, dir.path());
        ASSERT_EQ(full.status, 0) << full.out;
        const fs::path pcr = dir.path() / (std::string(c.example) + ".pcr");
        ASSERT_EQ(lkrn_test::run_process(Python, {Sigma_Check.string(), "linearise", pcr.string()},
                                         dir.path())
                      .status,
                  0);
        set_field(pcr, "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf", 6, 6);
        const std::string linear = text_of(pcr);
        for (int iwg : c.codes) {
            SCOPED_TRACE(std::string(c.example) + ", Iwg " + std::to_string(iwg));
            { std::ofstream(pcr) << linear; }
            set_weighting(pcr, iwg);
            // A converged run keeps its last shifts, up to a tenth of a sigma (7e-4 of the
            // scale), beside the profile of the point before them: the sigmas are checked on
            // a run from the converged file, whose last shifts are nil.
            const lkrn_test::Process_Result fit =
                lkrn_test::run_process(KSTR_PATH, {c.example}, dir.path());
            ASSERT_EQ(fit.status, 0) << fit.out;
            EXPECT_GT(converged_at(fit.out), 0) << fit.out;
            const lkrn_test::Process_Result r =
                lkrn_test::run_process(KSTR_PATH, {c.example}, dir.path());
            ASSERT_EQ(r.status, 0) << r.out;
            EXPECT_GT(converged_at(r.out), 0) << r.out;
            const lkrn_test::Process_Result check = lkrn_test::run_process(
                Python, {Sigma_Check.string(), "check", dir.path().string(), c.example, "2e-4"},
                dir.path());
            EXPECT_EQ(check.status, 0) << check.out;
        }
    }
}

// From the shipped starts, a run under Iwg 2 or 3 is no longer called converged at its
// first cycle on sigmas too large (the X-ray PbSO4 start under Iwg 2: cycle 1, Chi2
// 6.8E12, z(O3) +/- 579): it refines to the profile Iwg 0 reaches, the same structure
// within its sigmas.
TEST(Weighting_Run, ModifiedWeightsRefineAsFarAsTheDataAllow) {
    struct Case {
        const char *example;
        int iwg;
    };
    for (const Case &c : {Case{"pbso4x", 2}, Case{"pbso4x", 3}, Case{"pbso4n", 2},
                          Case{"pbso4nx", 2}, Case{"lab6tof", 2}, Case{"lab6tof", 3}}) {
        SCOPED_TRACE(std::string(c.example) + ", Iwg " + std::to_string(c.iwg));
        float rp[2] = {};
        for (int k = 0; k < 2; ++k) {
            lkrn_test::Scratch_Dir dir;
            copy_example(c.example, dir.path());
            const fs::path pcr = dir.path() / (std::string(c.example) + ".pcr");
            if (k == 1)
                set_weighting(pcr, c.iwg);
            const lkrn_test::Process_Result r =
                lkrn_test::run_process(KSTR_PATH, {c.example}, dir.path());
            ASSERT_EQ(r.status, 0) << r.out;
            EXPECT_GT(converged_at(r.out), 2) << r.out;
            rp[k] = final_rp(dir.path() / (std::string(c.example) + ".out"));
        }
        EXPECT_GT(rp[1], 0.0f);
        EXPECT_LT(rp[1], 1.25f * rp[0]) << "Iwg 0 Rp " << rp[0];
    }
}

// Under Iwg 1 the variance of a point is its calculated counts over its counters: on
// counting data the fit ends with the Chi2 of the data's own variances, within a few per
// cent (it ended at 80 times that, every point of unit variance).
TEST(Weighting_Run, MaximumLikelihoodVariancesAreTheCalculatedCounts) {
    for (const char *example : {"pbso4x", "pbso4n"}) {
        SCOPED_TRACE(example);
        float chi2[2] = {};
        for (int iwg = 0; iwg < 2; ++iwg) {
            lkrn_test::Scratch_Dir dir;
            copy_example(example, dir.path());
            set_weighting(dir.path() / (std::string(example) + ".pcr"), iwg);
            const lkrn_test::Process_Result r =
                lkrn_test::run_process(KSTR_PATH, {example}, dir.path());
            ASSERT_EQ(r.status, 0) << r.out;
            const std::vector<float> v =
                lkrn_test::listed_chi2(dir.path() / (std::string(example) + ".out"));
            ASSERT_FALSE(v.empty());
            chi2[iwg] = v.back();
            if (iwg == 1) {
                EXPECT_NE(text_of(dir.path() / (std::string(example) + ".out"))
                              .find(" => Maximum Likelihood weighting scheme"),
                          std::string::npos);
            }
        }
        EXPECT_NEAR(chi2[1], chi2[0], 0.05f * chi2[0]);
    }
}
