// kstr on runs that refine several patterns together: neutron and X-ray at constant
// wavelength (PbSO4), time of flight and X-ray with two phases (NAC). The Bragg R-factors
// of the cycles, which the control file keeps, are those of the final reflection
// listing; a pass over a later pattern once overwrote the peak values that the
// R-factors of an earlier one read, so that pattern 1 got a wrong R-factor and, under
// profile matching, wrong extracted intensities that drove the run to divergence.
// Profile matching with variable scale (Jbt 3 and -3) on reflection files of cctbx
// structure factors (scripts/fixtures/make_pbso4_reflection_files.py), one pattern and
// two, gives back the scales and the fit of the refinement of the same structure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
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

const fs::path Jp_Data = fs::path(LATKERN_TEST_DATA);
const fs::path Jp_Examples = Jp_Data / ".." / ".." / "examples";

using Phase_Pattern = std::pair<int, int>;

// "Current R_Bragg for Pattern#  k:" of phase p, in the rewritten control file.
std::map<Phase_Pattern, double> control_file_r_bragg(const fs::path &pcr) {
    std::map<Phase_Pattern, double> r;
    for (const std::string &l : lines_of(lkrn_test::read_file(pcr))) {
        int p = 0, k = 0;
        double v = 0;
        if (std::sscanf(l.c_str(),
                        "!  Data for PHASE number: %d ==> Current R_Bragg for Pattern# %d: %lf", &p,
                        &k, &v) == 3)
            r[{p, k}] = v;
    }
    return r;
}

// The final listing's "Bragg R-factor" of each phase and pattern, in the summary.
std::map<Phase_Pattern, double> summary_r_bragg(const fs::path &sum) {
    std::map<Phase_Pattern, double> r;
    int k = 0, p = 0;
    for (const std::string &l : lines_of(lkrn_test::read_file(sum))) {
        double v = 0;
        const auto at = l.find("BRAGG R-Factors and weight fractions for Pattern #");
        if (at != std::string::npos)
            k = std::atoi(l.c_str() + at + 50);
        else if (std::sscanf(l.c_str(), " => Phase: %d", &p) == 1)
            continue;
        else if (k > 0 && std::sscanf(l.c_str(), " => Bragg R-factor: %lf", &v) == 1)
            r[{p, k}] = v;
    }
    return r;
}

void copy_into(const fs::path &dir, const std::vector<fs::path> &files) {
    for (const fs::path &f : files)
        if (fs::is_directory(f))
            for (const auto &e : fs::directory_iterator(f))
                fs::copy_file(e.path(), dir / e.path().filename());
        else
            fs::copy_file(f, dir / f.filename());
}

struct Jp_Case {
    std::string name, code;
    std::vector<fs::path> files; // copied into the run folder; a folder is copied whole
    int phases, patterns;
    friend void PrintTo(const Jp_Case &c, std::ostream *os) { *os << c.name; }
};

const Jp_Case Jp_Cases[] = {
    {"NeutronXrayCw", "pbso4nx", {Jp_Examples / "pbso4nx"}, 1, 2},
    {"TofXrayTwoPhases",
     "nac_joint",
     {Jp_Data / "engine" / "nac_joint.pcr", Jp_Data / "data_files" / "PG3_22048.xye",
      Jp_Data / "data_files" / "11BM_NAC_cut.fxye"},
     2,
     2},
    // One pattern each: the R-factors were right there, and stay so.
    {"NeutronAlone", "pbso4n", {Jp_Examples / "pbso4n"}, 1, 1},
    {"XrayAlone", "pbso4x", {Jp_Examples / "pbso4x"}, 1, 1},
};

class KstrJointPatterns : public testing::TestWithParam<Jp_Case> {};

TEST_P(KstrJointPatterns, CycleBraggRFactorsAreThoseOfTheFinalListing) {
    const Jp_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    copy_into(dir.path(), c.files);
    const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const auto cycle = control_file_r_bragg(dir.path() / (c.code + ".pcr"));
    const auto listed = summary_r_bragg(dir.path() / (c.code + ".sum"));
    ASSERT_EQ(cycle.size(), static_cast<std::size_t>(c.phases * c.patterns));
    ASSERT_EQ(listed.size(), cycle.size());
    for (const auto &[key, v] : listed) {
        ASSERT_TRUE(cycle.count(key)) << "phase " << key.first << " pattern " << key.second;
        // The summary keeps three digits (E10.3), the control file two decimals.
        EXPECT_NEAR(cycle.at(key), v, 0.006 + 0.005 * v)
            << "phase " << key.first << " pattern " << key.second;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, KstrJointPatterns, testing::ValuesIn(Jp_Cases),
                         [](const auto &info) { return info.param.name; });

// The text from the first marker up to the second (kept) taken out; false when either is
// missing.
bool cut_between(std::string &text, const std::string &from, const std::string &to) {
    const std::size_t a = text.find(from);
    const std::size_t b = a == std::string::npos ? a : text.find(to, a);
    if (b == std::string::npos)
        return false;
    text.erase(a, b - a);
    return true;
}

std::vector<double> global_chi2_of_cycles(const std::string &out) {
    std::vector<double> v;
    for (const std::string &l : lines_of(out)) {
        double x = 0;
        if (std::sscanf(l.c_str(), " => Global user-weigthed Chi2 (Bragg contrib.): %lf", &x) == 1)
            v.push_back(x);
    }
    return v;
}

// Profile matching with constant scale of both PbSO4 patterns from the example's start:
// the shared cell, each pattern its own widths and background. Alone, each pattern
// converges; together they diverged by cycle 7 (wide swings of the neutron widths).
TEST(KstrJointPatterns, ProfileMatchingOfBothPatternsConverges) {
    lkrn_test::Scratch_Dir dir;
    copy_into(dir.path(), {Jp_Examples / "pbso4nx"});
    const fs::path pcr = dir.path() / "pbso4nx.pcr";
    std::string text = lkrn_test::read_file(pcr);
    ASSERT_TRUE(cut_between(text, "Pb     Pb ", "!-------> Profile Parameters for Pattern #  1"));
    lkrn_test::write_file(pcr, text);
    std::string lacking;
    ASSERT_TRUE(
        lkrn_kstr_run_files::edit_control_file(pcr,
                                               {{"   5   0   0   0   0   0   0       1213.0400",
                                                 "   0   0   0   2   0   0   0       1213.0400"}},
                                               lacking))
        << lacking;
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4nx"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string out = lkrn_test::read_file(dir.path() / "pbso4nx.out");
    EXPECT_EQ(out.find("diverged"), std::string::npos);
    const auto chi2 = global_chi2_of_cycles(out);
    ASSERT_GE(chi2.size(), 30u);
    // Every cycle improves on the one before, to below the Rietveld refinement's 4.43 plus
    // what 30 cycles of extraction leave.
    for (std::size_t i = 1; i < 30; ++i)
        EXPECT_LE(chi2[i], chi2[i - 1] * 1.001) << "cycle " << i + 1;
    EXPECT_LT(chi2[29], 6.0);
}

// The first number of the line after each marker, in order.
std::vector<double> numbers_after(const std::string &text, const std::string &marker) {
    std::vector<double> v;
    for (std::size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + 1))
        v.push_back(std::atof(text.c_str() + at + marker.size()));
    return v;
}

const std::string Scale_Head =
    "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n";

// The refined PbSO4 control file turned into a phase of profile matching with variable
// scale: no atoms, Irf 2, the reflection file of each pattern, each scale started from
// start times its refined value. False, naming what it lacks, when the file is not that.
bool variable_scale_run(std::string &text, int jbt, const std::vector<std::string> &files,
                        double start, std::string &lacking) {
    auto replace = [&](const std::string &from, const std::string &to) {
        const std::size_t at = text.find(from);
        if (at == std::string::npos) {
            lacking = from;
            return false;
        }
        text.replace(at, from.size(), to);
        return true;
    };
    char kind[64];
    std::snprintf(kind, sizeof kind, "   0   0   0%4d   0   0   0       1213.0400", jbt);
    if (!replace("   5   0   0   0   0   0   0       1213.0400", kind))
        return false;
    std::string commands = "\nPbSO4\nCOMMANDS\n";
    for (std::size_t k = 0; k < files.size(); ++k)
        commands += "FILE_HKL " + std::to_string(k + 1) + " " + files[k] + "\n";
    if (!replace("\nPbSO4\n", commands + "END COMMANDS\n"))
        return false;
    for (std::size_t k = 1; k <= files.size(); ++k)
        if (!replace("Ph_Shift for Pattern#  " + std::to_string(k) + "\n   0",
                     "Ph_Shift for Pattern#  " + std::to_string(k) + "\n   2"))
            return false;
    if (!cut_between(text, "Pb     Pb ", "!-------> Profile Parameters for Pattern #  1")) {
        lacking = "the atoms";
        return false;
    }
    for (std::size_t at = text.find(Scale_Head); at != std::string::npos;
         at = text.find(Scale_Head, at + 1)) {
        const std::size_t from = at + Scale_Head.size();
        const std::size_t end = text.find_first_of(' ', text.find_first_not_of(' ', from));
        char value[32];
        std::snprintf(value, sizeof value, "%12.5E", start * std::atof(text.c_str() + from));
        text.replace(from, end - from, value);
    }
    return true;
}

double global_chi2(const fs::path &sum) {
    const auto v = global_chi2_of_cycles(lkrn_test::read_file(sum));
    return v.empty() ? -1.0 : v.back();
}

struct Vs_Case {
    std::string name, code;
    int jbt;
    std::vector<std::string> files; // of tests/data/engine, one per pattern
    double factor;                  // scale of the file over that of the refinement
    friend void PrintTo(const Vs_Case &c, std::ostream *os) { *os << c.name; }
};

const Vs_Case Vs_Cases[] = {
    {"NeutronStructureFactors", "pbso4n", -3, {"pbso4n_refl_f.hkl"}, 1.0},
    // The run's Lorentz factor is 1 / (2 sin^2 theta cos theta).
    {"NeutronIntensities", "pbso4n", 3, {"pbso4n_refl_i.hkl"}, 0.5},
    {"JointStructureFactors", "pbso4nx", -3, {"pbso4nx_refl_n.hkl", "pbso4nx_refl_x.hkl"}, 1.0},
};

class KstrVariableScale : public testing::TestWithParam<Vs_Case> {};

TEST_P(KstrVariableScale, FittingTheScalesGivesBackThoseOfTheRefinement) {
    const Vs_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    copy_into(dir.path(), {Jp_Examples / c.code});
    const fs::path pcr = dir.path() / (c.code + ".pcr");
    ASSERT_EQ(lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path()).status, 0);
    std::string text = lkrn_test::read_file(pcr);
    const std::vector<double> refined = numbers_after(text, Scale_Head);
    const double chi2 = global_chi2(dir.path() / (c.code + ".sum"));
    ASSERT_EQ(refined.size(), c.files.size());
    // Scales 100 times too large at the start.
    std::string lacking;
    ASSERT_TRUE(variable_scale_run(text, c.jbt, c.files, 100.0, lacking)) << lacking;
    for (const std::string &f : c.files)
        fs::copy_file(Jp_Data / "engine" / f, dir.path() / f);
    lkrn_test::write_file(dir.path() / "vs.pcr", text);
    const auto r = lkrn_test::run_process(KSTR_PATH, {"vs"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<double> fitted =
        numbers_after(lkrn_test::read_file(dir.path() / "vs.pcr"), Scale_Head);
    ASSERT_EQ(fitted.size(), refined.size());
    for (std::size_t k = 0; k < fitted.size(); ++k)
        EXPECT_NEAR(fitted[k], c.factor * refined[k], 2e-3 * c.factor * refined[k])
            << "pattern " << k + 1;
    // Fewer parameters: N - P a little larger.
    EXPECT_NEAR(global_chi2(dir.path() / "vs.sum"), chi2, 0.01 * chi2);
}

// A record of the reflection file whose multiplicity is 0 or below: the peak went away
// unseen, or was drawn downwards (Chi2 9.6 and 26 for 5.1). The run stops at reading,
// naming the file and line, and leaves the control file as it was.
TEST_P(KstrVariableScale, AMultiplicityBelowOneStopsTheRunAtItsLine) {
    const Vs_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    copy_into(dir.path(), {Jp_Examples / c.code});
    std::string text = lkrn_test::read_file(dir.path() / (c.code + ".pcr"));
    std::string lacking;
    ASSERT_TRUE(variable_scale_run(text, c.jbt, c.files, 1.0, lacking)) << lacking;
    lkrn_test::write_file(dir.path() / "vs.pcr", text);
    for (const std::string &f : c.files)
        fs::copy_file(Jp_Data / "engine" / f, dir.path() / f);
    // The last pattern's file, its 9th line: a reflection inside every pattern's range.
    const std::string &file = c.files.back();
    std::vector<std::string> lines = lkrn_test::lines_of(lkrn_test::read_file(dir.path() / file));
    ASSERT_GT(lines.size(), 9u);
    for (const char *mult : {"    0", "   -2"}) {
        SCOPED_TRACE(mult);
        lines[8].replace(12, 5, mult);
        std::string edited;
        for (const std::string &l : lines)
            edited += l + '\n';
        lkrn_test::write_file(dir.path() / file, edited);
        const auto r = lkrn_test::run_process(KSTR_PATH, {"vs"}, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find(" => Multiplicity that is not positive in the reflection file " +
                             file + " at line 9"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(lkrn_test::read_file(dir.path() / "vs.pcr"), text);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, KstrVariableScale, testing::ValuesIn(Vs_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
