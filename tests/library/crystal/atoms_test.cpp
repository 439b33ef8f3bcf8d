// Tests of the atom module: records and the binary list, atoms in the cell, the cell atoms table,
// site tensors and listings.
#include "library/crystal/atoms.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "library/runtime/units.h"
#include "tests/support/atoms_refl_test_util.h"
#include "tests/support/param_names.h"

namespace {

// A file of this process in the temporary folder, not the working directory.
std::string scratch_file(const std::string &name) {
    // The process id in the name keeps test runs going on side by side from overwriting each
    // other's files. Within one process the tests keep apart by passing different names, and they
    // remove their file at the end.
    return (std::filesystem::path(testing::TempDir()) / (std::to_string(::getpid()) + "_" + name))
        .string();
}

namespace at = lkrn_atoms;
using ar_test::capture;
using ar_test::cell;
using ar_test::group;
using at::Atom_List_Type;
using at::Atom_Type;
using at::Vec3;

// Builds a short list for a test: allocation sets the size and the remaining defaults, then the
// loop fills label, symbol, position and occupancy. The symbol is simply the first two characters
// of the label, so "Fe1" gives "Fe" but "O1" gives "O1" and "Oxygen12" gives "Ox"; later
// expectations on Chem_Symbol rest on this.
Atom_List_Type list_of(std::initializer_list<std::pair<const char *, Vec3>> atoms) {
    Atom_List_Type l;
    at::Allocate_Atom_List(static_cast<int>(atoms.size()), l);
    std::size_t i = 0;
    for (const auto &[label, x] : atoms) {
        l.Atom[i].Label = label;
        l.Atom[i].Chem_Symbol = std::string(label).substr(0, 2);
        l.Atom[i].X = x;
        // Unit occupancy lets the cell expansion tests read the summed occupancy as a plain number
        // of operators.
        l.Atom[i].Occ = 1.0f;
        ++i;
    }
    return l;
}

// Compares positions modulo whole lattice translations. Subtracting the nearest integer from each
// difference makes 0.99999 and 0 agree: d is 0.99999, the nearest integer is 1, and the remaining
// 0.00001 is within a tolerance of 2e-5.
bool same_site(const Vec3 &a, const Vec3 &b, float tol) {
    for (int i = 0; i < 3; ++i) {
        const float d = a[i] - b[i];
        if (std::abs(d - std::round(d)) > tol)
            return false;
    }
    return true;
}

// ------------------------------------------------------------ records, lists

TEST(AtomRecords, Defaults) {
    Atom_Type a;
    // The fields are spoiled first, so the checks prove that the initialiser overwrites old
    // contents and does not merely rely on the constructor.
    a.Mult = 7;
    a.Info = "x";
    at::Init_Atom(a);
    EXPECT_EQ(a.Mult, 0);
    EXPECT_EQ(a.Info, "None");
    EXPECT_EQ(a.Wyckoff, ".");
    EXPECT_TRUE(a.Active);
    EXPECT_EQ(a.U_Kind, "none");
    EXPECT_EQ(a.Thermal_Kind, "isotr");
    at::Matom_Type m;
    at::Init_Matom(m);
    // The magnetic record starts from other defaults than the plain one: Mult is 1 rather than 0,
    // and Info is empty rather than "None".
    EXPECT_EQ(m.Mult, 1);
    EXPECT_EQ(m.Info, "");
    EXPECT_EQ(m.N_Kvec, 0);
    at::Matom_List_Type ml;
    // Passing a field strength also marks the field as induced, and the direction comes out along
    // the third axis.
    at::Allocate_Matom_List(2, ml, 3.5f);
    EXPECT_TRUE(ml.Field_Induced);
    EXPECT_FLOAT_EQ(ml.Field_Strength, 3.5f);
    EXPECT_EQ(ml.Field_Direction, (Vec3{0, 0, 1}));
    EXPECT_EQ(ml.Atom.size(), 2u);
}

TEST(AtomRecords, AllocationAndCopy) {
    Atom_List_Type l;
    // A nonzero start value shows that the call itself stores the 0 of success.
    int ier = 5;
    at::Allocate_Atom_List(0, l, &ier);
    EXPECT_EQ(l.Natoms, 0);
    EXPECT_TRUE(l.Atom.empty());
    EXPECT_EQ(ier, 0);
    // A negative count is kept in Natoms while the array stays empty, so Natoms is not a
    // substitute for Atom.size() when indexing.
    at::Allocate_Atom_List(-3, l);
    EXPECT_EQ(l.Natoms, -3);
    EXPECT_TRUE(l.Atom.empty());
    Atom_List_Type src = list_of({{"Fe1", {0.1f, 0.2f, 0.3f}}, {"O1", {0.5f, 0.5f, 0.5f}}});
    // The target starts with a different size and content, so the copy has to resize it as well as
    // replace its record.
    Atom_List_Type dst = list_of({{"X", {0, 0, 0}}});
    at::Copy_Atom_List(src, dst);
    ASSERT_EQ(dst.Natoms, 2);
    EXPECT_EQ(dst.Atom[1].Label, "O1");
    at::Deallocate_Atom_List(dst);
    EXPECT_TRUE(dst.Atom.empty());
    // Deallocation empties the array but leaves the count at 2, the same split between Natoms and
    // the array as for a negative count.
    EXPECT_EQ(dst.Natoms, 2);
}

// Returns the raw bytes of the whole file. Binary mode prevents newline translation, which on some
// platforms would shift the byte offsets checked by the callers; a file that can't be opened
// yields an empty string.
std::string read_file(const std::string &name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Pins the stored format from two sides: the bytes are checked at fixed offsets, then read back
// through the reader. A round trip alone would not notice a change made to the writer and the
// reader together, which would make existing files unreadable.
TEST(AtomRecords, BinaryListRoundTripAndLayout) {
    Atom_List_Type l =
        list_of({{"Fe1", {0.1f, 0.2f, 0.3f}}, {"O_long_label_20chars", {0.5f, 0, 1}}});
    Atom_Type &a = l.Atom[0];
    a.Scatt_Symbol = "FE3+";
    a.Wyckoff = "c";
    a.Active = true;
    a.Atomic_Number = 26;
    a.Mult = 4;
    a.X_Code = {1, 2, 3};
    a.Biso = 0.75f;
    a.U_Kind = "u_ij";
    a.Thermal_Kind = "aniso";
    a.U = {0.01f, 0.02f, 0.03f, 0.004f, 0.005f, -0.006f};
    // Single distinct values inside otherwise default arrays make a shifted or skipped element
    // show up when the arrays are compared after reading.
    a.Free[24] = 9.5f;
    a.Free_Code[0] = -7;
    a.Ind[4] = 11;
    a.Info = "iron site";
    l.Atom[1].Active = false;
    const std::string file = scratch_file("atoms_bin_round_trip.bin");
    const lkrn_runtime::Open_Options wr{.status = lkrn_runtime::Status::Replace,
                                        .form = lkrn_runtime::Form::UnformattedStream};
    ASSERT_EQ(lkrn_runtime::open_unit(31, file, wr), 0);
    at::Write_Bin_Atom_List(l, 31);
    lkrn_runtime::close_unit(31);
    const std::string bytes = read_file(file);
    ASSERT_EQ(bytes.size(), 1202u); // 4 + 2 x 599
    // The count is a little-endian 32-bit integer. The explicit length 4 is needed because a
    // string built from the bare literal would end at its first zero byte.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x02\0\0\0", 4));
    EXPECT_EQ(bytes.substr(4, 20), "Fe1                 ");
    // Offsets are written as record start plus position in the record; the first record starts at
    // byte 4, right after the count.
    EXPECT_EQ(bytes.substr(4 + 26, 4), std::string(4, '\xff'));       // Active true = -1
    EXPECT_EQ(bytes.substr(4 + 30, 4), std::string("\x1a\0\0\0", 4)); // atomic number 26
    // The two kind fields lie next to each other, four characters and then five, without a
    // separator.
    EXPECT_EQ(bytes.substr(4 + 118, 9), "u_ijaniso");
    // Info is padded with blanks to 40 characters and closes the record: 559 + 40 = 599.
    EXPECT_EQ(bytes.substr(4 + 559, 40), "iron site" + std::string(31, ' '));
    // The second record starts at 4 + 599 = 603, so its activity flag lies 26 bytes further on.
    EXPECT_EQ(bytes.substr(603 + 26, 4), std::string(4, '\0')); // second atom inactive
    Atom_List_Type back;
    // Starts as false so that a true result can only come from the reader.
    bool ok = false;
    const lkrn_runtime::Open_Options rd{.status = lkrn_runtime::Status::Old,
                                        .form = lkrn_runtime::Form::UnformattedStream};
    ASSERT_EQ(lkrn_runtime::open_unit(31, file, rd), 0);
    at::Read_Bin_Atom_List(back, 31, ok);
    lkrn_runtime::close_unit(31);
    ASSERT_TRUE(ok);
    ASSERT_EQ(back.Natoms, 2);
    const Atom_Type &b = back.Atom[0];
    EXPECT_EQ(b.Label, "Fe1");
    EXPECT_EQ(b.Scatt_Symbol, "FE3+");
    // The atom was written with "c", so the "." seen here is the default of a fresh record.
    EXPECT_EQ(b.Wyckoff, "."); // not stored
    EXPECT_EQ(b.Atomic_Number, 26);
    EXPECT_EQ(b.Mult, 4);
    // Exact comparison of floats is right here, since the values are expected to come back bit for
    // bit, with no rounding through text.
    EXPECT_EQ(b.X, a.X);
    EXPECT_EQ(b.X_Code, a.X_Code);
    EXPECT_EQ(b.Biso, a.Biso);
    EXPECT_EQ(b.U, a.U);
    EXPECT_EQ(b.Free, a.Free);
    EXPECT_EQ(b.Free_Code, a.Free_Code);
    EXPECT_EQ(b.Ind, a.Ind);
    EXPECT_EQ(b.Info, "iron site");
    EXPECT_EQ(back.Atom[1].Label, "O_long_label_20chars");
    EXPECT_FALSE(back.Atom[1].Active);
    // A truncated file reports the failure.
    std::ofstream(file, std::ios::binary) << bytes.substr(0, 700);
    // The temporary stream above is destroyed at the end of its statement, so the shortened file
    // is flushed and closed before it is opened here. Its 700 bytes hold the count, the first full
    // record up to byte 603 and only 97 of the 599 bytes of the second.
    ASSERT_EQ(lkrn_runtime::open_unit(31, file, rd), 0);
    at::Read_Bin_Atom_List(back, 31, ok);
    lkrn_runtime::close_unit(31);
    EXPECT_FALSE(ok);
    std::filesystem::remove(file);
}

// Covers the counts at the edge of the format. Zero and negative counts read successfully but
// treat the old array differently, while a count larger than the file can hold fails and clears
// the target.
TEST(AtomRecords, BinaryEmptyAndNegativeCounts) {
    const std::string file = scratch_file("atoms_bin_empty.bin");
    const lkrn_runtime::Open_Options wr{.status = lkrn_runtime::Status::Replace,
                                        .form = lkrn_runtime::Form::UnformattedStream};
    const lkrn_runtime::Open_Options rd{.status = lkrn_runtime::Status::Old,
                                        .form = lkrn_runtime::Form::UnformattedStream};
    Atom_List_Type empty;
    ASSERT_EQ(lkrn_runtime::open_unit(31, file, wr), 0);
    at::Write_Bin_Atom_List(empty, 31);
    lkrn_runtime::close_unit(31);
    // An empty list is stored as its 4-byte count alone.
    EXPECT_EQ(read_file(file).size(), 4u);
    // The target holds an atom beforehand, so what each kind of count does to existing contents
    // becomes visible.
    Atom_List_Type target = list_of({{"Keep", {0, 0, 0}}});
    bool ok = false;
    ASSERT_EQ(lkrn_runtime::open_unit(31, file, rd), 0);
    at::Read_Bin_Atom_List(target, 31, ok);
    lkrn_runtime::close_unit(31);
    EXPECT_TRUE(ok);
    EXPECT_EQ(target.Natoms, 0);
    ASSERT_EQ(target.Atom.size(), 1u); // the array is left as it was
    // These bytes are -3 as a little-endian two's complement integer. Unlike zero, this count also
    // empties the array, and the read still reports success.
    std::ofstream(file, std::ios::binary) << std::string("\xfd\xff\xff\xff", 4);
    ASSERT_EQ(lkrn_runtime::open_unit(31, file, rd), 0);
    at::Read_Bin_Atom_List(target, 31, ok);
    lkrn_runtime::close_unit(31);
    EXPECT_TRUE(ok);
    EXPECT_EQ(target.Natoms, -3);
    EXPECT_TRUE(target.Atom.empty());
    // Five bytes announcing 8,388,608 atoms: refused before anything is allocated.
    target = list_of({{"Keep", {0, 0, 0}}});
    // The bytes 00 00 80 00 give 0x00800000, which is 8,388,608. The fifth byte puts some data
    // after the count, though far less than one record.
    std::ofstream(file, std::ios::binary) << std::string("\0\0\x80\0\x01", 5);
    ASSERT_EQ(lkrn_runtime::open_unit(31, file, rd), 0);
    at::Read_Bin_Atom_List(target, 31, ok);
    lkrn_runtime::close_unit(31);
    EXPECT_FALSE(ok);
    // After a refused read the target is an empty list with count 0, neither its old contents nor
    // the announced count.
    EXPECT_EQ(target.Natoms, 0);
    EXPECT_TRUE(target.Atom.empty());
    // One byte short of two records: refused the same way.
    Atom_List_Type two = list_of({{"A", {0, 0, 0}}, {"B", {0.5f, 0, 0}}});
    ASSERT_EQ(lkrn_runtime::open_unit(31, file, wr), 0);
    at::Write_Bin_Atom_List(two, 31);
    lkrn_runtime::close_unit(31);
    const std::string bytes = read_file(file);
    // Two records need 4 + 2 x 599 = 1202 bytes, and this leaves 1201, the closest possible miss
    // for the size check.
    std::ofstream(file, std::ios::binary) << bytes.substr(0, bytes.size() - 1);
    ASSERT_EQ(lkrn_runtime::open_unit(31, file, rd), 0);
    at::Read_Bin_Atom_List(target, 31, ok);
    lkrn_runtime::close_unit(31);
    EXPECT_FALSE(ok);
    EXPECT_EQ(target.Natoms, 0);
    std::filesystem::remove(file);
}

// ---------------------------------------------------------------- atom table

TEST(AtomListing, EmptyPlainAndMagneticRows) {
    Atom_List_Type none;
    auto lines = capture([&](int u) { at::Write_Atom_List(none, std::nullopt, u); });
    // Having no atoms is reported as a message between two blank lines, and no table heading is
    // printed.
    EXPECT_EQ(lines, (std::vector<std::string>{"", "  => No atoms provided!", ""}));
    Atom_List_Type l = list_of({{"Fe1", {0.125f, 0.25f, -0.5f}}});
    l.Atom[0].Biso = 0.5f;
    l.Atom[0].Mult = 8;
    l.Atom[0].Active = false;
    // Level 0 gives six heading lines and then one row per atom, so the single row is at index 6.
    // The inactive state is not shown in this form.
    lines = capture([&](int u) { at::Write_Atom_List(l, 0, u); });
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1], "        Atoms information:");
    EXPECT_EQ(lines[4],
              "    Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult");
    EXPECT_EQ(lines[5], "    " + std::string(75, '='));
    EXPECT_EQ(lines[6], "    Fe1        Fe       0.1250    0.2500   -0.5000    0.5000    1.0000"
                        "        8  None");
    lines = capture([&](int u) { at::Write_Atom_List(l, 1, u); });
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[5], "    " + std::string(102, '='));
    // Level 1 widens the table, and the inactive atom is now marked with a minus just before its
    // multiplicity.
    EXPECT_EQ(lines[6].substr(95, 1), "-");
    EXPECT_EQ(lines[6].substr(96), "        8  None");
    lines = capture([&](int u) { at::Write_Atom_List(l, 2, u); });
    EXPECT_EQ(lines.size(), 4u); // headings only
    // A 20-character label: the symbol at column 16 and the numbers from column
    // 21 overwrite its characters 12-13 and 17-20.
    l.Atom[0].Label = "O_long_label_20chars";
    // The symbol field is two columns wide, so the one-letter symbol is padded and its blank
    // replaces character 13 of the label.
    l.Atom[0].Chem_Symbol = "O";
    lines = capture([&](int u) { at::Write_Atom_List(l, 0, u); });
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[6].substr(0, 30), "    O_long_labeO 20c    0.1250");
}

// Checks which tensor forms are printed for each kind of tensor, first without a cell and then
// with one. The conversions to and from beta depend on the cell, so the first listing has only the
// rows that can do without it.
TEST(AtomListing, AnisotropicBlockWithAndWithoutCell) {
    Atom_List_Type l = list_of({{"O1", {0, 0, 0}}, {"O2", {0, 0, 0}}, {"O3", {0, 0, 0}}});
    for (auto &a : l.Atom)
        a.Thermal_Kind = "aniso";
    l.Atom[0].U_Kind = "u_ij";
    l.Atom[0].U = {0.01f, 0.01f, 0.01f, 0, 0, 0};
    // Marked anisotropic but with no tensor kind, this atom appears in the main table and gets no
    // row in the tensor block: index 15 is already O3.
    l.Atom[1].U_Kind = "none";
    l.Atom[2].U_Kind = "beta";
    l.Atom[2].U = {0.001f, 0.001f, 0.001f, 0, 0, 0};
    auto lines = capture([&](int u) { at::Write_Atom_List(l, 0, u); });
    // Rows of the table, two blanks, heading, rule, u_ij row and B_ij row, beta row.
    ASSERT_EQ(lines.size(), 9u + 2 + 2 + 3);
    EXPECT_EQ(lines[11].substr(0, 25), "    Atom       Type      ");
    EXPECT_EQ(lines[13].substr(0, 27), "    O1         u_ij    0.01");
    EXPECT_EQ(lines[14].substr(15, 4), "B_ij");
    EXPECT_EQ(lines[15].substr(4, 2), "O3");
    const auto c = cell(5, 5, 5);
    lines = capture([&](int u) { at::Write_Atom_List(l, 0, u, &c); });
    // u_ij atom: own row, B_ij, Beta, eigen heading, 3 axes, Uequiv, Bequiv, blank.
    const auto it = std::find_if(lines.begin(), lines.end(), [](const std::string &s) {
        return s.find("Uequiv") != std::string::npos;
    });
    // Stops the test before the iterator is dereferenced or moved if the line was not printed.
    ASSERT_NE(it, lines.end());
    // The search finds the first such line, which belongs to O1. Its three diagonal terms are all
    // 0.01, so the mean is 0.01, and B = 8 x pi^2 x U gives 0.7896. The line before it is the last
    // principal axis, with the same value.
    EXPECT_EQ(*it, "               Isotropic temperature factor Uequiv(A**2):   0.0100");
    EXPECT_EQ(*(it + 1), "               Isotropic temperature factor Bequiv(A**2):   0.7896");
    EXPECT_EQ((it - 1)->substr(0, 29), "                  0.01000    ");
    // A beta tensor that is not positive definite.
    l.Atom[2].U = {0.001f, -0.002f, 0.001f, 0, 0, 0};
    lines = capture([&](int u) { at::Write_Atom_List(l, 0, u, &c); });
    const auto neg = std::count_if(lines.begin(), lines.end(), [](const std::string &s) {
        return s.find("   -> Matrix U non-positive definite!") != std::string::npos;
    });
    // Only O3 has a negative diagonal term, so the message must come once; O1 keeps its positive
    // tensor and acts as the control.
    EXPECT_EQ(neg, 1);
}

// ------------------------------------------------------------- atoms in cell

struct Cell_Reference {
    std::string hall;
    Atom_List_Type asu;
    // Expected positions, each under its bare species label without a running number.
    std::vector<std::pair<std::string, Vec3>> cell_atoms;
    // Three lengths and then three angles, in the order in which they are handed on to the cell.
    std::array<float, 6> cellp{};
};

// Reads the reference strictly in file order: the group symbol, the six cell parameters, a count
// with the atoms of the asymmetric unit, then a count with the expected atoms of the full cell.
// The index i is shared by all steps, so adding or moving a line in the fixture means changing
// this function too.
Cell_Reference read_cell_reference(const std::string &name) {
    const auto lines = ar_test::fixture_lines("atoms/" + name + "_cell.txt");
    Cell_Reference r;
    std::size_t i = 0;
    r.hall = lines[i++];
    std::istringstream cs(lines[i++]);
    for (float &v : r.cellp)
        cs >> v;
    const int n = std::stoi(lines[i++]);
    at::Allocate_Atom_List(n, r.asu);
    for (int j = 0; j < n; ++j) {
        std::istringstream s(lines[i++]);
        auto &a = r.asu.Atom[static_cast<std::size_t>(j)];
        s >> a.Label >> a.X[0] >> a.X[1] >> a.X[2];
        a.Occ = 1.0f;
    }
    const int m = std::stoi(lines[i++]);
    for (int j = 0; j < m; ++j) {
        std::istringstream s(lines[i++]);
        std::string lab;
        Vec3 x;
        s >> lab >> x[0] >> x[1] >> x[2];
        r.cell_atoms.emplace_back(lab, x);
    }
    return r;
}

// The parameter is the stem of the fixture name, so "rutile" reads atoms/rutile_cell.txt.
class CellContents : public ::testing::TestWithParam<const char *> {};

TEST_P(CellContents, ExpansionMatchesCctbx) {
    const Cell_Reference ref = read_cell_reference(GetParam());
    const auto g = group(ref.hall, true);
    Atom_List_Type full;
    // The last argument asks for the centring translations as well, giving the whole conventional
    // cell that the reference lists.
    at::Expand_Atoms_To_Cell(g, ref.asu, full, true);
    ASSERT_EQ(full.Natoms, static_cast<int>(ref.cell_atoms.size()));
    // Each reference atom may be used once. With equal totals, this makes the match one to one, so
    // a site generated twice can't hide another that was left out.
    std::vector<bool> used(ref.cell_atoms.size(), false);
    std::map<std::string, int> count;
    for (const auto &a : full.Atom) {
        // Copies are labelled with an underscore and a number, and the first keeps the plain
        // label. If there is no underscore, find returns npos and substr takes the whole label, so
        // both cases give the species.
        const std::string species = a.Label.substr(0, a.Label.find('_'));
        bool found = false;
        for (std::size_t j = 0; j < ref.cell_atoms.size() && !found; ++j)
            if (!used[j] && ref.cell_atoms[j].first == species &&
                same_site(a.X, ref.cell_atoms[j].second, 2e-5f))
                used[j] = found = true;
        EXPECT_TRUE(found) << a.Label;
        ++count[species];
    }
    // Each record sums the occupancy over the operators that repeat its site.
    for (const auto &a : full.Atom) {
        const std::string species = a.Label.substr(0, a.Label.find('_'));
        // With 16 operators and 4 distinct positions, for example, each position is hit 4 times
        // and an occupancy of 1 sums to 4. The count is kept per label, so the fixture must give
        // each independent site its own label.
        EXPECT_FLOAT_EQ(a.Occ, float(g.Multiplicity) / float(count[species])) << a.Label;
    }
    // Without centring the primitive operators fill the whole cell.
    Atom_List_Type prim;
    at::Expand_Atoms_To_Cell(g, ref.asu, prim, false);
    // A group with one lattice translation has only the identity there, so both expansions must
    // agree; for a centred group this comparison does not apply.
    if (g.Latt_trans.size() == 1) {
        EXPECT_EQ(prim.Natoms, full.Natoms);
    }
    std::vector<at::Atom_Orbit_Type> orbits;
    const auto c =
        cell(ref.cellp[0], ref.cellp[1], ref.cellp[2], ref.cellp[3], ref.cellp[4], ref.cellp[5]);
    // The orbits reach the cell contents by another route, and their multiplicities must add up to
    // the same total.
    at::Set_Atom_Orbits(g, c, ref.asu, orbits);
    int total = 0;
    for (const auto &o : orbits)
        total += o.Mult;
    EXPECT_EQ(total, full.Natoms);
}

INSTANTIATE_TEST_SUITE_P(Structures, CellContents, ::testing::Values("rutile", "spinel"),
                         lkrn_test_support::Param_Name());

// Compares three ways of counting equivalent positions with tabulated multiplicities: expansion to
// the cell, orbits and the cell atoms table. The fixture repeats blocks of a group symbol, a count
// and that many lines with position, multiplicity and letter.
TEST(AtomsInCell, WyckoffMultiplicitiesMatchCctbx) {
    const auto lines = ar_test::fixture_lines("atoms/wyckoff_multiplicities.txt");
    std::size_t i = 0;
    int checked = 0;
    while (i < lines.size()) {
        const auto g = group(lines[i++], true);
        const int n = std::stoi(lines[i++]);
        // Hexagonal lattices need a gamma of 120 degrees, or the metric would contradict the
        // symmetry operators. The edge of 10 is otherwise of no consequence for the counts.
        const auto c = cell(10, 10, 10, 90, 90, g.Bravais_Symbol[0] == 'h' ? 120 : 90);
        for (int j = 0; j < n; ++j, ++checked) {
            std::istringstream s(lines[i++]);
            Vec3 x;
            int mult;
            std::string letter;
            s >> x[0] >> x[1] >> x[2] >> mult >> letter;
            Atom_List_Type one = list_of({{"A", x}});
            Atom_List_Type full;
            at::Expand_Atoms_To_Cell(g, one, full, true);
            EXPECT_EQ(full.Natoms, mult) << g.HM_Symbol << " " << letter;
            EXPECT_FLOAT_EQ(full.Atom[0].Occ, float(g.Multiplicity) / float(mult));
            std::vector<at::Atom_Orbit_Type> orbits;
            at::Set_Atom_Orbits(g, c, one, orbits);
            EXPECT_EQ(orbits[0].Mult, mult) << g.HM_Symbol << " " << letter;
            at::Cell_Atoms_Table t;
            at::Allocate_Cell_Atoms_Table(1, g.Multiplicity, 2.0f, t);
            at::Set_Cell_Atoms_Table(6, false, true, g, one, t);
            // The table call writes Mult back into the atom list, counting positions without the
            // centring translations even though the second flag is true. The number of
            // translations restores the full value: 48 positions with 4 translations make 192.
            EXPECT_EQ(one.Atom[0].Mult * static_cast<int>(g.Latt_trans.size()), mult)
                << g.HM_Symbol << " " << letter;
        }
    }
    // Guards against a short or empty fixture, with which the loop would pass while checking next
    // to nothing.
    EXPECT_GT(checked, 50);
}

// Inversion takes x = 0.9999995 to -0.9999995, which is 0.0000005 after reduction to the cell. The
// two images are almost a full period apart as numbers but are the same site, so one record
// remains with occupancy 1 + 1 = 2.
TEST(AtomsInCell, SitesAcrossTheCellEdgeAreOne) {
    const auto g = group("P -1");
    Atom_List_Type one = list_of({{"A", {0.9999995f, 0.0f, 0.5f}}});
    Atom_List_Type full;
    at::Expand_Atoms_To_Cell(g, one, full, true);
    ASSERT_EQ(full.Natoms, 1);
    EXPECT_FLOAT_EQ(full.Atom[0].Occ, 2.0f);
    const auto c = cell(5, 5, 5);
    std::vector<at::Atom_Orbit_Type> orbits;
    at::Set_Atom_Orbits(g, c, one, orbits);
    EXPECT_EQ(orbits[0].Mult, 1);
    // Inactive atoms are left out; the first record keeps its own label and Mult.
    Atom_List_Type two = list_of({{"B", {0.1f, 0.2f, 0.3f}}, {"C", {0, 0, 0}}});
    // Set by hand to tell the records apart: the first copies this 2 from its source, while the
    // generated one gets 1.
    two.Atom[0].Mult = 2;
    two.Atom[1].Active = false;
    at::Expand_Atoms_To_Cell(g, two, full, false);
    ASSERT_EQ(full.Natoms, 2);
    EXPECT_EQ(full.Atom[0].Label, "B");
    EXPECT_EQ(full.Atom[0].Mult, 2);
    EXPECT_EQ(full.Atom[1].Label, "B_2");
    EXPECT_EQ(full.Atom[1].Mult, 1);
}

TEST(AtomsInCell, OrbitLabelsAndListing) {
    const auto g = group("F m -3 m");
    const auto c = cell(5, 5, 5);
    Atom_List_Type one = list_of({{"O", {0.11f, 0.23f, 0.37f}}});
    std::vector<at::Atom_Orbit_Type> orbits;
    const auto lines = capture([&](int u) { at::Set_Atom_Orbits(g, c, one, orbits, u); });
    ASSERT_EQ(orbits[0].Mult, 192);
    // Labels count from 1 and the array from 0. The checks at 10 and 100 show that the number
    // grows in width and is not cut to a fixed number of digits.
    EXPECT_EQ(orbits[0].Labels[9], "O_10");
    EXPECT_EQ(orbits[0].Labels[99], "O_100");
    EXPECT_EQ(orbits[0].Chem_Symbol, "O");
    // Four title lines, three lines to introduce the atom, 192 positions and two closing lines;
    // the first position is therefore at index 7 and the hundredth at 106.
    ASSERT_EQ(lines.size(), 4u + 3 + 192 + 2);
    EXPECT_EQ(lines[1], "     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL ");
    EXPECT_EQ(lines[5].substr(0, 38), " => Equivalent positions of atom: O   ");
    // The second triple is the position in angstroms: 0.11, 0.23 and 0.37 times the edge of 5.
    EXPECT_EQ(lines[7], "       O_1                      0.11000   0.23000   0.37000     0.55000"
                        "   1.15000   1.85000");
    EXPECT_EQ(lines[106].substr(7, 20), "O_100               ");
}

TEST(AtomsInCell, PeaksIntoAtoms) {
    const auto g = group("P 1");
    // With an edge of 4 the distances are easy to follow: 0.02 across the cell edge is 0.08 A,
    // 0.0625 is 0.25 A and 0.0626 is 0.2504 A. Since 0.25 and 0.3125 are exact in binary, the
    // second peak tests the limit itself and shows that it is inclusive.
    const auto c = cell(4, 4, 4);
    Atom_List_Type atoms = list_of({{"Fe1", {0.01f, 0.5f, 0.5f}}, {"O1", {0.25f, 0.25f, 0.25f}}});
    const std::vector<std::array<float, 4>> peaks = {
        {0.99f, 0.5f, 0.5f, 10.0f},     // across the cell edge from Fe1
        {0.3125f, 0.25f, 0.25f, 5.0f},  // exactly 0.25 A from O1
        {0.75f, 0.75f, 0.75f, 3.0f},    // alone
        {0.25f, 0.3126f, 0.25f, 2.0f}}; // just beyond 0.25 A
    Atom_List_Type out;
    at::Atom_List_With_Multiplicity(c, atoms, 4, peaks, g, out);
    // Two peaks are absorbed by known atoms and two become new ones, hence 2 + 2.
    ASSERT_EQ(out.Natoms, 4);
    EXPECT_EQ(out.Atom[0].Label, "Fe1");
    // A matched atom keeps its label, but its symbol is replaced by the number of the peak,
    // right-aligned in two characters. Atoms made from peaks carry "**" there and take the fourth
    // peak value as occupancy.
    EXPECT_EQ(out.Atom[0].Chem_Symbol, " 1");
    EXPECT_EQ(out.Atom[1].Label, "O1");
    EXPECT_EQ(out.Atom[1].Chem_Symbol, " 2");
    EXPECT_EQ(out.Atom[2].Label, "Pk_3");
    EXPECT_EQ(out.Atom[2].Chem_Symbol, "**");
    EXPECT_FLOAT_EQ(out.Atom[2].Occ, 3.0f);
    EXPECT_EQ(out.Atom[2].Mult, 1);
    EXPECT_EQ(out.Atom[3].Label, "Pk_4");
    // No atoms: every peak becomes one, numbered past 99 with all its digits.
    std::vector<std::array<float, 4>> many(120, {0.1f, 0.1f, 0.1f, 1.0f});
    Atom_List_Type empty;
    at::Atom_List_With_Multiplicity(c, empty, 120, many, group("P m -3 m"), out);
    // All 120 peaks lie at the same point and still give 120 atoms, so peaks are not merged with
    // one another.
    ASSERT_EQ(out.Natoms, 120);
    EXPECT_EQ(out.Atom[0].Label, "Pk_1");
    EXPECT_EQ(out.Atom[119].Label, "Pk_120");
    EXPECT_EQ(out.Atom[0].Mult, 8); // x,x,x in Pm-3m
    // Atoms and no peaks: a copy.
    at::Atom_List_With_Multiplicity(c, atoms, 0, {}, g, out);
    ASSERT_EQ(out.Natoms, 2);
    // Without peaks the symbol stays as list_of set it, with no peak number in its place.
    EXPECT_EQ(out.Atom[1].Chem_Symbol, "O1");
}

TEST(AtomsInCell, EquivalentIsotropicDisplacement) {
    const auto c = cell(4, 5, 6);
    Atom_List_Type l = list_of({{"A", {0, 0, 0}}});
    l.Atom[0].U = {0.01f, 0.02f, 0.03f, 0, 0, 0};
    at::Set_Atom_List_Ueq(c, l);
    // For orthogonal axes this is the mean of the diagonal terms, (0.01 + 0.02 + 0.03) / 3 = 0.02.
    // The unequal edges would expose a scaling by the cell lengths.
    EXPECT_NEAR(l.Atom[0].Ueq, 0.02f, 1e-6f);
}

// -------------------------------------------------------- site constraints

struct Tensor_Result {
    std::string listing_letters;
    at::Tensor6 values, mult;
    at::Codes6 codes;
};

// Runs the constraint routine and gathers all it changes. Values, codes and multipliers are
// updated in place, so they are taken by value here and handed back in the result. With the
// defaults, zero codes and unit multipliers, every free component receives a new code, numbered
// from 1.
Tensor_Result constrain(const char *spg, Vec3 x, at::Tensor6 v, at::Codes6 codes = {},
                        at::Tensor6 mult = {1, 1, 1, 1, 1, 1}, int count = 0) {
    const auto g = group(spg);
    Tensor_Result r;
    const auto lines = capture([&](int u) {
        at::Get_Site_Tensor_Constraints(x, v, g, count, codes, mult, std::nullopt, std::nullopt, u);
    });
    EXPECT_EQ(lines.size(), 6u);
    std::string letters;
    // The size check above does not stop the test, so this guard keeps a short listing from being
    // indexed out of range. The letters stand at columns 29, 31 and so on to 39, with blanks
    // between them.
    if (lines.size() > 1)
        for (int i = 0; i < 6; ++i)
            letters += lines[1][29 + 2 * i];
    r.listing_letters = letters;
    r.values = v;
    r.mult = mult;
    r.codes = codes;
    return r;
}

TEST(SiteTensor, PatternsOfSiteSymmetries) {
    // Six different values show which component the others are tied to: a constrained group takes
    // the value of its first member.
    const at::Tensor6 v{1, 2, 3, 4, 5, 6};
    auto r = constrain("P 1", {0.1f, 0.2f, 0.3f}, v);
    EXPECT_EQ(r.listing_letters, "abcdef");
    EXPECT_EQ(r.values, v);
    EXPECT_EQ(r.codes, (at::Codes6{1, 2, 3, 4, 5, 6}));
    // Full cubic site symmetry leaves one free value, the first, for the diagonal and forces the
    // other terms to zero, which also clears their codes.
    r = constrain("P m -3 m", {0, 0, 0}, v);
    EXPECT_EQ(r.listing_letters, "aaa000");
    EXPECT_EQ(r.values, (at::Tensor6{1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(r.codes, (at::Codes6{1, 1, 1, 0, 0, 0}));
    // On a threefold axis along the body diagonal two values remain free, one for the diagonal
    // terms and one for the rest, so 1 and 4 are spread over their groups.
    r = constrain("P 2 3", {0.2f, 0.2f, 0.2f}, v);
    EXPECT_EQ(r.listing_letters, "aaaddd");
    EXPECT_EQ(r.mult, (at::Tensor6{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(r.values, (at::Tensor6{1, 1, 1, 4, 4, 4}));
    // In hexagonal axes the fourth component is tied to half the first. It shares that code with a
    // multiplier of 0.5, so its value is 0.5 x 1, while the third stays free.
    r = constrain("P 6/m m m", {0, 0, 0}, v);
    EXPECT_EQ(r.listing_letters, "aaca00");
    EXPECT_EQ(r.values, (at::Tensor6{1, 1, 3, 0.5f, 0, 0}));
    EXPECT_EQ(r.codes[3], r.codes[0]);
    EXPECT_FLOAT_EQ(r.mult[3], 0.5f);
}

// For the axis 1, -1, -1 the three products of two direction components are -1, -1 and 1, so one
// off-diagonal term must oppose the others. The sign is carried by the multiplier and not by a
// separate code, which keeps a single free parameter.
TEST(SiteTensor, OppositeComponentsShareTheirPartnersCode) {
    // Threefold axis along [1 -1 -1].
    const auto r = constrain("P 2 3", {0.2f, -0.2f, -0.2f}, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(r.listing_letters, "aaaddd");
    EXPECT_EQ(r.codes[4], r.codes[3]);
    EXPECT_EQ(r.codes[5], r.codes[3]);
    for (int k = 3; k < 6; ++k)
        EXPECT_FLOAT_EQ(r.values[k], r.mult[k] * r.values[3]);
    EXPECT_TRUE(r.mult[4] < 0 || r.mult[5] < 0);
}

TEST(SiteTensor, NewCodesAndListing) {
    const auto g = group("P 1");
    at::Tensor6 v{1, 2, 3, 4, 5, 6};
    at::Codes6 codes{0, 0, 7, 0, 0, 0};
    // Decides which components get a code. The first has a multiplier of 0.5 and no code, so it
    // takes the next number, 11; 0.005 counts as zero and gets none; the third keeps its existing
    // 7. The counter moves only for the new code, from 10 to 11.
    at::Tensor6 mult{0.5f, 0.005f, 1, 0, 0, 0};
    int count = 10;
    at::Get_Site_Tensor_Constraints({0.1f, 0.2f, 0.3f}, v, g, count, codes, mult);
    EXPECT_EQ(count, 11);
    EXPECT_EQ(codes, (at::Codes6{11, 0, 7, 0, 0, 0}));
    const auto lines = capture([&](int u) {
        at::Tensor6 w{1, 2, 3, 4, 5, 6};
        at::Codes6 c{};
        at::Tensor6 m{1, 1, 1, 1, 1, 1};
        int n = 0;
        // The span points into a temporary vector, which lives until the end of this full
        // statement and so outlasts the call.
        at::Get_Site_Tensor_Constraints({0.1f, 0.2f, 0.3f}, w, g, n, c, m, 1,
                                        std::span<const int>(std::vector<int>{1}), u);
    });
    EXPECT_EQ(lines[0], "     Codes on TensVal       :      1    2    3    4    5    6");
    EXPECT_EQ(lines[1], "     Codes and multipliers:  a b c d e f   1.000  1.000  1.000  1.000"
                        "  1.000  1.000");
    EXPECT_EQ(lines[2], "     Tensor_TOT matrix:  ");
    EXPECT_EQ(lines[3], "                           17.0000      7.0000      3.0000");
}

// -------------------------------------------------------- cell atom table

TEST(CellAtomTable, AllocationSizes) {
    at::Cell_Atoms_Table t;
    // Room is made for every atom under every operator, 5 x 4 = 20. The neighbour capacity also
    // depends on the distance limit: 3.5 gives 24 and 2.0 gives 20.
    at::Allocate_Cell_Atoms_Table(5, 4, 3.5f, t);
    EXPECT_EQ(t.Nat, 20);
    EXPECT_EQ(t.Max_Neighb, 24);
    // The neighbour array is flat, with Max_Neighb places for each atom, whereas the distance
    // array below is square in the number of atoms.
    EXPECT_EQ(t.Neighb_Atom.size(), 20u * 24u);
    at::Allocate_Cell_Atoms_Table(5, 4, 2.0f, t);
    EXPECT_EQ(t.Max_Neighb, 20);
    // A larger count takes larger arrays.
    at::Allocate_Cell_Atoms_Table(10, 8, 2.0f, t);
    EXPECT_EQ(t.Nat, 80);
    EXPECT_EQ(t.Labels.size(), 80u);
    EXPECT_EQ(t.Distance.size(), 80u * 80u);
    at::Deallocate_Cell_Atoms_Table(t);
    EXPECT_TRUE(t.Labels.empty());
    // As with the atom list, the count survives deallocation and must not be taken as the size of
    // the arrays.
    EXPECT_EQ(t.Nat, 80);
}

// Fills the same table under both settings of the flags and follows it into an atom list and back.
// The group is body-centred, yet both tables hold 8 positions, since the centring translations are
// not applied in either.
TEST(CellAtomTable, FillingListingAndCopies) {
    const auto g = group("I m m m");
    Atom_List_Type l = list_of({{"Oxygen12", {1.1f, 0.2f, 0.3f}}});
    l.Atom[0].Charge = -2;
    at::Cell_Atoms_Table conv, prim;
    at::Allocate_Cell_Atoms_Table(1, 1, 1.0f, conv); // too small: the table grows
    const auto lines = capture([&](int u) { at::Set_Cell_Atoms_Table(u, true, true, g, l, conv); });
    at::Allocate_Cell_Atoms_Table(1, 8, 1.0f, prim);
    at::Set_Cell_Atoms_Table(6, false, false, g, l, prim);
    ASSERT_EQ(conv.Nat, 8);
    ASSERT_EQ(prim.Nat, 8);
    EXPECT_EQ(l.Atom[0].Mult, 8);
    // Positions agree index by index, so the order is the same too.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(conv.Xyz[static_cast<std::size_t>(i)], prim.Xyz[static_cast<std::size_t>(i)]);
    EXPECT_FLOAT_EQ(conv.Xyz[0][0], 1.1f); // the first position is kept as stored
    EXPECT_EQ(conv.Labels[0], "Oxygen12_1");
    EXPECT_EQ(conv.Labels[7], "Oxygen12_8");
    EXPECT_FLOAT_EQ(conv.Charge[3], -2.0f);
    EXPECT_EQ(lines[1], "     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL ");
    // The listing cuts the label to five characters, while the table keeps it whole together with
    // its running number.
    EXPECT_EQ(lines[5], " => Equivalent positions of atom: Oxyge");
    EXPECT_EQ(lines[6], "       Oxyge     1.10000   0.20000   0.30000   M =  0.000 Q = -2.000");
    Atom_List_Type back;
    // Each position becomes an atom of its own, which is why Mult drops from 8 to 1.
    at::Cell_Atoms_Table_To_Atom_List(conv, back);
    ASSERT_EQ(back.Natoms, 8);
    EXPECT_EQ(back.Atom[7].Chem_Symbol, "Ox");
    EXPECT_FLOAT_EQ(back.Atom[7].Occ, 1.0f);
    EXPECT_EQ(back.Atom[7].Mult, 1);
    at::Cell_Atoms_Table small;
    at::Allocate_Cell_Atoms_Table(1, 1, 1.0f, small);
    at::Atom_List_To_Cell_Atoms_Table(back, small);
    EXPECT_EQ(small.Nat, 8);
    // The label comes back unchanged, with no second running number added, and the undersized
    // table has grown to fit.
    EXPECT_EQ(small.Labels[7], "Oxygen12_8");
}

TEST(CellAtomTable, PairKeys) {
    // The key holds two fields of four characters. Each takes the label up to its underscore,
    // padded with blanks or cut, so "O_3" gives "O" with three blanks and "Oxygen" gives "Oxyg".
    EXPECT_EQ(at::Atom_Pair_Key("O_3", "Fe2_1"), "O   Fe2 ");
    EXPECT_EQ(at::Atom_Pair_Key("Oxygen", "Fe2_1"), "OxygFe2 ");
    const std::string key = at::Atom_Pair_Key("O_3", "Fe2_1");
    // Pairs match in either order and whatever their running numbers.
    EXPECT_TRUE(at::Equal_Atom_Pair("Fe2_1", "O_3", key));
    EXPECT_TRUE(at::Equal_Atom_Pair("O_7", "Fe2_4", key));
    // The comparison expects an underscore in the label: plain "Fe2" does not match, although the
    // key contains that species.
    EXPECT_FALSE(at::Equal_Atom_Pair("Fe2", "O_3", key));
    // Whole species: F is not Fe, O is not Os.
    const std::string fe = at::Atom_Pair_Key("Fe_1", "Os_2");
    EXPECT_FALSE(at::Equal_Atom_Pair("F_1", "Os_2", fe));
    EXPECT_FALSE(at::Equal_Atom_Pair("Fe_1", "O_2", fe));
    EXPECT_TRUE(at::Equal_Atom_Pair("Os_9", "Fe_3", fe));
}

} // namespace
