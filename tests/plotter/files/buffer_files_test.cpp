// Buffer files read on their own: the header's comments and titles, paths and bare names, the
// end at the first blank line, and a file that cannot be opened.
#include "plotter/files/buffer_files.h"

#include <filesystem>
#include <string>
#include <vector>

#include "tests/plotter/kstr_runs.h"

namespace {

namespace p = lkrn_plotter;
namespace fs = std::filesystem;
using lkrn_test_support::scratch_root;
using lkrn_test_support::write_text;

// The members last through one test, so repeated reads in it reuse the same buffer, status and
// message.
class Buffer_Files : public testing::Test {
protected:
    static void TearDownTestSuite() { fs::remove_all(scratch_root() / "buffer"); }
    p::Buffer_File_Type buffer;
    // Neither starting value is a result: a successful read must set 0 here and leave the message
    // untouched.
    int status = 5;
    std::string message = "before";

    // Returns the folder of the buffer file, which the reader puts before bare names.
    std::string read(const std::string &text) {
        const fs::path f = scratch_root() / "buffer" / "set.buf";
        write_text(f, text);
        p::Read_Buffer_File(f.string(), '/', buffer, status, message);
        return f.parent_path().string();
    }
};

TEST_F(Buffer_Files, HeaderEntriesAndTheirEnd) {
    const std::string here =
        read("! made by hand\r\n  # another\nCOMMENT first title\nTITLE   the  last one  \n"
             "/data/run 1/  a.dat\nb.xy  \n  /abs/c.dat\n\nafter.dat\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(message, "before");
    EXPECT_TRUE(buffer.titled);
    // The later of COMMENT and TITLE wins. One blank after the keyword is dropped, the other two
    // stay, and trailing blanks go.
    EXPECT_EQ(buffer.title, "  the  last one");
    struct Expect {
        std::string folder, file, path;
    };
    // Blanks after the last slash vanish from the file name but stay in the path, and leading
    // blanks stay in the folder. The entry after the blank line is not read.
    const std::vector<Expect> expect = {
        {"/data/run 1", "a.dat", "/data/run 1/  a.dat"},
        {"", "b.xy", here + "/b.xy"},
        {"  /abs", "c.dat", "  /abs/c.dat"},
    };
    ASSERT_EQ(buffer.entries.size(), expect.size());
    for (std::size_t i = 0; i < expect.size(); ++i) {
        EXPECT_EQ(buffer.entries[i].folder, expect[i].folder) << i;
        EXPECT_EQ(buffer.entries[i].file, expect[i].file) << i;
        EXPECT_EQ(buffer.entries[i].path, expect[i].path) << i;
    }
}

TEST_F(Buffer_Files, TitlesCutAndLinesWithoutHeader) {
    struct Case {
        std::string text;
        bool titled;
        std::string title;
        std::size_t entries;
    };
    // A title is cut to 50 characters, and a bare COMMENT still counts as one. After the first
    // entry, a TITLE line is itself an entry, hence 2.
    const std::vector<Case> cases = {
        {"TITLE " + std::string(60, 'x') + "\n", true, std::string(50, 'x'), 0},
        {"COMMENT\n/d/a.dat\n", true, "", 1},
        {"/d/a.dat\nTITLE not a title\n", false, "", 2},
        {"", false, "", 0},
        {"\n/d/a.dat\n", false, "", 0},
    };
    // The third case follows a titled one, so it also shows that each read resets the flag.
    for (const Case &c : cases) {
        read(c.text);
        EXPECT_EQ(status, 0) << c.text;
        EXPECT_EQ(buffer.titled, c.titled) << c.text;
        EXPECT_EQ(buffer.title, c.title) << c.text;
        EXPECT_EQ(buffer.entries.size(), c.entries) << c.text;
    }
    // A line keeps 256 characters.
    read("/d/" + std::string(300, 'n') + "\n");
    ASSERT_EQ(buffer.entries.size(), 1u);
    // The folder part /d/ takes 3 of the 256 characters, which leaves 253 for the name.
    EXPECT_EQ(buffer.entries[0].file, std::string(253, 'n'));
}

TEST_F(Buffer_Files, AMissingFileIsRefusedAndLeavesNoEntry) {
    // The old entry makes the last check meaningful: a failed read must clear it.
    buffer.entries.push_back({"old", "old", "old"});
    p::Read_Buffer_File((scratch_root() / "buffer" / "none.buf").string(), '/', buffer, status,
                        message);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(message, "Unable to read buffer file ");
    EXPECT_TRUE(buffer.entries.empty());
}

} // namespace
