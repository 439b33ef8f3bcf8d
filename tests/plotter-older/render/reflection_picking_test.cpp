// The left click in zoom mode: Bragg ticks under the pointer listed and highlighted, fitted
// peaks with their widths against scipy's roots, microstructure orders, and the menu's room.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui-kit/realwin.h"
#include "library/runtime/format.h"
#include "plotter-older/app/mouse_commands.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "plotter-older/result-files/cvl_prf_cif.h"
#include "tests/plotter-older/render/mouse_test.h"
#include "tests/support/test_paths.h"

namespace {

namespace cp = curvista_params;
namespace r = curvista_render;
namespace rw = lkrn_realwin;
namespace df = curvista_data_files;
using namespace curvista_mouse_test;

// Drives zoom_event with moves and left clicks and checks which ticks or fitted peaks it finds, in
// the text windows, the pop-up menu and the marker data. The fixture connects the program's own
// mouse hooks but captures the menu labels in a member instead of opening a menu. refinement_plot
// builds the four-pattern layout that the tick tests share, while the fitted-peak and
// microstructure tests set up their own patterns and flags. What is hit depends on the axis
// limits, so window() precedes the first event.
class Reflection_Picking : public ::testing::Test {
protected:
    std::vector<std::string> menu;
    void SetUp() override {
        curvista_render_test::fresh_store();
        curvista_app::install_mouse_hooks();
        install_screen();
        // The list is cleared at each call, so it holds the latest menu alone, and an empty list
        // after a click means that no menu came up. The hook keeps a pointer to this fixture; the
        // next fresh_store replaces it.
        r::mouse_hooks().pop_up_menu = [this](std::span<rw::Menu_Item_Type> items, int, int) {
            menu.clear();
            for (const auto &i : items)
                menu.push_back(i.label);
        };
        cp::room_for_extra = true;
        cp::data_2theta = true;
    }
    // zlt_file, mic_indices and Profile_parameter are not reset by reset_plot_flags, so leaving
    // them set would change how a later test's click is handled.
    void TearDown() override {
        cp::room_for_extra = false;
        cp::kestrand_prf_read = cp::zlt_file = cp::microstructure_plot = false;
        cp::nb_excluded_regions = 0;
        df::mic_indices = false;
        df::Profile_parameter.clear();
    }
    // A refinement plot: observed, calculated, difference and ticks at these positions, each
    // tick of its phase.
    void refinement_plot(const std::vector<float> &ticks, const std::vector<int> &phases) {
        // Order matters: observed, calculated and difference are patterns 1 to 3, which puts the
        // ticks in pattern 4. Tick j of that pattern belongs to H_ref(j), and phases needs one
        // entry per tick.
        curvista_render_test::add_pattern({10, 30, 50}, {5, 50, 10});
        curvista_render_test::add_pattern({10, 30, 50}, {5, 48, 10});
        curvista_render_test::add_pattern({10, 50}, {-10, -10});
        curvista_render_test::add_pattern(ticks, std::vector<float>(ticks.size(), -5.0f));
        for (std::size_t j = 0; j < ticks.size(); ++j) {
            // Emptied first, since a record may still hold values from an earlier test.
            cp::H_ref(int(j) + 1) = {};
            cp::H_ref(int(j) + 1).tick_row = phases[j];
            // The last index is the position counted from 0, so tick number 3 is labelled (  1  0
            // 2).
            cp::H_ref(int(j) + 1).hkl_label = "(  1  0  " + std::to_string(j) + ")";
        }
        cp::kestrand_prf_read = true;
        window(10, 50, -20, 60);
    }
    // A zero handle means that no window was opened, which the tests tell apart from an open one
    // by the null pointer.
    Text_Window *reflexion_window() {
        return r::reflexions_window ? &screen().windows[r::reflexions_window] : nullptr;
    }
};

TEST_F(Reflection_Picking, TicksUnderThePointerAreListedOncePerPhase) {
    // The second tick is at 20.8, so the click at 20.4 is 0.4 away from both neighbours.
    refinement_plot({20, 20 + 0.02f * 40, 30, 30}, {1, 1, 1, 2});
    // Between two ticks farther apart than the tolerance: nothing.
    r::zoom_event(rw::Mouse_Left_Click, px_of(20.4f), py_of(-5));
    EXPECT_EQ(r::nb_reflexion_items, 0);
    EXPECT_TRUE(menu.empty());
    // Two phases at one position: two lines, two entries.
    r::zoom_event(rw::Mouse_Left_Click, px_of(30), py_of(-5));
    ASSERT_EQ(r::nb_reflexion_items, 2);
    Text_Window *w = reflexion_window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->title,
              " number  Bragg position     (h k l)       phase    kx  ky  kz     wave_id");
    ASSERT_EQ(w->lines.size(), 2u);
    // Tick number 4 is the second one at 30.0: its label ends in 3 and its phase is 2. The line
    // after spells out the same text, so a change in the formatter shows as well.
    EXPECT_EQ(w->lines[1], lkrn_runtime::write_fmt("(1X,I6,1X,F12.4,3X,A,1X,I2,4X,A,I3)",
                                                   {4, 30.0f, "(  1  0  3)", 2, "", 0}));
    EXPECT_EQ(w->lines[1], "      4      30.0000   (  1  0  3)  2      0");
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0], "3      30.0000   (  1  0  2)  1      0");
    // The marker pattern holds the two ticks.
    EXPECT_EQ(cp::nombre_de_points(5) >= 0, true);
    // Pattern 5 follows the four of the plot; its second point is the second tick hit.
    EXPECT_EQ(cp::X(2, 5), 30.0f);
    EXPECT_EQ(r::nb_marked_points, 2);
}

TEST_F(Reflection_Picking, AMoveOverATickHighlightsItWithoutListingIt) {
    refinement_plot({20, 30}, {1, 1});
    // Not watched: the file name and its time both blank.
    cp::data_file(1).full_name.clear();
    curvista_result_files::prf_file_time.clear();
    // A move fills tmp_X with the highlighted tick but opens no window, unlike a left click at the
    // same place.
    r::zoom_event(rw::Mouse_Move, px_of(30), py_of(-5));
    EXPECT_EQ(r::nb_marked_points, 1);
    EXPECT_EQ(cp::tmp_X(1), 30.0f);
    EXPECT_EQ(reflexion_window(), nullptr);
    // Off the ticks the highlight stays where it was.
    r::zoom_event(rw::Mouse_Move, px_of(25), py_of(-5));
    EXPECT_EQ(r::nb_marked_points, 1);
    EXPECT_EQ(cp::tmp_X(1), 30.0f);
}

TEST_F(Reflection_Picking, TicksInAnExcludedRegionAreNeitherListedNorHighlighted) {
    refinement_plot({30, 30}, {1, 1});
    // With two phases at 30 the same click would otherwise list two lines, as in the first test,
    // so the zero counts below come from the region 29 to 31.
    cp::H_ref(2).tick_row = 2;
    cp::nb_excluded_regions = 1;
    cp::ALOW(1) = 29;
    cp::AHIGH(1) = 31;
    r::zoom_event(rw::Mouse_Left_Click, px_of(30), py_of(-5));
    EXPECT_EQ(r::nb_reflexion_items, 0);
    EXPECT_EQ(r::nb_marked_points, 0);
    EXPECT_EQ(reflexion_window(), nullptr);
}

TEST_F(Reflection_Picking, PhaseColouredTicksAreHighlightedInTheNextPatternsColour) {
    refinement_plot({30}, {1});
    // The two colours differ, so a phase 1 tick taking the colour of pattern 1 instead of pattern
    // 2 would fail.
    cp::pattern(2).color = 0x00AA00;
    cp::pattern(1).color = 0x0000AA;
    r::colour_ticks_by_phase = true;
    r::zoom_event(rw::Mouse_Left_Click, px_of(30), py_of(-5));
    EXPECT_EQ(r::highlight_colour, 0x00AA00);
    // reset_plot_flags leaves this flag alone, so it is put back by hand.
    r::colour_ticks_by_phase = false;
}

TEST_F(Reflection_Picking, EveryTickIsListedButTheMenuKeepsItsRoom) {
    refinement_plot(std::vector<float>(30, 30.0f), std::vector<int>(30, 1));
    r::zoom_event(rw::Mouse_Left_Click, px_of(30), py_of(-5));
    EXPECT_EQ(r::nb_reflexion_items, 30);
    EXPECT_EQ(reflexion_window()->lines.size(), 30u);
    // 23 ticks and a closing "..." make 24 entries, while the window lists all 30.
    ASSERT_EQ(menu.size(), 24u);
    EXPECT_EQ(menu[22].substr(0, 2), "23");
    EXPECT_EQ(menu[23], "...");
}

// Fitted peaks: scipy's brentq widths from the committed fixture, and the asterisks.
TEST_F(Reflection_Picking, FittedPeaksShowTheirWidthsOrAsterisks) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/curvista/mouse_refs.txt");
    struct Ref {
        float eta, hg, hl, bg, bl, b;
    };
    std::vector<Ref> refs;
    for (std::string l; std::getline(in, l);)
        if (l.rfind("TCH ", 0) == 0) {
            // The first four characters are the tag and its blank; six numbers follow in the order
            // of Ref.
            std::istringstream s(l.substr(4));
            Ref f{};
            s >> f.eta >> f.hg >> f.hl >> f.bg >> f.bl >> f.b;
            refs.push_back(f);
        }
    ASSERT_EQ(refs.size(), 4u);
    for (const Ref &f : refs) {
        curvista_fit::Widths w;
        ASSERT_TRUE(curvista_fit::split_widths(0.1f, f.eta, w, true)) << f.eta;
        EXPECT_NEAR(w.hg, f.hg, 1e-6f) << f.eta;
        EXPECT_NEAR(w.hl, f.hl, 1e-6f) << f.eta;
        EXPECT_NEAR(w.beta_g, f.bg, 1e-6f) << f.eta;
        EXPECT_NEAR(w.beta_l, f.bl, 1e-6f) << f.eta;
        EXPECT_NEAR(w.beta, f.b, 1e-6f) << f.eta;
    }
    // Four patterns at height 10 come first, so the peaks clicked at height 40 are in the fifth.
    for (int k = 0; k < 4; ++k)
        curvista_render_test::add_pattern({20, 30}, {10, 10});
    curvista_render_test::add_pattern({20, 30}, {40, 40});
    cp::zlt_file = true;
    // One entry per peak, in point order. The second has 1.2 as its last value and gets asterisks
    // in place of the five widths.
    df::Profile_parameter = {{500.0f, 0.1f, 0.3f}, {700.0f, 0.1f, 1.2f}};
    window(10, 40, 0, 100);
    r::zoom_event(rw::Mouse_Left_Click, px_of(30), py_of(40));
    Text_Window *w = &screen().windows[r::reflexions_zlt_window];
    ASSERT_EQ(w->lines.size(), 1u);
    EXPECT_EQ(w->lines[0],
              lkrn_runtime::write_fmt("(1X,I6,1X,F10.4,3X,F10.2,2F8.4,2A)",
                                      {2, 30.0f, 700.0f, 0.1f, 1.2f, "  ******", "  ******"}));
    // The same window gains a second line. Its widths are compared with refs[1], so the second TCH
    // line of the fixture must be the one for 0.3.
    r::zoom_event(rw::Mouse_Left_Click, px_of(20), py_of(40));
    EXPECT_EQ(w->lines[1],
              lkrn_runtime::write_fmt("(1X,I6,1X,F10.4,3X,F10.2,7F8.4)",
                                      {1, 20.0f, 500.0f, 0.1f, 0.3f, refs[1].hg, refs[1].hl,
                                       refs[1].bg, refs[1].bl, refs[1].b}));
    EXPECT_EQ(cp::data_file(6).name, "selected_(hkl)");
}

TEST_F(Reflection_Picking, MicrostructureOrdersOfTheClickedReflection) {
    curvista_render_test::add_pattern({0.1f, 0.2f, 0.3f, 0.4f}, {1, 2, 3, 4});
    const int h[4] = {1, 2, 3, 4};
    for (int j = 1; j <= 4; ++j) {
        cp::H_ref(j) = {};
        cp::H_ref(j).h = h[j - 1];
        cp::H_ref(j).hkl_label = "(" + std::to_string(h[j - 1]) + " 0 0)";
    }
    cp::microstructure_plot = true;
    df::mic_indices = true;
    cp::nb_data_files = cp::selected_pattern = 1;
    window(0, 0.5f, 0, 5);
    // The second point, h = 2, is clicked. Whole multiples come first (4 is n = 2), then the
    // halves: 1/2, 3/2 and 4/2.
    r::zoom_event(rw::Mouse_Left_Click, px_of(0.2f), py_of(2));
    Text_Window *w = reflexion_window();
    ASSERT_NE(w, nullptr);
    std::vector<std::string> tails;
    // Keeps the text from the first bracket on, so the number and position before it do not matter
    // here.
    for (const std::string &l : w->lines)
        tails.push_back(l.substr(l.find('(')));
    // (4 0 0) appears twice, once as n = 2 and once as n = 4/2, which is why the count is 5 and
    // not 4.
    const std::vector<std::string> expected = {"(2 0 0)", "(4 0 0)      << n = 2",
                                               "(1 0 0)      << n = 1/2", "(3 0 0)      << n = 3/2",
                                               "(4 0 0)      << n = 4/2"};
    EXPECT_EQ(tails, expected);
    EXPECT_EQ(r::nb_reflexion_items, 5);
}

} // namespace
