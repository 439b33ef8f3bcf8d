/*
 * Checks the search for atoms within a distance limit, whose result lives in one global record,
 * Coordination_Info. Allocate_Coordination_Info sizes the record and returns a capacity, which
 * Set_Coordination_Info then takes to fill it; Write_Dist_Angle_List needs no such preparation and
 * fills the same record while listing. The results are compared with reference tables, with
 * distances recomputed from the stored operators and translations, and with a fresh build after
 * atoms have moved. The record and the geometry error pair outlive a test, so a test builds its
 * own record and clears the errors with init_err_geom before it relies on them.
 */
#include "library/geometry/geometry.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/memory_check.h"
#include "library/runtime/units.h"
#include "tests/library/geometry/geometry_test_util.h"

namespace {

using namespace lkrn_geometry;
using geometry_test::Contact;

// Flattens the record into a plain list for comparison. Only the first Neighbour_Count[i] slots of
// an atom are read, since the rest of its row holds no contacts. Atom numbers in the list start at
// 1, as those in Neighbour_Atom do.
std::vector<Contact> record_contacts() {
    std::vector<Contact> v;
    const auto &C = Coordination_Info;
    for (int i = 0; i < C.Atom_Count; ++i)
        for (int n = 0; n < C.Neighbour_Count[i]; ++n) {
            // All atoms share flat arrays with rows of Max_Neighbours slots. With a width of 32,
            // the third neighbour of the second atom is at 2 + 32 x 1 = 34. The width has to be
            // read from the record each time, because it changes when lists grow.
            const std::size_t s = n + std::size_t(C.Max_Neighbours) * i;
            v.push_back({i + 1, C.Neighbour_Atom[s], C.Neighbour_Dist[s]});
        }
    return v;
}

// Allocation comes first, because it resets the record and supplies the capacity mn that the
// search needs. Both calls must get the same distance limit.
void fill(const geometry_test::Structure &s) {
    int mn = 0;
    Allocate_Coordination_Info(s.atoms.Natoms, s.group.Multiplicity, s.dmax, mn);
    Set_Coordination_Info(mn, s.dmax, s.cell, s.group, s.atoms);
}

// Every stored neighbour lies at R x(k) + t + T at the stored distance.
void expect_consistent(const geometry_test::Structure &s, bool with_op) {
    const auto &C = Coordination_Info;
    for (int i = 0; i < C.Atom_Count; ++i)
        for (int n = 0; n < C.Neighbour_Count[i]; ++n) {
            const std::size_t k = n + std::size_t(C.Max_Neighbours) * i;
            // Stored atom and operator numbers start at 1, hence the subtraction before indexing.
            // With operator number 0, as the listing routine leaves it, SymOp would be indexed at
            // -1, so such a record needs with_op false.
            const auto &src = s.atoms.Atom[C.Neighbour_Atom[k] - 1].X;
            const Vec3 x = with_op ? lkrn_crystallographic_symmetry::applyso(
                                         s.group.SymOp[C.Neighbour_Op[k] - 1], src)
                                   : src;
            EXPECT_NEAR(Distance_Fract(s.atoms.Atom[i].X, x + C.Neighbour_Trans[k], s.cell),
                        C.Neighbour_Dist[k], 1e-5);
        }
}

TEST(GeometryCoordination, CapacityOfTheRecord) {
    struct Case {
        int natoms, multip;
        float dmax;
        int expected;
    };
    // The expected values agree with the larger of atoms times operators and (2.5 dmax)^3 cut to
    // an integer. A limit of 3.2 gives 8^3 = 512 and 3.0 gives 7.5^3 = 421.875, so 421, both above
    // 10 x 8 = 80. For 200 atoms 200 x 8 = 1600 wins over 125. Without atoms a limit of 1 still
    // gives 15.
    for (const Case c : {Case{10, 8, 3.2f, 512}, Case{10, 8, 3.0f, 421}, Case{200, 8, 2.0f, 1600},
                         Case{0, 4, 1.0f, 15}}) {
        int mn = -1;
        Allocate_Coordination_Info(c.natoms, c.multip, c.dmax, mn);
        EXPECT_EQ(mn, c.expected) << c.natoms << " " << c.dmax;
        // The lists start small and grow with the contacts found, up to that capacity.
        EXPECT_EQ(Coordination_Info.Max_Neighbours, std::min(c.expected, 32));
        EXPECT_EQ(Coordination_Info.Atom_Count, c.natoms);
        EXPECT_EQ(Coordination_Info.Neighbour_Dist.size(),
                  std::size_t(c.natoms) * Coordination_Info.Max_Neighbours);
    }
    Deallocate_Coordination_Info();
    EXPECT_EQ(Coordination_Info.Atom_Count, 0);
    EXPECT_EQ(Coordination_Info.Max_Neighbours, 0);
    EXPECT_TRUE(Coordination_Info.Neighbour_Count.empty());
}

TEST(GeometryCoordination, NeighboursEqualCctbxPairTables) {
    for (const char *name : {"neighbours_rutile.txt", "neighbours_pbso4.txt", "neighbours_p-1.txt",
                             "neighbours_pbso4_far.txt"}) {
        const auto s = geometry_test::read_structure(name);
        ASSERT_FALSE(s.contacts.empty()) << name;
        fill(s);
        geometry_test::expect_same_contacts(record_contacts(), s.contacts,
                                            std::string("Set_Coordination_Info ") + name);
        expect_consistent(s, true);
        init_err_geom();
        // The listing searches again and overwrites the record made by fill, so the second
        // comparison tests its own result. The operator numbers below prove the overwriting: fill
        // stores them from 1 up, the listing leaves 0.
        Write_Dist_Angle_List(s.dmax, 0.0f, s.cell, s.group, s.atoms);
        EXPECT_FALSE(ERR_Geom);
        geometry_test::expect_same_contacts(record_contacts(), s.contacts,
                                            std::string("Write_Dist_Angle_List ") + name);
        // Listing routine: operator number not kept, centring inside the translation.
        for (int op : Coordination_Info.Neighbour_Op)
            EXPECT_EQ(op, 0);
    }
    const auto r = geometry_test::read_structure("neighbours_rutile.txt");
    fill(r);
    // Six and three are the known coordination numbers of the metal and the oxygen in rutile, a
    // check that does not depend on the table in the file.
    ASSERT_EQ(Coordination_Info.Neighbour_Count[0], 6);
    ASSERT_EQ(Coordination_Info.Neighbour_Count[1], 3);
}

TEST(GeometryCoordination, ContactsOfFarImagesAreFound) {
    // One atom beside the inversion centre of P -1: its inverse needs a shift of two cells.
    geometry_test::Structure s;
    s.cell = geometry_test::make_cell(Vec3{10, 10, 10}, Vec3{90, 90, 90});
    s.group = geometry_test::make_group("P -1");
    s.dmax = 3.0f;
    // The inverse of 0.95 is -0.95. Two cells further it lies at 1.05, which is 0.1 x 10 = 1 A
    // away, while a shift of one cell leaves it at 0.05 and 9 A away, beyond the limit of 3.
    geometry_test::add_atom(s.atoms, "A1", Vec3{0.95f, 0, 0});
    fill(s);
    ASSERT_EQ(Coordination_Info.Neighbour_Count[0], 1);
    EXPECT_NEAR(Coordination_Info.Neighbour_Dist[0], 1.0f, 1e-5);
    // Operator 1 is the identity, so 2 is the inversion. The translation belongs to the image
    // after the operator has been applied.
    EXPECT_EQ(Coordination_Info.Neighbour_Op[0], 2);
    EXPECT_EQ(Coordination_Info.Neighbour_Trans[0], (Vec3{2, 0, 0}));
    // Coordinates far outside the cell give the same contacts.
    s.atoms.Atom[0].X = Vec3{-3.05f, 4.0f, -7.0f};
    fill(s);
    ASSERT_EQ(Coordination_Info.Neighbour_Count[0], 1);
    EXPECT_NEAR(Coordination_Info.Neighbour_Dist[0], 1.0f, 1e-4);
    expect_consistent(s, true);
}

TEST(GeometryCoordination, UpdateAfterAMoveEqualsAFreshBuild) {
    // The far limit makes the lists grow while they are updated.
    for (const char *name : {"neighbours_pbso4.txt", "neighbours_pbso4_far.txt"}) {
        SCOPED_TRACE(name);
        auto s = geometry_test::read_structure(name);
        fill(s);
        // Move O3 a long way, then back near S; and Pb into a new place.
        const std::vector<std::pair<int, Vec3>> moves = {{5, Vec3{0.3f, 0.4f, 0.1f}},
                                                         {5, Vec3{0.09f, 0.03f, 0.80f}},
                                                         {1, Vec3{0.5f, 0.25f, 0.5f}}};
        for (const auto &[i, x] : moves) {
            // The atom must be moved before the update, which takes its new place from the list.
            // Atom numbers in moves start at 1. Each round ends with a full build, so the next
            // update starts from a correct record and differences cannot pile up.
            s.atoms.Atom[i - 1].X = x;
            Set_Coordination_Info_Sym(i, Coordination_Info.Max_Neighbours, s.dmax, s.cell, s.group,
                                      s.atoms);
            // A copy is needed because the next call to fill rebuilds the same global record.
            const Coordination_Type updated = Coordination_Info;
            fill(s);
            const Coordination_Type fresh = Coordination_Info;
            EXPECT_EQ(updated.Neighbour_Count, fresh.Neighbour_Count) << i;
            for (int a = 0; a < fresh.Atom_Count; ++a)
                for (int n = 0; n < fresh.Neighbour_Count[a]; ++n) {
                    // Each record has the width its longest list asked for.
                    const std::size_t k = n + std::size_t(fresh.Max_Neighbours) * a;
                    const std::size_t u = n + std::size_t(updated.Max_Neighbours) * a;
                    // Slots are compared in order and the distances exactly, without tolerance.
                    // The update must therefore keep the list order of a full build and reach each
                    // distance by arithmetic with the same result.
                    EXPECT_EQ(updated.Neighbour_Atom[u], fresh.Neighbour_Atom[k]);
                    EXPECT_EQ(updated.Neighbour_Op[u], fresh.Neighbour_Op[k]);
                    EXPECT_EQ(updated.Neighbour_Dist[u], fresh.Neighbour_Dist[k]);
                    EXPECT_EQ(updated.Neighbour_Trans[u], fresh.Neighbour_Trans[k]);
                }
        }
    }
}

TEST(GeometryCoordination, TooManyNeighboursStopsWithoutWritingPast) {
    auto s = geometry_test::read_structure("neighbours_pbso4.txt");
    // Longer than the label field of the message, which shows only the first five characters,
    // Pb_lo.
    s.atoms.Atom[0].Label = "Pb_long_label";
    int mn = 0;
    Allocate_Coordination_Info(s.atoms.Natoms, s.group.Multiplicity, s.dmax, mn);
    init_err_geom();
    // Passes 5 in place of the capacity mn, fewer than the contacts of the first atom, to force
    // the error in a record that has more room.
    Set_Coordination_Info(5, s.dmax, s.cell, s.group, s.atoms);
    EXPECT_TRUE(ERR_Geom);
    EXPECT_EQ(ERR_Geom_Mess, " => Too many distances around atom: Pb_lo");
    // The atom that fails gets count 0 and not 5, so a reader of the record never takes its
    // partial list for a complete one. The loop below checks that no slot from the sixth on was
    // written.
    EXPECT_EQ(Coordination_Info.Neighbour_Count[0], 0);
    for (int n = 5; n < Coordination_Info.Max_Neighbours; ++n)
        EXPECT_EQ(Coordination_Info.Neighbour_Atom[n], 0);
    // The listing routine with a dmax that holds more than its capacity.
    init_err_geom();
    geometry_test::Structure big;
    // The cell holds 0.125 cubic A and a sphere of radius 2 A about 33.5, and 33.5 / 0.125 gives
    // the 268 images. The capacity for this limit is (2.5 x 2)^3 = 125, so the list cannot fit.
    big.cell = geometry_test::make_cell(Vec3{0.5f, 0.5f, 0.5f}, Vec3{90, 90, 90});
    big.group = geometry_test::make_group("P 1");
    geometry_test::add_atom(big.atoms, "Xx", Vec3{0, 0, 0});
    // About 268 lattice images within 2 A, room for 125.
    Write_Dist_Angle_List(2.0f, 0.0f, big.cell, big.group, big.atoms);
    EXPECT_TRUE(ERR_Geom);
    EXPECT_EQ(ERR_Geom_Mess, " => Too many distances around atom: Xx");
}

} // namespace

namespace {

TEST(GeometryCoordination, DistanceAngleListingLayout) {
    // The listing is opened by its bare name and read back from tmp.path(), so tmp has to stay
    // alive until the lines have been read.
    geometry_test::Temp_Folder tmp("wdal");
    geometry_test::Structure s;
    s.cell = geometry_test::make_cell(Vec3{10, 10, 10}, Vec3{90, 90, 90});
    s.group = geometry_test::make_group("P -1");
    geometry_test::add_atom(s.atoms, "Atom_one", Vec3{0.95f, 0, 0});
    geometry_test::add_atom(s.atoms, "B", Vec3{0.95f, 0.15f, 0});
    ASSERT_EQ(lkrn_runtime::open_unit(41, "list.txt", {.status = lkrn_runtime::Status::Replace}),
              0);
    init_err_geom();
    Write_Dist_Angle_List(3.0f, 3.0f, s.cell, s.group, s.atoms, 41);
    // The unit has to be closed before the file is read, or part of the text may still be in a
    // buffer.
    lkrn_runtime::close_unit(41);
    EXPECT_FALSE(ERR_Geom);
    const auto L = geometry_test::read_lines(tmp.path() / "list.txt");
    ASSERT_GT(L.size(), 20u);
    EXPECT_EQ(L[0], "");
    EXPECT_EQ(L[1], " => Symmetry operators combined with inversion centre:");
    // The 35 blanks and the 22 characters of the operator text make 57, and the line is filled
    // with blanks up to column 80.
    EXPECT_EQ(L[2], std::string(35, ' ') + " => SYMM( 2): -x,-y,-z" + std::string(80 - 57, ' '));
    EXPECT_EQ(L[5], "    -------------------------------------------------------------------");
    EXPECT_EQ(L[6], "    Distances less than  3.0000  to atom: Atom_  0.9500  0.0000  0.0000");
    EXPECT_EQ(L[12], " Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext  "
                     "(tx,ty,tz)     Sym. op.");
    // Atom 1: B at 1.5 A (identity), its own inverse at 1 A, B's inverse at 1.8028 A.
    std::vector<std::string> nb(L.begin() + 15, L.begin() + 18);
    EXPECT_EQ(nb[0].substr(0, 84),
              "    1   1   2  (Atom_)-(Atom_):   1.0000     1.0500  0.0000  0.0000"
              "  (2,0,0)        ");
    EXPECT_EQ(nb[0].substr(84), "-x,-y,-z" + std::string(109 - 92, ' '));
    EXPECT_EQ(nb[1].substr(0, 40), "    1   2   1  (Atom_)-(B    ):   1.5000");
    EXPECT_EQ(nb[1].substr(84, 5), "x,y,z");
    EXPECT_EQ(nb[2].substr(0, 40), "    1   2   2  (Atom_)-(B    ):   1.8028");
    // The angle block of atom 1.
    EXPECT_EQ(L[20], "   -------------------------------------------------------");
    EXPECT_EQ(L[21], "   -  Angles around atom: Atom_  0.9500  0.0000  0.0000");
    EXPECT_EQ(L[24], "");
    EXPECT_EQ(L[25], "     Atm-1   Atm-2   Atm-3            d12 =  1.0000  d23 =  1.5000   d13 =  "
                     "1.8028");
    // The three distances form a right triangle, since 1^2 + 1.5^2 = 3.25 = 1.8028^2. The right
    // angle is at atom 1, and the other two, 33.690 and 56.310, add up to 90.
    EXPECT_EQ(L[26], "    (Atom_)-(Atom_)-(B    ):  90.000");
    EXPECT_EQ(L[27], "    (Atom_)-(B    )-(Atom_):  33.690");
    EXPECT_EQ(L[28], "    (Atom_)-(Atom_)-(B    ):  56.310");
    EXPECT_EQ(L[29],
              "         (Atom_) :  1.0500  0.0000  0.0000  (B    ) :  0.9500  0.1500  0.0000");
}

} // namespace

TEST(GeometryCoordination, MemoryFollowsTheContactsNotTheAtomsTimesTheOperators) {
    // 40 atoms on one site of F m -3 m (192 operators): the capacity is 40 x 192 neighbours
    // for each atom, the contacts are the twelve images at a/sqrt(2) of every atom.
    geometry_test::Structure s;
    s.cell = geometry_test::make_cell(Vec3{4, 4, 4}, Vec3{90, 90, 90});
    s.group = geometry_test::make_group("F m -3 m");
    s.dmax = 3.0f;
    // Atoms on one shared site multiply the contacts without needing a large cell. They keep
    // separate numbers and labels, so each is a neighbour in its own right.
    for (int k = 0; k < 40; ++k)
        geometry_test::add_atom(s.atoms, "Cu" + std::to_string(k + 1), Vec3{0, 0, 0});
    int mn = 0;
    Allocate_Coordination_Info(s.atoms.Natoms, s.group.Multiplicity, s.dmax, mn);
    EXPECT_EQ(mn, 40 * 192);
    init_err_geom();
    Set_Coordination_Info(mn, s.dmax, s.cell, s.group, s.atoms);
    ASSERT_FALSE(ERR_Geom) << ERR_Geom_Mess;
    const auto &C = Coordination_Info;
    // Each of the 12 nearest places holds 40 atoms, which makes 480 contacts. The other 39 atoms
    // at distance zero are not counted. The places lie at 4 / sqrt(2) = 2.83 A, within the limit
    // of 3, and the next ones at 4 A are outside.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(C.Neighbour_Count[i], 12 * 40) << i;
    for (int n = 0; n < 12 * 40; ++n)
        EXPECT_NEAR(C.Neighbour_Dist[n], 4.0f / std::sqrt(2.0f), 1e-5) << n;
    // Each list as wide as twice the longest list at most, not as the capacity.
    EXPECT_LE(C.Max_Neighbours, 2 * 12 * 40);
    EXPECT_EQ(C.Neighbour_Dist.size(), std::size_t(40) * C.Max_Neighbours);
    expect_consistent(s, true);
}

TEST(GeometryCoordination, ListsThatTheMemoryCannotHoldAreRefused) {
    // The same forty atoms with room for less than their 480 contacts each: the search stops
    // naming the atom, and no list is left longer than its count.
    geometry_test::Structure s;
    s.cell = geometry_test::make_cell(Vec3{4, 4, 4}, Vec3{90, 90, 90});
    s.group = geometry_test::make_group("F m -3 m");
    s.dmax = 3.0f;
    for (int k = 0; k < 40; ++k)
        geometry_test::add_atom(s.atoms, "Cu" + std::to_string(k + 1), Vec3{0, 0, 0});
    int mn = 0;
    // Allocation still runs under the normal budget, so the refusal checked below comes from the
    // lists growing during the search.
    Allocate_Coordination_Info(s.atoms.Natoms, s.group.Multiplicity, s.dmax, mn);
    // The budget is a global shared with every later test, so it is saved here and put back right
    // after the search, before the results are checked.
    const std::uint64_t budget = lkrn_runtime::detail::Memory_Budget_Bytes;
    // This comes to 256000 bytes for all forty lists together.
    lkrn_runtime::detail::Memory_Budget_Bytes = 40 * 200 * 32;
    init_err_geom();
    Set_Coordination_Info(mn, s.dmax, s.cell, s.group, s.atoms);
    lkrn_runtime::detail::Memory_Budget_Bytes = budget;
    EXPECT_TRUE(ERR_Geom);
    EXPECT_EQ(ERR_Geom_Mess, " => Not enough memory for the distances around atom: Cu1");
    // As with too many neighbours, the atom that fails is left with an empty list. The width must
    // stay below 200, well short of the 480 slots needed, which shows that growth stopped before
    // the budget was passed.
    EXPECT_EQ(Coordination_Info.Neighbour_Count[0], 0);
    EXPECT_LT(Coordination_Info.Max_Neighbours, 200);
}
