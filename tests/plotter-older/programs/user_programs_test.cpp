// User programs of the settings file: EXPO's configuration, the waited programs whose result
// is loaded, refinement-like programs, and the plain ones; some runs start a recording stub
// for real under the program's name.
#include "plotter-older/programs/user_programs.h"
#include <QtGlobal>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/runtime/process.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/programs/launching.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace kit = lkrn_gui_kit;
namespace pr = curvista_programs;
namespace fs = std::filesystem;
using User_Words = std::vector<std::string>;

// A file that cannot be opened yields an empty text, not an exception, so a comparison with the
// expected text reports the failure.
std::string user_program_text(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A test fills a program slot with program(), queues replies in the order the requests will come,
// runs the slot, then reads processes(), loads and redraws. Replies for the arguments go first and
// the reply for the start itself comes after them.
class User_Programs : public lkrn_test_support::Kit_Test {
protected:
    std::string folder, plotter;
    // Name and format as they stood when the load hook was called; the hook reads no file, so the
    // named file need not exist.
    std::vector<std::pair<std::string, int>> loads;
    int redraws = 0;

    void SetUp() override {
        Kit_Test::SetUp();
        cp::allocate_arrays();
        curvista_defaults::init_param();
        app::install_kit_seam();
        // These members are assigned after install_kit_seam, so they are the ones in force during
        // the test; redraws are counted instead of painted.
        curvista_seam::seam().redraw = [this] { ++redraws; };
        curvista_seam::seam().update_menus = [] {};
        curvista_seam::seam().reinitialisation = [] { cp::NPAT = 0; };
        // Normalised because the tests build their expected paths by joining text, and a doubled
        // slash or a "." left in the folder would make equal paths compare unequal.
        folder = fs::path(scratch("work")).lexically_normal().string();
        plotter = folder + "/plotter";
        fs::create_directories(folder + "/data");
        fs::create_directories(plotter);
        // The working folder ends in a slash and the plotter folder does not. The expected texts
        // depend on both forms, as in "/data/" on a configuration line and plotter +
        // "/cvl_temp.sh".
        cp::working_directory = folder + "/data/";
        cp::curvista_directory = plotter;
        cp::curvista_env_set = true;
        pr::hooks() = {};
        app::install_program_hooks();
        // Resetting the whole set first leaves the load hook assigned below as the one that
        // differs from the defaults.
        pr::run_hooks() = {};
        pr::run_hooks().lecture_fichier = [this] {
            loads.emplace_back(cp::data_file_name, cp::current_format);
            cp::success_flag = 1;
        };
    }
    // The hooks are cleared because the load hook captures this fixture and would otherwise
    // outlive it. The arrays are released after init_param has run, the reverse of SetUp. PATH is
    // not restored here: the test that calls stub() does that from path_kept.
    void TearDown() override {
        qunsetenv("STUB_OUTPUT");
        qunsetenv("STUB_TEXT");
        pr::run_hooks() = {};
        curvista_defaults::init_param();
        cp::deallocate_arrays();
        Kit_Test::TearDown();
    }
    // The path and name are indexed by u alone, while the mode and argument count sit after the
    // built-in programs, at Nb_Built_In_Programs + u. The refinement mark is set back to 0, so a
    // test that needs it must set it after this call.
    void program(std::string_view path, std::string_view mode, int arguments, int u = 1) {
        cp::user_progr(u) = path;
        cp::user_progr_name(u) = "prog";
        cp::version(cp::Nb_Built_In_Programs + u) = mode;
        cp::nb_dos_arg(cp::Nb_Built_In_Programs + u) = arguments;
        cp::kestrand_progr(u) = 0;
    }
    void choose(const std::string &path) {
        kit::Kit_Answer a;
        a.path = path;
        answers.push_back(a);
    }
    // The list grows over the whole test, in the order of the requests, so tests with several runs
    // look at back() or compare running totals.
    std::vector<kit::Kit_Request> processes() const {
        std::vector<kit::Kit_Request> out;
        for (const auto &r : kit::kit_requests())
            if (r.kind == kit::Ask_Kind::Process)
                out.push_back(r);
        return out;
    }
    // Programs start for real; the other requests take the queued answers.
    void run_for_real() {
        // The first callback answers a process request with the outcome of a real run and takes
        // other replies from the queue; the second turns any request it is given into a test
        // failure.
        kit::script_kit(
            [this](const kit::Kit_Request &r) -> std::optional<kit::Kit_Answer> {
                if (r.kind != kit::Ask_Kind::Process) {
                    // Taking the front of an empty queue would be undefined, so an exhausted queue
                    // gives no answer at all.
                    if (answers.empty())
                        return std::nullopt;
                    auto a = answers.front();
                    answers.pop_front();
                    return a;
                }
                // The wait flag and folder are passed on as requested, so a program that writes a
                // result is waited for exactly when the code under test asked for it.
                const auto res =
                    lkrn_runtime::run_process(r.arguments, std::nullopt, r.wait, r.working_folder);
                kit::Kit_Answer a;
                a.error = res.error;
                a.exit_status = res.exit_status;
                return a;
            },
            [](const kit::Kit_Request &r) { ADD_FAILURE() << kit::describe(r); });
    }
    // The recording stub under the name, in a folder put first on PATH.
    std::string stub(const std::string &name) {
        // copy_file refuses to overwrite, so a name can be stubbed once per test folder.
        const std::string bin = folder + "/bin";
        fs::create_directories(bin);
        const std::string to = bin + "/" + name;
        fs::copy_file(std::string(LATKERN_TEST_DATA) + "/curvista/programs/record_run", to);
        // getenv may return null, which must not be joined to a string; an unset PATH counts as
        // empty. The old value has to be saved before qputenv replaces it.
        const std::string path = bin + ":" + (getenv("PATH") ? getenv("PATH") : "");
        path_kept = getenv("PATH") ? getenv("PATH") : "";
        qputenv("PATH", path.c_str());
        return to;
    }
    std::string path_kept;
    static int send(int id) {
        int a = 0, b = 0, c = 0;
        return app::rw_control(id, a, b, c);
    }
};

TEST_F(User_Programs, Expo2004ConfigurationKeepsEveryLineAndRunsFromItsFolder) {
    fs::create_directories(folder + "/expo");
    std::string cfg;
    for (int i = 1; i <= 120; ++i)
        cfg += "line " + std::to_string(i) + "\n";
    std::ofstream(folder + "/expo/expo2004.cfg") << cfg;
    program(folder + "/expo/expo2004", "W", 0);
    answers.push_back({});
    EXPECT_EQ(send(930), 1);
    std::string expected;
    for (int i = 1; i <= 120; ++i)
        expected += (i == 4 ? folder + "/data/" : "line " + std::to_string(i)) + "\n";
    EXPECT_EQ(user_program_text(folder + "/expo/expo2004.cfg"), expected);
    const auto p = processes();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].arguments, (User_Words{"/bin/sh", plotter + "/cvl_temp.sh"}));
    EXPECT_FALSE(p[0].wait);
    EXPECT_EQ(user_program_text(plotter + "/cvl_temp.sh"),
              "cd " + folder + "/expo\n" + folder + "/expo/expo2004\n");
    EXPECT_EQ(cp::redo_command, plotter + "/cvl_temp.sh");
}

// In the older configuration the first line stays, the second becomes the working folder and the
// rest gives way to the two fixed names, so three lines become four.
TEST_F(User_Programs, OlderExpoAndExpo2009AndRelativeExpo) {
    fs::create_directories(folder + "/expo");
    std::ofstream(folder + "/expo/sirware.cfg") << "first\nsecond\nthird\n";
    program(folder + "/expo/expo", "W", 0);
    answers.push_back({});
    pr::run_progr(1);
    EXPECT_EQ(user_program_text(folder + "/expo/sirware.cfg"),
              "first\n" + folder + "/data/\nexpo.in\nexpo.out\n");

    program(folder + "/expo/expo2009", "W", 0);
    answers.push_back({});
    pr::run_progr(1);
    EXPECT_EQ(processes().back().arguments, (User_Words{folder + "/expo/expo2009"}));

    // No reply is queued for this run, and the total stays at the two starts made above.
    program("expo", "W", 0); // no folder to run from: nothing starts
    pr::run_progr(1);
    EXPECT_EQ(processes().size(), 2u);
}

// The loaded name comes from the content of sum_dat.tmp, which the stub is told to write through
// the environment. The data file's name goes the other way, in q17_mpd.tmp. The log shows that the
// program ran in the data folder.
TEST_F(User_Programs, KorvalaWithAFolderWritesItsFileAndItsResultIsLoadedAndDrawn) {
    const std::string korvala = stub("korvala");
    const std::string summed = folder + "/data/sum.dat";
    qputenv("STUB_OUTPUT", (plotter + "/sum_dat.tmp").c_str());
    qputenv("STUB_TEXT", summed.c_str());
    program(korvala, "W", 0);
    cp::NPAT = 1;
    cp::current_format = cp::format_mpd;
    cp::data_file_name = folder + "/data/scan.mpd";
    run_for_real();
    pr::run_progr(1);
    // Restored before the checks, since a failing ASSERT leaves the test at once and would leave
    // PATH changed for later tests.
    qputenv("PATH", path_kept.c_str());
    EXPECT_EQ(user_program_text(plotter + "/q17_mpd.tmp"), folder + "/data/scan.mpd\n");
    EXPECT_EQ(user_program_text(korvala + ".log"), folder + "/data\n");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0], (std::pair<std::string, int>{summed, 7}));
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(processes()[0].wait);
}

TEST_F(User_Programs, TormixReadsItsFormatOnlyUnderItsBareName) {
    struct Case {
        std::string path;
        int format;
    };
    // The last part of the path decides: "tormix" with or without a folder takes the 3 from the
    // second line of the exchange file, while "tormix.sh" ignores that line and loads with 7.
    const Case cases[] = {{"tormix", 3}, {"/opt/tormix", 3}, {"/opt/tormix.sh", 7}};
    for (const Case &c : cases) {
        loads.clear();
        // The queued reply starts nothing, so the test itself has to provide the exchange file.
        std::ofstream(plotter + "/sum_dat.tmp") << "/d/out.dat\n  3\n";
        program(c.path, "W", 0);
        answers.push_back({});
        pr::run_progr(1);
        ASSERT_EQ(loads.size(), 1u) << c.path;
        EXPECT_EQ(loads[0], (std::pair<std::string, int>{"/d/out.dat", c.format})) << c.path;
        EXPECT_TRUE(processes().back().wait);
    }
    // An unreadable exchange file loads nothing.
    loads.clear();
    // Slot 1 still holds /opt/tormix.sh from the last case, so this run differs from that one by
    // the absent file.
    fs::remove(plotter + "/sum_dat.tmp");
    answers.push_back({});
    answers.push_back({}); // the report
    pr::run_progr(1);
    EXPECT_TRUE(loads.empty());
}

// The two output names are formed differently: scan.raw has its extension replaced and gives
// scan.txt, whereas r1.dat keeps it and gives r1.dat.uxd. With two arguments the first one names
// the output.
TEST_F(User_Programs, LunarefAndInelLoadTheirOutputs) {
    program("lunaref", "W", 1);
    choose(folder + "/data/scan.raw");
    answers.push_back({});
    pr::run_progr(1);
    program("inel", "W", 2);
    choose(folder + "/data/r1.dat");
    choose(folder + "/data/c.cal");
    answers.push_back({});
    pr::run_progr(1);
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0], (std::pair<std::string, int>{folder + "/data/scan.txt", 2}));
    EXPECT_EQ(loads[1], (std::pair<std::string, int>{folder + "/data/r1.dat.uxd", 9}));
    const auto p = processes();
    EXPECT_EQ(p[0].arguments, (User_Words{"lunaref", "scan.raw"}));
    EXPECT_TRUE(p[0].wait);
    EXPECT_TRUE(p[1].wait);
}

// The profile file the run wrote under the argument's name, code.prf, is read and plotted.
TEST_F(User_Programs, RefinementLikeConsoleProgramPlotsItsProfile) {
    program("ksref", "D", 1);
    // Must follow program(), which sets this mark to 0.
    cp::kestrand_progr(1) = 1;
    fs::copy_file(std::string(LATKERN_TEST_DATA) + "/output/prf_fixed_cw.prf",
                  folder + "/data/run.prf");
    // Both spellings lead to run.prf: the extension .dat is replaced, and a bare name gets .prf
    // added.
    for (const char *arg : {"run.dat", "run"}) {
        // Cleared in each pass so that the patterns and the redraw checked below belong to this
        // run. The load hook of the fixture fills no pattern, so the 17 points come from reading
        // the copied profile.
        cp::NPAT = 0;
        redraws = 0;
        choose(folder + "/data/" + arg);
        answers.push_back({});
        pr::run_progr(1);
        EXPECT_EQ(cp::data_file_name, folder + "/data/run.prf");
        EXPECT_EQ(cp::current_format, 101);
        ASSERT_EQ(cp::success_flag, 1);
        ASSERT_GE(cp::NPAT, 3); // observed, calculated, difference
        EXPECT_EQ(cp::nombre_de_points(1), 17);
        EXPECT_FLOAT_EQ(cp::Y(17, 1), 18.5f);
        EXPECT_EQ(redraws, 1);
        EXPECT_EQ(processes().back().arguments, (User_Words{"/bin/sh", plotter + "/cvl_temp.sh"}));
        EXPECT_TRUE(processes().back().wait);
    }
    // A cancelled argument stops the console run before anything starts.
    kit::Kit_Answer cancelled;
    // The cancelled answer is the only one queued, and the total stays at the two starts of the
    // loop.
    cancelled.cancelled = true;
    answers.push_back(cancelled);
    pr::run_progr(1);
    EXPECT_EQ(processes().size(), 2u);
}

// The blanks in the program path and the file name do not split the argument list. The redo text
// puts quotes around the program alone, so the exact words are kept separately in redo_arguments.
TEST_F(User_Programs, PlainProgramStartsWithItsArgumentsWithoutWaiting) {
    program("/opt/my tool", "W", 1);
    choose(folder + "/data/a b.dat");
    answers.push_back({});
    pr::run_progr(1);
    const auto p = processes();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].arguments, (User_Words{"/opt/my tool", "a b.dat"}));
    EXPECT_FALSE(p[0].wait);
    EXPECT_EQ(cp::redo_command, "\"/opt/my tool\"  a b.dat");
    EXPECT_EQ(pr::redo_arguments, p[0].arguments);
}

} // namespace
