// The order of the ordered solutions file between crystal systems, and cubic cells found
// through missing lines and errors, on lines from cctbx of known cells.
#include <bitset>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tests/functional/process.h"
#include "tests/tools/trinac06/trinac_test_util.h"

namespace {

using namespace trinac_test;

// One block of the ordered solutions file: its system's number of cell parameters, the A=
// of its direct parameters and its M(N).
struct Ord_Block {
    int parameters = 0, system = 0;
    double a = 0, m = 0, volume = 0;
};

std::vector<Ord_Block> ord_blocks(const std::string &file) {
    static const std::tuple<const char *, int, int> systems[] = {
        {"C U B I C", 1, 1},           {"T E T R A G O N A L", 2, 2},
        {"H E X A G O N A L", 2, 3},   {"O R T H O R H O M B I C", 3, 4},
        {"M O N O C L I N I C", 4, 5}, {"T R I C L I N I C", 6, 6}};
    std::vector<Ord_Block> out;
    for (const std::string &l : file_lines(file)) {
        if (l.find("SOLUTION NUMBER") != std::string::npos)
            out.emplace_back();
        if (out.empty())
            continue;
        Ord_Block &b = out.back();
        for (const auto &[name, np, code] : systems)
            if (l.find(name) != std::string::npos && b.parameters == 0) {
                b.parameters = np;
                b.system = code;
            }
        if (const std::size_t p = l.find("VOLUME="); p != std::string::npos && b.volume == 0)
            b.volume = std::stod(l.substr(p + 7, 10));
        if (const std::size_t p = l.find("A="); p != std::string::npos && b.a == 0)
            b.a = std::stod(l.substr(p + 2, 10));
        if (const std::size_t p = l.find("1.- M("); p != std::string::npos && b.m == 0)
            b.m = std::stod(l.substr(l.find('=', p) + 1));
    }
    return out;
}

// Cubic cells and the sub-cells of lower symmetry that index the same lines, with about as
// many distinct lines and more parameters: the cubic cell comes first, the only cubic one. The
// errors of 0.015 deg used to lose the cell (F, I: a 400 or 200 near the end of an edge interval
// lost its index) or leave it unrefined, 0.003 A off (Si, W: lines such as 511/333 were kept out of
// the refinement).
TEST(TrinacRanking, CubicCellFirstAmongTheCellsOfItsLines) {
    struct Case {
        const char *name;
        double a, tolerance;
        bool outscored; // some cell of lower symmetry has the higher M(N)
    };
    const Case cases[] = {
        {"garnet", 11.459, 1e-4, true},      {"mgo", 4.2112, 1e-4, true},
        {"cubic_f", 8.4837, 3e-4, true},     {"cubic_i", 6.3739, 3e-4, true},
        {"silicon_015", 5.4309, 3e-4, true}, {"tungsten_015", 3.1652, 3e-4, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const std::string qdx = std::string(c.name) + ".qdx";
        copy_data(qdx);
        const auto r = lkrn_test::run_process(TRINAC06_PATH, {qdx}, dir.path());
        ASSERT_EQ(r.status, 0);
        const auto blocks = ord_blocks(std::string(c.name) + ".ord");
        ASSERT_GE(blocks.size(), 2u);
        EXPECT_EQ(blocks[0].parameters, 1);
        EXPECT_NEAR(blocks[0].a, c.a, c.tolerance);
        double best_other = 0;
        for (std::size_t i = 1; i < blocks.size(); ++i) {
            best_other = std::max(best_other, blocks[i].m);
            EXPECT_GT(blocks[i].parameters, 1) << i;
        }
        EXPECT_EQ(best_other > blocks[0].m, c.outscored);
    }
}

// Known cells of every system, centred and pseudo-symmetric ones, some with lines missing,
// every line moved by its error (lines from cctbx, scripts/fixtures/
// make_trinac_ranking_lines.py), searched from cubic to monoclinic: the true cell (its
// system and volume, from cctbx) comes first. Its sub-cells of lower symmetry (the spinel's
// and bixbyite's, calcite's monoclinic cell of its R lattice, apatite's orthorhombic one) and
// supercells (diopside's orthorhombic cell of twice the volume) and the cells of small
// volume that index the lines by chance come after it.
TEST(TrinacRanking, TheTrueCellFirstInEverySystem) {
    std::istringstream table(lkrn_test::read_file(data("rank_cells.txt")));
    int cases = 0;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream w(line);
        std::string name;
        int system = 0;
        double cell[6] = {}, volume = 0;
        w >> name >> system >> cell[0] >> cell[1] >> cell[2] >> cell[3] >> cell[4] >> cell[5] >>
            volume;
        SCOPED_TRACE(name);
        ++cases;
        lkrn_test::Scratch_Dir dir;
        copy_data("rank_" + name + ".qdx", "r.qdx");
        const auto r = lkrn_test::run_process(TRINAC06_PATH, {"r.qdx"}, dir.path());
        ASSERT_EQ(r.status, 0);
        const auto blocks = ord_blocks("r.ord");
        ASSERT_FALSE(blocks.empty());
        EXPECT_EQ(blocks[0].system, system);
        EXPECT_NEAR(blocks[0].volume, volume, 2e-3 * volume);
        if (system == 1) {
            EXPECT_NEAR(blocks[0].a, cell[0], 2e-3);
        }
    }
    EXPECT_GT(cases, 0);
}

// A diopside-like C 2/c cell with 2a cos(beta) = -c (lines from cctbx,
// scripts/fixtures/make_trinac_diopside_lines.py): the orthorhombic cell c x b x |2a + c| of
// twice the volume indexes the same lines with a lower M(N), and used to rank first by its
// symmetry. The smaller cell, the one the other multiplies, comes first.
TEST(TrinacRanking, CellBeforeItsPseudoSymmetricSupercell) {
    lkrn_test::Scratch_Dir dir;
    copy_data("diopside.qdx");
    const auto r = lkrn_test::run_process(TRINAC06_PATH, {"diopside.qdx"}, dir.path());
    ASSERT_EQ(r.status, 0);
    const auto blocks = ord_blocks("diopside.ord");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].parameters, 4);
    EXPECT_NEAR(blocks[0].a, 9.746, 2e-3);
    EXPECT_EQ(blocks[1].parameters, 3);
    EXPECT_NEAR(blocks[1].a, 18.771, 2e-3); // |2a + c|
    EXPECT_GT(blocks[1].m, 0);
    EXPECT_LT(blocks[1].m, blocks[0].m);
    // The listed volumes: the cell of 438.59 A^3 before its supercell.
    std::string ord = lkrn_test::read_file("diopside.ord");
    EXPECT_NE(ord.find("VOLUME= 438.59"), std::string::npos);
    EXPECT_LT(ord.find("VOLUME= 438.59"), ord.find("VOLUME=  877.16"));
}

// Between cells of nested lines the one that costs less to explain them comes first: its
// distinct lines, each cell parameter counting a fifth more; a cell that indexes a line the
// others leave keeps its place by M(N).
TEST(TrinacRanking, TheCellOfFewerLinesAndParametersFirstOverTheSameLines) {
    lkrn_test::Scratch_Dir dir;
    Trinac_Run run;
    run.console_unit = console;
    rt::open_text_unit(console);
    run.in.input_file_name = "o.qdx";
    ASSERT_EQ(
        rt::open_unit(lkrn_trinac::listing_unit, "o.ind", {rt::Status::Replace, rt::Action::Write}),
        0);
    struct Stored {
        int system;
        float merit;
        const char *lines; // indexed lines, line 1 rightmost
        int possible;      // complexity: possible x 1.2^parameters
    };
    const Stored stored[] = {
        {4, 60, "011111", 16}, // an orthorhombic supercell: 27.6
        {4, 50, "101111", 20}, // indexes line 6 and not line 5, unlike the others
        {5, 45, "011111", 10}, // monoclinic: 20.7
        {3, 40, "011111", 13}, // hexagonal: 18.7
        {2, 30, "011111", 12}, // tetragonal: 17.3
        {1, 10, "011111", 14}, // cubic: 16.8
    };
    auto &st = run.store;
    write_blocks(run, 6, [&](int s) {
        st.solution_system[s] = stored[s].system;
        st.solution_merit[s] = stored[s].merit;
        st.solution_lines[s] = std::bitset<lkrn_trinac::Max_Lines>(stored[s].lines);
        st.solution_possible_lines[s] = stored[s].possible;
    });
    st.closing_marks[0] = st.closing_marks[1] = run.listing_bytes;
    lkrn_trinac::Write_Ordered_Solutions(run);
    rt::close_unit(lkrn_trinac::listing_unit);
    rt::close_unit(console);
    std::string order;
    for (const std::string &l : file_lines("o.ord"))
        if (l.rfind("block ", 0) == 0)
            order += l.substr(6);
    EXPECT_EQ(order, "265431");
}

} // namespace
