// In-memory units behave as files do: the same records, positioning and end of file.
#include "library/runtime/text_units.h"

#include "library/runtime/format.h"
#include "library/runtime/units.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace rt = lkrn_runtime;

TEST(TextUnit, WriteAListingAndTakeItsText) {
    ASSERT_EQ(rt::open_text_unit(61), 0);
    // An open unit without records has an empty text, which differs from the nullopt that a closed
    // unit gives at the end of this test.
    EXPECT_EQ(rt::unit_text(61), "");
    // The slash ends the first record: the label and 1 in five columns, then 0.5 and -1.25 in
    // eight columns each on a line of their own.
    ASSERT_EQ(rt::write_unit(61, "(a,i5/2f8.3)", {" => Phase No.", 1, 0.5f, -1.25f}), 0);
    ASSERT_EQ(rt::write_no_advance(61, " => Give a reply: "), 0);
    EXPECT_EQ(rt::unit_text(61), " => Phase No.    1\n   0.500  -1.250\n => Give a reply: ");
    // Rewritten from the second record on, the text ends after the last record written.
    ASSERT_EQ(rt::rewind_unit(61), 0);
    std::string rec;
    // Reading record 1 puts the position in front of record 2, so the next write replaces the line
    // of numbers and drops the open prompt after it.
    ASSERT_EQ(rt::read_record(61, rec), 0);
    EXPECT_EQ(rec, " => Phase No.    1");
    ASSERT_EQ(rt::write_record(61, "new 2"), 0);
    EXPECT_EQ(rt::unit_text(61), " => Phase No.    1\nnew 2\n");
    // After a write the unit stands at its end. The failed read must leave the text as it is,
    // which the next line checks.
    EXPECT_EQ(rt::read_record(61, rec), rt::IOSTAT_END);
    EXPECT_EQ(rt::unit_text(61), " => Phase No.    1\nnew 2\n");
    ASSERT_EQ(rt::close_unit(61), 0);
    EXPECT_EQ(rt::unit_text(61), std::nullopt);
    EXPECT_FALSE(rt::unit_opened(61));
}

TEST(TextUnit, ReadLikeAFile) {
    // Three kinds of line end in one text: CR LF, a line feed alone, and none after the last
    // record.
    ASSERT_EQ(rt::open_text_unit(62, "  1  2.5\r\nFe1 x\nlast without end"), 0);
    int i = 0;
    float x = 0;
    // i3 takes "  1" and f5.0 takes "  2.5"; the decimal point in the field overrides the zero
    // decimals of the format. The CR is not part of the record.
    ASSERT_EQ(rt::read_fmt_unit(62, "(i3,f5.0)", {i, x}), 0);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(x, 2.5f);
    std::string rec;
    ASSERT_EQ(rt::read_record(62, rec), 0);
    EXPECT_EQ(rec, "Fe1 x");
    ASSERT_EQ(rt::backspace_unit(62), 0);
    ASSERT_EQ(rt::read_record(62, rec), 0);
    EXPECT_EQ(rec, "Fe1 x");
    ASSERT_EQ(rt::read_record(62, rec), 0);
    EXPECT_EQ(rec, "last without end");
    EXPECT_EQ(rt::read_record(62, rec), rt::IOSTAT_END);
    EXPECT_EQ(rt::read_record(62, rec), rt::IOSTAT_END);
    EXPECT_EQ(rt::unit_file(62), std::nullopt);
    // Another open replaces the unit and its text.
    ASSERT_EQ(rt::open_text_unit(62, "9"), 0);
    ASSERT_EQ(rt::read_list_unit(62, {i}), 0);
    EXPECT_EQ(i, 9);
    ASSERT_EQ(rt::close_unit(62), 0);
    // Unit 6 is the console and has no text to give, and below a negative unit number is refused
    // as a bad option.
    EXPECT_EQ(rt::unit_text(6), std::nullopt);
    EXPECT_EQ(rt::open_text_unit(-3, "x"), rt::IOSTAT_BAD_OPTION);
}

// A file cut inside its last line: the readers tell that line from an ended one.
TEST(RecordNumber, ALastRecordWithoutItsLineEndIsTold) {
    const struct {
        const char *text;
        bool unended;
    } cases[] = {{"10 20\n30 4", true}, {"10 20\n30 4\n", false}, {"10 20\r\n30 4\r\n", false}};
    for (const auto &c : cases) {
        const std::string path = testing::TempDir() + "unended_record.txt";
        std::ofstream(path, std::ios::binary) << c.text;
        ASSERT_EQ(rt::open_unit(65, path, {rt::Status::Old, rt::Action::Read}), 0);
        std::string rec;
        ASSERT_EQ(rt::read_record(65, rec), 0);
        // The first record has its line end in each case, so only the second read may set the
        // mark.
        EXPECT_FALSE(rt::unit_record_unended(65));
        ASSERT_EQ(rt::read_record(65, rec), 0);
        EXPECT_EQ(rec, "30 4");
        EXPECT_EQ(rt::unit_record_unended(65), c.unended) << c.text;
        EXPECT_EQ(rt::read_record(65, rec), rt::IOSTAT_END);
        EXPECT_EQ(rt::unit_record_unended(65), c.unended) << c.text; // the end of file leaves it
        ASSERT_EQ(rt::close_unit(65), 0);
        EXPECT_FALSE(rt::unit_record_unended(65));
    }
}

// Record numbers name the line a message is about, on text units and files alike.
TEST(RecordNumber, FollowsReadsWritesAndPositioning) {
    EXPECT_EQ(rt::unit_record(63), std::nullopt);
    ASSERT_EQ(rt::open_text_unit(63, "1\n2 3\n4\n5\n6\n"), 0);
    // The number is that of the last record read or written, so it is 0 before the first transfer
    // and again after a rewind, while a unit that is not open has none.
    EXPECT_EQ(rt::unit_record(63), 0);
    int a = 0, b = 0, c = 0;
    ASSERT_EQ(rt::read_fmt_unit(63, "(i1/i1)", {a, b}), 0); // two records
    EXPECT_EQ(rt::unit_record(63), 2);
    ASSERT_EQ(rt::read_list_unit(63, {a, b, c}), 0); // the list runs on to record 5
    EXPECT_EQ(c, 6);
    EXPECT_EQ(rt::unit_record(63), 5);
    std::string rec;
    EXPECT_EQ(rt::read_record(63, rec), rt::IOSTAT_END);
    EXPECT_EQ(rt::unit_record(63), 5);
    ASSERT_EQ(rt::backspace_unit(63), 0); // back over the end of file
    EXPECT_EQ(rt::unit_record(63), 5);
    // The backspace before this one only took back the end of file and left the number at 5; this
    // one steps over record 5 itself.
    ASSERT_EQ(rt::backspace_unit(63), 0);
    EXPECT_EQ(rt::unit_record(63), 4);
    // An unfinished record counts as soon as it is begun: 4 becomes 5 here, and the write that
    // ends it leaves the number at 5.
    ASSERT_EQ(rt::write_no_advance(63, "x"), 0);
    EXPECT_EQ(rt::unit_record(63), 5);
    ASSERT_EQ(rt::write_record(63, "y"), 0); // the same record, ended
    EXPECT_EQ(rt::unit_record(63), 5);
    ASSERT_EQ(rt::rewind_unit(63), 0);
    EXPECT_EQ(rt::unit_record(63), 0);
    ASSERT_EQ(rt::close_unit(63), 0);

    const std::string path = testing::TempDir() + "record_numbers.txt";
    ASSERT_EQ(rt::open_unit(64, path, {rt::Status::Replace}), 0);
    for (const char *r : {"a", "b", "c"})
        ASSERT_EQ(rt::write_record(64, r), 0);
    EXPECT_EQ(rt::unit_record(64), 3);
    ASSERT_EQ(rt::close_unit(64), 0);
    ASSERT_EQ(rt::open_unit(64, path, {rt::Status::Old, rt::Action::Write, rt::Position::Append}),
              0);
    // Opening for append has to count the records already in the file, so that "d" becomes record
    // 4 and not record 1.
    EXPECT_EQ(rt::unit_record(64), 3);
    ASSERT_EQ(rt::write_record(64, "d"), 0);
    EXPECT_EQ(rt::unit_record(64), 4);
    ASSERT_EQ(rt::close_unit(64), 0);
    std::remove(path.c_str());
}
