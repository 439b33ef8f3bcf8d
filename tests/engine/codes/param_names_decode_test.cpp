// Decoding a parameter name back into its parameter, and the list of the
// names of every parameter of a run.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/codes/param_names.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_state.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace t = lkrn_engine_tables;
namespace pn = lkrn_param_names;

namespace {

// A name is built from a slot, phase, pattern or atom number, decoded again, and the numbers that
// come back are compared with those that went in. The result's kind says which numbers count: 1
// for a pattern parameter, 2 for an atom, 3 for a phase and 4 for a propagation vector, with 0 for
// a name that was not recognised. Decoding consults the same global tables as naming, so a test
// sets them before either call. The last tests cover the full list of names and names that begin
// alike.
class Refcode_Name_Test : public testing::Test {
protected:
    // The amplitude names are cleared apart from the run state reset, here and after the test, so
    // that names such as Tx from one test cannot be matched in the next.
    void SetUp() override {
        lkrn_run_dimensions::Run_Dimensions = {};
        lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
        lkrn_run_state::Reset_Run_State();
        for (auto &f : lkrn_engine_tables::Amplitude_Names)
            f.clear();
    }
    void TearDown() override {
        for (auto &f : lkrn_engine_tables::Amplitude_Names)
            f.clear();
        lkrn_run_state::Reset_Run_State();
    }
    static pn::Param_Identity decode(const std::string &name, int &error) {
        return pn::Refcode_Name(name, error);
    }
};

struct Setting {
    int irf, n_domains, uni, npr, mods;
};

TEST_F(Refcode_Name_Test, InvertsEveryPhaseSlotName) {
    // The rows switch between the naming schemes of the slots. An Ishif of 101 gives the D2_Shf
    // names and -102 the D4_Shf names, Irf 4 gives numbered scales, and Irf 4 with domains gives
    // Dom_x names.
    const std::vector<Setting> settings = {
        {0, 0, 0, 7, 0},  {0, 0, 0, 5, 101}, {0, 0, 0, 6, -102}, {0, 0, 0, 11, 0},
        {0, 0, 0, 12, 1}, {0, 0, 1, 9, 0},   {0, 0, 2, 7, 0},    {4, 0, 0, 7, 0},
        {4, 3, 0, 7, 0},  {4, 0, 1, 7, 0},   {4, 2, 1, 7, 101},
    };
    // One pair has single digits and the other has two digits in both numbers. The second pair
    // reaches the full width: "PO_MDol_1_ph12_pat80" is exactly 20 characters.
    const int phases[2][2] = {{2, 3}, {12, 80}};
    // Counts the names really decoded, because blank names are skipped below and a loop that
    // skipped too much would otherwise pass.
    int checked = 0;
    for (const Setting &s : settings)
        for (const auto &pp : phases) {
            const int ph = pp[0], pat = pp[1];
            auto &p = t::Phase_Pattern[static_cast<std::size_t>(ph - 1)]
                                      [static_cast<std::size_t>(pat - 1)];
            p.Irf = s.irf;
            p.Npr = s.npr;
            // Two further parameters take slots 98 and 99, and two special reflections of five
            // slots each take 100 to 109. That is where the upper limit of the slot loop comes
            // from.
            p.Nsp_Ref = 2;
            t::Phase_Header[static_cast<std::size_t>(ph - 1)].N_Domains = s.n_domains;
            t::Phase_Header[static_cast<std::size_t>(ph - 1)].Furth = 2;
            t::Phase_Slot_Count[static_cast<std::size_t>(ph - 1)] = 99;
            lkrn_engine_tables::Amplitude_Names[static_cast<std::size_t>(ph - 1)] = {"Tx", "Ty"};
            t::Ishif[static_cast<std::size_t>(ph - 1)] = s.mods;
            t::Uni[static_cast<std::size_t>(pat - 1)] = s.uni;
            for (int slot = 1; slot <= 109; ++slot) {
                std::string name;
                pn::Phase_Param_Name(ph, slot, pat, name);
                // Some slots have no name in some settings, for example slot 4 with Uni 2, and
                // then there is nothing to decode.
                if (lkrn_text::trim(name).empty())
                    continue;
                // The mark "..?" replaces the phase and pattern of a name that is too long, so
                // such a name could not be turned back into its numbers.
                ASSERT_EQ(name.find("..?"), std::string::npos) << name;
                // The start value is none of the expected results, so the check fails if decoding
                // leaves the error unset.
                int error = -5;
                const pn::Param_Identity id = decode(name, error);
                EXPECT_EQ(error, 0) << name;
                EXPECT_EQ(id.kind, 3) << name;
                EXPECT_EQ(id.slot, slot) << name;
                EXPECT_EQ(id.phase, ph) << name;
                EXPECT_EQ(id.pattern, pat) << name;
                ++checked;
            }
        }
    // Eleven settings, two pairs and 109 slots make 2398 attempts, which leaves room for at most
    // 397 blank names.
    EXPECT_GT(checked, 2000);

    // Either case, leading blanks, and "Size1" for slot 51.
    int error = 1;
    EXPECT_EQ(decode("   u-CAGL_ph1_pat1", error).slot, 3);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(decode("Size1_ph1_pat1", error).slot, 51);
    // The loop above wrote no settings for phase 1, so these two names are recognised by their
    // text, without Irf 4, domains or an Ishif value. The six D2 shifts fill slots 64 to 69 and
    // the D4 shifts follow, so D4_Shf15 is 69 + 15 = 84.
    EXPECT_EQ(decode("Dom_x9_ph1_pat1", error).slot, 23);
    EXPECT_EQ(decode("D4_Shf15_ph1_pat1", error).slot, 84);
}

TEST_F(Refcode_Name_Test, InvertsPatternAtomAndVectorNames) {
    for (int uni : {0, 1, 2}) {
        t::Uni[4] = uni;
        for (int slot = 1; slot <= t::Pattern_Slots; ++slot) {
            std::string name;
            pn::Pattern_Param_Name(slot, 5, name);
            int error = -5;
            const pn::Param_Identity id = decode(name, error);
            EXPECT_EQ(error, 0) << name;
            EXPECT_EQ(id.kind, 1) << name;
            EXPECT_EQ(id.slot, slot) << name;
            EXPECT_EQ(id.pattern, 5) << name;
        }
    }
    // Atoms of phase 2 follow the two of phase 1.
    t::Nph = 2;
    // Both phases own an atom labelled Fe1. "X_Fe1_ph2" must therefore give atom 3 and not atom 1,
    // which works only if the label is looked up among the atoms of the named phase.
    t::Phase_Header[0].Nat = 2;
    t::Phase_Header[1].Nat = 2;
    t::Atom[0] = "Fe1";
    t::Atom[1] = "O1";
    t::Atom[2] = "Fe1";
    t::Atom[3] = "Mn2";
    // Jbt has to stay in place while decoding, since a name can belong to different slots: Mphas
    // is slot 12 with Jbt 1 and slot 8 with Jbt 5.
    for (int jbt : {0, 1, -1, 4, 5}) {
        t::Phase_Header[1].Jbt = jbt;
        for (int a = 3; a <= 4; ++a)
            for (int k = 1; k <= t::Atom_Slots; ++k) {
                std::string name;
                pn::Atom_Param_Name(a, k, 2, name);
                int error = -5;
                const pn::Param_Identity id = decode(name, error);
                EXPECT_EQ(error, 0) << name;
                EXPECT_EQ(id.kind, 2) << name;
                EXPECT_EQ(id.slot, k) << name;
                EXPECT_EQ(id.atom, a) << name;
                EXPECT_EQ(id.phase, 2) << name;
            }
    }
    int error = -5;
    // The letter after K gives the component, so z is slot 3. Phase 10 is accepted although the
    // run has two phases.
    const pn::Param_Identity k = decode("Kz_12_ph10", error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(k.kind, 4);
    EXPECT_EQ(k.slot, 3);
    EXPECT_EQ(k.vector, 12);
    EXPECT_EQ(k.phase, 10);
}

TEST_F(Refcode_Name_Test, UnknownNamesAndBadNumbers) {
    struct Case {
        const char *name;
        int error;
    };
    // Error 1 means that no parameter has this name; background numbers, for instance, end at 286.
    // A bad number gives the code of the failed read instead: a letter where digits belong is a
    // bad value, and nothing after "_pat" is an end of input.
    const std::vector<Case> cases = {
        {"Nonsense", 1},
        {"Bogus_ph1_pat1", 1},
        {"Bck_400_pat1", 1},
        {"X_Zz9_ph1", 1},
        {"Laue_DEff_3_pat2", 1},
        {"Scale_phX_pat1", lkrn_runtime::IOSTAT_BAD_VALUE},
        {"Zero_pat", lkrn_runtime::IOSTAT_END},
    };
    for (const Case &c : cases) {
        int error = 0;
        const pn::Param_Identity id = decode(c.name, error);
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(id.kind, 0) << c.name;
        EXPECT_EQ(id.slot + id.atom + id.vector + id.phase + id.pattern, 0) << c.name;
    }
}

TEST_F(Refcode_Name_Test, AllNamesOfTheRunInTheirOrder) {
    lkrn_run_dimensions::Run_Dimensions.NPATT = 2;
    t::Nph = 1;
    t::Phase_Header[0].Nat = 2;
    t::Phase_Header[0].Nvk = 1;
    t::Atom[0] = "Fe1";
    t::Atom[1] = "O1";
    // These counts set the length of the list. Pattern 1 gets Bck_0 to Bck_5 after its 13 other
    // globals, 19 in total; pattern 2 has Nba 3 and gets Bck_0 to Bck_2, 16 in total. An atom with
    // N_t 0 lists five names, and one with N_t 2 lists 18, ending in bet23.
    t::N_t[0] = 0;
    t::N_t[1] = 2;
    t::Nba[0] = 0;
    t::Nba[1] = 3;
    t::Background_Sign[1] = 1;
    const std::vector<std::string> names = pn::All_Param_Names();
    // Globals 19 + 16, atoms 5 + 18, one vector, two patterns of 97 slots.
    ASSERT_EQ(names.size(), 19u + 16u + 5u + 18u + 3u + 2u * 97u);
    for (const auto &n : names)
        ASSERT_EQ(n.size(), 30u);
    // The indices below are running sums of the block sizes: atoms start at 19 + 16 = 35, the
    // second atom at 40, the vector at 58, and the phase slots at 61, with pattern 2 following 97
    // names later.
    EXPECT_EQ(lkrn_text::trim(names[0]), "Zero_pat1");
    EXPECT_EQ(lkrn_text::trim(names[18]), "Bck_5_pat1");
    EXPECT_EQ(lkrn_text::trim(names[19]), "Zero_pat2");
    EXPECT_EQ(lkrn_text::trim(names[34]), "Bck_2_pat2");
    EXPECT_EQ(lkrn_text::trim(names[35]), "X_Fe1_ph1");
    EXPECT_EQ(lkrn_text::trim(names[40]), "X_O1_ph1");
    EXPECT_EQ(lkrn_text::trim(names[57]), "bet23_O1_ph1");
    EXPECT_EQ(lkrn_text::trim(names[58]), "Kx_1_ph1");
    EXPECT_EQ(lkrn_text::trim(names[61]), "Scale_ph1_pat1");
    EXPECT_EQ(lkrn_text::trim(names[61 + 97]), "Scale_ph1_pat2");
    EXPECT_EQ(lkrn_text::trim(names.back()), "phSySin_ph1_pat2");

    // Single-crystal and annealing runs: atoms and slots 1-19 of pattern 1.
    t::Cry = 1;
    // Globals and the vector drop out, so the scale moves to index 5 + 18 = 23.
    const std::vector<std::string> single = pn::All_Param_Names();
    ASSERT_EQ(single.size(), 5u + 18u + 19u);
    EXPECT_EQ(lkrn_text::trim(single[23]), "Scale_ph1_pat1");
    t::Cry = 0;
}

TEST_F(Refcode_Name_Test, CasesThatShareTheirBeginning) {
    lkrn_run_dimensions::Run_Dimensions.NPATT = 3;
    t::Nph = 2;
    t::Phase_Header[0].Nat = 2;
    t::Atom[0] = "O1";
    // O1 is also the beginning of O12, so a label must match as a whole; the first fitting
    // beginning is not enough.
    t::Atom[1] = "O12";
    // Phase 2: four amplitudes; phase 1 has two special reflections in
    // pattern 1, which the reader stores before those of phase 2.
    t::Phase_Header[1].Furth = 4;
    t::Phase_Slot_Count[1] = 101;
    t::Phase_Pattern[0][0].Nsp_Ref = 2;
    t::Phase_Pattern[1][0].Nsp_Ref = 3;
    t::Phase_Pattern[1][1].Nsp_Ref = 3;
    struct Case {
        const char *name;
        int kind, slot, atom, vector, phase, pattern;
    };
    // Numbers are traced from the start of each run: Bck_0 is slot 14, so Bck_12 is 26. DUS1 is
    // the fourth slot of a reflection, so ref3 of phase 2 in pattern 2 is 101 + 2 * 5 + 4 = 115.
    // In pattern 1 the two reflections of phase 1 come first and add 10, giving 125. A fourth
    // reflection is refused because the phase has three. Lower-case "kx" is refused too, although
    // phase slot names match in either case.
    const std::vector<Case> cases = {
        {"Bck_12_pat3", 1, 26, 0, 0, 0, 3},
        {"Kx_2_ph1", 4, 1, 0, 2, 1, 0},
        {"kx_2_ph1", 0, 0, 0, 0, 0, 0},
        {"Scale2_ph1_pat1", 3, 2, 0, 0, 1, 1},
        {"Scale12_ph1_pat1", 3, 25, 0, 0, 1, 1},
        {"Strain12_ph1_pat1", 3, 29, 0, 0, 1, 1},
        {"Beta0t_ph1_pat1", 3, 61, 0, 0, 1, 1},
        {"Dtt1t_pat1", 1, 5, 0, 0, 0, 1},
        {"Lambda_rat_pat1", 1, 13, 0, 0, 0, 1},
        {"X_O12_ph1", 2, 1, 2, 0, 1, 0},
        {"X_O1_ph1", 2, 1, 1, 0, 1, 0},
        {"DUS1_ref3_ph2_pat2", 3, 115, 0, 0, 2, 2},
        {"DUS1_ref3_ph2_pat1", 3, 125, 0, 0, 2, 1},
        {"DHG2_ref1_ph2_pat1", 3, 112, 0, 0, 2, 1},
        {"DHG2_ref4_ph2_pat1", 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        int error = -5;
        const pn::Param_Identity id = decode(c.name, error);
        EXPECT_EQ(error, c.kind == 0 ? 1 : 0) << c.name;
        EXPECT_EQ(id.kind, c.kind) << c.name;
        EXPECT_EQ(id.slot, c.slot) << c.name;
        EXPECT_EQ(id.atom, c.atom) << c.name;
        EXPECT_EQ(id.vector, c.vector) << c.name;
        EXPECT_EQ(id.phase, c.phase) << c.name;
        EXPECT_EQ(id.pattern, c.pattern) << c.name;
    }
    // The names of the reader's slots say the phase's own reflection.
    for (int n = 1; n <= 3; ++n)
        for (int m = 1; m <= 5; ++m) {
            // The 10 skips both reflections of phase 1. With n and m at 1 the slot is 112, the
            // third reflection stored for the pattern, yet its name must say ref1.
            const int slot = 101 + 10 + 5 * (n - 1) + m;
            std::string name;
            pn::Phase_Param_Name(2, slot, 1, name);
            EXPECT_NE(name.find("_ref" + std::to_string(n) + "_"), std::string::npos) << name;
            int error = -5;
            EXPECT_EQ(decode(name, error).slot, slot) << name;
        }
}

} // namespace
