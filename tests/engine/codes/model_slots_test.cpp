// The slot names of the model against the parameter names the codes give the
// same slots, each in the setting where the name holds.
#include "engine/model/model_slots.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/codes/param_names.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_state.h"
#include "library/runtime/fixed_text.h"

namespace t = lkrn_engine_tables;
namespace pn = lkrn_param_names;
using lkrn_model_slots::Atom_Slot;
using lkrn_model_slots::Pattern_Slot;
using lkrn_model_slots::Phase_Slot;

namespace {

// Each table row pairs a slot constant with the text the name function must build for it. A test
// writes the row's settings into the global engine tables, asks the name function for phase 1,
// pattern 1 or atom 1, strips the padding and compares. The settings matter because one slot
// number can carry several names, depending on the data kind, the profile number or the kind of
// phase. The tables are shared by the whole process, so the run state is reset both before and
// after a test.
class Model_Slots : public testing::Test {
protected:
    // One pattern is declared before the reset, and the atom label is written after it. The atom
    // test relies on that label: its names are expected to end in "Pb_ph1".
    void SetUp() override {
        lkrn_run_dimensions::Run_Dimensions = {};
        lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
        lkrn_run_state::Reset_Run_State();
        t::Atom[0] = "Pb";
    }
    void TearDown() override { lkrn_run_state::Reset_Run_State(); }
    // The name functions fill their result with blanks to a fixed width, so the blanks go before
    // the comparison with the bare text of a table.
    static std::string trimmed(const std::string &s) { return std::string(lkrn_text::trim(s)); }
};

TEST_F(Model_Slots, PhaseSlotsCarryTheirParameterNames) {
    struct Case {
        int slot, uni, npr;
        const char *name;
    };
    // The slot called Eta appears three times: profile 5 gives EtaPV, profile 6 gives MPears and
    // data kind 1 gives ExtTOF. Offsets reach later members of a run. Strain1 + 14 is the
    // fifteenth strain. The PO_MDol and PO_Frac slots alternate, so an offset of 8 passes four
    // pairs and PO_MDol_1 + 8 is PO_MDol_5.
    const std::vector<Case> cases{
        {Phase_Slot::Scale, 0, 5, "Scale"},
        {Phase_Slot::Bover, 0, 5, "Bover"},
        {Phase_Slot::U, 0, 5, "U-Cagl"},
        {Phase_Slot::V, 0, 5, "V-Cagl"},
        {Phase_Slot::W, 0, 5, "W-Cagl"},
        {Phase_Slot::Sig2, 1, 9, "Sig-2"},
        {Phase_Slot::Sig1, 1, 9, "Sig-1"},
        {Phase_Slot::Sig0, 1, 9, "Sig-0"},
        {Phase_Slot::Cell_A, 0, 5, "Cell_A"},
        {Phase_Slot::Cell_B, 0, 5, "Cell_B"},
        {Phase_Slot::Cell_C, 0, 5, "Cell_C"},
        {Phase_Slot::Cell_D, 0, 5, "Cell_D"},
        {Phase_Slot::Cell_E, 0, 5, "Cell_E"},
        {Phase_Slot::Cell_F, 0, 5, "Cell_F"},
        {Phase_Slot::Or1, 0, 5, "Or1"},
        {Phase_Slot::Or2, 0, 5, "Or2"},
        {Phase_Slot::Asym1, 0, 5, "Asym1"},
        {Phase_Slot::Alpha0, 1, 9, "Alpha0"},
        {Phase_Slot::X, 0, 5, "X-tan"},
        {Phase_Slot::Y, 0, 5, "Y-cos"},
        {Phase_Slot::Eta, 0, 5, "EtaPV"},
        {Phase_Slot::Eta, 0, 6, "MPears"},
        {Phase_Slot::Eta, 1, 9, "ExtTOF"},
        {Phase_Slot::Strain1, 0, 5, "Strain1"},
        {Phase_Slot::Strain1 + 14, 0, 5, "Strain15"},
        {Phase_Slot::LorStr, 0, 5, "LorStr"},
        {Phase_Slot::GSize, 0, 5, "G-Size"},
        {Phase_Slot::Z1, 1, 9, "Z1"},
        {Phase_Slot::Asym2, 0, 5, "Asym2"},
        {Phase_Slot::Beta0, 1, 9, "Beta0"},
        {Phase_Slot::Asym3, 0, 5, "Asym3"},
        {Phase_Slot::Alpha1, 1, 9, "Alpha1"},
        {Phase_Slot::Asym4, 0, 5, "Asym4"},
        {Phase_Slot::Beta1, 1, 9, "Beta1"},
        {Phase_Slot::Shift1, 0, 5, "Shift1"},
        {Phase_Slot::Shp1, 0, 5, "Shp1"},
        {Phase_Slot::SL_Asym, 0, 7, "SL_asym"},
        {Phase_Slot::Shp2, 0, 5, "Shp2"},
        {Phase_Slot::DL_Asym, 0, 7, "DL_asym"},
        {Phase_Slot::U_Lam2, 0, 5, "U-Lam2"},
        {Phase_Slot::V_Lam2, 0, 5, "V-Lam2"},
        {Phase_Slot::W_Lam2, 0, 5, "W-Lam2"},
        {Phase_Slot::U_Right, 0, 5, "U-Rght"},
        {Phase_Slot::Gam2, 1, 9, "Gam-2"},
        {Phase_Slot::V_Right, 0, 5, "V-Rght"},
        {Phase_Slot::Gam1, 1, 9, "Gam-1"},
        {Phase_Slot::W_Right, 0, 5, "W-Rght"},
        {Phase_Slot::Gam0, 1, 9, "Gam-0"},
        {Phase_Slot::Eta_Right, 0, 5, "EtaRght0"},
        {Phase_Slot::LStr, 1, 9, "LStr"},
        {Phase_Slot::X_Right, 0, 5, "X-Rght"},
        {Phase_Slot::LSiz, 1, 9, "LSiz"},
        {Phase_Slot::L_Size, 0, 5, "L-Size"},
        {Phase_Slot::Z0, 1, 9, "Z0"},
        {Phase_Slot::Size1 + 1, 0, 5, "Size2"},
        {Phase_Slot::Alph0t, 1, 9, "Alph0t"},
        {Phase_Slot::Beta0t, 1, 9, "Beta0t"},
        {Phase_Slot::Alph1t, 1, 9, "Alph1t"},
        {Phase_Slot::Beta1t, 1, 9, "Beta1t"},
        {Phase_Slot::Shf1, 0, 5, "Shf1"},
        {Phase_Slot::PO_MDol_1, 0, 5, "PO_MDol_1"},
        {Phase_Slot::PO_Frac_1, 0, 5, "PO_Frac_1"},
        {Phase_Slot::PO_MDol_1 + 8, 0, 5, "PO_MDol_5"},
        {Phase_Slot::Zero_ph, 0, 5, "phZero"},
        {Phase_Slot::SyCos_ph, 0, 5, "phSyCos"},
        {Phase_Slot::SySin_ph, 0, 5, "phSySin"},
    };
    for (const Case &c : cases) {
        // Both settings are written for each row, so no row depends on the one before it. Irf is
        // not touched inside this loop and keeps the value it has after the reset; a value of 4
        // would rename several slots.
        t::Uni[0] = c.uni;
        t::Phase_Pattern[0][0].Npr = c.npr;
        std::string name;
        pn::Phase_Param_Name(1, c.slot, 1, name);
        // The suffix comes from the phase and pattern arguments, both 1 here: the first row must
        // give "Scale_ph1_pat1". The slot number goes into the message because several rows share
        // a slot.
        EXPECT_EQ(trimmed(name), std::string(c.name) + "_ph1_pat1") << "slot " << c.slot;
    }
    // The slots of an integrated-intensity (Irf 4) phase.
    t::Uni[0] = 0;
    // Irf is changed after the loop above because it affects the names of slots tested there. Npr
    // still holds the 5 of the last row.
    t::Phase_Pattern[0][0].Irf = 4;
    // The extinction slots follow each other without gaps, so Ext1 + 6 must be Ext7. The
    // half-wavelength slot also needs Uni at 0, since its number has another name when Uni is 1.
    const std::vector<std::pair<int, const char *>> integrated{
        {Phase_Slot::Chir_Frac, "Chir_frac"},
        {Phase_Slot::Ext1, "Ext1"},
        {Phase_Slot::Ext1 + 6, "Ext7"},
        {Phase_Slot::Lambda_Half, "x-Lamb1_2"},
    };
    for (const auto &[slot, base] : integrated) {
        std::string name;
        pn::Phase_Param_Name(1, slot, 1, name);
        EXPECT_EQ(trimmed(name), std::string(base) + "_ph1_pat1") << "slot " << slot;
    }
}

TEST_F(Model_Slots, PatternSlotsCarryTheirParameterNames) {
    struct Case {
        int slot, uni;
        const char *name;
    };
    // Background counts from zero: Background + 3 is Bck_3, and the constant itself is Bck_0. The
    // constants for the profile scale and for the three Laue groups stand one before their first
    // member, so + 1 is the first. The profile scales continue the background numbering, which is
    // why + 1 reads Bck_277 and + 10 reads Bck_286. The Laue names need Uni at 10.
    const std::vector<Case> cases{
        {Pattern_Slot::Zero, 0, "Zero"},
        {Pattern_Slot::SyCos, 0, "SyCos"},
        {Pattern_Slot::Dtt1, 1, "Dtt1"},
        {Pattern_Slot::SySin, 0, "SySin"},
        {Pattern_Slot::Dtt2, 1, "Dtt2"},
        {Pattern_Slot::Ztherm, 0, "Ztherm"},
        {Pattern_Slot::Dtt1t, 1, "Dtt1t"},
        {Pattern_Slot::Dtt2t, 1, "Dtt2t"},
        {Pattern_Slot::Xcross, 1, "Xcross"},
        {Pattern_Slot::Wcross, 1, "Wcross"},
        {Pattern_Slot::Lambda, 0, "Lambda"},
        {Pattern_Slot::TOF_2Theta, 1, "TOF_2Theta"},
        {Pattern_Slot::P0_Mabs, 0, "P0_mabs"},
        {Pattern_Slot::Cp_Mabs, 0, "Cp_mabs"},
        {Pattern_Slot::Tau_Mabs, 0, "Tau_mabs"},
        {Pattern_Slot::Lambda_Rat, 0, "Lambda_rat"},
        {Pattern_Slot::Background + 3, 0, "Bck_3"},
        {Pattern_Slot::Background_Profile_Scale + 1, 0, "Bck_277"},
        {Pattern_Slot::Background_Profile_Scale + 10, 0, "Bck_286"},
        {Pattern_Slot::Laue_DEff + 1, 10, "Laue_DEff_1"},
        {Pattern_Slot::Laue_Abs + 2, 10, "Laue_Abs_2"},
        {Pattern_Slot::Laue_Flux + 3, 10, "Laue_flux_3"},
    };
    for (const Case &c : cases) {
        // The data kind is the one setting these names depend on here, and it has to be in place
        // before the call. With Uni 0 the second pattern slot is SyCos, with Uni 1 it is Dtt1.
        t::Uni[0] = c.uni;
        std::string name;
        pn::Pattern_Param_Name(c.slot, 1, name);
        EXPECT_EQ(trimmed(name), std::string(c.name) + "_pat1") << "slot " << c.slot;
    }
}

TEST_F(Model_Slots, AtomSlotsCarryTheirParameterNames) {
    struct Case {
        int slot, jbt, isy;
        const char *name;
    };
    // Moment1 is listed three times because its meaning follows the phase: Rx with Jbt 1, Rmom
    // with Jbt -1 and C1 with Isy -2. The texts end in an underscore since the atom label follows
    // directly, as in "X_" and "Pb_ph1".
    const std::vector<Case> cases{
        {Atom_Slot::X, 0, 0, "X_"},          {Atom_Slot::Y, 0, 0, "Y_"},
        {Atom_Slot::Z, 0, 0, "Z_"},          {Atom_Slot::Biso, 0, 0, "Biso_"},
        {Atom_Slot::Occ, 0, 0, "Occ_"},      {Atom_Slot::Rx, 1, 0, "Rx_"},
        {Atom_Slot::Ry, 1, 0, "Ry_"},        {Atom_Slot::Rz, 1, 0, "Rz_"},
        {Atom_Slot::Ix, 1, 0, "Ix_"},        {Atom_Slot::Iy, 1, 0, "Iy_"},
        {Atom_Slot::Iz, 1, 0, "Iz_"},        {Atom_Slot::Mphas, 1, 0, "Mphas_"},
        {Atom_Slot::Rmom, -1, 0, "Rmom_"},   {Atom_Slot::RPhi, -1, 0, "RPhi_"},
        {Atom_Slot::RThet, -1, 0, "RThet_"}, {Atom_Slot::Imom, -1, 0, "Imon_"},
        {Atom_Slot::IPhi, -1, 0, "IPhi_"},   {Atom_Slot::IThet, -1, 0, "IThet_"},
        {Atom_Slot::C1, 0, -2, "C1_"},       {Atom_Slot::C7, 0, -2, "C7_"},
        {Atom_Slot::ThRGB, 4, 0, "ThRGB_"},  {Atom_Slot::PhRGB, 4, 0, "PhRGB_"},
        {Atom_Slot::X_RGB, 4, 0, "X_RGB_"},  {Atom_Slot::Y_RGB, 4, 0, "Y_RGB_"},
        {Atom_Slot::Z_RGB, 4, 0, "Z_RGB_"},  {Atom_Slot::ChRGB, 4, 0, "ChRGB_"},
        {Atom_Slot::Beta11, 0, 0, "bet11_"}, {Atom_Slot::Beta22, 0, 0, "bet22_"},
        {Atom_Slot::Beta33, 0, 0, "bet33_"}, {Atom_Slot::Beta12, 0, 0, "bet12_"},
        {Atom_Slot::Beta13, 0, 0, "bet13_"}, {Atom_Slot::Beta23, 0, 0, "bet23_"},
        {Atom_Slot::FF1, 0, 0, "FF1_"},      {Atom_Slot::FF2, 0, 0, "FF2_"},
        {Atom_Slot::Moment1, 1, 0, "Rx_"},   {Atom_Slot::Moment1, -1, 0, "Rmom_"},
        {Atom_Slot::Moment1, 0, -2, "C1_"},  {Atom_Slot::Cone_Mphas, 5, 0, "Mphas_"},
        {Atom_Slot::PhCon, 5, 0, "PhCon_"},  {Atom_Slot::ThCon, 5, 0, "ThCon_"},
        {Atom_Slot::Dm_In, 4, 0, "Dm_In_"},  {Atom_Slot::TheIn, 4, 0, "TheIn_"},
        {Atom_Slot::PhiIn, 4, 0, "PhiIn_"},
    };
    for (const Case &c : cases) {
        // Jbt and Isy are rewritten for each row, while Hel stays as the reset left it. That
        // matters because Hel 2 would turn moment names such as Rx into Mr.
        t::Phase_Header[0].Jbt = c.jbt;
        t::Phase_Header[0].Isy = c.isy;
        std::string name;
        pn::Atom_Param_Name(1, c.slot, 1, name);
        EXPECT_EQ(trimmed(name), std::string(c.name) + "Pb_ph1") << "slot " << c.slot;
    }
    // Helical moments (Hel 2) of a spherical phase.
    t::Phase_Header[0].Jbt = -1;
    t::Phase_Header[0].Isy = 0;
    // Isy must be 0 for this part, since Isy -2 takes precedence over Hel and would give the C
    // names. Jbt is set again because the last row above left it at 4.
    t::Phase_Header[0].Hel = 2;
    const std::vector<std::pair<int, const char *>> helix{
        {Atom_Slot::Mr, "Mr_"},     {Atom_Slot::Mi, "Mi_"},       {Atom_Slot::HChi, "HChi_"},
        {Atom_Slot::HPhi, "HPhi_"}, {Atom_Slot::HThet, "HThet_"},
    };
    for (const auto &[slot, base] : helix) {
        std::string name;
        pn::Atom_Param_Name(1, slot, 1, name);
        EXPECT_EQ(trimmed(name), std::string(base) + "Pb_ph1") << "slot " << slot;
    }
}

} // namespace
