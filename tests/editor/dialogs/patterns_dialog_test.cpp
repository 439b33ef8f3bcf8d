// The Patterns dialog: navigation, Add and Delete on the model, the single-pattern layout,
// and the files saved after each read back by the editor and refined by kstr.
#include "editor/dialogs/navigation.h"
#include "editor/dialogs/patterns_dialog.h"
#include "engine/model/engine_tables.h"
#include "engine/resize/resize.h"
#include "tests/editor/dialogs/dialogs_test_support.h"
#include "tests/functional/process.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;

class Patterns_Dialog_Test : public Dialog_Test {
protected:
    static bool press(int button) {
        return v::Patterns_Message(w::PushButton, message(v::Patterns_Info_Dialog, button));
    }
    static std::string position() { return text_of(v::Patterns_Info_Dialog, v::Pat_Position); }
    static std::string weight() { return text_of(v::Patterns_Info_Dialog, v::Pat_Weight); }
    static bool on(int field) { return enabled(v::Patterns_Info_Dialog, field); }

    // pbso4n with two copies of its pattern behind it, each with a data file of its own and
    // weights 0.5, 0.3, 0.2; saved and opened again.
    void open_three_patterns() {
        open_example("pbso4n", "pbso4n");
        for (const char *name : {"pbso4b", "pbso4c"}) {
            lkrn_resize::Copy_Pattern(1);
            lkrn_run_dimensions::Run_Dimensions.NPATT += 1;
            g::Run_File_Names[static_cast<std::size_t>(npatt())] = name;
            fs::copy_file(dir / "PBSO4.CWN", dir / (std::string(name) + ".CWN"));
        }
        t::W_PAT(1) = 0.5f;
        t::W_PAT(2) = 0.3f;
        t::W_PAT(3) = 0.2f;
        t::Thmax(2) = 150.0f;
        t::Thmax(3) = 140.0f;
        save_and_reopen();
        ASSERT_EQ(npatt(), 3);
    }
};

TEST_F(Patterns_Dialog_Test, ButtonStatesFollowTheCurrentPattern) {
    const struct {
        int c, npatt;
        v::Navigation_Buttons b;
    } cases[] = {
        {0, 0, {false, false, false, false, false}}, {1, 1, {false, false, true, false, false}},
        {1, 3, {false, false, true, true, true}},    {2, 3, {true, true, true, true, true}},
        {3, 3, {true, true, true, false, false}},
    };
    for (const auto &c : cases) {
        const auto b = v::Navigation_Button_States(c.c, c.npatt);
        EXPECT_EQ((std::vector<bool>{b.first, b.previous, b.remove, b.next, b.last}),
                  (std::vector<bool>{c.b.first, c.b.previous, c.b.remove, c.b.next, c.b.last}))
            << c.c << "/" << c.npatt;
    }
}

TEST_F(Patterns_Dialog_Test, DeletingTheMiddlePatternMovesTheLastIntoPlace) {
    open_three_patterns();
    v::Open_Patterns_Dialog();
    EXPECT_EQ(position(), "Pattern: 1/3");
    EXPECT_EQ(weight(), "0.5000");
    EXPECT_FALSE(on(v::Pat_First));
    EXPECT_TRUE(on(v::Pat_Last));
    EXPECT_TRUE(press(v::Pat_Next));
    EXPECT_EQ(position(), "Pattern: 2/3");
    EXPECT_EQ(weight(), "0.3000");
    // A weight typed before a move is stored.
    w::WDialogPutString(v::Pat_Weight, "0.25");
    EXPECT_TRUE(press(v::Pat_Last));
    EXPECT_FLOAT_EQ(t::W_PAT(2), 0.25f);
    EXPECT_TRUE(press(v::Pat_Previous));
    EXPECT_TRUE(press(v::Pat_Delete));
    EXPECT_EQ(position(), "Pattern: 2/2");
    EXPECT_EQ(weight(), "0.2000");
    EXPECT_EQ(npatt(), 2);
    EXPECT_EQ(g::Run_File_Names[2], "pbso4c");
    EXPECT_FLOAT_EQ(t::Thmax(2), 140.0f);
    EXPECT_FALSE(on(v::Pat_Next));
    EXPECT_TRUE(on(v::Pat_First));
    EXPECT_FALSE(press(1));
    save_and_reopen();
    EXPECT_EQ(npatt(), 2);
    EXPECT_EQ(g::Run_File_Names[1], "PBSO4");
    EXPECT_EQ(g::Run_File_Names[2], "pbso4c");
    EXPECT_FLOAT_EQ(t::Thmax(2), 140.0f);
    // kstr refines the two patterns in their new order.
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string out = read_text(dir / "pbso4n.out");
    const auto n = out.find("PBSO4.CWN"), c = out.find("pbso4c.CWN");
    EXPECT_NE(c, std::string::npos) << out.substr(0, 3000);
    EXPECT_EQ(out.find("pbso4b"), std::string::npos);
    EXPECT_LT(n, c);
}

TEST_F(Patterns_Dialog_Test, AddOnAnEmptyModelGivesPatternOneAndEnablesEverything) {
    open_example("pbso4n", "pbso4n");
    lkrn_run_dimensions::Run_Dimensions.NPATT = 0;
    v::Open_Patterns_Dialog();
    EXPECT_EQ(position(), "Pattern: 0/0");
    for (int id :
         {v::Pat_First, v::Pat_Previous, v::Pat_Delete, v::Pat_Next, v::Pat_Last, v::Pat_Profile,
          v::Pat_Background, v::Pat_Excluded, v::Pat_Geometry, v::Pat_Scattering, v::Pat_Weight})
        EXPECT_FALSE(on(id)) << id;
    EXPECT_TRUE(on(v::Pat_Add));
    EXPECT_TRUE(press(v::Pat_Add));
    EXPECT_EQ(npatt(), 1);
    EXPECT_EQ(position(), "Pattern: 1/1");
    EXPECT_EQ(weight(), "1.0000");
    for (int id : {v::Pat_Delete, v::Pat_Profile, v::Pat_Background, v::Pat_Excluded,
                   v::Pat_Geometry, v::Pat_Scattering, v::Pat_Weight})
        EXPECT_TRUE(on(id)) << id;
    EXPECT_FALSE(on(v::Pat_First));
    EXPECT_FALSE(on(v::Pat_Next));
}

// Delete at the last place only lowers the count; Add brings that place back with weight
// 1.0. Cancel keeps the count already changed.
TEST_F(Patterns_Dialog_Test, DeleteAtTheEndThenAddBringsThePatternBackAndCancelKeepsIt) {
    open_three_patterns();
    v::Open_Patterns_Dialog();
    EXPECT_TRUE(press(v::Pat_Last));
    EXPECT_TRUE(press(v::Pat_Delete));
    EXPECT_EQ(position(), "Pattern: 2/2");
    EXPECT_EQ(weight(), "0.3000");
    EXPECT_TRUE(press(v::Pat_Add));
    EXPECT_EQ(position(), "Pattern: 3/3");
    EXPECT_EQ(weight(), "1.0000");
    EXPECT_EQ(g::Run_File_Names[3], "pbso4c");
    EXPECT_FLOAT_EQ(t::Thmax(3), 140.0f);
    EXPECT_TRUE(press(v::Pat_Delete));
    EXPECT_FALSE(press(2));
    EXPECT_EQ(npatt(), 2);
    save_and_reopen();
    EXPECT_EQ(npatt(), 2);
    EXPECT_EQ(g::Run_File_Names[2], "pbso4b");
}

// At the editor's limit of seven Add does nothing: the last pattern keeps its weight.
TEST_F(Patterns_Dialog_Test, AddAtTheLimitChangesNothing) {
    open_example("pbso4n", "pbso4n");
    for (int p = 2; p <= 7; ++p) {
        lkrn_resize::Copy_Pattern(1);
        lkrn_run_dimensions::Run_Dimensions.NPATT += 1;
    }
    t::W_PAT(7) = 0.5f;
    v::Open_Patterns_Dialog();
    EXPECT_TRUE(press(v::Pat_Last));
    EXPECT_TRUE(press(v::Pat_Add));
    EXPECT_EQ(npatt(), 7);
    EXPECT_EQ(position(), "Pattern: 7/7");
    EXPECT_FLOAT_EQ(t::W_PAT(7), 0.5f);
    EXPECT_EQ(weight(), "0.5000");
}

// A file without the NPATT line: the weight is not edited and OK keeps the layout; Add then
// OK writes the multi-pattern layout.
TEST_F(Patterns_Dialog_Test, SinglePatternLayoutIsKeptUntilASecondPattern) {
    // The editor writes that layout for a one-pattern model with a "COMM" title.
    open_example("pbso4n", "pbso4n");
    t::Title = "COMM PbSO4 single";
    t::Single_Pattern_Layout = true;
    save_and_reopen();
    ASSERT_EQ(read_text(dir / "pbso4n.pcr").find("NPATT"), std::string::npos);
    ASSERT_TRUE(t::Single_Pattern_Layout);
    // That layout names no data file: the refinement takes the file code.
    EXPECT_EQ(g::Run_File_Names[1], "pbso4n");
    v::Open_Patterns_Dialog();
    EXPECT_EQ(position(), "Pattern: 1/1");
    EXPECT_FALSE(on(v::Pat_Weight));
    // The weight field is left blank; OK keeps the weight it cannot read.
    const float held = t::W_PAT(1);
    EXPECT_FALSE(press(1));
    EXPECT_FLOAT_EQ(t::W_PAT(1), held);
    EXPECT_TRUE(t::Single_Pattern_Layout);
    save_and_reopen();
    EXPECT_EQ(read_text(dir / "pbso4n.pcr").find("NPATT"), std::string::npos);
    EXPECT_TRUE(t::Single_Pattern_Layout);

    v::Open_Patterns_Dialog();
    EXPECT_TRUE(press(v::Pat_Add));
    EXPECT_TRUE(on(v::Pat_Weight));
    EXPECT_FALSE(press(1));
    EXPECT_FALSE(t::Single_Pattern_Layout);
    // Neither pattern has data under the code: the example's data file stands in.
    for (const std::size_t p : {1u, 2u}) {
        g::Run_File_Names[p] = "PBSO4";
        g::Data_File_Extension(static_cast<int>(p)) = ".CWN";
    }
    t::Thmin(2) = t::Thmin(1);
    t::Step(2) = t::Step(1);
    t::Thmax(2) = t::Thmax(1);
    save_and_reopen();
    EXPECT_EQ(npatt(), 2) << ::testing::PrintToString(boxes());
    EXPECT_NE(read_text(dir / "pbso4n.pcr").find("NPATT"), std::string::npos);
    // The reader normalises the two weights of 1.0.
    EXPECT_FLOAT_EQ(t::W_PAT(2), 0.5f);
}

TEST_F(Patterns_Dialog_Test, OpensFromThePatternsButton) {
    open_example("pbso4n", "pbso4n");
    std::string shown;
    press_later(v::Patterns_Info_Dialog, 2, [&] { shown = position(); });
    v::Main_Button(v::Btn_Patterns);
    EXPECT_EQ(shown, "Pattern: 1/1");
}

} // namespace
