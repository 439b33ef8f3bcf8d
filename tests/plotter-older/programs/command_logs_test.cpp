// The action log line of every program command sent through the window's dispatcher: its
// text as the log has always spelt it, written before anything is asked or started, and only
// when the log is on.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/programs/launching.h"
#include "plotter-older/programs/refinement.h"
#include "plotter-older/programs/sequential_plots.h"
#include "plotter-older/programs/utilities.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace kit = lkrn_gui_kit;
namespace pr = curvista_programs;
namespace seam = curvista_seam;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Sends program commands through the dispatcher and reads back what each one adds to the action
// log. The fixture replaces dialogs and program starts with scripted answers, and each of these
// notes how long the log was when the request came. The helper logged() runs one command, checks
// those notes against the length before the command, and returns the new lines. Log switch, Redo
// command and plot indices are shared globals, so SetUp and TearDown put them back around each
// test.
class Command_Logs : public lkrn_test_support::Kit_Test {
protected:
    std::string folder;
    // The log's length at each box, file dialog, dialog or start of the command.
    std::vector<std::size_t> log_at_request;

    void SetUp() override {
        Kit_Test::SetUp();
        cp::allocate_arrays();
        curvista_defaults::init_param();
        app::install_kit_seam();
        // Empty callbacks, so that a command can ask for a redraw or a menu update without a plot
        // window behind it.
        seam::seam().redraw = [] {};
        seam::seam().update_menus = [] {};
        seam::seam().reinitialisation = [] { cp::NPAT = 0; };
        seam::seam().dialog_box = [this](std::span<seam::Dialog_Item>, std::string_view) {
            // The length is taken before the answer is given, so it shows what had been logged
            // when the dialog was asked for.
            log_at_request.push_back(log_lines().size());
            return seam::Dialog_Cancel;
        };
        // Every file dialog cancelled, every question answered No, every start granted.
        kit::script_kit(
            [this](const kit::Kit_Request &r) -> std::optional<kit::Kit_Answer> {
                log_at_request.push_back(log_lines().size());
                kit::Kit_Answer a;
                // Open_File requests alone come back cancelled. Other kinds get button 2, which is
                // No for a question, and count as accepted, so a program start goes through
                // without running anything.
                a.cancelled = r.kind == kit::Ask_Kind::Open_File;
                a.button = 2;
                return a;
            },
            [](const kit::Kit_Request &r) { ADD_FAILURE() << kit::describe(r); });
        folder = fs::path(scratch("work")).lexically_normal().string();
        fs::create_directories(folder);
        // The working directory carries its closing slash, since file names are appended to it
        // directly. The log's path below is built from the bare folder and adds its own.
        cp::working_directory = folder + "/";
        cp::write_log = true;
        cp::log_file = folder + "/curvista.log";
        // Redo's state outlives a test. A command left by an earlier one would change the text of
        // the Redo line and start a program.
        cp::redo_command.clear();
        cp::redo_after_run = false;
        pr::redo_copy_new = false;
        pr::redo_arguments.clear();
        // Emptied before the install, so that no hook from an earlier test stays in place.
        pr::hooks() = {};
        app::install_program_hooks();
    }
    void TearDown() override {
        // Switched off first, so that the rest of the teardown runs with logging off.
        cp::write_log = false;
        pr::seq_dis_mode = false;
        pr::seq_distance_index = pr::seq_distance_count = 0;
        curvista_defaults::init_param();
        cp::deallocate_arrays();
        Kit_Test::TearDown();
    }
    // Reads the file afresh at each call, so it sees what a command has just written. A log that
    // does not exist yet gives an empty list, and blank lines are left out of the counts.
    Lines log_lines() const {
        Lines out;
        std::ifstream in(cp::log_file);
        for (std::string l; std::getline(in, l);)
            if (!l.empty())
                out.push_back(l);
        return out;
    }
    // The lines id wrote; with the log on, the command must have asked nothing before its first
    // one.
    Lines logged(int id) {
        const std::size_t before = log_lines().size();
        log_at_request.clear();
        // The dispatcher gets the copy, and id stays as it was for the failure messages.
        int a = 0, b = 0, c = 0, command = id;
        EXPECT_EQ(app::rw_control(command, a, b, c), 1) << id;
        if (cp::write_log) {
            for (std::size_t n : log_at_request)
                EXPECT_GT(n, before) << id << ": asked before its log line";
        }
        const Lines all = log_lines();
        // The tail past the old length: 3 lines before and 5 after give the last 2.
        return Lines(all.begin() + static_cast<long>(before), all.end());
    }
};

TEST_F(Command_Logs, EveryProgramCommandLogsItsLineFirst) {
    // Command 910 takes its text from this user-defined file type. Extension and name together
    // make the "*.cif CIF files" in its expected line.
    cp::user_file_extension(1) = "*.cif";
    cp::user_file_name(1) = "CIF files";
    struct Case {
        int id;
        std::string line;
    };
    // Leading blanks, uneven spacing and stray brackets are part of the expected text, because the
    // comparison is exact apart from trailing blanks.
    const Case cases[] = {
        {411, "> Save selected points for Trinac06"},
        {412, "> Save selected points for TREOR"},
        {901, " Open a DOS window: "},
        {903, " Select and edit a file"},
        {904, "> Select and edit a PCR file"},
        {905, "> Select and edit a PIK file"},
        {906, "> Select and edit a QDX file"},
        {907, "> Select and edit a TREOR file"},
        {908, "> Select and edit a ITO file"},
        {909, "> Select and edit a SAT file"},
        {910, "> Select and edit a *.cif CIF files"},
        {914, "> Edit the Curvista.set file"},
        {917, "> Run Rietveld Kestrand program"},
        {918, "> Run Kestrand (console version) in sequential mode"},
        {919, "> Display refined parameters after Kestrand sequential mode"},
        {920, "> Display hkl features from sequential refinement with Kestrand"},
        {921, "> Display interatomic distances from sequential refinement with Kestrand"},
        {922, "> Display microstructural parameters from sequential refinement with Kestrand"},
        {923, "> Run Trinac program"},
        {924, "> Run TREOR program"},
        {925, "> Run ITO program"},
        {926, "> Run SuperCell program"},
        {942, "> Run selected EXE program."},
        {944, "> Run PDF viewer."},
        {945, "> Run PostScript viewer."},
        {946, "> Run Bitmap viewer."},
        {947, "> Run HGL viewer."},
        {948, "> Run CIF viewer."},
        {949, "> Run the Windows calculator."},
        {1001, "> Create a buffer a list of particular extension files in the current folder"},
        {1002, "> Run a script (.bat) file"},
        {1003, "> Run Curvista command file"},
        {1006, " > Hkl list generation:"},
        {1009, "> Remove blank lines in a file"},
        {1102, "> Display the Curvista.PDF user's guide"},
        {1104, "> Display KESTRAND_manual.PDF file"},
        {1105, "> Display KS_frame.HTML"},
        {1106, "> Display TOF_kestrand.pdf file"},
        {1114, "> Display Orbisect.HTML"},
        {1116, "> Display Siftora.HTML"},
        {1118, "> Display Curvista news (HTML documents)"},
        {1121, "> Display Kestrand news (HTML documents)"},
        {1124, "> Display Curvista and KESTRAND environment variables)"},
        {1126, "> Load the Curvista.HLP file"},
        {2018, "> Display evolution of previous interatomic distance coming    from sequential "
               "Kestrand refinements"},
        {2019, "> Display evolution of next interatomic distance coming     from sequential "
               "Kestrand refinements"},
        {2020, "> Launch KS_studio for structure visualisation"},
        {2023, "> Execute REDO instruction:"},
    };
    for (const Case &c : cases) {
        // The programs started above are Redo's command by now.
        if (c.id == 2023)
            cp::redo_command.clear();
        const Lines l = logged(c.id);
        // Stops the test here, as front() on an empty list is undefined.
        ASSERT_FALSE(l.empty()) << c.id;
        // Written trimmed, as every log line.
        const std::size_t end = c.line.find_last_not_of(' ') + 1;
        // Compares the first new line; a command may go on to log more.
        EXPECT_EQ(l.front(), c.line.substr(0, end)) << c.id;
    }

    // With the log off, none of them writes a line.
    cp::write_log = false;
    // The file still holds the lines of the first pass. logged() counts from its present length,
    // so those do not show up here.
    for (const Case &c : cases)
        EXPECT_TRUE(logged(c.id).empty()) << c.id;
}

TEST_F(Command_Logs, RedoLogsItsCommandAndWithABlankOneDoesNothingMore) {
    // Requests add up over the test, so a start is recognised by the growth of this list.
    const std::size_t asked_before = asked().size();
    EXPECT_EQ(logged(2023), Lines{"> Execute REDO instruction:"});
    EXPECT_EQ(asked().size(), asked_before);

    // The first argument is the text for the log, quotes included, and the second is the list
    // passed to the start. "a b.dat" has to stay one argument despite its blank.
    pr::set_redo("\"tool\" \"a b.dat\"", {"tool", "a b.dat"});
    EXPECT_EQ(logged(2023), Lines{"> Execute REDO instruction: \"tool\" \"a b.dat\""});
    // Exactly one request more, the start itself, with no question before it.
    ASSERT_EQ(asked().size(), asked_before + 1);
    EXPECT_EQ(asked().back().arguments, (Lines{"tool", "a b.dat"}));
}

TEST_F(Command_Logs, DistanceButtonsLogAlsoInASequentialDistancePlot) {
    for (int id : {pr::Dist_Previous, pr::Dist_Next}) {
        pr::seq_dis_mode = true;
        pr::seq_distance_count = 0;
        pr::seq_distance_index = 0;
        // One line, no more, even though the sequential plot also handles the button.
        ASSERT_EQ(logged(id).size(), 1u) << id;
        // The plot took the button: its index was moved and put back in range.
        EXPECT_EQ(pr::seq_distance_index, id == pr::Dist_Previous ? 1 : 0) << id;
    }
}

} // namespace
