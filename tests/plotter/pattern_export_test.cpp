// Profiles written back through the File menu's exports: the free format read back by the
// library, its spline resampling against scipy, its decimals and lines; the XYDATA columns
// of an x range with a background line taken off.
#include "plotter/dialogs/pattern_export.h"

#include <QPushButton>

#include <cmath>
#include <fstream>
#include <sstream>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "plotter/dialogs/data_files.h"
#include "plotter/state/profile_records.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace fs = std::filesystem;
namespace pat = lkrn_patterns;
using lkrn_test_support::Plotter_Test;

constexpr int Export_Free = 40208, Export_Xys = 40209;

fs::path export_data(const std::string &name) {
    return fs::path(LATKERN_TEST_DATA) / "diffraction_patterns" / name;
}

std::vector<std::string> export_lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream s(text);
    for (std::string l; std::getline(s, l);)
        out.push_back(l);
    return out;
}

class Pattern_Export : public Plotter_Test {
protected:
    void SetUp() override {
        Plotter_Test::SetUp();
        start_plotter();
    }
    void save_as(const fs::path &f) {
        kit::Kit_Answer a;
        a.path = f.string();
        answers.push_back(a);
    }
    static void load(const fs::path &f, std::string_view format) {
        auto &l = p::Profile_List;
        pat::Read_Pattern(f.string(), l.Profiles[0], format);
        ASSERT_FALSE(pat::ERR_Patterns) << pat::ERR_Patterns_Mess;
        l.ProfileInfos[0].kind = "DATA";
        l.nperfiles = 1;
    }
    // A profile of the given points.
    static void points(const std::vector<float> &x, const std::vector<float> &y) {
        auto &pr = p::Profile_List.Profiles[0];
        pr = {};
        pat::Allocate_Diffraction_Pattern(pr, static_cast<int>(x.size()));
        for (std::size_t i = 0; i < x.size(); ++i) {
            pr.x[i] = x[i];
            pr.y[i] = y[i];
        }
        pr.x_min = x.front();
        pr.x_max = x.back();
        pr.title = "t";
        p::Profile_List.nperfiles = 1;
    }
};

TEST_F(Pattern_Export, FreeFormatReadsBackWithTheLibrary) {
    load(export_data("PBSO4.XRA"), "GSAS");
    const fs::path out = home / "pbso4";
    save_as(out);
    command(Export_Free);
    pat::Diffraction_Pattern back;
    pat::Read_Pattern((home / "pbso4.dat").string(), back);
    ASSERT_FALSE(pat::ERR_Patterns) << pat::ERR_Patterns_Mess;
    const auto &pr = p::Profile_List.Profiles[0];
    ASSERT_EQ(back.npts, pr.npts);
    EXPECT_FLOAT_EQ(back.x_min, pr.x_min);
    EXPECT_FLOAT_EQ(back.x_max, pr.x_max);
    EXPECT_NEAR(back.step, 0.025f, 1e-6f);
    for (int i = 0; i < pr.npts; ++i)
        ASSERT_NEAR(back.y[i], pr.y[i], 0.051f) << i;
    // A second export asks before overwriting; No leaves the file as it was.
    const std::string before = read_file(home / "pbso4.dat");
    save_as(out);
    answer(2);
    command(Export_Free);
    EXPECT_EQ(asked().back().title, "Overwrite DAT file?");
    EXPECT_EQ(read_file(home / "pbso4.dat"), before);
}

TEST_F(Pattern_Export, UnevenStepIsResampledAsScipysClampedSpline) {
    std::ifstream in(fs::path(LATKERN_TEST_DATA) / "curvista" / "export_uneven.txt");
    std::string l1, l2;
    std::getline(in, l1);
    std::getline(in, l2);
    std::istringstream s1(l1), s2(l2);
    std::vector<float> x, y;
    std::vector<double> want;
    for (float a, b; s1 >> a >> b;) {
        x.push_back(a);
        y.push_back(b);
    }
    for (double v; s2 >> v;)
        want.push_back(v);
    points(x, y);
    const fs::path out = home / "u.dat";
    save_as(out);
    command(Export_Free);
    const auto lines = export_lines(read_file(out));
    ASSERT_EQ(lines.size(), 3u);
    std::istringstream values(lines[1] + " " + lines[2]);
    std::size_t i = 0;
    for (double v; values >> v; ++i)
        EXPECT_NEAR(v, want[i], 1e-4 * want[i]) << i;
    EXPECT_EQ(i, want.size());
    EXPECT_EQ(lines[0], "      10.000000       0.409091      14.500000  t");
}

TEST_F(Pattern_Export, DecimalsFollowTheLargestValueAndLinesHoldTen) {
    struct Case {
        float top;
        std::string first;
    };
    const Case cases[] = {{99.4f, " 99.4000"}, {99.5f, "  99.500"}, {9999.6f, "  9999.6"}};
    for (const Case &c : cases) {
        std::vector<float> x, y;
        for (int i = 0; i < 25; ++i) {
            x.push_back(static_cast<float>(i));
            y.push_back(c.top);
        }
        points(x, y);
        const fs::path out = home / ("d" + std::to_string(c.top) + ".dat");
        save_as(out);
        command(Export_Free);
        const auto lines = export_lines(read_file(out));
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[1].size(), 80u);
        EXPECT_EQ(lines[2].size(), 80u);
        EXPECT_EQ(lines[3].size(), 40u);
        EXPECT_EQ(lines[1].substr(0, 8), c.first);
    }
    // One point is refused.
    points({1}, {1});
    save_as(home / "one.dat");
    answer(1);
    command(Export_Free);
    EXPECT_EQ(asked().back().text, "Number of Points to Save was Wrong!");
    EXPECT_FALSE(fs::exists(home / "one.dat"));
}

TEST_F(Pattern_Export, XydataOfARangeWithTheBackgroundTakenOff) {
    load(export_data("NIST660CBI.xye"), "XYSIGMA");
    const fs::path out = home / "nist";
    save_as(out);
    later([] {
        w::WDialogPutReal(1674, 20.0f);
        w::WDialogPutReal(1681, 21.0f);
        w::WDialogPutReal(1685, 2.0f);
        w::WDialogPutReal(1686, 5.0f);
        static_cast<QPushButton *>(w::detail::field_widget(p::Xys_Export_Dialog, 1))->click();
    });
    command(Export_Xys);
    const auto lines = export_lines(read_file(home / "nist.xys"));
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(lines[0], "XYDATA");
    EXPECT_EQ(lines[2], "! File saved from Curvista-2006");
    EXPECT_EQ(lines[3], "! File name: " + (home / "nist.xys").string());
    EXPECT_EQ(lines[4], "! Scattering variable: 2theta");
    EXPECT_EQ(lines[5], "! 2theta     Intensity");
    // Against the file's own columns.
    std::ifstream in(export_data("NIST660CBI.xye"));
    std::vector<std::string> expected;
    for (std::string l; std::getline(in, l);) {
        if (l.empty() || l[0] == '#')
            continue;
        std::istringstream s(l);
        double x, y, e;
        s >> x >> y >> e;
        if (static_cast<float>(x) < 20.0f || static_cast<float>(x) > 21.0f)
            continue;
        char buf[80];
        std::snprintf(buf, sizeof buf, "%14.4f  %16.4f%16.4f", x,
                      y - (2.0 * static_cast<float>(x) + 5.0), e);
        expected.push_back(buf);
    }
    ASSERT_EQ(lines.size() - 6, expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        std::istringstream got(lines[6 + i]), want(expected[i]);
        double g[3], e[3];
        got >> g[0] >> g[1] >> g[2];
        want >> e[0] >> e[1] >> e[2];
        EXPECT_NEAR(g[0], e[0], 1e-4) << i;
        EXPECT_NEAR(g[1], e[1], 2e-2) << i;
        EXPECT_NEAR(g[2], e[2], 1e-4) << i;
    }
}

TEST_F(Pattern_Export, XydataOfABufferProfileTakesTheRootOfTheCounts) {
    points({1, 2, 3}, {4, 9, 16});
    pat::Deallocate_Diffraction_Pattern(p::Profile_List.Profiles[0], "DATA");
    save_as(home / "b.xys");
    later([] {
        static_cast<QPushButton *>(w::detail::field_widget(p::Xys_Export_Dialog, 1))->click();
    });
    command(Export_Xys);
    const auto lines = export_lines(read_file(home / "b.xys"));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[8], "        3.0000           16.0000          4.0000");
}

TEST_F(Pattern_Export, FailedWritesAreReported) {
    points({1, 2, 3}, {4, 9, 16});
    save_as(home / "none" / "x.dat");
    answer(1);
    command(Export_Free);
    EXPECT_EQ(asked().back().text, "Unable to write Free Format Pattern File!");
    save_as(home / "none" / "x.xys");
    answer(1);
    later([] {
        static_cast<QPushButton *>(w::detail::field_widget(p::Xys_Export_Dialog, 1))->click();
    });
    command(Export_Xys);
    EXPECT_EQ(asked().back().text, "Unable to write XY Pattern File!");
}

} // namespace
