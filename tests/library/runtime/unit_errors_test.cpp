// A unit keeps its first failed transfer and its close reports it; a format that
// fails is one error on reads and writes alike.
#include "library/runtime/units.h"

#include "library/runtime/files.h"
#include "library/runtime/format.h"
#include "library/runtime/text_units.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace rt = lkrn_runtime;

TEST(UnitErrors, TheFirstFailureIsKeptWithItsRecordAndReported) {
    ASSERT_EQ(rt::open_text_unit(71), 0);
    EXPECT_EQ(rt::unit_error(71), std::nullopt);
    ASSERT_EQ(rt::write_record(71, "1"), 0);
    ASSERT_EQ(rt::write_record(71, "2"), 0);
    rt::fail_next_write(ENOSPC);
    EXPECT_EQ(rt::write_record(71, "3"), ENOSPC);
    EXPECT_EQ(rt::write_record(71, "4"), 0);
    rt::fail_next_write(EIO); // a later failure does not hide the first
    EXPECT_EQ(rt::write_record(71, "5"), EIO);
    ASSERT_TRUE(rt::unit_error(71).has_value());
    EXPECT_EQ(rt::unit_error(71)->iostat, ENOSPC);
    EXPECT_EQ(rt::unit_error(71)->record, 3);
    EXPECT_EQ(rt::flush_unit(71), ENOSPC);
    EXPECT_EQ(rt::unit_text(71), "1\n2\n4\n");
    EXPECT_EQ(rt::close_unit(71), ENOSPC);
    EXPECT_EQ(rt::unit_error(71), std::nullopt); // closed: gone with the unit

    // A closed unit is never silent.
    EXPECT_EQ(rt::write_record(71, "x"), rt::IOSTAT_BAD_UNIT);
    EXPECT_EQ(rt::write_unit(71, "(i3)", {1}), rt::IOSTAT_BAD_UNIT);
    EXPECT_EQ(rt::flush_unit(71), rt::IOSTAT_BAD_UNIT);

    // A write after the end of file was reported is refused, and kept.
    ASSERT_EQ(rt::open_text_unit(72, "a\n"), 0);
    std::string rec;
    ASSERT_EQ(rt::read_record(72, rec), 0);
    EXPECT_EQ(rt::read_record(72, rec), rt::IOSTAT_END);
    EXPECT_EQ(rt::write_record(72, "b"), rt::IOSTAT_OPTION_CONFLICT);
    EXPECT_EQ(rt::unit_error(72)->record, 2);
    EXPECT_EQ(rt::close_unit(72), rt::IOSTAT_OPTION_CONFLICT);
}

TEST(UnitErrors, AFormatThatFailsWritesNothingAndIsReportedOnce) {
    ASSERT_EQ(rt::open_text_unit(73), 0);
    ASSERT_EQ(rt::write_unit(73, "(a)", {"first"}), 0);
    struct Case {
        const char *fmt;
        rt::OutList items;
        const char *message;
    };
    for (const Case &c :
         {Case{"(i5", {1}, "Bad format text \"(i5\": missing ')' at column 4"},
          Case{"(i3,1x,i3)",
               {1, "ab"},
               "Expected INTEGER for item 2 in formatted transfer, got CHARACTER"},
          Case{"(a0)", {"x"}, "Bad format text \"(a0)\": zero width at column 4"}}) {
        EXPECT_EQ(rt::write_unit(73, c.fmt, c.items), rt::IOSTAT_FORMAT) << c.fmt;
        EXPECT_EQ(rt::iostat_message(rt::IOSTAT_FORMAT), c.message);
        // The text forms throw the same message.
        try {
            rt::write_fmt(c.fmt, c.items);
            ADD_FAILURE() << c.fmt;
        } catch (const rt::Format_Error &e) {
            EXPECT_EQ(e.message, c.message);
        }
    }
    // Reads of texts and units report through their status.
    int i = 0;
    EXPECT_EQ(rt::read_fmt("5", "(i0)", {i}), rt::IOSTAT_FORMAT);
    EXPECT_EQ(rt::iostat_message(rt::IOSTAT_FORMAT),
              "Positive width required in format of a read: \"(i0)\"");
    EXPECT_EQ(rt::read_fmt("5", "('x',i1)", {i}), rt::IOSTAT_FORMAT);
    EXPECT_EQ(rt::iostat_message(rt::IOSTAT_FORMAT), "Literal text in the format of a read");
    float x = 0;
    EXPECT_EQ(rt::read_fmt("1.5", "(i3)", {x}), rt::IOSTAT_FORMAT);
    EXPECT_EQ(rt::iostat_message(rt::IOSTAT_FORMAT),
              "Format descriptor does not suit item 1 of the read");
    EXPECT_EQ(rt::unit_text(73), "first\n");
    EXPECT_EQ(rt::unit_error(73)->record, 2);
    EXPECT_EQ(rt::close_unit(73), rt::IOSTAT_FORMAT);
}
