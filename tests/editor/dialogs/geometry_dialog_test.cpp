// The Geometry dialog on the PbSO4 neutron and LaB6 time-of-flight examples: geometry,
// resolution function and its file, corrections; a resolution file is read only for a model
// the editor made.
#include "editor/dialogs/geometry_dialog.h"
#include "editor/dialogs/patterns_dialog.h"
#include "editor/shell/shell_state.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_globals.h"
#include "tests/editor/dialogs/dialogs_test_support.h"
#include "tests/functional/process.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;

class Geometry_Dialog_Test : public Dialog_Test {
protected:
    static bool press(int button) {
        return v::Geometry_Message(w::PushButton, message(v::Geometry_Info_Dialog, button));
    }
    static void tick(int radio) {
        w::WDialogSelect(v::Geo_Irf_Page);
        w::WDialogPutRadioButton(radio);
        v::Geometry_Message(w::FieldChanged, message(v::Geometry_Info_Dialog, radio));
    }
    // A resolution file of the editor's keyword form: X-ray, Cu Kalpha1/Kalpha2.
    void write_irf(const std::string &name) {
        write_text(dir / name, "Copper tube\nJOBT XRAY\nWAVE 1.540560 1.544330 0.5\n");
    }
};

// Res 0 keeps the stored file name; a 2Theta pattern offers no time-of-flight function and
// no time-of-flight absorption.
TEST_F(Geometry_Dialog_Test, NoResolutionFunctionKeepsTheName) {
    open_example("pbso4n", "pbso4n");
    g::Irf_File_Name(1) = "kept.irf";
    v::Open_Geometry_Dialog(1);
    EXPECT_EQ(title_of(v::Geometry_Info_Dialog),
              "Pattern Diffraction Geometry Information: Pattern 1");
    int res = 0;
    w::WDialogSelect(v::Geo_Irf_Page);
    w::WDialogGetRadioButton(v::Geo_None, res);
    EXPECT_EQ(res, v::Geo_None);
    for (int f : {v::Geo_Irf_Name, v::Geo_Browse, v::Geo_Tof, v::Geo_Tof_Varnholt})
        EXPECT_FALSE(enabled(v::Geo_Irf_Page, f)) << f;
    EXPECT_FALSE(enabled(v::Geo_Corrections_Page, v::Geo_Absorption));
    EXPECT_FALSE(enabled(v::Geo_Corrections_Page, v::Geo_Rpolarz)); // Ilo 0
    EXPECT_EQ(text_of(v::Geo_Corrections_Page, v::Geo_AsyLim), "  180.00");
    w::WDialogSelect(v::Geo_Corrections_Page);
    w::WDialogPutString(v::Geo_AsyLim, "40");
    w::WDialogPutRadioButton(1188);
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Res(1), 0);
    EXPECT_EQ(g::Irf_File_Name(1), "kept.irf");
    EXPECT_FLOAT_EQ(t::AsyLim(1), 40.0f);
    EXPECT_EQ(t::Nor(1), 2);
    save_and_reopen();
    EXPECT_FLOAT_EQ(t::AsyLim(1), 40.0f);
    EXPECT_EQ(t::Nor(1), 2);
}

// A resolution function without a file name keeps the dialog open and stores nothing; with
// one, a file read from disk gets only the name and Res.
TEST_F(Geometry_Dialog_Test, ResolutionFileOfAFileFromDisk) {
    open_example("pbso4n", "pbso4n");
    write_irf("cu.irf");
    v::Open_Geometry_Dialog(1);
    w::WDialogSelect(v::Geometry_Info_Dialog);
    w::WDialogPutOption(v::Geo_Kind, 4); // Ilo 2, chosen without the combo's report
    tick(v::Geo_Ireso2);
    EXPECT_TRUE(enabled(v::Geo_Irf_Page, v::Geo_Irf_Name));
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message: Filename for IRF is neccessary"});
    EXPECT_EQ(t::Res(1), 0);
    EXPECT_EQ(t::Ilo(1), 0);
    w::WDialogSelect(v::Geo_Irf_Page);
    w::WDialogPutString(v::Geo_Irf_Name, " cu.irf ");
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Res(1), 2);
    EXPECT_EQ(t::Ilo(1), 2);
    EXPECT_EQ(g::Irf_File_Name(1), "cu.irf");
    EXPECT_FLOAT_EQ(t::Lambda(1)[0], 1.909f);
    EXPECT_EQ(t::Job(1), 1);
    save_and_reopen();
    EXPECT_EQ(t::Res(1), 2);
    EXPECT_EQ(g::Irf_File_Name(1), "cu.irf");
}

// For a model the editor made the file is read at once and the instrumental profile of the
// pattern is zeroed for every phase.
TEST_F(Geometry_Dialog_Test, ResolutionFileOfANewModel) {
    open_example("pbso4n", "pbso4n");
    write_irf("cu.irf");
    v::Shell_State.New_File = true;
    const float scale = t::Phase_Param_Table.value(1, 1, 1);
    t::Phase_Param_Table.value(1, 60, 1) = 0.25f;
    t::Phase_Param_Table.value(16, 14, 1) = 0.5f;
    t::Phase_Param_Table.value(1, 38, 1) = 0.75f; // not instrumental
    ASSERT_NE(t::Phase_Param_Table.value(1, 3, 1), 0.0f);
    v::Open_Geometry_Dialog(1);
    tick(v::Geo_Ireso1);
    w::WDialogSelect(v::Geo_Irf_Page);
    w::WDialogPutString(v::Geo_Irf_Name, "cu.irf");
    EXPECT_FALSE(press(1));
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
    EXPECT_EQ(t::Res(1), 1);
    EXPECT_FLOAT_EQ(t::Lambda(1)[0], 1.54056f);
    EXPECT_FLOAT_EQ(t::Lambda(1)[1], 1.54433f);
    EXPECT_EQ(t::Job(1), 0);
    for (int s : {3, 4, 5, 14, 16, 34, 49, 60, 63})
        EXPECT_EQ(t::Phase_Param_Table.value(1, s, 1), 0.0f) << s;
    EXPECT_EQ(t::Phase_Param_Table.value(16, 14, 1), 0.0f);
    EXPECT_FLOAT_EQ(t::Phase_Param_Table.value(1, 1, 1), scale);
    EXPECT_FLOAT_EQ(t::Phase_Param_Table.value(1, 38, 1), 0.75f);
    // A full path is read where it points, from any working folder.
    write_text(dir / "mo.irf", "Molybdenum tube\nJOBT XRAY\nWAVE 0.709300 0.713590 0.5\n");
    v::Open_Geometry_Dialog(1);
    w::WDialogSelect(v::Geo_Irf_Page);
    w::WDialogPutString(v::Geo_Irf_Name, fs::absolute(dir / "mo.irf").string());
    EXPECT_FALSE(press(1));
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
    EXPECT_FLOAT_EQ(t::Lambda(1)[0], 0.7093f);
    EXPECT_FLOAT_EQ(t::Lambda(1)[1], 0.71359f);
    // A file the reader cannot open is reported; the editor goes on.
    v::Open_Geometry_Dialog(1);
    w::WDialogSelect(v::Geo_Irf_Page);
    w::WDialogPutString(v::Geo_Irf_Name, "missing.irf");
    EXPECT_FALSE(press(1));
    EXPECT_EQ(boxes().size(), 1u);
}

// Time of flight: the function offered follows Npr; the absorption combo maps entries 1-4 to
// Iabscor 0-3 and the fifth stores nothing.
TEST_F(Geometry_Dialog_Test, TimeOfFlightFunctionsAndAbsorption) {
    const struct {
        int npr;
        bool tof, varnholt;
    } cases[] = {{9, true, false}, {10, false, true}, {13, true, true}};
    open_example("lab6tof", "lab6tof");
    for (const auto &c : cases) {
        t::Npr(1) = c.npr;
        v::Open_Geometry_Dialog(1);
        EXPECT_EQ(enabled(v::Geo_Irf_Page, v::Geo_Tof), c.tof) << c.npr;
        EXPECT_EQ(enabled(v::Geo_Irf_Page, v::Geo_Tof_Varnholt), c.varnholt) << c.npr;
        EXPECT_FALSE(press(2));
    }
    v::Open_Geometry_Dialog(1);
    EXPECT_FALSE(enabled(v::Geo_Corrections_Page, v::Geo_Sent0));
    EXPECT_TRUE(enabled(v::Geo_Corrections_Page, v::Geo_Absorption));
    w::WDialogSelect(v::Geo_Corrections_Page);
    w::WDialogPutOption(v::Geo_Absorption, 3);
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Iabscor(1), 2);
    v::Open_Geometry_Dialog(1);
    w::WDialogSelect(v::Geo_Corrections_Page);
    w::WDialogPutOption(v::Geo_Absorption, 5);
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Iabscor(1), 2);
    save_and_reopen();
    EXPECT_EQ(t::Iabscor(1), 2);
    const auto r = lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir);
    EXPECT_EQ(r.status, 0) << r.out;
}

// The geometry combo stores Ilo at once and names the polarisation field.
TEST_F(Geometry_Dialog_Test, GeometryChangeIsKeptOnCancel) {
    open_example("pbso4n", "pbso4n");
    v::Open_Geometry_Dialog(1);
    w::WDialogSelect(v::Geometry_Info_Dialog);
    w::WDialogPutOption(v::Geo_Kind, 5);
    v::Geometry_Message(w::FieldChanged, message(v::Geometry_Info_Dialog, v::Geo_Kind));
    EXPECT_EQ(text_of(v::Geo_Corrections_Page, v::Geo_Rpolarz_Label),
              "Polarisation factor (Synchroton):");
    EXPECT_FALSE(press(2));
    EXPECT_EQ(t::Ilo(1), 3);
}

TEST_F(Geometry_Dialog_Test, OpensFromThePatternsDialog) {
    open_example("pbso4n", "pbso4n");
    v::Open_Patterns_Dialog();
    std::string title;
    press_later(v::Geometry_Info_Dialog, 2, [&] { title = title_of(v::Geometry_Info_Dialog); });
    EXPECT_TRUE(
        v::Patterns_Message(w::PushButton, message(v::Patterns_Info_Dialog, v::Pat_Geometry)));
    EXPECT_EQ(title, "Pattern Diffraction Geometry Information: Pattern 1");
    EXPECT_EQ(w::WInfoDialogSelected(), v::Patterns_Info_Dialog);
}

} // namespace
