// The profile-intensity file of an annealing run, and the phase loop's stop.
#include "engine/control_file/pcr_parameters.h"

#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include <algorithm>

#include "library/runtime/format.h"
#include "tests/engine/control_file/pcr_test_support.h"

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using lkrn_test::Pcr_Test;

namespace {

// The point number n is written twice, followed by the first and last reflection. The position X
// is 10 times n, so the second point is expected at 20.
std::string point(int n, int r1, int r2, float yobs, float sigma2) {
    return rt::write_fmt("(4i6,7f12.3)",
                         {n, n, r1, r2, yobs, sigma2, 1.0f, 2.0f, 10.0f * n, 0.0f, 0.0f}) +
           "\n";
}

// Writes the values 1 to n, eight to a line, so Contrib[i] must come back as i + 1. Eleven values
// take a line of eight and one of three. The 24 blanks match the four integers of six columns on
// the point line.
std::string contributions(int n) {
    std::string s;
    for (int k = 0; k < n; k += 8) {
        rt::OutList v;
        for (int m = k; m < std::min(n, k + 8); ++m)
            v.add(static_cast<float>(m + 1));
        s += std::string(24, ' ') + rt::write_fmt("(8f12.4)", v) + "\n";
    }
    return s;
}

class Spr_File : public Pcr_Test {
protected:
    void SetUp() override {
        Pcr_Test::SetUp();
        // The reflection limit must be known before reading, because the stored indices are
        // counted down from it.
        lkrn_run_dimensions::Run_Dimensions.MaxREFLX = 20000;
        t::Num_Ref = 0;
        t::Spr_File_Name[0] = "prof";
    }
    // The error code lives in shared state, so each test sets it to 0 before calling the reader.
    static int code() { return lkrn_string_utilities::FindFMT_State.error_code; }
};

// The second line promises 3 points and 20 reflections and names the unit of X.
const std::string Head = "profile points\n     3    20 2Theta\n! head\n! head\n";

} // namespace

TEST_F(Spr_File, PointsAndContributions) {
    // The number of contributions must match the reflection range: 1 to 11 needs eleven and 5 to 6
    // needs two. The third point has none, since the list ends there.
    lkrn_test::write_file("prof.spr", Head + point(1, 1, 11, 100, 4) + contributions(11) +
                                          point(2, 5, 6, 50, 2) + contributions(2) +
                                          point(3, 19, 21, 10, 6));
    lkrn_string_utilities::FindFMT_State.error_code = 0;
    lkrn_pcr_parameters::Read_Profile_Intensity_File(1);
    EXPECT_EQ(code(), 0);
    const auto &d = t::Profile_Point_Data;
    EXPECT_EQ(t::Num_Ref, 20);
    EXPECT_EQ(d.X_Unit, "2Theta");
    // The third point reaches reflection 21 > 20: the list ends before it, its
    // sigma2 still counts and the mean divides by the count of line 2.
    EXPECT_EQ(d.Point_Count, 2);
    // The mean is (4 + 2 + 6) / 3 = 4, whereas the sum of Yobs is 100 + 50 and leaves out the
    // third point's 10.
    EXPECT_FLOAT_EQ(d.Mean_Sigma2, 4.0f);
    EXPECT_EQ(d.Sum_Yobs, 150.0f);
    const auto &p1 = d.points[0];
    EXPECT_EQ(p1.N_Contrib, 11);
    EXPECT_EQ(p1.Contrib[7], 8.0f);
    EXPECT_EQ(p1.Contrib[10], 11.0f);
    // Reflection r is stored as 20001 - r, so 1 becomes 20000 and 11 becomes 19990, and the first
    // index is the larger one.
    EXPECT_EQ(p1.First_Ref_Index, 20000);
    EXPECT_EQ(p1.Last_Ref_Index, 19990);
    EXPECT_EQ(d.points[1].Contrib[1], 2.0f);
    EXPECT_EQ(d.points[1].X, 20.0f);
}

TEST_F(Spr_File, Failures) {
    struct Case {
        std::string name, file_text, message;
    };
    // "missing" has no extension and is reported with .spr added, while "bad.pts" keeps its own.
    const Case cases[] = {
        {"missing", "", " Error reading the profile intensity file: missing.spr"},
        {"bad.pts", Head + point(1, 5, 3, 1, 1),
         " => Point 1 of bad.pts: the last reflection is before the first"},
        {"bad.pts", Head + "   1   1   x\n", " => Point 1 of bad.pts: unreadable point line"},
    };
    for (const auto &c : cases) {
        // An empty text means that no file is written, which makes the first case a missing file
        // and not an empty one.
        if (!c.file_text.empty())
            lkrn_test::write_file(c.name, c.file_text);
        t::Spr_File_Name[0] = c.name;
        lkrn_string_utilities::FindFMT_State.error_code = 0;
        lkrn_pcr_parameters::Read_Profile_Intensity_File(1);
        EXPECT_EQ(code(), 100) << c.name;
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    }
    // A file with no points is valid: the mean must come out as 0 without a division by the count.
    lkrn_test::write_file("none.spr", "x\n     0     5 TOF\n");
    t::Spr_File_Name[0] = "none";
    lkrn_string_utilities::FindFMT_State.error_code = 0;
    lkrn_pcr_parameters::Read_Profile_Intensity_File(1);
    EXPECT_EQ(code(), 0);
    EXPECT_EQ(t::Profile_Point_Data.Point_Count, 0);
    EXPECT_EQ(t::Profile_Point_Data.Mean_Sigma2, 0.0f);
}
