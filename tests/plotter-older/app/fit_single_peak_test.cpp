// The automatic one-peak fit reached from curvista: a command file that reads the LaB6
// pattern and fits its (100) Cu doublet in the window it names, and the menu's copper entry.
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "tests/plotter-older/peak-fitting/peak_fitting_test.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace cwpv = cw_diffraction_pv;
namespace fs = std::filesystem;

std::vector<std::string> peak_file_lines(const fs::path &p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

std::vector<double> numbers(const std::string &line) {
    std::istringstream s(line);
    std::vector<double> v;
    for (double d; s >> d;)
        v.push_back(d);
    return v;
}

class Fit_Single_Peak : public lkrn_test_support::Kit_Test {
protected:
    fs::path root, here;
    void SetUp() override {
        Kit_Test::SetUp();
        root = fs::path(scratch("fit_single"));
        fs::remove_all(root);
        fs::create_directories(root / "plotter");
        fs::copy_file(fs::path(LATKERN_TEST_DATA) / "diffraction_patterns" / "NIST660CBI.xye",
                      root / "lab6.xye");
        here = fs::current_path();
        fs::current_path(root);
        qputenv("CURVISTA", (root / "plotter").c_str());
        qputenv("KESTRAND", (root / "plotter").c_str());
    }
    void TearDown() override {
        qunsetenv("CURVISTA");
        qunsetenv("KESTRAND");
        cp::command_file_mode = false;
        fs::current_path(here);
        Kit_Test::TearDown();
    }
    void run(const std::string &lines) {
        std::ofstream(root / "job.cmd") << lines;
        char program[] = "curvista", file[] = "JOB.CMD";
        char *argv[] = {program, file, nullptr};
        ASSERT_EQ(app::curvista_main(2, argv), 0);
    }
};

TEST_F(Fit_Single_Peak, CommandFileFitsTheCopperDoubletAndGivesThePatternBack) {
    run("FILE lab6.xye 1\n");
    ASSERT_EQ(cp::NPAT, 1);
    const int n = cp::nombre_de_points(1);
    std::vector<float> xs, ys;
    for (int i = 1; i <= n; ++i) {
        xs.push_back(cp::X(i, 1));
        ys.push_back(cp::Y(i, 1));
    }
    const float waves[3] = {cp::wave[0], cp::wave[1], cp::wave[2]};
    run("FILE lab6.xye 1\nFIT_SINGLE_DOUBLET_CU 21.6 21.0\n");
    EXPECT_TRUE(cwpv::cwl_fit_conditions.converged);
    EXPECT_EQ(cwpv::jobt, 1);
    // The start the listing shows is the one numpy works out from the same window.
    const auto refs = lkrn_test_support::peak_fit_refs("lab6_auto_fit.txt");
    const auto &start = refs.at("start");
    const auto out = peak_file_lines(root / "lab6_PF.OUT");
    std::vector<double> bg, peak;
    for (std::size_t i = 0; i + 3 < out.size(); ++i) {
        if (out[i] == "      Scatt. Variable     Background  Flag")
            bg = numbers(out[i + 1]), bg.push_back(numbers(out[i + 2])[1]);
        if (out[i].find("Position      Intensity") != std::string::npos)
            peak = numbers(out[i + 2]);
    }
    ASSERT_EQ(bg.size(), 4u);
    ASSERT_GE(peak.size(), 3u);
    EXPECT_DOUBLE_EQ(bg[1], start[0][1]);
    EXPECT_DOUBLE_EQ(bg[3], start[1][1]);
    EXPECT_NEAR(peak[0], start[2][1], 1e-5);
    EXPECT_NEAR(peak[1], start[3][1], 0.005 * start[3][1]);
    EXPECT_NEAR(peak[2], start[4][1], 0.005 * start[4][1]);
    // With r free the doublet is badly conditioned (scipy's own methods end apart): the fit
    // must reach at least the minimum scipy's least squares finds from that start.
    const auto fresh = peak_file_lines(root / "lab6_PF.new");
    ASSERT_FALSE(fresh.empty());
    const double chi2 = numbers(fresh.back().substr(fresh.back().find('=') + 1))[0];
    EXPECT_LT(chi2, 1.01 * refs.at("chi2")[0][1]);
    EXPECT_FLOAT_EQ(cp::wave[0], 1.540598f);
    EXPECT_FLOAT_EQ(cp::wave[1], 1.54439f);
    EXPECT_FLOAT_EQ(cp::wave[2], 0.5f);
    EXPECT_TRUE(fs::exists(root / "lab6_PF.ZLT"));
    ASSERT_EQ(cp::nombre_de_points(1), n);
    int changed = 0;
    for (int i = 1; i <= n; ++i)
        changed += cp::X(i, 1) != xs[std::size_t(i - 1)] || cp::Y(i, 1) != ys[std::size_t(i - 1)];
    EXPECT_EQ(changed, 0);

    // "FIT_SINGLE_PEAK" leaves the wavelengths the program started with.
    run("FILE lab6.xye 1\nFIT_SINGLE_PEAK 21.0 21.6\n");
    EXPECT_EQ(cwpv::jobt, 2);
    EXPECT_TRUE(cwpv::cwl_fit_conditions.converged);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cp::wave[i], waves[i]) << i;
}

} // namespace

// The weights of the window are those of its own points: the file's sigmas when it has them
// (the PbSO4 Cu doublet, a sharp NAC peak of 11-BM, a synthetic peak whose sigmas are not
// sqrt(y), also scanned downwards), else sqrt(y) with 1 where y <= 0 (background-subtracted counts
// below zero). Each fit agrees with scipy's least squares of the same window, weights and model, to
// its values, its absolute deviations, Chi2 and the R-factors of the listing.
TEST_F(Fit_Single_Peak, CommandFileFitsWeightTheWindowByItsOwnPoints) {
    struct Case {
        const char *key, *file, *source, *command;
        bool doublet, descending = false;
    };
    const fs::path fixtures = fs::path(LATKERN_TEST_DATA) / "curvista" / "peak_fitting";
    const fs::path patterns = fs::path(LATKERN_TEST_DATA) / "diffraction_patterns";
    const Case cases[] = {
        {"sigma", "sigma_peak.xye", "sigma_peak.xye", "FIT_SINGLE_PEAK 29.0 31.0", false},
        {"negative", "negative_counts.dat", "negative_counts.dat", "FIT_SINGLE_PEAK 29.0 31.0",
         false},
        {"pbso4", "pbso4.xye", "PBSO4_XRA.xye", "FIT_SINGLE_DOUBLET_CU 43.3 44.2", true},
        {"nac", "nac.xye", "nac_11bm_5p67.xye", "FIT_SINGLE_PEAK 5.645 5.695", false},
        // The same scan written from high to low angle.
        {"sigma", "down.xye", "sigma_peak.xye", "FIT_SINGLE_PEAK 29.0 31.0", false, true},
    };
    const auto refs = lkrn_test_support::peak_fit_refs("weight_refs.txt");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const std::string key = c.key;
        const fs::path from =
            fs::exists(fixtures / c.source) ? fixtures / c.source : patterns / c.source;
        fs::copy_file(from, root / c.file, fs::copy_options::overwrite_existing);
        if (c.descending) {
            auto lines = peak_file_lines(root / c.file);
            std::reverse(lines.begin() + 1, lines.end());
            std::ofstream out(root / c.file);
            for (const auto &l : lines)
                out << l << "\n";
        }
        const std::string code = fs::path(c.file).stem().string();
        for (const char *ext : {"_PF.OUT", "_PF.new", "_PF.RST", "_PF.REF", "_PF.ZLT"})
            fs::remove(root / (code + ext));
        run("FILE " + std::string(c.file) + " 1\n" + c.command + "\n");
        ASSERT_TRUE(cwpv::cwl_fit_conditions.converged);
        const auto &fit = refs.at(key + "_fit")[0];
        const auto &sd = refs.at(key + "_sd")[0];
        // scipy's order: both background heights, position, intensity, FWHM, eta (, ratio).
        const int params[] = {10, 11, 12, 13, 14, 8, 1};
        const std::size_t n_free = c.doublet ? 7 : 6;
        ASSERT_EQ(fit.size(), n_free);
        EXPECT_EQ(cwpv::cwl_fit_conditions.n_free, int(n_free));
        for (std::size_t j = 0; j < n_free; ++j) {
            const int i = params[j];
            const float value = cwpv::param(i);
            const float sigma = cwpv::cwl_param_vector.sigma[std::size_t(i - 1)];
            EXPECT_NEAR(value, fit[j], 0.05 * sd[j] + 1e-5 * std::abs(fit[j])) << "param " << i;
            EXPECT_NEAR(sigma, sd[j], 0.01 * sd[j]) << "param " << i;
        }
        const auto fresh = peak_file_lines(root / (code + "_PF.new"));
        ASSERT_FALSE(fresh.empty());
        const double chi2 = numbers(fresh.back().substr(fresh.back().find('=') + 1))[0];
        EXPECT_NEAR(chi2, refs.at(key + "_chi2")[0][0], 1e-3 * refs.at(key + "_chi2")[0][0]);
        const auto &rf = refs.at(key + "_rf")[0];
        bool listed = false;
        for (const auto &l : peak_file_lines(root / (code + "_PF.OUT"))) {
            const auto at = l.find("Rfact=");
            if (at == std::string::npos)
                continue;
            std::string text = l;
            for (const char *label : {"Rfact=", "Rwfact=", "Rex="})
                text.replace(text.find(label), std::string(label).size(),
                             std::string(std::string(label).size(), ' '));
            const auto r = numbers(text);
            ASSERT_EQ(r.size(), 3u);
            EXPECT_NEAR(r[0], rf[0], 0.002);
            EXPECT_NEAR(r[1], rf[1], 0.002);
            listed = true;
        }
        EXPECT_TRUE(listed);
        // The results row the user reads: position, its deviation, intensity, its deviation.
        const auto rst = peak_file_lines(root / (code + "_PF.RST"));
        ASSERT_FALSE(rst.empty());
        const auto row = numbers(rst.back());
        ASSERT_GE(row.size(), 4u);
        EXPECT_NEAR(row[0], fit[2], 1e-5 + 0.05 * sd[2]);
        EXPECT_NEAR(row[1], sd[2], 0.01 * sd[2] + 1e-6);
    }
}

// A window the fit cannot converge on (fewer points than parameters at the pattern's end):
// with nobody at the desk the run ends, saying so, instead of asking to continue for ever.
TEST_F(Fit_Single_Peak, UnattendedFitThatCannotConvergeEnds) {
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "curvista" / "peak_fitting" / "sigma_peak.xye",
                  root / "edge.xye");
    run("FILE edge.xye 1\nFIT_SINGLE_PEAK 39.9 45.0\nFIT_SINGLE_PEAK 29.0 31.0\n");
    // The next line of the file still runs.
    EXPECT_TRUE(cwpv::cwl_fit_conditions.converged);
    EXPECT_NEAR(cwpv::param(12), 30.0, 0.01);
}
