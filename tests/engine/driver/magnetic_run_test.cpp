// A whole run of the shipped LaMnO3 example: neutron powder data at 50 K of
// the A-type antiferromagnet, nuclear and magnetic structure in one phase of
// P n m a with the time-reversal signs of Pn'ma', checked against the GSAS-II
// tutorial's refinement of the same data and against the magnetic structure
// factor of the purely magnetic reflection (0 1 0) by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "engine/model/engine_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "engine/structure_factors/fast_structure_factors.h"
#include "engine/structure_factors/structure_factors.h"
#include "library/crystal/atoms.h"
#include "library/magnetic_symmetry/magnetic_symmetry.h"
#include "library/runtime/fixed_text.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path Magnetic_Example =
    fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "lamno3n";

float magnetic_value(int atom, int slot) {
    return lkrn_engine_tables::Atom_Param_Table.value(atom, slot);
}

// <j0> of Mn3+, International Tables for Crystallography C, table 4.4.5.1.
double j0_mn3(double s2) {
    return 0.4198 * std::exp(-14.2829 * s2) + 0.6054 * std::exp(-5.4689 * s2) +
           0.9241 * std::exp(0.0088 * s2) - 0.9498;
}

// The 0-based row of reflection (h k l) of the run's first phase in the reflection arrays, or -1.
int reflection_row(int h, int k, int l) {
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    for (int r = 0; r < lkrn_run_dimensions::Run_Dimensions.MaxREFLX; ++r) {
        const int v = std::abs(ra.IREFS(static_cast<std::size_t>(r), 0));
        if ((v / 65536) % 256 - 128 == h && (v / 256) % 256 - 128 == k && v % 256 - 128 == l)
            return r;
    }
    return -1;
}

// The magnetic intensity the run stores for the reflection of that row.
float magnetic_intensity(int row) {
    const auto &d = lkrn_run_dimensions::Run_Dimensions;
    return lkrn_work_arrays::Point_Arrays.BK(
        static_cast<std::size_t>(d.MaxPOINT - d.MaxREFLX + row), 0);
}

} // namespace

TEST(Magnetic_Run, LaMnO3MomentAndStructureAgreeWithThePeer) {
    lkrn_test::Scratch_Dir dir;
    for (const char *f : {"lamno3n.pcr", "LaMnO3_50k.gsas"})
        fs::copy_file(Magnetic_Example / f, dir.path() / f);
    ASSERT_EQ(lkrn_test::run_refinement("lamno3n"), 0);
    for (const auto &m : lkrn_test::Captured_Messages)
        EXPECT_EQ(m.find("Singular"), std::string::npos) << m;
    EXPECT_EQ(lkrn_test::count_lines("lamno3n.out", "Convergence reached at this CYCLE"), 1);

    // GSAS-II (LaMnO3_GSASII_tutorial_result.lst, 25 parameters): wR 6.29 %
    // on its 3001 points from 6 to 156 degrees, Mn 3.657(14) muB along a.
    // Its magnetic form factor and peak-asymmetry model differ from ours (the
    // Mn3+ <j0>, the two asymmetry terms of this family); the moment comes
    // out about 0.16 muB lower here, positions and cell agree closely.
    const float rwp = lkrn_test::final_rwp("lamno3n.out");
    EXPECT_GE(rwp, 5.0f);
    EXPECT_LE(rwp, 7.0f);
    const float mx = magnetic_value(2, 6);
    EXPECT_NEAR(mx, 3.657f, 0.25f);
    EXPECT_EQ(magnetic_value(2, 7), 0.0f);
    EXPECT_EQ(magnetic_value(2, 8), 0.0f);
    struct Peer {
        int atom;
        float xyz[3];
    };
    const Peer peer[] = {{1, {0.04863f, 0.25f, -0.00799f}},
                         {3, {0.48786f, 0.25f, 0.07436f}},
                         {4, {0.30510f, 0.03861f, 0.72480f}}};
    for (const Peer &p : peer)
        for (int c = 1; c <= 3; ++c)
            EXPECT_NEAR(magnetic_value(p.atom, c), p.xyz[c - 1], 1.0e-3f)
                << "atom " << p.atom << " " << c;
    // The cell as the run holds it, the reciprocal metric 1/a^2, 1/b^2, 1/c^2;
    // GSAS-II's A11, A22, A33 (a 5.732716, b 7.673688, c 5.535449), to 0.1 %
    // in the lengths.
    const float metric[3] = {0.030428398f, 0.016982113f, 0.032635799f};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(lkrn_engine_tables::Phase_Param_Table.value(1, 6 + c, 1), metric[c],
                    2.0e-3f * metric[c])
            << "cell " << c;

    // (0 1 0) is absent for P n m a and carries only magnetic intensity: the
    // four Mn of the cell at y = 0 and y = 1/2 point along +a and -a, so
    // |F|^2 = (0.2695 <j0> 4 Mx)^2 with the whole moment perpendicular to b*.
    const int row = reflection_row(0, 1, 0);
    EXPECT_GE(row, 0);
    if (row >= 0) {
        const double s2 = lkrn_engine_tables::Phase_Param_Table.value(1, 7, 1) / 4.0; // (b*/2)^2
        const double F = 0.2695 * j0_mn3(s2) * 4.0 * static_cast<double>(mx);
        const float magnetic = magnetic_intensity(row);
        EXPECT_NEAR(magnetic, F * F, 2.0e-3 * F * F);
        EXPECT_NEAR(lkrn_work_arrays::Reflection_Arrays.FF(static_cast<std::size_t>(row), 0),
                    magnetic, 1.0e-4f * magnetic);
    }
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

namespace {

// Value and standard deviation of parameter n in the final table.
std::pair<double, double> magnetic_final_parameter(const std::string &out, int n) {
    const std::string head = "      ->  Parameter number " + std::string(n < 10 ? "   " : "  ") +
                             std::to_string(n) + " : ";
    for (const std::string &line : lkrn_test::lines_of(fs::path(out)))
        if (line.compare(0, head.size(), head) == 0) {
            const auto open = line.find("( +/-");
            if (open == std::string::npos)
                break;
            std::istringstream v(line.substr(head.size(), open - head.size()));
            std::istringstream s(line.substr(open + 5));
            std::string name;
            double value = 0, sigma = -1;
            v >> name >> value;
            s >> sigma;
            return {value, sigma};
        }
    return {0.0, -1.0};
}

} // namespace

// The moment the run gives depends on the <j0> the Mn atom names: Mn3+ (MMN3,
// as shipped) or neutral Mn (MMN0, as the GSAS-II tutorial uses). With MMN0
// the moment lies within one standard deviation of GSAS-II's 3.657(14) muB.
TEST(Magnetic_Run, LaMnO3MomentByTheMagneticFormFactor) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(Magnetic_Example / "LaMnO3_50k.gsas", dir.path() / "LaMnO3_50k.gsas");
    std::ifstream in(Magnetic_Example / "lamno3n.pcr");
    std::stringstream s;
    s << in.rdbuf();
    const std::string shipped = s.str();
    const struct {
        const char *code, *type;
        double moment, sigma;
    } cases[] = {{"mn3", "MMN3", 3.499, 0.018}, {"mn0", "MMN0", 3.638, 0.019}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        std::string text = shipped;
        const auto at = text.find("Mn     MMN3");
        ASSERT_NE(at, std::string::npos);
        text.replace(at + 7, 4, c.type);
        std::ofstream(std::string(c.code) + ".pcr") << text;
        ASSERT_EQ(lkrn_test::run_refinement(c.code), 0);
        const std::string out = std::string(c.code) + ".out";
        EXPECT_EQ(lkrn_test::count_lines(out, "Convergence reached at this CYCLE"), 1);
        const auto [m, sm] = magnetic_final_parameter(out, 12);
        EXPECT_NEAR(m, c.moment, 0.5 * c.sigma);
        EXPECT_NEAR(sm, c.sigma, 0.2 * c.sigma);
        if (std::string(c.type) == "MMN0") {
            EXPECT_LT(std::fabs(m - 3.657), std::hypot(sm, 0.014));
        }
        lkrn_work_arrays::Deallocate_Work_Arrays();
    }
}

// The searches' derivative-free magnetic structure factor against the full
// one on the refined LaMnO3 phase, reflection by reflection, its form
// factors from the searches' table.
TEST(Magnetic_Run, FastMagneticStructureFactorEqualsTheFullOne) {
    lkrn_test::Scratch_Dir dir;
    for (const char *f : {"lamno3n.pcr", "LaMnO3_50k.gsas"})
        fs::copy_file(Magnetic_Example / f, dir.path() / f);
    ASSERT_EQ(lkrn_test::run_refinement("lamno3n"), 0);
    namespace t = lkrn_engine_tables;
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    auto &pt = t::Phase_Param_Table;
    int n = 0;
    while (n < lkrn_run_dimensions::Run_Dimensions.MaxREFLX &&
           ra.IREFS(static_cast<std::size_t>(n), 0) != 0)
        ++n;
    ASSERT_GT(n, 100);
    lkrn_vec3::Mat3 metric{};
    for (int i = 0; i < 3; ++i)
        metric(static_cast<std::size_t>(i), static_cast<std::size_t>(i)) = pt.value(1, 6 + i, 1);
    lkrn_structure_factors::Fast_Sf_Atom_Tables(1, 1, 0, n, 1, metric);
    const auto &sym = t::Phase_Symmetry[0];
    const int nsym = sym.Space_Group.Num_Reduced_Ops;
    const int icent = sym.Cen == 2 ? 2 : 1;
    const int nat = t::Phase_Header[0].Nat;
    int magnetic = 0;
    for (int k = 1; k <= n; ++k) {
        const auto u = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(static_cast<std::size_t>(k - 1), 0));
        if (u.phase != 1)
            continue;
        const lkrn_vec3::Vec3 h{static_cast<float>(u.h), static_cast<float>(u.k),
                                static_cast<float>(u.l)};
        const float ss =
            (metric(0, 0) * h[0] * h[0] + metric(1, 1) * h[1] * h[1] + metric(2, 2) * h[2] * h[2]) /
            4.0f;
        float full = -1, fast = -1;
        for (auto &r : t::Phase_Preparation_Marks)
            r.fill(0);
        lkrn_structure_factors::Magnetic_Sf_Components(1, k, 1, nsym, nat, 0, icent, h, ss, full);
        lkrn_structure_factors::Magnetic_Sf_Components_Fast(1, n, k, 1, nsym, nat, 0, icent, h, ss,
                                                            fast);
        EXPECT_NEAR(fast, full, 1e-5f * std::max(full, 1.0f)) << u.h << " " << u.k << " " << u.l;
        magnetic += full > 1.0f;
    }
    EXPECT_GT(magnetic, 10); // the test compares real magnetic intensities
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

// The ferromagnet La0.7Ca0.3MnO3 at 50 K (NIST BT-1), set up from the tutorial's nuclear model
// in P b n m (LaCaMnO3.cif, a refinement of the same data) with the Mn moment along a in
// Pbn'm': the magnetic intensity falls on the nuclear reflections. The cell and positions
// agree with that CIF; the magnetic part of (0 0 2), whose scattering vector is normal to the
// moment, is that of the four parallel Mn by hand. With the time-reversal signs of P b n m
// itself the moment along a is forbidden: it refines to zero and the fit is worse.
TEST(Magnetic_Run, La07Ca03MnO3FerromagnetAgreesWithTheNuclearPeer) {
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "magnetic";
    float rwp_ferro = 0.0f;
    for (const bool primed : {true, false}) {
        SCOPED_TRACE(primed ? "Pbn'm'" : "P b n m, no primes");
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(data / "La7Ca3MnO3_50k.gsas", dir.path() / "La7Ca3MnO3_50k.gsas");
        std::ifstream in(data / "lcmo.pcr");
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        if (!primed) {
            const std::string signs = "\n   1   1  -1  -1   1\n";
            ASSERT_NE(text.find(signs), std::string::npos);
            text.replace(text.find(signs), signs.size(), "\n   1   1   1   1   1\n");
        }
        std::ofstream("lcmo.pcr") << text;
        ASSERT_EQ(lkrn_test::run_refinement("lcmo"), 0);
        EXPECT_EQ(lkrn_test::count_lines("lcmo.out", "Convergence reached at this CYCLE"), 1);
        const float rwp = lkrn_test::final_rwp("lcmo.out");
        const auto [m, sm] = magnetic_final_parameter("lcmo.out", 12);
        if (!primed) {
            EXPECT_LT(std::fabs(m), 3.0 * sm);
            EXPECT_GT(rwp, rwp_ferro + 3.0f);
            lkrn_work_arrays::Deallocate_Work_Arrays();
            continue;
        }
        rwp_ferro = rwp;
        // Background in; 9.96 % conventional, the background taken off the counts.
        EXPECT_GE(rwp, 5.5f);
        EXPECT_LE(rwp, 7.5f);
        // No peer moment in the collection; that of a Mn(3.3+) ferromagnet at 50 K.
        EXPECT_GT(m, 3.0);
        EXPECT_LT(m, 3.7);
        EXPECT_EQ(magnetic_value(2, 7), 0.0f);
        EXPECT_EQ(magnetic_value(2, 8), 0.0f);
        struct Peer {
            int atom;
            float xyz[3], esd;
        };
        // LaCaMnO3.cif: La -0.0053(4) 0.02294(20); O1 0.0652(3) 0.4919(3); O2 0.72364(22)
        // 0.27509(22) 0.03332(14).
        const Peer peer[] = {{1, {-0.0053f, 0.02294f, 0.25f}, 4e-4f},
                             {3, {0.0652f, 0.4919f, 0.25f}, 3e-4f},
                             {4, {0.72364f, 0.27509f, 0.03332f}, 2.2e-4f}};
        for (const Peer &p : peer)
            for (int c = 1; c <= 3; ++c)
                EXPECT_NEAR(magnetic_value(p.atom, c), p.xyz[c - 1], 2.0f * p.esd)
                    << "atom " << p.atom << " " << c;
        // a 5.480704, b 5.466561, c 7.726836 of the CIF, to 1e-4 in the lengths.
        const double cell[3] = {5.480704, 5.466561, 7.726836};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(1.0 / std::sqrt(lkrn_engine_tables::Phase_Param_Table.value(1, 6 + c, 1)),
                        cell[c], 1.0e-4 * cell[c])
                << "cell " << c;

        // The four Mn of the cell, (1/2 0 0), (0 1/2 1/2), (1/2 0 1/2), (0 1/2 0), in phase for
        // (0 0 2), their moments all along +a and normal to c*: |F|^2 = (0.2695 <j0> 4 Mx T)^2,
        // T = exp(-B s^2) of Mn (1 % at this s).
        const int row = reflection_row(0, 0, 2);
        EXPECT_GE(row, 0);
        if (row >= 0) {
            const double s2 = lkrn_engine_tables::Phase_Param_Table.value(1, 8, 1); // (2 c*/2)^2
            const double F = 0.2695 * j0_mn3(s2) * 4.0 * m * std::exp(-magnetic_value(2, 4) * s2);
            EXPECT_NEAR(magnetic_intensity(row), F * F, 2.0e-3 * F * F);
        }
        lkrn_work_arrays::Deallocate_Work_Arrays();
    }
}

namespace {

struct Shubnikov_Case {
    const char *name, *folder, *code, *data;
    const char *header_from, *header_to; // Isy 0 -> 2
    const char *symmetry_from, *block;   // symbol and signs -> the group's block
    int pure_h, pure_k, pure_l;          // a reflection with magnetic intensity only, or 0 0 0
};

// The groups of the shipped runs given as Shubnikov blocks, in the three forms of operator
// lines: x,y,z,s; the operator and u,v,w; the operator, mx,my,mz and the sign.
const Shubnikov_Case Shubnikov_Cases[] = {
    {"LaMnO3 Pn'ma', operators with their signs", "examples", "lamno3n", "LaMnO3_50k.gsas",
     "   4   0   0  10   0   0   0", "   4   0   0  10   2   0   0",
     "P n m a              Mag <--Space group symbol\n"
     "! Time reversal of x,y,z  -x+1/2,-y,z+1/2  -x,y+1/2,-z  x+1/2,-y+1/2,-z+1/2 and -1: "
     "Pn'ma'\n   1  -1   1  -1   1\n",
     "P n' m a'  number: 62.448   <--Magnetic Space group symbol\n"
     "!Nsym Cen N_Clat N_Ant\n  4   2   0   0\n"
     "SYMM x,y,z,+1\nSYMM -x+1/2,-y,z+1/2,-1\nSYMM -x,y+1/2,-z,+1\nSYMM x+1/2,-y+1/2,-z+1/2,-1\n",
     0, 1, 0},
    {"LaMnO3 Pn'ma', magnetic parts u,v,w", "examples", "lamno3n", "LaMnO3_50k.gsas",
     "   4   0   0  10   0   0   0", "   4   0   0  10   2   0   0",
     "P n m a              Mag <--Space group symbol\n"
     "! Time reversal of x,y,z  -x+1/2,-y,z+1/2  -x,y+1/2,-z  x+1/2,-y+1/2,-z+1/2 and -1: "
     "Pn'ma'\n   1  -1   1  -1   1\n",
     "P n' m a'  number: 62.448   <--Magnetic Space group symbol\n"
     "!Nsym Cen N_Clat N_Ant\n  4   2   0   0\n"
     "SYMM x,y,z u,v,w\nSYMM -x+1/2,-y,z+1/2 u,v,-w\nSYMM -x,y+1/2,-z -u,v,-w\n"
     "SYMM x+1/2,-y+1/2,-z+1/2 -u,v,w\n",
     0, 1, 0},
    {"La0.7Ca0.3MnO3 Pbn'm', magnetic parts mx,my,mz and signs", "magnetic", "lcmo",
     "La7Ca3MnO3_50k.gsas", "   5   0   0  10   0   0   0", "   5   0   0  10   2   0   0",
     "P b n m              Mag <--Space group symbol\n"
     "! Time reversal of the operators as listed, and -1: Pbn'm' (n and m primed)\n"
     "   1   1  -1  -1   1\n",
     "P b n' m'  number: 62.448   <--Magnetic Space group symbol\n"
     "!Nsym Cen N_Clat N_Ant\n  4   2   0   0\n"
     "SYMM x,y,z mx,my,mz +1\nSYMM x+1/2,-y+1/2,-z mx,-my,-mz +1\n"
     "SYMM -x+1/2,y+1/2,-z+1/2 mx,-my,mz -1\nSYMM -x,-y,z+1/2 mx,my,-mz -1\n",
     0, 0, 0},
};

struct Shubnikov_Result {
    int status = -1;
    float rwp = 0, moment = 0, pure = -1;
};

Shubnikov_Result shubnikov_run(const Shubnikov_Case &c, bool block) {
    lkrn_test::Scratch_Dir dir;
    const fs::path from = c.folder == std::string("examples")
                              ? Magnetic_Example
                              : fs::path(LATKERN_TEST_DATA) / c.folder;
    fs::copy_file(from / c.data, dir.path() / c.data);
    std::ifstream in(from / (std::string(c.code) + ".pcr"));
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    Shubnikov_Result r;
    if (block) {
        for (const auto &[a, b] :
             {std::pair{c.header_from, c.header_to}, std::pair{c.symmetry_from, c.block}}) {
            const auto at = text.find(a);
            EXPECT_NE(at, std::string::npos) << a;
            if (at == std::string::npos)
                return r;
            text.replace(at, std::string(a).size(), b);
        }
    }
    std::ofstream(std::string(c.code) + ".pcr") << text;
    r.status = lkrn_test::run_refinement(c.code);
    if (r.status != 0)
        return r;
    const std::string out = std::string(c.code) + ".out";
    EXPECT_EQ(lkrn_test::count_lines(out, "Convergence reached at this CYCLE"), 1);
    EXPECT_EQ(lkrn_test::count_lines(out, "Information on Magnetic Space Group"), block ? 1 : 0);
    r.rwp = lkrn_test::final_rwp(out);
    r.moment = magnetic_value(2, 6);
    if (block) {
        // The magnetic CIF of the run reads back with the group's symbol, which has blanks.
        namespace ms = lkrn_magnetic_symmetry;
        lkrn_crystal_metrics::Cell_Type cell;
        ms::Magnetic_Space_Group_Type g;
        lkrn_atoms::Matom_List_Type atoms;
        ms::Read_Magnetic_Cif(std::string(c.code) + "1.mcif", cell, g, atoms);
        EXPECT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
        const std::string symbol(c.block, std::string(c.block).find("  number"));
        EXPECT_EQ(lkrn_text::trim(g.BNS_symbol), symbol);
        EXPECT_EQ(g.Multip, 8);
        EXPECT_GE(atoms.Natoms, 2);
        // The block names no parent group; its first line is not one.
        EXPECT_EQ(lkrn_test::count_lines(std::string(c.code) + "1.mcif",
                                         "_parent_space_group_name_H-M  ?"),
                  1);
    }
    if (c.pure_h != 0 || c.pure_k != 0 || c.pure_l != 0) {
        const int row = reflection_row(c.pure_h, c.pure_k, c.pure_l);
        if (row >= 0)
            r.pure = lkrn_work_arrays::Reflection_Arrays.FF(static_cast<std::size_t>(row), 0);
    }
    lkrn_work_arrays::Deallocate_Work_Arrays();
    return r;
}

} // namespace

// A phase of nuclear and magnetic structure whose magnetic space group the control file gives
// as a Shubnikov block (Isy 2) stopped the run at its set-up, the group's listing being "not
// available in this build". It now lists the group and refines as the same group given by the
// time-reversal signs of its space group: the same Rwp and moment, and for LaMnO3 the
// magnetic (0 1 0) of the four Mn by hand.
TEST(Magnetic_Run, AShubnikovGroupRefinesAsItsTimeReversalSigns) {
    for (const auto &c : Shubnikov_Cases) {
        SCOPED_TRACE(c.name);
        const Shubnikov_Result signs = shubnikov_run(c, false);
        ASSERT_EQ(signs.status, 0);
        const Shubnikov_Result group = shubnikov_run(c, true);
        ASSERT_EQ(group.status, 0);
        EXPECT_NEAR(group.rwp, signs.rwp, 0.01f);
        EXPECT_NEAR(group.moment, signs.moment, 1.0e-3f);
        EXPECT_GT(group.moment, 3.0f);
        if (c.pure_h != 0 || c.pure_k != 0 || c.pure_l != 0) {
            // |F|^2 = (0.2695 <j0> 4 Mx)^2, the moment normal to b*; B of Mn left out (<0.1 %).
            const double s2 = lkrn_engine_tables::Phase_Param_Table.value(1, 7, 1) / 4.0;
            const double F = 0.2695 * j0_mn3(s2) * 4.0 * static_cast<double>(group.moment);
            EXPECT_NEAR(group.pure, F * F, 2.0e-3 * F * F);
        }
    }
}

// A phase of spherical moments (Jbt -10) given its group as a Shubnikov block wrote the
// refined modulus and its angles phi and theta into the magnetic CIF as the components along
// a, b and c. The file now holds M (cos phi, sin phi, 0) for theta 90 degrees in this
// orthogonal cell, M as the run refines it, and reads back so.
TEST(Magnetic_Run, SphericalMomentsOfAShubnikovBlockGoAlongTheAxesOfTheMagneticCif) {
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "magnetic" / "lamno3n_shubnikov.pcr";
    std::ifstream in(data);
    std::stringstream s;
    s << in.rdbuf();
    for (const float phi : {0.0f, 30.0f}) {
        SCOPED_TRACE(phi);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(Magnetic_Example / "LaMnO3_50k.gsas", dir.path() / "LaMnO3_50k.gsas");
        std::string text = s.str();
        for (const auto &[from, to] :
             {std::pair<std::string, std::string>{"   4   0   0  10   2   0   0",
                                                  "   4   0   0 -10   2   0   0"},
              {"           3.00000  0.00000  0.00000",
               "           3.00000 " + std::string(phi == 0.0f ? " 0.00000" : "30.00000") +
                   " 90.00000"}}) {
            const auto at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        std::ofstream("sph.pcr") << text;
        ASSERT_EQ(lkrn_test::run_refinement("sph"), 0);
        const float m = magnetic_value(2, 6);
        EXPECT_GT(m, 3.0f);
        EXPECT_EQ(magnetic_value(2, 7), phi);
        namespace ms = lkrn_magnetic_symmetry;
        lkrn_crystal_metrics::Cell_Type cell;
        ms::Magnetic_Space_Group_Type g;
        lkrn_atoms::Matom_List_Type atoms;
        ms::Read_Magnetic_Cif("sph1.mcif", cell, g, atoms);
        ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
        ASSERT_GE(atoms.Natoms, 2);
        const auto &mn = atoms.Atom[1];
        EXPECT_EQ(mn.Label, "Mn");
        const float d = 0.017453292f;
        EXPECT_NEAR(mn.Sk_Real[0][0], m * std::cos(phi * d), 0.005f);
        EXPECT_NEAR(mn.Sk_Real[0][1], m * std::sin(phi * d), 0.005f);
        EXPECT_NEAR(mn.Sk_Real[0][2], 0.0f, 1e-6f);
        lkrn_work_arrays::Deallocate_Work_Arrays();
    }
}
