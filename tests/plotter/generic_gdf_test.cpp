// The generic data file reader: header keywords, curve blocks, data lines and option lines
// of small files, each error with its message and the fields it leaves set, and the files
// that reach past the reader's tables.
#include <functional>

#include "plotter/generic/generic_graphics.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
using lkrn_test_support::Plotter_Test;

// A curve block: its opening line, its lines and its closing line.
std::string block(const std::string &name, const std::vector<std::string> &lines,
                  const std::string &indent = "") {
    // The indent goes on the opening and closing lines alone. The inner lines are written as
    // given, so a test sets their own leading blanks.
    std::string s = indent + "{/ " + name + "\n";
    for (const auto &l : lines)
        s += l + "\n";
    return s + indent + "/}\n";
}

// The reader fills globals that outlive a test, so SetUp puts both back to their defaults. Without
// that, a flag set by one test would show up in the next.
class Generic_Gdf : public Plotter_Test {
protected:
    void SetUp() override {
        Plotter_Test::SetUp();
        p::Generic_Graphics_State = {};
        p::Sequential_Tables = {};
    }

    // Reads text as a .gdf file; the error box, when one comes, is answered.
    int read(const std::string &text, bool box) {
        // The same scratch name is used for each read, so a later text replaces the earlier one.
        const std::string file = scratch("data.gdf");
        write_file(file, text);
        // The answer is queued before the read because the box comes up inside Read_Gdf_File,
        // which returns after it has been answered.
        if (box)
            answer(1);
        // The tests expect 0 or 1, so a reader that left status alone would be caught by the -5.
        int status = -5;
        p::Read_Gdf_File(file, status);
        return status;
    }

    // With no box asked yet this gives an empty string, since back() on an empty list is
    // undefined.
    std::string last_box() const { return asked().empty() ? "" : asked().back().text; }
};

// One file and its outcome. An empty message stands for status 0 and no box; any other text stands
// for status 1 and a box with exactly that text.
struct Gdf_Case {
    const char *what;
    std::string text;
    const char *message; // "" when the file reads
    // May be null, and then the fields go unchecked. It also runs after a refused file, to show
    // what the reader had already set.
    std::function<void(const p::Generic_Graphics_State_Type &)> check;
};

TEST_F(Generic_Gdf, ReadsOrRefusesEachFileAsItsKeywordsAndBlocksSay) {
    // The curve most cases share: x 1 and 2, y 10 and 20, with errors 0.5 and 1.5.
    const std::string one = block("first", {"N_POINTS 2", "1 10 0.5", "2 20 1.5"});
    // Keyword cases turn on where the word stands. In the block named "my title curve" the opening
    // line holds the word title, so the text after it, "curve", becomes the title ahead of the
    // later TITLE line.
    const std::vector<Gdf_Case> cases = {
        {"Histogram selects the histogram", "N_PLOTS 1\nPLOT_TYPE Histogram\n" + one, "",
         [](const auto &g) { EXPECT_EQ(g.plot_type, "histo"); }},
        {"histo after several blanks", "N_PLOTS 1\nPLOT_TYPE        histo\n" + one, "",
         [](const auto &g) { EXPECT_EQ(g.plot_type, "histo"); }},
        {"pie is no plot type but reads", "N_PLOTS 1\nPLOT_TYPE pie\n" + one, "",
         [](const auto &g) {
             // The kind is kept in lower case and cut to five characters, so Histogram gives histo
             // and scatter gives scatt, while a shorter word such as pie stays whole.
             EXPECT_EQ(g.plot_type, "pie");
             EXPECT_EQ(g.point_count[0], 2);
         }},
        {"two numbers after N_PLOTS", "TITLE Series\nN_PLOTS 1 2\n" + one,
         "Error reading the number of Plots!", [](const auto &g) { EXPECT_EQ(g.title, "Series"); }},
        {"no plots", "TITLE Series\nN_PLOTS 0\n" + one, "Number of plots to draw is zero!",
         [](const auto &g) {
             // TITLE stands before the bad N_PLOTS line and is still stored when the file is
             // refused.
             EXPECT_EQ(g.title, "Series");
             EXPECT_EQ(g.curve_count, 0);
         }},
        {"three blocks for two plots", "N_PLOTS 2\nPLOT_TYPE scatter\n" + one + one + one,
         "Plot information incompatible with the number of curves!",
         [](const auto &g) {
             // The count is the 2 that N_PLOTS announced, not the 3 blocks found.
             EXPECT_EQ(g.curve_count, 2);
             EXPECT_EQ(g.plot_type, "scatt");
         }},
        {"a block without its end", "N_PLOTS 2\n" + one + "{/ open\nN_POINTS 1\n1 2\n",
         "Plot information incompatible with the number of curves!", nullptr},
        {"indented blocks and options",
         "N_PLOTS 2\n" +
             block("a", {"N_POINTS 1", "1 2 3", "   SCATTER points", "  errbar", " Legend"},
                   "    ") +
             block("b", {"N_POINTS 1", "4 5", "markers", "  marker"}, "  "),
         "",
         [](const auto &g) {
             EXPECT_EQ(g.curve_name[0], "a");
             EXPECT_EQ(g.curve_name[1], "b");
             // Block a has no marker line, yet marker[0] is set: the scatter option turns it on as
             // well. Case and leading blanks don't matter to the option words.
             EXPECT_TRUE(g.scatter[0] && g.marker[0] && g.error_bar[0] && g.legend[0]);
             // "markers" is seven characters that match nothing; "marker" counts.
             EXPECT_TRUE(g.marker[1]);
             EXPECT_FALSE(g.scatter[1] || g.error_bar[1] || g.legend[1]);
             // X, Y and E are flat, one curve after another with rows entries per curve. Both
             // curves here have one point, so the second starts at index 1.
             EXPECT_FLOAT_EQ(g.X[1], 4);
             EXPECT_FLOAT_EQ(g.E[0], 3);
         }},
        {"markers alone sets nothing", "N_PLOTS 1\n" + block("c", {"N_POINTS 1", "1 2", "markers"}),
         "", [](const auto &g) { EXPECT_FALSE(g.marker[0]); }},
        {"one number on a data line", "N_PLOTS 1\n" + block("d", {"N_POINTS 2", "7", "8 9 1"}), "",
         [](const auto &g) {
             // Numbers left out of a data line read as 0, and the next line still fills the next
             // point.
             EXPECT_FLOAT_EQ(g.X[0], 7);
             EXPECT_FLOAT_EQ(g.Y[0], 0);
             EXPECT_FLOAT_EQ(g.E[0], 0);
             EXPECT_FLOAT_EQ(g.Y[1], 9);
         }},
        {"one number on a pie line",
         "N_PLOTS 1\nPLOT_TYPE piechart\n" + block("first", {"N_POINTS 2", "1 30 Pb", "2"}),
         "Error reading data!",
         [](const auto &g) {
             // A pie line needs its second number, unlike the data line above. The first line was
             // already taken in, so its label Pb has replaced the curve name "first".
             EXPECT_EQ(g.curve_count, 1);
             EXPECT_EQ(g.point_count[0], 2);
             EXPECT_EQ(g.curve_name[0], "Pb");
         }},
        {"a second pie curve keeps the first one's labels",
         "N_PLOTS 2\nPLOT_TYPE piechart\n" + block("first", {"N_POINTS 1", "1 30 Pb"}) +
             block("second", {"N_POINTS 1", "1 20 O"}),
         "",
         [](const auto &g) {
             // In a pie, curve_name holds segment labels in place of block names. The second curve
             // leaves neither "second" nor "O" there, though its value 20 is stored.
             EXPECT_EQ(g.curve_name[0], "Pb");
             EXPECT_EQ(g.curve_name[1], "");
             EXPECT_FLOAT_EQ(g.Y[1], 20);
         }},
        {"a curve of no points", "N_PLOTS 2\n" + block("none", {"N_POINTS 0", "5 5"}) + one, "",
         [](const auto &g) {
             // rows is the longest curve's length, here 2, so the empty first curve still takes
             // indices 0 and 1. The second curve's second point lies at 2 + 1 = 3. The line "5 5"
             // is not read, because N_POINTS is 0.
             EXPECT_EQ(g.point_count[0], 0);
             EXPECT_EQ(g.rows, 2);
             EXPECT_FLOAT_EQ(g.X[0], 0);
             EXPECT_FLOAT_EQ(g.Y[3], 20);
         }},
        {"no curve has points", "N_PLOTS 1\n" + block("none", {"N_POINTS 0"}),
         "Error reading the maximum points for curves!", nullptr},
        {"a block without N_POINTS", "N_PLOTS 2\n" + one + block("bare", {"1 2"}),
         "Error in the number of points for this data set",
         [](const auto &g) {
             // The first block stays stored although the second one stops the read.
             EXPECT_EQ(g.curve_name[0], "first");
             EXPECT_EQ(g.point_count[0], 2);
         }},
        {"TITLE after the blocks",
         "N_PLOTS 1\n" + one + "LEGEND_X Temperature (K)\nTITLE  Cell volume\n", "",
         [](const auto &g) {
             EXPECT_EQ(g.title, "Cell volume");
             EXPECT_EQ(g.x_legend, "Temperature (K)");
         }},
        {"a curve name holding title wins",
         "N_PLOTS 1\n" + block("my title curve", {"N_POINTS 1", "1 2"}) + "TITLE Volume\n", "",
         [](const auto &g) { EXPECT_EQ(g.title, "curve"); }},
        {"keyword text without a blank", "TITLE:Volume\nN_PLOTS 1\n" + one, "",
         [](const auto &g) { EXPECT_EQ(g.title, ""); }},
        // The reader's tables end at 40 entries.
        {"points past the block's end", "N_PLOTS 1\n{/ cut\nN_POINTS 5\n1 2\n/}\n",
         "Error reading data!", nullptr},
        {"more than 40 blocks",
         [&] {
             // One block more than N_PLOTS announces, with the announced number itself at the 40
             // limit.
             std::string s = "N_PLOTS 40\n";
             for (int k = 0; k < 41; ++k)
                 s += one;
             return s;
         }(),
         "Plot information incompatible with the number of curves!", nullptr},
        {"a pie of 45 segments",
         [] {
             std::vector<std::string> lines{"N_POINTS 45"};
             for (int i = 1; i <= 45; ++i)
                 lines.push_back(std::to_string(i) + " " + std::to_string(i) + " s" +
                                 std::to_string(i));
             return "N_PLOTS 1\nPLOT_TYPE piech\n" + block("pie", lines);
         }(),
         "",
         [](const auto &g) {
             // The points run on past 40 while the labels are checked up to the fortieth, s40 at
             // index 39.
             EXPECT_EQ(g.point_count[0], 45);
             EXPECT_EQ(g.curve_name[39], "s40");
             EXPECT_FLOAT_EQ(g.Y[44], 45);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Option flags survive a read, so without this an errbar or legend from an earlier case
        // would spoil the next one.
        p::Generic_Graphics_State = {};
        // asked() grows over the whole test, so a new box is recognised by the change in its size.
        const std::size_t before = asked().size();
        const bool fails = *c.message != '\0';
        EXPECT_EQ(read(c.text, fails), fails ? 1 : 0);
        // This must hold before back() is used below; a missing box ends the test here.
        ASSERT_EQ(asked().size(), before + (fails ? 1 : 0));
        if (fails) {
            EXPECT_EQ(last_box(), c.message);
            EXPECT_EQ(asked().back().title, "Error Message");
        }
        if (c.check)
            c.check(p::Generic_Graphics_State);
    }
}

TEST_F(Generic_Gdf, KeepsFlagsOfAnEarlierReadAndAMissingFileHasNoLines) {
    ASSERT_EQ(read("N_PLOTS 1\n" + block("a", {"N_POINTS 1", "1 2", "errbar"}), false), 0);
    // The second file has no errbar line, so a flag still set afterwards can come from the first
    // file alone.
    ASSERT_EQ(read("N_PLOTS 1\n" + block("b", {"N_POINTS 1", "1 2"}), false), 0);
    // Only the reset clears the flags.
    EXPECT_TRUE(p::Generic_Graphics_State.error_bar[0]);
    p::Reset_Generic_Graphics();
    EXPECT_FALSE(p::Generic_Graphics_State.error_bar[0]);
    EXPECT_EQ(p::Generic_Graphics_State.plot_type, "polyl");

    answer(1);
    // Starts at the success value, so the 1 expected below has to be written by the reader.
    int status = 0;
    p::Read_Gdf_File(scratch("none.gdf"), status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(last_box(), "No lines could be read");
}

} // namespace
