// The template for simple calculations: a new one-pattern model or an imported one completed
// with the radiation and the resolution file of a pattern to compute.
#include "editor/shell/file_commands.h"
#include "editor/shell/irf_file.h"
#include "editor/shell/simple_template.h"
#include "editor/shell/structure_import.h"
#include "engine/model/phase_tables.h"
#include "tests/editor/shell/vosil_test_support.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;

class Simple_Template_Test : public Vosil_Test {
protected:
    // Hands a button press straight to the dialog's handler. In these tests true means that the
    // dialog stays open, as after a missing file name, and false that it is done.
    bool press(int button) {
        w::Win_Message m;
        m.win = v::Template_Dialog;
        m.value1 = button;
        return v::Template_Message(w::PushButton, m);
    }
    // WDialogPutRadioButton takes no dialog and works on the selected one, so the selection has to
    // come first.
    static void choose(int radio) {
        w::WDialogSelect(v::Template_Dialog);
        w::WDialogPutRadioButton(radio);
    }
};

TEST_F(Simple_Template_Test, DefaultValuesWithoutAnImport) {
    start();
    // The reset keeps a title; a blank one becomes the classical format's.
    t::Title.clear();
    // Queued before the command, so that the answer is waiting when the command opens the dialog.
    press_later(v::Template_Dialog, 1);
    command(v::Cmd_Template);
    EXPECT_EQ(v::Pattern_Count(), 1);
    EXPECT_EQ(v::Phase_Count(), 1);
    EXPECT_EQ(t::Title, "COMM ");
    // No radio button was chosen: this is the job that Tpl_Xray gives in the next test.
    EXPECT_EQ(t::Job(1), 2);
    EXPECT_EQ(t::Ls2(1), 4);
    EXPECT_EQ(t::Prf(1), 3);
    EXPECT_EQ(t::Pcr, 1);
    EXPECT_TRUE(t::Single_Pattern_Layout);
    EXPECT_TRUE(v::Shell_State.New_File);
    EXPECT_EQ(t::Phase_Pattern(1, 1).Contr, 1);
    EXPECT_TRUE(button_enabled(v::Btn_General));
    EXPECT_TRUE(item_enabled(v::Cmd_Save_As));
    EXPECT_EQ(status_part(2), "Profiles:  1");
}

TEST_F(Simple_Template_Test, RadiationSetsTheJob) {
    const struct {
        int radio, job, uni;
    } cases[] = {{v::Tpl_Xray, 2, 0}, {v::Tpl_Neutron, 3, 0}, {v::Tpl_Tof, -3, 1}};
    start();
    for (const auto &c : cases) {
        // Cleared in each round, so the 1 expected for time of flight cannot be left over from
        // before.
        t::Uni(1) = 0;
        v::Open_Template_Dialog(false);
        choose(c.radio);
        EXPECT_FALSE(press(1));
        EXPECT_EQ(t::Job(1), c.job) << c.radio;
        EXPECT_EQ(t::Uni(1), c.uni) << c.radio;
    }
}

TEST_F(Simple_Template_Test, TimeOfFlightResolutionFileCompletesAnImport) {
    start();
    write_text("c.txt", "title Carbon\ncell 5 5 5 90 90 90\nspgr P 1\natom C1 C 0 0 0\n");
    v::Import_Text_File("c.txt");
    // Nonzero marks, since a slot that was 0 all along would prove nothing. The template must
    // clear the first eleven and leave 6 and 50 alone.
    for (int s : {3, 4, 5, 14, 16, 33, 37, 43, 49, 60, 63, 6, 50})
        t::Phase_Param_Table.value(1, s, 1) = 0.5f;
    v::Irf_Values irf;
    irf.Title = "Bank 1";
    irf.Ireso = 5;
    irf.Ticked.D2TOF = true;
    irf.D2tof = {7476.9f, -1.5f};
    // The file comes from the editor's own writer, so the test also ties the Ireso of 5 written
    // there to the one read back into Res.
    write_text("bank1.irf", v::Irf_File_Text(irf));
    v::Open_Template_Dialog(true);
    choose(v::Tpl_Tof);
    choose(v::Tpl_Irf);
    // The blanks before the name must not reach Irf_File_Name, which is checked below.
    w::WDialogPutString(v::Tpl_Irf_Name, "  bank1.irf");
    EXPECT_FALSE(press(1));
    // The streamed boxes()[0] is evaluated only when the check fails, and then there is an entry
    // to show.
    EXPECT_TRUE(boxes().empty()) << boxes()[0];
    EXPECT_EQ(g::Irf_File_Name(1), "bank1.irf");
    EXPECT_EQ(t::Res(1), 5);
    EXPECT_EQ(t::Phase_Pattern(1, 1).Npr, 9);
    EXPECT_EQ(t::Prf(1), 3);
    for (int s : {3, 4, 5, 14, 16, 33, 37, 43, 49, 60, 63})
        EXPECT_EQ(t::Phase_Param_Table.value(1, s, 1), 0.0f) << s;
    // Slots outside the instrumental profile keep their values.
    EXPECT_EQ(t::Phase_Param_Table.value(1, 6, 1), 0.5f);
    EXPECT_EQ(t::Phase_Param_Table.value(1, 50, 1), 0.5f);
    // The import is kept: no new model.
    EXPECT_EQ(t::Title, "COMM Carbon");
    EXPECT_EQ(t::Phase_Header(1).Nat, 1);
}

TEST_F(Simple_Template_Test, FileWithoutIresoGivesResZero) {
    start();
    // A file without the keyword is still accepted: its name is stored and Res is 0.
    // Read_Irf_Ireso gives 0 for a file that does not exist as well, so its result cannot tell the
    // two apart.
    write_text("plain.irf", "no keyword here\n");
    v::Open_Template_Dialog(false);
    choose(v::Tpl_Irf);
    w::WDialogPutString(v::Tpl_Irf_Name, "plain.irf");
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Res(1), 0);
    EXPECT_EQ(t::Prf(1), 3);
    EXPECT_EQ(g::Irf_File_Name(1), "plain.irf");
    EXPECT_EQ(v::Read_Irf_Ireso("missing.irf"), 0);
}

TEST_F(Simple_Template_Test, IrfFileNeedsAName) {
    start();
    v::Open_Template_Dialog(false);
    choose(v::Tpl_Irf);
    // Without a name the press is refused with one message and the dialog stays; button 2 then
    // ends it with the name still blank.
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "Error Message: Instrumental Resolution File is neccesary..."});
    EXPECT_NE(w::detail::dialog_widget(v::Template_Dialog), nullptr);
    EXPECT_FALSE(press(2));
}

TEST_F(Simple_Template_Test, BrowseAddsTheExtensionAndCancelBlanks) {
    start();
    v::Open_Template_Dialog(false);
    // One answer for two Browse presses: the first takes it and gets .irf added, the second finds
    // none left, which counts as a cancel and blanks the name set before.
    files.push_back((dir / "inst").string());
    press(v::Tpl_Browse);
    std::string name;
    w::WDialogSelect(v::Template_Dialog);
    w::WDialogGetString(v::Tpl_Irf_Name, name);
    EXPECT_EQ(name, (dir / "inst.irf").string());
    press(v::Tpl_Browse);
    w::WDialogSelect(v::Template_Dialog);
    w::WDialogGetString(v::Tpl_Irf_Name, name);
    EXPECT_EQ(name, "");
    const auto open = asked_of(kit::Ask_Kind::Open_File);
    // Both presses ask, the cancelled one too; the assert also guards the access to open[0].
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].filter, "Name of Intrumental Resolution File|*.irf|");
    EXPECT_EQ(open[0].title, "IRF Files");
    EXPECT_FALSE(press(2));
}

TEST_F(Simple_Template_Test, ImportModeShowsTheImportedPhase) {
    fs::copy_file(fs::path(lkrn_test_paths::examples_dir()) / "pbso4n/PbSO4-Wyckoff.cif",
                  dir / "PbSO4-Wyckoff.cif");
    start();
    files.push_back((dir / "PbSO4-Wyckoff.cif").string());
    std::string group, label;
    // Start values that fail the checks below if the callback never runs.
    int rows = 0;
    // The pages are read in the callback, while the dialog is still there, and checked once the
    // command has returned. Each page is selected before its fields are read.
    press_later(v::Template_Dialog, 1, [&] {
        w::WDialogSelect(v::Template_Cell_Page);
        w::WDialogGetString(v::Tpl_Group, group);
        w::WDialogSelect(v::Template_Atoms_Page);
        rows = w::WGridInfoRows(v::Tpl_Atom_Grid);
        w::WGridGetCellString(v::Tpl_Atom_Grid, 1, 5, label);
    });
    command(v::Cmd_Cif);
    EXPECT_EQ(group, "P n m a");
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(label, "O3");
    EXPECT_EQ(t::Phase_Header(1).Nat, 5);
    EXPECT_EQ(t::Job(1), 2);
    EXPECT_TRUE(button_enabled(v::Btn_Phases));
}

} // namespace
