// The reflections menu through its options, against hand values and cctbx (the references
// file).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <tuple>

#include "library/crystal/reflections_utilities.h"
#include "library/runtime/format.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tests/support/cpu_time.h"
#include "tests/tools/tabulon/tabulon_test_util.h"

namespace {

using namespace tabulon_test;
namespace tabu = lkrn_tabulon;

const char *const Reflection_Groups[] = {"P 21/c", "P n m a", "I 41/a m d", "F d -3 m", "R -3 c"};

// The lines of a transcript that start with a text.
std::vector<std::string> lines_starting(const std::string &out, const std::string &start) {
    std::vector<std::string> found;
    for (const std::string &l : lines_of(out))
        if (l.rfind(start, 0) == 0)
            found.push_back(l);
    return found;
}

// The lines of option 4's listing: five blanks, then indices.
std::vector<std::string> equivalent_rows(const std::string &out) {
    std::vector<std::string> found;
    for (const std::string &l : lines_starting(out, "     "))
        if (l.size() > 8 && l[8] >= '0' && l[8] <= '9')
            found.push_back(l);
    return found;
}

TEST(TabulonReflections, EquivalentsAndPhasesByHand) {
    // P 1: (1,2,3) alone with its phase; Friedel mates make its multiplicity 2.
    std::string out = run_with_input("P 1\n1 2 3 45\n\n0 0 0 0\n", tabu::Equivalent_Reflections);
    EXPECT_EQ(equivalent_rows(out), (std::vector<std::string>{"        1   2   3    45.0"}));
    out = run_with_input("P 1\n1 2 3\n\n0 0 0\n", tabu::Reflection_Multiplicity);
    EXPECT_EQ(count_of(out, "      Multiplicity of reflection:    1   2   3 :      2"), 1);
    // P 1 21 1: (1,1,0) and (-1,1,0) with 180 on one line; (0,1,0) alone.
    out = run_with_input("P 1 21 1\n1 1 0 0.0\n\n0 1 0 0\n\n0 0 0 45\n",
                         tabu::Equivalent_Reflections);
    EXPECT_EQ(equivalent_rows(out),
              (std::vector<std::string>{"        1   1   0     0.0            -1   1   0   180.0",
                                        "        0   1   0     0.0"}));
    // The zero reflection leaves whatever its phase; 0 0 1 does not.
    out = run_with_input("P 1 21 1\n0 0 1 0\n\n0 0 0 45\n", tabu::Reflection_To_Asymmetric_Unit);
    EXPECT_EQ(count_of(out, "  Space Group: P 1 21 1"), 2);
    EXPECT_EQ(count_of(out, " Reflection in asymmetric unit:    0   0   1     0.0"), 1);
    out = run_with_input("P 1 21 1\n0 1 0\n\n0 2 0\n\n0 0 0\n", tabu::Systematic_Absence);
    const auto verdicts = lines_starting(out, " This reflexion IS");
    EXPECT_EQ(verdicts, (std::vector<std::string>{" This reflexion IS a Systematic Absence",
                                                  " This reflexion IS NOT a Systematic Absence"}));
    // The prompt of the multiplicity option has no " => ".
    EXPECT_EQ(count_of(run_with_input("\n", tabu::Reflection_Multiplicity),
                       " Space Group (HM/Hall/Num): "),
              1);
    EXPECT_EQ(count_of(run_with_input("\n", tabu::Reflection_Multiplicity), "=> Space Group"), 0);
}

TEST(TabulonReflections, LongListingsWaitEveryTwelveLines) {
    // 48 equivalents in F m -3 m: 24 lines, waits after lines 12 and 24 and at the end.
    const std::string out =
        run_with_input("F m -3 m\n1 2 3 0\n\n\n\n0 0 0 0\n", tabu::Equivalent_Reflections);
    const auto lines = lines_of(out);
    std::vector<int> rows_before_wait;
    int rows = 0;
    for (const std::string &l : lines) {
        rows += !equivalent_rows(l).empty();
        if (l.find(" => Press <enter> to continue ...") != std::string::npos)
            rows_before_wait.push_back(rows);
    }
    EXPECT_EQ(rows, 24);
    EXPECT_EQ(rows_before_wait, (std::vector<int>{12, 24, 24}));
}

// Options 3 and 6 for every h with |h|, |k|, |l| <= 4 of five groups: one script of answers
// a group, the verdicts in order.
TEST(TabulonReflections, AbsencesAndMultiplicitiesAgreeWithCctbx) {
    for (const char *g : Reflection_Groups) {
        std::string script = std::string(g) + "\n";
        for (int h = -4; h <= 4; ++h)
            for (int k = -4; k <= 4; ++k)
                for (int l = -4; l <= 4; ++l)
                    if (h || k || l)
                        script += std::to_string(h) + " " + std::to_string(k) + " " +
                                  std::to_string(l) + "\n\n";
        script += "0 0 0\n";
        const auto absent =
            lines_starting(run_with_input(script, tabu::Systematic_Absence), " This reflexion IS");
        const auto mult = lines_starting(run_with_input(script, tabu::Reflection_Multiplicity),
                                         "      Multiplicity of reflection: ");
        const std::string ref_absent = reference(std::string("absent|") + g);
        const auto ref_mult = split(reference(std::string("mult|") + g), ' ');
        ASSERT_EQ(absent.size(), 728u) << g;
        ASSERT_EQ(mult.size(), 728u) << g;
        ASSERT_EQ(ref_absent.size(), 729u) << g;
        ASSERT_EQ(ref_mult.size(), 729u) << g;
        int bad_absent = 0, bad_mult = 0;
        for (std::size_t i = 0, j = 0; i < 729; ++i) {
            if (i == 364) // (0,0,0)
                continue;
            const bool ours = absent[j].find("IS NOT") == std::string::npos;
            bad_absent += ours != (ref_absent[i] == '1');
            bad_mult += std::stoi(mult[j].substr(mult[j].rfind(':') + 1)) != std::stoi(ref_mult[i]);
            ++j;
        }
        EXPECT_EQ(bad_absent, 0) << g;
        EXPECT_EQ(bad_mult, 0) << g;
    }
}

// Every line of option 2 is an equivalent of cctbx's set, and every equivalent that lies in
// the asymmetric unit as it stands is listed.
TEST(TabulonReflections, AsymmetricUnitEquivalentsAreCctbxEquivalents) {
    for (const char *g : Reflection_Groups) {
        lkrn_crystallographic_symmetry::Space_Group_Type group;
        lkrn_crystallographic_symmetry::Set_SpaceGroup(g, group);
        for (const char *hkl : {"1 2 3", "2 1 0", "-1 3 2", "0 0 2"}) {
            const std::string out = run_with_input(std::string(g) + "\n" + hkl + " 0\n\n0 0 0 0\n",
                                                   tabu::Reflection_To_Asymmetric_Unit);
            std::set<std::string> listed;
            for (const std::string &l : lines_starting(out, " Reflection in asymmetric unit: ")) {
                lkrn_vec3::Vec3i k{};
                ASSERT_EQ(lkrn_runtime::read_list(l.substr(32, 12), {k[0], k[1], k[2]}), 0);
                listed.insert(std::to_string(k[0]) + " " + std::to_string(k[1]) + " " +
                              std::to_string(k[2]));
            }
            std::set<std::string> expected;
            for (const std::string &e :
                 split(reference(std::string("equiv|") + g + "|" + hkl), ';')) {
                lkrn_vec3::Vec3i k{};
                lkrn_runtime::read_list(e, {k[0], k[1], k[2]});
                if (lkrn_reflections_utilities::hkl_equali(
                        lkrn_reflections_utilities::asu_hkl(k, group), k))
                    expected.insert(e);
            }
            EXPECT_FALSE(listed.empty()) << g << " " << hkl;
            EXPECT_EQ(listed, expected) << g << " " << hkl;
        }
    }
}

TEST(TabulonReflections, AsymmetricUnitOptionAsksAgain) {
    const std::string out =
        run_with_input("P 2/m\n\n1 2\n-1 -2 -3\n\nP 1\n\n\n\n", tabu::Asymmetric_Unit_Reflections);
    EXPECT_EQ(count_of(out, " => Reciprocal Asymmetric Unit "), 2);
    // "1 2" is asked again silently; -1 -2 -3 goes to the unit.
    EXPECT_EQ(count_of(out, " Input reflection: "), 1);
    EXPECT_EQ(count_of(out, " Input reflection:   -1  -2  -3   Equivalent reflection in A.U.: "),
              1);
    EXPECT_EQ(count_of(out, "     Asymmetric Unit in Reciprocal Space"), 3);
}

// An index beyond 999 has no four columns in the listings; one near the end of int wrapped
// round in the symmetry arithmetic. Each option refuses it and asks again.
TEST(TabulonReflections, IndicesBeyondTheListingsColumnsAreRefused) {
    using Option = void (*)();
    const std::tuple<Option, const char *, const char *> cases[] = {
        {tabu::Equivalent_Reflections,
         "P 6/m m m\n2147483647 -2147483647 -2147483648 0\n\n"
         "1 0 0 0\n\n0 0 0 0\n",
         "        1   0   0     0.0             1  -1   0     0.0"},
        {tabu::Reflection_To_Asymmetric_Unit,
         "P 63/m m c\n-2147483648 1 0 0\n\n0 0 1 0\n\n"
         "0 0 0 0\n",
         " Reflection in asymmetric unit:    0   0   1     0.0"},
        {tabu::Reflection_Multiplicity, "P 1\n1000 0 0\n\n1 2 3\n\n0 0 0\n",
         "      Multiplicity of reflection:    1   2   3 :      2"},
        {tabu::Systematic_Absence, "P 1 21 1\n0 -1000 0\n\n0 1 0\n\n0 0 0\n",
         " This reflexion IS a Systematic Absence"},
        {tabu::Asymmetric_Unit_Reflections, "P 6/m m m\n\n-2147483648 1 0\n1 0 0\n\n\n",
         " Input reflection:    1   0   0   Equivalent reflection in A.U.: "},
    };
    for (const auto &[option, input, answered] : cases) {
        const std::string out = run_with_input(input, option);
        EXPECT_EQ(count_of(out, " -> An index beyond 999 in the answer"), 1) << input;
        EXPECT_EQ(count_of(out, answered), 1) << input;
    }
    // The edge itself is still answered.
    const std::string out =
        run_with_input("P 1\n999 -999 999\n\n0 0 0\n", tabu::Reflection_Multiplicity);
    EXPECT_EQ(count_of(out, "      Multiplicity of reflection:  999-999 999 :      2"), 1);
    EXPECT_EQ(count_of(out, " -> An index beyond 999 in the answer"), 0);
}

struct Listing {
    std::vector<std::string> header;
    std::vector<std::array<std::string, 6>> rows; // h k l m s #
};

Listing read_listing(const std::string &file) {
    Listing r;
    bool in_rows = false;
    for (const std::string &l : lines_of(lkrn_test::read_file(file))) {
        if (in_rows) {
            std::array<std::string, 6> f{l.substr(0, 4),  l.substr(4, 4),   l.substr(8, 4),
                                         l.substr(12, 5), l.substr(17, 10), l.substr(27, 8)};
            r.rows.push_back(f);
        } else {
            r.header.push_back(l);
        }
        in_rows = in_rows || l == "   ================================";
    }
    return r;
}

TEST(TabulonReflections, UniqueReflectionsOfCorundumAgreeWithCctbx) {
    lkrn_test::Scratch_Dir dir;
    const std::string cell = "4.7602 4.7602 12.9933 90 90 120\n";
    const std::string out =
        run_with_input("R -3 c\n" + cell + "0 0.5\nup.hkl\n0.5 0.0\ndown.hkl\n0 0\n",
                       tabu::Unique_Reflections_File);
    EXPECT_EQ(count_of(out, " Unit Cell Parameters ( a b c alpha beta gamma): "), 1);
    EXPECT_EQ(count_of(out, " INTERVAL in Sin_Theta/Lambda (0 0 for exit): "), 3);
    EXPECT_EQ(count_of(out, "         TABULON "), 3);
    const Listing up = read_listing("up.hkl"), down = read_listing("down.hkl");
    const auto ref = split(reference("corundum"), '|');
    ASSERT_EQ(ref.size(), 2u);
    EXPECT_EQ(static_cast<int>(up.rows.size()), std::stoi(ref[0]));
    int mult_sum = 0, checked = 0;
    for (std::size_t i = 0; i < up.rows.size(); ++i) {
        const auto &f = up.rows[i];
        mult_sum += std::stoi(f[3]);
        EXPECT_EQ(std::stoi(f[5]), static_cast<int>(i) + 1);
        auto trim = [](std::string s) { return s.substr(s.find_first_not_of(' ')); };
        const std::string d = reference("d|" + trim(f[0]) + " " + trim(f[1]) + " " + trim(f[2]));
        ASSERT_EQ(d.find("<missing"), std::string::npos) << f[0] << f[1] << f[2];
        // sin(theta)/lambda = 1/(2d), to the five decimals of the column.
        EXPECT_NEAR(std::stod(f[4]), 1.0 / (2.0 * std::stod(d)), 0.6e-5) << f[0] << f[1] << f[2];
        ++checked;
    }
    EXPECT_EQ(mult_sum, std::stoi(ref[1]));
    EXPECT_GT(checked, 0);
    // The interval as typed, the same reflections either way.
    EXPECT_EQ(count_of(lkrn_test::read_file("up.hkl"),
                       " => List of reflections within:   0.0000  0.5000 1/Ang"),
              1);
    EXPECT_EQ(count_of(lkrn_test::read_file("down.hkl"),
                       " => List of reflections within:   0.5000  0.0000 1/Ang"),
              1);
    EXPECT_EQ(up.rows, down.rows);
    EXPECT_EQ(up.header[0], "    LIST OF UNIQUE REFLECTIONS");
    EXPECT_EQ(up.header[1], " ================================");
    EXPECT_EQ(up.header[up.header.size() - 2], "   h   k   l    m     1/d         #");
}

// Intervals that hold more reflections than the first array, through the program: every
// reflection is listed, the count and the multiplicities those of cctbx, in ascending order up
// to the last one of the interval (a list cut where the array was full kept 10000 with gaps
// over the whole range). Past a million the interval is refused, and nothing is written.
TEST(TabulonReflections, UniqueReflectionsAreListedWhole) {
    const std::string python = "/usr/bin/python3";
    if (!std::filesystem::exists(python) ||
        lkrn_test::run_process(python, {"-c", "import cctbx"}, std::filesystem::current_path())
                .status != 0)
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    struct Case {
        const char *group, *cell;
        float s_max;
    };
    const Case cases[] = {
        {"P 1 21/c 1", "10.2 12.3 14.1 90 101.5 90", 1.0f},
        {"I 41/a m d", "9.1 9.1 31.7 90 90 90", 1.6f},
        {"F d -3 m", "24.3 24.3 24.3 90 90 90", 1.7f},
    };
    lkrn_test::Scratch_Dir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.group);
        const std::string s_max = lkrn_runtime::write_fmt("(f6.3)", {c.s_max});
        const auto r = lkrn_test::run_process(TABULON_PATH, {}, dir.path(),
                                              std::string("2\n5\n") + c.group + "\n" + c.cell +
                                                  "\n0 " + s_max + "\nall.hkl\n0 0\n0\n\n");
        ASSERT_EQ(r.status, 0);
        std::string tuple = c.cell;
        std::replace(tuple.begin(), tuple.end(), ' ', ',');
        const auto ref = lkrn_test::run_process(
            python,
            {"-c", "from cctbx import crystal, miller\n"
                   "s = crystal.symmetry(unit_cell=(" +
                       tuple + "), space_group_symbol='" + c.group +
                       "')\nm = miller.build_set(s, anomalous_flag=False, d_min=1/(2*" + s_max +
                       "))\nprint(m.size(), sum(m.multiplicities().data()))\n"},
            dir.path());
        ASSERT_EQ(ref.status, 0) << ref.out;
        std::istringstream w(ref.out);
        int count = 0, mult = 0;
        w >> count >> mult;
        ASSERT_GT(count, 10000);
        const Listing l = read_listing("all.hkl");
        EXPECT_EQ(static_cast<int>(l.rows.size()), count);
        int mult_sum = 0;
        double last = 0;
        for (const auto &f : l.rows) {
            mult_sum += std::stoi(f[3]);
            EXPECT_GE(std::stod(f[4]), last);
            last = std::stod(f[4]);
        }
        EXPECT_EQ(mult_sum, mult);
        EXPECT_GT(last, c.s_max - 0.01);
    }
    const auto r =
        lkrn_test::run_process(TABULON_PATH, {}, dir.path(),
                               "2\n5\nP 1\n100 100 100 90 90 90\n0 1\nhuge.hkl\n\n0 0\n0\n\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(
        r.out.find(
            " => More than 1000000 unique reflections within the interval: no list is written"),
        std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "huge.hkl"));
}

// A thin cell's box of index maxima holds hundreds of times the reflections of its sphere:
// the list is made by crossing the sphere's rows, not the box (a fuzzed answer took minutes).
TEST(TabulonReflections, AThinCellIsListedByTheRowsOfItsSphere) {
    lkrn_test::Scratch_Dir dir;
    const double cpu = lkrn_test::children_cpu_seconds();
    // Up to 90: ten million reflections, found to be too many; up to 10: the list.
    const auto r = lkrn_test::run_process(
        TABULON_PATH, {}, dir.path(), "2\n5\nP 1\n5 5 5 9 5 5\n0 90\n\n0 10\nthin.hkl\n0 0\n0\n\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_LT(lkrn_test::children_cpu_seconds() - cpu, 15.0);
    EXPECT_NE(r.out.find(" => More than 1000000 unique reflections within the interval"),
              std::string::npos);
    const Listing l = read_listing("thin.hkl");
    EXPECT_GT(l.rows.size(), 10000u);
    ASSERT_FALSE(l.rows.empty());
    EXPECT_GT(std::stod(l.rows.back()[4]), 9.9);
}

// An interval whose sphere holds many times the most a list keeps is refused before it is
// walked, its limits given in either order (a fuzzed "6132 0" walked for minutes). In F m -3 m
// one triple in 192 is unique: the walk crossed 10^8 of them to find the list full.
TEST(TabulonReflections, AnIntervalPastEveryListIsRefusedBeforeItsWalk) {
    for (const char *interval : {"0 60", "60 0"}) {
        SCOPED_TRACE(interval);
        lkrn_test::Scratch_Dir dir;
        const double cpu = lkrn_test::children_cpu_seconds();
        const auto r = lkrn_test::run_process(TABULON_PATH, {}, dir.path(),
                                              std::string("2\n5\nP 1\n10 10 10 90 90 90\n") +
                                                  interval + "\n\n0 0\n0\n\n");
        ASSERT_EQ(r.status, 0) << r.out;
        // The walk took 1.4 CPU-s here, and ten times that in the fuzz build.
        EXPECT_LT(lkrn_test::children_cpu_seconds() - cpu, 1.0);
        EXPECT_NE(r.out.find(" => More than 1000000 unique reflections within the interval: no "
                             "list is written"),
                  std::string::npos);
    }
}

TEST(TabulonReflections, UniqueReflectionsFileErrors) {
    lkrn_test::Scratch_Dir dir;
    std::filesystem::create_directory("taken");
    lkrn_test::write_file("kept.hkl", "old\n");
    // An empty name and a name that cannot be written: a line naming the file, the wait, the
    // interval again; -1 0 leaves as well as 0 0.
    const std::string out =
        run_with_input("P 1\n5 5 5 90 90 90\n0 0.1\n\n\n0 0.1\nmissing/x.hkl\n\n-1 0\n",
                       tabu::Unique_Reflections_File);
    EXPECT_EQ(count_of(out, " => The file \"\" cannot be written: "), 1);
    EXPECT_EQ(count_of(out, " => The file \"missing/x.hkl\" cannot be written: "), 1);
    EXPECT_EQ(count_of(out, " => Press <enter> to continue ..."), 2);
    EXPECT_FALSE(std::filesystem::exists("missing"));
    // A file written over keeps nothing of its old text; no reflection ends it after the rules.
    run_with_input("P 1\n5 5 5 90 90 90\n0.01 0.02\nkept.hkl\n0 0\n",
                   tabu::Unique_Reflections_File);
    const auto lines = lines_of(lkrn_test::read_file("kept.hkl"));
    EXPECT_EQ(lines.front(), "    LIST OF UNIQUE REFLECTIONS");
    EXPECT_EQ(lines.back(), "   ================================");
}

TEST(TabulonReflections, ReachedFromThePrincipalMenu) {
    const std::string out = run_with_input("2\n6\nP 1\n1 2 3\n\n0 0 0\n0\n\n\n");
    EXPECT_EQ(count_of(out, "      Multiplicity of reflection:    1   2   3 :      2"), 1);
    EXPECT_EQ(count_of(out, "     Reflections Menu "), 2);
}

} // namespace
