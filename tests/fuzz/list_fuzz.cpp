// List-directed reads of numbers, logicals and texts, from a text and from a unit.
// Input: the first byte chooses the kinds of the six targets, the rest is the text.
#include <cstring>

#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace lkrn_runtime;

struct Targets {
    int i[6]{};
    float f[6]{};
    double d[6]{};
    bool l[6]{};
    std::string a[6];
    std::vector<In> in;
    explicit Targets(unsigned kinds) {
        for (int k = 0; k < 6; ++k) {
            switch ((kinds >> (k % 4 * 2)) & 3u) {
            case 0:
                in.emplace_back(i[k]);
                break;
            case 1:
                if (k % 2)
                    in.emplace_back(f[k]);
                else
                    in.emplace_back(d[k]);
                break;
            case 2:
                in.emplace_back(a[k]);
                break;
            default:
                in.emplace_back(l[k]);
            }
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1 || size > 4096)
        return 0;
    std::string_view text = lkrn_fuzz::as_text(data + 1, size - 1);
    Targets t(data[0]);
    (void)read_list(text, std::span<const In>(t.in));

    // The same text on a unit: each record reads back as written, also after a backspace.
    auto records = lkrn_fuzz::lines(text);
    const std::string file = lkrn_fuzz::scratch_file("list.txt");
    const int unit = 22;
    Open_Options w;
    w.status = Status::Replace;
    if (open_unit(unit, file, w) != 0)
        return 0;
    for (auto r : records)
        write_record(unit, r);
    close_unit(unit);
    Open_Options r;
    r.status = Status::Old;
    if (open_unit(unit, file, r) != 0)
        return 0;
    Targets u(data[0]);
    int st = read_list_unit(unit, {u.in[0], u.in[1], u.in[2], u.in[3], u.in[4], u.in[5]});
    (void)st;
    rewind_unit(unit);
    bool first = true;
    for (std::size_t n = 0; n < records.size(); ++n) {
        std::string_view expect = records[n];
        if (expect.find('\r') != std::string_view::npos)
            break;
        std::string got, again;
        if (read_record(unit, got) != 0)
            break;
        // A byte-order mark before a file's first record is no text of it.
        if (first && expect.starts_with("\xEF\xBB\xBF"))
            expect.remove_prefix(3);
        first = false;
        // A DOS end-of-file mark that ends the file's last line is no text of it.
        if (n + 1 == records.size() && expect.ends_with('\x1A'))
            expect.remove_suffix(1);
        lkrn_fuzz::check(got == expect, "a record reads back as written", got);
        lkrn_fuzz::check(backspace_unit(unit) == 0 && read_record(unit, again) == 0 && again == got,
                         "a record read after a backspace is the same record", again);
    }
    close_unit(unit);
    return 0;
}
