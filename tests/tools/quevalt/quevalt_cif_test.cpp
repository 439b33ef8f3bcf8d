// quevalt on a CIF whose operator loop is in another origin than its symbol's default (the
// AMCSD quartz file with its charged types): the sums follow the operators' group, against
// numpy over cctbx's cell content (scripts/fixtures/make_cif_operator_fixtures.py).
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "library/runtime/fixed_text.h"
#include "tests/support/text_table.h"
#include "tests/tools/quevalt/quevalt_test_util.h"

namespace {

using namespace quevalt_test;

TEST(QuevaltCif, QuartzSumsFollowTheOperatorLoop) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file(
        "quartz.cif", lkrn_test::read_file(std::string(LATKERN_TEST_DATA) +
                                           "/structure_files/cif_operators/quartz_charged.cif"));
    // The CIF gives the library's structure file with its operators; the user adds the
    // instructions to it.
    Outcome r = run({"quartz"});
    ASSERT_FALSE(r.stopped) << r.console;
    ASSERT_TRUE(has(r.console, " => A LKF-file has been generated from CIF -> LKF_file.lkf"));
    lkrn_test::write_file("q.lkf", lkrn_test::read_file("LKF_file.lkf") + "  distance\n");
    r = run({"q"});
    ASSERT_FALSE(r.stopped) << r.console;
    // Label, coordination and sum of each summary row.
    std::map<std::string, std::pair<int, double>> rows;
    for (std::string l : lkrn_test::lines_of(lkrn_test::read_file("q_sum.bvs"))) {
        if (l.size() < 9 || l.rfind("    ", 0) != 0 || l[4] == ' ')
            continue;
        for (char &c : l)
            if (c == '(' || c == ')')
                c = ' ';
        std::istringstream in(l);
        std::string label;
        in >> label;
        std::vector<double> v;
        for (double x; in >> x;)
            v.push_back(x);
        if (v.size() >= 7)
            rows[label] = {static_cast<int>(v[0]), v[v.size() - 2]};
    }
    const auto ref =
        test_support::read_text_table("structure_files/cif_operators/quartz_bvs.txt", '|');
    ASSERT_EQ(rows.size(), ref.size()) << lkrn_test::read_file("q_sum.bvs");
    for (const auto &row : ref) {
        SCOPED_TRACE(row[0]);
        ASSERT_TRUE(rows.count(row[0]));
        EXPECT_NEAR(rows.at(row[0]).second, std::stod(row[1]), 1e-3);
        EXPECT_EQ(rows.at(row[0]).first, std::stoi(row[2]));
    }
}

} // namespace
