// Every command on every tool bar of every windowed program shows a picture: the program's own
// (its XPM lines) or the suite's picture of the command, drawn and not blank. The programs
// register their tool bars, or open their main windows where that is what registers them.
#include "gui-kit/tool_pictures.h"

#include <QColor>
#include <QImage>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "editor/shell/vosil_main.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/realwin.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/toolbars.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter/detector/detector_mode.h"
#include "plotter/window/plot_menus.h"
#include "tests/support/gui_kit_test.h"
#include "tools/denscope/window/denscope_window.h"
#include "tools/gorbisect/window/gorbisect.h"
#include "tools/gquevalt/window/gquevalt.h"
#include "tools/gsiftora/window/gsiftora.h"
#include "tools/powdraw/window/powdraw_window.h"
#include "tools/tks/window/tks.h"
#include "visualiser/window/kalvue_window.h"

namespace {

namespace kit = lkrn_gui_kit;
namespace rw = lkrn_realwin;
namespace w = lkrn_winteracter;

// What is wrong with a picture, or nothing: it must cover part of its square and show more
// than one colour.
std::string fault_of(const QImage &image) {
    // Tested first to get its own message: a null image has no pixels, so 0 < 0 would pass the ink
    // test below and it would be reported as a single colour.
    if (image.isNull())
        return "no picture";
    int inked = 0;
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pixels less than about half opaque, such as soft edges, count neither as ink nor as
            // a colour.
            if (c.alpha() < 128)
                continue;
            ++inked;
            // rgb() leaves the alpha out, so one colour at two opacities is still one colour.
            colours.insert(c.rgb());
        }
    // The division is whole: a 16 x 16 picture needs 256 / 10 = 25 inked pixels, and 24 are too
    // few.
    if (inked < image.width() * image.height() / 10)
        return "almost nothing drawn";
    return colours.size() < 2 ? "a single colour" : "";
}

// Points the KESTRAND environment variable at a newly made scratch folder for the length of one
// test. The variable belongs to the process, so TearDown has to unset it or later tests would see
// it.
class Tool_Pictures : public lkrn_test_support::Kit_Test {
protected:
    void SetUp() override {
        Kit_Test::SetUp();
        suite = scratch("suite") + "/";
        std::filesystem::create_directories(suite);
        qputenv("KESTRAND", suite.c_str());
    }
    void TearDown() override {
        qunsetenv("KESTRAND");
        Kit_Test::TearDown();
    }
    std::string suite;
};

TEST_F(Tool_Pictures, EveryButtonOfEveryProgramsToolBarsHasAPicture) {
    // One program to check: the name goes into failure messages, and start is run to get its tool
    // bars registered.
    struct Program {
        const char *name;
        std::function<void()> start;
    };
    const Program programs[] = {
        {"tks", lkrn_tks::Register_Toolbar_Resources},
        {"vosil", lkrn_vosil::Register_Vosil_Resources},
        {"Kalvue", lkrn_kalvue::Register_Kalvue_Resources},
        {"denscope", lkrn_denscope::Register_Denscope_Resources},
        {"curvista-2006",
         [] {
             lkrn_plotter::Register_Plotter_Resources();
             lkrn_plotter::detector::Register_Detector_Resources();
         }},
        {"gquevalt", lkrn_gquevalt::Open_Quevalt_Window},
        {"gorbisect", lkrn_gorbisect::Open_Irreps_Window},
        {"gsiftora", lkrn_gsiftora::Open_Siftora_Window},
        {"Powdraw", lkrn_powdraw_window::Powdraw_Open_Window},
    };
    // The names of the picture sets in use. Being a set, it counts a name once even if a bar is
    // met again under a later program.
    std::set<std::string> sets;
    for (const Program &p : programs) {
        p.start();
        for (const kit::Toolbar_Resource *t : kit::registered_toolbars()) {
            int buttons = 0;
            for (const kit::Tool_Button &b : t->buttons) {
                // Entries with command 0 and buttons that bring a picture of their own are not
                // looked up in the suite's set.
                if (b.command == 0 || b.picture)
                    continue;
                ++buttons;
                SCOPED_TRACE(std::string(p.name) + " tool bar " + std::to_string(t->number) +
                             " command " + std::to_string(b.command) + " \"" + b.tooltip + "\"");
                // Fatal, since the lookups below need a set name; the last test here shows that an
                // empty one yields no picture.
                ASSERT_FALSE(t->pictures.empty());
                EXPECT_FALSE(kit::tool_picture_name(t->pictures, b.command).empty());
                EXPECT_EQ(fault_of(kit::tool_picture(t->pictures, b.command, 16, 16)), "");
                EXPECT_FALSE(kit::tool_icon(t->pictures, b.command).isNull());
            }
            // A bar whose buttons were all skipped adds no name, so the final count covers only
            // sets that were really looked up.
            if (buttons > 0)
                sets.insert(t->pictures);
        }
        // Closed before the next program starts, so that main windows don't pile up over the loop.
        w::WindowClose();
        flush();
    }
    // The loop checks nothing for a program that registers no bar, and would pass. The count of
    // distinct set names makes such a gap show.
    EXPECT_EQ(sets.size(), 9u);
}

// The older plotter's two bars: the standard images and the loaded pictures alike.
TEST_F(Tool_Pictures, EveryButtonOfTheOlderPlottersBarsHasAPicture) {
    namespace cp = curvista_params;
    cp::allocate_arrays();
    curvista_app::powder_toolbar_definition();
    curvista_app::single_crystal_toolbar_definition();
    for (const auto &bar : {curvista_app::powder_toolbar, curvista_app::single_crystal_toolbar})
        for (const rw::Tool_Bar_Item_Type &b : bar) {
            if (b.style == rw::TBSTYLE_SEP)
                continue;
            SCOPED_TRACE("command " + std::to_string(b.command_id) + " \"" + b.tooltip + "\"");
            ASSERT_NE(b.bitmap, nullptr);
            // Bitmap id 0 marks the standard images, looked up by the button's image number. The
            // others are looked up by command number in the "curvista" set.
            if (b.bitmap->id == 0)
                EXPECT_EQ(fault_of(kit::tool_picture("standard", b.image, 16, 16)), "");
            else
                EXPECT_EQ(fault_of(kit::tool_picture("curvista", b.command_id, 16, 16)), "");
            // For a standard image the constant 1 makes this pass; for a loaded one the bitmap
            // handle itself must not be 0.
            EXPECT_NE(b.bitmap->id == 0 ? 1 : b.bitmap->bitmap, 0);
        }
    cp::deallocate_arrays();
}

// A square picture in a box of another shape keeps its shape, centred.
TEST_F(Tool_Pictures, DrawnToTheSizeAskedAndNoneForOtherCommands) {
    // The square is 16 pixels wide in a box of 24, which leaves (24 - 16) / 2 = 4 clear columns on
    // either side. The loop samples the outermost, 0 and 23.
    const QImage wide = kit::tool_picture("vosil", 40005, 24, 16);
    ASSERT_EQ(wide.size(), QSize(24, 16));
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(wide.pixelColor(0, y).alpha(), 0);
        EXPECT_EQ(wide.pixelColor(23, y).alpha(), 0);
    }
    EXPECT_EQ(fault_of(kit::tool_picture("vosil", 40005, 32, 32)), "");
    // A command without a picture and an empty set name both give a null image, and tool_icon
    // gives a null icon likewise.
    EXPECT_TRUE(kit::tool_picture("vosil", 40001, 16, 16).isNull());
    EXPECT_TRUE(kit::tool_picture("", 40005, 16, 16).isNull());
    EXPECT_TRUE(kit::tool_icon("vosil", 40001).isNull());
}

} // namespace
