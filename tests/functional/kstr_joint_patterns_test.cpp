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

#include <algorithm>
#include <array>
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
    lkrn_kstr_run_files::copy_into(dir.path(), c.files);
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
    lkrn_kstr_run_files::copy_into(dir.path(), {Jp_Examples / "pbso4nx"});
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
    lkrn_kstr_run_files::copy_into(dir.path(), {Jp_Examples / c.code});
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
    lkrn_kstr_run_files::copy_into(dir.path(), {Jp_Examples / c.code});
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

// The refined PbSO4 control file split into two phases, each contributing to one pattern
// only: the phase of atoms to one (or, with atoms_everywhere, to both as before), a phase
// of profile matching with variable scale (Jbt) on a reflection file to the other (its
// scale started from start times the refined one). Profile files of Prf 3. False, naming
// what it lacks, when the file is not that.
bool split_run(std::string &text, int file_pattern, int jbt, const std::string &file, double start,
               std::string &lacking, bool atoms_everywhere = false) {
    auto find = [&](const std::string &s, const std::string &what, std::size_t from = 0) {
        const std::size_t at = s.find(what, from);
        if (at == std::string::npos)
            lacking = what;
        return at;
    };
    const std::string Rule = "!-------------------------------------------------------------"
                             "------------------\n!  Data for PHASE";
    const std::size_t a = find(text, Rule), b = find(text, "!  2Th1/TOF1");
    if (a == std::string::npos || b == std::string::npos)
        return false;
    const std::string ph = text.substr(a, b - a);
    const std::size_t p1 = find(ph, "!-------> Profile Parameters for Pattern #  1"),
                      p2 = find(ph, "!-------> Profile Parameters for Pattern #  2"),
                      i1 = find(ph, "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1"),
                      i2 = find(ph, "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  2"),
                      sg = find(ph, "!\nP n m a");
    if (p2 == std::string::npos || p1 == std::string::npos || i1 == std::string::npos ||
        i2 == std::string::npos || sg == std::string::npos)
        return false;
    const std::string pre = ph.substr(0, i1), rest = ph.substr(sg, p1 - sg);
    const std::string irf[2] = {ph.substr(i1, i2 - i1), ph.substr(i2, sg - i2) + "!\n"};
    const std::string blk[2] = {ph.substr(p1, p2 - p1), ph.substr(p2)};
    const int atoms_pattern = 3 - file_pattern;
    auto only = [](std::string s, int k) {
        const std::size_t at = s.find(" 1 1\n");
        if (at != std::string::npos)
            s.replace(at, 5, k == 1 ? " 1 0\n" : " 0 1\n");
        return s;
    };
    auto ix = [](int k) { return static_cast<std::size_t>(k - 1); };
    std::string atoms = atoms_everywhere ? ph
                                         : only(pre, atoms_pattern) + irf[ix(atoms_pattern)] +
                                               rest.substr(2) + blk[ix(atoms_pattern)];
    std::string fp = only(pre, file_pattern);
    char kind[64];
    std::snprintf(kind, sizeof kind, "   0   0   0%4d   0   0   0       1213.0400", jbt);
    std::string irf_file = irf[ix(file_pattern)];
    std::string profile = blk[ix(file_pattern)];
    const std::size_t n = fp.find("   5   0   0   0   0   0   0       1213.0400"),
                      name = fp.find("\nPbSO4\n"), irf_at = irf_file.find("\n   0   7"),
                      scale = profile.find(Scale_Head);
    if (n == std::string::npos || name == std::string::npos || irf_at == std::string::npos ||
        scale == std::string::npos) {
        lacking = "the phase's lines";
        return false;
    }
    fp.replace(n, 44, kind);
    fp.replace(name, 7,
               "\nPbSO4 file\nCOMMANDS\nFILE_HKL " + std::to_string(file_pattern) + " " + file +
                   "\nEND COMMANDS\n");
    irf_file.replace(irf_at, 9, "\n   2   7");
    const std::size_t from = scale + Scale_Head.size();
    const std::size_t end = profile.find_first_of(' ', profile.find_first_not_of(' ', from));
    char value[32];
    std::snprintf(value, sizeof value, "%12.5E", start * std::atof(profile.c_str() + from));
    profile.replace(from, end - from, value);
    fp += irf_file + "P n m a                  <--Space group symbol\n" + profile;
    text = text.substr(0, a) + atoms + fp + text.substr(b);
    for (const std::string &from_to : {std::string("1"), std::string("2")}) {
        const std::string prf =
            "   0   0   1   0   0   0   1  12   0   0   0  !-> Patt#: " + from_to;
        const std::size_t at = find(text, prf);
        if (at == std::string::npos)
            return false;
        text[at + 27] = '3';
    }
    const std::size_t nph = find(text, "\n   1   0   1   0   0   0   0\n");
    if (nph == std::string::npos)
        return false;
    text[nph + 4] = '2';
    return true;
}

struct Figures {
    double rp = -1, rwp = -1, chi2 = -1;
};

// Rp, Rwp and Chi2 of all non-excluded points of each pattern, in the summary.
std::map<int, Figures> summary_figures(const fs::path &sum) {
    std::map<int, Figures> f;
    int k = 0;
    for (const std::string &l : lines_of(lkrn_test::read_file(sum))) {
        Figures v;
        if (std::sscanf(l.c_str(), " =>  R-factors (not corrected for background) for Pattern: %d",
                        &k) == 1)
            continue;
        if (k > 0 && !f.count(k) &&
            std::sscanf(l.c_str(), " => Rp: %lf Rwp: %lf Rexp: %*f Chi2: %lf", &v.rp, &v.rwp,
                        &v.chi2) == 3)
            f[k] = v;
    }
    return f;
}

struct Split_Case {
    std::string name;
    int file_pattern, jbt;
    std::string file;
    double factor; // scale of the file over that of the refinement
    friend void PrintTo(const Split_Case &c, std::ostream *os) { *os << c.name; }
};

const Split_Case Split_Cases[] = {
    // The phase of atoms, phase 1, is absent from pattern 1.
    {"NeutronStructureFactorsXrayAtoms", 1, -3, "pbso4nx_refl_n.hkl", 1.0},
    {"NeutronIntensitiesXrayAtoms", 1, 3, "pbso4n_refl_i.hkl", 0.5},
    {"XrayStructureFactorsNeutronAtoms", 2, -3, "pbso4nx_refl_x.hkl", 1.0},
};

class KstrPhaseOfOnePattern : public testing::TestWithParam<Split_Case> {};

// Each pattern gets the figures of its own phase: the summary's Rp, Rwp and Chi2 are those
// that numpy forms from the profile file and the data's weights, each profile file lists
// the reflections of its own phase only, its title carries the cell of phase 1, and the
// control file written back runs again to the same figures.
TEST_P(KstrPhaseOfOnePattern, EachPatternHasTheFiguresOfItsOwnPhase) {
    const Split_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("numpy", dir.path()))
        GTEST_SKIP() << "python3-numpy is not installed";
    lkrn_kstr_run_files::copy_into(dir.path(), {Jp_Examples / "pbso4nx"});
    fs::copy_file(Jp_Data / "engine" / c.file, dir.path() / c.file);
    ASSERT_EQ(lkrn_test::run_process(KSTR_PATH, {"pbso4nx"}, dir.path()).status, 0);
    std::string text = lkrn_test::read_file(dir.path() / "pbso4nx.pcr");
    std::string lacking;
    ASSERT_TRUE(split_run(text, c.file_pattern, c.jbt, c.file, c.factor, lacking)) << lacking;
    lkrn_test::write_file(dir.path() / "sp.pcr", text);
    const char *data[] = {"PBSO4.CWN", "PBSO4.XRA"};
    std::map<int, Figures> first;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const auto r = lkrn_test::run_process(KSTR_PATH, {"sp"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string pcr = lkrn_test::read_file(dir.path() / "sp.pcr");
        const std::size_t np = pcr.find("!Number of refined parameters");
        ASSERT_NE(np, std::string::npos);
        const int p = std::atoi(pcr.c_str() + pcr.rfind('\n', np) + 1);
        ASSERT_GT(p, 0);
        const auto listed = summary_figures(dir.path() / "sp.sum");
        ASSERT_EQ(listed.size(), 2u);
        // The cell of phase 1 in the control file written back.
        const std::size_t cell = pcr.find("#Cell Info\n");
        ASSERT_NE(cell, std::string::npos);
        const double a = std::atof(pcr.c_str() + cell + 11);
        for (int k = 1; k <= 2; ++k) {
            SCOPED_TRACE("pattern " + std::to_string(k));
            const std::string prf = "sp_" + std::to_string(k) + ".prf";
            const auto py = lkrn_test::run_fixture_script(
                "prf_agreement.py", {prf, data[k - 1], std::to_string(p / 2)}, dir.path());
            ASSERT_EQ(py.status, 0) << py.out;
            Figures want;
            ASSERT_EQ(std::sscanf(py.out.c_str(), "%lf %lf %lf", &want.rp, &want.rwp, &want.chi2),
                      3);
            const Figures &got = listed.at(k);
            EXPECT_NEAR(got.rp, want.rp, 0.006 + 0.005 * want.rp);
            EXPECT_NEAR(got.rwp, want.rwp, 0.006 + 0.005 * want.rwp);
            EXPECT_NEAR(got.chi2, want.chi2, 0.006 + 0.005 * want.chi2);
            if (run == 2) {
                EXPECT_NEAR(got.chi2, first.at(k).chi2, 0.005 * first.at(k).chi2);
            }
            // Reflection counts of phases 1 and 2 on the file's third line, then the rows.
            const std::vector<std::string> lines = lines_of(lkrn_test::read_file(dir.path() / prf));
            ASSERT_GT(lines.size(), 3u);
            int n1 = -1, n2 = -1;
            ASSERT_EQ(std::sscanf(lines[2].c_str(), "%d %d", &n1, &n2), 2);
            const bool own_is_file = k == c.file_pattern;
            EXPECT_EQ(own_is_file ? n1 : n2, 0);
            EXPECT_GT(own_is_file ? n2 : n1, 100);
            int rows = 0;
            for (const std::string &l : lines)
                rows += std::count(l.begin(), l.end(), '\t') > 5 && l.find("\t(") != l.npos &&
                        l.compare(0, 7, " 2Theta") != 0;
            EXPECT_EQ(rows, n1 + n2);
            const std::size_t at = lines[0].find("CELL:");
            ASSERT_NE(at, std::string::npos);
            EXPECT_NEAR(std::atof(lines[0].c_str() + at + 5), a, 1e-4) << lines[0];
        }
        first = listed;
    }
}

// A phase added to one pattern alone leaves the other as it was: its calculated profile,
// reflection count and figures are those of the run without that phase, to the last digit.
TEST_P(KstrPhaseOfOnePattern, APhaseOfOnePatternLeavesTheOtherAsItWas) {
    const Split_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    lkrn_kstr_run_files::copy_into(dir.path(), {Jp_Examples / "pbso4nx"});
    fs::copy_file(Jp_Data / "engine" / c.file, dir.path() / c.file);
    ASSERT_EQ(lkrn_test::run_process(KSTR_PATH, {"pbso4nx"}, dir.path()).status, 0);
    std::string text = lkrn_test::read_file(dir.path() / "pbso4nx.pcr");
    // One cycle: the profiles are those of the values read.
    const std::string Cycles = "\n 30  0.10";
    const std::size_t ncy = text.find(Cycles);
    ASSERT_NE(ncy, std::string::npos);
    text.replace(ncy, Cycles.size(), "\n  1  0.10");
    std::string alone = text, lacking;
    ASSERT_TRUE(split_run(text, c.file_pattern, c.jbt, c.file, 0.1 * c.factor, lacking, true))
        << lacking;
    for (const char *prf : {"   0   0   1   0   0   0   1  12   0   0   0  !-> Patt#: 1",
                            "   0   0   1   0   0   0   1  12   0   0   0  !-> Patt#: 2"}) {
        const std::size_t at = alone.find(prf);
        ASSERT_NE(at, std::string::npos);
        alone[at + 27] = '3';
    }
    lkrn_test::write_file(dir.path() / "two.pcr", text);
    lkrn_test::write_file(dir.path() / "one.pcr", alone);
    for (const char *code : {"one", "two"})
        ASSERT_EQ(lkrn_test::run_process(KSTR_PATH, {code}, dir.path()).status, 0) << code;
    const int other = 3 - c.file_pattern;
    const std::string k = std::to_string(other);
    // The point rows; reflection positions follow the cycle's shifts of the shared cell.
    auto points = [&](const std::string &code) {
        std::string rows;
        for (const std::string &l :
             lines_of(lkrn_test::read_file(dir.path() / (code + "_" + k + ".prf"))))
            if (std::count(l.begin(), l.end(), '\t') == 4)
                rows += l + '\n';
        return rows;
    };
    // The reflection counts of the phases: the added one has none here.
    auto counts = [&](const std::string &code) {
        const std::string l =
            lines_of(lkrn_test::read_file(dir.path() / (code + "_" + k + ".prf"))).at(2);
        std::pair<int, int> n{-1, -1};
        std::sscanf(l.c_str(), "%d %d", &n.first, &n.second);
        return n;
    };
    const auto n_with = counts("two"), n_without = counts("one");
    EXPECT_EQ(n_with.second, 0);
    EXPECT_EQ(n_with.first, n_without.first);
    EXPECT_GT(n_with.first, 100);
    const std::string with = points("two");
    EXPECT_GT(with.size(), 1000u);
    EXPECT_TRUE(with == points("one"));
    const auto f_with = summary_figures(dir.path() / "two.sum"),
               f_without = summary_figures(dir.path() / "one.sum");
    ASSERT_TRUE(f_with.count(other) && f_without.count(other));
    EXPECT_EQ(f_with.at(other).rp, f_without.at(other).rp);
    EXPECT_EQ(f_with.at(other).rwp, f_without.at(other).rwp);
    EXPECT_EQ(f_with.at(other).chi2, f_without.at(other).chi2);
    // And the added phase is seen where it contributes.
    ASSERT_TRUE(f_with.count(c.file_pattern) && f_without.count(c.file_pattern));
    EXPECT_NE(f_with.at(c.file_pattern).chi2, f_without.at(c.file_pattern).chi2);
}

INSTANTIATE_TEST_SUITE_P(Runs, KstrPhaseOfOnePattern, testing::ValuesIn(Split_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace

// The refined parameters are charged in equal whole shares to the patterns that are refined: a
// pattern switched off in the NPATT line takes no share, so the neutron pattern refined alone
// counts N - P as a one-pattern run does. N of each pattern is the count of its data file's
// points outside its excluded region (2919 - 1 neutron points, 6001 - 1 X-ray points).
TEST(KstrJointPatterns, ThePatternsRefinedShareTheRefinedParameters) {
    struct Case {
        const char *flags;
        std::vector<int> refined;
    };
    const std::map<int, int> points{{1, 2918}, {2, 6000}};
    for (const Case &c : {Case{"1 1", {1, 2}}, Case{"1 0", {1}}, Case{"0 1", {2}}}) {
        SCOPED_TRACE(c.flags);
        lkrn_test::Scratch_Dir dir;
        for (const auto &e : fs::directory_iterator(Jp_Examples / "pbso4nx"))
            fs::copy_file(e.path(), dir.path() / e.path().filename());
        const fs::path pcr = dir.path() / "pbso4nx.pcr";
        std::string text = lkrn_test::read_file(pcr);
        const std::string npatt = "NPATT      2       1 1";
        ASSERT_NE(text.find(npatt), std::string::npos);
        text.replace(text.find(npatt), npatt.size(), std::string("NPATT      2       ") + c.flags);
        const std::size_t ncy = text.find('\n', text.find("!NCY")) + 1;
        text.replace(ncy, 3, "  3");
        lkrn_test::write_file(pcr, text);
        const auto run = lkrn_test::run_process(KSTR_PATH, {"pbso4nx"}, dir.path());
        ASSERT_EQ(run.status, 0) << run.out;
        int P = -1;
        for (const std::string &l : lines_of(lkrn_test::read_file(dir.path() / "pbso4nx.out")))
            std::sscanf(l.c_str(), " => Number of Least-Squares parameters varied: %d", &P);
        ASSERT_GT(P, 0);
        std::map<int, int> n_minus_p;
        int pattern = 0;
        for (const std::string &l : lines_of(lkrn_test::read_file(dir.path() / "pbso4nx.sum"))) {
            std::sscanf(l.c_str(),
                        " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN: %d",
                        &pattern);
            int v = 0;
            if (pattern > 0 && std::sscanf(l.c_str(), " => N-P+C: %d", &v) == 1) {
                n_minus_p[pattern] = v;
                pattern = 0;
            }
        }
        std::map<int, int> expected;
        for (int k : c.refined)
            expected[k] = points.at(k) - P / static_cast<int>(c.refined.size());
        EXPECT_EQ(n_minus_p, expected) << "P = " << P;
    }
}

namespace {

// The control file turned into a calculation of every pattern (Job by pattern, Dum 1 for the
// simulated counts) with profile files of Prf 3; false, naming what it lacks, when the file
// is not in the multi-pattern layout.
bool calculation_run(std::string &text, const std::vector<int> &jobs, std::string &lacking) {
    std::vector<std::string> lines = lines_of(text);
    auto find = [&](const std::string &head) {
        const auto at = std::find_if(lines.begin(), lines.end(),
                                     [&](const std::string &l) { return l.rfind(head, 0) == 0; });
        if (at == lines.end() || at + 1 == lines.end())
            lacking = head;
        return at == lines.end() ? lines.size() : static_cast<std::size_t>(at - lines.begin());
    };
    const std::size_t nph = find("!Nph Dum"), job = find("!Job Npr"), ipr = find("!Ipr Ppl");
    if (!lacking.empty())
        return false;
    lines[nph + 1].replace(4, 4, "   1");
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        std::string &j = lines.at(job + 1 + k), &o = lines.at(ipr + 1 + k);
        const std::string mark = "!-> Patt#: " + std::to_string(k + 1);
        if (j.find(mark) == std::string::npos || o.find(mark) == std::string::npos) {
            lacking = mark;
            return false;
        }
        char f[8];
        std::snprintf(f, sizeof f, "%4d", jobs[k]);
        j.replace(0, 4, f);
        o.replace(24, 4, "   3");
    }
    text.clear();
    for (const std::string &l : lines)
        text += l + '\n';
    return true;
}

// The range line and the counts of a simulated-pattern file.
struct Simulated {
    double from = 0, step = 0, to = 0;
    std::vector<double> counts;
};

Simulated read_simulated(const fs::path &file) {
    Simulated s;
    std::istringstream in(lkrn_test::read_file(file));
    std::string head;
    std::getline(in, head);
    std::istringstream(head) >> s.from >> s.step >> s.to;
    for (double v; in >> v;)
        s.counts.push_back(v);
    return s;
}

// The Yobs column of a profile file of Prf 3.
std::vector<double> profile_yobs(const fs::path &prf) {
    std::vector<double> y;
    for (const std::string &l : lines_of(lkrn_test::read_file(prf)))
        if (std::count(l.begin(), l.end(), '\t') == 4)
            y.push_back(std::atof(l.c_str() + l.find('\t') + 1));
    return y;
}

struct Sim_Case {
    std::string name, code;
    std::vector<fs::path> files;
    std::vector<int> jobs;
    std::vector<std::array<double, 3>> ranges; // Thmin, Step, Thmax of each pattern
    friend void PrintTo(const Sim_Case &c, std::ostream *os) { *os << c.name; }
};

const Sim_Case Sim_Cases[] = {
    {"NeutronXrayCw",
     "pbso4nx",
     {Jp_Examples / "pbso4nx"},
     {3, 2},
     {{{10.0, 0.05, 155.9}}, {{10.0, 0.025, 160.0}}}},
    {"TofXray",
     "nac_joint",
     {Jp_Data / "engine" / "nac_joint.pcr", Jp_Data / "data_files" / "PG3_22048.xye",
      Jp_Data / "data_files" / "11BM_NAC_cut.fxye"},
     {-3, 2},
     {{{6778.437, 14.2189, 103794.0}}, {{2.0038, 0.004, 29.9962}}}},
    {"XrayAlone", "pbso4x", {Jp_Examples / "pbso4x"}, {2}, {{{10.0, 0.025, 160.0}}}},
};

class KstrSimulatedPatterns : public testing::TestWithParam<Sim_Case> {};

// Every calculated pattern keeps its simulated counts: the first in <code>.sim, pattern k
// from 2 on in <code>_k.sim (the second once overwrote the first). Each file has the range
// of its own pattern, one count a point, and the counts that the profile file of that
// pattern shows as observed (scaled as the profile file scales large intensities).
TEST_P(KstrSimulatedPatterns, EachPatternKeepsItsOwnCounts) {
    const Sim_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    lkrn_kstr_run_files::copy_into(dir.path(), c.files);
    // The calculation starts from the refined values, whose counts fit their fields.
    ASSERT_EQ(lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path()).status, 0);
    const fs::path pcr = dir.path() / (c.code + ".pcr");
    std::string text = lkrn_test::read_file(pcr), lacking;
    ASSERT_TRUE(calculation_run(text, c.jobs, lacking)) << lacking;
    lkrn_test::write_file(pcr, text);
    const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const std::size_t n = c.jobs.size();
    for (std::size_t k = 1; k <= n; ++k) {
        SCOPED_TRACE("pattern " + std::to_string(k));
        const std::string suffix = "_" + std::to_string(k);
        const fs::path sim = dir.path() / (c.code + (k == 1 ? "" : suffix) + ".sim");
        ASSERT_TRUE(fs::exists(sim));
        const Simulated s = read_simulated(sim);
        EXPECT_NEAR(s.from, c.ranges[k - 1][0], 1e-3);
        EXPECT_NEAR(s.step, c.ranges[k - 1][1], 1e-4);
        EXPECT_NEAR(s.to, c.ranges[k - 1][2], 1e-2);
        const auto yobs = profile_yobs(dir.path() / (c.code + (n > 1 ? suffix : "") + ".prf"));
        ASSERT_EQ(s.counts.size(), yobs.size());
        ASSERT_GT(yobs.size(), 1000u);
        double sy = 0, ss = 0;
        for (std::size_t i = 0; i < yobs.size(); ++i) {
            sy += yobs[i] * s.counts[i];
            ss += s.counts[i] * s.counts[i];
        }
        const double scale = sy / ss;
        std::size_t off = 0;
        for (std::size_t i = 0; i < yobs.size(); ++i)
            off += std::abs(yobs[i] - scale * s.counts[i]) > 0.51 + 1e-3 * std::abs(yobs[i]);
        EXPECT_EQ(off, 0u) << "scale " << scale;
    }
    EXPECT_FALSE(fs::exists(dir.path() / (c.code + "_1.sim")));
    EXPECT_FALSE(fs::exists(dir.path() / (c.code + "_" + std::to_string(n + 1) + ".sim")));
}

INSTANTIATE_TEST_SUITE_P(Runs, KstrSimulatedPatterns, testing::ValuesIn(Sim_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace

namespace {

using Region = std::pair<double, double>;

// The excluded regions of pattern k replaced by the list given, in its order, with Nex set
// to its length and every pattern's profile file of Prf 3; false, naming what it lacks, when
// the file is not in the multi-pattern layout.
bool set_regions(std::string &text, int k, const std::vector<Region> &regions,
                 std::string &lacking) {
    std::vector<std::string> lines = lines_of(text);
    auto at = [&](const std::string &head) {
        const auto i = std::find_if(lines.begin(), lines.end(),
                                    [&](const std::string &l) { return l.rfind(head, 0) == 0; });
        if (i == lines.end())
            lacking = head;
        return static_cast<std::size_t>(i - lines.begin());
    };
    const std::size_t job = at("!Job Npr") + static_cast<std::size_t>(k);
    const std::size_t head = at("! Excluded regions (LowT  HighT) for Pattern#" +
                                std::string(k < 10 ? "  " : " ") + std::to_string(k));
    if (!lacking.empty() || job >= lines.size())
        return false;
    const int nex = std::atoi(lines[job].substr(12, 4).c_str());
    char f[32];
    std::snprintf(f, sizeof f, "%4d", static_cast<int>(regions.size()));
    lines[job].replace(12, 4, f);
    std::vector<std::string> listed;
    for (const Region &r : regions) {
        std::snprintf(f, sizeof f, "%12.2f%12.2f", r.first, r.second);
        listed.emplace_back(f);
    }
    lines.erase(lines.begin() + static_cast<long>(head + 1),
                lines.begin() + static_cast<long>(head + 1 + static_cast<std::size_t>(nex)));
    lines.insert(lines.begin() + static_cast<long>(head + 1), listed.begin(), listed.end());
    text.clear();
    for (std::string &l : lines) {
        if (l.find("!-> Patt#:") != std::string::npos &&
            l.compare(0, 28, "   0   0   1   0   0   0   1") == 0)
            l[27] = '3';
        text += l + '\n';
    }
    return true;
}

// N-P+C and the figures of all non-excluded points of each pattern, in the summary.
std::map<int, std::pair<int, Figures>> summary_points(const fs::path &sum) {
    std::map<int, std::pair<int, Figures>> r;
    const auto f = summary_figures(sum);
    int pattern = 0;
    for (const std::string &l : lines_of(lkrn_test::read_file(sum))) {
        std::sscanf(l.c_str(),
                    " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN: %d",
                    &pattern);
        int v = 0;
        if (pattern > 0 && std::sscanf(l.c_str(), " => N-P+C: %d", &v) == 1) {
            r[pattern] = {v, f.count(pattern) ? f.at(pattern) : Figures{}};
            pattern = 0;
        }
    }
    return r;
}

struct Region_Case {
    std::string name, code;
    std::vector<fs::path> files;
    int pattern;
    std::vector<Region> regions;    // in increasing order
    std::vector<const char *> data; // GSAS data file of each pattern, for numpy; empty: none
    int points_left;                // points of the pattern outside the regions
    friend void PrintTo(const Region_Case &c, std::ostream *os) { *os << c.name; }
};

const Region_Case Region_Cases[] = {
    {"NeutronCw",
     "pbso4n",
     {Jp_Examples / "pbso4n"},
     1,
     {{10.0, 20.0}, {155.88, 180.0}},
     {"PBSO4.CWN"},
     2918 - 201},
    {"XrayCw",
     "pbso4x",
     {Jp_Examples / "pbso4x"},
     1,
     {{40.0, 45.0}, {80.0, 90.0}, {159.99, 180.0}},
     {"PBSO4.XRA"},
     6000 - 201 - 401},
    {"JointSecondPattern",
     "pbso4nx",
     {Jp_Examples / "pbso4nx"},
     2,
     {{20.0, 25.0}, {159.99, 180.0}},
     {"PBSO4.CWN", "PBSO4.XRA"},
     6000 - 201},
    {"TofBothEnds",
     "lab6tof",
     {Jp_Examples / "lab6tof"},
     1,
     {{0.0, 12000.0}, {50000.0, 52000.0}, {100000.0, 200000.0}},
     {},
     0},
};

class KstrExcludedRegions : public testing::TestWithParam<Region_Case> {};

// Every excluded region is left out of the fit whatever the order in which the control file
// lists them: a region that reached the end of the pattern once ended the scan, so regions
// listed after it were fitted while the profile file showed them excluded. The regions in
// decreasing order give the run of the same regions in increasing order, whose figures are
// those numpy forms from the profile file, over the points outside every region.
TEST_P(KstrExcludedRegions, EveryRegionIsLeftOutInAnyOrder) {
    const Region_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    if (!c.data.empty() && !lkrn_test::references_installed("numpy", dir.path()))
        GTEST_SKIP() << "python3-numpy is not installed";
    lkrn_kstr_run_files::copy_into(dir.path(), c.files);
    const std::string start = lkrn_test::read_file(dir.path() / (c.code + ".pcr"));
    std::map<int, std::pair<int, Figures>> figures[2];
    for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(order == 0 ? "increasing" : "decreasing");
        std::vector<Region> regions = c.regions;
        if (order == 1)
            std::reverse(regions.begin(), regions.end());
        std::string text = start, lacking;
        ASSERT_TRUE(set_regions(text, c.pattern, regions, lacking)) << lacking;
        lkrn_test::write_file(dir.path() / (c.code + ".pcr"), text);
        const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        figures[order] = summary_points(dir.path() / (c.code + ".sum"));
        ASSERT_TRUE(figures[order].count(c.pattern));
        if (c.data.empty())
            continue;
        int P = -1;
        for (const std::string &l : lines_of(lkrn_test::read_file(dir.path() / (c.code + ".out"))))
            std::sscanf(l.c_str(), " => Number of Least-Squares parameters varied: %d", &P);
        ASSERT_GT(P, 0);
        const int n = static_cast<int>(c.data.size());
        EXPECT_EQ(figures[order].at(c.pattern).first, c.points_left - P / n);
        for (int k = 1; k <= n; ++k) {
            const std::string prf = c.code + (n > 1 ? "_" + std::to_string(k) : "") + ".prf";
            const auto py = lkrn_test::run_fixture_script(
                "prf_agreement.py",
                {prf, c.data[static_cast<std::size_t>(k - 1)], std::to_string(P / n)}, dir.path());
            ASSERT_EQ(py.status, 0) << py.out;
            Figures want;
            ASSERT_EQ(std::sscanf(py.out.c_str(), "%lf %lf %lf", &want.rp, &want.rwp, &want.chi2),
                      3);
            const Figures &got = figures[order].at(k).second;
            EXPECT_NEAR(got.rp, want.rp, 0.006 + 0.005 * want.rp) << "pattern " << k;
            EXPECT_NEAR(got.rwp, want.rwp, 0.006 + 0.005 * want.rwp) << "pattern " << k;
            EXPECT_NEAR(got.chi2, want.chi2, 0.006 + 0.005 * want.chi2) << "pattern " << k;
        }
    }
    for (const auto &[k, v] : figures[0]) {
        ASSERT_TRUE(figures[1].count(k));
        EXPECT_EQ(figures[1].at(k).first, v.first) << "pattern " << k;
        EXPECT_EQ(figures[1].at(k).second.chi2, v.second.chi2) << "pattern " << k;
        EXPECT_EQ(figures[1].at(k).second.rwp, v.second.rwp) << "pattern " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, KstrExcludedRegions, testing::ValuesIn(Region_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace

namespace {

// The " -> Relative contribution:" of each pattern in the listing.
std::vector<double> relative_contributions(const fs::path &out) {
    std::vector<double> v;
    for (const std::string &l : lines_of(lkrn_test::read_file(out))) {
        const std::size_t at = l.find("-> Relative contribution:");
        if (at != std::string::npos)
            v.push_back(std::atof(l.c_str() + at + 25));
    }
    return v;
}

struct Weight_Case {
    std::string name, weights;
    std::vector<double> want; // the weights normalised by hand
    std::string line;         // the W_PAT line written back, when F6.3 holds the weights
    friend void PrintTo(const Weight_Case &c, std::ostream *os) { *os << c.name; }
};

const Weight_Case Weight_Cases[] = {
    {"Equal", "1.0 1.0", {0.5, 0.5}, "W_PAT   0.500 0.500"},
    {"TwoToOne", "2.0 1.0", {2.0 / 3, 1.0 / 3}, "W_PAT   0.667 0.333"},
    {"SmallFirst", "1.0 3000.0", {1.0 / 3001, 3000.0 / 3001}, ""},
    {"SmallSecond", "4000.0 1.0", {4000.0 / 4001, 1.0 / 4001}, ""},
};

class KstrPatternWeights : public testing::TestWithParam<Weight_Case> {};

// The control file written back weighs the patterns as the run did: a weight below 0.0005 once
// came back as 0.000, so that the next run lost the pattern (a singular matrix on its zero
// shift). Both runs report the weights normalised by hand; F6.3 stays where it holds them.
TEST_P(KstrPatternWeights, TheFileWrittenBackKeepsTheWeights) {
    const Weight_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    lkrn_kstr_run_files::copy_into(dir.path(), {Jp_Examples / "pbso4nx"});
    const fs::path pcr = dir.path() / "pbso4nx.pcr";
    std::string lacking;
    ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(
        pcr, {{"W_PAT   1.000 1.000", "W_PAT  " + c.weights}, {"\n 30  0.10", "\n  3  0.10"}},
        lacking))
        << lacking;
    std::string written;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4nx"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const auto got = relative_contributions(dir.path() / "pbso4nx.out");
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t k = 0; k < got.size(); ++k)
            // F6.3 rounds the weights of the second run to three decimals.
            EXPECT_NEAR(got[k], c.want[k], 6e-5 + (c.line.empty() ? 0.0 : 5e-4))
                << "pattern " << k + 1;
        for (const std::string &l : lines_of(lkrn_test::read_file(pcr)))
            if (l.rfind("W_PAT", 0) == 0)
                written = l;
        std::istringstream in(written.substr(5));
        for (std::size_t k = 0; k < c.want.size(); ++k) {
            double w = -1;
            ASSERT_TRUE(in >> w) << written;
            EXPECT_NEAR(w, c.want[k], 1e-3 * c.want[k] + (c.line.empty() ? 0.0 : 5e-4)) << written;
        }
        if (!c.line.empty()) {
            EXPECT_EQ(written, c.line);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, KstrPatternWeights, testing::ValuesIn(Weight_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
