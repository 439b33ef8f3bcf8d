// curvista.set saved and read back into a fresh store, the backup, the No answer, and the
// layout of a file written from the defaults against a committed copy.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/core/folders.h"
#include "plotter-older/result-files/settings_file.h"
#include "tests/plotter-older/result-files/curvista_folder_test.h"

namespace {

namespace cp = curvista_params;
namespace cvs = curvista_settings;
namespace fs = std::filesystem;

// The file is opened in binary so the comparisons see the bytes exactly as they were written, with
// no newline translation. A file that cannot be opened gives an empty string and not a failure, so
// whether a file exists has to be checked separately.
std::string file_text(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The settings are namespace variables that outlive a test, so the fixture puts them back to a
// known state before each test instead of relying on the order in which the tests run.
class Settings_Writer : public lkrn_test_support::Curvista_Folder_Test {
protected:
    // The base set-up comes first and the plain assignments come before fresh_store(), because the
    // read at the end of fresh_store() must find these start values already in place.
    void SetUp() override {
        Curvista_Folder_Test::SetUp();
        // What the reader leaves as the program started it, and a missing file keeps.
        cp::peak_search_write_2t = false;
        cp::max_write_filenames = 15;
        cp::write_y_negative_graduations = cp::write_prf_filename = false;
        // EverySavedValueReadsBack leaves both of these true. Without the reset they could carry
        // over into the layout test and change the file it compares.
        cp::exclude_cell_from_title = cp::colored_tics = false;
        cp::excluded_region_colour = 0;
        cp::nb_user_files = 0;
        fresh_store();
    }
    // Builds the store in the order a start needs: old arrays released, folder named, dimensions
    // read, arrays allocated, defaults filled in, then the settings file read over them. A test
    // calls it again after changing curvista.set, which is why it begins by releasing what the
    // previous call allocated.
    void fresh_store() {
        cp::deallocate_arrays();
        name_the_folder();
        curvista_folders::get_dimensions_arrays();
        cp::allocate_arrays();
        // The defaults must go in before the read. In the other order they would overwrite the
        // values just taken from the file.
        curvista_defaults::init_param();
        cvs::read_curvista_set();
        curvista_defaults::definition_couleurs();
    }
};

TEST_F(Settings_Writer, EverySavedValueReadsBack) {
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // closed before fresh_store() reads it. This short file is also the old content that the
    // backup must hold later.
    std::ofstream(root / "curvista.set") << "[OPTIONS]\nwrite_log_file = N\n";
    fresh_store();
    // Every value the reader takes, away from its default.
    cp::Max_Patterns = 7;
    cp::Max_Points = 1234;
    cp::Max_Refl = 321;
    // The arrays are allocated again after the three limits change, so that the entries written
    // below, up to pattern 7, go into a store of the new size.
    cp::deallocate_arrays();
    cp::allocate_arrays();
    cp::main_window_x = 0.05f;
    cp::main_window_y = 0.15f;
    cp::main_window_width = 0.6f;
    cp::main_window_height = 0.55f;
    cp::write_log = cp::help_files = cp::sigma_arrays = cp::skip_exit_message = true;
    cp::pcr_history = cp::locked_cursor = cp::follow_tks_folder = true;
    cp::peak_search_write_2t = cp::peak_search_write_d = cp::data_cps = true;
    cp::copy_new_to_pcr_box = false;
    cp::max_write_filenames = 9;
    cp::y_scale_linear = false;
    cp::set_y_scale_log = true;
    cp::command_file_extension = ".cfl";
    cp::screen_width = 1920;
    cp::screen_height = 1080;
    cp::x_shift_value = 1.5f;
    cp::y_shift_value = -2.25f;
    cp::x_offset_value = 3.0f;
    cp::y_offset_value = 4.0f;
    cp::tics_shift = 12.5f;
    cp::tics_interval = 2.0f;
    cp::prf_diff_shift = 0.3f;
    cp::peak_threshold = 0.04f;
    cp::shoulder_threshold = 3.5f;
    cp::background_threshold = 0.08f;
    // The number is part of both strings, so an entry that is shifted or swapped shows up: entry 3
    // holds "*.F3" and "format 3".
    for (int n = 1; n <= 16; ++n)
        cp::curvista_data_file(n) = {"*.F" + std::to_string(n), "format " + std::to_string(n)};
    cp::default_pattern_format = 12;
    cp::default_raw_format = 57;
    cp::default_profile_format = 104;
    cp::cmdline_format_dat = 3;
    cp::cmdline_format_uxd = 52;
    cp::cmdline_format_prf = 103;
    // A negative value, so the sign has to survive the trip through the text file as well.
    cp::cmdline_sc_prf_value = -3;
    cp::cmdline_mic_value = 2;
    cp::resolution_u = 0.01f;
    cp::resolution_v = -0.02f;
    cp::resolution_w = 0.03f;
    cp::resolution_x = 0.04f;
    cp::resolution_y = 0.05f;
    cp::resolution_z = 0.06f;
    cp::wave[0] = 0.70926f;
    cp::wave[1] = 0.71354f;
    cp::wave[2] = 0.52f;
    cp::wave[3] = 0.1f;
    // The path saved on the next line belongs to a file that really exists in the test folder, and
    // the stream is closed again at the end of this statement.
    std::ofstream(root / "my.irf") << "!\n";
    cp::irf_file_name = (root / "my.irf").string();
    cp::irf_kind = 4;
    cp::create_ipc_file = true;
    cp::NPAT = 7;
    // The features vary with n so that neighbouring patterns differ. Pattern 5, for example, gets
    // 5007, 5, 2.5, 1 and 3, while pattern 4 has 0 as its fourth value, which covers the zero
    // case.
    for (int n = 1; n <= 7; ++n)
        cp::pattern(n) = {n * 1000 + 7, n % 9, 0.5f * static_cast<float>(n), n % 4, 1 + n % 3};
    // The three lists have different lengths (7, 4 and 5) and different multipliers, so a line
    // read into the wrong list cannot match: entry 2 is 2007 in pattern, 198 here and 154 in
    // ZLT_pattern.
    for (int n = 1; n <= 4; ++n)
        cp::PRF_pattern(n) = {n * 99, n, 1.5f, 1, 2};
    for (int n = 1; n <= 5; ++n)
        cp::ZLT_pattern(n) = {n * 77, n + 1, 2.5f, 0, 3};
    cp::write_y_negative_graduations = false;
    cp::write_prf_filename = false;
    cp::exclude_cell_from_title = cp::colored_tics = true;
    cp::plot_3d_color = 0x123456;
    cp::plot_3d_style = 2;
    cp::plot_3d_marker = 3;
    cp::plot_3d_size = 1.5f;
    cp::plot_3d_pen_width = 4;
    cp::lines_3d_step = 5;
    // The five colours from here to excluded_region_colour use the bytes 01 to 0F once each.
    // Swapped channels within a colour, or two colours exchanged, therefore give a different
    // number.
    cp::background_colour = 0x010203;
    cp::intro_text_colour = 0x040506;
    cp::plot_background_colour = 0x070809;
    cp::plot_frame_colour = 0x0A0B0C;
    cp::excluded_region_colour = 0x0D0E0F;
    cp::frame_width_setting = 0.6f;
    // The same pointer table serves the assignment here and the check after the read. It points at
    // the settings variables themselves, so releasing and allocating the arrays in between does
    // not affect it.
    int *nine[9] = {
        &cp::frame_line_thickness,   &cp::major_x_tics_thickness, &cp::major_y_tics_thickness,
        &cp::minor_x_tics_thickness, &cp::minor_y_tics_thickness, &cp::major_x_tics_length,
        &cp::major_y_tics_length,    &cp::minor_x_tics_length,    &cp::minor_y_tics_length};
    for (int k = 0; k < 9; ++k)
        *nine[k] = k;
    // The automatic graduations are switched off together with setting explicit counts, and the
    // checks below expect both the flags and the counts 6 and 8 to return.
    cp::x_grad_auto = cp::y_grad_auto = false;
    cp::nb_x_grad = 6;
    cp::nb_y_grad = 8;
    cp::grid_x = cp::grid_y = true;
    cp::title_colour = 11;
    cp::x_legend_color = 12;
    cp::y_legend_color = 13;
    cp::x_graduations_color = 14;
    cp::y_graduations_color = 15;
    cp::indices_color = 16;
    curvista_seam::Font_Description serif{"DejaVu Serif", 18, true, true, false, true, 0};
    cp::title_font = curvista_seam::create_font(serif);
    // One description is reused with just the size changed, so the two fonts differ by 18 against
    // 9 points. That is enough to notice if one font comes back in place of the other.
    serif.points = 9;
    cp::font_dialog_box = curvista_seam::create_font(serif);
    // These local arrays stay as the reference for the comparison after the read. std::equal tests
    // for exact equality, so the written text must carry enough digits to give back the same
    // float.
    const float xl[3] = {0.55f, 0.93f, 0.0f}, yl[3] = {0.05f, 0.45f, 80.0f},
                tl[3] = {0.3f, 0.04f, 10.0f}, fl[3] = {0.65f, 0.2f, 5.0f};
    std::copy(xl, xl + 3, cp::x_legend_position);
    std::copy(yl, yl + 3, cp::y_legend_position);
    std::copy(tl, tl + 3, cp::main_legend_position);
    std::copy(fl, fl + 3, cp::file_names_position);
    cp::kestrand_program = "/opt/ks/wkstr";
    cp::version(cp::kestrand_entry) = "Windows version";
    cp::editor_program = "gedit";
    cp::trinac_program = "/opt/trinac";
    cp::supercell_program = "/opt/sc";
    cp::treor_program = "/opt/treor";
    cp::ito_program = "/opt/ito";
    cp::nb_user_programs = 2;
    cp::user_progr_name(1) = "Viewer";
    cp::user_progr(1) = "/bin/view";
    cp::user_progr_help(1) = "image viewer";
    cp::user_progr_link(1) = 1;
    cp::user_progr_name(2) = "Refine2";
    cp::user_progr(2) = "/bin/refine2";
    // The help text of program 2 names Kestrand, and the check on kestrand_progr(2) after the read
    // depends on this entry.
    cp::user_progr_help(2) = "Kestrand build";
    cp::browser_program = "/usr/bin/Firefox";
    cp::pdf_reader = "evince";
    cp::cif_viewer = "jmol";
    cvs::terminal_program = "xterm -e";
    // The quotes belong to the value: the path contains a blank, and the string must come back
    // with its quotes in place.
    cvs::calculator_program = "'/opt/a calc'";
    cp::nb_web_sites = 2;
    cp::web_site_name(1) = "Home";
    cp::web_site_address(1) = "https://example.org";
    cp::web_site_comment(1) = "home page";
    cp::web_site_name(2) = "Docs";
    cp::web_site_address(2) = "https://example.org/doc";
    cp::web_site_comment(2) = "manual";
    cp::plot_prf_after_run = false;
    cp::edit_new_after_run = true;
    cp::draw_kst_after_run = true;
    // The count is larger than the two entries named below, and it is checked on its own as 4
    // after the read.
    cp::nb_user_files = 4;
    cp::user_file_extension(1) = ".pcr";
    cp::user_file_name(1) = "control";
    cp::user_file_extension(2) = ".ini";
    cp::user_file_name(2) = "settings";

    // The old file goes to the .bak; No writes nothing.
    const std::string before = file_text(root / "curvista.set");
    // Just one answer is queued. The first save uses it up, and the second save relies on what the
    // stub answers when its queue is empty, which has to let the save go ahead.
    stub.box_answers = {curvista_seam::IDNO};
    cvs::save_curvista_setup();
    EXPECT_EQ(file_text(root / "curvista.set"), before);
    EXPECT_FALSE(fs::exists(root / "curvista.bak"));
    // Drops the question shown by the refused save, so the count of two below covers the second
    // save alone: its question and its confirmation.
    stub.boxes.clear();
    cvs::save_curvista_setup();
    EXPECT_EQ(file_text(root / "curvista.bak"), before);
    // An ASSERT, because the lines below index both boxes and would read past the end if one were
    // absent.
    ASSERT_EQ(stub.boxes.size(), 2u);
    EXPECT_EQ(stub.boxes[0].text, "Do you want to save settings ?");
    EXPECT_EQ(stub.boxes[1].text,
              "Curvista.set file has been saved in " + root.string() + "/ folder.");
    EXPECT_EQ(stub.boxes[1].title, "Save Curvista settings:");

    // Copies of the seven entries, taken now because deallocate_arrays() on the next statement
    // releases the originals.
    const std::vector<cp::pattern_features> patterns(cp::pattern.all().begin(),
                                                     cp::pattern.all().begin() + 7);
    // Read back into a fresh store.
    cp::deallocate_arrays();
    // The limits are pushed down to 1 so that 7, 1234 and 321 can come from nowhere but the saved
    // file.
    cp::Max_Patterns = cp::Max_Points = cp::Max_Refl = 1;
    curvista_folders::get_dimensions_arrays();
    EXPECT_EQ(cp::Max_Patterns, 7);
    EXPECT_EQ(cp::Max_Points, 1234);
    EXPECT_EQ(cp::Max_Refl, 321);
    cp::allocate_arrays();
    curvista_defaults::init_param();
    // Font handles are used below as positions in this list, so it is emptied just before the read
    // creates its fonts.
    stub.fonts.clear();
    cvs::read_curvista_set();

    EXPECT_FLOAT_EQ(cp::main_window_x, 0.05f);
    EXPECT_FLOAT_EQ(cp::main_window_height, 0.55f);
    EXPECT_TRUE(cp::write_log && cp::help_files && cp::sigma_arrays && cp::skip_exit_message);
    EXPECT_TRUE(cp::pcr_history && cp::locked_cursor && cp::follow_tks_folder);
    EXPECT_TRUE(cp::peak_search_write_2t && cp::peak_search_write_d && cp::data_cps);
    EXPECT_FALSE(cp::copy_new_to_pcr_box);
    EXPECT_EQ(cp::max_write_filenames, 9);
    // The scale was chosen through y_scale_linear and set_y_scale_log. After the read it is
    // checked in the set_ pair, where log must be on and linear off.
    EXPECT_TRUE(cp::set_y_scale_log && !cp::set_y_scale_linear);
    EXPECT_EQ(cp::command_file_extension, ".cfl");
    EXPECT_EQ(cp::screen_width, 1920.0f);
    EXPECT_EQ(cp::screen_height, 1080.0f);
    EXPECT_FLOAT_EQ(cp::x_shift_value, 1.5f);
    EXPECT_FLOAT_EQ(cp::y_shift_value, -2.25f);
    // x_offset_value was saved as a single number, and it must arrive at the last of the seven
    // patterns.
    EXPECT_FLOAT_EQ(cp::offset_X(7), 3.0f);
    EXPECT_FLOAT_EQ(cp::y_offset_value, 4.0f);
    EXPECT_FLOAT_EQ(cp::tics_shift, 12.5f);
    EXPECT_FLOAT_EQ(cp::tics_interval, 2.0f);
    EXPECT_FLOAT_EQ(cp::prf_diff_shift, 0.3f);
    EXPECT_FLOAT_EQ(cp::peak_threshold, 0.04f);
    EXPECT_FLOAT_EQ(cp::shoulder_threshold, 3.5f);
    EXPECT_FLOAT_EQ(cp::background_threshold, 0.08f);
    for (int n = 1; n <= 16; ++n) {
        EXPECT_EQ(cp::curvista_data_file(n).filter, "*.F" + std::to_string(n));
        EXPECT_EQ(cp::curvista_data_file(n).label, "format " + std::to_string(n));
    }
    EXPECT_EQ(cp::default_pattern_format, 12);
    EXPECT_EQ(cp::default_raw_format, 57);
    EXPECT_EQ(cp::default_profile_format, 104);
    EXPECT_EQ(cp::cmdline_format_dat, 3);
    EXPECT_EQ(cp::cmdline_format_uxd, 52);
    EXPECT_EQ(cp::cmdline_format_prf, 103);
    EXPECT_EQ(cp::cmdline_sc_prf_value, -3);
    EXPECT_EQ(cp::cmdline_mic_value, 2);
    EXPECT_FLOAT_EQ(cp::resolution_u, 0.01f);
    EXPECT_FLOAT_EQ(cp::resolution_v, -0.02f);
    EXPECT_FLOAT_EQ(cp::resolution_z, 0.06f);
    EXPECT_FLOAT_EQ(cp::wave[0], 0.70926f);
    EXPECT_FLOAT_EQ(cp::wave[1], 0.71354f);
    EXPECT_FLOAT_EQ(cp::wave[2], 0.52f);
    EXPECT_FLOAT_EQ(cp::wave[3], 0.1f);
    EXPECT_EQ(cp::irf_file_name, (root / "my.irf").string());
    EXPECT_EQ(cp::irf_kind, 4);
    EXPECT_TRUE(cp::create_ipc_file);
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(cp::set_pattern(n), patterns[static_cast<std::size_t>(n - 1)]) << n;
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(cp::set_PRF_pattern(n), (cp::pattern_features{n * 99, n, 1.5f, 1, 2}));
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(cp::set_ZLT_pattern(n), (cp::pattern_features{n * 77, n + 1, 2.5f, 0, 3}));
    EXPECT_FALSE(cp::write_y_negative_graduations || cp::write_prf_filename);
    EXPECT_TRUE(cp::exclude_cell_from_title && cp::colored_tics);
    EXPECT_EQ(cp::plot_3d_color, 0x123456);
    EXPECT_EQ(cp::plot_3d_style, 2);
    EXPECT_EQ(cp::plot_3d_marker, 3);
    EXPECT_FLOAT_EQ(cp::plot_3d_size, 1.5f);
    EXPECT_EQ(cp::plot_3d_pen_width, 4);
    EXPECT_EQ(cp::lines_3d_step, 5);
    EXPECT_EQ(cp::background_colour, 0x010203);
    EXPECT_EQ(cp::intro_text_colour, 0x040506);
    EXPECT_EQ(cp::plot_background_colour, 0x070809);
    EXPECT_EQ(cp::plot_frame_colour, 0x0A0B0C);
    EXPECT_EQ(cp::excluded_region_colour, 0x0D0E0F);
    EXPECT_FLOAT_EQ(cp::frame_width_setting, 0.6f);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(*nine[k], k);
    // The graduations come back: their title is no longer met in a flag line.
    EXPECT_EQ(cp::nb_x_grad, 6);
    EXPECT_EQ(cp::nb_y_grad, 8);
    EXPECT_FALSE(cp::x_grad_auto || cp::y_grad_auto);
    EXPECT_TRUE(cp::grid_x && cp::grid_y);
    EXPECT_EQ(cp::title_colour, 11);
    EXPECT_EQ(cp::indices_color, 16);
    // A font handle counts from 1 and the list from 0, so handle 1 is element 0. With a handle of
    // 0 the subtraction gives an index far out of range, and at() throws instead of reading stray
    // memory.
    const auto &title = stub.fonts.at(static_cast<std::size_t>(cp::title_font - 1));
    EXPECT_EQ(title.typeface, "DejaVu Serif");
    EXPECT_EQ(title.points, 18);
    EXPECT_TRUE(title.italic && title.underline && !title.strikeout && title.bold);
    EXPECT_EQ(stub.fonts.at(static_cast<std::size_t>(cp::font_dialog_box - 1)).points, 9);
    EXPECT_TRUE(std::equal(xl, xl + 3, cp::x_legend_position));
    EXPECT_TRUE(std::equal(yl, yl + 3, cp::y_legend_position));
    EXPECT_TRUE(std::equal(tl, tl + 3, cp::main_legend_position));
    EXPECT_TRUE(std::equal(fl, fl + 3, cp::file_names_position));
    EXPECT_EQ(cp::kestrand_program, "/opt/ks/wkstr");
    EXPECT_EQ(cp::version(cp::kestrand_entry), "Windows version");
    EXPECT_EQ(cp::editor_program, "gedit");
    EXPECT_EQ(cp::trinac_program, "/opt/trinac");
    EXPECT_EQ(cp::supercell_program, "/opt/sc");
    EXPECT_EQ(cp::treor_program, "/opt/treor");
    EXPECT_EQ(cp::ito_program, "/opt/ito");
    ASSERT_EQ(cp::nb_user_programs, 2);
    EXPECT_EQ(cp::user_progr_name(1), "Viewer");
    EXPECT_EQ(cp::user_progr(1), "/bin/view");
    EXPECT_EQ(cp::user_progr_help(1), "image viewer");
    EXPECT_EQ(cp::user_progr_link(1), 1);
    // This text is composed from the help text of the program: "image viewer" becomes "Run image
    // viewer program".
    EXPECT_EQ(cp::link_exe_help(1), "Run image viewer program");
    // No statement in this test assigns this flag, so the 1 has to result from reading program 2
    // back.
    EXPECT_EQ(cp::kestrand_progr(2), 1);
    EXPECT_EQ(cp::browser_program, "/usr/bin/Firefox");
    EXPECT_EQ(cp::pdf_reader, "evince");
    EXPECT_EQ(cp::cif_viewer, "jmol");
    EXPECT_EQ(cvs::terminal_program, "xterm -e");
    EXPECT_EQ(cvs::calculator_program, "'/opt/a calc'");
    ASSERT_EQ(cp::nb_web_sites, 2);
    EXPECT_EQ(cp::web_site_address(2), "https://example.org/doc");
    EXPECT_EQ(cp::web_site_comment(2), "manual");
    EXPECT_FALSE(cp::plot_prf_after_run);
    EXPECT_TRUE(cp::edit_new_after_run && cp::draw_kst_after_run);
    EXPECT_EQ(cp::nb_user_files, 4);
    EXPECT_EQ(cp::user_file_extension(2), ".ini");
    EXPECT_EQ(cp::user_file_name(2), "settings");
}

// The comparison covers the whole file byte for byte, so a changed default, order, blank or line
// end makes it fail. An intended change of the layout needs the committed copy updated with it.
TEST_F(Settings_Writer, AFileWrittenFromTheDefaultsHasTheCommittedLayout) {
    cvs::save_curvista_setup();
    const std::string expected = file_text(fs::path(LATKERN_TEST_DATA) / "curvista/defaults.set");
    EXPECT_EQ(file_text(root / "curvista.set"), expected);
    // A settings file elsewhere names no folder.
    cp::setting_file = (root / "mine.cfg").string();
    stub.boxes.clear();
    cvs::save_curvista_setup();
    EXPECT_EQ(stub.boxes.back().text, "Curvista.set file has been saved in  folder.");
}

} // namespace
