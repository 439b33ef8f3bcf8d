// FindFMT on a data line against a field template, and the column count of a numeric
// format text. Input: the template on the first line, the data line on the second, a numeric
// format text on the third.
#include "library/foundation/string_util.h"
#include "library/runtime/format.h"
#include "tests/fuzz/fuzz_support.h"

namespace su = lkrn_string_utilities;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 4096)
        return 0;
    auto l = lkrn_fuzz::lines(lkrn_fuzz::as_text(data, size));
    std::string templ(l[0]);
    std::string line(l.size() > 1 ? l[1] : std::string_view{});
    std::string fmt;
    su::init_findfmt();
    su::FindFMT(0, line, templ, fmt);
    if (su::FindFMT_State.error_code == 0) {
        lkrn_fuzz::check(static_cast<int>(fmt.size()) <= su::FindFMT_Format_Length,
                         "the format text fits its declared length", fmt);
        // The format FindFMT builds is one the run-time reads.
        try {
            (void)lkrn_runtime::write_records(fmt, {});
        } catch (const lkrn_runtime::Format_Error &e) {
            lkrn_fuzz::broken("FindFMT builds a format the run-time refuses", fmt);
        }
    }
    lkrn_fuzz::check(su::FindFMT_State.message_lines.line_count >= 0 &&
                         su::FindFMT_State.message_lines.line_count <= 5,
                     "message lines stay within their array");
    if (l.size() > 2) {
        int columns = 0;
        su::NumCol_from_NumFmt(l[2], columns);
    }
    return 0;
}
