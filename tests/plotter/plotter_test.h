// The plotter's tests: the kit's scripted seam, a home and a suite folder of the test's own,
// every plotter record back at its start value, the working folder restored afterwards; and
// the main window opened as the program opens it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gui-kit/wint_detail.h"
#include "plotter/state/fit_model.h"
#include "plotter/state/plot_config.h"
#include "plotter/state/plot_preferences.h"
#include "plotter/state/plot_state.h"
#include "plotter/window/curvista_main.h"
#include "plotter/window/win_root.h"
#include "tests/support/gui_kit_test.h"

namespace lkrn_test_support {

namespace fs = std::filesystem;

class Plotter_Test : public Kit_Test {
protected:
    // The test's home, its suite folder and the folder the plotter starts in.
    fs::path home, suite, start, origin;

    void SetUp() override {
        Kit_Test::SetUp();
        origin = fs::current_path();
        home = fs::path(scratch("home")).lexically_normal();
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
        fs::current_path(origin);
        Kit_Test::TearDown();
        fs::remove_all(home);
    }

    static void reset_records() {
        namespace p = lkrn_plotter;
        p::Plot_State = {};
        p::Profile_List = {};
        p::Plot_Config = {};
        p::Plot_Preferences = {};
        p::Fit_Model = {};
        p::Detector_Mode_Hook = nullptr;
        p::Kit_Message = {};
        p::Program_Ends = false;
    }

    // The start-up as the program runs it. Without a preferences file it asks nothing; box:
    // a preferences file that cannot be read, whose box is answered here.
    void start_plotter(const std::vector<std::string> &arguments = {}, bool box = false) {
        if (box)
            answer(1);
        lkrn_plotter::Curvista_Start(arguments);
        flush();
        serve();
    }

    // Hands every waiting message of the main window to its handler, as the loop would.
    static void serve() {
        for (;;) {
            int itype = 0;
            lkrn_winteracter::Win_Message m;
            lkrn_winteracter::WMessagePeek(itype, m);
            if (itype == 0)
                return;
            if (m.win != 0 || itype == lkrn_winteracter::CloseRequest)
                continue;
            lkrn_plotter::Kit_Message.kind = itype;
            lkrn_plotter::Kit_Message.message = m;
            lkrn_plotter::Ihand_WinRoot();
        }
    }

    // A menu command or tool-bar button, as the kit delivers it.
    static void command(int id) {
        lkrn_plotter::Kit_Message.kind = lkrn_winteracter::MenuSelect;
        lkrn_plotter::Kit_Message.message = {};
        lkrn_plotter::Kit_Message.message.value1 = id;
        lkrn_plotter::Ihand_WinRoot();
    }

    static std::string read_file(const fs::path &p) {
        std::string s, line;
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

    static void write_file(const fs::path &p, const std::string &text) {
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

} // namespace lkrn_test_support
