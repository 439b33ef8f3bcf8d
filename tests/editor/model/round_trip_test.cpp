// Pattern and phase operations on the shipped examples under the editor's limits, written
// back as control files and read again.
#include <gtest/gtest.h>

#include <string>

#include "editor/model/editor_model.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/resize/delete_pattern.h"
#include "engine/resize/resize.h"
#include "tests/engine/control_file/write_pcr_support.h"

namespace t = lkrn_engine_tables;
namespace rd = lkrn_run_dimensions;

namespace {

class Editor_Round_Trip_Test : public lkrn_test::Write_Pcr_Test {
protected:
    void SetUp() override {
        Write_Pcr_Test::SetUp();
        lkrn_editor_model::Set_Editor_Limits();
        lkrn_test::write_file("LaMnO3_50k.gsas", "");
    }
    void TearDown() override {
        t::Pattern_Limit = t::Max_Patterns;
        rd::Dimension_File_Folder = rd::Dimension_Folder::Kestrand;
        Write_Pcr_Test::TearDown();
    }
    static std::string example(const std::string &name) {
        return lkrn_test::read_file(std::string(LATKERN_TEST_DATA) + "/../../examples/" + name);
    }
    // The text after the separator line of phase ph, to the next phase's.
    static std::string phase_block(const std::string &text, int ph) {
        const std::string head = "!  Data for PHASE number:   " + lkrn_runtime::int_text(ph);
        const auto a = text.find(head);
        if (a == std::string::npos)
            return {};
        const auto body = text.find('\n', a);
        const auto b = text.find("!  Data for PHASE number:", body);
        return text.substr(body, b == std::string::npos ? std::string::npos : b - body);
    }
};

} // namespace

// A copy of the one pattern with its range changed, then the original deleted: the file
// written is the original with the changed range.
TEST_F(Editor_Round_Trip_Test, CopiedPatternWithANewRangeReplacesTheOriginal) {
    const std::string pcr = example("pbso4n/pbso4n.pcr");
    ASSERT_EQ(read(pcr), 0) << last_message();
    t::Thmax[0] = 150.0f;
    const std::string expected = write_back();
    ASSERT_NE(expected.find("150.0000"), std::string::npos) << expected;

    ASSERT_EQ(read(pcr), 0) << last_message();
    lkrn_resize::Copy_Pattern(1);
    rd::Run_Dimensions.NPATT = 2;
    t::Thmax[1] = 150.0f;
    lkrn_delete_pattern::Delete_Pattern(1);
    rd::Run_Dimensions.NPATT = 1;
    EXPECT_TRUE(lkrn_test::Captured_Messages.empty()) << lkrn_test::captured_text();
    EXPECT_EQ(write_back(), expected);
}

// The nuclear phase of the two-phase LaMnO3 file deleted: what is written and read again is
// the magnetic phase alone, its operators, moments and codewords as they were.
TEST_F(Editor_Round_Trip_Test, DeletingTheNuclearPhaseLeavesTheMagneticOne) {
    ASSERT_EQ(read(example("lamno3n/lamno3n_two_phases.pcr")), 0) << last_message();
    const std::string both = write_back();
    const auto magnetic = t::Phase_Header[1];
    const auto symmetry = t::Phase_Symmetry[1];
    lkrn_resize::Delete_Phase(1);
    EXPECT_TRUE(lkrn_test::Captured_Messages.empty()) << lkrn_test::captured_text();
    t::Nph = 1;
    const std::string one = write_back();
    ASSERT_EQ(read(one), 0) << last_message() << "\n" << one;
    EXPECT_EQ(t::Nph, 1);
    EXPECT_EQ(t::Phase_Header[0].Jbt, magnetic.Jbt);
    EXPECT_EQ(t::Phase_Header[0].Nat, magnetic.Nat);
    EXPECT_EQ(t::Phase_Symmetry[0].NumOps, symmetry.NumOps);
    const std::string block = phase_block(one, 1);
    ASSERT_FALSE(block.empty()) << one;
    EXPECT_EQ(block, phase_block(both, 2));
    EXPECT_EQ(write_back(), one);
}
