// Format numbers from extensions and instrument codes, the numbers the readers know, and
// the ordering of two limits.
#include "plotter-older/core/formats.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "plotter-older/core/curvista_params.h"

namespace {

namespace cp = curvista_params;
namespace fm = curvista_formats;

TEST(Curvista_Formats, ExtensionsGiveTheirNumbers) {
    // These three extensions take their numbers from settings, so the values set here differ from
    // those put back at the end of the test. A reader that ignored the settings would fail the
    // table.
    cp::cmdline_format_dat = 7;
    cp::cmdline_format_uxd = 57;
    cp::cmdline_format_prf = 102;
    // The extension is what follows the last dot, with case and trailing blanks ignored:
    // my.data.xy gives 1 and archive.tar.gz gives 999, the number for an unknown one. It must
    // match as a whole, so .xyz is not taken for .xy.
    const std::pair<const char *, int> cases[] = {
        {"a.xy", 1},       {"a.INT", 1},   {"a.sim", 2},     {"a.dat", 7},
        {"a.uxd", 57},     {"a.dql", 9},   {"a.cpi", 12},    {"a.xrdml", 13},
        {"a.csv", 13},     {"a.asc", 15},  {"a.spc", 16},    {"a.3t2", 52},
        {"a.00", 54},      {"a.zlt", 100}, {"a.prf", 102},   {"a.cif", 105},
        {"a.plg", 106},    {"a.mic", 201}, {"a.ass", 203},   {"a.cgf", -1},
        {"a.xyy", -2},     {"a.seq", -10}, {"a.x", 999},     {"archive.tar.gz", 999},
        {"my.data.xy", 1}, {"a.xyz", 999}, {"a.whp  ", 202}, {"a.", 999},
    };
    for (const auto &[name, number] : cases) {
        int f = 0;
        fm::get_numero_format(name, f);
        EXPECT_EQ(f, number) << name;
    }
    // Without a dot the number is left alone, so a caller must preset it.
    int f = 42;
    fm::get_numero_format("noextension", f);
    EXPECT_EQ(f, 42);
    fm::get_numero_format("scan.udf", f);
    EXPECT_TRUE(cp::udf_file);
    // The second call must also clear the flag that .udf raised, or two readers would seem to be
    // chosen at once.
    fm::get_numero_format("scan.jcp", f);
    EXPECT_TRUE(cp::jcp_file);
    EXPECT_FALSE(cp::udf_file || cp::csv_file || cp::xrdml_file);
    cp::cmdline_format_dat = 1;
    cp::cmdline_format_uxd = 56;
    cp::cmdline_format_prf = 101;
}

TEST(Curvista_Formats, ValidNumbersAndInstrumentCodes) {
    // The samples sit at the ends of the accepted ranges, and the next list just outside them. The
    // -10 that .seq gives is refused here.
    for (int f : {-2, -1, 1, 16, 51, 58, 100, 106, 201, 204}) {
        int valid = 0;
        fm::test_format(f, valid);
        EXPECT_EQ(valid, 1) << f;
    }
    for (int f : {-10, -3, 0, 17, 50, 59, 99, 107, 200, 205, 999, -999}) {
        int valid = 1;
        fm::test_format(f, valid);
        EXPECT_EQ(valid, 0) << f;
    }
    // Pairs of instrument code and format number. Codes without a format give -999, which
    // test_format refuses.
    const int codes[][2] = {{0, 2},   {1, 3},    {3, 4},    {4, 5},     {5, 6},    {6, 7},
                            {8, 8},   {9, 9},    {10, 1},   {11, 10},   {12, 11},  {13, 13},
                            {14, 14}, {2, -999}, {7, -999}, {15, -999}, {-2, -999}};
    for (const auto &c : codes)
        EXPECT_EQ(fm::instrument_format(c[0]), c[1]) << c[0];
}

TEST(Curvista_Formats, PermutRealOrdersTwoLimits) {
    float a = 3, b = 1;
    fm::permut_real(a, b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
    fm::permut_real(a, b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
    // A comparison with NaN is false, so the pair must stay in its places.
    float n = std::nanf(""), c = 2;
    fm::permut_real(n, c);
    EXPECT_TRUE(std::isnan(n));
    EXPECT_EQ(c, 2);
}

} // namespace
