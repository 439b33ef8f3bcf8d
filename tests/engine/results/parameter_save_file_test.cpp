// The save rule on real files: a control file read, the rule applied, and the
// written file read back.
#include "engine/results/parameter_save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/codes/codewords.h"
#include "library/runtime/files.h"
#include "tests/engine/control_file/write_pcr_support.h"

namespace {

namespace t = lkrn_engine_tables;
namespace rg = lkrn_run_globals;
using lkrn_test::read_file;

// The tests differ mainly in Global_Chi2, set against a starting Initial_Chi2 of 10. A value of
// 11.5 still rewrites the control file and 12.5 does not, so the rule tolerates some rise in chi2
// and its limit lies between the two.
class Save_File_Test : public lkrn_test::Write_Pcr_Test {
protected:
    std::string text;
    void SetUp() override {
        Write_Pcr_Test::SetUp();
        text = lkrn_test::test_data("setup/neutron.pcr");
        // Reading comes before the assignments below because it sets Initial_Chi2 from the file,
        // as the second test shows; done later it would replace the 10.
        ASSERT_EQ(read(text), 0) << last_message();
        t::Initial_Chi2 = 10.0f;
        t::Pcr = 1;
        t::Cry = 0;
        rg::Sequential_Mode = 0;
        // Messages from the read are dropped, so that said() reports only what the save itself
        // wrote.
        lkrn_test::Captured_Messages.clear();
    }
    static bool said(const std::string &m) {
        const auto &c = lkrn_test::Captured_Messages;
        return std::find(c.begin(), c.end(), m) != c.end();
    }
};

TEST_F(Save_File_Test, AWorseFitGoesToTheNewFileAndTheControlFileStays) {
    rg::Global_Chi2 = 12.5f;
    lkrn_parameter_save::Save_Parameters(true);
    EXPECT_EQ(read_file("t.pcr"), text);
    ASSERT_TRUE(std::filesystem::exists("t.new"));
    EXPECT_NE(read_file("t.new").find("! Current global Chi2 (Bragg contrib.) ="),
              std::string::npos);
    EXPECT_TRUE(said(" W A R N I N G! "));
    // Pcr goes from 1 to 2 when the parameters have gone to t.new.
    EXPECT_EQ(t::Pcr, 2);
    EXPECT_FALSE(lkrn_runtime::unit_opened(1));
}

TEST_F(Save_File_Test, ABetterFitRewritesTheControlFileWithItsChi2AndHalvedMultipliers) {
    rg::Global_Chi2 = 11.5f;
    // The scale factor's multiplier halved by a guard during the cycles.
    lkrn_codewords::Decode_Codewords();
    // Decoding has split the codeword into a parameter number and a multiplier, so the multiplier
    // can be changed alone.
    const std::size_t scale = t::Phase_Param_Table_Type::index(1, 1, 1);
    // The joined codeword has to be taken before the halving below, as it is the base of the
    // expected value.
    const float code_before = lkrn_codewords::Join_Codeword(t::Phase_Param_Numbers[scale],
                                                            t::Phase_Param_Table.codes[scale]);
    ASSERT_GT(t::Phase_Param_Numbers[scale], 0);
    t::Phase_Param_Table.codes[scale] *= 0.5f;
    t::Phase_Param_Table.values[scale] = 1.25f;
    lkrn_parameter_save::Save_Parameters(true);
    EXPECT_FALSE(said(" W A R N I N G! "));
    EXPECT_FALSE(std::filesystem::exists("t.new"));
    const std::string written = read_file("t.pcr");
    EXPECT_NE(written, text);
    // The written file is read but not decoded, so the codes table holds joined codewords again.
    ASSERT_EQ(read(written), 0) << last_message();
    EXPECT_FLOAT_EQ(t::Initial_Chi2, 11.5f);
    EXPECT_FLOAT_EQ(t::Phase_Param_Table.values[scale], 1.25f);
    // Only the multiplier is halved. Halving the whole codeword would change the parameter number
    // too.
    const auto parts = lkrn_codewords::Split_Codeword(code_before);
    EXPECT_FLOAT_EQ(t::Phase_Param_Table.codes[scale],
                    lkrn_codewords::Join_Codeword(parts.n, 0.5f * parts.m));
}

TEST_F(Save_File_Test, AFailedWriteLeavesTheControlFileAndNamesIt) {
    rg::Global_Chi2 = 11.5f;
    lkrn_runtime::fail_next_write(28);
    lkrn_parameter_save::Save_Parameters(true);
    EXPECT_EQ(read_file("t.pcr"), text);
    int files = 0;
    // A name counts when it starts with "t."; a total of one means that t.pcr is alone and no
    // t.new or partly written file with that prefix was left.
    for (const auto &e : std::filesystem::directory_iterator("."))
        files += e.path().filename().string().rfind("t.", 0) == 0 ? 1 : 0;
    EXPECT_EQ(files, 1);
    EXPECT_TRUE(said(" => Error writing the control file t.pcr: " +
                     lkrn_runtime::iostat_message(28) + " (the file is unchanged)"));
    EXPECT_FALSE(lkrn_runtime::unit_opened(1));
}

} // namespace
