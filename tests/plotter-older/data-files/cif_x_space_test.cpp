// The x-space switch on a time-of-flight powder CIF: its own d column, and its reflections
// shown only while x is d.
#include <string>

#include "plotter-older/result-files/cvl_prf_cif.h"
#include "tests/plotter-older/data-files/data_files_test.h"

namespace {

using Cif_X_Space = lkrn_test_support::Data_Files;
namespace cp = curvista_params;
namespace rfiles = curvista_result_files;
namespace df = curvista_data_files;

TEST_F(Cif_X_Space, TimeOfFlightToDAndBack) {
    // The file holds two scan points with both time of flight and d, and one reflection known by
    // its d alone, so it has no place on a time-of-flight axis.
    const std::string text = "data_X\n_pd_block_id  X\n"
                             "loop_\n_pd_meas_time_of_flight\n_pd_proc_d_spacing\n"
                             "_pd_meas_intensity_total\n_pd_calc_intensity_total\n"
                             "5000 2.0 10 9\n6000 2.4 20 21\n\n"
                             "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n"
                             "_refln_d_spacing\n1 1 1 2.2\n";
    cp::data_file_name = file("tof.cif", text);
    cp::current_format = 105;
    rfiles::lecture_rietveld_file();
    ASSERT_EQ(cp::success_flag, 1) << last_box();
    // The reflection is not yet a pattern here.
    ASSERT_EQ(cp::NPAT, 3);
    df::transf_x_space("tof", "d");
    // Going to d adds the reflections as a fourth pattern, with one point for the single row. The
    // abscissae become the d values of the file, 2.0 for the first point.
    EXPECT_EQ(cp::NPAT, 4);
    EXPECT_EQ(cp::nombre_de_points(4), 1);
    EXPECT_EQ(cp::data_file(4).legend, "Bragg_position");
    EXPECT_FLOAT_EQ(cp::X(1, 1), 2.0f);
    EXPECT_EQ(cp::x_legend_text, cp::legend_d);
    df::transf_x_space("d", "tof");
    // Going back must take the fourth pattern away and clear its point count, or stale marks would
    // remain. The times return as read: 6000 for the second point.
    EXPECT_EQ(cp::NPAT, 3);
    EXPECT_EQ(cp::nombre_de_points(4), 0);
    EXPECT_FLOAT_EQ(cp::X(2, 1), 6000.0f);
}

} // namespace
