// The powder CIF of a refinement read for the plot: the engine's own profile CIF against the
// same run's .prf, and small files of the layout for rows, labels, wavelengths and blocks.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "library/runtime/units.h"
#include "tests/functional/process.h"
#include "tests/plotter-older/result-files/result_files_test.h"

namespace {

namespace cp = curvista_params;
namespace rfiles = curvista_result_files;
namespace fs = std::filesystem;
using Powder_Cif = lkrn_test_support::Result_Files;

const char *Header = "data_PBSO4\n_pd_block_id    PBSO4\n";
const char *Profile_2theta = "loop_\n_pd_proc_2theta_corrected\n_pd_proc_intensity_total\n"
                             "_pd_calc_intensity_total\n";

TEST_F(Powder_Cif, RowsUncertaintiesAndLabels) {
    const std::string text = std::string(Header) + "_diffrn_radiation_wavelength  1.5406\n" +
                             Profile_2theta +
                             "\n"
                             "10.0 123(4) 120.5\n"
                             "10.1 . 121.0\n"
                             "10.2 130 128.25\n"
                             "\n"
                             "10.3 999 999\n"
                             "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n"
                             "_pd_refln_phase_id\n_refln_F_squared_meas\n_refln_d_spacing\n"
                             "1 0 -1 1 12.5 3.0\n"
                             "0.5 0 1 2 1.0 2.0\n";
    ASSERT_EQ(read(file("a.cif", text), 105), 1) << last_box();
    EXPECT_EQ(cp::title_text, "PBSO4");
    ASSERT_EQ(cp::nombre_de_points(1), 2);
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 123.0f);
    EXPECT_FLOAT_EQ(cp::Y(1, 2), 120.5f);
    EXPECT_FLOAT_EQ(cp::X(2, 1), 10.2f);
    EXPECT_FLOAT_EQ(cp::X(2, 3), 10.2f);
    ASSERT_EQ(cp::nombre_de_points(4), 2);
    EXPECT_EQ(cp::H_ref(1).hkl_label, "(   1   0  -1)");
    EXPECT_EQ(cp::H_ref(2).hkl_label, "(   0.50   0.00   1.00)");
    EXPECT_EQ(cp::H_ref(2).tick_row, 2);
    EXPECT_FLOAT_EQ(cp::H_ref(1).f2_meas, 12.5f);
    // 2θ = 2 asin(λ / 2d): 2 asin(1.5406/6) = 29.756587° (numpy).
    EXPECT_NEAR(cp::X(1, 4), 29.756587f, 1e-4);
    EXPECT_EQ(cp::nb_phases, 2);
    EXPECT_EQ(cp::NPAT, 4);
    EXPECT_EQ(cp::data_file(4).legend, "Bragg_position");
    EXPECT_TRUE(cp::powder_cif_read && cp::data_2theta);
}

TEST_F(Powder_Cif, RefusalsAndBlocks) {
    // Reflections of 2θ data need the wavelength.
    const std::string no_wave = std::string(Header) + Profile_2theta +
                                "10.0 1 1\n10.1 2 2\n\nloop_\n_refln_index_h\n_refln_index_k\n"
                                "_refln_index_l\n_refln_d_spacing\n1 0 0 3.0\n";
    EXPECT_EQ(read(file("b.cif", no_wave), 105), 0);
    ASSERT_FALSE(stub.boxes.empty());
    EXPECT_EQ(stub.boxes[0].text, "Wavelength is missing in the CIF file.");
    EXPECT_EQ(stub.boxes[0].title, "Curvista message: CIF file:");
    EXPECT_EQ(cp::NPAT, 0);

    // A profile of a scan tag the reader does not take has no abscissa: refused, not plotted
    // at x = 0.
    stub.boxes.clear();
    cp::NPAT = cp::nb_data_files = 0;
    const std::string scan = std::string(Header) + "_diffrn_radiation_wavelength  1.5406\n" +
                             "loop_\n_pd_meas_2theta_scan\n_pd_proc_intensity_total\n"
                             "_pd_calc_intensity_total\n10.0 1 1\n10.1 2 2\n10.2 3 3\n";
    EXPECT_EQ(read(file("s.cif", scan), 105), 0);
    ASSERT_FALSE(stub.boxes.empty());
    EXPECT_EQ(stub.boxes[0].text, "No 2theta, time-of-flight or d-spacing column in the profile "
                                  "loop of the CIF file.");
    EXPECT_EQ(cp::NPAT, 0);

    // No block id: no profile.
    stub.boxes.clear();
    EXPECT_EQ(read(file("c.cif", std::string(Profile_2theta) + "10.0 1 1\n10.1 2 2\n"), 105), 0);
    ASSERT_FALSE(stub.boxes.empty());
    EXPECT_EQ(stub.boxes[0].text,
              "'_pd_block_id' not detected: No profile data included in the CIF file !!");

    // No reflections: two curves added, no tick row, the difference in its place.
    stub.boxes.clear();
    cp::NPAT = cp::nb_data_files = 0;
    ASSERT_EQ(
        read(file("d.cif", std::string(Header) + Profile_2theta + "10.0 1 1\n10.1 5 2\n"), 105), 1)
        << last_box();
    EXPECT_EQ(cp::NPAT, 3);
    EXPECT_EQ(cp::nb_phases, 0);
    EXPECT_GT(cp::diff_offset, 0.0f);
    EXPECT_LT(cp::diff_offset, 10.0f);

    // A profile tag outside any loop, a blank line before it: no rows (they were read again
    // from the top of the file, for ever).
    cp::NPAT = cp::nb_data_files = 0;
    read(file("g.cif", std::string(Header) + "\n_pd_calc_intensity_total 5\n"), 105);
    EXPECT_EQ(cp::nombre_de_points(1), 0);
    // The same tag after a profile loop that does not name it: the loop's rows once (they were
    // read again and again, the scan meeting the tag after them each time).
    cp::NPAT = cp::nb_data_files = 0;
    ASSERT_EQ(read(file("h.cif", std::string(Header) + Profile_2theta +
                                     "10.0 1 1\n10.1 5 2\n\n_pd_calc_intensity_total 5\n"),
                   105),
              1)
        << last_box();
    EXPECT_EQ(cp::nombre_de_points(1), 2);

    // One point is refused.
    cp::NPAT = cp::nb_data_files = 0;
    stub.boxes.clear();
    EXPECT_EQ(read(file("e.cif", std::string(Header) + Profile_2theta + "10.0 1 1\n"), 105), 0);
    ASSERT_FALSE(stub.boxes.empty());
    EXPECT_EQ(stub.boxes[0].text, "! Erroneous format: NPTS = 1 !");

    // Two diffractograms: the first block after the list, up to its reflections, the file
    // kept for the next one.
    const std::string two =
        "loop_\n_pd_block_diffractogram_id\n P1\n P2\n\n" + std::string(Header) +
        "_diffrn_radiation_wavelength\n 1.5406\n" + Profile_2theta + "10.0 1 1\n10.1 2 2\n\n" +
        "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n"
        "_refln_d_spacing\n1 0 0 3.0\n\n" +
        "_pd_block_id  SECOND\n" + Profile_2theta + "20.0 1 1\n20.1 2 2\n20.2 3 3\n";
    cp::NPAT = cp::nb_data_files = 0;
    ASSERT_EQ(read(file("f.cif", two), 105), 1) << last_box();
    EXPECT_EQ(rfiles::cif_block_count, 2);
    EXPECT_EQ(rfiles::cif_block_index, 1);
    EXPECT_TRUE(cp::multi_pattern_profile);
    EXPECT_TRUE(lkrn_runtime::unit_opened(1));
    EXPECT_EQ(cp::nombre_de_points(1), 2);
    rfiles::lecture_fichier_cif_profile();
    EXPECT_EQ(cp::success_flag, 1);
    EXPECT_EQ(rfiles::cif_block_index, 2);
    EXPECT_EQ(cp::title_text, "SECOND");
    EXPECT_FLOAT_EQ(cp::X(3, 1), 20.2f);
}

TEST_F(Powder_Cif, TimeOfFlightReflectionsShowInD) {
    const std::string text = std::string(Header) +
                             "loop_\n_pd_meas_time_of_flight\n_pd_proc_d_spacing\n"
                             "_pd_meas_intensity_total\n_pd_calc_intensity_total\n"
                             "5000 2.0 10 9\n6000 2.4 20 21\n7000 2.8 15 15\n"
                             "_pd_meas_number_of_points 3\n"
                             "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n"
                             "_refln_d_spacing\n1 1 1 2.2\n2 0 0 2.5\n";
    ASSERT_EQ(read(file("tof.cif", text), 105), 1) << last_box();
    EXPECT_TRUE(cp::data_tof);
    EXPECT_EQ(cp::NPAT, 3);
    EXPECT_EQ(cp::nombre_de_points(4), 0);
    EXPECT_EQ(cp::x_legend_text, cp::legend_tof);
    rfiles::passage_tof_d_cif();
    EXPECT_EQ(cp::NPAT, 4);
    EXPECT_EQ(cp::nombre_de_points(4), 2);
    EXPECT_EQ(cp::data_file(4).legend, "Bragg_position");
    EXPECT_FLOAT_EQ(cp::X(2, 1), 2.4f);
    EXPECT_FLOAT_EQ(cp::X(2, 4), 2.5f);
    rfiles::passage_d_tof_cif();
    EXPECT_EQ(cp::NPAT, 3);
    EXPECT_EQ(cp::nombre_de_points(4), 0);
    EXPECT_FLOAT_EQ(cp::X(2, 1), 6000.0f);
}

// kstr writes the run's profile CIF (Rpa −1) beside its .prf: both read back alike, each
// tick's 2θ from its d within 1e-3° of the .prf's position.
TEST_F(Powder_Cif, EnginesProfileCifMatchesItsPrf) {
    const fs::path run = root / "run";
    fs::create_directories(run);
    for (const auto &e :
         fs::directory_iterator(fs::path(lkrn_test_paths::examples_dir()) / "pbso4n"))
        fs::copy_file(e.path(), run / e.path().filename());
    {
        std::vector<std::string> pcr;
        std::ifstream in(run / "pbso4n.pcr");
        for (std::string l; std::getline(in, l);)
            pcr.push_back(l);
        for (std::size_t i = 0; i + 1 < pcr.size(); ++i)
            if (pcr[i].rfind("!Mat Pcr NLI Rpa", 0) == 0)
                pcr[i + 1] = "   0   1   0  -1   0   0";
        std::ofstream out(run / "pbso4n.pcr");
        for (const auto &l : pcr)
            out << l << "\n";
    }
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, run);
    ASSERT_EQ(r.status, 0) << r.out;

    cp::deallocate_arrays();
    store(15, 4000, 300);
    ASSERT_EQ(read((run / "pbso4n.prf").string(), 101), 1) << last_box();
    const int n_prf = cp::nombre_de_points(1), r_prf = cp::nombre_de_points(4);
    std::vector<float> x(cp::X.column(1).begin(), cp::X.column(1).begin() + n_prf);
    std::vector<float> yo(cp::Y.column(1).begin(), cp::Y.column(1).begin() + n_prf);
    std::vector<float> yc(cp::Y.column(2).begin(), cp::Y.column(2).begin() + n_prf);
    std::vector<float> ticks(cp::X.column(4).begin(), cp::X.column(4).begin() + r_prf);

    cp::deallocate_arrays();
    store(15, 4000, 300);
    ASSERT_EQ(read((run / "PBSO4_prof.cif").string(), 105), 1) << last_box();
    const int n = cp::nombre_de_points(1);
    ASSERT_GE(n, 2918);
    ASSERT_LE(n, n_prf);
    for (int i = 1; i <= n; ++i) {
        ASSERT_NEAR(cp::X(i, 1), x[static_cast<std::size_t>(i - 1)], 1e-3) << i;
        ASSERT_FLOAT_EQ(cp::Y(i, 1), yo[static_cast<std::size_t>(i - 1)]) << i;
        // The .prf keeps two decimals.
        ASSERT_NEAR(cp::Y(i, 2), yc[static_cast<std::size_t>(i - 1)], 1e-2) << i;
    }
    // The CIF lists the reflections of the measured range, each one a tick of the .prf. Its
    // d has five decimals: at high angle their rounding alone moves 2θ by up to
    // 2 tanθ · 0.5e-5/d rad, which is added to the 1e-3°.
    const int r_cif = cp::nombre_de_points(4);
    EXPECT_GT(r_cif, 150);
    EXPECT_LE(r_cif, r_prf);
    const double rad = 3.14159265358979 / 180.0;
    for (int k = 1; k <= r_cif; ++k) {
        float nearest = 1e9f;
        for (float t : ticks)
            nearest = std::min(nearest, std::fabs(cp::X(k, 4) - t));
        const double theta = cp::X(k, 4) * rad / 2.0;
        const double d = cp::longueur_d_onde(1) / (2.0 * std::sin(theta));
        EXPECT_LT(nearest, 1e-3 + 2.0 * std::tan(theta) * 0.5e-5 / d / rad)
            << k << " " << cp::X(k, 4);
    }
}

} // namespace
