// Checks against outputs of the GNU Fortran run-time, recorded by
// scripts/fixtures/runtime_fixtures.py in tests/data/runtime/.
#include "library/runtime/format.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Cuts at each tab and keeps empty fields, because callers find their columns by position: "a",
// tab, tab, "b" gives "a", "" and "b". A line with n tabs gives n + 1 fields, so even an empty
// line yields one empty field.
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

// Gives the data rows of a fixture file, with blank lines and those starting with "#" left out. A
// file that cannot be opened fails the expectation but still returns, with no rows, so callers
// also assert a minimum row count before they loop.
std::vector<std::vector<std::string>> load(const char *name) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/runtime/" + name);
    EXPECT_TRUE(in.good()) << name;
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#')
            rows.push_back(split_tabs(line));
    return rows;
}

// Parses straight into T, so a float is rounded once from its decimal text and not a second time
// by way of double. Text that is no number leaves v at zero, since the result of from_chars is not
// looked at.
template <class T> T number(std::string_view s) {
    std::string t(s);
    // A Fortran double may carry a D exponent, which from_chars does not know: "1.5D+03" becomes
    // "1.5e+03" before it is parsed.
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
rt::OutList items(const std::string &text, std::deque<std::string> &store) {
    rt::OutList out;
    if (text.empty())
        return out;
    std::size_t from = 0;
    for (;;) {
        std::size_t bar = text.find('|', from);
        std::string it =
            text.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        // The kind is one character and the colon after it is skipped unseen, so "f:0.125" gives
        // 'f' and "0.125". The kind picks the C++ type handed to the list, and with it float or
        // double for the same digits.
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
            // push_back on a deque leaves earlier elements where they are, so views already in the
            // list stay valid. A vector would move its strings when it grows, and the views of
            // short ones would dangle.
            store.push_back(v);
            out.add(std::string_view(store.back()));
        }
        if (bar == std::string::npos)
            return out;
        from = bar + 1;
    }
}

} // namespace

namespace {

// Rows of format, items and the records gfortran wrote.
void check_writes(const char *file, std::size_t min_rows) {
    auto rows = load(file);
    // Without this floor a missing or emptied file would run the loop zero times and pass.
    ASSERT_GT(rows.size(), min_rows);
    for (const auto &r : rows) {
        // One store per row, declared before the list so that it is destroyed after it and the
        // views never outlive their texts.
        std::deque<std::string> store;
        rt::OutList list = items(r[1], store);
        // Column 0 is the format and column 1 the items; the columns from the third on are the
        // expected records, one record to a column. Comparing whole vectors checks the number of
        // records as well as their text.
        std::vector<std::string> want(r.begin() + 2, r.end());
        std::vector<std::string> got;
        try {
            got = rt::write_records(r[0], list);
        } catch (const rt::Format_Error &) {
            // A refused format stands as the single record "!ERR", so rows that expect a refusal
            // go through the same comparison as the others.
            got = {"!ERR"};
        }
        EXPECT_EQ(got, want) << "format " << r[0] << " items " << r[1];
    }
}

} // namespace

TEST(GfortranFixtures, FormattedWrites) {
    check_writes("write_cases.txt", 150);
}

// Random formats of groups, repeats, positioning, literals, "/" and ":" with
// I or G items, from scripts/fixtures/runtime_random_fixtures.py.
TEST(GfortranFixtures, RandomFormatTexts) {
    check_writes("random_format_writes.txt", 500);
}

TEST(GfortranFixtures, ListDirectedOutput) {
    auto rows = load("list_output_cases.txt");
    ASSERT_GT(rows.size(), 30u);
    for (const auto &r : rows) {
        // The first column has the same "kind:value" form that items() takes, here with a single
        // value. 'f' and 'd' select the float and double overloads, whose outputs differ in digits
        // and width; other kinds are read as int.
        const std::string v = r[0].substr(2);
        std::string got = r[0][0] == 'f'   ? rt::list_directed(number<float>(v))
                          : r[0][0] == 'd' ? rt::list_directed(number<double>(v))
                                           : rt::list_directed(static_cast<int>(std::stol(v)));
        EXPECT_EQ(got, r[1]) << r[0];
    }
}

namespace {

// The field as read: up to a comma (which ends it), blanks out.
std::string squeezed_field(const std::string &field) {
    // Without a comma, find gives npos and substr keeps the whole field. " 1 2,5" becomes "12".
    std::string t;
    for (char c : field.substr(0, field.find(',')))
        if (c != ' ')
            t.push_back(c);
    return t;
}

// gfortran reads a numeric field whose mantissa holds no digit ("-", "E1", "+d6") or
// starts with two signs as zero, and an exponent of a sign alone followed by blanks as
// zero; we report them as bad values, since such a field is no number and a silent zero
// would hide a broken column.
bool no_number_in_field(const std::string &field) {
    // True for three shapes: two leading signs ("+-5"), a mantissa without a digit ("E1", whose
    // mantissa is empty), and a sign at the end after a digit ("1E+"). A field that is blank up to
    // its comma squeezes to nothing and is not counted, as blanks are a legitimate zero.
    const std::string t = squeezed_field(field);
    std::string m = t.substr(0, t.find_first_of("EeDdQq"));
    if (m.size() >= 2 && (m[0] == '+' || m[0] == '-') && (m[1] == '+' || m[1] == '-'))
        return true;
    if (!t.empty() && m.find_first_of("0123456789") == std::string::npos)
        return true;
    return t.size() >= 2 && (t.back() == '+' || t.back() == '-') &&
           t.find_first_of("0123456789") < t.size() - 1;
}

// Where we hold to the standard against the GNU run-time: a lone sign in an integer
// field, a formatted real field that starts with two signs ("--1"), or whose mantissa has no digit
// and is no lone point ("-", ".e5"; a lone point reads as zero on both sides).
bool known_deviation(const std::vector<std::string> &r) {
    // Columns are the read mode, format, record, item types, recorded status and then the values.
    // A deviation needs a formatted read of a single float or int that the reference accepted with
    // status 0; where the reference failed too, the row goes through the ordinary comparison.
    if (r[0] != "F" || (r[3] != "f" && r[3] != "i") || r[4] != "0")
        return false;
    // A lone sign in an integer field, as in a real one.
    if (r[3] == "i")
        return squeezed_field(r[2]) == "+" || squeezed_field(r[2]) == "-";
    std::string t;
    for (char c : r[2])
        if (c != ' ')
            t.push_back(c);
    const std::size_t e = t.find_first_of("EeDdQq");
    const std::string m = t.substr(0, e);
    if (m.size() >= 2 && (m[0] == '+' || m[0] == '-') && (m[1] == '+' || m[1] == '-'))
        return true;
    // "-" has neither exponent nor point, so it counts; ".e5" counts for its exponent; "." has a
    // point and no exponent, so it does not. Commas are kept in t here, so a field such as "-,5"
    // is not taken for a lone sign.
    return !t.empty() && m.find_first_not_of("+-.") == std::string::npos &&
           (e != std::string::npos || m.find('.') == std::string::npos);
}

} // namespace

// Each letter of the types column binds the next free element of that kind's array as a target.
// After the read the same letters are walked again, with the counters back at zero, to pair the
// elements with the recorded values.
TEST(GfortranFixtures, FormattedAndListDirectedReads) {
    auto rows = load("read_cases.txt");
    ASSERT_GT(rows.size(), 100u);
    for (const auto &r : rows) {
        if (known_deviation(r)) {
            float x = 0;
            int i = 0;
            // Deviating rows are not skipped: they must report a bad value, so a change that
            // starts to accept such fields shows up here.
            EXPECT_EQ(r[3] == "i" ? rt::read_fmt(r[2], r[1], {i}) : rt::read_fmt(r[2], r[1], {x}),
                      rt::IOSTAT_BAD_VALUE)
                << r[2];
            continue;
        }
        const std::string &types = r[3];
        // Sized in advance because the targets refer to the elements, which must not move; a row
        // can hold at most eight items of one kind. The logicals use a plain array, since
        // vector<bool> has no real bool elements to refer to.
        std::vector<int> iv(8, -777);
        std::vector<float> fv(8, -777.0f);
        std::vector<double> dv(8, -777.0);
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
        // The status must match in every row, but values are compared only when both reads
        // succeeded.
        if (want != 0 || st != 0)
            continue;
        ni = nf = nd = nl = na = 0;
        for (std::size_t k = 0; k < types.size(); ++k) {
            const std::string &v = r[5 + k];
            switch (types[k]) {
            case 'i':
                EXPECT_EQ(iv[ni++], std::stoi(v));
                break;
            case 'f': {
                float x = fv[nf++];
                // Floats are recorded as the decimal integer of their bits, so the test is exact
                // and tells -0.0 from 0.0. A negative text wraps to the right pattern: -1082130432
                // becomes 0xBF800000, which is -1.0f.
                auto bits = static_cast<std::uint32_t>(std::stol(v));
                // A NaN matches any other NaN, whatever its sign or payload.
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
                // For a text of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0,
                // so the whole text is erased and compares as "[]".
                s.erase(s.find_last_not_of(' ') + 1);
                EXPECT_EQ("[" + s + "]", v);
            }
            }
        }
    }
}

// Random values and number texts of scripts/fixtures/runtime_random_fixtures.py.
TEST(GfortranFixtures, RandomValuesUnderManyDescriptors) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/runtime/random_writes.txt");
    std::string line, fmt_f, fmt_d;
    int rows = 0, bad = 0;
    while (std::getline(in, line)) {
        // The "# f " and "# d " lines carry the formats for the rows after them. They must be
        // picked up before the test below drops lines that start with "#".
        if (line.rfind("# f ", 0) == 0)
            fmt_f = line.substr(4);
        if (line.rfind("# d ", 0) == 0)
            fmt_d = line.substr(4);
        if (line.empty() || line[0] == '#')
            continue;
        auto r = split_tabs(line);
        rt::OutList items;
        // One item per descriptor, counted by commas: a format with two commas gets three items.
        // All of them are the same value, so one row tries it under every descriptor.
        const int n = 1 + static_cast<int>(std::count((r[0] == "f" ? fmt_f : fmt_d).begin(),
                                                      (r[0] == "f" ? fmt_f : fmt_d).end(), ','));
        for (int k = 0; k < n; ++k) {
            if (r[0] == "f")
                items.add(std::bit_cast<float>(static_cast<std::int32_t>(std::stol(r[1]))));
            else
                items.add(std::bit_cast<double>(static_cast<std::int64_t>(std::stoll(r[1]))));
        }
        std::string got = rt::write_fmt(r[0] == "f" ? fmt_f : fmt_d, items);
        ++rows;
        // bad goes up only on a mismatch, because && stops early otherwise. The first ten are
        // printed in full, and the rest are still counted for the check at the end.
        if (got != r[2] && ++bad <= 10)
            ADD_FAILURE() << r[0] << " " << r[1] << "\n got  [" << got << "]\n want [" << r[2]
                          << "]";
    }
    // The exact count also catches a file that is missing or cut short, as opening it is not
    // checked above.
    EXPECT_EQ(rows, 3000);
    EXPECT_EQ(bad, 0);
}

TEST(GfortranFixtures, RandomNumberTextsReadListDirected) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/runtime/random_reads.txt");
    std::string line;
    int rows = 0, bad = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        auto r = split_tabs(line);
        float x = -777.0f;
        double y = -777.0;
        int sx = rt::read_list(r[0], {x});
        int sy = rt::read_list(r[0], {y});
        // Status and bits are joined in the form of the two recorded columns, float first, then
        // double. They are compared as one string, so the target's content counts even where the
        // read fails.
        std::string got = std::to_string(sx) + " " +
                          std::to_string(std::bit_cast<std::int32_t>(x)) + "\t" +
                          std::to_string(sy) + " " + std::to_string(std::bit_cast<std::int64_t>(y));
        ++rows;
        if (got != r[1] + "\t" + r[2] && ++bad <= 10)
            ADD_FAILURE() << "[" << r[0] << "] got " << got << " want " << r[1] << "\t" << r[2];
    }
    EXPECT_EQ(rows, 1500);
    EXPECT_EQ(bad, 0);
}

// Random 12-column fields read under F, E, I with BN/BZ and a scale factor.
TEST(GfortranFixtures, RandomFieldsReadFormatted) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/runtime/random_field_reads.txt");
    std::string line;
    int rows = 0, bad = 0, deviations = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        auto r = split_tabs(line);
        std::string got;
        // The format text decides the target: an "i" in it means an integer field, anything else a
        // real one, recorded by its bits.
        if (r[0].find('i') != std::string::npos) {
            int i = -777;
            int st = rt::read_fmt(r[1], r[0], {i});
            got = std::to_string(st) + " " + std::to_string(i);
        } else {
            float x = -777.0f;
            int st = rt::read_fmt(r[1], r[0], {x});
            got = std::to_string(st) + " " + std::to_string(std::bit_cast<std::int32_t>(x));
        }
        ++rows;
        // Values are compared only where both reads succeed.
        bool same = got == r[2] || (got[0] != '0' &&
                                    got.substr(0, got.find(' ')) == r[2].substr(0, r[2].find(' ')));
        // Excused only if we report 5010, the reference reports 0 and the field really holds no
        // number; any other difference counts as bad.
        if (!same && got.rfind("5010 ", 0) == 0 && r[2].rfind("0 ", 0) == 0 &&
            no_number_in_field(r[1])) {
            ++deviations;
            continue;
        }
        if (!same && ++bad <= 10)
            ADD_FAILURE() << r[0] << " [" << r[1] << "] got " << got << " want " << r[2];
    }
    EXPECT_EQ(rows, 1500);
    EXPECT_EQ(bad, 0);
    // A ceiling on the excused rows, so that a reader that begins to refuse many more fields
    // cannot hide behind the exemption.
    EXPECT_LT(deviations, 60);
}

// Random lines of values, nulls, repeats and slashes read into four reals.
TEST(GfortranFixtures, RandomLinesReadListDirected) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/runtime/random_list_reads.txt");
    std::string line;
    int rows = 0, bad = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '#')
            continue;
        auto r = split_tabs(line);
        std::string text;
        // Tabs separate the columns, so a tab inside the text is stored as a backslash and "t" and
        // turned back here. The extra step of k passes over the "t"; a backslash before any other
        // character stays as it is.
        for (std::size_t k = 0; k < r[0].size(); ++k) {
            if (r[0][k] == '\\' && k + 1 < r[0].size() && r[0][k + 1] == 't') {
                text.push_back('\t');
                ++k;
            } else {
                text.push_back(r[0][k]);
            }
        }
        // In list-directed input a null value or a slash leaves its variable unchanged, so the
        // starting -777 takes part in the comparison and shows which items were left alone.
        float x[4] = {-777.0f, -777.0f, -777.0f, -777.0f};
        int st = rt::read_list(text, {x[0], x[1], x[2], x[3]});
        // On success compare every value; on failure the status alone.
        std::string got = std::to_string(st);
        if (st == 0)
            for (float v : x)
                got += " " + std::to_string(std::bit_cast<std::int32_t>(v));
        // If our read fails, the record is cut to its status. If ours succeeds where the reference
        // failed, the full record is kept and the differing status makes the row bad.
        std::string want = st == 0 ? r[1] : r[1].substr(0, r[1].find(' '));
        ++rows;
        if (got != want && ++bad <= 10)
            ADD_FAILURE() << "[" << r[0] << "] got " << got << " want " << r[1];
    }
    EXPECT_EQ(rows, 1500);
    EXPECT_EQ(bad, 0);
}
