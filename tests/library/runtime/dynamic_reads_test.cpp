// Reads into targets counted at run time (spans, vectors, implied loops) against the
// GNU run-time's own results (tests/data/runtime/dynamic_reads.txt).
#include "library/runtime/format.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace rt = lkrn_runtime;

namespace {

// One array of targets: integers or reals, -7 until a read sets them.
struct Array {
    // 'i' or 'f'; it decides which of the two vectors holds the elements, the other staying empty.
    char kind;
    std::vector<int> i;
    std::vector<float> f;
    Array(char k, int n) : kind(k), i(k == 'i' ? n : 0, -7), f(k == 'f' ? n : 0, -7.0f) {}
    // Reals are compared by their bit pattern, so a difference in the last bit shows: 1.5 gives
    // 1069547520, and an untouched -7.0 gives -1059061760.
    std::int32_t bits(int e) const {
        return kind == 'i' ? i[e] : std::bit_cast<std::int32_t>(f[e]);
    }
};

// The targets of a layout such as "i(if)3": one variable "i", arrays "f5", loops "(if)3".
struct Layout {
    // A deque, because order and the read targets refer to elements in here, and appending to a
    // deque leaves references to its earlier elements valid; a growing vector would move them.
    std::deque<Array> arrays;
    std::vector<rt::In> ins;
    std::vector<std::pair<const Array *, int>> order; // values in the order they are read

    // Walks the layout once, one part at a time. For "i(if)3" the letter i has no count and
    // becomes one variable, then the kinds "if" with count 3 make two arrays of three elements, so
    // order ends up with seven values.
    explicit Layout(const std::string &s) {
        for (std::size_t p = 0; p < s.size();) {
            std::string kinds;
            if (s[p] == '(') {
                const std::size_t close = s.find(')', p);
                kinds = s.substr(p + 1, close - p - 1);
                p = close + 1;
            } else {
                kinds = s.substr(p++, 1);
            }
            // The count is built digit by digit, "12" giving 1 and then 12. It stays 0 when no
            // digit follows, which marks a single variable below.
            int n = 0;
            while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p])))
                n = n * 10 + (s[p++] - '0');
            if (kinds.size() == 1 && n == 0) { // one variable
                Array &a = arrays.emplace_back(kinds[0], 1);
                ins.push_back(a.kind == 'i' ? rt::In(a.i[0]) : rt::In(a.f[0]));
                order.emplace_back(&a, 0);
                continue;
            }
            std::vector<Array *> m;
            for (char k : kinds)
                m.push_back(&arrays.emplace_back(k, n));
            // A lone array is handed over as one target that covers all its elements, while a loop
            // is handed over item by item.
            if (m.size() == 1) {
                ins.push_back(m[0]->kind == 'i' ? rt::In(m[0]->i) : rt::In(m[0]->f));
            } else {
                EXPECT_EQ(m.size(), 2u);
                // Appends the loop's items behind the targets of earlier parts, so the read fills
                // them in layout order.
                auto add = [&](const auto &loop) {
                    ins.insert(ins.end(), loop.begin(), loop.end());
                };
                const std::string ks = kinds;
                if (ks == "ii")
                    add(rt::implied_loop(n, m[0]->i, m[1]->i));
                else if (ks == "if")
                    add(rt::implied_loop(n, m[0]->i, m[1]->f));
                else if (ks == "fi")
                    add(rt::implied_loop(n, m[0]->f, m[1]->i));
                else
                    add(rt::implied_loop(n, m[0]->f, m[1]->f));
            }
            // Elements run in the outer loop and arrays in the inner one, as in an implied loop:
            // "(if)3" gives i0 f0 i1 f1 i2 f2. A lone array simply goes by index.
            for (int e = 0; e < n; ++e)
                for (Array *a : m)
                    order.emplace_back(a, e);
        }
    }

    // The status comes first, then every target, including those the read never reached, so a
    // value set too early or too late also shows. One integer read as 5 with status 0 gives "0 5".
    std::string result(int iostat) const {
        std::string out = std::to_string(iostat);
        for (auto [a, e] : order)
            out += " " + std::to_string(a->bits(e));
        return out;
    }
};

std::vector<std::string> split(const std::string &s, char sep) {
    std::vector<std::string> v;
    std::string cur;
    std::istringstream is(s);
    while (std::getline(is, cur, sep))
        v.push_back(cur);
    // getline reports no empty piece after a final separator, so it is added here: "a|" gives "a"
    // and "". An empty string gives no pieces at all.
    if (!s.empty() && s.back() == sep)
        v.emplace_back();
    return v;
}

} // namespace

// Each case is a line of five tab-separated fields: mode, format ("*" for a list-directed read),
// records parted by '|', layout, and the expected status and values.
TEST(DynamicReads, AgreeWithTheGnuRuntime) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/runtime/dynamic_reads.txt");
    ASSERT_TRUE(in);
    std::string line;
    int cases = 0;
    const std::string path = testing::TempDir() + "dynamic_reads.txt";
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> f = split(line, '\t');
        ASSERT_EQ(f.size(), 5u) << line;
        const std::string &mode = f[0], &fmt = f[1], &layout = f[3], &want = f[4];
        const std::vector<std::string> recs = split(f[2], '|');
        std::string text;
        for (const std::string &r : recs)
            text += r + "\n";
        // Text mode reads a single string, so only the first record of the case is used.
        if (mode == "text") {
            Layout t(layout);
            const int st =
                fmt == "*" ? rt::read_list(recs[0], t.ins) : rt::read_fmt(recs[0], fmt, t.ins);
            EXPECT_EQ(t.result(st), want) << line;
        } else {
            // Through a file and through an in-memory unit alike.
            std::ofstream(path, std::ios::binary) << text;
            // The stream above is a temporary that closes at the end of its statement, so the file
            // is complete before it is opened. The targets are built anew on each pass; otherwise
            // values left by the file read could hide a failure of the in-memory one.
            for (int via_text = 0; via_text < 2; ++via_text) {
                Layout t(layout);
                ASSERT_EQ(via_text ? rt::open_text_unit(70, text)
                                   : rt::open_unit(70, path, {rt::Status::Old, rt::Action::Read}),
                          0);
                const int st =
                    fmt == "*" ? rt::read_list_unit(70, t.ins) : rt::read_fmt_unit(70, fmt, t.ins);
                EXPECT_EQ(t.result(st), want) << line << (via_text ? " (text unit)" : " (file)");
                // Both passes and all cases use the same unit number, so it is released before the
                // next open.
                rt::close_unit(70);
            }
        }
        ++cases;
    }
    std::remove(path.c_str());
    // Without this a data file holding only remarks would pass with nothing checked.
    EXPECT_GT(cases, 0);
}

TEST(DynamicReads, RunsOfNoElementsAndMixedLists) {
    std::vector<double> none;
    std::vector<double> x(3, -7.0);
    int n = 0;
    // (x(i), i = 1, n) with n read first, as the engine reads counted lists.
    ASSERT_EQ(rt::read_list("2 1.5 2.5 9", {n}), 0);
    // Built only after the first read has set n to 2, as the span takes its length here. The empty
    // vector consumes nothing, so 1.5 and 2.5 go to x[0] and x[1]; the 9 is left over and x[2]
    // keeps -7.
    std::vector<rt::In> ins{rt::In(none), rt::In(std::span<double>(x.data(), n))};
    ASSERT_EQ(rt::read_list("1.5 2.5 9", ins), 0);
    EXPECT_EQ(x, (std::vector<double>{1.5, 2.5, -7.0}));
    std::string name;
    std::vector<int> k(2, 0);
    // The a3 field takes "Fe1", and 2i3 takes the next two groups of three characters, "  3" and "
    // 4", one for each element of k.
    ASSERT_EQ(rt::read_fmt("Fe1  3  4", "(a3,2i3)", {name, k}), 0);
    EXPECT_EQ(name, "Fe1");
    EXPECT_EQ(k, (std::vector<int>{3, 4}));
    std::vector<std::string> labels(2);
    // Each string element takes one list item; quotes delimit an item and are not stored.
    ASSERT_EQ(rt::read_list("'O1' O2", {labels}), 0);
    EXPECT_EQ(labels, (std::vector<std::string>{"O1", "O2"}));
}
