#include "editor/model/sections/geometry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/control_file/pcr_openings.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_globals.h"
#include "tests/engine/support/capture_roles.h"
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

// The reader opens the file through the front end's run-file role, as vosil's roles do: a
// full path is read where it points. The test roles open nothing and the reader meets the
// end of an unopened file.
TEST_F(Geometry_Section_Test, ResolutionFileByItsFullPath) {
    const fs::path file = fs::temp_directory_path() / "edit_geometry_full_path.irf";
    std::ofstream(file) << "Copper tube\nJOBT XRAY\nWAVE 1.540560 1.544330 0.5\n";
    v::Pattern_Geometry typed = v::Load_Geometry(1);
    typed.res = 1;
    typed.irf_name = file.string();
    std::vector<std::string> messages;
    ASSERT_TRUE(v::Store_Geometry(1, typed, true, messages));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("end of file"), std::string::npos) << messages[0];

    auto roles = lkrn_test::capture_roles();
    roles.Open_Run_Files = [](int nopf, int p, int) {
        if (nopf == 13)
            lkrn_pcr_openings::Open_Resolution_File(p);
    };
    lkrn_front_end::install_roles(roles);
    messages.clear();
    ASSERT_TRUE(v::Store_Geometry(1, typed, true, messages));
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_FLOAT_EQ(t::Lambda(1)[0], 1.54056f);
    EXPECT_FLOAT_EQ(t::Lambda(1)[1], 1.54433f);
    fs::remove(file);
}

} // namespace
