// The windows the mouse modes fill: the file information of a real pattern against numpy's
// float32 sum, the point and peak lists, and the reflection lists of the engine's profile file
// against numpy's d, Q, sin(theta)/lambda and 1/d, with the stepping from tick to tick.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "library/runtime/format.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/result-files/cvl_prf_cif.h"
#include "tests/functional/process.h"
#include "tests/plotter-older/render/mouse_test.h"
#include "tests/support/test_paths.h"

namespace {

namespace cp = curvista_params;
namespace r = curvista_render;
namespace fs = std::filesystem;
using namespace curvista_mouse_test;

// Returns the reference lines of one kind with the leading word removed, in file order. The space
// added to the kind makes it match a whole word, so one kind cannot pick up another that merely
// begins with the same letters. An unreadable file gives an empty list, and a caller using at(0)
// then fails with an exception instead of reading past the end.
std::vector<std::string> refs(const std::string &kind) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/curvista/mouse_refs.txt");
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        if (l.rfind(kind + " ", 0) == 0)
            out.push_back(l.substr(kind.size() + 1));
    return out;
}

// Blank lines are kept, so indexes match the lines of the file. A file that was not written gives
// an empty list, which the size checks of the callers catch.
std::vector<std::string> lines_of(const fs::path &p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// Runs each test inside its own scratch directory with a recording screen in place of real
// windows. The list files are written to the current directory, so the tests change into the
// scratch directory and read them back from there, while window lines and message boxes are read
// from the screen object.
class Info_Windows : public ::testing::Test {
protected:
    fs::path dir, here;
    void SetUp() override {
        // The size asked for is above the 6000 points of the real pattern read below.
        curvista_render_test::fresh_store(6100);
        install_screen();
        cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
        cp::sigma.allocate(cp::Max_Patterns, false);
        cp::raw_sigma.allocate(cp::Max_Patterns, false);
        // The test name and process number keep tests running at the same time from sharing, and
        // deleting, one directory.
        dir = fs::path(::testing::TempDir()) /
              ("info_windows_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        fs::create_directories(dir);
        here = fs::current_path();
        fs::current_path(dir);
        cp::command_line_mode = true;
        cp::room_for_extra = true;
    }
    void TearDown() override {
        // The old directory is restored before the scratch one is removed, so the process is never
        // left standing in a deleted directory.
        fs::current_path(here);
        fs::remove_all(dir);
        // These flags are global and would otherwise carry over into tests of other fixtures in
        // the same program.
        cp::room_for_extra = cp::command_line_mode = false;
        cp::kestrand_prf_read = cp::rietveld_file_loaded = cp::prf_on_screen = false;
        r::auto_search_shown = false;
    }
    // Loads the profile fixture through the real reader. Its reflection ticks land in pattern 4,
    // with the matching details in H_ref under the same index. The tests below address the first
    // three ticks directly, hence the minimum count.
    void read_profile_file() {
        fs::copy_file(fs::path(LATKERN_TEST_DATA) / "output" / "prf_tabbed_3.prf",
                      dir / "prf_tabbed_3.prf");
        cp::data_file_name = (dir / "prf_tabbed_3.prf").string();
        cp::current_format = 101;
        curvista_result_files::lecture_rietveld_file();
        ASSERT_EQ(cp::success_flag, 1);
        ASSERT_GE(cp::nombre_de_points(4), 3);
    }
};

// The copy gets a long name so that the cut is exercised: the row shows the first 12 characters of
// the file name without its extension, and the first 22 of the label.
TEST_F(Info_Windows, FileInformationOfARealPattern) {
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "diffraction_patterns" / "PBSO4_XRA.xye",
                  dir / "PBSO4_XRA_long_name.xye");
    cp::data_file_name = (dir / "PBSO4_XRA_long_name.xye").string();
    cp::current_format = 1;
    curvista_data_files::lecture_fichier();
    ASSERT_EQ(cp::success_flag, 1);
    ASSERT_EQ(cp::NPAT, 1);
    cp::curvista_data_file(1).label = "Free format: X, Y, sigma columns";
    cp::data_2theta = true;
    cp::x_space = 1;
    cp::zoom_active = false;
    // The extrema are computed first, since the row lists the data limits alongside the point
    // count and the sum.
    r::calcul_extrema();
    r::display_file_infos();
    Text_Window *w = screen().titled("Constant wavelength data: plot in 2theta (deg.) space:");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->lines.size(), 3u);
    EXPECT_EQ(w->lines[0].substr(0, 24), "      File_name     data");
    EXPECT_EQ(w->lines[1], "   ");
    std::istringstream s(refs("SUM").at(0));
    int n = 0;
    float ymin = 0, ymax = 0, xmin = 0, xmax = 0, sum = 0;
    s >> n >> ymin >> ymax >> xmin >> xmax >> sum;
    // Checks that the reference line was really parsed; had it failed, n would not be 6000 and the
    // row comparison would mean little.
    EXPECT_EQ(n, 6000);
    EXPECT_EQ(w->lines[2], lkrn_runtime::write_fmt("(1x,i3,2x,a,2x,a,2x,i6,5(2x,f15.5))",
                                                   {1, "PBSO4_XRA_lo", "Free format: X, Y, sig", n,
                                                    ymin, ymax, xmin, xmax, sum}));
    // Called again, the window is made anew.
    r::display_file_infos();
    EXPECT_EQ(screen().open_count(), 1);
}

TEST_F(Info_Windows, PointAndPeakListsShareOneWindowAndStackTheirBlocks) {
    cp::position_pic.allocate(2);
    cp::intensite_pic.allocate(2);
    cp::background_pic.allocate(2);
    cp::position_pic(1) = 10, cp::position_pic(2) = 20;
    cp::select_point_X.allocate(1);
    cp::select_point_Y.allocate(1);
    cp::select_point_X(1) = 30, cp::select_point_Y(1) = 5;
    r::write_peaks_window(2);
    // The repeated call appends a second block instead of replacing the first. Each peak block is
    // a blank line, a heading and two rows, and the point block has one row, so the window ends
    // with 4 + 4 + 3 = 11 lines.
    r::write_peaks_window(2);
    r::write_selected_points_window(1);
    // The window keeps the title given by the peak list that opened it, even after the selected
    // points are added.
    Text_Window *w = screen().titled("Automatic peaks search results:");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(screen().open_count(), 1);
    const std::vector<std::string> expected = {
        " ", "! peak    peak_position   peak_intensity   background",
        lkrn_runtime::write_fmt("(2x,i3,3(2x,f12.5))", {1, 10.0f, 0.0f, 0.0f}),
        lkrn_runtime::write_fmt("(2x,i3,3(2x,f12.5))", {2, 20.0f, 0.0f, 0.0f})};
    ASSERT_EQ(w->lines.size(), 11u);
    EXPECT_EQ(std::vector<std::string>(w->lines.begin(), w->lines.begin() + 4), expected);
    EXPECT_EQ(std::vector<std::string>(w->lines.begin() + 4, w->lines.begin() + 8), expected);
    EXPECT_EQ(w->lines[9], "! peak    peak_position   peak_intensity");
    EXPECT_EQ(w->lines[10], "    1      30.00000       5.00000");
    // The background window is left alone while the search results are shown.
    cp::background_points_count = 7;
    r::auto_search_shown = true;
    r::write_background_window(0);
    // The count of 7 is a marker: had the call gone ahead with 0, it would have been overwritten
    // and a window opened.
    EXPECT_EQ(cp::background_points_count, 7);
    EXPECT_EQ(screen().titled("Background points:"), nullptr);
}

TEST_F(Info_Windows, ReflectionListsOfTheProfileFile) {
    read_profile_file();
    // The window is narrow enough to hold a single tick, so the list must filter by position
    // rather than write every reflection.
    window(20.0f, 20.1f, -30, 50);
    r::liste_hkl();
    const std::vector<std::string> hkl = lines_of(dir / "bragg.hkl");
    std::vector<std::string> expected;
    for (int j = 1; j <= cp::nombre_de_points(4); ++j)
        if (cp::X(j, 4) >= r::x_min_plot && cp::X(j, 4) <= r::x_max_plot) {
            std::string l24 = cp::H_ref(j).hkl_label.substr(0, 24);
            // The label is cut or padded to exactly 24 characters because a Fortran a24 field
            // pushes shorter text to the right.
            l24.resize(24, ' ');
            std::string l = lkrn_runtime::write_fmt(
                "(1x,i6,1x,f12.4,3x,a24,1x,i2,4x,a)",
                {j, cp::X(j, 4), l24, cp::H_ref(j).tick_row, std::string(32, ' ')});
            // The trailing blanks, including the 32 added as the last field, are removed because
            // the lines in the file end at their last visible character.
            l.erase(l.find_last_not_of(' ') + 1);
            expected.push_back(l);
        }
    // Guards against two empty lists comparing equal, and against a window that no longer isolates
    // one tick.
    EXPECT_EQ(expected.size(), 1u);
    EXPECT_EQ(hkl, expected);
    ASSERT_NE(screen().titled(" number  Bragg position     ( h k l)             phase    kx  ky  "
                              "kz"),
              nullptr);
    // The positions of every tick of the full range against numpy.
    window(19.9f, 21.5f, -30, 50);
    r::display_liste_reflexions();
    const std::vector<std::string> pos = lines_of(dir / "reflections_positions.lst");
    // Two heading lines and one row for each of the three ticks, so the row of tick j is at index
    // j + 1.
    ASSERT_EQ(pos.size(), 2u + 3u);
    EXPECT_EQ(pos[1], std::string(110, '-'));
    // numpy's float32 conversions of the positions and wavelengths written.
    std::vector<std::string> args = {
        "-c", "import sys, numpy as np\n"
              "v = np.array(sys.argv[1:], dtype=np.float32).reshape(-1, 2)\n"
              "for x, w in v:\n"
              "    s = np.sin(x * np.float32(np.pi / 360), dtype=np.float32) / w\n"
              "    d = w / (2 * np.sin(x * np.float32(np.pi / 360), dtype=np.float32))\n"
              "    print(f'{d:.5f} {np.float32(4 * np.pi) * s:.5f} {s:.5f} {1 / d:.5f}')\n"};
    // Each row holds the position, d, Q, sin(theta)/lambda, 1/d and the wavelength, in that order.
    // The position is 2theta in degrees, so multiplying by pi / 360 gives theta in radians. For a
    // position of 20 and a wavelength of 1.5, sin(theta) is 0.17365, sin(theta)/lambda 0.11577, d
    // 4.3191 and 1/d 0.23153, twice the third value.
    std::vector<std::vector<float>> written;
    for (int j = 1; j <= 3; ++j) {
        std::istringstream s(pos[j + 1]);
        int n = 0;
        std::vector<float> v(6);
        s >> n >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5];
        EXPECT_EQ(n, j);
        // Writing the parsed numbers again must reproduce the line exactly, which checks column
        // widths and decimals as well as the values.
        EXPECT_EQ(pos[j + 1], lkrn_runtime::write_fmt("(1x,i3,6(1x,f16.5))",
                                                      {n, v[0], v[1], v[2], v[3], v[4], v[5]}));
        // The reflection's own wavelength.
        EXPECT_EQ(v[5], cp::H_ref(j).wave_value);
        written.push_back(v);
        // The script receives the stored position with eight decimals, not the five-decimal one
        // from the list, so rounding in the list does not enter the reference. Positions and
        // wavelengths go in pairs, as the script's reshape expects.
        args.push_back(lkrn_runtime::write_fmt("(f16.8)", {cp::X(j, 4)}));
        args.push_back(lkrn_runtime::write_fmt("(f16.8)", {cp::H_ref(j).wave_value}));
    }
    const lkrn_test::Process_Result numpy = lkrn_test::run_process("/usr/bin/python3", args, dir);
    // Fatal, because without the script's output the comparisons below would read nothing.
    ASSERT_EQ(numpy.status, 0) << "numpy is needed (scripts/fixtures/install-references)";
    std::istringstream out(numpy.out);
    for (const std::vector<float> &v : written) {
        float d = 0, q = 0, sl = 0, inv = 0;
        out >> d >> q >> sl >> inv;
        // Both sides are rounded to five decimals, so a tiny difference before rounding can show
        // as one unit in the last place; the tolerance is just above that.
        EXPECT_NEAR(v[1], d, 1.1e-5f);
        EXPECT_NEAR(v[2], q, 1.1e-5f);
        EXPECT_NEAR(v[3], sl, 1.1e-5f);
        EXPECT_NEAR(v[4], inv, 1.1e-5f);
    }
    EXPECT_EQ(screen().boxes.back(),
              "! Position list is stored in the \"reflections_positions.lst\" file");
}

// The heading is written before the refusal, so the file exists with its two heading lines and no
// rows. The refusal is the only message: the one announcing a stored list must not appear.
TEST_F(Info_Windows, SingleCrystalPlotsRefuseThePositionsList) {
    cp::prf_on_screen = true;
    curvista_render_test::add_pattern({1, 2}, {3, 4});
    cp::longueur_d_onde(1) = 1.5406f;
    cp::nb_data_files = cp::selected_pattern = 1;
    r::display_liste_reflexions();
    const std::vector<std::string> pos = lines_of(dir / "reflections_positions.lst");
    ASSERT_EQ(pos.size(), 2u);
    EXPECT_EQ(pos[1], std::string(110, '-'));
    EXPECT_EQ(screen().boxes, std::vector<std::string>{"! Option not available with single "
                                                       "crystal data !"});
}

TEST_F(Info_Windows, SteppingListsCoincidentTicksAndComesBack) {
    read_profile_file();
    // A fourth tick at the position of the second.
    const int n = ++cp::nombre_de_points(4);
    cp::X(n, 4) = cp::X(2, 4);
    cp::Y(n, 4) = cp::Y(2, 4);
    cp::H_ref(n) = cp::H_ref(2);
    // The ticks in x order: 1, 2, 4 (coincident with 2), 3; stepping works in index order,
    // so put the copy beside the one it matches.
    std::swap(cp::X(3, 4), cp::X(4, 4));
    std::swap(cp::H_ref(3), cp::H_ref(4));
    window(19.9f, 21.5f, -30, 50);
    // The first step, with nothing selected yet, goes to the first tick.
    r::affichage_reflexion_suivante();
    // The marker curve sits one place after the loaded patterns, so it has its own slot and leaves
    // their data alone.
    const int m = cp::NPAT + 1;
    EXPECT_EQ(cp::X(1, m), cp::X(1, 4));
    r::affichage_reflexion_suivante();
    EXPECT_EQ(cp::X(1, m), cp::X(2, 4));
    // Looked up by number only after stepping, when the window has been opened.
    Text_Window *w = &screen().windows[r::reflexions_window];
    // The two ticks at one position are listed by one step.
    ASSERT_EQ(w->lines.size(), 3u);
    // The leading column is the tick's index, so the coincident pair shows as 2 and 3 below the
    // heading line.
    EXPECT_EQ(w->lines[1].substr(0, 7), "      2");
    EXPECT_EQ(w->lines[2].substr(0, 7), "      3");
    // The forward step must pass over the whole pair to the last tick, and the backward step
    // returns to the pair's shared position. As both ticks have the same x, this does not tell
    // which of them is selected.
    r::affichage_reflexion_suivante();
    r::affichage_reflexion_precedente();
    EXPECT_EQ(cp::X(1, m), cp::X(2, 4));
    // The marker curve: the selected tick, red, markers only.
    EXPECT_EQ(cp::nombre_de_points(m), 1);
    EXPECT_EQ(cp::pattern(m).color, 255);
    EXPECT_EQ(cp::pattern(m).style, 0);
    EXPECT_EQ(cp::data_file(m).name, "selected_(hkl)");
}

} // namespace
