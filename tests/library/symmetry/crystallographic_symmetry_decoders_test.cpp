// Hermann-Mauguin and Hall decoders against the operator lists of the International
// Tables settings they name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "library/symmetry/crystallographic_symmetry.h"

namespace sym = lkrn_crystallographic_symmetry;

namespace {

// Turns space-group symbols into operator lists and compares them, as text, with worked literals.
// decode_hm and decode_hall pass zeroed arrays of 24 slots to a decoder, and op_texts renders the
// filled part, so a Decoded can be held against split_ops of a literal. Failures are not returned:
// the decoders leave them in the globals sym::ERR_Symm and sym::ERR_Symm_Mess, which a later
// decode replaces, so the checks must come directly after the call they concern. One test takes
// another route, through Set_SpaceGroup and a fixture file, and compares operators as integers
// without regard to order.
struct Decoded {
    int system = 0, centre = 0, lattice = 0, n = 0, ngen = 0;
    std::string bravais;
    sym::Vec3f coords{};
    std::vector<std::string> ops;
};

// r[k] and t[k] form one operator, so both arrays are walked with the same index. Slots from n
// upwards hold zero matrices and are left out; n must not exceed 24, the size of both arrays.
std::vector<std::string> op_texts(int n, const std::array<sym::Rot3, 24> &r,
                                  const std::array<sym::Vec3f, 24> &t) {
    std::vector<std::string> v;
    for (int k = 0; k < n; ++k)
        v.push_back(sym::get_symsymbi(r[k], t[k]));
    return v;
}

// This decoder returns neither centre coordinates nor a generator count, so coords and ngen keep
// their zero defaults here and must not be checked.
Decoded decode_hm(const std::string &s) {
    Decoded d;
    std::array<sym::Rot3, 24> r{};
    std::array<sym::Vec3f, 24> t{};
    sym::get_so_from_hms(d.system, d.centre, d.lattice, d.n, r, t, d.bravais, s);
    d.ops = op_texts(d.n, r, t);
    return d;
}

// Besides the operators, this route fills coords, which gives the inversion centre when centre is
// 0, and ngen, the number of generators read from the symbol.
Decoded decode_hall(const std::string &s) {
    Decoded d;
    std::array<sym::Rot3, 24> r{};
    std::array<sym::Vec3f, 24> t{};
    sym::get_so_from_hall(d.system, d.centre, d.lattice, d.n, r, t, d.bravais, d.coords, d.ngen, s);
    d.ops = op_texts(d.n, r, t);
    return d;
}

// For "x,y,z; -x,-y,z" the separator is found at 5, the first piece is characters 0 to 4, and the
// next search starts at 7. An empty text gives one empty piece, not an empty list.
std::vector<std::string> split_ops(const std::string &s) {
    std::vector<std::string> v;
    std::size_t a = 0;
    while (a <= s.size()) {
        std::size_t b = s.find("; ", a);
        v.push_back(s.substr(a, b == std::string::npos ? std::string::npos : b - a));
        if (b == std::string::npos)
            break;
        // Steps over the semicolon and the blank; a blank left in front of the next piece would
        // make the exact text comparison fail.
        a = b + 2;
    }
    return v;
}

// With centre 2 the inversion at the origin is implied and ops holds one operator of each inverse
// pair: "P n m a" lists four operators for a group of eight. With centre 1 there is no inversion
// and the list is complete apart from lattice centring.
struct HM_Case {
    const char *symbol;
    int system;
    const char *bravais;
    int centre;
    const char *ops; // operators 1..n in order
};

// Worked results for the Hermann-Mauguin decoder (operators in decoder order).
const HM_Case HM_Cases[] = {
    {"P n m a", 3, "oP", 2, "x,y,z; x+1/2,-y+1/2,-z+1/2; -x,y+1/2,-z; -x+1/2,-y,z+1/2"},
    {"P 21 21 21", 3, "oP", 1, "x,y,z; x+1/2,-y+1/2,-z; -x,y+1/2,-z+1/2; -x+1/2,-y,z+1/2"},
    {"P c a 21", 3, "oP", 1, "x,y,z; -x+1/2,y,z+1/2; x+1/2,-y,z; -x,-y,z+1/2"},
    {"P m n 21", 3, "oP", 1, "x,y,z; -x,y,z; x+1/2,-y,z+1/2; -x+1/2,-y,z+1/2"},
    {"C m c a", 3, "oC", 2, "x,y,z; x+1/2,-y+1/2,-z; -x+1/2,y,-z+1/2; -x,-y+1/2,z+1/2"},
    {"F d d 2", 3, "oF", 1, "x,y,z; -x+1/4,y+1/4,z+1/4; x+1/4,-y+1/4,z+1/4; -x,-y,z"},
    {"I m m a", 3, "oI", 2, "x,y,z; x+1/2,-y+1/2,-z+1/2; -x+1/2,y,-z+1/2; -x,-y+1/2,z"},
    {"P 1 21/c 1", 2, "mP", 2, "x,y,z; -x,y+1/2,-z+1/2"},
    {"I 41/a", 4, "tI", 2, "x,y,z; -y+3/4,x+1/4,z+1/4; -x+1/2,-y,z+1/2; y+3/4,-x+3/4,z+3/4"},
    {"I 41/a m d", 4, "tI", 2,
     "x,y,z; -y+1/4,x+3/4,z+1/4; -x+1/2,-y,z+1/2; y+1/4,-x+1/4,z+3/4; -x,y,z; "
     "y+3/4,x+3/4,z+1/4; x+1/2,-y,z+1/2; -y+3/4,-x+1/4,z+3/4"},
    {"P 41 21 2", 4, "tP", 1,
     "x,y,z; -y+1/2,x+1/2,z+1/4; -x,-y,z+1/2; y+1/2,-x+1/2,z+3/4; y,x,-z; "
     "x+1/2,-y+1/2,-z+3/4; -y,-x,-z+1/2; -x+1/2,y+1/2,-z+1/4"},
    {"P 4/n m m", 4, "tP", 2,
     "x,y,z; -y+1/2,x,z; -x+1/2,-y+1/2,z; y,-x+1/2,z; -x+1/2,y,z; y,x,z; x,-y+1/2,z; "
     "-y+1/2,-x+1/2,z"},
    {"P 31 2 1", 5, "hP", 1,
     "x,y,z; -y,x-y,z+1/3; -x+y,-x,z+2/3; y,x,-z; x-y,-y,-z+2/3; -x,-x+y,-z+1/3"},
    {"R -3 c", 5, "hR", 2, "x,y,z; -y,x-y,z; -x+y,-x,z; -y,-x,z+1/2; -x+y,y,z+1/2; x,x-y,z+1/2"},
    {"P -6 2 c", 6, "hP", 1,
     "x,y,z; -y,x-y,z; -x+y,-x,z; x,y,-z+1/2; -y,x-y,-z+1/2; -x+y,-x,-z+1/2; y,x,-z; "
     "x-y,-y,-z; -x,-x+y,-z; y,x,z+1/2; x-y,-y,z+1/2; -x,-x+y,z+1/2"},
};

TEST(HermannMauguinDecoder, WorkedResults) {
    for (const HM_Case &c : HM_Cases) {
        SCOPED_TRACE(c.symbol);
        Decoded d = decode_hm(c.symbol);
        // ASSERT leaves the whole test at the first symbol that fails to decode, since the
        // comparisons below would only add noise.
        ASSERT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
        EXPECT_EQ(d.system, c.system);
        EXPECT_EQ(d.bravais, c.bravais);
        EXPECT_EQ(d.centre, c.centre);
        // Comparing whole vectors checks number and order together, so a decoder that emits the
        // right operators in another sequence fails here.
        EXPECT_EQ(d.ops, split_ops(c.ops));
    }
}

TEST(HermannMauguinDecoder, CubicScrewAndSecondaryOperator) {
    Decoded d = decode_hm("P 41 3 2");
    ASSERT_FALSE(sym::ERR_Symm);
    EXPECT_EQ(d.system, 7);
    EXPECT_EQ(d.bravais, "cP");
    EXPECT_EQ(d.centre, 1);
    // Must be an ASSERT: the lines below index up to ops[12], which would run past the end of a
    // shorter list.
    ASSERT_EQ(d.n, 24);
    EXPECT_EQ(d.ops[1], "x+1/2,-y+1/2,-z");
    EXPECT_EQ(d.ops[2], "-x,y+1/2,-z+1/2");
    EXPECT_EQ(d.ops[3], "-x+1/2,-y,z+1/2");
    EXPECT_EQ(d.ops[12], "y+3/4,x+1/4,-z+1/4");

    EXPECT_EQ(decode_hm("P 2 3").n, 12);
    Decoded pm3m = decode_hm("P m -3 m");
    // The point group has 48 operations. With centre 2 only 24 are delivered, which exactly fills
    // the arrays of decode_hm.
    EXPECT_EQ(pm3m.n, 24);
    EXPECT_EQ(pm3m.centre, 2);
    Decoded fddd = decode_hm("F d d d");
    EXPECT_EQ(fddd.centre, 2);
    // Followed by the inversion at the origin this becomes -x,y-1/4,z-1/4, a d glide perpendicular
    // to a. The quarters are therefore what keeps the centre at the origin.
    EXPECT_EQ(fddd.ops[1], "x,-y+1/4,-z+1/4");
    EXPECT_EQ(fddd.ops[2], "-x+1/4,y,-z+1/4");
    EXPECT_EQ(fddd.ops[3], "-x+1/4,-y+1/4,z");
    Decoded p6522 = decode_hm("P 65 2 2");
    EXPECT_EQ(p6522.ops[1], "x-y,x,z+5/6");
    EXPECT_EQ(p6522.ops[6], "y,x,-z+2/3");
}

TEST(HermannMauguinDecoder, SystemAndReadingOfFields) {
    // Letter case does not matter, and a monoclinic symbol with one direction is read with that
    // direction along b, as if the two 1s had been written.
    EXPECT_EQ(decode_hm("p 21/c").ops, decode_hm("P 1 21/C 1").ops);
    EXPECT_EQ(decode_hm("P 21/c").centre, 2);
    EXPECT_EQ(decode_hm("P2/m").ops, decode_hm("P 2/m").ops);
    // The position of the 2 among the 1s chooses the axis: in first place it lies along a, so x
    // keeps its sign.
    EXPECT_EQ(decode_hm("P 2 1 1").ops[1], "x,-y,-z");
    const std::pair<const char *, const char *> brav[] = {
        {"P 4 3 2", "cP"},    {"P 63/m m c", "hP"}, {"R -3 m", "hR"}, {"C m c m", "oC"},
        {"P 1 21/c 1", "mP"}, {"P -1", "aP"},       {"P 1", "aP"}};
    for (auto [s, b] : brav)
        EXPECT_EQ(decode_hm(s).bravais, b) << s;
    EXPECT_EQ(decode_hm("P -1").centre, 2);
    EXPECT_EQ(decode_hm("P 1").centre, 1);
}

// Three directions usually lead to a higher system, such as 3 for "P 21 21 21", but directions
// that hold nothing but 1 must not be counted as orthorhombic.
TEST(HermannMauguinDecoder, AllOnesSymbolIsTriclinic) {
    Decoded d = decode_hm("P 1 1 1");
    ASSERT_FALSE(sym::ERR_Symm);
    EXPECT_EQ(d.system, 1);
    EXPECT_EQ(d.bravais, "aP");
    EXPECT_EQ(d.n, 1);
}

TEST(HermannMauguinDecoder, Faults) {
    // Blanks separate directions, so they change the meaning. "Pnma" is one direction with several
    // planes, and "P 23" is a screw axis 2 3, whereas "P 2 3" further down is a valid cubic
    // symbol. Messages that quote a single letter give it in capitals, whatever the input used.
    const std::pair<const char *, std::string> cases[] = {
        {"X 2/m", " Wrong space-group symbol: X 2/m"},
        {"   ", " Wrong space-group symbol:"},
        {"P", " No symmetry directions in the space-group symbol: P"},
        {"P 2 2 2 2", " More than three symmetry directions in the space-group symbol: P 2 2 2 2"},
        {"Pnma", " There is more than one plane within the same symmetry direction"},
        {"P 5", " The fivefold axis is not allowed"},
        {"P m2", " A mirror plane cannot be immediately followed by a rotation axis\r within "
                 "the same symmetry direction"},
        {"P 2m", " A rotation axis cannot be immediately followed by a plane\r within the same "
                 "symmetry direction"},
        {"P 2/mm", " The symbol: M has been repeated within the same symmetry direction"},
        {"P 2/mn", " There is more than one plane within the same symmetry direction"},
        {"P 23", " Screw axis: 2 3 not allowed"},
        {"P 2 q", " The symbol: Q is not allowed"},
    };
    for (const auto &[s, m] : cases) {
        // The result is dropped on purpose; the error globals are what is under test.
        decode_hm(s);
        EXPECT_TRUE(sym::ERR_Symm) << s;
        EXPECT_EQ(sym::ERR_Symm_Mess, m) << s;
    }
    // A direction the rules would read only in part names another group: "m/2" was P m,
    // "42/mnm" P 42/m.
    for (const char *s : {"P m/2", "P 42/mnm", "P 2 2 2/", "P 4 -", "P 2/1"}) {
        decode_hm(s);
        EXPECT_TRUE(sym::ERR_Symm) << s;
        EXPECT_EQ(sym::ERR_Symm_Mess,
                  std::string(" The space-group symbol cannot be read in full: ") + s);
    }
    // Two directions name a group only in the cubic and rhombohedral symbols; elsewhere
    // the third is missing ("P 21/n 21/m" gave P n m 1 without a word).
    for (const char *s : {"P 21/n 21/m", "C m c", "P 2 2", "P 4/m m", "P 42/n 21/c", "P 63/m m",
                          "P 3 m", "P -3 1", "P 1 21", "I 2 2"}) {
        decode_hm(s);
        EXPECT_TRUE(sym::ERR_Symm) << s;
        EXPECT_EQ(sym::ERR_Symm_Mess, std::string(" Incomplete space-group symbol: ") + s);
    }
    // These come straight after failing symbols, so they also show that a decode clears the error
    // left by the one before.
    for (const char *s : {"P 65 2 2", "P 2 3", "F d -3", "I a -3", "R -3 m", "R 3 2", "R 3 c"}) {
        decode_hm(s);
        EXPECT_FALSE(sym::ERR_Symm) << s << sym::ERR_Symm_Mess;
    }
}

TEST(HallDecoder, WorkedResults) {
    Decoded p1 = decode_hall("P 1");
    EXPECT_EQ(p1.n, 1);
    EXPECT_EQ(p1.centre, 1);
    EXPECT_EQ(p1.ngen, 1);
    EXPECT_EQ(p1.bravais, "aP");
    // Two spellings of one group. In both the inversion is reported through centre and not listed,
    // which leaves the identity alone.
    for (const char *s : {"-P 1", "P -1"}) {
        Decoded d = decode_hall(s);
        EXPECT_EQ(d.n, 1) << s;
        EXPECT_EQ(d.centre, 2) << s;
    }
    // 2y is the two-fold along b, giving -x,y,-z; the letters b and c add (0,1/2,0) and (0,0,1/2),
    // which makes -x,y+1/2,-z+1/2.
    Decoded p21c = decode_hall("-P 2ybc");
    EXPECT_EQ(p21c.centre, 2);
    EXPECT_EQ(p21c.ops, split_ops("x,y,z; -x,y+1/2,-z+1/2"));
    EXPECT_EQ(p21c.system, 2);
    EXPECT_EQ(p21c.bravais, "mP");

    // -2y is the mirror x,-y,z and the letter c adds 1/2 along z. The C centring appears only in
    // the lattice code and the Bravais symbol, not as extra operators.
    Decoded cc = decode_hall("C -2yc");
    EXPECT_EQ(cc.ops, split_ops("x,y,z; x,-y,z+1/2"));
    EXPECT_EQ(cc.lattice, 4);
    EXPECT_EQ(cc.bravais, "mC");

    // The inversion carries the translation n = (1/2,1/2,1/2), so its fixed point is at half of
    // that, (1/4,1/4,1/4). A centre off the origin is reported as 0 with its coordinates, and the
    // inversion is kept out of the operator list.
    Decoded p222 = decode_hall("P 2 2 -1n");
    EXPECT_EQ(p222.centre, 0);
    EXPECT_FLOAT_EQ(p222.coords[0], 0.25f);
    EXPECT_FLOAT_EQ(p222.coords[1], 0.25f);
    EXPECT_FLOAT_EQ(p222.coords[2], 0.25f);
    EXPECT_EQ(p222.ops, split_ops("x,y,z; -x,-y,z; x,-y,-z; -x,y,-z"));

    // The shift counts twelfths, here -1/12 along z. An operator that reverses z picks up twice
    // the shift: -y,-x,-z becomes -z-1/6, that is -z+5/6. The screw operators keep their
    // translations because they leave z upright.
    Decoded p6122 = decode_hall("P 61 2 (0 0 -1)");
    EXPECT_EQ(p6122.ops,
              split_ops("x,y,z; x-y,x,z+1/6; -y,-x,-z+5/6; -y,x-y,z+1/3; x-y,-y,-z; -x,-y,z+1/2; "
                        "x,x-y,-z+1/6; -x+y,y,-z+1/2; y,-x+y,z+5/6; -x+y,-x,z+2/3; y,x,-z+1/3; "
                        "-x,-x+y,-z+2/3"));

    // Written as a generator, the inversion is listed with its products, so four operators come
    // back although centre is 2. The leading minus in "-P 2" gives two. Code that doubles the list
    // when centre is 2 has to allow for this.
    Decoded p2i = decode_hall("P 2 -1");
    EXPECT_EQ(p2i.centre, 2);
    EXPECT_EQ(p2i.ops, split_ops("x,y,z; -x,-y,z; -x,-y,-z; x,y,-z"));
    EXPECT_EQ(decode_hall("-P 2").n, 2);
    EXPECT_EQ(decode_hall("-P 4 2 3").n, 24);

    // d is (1/4,1/4,1/4), so the inversion sits at half of it, 1/8 along each axis.
    Decoded f = decode_hall("F 4d 2 3 -1d");
    EXPECT_EQ(f.centre, 0);
    EXPECT_FLOAT_EQ(f.coords[0], 0.125f);
    EXPECT_EQ(f.n, 24);
    EXPECT_EQ(f.bravais, "cF");

    Decoded p111 = decode_hall("P 1 1 1"); // generators already listed are not listed again
    EXPECT_EQ(p111.n, 1);
    EXPECT_EQ(p111.ngen, 3);

    // Only the three rotations are listed; the centring copies are counted in sym::Lat_Count, a
    // global that has to be read before another symbol is decoded.
    Decoded r3 = decode_hall("R 3");
    EXPECT_EQ(r3.n, 3);
    EXPECT_EQ(r3.bravais, "hR");
    EXPECT_EQ(sym::Lat_Count, 3);
}

TEST(HallDecoder, Faults) {
    // An inversion written as the last generator is listed with its products, which would need 48
    // places where the arrays have 24. The same point group as "-P 4 2 3" fits, because there the
    // inversion stays out of the list.
    decode_hall("P 4 2 3 -1");
    EXPECT_TRUE(sym::ERR_Symm);
    EXPECT_EQ(sym::ERR_Symm_Mess, " Dimension of Table exceeded (II)");
    decode_hall("Q 2");
    EXPECT_EQ(sym::ERR_Symm_Mess, " IBRAVL is Equal Zero");
    for (const char *s : {"P 5", "P 21", "P  2"}) {
        Decoded d = decode_hall(s);
        EXPECT_TRUE(sym::ERR_Symm) << s;
        // These refusals set the flag but leave the message empty, so a caller has to test
        // ERR_Symm and not the text.
        EXPECT_EQ(sym::ERR_Symm_Mess, "") << s;
        EXPECT_EQ(d.n, 0) << s;
    }
    // Text after the origin shift is an error, not silently dropped.
    decode_hall("P 61 2 (0 0 -1) 2");
    EXPECT_TRUE(sym::ERR_Symm);
    EXPECT_EQ(sym::ERR_Symm_Mess, " Wrong origin shift in the Hall symbol: P 61 2 (0 0 -1) 2");
}

// A "-1" whose translation is a centring vector puts the inversion at the origin; one
// that only shares two components with a centring vector does not (fixture from cctbx,
// scripts/fixtures/symmetry_hall_centres.py).
TEST(HallDecoder, InversionTranslationsAgainstCentringVectors) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/symmetry/hall_centres.txt");
    ASSERT_TRUE(in) << "missing fixture";
    // Brings a translation to whole 24ths in the range 0 to 23 so that texts compare exactly: -1/4
    // gives -6 and then 18, and 1 gives 24 and then 0. Rounding absorbs the float error of thirds.
    auto in24 = [](float t) {
        const int v = static_cast<int>(std::lround(t * 24.0f)) % 24;
        return v < 0 ? v + 24 : v;
    };
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // A row reads symbol|flag|operators, with the operators separated by semicolons.
        const std::size_t a = line.find('|'), b = line.find('|', a + 1);
        const std::string symbol = line.substr(0, a);
        const bool at_origin = line.substr(a + 1, b - a - 1) == "1";
        std::vector<std::string> want;
        // At the last operator find returns npos and min turns it into the line length; p then
        // becomes size + 1 and ends the loop.
        for (std::size_t p = b + 1, q; p <= line.size(); p = q + 1) {
            q = std::min(line.find(';', p), line.size());
            want.push_back(line.substr(p, q - p));
        }
        sym::Space_Group_Type g;
        sym::Set_SpaceGroup(symbol, g, nullptr, std::nullopt, "HAL");
        ASSERT_FALSE(sym::ERR_Symm) << symbol << ": " << sym::ERR_Symm_Mess;
        EXPECT_EQ(g.Centre_Kind == 2, at_origin) << symbol;
        // 1 would mean no inversion at all. Together with the check above, a row whose flag is not
        // 1 must give 0, an inversion away from the origin.
        EXPECT_NE(g.Centre_Kind, 1) << symbol;
        std::vector<std::string> got;
        // The key is nine rotation integers and three 24ths with single blanks between, so the
        // identity is "1 0 0 0 1 0 0 0 1 0 0 0". It must match the fixture's spelling exactly.
        for (const auto &op : g.SymOp) {
            std::string k;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    k += std::to_string(op.Rot[i][j]) + " ";
            got.push_back(k + std::to_string(in24(op.Tr[0])) + " " +
                          std::to_string(in24(op.Tr[1])) + " " + std::to_string(in24(op.Tr[2])));
        }
        // Only the decoder's side is sorted, so the operators in a fixture row must already stand
        // in string order.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << symbol;
        ++rows;
    }
    // Without this a fixture holding only comment lines would pass.
    EXPECT_GT(rows, 0);
}

// For an operator that reverses z the shift counts twice: 14/12 and -10/12 both reduce to 1/6,
// which is why 7 and -5 agree while no shift at all gives 0.
TEST(HallDecoder, OriginShiftReadsSignedIntegers) {
    // Shifts above 5 twelfths were read as 0: (0 0 7) must differ from (0 0 0).
    Decoded a = decode_hall("P 61 2 (0 0 7)");
    Decoded b = decode_hall("P 61 2 (0 0 -5)");
    ASSERT_FALSE(sym::ERR_Symm);
    EXPECT_EQ(a.ops, b.ops); // 7 and -5 twelfths are one shift modulo the cell
    EXPECT_NE(a.ops, decode_hall("P 61 2").ops);
    decode_hall("P 61 2 (0 0 x)");
    EXPECT_TRUE(sym::ERR_Symm);
    // eleven digits overflowed the reader before the component count was checked
    decode_hall("P (99999999999)");
    EXPECT_TRUE(sym::ERR_Symm);
    EXPECT_EQ(sym::ERR_Symm_Mess, " Wrong origin shift in the Hall symbol: P (99999999999)");
}

} // namespace
