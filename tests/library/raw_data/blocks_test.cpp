#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/raw_data/raw_data.h"

namespace {

using namespace lkrn_raw_data;

std::string marker(char c) {
    return std::string(80, c);
}
std::string counts(std::initializer_list<int> f) {
    std::string s;
    for (int v : f) {
        std::string t = std::to_string(v);
        s += std::string(8 - t.size(), ' ') + t;
    }
    return s;
}

using Lines = std::vector<std::string>;

TEST(NumorBlocks, CountAndLocate) {
    // Two R blocks in a row, an F block, then a line inside a block that looks like a marker.
    const Lines lines = {marker('R'), counts({1, 0, 0}), marker('R'),    counts({2, 0, 0}),
                         "text",      marker('F'),       counts({0, 0}), "IIIIIIIIII and more",
                         "tail"};
    Count_Numor_Blocks(lines, 9);
    EXPECT_EQ(Block_Count, (std::array<int, 7>{2, 0, 0, 1, 1, 0, 0}));
    Locate_Numor_Blocks(lines, 9);
    ASSERT_EQ(Block_Position.max_count, 2);
    EXPECT_EQ(Block_Position(1, 1, 1), 1);
    EXPECT_EQ(Block_Position(1, 1, 2), 2);
    EXPECT_EQ(Block_Position(1, 2, 1), 3);
    EXPECT_EQ(Block_Position(1, 2, 2), 5);
    EXPECT_EQ(Block_Position(4, 1, 1), 6);
    EXPECT_EQ(Block_Position(4, 1, 2), 7); // ends before the marker inside it
    EXPECT_EQ(Block_Position(5, 1, 1), 8);
    EXPECT_EQ(Block_Position(5, 1, 2), 9); // the block that ends the file
    EXPECT_EQ(Block_Position(4, 2, 1), 0); // beyond the extent: absent
    EXPECT_EQ(Block_Position(2, 1, 1), 0);

    const Lines none = {"no marker", "RRRRRRRRR short", ""};
    Count_Numor_Blocks(none, 3);
    EXPECT_EQ(Block_Count, (std::array<int, 7>{}));
    Locate_Numor_Blocks(none, 3);
    EXPECT_FALSE(Block_Position.allocated());
}

TEST(NumorBlocks, ValueFieldsAndCounts) {
    // F: 12 values on three lines, the last giving only two of its fields; a field without
    // a point is divided by 10^8 and a blank field is 0.
    const Lines f = {marker('F'),
                     counts({12, 1}),
                     "names",
                     "  1.00000000E+00  2.50000000E-01       150000000                  -3.5",
                     "               6               7               8               9  1.0E1",
                     "              11            12.0              99              99    99",
                     marker('I'),
                     "      12"};
    Read_Numor_F_Block(f, 1, 6);
    EXPECT_FALSE(ERR_Numor);
    ASSERT_EQ(Block_NRValues, 12);
    ASSERT_EQ(Block_RValues.size(), 12u);
    const std::vector<float> want = {1.0f,  0.25f, 1.5f,  0.0f,  -3.5f,  6e-8f,
                                     7e-8f, 8e-8f, 9e-8f, 10.0f, 11e-8f, 12.0f};
    for (int k = 0; k < 12; ++k)
        EXPECT_FLOAT_EQ(Block_RValues[static_cast<std::size_t>(k)],
                        want[static_cast<std::size_t>(k)])
            << k;
    EXPECT_EQ(Block_NText, 1);
    EXPECT_EQ(Block_Text[0].size(), 80u);

    // I of 0 values: no array; a count line of its first two fields only.
    const Lines i0 = {marker('I'), "       0       2", "t1", "t2"};
    Read_Numor_I_Block(i0, 1, 4);
    EXPECT_FALSE(ERR_Numor);
    EXPECT_EQ(Block_NIValues, 0);
    EXPECT_TRUE(Block_IValues.empty());
    EXPECT_EQ(Block_NText, 2);
    int s1, s2, s3, s4, s6;
    const Lines s = {marker('S'), "       5       6"};
    Read_Numor_S_Block(s, 1, 2, s1, s2, s3, s4, s6);
    EXPECT_FALSE(ERR_Numor);
    EXPECT_EQ(s1, 5);
    EXPECT_EQ(s2, 6);
    EXPECT_EQ(s3 + s4 + s6 + Block_NText, 0);

    // J: eight fields of ten columns; a surplus value line is not read.
    const Lines j = {marker('J'), counts({9, 0}),
                     "         1         2         3         4         5         6         7  "
                     "       8",
                     "         9        10        11", "        12"};
    Read_Numor_J_Block(j, 1, 5);
    EXPECT_FALSE(ERR_Numor);
    EXPECT_EQ(Block_IValues, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(NumorBlocks, TextLinesAndCharacterValues) {
    int numor = 0, run = 0;
    // R block declaring three text lines where it holds one: two leading blanks.
    const Lines r = {marker('R'), counts({4711, 3, 9}), "only line   ", marker('A')};
    Read_Numor_R_Block(r, 1, 3, numor, run);
    EXPECT_TRUE(ERR_Numor);
    EXPECT_EQ(ERR_Numor_Mess, "  Impossible to read a line for this block!");
    EXPECT_EQ(numor, 4711);
    EXPECT_EQ(run, 9);
    ASSERT_EQ(Block_Text.size(), 3u);
    EXPECT_EQ(Block_Text[0], "only line");

    // A block of 100 characters read into 80: the first value line.
    const std::string v1(80, 'x'), v2 = std::string(20, 'y') + std::string(60, ' ');
    const Lines a = {marker('A'), counts({100, 1}), "a text", v1, v2};
    int cc = 0;
    std::string text;
    Read_Numor_A_Block(a, 1, 5, cc, text);
    EXPECT_FALSE(ERR_Numor);
    EXPECT_EQ(cc, 100);
    EXPECT_EQ(text, v1);
    Read_Numor_A_Block(a, 1, 5, cc, text, 1024);
    EXPECT_EQ(text, v1 + "\n" + v2 + "\n"); // each value line and its line feed
    // Its text line short of the block: one leading blank, the value still read.
    const Lines a_short = {marker('A'), counts({10, 3}), "t", "0123456789"};
    Read_Numor_A_Block(a_short, 1, 4, cc, text);
    EXPECT_TRUE(ERR_Numor);
    EXPECT_EQ(ERR_Numor_Mess, " Impossible to read a line for this block!");

    // V keeps every line after its marker.
    const Lines v = {marker('V'), "one", "two", "three"};
    Read_Numor_V_Block(v, 1, 4);
    EXPECT_EQ(Block_NText, 3);
    EXPECT_EQ(Block_Text, (std::vector<std::string>{"one", "two", "three"}));
}

TEST(NumorBlocks, Failures) {
    int a = 0, b = 0;
    std::string text;
    const Lines lines = {marker('F'), counts({3, 0}), "  1.0             x", marker('I'),
                         "     1x"};
    // A first line that is not the block's marker, or 0 for a missing occurrence.
    struct Case {
        int type, first;
        const char *mess;
    };
    const Case cases[] = {
        {1, 1, " A bad Block R-Type has been found"}, {2, 0, " A bad Block A-Type has been found"},
        {3, 1, " A bad Block S-Type has been found"}, {4, 4, " A bad Block F-Type has been found"},
        {5, 1, " A bad Block I-Type has been found"}, {6, 0, " A bad Block J-Type has been found"},
        {7, 1, " A bad Block V-Type has been found"}};
    for (const Case &c : cases) {
        switch (c.type) {
        case 1:
            Read_Numor_R_Block(lines, c.first, 5, a, b);
            break;
        case 2:
            Read_Numor_A_Block(lines, c.first, 5, a, text);
            break;
        case 3:
            Read_Numor_S_Block(lines, c.first, 5, a, b, a, b, a);
            break;
        case 4:
            Read_Numor_F_Block(lines, c.first, 5);
            break;
        case 5:
            Read_Numor_I_Block(lines, c.first, 5);
            break;
        case 6:
            Read_Numor_J_Block(lines, c.first, 5);
            break;
        default:
            Read_Numor_V_Block(lines, c.first, 5);
            break;
        }
        EXPECT_TRUE(ERR_Numor) << c.type;
        EXPECT_EQ(ERR_Numor_Mess, c.mess);
        EXPECT_TRUE(Block_Text.empty());
    }
    EXPECT_TRUE(Block_IValues.empty());
    // A field that is not a number names its block and line; the next read clears the pair.
    Read_Numor_F_Block(lines, 1, 3);
    EXPECT_TRUE(ERR_Numor);
    EXPECT_EQ(ERR_Numor_Mess, " Unreadable number in the F-Block at line 3");
    Read_Numor_I_Block(lines, 4, 5);
    EXPECT_EQ(ERR_Numor_Mess, " Unreadable number in the I-Block at line 5");
    const Lines ok = {marker('V')};
    Read_Numor_V_Block(ok, 1, 1);
    EXPECT_FALSE(ERR_Numor);
    EXPECT_TRUE(ERR_Numor_Mess.empty());
}

// Counts of the count line are checked against the lines of the file before anything is
// sized by them: a count line of 3s asks for no table.
TEST(NumorBlocks, CountsBeyondTheLinesPresentAreRefused) {
    struct Case {
        char type;
        std::vector<int> counts;
        const char *mess;
    };
    const Case cases[] = {
        {'F', {33333333, 0}, " The block announces 33333333 values, more than its lines hold"},
        {'F', {21, 0}, " The block announces 21 values, more than its lines hold"},
        {'I', {41, 0}, " The block announces 41 values, more than its lines hold"},
        {'F', {1, 99999999}, " Impossible to read a line for this block!"},
        {'R', {1, 99999999}, "  Impossible to read a line for this block!"},
    };
    for (const Case &c : cases) {
        // Each reader empties its own block; the others keep what an earlier read left.
        Block_RValues.clear();
        Block_IValues.clear();
        Block_Text.clear();
        std::string count_line;
        for (int v : c.counts)
            count_line += counts({v});
        const Lines lines = {marker(c.type), count_line, "       1       2", "       3       4"};
        int a = 0, b = 0;
        if (c.type == 'F')
            Read_Numor_F_Block(lines, 1, 4);
        else if (c.type == 'I')
            Read_Numor_I_Block(lines, 1, 4);
        else
            Read_Numor_R_Block(lines, 1, 4, a, b);
        EXPECT_TRUE(ERR_Numor) << c.mess;
        EXPECT_EQ(ERR_Numor_Mess, c.mess);
        EXPECT_TRUE(Block_RValues.empty() && Block_IValues.empty() && Block_Text.empty());
    }
}

TEST(NumorRecords, InitialiseAndAllocate) {
    std::vector<Powder_Numor_Type> list;
    Allocate_Powder_Numors(0, 0, 0, 0, list);
    EXPECT_TRUE(list.empty());
    Allocate_Powder_Numors(5, 0, 0, 0, list);
    ASSERT_EQ(list.size(), 5u);
    for (const Powder_Numor_Type &n : list) {
        EXPECT_TRUE(n.frame_values.empty());
        EXPECT_TRUE(n.counts.empty());
        EXPECT_EQ(n.pixel_count + n.angle_count + n.frame_count, 0);
    }
    // Counts given without a frame count: stored, no arrays.
    Powder_Numor_Type num;
    Init_Powder_Numor(num, 4, 10, std::nullopt);
    EXPECT_EQ(num.angle_count, 4);
    EXPECT_EQ(num.pixel_count, 10);
    EXPECT_TRUE(num.counts.empty() && num.frame_values.empty());
    // Pixel count without angle count, three frames.
    Init_Powder_Numor(num, std::nullopt, 7, 3);
    EXPECT_EQ(num.counts.rows(), 7u);
    EXPECT_EQ(num.counts.cols(), 3u);
    EXPECT_TRUE(num.frame_values.empty());
    // Re-initialising a filled record leaves nothing of it.
    num.title = "filled";
    num.wavelength = 2.5f;
    num.int_values[3] = 9;
    num.counts(2, 1) = 5;
    Init_Powder_Numor(num);
    EXPECT_TRUE(num.title.empty());
    EXPECT_EQ(num.wavelength, 0.0f);
    EXPECT_EQ(num.int_values[3], 0);
    EXPECT_TRUE(num.counts.empty());

    std::vector<SXTAL_Numor_Type> sx;
    Allocate_SXTAL_Numors(2, 16, 5, 4, sx);
    ASSERT_EQ(sx.size(), 2u);
    EXPECT_EQ(sx[1].counts.rows(), 16u);
    EXPECT_EQ(sx[1].frame_values.rows(), 5u);
    EXPECT_EQ(sx[1].frame_values.cols(), 4u);
    sx[0].selected_frames = {1, 2};
    sx[0].file_name = "x";
    Init_SXTAL_Numor(sx[0]);
    EXPECT_TRUE(sx[0].selected_frames.empty());
    EXPECT_TRUE(sx[0].file_name.empty());
}

} // namespace
