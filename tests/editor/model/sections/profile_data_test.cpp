#include "editor/model/sections/profile_data.h"

#include <gtest/gtest.h>

#include "engine/model/run_globals.h"
#include "tests/engine/support/small_model.h"

namespace g = lkrn_run_globals;
namespace v = lkrn_vosil;

namespace {

using Profile_Data_Test = lkrn_test::Small_Model_Test;

// Within 0.0001 of an anode's Kalpha1 the combo shows it, otherwise "User Defined".
TEST_F(Profile_Data_Test, AnodeOfAWavelength) {
    const struct {
        float lambda1;
        int entry;
    } cases[] = {{1.54056f, 4}, {1.54059f, 4}, {1.5407f, 1}, {0.70932f, 5},
                 {2.28988f, 2}, {1.65805f, 8}, {1.909f, 1},  {0.0f, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(v::Anode_Entry_For(c.lambda1), c.entry) << c.lambda1;
}

// A name without a dot keeps the extension, one with a dot splits at the last dot of its file
// name, the extension cut to 6 characters.
TEST_F(Profile_Data_Test, DataFileNames) {
    const struct {
        const char *typed, *base, *extension;
    } cases[] = {{"run", "run", ".gsas"},           {"run.xy", "run", ".xy"},
                 {"a.b.xye", "a.b", ".xye"},        {"scan.xrdmlx", "scan", ".xrdml"},
                 {"/d.1/run", "/d.1/run", ".gsas"}, {"", "", ".gsas"},
                 {"  run.xy ", "run", ".xy"}};
    for (const auto &c : cases) {
        g::Run_File_Names[1] = "held";
        g::Data_File_Extension(1) = ".gsas";
        v::Store_Data_File_Name(1, c.typed);
        EXPECT_EQ(g::Run_File_Names[1], c.base) << c.typed;
        EXPECT_EQ(g::Data_File_Extension(1), c.extension) << c.typed;
    }
}

} // namespace
