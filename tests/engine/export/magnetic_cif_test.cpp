// The magnetic CIF: operators with their time-reversal signs, the centring
// loop, atom, anisotropic and moment rows by atom kind, the occupancy snapped
// to 1, and the file read back by gemmi and by the suite's mCIF reader
// against spglib's operators of Pn'ma' (BNS 62.448).
#include "engine/export/magnetic_cif.h"

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "library/crystal/atoms.h"
#include "library/magnetic_symmetry/magnetic_symmetry.h"
#include "library/runtime/fixed_text.h"
#include "tests/engine/export/cif_fixture.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

using namespace lkrn_cif_test;
using lkrn_export_test::Atom_Fixture;
namespace ms = lkrn_magnetic_symmetry;
using Rot = lkrn_crystallographic_symmetry::Rot3;

Rot R(int a, int b, int c, int d, int e, int f, int g, int h, int i) {
    Rot r{};
    r[0] = {a, b, c};
    r[1] = {d, e, f};
    r[2] = {g, h, i};
    return r;
}

struct Op {
    const char *xyz;
    Rot rot;
    lkrn_vec3::Vec3 tr;
    float sign;
};

// Pn'ma' in the order of a centric group: the reduced set, then each
// operator combined with the inversion.
const Op Pnma_Primed[8] = {
    {"x,y,z", R(1, 0, 0, 0, 1, 0, 0, 0, 1), {0, 0, 0}, 1},
    {"-x+1/2,-y,z+1/2", R(-1, 0, 0, 0, -1, 0, 0, 0, 1), {0.5f, 0, 0.5f}, -1},
    {"-x,y+1/2,-z", R(-1, 0, 0, 0, 1, 0, 0, 0, -1), {0, 0.5f, 0}, 1},
    {"x+1/2,-y+1/2,-z+1/2", R(1, 0, 0, 0, -1, 0, 0, 0, -1), {0.5f, 0.5f, 0.5f}, -1},
    {"-x,-y,-z", R(-1, 0, 0, 0, -1, 0, 0, 0, -1), {0, 0, 0}, 1},
    {"x+1/2,y,-z+1/2", R(1, 0, 0, 0, 1, 0, 0, 0, -1), {0.5f, 0, 0.5f}, -1},
    {"x,-y+1/2,z", R(1, 0, 0, 0, -1, 0, 0, 0, 1), {0, 0.5f, 0}, 1},
    {"-x+1/2,y+1/2,z+1/2", R(-1, 0, 0, 0, 1, 0, 0, 0, 1), {0.5f, 0.5f, 0.5f}, -1},
};

// spglib's magnetic entry 546 (Pn'ma'): rotation rows, translation, time
// reversal; scripts/fixtures/pnma_primed_ops.py prints these rows.
using Key = std::tuple<std::array<int, 9>, std::array<int, 3>, int>;
const std::set<Key> Spglib_546 = {
    {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, 0},
    {{-1, 0, 0, 0, -1, 0, 0, 0, 1}, {12, 0, 12}, 1},
    {{-1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 0, 0}, 0},
    {{-1, 0, 0, 0, 1, 0, 0, 0, -1}, {0, 12, 0}, 0},
    {{-1, 0, 0, 0, 1, 0, 0, 0, 1}, {12, 12, 12}, 1},
    {{1, 0, 0, 0, 1, 0, 0, 0, -1}, {12, 0, 12}, 1},
    {{1, 0, 0, 0, -1, 0, 0, 0, -1}, {12, 12, 12}, 1},
    {{1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 12, 0}, 0},
};

Key key_of(const Rot &r, const lkrn_vec3::Vec3 &t, float phase) {
    Key k;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            std::get<0>(k)[static_cast<std::size_t>(3 * i + j)] = r[i][j];
    for (int i = 0; i < 3; ++i) {
        const long n = std::lround(t[i] * 24.0f) % 24;
        std::get<1>(k)[static_cast<std::size_t>(i)] = static_cast<int>((n + 24) % 24);
    }
    std::get<2>(k) = phase > 0 ? 0 : 1;
    return k;
}

// Pn'ma' for phase 1; with an anti-translation the group gets one more
// operator, x+1/2,y+1/2,z+1/2 with time reversal, after the centric set.
void magnetic_group(bool anti_translation) {
    auto &g = t::Phase_Symmetry[0].Magnetic_Group;
    g = {};
    g.BNS_number = "62.448";
    g.BNS_symbol = "Pn'ma'";
    g.trn_from_parent = "a,b,c;0,0,0";
    g.trn_to_standard = "a,b,c;0,0,0";
    g.Num_Lat = 1;
    g.Centred = 2;
    g.NumOps = 4;
    g.Multip = 8;
    for (const Op &o : Pnma_Primed) {
        g.SymopSymb.push_back(o.xyz);
        g.SymOp.push_back({o.rot, o.tr});
        g.MSymOp.push_back({o.rot, o.sign});
    }
    if (anti_translation) {
        g.Num_aLat = 1;
        g.aLatt_trans = {{0.5f, 0.5f, 0.5f}};
        g.Multip = 9;
        g.SymopSymb.push_back("x+1/2,y+1/2,z+1/2");
        g.SymOp.push_back({Pnma_Primed[0].rot, {0.5f, 0.5f, 0.5f}});
        g.MSymOp.push_back({Pnma_Primed[0].rot, -1.0f});
    }
}

class MagneticCif : public ::testing::Test {
protected:
    lkrn_test::Scratch_Dir dir;
    void SetUp() override {
        reset_run();
        // Mn with its moment; O without; Co anisotropic and magnetic.
        lkrn_export_test::add_phase(
            1, "LaMnO3 magnetic", "P n m a", {5.7f, 7.7f, 5.5f}, {90, 90, 90}, "",
            {Atom_Fixture("Mn", "MMN3", 0, 0, 0.5f, "", 1, 0, 0, {3.87f, 0, 0}),
             Atom_Fixture("O1", "O", 0.49f, 0.25f, 0.07f, "", 0),
             Atom_Fixture("Co1", "MCO2", 0.1f, 0.2f, 0.3f, "", 3, 0, 0, {1, 2, 3})},
            10);
        t::Phase_Header[0].Isy = 2;
        // The symbol as the reader keeps the block's first line: 20 columns of it.
        t::Phase_Symmetry[0].Spg_Symbol = "P n' m a' number: 6";
        t::Phase_Cell[0][0] = {5.7f, 7.7f, 5.5f, 90, 90, 90};
        pst::First_Site_Occupancy[0] = 1.0f;
        pst::Mult[0] = 4;
        pst::Mult[1] = 4;
        pst::Mult[2] = 8;
        t::Atom_Param_Table.value(1, 5) = 0.5f;     // 4/8: full
        t::Atom_Param_Table.value(2, 5) = 0.49975f; // 0.9995 -> 1
        t::Atom_Param_Table.value(3, 5) = 0.9f;
        t::Atom_Param_Table.value(1, 4) = 0.4f;
        for (int k = 0; k < 6; ++k)
            t::Atom_Param_Table.value(3, 13 + k) = k < 3 ? 0.004f : 0.0f;
        t::Atom_Param_Table.param_number(2, 5) = 4;
        t::Atom_Param_Table.code(2, 5) = 1.0f;
        refine(4, 0.49975f, 0.001f);
        t::Atom_Param_Table.param_number(1, 6) = 5;
        t::Atom_Param_Table.code(1, 6) = 1.0f;
        refine(5, 3.87f, 0.04f);
        cell_number(1, 0) = 1;
        refine(1, 5.7012f, 0.0003f);
        refined_cell(1, 0, 5.7012f, 0.0003f);
        magnetic_group(false);
    }
    Lines write() {
        EXPECT_TRUE(lkrn_magnetic_cif::Write_Mcif("C1.mcif", 1, 1));
        return read_lines("C1.mcif");
    }
};

TEST_F(MagneticCif, OperatorsAtomsAndMoments) {
    const Lines l = write();
    EXPECT_EQ(l[0], std::string(78, '#'));
    EXPECT_EQ(l[1],
              "###      Kestrand-generated mCIF output file  (version: Dec 2026)          ###");
    EXPECT_TRUE(has(l, "data_C1"));
    EXPECT_FALSE(has(l, "data_"));
    // The block names no parent group: unknown, not its cut symbol line.
    EXPECT_TRUE(has(l, "_parent_space_group_name_H-M  ?"));
    EXPECT_TRUE(has(l, "_space_group.magn_number_BNS 62.448"));
    EXPECT_TRUE(has(l, "_space_group.magn_name_BNS   \"Pn'ma'\""));
    EXPECT_TRUE(has(l, "_cell_length_a    5.7012(3)"));
    EXPECT_TRUE(has(l, "_cell_angle_beta  90.00000"));
    const int ops = index_of(l, "    _space_group_symop.magn_operation_xyz");
    ASSERT_GT(ops, 0);
    for (int j = 0; j < 8; ++j) {
        const Op &o = Pnma_Primed[j];
        EXPECT_EQ(l[static_cast<std::size_t>(ops + 1 + j)],
                  "   " + std::to_string(j + 1) + "  " + o.xyz + (o.sign > 0 ? ",+1" : ",-1"));
    }
    EXPECT_EQ(l[static_cast<std::size_t>(ops + 9)], "");
    EXPECT_EQ(index_of(l, "    _space_group_symop.magn_centering_id"), -1);
    // Occupancies: 0.5 / (4/8) = 1; 0.49975 / (4/8) = 0.9995 -> 1 with its su.
    EXPECT_TRUE(has(l, " Mn Mn  0.00000  0.00000  0.50000  0.005066059  1.00000 Uiso"));
    EXPECT_TRUE(has(l, " O1 O  0.49000  0.25000  0.07000  0.00000  1.000(2) Uiso"));
    // Co1 (N_t 3): in all three loops; O1 (N_t 0) has no moment row.
    bool co_aniso = false;
    for (const auto &x : l)
        co_aniso =
            co_aniso || (x.rfind(" Co1  0.", 0) == 0 && x.substr(x.size() - 8) == "  Co    ");
    EXPECT_TRUE(co_aniso);
    const int mom = index_of(l, "    _atom_site_moment_crystalaxis_z");
    ASSERT_GT(mom, 0);
    EXPECT_EQ(l[static_cast<std::size_t>(mom + 1)], " Mn  3.87(4)  0.00000  0.00000");
    EXPECT_EQ(l[static_cast<std::size_t>(mom + 2)], " Co1  1.00000  2.00000  3.00000");
    EXPECT_EQ(l[static_cast<std::size_t>(mom + 3)], "");
    EXPECT_EQ(l.size(), static_cast<std::size_t>(mom + 4));
}

TEST_F(MagneticCif, FormFactorAtomsWithBetasGetAnAnisoRow) {
    // O1 as N_t 5: betas beside its form-factor lines, a row of its own.
    t::N_t[1] = 5;
    for (int k = 0; k < 3; ++k)
        t::Atom_Param_Table.value(2, 13 + k) = 0.004f;
    const Lines l = write();
    const int head = index_of(l, "    _atom_site_aniso_type_symbol");
    ASSERT_GT(head, 0);
    int rows = 0;
    for (std::size_t k = static_cast<std::size_t>(head) + 1; k < l.size(); ++k)
        if (l[k].rfind(" O1 ", 0) == 0) {
            ++rows;
            EXPECT_EQ(l[k].substr(l[k].size() - 8), "  O     ");
        }
    EXPECT_EQ(rows, 1);
}

TEST_F(MagneticCif, AnAntiTranslationGivesACentringLoop) {
    magnetic_group(true);
    const Lines l = write();
    const int c = index_of(l, "    _space_group_symop.magn_centering_xyz");
    ASSERT_GT(c, 0);
    EXPECT_EQ(l[static_cast<std::size_t>(c + 1)], "   1  x,y,z,+1");
    EXPECT_EQ(l[static_cast<std::size_t>(c + 2)], "   2  x+1/2,y+1/2,z+1/2,-1");
    EXPECT_EQ(l[static_cast<std::size_t>(c + 3)], "");
}

TEST_F(MagneticCif, ReadersFindTheGroupAndTheMoment) {
    write();
    if (have_module("gemmi")) {
        EXPECT_EQ(python({"-c",
                          "import gemmi,sys\n"
                          "d=gemmi.cif.read(sys.argv[1])\n"
                          "b=d.find_block('C1')\n"
                          "ops=list(b.find_loop('_space_group_symop.magn_operation_xyz'))\n"
                          "assert len(ops)==8,ops\n"
                          "m=list(b.find_loop('_atom_site_moment_crystalaxis_x'))\n"
                          "assert m==['3.87(4)','1.00000'],m\n",
                          "C1.mcif"}),
                  0);
    }
    lkrn_crystal_metrics::Cell_Type cell;
    ms::Magnetic_Space_Group_Type g;
    lkrn_atoms::Matom_List_Type atoms;
    ms::Read_Magnetic_Cif("C1.mcif", cell, g, atoms);
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    EXPECT_EQ(g.BNS_number, "62.448");
    ASSERT_EQ(g.Multip, 8);
    std::set<Key> got;
    for (int i = 0; i < g.Multip; ++i)
        got.insert(key_of(g.SymOp[static_cast<std::size_t>(i)].Rot,
                          g.SymOp[static_cast<std::size_t>(i)].Tr,
                          g.MSymOp[static_cast<std::size_t>(i)].Phase));
    EXPECT_EQ(got, Spglib_546);
    EXPECT_NEAR(cell.cell[0], 5.7012f, 1e-4f);
    ASSERT_GE(atoms.Natoms, 1);
    EXPECT_EQ(atoms.Atom[0].Label, "Mn");
    EXPECT_NEAR(atoms.Atom[0].Sk_Real[0][0], 3.87f, 1e-5f);
    EXPECT_NEAR(atoms.Atom[0].X[2], 0.5f, 1e-6f);
}

// The parent group was the phase's symbol line, which for a group given as a Shubnikov block
// is the block's own first line cut to 20 columns ("P n' m a' number: 6"). The parent is now
// the one the group names, or unknown.
TEST_F(MagneticCif, ParentGroupIsTheOneTheGroupNames) {
    struct Case {
        const char *parent, *line, *gemmi;
    };
    const Case cases[] = {
        {"", "_parent_space_group_name_H-M  ?", "?"},
        {"P n m a", "_parent_space_group_name_H-M  \"P n m a\"", "P n m a"},
        {"F m -3 m", "_parent_space_group_name_H-M  \"F m -3 m\"", "F m -3 m"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        t::Phase_Symmetry[0].Magnetic_Group.Parent_spg = c.parent;
        const Lines l = write();
        EXPECT_TRUE(has(l, c.line));
        EXPECT_FALSE(has(l, "number: 6"));
        if (have_module("gemmi")) {
            EXPECT_EQ(python({"-c",
                              "import gemmi,sys\n"
                              "b=gemmi.cif.read(sys.argv[1]).find_block('C1')\n"
                              "v=b.find_value('_parent_space_group_name_H-M')\n"
                              "v=v if v=='?' else gemmi.cif.as_string(v)\n"
                              "assert v==sys.argv[2],v\n",
                              "C1.mcif", c.gemmi}),
                      0);
        }
    }
}

// A phase of spherical moments (Jbt -10) refines the modulus and the angles phi and theta:
// they were written as the components along the axes (3.87, 30, 60 muB). The components are
// M (sin theta cos phi, sin theta sin phi, cos theta) in this orthogonal cell, each with the
// uncertainty of M (0.04) times its factor, the angles fixed; Cartesian moments stand as
// they are.
TEST_F(MagneticCif, SphericalMomentsGoAlongTheAxes) {
    struct Case {
        int jbt;
        float r, phi, theta;
        const char *row;
    };
    const Case cases[] = {
        {-10, 3.87f, 30.0f, 60.0f, " Mn  2.90(3)  1.676(17)  1.935(20)"},
        {-10, 3.87f, 0.0f, 90.0f, " Mn  3.87(4)  0.00000  0.00000"},
        {-10, 3.87f, 90.0f, 0.0f, " Mn  0.00000  0.00000  3.87(4)"},
        {10, 3.87f, 30.0f, 60.0f, " Mn  3.87(4)  30.00000  60.00000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        t::Phase_Header[0].Jbt = c.jbt;
        t::Atom_Param_Table.value(1, 6) = c.r;
        t::Atom_Param_Table.value(1, 7) = c.phi;
        t::Atom_Param_Table.value(1, 8) = c.theta;
        const Lines l = write();
        EXPECT_TRUE(has(l, c.row));
        lkrn_crystal_metrics::Cell_Type cell;
        ms::Magnetic_Space_Group_Type g;
        lkrn_atoms::Matom_List_Type atoms;
        ms::Read_Magnetic_Cif("C1.mcif", cell, g, atoms);
        ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
        ASSERT_GE(atoms.Natoms, 1);
        if (c.jbt == -10) {
            const float d = 0.017453292f;
            const float want[3] = {c.r * std::sin(c.theta * d) * std::cos(c.phi * d),
                                   c.r * std::sin(c.theta * d) * std::sin(c.phi * d),
                                   c.r * std::cos(c.theta * d)};
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(atoms.Atom[0].Sk_Real[0][static_cast<std::size_t>(k)], want[k], 5e-3f);
        }
    }
}

} // namespace

namespace {

// The BNS symbol was written unquoted and a blank number as nothing: the suite's mCIF reader,
// which takes the text between the quotes, read Pn'ma' as n'ma, and a group read from a
// Shubnikov block of a control file (symbol with blanks, no number) made a file that gemmi
// refused. The symbol is now always in double quotes and a blank value is "?".
TEST_F(MagneticCif, SymbolsWithBlanksAndNoNumberReadBack) {
    struct Case {
        const char *number, *symbol, *number_line, *symbol_line;
    };
    const Case cases[] = {
        {"62.448", "Pn'ma'", "_space_group.magn_number_BNS 62.448",
         "_space_group.magn_name_BNS   \"Pn'ma'\""},
        {"", "P n' m a'", "_space_group.magn_number_BNS ?",
         "_space_group.magn_name_BNS   \"P n' m a'\""},
        {"62.448", "P b n' m'", "_space_group.magn_number_BNS 62.448",
         "_space_group.magn_name_BNS   \"P b n' m'\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.symbol);
        t::Phase_Symmetry[0].Magnetic_Group.BNS_number = c.number;
        t::Phase_Symmetry[0].Magnetic_Group.BNS_symbol = c.symbol;
        const Lines l = write();
        EXPECT_TRUE(has(l, c.number_line));
        EXPECT_TRUE(has(l, c.symbol_line));
        if (have_module("gemmi")) {
            EXPECT_EQ(python({"-c",
                              "import gemmi,sys\n"
                              "b=gemmi.cif.read(sys.argv[1]).find_block('C1')\n"
                              "n=gemmi.cif.as_string(b.find_value('_space_group.magn_name_BNS'))\n"
                              "assert n==sys.argv[2],n\n"
                              "v=b.find_value('_space_group.magn_number_BNS')\n"
                              "assert v==(sys.argv[3] or '?'),v\n",
                              "C1.mcif", c.symbol, c.number}),
                      0);
        }
        lkrn_crystal_metrics::Cell_Type cell;
        ms::Magnetic_Space_Group_Type g;
        lkrn_atoms::Matom_List_Type atoms;
        ms::Read_Magnetic_Cif("C1.mcif", cell, g, atoms);
        ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
        EXPECT_EQ(lkrn_text::trim(g.BNS_symbol), c.symbol);
        EXPECT_EQ(g.Multip, 8);
    }
}

} // namespace

namespace {

// A control file gives beside the symbol either the BNS number (62.448, two parts) or the OG
// one (62.8.509, three parts): each is written under its own name, the other as "?". The OG
// number was written as the BNS one, and a BNS number of the symbol line went into the OG
// field. MAGNDATA 0.1 gives 62.448 for Pn'ma', 1.31 gives 15.90 for C_c 2/c; spglib's OG
// numbers of these groups are 62.8.509 and 12.8.73.
TEST_F(MagneticCif, TheSymbolLineNumberIsWrittenAsBnsOrOg) {
    struct Case {
        const char *symbol_line, *bns, *og;
    };
    const Case cases[] = {
        {"P n' m a'  number: 62.448   <--Magnetic Space group symbol", "62.448", "?"},
        {"C_c 2/c  number: 15.90  <--Magnetic Space group symbol", "15.90", "?"},
        {"Pn'ma'  number:62.8.509  <--Magnetic Space group symbol", "?", "62.8.509"},
        {"C_c 2/c  number: 12.8.73  <--Magnetic Space group symbol", "?", "12.8.73"},
        {"P n' m a'                <--Magnetic Space group symbol", "?", "?"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.symbol_line);
        const std::vector<std::string> block = {c.symbol_line, "! Nsym Cen N_Clat N_Ant",
                                                "   1    1    0     0", "SYMM  x,y,z,+1"};
        ms::Init_Err_MagSym();
        ms::Magnetic_Space_Group_Type read;
        ms::Read_Magnetic_Space_Group(block, 1, 4, read, "PCR", "uvw");
        ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
        auto &g = t::Phase_Symmetry[0].Magnetic_Group;
        g.BNS_number = read.BNS_number;
        g.OG_number = read.OG_number;
        g.BNS_symbol = read.BNS_symbol;
        const Lines l = write();
        EXPECT_TRUE(has(l, std::string("_space_group.magn_number_BNS ") + c.bns));
        EXPECT_TRUE(has(l, std::string("_space_group.magn_number_OG  ") + c.og));
        if (have_module("gemmi")) {
            EXPECT_EQ(python({"-c",
                              "import gemmi,sys\n"
                              "b=gemmi.cif.read(sys.argv[1]).find_block('C1')\n"
                              "v=b.find_value('_space_group.magn_number_BNS')\n"
                              "assert v==sys.argv[2],v\n"
                              "v=b.find_value('_space_group.magn_number_OG')\n"
                              "assert v==sys.argv[3],v\n",
                              "C1.mcif", c.bns, c.og}),
                      0);
        }
        lkrn_crystal_metrics::Cell_Type cell;
        ms::Magnetic_Space_Group_Type back;
        lkrn_atoms::Matom_List_Type atoms;
        ms::Read_Magnetic_Cif("C1.mcif", cell, back, atoms);
        ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
        for (const auto &[got, want] :
             {std::pair{back.BNS_number, c.bns}, std::pair{back.OG_number, c.og}})
            if (std::string(want) != "?")
                EXPECT_EQ(std::string(lkrn_text::trim(got)), want);
    }
}

// The centring loop began with the text of operator 1 and ",+1": with a group whose first
// listed operator is not the identity the loop's first row was that operator, and centring
// vectors stood only as operators of identity rotation. The rows are the translations: the
// identity, each centring vector with +1, each anti-centring vector with -1, written as
// MAGNDATA writes them (x,y+1/2,z+1/2,+1).
TEST_F(MagneticCif, CentringRowsAreTheIdentityAndTheGroupsVectors) {
    using V = lkrn_crystallographic_symmetry::Vec3f;
    struct Case {
        const char *name;
        int first; // operator listed first (index into Pnma_Primed)
        std::vector<V> centring, anti;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"P_I n'm'a identity first",
         0,
         {},
         {{0.5f, 0.5f, 0.5f}},
         {"   1  x,y,z,+1", "   2  x+1/2,y+1/2,z+1/2,-1"}},
        {"P_I n'm'a inversion first",
         4,
         {},
         {{0.5f, 0.5f, 0.5f}},
         {"   1  x,y,z,+1", "   2  x+1/2,y+1/2,z+1/2,-1"}},
        {"C_c centring and anti-centring",
         1,
         {{0.5f, 0.5f, 0}},
         {{0, 0, 0.5f}},
         {"   1  x,y,z,+1", "   2  x+1/2,y+1/2,z,+1", "   3  x,y,z+1/2,-1"}},
        {"F centring",
         3,
         {{0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0.5f, 0}},
         {},
         {"   1  x,y,z,+1", "   2  x,y+1/2,z+1/2,+1", "   3  x+1/2,y,z+1/2,+1",
          "   4  x+1/2,y+1/2,z,+1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        magnetic_group(false);
        auto &g = t::Phase_Symmetry[0].Magnetic_Group;
        std::swap(g.SymopSymb[0], g.SymopSymb[static_cast<std::size_t>(c.first)]);
        std::swap(g.SymOp[0], g.SymOp[static_cast<std::size_t>(c.first)]);
        std::swap(g.MSymOp[0], g.MSymOp[static_cast<std::size_t>(c.first)]);
        g.Num_Lat = 1 + static_cast<int>(c.centring.size());
        g.Latt_trans = {V{}};
        g.Latt_trans.insert(g.Latt_trans.end(), c.centring.begin(), c.centring.end());
        g.Num_aLat = static_cast<int>(c.anti.size());
        g.aLatt_trans = c.anti;
        const Lines l = write();
        const int at = index_of(l, "    _space_group_symop.magn_centering_xyz");
        ASSERT_GT(at, 0);
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            EXPECT_EQ(l[static_cast<std::size_t>(at) + 1 + r], c.rows[r]);
        EXPECT_EQ(l[static_cast<std::size_t>(at) + 1 + c.rows.size()], "");
        if (have_module("gemmi")) {
            EXPECT_EQ(python({"-c",
                              "import gemmi,sys\n"
                              "b=gemmi.cif.read(sys.argv[1]).find_block('C1')\n"
                              "v=list(b.find_loop('_space_group_symop.magn_centering_xyz'))\n"
                              "assert v[0]=='x,y,z,+1' and len(v)==int(sys.argv[2]),v\n",
                              "C1.mcif", std::to_string(c.rows.size())}),
                      0);
        }
    }
}

} // namespace
