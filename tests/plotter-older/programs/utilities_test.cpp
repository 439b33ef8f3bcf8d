// The buffer file, the copy without blank lines, the plot-range reset and the clock, from the
// Tools menu where they have one.
#include "plotter-older/programs/utilities.h"

#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "library/runtime/clock.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/core/seam.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace kit = lkrn_gui_kit;
namespace pr = curvista_programs;
namespace fs = std::filesystem;
using Utility_Words = std::vector<std::string>;

// Reads the whole file, line ends included; an unopened file gives an empty text.
std::string utility_text(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Commands go in through send(), the extension box is answered from typed and the remaining
// requests from the queue, so a test must queue its replies in the order the command asks for
// them.
class Utilities : public lkrn_test_support::Kit_Test {
protected:
    std::string folder;
    // Read when the box opens, not when it is installed, so a test can change it between two
    // commands.
    std::string typed;

    void SetUp() override {
        Kit_Test::SetUp();
        cp::allocate_arrays();
        curvista_defaults::init_param();
        app::install_kit_seam();
        folder = fs::path(scratch("work")).lexically_normal().string();
        fs::create_directories(folder);
        cp::working_directory = folder + "/";
        cp::editor_program = "ed";
        cp::version(cp::editor_entry) = "W";
        // The extension box's field typed, or the box cancelled when nothing is typed.
        curvista_seam::seam().dialog_box = [this](std::span<curvista_seam::Dialog_Item> items,
                                                  std::string_view) {
            if (typed.empty())
                return curvista_seam::Dialog_Cancel;
            // Every edit field that has a buffer receives the text; items without one are passed
            // over.
            for (curvista_seam::Dialog_Item &i : items)
                if (i.kind == curvista_seam::Item_Kind::Edit && i.buffer)
                    *i.buffer = typed;
            return curvista_seam::Dialog_Ok;
        };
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
    // Returns the requests of one kind since the start of the test, so indexes and counts run on
    // across several commands.
    std::vector<kit::Kit_Request> of_kind(kit::Ask_Kind k) const {
        std::vector<kit::Kit_Request> out;
        for (const auto &r : kit::kit_requests())
            if (r.kind == k)
                out.push_back(r);
        return out;
    }
    void answer(int button) {
        kit::Kit_Answer a;
        a.button = button;
        answers.push_back(a);
    }
};

// The order is by character code, which puts "$(x).xy" before "a.xy", and c.dat is left out by the
// pattern. The file is named after the extension, data_xy.buf, although the report speaks of
// data.buf.
TEST_F(Utilities, BufferFileListsTheFolderSortedAndOffersTheEditor) {
    for (const char *n : {"b.xy", "a.xy", "$(x).xy", "c.dat"})
        std::ofstream(folder + "/" + n) << "1 2\n";
    typed = "*.xy";
    // The replies are used in this order: the report, the question, then the start of the editor.
    answer(1);
    answer(1); // Yes: edit it
    answers.push_back({});
    EXPECT_EQ(send(1001), 1);
    const std::string buffer = folder + "/data_xy.buf";
    EXPECT_EQ(utility_text(buffer), "$(x).xy\na.xy\nb.xy\n");
    const auto b = of_kind(kit::Ask_Kind::Message_Box);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].text,
              " data.buf buffer file has been created (   3 with files extension = *.xy).");
    EXPECT_EQ(b[0].title, "Curvista");
    EXPECT_EQ(b[1].text, "Edit buffer file ?");
    EXPECT_EQ(of_kind(kit::Ask_Kind::Process)[0].arguments, (Utility_Words{"ed", buffer}));

    // No match: no buffer file, the report, the question all the same.
    typed = "raw"; // the box makes it a pattern
    // The first reply closes the report and button 2 declines the question, so the number of
    // editor starts stays at one.
    answer(1);
    answer(2);
    send(1001);
    EXPECT_FALSE(fs::exists(folder + "/data_raw.buf"));
    EXPECT_EQ(of_kind(kit::Ask_Kind::Message_Box)[2].text,
              " no data file with *.raw extension in the current folder !");
    EXPECT_EQ(of_kind(kit::Ask_Kind::Process).size(), 1u);

    typed.clear(); // cancelled
    send(1001);
    // Three requests from the first command and two from the second; the cancelled box adds none.
    EXPECT_EQ(kit::kit_requests().size(), 5u);
}

TEST_F(Utilities, CopyWithoutEmptyLines) {
    struct Case {
        std::string name, copy;
    };
    // The suffix goes before the last dot, so a.b.txt becomes a.b_noemptylines.txt; without a dot
    // it goes at the end.
    const Case cases[] = {{"scan.dat", "scan_noemptylines.dat"},
                          {"scan", "scan_noemptylines"},
                          {"a.b.txt", "a.b_noemptylines.txt"}};
    for (const Case &c : cases) {
        const std::string source = folder + "/" + c.name;
        // Covers trailing blanks, which are cut from "one  ", an empty line, a line of blanks
        // alone, which counts as empty, and a line of 300 characters that must be neither cut nor
        // split.
        std::ofstream(source) << "one  \n\n   \n" + std::string(300, 'x') + "\ntwo\n";
        kit::Kit_Answer a;
        a.path = source;
        answers.push_back(a);
        answer(1);
        EXPECT_EQ(send(1009), 1);
        EXPECT_EQ(utility_text(folder + "/" + c.copy), "one\n" + std::string(300, 'x') + "\ntwo\n");
        EXPECT_EQ(of_kind(kit::Ask_Kind::Message_Box).back().text,
                  folder + "/" + c.copy + " has been created (all empty lines have been removed).");
    }
}

TEST_F(Utilities, UnreadableSourceWritesNothing) {
    // A folder by the name: it exists, and cannot be read as a file.
    const std::string source = folder + "/locked.dat";
    // Reading a folder as a file fails even for a user whom file permissions would not stop.
    fs::create_directories(source);
    kit::Kit_Answer a;
    a.path = source;
    answers.push_back(a);
    answer(1);
    pr::remove_empty_lines();
    EXPECT_FALSE(fs::exists(folder + "/locked_noemptylines.dat"));
    EXPECT_EQ(of_kind(kit::Ask_Kind::Message_Box).back().text,
              source + " could not be read: nothing has been written.");
}

// The time is seconds since midnight with the fraction: 1 x 3600 + 2 x 60 + 3 + 0.5 = 3723.5.
TEST_F(Utilities, TimeOfDayAndPlotRange) {
    lkrn_runtime::Date_Time t;
    t.hour = 1;
    t.minute = 2;
    t.second = 3;
    t.millisecond = 500;
    lkrn_runtime::fix_date_and_time(t);
    float s = 0;
    pr::get_time(s);
    // The clock is released before the check, so the fixed time does not reach later tests.
    lkrn_runtime::fix_date_and_time(std::nullopt);
    EXPECT_FLOAT_EQ(s, 3723.5f);

    cp::x_min_data = 5;
    cp::x_max_data = 80;
    cp::y_min_data = -2;
    cp::y_max_data = 900;
    // Zoom and the automatic flags start at the opposite of what is expected, so the checks show
    // that init_grad changed them as well as copying the data range.
    cp::zoom_active = true;
    cp::x_grad_auto = cp::y_grad_min_auto = false;
    curvista_defaults::init_grad();
    EXPECT_EQ(cp::x_min_user, 5.0f);
    EXPECT_EQ(cp::x_max_user, 80.0f);
    EXPECT_EQ(cp::y_min_user, -2.0f);
    EXPECT_EQ(cp::y_max_user, 900.0f);
    EXPECT_FALSE(cp::zoom_active);
    EXPECT_TRUE(cp::x_grad_auto && cp::y_grad_min_auto);
}

} // namespace
