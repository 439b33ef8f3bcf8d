// The derived curves and peak measures from curvista's menus, on its real window started on
// the LaB6 scan NIST660CBI.xye: derivative, smoothing and Fourier filtering, the centroid of
// the zoomed (100) peak, the integration and crystallinity picks with the mouse, the linear
// fit; dialogs answered through the core's seam, boxes through the kit's.
#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/operations/peak_measures.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/render/mouse_modes.h"
#include "tests/functional/process.h"
#include "tests/plotter-older/render/render_test.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace op = curvista_operations;
namespace r = curvista_render;
namespace rw = lkrn_realwin;
namespace app = curvista_app;
namespace seam = curvista_seam;
namespace fs = std::filesystem;

class Measure_Window : public lkrn_test_support::Kit_Test {
protected:
    curvista_render_test::Curvista_Folder folder;
    fs::path root;
    std::vector<std::string> typed;

    void SetUp() override {
        Kit_Test::SetUp();
        folder.enter(scratch("measure_window"), "NIST660CBI.xye",
                     fs::path(LATKERN_TEST_DATA) / "diffraction_patterns" / "NIST660CBI.xye");
        root = folder.root;
        curvista_render_test::reset_plot_flags();
        r::mode_background = r::mode_selected_points = r::mode_integration = false;
        r::mode_add_peaks = r::mode_remove_peaks = cp::mode_peak_fit = false;
        op::centroid_window = op::integration_window = op::linear_fit_window = 0;
    }
    void TearDown() override {
        folder.leave();
        Kit_Test::TearDown();
    }
    static QWidget *plot() {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<QMainWindow *>(w); m && m->isVisible() && m->centralWidget())
                return m->centralWidget();
        return nullptr;
    }
    static QPoint at(float x, float y) {
        QWidget *p = plot();
        return {int(std::lround(r::window_x(x) * float(p->width()))),
                int(std::lround(r::window_y(y) * float(p->height())))};
    }
    static void command(int id) {
        int a = 0, b = 0, c = 0;
        app::rw_control(id, a, b, c);
        flush();
    }
    // The integer prompts typed in order.
    void type_prompts() {
        seam::seam().dialog_box = [this](std::span<seam::Dialog_Item> items, std::string_view) {
            if (typed.empty())
                return seam::Dialog_Cancel;
            for (auto &it : items)
                if (it.kind == seam::Item_Kind::Edit)
                    *it.buffer = typed.front();
            typed.erase(typed.begin());
            return seam::Dialog_Ok;
        };
    }
    void run(std::function<void()> drive, std::string f = "NIST660CBI.xye") {
        later(
            [drive] {
                flush();
                const bool mode = cp::command_line_mode;
                cp::command_line_mode = false;
                drive();
                cp::command_line_mode = mode;
                if (const char *keep = std::getenv("CURVISTA_MEASURE_PICTURE"))
                    rw::save_window_bitmap(app::main_window, std::string(keep) + ".bmp");
                rw::destroy_window(app::main_window);
            },
            300);
        std::string g = "1";
        char program[] = "curvista";
        char *argv[] = {program, f.data(), g.data(), nullptr};
        EXPECT_EQ(app::curvista_main(3, argv), 0);
    }
    static std::vector<double> reference(const std::string &map) {
        std::ifstream in(std::string(LATKERN_TEST_DATA) + "/curvista/measure_refs.txt");
        for (std::string line; std::getline(in, line);) {
            std::istringstream s(line);
            std::string name;
            int i = 0;
            s >> name >> i;
            std::vector<double> v;
            for (double d = 0; s >> d;)
                v.push_back(d);
            if (name == map)
                return v;
        }
        return {};
    }
};

TEST_F(Measure_Window, MenusReachTheCurvesAndMeasures) {
    int derivative = 0, smoothed = 0, filtered = 0, limits_file_lines = 0, fit_lines = 0;
    std::string smooth_title, fourier_title, centroid_line, crystallinity, integration_title;
    float centroid = 0, integrated = 0, esd = 0;
    std::vector<std::string> limits; // i1, i2 and the clicked levels, for numpy
    bool shown = false, integration_closed = false;
    run([&] {
        QWidget *p = plot();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(cp::NPAT, 1);
        const int n = cp::nombre_de_points(1);
        command(605);
        derivative = cp::nb_extra_patterns == 1 ? cp::nombre_de_points(2) : 0;
        shown = cp::trace_pattern(2);
        type_prompts();
        typed = {"3", "24"};
        command(606);
        smoothed = cp::nombre_de_points(2);
        smooth_title = cp::computed_curve_title;
        command(607);
        filtered = cp::nombre_de_points(2) == n ? n : 0;
        fourier_title = cp::computed_curve_title;
        cp::trace_pattern(2) = false;
        cp::nb_extra_patterns = 0;

        // The (100) peak zoomed to 20.9-21.7.
        cp::zoom_active = true;
        cp::x_min_user = 20.9f;
        cp::x_max_user = 21.7f;
        cp::y_min_user = 0;
        cp::y_max_user = 25000;
        command(610);
        centroid = op::centroid.position;
        if (seam::window_exists(op::centroid_window) && op::centroid_lines.size() == 12)
            centroid_line = op::centroid_lines[1].text;
        EXPECT_FALSE(r::show_centroid);

        // Two limits clicked on the peak's foot.
        command(611);
        QTest::mouseClick(p, Qt::LeftButton, {}, at(20.95f, 1800));
        QTest::mouseClick(p, Qt::LeftButton, {}, at(21.65f, 1800));
        flush();
        integrated = op::integration.intensity;
        esd = op::integration.esd;
        {
            const int k = cp::selected_pattern, slot = cp::NPAT + 1;
            for (int end : {1, 2})
                for (int i = 1; i <= cp::nombre_de_points(k); ++i)
                    if (cp::X(i, k) == cp::X(end, slot))
                        limits.push_back(std::to_string(i));
            for (int end : {1, 2}) {
                std::ostringstream level;
                level.precision(9);
                level << cp::Y(end, slot);
                limits.push_back(level.str());
            }
        }
        if (seam::window_exists(op::integration_window))
            integration_title = "open";
        QTest::mouseClick(p, Qt::RightButton, {}, at(21.3f, 1800));
        flush();
        integration_closed = !seam::window_exists(op::integration_window);
        std::ifstream in(root / "NIST660CBI._INT");
        for (std::string line; std::getline(in, line);)
            ++limits_file_lines;

        // Background points for the crystallinity rate; the box answered.
        answer(1);
        command(627);
        for (float x : {30.0f, 60.0f, 90.0f})
            QTest::mouseClick(p, Qt::LeftButton, {}, at(x, 1500));
        QTest::mouseClick(p, Qt::RightButton, {}, at(90, 1500));
        flush();
        crystallinity = cp::message_text;

        // The line fit, all points.
        answer(1);
        command(626);
        if (seam::window_exists(op::linear_fit_window))
            fit_lines = cp::nb_extra_patterns == 1 ? cp::nombre_de_points(cp::NPAT + 1) : 0;
    });
    EXPECT_GT(derivative, 8000);
    EXPECT_TRUE(shown);
    EXPECT_EQ(smoothed, filtered);
    EXPECT_EQ(smooth_title, "NIST660CBI.xye smoothed_curve with  3 iterations:");
    EXPECT_EQ(fourier_title, "NIST660CBI.xye smoothed_curve with a window of 24 points");
    EXPECT_NEAR(centroid, reference("centroid")[0], 1e-4 * 21.3);
    EXPECT_EQ(centroid_line, "=> CENTROID:");
    EXPECT_GT(integrated, 0.9f * float(reference("integration")[2]));
    EXPECT_EQ(integration_title, "open");
    // The integral and its esd of the clicked pair, as numpy finds them.
    ASSERT_EQ(limits.size(), 4u);
    std::vector<std::string> args = {"integrate", (root / "NIST660CBI.xye").string()};
    args.insert(args.end(), limits.begin(), limits.end());
    const auto ref = lkrn_test::run_fixture_script("curvista_operations_check.py", args, root);
    ASSERT_EQ(ref.status, 0) << "numpy is needed (scripts/fixtures/install-references)";
    std::istringstream out(ref.out);
    double numpy_integral = 0, numpy_esd = 0;
    ASSERT_TRUE(out >> numpy_integral >> numpy_esd);
    EXPECT_NEAR(integrated, numpy_integral, 2e-6 * std::fabs(numpy_integral));
    EXPECT_NEAR(esd, numpy_esd, 2e-6 * numpy_esd);
    EXPECT_TRUE(integration_closed);
    EXPECT_EQ(limits_file_lines, 2); // the header and the pair
    EXPECT_EQ(crystallinity.substr(0, 44), " > Estimated crystallinity rate of polymer: ");
    EXPECT_EQ(fit_lines, derivative + 2);
}

// The centroid of a LaB6 (310) time-of-flight peak shown in d, whose points run upwards, and
// in Q, whose points run downwards: the net intensity at the centroid is numpy's linear
// interpolation between the points about it, whichever way they run. The d axis was taken to
// run downwards, and the intensity extrapolated from outside the peak.
class Tof_Measure_Window : public Measure_Window {
protected:
    void SetUp() override {
        Kit_Test::SetUp();
        folder.enter(scratch("tof_measure_window"), "lab6_310.xye",
                     fs::path(LATKERN_TEST_DATA) / "curvista" / "PG3_17541_LaB6_310.xye");
        root = folder.root;
        curvista_render_test::reset_plot_flags();
        op::centroid_window = 0;
    }
};

TEST_F(Tof_Measure_Window, CentroidIntensityLiesBetweenThePointsAboutIt) {
    struct Case {
        int command;
        const char *space;
        float low, high;
    };
    const Case cases[] = {{504, "d", 1.305f, 1.325f}, {503, "q", 4.74f, 4.82f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.space);
        float position = 0, intensity = 0, low = 0, high = 0;
        int space = 0;
        run(
            [&] {
                type_prompts();
                typed = {"22585.8"};
                command(c.command);
                space = cp::x_space;
                cp::zoom_active = true;
                cp::x_min_user = c.low;
                cp::x_max_user = c.high;
                cp::y_min_user = 0;
                cp::y_max_user = 800;
                command(610);
                position = op::centroid.position;
                intensity = op::centroid.intensity;
                // The window as drawn, its ends on the graduations.
                low = r::x_min_plot;
                high = r::x_max_plot;
                cp::x_space = 1;
                cp::p1_ok = false;
            },
            "lab6_310.xye");
        EXPECT_EQ(space, c.command - 501);
        std::ostringstream window;
        window.precision(9);
        window << low << " " << high;
        std::istringstream limits(window.str());
        std::string from, to;
        limits >> from >> to;
        const auto ref = lkrn_test::run_fixture_script(
            "curvista_operations_check.py",
            {"centroid", (root / "lab6_310.xye").string(), c.space, "22585.8", from, to}, root);
        ASSERT_EQ(ref.status, 0) << "numpy is needed (scripts/fixtures/install-references)";
        std::istringstream out(ref.out);
        double numpy_position = 0, numpy_intensity = 0;
        ASSERT_TRUE(out >> numpy_position >> numpy_intensity);
        EXPECT_NEAR(position, numpy_position, 2e-6 * numpy_position);
        EXPECT_NEAR(intensity, numpy_intensity, 1e-3 * numpy_intensity);
    }
}

// An integration on the d axis, where the points of a 2theta scan run downwards: the clicks
// take the points about them, and the area over d is numpy's trapezoid of the same points
// (numpy.trapz counts it negative along decreasing x), with the same esd. Both clicks took
// the first point, and the area came out negative.
TEST_F(Measure_Window, IntegrationOnTheDAxis) {
    float integrated = 0, esd = 0, first = 0, second = 0;
    int space = 0;
    std::vector<std::string> limits;
    std::vector<float> d;
    run([&] {
        QWidget *p = plot();
        ASSERT_NE(p, nullptr);
        type_prompts();
        typed = {"1.5406"};
        command(504);
        space = cp::x_space;
        const int k = cp::selected_pattern;
        for (int i = 1; i <= cp::nombre_de_points(k); ++i)
            d.push_back(cp::X(i, k));
        // The (100) peak, 2theta 20.9-21.7.
        cp::zoom_active = true;
        cp::x_min_user = 4.09f;
        cp::x_max_user = 4.25f;
        cp::y_min_user = 0;
        cp::y_max_user = 25000;
        command(610); // the centroid's redraw puts the zoom on screen
        command(611);
        QTest::mouseClick(p, Qt::LeftButton, {}, at(4.23f, 1800));
        QTest::mouseClick(p, Qt::LeftButton, {}, at(4.10f, 1800));
        flush();
        integrated = op::integration.intensity;
        esd = op::integration.esd;
        const int slot = cp::NPAT + 1;
        first = cp::X(1, slot);
        second = cp::X(2, slot);
        for (int end : {1, 2})
            for (int i = 1; i <= cp::nombre_de_points(k); ++i)
                if (cp::X(i, k) == cp::X(end, slot))
                    limits.push_back(std::to_string(i));
        for (int end : {1, 2}) {
            std::ostringstream level;
            level.precision(9);
            level << cp::Y(end, slot);
            limits.push_back(level.str());
        }
        QTest::mouseClick(p, Qt::RightButton, {}, at(4.15f, 1800));
        flush();
        cp::x_space = 1;
    });
    EXPECT_EQ(space, 3);
    ASSERT_EQ(limits.size(), 4u);
    // The last point at or beyond the first click, the first point past the second.
    const int i1 = std::stoi(limits[0]), i2 = std::stoi(limits[1]);
    ASSERT_LT(i1, i2);
    EXPECT_GE(d[static_cast<std::size_t>(i1 - 1)], 4.23f);
    EXPECT_LT(d[static_cast<std::size_t>(i1)], 4.23f);
    EXPECT_LT(d[static_cast<std::size_t>(i2 - 1)], 4.10f);
    EXPECT_GE(d[static_cast<std::size_t>(i2 - 2)], 4.10f);
    EXPECT_GT(first, second);
    // The pattern in d as the plotter holds it, with the file's intensities and sigmas.
    {
        std::ifstream in(root / "NIST660CBI.xye");
        std::ofstream out(root / "d.xye");
        out.precision(9);
        std::size_t i = 0;
        for (std::string l; std::getline(in, l);) {
            double x = 0, y = 0, e = 0;
            if (l.empty() || l[0] == '#' || std::sscanf(l.c_str(), "%lf %lf %lf", &x, &y, &e) != 3)
                continue;
            ASSERT_LT(i, d.size());
            out << d[i++] << " " << y << " " << e << "\n";
        }
        ASSERT_EQ(i, d.size());
    }
    std::vector<std::string> args = {"integrate", (root / "d.xye").string()};
    args.insert(args.end(), limits.begin(), limits.end());
    const auto ref = lkrn_test::run_fixture_script("curvista_operations_check.py", args, root);
    ASSERT_EQ(ref.status, 0) << "numpy is needed (scripts/fixtures/install-references)";
    std::istringstream out(ref.out);
    double numpy_integral = 0, numpy_esd = 0;
    ASSERT_TRUE(out >> numpy_integral >> numpy_esd);
    EXPECT_LT(numpy_integral, 0);
    EXPECT_NEAR(integrated, -numpy_integral, 2e-6 * std::fabs(numpy_integral));
    EXPECT_NEAR(esd, numpy_esd, 2e-6 * numpy_esd);
}

// The XY save of the File menu proposes the range of the pattern, each end kept: the points
// of the LaB6 scan shown in 2theta, d and Q are all written. Five decimals of an end in d or
// Q could fall inside the pattern and drop its end point.
TEST_F(Measure_Window, XySaveProposesTheWholePattern) {
    for (const int space : {0, 504, 503}) {
        SCOPED_TRACE(space);
        fs::remove(root / "NIST660CBI_xye.XY");
        // No range kept from an earlier save: the pattern's own is proposed.
        curvista_data_files::x_range_min = curvista_data_files::x_range_max = 0;
        std::vector<float> x;
        run([&] {
            if (space != 0) {
                type_prompts();
                typed = {"1.5406"};
                command(space);
            }
            // The range and the check boxes as proposed, then the box that counts the points.
            seam::seam().dialog_box = [](std::span<seam::Dialog_Item>, std::string_view) {
                return seam::Dialog_Ok;
            };
            answer(1);
            command(121);
            for (int i = 1; i <= cp::nombre_de_points(1); ++i)
                x.push_back(cp::X(i, 1));
            cp::x_space = 1;
            cp::p1_ok = false;
        });
        ASSERT_EQ(x.size(), 8378u);
        std::ifstream in(root / "NIST660CBI_xye.XY");
        std::size_t written = 0;
        for (std::string l; std::getline(in, l);)
            if (!l.empty() && l[0] != '!')
                ++written;
        EXPECT_EQ(written, x.size());
    }
    curvista_data_files::x_range_min = curvista_data_files::x_range_max = 0;
}

} // namespace
