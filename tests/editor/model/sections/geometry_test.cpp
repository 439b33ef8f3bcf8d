#include "editor/model/sections/geometry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/run_globals.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace v = lkrn_vosil;
namespace fs = std::filesystem;

namespace {

class Geometry_Section_Test : public lkrn_test::Small_Model_Test {
protected:
    void TearDown() override {
        t::Cry = 0;
        g::Irf_File_Name(1).clear();
        Small_Model_Test::TearDown();
    }
};

// A resolution function needs its file: without a name nothing is stored. Each correction is
// stored only where the data kind and the calculation use it.
TEST_F(Geometry_Section_Test, FileNeededAndCorrectionsByKind) {
    t::Uni(1) = 0;
    t::AsyLim(1) = 180.0f;
    t::Iabscor(1) = 2;
    v::Pattern_Geometry typed = v::Load_Geometry(1);
    typed.res = 1;
    typed.ilo = 3;
    typed.irf_name = "";
    std::vector<std::string> messages;
    EXPECT_FALSE(v::Store_Geometry(1, typed, false, messages));
    EXPECT_EQ(t::Res(1), 0);
    EXPECT_EQ(t::Ilo(1), 0);

    typed.res = 0;
    typed.nor = 2;
    typed.sent0 = 5.0f;
    typed.asylim = 40.0f;
    typed.iabscor = 1;
    ASSERT_TRUE(v::Store_Geometry(1, typed, false, messages));
    EXPECT_EQ(t::Ilo(1), 3);
    EXPECT_EQ(t::Nor(1), 2);
    EXPECT_FLOAT_EQ(t::Sent0(1), 5.0f);
    EXPECT_FLOAT_EQ(t::AsyLim(1), 40.0f);
    EXPECT_EQ(t::Iabscor(1), 2); // 2-theta: no time-of-flight absorption

    t::Uni(1) = 1;
    t::Cry = 1;
    typed.sent0 = 9.0f;
    typed.asylim = 90.0f;
    ASSERT_TRUE(v::Store_Geometry(1, typed, false, messages));
    EXPECT_FLOAT_EQ(t::Sent0(1), 5.0f);
    EXPECT_FLOAT_EQ(t::AsyLim(1), 40.0f);
    EXPECT_EQ(t::Iabscor(1), 1);
    EXPECT_TRUE(messages.empty());
}

// Read at once, a file the reader cannot open is a message, never the end of the editor; the
// instrumental profile slots of every phase are left to the file all the same.
TEST_F(Geometry_Section_Test, ResolutionFileReadAtOnce) {
    t::Phase_Param_Table.value(1, 60, 1) = 0.25f;
    t::Phase_Param_Table.value(16, 14, 1) = 0.5f;
    t::Phase_Param_Table.value(1, 38, 1) = 0.75f; // not instrumental
    v::Pattern_Geometry typed = v::Load_Geometry(1);
    typed.res = 1;
    typed.irf_name = (fs::temp_directory_path() / "no_such_dir_here" / "missing.irf").string();
    std::vector<std::string> messages;
    ASSERT_TRUE(v::Store_Geometry(1, typed, true, messages));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(g::Irf_File_Name(1), typed.irf_name);
    EXPECT_EQ(t::Phase_Param_Table.value(1, 60, 1), 0.0f);
    EXPECT_EQ(t::Phase_Param_Table.value(16, 14, 1), 0.0f);
    EXPECT_FLOAT_EQ(t::Phase_Param_Table.value(1, 38, 1), 0.75f);
    // Not read: the slots keep their values.
    t::Phase_Param_Table.value(1, 60, 1) = 0.25f;
    messages.clear();
    ASSERT_TRUE(v::Store_Geometry(1, typed, false, messages));
    EXPECT_TRUE(messages.empty());
    EXPECT_FLOAT_EQ(t::Phase_Param_Table.value(1, 60, 1), 0.25f);
}

} // namespace
