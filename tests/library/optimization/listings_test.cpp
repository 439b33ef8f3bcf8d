// The listings of a fit from a prepared module state, byte for byte: correlations, final
// lists, the cycle list, the agreement factors and the point file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "tests/library/optimization/lsq_test_util.h"

namespace {

using namespace lsq_test;
namespace rt = lkrn_runtime;

// Three free parameters whose correlations come out as 90 %, -95 % and 100.4 %; the
// curvature diagonal scales nothing in the result (it cancels).
void prepare(float k1 = 9.0f, float k2 = 16.0f) {
    lsq::lsq_curvature = Dense_Matrix<float>{{4, 0, 0}, {0, k1, 0}, {0, 0, k2}};
    // The listing turns this matrix into per cent in place, so it serves one listing. A second
    // call on the same state would take 90 for a fraction, which is why the tests below fill the
    // matrix again before they list again.
    lsq::lsq_correlation =
        Dense_Matrix<float>{{1.0f, 0.9f, -0.95f}, {0.9f, 1.0f, 1.004f}, {-0.95f, 1.004f, 1.0f}};
    lsq::lsq_free_names[0] = "Alpha";
    lsq::lsq_free_names[1] = "Beta";
    lsq::lsq_free_names[2] = "Gamma";
}

// Sets just the number of free parameters and the correlation limit in per cent; the other run
// conditions keep their defaults, since the listings here are checked on these two.
lsq::Lsq_Run_Conditions conditions(int n, int limit) {
    lsq::Lsq_Run_Conditions c;
    c.n_free = n;
    c.corr_limit_pct = limit;
    return c;
}

// Parameters 1, 3 and 4 refined, 2 fixed.
lsq::Lsq_Parameter_Vector four() {
    lsq::Lsq_Parameter_Vector vs;
    vs.n_par = 4;
    const char *names[4] = {"Alpha", "Fixed", "Beta", "Gamma"};
    // The codes work as flags here: three parameters share the value 1 and still count as three
    // free ones.
    const int codes[4] = {1, 0, 1, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        vs.name[i] = names[i];
        vs.code[i] = std::int16_t(codes[i]);
        // Gives the values 1.5, 3.0, 4.5 and 6.0 with deviations 0.01, 0, 0.03 and 0.04. A row
        // that mixed up the running number and the model number would therefore show a wrong
        // value: Gamma is free parameter 3 but model parameter 4.
        vs.value[i] = 1.5f * float(i + 1);
        vs.sigma[i] = codes[i] ? 0.01f * float(i + 1) : 0.0f;
    }
    return vs;
}

// Builds the expected line of one correlation. The limit comes in as text because a limit of 100
// or more is printed as "**"; the percentage takes four columns, so 90 becomes "  90". The first
// name stands right-aligned before the "&", the second left-aligned after it.
std::string pair(int pct, const char *limit, const char *a, const char *b) {
    return rt::write_fmt("(I4)", {pct}).insert(0, "    Correlation:") + " > " + limit +
           "% for parameters:   " + lkrn_text::fit_right(a, 40) + " & " + lkrn_text::fit(b, 40);
}

// Both kinds of final list print this block after the correlations, so the two tests share it.
const std::vector<std::string> final_heading = {
    "", "", "      FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS",
    "      --------------------------------------------------------", ""};

TEST(Listings, ModelParameterListWithTheCorrelationsAboveTheLimit) {
    prepare();
    const lsq::Lsq_Parameter_Vector vs = four();
    // The listing is collected by unit: the lambda receives a unit number and the text written
    // there comes back as lines. The chi-square 61.2846 has to be rounded to five significant
    // digits, 61.285.
    const auto lines =
        listing([&](int u) { lsq::info_lsq_lm_vs(61.2846f, u, conditions(3, 80), vs); });
    std::vector<std::string> want = {
        "",
        " => Correlation Matrix: ",
        "",
        pair(90, "80", "Alpha", "Beta"),
        pair(100, "80", "Beta", "Gamma"), // 100.4 % shows as 100; -95 % is never listed
        "",
        " => There are   2 values of Correlation > 80%",
    };
    want.insert(want.end(), final_heading.begin(), final_heading.end());
    // The second column is the model's number, so it runs 1, 3, 4 while the first runs 1, 2, 3;
    // the fixed parameter 2 has no row.
    const std::vector<std::string> rest = {
        "",
        "    #   Parameter name                       No.(Model)         Final-Value   Standard "
        "Deviation",
        "",
        "    1    Alpha" + std::string(35, ' ') + "     1             1.50000             0.01000",
        "    2    Beta" + std::string(36, ' ') + "     3             4.50000             0.03000",
        "    3    Gamma" + std::string(35, ' ') + "     4             6.00000             0.04000",
        "",
        " => Final value of Chi2:    61.285    ",
    };
    want.insert(want.end(), rest.begin(), rest.end());
    EXPECT_EQ(lines, want);
    // The matrix now holds the correlations in per cent.
    EXPECT_NEAR(lsq::lsq_correlation(0, 1), 90.0f, 1e-3f);
    EXPECT_NEAR(lsq::lsq_correlation(2, 2), 100.0f, 1e-3f);
    // The negative correlation is left out of the list but is still converted in the matrix, sign
    // included.
    EXPECT_NEAR(lsq::lsq_correlation(2, 0), -95.0f, 1e-3f);
}

TEST(Listings, FreeParameterListAndTheLimitCases) {
    struct Case {
        int n, limit;
        // The lines expected between the matrix heading and the final list, which are the part
        // that depends on n and the limit.
        std::vector<std::string> correlations;
    };
    // With n below 3 the matrix is still 3 by 3, and the unused rows must stay out: in the last
    // case 100.4 % of the second and third parameter is above 89 but is not listed. With n of 1 or
    // 0 there is no pair at all.
    const Case cases[] = {
        // A limit of 100 or more does not fit its I2 fields; 100.4 is above 100.
        {3,
         100,
         {pair(100, "**", "a2", "a3"), "", " => There are   1 values of Correlation > **%"}},
        {3, 101, {"", " => There is no correlations greater than **% "}},
        {1, 80, {"", " => There is no correlations greater than 80% "}},
        {0, 80, {"", " => There is no correlations greater than 80% "}},
        // Exactly 90 is not above 90.
        {2, 89, {pair(90, "89", "a1", "a2"), "", " => There are   1 values of Correlation > 89%"}},
    };
    for (const Case &k : cases) {
        // The listing of the pass before left the matrix in per cent, so it has to be made anew
        // for each case.
        prepare();
        lsq::lsq_correlation(0, 1) = lsq::lsq_correlation(1, 0) = 0.9f;
        const std::vector<float> v = {1.0f, 2.0f, 3.0f}, sv = {0.1f, 0.2f, 0.3f};
        const std::vector<std::string> names = {"a1", "a2", "a3"};
        // This variant takes bare vectors instead of a parameter vector, so its table has a single
        // number column and no model number. The vectors hold three entries in every case; n_free
        // decides how many are listed.
        const auto lines = listing(
            [&](int u) { lsq::info_lsq_lm_v(2.5f, u, conditions(k.n, k.limit), v, sv, names); });
        std::vector<std::string> want = {"", " => Correlation Matrix: ", ""};
        want.insert(want.end(), k.correlations.begin(), k.correlations.end());
        want.insert(want.end(), final_heading.begin(), final_heading.end());
        want.push_back("");
        want.push_back("    Parameter name     No.(LSQ)         Final-Value   Standard Deviation");
        want.push_back("");
        // For n of 0 no row is added, and the list consists of its headings and the chi-square.
        for (int i = 0; i < k.n; ++i)
            want.push_back(
                "    " + lkrn_text::fit(names[std::size_t(i)], 40) +
                rt::write_fmt("(I6,2F20.5)", {i + 1, v[std::size_t(i)], sv[std::size_t(i)]}));
        want.push_back("");
        want.push_back(" => Final value of Chi2:    2.5000    ");
        EXPECT_EQ(lines, want) << k.n << " " << k.limit;
    }
}

TEST(Listings, NonPositiveCurvatureDiagonalsScaleByOne) {
    // A zero and a negative diagonal would divide by zero and take a root of a negative
    // number; they scale with 1, as the fit scaled them.
    prepare(0.0f, -4.0f);
    const auto lines =
        listing([&](int u) { lsq::info_lsq_lm_vs(1.0f, u, conditions(3, 80), four()); });
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[3], pair(90, "80", "Alpha", "Beta"));
    EXPECT_EQ(lines[4], pair(100, "80", "Beta", "Gamma"));
    // The pair at -95 % is never listed, so a NaN there would not show in the lines. The matrix
    // itself is examined for that reason.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_TRUE(std::isfinite(lsq::lsq_correlation(std::size_t(i), std::size_t(j))));
}

TEST(Listings, CycleList) {
    lsq::Lsq_Parameter_Vector vs;
    vs.n_par = 3;
    vs.code[0] = 1;
    vs.code[2] = 2;
    // The assignment shrinks the vector to three elements; the resize brings it back to its full
    // length with zeros behind them.
    vs.value = {1.0f, 7.0f, -2.0f};
    vs.value.resize(lsq::Max_Free_Par);
    vs.sigma[0] = 0.5f;
    // Dividing the shift by this deviation would give about -1.25e35, far too wide for the column.
    // The first parameter shows the normal case: 0.25 / 0.5 = 0.5.
    vs.sigma[2] = 1.0e-36f;
    // Shifts and new values are indexed by the model's parameter, names by the free parameter.
    // Parameter 3 therefore has its shift at index 2 but its name, "Short-*", at index 1.
    lsq::lsq_shift[0] = 0.25f;
    lsq::lsq_shift[2] = -0.125f;
    lsq::lsq_new_value[0] = 1.25f;
    lsq::lsq_new_value[2] = -2.125f;
    lsq::lsq_free_names[0] = "A_name_of_thirty_characters_";
    lsq::lsq_free_names[0] += "xy";
    lsq::lsq_free_names[1] = "Short-*";
    const auto lines = listing([&](int u) { lsq::output_cyc(3, u, 12.3456f, vs); });
    const std::vector<std::string> want = {
        "",
        "",
        " => Cycle No.:    3  Chi2 =     12.345600",
        "",
        "",
        "              Name-Par       No.      Old-Value          Change        New-Value         "
        "Sigma        Change/Sigma",
        "",
        // A25 keeps the first 25 characters of " " + the name.
        " A_name_of_thirty_charact     1         1.000000        0.250000        1.250000        "
        "0.500000        0.500000",
        // A deviation of 1e-36 or less gives a ratio of 0.
        "                  Short-*     3        -2.000000       -0.125000       -2.125000        "
        "0.000000        0.000000",
    };
    EXPECT_EQ(lines, want);
}

// A temporary working folder, left on destruction.
struct In_Temp_Folder {
    // Initialised before the constructor's body runs, so it holds the folder that was current
    // before the change.
    std::filesystem::path old = std::filesystem::current_path(), dir;
    In_Temp_Folder() {
        // The process number keeps test processes that run at the same time from sharing one
        // LM_fit.xy.
        dir = std::filesystem::path(::testing::TempDir()) /
              ("lsq_listings_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }
    ~In_Temp_Folder() {
        // Leaves the folder first, so that the working folder is not the one being deleted.
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
};

// A file that cannot be opened gives an empty vector, so a missing file shows up as a failed
// comparison.
std::vector<std::string> file_lines(const std::string &name) {
    std::ifstream in(name);
    std::vector<std::string> out;
    std::string l;
    while (std::getline(in, l))
        out.push_back(l);
    return out;
}

TEST(Listings, AgreementFactorsFromDoubleSumsAndThePointFile) {
    // The point file is written under a relative name, so the folder is changed before the first
    // listing.
    In_Temp_Folder here;
    // 2^24 and a thousand 1s: a single-precision sum would lose every 1.
    const std::size_t n = 1001;
    std::vector<float> x(n), y(n, 168.0f), yc(n, 167.0f), w(n, 1.0f);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = 0.5f * float(i);
    y[0] = 0.0f;
    yc[0] = 16777216.0f;
    // This small weight brings the first squared difference, 2^48, down to about 281475, so that
    // the other thousand points still count in the weighted sum. In the point file it appears as a
    // sigma of 1 / sqrt(1e-9) = 31622.78.
    w[0] = 1.0e-9f;
    lsq::lsq_curvature = Dense_Matrix<float>{{2.0f}};
    lsq::lsq_correlation = Dense_Matrix<float>{{1.0f}};
    lsq::lsq_free_names[0] = "Scale";
    lsq::Lsq_Parameter_Vector vs;
    vs.n_par = 1;
    vs.code[0] = 1;
    vs.name[0] = "Scale";
    vs.value[0] = 3.0f;
    vs.sigma[0] = 0.5f;
    const lsq::Lsq_Run_Conditions c = conditions(1, 80);

    const auto lines =
        listing([&](int u) { lsq::info_lsq_output(4.0f, 1.0e-5f, int(n), x, y, yc, w, u, c, vs); });
    // Sy = 168000, Sa = 2^24 + 1000 (9986.438 from a single-precision sum), Sw = 1e-9 2^48 + 1000 =
    // 282474.98 (its first term formed in single precision: 281474.97).
    const double sa = 16778216.0, sy = 168000.0;
    const double sw = double(1.0e-9f * (16777216.0f * 16777216.0f)) + 1000.0;
    // The three factors share the plain sum of the observations as denominator. The 1000 under the
    // last root is 1001 points less the one refined parameter.
    const std::string factors = rt::write_fmt(
        "(3(A,F8.3))", {"  Rfact= ", 100.0 * sa / sy, "   Rwfact= ", 100.0 * std::sqrt(sw / sy),
                        "   Rex= ", 100.0 * std::sqrt(1000.0 / sy)});
    // Pins the expected numbers as literal text, since the string compared with the listing is
    // built by a format routine of the same library.
    EXPECT_EQ(factors, "  Rfact= 9987.033   Rwfact=  129.669   Rex=    7.715");
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], factors);
    EXPECT_EQ(lines[2], "");
    // The 1.0e-5 passed in vanishes at three decimals.
    EXPECT_EQ(lines[3], "  Final value of Marquardt F-Lambda =            0.000");
    EXPECT_EQ(lines[5], " => Correlation Matrix: ");
    EXPECT_EQ(lines.back(), " => Final value of Chi2:    4.0000    ");
    // Without the last argument no point file is written.
    EXPECT_FALSE(std::filesystem::exists("LM_fit.xy"));

    // The request writes the points, on a unit of its own when 22 is taken.
    ASSERT_EQ(rt::open_text_unit(22, "kept\n"), 0);
    // Back to a fraction, because the first listing left 100 here.
    lsq::lsq_correlation = Dense_Matrix<float>{{1.0f}};
    // A count of 3 limits the file to the first three points, although the vectors hold 1001.
    listing([&](int u) { lsq::info_lsq_output(4.0f, 0.0f, 3, x, y, yc, w, u, c, vs, true); });
    EXPECT_EQ(rt::unit_text(22), "kept\n");
    rt::close_unit(22);
    const auto points = file_lines("LM_fit.xy");
    const std::vector<std::string> want = {
        "!        X             Y-obs          Y-calc           Sigma",
        "          0.0000          0.0000   16777216.0000      31622.7773",
        "          0.5000        168.0000        167.0000          1.0000",
        "          1.0000        168.0000        167.0000          1.0000",
    };
    EXPECT_EQ(points, want);
}

} // namespace
