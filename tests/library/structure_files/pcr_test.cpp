// Control-file phase reader: phases of both layouts, cell, symbol, isotropic and
// anisotropic atoms, and each failure with its text.
#include <array>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/format.h"
#include "library/structure_files/structure_files.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "sfiles_test_util.h"
#include "tests/support/text_table.h"

namespace {

namespace sf = lkrn_structure_files;
using sf_test::lines_of;

struct Pcr_Read {
    sf::Cell_Type cell;
    sf::Space_Group_Type spg;
    sf::Atom_List_Type atoms;
};

Pcr_Read read_pcr(const std::vector<std::string> &lines, std::optional<int> phase = std::nullopt) {
    Pcr_Read r;
    sf_test::reset();
    sf::Read_Pcr_Structure(lines, static_cast<int>(lines.size()), r.cell, r.spg, r.atoms,
                           std::nullopt, phase);
    return r;
}

std::vector<std::string> pcr_file(const std::string &name) {
    sf::File_List_Type list;
    sf_test::reset();
    sf::File_To_FileList(sf_test::data_path("pcr/" + name), list);
    std::vector<std::string> lines;
    for (const std::string &l : list.line)
        lines.push_back(l.substr(0, 132));
    return lines;
}

// Replaces the first line that starts with head.
std::vector<std::string> with_line(std::vector<std::string> lines, const std::string &head,
                                   const std::string &by) {
    for (std::string &l : lines)
        if (l.compare(0, head.size(), head) == 0) {
            l = by;
            break;
        }
    return lines;
}

std::vector<std::string> without_comments(const std::vector<std::string> &lines) {
    std::vector<std::string> out;
    for (const std::string &l : lines)
        if (l.find('!') != 0)
            out.push_back(l);
    return out;
}

TEST(PcrStructure, OnePhaseOfTheExample) {
    const Pcr_Read r = read_pcr(pcr_file("pbso4n.pcr"));
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_FLOAT_EQ(r.cell.cell[0], 8.48f);
    EXPECT_FLOAT_EQ(r.cell.cell[2], 6.958f);
    EXPECT_EQ(r.spg.Number, 62);
    EXPECT_EQ(r.spg.Multiplicity, 8);
    ASSERT_EQ(r.atoms.Natoms, 5);
    const auto &pb = r.atoms.Atom[0];
    EXPECT_EQ(pb.Label, "Pb");
    EXPECT_EQ(pb.Chem_Symbol, "Pb");
    EXPECT_FLOAT_EQ(pb.X[0], 0.1882f);
    EXPECT_FLOAT_EQ(pb.Biso, 0.78957f);
    // The occupancy is kept as written beside the multiplicity of its site.
    EXPECT_FLOAT_EQ(pb.Occ, 0.5f);
    EXPECT_EQ(pb.Mult, 4);
    EXPECT_EQ(pb.Thermal_Kind, "isotr");
    EXPECT_EQ(pb.U_Kind, "beta");
    EXPECT_EQ(r.atoms.Atom[4].Label, "O3");
    EXPECT_EQ(r.atoms.Atom[4].Mult, 8);
}

TEST(PcrStructure, TwoPhasesAndAnAnisotropicAtom) {
    const auto lines = pcr_file("two_phases.pcr");
    Pcr_Read r = read_pcr(lines, 1);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    ASSERT_EQ(r.atoms.Natoms, 5);
    const auto &o1 = r.atoms.Atom[2];
    EXPECT_EQ(o1.Label, "O1");
    EXPECT_EQ(o1.Thermal_Kind, "aniso");
    EXPECT_FLOAT_EQ(o1.U[0], 0.0021f);
    EXPECT_FLOAT_EQ(o1.U[5], 0.0003f);
    // The atoms after the beta and codes lines still read.
    EXPECT_EQ(r.atoms.Atom[3].Label, "O2");
    EXPECT_FLOAT_EQ(r.atoms.Atom[3].X[2], 0.543f);
    EXPECT_EQ(r.atoms.Atom[4].Label, "O3");

    r = read_pcr(lines, 2);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_FLOAT_EQ(r.cell.cell[0], 5.431f);
    EXPECT_EQ(r.spg.Number, 227);
    ASSERT_EQ(r.atoms.Natoms, 1);
    EXPECT_EQ(r.atoms.Atom[0].Chem_Symbol, "Si");
    EXPECT_EQ(r.atoms.Atom[0].Mult, 8);
}

// Phases without their "Data for PHASE" heading (a phase that contributes to no refined
// pattern has none) are found by their "!Nat" headings, past a COMMANDS block; a file where
// only some phases have the heading reads every phase as its own, never another's.
TEST(PcrStructure, PhasesWithoutTheirHeadings) {
    const auto lines = pcr_file("two_phases.pcr");
    auto drop = [&](std::initializer_list<int> phases) {
        std::vector<std::string> out;
        for (const std::string &l : lines) {
            bool gone = false;
            for (int p : phases)
                gone = gone || l.starts_with("!  Data for PHASE number:   " + std::to_string(p));
            if (!gone)
                out.push_back(l);
        }
        return out;
    };
    auto with_commands = drop({1, 2});
    for (std::size_t i = 0; i < with_commands.size(); ++i)
        if (with_commands[i].starts_with("!Nat")) {
            with_commands.insert(with_commands.begin() + static_cast<long>(i),
                                 {"COMMANDS", "! a remark", "END COMMANDS"});
            break;
        }
    // A phase has one heading for each refined pattern it contributes to.
    auto twice_then_none = drop({2});
    for (std::size_t i = 0; i < twice_then_none.size(); ++i)
        if (twice_then_none[i].starts_with("!  Data for PHASE number:   1")) {
            twice_then_none.insert(twice_then_none.begin() + static_cast<long>(i),
                                   "!  Data for PHASE number:   1  ==> Current R_Bragg for "
                                   "Pattern#  2:     0.00");
            break;
        }
    struct Case {
        const char *what;
        std::vector<std::string> lines;
    };
    const Case cases[] = {{"none", drop({1, 2})},
                          {"two over the first, none over the second", twice_then_none},
                          {"first missing", drop({1})},
                          {"second missing", drop({2})},
                          {"commands", with_commands}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Pcr_Read r = read_pcr(c.lines, 1);
        ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
        EXPECT_EQ(r.spg.Number, 62);
        ASSERT_EQ(r.atoms.Natoms, 5);
        EXPECT_EQ(r.atoms.Atom[4].Label, "O3");
        r = read_pcr(c.lines, 2);
        ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
        EXPECT_FLOAT_EQ(r.cell.cell[0], 5.431f);
        EXPECT_EQ(r.spg.Number, 227);
        ASSERT_EQ(r.atoms.Natoms, 1);
        EXPECT_EQ(r.atoms.Atom[0].Mult, 8);
    }
}

// Replaces the lines from the first that starts with head up to, not including, the first
// after it that starts with end.
std::vector<std::string> with_lines(const std::vector<std::string> &lines, const std::string &head,
                                    const std::string &end, const std::vector<std::string> &by) {
    std::vector<std::string> out;
    bool in = false, done = false;
    for (const std::string &l : lines) {
        if (!done && !in && l.starts_with(head)) {
            in = true;
            out.insert(out.end(), by.begin(), by.end());
            continue;
        }
        if (in && l.starts_with(end)) {
            in = false;
            done = true;
        }
        if (!in)
            out.push_back(l);
    }
    return out;
}

lkrn_crystallographic_symmetry::Space_Group_Type group_of(const std::string &symbol) {
    lkrn_crystallographic_symmetry::Space_Group_Type g;
    lkrn_crystallographic_symmetry::Set_SpaceGroup(symbol, g);
    return g;
}

// A phase whose operators are listed after its symbol has the group of those operators (the
// symbol naming the lattice only), with the centre and the centring added; multiplicities are
// those of International Tables for the positions of the listed group.
TEST(PcrStructure, ListedOperatorsGiveTheirGroup) {
    namespace cs = lkrn_crystallographic_symmetry;
    const auto operators = pcr_file("../../engine/pbso4n_cif_operators.pcr");
    const auto pbso4 = pcr_file("pbso4n.pcr");
    // C 1 2/m 1 from two operators, the centre (Cen 2) and the C centring.
    auto c2m =
        with_lines(pbso4, "P n m a", "!Atom",
                   {"C                        <--Space group symbol", "!Nsym Cen Laue MagMat",
                    "   2   2   0   0", "SYMM x,y,z", "SYMM -x,y,-z", "!"});
    c2m = with_line(c2m, "Pb ", "Pb  Pb  0.0 0.25 0.5 0.5 0.5 0 0 0 0");
    c2m = with_line(c2m, "S ", "S   S   0.25 0.25 0.0 0.5 0.5 0 0 0 0");
    c2m = with_line(c2m, "O1 ", "O1  O   0.3 0.0 0.2 0.5 0.5 0 0 0 0");
    struct Case {
        const char *what;
        std::vector<std::string> lines;
        int phase;
        std::string group;      // the same operators
        std::vector<int> mults; // of the atoms read
    };
    const Case cases[] = {
        {"Pnma listed under P m m m", operators, 2, "P n m a", {4, 4, 8}},
        {"Pnma at another origin", operators, 3, "", {4, 4, 8}},
        {"Pnma in another setting", operators, 4, "", {4, 4, 8}},
        {"C2/m from a centre and a centring", c2m, 1, "C 1 2/m 1", {4, 4, 4, 8, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Pcr_Read r = read_pcr(c.lines, c.phase);
        ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
        EXPECT_EQ(r.spg.Multiplicity, 8);
        if (!c.group.empty())
            EXPECT_TRUE(cs::same_group_operators(r.spg, group_of(c.group)));
        ASSERT_EQ(r.atoms.Natoms, static_cast<int>(c.mults.size()));
        for (std::size_t i = 0; i < c.mults.size(); ++i)
            EXPECT_EQ(r.atoms.Atom[i].Mult, c.mults[i]) << r.atoms.Atom[i].Label;
    }
    // A magnetic phase (Jbt 15) lists the operators of P n m a under P m m m, each with its
    // magnetic matrix; its Mn atom stands on 4b.
    const Pcr_Read mag = read_pcr(pcr_file("../../editor_dialogs/lamno3n_sets.pcr"), 2);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_TRUE(cs::same_group_operators(mag.spg, group_of("P n m a")));
    ASSERT_EQ(mag.atoms.Natoms, 1);
    EXPECT_FLOAT_EQ(mag.atoms.Atom[0].X[2], 0.5f);
    EXPECT_EQ(mag.atoms.Atom[0].Mult, 4);
    // An operator that does not read names its line, and no group is taken from the symbol.
    const auto bad = with_line(c2m, "SYMM -x,y,-z", "SYMM -x,y");
    const Pcr_Read r = read_pcr(bad, 1);
    ASSERT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess, " => SYMM -x,y is no symmetry operator x,y,z");
    EXPECT_EQ(sf::ERR_Form_Place.line, 50);
    EXPECT_EQ(r.atoms.Natoms, 0);
}

// The crystallographic operators (rotation by rows, translation in 12ths) of a magnetic group of
// spglib's database, time reversal left out: the group the nuclear structure keeps.
std::set<std::array<int, 12>> spglib_crystal_operators(const std::string &bns) {
    std::set<std::array<int, 12>> keys;
    for (const auto &row :
         test_support::read_text_table("magnetic_symmetry/magnetic_groups_spglib.txt", '|')) {
        if (row[1] != bns)
            continue;
        std::stringstream all(row[5]);
        for (std::string one; std::getline(all, one, ';');) {
            std::stringstream f(one);
            std::array<int, 12> k{};
            for (int &v : k)
                f >> v;
            keys.insert(k);
        }
    }
    return keys;
}

std::set<std::array<int, 12>> crystal_operators(const sf::Space_Group_Type &g) {
    std::set<std::array<int, 12>> keys;
    for (int n = 0; n < g.Multiplicity && n < static_cast<int>(g.SymOp.size()); ++n) {
        const auto &op = g.SymOp[static_cast<std::size_t>(n)];
        std::array<int, 12> k{};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                k[static_cast<std::size_t>(3 * i + j)] = op.Rot(i, j);
            const int t = static_cast<int>(std::lround(op.Tr[static_cast<std::size_t>(i)] * 12));
            k[static_cast<std::size_t>(9 + i)] = ((t % 12) + 12) % 12;
        }
        keys.insert(k);
    }
    return keys;
}

// A magnetic space group given operator by operator (Isy 2) gives the structure its crystal
// group: the operators without their time reversal, and its anti-centring vectors as lattice
// translations. Groups of each form of the operator lines, against spglib's operator lists;
// multiplicities are the orbit sizes under those operators.
TEST(PcrStructure, ShubnikovGroupsGiveTheirCrystalGroup) {
    const auto lamno3 = pcr_file("../../magnetic/lamno3n_shubnikov.pcr");
    auto phase = [&](const std::vector<std::string> &block,
                     const std::vector<std::array<float, 3>> &at) {
        auto lines = with_lines(lamno3, "P n' m a'", "! x y z from", block);
        const char *const names[] = {"La ", "Mn ", "O3 ", "O4 "};
        for (std::size_t i = 0; i < at.size(); ++i)
            lines =
                with_line(lines, names[i],
                          std::string(names[i]) + "  O  0  0  " +
                              lkrn_runtime::write_fmt("(3f10.5)", {at[i][0], at[i][1], at[i][2]}) +
                              "  0.5  1.0  0  0");
        return lines;
    };
    const std::vector<std::string> mno = {"C_c2/c  number: 15.90   <--Magnetic Space group symbol",
                                          "!Nsym Cen N_Clat N_Ant",
                                          "  2   2   1   2",
                                          "! Centring vectors",
                                          "  0.5 0.5 0.0",
                                          "! Anti-Centring vectors",
                                          "  0.0 0.0 0.5",
                                          "  0.5 0.5 0.5",
                                          "SHUB  x,y,z  u,v,w",
                                          "SHUB  -x,y,-z+1/2  -u,v,-w"};
    const std::vector<std::string> hexagonal = {
        "P6_3'/m'm'c  number: 194.268   <--Magnetic Space group symbol",
        "! the rotations of 6/mmm, the centre added",
        "!Nsym Cen N_Clat N_Ant",
        " 12   2   0   0",
        "SYMM x,y,z,+1",
        "SYMM x-y,x,z+1/2,-1",
        "SYMM x,x-y,-z+1/2,+1",
        "SYMM -y,-x,-z+1/2,+1",
        "SYMM -x+y,y,-z+1/2,+1",
        "SYMM y,-x+y,z+1/2,-1",
        "! a comment among the operators",
        "SYMM -x,-x+y,-z,-1",
        "SYMM -x,-y,z+1/2,-1",
        "SYMM x-y,-y,-z,-1",
        "SYMM -x+y,-x,z,+1",
        "SYMM -y,x-y,z,+1",
        "SYMM y,x,-z,-1"};
    const std::vector<std::string> monoclinic = {
        "P2_1'/c'  number: 14.79   <--Magnetic Space group symbol", "!Nsym Cen N_Clat N_Ant",
        "  2  2  0  0", "SHUB x,y,z mx,my,mz +1 ! the identity",
        "SHUB -x,y+1/2,-z+1/2 mx,-my,mz -1"};
    struct Case {
        const char *what;
        std::vector<std::string> lines;
        std::string bns;
        std::vector<int> mults;
    };
    const Case cases[] = {
        {"Pn'ma' of LaMnO3, k = 0, signs", lamno3, "62.448", {4, 4, 4, 8}},
        {"C_c2/c of MnO, centring and anti-centring, u,v,w parts",
         phase(mno, {{{0, 0, 0}}, {{0, 0.2f, 0.25f}}, {{0.1f, 0.2f, 0.3f}}, {{0.25f, 0.25f, 0}}}),
         "15.90",
         {4, 8, 16, 8}},
        {"P6_3'/m'm'c, hexagonal",
         phase(hexagonal,
               {{{1 / 3.f, 2 / 3.f, 0.25f}}, {{0, 0, 0}}, {{0.13f, 0.29f, 0.37f}}, {{0.5f, 0, 0}}}),
         "194.268",
         {2, 2, 24, 6}},
        {"P2_1'/c', monoclinic, mx,my,mz parts with signs",
         phase(monoclinic, {{{0, 0, 0}}, {{0.5f, 0.5f, 0}}, {{0.1f, 0.2f, 0.3f}}}),
         "14.79",
         {2, 2, 4, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Pcr_Read r = read_pcr(c.lines);
        ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess << " at line " << sf::ERR_Form_Place.line;
        const auto want = spglib_crystal_operators(c.bns);
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(r.spg.Multiplicity, static_cast<int>(want.size()));
        EXPECT_EQ(crystal_operators(r.spg), want);
        ASSERT_EQ(r.atoms.Natoms, 4);
        for (std::size_t i = 0; i < c.mults.size(); ++i)
            EXPECT_EQ(r.atoms.Atom[i].Mult, c.mults[i]) << r.atoms.Atom[i].Label;
    }
    // The moment lines of a magnetic atom are no atom: LaMnO3's Mn is read at its position.
    const Pcr_Read r = read_pcr(lamno3);
    EXPECT_EQ(r.atoms.Atom[1].Label, "Mn");
    EXPECT_FLOAT_EQ(r.atoms.Atom[1].X[2], 0.5f);
    EXPECT_EQ(r.atoms.Atom[3].Label, "O4");
    EXPECT_FLOAT_EQ(r.atoms.Atom[3].X[1], 0.03865f);
    // The type of an atom with a moment is its magnetic form factor: the element follows the M.
    struct Type_Case {
        const char *line;
        const char *symbol;
    };
    const Type_Case types[] = {
        {"Mn     MMN3   1   0  0.00000  0.00000  0.50000  0.18158   0.50000   1    0", "Mn"},
        {"Mn     MFE3   1   0  0.00000  0.00000  0.50000  0.18158   0.50000   3    0", "Fe"},
        {"Mn     mco2   1   0  0.00000  0.00000  0.50000  0.18158   0.50000   1    0", "Co"},
        {"Mn     MN     0   0  0.00000  0.00000  0.50000  0.18158   0.50000   0    0", "Mn"},
        {"Mn     MG     0   0  0.00000  0.00000  0.50000  0.18158   0.50000   0    0", "Mg"},
    };
    for (const Type_Case &c : types) {
        SCOPED_TRACE(c.line);
        const Pcr_Read t = read_pcr(with_line(lamno3, "Mn ", c.line));
        ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
        ASSERT_EQ(t.atoms.Natoms, 4);
        EXPECT_EQ(t.atoms.Atom[1].Chem_Symbol, c.symbol);
        EXPECT_EQ(t.atoms.Atom[0].Chem_Symbol, "La");
        EXPECT_EQ(t.atoms.Atom[3].Chem_Symbol, "O");
    }
}

// A faulty magnetic group block is refused at the line at fault.
TEST(PcrStructure, ShubnikovBlockFailuresNameTheirLine) {
    const auto lamno3 = pcr_file("../../magnetic/lamno3n_shubnikov.pcr");
    // Line 54 holds the symbol, 56 the heading of the counts, 57 the counts, 58-61 the operators.
    ASSERT_EQ(lamno3[53].substr(0, 9), "P n' m a'");
    auto edited = [&](std::size_t line, const std::string &by) {
        auto l = lamno3;
        l[line - 1] = by;
        return l;
    };
    struct Case {
        std::vector<std::string> lines;
        int line;
        std::string mess;
    };
    const std::string counts =
        " => Nsym Cen N_Clat N_Ant: four counts are wanted, within the block";
    const Case cases[] = {
        {edited(56, "! the counts"), 54,
         " The number of symmetry operators is not provided in the PCR file!"},
        {edited(57, "  4   2   0"), 57, counts},
        {edited(57, "  4   2.5   0   0"), 57, counts},
        {edited(57, "  7   2   0   0"), 57, counts},
        {edited(57, "  1   2   0   9"), 57, counts},
        {edited(57, "  0   2   0   0"), 57,
         " The number of symmetry operators is not provided in the PCR file!"},
        {edited(57, "  4   3   0   0"), 57, " => Wrong centrosymmetry code Cen (1 or 2)"},
        {edited(57, "  1   2   1   0"), 57,
         " 'Centring vectors' line is not provided in the PCR file!"},
        {edited(57, "  1   2   0   1"), 57,
         " 'Anti-Centring vectors' line is not provided in the PCR file!"},
        {edited(58, "SYMM"), 58, " Error in Shubnikov operator: SYMM"},
        {edited(58, "SYMM x,y,z u,v,w +1 -1"), 58,
         " Error in Shubnikov operator: SYMM x,y,z u,v,w +1 -1"},
        {edited(59, "SYMM -x+1/2,-y,+1"), 59,
         " => SYMM -x+1/2,-y,+1 is no symmetry operator x,y,z"},
        {edited(60, "! SYMM -x,y+1/2,-z,+1"), 61,
         " => Only 3 of the 4 Shubnikov operators are given"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mess);
        const Pcr_Read r = read_pcr(c.lines);
        ASSERT_TRUE(sf::ERR_Form);
        EXPECT_EQ(sf::ERR_Form_Mess, c.mess);
        EXPECT_EQ(sf::ERR_Form_Place.line, c.line);
        EXPECT_EQ(r.atoms.Natoms, 0);
    }
}

// Magnetic atoms carry Mag and Vek ahead of their position and two lines of moments, betas and
// codes after it: every atom is read at its own position.
TEST(PcrStructure, MagneticAtomsAtTheirPositions) {
    const auto lines = with_lines(
        pcr_file("pbso4n.pcr"), "!Atom", "!------->",
        {"!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz",
         "!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh",
         "Pb     MPB2   1  0    0.18820   0.25000   0.16700   0.78957   0.50000    3.000    "
         "0.000    0.000",
         "                      0.00      0.00      0.00      0.00      0.00     0.00     0.00  "
         "   0.00",
         "     0.000    0.000    0.000    0.001    0.002    0.003   0.00000",
         "      0.00     0.00     0.00     0.00     0.00     0.00      0.00",
         "O3     MO2    1  0    0.08500   0.02600   0.80600   0.50000   1.00000    0.000    "
         "1.000    0.000",
         "                      0.00      0.00      0.00      0.00      0.00     0.00     0.00  "
         "   0.00",
         "     0.000    0.000    0.000    0.000    0.000    0.000   0.00000",
         "      0.00     0.00     0.00     0.00     0.00     0.00      0.00"});
    const auto two = with_line(lines, "   5   0   0", "   2   0   0   1   0   0   0    0.0 0 0");
    const Pcr_Read r = read_pcr(two);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    ASSERT_EQ(r.atoms.Natoms, 2);
    EXPECT_EQ(r.atoms.Atom[0].Label, "Pb");
    EXPECT_FLOAT_EQ(r.atoms.Atom[0].X[0], 0.1882f);
    EXPECT_FLOAT_EQ(r.atoms.Atom[0].X[2], 0.167f);
    EXPECT_FLOAT_EQ(r.atoms.Atom[0].Biso, 0.78957f);
    EXPECT_FLOAT_EQ(r.atoms.Atom[0].Occ, 0.5f);
    EXPECT_EQ(r.atoms.Atom[0].Mult, 4);
    EXPECT_EQ(r.atoms.Atom[1].Label, "O3");
    EXPECT_FLOAT_EQ(r.atoms.Atom[1].X[1], 0.026f);
    EXPECT_FLOAT_EQ(r.atoms.Atom[1].Occ, 1.0f);
    EXPECT_EQ(r.atoms.Atom[1].Mult, 8);
}

// Rigid-body atoms hold the body's frame, not positions: the phase is refused at its Jbt.
TEST(PcrStructure, RigidBodyPhasesAreRefused) {
    for (const char *name : {"pbso4n_rigid.pcr", "pbso4n_tls.pcr"}) {
        SCOPED_TRACE(name);
        const Pcr_Read r = read_pcr(pcr_file(std::string("../../rigid_bodies/") + name));
        ASSERT_TRUE(sf::ERR_Form);
        EXPECT_EQ(sf::ERR_Form_Mess,
                  " => Rigid-body atoms (Jbt 4) are not read from a control file: their "
                  "positions are those the refinement program lists");
        EXPECT_EQ(sf::ERR_Form_Place.line, 47);
        EXPECT_EQ(r.atoms.Natoms, 0);
    }
}

// An atom with refined form-factor terms (N_t 4) has lines of them after its codes line: the
// atoms after it are still read (GaAs, F -4 3 m: Ga on 4a, As on 4c).
TEST(PcrStructure, AtomsAfterFormFactorLines) {
    const Pcr_Read r = read_pcr(pcr_file("../../single_crystal/gaas_anom.pcr"));
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    ASSERT_EQ(r.atoms.Natoms, 2);
    EXPECT_EQ(r.atoms.Atom[0].Mult, 4);
    EXPECT_EQ(r.atoms.Atom[1].Label, "As");
    EXPECT_FLOAT_EQ(r.atoms.Atom[1].X[2], 0.25f);
    EXPECT_FLOAT_EQ(r.atoms.Atom[1].Occ, 0.041667f);
    EXPECT_EQ(r.atoms.Atom[1].Mult, 4);
}

// Tabs between the items of a hand-edited file are blanks, as the refinement program reads
// them: the cell, the atom count, the symbol and the atoms read as with blanks.
TEST(PcrStructure, TabsAreBlanks) {
    const auto lines = pcr_file("pbso4n.pcr");
    auto tabbed = lines;
    for (std::string &l : tabbed)
        if (!l.starts_with("!"))
            for (std::size_t k = l.find("  "); k != std::string::npos; k = l.find("  ", k + 1))
                l[k] = '\t';
    ASSERT_NE(tabbed, lines);
    const Pcr_Read a = read_pcr(lines);
    const Pcr_Read b = read_pcr(tabbed);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(b.cell.cell[i], a.cell.cell[i]);
        EXPECT_EQ(b.cell.ang[i], a.cell.ang[i]);
    }
    EXPECT_EQ(b.spg.Number, 62);
    ASSERT_EQ(b.atoms.Natoms, a.atoms.Natoms);
    for (std::size_t i = 0; i < a.atoms.Atom.size(); ++i) {
        EXPECT_EQ(b.atoms.Atom[i].Label, a.atoms.Atom[i].Label);
        EXPECT_EQ(b.atoms.Atom[i].Chem_Symbol, a.atoms.Atom[i].Chem_Symbol);
        EXPECT_EQ(b.atoms.Atom[i].X, a.atoms.Atom[i].X);
        EXPECT_EQ(b.atoms.Atom[i].Occ, a.atoms.Atom[i].Occ);
        EXPECT_EQ(b.atoms.Atom[i].Mult, a.atoms.Atom[i].Mult);
    }
}

TEST(PcrStructure, SymbolLabelsAndTypes) {
    auto lines = pcr_file("pbso4n.pcr");
    lines = with_line(lines, "P n m a", "P n m a          <--Space group symbol");
    lines = with_line(lines, "Pb     Pb",
                      "Pb_label_of_more_than_twenty O2-  0.18820  0.25000  0.16700  0.78957   "
                      "0.50000   0   0   0    0");
    const Pcr_Read r = read_pcr(lines);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_EQ(r.spg.HM_Symbol, "P n m a");
    EXPECT_EQ(r.atoms.Atom[0].Label, "Pb_label_of_more_tha");
    EXPECT_EQ(r.atoms.Atom[0].Chem_Symbol, "O");
}

// The editor writes a group that no symbol gives (an origin no table names) as a HALL line:
// the phase reads with the Hall symbol's operators.
TEST(PcrStructure, HallLineOfTheGroup) {
    namespace cs = lkrn_crystallographic_symmetry;
    for (const std::string hall : {"-P 2ac 2n", "P 32 2\"c (0 0 1)"}) {
        SCOPED_TRACE(hall);
        const auto lines = with_line(pcr_file("pbso4n.pcr"), "P n m a", "HALL " + hall);
        const Pcr_Read r = read_pcr(lines);
        ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
        cs::Space_Group_Type want;
        cs::Set_SpaceGroup(hall, want, nullptr, std::nullopt, std::string_view("HAL"));
        EXPECT_TRUE(cs::same_group_operators(r.spg, want));
        ASSERT_EQ(r.atoms.Natoms, 5);
        for (const sf::Atom_Type &a : r.atoms.Atom)
            EXPECT_EQ(a.Mult, cs::get_multip_pos(a.X, want)) << a.Label;
    }
}

TEST(PcrStructure, SinglePatternLayout) {
    const auto lines =
        lines_of({"Title of an older file", "!Job Npr Nph Nba Nex Nsc Nor Dum",
                  "   1   7   1   0   0   0   0   0", "!  Data for PHASE number:   1", "Silicon",
                  "!Nat Dis", "   1   0", "F d -3 m                 <--Space group symbol",
                  "!Atom   Typ       X        Y        Z     Biso       Occ",
                  "Si     Si       0.12500  0.12500  0.12500  0.50000   0.04167   "
                  "0   0   0    0",
                  "                   0.00     0.00     0.00     0.00      0.00",
                  "!     a          b         c        alpha      beta       gamma",
                  "   5.431000   5.431000   5.431000  90.000000  90.000000  "
                  "90.000000"});
    const Pcr_Read r = read_pcr(lines);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_FLOAT_EQ(r.cell.cell[1], 5.431f);
    ASSERT_EQ(r.atoms.Natoms, 1);
    EXPECT_FLOAT_EQ(r.atoms.Atom[0].Occ, 0.04167f);
}

TEST(PcrStructure, Failures) {
    const auto lines = pcr_file("pbso4n.pcr");
    struct Case {
        std::vector<std::string> lines;
        int phase;
        const char *mess;
    };
    auto no_symbol = with_line(lines, "P n m a", "        <--Space group symbol");
    auto no_space_line = with_line(lines, "P n m a", "P n m a");
    auto short_cell =
        with_line(lines, "   8.480000", "   8.480000   5.398000   6.958000  90.000000  90.000000");
    auto many_atoms =
        with_line(lines, "   5   0   0", "   7   0   0   0   0   0   0    1213.0 0 0");
    auto many_phases =
        with_line(lines, "   1   0   0   0   0   0   0", "  21   0   0   0   0   0   0");
    auto two_phases =
        with_line(lines, "   1   0   0   0   0   0   0", "   2   0   0   0   0   0   0");
    std::vector<std::string> cut_aniso;
    for (const std::string &l : pcr_file("two_phases.pcr")) {
        cut_aniso.push_back(l);
        if (l.compare(0, 3, "O1 ") == 0)
            break;
    }
    cut_aniso =
        with_line(cut_aniso, "   2   0   0   0   0   0   0", "   1   0   0   0   0   0   0");
    const Case cases[] = {
        {without_comments(lines), 1,
         " No Phase information was found in this PCR file. Please, check it!"},
        {two_phases, 1, " Locating Phases failed in this PCR. Please, check it!"},
        {many_phases, 1, " => Too many phases in this file"},
        {lines, 2, " => Phase number out of range (1 to 1): 2"},
        {lines, 0, " => Phase number out of range (1 to 1): 0"},
        {short_cell, 1, " => Problems reading Cell Parameters on PCR file"},
        {no_symbol, 1, " => Problems reading Space group on PCR file"},
        {no_space_line, 1, " => Problems reading Space group on PCR file"},
        {many_atoms, 1, " => Only 5 of 7 atoms were found on PCR file"},
        {cut_aniso, 1, " => Atom O1: no line with its betas on PCR file"},
    };
    for (const Case &c : cases) {
        const Pcr_Read r = read_pcr(c.lines, c.phase);
        EXPECT_TRUE(sf::ERR_Form) << c.mess;
        EXPECT_EQ(sf::ERR_Form_Mess, c.mess);
    }
    // A "!Nat" count beyond the atom lines keeps the atoms read, not the profile lines, and
    // names the line of the count.
    const Pcr_Read r = read_pcr(many_atoms);
    EXPECT_EQ(sf::ERR_Form_Place.line, 38);
    ASSERT_EQ(r.atoms.Natoms, 5);
    EXPECT_EQ(r.atoms.Atom[4].Label, "O3");
    const Pcr_Read a = read_pcr(cut_aniso);
    EXPECT_EQ(a.atoms.Natoms, 2);
}

} // namespace
