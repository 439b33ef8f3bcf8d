// The start-up arguments, one table of argument lists against what the readers read from
// small files, the pattern selected and the message shown; the window closed by the test.
#include "plotter-older/app/command_line.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plotter-older/app/curvista_app.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace rw = lkrn_realwin;
namespace fs = std::filesystem;

// A pattern read: the file and format it came from, and its first point.
struct Read {
    std::string file;
    int format;
    float x1, y1;
};

class Command_Line : public lkrn_test_support::Kit_Test {
protected:
    fs::path root, here;

    void SetUp() override {
        Kit_Test::SetUp();
        root = fs::path(scratch("cmdline"));
        fs::remove_all(root);
        fs::create_directories(root / "plotter");
        here = fs::current_path();
        fs::current_path(root);
        // Free-format patterns of one point (10, 1); steps.dat is a start-step-end line and
        // its counts; the plot file holds one pattern of two points.
        for (const char *f : {"data.dat", "run.cmd", "scan.xy", "archive.tar.gz", "noext",
                              "LIST.BUF", "a.xy", "b.xy", "PbSO4_XRA_b.xy"})
            std::ofstream(root / f) << "10 1\n";
        std::ofstream(root / "steps.dat") << "10 1 12\n5 6 7\n";
        std::ofstream(root / "list.buf") << "a.xy\nb.xy\nscan.xy\n";
        std::ofstream(root / "plotter/last.cgf")
            << "# .CGF (Curvista Graphics file) created by Curvista:\n#\n"
               "# NUMBER OF PATTERNS:            1\n# >>>>>>>> PATTERN #:      1\n"
               "#  NUMBER OF POINTS :          2\n#   DATA: X Y \n40 4\n50 5\n# END OF FILE\n";
        cp::allocate_arrays();
        cp::allocate_tmp_arrays();
        curvista_defaults::init_param();
        // The sigma columns the settings reader makes at start-up.
        cp::sigma_arrays = false; // one column, whatever an earlier read left
        cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
        cp::sigma.allocate(cp::Max_Patterns, false);
        cp::raw_sigma.allocate(cp::Max_Patterns, false);
        cp::curvista_directory = (root / "plotter").string();
        app::install_kit_seam();
    }
    void TearDown() override {
        if (rw::window_exists(app::main_window))
            rw::destroy_window(app::main_window);
        curvista_defaults::init_param();
        cp::command_line_mode = cp::command_file_mode = cp::buffer_file_mode = false;
        cp::cmdline_format_dat = 1;
        cp::deallocate_arrays();
        fs::current_path(here);
        fs::remove_all(root);
        Kit_Test::TearDown();
    }
    std::vector<std::string> boxes(std::size_t from) const {
        std::vector<std::string> out;
        for (std::size_t i = from; i < asked().size(); ++i)
            out.push_back(asked()[i].text);
        return out;
    }
    // The patterns held match these reads, one a pattern in turn.
    static void expect_patterns(const std::vector<Read> &reads) {
        ASSERT_EQ(cp::NPAT, static_cast<int>(reads.size()));
        for (std::size_t i = 0; i < reads.size(); ++i) {
            const int k = static_cast<int>(i) + 1;
            SCOPED_TRACE(reads[i].file);
            if (reads[i].format >= 0) {
                EXPECT_EQ(cp::data_file(k).full_name, reads[i].file);
                EXPECT_EQ(cp::data_file(k).format_number, reads[i].format);
            }
            EXPECT_FLOAT_EQ(cp::X(1, k), reads[i].x1);
            EXPECT_FLOAT_EQ(cp::Y(1, k), reads[i].y1);
        }
    }
};

struct Case {
    std::vector<std::string> words;
    std::vector<Read> reads; // file relative to the test folder; format -1 the plot file
    int selected;            // 0: not looked at
    std::string message;     // "" when none
};

TEST_F(Command_Line, ArgumentListsAgainstWhatIsRead) {
    const std::string last = (root / "plotter").string() + "/last.cgf";
    const std::string unknown = "! Erroneous (or unknown) format in command line !";
    const Case cases[] = {
        {{}, {}, 0, ""},
        {{"  "}, {}, 0, ""},
        {{"LAST"}, {{last, -1, 40, 4}}, 0, ""},
        {{"Last"}, {{last, -1, 40, 4}}, 0, ""},
        {{"lastrun.dat"}, {{last, -1, 40, 4}}, 0, ""},
        {{"last", "x"}, {}, 0, "! Problem in reading second command line argument !"},
        {{"run.cmd", "1"}, {{"run.cmd", 1, 10, 1}}, 0, ""},
        {{"data.dat"}, {{"data.dat", 1, 10, 1}}, 0, ""},
        {{"Data.DAT"}, {{"data.dat", 1, 10, 1}}, 0, ""},
        {{"PbSO4_XRA_b.xy"}, {{"PbSO4_XRA_b.xy", 1, 10, 1}}, 0, ""},
        {{"PBSO4_Missing.xy"},
         {},
         0,
         " ==> PBSO4_Missing.xy does not exist in the current directory"},
        {{"data.dat", "16"}, {{"data.dat", 16, 10, 1}}, 0, ""},
        {{"steps.dat", "INSTRM=0"}, {{"steps.dat", 2, 10, 5}}, 0, ""},
        {{"steps.dat", "INSTR=0"}, {{"steps.dat", 2, 10, 5}}, 0, ""},
        {{"data.dat", "INSTRM=2"}, {}, 0, "! Erroneous Curvista format number !"},
        {{"data.dat", "INSTRM=-1"}, {}, 0, "! Erroneous Curvista format number !"},
        {{"data.dat", "1", "x"}, {}, 0, "! Problem in reading third command line argument !"},
        // The reader selects the one pattern of its file, whatever the third word said.
        {{"scan.xy", "1", "3"}, {{"scan.xy", 1, 10, 1}}, 1, ""},
        {{"archive.tar.gz"}, {}, 0, unknown},
        {{"noext"}, {}, 0, "! No extension in the data file name !"},
        {{"missing.dat"}, {}, 0, " ==> missing.dat does not exist in the current directory"},
        {{"list.buf"}, {}, 0, unknown},
        {{"list.buf", "1"}, {{"a.xy", 1, 10, 1}, {"b.xy", 1, 10, 1}, {"scan.xy", 1, 10, 1}}, 0, ""},
        {{"LIST.BUF", "1"}, {{"LIST.BUF", 1, 10, 1}}, 0, ""},
    };
    for (const Case &c : cases) {
        std::string shown;
        for (const auto &w : c.words)
            shown += "[" + w + "]";
        SCOPED_TRACE(shown);
        curvista_defaults::init_param();
        cp::curvista_directory = (root / "plotter").string();
        cp::cmdline_format_dat = 1; // the settings' default
        cp::command_line_mode = cp::command_file_mode = cp::buffer_file_mode = false;
        cp::selected_pattern = 0;
        const std::size_t from = asked().size();
        if (!c.message.empty())
            answer(1);
        if (!c.reads.empty())
            later([] {
                if (rw::window_exists(app::main_window))
                    rw::destroy_window(app::main_window);
            });
        app::ligne_commande(c.words);
        expect_patterns(c.reads);
        if (!c.reads.empty() && c.reads[0].format < 0) {
            EXPECT_EQ(cp::cgf_file_name, last);
            EXPECT_FLOAT_EQ(cp::X(2, 1), 50.0f);
        }
        if (c.selected) {
            EXPECT_EQ(cp::selected_pattern, c.selected);
        }
        const auto b = boxes(from);
        if (c.message.empty()) {
            EXPECT_TRUE(b.empty()) << b.front();
        } else {
            ASSERT_EQ(b.size(), 1u);
            EXPECT_EQ(b[0], c.message);
            EXPECT_FALSE(cp::command_line_mode);
        }
        // Normal start after a blank line or a refusal; the window was shown otherwise.
        EXPECT_EQ(cp::command_line_mode, !c.reads.empty());
        EXPECT_FALSE(rw::window_exists(app::main_window));
    }
}

TEST_F(Command_Line, CommandFilesAndTheSettingsDefaultFormat) {
    // Looked up in lower case; its one line names no keyword.
    app::ligne_commande({"RUN.CMD"});
    EXPECT_TRUE(cp::command_file_mode);
    EXPECT_EQ(cp::NPAT, 0);
    EXPECT_TRUE(asked().empty());

    cp::command_line_mode = cp::command_file_mode = false;
    cp::cmdline_format_dat = 16;
    later([] { rw::destroy_window(app::main_window); });
    app::ligne_commande({"data.dat"});
    expect_patterns({{"data.dat", 16, 10, 1}});

    // A format that names no reader opens no window on what an earlier read left.
    curvista_defaults::init_param();
    cp::command_line_mode = false;
    cp::success_flag = true;
    cp::cmdline_format_dat = 0;
    answer(1);
    app::ligne_commande({"data.dat"});
    EXPECT_EQ(cp::NPAT, 0);
    EXPECT_EQ(asked().back().text, "!! Undetermined format !! (complete the line [MY COMMAND "
                                   "LINE DEFAULT FORMATS] in curvista.set)");
    EXPECT_FALSE(cp::command_line_mode);
    EXPECT_FALSE(rw::window_exists(app::main_window));
    cp::cmdline_format_dat = 1;

    // A list with a file that does not read leaves no pattern, after the reader's message.
    std::ofstream(root / "b.xy") << "ten one\n";
    cp::command_line_mode = cp::buffer_file_mode = false;
    const std::size_t from = asked().size();
    answer(1);
    app::ligne_commande({"list.buf", "1"});
    EXPECT_EQ(cp::NPAT, 0);
    EXPECT_FALSE(cp::command_line_mode);
    const auto b = boxes(from);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0], "Error reading X and Y data");
}

} // namespace
