// The list editing: points added in any order end sorted in the list, its pattern and the fit
// model; removed points go at the right click, and an emptied list takes its pattern along.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "gui-kit/realwin.h"
#include "plotter-older/app/mouse_commands.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "tests/plotter-older/render/mouse_test.h"

namespace {

namespace cp = curvista_params;
namespace r = curvista_render;
namespace rw = lkrn_realwin;
namespace cwpv = cw_diffraction_pv;
using namespace curvista_mouse_test;

// Feeds clicks to r::add_peaks_event and r::remove_peaks_event and checks that the edited list,
// the pattern that draws it and, for searched peaks, the fit model agree. Left clicks gather or
// mark points; the right click applies them to the list and ends the mode. Pattern 1 is the
// measured data, and each test adds its list as pattern 2 and fills the matching arrays by hand.
// window() has to run before px_of and py_of, since it sets the mapping they use.
class List_Editing : public ::testing::Test {
protected:
    std::map<int, int> menu_states;
    void SetUp() override {
        curvista_render_test::fresh_store();
        curvista_app::install_mouse_hooks();
        install_screen();
        // Set after install_mouse_hooks so that this recorder is the hook in place when a test
        // runs.
        r::mouse_hooks().menu_state = [this](int id, int state) { menu_states[id] = state; };
        cp::room_for_extra = true;
        curvista_render_test::add_pattern({0, 10, 20, 30, 40}, {5, 60, 90, 70, 5});
        cp::nb_data_files = cp::selected_pattern = 1;
    }
    // These flags are globals, so they are lowered again for the tests that follow.
    void TearDown() override {
        cp::room_for_extra = false;
        cp::peaks_present = cp::background_present = false;
    }
    // Replaces the whole array. The kit's arrays count from 1, so v[0] lands in a(1); values()
    // below turns back to counting from 0.
    static void list(cp::Array1<float> &a, std::vector<float> v) {
        a.free();
        a.allocate(static_cast<int>(v.size()));
        for (std::size_t i = 0; i < v.size(); ++i)
            a(static_cast<int>(i) + 1) = v[i];
    }
    static std::vector<float> values(const cp::Array1<float> &a) {
        return {a.all().begin(), a.all().end()};
    }
};

TEST_F(List_Editing, AddedPeaksEndSortedInTheListThePatternAndTheFitModel) {
    curvista_render_test::add_pattern({20}, {90});
    cp::peaks_present = true;
    // Chooses the searched peaks, position_pic and its companions, as the list to edit; with this
    // flag off, the removal test further down works on select_point_X instead.
    r::search_peak_list = true;
    list(cp::position_pic, {20});
    list(cp::intensite_pic, {90});
    list(cp::background_pic, {5});
    cp::nb_peaks = 1;
    window(0, 40, 0, 100);
    cwpv::nbac = 2;
    r::mode_add_peaks = true;
    // Clicked at 30 and then 10, either side of the peak at 20, so that neither click order nor
    // appending gives the sorted result by chance.
    r::add_peaks_event(rw::Mouse_Left_Click, px_of(30), py_of(70));
    r::add_peaks_event(rw::Mouse_Left_Click, px_of(10), py_of(60));
    // nb_peaks counts at each click; the model holds the peaks in click order.
    EXPECT_EQ(cp::nb_peaks, 3);
    // Each peak takes four places in the model. With nbac = 2 the first position is at 12, the old
    // peak's; the clicked ones follow at 16 and 20, each with code 1 in the place after it.
    const int first = 10 + cwpv::nbac;
    EXPECT_NEAR(cwpv::param(first + 4), 30.0f, 1e-3f);
    EXPECT_NEAR(cwpv::param(first + 8), 10.0f, 1e-3f);
    EXPECT_EQ(cwpv::code(first + 5), 1);
    EXPECT_EQ(cwpv::code(first + 9), 1);
    // Where the right click falls does not matter here; it sorts the gathered peaks into the list.
    r::add_peaks_event(rw::Mouse_Right_Click, 0.5f, 0.5f);
    EXPECT_FALSE(r::mode_add_peaks);
    ASSERT_EQ(cp::position_pic.size(), 3);
    const std::vector<float> x = values(cp::position_pic);
    EXPECT_NEAR(x[0], 10.0f, 1e-3f);
    EXPECT_NEAR(x[1], 20.0f, 1e-3f);
    EXPECT_NEAR(x[2], 30.0f, 1e-3f);
    EXPECT_NEAR(cp::intensite_pic(1), 60.0f, 1e-2f);
    // The backgrounds follow their peaks; the new ones take the old ones' mean.
    EXPECT_EQ(cp::background_pic(2), 5.0f);
    EXPECT_EQ(cp::nombre_de_points(2), 3);
    // The pattern must repeat the list point by point, or the plot would show peaks the list does
    // not hold.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(cp::X(i, 2), cp::position_pic(i));
    // The peak window lists the new list.
    Text_Window *w = screen().titled("Automatic peaks search results:");
    ASSERT_NE(w, nullptr);
    // Three peaks and two further lines.
    EXPECT_EQ(w->lines.size(), 5u);
}

TEST_F(List_Editing, ARightClickWithoutClicksEndsTheModeOnly) {
    curvista_render_test::add_pattern({20}, {90});
    // With this flag up the background arrays are the list being edited, not the peaks.
    cp::background_present = true;
    list(cp::background_X, {20});
    list(cp::background_Y, {90});
    window(0, 40, 0, 100);
    r::mode_add_peaks = true;
    r::add_peaks_event(rw::Mouse_Right_Click, 0.5f, 0.5f);
    EXPECT_FALSE(r::mode_add_peaks);
    // With nothing gathered, the list, its pattern and the pattern count must all stay as they
    // were.
    EXPECT_EQ(values(cp::background_X), std::vector<float>{20});
    EXPECT_EQ(cp::nombre_de_points(2), 1);
    EXPECT_EQ(cp::NPAT, 2);
}

TEST_F(List_Editing, RemovingTheOnlyBackgroundPointDropsTheListPattern) {
    curvista_render_test::add_pattern({20}, {90});
    cp::background_present = true;
    list(cp::background_X, {20});
    list(cp::background_Y, {90});
    window(0, 40, 0, 100);
    r::mode_remove_peaks = true;
    // Half the pick tolerance off in x still hits, and y = 10 against the point's 90 shows that
    // height plays no part.
    r::remove_peaks_event(rw::Mouse_Left_Click, px_of(20) + 0.5f * r::pick_dx, py_of(10));
    // Marked at once.
    EXPECT_LT(cp::X(1, 2), -1.9e20f);
    r::remove_peaks_event(rw::Mouse_Right_Click, 0.5f, 0.5f);
    // The right click empties the list, and its pattern goes with it: NPAT falls from 2 to 1.
    EXPECT_EQ(cp::NPAT, 1);
    // Dropping the pattern must also reach the menu: each of these entries has to be given state
    // 1.
    for (int id : {113, 417, 418, 419})
        EXPECT_EQ(menu_states[id], 1) << id;
    EXPECT_FALSE(r::mode_remove_peaks);
}

TEST_F(List_Editing, OneClickRemovesEveryPointWithinTheTolerance) {
    curvista_render_test::add_pattern({10, 20, 20.001f, 30}, {60, 90, 88, 70});
    cp::peaks_present = true;
    list(cp::select_point_X, {10, 20, 20.001f, 30});
    list(cp::select_point_Y, {60, 90, 88, 70});
    window(0, 40, 0, 100);
    r::mode_remove_peaks = true;
    // Halfway between 20 and 20.001, so both lie 0.0005 away and both are marked by the one click.
    r::remove_peaks_event(rw::Mouse_Left_Click, px_of(20.0005f), py_of(10));
    EXPECT_EQ(r::nb_work_points, 2);
    r::remove_peaks_event(rw::Mouse_Right_Click, 0.5f, 0.5f);
    EXPECT_EQ(cp::nombre_de_points(2), 2);
    // The test never sets nb_peaks, so this 2 comes from the right click's own recount.
    EXPECT_EQ(cp::nb_peaks, 2);
    EXPECT_EQ(cp::select_point_X(1), 10.0f);
    EXPECT_EQ(cp::select_point_X(2), 30.0f);
    // The pattern closes up too: the point at 30 moves from fourth place to second.
    EXPECT_EQ(cp::X(2, 2), 30.0f);
    Text_Window *w = screen().titled("Points selection:");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lines.size(), 4u);
}

} // namespace
