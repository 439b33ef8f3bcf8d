// Profiles written back through the File menu's exports: the free format read back by the
// library, its spline resampling against scipy, its decimals and lines; the XYDATA columns
// of an x range with a background line taken off.
#include "plotter/dialogs/pattern_export.h"

#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "plotter/dialogs/data_files.h"
#include "plotter/state/profile_records.h"
#include "plotter_test.h"
#include "tests/support/count_scales.h"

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

// A profile with a repeated angle (a merged scan that measured one angle twice) is resampled
// part by part, as scipy's clamped splines of the parts between the repeats give it
// (scripts/fixtures/make_repeated_knot_fixture.py): the repeat made every exported value NaN.
TEST_F(Pattern_Export, ARepeatedAngleIsResampledPartByPartAsScipyDoes) {
    std::ifstream in(fs::path(LATKERN_TEST_DATA) / "curvista" / "export_repeated.txt");
    ASSERT_TRUE(in);
    int cases = 0;
    for (std::string l1, l2, l3;
         std::getline(in, l1) && std::getline(in, l2) && std::getline(in, l3); ++cases) {
        SCOPED_TRACE(l1.substr(0, 40));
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
        const fs::path out = home / ("r" + std::to_string(cases) + ".dat");
        save_as(out);
        command(Export_Free);
        const auto lines = export_lines(read_file(out));
        ASSERT_GE(lines.size(), 2u);
        std::string all;
        for (std::size_t k = 1; k < lines.size(); ++k)
            all += lines[k] + " ";
        std::istringstream values(all);
        std::size_t i = 0;
        for (double v; values >> v; ++i)
            EXPECT_NEAR(v, want[i], 1e-4 * want[i]) << i;
        EXPECT_EQ(i, want.size());
    }
    EXPECT_EQ(cases, 4);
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

// The free format reads back whole in the suite's readers, which split the values at blanks
// and count the points from the header: counts of a hundred thousand and more (11-BM's
// synchrotron pattern of NAC, up to 195872) filled the 8 columns of (f8.1) and ran into their
// neighbours, a value wider than its field (a pattern with its background taken off, below zero;
// ten million counts) came out as stars, and 11-BM's mean step of 0.0039995 degrees, written
// 0.003999, made 7001 points of 7000. The values and steps the plain formats hold keep them.
TEST_F(Pattern_Export, FreeFormatKeepsEveryValueApart) {
    struct Case {
        std::string name;
        std::vector<float> y; // empty: the 11-BM file
        std::size_t width;    // of a value, blank included
    };
    const std::vector<Case> cases = {{"nac", {}, 9},
                                     {"below", {-150.25f, 3.5f, 50.0f, -7.0f, 12.0f}, 10},
                                     {"ten_million", {12345678.0f, 9.5f, 100000.0f, 2.0f}, 11},
                                     {"kept", {99999.9f, -9999.9f, 1.0f}, 8}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> x, y = c.y;
        if (y.empty()) {
            // The counts of the FXYE rows after the BANK line, on the scan's mean step from
            // its first angle (the file's own angles stray from an even step).
            std::ifstream in(fs::path(LATKERN_TEST_DATA) / "data_files" / "11BM_NAC_cut.fxye");
            bool bank = false;
            for (std::string l; std::getline(in, l);) {
                std::istringstream row(l);
                float a, b, e;
                if (bank && row >> a >> b >> e) {
                    x.push_back(2.00381f + 0.0039995f * static_cast<float>(x.size()));
                    y.push_back(b);
                }
                bank = bank || l.rfind("BANK", 0) == 0;
            }
            ASSERT_GT(*std::max_element(y.begin(), y.end()), 1.0e5f);
        } else {
            // The values over and over, to the eleven points a free-format file holds at least.
            for (std::size_t i = y.size(); i < 12; ++i)
                y.push_back(y[i % c.y.size()]);
            for (std::size_t i = 0; i < y.size(); ++i)
                x.push_back(10.0f + 0.5f * static_cast<float>(i));
        }
        points(x, y);
        const auto &pr = p::Profile_List.Profiles[0];
        const fs::path out = home / (c.name + ".dat");
        save_as(out);
        command(Export_Free);
        const auto lines = export_lines(read_file(out));
        ASSERT_GE(lines.size(), 2u);
        std::size_t values = 0;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i].size() % c.width, 0u) << lines[i];
            for (std::size_t at = 0; at < lines[i].size(); at += c.width, ++values) {
                const std::string v = lines[i].substr(at, c.width);
                EXPECT_EQ(v[0], ' ') << lines[i];
                EXPECT_EQ(v.find('*'), std::string::npos) << lines[i];
            }
        }
        ASSERT_EQ(values, static_cast<std::size_t>(pr.npts));
        pat::Diffraction_Pattern back;
        pat::Read_Pattern(out.string(), back);
        ASSERT_FALSE(pat::ERR_Patterns) << pat::ERR_Patterns_Mess;
        ASSERT_EQ(back.npts, pr.npts);
        EXPECT_FLOAT_EQ(back.x_min, pr.x_min);
        EXPECT_NEAR(back.x_max, pr.x_max, 1e-5f);
        // On an even step the spline meets every point: each value to its last decimal.
        for (int i = 0; i < pr.npts; ++i)
            ASSERT_NEAR(back.y[i], pr.y[i], 0.05f + 1e-7f * std::fabs(pr.y[i])) << i;
    }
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

// A profile converted by the X space menu exports every point at its abscissa in the space
// reached (the map worked here in double from the data file's angles), each apart from its
// neighbours, and the library reads the file back with the same points: four decimals merged
// neighbouring points of a fine 2theta scan in d and s.
TEST_F(Pattern_Export, XydataOfAConvertedProfileKeepsEveryPointApart) {
    struct Case {
        const char *file;
        float lambda;
        int item;
        double (*image)(double two_theta, double lambda);
    };
    const Case cases[] = {
        {"PBSO4_XRA.xye", 1.5405f, 40017,
         [](double t, double l) { return l / (2 * std::sin(t * M_PI / 360)); }},
        {"PBSO4_XRA.xye", 1.5405f, 40081,
         [](double t, double l) { return 2 * std::sin(t * M_PI / 360) / l; }},
        {"PBSO4_XRA.xye", 1.5405f, 40089,
         [](double t, double l) { return 4 * M_PI * std::sin(t * M_PI / 360) / l; }},
        {"PBSO4_CWN.xye", 1.909f, 40017,
         [](double t, double l) { return l / (2 * std::sin(t * M_PI / 360)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.item));
        load(export_data(c.file), "XYSIGMA");
        auto &pr = p::Profile_List.Profiles[0];
        pr.conversion[0] = c.lambda;
        p::Plot_State.xspace = "2theta";
        command(c.item);
        ASSERT_NE(p::Plot_State.xspace, "2theta");
        std::vector<double> want;
        {
            std::ifstream in(export_data(c.file));
            for (std::string l; std::getline(in, l);)
                if (double t = 0, y = 0;
                    l[0] != '#' && std::sscanf(l.c_str(), "%lf %lf", &t, &y) == 2)
                    want.push_back(c.image(t, c.lambda));
        }
        std::sort(want.begin(), want.end());
        const fs::path out = home / "converted.xys";
        fs::remove(out);
        save_as(out);
        later([] {
            static_cast<QPushButton *>(w::detail::field_widget(p::Xys_Export_Dialog, 1))->click();
        });
        command(Export_Xys);
        const auto lines = export_lines(read_file(out));
        ASSERT_EQ(lines.size(), 6 + want.size());
        std::vector<float> written;
        double worst = 0;
        for (std::size_t i = 6; i < lines.size(); ++i) {
            float x = 0;
            ASSERT_EQ(std::sscanf(lines[i].c_str(), "%f", &x), 1) << lines[i];
            worst = std::max(worst, std::fabs(x - want[i - 6]) / want[i - 6]);
            if (!written.empty()) {
                EXPECT_GT(x, written.back()) << lines[i];
            }
            written.push_back(x);
        }
        EXPECT_LT(worst, 1.5e-5);
        p::Diffraction_Pattern back;
        pat::Read_Pattern(out.string(), back, "XYSIGMA");
        ASSERT_FALSE(pat::ERR_Patterns) << pat::ERR_Patterns_Mess;
        ASSERT_EQ(back.npts, static_cast<int>(written.size()));
        for (std::size_t i = 0; i < written.size(); ++i)
            ASSERT_EQ(back.x[i], written[i]) << i;
    }
    p::Plot_State.xspace = "2theta";
}

// Both exports give back six figures of a profile's largest value, five of its largest sigma,
// whatever its size: the PbSO4 X-ray counts as measured, normalised to their peak (1E-2..1) and
// to a monitor of sixty million counts (1E-6..1E-4), summed to 1E10, and turned below zero as a
// difference is, wholly or in part. The free format kept four decimals below a largest value
// of 100 and one for a profile below zero, the XYDATA columns four, and normalised counts and
// their sigmas came back with a few figures or none.
TEST_F(Pattern_Export, BothExportsKeepSixFiguresOfTheLargestValue) {
    std::vector<float> y, s;
    test_support::read_y_sigma(export_data("PBSO4_XRA.xye"), y, s);
    // On a step of 1/32 degree, which a float holds exactly: the spline then meets every point.
    std::vector<float> x;
    for (std::size_t i = 0; i < y.size(); ++i)
        x.push_back(10.0f + 0.03125f * static_cast<float>(i));
    ASSERT_EQ(x.size(), 6000u);
    const double peak = *std::max_element(y.begin(), y.end());
    for (const test_support::Count_Scale &c : test_support::count_scales(peak)) {
        SCOPED_TRACE(c.name);
        std::vector<float> yc(y.size()), sc(y.size());
        float largest_y = 0.0f, largest_s = 0.0f;
        for (std::size_t i = 0; i < y.size(); ++i) {
            yc[i] = static_cast<float>(y[i] * c.factor + c.offset);
            sc[i] = static_cast<float>(s[i] * std::fabs(c.factor));
            largest_y = std::max(largest_y, std::fabs(yc[i]));
            largest_s = std::max(largest_s, sc[i]);
        }
        points(x, yc);
        auto &pr = p::Profile_List.Profiles[0];
        for (std::size_t i = 0; i < sc.size(); ++i)
            pr.sigma[i] = sc[i] * sc[i];

        const fs::path dat = home / (std::string(c.name) + ".dat");
        save_as(dat);
        command(Export_Free);
        pat::Diffraction_Pattern back;
        pat::Read_Pattern(dat.string(), back);
        ASSERT_FALSE(pat::ERR_Patterns) << pat::ERR_Patterns_Mess;
        ASSERT_EQ(back.npts, 6000);
        for (int i = 0; i < 6000; ++i)
            ASSERT_NEAR(back.y[i], yc[i], 5.1e-6f * largest_y + 1e-6f * std::fabs(yc[i]))
                << i << " " << yc[i];

        const fs::path xys = home / (std::string(c.name) + ".xys");
        save_as(xys);
        later([] {
            static_cast<QPushButton *>(w::detail::field_widget(p::Xys_Export_Dialog, 1))->click();
        });
        command(Export_Xys);
        pat::Read_Pattern(xys.string(), back, "XYSIGMA");
        ASSERT_FALSE(pat::ERR_Patterns) << pat::ERR_Patterns_Mess;
        ASSERT_EQ(back.npts, 6000);
        // The sigmas as the columns hold them: the library's reader takes a sigma below 0.001
        // for none.
        const auto lines = export_lines(read_file(xys));
        ASSERT_EQ(lines.size(), 6006u);
        for (int i = 0; i < 6000; ++i) {
            ASSERT_NEAR(back.y[i], yc[i], 5.1e-6f * largest_y + 1e-6f * std::fabs(yc[i]))
                << i << " " << yc[i];
            std::istringstream row(lines[6 + static_cast<std::size_t>(i)]);
            double xi = 0, yi = 0, si = 0;
            ASSERT_TRUE(row >> xi >> yi >> si) << lines[6 + static_cast<std::size_t>(i)];
            ASSERT_NEAR(si, sc[i], 5.1e-5f * largest_s + 1e-6f * sc[i]) << i << " " << sc[i];
        }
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

// A field of the export dialog that reads as no number (a decimal comma, a letter, emptied)
// writes nothing and names the field: its -999 was taken off every intensity as B.
TEST_F(Pattern_Export, XydataIsRefusedWhereAFieldDoesNotRead) {
    struct Case {
        int field;
        const char *text, *caption;
    };
    for (const Case c :
         {Case{1674, "20,5", "Xmin"}, Case{1681, "x", "Xmax"}, Case{1685, "", "Background A"},
          Case{1686, "12,5", "Background B"}, Case{1686, "1 2", "Background B"}}) {
        SCOPED_TRACE(std::to_string(c.field) + " '" + c.text + "'");
        points({1, 2, 3}, {4, 9, 16});
        answer(1);
        later([c] {
            w::WDialogPutString(c.field, c.text);
            static_cast<QPushButton *>(w::detail::field_widget(p::Xys_Export_Dialog, 1))->click();
        });
        const std::size_t before = asked().size();
        command(Export_Xys);
        ASSERT_EQ(asked().size(), before + 1); // the message, and no file dialog
        EXPECT_EQ(asked().back().text, std::string(c.caption) + ": a number is needed");
    }
    // A field that reads keeps its value.
    save_as(home / "t");
    later([] {
        w::WDialogPutString(1686, " 1.5");
        static_cast<QPushButton *>(w::detail::field_widget(p::Xys_Export_Dialog, 1))->click();
    });
    command(Export_Xys);
    const auto lines = export_lines(read_file(home / "t.xys"));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[8], "        3.0000           14.5000          0.0000");
}

} // namespace
