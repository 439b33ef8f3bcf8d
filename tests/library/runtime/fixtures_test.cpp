// Checks against outputs of the GNU Fortran run-time, recorded by
// scripts/fixtures/runtime_fixtures.py in tests/data/runtime/.
#include "library/runtime/format.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <deque>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace rt = lkrn_runtime;

namespace {

// Empty fields are kept, since callers pick columns by index: "a\t\tb" gives "a", "" and "b", and
// a trailing tab adds a last empty field. An empty line would give one empty field.
std::vector<std::string> split_tabs(const std::string &line) {
    std::vector<std::string> f;
    std::size_t from = 0;
    for (;;) {
        std::size_t t = line.find('\t', from);
        f.push_back(line.substr(from, t == std::string::npos ? std::string::npos : t - from));
        if (t == std::string::npos)
            return f;
        from = t + 1;
    }
}

std::vector<std::vector<std::string>> load(const char *name) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/runtime/" + name);
    // A file that does not open fails here but does not stop the test; the caller's ASSERT_GT on
    // the row count does that, so an empty table cannot pass by looping over nothing.
    EXPECT_TRUE(in.good()) << name;
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#')
            rows.push_back(split_tabs(line));
    return rows;
}

// Reads a recorded number directly as T, so a float is rounded only once. from_chars knows no "d"
// exponent, hence the swap first: "1.5d3" is read as "1.5e3". Text that does not parse leaves
// zero.
template <class T> T number(std::string_view s) {
    std::string t(s);
    for (char &c : t)
        if (c == 'd' || c == 'D')
            c = 'e';
    if (t == "inf")
        return std::numeric_limits<T>::infinity();
    if (t == "-inf")
        return -std::numeric_limits<T>::infinity();
    if (t == "nan")
        return std::numeric_limits<T>::quiet_NaN();
    T v{};
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}

// Items "f:0.125|i:3|a:text" as an output list; texts stay alive in store.
rt::OutList items(const std::string &spec, std::deque<std::string> &store) {
    rt::OutList out;
    if (spec.empty())
        return out;
    std::size_t from = 0;
    for (;;) {
        std::size_t bar = spec.find('|', from);
        std::string it =
            spec.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        // The kind is one letter and the value starts after the colon: "f:0.125" gives 'f' and
        // "0.125".
        char kind = it[0];
        std::string v = it.substr(2);
        switch (kind) {
        case 'f':
            out.add(number<float>(v));
            break;
        case 'd':
            out.add(number<double>(v));
            break;
        case 'i':
            out.add(static_cast<int>(std::stol(v)));
            break;
        case 'l':
            out.add(v == "T");
            break;
        default:
            // The list gets a view of the stored text, so the text must not move. A deque keeps
            // its elements in place on push_back; a growing vector would relocate them and leave
            // earlier views dangling.
            store.push_back(v);
            out.add(std::string_view(store.back()));
        }
        if (bar == std::string::npos)
            return out;
        from = bar + 1;
    }
}

} // namespace

// Columns are the format, the items, then one column for each expected record.
TEST(GfortranFixtures, FormattedWrites) {
    auto rows = load("write_cases.txt");
    ASSERT_GT(rows.size(), 150u);
    for (const auto &r : rows) {
        // Declared per row and before the list, so the texts outlive the write that reads them.
        std::deque<std::string> store;
        rt::OutList list = items(r[1], store);
        std::vector<std::string> want(r.begin() + 2, r.end());
        std::vector<std::string> got;
        try {
            got = rt::write_records(r[0], list);
        } catch (const rt::Format_Error &) {
            // A refused format counts as the single record "!ERR", which the row must then hold in
            // its third column.
            got = {"!ERR"};
        }
        EXPECT_EQ(got, want) << "format " << r[0] << " items " << r[1];
    }
}

// The first column is one item such as "f:0.125", the second the exact text expected, blanks
// included.
TEST(GfortranFixtures, ListDirectedOutput) {
    auto rows = load("list_output_cases.txt");
    ASSERT_GT(rows.size(), 30u);
    for (const auto &r : rows) {
        const std::string v = r[0].substr(2);
        std::string got = r[0][0] == 'f'   ? rt::list_directed(number<float>(v))
                          : r[0][0] == 'd' ? rt::list_directed(number<double>(v))
                                           : rt::list_directed(static_cast<int>(std::stol(v)));
        EXPECT_EQ(got, r[1]) << r[0];
    }
}

namespace {

// Where we hold to the standard against the GNU run-time; see the report of
// read_fmt: "--1" is no number.
bool known_deviation(const std::vector<std::string> &r) {
    // Only the formatted read is exempt; a list-directed read of "--1" is still held to the
    // recorded result.
    return r[2] == "--1" && r[0] == "F";
}

} // namespace

// Columns are the kind of read, format, input text, one type letter per target, expected status,
// then the values.
TEST(GfortranFixtures, FormattedAndListDirectedReads) {
    auto rows = load("read_cases.txt");
    ASSERT_GT(rows.size(), 100u);
    for (const auto &r : rows) {
        if (known_deviation(r)) {
            float x = 0;
            EXPECT_EQ(rt::read_fmt(r[2], r[1], {x}), rt::IOSTAT_BAD_VALUE);
            continue;
        }
        const std::string &types = r[3];
        // The targets refer to these elements, so the vectors must not grow after this point;
        // eight is the limit for each type. The start values make an untouched target show up in
        // the comparison.
        std::vector<int> iv(8, -777);
        std::vector<float> fv(8, -777.0f);
        std::vector<double> dv(8, -777.0);
        // A plain array, because std::vector<bool> has no real bool elements to refer to.
        bool lv[8] = {};
        std::vector<std::string> av(8, "?");
        std::vector<rt::In> targets;
        int ni = 0, nf = 0, nd = 0, nl = 0, na = 0;
        for (char t : types) {
            switch (t) {
            case 'i':
                targets.emplace_back(iv[ni++]);
                break;
            case 'f':
                targets.emplace_back(fv[nf++]);
                break;
            case 'd':
                targets.emplace_back(dv[nd++]);
                break;
            case 'l':
                targets.emplace_back(lv[nl++]);
                break;
            default:
                targets.emplace_back(av[na++]);
            }
        }
        int st = r[0] == "F" ? rt::read_fmt(r[2], r[1], targets) : rt::read_list(r[2], targets);
        int want = std::stoi(r[4]);
        SCOPED_TRACE(r[0] + " " + r[1] + " [" + r[2] + "] " + types);
        EXPECT_EQ(st, want);
        // Values are compared only when both reads succeeded; a failing row is judged by its
        // status alone.
        if (want != 0 || st != 0)
            continue;
        // The counters start again so that this walk over the types meets the same elements: "fif"
        // is fv[0], iv[0], fv[1].
        ni = nf = nd = nl = na = 0;
        for (std::size_t k = 0; k < types.size(); ++k) {
            const std::string &v = r[5 + k];
            switch (types[k]) {
            case 'i':
                EXPECT_EQ(iv[ni++], std::stoi(v));
                break;
            case 'f': {
                float x = fv[nf++];
                // Reals are recorded as their bit pattern in decimal, so even the sign of zero
                // counts: 1065353216 is 1.0f. A negative number wraps to the pattern with the sign
                // bit set: -1082130432 is -1.0f.
                auto bits = static_cast<std::uint32_t>(std::stol(v));
                // Any NaN matches any other, whatever its sign or payload.
                if (std::isnan(std::bit_cast<float>(bits)))
                    EXPECT_TRUE(std::isnan(x));
                else
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(x), bits) << x;
                break;
            }
            case 'd': {
                double x = dv[nd++];
                auto bits = static_cast<std::uint64_t>(std::stoll(v));
                EXPECT_EQ(std::bit_cast<std::uint64_t>(x), bits) << x;
                break;
            }
            case 'l':
                EXPECT_EQ(lv[nl++], v == "T");
                break;
            default: {
                // Fixed-length texts in the reference: compare without trailing blanks.
                std::string s = av[na++];
                // For an all-blank text find_last_not_of returns npos, and adding 1 wraps to 0, so
                // the whole text is erased.
                s.erase(s.find_last_not_of(' ') + 1);
                // The recorded text stands in brackets, which keeps leading blanks and empty texts
                // visible: "  ab " is compared as "[  ab]".
                EXPECT_EQ("[" + s + "]", v);
            }
            }
        }
    }
}
