// What the viewer's dialogs list and do: propagation vectors, the symmetry fields and the
// colours of the trackbars.
#include <gtest/gtest.h>

#include "tests/tools/ks_studio/recording_drawing.h"
#include "tools/ks_studio/studio_dialogs.h"

namespace sdlg = lkrn_studio_dialogs;
namespace ss = lkrn_studio_scene;
using ss::Studio;

namespace {

// Strips the blanks that pad list items to a fixed width. An all-blank string gives an empty one:
// find_last_not_of returns npos, and npos + 1 wraps to 0.
std::string trimmed(const std::string &s) {
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

} // namespace

TEST(Ks_Studio_Dialogs, PropagationVectorList) {
    lkrn_ks_studio_test::Fresh_Scene scene;
    auto items = sdlg::Kvector_Items();
    // With no vectors the list still holds one entry, the one for a new vector, so its size stays
    // one above the number of vectors.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].size(), 80u);
    EXPECT_EQ(trimmed(items[0]), "-New k vector-");
    sdlg::Kvector_Delete(1, items[0]); // the new item: nothing
    // The item's text tells an addition from a change. Here item 1 is still the new entry, so a
    // vector is added and the new entry moves to place 2.
    sdlg::Kvector_Insert(1, items[0], {0.5f, 0, 0});
    items = sdlg::Kvector_Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(trimmed(items[0]), " 1-   0.500  0.000  0.000");
    sdlg::Kvector_Insert(2, items[1], {0, 0.25f, 0.125f});
    // Item 1 now shows an existing vector, so its values are replaced and the list stays at three
    // entries.
    sdlg::Kvector_Insert(1, items[0], {0.5f, 0.5f, 0});
    items = sdlg::Kvector_Items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(trimmed(items[0]), " 1-   0.500  0.500  0.000");
    EXPECT_EQ(trimmed(items[1]), " 2-   0.000  0.250  0.125");
    // Items are numbered by position: once the first vector is gone, the former " 2-" is listed as
    // " 1-".
    sdlg::Kvector_Delete(1, items[0]);
    items = sdlg::Kvector_Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(trimmed(items[0]), " 1-   0.000  0.250  0.125");
}

TEST(Ks_Studio_Dialogs, SymmetryFields) {
    lkrn_ks_studio_test::Fresh_Scene scene;
    EXPECT_TRUE(sdlg::Fill_Symmetry().rows.empty());
    sdlg::Apply_Symmetry("P n m a");
    auto f = sdlg::Fill_Symmetry();
    EXPECT_EQ(f.symbol, "P n m a");
    EXPECT_EQ(f.rows.size(), 8u);
    EXPECT_EQ(f.rows.front(), "x,y,z");
    // A blank symbol leaves the group in place instead of clearing it or falling back to P 1.
    sdlg::Apply_Symmetry("   ");
    EXPECT_EQ(sdlg::Fill_Symmetry().symbol, "P n m a");
    // A default-constructed group is present but not valid, unlike the absent group at the start
    // of the test, which gives no rows at all.
    Studio.Scene_Space_Group = lkrn_crystallographic_symmetry::Space_Group_Type{};
    f = sdlg::Fill_Symmetry();
    EXPECT_EQ(f.symbol, "--Non valid--");
    EXPECT_EQ(f.hm, "-NA-");
    EXPECT_EQ(f.hall, "-NA-");
    EXPECT_EQ(f.system, "-NA-");
    EXPECT_EQ(f.rows, (std::vector<std::string>{"X,Y,Z"}));
}

TEST(Ks_Studio_Dialogs, ColoursOnTrackbars) {
    // The bars run from 0 to 100 and the value is cut, not rounded: 0.999 gives 99, where rounding
    // would give 100, and 0.014 gives 1.
    EXPECT_EQ(sdlg::Colour_Trackbars({0.999f, 0.5f, 0.014f, 1.0f}),
              (std::array<int, 4>{99, 50, 1, 100}));
    EXPECT_EQ(sdlg::Trackbar_Colour({0, 50, 100, 100})[3], 1.0f);
    EXPECT_EQ(sdlg::Trackbar_Colour({0, 50, 100, 0})[3], 0.0f);
    EXPECT_FLOAT_EQ(sdlg::Trackbar_Colour({0, 50, 100, 0})[1], 0.5f);
}

TEST(Ks_Studio_Dialogs, AtomAndBondInsertAndDelete) {
    lkrn_ks_studio_test::Fresh_Scene scene;
    ss::Set_Scene_Cell({4, 4, 4}, {90, 90, 90});
    int count = 0;
    auto names = ss::Atom_Names(count);
    sdlg::Atom_Page p;
    p.label = "Ti1";
    p.symbol = "Ti";
    p.position = {0.5f, 0.5f, 0.5f};
    // The last name in the list is the entry for a new atom, so passing it adds an atom. Passing
    // the name of an existing atom changes that one.
    sdlg::Atom_Insert(1, names.back(), p);
    p.label = "";
    p.symbol = "O";
    p.position = {0, 0.5f, 0.5f};
    sdlg::Atom_Insert(2, ss::Atom_Names(count).back(), p); // a blank label still adds
    ASSERT_EQ(Studio.Atoms.size(), 2u);
    EXPECT_EQ(Studio.Atoms[1].label, std::string(10, ' '));
    p.label = "O1";
    p.radius = 0.5f;
    sdlg::Atom_Insert(2, ss::Atom_Names(count)[1], p); // an existing atom is changed
    EXPECT_EQ(Studio.Atoms[1].label, "O1        ");
    EXPECT_FLOAT_EQ(Studio.Atoms[1].radius, 0.5f);

    sdlg::Bond_Page b;
    b.name1 = "Ti";
    b.name2 = "O";
    b.dmin = 1.5f;
    b.dmax = 2.1f;
    int n = 0;
    sdlg::Bond_Insert(ss::Bond_Set_Names(n).back(), b);
    ASSERT_EQ(Studio.Bond_Sets.size(), 1u);
    EXPECT_TRUE(Studio.Bond_Sets[0].is_conn);
    // With one set present, front() is that set and back() the new entry, so only back() adds.
    sdlg::Bond_Insert(ss::Bond_Set_Names(n).front(), b); // an existing set: nothing
    EXPECT_EQ(Studio.Bond_Sets.size(), 1u);
    b.by_symbol = false;
    b.name1 = "Ti1";
    b.name2 = "O1";
    sdlg::Bond_Insert(ss::Bond_Set_Names(n).back(), b);
    ASSERT_EQ(Studio.Bond_Sets.size(), 2u);
    EXPECT_FALSE(Studio.Bond_Sets[1].is_conn);
    // Selections count from 1, so 0 stands for none and 1 removes the first set.
    sdlg::Bond_Delete(0); // nothing selected
    sdlg::Bond_Delete(1);
    EXPECT_EQ(Studio.Bond_Sets.size(), 1u);
    sdlg::Atom_Delete(3); // "-New atom-": no atom has that index
    EXPECT_EQ(Studio.Atoms.size(), 2u);
    sdlg::Atom_Delete(1);
    EXPECT_EQ(Studio.Atoms.size(), 1u);
}

TEST(Ks_Studio_Dialogs, LatticeComboItem) {
    lkrn_ks_studio_test::Fresh_Scene scene;
    EXPECT_FALSE(sdlg::Lattice_Item()); // no magnetic part: the selection stays
    const std::pair<char, std::optional<int>> cases[] = {
        {'P', 0}, {'A', 1}, {'I', 4}, {'R', 5}, {'F', 6}, {'X', std::nullopt}, {' ', std::nullopt}};
    for (const auto &[lattice, item] : cases) {
        Studio.Magnetic.Magnetic_Lattice = lattice;
        EXPECT_EQ(sdlg::Lattice_Item(), item) << lattice;
    }
}
