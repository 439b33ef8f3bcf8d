// The order of the ordered solutions file between crystal systems, and cubic cells found
// through missing lines and errors, on lines from cctbx of known cells.
#include <bitset>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/functional/process.h"
#include "tests/tools/trinac06/trinac_test_util.h"

namespace {

using namespace trinac_test;

// One block of the ordered solutions file: its system's number of cell parameters, the A=
// of its direct parameters and its M(N).
struct Ord_Block {
    int parameters = 0;
    double a = 0, m = 0;
};

std::vector<Ord_Block> ord_blocks(const std::string &file) {
    static const std::pair<const char *, int> systems[] = {
        {"C U B I C", 1},           {"T E T R A G O N A L", 2},
        {"H E X A G O N A L", 2},   {"O R T H O R H O M B I C", 3},
        {"M O N O C L I N I C", 4}, {"T R I C L I N I C", 6}};
    std::vector<Ord_Block> out;
    for (const std::string &l : file_lines(file)) {
        if (l.find("SOLUTION NUMBER") != std::string::npos)
            out.emplace_back();
        if (out.empty())
            continue;
        Ord_Block &b = out.back();
        for (const auto &[name, np] : systems)
            if (l.find(name) != std::string::npos)
                b.parameters = np;
        if (const std::size_t p = l.find("A="); p != std::string::npos && b.a == 0)
            b.a = std::stod(l.substr(p + 2, 10));
        if (const std::size_t p = l.find("1.- M("); p != std::string::npos && b.m == 0)
            b.m = std::stod(l.substr(l.find('=', p) + 1));
    }
    return out;
}

// Cubic cells and the sub-cells of lower symmetry that index the same lines. Every solution
// indexes every line, so the ordered file goes by the number of cell parameters and then by
// M(N). The errors of 0.015 deg used to lose the cell (F, I: a 400 or 200 near the end of an
// edge interval lost its index) or leave it unrefined, 0.003 A off (Si, W: lines such as
// 511/333 were kept out of the refinement).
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
            EXPECT_GE(blocks[i].parameters, blocks[i - 1].parameters) << i;
            if (blocks[i].parameters == blocks[i - 1].parameters) {
                EXPECT_LE(blocks[i].m, blocks[i - 1].m) << i;
            }
        }
        EXPECT_EQ(best_other > blocks[0].m, c.outscored);
    }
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

// A cell of lower symmetry keeps its place by M(N) when the higher one leaves one of its lines
// unindexed; tetragonal and hexagonal cells do not outrank each other.
TEST(TrinacRanking, SymmetryDecidesOnlyOverTheSameLines) {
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
    };
    const Stored stored[] = {
        {4, 50, "101111"}, // indexes line 6 and not line 5, unlike the others
        {2, 30, "011111"}, {3, 40, "011111"}, {1, 10, "011111"}, {5, 45, "011111"},
    };
    auto &st = run.store;
    write_blocks(run, 5, [&](int s) {
        st.solution_system[s] = stored[s].system;
        st.solution_merit[s] = stored[s].merit;
        st.solution_lines[s] = std::bitset<lkrn_trinac::Max_Lines>(stored[s].lines);
    });
    st.closing_marks[0] = st.closing_marks[1] = run.listing_bytes;
    lkrn_trinac::Write_Ordered_Solutions(run);
    rt::close_unit(lkrn_trinac::listing_unit);
    rt::close_unit(console);
    std::string order;
    for (const std::string &l : file_lines("o.ord"))
        if (l.rfind("block ", 0) == 0)
            order += l.substr(6);
    // Orthorhombic by its M(N); then the cubic cell, hexagonal and tetragonal by M(N) between
    // them, and the monoclinic cell after both.
    EXPECT_EQ(order, "14325");
}

} // namespace
