// The panel of the 2D-detector mode: instrument list, data directory, reading numors,
// stepping through numors and frames, and the numor search by year and cycle.
#include "tests/plotter/detector/detector_test.h"

#include <QLabel>

#include <fstream>

#include "library/runtime/clock.h"
#include "library/runtime/units.h"
#include "tests/support/test_paths.h"

namespace lkrn_test_support {
namespace {

using Panel_Test = Detector_Test;

// The rows run on one open panel, so each choice has to replace what the row before it left: after
// Q13 the Search button is enabled and the size is 32 by 32, and Q58 must then bring its own 640
// by 256.
TEST_F(Panel_Test, InstrumentEntriesSetNameSizeAndKnowledge) {
    // known goes with the size: a row with nx and ny 0 expects Instr_Known false and a disabled
    // Search button.
    struct Case {
        int entry;
        const char *name;
        int nx, ny;
        bool known;
    };
    // Entries 3 and 4 are one instrument with its old and its new detector.
    // The entries without a fixed geometry first: they enable nothing, nor disable it.
    for (const Case c :
         {Case{1, "", 0, 0, false}, Case{7, "Q47", 0, 0, false}, Case{8, "2DMatrix", 0, 0, false},
          Case{3, "Q2", 32, 32, true}, Case{4, "Q2", 128, 128, true}, Case{5, "Q13", 32, 32, true},
          Case{6, "Q58", 640, 256, true}}) {
        SCOPED_TRACE(c.entry);
        // Emptied by hand, so the size checked below can only come from this row's choice and not
        // from the row before.
        det::Detector_View.Detector_Image = {};
        // An answer no box has used would otherwise be given to a box of a later row.
        answers.clear();
        // SetUp creates a data folder for Q2 alone, so entries 5 and 6 raise the missing-folder
        // box and need an answer, while 3 and 4 find their folder.
        if (c.known && c.entry != 3 && c.entry != 4)
            answer(1); // no data folder for that instrument here
        choose_instrument(c.entry);
        const auto &v = det::Detector_View;
        EXPECT_EQ(v.Instr_Name, c.name);
        EXPECT_EQ(v.Nx_Pixels, c.nx);
        EXPECT_EQ(v.Ny_Pixels, c.ny);
        EXPECT_EQ(v.Instr_Known, c.known);
        // One value per pixel: Q2 gives 32 * 32 = 1024 with its old detector and 128 * 128 = 16384
        // with the new one. Without a geometry the image stays empty.
        EXPECT_EQ(v.Detector_Image.size(), static_cast<std::size_t>(c.nx * c.ny));
        if (!c.known)
            EXPECT_EQ(field_state(det::ID_Search), w::Disabled);
        else
            EXPECT_EQ(field_state(det::ID_Search), w::Enabled);
    }
}

// Entry 5 is Q13, for which SetUp makes no folder. The error ends with the box: the reader's flag
// is down again afterwards, and the directory field stays empty rather than showing a path that
// does not exist.
TEST_F(Panel_Test, MissingInstrumentFolderNamesItInTheBox) {
    answer(1);
    choose_instrument(5);
    ASSERT_FALSE(asked().empty());
    EXPECT_EQ(asked().back().title, "Error Message");
    EXPECT_EQ(asked().back().text, "The INSTRM directory: '" + data_root.string() +
                                       "/data/Q13/' doesn't exist An instrument file should be "
                                       "given!");
    EXPECT_FALSE(raw::ERR_Numor);
    EXPECT_EQ(field_text(det::ID_Data_Dir), "");
}

TEST_F(Panel_Test, DirectoryListingOffersTheFirstHalf) {
    choose_instrument(3);
    // 1000, 1002, 1003 and notes.txt: the numbers 1000 to 1003, read 1000 to entry 2.
    EXPECT_EQ(field_text(det::ID_Data_Dir), (data_root / "data" / "Q2").string() + "/");
    // Initial and final show the whole span of the folder, while the read fields only propose a
    // part of it: half of 4 entries is 2, and the second entry is 1002.
    EXPECT_EQ(field_int(det::ID_Numor_Initial), 1000);
    EXPECT_EQ(field_int(det::ID_Numor_Final), 1003);
    EXPECT_EQ(field_int(det::ID_Read_From), 1000);
    EXPECT_EQ(field_int(det::ID_Read_To), 1002);
    // notes.txt counts as an entry although it has no number. It is kept with numor -1 at the end
    // of the list, index 3, so it does not become the final numor.
    EXPECT_EQ(det::Detector_View.N_Dir_Files, 4);
    EXPECT_EQ(det::Detector_View.Dir_File_Numors[3], -1);
    EXPECT_EQ(field_state(det::ID_Read), w::Enabled);
}

// The shipped example is a data tree of its own: chosen by QVRDATA, its Q2 folder is found
// with no box and its numors read as the panel proposes them.
TEST_F(Panel_Test, ShippedExampleReadsAsItsNoteSays) {
    // The example's files must equal the fixtures byte for byte, because the peak frame and
    // reflection expected below are the ones the fixtures give.
    const fs::path example = fs::path(lkrn_test_paths::examples_dir()) / "detector2d";
    for (const char *n : {"1000", "1002", "1003"})
        EXPECT_EQ(read_file(example / "data" / "Q2" / n), read_file(fixtures() / "data" / n)) << n;
    ::setenv("QVRDATA", example.c_str(), 1);
    // SetUp pointed the reader at the test's own tree, so the changed variable counts only once
    // the default folders are set again.
    raw::Set_Default_Data_Dirs();
    // The number of boxes shown so far. No answer is queued here, and an unchanged count at the
    // end proves that neither the choice nor the two reads raised a box.
    const std::size_t before = asked().size();
    choose_instrument(3);
    EXPECT_EQ(asked().size(), before);
    EXPECT_EQ(field_text(det::ID_Data_Dir), (example / "data" / "Q2").string() + "/");
    push(det::ID_Read);
    const auto &v = det::Detector_View;
    EXPECT_EQ(v.N_Numors, 1); // 1000 to entry 1 of the three listed
    EXPECT_EQ(v.Cur_Numor, 1000);
    EXPECT_EQ(v.Max_Frame, 5);
    EXPECT_EQ(field_text(det::ID_Reflection), " ===> hkl: (   1   0   2)");
    // The wider range includes 1001, which has no file. It is passed over without a box, leaving
    // three numors.
    read_range(1000, 1003);
    EXPECT_EQ(v.N_Numors, 3);
    EXPECT_EQ(asked().size(), before);
}

// Half of one entry would round down to entry 0, which does not exist. The proposal has to stop at
// entry 1, so both ends are 1000.
TEST_F(Panel_Test, SingleEntryFolderOffersItself) {
    const fs::path one = data_root / "data" / "Q13";
    // The folder is filled before the instrument is chosen, since that choice is what lists it.
    fs::create_directories(one);
    fs::copy_file(fixtures() / "data" / "1000", one / "1000");
    choose_instrument(5);
    EXPECT_EQ(field_int(det::ID_Read_From), 1000);
    EXPECT_EQ(field_int(det::ID_Read_To), 1000);
}

TEST_F(Panel_Test, ReadShowsTheFirstNumorAndSkipsMissingOnes) {
    choose_instrument(3);
    read_range(1000, 1003);
    const auto &v = det::Detector_View;
    // The range spans four numbers but 1001 has no file, so three numors are counted.
    EXPECT_EQ(v.N_Numors, 3);
    EXPECT_EQ(v.Cur_Numor, 1000);
    EXPECT_TRUE(v.UB_Ready);
    EXPECT_TRUE(lkrn_plotter::Plot_State.DetectorModeUsed);
    EXPECT_EQ(field_int(det::ID_Numor), 1000);
    // The first listed numor is on show, so there is nothing to step back to.
    EXPECT_EQ(field_state(det::ID_Previous_Numor), w::Disabled);
    EXPECT_EQ(field_state(det::ID_Next_Numor), w::Enabled);
    // The spot: pixel (20, 11) of frame 5.
    EXPECT_EQ(v.Max_Pixel, 10 * 32 + 20);
    // The pixel index checked above counts from 1 along the rows: ten full rows of 32 and then
    // column 20 give 340.
    EXPECT_EQ(v.Max_Frame, 5);
    // A numor opens on the frame that holds its highest pixel, here 5 of 8, and not on frame 1.
    EXPECT_EQ(v.Cur_Frame, 5);
    EXPECT_EQ(field_int(det::ID_N_Frames), 8);
    EXPECT_EQ(field_text(det::ID_Reflection), " ===> hkl: (   1   0   2)");
    // Stepping follows the list of numors read and not the numbers, so the one after 1000 is 1002.
    push(det::ID_Next_Numor);
    EXPECT_EQ(v.Cur_Numor, 1002);
    push(det::ID_Last_Numor);
    EXPECT_EQ(v.Cur_Numor, 1003);
    EXPECT_EQ(field_text(det::ID_Reflection), " ===> hkl: (   2  -2   2)");
    EXPECT_EQ(field_state(det::ID_Next_Numor), w::Disabled);
    push(det::ID_Next_Numor); // at the last listed numor: stays
    EXPECT_EQ(v.Cur_Numor, 1003);
    push(det::ID_Previous_Numor);
    EXPECT_EQ(v.Cur_Numor, 1002);
    push(det::ID_First_Numor);
    EXPECT_EQ(v.Cur_Numor, 1000);
    // The index counts from 1, so the first listed numor has index 1 and not 0.
    EXPECT_EQ(v.Cur_Numor_Index, 1);
}

TEST_F(Panel_Test, EveryNumorButtonEndsOnAListedNumor) {
    choose_instrument(3);
    read_range(1000, 1003);
    // A reference to the live state: the range ends set below are what the buttons see, while the
    // list of numors read stays as it is.
    auto &v = det::Detector_View;
    // A range whose ends have no file: First and Last go to the nearest listed numors.
    v.First_Numor = 999;
    v.Last_Numor = 1005;
    push(det::ID_Last_Numor);
    EXPECT_EQ(v.Cur_Numor, 1003);
    push(det::ID_First_Numor);
    EXPECT_EQ(v.Cur_Numor, 1000);
    // With the range now starting at 999, Previous looks below 1000, finds no numor and raises a
    // box, which needs this answer.
    answer(1);
    push(det::ID_Previous_Numor); // nothing below: the box, then the first listed numor
    EXPECT_EQ(asked().back().text,
              "Searched Numor is not loaded in the list, change the range and re-start reading!");
    EXPECT_EQ(v.Cur_Numor, 1000);
    // Index 0 would lie before the first entry of a list counted from 1, so a failed search must
    // not leave it behind.
    EXPECT_GT(v.Cur_Numor_Index, 0);
}

TEST_F(Panel_Test, ReadAfterReadScansTheFolderAgain) {
    choose_instrument(3);
    read_range(1000, 1002);
    EXPECT_EQ(det::Detector_View.N_Numors, 2);
    // The read uses up the folder listing. Without a new scan the second read would have no names
    // to search and could not find 1003.
    EXPECT_TRUE(det::Detector_View.Dir_File_Names.empty());
    read_range(1000, 1003);
    EXPECT_EQ(det::Detector_View.N_Numors, 3);
}

TEST_F(Panel_Test, RejectedNumorStopsTheReadAndIsNotCounted) {
    // The good numors copied by SetUp have to go first: copy_folder replaces files of the same
    // name but leaves the others, and those could still be read.
    fs::remove_all(data_root / "data" / "Q2");
    copy_folder("rejected", data_root / "data" / "Q2");
    choose_instrument(3);
    answer(1);
    read_range(1000, 1002);
    const auto &v = det::Detector_View;
    EXPECT_EQ(asked().back().title, "Information Message");
    EXPECT_EQ(asked().back().text, "This numor does not correspond with Q2 Format");
    // One numor was accepted before the refused one and stays counted, yet that is not enough to
    // enter the mode: no UB matrix is ready and the plotter is not switched to detector data.
    EXPECT_EQ(v.N_Numors, 1);
    EXPECT_FALSE(v.UB_Ready);
    EXPECT_FALSE(lkrn_plotter::Plot_State.DetectorModeUsed);
    EXPECT_EQ(field_state(det::ID_Next_Numor), w::Disabled);
}

TEST_F(Panel_Test, PowderInstrumentGetsTheReadersMessage) {
    // Entry 2 reads from the folder R92. With numor files there the choice passes, and the message
    // can only come from reading the numor.
    copy_folder("data", data_root / "data" / "R92");
    choose_instrument(2);
    answer(1);
    read_range(1000, 1000);
    EXPECT_EQ(asked().back().text, "Not Implemented for the SXTAL Instrument name: R92");
    // The numor went to the powder list, which is separate from the single-crystal count, so that
    // count stays 0.
    EXPECT_EQ(det::Detector_View.Powder_Numor_List.size(), 1u);
    EXPECT_EQ(det::Detector_View.N_Numors, 0);
}

// A one-frame numor has no step along omega: no grid, and the panel stays on the detector.
TEST_F(Panel_Test, OneFrameNumorKeepsTheDetectorView) {
    // Added before the instrument is chosen so that the listing includes it. The range then holds
    // 1000, 1002, 1003 and 1004, four numors.
    fs::copy_file(fixtures() / "single" / "1004", data_root / "data" / "Q2" / "1004");
    choose_instrument(3);
    read_range(1000, 1004);
    auto &v = det::Detector_View;
    ASSERT_EQ(v.N_Numors, 4);
    // Putting the option only sets the menu. The panel acts on the message sent after it, as when
    // a user picks the entry.
    auto view = [](int entry) {
        w::WDialogSelect(det::Panel_Dialog);
        w::WDialogPutOption(det::ID_View_List, entry);
        changed(det::ID_View_List);
    };
    // A grid of numor 1000 first, then back to the detector and on to the one-frame numor.
    view(2);
    ASSERT_TRUE(v.Recip_View);
    // Needs a real grid, since the comparison at the end would prove little with an empty one.
    ASSERT_GT(v.NL, 1);
    view(1);
    push(det::ID_Last_Numor);
    ASSERT_EQ(v.Cur_Numor, 1004);
    ASSERT_EQ(v.N_Frames, 1);
    // Copies, because v refers to the live state and the canvas may be redrawn. They hold what the
    // refused switch must leave alone.
    const std::vector<float> grid = v.Recip_Grid;
    const QImage before = w::detail::pane(v.Draw_Pane)->canvas().copy();
    view(2);
    EXPECT_FALSE(v.Recip_View);
    // The refusal comes back to the state before it: still one frame, frame 1 on show, the menu on
    // entry 1 and the numor buttons usable.
    EXPECT_EQ(v.N_Frames, 1);
    EXPECT_EQ(v.Cur_Frame, 1);
    EXPECT_EQ(field_int(det::ID_N_Frames), 1);
    int entry = 0;
    w::WDialogGetMenu(det::ID_View_List, entry);
    EXPECT_EQ(entry, 1);
    EXPECT_EQ(field_state(det::ID_First_Numor), w::Enabled);
    EXPECT_EQ(field_state(det::ID_Accept_View), w::Disabled);
    EXPECT_EQ(v.Recip_Grid, grid);
    EXPECT_TRUE(w::detail::pane(v.Draw_Pane)->canvas() == before);
}

TEST_F(Panel_Test, EmptyRangeAndNoDetectorSize) {
    choose_instrument(3);
    answer(1);
    // The range runs backwards, so it holds no numor even though both ends have files.
    read_range(1002, 1000);
    EXPECT_EQ(asked().back().text, "No Numors for allocating are present!!!");
    // Choosing Q2 has set a pixel count, so it is zeroed by hand. The read has to stop before it
    // fills the numor list, which is still empty at the end.
    det::Detector_View.Pixels_Per_Frame = 0;
    answer(1);
    read_range(1000, 1000);
    EXPECT_EQ(asked().back().text, "Pixels by Frame is zero!!!");
    EXPECT_TRUE(det::Detector_View.Numor_List.empty());
}

TEST_F(Panel_Test, FrameButtonsStayInsideTheNumor) {
    choose_instrument(3);
    read_range(1000, 1000);
    auto &v = det::Detector_View;
    // The frame moves between 1 and 8: Previous on frame 1 and Next on frame 8 leave it where it
    // is, without wrapping round.
    push(det::ID_First_Frame);
    EXPECT_EQ(v.Cur_Frame, 1);
    push(det::ID_Previous_Frame);
    EXPECT_EQ(v.Cur_Frame, 1);
    EXPECT_EQ(field_state(det::ID_Previous_Frame), w::Disabled);
    push(det::ID_Last_Frame);
    push(det::ID_Next_Frame);
    EXPECT_EQ(v.Cur_Frame, 8);
    EXPECT_EQ(field_int(det::ID_Frame), 8);
    // Back from frame 8 to the frame of the highest pixel, the one the numor opened on.
    push(det::ID_Highest);
    EXPECT_EQ(v.Cur_Frame, 5);
    // An omega scan shows the frame's own omega in third place.
    EXPECT_EQ(field_text(det::ID_Angles), "      0.0000      0.0000     15.4000     30.0000");
    // The button is a toggle. The first push folds the 8 frames into a single one, so there is no
    // next frame; the second brings all 8 back.
    push(det::ID_Projection);
    EXPECT_EQ(v.N_Frames, 1);
    EXPECT_EQ(field_state(det::ID_Next_Frame), w::Disabled);
    push(det::ID_Projection);
    EXPECT_EQ(v.N_Frames, 8);
}

TEST_F(Panel_Test, PanelStartsOnNoCycleAndTheLView) {
    int cycle = 0, view = 0;
    w::WDialogSelect(det::Panel_Dialog);
    w::WDialogGetMenu(det::ID_Cycle, cycle);
    // The radio group is asked through ID_H_View, and the value is the identifier of the button
    // that is set, not its position in the group.
    w::WDialogGetRadioButton(det::ID_H_View, view);
    EXPECT_EQ(cycle, 8); // "---"
    EXPECT_EQ(view, det::ID_L_View);
}

TEST_F(Panel_Test, YearAndCycleChoices) {
    // A fixed last year keeps the menu entries the same whatever the date on which the test runs.
    det::Build_Year_List(2026);
    auto &v = det::Detector_View;
    w::WDialogSelect(det::Panel_Dialog);
    w::WDialogPutMenu(det::ID_Year, std::span(v.Year_List.data(), v.Year_List.size()), v.N_Years,
                      1);
    // Search is enabled only for a known instrument, so one is chosen before any row searches.
    choose_instrument(3);
    const std::string message =
        "Please, Select a Year and the Reactor cycle on the respective list!!";
    struct Case {
        int year_entry, cycle_entry;
        bool refused;
    };
    // 1998 without a cycle, and 2000 (read as 0) with one, are refused.
    for (const Case c : {Case{1, 8, false}, Case{1998 - 1973 + 2, 8, true},
                         Case{2000 - 1973 + 2, 3, true}, Case{1, 2, true}}) {
        SCOPED_TRACE(c.year_entry);
        w::WDialogSelect(det::Panel_Dialog);
        w::WDialogPutInteger(det::ID_Search_Numor, 4242);
        w::WDialogPutOption(det::ID_Year, c.year_entry);
        w::WDialogPutOption(det::ID_Cycle, c.cycle_entry);
        // Each row ends in a box, either the refusal or the failed search, so each needs one
        // answer.
        answer(1);
        push(det::ID_Search);
        ASSERT_FALSE(asked().empty());
        if (c.refused) {
            EXPECT_EQ(asked().back().text, message);
        } else {
            // Searched without year and cycle: numor 4242 has no file anywhere.
            EXPECT_EQ(asked().back().text, "Given Numor not found! Please check it!");
            // A failed search also resets the number typed in: 4242 becomes 1.
            EXPECT_EQ(field_int(det::ID_Search_Numor), 1);
        }
    }
}

TEST_F(Panel_Test, FoundNumorBecomesTheReadRange) {
    // The data tree's own place of numor 1003 of Q2, without year and cycle.
    const fs::path tree = data_root / "data" / "q2" / "q2_0";
    // Here the folders are in lower case and the file name is filled with zeros to six digits, so
    // 1003 is stored as 001003.
    fs::create_directories(tree);
    fs::copy_file(fixtures() / "data" / "1003", tree / "001003");
    choose_instrument(3);
    w::WDialogSelect(det::Panel_Dialog);
    w::WDialogPutInteger(det::ID_Search_Numor, 1003);
    w::WDialogPutOption(det::ID_Year, 1);
    w::WDialogPutOption(det::ID_Cycle, 8);
    // The numor is searched in the tree and not only in the folder listed for Q2. The hit replaces
    // the data directory as well as both ends of the range, so a read would take just that file.
    push(det::ID_Search);
    EXPECT_EQ(field_int(det::ID_Read_From), 1003);
    EXPECT_EQ(field_int(det::ID_Read_To), 1003);
    EXPECT_EQ(field_text(det::ID_Data_Dir), tree.string() + "/");
}

TEST_F(Panel_Test, YearListKeepsTheLatestYears) {
    auto &v = det::Detector_View;
    // Before 1973 there is no year to offer, and only the entry for no year is left.
    det::Build_Year_List(1972);
    EXPECT_EQ(v.N_Years, 1);
    EXPECT_EQ(v.Year_List[0], "----");
    det::Build_Year_List(2026);
    EXPECT_EQ(v.N_Years, 2026 - 1973 + 2);
    EXPECT_EQ(v.Year_List[1], "1973");
    // 2090 would need 2090 - 1973 + 2 = 119 entries, but the list holds 100. The entry for no year
    // stays and the other 99 go to the latest years, 1992 to 2090.
    det::Build_Year_List(2090);
    EXPECT_EQ(v.N_Years, 100);
    EXPECT_EQ(v.Year_List[1], "1992");
    EXPECT_EQ(v.Year_List[99], "2090");
}

TEST_F(Panel_Test, DataDirectoryButtonScansTheChosenFolder) {
    choose_instrument(3);
    const fs::path other = home / "other";
    fs::create_directories(other);
    fs::copy_file(fixtures() / "data" / "1003", other / "1003");
    // The answer stands for the folder picked in the dialog. It has no slash at its end; the panel
    // adds one.
    lkrn_gui_kit::Kit_Answer a;
    a.path = other.string();
    answers.push_back(a);
    push(det::ID_Data_Dir_Button);
    EXPECT_EQ(asked().back().title, "Select Data Directory");
    EXPECT_EQ(field_text(det::ID_Data_Dir), other.string() + "/");
    // The range proposed for Q2, 1000 to 1002, gives way to the only numor of the new folder.
    EXPECT_EQ(field_int(det::ID_Read_From), 1003);
    EXPECT_EQ(field_int(det::ID_Read_To), 1003);
}

} // namespace
} // namespace lkrn_test_support

namespace lkrn_test_support {
namespace {

TEST_F(Panel_Test, InstrumentFileGivesNameAndSize) {
    // An instrument file as the reader writes one (the built-in four-circle instrument).
    raw::Set_Default_Instrm();
    const fs::path file = home / "d19.geo";
    const int u = lkrn_runtime::free_unit();
    ASSERT_EQ(lkrn_runtime::open_unit(u, file.string()), 0);
    raw::Write_Current_Instrm(u, true);
    // Closed before the panel opens the same file, so that all its lines are written.
    lkrn_runtime::close_unit(u);
    // Kept for the comparison, then the current instrument is emptied: name and counts can only
    // come back by way of the file.
    const raw::Diffractometer_Type written = raw::Current_Instrm;
    raw::Current_Instrm = {};
    w::WDialogSelect(det::Panel_Dialog);
    // The file button works only while this box is ticked, so the tick comes before the push.
    w::WDialogPutCheckBox(det::ID_Load_Settings, 1);
    changed(det::ID_Load_Settings);
    EXPECT_TRUE(det::Detector_View.Load_Instr_Settings);
    EXPECT_EQ(field_state(det::ID_Instrument_File_Button), w::Enabled);
    lkrn_gui_kit::Kit_Answer a;
    a.path = file.string();
    answers.push_back(a);
    push(det::ID_Instrument_File_Button);
    EXPECT_EQ(asked().back().title, "Open instrument file");
    EXPECT_EQ(asked().back().filter, "all files|*.*|");
    EXPECT_EQ(field_text(det::ID_Instrument_File), file.string());
    // The Laue entry has no geometry of its own: the file's counts and name are taken.
    answer(1); // no data folder for that name here
    choose_instrument(7);
    const auto &v = det::Detector_View;
    EXPECT_TRUE(v.Instr_Known);
    // The panel keeps at most 12 characters of the instrument's name, so a longer one is compared
    // cut to that length.
    EXPECT_EQ(v.Instr_Name, written.name.substr(0, 12));
    EXPECT_EQ(v.Nx_Pixels, written.horiz_pxel);
    EXPECT_EQ(v.Ny_Pixels, written.vert_pxel);
    // An unreadable file: the reader's message, its error cleared, the field kept.
    a.path = (home / "missing.geo").string();
    // Two answers in the order they are used: the path for the file dialog, then the button for
    // the error box.
    answers.push_back(a);
    answer(1);
    push(det::ID_Instrument_File_Button);
    EXPECT_EQ(asked().back().title, "Error Message");
    EXPECT_FALSE(raw::ERR_Numor);
    EXPECT_EQ(field_text(det::ID_Instrument_File), file.string());
    // A detector of more pixels than the memory holds (a damaged DIM_XY line) is refused by the
    // reader before its efficiencies are sized, and the counts taken before stay.
    const fs::path huge = home / "huge.geo";
    // The unnamed stream is closed at the end of this statement, so the line is on disk before the
    // reader opens it. The product of the two large counts is 4 * 10^18, far beyond a 32-bit
    // integer.
    std::ofstream(huge) << "DIM_XY 64 64 2000000000 2000000000\n";
    a.path = huge.string();
    answers.push_back(a);
    answer(1);
    push(det::ID_Instrument_File_Button);
    EXPECT_EQ(asked().back().title, "Error Message");
    EXPECT_EQ(asked().back().text,
              "Error in file: " + huge.string() + ", reading the dimensions of the detector");
    EXPECT_FALSE(raw::ERR_Numor);
    EXPECT_EQ(field_text(det::ID_Instrument_File), file.string());
    EXPECT_EQ(v.Nx_Pixels, written.horiz_pxel);
}

// Docked into its pane, the panel draws each field's caption beside the field or above it.
TEST_F(Panel_Test, DockedPanelShowsTheCaptions) {
    // The widget tree is inspected directly, since a caption is a label of its own and not part of
    // a field's contents.
    QWidget *panel = w::detail::dialog_widget(det::Panel_Dialog);
    ASSERT_NE(panel, nullptr);
    auto labels = panel->findChildren<QLabel *>();
    struct Case {
        int field;
        const char *caption;
    };
    // ID_Read_From appears twice because it has both a heading and its own caption, and each has
    // to be placed properly.
    for (const Case c :
         {Case{det::ID_Instrument, "Instrument Selection"}, Case{det::ID_Search_Numor, "Numor:"},
          Case{det::ID_Year, "Year:"}, Case{det::ID_Cycle, "Cycle:"},
          Case{det::ID_Data_Dir, "Data Directory"}, Case{det::ID_Numor_Initial, "Numor initial:"},
          Case{det::ID_Numor_Final, "Numor final:"}, Case{det::ID_Read_From, "Numor Information"},
          Case{det::ID_Read_From, "Read Numors from:"}, Case{det::ID_Read_To, "to:"},
          Case{det::ID_Numor, "Display Numor"}, Case{det::ID_Frame, "Display Frames"},
          Case{det::ID_Header, "Header:"}, Case{det::ID_Title, "Title:"},
          Case{det::ID_Reflection, "Reflection:"}, Case{det::ID_Angles, "Angles:"},
          Case{det::ID_N_Frames, "N. Frames:"}, Case{det::ID_Scan_Type, "Scan Type:"},
          Case{det::ID_Wavelength, "Wavelength:"}}) {
        SCOPED_TRACE(c.caption);
        QWidget *field = w::detail::field_widget(det::Panel_Dialog, c.field);
        ASSERT_NE(field, nullptr);
        // Qt calls a widget visible only if its parents are shown too, so this also requires the
        // docked panel to be open.
        ASSERT_TRUE(field->isVisible());
        QLabel *label = nullptr;
        for (QLabel *l : labels)
            if (l->text() == QString::fromUtf8(c.caption))
                label = l;
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible());
        EXPECT_GT(label->width(), 0);
        // Label and field may sit in different parent widgets. Both are converted to panel
        // coordinates, as their own positions could not be compared.
        const QRect lr(label->mapTo(panel, QPoint(0, 0)), label->size());
        const QRect fr(field->mapTo(panel, QPoint(0, 0)), field->size());
        // Beside means wholly to the left with some shared height. QRect::right() is the last
        // column inside, so a label at x 10 and 40 wide ends at 49, and a field at 50 passes.
        const bool beside =
            lr.right() < fr.left() && lr.bottom() >= fr.top() && lr.top() <= fr.bottom();
        EXPECT_TRUE(beside || lr.bottom() < fr.top())
            << lr.x() << "," << lr.y() << " vs " << fr.x() << "," << fr.y();
        // A caption is text, never an edit field's contents.
        EXPECT_EQ(field_text(c.field).find(c.caption), std::string::npos);
    }
}

} // namespace
} // namespace lkrn_test_support
