// kstr on phases refined by amplitudes of symmetry modes (Jbt 6): distorted perovskites whose
// intensities and displaced positions cctbx checks, the refinement of their amplitudes, and
// mode blocks whose counts disagree with their lines.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::read_file;
using lkrn_test::run_process;
using lkrn_test::write_file;

namespace {

const fs::path Modes = fs::path(LATKERN_TEST_DATA) / "symmetry_modes";
const fs::path Source_Tree = fs::path(LATKERN_TEST_DATA) / ".." / "..";

// The numbers of the lines from the line that starts with `first` up to the next that starts
// with `end`, comments left out; by default the vectors, amplitudes and cell transformation.
std::vector<double> block_numbers(const std::string &pcr, const std::string &first = "V_MODES",
                                  const std::string &end = "!------->") {
    std::vector<double> out;
    const auto from = pcr.find("\n" + first);
    const auto to = pcr.find("\n" + end, from + 1);
    std::istringstream lines(pcr.substr(from + 1, to - from));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind('!', 0) == 0)
            continue;
        std::istringstream words(line);
        std::string w;
        while (words >> w) {
            try {
                out.push_back(std::stod(w));
            } catch (const std::exception &) {
            }
        }
    }
    return out;
}

// The values of the amplitude lines of a written-back file.
std::vector<double> amplitudes(const std::string &pcr) {
    std::vector<double> out;
    std::istringstream lines(pcr.substr(pcr.find("\nA_MODES") + 1));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && line.rfind('!', 0) != 0) {
        std::istringstream words(line);
        std::string name;
        double value = 0;
        if (words >> name >> value && name.rfind("Max_Amplitude", 0) != 0)
            out.push_back(value);
    }
    return out;
}

} // namespace

// An octahedral tilt (one vector, I4/mcm, with a cell transformation) and two polar modes
// sharing their atoms (P4mm): the calculated intensities are cctbx's on the structure that
// numpy displaces, the CIF holds those positions, the file comes back with the same numbers,
// and a refinement from other amplitudes returns the ones calculated with.
TEST(KstrSymmetryModes, DistortedPerovskitesGiveTheDisplacedStructureAndRefineItsAmplitudes) {
    struct Case {
        const char *name, *start;
        std::vector<double> amplitudes;
    };
    const std::vector<Case> cases{{"srtio3_tilt", "0.30", {0.45}},
                                  {"batio3_polar", "0.10,-0.05", {0.20, -0.15}}};
    lkrn_test::Scratch_Dir dir;
    const bool cctbx = lkrn_test::references_installed("cctbx, numpy", dir.path());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir.path() / c.name;
        fs::create_directories(folder);
        const std::string pcr = std::string(c.name) + ".pcr";
        fs::copy_file(Modes / pcr, folder / pcr);
        const auto run = run_process(KSTR_PATH, {c.name}, folder);
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(block_numbers(read_file(folder / pcr)), block_numbers(read_file(Modes / pcr)));
        if (!cctbx)
            continue;
        const auto check =
            lkrn_test::run_fixture_script("symmetry_modes_check.py", {"calc", c.name, "."}, folder);
        ASSERT_EQ(check.status, 0) << check.out;
        std::istringstream r(check.out);
        std::string kn, kr, kp;
        int n = 0;
        double rel = 1, dpos = 1;
        r >> kn >> n >> kr >> rel >> kp >> dpos;
        EXPECT_GT(n, 50);
        EXPECT_LT(rel, 1e-4) << check.out;
        EXPECT_LT(dpos, 1e-5) << check.out;

        const fs::path fit = dir.path() / (std::string(c.name) + "_fit");
        fs::create_directories(fit);
        ASSERT_EQ(lkrn_test::run_fixture_script(
                      "symmetry_modes_check.py",
                      {"fit", c.name, (Modes / pcr).string(), (fit / "fit.pcr").string(), c.start},
                      fit)
                      .status,
                  0);
        fs::copy_file(folder / (std::string(c.name) + ".int"), fit / "fit.int");
        const auto refined = run_process(KSTR_PATH, {"fit"}, fit);
        ASSERT_EQ(refined.status, 0) << refined.out;
        const auto got = amplitudes(read_file(fit / "fit.pcr"));
        ASSERT_EQ(got.size(), c.amplitudes.size());
        for (std::size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k], c.amplitudes[k], 1e-4);
    }
}

// A mode block whose counts disagree with its lines stops the reading at the line that
// shows it, naming the file: vectors of a mode the amplitude block does not hold (which
// moved nothing), fewer amplitude lines than A_MODES gives (the next block's numbers were
// taken as amplitudes and the run failed later, blamed on another line), no vector at all,
// fewer vectors than V_MODES gives.
TEST(KstrSymmetryModes, ModeCountsThatDisagreeWithTheLinesStopAtTheirLine) {
    struct Case {
        const char *pcr, *from, *to, *message;
        int line;
    };
    const char *const Sto = "tests/data/symmetry_modes/srtio3_tilt.pcr";
    const char *const Bto = "tests/data/symmetry_modes/batio3_polar.pcr";
    const char *const Pbso4 = "tests/data/editor_dialogs/pbso4n_modes.pcr";
    const std::vector<Case> cases{
        {Bto, "   1  Ti", "   3  Ti      GM4-            0.000000  0.000000  0.062000    1.000000",
         ": polarisation vector 1 is of mode 3, but A_MODES gives modes 1 to 2 of phase 1", 30},
        {Sto, "   1  O2", "   0  O2      R4+            -0.045372 -0.045372  0.000000    1.000000",
         ": polarisation vector 1 is of mode 0, but A_MODES gives modes 1 to 1 of phase 1", 32},
        {Bto, "A_MODES", "A_MODES    1    -3",
         ": polarisation vector 4 is of mode 2, but A_MODES gives modes 1 to 1 of phase 1", 33},
        {Bto, "A_MODES", "A_MODES    3    -3",
         ": A_MODES gives 3 amplitudes of phase 1; amplitude 3 has no name on this line", 41},
        {Sto, "A_MODES", "A_MODES    2    -3",
         ": A_MODES gives 2 amplitudes of phase 1; amplitude 2 has no name on this line", 38},
        {Pbso4, "A_MODES", "A_MODES    2",
         ": A_MODES gives 2 amplitudes of phase 1; amplitude 2 has no name on this line", 79},
        {Bto, "V_MODES", "V_MODES    0", ": the V_MODES line of phase 1", 28},
        // A count beyond the file's bytes sizes no table (5e7 vectors took 4.5 GB and failed at
        // the first amplitude line, blamed on it).
        {Bto, "V_MODES", "V_MODES 50000000", ": the V_MODES line of phase 1", 28},
        {Sto, "V_MODES", "V_MODES 2000000000", ": the V_MODES line of phase 1", 30},
        {Pbso4, "V_MODES", "V_MODES    1",
         " Is the number of given polarisation vectors correct? This line should be the A_MODES "
         "line",
         73},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pcr) + ": " + c.to);
        lkrn_test::Scratch_Dir dir;
        std::string text = "\n" + read_file(Source_Tree / c.pcr);
        const auto hit = text.find(std::string("\n") + c.from);
        ASSERT_NE(hit, std::string::npos);
        text.replace(hit + 1, text.find('\n', hit + 1) - hit - 1, c.to);
        write_file(dir.path() / "bad.pcr", text.substr(1));
        if (c.pcr == Pbso4)
            fs::copy_file(Source_Tree / "examples/pbso4n/PBSO4.CWN", dir.path() / "PBSO4.CWN");
        const auto run = run_process(KSTR_PATH, {"bad"}, dir.path());
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
        if (c.message[0] == ':') {
            EXPECT_NE(run.out.find(" => bad.pcr" + std::string(c.message)), std::string::npos)
                << run.out;
        }
        std::ostringstream at;
        at << "at line: " << std::setw(6) << c.line << " !";
        EXPECT_NE(run.out.find(at.str()), std::string::npos) << run.out;
    }
}

// Fixed values of a few 1e-6 and 1e-7 in the amplitude, shift and quartic-term fields of a
// powder phase come back as read: the fields' five or six decimals wrote them as 0.
TEST(KstrSymmetryModes, SmallFixedValuesOfTheModeAndShiftLinesComeBackAsRead) {
    lkrn_test::Scratch_Dir dir;
    const std::string pcr = "pbso4n_modes_shift.pcr";
    fs::copy_file(Modes / pcr, dir.path() / pcr);
    fs::copy_file(Source_Tree / "examples/pbso4n/PBSO4.CWN", dir.path() / "PBSO4.CWN");
    const auto run = run_process(KSTR_PATH, {"pbso4n_modes_shift"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string in = read_file(Modes / pcr), out = read_file(dir.path() / pcr);
    EXPECT_EQ(block_numbers(out), block_numbers(in));
    const auto shifts = block_numbers(in, "!   Shift1", "!  2Th1");
    EXPECT_EQ(shifts.size(), 25u);
    EXPECT_EQ(block_numbers(out, "!   Shift1", "!  2Th1"), shifts);
}
