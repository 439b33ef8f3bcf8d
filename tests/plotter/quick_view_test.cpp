// The quick view opened from its menu over a folder of kstr's profile files and fit results:
// the scan, the status bar, the buttons, the zoom, a file that stops reading, and adding the
// shown profile to the main window.
#include "plotter/window/quick_view.h"

#include <QLabel>
#include <QPushButton>

#include <cmath>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/state/plot_state.h"
#include "plotter/state/profile_records.h"
#include "plotter_test.h"
#include "tests/plotter/kstr_runs.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace fs = std::filesystem;
using lkrn_test_support::Plotter_Test;
using lkrn_test_support::refined;

constexpr int Quick_View = 40030;

class Quick_View_Test : public Plotter_Test {
protected:
    fs::path folder;

    void SetUp() override {
        Plotter_Test::SetUp();
        folder = home / "runs";
        fs::create_directories(folder);
        fs::copy_file(refined("pbso4n", "pbso4n", 3), folder / "a_pbso4.prf");
        fs::copy_file(refined("lab6tof", "lab6tof", 3), folder / "b_lab6.prf");
        fs::copy_file(refined("lamno3n", "lamno3n_two_phases", -3), folder / "c_lamno.prf");
        write_file(folder / "d_fit.zlt",
                   "Title: fit TEMP: 12.5\nzltt\nScattering Variable: 2theta\n"
                   "points: 3\npeaks: 1\nx y\n"
                   "10 5 4 1 1 10.5 10.5 100 0.1 0.5\n11 6 5 1 1\n12 4 4 0 1\n");
        write_file(folder / "e_broken.zlt", "Title: broken\nzltt\nv\npoints 3\n");
        start_plotter();
        command(Quick_View);
        flush();
    }
    static int window() { return p::Plot_State.QuickViewWindow; }
    static void qv(int kind, int value1 = 0, float gx = 0, float gy = 0) {
        p::Kit_Message.kind = kind;
        p::Kit_Message.message = {};
        p::Kit_Message.message.win = window();
        p::Kit_Message.message.value1 = value1;
        p::Kit_Message.message.gx = gx;
        p::Kit_Message.message.gy = gy;
        p::ihand_winqvprf();
        flush();
    }
    static std::string part(int k) {
        const auto parts = w::detail::status_parts(window());
        return k <= static_cast<int>(parts.size())
                   ? static_cast<QLabel *>(parts[static_cast<std::size_t>(k - 1)])
                         ->text()
                         .toStdString()
                   : "<none>";
    }
    static int enabled(int command) { return w::WMenuGetState(command, w::ItemEnabled); }
    void scan() {
        kit::Kit_Answer a;
        a.path = folder.string();
        answers.push_back(a);
        answer(1); // the "Attention" box
        qv(w::MenuSelect, p::QuickView_Scan);
    }
    const kit::Kit_Request *asked_titled(const std::string &title) const {
        for (auto it = asked().rbegin(); it != asked().rend(); ++it)
            if (it->title == title)
                return &*it;
        return nullptr;
    }
};

TEST_F(Quick_View_Test, ScanStatusAndButtons) {
    ASSERT_TRUE(p::Plot_State.QuickViewOpen);
    ASSERT_TRUE(w::WindowExists(window()));
    EXPECT_EQ(enabled(Quick_View), 0);
    ASSERT_NE(w::detail::child_toolbar(window()), nullptr);
    EXPECT_EQ(w::detail::child_toolbar(window())->actions().size(), 8);
    for (int c : {p::QuickView_Previous, p::QuickView_Next, p::QuickView_Add})
        EXPECT_EQ(enabled(c), 0) << c;

    scan();
    const kit::Kit_Request *box = asked_titled("Attention");
    ASSERT_NE(box, nullptr);
    // The list itself begins with its separator.
    EXPECT_EQ(box->text, "Unkown format files:\r\re_broken.zlt");
    ASSERT_EQ(p::QuickView.valid.size(), 4u);
    EXPECT_EQ(p::QuickView.valid[3], "d_fit.zlt");
    EXPECT_EQ(part(2), "( 1 / 004 )");
    EXPECT_EQ(part(1), folder.string() + "/a_pbso4.prf   Temperature:     0.00 K --  -273.16 C");
    EXPECT_EQ(p::QuickView.temperatures[3], "   Temperature:    12.50 K --  -260.66 C");
    EXPECT_EQ(enabled(p::QuickView_Previous), 0);
    EXPECT_EQ(enabled(p::QuickView_Next), 1);
    EXPECT_EQ(enabled(p::QuickView_Add), 1);
    // The full window: y from ymin - 0.2 (ymax - ymin).
    const auto &pat = p::QuickView.pattern;
    EXPECT_FLOAT_EQ(p::QuickView.full[2], pat.y_min - 0.2f * (pat.y_max - pat.y_min));
    EXPECT_EQ(p::QuickView.plotted, p::QuickView.full);

    qv(w::MenuSelect, p::QuickView_Next);
    EXPECT_EQ(part(2), "( 002 / 004 )");
    EXPECT_EQ(p::QuickView.pattern.scattering_variable, "TOF");
    EXPECT_EQ(enabled(p::QuickView_Previous), 1);
    qv(w::MenuSelect, p::QuickView_Next);
    qv(w::MenuSelect, p::QuickView_Next);
    EXPECT_EQ(part(2), "( 004 / 004 )");
    EXPECT_EQ(enabled(p::QuickView_Next), 0);

    // A listed file that no longer reads: the last profile stays, with the reader's reason.
    write_file(folder / "c_lamno.prf", "title only\n");
    qv(w::MenuSelect, p::QuickView_Previous);
    EXPECT_EQ(part(2), "( 003 / 004 )");
    EXPECT_EQ(part(1), "ERROR: Reading line 2");
    EXPECT_EQ(p::QuickView.info.file_name, "d_fit.zlt");

    qv(w::MenuSelect, p::QuickView_Close);
    EXPECT_FALSE(p::Plot_State.QuickViewOpen);
    EXPECT_FALSE(w::WindowExists(window()));
    EXPECT_EQ(enabled(Quick_View), 1);
}

TEST_F(Quick_View_Test, MouseZoomAndReadOut) {
    scan();
    const auto full = p::QuickView.full;
    const auto &s = p::Plot_State;
    // The middle of the plot area in page units is the middle of the data window.
    const float gx = 0.5f * (s.AreaXlow + s.AreaXhigh) * s.PageXmax;
    const float gy = 0.5f * (s.AreaYlow + s.AreaYhigh) * s.PageYmax;
    qv(w::MouseMove, 0, gx, gy);
    const float xm = 0.5f * (full[0] + full[1]);
    EXPECT_EQ(part(3),
              "X= " + std::string(lkrn_text::trim_right(lkrn_runtime::write_fmt("(f12.4)", {xm}))));
    qv(w::MouseMove, 0, 1, 1);
    EXPECT_EQ(part(3), "");
    // A click: no zoom.
    qv(w::MouseButDown, 1, gx, gy);
    EXPECT_EQ(p::QuickView.dragging, 1);
    qv(w::MouseButUp, 1, gx, gy);
    EXPECT_EQ(p::QuickView.window, full);
    // A drag of more than 0.02 in x zooms to the box.
    qv(w::MouseButDown, 1, gx, gy);
    qv(w::MouseMove, 0, gx + 100, gy + 50);
    qv(w::MouseButUp, 1);
    EXPECT_NEAR(p::QuickView.window[0], xm, 1e-2);
    EXPECT_GT(p::QuickView.window[1], p::QuickView.window[0] + 0.02f);
    EXPECT_EQ(p::QuickView.plotted, p::QuickView.window);
    // New preferences: drawn whole, the zoom kept for the next resize.
    const auto zoom = p::QuickView.window;
    later([] { static_cast<QPushButton *>(w::detail::field_widget(115, 1))->click(); });
    later([] { static_cast<QPushButton *>(w::detail::field_widget(115, 2))->click(); }, 50);
    command(40033);
    EXPECT_EQ(p::QuickView.plotted, full);
    EXPECT_EQ(p::QuickView.window, zoom);
    qv(w::Resize);
    EXPECT_EQ(p::QuickView.plotted, zoom);
    // The right button: the full window again.
    qv(w::MouseButDown, 3, gx, gy);
    EXPECT_EQ(p::QuickView.plotted, full);
}

TEST_F(Quick_View_Test, AddToTheMainWindow) {
    scan();
    auto &l = p::Profile_List;
    // Not in a 3D plot.
    p::Plot_State.PlotMode = "graph3d";
    answer(1);
    qv(w::MenuSelect, p::QuickView_Add);
    EXPECT_EQ(asked().back().text, "Unable to add profile to main\rwindow in mode 2D contour, 3D, "
                                   "3D Surf\ror fitting");
    EXPECT_EQ(l.nperfiles, 0);
    p::Plot_State.PlotMode = "none";

    // The list full.
    l.nperfiles = p::Max_Profiles;
    answer(1);
    qv(w::MenuSelect, p::QuickView_Add);
    EXPECT_EQ(asked().back().text, "The maximum number of profiles has been attained!");
    l.nperfiles = 0;

    // A 2theta profile into a d-space plot: converted first, then added.
    add_profile(3, 1, 0.5f);
    l.Profiles[0].scattering_variable = "d-space";
    p::Plot_ReMake();
    p::Plot_State.xspace = "d-space";
    const float lambda = p::QuickView.pattern.conversion[0];
    const float x0 = p::QuickView.pattern.x[0];
    qv(w::MenuSelect, p::QuickView_Add);
    ASSERT_EQ(l.nperfiles, 2);
    EXPECT_TRUE(l.PrfLoaded);
    EXPECT_EQ(l.ProfilePRFactive, 2);
    // Converted in place: the variable it was read in stays.
    EXPECT_EQ(l.Profiles[1].scattering_variable, "2theta");
    const float d = lambda / (2 * std::sin(0.5f * x0 * static_cast<float>(M_PI) / 180));
    EXPECT_NEAR(l.Profiles[1].x.back(), d, 1e-3f * d);

    // With a PRF profile loaded: the question, Yes replaces it in place.
    // The time-of-flight file's region from 0 has no d: its box first.
    qv(w::MenuSelect, p::QuickView_Next);
    answer(1);
    answer(1);
    qv(w::MenuSelect, p::QuickView_Add);
    EXPECT_EQ(asked().back().text, "The main window contain a PRF profile:\r\ra_pbso4.prf\r\rDo "
                                   "you want overwrite this profile?");
    EXPECT_EQ(l.nperfiles, 2);
    EXPECT_EQ(l.ProfileInfos[1].file_name, "b_lab6.prf");
}

} // namespace
