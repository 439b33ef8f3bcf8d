// The zoom mode: the data-window conversions, the status read-out against gfortran's edits,
// the box zoom, the right click out and the watched profile file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "gui-kit/realwin.h"
#include "library/runtime/format.h"
#include "plotter-older/result-files/cvl_prf_cif.h"
#include "tests/plotter-older/render/mouse_test.h"
#include "tests/support/test_paths.h"

namespace {

namespace cp = curvista_params;
namespace r = curvista_render;
namespace rw = lkrn_realwin;
namespace fs = std::filesystem;
using namespace curvista_mouse_test;

// gfortran's edits of the committed fixture: "G [...]" lines in value order, then two "F".
std::vector<std::string> gfortran_edits(char kind) {
    std::ifstream in(fs::path(LATKERN_TEST_DATA) / "curvista" / "mouse_refs.txt");
    std::vector<std::string> out;
    // The text between the brackets keeps its leading blanks, which belong to the edit: it starts
    // at index 3 and ends before the last ']'. A file that cannot be opened gives an empty vector,
    // and the size assertions of the caller stop the test.
    for (std::string l; std::getline(in, l);)
        if (l.size() > 3 && l[0] == kind && l[1] == ' ')
            out.push_back(l.substr(3, l.rfind(']') - 3));
    return out;
}

// Each test starts from one pattern of five points, x 10 to 50 and y 0 to 100, in a window of that
// same extent. The 2theta flag and the known wavelength let the read-out give a d spacing.
class Mouse_Zoom : public ::testing::Test {
protected:
    void SetUp() override {
        curvista_render_test::fresh_store();
        install_screen();
        curvista_render_test::add_pattern({10, 20, 30, 40, 50}, {0, 50, 100, 40, 10});
        cp::nb_data_files = cp::selected_pattern = 1;
        window(10, 50, 0, 100);
        cp::data_2theta = true;
        cp::wave_length = 1.5406f;
        cp::wave_length_known = true;
        // SetUp runs for every test, so the hook points at the strings of the current fixture
        // object.
        r::mouse_hooks().coordinates = [this](std::string_view x, std::string_view y) {
            shown_x = x, shown_y = y;
        };
    }
    std::string shown_x, shown_y;
};

TEST_F(Mouse_Zoom, ConversionsInvertAndClampY) {
    for (float x : {10.0f, 13.7f, 30.0f, 50.0f, 61.0f}) {
        float p = 0, back = 0;
        r::get_coord_pixel("X", x, p);
        r::get_position_curseur("X", p, back);
        // Multiplied by x_scale, the difference is measured against the frame width and not in
        // data units. The value 61 lies outside the window of 10 to 50 and still comes back: x is
        // not clamped.
        EXPECT_NEAR((back - x) * r::x_scale, 0.0f, 1e-5f * r::frame_x_width) << x;
    }
    float p = 0;
    r::get_coord_pixel("Y", 1000.0f, p);
    EXPECT_FLOAT_EQ(p, r::frame_y_top);
    r::get_coord_pixel("Y", -1000.0f, p);
    EXPECT_FLOAT_EQ(p, r::frame_y_bottom);
    // Any other axis letter leaves the position alone.
    p = 0.123f;
    r::get_coord_pixel("Z", 30.0f, p);
    EXPECT_FLOAT_EQ(p, 0.123f);
}

TEST_F(Mouse_Zoom, StatusTextsFollowGfortransEdits) {
    const std::vector<std::string> f = gfortran_edits('F');
    const std::vector<std::string> g = gfortran_edits('G');
    ASSERT_EQ(f.size(), 2u);
    ASSERT_EQ(g.size(), 10u);
    r::affichage_coordonnees(px_of(30.0f), py_of(50.0f));
    EXPECT_EQ(shown_x,
              "2Th = " + f[0] + " (\xB0)  [d=" + f[1] + " A (wl = " + "   1.54060" + " A)]");
    // The literal also holds the reference file to Bragg's law: d = 1.5406 / (2 sin 15 degrees) =
    // 2.97621.
    EXPECT_EQ(shown_x, "2Th =     30.00000 (\xB0)  [d=   2.97621 A (wl =    1.54060 A)]");
    // The runtime's G12.5 against gfortran's on values of each form.
    const float values[10] = {0.0f,     1.0f,      0.05f, 0.1f,    2.97621f,
                              12345.6f, 123456.7f, -3.5f, 1.0e-7f, 99999.0f};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(lkrn_runtime::write_fmt("(G12.5)", {values[i]}), g[i]) << values[i];
    // Log scale at y = 0: the intensity 1.
    cp::y_scale_linear = false;
    cp::y_scale_log = true;
    window(10, 50, -1, 5);
    // A mapping where the middle of the frame is exactly y = 0.
    r::frame_y_bottom = 1.0f;
    // All these values are exact in binary, so no rounding moves y away from zero: -0.5 + (1.0 -
    // 0.5) / 1.0 = 0.
    r::y_scale = 1.0f;
    r::y_min_plot = -0.5f;
    r::y_max_plot = 0.5f;
    const float py = 0.5f;
    r::affichage_coordonnees(px_of(30.0f), py);
    EXPECT_EQ(shown_y, "Y = " + g[0] + " / I = " + g[1]);
}

TEST_F(Mouse_Zoom, ReadOutCases) {
    struct Case {
        const char *what;
        float x, y;
        std::string x_text, y_text;
        bool single_crystal;
    };
    // A position exactly on a limit of the window gives empty read-outs. An empty expected y text
    // means that y is not compared.
    const Case cases[] = {
        {"on the left axis limit", 10.0f, 50.0f, "X = ", "Y = ", false},
        {"on the top limit", 30.0f, 100.0f, "X = ", "Y = ", false},
        {"d of 99 below 0.1 degree", 0.05f, 50.0f, "", "", false},
        {"single crystal: no d of an earlier plot", 30.0f, 50.0f, "X =     30.00000", "", true},
    };
    for (const Case &c : cases) {
        cp::prf_on_screen = c.single_crystal;
        if (c.x < 1.0f)
            window(0.0f, 1.0f, 0, 100);
        else
            window(10, 50, 0, 100);
        r::affichage_coordonnees(px_of(c.x), py_of(c.y));
        if (c.x < 1.0f) {
            // Bragg's law would give about 1765 A at 0.05 degree; the read-out shows 99 instead.
            // This case has its own window of 0 to 1, since 0.05 lies outside 10 to 50.
            EXPECT_NE(shown_x.find("[d=  99.00000 A"), std::string::npos) << shown_x;
        } else {
            EXPECT_EQ(shown_x, c.x_text) << c.what;
            if (!c.y_text.empty()) {
                EXPECT_EQ(shown_y, c.y_text) << c.what;
            }
        }
    }
    cp::prf_on_screen = false;
}

TEST_F(Mouse_Zoom, BoxZoomOnTheSquarePlotAndRightClickOut) {
    cp::prf_on_screen = true;
    r::plot_f2calc_f2obs = true;
    window(0, 40, 0, 40);
    cp::x_min_data = cp::y_min_data = 0;
    cp::x_max_data = cp::y_max_data = 40;
    // The box from (10, 25) at its top left to (30, 12) at its bottom right.
    r::zoom_event(rw::Mouse_Box_Done, px_of(10), py_of(25), px_of(30), py_of(12));
    // Both axes of the square plot take one common range, the union of the box sides: x 10 to 30
    // and y 12 to 25 give 10 to 30 on each.
    EXPECT_NEAR(cp::x_min_user, 10.0f, 1e-3f);
    EXPECT_NEAR(cp::x_max_user, 30.0f, 1e-3f);
    EXPECT_NEAR(cp::y_min_user, 10.0f, 1e-3f);
    EXPECT_NEAR(cp::y_max_user, 30.0f, 1e-3f);
    EXPECT_TRUE(cp::zoom_active);
    // The right click: the data extent back and the reflection menu gone.
    r::nb_reflexion_items = 3;
    r::zoom_event(rw::Mouse_Right_Click, 0.5f, 0.5f);
    EXPECT_FALSE(cp::zoom_active);
    // The square window of the data: 0 ... 100 (y 0 ... 100 and x 10 ... 50).
    EXPECT_EQ(cp::x_min_user, 0.0f);
    // The 100 shows that the extent is computed from the points again, because x_max_data was set
    // to 40 above.
    EXPECT_EQ(cp::x_max_user, 100.0f);
    EXPECT_EQ(r::nb_reflexion_items, 0);
    cp::prf_on_screen = r::plot_f2calc_f2obs = false;
}

TEST_F(Mouse_Zoom, TheLockedCursorTakesTheLastPointWithinItsTolerance) {
    curvista_render_test::fresh_store();
    install_screen();
    cp::room_for_extra = true;
    curvista_render_test::add_pattern({10, 30, 30.0005f, 50}, {0, 60, 70, 10});
    cp::nb_data_files = cp::selected_pattern = 1;
    cp::locked_cursor = true;
    window(10, 50, 0, 100);
    // The cursor at 30.0002 is within the tolerance of both 30 and 30.0005, and the later point
    // wins, hence y 70 and not 60. Its own y of 5 is far from either point, so x alone decides.
    // The marker is a one-point pattern in slot 2, after the data pattern.
    r::zoom_event(rw::Mouse_Move, px_of(30.0002f), py_of(5));
    EXPECT_EQ(r::nb_marked_points, 1);
    EXPECT_EQ(cp::tmp_X(1), 30.0005f);
    EXPECT_EQ(cp::Y(1, 2), 70.0f);
    EXPECT_EQ(cp::pattern(2).marker_type, 5);
    // Away from every point the marker stays.
    r::zoom_event(rw::Mouse_Move, px_of(40), py_of(5));
    EXPECT_EQ(cp::tmp_X(1), 30.0005f);
    cp::locked_cursor = cp::room_for_extra = false;
}

TEST_F(Mouse_Zoom, TheWatchedProfileFileIsReadAgainOnceWhenRewritten) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("watch_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path prf = dir / "prf_tabbed_3.prf";
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "output" / "prf_tabbed_3.prf", prf,
                  fs::copy_options::overwrite_existing);
    cp::NPAT = 0;
    cp::data_file_name = prf.string();
    cp::current_format = 101;
    curvista_result_files::lecture_rietveld_file();
    ASSERT_EQ(cp::success_flag, 1);
    ASSERT_TRUE(cp::kestrand_prf_read);
    cp::data_file(1).full_name = prf.string();
    window(20.0f, 20.15f, -20, 50);
    const std::string read_at = curvista_result_files::prf_file_time;
    // A move without a write reads nothing: the curves stay as they are.
    cp::Y(1, 1) = 777.0f;
    // The 777 is a sentinel: reading the file again would put back the 40 that the file holds.
    r::zoom_event(rw::Mouse_Move, px_of(20.1f), py_of(10));
    EXPECT_EQ(cp::Y(1, 1), 777.0f);
    // Rewritten with a later time: read once.
    fs::last_write_time(prf, fs::last_write_time(prf) + std::chrono::seconds(5));
    r::zoom_event(rw::Mouse_Move, px_of(20.1f), py_of(10));
    EXPECT_EQ(cp::Y(1, 1), 40.0f);
    EXPECT_NE(curvista_result_files::prf_file_time, read_at);
    cp::Y(1, 1) = 777.0f;
    // The second reading also stored the new file time, so this move finds nothing newer and the
    // sentinel stays.
    r::zoom_event(rw::Mouse_Move, px_of(20.1f), py_of(10));
    EXPECT_EQ(cp::Y(1, 1), 777.0f);
    // A rewrite that does not read leaves the screen: no redraw is asked.
    std::ofstream(prf) << "garbage\n";
    // Writing the file sets its time to the present, which can be earlier than the time pushed
    // forward by 5 seconds above. Adding 10 seconds makes it differ from the time last read.
    fs::last_write_time(prf, fs::last_write_time(prf) + std::chrono::seconds(10));
    const float kept_window = r::x_min_plot;
    r::zoom_event(rw::Mouse_Move, px_of(20.1f), py_of(10));
    EXPECT_EQ(cp::success_flag, 0);
    EXPECT_EQ(r::x_min_plot, kept_window);
    cp::kestrand_prf_read = cp::rietveld_file_loaded = false;
    fs::remove_all(dir);
}

} // namespace
