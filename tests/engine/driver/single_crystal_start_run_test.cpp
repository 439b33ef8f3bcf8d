// kstr on the NaCl single-crystal data from bad starts: a scale far off either way, B of 0
// or below it, an extinction started negative or large. A run either reaches the minimum
// of the good start (scipy's fit of the same data, RF2w 4.690, B of Cl 1.412) or stops
// with the parameter named and the control file left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace single_crystal_start {

const fs::path Data = fs::path(LATKERN_TEST_DATA) / "single_crystal";

struct Layout {
    const char *code, *from, *to; // control file, the data file and its name in the run
};

// F^2 and Laue files, each in the pattern layout and the one-pattern layout (Cry 1).
const Layout Layouts[] = {{"nacl", "NaCl.int", "NaCl.int"},
                          {"nacl_one_pattern", "NaCl.int", "nacl_one_pattern.int"},
                          {"nacl_laue", "NaCl_laue.int", "NaCl_laue.int"},
                          {"nacl_laue_one_pattern", "NaCl_laue.int", "NaCl_laue.int"}};

const std::string Scale_Line = " 200.0000   0.0000   0.0000   0.0000   0.0000   0.0000   1";
const std::string Ext_Line =
    "   0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   1";
const std::string Cl_Line =
    "Cl     Cl       0.00000  0.00000  0.00000  1.00000   0.020833  0   0   0    0";
const std::string Na_Line =
    "Na     Na       0.50000  0.00000  0.00000  1.00000   0.020833  0   0   0    0";

struct Start {
    const char *what;
    std::vector<std::pair<std::string, std::string>> edits; // a line and its replacement
    bool laue = true;                                       // run on the Laue files too
};

struct Ended {
    lkrn_test::Process_Result run;
    std::string before, after;
};

Ended run_from(const Layout &l, const Start &s, const fs::path &folder) {
    fs::create_directories(folder);
    const fs::path pcr = folder / (std::string(l.code) + ".pcr");
    std::string text = lkrn_test::read_file(Data / (std::string(l.code) + ".pcr"));
    for (const auto &[from, to] : s.edits) {
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    }
    lkrn_test::write_file(pcr, text);
    fs::copy_file(Data / l.from, folder / l.to);
    Ended e{lkrn_test::run_process(KSTR_PATH, {l.code}, folder), text, {}};
    e.after = lkrn_test::read_file(pcr);
    return e;
}

double last_number_after(const std::string &out, const std::string &head) {
    const auto at = out.rfind(head);
    return at == std::string::npos ? -1.0 : std::stod(out.substr(at + head.size()));
}

double written_b_of_cl(const std::string &pcr) {
    const auto at = pcr.find("\nCl ");
    if (at == std::string::npos)
        return -1.0;
    std::istringstream atom(pcr.substr(at + 1));
    std::string name, type;
    double x = 0, y = 0, z = 0, biso = -1;
    atom >> name >> type >> x >> y >> z >> biso;
    return biso;
}

TEST(Single_Crystal_Start_Run, BadStartsReachTheMinimum) {
    lkrn_test::Scratch_Dir dir;
    const Start starts[] = {
        {"scale 20", {{Scale_Line, "  20.0000   0.0000   0.0000   0.0000   0.0000   0.0000   1"}}},
        {"scale 2000",
         {{Scale_Line, "2000.0000   0.0000   0.0000   0.0000   0.0000   0.0000   1"}}},
        {"B 0",
         {{Cl_Line,
           "Cl     Cl       0.00000  0.00000  0.00000  0.00000   0.020833  0   0   0    0"},
          {Na_Line,
           "Na     Na       0.50000  0.00000  0.00000  0.00000   0.020833  0   0   0    0"}}},
        {"B below 0",
         {{Cl_Line,
           "Cl     Cl       0.00000  0.00000  0.00000 -1.00000   0.020833  0   0   0    0"},
          {Na_Line,
           "Na     Na       0.50000  0.00000  0.00000 -2.00000   0.020833  0   0   0    0"}}},
        {"extinction -1",
         {{Ext_Line,
           "  -1.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   1"}}},
        {"extinction 3",
         {{Ext_Line,
           "   3.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   1"}}},
        // The Laue files' derivatives carry the extinction's own dependence on F^2; from
        // there the first shifts take the scale below 0 (see the next test).
        {"extinction 10",
         {{Ext_Line,
           "  10.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   1"}},
         false},
    };
    int k = 0;
    for (const Layout &l : {Layouts[0], Layouts[3]})
        for (const Start &s : starts) {
            if (!s.laue && std::string(l.from) != "NaCl.int")
                continue;
            SCOPED_TRACE(std::string(l.code) + ", " + s.what);
            const Ended e = run_from(l, s, dir.path() / std::to_string(++k));
            ASSERT_EQ(e.run.status, 0) << e.run.out;
            EXPECT_NE(e.run.out.find("Convergence reached at this CYCLE"), std::string::npos);
            EXPECT_NEAR(last_number_after(e.run.out, " =>    RF2w-factor :"), 4.6905, 2e-3);
            EXPECT_NEAR(written_b_of_cl(e.after), 1.412, 2e-3);
        }
}

// A scale 200 times too small (or an extinction a million times too large, or 10 on the
// Laue files) sends B of Na (or the scale) so far that no intensity is left for the scale
// to act on: the matrix is singular at the scale. It used to be left at that, the scale named as
// the fault; the parameter that the shifts moved most is now named with its values, and nothing is
// written back. Beside an extinction of a million the scale and the extinction are one set,
// held as such: B of Na is the one that runs away then, not the scale along the set.
TEST(Single_Crystal_Start_Run, AMatrixTheShiftsMadeSingularNamesTheMover) {
    lkrn_test::Scratch_Dir dir;
    const struct {
        Start start;
        std::string mover;
        bool laue_only = false;
    } cases[] = {
        {{"scale 1", {{Scale_Line, "   1.0000   0.0000   0.0000   0.0000   0.0000   0.0000   1"}}},
         "Biso_Na"},
        {{"extinction 1e6",
          {{Ext_Line,
            "1000000.0     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   1"}}},
         "Biso_Na"},
        {{"extinction 10",
          {{Ext_Line,
            "  10.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   1"}}},
         "Scale1",
         true},
    };
    int k = 0;
    for (const Layout &l : Layouts)
        for (const auto &c : cases) {
            if (c.laue_only && std::string(l.from) == "NaCl.int")
                continue;
            SCOPED_TRACE(std::string(l.code) + ", " + c.start.what);
            const Ended e = run_from(l, c.start, dir.path() / std::to_string(++k));
            EXPECT_EQ(e.run.status, 1);
            EXPECT_NE(e.run.out.find("Singular Matrix!!"), std::string::npos);
            EXPECT_EQ(e.run.out.find("Convergence reached"), std::string::npos);
            const std::string head = " => The matrix became singular after the shifts of cycle ";
            const auto at = e.run.out.find(head);
            ASSERT_NE(at, std::string::npos) << e.run.out;
            const std::string line = e.run.out.substr(at, e.run.out.find('\n', at) - at);
            EXPECT_NE(line.find(": " + c.mover), std::string::npos) << line;
            EXPECT_NE(line.find(" moved most, from "), std::string::npos) << line;
            EXPECT_NE(e.run.out.find(" => The control file is left as it was"), std::string::npos);
            EXPECT_EQ(e.after, e.before);
        }
}

// PbSO4 F^2 that cctbx computed from a known structure (Pnma, eleven free coordinates):
// from every free coordinate 0.01 off (0.08 A and more), with B at 0.5, 0 or below 0, the
// scale 2.5 times too small or 100 times too large, the run ends at the generating structure.
TEST(Single_Crystal_Start_Run, ShiftedPositionsReachTheGeneratingStructure) {
    lkrn_test::Scratch_Dir dir;
    const Layout pbso4{"pbso4_sx", "PbSO4_sim.int", "PbSO4_sim.int"};
    const std::string pb = "Pb     Pb       0.19820  0.25000  0.15700  0.50000",
                      o1 = "O1     O       -0.08500  0.25000  0.61000  0.50000";
    const std::string scale = "   1.0000   0.0000   0.0000   0.0000   0.0000   0.0000   1";
    const Start starts[] = {
        {"as shipped", {}},
        {"B 0",
         {{pb, "Pb     Pb       0.19820  0.25000  0.15700  0.00000"},
          {o1, "O1     O       -0.08500  0.25000  0.61000  0.00000"}}},
        {"B below 0",
         {{pb, "Pb     Pb       0.19820  0.25000  0.15700 -1.00000"},
          {o1, "O1     O       -0.08500  0.25000  0.61000 -2.00000"}}},
        {"scale 250", {{scale, " 250.0000   0.0000   0.0000   0.0000   0.0000   0.0000   1"}}},
    };
    // name, x, y, z, B of the structure the data were computed from
    const struct {
        const char *name;
        double x, y, z, b;
    } truth[] = {{"Pb", 0.18820, 0.25, 0.16700, 1.0},
                 {"S", 0.06300, 0.25, 0.68600, 0.6},
                 {"O1", -0.09500, 0.25, 0.60000, 1.2},
                 {"O2", 0.18100, 0.25, 0.54300, 1.2},
                 {"O3", 0.08500, 0.02600, 0.80600, 1.2}};
    int k = 0;
    for (const Start &s : starts) {
        SCOPED_TRACE(s.what);
        const Ended e = run_from(pbso4, s, dir.path() / std::to_string(++k));
        ASSERT_EQ(e.run.status, 0) << e.run.out;
        EXPECT_NE(e.run.out.find("Convergence reached at this CYCLE"), std::string::npos);
        EXPECT_LT(last_number_after(e.run.out, " =>    RF2w-factor :"), 0.1);
        for (const auto &a : truth) {
            const auto at = e.after.find("\n" + std::string(a.name) + " ");
            ASSERT_NE(at, std::string::npos) << a.name;
            std::istringstream atom(e.after.substr(at + 1));
            std::string name, type;
            double x = 0, y = 0, z = 0, b = 0;
            atom >> name >> type >> x >> y >> z >> b;
            EXPECT_NEAR(x, a.x, 1e-4) << a.name;
            EXPECT_NEAR(y, a.y, 1e-4) << a.name;
            EXPECT_NEAR(z, a.z, 1e-4) << a.name;
            EXPECT_NEAR(b, a.b, 0.01) << a.name;
        }
        const auto sf = e.after.find("!  Scale Factors");
        ASSERT_NE(sf, std::string::npos);
        std::istringstream block(e.after.substr(e.after.find("\n", e.after.find("\n", sf) + 1)));
        double written_scale = 0;
        block >> written_scale;
        EXPECT_NEAR(written_scale, 2.5, 0.005);
    }
}

// Extinction coefficients under which a factor is no number: an anisotropic start that makes
// 1 + Q o negative for strong reflections, a Becker-Coppens start of zeros (b = 0 divides).
// The NaN made every sum of the pattern NaN and the run ended on "Singular matrix" at the
// scale; it now stops at the start naming the reflection and the coefficients, or, when
// shifts took Ext1 below 0 (Becker-Coppens from g 0.1, b 1), says the divergence. Models
// 2 and 3 apply to the F^2 files only.
TEST(Single_Crystal_Start_Run, AnExtinctionFactorThatIsNoNumberIsNamed) {
    lkrn_test::Scratch_Dir dir;
    const std::string codes = "    41.00       0.00       0.00       0.00       0.00       0.00";
    const struct {
        const char *what, *ext, *codes, *count, *stop;
        bool laue, at_start;
    } cases[] = {
        {"anisotropic below 0",
         "  -500.0    -500.0    -500.0     0.0000     0.0000     0.0000     0.0000   4",
         "    41.00      51.00      61.00       0.00       0.00       0.00", "      6",
         " is no number with model 4: Ext1 = -500.000, Ext2 = -500.000, Ext3 = -500.000, Ext4 = "
         "0.00000, Ext5 = 0.00000, Ext6 = 0.00000",
         true, true},
        {"Gaussian zeros",
         "   0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   2",
         "    41.00      51.00       0.00       0.00       0.00       0.00", "      5",
         " is no number with model 2: Ext1 = 0.00000, Ext2 = 0.00000", false, true},
        {"Lorentzian zeros",
         "   0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   3",
         "    41.00      51.00       0.00       0.00       0.00       0.00", "      5",
         " is no number with model 3: Ext1 = 0.00000, Ext2 = 0.00000", false, true},
        {"Gaussian from g 0.1, b 1",
         "   0.1000     1.0000     0.0000     0.0000     0.0000     0.0000     0.0000   2",
         "    41.00      51.00       0.00       0.00       0.00       0.00", "      5",
         " is no number with model 2: Ext1 = -0.", false, false},
    };
    int k = 0;
    for (const Layout &l : Layouts)
        for (const auto &c : cases) {
            if (!c.laue && std::string(l.from) != "NaCl.int")
                continue;
            SCOPED_TRACE(std::string(l.code) + ", " + c.what);
            const Start s{c.what,
                          {{Ext_Line, c.ext},
                           {codes, c.codes},
                           {"      4    !Number", std::string(c.count) + "    !Number"}}};
            const Ended e = run_from(l, s, dir.path() / std::to_string(++k));
            EXPECT_EQ(e.run.status, 1);
            EXPECT_EQ(e.run.out.find("Singular"), std::string::npos) << e.run.out;
            const std::string head = " => Phase 1, pattern 1: the extinction factor of reflection";
            const auto at = e.run.out.find(head);
            ASSERT_NE(at, std::string::npos) << e.run.out;
            const std::string line = e.run.out.substr(at, e.run.out.find('\n', at) - at);
            EXPECT_NE(line.find(c.stop), std::string::npos) << line;
            if (c.at_start) {
                EXPECT_NE(
                    e.run.out.find(" The refinement stops; the control file is not rewritten"),
                    std::string::npos);
            } else {
                EXPECT_NE(e.run.out.find(" => The refinement diverged at cycle 2: Ext1"),
                          std::string::npos);
            }
            EXPECT_EQ(e.after, e.before);
        }
}

} // namespace single_crystal_start
