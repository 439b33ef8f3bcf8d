// Whole runs of the PbSO4 neutron example with a soft restraint on the S-O1
// distance: the set-up lists the restraint, the refined distance moves from
// its free value towards the target as the restraint's weight grows, and the
// distance the results list is the one the refined coordinates and cell give
// by hand (orthorhombic cell: d^2 = (a dx)^2 + (b dy)^2 + (c dz)^2). cctbx
// gives the same distances from the written-back files to their rounding
// (scripts/fixtures/restrained_distance_cctbx.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/format.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path Restraint_Example =
    fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n";

constexpr float Target = 1.40f;

void restraint_replace_once(std::string &text, const std::string &from, const std::string &to) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// pbso4n.pcr with one S-O1 distance restraint of standard error sigma
// (none for sigma 0), written as code.pcr beside a copy of the data.
void write_control_file(const std::string &code, float sigma) {
    std::ifstream in(Restraint_Example / "pbso4n.pcr");
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    if (sigma > 0.0f) {
        restraint_replace_once(text, "   5   0   0   0   0   0   0       1213.0400   0   0",
                               "   5   1   0   0   0   0   0       1213.0400   0   0");
        std::ostringstream r;
        r << "! Soft distance constraints:\nS    O1     1  0.0 0.0 0.0  " << Target << " " << sigma
          << "\n";
        restraint_replace_once(text, "!  2Th1/TOF1", r.str() + "!  2Th1/TOF1");
    }
    std::ofstream(code + ".pcr") << text;
    if (!fs::exists("PBSO4.CWN"))
        fs::copy_file(Restraint_Example / "PBSO4.CWN", "PBSO4.CWN");
}

// The numbers after head on the last line of file that starts with it.
std::vector<float> restraint_last_numbers(const std::string &file, const std::string &head) {
    std::vector<float> v;
    for (const std::string &line : lkrn_test::lines_of(fs::path(file)))
        if (line.compare(0, head.size(), head) == 0) {
            v.clear();
            std::istringstream s(line.substr(head.size()));
            for (float x; s >> x;)
                v.push_back(x);
        }
    return v;
}

// S (atom 2) to O1 (atom 3) from the run's coordinates and the cell of the
// written-back control file.
double hand_distance(const std::string &code) {
    auto &a = lkrn_engine_tables::Atom_Param_Table;
    const std::vector<std::string> lines = lkrn_test::lines_of(fs::path(code + ".pcr"));
    const std::string head = "!     a          b";
    std::vector<double> cell;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].compare(0, head.size(), head) == 0) {
            std::istringstream s(lines[i + 1]);
            for (double x; cell.size() < 3 && s >> x;)
                cell.push_back(x);
        }
    if (cell.size() != 3)
        return -1.0;
    double d2 = 0.0;
    for (int c = 1; c <= 3; ++c) {
        const double dx = static_cast<double>(a.value(3, c)) - static_cast<double>(a.value(2, c));
        d2 +=
            dx * dx * cell[static_cast<std::size_t>(c - 1)] * cell[static_cast<std::size_t>(c - 1)];
    }
    return std::sqrt(d2);
}

} // namespace

TEST(Restraint_Run, SulphurOxygenDistanceFollowsItsWeight) {
    lkrn_test::Scratch_Dir dir;
    const struct {
        const char *code;
        float sigma;
    } runs[] = {{"free", 0.0f}, {"loose", 0.01f}, {"firm", 0.002f}, {"tight", 0.0005f}};
    std::vector<double> d;
    for (const auto &r : runs) {
        SCOPED_TRACE(r.code);
        write_control_file(r.code, r.sigma);
        ASSERT_EQ(lkrn_test::run_refinement(r.code), 0);
        const std::string out = std::string(r.code) + ".out";
        EXPECT_EQ(lkrn_test::count_lines(out, "Convergence reached at this CYCLE"), 1);
        d.push_back(hand_distance(r.code));
        if (r.sigma > 0.0f) {
            // The set-up's listing of the restraint and its operator.
            const std::vector<std::string> lines = lkrn_test::lines_of(fs::path(out));
            std::ostringstream want;
            want << "    Distance between S    and O1   is   1.40000 with standard error:   "
                 << (r.sigma > 0.005f   ? "0.01000"
                     : r.sigma > 0.001f ? "0.00200"
                                        : "0.00050");
            bool listed = false;
            for (std::size_t i = 0; i + 3 < lines.size() && !listed; ++i)
                listed = lines[i] == " => Constraints on distances for phase  1" &&
                         lines[i + 2] == want.str() &&
                         lines[i + 3] ==
                             " -> The following operation will be applied to the second atom:" &&
                         lines[i + 5].compare(0, 10, "     ( 1) ") == 0 &&
                         lines[i + 5].find(" + {  0.0000  0.0000  0.0000}") != std::string::npos;
            EXPECT_TRUE(listed);
            EXPECT_EQ(lkrn_test::count_lines(std::string(r.code) + ".sum",
                                             " => Constraints on distances for phase  1"),
                      1);
            // The results list Dobs and Dcalc at the last cycle; Dcalc is the
            // distance of the refined model (both to their five decimals).
            const std::vector<float> listed_d = restraint_last_numbers(out, "    (S    - O1  ):");
            ASSERT_GE(listed_d.size(), 2u);
            EXPECT_FLOAT_EQ(listed_d[0], Target);
            EXPECT_NEAR(listed_d[1], d.back(), 5.0e-4);
            // The restraints' own Chi2 term of the last cycle.
            EXPECT_GE(lkrn_test::count_lines(out, "    SM= Chi2*Sum{W(Dobs-Dcal)**2} ="), 1);
            // The written-back file keeps the restraint.
            EXPECT_EQ(lkrn_test::count_lines(std::string(r.code) + ".pcr",
                                             "! Soft distance constraints:"),
                      1);
        }
        lkrn_work_arrays::Deallocate_Work_Arrays();
    }
    ASSERT_EQ(d.size(), 4u);
    // Free, the data put S-O1 near the sulphate's 1.47 A; each tighter
    // restraint pulls it further down, the tightest to within 0.005 A of 1.40.
    EXPECT_GT(d[0], 1.44);
    EXPECT_LT(d[0], 1.52);
    for (std::size_t i = 1; i < d.size(); ++i)
        EXPECT_LT(d[i], d[i - 1] - 0.003) << runs[i].code;
    EXPECT_LT(std::fabs(d.back() - Target), 0.005);
}

namespace {

// The value and standard deviation of parameter n in the final table.
std::pair<double, double> restraint_final_parameter(const std::string &out, int n) {
    std::ostringstream head;
    head << "      ->  Parameter number " << std::setw(4) << n << " : ";
    for (const std::string &line : lkrn_test::lines_of(fs::path(out)))
        if (line.compare(0, head.str().size(), head.str()) == 0) {
            const auto open = line.find("( +/-");
            if (open == std::string::npos)
                break;
            std::istringstream v(line.substr(head.str().size(), open - head.str().size()));
            std::istringstream s(line.substr(open + 5));
            std::string name;
            double value = 0, sigma = -1;
            v >> name >> value;
            s >> sigma;
            return {value, sigma};
        }
    return {0.0, -1.0};
}

} // namespace

// A global linear restraint B(Pb) - B(S) = 0(0.001): the set-up lists it, the
// cycles list its calculated value, and the two refined B agree within their
// standard deviations, which they do not without it (1.38(3) and 0.37(5) free).
TEST(Restraint_Run, LinearRestraintHoldsTwoTemperatureFactorsEqual) {
    lkrn_test::Scratch_Dir dir;
    std::ifstream in(Restraint_Example / "pbso4n.pcr");
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    restraint_replace_once(text, "   0   1   0   0   0   0\n!Ipr",
                           "   0   1   1   0   0   0\n!Ipr");
    restraint_replace_once(text, "!  2Th1/TOF1",
                           "!  Set of  1 linear restraints:\n"
                           "BPb-BS     2    0.000000    0.001000\n"
                           "  1.0000 10   -1.0000 13\n"
                           "!  2Th1/TOF1");
    std::ofstream("linear.pcr") << text;
    fs::copy_file(Restraint_Example / "PBSO4.CWN", "PBSO4.CWN");
    ASSERT_EQ(lkrn_test::run_refinement("linear"), 0);
    EXPECT_EQ(lkrn_test::count_lines("linear.out", "Convergence reached at this CYCLE"), 1);
    const std::vector<std::string> lines = lkrn_test::lines_of(fs::path("linear.out"));
    bool listed = false;
    for (std::size_t i = 0; i + 5 < lines.size() && !listed; ++i)
        listed =
            lines[i] == " ==>  GLOBAL LINEAR RESTRAINTS" &&
            lines[i + 2] == " =>  A set of  1 linear restraints have been provided:" &&
            lines[i + 3] == "    Restraint named: BPb-BS   with   2 coefficients" &&
            lines[i + 4] == "  1.0000 * Par( 10) + -1.0000 * Par( 13) ->   0.00000+/-   0.00100";
    EXPECT_TRUE(listed);
    EXPECT_GE(lkrn_test::count_lines("linear.out", "    Indentifier: BPb-BS   "), 2);
    const auto [b_pb, s_pb] = restraint_final_parameter("linear.out", 10);
    const auto [b_s, s_s] = restraint_final_parameter("linear.out", 13);
    ASSERT_GT(s_pb, 0.0);
    ASSERT_GT(s_s, 0.0);
    EXPECT_GT(b_pb, 0.5);
    EXPECT_LT(std::fabs(b_pb - b_s), std::min(s_pb, s_s));
    // The written-back file keeps the restraint with its calculated value.
    EXPECT_EQ(lkrn_test::count_lines("linear.pcr", "-> Current calculated value:"), 1);
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

// A distance from O3 to its own image (the mirror y -> 1/2 - y, the inversion
// through (0, 0, 1/2)) depends on O3 alone through both ends: with a tight
// restraint the first cycle takes it most of the way to its target, where
// counting each end on its own overshot it to the other side by as much as it
// started off. On the mirror the distance is b (1/2 - 2y), so the restraint
// alone gives y the standard deviation sigma / (2 b); the data can only lower it.
TEST(Restraint_Run, DistanceToOwnImageStepsOnceToItsTarget) {
    lkrn_test::Scratch_Dir dir;
    constexpr float Sigma = 0.0005f;
    const struct {
        const char *code, *line;
        float target;
    } runs[] = {{"mirror", "O3   O3    -3  0.0 0.5 0.0  2.3500 0.0005\n", 2.35f},
                {"inversion", "O3   O3    -1  0.0 0.0 1.0  4.4700 0.0005\n", 4.47f}};
    for (const auto &r : runs) {
        SCOPED_TRACE(r.code);
        std::ifstream in(Restraint_Example / "pbso4n.pcr");
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        restraint_replace_once(text, "   5   0   0   0   0   0   0       1213.0400   0   0",
                               "   5   1   0   0   0   0   0       1213.0400   0   0");
        restraint_replace_once(text, "!  2Th1/TOF1",
                               std::string("! Soft distance constraints:\n") + r.line +
                                   "!  2Th1/TOF1");
        std::ofstream(std::string(r.code) + ".pcr") << text;
        if (!fs::exists("PBSO4.CWN"))
            fs::copy_file(Restraint_Example / "PBSO4.CWN", "PBSO4.CWN");
        ASSERT_EQ(lkrn_test::run_refinement(r.code), 0);
        const std::string out = std::string(r.code) + ".out";
        EXPECT_EQ(lkrn_test::count_lines(out, "Convergence reached at this CYCLE"), 1);
        std::vector<float> calc;
        const std::string head = "    (O3   - O3  ):";
        for (const std::string &line : lkrn_test::lines_of(fs::path(out)))
            if (line.compare(0, head.size(), head) == 0) {
                std::istringstream v(line.substr(head.size()));
                float obs = 0, c = 0;
                v >> obs >> c;
                calc.push_back(c);
            }
        ASSERT_GE(calc.size(), 2u);
        const float before = calc[0] - r.target, after = calc[1] - r.target;
        EXPECT_GT(std::fabs(before), 0.03f);
        EXPECT_LT(std::fabs(after), 0.3f * std::fabs(before));
        if (std::string(r.code) == "mirror") {
            const std::vector<std::string> lines = lkrn_test::lines_of(fs::path("mirror.pcr"));
            double b = 0;
            const std::string cell_head = "!     a          b";
            for (std::size_t i = 0; i + 1 < lines.size(); ++i)
                if (lines[i].compare(0, cell_head.size(), cell_head) == 0) {
                    std::istringstream v(lines[i + 1]);
                    double a = 0;
                    v >> a >> b;
                }
            ASSERT_GT(b, 5.0);
            const auto [y, sy] = restraint_final_parameter(out, 21);
            EXPECT_NEAR(y, lkrn_engine_tables::Atom_Param_Table.value(5, 2), 1e-6);
            const double alone = Sigma / (2.0 * b);
            EXPECT_LE(sy, alone);
            EXPECT_GT(sy, 0.9 * alone);
        }
        lkrn_work_arrays::Deallocate_Work_Arrays();
    }
}

// A restraint on an atom that a rigid group places (the head, a member) has nothing to act
// on: the group's origin, angles and internal coordinates carry the refined parameters, not
// the atom's x, y, z. Such a restraint is refused each cycle with a message that names it and
// the atom, and leaves the statistic; one between free atoms of the same phase still acts.
TEST(Restraint_Run, ARestraintOnAnAtomOfARigidGroupIsRefusedByName) {
    lkrn_test::Scratch_Dir dir;
    std::string text =
        lkrn_test::read_file(fs::path(LATKERN_TEST_DATA) / "rigid_bodies" / "pbso4n_rigid.pcr");
    restraint_replace_once(text, " 30  0.10  1.00", "  1  0.10  1.00");
    restraint_replace_once(text, "   5   0   0   4   0   0   0       1213.0400",
                           "   5   3   2   4   0   0   0       1213.0400");
    restraint_replace_once(
        text, "!  2Th1/TOF1",
        "! Soft distance constraints:\n"
        "S1   S2     1    0.00000    0.00000    0.00000    1.60000    0.00100\n"
        "Pb   Pb     2    0.00000    0.00000    0.00000    4.50000    0.01000\n"
        "Pb   S4     1    0.00000    0.00000    0.00000    2.60000    0.01000\n"
        "! Soft angle constraints:\n"
        "S2   S1   S3     1   1 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 100.00 0.10\n"
        "S2   Pb   S3     1   1 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000  60.00 0.10\n"
        "!  2Th1/TOF1");
    std::ofstream("rb.pcr") << text;
    fs::copy_file(Restraint_Example / "PBSO4.CWN", "PBSO4.CWN");
    ASSERT_EQ(lkrn_test::run_refinement("rb"), 0);

    struct Refused {
        const char *line, *atom;
    };
    const Refused refused[] = {{" => Warning distance constraint:   1 not applied!", "S1"},
                               {" => Warning distance constraint:   3 not applied!", "S4"},
                               {" => Warning angle constraint:   1 not applied!", "S2"},
                               {" => Warning angle constraint:   2 not applied!", "S2"}};
    const auto &m = lkrn_test::Captured_Messages;
    for (const Refused &r : refused) {
        const auto at = std::find(m.begin(), m.end(), r.line);
        ASSERT_NE(at, m.end()) << r.line;
        ASSERT_NE(at + 1, m.end());
        EXPECT_EQ(*(at + 1), std::string("    (atom ") + r.atom +
                                 " is placed by its rigid group, which a restraint on "
                                 "positions does not move)");
    }
    EXPECT_EQ(std::find(m.begin(), m.end(), " => Warning distance constraint:   2 not applied!"),
              m.end());
    // Every restraint is listed; the Pb-Pb distance alone counts, and no angle.
    const std::string out = lkrn_test::read_file("rb.out");
    EXPECT_NE(out.find("    (S1   - S2  ):"), std::string::npos);
    EXPECT_NE(out.find("    (Pb   - S4  ):"), std::string::npos);
    EXPECT_NE(out.find("         Sum{W(Dobs-Dcal)**2}/  1 ="), std::string::npos);
    EXPECT_NE(out.find("         Sum{W(Angobs-Angcal)**2}/  0 ="), std::string::npos);
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

// A general linear restraint on a rigid group's angle is on the value in the unit its control
// file gives (degrees for a group with DEG > 0, radians for DEG = 0), which the group holds in
// radians through the run: a tight restraint holds the angle near its target, against the
// data that alone take it from 3 degrees to 0.487 (0.0085 radians).
TEST(Restraint_Run, ALinearRestraintOnARigidAngleHoldsItInTheUnitOfItsControlFile) {
    const struct {
        const char *what, *theta, *deg;
        float target, sigma, free;
    } cases[] = {{"degrees", "3.00000", "     1     1", 2.0f, 0.01f, 0.487f},
                 {"radians", "0.05236", "     0     1", 0.0349f, 0.0002f, 0.0085f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        lkrn_test::Scratch_Dir dir;
        std::string text =
            lkrn_test::read_file(fs::path(LATKERN_TEST_DATA) / "rigid_bodies" / "pbso4n_rigid.pcr");
        restraint_replace_once(text, " 30  0.10  1.00", " 10  0.10  1.00");
        restraint_replace_once(text, "   0   1   0   0   0   0\n!Ipr",
                               "   0   1   1   0   0   0\n!Ipr");
        restraint_replace_once(text, "1.00000  3.00000  0.00000  0",
                               std::string("1.00000  ") + c.theta + "  0.00000  0");
        restraint_replace_once(text, "  0.00000  0.00000     1     1",
                               std::string("  0.00000  0.00000") + c.deg);
        restraint_replace_once(
            text, "!  2Th1/TOF1",
            "!  Set of  1 linear restraints:\n" +
                lkrn_runtime::write_fmt("(a,i5,2f12.6)", {"Theta     ", 1, c.target, c.sigma}) +
                "\n  1.0000 13\n!  2Th1/TOF1");
        std::ofstream("rb.pcr") << text;
        fs::copy_file(Restraint_Example / "PBSO4.CWN", "PBSO4.CWN");
        ASSERT_EQ(lkrn_test::run_refinement("rb"), 0);
        const auto [theta, sigma] = restraint_final_parameter("rb.out", 13);
        EXPECT_NEAR(theta, c.target, 0.1 * std::fabs(c.target - c.free));
        EXPECT_GT(sigma, 0.0);
        EXPECT_LE(sigma, 1.01 * c.sigma);
        lkrn_work_arrays::Deallocate_Work_Arrays();
    }
}
