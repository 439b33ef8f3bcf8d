// After any sequence of VARY, EQUAL and FIX lines every record must stay in step
// with the one vector they share: codes within 1..param_count, entry k's named
// field holding code k, and the copy-back finding nothing wrong.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "library/refcodes/refcodes.h"
#include "refcodes_test_util.h"

namespace {
using namespace lkrn_refcodes;
using refcodes_test::file_list;

using Code_Map = std::multimap<std::string, int>; // parameter name -> code of a field named so

// Draws with replacement, so a line may come twice in one call, and repeated VARY or FIX lines are
// covered too. The pool must not be empty, or size() - 1 would wrap around.
std::vector<std::string> pick(const std::vector<std::string> &pool, std::mt19937 &rng, int n) {
    std::uniform_int_distribution<std::size_t> d(0, pool.size() - 1);
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i)
        lines.push_back(pool[d(rng)]);
    return lines;
}

// Puts the drawn lines into the trace, so that a failure shows the sequence that led to it.
std::string joined(const std::vector<std::string> &lines) {
    std::string s;
    for (const std::string &l : lines)
        s += l + " | ";
    return s;
}

// Every code in 1..param_count (or 0), and the field named name(k) holds k.
void expect_in_step(const Code_Map &fields) {
    const int n = Refinable_Vector.param_count;
    for (const auto &[name, code] : fields)
        ASSERT_TRUE(code >= 0 && code <= n) << name << " holds " << code << " of " << n;
    // Codes count from 1 and the names from 0, so code k belongs to name[k - 1]. The check runs
    // from entry to field only: a field whose name heads no entry need just hold a code in range.
    for (int k = 1; k <= n; ++k) {
        const std::string &name = Refinable_Vector.name[static_cast<std::size_t>(k - 1)];
        // Several fields may be filed under one name, and then all of them must hold k. An empty
        // range means that the entry names something the map does not know.
        const auto [lo, hi] = fields.equal_range(name);
        ASSERT_NE(lo, hi) << "no field named " << name;
        for (auto it = lo; it != hi; ++it)
            ASSERT_EQ(it->second, k) << name;
    }
}

lkrn_atoms::Matom_Type matom(const std::string &label) {
    lkrn_atoms::Matom_Type a;
    a.Label = label;
    // With two sets, the codes belong in index 1; magnetic_fields checks that the real codes of
    // index 0 stay 0.
    a.N_Kvec = 2; // the current set is the second
    a.Sk_Real[1] = {1.0f, 2.0f, 3.0f};
    return a;
}

// Files every code under each name an entry may carry. The two name tables share their codes:
// Rx_Fe1 and Rm_Fe1 both stand for Sk_Real_Code[1][0], so an entry is found whichever form the
// line used.
Code_Map magnetic_fields(const Matom_List_Type &atoms, const Magdom_Type &domains) {
    Code_Map m;
    for (const auto &a : atoms.Atom) {
        const std::size_t s = 1;
        const std::string real[2][3] = {{"Rx_", "Ry_", "Rz_"}, {"Rm_", "Rphi_", "Rth_"}};
        const std::string imag[2][3] = {{"Ix_", "Iy_", "Iz_"}, {"Im_", "Iphi_", "Ith_"}};
        for (std::size_t i = 0; i < 3; ++i)
            for (int f = 0; f < 2; ++f) {
                m.emplace(real[f][i] + a.Label, a.Sk_Real_Code[s][i]);
                m.emplace(imag[f][i] + a.Label, a.Sk_Imag_Code[s][i]);
            }
        m.emplace("MagPh_" + a.Label, a.Mag_Phase_Code[s]);
        // The twelve names lie together in the table, at indices 13 to 24, in the order of the
        // codes.
        for (std::size_t j = 0; j < 12; ++j)
            m.emplace(std::string(Magnetic_Code_Name_Table[13 + j]) + a.Label,
                      a.Basis_Coef_Code[s][j]);
        // The first set is not the current one and must never be coded.
        EXPECT_EQ(a.Sk_Real_Code[0], (std::array<int, 3>{0, 0, 0}));
    }
    // Two populations per domain, as chirality is on in the test: magdom03 is domain 1, column 0
    // when counted from 0.
    for (int d = 0; d < domains.domain_count; ++d)
        for (int c = 0; c < 2; ++c)
            m.emplace(
                domains.population_label[static_cast<std::size_t>(d)][static_cast<std::size_t>(c)],
                domains.population_code[static_cast<std::size_t>(d)][static_cast<std::size_t>(c)]);
    return m;
}

// Random mixes of lines find orders that a hand-written case would miss, such as fixing a
// parameter that others were tied to. The pool can grow freely, as long as each name it uses is
// also filed by magnetic_fields.
TEST(Consistency, MagneticAtomsAndDomains) {
    const std::vector<std::string> pool = {"VARY rxyz Fe1",
                                           "VARY ixyz Fe2 -1 1",
                                           "VARY mxyz",
                                           "FIX rxyz Fe2",
                                           "FIX ixyz",
                                           "VARY Rphi_Fe1 Ith_Fe2",
                                           "FIX Rx_Fe1",
                                           "VARY MagPh_Fe1 C3_Fe2",
                                           "FIX MagPh_Fe1",
                                           "VARY magd magdom01 magdom03",
                                           "FIX magd magdom01",
                                           "VARY magd magdom02 magdom04",
                                           "EQUAL Ry_Fe1 Ry_Fe2 -1",
                                           "EQUAL Rz_Fe2 Rx_Fe1 Iz_Fe2 0.5",
                                           "EQUAL magdom03 magdom01",
                                           "FIX magd magdom04",
                                           "FIX C3_Fe2",
                                           "EQUAL C3_Fe2 C1_Fe1",
                                           "VARY C1_Fe1 Rm_Fe2",
                                           "EQUAL Rm_Fe2 Rth_Fe1 Rx_Fe2",
                                           "FIX mxyz",
                                           "EQUAL magdom02 magdom04 magdom03 -1"};
    // A fixed seed makes the draws repeat from run to run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(20261219);
    for (int run = 0; run < 300; ++run) {
        refcodes_test::fresh(80);
        Matom_List_Type atoms;
        atoms.Atom = {matom("Fe1"), matom("Fe2")};
        // The count is kept apart from the vector, so adding an atom means changing both.
        atoms.Natoms = 2;
        auto domains = Magdom_Type(); // (not "Magdom_Type domains;": clang 14 crashes on it here)
        domains.domain_count = 2;
        domains.chirality_on = true;
        domains.population_label[0] = {"magdom01", "magdom02"};
        domains.population_label[1] = {"magdom03", "magdom04"};
        // The three calls of a run work on the same atoms and domains, so later lines meet the
        // codes that earlier ones left. Only a new run starts afresh.
        for (int call = 0; call < 3; ++call) {
            const auto lines = pick(pool, rng, 6);
            SCOPED_TRACE(joined(lines));
            // The range 1 to 6 covers the six lines drawn above; the two numbers have to change
            // together.
            Read_Magnetic_Codes(file_list(lines), 1, 6, atoms, domains);
            expect_in_step(magnetic_fields(atoms, domains));
            Magnetic_Symmetry_K_Type sym;
            // The copy-back is made after every call, not just at the end, so a mismatch is caught
            // at the lines that caused it.
            Matom_Params_From_Vector(atoms, "v", sym, domains);
            ASSERT_FALSE(Codes_Error_Flag) << Codes_Error_Text;
            // Ends the test when expect_in_step failed, instead of repeating the failure through
            // the remaining runs.
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
}

// Files the codes of free atoms and of molecule atoms in one map, because both draw from the same
// vector. Names are built from the label alone, so a label may occur only once in the whole
// crystal.
Code_Map crystal_fields(const Molecular_Crystal_Type &c) {
    Code_Map m;
    for (const auto &a : c.atm) {
        for (std::size_t i = 0; i < 3; ++i)
            m.emplace(std::string(Code_Name_Table[i]) + a.Label, a.X_Code[i]);
        m.emplace("Occ_" + a.Label, a.Occ_Code);
        m.emplace("B_" + a.Label, a.Biso_Code);
        for (std::size_t j = 0; j < 6; ++j)
            m.emplace(std::string(Code_Name_Table[5 + j]) + a.Label, a.U_Code[j]);
    }
    for (std::size_t n = 0; n < c.mol.size(); ++n) {
        const auto &mol = c.mol[n];
        // Molecules are numbered from 1 in the names: index 0 gives "1". A single character is
        // made, so this holds for up to nine molecules.
        const std::string num(1, static_cast<char>('1' + n));
        for (std::size_t j = 0; j < mol.Atom_Label.size(); ++j) {
            const std::string &l = mol.Atom_Label[j];
            for (std::size_t i = 0; i < 3; ++i)
                m.emplace(std::string(Code_Name_Table[i]) + l, mol.Atom_Coord_Code[j][i]);
            m.emplace("Occ_" + l, mol.Atom_Occ_Code[j]);
            m.emplace("B_" + l, mol.Atom_Biso_Code[j]);
        }
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string cn(Code_Name_Table[12 + i]), on(Code_Name_Table[15 + i]);
            // The centre is filed under two spellings, since expect_in_step looks names up by
            // their exact text and fails if none fits.
            m.emplace(cn + "entre_Mol" + num, mol.Centre_Code[i]);
            m.emplace(cn + "Mol" + num, mol.Centre_Code[i]);
            m.emplace(on + "Orient_Mol" + num, mol.Orientation_Code[i]);
        }
        // These codes must stay 0 whatever lines were drawn.
        for (int t : mol.T_Code)
            EXPECT_EQ(t, 0);
    }
    return m;
}

// The lines mix ATOMS, a numbered MOL and the plain MOL, so that removing a parameter of one kind
// has to renumber the codes of the others as well.
TEST(Consistency, FreeAtomsAndMoleculesOfOneCrystal) {
    const std::vector<std::string> pool = {"VARY ATOMS xyz O1",
                                           "VARY ATOMS occ O2 biso O1",
                                           "VARY MOL1 xyz C1",
                                           "VARY MOL2 occ N2",
                                           "VARY MOL cent",
                                           "VARY MOL1 orie",
                                           "FIX MOL2 cent",
                                           "FIX ATOMS xyz O1",
                                           "VARY ATOMS B11_O1 B22_O2 Bns_O1",
                                           "FIX ATOMS bani O2",
                                           "EQUAL X_O1 X_O2 -1",
                                           "EQUAL Occ_N2 Occ_C2",
                                           "EQUAL Yc_MOL1 Yc_MOL",
                                           "EQUAL Theta_MOL1 Phi_MOL2",
                                           "FIX MOL all",
                                           "VARY MOL2 all N3",
                                           "EQUAL B11_O1 Bns_O2",
                                           "FIX ATOMS B22_O2",
                                           "FIX MOL1 xyz",
                                           "VARY MOL occ 0 1",
                                           "VARY ATOMS all",
                                           "EQUAL Z_C1 Z_O2 Xc_MOL2",
                                           "VARY MOL1 Xc_C1 Theta_C2",
                                           "FIX MOL occ"};
    std::mt19937 rng(12192026);
    for (int run = 0; run < 300; ++run) {
        refcodes_test::fresh(200);
        Molecular_Crystal_Type c;
        c.spg = refcodes_test::group("P 4");
        // O1 lies in a general position, while O2 sits on the fourfold axis of P 4, where symmetry
        // holds x and y at 0 and ties B11 to B22. Lines that name X_O2 or B22_O2 therefore meet a
        // constrained parameter.
        c.atm = {refcodes_test::atom("O1", 0.11f, 0.22f, 0.33f),
                 refcodes_test::atom("O2", 0.0f, 0.0f, 0.3f)};
        c.n_free = 2;
        // Gives C1 to C3 and N1 to N3, distinct from O1 and O2. A shared label would make
        // expect_in_step ask two separate fields for one code.
        for (const std::string p : {"C", "N"}) {
            Molecule_Type m;
            lkrn_molecules::Reset_Molecule(m, 3);
            for (std::size_t j = 0; j < 3; ++j) {
                m.Atom_Label[j] = p + static_cast<char>('1' + j);
                m.Atom_Coord[j] = {0.1f * static_cast<float>(j + 1), 0.2f, 0.35f};
                m.Atom_Occ[j] = 1.0f;
            }
            c.mol.push_back(m);
        }
        c.n_mol = 2;
        for (int call = 0; call < 3; ++call) {
            const auto lines = pick(pool, rng, 6);
            SCOPED_TRACE(joined(lines));
            Read_MolCrys_Refinement_Codes(file_list(lines), 1, 6, c);
            expect_in_step(crystal_fields(c));
            MolCrys_Params_From_Vector(c, "v");
            ASSERT_FALSE(Codes_Error_Flag) << Codes_Error_Text;
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
}

} // namespace
