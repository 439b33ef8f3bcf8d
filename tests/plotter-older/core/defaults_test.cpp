// The start values of the plot state, the legends byte for byte, the log of a plotter folder
// known or not, and the copy of the settings' curve features.
#include "plotter-older/core/defaults.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "library/runtime/clock.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "tests/support/curvista_seam_stub.h"

namespace {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;

// Checks what init_param writes into the plot state, what definition_couleurs copies from the
// settings, and what the log writer puts in its file and window. The arrays are allocated before
// each Defaults test, because both functions fill them by index. The state is global and CURVISTA
// belongs to the whole process, so TearDown frees the arrays and restores the variable, or unsets
// it if it was not set before.
class Defaults : public ::testing::Test {
protected:
    std::optional<std::string> saved;
    void SetUp() override {
        if (const char *v = std::getenv("CURVISTA"))
            saved = v;
        cp::Max_Patterns = 15;
        cp::Max_Points = 100;
        cp::Max_Refl = 50;
        cp::allocate_arrays();
    }
    void TearDown() override {
        cp::deallocate_arrays();
        if (saved)
            setenv("CURVISTA", saved->c_str(), 1);
        else
            unsetenv("CURVISTA");
    }
};

TEST_F(Defaults, StartValues) {
    // Filled over all 100 points to show how far the reset reaches: points 1 to 30 become zero,
    // and 31 to 100 keep their 7.
    for (int i = 1; i <= 100; ++i)
        cp::ALOW(i) = cp::AHIGH(i) = 7.0f;
    cp::p2(3) = 4.0f;
    cp::H_ref(9).h = 3;
    cp::H_ref(9).hkl_label = "(  1  2  3)";
    cp::NPAT = 4;
    cp::x_min_user = 5.0f;
    cp::command_file_extension = ".bat";
    curvista_defaults::init_param();
    for (int i = 1; i <= cp::Max_Patterns; ++i) {
        // The limits start inverted, minimum at 1.0E9 and maximum at -1.0E9, so that the first
        // ordinary data value replaces both.
        EXPECT_EQ(cp::Xmin(i), 1.0E9f);
        EXPECT_EQ(cp::Xmax(i), -1.0E9f);
        EXPECT_EQ(cp::Ymin(i), 1.0E9f);
        EXPECT_EQ(cp::Ymax(i), -1.0E9f);
        EXPECT_EQ(cp::KS_format(i), -99);
        EXPECT_TRUE(cp::trace_pattern(i));
        EXPECT_EQ(cp::coef_mult_Y(i), 1.0f);
        EXPECT_EQ(cp::total_offset_X(i), 0.0f);
    }
    for (int i = 1; i <= 30; ++i)
        EXPECT_EQ(cp::ALOW(i) + cp::AHIGH(i), 0.0f) << i;
    for (int i = 31; i <= 100; ++i)
        EXPECT_EQ(cp::ALOW(i), 7.0f) << i;
    EXPECT_EQ(cp::p2(3), 4.0f); // not reset
    EXPECT_EQ(cp::H_ref(9).h, 0);
    EXPECT_TRUE(cp::H_ref(9).hkl_label.empty());
    EXPECT_EQ(cp::NPAT, 0);
    EXPECT_EQ(cp::x_min_user, 1.0E9f);
    EXPECT_EQ(cp::x_max_data, -1.0E9f);
    EXPECT_EQ(cp::x_range, -1.0f);
    EXPECT_EQ(cp::command_file_extension, ".cmd");
    EXPECT_EQ(cp::current_format, 1);
    EXPECT_EQ(cp::epsilon, 1.0E-6f);
    EXPECT_EQ(cp::prf_diff_shift, 0.1875f);
    EXPECT_EQ(cp::default_wavelength, 1.54060f);
    EXPECT_EQ(cp::fe_ka2_wavelength, 1.94002f);
    EXPECT_TRUE(cp::y_scale_linear);
    EXPECT_FALSE(cp::y_scale_log);
    EXPECT_EQ(cp::format_uxd_multi, 56);
    EXPECT_EQ(cp::last_prf_format, 106);
    EXPECT_EQ(cp::searched_peak_kind, 1);
    EXPECT_EQ(cp::seq_selection_2, -1);
    EXPECT_EQ(cp::trace_section.size(), 7);
    EXPECT_TRUE(cp::trace_section(7));
}

TEST_F(Defaults, LegendsAreWindows1252Bytes) {
    curvista_defaults::init_param();
    // 0xC5 is the angstrom letter and 0xB0 the degree sign, one byte each in Windows-1252; in
    // UTF-8 each would take two bytes and the comparison would fail.
    EXPECT_EQ(cp::legend_q, std::string("Q (") + char(0xC5) + "-1)");
    EXPECT_EQ(cp::legend_fwhm, std::string("FWHM (") + char(0xB0) + ")");
    EXPECT_EQ(cp::legend_stl, std::string("sinTheta / lambda (") + char(0xC5) + "-1)");
    // Both percent signs are really in the stored text, as a plain string literal does not fold
    // them into one.
    EXPECT_EQ(cp::legend_strain, "strain (%% x10000)");
    EXPECT_EQ(cp::legend_beta_over_d_star_squared, "(beta* / d*)2 ");
    EXPECT_EQ(cp::legend_2theta, "2 Theta (deg.)");
}

TEST_F(Defaults, TheLogGoesToThePlotterFolderOnlyWhenCurvistaIsSet) {
    unsetenv("CURVISTA");
    curvista_defaults::init_param();
    EXPECT_TRUE(cp::curvista_directory.empty());
    EXPECT_FALSE(cp::curvista_env_set);
    EXPECT_EQ(cp::log_file, "curvista.log");
    // The variable is read during init_param, so it has to be set before the call. The final slash
    // is dropped from the folder, and the log path gets exactly one separator.
    setenv("CURVISTA", "/opt/curvista/", 1);
    curvista_defaults::init_param();
    EXPECT_EQ(cp::curvista_directory, "/opt/curvista");
    EXPECT_EQ(cp::log_file, "/opt/curvista/curvista.log");
}

TEST_F(Defaults, CurveFeaturesComeFromTheSettings) {
    // Offsets of 100, 200 and 300 keep the four settings tables apart, so a colour copied from the
    // wrong table would show.
    for (int i = 1; i <= cp::Max_Patterns; ++i) {
        cp::set_pattern(i) = {i, 2, 1.5f, 1, 1};
        cp::set_MIC_pattern(i) = {100 + i, 3, 2.0f, 0, 2};
        cp::set_PRF_pattern(i) = {200 + i, 4, 1.0f, 1, 1};
        cp::set_ZLT_pattern(i) = {300 + i, 5, 1.0f, 1, 1};
    }
    curvista_defaults::definition_couleurs();
    EXPECT_EQ(cp::pattern(15).color, 15);
    EXPECT_EQ(cp::MIC_pattern(15).color, 115);
    EXPECT_EQ(cp::PRF_pattern(4).color, 204);
    // Only the first four PRF curves are copied: slot 5 stays 0 although its setting holds 205.
    // The ZLT curves stop after five in the same way.
    EXPECT_EQ(cp::PRF_pattern(5).color, 0);
    EXPECT_EQ(cp::ZLT_pattern(5).color, 305);
    EXPECT_EQ(cp::ZLT_pattern(6).color, 0);
}

TEST(Log, EmptyAndActionLines) {
    lkrn_test_support::Curvista_Seam_Stub screen;
    screen.install();
    const std::string log = ::testing::TempDir() + "/curvista_log_test.log";
    // A log left by an earlier run would add its lines to the ones compared below.
    std::remove(log.c_str());
    cp::log_file = log;
    // Zero means no log window yet, so the first write has to create one.
    cp::log_window = 0;
    curvista_log::write_log_file("");
    curvista_log::write_log_file("> Quit Curvista   ");
    curvista_log::write_log_file(" plain");
    const int unit = 74;
    ASSERT_EQ(rt::open_unit(unit, log), 0);
    std::string all;
    for (std::string r; rt::read_record(unit, r) == 0;)
        all += r + "|";
    rt::close_unit(unit);
    // The empty text gives one empty record. The line starting with ">" gets an empty record
    // before it and loses its trailing blanks, while " plain" keeps its leading blank and gets no
    // extra record.
    EXPECT_EQ(all, "||> Quit Curvista| plain|");
    // One "Log file:" window, created on first use, showing the same lines.
    ASSERT_EQ(screen.window_titles.size(), 1u);
    EXPECT_EQ(screen.window_titles.begin()->second, "Log file:");
    EXPECT_EQ(screen.window_lines[cp::log_window],
              (std::vector<std::string>{"", "", "> Quit Curvista", " plain"}));
    // With the clock fixed, the date line can be compared exactly: day before month, and each part
    // padded to two digits, as in 07/03/2026 and 09:05:04.
    rt::fix_date_and_time(rt::Date_Time{2026, 3, 7, 0, 9, 5, 4, 0});
    EXPECT_EQ(curvista_log::date_line(), " Date: 07/03/2026     Time: 09:05:04");
    // Releases the clock again, since the fixed time would otherwise last for later tests in this
    // process.
    rt::fix_date_and_time(std::nullopt);
    std::remove(log.c_str());
}

} // namespace
