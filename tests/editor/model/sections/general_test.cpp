#include "editor/model/sections/general.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/model/engine_tables.h"
#include "engine/model/restraint_tables.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
namespace v = lkrn_vosil;

namespace {

class General_Section_Test : public lkrn_test::Small_Model_Test {
protected:
    void TearDown() override {
        t::Search_Conditions = {};
        t::Title.clear();
        t::Single_Pattern_Layout = true;
        Small_Model_Test::TearDown();
    }
};

// The title shows without the file's "COMM", moved left, at most 80 characters; stored trimmed,
// after "COMM " in the one-pattern layout only.
TEST_F(General_Section_Test, TitleWithoutAndWithComm) {
    const struct {
        const char *held;
        std::string shown;
    } cases[] = {{"COMM  PbSO4 test", "PbSO4 test  "},
                 {"  Multi-pattern title", "Multi-pattern title  "},
                 {"COMM", ""}};
    for (const auto &c : cases) {
        t::Title = c.held;
        EXPECT_EQ(v::Load_General().title, c.shown) << c.held;
    }
    t::Title = "COMM " + std::string(90, 'x');
    EXPECT_EQ(v::Load_General().title, std::string(80, 'x'));

    t::Single_Pattern_Layout = true;
    v::Store_General({"PbSO4 test   ", 3, true});
    EXPECT_EQ(t::Title, "COMM PbSO4 test");
    EXPECT_EQ(t::Cry, 3);
    EXPECT_TRUE(t::Opt);
    t::Single_Pattern_Layout = false;
    v::Store_General({std::string(85, 'y'), 0, false});
    EXPECT_EQ(t::Title, std::string(80, 'y'));
    const v::General_Section g = v::Load_General();
    EXPECT_EQ(g.cry, 0);
    EXPECT_FALSE(g.opt);
}

// A changed seed sets every seed of the search; a switch count of 0 keeps the flags held and
// one past the model's twelve is cut.
TEST_F(General_Section_Test, AnnealingSeedsAndSwitches) {
    auto &c = t::Search_Conditions;
    c.Seed_Random = -7;
    c.Var_Real_Imag = 3;
    c.RealImag_Switch_List = {1, 0, 1};
    v::Annealing_Options a = v::Load_Annealing();
    EXPECT_EQ(a.seed, 0);
    EXPECT_EQ(a.switch_count, 3);
    a.seed = 4321;
    a.switch_count = 0;
    a.switches[2] = 0;
    v::Store_Annealing(a);
    EXPECT_EQ(c.Seed_Random, 4321);
    for (int s : c.Seeds)
        EXPECT_EQ(s, 4321);
    EXPECT_EQ(c.Var_Real_Imag, 3);
    EXPECT_EQ(c.RealImag_Switch_List[2], 1);

    c.Seeds[3] = 9; // an unchanged seed leaves the search's seeds
    a = v::Load_Annealing();
    a.switch_count = 40;
    a.switches.fill(2);
    a.num_ref = 55;
    v::Store_Annealing(a);
    EXPECT_EQ(c.Seeds[3], 9);
    EXPECT_EQ(c.Var_Real_Imag, t::Max_Switch_Coefficients);
    EXPECT_EQ(c.RealImag_Switch_List[11], 1);
    EXPECT_EQ(t::Num_Ref, 55);
}

} // namespace
