// The unit of every printed value of a refined parameter is the one its control file gives
// it. A rigid group whose angles are given in degrees (DEG > 0) is held in radians through
// the run; the final list, the sequential summary and the box limits give those angles in
// degrees, as the first list, the cycle listing and the written-back control file do. Each
// run refines one cycle of the PbSO4 sulphate group, and is then started again from the
// file it wrote: the starting values of the second run (read from that file) must be the
// final values of the first, for every parameter of whatever kind.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path Units_Data = fs::path(LATKERN_TEST_DATA);
constexpr double Deg = 57.29577951308232;

// The rigid-body fixture with its edits (each text must be found once), one cycle.
std::string rigid_control_file(const std::vector<std::pair<std::string, std::string>> &edits) {
    std::string s = lkrn_test::read_file(Units_Data / "rigid_bodies" / "pbso4n_rigid.pcr");
    std::vector<std::pair<std::string, std::string>> all = {
        {" 30  0.10  1.00", "  1  0.10  1.00"},
        {"!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0",
         "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0  -3"}};
    all.insert(all.end(), edits.begin(), edits.end());
    for (const auto &[from, to] : all) {
        const std::size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        EXPECT_EQ(s.find(from, at + 1), std::string::npos) << from;
        if (at != std::string::npos)
            s.replace(at, from.size(), to);
    }
    return s;
}

// The records of the sequential summary by parameter number: value and sigma.
std::map<int, std::pair<double, double>> sequential_records(const fs::path &seq) {
    std::map<int, std::pair<double, double>> out;
    for (const std::string &l : lkrn_test::lines_of(seq)) {
        if (l.size() < 62 || l.find(':') != std::string::npos)
            continue;
        std::istringstream n(l.substr(0, 6)), v(l.substr(26));
        int i = 0;
        double a = 0, b = 0;
        if (n >> i && v >> a >> b)
            out[i] = {a, b};
    }
    return out;
}

const std::string Head_Codes =
    "                   0.00     0.00     0.00   141.00     0.00     0.00   131.00     0.00";
const std::string Head_Codes_No_Theta =
    "                   0.00     0.00     0.00   141.00     0.00     0.00     0.00     0.00";
const std::string Group_Line = "  0.06300  0.25000  0.68600  0.00000  0.00000     1     1";
const std::string Theta = "1.00000  3.00000  0.00000  0";

struct Unit_Case {
    const char *what;
    std::vector<std::pair<std::string, std::string>> edits;
    int atom, slot;  // the angle refined as parameter 13
    bool in_degrees; // the control file gives it in degrees
};

} // namespace

TEST(Printed_Units_Run, EveryPlaceGivesARefinedValueInTheUnitOfItsControlFile) {
    const std::vector<Unit_Case> cases = {
        {"head theta, degrees", {}, 2, 7, true},
        {"head chi, degrees",
         {{Head_Codes, Head_Codes_No_Theta},
          {"111.00     0.00   121.00     0.00", "111.00     0.00   121.00   131.00"}},
         2,
         15,
         true},
        // Cartesian offsets turned into spherical ones in degrees; the polar angle of S2.
        {"internal polar angle, degrees",
         {{Head_Codes, Head_Codes_No_Theta},
          {Group_Line, "  0.06300  0.25000  0.68600  0.00000  0.00000     1   -10"},
          {"   -1.338181  0.000000 -0.618402\n                   0.00     0.00     0.00",
           "   -1.338181  0.000000 -0.618402\n                   0.00   131.00     0.00"}},
         3,
         10,
         true},
        // Given in radians and written back in degrees.
        {"head theta, radians read as degrees",
         {{Theta, "1.00000  0.05236  0.00000  0"},
          {Group_Line, "  0.06300  0.25000  0.68600  0.00000  0.00000    -1     1"}},
         2,
         7,
         true},
        {"head theta, radians",
         {{Theta, "1.00000  0.05236  0.00000  0"},
          {Group_Line, "  0.06300  0.25000  0.68600  0.00000  0.00000     0     1"}},
         2,
         7,
         false},
    };
    for (const Unit_Case &c : cases) {
        SCOPED_TRACE(c.what);
        lkrn_test::Scratch_Dir dir;
        std::ofstream(dir.path() / "rb.pcr") << rigid_control_file(c.edits);
        fs::copy_file(Units_Data / ".." / ".." / "examples" / "pbso4n" / "PBSO4.CWN",
                      dir.path() / "PBSO4.CWN");
        ASSERT_EQ(lkrn_test::run_refinement("rb"), 0);
        const auto final = lkrn_test::final_values(lkrn_test::read_file("rb.out"));
        const auto &w = lkrn_work_arrays::Work_Arrays;
        const std::string name(lkrn_text::trim(w.NAMPAR(12)));
        ASSERT_TRUE(final.count(name)) << name;

        // By hand: the angle as the run holds it, and its sigma, in the file's unit.
        const double f = c.in_degrees ? Deg : 1.0;
        const double held = lkrn_engine_tables::Atom_Param_Table.value(c.atom, c.slot);
        EXPECT_NEAR(final.at(name).value, held * f, 2.0e-6 * std::fabs(held * f) + 1.0e-7);
        EXPECT_NEAR(final.at(name).sigma, w.SVALX(13) * f, 2.0e-6 * w.SVALX(13) * f);

        // The sequential summary carries the final list's values.
        const auto seq = sequential_records("rb.seq");
        for (int n = 1; n <= 25; ++n) {
            const std::string p(lkrn_text::trim(w.NAMPAR(static_cast<std::size_t>(n - 1))));
            ASSERT_TRUE(seq.count(n) && final.count(p)) << n;
            double v = final.at(p).value, s = final.at(p).sigma;
            if (s > 2.0 * std::fabs(v)) {
                s = std::fabs(v);
                v = 0.0;
            }
            EXPECT_NEAR(seq.at(n).first, v, 1.0e-6 * std::fabs(v) + 1.0e-9) << p;
            EXPECT_NEAR(seq.at(n).second, s, 1.0e-6 * s + 1.0e-9) << p;
        }
        lkrn_work_arrays::Deallocate_Work_Arrays();

        // The next run starts from what the file kept: the final values to its decimals.
        ASSERT_EQ(lkrn_test::run_refinement("rb"), 0);
        const auto start = lkrn_test::initial_values(lkrn_test::read_file("rb.out"));
        ASSERT_EQ(start.size(), final.size());
        for (const auto &[p, r] : final) {
            ASSERT_TRUE(start.count(p)) << p;
            EXPECT_NEAR(start.at(p), r.value, 6.0e-4 + 2.0e-4 * std::fabs(r.value)) << p;
        }
        lkrn_work_arrays::Deallocate_Work_Arrays();
    }
}

// A box limit on a rigid group's angle holds it in the unit the control file gives the
// angle: the value stops at the limit as read, the report and the final list say so, and the
// file written back keeps the angle there and the limits as they were.
TEST(Printed_Units_Run, ABoxLimitHoldsARigidAngleInTheUnitOfItsControlFile) {
    struct Limited {
        Unit_Case c;
        float low, high, fixed;
    };
    const std::vector<Limited> cases = {
        {{"head theta, degrees", {}, 2, 7, true}, 1.0f, 5.0f, 1.0f},
        {{"head chi, degrees",
          {{Head_Codes, Head_Codes_No_Theta},
           {"111.00     0.00   121.00     0.00", "111.00     0.00   121.00   131.00"}},
          2,
          15,
          true},
         -2.0f,
         2.0f,
         -2.0f},
        {{"internal polar angle, degrees",
          {{Head_Codes, Head_Codes_No_Theta},
           {Group_Line, "  0.06300  0.25000  0.68600  0.00000  0.00000     1   -10"},
           {"   -1.338181  0.000000 -0.618402\n                   0.00     0.00     0.00",
            "   -1.338181  0.000000 -0.618402\n                   0.00   131.00     0.00"}},
          3,
          10,
          true},
         110.0f,
         116.0f,
         116.0f},
        {{"head theta, radians",
          {{Theta, "1.00000  0.05236  0.00000  0"},
           {Group_Line, "  0.06300  0.25000  0.68600  0.00000  0.00000     0     1"}},
          2,
          7,
          false},
         0.02f,
         0.1f,
         0.02f},
    };
    for (const Limited &l : cases) {
        SCOPED_TRACE(l.c.what);
        const std::string limits = lkrn_runtime::write_fmt(
            "(i4,2f12.4,f12.4,i4,2x,a)", {13, l.low, l.high, 0.0f, 0, "ThRGB_S1_ph1"});
        std::vector<std::pair<std::string, std::string>> edits = l.c.edits;
        edits.push_back({"!Nph Dum Ias Nre Cry Opt Aut\n   1   0   1   0",
                         "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   1   1"});
        edits.push_back(
            {"!  2Th1/TOF1", "! Limits for selected parameters :\n" + limits + "\n!  2Th1/TOF1"});
        lkrn_test::Scratch_Dir dir;
        std::ofstream(dir.path() / "rb.pcr") << rigid_control_file(edits);
        fs::copy_file(Units_Data / ".." / ".." / "examples" / "pbso4n" / "PBSO4.CWN",
                      dir.path() / "PBSO4.CWN");
        ASSERT_EQ(lkrn_test::run_refinement("rb"), 0);
        const std::string listing = lkrn_test::read_file("rb.out");
        const auto &w = lkrn_work_arrays::Work_Arrays;
        const std::string name(lkrn_text::trim(w.NAMPAR(12)));
        const std::string read = lkrn_runtime::write_fmt(
            "(a,i4,a,2f14.4)", {"  -> Parameter no.: ", 13, " Limits: ", l.low, l.high});
        const std::string fixed = lkrn_runtime::write_fmt(
            "(a,i3,a,f10.4)", {"  -> Parameter no.: ", 13, " Fixed to: ", l.fixed});
        EXPECT_NE(listing.find(read), std::string::npos) << read;
        EXPECT_NE(listing.find(fixed), std::string::npos) << fixed;
        const double f = l.c.in_degrees ? Deg : 1.0;
        EXPECT_NEAR(lkrn_engine_tables::Atom_Param_Table.value(l.c.atom, l.c.slot) * f, l.fixed,
                    1.0e-5 * std::fabs(l.fixed));
        EXPECT_NEAR(lkrn_test::final_values(listing).at(name).value, l.fixed,
                    1.0e-5 * std::fabs(l.fixed));
        EXPECT_NE(lkrn_test::read_file("rb.pcr").find(limits.substr(0, 28)), std::string::npos)
            << limits;
        lkrn_work_arrays::Deallocate_Work_Arrays();

        ASSERT_EQ(lkrn_test::run_refinement("rb"), 0);
        const auto start = lkrn_test::initial_values(lkrn_test::read_file("rb.out"));
        ASSERT_TRUE(start.count(name));
        EXPECT_NEAR(start.at(name), l.fixed, 6.0e-4);
        lkrn_work_arrays::Deallocate_Work_Arrays();
    }
}

// A cell length is held as a term of the reciprocal metric and its box limits with it; the
// report of a length fixed at a limit gives the length, as the final list and the written-back
// file do, on either side of the box (the metric turns the order of the limits round).
TEST(Printed_Units_Run, AFixedAtLimitReportGivesACellLimitAsTheLengthRead) {
    struct Limited {
        const char *what;
        int n;
        const char *name;
        float low, high, fixed;
        std::pair<std::string, std::string> start; // an edit of the starting value, or none
    };
    const std::vector<Limited> cases = {
        {"a from above", 29, "Cell_A_ph1_pat1", 8.47f, 8.475f, 8.47f, {}},
        {"a from below",
         29,
         "Cell_A_ph1_pat1",
         8.40f,
         8.452f,
         8.452f,
         {"   8.480000   5.398000", "   8.450000   5.398000"}},
        {"c from above", 31, "Cell_C_ph1_pat1", 6.95f, 6.96f, 6.95f, {}},
        {"an isotropic B", 13, "Biso_S_ph1", 0.3f, 2.0f, 0.3f, {}},
    };
    const fs::path example = Units_Data / ".." / ".." / "examples" / "pbso4n";
    for (const Limited &l : cases) {
        SCOPED_TRACE(l.what);
        lkrn_test::Scratch_Dir dir;
        std::string s = lkrn_test::read_file(example / "pbso4n.pcr");
        std::vector<std::pair<std::string, std::string>> edits = {
            {"!Nph Dum Ias Nre Cry Opt Aut\n   1   0   1   0",
             "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   1   1"},
            {"!  2Th1/TOF1", "! Limits for selected parameters :\n" +
                                 lkrn_runtime::write_fmt("(i4,2f12.4,f12.4,i4,2x,a)",
                                                         {l.n, l.low, l.high, 0.0f, 0, l.name}) +
                                 "\n!  2Th1/TOF1"}};
        if (!l.start.first.empty())
            edits.push_back(l.start);
        for (const auto &[from, to] : edits) {
            const std::size_t at = s.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            s.replace(at, from.size(), to);
        }
        const std::size_t ncy = s.find("!NCY");
        ASSERT_NE(ncy, std::string::npos);
        s.replace(s.find('\n', ncy) + 1, 3, "  1");
        std::ofstream(dir.path() / "pbso4n.pcr") << s;
        fs::copy_file(example / "PBSO4.CWN", dir.path() / "PBSO4.CWN");
        ASSERT_EQ(lkrn_test::run_refinement("pbso4n"), 0);
        const std::string listing = lkrn_test::read_file("pbso4n.out");
        const std::string fixed = lkrn_runtime::write_fmt(
            "(a,i3,a,f10.4)", {"  -> Parameter no.: ", l.n, " Fixed to: ", l.fixed});
        EXPECT_NE(listing.find(fixed), std::string::npos) << fixed;
        EXPECT_NEAR(lkrn_test::final_values(listing).at(l.name).value, l.fixed, 2.0e-5);
        lkrn_work_arrays::Deallocate_Work_Arrays();
        ASSERT_EQ(lkrn_test::run_refinement("pbso4n"), 0);
        EXPECT_NEAR(lkrn_test::initial_values(lkrn_test::read_file("pbso4n.out")).at(l.name),
                    l.fixed, 2.0e-5);
        lkrn_work_arrays::Deallocate_Work_Arrays();
    }
}
