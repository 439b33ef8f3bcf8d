// Which table gives a drawn curve its look and name, for each kind of plot.
#include "plotter-older/result-files/plot_features.h"

#include <gtest/gtest.h>

#include "plotter-older/core/curvista_params.h"

namespace {

namespace cp = curvista_params;

class Plot_Features : public ::testing::Test {
protected:
    void SetUp() override {
        // Other tests of this program leave the readers' flags as a read set them.
        cp::kestrand_prf_read = cp::jana_prf_read = cp::rietan_pat_read = false;
        cp::powder_cif_read = cp::xnd_prf_read = cp::xnd_hkl_file = false;
        cp::debvin_gra_read = cp::zlt_file_read = cp::microstructure_plot = false;
        cp::linear_fit_curve = cp::cgf_shown = cp::raw_file_added = false;
        cp::marker_changed = cp::color_changed = cp::style_changed = false;
        cp::pen_width_changed = false;
        cp::nb_extra_patterns = 0;
        cp::plot_step = 1;
        cp::Max_Patterns = 6;
        cp::Max_Points = 10;
        cp::Max_Refl = 5;
        cp::allocate_arrays();
        for (int n = 1; n <= 6; ++n) {
            cp::pattern(n) = {100 + n, 1, 1.0f, 1, 1};
            cp::set_pattern(n) = {200 + n, 2, 2.0f, 2, 2};
            cp::PRF_pattern(n) = {300 + n, 3, 3.0f, 3, 3};
            cp::ZLT_pattern(n) = {400 + n, 4, 4.0f, 4, 4};
            cp::MIC_pattern(n) = {500 + n, 5, 5.0f, 5, 5};
            cp::data_file(n).full_name = "/data/run/scan" + std::to_string(n) + ".xy";
        }
        cp::prf_file_short_name = "pbso4.prf";
        cp::data_file_short_name = "fit.xrf";
    }
    void TearDown() override {
        cp::deallocate_arrays();
        cp::plot_step = 1;
        cp::kestrand_prf_read = cp::debvin_gra_read = cp::zlt_file_read = false;
        cp::microstructure_plot = false;
        cp::nb_extra_patterns = 0;
        cp::color_changed = false;
    }
};

TEST_F(Plot_Features, EachPlotKindItsTable) {
    cp::kestrand_prf_read = true;
    curvista_features::get_plot_features(4);
    EXPECT_EQ(cp::current_color, 304);
    EXPECT_EQ(cp::current_name, "pbso4.prf");
    // Drawn downwards: the ordinary table, the settings' looks and the file's own name.
    cp::plot_step = -1;
    curvista_features::get_plot_features(2);
    EXPECT_EQ(cp::current_color, 202);
    EXPECT_EQ(cp::current_name, "scan2.xy");
    EXPECT_EQ(cp::working_directory, "/data/run/");
    cp::plot_step = 1;
    cp::kestrand_prf_read = false;

    // A three-curve file: slot 4 falls to the ordinary table.
    cp::debvin_gra_read = true;
    curvista_features::get_plot_features(3);
    EXPECT_EQ(cp::current_color, 303);
    curvista_features::get_plot_features(4);
    EXPECT_EQ(cp::current_color, 204);
    cp::debvin_gra_read = false;

    cp::zlt_file_read = true;
    curvista_features::get_plot_features(5);
    EXPECT_EQ(cp::current_marker, 4);
    EXPECT_EQ(cp::current_name, "fit.xrf");
    cp::zlt_file_read = false;

    cp::microstructure_plot = true;
    curvista_features::get_plot_features(6);
    EXPECT_EQ(cp::current_color, 506);
    cp::microstructure_plot = false;

    // A computed curve: nothing imposed from the settings; a changed colour is kept.
    cp::nb_extra_patterns = 1;
    curvista_features::get_plot_features(1);
    EXPECT_EQ(cp::current_color, 101);
    EXPECT_EQ(cp::current_style, 1);
    cp::nb_extra_patterns = 0;
    cp::color_changed = true;
    curvista_features::get_plot_features(1);
    EXPECT_EQ(cp::current_color, 101);
    EXPECT_EQ(cp::current_style, 2);

    // A path without a folder.
    cp::data_file(1).full_name = "scan.xy";
    curvista_features::get_plot_features(1);
    EXPECT_EQ(cp::current_name, "scan.xy");
    EXPECT_EQ(cp::working_directory, "");
}

} // namespace
