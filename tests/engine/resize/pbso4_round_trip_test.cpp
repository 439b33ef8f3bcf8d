// The PbSO4 neutron model through a copy or a deletion and the control-file
// writer: what the writer makes of the changed model reads back as the copy
// or the deletion says.
#include <gtest/gtest.h>

#include <string>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/resize/resize.h"
#include "tests/engine/control_file/write_pcr_support.h"

namespace t = lkrn_engine_tables;
namespace rd = lkrn_run_dimensions;

namespace {

// Tests read the example, change the model in memory, write it out and read that text again. Copy
// and delete leave the phase and pattern counts alone, so each test sets Nph or NPATT itself
// before calling the writer.
class Pbso4_Round_Trip_Test : public lkrn_test::Write_Pcr_Test {
protected:
    std::string example() { return lkrn_test::test_data("setup/neutron.pcr"); }
    // The text between the phase separator of phase ph and the next one.
    static std::string phase_block(const std::string &text, int ph) {
        // The block starts at the end of the heading line, so the phase number in the heading does
        // not enter a comparison of two phases. A phase without a heading gives an empty string.
        const std::string head = "!  Data for PHASE number:   " + lkrn_runtime::int_text(ph);
        const auto a = text.find(head);
        if (a == std::string::npos)
            return {};
        const auto body = text.find('\n', a);
        // Searching from the end of the heading line skips the phase's own heading; the last phase
        // runs to the end of the text.
        const auto b = text.find("!  Data for PHASE number:", body);
        return text.substr(body, b == std::string::npos ? std::string::npos : b - body);
    }
};

} // namespace

TEST_F(Pbso4_Round_Trip_Test, CopiedPhaseWritesAndReadsBackAsItsSource) {
    ASSERT_EQ(read(example()), 0) << last_message();
    const std::string original = write_back();
    lkrn_resize::Copy_Phase(1);
    ASSERT_TRUE(lkrn_test::Captured_Messages.empty());
    // The writer must see two phases, and the copy has left the count at 1.
    t::Nph = 2;
    const std::string two = write_back();
    std::string first = phase_block(two, 1);
    ASSERT_FALSE(first.empty()) << two;
    first = first.substr(0, first.rfind("!---")); // the separator before phase 2
    // The profile block of the pattern follows the last phase only.
    EXPECT_EQ(first, phase_block(two, 2).substr(0, first.size())) << two;
    ASSERT_EQ(read(two), 0) << last_message() << "\n" << two;
    ASSERT_EQ(t::Nph, 2);
    EXPECT_EQ(t::Phase_Header[1].Nat, 5);
    for (int a = 1; a <= 5; ++a) {
        // The copy's five atoms follow the five of the source: atom 6, index 5, must equal atom 1,
        // index 0.
        EXPECT_EQ(t::Atom[static_cast<std::size_t>(a + 4)],
                  t::Atom[static_cast<std::size_t>(a - 1)]);
        for (int s = 1; s <= 5; ++s)
            EXPECT_EQ(t::Atom_Param_Table.value(a + 5, s), t::Atom_Param_Table.value(a, s));
    }
    for (int s = 1; s <= t::Phase_Slots; ++s)
        ASSERT_EQ(t::Phase_Param_Table.value(2, s, 1), t::Phase_Param_Table.value(1, s, 1)) << s;
    // Deleting the first of the two phases gives back what the original
    // model writes.
    lkrn_resize::Delete_Phase(1);
    // The remaining phase is the former second one moved down, so equal text shows that the copy
    // carries all that the writer puts out.
    ASSERT_TRUE(lkrn_test::Captured_Messages.empty());
    t::Nph = 1;
    EXPECT_EQ(write_back(), original);
}

TEST_F(Pbso4_Round_Trip_Test, CopiedPatternReadsBackAsTwoEqualPatterns) {
    ASSERT_EQ(read(example()), 0) << last_message();
    ASSERT_EQ(rd::Run_Dimensions.NPATT, 1);
    lkrn_resize::Copy_Pattern(1);
    // The streamed message is evaluated only when the assertion fails, and then the list has an
    // element 0.
    ASSERT_TRUE(lkrn_test::Captured_Messages.empty()) << lkrn_test::Captured_Messages[0];
    rd::Run_Dimensions.NPATT = 2;
    const std::string two = write_back();
    ASSERT_EQ(read(two), 0) << last_message() << "\n" << two;
    ASSERT_EQ(rd::Run_Dimensions.NPATT, 2) << two;
    // These names are indexed by pattern number, 1 and 2, while the tables below count patterns
    // from 0.
    EXPECT_EQ(lkrn_run_globals::Run_File_Names[2], lkrn_run_globals::Run_File_Names[1]);
    for (const auto *a : {&t::Job, &t::Npr, &t::Nba, &t::Nex, &t::Nsc, &t::Nor, &t::Iwg,
                          &t::Ilo, &t::Res, &t::Ste, &t::Uni, &t::Cor, &t::Ipr, &t::Ppl,
                          &t::Ioc, &t::Prf, &t::Ins, &t::Hkl, &t::Fou, &t::Ana, &t::Pattern_Flag})
        EXPECT_EQ((*a)[1], (*a)[0]);
    for (const auto *a :
         {&t::Thmin, &t::Step, &t::Thmax, &t::Bkpos, &t::Wdt, &t::Cthm, &t::AsyLim, &t::W_PAT})
        EXPECT_EQ((*a)[1], (*a)[0]);
    EXPECT_EQ(t::Lambda[1], t::Lambda[0]);
    for (int s = 1; s <= t::Pattern_Slots; ++s) {
        // ASSERT ends the test at the first differing slot instead of reporting each one that
        // follows.
        ASSERT_EQ(t::Pattern_Globals.value(2, s), t::Pattern_Globals.value(1, s)) << s;
        ASSERT_EQ(t::Pattern_Globals.code(2, s), t::Pattern_Globals.code(1, s)) << s;
    }
    // The first index is the phase and the second the pattern: both entries belong to phase 1.
    const auto &p1 = t::Phase_Pattern[0][0];
    const auto &p2 = t::Phase_Pattern[0][1];
    EXPECT_EQ(p2.Contr, p1.Contr);
    EXPECT_EQ(p2.Npr, p1.Npr);
    EXPECT_EQ(p2.Jtyp, p1.Jtyp);
    EXPECT_EQ(p2.Pr3, p1.Pr3);
    EXPECT_EQ(t::Phase_Cell[0][1], t::Phase_Cell[0][0]);
    for (int s = 1; s <= t::Phase_Slots; ++s) {
        ASSERT_EQ(t::Phase_Param_Table.value(1, s, 2), t::Phase_Param_Table.value(1, s, 1)) << s;
        ASSERT_EQ(t::Phase_Param_Table.code(1, s, 2), t::Phase_Param_Table.code(1, s, 1)) << s;
    }
}
