// The plotter's window tests: the kit's scripted seam, a home and a suite folder of the test's
// own, every plotter record back at its start value (records_test.h), the working folder
// restored afterwards; and the main window opened as the program opens it.
#pragma once

#include <QtGlobal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gui-kit/wint_detail.h"
#include "plotter/operations/auto_search.h"
#include "plotter/operations/efficiency.h"
#include "plotter/operations/fit_models.h"
#include "plotter/operations/fit_pik.h"
#include "plotter/state/fit_model.h"
#include "plotter/state/plot_config.h"
#include "plotter/state/plot_preferences.h"
#include "plotter/state/plot_state.h"
#include "plotter/window/curvista_main.h"
#include "plotter/window/win_root.h"
#include "tests/plotter/records_test.h"
#include "tests/support/gui_kit_test.h"

namespace lkrn_test_support {

namespace fs = std::filesystem;

class Plotter_Test : public Kit_Test, protected Plotter_Records {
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
        qputenv("HOME", home.c_str());
        qputenv("KESTRAND", suite.c_str());
        reset_records();
    }

    void TearDown() override {
        fs::current_path(origin);
        Kit_Test::TearDown();
        fs::remove_all(home);
    }

    // The records, and the window's own.
    static void reset_records() {
        namespace p = lkrn_plotter;
        Plotter_Records::reset_records();
        // What the operations keep for the session, as the program starts with it.
        p::Search_Settings = {};
        p::Cumulative_X_Shift.assign(p::Max_Profiles, 0.0f);
        p::Cumulative_Y_Multiplier.assign(p::Max_Profiles, 1.0f);
        p::Fit_Observations = {};
        p::Fit_Conditions = {};
        p::Fit_Vector = {};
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
};

} // namespace lkrn_test_support
