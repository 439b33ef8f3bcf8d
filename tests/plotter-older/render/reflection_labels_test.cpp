// The labels above the Bragg ticks of a refinement plot, as the kit receives them.
#include "tests/plotter-older/render/render_test.h"

#include <string>
#include <vector>

#include "gui-kit/realwin.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace r = curvista_render;
namespace rw = lkrn_realwin;
using namespace curvista_render_test;

class Reflection_Labels : public lkrn_test_support::Kit_Test {
protected:
    rw::Graphics_Context gc;
    void SetUp() override {
        Kit_Test::SetUp();
        fresh_store();
        gc = rw::bitmap_context(rw::create_bitmap(800, 600));
        // Observed and calculated profiles, the difference, then three ticks of phase 1.
        add_pattern({10, 29, 30, 31, 50, 90}, {0, 20, 70, 30, 10, 100});
        add_pattern({10, 29, 30, 31, 50, 90}, {0, 25, 60, 40, 12, 100});
        add_pattern({10, 90}, {0, 0});
        add_pattern({30, 30.000004f, 50}, {-5, -5, -5});
        const char *labels[3] = {"(  1  0  1)", "(  0  1  1)", "(  2  0  0)"};
        for (int j = 1; j <= 3; ++j) {
            cp::H_ref(j) = {};
            cp::H_ref(j).tick_row = 1;
            cp::H_ref(j).wave_index = 1;
            cp::H_ref(j).hkl_label = labels[j - 1];
        }
        cp::kestrand_prf_read = true;
        cp::reflexions_file_loaded = false;
        cp::reflexion_texts_from_file = true;
        r::write_positions = r::write_d_in_search = r::auto_search_shown = false;
        cp::write_indices_reflexion.fill(false);
        cp::write_position_reflexion.fill(false);
        cp::write_d_reflexion.fill(false);
        cp::write_indices_reflexion(1) = true;
        cp::x_space = 1;
        cp::nb_data_files = 1;
        cp::selected_pattern = 1;
        cp::longueur_d_onde(1) = 1.5406f;
        cp::zoom_active = true;
        cp::x_min_user = 10, cp::x_max_user = 90, cp::y_min_user = 0, cp::y_max_user = 100;
        r::dessin();
    }
    void TearDown() override {
        cp::kestrand_prf_read = false;
        cp::reflexion_texts_from_file = false;
        r::write_positions = false;
        cp::x_space = 1;
        rw::record_texts(false);
        Kit_Test::TearDown();
    }
    std::vector<std::string> labels() {
        rw::record_texts(true);
        r::display_reflexion_text(gc);
        std::vector<std::string> t;
        for (const rw::Drawn_Text &d : rw::recorded_texts())
            t.push_back(d.text);
        return t;
    }
};

TEST_F(Reflection_Labels, CoincidentReflectionsShareOneLabelAboveTheProfiles) {
    EXPECT_EQ(labels(), (std::vector<std::string>{"(  1  0  1)  (  0  1  1)", "(  2  0  0)"}));
    // The tick curve now holds each label's height: the highest of the observed points at
    // and before the next one, and the calculated one there.
    EXPECT_FLOAT_EQ(cp::Y(1, 4), 70);
    EXPECT_FLOAT_EQ(cp::Y(3, 4), 100);
    EXPECT_FLOAT_EQ(cp::Y(2, 4), -5);
    // 70 lies at 510 - 4.2 * 70 pixels; the label 0.025 above it.
    EXPECT_NEAR(rw::recorded_texts()[0].y, (510 - 4.2f * 70) / 600 - 0.025f, 1e-5);
}

TEST_F(Reflection_Labels, SecondWavelengthAndHiddenPhasesGetNone) {
    cp::H_ref(1).wave_index = 2;
    cp::H_ref(3).tick_row = 2;
    EXPECT_EQ(labels(), (std::vector<std::string>{"(  0  1  1)"}));
}

TEST_F(Reflection_Labels, PositionsAndDSpacings) {
    r::write_positions = true;
    cp::write_position_reflexion(1) = true;
    cp::write_d_reflexion(1) = true;
    cp::X(2, 4) = 70; // no merging here
    // numpy: 1.5406 / (2 sin(radians(15))) = 2.97622...
    std::vector<std::string> t = labels();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0], "(  1  0  1)       30.0000 [d = 2.9762 A]");
    cp::x_space = 3;
    t = labels();
    EXPECT_EQ(t[0], "(  1  0  1)       30.0000");
    // Positions alone, and d alone.
    cp::x_space = 1;
    cp::reflexion_texts_from_file = false;
    cp::write_position_reflexion(1) = false;
    EXPECT_EQ(labels()[0], " [d = 2.9762 A]");
}

TEST_F(Reflection_Labels, PropagationVectorSuffix) {
    cp::H_ref(3).kvec_index = 12;
    cp::H_ref(1).kvec_index = 3;
    // The suffix follows the merged indices.
    EXPECT_EQ(labels(),
              (std::vector<std::string>{"(  1  0  1)  (  0  1  1) + k3", "(  2  0  0) + k12"}));
    // Ticks from a reflections file (the curve after the three files) never get it.
    cp::reflexions_file_loaded = true;
    cp::nb_data_files = 3;
    EXPECT_EQ(labels(), (std::vector<std::string>{"(  1  0  1)  (  0  1  1)", "(  2  0  0)"}));
}

TEST_F(Reflection_Labels, WithNothingDrawnTheFirstPatternsWavelengthIsTaken) {
    r::write_positions = true;
    cp::write_position_reflexion(1) = true;
    cp::write_d_reflexion(1) = true;
    cp::nb_data_files = 3;
    for (int k = 1; k <= 4; ++k)
        cp::trace_pattern(k) = false;
    cp::longueur_d_onde(2) = 0.5f;
    const std::vector<std::string> t = labels();
    ASSERT_FALSE(t.empty());
    EXPECT_NE(t[0].find("[d = 2.9762 A]"), std::string::npos) << t[0];
}

} // namespace
