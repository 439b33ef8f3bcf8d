#include "editor/model/sections/profile_data.h"

#include <gtest/gtest.h>

#include "engine/model/engine_tables.h"
#include "engine/model/run_globals.h"
#include "tests/engine/support/small_model.h"

namespace g = lkrn_run_globals;
namespace t = lkrn_engine_tables;
namespace v = lkrn_vosil;

namespace {

using Profile_Data_Test = lkrn_test::Small_Model_Test;

// Within 0.0001 of an anode's Kalpha1 the combo shows it, otherwise "User Defined".
TEST_F(Profile_Data_Test, AnodeOfAWavelength) {
    const struct {
        float lambda1;
        int entry;
    } cases[] = {{1.54056f, 4}, {1.54059f, 4}, {1.5407f, 1}, {0.70932f, 5},
                 {2.28976f, 2}, {1.65791f, 8}, {1.909f, 1},  {0.0f, 1}};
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

// GSAS neutron data at 1.909 A with a Pseudo-Voigt shape load as their list entries; what did
// not read keeps the model's value, a negative ratio is kept as its magnitude and flagged.
TEST_F(Profile_Data_Test, EntriesAndWhatDidNotRead) {
    t::Single_Pattern_Layout = false;
    g::Run_File_Names[1] = "PBSO4";
    g::Data_File_Extension(1) = ".CWN";
    t::Ins(1) = 12;
    t::Job(1) = 1;
    t::Uni(1) = 0;
    t::Npr(1) = 5;
    t::Lambda(1)[0] = 1.909f;
    t::Thmin(1) = 10.0f;
    v::Profile_Data d = v::Load_Profile_Data(1, ".dat");
    EXPECT_EQ(d.file, "PBSO4.CWN");
    EXPECT_EQ(d.format, 13);
    EXPECT_EQ(d.job, 2);
    EXPECT_EQ(d.variable, 1);
    EXPECT_EQ(d.shape, 7);
    EXPECT_EQ(d.lambda1, 1.909f);

    d.format = 0;
    d.job = 3;
    d.lambda1 = 1.5f;
    d.ratio = -0.5f;
    d.min.reset();
    d.shape = 5;
    v::Store_Profile_Data(1, d);
    EXPECT_EQ(t::Ins(1), 12);
    EXPECT_EQ(t::Job(1), -1);
    EXPECT_FLOAT_EQ(t::Lambda(1)[0], 1.5f);
    EXPECT_FLOAT_EQ(t::Lambda_Weight(1)[1], 0.5f);
    EXPECT_EQ(t::Second_Wavelength_Flag(1), 1);
    EXPECT_FLOAT_EQ(t::Thmin(1), 10.0f);
    EXPECT_EQ(t::Npr(1), 8);

    // Time of flight: no wavelengths; the single-pattern layout shows the code.
    t::Lambda(1)[0] = 1.909f;
    d.variable = 2;
    d.lambda1 = 2.0f;
    v::Store_Profile_Data(1, d);
    EXPECT_EQ(t::Uni(1), 1);
    EXPECT_FLOAT_EQ(t::Lambda(1)[0], 1.909f);
    g::Run_File_Names[0] = " pbso4n ";
    t::Single_Pattern_Layout = true;
    EXPECT_EQ(v::Load_Profile_Data(1, ".csv").file, "pbso4n.csv");
    // Npr 13 has no entry of its own.
    t::Npr(1) = 13;
    EXPECT_EQ(v::Load_Profile_Data(1, "").shape, 0);
}

} // namespace
