// kstr writes the control file back with every comment its user wrote: control files of each
// layout (one pattern, several, several phases, magnetic, time of flight, single crystal, Laue,
// rigid bodies, the one-pattern layout) with a note above every section heading and a remark
// after the values of every line of numbers are refined beside the same files without them.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/pcr_notes.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::lines_of;
using lkrn_test::read_file;
using lkrn_test::run_process;
using lkrn_test::write_file;

using lkrn_pcr_notes::comment;
using lkrn_pcr_notes::data;
using lkrn_pcr_notes::joined;
using lkrn_pcr_notes::note;
using lkrn_pcr_notes::shape;
using lkrn_pcr_notes::with_notes;

namespace {

const fs::path Checkout = fs::path(LATKERN_TEST_DATA) / ".." / "..";

struct Case {
    const char *name;
    const char *pcr;                  // under the checkout
    std::vector<const char *> beside; // folders whose files the run needs
    const char *copy_from = nullptr;  // a data file the one-pattern layout reads under its code
    const char *copy_to = nullptr;
    bool keeps_layout = true; // false: a one-pattern file written in the multi-pattern layout
    const char *title_prefix = "";
    bool remarks = false;  // remarks after the values of the lines of numbers too
    char title_mark = '!'; // of the note on the title
};

// The first word of the data line nearest to i, after it or before it ("" at either end): the
// writer rewrites what follows the values of some lines and adds records of its own.
std::string data_word(const std::vector<std::string> &lines, std::size_t i, bool after) {
    for (; i < lines.size(); after ? ++i : --i)
        if (data(lines[i]))
            return shape(lines[i]).substr(0, shape(lines[i]).find(' '));
    return {};
}

void copy_files(const fs::path &from, const fs::path &to) {
    for (const auto &e : fs::directory_iterator(from))
        if (e.is_regular_file())
            fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
}

class Kstr_Comments : public testing::TestWithParam<Case> {};

} // namespace

TEST_P(Kstr_Comments, EveryCommentOfTheUserStaysWhereItWas) {
    const Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    const fs::path pcr = Checkout / c.pcr;
    const std::string code = pcr.stem().string();
    std::vector<std::string> lines = lines_of(read_file(pcr));
    lines[0] = c.title_prefix + lines[0];
    const std::vector<std::string> noted = with_notes(lines, c.remarks, c.title_mark);
    for (const char *folder : {"plain", "noted"}) {
        const fs::path d = dir.path() / folder;
        fs::create_directory(d);
        copy_files(pcr.parent_path(), d);
        for (const char *b : c.beside)
            copy_files(Checkout / b, d);
        if (c.copy_from)
            fs::copy_file(d / c.copy_from, d / c.copy_to, fs::copy_options::overwrite_existing);
        write_file(d / (code + ".pcr"), joined(folder[0] == 'p' ? lines : noted));
        const auto run = run_process(KSTR_PATH, {code}, d);
        ASSERT_EQ(run.status, 0) << folder << "\n" << run.out;
    }
    const auto plain = lines_of(read_file(dir.path() / "plain" / (code + ".pcr")));
    auto once = lines_of(read_file(dir.path() / "noted" / (code + ".pcr")));

    // The notes and remarks change nothing else, and each is there once, in its order.
    const lkrn_pcr_notes::Parted out = lkrn_pcr_notes::parted(once),
                                 in = lkrn_pcr_notes::parted(noted);
    EXPECT_EQ(joined(out.bare), joined(lkrn_pcr_notes::parted(plain).bare));
    EXPECT_EQ(out.notes, in.notes);
    // Above the record it stood above (a layout changed moves the records around it).
    if (c.keeps_layout)
        for (std::size_t i = 0, j = 0; i < noted.size(); ++i) {
            if (!note(noted[i]))
                continue;
            while (j < once.size() && lkrn_pcr_notes::bare(once[j]) != noted[i])
                ++j;
            ASSERT_LT(j, once.size()) << noted[i];
            EXPECT_TRUE(data_word(once, j, true) == data_word(noted, i, true) ||
                        data_word(once, j, false) == data_word(noted, i, false))
                << noted[i] << " between " << data_word(once, j, false) << " and "
                << data_word(once, j, true);
        }

    // A second rewrite changes values only. A file that changed its layout names its data file
    // with the extension found when it is read in the new one: the third rewrite is compared.
    std::vector<std::string> twice = once;
    for (int run = c.keeps_layout ? 1 : 2; run > 0; --run) {
        once = twice;
        const auto again = run_process(KSTR_PATH, {code}, dir.path() / "noted");
        ASSERT_EQ(again.status, 0) << again.out;
        twice = lines_of(read_file(dir.path() / "noted" / (code + ".pcr")));
    }
    ASSERT_EQ(twice.size(), once.size());
    for (std::size_t i = 0; i < once.size(); ++i)
        EXPECT_EQ(shape(twice[i]), shape(once[i])) << "line " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Kstr_Comments,
    testing::Values(
        Case{"one_pattern", "examples/pbso4n/pbso4n.pcr", {}, nullptr, nullptr, true, "", true},
        Case{"two_patterns", "examples/pbso4nx/pbso4nx.pcr", {}, nullptr, nullptr, true, "", true},
        Case{"two_phases",
             "examples/lamno3n/lamno3n_two_phases.pcr",
             {},
             nullptr,
             nullptr,
             true,
             "",
             true},
        Case{"magnetic", "tests/data/magnetic/lcmo.pcr", {}},
        // The group as a Shubnikov block, whose comments are written back with it.
        Case{"magnetic_space_group_block",
             "tests/data/magnetic/lamno3n_shubnikov.pcr",
             {"examples/lamno3n"}},
        Case{"time_of_flight", "examples/lab6tof/lab6tof.pcr", {}},
        Case{"joint_tof_and_xray", "tests/data/engine/nac_joint.pcr", {"tests/data/data_files"}},
        Case{"symmetry_modes",
             "tests/data/editor_dialogs/pbso4n_modes.pcr",
             {"examples/pbso4n"},
             nullptr,
             nullptr,
             true,
             "",
             true},
        Case{"rigid_body", "tests/data/rigid_bodies/pbso4n_rigid.pcr", {"examples/pbso4n"}},
        Case{"single_crystal",
             "tests/data/single_crystal/nacl.pcr",
             {},
             nullptr,
             nullptr,
             true,
             "",
             true},
        Case{"laue",
             "tests/data/single_crystal/nacl_laue.pcr",
             {},
             nullptr,
             nullptr,
             true,
             "",
             true},
        Case{"one_pattern_layout",
             "tests/data/single_crystal/nacl_one_pattern.pcr",
             {},
             "NaCl.int",
             "nacl_one_pattern.int",
             false},
        // A note on the title that begins with "#", which the one-pattern header holds and the
        // multi-pattern header cannot.
        Case{"one_pattern_layout_sharp_note",
             "tests/data/single_crystal/nacl_one_pattern.pcr",
             {},
             "NaCl.int",
             "nacl_one_pattern.int",
             false,
             "",
             false,
             '#'},
        Case{"one_pattern_layout_kept",
             "tests/data/single_crystal/nacl_one_pattern.pcr",
             {},
             "NaCl.int",
             "nacl_one_pattern.int",
             true,
             "COMM ",
             true}),
    [](const testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// A remark of the user's that names the plot range ("Pattern to plot") stays beside the
// writer's own heading; the range below both is the user's, rewrite after rewrite (the second
// reading took the writer's heading for the values and fell back to the data's range).
TEST(Kstr_Comments, APlotRangeUnderTwoHeadingsKeepsItsValues) {
    lkrn_test::Scratch_Dir dir;
    copy_files(Checkout / "examples" / "pbso4n", dir.path());
    const fs::path pcr = dir.path() / "pbso4n.pcr";
    std::string text = read_file(pcr);
    const std::size_t at = text.find("!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n");
    ASSERT_NE(at, std::string::npos);
    text = text.substr(0, at) + "!  2Th1/TOF1   my range   Pattern to plot\n" +
           "      20.000     100.000       1\n";
    write_file(pcr, text);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const auto r = run_process(KSTR_PATH, {"pbso4n"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const auto lines = lines_of(read_file(pcr));
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[lines.size() - 3], "!  2Th1/TOF1   my range   Pattern to plot");
        EXPECT_EQ(lines.back(), "      20.000     100.000       1");
    }
}
