// The Symmetry dialog on the shipped PbSO4 and LaMnO3 files: operators generated from the
// symbol or listed with their matrices, saved and read back by the editor and by kstr.
#include "editor/dialogs/phases_dialog.h"
#include "editor/dialogs/symmetry_dialog.h"
#include "editor/model/sections/symmetry.h"
#include "engine/model/phase_tables.h"
#include "tests/editor/dialogs/dialogs_test_support.h"
#include "tests/functional/process.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;

class Symmetry_Dialog_Test : public Dialog_Test {
protected:
    static bool press(int button) {
        return v::Symmetry_Message(w::PushButton, message(v::Symmetry_Info_Dialog, button));
    }
    // A count or choice typed on a page: the kit reports it on the dialog.
    static void change(int page, int field, int value) {
        w::WDialogSelect(page);
        w::WDialogPutInteger(field, value);
        v::Symmetry_Message(w::FieldChanged, message(v::Symmetry_Info_Dialog, field));
    }
    static void choose_source(int option) {
        w::WDialogSelect(v::Symmetry_Info_Dialog);
        w::WDialogPutOption(v::Sym_Source, option);
        v::Symmetry_Message(w::FieldChanged, message(v::Symmetry_Info_Dialog, v::Sym_Source));
    }
    static std::string cell(int page, int grid, int column, int row) {
        std::string s;
        w::WDialogSelect(page);
        w::WGridGetCellString(grid, column, row, s);
        return s;
    }
    static void put(int page, int grid, int column, int row, const std::string &text) {
        w::WDialogSelect(page);
        w::WGridPutCellString(grid, column, row, text);
    }
    static int rows(int page, int grid) {
        w::WDialogSelect(page);
        return w::WGridInfoRows(grid);
    }
    static int integer(int page, int field) {
        int n = 0;
        w::WDialogSelect(page);
        w::WDialogGetInteger(field, n);
        return n;
    }
};

// "P n m a" from its symbol: the count shows the multiplicity, the grid the four reduced
// operators, and OK stores those.
TEST_F(Symmetry_Dialog_Test, OperatorsGeneratedFromTheSymbol) {
    open_example("pbso4n", "pbso4n");
    t::Phase_Symmetry(1).Nsym = 0;
    v::Open_Symmetry_Dialog(1, 0);
    EXPECT_EQ(title_of(v::Symmetry_Info_Dialog), "Symmetry Information");
    EXPECT_EQ(text_of(v::Symmetry_Info_Dialog, v::Sym_Symbol), "P n m a");
    EXPECT_TRUE(enabled(v::Symmetry_Info_Dialog, v::Sym_Automatic));
    EXPECT_EQ(integer(v::Sym_Operators_Page, v::Sym_Count), 8);
    EXPECT_FALSE(enabled(v::Sym_Operators_Page, v::Sym_Count));
    EXPECT_EQ(rows(v::Sym_Operators_Page, v::Sym_Grid), 2);
    EXPECT_EQ(cell(v::Sym_Operators_Page, v::Sym_Grid, 2, 1), "x,y,z");
    EXPECT_EQ(cell(v::Sym_Operators_Page, v::Sym_Grid, 4, 2), "4");
    int laue = 0;
    w::WDialogGetMenu(v::Sym_Laue, laue);
    EXPECT_EQ(laue, 3);
    EXPECT_FALSE(press(1));
    const auto &s = t::Phase_Symmetry(1);
    EXPECT_EQ(t::Phase_Header(1).Isy, 0);
    EXPECT_EQ(s.Nsym, 4);
    EXPECT_EQ(s.Cen, 2);
    EXPECT_EQ(s.Laue, 3);
    save_and_reopen();
    EXPECT_EQ(t::Phase_Symmetry(1).Spg_Symbol, "P n m a");
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir);
    EXPECT_EQ(r.status, 0) << r.out;
}

// Three operators with one magnetic and one displacement matrix each (|Jbt| 15): nine lines,
// SYMM, MSYM, DSYM per operator, the phases typed written F6.3, the matrices nobody edited
// as the file gives them.
TEST_F(Symmetry_Dialog_Test, ListedOperatorsWithTheirMatrices) {
    open_example("lamno3n", "lamno3n_two_phases");
    v::Open_Symmetry_Dialog(2, 15);
    EXPECT_EQ(integer(v::Sym_Operators_Page, v::Sym_Count), 8);
    EXPECT_FALSE(enabled(v::Symmetry_Info_Dialog, v::Sym_Automatic));
    EXPECT_EQ(cell(v::Sym_Operators_Page, v::Sym_Grid, 5, 1), "-x+1/2,-y,z+1/2");
    EXPECT_EQ(cell(v::Sym_Matrices_Page, v::Sym_Mag_Grid, 2, 2), "u,v,-w");
    EXPECT_EQ(cell(v::Sym_Matrices_Page, v::Sym_Mag_Grid, 3, 2), "   0.000");
    change(v::Sym_Operators_Page, v::Sym_Count, 3);
    EXPECT_EQ(rows(v::Sym_Operators_Page, v::Sym_Grid), 2);
    change(v::Sym_Matrices_Page, v::Sym_Mag_Count, 1);
    change(v::Sym_Matrices_Page, v::Sym_Dep_Count, 1);
    EXPECT_EQ(rows(v::Sym_Matrices_Page, v::Sym_Dep_Grid), 3);
    for (int r = 1; r <= 3; ++r) {
        put(v::Sym_Matrices_Page, v::Sym_Dep_Grid, 2, r, "u,v,w");
        w::WGridPutCellReal(v::Sym_Dep_Grid, 3, r, 0.25f * static_cast<float>(r));
    }
    EXPECT_FALSE(press(1));
    const auto &s = t::Phase_Symmetry(2);
    EXPECT_EQ(s.Nsym, 3);
    EXPECT_EQ(s.MagMat, 1);
    EXPECT_EQ(s.DepMat, 1);
    EXPECT_EQ(s.Symmetry_Lines, (std::vector<std::string>{
                                    "SYMM x,y,z", "MSYM u,v,w, 0.0", "DSYM u,v,w, 0.250",
                                    "SYMM -x+1/2,-y,z+1/2", "MSYM u,v,-w, 0.0", "DSYM u,v,w, 0.500",
                                    "SYMM -x,y+1/2,-z", "MSYM -u,v,-w, 0.0", "DSYM u,v,w, 0.750"}));
}

// Two operators a row: five give three rows, the fifth alone in row 3.
TEST_F(Symmetry_Dialog_Test, FiveOperatorsFillThreeRows) {
    open_example("lamno3n", "lamno3n_two_phases");
    auto &s = t::Phase_Symmetry(2);
    s.Nsym = 5;
    s.Symmetry_Lines.resize(10);
    v::Open_Symmetry_Dialog(2, 1);
    EXPECT_EQ(integer(v::Sym_Operators_Page, v::Sym_Count), 5);
    EXPECT_EQ(rows(v::Sym_Operators_Page, v::Sym_Grid), 3);
    EXPECT_EQ(cell(v::Sym_Operators_Page, v::Sym_Grid, 1, 3), "5");
    EXPECT_EQ(cell(v::Sym_Operators_Page, v::Sym_Grid, 2, 3), "-x,-y,-z");
    EXPECT_EQ(cell(v::Sym_Operators_Page, v::Sym_Grid, 4, 3), "");
    EXPECT_EQ(cell(v::Sym_Operators_Page, v::Sym_Grid, 5, 3), "");
    EXPECT_EQ(rows(v::Sym_Matrices_Page, v::Sym_Mag_Grid), 5);
    EXPECT_FALSE(press(1));
    EXPECT_EQ(s.Symmetry_Lines.size(), 10u);
    EXPECT_EQ(s.Symmetry_Lines[8], "SYMM -x,-y,-z");
    EXPECT_EQ(s.Symmetry_Lines[9], "MSYM u,v,w, 0.0");
}

// The grids hold as many operators as the model: 60 listed operators survive OK.
TEST_F(Symmetry_Dialog_Test, AllOperatorsOfTheModelAreKept) {
    open_example("lamno3n", "lamno3n_two_phases");
    auto &s = t::Phase_Symmetry(2);
    const std::vector<std::string> eight = s.Symmetry_Lines;
    s.Symmetry_Lines.clear();
    for (int copy = 0; copy < 8; ++copy)
        s.Symmetry_Lines.insert(s.Symmetry_Lines.end(), eight.begin(), eight.end());
    s.Symmetry_Lines.resize(120);
    s.Nsym = 60;
    v::Open_Symmetry_Dialog(2, 1);
    EXPECT_EQ(rows(v::Sym_Operators_Page, v::Sym_Grid), 30);
    EXPECT_EQ(rows(v::Sym_Matrices_Page, v::Sym_Mag_Grid), 60);
    EXPECT_FALSE(press(1));
    EXPECT_EQ(s.Nsym, 60);
    ASSERT_EQ(s.Symmetry_Lines.size(), 120u);
    EXPECT_EQ(s.Symmetry_Lines[118], "SYMM x+1/2,-y+1/2,-z+1/2"); // the fourth of the file
    EXPECT_EQ(s.Symmetry_Lines[119], "MSYM -u,v,w, 0.0");
}

// The LaMnO3 magnetic phase opens and saves its operators and magnetic matrices as they were;
// kstr refines the saved file.
TEST_F(Symmetry_Dialog_Test, MagneticPhaseKeptThroughTheDialog) {
    open_example("lamno3n", "lamno3n_two_phases");
    const auto before = t::Phase_Symmetry(2);
    v::Open_Symmetry_Dialog(2, 1);
    EXPECT_FALSE(press(1));
    save_and_reopen();
    const auto &s = t::Phase_Symmetry(2);
    EXPECT_EQ(t::Phase_Header(2).Isy, -1);
    EXPECT_EQ(s.Nsym, 8);
    EXPECT_EQ(s.Symmetry_Lines.size(), 16u);
    EXPECT_EQ(s.Rot_Index, before.Rot_Index);
    ASSERT_EQ(s.Mag_Matrix.size(), before.Mag_Matrix.size());
    for (std::size_t i = 0; i < s.Mag_Matrix.size(); ++i) {
        EXPECT_EQ(s.Mag_Matrix[i][0].index, before.Mag_Matrix[i][0].index) << i;
        EXPECT_FLOAT_EQ(s.Mag_Matrix[i][0].phase, before.Mag_Matrix[i][0].phase) << i;
    }
    const auto r = lkrn_test::run_process(KSTR_PATH, {"lamno3n_two_phases"}, dir);
    EXPECT_EQ(r.status, 0) << r.out;
}

// Time-reversal signs of a magnetic phase built from its symbol, one box per operator and
// one for the inversion.
TEST_F(Symmetry_Dialog_Test, TimeReversalSigns) {
    open_example("pbso4n", "pbso4n");
    auto &s = t::Phase_Symmetry(1);
    s.Mag_Flag = 1;
    s.TR.fill(0);
    s.TR[0] = 1;
    s.TR[1] = -1;
    s.TR[2] = 1;
    s.TR[3] = 1;
    s.TR[4] = -1;
    v::Open_Symmetry_Dialog(1, 10);
    w::WDialogSelect(v::Sym_Operators_Page);
    EXPECT_TRUE(enabled(v::Sym_Operators_Page, v::Sym_Inversion_Tr));
    int on = 0;
    w::WGridGetCellCheckBox(v::Sym_Grid, 6, 1, on);
    EXPECT_EQ(on, 1);
    w::WGridGetCellCheckBox(v::Sym_Grid, 3, 1, on);
    EXPECT_EQ(on, 0);
    w::WDialogGetCheckBox(v::Sym_Inversion_Tr, on);
    EXPECT_EQ(on, 1);
    w::WGridPutCellCheckBox(v::Sym_Grid, 3, 2, 1);
    w::WDialogPutCheckBox(v::Sym_Inversion_Tr, 0);
    EXPECT_FALSE(press(1));
    EXPECT_EQ((std::vector<int>(s.TR.begin(), s.TR.begin() + 5)),
              (std::vector<int>{1, -1, -1, 1, 1}));
}

// Only a profile-matching phase (|Jbt| 2) loses its Irf, and only for a new symbol.
TEST_F(Symmetry_Dialog_Test, NewSymbolOfAProfileMatchingPhase) {
    const struct {
        int jbt;
        const char *symbol;
        int irf;
    } cases[] = {
        {2, "P b n m", 0}, {2, "p n m a", 2}, {-2, "P 21/n 21/m 21/a", 0}, {0, "P b n m", 2}};
    open_example("pbso4n", "pbso4n");
    for (const auto &c : cases) {
        t::Phase_Symmetry(1).Spg_Symbol = "P n m a";
        for (int p = 1; p <= 7; ++p)
            t::Phase_Pattern(1, p).Irf = 2;
        v::Open_Symmetry_Dialog(1, c.jbt);
        w::WDialogPutString(v::Sym_Symbol, c.symbol);
        EXPECT_FALSE(press(1));
        EXPECT_EQ(t::Phase_Pattern(1, 1).Irf, c.irf) << c.symbol;
        EXPECT_EQ(t::Phase_Pattern(1, 7).Irf, c.irf) << c.symbol;
        EXPECT_EQ(t::Phase_Symmetry(1).Spg_Symbol, c.symbol);
    }
}

// A matrix whose phase does not read keeps the dialog open and the model untouched; Cancel
// then leaves everything as it was.
TEST_F(Symmetry_Dialog_Test, UndefinedMatrixStoresNothing) {
    open_example("lamno3n", "lamno3n_two_phases");
    const auto lines = t::Phase_Symmetry(2).Symmetry_Lines;
    v::Open_Symmetry_Dialog(2, 1);
    w::WDialogPutString(v::Sym_Symbol, "P 1");
    change(v::Sym_Operators_Page, v::Sym_Count, 9);
    put(v::Sym_Operators_Page, v::Sym_Grid, 2, 5, "x,y,z");
    put(v::Sym_Matrices_Page, v::Sym_Mag_Grid, 3, 9, "none");
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes(),
              std::vector<std::string>{"Information Message: Symmetry Operators undefined"});
    EXPECT_FALSE(press(2));
    EXPECT_EQ(t::Phase_Symmetry(2).Symmetry_Lines, lines);
    EXPECT_EQ(t::Phase_Symmetry(2).Nsym, 8);
    EXPECT_EQ(t::Phase_Symmetry(2).Spg_Symbol, "P m m m");
}

// Switching to the symbol's operators refills the grid from the new symbol.
TEST_F(Symmetry_Dialog_Test, GeneratedOptionRefillsFromTheSymbol) {
    open_example("lamno3n", "lamno3n_two_phases");
    v::Open_Symmetry_Dialog(2, 1);
    w::WDialogPutString(v::Sym_Symbol, "P 21/c");
    w::WDialogPutOption(v::Sym_Source, 1);
    auto m = message(v::Symmetry_Info_Dialog, v::Sym_Source);
    m.value1 = v::Sym_Symbol;
    v::Symmetry_Message(w::FieldChanged, m);
    EXPECT_TRUE(enabled(v::Symmetry_Info_Dialog, v::Sym_Automatic));
    EXPECT_EQ(integer(v::Sym_Operators_Page, v::Sym_Count), 4);
    EXPECT_EQ(rows(v::Sym_Operators_Page, v::Sym_Grid), 1);
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Phase_Header(2).Isy, 0);
    EXPECT_EQ(t::Phase_Symmetry(2).Nsym, 2);
    EXPECT_EQ(t::Phase_Symmetry(2).Laue, 2);
}

// Basis functions: each representation has a Real and an Imag row per operator, so real
// functions read back from the rows they are shown in. For |Jbt| other than 1 the lines stay.
TEST_F(Symmetry_Dialog_Test, BasisFunctionsReadBackFromTheirRows) {
    open_example("lamno3n", "lamno3n_two_phases");
    v::Symmetry_Entries e;
    e.symbol = "P m m m";
    e.option = 3;
    e.laue = 3;
    e.nsym = 2;
    e.irreps = 1;
    e.n_bas = 2;
    e.kinds = {1, 2};
    e.operators = {"x,y,z", "-x,-y,z"};
    e.basis = {"1 0 0  0 1 0", "", "0 0 1  0 0 0", ""};
    ASSERT_TRUE(v::Store_Symmetry(2, 1, e));
    const std::vector<std::string> lines = {"SYMM x,y,z", "BASR 1 0 0  0 1 0", "SYMM -x,-y,z",
                                            "BASR 0 0 1  0 0 0"};
    auto &s = t::Phase_Symmetry(2);
    EXPECT_EQ(s.Symmetry_Lines, lines);
    EXPECT_EQ(t::Phase_Header(2).Isy, -2);
    EXPECT_EQ(s.MagMat, 1);
    EXPECT_EQ(s.Basis_Indicator[1], 1);
    v::Open_Symmetry_Dialog(2, 1);
    EXPECT_EQ(cell(v::Sym_Irreps_Page, v::Sym_Basis_Grid, 2, 3), "0 0 1  0 0 0");
    EXPECT_EQ(row_label(v::Sym_Irreps_Page, v::Sym_Basis_Grid, 2), "Imag");
    EXPECT_FALSE(press(1));
    EXPECT_EQ(s.Symmetry_Lines, lines);
    EXPECT_EQ(s.N_Bas, 2);
    EXPECT_EQ(s.Basis_Indicator[1], 1);
    // Not a pure magnetic phase: counts stored, lines kept.
    v::Open_Symmetry_Dialog(2, 10);
    change(v::Sym_Operators_Page, v::Sym_Count, 1);
    EXPECT_FALSE(press(1));
    EXPECT_EQ(s.Nsym, 1);
    EXPECT_EQ(s.Symmetry_Lines, lines);
}

// A block of twelve basis functions, as Orbisect writes for a two-dimensional representation
// and kstr reads: the dialog shows all twelve and OK keeps them, through the saved file.
TEST_F(Symmetry_Dialog_Test, TwelveBasisFunctionsAreKept) {
    open_example("lamno3n", "lamno3n_two_phases");
    v::Symmetry_Entries e;
    e.symbol = "P m m m";
    e.option = 3;
    e.laue = 3;
    e.nsym = 1;
    e.irreps = 1;
    e.n_bas = 12;
    e.kinds = {1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 2};
    e.operators = {"x,y,z"};
    std::string functions;
    for (int f = 1; f <= 12; ++f)
        functions += f == 1 ? "1 0 0" : "  0 0 1";
    e.basis = {functions, ""};
    ASSERT_TRUE(v::Store_Symmetry(2, 1, e));
    v::Open_Symmetry_Dialog(2, 1);
    EXPECT_EQ(integer(v::Sym_Irreps_Page, v::Sym_Bas_Count), 12);
    EXPECT_EQ(rows(v::Sym_Irreps_Page, v::Sym_Kind_Grid), 12);
    EXPECT_FALSE(press(1));
    save_and_reopen();
    const auto &s = t::Phase_Symmetry(2);
    EXPECT_EQ(s.N_Bas, 12);
    EXPECT_EQ(s.Basis_Indicator[9], 1);
    EXPECT_EQ(s.Basis_Indicator[10], 0);
    EXPECT_EQ(s.Basis_Indicator[11], 1);
}

// Opened from the Phases dialog's button with the kind shown there.
TEST_F(Symmetry_Dialog_Test, OpensFromThePhasesDialog) {
    open_example("pbso4n", "pbso4n");
    v::Open_Phases_Dialog();
    std::string symbol;
    press_later(v::Symmetry_Info_Dialog, 2,
                [&] { symbol = text_of(v::Symmetry_Info_Dialog, v::Sym_Symbol); });
    EXPECT_TRUE(v::Phases_Message(w::PushButton, message(v::Phases_Info_Dialog, v::Ph_Symmetry)));
    EXPECT_EQ(symbol, "P n m a");
    EXPECT_EQ(w::WInfoDialogSelected(), v::Phases_Info_Dialog);
}

} // namespace
