// Parameter names: tables of phase, pattern and atom names with their blank
// padding, the overflow mark, and the naming walk over the tables.
#include "engine/codes/param_names.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/codes/codewords.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/fixed_text.h"

namespace t = lkrn_engine_tables;
namespace pn = lkrn_param_names;

namespace {

// Names are compared at their full width of 20 characters, so the tests check the blank padding as
// well as the text. The first group calls the single name functions over tables of settings and
// looks at cases where a name just fits, is cut, or gets the mark "..?". The second group places
// parameter numbers in the global tables, runs the naming walk and reads the names it stored. Both
// groups share the engine tables, which are reset before each test.
std::string pad(const std::string &s) {
    return lkrn_text::fit(s, 20);
}

class Param_Names_Test : public testing::Test {
protected:
    // The decoded flag is not left to chance: it decides whether the naming walk takes its numbers
    // from codewords or from the number tables. Amplitude names are emptied so that slot 98 starts
    // without a user name.
    void SetUp() override {
        lkrn_run_dimensions::Run_Dimensions = {};
        lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
        lkrn_run_state::Reset_Run_State();
        lkrn_codewords::Codes_Decoded = false;
        for (auto &f : lkrn_engine_tables::Amplitude_Names)
            f.clear();
    }
    static std::string phase(int ph, int slot, int pat) {
        std::string n;
        pn::Phase_Param_Name(ph, slot, pat, n);
        return n;
    }
    static std::string pattern(int slot, int pat) {
        std::string n;
        pn::Pattern_Param_Name(slot, pat, n);
        return n;
    }
};

// The first five fields are settings written to the tables, with mods going to Ishif; the next
// three are the arguments of the call.
struct Phase_Case {
    int irf, n_domains, uni, npr, mods, phase, slot, pattern;
    const char *name;
};

TEST_F(Param_Names_Test, PhaseSlotsByProfileDataKindAndIntensityMode) {
    // With Irf 4 and no domains, slot 23 is Scale10, and slot 38 is Scale24 rather than Scale25
    // because slot 35 between them belongs to x-Lamb1_2. Widths are tested at their limit:
    // "PAR_unknown_ph1_pat1" has exactly 20 characters and fits, while phase 12 would need 21, so
    // the suffix gives way to the mark. An empty text means that the slot has no name in that
    // setting.
    const std::vector<Phase_Case> cases = {
        {0, 0, 0, 7, 0, 2, 1, 3, "Scale_ph2_pat3"},
        {4, 0, 0, 7, 0, 2, 1, 3, "Scale1_ph2_pat3"},
        {4, 2, 0, 7, 0, 1, 1, 1, "Scale_ph1_pat1"},
        {4, 2, 0, 7, 0, 1, 2, 1, "Dom_x1_ph1_pat1"},
        {4, 2, 0, 7, 0, 1, 23, 1, "Dom_x9_ph1_pat1"},
        {4, 2, 0, 7, 0, 1, 24, 1, "Dom_x10_ph1_pat1"},
        {4, 2, 0, 7, 0, 1, 38, 1, "Dom_x23_ph1_pat1"},
        {4, 0, 0, 7, 0, 1, 23, 1, "Scale10_ph1_pat1"},
        {4, 0, 0, 7, 0, 1, 12, 1, "Scale6_ph1_pat1"},
        {4, 0, 0, 7, 0, 1, 38, 1, "Scale24_ph1_pat1"},
        {4, 0, 0, 7, 0, 1, 13, 1, "Ext1_ph1_pat1"},
        {4, 0, 0, 7, 0, 1, 19, 1, "Ext7_ph1_pat1"},
        {4, 0, 0, 7, 0, 1, 35, 1, "x-Lamb1_2_ph1_pat1"},
        {4, 0, 1, 7, 0, 1, 35, 1, "Beta0_ph1_pat1"},
        {4, 0, 0, 7, 0, 1, 39, 1, "Chir_frac_ph1_pat1"},
        {4, 0, 0, 7, 0, 1, 40, 1, ""},
        {0, 0, 0, 7, 0, 1, 27, 1, "Strain10_ph1_pat1"},
        {0, 0, 0, 7, 0, 1, 18, 1, "Strain1_ph1_pat1"},
        {0, 0, 0, 7, 0, 1, 3, 1, "U-Cagl_ph1_pat1"},
        {0, 0, 0, 11, 0, 1, 16, 1, "Y-left_ph1_pat1"},
        {0, 0, 1, 7, 0, 1, 5, 1, "Sig-0_ph1_pat1"},
        {0, 0, 2, 7, 0, 1, 4, 1, ""},
        {0, 0, 2, 7, 0, 1, 15, 1, ""},
        {0, 0, 2, 7, 0, 1, 14, 1, "Asym1_ph1_pat1"},
        {0, 0, 0, 7, 0, 1, 17, 1, ""},
        {0, 0, 0, 5, 0, 1, 17, 1, "EtaPV_ph1_pat1"},
        {0, 0, 0, 6, 0, 1, 17, 1, "MPears_ph1_pat1"},
        {0, 0, 1, 7, 0, 1, 17, 1, "ExtTOF_ph1_pat1"},
        {0, 0, 0, 7, 0, 1, 8, 1, "Cell_C_ph1_pat1"},
        {0, 0, 0, 7, 0, 1, 34, 1, "G-Size_ph1_pat1"},
        {0, 0, 1, 7, 0, 1, 34, 1, "Z1_ph1_pat1"},
        {0, 0, 0, 7, 0, 1, 40, 1, "Shift3_ph1_pat1"},
        {0, 0, 0, 12, 0, 1, 41, 1, "SL_asym_ph1_pat1"},
        {0, 0, 0, 7, 0, 1, 42, 1, "DL_asym_ph1_pat1"},
        {0, 0, 0, 5, 0, 1, 41, 1, "Shp1_ph1_pat1"},
        {0, 0, 1, 7, 0, 1, 41, 1, "TOF_Abs1_ph1_pat1"},
        {0, 0, 1, 7, 0, 1, 49, 1, "LStr_ph1_pat1"},
        {0, 0, 0, 7, 0, 1, 49, 1, "EtaRght0_ph1_pat1"},
        {0, 0, 0, 7, 0, 1, 51, 1, "L-Size_ph1_pat1"},
        {0, 0, 0, 7, 0, 1, 59, 1, "Size9_ph1_pat1"},
        {0, 0, 0, 7, 0, 1, 63, 1, "Beta1t_ph1_pat1"},
        {0, 0, 0, 7, 101, 1, 64, 1, "D2_Shf1_ph1_pat1"},
        {0, 0, 0, 7, 101, 1, 69, 1, "D2_Shf6_ph1_pat1"},
        {0, 0, 0, 7, -102, 1, 84, 1, "D4_Shf15_ph1_pat1"},
        {0, 0, 0, 7, 1, 1, 84, 1, "Shf21_ph1_pat1"},
        {0, 0, 0, 7, 0, 1, 85, 1, "PO_MDol_1_ph1_pat1"},
        {0, 0, 0, 7, 0, 1, 94, 1, "PO_Frac_5_ph1_pat1"},
        {0, 0, 0, 7, 0, 1, 95, 1, "phZero_ph1_pat1"},
        {0, 0, 0, 7, 0, 12, 97, 80, "phSySin_ph12_pat80"},
        {0, 0, 0, 7, 0, 1, 0, 1, "PAR_unknown_ph1_pat1"},
        {0, 0, 0, 7, 0, 12, 0, 3, "PAR_unknown ..?"},
        {0, 0, 0, 7, 0, 10, 20, 10, "Strain3_ph10_pat10"},
        {0, 0, 0, 7, 0, 2, 1, 11, "Scale_ph2_pat11"},
        {0, 0, 0, 7, 0, 16, 33, 80, "LorStr_ph16_pat80"},
        {0, 0, 0, 7, 0, 16, 49, 80, "EtaRght0_ph16_pat80"},
        {0, 0, 0, 7, 0, 16, 85, 80, "PO_MDol_1_ph16_pat80"},
        {0, 0, 0, 7, 0, 1, 98, 1, ""},
    };
    for (const auto &c : cases) {
        // All five settings are written for each row, so rows that share a phase and pattern do
        // not inherit from one another.
        t::Phase_Pattern[c.phase - 1][c.pattern - 1].Irf = c.irf;
        t::Phase_Pattern[c.phase - 1][c.pattern - 1].Npr = c.npr;
        t::Phase_Header[c.phase - 1].N_Domains = c.n_domains;
        t::Uni[c.pattern - 1] = c.uni;
        t::Ishif[c.phase - 1] = c.mods;
        const std::string got = phase(c.phase, c.slot, c.pattern);
        EXPECT_EQ(got, pad(c.name)) << "slot " << c.slot << " irf " << c.irf << " uni " << c.uni;
        EXPECT_EQ(got.size(), 20u);
    }
}

TEST_F(Param_Names_Test, FurtherParametersAndSpecialReflections) {
    // The two further parameters follow the 97 regular slots, hence slots 98 and 99 and a slot
    // count of 99.
    t::Phase_Header[0].Furth = 2;
    t::Phase_Slot_Count[0] = 99;
    lkrn_engine_tables::Amplitude_Names[0] = {"Tx", "T y          "};
    EXPECT_EQ(phase(1, 98, 1), pad("Tx_ph1_pat1"));
    EXPECT_EQ(phase(1, 99, 1), pad("T y_ph1_pat1")); // inner blank kept
    // Slot 100 lies past the further parameters and no special reflection is set yet, so the name
    // is blank.
    EXPECT_EQ(phase(1, 100, 1), pad(""));
    // The same slot 100 now has a name. Each reflection takes five slots, so the second begins at
    // 105.
    t::Phase_Pattern[0][0].Nsp_Ref = 2;
    EXPECT_EQ(phase(1, 100, 1), pad("DHG2_ref1_ph1_pat1"));
    EXPECT_EQ(phase(1, 101, 1), pad("DHLo_ref1_ph1_pat1"));
    EXPECT_EQ(phase(1, 103, 1), pad("DUS1_ref1_ph1_pat1"));
    EXPECT_EQ(phase(1, 104, 1), pad("DYG2_ref1_ph1_pat1"));
    EXPECT_EQ(phase(1, 105, 1), pad("DHG2_ref2_ph1_pat1"));
    // A long user name is cut at 20 characters, without a mark.
    lkrn_engine_tables::Amplitude_Names[0][0] = "Amplitude_long";
    // The full name "Amplitude_long_ph1_pat1" would have 23 characters, and the last three are
    // lost.
    EXPECT_EQ(phase(1, 98, 1), "Amplitude_long_ph1_p");
    // Without further parameters the special reflections start at slot 98; a
    // two-digit index, phase and pattern overflow and are marked.
    t::Phase_Pattern[9][10].Nsp_Ref = 30;
    EXPECT_EQ(phase(10, 98, 11), pad("DHG2_ref1_ph10_pat11"));
    // Twenty reflections fill 100 slots after slot 97, so this is the third slot of reflection 21.
    // Its full name would have 21 characters, one too many, whereas "DHG2_ref1_ph10_pat11" above
    // fits exactly.
    EXPECT_EQ(phase(10, 97 + 5 * 20 + 3, 11), pad("Shft_ref21 ..?"));
}

struct Pattern_Case {
    int uni, slot, pattern;
    const char *name;
};

TEST_F(Param_Names_Test, PatternSlotsByDataKind) {
    // For ordinary data the background index is the slot less 14, so slot 300 is Bck_286. With Uni
    // 10 the index is the slot itself for Laue_DEff, the slot less 12 for Laue_Abs and the slot
    // less 40 for Laue_flux, so slot 300 becomes 260. Slot 12 works out as index 0 and is expected
    // with the mark instead of a pattern. Slot 0 is named unknown, except with Uni 10, where it
    // stays blank.
    const std::vector<Pattern_Case> cases = {
        {0, 1, 1, "Zero_pat1"},
        {0, 2, 1, "SyCos_pat1"},
        {1, 2, 1, "Dtt1_pat1"},
        {2, 2, 1, "Dtt1_pat1"},
        {0, 3, 1, "SySin_pat1"},
        {1, 3, 1, "Dtt2_pat1"},
        {0, 4, 1, "Ztherm_pat1"},
        {0, 9, 1, "Lambda_pat1"},
        {1, 9, 12, "TOF_2Theta_pat12"},
        {0, 13, 1, "Lambda_rat_pat1"},
        {0, 14, 1, "Bck_0_pat1"},
        {0, 23, 1, "Bck_9_pat1"},
        {0, 24, 1, "Bck_10_pat1"},
        {0, 114, 80, "Bck_100_pat80"},
        {0, 300, 80, "Bck_286_pat80"},
        {0, 0, 7, "GLB_unknown_pat7"},
        {10, 0, 7, ""},
        {10, 11, 3, "Laue_DEff_11_pat3"},
        {10, 13, 3, "Laue_Abs_1_pat3"},
        {10, 41, 3, "Laue_flux_1_pat3"},
        {10, 300, 80, "Laue_flux_260_pat80"},
        {10, 12, 3, "Laue_Abs_0 ..?"},
    };
    for (const auto &c : cases) {
        t::Uni[c.pattern - 1] = c.uni;
        EXPECT_EQ(pattern(c.slot, c.pattern), pad(c.name)) << "slot " << c.slot;
    }
}

TEST_F(Param_Names_Test, PairIndexFormats) {
    std::string f = "untouched";
    // A first index of 0 leaves the text as it was, so a caller must not expect a fresh format in
    // that case.
    pn::Pair_Index_Format(0, 5, f);
    EXPECT_EQ(f, "untouched");
    pn::Pair_Index_Format(100, 9, f);
    EXPECT_EQ(f, "(a,i3,a,i1)");
    // The width of each number field follows its count of digits, and 9 and 10 stand on either
    // side of the step from one digit to two.
    pn::Pair_Index_Format(9, 10, f);
    EXPECT_EQ(f, "(a,i1,a,i2)");
    pn::Pair_Index_Format(42, 80, f);
    EXPECT_EQ(f, "(a,i2,a,i2)");
}

struct Atom_Case {
    int isy, hel, jbt, kind, phase;
    const char *label, *name;
};

TEST_F(Param_Names_Test, AtomKindsByPhaseKind) {
    // The settings have an order of precedence. For slot 6 with Hel 2, Isy -2 gives C1 and Isy 0
    // gives Mr. Without either, Jbt decides: slot 8 is RThet with Jbt -1 and Mphas with Jbt 5.
    // Form factor numbers are the slot less 18, so slot 30 is FF12 and slot 64 is FF46.
    const std::vector<Atom_Case> cases = {
        {0, 0, 0, 1, 1, "Fe1", "X_Fe1_ph1"},     {0, 0, 0, 4, 1, "Fe1", "Biso_Fe1_ph1"},
        {0, 0, 0, 13, 1, "O1", "bet11_O1_ph1"},  {-2, 2, 1, 6, 1, "O1", "C1_O1_ph1"},
        {0, 2, 1, 6, 1, "O1", "Mr_O1_ph1"},      {0, 2, 1, 11, 1, "O1", "Iz_O1_ph1"},
        {-2, 0, 1, 12, 1, "O1", "Mphas_O1_ph1"}, {0, 0, -1, 8, 1, "O1", "RThet_O1_ph1"},
        {0, 0, 5, 8, 1, "O1", "Mphas_O1_ph1"},   {0, 0, 4, 13, 1, "O1", "Y_RGB_O1_ph1"},
        {0, 0, 0, 13, 1, "O1", "bet11_O1_ph1"},  {0, 0, 0, 7, 1, "O1", "ThRGB_O1_ph1"},
        {0, 0, 0, 19, 1, "O1", "FF1_O1_ph1"},    {0, 0, 0, 30, 10, "O2", "FF12_O2_ph10"},
        {0, 0, 0, 64, 12, "O1", "FF46_O1_ph12"}, {0, 0, 0, 0, 1, "O1", ""},
    };
    for (const auto &c : cases) {
        auto &h = t::Phase_Header[c.phase - 1];
        h.Isy = c.isy;
        h.Hel = c.hel;
        h.Jbt = c.jbt;
        // The label is stored with blanks up to six characters, and those blanks must not show up
        // inside the name.
        t::Atom[4] = lkrn_text::fit(c.label, 6);
        std::string n;
        pn::Atom_Param_Name(5, c.kind, c.phase, n);
        EXPECT_EQ(n, pad(c.name)) << "kind " << c.kind;
    }
    std::string n;
    // The last argument replaces the default width of 20.
    pn::Atom_Param_Name(5, 1, 1, n, 30);
    EXPECT_EQ(n.size(), 30u);
}

TEST_F(Param_Names_Test, VectorAndDomainNames) {
    // For vectors the arguments are phase, vector and component; a component of 4 does not exist
    // and gives the unknown name. For domains, 1 and 2 in the second argument select the plain and
    // the Chir form. "Pop_Chir_MagD_12_ph2" fills the 20 characters, so phase 12 makes the name
    // one too long and brings in the mark.
    std::string n;
    pn::Kvec_Param_Name(2, 1, 1, n);
    EXPECT_EQ(n, pad("Kx_1_ph2"));
    pn::Kvec_Param_Name(10, 12, 3, n);
    EXPECT_EQ(n, pad("Kz_12_ph10"));
    pn::Kvec_Param_Name(1, 1, 4, n);
    EXPECT_EQ(n, pad("PVK_unknown1_ph1"));
    pn::MagDom_Param_Name(1, 1, 3, n);
    EXPECT_EQ(n, pad("Pop_MagD_3_ph1"));
    pn::MagDom_Param_Name(2, 2, 12, n);
    EXPECT_EQ(n, pad("Pop_Chir_MagD_12_ph2"));
    pn::MagDom_Param_Name(12, 2, 12, n);
    EXPECT_EQ(n, pad("Pop_Chir_MagD_12 ..?"));
    pn::MagDom_Param_Name(1, 3, 1, n);
    EXPECT_EQ(n, pad("PMagD_unknown1_ph1"));
}

// The name array is filled with "old" beforehand, so an entry the walk did not write can be told
// from one it wrote. Atom 1 belongs to phase 1, and atoms 2 and 3 to phase 2.
class Get_Param_Name_Test : public Param_Names_Test {
protected:
    void SetUp() override {
        Param_Names_Test::SetUp();
        auto &names = lkrn_work_arrays::Work_Arrays.NAMPAR;
        names.allocate(10, 1);
        for (std::size_t i = 0; i < 10; ++i)
            names.set(i, "old");
        t::Nph = 2;
        t::Phase_Header[0].Nat = 1;
        t::Phase_Header[1].Nat = 2;
        t::Atom[0] = "Fe1   ";
        t::Atom[1] = "O1    ";
        t::Atom[2] = "O2    ";
    }
    // The array is global, so it is released here and the next test can allocate its own.
    void TearDown() override { lkrn_work_arrays::Work_Arrays.NAMPAR.release(); }
    static std::string name(int q) {
        return std::string(lkrn_work_arrays::Work_Arrays.NAMPAR(static_cast<std::size_t>(q - 1)));
    }
};

TEST_F(Get_Param_Name_Test, FirstValueInWalkOrderNamesTheParameter) {
    // Before decoding the numbers come from the codewords.
    t::Atom_Param_Table.code(1, 4) = 31.0f;     // Biso Fe1, phase 1
    // Without its sign and last digit, the whole part of a codeword is the parameter number: 31
    // gives 3, and -70.5 and 71 both give 7. The walk visits pattern globals, then atoms, then
    // phase slots, and the first name stays. So Biso of Fe1 wins number 3 over this scale, and
    // atom 2 wins number 7 over atom 3, although atom 3 is set first here.
    t::Phase_Param_Table.code(1, 1, 1) = 31.0f; // scale of phase 1
    t::Atom_Param_Table.code(3, 1) = 71.0f;     // x of O2, second atom of phase 2
    t::Atom_Param_Table.code(2, 1) = -70.5f;    // x of O1, first atom of phase 2
    t::Pattern_Globals.code(1, 1) = 11.0f;
    t::Pattern_Globals.code(1, 14) = 21.0f;
    t::Phase_Param_Table.code(2, 6, 1) = 51.0f;
    // 121 stands for parameter 12, which is also beyond the ten entries allocated, so the limit
    // keeps the walk from writing outside the array.
    t::Pattern_Globals.code(1, 20) = 121.0f; // number above N: ignored
    int n = 8;
    pn::Get_Param_Name(n);
    EXPECT_EQ(name(1), pad("Zero_pat1"));
    EXPECT_EQ(name(2), pad("Bck_0_pat1"));
    EXPECT_EQ(name(3), pad("Biso_Fe1_ph1"));
    // No codeword refers to parameter 4, so its entry is left alone and not blanked.
    EXPECT_EQ(name(4), pad("old"));
    EXPECT_EQ(name(5), pad("Cell_A_ph2_pat1"));
    EXPECT_EQ(name(7), pad("X_O1_ph2"));
    EXPECT_EQ(name(9), pad("old"));
}

TEST_F(Get_Param_Name_Test, DecodedNumbersGiveTheSameNames) {
    // With the flag set, the walk takes its numbers from the number tables.
    lkrn_codewords::Codes_Decoded = true;
    t::Atom_Param_Table.param_number(1, 4) = 3;
    // A codeword of 1.0 would give parameter number 0, so the 3 can come only from the number
    // table.
    t::Atom_Param_Table.code(1, 4) = 1.0f;
    // These numbers lie in one flat array, and the table type computes the position.
    t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, 1, 1)] = 4;
    t::Kvec_Param_Table.param_number(2, 1, 2) = 5;
    // The walk needs the vector count of phase 2 to reach Ky of its first vector.
    t::Phase_Header[1].Nvk = 1;
    // The slot number counts from 1, so 1 selects the first domain set, at subscript 0.
    t::Phase_Commands[0].Domain_Set_Slot = 1;
    t::Magnetic_Domain_Set[0].Num_Domains = 2;
    // The number is held as a float, and 6.0 means parameter 6. The two subscripts of 1 select the
    // Chir form and the second domain, which gives Pop_Chir_MagD_2.
    t::Domain_Population_Numbers[0][1][1] = 6.0f;
    int n = 6;
    pn::Get_Param_Name(n);
    EXPECT_EQ(name(3), pad("Biso_Fe1_ph1"));
    EXPECT_EQ(name(4), pad("Scale_ph1_pat1"));
    EXPECT_EQ(name(5), pad("Ky_1_ph2"));
    EXPECT_EQ(name(6), pad("Pop_Chir_MagD_2_ph1"));
}

} // namespace
