// kstr from starts whose cycles run out while a step is still being halved back, on
// integrated intensities in both layouts and on a powder pattern refined with a single
// crystal: the run ends at the best point its cycles met, and the file written back holds
// that point, as a run of powder patterns does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace best_point {

const fs::path Data = fs::path(LATKERN_TEST_DATA);
const fs::path Crystal = Data / "single_crystal";
const fs::path Examples = Data / ".." / ".." / "examples";

struct Start {
    const char *what, *code;
    fs::path pcr;
    std::vector<std::pair<fs::path, std::string>> files; // a data file and its name in the run
    std::pair<std::string, std::string> edit;            // a line and its replacement
    std::string cycles_line;                             // the start of the NCY line
};

const std::string Cl_Line =
    "Cl     Cl       0.00000  0.00000  0.00000  1.00000   0.020833  0   0   0    0";
const std::string Cl_At_5 =
    "Cl     Cl       0.00000  0.00000  0.00000  5.00000   0.020833  0   0   0    0";

// Each run's Chi2 falls for some cycles, then rises at the last one and is halved back.
const Start Starts[] = {
    {"GaAs, Cu K-alpha F^2 in the one-pattern layout, f' of Ga from +3",
     "gaas_anom",
     Crystal / "gaas_anom.pcr",
     {{Crystal / "gaas_anom.int", "gaas_anom.int"}},
     {"   -1.0000    0.0000    0.0000", "    3.0000    0.0000    0.0000"},
     " 15  0.01"},
    {"NaCl, Mo K-alpha F^2 as a pattern, B of Cl from 5",
     "nacl",
     Crystal / "nacl.pcr",
     {{Crystal / "NaCl.int", "NaCl.int"}},
     {Cl_Line, Cl_At_5},
     " 20  0.01"},
    {"PbSO4 X-ray powder with the NaCl crystal, B of Cl from 5",
     "pbso4x_nacl_joint",
     Crystal / "pbso4x_nacl_joint.pcr",
     {{Examples / "pbso4x" / "PBSO4.XRA", "PBSO4.XRA"}, {Crystal / "NaCl.int", "NaCl.int"}},
     {Cl_Line, Cl_At_5},
     " 20  0.10"},
};

std::vector<float> console_chi2(const std::string &out) {
    const std::string head = "=> Global user-weigthed Chi2 (Bragg contrib.):";
    std::vector<float> v;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        if (const auto at = l.find(head); at != std::string::npos)
            v.push_back(std::stof(l.substr(at + head.size())));
    return v;
}

void replace_in(const fs::path &file, const std::string &from, const std::string &to) {
    std::string text = lkrn_test::read_file(file);
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << file;
    text.replace(at, from.size(), to);
    lkrn_test::write_file(file, text);
}

void lay_out(const Start &s, const fs::path &folder, const fs::path &pcr) {
    fs::create_directories(folder);
    fs::copy_file(pcr, folder / (std::string(s.code) + ".pcr"));
    for (const auto &[from, to] : s.files)
        fs::copy_file(from, folder / to);
}

TEST(Best_Point_Run, ARunOutOfCyclesEndsAtTheBestPointOfEveryDataKind) {
    lkrn_test::Scratch_Dir dir;
    for (const Start &s : Starts) {
        SCOPED_TRACE(s.what);
        const fs::path run = dir.path() / s.code / "run";
        lay_out(s, run, s.pcr);
        const fs::path pcr = run / (std::string(s.code) + ".pcr");
        replace_in(pcr, s.edit.first, s.edit.second);
        const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {s.code}, run);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(" => Convergence not reached"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(" is kept"), std::string::npos) << r.out;
        const std::vector<float> chi2 = console_chi2(r.out);
        ASSERT_GE(chi2.size(), 3u) << r.out;
        const float lowest = *std::min_element(chi2.begin(), chi2.end());
        // The last Chi2 said is that of the point kept, the lowest of the run.
        EXPECT_NEAR(chi2.back(), lowest, 1.0e-5f * lowest);
        // A run of one cycle from the file written back starts at that point.
        const fs::path again = dir.path() / s.code / "again";
        lay_out(s, again, pcr);
        const fs::path pcr_again = again / (std::string(s.code) + ".pcr");
        replace_in(pcr_again, s.cycles_line,
                   s.cycles_line.substr(0, 1) + " 1" + s.cycles_line.substr(3));
        const lkrn_test::Process_Result a = lkrn_test::run_process(KSTR_PATH, {s.code}, again);
        ASSERT_EQ(a.status, 0) << a.out;
        const std::vector<float> first = console_chi2(a.out);
        ASSERT_FALSE(first.empty()) << a.out;
        EXPECT_NEAR(first.front(), lowest, 1.0e-3f * lowest);
    }
}

// Magnetic runs whose last cycle rises: the moments of the best point taken back, not
// those of the point left, make the Chi2 of its sums, which is then the Chi2 listed for its
// cycle. A ferromagnet with its moment on the nuclear phase, an antiferromagnet as a phase
// of its own with its magnetic operators listed, and the same given a magnetic space-group
// block.
TEST(Best_Point_Run, TheBestPointOfAMagneticRunIsSummedWithItsOwnMoments) {
    const fs::path Magnetic = Data / "magnetic";
    const fs::path Lamno3 = Examples / "lamno3n" / "LaMnO3_50k.gsas";
    const std::string Moment_At_3 =
        "           3.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000";
    struct Magnetic_Start {
        const char *what, *code;
        fs::path pcr, data;
        std::vector<std::pair<std::string, std::string>> edits;
    };
    const Magnetic_Start starts[] = {
        {"La0.7Ca0.3MnO3, Pbn'm', moment from 20 muB, 4 cycles",
         "lcmo",
         Magnetic / "lcmo.pcr",
         Magnetic / "La7Ca3MnO3_50k.gsas",
         {{Moment_At_3, "          20.00000" + Moment_At_3.substr(18)},
          {" 30  0.10", "  4  0.10"}}},
        {"LaMnO3, Pn'ma' phase of listed operators, moment from 0.5 muB, 2 cycles",
         "lamno3n_two_phases",
         Examples / "lamno3n" / "lamno3n_two_phases.pcr",
         Lamno3,
         {{"0.50000  3.00000  0.00000  0.00000", "0.50000  0.50000  0.00000  0.00000"},
          {" 30  0.10", "  2  0.10"}}},
        {"LaMnO3, Pn'ma' as a magnetic space-group block, moment from 15 muB, 5 cycles",
         "lamno3n_shubnikov",
         Magnetic / "lamno3n_shubnikov.pcr",
         Lamno3,
         {{Moment_At_3, "          15.00000" + Moment_At_3.substr(18)},
          {" 30  0.10", "  5  0.10"}}},
    };
    lkrn_test::Scratch_Dir dir;
    for (const Magnetic_Start &s : starts) {
        SCOPED_TRACE(s.what);
        const fs::path run = dir.path() / s.code;
        fs::create_directories(run);
        const fs::path pcr = run / (std::string(s.code) + ".pcr");
        fs::copy_file(s.pcr, pcr);
        fs::copy_file(s.data, run / s.data.filename());
        for (const auto &[from, to] : s.edits)
            replace_in(pcr, from, to);
        const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {s.code}, run);
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string head = ", the model of cycle";
        const auto at = r.out.find(head);
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::size_t kept = std::stoul(r.out.substr(at + head.size()));
        const std::vector<float> chi2 = console_chi2(r.out);
        ASSERT_GE(kept, 1u);
        ASSERT_GT(chi2.size(), kept) << r.out;
        // Its sums are formed again with the windows of its own widths: a few 1E-4 apart.
        EXPECT_NEAR(chi2.back(), chi2[kept - 1], 1.0e-3f * chi2[kept - 1]) << r.out;
    }
}

// Runs whose last point lies above the best one met, of a magnetic, a CW neutron and a TLS
// rigid-body job from seeded poor starts: the line that keeps the best model says the two
// Chi2 its choice compared, the best one as its cycle printed it. It said the best point
// summed again on its own windows, which read " => Chi2 of cycle  30:   319.62     above that
// of cycle  19:   319.82" for the rigid body, where cycle 19 had printed 318.87.
TEST(Best_Point_Run, TheLineThatKeepsTheBestModelSaysTheChi2ItCompared) {
    const fs::path Engine = Data / "engine";
    const fs::path Cwn = Examples / "pbso4n" / "PBSO4.CWN";
    const std::pair<const char *, fs::path> starts[] = {
        {"lcmo_start_1", Data / "magnetic" / "La7Ca3MnO3_50k.gsas"},
        {"pbso4n_start_19", Cwn},
        {"pbso4n_tls_start_44", Cwn},
        {"pbso4n_tls_start_58", Cwn},
    };
    lkrn_test::Scratch_Dir dir;
    for (const auto &[code, data] : starts) {
        SCOPED_TRACE(code);
        const fs::path run = dir.path() / code;
        fs::create_directories(run);
        fs::copy_file(Engine / (std::string(code) + ".pcr"), run / (std::string(code) + ".pcr"));
        fs::copy_file(data, run / data.filename());
        const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {code}, run);
        ASSERT_EQ(r.status, 0) << r.out;
        // The Chi2 each cycle printed first, by its number.
        std::vector<float> printed;
        std::string line;
        float above = 0.0f, below = 0.0f;
        std::size_t kept = 0;
        std::istringstream in(r.out);
        const std::string head = "=> Global user-weigthed Chi2 (Bragg contrib.):";
        for (std::string l; std::getline(in, l);) {
            if (l.find(">>> CYCLE:") != std::string::npos)
                printed.push_back(-1.0f);
            else if (const auto at = l.find(head);
                     at != std::string::npos && !printed.empty() && printed.back() < 0.0f)
                printed.back() = std::stof(l.substr(at + head.size()));
            else if (l.find(" => Chi2 of cycle") != std::string::npos && line.empty()) {
                line = l;
                const auto colon = l.find(": ");
                const auto of = l.find(" above that of cycle");
                above = std::stof(l.substr(colon + 2));
                kept = std::stoul(l.substr(of + 20));
                below = std::stof(l.substr(l.find(": ", of) + 2));
            }
        }
        ASSERT_FALSE(line.empty()) << r.out;
        ASSERT_GE(kept, 1u);
        ASSERT_GE(printed.size(), kept);
        EXPECT_GT(above, below) << line;
        // Five figures of the best cycle's own Chi2.
        EXPECT_NEAR(below, printed[kept - 1], 5.0e-5f * printed[kept - 1]) << line;
    }
}

// What a console run of a rigid-body start says of the point it ends at: the Chi2 of the
// point kept as its last cycle printed it, the figure the best-point line compared (the
// last step weighed, or the last cycle's point), and the cycle kept.
struct Kept_Point {
    float listed = 0.0f, compared = 0.0f;
    bool weighed = false;
    std::size_t kept = 0;
};

Kept_Point kept_point(const std::string &out) {
    Kept_Point k;
    const std::vector<float> chi2 = console_chi2(out);
    if (!chi2.empty())
        k.listed = chi2.back();
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
        const auto of = l.find(", the model of cycle");
        if (of == std::string::npos)
            continue;
        k.weighed = l.find(" => Chi2 after the shifts of cycle") != std::string::npos;
        k.compared = std::stof(l.substr(l.find(": ") + 2));
        k.kept = std::stoul(l.substr(of + 20));
    }
    return k;
}

// Rigid-body starts whose last cycle stands above the best point met, run to N cycles and to
// N - 1: the point taken back, or the one the last step leads to, is summed with the rigid
// groups and the cell metrics of its own values. They kept those of the point left, set up
// once a cycle: the point of cycle 29 of a TLS start was listed 30.98 by the run of 30 cycles
// and 28.22 by that of 29, and the step of a run's last cycle was weighed at 61.91 where the
// next cycle found 49.66. A TLS group with the cell refined, and a group of option 1.
TEST(Best_Point_Run, ThePointKeptOfARigidBodyRunIsSummedWithItsOwnGroupsAndCell) {
    const fs::path Engine = Data / "engine";
    const fs::path Cwn = Examples / "pbso4n" / "PBSO4.CWN";
    const std::pair<const char *, int> starts[] = {
        {"pbso4n_tls_start_44", 30},
        {"pbso4n_tls_start_58", 30},
        {"pbso4n_rigid_start_4", 25},
    };
    lkrn_test::Scratch_Dir dir;
    for (const auto &[code, cycles] : starts) {
        SCOPED_TRACE(code);
        std::vector<Kept_Point> runs;
        for (const int n : {cycles - 1, cycles}) {
            const fs::path run = dir.path() / code / std::to_string(n);
            fs::create_directories(run);
            const fs::path pcr = run / (std::string(code) + ".pcr");
            fs::copy_file(Engine / (std::string(code) + ".pcr"), pcr);
            fs::copy_file(Cwn, run / Cwn.filename());
            replace_in(pcr, "\n 30  0.10", "\n " + std::to_string(n) + "  0.10");
            const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {code}, run);
            ASSERT_EQ(r.status, 0) << r.out;
            runs.push_back(kept_point(r.out));
            ASSERT_GE(runs.back().kept, 1u) << r.out;
        }
        const Kept_Point &shorter = runs[0], &longer = runs[1];
        EXPECT_FALSE(longer.weighed);
        // The same point taken back, the one run at its cycle's end, the other a cycle on.
        if (shorter.kept == longer.kept)
            EXPECT_NEAR(shorter.listed, longer.listed, 1.0e-4f * longer.listed);
        // The point the shorter run's last step leads to is where the longer run's last cycle
        // stands: a few 1E-4 apart, its windows those of its own widths.
        if (shorter.weighed)
            EXPECT_NEAR(shorter.compared, longer.compared, 1.0e-3f * longer.compared);
    }
}

// A joint neutron and X-ray start whose last step narrowed the neutron peaks far: cycle 29
// printed 267.69 on the windows of cycle 28's widths, 470.64 on its own, and cycle 30 stood
// at 283.01. Its model was kept and written back, and a rerun found 470.09. The choice is
// made again on the points' own windows: the last point stands and its step is weighed, and
// the file written back reruns no higher than the point the last cycle compared.
TEST(Best_Point_Run, TheBestPointIsKeptOnlyWhenLowerOnItsOwnPeakWindows) {
    const fs::path Joint = Examples / "pbso4nx";
    const char *code = "pbso4nx_start_42";
    lkrn_test::Scratch_Dir dir;
    const fs::path run = dir.path() / "run", again = dir.path() / "again";
    for (const fs::path &folder : {run, again}) {
        fs::create_directories(folder);
        for (const char *data : {"PBSO4.CWN", "PBSO4.XRA"})
            fs::copy_file(Joint / data, folder / data);
    }
    const fs::path pcr = run / (std::string(code) + ".pcr");
    fs::copy_file(Data / "engine" / (std::string(code) + ".pcr"), pcr);
    const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {code}, run);
    ASSERT_EQ(r.status, 0) << r.out;
    // The last cycle's point as the line that weighs it against the best one gives it.
    const std::string head = "Chi2 of cycle  30: ";
    const auto at = r.out.find(head);
    ASSERT_NE(at, std::string::npos) << r.out;
    const float last_point = std::stof(r.out.substr(at + head.size()));
    const fs::path pcr_again = again / (std::string(code) + ".pcr");
    fs::copy_file(pcr, pcr_again);
    replace_in(pcr_again, "\n 30  0.10", "\n  1  0.10");
    const lkrn_test::Process_Result a = lkrn_test::run_process(KSTR_PATH, {code}, again);
    ASSERT_EQ(a.status, 0) << a.out;
    const std::vector<float> first = console_chi2(a.out);
    ASSERT_FALSE(first.empty()) << a.out;
    EXPECT_LE(first.front(), last_point * 1.001f) << r.out;
}

} // namespace best_point
