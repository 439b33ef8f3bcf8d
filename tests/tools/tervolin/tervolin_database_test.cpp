// The database file against spglib's magnetic tables, its binary copy and its failures.
#include "tools/tervolin/magnetic_database.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <cstring>

#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/support/unit_capture.h"
#include "tests/tools/tervolin/tervolin_test_util.h"

namespace fs = std::filesystem;
namespace db = lkrn_magnetic_database;

namespace {

// One row of the reference file. An operator is 13 integers: nine for the rotation, three for the
// translation and one for the sign. Held in a set, operators compare equal whatever order they are
// listed in.
struct Spglib_Type {
    std::string bns, og;
    int type = 0;
    std::set<std::vector<int>> ops; // rotation row by row, translation in 12ths, sign
};

// Splits a row at '|' and keeps fields 1 (BNS), 2 (OG), 3 (type) and 5 (operators, parted by ';').
// Row order matters, because the caller pairs row g with entry g of the database. An unopened file
// gives an empty vector, which the caller's size check catches.
std::vector<Spglib_Type> spglib_types() {
    std::ifstream in(std::string(LATKERN_TEST_DATA) +
                     "/magnetic_symmetry/magnetic_groups_spglib.txt");
    std::vector<Spglib_Type> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string x; std::getline(ss, x, '|');)
            f.push_back(x);
        Spglib_Type t{f[1], f[2], std::stoi(f[3]), {}};
        std::stringstream os(f[5]);
        for (std::string op; std::getline(os, op, ';');) {
            std::stringstream vs(op);
            std::vector<int> v;
            for (int x; vs >> x;)
                v.push_back(x);
            t.ops.insert(v);
        }
        out.push_back(t);
    }
    return out;
}

using Op_Set = std::set<std::vector<int>>;

// The operators in the setting of an axis permutation P and an origin shift p (eighths):
// R' = P^T R P, t' = P^T (t + (R - I) p), translations in 24ths modulo 1.
Op_Set in_setting(const Op_Set &ops, const std::array<int, 3> &perm, const std::array<int, 3> &p) {
    // For perm {1,2,0} the ones sit at P[1][0], P[2][1] and P[0][2], so R'[i][j] is
    // R[perm[i]][perm[j]] and t'[i] is t[perm[i]].
    int P[3][3] = {};
    for (int i = 0; i < 3; ++i)
        P[perm[i]][i] = 1; // column i of P is the old axis perm[i]
    Op_Set out;
    for (const std::vector<int> &o : ops) {
        int R[3][3], t[3];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                R[i][j] = o[3 * i + j];
            // Both terms go to 24ths: a 12th counts 2 and an eighth counts 3. With R = -I and p =
            // 1/8 along one axis, the shift adds -2 * 3 = -6, that is -1/4.
            t[i] = 2 * o[9 + i];
            for (int j = 0; j < 3; ++j)
                t[i] += (R[i][j] - (i == j)) * 3 * p[j];
        }
        std::vector<int> v;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                int x = 0;
                for (int k = 0; k < 3; ++k)
                    for (int l = 0; l < 3; ++l)
                        x += P[k][i] * R[k][l] * P[l][j];
                v.push_back(x);
            }
        for (int i = 0; i < 3; ++i) {
            int x = 0;
            for (int k = 0; k < 3; ++k)
                x += P[k][i] * t[k];
            // The remainder of a negative number is negative in C++, so 24 is added before the
            // second reduction: -6 becomes 18. Without it, equal translations could differ as set
            // elements.
            v.push_back((x % 24 + 24) % 24);
        }
        v.push_back(o[12]);
        out.insert(v);
    }
    return out;
}

// The identity change of setting: rotations and signs stay, and translations go from 12ths to
// 24ths in 0 to 23, the form in_setting gives the other side of a comparison.
Op_Set in_24ths(const Op_Set &ops) {
    return in_setting(ops, {0, 1, 2}, {0, 0, 0});
}

// Whether the two sets are one group in settings that differ by an axis permutation and an
// origin shift in eighths (spglib keeps other origin choices and axes for a few types).
bool same_up_to_setting(const Op_Set &ours, const Op_Set &ref) {
    // The reference is converted once, and just our operators are moved in the loops.
    const Op_Set target = in_24ths(ref);
    // std::next_permutation reaches all six orders only from the sorted one. With 8 * 8 * 8 shifts
    // for each, a pair that does not match costs 3072 transformed sets.
    std::array<int, 3> perm{0, 1, 2};
    do {
        for (int a = 0; a < 8; ++a)
            for (int b = 0; b < 8; ++b)
                for (int c = 0; c < 8; ++c)
                    if (in_setting(ours, perm, {a, b, c}) == target)
                        return true;
    } while (std::next_permutation(perm.begin(), perm.end()));
    return false;
}

// True when the BNS lattice is exactly the three unit vectors in axis order, so that no centring
// translation repeats the operators. Vectors are numerators over Denom, hence a diagonal entry
// equal to Denom stands for 1.
bool primitive(const db::Magnetic_Group &G) {
    if (G.Bns_Lattice_Count != 3)
        return false;
    for (int k = 0; k < 3; ++k) {
        const db::Lattice_Vector &L = G.Bns_Lattice[k];
        for (int i = 0; i < 3; ++i)
            if (L.Vector[i] != (i == k ? L.Denom : 0))
                return false;
    }
    return true;
}

// Binary mode keeps line ends as given. The temporary stream is closed at the end of the
// statement, so the text is on disk before a reader opens the file.
void write_text(const std::string &f, const std::string &text) {
    std::ofstream(f, std::ios::binary) << text;
}

// The first n lines of the committed file.
std::string head(int n) {
    // Stops early if the file has fewer than n lines; each line kept gets its newline back.
    std::ifstream in(tervolin_test::committed_database());
    std::string out, line;
    for (int i = 0; i < n && std::getline(in, line); ++i)
        out += line + "\n";
    return out;
}

} // namespace

// Labels, numbers and types are compared for each entry, operators just for groups with a
// primitive BNS lattice. The largest counts met on the way are compared exactly at the end.
TEST(MagneticDatabase, NumbersTypesAndOperatorsMatchSpglib) {
    const db::Magnetic_Database_Tables &T = tervolin_test::database();
    const std::vector<Spglib_Type> ref = spglib_types();
    // Both sizes are asserted, not just expected, because the loop indexes the two tables up to
    // 1650.
    ASSERT_EQ(ref.size(), 1651u);
    ASSERT_EQ(T.Groups.size(), 1651u);
    int checked_ops = 0, same_ops = 0, max_ops = 0, max_lat = 0, max_sites = 0, max_pos = 0,
        type4 = 0;
    for (int g = 1; g <= 1651; ++g) {
        const db::Magnetic_Group &G = T.Groups[g - 1];
        const Spglib_Type &R = ref[g - 1];
        SCOPED_TRACE("entry " + std::to_string(g));
        EXPECT_EQ(G.Bns_Number_Label, R.bns);
        // The number is stored as text and as integers; rebuilding the text, such as 62 and 448 to
        // "62.448", shows that the two agree.
        EXPECT_EQ(std::to_string(G.Bns_Number[0]) + "." + std::to_string(G.Bns_Number[1]), R.bns);
        EXPECT_EQ(G.Og_Number_Label, R.og);
        EXPECT_EQ(std::to_string(G.Og_Number[0]) + "." + std::to_string(G.Og_Number[1]) + "." +
                      std::to_string(G.Og_Number[2]),
                  R.og);
        EXPECT_EQ(G.Group_Type, R.type);
        type4 += G.Group_Type == 4;
        max_ops = std::max(max_ops, G.Op_Count);
        max_lat = std::max({max_lat, G.Bns_Lattice_Count, G.Og_Lattice_Count});
        max_sites = std::max(max_sites, G.Wyckoff_Count);
        for (const db::Wyckoff_Site &S : G.Sites)
            max_pos = std::max(max_pos, S.Pos_Count);
        if (!primitive(G))
            continue;
        // Space groups 143 to 194 are the trigonal and hexagonal ones. Operator numbers count from
        // 1 in either point-operator table, so the wrong table would give another matrix for the
        // same number.
        const bool hexa = G.Bns_Number[0] >= 143 && G.Bns_Number[0] <= 194;
        std::set<std::vector<int>> ours;
        for (int k = 0; k < G.Op_Count; ++k) {
            const db::Magnetic_Operator &o = G.Bns_Ops[k];
            const db::Mat3i &m = hexa ? T.Hex_Point_Op.at(o.Number - 1).Matrix
                                      : T.Nonhex_Point_Op.at(o.Number - 1).Matrix;
            std::vector<int> v;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    v.push_back(m[i][j]);
            // Brings t / Denom to 12ths in 0 to 11, the unit of the reference: 1/2 gives 6, and
            // -1/4 gives -3 and then 9. The assertion stops a fraction that has no whole number of
            // 12ths from being truncated.
            for (int t : o.Trans) {
                ASSERT_EQ((12 * t) % o.Denom, 0);
                v.push_back((((12 * t) / o.Denom) % 12 + 12) % 12);
            }
            v.push_back(o.Time_Inv);
            ours.insert(v);
        }
        ++checked_ops;
        // Plain equality is tried first, and the search through the settings runs just for the
        // entries that fail it.
        if (ours == R.ops)
            ++same_ops;
        else
            EXPECT_TRUE(same_up_to_setting(ours, R.ops));
    }
    // Guards against a primitive() that turns nearly everything away, which would leave the
    // operator comparison empty.
    EXPECT_GT(checked_ops, 1000);
    // The rest are the types for which spglib keeps origin choice 2 or other axes.
    EXPECT_EQ(checked_ops - same_ops, 164);
    EXPECT_EQ(type4, 517);
    EXPECT_EQ(max_ops, 96);
    EXPECT_EQ(max_lat, 6);
    EXPECT_EQ(max_sites, 27);
    EXPECT_EQ(max_pos, 96);
}

TEST(MagneticDatabase, PnmaPrimePrimeEntryAndSharedCountsOfTypeFour) {
    const db::Magnetic_Database_Tables &T = tervolin_test::database();
    // Groups is indexed from 0, so this is entry 546, BNS 62.448.
    const db::Magnetic_Group &G = T.Groups[545];
    EXPECT_EQ(G.Bns_Symbol, "Pn'ma'");
    EXPECT_EQ(G.Og_Number, (std::array<int, 3>{62, 8, 509}));
    EXPECT_EQ(G.Group_Type, 3);
    EXPECT_EQ(G.Op_Count, 8);
    EXPECT_EQ(G.Bns_Lattice_Count, 3);
    // Asserted because the loop below reads four sites.
    ASSERT_EQ(G.Wyckoff_Count, 4);
    // Sites run from the general position 8d down to 4a, so the letters come from "dcba" in
    // reverse alphabetical order.
    const std::array<int, 4> counts{8, 4, 4, 4};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(G.Sites[j].Pos_Count, counts[j]);
        EXPECT_EQ(G.Sites[j].Letter, "dcba"[j]);
        EXPECT_TRUE(G.Sites[j].Og.empty());
    }
    // 4c: (x,1/4,z) with a moment along b.
    const db::Wyckoff_Position &c = G.Sites[1].Bns[0];
    // Fract holds numerators over the common Denom: 0, 1, 0 over 4 is (0,1/4,0). The zero middle
    // row of Xyz keeps y at that constant, and the single one in Mag leaves just the b component
    // of the moment.
    EXPECT_EQ(c.Fract, (std::array<int, 3>{0, 1, 0}));
    EXPECT_EQ(c.Denom, 4);
    EXPECT_EQ(c.Xyz, (db::Mat3i{{{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}}}));
    EXPECT_EQ(c.Mag, (db::Mat3i{{{{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}}}));
    // Point operators: row 14 of the cubic table is 4z (-y,x,z), row 2 of the hexagonal 6z.
    EXPECT_EQ(T.Nonhex_Point_Op[13].Label, "4z");
    // Rows give the new coordinates: 0,-1,0 is -y, then x, then z.
    EXPECT_EQ(T.Nonhex_Point_Op[13].Matrix, (db::Mat3i{{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}}));
    EXPECT_EQ(T.Hex_Point_Op[1].Symbol, "x-y,x,z");

    const db::Magnetic_Group &H = T.Groups[1261]; // 151.32 P_c3_112, OG 153.4.1270
    EXPECT_EQ(H.Group_Type, 4);
    EXPECT_EQ(H.Og_Symbol, "P_2c3_112");
    ASSERT_EQ(H.Og_Lattice_Count, 3);
    // The third OG lattice vector is twice c, which agrees with the "2c" in the OG symbol.
    EXPECT_EQ(H.Og_Lattice[2].Vector, (std::array<int, 3>{0, 0, 2}));
    // One count serves both descriptions: Op_Count also gives the length of Og_Ops, and Pos_Count
    // that of a site's Og list.
    EXPECT_EQ(H.Op_Count, static_cast<int>(H.Og_Ops.size()));
    for (const db::Wyckoff_Site &S : H.Sites)
        EXPECT_EQ(S.Og.size(), static_cast<std::size_t>(S.Pos_Count));
}

// The sites of the 230 type-1 groups (the space groups themselves) have the letters and
// multiplicities of cctbx's Wyckoff tables (scripts/fixtures/make_tervolin_multiplicities.py):
// the positions a site lists times the centring vectors that repeat them.
TEST(MagneticDatabase, MultiplicitiesOfTheSpaceGroupsAreCctbxs) {
    const db::Magnetic_Database_Tables &T = tervolin_test::database();
    std::map<int, std::map<char, int>> ref;
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/tervolin/type1_multiplicities.txt");
    // A row is a space-group number followed by words made of a letter, one separating character
    // and the multiplicity; substr(2) skips the first two characters.
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        int n = 0;
        words >> n;
        for (std::string w; words >> w;)
            ref[n][w[0]] = std::stoi(w.substr(2));
    }
    ASSERT_EQ(ref.size(), 230u);
    int groups = 0, sites = 0;
    for (const db::Magnetic_Group &G : T.Groups) {
        if (G.Group_Type != 1)
            continue;
        ++groups;
        SCOPED_TRACE(G.Bns_Number_Label);
        // operator[] adds an empty map for a number the reference lacks, and the size comparison
        // then fails for a group that has sites.
        const std::map<char, int> &r = ref[G.Bns_Number[0]];
        ASSERT_EQ(static_cast<std::size_t>(G.Wyckoff_Count), r.size());
        for (const db::Wyckoff_Site &S : G.Sites) {
            // Asserted before at(), which would throw for an unknown letter.
            ASSERT_TRUE(r.count(S.Letter)) << S.Letter;
            EXPECT_EQ(S.Mult, r.at(S.Letter)) << S.Letter;
            ++sites;
        }
    }
    EXPECT_EQ(groups, 230);
    EXPECT_GT(sites, 1700);
}

TEST(MagneticDatabase, BinaryCopyHoldsTheSameTablesInThePredictedBytes) {
    // A copy, not a reference, so that clearing the global tables below cannot change what the
    // read is compared with.
    const db::Magnetic_Database_Tables T = tervolin_test::database();
    lkrn_test::Scratch_Dir dir;
    std::string message;
    ASSERT_TRUE(db::Write_Magnetic_Database_Bin(message)) << message;
    // The fixed part comes to 72 * 58 = 4176 bytes, ahead of the groups.
    long bytes = 72L * (4 + 8 + 10 + 36);
    for (const db::Magnetic_Group &G : T.Groups) {
        // Bytes of one description, BNS or OG; operator and position counts are shared, so just
        // the lattice count is passed in. For entry 546, with 8 operators, 3 vectors and 20
        // positions on 4 sites, it is 252 + 36 + 1760 = 2048.
        auto section = [&](int lattice) {
            bytes += 4 + 24L * G.Op_Count + 4 + 16L * lattice + 4;
            for (const db::Wyckoff_Site &S : G.Sites)
                bytes += 8 + 1 + 88L * S.Pos_Count;
        };
        // A group's fixed fields come to 76 bytes. Type 4 adds 52 more and a second section for
        // its OG description.
        bytes += 8 + 12 + 14 + 12 + 12 + 14 + 4;
        if (G.Group_Type == 4)
            bytes += 52;
        section(G.Bns_Lattice_Count);
        if (G.Group_Type == 4)
            section(G.Og_Lattice_Count);
    }
    EXPECT_EQ(static_cast<long>(fs::file_size("magnetic_data.bin")), bytes);
    // Emptied first, so that the equality below can come just from what the read puts back.
    db::Magnetic_Database = {};
    ASSERT_TRUE(db::Read_Magnetic_Database_Bin(message)) << message;
    EXPECT_TRUE(db::Magnetic_Database == T);

    // A short copy is refused and the loaded tables stay.
    fs::resize_file("magnetic_data.bin", bytes - 10);
    EXPECT_FALSE(db::Read_Magnetic_Database_Bin(message));
    EXPECT_NE(message.find("binary database"), std::string::npos) << message;
    EXPECT_TRUE(db::Magnetic_Database == T);
}

// Each text is the start of the committed file with one fault at a known place, so the messages
// can be compared whole, line number included.
TEST(MagneticDatabase, DamagedFiles) {
    lkrn_test::Scratch_Dir dir;
    struct Case {
        std::string text;
        std::string message;
    };
    std::string bad_row = head(3);
    // rfind takes the last match, the start of the third row, whose number 3 becomes 4 and breaks
    // the sequence 1, 2, 3.
    bad_row.replace(bad_row.rfind("\n3 "), 3, "\n4 ");
    std::string good_row = head(3);
    std::string big = head(72) + "1 1 \"1.1\" \"P1\" 1 1 1 \"1.1.1\" \"P1\"\n1\n97\n";
    std::string word = head(72) + "1 1 \"1.1\" \"P1\" 1 1 1 \"1.1.1\" \"P1\"\nx\n";
    const std::vector<Case> cases{
        {bad_row, "Error in numbering of nonhexagonal point operators"},
        {good_row, "Error reading bad.txt, line 4: end of file"},
        {big, "Damaged database: group 1 (BNS 1.1) has 97 operators (at most 96)"},
        {word, "Error reading bad.txt, line 74: an integer expected, found \"x\""},
    };
    for (const Case &c : cases) {
        write_text("bad.txt", c.text);
        // Starts as true, so that the false checked below has to come from the reader.
        bool ok = true;
        std::string message;
        db::Read_Magnetic_Database_File("bad.txt", ok, message);
        EXPECT_FALSE(ok);
        EXPECT_EQ(message, c.message);
    }
    bool ok = true;
    std::string message;
    db::Read_Magnetic_Database_File("missing.txt", ok, message);
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, "     Error opening the data base: missing.txt");
}

TEST(MagneticDatabase, ListingAndRecordsOfOneGroup) {
    // Called for its effect: the writers below take just an entry number and a unit, so the tables
    // must be loaded before them.
    tervolin_test::database();
    // Hexa_Mode is a global, so it is set here and not left to whatever ran earlier in the
    // process.
    lkrn_crystallographic_symmetry::Hexa_Mode = false;
    const std::vector<std::string> lines =
        lkrn_test_support::capture([](int u) { db::Write_Magnetic_Group_Listing(546, u); });
    const std::vector<std::string> head{
        "Group Number:  546 BNS:62.448 Pn'ma'  OG:62.8.509 Pn'ma'",
        "Group Type:    3",
        "# Operators:   8",
        "(1|0,0,0)",
        "(2y|0,1/2,0)",
    };
    ASSERT_GT(lines.size(), head.size());
    for (std::size_t i = 0; i < head.size(); ++i)
        EXPECT_EQ(lines[i], head[i]);
    // Gives the index of a line, or lines.size() when it is absent; the check for the OG operators
    // below relies on the latter.
    auto at = [&](const std::string &s) {
        return std::find(lines.begin(), lines.end(), s) - lines.begin();
    };
    const auto lat = at("# Lattice vectors:   3");
    ASSERT_LT(lat, static_cast<long>(lines.size()));
    EXPECT_EQ(lines[lat + 4], "# Wyckoff sites:   4");
    EXPECT_EQ(lines[lat + 5], "Wyckoff site #  1:    8   8d");
    EXPECT_EQ(lines[lat + 6], "(x,y,z;u,v,w)");
    // From lat on come the lattice header, 3 vectors and the site header, 5 lines in all, then 4
    // site lines and 20 positions (8 + 4 + 4 + 4).
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(lat + 5 + 4 + 20));
    EXPECT_EQ(at("# Operators (OG) :  16"), static_cast<long>(lines.size()));

    // A type-4 group adds its transformation line and its OG part.
    const std::vector<std::string> four =
        lkrn_test_support::capture([](int u) { db::Write_Magnetic_Group_Listing(554, u); });
    EXPECT_EQ(four[2], "(0,0,0; a,b,c)");
    EXPECT_NE(std::find(four.begin(), four.end(), "# Operators (OG) :  16"), four.end());
    EXPECT_NE(std::find(four.begin(), four.end(), "# Wyckoff sites (OG):  10"), four.end());

    // Records: length, bytes, length, in the listing's order.
    lkrn_test::Scratch_Dir dir;
    namespace rt = lkrn_runtime;
    // The unit is a plain byte stream, so the lengths around the records, read back below, are
    // ordinary bytes of the file. It is closed before the file is read.
    ASSERT_EQ(rt::open_unit(40, "g.rec",
                            {rt::Status::Replace, rt::Action::Write, rt::Position::Rewind,
                             rt::Form::UnformattedStream}),
              0);
    db::Write_Magnetic_Group_Record(546, 40);
    rt::close_unit(40);
    const std::string b = lkrn_test::read_file("g.rec");
    std::vector<std::string> recs;
    // A record is a 4-byte length n, n bytes and the length again, so the next one starts 8 + n
    // further on. The operator count, with n = 4, takes 12 bytes.
    for (std::size_t p = 0; p + 4 <= b.size();) {
        std::int32_t n = 0;
        std::memcpy(&n, b.data() + p, 4);
        recs.push_back(b.substr(p + 4, n));
        std::int32_t m = 0;
        std::memcpy(&m, b.data() + p + 4 + n, 4);
        ASSERT_EQ(n, m);
        p += 8 + n;
    }
    // In order: 2 records before the symbols, 2 symbols, the operator count and 8 operators, the
    // lattice count and 3 vectors, the site count, 4 sites and 20 positions, 42 in all.
    ASSERT_EQ(recs.size(), 2u + 2 + 1 + 8 + 1 + 3 + 1 + 4 + 20);
    EXPECT_EQ(recs[2], "BNS:62.448 Pn'ma'                 ");
    EXPECT_EQ(recs[3], " OG:62.8.509 Pn'ma'               ");
    EXPECT_EQ(recs[5], "(1|0,0,0)                     ");
    EXPECT_EQ(recs[4].size(), 4u); // the operator count: no transformation record
}
