// Values a user's file keeps: the same digits whatever locale the C library of the program
// runs in (a windowed program takes the user's, a decimal comma's included).
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "library/runtime/format_kept.h"
#include "library/runtime/process.h"
#include "tests/support/fortran_reads.h"

namespace {

namespace fs = std::filesystem;
namespace rt = lkrn_runtime;

// The C library's numbers under de_DE.UTF-8, compiled into a folder of the test, for as
// long as the object lives; everything as it was afterwards.
class Comma_Numbers {
public:
    Comma_Numbers() {
        folder_ = fs::path(::testing::TempDir()) / ("kept_locale_" + std::to_string(getpid()));
        fs::create_directories(folder_);
        if (!fs::exists("/usr/share/i18n/locales/de_DE"))
            return;
        const std::vector<std::string> make{
            "localedef", "-i", "de_DE", "-f", "UTF-8", (folder_ / "de_DE.UTF-8").string()};
        rt::run_process(make, (folder_ / "localedef.log").string());
        if (const char *p = std::getenv("LOCPATH"))
            old_path_ = p;
        old_numbers_ = std::setlocale(LC_NUMERIC, nullptr);
        setenv("LOCPATH", folder_.c_str(), 1);
        active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
    ~Comma_Numbers() {
        std::setlocale(LC_NUMERIC, old_numbers_.c_str());
        if (old_path_)
            setenv("LOCPATH", old_path_->c_str(), 1);
        else
            unsetenv("LOCPATH");
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    bool active() const { return active_; }

private:
    fs::path folder_;
    std::optional<std::string> old_path_;
    std::string old_numbers_ = "C";
    bool active_ = false;
};

struct Kept_Case {
    std::vector<float> values;
    const char *edit, *text;
};

// Hand results: the field's decimals where they give the value back, else the fewest more.
const Kept_Case Cases[] = {
    {{5.64f, 5.64f, 90.0f}, "f10.4", "    5.6400    5.6400   90.0000"},
    {{0.5f, 0.0f, -0.25f}, "f8.4", "  0.5000  0.0000 -0.2500"},
    {{0.00612345f}, "f9.5", " 0.00612345"},
    {{0.413909f}, "f10.4", "  0.413909"},
    {{1.0f, 12345.5f}, "f9.2", "     1.00 12345.50"},
    {{0.125f, 2.5e-7f}, "g12.4", "  0.1250      0.2500E-06"},
};

TEST(Values_Kept, TheDigitsOfTheFileUnderCAndUnderADecimalComma) {
    for (const auto &c : Cases)
        EXPECT_EQ(rt::write_values_kept(c.values, c.edit), c.text) << c.edit;
    const Comma_Numbers comma;
    if (!comma.active())
        GTEST_SKIP() << "no de_DE locale could be made (localedef and its sources)";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    for (const auto &c : Cases)
        EXPECT_EQ(rt::write_values_kept(c.values, c.edit), c.text) << c.edit << " under de_DE";
}

// Values wider than their field (a cell of 10^4 A, a matrix or a scale of 10^7, a negative of
// seven figures) and values that fill it to its first column: each number stands after a
// blank, no field is stars, and gfortran reads every value back as held. Before, a number
// that filled its field ran into the one before it, and one of eight figures before the point
// in an F12.4 field was written as stars at every number of decimals.
TEST(Values_Kept, WideValuesStandApartAndReadBackThroughFortran) {
    struct Wide_Case {
        std::vector<float> values;
        const char *edit;
    };
    const Wide_Case cases[] = {
        {{12345.678f, 12345.678f, 23456.789f}, "f10.4"},
        {{12345.678f, 12345.678f, 90.0f}, "f12.6"},
        {{1.0e7f, -1234567.0f, 0.5f}, "f12.4"},
        {{1.0e9f, 1.0e6f, -1.0e6f}, "f15.5"},
        {{100.5f, -10.25f, 99.75f}, "f8.4"},
        {{3.0e38f, -3.0e38f, 1.0e-30f}, "f12.4"},
        {{-1234.5f, 1.0e20f, -1.0e-20f}, "g11.4"},
        {{-0.1234e10f, 0.25f}, "g11.4"},
        {{1000.0f, -999.5f, 0.00001f}, "f9.5"},
    };
    std::vector<std::string> texts;
    std::vector<int> counts;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.edit);
        const std::string text = rt::write_values_kept(c.values, c.edit);
        EXPECT_EQ(text.find('*'), std::string::npos) << text;
        // Every number after a blank: as many words as values.
        std::istringstream words(text);
        std::size_t n = 0;
        for (std::string w; words >> w;)
            ++n;
        EXPECT_EQ(n, c.values.size()) << text;
        EXPECT_EQ(text.front(), ' ') << text;
        texts.push_back(text);
        counts.push_back(static_cast<int>(c.values.size()));
    }
    if (!lkrn_test::fortran_reads_available())
        GTEST_SKIP() << "gfortran not available";
    const auto read = lkrn_test::fortran_reads(texts, counts);
    ASSERT_EQ(read.size(), texts.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(read[i].iostat, 0);
        EXPECT_EQ(read[i].values, cases[i].values);
    }
}

// Hand results of the widening: the field's decimals, one blank before the number.
TEST(Values_Kept, AWideNumberKeepsTheFieldsDecimalsAfterOneBlank) {
    EXPECT_EQ(rt::write_values_kept(std::vector<float>{1.0e7f, 0.5f}, "f12.4"),
              " 10000000.0000      0.5000");
    EXPECT_EQ(rt::write_values_kept(std::vector<float>{12345.678f, 1.0f}, "f10.4"),
              " 12345.6777    1.0000");
    EXPECT_EQ(rt::write_values_kept(std::vector<float>{-1234567.0f}, "f12.4"), " -1234567.0000");
}

// A reader of a file's own that sums its digits one by one in single precision, each times
// a power of ten, as a hand-written number reader does: it misses the nearest float by a few
// steps for many texts.
float digit_by_digit(const std::string &text) {
    std::size_t i = 0;
    float sign = 1.0f;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        sign = text[i++] == '-' ? -1.0f : 1.0f;
    const std::size_t point = text.find('.', i);
    int power = static_cast<int>((point == std::string::npos ? text.size() : point) - i) - 1;
    float v = 0.0f;
    for (; i < text.size(); ++i) {
        if (text[i] == '.')
            continue;
        if (text[i] < '0' || text[i] > '9')
            return std::nanf("");
        float p = 1.0f;
        for (int k = 0; k < (power < 0 ? -power : power); ++k)
            p *= 10.0f;
        v += static_cast<float>(text[i] - '0') * (power < 0 ? 1.0f / p : p);
        --power;
    }
    return sign * v;
}

// Values that reader gave from texts of a file: each is written so that the reader gives it
// back (the C library's digits of 5.4300003 read as 5.430001 there, and so crept a step a
// save), and saved again it is the same text.
TEST(Values_Kept, ANumberOfAFileWithItsOwnReaderReadsBackThroughThatReader) {
    for (const char *text : {"5.43", "5.535441", "0.48775", "-0.0053", "0.45716012", "0.29687768",
                             "8.46468", "103.5", "1.23457", "0.333333", "12345.678"}) {
        SCOPED_TRACE(text);
        const float v = digit_by_digit(text);
        const std::string field = rt::write_values_kept({&v, 1}, "f12.4", digit_by_digit);
        const std::string number = field.substr(field.find_first_not_of(' '));
        EXPECT_EQ(digit_by_digit(number), v) << number;
        const float back = digit_by_digit(number);
        EXPECT_EQ(rt::write_values_kept({&back, 1}, "f12.4", digit_by_digit), field);
    }
    // A value typed in the layout's decimals is written as typed, whichever reader reads it.
    for (const auto &[typed, text] : {std::pair{0.9f, "  0.90000"}, std::pair{0.1f, "  0.10000"},
                                      std::pair{5.43f, "  5.43000"}})
        EXPECT_EQ(rt::write_values_kept({&typed, 1}, "f9.5", digit_by_digit), text);
    // Without a reader of its own, the C library's digits.
    const float v = 5.43f;
    EXPECT_EQ(rt::write_values_kept({&v, 1}, "f12.4"), "      5.4300");
}

} // namespace
