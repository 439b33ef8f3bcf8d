// The window test, the candidate lists, the cubic search and the review of its trial cells.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/tools/trinac06/trinac_test_util.h"
#include "tools/trinac06/dichotomy_detail.h"

namespace {

using namespace trinac_test;
using lkrn_trinac::Hkl;

// Each row of the table holds an edge, a step, three indices, an observed value with its
// tolerance, and the expected decision as 0 or 1. The bounds are recomputed here with the
// program's own functions, so both the integer coefficients and the comparison are put to the
// test.
TEST(TrinacWindow, DecisionMatchesNumpyOnTruncatedIntegers) {
    std::ifstream in(data("window_cases.txt"));
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        if (line[0] == '#')
            continue;
        std::istringstream ls(line);
        float a, step;
        int h, k, l, obs, tol, expected;
        ls >> a >> step >> h >> k >> l >> obs >> tol >> expected;
        // The sum is taken in single precision on purpose: a double here could round to another
        // integer coefficient and flip a borderline case.
        const float a_hi = a + step;
        const std::int64_t qa = lkrn_trinac::detail::q_coefficient(lkrn_trinac::q_scale, a);
        const std::int64_t qb = lkrn_trinac::detail::q_coefficient(lkrn_trinac::q_scale, a_hi);
        const std::int64_t m = h * h + k * k + l * l;
        // Q falls as the edge grows, so the upper edge gives the lower bound. That is why qb comes
        // before qa.
        EXPECT_EQ(lkrn_trinac::window_test(qb * m, qa * m, obs, tol), expected == 1) << line;
        ++n;
    }
    // A missing or shortened table would leave the loop with little or nothing to check and still
    // pass; the count prevents that.
    EXPECT_EQ(n, 1000);
}

// The list holds 200 entries. Values 0 to 199 fill it, then 200 overwrites the last slot, so 199
// is lost while 198 stays at index 198. The two zero counts at the end show that an overflow does
// not spill into another level or another line.
TEST(TrinacWindow, FullListKeepsItsNewestCandidateLast) {
    lkrn_trinac::Candidate_Lists cl;
    for (int j = 0; j < 201; ++j)
        cl.append(3, 2, Hkl{j, 0, 0});
    EXPECT_EQ(cl.n(3, 2), 200);
    EXPECT_EQ(cl.list(3, 2)[198].h, 198);
    EXPECT_EQ(cl.list(3, 2)[199].h, 200);
    EXPECT_EQ(cl.n(3, 1), 0);
    EXPECT_EQ(cl.n(4, 2), 0);
}

// Si with a given fifth line (EPS, FOM ...).
void write_si(const std::string &name, const std::string &line5, float shift = 0) {
    std::ifstream in(data("si.qdx"));
    std::string text, line;
    for (int i = 1; std::getline(in, line); ++i) {
        if (i == 5)
            line = line5;
        else if (i > 5 && shift != 0)
            line = std::to_string(std::stod(line) + shift);
        text += line + "\n";
    }
    lkrn_test::write_file(name, text);
}

// Runs the search over the whole volume range as a single shell. The run must have been through
// prepare first, because the limits used here are read from it.
void search_cubic(Trinac_Run &run) {
    run.shell_volume_min = run.in.volume_min;
    run.shell_volume_max = run.volume_limit;
    lkrn_trinac::Cubic_Search(run, run.longest_edge_min, run.in.a_max, run.n_a);
}

TEST(TrinacCubic, SiliconGivesOneTrialCell) {
    lkrn_test::Scratch_Dir dir;
    copy_data("si.qdx");
    Trinac_Run run;
    prepare(run, "si.qdx");
    search_cubic(run);
    const std::string console = finish(run);
    ASSERT_EQ(run.store.solution_count, 1);
    EXPECT_EQ(run.store.solution_system[0], 1);
    EXPECT_NEAR(run.store.solution_cell[0][0], 5.4309f, 2e-4f);
    // Index 6 is level 7, the counts being stored from zero.
    EXPECT_EQ(run.level_counts[6], 1);
    // Accepting a cell lowers the ceiling to its volume, here about 160.2. An edge error of 2e-4
    // moves the volume by only about 0.02, well inside the tolerance.
    EXPECT_NEAR(run.volume_ceiling, std::pow(5.4309f, 3.0f), 0.1f);
    const std::string listing = lkrn_test::read_file("si.ind");
    // The listing indents the counts by 12 blanks and the console does not, hence the substr(12)
    // below. The two titles also differ by a blank before the colon.
    std::string counts(12, ' ');
    for (int c : run.level_counts)
        counts += rt::write_fmt("(i8)", {c});
    EXPECT_NE(listing.find("                ITERATION NUMBER AT EACH DICHOTOMY LEVEL :\n" + counts +
                           "\n"),
              std::string::npos);
    EXPECT_NE(console.find("                ITERATION NUMBER AT EACH DICHOTOMY LEVEL:\n" +
                           counts.substr(12) + "\n"),
              std::string::npos);
}

TEST(TrinacCubic, OnlyAnAcceptedCellExcludesItsNeighbourhood) {
    lkrn_test::Scratch_Dir dir;
    // A wide error leaves many level-7 intervals around the cell.
    write_si("wide.qdx", "  0.3  10.0");
    Trinac_Run accepted;
    prepare(accepted, "wide.qdx");
    search_cubic(accepted);
    finish(accepted);
    ASSERT_EQ(accepted.store.solution_count, 1);
    EXPECT_EQ(accepted.level_counts[6], 1);
    // Same error as before, only the merit threshold changes, so the higher level-7 count can come
    // only from the cell being refused.
    write_si("high.qdx", "  0.3  100000.0");
    Trinac_Run rejected;
    prepare(rejected, "high.qdx");
    search_cubic(rejected);
    finish(rejected);
    EXPECT_EQ(rejected.store.solution_count, 0);
    EXPECT_GT(rejected.level_counts[6], 5);
    // No interval at all: seven zeros.
    Trinac_Run none;
    write_si("none.qdx", "  0.03  10.0");
    prepare(none, "none.qdx");
    // The shell is set by hand and the search called directly, because search_cubic would put the
    // full volume range back.
    none.shell_volume_min = 10;
    none.shell_volume_max = 20;
    lkrn_trinac::Cubic_Search(none, none.longest_edge_min, none.in.a_max, none.n_a);
    const std::string console = finish(none);
    EXPECT_NE(console.find("LEVEL:\n       0       0       0       0       0       0       0\n"),
              std::string::npos);
}

// The Si lines with the indices of a given cubic cell as their only level-7 candidates.
const Hkl si_hkl[15] = {{1, 1, 1}, {2, 2, 0}, {3, 1, 1}, {2, 2, 2}, {4, 0, 0},
                        {3, 3, 1}, {4, 2, 2}, {3, 3, 3}, {4, 4, 0}, {5, 3, 1},
                        {4, 4, 2}, {6, 2, 0}, {5, 3, 3}, {6, 2, 2}, {4, 4, 4}};

// Puts the run in the state a search leaves at level 7, with one candidate for each line and none
// unindexed, so that Review_Solution can be called alone. The run may have at most 15 lines, the
// size of si_hkl.
void set_lists(Trinac_Run &run, float a, bool l_zero = false) {
    for (int i = 1; i <= run.ol.n_lines; ++i) {
        Hkl t = si_hkl[i - 1];
        if (l_zero)
            t.l = 0;
        run.cand.n(i, 7) = 1;
        run.cand.list(i, 7)[0] = t;
    }
    run.unindexed_count[6] = 0;
    run.trial_cell[0] = a;
    // No index can exceed a/d of the line with the smallest spacing, taken to be the last. If that
    // line is (4,4,4), a/d is about 6.93 and the bound becomes 7, above the largest index in the
    // table, 6.
    run.index_search[0] = static_cast<int>(a / run.ol.d_obs[run.ol.n_lines - 1]) + 1;
    run.index_max_all[0] = run.index_search[0];
}

TEST(TrinacReview, RejectsWhatItMust) {
    lkrn_test::Scratch_Dir dir;
    {
        // Uniquely indexed lines all with l = 0.
        copy_data("si.qdx");
        Trinac_Run run;
        prepare(run, "si.qdx");
        set_lists(run, 5.43f, true);
        // The byte count is kept to show that this rejection writes nothing to the listing.
        const long before = run.listing_bytes;
        lkrn_trinac::Review_Solution(run, 1, 1, 160);
        finish(run);
        EXPECT_EQ(run.review_verdict, lkrn_trinac::review_rejected);
        EXPECT_EQ(run.store.solution_count, 0);
        EXPECT_EQ(run.listing_bytes, before);
        EXPECT_EQ(run.accepted_reviews, 0);
    }
    struct Zero_Case {
        float shift;
        bool accepted;
    };
    for (const Zero_Case c : {Zero_Case{1.9f, true}, Zero_Case{2.1f, false}}) {
        // A zero shift up to 2 degrees 2theta is accepted. (Lines moved the other way leave
        // the last lines beyond the Q bound of the indexing.)
        write_si("z.qdx", "  0.03  10.0  0  0.0  1", c.shift);
        Trinac_Run run;
        prepare(run, "z.qdx");
        set_lists(run, 5.43f);
        lkrn_trinac::Review_Solution(run, 1, 1, 160);
        finish(run);
        EXPECT_EQ(run.store.solution_count, c.accepted ? 1 : 0) << c.shift;
        if (c.accepted) {
            // The refined shift is the correction, so its sign is opposite to that of the shift
            // put into the lines.
            EXPECT_NE(lkrn_test::read_file("z.ind").find("REFINED ZERO-POINT SHIFT :-1.9000"),
                      std::string::npos);
        }
    }
    struct Duplicate_Case {
        float stored;
        bool duplicate;
    };
    // The offsets 0.025 and -0.029 count as the same cell and 0.035 as a new one, so the limit
    // lies between 0.029 and 0.035 and works on both sides.
    for (const Duplicate_Case c :
         {Duplicate_Case{5.4309f + 0.025f, true}, Duplicate_Case{5.4309f - 0.029f, true},
          Duplicate_Case{5.4309f + 0.035f, false}}) {
        copy_data("si.qdx");
        Trinac_Run run;
        prepare(run, "si.qdx");
        // A solution is planted before the review: the count stays at 1 if the new cell is dropped
        // as a duplicate and becomes 2 if it is stored.
        run.store.solution_count = 1;
        run.store.solution_cell[0] = {c.stored, c.stored, c.stored, 90, 90, 90};
        set_lists(run, 5.43f);
        lkrn_trinac::Review_Solution(run, 1, 1, 160);
        finish(run);
        EXPECT_EQ(run.store.solution_count, c.duplicate ? 1 : 2) << c.stored;
    }
    // M(N) equal to the threshold is not enough.
    copy_data("si.qdx");
    Trinac_Run first;
    prepare(first, "si.qdx");
    set_lists(first, 5.43f);
    lkrn_trinac::Review_Solution(first, 1, 1, 160);
    finish(first);

    ASSERT_EQ(first.store.solution_count, 1);
    Trinac_Run again;
    prepare(again, "si.qdx");
    // The threshold is the stored value itself, not a printed and rounded one, and must be set
    // after prepare. The second review repeats the first exactly, so its merit equals the
    // threshold and only a strict comparison rejects it.
    again.in.merit_threshold = first.store.solution_merit[0];
    set_lists(again, 5.43f);
    lkrn_trinac::Review_Solution(again, 1, 1, 160);
    finish(again);
    EXPECT_EQ(again.store.solution_count, 0);
    EXPECT_EQ(again.review_verdict, lkrn_trinac::review_rejected);
}

TEST(TrinacReview, NeighboursSharingOneHklAreFramed) {
    lkrn_test::Scratch_Dir dir;
    copy_data("shared.qdx");
    const Run_Result r = run_main({"shared.qdx"});
    EXPECT_EQ(r.status, 0);
    const std::string listing = lkrn_test::read_file("shared.ind");
    EXPECT_EQ(count_of(listing, "\n *  1   1   1 "), 2) << listing;
    EXPECT_NE(listing.find(".- LINES INPUT      =   13\n               .- LINES INDEXED    =   12"),
              std::string::npos);
    const auto ucp = file_lines("shared.ucp");
    // Six header lines come before the solution, so seven lines mean exactly one solution. The
    // check must stop the test, as the next line reads index 6.
    ASSERT_EQ(ucp.size(), 7u);
    EXPECT_EQ(ucp[6].substr(106), "      12       1");
}

TEST(TrinacReview, FiguresOfMeritOfAHandExample) {
    lkrn_test::Scratch_Dir dir;
    copy_data("merit5.qdx");
    run_main({"merit5.qdx"});
    const auto ucp = file_lines("merit5.ucp");
    ASSERT_EQ(ucp.size(), 7u);
    // The reference values are on the second line of their file.
    std::istringstream ref(file_lines(data("merit5_reference.txt"))[1]);
    double a, m, f;
    ref >> a >> m >> f;
    std::istringstream ls(ucp[6]);
    double cell[6], volume, zero, m_ours, f_ours;
    std::string label;
    // The label is text between the cell and the volume, so it has to be read in its place or the
    // numbers after it would fail to parse.
    ls >> cell[0] >> cell[1] >> cell[2] >> cell[3] >> cell[4] >> cell[5] >> label >> volume >>
        zero >> m_ours >> f_ours;
    EXPECT_NEAR(cell[0], a, 1e-4);
    EXPECT_NEAR(m_ours, m, 0.1);
    EXPECT_NEAR(f_ours, f, 0.1);
    EXPECT_NE(lkrn_test::read_file("merit5.ind").find(".- LINES CALCULATED =    5"),
              std::string::npos);
}

TEST(TrinacReview, SecondStageIndexesAllLinesRead) {
    lkrn_test::Scratch_Dir dir;
    copy_data("cubic25.qdx");
    run_main({"cubic25.qdx"});
    const std::string listing = lkrn_test::read_file("cubic25.ind");
    // The underline is as long as the title above it, 62 characters.
    EXPECT_NE(
        listing.find("   THE SOLUTION IS NOW USED TO TRY TO INDEX ALL INPUT  25 LINES :\n   " +
                     std::string(62, '=') + "\n"),
        std::string::npos);
    // The two figures cover different ranges: M stays on the first 20 lines while F is taken over
    // all 25.
    EXPECT_NE(listing.find("                 1.- M( 20) ="), std::string::npos);
    EXPECT_NE(listing.find("                 3.- F( 25) ="), std::string::npos);
    EXPECT_NE(listing.find(".- LINES INPUT      =   25"), std::string::npos);
    EXPECT_NE(listing.find("      DIRECT PARAMETERS :    A=  6.50"), std::string::npos);
}

} // namespace
