// Whole runs of trinac06: the schedule, the ordered solutions file, the console section lines
// and the program on its command line.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/functional/process.h"
#include "tests/tools/trinac06/trinac_test_util.h"

namespace {

using namespace trinac_test;

// The fields of the first solution line of a .ucp file.
struct Ucp_Line {
    double cell[6] = {}, volume = 0, zero = 0, m = 0, f = 0;
    int n = 0, imp = 0;
    std::string label;
};

Ucp_Line solution(const std::string &ucp, int index = 0) {
    const auto lines = file_lines(ucp);
    const int header = lines[4].rfind("   . WAVE:", 0) == 0 ? 7 : 6;
    Ucp_Line u;
    std::istringstream ls(lines.at(header + index));
    for (double &c : u.cell)
        ls >> c;
    ls >> u.label >> u.volume >> u.zero >> u.m >> u.f >> u.n >> u.imp;
    return u;
}

TEST(TrinacRun, Lab6IsIndexedCubic) {
    lkrn_test::Scratch_Dir dir;
    copy_data("lab6.qdx");
    const auto r = lkrn_test::run_process(TRINAC06_PATH, {"lab6.qdx"}, dir.path());
    ASSERT_EQ(r.status, 0);
    const std::string listing = lkrn_test::read_file("lab6.ind");
    // One pass, its shift near +0.08 deg.
    EXPECT_EQ(count_of(listing, "Search No. "), 1);
    const std::size_t at = listing.find("ZERO ERROR ON INPUT DATA =");
    ASSERT_NE(at, std::string::npos);
    const double shift = std::stod(listing.substr(at + 26, 6));
    EXPECT_NEAR(shift, 0.08, 0.01);
    const auto lines = file_lines("lab6.ucp");
    ASSERT_EQ(lines.size(), 7u);
    const Ucp_Line u = solution("lab6.ucp");
    EXPECT_EQ(u.label, "Cubic");
    EXPECT_NEAR(u.cell[0], 4.156, 0.001);
    EXPECT_EQ(u.n, 20);
    EXPECT_EQ(u.imp, 0);
    // scipy's least squares of a and the zero on the same lines: 4.15593 A, +0.0811 deg.
    EXPECT_NEAR(u.cell[0], 4.15593, 2e-4);
    EXPECT_NEAR(shift - u.zero, 0.0811, 0.003);
    EXPECT_NE(listing.find(".- LINES INDEXED    =   20"), std::string::npos);
    // The ordered file repeats the block.
    const std::string ord = lkrn_test::read_file("lab6.ord");
    const std::size_t b0 = listing.find("\n                     C U B I C");
    const std::size_t b1 = listing.find("                                    ---------");
    ASSERT_NE(b0, std::string::npos);
    EXPECT_NE(ord.find("        SOLUTION NUMBER   1 /  1\n" + listing.substr(b0, b1 - b0)),
              std::string::npos);
    EXPECT_NE(r.out.find("  =====>  CELL VOLUME =      71.8 A**3   M(20)="), std::string::npos);
}

// The maxima of measured patterns (neutron and synchrotron 2theta, TOF d-values, a magnetic
// line among nuclear ones, impurity lines tolerated): the known cell is the first solution of
// its system, as scipy refines it on the same lines, with numpy's M(N) and F(N); the shift the
// lines are moved by (the a-priori one and the refined one) is scipy's zero.
TEST(TrinacRun, MeasuredPatternsGiveTheirKnownCells) {
    std::ifstream in(data("real_references.txt"));
    std::string row;
    int cases = 0;
    while (std::getline(in, row)) {
        if (row.empty() || row[0] == '#')
            continue;
        std::istringstream rs(row);
        std::string file, system;
        double known[3], fitted[3], zero, m, f;
        int n;
        rs >> file >> system >> known[0] >> known[1] >> known[2] >> fitted[0] >> fitted[1] >>
            fitted[2] >> zero >> n >> m >> f;
        ASSERT_TRUE(rs) << row;
        ++cases;
        SCOPED_TRACE(file);
        lkrn_test::Scratch_Dir dir;
        copy_data(file);
        const auto r = lkrn_test::run_process(TRINAC06_PATH, {file}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string code = file.substr(0, file.size() - 4);
        const auto lines = file_lines(code + ".ucp");
        ASSERT_GT(lines.size(), 6u);
        // The first solution is of the known system: cubic before its lower sub-cells.
        const Ucp_Line u = solution(code + ".ucp");
        EXPECT_EQ(u.label, system);
        double cell[3] = {u.cell[0], u.cell[1], u.cell[2]};
        std::sort(cell, cell + 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(cell[i], fitted[i], 0.003) << i;
            EXPECT_NEAR(cell[i], known[i], 1.5e-3 * known[i]) << i;
        }
        EXPECT_EQ(u.n, n);
        EXPECT_EQ(u.n + u.imp, 25);
        EXPECT_NEAR(u.m, m, 0.03 * m);
        EXPECT_NEAR(u.f, f, 0.03 * f);
        const std::string listing = lkrn_test::read_file(code + ".ind");
        const std::size_t at = listing.find("ZERO ERROR ON INPUT DATA =");
        const double shift = at == std::string::npos ? 0 : std::stod(listing.substr(at + 26, 6));
        EXPECT_NEAR(shift + u.zero, zero, 0.01);
    }
    EXPECT_EQ(cases, 4);
}

// A second line that is a higher order of the first is set aside behind the searched lines; it
// is still searched and indexed, so the unindexed count (IMP) of the condensed results is the
// searched lines less those indexed, 0 or the impurity line, never negative.
TEST(TrinacRun, HarmonicSecondLineCountsAmongTheSearchedLines) {
    struct Case {
        const char *file, *label;
        double cell[6];
        int n, imp;
    };
    const Case cases[] = {
        {"harmonic_tetragonal.qdx", "Tetrag.", {3.9, 3.9, 14.1, 90, 90, 90}, 20, 0},
        {"harmonic_hexagonal.qdx", "Hexag.", {3.16, 3.16, 12.3, 90, 90, 120}, 20, 0},
        {"harmonic_orthorhombic.qdx", "Orthorh.", {4.1, 5.3, 15.2, 90, 90, 90}, 20, 0},
        {"harmonic_monoclinic.qdx", "Monocl.", {5.2, 6.1, 16.3, 90, 97, 90}, 20, 0},
        {"harmonic_triclinic.qdx", "Tricl.", {5.1, 5.5, 13.9, 88.2, 84.1, 63.5}, 20, 0},
        {"harmonic_impurity.qdx", "Tetrag.", {3.9, 3.9, 14.1, 90, 90, 90}, 19, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        lkrn_test::Scratch_Dir dir;
        copy_data(c.file);
        const auto r = lkrn_test::run_process(TRINAC06_PATH, {c.file}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string code = std::string(c.file).substr(0, std::string(c.file).size() - 4);
        const Ucp_Line u = solution(code + ".ucp");
        EXPECT_EQ(u.label, c.label);
        const double k = M_PI / 180, ca = std::cos(c.cell[3] * k), cb = std::cos(c.cell[4] * k),
                     cg = std::cos(c.cell[5] * k);
        const double volume = c.cell[0] * c.cell[1] * c.cell[2] *
                              std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
        EXPECT_NEAR(u.volume, volume, 1e-3 * volume);
        EXPECT_EQ(u.n, c.n);
        EXPECT_EQ(u.imp, c.imp);
        EXPECT_EQ(u.n + u.imp, 20);
    }
}

TEST(TrinacRun, UnindexedLinesStepByStep) {
    lkrn_test::Scratch_Dir dir;
    std::string text = lkrn_test::read_file(data("si.qdx"));
    text.replace(text.find("  0.03  10.0"), 12, "  0.03  10.0  -2  0  0");
    lkrn_test::write_file("s.qdx", text);
    const Run_Result r = run_main({"s.qdx"});
    EXPECT_EQ(r.status, 0);
    for (int u = 0; u <= 2; ++u)
        EXPECT_EQ(count_of(r.console,
                           "\n\n      NUMBER OF UNINDEXED LINES =  " + std::to_string(u) + "\n\n"),
                  1);
    const std::string listing = lkrn_test::read_file("s.ind");
    EXPECT_EQ(count_of(listing, "\n\n\n      NUMBER OF UNINDEXED LINES ="), 3);
    EXPECT_NE(listing.find("AMONG THE FIRST 15 INPUT LINES: (-) 2"), std::string::npos);
}

TEST(TrinacRun, TooManyToleratedLinesStops) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("t.qdx", "t\n  5 2 1 0 0 0 0 0\n  25 25 25 0 2500 90 125\n"
                                   "  1.5406 0 0 0\n  0.03 10 4 0 0\n 21.36\n 30.39\n 37.45\n"
                                   " 43.52\n 48.97\n");
    const Run_Result r = run_main({"t.qdx"});
    EXPECT_EQ(r.status, 1);
    const std::string listing = lkrn_test::read_file("t.ind");
    EXPECT_NE(listing.find("\n  The number of tolerated lines is equal or greater than\n"
                           "  the number of input lines !!\n"),
              std::string::npos);
    EXPECT_EQ(lkrn_test::read_file("t.ord"), listing);
    EXPECT_EQ(listing.find("T O T A L"), std::string::npos);
}

TEST(TrinacRun, RunShorterThanTheRoundingIsNotADayLong) {
    // The start of the timed part is rounded to the second: 10:00:00.7 starts at 10:00:01.
    lkrn_test::Scratch_Dir dir;
    copy_data("si.qdx");
    Trinac_Run run;
    prepare(run, "si.qdx");
    rt::Date_Time t = rt::date_and_time();
    t.millisecond = 700;
    rt::fix_date_and_time(t);
    run.start_time = lkrn_trinac::wall_seconds_now();
    EXPECT_EQ(run.start_time, 36001);
    EXPECT_EQ(lkrn_trinac::elapsed_time(run), 0.0f);
    t.hour = 0;
    t.second = 5;
    rt::fix_date_and_time(t);
    EXPECT_NEAR(lkrn_trinac::elapsed_time(run), 86400 - 36001 + 5.7f, 1e-2f);
    finish(run);
}

TEST(TrinacRun, ZeroShiftPasses) {
    struct Case {
        int n_neg;
        float z_neg;
        int n_pos;
        float z_pos;
        int passes, code;
        float first, second;
    };
    const Case cases[] = {
        {3, -0.1f, 4, 0.2f, 2, 1, 0.2f, -0.1f}, {4, -0.1f, 3, 0.2f, 2, 1, -0.1f, 0.2f},
        {2, -0.1f, 5, 0.2f, 1, 1, 0.2f, 0},     {5, -0.1f, 2, 0.2f, 1, 1, -0.1f, 0},
        {1, -0.1f, 3, 0.2f, 1, 1, 0.2f, 0},     {3, -0.1f, 1, 0.2f, 1, 1, -0.1f, 0},
        {1, -0.1f, 1, 0.2f, 1, -1, 0, 0},       {4, -0.1f, 4, 0.2f, 2, 1, -0.1f, 0.2f},
    };
    for (const Case &c : cases) {
        Trinac_Run run;
        run.zero_code = 1;
        lkrn_trinac::Zero_Shift_Decision(run, c.n_neg, c.z_neg, c.n_pos, c.z_pos);
        EXPECT_EQ(run.pass_count, c.passes);
        EXPECT_EQ(run.zero_code, c.code);
        EXPECT_FLOAT_EQ(run.zero_values[0], c.first);
        EXPECT_FLOAT_EQ(run.zero_values[1], c.second);
    }
}

TEST(TrinacRun, DensityGivesTheShellOfZ) {
    lkrn_test::Scratch_Dir dir;
    copy_data("density.qdx");
    const Run_Result r = run_main({"density.qdx"});
    EXPECT_EQ(r.status, 0);
    const std::string listing = lkrn_test::read_file("density.ind");
    const float v1 = 100 / (0.602253f * 5.1f), v2 = 100 / (0.602253f * 4.9f);
    EXPECT_NE(listing.find(rt::write_fmt(
                  "(13x,a,f10.2,a,5x,a,f10.2,a)",
                  {"LOWER BOUND = ", 2 * v1, " A**3", "HIGHER BOUND = ", 2 * v2, " A**3"})),
              std::string::npos);
    EXPECT_NE(listing.find(
                  "  MOLECULAR WEIGHT = 100.0000  MEASURED DENSITY =  5.0000 +-  0.1000 G CM(-3)"),
              std::string::npos);
    EXPECT_NE(listing.find("      NUMBER OF MOLECULES IN THE UNIT CELL :         Z=  2\n"),
              std::string::npos);
    EXPECT_NEAR(solution("density.ucp").cell[0], 4.0495, 2e-4);
}

// A protein's molecular weight of 10^4 and more keeps its figures in the weight's nine
// columns: the decimals give way to the digits (F9.4 of 15000 was nine asterisks). Weights
// that F9.4 holds are written as gfortran writes them there.
TEST(TrinacRun, MolecularWeightKeepsItsFigures) {
    struct Case {
        const char *weight;
        const char *listed;
    };
    const Case cases[] = {
        {"100.0", " 100.0000"},
        {"9999.5", "9999.5000"},
        {"15000.0", "15000.000"},
        {"123456.7", "123456.70"},
    };
    for (const Case &c : cases) {
        lkrn_test::Scratch_Dir dir;
        std::string qdx = lkrn_test::read_file(data("density.qdx"));
        const std::size_t line4 = qdx.find("  1.5406  100.0");
        ASSERT_NE(line4, std::string::npos);
        qdx.replace(line4, 15, std::string("  1.5406 ") + c.weight);
        lkrn_test::write_file("weight.qdx", qdx);
        EXPECT_EQ(run_main({"weight.qdx"}).status, 0) << c.weight;
        EXPECT_NE(lkrn_test::read_file("weight.ind")
                      .find(std::string("  MOLECULAR WEIGHT =") + c.listed +
                            "  MEASURED DENSITY =  5.0000 +-  0.1000 G CM(-3)\n"),
                  std::string::npos)
            << c.weight;
    }
}

// A large cell keeps its volume's figures in the volume's columns: the monoclinic cell of
// monoclinic.qdx seen at 2.5 times the wavelength is 2.5 times as long, of 10899.2 A**3
// (26.5 x 23 x 18.75 x sin 107.5), which F7.2 gave as seven asterisks in its direct and
// reduced cells.
TEST(TrinacRun, LargeCellKeepsItsVolume) {
    lkrn_test::Scratch_Dir dir;
    std::string qdx = lkrn_test::read_file(data("monoclinic.qdx"));
    const std::size_t limits = qdx.find("   25.0   25.0   25.0    0.0 2500.0");
    const std::size_t wave = qdx.find("  1.5406 ");
    ASSERT_NE(limits, std::string::npos);
    ASSERT_NE(wave, std::string::npos);
    qdx.replace(wave, 9, "  3.8515 ");
    qdx.replace(limits, 35, "   30.0   30.0   30.0    0.0 14000.0");
    lkrn_test::write_file("large.qdx", qdx);
    EXPECT_EQ(run_main({"large.qdx"}).status, 0);
    const std::string listing = lkrn_test::read_file("large.ind");
    EXPECT_NE(listing.find(" DIRECT PARAMETERS : A=26.5000 B=23.0000 C=18.7500 BETA=107.500 "
                           "VOLUME=10899.2\n"),
              std::string::npos);
    EXPECT_NE(listing.find(" REDUCED CELL : A=18.7500 B=23.0000 C=26.5000 BETA=107.500 "
                           "VOLUME=10899.2\n"),
              std::string::npos);
    EXPECT_EQ(listing.find("=*"), std::string::npos);
}

// The limits' frame keeps its columns and each limit its figures: a volume limit of 10^5
// A**3 and a length of 1000 A were asterisks in F8.2 and F6.2; limits those fields hold are
// written as gfortran writes them there.
TEST(TrinacRun, LimitsKeepTheirFigures) {
    struct Case {
        const char *limits;
        const char *length, *vmin, *vmax;
    };
    const Case cases[] = {
        {"   25.0   25.0   25.0    0.0 2500.0", " 25.00", "    0.00", " 2500.00"},
        {"  999.0  999.0  999.0  100.0 99999.0", "999.00", "  100.00", "99999.00"},
        {" 1500.0 1500.0 1500.0 100000.0 150000.0", "1500.0", "100000.0", "150000.0"},
        // past one decimal an exponent, as gfortran's ES6.0 writes it
        {" 150000.0 150000.0 150000.0    0.0 2500.0", "2.E+05", "    0.00", " 2500.00"},
    };
    for (const Case &c : cases) {
        lkrn_test::Scratch_Dir dir;
        std::string qdx = lkrn_test::read_file(data("density.qdx"));
        const std::size_t line3 = qdx.find("   25.0   25.0   25.0    0.0 2500.0");
        ASSERT_NE(line3, std::string::npos);
        qdx.replace(line3, 35, c.limits);
        lkrn_test::write_file("limits.qdx", qdx);
        EXPECT_EQ(run_main({"limits.qdx"}).status, 0) << c.limits;
        const std::string listing = lkrn_test::read_file("limits.ind");
        const std::string a = std::string("  |   A MAXIMUM =") + c.length + " A    |    ";
        EXPECT_NE(listing.find(a + "|    VOLUME MINIMUM =" + c.vmin + " A**3     |\n"),
                  std::string::npos)
            << c.limits;
        EXPECT_NE(listing.find("  |   B MAXIMUM =" + std::string(c.length) + " A    |    " +
                               "|    VOLUME MAXIMUM =" + c.vmax + " A**3     |\n"),
                  std::string::npos)
            << c.limits;
    }
}

// A listing with a head, three blocks and a closing part, and its marks.
TEST(TrinacOrdered, BlocksByDecreasingMerit) {
    lkrn_test::Scratch_Dir dir;
    Trinac_Run run;
    run.console_unit = console;
    rt::open_text_unit(console);
    for (const std::string name : {"x.qdx", "x.qdx2", "plain"}) {
        run.in.input_file_name = name;
        const std::string ind = (name == "plain" ? name : name.substr(0, 1)) + ".ind";
        ASSERT_EQ(
            rt::open_unit(lkrn_trinac::listing_unit, ind, {rt::Status::Replace, rt::Action::Write}),
            0);
        auto &st = run.store;
        const float merits[3] = {12, 30, 30};
        write_blocks(run, 3, [&](int s) { st.solution_merit[s] = merits[s]; });
        st.closing_marks[0] = run.listing_bytes;
        lkrn_trinac::listing_line(run, "");
        lkrn_trinac::listing_line(run, "closing");
        st.closing_marks[1] = run.listing_bytes;
        lkrn_trinac::Write_Ordered_Solutions(run);
        rt::close_unit(lkrn_trinac::listing_unit);
        const std::string ord = name == "x.qdx"    ? "x.ord"
                                : name == "x.qdx2" ? "x.ord2"
                                                   : "plain.ord";
        const std::string sep = std::string(36, ' ') + "---------\n\n\n\n ";
        EXPECT_EQ(lkrn_test::read_file(ord),
                  "head\n        SOLUTION NUMBER   1 /  3\nblock 2\n" + sep +
                      "        SOLUTION NUMBER   2 /  3\nblock 3\n" + sep +
                      "        SOLUTION NUMBER   3 /  3\nblock 1\n" + sep + "\nclosing\n")
            << name;
    }
    // No solution: the head and the closing part.
    run.in.input_file_name = "n.qdx";
    ASSERT_EQ(
        rt::open_unit(lkrn_trinac::listing_unit, "n.ind", {rt::Status::Replace, rt::Action::Write}),
        0);
    run.listing_bytes = 0;
    run.store = {};
    lkrn_trinac::listing_line(run, "head");
    run.store.solution_first_line[0] = run.listing_bytes;
    run.store.closing_marks[0] = run.listing_bytes;
    lkrn_trinac::listing_line(run, "closing");
    run.store.closing_marks[1] = run.listing_bytes;
    lkrn_trinac::Write_Ordered_Solutions(run);
    rt::close_unit(lkrn_trinac::listing_unit);
    EXPECT_EQ(lkrn_test::read_file("n.ord"), "head\nclosing\n");
    rt::close_unit(console);
}

TEST(TrinacOrdered, HundredthSolutionStopsTheRun) {
    lkrn_test::Scratch_Dir dir;
    copy_data("cubic25.qdx");
    Trinac_Run run;
    prepare(run, "cubic25.qdx");
    run.store.solution_count = 99;
    for (int s = 0; s < 99; ++s) {
        run.store.solution_cell[s] = {20, 20, 20, 90, 90, 90};
        run.store.solution_merit[s] = 1;
    }
    run.shell_volume_min = 0;
    run.shell_volume_max = 2500;
    EXPECT_THROW(lkrn_trinac::Cubic_Search(run, run.longest_edge_min, run.in.a_max, run.n_a),
                 rt::Program_Stop);
    const std::string console = finish(run);
    EXPECT_EQ(run.store.solution_count, 100);
    const std::string listing = lkrn_test::read_file("cubic25.ind");
    const std::size_t second = listing.find("THE SOLUTION IS NOW USED");
    const std::size_t warning = listing.find("W A R N I N G");
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(warning, std::string::npos);
    EXPECT_LT(listing.find("3.- F( 25)"), warning);
    EXPECT_NE(
        console.find("      THE NUMBER OF SOLUTIONS FOUND,WITH M(20) .GT.10.00, IS GREATER "
                     "THAN 100\n                             THE CALCULATION HAS BEEN STOPPED.\n"),
        std::string::npos);
    const std::string ord = lkrn_test::read_file("cubic25.ord");
    EXPECT_NE(ord.find("        SOLUTION NUMBER   1 /100\n\n                     C U B I C"),
              std::string::npos);
    EXPECT_NE(ord.find("Trinac04 : USEFUL REFERENCES"), std::string::npos);
}

TEST(TrinacConsole, SectionLines) {
    Trinac_Run run;
    run.console_unit = console;
    struct Case {
        std::function<void()> write;
        std::string text;
    };
    const Case cases[] = {
        {[&] { lkrn_trinac::Write_Search_Heading(run, "CUBIC   "); },
         "\n                  SEARCH OF CUBIC SOLUTION(S)\n\n                  " +
             std::string(27, '*') + "\n"},
        {[&] { lkrn_trinac::Write_Search_Heading(run, "TETRAGONAL AND/OR HEXAGONAL"); },
         "\n                  SEARCH OF TETRAGONAL AND/OR HEXAGONAL SOLUTION(S)\n\n                "
         "  " +
             std::string(49, '*') + "\n"},
        {[&] { lkrn_trinac::Write_System_Heading(run, "HEXAGONAL"); },
         "        HEXAGONAL SYSTEM\n        " + std::string(16, '-') + "\n"},
        {[&] { lkrn_trinac::Write_Search_Time(run, 0, "ORTHORHOMBIC"); },
         "\n  --- TIME FOR SEARCH DOWN TO ORTHORHOMBIC SYMMETRY:     0.000 SEC.\n\n"},
        {[&] { lkrn_trinac::Write_Volume_Domain(run, 0, 2500); },
         "\n  VOLUME DOMAIN BEING SCANNED :\n  ===========================\n\n"
         "               LOWER BOUND =       0.00 A**3     HIGHER BOUND =    2500.00 A**3\n\n"},
        {[&] { lkrn_trinac::Write_Volume_Domain(run, 1, 1e7f); },
         "\n  VOLUME DOMAIN BEING SCANNED :\n  ===========================\n\n"
         "               LOWER BOUND =       1.00 A**3     HIGHER BOUND = ********** A**3\n\n"},
        {[&] {
             lkrn_trinac::Write_Iteration_Counts(run, {1, 0, 12, 3, 4, 5, 100000}, 1, 7);
         },
         "                ITERATION NUMBER AT EACH DICHOTOMY LEVEL:\n"
         "       1       0      12       3       4       5  100000\n"},
        {[&] { lkrn_trinac::Write_Cell_Merit_Line(run, 1234.5f, 20, 25.3f, 40.1f, 0.0123f, 45); },
         "  =====>  CELL VOLUME =    1234.5 A**3   M(20)=  25.3  F(20)=  40.1( 0.0123; 45)\n"},
        {[&] { lkrn_trinac::Write_Monoclinic_Limits(run, 10, 12.5f, 15); },
         "\n   SEARCH OF MONOCLINIC SOLUTION(S) WITHIN THE LIMITS ON LINEAR PARAMETERS\n   " +
             std::string(71, '*') +
             "\n   (SLIGHT TOLERANCE ACCEPTED): A MAX= 10.000   B MAX= 12.500   C MAX= 15.000\n"},
        {[&] { lkrn_trinac::Write_Monoclinic_Extension(run, 10, 12.5f, 15); },
         "\n            ====> EXTENSION OF THE SEARCH OF MONOCLINIC SOLUTIONS(S)\n\n"
         "                    WITHIN THE LIMITS ON LINEAR PARAMETERS :\n\n"
         "              A MAX =  10.000      B MAX =  12.500      C MAX =  15.000\n"},
    };
    for (const Case &c : cases) {
        rt::open_text_unit(console);
        c.write();
        EXPECT_EQ(rt::unit_text(console).value_or(""), c.text);
        rt::close_unit(console);
    }
}

// The triclinic search of 22 orthorhombic lines (scripts/fixtures/make_trinac_triclinic_long.py)
// takes minutes under AMAX 25 or 50: its console shows the shell at once and then where the
// search stands every 15 s, whatever the console is (here a file, read after the run is cut
// at 20 s).
TEST(TrinacProgram, ALongTriclinicSearchSaysWhereItStands) {
    for (const char *amax : {"25", "50"}) {
        SCOPED_TRACE(amax);
        lkrn_test::Scratch_Dir dir;
        copy_data(std::string("triclinic_long") + amax + ".qdx", "t.qdx");
        const auto r =
            lkrn_test::run_process("/usr/bin/timeout", {"20", TRINAC06_PATH, "t.qdx"}, dir.path());
        EXPECT_NE(r.out.find("  VOLUME DOMAIN BEING SCANNED :"), std::string::npos) << r.out;
        const std::string said = "  --- TRICLINIC SEARCH GOING ON : CONFIGURATION ";
        const std::size_t p = r.out.find(said);
        if (r.status == 0)
            continue; // the search ended within the time
        ASSERT_NE(p, std::string::npos) << r.out;
        const std::string line = r.out.substr(p, r.out.find('\n', p) - p);
        const std::size_t t = line.find("TIME :");
        ASSERT_NE(t, std::string::npos) << line;
        EXPECT_LE(std::stod(line.substr(t + 6)), 60.0) << line;
        EXPECT_NE(line.find(" OF 14, VOLUME "), std::string::npos) << line;
    }
}

TEST(TrinacProgram, NameFromArgumentOrKeyboard) {
    lkrn_test::Scratch_Dir dir;
    copy_data("si.qdx");
    const auto typed = lkrn_test::run_process(TRINAC06_PATH, {}, dir.path(), "si.qdx\n");
    ASSERT_EQ(typed.status, 0);
    EXPECT_NE(typed.out.find(" => Please enter the name of the input file:  . input file "),
              std::string::npos);
    auto no_times = [](std::string s) {
        for (std::size_t p = s.find(" SEC"); p != std::string::npos; p = s.find(" SEC", p + 1))
            s.replace(p - 10, 10, std::string(10, '#'));
        return s;
    };
    const std::string by_keyboard = no_times(lkrn_test::read_file("si.ind"));
    const auto quoted = lkrn_test::run_process(TRINAC06_PATH, {"\"si.qdx\""}, dir.path());
    ASSERT_EQ(quoted.status, 0);
    EXPECT_EQ(no_times(lkrn_test::read_file("si.ind")), by_keyboard);
    EXPECT_EQ(quoted.out.find("Please enter"), std::string::npos);
    // Several dots: files by the last one, the closing line by the first.
    copy_data("si.qdx", "a.b.qdx");
    const auto dots = lkrn_test::run_process(TRINAC06_PATH, {"a.b.qdx"}, dir.path());
    ASSERT_EQ(dots.status, 0);
    EXPECT_TRUE(std::filesystem::exists("a.b.ind"));
    EXPECT_TRUE(std::filesystem::exists("a.b.ucp"));
    EXPECT_TRUE(std::filesystem::exists("a.b.ord"));
    EXPECT_NE(dots.out.find("\n           >>>>> PLEASE READ THE Trinac OUTPUT FILE: a.ind <<<<<\n"),
              std::string::npos);
    // A listing that cannot be created.
    std::filesystem::create_directory("d.ind");
    copy_data("si.qdx", "d.qdx");
    const auto blocked = lkrn_test::run_process(TRINAC06_PATH, {"d.qdx"}, dir.path());
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.out.find("\n ! ERROR OPENING THE d.ind FILE !\n"), std::string::npos);
    EXPECT_EQ(lkrn_test::lines_of(blocked.out).back(), " ! ERROR OPENING THE d.ind FILE !");
}

// An input named from another folder, through folders whose names hold points or blanks, with
// or without an extension: the run's files are the input's own name with their endings, beside
// it, and none of them is written where the program runs.
TEST(TrinacProgram, FilesOfARunStandBesideItsInputWhateverTheFolders) {
    lkrn_test::Scratch_Dir dir;
    namespace fs = std::filesystem;
    for (const char *folder : {"work", "run.2", "my runs.v1"})
        fs::create_directory(folder);
    const std::string scratch = dir.path().filename().string();
    const struct {
        std::string input, from, code;
    } cases[] = {
        {"../run.2/si", "work", "run.2/si"},
        {"run.2/si", ".", "run.2/si"},
        {(dir.path() / "run.2" / "si").string(), "work", "run.2/si"},
        {"../../" + scratch + "/run.2/si", "work", "run.2/si"},
        {"../my runs.v1/si lab", "work", "my runs.v1/si lab"},
        {"../my runs.v1/si.lab.qdx", "work", "my runs.v1/si.lab"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        const fs::path input = fs::path(c.from) / c.input;
        copy_data("si.qdx", input.string());
        const auto r = lkrn_test::run_process(TRINAC06_PATH, {c.input}, dir.path() / c.from);
        EXPECT_EQ(r.status, 0) << r.out;
        for (const char *ending : {".ind", ".ucp", ".ord"})
            EXPECT_TRUE(fs::is_regular_file(c.code + ending)) << c.code + ending;
        EXPECT_NE(lkrn_test::read_file(c.code + ".ord").find("SOLUTION NUMBER"), std::string::npos);
        // The program's own settings are the only file where it runs.
        for (const auto &e : fs::directory_iterator("work"))
            EXPECT_EQ(e.path().filename(), "trinac04.ini");
        for (const char *folder : {"run.2", "my runs.v1"})
            for (const auto &e : fs::directory_iterator(folder))
                fs::remove(e.path());
    }
}

// A result file that cannot be created (a folder of its name) fails the run and is named,
// the ordered solutions too, whose console line names no file.
TEST(TrinacProgram, ResultsThatCannotBeCreatedFailTheRun) {
    const struct {
        std::string blocked;
        std::vector<std::string> said;
    } cases[] = {
        {"r.ucp", {"\n ! ERROR OPENING THE r.ucp FILE !\n"}},
        {"r.ord", {"\n Error in writing at end of task !\n", "\n => Error writing file: r.ord ("}},
        {"r_1.cry", {"\n ! ERROR OPENING THE r_1.cry FILE !\n"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.blocked);
        lkrn_test::Scratch_Dir dir;
        copy_data("si.qdx", "r.qdx");
        std::filesystem::create_directory(c.blocked);
        const auto r = lkrn_test::run_process(TRINAC06_PATH, {"r.qdx"}, dir.path(), "\n\n\n\n");
        EXPECT_EQ(r.status, 1) << r.out;
        for (const std::string &said : c.said)
            EXPECT_NE(r.out.find(said), std::string::npos) << said;
        EXPECT_TRUE(std::filesystem::is_directory(c.blocked));
    }
}

// Input files refused through the command line: status 1, the program's message, and the
// console line that names the file, the whole line number and the reason; the input stays
// as it was. Values no real holds (1e40, nan) never reach the integers of the search.
TEST(TrinacProgram, BadInputsNameTheFileAndTheLine) {
    const std::string head = "t\n  6 2 1 0 0 0 0 0\n  25 25 25 0 2500 90 125\n  1.5406 0 0 0\n";
    const std::string d_head = "t\n  6 3 1 0 0 0 0 0\n  25 25 25 0 2500 90 125\n  1.5406 0 0 0\n";
    const std::string q_head = "t\n  6 4 1 0 0 0 0 0\n  25 25 25 0 2500 90 125\n  1.5406 0 0 0\n";
    const std::string lines = "   21.36\n   30.39\n   37.45\n   43.52\n   48.97\n   54.00\n";
    const auto m_head = [](const std::string &beta) {
        return "t\n  6 2 0 0 0 0 1 0\n  25 25 25 0 2500 " + beta + "\n  1.5406 0 0 0\n";
    };
    const std::string beta_rule =
        " (89 < BEMIN < BEMAX < 180 degrees, or BEMIN < BEMAX < 3.1416 radians) !";
    std::string many;
    for (int i = 0; i < 120; ++i)
        many += " " + std::to_string(10 + i / 2) + "." + std::to_string(i % 2) + "5\n";
    struct Case {
        std::string text, console;
    };
    const std::vector<Case> cases{
        {head + "  0.03 10\n   21.36\n   1e40\n" + lines, " => Line content:    1e40"},
        {head + "  0.03 10\n   21.36\n   nan\n" + lines, " => Line content:    nan"},
        {"t\n  6 2 1 0 0 0 0 0\n  25 25 25 0 2500 90 125\n  inf 0 0 0\n  0.03 10\n" + lines,
         " ! ERROR READING THE b.qdx FILE AT LINE  4!"},
        {head + "  0.03 10 0 nan 0\n" + lines, " => Line content: 0.03 10 0 nan 0"},
        {head + "  0.03 10 0 1.5 0\n" + lines,
         "  Error in reading : too big value for zero !\n => b.qdx, line 5"},
        // A line number past the two digits of the program's own message.
        {"t\n  20 2 1 0 0 0 0 0\n  25 25 25 0 2500 90 125\n  1.5406 0 0 0\n  0.03 10\n" + many +
             " x\n",
         " => b.qdx, line 126: the line cannot be read"},
        // A 2theta of zero gives no d-spacing; one beyond 180 degrees none either, nor a d
        // below half the wavelength or its Q. The lines are sorted (d input given increasing
        // is turned round) before the test: the line number is still the file's.
        {head + "  0.03 10\n   0.0\n" + lines,
         " => b.qdx, line 6: THE LINE AT 0.00000 GIVES NO D-SPACING TO INDEX !"},
        {head + "  0.03 10\n   200.0\n" + lines,
         " => b.qdx, line 6: THE LINE AT 200.000 GIVES NO D-SPACING TO INDEX !"},
        {head + "  0.03 10\n   30.39\n   21.36\n   200.0\n   37.45\n   54.0\n   43.52\n",
         " => b.qdx, line 8: THE LINE AT 200.000 GIVES NO D-SPACING TO INDEX !"},
        {d_head + "  0.03 10\n  0.70\n  1.50\n  2.00\n  2.50\n  3.00\n  3.50\n  4.00\n",
         " => b.qdx, line 6: THE LINE AT 0.700000 GIVES NO D-SPACING TO INDEX !"},
        {d_head + "  0.03 10\n  4.00\n  3.50\n  3.00\n  2.50\n  2.00\n  1.50\n  0.70\n",
         " => b.qdx, line 12: THE LINE AT 0.700000 GIVES NO D-SPACING TO INDEX !"},
        {q_head + "  0.03 10\n  0.10\n  0.20\n  2.00\n  0.30\n  0.40\n  0.50\n  0.60\n",
         " => b.qdx, line 8: THE LINE AT 2.00000 GIVES NO D-SPACING TO INDEX !"},
        // Monoclinic angle limits that are neither degrees (BEMIN above 89) nor radians, or
        // that hold no angle; a limit of 0 is its default (90 and 125 degrees).
        {m_head("85 125") + "  0.03 10\n" + lines,
         "  Error in reading : BEMIN = 85.0000, BEMAX = 125.0000" + beta_rule +
             "\n => b.qdx, line 3"},
        {m_head("125 90") + "  0.03 10\n" + lines,
         "  Error in reading : BEMIN = 125.0000, BEMAX = 90.0000" + beta_rule +
             "\n => b.qdx, line 3"},
        {m_head("90 180") + "  0.03 10\n" + lines,
         "  Error in reading : BEMIN = 90.0000, BEMAX = 180.0000" + beta_rule +
             "\n => b.qdx, line 3"},
        {m_head("130 0") + "  0.03 10\n" + lines,
         "  Error in reading : BEMIN = 130.0000, BEMAX = 125.0000" + beta_rule +
             "\n => b.qdx, line 3"},
        {m_head("1.6 0") + "  0.03 10\n" + lines,
         "  Error in reading : BEMIN = 1.6000, BEMAX = 125.0000" + beta_rule +
             "\n => b.qdx, line 3"},
        {m_head("1.6 3.2") + "  0.03 10\n" + lines,
         "  Error in reading : BEMIN = 1.6000, BEMAX = 3.2000" + beta_rule + "\n => b.qdx, line 3"},
        // The kind of position, the extra values a line holds and the count of lines to index
        // stand on lines of their own: behind comment and instrument lines too.
        {"t\n  6 7 1 0 0 0 0 0\n  25 25 25 0 2500 90 125\n  1.5406 0 0 0\n  0.03 10\n" + lines,
         " ! ERROR IN THE b.qdx FILE: ITYPE = 7 (1 TO 4 EXPECTED) !\n => b.qdx, line 2"},
        {"# c\n! DATA FILE: x.dat\n! INSTRM:  1\nt\n  6 0 1 0 0 0 0 0\n  25 25 25 0 2500 90 125\n"
         "  1.5406 0 0 0\n  0.03 10\n" +
             lines,
         " ! ERROR IN THE b.qdx FILE: ITYPE = 0 (1 TO 4 EXPECTED) !\n => b.qdx, line 5"},
        {head + "  0.03 10 3\n" + lines,
         " ! ERROR IN THE b.qdx FILE: ISUP = 3 (0 TO 2 EXPECTED) !\n => b.qdx, line 5"},
        {"! WAVE: 1.5406 1.5444 0.5\nt\n  6 2 1 0 0 0 0 0\n  25 25 25 0 2500 90 125\n"
         "  1.5406 0 0 0\n  0.03 10 0 0 0 -1\n" +
             lines,
         " ! ERROR IN THE b.qdx FILE: ISUP = -1 (0 TO 2 EXPECTED) !\n => b.qdx, line 6"},
        {"t\n  4 2 1 0 0 0 0 0\n  25 25 25 0 2500 90 125\n  1.5406 0 0 0\n  0.03 10\n" + lines,
         " ! ERROR IN THE b.qdx FILE: ONLY 4 LINES TO INDEX (AT LEAST 5 ARE NEEDED) !\n"
         " => b.qdx, line 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file("b.qdx", c.text);
        const auto r = lkrn_test::run_process(TRINAC06_PATH, {"b.qdx"}, dir.path());
        EXPECT_EQ(r.status, 1) << r.out;
        // The last line, or the reason and then the place where the reason is the program's
        // own message.
        EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), c.console.size() + 1)),
                  c.console + "\n")
            << r.out;
        // The file is named on that line alone.
        EXPECT_EQ(r.out.find("b.qdx, line"), r.out.rfind("b.qdx, line")) << r.out;
        EXPECT_EQ(lkrn_test::read_file("b.qdx"), c.text);
    }
}

// The monoclinic limits the search can scan, in degrees or in radians, find the cell; limits
// that would be refused are no matter when the monoclinic search is off.
TEST(TrinacProgram, MonoclinicAngleLimitsInDegreesOrRadians) {
    struct Case {
        const char *systems, *beta, *label;
    };
    const Case cases[] = {{"0  0  0  0  1  0", "90.0  125.0", "Monocl."},
                          {"0  0  0  0  1  0", "95.0  110.0", "Monocl."},
                          {"0  0  0  0  1  0", "1.5708  2.0", "Monocl."},
                          {"0  0  0  1  0  0", "85.0  125.0", ""}};
    const std::string text = lkrn_test::read_file(data("monoclinic.qdx"));
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.systems) + " / " + c.beta);
        lkrn_test::Scratch_Dir dir;
        std::string t = text;
        t.replace(t.find("0  0  0  0  1  0"), 16, c.systems);
        t.replace(t.find("90.0  125.0"), 11, c.beta);
        lkrn_test::write_file("m.qdx", t);
        const auto r = lkrn_test::run_process(TRINAC06_PATH, {"m.qdx"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const auto ucp = file_lines("m.ucp");
        if (!*c.label) {
            EXPECT_EQ(ucp.size(), 6u); // no orthorhombic cell: the header alone
            continue;
        }
        const Ucp_Line u = solution("m.ucp");
        EXPECT_EQ(u.label, c.label);
        EXPECT_NEAR(u.volume, 697.55, 0.2); // 7.5 x 9.2 x 10.6 x sin 107.5
        EXPECT_NEAR(u.cell[4], 107.5, 0.05);
    }
}

// A rerun whose input is refused keeps the listing and condensed results of the run before
// it, byte for byte, whatever the fault and the measured pattern; a first run that is refused
// keeps its own listing, which says why.
TEST(TrinacProgram, RefusedRerunKeepsTheResultsBeforeIt) {
    struct Change {
        int line;
        std::string text;
    };
    const std::vector<Change> changes{
        {2, "  20  2  1  x  1  1  0  0"}, // an unreadable switch
        {2, "  20  7  1  1  1  1  0  0"}, // no such kind of position
        {5, "  0.03  10.0  0  1.5  1"},   // a zero shift too big
        {8, "   2x.5"},                   // an unreadable position
        {9, "   200.0"},                  // a position that gives no d-spacing
    };
    for (const std::string file : {"pbso4.qdx", "lab6.qdx", "real_lamno3.qdx"}) {
        lkrn_test::Scratch_Dir dir;
        copy_data(file, "p.qdx");
        ASSERT_EQ(lkrn_test::run_process(TRINAC06_PATH, {"p.qdx"}, dir.path(), "\n\n\n\n").status,
                  0);
        const std::string ind = lkrn_test::read_file("p.ind"), ucp = lkrn_test::read_file("p.ucp");
        ASSERT_NE(ind.find("SOLUTION"), std::string::npos) << file;
        const std::vector<std::string> good = lkrn_test::lines_of(lkrn_test::read_file("p.qdx"));
        for (const Change &c : changes) {
            SCOPED_TRACE(file + ", line " + std::to_string(c.line) + ": " + c.text);
            std::vector<std::string> l = good;
            l[static_cast<std::size_t>(c.line - 1)] = c.text;
            std::string text;
            for (const std::string &x : l)
                text += x + "\n";
            lkrn_test::write_file("p.qdx", text);
            const auto r = lkrn_test::run_process(TRINAC06_PATH, {"p.qdx"}, dir.path());
            EXPECT_EQ(r.status, 1) << r.out;
            EXPECT_EQ(lkrn_test::read_file("p.ind"), ind);
            EXPECT_EQ(lkrn_test::read_file("p.ucp"), ucp);
        }
        for (const auto &e : std::filesystem::directory_iterator(dir.path()))
            EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
    }
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("f.qdx",
                          "t\n  6 2 1 0 0 0 0 0\n  25 25 25 0 2500 90 125\n  1.5406 0 0 0\n"
                          "  0.03\n  20\n  30\n  40\n  50\n  60\n  70\n");
    EXPECT_EQ(lkrn_test::run_process(TRINAC06_PATH, {"f.qdx"}, dir.path()).status, 1);
    EXPECT_NE(lkrn_test::read_file("f.ind").find("  ERROR IN READING !\n"), std::string::npos);
}

// A run stopped from outside mid-search: its listing and condensed results hold whole blocks.
// MgO searched down to triclinic lists its cells in a moment and then scans a triclinic shell
// for minutes.
TEST(TrinacProgram, KilledRunKeepsWholeBlocks) {
    for (const int sig : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(sig);
        lkrn_test::Scratch_Dir dir;
        std::string text = lkrn_test::read_file(data("mgo.qdx"));
        text.replace(text.find("  10  2  1  1  1  1  1  0"), 25, "  10  2  1  1  1  1  1  1");
        lkrn_test::write_file("k.qdx", text);
        const std::string exe = TRINAC06_PATH;
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            execl(exe.c_str(), exe.c_str(), "k.qdx", static_cast<char *>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        std::string listing;
        // Up to two minutes: a loaded machine may take long to reach the triclinic search.
        for (int i = 0; i < 2400; ++i) {
            listing = lkrn_test::read_file("k.ind");
            const std::size_t tric = listing.find("SEARCH OF TRICLINIC SOLUTION(S)");
            if (tric != std::string::npos &&
                listing.find("HIGHER BOUND", tric) != std::string::npos)
                break;
            usleep(50000);
        }
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        listing = lkrn_test::read_file("k.ind");
        // Every block up to the shell being scanned, which ends the file.
        const int blocks = count_of(listing, "S Y S T E M");
        EXPECT_GT(blocks, 0);
        EXPECT_EQ(count_of(listing, "2.- F( 10) ="), blocks);
        const std::size_t last = listing.rfind("LOWER BOUND =");
        ASSERT_NE(last, std::string::npos);
        EXPECT_GT(last, listing.find("SEARCH OF TRICLINIC SOLUTION(S)"));
        EXPECT_EQ(listing.find('\n', last), listing.size() - 1);
        // One whole line of the condensed results per block.
        const auto ucp = file_lines("k.ucp");
        ASSERT_EQ(ucp.size(), 6u + blocks);
        for (std::size_t i = 6; i < ucp.size(); ++i)
            EXPECT_EQ(ucp[i].size(), 122u) << i;
        EXPECT_EQ(lkrn_test::read_file("k.ucp").back(), '\n');
    }
}

} // namespace
