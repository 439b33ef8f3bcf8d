// Scattering species on phases built here: the listing lines, reuse of
// species, objects, the refusals, tabulated form factors and the fit.
#include "engine/data_files/scattering_species.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_state.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "library/scattering_tables/scattering_tables.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"

namespace t = lkrn_engine_tables;
namespace sspec = lkrn_scattering_species;
namespace st = lkrn_scattering_tables;
using lkrn_test::Captured_Messages;

namespace {

class Species : public testing::Test {
protected:
    void SetUp() override {
        lkrn_test::install_capture_roles();
        lkrn_run_state::Reset_Run_State();
        sspec::Scattering_Species_Tables = {};
        st::Set_Chem_Info();
        st::Set_Xray_Form();
        st::Set_Delta_Fp_Table();
        st::Set_Magnetic_Form();
        t::Nph = 1;
        lkrn_runtime::open_unit(7, "listing.out",
                                {lkrn_runtime::Status::Replace, lkrn_runtime::Action::Write});
    }
    void TearDown() override { lkrn_runtime::close_unit(7); }

    // Phase k with atoms (label, type, N_t) after those of the earlier phases.
    static void phase(int k, int jbt, const std::vector<std::vector<std::string>> &atoms) {
        int offset = 0;
        for (int q = 1; q < k; ++q)
            offset += t::Phase_Header[std::size_t(q - 1)].Nat;
        t::Phase_Header[std::size_t(k - 1)].Nat = static_cast<int>(atoms.size());
        t::Phase_Header[std::size_t(k - 1)].Jbt = jbt;
        for (std::size_t i = 0; i < atoms.size(); ++i) {
            const std::size_t a = std::size_t(offset) + i;
            t::Atom[a] = atoms[i][0];
            t::Typ[a] = atoms[i][1];
            t::N_t[a] = atoms[i].size() > 2 ? std::stoi(atoms[i][2]) : 0;
        }
        t::Nph = std::max(t::Nph, k);
    }
    static std::string set(int p, int k, int column, int jtyp, int nsc = 0) {
        try {
            sspec::Set_Scattering_Factors(p, k, t::Phase_Header[std::size_t(k - 1)].Nat, nsc,
                                          column, jtyp);
        } catch (const lkrn_runtime::Program_Stop &) {
            return Captured_Messages.back();
        }
        return {};
    }
    static std::vector<std::string> listing() {
        lkrn_runtime::flush_unit(7);
        std::vector<std::string> lines;
        std::string all = lkrn_test::read_file("listing.out"), line;
        for (char c : all) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        return lines;
    }
    static bool listed(const std::string &l) {
        for (const std::string &x : listing())
            if (x == l)
                return true;
        return false;
    }
    static int count_listed(const std::string &prefix) {
        int n = 0;
        for (const std::string &x : listing())
            n += x.rfind(prefix, 0) == 0;
        return n;
    }
    static auto &S() { return sspec::Scattering_Species_Tables; }

    lkrn_test::Scratch_Dir dir_;
};

} // namespace

TEST_F(Species, ListingLines) {
    phase(1, 0, {{"Fe1", "Fe"}});
    EXPECT_EQ(set(1, 1, 3, 0), "");
    EXPECT_TRUE(listed(" FE     11.7695   4.7611   7.3573   0.3072   3.5222  15.3535   2.3045  "
                       "76.8805   1.0369  25.9904  26.0000  -1.1790   3.2040"));
    EXPECT_TRUE(listed(" => Scattering coefficients from internal table"));
    EXPECT_EQ(S().symbol(1, 1), "fe  ");
    EXPECT_EQ(S().atom_species(1, 1), 1);

    SetUp();
    phase(1, 0, {{"Fe1", "Fe"}});
    EXPECT_EQ(set(1, 1, 3, 1), "");
    EXPECT_TRUE(listed(" Fe     0.9450"));
    EXPECT_FLOAT_EQ(S().fermi_dfp(1, 1), 0.945f);

    SetUp();
    phase(1, 1, {{"Fe1", "MFE3"}});
    EXPECT_EQ(set(1, 1, 3, 1), "");
    EXPECT_TRUE(listed(" MFE3    0.3972  13.2442   0.6295   4.9034  -0.0314   0.3496   0.0044"));
    EXPECT_EQ(S().atom_mag_species(1, 1), 1);
    EXPECT_EQ(S().Mag_Table_Row[0], 27);
}

TEST_F(Species, MagneticAtomOfACombinedPhase) {
    phase(1, 10, {{"Fe1", "MFE3", "1"}, {"Fe2", "MFE3", "1"}});
    EXPECT_EQ(set(1, 1, 3, 0), "");
    EXPECT_EQ(S().symbol(1, 1), "fe  ");
    EXPECT_EQ(S().Species_Count[0], 1);
    EXPECT_EQ(count_listed(" FE "), 1); // the second atom prints nothing
    // On a neutron pattern: the length of FE and the magnetic species MFE3.
    EXPECT_EQ(set(2, 1, 3, 1), "");
    EXPECT_EQ(S().symbol(2, 1), "FE  ");
    EXPECT_EQ(S().symbol(2, 2), "MFE3");
    EXPECT_EQ(S().atom_species(2, 2), 1);
    EXPECT_EQ(S().atom_mag_species(2, 2), 2);
    // A later phase of the pattern reuses its species.
    phase(2, 0, {{"Fe3", "fe"}, {"O1", "O"}});
    EXPECT_EQ(set(1, 2, 3, 0), "");
    EXPECT_EQ(S().atom_species(3, 1), 1);
    EXPECT_EQ(S().atom_species(4, 1), 2);
    EXPECT_EQ(S().Species_Count[0], 2);
}

TEST_F(Species, ElectronPhase) {
    phase(1, 0, {{"Fe1", "Fe"}});
    EXPECT_EQ(set(1, 1, 3, 4), "");
    EXPECT_TRUE(listed("    for calculating Electron Diffraction Scattering Factors."));
    EXPECT_EQ(count_listed("    These coefficients are used together with the Mott-Bethe"), 1);
    EXPECT_EQ(count_listed("    The coefficients {a(i), b(i)} below correspond"), 1);
    EXPECT_EQ(S().fermi_dfp(1, 1), 0.0f);
    EXPECT_EQ(S().dfpp(1, 1), 0.0f);
}

TEST_F(Species, Refusals) {
    std::vector<std::vector<std::string>> atoms;
    for (const char *e : {"H", "He", "Li", "Be", "B", "C", "N", "O", "F", "Ne", "Na", "Mg", "Al",
                          "Si", "P", "S", "Cl"})
        atoms.push_back({std::string(e) + "1", e});
    phase(1, 0, atoms);
    EXPECT_EQ(set(1, 1, 3, 0), " Too many chemical species");
    EXPECT_EQ(Captured_Messages[Captured_Messages.size() - 2],
              " => Maximum number of chemical species: 16");

    SetUp();
    phase(1, 0, {{"Q1", "Qq"}});
    EXPECT_EQ(set(1, 1, 3, 1), " Some scattering length NOT FOUND");
    EXPECT_EQ(Captured_Messages[Captured_Messages.size() - 2],
              " => Scattering length NOT FOUND for *Qq   *");
    EXPECT_TRUE(listed(" => Scattering length NOT FOUND for *Qq   *"));

    SetUp();
    phase(1, 0, {{"Q1", "Qq"}});
    EXPECT_EQ(set(1, 1, 3, 0), " Some scattering coefficients NOT FOUND");
    EXPECT_EQ(Captured_Messages[Captured_Messages.size() - 2],
              " => Scattering coefficients NOT FOUND for * Qq   *");

    SetUp();
    phase(1, 1, {{"Fe1", "mfe3"}}); // magnetic keys in upper case only
    EXPECT_EQ(set(1, 1, 3, 1), " Some scattering coefficients NOT FOUND");

    // An MPOL atom, or an orbital over the tabulated radial function, whose label makes no
    // key of the <j0> table: the message names that key, not the atom's kind.
    for (const char *typ : {"MPOL", "QUAD"}) {
        SetUp();
        phase(1, 10, {{"Fx3", typ, "4"}});
        t::Multipole_Atom_Table.records.assign(1, {});
        t::Spc[0] = 1;
        EXPECT_EQ(set(1, 1, 3, 1), " Some scattering coefficients NOT FOUND") << typ;
        EXPECT_EQ(Captured_Messages[Captured_Messages.size() - 2],
                  " => Scattering coefficients NOT FOUND for * MFX3 *")
            << typ;
    }
    t::Multipole_Atom_Table.records.clear();
    t::Spc[0] = 0;
}

TEST_F(Species, Objects) {
    // An X-ray object whose label names no element.
    phase(1, 0, {{"Qx1", "SPHS"}});
    EXPECT_EQ(set(1, 1, 3, 0), "");
    EXPECT_EQ(S().atom_species(1, 1), -1);
    EXPECT_EQ(S().fermi_dfp(1, 1), 1.0f);
    for (float c : sspec::Species_Coeff(1, 1))
        ASSERT_EQ(c, 0.0f);
    EXPECT_TRUE(listed(" SPHS   Form-factor of an user-supplied object"));
    EXPECT_EQ(count_listed(" => X-ray chemical Species"), 0);
    EXPECT_EQ(S().Object_Count[0], 1);
    // An object named by an iron label takes iron's coefficients.
    SetUp();
    phase(1, 0, {{"Fe1", "SPHS"}});
    EXPECT_EQ(set(1, 1, 3, 0), "");
    EXPECT_EQ(S().symbol(1, 1), "fe  ");
    EXPECT_FLOAT_EQ(sspec::Species_Coeff(1, 1)[10], 26.0f);
    EXPECT_EQ(count_listed(" => X-ray chemical Species"), 1);
    // MPOL of an O1 atom: <j0> row 98 has no <j2>, <j4> or <j6> rows.
    SetUp();
    phase(1, 1, {{"O1", "MPOL"}});
    EXPECT_EQ(set(1, 1, 3, 1), "");
    EXPECT_EQ(S().Mag_Table_Row[0], 98);
    EXPECT_EQ(S().symbol(1, 1), "MO1 ");
    const auto c = sspec::Species_Coeff(1, 1);
    for (std::size_t i = 7; i < 28; ++i)
        ASSERT_EQ(c[i], 0.0f) << i;
    // MPOL of Gd3+: all four functions, <j6> from its row 9.
    SetUp();
    phase(1, 1, {{"Gd3", "MPOL"}});
    EXPECT_EQ(set(1, 1, 3, 1), "");
    EXPECT_EQ(S().Mag_Table_Row[0], 67);
    EXPECT_EQ(sspec::Species_Coeff(1, 1)[21], st::Magnetic_j6[8].Coeff[0]);
    EXPECT_EQ(count_listed(" MGD3 <j"), 4);
}

// An orbital atom over the tabulated radial integrals (radial model 0..l of its record)
// takes the <j> rows of its label as an MPOL atom does; other radial models and the other
// multipolar kinds take none. Without the species its form factor was 0.
TEST_F(Species, OrbitalAtomsOverTheTabulatedRadialFunctionTakeTheirLabelsRows) {
    struct Case {
        const char *label, *typ;
        int radial, row; // Mag_Table_Row of the species made, 0 for none
    };
    const Case cases[] = {
        {"Fe3", "DIPO", 0, 27}, {"Fe3", "DIPO", 1, 27}, {"Fe3", "DIPO", 2, 0},
        {"Ni2", "QUAD", 2, 36}, {"Ni2", "QUAD", -3, 0}, {"Gd3", "HXAP", 3, 67},
        {"Gd3", "HXAP", 4, 0},  {"Cu2", "MULT", 1, 0},  {"Cu2", "DISP", 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typ) + " " + c.label + " radial " + std::to_string(c.radial));
        SetUp();
        phase(1, 10, {{c.label, c.typ, "4"}});
        t::Multipole_Atom_Table.records.assign(1, {});
        t::Multipole_Atom_Table.records[0].exponents = {0, c.radial, 0, 0, 0, 0};
        t::Spc[0] = 1;
        EXPECT_EQ(set(1, 1, 3, 1), "");
        if (c.row == 0) {
            EXPECT_EQ(S().atom_mag_species(1, 1), 0);
            continue;
        }
        EXPECT_EQ(S().atom_mag_species(1, 1), -2); // species 1 holds the nuclear length
        EXPECT_EQ(S().Mag_Table_Row[1], c.row);
        EXPECT_EQ(sspec::Species_Coeff(1, 2)[7], st::Magnetic_j2[std::size_t(c.row - 1)].Coeff[0]);
    }
    t::Multipole_Atom_Table.records.clear();
    t::Spc[0] = 0;
}

TEST_F(Species, LeadSulphate) {
    phase(1, 0, {{"Pb", "Pb"}, {"S", "S"}, {"O1", "O"}, {"O2", "O"}, {"O3", "O"}});
    EXPECT_EQ(set(1, 1, 3, 1), "");
    EXPECT_FLOAT_EQ(S().fermi_dfp(1, 1), 0.9405f);
    EXPECT_FLOAT_EQ(S().fermi_dfp(1, 2), 0.2847f);
    EXPECT_FLOAT_EQ(S().fermi_dfp(1, 3), 0.5803f);
    EXPECT_EQ(S().Species_Count[0], 3);
    EXPECT_EQ(set(2, 1, 3, 0), "");
    const int rows[3] = {82, 16, 8};
    for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(S().fermi_dfp(2, j), st::Delta_Fp[std::size_t(rows[j - 1] - 1)].Dfp[2]) << j;
        EXPECT_EQ(S().dfpp(2, j), st::Delta_Fp[std::size_t(rows[j - 1] - 1)].Dfpp[2]) << j;
    }
}

// Runs of one process share the species tables (the sequential mode, the
// tests): a neutron run after an X-ray one must not keep the X-ray f''.
TEST_F(Species, NeutronSpeciesAfterAnXrayRunKeepNoXrayTerms) {
    phase(1, 0, {{"Pb", "Pb"}, {"S", "S"}, {"O1", "O"}});
    EXPECT_EQ(set(1, 1, 3, 0), "");
    ASSERT_GT(S().dfpp(1, 1), 1.0f);
    lkrn_run_state::Reset_Run_State();
    phase(1, 0, {{"Pb", "Pb"}, {"S", "S"}, {"O1", "O"}});
    EXPECT_EQ(set(1, 1, 3, 1), "");
    for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(S().dfpp(1, j), 0.0f) << j;
        for (float c : sspec::Species_Coeff(1, j))
            EXPECT_EQ(c, 0.0f) << j;
    }
    EXPECT_FLOAT_EQ(S().fermi_dfp(1, 1), 0.9405f);
}

TEST_F(Species, TabulatedFormFactors) {
    auto &ff = t::Form_Factor_Tables[0][1];
    ff.count = 3;
    const float xs[3] = {0.0f, 0.1f, 0.2f}, fs[3] = {1.0f, 0.8f, 0.5f};
    for (std::size_t i = 0; i < 3; ++i) {
        ff.x[i] = xs[i];
        sspec::Species_Coeff(1, 2)[i] = fs[i];
    }
    EXPECT_EQ(ff.f[1], 0.8f); // one storage
    struct Case {
        float x, f;
    };
    for (const Case c : {Case{0.15f, 0.65f}, Case{-1.0f, 1.0f}, Case{0.2f, 0.5f}, Case{0.0f, 1.0f},
                         Case{0.05f, 0.9f}}) {
        float f = -7.0f;
        sspec::Form_Factor_Table_Interp(1, c.x, 2, f);
        EXPECT_NEAR(f, c.f, 1e-6f) << c.x;
    }
    // A table out of order is refused when the species are set.
    ff.x[2] = 0.05f;
    S().symbol(1, 2) = "Fe_t";
    phase(1, 0, {{"O1", "O"}});
    EXPECT_EQ(set(1, 1, 3, 0, 2),
              " => The tabulated form factor of species Fe_t of pattern 1 is not in ascending "
              "order of x");
}

TEST_F(Species, DeclaredSpeciesAndFit) {
    S().symbol(1, 1) = "Fe+3";
    S().fermi_dfp(1, 1) = 0.5f;
    sspec::Set_Xray_Coefficients(1, 1);
    EXPECT_EQ(S().symbol(1, 1), "fe+3");
    EXPECT_FLOAT_EQ(sspec::Species_Coeff(1, 1)[10], 26.0f);
    EXPECT_EQ(S().fermi_dfp(1, 1), 0.5f); // f' is left as it was
    // The fit of nine coefficients to 60 points of the iron curve.
    const auto &fe = st::Xray_Form[std::size_t(st::find_xray_form_row("fe") - 1)];
    auto curve = [&](double s) {
        double f = fe.c;
        for (std::size_t k = 0; k < 4; ++k)
            f += fe.a[k] * std::exp(-fe.b[k] * s * s);
        return f;
    };
    auto &pts = S().Form_Factor_Fit_Points[0];
    for (int i = 0; i < 60; ++i) {
        const double s = 1.5 * i / 59.0;
        pts[std::size_t(i)] = {static_cast<float>(s), static_cast<float>(curve(s))};
    }
    sspec::Fit_Form_Factor_Coefficients(2, 60, 1);
    const auto c = sspec::Species_Coeff(1, 2);
    double worst = 0.0;
    for (int i = 0; i < 60; ++i) {
        const double s = pts[std::size_t(i)][0];
        double f = c[8];
        for (std::size_t k = 0; k < 4; ++k)
            f += c[2 * k] * std::exp(-c[2 * k + 1] * s * s);
        worst = std::max(worst, std::fabs(f - pts[std::size_t(i)][1]));
    }
    EXPECT_LT(worst, 0.05);
    EXPECT_NEAR(c[9], c[0] + c[2] + c[4] + c[6] + c[8], 1e-5f);
}
