// Non-standard groups turned into records, and the unformatted record of a group.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "library/runtime/stream_io.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace sym = lkrn_crystallographic_symmetry;
namespace rt = lkrn_runtime;

namespace {

// Groups are written to an unformatted stream file and either read back into a group or examined
// byte by byte; a last test converts groups with floating-point rotations into integral ones. Each
// stream test takes a path tagged with its own name and the process id, and a unit from
// open_stream. Between writing and reading, the unit must be rewound, or closed and opened again.
// Several tests reuse the same target group, so they also show that a failed or smaller read
// leaves no old operators behind.
std::string temp_file(const std::string &tag) {
    return (std::filesystem::temp_directory_path() /
            ("latkern_sym_" + tag + "_" + std::to_string(::getpid()) + ".bin"))
        .string();
}

// ReadWrite lets one connection write, rewind and read. Callers pass Replace to start a file
// afresh and Old to reopen one already written. The caller closes the unit returned.
int open_stream(const std::string &path, rt::Status status) {
    const int u = rt::free_unit(40, 90);
    EXPECT_EQ(rt::open_unit(u, path,
                            {status, rt::Action::ReadWrite, rt::Position::Rewind,
                             rt::Form::UnformattedStream}),
              0);
    return u;
}

// The order of arguments matters: a is the group written and b the one read back, since the fields
// absent from the record are checked on b alone.
void expect_same(const sym::Space_Group_Type &a, const sym::Space_Group_Type &b) {
    EXPECT_EQ(a.Number, b.Number);
    EXPECT_EQ(a.HM_Symbol, b.HM_Symbol);
    EXPECT_EQ(a.Hall_Symbol, b.Hall_Symbol);
    EXPECT_EQ(b.Gen_Hall_Symbol, ""); // not stored
    EXPECT_EQ(a.Crystal_System, b.Crystal_System);
    EXPECT_EQ(a.Laue_Class, b.Laue_Class);
    EXPECT_EQ(a.Point_Group, b.Point_Group);
    EXPECT_EQ(a.Setting_Choice, b.Setting_Choice);
    EXPECT_EQ(a.Setting_Type, b.Setting_Type);
    EXPECT_EQ(a.Hexagonal, b.Hexagonal);
    EXPECT_EQ(a.Lattice_Letter, b.Lattice_Letter);
    EXPECT_EQ(a.Bravais_Symbol, b.Bravais_Symbol);
    EXPECT_EQ(a.Num_Centring, b.Num_Centring);
    EXPECT_EQ(a.Latt_trans, b.Latt_trans);
    EXPECT_EQ(a.Bravais_Text, b.Bravais_Text);
    EXPECT_EQ(a.Centre_Text, b.Centre_Text);
    EXPECT_EQ(a.Centre_Kind, b.Centre_Kind);
    EXPECT_EQ(a.Centre_Coords, b.Centre_Coords);
    EXPECT_EQ(a.Num_Reduced_Ops, b.Num_Reduced_Ops);
    EXPECT_EQ(a.Multiplicity, b.Multiplicity);
    EXPECT_EQ(a.Num_Generators, b.Num_Generators);
    // Asserted, not expected, because the loop below indexes both lists by the size of a.
    ASSERT_EQ(a.SymOp.size(), b.SymOp.size());
    for (std::size_t i = 0; i < a.SymOp.size(); ++i) {
        EXPECT_EQ(a.SymOp[i].Rot, b.SymOp[i].Rot);
        EXPECT_EQ(a.SymOp[i].Tr, b.SymOp[i].Tr);
    }
    EXPECT_EQ(a.SymopSymb, b.SymopSymb);
    EXPECT_EQ(a.Asym_Unit, b.Asym_Unit);
    ASSERT_EQ(a.Wyckoff.Orbit_Count, b.Wyckoff.Orbit_Count);
    for (int j = 0; j < a.Wyckoff.Orbit_Count; ++j) {
        const auto &p = a.Wyckoff.Orbits[j], &q = b.Wyckoff.Orbits[j];
        EXPECT_EQ(p.Point_Count, q.Point_Count);
        EXPECT_EQ(p.Representative, q.Representative);
        EXPECT_EQ(p.Orbit_Points, q.Orbit_Points);
        // The orbit multiplicity is not in the record, so it reads back as zero whatever a holds.
        EXPECT_EQ(q.Orbit_Mult, 0);
    }
}

TEST(BinaryRecord, RoundTripsEveryField) {
    const std::string path = temp_file("roundtrip");
    sym::Space_Group_Type a, b, c;
    sym::Set_SpaceGroup("F m -3 m", a);
    a.Wyckoff.Orbits[0].Representative = "0,0,0";
    std::vector<std::string> gens{"-x+1/2,-y,z+1/2", "x+1/2,y+1/2,z"};
    sym::Set_SpaceGroup(" ", b, &gens, 2, "GEN"); // Gen_Hall_Symbol is not stored
    int u = open_stream(path, rt::Status::Replace);
    sym::write_bin_spacegroup(a, u);
    sym::write_bin_spacegroup(b, u);
    rt::rewind_unit(u);
    bool ok = false;
    sym::read_bin_spacegroup(c, u, ok);
    ASSERT_TRUE(ok);
    expect_same(a, c);
    // c still holds the 192 operators of F m -3 m here. The second group has only four, so
    // anything left from the first read would show as a difference.
    sym::read_bin_spacegroup(c, u, ok);
    ASSERT_TRUE(ok);
    expect_same(b, c);
    sym::read_bin_spacegroup(c, u, ok); // at the end of the file
    EXPECT_FALSE(ok);
    // A failed read does not leave the previous group in place: the multiplicity is back to zero.
    EXPECT_EQ(c.Multiplicity, 0);
    rt::close_unit(u, false);
}

TEST(BinaryRecord, SizeOfTheSmallestRecord) {
    const std::string path = temp_file("size");
    sym::Space_Group_Type g;
    sym::Set_SpaceGroup("P 1", g);
    // With no orbits, one operator and one centring vector, the record has its least length.
    g.Wyckoff.Orbit_Count = 0;
    int u = open_stream(path, rt::Status::Replace);
    sym::write_bin_spacegroup(g, u);
    rt::close_unit(u);
    EXPECT_EQ(std::filesystem::file_size(path), 465u);
    std::filesystem::remove(path);
}

// Bytes written by hand from the layout: a true logical is all bits set, rotations go
// column by column, texts are blank-padded to their widths.
TEST(BinaryRecord, ByteLayoutOfTheItems) {
    const std::string path = temp_file("layout");
    sym::Space_Group_Type g;
    sym::Set_SpaceGroup("P 4", g);
    // Set by hand, though P 4 is not hexagonal, so that a true logical appears in the bytes; all
    // bits set reads as -1.
    g.Hexagonal = true;
    g.Wyckoff.Orbit_Count = 0;
    ASSERT_EQ(g.SymopSymb[1], "-y,x,z");
    int u = open_stream(path, rt::Status::Replace);
    sym::write_bin_spacegroup(g, u);
    rt::close_unit(u);
    std::ifstream f(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // P 4 has three operators more than P 1. Each takes 98 bytes: 36 for the rotation, 12 for the
    // translation and 50 for the text.
    ASSERT_EQ(bytes.size(), 465u + 3 * 98u);
    auto i32 = [&](std::size_t at) {
        std::int32_t v = 0;
        // Copied rather than read through a pointer, since offsets such as 157 are not multiples
        // of four.
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    EXPECT_EQ(i32(0), 75);
    EXPECT_EQ(bytes.substr(4, 20), "P 4                 ");
    EXPECT_EQ(i32(157), -1); // Hexagonal
    EXPECT_EQ(bytes[161], 'P');
    EXPECT_EQ(i32(164), 1); // Num_Centring, then one zero vector
    EXPECT_EQ(i32(331), 4); // Multiplicity
    const std::size_t op2 = 339 + 98;
    // The rows of -y,x,z are (0,-1,0), (1,0,0), (0,0,1). Taken by columns they give 0,1,0, then
    // -1,0,0, then 0,0,1; row order would already differ at the second item.
    const std::int32_t column_order[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(i32(op2 + 4 * k), column_order[k]) << k;
    EXPECT_EQ(bytes.substr(op2 + 48, 50), "-y,x,z" + std::string(44, ' '));
}

// Counts and arrays that disagree in memory still give a record the reader can follow.
TEST(BinaryRecord, WriterKeepsItemsInStepWithTheirCounts) {
    const std::string path = temp_file("step");
    sym::Space_Group_Type g, r;
    sym::Set_SpaceGroup("C 1 2/c 1", g);
    // Num_Centring stays 2 with one vector fewer behind it, and the orbit count is set above the
    // 26 that a record keeps.
    g.Latt_trans.pop_back();
    g.Wyckoff.Orbit_Count = 30;
    int u = open_stream(path, rt::Status::Replace);
    sym::write_bin_spacegroup(g, u);
    // The second copy checks the length of the first: one item too many or too few there would
    // make the next read start at the wrong byte.
    sym::write_bin_spacegroup(g, u);
    rt::rewind_unit(u);
    bool ok = false;
    sym::read_bin_spacegroup(r, u, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(r.Latt_trans.size(), 2u);
    EXPECT_EQ(r.Wyckoff.Orbit_Count, 26);
    sym::read_bin_spacegroup(r, u, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(r.SymopSymb, g.SymopSymb);
    rt::close_unit(u, false);
}

TEST(BinaryRecord, DamagedFilesFailCleanly) {
    const std::string path = temp_file("damaged");
    sym::Space_Group_Type g, r;
    sym::Set_SpaceGroup("P 21/c", g);
    g.Wyckoff.Orbit_Count = 0;
    int u = open_stream(path, rt::Status::Replace);
    sym::write_bin_spacegroup(g, u);
    rt::close_unit(u);
    const auto size = std::filesystem::file_size(path);
    // truncated inside the operator list
    std::filesystem::resize_file(path, size - 24 - 4 - 60);
    u = open_stream(path, rt::Status::Old);
    bool ok = true;
    sym::read_bin_spacegroup(r, u, ok);
    EXPECT_FALSE(ok);
    // The list is sized from the multiplicity before the operators are read, so it has full
    // length, and those ahead of the cut are kept.
    EXPECT_EQ(static_cast<int>(r.SymOp.size()), g.Multiplicity);
    EXPECT_EQ(r.SymOp[0].Rot, g.SymOp[0].Rot);
    rt::close_unit(u);
    // a count that no record holds (the multiplicity at byte 4+20+16+12+15+90+4+1+2+4+12+
    // 51+80+4+12+4) is refused before anything is sized by it
    {
        // Opening with in and out overwrites four bytes in place without truncating. The block
        // closes the stream, and so flushes it, before the unit reopens the file. Offset 331 holds
        // for a single centring vector; each further one would shift it by 12 bytes.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(331);
        const std::int32_t huge = 2000000000;
        f.write(reinterpret_cast<const char *>(&huge), 4);
    }
    u = open_stream(path, rt::Status::Old);
    sym::read_bin_spacegroup(r, u, ok);
    EXPECT_FALSE(ok);
    // The operators left in r by the truncated read are gone as well.
    EXPECT_TRUE(r.SymOp.empty());
    rt::close_unit(u, false);
}

TEST(NonStandardGroups, CopyOnlyIntegralRotations) {
    sym::NS_Space_Group_Type n;
    n.Number = 2;
    n.HM_Symbol = "P -1";
    n.Num_Centring = 2; // counts with no arrays behind them
    n.Multiplicity = 2;
    n.SymOp.resize(2);
    n.SymOp[0].Rot = sym::Mat3f::identity();
    // Rounding noise must pass: -1.0000001 becomes -1 and 0.0000004 becomes 0, so the result is
    // exactly the inversion.
    n.SymOp[1].Rot = -1.0000001f * sym::Mat3f::identity();
    n.SymOp[1].Rot[0][1] = 0.0000004f;
    sym::Space_Group_Type g;
    sym::copy_ns_spg_to_spg(n, g);
    ASSERT_FALSE(sym::ERR_Symm);
    EXPECT_EQ(g.SymOp[1].Rot, -sym::Rot3::identity());
    // The arrays are sized from the counts, although n has no centring vectors or operator texts
    // of its own.
    EXPECT_EQ(g.Latt_trans.size(), 2u);
    EXPECT_EQ(g.SymopSymb.size(), 2u);
    n.SymOp[1].Rot[0][1] = 0.5f;
    sym::copy_ns_spg_to_spg(n, g);
    EXPECT_EQ(sym::ERR_Symm_Mess, "No copy was possible for SpgN to Spg");
    // A refused copy also empties the operators that the successful copy had put in g.
    EXPECT_TRUE(g.SymOp.empty());
    n.SymOp[1].Rot[0][1] = 1.5f; // entries above 1 must be integral too
    sym::copy_ns_spg_to_spg(n, g);
    EXPECT_TRUE(sym::ERR_Symm);
    n.SymOp[1].Rot[0][1] = 2.0f;
    sym::copy_ns_spg_to_spg(n, g);
    // The error flag left by the two refusals is cleared by a copy that succeeds.
    EXPECT_FALSE(sym::ERR_Symm);
    EXPECT_EQ(g.SymOp[1].Rot[0][1], 2);
}

} // namespace
