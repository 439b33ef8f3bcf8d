// Which word of a free-format line is no number as written, after the lenient reads of the
// readers that take words for numbers.
#include "library/runtime/number_fields.h"

#include <gtest/gtest.h>

namespace {

TEST(Number_Fields, FirstWordThatIsNoNumber) {
    struct Case {
        const char *line;
        int n; // the numbers the lenient read took
        const char *bad;
    };
    const Case cases[] = {
        {"0.1 0.2 0.3", 3, ""},
        {"0.1 e5 0.3", 3, "e5"},
        {"0.1 1.2.3 0.3", 3, "1.2.3"},
        {"0 1,5 0", 1, "1,5"},
        // A mistyped number after the ones read stops the lenient read: it is no keyword.
        {"-0.09209 0.2x000 0.59528", 1, "0.2x000"},
        {"4.5x937", 0, "4.5x937"},
        {"0.1 -.5q", 1, "-.5q"},
        // Keywords and labels after the numbers end them as before.
        {"0.1 0.2 0.3 VARY", 3, ""},
        {"0.1 0.2 0.3 O1", 3, ""},
        {"0.1 0.2 0.3 .x", 3, ""},
        {"1 2 3 1/2", 3, ""},
        {"1 2 3*4", 2, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lkrn_runtime::first_non_number(c.line, c.n), c.bad) << c.line;
}

} // namespace
