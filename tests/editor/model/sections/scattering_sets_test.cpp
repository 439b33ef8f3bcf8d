#include "editor/model/sections/scattering_sets.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/model/engine_tables.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
namespace v = lkrn_vosil;

namespace {

using Scattering_Sets_Test = lkrn_test::Small_Model_Test;

const v::Analytical_Row Kind2{"O", {0.05f, 0.03f}};
const v::Tabulated_Set Pb{"Pb", -4.0f, 8.5f, {{0.0f, 82.0f}, {0.5f, 60.0f}}, true};

// What the model cannot hold, a missing or unread set, or coefficients among points is
// refused whole on an X-ray pattern; a neutron pattern takes no points at all.
TEST_F(Scattering_Sets_Test, RefusedEntriesStoreNothing) {
    v::Tabulated_Set many = Pb;
    many.points.assign(t::Max_Form_Factor_Pairs + 1, {0.1f, 1.0f});
    v::Tabulated_Set unread = Pb;
    unread.complete = false;
    const struct {
        int job;
        std::vector<v::Analytical_Row> rows;
        int nt;
        std::vector<v::Tabulated_Set> sets;
        bool refused;
    } cases[] = {
        {0, {Kind2}, 2, {Pb}, true},
        {0, std::vector<v::Analytical_Row>(t::Max_Scattering_Entries + 1, Kind2), 0, {}, true},
        {0, std::vector<v::Analytical_Row>(t::Max_Scattering_Entries, Kind2), 0, {}, false},
        {0, {}, 1, {many}, true},
        {0, {}, 1, {unread}, true},
        {0, {{"S", {1, 2, 3, 4, 5, 6, 7, 8, 9}}}, 1, {Pb}, true},
        {0, {Kind2}, 1, {Pb}, false},
        {1, {}, 1, {Pb}, true},
        {0, {{"S", {1, 2, 3}}}, 0, {}, true}, // four cells and no set of its own to keep
    };
    for (const auto &c : cases) {
        t::Job(1) = c.job;
        t::Nsc(1) = 0;
        EXPECT_EQ(v::Store_Scattering_Sets(1, c.rows, c.nt, c.sets).refused, c.refused)
            << c.rows.size() << " " << c.nt;
        if (c.refused) {
            EXPECT_EQ(t::Nsc(1), 0);
        }
    }
}

// A row of the wrong format over a set the pattern has keeps that set as it was.
TEST_F(Scattering_Sets_Test, AnIncompatibleRowKeepsItsSet) {
    ASSERT_FALSE(v::Store_Scattering_Sets(1, {Kind2}, 0, {}).refused);
    const auto r = v::Store_Scattering_Sets(1, {{"S", {1, 2, 3}}, Kind2}, 0, {});
    EXPECT_FALSE(r.refused);
    EXPECT_EQ(r.incompatible_rows, std::vector<int>{1});
    EXPECT_EQ(t::Nsc(1), 2);
    EXPECT_EQ(t::Form_Factor_Tables(1, 1).Sf_Name, "O");
}

// What is stored reads back as the dialog shows it: the rows with as many numbers as their
// kind has cells, the tabulated sets after them with their points, Nsc negative.
TEST_F(Scattering_Sets_Test, StoredSetsLoadBack) {
    const v::Analytical_Row kind1{"Fe", {1, 2, 3, 4, 5, 6, 7, 8, 9}};
    ASSERT_FALSE(v::Store_Scattering_Sets(1, {Kind2}, 1, {Pb}).refused);
    EXPECT_EQ(t::Nsc(1), -2);
    v::Scattering_Sets s = v::Load_Scattering_Sets(1);
    EXPECT_EQ(s.total, 2);
    ASSERT_EQ(s.rows.size(), 1u);
    EXPECT_EQ(s.rows[0].values, Kind2.values);
    ASSERT_EQ(s.sets.size(), 1u);
    EXPECT_EQ(s.sets[0].name, "Pb");
    EXPECT_EQ(s.sets[0].fpp, 8.5f);
    EXPECT_EQ(s.sets[0].points, Pb.points);

    ASSERT_FALSE(v::Store_Scattering_Sets(2, {kind1, Kind2}, 0, {}).refused);
    s = v::Load_Scattering_Sets(2);
    ASSERT_EQ(s.rows.size(), 2u);
    EXPECT_EQ(s.rows[0].values, kind1.values);
    EXPECT_EQ(s.rows[1].values, Kind2.values);
    EXPECT_TRUE(s.sets.empty());
}

// A row stores only what it gives: over a set with nine coefficients or with points, two cells
// leave a scattering length and nothing else, three cells f' and f'', ten cells seven
// coefficients. On an X-ray pattern two cells have no coefficients to write: the wrong format.
TEST_F(Scattering_Sets_Test, ARowClearsWhatItDoesNotGive) {
    const v::Analytical_Row nine{"Fe", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
    const struct {
        int job;
        v::Analytical_Row row;
        int kind;
        float fpp, f2, f7;
    } cases[] = {
        {-3, {"Pb", {9.405f}}, 0, 0, 0, 0},
        {1, {"Pb", {9.405f}}, 0, 0, 0, 0},
        {0, {"O", {0.05f, 0.03f}}, 2, 0.03f, 0, 0},
        {0, {"Mn", {1, 2, 3, 4, 5, 6, 7, 8, 9}}, 1, 2, 5, 0},
    };
    for (const auto &c : cases) {
        for (const bool points : {false, true}) {
            t::Job(1) = 0;
            t::Nsc(1) = 0;
            if (points)
                ASSERT_FALSE(v::Store_Scattering_Sets(1, {}, 1, {Pb}).refused);
            else
                ASSERT_FALSE(v::Store_Scattering_Sets(1, {nine}, 0, {}).refused);
            t::Job(1) = c.job;
            const auto r = v::Store_Scattering_Sets(1, {c.row}, 0, {});
            ASSERT_FALSE(r.refused) << c.row.name;
            EXPECT_TRUE(r.incompatible_rows.empty()) << c.row.name;
            const auto &e = t::Form_Factor_Tables(1, 1);
            EXPECT_EQ(e.Sf_Kind, c.kind) << c.row.name;
            EXPECT_EQ(e.Sf_B, c.fpp) << c.row.name;
            EXPECT_EQ(e.f[2], c.f2) << c.row.name;
            EXPECT_EQ(e.f[7], c.f7) << c.row.name;
            EXPECT_EQ(e.f[8], 0.0f) << c.row.name;
            EXPECT_EQ(e.x[0], 0.0f) << c.row.name;
            EXPECT_EQ(e.count, 0) << c.row.name;
            EXPECT_EQ(v::Load_Scattering_Sets(1).rows.at(0).values, c.row.values) << c.row.name;
        }
    }

    // An X-ray pattern: the set is kept as it was, a new one refused.
    t::Job(1) = 0;
    t::Nsc(1) = 0;
    ASSERT_FALSE(v::Store_Scattering_Sets(1, {nine}, 0, {}).refused);
    auto r = v::Store_Scattering_Sets(1, {{"Pb", {9.405f}}}, 0, {});
    EXPECT_FALSE(r.refused);
    EXPECT_EQ(r.incompatible_rows, std::vector<int>{1});
    EXPECT_EQ(t::Form_Factor_Tables(1, 1).Sf_Name, "Fe");
    EXPECT_EQ(t::Form_Factor_Tables(1, 1).f[8], 11.0f);
    r = v::Store_Scattering_Sets(1, {nine, {"Pb", {9.405f}}}, 0, {});
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.incompatible_rows, std::vector<int>{2});
    EXPECT_EQ(t::Nsc(1), 1);
}

} // namespace
