// The block of the full group's representations: the group looked up from what the user
// typed, the records selected at k, the lines written, and orbisect reading them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "library/runtime/units.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tools/gorbisect/pir_block.h"
#include "tools/gorbisect/pir_data.h"
#include "tools/gorbisect/smb_file.h"

namespace fs = std::filesystem;
namespace gb = lkrn_gorbisect;
namespace pd = lkrn_pir_data;
namespace rt = lkrn_runtime;

namespace {

std::string fixture_folder() {
    return std::string(LATKERN_TEST_DATA) + "/gorbisect/";
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> out;
    for (std::size_t b = 0, e; b < text.size(); b = e + 1) {
        e = std::min(text.find('\n', b), text.size());
        out.push_back(text.substr(b, e - b));
    }
    return out;
}

struct Block {
    bool ok = false;
    bool loaded = false;
    std::string message;
    std::vector<std::string> lines;
};

// The block written to a file of its own in the current folder.
Block write_block(const std::string &group, std::array<float, 3> k, bool loaded = false,
                  const std::string &folder = fixture_folder()) {
    Block b;
    b.loaded = loaded;
    const int unit = rt::free_unit(10, 499);
    EXPECT_EQ(rt::open_unit(unit, "block.txt", {rt::Status::Replace, rt::Action::Write}), 0);
    b.ok = gb::Write_PIR_Irreps(unit, folder, group, k, b.loaded, b.message);
    rt::close_unit(unit);
    b.lines = lines_of(lkrn_test::read_file("block.txt"));
    return b;
}

} // namespace

TEST(PirBlock, TypedSymbolsAndNumbersFindTheGroup) {
    struct Case {
        const char *text;
        int number;
    };
    const Case cases[] = {
        {"P 42/m n m", 136},
        {"136", 136},
        {"136 P 42/m n m", 136},
        {"P 21 21 21", 19},
        {"F d -3 m", 227},
        {"P 4 21 2", 90},
        {"P 2/m", 10},
        {"C m c e", 0},
        {"C m c a", 64},
        // Typed without blanks, the word is taken whole (not cut to P42/mn, group 84).
        {"P42/mnm", 136},
        {"P 4_2/m n m", 136},
    };
    for (const Case &c : cases)
        EXPECT_EQ(gb::pir_sg_number(c.text), c.number) << c.text;
    EXPECT_EQ(gb::pir_compact_symbol("P 21 21 21"), "P2_12_12_1");
    EXPECT_EQ(gb::pir_compact_symbol("F d -3 m"), "Fd-3m");
}

TEST(PirBlock, GammaOfP2mWritesItsFourRepresentations) {
    lkrn_test::Scratch_Dir dir;
    const Block b = write_block("P 2/m", {0, 0, 0});
    ASSERT_TRUE(b.ok) << b.message;
    EXPECT_TRUE(b.loaded);
    // The k = (alpha, 0, 0) record evaluates to 0 here too but has a star of two arms.
    const std::vector<std::string> expected{
        "! Put the number of operators, irreps and dimensions of each irrep   P 2/m",
        "FULL_GROUP_IR    4   4  1  1  1  1",
        "SG_SYMM: x,y,z",
        "IRREPR#1    1",
        "IRREPR#2    1",
        "IRREPR#3    1",
        "IRREPR#4    1",
        "SG_SYMM: -x,y,-z",
        "IRREPR#1    1",
        "IRREPR#2   -1",
        "IRREPR#3    1",
        "IRREPR#4   -1",
        "SG_SYMM: -x,-y,-z",
        "IRREPR#1    1",
        "IRREPR#2    1",
        "IRREPR#3   -1",
        "IRREPR#4   -1",
        "SG_SYMM: x,-y,z",
        "IRREPR#1    1",
        "IRREPR#2   -1",
        "IRREPR#3   -1",
        "IRREPR#4    1"};
    EXPECT_EQ(b.lines, expected);
    // The number selects the same records; the comment names what was typed.
    Block n = write_block("10", {0, 0, 0});
    ASSERT_TRUE(n.ok);
    EXPECT_EQ(n.lines[0],
              "! Put the number of operators, irreps and dimensions of each irrep   10");
    EXPECT_EQ(std::vector<std::string>(n.lines.begin() + 1, n.lines.end()),
              std::vector<std::string>(expected.begin() + 1, expected.end()));
}

TEST(PirBlock, SelectionFollowsKAndItsStar) {
    lkrn_test::Scratch_Dir dir;
    Block b = write_block("P 2/m", {0.5f, 0, 0});
    ASSERT_TRUE(b.ok) << b.message;
    EXPECT_EQ(b.lines[1], "FULL_GROUP_IR    4   4  1  1  1  1");
    // A general k on the line: the 2-dimensional record, matrices on one line row by row.
    b = write_block("P 2/m", {0.3f, 0, 0}, true);
    ASSERT_TRUE(b.ok) << b.message;
    EXPECT_EQ(b.lines[1], "FULL_GROUP_IR    4   1  2");
    EXPECT_EQ(b.lines[5], "IRREPR#1    1  0  0 -1");
    // Integral lines in i3, the others in f10.5, chosen per line.
    b = write_block("P 3", {0, 0, 0}, true);
    ASSERT_TRUE(b.ok) << b.message;
    EXPECT_EQ(b.lines[1], "FULL_GROUP_IR    3   1  2");
    EXPECT_EQ(b.lines[3], "IRREPR#1    1  0  0  1");
    EXPECT_EQ(b.lines[4], "SG_SYMM: -y,x-y,z");
    EXPECT_EQ(b.lines[5], "IRREPR#1    -0.50000  -0.86603   0.86603  -0.50000");
    // No record at this k, a group without records, a symbol of no group: nothing written.
    for (const auto &[group, k] :
         {std::pair<std::string, std::array<float, 3>>{"P 2/m", {0.25f, 0.5f, 0}},
          {"P 21/c", {0, 0, 0}},
          {"C m c e", {0, 0, 0}},
          {"", {0, 0, 0}}}) {
        b = write_block(group, k, true);
        EXPECT_FALSE(b.ok) << group;
        EXPECT_TRUE(b.message.empty()) << b.message;
        EXPECT_TRUE(b.lines.empty()) << group;
    }
}

TEST(PirBlock, TheDataFileIsReadOnce) {
    lkrn_test::Scratch_Dir dir;
    fs::create_directories("suite");
    fs::copy_file(fixture_folder() + "PIR_data.txt", "suite/PIR_data.txt");
    Block b = write_block("P -1", {0, 0, 0}, false, "suite/");
    ASSERT_TRUE(b.ok) << b.message;
    EXPECT_TRUE(b.loaded);
    fs::remove("suite/PIR_data.txt");
    b = write_block("P -1", {0, 0, 0}, true, "suite/");
    EXPECT_TRUE(b.ok);
    // Not loaded and missing: a message, nothing written, still not loaded.
    b = write_block("P -1", {0, 0, 0}, false, "suite/");
    EXPECT_FALSE(b.ok);
    EXPECT_FALSE(b.loaded);
    EXPECT_NE(b.message.find("suite/PIR_data.txt"), std::string::npos) << b.message;
    EXPECT_TRUE(b.lines.empty());
}

TEST(PirBlock, BadDataOrTooManyRecordsWriteNoBlock) {
    lkrn_test::Scratch_Dir dir;
    ASSERT_TRUE(pd::pir_data_read(fixture_folder()));
    // 26 more copies of a Gamma record of P 2/m: 30 records at k = 0.
    auto &s = pd::PIR_Data;
    for (int n = 100; n < 126; ++n) {
        const std::size_t x = static_cast<std::size_t>(n - 1), src = 39;
        s.sgnumber[x] = 10;
        s.sgsymbol[x] = s.sgsymbol[src];
        s.irdim[x] = 1;
        s.irtype[x] = 1;
        s.nstar[x] = 1;
        s.nkvec[x] = 1;
        s.nops[x] = 4;
        s.kvec_start[x] = s.kvec_start[src];
        for (std::size_t u = 0; u < 4; ++u) {
            s.op_start[x * pd::PIR_Max_Ops + u] = s.op_start[src * pd::PIR_Max_Ops + u];
            s.mat_start[x * pd::PIR_Max_Ops + u] = s.mat_start[src * pd::PIR_Max_Ops + u];
        }
    }
    Block b = write_block("P 2/m", {0, 0, 0}, true);
    EXPECT_FALSE(b.ok);
    EXPECT_NE(b.message.find("More than 24"), std::string::npos) << b.message;
    EXPECT_TRUE(b.lines.empty());
    // A file that fills every slot must give the data file's ranges.
    ASSERT_TRUE(pd::pir_data_read(fixture_folder()));
    for (std::size_t x = 0; x < pd::PIR_Records; ++x)
        if (s.sgnumber[x] == 0) {
            s.sgnumber[x] = 1;
            s.nkvec[x] = 1;
        }
    b = write_block("P 2/m", {0, 0, 0}, true);
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.message, "PIR_data.txt: the records of space group 1 are not 1 to 9");
    EXPECT_TRUE(b.lines.empty());
    // A matrix that cannot be computed: its message, and not one line of the block.
    ASSERT_TRUE(pd::pir_data_read(fixture_folder()));
    s.sgsymbol[3] = "X -1      ";
    b = write_block("P -1", {0, 0, 0}, true);
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.message, "Error in pir_data_get_irmatrix: centering type not found");
    EXPECT_TRUE(b.lines.empty());
}

// PIR_data.txt is taken where the suite keeps its data files when the suite folder lacks it
// ($HOME/.kss here); when it is nowhere the messages name every place looked at.
TEST(PirBlock, DataFileOutsideTheSuiteFolder) {
    lkrn_test::Scratch_Dir dir;
    const char *k = std::getenv("KESTRAND");
    const std::string saved_k = k ? k : "";
    const char *h = std::getenv("HOME");
    const std::string saved_h = h ? h : "";
    ::unsetenv("KESTRAND");
    ::setenv("HOME", dir.path().c_str(), 1);
    fs::create_directories(".kss");
    fs::create_directories("suite");
    gb::Smb_Input in;
    in.title = "full group";
    in.space_group = "P -1";
    in.full_pir = 1;
    in.code = "full";
    in.suite_folder = (dir.path() / "suite").string();
    gb::Smb_Messages m;
    ASSERT_TRUE(gb::Save_Smb_File(in, gb::Write_PIR_Irreps, m));
    EXPECT_FALSE(in.pir_loaded);
    ASSERT_EQ(m.errors.size(), 2u);
    const std::string where = "The file PIR_data.txt was looked for as: " +
                              (dir.path() / "suite" / "PIR_data.txt").string() + ", " +
                              (dir.path() / ".kss" / "PIR_data.txt").string() + ", ";
    EXPECT_EQ(m.errors[1].substr(0, where.size()), where);
    const std::string share = "/share/latkern/PIR_data.txt";
    EXPECT_EQ(m.errors[1].substr(m.errors[1].size() - share.size()), share);
    fs::copy_file(fixture_folder() + "PIR_data.txt", ".kss/PIR_data.txt");
    m = {};
    ASSERT_TRUE(gb::Save_Smb_File(in, gb::Write_PIR_Irreps, m));
    EXPECT_TRUE(m.errors.empty()) << m.errors[0];
    EXPECT_TRUE(in.pir_loaded);
    EXPECT_NE(lkrn_test::read_file("full.smb").find("\nFULL_GROUP_IR"), std::string::npos);
    if (k)
        ::setenv("KESTRAND", saved_k.c_str(), 1);
    if (h)
        ::setenv("HOME", saved_h.c_str(), 1);
}

// orbisect takes the block gorbisect writes as the representations of the full group.
TEST(PirBlock, OrbisectReadsTheBlockInTheSmbFile) {
    lkrn_test::Scratch_Dir dir;
    gb::Smb_Input in;
    in.title = "full group";
    in.space_group = "P 2/m";
    in.zone_label = "GM";
    in.polar = 1;
    in.full_pir = 1;
    in.natoms = 1;
    in.atoms[0] = {"Fe1", {0.1f, 0.2f, 0.3f}};
    in.code = "full";
    in.suite_folder = std::string(LATKERN_TEST_DATA) + "/gorbisect";
    gb::Smb_Messages m;
    ASSERT_TRUE(gb::Save_Smb_File(in, gb::Write_PIR_Irreps, m));
    EXPECT_TRUE(m.errors.empty()) << m.errors[0];
    EXPECT_TRUE(in.pir_loaded);
    const auto lines = lines_of(lkrn_test::read_file("full.smb"));
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[3], "FULL_GROUP_IR    4   4  1  1  1  1");
    gb::Smb_Input back;
    gb::Read_Smb_Lines(lines, back, m);
    EXPECT_EQ(back.full_pir, 1);
    const auto r = lkrn_test::run_process(ORBISECT_PATH, {"full"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string obr = lkrn_test::read_file("full.obr");
    EXPECT_NE(obr.find("The full representations of the space group are read from the input"),
              std::string::npos)
        << obr;
}
