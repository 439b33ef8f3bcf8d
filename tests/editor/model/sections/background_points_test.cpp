#include "editor/model/sections/background_points.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "editor/model/sections/background.h"
#include "engine/model/engine_tables.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
namespace v = lkrn_vosil;
namespace fs = std::filesystem;

namespace {

class Background_Points_Section_Test : public lkrn_test::Small_Model_Test {
protected:
    void SetUp() override {
        Small_Model_Test::SetUp();
        dir = fs::temp_directory_path() /
              ("background_points_" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        Small_Model_Test::TearDown();
    }
    std::string file(const char *name, const std::string &text) const {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
    fs::path dir;
};

// Point j is pattern slot 13 + j; a missing value stores nothing, codes are stored for linear
// interpolation only, and Nba becomes the signed count.
TEST_F(Background_Points_Section_Test, StoredAllAtOnceWithTheSignedCount) {
    v::Store_Signed_Nba(1, 7);
    t::Pattern_Globals.code(1, 14) = 411.0f;
    v::Background_Points typed{false, {{10.f, 100.f, 1.f}, {20.f, std::nullopt, 0.f}}};
    EXPECT_FALSE(v::Store_Background_Points(1, typed));
    EXPECT_EQ(v::Signed_Nba(1), 7);
    EXPECT_FLOAT_EQ(t::Background_Position(1)[0], 0.0f);

    typed.points[1].height = 105.f;
    ASSERT_TRUE(v::Store_Background_Points(1, typed));
    EXPECT_EQ(v::Signed_Nba(1), 2);
    EXPECT_FLOAT_EQ(t::Background_Position(1)[1], 20.f);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.value(1, 15), 105.f);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 14), 1.f);

    // Two spline points would store Nba -2, Fourier filtering; five -5, the Chebyshev series.
    typed.splines = true;
    typed.points[0].code = 0.0f;
    EXPECT_FALSE(v::Store_Background_Points(1, typed));
    EXPECT_EQ(v::Signed_Nba(1), 2);
    for (float x : {30.f, 40.f, 50.f})
        typed.points.push_back({x, 110.f, 0.f});
    EXPECT_FALSE(v::Store_Background_Points(1, typed));
    EXPECT_EQ(v::Signed_Nba(1), 2);
    typed.points.push_back({60.f, 115.f, 0.f});
    ASSERT_TRUE(v::Store_Background_Points(1, typed));
    EXPECT_EQ(v::Signed_Nba(1), -6);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 14), 1.f);
    const v::Background_Points now = v::Load_Background_Points(1);
    EXPECT_TRUE(now.splines);
    ASSERT_EQ(now.points.size(), 6u);
    EXPECT_EQ(now.points[1].height, 105.f);
    // A function's slots are coefficients, not points.
    for (int nba : {-5, -1, 0, 1}) {
        v::Store_Signed_Nba(1, nba);
        EXPECT_TRUE(v::Load_Background_Points(1).points.empty()) << nba;
    }
    // A count past the model's points gives what it holds.
    v::Store_Signed_Nba(1, 1000);
    EXPECT_EQ(v::Load_Background_Points(1).points.size(), std::size_t(t::Max_Background_Points));
}

// Comments, blank lines and lines without two or three numbers are skipped; a third number
// is the code and makes the points splines; the model's 277 points stop the reading.
TEST_F(Background_Points_Section_Test, ImportFromABgrFile) {
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += std::to_string(i + 1) + " 5.0\n";
    const struct {
        std::string path;
        int n;
        bool splines, truncated;
        float x1, y1, code1;
    } cases[] = {
        {file("part.bgr", "! a comment\n\n 10.0 55.0\n20.0 60.0 31.0\nnot numbers\n"), 2, true,
         false, 10.f, 55.f, 0.f},
        {file("two.bgr", "30.0 70.0\n40.0 80.0\n"), 2, false, false, 30.f, 70.f, 0.f},
        {file("codes.bgr", "1 2 41\n"), 1, true, false, 1.f, 2.f, 41.f},
        {file("many.bgr", many), t::Max_Background_Points, false, true, 1.f, 5.f, 0.f},
        {(dir / "missing.bgr").string(), 0, true, false, 1.f, 5.f, 0.f},
    };
    for (const auto &c : cases) {
        bool splines = false, truncated = false;
        EXPECT_EQ(v::Import_Background_File(1, c.path, splines, truncated), c.n) << c.path;
        EXPECT_EQ(splines, c.splines) << c.path;
        EXPECT_EQ(truncated, c.truncated) << c.path;
        EXPECT_FLOAT_EQ(t::Background_Position(1)[0], c.x1) << c.path;
        EXPECT_FLOAT_EQ(t::Pattern_Globals.value(1, 14), c.y1) << c.path;
        EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 14), c.code1) << c.path;
    }
    EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 15), 0.f);
}

} // namespace
