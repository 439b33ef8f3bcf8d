// How runs in the window end: a stop that closes the program keeps in its box what named the
// file and the line, as kstr's last lines on the same input do.
#include <algorithm>

#include "library/runtime/fixed_text.h"
#include "library/runtime/process.h"
#include "tests/gui-engine/wkstr_test_support.h"

namespace {

namespace fs = std::filesystem;
using lkrn_test_support::lines_of;
using lkrn_test_support::read_text;
using lkrn_test_support::write_text;

class Wkstr_Ends : public lkrn_test_support::Wkstr_Test {
protected:
    // The example in folder sub, with the text from replaced by to in the file named.
    void variant(const fs::path &sub, const std::string &example, const std::string &file,
                 const std::string &from, const std::string &to) {
        fs::create_directories(sub);
        for (const auto &e :
             fs::directory_iterator(fs::path(lkrn_test_paths::examples_dir()) / example))
            fs::copy_file(e.path(), sub / e.path().filename(),
                          fs::copy_options::overwrite_existing);
        if (to == "<removed>")
            fs::remove(sub / file);
        else
            edit(sub / file, from, to);
    }
};

// A message line as said, without its prefix.
std::string said(const std::string &line) {
    std::string_view t = lkrn_text::trim(line);
    if (t.starts_with("=>"))
        t = lkrn_text::trim(t.substr(2));
    return std::string(t);
}

// Rule: the box of a stop that ends a run in the window, and with it the window, shows the
// run's last messages above its own text: they are what names the file and the line. The box
// said " Program interrupted" alone, the rest being in the pane that closed with it.
TEST_F(Wkstr_Ends, AFatalStopKeepsTheMessagesThatNameTheFileAndTheLine) {
    struct Case {
        const char *name, *example, *code, *file, *from, *to;
        const char *named; // what the box must say, among the lines it shows
    };
    const std::vector<Case> cases{
        {"a letter in a number of the control file", "pbso4n", "pbso4n", "pbso4n.pcr",
         "   0   0   1   0   0   0   1  12", "   0   0   1   0   0   x   1  12",
         "Please check your input file at line:     16 !"},
        {"a scale factor of 0", "pbso4n", "pbso4n", "pbso4n.pcr",
         "     1.0000     0.00000   0.00000   0.00000",
         "     0.0000     0.00000   0.00000   0.00000",
         "Phase  1, pattern  1: the refined scale factor Scale_ph1_pat1 starts from 0"},
        {"the data file missing", "pbso4x", "pbso4x", "PBSO4.XRA", "", "<removed>", "PBSO4.XRA"},
        {"a time-of-flight count that is no number", "lab6tof", "lab6tof", "PG3_17541.xye",
         "6839.705798029", "6839.7x5798029", "at line:"},
        {"the control file cut short", "pbso4x", "pbso4x", "pbso4x.pcr", "!  Zero    Code    SyCos",
         "<cut>", "ends at line"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path window = dir / c.name, console = dir / (std::string(c.name) + " kstr");
        for (const fs::path &sub : {window, console}) {
            if (std::string(c.to) == "<cut>") {
                variant(sub, c.example, c.file, "", "");
                const std::string t = read_text(sub / c.file);
                write_text(sub / c.file, t.substr(0, t.find(c.from)));
            } else {
                variant(sub, c.example, c.file, c.from, c.to);
            }
        }
        const std::string screen = (dir / "screen.txt").string();
        const std::vector<std::string> args{KSTR_PATH, c.code};
        const lkrn_runtime::Process_Result kstr =
            lkrn_runtime::run_process(args, screen, true, console.string());
        ASSERT_EQ(kstr.error, 0);
        EXPECT_EQ(kstr.exit_status, 1);
        // What kstr said from the run's start line (apart) to its stop.
        std::vector<std::string> said_lines;
        for (const std::string &l : lines_of(read_text(screen)))
            if (const std::string s = said(l); s.starts_with("START Date"))
                said_lines.clear();
            else if (!s.empty())
                said_lines.push_back(s);

        fs::current_path(window);
        const std::size_t before = boxes().size();
        EXPECT_NE(run_wkstr({std::string(c.code) + ".pcr"}, {}), 0);
        fs::current_path(dir);
        ASSERT_EQ(boxes().size(), before + 1);
        // The box: the run's last five messages, then the stop's text, as kstr said them.
        const std::string title = "Stop/Warning Box: ";
        ASSERT_EQ(boxes().back().find(title), 0u);
        std::vector<std::string> box;
        for (const std::string &l : lines_of(boxes().back().substr(title.size())))
            if (!l.starts_with("START Date"))
                box.push_back(l);
        EXPECT_EQ(box.size(), std::min<std::size_t>(6, said_lines.size())) << boxes().back();
        ASSERT_LE(box.size(), said_lines.size());
        EXPECT_EQ(box, std::vector<std::string>(said_lines.end() -
                                                    static_cast<std::ptrdiff_t>(box.size()),
                                                said_lines.end()));
        EXPECT_NE(boxes().back().find(c.named), std::string::npos) << c.named;
        for (int u : {7, 8})
            lkrn_runtime::close_unit(u);
    }
}

} // namespace
