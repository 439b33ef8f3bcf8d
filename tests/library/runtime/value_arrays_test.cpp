// Arrays written whole: under a format, the same text as their values listed one by one
// as items (the path that gfortran's fixtures check); on stream units, the same bytes as
// value-by-value writes, little-endian.
#include "library/runtime/format.h"
#include "library/runtime/stream_io.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace rt = lkrn_runtime;

namespace {

template <class T> rt::OutList one_by_one(const std::vector<T> &v) {
    rt::OutList items;
    for (const T &x : v)
        items.add(x);
    return items;
}

// Values that test the edits: ties at the last decimal, negative zero, values too wide
// for their field, and values that are no numbers.
std::vector<float> awkward_floats() {
    std::vector<float> v = {0.0f,    -0.0f,    0.0005f, -0.0005f, 0.0015f, 2.5f,
                            -999.5f, 9999.99f, 1.0e6f,  -1.0e7f,  1.0e-8f, 123.4565f};
    v.push_back(std::numeric_limits<float>::infinity());
    v.push_back(-std::numeric_limits<float>::infinity());
    v.push_back(std::numeric_limits<float>::quiet_NaN());
    std::mt19937 rng(174);
    std::uniform_real_distribution<float> u(-2000.0f, 2000.0f);
    for (int k = 0; k < 200; ++k)
        v.push_back(u(rng));
    return v;
}

TEST(ValueArrays, FormattedTextEqualsTheItemByItemText) {
    const std::vector<float> f = awkward_floats();
    std::vector<double> d;
    for (float x : f)
        d.push_back(static_cast<double>(x) * 1.000001);
    std::vector<int> n = {0, -1, 7, 99999, -99999, 123456, std::numeric_limits<int>::min()};
    for (int k = 0; k < 100; ++k)
        n.push_back(k * k * (k % 3 - 1));
    // Formats of the large files, and repeats, groups, literals and reversion.
    for (const char *fmt :
         {"(10F8.3)", "(8(f7.2,1x))", "(g14.5)", "(10g14.5)", "(1x,5e12.4)", "(3es11.3e3)",
          "('v=',4f6.1/'w=',f9.2)", "(2x,3(f5.1,:,','))", "(f0.3)", "(g0)"}) {
        std::string bulk, items;
        rt::write_values_append(bulk, fmt, f);
        rt::write_fmt_append(items, fmt, one_by_one(f));
        EXPECT_EQ(bulk, items) << fmt;
        bulk.clear();
        items.clear();
        rt::write_values_append(bulk, fmt, d);
        rt::write_fmt_append(items, fmt, one_by_one(d));
        EXPECT_EQ(bulk, items) << fmt << " (double)";
    }
    for (const char *fmt : {"(16I5)", "(8I10)", "(24I3)", "(i0,1x)", "(3(i4.3,2x))", "(5g8.2)"}) {
        std::string bulk, items;
        rt::write_values_append(bulk, fmt, n);
        rt::write_fmt_append(items, fmt, one_by_one(n));
        EXPECT_EQ(bulk, items) << fmt;
    }
}

// Through a unit: long arrays whose records reach the file as they are made, an empty
// array, and formats that fail only at a later value, which write nothing.
TEST(ValueArrays, UnitRecordsAndFailures) {
    std::vector<float> big(40000);
    for (std::size_t k = 0; k < big.size(); ++k)
        big[k] = std::sin(0.01f * static_cast<float>(k)) * 1234.5f;
    std::vector<int> ints(30001);
    for (std::size_t k = 0; k < ints.size(); ++k)
        ints[k] = static_cast<int>(k * 37 % 1000) - 500;
    ASSERT_EQ(rt::open_text_unit(71), 0);
    ASSERT_EQ(rt::open_text_unit(72), 0);
    auto same = [](const char *fmt, const auto &v) {
        ASSERT_EQ(rt::write_unit_values(71, fmt, std::span(v)), 0) << fmt;
        ASSERT_EQ(rt::write_unit(72, fmt, one_by_one(v)), 0) << fmt;
    };
    same("(10F8.3)", big);
    same("(8(f7.2,1x))", big);
    same("(8I10)", ints);
    same("(1x,'hkl',24I3)", ints);
    same("(10F8.3)", std::vector<float>{});
    const std::string text = *rt::unit_text(71);
    EXPECT_EQ(text, *rt::unit_text(72));
    EXPECT_GT(text.size(), std::size_t(500000)); // many batches of records
    EXPECT_EQ(rt::unit_record(71), rt::unit_record(72));

    // A real under I at the eleventh value, values and no data descriptor, a scale
    // factor out of E's range: nothing of the write is kept, and the close reports it.
    const std::vector<float> thirty(big.begin(), big.begin() + 30);
    for (const char *bad : {"(10f8.3/i5)", "('x')", "(1x,9p,e10.2)"}) {
        EXPECT_EQ(rt::write_unit_values(71, bad, std::span(thirty)), rt::IOSTAT_FORMAT) << bad;
        EXPECT_EQ(*rt::unit_text(71), text) << bad;
    }
    EXPECT_EQ(rt::close_unit(71), rt::IOSTAT_FORMAT);
    EXPECT_EQ(rt::close_unit(72), 0);
    EXPECT_EQ(rt::write_unit_values(71, "(f8.3)", std::span(thirty)), rt::IOSTAT_BAD_UNIT);
}
std::string array_file_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(ValueArrays, StreamArraysAreTheValuesBytes) {
    const std::string whole = testing::TempDir() + "value_arrays_whole.bin";
    const std::string each = testing::TempDir() + "value_arrays_each.bin";
    const rt::Open_Options opt{rt::Status::Replace, rt::Action::Write, rt::Position::Rewind,
                               rt::Form::UnformattedStream};
    std::vector<float> f(5000);
    for (std::size_t k = 0; k < f.size(); ++k)
        f[k] = 0.25f * static_cast<float>(k) - 7.0f;
    f[0] = 1.0f;
    const std::vector<std::int32_t> n = {-2, 1, 0x12345678};
    const std::vector<double> d = {0.5, -1.0e300};
    ASSERT_EQ(rt::open_unit(73, whole, opt), 0);
    ASSERT_EQ(rt::stream_write(73, std::span<const float>(f)), 0);
    ASSERT_EQ(rt::stream_write(73, std::span<const std::int32_t>(n)), 0);
    ASSERT_EQ(rt::stream_write(73, std::span<const double>(d)), 0);
    ASSERT_EQ(rt::stream_write(73, std::span<const float>()), 0);
    EXPECT_EQ(rt::stream_position(73), 4 * 5000 + 12 + 16);
    ASSERT_EQ(rt::close_unit(73), 0);
    ASSERT_EQ(rt::open_unit(74, each, opt), 0);
    for (float x : f)
        rt::stream_write(74, x);
    for (std::int32_t x : n)
        rt::stream_write(74, x);
    for (double x : d)
        rt::stream_write(74, x);
    ASSERT_EQ(rt::close_unit(74), 0);
    const std::string bytes = array_file_text(whole);
    EXPECT_EQ(bytes, array_file_text(each));
    // 1.0f, then -2 and 0x12345678 little-endian, then 0.5.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x00\x80\x3f", 4));
    EXPECT_EQ(bytes.substr(20000, 4), std::string("\xfe\xff\xff\xff", 4));
    EXPECT_EQ(bytes.substr(20008, 4), std::string("\x78\x56\x34\x12", 4));
    EXPECT_EQ(bytes.substr(20012, 8), std::string("\x00\x00\x00\x00\x00\x00\xe0\x3f", 8));
    std::remove(whole.c_str());
    std::remove(each.c_str());
    // A unit that is not a stream one takes no array.
    EXPECT_EQ(rt::stream_write(73, std::span<const float>(f)), rt::IOSTAT_BAD_UNIT);
}

} // namespace
