// The Profile-data dialog on the PbSO4 neutron and LaB6 time-of-flight examples: data file,
// format, job, wavelengths, peak shape and range, stored on OK only and saved.
#include <string>

#include "editor/dialogs/patterns_dialog.h"
#include "editor/dialogs/profile_data_dialog.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_globals.h"
#include "tests/editor/dialogs/dialogs_test_support.h"
#include "tests/functional/process.h"
#include "tests/support/number_table.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;

class Profile_Data_Dialog_Test : public Dialog_Test {
protected:
    static bool press(int button) {
        return v::Profile_Data_Message(w::PushButton,
                                       message(v::Profile_Data_Dialog_Number, button));
    }
    static void changed(int field) {
        v::Profile_Data_Message(w::FieldChanged, message(v::Profile_Data_Dialog_Number, field));
    }
    static int ticked(int page, int radio) {
        int which = 0;
        w::WDialogSelect(page);
        w::WDialogGetRadioButton(radio, which);
        return which;
    }
    static int entry(int page, int combo) {
        int e = 0;
        w::WDialogSelect(page);
        w::WDialogGetMenu(combo, e);
        return e;
    }
};

// PbSO4 neutron data: GSAS format, constant-wavelength neutrons at 1.909 A; an anode puts
// its two lines and the ratio 0.5, and Cancel stores nothing of it.
TEST_F(Profile_Data_Dialog_Test, NeutronPatternAndTheAnodeCombo) {
    open_example("pbso4n", "pbso4n");
    v::Open_Profile_Data_Dialog(1);
    EXPECT_EQ(title_of(v::Profile_Data_Dialog_Number), "Profile Data Information: Pattern 1");
    EXPECT_EQ(text_of(v::Pd_File_Page, v::Pd_File), "PBSO4.CWN");
    EXPECT_EQ(ticked(v::Pd_File_Page, v::Pd_Free_Format), 1147); // Ins 12, GSAS
    EXPECT_EQ(ticked(v::Pd_Job_Page, v::Pd_Xray), v::Pd_Neutron);
    EXPECT_EQ(text_of(v::Pd_Job_Page, v::Pd_Lambda1), " 1.909000");
    EXPECT_EQ(entry(v::Pd_Job_Page, v::Pd_Anode), 1);
    EXPECT_EQ(entry(v::Pd_Shape_Page, v::Pd_Shape), 10); // Npr 7
    EXPECT_EQ(text_of(v::Pd_Shape_Page, v::Pd_Min_Label), "Theta_min:");
    w::WDialogSelect(v::Pd_Job_Page);
    w::WDialogPutOption(v::Pd_Anode, 5);
    changed(v::Pd_Anode);
    EXPECT_EQ(text_of(v::Pd_Job_Page, v::Pd_Lambda1), " 0.709320");
    EXPECT_EQ(text_of(v::Pd_Job_Page, v::Pd_Lambda2), " 0.713600");
    EXPECT_EQ(text_of(v::Pd_Job_Page, v::Pd_Ratio), "  0.5000");
    EXPECT_FALSE(press(2));
    EXPECT_FLOAT_EQ(t::Lambda(1)[0], 1.909f);
    // "User Defined" puts the model's values back.
    v::Open_Profile_Data_Dialog(1);
    w::WDialogSelect(v::Pd_Job_Page);
    w::WDialogPutOption(v::Pd_Anode, 5);
    changed(v::Pd_Anode);
    w::WDialogSelect(v::Pd_Job_Page);
    w::WDialogPutOption(v::Pd_Anode, 1);
    changed(v::Pd_Anode);
    EXPECT_EQ(text_of(v::Pd_Job_Page, v::Pd_Lambda1), " 1.909000");
    w::WDialogSelect(v::Pd_Job_Page);
    w::WDialogPutOption(v::Pd_Anode, 5);
    changed(v::Pd_Anode);
    EXPECT_FALSE(press(1));
    EXPECT_FLOAT_EQ(t::Lambda(1)[0], 0.70932f);
    EXPECT_FLOAT_EQ(t::Lambda(1)[1], 0.7136f);
    EXPECT_FLOAT_EQ(t::Lambda_Weight(1)[1], 0.5f);
}

// Every anode of the combo puts its tube lines, xraylib's within 1e-4 A and with their quotient
// (the doublet's splitting) within 3e-5; the lines chosen are the ones saved.
TEST_F(Profile_Data_Dialog_Test, AnodesPutTheirTubeLines) {
    const auto rows = test_support::read_number_table("scattering_tables/xraylib_anode_lines.txt");
    ASSERT_EQ(rows.size(), 7u);
    open_example("pbso4x", "pbso4x");
    const char *names[] = {"Cr", "Fe", "Cu", "Mo", "Ag", "Co", "Ni"};
    for (int e = 2; e <= 8; ++e) {
        v::Open_Profile_Data_Dialog(1);
        w::WDialogSelect(v::Pd_Job_Page);
        w::WDialogPutOption(v::Pd_Anode, e);
        changed(v::Pd_Anode);
        const double l1 = std::stod(text_of(v::Pd_Job_Page, v::Pd_Lambda1));
        const double l2 = std::stod(text_of(v::Pd_Job_Page, v::Pd_Lambda2));
        const auto &x = rows[static_cast<std::size_t>(e - 2)];
        EXPECT_NEAR(l1, x[2], 1e-4) << names[e - 2];
        EXPECT_NEAR(l2, x[3], 1e-4) << names[e - 2];
        EXPECT_NEAR(l2 / l1, x[3] / x[2], 3e-5) << names[e - 2];
        EXPECT_EQ(text_of(v::Pd_Job_Page, v::Pd_Ratio), "  0.5000");
        EXPECT_FALSE(press(e == 2 ? 1 : 2));
    }
    ASSERT_TRUE(command(v::Cmd_Save));
    EXPECT_NE(read_text(dir / "pbso4x.pcr").find("\n 2.289760 2.293660  0.50000"),
              std::string::npos);
}

// OK with nothing changed stores every page as it was: the saved file is the same; kstr
// refines it. Changes on every page are stored and saved.
TEST_F(Profile_Data_Dialog_Test, OkStoresEveryPage) {
    open_example("pbso4n", "pbso4n");
    ASSERT_TRUE(command(v::Cmd_Save));
    const std::string before = read_text(dir / "pbso4n.pcr");
    v::Open_Profile_Data_Dialog(1);
    EXPECT_FALSE(press(1));
    ASSERT_TRUE(command(v::Cmd_Save));
    EXPECT_EQ(read_text(dir / "pbso4n.pcr"), before);
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir);
    EXPECT_EQ(r.status, 0) << r.out;

    // The model keeps a negative ratio as its magnitude and a flag.
    t::Second_Wavelength_Flag(1) = 1;
    v::Open_Profile_Data_Dialog(1);
    w::WDialogSelect(v::Pd_File_Page);
    w::WDialogPutRadioButton(1152);
    w::WDialogSelect(v::Pd_Job_Page);
    w::WDialogPutRadioButton(v::Pd_Calc_Neutron);
    w::WDialogPutString(v::Pd_Ratio, "0.25");
    w::WDialogSelect(v::Pd_Shape_Page);
    w::WDialogPutOption(v::Pd_Shape, 7);
    w::WDialogPutString(v::Pd_Min, "12.5");
    w::WDialogPutString(v::Pd_Wdt, "15");
    w::WDialogPutString(v::Pd_Psd, "2.5");
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Ins(1), 10);
    EXPECT_EQ(t::Job(1), 3);
    EXPECT_EQ(t::Npr(1), 5);
    save_and_reopen();
    EXPECT_EQ(t::Ins(1), 10);
    EXPECT_EQ(t::Job(1), 3);
    EXPECT_FLOAT_EQ(t::Thmin(1), 12.5f);
    EXPECT_FLOAT_EQ(t::Wdt(1), 15.0f);
    EXPECT_FLOAT_EQ(t::PSD(1), 2.5f);
    // The ratio keeps its sign, shown without it.
    EXPECT_EQ(t::Second_Wavelength_Flag(1), 1);
    EXPECT_FLOAT_EQ(t::Lambda_Weight(1)[1], 0.25f);
    v::Open_Profile_Data_Dialog(1);
    EXPECT_EQ(text_of(v::Pd_Job_Page, v::Pd_Ratio), "  0.2500");
}

// Time of flight: no wavelengths and no incidence angle, TOF labels; 2Theta brings them back
// and OK stores what was typed.
TEST_F(Profile_Data_Dialog_Test, TimeOfFlightPattern) {
    open_example("lab6tof", "lab6tof");
    v::Open_Profile_Data_Dialog(1);
    EXPECT_EQ(ticked(v::Pd_Shape_Page, v::Pd_Two_Theta), v::Pd_Tof);
    for (int f : {v::Pd_Lambda1, v::Pd_Lambda2, v::Pd_Ratio, v::Pd_Anode})
        EXPECT_FALSE(enabled(v::Pd_Job_Page, f)) << f;
    EXPECT_FALSE(enabled(v::Pd_Shape_Page, v::Pd_Psd));
    EXPECT_EQ(text_of(v::Pd_Shape_Page, v::Pd_Min_Label), "TOF_min:");
    EXPECT_EQ(text_of(v::Pd_Shape_Page, v::Pd_Max_Label), "TOF_max:");
    EXPECT_EQ(text_of(v::Pd_Shape_Page, v::Pd_Max), "103815.5156");
    EXPECT_EQ(entry(v::Pd_Shape_Page, v::Pd_Shape), 12); // Npr 9
    w::WDialogSelect(v::Pd_Shape_Page);
    w::WDialogPutRadioButton(v::Pd_Two_Theta);
    changed(v::Pd_Two_Theta);
    EXPECT_TRUE(enabled(v::Pd_Shape_Page, v::Pd_Psd));
    EXPECT_TRUE(enabled(v::Pd_Job_Page, v::Pd_Lambda1));
    EXPECT_EQ(text_of(v::Pd_Shape_Page, v::Pd_Min_Label), "Theta_min:");
    w::WDialogSelect(v::Pd_Job_Page);
    w::WDialogPutString(v::Pd_Lambda1, "1.5");
    w::WDialogPutString(v::Pd_Lambda2, "1.6");
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Uni(1), 0);
    EXPECT_FLOAT_EQ(t::Lambda(1)[0], 1.5f);
    EXPECT_FLOAT_EQ(t::Lambda(1)[1], 1.6f);
}

// The data-file field splits what is typed at the last dot and is saved so.
TEST_F(Profile_Data_Dialog_Test, DataFileNames) {
    open_example("lamno3n", "lamno3n_two_phases");
    g::Run_File_Names[1] = "LaMnO3_50k";
    v::Open_Profile_Data_Dialog(1);
    EXPECT_EQ(text_of(v::Pd_File_Page, v::Pd_File), "LaMnO3_50k.gsas");
    w::WDialogSelect(v::Pd_File_Page);
    w::WDialogPutString(v::Pd_File, "run.xy");
    EXPECT_FALSE(press(1));
    ASSERT_TRUE(command(v::Cmd_Save));
    EXPECT_NE(read_text(dir / "lamno3n_two_phases.pcr").find("\nrun.xy\n"), std::string::npos);
}

// In the single-pattern layout the field shows the code with the first existing of .dat,
// .csv and .xrdml; Browse adds it to a name chosen without a dot.
TEST_F(Profile_Data_Dialog_Test, SinglePatternFileShowsTheCode) {
    open_example("pbso4n", "pbso4n");
    t::Single_Pattern_Layout = true;
    v::Open_Profile_Data_Dialog(1);
    EXPECT_EQ(text_of(v::Pd_File_Page, v::Pd_File), "pbso4n");
    EXPECT_FALSE(press(2));
    write_text(dir / "pbso4n.csv", "");
    write_text(dir / "pbso4n.xrdml", "");
    v::Open_Profile_Data_Dialog(1);
    EXPECT_EQ(text_of(v::Pd_File_Page, v::Pd_File), "pbso4n.csv");
    files.push_back((dir / "other").string());
    EXPECT_TRUE(press(v::Pd_Browse));
    EXPECT_EQ(text_of(v::Pd_File_Page, v::Pd_File), (dir / "other.csv").string());
    const auto open = asked_of(kit::Ask_Kind::Open_File);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].filter, "Name of Profile Data|*.dat;*.csv;*.xrdml|");
    EXPECT_EQ(open[0].title, "Kestrand Input Files");
    EXPECT_FALSE(press(2));
}

TEST_F(Profile_Data_Dialog_Test, OpensFromThePatternsDialog) {
    open_example("pbso4n", "pbso4n");
    v::Open_Patterns_Dialog();
    std::string title;
    press_later(v::Profile_Data_Dialog_Number, 2,
                [&] { title = title_of(v::Profile_Data_Dialog_Number); });
    EXPECT_TRUE(
        v::Patterns_Message(w::PushButton, message(v::Patterns_Info_Dialog, v::Pat_Profile)));
    EXPECT_EQ(title, "Profile Data Information: Pattern 1");
    EXPECT_EQ(w::WInfoDialogSelected(), v::Patterns_Info_Dialog);
}

} // namespace
