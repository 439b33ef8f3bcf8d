// Viewers, the PDF reader and the browser from their menu commands and after an export.
#include "plotter-older/programs/viewers.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace kit = lkrn_gui_kit;
namespace pr = curvista_programs;
namespace fs = std::filesystem;
using Viewer_Words = std::vector<std::string>;

// Process starts are answered from the queue and not carried out, so the tests look at the
// requested argument list. The viewer file has to exist because the settings are checked before a
// start.
class Viewers : public lkrn_test_support::Kit_Test {
protected:
    std::string folder, viewer;
    // Text of the first item of each box, in the order the boxes were opened.
    std::vector<std::string> questions;
    // Looked up each time a box opens, so a test can switch from accepting to cancelling halfway.
    int dialog_answer = curvista_seam::Dialog_Ok;

    void SetUp() override {
        Kit_Test::SetUp();
        cp::allocate_arrays();
        curvista_defaults::init_param();
        app::install_kit_seam();
        curvista_seam::seam().dialog_box = [this](std::span<curvista_seam::Dialog_Item> items,
                                                  std::string_view) {
            questions.push_back(items[0].text);
            return dialog_answer;
        };
        folder = fs::path(scratch("work")).lexically_normal().string();
        fs::create_directories(folder + "/x y");
        // The blank in the folder name is there for every test that uses this viewer: a setting
        // split at blanks would give a program that does not exist.
        viewer = folder + "/x y/viewer";
        std::ofstream(viewer) << "#!/bin/sh\n";
        cp::working_directory = folder + "/";
        // These names belong to the program code and not to the fixture, so a value from an
        // earlier test would still be there.
        pr::dialog_file_name.clear();
        pr::ps_file_name.clear();
    }
    void TearDown() override {
        curvista_defaults::init_param();
        cp::deallocate_arrays();
        Kit_Test::TearDown();
    }
    static int send(int id) {
        int a = 0, b = 0, c = 0;
        return app::rw_control(id, a, b, c);
    }
    std::vector<kit::Kit_Request> of_kind(kit::Ask_Kind k) const {
        std::vector<kit::Kit_Request> out;
        for (const auto &r : kit::kit_requests())
            if (r.kind == k)
                out.push_back(r);
        return out;
    }
};

// The process and message lists run on through the three parts: two starts are requested, the
// second of which fails, and the absent reader must leave that count at two.
TEST_F(Viewers, SettingsQuotedOrNotAndMissingPrograms) {
    // Unquoted with blanks: the whole setting is the program.
    cp::bmp_file_name = folder + "/plot.bmp";
    cp::current_file_name = cp::bmp_file_name;
    cp::bmp_viewer = viewer;
    answers.push_back({});
    pr::run_bmp_viewer();
    EXPECT_EQ(of_kind(kit::Ask_Kind::Process).back().arguments,
              (Viewer_Words{viewer, folder + "/plot.bmp"}));
    EXPECT_FALSE(of_kind(kit::Ask_Kind::Process).back().wait);

    // Apostrophes: kept in the text, dropped for the test and the start.
    cp::postscript_viewer = "'" + viewer + "'";
    pr::ps_file_name = folder + "/plot.ps";
    cp::current_file_name = pr::ps_file_name;
    // The first reply makes the start fail with error 2 and the next one closes the message. The
    // message shows the setting with its apostrophes, while the argument list has them removed.
    kit::Kit_Answer failed;
    failed.error = 2;
    answers.push_back(failed);
    answers.push_back({});
    pr::run_ps_viewer();
    EXPECT_EQ(of_kind(kit::Ask_Kind::Process).back().arguments,
              (Viewer_Words{viewer, folder + "/plot.ps"}));
    EXPECT_EQ(of_kind(kit::Ask_Kind::Message_Box).back().text,
              "Unable to spawn process: '" + viewer + "' " + folder + "/plot.ps");

    // Missing and blank settings start nothing.
    cp::pdf_reader = folder + "/no reader";
    cp::hgl_viewer.clear();
    answers.push_back({});
    EXPECT_EQ(send(944), 1);
    const auto b = of_kind(kit::Ask_Kind::Message_Box);
    EXPECT_EQ(b.back().text, folder + "/no reader doesn't exist !");
    EXPECT_EQ(b.back().title, "Curvista message:");
    EXPECT_EQ(of_kind(kit::Ask_Kind::Process).size(), 2u);
}

// The CIF viewer derives its file from the control file, run.pcr giving run.CIF, and asks nothing.
// The HGL viewer has no such source here and opens a file box first, so its replies are the chosen
// file and then the start.
TEST_F(Viewers, CifViewerOnTheControlFileAndOtherKindsAskTheirFile) {
    cp::cif_viewer = viewer;
    // The scratch folder holds "." in its name: only the file name is cut.
    cp::pcr_file_name = folder + "/run.pcr";
    answers.push_back({});
    EXPECT_EQ(send(948), 1);
    EXPECT_TRUE(of_kind(kit::Ask_Kind::Open_File).empty());
    EXPECT_EQ(of_kind(kit::Ask_Kind::Process)[0].arguments,
              (Viewer_Words{viewer, folder + "/run.CIF"}));

    cp::hgl_viewer = "sh"; // a bare name is looked up on PATH
    kit::Kit_Answer chosen;
    chosen.path = folder + "/p.hgl";
    answers.push_back(chosen);
    answers.push_back({});
    EXPECT_EQ(send(947), 1);
    const auto d = of_kind(kit::Ask_Kind::Open_File);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].title, "Select a HGL file:");
    EXPECT_EQ(d[0].filter, "HGL file|*.HGL|");
    EXPECT_EQ(of_kind(kit::Ask_Kind::Process)[1].arguments,
              (Viewer_Words{"sh", folder + "/p.hgl"}));
}

// Rule: the CIF viewer opens the structure file of the control file's name; where run.CIF is
// not there but the refinement wrote run.cif (its case on this system), that file, and with
// neither the name as the control file gives it.
TEST_F(Viewers, CifViewerFindsTheCifTheRefinementWrote) {
    cp::cif_viewer = viewer;
    cp::pcr_file_name = folder + "/run.pcr";
    struct Case {
        std::vector<std::string> present;
        std::string opened;
    };
    // An exact run.CIF wins over other spellings, and any mix of case in the extension is
    // accepted. Names that merely resemble it, runs.cif and run.cif.bak, do not count, so the
    // result falls back to run.CIF even though that file is absent.
    const Case cases[] = {{{"run.cif"}, "run.cif"},
                          {{"run.CIF"}, "run.CIF"},
                          {{"run.Cif"}, "run.Cif"},
                          {{"run.cif", "run.CIF"}, "run.CIF"},
                          {{"runs.cif", "run.cif.bak"}, "run.CIF"},
                          {{}, "run.CIF"}};
    std::size_t started = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.opened);
        // Only regular files directly in the folder are removed; the viewer lies in the subfolder
        // "x y" and survives from case to case.
        for (const auto &e : fs::directory_iterator(folder))
            if (e.is_regular_file())
                fs::remove(e.path());
        for (const std::string &f : c.present)
            std::ofstream(folder + "/" + f) << "data_run\n";
        // Cleared so that a file name left from the previous case cannot decide this one.
        pr::dialog_file_name.clear();
        answers.push_back({});
        EXPECT_EQ(send(948), 1);
        const auto runs = of_kind(kit::Ask_Kind::Process);
        // The list of starts is cumulative, so the expected size grows by one with each case.
        ASSERT_EQ(runs.size(), ++started);
        EXPECT_EQ(runs.back().arguments, (Viewer_Words{viewer, folder + "/" + c.opened}));
    }
    EXPECT_TRUE(of_kind(kit::Ask_Kind::Open_File).empty());
}

// The PDF guide goes to the reader and the .htm page to the browser. The page is requested
// although the test never creates it, whereas a PDF that is not found gives a message and no
// start.
TEST_F(Viewers, GuidesAndBrowserKeys) {
    cp::kestrand_directory = folder + "/suite";
    cp::kestrand_env_set = true;
    fs::create_directories(folder + "/suite/tutorials");
    std::ofstream(folder + "/suite/tutorials/TOF_kestrand.pdf") << "%PDF\n";
    cp::pdf_reader = viewer;
    cp::browser_program = viewer;
    answers.push_back({});
    answers.push_back({});
    answers.push_back({});
    EXPECT_EQ(send(1106), 1);
    EXPECT_EQ(send(1114), 1);
    // The address is not compared, only that the browser is the program started.
    EXPECT_EQ(send(1134 + 0), 1); // user web site 1
    const auto p = of_kind(kit::Ask_Kind::Process);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].arguments, (Viewer_Words{viewer, folder + "/suite/tutorials/TOF_kestrand.pdf"}));
    EXPECT_EQ(p[1].arguments, (Viewer_Words{viewer, folder + "/suite/docs/orbisect.htm"}));
    EXPECT_EQ(p[2].arguments[0], viewer);

    answers.push_back({});
    // The message names the file by its path in the suite's tutorials folder.
    EXPECT_EQ(send(1102), 1); // in neither folder
    EXPECT_EQ(of_kind(kit::Ask_Kind::Message_Box).back().text,
              folder + "/suite/tutorials/curvista.pdf doesn't exist !");
    // An empty setting is reported before any start, so the total stays at the three starts made
    // above.
    cp::browser_program.clear();
    answers.push_back({});
    pr::launch_browser("ccp14");
    EXPECT_EQ(of_kind(kit::Ask_Kind::Message_Box).back().text,
              " No browser defined in the Curvista.Set file!");
    EXPECT_EQ(of_kind(kit::Ask_Kind::Process).size(), 3u);
}

// PS and EPS ask the same question. One start reply is enough, because the cancelled second box
// must not lead to a request.
TEST_F(Viewers, ViewerQuestionAfterAnExport) {
    cp::postscript_viewer = viewer;
    pr::ps_file_name = folder + "/e.ps";
    cp::current_file_name = pr::ps_file_name;
    answers.push_back({});
    pr::launch_appli("PS");
    dialog_answer = curvista_seam::Dialog_Cancel;
    pr::launch_appli("EPS");
    EXPECT_EQ(questions,
              (Viewer_Words{"Launch the PostScript viewer ?", "Launch the PostScript viewer ?"}));
    EXPECT_EQ(of_kind(kit::Ask_Kind::Process).size(), 1u);
}

} // namespace
