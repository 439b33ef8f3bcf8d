// The older fit-input files of the current job, byte for byte against gfortran's records
// (scripts/fixtures/make_curvista_zolta_fixtures.sh).
#include "plotter-older/peak-fitting/tof_diffraction.h"
#include "tests/plotter-older/peak-fitting/peak_fitting_test.h"

namespace {

using lkrn_test_support::file_lines;
using lkrn_test_support::Peak_Fit;
namespace cp = curvista_params;
namespace cwpv = cw_diffraction_pv;
namespace tofd = tof_diffraction;
namespace fit = curvista_fit;
namespace fs = std::filesystem;

// Checks the constant-wavelength and time-of-flight fit-input writers. Each test loads its
// settings into namespace-level parameters, puts an older output file in place, calls the writer
// and compares the new file line by line with a stored reference. The fixture first sets one
// pattern and its format code, which the writers read from shared state.
std::vector<std::string> reference(const char *name) {
    return file_lines(fs::path(LATKERN_TEST_DATA) / "curvista/peak_fitting" / name);
}

class Zolta_Files : public Peak_Fit {
protected:
    void SetUp() override {
        Peak_Fit::SetUp();
        cp::NPAT = 1;
        // Differs from the inst of 1 set in the first test, so the file shows which of the two was
        // used.
        cp::KS_format(1) = 10;
    }
};

TEST_F(Zolta_Files, ConstantWavelengthInputMatchesGfortran) {
    reset_job();
    cp::data_file_name = (root / "lab6_test.xye").string();
    cwpv::ain = 20.95f;
    cwpv::afin = 21.65f;
    cwpv::nbac = 2;
    cwpv::npeak = 2;
    cwpv::inst = 1; // the pattern's code wins
    cwpv::inte = 0;
    cwpv::jobt = 1;
    cwpv::cont = 0;
    cwpv::cwl_fit_conditions.max_cycles = 30;
    cwpv::cwl_fit_conditions.weight_mode = 1;
    cwpv::lambda1 = 1.540598f;
    cwpv::lambda2 = 1.54439f;
    const float g[9] = {0.5f, 0, 0, 0.01f, -0.005f, 0.004f, 0.002f, 0.35f, 0};
    const int gc[9] = {1, 0, 0, 1, 0, 1, 0, 1, 0};
    for (int i = 1; i <= 9; ++i) {
        cwpv::param(i) = g[i - 1];
        cwpv::code(i) = std::int16_t(gc[i - 1]);
    }
    const float pk[2][4] = {{21.28f, 1234.5f, 0.05f, 0.1f}, {21.40f, 300.25f, -0.01f, 0.0f}};
    const int pc[2][4] = {{1, 1, 1, 0}, {1, 1, 0, 0}};
    for (int j = 0; j < 2; ++j)
        for (int m = 0; m < 4; ++m) {
            // Slots 1 to 9 are global and two are left for the background, so peaks start at 12.
            // The second peak's 300.25 (j = 1, m = 1) lands in slot 17.
            cwpv::param(12 + 4 * j + m) = pk[j][m];
            cwpv::code(12 + 4 * j + m) = std::int16_t(pc[j][m]);
        }
    // 19 in all, which is also the last slot filled above: 12 + 4 + 3.
    cwpv::cwl_param_vector.n_par = 9 + 2 + 8;
    // The temporary stream closes at the end of this statement, so the old text is on disk before
    // the writer runs. Any of it left over would break the comparison.
    std::ofstream(root / "old_zolta_CWL.pik") << "an older file\nwith two lines\n";

    fit::save_as_zolta_cwl_file();
    EXPECT_EQ(file_lines(root / "old_zolta_CWL.pik"), reference("old_zolta_CWL.ref"));
    // One wavelength: mode 2.
    cwpv::jobt = 2;
    fit::save_as_zolta_cwl_file();
    // Two right-aligned fields of six characters on the second line; the first holds the new jobt.
    EXPECT_EQ(file_lines(root / "old_zolta_CWL.pik")[1].substr(50, 12), "     2     0");
}

TEST_F(Zolta_Files, TimeOfFlightInputMatchesGfortran) {
    // The blanks around the name are part of the test input.
    fit::short_file_name = "  PG3_17541_LaB6.xye ";
    tofd::tof_init = 37900.0f;
    tofd::tof_fin = 38800.0f;
    tofd::nbac_tof = 2;
    tofd::npeak_tof = 1;
    tofd::inst_tof = 3;
    tofd::cont_tof = 0;
    tofd::dtt1 = 22591.86f;
    auto &c = tofd::tof_fit_conditions;
    c.max_cycles = 30;
    c.weight_mode = 1;
    c.corr_limit_pct = 50;
    c.max_change_pct = 12.5f;
    const float g[6] = {0.5f, 0.03f, 100.0f, 20.0f, 0.0f, 0.1f};
    for (int i = 1; i <= 6; ++i) {
        tofd::param(i) = g[i - 1];
        tofd::code(i) = std::int16_t(i == 4);
    }
    tofd::bac_pos_tof[0] = 37900.0f;
    tofd::bac_pos_tof[1] = 38800.0f;
    // Two background values follow the six globals, so the peak's six values take slots 9 to 14.
    tofd::param(7) = 120.5f;
    tofd::param(8) = 118.25f;
    tofd::code(7) = tofd::code(8) = 1;
    const float pk[6] = {38379.5f, 5000.0f, 0.0f, 0.01f, -0.002f, 0.0f};
    const int pc[6] = {1, 1, 0, 1, 1, 0};
    for (int m = 0; m < 6; ++m) {
        tofd::param(9 + m) = pk[m];
        tofd::code(9 + m) = std::int16_t(pc[m]);
    }
    // One line of 5000 characters, so that a file overwritten without being cut short would keep a
    // visible tail.
    std::ofstream(root / "old_zolta_TOF.pik") << std::string(5000, 'x') << "\n";

    fit::save_as_zolta_tof_file();
    EXPECT_EQ(file_lines(root / "old_zolta_TOF.pik"), reference("old_zolta_TOF.ref"));
}

} // namespace
