// Formatted reads and writes of records under a format text, on texts and on units.
// Input: the format text on the first line, the records on the next lines.
#include <cctype>
#include <cstring>

#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace lkrn_runtime;

// One target per data descriptor letter of the format, as a reader would declare them.
struct Targets {
    int i[16]{};
    float f[16]{};
    bool l[16]{};
    std::string a[16];
    std::vector<In> in;
    explicit Targets(std::string_view fmt) {
        int ni = 0, nf = 0, nl = 0, na = 0;
        for (std::size_t k = 0; k < fmt.size() && in.size() < 16; ++k) {
            char c = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[k])));
            bool start = k == 0 || !std::isalpha(static_cast<unsigned char>(fmt[k - 1]));
            if (!start)
                continue;
            if (c == 'i')
                in.emplace_back(i[ni++]);
            else if (c == 'f' || c == 'e' || c == 'g' || c == 'd')
                in.emplace_back(f[nf++]);
            else if (c == 'l')
                in.emplace_back(l[nl++]);
            else if (c == 'a')
                in.emplace_back(a[na++]);
        }
    }
    // Values as bytes, so that two reads compare exactly (NaN included).
    std::string values() const {
        std::string s(reinterpret_cast<const char *>(i), sizeof i);
        s.append(reinterpret_cast<const char *>(f), sizeof f);
        s.append(reinterpret_cast<const char *>(l), sizeof l);
        for (const auto &x : a)
            s += x + '\0';
        return s;
    }
};

// Items of the kinds the format's descriptors write, with values that test the edges.
void write_side(std::string_view fmt) {
    static const int ints[] = {42, -7, 2147483647, 0};
    static const double reals[] = {1.5, -0.0, 1e30, 0.1, -2.5e-12};
    OutList items;
    int n = 0;
    for (std::size_t k = 0; k < fmt.size() && n < 16; ++k) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[k])));
        if (k > 0 && std::isalpha(static_cast<unsigned char>(fmt[k - 1])))
            continue;
        if (c == 'i')
            items.add(Out(ints[n % 4]));
        else if (c == 'f' || c == 'e' || c == 'g' || c == 'd')
            items.add(n % 2 ? Out(static_cast<float>(reals[n % 5])) : Out(reals[n % 5]));
        else if (c == 'l')
            items.add(Out(n % 2 == 0));
        else if (c == 'a')
            items.add(Out("abc"));
        else
            continue;
        ++n;
    }
    try {
        (void)write_records(fmt, items);
    } catch (const Format_Error &) {
        // a malformed format text or an item its descriptor cannot write: both are reported
    }
}

// The unit read takes a braced list: spell out the lengths the targets can have.
int read_unit(int unit, std::string_view fmt, const std::vector<In> &t) {
    switch (t.size()) {
    case 0:
        return read_fmt_unit(unit, fmt, {});
    case 1:
        return read_fmt_unit(unit, fmt, {t[0]});
    case 2:
        return read_fmt_unit(unit, fmt, {t[0], t[1]});
    case 3:
        return read_fmt_unit(unit, fmt, {t[0], t[1], t[2]});
    case 4:
        return read_fmt_unit(unit, fmt, {t[0], t[1], t[2], t[3]});
    case 5:
        return read_fmt_unit(unit, fmt, {t[0], t[1], t[2], t[3], t[4]});
    default:
        return read_fmt_unit(unit, fmt, {t[0], t[1], t[2], t[3], t[4], t[5]});
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 4096)
        return 0;
    auto [fmt, rest] = lkrn_fuzz::head_rest(lkrn_fuzz::as_text(data, size));
    auto records = lkrn_fuzz::lines(rest);

    {
        Targets t(fmt);
        (void)read_fmt(records[0], fmt, std::span<const In>(t.in));
    }
    write_side(fmt);

    // On a unit: each record reads back as written, the same again after a backspace, and a
    // formatted read repeated after a backspace gives the same values and status.
    const std::string file = lkrn_fuzz::scratch_file("format.txt");
    const int unit = 21;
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
    bool first = true;
    for (std::size_t n = 0; n < records.size(); ++n) {
        std::string_view expect = records[n];
        std::string got, again;
        if (expect.find('\r') != std::string_view::npos)
            break;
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
        lkrn_fuzz::check(backspace_unit(unit) == 0, "backspace after a read");
        lkrn_fuzz::check(read_record(unit, again) == 0 && again == got,
                         "a record read after a backspace is the same record", again);
    }
    close_unit(unit);

    // One record only, so that a format that wants more records ends at the end of file.
    if (records[0].find('\r') == std::string_view::npos && open_unit(unit, file, w) == 0) {
        write_record(unit, records[0]);
        close_unit(unit);
        if (open_unit(unit, file, r) == 0) {
            Targets t1(fmt), t2(fmt);
            int s1 = read_unit(unit, fmt, t1.in);
            if (s1 == 0 && fmt.find('/') == std::string_view::npos) {
                lkrn_fuzz::check(backspace_unit(unit) == 0, "backspace after a formatted read");
                int s2 = read_unit(unit, fmt, t2.in);
                lkrn_fuzz::check(s2 == s1 && t1.values() == t2.values(),
                                 "a formatted read after a backspace gives the same values", fmt);
            }
            close_unit(unit);
        }
    }
    return 0;
}
