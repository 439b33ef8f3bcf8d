// The output options: each page filled from the model, changed as a user would, and stored
// on OK; the cases end in the model's fields.
#include "editor/shell/output_dialog.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "tests/editor/shell/vosil_test_support.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;

class Output_Dialog_Test : public Vosil_Test {
protected:
    void SetUp() override {
        Vosil_Test::SetUp();
        copy_example();
        start({"pbso4n"});
    }
    static void ok() {
        w::Win_Message m;
        m.win = v::Output_Info_Dialog;
        m.value1 = 1;
        EXPECT_FALSE(v::Output_Message(w::PushButton, m));
    }
    // A cell ticked or unticked as a click does, then the change reported.
    static void click(int page, int grid, int column, int row, bool on) {
        w::WDialogSelect(page);
        w::WGridPutCellCheckBox(grid, column, row, on ? 1 : 0);
        w::Win_Message m;
        m.win = v::Output_Info_Dialog;
        m.value1 = m.value2 = grid;
        m.value4 = w::Grid_Cell(column, row);
        v::Output_Message(w::FieldChanged, m);
        // The page again, for what the test types next.
        w::WDialogSelect(page);
    }
    static bool ticked(int page, int grid, int column, int row) {
        w::WDialogSelect(page);
        int s = 0;
        w::WGridGetCellCheckBox(grid, column, row, s);
        return s != 0;
    }
    static void check(int field, bool on) {
        w::WDialogSelect(v::Output_Info_Dialog);
        w::WDialogPutCheckBox(field, on ? 1 : 0);
        w::Win_Message m;
        m.win = v::Output_Info_Dialog;
        m.value1 = m.value2 = field;
        v::Output_Message(w::FieldChanged, m);
    }
};

TEST_F(Output_Dialog_Test, GeneralAndPatternPages) {
    t::Ioc(1) = 0;
    t::Hkl(1) = -3;
    t::Dum = 1;
    t::Job(1) = 2;
    t::Ls2(1) = 0;
    v::Open_Output_Dialog();
    // One pattern: the other columns read "-" and cannot be ticked.
    w::WDialogSelect(v::Out_Page_Out);
    EXPECT_FALSE(ticked(v::Out_Page_Out, v::Grid_Out, 5, 1));
    EXPECT_TRUE(ticked(v::Out_Page_Hkl, v::Grid_Hkl, 1, 3));
    w::WDialogSelect(v::Out_Page_Plot);
    EXPECT_EQ(w::WGridInfoRows(v::Grid_Plot), 4);
    click(v::Out_Page_Out, v::Grid_Out, 1, 6, true);
    EXPECT_TRUE(ticked(v::Out_Page_Out, v::Grid_Out, 1, 5));
    // One tick a column on the pattern grids.
    click(v::Out_Page_Prf, v::Grid_Prf, 1, 2, true);
    click(v::Out_Page_Prf, v::Grid_Prf, 1, 4, true);
    EXPECT_FALSE(ticked(v::Out_Page_Prf, v::Grid_Prf, 1, 2));
    // The plot row and its range.
    click(v::Out_Page_Plot, v::Grid_Plot, 1, 1, true);
    w::WGridPutCellReal(v::Grid_Plot, 2, 1, 12.5f);
    w::WGridPutCellReal(v::Grid_Plot, 3, 1, 80.0f);
    // Unticking the SIM cell leaves Dum.
    click(v::Out_Page_Sim, v::Grid_Sim, 1, 1, false);
    ok();
    EXPECT_EQ(t::Ioc(1), 2);
    EXPECT_EQ(t::Prf(1), 4);
    // Its row left as it was, the HKL kind keeps its sign.
    EXPECT_EQ(t::Hkl(1), -3);
    EXPECT_EQ(t::Ls2(1), 4);
    EXPECT_EQ(t::Plot_Range(1), (std::array<float, 2>{12.5f, 80.0f}));
    EXPECT_EQ(t::Dum, 1);
}

TEST_F(Output_Dialog_Test, RpaCifAndTheClassicalFormat) {
    const struct {
        bool rpa, cif;
        int expected;
    } cases[] = {{true, false, 1}, {false, true, -1}, {true, true, -1}, {false, false, 0}};
    for (const auto &c : cases) {
        v::Open_Output_Dialog();
        w::WDialogSelect(v::Output_Info_Dialog);
        w::WDialogPutCheckBox(v::Out_Rpa, c.rpa);
        w::WDialogPutCheckBox(v::Out_Cif, c.cif);
        ok();
        EXPECT_EQ(t::Rpa, c.expected) << c.rpa << c.cif;
    }
    // Ticking one unticks the other.
    v::Open_Output_Dialog();
    check(v::Out_Rpa, true);
    check(v::Out_Cif, true);
    int rpa = 1;
    w::WDialogGetCheckBox(v::Out_Rpa, rpa);
    EXPECT_EQ(rpa, 0);
    // "COMM" added with the classical format, and removed without it.
    t::Title = "PbSO4 title";
    t::Single_Pattern_Layout = false;
    check(v::Out_Classical, true);
    ok();
    EXPECT_TRUE(t::Single_Pattern_Layout);
    EXPECT_EQ(t::Title, "COMM PbSO4 title");
    v::Open_Output_Dialog();
    check(v::Out_Classical, false);
    ok();
    EXPECT_FALSE(t::Single_Pattern_Layout);
    EXPECT_EQ(t::Title, " PbSO4 title");
}

TEST_F(Output_Dialog_Test, PhasePage) {
    auto &h = t::Phase_Header(1);
    h.Jbt = 2;
    h.Jvi = 0;
    h.Jdi = 0;
    h.More = 0;
    h.Bv_Calc = "BVS";
    h.N_cations = 2;
    h.N_anions = 1;
    h.Cation_Names = {"PB+2", "S+6"};
    h.Anion_Names = {"O-2"};
    h.Tolerance = 20.0f;
    v::Open_Output_Dialog();
    // A profile-matching phase: overlapped peaks win over a drawing format.
    click(v::Out_Page_Sch, v::Grid_Sch, 1, 1, true);
    click(v::Out_Page_Int, v::Grid_Int, 1, 1, true);
    // GC and BVS.
    click(v::Out_Page_Dis, v::Grid_Dis, 1, 1, true);
    w::WGridPutCellReal(v::Grid_Dis, 2, 1, -3.0f);
    w::WGridPutCellReal(v::Grid_Dis, 3, 1, 2.8f);
    // A third cation moves the anion names one column right.
    w::WGridPutCellInteger(v::Grid_Dis, 5, 1, 3);
    click(v::Out_Page_Dis, v::Grid_Dis, 5, 1, false);
    EXPECT_EQ(w::WGridInfoColumns(v::Grid_Dis), 7 + 3 + 1);
    std::string anion;
    w::WGridGetCellString(v::Grid_Dis, 11, 1, anion);
    EXPECT_EQ(anion, "O-2");
    w::WGridPutCellString(v::Grid_Dis, 10, 1, "NA+1");
    ok();
    EXPECT_EQ(h.Jvi, 11);
    EXPECT_EQ(h.Jdi, 3);
    EXPECT_EQ(h.Bv_Calc, "BVS");
    EXPECT_EQ(h.Max_dst, 0.0f);
    EXPECT_FLOAT_EQ(h.Max_Angle, 2.8f);
    EXPECT_EQ(h.N_cations, 3);
    EXPECT_EQ(h.Cation_Names[2], "NA+1");
    EXPECT_EQ(h.Anion_Names[0], "O-2"); // as read: nobody edited it
    EXPECT_EQ(h.More, 1);
    // BVS alone; a count above the model's 16 names is held at 16.
    v::Open_Output_Dialog();
    click(v::Out_Page_Dis, v::Grid_Dis, 1, 1, false);
    w::WGridPutCellInteger(v::Grid_Dis, 6, 1, 40);
    click(v::Out_Page_Dis, v::Grid_Dis, 6, 1, false);
    EXPECT_EQ(w::WGridInfoColumns(v::Grid_Dis), 7 + 3 + 16);
    ok();
    EXPECT_EQ(h.Jdi, 4);
    EXPECT_EQ(h.N_anions, 16);
}

// A distance, count or tolerance of a ticked phase that reads as no number is named and OK
// stores nothing (the file got a 0 for it); a row ticked for neither is not read.
TEST_F(Output_Dialog_Test, DistanceCellThatDoesNotReadIsRefused) {
    const struct {
        bool bvs;
        int column;
        const char *text, *message;
    } cases[] = {
        {false, 2, "abc",
         "Geometric Calculations (DIS), phase 1, Max. Distance: a number is needed"},
        {false, 3, "",
         "Geometric Calculations (DIS), phase 1, Max. Distance (Angle): a number is "
         "needed"},
        {false, 2, "1e400",
         "Geometric Calculations (DIS), phase 1, Max. Distance: a number is "
         "needed"},
        {true, 3, "2,8",
         "Geometric Calculations (DIS), phase 1, Max. Distance (Angle): a number "
         "is needed"},
        {true, 5, "2.5",
         "Geometric Calculations (DIS), phase 1, N. Cations: a whole number is "
         "needed"},
        {true, 7, "x", "Geometric Calculations (DIS), phase 1, (%) Tolerance: a number is needed"},
    };
    auto &h = t::Phase_Header(1);
    h.Jdi = 0;
    h.Bv_Calc = "BVS";
    h.N_cations = 2;
    h.N_anions = 1;
    h.Cation_Names = {"PB+2", "S+6"};
    h.Anion_Names = {"O-2"};
    h.Tolerance = 20.0f;
    h.Max_dst = 3.1f;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        v::Open_Output_Dialog();
        click(v::Out_Page_Dis, v::Grid_Dis, 1, 1, !c.bvs);
        click(v::Out_Page_Dis, v::Grid_Dis, 4, 1, c.bvs);
        w::WGridPutCellString(v::Grid_Dis, 2, 1, "3.25");
        w::WGridPutCellString(v::Grid_Dis, 3, 1, "2.8");
        w::WGridPutCellString(v::Grid_Dis, 7, 1, "15");
        w::WGridPutCellString(v::Grid_Dis, c.column, 1, c.text);
        w::Win_Message m;
        m.win = v::Output_Info_Dialog;
        m.value1 = 1;
        EXPECT_TRUE(v::Output_Message(w::PushButton, m));
        ASSERT_FALSE(boxes().empty());
        EXPECT_EQ(boxes().back(), std::string("Error Message: ") + c.message);
        EXPECT_EQ(h.Jdi, 0);
        EXPECT_EQ(h.Max_dst, 3.1f);
        EXPECT_EQ(h.Tolerance, 20.0f);
        m.value1 = 2;
        EXPECT_FALSE(v::Output_Message(w::PushButton, m));
    }
    // Typed in full, " 3.25 " with its blanks: stored.
    v::Open_Output_Dialog();
    click(v::Out_Page_Dis, v::Grid_Dis, 1, 1, true);
    w::WGridPutCellString(v::Grid_Dis, 2, 1, " 3.25 ");
    w::WGridPutCellString(v::Grid_Dis, 3, 1, "2.8");
    ok();
    EXPECT_EQ(h.Jdi, 3);
    EXPECT_FLOAT_EQ(h.Max_dst, 3.25f);
    EXPECT_FLOAT_EQ(h.Max_Angle, 2.8f);
}

TEST_F(Output_Dialog_Test, CancelStoresNothing) {
    t::Ioc(1) = 1;
    v::Open_Output_Dialog();
    click(v::Out_Page_Out, v::Grid_Out, 1, 6, true);
    w::Win_Message m;
    m.win = v::Output_Info_Dialog;
    m.value1 = 2;
    EXPECT_FALSE(v::Output_Message(w::PushButton, m));
    EXPECT_EQ(t::Ioc(1), 1);
}

} // namespace
