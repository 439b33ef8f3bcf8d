// The pattern operations reached from curvista's menus: the x-space entries, the
// calculations and the wavelength change, on the real PbSO4 pattern read by the program's
// own reader; dialogs answered through the core's seam, boxes through the kit's.
#include "plotter-older/app/dispatcher.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "gui-kit/realwin.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/menus.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "tests/functional/process.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace seam = curvista_seam;
namespace fs = std::filesystem;

class Operations_Menu : public lkrn_test_support::Kit_Test {
protected:
    struct Typed {
        bool ok = true;
        std::vector<std::string> fields{};
        int radio = 0;
    };
    std::deque<Typed> typed;
    std::vector<std::string> dialog_titles;
    std::string data;

    void SetUp() override {
        Kit_Test::SetUp();
        cp::Max_Patterns = 6;
        cp::Max_Points = 6100;
        cp::allocate_arrays();
        cp::allocate_tmp_arrays();
        curvista_defaults::init_param();
        cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
        cp::sigma.allocate(cp::Max_Patterns, false);
        cp::raw_sigma.allocate(cp::Max_Patterns, false);
        // One sigma column: another test's reads may have left the sigma arrays on.
        cp::sigma_arrays = false;
        cp::NPAT = cp::nb_extra_patterns = 0;
        cp::command_line_mode = true;
        app::install_kit_seam();
        seam::seam().dialog_box = [this](std::span<seam::Dialog_Item> items,
                                         std::string_view title) {
            dialog_titles.emplace_back(title);
            if (typed.empty())
                return seam::Dialog_Cancel;
            const Typed t = typed.front();
            typed.pop_front();
            if (!t.ok)
                return seam::Dialog_Cancel;
            std::size_t f = 0;
            for (auto &it : items) {
                if (it.kind == seam::Item_Kind::Edit && f < t.fields.size())
                    *it.buffer = t.fields[f++];
                if (it.kind == seam::Item_Kind::Radio && t.radio)
                    *it.value = t.radio;
            }
            return seam::Dialog_Ok;
        };
        const std::string folder = scratch("data");
        fs::create_directories(folder);
        data = folder + "/PBSO4_XRA.xye";
        fs::copy_file(std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/PBSO4_XRA.xye", data);
    }
    void TearDown() override {
        curvista_defaults::init_param();
        cp::deallocate_arrays();
        cp::wave[0] = 1.540598f;
        Kit_Test::TearDown();
    }
    void read_pbso4() {
        cp::wave[0] = 1.5406f;
        cp::data_file_name = data;
        cp::current_format = 1;
        curvista_data_files::lecture_fichier();
        ASSERT_TRUE(cp::success_flag);
    }
    static int send(int id) {
        int a = 0, b = 0, c = 0;
        return app::rw_control(id, a, b, c);
    }
};

TEST_F(Operations_Menu, XSpaceEntriesConvertAndSetTheSpace) {
    read_pbso4();
    const float x1 = cp::X(1, 1);
    EXPECT_EQ(send(503), 1);
    EXPECT_EQ(cp::x_space, 2);
    EXPECT_EQ(cp::x_legend_text, cp::legend_q);
    EXPECT_NEAR(cp::X(1, 1), 4 * std::numbers::pi * std::sin(x1 * std::numbers::pi / 360) / 1.5406,
                1e-5 * cp::X(1, 1));
    send(504);
    EXPECT_EQ(cp::x_space, 3);
    send(506);
    EXPECT_EQ(cp::x_space, 5);
    send(502);
    EXPECT_EQ(cp::x_space, 1);
    EXPECT_NEAR(cp::X(1, 1), x1, 1e-4);

    // Without a wavelength the question comes; refused, the plot stays in 2theta.
    cp::longueur_d_onde(1) = 0.0f;
    const float kept = cp::X(1, 1);
    typed.push_back({false, {}, 0});
    send(503);
    EXPECT_EQ(cp::x_space, 1);
    EXPECT_EQ(cp::X(1, 1), kept);
}

TEST_F(Operations_Menu, ZeroShiftEntry) {
    read_pbso4();
    typed.push_back({true, {"0.1", "0", "0"}});
    send(203);
    EXPECT_FLOAT_EQ(cp::X(1, 1), 9.9f);
    EXPECT_FLOAT_EQ(cp::X(6000, 1), 159.875f);
}

TEST_F(Operations_Menu, CalculationsMenu) {
    read_pbso4();
    read_pbso4();
    ASSERT_EQ(cp::NPAT, 2);
    const float y1 = cp::Y(1, 1);
    send(601);
    ASSERT_EQ(cp::nb_extra_patterns, 1);
    EXPECT_EQ(cp::Y(1, 3), 2 * y1);
    send(603);
    EXPECT_EQ(cp::Y(1, 3), y1);
    EXPECT_EQ(cp::data_file(3).name, "averaged_curve");
    typed.push_back({true, {}, 2});
    send(602);
    EXPECT_EQ(dialog_titles.back(), "- Difference curve -");
    EXPECT_EQ(cp::nombre_de_points(3), 6000);
    EXPECT_EQ(cp::Y(100, 3), 0.0f);
    typed.push_back({true, {}, 1}); // for every file
    typed.push_back({true, {"2", "3"}});
    typed.push_back({true, {"1", "1"}});
    send(604);
    EXPECT_FLOAT_EQ(cp::X(1, 1), 20.0f);
    EXPECT_EQ(cp::Y(1, 1), 3 * y1);
    typed.push_back({true, {"100"}});
    send(608);
    float top = 0;
    for (int i = 1; i <= 6000; ++i)
        top = std::max(top, cp::Y(i, 2));
    EXPECT_FLOAT_EQ(top, 100.0f);
}

TEST_F(Operations_Menu, WavelengthChangeAddsAPatternAndItsFile) {
    read_pbso4();
    cp::selected_pattern = 1;
    typed.push_back({true, {"0.70926"}});
    answer(1); // "... has been created"
    send(512);
    EXPECT_EQ(cp::NPAT, 2);
    EXPECT_FALSE(cp::new_wavelength_mode);
    EXPECT_TRUE(fs::exists(fs::path(data).replace_extension(".NWL")));
    ASSERT_FALSE(asked().empty());
    EXPECT_EQ(asked().back().text,
              fs::path(data).replace_extension(".NWL").string() + " has been created");
}

// The wavelength change keeps each kept point's intensity and sigma and moves its 2theta by
// Bragg's law at constant d, as numpy finds it, for X-ray and neutron patterns, a pattern of
// unequal steps and the second of two patterns, each with its own sigma column.
TEST_F(Operations_Menu, WavelengthChangeKeepsSigmasAndMatchesBraggsLaw) {
    cp::sigma_arrays = true;
    cp::sigY.allocate(cp::Max_Points, cp::Max_Patterns, 0.0f);
    cp::sigma.allocate(cp::Max_Patterns, false);
    cp::raw_sigma.allocate(cp::Max_Patterns, false);
    const fs::path patterns = fs::path(LATKERN_TEST_DATA) / "diffraction_patterns";
    const std::string folder = fs::path(data).parent_path().string();
    // Every third point of the neutron pattern left out: steps of 0.05 and 0.10 degrees.
    const std::string uneven = folder + "/PBSO4_CWN_uneven.xye";
    {
        std::ifstream in(patterns / "PBSO4_CWN.xye");
        std::ofstream out(uneven);
        int i = 0;
        for (std::string l; std::getline(in, l);)
            if (l[0] == '#' || ++i % 3 != 0)
                out << l << '\n';
    }
    struct Case {
        const char *what;
        std::vector<std::string> files; // read in turn; the last is changed
        float old_wave, new_wave;
        int dropped; // at least
    } const cases[] = {
        {"X-ray, Cu to Mo", {"PBSO4_XRA.xye"}, 1.5406f, 0.70926f, 0},
        {"neutron, longer", {"PBSO4_CWN.xye"}, 1.909f, 2.5f, 1000},
        {"X-ray to neutron", {"LaMnO3_50k.xye"}, 1.5406f, 1.909f, 100},
        {"unequal steps", {uneven}, 1.909f, 1.2f, 0},
        {"second of two", {"PBSO4_XRA.xye", "PBSO4_CWN.xye"}, 1.909f, 1.5406f, 0},
    };
    for (const Case &c : cases) {
        cp::NPAT = cp::nb_extra_patterns = 0;
        for (const std::string &f : c.files) {
            // A copy in the scratch folder: the .NWL file goes beside it.
            const fs::path file = fs::path(folder) / fs::path(f).filename();
            if (!fs::exists(file))
                fs::copy_file(patterns / f, file);
            cp::wave[0] = c.old_wave;
            cp::data_file_name = file.string();
            cp::current_format = 1;
            curvista_data_files::lecture_fichier();
            ASSERT_TRUE(cp::success_flag) << c.what;
        }
        const int cur = cp::NPAT, n = cur + 1;
        cp::longueur_d_onde(cur) = c.old_wave;
        cp::selected_pattern = cur;
        std::ostringstream typed_wave;
        typed_wave.precision(9);
        typed_wave << c.new_wave;
        typed.push_back({true, {typed_wave.str()}});
        answer(1);
        send(512);
        ASSERT_EQ(cp::NPAT, n) << c.what;
        const auto ref =
            lkrn_test::run_fixture_script("curvista_operations_check.py",
                                          {"wavelength", cp::data_file(cur).full_name,
                                           std::to_string(c.old_wave), typed_wave.str()},
                                          folder);
        ASSERT_EQ(ref.status, 0) << "numpy is needed (scripts/fixtures/install-references)";
        std::istringstream out(ref.out);
        int m = 0;
        double worst = 0;
        for (int i; out >> i;) {
            double x = 0, y = 0, e = 0, cosine = 0;
            out >> x >> y >> e >> cosine;
            ++m;
            // Single precision near sin = 1 loses what 1/cos(theta') magnifies.
            const double off = std::fabs(cp::X(m, n) - x) / (1e-4 + 2e-5 / cosine);
            worst = std::max(worst, off);
            ASSERT_EQ(cp::Y(m, n), static_cast<float>(y)) << c.what << " point " << i;
            ASSERT_EQ(cp::sigY(m, n), static_cast<float>(e)) << c.what << " point " << i;
        }
        EXPECT_EQ(cp::nombre_de_points(n), m) << c.what;
        EXPECT_GE(cp::nombre_de_points(cur) - m, c.dropped) << c.what;
        EXPECT_LT(worst, 1.0) << c.what;
        EXPECT_TRUE(cp::sigma(n)) << c.what;
        EXPECT_TRUE(cp::raw_sigma(n)) << c.what;

        // The .NWL file reads back as the new pattern.
        std::ifstream nwl(fs::path(cp::data_file(cur).full_name).replace_extension(".NWL"));
        std::vector<std::string> lines;
        for (std::string l; std::getline(nwl, l);)
            lines.push_back(l);
        ASSERT_EQ(static_cast<int>(lines.size()), m + 3) << c.what;
        for (int j : {1, m}) {
            std::istringstream row(lines[static_cast<std::size_t>(j + 2)]);
            double x = 0, y = 0;
            row >> x >> y;
            EXPECT_NEAR(x, cp::X(j, n), 6e-6) << c.what;
            EXPECT_NEAR(y, cp::Y(j, n), 6e-6 * std::max(1.0, y)) << c.what;
        }
    }
}

// The sum and the average from the menu against numpy, their sigmas sqrt(sum s^2) and that
// over n, where a pattern of another count or a hidden one is loaded but not combined.
TEST_F(Operations_Menu, SumAndAverageCarryTheSigmasOfThePatternsCombined) {
    cp::sigma_arrays = true;
    cp::sigY.allocate(cp::Max_Points, cp::Max_Patterns, 0.0f);
    cp::sigma.allocate(cp::Max_Patterns, false);
    cp::raw_sigma.allocate(cp::Max_Patterns, false);
    const std::string folder = fs::path(data).parent_path().string();
    const fs::path b = fs::path(folder) / "PBSO4_XRA_b.xye";
    const fs::path other = fs::path(folder) / "LaMnO3_50k.xye";
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "curvista/PBSO4_XRA_b.xye", b);
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "diffraction_patterns/LaMnO3_50k.xye", other);
    struct Case {
        const char *what;
        std::vector<std::string> files; // read in turn
        int hidden;                     // a pattern not on screen, 0 for none
        std::vector<std::string> combined;
    } const cases[] = {
        {"two", {data, b.string()}, 0, {data, b.string()}},
        {"another count loaded", {data, b.string(), other.string()}, 0, {data, b.string()}},
        {"one hidden", {data, b.string(), data}, 3, {data, b.string()}},
        {"three", {data, b.string(), data}, 0, {data, b.string(), data}},
    };
    for (const Case &c : cases) {
        cp::NPAT = cp::nb_extra_patterns = 0;
        for (const std::string &f : c.files) {
            cp::data_file_name = f;
            cp::current_format = 1;
            curvista_data_files::lecture_fichier();
            ASSERT_TRUE(cp::success_flag) << c.what;
        }
        for (int k = 1; k <= cp::NPAT; ++k)
            cp::trace_pattern(k) = k != c.hidden;
        std::vector<std::string> args = {"combine"};
        args.insert(args.end(), c.combined.begin(), c.combined.end());
        const auto ref =
            lkrn_test::run_fixture_script("curvista_operations_check.py", args, folder);
        ASSERT_EQ(ref.status, 0) << "numpy is needed (scripts/fixtures/install-references)";
        struct Row {
            double sum, sum_sigma, mean, mean_sigma;
        };
        std::vector<Row> want;
        std::istringstream out(ref.out);
        for (Row r{}; out >> r.sum >> r.sum_sigma >> r.mean >> r.mean_sigma;)
            want.push_back(r);
        ASSERT_EQ(want.size(), 6000u) << c.what;
        const int r = cp::NPAT + 1;
        for (int average : {0, 1}) {
            send(average ? 603 : 601);
            ASSERT_EQ(cp::nb_extra_patterns, 1) << c.what;
            ASSERT_EQ(cp::nombre_de_points(r), 6000) << c.what;
            EXPECT_TRUE(cp::sigma(r)) << c.what << (average ? ", average" : ", sum");
            double worst = 0;
            for (int i = 1; i <= 6000; ++i) {
                const Row &w = want[static_cast<std::size_t>(i - 1)];
                const double y = average ? w.mean : w.sum, e = average ? w.mean_sigma : w.sum_sigma;
                worst = std::max({worst, std::fabs(cp::Y(i, r) - y) / std::max(1.0, y),
                                  std::fabs(cp::sigY(i, r) - e) / std::max(1.0, e)});
            }
            EXPECT_LT(worst, 1e-6) << c.what << (average ? ", average" : ", sum");
        }
    }
}

// Normalising and multiplying from the menu scale each pattern's sigmas with its intensities,
// in the single sigma column of the last pattern read or in the pattern's own.
TEST_F(Operations_Menu, NormalisingAndMultiplyingScaleTheSigmas) {
    for (bool arrays : {false, true}) {
        cp::sigma_arrays = arrays;
        cp::sigY.allocate(cp::Max_Points, arrays ? cp::Max_Patterns : 1, 0.0f);
        cp::NPAT = cp::nb_extra_patterns = 0;
        const int n = arrays ? 2 : 1;
        for (int k = 1; k <= n; ++k)
            read_pbso4();
        const int column = arrays ? n : 1;
        std::vector<float> y(6000), e(6000);
        float top = 0;
        for (int i = 1; i <= 6000; ++i) {
            y[static_cast<std::size_t>(i - 1)] = cp::Y(i, n);
            e[static_cast<std::size_t>(i - 1)] = cp::sigY(i, column);
            top = std::max(top, cp::Y(i, n));
        }
        ASSERT_GT(e[0], 1.0f);
        typed.push_back({true, {"100"}});
        send(608);
        if (n == 2) { // the second pattern only
            typed.push_back({true, {}, 2});
            typed.push_back({true, {"2"}});
        }
        typed.push_back({true, {"1", "3"}});
        send(604);
        double worst = 0;
        for (int i = 1; i <= 6000; ++i) {
            const double f = 3.0 * 100.0 / top;
            const auto j = static_cast<std::size_t>(i - 1);
            worst = std::max({worst, std::fabs(cp::Y(i, n) - f * y[j]) / (f * y[j] + 1),
                              std::fabs(cp::sigY(i, column) - f * e[j]) / (f * e[j])});
        }
        EXPECT_LT(worst, 1e-6) << (arrays ? "sigma arrays" : "one column");
    }
}

// "Save data as XY file" writes a pattern's own sigmas: with one sigma column, which keeps
// those of the last pattern read, an earlier pattern is saved without a sigma column rather
// than with another pattern's; with sigma arrays each has its own.
TEST_F(Operations_Menu, SavedXyFilesCarryThePatternsOwnSigmas) {
    const fs::path folder = fs::path(data).parent_path(), here = fs::current_path();
    const fs::path cwn = folder / "PBSO4_CWN.xye";
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "diffraction_patterns/PBSO4_CWN.xye", cwn);
    auto rows = [](const fs::path &p) {
        std::vector<std::vector<double>> out;
        std::ifstream in(p);
        for (std::string l; std::getline(in, l);) {
            if (l.empty() || l[0] == '#' || l[0] == '!')
                continue;
            std::istringstream row(l);
            std::vector<double> v;
            for (double d; row >> d;)
                v.push_back(d);
            out.push_back(v);
        }
        return out;
    };
    struct Case {
        const char *what;
        bool arrays;
        int saved;
        fs::path source, written;
        bool sigmas;
    } const cases[] = {
        {"one column, first", false, 1, data, folder / "PBSO4_XRA_xye.XY", false},
        {"one column, last", false, 2, cwn, folder / "PBSO4_CWN_xye.XY", true},
        {"sigma arrays, first", true, 1, data, folder / "PBSO4_XRA_xye.XY", true},
    };
    // The file goes into the working folder.
    struct Back {
        fs::path to;
        ~Back() { fs::current_path(to); }
    } const back{here};
    fs::current_path(folder);
    for (const Case &c : cases) {
        cp::sigma_arrays = c.arrays;
        cp::sigY.allocate(cp::Max_Points, c.arrays ? cp::Max_Patterns : 1, 0.0f);
        cp::NPAT = cp::nb_extra_patterns = 0;
        for (const fs::path &f : {fs::path(data), cwn}) {
            cp::data_file_name = f.string();
            cp::current_format = 1;
            curvista_data_files::lecture_fichier();
            ASSERT_TRUE(cp::success_flag) << c.what;
        }
        cp::selected_pattern = c.saved;
        fs::remove(c.written);
        // The whole range, "Write header" and "Save esd's" ticked, as a user answers.
        curvista_data_files::xy_header = curvista_data_files::xy_sigma = true;
        const auto kept_dialog = seam::seam().dialog_box;
        std::vector<std::string> extent;
        for (int end : {1, cp::nombre_de_points(c.saved)}) {
            std::ostringstream x;
            x.precision(9);
            x << cp::X(end, c.saved);
            extent.push_back(x.str());
        }
        seam::seam().dialog_box = [extent](std::span<seam::Dialog_Item> items, std::string_view) {
            std::vector<std::string> range = extent;
            for (auto &it : items)
                if (it.kind == seam::Item_Kind::Edit && !range.empty()) {
                    *it.buffer = range.front();
                    range.erase(range.begin());
                } else if (it.kind == seam::Item_Kind::Check_Box) {
                    *it.value = 1;
                }
            return seam::Dialog_Ok;
        };
        answer(1); // "... has been created"
        send(121);
        seam::seam().dialog_box = kept_dialog;
        const auto in = rows(c.source), out = rows(c.written);
        ASSERT_EQ(out.size(), in.size()) << c.what;
        double worst = 0;
        for (std::size_t i = 0; i < in.size(); ++i) {
            ASSERT_EQ(out[i].size(), c.sigmas ? 3u : 2u) << c.what;
            for (std::size_t j = 1; j < out[i].size(); ++j)
                worst = std::max(worst, std::fabs(out[i][j] - in[i][j]));
        }
        EXPECT_LT(worst, 6e-5) << c.what;
    }
}

QDialog *open_operation_dialog() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = dynamic_cast<QDialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

void press_operation_button(QDialog *d, const char *button) {
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->text() == button)
            QTest::mouseClick(b, Qt::LeftButton);
}

// The dialogs on the kit itself: the radio buttons and edit fields bound as the seam says.
TEST_F(Operations_Menu, KitDialogsCarryTheChoiceAndTheTypedText) {
    app::install_kit_seam();
    read_pbso4();
    read_pbso4();
    cp::data_file(2).name = "copy.xye";
    for (int i = 1; i <= 6000; ++i)
        cp::Y(i, 2) += 1.0f;
    later([] {
        QDialog *d = open_operation_dialog();
        ASSERT_NE(d, nullptr);
        for (QRadioButton *r : d->findChildren<QRadioButton *>())
            if (r->text() == "copy.xye - PBSO4_XRA.xye")
                QTest::mouseClick(r, Qt::LeftButton);
        press_operation_button(d, "OK");
    });
    send(602);
    EXPECT_EQ(cp::computed_curve_title, "copy.xye - PBSO4_XRA.xye");
    EXPECT_EQ(cp::Y(1, 3), 1.0f);

    later([] {
        QDialog *d = open_operation_dialog();
        ASSERT_NE(d, nullptr);
        auto *e = d->findChild<QLineEdit *>();
        EXPECT_EQ(e->text().toStdString(), "100");
        e->clear();
        QTest::keyClicks(e, "50");
        press_operation_button(d, "OK");
    });
    send(608);
    float top = 0;
    for (int i = 1; i <= 6000; ++i)
        top = std::max(top, cp::Y(i, 1));
    EXPECT_FLOAT_EQ(top, 50.0f);
}

} // namespace

namespace {

namespace rw = lkrn_realwin;

bool greyed(int id) {
    const rw::Menu_Item_Type *m = app::menu_item(id);
    return m && (m->flags & rw::MF_GRAYED) != 0;
}

// "&Multiply X and/or Y" with several patterns drawn asks for every file or one, then which
// one; a refusal anywhere multiplies nothing and leaves the totals the plot files keep.
TEST_F(Operations_Menu, MultiplyEveryPatternOrAChosenOne) {
    read_pbso4();
    read_pbso4();
    const float x1 = cp::X(1, 1), y1 = cp::Y(1, 1);
    struct Case {
        const char *what;
        std::vector<Typed> answers;
        float x1, x2;      // the first X of patterns 1 and 2 after
        std::size_t asked; // dialogs shown
    } const cases[] = {
        {"choice refused", {{false}}, 1, 1, 1},
        {"number refused", {{true, {}, 2}, {false}}, 1, 1, 2},
        {"second factor refused", {{true, {}, 1}, {true, {"2", "1"}}, {false}}, 1, 1, 3},
        {"pattern 2 only", {{true, {}, 2}, {true, {"2"}}, {true, {"2", "3"}}}, 1, 2, 3},
    };
    for (const Case &c : cases) {
        for (int k = 1; k <= 2; ++k)
            for (int i = 1; i <= cp::nombre_de_points(k); ++i)
                cp::X(i, k) = x1, cp::Y(i, k) = y1;
        cp::total_coef_mult_X(1) = cp::total_coef_mult_X(2) = 1.0f;
        dialog_titles.clear();
        typed.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(send(604), 1);
        EXPECT_EQ(dialog_titles.size(), c.asked) << c.what;
        EXPECT_EQ(dialog_titles.front(), "Multiply data") << c.what;
        EXPECT_FLOAT_EQ(cp::X(1, 1), c.x1 * x1) << c.what;
        EXPECT_FLOAT_EQ(cp::X(1, 2), c.x2 * x1) << c.what;
        EXPECT_FLOAT_EQ(cp::total_coef_mult_X(1), 1.0f) << c.what;
        EXPECT_FLOAT_EQ(cp::total_coef_mult_X(2), c.x2) << c.what;
    }
    EXPECT_FLOAT_EQ(cp::Y(1, 2), 3 * y1);
    EXPECT_FLOAT_EQ(cp::Y(1, 1), y1);

    // One pattern in use: its factors only.
    cp::trace_pattern(2) = false;
    cp::nb_data_files = 1;
    dialog_titles.clear();
    typed.push_back({true, {"1", "2"}});
    send(604);
    EXPECT_EQ(dialog_titles, (std::vector<std::string>{"  1- PBSO4_XRA.xye"}));
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 2 * y1);
}

// Curves stored as the extra pattern need room for it; once stored they can be selected and
// saved, and they replace a peak list.
TEST_F(Operations_Menu, ComputedCurvesNeedRoomAndReplaceThePeakList) {
    app::menu_definition();
    read_pbso4();
    read_pbso4();
    for (int id : {601, 603, 605}) {
        for (bool room : {false, true}) {
            cp::nb_extra_patterns = 0;
            cp::trace_pattern(2) = id != 605;
            cp::nb_data_files = id == 605 ? 1 : 2;
            cp::room_for_extra = room;
            cp::peaks_present = true;
            cp::background_present = false;
            for (int e : {113, 117})
                rw::update_menu_item(*app::menu_item(e), rw::MF_GRAYED);
            send(id);
            EXPECT_EQ(cp::nb_extra_patterns, room ? 1 : 0) << id;
            EXPECT_EQ(cp::peaks_present, !room) << id;
            EXPECT_EQ(cp::background_present, room) << id;
            EXPECT_EQ(greyed(113), !room) << id;
            EXPECT_EQ(greyed(117), !room) << id;
        }
    }
}

// Back to 2theta: the reflexions list is offered only with reflexions to list; the log line
// also when the data kind is known.
TEST_F(Operations_Menu, MeasuredAxisOffersTheReflexionsList) {
    app::menu_definition();
    read_pbso4();
    cp::write_log = true;
    cp::log_file = scratch("curvista.log");
    for (bool peaks : {true, false}) {
        send(503);
        ASSERT_EQ(cp::x_space, 2);
        EXPECT_TRUE(greyed(802));
        cp::peaks_present = peaks;
        send(502);
        EXPECT_EQ(cp::x_space, 1);
        EXPECT_EQ(greyed(802), !peaks);
    }
    answers.push_back({}); // the normalisation is for multiscan files only
    send(609);
    EXPECT_EQ(asked().back().text, "This routine is adapted for multiscans data files !");
    std::ifstream in(cp::log_file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        if (!l.empty())
            lines.push_back(l);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"> Plot in Q space", "> Plot in 2Theta/tof/energy space",
                                        "> Plot in Q space", "> Plot in 2Theta/tof/energy space",
                                        "> Constant time normalization of data"}));
    cp::write_log = false;
}

} // namespace

namespace {

// Calculations > Multiply, then File > Save as .Cvl and File > Open .Cvl (and the same
// through a .Cgf plot file): the layout sets the plot again with the factor typed and the window
// saved, however small they are (a pattern normalised to one, a factor of a few millionths) or
// however many figures were typed.
TEST_F(Operations_Menu, ALayoutKeepsTheFactorsAndLimitsItWasSavedWith) {
    struct Case {
        const char *name, *factor;
    };
    const Case cases[] = {
        {"normalised_to_one", "0.0000636862"},
        {"a_few_millionths", "0.000004"},
        {"seven_figures", "1.234567"},
    };
    const std::string folder = fs::path(data).parent_path().string();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cp::NPAT = cp::nb_data_files = cp::nb_extra_patterns = 0;
        cp::total_coef_mult_X.fill(1.0f);
        cp::total_coef_mult_Y.fill(1.0f);
        read_pbso4();
        ASSERT_EQ(cp::NPAT, 1);
        typed.push_back({true, {"1", c.factor}});
        send(604);
        ASSERT_TRUE(typed.empty());
        const float factor = std::stof(c.factor);
        ASSERT_EQ(cp::total_coef_mult_Y(1), factor);
        // The window the plot was saved with: the pattern's own range, in its units.
        float lo = cp::Y(1, 1), hi = cp::Y(1, 1);
        std::vector<float> y;
        for (int i = 1; i <= cp::nombre_de_points(1); ++i) {
            y.push_back(cp::Y(i, 1));
            lo = std::min(lo, cp::Y(i, 1));
            hi = std::max(hi, cp::Y(i, 1));
        }
        cp::y_min_user = lo;
        cp::y_max_user = hi;

        lkrn_gui_kit::Kit_Answer file;
        file.path = folder + "/" + c.name;
        answers.push_back(file);
        answer(1); // "... has been created"
        send(125);
        ASSERT_TRUE(fs::exists(file.path + ".CVL"));

        cp::y_min_user = cp::y_max_user = 0.0f;
        file.path += ".CVL";
        answers.push_back(file);
        send(111);
        ASSERT_EQ(cp::NPAT, 1);
        EXPECT_EQ(cp::total_coef_mult_Y(1), factor);
        EXPECT_EQ(cp::y_min_user, lo);
        EXPECT_EQ(cp::y_max_user, hi);
        ASSERT_EQ(cp::nombre_de_points(1), static_cast<int>(y.size()));
        for (int i = 1; i <= cp::nombre_de_points(1); ++i)
            ASSERT_EQ(cp::Y(i, 1), y[static_cast<std::size_t>(i - 1)]) << i;

        // The plot file keeps the same window.
        file.path = folder + "/" + c.name;
        answers.push_back(file);
        answer(1);
        send(126);
        ASSERT_TRUE(fs::exists(file.path + ".CGF"));
        cp::y_min_user = cp::y_max_user = 0.0f;
        file.path += ".CGF";
        answers.push_back(file);
        send(112);
        ASSERT_EQ(cp::NPAT, 1);
        EXPECT_EQ(cp::y_min_user, lo);
        EXPECT_EQ(cp::y_max_user, hi);
    }
}

} // namespace
