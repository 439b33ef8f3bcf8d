// The set-up table of the initial magnetic form factors: its lines, the values
// of an MPOL atom from its <j> coefficients and of a multipolar atom along
// (1, 0, 0), and the line of an OCTU atom.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/data_files/scattering_species.h"
#include "engine/form_factors/form_factors.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/setup/magnetic_form_factor_table.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/engine/support/capture_roles.h"

namespace {

namespace t = lkrn_engine_tables;

std::vector<std::string> form_factor_lines(const std::string &s) {
    std::vector<std::string> v;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

TEST(MagneticFormFactorTable, MpolMultipoleAndOctuAtoms) {
    lkrn_test::install_capture_roles();
    lkrn_runtime::close_unit(7);
    lkrn_runtime::open_text_unit(7);
    // Phase 1 with one atom, phase 2 with three: the offset of phase 2 counts.
    t::Phase_Header[0].Nat = 1;
    t::Phase_Header[1].Nat = 3;
    auto &at = t::Atom_Param_Table;
    for (int a = 1; a <= 4; ++a)
        for (int k = 1; k <= t::Atom_Slots; ++k) {
            at.value(a, k) = 0.0f;
            at.param_number(a, k) = 0;
        }
    t::Typ[0] = "MPOL"; // phase 1: not listed for phase 2
    t::Atom[1] = "Fe1";
    t::Typ[1] = "MPOL";
    t::Atom[2] = "Cu1";
    t::Typ[2] = "MULT";
    t::Atom[3] = "O1";
    t::Typ[3] = "OCTU";
    // Fe3+ <j0> in species record 2, the atom's magnetic species -2.
    auto &f = t::Form_Factor_Tables[0][1].f;
    f = {};
    const float j0[7] = {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f};
    for (int i = 0; i < 7; ++i)
        f[static_cast<std::size_t>(i)] = j0[i];
    // The table takes the atoms' species from the scattering set-up's tables.
    auto &S = lkrn_scattering_species::Scattering_Species_Tables;
    S.atom_species(2, 1) = -2;
    S.atom_mag_species(2, 1) = -2;
    at.value(2, 19) = 1.0f;
    // A MULT atom with one spherical shell (population 1, n = 2, zeta 3 / bohr).
    t::Multipole_Atom_Table.records.assign(1, {});
    t::Multipole_Atom_Table.records[0].exponents = {2, 0, 0, 0, 0, 0};
    t::Spc[2] = 1;
    at.value(3, 19) = 1.0f;
    at.value(3, 20) = 3.0f;

    lkrn_setup_phases::Magnetic_Form_Factor_Tables(2, 1);
    EXPECT_EQ(t::Species_Index[0][1][1], -2); // handed to the form-factor routines
    S.atom_species(2, 1) = 0;
    S.atom_mag_species(2, 1) = 0;
    const auto L = form_factor_lines(lkrn_runtime::unit_text(7).value_or(""));
    ASSERT_EQ(L.size(), 2u * 14u + 2u);
    EXPECT_EQ(L[0], "");
    EXPECT_EQ(L[1], " => Initial magnetic form-factor for atom: Fe1  MPOL");
    EXPECT_EQ(L[2], "    100 values starting at sinTheta/Lambda=0.01 and ending at "
                    "sinTheta/Lambda=1.00 (step=0.01):");
    EXPECT_EQ(L[3], "");
    EXPECT_EQ(L[4].size(), 120u);
    // 0.269542 <j0>(s = 0.01) of Fe3+ and 0.269542 <j0>(1.0) to five decimals.
    auto g = [&](double s2) {
        return 0.269542 * (j0[0] * std::exp(-j0[1] * s2) + j0[2] * std::exp(-j0[3] * s2) +
                           j0[4] * std::exp(-j0[5] * s2) + j0[6]);
    };
    EXPECT_NEAR(std::stod(L[4].substr(0, 12)), g(0.0001), 6e-6);
    EXPECT_NEAR(std::stod(L[13].substr(108, 12)), g(1.0), 6e-6);
    EXPECT_EQ(L[15], " => Initial magnetic form-factor for atom: Cu1  MULT");
    // The first value of the multipolar atom: the model along (1, 0, 0) at s^2 = 0.0001.
    float re = 0, im = 0;
    lkrn_form_factors::Multipole_Form_Factor_Model(1, 3, 0.0001f, {1, 0, 0}, re, im);
    EXPECT_NEAR(std::stod(L[18].substr(0, 12)), re, 6e-6);
    EXPECT_EQ(L[28], "");
    EXPECT_EQ(L[29], " => Atom O1: no model serves the form factor OCTU, the atom adds nothing "
                     "to the magnetic structure factor");
}

} // namespace
