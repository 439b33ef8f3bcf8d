// The start-up arguments, one table of argument lists against what is read, the pattern
// selected and the message shown; readers replaced by recorders, the window closed by the
// test.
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

struct Read {
    std::string kind, file;
    int format, slot;
};

class Command_Line : public lkrn_test_support::Kit_Test {
protected:
    fs::path root, here;
    std::vector<Read> reads;
    std::vector<bool> results; // of the data reads in turn (true past the end)

    void SetUp() override {
        Kit_Test::SetUp();
        root = fs::path(scratch("cmdline"));
        fs::remove_all(root);
        fs::create_directories(root / "plotter");
        here = fs::current_path();
        fs::current_path(root);
        for (const char *f : {"data.dat", "run.cmd", "scan.xy", "archive.tar.gz", "noext",
                              "LIST.BUF", "a.xy", "b.xy", "plotter/last.cgf", "PbSO4_XRA_b.xy"})
            std::ofstream(root / f) << "10 1\n";
        std::ofstream(root / "list.buf") << "a.xy\nb.xy\nscan.xy\n";
        cp::allocate_arrays();
        curvista_defaults::init_param();
        cp::curvista_directory = (root / "plotter").string();
        app::install_kit_seam();
        app::stand_ins() = {};
        auto record = [this](const char *kind) {
            return [this, kind] {
                const std::size_t n = reads.size();
                reads.push_back({kind, cp::data_file_name, cp::current_format, cp::NPAT});
                cp::success_flag = n >= results.size() || results[n];
                if (cp::success_flag && !cp::buffer_file_mode)
                    ++cp::NPAT;
            };
        };
        app::stand_ins().lecture_fichier = record("data");
        app::stand_ins().lecture_fichier_cgf = [this](std::string_view) {
            reads.push_back({"cgf", cp::data_file_name, -1, cp::NPAT});
            cp::success_flag = true;
            cp::NPAT = 1;
        };
        app::stand_ins().lecture_fichier_tampon = [] {
            const char *names[] = {"a.xy", "b.xy", "scan.xy"};
            cp::nb_data_files = 3;
            for (int k = 1; k <= 3; ++k)
                cp::data_file(k).full_name = names[k - 1];
            cp::success_flag = true;
        };
    }
    void TearDown() override {
        if (rw::window_exists(app::main_window))
            rw::destroy_window(app::main_window);
        app::stand_ins() = {};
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
};

struct Case {
    std::vector<std::string> words;
    std::vector<Read> reads; // file relative to the test folder
    int selected;            // 0: not looked at
    std::string message;     // "" when none
};

TEST_F(Command_Line, ArgumentListsAgainstWhatIsRead) {
    const std::string last = (root / "plotter").string() + "/last.cgf";
    const std::string unknown = "! Erroneous (or unknown) format in command line !";
    const Case cases[] = {
        {{}, {}, 0, ""},
        {{"  "}, {}, 0, ""},
        {{"LAST"}, {{"cgf", last, -1, 0}}, 0, ""},
        {{"Last"}, {{"cgf", last, -1, 0}}, 0, ""},
        {{"lastrun.dat"}, {{"cgf", last, -1, 0}}, 0, ""},
        {{"last", "x"}, {}, 0, "! Problem in reading second command line argument !"},
        {{"run.cmd", "1"}, {{"data", "run.cmd", 1, 0}}, 0, ""},
        {{"data.dat"}, {{"data", "data.dat", 1, 0}}, 0, ""},
        {{"Data.DAT"}, {{"data", "data.dat", 1, 0}}, 0, ""},
        {{"PbSO4_XRA_b.xy"}, {{"data", "PbSO4_XRA_b.xy", 1, 0}}, 0, ""},
        {{"PBSO4_Missing.xy"},
         {},
         0,
         " ==> PBSO4_Missing.xy does not exist in the current directory"},
        {{"data.dat", "13"}, {{"data", "data.dat", 13, 0}}, 0, ""},
        {{"data.dat", "INSTRM=3"}, {{"data", "data.dat", 4, 0}}, 0, ""},
        {{"data.dat", "INSTR=3"}, {{"data", "data.dat", 4, 0}}, 0, ""},
        {{"data.dat", "INSTRM=2"}, {}, 0, "! Erroneous Curvista format number !"},
        {{"data.dat", "INSTRM=-1"}, {}, 0, "! Erroneous Curvista format number !"},
        {{"data.dat", "1", "x"}, {}, 0, "! Problem in reading third command line argument !"},
        {{"scan.xy", "1", "3"}, {{"data", "scan.xy", 1, 0}}, 3, ""},
        {{"archive.tar.gz"}, {}, 0, unknown},
        {{"noext"}, {}, 0, "! No extension in the data file name !"},
        {{"missing.dat"}, {}, 0, " ==> missing.dat does not exist in the current directory"},
        {{"list.buf"}, {}, 0, unknown},
        {{"list.buf", "1"},
         {{"data", "a.xy", 1, 1}, {"data", "b.xy", 1, 2}, {"data", "scan.xy", 1, 3}},
         0,
         ""},
        {{"LIST.BUF", "1"}, {{"data", "LIST.BUF", 1, 0}}, 0, ""},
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
        reads.clear();
        const std::size_t from = asked().size();
        if (!c.message.empty())
            answer(1);
        if (!c.reads.empty())
            later([] {
                if (rw::window_exists(app::main_window))
                    rw::destroy_window(app::main_window);
            });
        app::ligne_commande(c.words);
        ASSERT_EQ(reads.size(), c.reads.size());
        for (std::size_t i = 0; i < reads.size(); ++i) {
            EXPECT_EQ(reads[i].kind, c.reads[i].kind);
            EXPECT_EQ(reads[i].file, c.reads[i].file);
            EXPECT_EQ(reads[i].format, c.reads[i].format);
            if (c.reads[i].slot) {
                EXPECT_EQ(reads[i].slot, c.reads[i].slot);
            }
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
    EXPECT_TRUE(reads.empty());
    EXPECT_TRUE(asked().empty());

    cp::command_line_mode = cp::command_file_mode = false;
    cp::cmdline_format_dat = 13;
    later([] { rw::destroy_window(app::main_window); });
    app::ligne_commande({"data.dat"});
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].format, 13);

    // A format that names no reader opens no window on what an earlier read left.
    reads.clear();
    cp::command_line_mode = false;
    cp::success_flag = true;
    cp::cmdline_format_dat = 0;
    answer(1);
    app::ligne_commande({"data.dat"});
    EXPECT_TRUE(reads.empty());
    EXPECT_EQ(asked().back().text, "!! Undetermined format !! (complete the line [MY COMMAND "
                                   "LINE DEFAULT FORMATS] in curvista.set)");
    EXPECT_FALSE(cp::command_line_mode);
    EXPECT_FALSE(rw::window_exists(app::main_window));
    cp::cmdline_format_dat = 1;

    // A list with a failing file leaves no pattern.
    reads.clear();
    cp::command_line_mode = cp::buffer_file_mode = false;
    results = {true, false};
    app::ligne_commande({"list.buf", "1"});
    EXPECT_EQ(reads.size(), 2u);
    EXPECT_EQ(cp::NPAT, 0);
    EXPECT_FALSE(cp::command_line_mode);
}

} // namespace
