// curvista started on a real pattern: File > Print goes through the print dialog (answered
// with a PDF file, read back by Ghostscript; a cancel prints nothing), and the open
// file-information window follows a change of x space and the way back.
#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/operations/operation_dialogs.h"
#include "plotter-older/render/mouse_modes.h"
#include "tests/plotter-older/render/render_test.h"
#include "tests/support/gui_kit_test.h"
#include "tests/support/printed_pages.h"

namespace {

namespace cp = curvista_params;
namespace r = curvista_render;
namespace rw = lkrn_realwin;
namespace app = curvista_app;
namespace kit = lkrn_gui_kit;
namespace fs = std::filesystem;
using lkrn_test_support::print_to;

class Print_And_Infos : public lkrn_test_support::Kit_Test {
protected:
    curvista_render_test::Curvista_Folder folder;
    fs::path root;

    void SetUp() override {
        Kit_Test::SetUp();
        folder.enter(scratch("curvista"), "PBSO4_XRA.xye",
                     fs::path(LATKERN_TEST_DATA) / "diffraction_patterns" / "PBSO4_XRA.xye");
        root = folder.root;
        curvista_render_test::reset_plot_flags();
    }
    void TearDown() override {
        curvista_operations::dialog_hooks = {};
        folder.leave();
        Kit_Test::TearDown();
    }
    // The program on the pattern; `steps` runs once its window shows it, then it ends.
    static void run(const std::function<void()> &steps) {
        later(
            [steps] {
                flush();
                steps();
                rw::destroy_window(app::main_window);
            },
            300);
        char program[] = "curvista", file[] = "PBSO4_XRA.xye", format[] = "1";
        char *argv[] = {program, file, format, nullptr};
        EXPECT_EQ(app::curvista_main(3, argv), 0);
    }
    static void send(int id) {
        int a = 0, b = 0, c = 0;
        app::rw_control(id, a, b, c);
    }
    static std::string infos_text() { return rw::scroll_text(r::file_infos_window); }
};

TEST_F(Print_And_Infos, PrintSendsThePlotToThePrinterTheDialogChose) {
    const std::string pdf = (root / "printed.pdf").string();
    int colour = -1;
    std::size_t asked_before_cancel = 0;
    run([&] {
        colour = cp::pattern(1).color;
        answers.push_back(print_to(pdf));
        send(130);
        // Cancelled: no page, no box.
        asked_before_cancel = asked().size();
        kit::Kit_Answer cancel;
        cancel.cancelled = true;
        answers.push_back(cancel);
        send(130);
    });
    ASSERT_EQ(asked().size(), asked_before_cancel + 1);
    EXPECT_EQ(asked().back().kind, kit::Ask_Kind::Print);
    // A landscape page with the curve in its colour and the axis numbers.
    const QImage page = lkrn_test_support::printed_page(pdf);
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.width(), page.height());
    EXPECT_GT(lkrn_test_support::pixels_of(page, colour), 200);
    const std::string text = lkrn_test_support::printed_text(pdf);
    for (const char *label : {"40", "80", "120", "16000"})
        EXPECT_NE(text.find(label), std::string::npos) << label << " in\n" << text;
}

TEST_F(Print_And_Infos, TheInformationWindowFollowsTheXSpace) {
    // The wavelength question answered with Cu K-alpha 1.
    curvista_operations::dialog_hooks.select_longueurdonde = [](int k) {
        cp::longueur_d_onde(k) = 1.5406f;
        cp::wavelength_ok = cp::dialog_ok = true;
    };
    std::string in_2theta, in_d, back;
    run([&] {
        send(116);
        in_2theta = infos_text();
        send(504); // d space
        in_d = infos_text();
        send(502); // back to 2theta
        back = infos_text();
    });
    // Columns of the pattern's line: Xmin then Xmax, 2theta 10 to 159.975, d from the
    // Bragg law with 1.5406: 1.5406 / (2 sin 79.9875) = 0.78215, 1.5406 / (2 sin 5) = 8.83834.
    EXPECT_NE(in_2theta.find("10.00000"), std::string::npos) << in_2theta;
    EXPECT_NE(in_2theta.find("159.97"), std::string::npos) << in_2theta;
    EXPECT_NE(in_d.find("0.782"), std::string::npos) << in_d;
    EXPECT_NE(in_d.find("8.838"), std::string::npos) << in_d;
    EXPECT_EQ(in_d.find("159.97"), std::string::npos) << in_d;
    EXPECT_NE(back.find("10.00000"), std::string::npos) << back;
    EXPECT_NE(back.find("159.97"), std::string::npos) << back;
}

} // namespace
