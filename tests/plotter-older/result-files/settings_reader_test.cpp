// The settings reader on small settings files: one table of sections and what they set, the
// programs and applications, curvista.dir, the IRF message, the log restart and the arrays
// sized for a store that a reader enlarged.
#include "plotter-older/result-files/settings_file.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "tests/plotter-older/result-files/curvista_folder_test.h"

namespace {

namespace cp = curvista_params;
namespace cvs = curvista_settings;
namespace fs = std::filesystem;

class Settings_Reader : public lkrn_test_support::Curvista_Folder_Test {
protected:
    void SetUp() override {
        Curvista_Folder_Test::SetUp();
        small_store(6, 40);
    }
    void settings(const std::string &text) const {
        std::ofstream(root / "curvista.set", std::ios::binary) << text;
    }
};

struct Reader_Case {
    const char *name;
    const char *file;
    std::function<void()> check;
};

TEST_F(Settings_Reader, SectionsOfOptionsFormatsResolutionAndWavelengths) {
    const std::vector<Reader_Case> cases = {
        {"options at the end of the file", "[OPTIONS]\nwrite_log_file = Y",
         [] { EXPECT_TRUE(cp::write_log); }},
        {"y scale in capitals with blanks", "[OPTIONS]\nY_SCALE = Linear\n",
         [] { EXPECT_TRUE(cp::y_scale_linear && !cp::y_scale_log); }},
        {"logarithmic y scale", "[OPTIONS]\ny_scale=logarithmic\n",
         [] { EXPECT_TRUE(cp::y_scale_log && !cp::y_scale_linear && cp::set_y_scale_log); }},
        {"command file extension", "[OPTIONS]\ncommand_file_extension = cmd ! x\n",
         [] { EXPECT_EQ(cp::command_file_extension, ".cmd"); }},
        {"dotted extension", "[OPTIONS]\ncommand_file_extension = .cmd\n",
         [] { EXPECT_EQ(cp::command_file_extension, ".cmd"); }},
        {"counts per second said no", "[OPTIONS]\ndata_cps = N\n",
         [] { EXPECT_TRUE(cp::data_cps_given && !cp::data_cps); }},
        {"options end at an empty line", "[OPTIONS]\n\nwrite_log_file = Y\n",
         [] { EXPECT_FALSE(cp::write_log); }},
        {"file names written", "[OPTIONS]\nmax_write_filenames = 7\n",
         [] { EXPECT_EQ(cp::max_write_filenames, 7); }},
        {"window kept inside the screen", "[MAIN WINDOW POSITION AND SIZE]\n0.5 0.5 0.7 0.1\n",
         [] {
             EXPECT_FLOAT_EQ(cp::main_window_x, 0.5f);
             EXPECT_FLOAT_EQ(cp::main_window_y, 0.5f);
             EXPECT_FLOAT_EQ(cp::main_window_width, 0.5f);
             EXPECT_FLOAT_EQ(cp::main_window_height, 0.1f);
         }},
        {"commented title first",
         "! [MAIN WINDOW POSITION AND SIZE]\n[MAIN WINDOW POSITION AND SIZE]\n0.2 0.2 0.5 0.5\n",
         [] { EXPECT_FLOAT_EQ(cp::main_window_x, 0.1f); }},
        {"format 3 relabelled",
         "[DATA FILES EXTENSIONS]\nno filter label\n 3  *.ABC  ! my format\n",
         [] {
             EXPECT_EQ(cp::curvista_data_file(3).filter, "*.ABC");
             EXPECT_EQ(cp::curvista_data_file(3).label, "my format");
             EXPECT_EQ(cp::curvista_data_file(1).filter, "*.XY;*.DAT;*.BGR;*.EPF;*.XYN");
             EXPECT_EQ(cp::curvista_data_file(2).label, " 2. INSTRM=0: Free F.(Ti,step,Tf)");
             EXPECT_EQ(cp::prof_fit_file(2).label, "101: Kestrand PRF file");
             EXPECT_EQ(cp::MIC_file(4).filter, "*.IPC");
         }},
        {"format row 17 ends the section",
         "[DATA FILES EXTENSIONS]\nheadings\n17 *.X ! x\n 4 *.Y ! y\n",
         [] { EXPECT_EQ(cp::curvista_data_file(4).filter, "*.DAT;*.ND"); }},
        {"format row 0", "[DATA FILES EXTENSIONS]\nh\n0 *.X ! x\n4 *.Y ! y\n",
         [] { EXPECT_EQ(cp::curvista_data_file(4).label, " 4. INSTRM=3: neutron (multidet.)"); }},
        {"default formats", "[MY DEFAULT FORMATS (pattern, raw, Rietveld/profile)]\n12 57 104\n",
         [] {
             EXPECT_EQ(cp::default_pattern_format, 12);
             EXPECT_EQ(cp::default_raw_format, 57);
             EXPECT_EQ(cp::default_profile_format, 104);
         }},
        {"default format out of range", "[DEFAULT FORMAT]\n12 50 104\n",
         [] {
             EXPECT_EQ(cp::default_pattern_format, 1);
             EXPECT_EQ(cp::default_raw_format, 56);
             EXPECT_EQ(cp::default_profile_format, 101);
         }},
        {"command line in the writer's order",
         "[MY COMMAND LINE DEFAULT FORMATS (.dat, .prf, .uxd)]\n1 101 56\n",
         [] {
             EXPECT_EQ(cp::cmdline_format_dat, 1);
             EXPECT_EQ(cp::cmdline_format_uxd, 56);
             EXPECT_EQ(cp::cmdline_format_prf, 101);
         }},
        {"command line profile format", "[COMMAND LINE DEFAULT FORMATS]\n1 103\n",
         [] {
             EXPECT_EQ(cp::cmdline_format_uxd, 56);
             EXPECT_EQ(cp::cmdline_format_prf, 103);
         }},
        {"command line raw format", "[COMMAND LINE DEFAULT FORMATS]\n1 51\n",
         [] {
             EXPECT_EQ(cp::cmdline_format_uxd, 51);
             EXPECT_EQ(cp::cmdline_format_prf, 103); // as the case before left it
         }},
        {"command line values", "[DEFAULT COMMAND LINE VALUES FOR (SC prf, MIC)]\n-2 2\n",
         [] {
             EXPECT_EQ(cp::cmdline_sc_prf_value, -2);
             EXPECT_EQ(cp::cmdline_mic_value, 2);
             EXPECT_TRUE(cp::sc_prf_value_2 && cp::sc_prf_value_negative && !cp::sc_prf_value_1);
         }},
        {"four resolution values",
         "[MY RESOLUTION PARAMETERS]\n! HG^2 = U tan^2 + V tan + W\n0.1 -0.2 0.3 0.04\n",
         [] {
             EXPECT_FLOAT_EQ(cp::resolution_u, 0.1f);
             EXPECT_FLOAT_EQ(cp::resolution_w, 0.3f);
             EXPECT_FLOAT_EQ(cp::resolution_z, 0.04f);
             EXPECT_EQ(cp::resolution_x, 0.0f);
             EXPECT_EQ(cp::resolution_y, 0.0f);
             EXPECT_EQ(cp::irf_kind, -2);
             EXPECT_TRUE(cp::irf_loaded);
         }},
        {"six resolution values", "[MY RESOLUTION PARAMETERS]\n1 2 3 4 5 6\n",
         [] {
             EXPECT_FLOAT_EQ(cp::resolution_y, 5.0f);
             EXPECT_EQ(cp::irf_kind, 1);
         }},
        {"two resolution values", "[MY RESOLUTION PARAMETERS]\n1 2\n",
         [] {
             EXPECT_EQ(cp::resolution_u, 0.0f);
             EXPECT_FALSE(cp::irf_loaded);
         }},
        {"equal wavelengths", "[MY X-Rays WAVELENGTHS (A)]\n1.5406 1.5406\n",
         [] { EXPECT_FLOAT_EQ(cp::wave[2], 1.0f); }},
        {"a doublet", "[MY WAVELENGTHS (A)]\n1.5406 1.5444\n",
         [] {
             EXPECT_FLOAT_EQ(cp::wave[1], 1.5444f);
             EXPECT_FLOAT_EQ(cp::wave[2], 0.5f);
         }},
        {"no wavelengths", "",
         [] {
             EXPECT_FLOAT_EQ(cp::wave[0], cp::default_wavelength);
             EXPECT_FLOAT_EQ(cp::wave[1], cp::cu_ka2_wavelength);
         }},
        {"shifts and offsets",
         "[SHIFT AND OFFSET]\nx_shift = 2\nshift_y = 3\noffset_x = 4\ny_offset = 5\n"
         "prf_tics = 15 2\nprf_diff_shift = 0.25\n",
         [] {
             EXPECT_FLOAT_EQ(cp::x_shift_value, 2.0f);
             EXPECT_FLOAT_EQ(cp::y_shift_value, 3.0f);
             EXPECT_FLOAT_EQ(cp::offset_X(cp::Max_Patterns), 4.0f);
             EXPECT_FLOAT_EQ(cp::offset_Y(1), 5.0f);
             EXPECT_FLOAT_EQ(cp::tics_shift, 15.0f);
             EXPECT_FLOAT_EQ(cp::tics_interval, 2.0f);
             EXPECT_FLOAT_EQ(cp::prf_diff_shift, 0.25f);
         }},
        {"thresholds and screen",
         "[PEAK SEARCH DETECTION THRESHOLDS]\n0.05 3\n[BACKGROUND THRESHOLD]\nx\n"
         "[SCREEN RESOLUTION]\nScreen_Width = 1600\nscreen_height 5\n",
         [] {
             EXPECT_FLOAT_EQ(cp::peak_threshold, 0.05f);
             EXPECT_FLOAT_EQ(cp::shoulder_threshold, 3.0f);
             EXPECT_FLOAT_EQ(cp::background_threshold, 0.05f);
             EXPECT_FLOAT_EQ(cp::screen_width, 1600.0f);
             EXPECT_FLOAT_EQ(cp::screen_height, 768.0f);
         }},
        {"old forms of the options",
         "[LOG FILE]\nyes\n[HELP FILES]\n1 /usr/bin/firefox\n[SIGMA ARRAYS]\nN\n",
         [] {
             EXPECT_TRUE(cp::write_log);
             EXPECT_TRUE(cp::help_files);
             EXPECT_EQ(cp::help_viewer, "/usr/bin/firefox");
             EXPECT_FALSE(cp::sigma_arrays);
         }},
        {"intrinsic profile components", "[DETERMINATION OF INTRINSIC PROFILE COMPONENTS]\nY\n",
         [] { EXPECT_TRUE(cp::create_ipc_file); }},
    };
    for (const Reader_Case &c : cases) {
        SCOPED_TRACE(c.name);
        curvista_defaults::init_param();
        settings(c.file);
        cvs::read_curvista_set();
        c.check();
    }
    EXPECT_TRUE(stub.boxes.empty());
}

TEST_F(Settings_Reader, ProgramsApplicationsWebSitesAndAfterRun) {
    const std::vector<Reader_Case> cases = {
        {"built-in with quotes, comment and version",
         "[RUN PROGRAMS]\nKESTRAND = \"/opt/ks/wkstr\" ! refinement ! Windows version\n"
         "ks_console = kstr ! console ! DOS version (2)\n",
         [] {
             EXPECT_EQ(cp::kestrand_program, "/opt/ks/wkstr");
             EXPECT_EQ(cp::version(cp::Prog_Kestrand), "Windows version");
             EXPECT_EQ(cp::kestrand_console_program, "kstr");
             EXPECT_EQ(cp::version(cp::Prog_Ks_Console), "DOS version (2)");
             EXPECT_EQ(cp::editor_program, "xdg-open"); // default
             EXPECT_EQ(cp::gquevalt_program, "gquevalt");
         }},
        {"EDITOR is EDIT", "[RUN PROGRAMS]\nEDITOR = gedit ! editor ! w\n",
         [] { EXPECT_EQ(cp::editor_program, "gedit"); }},
        {"user programs and links",
         "[RUN PROGRAMS]\nMyRef = /bin/myref ! Kestrand variant ! DOS version (2)\n"
         "@Viewer = /bin/view ! image viewer ! Windows\n"
         "@a = a ! A ! w\n@b = b ! B ! w\n@c = c ! C ! w\n@d = d ! D ! w\n@e = e ! E ! w\n",
         [] {
             EXPECT_EQ(cp::nb_user_programs, 7);
             EXPECT_EQ(cp::user_progr_name(1), "MyRef");
             EXPECT_EQ(cp::user_progr(1), "/bin/myref");
             EXPECT_EQ(cp::kestrand_progr(1), 1);
             EXPECT_EQ(cp::version(11), "DOS version (2)");
             EXPECT_EQ(cp::nb_dos_arg(11), 2);
             EXPECT_EQ(cp::nb_link_programs, 5);
             EXPECT_EQ(cp::link_exe(1), "/bin/view");
             EXPECT_EQ(cp::link_exe_help(1), "Run image viewer program");
             EXPECT_EQ(cp::user_progr_link(2), 1);
             EXPECT_EQ(cp::user_progr_name(7), "@e");
             EXPECT_EQ(cp::user_progr_link(7), 0);
             EXPECT_TRUE(cp::user_progr(8).empty());
         }},
        {"a shortcut ends the section",
         "[RUN PROGRAMS]\nTREOR = C:/x/treor.LNK ! t ! w\nVOSIL = myvosil ! v ! w\n",
         [] {
             EXPECT_EQ(cp::treor_program, "treor90");
             EXPECT_EQ(cp::vosil_program, "vosil");
         }},
        {"viewers in any case, paths as typed",
         "[SYSTEM APPLICATIONS]\nbrowser = /usr/bin/Firefox\nPdfReader=evince\n! end\n"
         "CIFVIEWER = x\n",
         [] {
             EXPECT_EQ(cp::browser_program, "/usr/bin/Firefox");
             EXPECT_EQ(cp::pdf_reader, "evince");
             EXPECT_TRUE(cp::cif_viewer.empty());
         }},
        {"the terminal and the calculator after the viewers",
         "[SYSTEM APPLICATIONS]\nBrowser = b\nTerminal = xterm -e\ncalculator= \"/opt/a calc\"\n",
         [] {
             EXPECT_EQ(cp::browser_program, "b");
             EXPECT_EQ(cvs::terminal_program, "xterm -e");
             EXPECT_EQ(cvs::calculator_program, "\"/opt/a calc\"");
         }},
        {"a fifth web site is dropped",
         "[WEB SITES]\na = http://a ! A\nb = http://b\nc = http://c ! C\nd = http://d ! D\n"
         "e = http://e ! E\n",
         [] {
             EXPECT_EQ(cp::nb_web_sites, 4);
             EXPECT_EQ(cp::web_site_address(1), "http://a");
             EXPECT_EQ(cp::web_site_comment(1), "A");
             EXPECT_EQ(cp::web_site_address(2), "http://b");
             EXPECT_EQ(cp::web_site_name(4), "d");
         }},
        {"after the run", "[AFTER KESTRAND RUN]\nedit_pcr vosil\n",
         [] {
             EXPECT_TRUE(cp::vosil_after_run);
             EXPECT_FALSE(cp::edit_pcr_after_run);
             EXPECT_TRUE(cp::plot_prf_after_run);
         }},
        {"words that are no choice", "[AFTER KESTRAND RUN]\nplot_prf no_edit_pcr\n",
         [] {
             EXPECT_TRUE(cp::plot_prf_after_run);
             EXPECT_FALSE(cp::edit_pcr_after_run || cp::vosil_after_run);
         }},
        {"two files to edit", "[EDIT FILES]\nextension ! file\n.pcr ! my.pcr\n.ini ! a b.ini",
         [] {
             EXPECT_EQ(cp::nb_user_files, 4);
             EXPECT_EQ(cp::user_file_extension(1), ".pcr");
             EXPECT_EQ(cp::user_file_name(2), "a b.ini");
             EXPECT_TRUE(cp::user_file_name(3).empty() && cp::user_file_name(4).empty());
         }},
    };
    for (const Reader_Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings(c.file);
        cvs::read_curvista_set();
        c.check();
    }
}

TEST_F(Settings_Reader, DirectoryFileIrfMessageLogRestartAndEnlargedStore) {
    settings("[MY IRF FILE]\n4 missing.irf\n[OPTIONS]\nsigma_arrays = y\n");
    std::ofstream(root / "curvista.dir") << "/data/run\nscan.uxd\n56\n";
    std::ofstream(root / "curvista.log") << "old\n";

    // A data reader's re-read keeps the log and says nothing of the IRF file.
    cvs::read_curvista_set();
    EXPECT_TRUE(fs::exists(root / "curvista.log"));
    EXPECT_TRUE(stub.boxes.empty());
    EXPECT_EQ(cp::irf_file_name, "missing.irf");
    EXPECT_EQ(cp::irf_kind, 4);
    EXPECT_EQ(cp::working_directory, "/data/run/");
    EXPECT_EQ(cp::default_raw_format, 56);
    EXPECT_EQ(cp::last_raw_file_name, "scan.uxd");
    EXPECT_TRUE(cp::last_file_name.empty());

    // Start-up: the log restarts and the missing IRF file is said.
    cvs::read_curvista_set(true, true);
    EXPECT_FALSE(fs::exists(root / "curvista.log"));
    ASSERT_EQ(stub.boxes.size(), 1u);
    EXPECT_EQ(stub.boxes[0].text, "missing.irf Erroneous IRF file defined in Curvista.set !");
    EXPECT_EQ(stub.boxes[0].title, "Curvista message:");
    EXPECT_TRUE(cp::irf_file_name.empty());

    // A reader that enlarged the store gets sigma arrays of the new size.
    cp::deallocate_arrays();
    cp::Max_Patterns = 80;
    cp::allocate_arrays();
    cvs::read_curvista_set();
    EXPECT_EQ(cp::sigY.extent1(), cp::Max_Points);
    EXPECT_EQ(cp::sigY.extent2(), 80);
    EXPECT_EQ(cp::sigma.size(), 80);
    EXPECT_EQ(cp::raw_sigma.size(), 80);
    EXPECT_EQ(cp::set_pattern(80).color, 255 * 256 + 255 * 65536); // cyan, the cycle's tenth
    EXPECT_EQ(cp::set_MIC_pattern(80).marker_type, 5);

    // No settings file: every default, one sigma column.
    fs::remove(root / "curvista.set");
    cvs::read_curvista_set();
    EXPECT_EQ(cp::sigY.extent2(), 1);
    EXPECT_EQ(cp::kestrand_program, "wkstr");
    EXPECT_EQ(cp::curvista_data_file(16).label, "16. DIFFAX (.spc)");
}

TEST_F(Settings_Reader, LoadingAnotherSettingsFileResetsThePlotter) {
    stub.file_answers = {""};
    EXPECT_EQ(cvs::load_setting_file(), 0);
    EXPECT_EQ(stub.resets, 0);
    ASSERT_EQ(stub.file_asks.size(), 1u);
    EXPECT_EQ(stub.file_asks[0].title, "Select a Curvista setting file:");
    ASSERT_EQ(stub.file_asks[0].filters.size(), 1u);
    EXPECT_EQ(stub.file_asks[0].filters[0].pattern, "*.set");
    EXPECT_EQ(stub.file_asks[0].proposed, cp::setting_file);
    stub.file_answers = {"/elsewhere/my.set"};
    cvs::load_setting_file();
    EXPECT_EQ(cp::setting_file, "/elsewhere/my.set");
    EXPECT_EQ(stub.resets, 1);
}

} // namespace
