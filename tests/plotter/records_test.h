// The plotter's records in tests: every record back at its start value, files read and
// written whole, a profile made from a step; and, for the tests that need no window, a home,
// a suite folder and a start folder of the test's own, the working folder restored afterwards.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "plotter/state/fit_model.h"
#include "plotter/state/plot_config.h"
#include "plotter/state/plot_preferences.h"
#include "plotter/state/plot_state.h"
#include "plotter/state/profile_records.h"

namespace lkrn_test_support {

struct Plotter_Records {
    static void reset_records() {
        namespace p = lkrn_plotter;
        p::Plot_State = {};
        p::Profile_List = {};
        p::Plot_Config = {};
        p::Plot_Preferences = {};
        p::Fit_Model = {};
    }

    static std::string read_file(const std::filesystem::path &p) {
        std::string s;
        std::FILE *f = std::fopen(p.c_str(), "rb");
        if (!f)
            return "<missing>";
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        std::fclose(f);
        return s;
    }

    static void write_file(const std::filesystem::path &p, const std::string &text) {
        std::FILE *f = std::fopen(p.c_str(), "wb");
        ASSERT_NE(f, nullptr) << p;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    // A profile of n points, x from x0 in steps dx, y as given.
    static void add_profile(int n, float x0, float dx, const std::string &name = "p.dat") {
        auto &l = lkrn_plotter::Profile_List;
        auto &p = l.Profiles[l.nperfiles];
        lkrn_patterns::Allocate_Diffraction_Pattern(p, n);
        for (int i = 0; i < n; ++i) {
            p.x[i] = x0 + dx * i;
            p.y[i] = static_cast<float>(i);
        }
        p.x_min = x0;
        p.x_max = x0 + dx * (n - 1);
        p.y_min = 0;
        p.y_max = static_cast<float>(n - 1);
        p.scattering_variable = "2theta";
        l.ProfileInfos[l.nperfiles].file_name = name;
        l.ProfileInfos[l.nperfiles].kind = "DATA";
        ++l.nperfiles;
    }
};

class Records_Test : public testing::Test, protected Plotter_Records {
protected:
    // The test's home, its suite folder and the folder it starts in.
    std::filesystem::path home, suite, start, origin;

    void SetUp() override {
        namespace fs = std::filesystem;
        origin = fs::current_path();
        home = (fs::path(testing::TempDir()) /
                ("lkrn_plotter_records." + std::to_string(::getpid())) / "home")
                   .lexically_normal();
        suite = home / "suite";
        start = home / "start";
        fs::remove_all(home);
        fs::create_directories(suite);
        fs::create_directories(start);
        fs::current_path(start);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("KESTRAND", suite.c_str(), 1);
        reset_records();
    }

    void TearDown() override {
        std::filesystem::current_path(origin);
        std::filesystem::remove_all(home.parent_path());
        reset_records();
    }

    // The configuration as the window makes it on this system, from the present folder.
    static void configure() {
        lkrn_plotter::init_configure(0, "LINU", std::filesystem::current_path().string());
    }
};

// The pattern of slot i (1-based) of the profile list: x as given, y = 10 j, sigma = j,
// background = 100 + j, with the variable, the constants and the file name.
inline lkrn_plotter::Diffraction_Pattern &make_profile(int i, const std::vector<float> &x,
                                                       const std::string &var, float c1 = 0,
                                                       float c2 = 0,
                                                       const std::string &name = "one.dat") {
    namespace p = lkrn_plotter;
    auto &l = p::Profile_List;
    auto &pat = l.Profiles[i - 1];
    p::Clear_Profile(pat);
    p::Clear_Profile_Info(l.ProfileInfos[i - 1]);
    lkrn_patterns::Allocate_Diffraction_Pattern(pat, static_cast<int>(x.size()));
    for (std::size_t j = 0; j < x.size(); ++j) {
        pat.x[j] = x[j];
        pat.y[j] = 10.0f * j;
        pat.sigma[j] = static_cast<float>(j);
        pat.background[j] = 100.0f + j;
    }
    pat.scattering_variable = var;
    pat.conversion[0] = c1;
    pat.conversion[1] = c2;
    l.ProfileInfos[i - 1].file_name = name;
    l.ProfileInfos[i - 1].kind = "DATA";
    l.nperfiles = std::max(l.nperfiles, i);
    return pat;
}

} // namespace lkrn_test_support
