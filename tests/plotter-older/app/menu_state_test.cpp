// Menu entries and buttons against what the plot holds, the button-pair toggles and the
// clearing of the plot.
#include "plotter-older/app/menu_state.h"

#include <functional>
#include <string>
#include <vector>

#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/menus.h"
#include "plotter-older/app/toolbars.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace rw = lkrn_realwin;

// Both ends are included, so range(302, 311) gives ten ids; a first above last gives an empty
// list.
std::vector<int> range(int first, int last) {
    std::vector<int> out;
    for (int id = first; id <= last; ++id)
        out.push_back(id);
    return out;
}
// Appends the lists in the order given and keeps repeats, which would only have an id checked
// twice.
std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Keeps only the grey and check bits, so other flags on an entry cannot upset a comparison. An id
// the menu lacks is reported as a failure and gives -1, which lets the remaining ids still be
// checked.
int state_of(int id) {
    const rw::Menu_Item_Type *m = app::menu_item(id);
    EXPECT_NE(m, nullptr) << id;
    return m ? m->flags & (rw::MF_GRAYED | rw::MF_CHECKED) : -1;
}

class Menu_State : public lkrn_test_support::Kit_Test {
protected:
    void SetUp() override {
        Kit_Test::SetUp();
        cp::allocate_arrays();
        curvista_defaults::init_param();
        app::menu_definition();
        app::powder_toolbar_definition();
        app::single_crystal_toolbar_definition();
    }
    // The parameters are reset while the arrays are still allocated, and the kit's own teardown
    // comes last.
    void TearDown() override {
        curvista_defaults::init_param();
        cp::deallocate_arrays();
        Kit_Test::TearDown();
    }
    // Nothing held and every flag clear.
    static void nothing_held() {
        // The defaults go in first, so the values set below stand whatever init_param chose.
        curvista_defaults::init_param();
        cp::NPAT = cp::nb_data_files = cp::nb_extra_patterns = 0;
        cp::x_space = 1;
        cp::data_2theta = cp::write_file_names = false;
    }
    static void one_2theta_file(int files) {
        nothing_held();
        // No pattern is read: only the counts and the flag change, so the menus are tested on
        // state alone.
        cp::NPAT = cp::nb_data_files = files;
        cp::data_2theta = true;
    }
};

// The two id lists are samples: an id in neither is not checked for that case. The last member is
// the state expected of powder button 23.
struct Menu_Case {
    const char *plot;
    std::function<void()> hold;
    std::vector<int> enabled, grey;
    int profile_button;
};

TEST_F(Menu_State, EntriesFollowWhatThePlotHolds) {
    const std::vector<int> step_16_2 = {605, 606, 607, 601, 602, 603, 604, 608, 609, 610,
                                        611, 612, 616, 617, 618, 619, 620, 627, 621, 622};
    const Menu_Case cases[] = {
        {"nothing held", [] { nothing_held(); },
         join({{205, 213, 216},
               range(302, 311),
               {316},
               range(403, 409),
               range(411, 416),
               {501},
               range(502, 507),
               {604, 608, 609},
               range(617, 620),
               range(803, 819),
               {821}}),
         join({{121, 122, 401, 402, 417, 418, 419, 512},
               range(601, 603),
               {605},
               range(610, 613),
               {616, 621, 622, 626, 627},
               range(800, 802)}),
         rw::TBSTATE_HIDDEN},
        {"one 2theta file",
         [] { one_2theta_file(1); },
         join({{121, 122, 203, 512, 219, 401}, step_16_2}),
         {211},
         rw::TBSTATE_ENABLED},
        {"one file in d",
         [] {
             // The helper puts x_space back to 1, so the 3 has to be set after it. The other cases
             // that add flags to a held file keep the same order.
             one_2theta_file(1);
             cp::x_space = 3;
         },
         {605, 621, 216},
         {121, 122, 612, 217, 218, 219},
         rw::TBSTATE_HIDDEN},
        {"two files",
         [] { one_2theta_file(2); },
         {602, 601, 603, 204, 211},
         {605, 610, 612, 627, 621, 512, 121},
         rw::TBSTATE_HIDDEN},
        {"three files", [] { one_2theta_file(3); }, {601, 603}, {602}, rw::TBSTATE_HIDDEN},
        {"Williamson-Hall plot from one file",
         [] {
             one_2theta_file(1);
             cp::whp_plot = cp::microstructure_plot = true;
         },
         {509, 510, 626},
         {508, 511},
         rw::TBSTATE_HIDDEN},
        {"Kestrand .PRF on screen",
         [] {
             one_2theta_file(1);
             cp::kestrand_prf_read = cp::rietveld_file_loaded = cp::prf_on_screen = true;
         },
         join({range(701, 709), {402, 800, 801, 802}}), join({{213, 216, 501}, range(502, 507)}),
         rw::TBSTATE_ENABLED},
    };
    for (const Menu_Case &c : cases) {
        SCOPED_TRACE(c.plot);
        // Menus and toolbar are built afresh so that no case inherits the flags of the one before.
        // The state must be in place before modification_menus, which derives the flags from it.
        app::menu_definition();
        app::powder_toolbar_definition();
        c.hold();
        app::modification_menus();
        // The comparison is with the masked flags, so an entry that is enabled but checked fails
        // too.
        for (int id : c.enabled)
            EXPECT_EQ(state_of(id), rw::MF_ENABLED) << id;
        for (int id : c.grey)
            EXPECT_EQ(state_of(id), rw::MF_GRAYED) << id;
        EXPECT_EQ(app::powder_button(23).state, c.profile_button);
    }
}

TEST_F(Menu_State, WithNothingHeldTheFileMenuKeepsItsStartStates) {
    nothing_held();
    app::modification_menus();
    for (int id : {101, 102, 103, 110, 115, 127})
        EXPECT_EQ(state_of(id), rw::MF_ENABLED) << id;
    for (int id : {113, 114, 116, 117, 119, 120, 125, 126, 130})
        EXPECT_EQ(state_of(id), rw::MF_GRAYED) << id;
    EXPECT_EQ(app::menu_header("&Smoothing")->flags & rw::MF_GRAYED, rw::MF_GRAYED);
    // Points "Save &as ..." header, enabled outside a microstructure plot.
    EXPECT_EQ(app::menu_header("Save &as ...")->flags & rw::MF_GRAYED, 0);
    // With the flag clear, 803 is plainly enabled; setting it must check 803 and leave its
    // neighbour 804 unchecked.
    cp::write_file_names = true;
    app::modification_menus();
    EXPECT_EQ(state_of(803), rw::MF_CHECKED);
    EXPECT_EQ(state_of(804), rw::MF_ENABLED);
    // The reset greys what depends on the data again.
    app::redefinition_menus();
    // Entry 503 shows the reset at work, since holding nothing leaves 502 to 507 enabled. The
    // expression 627 - 1 is simply entry 626.
    for (int id : {121, 201, 219, 503, 612, 627 - 1, 820})
        EXPECT_EQ(state_of(id), rw::MF_GRAYED) << id;
    EXPECT_EQ(state_of(127), rw::MF_ENABLED);
}

TEST_F(Menu_State, ButtonPairsToggleByTheirExactNames) {
    auto shown = [](int pos) { return app::powder_button(pos).state == rw::TBSTATE_ENABLED; };
    // Starting from 0 makes the first call the one that shows the pair.
    cp::prf_button_state = 0;
    app::modif_toolbar("prf");
    EXPECT_TRUE(shown(46) && shown(47));
    EXPECT_EQ(cp::prf_button_state, 1);
    // Trailing blanks are ignored, so this is a second toggle and hides the pair again.
    app::modif_toolbar("prf      ");
    EXPECT_FALSE(shown(46) || shown(47));
    EXPECT_EQ(cp::prf_button_state, 0);
    // Case does matter: had this name matched, the pair would be showing and the state would be 1.
    app::modif_toolbar("PRF");
    EXPECT_FALSE(shown(46) || shown(47));
    EXPECT_EQ(cp::prf_button_state, 0);
    // The hkl pair carries the entry that steps to a chosen reflexion.
    cp::hkl_button_state = 0;
    app::modif_toolbar("hkl");
    EXPECT_TRUE(shown(43) && shown(44));
    EXPECT_EQ(state_of(220), rw::MF_ENABLED);

    cp::powder_navigation_buttons = 0;
    app::modif_powder_toolbar();
    for (int pos = 10; pos <= 22; ++pos)
        EXPECT_TRUE(shown(pos)) << pos;
    EXPECT_EQ(cp::powder_navigation_buttons, 1);

    // The clearing is called with the single crystal toolbar set, yet the powder buttons must all
    // end up hidden.
    app::set_single_crystal_toolbar();
    app::effacer_ecran();
    for (int pos : join({range(10, 22), {43, 44, 46, 47, 49, 50}}))
        EXPECT_EQ(app::powder_button(pos).state, rw::TBSTATE_HIDDEN) << pos;
    // The states seen here are 0 or 1, so a sum of 0 means that each of the four was reset.
    EXPECT_EQ(cp::powder_navigation_buttons + cp::hkl_button_state + cp::prf_button_state +
                  cp::dist_button_state,
              0);
    EXPECT_EQ(state_of(220), rw::MF_GRAYED);
    // Clearing only hides the pair; the next toggle must bring it back.
    cp::prf_button_state = 0;
    app::modif_toolbar("prf");
    EXPECT_TRUE(shown(46) && shown(47));
    EXPECT_EQ(cp::prf_button_state, 1);
}

} // namespace
