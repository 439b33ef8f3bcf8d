// The descriptors of fields that must stay apart from the field before them: written with
// the descriptor given, every value has a blank before it and reads back as itself.
#include "library/runtime/widened_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "library/runtime/format.h"

namespace {

namespace rt = lkrn_runtime;

TEST(Widened_Field, SpacedFEditLeavesABlankBeforeEveryValue) {
    struct Case {
        int w, d;
        float v;
        const char *edit; // the descriptor wanted
    };
    // Values that fit keep the layout's field; too wide ones widen; below 1 a field sized
    // without the optional zero gets it back on writing and needs one more column.
    for (const Case &c :
         {Case{16, 9, 1.481095791f, "f16.9"}, Case{14, 9, 0.00059128f, "f14.9"},
          Case{11, 1, 1.0E9f, "f13.1"}, Case{11, 1, -3.4E8f, "f13.1"},
          Case{14, 13, 1.716555E-7f, "f16.13"}, Case{14, 13, -1.716555E-7f, "f17.13"},
          Case{16, 12, 6.692E-9f, "f16.12"}, Case{14, 15, 4.163E-10f, "f18.15"}}) {
        const std::string what = std::to_string(c.w) + "." + std::to_string(c.d) + " " +
                                 rt::write_fmt("(es14.6)", {c.v});
        const std::string e = rt::spaced_f_edit(c.w, c.d, c.v);
        EXPECT_EQ(e, c.edit) << what;
        const std::string s = rt::write_fmt("(" + e + ")", {c.v});
        ASSERT_FALSE(s.empty()) << what;
        EXPECT_EQ(s.front(), ' ') << what << ": " << s;
        EXPECT_EQ(s.find('*'), std::string::npos) << what << ": " << s;
        EXPECT_NEAR(std::stod(s), c.v, 0.51 * std::pow(10.0, -c.d) + 1e-7 * std::fabs(c.v))
            << what << ": " << s;
    }
}

} // namespace
