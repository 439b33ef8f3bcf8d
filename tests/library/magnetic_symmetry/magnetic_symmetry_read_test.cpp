// Magnetic space groups read from control-file lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "library/foundation/math_3D.h"
#include "library/magnetic_symmetry/magnetic_symmetry.h"
#include "library/runtime/fixed_text.h"
#include "tests/library/magnetic_symmetry/magnetic_spglib_fixture.h"

namespace ms = lkrn_magnetic_symmetry;
using magnetic_test::op_key;
using magnetic_test::Op_Key;

namespace {

// The arrow text marks the symbol line: without it the reader reports that no symbol is provided.
// The number has three parts and is therefore kept as an OG number.
const std::string Header = "Pn'ma'  number:62.8.509  <--Magnetic Space group symbol";
const std::string Counts_Header = "! Nsym Cen N_Clat N_Ant";

// Makes a complete record. The counts line asks for 4 operators, Cen 2, which adds the inversion,
// and no centring or anti-centring vectors, so ops has to hold four lines and the group ends up
// with 8 operators. A test that needs other counts replaces element 2.
std::vector<std::string> pnma_lines(const std::vector<std::string> &ops) {
    std::vector<std::string> l = {Header, Counts_Header, "   4    2    0     0"};
    l.insert(l.end(), ops.begin(), ops.end());
    return l;
}

// The moment part has to agree with the sign and the operator. In the second line R is
// diag(-1,-1,1) with determinant 1 and the sign is -1, so sign x det(R) x R is diag(1,1,-1), the
// u,v,-w written there.
const std::vector<std::string> Sign_Form = {"SYMM x,y,z u,v,w +1", "SYMM -x+1/2,-y,z+1/2 u,v,-w -1",
                                            "SYMM -x,y+1/2,-z -u,v,-w +1",
                                            "SYMM x+1/2,-y+1/2,-z+1/2 -u,v,w -1"};
// The u,v,w parts above make that form a u,v,w one; the pure sign forms follow.
const std::vector<std::string> Two_Word_Sign = {"SYMM  x,y,z,+1", "SYMM  -x+1/2,-y,z+1/2,-1",
                                                "SYMM  -x,y+1/2,-z,+1",
                                                "SYMM  x+1/2,-y+1/2,-z+1/2,-1"};
const std::vector<std::string> Four_Word_Sign = {"SYMM x,y,z 1 +1", "SYMM -x+1/2,-y,z+1/2 1 -1",
                                                 "SYMM -x,y+1/2,-z 1 +1",
                                                 "SYMM x+1/2,-y+1/2,-z+1/2 1 -1"};
// No sign is given here; it follows from the two parts. In the second line the space part is
// diag(-1,-1,1) with determinant 1 and the moment part diag(1,1,-1) is its negative, so the sign
// is -1.
const std::vector<std::string> Mx_Form = {"SYMM x,y,z mx,my,mz", "SYMM -x+1/2,-y,z+1/2 mx,my,-mz",
                                          "SYMM -x,y+1/2,-z -mx,my,-mz",
                                          "SYMM x+1/2,-y+1/2,-z+1/2 -mx,my,mz"};

// Clears the global error state first, because the reader does not, and an earlier failure would
// otherwise show up here. The range of lines counts from 1 and includes the last. Callers have to
// check ERR_MagSym themselves.
ms::Magnetic_Space_Group_Type read_group(const std::vector<std::string> &lines,
                                         std::optional<std::string_view> notation = "uvw") {
    ms::Init_Err_MagSym();
    ms::Magnetic_Space_Group_Type g;
    ms::Read_Magnetic_Space_Group(lines, 1, static_cast<int>(lines.size()), g, "PCR", notation);
    return g;
}

std::multiset<Op_Key> read_group_keys(const ms::Magnetic_Space_Group_Type &g) {
    std::multiset<Op_Key> s;
    for (int i = 0; i < g.Multip; ++i)
        s.insert(op_key(g.SymOp[i].Rot, g.SymOp[i].Tr,
                        static_cast<int>(std::lround(g.MSymOp[i].Phase))));
    return s;
}

} // namespace

TEST(ReadMagneticSpaceGroup, PnmaPrimedMatchesSpglib) {
    const auto g = read_group(pnma_lines(Sign_Form));
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    // The symbol goes into the BNS field although the number on the same line is an OG one.
    EXPECT_EQ(g.BNS_symbol, "Pn'ma'");
    EXPECT_EQ(g.OG_number, "62.8.509");
    EXPECT_EQ(g.NumOps, 4);
    EXPECT_EQ(g.Centred, 2);
    EXPECT_EQ(g.Multip, 8);
    EXPECT_FALSE(g.mcif);
    EXPECT_FALSE(g.m_cell);
    EXPECT_EQ(g.MagType, 0);
    ASSERT_EQ(g.SymOp.size(), 8u);
    // Operators 4 to 7 are the first four combined with the inversion, so 5 comes from 1:
    // -x+1/2,-y,z+1/2 turns into x-1/2,y,-z-1/2, and each -1/2 is brought to +1/2. The moment text
    // stays u,v,-w, because a moment is an axial vector, which the inversion leaves as it is.
    EXPECT_EQ(g.SymopSymb[5], "x+1/2,y,-z+1/2");
    EXPECT_EQ(g.MSymopSymb[5], "u,v,-w");
    EXPECT_EQ(g.MSymOp[5].Phase, -1.0f);
    EXPECT_EQ(g.MSymopSymb[1], "u,v,-w");
    // Rot = sign det(R) R for every operator
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(g.MSymOp[i].Rot, g.SymOp[i].Rot * (static_cast<int>(g.MSymOp[i].Phase) *
                                                     lkrn_math_3d::determ_a_i(g.SymOp[i].Rot)))
            << i;

    const auto &groups = magnetic_test::spglib_groups();
    const auto it =
        std::find_if(groups.begin(), groups.end(), [](const auto &s) { return s.uni == 546; });
    ASSERT_NE(it, groups.end());
    // The entry was found by uni alone; these two lines confirm that it is the group named in
    // Header before the operators are compared.
    EXPECT_EQ(it->bns, "62.448");
    EXPECT_EQ(it->og, "62.8.509");
    std::multiset<Op_Key> ref;
    for (const auto &op : it->ops)
        ref.insert(op_key(op));
    EXPECT_EQ(read_group_keys(g), ref);
}

TEST(ReadMagneticSpaceGroup, NotationsGiveTheSameOperators) {
    const auto ref = read_group_keys(read_group(pnma_lines(Sign_Form)));
    // The notation passed to the reader decides the stored text, not the one used in the lines: mx
    // input read with "uvw" gives u,v,-w. In these cases mcif is true only for mx input with no
    // notation passed.
    struct Case {
        const char *name;
        std::vector<std::string> ops;
        std::optional<std::string_view> notation;
        bool mcif;
        const char *second_text;
    };
    const std::vector<Case> cases = {
        {"two words", Two_Word_Sign, "uvw", false, "u,v,-w"},
        {"four words", Four_Word_Sign, "uvw", false, "u,v,-w"},
        {"mx with uvw", Mx_Form, "uvw", false, "u,v,-w"},
        {"mx alone", Mx_Form, std::nullopt, true, "mx,my,-mz"},
    };
    for (const auto &c : cases) {
        const auto g = read_group(pnma_lines(c.ops), c.notation);
        ASSERT_FALSE(ms::ERR_MagSym) << c.name << ": " << ms::ERR_MagSym_Mess;
        EXPECT_EQ(read_group_keys(g), ref) << c.name;
        EXPECT_EQ(g.mcif, c.mcif) << c.name;
        EXPECT_EQ(g.MSymopSymb[1], c.second_text) << c.name;
        EXPECT_EQ(g.MSymopSymb[5], c.second_text) << c.name; // a completion copy
    }
}

TEST(ReadMagneticSpaceGroup, CentringAndAntiCentringBlocks) {
    const std::vector<std::string> lines = {
        "P_C  number:1.1  <--Magnetic Space group symbol",
        "! Nsym Cen N_Clat N_Ant",
        "   2    1    1     1",
        "! Centring vectors",
        "  0.5 0.5 0.0",
        "! Anti-Centring vectors",
        "  0.0 0.0 0.5",
        "! comment between",
        "SYMM  x,y,z,+1   ! identity, the comment is cut",
        "SYMM  -x,-y,z,-1",
        "SYMM  x,-y,z,+1", // beyond Nsym: ignored
    };
    const auto g = read_group(lines);
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    // Two operators times three translations, which are zero, the centring vector and the
    // anti-centring vector. Num_Lat counts the zero translation, hence 2 for one vector read,
    // while Num_aLat counts just the anti-centring vector.
    EXPECT_EQ(g.Multip, 6);
    EXPECT_EQ(g.Num_Lat, 2);
    EXPECT_EQ(g.Num_aLat, 1);
    EXPECT_EQ(g.MagType, 4);
    EXPECT_EQ(g.Centred, 1);
    // The order is by blocks of two: as read, then shifted by the centring vector with the signs
    // kept, then shifted by the anti-centring vector with the signs reversed. Operator 5 is
    // -x,-y,z with its -1 turned into +1.
    const std::vector<std::string> ops = {"x,y,z",           "-x,-y,z",   "x+1/2,y+1/2,z",
                                          "-x+1/2,-y+1/2,z", "x,y,z+1/2", "-x,-y,z+1/2"};
    const std::vector<float> signs = {1, -1, 1, -1, -1, 1};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(g.SymopSymb[i], ops[i]) << i;
        EXPECT_EQ(g.MSymOp[i].Phase, signs[i]) << i;
    }
    EXPECT_EQ(g.MSymopSymb[4], "-u,-v,-w");
}

TEST(ReadMagneticSpaceGroup, AcentricCodeZeroAndOtherKinds) {
    auto lines = pnma_lines(Two_Word_Sign);
    // Element 2 is the counts line. Cen 0 is stored as 1, so no inversion is added and four
    // operators stay four.
    lines[2] = "   4    0    0     0";
    auto g = read_group(lines);
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    EXPECT_EQ(g.Centred, 1);
    EXPECT_EQ(g.Multip, 4);

    ms::Init_Err_MagSym();
    ms::Magnetic_Space_Group_Type other;
    // With the kind "cfl" nothing is read and no error is raised; the group is only reset, so the
    // Multip of 0 is what shows it.
    ms::Read_Magnetic_Space_Group(lines, 1, static_cast<int>(lines.size()), other, "cfl", "uvw");
    EXPECT_FALSE(ms::ERR_MagSym);
    EXPECT_EQ(other.Multip, 0);
    EXPECT_TRUE(other.mcif); // as reset
}

TEST(ReadMagneticSpaceGroup, HeaderWithoutNumber) {
    // Without the word "number:" the symbol Pnma is not taken up, but the number is still found
    // and, having two parts, is kept as BNS.
    const auto g = read_group({"Pnma  62.448 <--Magnetic Space group symbol", Counts_Header,
                               "   1    1    0     0", "SYMM  x,y,z,+1"});
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    EXPECT_EQ(g.BNS_symbol, "");
    EXPECT_EQ(g.BNS_number, "62.448");
    EXPECT_EQ(g.OG_number, "");
}

// The number of the symbol line is kept as what its form says: BNS numbers have two parts
// (62.448), OG numbers three (62.8.509). Every group of spglib's table, by either number.
TEST(ReadMagneticSpaceGroup, SymbolLineNumberKeptAsBnsOrOgByItsForm) {
    const auto &groups = magnetic_test::spglib_groups();
    // There are 1651 types of magnetic space group; a shortened table would otherwise pass with
    // fewer of them tried.
    ASSERT_EQ(groups.size(), 1651u);
    for (const auto &sg : groups) {
        SCOPED_TRACE(sg.bns + " " + sg.og);
        for (const bool og : {false, true}) {
            const std::string &n = og ? sg.og : sg.bns;
            // Two layouts, with and without a blank after "number:". In both, the field of the
            // other kind has to stay empty.
            for (const std::string &head :
                 {"P 1  number: " + n + "  <--Magnetic Space group symbol",
                  "P 1  number:" + n + " <--Magnetic Space group symbol"}) {
                const auto g =
                    read_group({head, Counts_Header, "   1    1    0     0", "SYMM  x,y,z,+1"});
                ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
                EXPECT_EQ(g.BNS_number, og ? "" : n) << head;
                EXPECT_EQ(g.OG_number, og ? n : "") << head;
            }
        }
    }
    // A text of neither form stays where the line gives it.
    const auto g = read_group({"P 1  number: 62  <--Magnetic Space group symbol", Counts_Header,
                               "   1    1    0     0", "SYMM  x,y,z,+1"});
    EXPECT_EQ(g.BNS_number, "");
    // "62" has a single part and ends up in the OG field; it is trimmed so that blanks around it
    // do not count.
    EXPECT_EQ(std::string(lkrn_text::trim(g.OG_number)), "62");
}

TEST(ReadMagneticSpaceGroup, Failures) {
    struct Case {
        std::vector<std::string> lines;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"Pnma", Counts_Header, "   1    1    0     0", "SYMM  x,y,z,+1"},
         " The Magnetic Space Group symbol is not provided in the PCR file!"},
        {{Header, "   1    1    0     0", "SYMM  x,y,z,+1"},
         " The number of symmetry operators is not provided in the PCR file!"},
        {{Header, Counts_Header, "   0    1    0     0", "SYMM  x,y,z,+1"},
         " The number of symmetry operators is not provided in the PCR file!"},
        {{Header, Counts_Header, "   1    1    1     0", "SYMM  x,y,z,+1"},
         " 'Centring vectors' line is not provided in the PCR file!"},
        {{Header, Counts_Header, "   4    2    0     1", "SYMM  x,y,z,+1"},
         " 'Anti-Centring vectors' line is not provided in the PCR file!"},
        {{Header, Counts_Header, "   1    1    0     0", "SYMM x,y,z u,v,w +1 extra"},
         " Error in Shubnikov operator: SYMM x,y,z u,v,w +1 extra"},
        {{Header, Counts_Header, "   2    1    0     0", "SYMM  x,y,z,+1", "SYMM  -x,-y,z,a"},
         " Error reading the time inversion in line: SYMM  -x,-y,z,a"},
        {{Header, Counts_Header, "   2    1    0     0", "SYMM  x,y,z,+1", ""},
         " Error reading the time inversion in line:"},
        // input the completion could not fill
        {{Header, Counts_Header, "   4    1    0     0", "SYMM  x,y,z,+1", "SYMM  -x,-y,z,-1"},
         " Only 2 of the 4 Shubnikov operators are given, up to line 5"},
        {{Header, Counts_Header, "   1    3    0     0", "SYMM  x,y,z,+1"},
         " Wrong centrosymmetry code Cen (1 or 2) in line:    1    3    0     0"},
        {{Header, Counts_Header, "   one  1    0     0", "SYMM  x,y,z,+1"},
         " Error reading Nsym, Cen, N_Clat, N_Ant in line:    one  1    0     0"},
        {{Header, Counts_Header}, " Error reading Nsym, Cen, N_Clat, N_Ant in line: (missing)"},
        {{Header, Counts_Header, "   1    1    1     0", "Centring vectors", "0.5 0.5 x",
          "SYMM  x,y,z,+1"},
         " Error reading a centring vector in line: 0.5 0.5 x"},
        {{Header, Counts_Header, "   1    1    0     1", "Anti-Centring vectors"},
         " Error reading an anti-centring vector in line: (missing)"},
        // A vector of fractions, as the operator texts and magnetic CIFs write translations,
        // was read up to its first slash: (0, 1, 0) for 0 1/4 3/4, the group wrong and no
        // word said. So were a slash and fewer than three numbers.
        {{Header, Counts_Header, "   1    1    1     0", "Centring vectors", "0 1/4 3/4",
          "SYMM  x,y,z,+1"},
         " Error reading a centring vector in line: 0 1/4 3/4"},
        {{Header, Counts_Header, "   1    1    0     1", "Anti-Centring vectors", "1/2 1/2 1/2",
          "SYMM  x,y,z,+1"},
         " Error reading an anti-centring vector in line: 1/2 1/2 1/2"},
        {{Header, Counts_Header, "   1    1    1     0", "Centring vectors", "0.5 0.5 / 0",
          "SYMM  x,y,z,+1"},
         " Error reading a centring vector in line: 0.5 0.5 / 0"},
        {{Header, Counts_Header, "   1    1    1     0", "Centring vectors", "0.5 0.5",
          "SYMM  x,y,z,+1"},
         " Error reading a centring vector in line: 0.5 0.5"},
        {{Header, Counts_Header, "   1    1    0     0", "SYMM x,y,z 1"},
         " Shubnikov operator with neither a magnetic part nor a sign: SYMM x,y,z 1"},
    };
    for (const auto &c : cases) {
        // Only the error state matters here, so the group is dropped. read_group clears that state
        // first, so a message cannot be left over from the case before.
        read_group(c.lines);
        EXPECT_TRUE(ms::ERR_MagSym) << c.message;
        EXPECT_EQ(ms::ERR_MagSym_Mess, c.message);
    }
}

TEST(ReadMagneticSpaceGroup, ReaderDoesNotClearTheErrorState) {
    // Set by hand and followed by a direct call to the reader, since read_group would clear it.
    ms::ERR_MagSym = true;
    ms::ERR_MagSym_Mess = "earlier";
    const auto lines = pnma_lines(Sign_Form);
    ms::Magnetic_Space_Group_Type g;
    ms::Read_Magnetic_Space_Group(lines, 1, static_cast<int>(lines.size()), g, "PCR", "uvw");
    EXPECT_TRUE(ms::ERR_MagSym);
    EXPECT_EQ(ms::ERR_MagSym_Mess, "earlier");
    // An error already standing does not stop the reader, and the group is filled as usual. To
    // learn whether a given read failed, a caller has to run Init_Err_MagSym before it.
    EXPECT_EQ(g.Multip, 8);
    ms::Init_Err_MagSym();
}

TEST(MomentSymbolFromXyz, BothForms) {
    // The letters are exchanged, the signs stay and the blanks go. The flag picks mx,my,mz when
    // true and u,v,w when false; neither a determinant nor a time-reversal sign comes in.
    EXPECT_EQ(ms::Moment_Symbol_From_Xyz("-x, y,-z  ", true), "-mx,my,-mz");
    EXPECT_EQ(ms::Moment_Symbol_From_Xyz("-x, y,-z  ", false), "-u,v,-w");
}
