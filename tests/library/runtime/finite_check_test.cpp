#include "library/runtime/finite_check.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/units.h"

namespace {

namespace rt = lkrn_runtime;

TEST(FiniteCheck, ItemsThatReadAsRealsButAreNotFinite) {
    struct Case {
        const char *line, *item;
    };
    const Case cases[] = {
        {"Cell 5.64 5.64 5.64 90 90 90", ""},
        {"Cell 1e999 5.64 5.64 90 90 90", "1e999"},
        {"Cell 5.64,NaN,5.64 90 90 90", "NaN"},
        {"Atom Na1 Na 0 0\t-Inf 0.5", "-Inf"},
        {"TEMPARM 1.0 0.9 20 infinity", "infinity"},
        // Past the range of a single-precision real.
        {"Dmax 3.2e39", "3.2e39"},
        {"x 2*nan(q)", "2*nan(q)"},
        // Words, labels, names, fractions and standard deviations are no such item.
        {"Atom Inf1 In 0 0 0 Infinite nanometre info", ""},
        {"HKL-OBS nan.hkl 1/2 0.1234(5) 3.4e38", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rt::non_finite_item(c.line), c.item) << c.line;
}

TEST(FiniteCheck, FirstLineOfAFilePassesOverFreeText) {
    const std::vector<std::string> lines = {
        "Title  NaN Inf, a title",
        "  titl 1e999",
        "# Inf in a comment",
        " DATA_x",
        "_cell_length_a 5 ! Inf",
        "_publ_section_comment",
        ";",
        " Inf and NaN in a text field",
        ";",
        "Atom O1 O 0.1 0.2 0.3 1.0",
        "Atom O2 O 0.1 nan 0.3 1.0",
        "Atom O3 O inf 0.2 0.3 1.0",
    };
    const auto f = rt::first_non_finite(lines);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->line, 11);
    EXPECT_EQ(f->item, "nan");
    EXPECT_EQ(rt::non_finite_reason(f->item), "Not a finite number: nan");
    EXPECT_FALSE(rt::first_non_finite(std::span(lines).first(10)));
}

// A line that starts with ";" opens a text field only in a CIF: in a structure file of
// keywords it hides nothing after it (a fuzzed file hid a coordinate of 7.8e55 so).
TEST(FiniteCheck, OnlyACifHasTextFields) {
    const std::vector<std::string> keywords = {
        "Title t", "Cell 8.46 5.39 6.95 90 90 90", ";Atom Pb Pb 0.19 0.25 0.17",
        "Atom S S 0.07 0.25 77777777777777777777777777777777777777777", ";"};
    const auto f = rt::first_non_finite(keywords);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->line, 4);
    EXPECT_EQ(f->item, "77777777777777777777777777777777777777777");
    // The same lines in a CIF's text field; a word that only begins like a heading is none.
    std::vector<std::string> cif = keywords;
    cif.insert(cif.begin(), "data_global");
    EXPECT_FALSE(rt::first_non_finite(cif));
    cif[0] = "database_x";
    EXPECT_TRUE(rt::first_non_finite(cif));
}

TEST(FiniteCheck, FirstLineOfAFileOnDisk) {
    const std::string name = ::testing::TempDir() + "finite_check.lkf";
    {
        std::ofstream f(name);
        f << "Title t\nCell 5 5 5 90 90 90\nAtom O1 O 0 0 1e999\n";
    }
    const int unit = rt::free_unit();
    const auto bad = rt::first_non_finite_in_file(name);
    EXPECT_EQ(rt::free_unit(), unit) << "the unit is closed again";
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->line, 3);
    EXPECT_EQ(bad->item, "1e999");
    EXPECT_FALSE(rt::first_non_finite_in_file(name, 3)) << "a header of three lines";
    EXPECT_TRUE(rt::first_non_finite_in_file(name, 2));
    std::remove(name.c_str());
    EXPECT_FALSE(rt::first_non_finite_in_file(name));
}

TEST(FiniteCheck, TargetsOfARead) {
    float a = 1.0f;
    double b = 2.0;
    int n = 3;
    std::vector<float> v{1.0f, 2.0f};
    EXPECT_TRUE(rt::all_finite({a, b, n, v}));
    v[1] = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(rt::all_finite({a, b, n, v}));
    v[1] = 0.0f;
    b = std::nan("");
    EXPECT_FALSE(rt::all_finite({a, b}));
    // As a read leaves them.
    EXPECT_EQ(rt::read_list("1e999 1.0", {a, b}), 0);
    EXPECT_FALSE(rt::all_finite({a, b}));
}

} // namespace
